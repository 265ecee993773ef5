#pragma once
// Painting the cells of the program's grids as the style paints them, without the style's laying
// out of every cell's text at every paint.
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTableView;
class QTextLayout;

namespace trovela {

// The cell's background (its selection, alternate row colour or own brush), as the style's item
// drawing paints it.
void DrawCellPanel(QPainter* painter, const QStyleOptionViewItem& opt);
// The focus frame of the current cell, when it has the focus.
void DrawCellFocus(QPainter* painter, const QStyleOptionViewItem& opt);

// Draws a cell's text from a picture of the cell kept over its ground, from the text's second
// paint on (shown counts its paints): a text shown again in another row (a lines grid's links) is
// a copy. The picture is kept by all it is drawn from: what names the text (a cell's HTML), look
// for whatever else its drawing takes (the links' colour), the cell's font, size, ink and ground.
// draw(painter) draws the text in the cell as if the cell's top left corner were the painter's
// origin, held to the cell. False, nothing drawn, where the ground under the cell is not one known
// colour (a selected, hovered or current cell), or the painter would not copy the picture
// faithfully: the text is then drawn as it is.
bool DrawKeptCellText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& what,
                      QRgb look, const QColor& ink, int& shown,
                      const std::function<void(QPainter*)>& draw);

// Draws the grid's lines after its cells, each line as one fill of a pixel's width, where the
// grid draws each with its pen, a stroke pixel by pixel, in every band it repaints (most of the
// paint of a grid's lines, and a sixth of a whole grid's): the same pixels, in the grid's colour.
// A grid whose lines are not one opaque colour (another style's pen) gets them drawn as the grid
// draws them. Kept for the grid's life; a grid given another line style later draws its own, and
// so does one that takes drags or drops later (its drop marker is drawn over its lines).
void DrawGridLinesAtOnce(QTableView* grid);

// The texts the grids' cells shape (lay out glyph by glyph to measure, cut or draw them), counted
// while one of these lives on the program's thread: what a test reads to see a text shaped once.
class TCellShapings {
  public:
    TCellShapings();
    ~TCellShapings();
    TCellShapings(const TCellShapings&) = delete;
    TCellShapings& operator=(const TCellShapings&) = delete;
    int Of(const QString& text) const { return counted_.value(text); }
    int Total() const;
    int MostOfOne() const;  // the most times one text was shaped
    QStringList Texts() const { return counted_.keys(); }  // the texts shaped
    // Counts a shaping of the text where one of these lives.
    static void Shaped(const QString& text);

  private:
    QHash<QString, int> counted_;
    TCellShapings* was_;
};

// Draws a grid's plain-text cells as the style does, keeping each cell's laid-out text: laying the
// text out is most of the painting of a grid, and a grid painted again (the cursor moved, a row
// added, the list read again) mostly shows the texts it showed. A text of more than one line, one
// that wraps and is cut (a date in a narrow column of a grid that wraps its texts), or one aligned
// to the right or the centre (placed by the style at a part of a pixel) is laid out once as the
// style lays it out to draw it (its lines, the last one seen cut with an ellipsis
// where the style cuts it), where the style lays it out three times at each paint (to measure it,
// to cut it and to draw it), and drawn from that layout. A text cut to its cell is shaped once to
// be cut and its cut once to be drawn: one too wide for a column that does not wrap is cut first
// (cutting measures it), and a wrapped one whose first line seen takes the ellipsis and leaves
// room for it is measured where its cut is laid out. A wrapped text whose last line seen is cut
// (a document's number with its client in a narrow column), after lines shown whole, is drawn
// from the glyphs it was laid out in, its cut neither shaped to be measured nor laid out again,
// where its glyphs stand at their own advances (nothing kerned) and laying out the cut text again
// would break its lines where they break. A number that fits its cell (an amount, a price, a
// quantity: digits, a sign, separators, blanks within it) is drawn from its font's glyphs at
// their own advances, neither shaped nor laid out, where the font is asked once to place those
// characters so beside one another. A text shown again, where the ground the
// grid leaves under the cell is one known colour, is drawn into a picture of its cell over that
// ground and copied. A check box, an icon and a cell being edited are drawn by the style itself;
// an alternate row's cells are drawn as any other's (the view paints the row's ground under them).
class TPlainTextDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    QRect TextRect(const QStyle* style, const QStyleOptionViewItem& opt, const QWidget* w) const;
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
        bool wrap;
        bool operator==(const Key& o) const {
            return width == o.width && elide == o.elide && wrap == o.wrap && text == o.text &&
                   font == o.font;
        }
        friend size_t qHash(const Key& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.width, int(k.elide));
        }
    };
    struct Laid {
        QStaticText text;  // the text shown, laid out (a number's only named)
        // A number's glyphs, neither shaped nor laid out, placed as laying it out places them.
        std::optional<QGlyphRun> number;
        QSize size;          // the box of the text shown, as laying it out measures it
        bool cut = false;    // the text is wider than the cell (where it wraps, may be)
        mutable int shown = 0;  // paints of the text, its picture made from the second on
        void Draw(QPainter* painter, const QPoint& at) const;  // the box's top left corner
    };
    const Laid& LaidOut(const QString& text, const QStyleOptionViewItem& opt, int width) const;
    static constexpr int kKept = 2000;
    mutable QHash<Key, Laid> laid_;

    // A text of several lines as the style lays it out in a room of a size, by all it is laid out
    // from.
    struct LinesKey {
        QString text;
        QFont font;
        QSize room;
        uint alignment;
        int elide, direction;
        bool wrap;
        bool operator==(const LinesKey& o) const {
            return room == o.room && alignment == o.alignment && elide == o.elide &&
                   direction == o.direction && wrap == o.wrap && text == o.text && font == o.font;
        }
        friend size_t qHash(const LinesKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.room.width(), k.room.height(), k.alignment);
        }
    };
    struct Lines {
        std::shared_ptr<QTextLayout> layout;  // the lines drawn, cut as the style cuts them
        QPointF at;                           // their place from the room's top left corner
        mutable int shown = 0;                // paints of the text, as for a fitting one
        QString text;                         // the text they show
        // Else the lines shown of the text laid out whole, from the first to the one before the
        // cut one, and the cut one from their glyphs (placed from the first one's top); or, with
        // no layout, a number's one line from its font's glyphs, neither shaped nor laid out.
        std::optional<QGlyphRun> cut;
        int firstLine = 0, cutLine = 0;
        qreal top = 0;
        void Draw(QPainter* painter, const QPointF& to) const;
    };
    const Lines& LinesOut(const QStyleOptionViewItem& opt, const QSize& room) const;
    // The cell of a text of several lines drawn as the style draws it, from its kept lines.
    void DrawLines(QPainter* painter, const QStyleOptionViewItem& opt) const;
    static constexpr int kLinesKept = 512;
    mutable QHash<LinesKey, Lines> lines_;
};

}  // namespace trovela
