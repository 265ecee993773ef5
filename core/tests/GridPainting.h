#pragma once
// Checks of the grids' painting shared by the editors' tests.
#include <QHeaderView>
#include <QList>
#include <QObject>
#include <QProxyStyle>
#include <QRegion>
#include <QTableView>
#include <functional>

class QEvent;
class QImage;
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

// A style that counts the header sections it is asked to measure (a view measures every
// section's title for its header's height whenever it lays its bars and headers out).
struct TMeasuringStyle : QProxyStyle {
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_HeaderSection) ++measured;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    mutable int measured = 0;
};

// The grid and its header drawn and measured through the style, which counts the header's
// sections measured from then on; the style outlives the grid.
inline void CountMeasuredSections(QTableView* grid, TMeasuringStyle& style) {
    grid->setStyle(&style);
    grid->horizontalHeader()->setStyle(&style);
}

// What the screen shows of a part of the window (its backing store), as 32-bit pixels.
QImage OnScreen(QWidget* window, const QWidget* part);

// Events handled until the window is active, for a few seconds at most; whether it is.
bool ActivatedWindow(QWidget* w);

// Another window activated over the window and the window activated again, the paints of the
// parts watched: after each (its events handled) `expect` is told what of each part, in the
// parts' order, its paints covered since, under the trace of the moment ("another window active",
// then activeAgain).
void ExpectPaintsAtActivations(QWidget* window, const QList<QWidget*>& parts,
                               const char* activeAgain,
                               const std::function<void(const QList<QRegion>& painted)>& expect);

}  // namespace trovela::test
