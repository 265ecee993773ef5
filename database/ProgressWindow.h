#pragma once
// The progress window of long maintenance work: a caption, the step's text, a bar and the button
// "Przerwij". The work runs on the window thread and calls Step between its pieces, which lets the
// program process its messages and answers false once the user asked to stop.
#include <QString>

class QProgressDialog;
class QWidget;

namespace trovela {

class TProgressWindow {
  public:
    TProgressWindow(QWidget* parent, const QString& caption);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    // Shows the text and the percentage (0..100); false once "Przerwij" has been pressed.
    bool Step(const QString& text, int percent);
    bool Step(int percent);
    bool Cancelled() const;
    // The window (for the tests, which press its button).
    QProgressDialog* Dialog() const { return dialog_; }

  private:
    QProgressDialog* dialog_;
    QString text_;
};

}  // namespace trovela
