/*
 * Runs a dialog with two pages built alike, one for goods and one for clients: a list of what is
 * in the shop, a hidden picker for adding more from the card index, and fields for the selected
 * entry. The database ID of a row sits in the hidden last column of its grid, and actions on a
 * selected entry read it from there. Changes are written to the database first and the lists are
 * then loaded again, so the grids only mirror query results. The chosen price level and the net or
 * gross choice decide both which price is shown and which one is saved. Showing the window fills
 * the choices that depend on settings, and only then loads goods; clients load when their page is
 * opened.
 */
#include "exchange/shop/TFtowarSI.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "exchange/shop/ShopLists.h"
#include "exchange/shop/ShopSettings.h"
#include "exchange/shop/ShopWindowParts.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Button;
using named::Edit;

// Builds an empty read-only grid whose cells select whole rows. The last title must be the ID
// column: it is hidden here, and IdOf() finds it by position, so a new column has to go before it.
QTableWidget* Grid(const char* name, const QStringList& titles) {
    auto* g = new QTableWidget(0, int(titles.size()));
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setColumnHidden(int(titles.size()) - 1, true);  // the ID
    return g;
}

// The grid takes ownership of the new item and deletes it when the row goes. The row must already
// exist, which is why the loaders call insertRow() first.
void Put(QTableWidget* g, int r, int c, const QString& t) { g->setItem(r, c, new QTableWidgetItem(t)); }

}  // namespace

