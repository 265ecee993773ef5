#pragma once
// The pictures of a dialog's widgets as they looked at their last paints. A dialog shown again
// for every line is painted whole at each showing, though most of it looks as it did the time
// before: its titles, switches, buttons, lists, group boxes, tabs, the frames of its grids and the
// fields not typed in. Each widget watched, standing on the window's ground or on a watched widget
// of a known look (the widgets of a tab's page on the tabs' frame, those of a group box on its
// frame and title, a grid's scroll bars on its frame, the tabs' scroll
// arrows on the tabs), directly or through widgets that paint
// nothing (a tab's page, a holder of a widget's sizes, watched or not), that is painted again with a look it was
// painted with before is drawn once more into a picture over what it stands on (when the window
// under it is painted, the widgets it stands on drawn first, or once its paint is over for a
// widget that fills its ground and is painted alone), the picture kept with the look, and copied
// at each paint while the widget looks so. What a widget stands on is part of its look: the look of the widget under it, so that a
// group box on a tab's page, on another group box, keeps its look while those under it keep
// theirs, though their pictures are drawn at a later showing than its first. Two looks are kept a
// widget, its last and the one before, so that a widget going back and forth between two (its
// window shown inactive once, active again) is copied in both. The look is all the widget's
// painting is made from (its size, margins, state, palette and its colours' roles, font, style
// and texts); a widget of a kind not
// known here, one with the focus or the mouse over it, one with a style sheet, or a field whose
// text is wider than the field, paints itself. A window whose showings are covered is painted at
// each showing from the pictures of its widgets in one go, by one widget laid over it that covers
// them for that paint alone, with holes where widgets paint themselves.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVarLengthArray>

class QColor;
class QStyle;
class QWidget;

namespace trovela {

class TKeptLooks final : public QObject {
  public:
    // Owned by the window.
    explicit TKeptLooks(QWidget* window);
    void Watch(QWidget* w);
    // Each widget standing on the parent (its direct children).
    void WatchChildren(QWidget* parent);
    // The window itself: its paint draws the pictures of the widgets to be copied. Called after
    // the widgets are watched.
    void WatchWindow();
    // At each showing, the widgets that look as a kept picture shows them are painted from their
    // pictures by one widget laid over the window, which covers them for the showing's first
    // paint alone: they receive no paint of their own, the widgets painting themselves (changed,
    // with the focus, of a kind not known here) show through it, and a mouse or a key never
    // reaches it. Called after WatchWindow.
    void CoverShowings();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // All a widget's painting is made from; no kind when it is not known here.
    struct TLook {
        const QMetaObject* kind = nullptr;
        QSize size;
        qint64 palette = 0;
        QFont font;
        const QStyle* style = nullptr;
        qint64 under = 0;
        QString text, other;
        QVarLengthArray<qint64, 16> values;
        bool operator==(const TLook&) const = default;
    };
    struct TShown {
        TLook look;
        QImage picture;
        qint64 id = 0;  // of the look, for the looks of the widgets standing on it
        // A field's text against the field's width, measured once the look is shown again (a
        // look shown once is never copied): -1 not yet, 0 wider, 1 within.
        int fits = -1;
    };
    // The widget's last look and the one before it, each with its picture once drawn: a widget
    // whose look goes back and forth between two (its window shown active, then inactive, then
    // active again) is copied in both.
    struct TKept {
        TShown now, before;
        bool copied = false;           // its look now seen again, with its picture, at the cover
        bool awaited = false;          // the picture of its look now to be drawn after its paint
        mutable bool carries = false;  // watched widgets stand on it
        // The look now is the one given: the look before when it was that one (a known look
        // now becomes the one before); a new look takes the next of the ids.
        void Take(TLook look, qint64& ids);
    };
    TLook Look(const QWidget* w, const QColor& ground) const;
    static bool Of(const QWidget* w, TLook& look);
    // False for a field whose text in the look is wider than the field: it is shown from where the
    // field last scrolled it, which the look does not hold, so it paints itself.
    static bool Copiable(const QWidget* w, TShown& shown);
    QWidget* Below(const QWidget* w) const;
    // The siblings under a tool button that it overlaps (the tabs' two scroll arrows share an
    // edge): their looks are part of its look and their pictures are drawn under its picture.
    // False when one of them is not watched with a known look (the button paints itself).
    bool Overlapped(const QWidget* w, QVarLengthArray<QWidget*, 2>& under) const;
    // Null when the widget it stands on has no picture of its look now.
    QImage Picture(QWidget* w, const QColor& ground);
    // The picture of a widget painted alone with its last look, drawn after its paint.
    void DrawAwaited(QWidget* w);
    // The looks of the widgets within the painted part of the window taken, and the pictures of
    // those seen again drawn when they have none: of all such widgets, or of those without both
    // their looks' pictures and of those others stand on.
    void Prepare(const QRegion& painted, const QColor& ground, bool all);
    // The cover laid over the window for the paint to come, its pictures those of the widgets
    // copied; false when none is.
    bool Cover(const QColor& ground);
    void Uncover();

    QWidget* cover_ = nullptr;
    bool showing_ = false;   // shown, the showing's paint still to come
    bool covering_ = false;  // within the paint under the cover

    // The window's state its widgets' looks hold, taken once while a pass over them lasts.
    struct TPassState {
        bool taken = false, active = false, scaled = false;
    };
    class TPass {
      public:
        explicit TPass(TKeptLooks& looks) : looks_(looks), was_(looks.pass_) {
            const Qt::WindowType type = looks.window_->windowType();
            // A tool window or a pop-up is active as its widgets see it, each asked alone.
            if (was_.taken || type == Qt::Tool || type == Qt::Popup) return;
            looks.pass_ = {true, looks.window_->isActiveWindow(),
                           looks.window_->devicePixelRatioF() != 1.0};
        }
        ~TPass() { looks_.pass_ = was_; }

      private:
        TKeptLooks& looks_;
        const TPassState was_;
    };
    TPassState pass_;

    QWidget* window_;
    QHash<QWidget*, TKept> kept_;
    bool drawing_ = false;
    qint64 ids_ = 0;
};

}  // namespace trovela
