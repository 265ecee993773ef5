/*
 * Builds the tax-free dialog in code and lets it close with mrOk once a surname is given. Mode
 * must be set before the dialog is shown, because showEvent reads it to decide whether the
 * traveller's fields start empty. After the result the caller reads the line edits directly.
 */
#include "sales/editor/TFTaxFAdd.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Ui.h"

namespace trovela {

TFTaxFAdd::TFTaxFAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFTaxFAdd");
    setWindowTitle("Tax - Free");
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b>Tax - Free</b>", this));
    auto* form = new QFormLayout;
    auto edit = [&](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    Efa = edit("Efa", "Faktura, Paragon");
    Efa->setReadOnly(true);
    Etfn = edit("Etfn", "Nazwisko");
    Etfi = edit("Etfi", "Imię");
    Etfa = edit("Etfa", "Adres");
    Etfk = edit("Etfk", "Kraj");
    Etfp = edit("Etfp", "Paszport");
    Etfw = edit("Etfw", "Wydany");
    body->addLayout(form);
    CBTFn = new QCheckBox(this);
    CBTFn->setObjectName("CBTFn");
    auto* printLabel = new QLabel(
        "Drukować bez tła (<FONT color=\"#FF8040\">na gotowym blankiecie</FONT>)", this);
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(CBTFn);
    printRow->addWidget(printLabel, 1);
    body->addLayout(printRow);
    Bzap = new QPushButton("F12 - Wystaw", this);
    Bzap->setObjectName("Bzap");
    // Otherwise Enter in a line edit would press this button as the dialog's default.
    Bzap->setAutoDefault(false);
    body->addWidget(Bzap);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
}

void TFTaxFAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Efa is not in the list: it is read-only, so its text comes from code and a clear here would
    // lose a number set before the show.
    if (Mode == "N")
        for (QLineEdit* e : {Etfn, Etfi, Etfa, Etfk, Etfp, Etfw}) e->clear();
    Etfn->setFocus();
}

void TFTaxFAdd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) return BzapClick();
    if (event->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(event);
}

void TFTaxFAdd::BzapClick() {
    // Blanks alone count as no surname; the other fields may stay empty.
    if (Etfn->text().trimmed().isEmpty()) return ShowNotice("Należy wprowadzić nazwisko");
    done(mrOk);
}

}  // namespace trovela
