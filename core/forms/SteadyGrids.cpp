#include "core/forms/SteadyGrids.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QRegion>
#include <QTableView>

namespace trovela {

namespace {

class TSteadyAtActivations final : public QObject {
  public:
    explicit TSteadyAtActivations(QTableView* grid) : QObject(grid), grid_(grid) {
        grid->installEventFilter(this);
        for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(grid),
                                     static_cast<QAbstractItemView*>(grid->horizontalHeader()),
                                     static_cast<QAbstractItemView*>(grid->verticalHeader())})
            v->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (watched == grid_) {
            if ((type != QEvent::FocusIn && type != QEvent::FocusOut) ||
                static_cast<const QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason ||
                !grid_->currentIndex().isValid() || !Alike(grid_))
                return false;
            FocusMoved(e);
            return true;
        }
        if ((type != QEvent::WindowActivate && type != QEvent::WindowDeactivate) ||
            !Alike(qobject_cast<const QAbstractItemView*>(watched->parent())))
            return false;
        // The viewport's own answer, past its grid's, which repaints it whole: the widgets in it
        // (an editor open in a cell) are told, and it repaints itself where its colours differ.
        static_cast<QObject*>(watched)->event(e);
        return true;
    }

  private:
    // The palettes the grid or its header paints with give an inactive window the colours of
    // an active one.
    static bool Alike(const QAbstractItemView* view) {
        return view && view->palette().isEqual(QPalette::Active, QPalette::Inactive) &&
               view->viewport()->palette().isEqual(QPalette::Active, QPalette::Inactive);
    }

    // The focus's coming or going with the window handled by the grid as ever (the input method
    // told, the grid's own state), its repaints of itself whole held; then its frame and its
    // current cell, which show the focus, repainted.
    void FocusMoved(QEvent* e) {
        QWidget* cells = grid_->viewport();
        const bool gridHeld = grid_->testAttribute(Qt::WA_UpdatesDisabled);
        const bool cellsHeld = cells->testAttribute(Qt::WA_UpdatesDisabled);
        grid_->setAttribute(Qt::WA_UpdatesDisabled, true);
        cells->setAttribute(Qt::WA_UpdatesDisabled, true);
        static_cast<QObject*>(grid_)->event(e);
        cells->setAttribute(Qt::WA_UpdatesDisabled, cellsHeld);
        grid_->setAttribute(Qt::WA_UpdatesDisabled, gridHeld);
        grid_->update(QRegion(grid_->rect()) - grid_->contentsRect());
        cells->update(grid_->visualRect(grid_->currentIndex()));
    }

    QTableView* grid_;
};

}  // namespace

void KeepSteadyAtActivations(QTableView* grid) {
    if (grid) new TSteadyAtActivations(grid);
}

}  // namespace trovela
