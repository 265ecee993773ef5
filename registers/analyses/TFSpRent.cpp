/*
 * Lists the sales documents of a period with their profit and splits them by currency on screen.
 * Filter gathers the controls, LoadDocuments runs the query, and Show turns the rows into Result
 * and fills the grid, the currency tabs and the summary table. Changing the currency tab only
 * hides and shows rows that are already loaded. The constructor sets the current month without
 * loading; showEvent does the first load.
 */
#include "registers/analyses/TFSpRent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

namespace {

// Each combo made here is a TDropDownCombo returned as its base class. The casts in the
// constructor that set BeforePopup depend on that.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items = {}) {
    auto* c = new TDropDownCombo(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

}  // namespace

TFSpRent::TFSpRent(QWidget* parent)
    : TAnalysisWindow("Analiza sprzedaży", "Sprzedaż i rentowność", parent) {
    setObjectName("TFSpRent");
    // The entry text itself is passed to PresetPeriod, so changing the wording here also changes
    // what that function receives.
    CBok = AddFilter("Za okres", Combo(this, "CBok",
                                       {"Dzisiaj", "Wczoraj", "1 tydzień", "W tym miesiącu",
                                        "W tym roku", "Od początku"}));
    DTod = AddFilter("Od dnia", NewDate("DTod"));
    DTdo = AddFilter("Do dnia", NewDate("DTdo"));
    CBrdat = AddFilter("Wg daty", Combo(this, "CBrdat", {"Wystawienia", "Sprzedaży"}));
    // The position in this list goes into the filter as the selection number, so entries must keep
    // their order.
    CBsp = AddFilter("Sprzedaż", Combo(this, "CBsp",
                                       {"* CAŁA SPRZEDAŻ", "Faktury VAT", "Paragony", "Korekty",
                                        "Rachunki"}));
    EAlias = AddFilter("Klient", Edit(this, "EAlias"));
    BszK = AddFilter("", Button(this, "BszK", "..."));
    CBgk = AddFilter("Grupa", Combo(this, "CBgk"));
    CBr = AddFilter("Rejestr", Combo(this, "CBr"));
    CBuz = AddFilter("Operator", Combo(this, "CBuz"));
    CBak = AddFilter("Akwizytor", Combo(this, "CBak"));
    CBzapl = AddFilter("", new QCheckBox("Tylko zapłacone", this));
    CBzapl->setObjectName("CBzapl");
    CBzyB = AddFilter("", new QCheckBox("Zysk licz od Brutto (nievatowcy)", this));
    CBzyB->setObjectName("CBzyB");
    CBff = AddFilter("", new QCheckBox("Bez sfiskalizowanych faktur ", this));
    CBff->setObjectName("CBff");
    CBff->setChecked(true);
    Bflt = AddFilter("", Button(this, "Bflt", "Odśwież"));
    HL = AddFilter("", new TLinkLabel(HtmlLink("EXP", "Export (EXCEL, OpenOffice)"), this));
    HL->setObjectName("HL");
    PanO->hide();

    PageO = new QTabBar(this);
    PageO->setObjectName("PageO");
    // Tab texts end in two spaces, which is why they are trimmed before being compared with a
    // currency code.
    PageO->addTab(DomesticCurrency + "  ");
    Main->insertWidget(0, PageO);
    // Later code addresses these columns by number: 9 is the profit that Show colours and 18 the
    // currency that ShowCurrencyRows compares. Inserting a column means changing those numbers as
    // well.
    SetGridHeader(SG,
                  {"Lp.", "Data wystawienia", "Data sprzedaży", "Nr Faktury", "Klient",
                   "Wart. brutto", "Do zapłaty", "Wart. netto", "Koszt", "Zysk", "Rentown.%",
                   "Rabat", "Operator", "Akwizytor", "Wart. VAT", "ID", "Nazwa krótka",
                   "Nazwa pełna", "Wal", "Kurs"},
                  {30, 0, 0, 120, 200, 80, 80, 80, 65, 65, 85, 50, 70, 70, 80, 0, 0, 0, 0, 0});
    auto* sum = new QLabel("Suma", this);
    HLs = new TLinkLabel(HtmlLink("EXP", "Export"), this);
    HLs->setObjectName("HLs");
    SGs = new TAnalysisTable(this);
    SGs->setObjectName("SGs");
    SGs->verticalHeader()->hide();
    SGs->setMaximumHeight(160);
    SetGridHeader(SGs, {"Waluta", "Wartosc", "Do Zaplaty", "Zysk", "Rentowność"}, {});
    // Inserting before the last item keeps that item at the bottom, and since the count grows each
    // time, the caption, the link and the table follow in this order.
    Left->insertWidget(Left->count() - 1, sum);
    Left->insertWidget(Left->count() - 1, HLs);
    Left->insertWidget(Left->count() - 1, SGs);

    // Registers come from the dictionary entries of field RF whose short symbol occurs in the
    // fixed list. The test for an empty symbol is needed because contains() is true for an empty
    // string.
    CBr->addItem("");
    if (dane)
        for (const auto& e : dane->LV)
            if (e.Pole == "RF" &&
                QString("VAT$VRR$VMP$VWE$VZA$VKO$VMA$RAC$RMA$KOR").contains(e.Nazw2) &&
                !e.Nazw2.isEmpty())
                CBr->addItem(e.Nazw);
    static_cast<TDropDownCombo*>(CBuz)->BeforePopup = [this] { FillUsers(CBuz, "UZ"); };
    static_cast<TDropDownCombo*>(CBak)->BeforePopup = [this] { FillUsers(CBak, "OW"); };
    // If the dictionary gave no registers, only the blank entry is present, and the list is then
    // read from the documents themselves when it is opened.
    static_cast<TDropDownCombo*>(CBr)->BeforePopup = [this] {
        if (CBr->count() <= 1) FillUsers(CBr, "Rej");
    };
    CBok->setCurrentIndex(3);
    CBokClick(false);

    connect(Bflt, &QPushButton::clicked, this, [this] { LoadDocuments(); });
    connect(CBsp, &QComboBox::activated, this, [this] { LoadDocuments(); });
    connect(CBok, &QComboBox::activated, this, [this] { CBokClick(true); });
    connect(CBrdat, &QComboBox::activated, this, [this] { CBokClick(true); });
    connect(PageO, &QTabBar::currentChanged, this, [this] { ShowCurrencyRows(); });
    connect(HL, &TLinkLabel::LinkClicked, this,
            [this] { ExportAnalysisGrid(SG, "SprzedaziRentownosc.xls"); });
    connect(HLs, &TLinkLabel::LinkClicked, this,
            [this] { ExportAnalysisGrid(SGs, "SumaSprzedazywgWalut.xls"); });
    connect(BszK, &QPushButton::clicked, this, [this] {
        QDialog* picker = EnsureFKliNW();
        if (!picker) return ShowNotice(NotAvailableText("TFKliNW"));
        if (ShowModal(picker) == 1) {
            EAlias->setText(ChosenClientAlias);
            LoadDocuments();
        }
    });
}

// The column name becomes part of the statement, since an identifier cannot be bound as a
// parameter; callers therefore pass fixed names. A combo with more than one entry is taken as
// filled and is not queried again.
void TFSpRent::FillUsers(QComboBox* combo, const char* column) {
    if (combo->count() > 1) return;
    BusyCursor busy;
    combo->clear();
    combo->addItem("");
    TDataSet ds;
    const QString c = column;
    if (OpenQuery(ds, "SELECT DISTINCT " + c + " FROM " + Tab("faktury") +
                          " WHERE Anul <> 'T' AND " + c + " <> '' ORDER BY " + c))
        for (; !ds.Eof(); ds.Next()) combo->addItem(ds.Str(c));
}

void TFSpRent::CBokClick(bool refresh) {
    QDate from, to;
    // When the entry yields no period, the dates already in the fields are kept.
    if (PresetPeriod(CBok->currentText(), QDate::currentDate(), &from, &to)) {
        DTod->setDate(from);
        DTdo->setDate(to);
    }
    if (refresh) LoadDocuments();
}

TSalesProfitFilter TFSpRent::Filter() const {
    TSalesProfitFilter f;
    f.from = DTod->date();
    f.to = DTdo->date();
    f.bySaleDate = CBrdat->currentIndex() == 1;
    f.selection = CBsp->currentIndex();
    f.registerSymbol = CBr->currentText();
    f.alias = EAlias->text().trimmed();
    f.group = CBgk->currentText();
    f.agent = CBak->currentText();
    f.user = CBuz->currentText();
    f.onlyPaid = CBzapl->isChecked();
    f.profitFromGross = CBzyB->isChecked();
    f.withoutFiscalised = CBff->isChecked();
    return f;
}

void TFSpRent::LoadDocuments() {
    const TSalesProfitFilter f = Filter();
    // The filter travels with the query, so the rows are evaluated under the same settings that
    // selected them, even if a checkbox has changed since.
    Runner->Run({SalesProfitJob(f)}, [this, f](const QList<TSqlRows>& rows, const QString&) {
        Show(rows.value(0), f);
    });
}

void TFSpRent::Show(const TSqlRows& rows, const TSalesProfitFilter& f) {
    Result = SalesProfitFrom(rows, f);
    FillGrid(SG, Result.grid, 5);
    PaintRow(SG, Result.grid.totalsRow, HighlightColour);
    QList<std::pair<int, int>> profits;
    profits.reserve(Result.profitRows.size());
    for (int r : Result.profitRows) profits << std::pair{r, 9};
    PaintCells(SG, profits, QColor(0xCC, 0xFF, 0xCC));
    FitRowsToText(SG);
    // Tabs must exist before the next two calls: the rows are matched against the current tab, and
    // the summary has one line for each tab.
    for (const QString& c : Result.currencies) EnsureCurrencyTab(c);
    ShowCurrencyRows();
    FillCurrencySummary();
}

// Tabs are added but not removed, so a currency met in an earlier load keeps its tab and its
// summary line. Adding one does not move the selection, because the domestic tab is there from the
// start.
void TFSpRent::EnsureCurrencyTab(const QString& code) {
    for (int i = 0; i < PageO->count(); ++i)
        if (PageO->tabText(i).trimmed() == code) return;
    PageO->addTab(code + "  ");
}

void TFSpRent::ShowCurrencyRows() {
    const QString wal = PageO->tabText(PageO->currentIndex()).trimmed();
    for (int r = 0; r < SG->rowCount(); ++r) {
        const QString w = CellText(SG, r, 18);
        // Rows without a currency stay visible on each tab. On a EUR tab, a row marked USD is
        // hidden while an unmarked one remains.
        SG->setRowHidden(r, !w.isEmpty() && w != wal);
    }
}

void TFSpRent::FillCurrencySummary() {
    QList<QStringList> rows;
    for (int i = 0; i < PageO->count(); ++i)
        rows << CurrencySummaryRow(Result, PageO->tabText(i), CBzyB->isChecked());
    rows << QStringList();
    FillGrid(SGs, rows, 1);
}

void TFSpRent::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    // The group list is rebuilt whenever the window is shown, and before loading, because Filter
    // takes the group from its current text.
    CBgk->clear();
    if (dane) dane->FillDictionaryCombo(CBgk, "GK", "", true);
    LoadDocuments();
}

}  // namespace trovela
