#include "core/forms/CellPainting.h"

#include <QApplication>
#include <QCache>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTableView>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QThread>
#include <algorithm>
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

namespace {

// A text's picture over its cell, by all it is drawn from: a fitting text's glyphs, or the lines
// of a text of several lines as the style lays them out (their width, alignment, direction and
// wrapping; none for a fitting text).
struct TPictured {
    QString text;
    QFont font;
    QSize size;
    QPoint at;  // the text's place in the cell
    QRgb ground, ink;
    int hints, format;
    int width = 0;
    uint alignment = 0;
    int direction = -1;
    bool wrap = false;
    bool operator==(const TPictured& o) const {
        return size == o.size && at == o.at && ground == o.ground && ink == o.ink &&
               hints == o.hints && format == o.format && width == o.width &&
               alignment == o.alignment && direction == o.direction && wrap == o.wrap &&
               text == o.text && font == o.font;
    }
    friend size_t qHash(const TPictured& k, size_t seed = 0) {
        return qHashMulti(seed, k.text, k.size.width(), k.at.x(), k.at.y(), k.ground, k.ink);
    }
};
// The pictures kept, their cost in pixels (a text whose glyphs reach out of its cell kept as a
// null picture): two million pixels (8 MB) at most.
QCache<TPictured, QImage>& PicturedTexts() {
    static QCache<TPictured, QImage> kept(1 << 21);
    return kept;
}

// The view's own options of its cells (what it asks its line colour with).
struct TViewOptions : QTableView {
    static QStyleOptionViewItem Of(const QTableView* view) {
        QStyleOptionViewItem option;
        (view->*(&TViewOptions::initViewItemOption))(&option);
        return option;
    }
};

class TGridLines final : public QObject {
  public:
    explicit TGridLines(QTableView* grid) : QObject(grid), grid_(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_ || watched != grid_->viewport() ||
            !grid_->showGrid() || grid_->gridStyle() != Qt::NoPen)
            return false;
        // A grid that takes drops now (switched on after its set-up) marks where a dragged row
        // would land over its cells and lines: it draws its own lines again, under the marker.
        if (grid_->dragDropMode() != QAbstractItemView::NoDragDrop) {
            HandBack();
            return false;
        }
        // The cells as the grid paints them (its pen draws nothing), then the lines.
        inside_ = true;
        QCoreApplication::sendEvent(watched, event);
        inside_ = false;
        Draw(static_cast<QPaintEvent*>(event)->region());
        return true;
    }

  private:
    // The lines of each band repainted where the grid draws them.
    void Draw(const QRegion& region) const;
    // The grid draws its lines with its pen again, from this paint on.
    void HandBack();
    QTableView* grid_;
    bool inside_ = false;
};

constexpr const char* kLinesAtOnce = "trovelaGridLinesAtOnce";

void TGridLines::HandBack() {
    grid_->viewport()->removeEventFilter(this);
    grid_->setProperty(kLinesAtOnce, false);
    grid_->setGridStyle(Qt::SolidLine);
    deleteLater();
}

void TGridLines::Draw(const QRegion& region) const {
    const QHeaderView* across = grid_->horizontalHeader();
    const QHeaderView* down = grid_->verticalHeader();
    if (across->count() == 0 || down->count() == 0 || !grid_->itemDelegate()) return;
    const QStyleOptionViewItem option = TViewOptions::Of(grid_);
    const QColor colour = QColor::fromRgba(
        QRgb(grid_->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid_)));
    QPainter painter(grid_->viewport());
    // One pixel's fill is the pen's stroke where the colour is opaque; else the pen's own.
    const bool fill = colour.alpha() == 255;
    const QPen pen(colour, 1, Qt::SolidLine);
    if (!fill) painter.setPen(pen);
    const auto line = [&](int x1, int y1, int x2, int y2) {
        if (fill)
            painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
        else
            painter.drawLine(QLineF(x1, y1, x2, y2).translated(0.5, 0.5));
    };
    const bool rightToLeft = grid_->isRightToLeft();
    const int x = across->length() - across->offset() - (rightToLeft ? 0 : 1);
    const int y = down->length() - down->offset() - 1;
    const int viewportWidth = grid_->viewport()->width();
    const bool drawWhenHidden =
        grid_->style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, grid_);
    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), y));
        if (rightToLeft)
            dirty.setLeft(std::max(dirty.left(), viewportWidth - x));
        else
            dirty.setRight(std::min(dirty.right(), x));
        if (!dirty.isValid()) continue;
        int left = across->visualIndexAt(dirty.left());
        int right = across->visualIndexAt(dirty.right());
        if (rightToLeft) std::swap(left, right);
        if (left == -1) left = 0;
        if (right == -1) right = across->count() - 1;
        int bottom = down->visualIndexAt(dirty.bottom());
        if (bottom == -1) bottom = down->count() - 1;
        int top = 0;
        if (grid_->alternatingRowColors() && down->sectionsHidden()) {
            const int offset = down->offset();
            for (int at = 0; (at += down->sectionSize(top)) <= offset && top < bottom;) ++top;
        } else {
            top = down->visualIndexAt(dirty.top());
        }
        if (top == -1 || top > bottom) continue;
        while (down->isSectionHidden(down->logicalIndex(bottom))) --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = down->logicalIndex(visual);
            if (down->isSectionHidden(row)) continue;
            const int at = grid_->rowViewportPosition(row) + grid_->rowHeight(row) - 1;
            line(dirty.left(), at, dirty.right(), at);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = across->logicalIndex(visual);
            if (across->isSectionHidden(column)) continue;
            int at = grid_->columnViewportPosition(column);
            if (!rightToLeft) at += grid_->columnWidth(column) - 1;
            line(at, dirty.top(), at, dirty.bottom());
        }
        if (drawWhenHidden && across->isHidden()) {
            const int row = down->logicalIndex(top);
            if (!down->isSectionHidden(row)) {
                const int at = grid_->rowViewportPosition(row);
                if (at == dirty.top()) line(dirty.left(), at, dirty.right(), at);
            }
        }
        if (drawWhenHidden && down->isHidden()) {
            const int column = across->logicalIndex(left);
            if (!across->isSectionHidden(column)) {
                int at = grid_->columnViewportPosition(column);
                if (rightToLeft) at += grid_->columnWidth(left) - 1;
                if (at == (rightToLeft ? dirty.right() : dirty.left()))
                    line(at, dirty.top(), at, dirty.bottom());
            }
        }
    }
}

}  // namespace

