#pragma once
// Painting the cells of the program's grids as the style paints them, without the style's laying
// out of every cell's text at every paint.
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <vector>

class QPainter;
class QTableView;

namespace trovela {

// The cell's background (its selection, alternate row colour or own brush), as the style's item
// drawing paints it.
void DrawCellPanel(QPainter* painter, const QStyleOptionViewItem& opt);
// The focus frame of the current cell, when it has the focus.
void DrawCellFocus(QPainter* painter, const QStyleOptionViewItem& opt);

// Draws the grid's lines after its cells, each line as one fill of a pixel's width, where the
// grid draws each with its pen, a stroke pixel by pixel, in every band it repaints (most of the
// paint of a grid's lines, and a sixth of a whole grid's): the same pixels, in the grid's colour.
// A grid whose lines are not one opaque colour (another style's pen) gets them drawn as the grid
// draws them. Kept for the grid's life; a grid given another line style later draws its own.
void DrawGridLinesAtOnce(QTableView* grid);

// Draws a grid's plain-text cells as the style does, keeping each cell's laid-out text: laying the
// text out is most of the painting of a grid, and a grid painted again (the cursor moved, a row
// added, the list read again) mostly shows the texts it showed. A text of more than one line, or
// one that wraps and is cut (a date in a narrow column of a grid that wraps its texts), is drawn
// by the style itself, laid out anew at each paint: where the ground the grid leaves under the cell
// is one known colour, the style's drawing of the cell is kept as a picture over that ground and
// copied. A check box, an icon and a cell being edited are drawn by the style itself; an alternate
// row's cells are drawn as any other's (the view paints the row's ground under them).
class TPlainTextDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    QRect TextRect(const QStyle* style, const QStyleOptionViewItem& opt, const QWidget* w) const;
    // The style's own drawing of the cell, from its kept picture where there can be one.
    void DrawAsTheStyle(QPainter* painter, const QStyleOptionViewItem& option,
                        const QStyleOptionViewItem& opt, const QModelIndex& index) const;
    struct Placed {
        const QStyle* style;
        const QWidget* widget;
        QSize size;
        Qt::LayoutDirection direction;
        QStyleOptionViewItem::Position position;
        bool wrap;
        QFont font;
        QRect text;  // within the margins, relative to the cell's top left corner
    };
    static constexpr size_t kPlacedKept = 64;
    mutable std::vector<Placed> placed_;

    struct Key {
        QString text;
        QFont font;
        int width;
        Qt::TextElideMode elide;
        bool operator==(const Key& o) const {
            return width == o.width && elide == o.elide && text == o.text && font == o.font;
        }
        friend size_t qHash(const Key& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.width, int(k.elide));
        }
    };
    struct Laid {
        QStaticText text;
        bool cut = false;    // the text is wider than the cell
        mutable int shown = 0;  // paints of the text, its picture made from the second on
    };
    const Laid& LaidOut(const QString& text, const QStyleOptionViewItem& opt, int width) const;
    static constexpr int kKept = 2000;
    mutable QHash<Key, Laid> laid_;

    // A cell drawn by the style, by all it is drawn from.
    struct Drawn {
        QString text;
        QFont font;
        QSize size;
        uint state, features, alignment;
        int elide, direction;
        QRgb ground, ink;
        const QStyle* style;
        const QWidget* widget;
        int hints;
        bool operator==(const Drawn& o) const {
            return size == o.size && state == o.state && features == o.features &&
                   alignment == o.alignment && elide == o.elide && direction == o.direction &&
                   ground == o.ground && ink == o.ink && style == o.style && widget == o.widget &&
                   hints == o.hints && text == o.text && font == o.font;
        }
        friend size_t qHash(const Drawn& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.size.width(), k.size.height(), k.state, k.ground);
        }
    };
    // A fitting text's glyphs over a cell's ground of one colour, drawn into a picture of the
    // cell in the format of the device painted in and copied (drawing the glyphs is most of the
    // paint of a grid shown again); drawn as they are where they reach beyond the cell. The
    // pictures are the window thread's, shared by every grid, the least used given up first.
    bool DrawKeptText(QPainter* painter, const QStyleOptionViewItem& opt, const Laid& laid,
                      const QRect& at, const QColor& ink) const;
    static constexpr int kDrawnKept = 256;
    static constexpr int kLargestDrawn = 512 * 64;  // pixels: a cell, not a page
    mutable QHash<Drawn, QImage> drawn_;
};

}  // namespace trovela
