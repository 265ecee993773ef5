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
#include <QStaticText>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QTextTable>
#include <QThread>
#include <QMovie>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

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

// --- Cells of plain text with links, drawn without a document ---------------------------------

// The document's margin round a cell's text.
constexpr qreal CellMargin = 2;

// A piece of a line in one format: its text laid out once, where it stands in the line.
struct TextRun {
    QStaticText text;
    QString plain;
    QFont font;
    QColor colour;  // invalid: the cell's text colour
    QString href;   // the link's target, empty outside a link
    qreal x = 0;
    // Its width; a line's last run is measured when first asked (the cell's size, the links
    // under the mouse): painting needs only where each run starts.
    mutable qreal width = -1;
    bool last = false;  // the line's last run: a trailing blank takes no room
    qreal ascent = 0;  // of the run's font
};
struct TextLine {
    std::vector<TextRun> runs;
    qreal y = 0, ascent = 0;
    int height = 0;
};
// A cell's text as the document lays out the few tags the program's cells use (links, bold,
// italic, underline, a font colour, line breaks, a centred block), blanks collapsed as HTML
// collapses them; drawn by the painter alone. Anything else in a cell is left to the document.
struct PlainCell {
    bool plain = false;
    std::vector<TextLine> lines;
    qreal height = 0;  // the document's height, margins included
    mutable qreal width = -1;  // and its width, measured when first asked
    mutable int shown = 0;  // paints of the cell's text, its picture made from the second on
};

