/*
 * Keeps the currency list and the exchange rates of the selected currency, and hands a chosen rate
 * back to the calling form. Selecting a currency puts its symbol in Lwa and loads its rates; Lwa
 * then tells the hand entry, the reload and the pick which currency they work on. Currencies come
 * from the session cache, so a change to them is followed by LoadSettings and LoadCurrencyList,
 * while rates are read straight from the table. Callers set the Requested fields before showing
 * and read the Chosen fields after mrOk.
 */
#include "dictionaries/TFwal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "dictionaries/DictionaryStore.h"
#include "dictionaries/ExchangeRates.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The order must match both SetColumns and the AddRow calls. The columns of width 0 carry values
// the handlers read back, such as the ID and the units.
enum CurrencyColumn { CurSymbol = 0, CurName, CurPer, CurActions, CurId };
enum RateColumn {
    RateDate = 0,
    RateMid,
    RateSale,
    RateTableA,
    RateTableC,
    RateActions,
    RateId,
    RateRawDate
};

QDateEdit* NewDateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat("dd.MM.yyyy");
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return d;
}

TLinkLabel* CloseLink(QWidget* parent) {
    return new TLinkLabel(HtmlLink("ZAMKNIJ", "zamknij"), parent);
}

}  // namespace

TFwal::TFwal(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Waluty i Kursy");
    setWindowState(Qt::WindowMaximized);
    // The member hides the global of the same name, hence the qualified name. An empty global
    // falls back to the data folder, and the next line makes sure of the single trailing slash
    // that RateFilesFolder() relies on.
    ProgramFolder = trovela::ProgramFolder.isEmpty() ? DataFolder() + "/" : trovela::ProgramFolder;
    if (!ProgramFolder.endsWith('/')) ProgramFolder += '/';
    // Creates the missing parent folders too, and an existing folder is no error, so the download
    // finds its target in place.
    QDir().mkpath(RateFilesFolder());

    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Waluty i Kursy</b>", this));
    top->addStretch(1);
    Bwcz = new QPushButton("  Wczytaj Kursy z NBP", this);
    Bkon = new QPushButton("   Zakończ", this);
    for (QPushButton* b : {Bwcz, Bkon}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    body->addLayout(top);

    auto* main = new QHBoxLayout;
    auto* left = new QGroupBox(" Waluty", this);
    auto* ll = new QVBoxLayout(left);
    Bwdod = new QPushButton("Dodaj walutę", left);
    Bwdod->setAutoDefault(false);
    ll->addWidget(Bwdod, 0, Qt::AlignLeft);
    LV = new TLinkTable(left);
    LV->SetColumns({{"Symbol", 70}, {"Nazwa", 170}, {"za", 0}, {"AKCJA", 170, true}, {"ID", 0}});
    ll->addWidget(LV, 1);
    main->addWidget(left, 2);

    auto* right = new QGroupBox(" Kursy", this);
    auto* rl = new QVBoxLayout(right);
    auto* rtop = new QHBoxLayout;
    Lwa = new QLabel(right);
    QFont f = Lwa->font();
    f.setBold(true);
    Lwa->setFont(f);
    Bkdod = new QPushButton("Dodaj kurs z ręki", right);
    Bkdod->setAutoDefault(false);
    rtop->addWidget(Lwa);
    rtop->addWidget(Bkdod);
    rtop->addStretch(1);
    rl->addLayout(rtop);
    LVk = new TLinkTable(right);
    LVk->SetColumns({{"Data", 100},
                     {"Kurs średni", 90},
                     {"Kurs sprz.", 90},
                     {"Tabela A", 120},
                     {"Tabela C", 120},
                     {"AKCJA", 300, true},
                     {"ID", 0},
                     {"Data", 0}});
    rl->addWidget(LVk, 1);
    main->addWidget(right, 3);

    // The floating panels.
    auto* panels = new QVBoxLayout;
    PW = new QGroupBox("Waluta", this);
    {
        auto* form = new QFormLayout(PW);
        Es = new QLineEdit(PW);
        En = new QLineEdit(PW);
        Ei = new QSpinBox(PW);
        // A minimum of 1 keeps zero units from being entered, as a rate is quoted for this many
        // units.
        Ei->setRange(1, 1000000);
        CBdom = new QCheckBox("Domyślna waluta przy sprzedaży", PW);
        BzapPW = new QPushButton("Zapisz", PW);
        MarkInputField(Es);
        form->addRow("Symbol", Es);
        form->addRow("Nazwa", En);
        form->addRow("za ile", Ei);
        form->addRow(CBdom);
        form->addRow(BzapPW);
        auto* close = CloseLink(PW);
        form->addRow(close);
        connect(close, &TLinkLabel::LinkClicked, this, &TFwal::LzPKClick);
        // setText moves the cursor to the end, so its position is put back to allow typing in the
        // middle of the symbol. setText does not emit textEdited, so the handler does not call
        // itself.
        connect(Es, &QLineEdit::textEdited, this, [this](const QString& text) {
            const int pos = Es->cursorPosition();
            Es->setText(text.toUpper());
            Es->setCursorPosition(pos);
        });
    }
    PK = new QGroupBox("Kursy ", this);
    {
        auto* form = new QFormLayout(PK);
        DT = NewDateEdit(PK);
        Ek = new QLineEdit(PK);
        Eksp = new QLineEdit(PK);
        Et = new QLineEdit(PK);
        Etc = new QLineEdit(PK);
        BzapKU = new QPushButton("Zapisz", PK);
        MarkInputField(Ek);
        MakeNumberField(Ek);
        MakeNumberField(Eksp);
        form->addRow("Data", DT);
        form->addRow("Kurs średni", Ek);
        form->addRow("Kurs sprz.", Eksp);
        form->addRow("Tabela", Et);
        form->addRow("", Etc);
        form->addRow(BzapKU);
        auto* close = CloseLink(PK);
        form->addRow(close);
        connect(close, &TLinkLabel::LinkClicked, this, &TFwal::LzPKClick);
    }
    PCz = new QGroupBox("Wczytanie kursów", this);
    {
        auto* v = new QVBoxLayout(PCz);
        auto* first = new QHBoxLayout;
        R1 = new QRadioButton("Od daty ostatniego wczytania", PCz);
        Ldat = new QLabel(PCz);
        first->addWidget(R1);
        first->addWidget(Ldat);
        first->addStretch(1);
        v->addLayout(first);
        R2 = new QRadioButton("Od początku roku", PCz);
        v->addWidget(R2);
        auto* third = new QHBoxLayout;
        R3 = new QRadioButton("Od dnia", PCz);
        DTod = NewDateEdit(PCz);
        // Starts the range 14 days before the window was built: on 20 March it offers 6 March.
        DTod->setDate(QDate::currentDate().addDays(-14));
        third->addWidget(R3);
        third->addWidget(DTod);
        third->addStretch(1);
        v->addLayout(third);
        R1->setChecked(true);
        Bwczyt = new QPushButton("Wczytaj", PCz);
        PBar = new QProgressBar(PCz);
        PBar->setRange(0, 100);
        PBar->setValue(0);
        v->addWidget(Bwczyt);
        v->addWidget(PBar);
        auto* close = CloseLink(PCz);
        v->addWidget(close);
        connect(close, &TLinkLabel::LinkClicked, this, &TFwal::LzPKClick);
    }
    for (QGroupBox* p : {PW, PK, PCz}) {
        p->hide();
        panels->addWidget(p);
    }
    panels->addStretch(1);
    main->addLayout(panels, 2);
    body->addLayout(main, 1);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bwcz, &QPushButton::clicked, this, &TFwal::BwczClick);
    connect(Bwdod, &QPushButton::clicked, this, &TFwal::BwdodClick);
    connect(BzapPW, &QPushButton::clicked, this, &TFwal::BzapPWClick);
    connect(Bkdod, &QPushButton::clicked, this, &TFwal::BkdodClick);
    connect(BzapKU, &QPushButton::clicked, this, &TFwal::BzapKUClick);
    connect(Bwczyt, &QPushButton::clicked, this, &TFwal::BwczytClick);
    connect(LV, &TLinkTable::LinkClicked, this, &TFwal::LVAnchorClick);
    // The signal also comes when the selection is cleared; without a selected row there is no
    // currency to load.
    connect(LV, &QTableWidget::itemSelectionChanged, this, [this] {
        if (LV->SelectedRow() >= 0) LVSelectItem(LV->SelectedRow());
    });
    connect(LVk, &TLinkTable::LinkClicked, this, &TFwal::LVkAnchorClick);
    connect(LVk, &QTableWidget::cellDoubleClicked, this, [this](int, int) { LVkDblClick(); });
}

