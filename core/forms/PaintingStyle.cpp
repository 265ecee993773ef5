#include "core/forms/PaintingStyle.h"

#include <QApplication>
#include <QCache>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QTextDocument>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "core/forms/ImageList.h"

namespace trovela {

namespace {
bool Integral(qreal v) { return std::abs(v - std::round(v)) < 1e-9; }
}  // namespace

void PaintLike(QPainter& p, const QPainter& like, const QPointF& origin) {
    p.setRenderHints(like.renderHints());
    p.setFont(like.font());
    p.setPen(like.pen());
    p.setBackground(like.background());
    p.setBrushOrigin(origin);
}

bool CopiesFaithfully(const QPainter* p) {
    if (!p || !p->isActive() || !p->paintEngine() ||
        p->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    // The device painted in, not the one asked for (a widget painted into a picture).
    const QPaintDevice* target = p->paintEngine()->paintDevice();
    if (!target || target->devicePixelRatioF() != 1.0) return false;
    for (const QTransform& t : {p->worldTransform(), p->deviceTransform()})
        if (t.type() > QTransform::TxTranslate || !Integral(t.dx()) || !Integral(t.dy()))
            return false;
    return p->opacity() == 1.0 && p->compositionMode() == QPainter::CompositionMode_SourceOver;
}

namespace {

constexpr int kLargestKept = 4096 * 64;  // pixels: a field's frame, not a page's

// Lower than the painter's threshold for handing a fill over (96 lines), with room for a shape
// that gives a fill two pieces on each line (a frame's left and right edge).
constexpr int kBand = 40;

// More pieces than these cost more in drawing the part again than the hand-overs they save.
constexpr int kMostPieces = 32;

// What the painter will change of the area: the part of it repainted (the widget's repainted
// region, in the painter's coordinates) within the painter's own clip.
QRegion Repainted(const QPainter* p, const QRect& area) {
    QRegion r(area);
    const QRegion system = p->paintEngine()->systemClip();
    if (!system.isEmpty()) r &= p->deviceTransform().inverted().map(system);
    if (p->hasClipping()) r &= p->clipRegion();
    return r;
}

// Each rectangle of what is repainted cut into bands across the lines (a fill of a tall part hands
// over its many lines) or, for a wide part, into columns (a line drawn along a wide part is as
// many pieces as it is long, which the painter hands over the same way).
QList<QRect> Bands(const QRegion& repainted, Qt::Orientation cut = Qt::Vertical) {
    QList<QRect> bands;
    for (const QRect& r : repainted) {
        if (cut == Qt::Vertical)
            for (int y = r.top(); y <= r.bottom(); y += kBand)
                bands << QRect(r.left(), y, r.width(), qMin(kBand, r.bottom() + 1 - y));
        else
            for (int x = r.left(); x <= r.right(); x += kBand)
                bands << QRect(x, r.top(), qMin(kBand, r.right() + 1 - x), r.height());
    }
    return bands;
}

// Runs draw with the painter held to each band in turn.
template <typename Draw>
void InEachBand(QPainter* p, const QList<QRect>& bands, Draw draw) {
    for (const QRect& band : bands) {
        p->save();
        p->setClipRect(band, Qt::IntersectClip);
        draw();
        p->restore();
    }
}

// Draws the part once for each band of what is repainted; false (nothing drawn) where one go
// hands nothing over or where there would be too many pieces.
template <typename Draw>
bool DrawInBands(QPainter* p, const QRect& area, Draw draw) {
    if (!CopiesFaithfully(p)) return false;
    const QList<QRect> bands = Bands(Repainted(p, area));
    if (bands.size() <= 1 || bands.size() > kMostPieces) return false;
    InEachBand(p, bands, draw);
    return true;
}

// What of the widget the style looks at for a field's frame: its kind.
QLatin1String WidgetKey(const QWidget* w) {
    return w ? QLatin1String(w->metaObject()->className()) : QLatin1String("-");
}

// The text of a kept part's key, its fields one after another, each after a "/", written in one
// pass (a chain of arg() looks through and copies the whole text again for each field, at every
// repaint of a field or a bar).
class KeyText {
  public:
    explicit KeyText(QLatin1String head) {
        text_.reserve(160);
        text_ += head;
    }
    KeyText& operator<<(qint64 v) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        text_ += u'/';
        text_ += QLatin1String(digits, int(end - digits));
        return *this;
    }
    KeyText& operator<<(QStringView s) {
        text_ += u'/';
        text_ += s;
        return *this;
    }
    KeyText& operator<<(QLatin1String s) {
        text_ += u'/';
        text_ += s;
        return *this;
    }
    const QString& Peek() const { return text_; }
    QString Take() { return std::move(text_); }

  private:
    QString text_;
};

// The pictures of the parts last drawn whole by DrawPictureInBands, by what the style draws each
// from (a grid's scroll bar is repainted at each reading of its rows, mostly as it was: the lines
// below a list of documents of as many lines; its column titles at each scroll).
constexpr int kKeptPixels = 16 * 1024 * 1024 / 4;
// A part's picture, and where the window shows through it (the part draws nothing there, or
// draws it see-through), in the picture's coordinates.
struct TKept {
    QImage picture;
    QRegion seeThrough;
};
QCache<QString, TKept>& KeptPictures() {
    static QCache<QString, TKept> kept(kKeptPixels);
    return kept;
}

// The palette by its colours: a view hands a part a palette of its own (a column's title its
// marked colour), a new one at each paint, whose serial number never repeats. A brush other than a
// plain colour is told by the palette's serial number.
QString PaletteKey(const QPalette& palette) {
    size_t h = 0;
    for (int g = 0; g < int(QPalette::NColorGroups); ++g)
        for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
            const QBrush& b = palette.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r));
            if (b.style() != Qt::SolidPattern && b.style() != Qt::NoBrush)
                return QString::number(palette.cacheKey());
            h = qHashMulti(h, int(b.style()), b.color().rgba64().toArgb32(), b.color().spec());
        }
    return QStringLiteral("c%1").arg(h);
}

