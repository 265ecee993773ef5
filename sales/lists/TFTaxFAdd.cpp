/*
 * Lays out a form for the traveller's details and closes it as accepted once a surname and a
 * passport number are present. It saves nothing itself: the fields are public members, so the
 * caller fills and reads them.
 */
#include "sales/lists/TFTaxFAdd.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Ui.h"

namespace trovela {

TFTaxFAdd::TFTaxFAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFTaxFAdd");
    setWindowTitle("Tax - Free");
    auto* body = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [&](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    Efa = edit("Efa", "Faktura, Paragon");
    // The user can't type here; the text has to be set from code.
    Efa->setReadOnly(true);
    Etfn = edit("Etfn", "Nazwisko");
    Etfi = edit("Etfi", "Imię");
    Etfa = edit("Etfa", "Adres");
    Etfk = edit("Etfk", "Kraj");
    Etfp = edit("Etfp", "Paszport");
    Etfw = edit("Etfw", "Wydany");
    body->addLayout(form);
    CBTFn = new QCheckBox("Drukować bez tła (na gotowym blankiecie)", this);
    CBTFn->setObjectName("CBTFn");
    body->addWidget(CBTFn);
    auto* buttons = new QHBoxLayout;
    auto* Bzap = new QPushButton("Zapisz", this);
    Bzap->setObjectName("Bzap");
    auto* Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    // Without this, Enter in a text field would press one of the buttons, because QDialog makes
    // its push buttons auto-default.
    for (QPushButton* b : {Bzap, Bkon}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    body->addLayout(buttons);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

void TFTaxFAdd::BzapClick() {
    // Spaces alone count as empty, but the text is only tested trimmed and stays in the field as
    // typed.
    if (Etfn->text().trimmed().isEmpty()) return MH("Wprowadź nazwisko", Etfn);
    if (Etfp->text().trimmed().isEmpty()) return MH("Wprowadź numer paszportu", Etfp);
    accept();
}

}  // namespace trovela
