/*
 * Runs the goods and services list window: filters, kind tabs, a group tree, the grid, the prices
 * of the current row and a lower panel with its documents or contract. LoadList turns the state of
 * the filter widgets into ListSql and gives it to the grid's model. Locating, export and printout
 * read that same ListSql, so they follow the list last loaded and not switches changed since. A
 * change of the current row refreshes the prices and the lower tab in front. The item card is a
 * dialog driven by named fields: mode and id are set before it is shown, and the id is read back
 * after OK.
 */
#include "goods/TFtowarN.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Grid columns, in the order of the list.
enum Col { cTU, cKod, cNazw, cMag, cStan, cCN, cCB, cWal, cKat, cGr, cNVat, cJM, cCz, cPkw, cCzBO };

// The first argument of each link is the code that APoperacjeAnchorClick compares with, so a code
// changed here must change there too.
QString OperationsHtml() {
    return "<b> Operacje</b><br>" + HtmlLink("TNOWY", "F5 - Nowa pozycja") + "<br>" +
           HtmlLink("TKLONUJ", "Klonuj pozycję") + "<br>" + HtmlLink("TEDYT", "Zmień pozycję") +
           "<br>" + HtmlLink("TUSUN", "Usuń pozycję") + "<br>" +
           HtmlLink("EX", "Export kartoteki") + "<br>" + HtmlLink("DRUK", "Drukuj kartotekę") +
           "<br><br><b> Operacje zaawansowane</b><br>" +
           HtmlLink("GRUPY", "Definiuj drzewko grup") + "<br>" +
           HtmlLink("CEN", "Cenniki klientów") + "<br>" + HtmlLink("ZACEN", "Zmiana cen");
}

// The spreadsheet export: one row of the list, kept compactly, its cells made when asked for.
struct ExportRow {
    // BexpClick fills these from the query columns of the same names.
    QString Mag, Kod, Nazw, JM, NVat, Gr, Kat, Pr, Pkw, Wal;
    // Amounts stay unrounded here; Cell rounds them when it makes the text.
    double Stan = 0, Cz = 0, CzB = 0, CN1 = 0, CB1 = 0, CN2 = 0, CB2 = 0, CN3 = 0, CB3 = 0, Cd = 0;
};

// A read-only table over the collected rows. Model row 0 holds the headings, so model row n shows
// rows[n - 1]; only raw values are stored, and text is made on request.
class TGoodsExportModel : public QAbstractTableModel {
  public:
    // Must equal the number of entries in ExportHeadings. Cell fills columns 0 to 25; the last two
    // stay blank under blank headings.
    static constexpr int kColumns = 28;
    // When false, the four purchase columns (10 to 13) are written as "0", so the columns keep
    // their places for every user.
    bool purchasePrices = false;
    // When false, the rate and the converted price (columns 24 and 25) are left empty.
    bool showRate = false;
    double rate = 1;
    QStringList headings;
    std::vector<ExportRow> rows;

    int rowCount(const QModelIndex& parent = {}) const override {
        // One more than the data for the heading row, so an empty list still exports one row. A
        // valid parent gives 0 because a table has no child rows.
        return parent.isValid() ? 0 : int(rows.size()) + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        // value() gives an empty string past the end of the list, so a missing heading leaves a
        // blank cell.
        if (index.row() == 0) return headings.value(index.column());
        // Row 0 has returned above, so the subtraction cannot go below zero.
        return Cell(rows[size_t(index.row() - 1)], index.column());
    }

  private:
    static QString N(double v) { return VariantToCommaNumber(v); }
    // The case numbers are the column positions of ExportHeadings; inserting a column means
    // shifting both together with kColumns.
    QString Cell(const ExportRow& r, int c) const {
        // Rounded once for the whole row, so the values below are computed from the same quantity
        // that column 9 shows.
        const double stan = RoundTo(3, r.Stan);
        // The price is rounded before the multiplication, so that value equals shown quantity
        // times shown price: stock 10 at 1.994 gives 10 * 1.99 = 19.90, not 19.94.
        auto value = [&](double price) { return N(RoundTo(2, stan * RoundTo(2, price))); };
        auto price = [&](double p) { return N(RoundTo(2, p)); };
        switch (c) {
            case 0:
                return r.Mag;
            case 1:
                return r.Kod;
            case 2:
                return r.Nazw;
            case 3:
                return r.JM;
            case 4:
                return r.NVat;
            case 5:
                return r.Gr;
            case 6:
                return r.Kat;
            case 7:
                return r.Pr;
            case 8:
                return r.Pkw;
            case 9:
                return N(stan);
            case 10:
                return purchasePrices ? price(r.Cz) : QString("0");
            case 11:
                return purchasePrices ? value(r.Cz) : QString("0");
            case 12:
                return purchasePrices ? price(r.CzB) : QString("0");
            case 13:
                return purchasePrices ? value(r.CzB) : QString("0");
            case 14:
                return price(r.CN1);
            case 15:
                return value(r.CN1);
            case 16:
                return price(r.CB1);
            case 17:
                return value(r.CB1);
            case 18:
                // From the second price level on there are prices only, without the value columns
                // that level 1 has.
                return price(r.CN2);
            case 19:
                return price(r.CB2);
            case 20:
                return price(r.CN3);
            case 21:
                return price(r.CB3);
            case 22:
                return price(r.Cd);
            case 23:
                return r.Wal;
            case 24:
                return showRate ? N(RoundTo(4, rate)) : QString();
            case 25:
                // The currency price enters unrounded and only the product is rounded: a rate of
                // 4.25 and a price of 10.50 give 44.625 before rounding to two places.
                return showRate ? N(RoundTo(2, RoundTo(4, rate) * r.Cd)) : QString();
            default:
                return {};
        }
    }
};

