/*
 * Calculates interest in two ways that share the kind combo, the CalcInterest method and the
 * result label STo. On the manual page BliczClick takes one amount and two dates. On the documents
 * page BdokClick lists the invoices of a client with the interest on each, and SumInterest then
 * totals that column. CalcInterest works on the rates held by `dane` and uses no widget, so it can
 * be called while the window is hidden.
 */
#include "core/forms/DropDownCombo.h"
#include "dictionaries/TFkalOds.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "dictionaries/Interest.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFods.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The order must match SetColumns and the cell list in BdokClick; ColumnCount is the bound of the
// loop that writes the cells.
enum GridColumn {
    ColNumber = 0,
    ColIssued,
    ColValue,
    ColToPay,
    ColDue,
    ColPaid,
    ColDelay,
    ColInterest,
    ColumnCount
};

QDateEdit* NewDateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat("dd.MM.yyyy");
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return d;
}

}  // namespace

TFkalOds::TFkalOds(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Odsetki");
    auto* body = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel("<b> Kalkulator odsetek</b>", this));
    heading->addStretch(1);
    HLods = new TLinkLabel(HtmlLink("ODS", " Tablica odsetek"), this);
    heading->addWidget(HLods);
    body->addLayout(heading);

    Pages = new QTabWidget(this);
    auto* manual = new QWidget(Pages);
    auto* mf = new QFormLayout(manual);
    Ekw = new QLineEdit(manual);
    Ekw->setAlignment(Qt::AlignRight);
    MakeNumberField(Ekw);
    MarkInputField(Ekw);
    DTod = NewDateEdit(manual);
    DTdo = NewDateEdit(manual);
    Edni = new QLineEdit(manual);
    Edni->setReadOnly(true);
    CBrodz = new QComboBox(manual);
    CBrodz->addItems({"ustawowe", "umowne"});
    Blicz = new QPushButton("Wylicz", manual);
    // Enter runs the manual calculation; Bdok gives up auto-default so that it does not take Enter
    // over.
    Blicz->setDefault(true);
    mf->addRow("Kwota:", Ekw);
    mf->addRow("Od dnia:", DTod);
    mf->addRow("Do dnia:", DTdo);
    mf->addRow("Dni:", Edni);
    mf->addRow("Rodzaj:", CBrodz);
    mf->addRow(Blicz);
    Pages->addTab(manual, "Licz ręcznie  ");

    auto* docs = new QWidget(Pages);
    auto* dl = new QVBoxLayout(docs);
    auto* top = new QHBoxLayout;
    auto* clients = new TDropDownCombo(docs);
    // The client list is read when the combo is first opened, not when the window is built.
    clients->BeforePopup = [this] { CBklDropDown(); };
    CBkl = clients;
    CBkl->setMinimumWidth(220);
    STrodz = new QLabel("ustawowe", docs);
    Bdok = new QPushButton("Pokaż faktury i wylicz odsetki", docs);
    Bdok->setAutoDefault(false);
    top->addWidget(new QLabel("Klient", docs));
    top->addWidget(CBkl);
    top->addWidget(STrodz);
    top->addWidget(Bdok);
    top->addStretch(1);
    dl->addLayout(top);
    SG = new TLinkTable(docs);
    SG->SetColumns({{"Faktura", 120},
                    {"z dnia", 90},
                    {"Wartość", 90},
                    {"Do zapłaty", 90},
                    {"Termin płat.", 90},
                    {"Data zapł.", 90},
                    {"Zwłoka (dni)", 80},
                    {"Odsetki", 80}});
    // One blank row stands for "nothing loaded": BdokClick writes its first document into it, and
    // SumInterest recognises it by the empty number.
    SG->AddRow({});
    dl->addWidget(SG, 1);
    Pages->addTab(docs, "Licz z dokumentów  ");
    body->addWidget(Pages, 1);

    auto* result = new QHBoxLayout;
    result->addStretch(1);
    result->addWidget(new QLabel("Wyliczone odsetki:", this));
    STo = new QLabel("0,00", this);
    QFont f = STo->font();
    f.setBold(true);
    STo->setFont(f);
    result->addWidget(STo);
    body->addLayout(result);
    resize(820, 520);

    connect(Blicz, &QPushButton::clicked, this, &TFkalOds::BliczClick);
    connect(Bdok, &QPushButton::clicked, this, &TFkalOds::BdokClick);
    // Both date fields use the same slot, because the day count depends on the two together.
    connect(DTod, &QDateEdit::dateChanged, this, &TFkalOds::DTdoChange);
    connect(DTdo, &QDateEdit::dateChanged, this, &TFkalOds::DTdoChange);
    OnUserChange(CBrodz, [this] { CBrodzChange(); });
    OnUserChange(CBkl, [this] { BdokClick(); });
    connect(HLods, &TLinkLabel::LinkClicked, this, [this](const QString&) { HLodsClick(); });
}

// Each opening resets the manual page and the result. The client and the documents grid are left
// as they were.
void TFkalOds::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    DTod->setDate(QDate::currentDate());
    DTdo->setDate(QDate::currentDate());
    Ekw->setText("0,00");
    STo->setText("0,00");
    {
        const QSignalBlocker block(CBrodz);
        CBrodz->setCurrentIndex(0);
    }
    // The combo's signal was blocked above, so the label on the other page has to be set by hand.
    STrodz->setText(CBrodz->currentText());
}

double TFkalOds::CalcInterest(const QString& kind, const QString& dateFrom, const QString& dateTo,
                              double amount) const {
    // Without the session's data module there is no rate table to read, and the interest is 0.
    if (!dane) return 0;
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return trovela::CalcInterest(dane->LV, kind, dateFrom, dateTo, amount);
}