// Builds both pages and connects them, but loads nothing. CBm, CBrc and CBrck stay empty here
// because their entries come from data and settings read in showEvent().
TFtowarSI::TFtowarSI(QWidget* parent) : QDialog(parent) {
    QVBoxLayout* body = AddShopWindowPages(this, &PageC);

    // ---- goods
    auto* gw = new QWidget;
    auto* gl = new QGridLayout(gw);
    Esz = Edit(this, "Esz");
    CBidx = new QComboBox;
    CBidx->setObjectName("CBidx");
    // The order must match the column list in LoadShopGoods(), which turns the chosen index into a
    // column name: index 2 here is "Kat" there.
    CBidx->addItems({"wg Kodu towaru", "wg Nazwy", "wg Nr Katalogowego"});
    CBm = new QComboBox;
    CBm->setObjectName("CBm");
    CBrc = new QComboBox;
    CBrc->setObjectName("CBrc");
    CBNB = new QComboBox;
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"Netto", "Brutto"});
    // Gross is the starting choice. Index 0 means net and 1 means gross, and both PriceColumn()
    // and BzapCClick() rely on that order.
    CBNB->setCurrentIndex(1);
    Lce = new QLabel;
    Lce->setObjectName("Lce");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("F3 - Szukaj"));
    top->addWidget(Esz);
    top->addWidget(CBidx);
    top->addWidget(CBm);
    top->addWidget(Lce);
    top->addWidget(CBrc);
    top->addWidget(CBNB);
    // The search row spans three columns because row 2 below holds the shop list, the picker and
    // the details side by side.
    gl->addLayout(top, 0, 0, 1, 3);
    auto* APoperacje = new TLinkLabel(HtmlLink("DOD", "F6 - Dodaj do sklepu z Kartoteki") + "<br>" +
                                      HtmlLink("USUN", "Usuń ze sklepu (Del)") + "<br>" +
                                      HtmlLink("EXPCSV", "Export do CSV, XLS"));
    APoperacje->setObjectName("APoperacje");
    gl->addWidget(APoperacje, 1, 0);
    // The positions are used by number elsewhere: LoadShopGoods() fills them and hides column 1,
    // and ExportCsv() reads the ID from column 9. Moving a title means changing those places too.
    DBG1t = Grid("DBG1t", {"Kod towaru", "Mag", "Nazwa pełna", "Nr Katalogowy", "Cena", "Stan",
                           "Grupa", "Producent", "Zd", "ID"});
    gl->addWidget(DBG1t, 2, 0);
    PanKart = new QWidget;
    PanKart->setObjectName("PanKart");
    auto* pk = new QVBoxLayout(PanKart);
    Eszk = Edit(this, "Eszk");
    CBidxk = new QComboBox;
    CBidxk->setObjectName("CBidxk");
    // Starts with the name, unlike CBidx, which starts with the code. LoadGoodsPicker() keeps its
    // own column list in this order.
    CBidxk->addItems({"wg nazwy towaru", "wg kodu towaru", "wg nr katalog."});
    auto* pkTop = new QHBoxLayout;
    pkTop->addWidget(new QLabel("F9 -  Szukaj:"));
    pkTop->addWidget(Eszk);
    pkTop->addWidget(CBidxk);
    pk->addLayout(pkTop);
    // AddAllGoodsClick() reads the ID from column 4 by number, so this layout and that loop have
    // to change together.
    DBGt = Grid("DBGt", {"Kod / Nazwa towaru", "Stan", "Cena", "W sklepie", "ID"});
    pk->addWidget(DBGt);
    auto* pkb = new QHBoxLayout;
    auto* Bdod1 = Button(this, "Bdod1", "Dodaj do sklepu");
    auto* Bdodw = Button(this, "Bdodw", "Dodaj wszystkie");
    auto* BukrKart = Button(this, "BukrKart", "F6 - Ukryj");
    pkb->addWidget(Bdod1);
    pkb->addWidget(Bdodw);
    pkb->addWidget(BukrKart);
    pk->addLayout(pkb);
    // The picker starts hidden and takes no room in the layout. It is filled when it is shown, so
    // opening the window does not cost a query over the whole card index.
    PanKart->hide();
    gl->addWidget(PanKart, 2, 1);
    auto* det = new QGridLayout;
    Ec = Edit(this, "Ec");
    Mn = new QPlainTextEdit;
    Mn->setObjectName("Mn");
    Mo = new QPlainTextEdit;
    Mo->setObjectName("Mo");
    ImZd = NewShopPhotoLabel();
    auto* BzapC = Button(this, "BzapC", "Zapisz");
    auto* BdodZ = Button(this, "BdodZ", "Dodaj");
    auto* BusuZ = Button(this, "BusuZ", "Usuń");
    det->addWidget(new QLabel("Cena"), 0, 0);
    det->addWidget(Ec, 0, 1);
    det->addWidget(new QLabel("Nazwa"), 1, 0);
    det->addWidget(Mn, 1, 1);
    det->addWidget(new QLabel("Opis"), 2, 0);
    det->addWidget(Mo, 2, 1);
    det->addWidget(BzapC, 3, 1);
    det->addWidget(ImZd, 4, 1);
    auto* ph = new QHBoxLayout;
    ph->addWidget(BdodZ);
    ph->addWidget(BusuZ);
    det->addLayout(ph, 5, 1);
    gl->addLayout(det, 2, 2);
    PageC->addTab(gw, " Towary");

    // ---- clients
    auto* kw = new QWidget;
    auto* kl = new QGridLayout(kw);
    Eszkl = Edit(this, "Eszkl");
    CBidxkl = new QComboBox;
    CBidxkl->setObjectName("CBidxkl");
    // The order matches the columns "Alias", "Nazw" and "NIP" in LoadShopClients(); CBidxklk below
    // pairs with LoadClientPicker() in the same way.
    CBidxkl->addItems({"wg nazwy skr.", "wg nazwy pełnej", "wg NIP"});
    auto* ktop = new QHBoxLayout;
    ktop->addWidget(new QLabel("F3 - Szukaj"));
    ktop->addWidget(Eszkl);
    ktop->addWidget(CBidxkl);
    kl->addLayout(ktop, 0, 0, 1, 3);
    auto* AdvPanel3 = new TLinkLabel(HtmlLink("DODKL", "F6 - Dodaj do sklepu z Kartoteki") + "<br>" +
                                     HtmlLink("USUNKL", "Usuń ze sklepu (Del)"));
    AdvPanel3->setObjectName("AdvPanel3");
    kl->addWidget(AdvPanel3, 1, 0);
    DBG1k = Grid("DBG1k", {"Nazwa skr.", "Nazwa pełna", "NIP", "Rabat", "Poziom ceny", "Grupa", "ID"});
    kl->addWidget(DBG1k, 2, 0);
    PanKartKL = new QWidget;
    PanKartKL->setObjectName("PanKartKL");
    auto* pkk = new QVBoxLayout(PanKartKL);
    Eszklk = Edit(this, "Eszklk");
    CBidxklk = new QComboBox;
    CBidxklk->setObjectName("CBidxklk");
    CBidxklk->addItems({"wg nazwy skr.", "wg nazwy pełnej", "wg NIP"});
    auto* pkkTop = new QHBoxLayout;
    pkkTop->addWidget(new QLabel("F9 -  Szukaj:"));
    pkkTop->addWidget(Eszklk);
    pkkTop->addWidget(CBidxklk);
    pkk->addLayout(pkkTop);
    DBGk = Grid("DBGk", {"Alias / Nazwa pełna", "NIP / Miasto", "W sklepie", "ID"});
    pkk->addWidget(DBGk);
    auto* pkkb = new QHBoxLayout;
    auto* Bdod1KL = Button(this, "Bdod1KL", "Dodaj do sklepu");
    auto* BukrKartKL = Button(this, "BukrKartKL", "F6 - Ukryj");
    pkkb->addWidget(Bdod1KL);
    pkkb->addWidget(BukrKartKL);
    pkk->addLayout(pkkb);
    PanKartKL->hide();
    kl->addWidget(PanKartKL, 2, 1);
    auto* kd = new QGridLayout;
    Erab = Edit(this, "Erab");
    CBrck = new QComboBox;
    CBrck->setObjectName("CBrck");
    Eal = Edit(this, "Eal");
    Eha = NewShopPasswordEdit(this, "Eha");
    Mnotk = NewShopNoteEdit("Mnotk");
    auto* BzapKL = Button(this, "BzapKL", "Zapisz");
    kd->addWidget(new QLabel("Rabat"), 0, 0);
    kd->addWidget(Erab, 0, 1);
    kd->addWidget(new QLabel("Poziom ceny"), 1, 0);
    kd->addWidget(CBrck, 1, 1);
    kd->addWidget(new QLabel("Login"), 2, 0);
    kd->addWidget(Eal, 2, 1);
    kd->addWidget(new QLabel("Hasło"), 3, 0);
    kd->addWidget(Eha, 3, 1);
    kd->addWidget(new QLabel("Notatka"), 4, 0);
    kd->addWidget(Mnotk, 4, 1);
    kd->addWidget(BzapKL, 5, 1);
    kl->addLayout(kd, 2, 2);
    PageC->addTab(kw, " Klienci ");

    auto* Bkon = Button(this, "Bkon", "   Zakończ");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Bkon);
    body->addLayout(bottom);

    // Each page reloads when it is opened. While the dialog is not visible the change is ignored,
    // since showEvent() has yet to fill the price levels and does the first load itself.
    connect(PageC, &QTabWidget::currentChanged, this, [this](int i) {
        if (!isVisible()) return;
        i == 0 ? LoadShopGoods() : LoadShopClients();
    });
    connect(Esz, &QLineEdit::textChanged, this, [this] { LoadShopGoods(); });
    connect(Eszkl, &QLineEdit::textChanged, this, [this] { LoadShopClients(); });
    connect(Eszk, &QLineEdit::textChanged, this, [this] { LoadGoodsPicker(); });
    connect(Eszklk, &QLineEdit::textChanged, this, [this] { LoadClientPicker(); });
    // The activated signal comes only from a choice made by the user, so setting the index in
    // showEvent() does not start extra queries.
    for (QComboBox* c : {CBidx, CBrc, CBNB})
        connect(c, &QComboBox::activated, this, [this] { LoadShopGoods(); });
    connect(CBidxk, &QComboBox::activated, this, [this] { LoadGoodsPicker(); });
    connect(CBidxkl, &QComboBox::activated, this, [this] { LoadShopClients(); });
    connect(CBidxklk, &QComboBox::activated, this, [this] { LoadClientPicker(); });
    connect(APoperacje, &TLinkLabel::LinkClicked, this, &TFtowarSI::APoperacjeAnchorClick);
    connect(AdvPanel3, &TLinkLabel::LinkClicked, this, &TFtowarSI::APoperacjeAnchorClick);
    // Keeps the detail fields in step with the current row, whether the user moves it or a loader
    // sets it with setCurrentCell().
    connect(DBG1t, &QTableWidget::currentCellChanged, this, [this] { ShowGoodsDetails(); });
    connect(DBG1k, &QTableWidget::currentCellChanged, this, [this] { ShowClientDetails(); });
    connect(DBGt, &QTableWidget::cellDoubleClicked, this, [this] { AddGoodsClick(); });
    connect(DBGk, &QTableWidget::cellDoubleClicked, this, [this] { AddClientClick(); });
    connect(Bdod1, &QPushButton::clicked, this, &TFtowarSI::AddGoodsClick);
    connect(Bdodw, &QPushButton::clicked, this, &TFtowarSI::AddAllGoodsClick);
    connect(Bdod1KL, &QPushButton::clicked, this, &TFtowarSI::AddClientClick);
    connect(BukrKart, &QPushButton::clicked, this, &TFtowarSI::TogglePicker);
    connect(BukrKartKL, &QPushButton::clicked, this, &TFtowarSI::TogglePicker);
    connect(BzapC, &QPushButton::clicked, this, &TFtowarSI::BzapCClick);
    connect(BdodZ, &QPushButton::clicked, this, &TFtowarSI::BdodZClick);
    connect(BusuZ, &QPushButton::clicked, this, &TFtowarSI::BusuZClick);
    connect(BzapKL, &QPushButton::clicked, this, &TFtowarSI::BzapKLClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs each time the window is shown, so the warehouse and price level go back to the values in
// ShopList. The lists are cleared before filling, as the names would otherwise pile up with each
// showing.
void TFtowarSI::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FillShopWarehouseChoice(CBm);
    const QString mag = ShopList.MAG;
    // findText() gives -1 for a warehouse that is not in the list, which leaves CBm with nothing
    // selected.
    CBm->setCurrentIndex(CBm->findText(mag));
    CBrc->clear();
    CBrc->addItems({PriceLevel1Name, PriceLevel2Name, PriceLevel3Name});
    const int rc = ShopList.RC;
    // The stored level counts from 0 and must fit the three entries just added. For example 2
    // selects the third name, while 3 or -1 falls back to the first.
    CBrc->setCurrentIndex(rc >= 0 && rc <= 2 ? rc : 0);
    CBrck->clear();
    // The blank first entry makes the index equal to the client's price level: 0 is no level, 1 to
    // 4 are the named ones. ShowClientDetails() and BzapKLClick() use the index directly as that
    // number.
    CBrck->addItems({QString(), PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name});
    LoadShopGoods();
}

