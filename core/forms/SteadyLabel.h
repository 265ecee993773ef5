#pragma once
// A label of a window's foot whose text changes often (the totals of a document's lines).
#include <QLabel>
#include <QString>

class QWidget;

namespace trovela {

// A label set in its window's layout through a holder of its size. A plain label asks its
// window to lay itself out again at every new text, though a total of the same width keeps the
// label's size; here the layout holds the holder, which answers the label's sizes and asks for a
// layout only when they change, and the label fills the holder: in the same place and painted as
// a plain label of the text would be. The holder (the label's parent) is what goes into the
// layout.
QLabel* SteadyLabel(const QString& text);

}  // namespace trovela
