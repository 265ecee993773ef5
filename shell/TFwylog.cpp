/*
 * Asks whether to log out, end the program or go back; each button sets Choice before it closes
 * the dialog. showEvent empties Choice first, so a dialog shown again doesn't repeat its last
 * answer.
 */
#include "shell/TFwylog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace trovela {

TFwylog::TFwylog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wyloguj");
    auto* row = new QHBoxLayout(this);
    Bwyl = new QPushButton("Wyloguj", this);
    Bwyl->setObjectName("Bwyl");
    Bzak = new QPushButton("Zakończ", this);
    Bzak->setObjectName("Bzak");
    Bzak->setToolTip("Esc");
    Bkon = new QPushButton("   Zamknij", this);
    Bkon->setObjectName("Bkon");
    for (QPushButton* b : {Bwyl, Bzak, Bkon}) {
        b->setMinimumHeight(48);
        row->addWidget(b);
    }
    Bzak->setDefault(true);
    connect(Bwyl, &QPushButton::clicked, this, &TFwylog::BwylClick);
    connect(Bzak, &QPushButton::clicked, this, &TFwylog::BzakClick);
    connect(Bkon, &QPushButton::clicked, this, &TFwylog::BkonClick);
}

void TFwylog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring the window must not wipe the choice or move the focus.
    if (event->spontaneous()) return;
    Choice.clear();
    Bzak->setFocus();
}

void TFwylog::BwylClick() {
    Choice = "L";
    accept();
}

void TFwylog::BzakClick() {
    Choice = "Z";
    accept();
}

void TFwylog::BkonClick() {
    Choice.clear();
    reject();
}

void TFwylog::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape and leave Choice empty. Here Escape counts as the Bzak
    // button, so the caller gets "Z".
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BzakClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