// Turns the zero-based choice into the level number used in column names and when saving. With
// nothing selected it gives 1.
int TFtowarSI::Level() const { return CBrc->currentIndex() >= 0 ? CBrc->currentIndex() + 1 : 1; }

// Joins the net or gross prefix with the level number. The second level with gross chosen gives
// "CB2", and the first with net gives "CN1". The result must be a field of the goods query, as the
// loaders read the price through it.
QString TFtowarSI::PriceColumn(bool picker) const {
    const int level = picker && CBrc->currentIndex() == 3 ? 4 : Level();
    return (CBNB->currentIndex() == 0 ? "CN" : "CB") + QString::number(level);
}

// Returns the ID of the current row from the hidden last column, or an empty string when there is
// no current row or no item there. Callers take an empty result as nothing selected and stop.
QString TFtowarSI::IdOf(const QTableWidget* grid) {
    const int r = grid->currentRow();
    const int c = grid->columnCount() - 1;
    return r >= 0 && grid->item(r, c) ? grid->item(r, c)->text() : QString();
}

// Refills the shop list from the database using the search text, the search column and the
// warehouse, then moves to the first row. The selection is not kept, so after a save the details
// show the first entry of the list.
void TFtowarSI::LoadShopGoods() {
    Lce->setText("Cena " + CBrc->currentText());
    const QStringList columns{"Kod", "Nazw", "Kat"};
    // value() falls back to "Kod" when the index is -1, so a column name is always passed on.
    const auto [sql, params] = ShopGoodsQuery(ShopGoodsListFilter(
        ShopMembership::InShop, columns.value(CBidx->currentIndex(), "Kod"), Esz->text(), CBm));
    // The rows go before the query runs, so a failed query leaves an empty list and not rows from
    // the previous search.
    DBG1t->setRowCount(0);
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return;
    const QString price = PriceColumn(false);
    for (; !ds.Eof(); ds.Next()) {
        const int r = DBG1t->rowCount();
        DBG1t->insertRow(r);
        Put(DBG1t, r, 0, ds.Str("Kod"));
        Put(DBG1t, r, 1, ds.Str("Mag"));
        Put(DBG1t, r, 2, ds.Str("Nazw"));
        Put(DBG1t, r, 3, ds.Str("Kat"));
        Put(DBG1t, r, 4, FormatAmount(VariantRound2(ds.Field(price))));
        Put(DBG1t, r, 5, FormatQuantity(VariantRound3(ds.Field("STAN"))));
        Put(DBG1t, r, 6, ds.Str("Gr"));
        Put(DBG1t, r, 7, ds.Str("Pr"));
        Put(DBG1t, r, 8, ds.Str("Zd"));
        Put(DBG1t, r, 9, ds.Str("ID"));
    }
    // The warehouse column is shown only when MultiWarehouse is "T". It is hidden and not left
    // out, so the column numbers stay the same in both cases.
    DBG1t->setColumnHidden(1, MultiWarehouse != "T");
    if (DBG1t->rowCount() > 0) DBG1t->setCurrentCell(0, 0);
    // Needed for an empty result: no current cell is set then, and this call clears the detail
    // fields.
    ShowGoodsDetails();
}