namespace {
TCellShapings* counting = nullptr;
}  // namespace

TCellShapings::TCellShapings() : was_(counting) { counting = this; }
TCellShapings::~TCellShapings() { counting = was_; }
int TCellShapings::Total() const {
    int total = 0;
    for (const int n : counted_) total += n;
    return total;
}
int TCellShapings::MostOfOne() const {
    int most = 0;
    for (const int n : counted_) most = std::max(most, n);
    return most;
}
void TCellShapings::Shaped(const QString& text) {
    if (counting && QThread::currentThread() == qApp->thread()) ++counting->counted_[text];
}

void DrawGridLinesAtOnce(QTableView* grid) {
    if (!grid || grid->property(kLinesAtOnce).toBool()) return;
    // A grid that draws dotted lines, or none, or marks where a dragged row would drop (drawn
    // over its lines) draws its own.
    if (!grid->showGrid() || grid->gridStyle() != Qt::SolidLine ||
        grid->dragDropMode() != QAbstractItemView::NoDragDrop)
        return;
    grid->setProperty(kLinesAtOnce, true);
    grid->viewport()->installEventFilter(new TGridLines(grid));
    grid->setGridStyle(Qt::NoPen);  // the grid's own pen draws nothing
}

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

namespace {

constexpr int kLargestDrawn = 512 * 64;  // pixels of a kept picture: a cell, not a page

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

// Draws a text's glyphs from its kept picture over the cell's ground (made at its first paint
// here), from the text's second paint on: most texts of a list read again are not shown again.
// A text held to its cell (the style clips a text of several lines to it) is kept as the picture
// of the cell holds it; one that is not is drawn over the ground with a border round the cell,
// where glyphs reaching out of the cell would show, and drawn as it is when they do. False where
// it is drawn as it is.
template <class Draw>
bool DrawKeptText(QPainter* painter, const QStyleOptionViewItem& opt, TPictured key,
                  const QColor& ink, int& shown, bool heldToCell, const Draw& draw) {
    if (shown < 2) ++shown;
    if (shown < 2 || opt.rect.isEmpty() ||
        qint64(opt.rect.width()) * opt.rect.height() > kLargestDrawn)
        return false;
    const QColor ground = GroundUnder(opt);
    if (!ground.isValid() || !CopiesFaithfully(painter) ||
        QThread::currentThread() != qApp->thread())
        return false;
    const QPaintDevice* device = painter->paintEngine()->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    key.size = opt.rect.size();
    key.ground = ground.rgba();
    key.ink = ink.rgba();
    key.hints = int(painter->renderHints());
    key.format = int(format);
    const QImage* picture = PicturedTexts().object(key);
    if (!picture) {
        const int border = heldToCell ? 0 : 8;
        QImage drawn(opt.rect.size() + QSize(2 * border, 2 * border), format);
        drawn.fill(ground);
        {
            QPainter p(&drawn);
            p.setRenderHints(painter->renderHints());
            p.setPen(ink);
            p.setFont(opt.font);
            draw(&p, key.at + QPoint(border, border));
        }
        const QRect cell(QPoint(border, border), opt.rect.size());
        const auto plain = reinterpret_cast<const quint32*>(drawn.constScanLine(0))[0];
        const auto unmarked = [plain](const quint32* from, int n) {
            return std::all_of(from, from + n, [plain](quint32 p) { return p == plain; });
        };
        bool within = true;
        for (int y = 0; y < drawn.height() && within && border > 0; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(drawn.constScanLine(y));
            within = y < cell.top() || y > cell.bottom()
                         ? unmarked(line, drawn.width())
                         : unmarked(line, border) &&
                               unmarked(line + cell.right() + 1, drawn.width() - cell.right() - 1);
        }
        auto* made = new QImage(!within ? QImage() : border > 0 ? drawn.copy(cell) : drawn);
        if (!PicturedTexts().insert(key, made, within ? cell.width() * cell.height() : 1))
            return false;  // larger than all kept (it is deleted)
        picture = made;
    }
    if (picture->isNull()) return false;
    painter->drawImage(opt.rect.topLeft(), *picture);
    return true;
}

}  // namespace

bool DrawKeptCellText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& what,
                      QRgb look, const QColor& ink, int& shown,
                      const std::function<void(QPainter*)>& draw) {
    // Told from a plain text's picture by a direction no text takes.
    TPictured key{what, opt.font, {}, QPoint(0, 0), 0, 0, 0, 0, 0, uint(look), -2, false};
    return DrawKeptText(painter, opt, std::move(key), ink, shown, true,
                        [&draw](QPainter* p, const QPoint& to) {
                            p->translate(to);
                            draw(p);
                        });
}