// The cell's HTML read into lines of runs; false for a tag, attribute or entity outside those
// the program's cells use.
bool ReadPlainCell(const QString& html, const QFont& font, const QColor& link, PlainCell& cell) {
    struct Format {
        int bold = 0, italic = 0, underline = 0;
        std::vector<std::pair<QColor, bool>> colours;  // innermost last; true for a link's
        QString href;
    } f;
    std::vector<std::pair<QString, Format>> pieces;  // of the current line
    std::vector<std::vector<std::pair<QString, Format>>> lines;
    QString word;
    bool blank = false;  // the line's last character is a collapsed blank
    bool centredOpen = false, centredShut = false;
    auto flush = [&] {
        if (word.isEmpty()) return;
        pieces.emplace_back(word, f);
        word.clear();
    };
    auto lineHasText = [&] { return !word.isEmpty() || !pieces.empty(); };
    auto visible = [&](QChar c) {
        if (centredShut) return false;
        blank = false;
        word += c;
        return true;
    };
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            if (end < 0) return false;
            QStringView tag = QStringView(html).mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
            const bool closing = tag.startsWith(QLatin1Char('/'));
            if (closing) tag = tag.mid(1).trimmed();
            qsizetype nameEnd = 0;
            while (nameEnd < tag.size() && tag.at(nameEnd).isLetter()) ++nameEnd;
            const QString name = tag.left(nameEnd).toString().toLower();
            const QStringView rest = tag.mid(nameEnd).trimmed();
            if (name == QLatin1String("br")) {
                if (closing || (!rest.isEmpty() && rest != QLatin1String("/")) || centredShut)
                    return false;
                flush();
                lines.push_back(std::move(pieces));
                pieces.clear();
                blank = false;
                continue;
            }
            if (name == QLatin1String("center")) {
                if (!rest.isEmpty()) return false;
                if (!closing) {
                    // Only a block round the whole cell: one line, centred on itself.
                    if (centredOpen || lineHasText() || !lines.empty()) return false;
                    centredOpen = true;
                } else {
                    if (!centredOpen || centredShut) return false;
                    centredShut = true;
                }
                continue;
            }
            if (!rest.isEmpty() &&
                (closing || (name != QLatin1String("a") && name != QLatin1String("font"))))
                return false;
            flush();
            int* counter = name == QLatin1String("b") ? &f.bold
                           : name == QLatin1String("i") ? &f.italic
                           : name == QLatin1String("u") ? &f.underline
                                                        : nullptr;
            if (counter) {
                if (closing) {
                    if (*counter == 0) return false;
                    --*counter;
                } else {
                    ++*counter;
                }
                continue;
            }
            // One attribute: href="..." of a link, color="..." of a font.
            auto attribute = [&](QLatin1String key, QString& value) {
                static const QRegularExpression one(
                    QStringLiteral("^([a-zA-Z]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')$"));
                const QRegularExpressionMatch m = one.match(rest);
                if (!m.hasMatch() || m.captured(1).compare(key, Qt::CaseInsensitive) != 0)
                    return false;
                value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
                return true;
            };
            if (name == QLatin1String("a")) {
                if (closing) {
                    if (f.href.isEmpty() || f.colours.empty() || !f.colours.back().second)
                        return false;
                    f.href.clear();
                    f.colours.pop_back();
                    continue;
                }
                QString href;
                if (!f.href.isEmpty() || !attribute(QLatin1String("href"), href) || href.isEmpty() ||
                    href.contains(QLatin1Char('&')))
                    return false;
                f.href = href;
                f.colours.emplace_back(link, true);
                continue;
            }
            if (name == QLatin1String("font")) {
                if (closing) {
                    if (f.colours.empty() || f.colours.back().second) return false;
                    f.colours.pop_back();
                    continue;
                }
                QString colour;
                if (!attribute(QLatin1String("color"), colour)) return false;
                const QColor value = QColor::fromString(colour);
                if (!value.isValid()) return false;
                f.colours.emplace_back(value, false);
                continue;
            }
            return false;
        }
        if (c == QLatin1Char('&')) {
            const qsizetype end = html.indexOf(QLatin1Char(';'), i);
            if (end < 0 || end - i > 6) return false;
            const QStringView entity = QStringView(html).mid(i + 1, end - i - 1);
            i = end + 1;
            QChar ch;
            if (entity == QLatin1String("amp")) ch = QLatin1Char('&');
            else if (entity == QLatin1String("lt")) ch = QLatin1Char('<');
            else if (entity == QLatin1String("gt")) ch = QLatin1Char('>');
            else if (entity == QLatin1String("quot")) ch = QLatin1Char('"');
            else if (entity == QLatin1String("#39") || entity == QLatin1String("apos")) ch = QLatin1Char('\'');
            else if (entity == QLatin1String("nbsp")) ch = QChar(0xA0);
            else return false;
            if (!visible(ch)) return false;
            continue;
        }
        ++i;
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            // Blanks collapse to the first of them; none at the start of a line.
            if (!blank && lineHasText()) {
                word += QLatin1Char(' ');
                blank = true;
            }
            continue;
        }
        if (c.isSpace() || c.category() == QChar::Other_Control || c.isSurrogate() ||
            c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return false;
        if (!visible(c)) return false;
    }
    if (f.bold || f.italic || f.underline || !f.colours.empty() || !f.href.isEmpty() ||
        (centredOpen && !centredShut))
        return false;
    flush();
    lines.push_back(std::move(pieces));

    cell.plain = true;
    cell.lines.clear();
    qreal y = CellMargin;
    const QFontMetricsF plainMetrics(font);
    for (auto& pieceList : lines) {
        TextLine line;
        line.y = y;
        qreal ascent = plainMetrics.ascent(), descent = plainMetrics.descent();
        qreal x = 0;
        for (qsizetype k = 0; k < qsizetype(pieceList.size()); ++k) {
            auto& [text, format] = pieceList[size_t(k)];
            TextRun run;
            run.font = font;
            if (format.bold) run.font.setBold(true);
            if (format.italic) run.font.setItalic(true);
            if (!format.href.isEmpty() || format.underline) run.font.setUnderline(true);
            run.href = format.href;
            if (!format.colours.empty()) run.colour = format.colours.back().first;
            const QFontMetricsF metrics(run.font);
            ascent = std::max(ascent, metrics.ascent());
            descent = std::max(descent, metrics.descent());
            run.plain = text;
            run.ascent = metrics.ascent();
            run.x = x;
            run.last = k + 1 == qsizetype(pieceList.size());
            // The runs after it start where it ends.
            if (!run.last) {
                TCellShapings::Shaped(text);
                run.width = metrics.horizontalAdvance(text);
                x += run.width;
            }
            if (!run.font.underline()) {
                run.text = QStaticText(text);
                run.text.setTextFormat(Qt::PlainText);
                TCellShapings::Shaped(text);
                run.text.prepare(QTransform(), run.font);
            }
            line.runs.push_back(std::move(run));
        }
        line.ascent = ascent;
        line.height = int(std::ceil(ascent + descent - 1e-9));
        y += line.height;
        cell.lines.push_back(std::move(line));
    }
    cell.height = y + CellMargin;
    return true;
}

