/*
 * Shows the sales documents as a filtered list with the notes, lines, payments and totals below
 * it, and starts the operations on the selected document. The filter widgets are gathered by
 * Filter(), which LoadList turns into the query of the list; a move of the cursor runs ShowRow and
 * LoadDetail for the lower part. Menu items, links and buttons end in a method that takes a copy
 * of the current row from Selected, hands its values to another form or to an operation on the
 * database, and then usually reloads and finds the document again by its ID. The two receipt
 * panels are not modal, so invoiceForReceipt_ carries the chosen invoice from ReceiptFromInvoice
 * to the click that issues the receipt. The constructor has to create the grids, models and filter
 * boxes before it connects them, and listRun_ ties the background reading of positions to the
 * latest load of the list.
 */
#include "sales/lists/TFfaktury.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QCursor>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/CellPainting.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "payments/TFFaktZ.h"
#include "core/Texts.h"
#include "printing/builders/PrintOptionDialogs.h"
#include "printing/builders/SalesRegisterPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/editor/TFTaxFAdd.h"
#include "sales/editor/TFWFakt.h"
#include "sales/fiscal/ReceiptPrinter.h"
#include "sales/lists/SalesRegisterExports.h"
#include "sales/lists/SalesRegisterOps.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Turns a stored date text into a dotted one by cutting out its parts: "20240315" gives "15" +
// "03" + "2024", so "15.03.2024". A text shorter than eight characters, an empty date included,
// comes back unchanged.
QString Dotted(const QVariant& v) {
    const QString s = v.toString();
    return s.size() >= 8 ? s.mid(6, 2) + "." + s.mid(4, 2) + "." + s.left(4) : s;
}
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
// The colours mark entries of the payment filter CBzap in the constructor, so the user can tell
// the states apart in the opened box.
const QColor kUnpaid(0xFF, 0xAA, 0xAA);
const QColor kOverpaid(0xFF, 0xFF, 0x88);
const QColor kPaidLate(0xEE, 0xDD, 0xFF);

// Works on the whole row because it needs three fields. Both amounts are rounded to two places
// before the subtraction and the difference once more, so that binary remainders don't show: Wart
// 123.00 and Zap 100.00 give 23.00, and an overpaid document gives a negative amount. The kinds
// PRO and VWE show an empty cell.
QString StillDue(const TSqlRow& r) {
    const QString typ = r.Str("Typ");
    if (typ == "PRO" || typ == "VWE") return {};
    return FormatAmount(RoundTo(2, RoundTo(2, r.Float("Wart")) - RoundTo(2, r.Float("Zap"))));
}

// The combo box lists the items with the first one chosen. Items already listed are left as they
// are: filling a combo box again makes the whole window lay itself out anew.
void ListItems(QComboBox* c, const QStringList& items) {
    // The counts are compared first, then the texts up to the first difference, so i stays in
    // range for both lists.
    bool same = c->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = c->itemText(i) == items[i];
    if (!same) {
        c->clear();
        c->addItems(items);
    }
    // The choice goes back to the first item even when the list was left as it was, so a caller
    // that wants to keep the user's choice must save it before and restore it after, as
    // FillRegisters does. An empty list gets -1, no choice.
    c->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

}  // namespace