// What the style draws any part from.
KeyText OptionKey(const char* part, const QStyle* base, const QStyleOption* o,
                  const QPainter* painter, const QWidget* widget) {
    KeyText key{QLatin1String(part)};
    key << base->name() << o->rect.width() << o->rect.height() << qint64(uint(o->state))
        << int(o->direction) << PaletteKey(o->palette) << int(painter->renderHints())
        << WidgetKey(widget);
    return key;
}
// A bar's look but for its slider's place, then with it.
KeyText BarLookKey(const QStyle* base, const QStyleOptionSlider* bar, const QPainter* painter,
                   const QWidget* widget) {
    KeyText key = OptionKey("bar", base, bar, painter, widget);
    key << int(bar->orientation) << bar->singleStep << int(bar->upsideDown)
        << qint64(uint(bar->subControls)) << qint64(uint(bar->activeSubControls));
    return key;
}

// The picture of each bar as it was last drawn, its look but for the slider's place, and the
// slider's rectangle then; by the bar.
struct TLastBar {
    QString shape, look;  // the bar's look but for its range, and with it
    QImage picture;
    QRect slider;
    bool atStart = false, atEnd = false;
};
QHash<const QWidget*, TLastBar>& LastBars() {
    static QHash<const QWidget*, TLastBar> last;
    return last;
}
QString HeaderKey(const QStyle* base, const QStyleOptionHeader* h, const QPainter* painter,
                  const QWidget* widget) {
    const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(h);
    KeyText key = OptionKey("header", base, h, painter, widget);
    key << int(h->orientation) << int(h->position) << int(h->selectedPosition)
        << int(h->sortIndicator) << qint64(uint(h->textAlignment))
        << qint64(uint(h->iconAlignment)) << h->icon.cacheKey()
        << (v2 ? int(v2->isSectionDragTarget) : -1) << (v2 ? int(v2->textElideMode) : -1)
        << h->text;
    return key.Take();
}