// Fills the picker with goods whether or not they are in the shop, and marks with "T" those that
// already are. It shares the warehouse, price level and net or gross choice with the shop list but
// has its own search text.
void TFtowarSI::LoadGoodsPicker() {
    const QStringList columns{"Nazw", "Kod", "Kat"};
    const auto [sql, params] = ShopGoodsQuery(ShopGoodsListFilter(
        ShopMembership::All, columns.value(CBidxk->currentIndex(), "Nazw"), Eszk->text(), CBm));
    BusyCursorOn();
    DBGt->setRowCount(0);
    TDataSet ds;
    // The query result is tested without an early return, so that BusyCursorOff() below also runs
    // when the query fails.
    if (OpenQuery(ds, sql, params)) {
        const QString price = PriceColumn(true);
        for (; !ds.Eof(); ds.Next()) {
            const int r = DBGt->rowCount();
            DBGt->insertRow(r);
            Put(DBGt, r, 0, ds.Str("Kod") + "\n" + ds.Str("Nazw"));
            Put(DBGt, r, 1, FormatQuantity(VariantRound3(ds.Field("STAN"))));
            Put(DBGt, r, 2, FormatQuantity(VariantRound2(ds.Field(price))));
            Put(DBGt, r, 3, ds.Str("iNET") == "T" ? "T" : QString());
            Put(DBGt, r, 4, ds.Str("ID"));
        }
    }
    BusyCursorOff();
}