QString TFwal::RateFilesFolder() const { return ProgramFolder + "Pliki/Kursy"; }

// The order matters: the list is rebuilt first, row 0 is selected as the fallback, and the
// requested currency then replaces it if it is listed. An unknown symbol therefore leaves the
// first currency selected.
void TFwal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    PBar->setValue(0);
    LoadCurrencyList();
    if (LV->rowCount() > 0) LV->selectRow(0);
    // Emptying the out fields keeps a choice from an earlier showing from being taken for a new
    // one when the window is closed without picking.
    ChosenCurrency.clear();
    ChosenRate.clear();
    ChosenRateDate.clear();
    ChosenTableNumber.clear();
    ChosenUnits = 1;
    const int wanted = RequestedCurrency.isEmpty() ? -1 : LV->RowOf(CurSymbol, RequestedCurrency);
    if (wanted >= 0) LV->selectRow(wanted);
}

// Accepting, rejecting and picking a rate all end here, so the requested date lasts for one
// showing. RequestedCurrency is kept and applies again at the next show unless the caller changes
// it.
void TFwal::done(int result) {
    RequestedDate.clear();
    QDialog::done(result);
}

void TFwal::LoadCurrencyList() {
    // Blocking the table's signals keeps the rebuild from starting a rate query through
    // itemSelectionChanged. Lwa and the rate list therefore stay as they are until a row is
    // selected afterwards.
    const QSignalBlocker block(LV);
    LV->ClearRows();
    if (!dane) return;
    for (const DictionaryEntry& e : dane->LV) {
        // The cache holds entries of other kinds as well. For a currency, Nazw2 is the symbol,
        // Nazw the name and N1 the number of units.
        if (e.Pole != "SW") continue;
        QString actions = HtmlLink("Z", "zmień") + "&nbsp;&nbsp;" + HtmlLink("U", "usuń");
        if (e.Pole2 == "T") actions += "&nbsp;&nbsp;<small>domyśl.</small>";
        LV->AddRow({e.Nazw2, e.Nazw, e.N1, actions, e.ID});
    }
}