// The level names are read at the time of the call, so an export carries the names then in force.
QStringList ExportHeadings() {
    const QString l1 = PriceLevel1Name, l2 = PriceLevel2Name, l3 = PriceLevel3Name;
    return {"Mag",
            "Kod towaru / usługi",
            "Nazwa towaru / usługi",
            "JM",
            "VAT",
            "Grupa",
            "Nr Katalogowy",
            "Producent",
            "PKWiU",
            "Stan",
            "Cena zakupu netto",
            "Wart. zakupu netto",
            "Cena zakupu brutto",
            "Wart. zakupu brutto",
            "Cena " + l1 + " netto",
            "Wart. " + l1 + " netto",
            "Cena " + l1 + " brutto",
            "Wart. " + l1 + " brutto",
            "Cena " + l2 + " netto",
            "Cena " + l2 + " brutto",
            "Cena " + l3 + " netto",
            "Cena " + l3 + " brutto",
            "Cena Dewizowa",
            "Waluta",
            "Kurs",
            "Cena Dewizowa w PLN",
            "",
            ""};
}

// Makes the name of a price column from its level: "CN" and 2 give "CN2".
QString LevelField(const char* prefix, int level) { return prefix + QString::number(level); }

}  // namespace

// Builds the widgets first and connects the signals last, so that filling the combos and tabs here
// starts no reload. The list itself is first loaded by FormShow.
TFtowarN::TFtowarN(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Towary i usługi");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b>Kartoteka towarów i usług</b>");
    SearchOnEnter = true;  // typing is handled by EszChange (locate or filter)
    ExportFileName = "KartotekaTowarowiUslug.xls";

    // The filter bar: the search mode and its switches, the group, the prices.
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    // The position in this combo is the search mode handed to the query builder and to the locate
    // and sort lookups, so the order of the entries matters.
    CBidx->addItems(GoodsSearchModes());
    CBod = new QCheckBox("Od początku pola", this);
    CBod->setObjectName("CBod");
    CBod->setChecked(true);
    CBnieakt = new QCheckBox("Pokaż NIEAKTYWNE", this);
    CBnieakt->setObjectName("CBnieakt");
    CBkod = new QCheckBox("Pokaż Kod towaru", this);
    CBkod->setObjectName("CBkod");
    CBkod->setChecked(true);
    CBgr = new QComboBox(this);
    CBgr->setObjectName("CBgr");
    CBgr->setMinimumWidth(140);
    CBnb = new QComboBox(this);
    CBnb->setObjectName("CBnb");
    CBnb->addItems({"Netto", "Brutto"});
    CBrc = new QComboBox(this);
    CBrc->setObjectName("CBrc");
    // Cut to four names, since PriceLevel turns the position into a level from 1 to 4.
    CBrc->addItems(PriceLevelNames().mid(0, 4));
    CBrc->setCurrentIndex(0);
    CBdrz = new QCheckBox("Drzewko, Grupa", this);
    CBdrz->setObjectName("CBdrz");
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(CBod);
    FilterBar->addWidget(new QLabel("Grupa", this));
    FilterBar->addWidget(CBgr);
    FilterBar->addWidget(CBdrz);
    FilterBar->addWidget(CBnieakt);
    FilterBar->addWidget(CBkod);
    FilterBar->addStretch(1);

    // The price level beside the kind tabs, so that the filters fit a small screen.
    TCtu = new QTabBar(this);
    TCtu->setObjectName("TCtu");
    // The tab position goes into the filter as a number, and position 4 is treated as the
    // consignment tab elsewhere in this class.
    for (const QString& t : GoodsListTabs()) TCtu->addTab(t);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(TCtu);
    kinds->addStretch(1);
    kinds->addWidget(new QLabel("Poziom cen", this));
    kinds->addWidget(CBrc);
    kinds->addWidget(CBnb);
    Body->insertLayout(2, kinds);

    // The tree beside the grid, the operations and the prices on the other side.
    QHBoxLayout* middle = nullptr;
    // Looks for the row that holds the grid instead of relying on a fixed position. Items that are
    // widgets have no layout and are passed over; if nothing is found, middle stays null and the
    // blocks that need it are skipped.
    for (int i = 0; i < Body->count() && !middle; ++i) {
        auto* l = qobject_cast<QHBoxLayout*>(Body->itemAt(i)->layout());
        if (l && l->indexOf(DBG) >= 0) middle = l;
    }
    PanDrz = new QWidget(this);
    auto* treeBox = new QVBoxLayout(PanDrz);
    treeBox->setContentsMargins(0, 0, 0, 0);
    auto* define = new TLinkLabel(HtmlLink("DEF", "Definiuj"), PanDrz);
    define->setObjectName("Ldef");
    treeBox->addWidget(define);
    TVgr = new QTreeWidget(PanDrz);
    TVgr->setObjectName("TVgr");
    TVgr->setHeaderHidden(true);
    treeBox->addWidget(TVgr, 1);
    PanDrz->setMinimumWidth(200);
    // Starts hidden; ApplyTreeVisibility shows it according to the switch.
    PanDrz->hide();
    if (middle) middle->insertWidget(0, PanDrz);

    Aoper->setText(OperationsHtml());
    Aoper->show();
    auto* prices = new QGroupBox(" Pokaż Ceny", this);
    auto* pricesGrid = new QVBoxLayout(prices);
    const QStringList levels = PriceLevelNames();
    // Label i belongs to price level i + 1, which is how ShowPrices fills it.
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        Lceny[i] = new QLabel(levels.value(i), prices);
        Lcena[i] = new QLabel("0,00", prices);
        Lcena[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(Lceny[i]);
        row->addWidget(Lcena[i], 1);
        pricesGrid->addLayout(row);
    }
    if (middle) {
        auto* side = new QVBoxLayout;
        // The position is taken before the links are removed, so the new column of button, links
        // and prices lands where the links stood.
        const int at = middle->indexOf(Aoper);
        middle->removeWidget(Aoper);
        Buop = new QPushButton("Ukryj Operacje", this);
        Buop->setObjectName("Buop");
        side->addWidget(Buop);
        side->addWidget(Aoper, 1);
        side->addWidget(prices);
        // indexOf gives -1 for a widget that is not in the layout; the column then goes to the
        // end.
        middle->insertLayout(at < 0 ? middle->count() : at, side);
    }

    // The pop-up panels of the export and the printout.
    PanEx = new QGroupBox("Export kartoteki", this);
    PanEx->setObjectName("PanEx");
    {
        auto* l = new QHBoxLayout(PanEx);
        CBkurs = new QCheckBox("Pokazać przeliczoną Cenę Dewizową wg kursu", PanEx);
        Ekurs = new QLineEdit("1,0000", PanEx);
        Ekurs->setMaximumWidth(90);
        MakeNumberField(Ekurs);
        Bexp = new QPushButton("Export", PanEx);
        auto* close = new TLinkLabel(HtmlLink("ZAMKNIJ", "zamknij"), PanEx);
        l->addWidget(CBkurs);
        l->addWidget(Ekurs);
        l->addWidget(Bexp);
        l->addStretch(1);
        l->addWidget(close);
        connect(close, &TLinkLabel::LinkClicked, PanEx, &QWidget::hide);
    }
    PanDr = new QGroupBox("Drukuj kartotekę", this);
    PanDr->setObjectName("PanDr");
    {
        auto* l = new QHBoxLayout(PanDr);
        RBz = new QRadioButton("w cenie zakupu", PanDr);
        RBn = new QRadioButton("w cenie sprzedaży NETTO", PanDr);
        RBb = new QRadioButton("w cenie sprzedaży BRUTTO", PanDr);
        Bdruk = new QPushButton("Drukuj", PanDr);
        auto* close = new QPushButton("Zamknij", PanDr);
        // The list type is spelled out because radio buttons and push buttons have different
        // pointer types, from which no common one would be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{RBz, RBn, RBb, Bdruk, close})
            l->addWidget(w);
        l->addStretch(1);
        connect(close, &QPushButton::clicked, PanDr, &QWidget::hide);
    }
    for (QWidget* p : {PanEx, PanDr}) {
        p->hide();
        // Inserting before the last item keeps that item at the bottom, and the panels follow each
        // other in the order of insertion.
        Body->insertWidget(Body->count() - 1, p);
    }

    // The lower panel.
    PClow = new QTabWidget(this);
    PClow->setObjectName("PClow");
    SGdok = new TLinkTable(PClow);
    SGdok->setObjectName("SGdok");
    // The two zero-width columns carry data for the double click: column 8 is the document's id
    // and column 9 its type. LoadDocumentLines must supply its values in this order.
    SGdok->SetColumns({{"Data wyst.", 80},
                       {"Klient", 150},
                       {"Rejestr", 130},
                       {"Ilość", 70},
                       {"Cena Netto", 90},
                       {"Cena Brutto", 90},
                       {"Rab%", 60},
                       {"Rentowność %", 90},
                       {"IDf", 0},
                       {"Typ", 0}});
    // The contracts' grid is made when its tab is first shown (most items have none).
    contractsPage_ = new QWidget(PClow);
    (new QVBoxLayout(contractsPage_))->setContentsMargins(0, 0, 0, 0);
    PClow->addTab(SGdok, " Dokumenty ");
    PClow->addTab(contractsPage_, " Umowy komisowe ");
    Bukryj = new QPushButton("Ukryj", PClow);
    Bukryj->setObjectName("Bukryj");
    // The button sits in the corner of the tab bar, so it can still be reached when the panel is
    // folded.
    PClow->setCornerWidget(Bukryj);
    PClow->setFixedHeight(170);
    Body->insertWidget(Body->count() - 1, PClow);

    // Columns of the grid (the visibility follows the switches).
    SetColumns({
        {.field = "TU",
         .caption = "",
         .width = 0,
         .text = [](const TSqlRow&) { return QString(); }},
        {.field = "Kod", .caption = "Kod towaru", .width = 110},
        {.field = "Nazw",
         .caption = "Nazwa towaru",
         .width = 300,
         .format = [](const QVariant& v) { return LineBreaksToSpaces(v.toString()); }},
        {.field = "Mag", .caption = "", .width = 0},
        {.field = "STAN",
         .caption = "Stan",
         .width = 70,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .format = [](const QVariant& v) { return FormatQuantity(v); }},
        {.field = "CN1",
         .caption = "Cena Netto",
         .width = 90,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .text =
             [this](const TSqlRow& r) {
                 // The field name CN1 stands for whichever level is chosen: with the combo at
                 // position 2 the cell shows CN3. The level is read when the text is made, not
                 // when the columns are set.
                 return FormatAmount(r.Value(LevelField("CN", PriceLevel())));
             }},
        {.field = "CB1",
         .caption = "Cena Brutto",
         .width = 90,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .text =
             [this](const TSqlRow& r) {
                 return FormatAmount(r.Value(LevelField("CB", PriceLevel())));
             }},
        {.field = "Wal", .caption = "", .width = 0},
        {.field = "Kat", .caption = "Nr katalogowy", .width = 110},
        {.field = "Gr", .caption = "Grupa", .width = 110},
        {.field = "NVat", .caption = "VAT", .width = 50},
        {.field = "JM", .caption = "", .width = 50},
        {.field = "Cz",
         .caption = "Cena Zakupu",
         .width = 90,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .text =
             [this](const TSqlRow& r) {
                 // The purchase price follows the net or gross switch within one column, while the
                 // sale prices have two columns that are shown in turn.
                 return FormatAmount(r.Value(GrossPrices() ? "CzB" : "Cz"));
             }},
        {.field = "Pkw", .caption = "PKWiU", .width = 80},
        {.field = "CzBO",
         .caption = "Przecen",
         .width = 80,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
    });
    // A stored mode outside 0 to 4 is brought to the nearer end, so 9 becomes 4.
    if (dane) CBidx->setCurrentIndex(std::clamp(VariantToInt(dane->Text("KAIDX")), 0, 4));
    // Without this right the purchase price is withheld throughout the window: here, in the grid
    // column, in receipt lines and in the export.
    if (!HasRight(RightC1, "N")) RBz->hide();

    connect(Esz, &QLineEdit::textChanged, this, &TFtowarN::EszChange);
    // Single shot, so one pause in typing gives one search.
    typedSearch_.setSingleShot(true);
    connect(&typedSearch_, &QTimer::timeout, this, &TFtowarN::ApplyTypedSearch);
    // activated is emitted for the user's choice only, so the code can set these combos without
    // causing a reload.
    connect(CBidx, &QComboBox::activated, this, [this] { RefreshList(); });
    connect(CBgr, &QComboBox::activated, this, [this] { RefreshList(); });
    connect(CBnb, &QComboBox::activated, this, [this] { RefreshList(); });
    connect(CBrc, &QComboBox::activated, this, [this] { RefreshList(); });
    // A tab bar also signals changes made by code, unlike the combos above; showing_ holds those
    // back while FormShow sets up the window.
    connect(TCtu, &QTabBar::currentChanged, this, [this] {
        if (!showing_) RefreshList();
    });
    connect(CBkod, &QCheckBox::toggled, this, [this] { ApplyColumnVisibility(); });
    // clicked is not emitted by setChecked, so restoring the switch in FormShow does not save the
    // setting again.
    connect(CBdrz, &QCheckBox::clicked, this, &TFtowarN::CBdrzClick);
    connect(TVgr, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TVgrClick(item); });
    connect(define, &TLinkLabel::LinkClicked, this, [this] { RunGroupTree(true); });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFtowarN::DBGTitleClick);
    connect(DBG, &QAbstractItemView::doubleClicked, this, [this] {
        // Emptying the box only stops the pending search; the rows and the current row stay as
        // they are.
        if (!Esz->text().isEmpty()) Esz->clear();
    });
    ReloadInPlace = true;
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { CurrentRowChanged(); });
    // New rows can put another item at the same position, so a replacement is handled like a move.
    connect(this, &TListWindow::RowsReplaced, this, [this] { CurrentRowChanged(); });
    connect(PClow, &QTabWidget::currentChanged, this, [this] {
        // While the window is hidden no queries are made for tab changes.
        if (isVisible()) LoadLowerPanel();
    });
    connect(Bukryj, &QPushButton::clicked, this, [this] {
        // The caption of the button is the state: it says "Ukryj" while the panel is open.
        // Changing that text means changing this test.
        const bool hide = Bukryj->text() == "Ukryj";
        PClow->setFixedHeight(hide ? 26 : 200);
        Bukryj->setText(hide ? "Pokaż" : "Ukryj");
    });
    if (Buop)
        connect(Buop, &QPushButton::clicked, this, [this] {
            const bool hide = Aoper->isVisible();
            Aoper->setVisible(!hide);
            Buop->setText(hide ? "Pokaż Operacje" : "Ukryj Operacje");
        });
    connect(Bexp, &QPushButton::clicked, this, &TFtowarN::BexpClick);
    connect(Bdruk, &QPushButton::clicked, this, &TFtowarN::BdrukClick);
    connect(SGdok, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QString typ = SGdok->Cell(row, 9);
        // Only lines whose type starts with V, or is PRO, open a printout; a double click on
        // others does nothing.
        if (!typ.startsWith('V') && typ != "PRO") return;
        // PrintSalesDocument is a hook that may be unset, in which case the user gets a notice.
        if (PrintSalesDocument)
            PrintSalesDocument(SGdok->Cell(row, 8));
        else
            ShowNotice(NotAvailableText("PrintSalesDocument"));
    });
}