// The run's width, as the document measures it (a line's trailing blank takes no room).
qreal RunWidth(const TextRun& run) {
    if (run.width < 0) {
        const QFontMetricsF metrics(run.font);
        TCellShapings::Shaped(run.plain);
        run.width = metrics.horizontalAdvance(run.plain);
        if (run.last && run.plain.endsWith(QLatin1Char(' ')))
            run.width -= metrics.horizontalAdvance(QLatin1Char(' '));
    }
    return run.width;
}

// The cell's document's size, margins included.
QSizeF CellSize(const PlainCell& cell) {
    if (cell.width < 0) {
        qreal width = 0;
        for (const TextLine& line : cell.lines)
            if (!line.runs.empty())
                width = std::max(width, line.runs.back().x + RunWidth(line.runs.back()));
        cell.width = width + 2 * CellMargin;
    }
    return QSizeF(cell.width, cell.height);
}

// The cells' texts read for the painter, by their font and link colour and then by their text, as
// the documents above are kept (found without building a key of the font at every paint).
const PlainCell& PlainCellOf(const QString& html, const QFont& font) {
    struct Kept {
        QFont font;
        QRgb link;
        QHash<QString, PlainCell> cells;
    };
    static auto* const kept = new std::vector<Kept>;
    const QColor link = QGuiApplication::palette().link().color();
    auto it = std::find_if(kept->begin(), kept->end(), [&](const Kept& k) {
        return k.link == link.rgba() && k.font == font;
    });
    if (it == kept->end()) {
        if (kept->size() >= 8) kept->clear();
        kept->push_back({font, link.rgba(), {}});
        it = kept->end() - 1;
    }
    QHash<QString, PlainCell>& cells = it->cells;
    if (const auto found = cells.constFind(html); found != cells.cend()) return *found;
    if (cells.size() >= 2000) cells.clear();
    PlainCell cell;
    if (!ReadPlainCell(html, font, link, cell)) cell = PlainCell{};
    return *cells.insert(html, std::move(cell));
}

// How far from the cell's left edge its text's glyphs may reach: past the end of each line's last
// run by the widest advance of a glyph of its font (a glyph's ink may reach past its advance); -1
// where a line ends in an underlined run, whose width is not known without measuring it.
int InkedWidth(const PlainCell& cell) {
    qreal right = 0;
    for (const TextLine& line : cell.lines) {
        if (line.runs.empty()) continue;
        const TextRun& run = line.runs.back();
        if (run.font.underline()) return -1;
        right = std::max(right, CellMargin + run.x + run.text.size().width() +
                                    QFontMetricsF(run.font).maxWidth());
    }
    return int(std::ceil(right)) + 1;
}

// Where the cell's text stands: its document's top left corner at the cell's left edge, centred
// vertically.
QPointF PlainOrigin(const PlainCell& cell, const QRect& rect) {
    return QPointF(rect.left(),
                   rect.top() + std::max<qreal>(0, (rect.height() - cell.height) / 2));
}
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

// --- TKeptSizeLabel ------------------------------------------------------------------------------

struct TKeptSizeLabel::Sizes {
    QSize hint, minimum;      // invalid until measured
    QHash<int, int> heights;  // by width
};

// The document the label's text is laid out in, and what it was laid out from.
namespace {
TLabelLayouts*& CountedLayouts() {
    static TLabelLayouts* counting = nullptr;
    return counting;
}
bool OnProgramThread() { return qApp && QThread::currentThread() == qApp->thread(); }
}  // namespace