namespace {

// Lays the text's lines out as the style does, each at the width, one under the other from the
// top; with a height, only as many as the style shows in it (the last one seen answered, -1 when
// every line is seen).
void LayOutLines(QTextLayout& layout, int width, int height = -1, int* lastSeen = nullptr) {
    if (lastSeen) *lastSeen = -1;
    qreal down = 0;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, down));
        down += line.height();
        // The next line taken as high as this one.
        if (height > 0 && lastSeen && down + line.height() > height) {
            const QTextLine next = layout.createLine();
            *lastSeen = next.isValid() ? i : -1;
            break;
        }
    }
    layout.endLayout();
}

// The text laid out in lines at the width, keeping its glyphs for its paints (else its drawing
// shapes the text again).
std::shared_ptr<QTextLayout> LaidOutLines(const QString& text, const QFont& font,
                                          const QTextOption& option, int width) {
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    TCellShapings::Shaped(text);
    LayOutLines(*layout, width);
    return layout;
}

// A cell laid out from left to right whose text has no character written from right to left: its
// runs are the same whichever direction it is measured in.
bool LeftToRightOnly(const QStyleOptionViewItem& opt, const QString& text) {
    if (opt.direction != Qt::LeftToRight) return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x0590) continue;
        switch (c.direction()) {
            case QChar::DirR: case QChar::DirAL: case QChar::DirRLE: case QChar::DirRLO:
            case QChar::DirRLI: case QChar::DirFSI: case QChar::DirPDF: case QChar::DirPDI:
            case QChar::DirLRE: case QChar::DirLRO: case QChar::DirLRI: case QChar::DirAN:
                return false;
            default: break;
        }
    }
    return true;
}

// Whether the layout's first line holds the text's first characters, as many as told, within the
// width: their glyphs' advances, as cutting the text alone measures them.
bool FitsWhole(const QTextLayout& layout, int characters, int width) {
    if (characters <= 1) return true;  // a single character is never cut
    if (layout.lineCount() == 0) return false;
    const QTextLine line = layout.lineAt(0);
    if (line.textStart() != 0 || line.textLength() < characters) return false;
    return line.cursorToX(characters) - line.cursorToX(0) <= width;
}

// Whether the font kerns the ellipsis after the character (shaping the two together moves the
// ellipsis from where the character's own advance ends), asked once per font and character (on
// the program's thread; taken as kerned on another).
bool KernsBeforeEllipsis(const QFont& font, QChar c) {
    if (!qApp || QThread::currentThread() != qApp->thread()) return true;
    static QHash<QFont, QHash<char16_t, bool>> asked;
    if (asked.size() >= 64) asked.clear();
    QHash<char16_t, bool>& of = asked[font];
    if (const auto it = of.constFind(c.unicode()); it != of.cend()) return *it;
    const QString pair = QString(c) + QChar(0x2026);
    const QFontMetricsF metrics(font);
    TCellShapings::Shaped(pair);
    const bool kerns = metrics.horizontalAdvance(pair) !=
                       metrics.horizontalAdvance(c) + metrics.horizontalAdvance(QChar(0x2026));
    return *of.insert(c.unicode(), kerns);
}

// The line of a laid-out text a cell shows cut (its characters from the line's start, the
// ellipsis of a last line seen added where told), cut to the width as the style cuts it, from the
// glyphs the text was shaped into: its glyphs kept and the ellipsis' after them, placed as the
// style's laying out of the cut text places them, relative to the top given (of the first line
// shown); the text that shows of the line and its characters' advances. False where the style's shaping of the cut text might place
// them otherwise or cut it elsewhere: a character that is not one glyph of its own (a surrogate
// pair, a mark, a control), a glyph of another font, one not at its own advance (kerned, spaced)
// or kerned before the ellipsis, a font drawing lines over its glyphs, no ellipsis in the font,
// or no room for it.
bool CutFromGlyphs(const QTextLine& line, const QString& own, bool ellipsis, const QFont& font,
                   int width, qreal top, QString* shown, QGlyphRun* drawn,
                   QList<qreal>* shownAdvances) {
    const int k = int(own.size());
    if (k == 0 || line.textLength() < k || font.underline() || font.overline() ||
        font.strikeOut())
        return false;
    for (const QChar c : own)
        if (c.isSurrogate() || c.isMark() || c.unicode() < 0x20 || c == QChar::LineSeparator ||
            c.category() == QChar::Other_Format || c.category() == QChar::Other_Control)
            return false;
    const QRawFont main = QRawFont::fromFont(font);
    if (!main.isValid() || !main.supportsCharacter(QChar(0x2026))) return false;
    // The glyphs the line draws, up to the blanks it ends in (it draws none of theirs: theirs are
    // the font's own).
    QList<quint32> glyphs;
    QList<QPointF> at;
    glyphs.reserve(k + 1);
    at.reserve(k + 1);
    for (const QGlyphRun& run : line.glyphRuns(line.textStart(), k)) {
        if (run.rawFont() != main || run.isRightToLeft() || run.overline() || run.underline() ||
            run.strikeOut())
            return false;
        glyphs += run.glyphIndexes();
        at += run.positions();
    }
    const int drawnCount = int(glyphs.size());
    if (drawnCount == 0 || drawnCount > k || at.size() != drawnCount) return false;
    for (int j = drawnCount; j < k; ++j) {
        const QList<quint32> blank = main.glyphIndexesForString(QString(own[j]));
        if (!own[j].isSpace() || blank.size() != 1) return false;
        glyphs << blank[0];
    }
    const QList<QPointF> advances = main.advancesForGlyphIndexes(glyphs);
    const QList<quint32> dots = main.glyphIndexesForString(QString(QChar(0x2026)));
    if (advances.size() != k || dots.size() != 1 || dots[0] == 0) return false;
    const qreal dotsAdvance = main.advancesForGlyphIndexes(dots).value(0).x();
    // Each glyph at its own advance after the one before, on one baseline; each blank where the
    // line's cursor stands before it, or past the room, as the line's cursor is then (held at its
    // edge: no cut keeps what lies past the room).
    const auto blankAt = [&line](int j, qreal x) {
        const qreal cursor = line.cursorToX(line.textStart() + j);
        return cursor == x || (cursor == line.width() && x >= line.width());
    };
    qreal x = at[0].x();
    QList<qreal> xs;  // where each glyph stands
    xs.reserve(k);
    for (int j = 0; j < k; ++j) {
        xs << x;
        if (j < drawnCount ? at[j].x() != x || at[j].y() != at[0].y() : !blankAt(j, x))
            return false;
        x += advances[j].x();
    }
    if (!blankAt(k, x)) return false;
    if (ellipsis && KernsBeforeEllipsis(font, own.back())) return false;
    // Cut as the style cuts the line with its ellipsis: whole where it fits, else the characters
    // that leave room for an ellipsis of their own, up to the one that reaches it.
    const int n = k + (ellipsis ? 1 : 0);
    const auto advance = [&](int j) { return j < k ? advances[j].x() : dotsAdvance; };
    qreal whole = 0;
    for (int j = 0; j < n; ++j) whole += advance(j);
    int kept = k;
    if (n > 1 && whole > width) {
        const qreal available = qreal(width) - dotsAdvance;
        if (available < 0) return false;
        qreal reached = 0;
        int pos = 0, next = 0;
        do {
            pos = next;
            ++next;
            reached += advance(pos);
        } while (next < n && reached < available);
        kept = std::min(pos, k);
        ellipsis = true;
        if (kept > 0 && KernsBeforeEllipsis(font, own[kept - 1])) return false;
    }
    *shown = own.left(kept) + (ellipsis ? QString(QChar(0x2026)) : QString());
    shownAdvances->clear();
    for (int j = 0; j < kept; ++j) *shownAdvances << advances[j].x();
    if (ellipsis) *shownAdvances << dotsAdvance;
    // Placed from the top given, as the cut text's own lines place them.
    const QPointF origin(0, top);
    QList<quint32> keptGlyphs = glyphs.mid(0, kept);
    QList<QPointF> keptAt;
    keptAt.reserve(kept + 1);
    for (int j = 0; j < kept; ++j) keptAt << at[j] - origin;
    if (ellipsis) {
        keptGlyphs << dots[0];
        keptAt << QPointF(kept < k ? xs[kept] : x, at[0].y()) - origin;
    }
    drawn->setRawFont(main);
    drawn->setGlyphIndexes(keptGlyphs);
    drawn->setPositions(keptAt);
    return true;
}

