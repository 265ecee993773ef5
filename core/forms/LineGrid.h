#pragma once
// The grid of a document editor's lines. A line added at the end of the document repaints its own
// row only, not every row above it nor the empty space below: the rest keeps what it showed. Any
// other change of the rows (a line inserted above the end or removed, the model reset or
// reordered, columns added, removed or moved) lays the grid out and repaints it whole, as a
// table view does. The cells of every row, an alternate one too, are drawn from their kept
// laid-out texts. A grid hidden with its window lays itself out again when it is shown, not as its
// headers go out of sight; lines added that still fit the grid lay nothing out.
#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "core/forms/CellPainting.h"

namespace trovela {

template <class View>
class TLineGridOf : public View {
  public:
    // A grid made narrower or wider (its scroll bar shown or hidden, the window resized) keeps
    // what its viewport shows where it stays: the rows are laid out from the top left, and a
    // change of a column's width moves the columns right of it.
    template <class... Args>
    explicit TLineGridOf(Args&&... args) : View(std::forward<Args>(args)...) {
        this->viewport()->setAttribute(Qt::WA_StaticContents);
        // Plain-text cells keep their laid-out texts between paints; the lines are drawn at once.
        this->setItemDelegate(new TPlainTextDelegate(this));
        DrawGridLinesAtOnce(this);
        // A column made narrower or wider (the stretched one, as the scroll bar appears or the
        // window is resized) moves the columns right of it unchanged: their pixels are moved, and
        // only the column resized is painted again, where the view repainted every column.
        QHeaderView* header = this->horizontalHeader();
        QObject::disconnect(header, &QHeaderView::sectionResized, this, &TLineGridOf::columnResized);
        QObject::disconnect(header, SIGNAL(sectionResized(int, int, int)), this,
                            SLOT(columnResized(int, int, int)));
        QObject::connect(header, &QHeaderView::sectionResized, this,
                         [this](int column, int was, int now) { ColumnResized(column, was, now); });
        // A header going out of sight with the grid (its window closed or hidden) asks the grid
        // to lay out its bars and margins for it: the grid waits for its showing instead.
        for (QHeaderView* h : {header, this->verticalHeader()}) h->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !this->isVisible() &&
            (watched == this->horizontalHeader()->viewport() ||
             watched == this->verticalHeader()->viewport()))
            headerHidden_ = true;
        return View::eventFilter(watched, event);
    }

    void reset() override {
        Whole();
        View::reset();
    }
    void setRootIndex(const QModelIndex& index) override {
        Whole();
        View::setRootIndex(index);
    }
    void doItemsLayout() override {
        const int from = whole_ ? -1 : from_;
        whole_ = false;
        from_ = -1;
        if (from < 0) return View::doItemsLayout();
        // The new rows may move what the grid shows (scrolled to its end, it keeps the last row at
        // the bottom): then every row is painted where it now is.
        const int wasX = this->horizontalOffset(), wasY = this->verticalOffset();
        if (AddedRowsFit()) {
            // The bar's steps as the layout sets them: a page of every row shown, a row a step.
            const QHeaderView* rows = this->verticalHeader();
            QScrollBar* bar = this->verticalScrollBar();
            bar->setPageStep(std::max(1, rows->count() - rows->hiddenSectionCount()));
            bar->setSingleStep(1);
        } else {
            this->updateGeometries();
        }
        if (this->horizontalOffset() != wasX || this->verticalOffset() != wasY)
            return this->viewport()->update();
        // Below the last row the grid shows its background before and after: only the new rows
        // are painted.
        const QRect area = this->viewport()->rect();
        const int last = this->model()->rowCount() - 1;
        const int top = std::max(area.top(), this->rowViewportPosition(from));
        const int bottom = std::min(area.bottom(), this->rowViewportPosition(last) +
                                                       this->rowHeight(last) - 1);
        if (top <= bottom)
            this->viewport()->update(QRect(area.left(), top, area.width(), bottom - top + 1));
    }

