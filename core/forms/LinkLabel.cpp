#include "core/forms/LinkLabel.h"

#include "core/forms/CellPainting.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCache>
#include <QGuiApplication>
#include <QPalette>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

#include "core/Ui.h"

namespace trovela {

QString HtmlText(const QString& text) { return text.toHtmlEscaped(); }

namespace {
// The caption's formatting tags render ("<B>F5</B> - Generuj wezwanie"); other text, data among
// it, is escaped.
QString CaptionHtml(const QString& caption) {
    static const QRegularExpression tag(
        QStringLiteral("</?(b|i|u|font|small|big|br|img)\\b[^<>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    QString html;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(caption); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += caption.mid(at, m.capturedStart() - at).toHtmlEscaped() + m.captured();
        at = m.capturedEnd();
    }
    return html + caption.mid(at).toHtmlEscaped();
}
}  // namespace

// The code is escaped for HTML; the caption keeps its own formatting tags (b, i, u, font, small,
// big, br, img) and everything else in it is escaped as plain text.
QString HtmlLink(const QString& code, const QString& text) {
    return "<a href=\"" + code.toHtmlEscaped() + "\">" + CaptionHtml(text) + "</a>";
}

std::pair<QString, QString> SplitCode(const QString& code) {
    const int at = code.indexOf(':');
    if (at < 0) return {code, QString()};
    return {code.left(at), code.mid(at + 1)};
}

namespace {
QString Unescape(QString s) {
    s.replace("&quot;", "\"");
    s.replace("&#39;", "'");
    s.replace("&apos;", "'");
    s.replace("&lt;", "<");
    s.replace("&gt;", ">");
    s.replace("&amp;", "&");
    return s;
}

// The cells' HTML laid out, by its text and font: a grid repainted (scrolled, resized, a row
// added) draws the documents it laid out before instead of parsing and laying out every cell
// again. Kept for the program's life (a document outliving the application's fonts is never
// destroyed late).
QTextDocument& LaidOutCell(const QString& html, const QFont& font) {
    static auto* const cache = new QCache<QString, QTextDocument>(512);
    // The links take the application's link colour as they are parsed.
    const QString key = font.key() + QChar(0x1F) +
                        QString::number(QGuiApplication::palette().link().color().rgba(), 16) +
                        QChar(0x1F) + html;
    if (QTextDocument* doc = cache->object(key)) return *doc;
    auto* doc = new QTextDocument;
    doc->setDefaultFont(font);
    doc->setDocumentMargin(2);
    doc->setHtml(html);
    doc->size();  // laid out now, once
    cache->insert(key, doc);
    return *doc;
}

// The cell's HTML as it is drawn: the text's top left corner at the cell's left edge plus a small
// margin, centred vertically.
struct CellDocument {
    QTextDocument& doc;
    QPointF origin;
    CellDocument(const QString& html, const QFont& font, const QRect& rect)
        : doc(LaidOutCell(html, font)) {
        const qreal h = doc.size().height();
        origin = QPointF(rect.left(), rect.top() + std::max<qreal>(0, (rect.height() - h) / 2));
    }
};
}  // namespace

QStringList LinkCodes(const QString& html) {
    static const QRegularExpression href("<a\\s[^>]*href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')",
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList codes;
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        codes << Unescape(m.captured(1).isNull() ? m.captured(2) : m.captured(1));
    }
    return codes;
}

bool IsAddressLink(const QString& code) {
    return code.startsWith("mailto:", Qt::CaseInsensitive) ||
           code.startsWith("http://", Qt::CaseInsensitive) ||
           code.startsWith("https://", Qt::CaseInsensitive);
}

// --- TLinkLabel ----------------------------------------------------------------------------------

TLinkLabel::TLinkLabel(QWidget* parent) : TLinkLabel(QString(), parent) {}

TLinkLabel::TLinkLabel(const QString& html, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setOpenExternalLinks(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setText(html);
    connect(this, &QLabel::linkActivated, this, &TLinkLabel::Click);
}

void TLinkLabel::Click(const QString& code) {
    if (IsAddressLink(code)) {
        LStart(code);
        return;
    }
    emit LinkClicked(code);
}

int TLinkLabel::heightForWidth(int width) const {
    const HeightKey key{text(), font(), contentsMargins(), margin(), indent(), wordWrap()};
    if (!(key == heightKey_)) {
        heightKey_ = key;
        heights_.clear();
    }
    if (const auto it = heights_.constFind(width); it != heights_.cend()) return *it;
    if (heights_.size() >= 32) heights_.clear();
    const int h = QLabel::heightForWidth(width);
    heights_.insert(width, h);
    return h;
}

// --- TLinkDelegate -------------------------------------------------------------------------------

QString TLinkDelegate::AnchorAt(const QString& html, const QFont& font, const QRect& rect,
                                const QPoint& pos) {
    if (!rect.contains(pos)) return {};
    CellDocument cell(html, font, rect);
    return cell.doc.documentLayout()->anchorAt(QPointF(pos) - cell.origin);
}

void TLinkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString html = opt.text;
    opt.text.clear();
    // The cell's background and focus frame as the style's item drawing paints them; the style
    // itself only for a check box or an icon (it places an empty text too, laying it out).
    if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) {
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    } else {
        painter->save();
        painter->setClipRect(opt.rect);
        DrawCellPanel(painter, opt);
        DrawCellFocus(painter, opt);
        painter->restore();
    }

    CellDocument cell(html, opt.font, opt.rect);
    QAbstractTextDocumentLayout::PaintContext ctx;
    const bool selected = opt.state & QStyle::State_Selected;
    ctx.palette = opt.palette;
    ctx.palette.setColor(QPalette::Text,
                         opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    painter->setClipRect(opt.rect);
    painter->translate(cell.origin);
    ctx.clip = QRectF(QPointF(0, 0), QSizeF(opt.rect.size()));
    cell.doc.documentLayout()->draw(painter, ctx);
    painter->restore();
}

QSize TLinkDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QTextDocument& doc = LaidOutCell(opt.text, opt.font);
    return QSize(int(doc.idealWidth()) + 4, int(doc.size().height()));
}

bool TLinkDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QString html = index.data(Qt::DisplayRole).toString();
        const QString code = AnchorAt(html, option.font, option.rect, me->position().toPoint());
        auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (type == QEvent::MouseMove) {
            if (view) {
                if (code.isEmpty())
                    view->viewport()->unsetCursor();
                else
                    view->viewport()->setCursor(Qt::PointingHandCursor);
            }
        } else if (me->button() == Qt::LeftButton && !code.isEmpty()) {
            emit LinkClicked(code, index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace trovela