// The widgets have this window or one of its panels as parent, so Qt deletes them with it.
TFtowarN::~TFtowarN() = default;

int TFtowarN::PriceLevel() const {
    const int i = CBrc->currentIndex();
    // Position 0 is level 1 and position 3 is level 4; a combo with nothing chosen counts as level
    // 1.
    return i < 0 ? 1 : std::clamp(i + 1, 1, 4);
}

// Position 1 is "Brutto"; anything else, including no choice, counts as net.
bool TFtowarN::GrossPrices() const { return CBnb->currentIndex() == 1; }

// ---- Showing and the query -------------------------------------------------------------------

void TFtowarN::FormShow() {
    // Keeps the tab change below from loading the list with half-set filters; the single load
    // comes at the end, after the flag is cleared.
    showing_ = true;
    EnsureFtowarAddN();
    Esz->clear();
    Bwyb->hide();
    // The value that CBdrzClick stores.
    CBdrz->setChecked(dane && dane->Text("GRD") == "T");
    ApplyTreeVisibility();
    CBnb->setCurrentIndex(dane && dane->Text("NB") == "B" ? 1 : 0);
    const bool consignment = ListMode == "k";
    // This mode overrides the stored net or gross setting, so it must come after it. It opens on
    // the consignment tab with gross prices, item codes shown and the contracts tab in front.
    if (consignment) {
        CBnb->setCurrentIndex(1);
        CBkod->setChecked(true);
        TCtu->setCurrentIndex(4);
        PClow->setCurrentIndex(1);
    }
    // The catalogue number's caption is the firm's.
    QList<TColumn> cols = Model->Columns();
    // The enum value is used as an index into the column list, so the enum and the list passed to
    // SetColumns must keep the same order.
    cols[cKat].caption = dane ? dane->Text("NRKAT") : QString("Nr katalogowy");
    if (cols[cKat].caption.isEmpty()) cols[cKat].caption = "Nr katalogowy";
    // The columns were changed in a copy, so they have to be handed back to take effect.
    SetColumns(cols);
    ReloadFilterCombos();
    const QStringList levels = PriceLevelNames();
    for (int i = 0; i < 4; ++i) Lceny[i]->setText(levels.value(i));
    // Only the texts are replaced, which keeps the chosen price level.
    for (int i = 0; i < 4 && i < CBrc->count(); ++i) CBrc->setItemText(i, levels.value(i));
    showing_ = false;
    RefreshList();
}

