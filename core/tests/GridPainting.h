#pragma once
// Checks of the grids' painting shared by the editors' tests.
#include <QObject>
#include <QRegion>

class QEvent;
class QScrollBar;
class QWidget;

namespace trovela::test {

// The box a grid keeps its scroll bar in fills itself (the bar's repaints stop there) and shows
// nothing of its own: the window painted with it is the window painted with the widgets behind
// the bar filling that strip instead.
void ExpectUnseenScrollBarGround(QWidget* window, QScrollBar* bar);

// What of a widget its paints covered while watched (installed as its event filter), in the
// widget's own coordinates.
struct TPaintedRegion : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override;
};

// Events handled until the window is active, for a few seconds at most; whether it is.
bool ActivatedWindow(QWidget* w);

}  // namespace trovela::test