// The characters of a number as the grids show it (an amount, a quantity, a price, a date):
// digits, a sign, separators and blanks, the thousands' one unbreakable; -1 for any other.
// (In the order of the alphabet a font's glyphs of them are kept in.)
int NumberCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    switch (u) {
        case u'-': return 10;
        case u',': return 11;
        case u'.': return 12;
        case u' ': return 13;
        case 0x00A0: return 14;
        default: return -1;
    }
}
constexpr int kNumberCharacters = 15;

// A font's glyphs of a number's characters, where shaping any two of them side by side leaves
// each where the one before it ends (nothing substituted or joined, the pairs the font kerns
// told): a number of no kerned pair then has its glyphs at their own advances from its start, as
// laying the number out places them. Asked once per font by laying every pair of them out; not
// placed (drawn as before) where any glyph is missing, of another font, moved up or down or
// joined, or the font spaces or decorates its letters.
struct TNumberGlyphs {
    QFont font;
    bool placed = false;
    QRawFont raw;
    quint32 glyph[kNumberCharacters] = {};
    qint64 advance[kNumberCharacters] = {};  // in 64ths of a pixel, as the layout adds them
    quint32 kerned[kNumberCharacters] = {};  // by each character, those the font kerns after it
    qint64 overhang = 0;  // the most any glyph reaches past its advance (in 64ths)
    qreal ascent = 0;     // a line's, from its top to its baseline
    qreal height = 0;     // a line's, as a laid-out text's box takes it
    // A line's as a fitting cell text is laid out alone (its baseline at the ascent, its box
    // taking the leading below), where a text of one glyph so laid out is as high and as wide as
    // that tells (else no such text is drawn from its glyphs).
    bool alone = false;
    qreal aloneBase = 0, aloneHeight = 0;
};