// Works out the visibility from the present state alone, so it can be called at any time. LoadList
// calls it after each query, which brings in a change of tab or of net and gross.
void TFtowarN::ApplyColumnVisibility() {
    const bool consignmentTab = TCtu->currentIndex() == 4;
    DBG->setColumnHidden(cKod, !CBkod->isChecked());
    // Stock is shown in the list's consignment mode only, not merely on the consignment tab.
    DBG->setColumnHidden(cStan, ListMode != "k");
    DBG->setColumnHidden(cCN, GrossPrices());
    DBG->setColumnHidden(cCB, !GrossPrices());
    DBG->setColumnHidden(cKat, !(dane && dane->Text("NRKATVIS") == "T"));
    DBG->setColumnHidden(cCz, !HasRight(RightC1, "N"));
    DBG->setColumnHidden(cPkw, consignmentTab);
    // This column and PKWiU take turns: the consignment tab shows this one, the other tabs show
    // PKWiU.
    DBG->setColumnHidden(cCzBO, !consignmentTab);
}

// Reads all filter widgets, builds the query and starts the count. Whatever else depends on the
// filters must read ListSql after this has run.
void TFtowarN::LoadList() {
    BusyCursor busy;
    GoodsListFilter f;
    f.searchMode = CBidx->currentIndex();
    f.fromStart = CBod->isChecked();
    f.searchText = SearchText();
    // A tab bar without a current tab reports -1, which is taken as the first tab.
    f.tab = std::max(0, TCtu->currentIndex());
    f.showInactive = CBnieakt->isChecked();
    f.group = CBgr->currentText();
    ListSql = BuildGoodsListSql(f, orderField_);
    // The builder takes the previous order field and returns the one it used, which is kept for
    // the next load.
    orderField_ = ListSql.orderField;
    Model->SetQuery(ListSql.Select(), ListSql.params);
    Model->SetMarkedColumn(GoodsListSortColumn(f.searchMode));
    ApplyColumnVisibility();
    // The count follows the painted first page; a typed "contains" search counts up to a cap.
    // The list not narrowed by the typed text is counted from the positions of the names of its
    // cards, read once for its filter and kept while nothing it reads is written (a COUNT would
    // read every card at every reload): another order of the same cards counts from them too
    // (a category or group shared by many cards would leave a long run to count after its last
    // position), and the name order's far locates count from the same positions. The engines
    // that keep no positions count the list itself.
    const bool searching = !f.fromStart && !f.searchText.isEmpty();
    // Left empty, it means that the model counts the list itself.
    std::function<qint64()> count;
    if (!searching && DialectOfTag(Model->Tag) == SqlDialect::SQLite) {
        // A copy, held by value in the function, because the count runs later and ListSql may have
        // been replaced by then.
        GoodsListSql byName = ListSql;
        byName.orderField = "Nazw";
        count = [byName, tag = Model->Tag] { return OrderedRowCount(byName, tag); };
    }
    Model->CountAfterPaint(
        [this](qint64 n) {
            setWindowTitle("Kartoteka Towarów i Usług [" + TSqlRowModel::CountText(n) + "]");
        },
        searching ? CaptionCountCap : -1, count);
    // Typing can go on at once after a reload.
    Esz->setFocus();
}

