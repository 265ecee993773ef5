/*
 * Shows the purchase register as a filtered list, with the lines, payments and sums on pages below
 * it, and starts the operations on the current purchase. The filter widgets are gathered by
 * Filter(), which feeds the list, the exports, the sums and the printed register. A move of the
 * cursor runs ShowDetail, which reads the lines and payments of the new row. The links reach the
 * operations through OperationClick, the menus and buttons mostly call the same methods directly.
 * An operation on one document takes CurrentId(), returns when it is empty, and after a change
 * refreshes the list and selects the document again by its ID.
 */
#include "purchases/TFzak.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Settings.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/NumberField.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "clients/ClientListQuery.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "payments/TFakZap.h"
#include "purchases/PurchasePayment.h"
#include "purchases/PurchaseInvoices.h"
#include "purchases/TFdPZAdd.h"
#include "purchases/TFwystVWE.h"
#include "purchases/TFfaktAddKZ.h"
#include "purchases/TFzakAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Turns a stored date, year first, into day.month.year: "20240315" becomes "15.03.2024".
// Characters after the eighth are dropped, and a text shorter than eight is shown as it is, so an
// empty date stays empty.
QString Dotted(const QVariant& v) {
    const QString s = v.toString();
    return s.size() >= 8 ? s.mid(6, 2) + "." + s.mid(4, 2) + "." + s.left(4) : s;
}
QString Amount(const QVariant& v) { return FormatAmount(v); }
const QColor kOverdue(204, 0, 0);
const QColor kUnpaid(255, 204, 204);

}  // namespace