void TFwal::LoadRates(const QString& currency) {
    BusyCursor busy;
    LVk->ClearRows();
    TDataSet ds;
    // In SQL a comparison with NULL is not true, so rows with no Anul value need the separate IS
    // NULL test to be listed. Stored dates are "yyyyMMdd" text, for which descending text order is
    // newest first.
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab("kursy") +
                       " WHERE SW = ? AND (Anul <> ? OR Anul IS NULL) ORDER BY Data DESC",
                   {currency, "T"})) {
        ShowNotice(LastExecError);
        return;
    }
    // The links are the same for each rate, so they are built once. Their codes are the ones
    // LVkAnchorClick tests, "W" for the mid rate and "WSP" for the sale rate.
    const QString actions = HtmlLink("Z", "zmień") + "&nbsp;&nbsp;" + HtmlLink("U", "usuń") +
                            "&nbsp;&nbsp;&nbsp;wybierz&nbsp;" + HtmlLink("W", "średni") +
                            "&nbsp;&nbsp;" + HtmlLink("WSP", "sprzedaży");
    for (; !ds.Eof(); ds.Next()) {
        // The first column holds the date formatted for reading; the stored date goes into the
        // last one, where changing and picking a rate take it from.
        const int row =
            LVk->AddRow({StoredDateToLongText(ds.Str("Data")), FormatGrouped4(ds.Float("Ks")),
                         FormatGrouped4(ds.Float("Ksp")), ds.Str("Tabl"), ds.Str("TablC"), actions,
                         ds.Str("ID"), ds.Str("Data")});
        for (int c : {RateMid, RateSale})
            LVk->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Gives at least 1, so callers can divide by it: a stored 100 gives 100, while 0 or a symbol
// missing from the list gives 1.
int TFwal::UnitsOf(const QString& currency) const {
    const int row = LV->RowOf(CurSymbol, currency);
    const int units = row < 0 ? 1 : VariantToInt(LV->Cell(row, CurPer));
    return units >= 1 ? units : 1;
}

void TFwal::LVSelectItem(int row) {
    Lwa->setText(LV->Cell(row, CurSymbol));
    LoadRates(Lwa->text());
}

void TFwal::LVAnchorClick(const QString& code, int row) {
    if (row < 0) return;
    const QString symbol = LV->Cell(row, CurSymbol);
    if (code == "Z") {
        Es->setText(symbol);
        En->setText(LV->Cell(row, CurName));
        // toInt() gives 0 for empty or non-numeric text, which max raises to the lowest value the
        // field accepts.
        Ei->setValue(std::max(1, LV->Cell(row, CurPer).toInt()));
        CBdom->setChecked(false);
        PW->show();
        Es->setFocus();
    } else if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć walutę " + symbol + " ?") != mrYes) return;
        Transaction tx;
        // The chain stops at the first failure, so the commit is reached only after a successful
        // delete. The settings and the list are refreshed either way and show what is really
        // stored.
        if (!tx.Started() || !DeleteDictionaryEntry(LV->Cell(row, CurId)) || !tx.Commit())
            ShowNotice(LastExecError);
        if (dane) dane->LoadSettings();
        LoadCurrencyList();
    }
}

