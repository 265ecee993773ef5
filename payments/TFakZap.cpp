/*
 * Shows one document's value and what has been paid on it, takes an amount and a date, and hands
 * both back to the caller, which does the recording. Filling comes first, then the modal show, and
 * the results are read after an accepted close. The dialog itself writes nothing to the database.
 * The labels double as its state: the remaining amount is computed from their displayed text, so
 * they must be filled before the payment field.
 */
#include "payments/TFakZap.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "core/DateDisplay.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "payments/PaymentAtSave.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
// Reads an amount back from a label's displayed text; text that does not parse counts as 0.
double LabelMoney(const QLabel* l) { return RoundTo(2, ParseTypedNumber(l->text()).value_or(0)); }
}  // namespace

TFakZap::TFakZap(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("FakZap");
    setWindowTitle("Wpłaty");
    SetTitle("Wprowadzenie zapłaty");
    setWindowTitle("Wpłaty");

    Lfv = AddRow("Nr Rejestru", new QLabel(this));
    Lfv->setObjectName("Lfv");
    Enr = AddLineEdit("Nr faktury");
    Enr->setObjectName("Enr");
    Enr->setReadOnly(true);
    Lk = AddRow("", new QLabel(this));
    Lk->setObjectName("Lk");
    Lk->setStyleSheet("color: red");
    Lk->hide();
    auto* valueRow = new QHBoxLayout;
    Lwa = new QLabel("0,00", this);
    Lwa->setObjectName("Lwa");
    Lwal = new QLabel(this);
    Lwal->setObjectName("Lwal");
    valueRow->addWidget(Lwa, 1);
    valueRow->addWidget(Lwal);
    Form()->addRow("Wartość faktury", valueRow);
    Lwp = AddRow("Wcześniejsze wpłaty", new QLabel("0,00", this));
    Lwp->setObjectName("Lwp");
    Ekw = AddLineEdit("WPŁATA");
    Ekw->setObjectName("Ekw");
    Ekw->setAlignment(Qt::AlignRight);
    MakeNumberField(Ekw);
    MarkInputField(Ekw);
    Lzo = AddRow("Do zapłaty", new QLabel("0,00", this));
    Lzo->setObjectName("Lzo");
    Lzo->setStyleSheet("color: red");
    DTP = AddDateEdit("Data wpłaty");
    DTP->setObjectName("DTP");
    ShowDatesInPolish(DTP);
    M1 = AddMemo(" Dane klienta ", 4);
    M1->setObjectName("M1");
    M1->setReadOnly(true);

    Bcof = new QPushButton("Cofnij wpłatę", this);
    Bcof->setObjectName("Bcof");
    Bpp = new QPushButton("Drukuj  Polecenie Przelewu", this);
    Bpp->setObjectName("Bpp");
    for (QPushButton* b : {Bcof, Bpp}) {
        // Without this, Enter pressed in a field could trigger one of these buttons, and the undo
        // saves at once.
        b->setAutoDefault(false);
        ButtonBar->insertWidget(0, b);
    }
    Bzap->setObjectName("BZap");
    Bkon->setText("   Zakończ");
    connect(Ekw, &QLineEdit::textChanged, this, [this] { RecomputeRest(); });
    connect(Bcof, &QPushButton::clicked, this, [this] { BcofClick(); });
    connect(Bpp, &QPushButton::clicked, this, [this] { BppClick(); });
    // Set after the connection above, so the change already runs RecomputeRest; the three amount
    // labels must exist by then.
    Ekw->setText(FormatAmount(0.0));
}

