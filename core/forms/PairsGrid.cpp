#include "core/forms/PairsGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

namespace trovela {

void TPairsGrid::BeginRowsAdded() {
    // scrolled to the end, the rows shown move up as the grid grows
    atEnd_ = verticalScrollBar()->maximum() > 0 &&
             verticalScrollBar()->value() == verticalScrollBar()->maximum();
    rowsAdded_ = true;
    executeDelayedItemsLayout();
    rowsAdded_ = false;
}

void TPairsGrid::ShowRowsAdded(int first, bool keptShown, TRowHeights heights) {
    if (heights == TRowHeights::Measured) {
        const QSignalBlocker measuredHere(verticalHeader());
        if (first == 0) resizeRowsToContents();  // every row: in one pass of the header
        else
            for (int i = first; i < rowCount(); ++i) resizeRowToContents(i);
    }
    QWidget* shown = viewport();
    const QSize was = shown->size();
    // rows kept above the new ones, where they stand
    const bool kept = keptShown && first > 0 && !atEnd_;
    const QList<TColumn> columnsWere = kept ? Columns() : QList<TColumn>();
    const int offsetWas = verticalOffset();
    {
        // The columns fitted to a width the rows change (the row numbers' header wider, a
        // scroll bar shown, the stretched column narrower) are not announced: the grid,
        // told, would repaint itself whole once more after its paint. The scroll bar the
        // rows bring or take is shown or hidden now, not at the grid's next events. Below
        // rows kept, the grid's pixels move with its box as it moves and narrows, none of
        // them repainted for it.
        const QSignalBlocker fitted(horizontalHeader());
        const bool wasStatic = shown->testAttribute(Qt::WA_StaticContents);
        if (kept && !wasStatic) shown->setAttribute(Qt::WA_StaticContents);
        updateGeometries();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (kept && !wasStatic) shown->setAttribute(Qt::WA_StaticContents, false);
    }
    if (shown->size() != was &&
        !(kept && verticalOffset() == offsetWas && Narrowed(columnsWere, was)))
        return shown->update();
    const int top = atEnd_ ? 0 : rowViewportPosition(first);
    if (top >= 0 && top < shown->height())
        shown->update(QRect(0, top, shown->width(), shown->height() - top));
}

void TPairsGrid::doItemsLayout() {
    if (!rowsAdded_) QTableWidget::doItemsLayout();
}

QList<TPairsGrid::TColumn> TPairsGrid::Columns() const {
    QList<TColumn> columns;
    const QHeaderView* h = horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        if (!h->isSectionHidden(c)) columns.append({c, columnViewportPosition(c), columnWidth(c)});
    }
    return columns;
}

bool TPairsGrid::Narrowed(const QList<TColumn>& were, const QSize& was) {
    QWidget* shown = viewport();
    const QList<TColumn> now = Columns();
    if (shown->height() != was.height() || shown->width() > was.width() ||
        now.size() != were.size() || horizontalOffset() != 0)
        return false;
    int changed = -1;
    for (int i = 0; i < now.size(); ++i) {
        if (now[i].column != were[i].column) return false;
        if (now[i].width == were[i].width) continue;
        if (changed >= 0) return false;
        changed = i;
    }
    if (changed < 0) return false;
    const int moved = now[changed].width - were[changed].width;
    for (int i = 0; i < now.size(); ++i)
        if (now[i].at != were[i].at + (i > changed ? moved : 0)) return false;
    const int height = shown->height();
    if (changed + 1 < now.size()) {
        const int from = now[changed + 1].at;
        shown->scroll(moved, 0, QRect(from, 0, shown->width() - from, height));
    }
    shown->update(QRect(now[changed].at, 0, now[changed].width, height));
    return true;
}

}  // namespace trovela
