/*
 * Lets the user pick goods from a filtered list and writes each pick at once as a line of a draft
 * sales document. The caller sets the document, client, price basis and currency before showing
 * the dialog; FormShow then opens the draft and loads the goods and the existing lines. The goods
 * list, a chosen delivery, a substitute and an assembled kit all add through AddLineThroughEditor.
 * Lines mirrors the stored lines and feeds both the table and the totals, so it changes after a
 * successful write. Closing by any key or button ends in done, which finishes the draft and keeps
 * the lines.
 */
#include "sales/quick/TFaktAddP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/SqlRowModel.h"
#include "database/Schema.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/editor/TFpozAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Named;

void NotAvailable(const QString& what) { ShowNotice(NotAvailableText(what)); }

// The columns of SG in order. The captions in the constructor and the cells in FillLines follow
// the same order, so a new column has to be added in all three places; lCount gives the number of
// columns and stays last.
enum LineCol { lPoz, lKod, lNazw, lIl, lJm, lCena, lWart, lRab, lVat, lLinks, lCount };

}  // namespace

TFaktAddP::TFaktAddP(QWidget* parent) : QDialog(parent) {
    setObjectName("TFaktAddP");
    setWindowTitle("Pozycje");
    resize(1360, 740);
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Dodaj pozycje z Kartoteki</b>", this));
    Bkompl = Named(new QPushButton("Kompletuj zestaw", this), "Bkompl");
    top->addWidget(Bkompl);
    top->addStretch();
    top->addWidget(new QLabel("Magazyn", this));
    Btow = Named(new QPushButton("Pokaż", this), "Btow");
    BmagDod = Named(new QPushButton("Dodaj", this), "BmagDod");
    BMagKlon = Named(new QPushButton("Klonuj", this), "BMagKlon");
    top->addWidget(Btow);
    top->addWidget(BmagDod);
    top->addWidget(BMagKlon);
    Bkon = Named(new QPushButton("Esc - Wróć do dokumentu", this), "Bkon");
    top->addWidget(Bkon);
    body->addLayout(top);

    auto* filters = new QHBoxLayout;
    PageSz = Named(new QTabBar(this), "PageSz");
    PageSz->addTab("Kod towaru");
    PageSz->addTab("Nazwa");
    PageSz->addTab("Nr katalogowy");
    Esz = Named(new QLineEdit(this), "Esz");
    Esz->setPlaceholderText("F3 - Szukaj");
    CBgrd = Named(new QCheckBox("Drzewko", this), "CBgrd");
    CBgr = Named(new QComboBox(this), "CBgr");
    CBpr = Named(new QComboBox(this), "CBpr");
    CBm = Named(new QComboBox(this), "CBm");
    CBco = Named(new QComboBox(this), "CBco");
    CBco->addItems({"", "Towary", "Usługi", "Komis"});
    CBzer = Named(new QCheckBox("Pokaż ze Stanem > 0", this), "CBzer");
    CBrc = Named(new QComboBox(this), "CBrc");
    CBrc->addItems({PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name});
    STNB = Named(new QLabel("netto", this), "STNB");
    LWAL = Named(new QLabel("PLN", this), "LWAL");
    LKURS = Named(new QLabel(this), "LKURS");
    filters->addWidget(PageSz);
    filters->addWidget(Esz, 1);
    filters->addWidget(new QLabel("Grupa", this));
    filters->addWidget(CBgrd);
    filters->addWidget(CBgr);
    filters->addWidget(new QLabel("Producent", this));
    filters->addWidget(CBpr);
    filters->addWidget(CBm);
    filters->addWidget(CBco);
    filters->addWidget(CBzer);
    filters->addWidget(new QLabel("Wg ceny:", this));
    filters->addWidget(CBrc);
    filters->addWidget(STNB);
    filters->addWidget(LWAL);
    filters->addWidget(LKURS);
    body->addLayout(filters);

    auto* across = new QSplitter(Qt::Horizontal, this);
    PanG = Named(new QWidget(across), "PanG");
    auto* gl = new QVBoxLayout(PanG);
    gl->setContentsMargins(0, 0, 0, 0);
    TVg = Named(new QTreeWidget(PanG), "TVg");
    TVg->setHeaderLabel("Grupa");
    Lg = Named(new TLinkLabel(HtmlLink("GRD", "Definiuj"), PanG), "Lg");
    gl->addWidget(TVg, 1);
    gl->addWidget(Lg);
    SGp = Named(new QTableWidget(0, 2, PanG), "SGp");
    SGp->setHorizontalHeaderLabels({"Cecha", "Wartość"});
    SGp->verticalHeader()->hide();
    SGp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gl->addWidget(SGp);
    PanG->setMaximumWidth(200);
    PanG->hide();
    auto* split = new QSplitter(Qt::Vertical, across);
    DBG = Named(new QTableView(split), "DBG");
    Goods = new TSqlRowModel(this);
    DBG->setModel(Goods);
    for (QTableView* v : {DBG}) {
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->verticalHeader()->setDefaultSectionSize(20);
    }
    PanZamien = Named(new QWidget(split), "PanZamien");
    auto* zl = new QVBoxLayout(PanZamien);
    zl->setContentsMargins(0, 0, 0, 0);
    STzamien = Named(new QLabel(PanZamien), "STzamien");
    zl->addWidget(STzamien);
    DBGz = Named(new QTableView(PanZamien), "DBGz");
    Substitutes = new TSqlRowModel(this);
    DBGz->setModel(Substitutes);
    DBGz->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zl->addWidget(DBGz);
    PanPZ = Named(new QWidget(split), "PanPZ");
    auto* pl = new QVBoxLayout(PanPZ);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new QLabel("Dostawy ", PanPZ));
    LVPZ = Named(new QTableWidget(0, 8, PanPZ), "LVPZ");
    LVPZ->setHorizontalHeaderLabels({"Z dnia", "Dostawca", "S/N", "Data ważności", "Cena netto",
                                     "Cena brutto", "Ilość", "AKCJA"});
    LVPZ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVPZ->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVPZ->verticalHeader()->hide();
    pl->addWidget(LVPZ);
    auto* linesBox = new QWidget(split);
    auto* ll = new QVBoxLayout(linesBox);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* lh = new QHBoxLayout;
    lh->addWidget(new QLabel("<b>Pozycje na dokumencie</b>", linesBox));
    CBhz = Named(new QCheckBox("Pokaż dostawy FIFO", linesBox), "CBhz");
    CBzamien = Named(new QCheckBox("Pokaż zamienniki", linesBox), "CBzamien");
    CBnorab = Named(new QCheckBox("Nie drukuj rabatu", linesBox), "CBnorab");
    Lrab = Named(new QLabel("0", linesBox), "Lrab");
    Lceni = Named(new QLabel("Cennik indywidualny", linesBox), "Lceni");
    Lceni->hide();
    Bdodt = Named(new QPushButton("F8 - Dopisz do faktury", linesBox), "Bdodt");
    lh->addWidget(CBhz);
    lh->addWidget(CBzamien);
    lh->addWidget(CBnorab);
    lh->addWidget(new QLabel("Rabat %", linesBox));
    lh->addWidget(Lrab);
    lh->addWidget(Lceni);
    lh->addStretch();
    lh->addWidget(Bdodt);
    ll->addLayout(lh);
    SG = Named(new QTableWidget(0, lCount, linesBox), "SG");
    SG->setHorizontalHeaderLabels({"Lp", "Kod", "Nazwa", "Ilość", "JM", "Cena", "Wartość", "Rab%",
                                   "VAT", "AKCJA"});
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->horizontalHeader()->setSectionResizeMode(lNazw, QHeaderView::Stretch);
    SG->verticalHeader()->hide();
    ll->addWidget(SG, 1);
    auto* sums = new QHBoxLayout;
    STn = Named(new QLabel("0,00", linesBox), "STn");
    STv = Named(new QLabel("0,00", linesBox), "STv");
    STb = Named(new QLabel("0,00", linesBox), "STb");
    STr = Named(new QLabel("0,00", linesBox), "STr");
    sums->addStretch();
    for (auto [caption, label] : {std::pair{"Rabat", STr}, std::pair{"Netto", STn},
                                  std::pair{"VAT", STv}, std::pair{"Brutto", STb}}) {
        sums->addWidget(new QLabel(caption, linesBox));
        sums->addWidget(label);
    }
    ll->addLayout(sums);
    body->addWidget(across, 1);

    // A single-shot timer that each start sets back to 150 ms. Running down the list with an arrow
    // key therefore loads the deliveries and substitutes once, for the row where the cursor stops.
    cursorRest = new QTimer(this);
    cursorRest->setSingleShot(true);
    cursorRest->setInterval(150);
    connect(cursorRest, &QTimer::timeout, this, [this] {
        LoadDeliveries();
        LoadSubstitutes();
    });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { CursorMoved(); });
    connect(DBG, &QTableView::doubleClicked, this, [this] {
        AddGoodsUnderCursor();
        Esz->setFocus();
    });
    connect(DBGz, &QTableView::doubleClicked, this, [this] { SellSubstitute(); });
    connect(LVPZ, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { ChooseDelivery(r); });
    // textChanged also reports a clear() made by code, which is why several places below block the
    // signals of Esz. With ENTER set to "T" typing just changes the colour and the search waits
    // for the Enter key.
    connect(Esz, &QLineEdit::textChanged, this, [this] {
        Esz->setStyleSheet(Esz->text().isEmpty() ? "background: #CCFFFF" : "background: #FFFFCC");
        if (Settings().Text("ENTER") != "T") Search();
    });
    // The search text belongs to the tab left behind. Clearing it with signals blocked gives one
    // reload instead of two.
    connect(PageSz, &QTabBar::currentChanged, this, [this] {
        const QSignalBlocker b(Esz);
        Esz->clear();
        LoadGoodsList();
    });
    // activated is sent for a choice by the user, not for a change by code, so filling these boxes
    // in FormShow does not reload the list.
    for (QComboBox* c : {CBgr, CBpr, CBm, CBco, CBrc})
        connect(c, &QComboBox::activated, this, [this] { LoadGoodsList(); });
    // ZEROWE holds the opposite of the box: ticked, meaning just goods in stock, is stored as "N".
    connect(CBzer, &QCheckBox::clicked, this, [this] {
        if (dane) dane->SaveSetting("ZEROWE", CBzer->isChecked() ? "N" : "T");
        LoadGoodsList();
    });
    connect(CBgrd, &QCheckBox::clicked, this, [this](bool on) {
        if (dane) dane->SaveSetting("GRD", on ? "T" : "N");
        ApplyGroupTree(on);
    });
    // A root item goes back to the first entry of CBgr. An item whose image role is 1 selects the
    // group with its text, or the first entry when the box lacks it; a click on another item
    // changes nothing.
    connect(TVg, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->parent())
            CBgr->setCurrentIndex(0);
        else if (item->data(0, kGroupTreeImageRole).toInt() == 1)
            CBgr->setCurrentIndex(std::max(0, CBgr->findText(item->text(0))));
        else
            return;
        LoadGoodsList();
    });
    connect(Lg, &TLinkLabel::LinkClicked, this, [this](const QString&) {
        QDialog* g = EnsureForm("TFgrd");
        if (!g) return NotAvailable("TFgrd");
        // The groups may have changed in that dialog, so the tree is filled again once it closes.
        ShowModal(g);
        ApplyGroupTree(true);
    });
    // The setting is written just when it differs from the box, which spares a database write.
    connect(CBhz, &QCheckBox::clicked, this, [this] {
        if (dane && (Settings().Text("FIFO") == "T") != CBhz->isChecked())
            dane->SaveSetting("FIFO", CBhz->isChecked() ? "T" : "N");
        PanPZ->setVisible(CBhz->isChecked());
        LoadDeliveries();
    });
    connect(CBzamien, &QCheckBox::clicked, this, [this] {
        if (dane && (Settings().Text("ZAMIEN") == "T") != CBzamien->isChecked())
            dane->SaveSetting("ZAMIEN", CBzamien->isChecked() ? "T" : "N");
        LoadSubstitutes();
    });
    connect(Bdodt, &QPushButton::clicked, this, [this] { AddGoodsUnderCursor(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(Btow, &QPushButton::clicked, this, [this] { GoodsCard("E"); });
    connect(BmagDod, &QPushButton::clicked, this, [this] { GoodsCard("N"); });
    connect(BMagKlon, &QPushButton::clicked, this, [this] { GoodsCard("K"); });
    connect(Bkompl, &QPushButton::clicked, this, [this] { AssembleKit(); });
    // setChecked does not send clicked, so restoring the stored settings neither saves them again
    // nor loads a panel.
    CBzer->setChecked(Settings().Text("ZEROWE") == "N");
    CBzamien->setChecked(Settings().Text("ZAMIEN") == "T");
    CBhz->setChecked(Settings().Text("FIFO") == "T");
    // The filter lets HandleKey see a key before the child that has the focus. It covers the
    // widgets existing now; for those made later, such as the feature boxes and row links, the
    // keys they ignore travel up to keyPressEvent.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TFaktAddP::~TFaktAddP() = default;

void TFaktAddP::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Just a show by the program prepares the dialog; restoring a minimised window must not start
    // the draft again.
    if (!event->spontaneous()) FormShow();
}

// Prepares the dialog for the document the caller has set. The order matters: the filter boxes are
// filled before the list is loaded from them, and the draft is begun before any line can be added.
void TFaktAddP::FormShow() {
    if (!MaxWindowHeight.isEmpty()) setMaximumHeight(MaxWindowHeight.toInt());
    if (!MaxWindowWidth.isEmpty()) setMaximumWidth(MaxWindowWidth.toInt());
    {
        // Without the blocker the cleared text would start a search before the filters below are
        // filled.
        const QSignalBlocker b(Esz);
        Esz->clear();
    }
    {
        const QSignalBlocker b(PageSz);
        // A stored tab outside 0..2 is brought into range, so 7 opens the third tab. The blocker
        // keeps the tab change from loading the list too early.
        PageSz->setCurrentIndex(std::clamp(Settings().N1("KAIDX"), 0, 2));
    }
    PanPZ->setVisible(CBhz->isChecked());
    PanZamien->setVisible(CBzamien->isChecked());
    if (dane) {
        dane->FillDictionaryCombo(CBm, "MG");
        // The warehouse is remembered by LoadGoodsList, the producer and the group by GoodsCard
        // when a new card is made.
        if (!LastWarehouse.isEmpty()) CBm->setCurrentText(LastWarehouse);
        dane->FillDictionaryCombo(CBpr, "PR", QString(), true);
        CBpr->setCurrentIndex(CBpr->findText(LastProducer));
        dane->FillDictionaryCombo(CBgr, "GT", QString(), true);
        CBgr->setCurrentIndex(CBgr->findText(LastGroup));
    }
    {
        const QSignalBlocker b(CBgrd);
        CBgrd->setChecked(Settings().Text("GRD") == "T");
    }
    ApplyGroupTree(CBgrd->isChecked());
    // A rate of 1 stands for a document without conversion; the rate and currency labels are
    // hidden then.
    LKURS->setText("(" + FormatGrouped4(ExchangeRate) + ")");
    LKURS->setVisible(ExchangeRate != 1);
    LWAL->setVisible(ExchangeRate != 1);
    CBm->setVisible(MultiWarehouse == "T");
    CBzer->setVisible(WarehouseEnabled == "T");
    // Deliveries remembered from an earlier showing may no longer match the stock.
    Deliveries.Clear();
    // The editor keeps the document's own undo; the picker only writes lines into it.
    Draft.Begin(DocID, DocKind, false);
    LoadGoodsList();
    LoadLines();
    Esz->setFocus();
}

// Shows or hides the panel with the group tree and the features. Both are filled again on each
// showing, so they pick up changed groups and features.
void TFaktAddP::ApplyGroupTree(bool on) {
    PanG->setVisible(on);
    if (on && Fkontrol && DM1) Fkontrol->FillGoodsGroupTree(TVg);
    if (on) FillFeatureFilter();
}

// Makes one row for each feature. An entry of LVo numbered 0 names a feature, and entries numbered
// above 0 with the same Nopc are its values: ("Kolor", 0), ("Kolor", 1, "biały") and ("Kolor", 2,
// "czarny") give one row whose box offers the prompt, "biały" and "czarny".
void TFaktAddP::FillFeatureFilter() {
    SGp->setRowCount(0);
    if (!dane) return;
    for (const FeatureEntry& f : dane->LVo) {
        if (f.NrValue() != 0) continue;
        const int row = SGp->rowCount();
        SGp->insertRow(row);
        SGp->setItem(row, 0, new QTableWidgetItem(f.Nopc));
        auto* values = new QComboBox;
        values->addItem("-->Wybierz");
        for (const FeatureEntry& v : dane->LVo)
            if (v.NrValue() > 0 && v.Nopc == f.Nopc) values->addItem(v.Nwar);
        connect(values, &QComboBox::activated, this, [this] { LoadGoodsList(); });
        SGp->setCellWidget(row, 1, values);
    }
}

// Takes the first three features at most. A row without a choice contributes its prompt text
// instead of being skipped, so a value's place in the list still tells which feature it belongs
// to.
QStringList TFaktAddP::ChosenFeatures() const {
    QStringList out;
    for (int r = 0; r < SGp->rowCount() && r < 3; ++r)
        if (auto* c = qobject_cast<QComboBox*>(SGp->cellWidget(r, 1))) out << c->currentText();
    return out;
}

// Reads the filters from the widgets, has the query built with its bound values, then sets the
// columns and runs it. Selecting the first row at the end makes Enter or F8 usable at once and
// moves the side panels along through CursorMoved.
void TFaktAddP::LoadGoodsList() {
    if (!DM1) return;
    BusyCursor busy;
    TPickerFilter f;
    f.tab = PageSz->currentIndex();
    f.szDigits = Settings().Text("SZ", "222");
    f.search = Esz->text();
    f.group = CBgr->currentText();
    f.producer = CBpr->currentText();
    f.kindCaption = CBco->currentText();
    f.multiWarehouse = MultiWarehouse == "T";
    f.warehouse = CBm->currentText();
    LastWarehouse = f.warehouse;
    f.stockOnly = WarehouseEnabled == "T" && CBzer->isChecked();
    // Features chosen in a hidden panel do not count, otherwise the list would be narrowed by
    // something the user cannot see.
    if (PanG->isVisible()) f.features = ChosenFeatures();
    QVariantList p;
    const QString sql = PickerGoodsQuery(f, p);
    // The box counts from 0 and the price fields from 1: index 2 reads CN3 or CB3. No selection,
    // -1, becomes level 1.
    const int level = std::clamp(CBrc->currentIndex(), 0, 3) + 1;
    // The column functions below run later, whenever cells are drawn, so they capture copies of
    // these values. A loaded list keeps its level, basis and rate until the next load.
    const QString basis = PriceBasis;
    const double rate = ExchangeRate;
    const int units = ExchangeRateUnits;
    const QString currency = LWAL->text();
    const bool foreign = rate != 1;
    STNB->setText(basis == "B" ? "brutto" : "netto");
    STNB->setStyleSheet(basis == "B" ? "background: rgb(204,204,255)"
                                     : "background: rgb(204,255,204)");
    // A column that does not apply gets width 0 instead of being left out. The positions thus stay
    // fixed, which SetMarkedColumn below depends on.
    Goods->SetColumns(
        {{.field = "Kod", .caption = "Kod Towaru", .width = 110},
         {.field = "Nazw", .caption = "Nazwa", .width = 380},
         {.field = "Kat",
          .caption = Settings().Text("NRKAT", "Nr katalogowy"),
          .width = PageSz->currentIndex() == 2 ? 100 : 0},
         {.field = "CN1",
          .caption = basis == "B" ? "Cena brutto" : "Cena netto",
          .width = 90,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .text = [level, basis](const TSqlRow& r) {
              // The field is chosen here by basis and level, whatever field the column is declared
              // with: basis "B" with level 2 shows CB2.
              return FormatSalePrice(r.Float((basis == "B" ? "CB" : "CN") + QString::number(level)));
          }},
         {.field = "Wal",
          .caption = "",
          .width = foreign ? 40 : 0,
          .text = [](const TSqlRow& r) { return r.Str("Wal").isEmpty() ? QString("PLN") : r.Str("Wal"); }},
         {.field = "Mag", .caption = "", .width = MultiWarehouse == "T" ? 40 : 0},
         {.field = "STAN",
          .caption = "Stan",
          .width = WarehouseEnabled == "T" ? 70 : 0,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .text = [](const TSqlRow& r) {
              return FreeStockText(r.Float("STAN"), r.Float("Rez"), r.Str("TU"));
          }},
         {.field = "CB1",
          .caption = "Cena w " + currency,
          .width = foreign ? 90 : 0,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .text = [level, basis, currency, rate, units](const TSqlRow& r) {
              // The same price as in the earlier column, converted from the card's currency to
              // that of the document.
              return FormatSalePrice(InDocumentCurrency(
                  r.Float((basis == "B" ? "CB" : "CN") + QString::number(level)), r.Str("Wal"),
                  currency, rate, units));
          }},
         {.field = "JM", .caption = "JM", .width = 40},
         {.field = "Cz",
          .caption = "Cena zakupu",
          .width = Settings().Text("CZFA") == "T" && HasRight("C1") ? 80 : 0,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .format = [](const QVariant& v) { return FormatPurchasePrice(v); }},
         {.field = "ID", .caption = "", .width = 0},
         {.field = "NVat", .caption = "VAT", .width = 50}});
    // Goods with a negative stock get a red background; rows with TU "U" are left out.
    Goods->RowBackground = [](const TSqlRow& r) {
        return r.Float("STAN") < 0 && r.Str("TU") != "U" ? QColor(255, 204, 204) : QColor();
    };
    // Marks the column the current tab searches: 0 code, 1 name, 2 catalogue number.
    Goods->SetMarkedColumn(PageSz->currentIndex() == 1 ? 1 : PageSz->currentIndex() == 2 ? 2 : 0);
    Goods->SetQuery(sql, p);
    if (Goods->rowCount() > 0) DBG->selectRow(0);
}

// The SZ setting holds the search mode for the tabs. Mode '1' moves the cursor within the rows
// already listed; any other mode runs the query again with the text as a filter.
void TFaktAddP::Search() {
    TPickerFilter f;
    f.tab = PageSz->currentIndex();
    f.szDigits = Settings().Text("SZ", "222");
    if (PickerSearchDigit(f) != '1') return LoadGoodsList();
    // Quick search: the cursor moves to the first row beginning with the text.
    const QString t = Esz->text().trimmed();
    if (t.isEmpty()) return;
    const QStringList fields = f.tab == 1   ? QStringList{"Nazw"}
                               : f.tab == 2 ? QStringList{"Kat"}
                                            : QStringList{"Kod", "KK", "Kat"};
    // The fields are tried in order and the first hit ends the search. On the code tab a matching
    // code thus comes before a bar code, and a bar code before a catalogue number.
    for (const QString& field : fields) {
        const int row = Goods->Locate(field, t, 2000);
        if (row >= 0) return DBG->selectRow(row);
    }
}

QString TFaktAddP::CurrentId() const {
    const QModelIndex at = DBG->currentIndex();
    return at.isValid() ? Goods->Id(at.row()) : QString();
}

int TFaktAddP::CurrentRow() const {
    const QModelIndex at = DBG->currentIndex();
    return at.isValid() ? at.row() : -1;
}

// Looks for the id first and then for the code, in case the id is not found in the reloaded list.
// When neither is found the cursor stays where it is.
void TFaktAddP::PutCursorOn(const QString& id, const QString& code) {
    int row = id.isEmpty() ? -1 : Goods->RowOfId(id, 2000);
    if (row < 0 && !code.isEmpty()) row = Goods->Locate("Kod", code, 2000);
    if (row >= 0) DBG->selectRow(row);
}

void TFaktAddP::CursorMoved() {
    const int row = CurrentRow();
    STzamien->setText("Zamienniki dla " + (row >= 0 ? Goods->Row(row).Str("Kod") : QString()));
    // The panels follow the cursor once it rests, not at every row passed over.
    if (CBhz->isChecked() || CBzamien->isChecked()) cursorRest->start();
}

// Adds the goods of the current row after checking the free stock. Double click, F8, Enter and the
// sale of a substitute come through here, so they share the same stock rules.
void TFaktAddP::AddGoodsUnderCursor() {
    const int row = CurrentRow();
    if (row < 0 || Goods->Row(row).Str("ID").isEmpty()) return ShowNotice("Nie wybrano towaru");
    const TSqlRow r = Goods->Row(row);
    if (WarehouseEnabled == "T") {
        // Both amounts are rounded to three places before subtracting, and the small tolerance
        // absorbs what binary fractions leave over. Stock 5 with 5 reserved gives 0 and counts as
        // a shortage; with 4.999 reserved, 0.001 is left and the line may be added.
        const double free = RoundTo(3, r.Float("STAN")) - RoundTo(3, r.Float("Rez"));
        // A shortage matters just for goods with TU "T" whose WG is not "W", and not on the kinds
        // "PRO", "VZA" and "VWE".
        if (free <= 0.0001 && DocKind != "PRO" && DocKind != "VZA" && DocKind != "VWE" &&
            r.Str("TU") == "T" && r.Str("WG") != "W") {
            // With UJ "T" the shortage refuses the line. Otherwise PYTUJ decides whether the user
            // is asked; without it the line goes on to the editor with no question.
            if (Settings().Text("UJ") == "T") return ShowNotice("Brak towaru na magazynie");
            if (GetTagValue(Settings().Text("AZM"), "PYTUJ") == "T" &&
                AskYesNoDefaultNo("Brak towaru na magazynie, czy mimo to chcesz dodać pozycje do "
                                  "dokumentu ?") != mrYes) {
                Esz->clear();
                return;
            }
        }
    }
    // The row's values are copied: the list reads its rows again after the line.
    const QString id = r.Str("ID"), code = r.Str("Kod");
    AddLineThroughEditor(id, r.Str("Mag"), RoundTo(3, r.Float("STAN")),
                         RoundTo(PurchasePriceDecimals, r.Float("Cz")), {}, {});
    // The new line changes the stock, so the rows are read again, and the cursor is put back on
    // the goods just added.
    if (WarehouseEnabled == "T") {
        Goods->Refresh();
        PutCursorOn(id, code);
    }
    RefreshAfterLineChange();
}

// Prefills the line editor from the goods card, lets the user complete the line and writes it to
// the draft. An empty goodsId opens the editor without a card; an empty deliveryId means that no
// particular delivery was chosen. Cancelling the editor writes no line.
void TFaktAddP::AddLineThroughEditor(const QString& goodsId, const QString& warehouse,
                                     double available, double purchasePrice,
                                     const QString& deliveryId, const QString& deliveryNr) {
    // Lines belong to the document the editor handed over.
    if (!Draft.Active()) return ShowNotice("Brak dokumentu");
    TFpozAdd* ed = EnsureForm<TFpozAdd>();
    if (!ed) return NotAvailable("TFpozAdd");
    // The editor is emptied before it gets the document's settings, so nothing of an earlier line
    // can stay in it.
    ed->ClearLine();
    ed->OpenMode = "N";
    ed->ItemRef.clear();
    ed->ItemID = goodsId;
    ed->ClientAlias = ClientAlias;
    ed->PriceBasis = PriceBasis;
    ed->DocKind = DocKind;
    // The level stays -1 unless the branch below finds goods whose stock this kind of document
    // takes.
    ed->StockLevel = -1;
    ed->ServiceInvoice = ServiceInvoice;
    ed->CBrab->setChecked(CBnorab->isChecked());
    ed->STwal->setText(LWAL->text());
    const double discount = RoundTo(2, VariantToFloat(Lrab->text()));
    ed->DocDiscount = discount;
    if (!goodsId.isEmpty()) {
        TDataSet ds;
        // The whole card is read, because the line needs fields beyond the list's columns, such as
        // the weight and the description.
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE ID = ?", {goodsId}) ||
            ds.Eof())
            return ShowNotice("Nie znaleziono pozycji");
        TSalesLine t;
        QString name = ds.Str("Nazw");
        const QString name2 = ds.Str("Nazw2");
        // In another document language the second name replaces the first, or joins it when
        // Bilingual is set. A card without a second name keeps the first.
        if (!name2.isEmpty() && DocLanguage != Settings().N1("JEZKRAJ"))
            name = Bilingual ? name + "\r" + name2 : name2;
        const QString opis = ds.Str("Opis");
        // With OPISFA "T" a filled description takes the place of the name. Date macros are
        // expanded now, so the line holds finished text for the dates of this document.
        t.Nazw = ExpandDateMacros(Settings().Text("OPISFA") == "T" && !opis.isEmpty() ? opis : name,
                                  SaleDate.date(), IssueDate.date());
        t.Kod = ds.Str("Kod");
        t.JM = ds.Str("JM");
        t.PKW = ds.Str("Pkw");
        t.Kat = ds.Str("Kat");
        t.Gr = ds.Str("Gr");
        t.Mag = warehouse;
        t.TU = ds.Str("TU");
        t.Waga = ds.Float("Waga");
        t.Op1 = QString::number(ds.Float("WagaB"));
        t.Vat = ds.Float("Vat");
        QString label = ds.Str("NVat");
        // The later tests win over the earlier ones, so ZeroVat overrides each of them. For "EXP"
        // just a rate above 0 turns into "0%"; any other label keeps its own text.
        if (DocKind == "VRR") label = Settings().Text("RRVAT") + "%";
        if (DocKind == "EXP" && dane && dane->GetVatRatePercent(label) > 0) label = "0%";
        if (ZeroVat) label = "0%";
        t.NVat = label;
        t.Cz = purchasePrice;
        const int level = std::clamp(CBrc->currentIndex(), 0, 3) + 1;
        const QString suffix = QString::number(level);
        // The card's price for the chosen level, taken in the document's basis and converted to
        // its currency.
        double price = InDocumentCurrency(ds.Float((PriceBasis == "B" ? "CB" : "CN") + suffix),
                                          ds.Str("Wal"), LWAL->text(), ExchangeRate,
                                          ExchangeRateUnits);
        // The visible Lceni label serves as the switch for the client's own price list. Without a
        // matching row, or when the query fails, the card's price stands.
        if (Lceni->isVisible()) {
            TDataSet pl;
            // The row with the lowest ID counts when several match. NULL needs its own test,
            // because in SQL a comparison of NULL with 'x' is not true and would drop the row.
            if (OpenQuery(pl, "SELECT TOP 1 NB, c1, c2, c3 FROM " + Tab("cenniki") +
                                  " WHERE Alias = ? AND (DoID <> 'x' OR DoID IS NULL) AND Kod = ? "
                                  "AND Anul <> 'T' ORDER BY ID",
                          {ClientAlias, t.Kod}) &&
                !pl.Eof()) {
                // Levels 2 and 3 have columns of their own; levels 1 and 4 both use c1.
                const double listed = RoundTo(
                    SalePriceDecimals,
                    pl.Float(level == 2 ? "c2" : level == 3 ? "c3" : "c1"));
                const bool gross = pl.Str("NB") == "B";
                // The list price may be in the other basis than the document. A net 100.00 at 23%
                // becomes 123.00 on a gross document, while a price already in the right basis is
                // taken as it is.
                price = PriceBasis == "B" ? (gross ? listed : GrossFromNet2(listed, t.Vat))
                                          : (gross ? NetFromGross2(listed, t.Vat) : listed);
            }
        }
        t.Cena = RoundTo(SalePriceDecimals, price);
        // Cena keeps the price before the discount; CN and CB hold the price after it. With 9.99
        // and 15% the product is 8.4915, so 8.49 is stored in the document's basis and the other
        // price is derived from that rounded amount, not from Cena.
        const double discounted = RoundTo(2, RoundTo(2, t.Cena) * (1 - discount / 100));
        if (PriceBasis == "B") {
            t.CB = discounted;
            t.CN = NetFromGross2(discounted, t.Vat);
        } else {
            t.CN = discounted;
            t.CB = GrossFromNet2(discounted, t.Vat);
        }
        t.PrRab = discount;
        t.il = 1;
        ed->ItemKind = t.TU;
        ed->ProductKind = ds.Str("WG");
        if (WarehouseEnabled == "T" && DocKind != "PRO" && DocKind != "VZA" && DocKind != "VWE" &&
            t.TU == "T")
            ed->StockLevel = available;
        ed->LoadLine(t);
        // A new line has taken no stock yet, so there is no earlier quantity to set against the
        // one entered.
        ed->PreviousQuantity = 0;
        // This is a notice only; the editor still opens and the line can be added.
        if (ServiceInvoice && t.TU != "U")
            ShowNotice("Zaznaczono fakturę jako usługową a dodawany jest TOWAR");
    }
    if (ShowModal(ed) != mrOk) return RefreshAfterLineChange();
    TSalesLine l = ed->LineAsEntered();
    // The id is dropped because this is a new line. The client, currency and rate are then set
    // from the document, not from what the editor returns.
    l.ID.clear();
    l.TU = ed->ItemKind;
    l.Alias = ClientAlias;
    l.NrR = "$";
    l.Wal = LWAL->text();
    l.Kurs = RoundTo(4, ExchangeRate);
    l.przel = ExchangeRateUnits;
    // The side rows are taken over from the editor and its list is emptied, so a later line cannot
    // undo rows that belong to this one.
    const TLineSideRows side = ed->SideRows;
    ed->SideRows = {};
    if (!AddPickerLine(Draft, l, deliveryId, deliveryNr)) {
        // The error text is saved first, because undoing the side rows may overwrite
        // LastExecError. The user then sees why the line itself failed.
        const QString error = LastExecError;
        if (!UndoLineSideRows(side)) ShowNotice(LastExecError);
        return ShowNotice(error);
    }
    // The line may have used up part of a delivery, so the remembered deliveries of this code no
    // longer hold.
    Deliveries.Forget(l.Kod);
    Lines << l;
    RefreshAfterLineChange();
}

// Replaces Lines with what is stored for the document. Without a database or a document id the
// list stays empty, and the table and sums are cleared to match.
void TFaktAddP::LoadLines() {
    Lines.clear();
    if (DM1 && !DocID.isEmpty()) LoadSalesLines(DocID, DocKind, Lines);
    RefreshAfterLineChange();
}

void TFaktAddP::FillLines() {
    SG->setRowCount(Lines.size());
    const bool gross = PriceBasis == "B";
    for (int i = 0; i < Lines.size(); ++i) {
        const TSalesLine& l = Lines[i];
        const QStringList cells{QString::number(i + 1),
                                l.Kod,
                                l.Nazw.section('\n', 0, 0),
                                FormatQuantity(l.il),
                                l.JM,
                                FormatSalePrice(gross ? l.CB : l.CN),
                                FormatAmount(LineValue(l, PriceBasis)),
                                FormatAmount(l.PrRab),
                                l.NVat};
        for (int c = 0; c < cells.size(); ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            if (c == lIl || c == lCena || c == lWart || c == lRab)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SG->setItem(i, c, it);
        }
        auto* links = new TLinkLabel(HtmlLink("U", "Usuń"));
        // The link remembers the line's id instead of its row, since rows move up when an earlier
        // line is deleted.
        const QString id = l.ID;
        connect(links, &TLinkLabel::LinkClicked, this, [this, id](const QString& a) {
            for (int r = 0; r < Lines.size(); ++r)
                if (Lines[r].ID == id) {
                    // Deleting changes Lines during the loop over it, so the handler returns at
                    // once.
                    if (a == "U") return DeleteLine(r);
                    return RefreshAfterLineChange();
                }
        });
        SG->setCellWidget(i, lLinks, links);
    }
}

// Rebuilds the table and recomputes the sums from Lines. It has to follow each change of Lines, or
// the screen shows an older state of the document.
void TFaktAddP::RefreshAfterLineChange() {
    FillLines();
    Totals = PickerTotals(Lines, PriceBasis, DocKind);
    STn->setText(FormatAmount(Totals.net));
    STv->setText(FormatAmount(Totals.vat));
    STb->setText(FormatAmount(Totals.gross));
    STr->setText(FormatAmount(Totals.discount));
}

void TFaktAddP::DeleteLine(int row) {
    if (row < 0 || row >= Lines.size()) return;
    SG->selectRow(row);
    // A copy, because its code is still needed after the deletion. The stored line goes first and
    // Lines follows, so a failed delete leaves the screen in step with the document.
    const TSalesLine l = Lines[row];
    if (AskYesNoDefaultNo("Czy usunąć pozycje " + l.Kod + " ?") != mrYes) return;
    if (!DeletePickerLine(Draft, l.ID)) return ShowNotice(LastExecError);
    Deliveries.Forget(l.Kod);
    Lines.removeAt(row);
    RefreshAfterLineChange();
    // Deleting a line can change the stock shown in the goods list.
    if (WarehouseEnabled == "T") Goods->Refresh();
}

// Lists the deliveries that make up the stock of the current goods. The table and shownDeliveries_
// are emptied and filled together, because a table row is used as an index into that list.
void TFaktAddP::LoadDeliveries() {
    LVPZ->setRowCount(0);
    shownDeliveries_.clear();
    const int row = CurrentRow();
    if (!CBhz->isChecked() || row < 0) return;
    const TSqlRow r = Goods->Row(row);
    const double stock = RoundTo(3, r.Float("STAN"));
    if (stock <= 0) return;
    // Deliveries keeps what it has read, so coming back to the same goods can reuse it until
    // Forget or Clear drops it. The warehouse is passed just when there are several.
    shownDeliveries_ = Deliveries.Of(r.Str("ID"), r.Str("Kod"),
                                     MultiWarehouse == "T" ? r.Str("Mag") : QString(), stock);
    LVPZ->setRowCount(shownDeliveries_.size());
    for (int i = 0; i < shownDeliveries_.size(); ++i) {
        const TDelivery& d = shownDeliveries_[i];
        const QStringList cells{StoredDateToLongText(d.date) + " " + d.nrR, d.supplier, d.sn,
                                StoredDateToLongText(d.dwaz), FormatAmount(d.cz),
                                FormatAmount(GrossFromNet2(RoundTo(2, d.cz), d.vat)),
                                FormatQuantity(d.remaining)};
        for (int c = 0; c < cells.size(); ++c) LVPZ->setItem(i, c, new QTableWidgetItem(cells[c]));
        auto* link = new TLinkLabel(HtmlLink("W", "wybierz"));
        connect(link, &TLinkLabel::LinkClicked, this, [this, i](const QString&) { ChooseDelivery(i); });
        LVPZ->setCellWidget(i, 7, link);
    }
}

// Adds the current goods from one chosen delivery. The editor gets that delivery's remaining
// quantity and purchase price in place of the card's stock and cost.
void TFaktAddP::ChooseDelivery(int row) {
    if (row < 0 || row >= shownDeliveries_.size()) return;
    const int g = CurrentRow();
    if (g < 0) return;
    const TSqlRow r = Goods->Row(g);
    const QString id = r.Str("ID"), code = r.Str("Kod");
    // A copy, because the panel can be loaded again and shownDeliveries_ replaced before this
    // method ends.
    const TDelivery d = shownDeliveries_[row];
    AddLineThroughEditor(id, r.Str("Mag"), RoundTo(3, d.remaining),
                         RoundTo(PurchasePriceDecimals, d.cz), d.id, d.nrR);
    if (WarehouseEnabled == "T") {
        Goods->Refresh();
        PutCursorOn(id, code);
    }
    {
        // The blocker keeps the cleared search text from reloading the goods list and losing the
        // cursor just placed.
        const QSignalBlocker b(Esz);
        Esz->clear();
    }
    RefreshAfterLineChange();
    LoadDeliveries();
}

// Fills the substitutes panel with the other cards that share the current card's IDzam. The old
// rows are cleared before the early returns, so substitutes of earlier goods do not stay on
// screen.
void TFaktAddP::LoadSubstitutes() {
    PanZamien->setVisible(CBzamien->isChecked());
    Substitutes->Clear();
    if (!CBzamien->isChecked() || !DM1) return;
    const int row = CurrentRow();
    if (row < 0) return;
    const TSqlRow r = Goods->Row(row);
    const QString group = r.Str("IDzam");
    if (group.isEmpty()) return;
    // Down the group's index: SQLite's statistics of a firm whose cards are nearly all outside any
    // group take the link for one that every card shares and would walk every card's code for the
    // order; ordered by the group first (all of one, so by code), so that Firebird sorts the
    // group's cards instead of walking the codes' key.
    QString sql = "SELECT * FROM " + Tab("towary") + IndexedBy("towary", {"IDzam"}) +
                  " WHERE IDzam = ? AND Anul <> 'T' AND Kod <> ?";
    QVariantList p{group, r.Str("Kod")};
    // With several warehouses just substitutes in the warehouse chosen in the filter are offered.
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        p << CBm->currentText();
    }
    // Taking over the goods list's columns shows the substitutes with the same price level,
    // currency and stock format.
    Substitutes->SetColumns(Goods->Columns());
    Substitutes->SetQuery(sql + " ORDER BY IDzam, Kod, ID", p);
}

