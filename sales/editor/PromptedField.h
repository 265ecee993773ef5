#pragma once
// An entry field with a grey prompt while it is empty (the line entry's code field), drawn from a
// layout made once for the prompt, the field's font and its width, where Qt lays the prompt out
// again at every paint of the empty field (the code field is empty and repainted at every line
// added). The pixels are Qt's own: the same glyphs at the same place in the placeholder colour,
// over the field as Qt paints it without the prompt.
// Where the field's cursor could stand on the prompt's ink (a prompt drawn under the cursor,
// which Qt draws over it), where the prompt is not laid out from the left (a field aligned
// otherwise, a right-to-left one), where the field has actions beside its text, and once an input
// method composes in it, the prompt is Qt's placeholder, painted by Qt.
#include <QFont>
#include <QLineEdit>
#include <QString>
#include <QTextLayout>
#include <memory>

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
    void LayOut(int width);

    QString prompt_;
    bool byQt_ = true;
    bool composed_ = false;  // an input method composed in the field: Qt keeps the prompt
    // The prompt as laid out for a line of this width (elided to it) in the field's font.
    std::unique_ptr<QTextLayout> layout_;
    int laidOutWidth_ = -1;
    QFont laidOutFont_;
    QRectF ink_;  // the prompt's glyphs, from the line's left
};

}  // namespace trovela