// Works like LoadShopGoods() for clients: empty the grid, query, fill, select the first row, show
// its details.
void TFtowarSI::LoadShopClients() {
    const QStringList columns{"Alias", "Nazw", "NIP"};
    const auto [sql, params] = ShopClientQuery(ShopClientListFilter(
        ShopMembership::InShop, columns.value(CBidxkl->currentIndex(), "Alias"), Eszkl->text()));
    DBG1k->setRowCount(0);
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return;
    const QStringList levels{PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name};
    for (; !ds.Eof(); ds.Next()) {
        const int r = DBG1k->rowCount();
        DBG1k->insertRow(r);
        Put(DBG1k, r, 0, ds.Str("Alias"));
        Put(DBG1k, r, 1, ds.Str("Nazw"));
        Put(DBG1k, r, 2, ds.Str("NIP"));
        Put(DBG1k, r, 3, VariantToSqlNumber(ds.Field("Rab")) + "%");
        const int cen = VariantToInt(ds.Field("Cen"));
        // Levels count from 1 and the name list from 0, so level 2 takes levels[1]. A value
        // outside 1 to 4, such as 0 for no level, leaves the cell blank.
        Put(DBG1k, r, 4, cen >= 1 && cen <= 4 ? levels[cen - 1] : QString());
        Put(DBG1k, r, 5, ds.Str("Gr"));
        Put(DBG1k, r, 6, ds.Str("ID"));
    }
    if (DBG1k->rowCount() > 0) DBG1k->setCurrentCell(0, 0);
    ShowClientDetails();
}