void TFaktAddP::SellSubstitute() {
    const QModelIndex at = DBGz->currentIndex();
    if (!at.isValid()) return;
    const QString id = Substitutes->Id(at.row());
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Sprzedać zamiennik " + Substitutes->Row(at.row()).Str("Kod") + " ?") !=
        mrYes)
        return;
    // The substitute is sold by moving the main cursor to it, so it passes the same stock check
    // and the same editor as any other goods.
    const int row = Goods->RowOfId(id, 2000);
    if (row < 0) return;  // hidden by the list's filters
    DBG->selectRow(row);
    AddGoodsUnderCursor();
}

// Opens the goods card: "E" for the current goods, "N" for a new card, "K" for a clone of the
// current one. "N" is the one mode that needs no selected row.
void TFaktAddP::GoodsCard(const QString& mode) {
    const QString id = CurrentId();
    if (mode != "N" && id.isEmpty()) return ShowNotice("Nie wybrano towaru");
    QDialog* card = EnsureForm("TFtowarAdd");
    if (!card) return NotAvailable("TFtowarAdd");
    if (mode == "N") {
        // A new card keeps the group and producer of the filter as the last ones used.
        LastGroup = CBgr->currentText();
        LastProducer = CBpr->currentText();
    }
    SetField(card, "OpenMode", mode);
    SetField(card, "RecordID", mode == "N" ? QString() : id);
    if (ShowModal(card) != mrOk) return;
    // After a new or cloned card RecordID holds the id of the card saved, so the cursor can go to
    // it. An edited card is found by the id it had before.
    const QString now = Field(card, "RecordID").toString();
    if (dane && mode != "K") {
        dane->FillDictionaryCombo(CBpr, "PR", QString(), true);
        CBpr->setCurrentIndex(CBpr->findText(LastProducer));
    }
    LoadGoodsList();
    PutCursorOn(mode == "E" ? id : now);
}