// Builds the window in a fixed order: widgets and models, columns, the starting period, then the
// connections and at the end the menus and receipt panels. The period is set before the signals
// are connected, so building the window doesn't start a reload through them.
TFfaktury::TFfaktury(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFfaktury");
    setWindowTitle("Sprzedaż");
    setWindowState(Qt::WindowMaximized);
    Lh->setText(" Faktury Sprzedaży ( )");
    ExportFileName = "Faktury.xls";
    Esz->setPlaceholderText("F3- Szukaj:");
    SearchOnEnter = true;

    // Makes a labelled box in the given bar and fills it at once. The boxes are later connected
    // through activated, which Qt sends for a choice by the user and not for a change made by
    // code, so filling them here or later starts no reload.
    auto combo = [this](QHBoxLayout* bar, const char* name, const QString& label,
                        const QStringList& items) {
        if (!label.isEmpty()) bar->addWidget(new QLabel(label, this));
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        bar->addWidget(c);
        return c;
    };
    // The position in this list is the search key: Filter passes the index on as f.key, and a
    // click on a column header sets it from SalesKeyOfColumn. Reordering the items means changing
    // the key numbers wherever they are used, such as key 4 in SearchChanged.
    CBidx = combo(FilterBar, "CBidx", "",
                  SalesSearchKeys(Settings().Text("DEFFA", "Nr wysyłki")));
    CBpo = new QCheckBox("Od początku pola", this);
    CBpo->setObjectName("CBpo");
    CBpo->setChecked(true);
    FilterBar->addWidget(CBpo);
    CBok = combo(FilterBar, "CBok", "Okres", SalesPeriodItems());
    DTod = new QDateEdit(this);
    DTod->setObjectName("DTod");
    DTod->setDisplayFormat("dd MMM yyyy");
    DTdo = new QDateEdit(this);
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd MMM yyyy");
    FilterBar->addWidget(DTod);
    FilterBar->addWidget(DTdo);

    auto* second = new QHBoxLayout;
    auto edit = [&](const char* name, const QString& label) {
        second->addWidget(new QLabel(label, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaximumWidth(110);
        second->addWidget(e);
        return e;
    };
    EAlias = edit("EAlias", "Dla klienta");
    Etow = edit("Etow", "Zawierające towar");
    // The blank first item stands for no choice of register; Filter takes the text only from index
    // 1 on.
    CBrej = combo(second, "CBrej", "Rejestr", {""});
    CBzap = combo(second, "CBzap", "Stan zapłat", SalesPayItems());
    // The colours are attached by position, so they depend on the order of SalesPayItems. An entry
    // inserted before these would shift the colours to the wrong states, and would also change the
    // index that Filter passes on as f.pay.
    CBzap->setItemData(2, kUnpaid, Qt::BackgroundRole);
    CBzap->setItemData(3, QColor(Qt::red), Qt::BackgroundRole);
    CBzap->setItemData(4, kPaidLate, Qt::BackgroundRole);
    CBzap->setItemData(5, kOverpaid, Qt::BackgroundRole);
    auto* third = new QHBoxLayout;
    CBtyp = combo(third, "CBtyp", "Typ faktury", SalesKindItems());
    CBak = combo(third, "CBak", "Dla akwizytora", {""});
    CBgk = combo(third, "CBgk", "Grupy", {""});
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // In a dialog a push button is an automatic default, so Enter pressed in one of the filter
        // fields could click it. Switching this off keeps Enter for the fields.
        b->setAutoDefault(false);
        third->addWidget(b);
        return b;
    };
    Bflt = button("Bflt", "Filtruj");
    Bsum = button("Bsum", "Sumuj (analizuj) sprzedaż");
    Bdru = button("Bdru", "Druk, eMail, PDF, WZ");
    second->addStretch(1);
    third->addStretch(1);
    Body->insertLayout(2, second);
    Body->insertLayout(3, third);

    // The first argument of each link is a code that OperationClick compares literally. A code
    // changed here without its branch there ends in the notice that the function is not available.
    Aoper->setText(
        "<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Nowa faktura") + "<br>" +
        HtmlLink("KLON", "Sklonuj") + "<br>" + HtmlLink("ZPRO", "z Pro-Formy") + "<br>" +
        HtmlLink("EDY", "Zmień") + "<br>" +
        HtmlLink("ZMNR", "Zmień (<font color=\"#FF8040\">Nr</font> faktury)") + "<br>" +
        HtmlLink("FUSUN", "Usuń") + "<br>" +
        HtmlLink("DRUK", "<b>Drukuj</b> (<font color=\"#FF8040\">eMail, PDF,WZ</font>)") + "<br>" +
        HtmlLink("FAKTPARAG", "Paragon z Faktury") + "<br>" +
        HtmlLink("PARAGFAKT", "Faktura z  Paragonu ") + "<br>" +
        HtmlLink("PARAGFISK", "Paragonu  (niefisk.)") + "<br>" +
        HtmlLink("FZAPLATA", "Wprowadż Zapłatę") + "<br>" + HtmlLink("KOR", "Korekta,  Zwrot") +
        "<br>" + HtmlLink("WIND", "Windykacja") + "<br>" +
        HtmlLink("FAKTROZ", "Rozlicz na akwizytorów") + "<br>" + HtmlLink("TAXF", "Tax-Free") +
        " " + HtmlLink("TAXFREE", "pokaż") + "<br>" + HtmlLink("EXPXL", "Excel, OpenOffice") +
        "<br>" + HtmlLink("EXPWZ", "Specyfikacji  <b>WZ</b>") + "<br>" +
        HtmlLink("EXIM", "<font color=\"#FF8040\">Export - Import</font>  do pliku "));
    Aoper->show();
    M1 = new QPlainTextEdit(this);
    M1->setObjectName("M1");
    M1->setReadOnly(true);
    M1->setMaximumHeight(80);
    // The six columns are filled by position in SumSales, so headers and the list of cells there
    // must keep the same order.
    SGs = new QTableWidget(0, 6, this);
    SGs->setObjectName("SGs");
    SGs->setHorizontalHeaderLabels(
        {"Liczba", "Netto", "Wartość", "Niezapłacone", "Po terminie", "Waluta"});
    SGs->setMaximumHeight(80);
    SGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lines and the payments of the current document, read only for the page shown.
    PCs = new QTabWidget(this);
    PCs->setObjectName("PCs");
    PCs->setMaximumHeight(130);
    DBGs = new QTableView(PCs);
    DBGs->setObjectName("DBGs");
    LinesModel = new TSqlRowModel(this);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The field names must be among the columns that LoadDetail selects for the lines; a column
    // added here has to be added to that list too. The goods name passes through simplified(),
    // which turns line breaks and runs of spaces into single spaces, so "Stół\n  duży" is shown on
    // one line as "Stół duży".
    LinesModel->SetColumns(
        {{.field = "Kod", .caption = "Kod towaru", .width = 100},
         {.field = "Nazw", .caption = "Nazwa towaru", .width = 220,
          .format = [](const QVariant& v) { return v.toString().simplified(); }},
         {.field = "JM", .caption = "JM", .width = 30},
         {.field = "il", .caption = "Ilość", .width = 55, .align = right,
          .format = [](const QVariant& v) { return FormatQuantity(v); }},
         {.field = "CN", .caption = "Cena Netto", .width = 75, .align = right,
          .format = [](const QVariant& v) { return FormatSalePrice(v); }},
         {.field = "NVat", .caption = "VAT", .width = 36},
         {.field = "CB", .caption = "Cena Brutto", .width = 75, .align = right,
          .format = [](const QVariant& v) { return FormatSalePrice(v); }},
         {.field = "PrRab", .caption = "Rabat", .width = 50, .align = right,
          .format = [](const QVariant& v) { return FormatAmount(v); }},
         {.field = "sn", .caption = "S/N", .width = 90}});
    DBGs->setModel(LinesModel);
    DBGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Read again at every move of the cursor above: the grid keeps its header as it is painted and
    // draws its cells from kept laid-out texts.
    LinesModel->ReplaceRowsOnQuery = true;
    DBGs->setItemDelegate(new TPlainTextDelegate(DBGs));
    PCs->addTab(DBGs, "Pozycje na Fakturze");
    DBGp = new QTableView(PCs);
    DBGp->setObjectName("DBGp");
    PaymentsModel = new TSqlRowModel(this);
    PaymentsModel->SetColumns(
        {{.field = "Data", .caption = "Data", .width = 90,
          .format = [](const QVariant& v) { return StoredDateToLongText(v.toString()); }},
         {.field = "NrR", .caption = "Dokument", .width = 120},
         {.field = "Wart", .caption = "Kwota", .width = 90, .align = right,
          .format = [](const QVariant& v) { return FormatAmount(v); }},
         {.field = "Wal", .caption = "Wal", .width = 40}});
    DBGp->setModel(PaymentsModel);
    DBGp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PaymentsModel->ReplaceRowsOnQuery = true;
    DBGp->setItemDelegate(new TPlainTextDelegate(DBGp));
    PCs->addTab(DBGp, "Płatności");
    auto* lower = new QHBoxLayout;
    lower->addWidget(M1, 1);
    lower->addWidget(PCs, 3);
    lower->addWidget(SGs, 2);
    Body->addLayout(lower);
    // Connected after both pages are added, because adding the first page to a QTabWidget already
    // changes the current index and would run LoadDetail before the payments model exists.
    connect(PCs, &QTabWidget::currentChanged, this, [this] { LoadDetail(); });
    // Follows the row and not the cell, so moving sideways in the list doesn't read the details
    // again. The connection belongs to the present selection model: a later setModel on DBG would
    // create a new one, and the lower part would no longer follow the cursor.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowRow(); });

    // The order of the columns matters beyond the display, because SalesKeyOfColumn receives the
    // clicked column's number. That is why the Defn column stays in its place with width 0 when
    // the setting DEFFAVIS is not "T", instead of being left out: the columns after it keep their
    // numbers. An empty currency is shown as PLN.
    SetColumns(
        {{.field = "DWy", .caption = "Data wyst.", .width = 65, .format = Dotted},
         {.field = "NrR", .caption = "Nr Faktury", .width = 95},
         {.field = "Alias", .caption = "Klient Nazwa skr.", .width = 100},
         {.field = "NIP", .caption = "NIP", .width = 85},
         {.field = "Wart", .caption = "Wartość", .width = 70, .align = kRight,
          .format = [](const QVariant& v) { return FormatAmount(v); }},
         {.field = "Zap", .caption = "Do zapłaty", .width = 70, .align = kRight, .text = StillDue},
         {.field = "Wal", .caption = "Wal", .width = 26,
          .format = [](const QVariant& v) { return v.toString().isEmpty() ? QString("PLN") : v.toString(); }},
         {.field = "Tpl", .caption = "Termin Zap.", .width = 65, .format = Dotted},
         {.field = "Dpl", .caption = "Data Zapł.", .width = 65, .format = Dotted},
         {.field = "Defn", .caption = Settings().Text("DEFFA", "Nr wysyłki"),
          .width = Settings().Text("DEFFAVIS", "N") == "T" ? 90 : 0},
         {.field = "Fp", .caption = "Płatność", .width = 66},
         {.field = "Dni", .caption = "Dni", .width = 26, .align = kRight},
         {.field = "RejOF", .caption = "Oferta", .width = 80},
         {.field = "RejZS", .caption = "Zamówienie", .width = 80},
         {.field = "OW", .caption = "Akwizytor", .width = 70},
         {.field = "UZ", .caption = "Operator", .width = 70},
         {.field = "Typ", .caption = "Typ", .width = 30},
         {.field = "RejPRO", .caption = "Pro-forma", .width = 90},
         {.field = "RejPAR", .caption = "Paragon", .width = 90}});

    const QDate today = QDate::currentDate();
    DTod->setDate(QDate(today.year(), 1, 1));
    DTdo->setDate(QDate(today.year(), 12, 31));
    // The setting is text, "3" when it is missing. Text that is no number becomes 0, and the value
    // is then held within 0 to 6, so "9" gives 6.
    CBok->setCurrentIndex(std::clamp(Settings().Text("CBOK", "3").toInt(), 0, 6));
    ApplyPeriod(CBok->currentIndex());

    // A chosen period fills both dates first and only then reloads, since Filter reads the dates
    // and not the period. The dates themselves and the client and goods fields are not connected
    // to a reload; a change typed there takes effect at the next one, for example through Bflt.
    connect(CBok, &QComboBox::activated, this, [this](int i) {
        ApplyPeriod(i);
        BuildFilter();
    });
    auto refreshOn = [this](QComboBox* c) {
        connect(c, &QComboBox::activated, this, [this] { BuildFilter(); });
    };
    for (QComboBox* c : {CBidx, CBrej, CBzap, CBtyp, CBak, CBgk}) refreshOn(c);
    connect(Bflt, &QPushButton::clicked, this, [this] { BuildFilter(); });
    // Switching between searching from the start and inside the field makes the typed text
    // meaningless, so it is cleared. The blocker keeps the clearing from running SearchChanged,
    // which would search once more just before the reload.
    connect(CBpo, &QCheckBox::clicked, this, [this] {
        const QSignalBlocker block(Esz);
        Esz->clear();
        BuildFilter();
    });
    connect(Esz, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    connect(Bsum, &QPushButton::clicked, this, [this] { SumSales(); });
    connect(Bdru, &QPushButton::clicked, this, [this] { OpenPrintDialog(); });
    // A click on a header picks the matching search key, and with it the order of the list; a
    // negative key means the column has none and the click does nothing. Setting the index by code
    // sends no activated signal, so BuildFilter has to be called here.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int key = SalesKeyOfColumn(column);
        if (key < 0) return;
        const QSignalBlocker block(Esz);
        Esz->clear();
        CBidx->setCurrentIndex(key);
        BuildFilter();
    });
    Model->RowBackground = {};
    BuildOperations();
}