// Refills the group combo and restores the choice by its text, since the positions may have
// shifted. A group that has gone falls back to the first entry; the list is not reloaded here.
void TFtowarN::ReloadFilterCombos() {
    if (!dane) return;
    const QString group = CBgr->currentText();
    dane->FillDictionaryCombo(CBgr, "GT", QString(), true);
    const int at = CBgr->findText(group);
    const QSignalBlocker block(CBgr);
    CBgr->setCurrentIndex(at < 0 ? 0 : at);
}

// Searches within the loaded list, so an item that the filters leave out gives false and the
// current row stays.
bool TFtowarN::GoToId(const QString& id) {
    const int row = LocateIdInList(*Model, ListSql, id);
    if (row < 0) return false;
    SelectRow(row);
    return true;
}

// ---- Searching ------------------------------------------------------------------------------

void TFtowarN::EszChange(const QString& text) {
    if (text.isEmpty()) {
        typedSearch_.stop();  // the rows of the last filter stay
        return;
    }
    // Each keystroke starts the delay again, so the search waits for a pause of SearchDelayMs.
    typedSearch_.start(SearchDelayMs);
}

// Has two ways of searching: without "from the start of the field" the text becomes a filter and
// the list is reloaded, otherwise the current row moves to the first match in the list already
// loaded.
void TFtowarN::ApplyTypedSearch() {
    typedSearch_.stop();
    const QString text = SearchText();
    if (text.isEmpty()) return;
    if (!CBod->isChecked()) {
        RefreshList();
        return;
    }
    // The fields are tried in the order given and the first hit wins. With no hit at all the
    // current row does not move.
    for (const QString& field : GoodsLocateFields(CBidx->currentIndex())) {
        const int row = LocateInList(*Model, ListSql, field, text);
        if (row >= 0) {
            SelectRow(row);
            return;
        }
    }
}