// Lets the user assemble a kit and then adds the kit's own card as a line, found by the code left
// in the kit dialog.
void TFaktAddP::AssembleKit() {
    QDialog* kit = EnsureForm("TFkplAdd");
    if (!kit) return NotAvailable("TFkplAdd");
    SetField(kit, "OpenMode", "N");
    if (ShowModal(kit) != mrOk) return;
    auto* code = kit->findChild<QLineEdit*>("Ekod");
    auto* mag = kit->findChild<QComboBox*>("CBmk");
    if (!code) return;
    // A card just created is not in the list yet, so the list is read again before the search.
    if (Field(kit, "NewKitCardCreated").toBool()) LoadGoodsList();
    int row = Goods->Locate("Kod", code->text(), 2000);
    // With several warehouses the row found has to be in the kit's warehouse, otherwise no line is
    // added.
    if (row >= 0 && MultiWarehouse == "T" && mag && Goods->Row(row).Str("Mag") != mag->currentText())
        row = -1;
    // Locate can stop at a code that merely begins with the text, so the whole code is compared:
    // "AB1" must not add "AB10".
    if (row < 0 || Goods->Row(row).Str("Kod") != code->text()) return;
    const TSqlRow r = Goods->Row(row);
    const QString id = r.Str("ID");
    AddLineThroughEditor(id, r.Str("Mag"), r.Float("STAN"), r.Float("Cz"), {}, {});
    if (WarehouseEnabled == "T") {
        Goods->Refresh();
        PutCursorOn(id);
    }
    const QSignalBlocker b(Esz);
    Esz->clear();
}

