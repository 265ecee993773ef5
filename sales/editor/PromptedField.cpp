#include "sales/editor/PromptedField.h"

#include <QEvent>
#include <QGlyphRun>
#include <QImage>
#include <QInputMethodEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLine>
#include <cmath>

namespace trovela {

namespace {
// Qt's margins between a field's contents and its text line.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
}  // namespace

TPromptedField::TPromptedField(QWidget* parent) : QLineEdit(parent) {}

void TPromptedField::SetPrompt(const QString& prompt) {
    if (prompt == prompt_) return;
    prompt_ = prompt;
    laidOutWidth_ = -1;
    if (byQt_) setPlaceholderText(prompt_);
    Choose();
    update();
}

void TPromptedField::TextPlaces(QRect* clip, QRect* line) const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    r = r.marginsRemoved(textMargins());
    const QFontMetrics fm = fontMetrics();
    int y;
    switch (QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignVertical_Mask) {
        case Qt::AlignBottom:
            y = r.y() + r.height() - fm.height() - kVerticalMargin;
            break;
        case Qt::AlignTop:
            y = r.y() + kVerticalMargin;
            break;
        default:
            y = r.y() + (r.height() - fm.height() + 1) / 2;
            break;
    }
    *clip = r;
    *line = QRect(r.x() + kHorizontalMargin, y, r.width() - 2 * kHorizontalMargin, fm.height());
}

void TPromptedField::LayOut(int width) {
    if (width == laidOutWidth_ && font() == laidOutFont_) return;
    laidOutWidth_ = width;
    laidOutFont_ = font();
    // Laid out for the field (its font as the field's painter has it), as Qt lays out the text
    // it draws into a rectangle.
    layout_ = std::make_unique<QTextLayout>(
        fontMetrics().elidedText(prompt_, Qt::ElideRight, width), font(), this);
    QTextOption option = layout_->textOption();
    option.setTextDirection(Qt::LeftToRight);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    QTextLine line = layout_->createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    layout_->endLayout();
    ink_ = QRectF();
    // Where the glyphs leave ink: drawn alone, as they are drawn on the field.
    if (layout_->lineCount() == 1) {
        const QTextLine l = layout_->lineAt(0);
        const qreal ratio = devicePixelRatioF();
        const QSize size(int(std::ceil((l.naturalTextWidth() + 8) * ratio)),
                         int(std::ceil((l.height() + 4) * ratio)));
        QImage probe(size, QImage::Format_RGB32);
        probe.setDevicePixelRatio(ratio);
        probe.fill(Qt::white);
        {
            QPainter p(&probe);
            p.setPen(Qt::black);
            l.draw(&p, QPointF(4, 2));
        }
        int left = probe.width(), right = -1;
        for (int y = 0; y < probe.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
            for (int x = 0; x < probe.width(); ++x)
                if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        }
        if (right >= 0)
            ink_ = QRectF(left / ratio - 4, 0, (right - left + 1) / ratio, l.height());
    }
}

bool TPromptedField::Drawable() const {
    if (composed_ || prompt_.isEmpty() || prompt_.isRightToLeft() || !actions().isEmpty() ||
        layoutDirection() != Qt::LeftToRight)
        return false;
    const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
    if ((a & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) != Qt::AlignLeft)
        return false;
    if (!layout_ || layout_->lineCount() != 1) return false;
    // The cursor of the empty field stands at the line's left, as wide as the style makes it:
    // Qt draws it over the prompt, so the prompt's ink keeps off it.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const int cursor = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this);
    return ink_.isNull() || ink_.left() >= cursor;
}

void TPromptedField::Choose() {
    QRect clip, line;
    TextPlaces(&clip, &line);
    Choose(line);
}

void TPromptedField::Choose(const QRect& line) {
    LayOut(line.width());
    const bool drawable = Drawable();
    if (drawable == !byQt_) return;
    byQt_ = !drawable;
    setPlaceholderText(byQt_ ? prompt_ : QString());
    // Qt tells a screen reader a field's placeholder as its description, where it has none.
    if (accessibleDescription().isEmpty() || accessibleDescription() == describedAs_) {
        describedAs_ = byQt_ ? QString() : prompt_;
        setAccessibleDescription(describedAs_);
    }
}