TLabelLayouts::TLabelLayouts() : was_(CountedLayouts()) {
    if (OnProgramThread()) CountedLayouts() = this;
}
TLabelLayouts::~TLabelLayouts() {
    if (OnProgramThread() && CountedLayouts() == this) CountedLayouts() = was_;
}
void TLabelLayouts::Counted(bool atWidth) {
    TLabelLayouts* c = CountedLayouts();
    if (!c || !OnProgramThread()) return;
    ++(atWidth ? c->atWidth_ : c->atNoWidth_);
}

namespace {
TLinkCellDraws*& CountedDraws() {
    static TLinkCellDraws* counting = nullptr;
    return counting;
}
}  // namespace

TLinkCellDraws::TLinkCellDraws() : was_(CountedDraws()) {
    if (OnProgramThread()) CountedDraws() = this;
}
TLinkCellDraws::~TLinkCellDraws() {
    if (OnProgramThread() && CountedDraws() == this) CountedDraws() = was_;
}
void TLinkCellDraws::Counted() {
    TLinkCellDraws* c = CountedDraws();
    if (c && OnProgramThread()) ++c->drawn_;
}

// A text laid out as the label lays it out, and what it was laid out from.
struct TKeptSizeLabel::Kept {
    struct Laid {
        std::unique_ptr<QTextDocument> doc;
        QString text;
        QFont font;
        int alignment = 0;
        QRgb link = 0;  // the application's link colour the links were parsed in
    };
    // The texts the label showed last, the latest first: a text shown again (the details of an
    // order the cursor was on a key before) is painted from its document, not laid out anew.
    std::vector<Laid> laid;
    static constexpr size_t kLaidKept = 32;
};

TKeptSizeLabel::TKeptSizeLabel(QWidget* parent, Qt::WindowFlags f) : QLabel(parent, f) {}
TKeptSizeLabel::TKeptSizeLabel(const QString& text, QWidget* parent, Qt::WindowFlags f)
    : QLabel(text, parent, f) {}
TKeptSizeLabel::~TKeptSizeLabel() = default;

namespace {
// Everything a label's sizes are measured from.
struct LabelSizeKey {
    QString text;
    QFont font;
    QMargins margins;
    QSize minimum;
    int maximumWidth = 0, margin = 0, indent = 0, frameStyle = 0, frameWidth = 0, dpi = 0;
    int alignment = 0;
    Qt::TextFormat format = Qt::AutoText;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool wrap = false, buddy = false;
    bool operator==(const LabelSizeKey&) const = default;
};
struct LabelSizeKeyHash {
    size_t operator()(const LabelSizeKey& k) const {
        size_t seed = qHashMulti(0, k.text, k.font, k.margins.left(), k.margins.top(),
                                 k.margins.right(), k.margins.bottom(), k.minimum.width(),
                                 k.minimum.height(), k.maximumWidth, k.margin, k.indent);
        return qHashMulti(seed, k.frameStyle, k.frameWidth, k.dpi, k.alignment, int(k.format),
                          int(k.direction), k.wrap, k.buddy);
    }
};
// The sizes kept for the session; emptied when it has grown long (a summary label shows a new
// client's text at every move of a list's cursor).
std::unordered_map<LabelSizeKey, TKeptSizeLabel::Sizes, LabelSizeKeyHash>& KeptLabelSizes() {
    static std::unordered_map<LabelSizeKey, TKeptSizeLabel::Sizes, LabelSizeKeyHash> sizes;
    return sizes;
}
constexpr size_t KeptLabelSizesCap = 2000;
}  // namespace