// Builds the widgets and sets the first filter before the signals are connected, so no list is
// read here; the first query comes with FormShow. The columns, the sort combo and the header
// handler at the end depend on each other by position.
TFzak::TFzak(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFzak");
    setWindowTitle("Zakupy");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b> Faktury Zakupów</b>");
    ExportFileName = "Zakupy.xls";
    Esz->setPlaceholderText("F3- Szukaj:");

    auto combo = [&](const char* name, const QString& label, const QStringList& items) {
        FilterBar->addWidget(new QLabel(label, this));
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        FilterBar->addWidget(c);
        return c;
    };
    // The position of an entry is the sort number that Filter() hands on, and the header handler
    // below sets the same positions. Reordering the entries means changing both that table and the
    // meaning of the sort numbers.
    CBidx = combo("CBidx", "Sortuj", {"Rejestr", "Data rejestracji", "Nr Faktury", "Data wystawienia",
                                      "Klient", "Wartość", "Termin platności", "Nr sprawy",
                                      "Zamówienie"});
    CBidx->setCurrentIndex(1);
    CBok = combo("CBok", "Okres", {"Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni",
                                   "W tym miesiącu", "W tym roku", "Od początku"});
    DTod = new QDateEdit(this);
    DTod->setObjectName("DTod");
    DTod->setDisplayFormat("dd.MM.yyyy");
    DTdo = new QDateEdit(this);
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd.MM.yyyy");
    FilterBar->addWidget(DTod);
    FilterBar->addWidget(DTdo);
    auto* second = new QHBoxLayout;
    auto edit = [&](const char* name, const QString& label) {
        second->addWidget(new QLabel(label, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaximumWidth(130);
        second->addWidget(e);
        return e;
    };
    EAlias = edit("EAlias", "Dla klienta");
    Etow = edit("Etow", "Zawierające towar");
    auto combo2 = [&](const char* name, const QString& label) {
        second->addWidget(new QLabel(label, this));
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setMinimumWidth(90);
        second->addWidget(c);
        return c;
    };
    second->addWidget(new QLabel("Rejestr", this));
    // The registers of the live purchases are read by a pass over every purchase of the firm:
    // when the user first comes to the combo, not when the window opens. Until then it holds the
    // empty entry, every register.
    auto* registers = new TDropDownCombo(this);
    registers->addItem("");
    // Purchases without a register are skipped, since the empty entry already stands for no choice
    // of register. If the query fails, the combo simply keeps that one entry.
    registers->AtFirstUse = [registers] {
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT Rej FROM " + Tab("zakupy") + " WHERE Anul <> ? ORDER BY Rej",
                      {QString("T")}))
            for (; !ds.Eof(); ds.Next())
                if (!ds.Str("Rej").isEmpty()) registers->addItem(ds.Str("Rej"));
    };
    CBrej = registers;
    CBrej->setObjectName("CBrej");
    CBrej->setMinimumWidth(90);
    second->addWidget(CBrej);
    CBg = combo2("CBg", "Grupa klientów");
    CBzap = combo2("CBzap", "Stan zapłat");
    // Filter() casts the position of the chosen entry to PayState, so the order here has to follow
    // that enum. The two colours below are also set by position.
    CBzap->addItems({"", "Zapłacone", "Niezapłacone", "Przeterminowane"});
    CBzap->setItemData(2, kUnpaid, Qt::BackgroundRole);
    CBzap->setItemData(3, kOverdue, Qt::BackgroundRole);
    CBko = combo2("CBko", "Rodzaj kosztu");
    auto* Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    second->addWidget(Bflt);
    auto* Bopc = new QPushButton("Opcje", this);
    Bopc->setObjectName("Bopc");
    Bopc->setAutoDefault(false);
    pmOpc = new QMenu(this);
    pmOpc->setObjectName("pmOpc");
    pmOpc->addAction("Pokaż kartę klienta", this, [this] { ShowSupplierCard(); });
    pmOpc->addSeparator();
    pmOpc->addAction("Rozrachunki z dostawcami", this, [] { RunMainCommand("ROZD"); });
    Bopc->setMenu(pmOpc);
    second->addWidget(Bopc);
    auto* Bsum = new QPushButton("Sumuj (analizuj) sprzedaż", this);
    Bsum->setObjectName("Bsum");
    Bsum->setAutoDefault(false);
    second->addWidget(Bsum);
    second->addStretch(1);
    Body->insertLayout(2, second);

    // The first argument of a link is the code that OperationClick compares. A new link needs a
    // branch there, else the click ends in the notice that the operation is not available.
    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOW", "F5 - Nowy zakup") + "<br>" +
                   HtmlLink("NPZ", "Nowy PZ <font color=\"#FF8040\">bez faktury</font>") + "<br>" +
                   HtmlLink("EDY", "Zmień") + "<br>" + HtmlLink("USU", "Usuń") + "<br>" +
                   HtmlLink("KZ", "Korekta zakupu") + "<br>" + HtmlLink("ZAP", "Wprowadź Zapłatę") +
                   "<br>" + HtmlLink("EXP", "Excel, OpenOffice") + "<br>" +
                   HtmlLink("EXPPZ", "Specyfikacje <b>PZ</b>") + "<br>" +
                   HtmlLink("DRPP", "Drukuj Polecenie Przelewu") + "<br>" +
                   HtmlLink("DRREJ", "Drukuj rejestr") + "<br>" + HtmlLink("VWE", "FV Wewn. WNT") +
                   " " + HtmlLink("DRVWE", "drukuj") + "<br>" + HtmlLink("VRR", "FV RR") + " " +
                   HtmlLink("DRVRR", "drukuj") + "<br>" + HtmlLink("REFA", "Refakturuj zakup") + "<br>" +
                   HtmlLink("EXIM", "<font color=\"#FF8040\">Export - Import</font> do pliku"));
    Aoper->show();

    // The header handler finds the sort of a clicked column by its position here. A column
    // inserted among the first fourteen shifts those after it, and the table of sorts has to be
    // shifted with them.
    SetColumns({{.field = "NrR", .caption = "Rejestr", .width = 100},
                {.field = "Dwy", .caption = "Data rejestracji", .width = 84, .format = Dotted},
                {.field = "Fak", .caption = "Nr Faktury", .width = 95},
                {.field = "Dfa", .caption = "Data wystaw.", .width = 70, .format = Dotted},
                {.field = "Alias", .caption = "Klient", .width = 110},
                {.field = "Wart", .caption = "Wartość", .width = 70,
                 .align = Qt::AlignRight | Qt::AlignVCenter, .format = Amount},
                {.field = "Zap", .caption = "Do zapłaty", .width = 70,
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .text = [](const TSqlRow& r) {
                     // The column shows what is left to pay, not the field Zap itself: 123.00 with
                     // 100.00 paid gives 23.00. Both amounts are rounded before the subtraction
                     // and the result once more, so that binary fractions leave no stray grosz.
                     // Pay and ChangeAmountDue propose the amount by the same formula.
                     return FormatAmount(RoundTo(2, RoundTo(2, r.Float("Wart")) - RoundTo(2, r.Float("Zap"))));
                 }},
                {.field = "Wal", .caption = "Wal", .width = 32},
                {.field = "Tpl", .caption = "Termin zapłaty", .width = 70, .format = Dotted},
                {.field = "Dpl", .caption = "Data zapłaty", .width = 70, .format = Dotted},
                {.field = "Kosz", .caption = "Koszt", .width = 80},
                {.field = "DKursD", .caption = "Płatność", .width = 80},
                {.field = "RejBOK", .caption = "Nr Sprawy", .width = 75},
                {.field = "RejZZ", .caption = "Zamówienie", .width = 75},
                {.field = "KI", .caption = "Rodzaj", .width = 50,
                 .format = [](const QVariant& v) { return PurchaseOriginText(v.toString()); }},
                {.field = "Rok", .caption = "Data rej.", .width = 46,
                 .text = [](const TSqlRow& r) { return r.Str("Rok") + "/" + r.Str("Mc"); }},
                {.field = "Defn", .caption = "Pole def.", .width = 80},
                {.field = "Notk", .caption = "Notatka", .width = 100,
                 .format = [](const QVariant& v) { return PlainNoteText(v.toString()); }},
                {.field = "RejVWE", .caption = "FV Wewn.", .width = 80},
                {.field = "Rozl", .caption = "Wartość w PLN", .width = 84,
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .text = [](const TSqlRow& r) {
                     // The value is worked out from the row's own rate, which is quoted for
                     // `przel` units of the currency. A purchase of 1000.00 at a rate of 1.1234
                     // for 100 units gives 1000 * 1.1234 / 100 = 11.234, shown as 11.23.
                     return FormatAmount(RoundTo(2, RoundTo(2, r.Float("Wart")) *
                                                        RoundTo(4, r.Float("Kurs")) /
                                                        RateUnits(r.Float("przel"))));
                 }},
                {.field = "NB", .caption = "NB", .width = 20}});

    PageO = new QTabWidget(this);
    PageO->setObjectName("PageO");
    PageO->setMaximumHeight(230);
    auto* linesPage = new QWidget(PageO);
    auto* lp = new QHBoxLayout(linesPage);
    DBGs = new QTableView(linesPage);
    DBGs->setObjectName("DBGs");
    LinesModel = new TSqlRowModel(this);
    // The lines and payments are read again at every move of the cursor: their rows are replaced
    // in the grids below, whose headers stay as they are laid out.
    LinesModel->ReplaceRowsOnQuery = true;
    LinesModel->SetColumns(
        {{.field = "Kod", .caption = "Kod towaru", .width = 120},
         {.field = "Nazw", .caption = "Nazwa towaru", .width = 240},
         {.field = "il", .caption = "Ilość", .width = 53, .align = Qt::AlignRight | Qt::AlignVCenter,
          .format = [](const QVariant& v) { return FormatQuantity(v); }},
         {.field = "JM", .caption = "JM", .width = 30},
         {.field = "Cz", .caption = "Cena zakupu", .width = 78,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .format = [](const QVariant& v) { return FormatPurchasePrice(v); }},
         {.field = "NVat", .caption = "VAT", .width = 36},
         {.field = "Cena", .caption = "Cena Dew.", .width = 80,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .format = [](const QVariant& v) { return FormatPurchasePrice(v); }},
         {.field = "Wal", .caption = "Waluta", .width = 38}});
    DBGs->setModel(LinesModel);
    lp->addWidget(DBGs, 1);
    auto* lb = new QVBoxLayout;
    M1 = new QPlainTextEdit(linesPage);
    M1->setObjectName("M1");
    M1->setReadOnly(true);
    M1->setFixedWidth(200);
    lb->addWidget(M1);
    auto* BPZ = new QPushButton("Drukuj PZ", linesPage);
    BPZ->setObjectName("BPZ");
    BPZ->setAutoDefault(false);
    auto* Bdozap = new QPushButton("Zmień kwotę ( Do Zapłaty )", linesPage);
    Bdozap->setObjectName("Bdozap");
    Bdozap->setAutoDefault(false);
    auto* BdatZ = new QPushButton("Czyść Datę zapłaty", linesPage);
    BdatZ->setObjectName("BdatZ");
    BdatZ->setAutoDefault(false);
    auto* BexPZ = new QPushButton("Exportuj PZ (cena zak)", linesPage);
    BexPZ->setObjectName("BexPZ");
    BexPZ->setAutoDefault(false);
    auto* BexPZsp = new QPushButton("Exportuj PZ (ceny sp.)", linesPage);
    BexPZsp->setObjectName("BexPZsp");
    BexPZsp->setAutoDefault(false);
    // Two columns of buttons under the note, so that the page keeps its height.
    auto* buttons = new QGridLayout;
    buttons->addWidget(BPZ, 0, 0);
    buttons->addWidget(Bdozap, 1, 0);
    buttons->addWidget(BdatZ, 2, 0);
    buttons->addWidget(BexPZ, 0, 1);
    buttons->addWidget(BexPZsp, 1, 1);
    lb->addLayout(buttons);
    connect(BexPZ, &QPushButton::clicked, this, [this] { ExportCurrentPurchase(false); });
    connect(BexPZsp, &QPushButton::clicked, this, [this] { ExportCurrentPurchase(true); });
    lp->addLayout(lb);
    PageO->addTab(linesPage, " Pozycje zakupu  ");
    DBGp = new QTableView(PageO);
    DBGp->setObjectName("DBGp");
    PaymentsModel = new TSqlRowModel(this);
    PaymentsModel->ReplaceRowsOnQuery = true;
    PaymentsModel->SetColumns({{.field = "Data", .caption = "Data", .width = 90,
                                .format = [](const QVariant& v) { return StoredDateToLongText(v.toString()); }},
                               {.field = "NrR", .caption = "Dokument", .width = 120},
                               {.field = "Kw", .caption = "Kwota", .width = 90, .format = Amount}});
    DBGp->setModel(PaymentsModel);
    PageO->addTab(DBGp, "Zapłaty  ");
    auto* sumPage = new QWidget(PageO);
    auto* sp = new QVBoxLayout(sumPage);
    SGs = new QTableWidget(0, 5, sumPage);
    SGs->setObjectName("SGs");
    SGs->setHorizontalHeaderLabels({"Liczba", "Wartość", "Niezapłacone", "Po terminie", "Waluta"});
    SGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sp->addWidget(SGs);
    auto* sb = new QHBoxLayout;
    auto* Bsum2 = new QPushButton("Sumuj", sumPage);
    Bsum2->setObjectName("Bsum2");
    Bsum2->setAutoDefault(false);
    auto* ExpSum = new QPushButton("Export (EXCEL, OpenOffice)", sumPage);
    ExpSum->setObjectName("ExpSum");
    ExpSum->setAutoDefault(false);
    sb->addWidget(Bsum2);
    sb->addWidget(ExpSum);
    sb->addStretch(1);
    sp->addLayout(sb);
    PageO->addTab(sumPage, "Suma  ");
    // Position count - 1 puts the pages before the item that is last in Body, which keeps its
    // place at the bottom.
    Body->insertWidget(Body->count() - 1, PageO);

    const QDate today = QDate::currentDate();
    DTod->setDate(QDate(today.year(), 1, 1));
    DTdo->setDate(QDate(today.year(), 12, 31));
    // The stored period is a position in CBok. A value outside 0 to 6 would match no entry, so it
    // falls back to 3, the last 30 days, which is also the default when nothing is stored.
    int period = LMDIni().ReadInteger("PARAM", "CBOK", 3);
    if (period < 0 || period > 6) period = 3;
    CBok->setCurrentIndex(period);
    // Choosing the entry in code does not emit activated, and the signal is not connected yet
    // either, so the dates are set by a direct call.
    ApplyPeriod(period);

    // The signal activated comes from a choice by the user and not from setCurrentIndex, so
    // filling and presetting the combos starts no query. The two dates and the text fields are not
    // connected here: a change in them reaches the list at the next refresh, for example with the
    // button "Filtruj".
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBok, &QComboBox::activated, this, [this](int i) {
        ApplyPeriod(i);
        Refresh();
    });
    for (QComboBox* c : {CBrej, CBg, CBzap, CBko})
        connect(c, &QComboBox::activated, this, [this] { Refresh(); });
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(Bsum, &QPushButton::clicked, this, [this] { Sum(); });
    connect(Bsum2, &QPushButton::clicked, this, [this] { Sum(); });
    // The sums are computed again from the filter instead of being read from the grid, so the
    // export works without an earlier "Sumuj" and follows the filter as it stands now.
    connect(ExpSum, &QPushButton::clicked, this, [this] {
        QList<TRegisterSum> sums;
        if (!PurchaseRegisterSums(Filter(), sums)) return ShowErrorBox("Błąd", LastExecError);
        Export(SumsTable(sums), "Sumazakupow.xls");
    });
    pmZap = new QMenu(this);
    pmZap->setObjectName("pmZap");
    pmZap->addAction("Wypłata z KASY (KW)", this, [this] { PayByCash(); });
    pmZap->addAction("Płatność Bankowa (BW)", this, [this] { PayByBank(); });
    pmZap->addSeparator();
    pmZap->addAction("Zmień kwotę DO ZAPŁATY", this, [this] { RecordPaymentOnInvoice(); });
    pm = new QMenu(this);
    pm->setObjectName("pm");
    pm->addAction("Zmień Zakup", this, [this] { EditDocument(); });
    pm->addSeparator();
    pm->addAction("Korekta Zakupu", this, [this] { NewCorrection(); });
    pm->addAction("Refakturuj Zakup", this, [this] { Reinvoice(); });
    pm->addSeparator();
    pm->addAction("Płatność z KASY (KW)", this, [this] { PayByCash(); });
    pm->addAction("Płatność Bankowa (BW)", this, [this] { PayByBank(); });
    pm->addAction("Kompensata", this, [this] { Compensate(); });
    pm->addAction("Zmień kwotę DO ZAPŁATY", this, [this] { RecordPaymentOnInvoice(); });
    pm->addAction("Harmonogram Zapłat", this, [] { RunMainCommand("ZAP"); });
    pm->addAction("Drukuj Polecenie Przelewu", this, [this] { OperationClick("DRPP"); });
    pm->addSeparator();
    pm->addAction("Wystaw Fakturę Wewnętrzną", this, [this] { Issue(false); });
    pm->addAction("Wystaw Fakturę RR", this, [this] { Issue(true); });
    DBG->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in the coordinates of its viewport, not of the whole
    // table, so it is mapped through the viewport. Mapping through DBG would shift the menu by the
    // size of the headers.
    connect(DBG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pm->popup(DBG->viewport()->mapToGlobal(at)); });
    connect(BPZ, &QPushButton::clicked, this, [this] { PrintReceipt(); });
    // This button sets the amount still due, through ChangeAmountDue. The menu entries with a
    // similar text go another way: they open the payment dialog of RecordPaymentOnInvoice.
    connect(Bdozap, &QPushButton::clicked, this, [this] { ChangeAmountDue(); });
    connect(BdatZ, &QPushButton::clicked, this, [this] { ClearPaymentDate(); });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // Translates a column into a position of CBidx, with -1 for a column that has no sort.
        // Column 8, the payment term, gives sort 6, and column 12, the case number, gives sort 7.
        // Columns from 14 on are stopped by the first test, before the table is read. Refresh is
        // called by hand because setCurrentIndex does not emit activated.
        static const int sorts[] = {0, 1, 2, 3, 4, 5, -1, -1, 6, -1, -1, -1, 7, 8};
        if (c < 14 && sorts[c] >= 0) {
            CBidx->setCurrentIndex(sorts[c]);
            Refresh();
        }
    });
    // The connection belongs to the selection model that the grid has at this moment. Setting
    // another model on DBG later would bring a new selection model, and the detail pages would no
    // longer follow the cursor until this is connected again.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowDetail(); });
}

