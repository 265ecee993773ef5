/*
 * Lets the user issue a receipt for the margin of a margin-scheme invoice. Prepare is to be called
 * before the dialog is shown, as it stores the invoice's id and fills in the amount, text and
 * rate; showEvent then loads the receipt registers. Each change of amount or rate passes through
 * N2Change, which renews the VAT shown. BzapClick gathers the fields for IssueMarginReceipt and
 * closes the dialog once the receipt is written.
 */
#include "sales/fiscal/TFfiskMar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "sales/fiscal/MarginReceipt.h"
#include "shell/Tdane.h"

namespace trovela {

TFfiskMar::TFfiskMar(QWidget* parent) : QDialog(parent) {
    setObjectName("TFfiskMar");
    setWindowTitle("VAT Marża");
    resize(520, 420);
    auto* main = new QVBoxLayout(this);
    auto* title = new QLabel("<b> Wystawienie paragonu z FV Marża</b>");
    main->addWidget(title);
    La = new QLabel;
    La->setObjectName("La");
    main->addWidget(La);
    auto* form = new QFormLayout;
    CBrpar = new QComboBox;
    CBrpar->setObjectName("CBrpar");
    form->addRow("Rejestr paragonu", CBrpar);
    DTpar = new QDateEdit(QDate::currentDate());
    DTpar->setObjectName("DTpar");
    DTpar->setCalendarPopup(true);
    form->addRow("Data wystawinia", DTpar);
    N2 = new QLineEdit;
    N2->setObjectName("N2");
    MakeNumberField(N2);
    form->addRow("Kwota brutto marży", N2);
    auto* vat = new QHBoxLayout;
    CBsv = new QComboBox;
    CBsv->setObjectName("CBsv");
    CBsv->addItems({VatLabelBasic, VatLabelPreferential, "0%"});
    V2 = new QLabel;
    V2->setObjectName("V2");
    vat->addWidget(CBsv);
    vat->addWidget(V2, 1);
    form->addRow("VAT", vat);
    Mt = new QPlainTextEdit;
    Mt->setObjectName("Mt");
    form->addRow("Treść", Mt);
    CBfisk = new QCheckBox("Fiskalizuj paragon");
    CBfisk->setObjectName("CBfisk");
    CBfisk->setChecked(true);
    form->addRow(CBfisk);
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    Bzap = new QPushButton("Wystaw paragon");
    Bzap->setObjectName("Bzap");
    Bkon = new QPushButton("   Zakończ");
    Bkon->setObjectName("Bkon");
    buttons->addStretch();
    buttons->addWidget(Bzap);
    buttons->addWidget(Bkon);
    main->addLayout(buttons);
    // Connected last, when the fields that N2Change reads and the label it writes all exist;
    // filling the rate list above therefore triggers nothing.
    connect(N2, &QLineEdit::textChanged, this, [this] { N2Change(); });
    connect(CBsv, &QComboBox::currentIndexChanged, this, [this] { N2Change(); });
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

void TFfiskMar::Prepare(const QString& invoiceId, const QString& invoiceNumber,
                        double marginGross) {
    InvoiceId = invoiceId;
    La->setText(" " + invoiceNumber);
    DTpar->setDate(QDate::currentDate());
    N2->setText(QString::number(VariantRound2(marginGross), 'f', 2));
    Mt->setPlainText("Rozliczenie marzy faktury " + invoiceNumber);
    // The invoice's own rate, offered also when it is not one of the list's.
    const QString rate = MarginInvoiceRate(invoiceId);
    // A trial amount of 100 keeps out a rate that yields no VAT. Position 2 puts the new rate
    // between the preferential one and "0%"; a rate that was not added falls back to the first
    // entry below.
    if (CBsv->findText(rate) < 0 && MarginVat(100, rate) > 0) CBsv->insertItem(2, rate);
    const int i = CBsv->findText(rate);
    CBsv->setCurrentIndex(i < 0 ? 0 : i);
    // Called directly because the signals stay silent when the amount and the rate are the same as
    // before.
    N2Change();
}

void TFfiskMar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The choice is saved before the list is emptied and set again below if its register is still
    // there. Qt also sends a show event when a minimized window is restored, and the user's
    // register must survive that. Without the clearing, each showing would add the registers once
    // more.
    const QString chosen = CBrpar->currentText();
    CBrpar->clear();
    // The receipt registers by their plain symbols, in list order: the symbol is what the
    // receipt is numbered and stored under.
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole == "RF" && e.Nazw2.contains("PAR")) CBrpar->addItem(e.Nazw);
    if (CBrpar->count() > 0) CBrpar->setCurrentIndex(0);
    if (!chosen.isEmpty() && CBrpar->findText(chosen) >= 0)
        CBrpar->setCurrentIndex(CBrpar->findText(chosen));
    N2Change();
}

// The result is for display: BzapClick passes on the amount and the rate, not this figure.
void TFfiskMar::N2Change() {
    V2->setText(
        QString::number(MarginVat(VariantToFloat(N2->text()), CBsv->currentText()), 'f', 2));
}

void TFfiskMar::BzapClick() {
    const TMarginReceiptResult r = IssueMarginReceipt({.invoiceId = InvoiceId,
                                                       .receiptRegister = CBrpar->currentText(),
                                                       .issueDate = DTpar->date(),
                                                       .marginGross = VariantToFloat(N2->text()),
                                                       .rateLabel = CBsv->currentText(),
                                                       .text = Mt->toPlainText(),
                                                       .fiscalize = CBfisk->isChecked()});
    // When nothing was written the dialog stays open with its fields, so that the user can correct
    // them and try again.
    if (!r.written) return ShowNotice(r.error);
    // The receipt is already written here, so a failed print is reported but the dialog still
    // closes; left open, its button could issue a second receipt for the same margin. A queued
    // print counts as success, and without the fiscal tick the print result is ignored.
    if (CBfisk->isChecked() && r.print.outcome == ReceiptOutcome::Failed) ShowNotice(r.print.error);
    accept();
}

}  // namespace trovela