TKeptSizeLabel::Sizes* TKeptSizeLabel::KeptSizes() const {
    if (movie() || !pixmap().isNull() || !picture().isNull()) return nullptr;
    ensurePolished();
    LabelSizeKey key{.text = text(),
                     .font = font(),
                     .margins = contentsMargins(),
                     .minimum = minimumSize(),
                     .maximumWidth = maximumWidth(),
                     .margin = margin(),
                     .indent = indent(),
                     .frameStyle = frameStyle(),
                     .frameWidth = frameWidth(),
                     .dpi = logicalDpiY(),
                     .alignment = int(alignment()),
                     .format = textFormat(),
                     .direction = layoutDirection(),
                     .wrap = wordWrap(),
                     .buddy = buddy() != nullptr};
    auto& kept = KeptLabelSizes();
    if (const auto it = kept.find(key); it != kept.end()) return &it->second;
    if (kept.size() >= KeptLabelSizesCap) kept.clear();
    return &kept.emplace(std::move(key), Sizes{}).first->second;
}

int TKeptSizeLabel::heightForWidth(int width) const {
    Sizes* sizes = KeptSizes();
    if (!sizes) return QLabel::heightForWidth(width);
    if (const auto it = sizes->heights.constFind(width); it != sizes->heights.cend()) return *it;
    const int h = QLabel::heightForWidth(width);
    if (sizes->heights.size() >= 64) sizes->heights.clear();
    sizes->heights.insert(width, h);
    return h;
}

TKeptSizeLabel::Sizes* TKeptSizeLabel::MeasuredSizes() const {
    Sizes* sizes = KeptSizes();
    if (sizes && !sizes->hint.isValid() && !MeasureUnwrapped(*sizes)) {
        sizes->minimum = QLabel::minimumSizeHint();
        sizes->hint = QLabel::sizeHint();
    }
    return sizes;
}

bool TKeptSizeLabel::MeasuresUnwrapped() const {
    return !wordWrap() && textFormat() == Qt::RichText && !text().isEmpty() && frameWidth() == 0 &&
           indent() <= 0 && !movie() && pixmap().isNull() && picture().isNull();
}

