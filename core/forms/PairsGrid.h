#pragma once
// The grid of a correction's pairs, which grows by a pair's two rows at a time.
#include <QList>
#include <QSize>
#include <QTableWidget>

namespace trovela {

// Rows added below the rows it keeps are laid out, measured and repainted at once, from the first
// of them down, instead of by the table's delayed layout and its answer to a row measured, which
// repaint every row shown.
//
//   grid->setRowCount(n);              // more rows than before
//   grid->BeginRowsAdded();
//   ... the new rows' cells set (and the kept rows' that changed) ...
//   grid->ShowRowsAdded(before, keptShown);
class TPairsGrid final : public QTableWidget {
  public:
    using QTableWidget::QTableWidget;
    // The new rows' heights: measured from their cells, or the header's default kept (a grid
    // whose rows are never fitted to their contents).
    enum class TRowHeights { Measured, Default };
    // After the rows' count grew, before their cells are set: the layout the count asked for
    // is left to ShowRowsAdded, the rows shown not repainted (the kept rows' cells set again
    // repaint themselves).
    void BeginRowsAdded();
    // The rows from first to the end, their cells set: measured (heights Measured), the scroll
    // bar's range set, and the grid repainted from the first of them down. Narrowed by the rows
    // (the row numbers' header wider, a scroll bar shown), the grid keeps its pixels where they
    // stand in it and repaints of the rows above the new ones only what the narrower column
    // changes: the stretched column itself, the columns after it moved over by its change, the
    // strip they uncover; whole when there are none, or anything else moved (the rows, a column's
    // width but the stretched one's, a kept row filled again: keptShown false).
    void ShowRowsAdded(int first, bool keptShown, TRowHeights heights = TRowHeights::Measured);

  protected:
    void doItemsLayout() override;

  private:
    // A column shown: where it stands in the grid's box, and its width.
    struct TColumn {
        int column, at, width;
    };
    QList<TColumn> Columns() const;
    // Where the box of the grid, narrower than it was (its height kept), shows its columns as
    // they were but the one whose width changed (the stretched one) and those after it, moved
    // over by that change: those are moved where they now stand, and the changed column
    // repainted (with the strip the columns moved uncover, repainted as they are moved); false,
    // and nothing done, for any other change.
    bool Narrowed(const QList<TColumn>& were, const QSize& was);
    bool rowsAdded_ = false, atEnd_ = false;
};

}  // namespace trovela
