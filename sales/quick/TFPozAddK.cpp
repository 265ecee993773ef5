/*
 * Runs the small dialog in which one consigned item is entered or corrected before it becomes a
 * line. The constructor builds the widgets and loads the dictionaries, so the caller can fill the
 * fields before showing it. Typing in a price or in the commission recalculates a dependent price
 * at once. Saving checks the fields and closes the dialog with accept; nothing is written to the
 * database here, so the caller has to read the widgets afterwards.
 */
#include "sales/quick/TFPozAddK.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "sales/quick/ConsignmentItem.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// Text that gives no number counts as 0, so the recalculation can run while a field is still half
// typed.
double Num(const QLineEdit* e) { return ParseTypedNumber(e->text()).value_or(0); }
using named::Named;
}  // namespace

TFPozAddK::TFPozAddK(QWidget* parent) : QDialog(parent) {
    setObjectName("TFPozAddK");
    setWindowTitle("Pozycja");
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b>Pozycja</b>", this));
    auto* basic = new QFormLayout;
    body->addWidget(new QLabel("Dane podstawowe", this));
    Enazw = Named(new QLineEdit(this), "Enazw");
    Ekod = Named(new QLineEdit(this), "Ekod");
    CBm = Named(new QComboBox(this), "CBm");
    Epkw = Named(new QLineEdit(this), "Epkw");
    Ei = Named(new QLineEdit("1", this), "Ei");
    CBJM = Named(new QComboBox(this), "CBJM");
    CBJM->setEditable(true);
    Ec = Named(new QLineEdit("0,00", this), "Ec");
    CBsv = Named(new QComboBox(this), "CBsv");
    // CBsv has no row in the layout; left visible, it would be drawn over the dialog's top left
    // corner.
    CBsv->hide();
    basic->addRow("Nazwa", Enazw);
    basic->addRow("Nadany kod towaru", Ekod);
    basic->addRow("Magazyn", CBm);
    basic->addRow("PKWiU", Epkw);
    basic->addRow("Ilość", Ei);
    basic->addRow("JM", CBJM);
    basic->addRow("Cena", Ec);
    body->addLayout(basic);
    body->addWidget(new QLabel("Informacja ", this));
    auto* info = new QFormLayout;
    Est = Named(new QLineEdit(this), "Est");
    Est->setReadOnly(true);
    Elok = Named(new QLineEdit(this), "Elok");
    Eprze = Named(new QLineEdit(this), "Eprze");
    Eprze->setReadOnly(true);
    Eck = Named(new QLineEdit("0,00", this), "Eck");
    Eprow = Named(new QLineEdit("0", this), "Eprow");
    CBrcen = Named(new QComboBox(this), "CBrcen");
    CBrcen->addItems({"nabycia", "sprzedaży"});
    info->addRow("Stan w mag", Est);
    info->addRow("Lokalizacja w mag.", Elok);
    info->addRow("Liczba przecen", Eprze);
    info->addRow("Cena nabycia", Eck);
    info->addRow("Prowizja  %", Eprow);
    info->addRow("Zmieniaj cenę", CBrcen);
    body->addLayout(info);
    // The same four fields are checked in BDodClick; a new numeric field belongs in both lists.
    for (QLineEdit* e : {Ei, Ec, Eck, Eprow}) MakeNumberField(e);
    auto* buttons = new QHBoxLayout;
    BDod = Named(new QPushButton("F12 - Zapisz", this), "BDod");
    Bkon = Named(new QPushButton("   Zakończ", this), "Bkon");
    buttons->addWidget(BDod);
    buttons->addWidget(Bkon);
    body->addLayout(buttons);
    connect(BDod, &QPushButton::clicked, this, [this] { BDodClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    // textEdited reports typing but not setText, so neither the caller's filling nor a
    // recalculated price starts another recalculation.
    connect(Ec, &QLineEdit::textEdited, this, [this] { RecalculatePrices(); });
    connect(Eprow, &QLineEdit::textEdited, this, [this] { RecalculatePrices(); });
    connect(Eck, &QLineEdit::textEdited, this, [this] { EckChange(); });
    if (dane) {
        dane->FillDictionaryCombo(CBJM, "JM");
        dane->FillDictionaryCombo(CBsv, "SV");
        dane->FillDictionaryCombo(CBm, "MG");
    }
}

void TFPozAddK::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFPozAddK::FormShow() {
    CBm->setVisible(MultiWarehouse == "T");
    Enazw->setFocus();
}

// Recalculates after the sale price or the commission was typed. Index 1 of CBrcen lets the sale
// price follow; any other index, also -1, the purchase price. Just the price that follows is
// written back.
void TFPozAddK::RecalculatePrices() {
    TConsignmentPrices p{Num(Ec), Num(Eck), Num(Eprow)};
    CommissionOrSaleChanged(p, CBrcen->currentIndex() == 1 ? FollowingPrice::Sale
                                                           : FollowingPrice::Purchase);
    if (CBrcen->currentIndex() == 1)
        Ec->setText(FormatAmount(p.sale));
    else
        Eck->setText(FormatAmount(p.purchase));
}

// A typed purchase price changes the sale price whatever CBrcen says.
void TFPozAddK::EckChange() {
    TConsignmentPrices p{Num(Ec), Num(Eck), Num(Eprow)};
    PurchaseChanged(p);
    Ec->setText(FormatAmount(p.sale));
}

void TFPozAddK::BDodClick() {
    if (Enazw->text().trimmed().isEmpty()) return ShowNotice("Nie podano nazwy");
    // Num would read faulty text as 0, so the fields are checked before the caller can take their
    // values.
    if (!CheckNumberFields({Ei, Ec, Eck, Eprow})) return;
    accept();
}

void TFPozAddK::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) return BDodClick();
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
