#include "core/forms/SteadyGrids.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

#include <tuple>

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
        if (FrameShowsFocus()) grid_->update(QRegion(grid_->rect()) - grid_->contentsRect());
        cells->update(grid_->visualRect(grid_->currentIndex()));
    }

    // The grid's frame as its style draws it with the focus in an active window, and without it
    // in an inactive one, as a frame paints itself: told apart once for each style and shape of
    // the frame (a style may draw both alike, and then the frame is not repainted for it).
    bool FrameShowsFocus() {
        QStyleOptionFrame o;
        o.initFrom(grid_);
        o.rect = grid_->frameRect();
        const int shape = grid_->frameShape(), shadow = grid_->frameShadow();
        o.frameShape = QFrame::Shape(shape);
        switch (shape) {
            case QFrame::Box:
            case QFrame::HLine:
            case QFrame::VLine:
            case QFrame::StyledPanel:
            case QFrame::Panel:
                o.lineWidth = grid_->lineWidth();
                o.midLineWidth = grid_->midLineWidth();
                break;
            default: o.lineWidth = grid_->frameWidth(); break;
        }
        if (shadow == QFrame::Sunken) o.state |= QStyle::State_Sunken;
        else if (shadow == QFrame::Raised) o.state |= QStyle::State_Raised;
        const auto key = std::tuple(o.rect.size(), shape, shadow, o.lineWidth, o.midLineWidth,
                                    int(o.state & ~(QStyle::State_Active | QStyle::State_HasFocus)));
        if (style_ == grid_->style() && key == key_) return showsFocus_;
        const auto drawn = [&](bool focused) {
            QStyleOptionFrame f = o;
            f.rect.moveTopLeft({0, 0});
            f.state.setFlag(QStyle::State_Active, focused);
            f.state.setFlag(QStyle::State_HasFocus, focused);
            QImage image(f.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            grid_->style()->drawControl(QStyle::CE_ShapedFrame, &f, &p, grid_);
            p.end();
            return image;
        };
        style_ = grid_->style();
        key_ = key;
        showsFocus_ = o.rect.isEmpty() || drawn(true) != drawn(false);
        return showsFocus_;
    }

    QTableView* grid_;
    QPointer<QStyle> style_;
    std::tuple<QSize, int, int, int, int, int> key_;
    bool showsFocus_ = true;
};

}  // namespace

void KeepSteadyAtActivations(QTableView* grid) {
    if (grid) new TSteadyAtActivations(grid);
}

}  // namespace trovela
