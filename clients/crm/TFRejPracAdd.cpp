/*
 * Records one new work position: day, worker, activity and amount done. Choosing an activity
 * fetches its price and units from the dictionary into Price and Units, and ComputeValues derives
 * the four figures on screen from those two and the amount typed in Eil. FormShow resets all of
 * this for a new entry, and BzapClick passes it to SaveWorkPosition. The "dodaj" links add a user
 * or an activity on the way, reload the shared data and refill the combo concerned.
 */
#include "clients/crm/TFRejPracAdd.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

TFRejPracAdd::TFRejPracAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFRejPracAdd");
    SetTitle("Pozycja");
    Lh->setText("Pozycja Rozliczenia Pracy");
    Lh->show();
    Bzap->setText("Zapisz");
    Bkon->setText("Zakończ");
    Bkon->setObjectName("SBkon");
    DT = AddDateEdit("Data");
    DT->setObjectName("DT");
    DT->setDisplayFormat("dd MMMM yyyy");
    CBkto = new QComboBox(this);
    CBkto->setObjectName("CBkto");
    HLuz = new TLinkLabel(HtmlLink("UZ", "dodaj"), this);
    HLuz->setObjectName("HLuz");
    auto* kto = new QHBoxLayout;
    kto->addWidget(CBkto, 1);
    kto->addWidget(HLuz);
    Form()->addRow("Pracownik", kto);
    CBcz = new QComboBox(this);
    CBcz->setObjectName("CBcz");
    HLdp = new TLinkLabel(HtmlLink("DP", "dodaj"), this);
    HLdp->setObjectName("HLdp");
    auto* cz = new QHBoxLayout;
    cz->addWidget(CBcz, 1);
    cz->addWidget(HLdp);
    Form()->addRow("Czynność", cz);
    Eil = AddLineEdit("Wykonanie");
    Eil->setObjectName("Eil");
    MakeNumberField(Eil);
    STc = new QLabel(this);
    STw = new QLabel(this);
    STj = new QLabel(this);
    STwj = new QLabel(this);
    STc->setObjectName("STc");
    STw->setObjectName("STw");
    STj->setObjectName("STj");
    STwj->setObjectName("STwj");
    auto* value = new QHBoxLayout;
    value->addWidget(new QLabel("Cena", this));
    value->addWidget(STc);
    value->addWidget(new QLabel("× Wykonanie = Wartość", this));
    value->addWidget(STw);
    Form()->addRow(value);
    auto* units = new QHBoxLayout;
    units->addWidget(new QLabel("Liczba Jednostek", this));
    units->addWidget(STj);
    units->addWidget(new QLabel("× Wykonanie =", this));
    units->addWidget(STwj);
    Form()->addRow(units);
    // Workers are filled here and after a user is added, while FormShow just clears the selection.
    // Activities are refilled on each show.
    FillWorkers();
    // activated is sent for a choice made by the user, so refilling the combo or setting its index
    // from code does not look up a price.
    connect(CBcz, &QComboBox::activated, this, [this] { ActivityChosen(); });
    connect(Eil, &QLineEdit::textChanged, this, [this] { ComputeValues(); });
    connect(HLuz, &TLinkLabel::LinkClicked, this, [this](const QString&) {
        QDialog* f = EnsureFUzytAdd();
        if (!f) {
            ShowNotice(NotAvailableText("TFUzytAdd"));
            return;
        }
        SetField(f, "OpenMode", "N");
        if (ShowModal(f) != QDialog::Accepted) return;
        // FillWorkers reads dane->LVu, so the users must be reloaded first for the new one to
        // appear.
        if (dane) dane->LoadUsers();
        FillWorkers();
    });
    connect(HLdp, &TLinkLabel::LinkClicked, this, [this](const QString&) {
        QDialog* f = EnsureFdpAdd();
        if (!f) {
            ShowNotice(NotAvailableText("TFdpAdd"));
            return;
        }
        SetField(f, "OpenMode", "N");
        if (ShowModal(f) != QDialog::Accepted) return;
        if (dane) dane->LoadSettings();
        FillActivities();
    });
}

// Ends with no worker selected, so nobody is booked by default. Without dane the list stays empty.
void TFRejPracAdd::FillWorkers() {
    CBkto->clear();
    if (dane)
        for (const UserEntry& u : dane->LVu) CBkto->addItem(u.Nazw + " " + u.Imie);
    CBkto->setCurrentIndex(-1);
}

void TFRejPracAdd::FillActivities() {
    if (dane) dane->FillDictionaryCombo(CBcz, "DP", "", true);
    CBcz->setCurrentIndex(-1);
}

// Price and Units are zeroed before the figures are computed, so nothing of the previous position
// remains. The explicit ComputeValues is needed because textChanged is not sent when Eil already
// holds the same text.
void TFRejPracAdd::FormShow() {
    FillActivities();
    DT->setDate(QDate::currentDate());
    CBkto->setCurrentIndex(-1);
    Price = Units = 0;
    Eil->setText(FormatAmount(0));
    ComputeValues();
    DT->setFocus();
}

// Looks for the chosen name among the "DP" entries, taking price from F1 and units from F2; the
// first match wins. Zeroing beforehand makes a blank or unknown activity count as 0 instead of
// keeping the last price.
void TFRejPracAdd::ActivityChosen() {
    Price = Units = 0;
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole.trimmed() == "DP" && e.Nazw == CBcz->currentText()) {
                Price = e.F1Value();
                Units = e.F2Value();
                break;
            }
    ComputeValues();
}

// Rounds the amount, price and units to two places before multiplying, as the list does for its
// value column. An amount of 1.5 at a price of 12.50 with 0.2 units shows 18.75 and 0.30.
void TFRejPracAdd::ComputeValues() {
    const double n = RoundTo(2, FieldNumber(Eil));
    STc->setText(FormatAmount(RoundTo(2, Price)));
    STj->setText(FormatAmount(RoundTo(2, Units)));
    STw->setText(FormatAmount(RoundTo(2, n * RoundTo(2, Price))));
    STwj->setText(FormatAmount(RoundTo(2, n * RoundTo(2, Units))));
}

// Stops if Eil does not pass the number check. Price, Units and the amount are handed over without
// rounding; the list rounds the price and count when it displays them.
void TFRejPracAdd::BzapClick() {
    if (!CheckNumberFields({Eil})) return;
    TWorkPosition p;
    p.Data = DateToStoredText(DT->date());
    p.Kto = CBkto->currentText();
    p.Praca = CBcz->currentText();
    p.Cena = Price;
    p.Ile = FieldNumber(Eil);
    p.Jedn = Units;
    const TCrmOutcome o = SaveWorkPosition(p);
    // A refused save keeps the dialog open, so the entry can be corrected and sent again.
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    if (dane) dane->LoadSettings();
    CloseSaved();
}

}  // namespace trovela
