/*
 * Wraps a modal QProgressDialog for work done on the window thread: each Step updates it, lets
 * waiting events run, and reports whether the user has cancelled.
 */
#include "database/ProgressWindow.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace trovela {

TProgressWindow::TProgressWindow(QWidget* parent, const QString& caption)
    : dialog_(new QProgressDialog(parent)) {
    dialog_->setWindowTitle(caption);
    dialog_->setCancelButtonText("Przerwij");
    dialog_->setRange(0, 100);
    dialog_->setMinimumDuration(0);
    // At 100 the dialog would otherwise reset and hide itself, although more steps may follow.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumWidth(420);
    dialog_->setValue(0);
    dialog_->show();
}

TProgressWindow::~TProgressWindow() {
    dialog_->hide();
    // Deletion waits for the event loop, so events still under way don't meet a destroyed dialog.
    dialog_->deleteLater();
}

bool TProgressWindow::Step(const QString& text, int percent) {
    if (text != text_) {
        text_ = text;
        dialog_->setLabelText(text);
    }
    return Step(percent);
}

bool TProgressWindow::Step(int percent) {
    dialog_->setValue(qBound(0, percent, 100));
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

bool TProgressWindow::Cancelled() const { return dialog_->wasCanceled(); }

}  // namespace trovela
