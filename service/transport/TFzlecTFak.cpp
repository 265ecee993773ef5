/*
 * Gathers what is needed to invoice a transport order and leaves it in public widgets. The
 * constructor builds the grid, fills the currencies and wires the buttons, while the VAT rates
 * wait for the first show. ShowClient turns a short name into ClientID and the label beside it.
 * The rate, its date and its table number can be typed or brought back together by PickRate, and
 * BkurpClick copies the three as they then stand into the line's description. Accepting checks and
 * stores nothing, so the entries must be read and parsed after the dialog closes.
 */
#include "service/transport/TFzlecTFak.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Db.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "service/transport/TransportOrder.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

TFzlecTFak::TFzlecTFak(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wystaw");
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel("<b> Wystaw</b>"), 0, 0);
    CBco = new QComboBox;
    CBco->setObjectName("CBco");
    CBco->addItems({"Fakturę VAT", "Fakturę Exportową (WDT)", "Rachunek"});
    g->addWidget(CBco, 0, 1, 1, 3);
    HL = new QLabel;
    HL->setObjectName("HL");
    HL->setTextFormat(Qt::RichText);
    g->addWidget(new QLabel("Dotyczy"), 1, 0);
    g->addWidget(HL, 1, 1, 1, 3);
    Ealias = new QLineEdit;
    Ealias->setObjectName("Ealias");
    Ealias->setReadOnly(true);
    La = new QLabel;
    La->setObjectName("La");
    La->setTextFormat(Qt::PlainText);
    g->addWidget(new QLabel("Dla"), 2, 0);
    g->addWidget(Ealias, 2, 1);
    g->addWidget(La, 2, 2, 1, 2);
    Ewa = new QLineEdit;
    Ewa->setObjectName("Ewa");
    CBwal = new QComboBox;
    CBwal->setObjectName("CBwal");
    auto* sw = new TLinkLabel;
    sw->setObjectName("LdodWAL");
    sw->setText(HtmlLink("SW", "SW"));
    g->addWidget(new QLabel("Wartość"), 3, 0);
    g->addWidget(Ewa, 3, 1);
    g->addWidget(CBwal, 3, 2);
    g->addWidget(sw, 3, 3);
    Ekur = new QLineEdit("1");
    Ekur->setObjectName("Ekur");
    B1xkurs = new QPushButton("1/x");
    B1xkurs->setObjectName("B1xkurs");
    Bkursy = new QPushButton("Kursy");
    Bkursy->setObjectName("AdvGlassButton2");
    g->addWidget(new QLabel("Po kursie"), 4, 0);
    g->addWidget(Ekur, 4, 1);
    g->addWidget(B1xkurs, 4, 2);
    g->addWidget(Bkursy, 4, 3);
    DTwyc = new QDateEdit(QDate::currentDate());
    DTwyc->setObjectName("DTwyc");
    DTwyc->setCalendarPopup(true);
    Lda = new QLabel;
    Lda->setObjectName("Lda");
    // Starts hidden, like EPKW below, and no method of this class shows either one; that is left
    // to code using the public pointers.
    Lda->hide();
    g->addWidget(new QLabel("Z dnia"), 5, 0);
    g->addWidget(DTwyc, 5, 1);
    g->addWidget(Lda, 5, 2, 1, 2);
    ENBP = new QLineEdit;
    ENBP->setObjectName("ENBP");
    ENBP->setMaxLength(40);
    g->addWidget(new QLabel("Tabela NBP"), 6, 0);
    g->addWidget(ENBP, 6, 1, 1, 3);
    Mpo = new QPlainTextEdit;
    Mpo->setObjectName("Mpo");
    Bkurp = new QPushButton("Wstaw kurs do opisu pozycji");
    Bkurp->setObjectName("Bkurp");
    g->addWidget(new QLabel("Pozycja"), 7, 0);
    g->addWidget(Mpo, 7, 1, 1, 3);
    g->addWidget(Bkurp, 8, 1, 1, 3);
    CBsv = new QComboBox;
    CBsv->setObjectName("CBsv");
    EPKW = new QLineEdit;
    EPKW->setObjectName("EPKW");
    EPKW->setMaxLength(40);
    EPKW->hide();
    g->addWidget(new QLabel("VAT"), 9, 0);
    g->addWidget(CBsv, 9, 1);
    g->addWidget(EPKW, 9, 2);
    Bwyst = new QPushButton("F12- Wystaw");
    Bwyst->setObjectName("Bwyst");
    Bkon = new QPushButton("   Zamknij");
    Bkon->setObjectName("Bkon");
    g->addWidget(Bwyst, 10, 2);
    g->addWidget(Bkon, 10, 3);
    if (dane) dane->FillDictionaryCombo(CBwal, "SW");
    // Accepts without parsing Ewa or Ekur, so either may still hold text that is no number.
    connect(Bwyst, &QPushButton::clicked, this, [this] { accept(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(B1xkurs, &QPushButton::clicked, this, [this] { B1xkursClick(); });
    connect(Bkurp, &QPushButton::clicked, this, [this] { BkurpClick(); });
    connect(Bkursy, &QPushButton::clicked, this, [this] { PickRate(); });
    connect(sw, &TLinkLabel::LinkClicked, this, [this] {
        QDialog* f = EnsureForm("TFwal");
        if (!f) return ShowNotice(NotAvailableText("WAL"));
        ShowModal(f);
        // Read after the currency form closes but before the refill, so that the choice can be put
        // back by its text; an index could point at another currency once the list has changed.
        const QString current = CBwal->currentText();
        if (dane) dane->FillDictionaryCombo(CBwal, "SW");
        SetComboText(CBwal, current);
    });
}

void TFzlecTFak::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The count test keeps a second show from refilling the list and losing the chosen rate. A
    // list still empty is tried again at the next show.
    if (dane && CBsv->count() == 0) dane->FillVatRateCombo(CBsv);
}

void TFzlecTFak::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) return accept();
    QDialog::keyPressEvent(e);
}

