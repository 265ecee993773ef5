/*
 * Routes the program's dialogs, hints, file choosers, link opening and wait cursor through one
 * replaceable backend object. The free functions at the end hold almost no logic: each fetches the
 * current backend with Ui() and passes its arguments on. If none has been set by then, one built
 * on Qt widgets is created. Another backend can thus answer the same calls without a window being
 * shown.
 */
#include "core/Ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolTip>
#include <QUrl>
#include <QWidget>

namespace trovela {

namespace {

// Owns the backend in use; null until the first Ui() or SetUiBackend call.
std::unique_ptr<UiBackend> g_backend;

// Brings forward every page (tab or stack) that holds the control, so a hint is seen.
void RevealControl(QWidget* w) {
    // Climbs from the control to its top-level parent, keeping the child it came through, since
    // that child is the page to show. A null control ends the loop at once.
    for (QWidget* child = w, *parent = w ? w->parentWidget() : nullptr; parent;
         child = parent, parent = parent->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            const int i = stack->indexOf(child);
            if (i >= 0) stack->setCurrentIndex(i);
            // A tab widget keeps its pages in an inner stack with the same indexes; setting the
            // index on the tab widget as well keeps its tab bar in step with the page.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
                if (i >= 0) tabs->setCurrentIndex(i);
            }
        }
    }
}

class QtUi final : public UiBackend {
public:
    void Notice(const QString& text) override {
        QMessageBox box(QMessageBox::Information, "UWAGA", text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }
    void ErrorBox(const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }
    int YesNo(const QString& text, bool defaultNo) override {
        QMessageBox box(QMessageBox::Question, "UWAGA", text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton* yes = box.addButton("Tak", QMessageBox::YesRole);
        QPushButton* no = box.addButton("Nie", QMessageBox::NoRole);
        box.setDefaultButton(defaultNo ? no : yes);
        // Esc or closing the window counts as "Nie", whichever button is the default, so only a
        // press of "Tak" gives mrYes.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? mrYes : mrNo;
    }
    void Hint(const QString& text, QWidget* at) override {
        if (text.isEmpty() || !at) {
            QToolTip::hideText();
            return;
        }
        // The page has to come forward first: a control on a hidden page could not show the focus
        // or the hint. The hint appears at the middle of the lower edge, for a control of 100 by
        // 20 at its point (50, 20).
        RevealControl(at);
        at->setFocus();
        QToolTip::showText(at->mapToGlobal(QPoint(at->width() / 2, at->height())), text, at);
    }
    std::optional<QString> Input(const QString& caption, const QString& prompt,
                                 const QString& value) override {
        bool ok = false;
        const QString t = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                                QLineEdit::Normal, value, &ok);
        // Keeps a cancelled dialog apart from an empty text that was confirmed.
        if (!ok) return std::nullopt;
        return t;
    }
    QString OpenFileName(const QString& caption, const QString& dir,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
    }
    QString SaveFileName(const QString& caption, const QString& file,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, file, filter);
    }
    QString DirectoryName(const QString& caption, const QString& dir) override {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
    }
    // Blocks until the dialog is closed; the dialog is not deleted here and stays with the caller.
    int Modal(QDialog* dialog) override { return dialog->exec(); }
    bool OpenUrl(const QString& url) override {
        // Anything without "://" or a leading "mailto:" is taken as a file path, because a path
        // with a drive letter would otherwise be parsed as an address whose scheme is that letter.
        const QUrl u = url.contains("://") || url.startsWith("mailto:", Qt::CaseInsensitive)
                           ? QUrl(url)
                           : QUrl::fromLocalFile(url);
        return QDesktopServices::openUrl(u);
    }
    // Qt stacks override cursors, so each switch on needs its own switch off; nested pairs keep
    // the wait cursor until the outermost ends.
    void BusyCursor(bool on) override {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
};

}  // namespace

// The previous backend is destroyed here, so a reference obtained from Ui() must not be kept
// across this call. Passing null makes the next Ui() create the Qt backend again.
void SetUiBackend(std::unique_ptr<UiBackend> backend) { g_backend = std::move(backend); }

UiBackend& Ui() {
    if (!g_backend) g_backend = MakeQtUiBackend();
    return *g_backend;
}

std::unique_ptr<UiBackend> MakeQtUiBackend() { return std::make_unique<QtUi>(); }

void ShowNotice(const QString& text) { Ui().Notice(text); }
void ShowErrorBox(const QString& caption, const QString& text) { Ui().ErrorBox(caption, text); }
int AskYesNo(const QString& text) { return Ui().YesNo(text, false); }
int AskYesNoDefaultNo(const QString& text) { return Ui().YesNo(text, true); }
void MH(const QString& text, QWidget* control) { Ui().Hint(text, control); }
// An empty text with no control takes the branch of Hint that only hides.
void HideMH() { Ui().Hint({}, nullptr); }
std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                const QString& value) {
    return Ui().Input(caption, prompt, value);
}
int ShowModal(QDialog* dialog) { return Ui().Modal(dialog); }
void BusyCursorOn() { Ui().BusyCursor(true); }
void BusyCursorOff() { Ui().BusyCursor(false); }
bool LStart(const QString& target) { return Ui().OpenUrl(target); }

// Only an exact "T" grants the right; an empty flag or "t" is refused. With `show` set to "T" the
// refusal is also announced, and with the Qt backend the call returns only after that box is
// closed.
bool HasRight(const QString& flag, const QString& show) {
    if (flag == "T") return true;
    if (show == "T") ShowNotice("Nie posiadasz odpowienich uprawnień.");
    return false;
}

}  // namespace trovela