QString TFkalOds::ChosenKind() const {
    return CBrodz->currentIndex() == 0 ? StatutoryRateKind : ContractualRateKind;
}

void TFkalOds::BliczClick() {
    const QString from = DateToStoredText(DTod->date());
    const QString to = DateToStoredText(DTdo->date());
    // Equal dates end here with a notice, and STo keeps the earlier result.
    if (from == to) {
        ShowNotice("Uwaga. Są takie same daty Od Dnia i Do Dnia");
        return;
    }
    // The field is checked before its text is converted, so a rejected entry never reaches the
    // calculation.
    if (!CheckNumberFields({Ekw})) return;
    const double amount = VariantRound2(Ekw->text());
    STo->setText(FormatAmount(CalcInterest(ChosenKind(), from, to, amount)));
}

void TFkalOds::DTdoChange() {
    // The count has no sign: 1 March to 10 March shows 9, and so does 10 March to 1 March.
    Edni->setText(QString::number(std::llabs(DTod->date().daysTo(DTdo->date()))));
}

void TFkalOds::CBrodzChange() { STrodz->setText(CBrodz->currentText()); }

void TFkalOds::CBklDropDown() {
    // Once filled, the list is not read again for the life of the window. After a failed or empty
    // query it is still empty, so the next opening tries again.
    if (CBkl->count() > 0) return;
    BusyCursor busy;
    TDataSet ds;
    QStringList aliases;
    if (OpenQuery(
            ds, "SELECT DISTINCT Alias FROM " + Tab("klienci") + " WHERE Anul <> ? OR Anul IS NULL",
            {"T"}))
        for (; !ds.Eof(); ds.Next()) aliases << ds.Str("Alias");
    aliases.sort(Qt::CaseInsensitive);
    // Adding items to an empty combo makes the first one current. The blocker hides that change,
    // and index -1 then leaves no client chosen.
    const QSignalBlocker block(CBkl);
    CBkl->addItems(aliases);
    CBkl->setCurrentIndex(-1);
}

void TFkalOds::BdokClick() {
    const QString alias = CBkl->currentText();
    if (CBkl->currentIndex() < 0 || alias.isEmpty()) {
        ShowNotice("Należy wybrać klienta");
        return;
    }
    // The grid is emptied before the query, so after an error no documents of the previous client
    // remain on show.
    SG->ClearRows();
    SG->AddRow({});
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT NrR, DWy, Wart, Zap, Kurs, przel, Tpl, Dpl FROM " + Tab("faktury") +
                       " WHERE Alias = ? AND (Anul <> ? OR Anul IS NULL) AND Typ NOT IN (?, ?, ?)"
                       " ORDER BY DWy",
                   {alias, "T", "PRO", "VRR", "VWE"})) {
        ShowNotice(LastExecError);
        return;
    }
    // The kind comes from the combo on the manual page; STrodz repeats it here.
    const QString kind = ChosenKind();
    int row = 0;
    while (!ds.Eof()) {
        // The document's rate is quoted for przel units of its currency (100 for HUF).
        const double rate = RatePerUnit(ds.Float("Kurs"), ds.Float("przel"));
        // Amounts are converted to home currency before display. With Wart 200, Zap 50 and a rate
        // of 4 the row shows a value of 800 and 600 to pay; the interest is taken on the 800.
        const double value = ds.Float("Wart") * rate;
        const QString due = ds.Str("Tpl");
        const QString paid = ds.Str("Dpl");
        // The same end date serves the delay and the interest, so both columns cover one period.
        const QString until = StoredDateOrToday(paid);
        const QStringList cells = {ds.Str("NrR"),
                                   StoredDateToLongText(ds.Str("DWy")),
                                   FormatAmount(value),
                                   FormatAmount((ds.Float("Wart") - ds.Float("Zap")) * rate),
                                   StoredDateToLongText(due),
                                   StoredDateToLongText(paid),
                                   QString::number(DaysBetweenStored(due, until)),
                                   FormatAmount(CalcInterest(kind, due, until, value))};
        for (int c = 0; c < ColumnCount; ++c) {
            SG->SetCell(row, c, cells[c]);
            if (c == ColValue || c == ColToPay || c == ColDelay || c == ColInterest)
                if (QTableWidgetItem* it = SG->item(row, c))
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        ds.Next();
        // A row is added only when another record follows, so no blank row is left at the end:
        // three documents give three rows.
        if (!ds.Eof()) row = SG->AddRow({});
    }
    SumInterest();
}

void TFkalOds::SumInterest() {
    // With no document loaded the user gets a notice and STo is not changed.
    if (SG->rowCount() == 0 || SG->Cell(0, ColNumber).isEmpty()) {
        ShowNotice("Nie ma wybranych dokumentów do liczenia odsetek");
        return;
    }
    double sum = 0;
    // Adds the amounts as the cells show them, so the total agrees with the column: "12,34" and
    // "5,66" give "18,00".
    for (int r = 0; r < SG->rowCount(); ++r) sum += VariantRound2(SG->Cell(r, ColInterest));
    STo->setText(FormatAmount(sum));
}

void TFkalOds::HLodsClick() {
    // The rate list may be the window that opened this one.
    TFods* list = EnsureFods();
    // A window already on screen must not be opened modally a second time; the rate list makes the
    // same test before it shows the calculator.
    if (list && !list->isVisible()) ShowModal(list);
}

}  // namespace trovela
