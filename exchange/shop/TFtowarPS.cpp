/*
 * Lets the user choose which goods, categories and clients belong in the shop, and edit the shop
 * texts, photo and login that go with them. Each tab has a Load method that turns its filters into
 * a query and fills a grid, whose hidden columns hold the ids and full texts. The detail panels
 * and the save methods read those cells by column number, so the numbers must agree throughout.
 * Ticking a box writes the change to the database at once, while filling_ keeps the program's own
 * changes to the grids from being taken for the user's.
 */
#include "exchange/shop/TFtowarPS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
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
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"
#include "exchange/shop/ShopWindowParts.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Button;
using named::Edit;

// Depends on the tab order made by Pager: 1 is in the shop, 2 is outside it. Tab 0, and -1 for no
// tab, give all rows.
ShopMembership MembershipOf(const QTabBar* bar) {
    switch (bar->currentIndex()) {
        case 1: return ShopMembership::InShop;
        case 2: return ShopMembership::OutOfShop;
        default: return ShopMembership::All;
    }
}

// The same three tabs serve goods, categories and clients. Their order is what MembershipOf
// decodes, so a new tab has to be added in both places.
QTabBar* Pager(const char* name) {
    auto* b = new QTabBar;
    b->setObjectName(name);
    b->addTab("WSZYSTKIE  ");
    b->addTab("W sklepie  ");
    b->addTab("Poza sklepem  ");
    return b;
}

// A cell the user can select but not type into; edits go through the detail panel, whose save
// methods check and store them.
QTableWidgetItem* Text(const QString& t) {
    auto* i = new QTableWidgetItem(t);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

// The flags are set as a whole and leave out editing, so the box can be ticked but its text cannot
// be changed.
QTableWidgetItem* Check(bool on, const QString& text) {
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    i->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return i;
}

// The filter combo's choice: "-->WSZYSTKIE" chooses nothing, the empty entry the rows without.
bool Chosen(const QComboBox* c, QString* value) {
    *value = c->currentText();
    // The value is written even when the result is false, so the caller must go by the result:
    // "-->WSZYSTKIE" gives false with that very text in value. An empty text gives true, and a
    // combo with no entries at all has an empty text too.
    return !value->startsWith("-->");
}

// Puts the two fixed entries on top and adds the dictionary's entries after them. The dictionary
// goes through a temporary combo, so the call that fills it cannot disturb the fixed entries.
// Without dane only those two remain.
void FillFilter(QComboBox* c, const QString& kind) {
    c->clear();
    c->addItem("-->WSZYSTKIE");
    c->addItem(QString());
    if (dane) {
        QComboBox tmp;
        dane->FillDictionaryCombo(&tmp, kind);
        for (int i = 0; i < tmp.count(); ++i) c->addItem(tmp.itemText(i));
    }
    c->setCurrentIndex(0);
}

}  // namespace

