#include "core/forms/PaintingStyle.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QThread>
#include <QWidget>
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

// Each rectangle of what is repainted cut into bands.
QList<QRect> Bands(const QRegion& repainted) {
    QList<QRect> bands;
    for (const QRect& r : repainted)
        for (int y = r.top(); y <= r.bottom(); y += kBand)
            bands << QRect(r.left(), y, r.width(), qMin(kBand, r.bottom() + 1 - y));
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

void TPaintingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_ScrollBar && bar && DrawBarInBands(bar, painter, widget)) return;
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

bool TPaintingStyle::DrawBarInBands(const QStyleOptionSlider* bar, QPainter* painter,
                                    const QWidget* widget) const {
    // The style clips some of a bar's drawing to rectangles of its own, in place of the painter's
    // clip: the bar is drawn into a picture of its own whose painting is held to each band, and
    // the picture copied to the window band by band. The bar's first fill covers it whole and
    // opaque, so the picture holds the pixels the bar would leave on the window.
    if (!CopiesFaithfully(painter) || bar->rect.height() <= kBand) return false;
    const QRect area = bar->rect;
    const QRegion repainted = Repainted(painter, area);
    if (repainted.isEmpty()) return true;  // nothing of it is shown
    const QList<QRect> bands = Bands(repainted);
    if (bands.size() <= 1 || bands.size() > kMostPieces) return false;
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QStyleOptionSlider moved(*bar);
    moved.rect = QRect(QPoint(0, 0), area.size());
    QPaintEngine* engine = picture.paintEngine();
    for (const QRect& band : bands) {
        engine->setSystemClip(QRegion(band.translated(-area.topLeft())));
        QPainter p(&picture);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        QProxyStyle::drawComplexControl(CC_ScrollBar, &moved, &p, widget);
    }
    engine->setSystemClip(QRegion());
    InEachBand(painter, bands, [&] { painter->drawImage(area.topLeft(), picture); });
    return true;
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
    const QString key = QStringLiteral("trovela-frame/%1/%2/%3x%4/%5/%6/%7/%8.%9.%10/%11/%12/%13")
                            .arg(baseStyle()->name())
                            .arg(int(element))
                            .arg(frame->rect.width())
                            .arg(frame->rect.height())
                            .arg(uint(frame->state))
                            .arg(int(frame->direction))
                            .arg(frame->palette.cacheKey())
                            .arg(frame->lineWidth)
                            .arg(frame->midLineWidth)
                            .arg(int(frame->features))
                            .arg(int(painter->renderHints()))
                            .arg(frame->fontMetrics.height())
                            .arg(WidgetKey(widget));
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
