#include "core/forms/CellPainting.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <optional>

#include "core/forms/PaintingStyle.h"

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
}  // namespace

void DrawCellPanel(QPainter* painter, const QStyleOptionViewItem& opt) {
    // A cell neither selected, nor of an alternate row, nor with a ground of its own shows the
    // view's ground: the Fusion style, whose cell panel is the view's ground alone for a plain cell
    // (other styles draw their own hover and focus looks), draws nothing for it (yet works out its
    // frame colours for every cell of the grid to do so).
    const QStyle* style = StyleOf(opt);
    if (!(opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) &&
        !(opt.features & QStyleOptionViewItem::Alternate) &&
        opt.backgroundBrush.style() == Qt::NoBrush && FusionUnder(style))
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
    if ((opt.features & ~kOwn) || (opt.state & QStyle::State_Editing)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (text.contains('\n') || text.contains(QChar::LineSeparator)) {
        DrawAsTheStyle(painter, option, opt, index);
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
            DrawAsTheStyle(painter, option, opt, index);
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
        FusionUnder(style)) {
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

// The ground the grid leaves under a cell before its delegate paints it: the viewport's own, or
// the alternate rows' the style fills for the row; invalid where it is not one opaque colour or
// not known (another view, a style other than Fusion, a ground, selection or focus frame of the
// cell's own).
QColor GroundUnder(const QStyleOptionViewItem& opt) {
    const auto* view = qobject_cast<const QTableView*>(opt.widget);
    if (!view || !FusionUnder(StyleOf(opt)) || opt.backgroundBrush.style() != Qt::NoBrush ||
        (opt.state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus)))
        return {};
    const QWidget* viewport = view->viewport();
    if (!viewport->autoFillBackground()) return {};
    QBrush ground = viewport->palette().brush(viewport->backgroundRole());
    if (opt.features & QStyleOptionViewItem::Alternate) {
        // As the style's row panel picks its colours: by the view's state.
        QPalette::ColorGroup cg = view->isEnabled() ? QPalette::Normal : QPalette::Disabled;
        if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active)) cg = QPalette::Inactive;
        ground = opt.palette.brush(cg, QPalette::AlternateBase);
    }
    if (ground.style() != Qt::SolidPattern || ground.color().alpha() != 255) return {};
    return ground.color();
}

void TPlainTextDelegate::DrawAsTheStyle(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QStyleOptionViewItem& opt,
                                        const QModelIndex& index) const {
    const QColor ground = GroundUnder(opt);
    const QColor ink = opt.palette.color(GroupOf(opt), QPalette::Text);
    if (!ground.isValid() || !CopiesFaithfully(painter) || opt.rect.isEmpty() ||
        qint64(opt.rect.width()) * opt.rect.height() > kLargestDrawn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    Drawn key{opt.text,
              opt.font,
              opt.rect.size(),
              uint(opt.state),
              uint(opt.features),
              uint(opt.displayAlignment),
              int(opt.textElideMode),
              int(opt.direction),
              ground.rgba(),
              ink.rgba(),
              StyleOf(opt),
              opt.widget,
              int(painter->renderHints())};
    auto it = drawn_.constFind(key);
    if (it == drawn_.cend()) {
        if (drawn_.size() >= kDrawnKept) drawn_.clear();
        // The style's own drawing of the cell over the same ground: it holds its drawing to the
        // cell, so the picture holds every pixel it leaves there.
        QImage picture(opt.rect.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(ground);
        QStyleOptionViewItem moved = option;
        moved.rect = QRect(QPoint(0, 0), opt.rect.size());
        QPainter p(&picture);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        p.setPen(painter->pen());
        QStyledItemDelegate::paint(&p, moved, index);
        p.end();
        it = drawn_.insert(std::move(key), std::move(picture));
    }
    painter->drawImage(opt.rect.topLeft(), *it);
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
