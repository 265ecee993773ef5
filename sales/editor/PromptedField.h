#pragma once
// An entry field with a grey prompt while it is empty (the line entry's code field), drawn from a
// layout made once for the prompt, the field's font and its width, where Qt lays the prompt out
// again at every paint of the empty field (the code field is empty and repainted at every line
// added); and copied from a picture of it drawn once over the field's panel for all the paint is
// made of (the field's size, state, palette, style, font and the place of the line), where the
// window's painter fills pixels as the picture's did. The pixels are Qt's own: the same glyphs at
// the same place in the placeholder colour, over the field as Qt paints it without the prompt.
// Where the field's cursor could stand on the prompt's ink (a prompt drawn under the cursor,
// which Qt draws over it), where the prompt is not laid out from the left (a field aligned
// otherwise, a right-to-left one), where the field has actions beside its text, and once an input
// method composes in it, the prompt is Qt's placeholder, painted by Qt. Where the panel leaves the
// ground under the prompt unpainted, or the painter scales, mixes or is not the window's own, the
// prompt is drawn from the layout.
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <QTextLayout>
#include <array>
#include <memory>

class QPainter;
class QStyle;

namespace trovela {

class TPromptedField final : public QLineEdit {
  public:
    explicit TPromptedField(QWidget* parent = nullptr);
    void SetPrompt(const QString& prompt);
    const QString& Prompt() const { return prompt_; }
    // True while the prompt is drawn from the kept layout (not by Qt as its placeholder).
    bool DrawsPromptItself() const { return !byQt_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    // The rectangle Qt clips the field's text to, and the line the text stands on in it.
    void TextPlaces(QRect* clip, QRect* line) const;
    // Whether the field paints its prompt as it is now laid out (else Qt's placeholder is set).
    bool Drawable() const;
    // Hands the prompt to Qt, or takes it back, as the field is now.
    void Choose();
    void Choose(const QRect& line);
    void LayOut(int width);
    // The prompt copied from its picture (drawn once for all the field's paint is made of); false
    // where it is to be drawn from the layout.
    bool DrawPicture(QPainter& p, const QRect& clip, const QRect& line, const QPointF& at);

    QString prompt_;
    QString describedAs_;  // the description given for a screen reader while Qt has no placeholder
    bool byQt_ = true;
    bool composed_ = false;  // an input method composed in the field: Qt keeps the prompt
    // The prompt as laid out for a line of this width (elided to it) in the field's font.
    std::unique_ptr<QTextLayout> layout_;
    int laidOutWidth_ = -1;
    QFont laidOutFont_;
    QRectF ink_;  // the prompt's glyphs, from the line's left
    struct TPictureKey {
        QImage::Format format = QImage::Format_Invalid;
        QSize size;
        qint64 state = 0, palette = 0;
        std::array<int, 4> frame{};  // the panel's line widths, features and shape
        QRgb placeholder = 0, base = 0;
        const QStyle* style = nullptr;
        QFont font;
        QRect clip, line;
        QPointF at;
        int laidOut = -1;
        bool operator==(const TPictureKey&) const = default;
    };
    TPictureKey pictureKey_;
    QImage picture_;
    QRect pictureAt_;
};

}  // namespace trovela