QString TabFrameKey(const QStyle* base, const QStyleOptionTabWidgetFrame* f,
                    const QPainter* painter, const QWidget* widget) {
    KeyText key = OptionKey("tabframe", base, f, painter, widget);
    key << int(f->shape) << f->lineWidth << f->midLineWidth << f->tabBarSize.width()
        << f->tabBarSize.height() << f->leftCornerWidgetSize.width()
        << f->leftCornerWidgetSize.height() << f->rightCornerWidgetSize.width()
        << f->rightCornerWidgetSize.height() << f->tabBarRect.x() << f->tabBarRect.y()
        << f->tabBarRect.width() << f->tabBarRect.height() << f->selectedTabRect.x()
        << f->selectedTabRect.y() << f->selectedTabRect.width() << f->selectedTabRect.height();
    return key.Take();
}
// Draws a frame as the style under the proxy draws it, moved to the top left corner of a picture
// of its size, over nothing, with the painter's hints and font.
template <typename Picture>
void DrawOverNothing(const QProxyStyle* style, QStyle::PrimitiveElement element,
                     const QStyleOptionFrame& frame, Picture* picture, const QPainter* painter,
                     const QWidget* widget) {
    picture->fill(Qt::transparent);
    QStyleOptionFrame moved(frame);
    moved.rect = QRect(QPoint(0, 0), frame.rect.size());
    QPainter p(picture);
    p.setRenderHints(painter->renderHints());
    p.setFont(painter->font());
    style->QProxyStyle::drawPrimitive(element, &moved, &p, widget);
}

// The title's and check box's places in a group box, by all the style places them from.
struct TGroupPlaces {
    QRect rect;
    QString text;
    QFontMetrics fontMetrics;
    uint textAlignment, features, subControls, state;
    int lineWidth, midLineWidth, direction;
    const QStyle* base;
    QHash<int, QRect> places;  // by the part asked
    bool Of(const QStyleOptionGroupBox* o, const QStyle* b) const {
        return rect == o->rect && textAlignment == uint(o->textAlignment) &&
               features == uint(o->features) && subControls == uint(o->subControls) &&
               state == uint(o->state) && lineWidth == o->lineWidth &&
               midLineWidth == o->midLineWidth && direction == int(o->direction) && base == b &&
               text == o->text && fontMetrics == o->fontMetrics;
    }
};

// The pixels of the picture within the rectangle whose alpha is picked, as rectangles; nothing
// when they are more pieces than the most given (the part is then drawn by the style).
template <typename Pick>
std::optional<QRegion> PixelsWhere(const QImage& picture, const QRect& within, int most,
                                   Pick pick) {
    QRegion region;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!pick(qAlpha(line[x]))) continue;
            const int from = x;
            while (x <= within.right() && pick(qAlpha(line[x]))) ++x;
            region += QRect(from, y, x - from, 1);
            if (region.rectCount() > most) return std::nullopt;
        }
    }
    return region;
}
// Where the window shows through the picture (a pixel not opaque).
std::optional<QRegion> SeeThrough(const QImage& picture, const QRect& within) {
    return PixelsWhere(picture, within, kMostPieces, [](int alpha) { return alpha != 255; });
}
// Copies the part's picture to the window band by band where it is opaque (it then holds the
// pixels the part leaves on the window, whatever was under it), and lets the style draw the part
// itself where it is see-through, held to each band of that. draw(painter, rectangle) draws it.
// By parts, a band the picture is opaque across is copied as that part of the picture alone
// (the same pixels, without holding the painter to the band and letting it go again).
template <typename Draw>
void CopyInEachBand(QPainter* painter, const QRect& area, const QList<QRect>& bands,
                    const TKept& kept, Draw draw, bool byParts = false) {
    const QRegion seeThrough = kept.seeThrough.translated(area.topLeft());
    for (const QRect& band : bands) {
        if (byParts && (seeThrough.isEmpty() || !seeThrough.intersects(band))) {
            painter->drawImage(band.topLeft(), kept.picture, band.translated(-area.topLeft()));
            continue;
        }
        painter->save();
        if (seeThrough.isEmpty() || !seeThrough.intersects(band))
            painter->setClipRect(band, Qt::IntersectClip);
        else
            painter->setClipRegion(QRegion(band) - seeThrough, Qt::IntersectClip);
        painter->drawImage(area.topLeft(), kept.picture);
        painter->restore();
    }
    if (seeThrough.isEmpty()) return;
    for (const QRect& band : bands) {
        const QRegion own = seeThrough & band;
        if (own.isEmpty()) continue;
        painter->save();
        painter->setClipRegion(own, Qt::IntersectClip);
        draw(painter, area);
        painter->restore();
    }
}

