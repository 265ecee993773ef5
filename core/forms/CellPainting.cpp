#include "core/forms/CellPainting.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <optional>

namespace trovela {

namespace {
QPalette::ColorGroup GroupOf(const QStyleOptionViewItem& opt) {
    const QPalette::ColorGroup cg =
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    return cg == QPalette::Normal && !(opt.state & QStyle::State_Active) ? QPalette::Inactive : cg;
}
const QStyle* StyleOf(const QStyleOptionViewItem& opt) {
    return opt.widget ? opt.widget->style() : QApplication::style();
}
// Whether the style (or the one under the application's proxy style) is Fusion, whose cell panel
// is the view's ground alone for a plain cell; other styles draw their own hover and focus looks.
bool DrawsPlainCellsBare(const QStyle* style) {
    static const QStyle* known = nullptr;
    static bool bare = false;
    if (style != known) {
        const QStyle* base = style;
        if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) base = proxy->baseStyle();
        bare = base && base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
        known = style;
    }
    return bare;
}
}  // namespace

void DrawCellPanel(QPainter* painter, const QStyleOptionViewItem& opt) {
    // A cell neither selected, nor of an alternate row, nor with a ground of its own shows the
    // view's ground: the Fusion style draws nothing for it (yet works out its frame colours for
    // every cell of the grid to do so).
    const QStyle* style = StyleOf(opt);
    if (!(opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) &&
        !(opt.features & QStyleOptionViewItem::Alternate) &&
        opt.backgroundBrush.style() == Qt::NoBrush && DrawsPlainCellsBare(style))
        return;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
}

void DrawCellFocus(QPainter* painter, const QStyleOptionViewItem& opt) {
    if (!(opt.state & QStyle::State_HasFocus)) return;
    const QStyle* style = StyleOf(opt);
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(opt);
    focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, opt.widget);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor = opt.palette.color(
        GroupOf(opt), opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
}

void TPlainTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString& text = opt.text;
    // An alternate row's ground is the view's own (it paints the row's panel under its cells);
    // the style's cell drawing paints nothing of its own for it.
    constexpr auto kOwn = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::WrapText |
                          QStyleOptionViewItem::Alternate;
    if ((opt.features & ~kOwn) || (opt.state & QStyle::State_Editing) || text.contains('\n') ||
        text.contains(QChar::LineSeparator)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* w = opt.widget;
    const QStyle* style = StyleOf(opt);
    QRect r;
    const Laid* laid = nullptr;
    if (!text.isEmpty()) {
        r = TextRect(style, opt, w);
        laid = &LaidOut(text, opt, r.width());
        // A text wrapped to the cell's width takes more lines where it is wider than the cell.
        if (laid->cut && (opt.features & QStyleOptionViewItem::WrapText)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
    }
    const QColor ink = opt.palette.color(
        GroupOf(opt),
        opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    // A text that fits within its cell's margins, without a focus frame, is drawn without holding
    // the painter to the cell (the cell's ground fills the cell alone): only its pen and font are
    // given back.
    if (!(laid && laid->cut) && !(opt.state & QStyle::State_HasFocus) &&
        DrawsPlainCellsBare(style)) {
        DrawCellPanel(painter, opt);
        if (!laid) return;
        // A grid's cells mostly share the painter's pen and font: what the painter holds already
        // is neither set nor given back (each setting makes the painter resolve it anew).
        const QPen& held = painter->pen();
        const bool penHeld = held.color() == ink && held.style() == Qt::SolidLine &&
                             held.brush().style() == Qt::SolidPattern && held.widthF() == 1.0 &&
                             !held.isCosmetic();
        const bool fontHeld = painter->font() == opt.font;
        std::optional<QPen> pen;
        std::optional<QFont> font;
        if (!penHeld) {
            pen = painter->pen();
            painter->setPen(ink);
        }
        if (!fontHeld) {
            font = painter->font();
            painter->setFont(opt.font);
        }
        const QRect at = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                             laid->text.size().toSize(), r);
        painter->drawStaticText(at.topLeft(), laid->text);
        if (pen) painter->setPen(*pen);
        if (font) painter->setFont(*font);
        return;
    }
    painter->save();
    painter->setClipRect(opt.rect);
    DrawCellPanel(painter, opt);
    if (laid) {
        painter->setPen(ink);
        painter->setFont(opt.font);
        const QRect at = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                             laid->text.size().toSize(), r);
        painter->drawStaticText(at.topLeft(), laid->text);
    }
    DrawCellFocus(painter, opt);
    painter->restore();
}

// The rectangle of a text-only cell's text as the style places it, within the margins the style
// keeps beside a focus frame. With the text beside where an icon would stand, the style places it
// by the cell's rectangle alone, yet lays the text out to do so: the rectangle and the margins are
// asked of the style once per cell size, font and direction and moved to each cell of that size.
QRect TPlainTextDelegate::TextRect(const QStyle* style, const QStyleOptionViewItem& opt,
                                   const QWidget* w) const {
    auto withinMargins = [&](const QRect& r) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        return r.adjusted(margin, 0, -margin, 0);
    };
    if (opt.decorationPosition != QStyleOptionViewItem::Left &&
        opt.decorationPosition != QStyleOptionViewItem::Right)
        return withinMargins(style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w));
    const bool wrap = opt.features & QStyleOptionViewItem::WrapText;
    for (const Placed& p : placed_)
        if (p.style == style && p.widget == w && p.size == opt.rect.size() &&
            p.direction == opt.direction && p.position == opt.decorationPosition &&
            p.wrap == wrap && p.font == opt.font)
            return p.text.translated(opt.rect.topLeft());
    if (placed_.size() >= kPlacedKept) placed_.clear();
    const QRect r = withinMargins(style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w));
    placed_.push_back({style, w, opt.rect.size(), opt.direction, opt.decorationPosition, wrap,
                       opt.font, r.translated(-opt.rect.topLeft())});
    return r;
}

// The text cut to the width as the style cuts it, laid out in the cell's font.
const TPlainTextDelegate::Laid& TPlainTextDelegate::LaidOut(const QString& text,
                                                            const QStyleOptionViewItem& opt,
                                                            int width) const {
    Key key{text, opt.font, width, opt.textElideMode};
    if (const auto it = laid_.constFind(key); it != laid_.cend()) return *it;
    if (laid_.size() >= kKept) laid_.clear();
    Laid laid;
    const QString shown = opt.fontMetrics.elidedText(text, opt.textElideMode, width);
    laid.cut = shown != text || (opt.textElideMode == Qt::ElideNone &&
                                 opt.fontMetrics.horizontalAdvance(text) > width);
    laid.text = QStaticText(shown);
    laid.text.setTextFormat(Qt::PlainText);
    laid.text.prepare(QTransform(), opt.font);
    return *laid_.insert(std::move(key), std::move(laid));
}

}  // namespace trovela