// Writes the range of a period into the two date fields; the caller refreshes the list. The
// numbers are the positions in CBok, and 0 falls to the default, today alone. On 15.03.2024 period
// 1 gives 14.03 to 14.03, period 2 gives 08.03 to 15.03, period 3 gives 14.02 to 15.03 and period
// 4 gives 01.03 to 31.03.
void TFzak::ApplyPeriod(int index) {
    const QDate t = QDate::currentDate();
    QDate from = t, to = t;
    switch (index) {
        case 1: from = to = t.addDays(-1); break;
        case 2: from = t.addDays(-7); break;
        case 3: from = t.addDays(-30); break;
        case 4: from = FirstDayOfMonth(t); to = LastDayOfMonth(t); break;
        // This period and the next run to the end of the year, so purchases dated later than today
        // still fall into the range.
        case 5: from = QDate(t.year(), 1, 1); to = QDate(t.year(), 12, 31); break;
        case 6: from = QDate(2000, 1, 1); to = QDate(t.year(), 12, 31); break;
        default: break;
    }
    DTod->setDate(from);
    DTdo->setDate(to);
}

// Takes a snapshot of the filter widgets at the moment of the call. Exports, sums and the printed
// register call it afresh, so a date or a text typed but not yet applied to the list already
// counts for them.
TRegisterFilter TFzak::Filter() const {
    TRegisterFilter f;
    f.from = DateToStoredText(DTod->date());
    f.to = DateToStoredText(DTdo->date());
    f.sort = CBidx->currentIndex();
    // A combo with no current entry reports -1, which is raised to 0, the empty entry, before the
    // cast.
    f.pay = PayState(std::max(0, CBzap->currentIndex()));
    f.rej = CBrej->currentText();
    f.alias = EAlias->text().trimmed();
    f.clientGroup = CBg->currentText();
    f.costKind = CBko->currentText();
    f.goods = Etow->text().trimmed();
    f.valueSearch = SearchText();
    return f;
}