const TNumberGlyphs* NumberGlyphsOf(const QFont& font) {
    static std::vector<std::unique_ptr<TNumberGlyphs>> asked;
    for (const auto& a : asked)
        if (a->font == font) return a.get();
    if (asked.size() >= 32) asked.clear();
    auto made = std::make_unique<TNumberGlyphs>();
    TNumberGlyphs& g = *made;
    g.font = font;
    asked.push_back(std::move(made));
    if (font.underline() || font.overline() || font.strikeOut() || font.letterSpacing() != 0 ||
        font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase)
        return &g;
    g.raw = QRawFont::fromFont(font);
    if (!g.raw.isValid()) return &g;
    const QString alphabet = QStringLiteral("0123456789-,. ") + QChar(0x00A0);
    for (int i = 0; i < kNumberCharacters; ++i) {
        const QList<quint32> one = g.raw.glyphIndexesForString(QString(alphabet[i]));
        if (one.size() != 1 || one[0] == 0 || !g.raw.supportsCharacter(alphabet[i])) return &g;
        g.glyph[i] = one[0];
        const qreal advance = g.raw.advancesForGlyphIndexes(one).value(0).x() * 64;
        if (advance != std::floor(advance) || advance <= 0) return &g;
        g.advance[i] = qint64(advance);
        const qreal reach = g.raw.boundingRect(one[0]).right() * 64 - advance;
        g.overhang = std::max(g.overhang, qint64(std::ceil(std::max<qreal>(reach, 0))));
    }
    // Every ordered pair of the characters, side by side, laid out as a cell's text is.
    QString pairs;
    for (const QChar a : alphabet)
        for (const QChar b : alphabet) pairs += QString(a) + b;
    QTextLayout layout(pairs, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    TCellShapings::Shaped(pairs);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return &g;
    }
    line.setLineWidth(1 << 20);
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || line.textLength() != pairs.size()) return &g;
    // Each glyph where the one before it ends, but for a pair the font kerns (a text holding it
    // is laid out as any other).
    qint64 x = -1;
    qreal y = 0;
    int at = 0, before = -1;
    for (const QGlyphRun& run : line.glyphRuns()) {
        if (run.rawFont() != g.raw || run.isRightToLeft() || run.overline() || run.underline() ||
            run.strikeOut())
            return &g;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (glyphs.size() != positions.size()) return &g;
        for (qsizetype j = 0; j < glyphs.size(); ++j, ++at) {
            if (at >= pairs.size()) return &g;
            const int c = NumberCharacter(pairs[at]);
            const qreal px = positions[j].x() * 64;
            if (px != std::floor(px) || glyphs[j] != g.glyph[c]) return &g;
            if (before < 0)
                y = positions[j].y();
            else if (qint64(px) != x)
                g.kerned[before] |= 1u << c;
            if (positions[j].y() != y) return &g;
            x = qint64(px) + g.advance[c];
            before = c;
        }
    }
    if (at != pairs.size() || y != line.ascent() || layout.boundingRect().top() != 0) return &g;
    g.ascent = line.ascent();
    g.height = layout.boundingRect().height();
    g.placed = g.height > 0 && g.height == std::ceil(g.height);
    if (!g.placed) return &g;
    g.aloneBase = line.ascent();
    g.aloneHeight = std::ceil(line.ascent() + line.descent() + std::max<qreal>(line.leading(), 0));
    QStaticText zero(QStringLiteral("0"));
    zero.setTextFormat(Qt::PlainText);
    TCellShapings::Shaped(zero.text());
    zero.prepare(QTransform(), font);
    g.alone = zero.size() == QSizeF(qreal(g.advance[0]) / 64, g.aloneHeight);
    return &g;
}

// A number (digits, a sign, separators, blanks within it) in a font whose shaping places its
// glyphs at their own advances from its start (none of its pairs kerned): its characters and
// width, and its glyphs placed from where it starts.
struct TNumber {
    int characters[64];
    qsizetype size = 0;
    const TNumberGlyphs* glyphs = nullptr;
    qint64 width = 0;  // in 64ths of a pixel
    // False for another text or font (or, laid out alone, a font whose line is not known so), or
    // on another thread.
    bool Read(const QString& text, const QFont& font, bool alone) {
        if (text.isEmpty() || text.size() > 64 || !qApp ||
            QThread::currentThread() != qApp->thread())
            return false;
        size = text.size();
        for (qsizetype i = 0; i < size; ++i)
            if ((characters[i] = NumberCharacter(text[i])) < 0) return false;
        if (characters[0] >= 13 || characters[size - 1] >= 13) return false;  // blanks
        glyphs = NumberGlyphsOf(font);
        if (!glyphs->placed || (alone && !glyphs->alone)) return false;
        width = 0;
        for (qsizetype i = 0; i < size; ++i) {
            if (i > 0 && (glyphs->kerned[characters[i - 1]] & (1u << characters[i]))) return false;
            width += glyphs->advance[characters[i]];
        }
        return true;
    }
    // Its glyphs from x (in 64ths) on the baseline given.
    QGlyphRun Run(qint64 x, qreal base) const {
        QList<quint32> indexes(size);
        QList<QPointF> positions(size);
        for (qsizetype i = 0; i < size; ++i) {
            indexes[i] = glyphs->glyph[characters[i]];
            positions[i] = QPointF(qreal(x) / 64, base);
            x += glyphs->advance[characters[i]];
        }
        QGlyphRun run;
        run.setRawFont(glyphs->raw);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        return run;
    }
};

// A number's one line in a cell, placed as laying it out places it, from its glyphs at their own
// advances: its glyph run from the room's top left corner and its place, as LinesOut answers
// them. False where it may be laid out otherwise: another character, a pair the font kerns,
// blanks at either end, a line wider than the room (or where it wraps, near enough to it for its
// last glyph's reach to break it), another direction or a justified line, a room too low to show
// it, another thread.
bool NumberLine(const QStyleOptionViewItem& opt, const QSize& room, bool wrap, QGlyphRun* run,
                QPointF* at) {
    if (opt.direction != Qt::LeftToRight || (opt.displayAlignment & Qt::AlignJustify)) return false;
    TNumber number;
    if (!number.Read(opt.text, opt.font, false)) return false;
    const TNumberGlyphs& g = *number.glyphs;
    const qint64 roomWidth = qint64(room.width()) * 64;
    if (number.width > roomWidth || (wrap && number.width + g.overhang + 64 > roomWidth))
        return false;
    const QRect box = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                          QSize(room.width(), int(g.height)),
                                          QRect(QPoint(0, 0), room));
    if (g.height + box.top() <= 0) return false;
    const Qt::Alignment across =
        QStyle::visualAlignment(opt.direction, opt.displayAlignment) & Qt::AlignHorizontal_Mask;
    qint64 x = 0;
    if (across & Qt::AlignRight)
        x = roomWidth - number.width;
    else if (across & Qt::AlignHCenter)
        x = (roomWidth - number.width) / 2;
    *run = number.Run(x, g.ascent);
    *at = QPointF(0, box.top());
    return true;
}