// Creates the menus that OperationClick pops up, the payment buttons and the two receipt panels.
// It runs once, at the end of the constructor, because it adds its rows to the bottom of Body and
// connects to DBG.
void TFfaktury::BuildOperations() {
    pmPRO = new QMenu(this);
    pmPRO->setObjectName("pmPRO");
    // The second value of a pair is the kind of the document to be made. It travels through
    // CloneDocument into the DocKind property of the editor.
    const QList<std::pair<QString, QString>> targets = {
        {"na Fakturę VAT", "VAT"},        {"na VAT Marża", "RMA"},  {"na Fakturę Zaliczkową", "VZA"},
        {"na Fakturę Exportową", "EXP"}, {"na Paragon", "PAR"},    {"na Fakturę VAT MP", "VMP"},
        {"na Rachunek", "RAC"}};
    // The kind is captured by copy, because the list it comes from ends with this method while the
    // menu action lives as long as the window.
    for (const auto& [caption, kind] : targets)
        pmPRO->addAction(caption, this, [this, kind] { CloneDocument("KP", kind); });
    pmPRO->addSeparator();
    pmPRO->addAction("na Rezerwację", this, [this] { ReservationFromProforma(); });

    pmZap = new QMenu(this);
    pmZap->setObjectName("pmZap");
    pmZap->addAction("Wpłata do KASY (KP)", this, [this] { CashPayment(false); });
    pmZap->addAction("Wpłata bankowa (BP)", this, [this] { CashPayment(true); });
    pmZap->addSeparator();
    pmZap->addAction("Zmień kwotę DO ZAPŁATY", this, [this] { EnterPayment(); });
    pmZap->addAction("Harmonogram Zapłat", this, [] { RunMainCommand("ZAP"); });

    pmWind = new QMenu(this);
    pmWind->setObjectName("pmWind");
    pmWind->addAction("Rozrachunki z odbiorcami", this, [] { RunMainCommand("ROZO"); });
    pmWind->addSeparator();
    pmWind->addAction("Wezwanie do zapłaty", this, [this] { PaymentDemand(false); });
    pmWind->addAction("Nota odsetkowa", this, [this] { PaymentDemand(true); });

    pmSum = new QMenu(this);
    pmSum->setObjectName("pmSum");
    pmSum->addAction("Analizuj obroty w Magazynie (wg Asortymentu)", this,
                     [] { RunMainCommand("OBR"); });
    pmSum->addAction("Analiza sprzedaży wg Klientów", this, [] { RunMainCommand("ANSPKL"); });
    pmSum->addAction(" Struktura sprzedaży w czasie", this, [] { RunMainCommand("ANSPCZAS"); });
    pmSum->addAction("Regularność sprzedaży", this, [] { RunMainCommand("ANFREQ"); });

    pmDruk = new QMenu(this);
    pmDruk->setObjectName("pmDruk");
    // This item must stay the first of the menu: OperationClick rewrites the caption of the first
    // action according to the kind of the selected document.
    pmDruk->addAction("Wydrukuj, Exportuj, Emailuj", this, [this] { OpenPrintDialog(); });
    pmDruk->addAction("Podgląd wydruku", this, [this] { PreviewDocument(); });
    // The menu can be opened over an empty list, so the ID is tested before printing. The setting
    // CENWZ goes to the print as a number, 0 when it is not set.
    pmDruk->addAction("Drukuj WZ", this, [this] {
        if (!CurrentId().isEmpty())
            PrintInvoiceStockSpecification(CurrentId(), VariantToInt(Settings().Text("CENWZ", "0")));
    });
    pmDruk->addAction("Drukuj Polecenie Przelewu", this, [this] {
        if (!CurrentId().isEmpty()) PrintTransferOrder(CurrentId(), "FAK");
    });
    pmDruk->addSeparator();
    pmDruk->addAction("Wprowadż Zapłatę", this, [this] { CashPayment(false); });
    pmDruk->addAction("Harmonogram Zapłat", this, [] { RunMainCommand("ZAP"); });
    pmDruk->addSeparator();
    pmDruk->addAction("Drukuj Faktury Klienta", this, [this] { PrintClientInvoices(); });
    pmDruk->addAction("Pokaż Klienta", this, [this] { ShowClientCard(); });
    pmDruk->addSeparator();
    pmDruk->addAction("Wydruk seryjny faktur", this, [] { RunMainCommand("DRUS"); });
    pmDruk->addAction("Rejestry VAT", this, [] { RunMainCommand("RS"); });
    pmDruk->addSeparator();
    pmDruk->addAction("Rejestr sprzedaży", this, [this] { PrintRegister(); });
    pmDruk->addAction("Rejestr sprzedaży (Excel)", this, [this] { ExportRegister(); });
    DBG->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the reported point is relative to the viewport. Mapping it from DBG
    // itself would shift the menu by the size of the headers.
    connect(DBG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmDruk->popup(DBG->viewport()->mapToGlobal(at)); });

    auto* payBar = new QHBoxLayout;
    Bdozap = new QPushButton("Zmień kwotę ( Do Zapłaty )", this);
    Bdozap->setObjectName("Bdozap");
    Bdozap->setAutoDefault(false);
    BdatZ = new QPushButton("Czyść Datę zapłaty", this);
    BdatZ->setObjectName("BdatZ");
    BdatZ->setAutoDefault(false);
    auto* Banal = new QPushButton("Analizy", this);
    Banal->setObjectName("Banal");
    Banal->setAutoDefault(false);
    // The button opens this menu by itself, so pmSum has to be built before this point.
    Banal->setMenu(pmSum);
    payBar->addWidget(Bdozap);
    payBar->addWidget(BdatZ);
    payBar->addWidget(Banal);
    payBar->addStretch(1);
    Body->addLayout(payBar);
    connect(Bdozap, &QPushButton::clicked, this, [this] { ChangeStillDue(); });
    connect(BdatZ, &QPushButton::clicked, this, [this] { ClearPaymentDate(); });

    // The simple receipt panel, for invoices other than VKO. It stays hidden until
    // ReceiptFromInvoice has remembered an invoice and filled the register box.
    PanFP = new QFrame(this);
    PanFP->setObjectName("PanFP");
    PanFP->setFrameShape(QFrame::StyledPanel);
    auto* fp = new QHBoxLayout(PanFP);
    fp->addWidget(new QLabel("Wystawienie Paragonu z Faktury", PanFP));
    LFP = new QLabel(PanFP);
    LFP->setObjectName("LFP");
    fp->addWidget(LFP);
    fp->addWidget(new QLabel("Rejestr", PanFP));
    CBrpar = new QComboBox(PanFP);
    CBrpar->setObjectName("CBrpar");
    fp->addWidget(CBrpar);
    fp->addWidget(new QLabel("Data", PanFP));
    DTpar = new QDateEdit(QDate::currentDate(), PanFP);
    DTpar->setObjectName("DTpar");
    DTpar->setDisplayFormat("dd.MM.yyyy");
    fp->addWidget(DTpar);
    CBfisk = new QCheckBox("Fiskalizować", PanFP);
    CBfisk->setObjectName("CBfisk");
    CBfisk->setChecked(true);
    fp->addWidget(CBfisk);
    BwysFP = new QPushButton("Wystaw", PanFP);
    BwysFP->setObjectName("BwysFP");
    BwysFP->setAutoDefault(false);
    fp->addWidget(BwysFP);
    Lzfp = new QPushButton("zamknij", PanFP);
    Lzfp->setObjectName("Lzfp");
    Lzfp->setAutoDefault(false);
    Lzfp->setFlat(true);
    fp->addWidget(Lzfp);
    fp->addStretch(1);
    PanFP->hide();
    Body->addWidget(PanFP);
    connect(BwysFP, &QPushButton::clicked, this, [this] { BwysFPClick(); });
    connect(Lzfp, &QPushButton::clicked, PanFP, &QWidget::hide);

    // The panel for a receipt from a VKO invoice, where the user can correct the amounts per rate
    // and the text of the item. The left number column holds gross amounts and the right one the
    // VAT contained in them; the 0% and ZW rows have no VAT field, as there is no tax to enter.
    PanFPK = new QFrame(this);
    PanFPK->setObjectName("PanFPK");
    PanFPK->setFrameShape(QFrame::StyledPanel);
    auto* fk = new QGridLayout(PanFPK);
    fk->addWidget(new QLabel("Wystawienie Paragonu z Faktury VAT Końcowej", PanFPK), 0, 0, 1, 3);
    LFPK = new QLabel(PanFPK);
    LFPK->setObjectName("LFPK");
    fk->addWidget(LFPK, 0, 3);
    fk->addWidget(new QLabel("Rejestr", PanFPK), 1, 0);
    CBrpark = new QComboBox(PanFPK);
    CBrpark->setObjectName("CBrpark");
    fk->addWidget(CBrpark, 1, 1);
    fk->addWidget(new QLabel("Data", PanFPK), 1, 2);
    DTpark = new QDateEdit(QDate::currentDate(), PanFPK);
    DTpark->setObjectName("DTpark");
    DTpark->setDisplayFormat("dd.MM.yyyy");
    fk->addWidget(DTpark, 1, 3);
    fk->addWidget(new QLabel("Brutto", PanFPK), 2, 1);
    fk->addWidget(new QLabel("w tym VAT", PanFPK), 2, 2);
    auto money = [&](const char* name, int row, int column) {
        auto* e = new QLineEdit(PanFPK);
        e->setObjectName(name);
        MakeNumberField(e);
        fk->addWidget(e, row, column);
        return e;
    };
    fk->addWidget(new QLabel("23%", PanFPK), 3, 0);
    N2 = money("N2", 3, 1);
    V2 = money("V2", 3, 2);
    fk->addWidget(new QLabel("8%", PanFPK), 4, 0);
    N1 = money("N1", 4, 1);
    V1 = money("V1", 4, 2);
    // The rate of this row can be typed, with 5 offered at the start, while the other rows have
    // fixed labels. BwysFPKClick passes it on as text together with N4 and V4.
    Eproc = new QLineEdit("5", PanFPK);
    Eproc->setObjectName("Eproc");
    MakeNumberField(Eproc, true);
    Eproc->setMaximumWidth(40);
    fk->addWidget(Eproc, 5, 0);
    N4 = money("N4", 5, 1);
    V4 = money("V4", 5, 2);
    fk->addWidget(new QLabel("0%", PanFPK), 6, 0);
    N0 = money("N0", 6, 1);
    fk->addWidget(new QLabel("ZW", PanFPK), 7, 0);
    N3 = money("N3", 7, 1);
    fk->addWidget(new QLabel("Treść", PanFPK), 2, 3);
    Mt = new QPlainTextEdit(PanFPK);
    Mt->setObjectName("Mt");
    Mt->setMaximumHeight(60);
    // The text takes rows 3 to 5 of the last column, which leaves row 6 to the check box and row 7
    // to the closing button. A larger span would lay it over them.
    fk->addWidget(Mt, 3, 3, 3, 1);
    CBfiskK = new QCheckBox("Fiskalizuj paragon", PanFPK);
    CBfiskK->setObjectName("CBfiskK");
    CBfiskK->setChecked(true);
    fk->addWidget(CBfiskK, 6, 3);
    BwysFPK = new QPushButton("Wystaw", PanFPK);
    BwysFPK->setObjectName("BwysFPK");
    BwysFPK->setAutoDefault(false);
    fk->addWidget(BwysFPK, 7, 2);
    HTMLabel1 = new QPushButton("zamknij", PanFPK);
    HTMLabel1->setObjectName("HTMLabel1");
    HTMLabel1->setFlat(true);
    HTMLabel1->setAutoDefault(false);
    fk->addWidget(HTMLabel1, 7, 3);
    PanFPK->hide();
    Body->addWidget(PanFPK);
    connect(BwysFPK, &QPushButton::clicked, this, [this] { BwysFPKClick(); });
    connect(HTMLabel1, &QPushButton::clicked, this, [this] {
        PanFP->hide();
        PanFPK->hide();
    });
    // The second connection of the same button: its first one hides PanFP, and this one can be
    // made only now that PanFPK exists. Closing the panels leaves invoiceForReceipt_ as it was;
    // the next ReceiptFromInvoice overwrites it before showing a panel.
    connect(Lzfp, &QPushButton::clicked, PanFPK, &QWidget::hide);
}