// The dictionaries are read at the first showing and kept; later showings only read the list
// again. An entry added to a dictionary meanwhile does not appear in the combos of this window
// until it is created anew.
void TFzak::FormShow() {
    if (!dictionariesFilled_) {
        dictionariesFilled_ = true;
        // The empty entry first and chosen: the register opens on every client group and cost
        // kind, whichever the dictionaries list first.
        if (dane) {
            dane->FillDictionaryCombo(CBg, "GK", {}, true);
            dane->FillDictionaryCombo(CBko, "KO", {}, true);
        } else {
            // Without the shell's data module the combos still get their empty entry, so position
            // 0 exists for the choice made below.
            CBg->addItem("");
            CBko->addItem("");
        }
        // This entry is not from the dictionary but is added after it. Filter() passes the text of
        // the chosen entry on as the cost kind, so these words are a filter value and not just a
        // caption.
        CBko->addItem("-Dowolna kosztowa");
        CBg->setCurrentIndex(0);
        CBko->setCurrentIndex(0);
    }
    Refresh();
}

// Runs the register query for the present filter and search, then brings the detail pages into
// line. The number of rows reaches the window caption later, through the callback, so the caption
// keeps its former text until then.
void TFzak::LoadList() {
    TRegisterFilter f = Filter();
    // The search narrows the list by the sort column's beginning.
    const TSqlText t = BuildSearchedRegisterSql(f, SearchText());
    Model->SetQuery(t.sql, t.params);
    // The caption counts up to CaptionCountCap rows once the page is painted: a year of purchases
    // is never counted through while the user waits for the list.
    Model->CountAfterPaint(
        [this](qint64 n) { setWindowTitle("Zakupy [" + TSqlRowModel::CountText(n) + "]"); },
        CaptionCountCap);
    // Called directly so that the pages fit the new list even when loading it raises no change of
    // the current row.
    ShowDetail();
}

