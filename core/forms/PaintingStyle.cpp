#include "core/forms/PaintingStyle.h"

#include <QApplication>
#include <QCache>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QThread>
#include <QWidget>
#include <charconv>
#include <cmath>

namespace trovela {

namespace {

constexpr int kLargestKept = 4096 * 64;  // pixels: a field's frame, not a page's

bool Integral(qreal v) { return std::abs(v - std::round(v)) < 1e-9; }

// The painter copies a picture pixel for pixel: the raster engine, moved by whole pixels only,
// opaque, painting over what is there, one pixel for each of the window's (the style draws its
// frames on a denser screen from other edges than it would draw them in a picture of that density).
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
    QString Take() { return std::move(text_); }

  private:
    QString text_;
};

// The pictures of the parts last drawn whole by DrawPictureInBands, by what the style draws each
// from (a grid's scroll bar is repainted at each reading of its rows, mostly as it was: the lines
// below a list of documents of as many lines; its column titles at each scroll).
constexpr int kKeptPixels = 16 * 1024 * 1024 / 4;
QCache<QString, QImage>& KeptPictures() {
    static QCache<QString, QImage> kept(kKeptPixels);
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
QString BarKey(const QStyle* base, const QStyleOptionSlider* bar, const QPainter* painter,
               const QWidget* widget) {
    KeyText key = OptionKey("bar", base, bar, painter, widget);
    key << int(bar->orientation) << bar->minimum << bar->maximum << bar->sliderPosition
        << bar->sliderValue << bar->singleStep << bar->pageStep << int(bar->upsideDown)
        << qint64(uint(bar->subControls)) << qint64(uint(bar->activeSubControls));
    return key.Take();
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

// Every pixel of the picture within the rectangle covered (nothing under it shows through).
bool Opaque(const QImage& picture, const QRect& within) {
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

// Draws a part into a picture of its own whose painting is held to each band of what is
// repainted, and copies the picture to the window band by band: the style clips some of a part's
// drawing to rectangles of its own, in place of the painter's clip, and a line drawn through a
// painter's clip is still handed over whole; a picture's system clip holds both. Only a part that
// covers its rectangle opaquely is drawn so (the picture then holds the pixels the part would leave
// on the window). The part is kept by its key (the cache is the window thread's) and copied when
// it is repainted as it was. False, nothing drawn, where the part would be drawn in one
// piece, in too many, or not opaquely. draw(painter, rectangle) draws it in the picture.
template <typename Draw>
bool DrawPictureInBands(QPainter* painter, const QRect& area, Qt::Orientation cut,
                        const QString& key, Draw draw) {
    const int length = cut == Qt::Horizontal ? area.width() : area.height();
    if (!CopiesFaithfully(painter) || length <= kBand) return false;
    const QRegion repainted = Repainted(painter, area);
    if (repainted.isEmpty()) return true;  // nothing of it is shown
    const QList<QRect> bands = Bands(repainted, cut);
    if (bands.size() <= 1 || bands.size() > kMostPieces) return false;
    const bool keep = QThread::currentThread() == qApp->thread();
    if (const QImage* kept = keep ? KeptPictures().object(key) : nullptr) {
        InEachBand(painter, bands, [&] { painter->drawImage(area.topLeft(), *kept); });
        return true;
    }
    // Kept, the part is drawn whole (a part cut off at the widget's edge is repainted the same
    // way each time).
    const QList<QRect> drawn = keep ? Bands(QRegion(area), cut) : bands;
    if (drawn.size() > kMostPieces) return false;
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPaintEngine* engine = picture.paintEngine();
    for (const QRect& band : drawn) {
        engine->setSystemClip(QRegion(band.translated(-area.topLeft())));
        QPainter p(&picture);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        draw(&p, QRect(QPoint(0, 0), area.size()));
    }
    engine->setSystemClip(QRegion());
    for (const QRect& band : drawn)
        if (!Opaque(picture, band.translated(-area.topLeft()))) return false;
    InEachBand(painter, bands, [&] { painter->drawImage(area.topLeft(), picture); });
    if (keep)
        KeptPictures().insert(key, new QImage(std::move(picture)), area.width() * area.height());
    return true;
}

}  // namespace

TPaintingStyle::TPaintingStyle(const QString& baseStyle)
    : QProxyStyle(baseStyle.isEmpty() ? QApplication::style()->name() : baseStyle) {}

void TPaintingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelLineEdit && DrawKept(element, option, painter, widget)) return;
    if (element == PE_FrameTabWidget && option && DrawInBands(painter, option->rect, [&] {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TPaintingStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    // A column's title is drawn with lines along its width: cut into columns.
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (element == CE_HeaderSection && header && header->orientation == Qt::Horizontal) {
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

bool TPaintingStyle::DrawBarInBands(const QStyleOptionSlider* bar, QPainter* painter,
                                    const QWidget* widget) const {
    // A bar along the lines is cut across them, one along the width into columns.
    return DrawPictureInBands(
        painter, bar->rect, bar->orientation == Qt::Horizontal ? Qt::Horizontal : Qt::Vertical,
        BarKey(baseStyle(), bar, painter, widget), [&](QPainter* p, const QRect& r) {
            QStyleOptionSlider moved(*bar);
            moved.rect = r;
            QProxyStyle::drawComplexControl(CC_ScrollBar, &moved, p, widget);
        });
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
        kept.fill(Qt::transparent);
        QStyleOptionFrame moved(*frame);
        moved.rect = QRect(QPoint(0, 0), frame->rect.size());
        QPainter p(&kept);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        QProxyStyle::drawPrimitive(element, &moved, &p, widget);
        p.end();
        QPixmapCache::insert(key, kept);
    }
    painter->drawPixmap(frame->rect.topLeft(), kept);
    return true;
}

void UsePaintingStyle() {
    if (!qApp || dynamic_cast<TPaintingStyle*>(QApplication::style())) return;
    QApplication::setStyle(new TPaintingStyle);
}

}  // namespace trovela