// Takes a snapshot of the filter widgets at the moment of the call. The list, the sums, the
// exports and the register print each call it afresh, so sums or exports made after a date was
// changed already use the new date, even if the list has not been reloaded yet.
TSalesFilter TFfaktury::Filter() const {
    TSalesFilter f;
    f.from = DateToStoredText(DTod->date());
    f.to = DateToStoredText(DTdo->date());
    // Index 0 is the blank item and -1 means an empty box; both leave the register empty, so no
    // register is asked for.
    f.rej = CBrej->currentIndex() > 0 ? CBrej->currentText() : QString();
    f.alias = EAlias->text().trimmed();
    f.clientGroup = CBgk->currentText();
    // The payment state, the kind and the search key are passed as positions in their boxes, so
    // the query builder and the lists of items have to agree on the order.
    f.pay = CBzap->currentIndex();
    f.agent = CBak->currentText();
    f.kind = CBtyp->currentIndex();
    f.goods = Etow->text().trimmed();
    f.key = CBidx->currentIndex();
    f.search = SearchText();
    f.fromStart = CBpo->isChecked();
    return f;
}

// Only sets the two dates. The caller decides whether to reload: the constructor does not, a
// choice in CBok does.
void TFfaktury::ApplyPeriod(int index) {
    QDate from, to;
    SalesPeriodRange(index, QDate::currentDate(), from, to);
    DTod->setDate(from);
    DTdo->setDate(to);
}

// Builds the query from the present filter and gives it to the model, then prepares the two pieces
// of work that may come after the rows: reading the positions in the order index and counting the
// rows for the captions.
void TFfaktury::LoadList() {
    const TSalesFilter f = Filter();
    const TSalesQuery q = BuildSalesRegisterListSql(f);
    Model->SetQuery(q.sql, q.params);
    // A new number makes the reading steps still waiting for the previous list stop at their next
    // turn, since they carry the old one.
    ++listRun_;
    byOrderIndex_ = q.byOrderIndex;
    if (byOrderIndex_) {
        // The timer is made at the first list that needs it and then kept. It fires once, 100 ms
        // after the last start.
        if (!positionsTimer_) {
            positionsTimer_ = new QTimer(this);
            positionsTimer_->setSingleShot(true);
            positionsTimer_->setInterval(100);
            connect(positionsTimer_, &QTimer::timeout, this,
                    [this] { ReadPositionsWhenIdle(listRun_); });
        }
        // Starting a running timer begins its interval again, so several reloads in quick
        // succession lead to one reading, for the last of them. The number of the run is taken
        // when the timer fires and not when it is started.
        positionsTimer_->start();
    }
    Model->SetMarkedColumn(SalesSortColumn(f.key));
    // The captions are set from a callback that comes later than this method returns, so for a
    // moment they may still show the count of the previous list.
    Model->CountAfterPaint([this](qint64 n) {
        const QString count = TSqlRowModel::CountText(n);
        Lh->setText(" Faktury Sprzedaży ( <font color=\"#FF8040\">" + count + "</font> )");
        setWindowTitle("Faktury Sprzedaży [" + count + "]");
    }, CaptionCountCap);
}

// Reads ahead the positions in the ordered list in small portions that SearchChanged can use for a
// distant match. A step ends the chain without a follow-up when the list has been loaded again
// since or the window is not visible.
void TFfaktury::ReadPositionsWhenIdle(quint64 run) {
    if (run != listRun_ || !isVisible()) return;
    // Needed although LoadList starts the timer only for an indexed order: the timer may have been
    // started for one list and fire after a reload that is not read by the index, with the run
    // number already the new one.
    if (!byOrderIndex_) return;
    const TSalesFilter f = Filter();
    // A step at a time (a step of entries of the index), as many as fit in a pass of a couple of
    // milliseconds, the keys and paints going between.
    constexpr qint64 passNs = 2'000'000;
    const TIndexedOrder list = IndexedOrderOf(*Model, SalesOrderKeys(f));
    QElapsedTimer pass;
    pass.start();
    bool more = false;
    // The condition is tested after the step, so a pass makes at least one step even when that
    // step alone takes longer than the 2 ms allowed. Otherwise a slow database could keep the
    // reading from getting on at all.
    do more = positions_.ReadAhead(list, 1);
    while (more && pass.nsecsElapsed() < passNs);
    // The next pass is queued through the event loop with a zero delay, which lets pending keys
    // and paints be handled in between. With this window as the context, the call is dropped if
    // the window is destroyed first.
    if (more) QTimer::singleShot(0, this, [this, run] { ReadPositionsWhenIdle(run); });
}