void TFwal::BwdodClick() {
    Es->clear();
    En->clear();
    Ei->setValue(1);
    CBdom->setChecked(false);
    PW->show();
    Es->setFocus();
}

void TFwal::BzapPWClick() {
    // The panel serves both new and changed currencies. No row or ID is passed on, just the values
    // of the fields. On failure the panel stays open so the input is not lost.
    if (!SaveCurrency(Es->text(), En->text(), Ei->value(), CBdom->isChecked())) {
        ShowNotice(LastExecError);
        return;
    }
    PW->hide();
    if (dane) dane->LoadSettings();
    LoadCurrencyList();
}

void TFwal::BkdodClick() {
    DT->setDate(QDate::currentDate());
    Ek->setText(FormatGrouped4(0));
    Eksp->setText(FormatGrouped4(0));
    Et->clear();
    Etc->clear();
    PK->show();
    DT->setFocus();
}

void TFwal::BzapKUClick() {
    // Both rates have to pass as numbers before they are rounded to four places and saved.
    if (!CheckNumberFields({Ek, Eksp})) return;
    // The currency is the one in Lwa at the moment of saving, so it follows the selection in the
    // currency list and not the row that opened the panel.
    if (!SaveRateByHand(Lwa->text(), DateToStoredText(DT->date()), VariantRound4(Ek->text()),
                        VariantRound4(Eksp->text()), Et->text(), Etc->text())) {
        ShowNotice(LastExecError);
        return;
    }
    PK->hide();
    LoadRates(Lwa->text());
}