// Lists clients both in and outside the shop, marking the former with "T". As in the goods picker,
// the busy cursor is switched off on both the good and the failed path.
void TFtowarSI::LoadClientPicker() {
    const QStringList columns{"Alias", "Nazw", "NIP"};
    const auto [sql, params] = ShopClientQuery(ShopClientListFilter(
        ShopMembership::All, columns.value(CBidxklk->currentIndex(), "Alias"), Eszklk->text()));
    BusyCursorOn();
    DBGk->setRowCount(0);
    TDataSet ds;
    if (OpenQuery(ds, sql, params))
        for (; !ds.Eof(); ds.Next()) {
            const int r = DBGk->rowCount();
            DBGk->insertRow(r);
            Put(DBGk, r, 0, ds.Str("Alias") + "\n" + ds.Str("Nazw"));
            Put(DBGk, r, 1, ds.Str("NIP") + "\n" + ds.Str("Mias"));
            Put(DBGk, r, 2, ds.Str("iNET") == "T" ? "T" : QString());
            Put(DBGk, r, 3, ds.Str("ID"));
        }
    BusyCursorOff();
}

// Acts on the picker of the open page. The visibility is read again after the switch, so the query
// runs only when the panel has just been opened.
void TFtowarSI::TogglePicker() {
    QWidget* panel = PageC->currentIndex() == 0 ? PanKart : PanKartKL;
    panel->setVisible(!panel->isVisible());
    if (panel->isVisible()) PageC->currentIndex() == 0 ? LoadGoodsPicker() : LoadClientPicker();
}

// Adds the picker's current row to the shop. Both lists are reloaded afterwards: the picker to
// show the new "T" mark, the shop list to include the goods if they match its search.
void TFtowarSI::AddGoodsClick() {
    const QString id = IdOf(DBGt);
    if (id.isEmpty()) return;
    if (!SetGoodsInShop({id}, true)) return ShowNotice(LastExecError);
    LoadGoodsPicker();
    LoadShopGoods();
}

// Adds the rows the picker holds now, which means those matching its search text, in one call with
// all their IDs. It needs a current row in the picker, and any answer other than 1 cancels it.
void TFtowarSI::AddAllGoodsClick() {
    if (IdOf(DBGt).isEmpty()) return;
    if (AskYesNoDefaultNo("Dodać wszystkie widoczne pozycje do sklepu ?") != 1) return;
    QStringList ids;
    for (int r = 0; r < DBGt->rowCount(); ++r) ids << DBGt->item(r, 4)->text();
    if (!SetGoodsInShop(ids, true)) return ShowNotice(LastExecError);
    LoadGoodsPicker();
    LoadShopGoods();
}

void TFtowarSI::AddClientClick() {
    const QString id = IdOf(DBGk);
    if (id.isEmpty()) return;
    if (!SetClientsInShop({id}, true)) return ShowNotice(LastExecError);
    LoadClientPicker();
    LoadShopClients();
}

