/*
 * Collects the new VAT rates, the places to change and the treatment of sale prices, then starts
 * the change after a confirmation. Showing the window fills the labels with the session's current
 * rates, and Request() later reads those labels back as the old rates. BwykClick passes the
 * request through CheckVatChange and RunVatChange. The example beside the price choice is
 * illustration only and does not follow the rates typed.
 */
#include "dictionaries/TFsvzm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "dictionaries/VatChange.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Format 'g' drops trailing zeros, so 23.0 reads "23" and 5.5 reads "5.5".
QString RateText(double rate) { return QString::number(rate, 'g', 15); }

// The 22 % and 23 % in the table are fixed text; the amounts come from the caller, and the marked
// one is the price that changes.
QString ExampleHtml(const QString& netBefore, const QString& grossBefore, const QString& net,
                    const QString& gross, bool netMarked, bool grossMarked) {
    auto cell = [](const QString& text, bool marked) {
        return marked ? "<b><font color=\"#C00000\">" + text + "</font></b>" : text;
    };
    return "<table cellpadding=\"3\">"
           "<tr><td></td><td>netto</td><td>VAT</td><td>brutto</td></tr>"
           "<tr><td>przed zmianą</td><td>" +
           netBefore + " zł</td><td>22 %</td><td>" + grossBefore +
           " zł</td></tr>"
           "<tr><td>po zmianie</td><td>" +
           cell(net + " zł", netMarked) + "</td><td>23 %</td><td>" +
           cell(gross + " zł", grossMarked) + "</td></tr></table>";
}

}  // namespace

TFsvzm::TFsvzm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Zmiana stawek VAT");
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b>Zmiana stawek VAT</b>", this));
    auto* form = new QFormLayout;
    // The edit and label arrive as references to pointers, so one call both builds the row and
    // sets the two member fields.
    auto rateRow = [&](const QString& caption, const QString& value, QLineEdit*& edit,
                       QLabel*& current) {
        auto* row = new QHBoxLayout;
        edit = new QLineEdit(value, this);
        // Two characters make 99 the highest whole rate that can be typed.
        edit->setMaxLength(2);
        edit->setMaximumWidth(60);
        MarkInputField(edit);
        current = new QLabel(this);
        row->addWidget(edit);
        row->addWidget(new QLabel("%   obecnie:", this));
        row->addWidget(current);
        row->addStretch(1);
        form->addRow(caption, row);
    };
    rateRow("Nowa stawka podstawowa", "23", E2, S2);
    rateRow("Nowa stawka preferencyjna", "8", E1, S1);
    rateRow("Nowa stawka obniżona", "5", E4, S4);
    body->addLayout(form);

    auto* where = new QGroupBox(this);
    auto* wl = new QVBoxLayout(where);
    CBto = new QCheckBox("Zmień w kartotece towarów i usług", where);
    CBfc = new QCheckBox("Zmień w definicjach faktur cyklicznych", where);
    CBto->setChecked(true);
    CBfc->setChecked(true);
    wl->addWidget(CBto);
    wl->addWidget(CBfc);
    body->addWidget(where);

    auto* prices = new QGroupBox("Ceny sprzedaży", this);
    auto* pl = new QHBoxLayout(prices);
    auto* radios = new QVBoxLayout;
    // The coloured word sits in its own QLabel because a radio button shows its text as plain
    // text. The shared parent makes the buttons exclude one another.
    auto radio = [&](const QString& text, const QString& word) {
        auto* line = new QHBoxLayout;
        auto* r = new QRadioButton(text, prices);
        line->addWidget(r);
        if (!word.isEmpty()) line->addWidget(new QLabel(word, prices));
        line->addStretch(1);
        radios->addLayout(line);
        return r;
    };
    Rb = radio("Zmienić cenę", "<b><font color=\"#C00000\">BRUTTO</font></b>");
    Rn = radio("Zmienić cenę", "<b><font color=\"#0000C0\">NETTO</font></b>");
    Rnic = radio("Nie zmieniać cen", {});
    Rb->setChecked(true);
    pl->addLayout(radios);
    Hi = new QLabel(prices);
    pl->addWidget(Hi, 1);
    body->addWidget(prices);

    auto* buttons = new QHBoxLayout;
    Bwyk = new QPushButton("Zmień stawki", this);
    Bkon = new QPushButton("   Zakończ", this);
    // Without this, Enter in a rate field could press a button of the dialog, such as the one that
    // starts the change.
    for (QPushButton* b : {Bwyk, Bkon}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->insertStretch(1, 1);
    body->addLayout(buttons);

    for (QRadioButton* r : {Rb, Rn, Rnic})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ShowExample();
        });
    connect(Bwyk, &QPushButton::clicked, this, &TFsvzm::BwykClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    ShowExample();
}

void TFsvzm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window,
    // and need no refresh of the rates.
    if (event->spontaneous()) return;
    S2->setText(RateText(VatRateBasic));
    S1->setText(RateText(VatRatePreferential));
    S4->setText(RateText(VatRateReduced));
}

// With the net price kept, 100 at 23 % gives 123 gross. With the gross price kept, 122 / 1.23 =
// 99.186, shown as 99,19 net.
void TFsvzm::ShowExample() {
    if (Rb->isChecked())
        Hi->setText(ExampleHtml("100", "122", "100", "123", false, true));
    else if (Rn->isChecked())
        Hi->setText(ExampleHtml("100", "122", "99,19", "122", true, false));
    else
        Hi->setText(ExampleHtml("100", "122", "100", "122", false, false));
}

VatChangeRequest TFsvzm::Request() const {
    VatChangeRequest r;
    r.basic = E2->text();
    r.preferential = E1->text();
    r.reduced = E4->text();
    // The old rates are taken from the labels, which showEvent fills, so the window has to be
    // shown before a request is complete.
    r.oldBasic = VariantToFloat(S2->text());
    r.oldPreferential = VariantToFloat(S1->text());
    r.oldReduced = VariantToFloat(S4->text());
    r.goods = CBto->isChecked();
    r.recurring = CBfc->isChecked();
    r.prices = Rb->isChecked()   ? VatPriceBasis::Gross
               : Rn->isChecked() ? VatPriceBasis::Net
                                 : VatPriceBasis::Unchanged;
    return r;
}

void TFsvzm::BwykClick() {
    const VatChangeRequest request = Request();
    const QString refusal = CheckVatChange(request);
    if (!refusal.isEmpty()) {
        ShowNotice(refusal);
        return;
    }
    if (AskYesNoDefaultNo("Zmienić stawki VAT ?") != mrYes) return;
    BusyCursorOn();
    const bool done = RunVatChange(request);
    // The error text is copied before the settings are reloaded, so nothing the reload does can
    // replace the message to be shown.
    const QString error = LastExecError;
    // The reload runs after success and failure alike. After a failure the dialog stays open with
    // the entered values.
    if (dane) dane->LoadSettings();
    BusyCursorOff();
    if (!done) {
        ShowNotice("Nie zmieniono stawek VAT.\n\n" + error);
        return;
    }
    ShowNotice("Wykonano");
    accept();
}

}  // namespace trovela