// Turns a click on a heading into a search mode by looking for the mode that sorts by that column.
// Modes 0 to 3 are tried; a column that belongs to none of them is ignored.
void TFtowarN::DBGTitleClick(int column) {
    int mode = -1;
    for (int m = 0; m < 4; ++m)
        if (GoodsListSortColumn(m) == column) mode = m;
    if (mode < 0) return;
    CBidx->setCurrentIndex(mode);
    {
        // The blocked signal keeps the clearing from reaching EszChange, which is why the timer is
        // stopped by hand below.
        const QSignalBlocker block(Esz);
        Esz->clear();
    }
    typedSearch_.stop();
    RefreshList();
}

// ---- The current row ------------------------------------------------------------------------

void TFtowarN::CurrentRowChanged() {
    ShowPrices();
    if (isVisible()) LoadLowerPanel();
}

// Shows all four levels at once, net or gross by the switch, independently of the level chosen for
// the grid. Without a current row the labels get the text for a null amount.
void TFtowarN::ShowPrices() {
    const int row = CurrentRow();
    const TSqlRow r = Model->Row(row);
    for (int i = 0; i < 4; ++i)
        Lcena[i]->setText(FormatAmount(
            row < 0 ? QVariant() : r.Value(LevelField(GrossPrices() ? "CB" : "CN", i + 1))));
}

void TFtowarN::LoadLowerPanel() {
    // Only the tab in front is read; the other one is read when it is brought forward.
    if (PClow->currentIndex() == 0)
        LoadDocumentLines();
    else
        LoadConsignmentContracts();
}

void TFtowarN::LoadDocumentLines() {
    QList<QStringList> lines;
    // Runs on every way out of the method. With no current row or a failed query the lines are
    // still empty, so the grid is cleared rather than left with the previous item's documents.
    const auto show = qScopeGuard([&] { ShowDocumentLines(lines); });
    const int row = CurrentRow();
    if (row < 0 || Model->Id(row).isEmpty()) return;
    // Lines are found by the item's code, not by its id. The query takes the 50 latest by date,
    // and the higher ID comes first within a day.
    const QString code = Model->Value(row, "Kod").toString();
    TDataSet ds;
    if (!OpenQuery(
            ds,
            "SELECT TOP 50 IDf, Typ, Data, Alias, NrR, il, CN, CB, PrRab, Cz, Kurs, przel, PR "
            "FROM " +
                Tab("spec") + " WHERE Kod=? AND Anul<>? ORDER BY Data DESC, ID DESC",
            {code, QString("T")}))
        return;
    const bool purchase = HasRight(RightC1, "N");
    for (; !ds.Eof(); ds.Next()) {
        const bool receipt = ds.Str("PR") == "P";
        // On receipts the price is what was paid, so both price cells stay blank without the
        // purchase price right.
        const bool hidePrice = receipt && !purchase;
        QString quantity = FormatQuantity(ds.Field("il"));
        // Quantities of this type stand in brackets, which sets them apart from the other lines.
        if (ds.Str("Typ") == "PRO") quantity = "(" + quantity + ")";
        QString profit;
        // Receipts have no sale price to compare, so their profitability stays empty.
        if (!receipt) {
            const double cz = RoundTo(2, ds.Float("Cz"));
            const double cn = RoundTo(2, ds.Float("CN"));
            const double rate = RatePerUnit(ds.Float("Kurs"), ds.Float("przel"));
            // Markup on the purchase price, with the sale price first converted by the rate: cost
            // 80, price 25 and rate 4 give (100 - 80) * 100 / 80 = 25. A zero cost gives 0 instead
            // of a division by zero.
            double p = cz == 0 ? 0 : (cn * rate - cz) * 100 / cz;
            // A sale below cost is shown as 0%, not as a negative figure.
            if (p < 0) p = 0;
            profit = FormatGrouped0(p) + "%";
        }
        lines << QStringList{StoredDateToText(ds.Str("Data").left(8), "."), ds.Str("Alias"),
                             ds.Str("NrR"), quantity,
                             hidePrice ? QString() : FormatAmount(ds.Field("CN")),
                             hidePrice ? QString() : FormatAmount(ds.Field("CB")),
                             FormatAmount(ds.Field("PrRab")) + "%", profit, ds.Str("IDf"),
                             ds.Str("Typ")};
    }
}

// Compares the new lines with the grid cell by cell and rebuilds it only when something differs,
// so moving between rows with equal lines does not refill it.
void TFtowarN::ShowDocumentLines(const QList<QStringList>& lines) {
    bool same = SGdok->rowCount() == lines.size();
    for (int r = 0; same && r < lines.size(); ++r)
        for (int c = 0; same && c < SGdok->columnCount(); ++c)
            same = SGdok->Cell(r, c) == lines[r].value(c);
    if (same) {
        // As a fresh fill leaves the grid: no row current, scrolled to its top.
        SGdok->setCurrentIndex({});
        SGdok->clearSelection();
        SGdok->scrollToTop();
        return;
    }
    SGdok->ClearRows();
    for (const QStringList& line : lines) SGdok->AddRow(line);
}