// Draws a part into a picture of its own whose painting is held to each band of what is
// repainted, and copies the picture to the window band by band: the style clips some of a part's
// drawing to rectangles of its own, in place of the painter's clip, and a line drawn through a
// painter's clip is still handed over whole; a picture's system clip holds both. Where the part
// leaves the picture see-through (a shadow's line along a frame's edge), the style draws it on
// the window itself, held to those few pixels. The part is kept by its key (the cache is the
// window thread's) and copied when it is repainted as it was. False, nothing drawn, where the
// part would be drawn in one piece, in too many, or see-through in too many.
// draw(painter, rectangle) draws it in the picture, or on the window.
//
// Given the part's picture as it was drawn before (of the same size) and what of it has changed
// since (in the picture's coordinates), only the bands across that are drawn anew. By parts, the
// bands it is opaque across are copied as parts of the picture (CopyInEachBand).
template <typename Draw>
bool DrawPictureInBands(QPainter* painter, const QRect& area, Qt::Orientation cut,
                        const QString& key, Draw draw, const QImage* before = nullptr,
                        const QRegion& changed = QRegion(), bool byParts = false) {
    const int length = cut == Qt::Horizontal ? area.width() : area.height();
    if (!CopiesFaithfully(painter) || length <= kBand) return false;
    const QRegion repainted = Repainted(painter, area);
    if (repainted.isEmpty()) return true;  // nothing of it is shown
    const QList<QRect> bands = Bands(repainted, cut);
    if (bands.size() <= 1 || bands.size() > kMostPieces) return false;
    const bool keep = QThread::currentThread() == qApp->thread();
    if (const TKept* kept = keep ? KeptPictures().object(key) : nullptr) {
        CopyInEachBand(painter, area, bands, *kept, draw, byParts);
        return true;
    }
    // Kept, the part is drawn whole (a part cut off at the widget's edge is repainted the same
    // way each time).
    const QList<QRect> whole = keep ? Bands(QRegion(area), cut) : bands;
    if (whole.size() > kMostPieces) return false;
    // (A picture opaque throughout may be kept as one without alpha, its pixels the same.)
    const bool fromBefore = keep && before && before->size() == area.size() &&
                            (before->format() == QImage::Format_ARGB32_Premultiplied ||
                             before->format() == QImage::Format_RGB32);
    QImage picture = fromBefore
                         ? before->copy()
                         : QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (fromBefore)
        picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    else
        picture.fill(Qt::transparent);
    QPaintEngine* engine = picture.paintEngine();
    for (const QRect& band : whole) {
        const QRect inPicture = band.translated(-area.topLeft());
        if (fromBefore) {
            if (!changed.intersects(inPicture)) continue;
            QPainter clear(&picture);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            clear.fillRect(inPicture, Qt::transparent);
        }
        engine->setSystemClip(QRegion(inPicture));
        QPainter p(&picture);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        draw(&p, QRect(QPoint(0, 0), area.size()));
        p.end();
        engine->setSystemClip(QRegion());
    }
    auto made = std::make_unique<TKept>();
    for (const QRect& band : whole) {
        const std::optional<QRegion> seeThrough =
            SeeThrough(picture, band.translated(-area.topLeft()));
        if (!seeThrough) return false;
        made->seeThrough += *seeThrough;
        if (made->seeThrough.rectCount() > kMostPieces) return false;
    }
    // Copied by parts, a picture opaque throughout is kept as one without alpha: each of its
    // pixels is the same, and the painter copies its lines as they are, where it blends each
    // pixel of a picture with alpha over what is under it.
    if (byParts && keep && made->seeThrough.isEmpty())
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    made->picture = std::move(picture);
    CopyInEachBand(painter, area, bands, *made, draw, byParts);
    if (keep) KeptPictures().insert(key, made.release(), area.width() * area.height());
    return true;
}

}  // namespace

bool FusionUnder(const QStyle* style) {
    static const QStyle* known = nullptr;
    static bool fusion = false;
    if (style != known) {
        const QStyle* base = style;
        if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) base = proxy->baseStyle();
        fusion = base && base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
        known = style;
    }
    return fusion;
}

