/*
 * Lets the user pick whether an imported goods card takes its code from Symfonia's goods code or
 * its barcode. The choice lives only in the radio buttons; TFImport::ImportSymfoniaFile finds this
 * form by name and reads RBkk once the user has picked a file. The import button closes the dialog
 * and hands over to the import window.
 */
#include "exchange/import/TFImpSymfTOWopcje.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/FormFactory.h"

namespace trovela {

namespace {

QPushButton* Button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Shows the import window (not modal) and runs its operation there.
void RunOnImportWindow(const char* operation, const QString& argument = {}) {
    QDialog* w = EnsureForm("TFImport");
    // Without an import window the request ends silently.
    if (!w) return;
    w->show();
    w->raise();
    // An empty argument selects the call without parameters, so an operation that takes a string
    // must be given a non-empty one.
    if (argument.isEmpty()) CallMethod(w, operation);
    else CallMethod(w, operation, argument);
}

}  // namespace

TFImpSymfTOWopcje::TFImpSymfTOWopcje(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Opcje importu towarów z Symfonii");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Lh = new QLabel("Opcje importu kartoteki towarów z Symfonii", this);
    SBkon = Button(this, "SBkon", "Zakończ");
    top->addWidget(Lh, 1);
    top->addWidget(SBkon);
    body->addLayout(top);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("<b>Trovela</b>", this), 0, 0);
    grid->addWidget(new QLabel("<b>Symfonia</b>", this), 0, 2);
    grid->addWidget(new QLabel("Kod towaru", this), 1, 0);
    grid->addWidget(new QLabel("=", this), 1, 1);
    RBkod = new QRadioButton("Kod towaru", this);
    RBkod->setObjectName("RBkod");
    RBkod->setChecked(true);
    RBkk = new QRadioButton("Kod paskowy", this);
    RBkk->setObjectName("RBkk");
    grid->addWidget(RBkod, 1, 2);
    grid->addWidget(RBkk, 2, 2);
    body->addLayout(grid);
    Bimp = Button(this, "Bimp", "Importuj");
    body->addWidget(Bimp);
    connect(Bimp, &QPushButton::clicked, this, &TFImpSymfTOWopcje::BimpClick);
    connect(SBkon, &QPushButton::clicked, this, &TFImpSymfTOWopcje::SBkonClick);
}

// "T" selects the goods import; ImportSymfoniaFile looks at the barcode choice in that mode only.
void TFImpSymfTOWopcje::BimpClick() {
    close();
    RunOnImportWindow("ImportSymfoniaFile", "T");
}

void TFImpSymfTOWopcje::SBkonClick() { close(); }

}  // namespace trovela