// Prepares the window at each showing. The registers come first, since the reload takes the chosen
// register from CBrej through Filter.
void TFfaktury::FormShow() {
    FillRegisters();
    // The receipt registers are listed when a receipt panel is first shown after this.
    receiptRegistersListed_ = false;
    for (QLineEdit* e : {N2, V2}) e->clear();
    Mt->clear();
    // The reload selects its row (which shows it, lines included) unless the cursor stays where
    // it was: only then is the row shown here.
    const int shown = rowsShown_;
    Refresh();
    // An equal counter means that ShowRow did not run during the reload. For example 7 before and
    // 8 after means the cursor signal has already shown the row, and a second call would read the
    // same details twice.
    if (rowsShown_ == shown) ShowRow();
}

void TFfaktury::ListReceiptRegisters() {
    if (receiptRegistersListed_) return;
    // The flag is set before the reading, so an empty result also counts as listed and is not
    // asked for again until FormShow clears the flag.
    receiptRegistersListed_ = true;
    const QStringList receipts = ReceiptRegisters();
    ListItems(CBrpar, receipts);
    ListItems(CBrpark, receipts);
}

// The choice is kept by its text, because ListItems goes back to the first item and the positions
// may have changed. If the register is gone, findText gives -1 and the blank item is chosen, so
// the list is no longer limited to a register.
void TFfaktury::FillRegisters() {
    const QString chosen = CBrej->currentText();
    ListItems(CBrej, QStringList{""} + SalesRegisters());
    CBrej->setCurrentIndex(std::max(0, CBrej->findText(chosen)));
}

// Has two ways of searching. With CBpo unchecked, or with key 4, the text goes to ApplySearch;
// otherwise the list stays as it is and the cursor moves to the first row whose field matches. An
// emptied text takes the cursor back to the top, and a key without a field to locate by does
// nothing.
void TFfaktury::SearchChanged() {
    const QString text = SearchText();
    if (!CBpo->isChecked()) return ApplySearch();
    if (text.isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const int key = CBidx->currentIndex();
    if (key == 4) return ApplySearch();
    const QString field = SalesLocateField(key);
    if (field.isEmpty()) return;
    // The rows read first; beyond them the first match in the list's order is found by the
    // database, the rows before it counted and the page from it read by a seek on the order,
    // where the pages down to it were read one by one (and a match past the 5000th row was never
    // found). The overdue list in the issue order, one statement of two merged parts, is read on
    // page by page as before.
    int row = Model->Locate(field, text, Model->rowCount());
    // The wider search is made only if the rows read so far hold no match and the list has more to
    // read. The start of the statement tells the two cases apart: one beginning with "SELECT " can
    // be positioned by its order keys, another form is searched by reading on. The positions are
    // handed over only when the list really follows the order index, since they would not fit
    // another order.
    if (row < 0 && !Model->AtEnd())
        row = Model->Sql().startsWith("SELECT ")
                  ? ShowFirstMatch(*Model, SalesOrderKeys(Filter()), field, text,
                                   byOrderIndex_ ? &positions_ : nullptr)
                  : Model->Locate(field, text, 5000);
    // Without a match the cursor stays where it was.
    if (row >= 0) SelectRow(row);
}

// Reached from the cursor signal and from FormShow. The counter is raised before anything else,
// because FormShow compares it to learn whether a reload has already shown its row. Without a
// current row the notes are emptied.
void TFfaktury::ShowRow() {
    ++rowsShown_;
    const int row = CurrentRow();
    M1->setPlainText(row < 0 ? QString() : Model->Value(row, "Notk").toString());
    LoadDetail();
}

// Reads the details for the page of the tabs in view and leaves the other one alone; switching the
// page runs this method again, so the hidden page may hold rows of an earlier document until then.
void TFfaktury::LoadDetail() {
    const QString id = CurrentRow() < 0 ? QString() : CurrentId();
    // The document's own lines and the receipt lines made over to it: one indexed read each (an
    // OR of the two reads every line of the firm). The receipt link is empty in most lines, so a
    // closed range on it is what its index is planned for; a line of both is listed once.
    // Only the columns of the lines' grid are read.
    if (PCs->currentIndex() == 0) {
        static const QString columns = "ID, Kod, Nazw, JM, il, CN, NVat, CB, PrRab, sn";
        // The six markers are filled in order: the first part takes id and "T", the second id
        // twice for the range, id for the exclusion and "T". The test for NULL is needed because
        // in SQL a comparison of NULL with <> is not true, so a receipt line without an IDf would
        // be lost. The sorting stands outside the joined parts to put the lines of both in one
        // order.
        LinesModel->SetQuery(
            "SELECT * FROM (SELECT " + columns + " FROM " + Tab("spec") +
                " WHERE IDf = ? AND Anul <> ? UNION ALL SELECT " + columns + " FROM " +
                Tab("spec") +
                " WHERE IDpar >= ? AND IDpar <= ? AND (IDf IS NULL OR IDf <> ?) AND Anul <> ?) l"
                " ORDER BY ID",
            {id, QString("T"), id, id, id, QString("T")});
    } else {
        PaymentsModel->SetQuery("SELECT * FROM " + Tab("platny") + " WHERE IDd = ? AND Anul <> ? ORDER BY ID",
                                {id, QString("T")});
    }
}

// With OpenMode "W" the window serves as a picker: the ID is stored before accept(), because the
// caller reads it once the dialog has closed. In other modes the same action opens the preview.
void TFfaktury::DefaultAction(const QString& id) {
    if (id.isEmpty()) return;
    if (OpenMode == "W") {
        ChosenId = id;
        return accept();
    }
    PreviewDocument();
}

void TFfaktury::PreviewDocument() {
    const QString id = CurrentRow() < 0 ? QString() : CurrentId();
    if (!id.isEmpty()) PrintSalesDocument(id);
}

// Adds up by the present filter and not by the selected row, one table row for each sum returned,
// with its currency in the last column. When the query fails the method returns before touching
// the table, so the earlier sums remain visible.
void TFfaktury::SumSales() {
    QList<TSalesSum> sums;
    if (!SalesRegisterSums(Filter(), sums)) return ShowErrorBox("Błąd", LastExecError);
    // Sets the number of rows first, which drops surplus rows of an earlier sum; setItem then
    // takes ownership of the new cells and replaces the old ones.
    SGs->setRowCount(int(sums.size()));
    for (int r = 0; r < sums.size(); ++r) {
        const TSalesSum& s = sums[r];
        const QStringList cells{QString::number(s.count), FormatAmount(s.net),
                                FormatAmount(s.value), FormatAmount(s.unpaid),
                                FormatAmount(s.overdue), s.Wal};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c < 5) item->setTextAlignment(int(kRight));
            SGs->setItem(r, c, item);
        }
    }
}

// The list is reloaded however the chooser was closed, because its result is not looked at here.
void TFfaktury::NewDocument() {
    if (!HasRight(RightS2)) return;
    QDialog* chooser = EnsureForm("TFWFa");
    if (!chooser) return ShowNotice(NotAvailableText("NOWA"));
    ShowModal(chooser);
    BuildFilter();
}

// Checks the selection and the right, picks the editor by the kind, and hands over mode, kind and
// ID before the form is shown. After closing, the list is reloaded without regard to the result,
// and the cursor is put back on the document by its ID.
void TFfaktury::EditDocument() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (row < 0 || id.isEmpty()) return;
    if (!HasRight(RightS3)) return;
    const QString typ = Model->Value(row, "Typ").toString();
    // Corrections have their own editor.
    const QString editor = typ.startsWith('K') ? "TFfaktAddK" : "TFfaktAddL";
    QDialog* form = EnsureForm(editor);
    if (!form) return ShowNotice(NotAvailableText("KOR"));
    // The journal entry is made before the editor opens, so it records the opening for change and
    // is there even if the user leaves without saving. Without a data module it is skipped and the
    // editing goes on.
    if (dane) dane->WriteJournal(id, "FAK", "Z", Model->Value(row, "NrR").toString());
    SetField(form, "OpenMode", "E");
    SetField(form, "DocKind", typ);
    SetField(form, "DocID", id);
    ShowModal(form);
    Refresh();
    LocateDocument(id);
}

// Gives the current row as a copy, so its fields can still be read after a form has been shown or
// the list reloaded. The ID comes back through the parameter; the result is empty when there is no
// current row or its ID is empty, and callers have to leave then.
std::optional<TSqlRow> TFfaktury::Selected(QString& id) const {
    const int r = CurrentRow();
    id = CurrentId();
    if (r < 0 || id.isEmpty()) return std::nullopt;
    return Model->Row(r);
}

// The row number is of no use after a reload, since a change may have moved the document or taken
// it out of the filter; therefore it is looked up by ID.
void TFfaktury::Reposition(const QString& id) {
    Refresh();
    LocateDocument(id);
}