// Takes the selected goods out of the shop by clearing their membership, with the same call that
// adds them. The picker is refreshed only if visible, as opening it reloads it anyway.
void TFtowarSI::WithdrawGoods() {
    const QString id = IdOf(DBG1t);
    if (id.isEmpty()) return;
    if (!SetGoodsInShop({id}, false)) return ShowNotice(LastExecError);
    if (PanKart->isVisible()) LoadGoodsPicker();
    LoadShopGoods();
}

void TFtowarSI::WithdrawClient() {
    const QString id = IdOf(DBG1k);
    if (id.isEmpty()) return;
    if (!SetClientsInShop({id}, false)) return ShowNotice(LastExecError);
    if (PanKartKL->isVisible()) LoadClientPicker();
    LoadShopClients();
}

// Reads the full record again by ID, because the grid holds no description. The photo is cleared
// first, so the picture of the previous goods cannot stay beside a new selection.
void TFtowarSI::ShowGoodsDetails() {
    const QString id = IdOf(DBG1t);
    ImZd->clear();
    if (id.isEmpty()) {
        Ec->clear();
        Mn->clear();
        Mo->clear();
        return;
    }
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE ID = ?", {id}) || ds.Eof()) return;
    // Uses the same column as the shop list, so the field shows the price that BzapCClick() will
    // write back for this level and net or gross choice.
    Ec->setText(VariantToSqlNumber(VariantRound2(ds.Field(PriceColumn(false)))));
    Mn->setPlainText(ds.Str("Nazw"));
    Mo->setPlainText(ds.Str("Opis"));
    const QString zd = ds.Str("Zd");
    if (!ShowShopPhoto(ImZd, zd)) ShowNotice("Błąd nie można wczytać zdjęcia " + zd);
}

// Fills the client fields from the record, or clears them when there is no such client.
void TFtowarSI::ShowClientDetails() {
    const QString id = IdOf(DBG1k);
    // The password field is emptied on each change of client and not filled from the record, so
    // text typed for one client cannot be saved with the next.
    Eha->clear();
    TDataSet ds;
    // The order of the tests matters: an empty ID skips the query, and Eof() is asked only after
    // the query has opened.
    if (id.isEmpty() || !OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ?", {id}) ||
        ds.Eof()) {
        Erab->clear();
        Eal->clear();
        Mnotk->clear();
        return;
    }
    Erab->setText(VariantToSqlNumber(ds.Field("Rab")));
    Eal->setText(ds.Str("mail"));
    Mnotk->setPlainText(ds.Str("notk"));
    const int cen = VariantToInt(ds.Field("Cen"));
    CBrck->setCurrentIndex(cen >= 0 && cen <= 4 ? cen : 0);
}

// Saves price, name and description of the selected goods. The price goes to the level and net or
// gross kind chosen above the list, the same pair that PriceColumn() used to show it.
void TFtowarSI::BzapCClick() {
    const QString id = IdOf(DBG1t);
    if (id.isEmpty()) return;
    const auto price = ParseTypedNumber(Ec->text());
    // Checked before the transaction starts, so a refused price changes nothing. Zero is accepted,
    // and so is 1e12 itself.
    if (!price || *price < 0 || *price > 1e12) return ShowNotice("Cena musi być liczbą");
    Transaction tx;
    // The conditions run from left to right and stop at the first failure, so Commit() is reached
    // only when both saves have succeeded.
    if (!tx.Started() || !SaveShopGoodsPrice(id, Level(), CBNB->currentIndex() == 1, *price) ||
        !SaveShopGoodsNameAndDescription(id, Mn->toPlainText(), Mo->toPlainText()) || !tx.Commit())
        return ShowNotice(LastExecError);
    LoadShopGoods();
}

// An empty name means no photo was attached, so the view is left as it is. Otherwise the details
// are read again to show the new picture.
void TFtowarSI::BdodZClick() {
    const QString id = IdOf(DBG1t);
    if (id.isEmpty()) return;
    const QString name = AttachChosenShopPhoto(id);
    if (name.isEmpty()) return;
    ShowGoodsDetails();
}