TPaintingStyle::TPaintingStyle(const QString& baseStyle)
    : QProxyStyle(baseStyle.isEmpty() ? QApplication::style()->name() : baseStyle) {}

void TPaintingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelLineEdit && DrawKept(element, option, painter, widget)) return;
    // A grid's row ground under each of its cells: the style fills it for a selected row (the
    // selection across the row) and an alternate one only, yet works out its frame colours first,
    // at each cell of the grid.
    if (element == PE_PanelItemViewRow && FusionUnder(this)) {
        const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (cell && !(cell->state & State_Selected) &&
            !(cell->features & QStyleOptionViewItem::Alternate))
            return;
    }
    if (element == PE_FrameTabWidget && option && DrawTabFrame(option, painter, widget)) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

bool TPaintingStyle::DrawKeptHeader(const QStyleOptionHeader* header, QPainter* painter,
                                    const QWidget* widget) const {
    if (header->rect.isEmpty() ||
        qint64(header->rect.width()) * header->rect.height() > kLargestKept ||
        !CopiesFaithfully(painter) || QThread::currentThread() != qApp->thread())
        return false;
    // The title is drawn in the painter's font, with a pen of the painter's width; the section's
    // ground from the painter's brush origin.
    const QPointF origin = painter->brushOrigin() - QPointF(header->rect.topLeft());
    KeyText text{QLatin1String("wholeheader")};
    text << HeaderKey(baseStyle(), header, painter, widget) << painter->font().key()
         << qint64(std::llround(painter->pen().widthF() * 1000)) << qint64(std::llround(origin.x()))
         << qint64(std::llround(origin.y()))
         << qint64(painter->background().color().rgba64().toArgb32());
    const QString key = text.Take();
    const TKept* kept = KeptPictures().object(key);
    if (!kept) {
        QImage picture(header->rect.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            PaintLike(p, *painter, origin);
            const auto drawMoved = [&](auto moved) {
                moved.rect = QRect(QPoint(0, 0), header->rect.size());
                QProxyStyle::drawControl(CE_Header, &moved, &p, widget);
            };
            const bool outer = !drawingKeptHeader_;
            drawingKeptHeader_ = true;
            if (const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(header))
                drawMoved(*v2);
            else
                drawMoved(*header);
            if (outer) drawingKeptHeader_ = false;
        }
        // A section that lets the window show through anywhere is drawn by the style at each paint
        // (kept as a null picture).
        const QRect all(QPoint(0, 0), picture.size());
        const bool opaque = PixelsWhere(picture, all, 0, [](int alpha) { return alpha != 255; })
                                .value_or(QRegion(0, 0, 1, 1))
                                .isEmpty();
        auto* made = new TKept{opaque ? std::move(picture) : QImage(), {}};
        if (!KeptPictures().insert(key, made, opaque ? all.width() * all.height() : 1))
            return false;
        kept = made;
    }
    if (kept->picture.isNull()) return false;
    painter->drawImage(header->rect.topLeft(), kept->picture);
    return true;
}

void TPaintingStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    // A section with its title and sort indicator, drawn whole as a picture kept by all it is
    // drawn from: the style lays its title out again at each paint of the header.
    if (element == CE_Header && header && !drawingKeptHeader_ &&
        DrawKeptHeader(header, painter, widget))
        return;
    // A column's title is drawn with lines along its width: cut into columns (but for a section
    // drawn into its own picture).
    if (element == CE_HeaderSection && header && header->orientation == Qt::Horizontal &&
        !drawingKeptHeader_) {
        const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(option);
        const auto drawMoved = [&](auto moved, QPainter* p, const QRect& r) {
            moved.rect = r;
            QProxyStyle::drawControl(element, &moved, p, widget);
        };
        if (DrawPictureInBands(painter, header->rect, Qt::Horizontal,
                               HeaderKey(baseStyle(), header, painter, widget),
                               [&](QPainter* p, const QRect& r) {
                                   if (v2)
                                       drawMoved(*v2, p, r);
                                   else
                                       drawMoved(*header, p, r);
                               }))
            return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TPaintingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_ScrollBar && bar && DrawBarInBands(bar, painter, widget)) return;
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