// Fills the note from the row already in the list and reads the lines and the payments by the
// document's ID. Without a current row the note is emptied, so nothing of the former purchase
// stays in it. Rows marked "T" in Anul are left out, and in SQL so is a row where Anul is NULL, as
// a comparison with NULL is not true.
void TFzak::ShowDetail() {
    const QString id = CurrentId();
    const int row = CurrentRow();
    M1->setPlainText(row >= 0 ? PlainNoteText(Model->Row(row).Str("Notk")) : QString());
    LinesModel->SetQuery("SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> ? ORDER BY ID",
                         {id, QString("T")});
    PaymentsModel->SetQuery("SELECT * FROM " + Tab("platny") + " WHERE IDd = ? AND Anul <> ?",
                            {id, QString("T")});
}

// Sends the code of a clicked link to its operation; the context menu uses it too, for the
// transfer order. The codes are compared one after another and a matching branch returns, so the
// notice at the end is reached just by a code that has no branch.
void TFzak::OperationClick(const QString& code) {
    if (code == "NOW") return NewPurchase();
    if (code == "NPZ") return NewReceipt();
    if (code == "EDY") return EditDocument();
    if (code == "USU") return DeleteDocument();
    if (code == "KZ") return NewCorrection();
    if (code == "ZAP") {
        // A payment can be made in several ways, so the link opens a menu at the mouse pointer and
        // the chosen entry does the work.
        pmZap->popup(QCursor::pos());
        return;
    }
    if (code == "REFA") return Reinvoice();
    if (code == "EXIM") return RunMainCommand("WYMDAPL");
    if (code == "EXP") return ExportClick();
    if (code == "EXPPZ") {
        TExportTable t;
        // The specification covers the purchases of the whole filter, unlike
        // ExportCurrentPurchase, which takes the lines of the current one.
        if (!ExportLineSpecification(Filter(), Settings().Text("NRKAT", "Nr katalogowy"), t))
            return ShowErrorBox("Błąd", LastExecError);
        return Export(t, "SpecyfikacjePZ.xls");
    }
    if (code == "DRPP") {
        if (!CurrentId().isEmpty()) PrintTransferOrder(CurrentId(), "ZAK");
        return;
    }
    if (code == "DRREJ") return PrintRegister();
    // Both links lead to one method, whose flag is true for the farmer invoice "VRR" and false for
    // the internal one.
    if (code == "VRR" || code == "VWE") return Issue(code == "VRR");
    if (code == "DRVWE") return PrintIssued(false);
    if (code == "DRVRR") return PrintIssued(true);
    ShowNotice(NotAvailableText(code));
}

void TFzak::ExportClick() {
    TExportTable t;
    if (!ExportPurchaseList(Filter(), t)) return ShowErrorBox("Błąd", LastExecError);
    Export(t, "Zakupy.xls");
}

// The shared end of the exports. ListExporter is a hook that may be unset, and then the user gets
// a notice instead of a file. The callers build the table first, so a failed query is told before
// this point is reached.
void TFzak::Export(const TExportTable& table, const QString& file) {
    if (!ListExporter) return ShowNotice(NotAvailableText("EXP"));
    ListExporter(table, file);
}

// Exports the lines of the current purchase, with sale prices when the flag is true and purchase
// prices when it is false. Both kinds go out under the same file name.
void TFzak::ExportCurrentPurchase(bool salePrices) {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    TExportTable t;
    if (!ExportPurchaseLines(id, salePrices, t)) return ShowErrorBox("Błąd", LastExecError);
    Export(t, "PZ.xls");
}

void TFzak::NewPurchase() {
    auto* e = EnsureForm<TFzakAdd>();
    if (!e) return ShowNotice(NotAvailableText("NZAK"));
    e->OpenMode = "N";
    ShowModal(e);
    // The list is read again whatever the editor returned, so a cancelled entry reloads it too.
    Refresh();
}

