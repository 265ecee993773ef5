#pragma once
// The ground of a grid's scroll bar. The bar is repainted at every line that changes its range,
// and a widget that does not fill its own rectangle makes every widget behind it paint there
// first: the window, the pages, the tab frame and the grid's own frame, for a strip the bar then
// covers whole. While the style paints the bar opaque over all of its rectangle and the bar fills
// the box the grid keeps it in, that box fills itself, so the repaint stops there: it shows nothing
// the bar does not paint over. A bar that lets anything through (a translucent or overlaid style,
// a narrower bar) keeps the widgets behind it painting as before.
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
    // style, palette, size or state it was asked for changes).
    bool PaintsWhole();

    struct Key {
        const QStyle* style = nullptr;
        qint64 palette = 0;
        QSize size;
        bool enabled = true;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QString sheet;
        bool operator==(const Key&) const = default;
    };
    QScrollBar* bar_;
    QPointer<QWidget> grounded_;  // the box this ground made opaque
    Key key_;
    bool asked_ = false, whole_ = false;
};

// Gives both scroll bars of the grid their grounds.
void GroundScrollBars(QAbstractScrollArea* grid);

}  // namespace trovela
