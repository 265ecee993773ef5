/*
 * Stands in for the user: what the program would show is recorded in the shared log and in a list
 * for its kind, and the answer is taken from the front of a queue or from a dialog handler. A test
 * therefore fills the queues before it triggers the action, in the order the boxes will appear.
 * When the script has run out, the test is marked failed but the call still returns a default, so
 * the code under test runs on to its end.
 */
#include "core/tests/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QMetaObject>

namespace trovela::test {

void ScriptedUi::Reset() {
    log.clear();
    notices.clear();
    questions.clear();
    hints.clear();
    errorCaptions.clear();
    lastHintWidget = nullptr;
    yesNoAnswers.clear();
    inputAnswers.clear();
    fileAnswers.clear();
    modalHandlers.clear();
    modalsShown.clear();
    openedUrls.clear();
    busyDepth = 0;
    // Leniency set by one test must not hide unexpected boxes in the next.
    allowUnscripted = false;
}

namespace {
void Unscripted(const ScriptedUi& ui, const QString& what, const QString& text) {
    if (ui.allowUnscripted) return;
    ADD_FAILURE() << "unexpected " << what.toStdString() << " (not scripted): "
                  << text.toStdString();
}
}  // namespace

void ScriptedUi::RejectModal(const QString& name) {
    // Replaces any handler already set under this name.
    modalHandlers[name] = [](QDialog*) { return int(QDialog::Rejected); };
}

void ScriptedUi::Answer(std::initializer_list<int> answers) {
    for (int a : answers) yesNoAnswers.push_back(a);
}

void ScriptedUi::Notice(const QString& text) {
    log << "notice: " + text;
    notices << text;
}

void ScriptedUi::ErrorBox(const QString& caption, const QString& text) {
    errorCaptions << caption;
    // Goes through Notice(), so the log shows an error box as "notice: " without its caption.
    Notice(text);
}

int ScriptedUi::YesNo(const QString& text, bool defaultNo) {
    log << "ask: " + text;
    questions << text;
    if (yesNoAnswers.empty()) Unscripted(*this, "question", text);
    // Stays at the default when the queue is empty, so an unscripted question and a queued
    // kDefaultAnswer end alike: mrNo if defaultNo is set, else mrYes.
    int a = kDefaultAnswer;
    if (!yesNoAnswers.empty()) {
        a = yesNoAnswers.front();
        yesNoAnswers.pop_front();
    }
    if (a == kDefaultAnswer) return defaultNo ? mrNo : mrYes;
    return a;
}

void ScriptedUi::Hint(const QString& text, QWidget* at) {
    // An empty hint leaves no trace, and lastHintWidget keeps the widget of the hint before it.
    if (text.isEmpty()) return;
    log << "hint: " + text;
    hints << text;
    lastHintWidget = at;
}

std::optional<QString> ScriptedUi::Input(const QString& caption, const QString& prompt,
                                         const QString& value) {
    log << "input: " + prompt;
    if (inputAnswers.empty()) {
        Unscripted(*this, "input box", caption + ": " + prompt);
        return std::nullopt;
    }
    // A queued nullopt is handed on like any other answer, so a test can script the "no value"
    // result without a failure.
    auto a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

// Open, save and folder dialogs draw on the same fileAnswers queue, so their answers must be
// queued in the order the dialogs come up, whatever their kind.
QString ScriptedUi::OpenFileName(const QString& caption, const QString&, const QString&) {
    log << "open file: " + caption;
    if (fileAnswers.empty()) {
        Unscripted(*this, "open file dialog", caption);
        return {};
    }
    const QString f = fileAnswers.front();
    fileAnswers.pop_front();
    return f;
}

QString ScriptedUi::SaveFileName(const QString& caption, const QString&, const QString&) {
    log << "save file: " + caption;
    if (fileAnswers.empty()) {
        Unscripted(*this, "save file dialog", caption);
        return {};
    }
    const QString f = fileAnswers.front();
    fileAnswers.pop_front();
    return f;
}

QString ScriptedUi::DirectoryName(const QString& caption, const QString&) {
    log << "directory: " + caption;
    if (fileAnswers.empty()) {
        Unscripted(*this, "folder dialog", caption);
        return {};
    }
    const QString f = fileAnswers.front();
    fileAnswers.pop_front();
    return f;
}

int ScriptedUi::Modal(QDialog* dialog) {
    const QString cls = dialog->metaObject()->className();
    // Qt's class name carries the namespace: "trovela::TSome" is looked up and recorded as
    // "TSome".
    const QString shortName = cls.section("::", -1);
    log << "modal: " + shortName;
    modalsShown << shortName;
    auto it = modalHandlers.find(shortName);
    if (it == modalHandlers.end()) it = modalHandlers.find(dialog->objectName());
    if (it == modalHandlers.end()) {
        Unscripted(*this, "dialog", shortName + " \"" + dialog->windowTitle() + "\"");
        return QDialog::Rejected;
    }
    // The dialog is shown without an event loop of its own; the handler must do the clicking, and
    // its return value, not the dialog's own result, is the answer.
    dialog->show();
    const int r = (*it)(dialog);
    dialog->hide();
    return r;
}

bool ScriptedUi::OpenUrl(const QString& url) {
    log << "open: " + url;
    openedUrls << url;
    return true;
}

}  // namespace trovela::test