// Serves two ways of making a document from another. "K" copies the selected one and keeps its
// kind, so the kind argument is not used; "KP" makes a document of the given kind and accepts only
// a PRO as the source.
void TFfaktury::CloneDocument(const QString& mode, const QString& kind) {
    if (!HasRight(RightS2)) return;
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (mode == "KP") {
        if (r.Str("Typ") != "PRO") return ShowNotice("Należy wskazać fakturę Pro-Forma");
        // A filled RejPRO means a document has already been issued from this pro-forma. Another
        // one is possible, but only after a confirmation whose default answer is no.
        if (!r.Str("RejPRO").isEmpty() &&
            AskYesNoDefaultNo("Wystawiono już fakturę z tej pro-formy, czy wystawić ponownie ?") !=
                mrYes)
            return;
    }
    QDialog* form = EnsureForm("TFfaktAddL");
    if (!form) return ShowNotice(NotAvailableText(mode == "KP" ? "ZPRO" : "KLON"));
    SetField(form, "OpenMode", mode);
    SetField(form, "DocKind", mode == "KP" ? kind : r.Str("Typ"));
    SetField(form, "SourceID", id);
    SetField(form, "CloneNrR", r.Str("NrR"));
    SetField(form, "CloneKind", r.Str("Typ"));
    // A cancelled editor leaves the list unread again, while the cursor is put back on the source
    // document in both cases.
    if (ShowModal(form) == QDialog::Accepted) Refresh();
    LocateDocument(id);
}

// Passes the present number to the form partly through properties and partly by finding its fields
// by object name. A child that is not found is passed over, so renaming one of them in the form
// gives no error, just an empty field.
void TFfaktury::ChangeNumber() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (!HasRight(RightS3)) return;
    QDialog* form = EnsureForm("TFaktNr");
    if (!form) return ShowNotice(NotAvailableText("ZMNR"));
    SetField(form, "DocID", id);
    // The label shows rich text, so the name and the number are escaped: "A&B" becomes "A&amp;B"
    // instead of being read as markup.
    if (auto* la = form->findChild<QLabel*>("La"))
        la->setText("<img src=\"idx:2\"> " + r.Str("Alias").toHtmlEscaped() +
                    "&nbsp;&nbsp;&nbsp;<img src=\"idx:0\"> " + r.Str("NrR").toHtmlEscaped());
    if (auto* e = form->findChild<QLineEdit*>("Enrr")) e->setText(r.Str("NrR"));
    if (auto* e = form->findChild<QLineEdit*>("Erej")) e->setText(r.Str("Rej"));
    SetField(form, "Nr", r.Str("Nr").toInt());
    // The first day of the document's month. An empty or wrong month becomes 0 or goes past 12 and
    // is brought back into range, so Rok 2024 with an empty Mc gives 1 January 2024.
    SetField(form, "FirstDay",
             QDate(r.Str("Rok").toInt(), std::clamp(r.Str("Mc").toInt(), 1, 12), 1));
    if (ShowModal(form) == QDialog::Accepted) Reposition(id);
}

void TFfaktury::DeleteDocument() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    // The delete right; a user whose rights carry none has the change right instead.
    if (!HasRight(RightS4.isEmpty() ? RightS3 : RightS4)) return;
    if (AskYesNoDefaultNo("Usunąć dokument " + r.Str("NrR") + " ?") != mrYes) return;
    // The lines go with the document unless the user says otherwise. The question is asked only
    // when AskLinkedLines is on and RejPAR names a linked document; answering no keeps the lines
    // but still deletes the document.
    bool cancelLines = true;
    if (AskLinkedLines && !r.Str("RejPAR").isEmpty())
        cancelLines = AskYesNoDefaultNo("Dokument jest powiązany z innym dokumentem (Fakturą, "
                                        "Paragonem), Czy kasować pozycje dokumentu ?") == mrYes;
    const TSalesOpResult res = DeleteSalesDocument(id, cancelLines);
    // After a failure the list is reloaded as well, so it shows what the database holds now. The
    // document is not looked up again, as it is expected to be gone.
    if (!res.ok) ShowErrorBox("Błąd", res.error);
    Refresh();
}

// Fills the payment dialog from the row, lets the user confirm, and records the payment only then.
// The dialog itself returns the confirmed data, and the recording is a separate step whose error
// is shown here.
void TFfaktury::EnterPayment() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (!HasRight(RightS3)) return;
    PaymentDialogInput in;
    // An amount already in Zap opens the dialog in mode "E", otherwise in "N". The channel depends
    // on the days: Dni 14 gives "b", Dni 0 gives "k".
    in.openMode = r.Float("Zap") != 0 ? "E" : "N";
    in.channel = r.Float("Dni") != 0 ? "b" : "k";
    in.docId = id;
    in.docNr = r.Str("NrR");
    in.docKind = r.Str("Typ");
    in.currency = r.Str("Wal");
    in.clientAlias = r.Str("Alias");
    in.clientId = r.Str("IDk");
    in.clientName = r.Str("Nazw");
    in.clientStreet = r.Str("Ulic");
    in.clientCity = r.Str("Kodp") + " " + r.Str("Mias");
    in.value = r.Float("Wart");
    in.paid = r.Float("Zap");
    if (!IsFormRegistered("TFFaktZ")) return ShowNotice(NotAvailableText("FZAPLATA"));
    const std::optional<ConfirmedPayment> c = AskPaymentAtSave(in);
    // An empty result means the dialog was not confirmed; nothing has been recorded, so there is
    // no need to reload.
    if (!c) return;
    const RecordedPayment rec = RecordConfirmedPayment(*c);
    if (!rec.ok) ShowErrorBox("Błąd", rec.error);
    Reposition(id);
}

void TFfaktury::ChangeStillDue() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (!HasRight(RightS3)) return;
    // The same calculation as in StillDue, but without leaving out PRO and VWE. With Wart 500.00
    // and Zap 120.00 the box offers 380.00, and what the user types is the amount that remains
    // due, not the amount paid.
    const double due = RoundTo(2, RoundTo(2, r.Float("Wart")) - RoundTo(2, r.Float("Zap")));
    const auto typed = InputBox("Faktura " + r.Str("NrR"), "Pozostało Do zapłaty", FormatAmount(due));
    if (!typed) return;
    // A cancelled box ends quietly above; text that can't be read as a number gives the hint and
    // nothing is stored.
    const auto amount = ParseTypedNumber(*typed);
    if (!amount) return ShowNotice(QString(NumberFieldHint));
    const TSalesOpResult res = SetSalesStillDue(id, *amount);
    if (!res.ok) ShowErrorBox("Błąd", res.error);
    Reposition(id);
}

void TFfaktury::ClearPaymentDate() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    if (!HasRight(RightS3)) return;
    if (AskYesNoDefaultNo("Wyczyścić datę zapłaty ?") != mrYes) return;
    const TSalesOpResult res = ClearSalesPaymentDate(id);
    if (!res.ok) ShowErrorBox("Błąd", res.error);
}

// The printer is connected after the confirmation and before printing, so a missing printer ends
// the operation with its message and nothing is sent.
void TFfaktury::FiscaliseReceipt() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (!HasRight(RightS3)) return;
    if (AskYesNoDefaultNo("fiskalizować paragon " + r.Str("NrR")) != mrYes) return;
    QString error;
    if (!ReceiptPrinter().ConnectFiscalPrinter(&error)) return ShowNotice(error);
    PrintFiscalReceiptShowingProgress(id, r.Float("Dni") != 0, r.Str("NrR"), this);
    Reposition(id);
}

// A document whose kind begins with "K" is itself a correction and is refused, as corrections are
// made to the original document. The editor gets the ID and the kind of the document to correct
// and starts in mode "N".
void TFfaktury::CorrectDocument() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (r.Str("Typ").startsWith('K')) return ShowNotice("Nie można korygować faktury korygującej");
    QDialog* form = EnsureForm("TFfaktAddK");
    if (!form) return ShowNotice(NotAvailableText("KOR"));
    SetField(form, "OpenMode", "N");
    SetField(form, "CorrectedID", id);
    SetField(form, "CorrectedKind", r.Str("Typ"));
    ShowModal(form);
    Reposition(id);
}