void TFwal::LVkAnchorClick(const QString& code, int row) {
    // The second test also demands a selected row, so a link acts only while the list has a
    // selection.
    if (row < 0 || LVk->SelectedRow() < 0) return;
    if (code == "Z") {
        // Parses the stored date and not the displayed text. If it cannot be read, the date field
        // keeps its previous value.
        const QDateTime d = StoredDateToDate(LVk->Cell(row, RateRawDate));
        if (d.isValid()) DT->setDate(d.date());
        Et->setText(LVk->Cell(row, RateTableA));
        Etc->setText(LVk->Cell(row, RateTableC));
        Ek->setText(LVk->Cell(row, RateMid));
        Eksp->setText(LVk->Cell(row, RateSale));
        PK->show();
        DT->setFocus();
    } else if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć kurs z dnia " + LVk->Cell(row, RateDate) + " ?") != mrYes)
            return;
        // Exactly one deleted row counts as success, so a rate that is already gone is treated as
        // a failure and its row stays in the list.
        if (ExecSql("DELETE FROM " + Tab("kursy") + " WHERE ID = ?", {LVk->Cell(row, RateId)}) !=
            1) {
            ShowNotice(LastExecError);
            return;
        }
        // Removing the single row avoids another query and keeps the place in the list.
        LVk->removeRow(row);
    } else if (code == "W" || code == "WSP") {
        // One flag selects both the rate and its table number, so they always belong together: "W"
        // takes the mid rate with table A, "WSP" the sale rate with table C.
        const bool mid = code == "W";
        ChosenCurrency = Lwa->text();
        // The cell holds text formatted for display; the caller gets a plain number such as
        // "4.3215", with the four decimals shown in the list.
        ChosenRate = VariantToSqlNumber(LVk->Cell(row, mid ? RateMid : RateSale));
        ChosenRateDate = LVk->Cell(row, RateRawDate);
        ChosenTableNumber = LVk->Cell(row, mid ? RateTableA : RateTableC);
        ChosenUnits = UnitsOf(ChosenCurrency);
        // Closing comes last because the caller reads the Chosen fields as soon as the modal call
        // returns.
        done(mrOk);
    }
}

// A double click is a shortcut for picking the mid rate; the sale rate needs its own link.
void TFwal::LVkDblClick() {
    const int row = LVk->SelectedRow();
    if (row >= 0) LVkAnchorClick("W", row);
}

void TFwal::BwczClick() {
    const QString newest = NewestRateDate();
    // With no rate stored yet the label names 1 January of the current year, for example "01 sty
    // 2024".
    Ldat->setText(newest.isEmpty() ? "01 sty " + QString::number(QDate::currentDate().year())
                                   : StoredDateToLongText(newest));
    PCz->show();
}

void TFwal::BwczytClick() {
    BusyCursorOn();
    // The progress callback processes events while the download runs, so an enabled button could
    // start a second download inside the first.
    Bwcz->setEnabled(false);
    Bwczyt->setEnabled(false);
    RateDownload run;
    run.server = ExchangeRateServer();
    // The download covers the currencies in the list, each with its units, whichever one is
    // selected.
    for (int r = 0; r < LV->rowCount(); ++r) {
        run.currencies << LV->Cell(r, CurSymbol);
        run.units.insert(LV->Cell(r, CurSymbol), UnitsOf(LV->Cell(r, CurSymbol)));
    }
    // R1 is the remaining case when neither R2 nor R3 is checked. The start date is passed along
    // with each of the choices.
    run.choice = R2->isChecked()   ? RateLoadChoice::FromYearStart
                 : R3->isChecked() ? RateLoadChoice::FromDate
                                   : RateLoadChoice::SinceLastLoad;
    run.fromDate = DTod->date();
    run.folder = RateFilesFolder();
    run.http = DownloadOptions;
    PBar->setValue(0);
    // The download runs inside this handler, so events are processed here to let the bar repaint
    // between steps.
    run.progress = [this](int percent) {
        PBar->setValue(percent);
        QApplication::processEvents();
    };
    const RateDownloadResult result = DownloadRates(run);
    if (!result.indexFetched) Bwcz->setEnabled(true);
    BusyCursorOff();
    ShowNotice("Zakończono wczytywanie");
    Bwcz->setEnabled(true);
    Bwczyt->setEnabled(true);
    PBar->setValue(0);
    PCz->hide();
    // Rereads the rates of the current currency so that newly stored ones appear without selecting
    // it again.
    LoadRates(Lwa->text());
}

// Shared by the close links of the three panels. Hiding leaves the typed values in place; the add
// and change actions fill the fields again when they open a panel.
void TFwal::LzPKClick() {
    PW->hide();
    PK->hide();
    PCz->hide();
}

}  // namespace trovela