// A false return comes before any control or DocID is changed, so the dialog must not be shown
// then: it would still hold the previous document.
bool TFakZap::PrepareSalesDocument(const QString& id) {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT NrR, Wart, Zap, Wal, Nazw, Nazw2, Kodp, Mias, Ulic FROM " +
                       Tab("faktury") + " WHERE ID = ?",
                   {id})) {
        ShowNotice(LastExecError);
        return false;
    }
    if (ds.Eof()) {
        ShowNotice("Nie znaleziono dokumentu");
        return false;
    }
    DocID = id;
    TransferKind = "ZAPFAK";
    const QString nrR = ds.Str("NrR");
    Lfv->setText(nrR);
    Enr->setText(nrR);
    const double wart = VariantRound2(ds.Field("Wart")), zap = VariantRound2(ds.Field("Zap"));
    Lwa->setText(FormatAmount(ds.Field("Wart")));
    Lwal->setText(ds.Str("Wal"));
    Lwp->setText(FormatAmount(ds.Field("Zap")));
    M1->setPlainText(QStringList{ds.Str("Nazw"), ds.Str("Nazw2"),
                                 ds.Str("Kodp") + " " + ds.Str("Mias"), ds.Str("Ulic")}
                         .join('\n'));
    ds.Close();
    // The correction issued to this document.
    TDataSet k;
    // Stays empty when the query fails or finds nothing; the red label is then hidden and the
    // preparation still succeeds.
    QString correction;
    if (OpenQuery(
            k,
            "SELECT TOP 1 NrR FROM " + Tab("faktury") + " WHERE NrK = ? AND Anul <> ? ORDER BY NrR",
            {nrR, QString("")}) &&
        !k.Eof())
        correction = k.Str("NrR");
    Lk->setText(correction);
    Lk->setVisible(!correction.isEmpty());
    // A value of 100,00 with 30,00 already paid proposes 70,00; an overpaid document proposes a
    // negative amount.
    Ekw->setText(FormatAmount(RoundTo(2, wart - zap)));
    Lzo->setText(FormatAmount(0.0));
    return true;
}

// Runs after the preparation, so the date starts at today on every show, and the selected proposal
// is replaced by the first typed digit.
void TFakZap::FormShow() {
    DTP->setDate(QDate::currentDate());
    RecomputeRest();
    Ekw->setFocus();
    Ekw->selectAll();
}

// With value 100,00, earlier payments 30,00 and 50,00 typed, 20,00 remains; paying too much shows
// a negative rest.
void TFakZap::RecomputeRest() {
    const double now = RoundTo(2, FieldNumber(Ekw));
    Lzo->setText(FormatAmount(RoundTo(2, LabelMoney(Lwa) - LabelMoney(Lwp) - now)));
}

double TFakZap::PaymentNow() const { return RoundTo(2, FieldNumber(Ekw)); }
QString TFakZap::PaymentDate() const { return DTP->date().toString("yyyyMMdd"); }

void TFakZap::BzapClick() {
    // A failed check leaves the dialog open with nothing saved.
    if (!CheckNumberFields({Ekw})) return;
    CloseSaved();
}

// Undoing is a payment of the opposite sign: with 30,00 paid so far it enters -30,00, which brings
// the paid amount to zero once the caller adds it.
void TFakZap::BcofClick() {
    Ekw->setText(FormatAmount(-LabelMoney(Lwp)));
    BzapClick();
}

void TFakZap::BppClick() { PrintTransferOrder(DocID, TransferKind); }

// The payment and date fields are left uncleared, because the caller reads them after the dialog
// has closed.
void TFakZap::done(int result) {
    TEntryDialog::done(result);
    Enr->clear();
    M1->clear();
}

bool PaySalesDocumentQuickly(const QString& docId) {
    auto* f = EnsureForm<TFakZap>();
    if (!f || !f->PrepareSalesDocument(docId)) return false;
    if (ShowModal(f) != QDialog::Accepted) return false;
    const QString r = RecordQuickPayment("SP", docId, f->PaymentNow(), f->PaymentDate());
    if (r == "OK") return true;
    if (r != "Nie znaleziono dokumentu") ShowNotice(r);
    return false;
}

}  // namespace trovela