QTextDocument* TKeptSizeLabel::LaidOut() const {
    if (!MeasuresUnwrapped()) return nullptr;
    ensurePolished();
    const int align = int(alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    auto& kept = const_cast<std::unique_ptr<Kept>&>(kept_);
    if (!kept) kept = std::make_unique<Kept>();
    const QString& shown = text();
    const QFont& f = font();
    const QRgb link = QGuiApplication::palette().link().color().rgba();
    std::vector<Kept::Laid>& laid = kept->laid;
    for (size_t i = 0; i < laid.size(); ++i)
        if (laid[i].alignment == align && laid[i].link == link && laid[i].text == shown && laid[i].font == f) {
            std::rotate(laid.begin(), laid.begin() + qsizetype(i), laid.begin() + qsizetype(i) + 1);
            return laid.front().doc.get();
        }
    // A new text: laid out in a document of its own, or in the one of the text shown longest ago
    // (emptied first, so that only the new text is laid out, once).
    if (laid.size() < Kept::kLaidKept) {
        laid.insert(laid.begin(), Kept::Laid{std::make_unique<QTextDocument>()});
    } else {
        std::rotate(laid.begin(), laid.end() - 1, laid.end());
        laid.front().doc->clear();
    }
    // As the label lays its text out: no document margin, no wrapping, at no width.
    QTextDocument& doc = *laid.front().doc;
    doc.setUndoRedoEnabled(false);
    if (doc.textWidth() >= 0) doc.setTextWidth(-1);
    if (doc.defaultFont() != f) doc.setDefaultFont(f);
    if (doc.documentMargin() != 0) doc.setDocumentMargin(0);
    QTextOption option(static_cast<Qt::Alignment>(align));
    option.setWrapMode(QTextOption::ManualWrap);
    if (doc.defaultTextOption().alignment() != option.alignment() ||
        doc.defaultTextOption().wrapMode() != option.wrapMode())
        doc.setDefaultTextOption(option);
    doc.setHtml(shown);
    TLabelLayouts::Counted(false);
    laid.front().text = shown;
    laid.front().font = f;
    laid.front().alignment = align;
    laid.front().link = link;
    return &doc;
}

bool TKeptSizeLabel::MeasureUnwrapped(Sizes& sizes) const {
    // An unwrapped rich text takes the size of its document at no width, whatever width it is
    // asked for: laid out once, as the label lays it out (no document margin, no wrapping).
    QTextDocument* doc = LaidOut();
    if (!doc) return false;
    if (doc->textWidth() >= 0) {  // laid out again at a painted width
        doc->setTextWidth(-1);
        TLabelLayouts::Counted(false);
    }
    const QSizeF laid = doc->size();
    const QMargins m = contentsMargins();
    const QSize size(int(std::ceil(laid.width())) + 2 * margin() + m.left() + m.right(),
                     int(std::ceil(laid.height())) + 2 * margin() + m.top() + m.bottom());
    sizes.hint = sizes.minimum = size.expandedTo(minimumSize());
    return true;
}

QSize TKeptSizeLabel::sizeHint() const {
    const Sizes* sizes = MeasuredSizes();
    return sizes ? sizes->hint : QLabel::sizeHint();
}

QSize TKeptSizeLabel::minimumSizeHint() const {
    const Sizes* sizes = MeasuredSizes();
    return sizes ? sizes->minimum : QLabel::minimumSizeHint();
}

namespace {
// Whether a frame of the document is a picture's place in a line (the document keeps one for each
// picture, holding nothing, in the line's flow): not a table, no float, no border, ground or size.
bool PictureInLine(const QTextFrame* frame) {
    const QTextFrameFormat f = frame->frameFormat();
    return !qobject_cast<const QTextTable*>(frame) && frame->firstPosition() > frame->lastPosition() &&
           f.position() == QTextFrameFormat::InFlow && f.border() == 0 &&
           f.background().style() == Qt::NoBrush && f.width().type() == QTextLength::VariableLength &&
           f.height().type() == QTextLength::VariableLength;
}

// Whether a document laid out at no width shows what it shows laid out at a width: each line where
// it is (every block left to right and aligned left, as the label is), nothing that spans the
// width (a table, a rule, a block's or the page's ground); a picture in a line stays where it is.
bool LinesStayAtAnyWidth(const QTextDocument& doc, Qt::Alignment labelAlignment) {
    if ((labelAlignment & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) return false;
    for (const QTextFrame* frame : doc.rootFrame()->childFrames())
        if (!PictureInLine(frame)) return false;
    if (doc.rootFrame()->frameFormat().background().style() != Qt::NoBrush) return false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        if (b.textDirection() != Qt::LeftToRight || f.background().style() != Qt::NoBrush ||
            f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) ||
            (f.hasProperty(QTextFormat::BlockAlignment) &&
             (f.alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft))
            return false;
    }
    return true;
}
}  // namespace

void TKeptSizeLabel::paintEvent(QPaintEvent* event) {
    // A label with a style sheet, the focus (a link's frame) or a selection paints as it does.
    QTextDocument* doc = hasFocus() || hasSelectedText() || buddy() ||
                                 style()->inherits("QStyleSheetStyle")
                             ? nullptr
                             : LaidOut();
    if (doc) {
        // As the label paints its text: in its contents less its margin, placed down by its
        // vertical alignment, in its palette with its foreground as the text's colour.
        QPainter painter(this);
        drawFrame(&painter);
        QRect cr = contentsRect();
        cr.adjust(margin(), margin(), -margin(), -margin());
        const int width = cr.width();
        if (!LinesStayAtAnyWidth(*doc, alignment()) && doc->textWidth() != width) {
            doc->setTextWidth(width);
            TLabelLayouts::Counted(true);
        }
        const qreal rh = doc->documentLayout()->documentSize().height();
        qreal yo = 0;
        if (alignment() & Qt::AlignVCenter)
            yo = qMax((cr.height() - rh) / 2, qreal(0));
        else if (alignment() & Qt::AlignBottom)
            yo = qMax(cr.height() - rh, qreal(0));
        const QRectF lr = QRectF(cr.x(), yo + cr.y(), cr.width(), cr.height()).toAlignedRect();
        QStyleOption opt;
        opt.initFrom(this);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = opt.palette;
        if (foregroundRole() != QPalette::Text && isEnabled())
            context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
        painter.save();
        painter.translate(lr.topLeft());
        painter.setClipRect(lr.translated(-lr.x(), -lr.y()));
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (QTextLayout* layout = b.layout(); layout && !layout->cacheEnabled())
                layout->setCacheEnabled(true);
        return;
    }
    QLabel::paintEvent(event);
    // The label's text control (made for a rich text only) holds the document; its blocks are
    // made anew with each text, so a new text keeps its glyphs from its second paint on.
    if (const auto* doc = findChild<QTextDocument*>())
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (QTextLayout* layout = b.layout(); layout && !layout->cacheEnabled())
                layout->setCacheEnabled(true);
}

// --- TLinkLabel ----------------------------------------------------------------------------------

TLinkLabel::TLinkLabel(QWidget* parent) : TLinkLabel(QString(), parent) {}

TLinkLabel::TLinkLabel(const QString& html, QWidget* parent) : TKeptSizeLabel(parent) {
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

// --- TLinkDelegate -------------------------------------------------------------------------------

QString TLinkDelegate::AnchorAt(const QString& html, const QFont& font, const QRect& rect,
                                const QPoint& pos) {
    if (!rect.contains(pos)) return {};
    if (const PlainCell& plain = PlainCellOf(html, font); plain.plain) {
        const QPointF at = QPointF(pos) - PlainOrigin(plain, rect);
        for (const TextLine& line : plain.lines) {
            if (at.y() < line.y || at.y() >= line.y + line.height) continue;
            for (const TextRun& run : line.runs)
                if (at.x() >= CellMargin + run.x && at.x() < CellMargin + run.x + RunWidth(run))
                    return run.href;
            return {};
        }
        return {};
    }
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

    const bool selected = opt.state & QStyle::State_Selected;
    if (const PlainCell& plain = PlainCellOf(html, opt.font); plain.plain) {
        const QColor text = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const auto drawRuns = [&](QPainter* p, const QRect& rect) {
            const QPointF origin = PlainOrigin(plain, rect);
            for (const TextLine& line : plain.lines)
                for (const TextRun& run : line.runs) {
                    p->setFont(run.font);
                    p->setPen(run.colour.isValid() ? run.colour : text);
                    // An underlined text is drawn by the text engine, whose line under it ends
                    // where the document's does; other texts as they were laid out once.
                    if (run.font.underline())
                        p->drawText(origin + QPointF(CellMargin + run.x, line.y + line.ascent),
                                    run.plain);
                    else
                        p->drawStaticText(origin + QPointF(CellMargin + run.x,
                                                           line.y + line.ascent - run.ascent),
                                          run.text);
                }
        };
        // The same links in every row of a lines grid: a new row's are a copy of the picture of
        // the cell drawn before. The picture is as wide as the text's glyphs reach, the rest of the
        // cell its ground: the same picture serves the cell in a narrower or wider column (a lines
        // grid's columns narrowed where its bar shows, its rows painted again).
        QStyleOptionViewItem kept = opt;
        if (const int inked = InkedWidth(plain); inked > 0 && inked < opt.rect.width())
            kept.rect.setWidth(inked);
        if (keptFromFirst_ && plain.shown < 1) plain.shown = 1;
        if (!(opt.features &
              (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) &&
            DrawKeptCellText(painter, kept, html, QGuiApplication::palette().link().color().rgba(),
                             text, plain.shown, [&](QPainter* p) {
                                 TLinkCellDraws::Counted();
                                 drawRuns(p, QRect(QPoint(0, 0), opt.rect.size()));
                             }))
            return;
        TLinkCellDraws::Counted();
        painter->save();
        painter->setClipRect(opt.rect);
        drawRuns(painter, opt.rect);
        painter->restore();
        return;
    }
    CellDocument cell(html, opt.font, opt.rect);
    QAbstractTextDocumentLayout::PaintContext ctx;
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
    if (const PlainCell& plain = PlainCellOf(opt.text, opt.font); plain.plain) {
        const QSizeF size = CellSize(plain);
        return QSize(int(size.width()) + 4, int(size.height()));
    }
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