// Whether the cell's lines, laid out again with the last one cut as shown (the text the style
// lays out to draw them), break where the text laid out whole breaks them: the lines before the
// cut one (each fitting, none cut) end where the text shown may break, and may break there only
// where the whole text may, and the line before the cut one, taken on to where the text shown
// may break next, is wider than the room. (The cut line fits: it is cut to.)
bool BreaksAsLaidOut(const QTextLayout& layout, int first, int cut, const QString& shown,
                     const QList<qreal>& cutAdvances, int width) {
    if (cut <= first) return true;
    const QString& text = layout.text();
    const int from = layout.lineAt(first).textStart();
    const QTextLine before = layout.lineAt(cut - 1);
    const int end = before.textStart() + before.textLength() - from;  // in the text shown
    if (end <= 0 || end + cutAdvances.size() !=
                        shown.size() - (shown.endsWith(QChar::LineSeparator) ? 1 : 0)) return false;
    QTextBoundaryFinder own(QTextBoundaryFinder::Line, shown);
    QTextBoundaryFinder whole(QTextBoundaryFinder::Line, text);
    // Every place either may break at, up to the cut line, the same.
    own.setPosition(0);
    whole.setPosition(from);
    for (;;) {
        const qsizetype a = own.toNextBoundary(), b = whole.toNextBoundary();
        const qsizetype at = a < 0 || a > end ? -1 : a;
        const qsizetype wholeAt = b < 0 || b - from > end ? -1 : b - from;
        if (at != wholeAt) return false;
        if (at < 0 || at == end) break;
    }
    for (int j = first; j < cut; ++j) {
        const QTextLine line = layout.lineAt(j);
        const int lineEnd = line.textStart() + line.textLength() - from;
        own.setPosition(lineEnd);
        if (!(own.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)) return false;
    }
    // The line before the cut one, on to the next place the text shown may break (its blanks
    // before that place left out, as laying out leaves them), does not fit.
    own.setPosition(end);
    qsizetype next = own.toNextBoundary();
    if (next < 0) next = shown.size();
    qsizetype upTo = next;
    while (upTo > end && (shown.at(upTo - 1).isSpace() || shown.at(upTo - 1) == QChar::LineSeparator))
        --upTo;
    if (upTo == end) return false;
    qreal across = before.cursorToX(before.textStart() + before.textLength()) -
                   before.cursorToX(before.textStart());
    for (qsizetype j = end; j < upTo; ++j) across += cutAdvances[j - end];
    return across > width;
}

}  // namespace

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
    // A text of several lines, or one the style places at a part of a pixel (aligned to the right
    // or the centre of its cell, by the width its layout measures), is laid out as the style
    // lays it out.
    const Qt::Alignment across = QStyle::visualAlignment(opt.direction, opt.displayAlignment) &
                                 Qt::AlignHorizontal_Mask;
    if (text.contains('\n') || text.contains(QChar::LineSeparator) ||
        (!text.isEmpty() && !(across & Qt::AlignLeft))) {
        DrawLines(painter, opt);
        return;
    }
    const QWidget* w = opt.widget;
    const QStyle* style = StyleOf(opt);
    QRect r;
    const Laid* laid = nullptr;
    if (!text.isEmpty()) {
        r = TextRect(style, opt, w);
        laid = &LaidOut(text, opt, r.width());
        // A text wrapped to the cell's width takes more lines where it may be wider than the cell.
        if (laid->cut && (opt.features & QStyleOptionViewItem::WrapText)) {
            DrawLines(painter, opt);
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
        const QRect at = QStyle::alignedRect(opt.direction, opt.displayAlignment, laid->size, r);
        TPictured key{laid->text.text(), opt.font, {}, at.topLeft() - opt.rect.topLeft(),
                      0, 0, 0, 0};
        if (DrawKeptText(painter, opt, std::move(key), ink, laid->shown, false,
                         [laid](QPainter* p, const QPoint& to) { laid->Draw(p, to); }))
            return;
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
        laid->Draw(painter, at.topLeft());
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
        const QRect at = QStyle::alignedRect(opt.direction, opt.displayAlignment, laid->size, r);
        laid->Draw(painter, at.topLeft());
    }
    DrawCellFocus(painter, opt);
    painter->restore();
}

void TPlainTextDelegate::Laid::Draw(QPainter* painter, const QPoint& at) const {
    if (number)
        painter->drawGlyphRun(at, *number);
    else
        painter->drawStaticText(at, text);
}

void TPlainTextDelegate::Lines::Draw(QPainter* painter, const QPointF& to) const {
    if (!cut) return layout->draw(painter, to);
    for (int i = firstLine; i < cutLine; ++i) layout->lineAt(i).draw(painter, to - QPointF(0, top));
    painter->drawGlyphRun(to, *cut);
}