void TFtowarN::LoadConsignmentContracts() {
    // Made once, on the first visit to the tab, and reused afterwards.
    if (!SGum) {
        SGum = new TLinkTable(contractsPage_);
        SGum->setObjectName("SGum");
        // Column 5 holds the link and the zero-width column 6 the contract's id, which the link
        // handler reads.
        SGum->SetColumns({{"Nr Umowy", 130},
                          {"Z dnia", 110},
                          {"Komitent", 150},
                          {"Telefon", 110},
                          {"e-Mail", 150},
                          {"", 0, true},
                          {"ID", 0}});
        contractsPage_->layout()->addWidget(SGum);
        // " pokaż": the contract in the consignment contracts' list.
        connect(SGum, &TLinkTable::LinkClicked, this, [this](const QString& code, int row) {
            if (code == "P") ShowConsignmentContract(SGum->Cell(row, 6));
        });
    }
    // Cleared before the early returns, so an item without a contract shows an empty grid and not
    // the last contract.
    SGum->ClearRows();
    const int row = CurrentRow();
    if (row < 0) return;
    // The item's IDzam is matched with the ID of a document, so at most the contract it points to
    // is listed.
    const QString contract = Model->Value(row, "IDzam").toString();
    if (contract.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(
            ds,
            "SELECT ID, NrR, Dwy, Alias, Kraj, Mail FROM " + Tab("dok") + " WHERE ID=? AND Anul<>?",
            {contract, QString("T")}))
        return;
    for (; !ds.Eof(); ds.Next())
        SGum->AddRow({ds.Str("NrR"), StoredDateToLongText(ds.Str("Dwy")), ds.Str("Alias"),
                      ds.Str("Kraj"), ds.Str("Mail"), HtmlLink("P", " pokaż"), ds.Str("ID")});
}

void TFtowarN::ShowConsignmentContract(const QString& id) {
    if (id.isEmpty()) return;
    QDialog* f = EnsureForm("TFumkom");
    if (!f) return ShowNotice(NotAvailableText("VKOM"));
    // Has to be set before ShowModal, which returns only once the form is closed.
    SetField(f, "LocateContractID", id);
    ShowModal(f);
}

// ---- The operations ---------------------------------------------------------------------------

void TFtowarN::APoperacjeAnchorClick(const QString& code) {
    if (code == "TNOWY") {
        NewGoods();
    } else if (code == "TKLONUJ") {
        CloneGoods();
    } else if (code == "TEDYT") {
        EditGoods(CurrentId());
    } else if (code == "TUSUN") {
        DeleteGoods();
    } else if (code == "EX") {
        // The export and print panels replace each other, so at most one of them is open.
        PanDr->hide();
        PanEx->show();
    } else if (code == "DRUK") {
        PanEx->hide();
        PanDr->show();
    } else if (code == "GRUPY") {
        RunGroupTree(false);
    } else if (code == "CEN" || code == "ZACEN") {
        QString argument;
        CommandContext ctx{argument, DispatchHooks};
        // These two codes are not handled in this class; they go to the general command dispatcher
        // with an empty argument.
        RunCommandBlock(ctx, code);
    }
}

void TFtowarN::ActionClick(const QString& code, const QString& id) {
    if (code == "Z")
        EditGoods(id);
    else if (code == "U")
        DeleteGoods();
    else
        TListWindow::ActionClick(code, id);
}

void TFtowarN::NewGoods() {
    QDialog* card = EnsureFtowarAddN();
    if (!card) return;
    SetField(card, "OpenMode", "N");
    // Any result but OK leaves the list, the current row and the combos untouched.
    if (ShowModal(card) != mrOk) return;
    RefreshList();
    // The id of the new item is known only to the card, so it is read back from there. If the
    // present filters leave the item out, the current row is simply not moved to it.
    GoToId(Field(card, "RecordID").toString());
    ReloadFilterCombos();
}

void TFtowarN::CloneGoods() {
    QDialog* card = EnsureFtowarAddN();
    if (!card) return;
    SetField(card, "OpenMode", "K");
    // Before the card is shown this is the item to copy; after OK the same field is read for the
    // item to select.
    SetField(card, "RecordID", CurrentId());
    if (ShowModal(card) != mrOk) return;
    RefreshList();
    GoToId(Field(card, "RecordID").toString());
    ReloadFilterCombos();
}

void TFtowarN::EditGoods(const QString& id) {
    // Needs an item and a list that has already been queried.
    if (id.isEmpty() || Model->Sql().isEmpty()) return;
    QDialog* card = EnsureFtowarAddN();
    if (!card) return;
    SetField(card, "OpenMode", "E");
    SetField(card, "RecordID", id);
    if (ShowModal(card) != mrOk) return;
    // The combos come before the list here: if the edit removed the chosen group, the combo falls
    // back to its first entry and the reload already uses that.
    ReloadFilterCombos();
    RefreshList();
    GoToId(Field(card, "RecordID").toString());
}