// One path for both payment documents: bank selects the editor, the kind "BP" or "KP" and the code
// in the notice. The form's registration is tested first, so an absent editor leads to the notice.
void TFfaktury::CashPayment(bool bank) {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (!HasRight(RightS3)) return;
    const QString editor = bank ? "TFPlatnBAdd" : "TFPlatnAdd";
    QDialog* form = IsFormRegistered(editor) ? EnsureForm(editor) : nullptr;
    if (!form) return ShowNotice(NotAvailableText(bank ? "BP" : "KP"));
    SetField(form, "OpenMode", "N");
    SetField(form, "DocFamily", "SP");
    SetField(form, "PaymentKind", bank ? "BP" : "KP");
    SetField(form, "DocID", id);
    SetField(form, "DocNrR", r.Str("NrR"));
    if (auto* note = form->findChild<QLabel*>("Lk")) {
        // Looks for a document not cancelled whose NrK holds this document's number, that is, one
        // that refers back to it, and shows its number in the payment form as a hint. TOP 1 stands
        // without an order, so with several such documents it is open which one is named; with
        // none the label is hidden.
        const QString later =
            QueryValue("SELECT TOP 1 NrR FROM " + Tab("faktury") + " WHERE NrK = ? AND Anul <> ?",
                       {r.Str("NrR"), QString("T")})
                .toString();
        note->setText(later);
        note->setVisible(!later.isEmpty());
    }
    if (ShowModal(form) == QDialog::Accepted) Reposition(id);
}

void TFfaktury::PrintClientInvoices() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    // The cast gives null both when the form could not be made and when it is of another class, so
    // the one test below covers both cases.
    auto* form = qobject_cast<TFDrukFakKontrah*>(EnsureForm("TFDrukFakKontrah"));
    if (!form) return ShowNotice(NotAvailableText("DRFK"));
    form->ClientID = sel->Str("IDk");
    form->ClientAlias = sel->Str("Alias");
    form->ShowAndPrint();
}

// Both documents concern the client rather than the selected invoice, so the alias alone is passed
// on. For the kinds VZA and PRO the call ends without a message.
void TFfaktury::PaymentDemand(bool interestNote) {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (r.Str("Typ") == "VZA" || r.Str("Typ") == "PRO") return;
    const QString editor = interestNote ? "TFNOAdd" : "TFwezwAdd";
    QDialog* form = IsFormRegistered(editor) ? EnsureForm(editor) : nullptr;
    if (!form) return ShowNotice(NotAvailableText(interestNote ? "NOOD" : "WEZ"));
    SetField(form, "ClientAlias", r.Str("Alias"));
    ShowModal(form);
}

// Opens the card by the client's ID. A document without IDk has no card to open and is passed over
// in silence.
void TFfaktury::ShowClientCard() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel || sel->Str("IDk").isEmpty()) return;
    const TSqlRow& r = *sel;
    QDialog* form = IsFormRegistered("TFKontrahAdd") ? EnsureForm("TFKontrahAdd") : nullptr;
    if (!form) return ShowNotice(NotAvailableText("KONTRAH"));
    SetField(form, "ClientID", r.Str("IDk"));
    SetField(form, "OpenMode", "E");
    ShowModal(form);
}

void TFfaktury::OpenPrintDialog() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    QDialog* form = IsFormRegistered("TFfaktPDru") ? EnsureForm("TFfaktPDru") : nullptr;
    if (!form) return ShowNotice(NotAvailableText("DRUK"));
    // The address kept with the document under the tag EM comes first. The client's card is asked
    // only when that is empty and the document has a client, so an address given for one document
    // wins over the general one.
    QString mail = GetTagValue(r.Str("Inf"), "EM");
    if (mail.isEmpty() && !r.Str("IDk").isEmpty())
        mail = QueryValue("SELECT mail FROM " + Tab("klienci") + " WHERE ID = ?", {r.Str("IDk")})
                   .toString();
    // The method is called by name, which spares this window the dialog's class, but the compiler
    // can't check it: the name, the order and the six QString arguments must match the declared
    // method, otherwise the call fails only when it is run.
    QMetaObject::invokeMethod(form, "ShowForDocument", Q_ARG(QString, r.Str("Typ")),
                              Q_ARG(QString, id), Q_ARG(QString, r.Str("NrR")),
                              Q_ARG(QString, mail), Q_ARG(QString, r.Str("Alias")),
                              Q_ARG(QString, r.Str("RejPAR")));
}

void TFfaktury::ReservationFromProforma() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    // Making a reservation takes goods off stock: it needs the right to add sales documents.
    if (!HasRight(RightS2)) return;
    if (r.Str("Typ") != "PRO") return ShowNotice("Należy wskazać fakturę Pro-Forma");
    if (AskYesNoDefaultNo("Zamienić Pro-Formę " + r.Str("NrR") + " na Rezerwację ?") != mrYes)
        return;
    // The qualifier is required: the method of the same name hides the free function inside the
    // class, and an unqualified call would find the method, which takes no argument.
    const TSalesOpResult res = trovela::ReservationFromProforma(id);
    if (!res.ok) return ShowNotice(res.error);
    ShowNotice("Dodano do Rezerwacji pod nr. " + res.NrR);
    Reposition(id);
}

// Prepares a receipt without issuing it: it checks the kind, asks before a repeated issue,
// remembers the invoice and shows a panel. The issue itself is made by BwysFPClick or, for VKO, by
// BwysFPKClick.
void TFfaktury::ReceiptFromInvoice() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (!HasRight(RightS3)) return;
    const QString typ = r.Str("Typ");
    if (typ != "VAT" && typ != "RAC" && typ != "VZA" && typ != "VKO")
        return ShowNotice("Wskaż fakturę");
    LFP->setText(r.Str("NrR"));
    const QString again = "Z faktury wystawiono już paragon " + r.Str("RejPAR") + "\r" +
                          "Czy wystawić ponownie ?";
    if (!r.Str("RejPAR").isEmpty() && AskYesNoDefaultNo(again) != mrYes) return;
    // The panel is not modal and the user can move the cursor before pressing the button, so the
    // ID is kept here instead of being read from the list at the click.
    invoiceForReceipt_ = id;
    ListReceiptRegisters();
    if (typ != "VKO") return PanFP->show();
    LFPK->setText(r.Str("NrR"));
    // mid(4, 1) is the fifth character of WSK; with a shorter text it is empty, the comparison
    // fails and no question is asked.
    if (!r.Str("RejPAR").isEmpty() && r.Str("WSK").mid(4, 1) == "T" && AskYesNoDefaultNo(again) != mrYes)
        return;
    DTpark->setDate(QDate::currentDate());
    Mt->setPlainText(" Fakt. Koncowa " + r.Str("NrR") + " ");
    // The row stores the net amount and the VAT, whereas the panel shows gross with the VAT
    // contained in it. N2 100.00 and V2 23.00 therefore give 123.00 in the field N2 and 23.00 in
    // V2. N0 and N3 have no VAT and go in as they are.
    auto amount = [&](const char* c) { return RoundTo(2, r.Float(c)); };
    N2->setText(FormatAmount(RoundTo(2, amount("N2") + amount("V2"))));
    V2->setText(FormatAmount(amount("V2")));
    N1->setText(FormatAmount(RoundTo(2, amount("N1") + amount("V1"))));
    V1->setText(FormatAmount(amount("V1")));
    N4->setText(FormatAmount(RoundTo(2, amount("N4") + amount("V4"))));
    V4->setText(FormatAmount(amount("V4")));
    N0->setText(FormatAmount(amount("N0")));
    N3->setText(FormatAmount(amount("N3")));
    PanFPK->show();
}

// Issues the receipt for the remembered invoice, then prints it on the fiscal printer if asked to.
// A missing register or an error in issuing returns with the panel open and the invoice
// remembered, so the user can correct and press again.
void TFfaktury::BwysFPClick() {
    if (invoiceForReceipt_.isEmpty()) return;
    ListReceiptRegisters();
    if (CBrpar->currentText().isEmpty()) return ShowNotice("Należy wybrać rejestr Paragonu");
    const TSalesOpResult res =
        trovela::ReceiptFromInvoice(invoiceForReceipt_, CBrpar->currentText(), DTpar->date());
    if (!res.ok) return ShowErrorBox("Błąd", res.error);
    // The receipt is already stored at this point. A printer that can't be connected gives only a
    // notice, and the panel still closes, so the printing has to be repeated from the list and not
    // by issuing again.
    if (CBfisk->isChecked()) {
        QString error;
        if (!ReceiptPrinter().ConnectFiscalPrinter(&error))
            ShowNotice(error);
        else
            PrintFiscalReceiptShowingProgress(res.ID, false, res.NrR + " do " + LFP->text(), this);
    }
    PanFP->hide();
    // Emptied once the receipt exists; the test at the start of the method then stops a further
    // call from issuing a second receipt for the same invoice.
    invoiceForReceipt_.clear();
    Refresh();
}