void TPlainTextDelegate::DrawLines(QPainter* painter, const QStyleOptionViewItem& opt) const {
    const QStyle* style = StyleOf(opt);
    const QRect r = TextRect(style, opt, opt.widget);
    const Lines& lines = LinesOut(opt, r.size());
    const QColor ink = opt.palette.color(
        GroupOf(opt),
        opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    // The lines' place in whole pixels, as a picture keeps them.
    const QPointF at = QPointF(r.topLeft() - opt.rect.topLeft()) + lines.at;
    const QPoint whole = at.toPoint();
    if (qreal(whole.x()) == at.x() && qreal(whole.y()) == at.y() &&
        !(opt.state & QStyle::State_HasFocus)) {
        // (As the lines are laid out.)
        TPictured key{lines.text, opt.font, {}, whole, 0, 0, 0, 0,
                      r.width(), uint(QStyle::visualAlignment(opt.direction, opt.displayAlignment)),
                      int(opt.direction), bool(opt.features & QStyleOptionViewItem::WrapText)};
        if (DrawKeptText(painter, opt, std::move(key), ink, lines.shown, true,
                         [&lines](QPainter* p, const QPoint& to) { lines.Draw(p, to); }))
            return;  // the picture holds the cell's ground
    }
    // As the style draws the cell: held to it, its ground, the lines in the cell's ink, the focus
    // frame.
    painter->save();
    painter->setClipRect(opt.rect);
    DrawCellPanel(painter, opt);
    painter->setPen(ink);
    lines.Draw(painter, r.topLeft() + lines.at);
    DrawCellFocus(painter, opt);
    painter->restore();
}

// The text laid out as the style lays out a cell's text to draw it: wrapped at the room's width
// where the cell wraps its texts, each line cut with an ellipsis where it is wider than the room,
// the last line seen cut where the room shows less than half of the next, the lines above the
// room left out; aligned in the room as the style aligns them. The lines drawn are the text's own
// where nothing of it is cut, else the cut text laid out again.
const TPlainTextDelegate::Lines& TPlainTextDelegate::LinesOut(const QStyleOptionViewItem& opt,
                                                              const QSize& room) const {
    const bool wrap = opt.features & QStyleOptionViewItem::WrapText;
    LinesKey key{opt.text,          opt.font,           room, uint(opt.displayAlignment),
                 int(opt.textElideMode), int(opt.direction), wrap};
    if (const auto it = lines_.constFind(key); it != lines_.cend()) return *it;
    if (lines_.size() >= kLinesKept) lines_.clear();
    // A number of one line that fits (an amount aligned to the right) is drawn from its font's
    // glyphs at their own advances, where laying it out would place them so: neither shaped nor
    // laid out.
    if (!opt.text.contains(QChar::LineSeparator)) {
        Lines number;
        QGlyphRun run;
        if (NumberLine(opt, room, wrap, &run, &number.at)) {
            number.cut = std::move(run);
            number.text = opt.text;
            return *lines_.insert(std::move(key), std::move(number));
        }
    }
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    option.setTextDirection(opt.direction);
    option.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    // The layout keeps its glyphs for the paints to come (else its drawing shapes the text again).
    auto layout = std::make_shared<QTextLayout>(opt.text, opt.font);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    TCellShapings::Shaped(opt.text);
    // A text centred up and down shows its first lines where they do not all fit.
    int lastSeen = -1;
    LayOutLines(*layout, room.width(), opt.displayAlignment & Qt::AlignVCenter ? room.height() : -1,
                &lastSeen);
    const QRect box = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                          layout->boundingRect().size().toSize(),
                                          QRect(QPoint(0, 0), room));
    Lines lines;
    lines.at = QPointF(0, box.top());
    const QFontMetrics metrics(opt.font);
    QString shown;
    // The first line seen, with the ellipsis of a last line, taken as it is: a line that leaves
    // room for the ellipsis keeps its text, and the cut text is then measured where it is laid
    // out to be drawn rather than shaped once more to be cut (checked there; cut as the style cuts
    // it where it is wider after all).
    int taken = -1;
    int firstSeen = -1;       // the first line seen
    bool plainBefore = true;  // the lines seen so far are shown as they are laid out
    qreal height = 0;
    const int count = layout->lineCount();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout->lineAt(i);
        height += line.height();
        if (height + box.top() <= 0) {  // above the room
            lines.at.ry() += line.height();
            continue;
        }
        const bool wider = line.naturalTextWidth() > room.width();
        bool last = lastSeen == i;
        if (!wider && i + 1 < count) {
            const int next = height + layout->lineAt(i + 1).height() / 2;
            if (next + box.top() > room.height()) last = true;
        }
        const bool end = height + box.top() >= room.height() - 1 || (lastSeen >= 0 && lastSeen == i);
        QString part = opt.text.mid(line.textStart(), line.textLength());
        // The line shown cut, the last one (a document's number with its client in a narrow
        // column), after lines shown whole: drawn from the glyphs the text was shaped into, the
        // lines before it as they are laid out, its cut neither shaped to be measured nor laid out
        // again to be drawn, where laying the lines shown out again would break them as they are.
        if ((wider || last) && end && plainBefore && opt.textElideMode == Qt::ElideRight &&
            (QStyle::visualAlignment(opt.direction, opt.displayAlignment) & Qt::AlignLeft) &&
            !part.contains('\t') && !part.contains(QChar(0x9c)) && LeftToRightOnly(opt, part)) {
            QString own = part;
            if (last && own.endsWith(QChar::LineSeparator)) own.chop(1);
            QGlyphRun drawn;
            QString cut;
            QList<qreal> advances;
            const qreal top = layout->lineAt(firstSeen < 0 ? i : firstSeen).y();
            if (CutFromGlyphs(line, own, last, opt.font, room.width(), top, &cut, &drawn,
                              &advances)) {
                const QString laidOut = shown + cut;
                if (BreaksAsLaidOut(*layout, firstSeen < 0 ? i : firstSeen, i,
                                    laidOut + (i < count - 1 ? QString(QChar::LineSeparator)
                                                             : QString()),
                                    advances, room.width())) {
                    lines.layout = std::move(layout);
                    lines.text = laidOut;
                    lines.cut = std::move(drawn);
                    lines.firstLine = firstSeen < 0 ? i : firstSeen;
                    lines.cutLine = i;
                    lines.top = top;
                    return *lines_.insert(std::move(key), std::move(lines));
                }
            }
        }
        if (firstSeen < 0) firstSeen = i;
        // (A line seen whole, of the text's own characters, before the cut one.)
        if (wider || last || part.contains(QChar::LineSeparator) || part.contains('\t') ||
            part.contains(QChar(0x9c)))
            plainBefore = false;
        if (wider || last) {
            if (last) {
                if (part.endsWith(QChar::LineSeparator)) part.chop(1);
                part += QChar(0x2026);
            }
            // (A text of several lengths to choose from is cut by them.)
            const bool plain = !part.contains(QChar(0x9c));
            if (opt.textElideMode == Qt::ElideNone && plain) {
                shown += part;  // what cutting it answers
            } else if (!wider && end && shown.isEmpty() && plain && !part.contains('\t') &&
                       !(opt.displayAlignment & Qt::AlignJustify) && LeftToRightOnly(opt, part) &&
                       line.horizontalAdvance() + metrics.horizontalAdvance(QChar(0x2026)) <=
                           room.width()) {
                shown = part;
                taken = int(part.size());
            } else {
                TCellShapings::Shaped(part);
                shown += metrics.elidedText(part, opt.textElideMode, room.width());
            }
            if (i < count - 1 && !shown.endsWith(QChar::LineSeparator))
                shown += QChar::LineSeparator;
        } else {
            shown += part;
        }
        if (end) break;
    }
    if (shown != opt.text || lastSeen >= 0) {
        layout = LaidOutLines(shown, opt.font, option, room.width());
        // The line taken with its ellipsis is as wide as cutting it measures it (its own glyphs,
        // laid out alone): where it is wider than the room, it is cut as the style cuts it.
        if (taken >= 0 && !FitsWhole(*layout, taken, room.width())) {
            const QString part = shown.left(taken);
            TCellShapings::Shaped(part);
            shown = metrics.elidedText(part, opt.textElideMode, room.width()) + shown.mid(taken);
            layout = LaidOutLines(shown, opt.font, option, room.width());
        }
    }
    lines.text = layout->text();
    lines.layout = std::move(layout);
    return *lines_.insert(std::move(key), std::move(lines));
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
    const bool wrap = opt.features & QStyleOptionViewItem::WrapText;
    Key key{text, opt.font, width, opt.textElideMode, wrap};
    if (const auto it = laid_.constFind(key); it != laid_.cend()) return *it;
    if (laid_.size() >= kKept) laid_.clear();
    Laid laid;
    // A text that may wrap and whose characters, at the font's mean width, are wider than the
    // room is laid out in lines as the style lays it out, and measured there: it is mostly cut (a
    // document's number with its client in a narrow column), and laying it out whole first to
    // measure it was thrown away. One that fits after all is drawn from its lines the same.
    if (wrap && qint64(text.size()) * opt.fontMetrics.averageCharWidth() > width) {
        laid.cut = true;
        return *laid_.insert(std::move(key), std::move(laid));
    }
    // A number that fits is drawn from its glyphs at their own advances, as laying it out alone
    // places them (where its font is known to place them so): neither shaped nor laid out.
    if (TNumber number; opt.direction == Qt::LeftToRight &&
                        !(opt.displayAlignment & Qt::AlignJustify) &&
                        number.Read(text, opt.font, true) && number.width <= qint64(width) * 64) {
        laid.text = QStaticText(text);
        laid.number = number.Run(0, number.glyphs->aloneBase);
        laid.size = QSizeF(qreal(number.width) / 64, number.glyphs->aloneHeight).toSize();
        return *laid_.insert(std::move(key), std::move(laid));
    }
    const auto prepared = [&opt](const QString& shown) {
        QStaticText prepared(shown);
        prepared.setTextFormat(Qt::PlainText);
        TCellShapings::Shaped(shown);
        prepared.prepare(QTransform(), opt.font);
        return prepared;
    };
    // A text whose characters, at the font's mean width, are wider than the room is mostly cut:
    // cutting it measures it (a text that fits is answered whole), where laying it out whole to
    // measure it was thrown away.
    if (!wrap && opt.textElideMode != Qt::ElideNone && !text.contains(QChar(0x9c)) &&
        qint64(text.size()) * opt.fontMetrics.averageCharWidth() > width) {
        TCellShapings::Shaped(text);
        const QString shown = opt.fontMetrics.elidedText(text, opt.textElideMode, width);
        laid.cut = shown != text;
        laid.text = prepared(shown);
        laid.size = laid.text.size().toSize();
        return *laid_.insert(std::move(key), std::move(laid));
    }
    // The text laid out whole tells its width: a text that fits is not cut, and is not laid out
    // a second time to be measured (a text ending in blanks, or with a tab, is measured as the
    // style measures it to cut it).
    laid.text = prepared(text);
    laid.size = laid.text.size().toSize();
    if (!text.back().isSpace() && !text.contains('\t') && laid.text.size().width() <= width)
        return *laid_.insert(std::move(key), std::move(laid));
    // A text that may wrap is laid out in lines as the style lays it out, cut or not.
    if (wrap) {
        laid.cut = true;
        return *laid_.insert(std::move(key), std::move(laid));
    }
    TCellShapings::Shaped(text);
    const QString shown = opt.fontMetrics.elidedText(text, opt.textElideMode, width);
    if (opt.textElideMode == Qt::ElideNone) TCellShapings::Shaped(text);
    laid.cut = shown != text || (opt.textElideMode == Qt::ElideNone &&
                                 opt.fontMetrics.horizontalAdvance(text) > width);
    if (shown != text) {
        laid.text = prepared(shown);
        laid.size = laid.text.size().toSize();
    }
    return *laid_.insert(std::move(key), std::move(laid));
}

}  // namespace trovela