  protected:
    // The layout a header asks for as it is hidden with the grid (its geometries changed: the
    // view measures every section's title for the header's height, places the headers and the
    // viewport and sets the bars' ranges, none of which anybody sees) is done at the grid's
    // showing, as the headers shown again ask for it; any other layout is done at once.
    void updateGeometries() override {
        const bool hidden = headerHidden_;
        headerHidden_ = false;
        if (hidden && !this->isVisible()) {
            geometriesOwed_ = true;
            return;
        }
        geometriesOwed_ = false;
        View::updateGeometries();
    }
    void showEvent(QShowEvent* event) override {
        headerHidden_ = false;
        if (geometriesOwed_) updateGeometries();
        View::showEvent(event);
    }

    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        View::rowsInserted(parent, start, end);
        Watch();
        // Added at the end: only the new rows and what lies below them change.
        if (!whole_ && !parent.isValid() && this->model() &&
            end == this->model()->rowCount() - 1)
            from_ = from_ < 0 ? start : std::min(from_, start);
        else
            Whole();
    }

    // The view paints no change of the rows while its layout is due (it counts on the layout's
    // whole repaint): a row above those added at the end, changed before the layout, is painted
    // by it again.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override {
        View::dataChanged(topLeft, bottomRight, roles);
        if (!whole_ && from_ >= 0 && (!topLeft.isValid() || topLeft.row() < from_)) Whole();
    }

    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
        Whole();
        View::rowsAboutToBeRemoved(parent, start, end);
    }

  private:
    // Rows added at the end that still fit the shown viewport, the vertical bar hidden at a
    // range of nought, scrolled by rows, and no row header beside them, change nothing the layout
    // sets but the bar's page (every row): the headers, the margins, the viewport, the bars and
    // their ranges stay as they are.
    bool AddedRowsFit() const {
        const QScrollBar* bar = this->verticalScrollBar();
        return this->isVisible() && this->verticalHeader()->isHidden() && !bar->isVisible() &&
               this->verticalScrollMode() == QAbstractItemView::ScrollPerItem &&
               bar->maximum() == 0 && this->verticalOffset() == 0 &&
               this->sizeAdjustPolicy() == QAbstractScrollArea::AdjustIgnored &&
               this->verticalHeader()->length() <= this->viewport()->height();
    }
    void ColumnResized(int column, int was, int now) {
        QWidget* port = this->viewport();
        QHeaderView* header = this->horizontalHeader();
        // Where pixels cannot simply be moved (a hidden or right-to-left grid, one scrolled
        // sideways, an editor open; the line grids span no cells), the view repaints as it does.
        if (!port->isVisible() || this->isRightToLeft() || this->horizontalOffset() != 0 ||
            this->state() == QAbstractItemView::EditingState || header->sectionsMoved())
            return View::columnResized(column, was, now);
        const int left = this->columnViewportPosition(column);
        const QRect area = port->rect();
        if (left < 0 || left >= area.width()) return View::columnResized(column, was, now);
        // The scroll bars follow once the header has laid out all of its sections, as the view
        // does it: laid out here, in the middle of the header stretching its column to a new
        // width, the bars would narrow or widen the viewport under it, and the header would end
        // at the width it started from (a column short of the edge, or past it).
        if (!geometriesDue_) {
            geometriesDue_ = true;
            QTimer::singleShot(0, this, [this] {
                geometriesDue_ = false;
                this->updateGeometries();
            });
        }
        // The columns right of it, moved by the change (the strip they leave or uncover is
        // painted); the column itself, laid out at its new width.
        const int from = left + std::min(was, now);
        if (now != was && from < area.width())
            port->scroll(now - was, 0, QRect(from, 0, area.width() - from, area.height()));
        port->update(QRect(left, 0, now, area.height()));
    }
    // The reorderings of the model the view hears of through no call of its own.
    void Watch() {
        QAbstractItemModel* model = this->model();
        if (!model || model == watched_) return;
        for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
        watched_ = model;
        auto whole = [this] { Whole(); };
        connections_ = {
            QObject::connect(model, &QAbstractItemModel::rowsMoved, this, whole),
            QObject::connect(model, &QAbstractItemModel::layoutChanged, this, whole)};
    }
    void Whole() {
        whole_ = true;
        from_ = -1;
    }
    bool whole_ = true;  // the next layout repaints every row
    bool geometriesDue_ = false;  // the scroll bars are to follow a column resized
    bool headerHidden_ = false;   // a header hidden with the grid: its layout waits for the showing
    bool geometriesOwed_ = false; // a layout left for the showing
    int from_ = -1;      // else the first row added at the end since the last layout
    QPointer<QAbstractItemModel> watched_;
    QList<QMetaObject::Connection> connections_;
};

// The sales editor's grid over its line model; the purchase editor's over its own items.
using TLineGrid = TLineGridOf<QTableView>;
using TLineItemGrid = TLineGridOf<QTableWidget>;

}  // namespace trovela