namespace {
// What of a bar differs between its slider then and now. Fusion draws the slider's body alike
// along its length (its shades run across the bar) as it draws the groove: only the strips
// between the slider's ends then and now differ, each with the few pixels of the edge drawn
// there. A slider grown or shrunk by a line of a grid of a few more lines than it shows changes a
// strip at one end, not the length of the bar. Sliders not lying across the same width (or
// height) of the bar differ in both rectangles.
QRegion SliderChange(const QRect& then, const QRect& now, Qt::Orientation orientation) {
    constexpr int kEdge = 2;  // the pixels of an edge's lines and their shading
    const bool vertical = orientation != Qt::Horizontal;
    if (then.isEmpty() || now.isEmpty() ||
        (vertical ? (then.left() != now.left() || then.right() != now.right())
                  : (then.top() != now.top() || then.bottom() != now.bottom())))
        return QRegion(then.adjusted(-kEdge, -kEdge, kEdge, kEdge)) +
               QRegion(now.adjusted(-kEdge, -kEdge, kEdge, kEdge));
    // The strip from one place of an end to the other, along the bar, the edges with it; none
    // for an end that stayed (a slider shown from the first row keeps its top end).
    const auto strip = [&](int a, int b) {
        if (a == b) return QRect();
        const int from = std::min(a, b) - kEdge, to = std::max(a, b) + kEdge;
        return vertical ? QRect(then.left() - kEdge, from, then.width() + 2 * kEdge, to - from + 1)
                        : QRect(from, then.top() - kEdge, to - from + 1, then.height() + 2 * kEdge);
    };
    QRegion changed;
    changed += vertical ? strip(then.top(), now.top()) : strip(then.left(), now.left());
    changed += vertical ? strip(then.bottom(), now.bottom()) : strip(then.right(), now.right());
    return changed;
}
}  // namespace

bool TPaintingStyle::DrawBarInBands(const QStyleOptionSlider* bar, QPainter* painter,
                                    const QWidget* widget) const {
    KeyText lookKey = BarLookKey(baseStyle(), bar, painter, widget);
    const QString shape = lookKey.Peek();
    lookKey << bar->minimum << bar->maximum << bar->pageStep;
    const QString look = lookKey.Peek();
    lookKey << bar->sliderPosition << bar->sliderValue;
    const QString key = lookKey.Take();
    // A bar whose slider moved (a grid scrolled by a line) differs from its picture before only
    // across the slider's place then and now: the style draws its groove along the bar alike
    // wherever the slider stands, and its arrows alike but at either end. A bar whose range
    // changed (a grid's rows read again) with its slider at the same end (the rows shown from the
    // first) differs only across its slider then and now, longer or shorter.
    QStyleOptionSlider atOrigin(*bar);
    atOrigin.rect = QRect(QPoint(0, 0), bar->rect.size());
    const QRect slider =
        QProxyStyle::subControlRect(CC_ScrollBar, &atOrigin, SC_ScrollBarSlider, widget);
    const bool atStart = std::min(bar->sliderPosition, bar->sliderValue) <= bar->minimum;
    const bool atEnd = std::max(bar->sliderPosition, bar->sliderValue) >= bar->maximum;
    const QImage* before = nullptr;
    QRegion changed;
    const auto last = widget ? LastBars().constFind(widget) : LastBars().cend();
    const bool midway = !atStart && !atEnd;
    if (last != LastBars().cend() && last->shape == shape && FusionUnder(this) &&
        ((midway && last->look == look && !last->atStart && !last->atEnd) ||
         (!midway && !(atStart && atEnd) && last->atStart == atStart &&
          last->atEnd == atEnd))) {
        before = &last->picture;
        changed = SliderChange(last->slider, slider, bar->orientation);
    }
    // A bar along the lines is cut across them, one along the width into columns.
    if (!DrawPictureInBands(
            painter, bar->rect, bar->orientation == Qt::Horizontal ? Qt::Horizontal : Qt::Vertical,
            key,
            [&](QPainter* p, const QRect& r) {
                QStyleOptionSlider moved(*bar);
                moved.rect = r;
                QProxyStyle::drawComplexControl(CC_ScrollBar, &moved, p, widget);
            },
            before, changed, true))
        return false;
    if (const TKept* kept = widget ? KeptPictures().object(key) : nullptr) {
        if (LastBars().size() >= 64 && !LastBars().contains(widget)) LastBars().clear();
        LastBars().insert(widget, {shape, look, kept->picture, slider, atStart, atEnd});
    }
    return true;
}