// The counterpart of BwysFPClick for the VKO panel, with the same order of steps. In addition the
// item text must not be blank and the number fields must pass their check before they are read.
void TFfaktury::BwysFPKClick() {
    if (invoiceForReceipt_.isEmpty()) return;
    ListReceiptRegisters();
    if (CBrpark->currentText().isEmpty()) return ShowNotice("Należy wybrać rejestr Paragonu");
    if (Mt->toPlainText().trimmed().isEmpty()) return ShowNotice("Należy wpisać treść pozycji paragonu");
    if (!CheckNumberFields({N2, V2, N1, V1, Eproc, N4, V4, N0, N3})) return;
    // The N fields are handed over as gross and the V fields as the VAT inside them, just as the
    // panel shows them; only the rate stays text. Whatever the user corrected in the panel is
    // used, not the amounts of the invoice.
    TFinalReceipt e;
    e.N2 = FieldNumber(N2);
    e.V2 = FieldNumber(V2);
    e.N1 = FieldNumber(N1);
    e.V1 = FieldNumber(V1);
    e.N4 = FieldNumber(N4);
    e.V4 = FieldNumber(V4);
    e.N0 = FieldNumber(N0);
    e.N3 = FieldNumber(N3);
    e.Eproc = Eproc->text();
    e.Mt = Mt->toPlainText();
    const TSalesOpResult res =
        ReceiptFromFinalInvoice(invoiceForReceipt_, CBrpark->currentText(), DTpark->date(), e);
    if (!res.ok) return ShowErrorBox("Błąd", res.error);
    if (CBfiskK->isChecked()) {
        QString error;
        if (!ReceiptPrinter().ConnectFiscalPrinter(&error))
            ShowNotice(error);
        else
            PrintFiscalReceiptShowingProgress(res.ID, false, res.NrR + " do " + LFPK->text(), this);
    }
    PanFPK->hide();
    invoiceForReceipt_.clear();
    Refresh();
}

void TFfaktury::IssueTaxFree() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (AskYesNoDefaultNo("Wystawić dokument Tax-Free do " + r.Str("NrR")) != mrYes) return;
    auto* form = qobject_cast<TFTaxFAdd*>(EnsureForm("TFTaxFAdd"));
    if (!form) return ShowNotice(NotAvailableText("TAXF"));
    form->Mode = "N";
    form->setWindowTitle("Tax - Free " + r.Str("NrR"));
    form->Efa->setText(r.Str("NrR"));
    if (ShowModal(form) != QDialog::Accepted) return;
    // The values are assigned by position, so the order here must follow the members of
    // TTraveller. As they are all texts, a swap would compile without a message.
    const TTraveller t{form->Etfn->text(), form->Etfi->text(), form->Etfa->text(),
                       form->Etfk->text(), form->Etfp->text(), form->Etfw->text()};
    // Qualified because the method hides the free function of the same name. The form is printed
    // from the ID of the new document, so printing has to wait until the issue has succeeded.
    const TSalesOpResult res = trovela::IssueTaxFree(id, t);
    if (!res.ok) return ShowErrorBox("Błąd", res.error);
    ShowNotice("Wystawiono");
    PrintTravellerTaxFreeForm(res.ID, form->CBTFn->isChecked());
}

// Accepts only a PAR and asks before a second invoice, quoting the number in NrK. The editor opens
// in mode "P" with the receipt as its source and VAT as the kind; nothing is stored here, and the
// list is reloaded however the editor was closed.
void TFfaktury::InvoiceFromReceipt() {
    QString id;
    const std::optional<TSqlRow> sel = Selected(id);
    if (!sel) return;
    const TSqlRow& r = *sel;
    if (!HasRight(RightS3)) return;
    if (r.Str("Typ") != "PAR") return ShowNotice("Wskaż paragon");
    if (!r.Str("RejPAR").isEmpty() &&
        AskYesNoDefaultNo("Z paragonu wystawiono już fakturę " + r.Str("NrK") + "\r" +
                          "Czy wystawić ponownie ?") != mrYes)
        return;
    QDialog* form = EnsureForm("TFfaktAddL");
    if (!form) return ShowNotice(NotAvailableText("PARAGFAKT"));
    SetField(form, "OpenMode", "P");
    SetField(form, "DocKind", "VAT");
    SetField(form, "SourceNrR", r.Str("NrR"));
    SetField(form, "SourceID", id);
    ShowModal(form);
    Reposition(id);
}

// One description for both the print and the Excel export, so that the two hold the same rows. The
// query is the register's own, built from the same filter as the list, and the period text is
// taken from the dates rather than from the chosen period.
TSalesRegisterPrint TFfaktury::RegisterPrint() const {
    const TSalesQuery q = BuildSalesRegisterSql(Filter());
    TSalesRegisterPrint p;
    p.sql = q.sql;
    p.params = q.params;
    p.period = DTod->date().toString("dd MMM yyyy") + " - " + DTdo->date().toString("dd MMM yyyy");
    // The tag numbers follow the numbering of the amount fields: 2 for the basic rate, as in N2
    // and V2, and 1 for the preferential one, as in N1 and V1.
    p.rateLabels = MakeTag(VatLabelBasic, "2") + MakeTag(VatLabelPreferential, "1");
    p.kind = 5;
    return p;
}

void TFfaktury::PrintRegister() { PrintSalesRegister(RegisterPrint()); }

void TFfaktury::ExportRegister() { ExportSalesRegister(RegisterPrint()); }

// Maps an operation code to its method, a menu or a command of the main window. Some codes, such
// as KP, BP, WEZ, NOOD and DRREJ, have no link in the list of operations but are accepted as well.
// A popup returns at once, and the chosen item runs later through its own connection.
void TFfaktury::OperationClick(const QString& code) {
    if (code == "NOWA") return NewDocument();
    if (code == "KLON") return CloneDocument("K");
    if (code == "ZPRO") return void(pmPRO->popup(QCursor::pos()));
    if (code == "EDY") return EditDocument();
    if (code == "ZMNR") return ChangeNumber();
    if (code == "FUSUN") return DeleteDocument();
    if (code == "DRUK") {
        // The kind is read at the click because the caption depends on the row; with no row, or a
        // kind other than PAR and RAC, the item speaks of an invoice.
        const QString typ = CurrentRow() >= 0 ? Model->Value(CurrentRow(), "Typ").toString() : QString();
        pmDruk->actions().first()->setText(
            typ == "PAR"   ? "Wydrukuj, Exportuj, Emailuj Paragon"
            : typ == "RAC" ? "Wydrukuj, Exportuj, Emailuj Rachunek"
                           : "Wydrukuj, Exportuj, Emailuj Fakturę");
        return void(pmDruk->popup(QCursor::pos()));
    }
    if (code == "FAKTPARAG") return ReceiptFromInvoice();
    if (code == "PARAGFAKT") return InvoiceFromReceipt();
    if (code == "PARAGFISK") return FiscaliseReceipt();
    if (code == "FZAPLATA") {
        // Tested before the menu opens, so a user without the right is stopped here and not only
        // after choosing an item.
        if (!HasRight(RightS3)) return;
        return void(pmZap->popup(QCursor::pos()));
    }
    if (code == "KOR") return CorrectDocument();
    if (code == "FAKTROZ") return RunMainCommand("FAKTROZ");
    if (code == "WIND") return void(pmWind->popup(QCursor::pos()));
    if (code == "KP") return CashPayment(false);
    if (code == "BP") return CashPayment(true);
    if (code == "WEZ") return PaymentDemand(false);
    if (code == "NOOD") return PaymentDemand(true);
    if (code == "ROZO") return RunMainCommand("ROZO");
    if (code == "EXIM") return RunMainCommand("WYMDAPL");
    if (code == "TAXFREE") return RunMainCommand("TAXFREE");
    if (code == "TAXF") return IssueTaxFree();
    if (code == "EXPXL") {
        TExportTable t;
        // The right RightC1 goes into the table as a flag and doesn't stop this export, while the
        // export of the lines below is refused without it. Both take the filter and not the
        // selected row, so they cover the filtered documents.
        if (!SalesListExportTable(Filter(), HasRight(RightC1, "N"), t))
            return ShowErrorBox("Błąd", LastExecError);
        return void(ExportTableToExcel(t, "FakturySprzedazy.xls"));
    }
    if (code == "EXPWZ") {
        if (!HasRight(RightC1)) return;
        TExportTable t;
        if (!SalesLineSpecificationTable(Filter(), t)) return ShowErrorBox("Błąd", LastExecError);
        return void(ExportTableToExcel(t, "SpecyfikacjeWZ.xls"));
    }
    if (code == "DRREJ") return PrintRegister();
    // A code without a branch ends here, so a new link shows a notice instead of doing nothing.
    ShowNotice(NotAvailableText(code));
}

}  // namespace trovela
