#pragma once
// The one seam between the program and the person at the screen. Every notice, question, hint,
// input box, file dialog and modal show goes through the installed UiBackend: the application
// installs the Qt one, tests install ScriptedUi (core/tests/ScriptedUi.h).
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace trovela {

// Button answers as the callers compare them.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

class UiBackend {
public:
    virtual ~UiBackend() = default;
    // Modal box captioned "UWAGA" with an information icon and OK.
    virtual void Notice(const QString& text) = 0;
    // Box with its own caption, an error icon and OK; by default the plain notice.
    virtual void ErrorBox(const QString& caption, const QString& text) { Notice(text); }
    // Yes/No box captioned "UWAGA"; answers mrYes or mrNo.
    virtual int YesNo(const QString& text, bool defaultNo) = 0;
    // The validation balloon pointing at a control; an empty text hides it.
    virtual void Hint(const QString& text, QWidget* at) = 0;
    // Input box; nullopt when cancelled.
    virtual std::optional<QString> Input(const QString& caption, const QString& prompt,
                                         const QString& value) = 0;
    // File dialogs; an empty text when cancelled.
    virtual QString OpenFileName(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& file,
                                 const QString& filter) = 0;
    virtual QString DirectoryName(const QString& caption, const QString& dir) = 0;
    // Shows the dialog modally; answers its result code (QDialog::Accepted = 1).
    virtual int Modal(QDialog* dialog) = 0;
    // Opens a document, folder, web page or "mailto:" address with the desktop's program.
    virtual bool OpenUrl(const QString& url) = 0;
    virtual void BusyCursor(bool on) = 0;
};

void SetUiBackend(std::unique_ptr<UiBackend> backend);
UiBackend& Ui();
// The Qt implementation, for the application.
std::unique_ptr<UiBackend> MakeQtUiBackend();

void ShowNotice(const QString& text);
void ShowErrorBox(const QString& caption, const QString& text);
int AskYesNo(const QString& text);
int AskYesNoDefaultNo(const QString& text);
// MH: shows a validation text at the control (after bringing its page forward).
void MH(const QString& text, QWidget* control);
void HideMH();
std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                const QString& value = {});
int ShowModal(QDialog* dialog);
void BusyCursorOn();
void BusyCursorOff();
// LStart: opens an address or file through the desktop.
bool LStart(const QString& target);

// Right check: true when the flag is "T"; otherwise, with show "T", the refusal notice first.
bool HasRight(const QString& flag, const QString& show = "T");

// Busy cursor for the life of a scope.
class BusyCursor {
public:
    BusyCursor() { BusyCursorOn(); }
    ~BusyCursor() { BusyCursorOff(); }
};

}  // namespace trovela
