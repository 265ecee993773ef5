#pragma once
// Checks of the grids' painting shared by the editors' tests.
class QScrollBar;
class QWidget;

namespace trovela::test {

// The box a grid keeps its scroll bar in fills itself (the bar's repaints stop there) and shows
// nothing of its own: the window painted with it is the window painted with the widgets behind
// the bar filling that strip instead.
void ExpectUnseenScrollBarGround(QWidget* window, QScrollBar* bar);

}  // namespace trovela::test
