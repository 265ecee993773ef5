#include "core/forms/ScrollBarGround.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QImage>
#include <QScrollBar>
#include <QStyle>

namespace trovela {

TScrollBarGround::TScrollBarGround(QScrollBar* bar) : QObject(bar), bar_(bar) {
    bar_->installEventFilter(this);
}

bool TScrollBarGround::eventFilter(QObject* o, QEvent* e) {
    if (o == bar_) {
        switch (e->type()) {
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

bool TScrollBarGround::PaintsWhole() {
    QStyle* style = bar_->style();
    if (style->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar_)) return false;
    const Key now{style, bar_->palette().cacheKey(), bar_->size(), bar_->isEnabled(),
                  bar_->layoutDirection(), bar_->styleSheet()};
    if (asked_ && now == key_) return whole_;
    QImage image(bar_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar_->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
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
    return whole;
}

void GroundScrollBars(QAbstractScrollArea* grid) {
    for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()})
        new TScrollBarGround(bar);
}

}  // namespace trovela