void TFzak::NewReceipt() {
    auto* e = EnsureForm<TFdPZAdd>();
    if (!e) return ShowNotice(NotAvailableText("PZ"));
    e->OpenMode = "N";
    ShowModal(e);
    Refresh();
}

// Opens the current document in the editor for its type: "KZK" is a correction and goes to
// TFfaktAddKZ, other types go to TFzakAdd, which also gets the type and the register number. The
// mode and the ID are set before the editor is shown.
void TFzak::EditDocument() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    // Changing a stored purchase or correction needs the change right of purchases.
    if (!HasRight(RightZ3)) return;
    const TSqlRow r = Model->Row(CurrentRow());
    if (r.Str("Typ") == "KZK") {
        auto* e = EnsureForm<TFfaktAddKZ>();
        if (!e) return ShowNotice(NotAvailableText("KZ"));
        e->OpenMode = "E";
        e->DocID = id;
        ShowModal(e);
    } else {
        auto* e = EnsureForm<TFzakAdd>();
        if (!e) return ShowNotice(NotAvailableText("NZAK"));
        e->OpenMode = "E";
        e->DocKind = r.Str("Typ");
        e->DocNumber = r.Str("NrR");
        e->DocID = id;
        ShowModal(e);
    }
    Refresh();
    // An edit can move the document to another place in the sort order, so it is found again by
    // its ID and not by its row.
    SelectId(id);
}

// Deletes the current document through DeletePurchaseDocument and reads the list again, also after
// a failure. A result that is not ok but carries no text is passed over without a message here.
void TFzak::DeleteDocument() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!HasRight(RightZ3)) return;
    const TSqlRow r = Model->Row(CurrentRow());
    // The question is asked for purchases and has "no" as its default. For a "KZK" the condition
    // is already false at the type, so the deletion is called without this question.
    if (r.Str("Typ") != "KZK" &&
        AskYesNoDefaultNo("Usunąć zakup " + r.Str("NrR") + " z rejestru ?") != mrYes)
        return;
    const TReceiptResult res = DeletePurchaseDocument(id);
    if (!res.ok && !res.text.isEmpty()) ShowErrorBox("Błąd", res.text);
    Refresh();
}

// Opens an empty correction of the current purchase, with its supplier taken over from the row. A
// correction cannot itself be corrected, so a "KZK" is refused before the editor is touched.
void TFzak::NewCorrection() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const TSqlRow r = Model->Row(CurrentRow());
    if (r.Str("Typ") == "KZK") return ShowNotice("Nie można korygować korekty");
    auto* e = EnsureForm<TFfaktAddKZ>();
    if (!e) return ShowNotice(NotAvailableText("KZ"));
    e->CorrectedID = id;
    // The ID is made before the editor opens, because the editor writes the pairs as they are
    // added, ahead of the save, and they need a document to belong to.
    e->DocID = NewRecordId("K");
    e->SupplierID = r.Str("IDk");
    e->OpenMode = "N";
    ShowModal(e);
    Refresh();
}

// Fills the payment dialog from the current row and records the payment on the purchase once it is
// accepted. The proposed amount is what is left to pay: with a value of 500.00 and 120.50 paid it
// is 379.50. Cancelling leaves the purchase and the list as they were.
void TFzak::RecordPaymentOnInvoice() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!HasRight(RightZ3)) return;
    auto* f = EnsureForm<TFakZap>();
    if (!f) return ShowNotice(NotAvailableText("ZAP"));
    const TSqlRow r = Model->Row(CurrentRow());
    f->DocID = id;
    f->TransferKind = "ZAPZAK";
    f->Lk->setText(CorrectionOf(r.Str("NrR")));
    f->Lk->setVisible(!f->Lk->text().isEmpty());
    f->Lfv->setText(r.Str("NrR"));
    f->Enr->setText(r.Str("Fak"));
    f->Lwal->setText(r.Str("Wal"));
    const double wart = RoundTo(2, r.Float("Wart")), zap = RoundTo(2, r.Float("Zap"));
    f->Lwa->setText(FormatAmount(wart));
    f->Lwp->setText(FormatAmount(zap));
    f->Ekw->setText(FormatAmount(RoundTo(2, wart - zap)));
    f->Lzo->setText(FormatAmount(0.0));
    f->M1->setPlainText(QStringList{r.Str("Nazw"), r.Str("Nazw2"), r.Str("KodP") + " " + r.Str("Mias"),
                                    r.Str("Ulic")}
                            .join('\n'));
    if (ShowModal(f) != QDialog::Accepted) return;
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // function of the same name in the namespace. ClearPaymentDate has the same need.
    if (!trovela::RecordPaymentOnInvoice(id, f->PaymentNow(), f->PaymentDate()))
        ShowErrorBox("Błąd", LastExecError);
    Refresh();
    SelectId(id);
}

// Looks for a live document whose RejZZ holds the given register number and returns that
// document's own number. One row is taken, with no order asked. Callers treat an empty text as no
// correction and hide their label.
QString TFzak::CorrectionOf(const QString& nrR) const {
    return QueryValue("SELECT TOP 1 NrR FROM " + Tab("zakupy") + " WHERE RejZZ = ? AND Anul <> ?",
                      {nrR, QString("T")})
        .toString();
}

void TFzak::PayByCash() { Pay(false); }
void TFzak::PayByBank() { Pay(true); }

