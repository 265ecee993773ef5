/*
 * Shows one consignment card and writes the edited fields back to it. GoodsId has to be set before
 * the dialog is shown, since each showing fills the dictionaries, loads the card by that id and
 * sets Status from its state. Typing in a price or the commission recalculates a dependent price.
 * Saving is open to state 1 alone: it loads the card again, lays the edited fields over it, stores
 * it and closes the dialog.
 */
#include "sales/quick/TFTowarAddK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "sales/quick/ConsignmentItem.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// Empty or unreadable text counts as 0; BDodClick checks the number fields before it relies on
// this.
double Num(const QLineEdit* e) { return ParseTypedNumber(e->text()).value_or(0); }
using named::Named;
}  // namespace

TFTowarAddK::TFTowarAddK(QWidget* parent) : QDialog(parent) {
    setObjectName("TFTowarAddK");
    setWindowTitle("Pozycja w Kartotece komisu");
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b>Pozycja</b>", this));
    auto* cols = new QHBoxLayout;
    auto* basic = new QFormLayout;
    Enazw = Named(new QLineEdit(this), "Enazw");
    CB1W = Named(new QCheckBox("1 linijka", this), "CB1W");
    Ekod = Named(new QLineEdit(this), "Ekod");
    CBgr = Named(new QComboBox(this), "CBgr");
    CBsv = Named(new QComboBox(this), "CBsv");
    Epkw = Named(new QLineEdit(this), "Epkw");
    Ec = Named(new QLineEdit("0,00", this), "Ec");
    Eck = Named(new QLineEdit("0,00", this), "Eck");
    CBJM = Named(new QComboBox(this), "CBJM");
    CBJM->setEditable(true);
    basic->addRow(new QLabel("Dane podstawowe", this));
    basic->addRow("Nazwa", Enazw);
    basic->addRow("", CB1W);
    basic->addRow("Nadany kod towaru", Ekod);
    basic->addRow("Grupa", CBgr);
    basic->addRow("VAT", CBsv);
    basic->addRow("PKWiU", Epkw);
    basic->addRow("Cena sprzedaży", Ec);
    basic->addRow("Cena nabycia", Eck);
    basic->addRow("JM", CBJM);
    cols->addLayout(basic);
    auto* store = new QFormLayout;
    CBm = Named(new QComboBox(this), "CBm");
    Epz = Named(new QLineEdit(this), "Epz");
    Ero = Named(new QLineEdit(this), "Ero");
    Ei = Named(new QLineEdit(this), "Ei");
    // These quantities come from the card for display and are not copied back on saving.
    for (QLineEdit* e : {Epz, Ero, Ei}) e->setReadOnly(true);
    Elok = Named(new QLineEdit(this), "Elok");
    store->addRow(new QLabel("Magazyn", this));
    store->addRow("Magazyn", CBm);
    store->addRow("Przyjęto w komis", Epz);
    store->addRow("Sprzedano", Ero);
    store->addRow("Stan", Ei);
    store->addRow("Lokalizacja w mag.", Elok);
    store->addRow(new QLabel("Warunki", this));
    Eprow = Named(new QLineEdit("0", this), "Eprow");
    Ekwyc = Named(new QLineEdit(this), "Ekwyc");
    Eczas = Named(new QLineEdit(this), "Eczas");
    Epdni = Named(new QLineEdit(this), "Epdni");
    Epmax = Named(new QLineEdit(this), "Epmax");
    Eppro = Named(new QLineEdit(this), "Eppro");
    Eprze = Named(new QLineEdit(this), "Eprze");
    Eprze->setReadOnly(true);
    CBrcen = Named(new QComboBox(this), "CBrcen");
    CBrcen->addItems({"nabycia", "sprzedaży"});
    store->addRow("Prowizja od sprzedaży", Eprow);
    store->addRow("Koszt wycofania towaru", Ekwyc);
    store->addRow("Czas trwania umowy", Eczas);
    store->addRow("Towar ulega przecenie co", Epdni);
    store->addRow("Maksymalna liczba przecen", Epmax);
    store->addRow("Przecena zmniejsza cenę o", Eppro);
    store->addRow("Liczba przecen", Eprze);
    store->addRow("Zmieniaj cenę", CBrcen);
    cols->addLayout(store);
    body->addLayout(cols);
    // The contract terms below are left as free text, because they are stored in the card's terms
    // text as typed.
    for (QLineEdit* e : {Ec, Eck, Eprow}) MakeNumberField(e);
    STstan = Named(new QLabel(this), "STstan");
    auto* buttons = new QHBoxLayout;
    BDod = Named(new QPushButton("F12 - Zapisz", this), "BDod");
    Bkon = Named(new QPushButton("   Zakończ", this), "Bkon");
    buttons->addWidget(new QLabel("Status", this));
    buttons->addWidget(STstan, 1);
    buttons->addWidget(BDod);
    buttons->addWidget(Bkon);
    body->addLayout(buttons);
    connect(BDod, &QPushButton::clicked, this, [this] { BDodClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    // textEdited is not sent for setText, so filling the fields from the card recalculates
    // nothing.
    connect(Ec, &QLineEdit::textEdited, this, [this] { RecalculatePrices(); });
    connect(Eprow, &QLineEdit::textEdited, this, [this] { RecalculatePrices(); });
    connect(Eck, &QLineEdit::textEdited, this, [this] { EckChange(); });
}

void TFTowarAddK::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show event, such as restoring a minimised window, must not load the card again
    // over what the user has typed.
    if (!event->spontaneous()) FormShow();
}

void TFTowarAddK::FormShow() {
    // The dictionaries have to be filled before the card is shown, because findText below can
    // select just the entries already present.
    if (dane) {
        dane->FillDictionaryCombo(CBJM, "JM");
        dane->FillDictionaryCombo(CBsv, "SV");
        dane->FillDictionaryCombo(CBgr, "GT");
        dane->FillDictionaryCombo(CBm, "MG");
    }
    CBm->setVisible(MultiWarehouse == "T");
    TConsignmentCard c;
    if (!DM1 || !LoadConsignmentCard(GoodsId, c)) {
        BDod->setEnabled(false);
        return ShowNotice("Nie znaleziono pozycji");
    }
    Ekod->setText(c.Kod);
    Enazw->setText(c.Nazw);
    CBgr->setCurrentIndex(CBgr->findText(c.Gr));
    // The unit box is editable, so it can show a unit the dictionary lacks. CBgr and CBm show no
    // selection in that case.
    CBJM->setCurrentText(c.JM);
    Epkw->setText(c.PKW);
    Ec->setText(FormatAmount(c.CB1));
    Eck->setText(FormatAmount(c.CzB));
    CBm->setCurrentIndex(CBm->findText(c.Mag));
    Epz->setText(FormatQuantity(c.PZ));
    Ero->setText(FormatQuantity(c.RO));
    Ei->setText(FormatQuantity(c.STAN));
    Elok->setText(c.lokm);
    Eprow->setText(QString::number(c.na1));
    // Five terms are parsed out of Nazw2, while the commission and the number of markdowns have
    // fields of their own, na1 and na2.
    const TConsignmentItemTerms t = ReadConsignmentTerms(c.Nazw2);
    Ekwyc->setText(t.withdrawal);
    Eczas->setText(t.duration);
    Epdni->setText(t.markdownDays);
    Epmax->setText(t.markdownMax);
    Eppro->setText(t.markdownPercent);
    Eprze->setText(QString::number(c.na2));
    // Kept for BDodClick, which F12 reaches even when the button is disabled.
    Status = c.state;
    STstan->setText(ConsignmentStateText(c.state));
    BDod->setEnabled(c.state == 1);
}

// Called for a typed sale price or commission. With index 1 of CBrcen the sale price is the one
// recalculated and written back, otherwise the purchase price.
void TFTowarAddK::RecalculatePrices() {
    TConsignmentPrices p{Num(Ec), Num(Eck), Num(Eprow)};
    CommissionOrSaleChanged(p, CBrcen->currentIndex() == 1 ? FollowingPrice::Sale
                                                           : FollowingPrice::Purchase);
    if (CBrcen->currentIndex() == 1)
        Ec->setText(FormatAmount(p.sale));
    else
        Eck->setText(FormatAmount(p.purchase));
}

// The sale price follows a typed purchase price under either setting of CBrcen.
void TFTowarAddK::EckChange() {
    TConsignmentPrices p{Num(Ec), Num(Eck), Num(Eprow)};
    PurchaseChanged(p);
    Ec->setText(FormatAmount(p.sale));
}

void TFTowarAddK::BDodClick() {
    if (Status != 1) return ShowNotice("Pozycja " + ConsignmentStateText(Status));
    if (!CheckNumberFields({Ec, Eck, Eprow})) return;
    // The card is loaded afresh and just the fields below are replaced, so the quantities and the
    // other values go to the save as they are now, not as they were when the dialog opened.
    TConsignmentCard c;
    if (!LoadConsignmentCard(GoodsId, c)) return ShowNotice(LastExecError);
    c.Nazw = Enazw->text();
    c.Gr = CBgr->currentText();
    c.JM = CBJM->currentText();
    c.PKW = Epkw->text();
    c.CB1 = Num(Ec);
    c.CzB = Num(Eck);
    // An empty selection, as when the card's warehouse is not in the dictionary, keeps the
    // warehouse the card has.
    if (!CBm->currentText().isEmpty()) c.Mag = CBm->currentText();
    c.lokm = Elok->text();
    // The cast cuts the fraction off instead of rounding: a commission of 12.75 is stored as 12,
    // and that is what the field shows at the next opening.
    c.na1 = int(Num(Eprow));  // a whole number; the tag keeps the text typed
    c.Nazw2 = MakeConsignmentTerms({Eprow->text(), Ekwyc->text(), Eczas->text(), Epdni->text(),
                                    Epmax->text(), Eppro->text()});
    // On failure the dialog stays open with the user's text, so the save can be tried again.
    if (!SaveConsignmentCard(c)) return ShowNotice(LastExecError);
    accept();
}

void TFTowarAddK::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) return BDodClick();
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
