#pragma once
// The ground of a grid's scroll bar. The bar is repainted at every line that changes its range,
// and a widget that does not fill its own rectangle makes every widget behind it paint there
// first: the window, the pages, the tab frame and the grid's own frame, for a strip the bar then
// covers whole. While the style paints the bar opaque over all of its rectangle and the bar fills
// the box the grid keeps it in, that box fills itself, so the repaint stops there: it shows nothing
// the bar does not paint over. A bar that lets anything through (a translucent or overlaid style,
// a narrower bar) keeps the widgets behind it painting as before.
//
// Such a bar also keeps its picture: it is repainted mostly as it was (a list's rows read anew
// in the same range, its window shown again), and a paint of the look it was last painted in
// (its style, palette, size, state, range and slider's place) copies that picture instead of
// having the style draw its groove, handle and arrows again. A look is kept from its third
// paint on: a bar whose range changes at every paint (a search typed key by key) or after its
// second (a lines grid growing a line at a time, each line painted and then the window again)
// is painted by the style, as before. A bar under the mouse or pressed is drawn by the style as
// it is.
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class QAbstractScrollArea;
class QScrollBar;
class QStyle;
class QWidget;

namespace trovela {

class TScrollBarGround final : public QObject {
  public:
    // Owned by the bar.
    explicit TScrollBarGround(QScrollBar* bar);

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void Decide();
    // The bar fills its box and nothing else is shown in it.
    bool Covers(const QWidget* box) const;
    // The style paints every pixel of the bar, as it is now, opaque (asked again only when the
    // style, palette, size or state it was asked for changes to one not asked for before: a
    // grid's horizontal bar a bar's width wider while the vertical one is hidden, and narrower
    // again, is asked once at each width).
    bool PaintsWhole();

    // The bar painted from its kept picture; false where the bar paints itself.
    bool PaintKept();

    struct Key {
        const QStyle* style = nullptr;
        qint64 palette = 0;
        QSize size;
        bool enabled = true;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QString sheet;
        bool operator==(const Key&) const = default;
    };
    Key KeyNow() const;
    QScrollBar* bar_;
    QPointer<QWidget> grounded_;  // the box this ground made opaque
    Key key_;
    bool asked_ = false, whole_ = false;
    // The answers of the last looks measured, the latest first: a bar is measured once in each.
    static constexpr int kAnswersKept = 8;
    QList<std::pair<Key, bool>> answers_;
    bool measuring_ = false;  // the bar painted by itself to see whether it paints whole
    // The bar's look as its picture was drawn: its style's option for it, the style and palette.
    struct Look {
        const QStyle* style = nullptr;
        qint64 palette = 0;
        QRect rect;
        int state = 0, direction = 0, orientation = 0, minimum = 0, maximum = 0, position = 0,
            value = 0, singleStep = 0, pageStep = 0;
        bool upsideDown = false;
        qreal ratio = 1;
        bool operator==(const Look&) const = default;
    };
    Look look_;
    int paints_ = 0;  // of the look, up to the one its picture is made at
    QImage picture_;
};

// Gives both scroll bars of the grid their grounds (once: a bar grounded before keeps its own).
void GroundScrollBars(QAbstractScrollArea* grid);

}  // namespace trovela