// Returning true keeps a handled key from the child widget, so that F8 or Enter does not also act
// inside it.
bool TFaktAddP::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isVisible() &&
        HandleKey(watched, static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFaktAddP::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(this, event->key())) return;
    // Enter never presses a default button of this screen.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Returns true when the key has been dealt with. The function keys and Esc work from any watched
// widget; the arrow keys and Enter depend on where the focus is.
bool TFaktAddP::HandleKey(QObject* w, int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    switch (key) {
        // Leaving this way does not take back lines already added, since each was written when it
        // was picked.
        case Qt::Key_Escape:
        case Qt::Key_F12: reject(); return true;
        case Qt::Key_F11: PrintSalesDocument(DocID); return true;
        case Qt::Key_F3: Esz->setFocus(); return true;
        case Qt::Key_F8: AddGoodsUnderCursor(); return true;
        default: break;
    }
    // An arrow key in the search field moves both the focus and the cursor into the list. Without
    // a current row, -1 plus 1 selects the first; Up on the first row stays there.
    if (w == Esz && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        DBG->setFocus();
        const int row = std::max(0, CurrentRow() + (key == Qt::Key_Down ? 1 : -1));
        if (row < Goods->rowCount()) DBG->selectRow(row);
        return true;
    }
    if (!enter) return false;
    if (w == Esz) {
        const int row = CurrentRow();
        const QString t = Esz->text().trimmed();
        bool exact = false;
        if (row >= 0 && !t.isEmpty()) {
            const TSqlRow r = Goods->Row(row);
            // The text has to equal the code or one whole bar code: with KK "590;591" the text
            // "591" matches and "59" does not.
            exact = r.Str("Kod") == t || r.Str("KK").split(';').contains(t);
        }
        if (exact) {
            // An exact match adds the goods and returns to the search field, so codes can be
            // scanned one after another without touching the mouse.
            AddGoodsUnderCursor();
            Esz->setFocus();
        } else {
            // Without an exact match Enter runs the search and moves to the list, where a second
            // Enter adds the selected row. The text is left selected, so typing in the field later
            // replaces it.
            Esz->selectAll();
            LoadGoodsList();
            DBG->setFocus();
        }
        return true;
    }
    if (w == DBG || w == DBGz) {
        AddGoodsUnderCursor();
        return true;
    }
    // A note takes its line breaks and a button its press; elsewhere Enter presses nothing.
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractButton*>(w)) return false;
    // Enter is swallowed in the other child widgets, since QDialog would press its default button.
    // For the dialog itself false is returned, and keyPressEvent stops the key.
    return qobject_cast<QWidget*>(w) && w != this;
}

// accept and reject both end here, so the cleanup runs however the dialog is closed.
void TFaktAddP::done(int result) {
    if (PageSz->currentIndex() != Settings().N1("KAIDX") && dane)
        dane->SaveSetting("KAIDX", QString(), QString::number(PageSz->currentIndex()));
    // A pending timer would otherwise still load the side panels after the dialog has closed.
    cursorRest->stop();
    // The rate and the zero VAT mark belong to one document. Reset here, they cannot carry over to
    // the next one when its caller leaves them unset.
    ExchangeRate = 1;
    ExchangeRateUnits = 1;
    ZeroVat = false;
    // The lines stay in the document: the editor reads them again and keeps them as its drafts.
    Draft.Finish();
    QDialog::done(result);
}

}  // namespace trovela