void TFzlecTFak::ShowClient(const QString& alias) {
    // Emptied before the lookup, so that an empty or unknown short name, or a failed query, cannot
    // leave the previous client in place.
    La->setText(QString());
    ClientID.clear();
    TDataSet ds;
    if (alias.isEmpty() ||
        !OpenQuery(ds, "SELECT ID, Nazw FROM " + Tab("klienci") +
                           " WHERE Alias = ? AND Anul <> 'T' ORDER BY ID",
                   {alias}) ||
        ds.Eof())
        return;
    ClientID = ds.Str("ID");
    La->setText(VariantToStrApos(ds.Field("Nazw")));
}

void TFzlecTFak::B1xkursClick() {
    // Text that is no number counts as 0 and gets the same notice as a zero rate. The result keeps
    // four places, so a second click need not restore the first rate: 3 gives 0.3333, which gives
    // 3.0003.
    const std::optional<double> r = InvertedRate(ParseTypedNumber(Ekur->text()).value_or(0));
    if (!r) return ShowNotice("Kurs musi być różny od zera");
    Ekur->setText(FormatGrouped4(*r).remove(ThousandsSeparator));
}

void TFzlecTFak::BkurpClick() {
    // Adds a new paragraph at each click and leaves earlier ones alone, so a rate changed
    // afterwards does not alter text already inserted.
    Mpo->appendPlainText("Wyliczono wg kursu " + Ekur->text() + "  dn. " +
                         DTwyc->date().toString("dd-MM-yyyy") + "  tabela NBP " + ENBP->text());
}

void TFzlecTFak::PickRate() {
    QDialog* f = EnsureForm("TFwal");
    if (!f) return ShowNotice(NotAvailableText("WAL"));
    // The currency and date must be set before the form is shown modally, since the picked values
    // are read only once it has closed.
    SetField(f, "PickCurrency", CBwal->currentText());
    SetField(f, "PickDate", DTwyc->date().toString("yyyyMMdd"));
    // Leaving the form without accepting keeps the rate, date and table number as they were.
    if (ShowModal(f) != QDialog::Accepted) return;
    const double rate = RoundTo(4, VariantToFloat(Field(f, "PickedRate")));
    Ekur->setText(FormatGrouped4(rate).remove(ThousandsSeparator));
    // Only the first eight characters count, so "20240315 1200" gives 15 March 2024. A text that
    // is no date leaves DTwyc alone, though the rate and table number are still replaced.
    const QDate d = QDate::fromString(VariantToStr(Field(f, "PickedRateDate")).left(8), "yyyyMMdd");
    if (d.isValid()) DTwyc->setDate(d);
    ENBP->setText(VariantToStr(Field(f, "PickedTableNo")));
}

QString TFzlecTFak::KindCode() const {
    // Tied to the order in which the constructor adds the items to CBco; moving one there changes
    // the code returned here. An empty selection (index -1) also gives "VAT".
    switch (CBco->currentIndex()) {
    case 1: return "EXP";
    case 2: return "RAC";
    default: return "VAT";
    }
}

}  // namespace trovela