// Removes the photo from the goods by storing an empty photo name, then reads the details again.
void TFtowarSI::BusuZClick() {
    const QString id = IdOf(DBG1t);
    if (id.isEmpty()) return;
    if (!SetGoodsPhoto(id, QString())) return ShowNotice(LastExecError);
    ShowGoodsDetails();
}

void TFtowarSI::BzapKLClick() {
    const QString id = IdOf(DBG1k);
    if (id.isEmpty()) return;
    // A blank discount counts as 0. Other text must be a number from 0 to 100 with both ends
    // allowed: 12 passes, 101 is refused.
    const auto discount = ParseTypedNumber(Erab->text().trimmed().isEmpty() ? QString("0") : Erab->text());
    if (!discount || *discount < 0 || *discount > 100) return ShowNotice("Rabat musi być liczbą od 0 do 100");
    TShopClientDetails d;
    d.mail = Eal->text();
    d.password = Eha->text();
    d.note = Mnotk->toPlainText();
    d.withDiscount = true;
    d.discount = *discount;
    // The index is the level itself thanks to the blank first entry in CBrck. No selection, -1, is
    // saved as 0, no level.
    d.priceLevel = CBrck->currentIndex() < 0 ? 0 : CBrck->currentIndex();
    if (!SaveShopClientOrTell(id, d)) return;
    LoadShopClients();
}

// Exports the rows the shop list holds now, so a search text narrows the file too. An empty list
// is loaded once more before giving up, and an empty path from the file dialog ends the export
// without a message.
void TFtowarSI::ExportCsv() {
    if (DBG1t->rowCount() == 0) LoadShopGoods();
    QStringList ids;
    for (int r = 0; r < DBG1t->rowCount(); ++r) ids << DBG1t->item(r, 9)->text();
    if (ids.isEmpty()) return ShowNotice("Nie ma pozycji z kodem hurtowni do zapisania");
    const QString path = Ui().SaveFileName("Export do CSV", DefaultShopStockFileName(), "Pliki CSV (*.csv)");
    if (path.isEmpty()) return;
    QString error;
    if (!WriteShopStockFile(path, ids, &error)) ShowNotice(error);
}

// Receives the links of both pages and tells them apart by the codes given to HtmlLink() in the
// constructor. The two add links always open the picker and reload it, while F6 also closes it. An
// unknown code does nothing.
void TFtowarSI::APoperacjeAnchorClick(const QString& code) {
    if (code == "DOD" || code == "DODKL") {
        QWidget* panel = code == "DOD" ? PanKart : PanKartKL;
        panel->show();
        code == "DOD" ? LoadGoodsPicker() : LoadClientPicker();
    } else if (code == "USUN") {
        WithdrawGoods();
    } else if (code == "USUNKL") {
        WithdrawClient();
    } else if (code == "EXPCSV") {
        ExportCsv();
    }
}

// Handles the shortcuts for the page that is open. Keys dealt with here return at once; the rest
// go on to QDialog, which keeps its usual handling of keys such as Escape.
void TFtowarSI::keyPressEvent(QKeyEvent* e) {
    const bool goods = PageC->currentIndex() == 0;
    switch (e->key()) {
        case Qt::Key_F3: (goods ? Esz : Eszkl)->setFocus(); return;
        case Qt::Key_F6: TogglePicker(); return;
        case Qt::Key_F9:
            // F9 moves to the picker's search field only while the picker is open, as a hidden
            // field has no use for the focus.
            if ((goods ? PanKart : PanKartKL)->isVisible()) (goods ? Eszk : Eszklk)->setFocus();
            return;
        case Qt::Key_Delete:
            // Only while a shop list has the focus: Del typed in a field stays in the field.
            if (DBG1t->hasFocus()) return WithdrawGoods();
            if (DBG1k->hasFocus()) return WithdrawClient();
            break;
        default: break;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