bool TPaintingStyle::DrawTabFrame(const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    const auto drawOwn = [&](const QStyleOption* o, QPainter* p) {
        QProxyStyle::drawPrimitive(PE_FrameTabWidget, o, p, widget);
    };
    // Kept as a picture of the frame whole (opaque as the style draws it), copied band by band.
    if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
        frame && DrawPictureInBands(painter, frame->rect, Qt::Vertical,
                                    TabFrameKey(baseStyle(), frame, painter, widget),
                                    [&](QPainter* p, const QRect& r) {
                                        QStyleOptionTabWidgetFrame moved(*frame);
                                        moved.rect = r;
                                        drawOwn(&moved, p);
                                    }))
        return true;
    return DrawInBands(painter, option->rect, [&] { drawOwn(option, painter); });
}

QRect TPaintingStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl part, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box || QThread::currentThread() != qApp->thread())
        return QProxyStyle::subControlRect(control, option, part, widget);
    static std::vector<TGroupPlaces> known;
    const QStyle* base = baseStyle();
    auto it = std::find_if(known.begin(), known.end(),
                           [&](const TGroupPlaces& k) { return k.Of(box, base); });
    if (it == known.end()) {
        if (known.size() >= 64) known.erase(known.begin());
        known.push_back({box->rect, box->text, box->fontMetrics, uint(box->textAlignment),
                         uint(box->features), uint(box->subControls), uint(box->state),
                         box->lineWidth, box->midLineWidth, int(box->direction), base, {}});
        it = known.end() - 1;
    }
    if (const auto place = it->places.constFind(int(part)); place != it->places.cend())
        return *place;
    const QRect place = QProxyStyle::subControlRect(control, option, part, widget);
    it->places.insert(int(part), place);
    return place;
}

bool TPaintingStyle::DrawKept(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (!frame || frame->rect.isEmpty() ||
        qint64(frame->rect.width()) * frame->rect.height() > kLargestKept)
        return false;
    if (frame->palette.base().style() != Qt::SolidPattern || !CopiesFaithfully(painter))
        return false;
    if (QThread::currentThread() != qApp->thread())
        return false;  // the cache is the window thread's
    KeyText text{QLatin1String("trovela-frame")};
    text << baseStyle()->name() << int(element) << frame->rect.width() << frame->rect.height()
         << qint64(uint(frame->state)) << int(frame->direction) << frame->palette.cacheKey()
         << frame->lineWidth << frame->midLineWidth << int(frame->features)
         << int(painter->renderHints()) << frame->fontMetrics.height() << WidgetKey(widget);
    const QString key = text.Take();
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        kept = QPixmap(frame->rect.size());
        DrawOverNothing(this, element, *frame, &kept, painter, widget);
        QPixmapCache::insert(key, kept);
    }
    painter->drawPixmap(frame->rect.topLeft(), kept);
    return true;
}

void AnswerImageListPictures() {
    if (QTextDocument::defaultResourceProvider()) return;
    QTextDocument::setDefaultResourceProvider([](const QUrl& url) -> QVariant {
        // A pixmap is the window thread's: another thread's document looks as it did.
        if (url.scheme() != QLatin1String("idx") || !qApp ||
            QThread::currentThread() != qApp->thread())
            return {};
        if (const QPixmap picture = ImageListPicture(url.toString()); !picture.isNull())
            return picture;
        static const QPixmap placeholder(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        return placeholder.isNull() ? QVariant() : QVariant(placeholder);
    });
}

void UsePaintingStyle() {
    if (!qApp) return;
    AnswerImageListPictures();
    if (dynamic_cast<TPaintingStyle*>(QApplication::style())) return;
    QApplication::setStyle(new TPaintingStyle);
}

}  // namespace trovela
