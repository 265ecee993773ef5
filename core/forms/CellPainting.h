#pragma once
// Painting the cells of the program's grids as the style paints them, without the style's laying
// out of every cell's text at every paint.
#include <QHash>
#include <QStaticText>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <vector>

class QPainter;

namespace trovela {

// The cell's background (its selection, alternate row colour or own brush), as the style's item
// drawing paints it.
void DrawCellPanel(QPainter* painter, const QStyleOptionViewItem& opt);
// The focus frame of the current cell, when it has the focus.
void DrawCellFocus(QPainter* painter, const QStyleOptionViewItem& opt);

// Draws a grid's plain-text cells as the style does, keeping each cell's laid-out text: laying the
// text out is most of the painting of a grid, and a grid painted again (the cursor moved, a row
// added, the list read again) mostly shows the texts it showed. A text that wraps or is cut to
// more than one line, a check box, an icon and a cell being edited are drawn by the style itself;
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
        bool operator==(const Key& o) const {
            return width == o.width && elide == o.elide && text == o.text && font == o.font;
        }
        friend size_t qHash(const Key& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.width, int(k.elide));
        }
    };
    struct Laid {
        QStaticText text;
        bool cut = false;  // the text is wider than the cell
    };
    const Laid& LaidOut(const QString& text, const QStyleOptionViewItem& opt, int width) const;
    static constexpr int kKept = 2000;
    mutable QHash<Key, Laid> laid_;
};

}  // namespace trovela