// Pays the current purchase from the bank or from the cash desk. When the payment editor is
// registered, it is filled and shown, and the list is read again if it was accepted. Otherwise the
// amount is asked for in a small box and the payout is written here.
void TFzak::Pay(bool bank) {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const TSqlRow r = Model->Row(CurrentRow());
    const QString editor = bank ? "TFPlatnBAdd" : "TFPlatnAdd";
    if (IsFormRegistered(editor)) {
        QDialog* e = EnsureForm(editor);
        // The editor is known here by its registered name and not by its class, so its fields are
        // set by name. The names have to match those of the editor, and the compiler does not
        // check them.
        SetField(e, "OpenMode", "N");
        SetField(e, "DocFamily", "ZA");
        SetField(e, "PaymentKind", bank ? "BW" : "KW");
        SetField(e, "DocID", id);
        // A bank payment carries the supplier's invoice number, a cash payout the register number
        // of the purchase.
        SetField(e, "DocNrR", bank ? r.Str("Fak") : r.Str("NrR"));
        if (auto* note = e->findChild<QLabel*>("Lk")) {
            const QString correction = CorrectionOf(r.Str("NrR"));
            note->setText(correction);
            note->setVisible(!correction.isEmpty());
        }
        if (ShowModal(e) == QDialog::Accepted) {
            Refresh();
            SelectId(id);
        }
        return;
    }
    // Without the payment editors: the payout of the typed amount, posted at once.
    if (!HasRight(RightZ3)) return;
    const double due = RoundTo(2, RoundTo(2, r.Float("Wart")) - RoundTo(2, r.Float("Zap")));
    const auto typed = InputBox(bank ? "Płatność Bankowa (BW)" : "Wypłata z KASY (KW)",
                                "Faktura " + r.Str("Fak") + " - kwota", FormatAmount(due));
    // Cancelling the box gives no value and ends quietly, while a text that is not a number is
    // answered with the hint.
    if (!typed) return;
    const auto amount = ParseTypedNumber(*typed);
    if (!amount) return ShowNotice(QString(NumberFieldHint));
    // The test is made on the rounded amount, so 0.004, which rounds to 0.00, posts nothing
    // either.
    if (RoundTo(2, *amount) == 0) return;
    TPayout p;
    p.channel = bank ? PayChannel::Bank : PayChannel::Cash;
    p.docNrR = r.Str("NrR");
    p.docId = id;
    p.amount = *amount;
    p.title = r.Str("Fak");
    // A purchase without a currency is paid in PLN.
    p.currency = r.Str("Wal").isEmpty() ? QString("PLN") : r.Str("Wal");
    p.date = DateToStoredText(QDate::currentDate());
    p.clientId = r.Str("IDk");
    p.clientAlias = r.Str("Alias");
    if (!AddPurchasePayment(p)) return ShowErrorBox("Błąd", LastExecError);
    Refresh();
    SelectId(id);
}

void TFzak::Compensate() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    // A compensation writes payments: the right to add them, as the payments list asks.
    if (!HasRight(RightKA2)) return;
    QDialog* e = EnsureForm("TFPlatnMAdd");
    if (!e) return ShowNotice(NotAvailableText("VM"));
    SetField(e, "OpenMode", "N");
    SetField(e, "DocID", id);
    SetField(e, "ClientAlias", Model->Row(CurrentRow()).Str("Alias"));
    // The list is read again just after an accepted compensation, so cancelling keeps it and its
    // cursor untouched.
    if (ShowModal(e) == QDialog::Accepted) {
        Refresh();
        SelectId(id);
    }
}

void TFzak::Reinvoice() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const TSqlRow r = Model->Row(CurrentRow());
    // The test takes in the types that begin with "K", which covers "KZK" and is wider than the
    // exact comparison in NewCorrection.
    if (r.Str("Typ").startsWith('K')) return ShowNotice("Nie można refakturować korekty");
    if (!IsFormRegistered("TFrefa")) return ShowNotice(NotAvailableText("REFA"));
    QDialog* e = EnsureForm("TFrefa");
    SetField(e, "PurchaseID", id);
    if (auto* l = e->findChild<QLabel*>("STfza")) l->setText(r.Str("Fak"));
    ShowModal(e);
}

// Opens the card of the current purchase's supplier, found by IDk. The list is not read again
// afterwards, so a changed alias shows at the next refresh.
void TFzak::ShowSupplierCard() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!IsFormRegistered("TFKontrahAdd")) return ShowNotice(NotAvailableText("KLI"));
    QDialog* e = EnsureForm("TFKontrahAdd");
    SetField(e, "OpenMode", "E");
    SetField(e, "ClientID", Model->Row(CurrentRow()).Str("IDk"));
    ShowModal(e);
}

// Asks for the amount that remains to be paid, not for a payment. With a value of 1000.00 and
// 400.00 paid the box proposes 600.00; typing 250 hands 250 on as the new remainder. The list is
// read again after a failure too, so it shows what is really stored.
void TFzak::ChangeAmountDue() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!HasRight(RightZ3)) return;
    const TSqlRow r = Model->Row(CurrentRow());
    const double due = RoundTo(2, RoundTo(2, r.Float("Wart")) - RoundTo(2, r.Float("Zap")));
    const auto typed = InputBox("Faktura " + r.Str("Fak"), "Pozostało Do zapłaty", FormatAmount(due));
    if (!typed) return;
    const auto amount = ParseTypedNumber(*typed);
    if (!amount) return ShowNotice(QString(NumberFieldHint));
    if (!SetAmountStillDue(id, *amount)) ShowErrorBox("Błąd", LastExecError);
    Refresh();
    SelectId(id);
}

void TFzak::ClearPaymentDate() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!HasRight(RightZ3)) return;
    if (AskYesNoDefaultNo("Wyczyścić datę zapłaty ?") != mrYes) return;
    if (!trovela::ClearPaymentDate(id)) ShowErrorBox("Błąd", LastExecError);
    Refresh();
    SelectId(id);
}