void TFtowarN::DeleteGoods() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (row < 0 || id.isEmpty()) return;
    const QString name = Model->Value(row, "Nazw").toString();
    const QString code = Model->Value(row, "Kod").toString();
    // "No" is the default answer, so a stray Enter deletes nothing.
    if (AskYesNoDefaultNo("Czy napewno usunąć pozycję \n\n" + name) != mrYes) return;
    bool ok = false;
    {
        // The transaction lives in its own block, so it has ended before the notice and the
        // reload.
        Transaction tx;
        // Each step runs only if the one before succeeded, and the commit comes last. The journal
        // entry is written first (skipped without dane), then the update and the delete must each
        // touch exactly one row; a count of 0 or 2 stops the chain before the commit.
        ok = tx.Started() && (!dane || dane->WriteJournal(id, "TOW", "U", code)) &&
             UpdateRowById("towary", {{"Anul", QString("T")}, {"Akt", QString("T")}}, id) == 1 &&
             ExecSql("DELETE FROM " + Tab("towary") + " WHERE ID=? AND Wers=?", {id, 0}) == 1 &&
             StoreGoodsCount() && tx.Commit();
    }
    if (!ok) ShowNotice(LastExecError);
    // Reloads after a failure too, so the grid shows what the database really holds.
    RefreshList();
}

// refill is true for the link above the tree, which is then in view and must be read again, and
// false for the link among the operations.
void TFtowarN::RunGroupTree(bool refill) {
    QDialog* tree = EnsureFgrd();
    if (!tree) return;
    ShowModal(tree);
    if (refill) ApplyTreeVisibility();
}

// ---- The group tree -------------------------------------------------------------------------

void TFtowarN::ApplyTreeVisibility() {
    // The tree is read when it is shown (the switch turned on, or the window opened with it on).
    PanDrz->setVisible(CBdrz->isChecked());
    // The tree is filled anew each time it is shown, so it follows changes in the groups.
    if (CBdrz->isChecked() && Fkontrol) Fkontrol->FillGoodsGroupTree(TVgr);
}

void TFtowarN::CBdrzClick() {
    if (dane) dane->SaveSetting("GRD", CBdrz->isChecked() ? "T" : "N");
    ApplyTreeVisibility();
}

// A click on a group sets the group combo and reloads, so the tree and the combo share one filter.
void TFtowarN::TVgrClick(QTreeWidgetItem* item) {
    if (!item) return;
    const int image = item->data(0, kGroupTreeImageRole).toInt();
    // A top-level item with a negative image value stands for no particular group and selects the
    // first entry of the combo. Items with image 1 are matched by their text, and others are
    // ignored.
    if (!item->parent() && image < 0) {
        const QSignalBlocker block(CBgr);
        CBgr->setCurrentIndex(0);
        RefreshList();
    } else if (image == 1) {
        const int at = CBgr->findText(item->text(0));
        // A group that the combo does not have leaves the filter and the list alone.
        if (at < 0) return;
        const QSignalBlocker block(CBgr);
        CBgr->setCurrentIndex(at);
        RefreshList();
    }
}

// ---- Export and printout -----------------------------------------------------------------------

void TFtowarN::BexpClick() {
    // The rate is checked only when it will be exported; a bad number then stops the export before
    // any query.
    if (CBkurs->isChecked() && !CheckNumberFields({Ekurs})) return;
    TGoodsExportModel grid;
    grid.headings = ExportHeadings();
    grid.purchasePrices = HasRight(RightC1, "N");
    grid.showRate = CBkurs->isChecked();
    grid.rate = RoundTo(4, FieldNumber(Ekurs));
    // Without a built query only the headings are exported.
    if (!ListSql.columns.isEmpty()) {
        TDataSet ds;
        // The query is run again in full, so the export holds the whole filtered list in its
        // current order and not just the rows the grid has read.
        if (!OpenQuery(ds, ListSql.Select(), ListSql.params)) {
            ShowNotice(LastExecError);
            return;
        }
        for (; !ds.Eof(); ds.Next()) {
            ExportRow r;
            r.Mag = ds.Str("Mag");
            r.Kod = ds.Str("Kod");
            r.Nazw = ds.Str("Nazw");
            r.JM = ds.Str("JM");
            r.NVat = ds.Str("NVat");
            r.Gr = ds.Str("Gr");
            r.Kat = ds.Str("Kat");
            r.Pr = ds.Str("Pr");
            r.Pkw = ds.Str("Pkw");
            r.Wal = ds.Str("Wal");
            r.Stan = ds.Float("STAN");
            r.Cz = ds.Float("Cz");
            r.CzB = ds.Float("CzB");
            // Levels 1 to 3 are exported; the fourth level is not among the columns.
            r.CN1 = ds.Float("CN1");
            r.CB1 = ds.Float("CB1");
            r.CN2 = ds.Float("CN2");
            r.CB2 = ds.Float("CB2");
            r.CN3 = ds.Float("CN3");
            r.CB3 = ds.Float("CB3");
            r.Cd = ds.Float("Cd");
            grid.rows.push_back(std::move(r));
        }
    }
    ExportGridToExcel(&grid, ExportFileName, 1, 0, 0);
}

void TFtowarN::BdrukClick() {
    QString kind;
    // A hidden button does not count even if it is checked, so the purchase price cannot be
    // printed without the right.
    if (RBz->isChecked() && !RBz->isHidden())
        kind = "z";
    else if (RBn->isChecked())
        kind = "n";
    else if (RBb->isChecked())
        kind = "b";
    // Prints from the query of the loaded list, with the chosen kind of price and the price level
    // as text. Without a chosen kind neither the printout nor the notice appears, and the panel
    // just closes.
    if (!kind.isEmpty() && PrintStockSheet)
        PrintStockSheet(ListSql.Select(), ListSql.params, kind, QString::number(PriceLevel()), 1);
    else if (!kind.isEmpty())
        ShowNotice(NotAvailableText("PrintStockSheet"));
    PanDr->hide();
}

}  // namespace trovela
