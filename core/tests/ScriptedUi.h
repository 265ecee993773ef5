#pragma once
// The scripted UI of the tests: records every text the program shows and answers from a script.
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "core/Ui.h"

namespace trovela::test {

class ScriptedUi final : public UiBackend {
public:
    // Everything shown, in order, as "notice: …", "ask: …", "hint: …", "input: …", "modal: …".
    QStringList log;
    QStringList notices;
    QStringList questions;
    QStringList hints;
    // The captions of the error boxes (their texts go to notices as well).
    QStringList errorCaptions;
    QPointer<QWidget> lastHintWidget;

    // Answers given in order. A question, input box or file dialog that finds its queue empty fails
    // the test (with its text) and takes the box's default; kDefaultAnswer in yesNoAnswers takes the
    // default on purpose. Set allowUnscripted to let a test take every default without a script.
    static constexpr int kDefaultAnswer = -1;
    bool allowUnscripted = false;
    std::deque<int> yesNoAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QString> fileAnswers;
    // Called for every modal dialog, by class name (then by object name); answers the result code.
    // A dialog with no handler fails the test (unless allowUnscripted) and is answered Rejected;
    // RejectModal scripts that answer on purpose.
    QMap<QString, std::function<int(QDialog*)>> modalHandlers;
    QStringList modalsShown;
    QStringList openedUrls;
    int busyDepth = 0;

    void Reset();
    QString LastNotice() const { return notices.isEmpty() ? QString() : notices.last(); }
    QString LastHint() const { return hints.isEmpty() ? QString() : hints.last(); }
    // Queues the answers of the coming questions.
    void Answer(std::initializer_list<int> answers);
    // Scripts the dialog (class or object name) to be closed with Rejected when shown.
    void RejectModal(const QString& name);

    void Notice(const QString& text) override;
    void ErrorBox(const QString& caption, const QString& text) override;
    int YesNo(const QString& text, bool defaultNo) override;
    void Hint(const QString& text, QWidget* at) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt,
                                 const QString& value) override;
    QString OpenFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& file,
                         const QString& filter) override;
    QString DirectoryName(const QString& caption, const QString& dir) override;
    int Modal(QDialog* dialog) override;
    bool OpenUrl(const QString& url) override;
    void BusyCursor(bool on) override { busyDepth += on ? 1 : -1; }
};

// The scripted UI installed for the whole test run (reset before every test).
ScriptedUi& TestUi();

}  // namespace trovela::test