void TPromptedField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            laidOutWidth_ = -1;
            Choose();
            break;
        default:
            break;
    }
}

void TPromptedField::inputMethodEvent(QInputMethodEvent* event) {
    if (!composed_ && !event->preeditString().isEmpty()) {
        composed_ = true;
        Choose();
    }
    QLineEdit::inputMethodEvent(event);
}

void TPromptedField::paintEvent(QPaintEvent* event) {
    // The width, the alignment or the actions may have changed since: the prompt is handed over
    // (or taken back) before Qt paints.
    QRect clip, line;
    TextPlaces(&clip, &line);
    Choose(line);
    QLineEdit::paintEvent(event);
    if (byQt_ || !text().isEmpty()) return;
    const QTextLine l = layout_->lineAt(0);
    qreal y = 0;
    const qreal height = l.ascent() + l.descent();
    switch (QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignVertical_Mask) {
        case Qt::AlignBottom:
            y = line.height() - height;
            break;
        case Qt::AlignVCenter:
            y = (line.height() - height) / 2;
            break;
        default:
            break;
    }
    const QPointF at(line.x(), line.y() + y);
    QPainter p(this);
    // The picture is of the part of the line inside the contents: no clip is needed for it.
    if (DrawPicture(p, clip, line, at)) return;
    p.setClipRect(clip);
    p.setClipRect(QRectF(line), Qt::IntersectClip);
    p.setPen(palette().placeholderText().color());
    l.draw(&p, at);
}

bool TPromptedField::DrawPicture(QPainter& p, const QRect& clip, const QRect& line,
                                 const QPointF& at) {
    // Only onto an image the painter fills pixel for pixel (the window's own on the desktop),
    // without scaling, see-through or another way of mixing.
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || ink_.isNull() ||
        p.deviceTransform().type() > QTransform::TxTranslate || p.opacity() != 1.0 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    const QTransform& t = p.deviceTransform();
    if (t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return false;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    TPictureKey key;
    key.format = static_cast<const QImage*>(device)->format();
    key.size = size();
    key.state = qint64(panel.state);
    key.frame = {panel.lineWidth, panel.midLineWidth, int(panel.features), int(panel.frameShape)};
    key.palette = palette().cacheKey();
    key.placeholder = palette().placeholderText().color().rgba();
    key.base = palette().base().color().rgba();
    key.style = style();
    key.font = font();
    key.clip = clip;
    key.line = line;
    key.at = at;
    key.laidOut = laidOutWidth_;
    if (!(key == pictureKey_)) {
        pictureKey_ = key;
        picture_ = QImage();
        // The prompt's ink, on the line, as far as the line and the contents are shown.
        const int left = int(std::floor(at.x() + ink_.left()));
        const int right = int(std::ceil(at.x() + ink_.right()));
        pictureAt_ = QRect(QPoint(left, line.top()), QPoint(right, line.bottom())) & clip & line;
        if (pictureAt_.isEmpty()) return false;
        // The field's panel as the style paints it, over a black and over a white ground: where
        // the two differ under the prompt, what is under the field shows through there, and the
        // prompt is drawn as Qt draws it.
        QImage whole(size(), key.format), other(size(), key.format);
        whole.fill(Qt::black);
        other.fill(Qt::white);
        for (QImage* image : {&whole, &other}) {
            QPainter w(image);
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &w, this);
        }
        if (whole.copy(pictureAt_) != other.copy(pictureAt_)) return false;
        {
            QPainter w(&whole);
            w.setClipRect(clip);
            w.setClipRect(QRectF(line), Qt::IntersectClip);
            w.setPen(palette().placeholderText().color());
            layout_->lineAt(0).draw(&w, at);
        }
        picture_ = whole.copy(pictureAt_);
    }
    if (picture_.isNull()) return false;
    p.drawImage(pictureAt_.topLeft(), picture_);
    return true;
}

}  // namespace trovela