// Builds the three tabs and the bottom row and connects the signals. Filters, prices and grid rows
// are left to showEvent, so that each showing starts from current data.
TFtowarPS::TFtowarPS(QWidget* parent) : QDialog(parent) {
    QVBoxLayout* body = AddShopWindowPages(this, &PageC);

    // ---- goods
    auto* gw = new QWidget;
    auto* gl = new QGridLayout(gw);
    PageT = Pager("PageT");
    Esz = Edit(this, "Esz");
    CBidxT = new QComboBox;
    CBidxT->setObjectName("CBidxT");
    CBidxT->addItems({"Kod towaru", "Nazwa towaru"});
    CBgr = new QComboBox;
    CBgr->setObjectName("CBgr");
    CBpr = new QComboBox;
    CBpr->setObjectName("CBpr");
    CBm = new QComboBox;
    CBm->setObjectName("CBm");
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel("Szukaj"));
    filters->addWidget(Esz);
    filters->addWidget(CBidxT);
    filters->addWidget(new QLabel("Grupa"));
    filters->addWidget(CBgr);
    filters->addWidget(new QLabel("Producent"));
    filters->addWidget(CBpr);
    filters->addWidget(CBm);
    gl->addWidget(PageT, 0, 0, 1, 2);
    gl->addLayout(filters, 1, 0, 1, 2);
    SGt = new QTableWidget(0, 15);
    SGt->setObjectName("SGt");
    SGt->setHorizontalHeaderLabels({"S", "Zd", "Wys", "Kod i nazwa towaru", "Grupa (Kategoria)",
                                    "Nazwa w sklepie", "Stan", "Cena", "ID", "", "", "", "", "", ""});
    // Hidden: 8 the id, 9 the photo's file name, 10 and 11 the full short and long names, 12 the
    // description, 14 the weight. Column 13 between them stays visible. ShowGoodsDetails and
    // CurrentId use these numbers.
    for (int c : {8, 9, 10, 11, 12, 14}) SGt->setColumnHidden(c, true);
    SGt->setSelectionBehavior(QAbstractItemView::SelectRows);
    gl->addWidget(SGt, 2, 0);
    auto* det = new QGridLayout;
    Ein = Edit(this, "Ein");
    Min = new QPlainTextEdit;
    Min->setObjectName("Min");
    Mo = new QPlainTextEdit;
    Mo->setObjectName("Mo");
    Ec = Edit(this, "Ec");
    // The price is only shown for information; BzapCClick does not save it.
    Ec->setReadOnly(true);
    Ew = Edit(this, "Ew");
    ImZd = NewShopPhotoLabel();
    det->addWidget(new QLabel("( Nazwa krótka )"), 0, 0);
    det->addWidget(Ein, 0, 1);
    det->addWidget(new QLabel("( Nazwa długa )"), 1, 0);
    det->addWidget(Min, 1, 1);
    det->addWidget(new QLabel("( Opis długi )"), 2, 0);
    det->addWidget(Mo, 2, 1);
    det->addWidget(new QLabel("Cena"), 3, 0);
    det->addWidget(Ec, 3, 1);
    det->addWidget(new QLabel("Waga"), 4, 0);
    det->addWidget(Ew, 4, 1);
    auto* BzapC = Button(this, "BzapC", "Zapisz");
    det->addWidget(BzapC, 5, 1);
    det->addWidget(new QLabel("( 600 x 600 )"), 6, 0);
    det->addWidget(ImZd, 6, 1);
    auto* pb = new QHBoxLayout;
    auto* BdodZ = Button(this, "BdodZ", "Dodaj");
    auto* BusuZ = Button(this, "BusuZ", "Usuń");
    auto* BpokZD = Button(this, "BpokZD", "Pokaż");
    pb->addWidget(BdodZ);
    pb->addWidget(BusuZ);
    pb->addWidget(BpokZD);
    det->addLayout(pb, 7, 1);
    gl->addLayout(det, 2, 1);
    PageC->addTab(gw, " Towary");

    // ---- groups
    auto* cw = new QWidget;
    auto* cl = new QVBoxLayout(cw);
    PageG = Pager("PageG");
    cl->addWidget(PageG);
    auto* APoperacje = new TLinkLabel(HtmlLink("Z", "zaznacz") + " / " + HtmlLink("U", "odzaznacz"));
    APoperacje->setObjectName("APoperacje");
    cl->addWidget(APoperacje);
    SGg = new QTableWidget(0, 5);
    SGg->setObjectName("SGg");
    SGg->setHorizontalHeaderLabels({"S", "W", "Kategoria ( grupa )", "", ""});
    // Column 3 holds the category's id, needed by GroupChecked and AllGroups, and column 4 its F2
    // value.
    SGg->setColumnHidden(3, true);
    SGg->setColumnHidden(4, true);
    cl->addWidget(SGg);
    PageC->addTab(cw, "Kategorie");

    // ---- clients
    auto* kw = new QWidget;
    auto* kl = new QGridLayout(kw);
    PageK = Pager("PageK");
    Eszk = Edit(this, "Eszk");
    CBidxK = new QComboBox;
    CBidxK->setObjectName("CBidxK");
    CBidxK->addItems({"Nazwa krótka", "Nazwa pełna", "NIP"});
    CBgk = new QComboBox;
    CBgk->setObjectName("CBgk");
    auto* kf = new QHBoxLayout;
    kf->addWidget(new QLabel("Szukaj"));
    kf->addWidget(Eszk);
    kf->addWidget(CBidxK);
    kf->addWidget(new QLabel("Grupa"));
    kf->addWidget(CBgk);
    kl->addWidget(PageK, 0, 0, 1, 2);
    kl->addLayout(kf, 1, 0, 1, 2);
    SGk = new QTableWidget(0, 11);
    SGk->setObjectName("SGk");
    SGk->setHorizontalHeaderLabels({"S", "W", "Nazwa klienta", "Login w sklepie", "AKCJA", "", "", "",
                                    "", "", ""});
    // Columns 5 to 10 feed the client panel: 5 is the id, 6 the note, 7 the short name, 8 the
    // person and 9 the mail.
    for (int c = 5; c <= 10; ++c) SGk->setColumnHidden(c, true);
    SGk->setSelectionBehavior(QAbstractItemView::SelectRows);
    kl->addWidget(SGk, 2, 0);
    auto* kd = new QGridLayout;
    STal = new QLabel;
    STal->setObjectName("STal");
    Eem = Edit(this, "Eem");
    Eha = NewShopPasswordEdit(this, "Eha");
    CBpokL = new QCheckBox("Pokaż litery");
    CBpokL->setObjectName("CBpokL");
    Eos = Edit(this, "Eos");
    Mnotk = NewShopNoteEdit("Mnotk");
    kd->addWidget(STal, 0, 0, 1, 2);
    kd->addWidget(new QLabel("Login (e-mail)"), 1, 0);
    kd->addWidget(Eem, 1, 1);
    kd->addWidget(new QLabel("Hasło"), 2, 0);
    kd->addWidget(Eha, 2, 1);
    kd->addWidget(CBpokL, 3, 1);
    kd->addWidget(new QLabel("Nazwisko i Imię"), 4, 0);
    kd->addWidget(Eos, 4, 1);
    kd->addWidget(new QLabel("Notatka"), 5, 0);
    kd->addWidget(Mnotk, 5, 1);
    auto* BzapKL = Button(this, "BzapKL", "Zapisz");
    auto* Bdodk = Button(this, "AdvGlassButton2", "Dodaj klienta do sklepu");
    auto* Bwyck = Button(this, "AdvGlassButton3", "Wycofaj klienta ze sklepu");
    kd->addWidget(BzapKL, 6, 1);
    kd->addWidget(Bdodk, 7, 1);
    kd->addWidget(Bwyck, 8, 1);
    kl->addLayout(kd, 2, 1);
    PageC->addTab(kw, " Klienci ");

    // ---- shop settings and the bottom row
    auto* bottom = new QHBoxLayout;
    CBrc = new QComboBox;
    CBrc->setObjectName("CBrc");
    Ekey = Edit(this, "Ekey");
    Ekey->setEchoMode(QLineEdit::Password);
    auto* BzapPSrc = Button(this, "BzapPSrc", "Zapisz");
    auto* BzapPSKey = Button(this, "BzapPSKey", "Zapisz");
    auto* BPS = Button(this, "BPS", "Wymiana danych ze sklepem");
    auto* Binf = Button(this, "Binf", "Pomoc");
    auto* Bkon = Button(this, "Bkon", "   Zakończ");
    bottom->addWidget(new QLabel("Rodzaj ceny w sklepie"));
    bottom->addWidget(CBrc);
    bottom->addWidget(BzapPSrc);
    bottom->addWidget(new QLabel("Klucz generowania hasła"));
    bottom->addWidget(Ekey);
    bottom->addWidget(BzapPSKey);
    bottom->addStretch();
    bottom->addWidget(BPS);
    bottom->addWidget(Binf);
    bottom->addWidget(Bkon);
    body->addLayout(bottom);

    // Tab changes before the window is visible are ignored, because the filters are not filled
    // yet. Afterwards a tab is loaded each time it is entered, so it shows what was changed
    // elsewhere in the meantime.
    connect(PageC, &QTabWidget::currentChanged, this, [this](int i) {
        if (!isVisible()) return;
        if (i == 0) LoadGoods();
        if (i == 1) LoadGroups();
        if (i == 2) LoadClients();
    });
    connect(PageT, &QTabBar::currentChanged, this, [this] { LoadGoods(); });
    connect(PageK, &QTabBar::currentChanged, this, [this] { LoadClients(); });
    connect(PageG, &QTabBar::currentChanged, this, [this] { LoadGroups(); });
    // The search runs on every change of the text, so the list narrows as the user types.
    connect(Esz, &QLineEdit::textChanged, this, [this] { LoadGoods(); });
    connect(CBidxT, &QComboBox::currentIndexChanged, this, [this] { LoadGoods(); });
    connect(Eszk, &QLineEdit::textChanged, this, [this] { LoadClients(); });
    // The activated signal comes only from a choice made by the user. Refilling these combos in
    // showEvent therefore does not start a load for each of them.
    for (QComboBox* c : {CBgr, CBpr, CBm})
        connect(c, &QComboBox::activated, this, [this] { LoadGoods(); });
    connect(CBgk, &QComboBox::activated, this, [this] { LoadClients(); });
    // itemChanged is also emitted when the program itself sets a cell. Without the filling_ test,
    // loading a list would write every row back to the database. Only column 0 holds a tick box,
    // so changes in other columns are passed over.
    connect(SGt, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (!filling_ && i->column() == 0) GoodsChecked(i->row(), i->checkState() == Qt::Checked);
    });
    connect(SGk, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (!filling_ && i->column() == 0) ClientChecked(i->row(), i->checkState() == Qt::Checked);
    });
    connect(SGg, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (!filling_ && i->column() == 0) GroupChecked(i->row(), i->checkState() == Qt::Checked);
    });
    // Also fires when the grid is emptied and there is no current row; the detail methods answer
    // that with empty fields.
    connect(SGt, &QTableWidget::currentCellChanged, this, [this] { ShowGoodsDetails(); });
    connect(SGk, &QTableWidget::currentCellChanged, this, [this] { ShowClientDetails(); });
    connect(SGt, &QTableWidget::cellDoubleClicked, this, [this] { OpenCard("TO"); });
    connect(SGk, &QTableWidget::cellDoubleClicked, this, [this] { OpenCard("KL"); });
    // "Z" ticks all the listed categories and the other link unticks them.
    connect(APoperacje, &TLinkLabel::LinkClicked, this, [this](const QString& c) { AllGroups(c == "Z"); });
    connect(BzapC, &QPushButton::clicked, this, &TFtowarPS::BzapCClick);
    connect(BdodZ, &QPushButton::clicked, this, &TFtowarPS::BdodZClick);
    connect(BusuZ, &QPushButton::clicked, this, &TFtowarPS::BusuZClick);
    connect(BpokZD, &QPushButton::clicked, this, [this] {
        // Column 9 is empty for goods without a photo, so the notice appears both for that case
        // and when no row is selected.
        const QString name = CurrentId(SGt, 9);
        if (name.isEmpty()) return ShowNotice("Należy wskazać pozycję");
        // Only a file of the photo folder is opened, whatever name the goods row holds.
        const QString path = PhotoPathInFolder(PhotoFolder, name);
        if (path.isEmpty()) return ShowNotice("Zdjęcie spoza folderu zdjęć: " + name);
        LStart(path);
    });
    connect(BzapKL, &QPushButton::clicked, this, &TFtowarPS::BzapKLClick);
    connect(Bdodk, &QPushButton::clicked, this, &TFtowarPS::AddClientClick);
    connect(Bwyck, &QPushButton::clicked, this, &TFtowarPS::WithdrawClientClick);
    // Changes only how the password is displayed, not the text in the field.
    connect(CBpokL, &QCheckBox::toggled, this,
            [this](bool on) { Eha->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    connect(BzapPSrc, &QPushButton::clicked, this, &TFtowarPS::BzapPSrcClick);
    connect(BzapPSKey, &QPushButton::clicked, this, &TFtowarPS::BzapPSKeyClick);
    connect(BPS, &QPushButton::clicked, this, [] {
        if (QDialog* d = IsFormRegistered("TFPSSklep") ? EnsureForm("TFPSSklep") : nullptr) ShowModal(d);
    });
    connect(Binf, &QPushButton::clicked, this, [] { LStart("https://www.prestashop.com/"); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

// Prepares the filters and settings and then loads the tab the window was opened for. The filters
// must come first: Chosen would read an unfilled combo as the choice of the empty group, and the
// list would be narrowed by it.
void TFtowarPS::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    const TShopSettings s = LoadedShopSettings();
    FillShopWarehouseChoice(CBm);
    const int mag = CBm->findText(s.warehouse);
    // The shop's warehouse is preselected only when several warehouses are in use and the stored
    // name is found in the list.
    if (MultiWarehouse == "T" && mag >= 0) CBm->setCurrentIndex(mag);
    FillFilter(CBpr, "PR");
    FillFilter(CBgk, "GK");
    FillFilter(CBgr, "GT");
    CBrc->clear();
    // All four price levels, so that the fourth can be chosen and saved as well.
    CBrc->addItems({PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name});
    // A stored level outside 0 to 3 falls back to the first price, so the combo is not left
    // without a selection.
    CBrc->setCurrentIndex(s.priceLevel >= 0 && s.priceLevel <= 3 ? s.priceLevel : 0);
    Ekey->setText(s.key);
    if (ListKind == "K") {
        // Moving to another tab starts the load through currentChanged. That signal does not come
        // when the clients tab is already current, so the list is then loaded directly.
        if (PageC->currentIndex() == 2) LoadClients();
        else PageC->setCurrentIndex(2);
    } else {
        PageC->setCurrentIndex(0);
        LoadGoods();
    }
}

// An empty result covers both no current row and a missing cell. The callers take it as "nothing
// selected", so they need no separate check of the row.
QString TFtowarPS::CurrentId(QTableWidget* grid, int column) const {
    const int r = grid->currentRow();
    if (r < 0 || !grid->item(r, column)) return {};
    return grid->item(r, column)->text();
}

// Rebuilds the goods list from the tab, the search text and the filters. The order matters:
// filling_ is raised before the grid is emptied and lowered after the last row, so that no cell
// set here reaches GoodsChecked.
void TFtowarPS::LoadGoods() {
    TShopGoodsFilter f = ShopGoodsListFilter(
        MembershipOf(PageT), CBidxT->currentIndex() == 1 ? "Nazw" : "Kod", Esz->text(), CBm);
    f.byGroup = Chosen(CBgr, &f.group);
    f.byProducer = Chosen(CBpr, &f.producer);
    const auto [sql, params] = ShopGoodsQuery(f);
    BusyCursorOn();
    filling_ = true;
    SGt->setRowCount(0);
    TDataSet ds;
    const TShopSettings s = LoadedShopSettings();
    if (OpenQuery(ds, sql, params)) {
        // Price levels are counted from 0 but the columns from 1: level 0 reads CB1 and level 2
        // reads CB3. Any other value also reads CB1.
        const QString priceColumn =
            s.priceLevel == 1 ? "CB2" : s.priceLevel == 2 ? "CB3" : s.priceLevel == 3 ? "CB4" : "CB1";
        for (; !ds.Eof(); ds.Next()) {
            const int r = SGt->rowCount();
            SGt->insertRow(r);
            const bool in = ds.Str("iNET") == "T";
            const QString shortName = ShopShortName(ds.Str("sn"), ds.Str("Kod"));
            const QString longName = ShopLongName(ds.Str("sn"), ds.Str("Nazw"), ds.Str("Opis"), s.nameSource);
            // The text beside the box is set only for goods with iNET = T. BdodZClick and
            // BusuZClick later look at this text to decide whether to show the sending mark, so it
            // is more than a caption.
            SGt->setItem(r, 0, Check(in, in ? "ID towaru w sklepie " + ds.Str("nID") : QString()));
            SGt->setItem(r, 1, Text(ds.Str("Zd").isEmpty() ? QString() : QString("Zd")));
            // Marked for sending when at least one of the three change flags is T and iNET is T or
            // X. A row with AktZd = T and iNET = X gets "Wys"; with any other iNET value it stays
            // blank.
            const bool sendMark = (ds.Str("Akt") == "T" || ds.Str("AktK") == "T" || ds.Str("AktZd") == "T") &&
                                  (in || ds.Str("iNET") == "X");
            SGt->setItem(r, 2, Text(sendMark ? "Wys" : QString()));
            SGt->setItem(r, 3, Text(ds.Str("Kod") + "\n" + ds.Str("Nazw")));
            SGt->setItem(r, 4, Text(ds.Str("Gr")));
            // The long name is cut to 100 characters for display only. Column 11 keeps the full
            // text, which the panel shows and BzapCClick saves; taking the name from this column
            // would shorten it in the database.
            SGt->setItem(r, 5, Text(shortName + "\n" + longName.left(100)));
            SGt->setItem(r, 6, Text(FormatQuantity(ds.Field("STAN"))));
            SGt->setItem(r, 7, Text(FormatAmount(ds.Field(priceColumn))));
            SGt->setItem(r, 8, Text(ds.Str("ID")));
            SGt->setItem(r, 9, Text(ds.Str("Zd")));
            SGt->setItem(r, 10, Text(shortName));
            SGt->setItem(r, 11, Text(longName));
            SGt->setItem(r, 12, Text(ds.Str("Opis")));
            SGt->setItem(r, 13, Text(" pokaż"));
            SGt->setItem(r, 14, Text(FormatQuantity(ds.Field("Waga"))));
        }
    }
    filling_ = false;
    BusyCursorOff();
    // Selecting a cell also updates the panel, but an empty list has no cell to select. The direct
    // call below then clears the details left from the earlier list.
    if (SGt->rowCount() > 0) SGt->setCurrentCell(0, 3);
    ShowGoodsDetails();
}

// Works like LoadGoods for the clients, with the search going by short name, full name or tax
// number according to CBidxK.
void TFtowarPS::LoadClients() {
    TShopClientFilter f = ShopClientListFilter(
        MembershipOf(PageK),
        CBidxK->currentIndex() == 1 ? "Nazw" : CBidxK->currentIndex() == 2 ? "NIP" : "Alias",
        Eszk->text());
    f.byGroup = Chosen(CBgk, &f.group);
    const auto [sql, params] = ShopClientQuery(f);
    BusyCursorOn();
    filling_ = true;
    SGk->setRowCount(0);
    TDataSet ds;
    if (OpenQuery(ds, sql, params)) {
        for (; !ds.Eof(); ds.Next()) {
            const int r = SGk->rowCount();
            SGk->insertRow(r);
            const bool in = ds.Str("iNET") == "T";
            SGk->setItem(r, 0, Check(in, in ? "ID klienta w sklepie " + ds.Str("nID") : QString()));
            // The same rule as for goods, but with two change flags, as clients have no photo.
            const bool mark = (ds.Str("Akt") == "T" || ds.Str("AktK") == "T") && (in || ds.Str("iNET") == "X");
            SGk->setItem(r, 1, Text(mark ? "W" : QString()));
            SGk->setItem(r, 2, Text(ds.Str("Alias") + "\n" + ds.Str("Nazw")));
            // The password is never shown: the program keeps only the shop's hash of it.
            SGk->setItem(r, 3, Text(ds.Str("mail") + "\n******"));
            SGk->setItem(r, 4, Text(" pokaż"));
            SGk->setItem(r, 5, Text(ds.Str("ID")));
            SGk->setItem(r, 6, Text(ds.Str("notk")));
            SGk->setItem(r, 7, Text(ds.Str("Alias")));
            SGk->setItem(r, 8, Text(ds.Str("Osoba")));
            SGk->setItem(r, 9, Text(ds.Str("mail")));
            SGk->setItem(r, 10, Text(QString()));
        }
    }
    filling_ = false;
    BusyCursorOff();
    // The first client becomes current after each load, and the call below empties the panel when
    // no client matches.
    if (SGk->rowCount() > 0) SGk->setCurrentCell(0, 2);
    ShowClientDetails();
}

void TFtowarPS::LoadGroups() {
    const auto [sql, params] = ShopGroupQuery(MembershipOf(PageG));
    filling_ = true;
    SGg->setRowCount(0);
    TDataSet ds;
    if (OpenQuery(ds, sql, params)) {
        for (; !ds.Eof(); ds.Next()) {
            const int r = SGg->rowCount();
            SGg->insertRow(r);
            const double f1 = ds.Float("F1");
            const qint64 f2 = VariantToInt(ds.Field("F2"));
            // The tick comes from F1 and the text from F2. F1 = 0 with F2 = 7 is ticked and reads
            // "ID w sklepie 7"; a negative F1 is unticked, and F2 = 0 gives no text.
            SGg->setItem(r, 0, Check(f1 >= 0, f2 > 0 ? "ID w sklepie " + QString::number(f2) : QString()));
            // The mark does not depend on the tick, so an unticked category with a pending change
            // is marked as well. Only a negative F2 suppresses it.
            const bool mark = (ds.Str("Akt") == "T" || ds.Str("AktK") == "T") && f2 >= 0;
            SGg->setItem(r, 1, Text(mark ? "W" : QString()));
            SGg->setItem(r, 2, Text(ds.Str("Nazw")));
            SGg->setItem(r, 3, Text(ds.Str("ID")));
            SGg->setItem(r, 4, Text(QString::number(f2)));
        }
    }
    filling_ = false;
}

// Called when the user ticks or unticks a row. The database is changed first, and the mark is set
// only if that worked; the list is not queried again, so the user keeps his place in it.
void TFtowarPS::GoodsChecked(int row, bool inShop) {
    const QString id = SGt->item(row, 8) ? SGt->item(row, 8)->text() : QString();
    if (id.isEmpty()) return;
    if (!SetGoodsInShop({id}, inShop)) return ShowNotice(LastExecError);
    filling_ = true;
    SGt->setItem(row, 2, Text(inShop ? "Wys" : QString()));
    filling_ = false;
}

// The counterpart of GoodsChecked for clients, with the id in column 5 and the mark in column 1.
void TFtowarPS::ClientChecked(int row, bool inShop) {
    const QString id = SGk->item(row, 5) ? SGk->item(row, 5)->text() : QString();
    if (id.isEmpty()) return;
    if (!SetClientsInShop({id}, inShop)) return ShowNotice(LastExecError);
    filling_ = true;
    SGk->setItem(row, 1, Text(inShop ? "W" : QString()));
    filling_ = false;
}

// Unlike goods and clients, a category gets its mark on unticking too, in line with LoadGroups,
// where the mark does not depend on the tick.
void TFtowarPS::GroupChecked(int row, bool inShop) {
    const QString id = SGg->item(row, 3) ? SGg->item(row, 3)->text() : QString();
    if (id.isEmpty()) return;
    if (!SetGroupsInShop({id}, inShop)) return ShowNotice(LastExecError);
    filling_ = true;
    SGg->setItem(row, 1, Text("W"));
    filling_ = false;
}

// Ticks or unticks all the listed categories with a single write. filling_ is raised because each
// setCheckState would otherwise call GroupChecked and write its row separately.
void TFtowarPS::AllGroups(bool inShop) {
    BusyCursorOn();
    QStringList ids;
    filling_ = true;
    for (int r = 0; r < SGg->rowCount(); ++r) {
        QTableWidgetItem* box = SGg->item(r, 0);
        // Rows already in the wanted state are left out: of five categories with two ticked,
        // ticking all passes three ids.
        if (!box || (box->checkState() == Qt::Checked) == inShop) continue;
        box->setCheckState(inShop ? Qt::Checked : Qt::Unchecked);
        ids << SGg->item(r, 3)->text();
    }
    filling_ = false;
    if (!SetGroupsInShop(ids, inShop)) ShowNotice(LastExecError);
    BusyCursorOff();
}

void TFtowarPS::ShowGoodsDetails() {
    const int r = SGt->currentRow();
    // Gives an empty text when there is no row or no cell, so every field is cleared for an empty
    // list instead of keeping the last item's data.
    auto cell = [&](int c) { return r >= 0 && SGt->item(r, c) ? SGt->item(r, c)->text() : QString(); };
    Ein->setText(cell(10));
    Min->setPlainText(cell(11));
    Mo->setPlainText(cell(12));
    Ec->setText(cell(7));
    Ew->setText(cell(14));
    ShowShopPhoto(ImZd, cell(9));
}

void TFtowarPS::ShowClientDetails() {
    const int r = SGk->currentRow();
    auto cell = [&](int c) { return r >= 0 && SGk->item(r, c) ? SGk->item(r, c)->text() : QString(); };
    STal->setText(cell(7));
    Eem->setText(cell(9));
    // Cleared on each change of row, so that a password typed for one client cannot be saved for
    // the next.
    Eha->clear();
    Eos->setText(cell(8));
    Mnotk->setPlainText(cell(6));
}

// Checks the weight before anything is written, then saves the texts and weight together and
// reloads the list, because the names and marks in the grid depend on them.
void TFtowarPS::BzapCClick() {
    const QString id = CurrentId(SGt, 8);
    if (id.isEmpty()) return ShowNotice("Należy wskazać pozycję");
    // A blank weight counts as 0. Text that is not a number, negative values and anything above
    // 1e9 are refused, and nothing is saved in that case.
    const auto w = ParseTypedNumber(Ew->text().trimmed().isEmpty() ? QString("0") : Ew->text());
    if (!w || *w < 0 || *w > 1e9) return ShowNotice("Waga musi być liczbą");
    if (!SaveShopGoodsTexts(id, Ein->text(), Min->toPlainText(), Mo->toPlainText(), *w))
        return ShowNotice(LastExecError);
    LoadGoods();
}

void TFtowarPS::BdodZClick() {
    const QString id = CurrentId(SGt, 8);
    if (id.isEmpty()) return ShowNotice("Należy wskazać pozycję");
    const QString name = AttachChosenShopPhoto(id);
    // An empty name means no photo was attached, so the row is left as it is.
    if (name.isEmpty()) return;
    const int r = SGt->currentRow();
    filling_ = true;
    // Only the affected cells are changed, without a new query. Column 1 shows that there is a
    // photo, and column 9 holds the name that the panel and the show button use.
    SGt->setItem(r, 1, Text("Zd"));
    SGt->setItem(r, 9, Text(name));
    // The text in column 0 is present for goods loaded as being in the shop; only those get the
    // sending mark after a change of photo.
    if (SGt->item(r, 0) && !SGt->item(r, 0)->text().isEmpty()) SGt->setItem(r, 2, Text("Wys"));
    filling_ = false;
    ShowGoodsDetails();
}

void TFtowarPS::BusuZClick() {
    const QString id = CurrentId(SGt, 8);
    if (id.isEmpty()) return ShowNotice("Należy wskazać pozycję");
    // Removing a photo means storing an empty name. The file itself is not deleted here.
    if (!SetGoodsPhoto(id, QString())) return ShowNotice(LastExecError);
    const int r = SGt->currentRow();
    filling_ = true;
    SGt->setItem(r, 1, Text(QString()));
    SGt->setItem(r, 9, Text(QString()));
    if (SGt->item(r, 0) && !SGt->item(r, 0)->text().isEmpty()) SGt->setItem(r, 2, Text("Wys"));
    filling_ = false;
    // The current row has not changed, so no signal refreshes the panel; it is called directly to
    // take the picture away.
    ShowGoodsDetails();
}

// Saves the login, password, person and note of the current client. After a failure the fields
// keep what was typed, so it can be corrected; after success the password is cleared and the list
// reloaded.
void TFtowarPS::BzapKLClick() {
    const QString id = CurrentId(SGk, 5);
    if (id.isEmpty()) return ShowNotice("Należy wybrać klienta");
    TShopClientDetails d;
    d.mail = Eem->text();
    d.password = Eha->text();
    d.person = Eos->text();
    d.withPerson = true;
    d.note = Mnotk->toPlainText();
    if (!SaveShopClientOrTell(id, d)) return;
    Eha->clear();
    LoadClients();
}

void TFtowarPS::AddClientClick() {
    const QString id = CurrentId(SGk, 5);
    if (id.isEmpty()) return ShowNotice("Należy wybrać klienta");
    const int r = SGk->currentRow();
    // A client already ticked needs nothing. The cell in column 0 exists here, because a nonempty
    // id means LoadClients has filled the row.
    if (SGk->item(r, 0)->checkState() == Qt::Checked) return;
    if (!SetClientsInShop({id}, true)) ShowNotice(LastExecError);
}

void TFtowarPS::WithdrawClientClick() {
    const QString id = CurrentId(SGk, 5);
    if (id.isEmpty()) return ShowNotice("Należy wybrać klienta");
    const int r = SGk->currentRow();
    // Only a ticked client can be withdrawn; for others the button does nothing.
    if (SGk->item(r, 0)->checkState() != Qt::Checked) return;
    if (!SetClientsInShop({id}, false)) return ShowNotice(LastExecError);
    // The reload brings the tick, the text beside it and the mark in line with the database.
    LoadClients();
}

void TFtowarPS::BzapPSrcClick() {
    // The call answers with a message to show, or with an empty text when there is nothing to say.
    // With no selection the index is -1, and the first price is stored instead.
    const QString r = StoreShopPriceLevel(CBrc->currentIndex() < 0 ? 0 : CBrc->currentIndex());
    if (!r.isEmpty()) ShowNotice(r);
}

void TFtowarPS::BzapPSKeyClick() {
    const QString r = StoreShopKey(Ekey->text());
    if (!r.isEmpty()) ShowNotice(r);
}

// Opens the goods card for "TO" and the client card for any other code. The id and the mode are
// set before the form is shown.
void TFtowarPS::OpenCard(const QString& code) {
    const bool goods = code == "TO";
    const QString id = goods ? CurrentId(SGt, 8) : CurrentId(SGk, 5);
    if (id.isEmpty()) return;
    const QString form = goods ? "TFtowarAdd" : "TFKontrahAdd";
    QDialog* d = IsFormRegistered(form) ? EnsureForm(form) : nullptr;
    if (!d) return ShowNotice(NotAvailableText(form));
    SetField(d, goods ? "GoodsID" : "ClientID", id);
    SetField(d, "OpenMode", "E");
    // The list is reloaded only when the card was accepted, so a cancelled card leaves the list
    // and the selected row unchanged.
    if (ShowModal(d) == QDialog::Accepted) goods ? LoadGoods() : LoadClients();
}

}  // namespace trovela