// Computes the sums of the whole filter and puts them on the third page. On a failed query the
// method returns before the grid is touched, so the former sums stay on it.
void TFzak::Sum() {
    BusyCursor busy;
    QList<TRegisterSum> sums;
    if (!PurchaseRegisterSums(Filter(), sums)) return ShowErrorBox("Błąd", LastExecError);
    const TExportTable t = SumsTable(sums);
    SGs->setRowCount(int(t.rows.size()));
    // The table takes ownership of the items and deletes the one it held in the same cell, so
    // repeated sums do not pile up. The cells go in by position and have to follow the five
    // headers set in the constructor.
    for (int i = 0; i < t.rows.size(); ++i)
        for (int c = 0; c < t.rows[i].size(); ++c) SGs->setItem(i, c, new QTableWidgetItem(t.rows[i][c]));
    PageO->setCurrentIndex(2);
}

void TFzak::PrintReceipt() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    // A correction has a printout of its own; other types are printed as a goods receipt.
    if (Model->Row(CurrentRow()).Str("Typ") == "KZK")
        PrintPurchaseCorrection(id);
    else
        PrintGoodsReceipt(id, "zakupy", 0);
}

// Issues a farmer invoice or an internal one from the current purchase, after asking for the
// register and the date. An earlier issue is recognised by Fak for the farmer invoice and by
// RejVWE for the internal one, and issuing again needs a yes. The farmer invoice can then be
// printed at once, the internal one is just announced.
void TFzak::Issue(bool farmer) {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const TSqlRow r = Model->Row(CurrentRow());
    if (farmer && !r.Str("Fak").isEmpty() &&
        AskYesNoDefaultNo("Faktura RR była już wystawiona, czy wystawić ponownie ?") != mrYes)
        return;
    if (!farmer && !r.Str("RejVWE").isEmpty() &&
        AskYesNoDefaultNo("Faktura Wewnętrzna była już wystawiona, czy wystawić ponownie ?") != mrYes)
        return;
    auto* w = EnsureForm<TFwystVWE>();
    if (!w) return ShowNotice(NotAvailableText(farmer ? "VRR" : "VWE"));
    // Kind and note are set before the dialog is shown, since its showEvent reads both to choose
    // the registers and to tick the options.
    w->IssueKind = farmer ? "RR" : "WEWN";
    w->PurchaseNote = r.Str("Notk");
    if (ShowModal(w) != QDialog::Accepted) return;
    // The boxes are read for both kinds, but the options are passed on for the farmer invoice
    // alone.
    TFarmerOptions o;
    o.promotionFund = w->CBfundRR->isChecked();
    o.roundToZloty = w->CBfund1z->isChecked();
    o.contractOver14 = w->CBrr14->isChecked();
    const TIssued issued = farmer ? IssueFarmerInvoice(id, w->CBrvwe->currentText(), w->DT->date(), o)
                                  : IssueInternalInvoice(id, w->CBrvwe->currentText(), w->DT->date());
    if (!issued.ok) return ShowErrorBox("Błąd", issued.error);
    // The list is read again before the closing message, so the new number can already be seen
    // behind it.
    Refresh();
    SelectId(id);
    if (!farmer) return ShowNotice("Wystawiono Fakturę Wewnętrzną " + issued.NrR);
    if (AskYesNoDefaultNo("Wystawiono Fakturę VAT RR " + issued.NrR + "  Czy wydrukować ?") == mrYes)
        PrintFarmerInvoiceFromStock(id, TPrintRequest{});
}

// Prints an invoice issued earlier, after checking that the purchase bears a number and that the
// invoice itself is found. The two kinds are looked up differently, as described at their queries.
void TFzak::PrintIssued(bool farmer) {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const TSqlRow r = Model->Row(CurrentRow());
    if (farmer) {
        if (r.Str("Fak").isEmpty()) return ShowNotice("Faktura RR nie była jeszcze wystawiona");
        // A farmer invoice is stored in `dok` under the ID of the purchase, with the type "VRR",
        // so the purchase's ID is enough to find and print it.
        const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ? AND Typ = ?",
                                      {id, QString("VRR")});
        if (n.toLongLong() == 0) return ShowNotice("Nie znaleziono faktury");
        return PrintFarmerInvoiceFromStock(id, TPrintRequest{});
    }
    if (r.Str("RejVWE").isEmpty()) return ShowNotice("Faktura Wewnętrzna nie była jeszcze wystawiona");
    // The internal invoice is looked up by the number kept in RejVWE, and the query yields the ID
    // that the printing needs. An invoice marked "T" in Anul counts as not found.
    const QString vwe = QueryValue("SELECT ID FROM " + Tab("faktury") + " WHERE NrR = ? AND Typ = ? AND Anul <> ?",
                                   {r.Str("RejVWE"), QString("VWE"), QString("T")})
                            .toString();
    if (vwe.isEmpty()) return ShowNotice("Nie znaleziono faktury");
    PrintSalesDocument(vwe);
}

// Prints the register for the present filter. The title is built from the same date fields that
// Filter() reads, so the printed range agrees with the query, for example "Rejestr zakupów od
// 01.03.2024 do 31.03.2024". The query is built without the search by the sort column that
// LoadList adds, though the filter still carries the search text in valueSearch.
void TFzak::PrintRegister() {
    const TSqlText t = BuildPurchaseRegisterSql(Filter());
    PrintPurchaseRegister(t.sql, t.params,
                          "Rejestr zakupów od " + DTod->date().toString("dd.MM.yyyy") + " do " +
                              DTdo->date().toString("dd.MM.yyyy"));
}

}  // namespace trovela
