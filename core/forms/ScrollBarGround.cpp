#include "core/forms/ScrollBarGround.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace trovela {

TScrollBarGround::TScrollBarGround(QScrollBar* bar) : QObject(bar), bar_(bar) {
    bar_->installEventFilter(this);
    // A bar grounded while shown (a grid of a window shown before) is asked now.
    if (bar_->isVisible()) Decide();
}

namespace {
// The option the bar paints itself from.
struct TBarOption : QScrollBar {
    using QScrollBar::initStyleOption;
};
}  // namespace

bool TScrollBarGround::eventFilter(QObject* o, QEvent* e) {
    if (o == bar_) {
        switch (e->type()) {
            case QEvent::Paint:
                return PaintKept();
            case QEvent::Show:
            case QEvent::Resize:
            case QEvent::Move:
            case QEvent::StyleChange:
            case QEvent::PaletteChange:
            case QEvent::EnabledChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::ParentChange:
                Decide();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(o, e);
}

void TScrollBarGround::Decide() {
    QWidget* box = bar_->parentWidget();
    if (!box || box->isWindow()) return;
    const bool ground = bar_->isVisible() && Covers(box) && PaintsWhole();
    if (ground != box->autoFillBackground() && (ground || grounded_ == box)) {
        box->setAutoFillBackground(ground);
        grounded_ = ground ? box : nullptr;
    }
}

bool TScrollBarGround::Covers(const QWidget* box) const {
    if (bar_->geometry() != box->rect()) return false;
    for (const QObject* c : box->children())
        if (c != bar_ && c->isWidgetType() && !static_cast<const QWidget*>(c)->isHidden())
            return false;
    return true;
}

TScrollBarGround::Key TScrollBarGround::KeyNow() const {
    return {bar_->style(), bar_->palette().cacheKey(), bar_->size(), bar_->isEnabled(),
            bar_->layoutDirection(), bar_->styleSheet()};
}

bool TScrollBarGround::PaintsWhole() {
    QStyle* style = bar_->style();
    if (style->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar_)) return false;
    const Key now = KeyNow();
    if (asked_ && now == key_) return whole_;
    // A bar measured before in this look (a grid's bar shown again, or of the width it had
    // before the other bar came and went) is answered as it was then.
    for (const auto& [key, whole] : answers_)
        if (key == now) {
            key_ = now;
            asked_ = true;
            whole_ = whole;
            return whole;
        }
    QImage image(bar_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    measuring_ = true;
    bar_->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    measuring_ = false;
    bool whole = !image.isNull();
    for (int y = 0; whole && y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) {
                whole = false;
                break;
            }
    }
    key_ = now;
    asked_ = true;
    whole_ = whole;
    if (answers_.size() >= kAnswersKept) answers_.removeLast();
    answers_.prepend({now, whole});
    return whole;
}

bool TScrollBarGround::PaintKept() {
    // Kept only for a bar the style paints whole (its picture then replaces every pixel of it
    // exactly) and that nothing but its values tells apart: no hover or press, no style sheet.
    QStyle* style = bar_->style();
    if (measuring_ || !asked_ || !whole_ || !(key_ == KeyNow()) || !key_.sheet.isEmpty() ||
        bar_->underMouse() || bar_->isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton ||
        style->inherits("QStyleSheetStyle")) {
        look_ = Look();
        picture_ = QImage();
        return false;
    }
    QStyleOptionSlider option;
    (bar_->*&TBarOption::initStyleOption)(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const Look now{style,
                   option.palette.cacheKey(),
                   option.rect,
                   int(option.state),
                   int(option.direction),
                   int(option.orientation),
                   option.minimum,
                   option.maximum,
                   option.sliderPosition,
                   option.sliderValue,
                   option.singleStep,
                   option.pageStep,
                   option.upsideDown,
                   bar_->devicePixelRatioF()};
    if (!(now == look_)) {
        // A look first seen is painted by the bar itself (the style keeps what it can of the
        // bar's paint before: a bar whose range changes at every key of a search).
        look_ = now;
        paints_ = 1;
        picture_ = QImage();
        return false;
    }
    if (picture_.isNull()) {
        // A look painted a second time is mostly a grid's that grows a line at a time (the line
        // added is painted, then the window again as the list under the entry field closes) and
        // is next painted in another range: its picture would be drawn for that one paint. It is
        // painted by the bar itself again, and kept from its third paint on.
        if (++paints_ < 3) return false;
        QImage picture((QSizeF(option.rect.size()) * now.ratio).toSize(),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(now.ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        style->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar_);
        painter.end();
        picture_ = std::move(picture);
    }
    QPainter painter(bar_);
    painter.drawImage(QPointF(0, 0), picture_);
    return true;
}

void GroundScrollBars(QAbstractScrollArea* grid) {
    for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()})
        if (!bar->findChild<TScrollBarGround*>(QString(), Qt::FindDirectChildrenOnly))
            new TScrollBarGround(bar);
}

}  // namespace trovela
