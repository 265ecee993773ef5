/*
 * Runs the dialog for writing an order or a request for quotation to a supplier: header fields on
 * top, the ordered lines at the left, the goods cards to pick from at the right. Showing the
 * dialog calls NewOrder, which starts an empty order, loads a stored one or assembles lines from
 * source documents, as OpenMode says. From then on Lines holds the ordered goods: the line panel
 * changes it, FillGrid redraws the table from it and Save hands it on together with a header
 * gathered from the widgets. Between saves, header_ and stamp_ hold what was last read or written,
 * and the next save builds on both. The caller must therefore set OpenMode, OrderId, OrderKind and
 * SourceIDList before the dialog is shown.
 */
#include "orders/TFZamzAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/HomeCurrency.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "orders/OrderListOps.h"
#include "orders/OrderRules.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The links that load and store remarks both pass this group, so it has to stay the same in both
// calls for a stored text to be offered again.
const char kRemarksGroup[] = "TEKST.ZDUW";
const char kRemarksCaption[] = "zamówienie do dostawcy uwagi";

// Selects an entry by its text and appends it when the list lacks it, so a stored value that has
// since left the dictionary still shows and is saved back unchanged. Empty text leaves the
// selection as it was.
void SelectText(QComboBox* c, const QString& text) {
    if (text.isEmpty()) return;
    int i = c->findText(text);
    if (i < 0) {
        c->addItem(text);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

}  // namespace

// Builds the widgets and wires their signals, but reads no order; the data arrives with showEvent.
// Object names repeat the member names, so widgets can be found by name.
TFZamzAdd::TFZamzAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFZamzAdd");
    setWindowTitle("Zamówienie / zapytanie ofertowe do dostawcy");
    resize(1300, 720);
    auto* body = new QVBoxLayout(this);
    Lab1 = new QLabel(this);
    Lab1->setObjectName("Lab1");
    body->addWidget(Lab1);

    auto* head = new QGridLayout;
    // Places a label and its field as one pair of grid columns: pair c takes columns 2c and 2c +
    // 1, so add(1, 3, ...) fills 6 and 7. Rows that hold a nested layout are placed by hand and
    // must follow the same arithmetic, as the issuer does in 8 and 9.
    auto add = [&](int r, int c, const QString& label, QWidget* w) {
        head->addWidget(new QLabel(label, this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    auto combo = [&](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        return c;
    };
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // A button in a QDialog is auto-default unless told otherwise, and Enter in an edit field
        // would then click it. Enter is needed here to open the line panel from the goods search.
        b->setAutoDefault(false);
        return b;
    };
    auto link = [&](const char* name, const QString& html) {
        auto* l = new TLinkLabel(html, this);
        l->setObjectName(name);
        return l;
    };
    CBrej = combo("CBrej");
    Enr = edit("Enr");
    MakeNumberField(Enr, true);
    LNrR = new QLabel(this);
    LNrR->setObjectName("LNrR");
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    DTpl = new QDateEdit(QDate::currentDate(), this);
    DTpl->setObjectName("DTpl");
    for (auto* d : {DTwy, DTpl}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
    }
    Ealias = edit("Ealias");
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    Bkht = button("Bkht", "F4 - Szukaj");
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(Ealias, 1);
    supplier->addWidget(Bkht);
    Email = edit("Email");
    CBfp = combo("CBfp");
    Edni = edit("Edni");
    MakeNumberField(Edni, true);
    CBos = combo("CBos");
    HLcb = link("HLcb", HtmlLink("OU", "dodaj"));
    auto* issuer = new QHBoxLayout;
    issuer->addWidget(CBos, 1);
    issuer->addWidget(HLcb);
    CBwal = combo("CBwal");
    Ekurs = edit("Ekurs");
    Ekurs->setText("1");
    MakeNumberField(Ekurs);
    B1xkurs = button("B1xkurs", "1/x");
    HLkur = link("HLkur", HtmlLink("KU", "kursy"));
    auto* rate = new QHBoxLayout;
    rate->addWidget(Ekurs, 1);
    rate->addWidget(B1xkurs);
    rate->addWidget(HLkur);
    CBnb = combo("CBnb");
    // The order of the entries matters: PriceKind, PanelPriceCaption, Save and NewOrder work with
    // the index, 0 net, 1 gross, 2 foreign.
    CBnb->addItems({"netto", "brutto", "dewizowej"});
    CBbc = new QCheckBox("zamówienie bez cen", this);
    CBbc->setObjectName("CBbc");
    CBjez = combo("CBjez");
    // The index of the language, 0 to 2, is what the header stores in Defni, so a new language
    // belongs at the end.
    CBjez->addItems({"Polskim", "Angielskim", "Niemieckim"});
    EdoZam = edit("EdoZam");
    add(0, 0, "Rejestr", CBrej);
    add(0, 1, "Numer", Enr);
    add(0, 2, "", LNrR);
    add(0, 3, "Data wystawienia", DTwy);
    add(0, 4, "Data realizacji", DTpl);
    head->addWidget(new QLabel("Dostawca", this), 1, 0);
    head->addLayout(supplier, 1, 1);
    add(1, 1, "e-Mail", Email);
    add(1, 2, "Płatność", CBfp);
    add(1, 3, "dni", Edni);
    head->addWidget(new QLabel("Wystawił (a)", this), 1, 8);
    head->addLayout(issuer, 1, 9);
    add(2, 0, "w walucie", CBwal);
    head->addWidget(new QLabel("Po kursie", this), 2, 2);
    head->addLayout(rate, 2, 3);
    add(2, 2, "w cenie", CBnb);
    add(2, 3, "w języku", CBjez);
    add(2, 4, "Do zamówienia", EdoZam);
    head->addWidget(CBbc, 3, 1);
    body->addLayout(head);
    auto* memos = new QHBoxLayout;
    Madr = new QPlainTextEdit(this);
    Madr->setObjectName("Madr");
    Madr->setPlaceholderText("Adres dostawy (jeżeli inny niż adres)");
    Mnotk = new QPlainTextEdit(this);
    Mnotk->setObjectName("Mnotk");
    Mnotk->setPlaceholderText("Uwagi");
    for (auto* m : {Madr, Mnotk}) m->setMaximumHeight(52);
    memos->addWidget(Madr);
    auto* remarks = new QVBoxLayout;
    remarks->addWidget(Mnotk);
    Lcz = link("Lcz", "Uwagi: " + HtmlLink("RU", "wczytaj") + " " + HtmlLink("WU", "zapisz"));
    remarks->addWidget(Lcz);
    memos->addLayout(remarks);
    body->addLayout(memos);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Lista zamawianych towarów", this));
    SGl = new QTableWidget(0, 10, this);
    SGl->setObjectName("SGl");
    SGl->setHorizontalHeaderLabels({"Kod", "Nazwa", "Nr katalog.", "JM", "Ilość", "Cena",
                                    "Wartość", "Cena netto", "Cena brutto", "VAT"});
    SGl->verticalHeader()->hide();
    SGl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGl->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGl->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    left->addWidget(SGl, 1);
    auto* lineOps = new QHBoxLayout;
    Lsum = new QLabel(this);
    Lsum->setObjectName("Lsum");
    lineOps->addWidget(Lsum, 1);
    Bzm = button("Bzm", "Zmień pozycję");
    Busu = button("Busu", "Usuń pozycję");
    lineOps->addWidget(Bzm);
    lineOps->addWidget(Busu);
    left->addLayout(lineOps);

    Pan = new QGroupBox("Zamów towar", this);
    Pan->setObjectName("Pan");
    auto* pg = new QGridLayout(Pan);
    // Like edit, but the field becomes a child of Pan, so it shows and hides together with the
    // panel.
    auto pedit = [&](const char* name) {
        auto* e = new QLineEdit(Pan);
        e->setObjectName(name);
        return e;
    };
    Ekod = pedit("Ekod");
    Ekat = pedit("Ekat");
    Enazw = pedit("Enazw");
    Eil = pedit("Eil");
    Eil->setText("1");
    MakeNumberField(Eil);
    CBjm = new QComboBox(Pan);
    CBjm->setObjectName("CBjm");
    CBjm->setEditable(true);
    Lc = new QLabel("Cena netto", Pan);
    Lc->setObjectName("Lc");
    Ecena = pedit("Ecena");
    MakeNumberField(Ecena);
    CBsv = new QComboBox(Pan);
    CBsv->setObjectName("CBsv");
    STwal = new QLabel(Pan);
    STwal->setObjectName("STwal");
    STkur = new QLabel(Pan);
    STkur->setObjectName("STkur");
    STcw = new QLabel(Pan);
    STcw->setObjectName("STcw");
    CBzapk = new QCheckBox("zapisz w kartotece", Pan);
    CBzapk->setObjectName("CBzapk");
    Bzapp = new QPushButton("F12 - Zapisz", Pan);
    Bzapp->setObjectName("Bzapp");
    Bzapp->setAutoDefault(false);
    HLzam = new QPushButton("zamknij", Pan);
    HLzam->setObjectName("HLzam");
    HLzam->setAutoDefault(false);
    HLzam->setFlat(true);
    pg->addWidget(new QLabel("Kod towaru", Pan), 0, 0);
    pg->addWidget(Ekod, 0, 1);
    pg->addWidget(new QLabel(Settings().Text("NRKAT", "Nr katalogowy"), Pan), 0, 2);
    pg->addWidget(Ekat, 0, 3);
    pg->addWidget(new QLabel("Nazwa", Pan), 1, 0);
    pg->addWidget(Enazw, 1, 1, 1, 5);
    pg->addWidget(new QLabel("Ilość", Pan), 2, 0);
    pg->addWidget(Eil, 2, 1);
    pg->addWidget(CBjm, 2, 2);
    pg->addWidget(Lc, 2, 3);
    pg->addWidget(Ecena, 2, 4);
    pg->addWidget(CBsv, 2, 5);
    pg->addWidget(STwal, 3, 0);
    pg->addWidget(STkur, 3, 1);
    pg->addWidget(STcw, 3, 2);
    pg->addWidget(CBzapk, 3, 3);
    pg->addWidget(Bzapp, 3, 4);
    pg->addWidget(HLzam, 3, 5);
    left->addWidget(Pan);
    Pan->hide();
    middle->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    Bdod = button("Bdod", "F5 - Dodaj pozycję spoza kartoteki");
    right->addWidget(Bdod);
    auto* search = new QHBoxLayout;
    CBidx = combo("CBidx");
    // The positions are read as numbers: FilterGoods takes its sort column by them, and
    // SearchGoods decides by them whether to query, to look up a loaded row or to do nothing.
    CBidx->addItems({"wg kodu towaru", "wg nazwy towaru", "wg nr katalog.", "wg stanów"});
    Eszt = edit("Eszt");
    Eszt->setPlaceholderText("Szukaj (F3)");
    BkaV = button("BkaV", "Karta");
    BkaV->setToolTip("Pokaż pozycję kartoteki");
    search->addWidget(CBidx);
    search->addWidget(Eszt, 1);
    search->addWidget(BkaV);
    right->addLayout(search);
    auto* filters = new QGridLayout;
    CBTU = combo("CBTU");
    CBTU->addItems({"Towarów", "Wszystkie"});
    CBgt = combo("CBgt");
    CBpr = combo("CBpr");
    CBnisk = new QCheckBox("Niskie Stany", this);
    CBnisk->setObjectName("CBnisk");
    CBmin = new QCheckBox("min.", this);
    CBmin->setObjectName("CBmin");
    Es = edit("Es");
    // FilterGoods applies this upper limit of the stock in each query, so the preset has to lie
    // above ordinary stock levels; a card with 99999 or more stays out until the limit is raised.
    Es->setText("99999");
    MakeNumberField(Es);
    Lm = new QLabel("Magazyn", this);
    CBm = combo("CBm");
    Bflt = button("Bflt", "Filtruj");
    filters->addWidget(CBTU, 0, 0);
    filters->addWidget(new QLabel("Grupa", this), 0, 1);
    filters->addWidget(CBgt, 0, 2);
    filters->addWidget(new QLabel("Dostawca", this), 0, 3);
    filters->addWidget(CBpr, 0, 4);
    filters->addWidget(CBnisk, 1, 0);
    filters->addWidget(CBmin, 1, 1);
    filters->addWidget(new QLabel("Ze stanem <", this), 1, 2);
    filters->addWidget(Es, 1, 3);
    filters->addWidget(Lm, 2, 0);
    filters->addWidget(CBm, 2, 1);
    filters->addWidget(Bflt, 2, 4);
    right->addLayout(filters);
    auto* an = new QHBoxLayout;
    an->addWidget(new QLabel("Analizuj sprzedaż za okres", this));
    Eob = new QSpinBox(this);
    Eob->setObjectName("Eob");
    // The period starts at 1 day, so neither the analysis nor the sold column is handed a period
    // of zero days.
    Eob->setRange(1, 99999999);
    Eob->setValue(60);
    an->addWidget(Eob);
    an->addWidget(new QLabel("dni", this));
    Banal = button("Banal", "Analizuj");
    an->addWidget(Banal);
    right->addLayout(an);
    DBGt = new QTableView(this);
    DBGt->setObjectName("DBGt");
    Goods = new TSqlRowModel(this);
    // The sold column has no field of its own: its text is worked out from Obr and Stan of the
    // row, so both must stay in the SELECT of FilterGoods.
    Goods->SetColumns({{.field = "Kod", .caption = "Kod", .width = 90},
                       {.field = "Nazw", .caption = "Nazwa", .width = 160},
                       {.field = "Kat", .caption = "Nr katalog.", .width = 80},
                       {.caption = "Sprzedano", .width = 80,
                        .text = [this](const TSqlRow& r) { return GoodsSoldCell(r.Float("Obr"), r.Float("Stan")); }},
                       {.field = "Stan", .caption = "Stan", .width = 60,
                        .format = [](const QVariant& v) { return FormatQuantity(v); }},
                       {.field = "Cz", .caption = "Cena zak.", .width = 70,
                        .format = [](const QVariant& v) { return FormatAmount(v); }}});
    DBGt->setModel(Goods);
    DBGt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGt->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGt->verticalHeader()->hide();
    right->addWidget(DBGt, 1);
    middle->addLayout(right, 2);
    body->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bdru = button("Bdru", "Podgląd");
    BzapZ = button("BzapZ", "F12 - Zapisz");
    Bkon = button("Bkon", "   Zakończ");
    for (auto* b : {Bdru, BzapZ, Bkon}) buttons->addWidget(b);
    body->addLayout(buttons);

    // Typing restarts this timer, so a search by name queries the database once, 250 ms after the
    // last keystroke, and not for each letter.
    auto* nameSearch = new QTimer(this);
    nameSearch->setSingleShot(true);
    nameSearch->setInterval(250);
    connect(nameSearch, &QTimer::timeout, this, [this] { FilterGoods(); });

    connect(Bkht, &QPushButton::clicked, this, [this] { ChooseSupplier(); });
    // editingFinished also comes when the field merely loses the focus. Comparing with LastAlias
    // keeps an unchanged alias from loading the card again over an e-mail, terms or address edited
    // since.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (Ealias->text() != LastAlias) LoadSupplier();
    });
    connect(B1xkurs, &QPushButton::clicked, this, [this] { InvertRate(); });
    for (auto* l : {HLcb, HLkur, Lcz})
        connect(l, &TLinkLabel::LinkClicked, this, &TFZamzAdd::LinkClicked);
    // Changes the caption alone. Lines already in the order keep the basis and prices they were
    // given, and a price standing in the panel is not converted.
    connect(CBnb, qOverload<int>(&QComboBox::activated), this, [this] { PanelPriceCaption(); });
    connect(CBbc, &QCheckBox::toggled, this, [this] { FillGrid(); });
    connect(Bzm, &QPushButton::clicked, this, [this] { ChangeLine(SGl->currentRow()); });
    connect(SGl, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { ChangeLine(r); });
    connect(Busu, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(Bzapp, &QPushButton::clicked, this, [this] { SaveLine(); });
    connect(HLzam, &QPushButton::clicked, this, [this] { ShowPanel(false); });
    connect(Bdod, &QPushButton::clicked, this, [this] { OpenEmptyPanel(); });
    connect(Banal, &QPushButton::clicked, this, [this] { AnalyseSales(); });
    connect(Bflt, &QPushButton::clicked, this, [this] { FilterGoods(); });
    // activated reports a choice made by the user, not one set by code, so filling these lists in
    // NewOrder starts no query; NewOrder calls FilterGoods once itself when everything is in
    // place.
    for (auto* c : {CBTU, CBgt, CBpr, CBm, CBidx})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this] { FilterGoods(); });
    for (auto* c : {CBnisk, CBmin}) connect(c, &QCheckBox::toggled, this, [this] { FilterGoods(); });
    // Only the name search goes to the database and needs the delay; by code or catalogue number
    // the loaded rows are searched at once.
    connect(Eszt, &QLineEdit::textChanged, this, [this, nameSearch] {
        if (CBidx->currentIndex() == 1) nameSearch->start();
        else SearchGoods();
    });
    // Enter opens the selected card or, with nothing selected, the first one in the list.
    connect(Eszt, &QLineEdit::returnPressed, this, [this] {
        OpenLinePanel(DBGt->currentIndex().isValid() ? DBGt->currentIndex().row() : 0);
    });
    connect(DBGt, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { OpenLinePanel(i.row()); });
    connect(BkaV, &QPushButton::clicked, this, [this] {
        const int row = DBGt->currentIndex().isValid() ? DBGt->currentIndex().row() : -1;
        const QString id = row >= 0 ? Goods->Id(row) : QString();
        if (id.isEmpty()) return ShowNotice("Nie wybrano pozycji kartoteki");
        QDialog* f = IsFormRegistered("TFtowarAdd") ? EnsureForm("TFtowarAdd") : nullptr;
        if (!f) return ShowNotice(NotAvailableText("TFtowarAdd"));
        SetField(f, "OpenMode", "E");
        SetField(f, "GoodsID", id);
        if (ShowModal(f) != QDialog::Accepted) return;
        // The card may have been renamed or have left the filter, so the list is read again and
        // the row looked up by ID; the old row number could now belong to another card.
        FilterGoods();
        const int again = Goods->RowOfId(id);
        if (again >= 0) DBGt->selectRow(again);
    });
    connect(BzapZ, &QPushButton::clicked, this, [this] { Save(true); });
    // The preview gets just the order's ID, so the order is saved first, and a refused save prints
    // nothing. Save(false) keeps the dialog open and does not ask for a supplier yet.
    connect(Bdru, &QPushButton::clicked, this, [this] {
        if (Save(false)) PrintSupplierOrder(OrderId);
    });
    connect(Bkon, &QPushButton::clicked, this, &TFZamzAdd::reject);
    // Numbers run per register, so another register proposes its own next number. An order already
    // stored keeps the number it has.
    connect(CBrej, &QComboBox::activated, this, [this] { if (!Saved && OpenMode != "E") ProposeNumber(); });
    // A new order's number follows its period: a date in another month (or year) proposes that
    // period's next number, one within the same period keeps the number shown.
    connect(DTwy, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (Saved || OpenMode == "E") return;
        if (d.toString("yyyy") != header_.Rok || d.toString("MM") != header_.Mc) ProposeNumber();
    });
    // A number typed by hand shows formatted at once.
    connect(Enr, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited is silent when the code sets the text, so ProposeNumber does not come through
        // here. The month and year are those of the last proposal, which the date handler keeps in
        // step with DTwy.
        if (Saved || OpenMode == "E" || !Fkontrol) return;
        LNrR->setText(Fkontrol->FormatFamilyNumber("ZZ", CBrej->currentText().remove(DocumentNumberSuffix),
                                                   QString::number(int(VariantToFloat(text))),
                                                   header_.Mc, header_.Rok));
    });
}

// GoodsSoldText separates the quantity and the days with a line break; the slash keeps both on the
// single line of a table row.
QString TFZamzAdd::GoodsSoldCell(double obr, double stan) const {
    return GoodsSoldText(obr, stan, Eob->value()).replace("\n", " / ");
}

// An index outside the list, such as -1 with nothing selected, counts as net.
SupplierPriceKind TFZamzAdd::PriceKind() const {
    switch (CBnb->currentIndex()) {
    case 1: return SupplierPriceKind::Gross;
    case 2: return SupplierPriceKind::Foreign;
    default: return SupplierPriceKind::Net;
    }
}

// Filling on show lets the caller create the dialog first and set its mode and IDs afterwards. It
// also means that showing the same dialog again starts afresh and drops what it held.
void TFZamzAdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    NewOrder();
}

// Asks for the next number of the chosen register in the period of DTwy and shows it. proposed_
// remembers it so that Save can tell an untouched number from a typed one. Rok and Mc go into
// header_, where the date handler compares them: moving the date from 31.03 to 01.04 asks again,
// from 01.04 to 30.04 does not.
void TFZamzAdd::ProposeNumber() {
    if (!Fkontrol) return;
    const DocumentNumber n =
        Fkontrol->NextDocumentNumber("zamz", CBrej->currentText().remove(DocumentNumberSuffix),
                                     DTwy->date(), "ZZ");
    proposed_ = n.Nr;
    Enr->setText(QString::number(n.Nr));
    LNrR->setText(n.NrR);
    header_.Nr = n.Nr;
    header_.Rok = n.Rok;
    header_.Mc = n.Mc;
    header_.NrR = n.NrR;
}

// Gives the units the rate on the form is quoted for. The units that came with a loaded order or a
// chosen rate hold as long as that currency is selected: an order stored in HUF with 100 units
// keeps 100. After a switch to another currency the units come from CurrencyUnits; switching back
// brings the kept ones into force again.
int TFZamzAdd::DocumentRateUnits() const {
    const QString currency = CBwal->currentText();
    if (!rateUnitsCurrency_.isEmpty() && currency == rateUnitsCurrency_) return rateUnitsKept_;
    return CurrencyUnits(currency);
}

// Resets the state, refills the lists and then follows one of two ways: mode "E" loads the order
// OrderId, any other mode starts a new one, with "ZAMS" also taking lines from the documents in
// SourceIDList. The lists are filled before any value is selected, since SelectText would
// otherwise add entries to a list about to be refilled.
void TFZamzAdd::NewOrder() {
    Saved = false;
    dirty_ = false;
    Lines.clear();
    sources_.clear();
    header_ = {};
    stamp_.clear();
    SupplierId.clear();
    LastAlias.clear();
    rateUnitsCurrency_.clear();
    ShowPanel(false);
    if (dane) {
        dane->FillRegisterCombo(CBrej, "ZAZ");
        dane->FillDictionaryCombo(CBfp, "FP", QString(), true);
        dane->FillDictionaryCombo(CBos, "OU", QString(), true);
        dane->FillDictionaryCombo(CBwal, "SW");
        dane->FillVatRateCombo(CBsv);
        dane->FillDictionaryCombo(CBjm, "JM");
        dane->FillDictionaryCombo(CBgt, "GT", QString(), true);
        dane->FillDictionaryCombo(CBpr, "PR", QString(), true);
        dane->FillDictionaryCombo(CBm, "MG");
        if (!CurrentUserSignatory.isEmpty()) SelectText(CBos, CurrentUserSignatory);
    }
    // Without dictionaries, or with empty ones, these lists still get an entry, because numbering,
    // rates and VAT all read the current text.
    if (CBrej->count() == 0) CBrej->addItem("ZZ");
    if (CBwal->count() == 0) CBwal->addItem(DomesticCurrency);
    if (CBsv->count() == 0) CBsv->addItems({"23%", "8%", "5%", "0%", "zw"});
    Lm->setVisible(MultiWarehouse == "T");
    CBm->setVisible(MultiWarehouse == "T");
    // Anything but "ZO" is treated as an order, an empty kind included.
    if (OrderKind != "ZO") OrderKind = "ZAZ";
    Lab1->setText(QString("<b>") + (OrderKind == "ZO" ? "Zapytanie ofertowe" : "Zamówienie do dostawcy") + "</b>");
    if (OpenMode == "E") {
        // The stamp is read before the order, not after. Should another station write between the
        // two reads, the stamp is then older than the lines and the save is refused; read the
        // other way round, it would match and the other station's change would be overwritten.
        const auto stamp = SupplierOrderStamp(OrderId);
        if (!stamp || !LoadSupplierOrder(OrderId, header_, Lines)) {
            ShowNotice("Nie znaleziono zamówienia");
            FillGrid();
            return;
        }
        stamp_ = *stamp;
        Saved = true;
        // The stored kind overrides the one the caller set, so the caption is written a second
        // time.
        OrderKind = header_.Ro == "ZO" ? "ZO" : "ZAZ";
        Lab1->setText(QString("<b>") + (OrderKind == "ZO" ? "Zapytanie ofertowe" : "Zamówienie do dostawcy") + "</b>");
        SelectText(CBrej, header_.Rej);
        Enr->setText(QString::number(header_.Nr));
        LNrR->setText(header_.NrR);
        DTwy->setDate(StoredDateToDate(header_.Dwy).date());
        DTpl->setDate(StoredDateToDate(header_.Tpl).date());
        Ealias->setText(header_.Alias);
        LastAlias = header_.Alias;
        SupplierId = header_.IDk;
        Email->setText(header_.Mail);
        CBfp->setCurrentText(header_.Fp);
        Edni->setText(QString::number(header_.Dni));
        CBos->setCurrentText(header_.OsWy);
        SelectText(CBwal, header_.Wal);
        // A stored rate of 0, or one that rounds to 0 at four places, is shown as 1, because
        // prices are divided by it.
        const double k = RoundTo(4, header_.Kurs);
        Ekurs->setText(FormatGrouped4(k == 0 ? 1.0 : k));
        // The units are kept as stored with the rate, since the two belong together: 1.10 for 100
        // HUF is a different rate from 1.10 for 1 HUF.
        rateUnitsCurrency_ = header_.Wal;
        rateUnitsKept_ = RateUnits(header_.przel);
        // The header knows only "B" and "N", so an order entered with foreign prices opens as net,
        // the basis those prices are stored on.
        CBnb->setCurrentIndex(header_.NB == "B" ? 1 : 0);
        CBbc->setChecked(header_.Defn == "N");
        CBjez->setCurrentIndex(qBound(0, header_.Defni, 2));
        // DkursD carries the text of EdoZam; Save writes it back to the same field.
        EdoZam->setText(header_.DkursD);
        Madr->setPlainText(header_.AdrDo);
        Mnotk->setPlainText(header_.Notk);
    } else {
        // The ID exists before the first save, so repeated saves from this dialog all concern the
        // same order.
        OrderId = NewRecordId("Z");
        DTwy->setDate(QDate::currentDate());
        DTpl->setDate(QDate::currentDate());
        for (auto* e : {Ealias, Email, EdoZam}) e->clear();
        Madr->clear();
        Mnotk->clear();
        CBbc->setChecked(false);
        // Setting the date above emits dateChanged only when the date really changes, so a number
        // has to be asked for explicitly.
        ProposeNumber();
        if (OpenMode == "ZAMS") {
            sources_ = SplitIdList(SourceIDList);
            QStringList numbers;
            QString basis;
            bool read = false;
            Lines = LinesFromSources(sources_, &numbers, &basis, &read);
            if (!read) {
                // An order of no source: its save marks none of them ordered.
                ShowNotice(LastExecError);
                sources_.clear();
            }
            // With sources A and B the field gets the last number, "B", while the remarks list
            // both, "A B".
            if (!numbers.isEmpty()) EdoZam->setText(numbers.last());
            Mnotk->setPlainText(numbers.join(" "));
            CBnb->setCurrentIndex(basis == "B" ? 1 : 0);
            // Assembled lines are not stored yet, so closing the dialog should ask about them even
            // if the user changed nothing.
            dirty_ = !Lines.isEmpty();
        }
    }
    // Setting the index of CBnb in code does not emit activated, so the caption has to be brought
    // in line here.
    PanelPriceCaption();
    FillGrid();
    FilterGoods();
}

// Rebuilds the table and the totals from Lines. Row r of the table is element r of Lines, and
// ChangeLine and DeleteLine rely on that, so the table must not be sorted by itself.
void TFZamzAdd::FillGrid() {
    SGl->setRowCount(int(Lines.size()));
    for (int r = 0; r < Lines.size(); ++r) {
        const auto& l = Lines[r];
        // The value is the quantity at 3 places times the entered price at 2: 2.5 × 4.10 gives
        // 10.25. Cz is on the basis the line was priced on, so this column may be net or gross.
        const QStringList cells{l.Kod, l.Nazw, l.Kat, l.JM, FormatQuantity(l.il), FormatAmount(l.Cz),
                                FormatAmount(RoundTo(3, l.il) * RoundTo(2, l.Cz)),
                                FormatAmount(l.CN), FormatAmount(l.CB), l.NVat};
        // The table takes ownership of the item and deletes the one it replaces.
        for (int c = 0; c < cells.size(); ++c) SGl->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Without prices the price and value columns are hidden; the lines keep their prices.
    for (int c : {5, 6, 7, 8}) SGl->setColumnHidden(c, CBbc->isChecked());
    Ecena->setVisible(!CBbc->isChecked());
    Lc->setVisible(!CBbc->isChecked());
    double net = 0, gross = 0;
    for (const auto& l : Lines) {
        net += RoundTo(2, RoundTo(2, l.il) * RoundTo(2, l.CN));
        gross += RoundTo(2, RoundTo(2, l.il) * RoundTo(2, l.CB));
    }
    Lsum->setText("Netto: <b>" + FormatAmount(RoundTo(2, net)) + "</b>   Brutto: <b>" +
                  FormatAmount(SupplierOrderTotal(Lines)) + "</b>");
}

// Puts the query together from the filters in force and hands it to the goods list. A condition
// and its value are added in the same step, because the values are bound to the question marks by
// position.
void TFZamzAdd::FilterGoods() {
    QString sql = "SELECT ID, Kod, Nazw, Stan, Obr, Cz, Cd, Vat, NVat, JM, Kat, Wal, Mag, smin, smax, TU FROM " +
                  Tab("towary") + " WHERE Anul <> 'T'";
    QVariantList p;
    if (CBTU->currentIndex() == 0) sql += " AND TU = 'T'";
    // Obr is the quantity issued in the last analysed period, so a card with 40 in stock and 60
    // issued is listed. Cards that issued nothing hold -1 and drop out unless their stock is below
    // that.
    if (CBnisk->isChecked()) sql += " AND Stan < Obr";
    // A minimum of -1 is excluded expressly; a card with stock -2 would otherwise pass as being
    // below it.
    if (CBmin->isChecked()) sql += " AND Stan < smin AND smin <> -1";
    if (!CBgt->currentText().isEmpty()) {
        sql += " AND Gr = ?";
        p << CBgt->currentText();
    }
    if (!CBpr->currentText().isEmpty()) {
        sql += " AND Pr = ?";
        p << CBpr->currentText();
    }
    sql += " AND Stan < ?";
    // An emptied limit means the preset 99999, not 0, which would hide the cards in stock.
    p << (Es->text().trimmed().isEmpty() ? 99999.0 : VariantToFloat(Es->text()));
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        p << CBm->currentText();
    }
    const QString text = Eszt->text().trimmed();
    if (CBidx->currentIndex() == 1 && !text.isEmpty()) {
        sql += " AND " + LikeCI("Nazw");
        p << LikePattern(text);
    }
    // The sort column comes from this fixed list, in the order of the entries of CBidx, and qBound
    // covers an index of -1. Mag and ID at the end give cards with equal keys a steady order.
    static const char* const order[] = {"Kod", "Nazw", "Kat", "Stan"};
    Goods->SetQuery(sql + " ORDER BY " + order[qBound(0, CBidx->currentIndex(), 3)] + ", Mag, ID", p);
}

// By name the list is filtered; by code or catalogue number the selection just moves within the
// loaded rows. Sorted by stock there is no text to look for, so typing does nothing, and an
// unmatched text leaves the selection where it was.
void TFZamzAdd::SearchGoods() {
    const QString text = Eszt->text().trimmed();
    const int kind = CBidx->currentIndex();
    if (kind == 1) return FilterGoods();
    if (kind == 3 || text.isEmpty()) return;
    const int row = Goods->Locate(kind == 2 ? "Kat" : "Kod", text);
    if (row >= 0) DBGt->selectRow(row);
}

// Hiding the panel also ends the edit of a line. SaveLine does nothing while LineMode is empty, so
// whoever opens the panel must set the mode as well.
void TFZamzAdd::ShowPanel(bool show) {
    Pan->setVisible(show);
    if (!show) {
        LineMode.clear();
        LineId.clear();
        LineRow = -1;
    }
}

void TFZamzAdd::PanelPriceCaption() {
    static const char* const captions[] = {"Cena netto", "Cena brutto", "Cena dewiz."};
    Lc->setText(QString::fromUtf8(captions[qBound(0, CBnb->currentIndex(), 2)]));
}

// Fills the panel from a goods card for a new line. The card is read again by its ID, so the price
// is the present one and not that of the moment the list was loaded.
void TFZamzAdd::OpenLinePanel(int row) {
    // A zero or empty rate becomes 1 before it is used as a divisor.
    if (VariantRound4(Ekurs->text()) == 0) Ekurs->setText("1");
    if (MultiWarehouse == "T" && CBm->currentText().isEmpty()) return MH("Należy wskazać magazyn", CBm);
    const QString id = row >= 0 ? Goods->Id(row) : QString();
    TDataSet ds;
    if (id.isEmpty() ||
        !OpenQuery(ds, "SELECT Kod, Kat, Nazw, JM, NVat, Vat, Cz, Cd, Wal, Mag FROM " + Tab("towary") +
                           " WHERE ID = ?", {id}) ||
        ds.Eof())
        return ShowNotice("Nie wybrano pozycji kartoteki");
    Ekod->setText(ds.Str("Kod"));
    Ekat->setText(ds.Str("Kat"));
    Enazw->setText(ds.Str("Nazw"));
    SelectText(CBjm, ds.Str("JM"));
    // A card without a VAT label gets one from its percentage, 23 giving "23%"; SelectText adds it
    // if the list does not have it.
    const QString label = ds.Str("NVat").isEmpty() ? QString::number(ds.Float("Vat")) + "%" : ds.Str("NVat");
    SelectText(CBsv, label);
    panelMag_ = ds.Str("Mag");
    const double rate = VariantRound4(Ekurs->text());
    // For a card in zlotys and an order in HUF at 1.10 for 100 units, the divisor is 1.10 / 100 =
    // 0.011, so a card price of 22.00 is proposed as 2000.00.
    const TSupplierCardPrice price =
        SupplierCardPrice(PriceKind(), ds.Float("Cz"), ds.Float("Vat"), ds.Float("Cd"), ds.Str("Wal"),
                          CBwal->currentText(), rate, DocumentRateUnits());
    Ecena->setText(FormatAmount(price.price));
    Eil->setText("1");
    PanelPriceCaption();
    STwal->setText(CBwal->currentText());
    // The rate and the price before conversion are shown when one unit of the currency is not
    // worth exactly 1: 4.5 for 1 unit shows them, 1 for 1 or 100 for 100 hides them. The card's
    // own currency is not looked at here.
    const bool converted = RoundTo(4, rate) / DocumentRateUnits() != 1;
    STkur->setText(converted ? FormatGrouped4(rate) : QString());
    STcw->setText(converted ? FormatAmount(price.beforeRate) : QString());
    STkur->setVisible(converted);
    STcw->setVisible(converted);
    CBzapk->setChecked(false);
    ShowPanel(true);
    LineMode = "N";
    Eil->setFocus();
}

// Opens the panel for goods without a card. The quantity starts at 0, which SaveLine refuses, so
// the user has to enter one.
void TFZamzAdd::OpenEmptyPanel() {
    for (auto* e : {Ekod, Ekat, Enazw}) e->clear();
    Eil->setText("0");
    Ecena->setText("0");
    // Without a selected warehouse the line goes to "1", the same default a new line has.
    panelMag_ = CBm->currentText().isEmpty() ? QString("1") : CBm->currentText();
    CBzapk->setChecked(false);
    PanelPriceCaption();
    STwal->setText(CBwal->currentText());
    STkur->hide();
    STcw->hide();
    ShowPanel(true);
    // Mode "N" is enough to make SaveLine append, even if a line was being changed a moment ago
    // and LineRow and LineId still point at it.
    LineMode = "N";
    Ekod->setFocus();
}

// Opens the panel on an existing line, with the values of the order and not those of the goods
// card, so a price agreed for this order is not replaced.
void TFZamzAdd::ChangeLine(int row) {
    if (row < 0 || row >= Lines.size()) return ShowNotice("Nie wybrano pozycji");
    const auto& l = Lines[row];
    Ekod->setText(l.Kod);
    Ekat->setText(l.Kat);
    Enazw->setText(l.Nazw);
    SelectText(CBjm, l.JM);
    SelectText(CBsv, l.NVat);
    Ecena->setText(FormatAmount(RoundTo(2, l.Cz)));
    Eil->setText(FormatQuantity(l.il));
    panelMag_ = l.Mag;
    CBzapk->setChecked(false);
    PanelPriceCaption();
    STkur->hide();
    STcw->hide();
    ShowPanel(true);
    LineMode = "E";
    // The row and the ID are both remembered; SaveLine overwrites the line only if the two still
    // agree.
    LineId = l.ID;
    LineRow = row;
    Eil->setFocus();
}

// Checks the panel, builds the line and puts it into Lines. False means nothing was added and the
// panel keeps its input; true means the line is in memory, whether or not the save that may follow
// succeeds.
bool TFZamzAdd::SaveLine() {
    if (!Pan->isVisible() || LineMode.isEmpty()) return false;
    // Either of the two will do: goods without a code can be ordered by name.
    if (Ekod->text().trimmed().isEmpty() && Enazw->text().trimmed().isEmpty()) {
        MH("Podaj kod lub nazwę towaru", Ekod);
        return false;
    }
    if (!CheckNumberFields({Eil, Ecena})) return false;
    // The check comes after rounding to 3 places, so 0.0004 counts as 0 and is refused.
    const double il = VariantRound3(Eil->text());
    if (il <= 0) {
        MH("Podaj ilość", Eil);
        return false;
    }
    const bool change = LineMode == "E" && LineRow >= 0 && LineRow < Lines.size() &&
                        Lines[LineRow].ID == LineId;
    // A changed line starts as a copy of the old one and so keeps its ID, by which it remains the
    // same line. A new one gets its own ID.
    TSupplierOrderLine l = change ? Lines[LineRow] : TSupplierOrderLine{};
    if (!change) l.ID = NewRecordId("Z");
    l.Kod = Ekod->text().trimmed();
    l.Kat = Ekat->text().trimmed();
    l.Nazw = Enazw->text().trimmed();
    l.JM = CBjm->currentText();
    l.NVat = CBsv->currentText();
    l.VAT = VatPercentOfLabel(l.NVat);
    l.il = il;
    l.Wal = CBwal->currentText();
    l.Mag = panelMag_.isEmpty() ? QString("1") : panelMag_;
    // Works out both prices from the one typed: 100.00 net at 23% gives 123.00 gross, and 123.00
    // typed as gross gives 100.00 net. The VAT percent must be set before this call.
    PriceSupplierLine(l, VariantRound2(Ecena->text()), PriceKind());
    // The card is written at once, independently of the order, with the producer and group now
    // selected as filters of the goods list. If that fails the line is not added, so the user can
    // correct it or clear the box.
    if (CBzapk->isChecked()) {
        QString error;
        if (!WriteGoodsCardOfLine(l, CBpr->currentText(), CBgt->currentText(), &error)) {
            ShowNotice(error);
            return false;
        }
    }
    // A new line is appended even when its code is already in the order; quantities are not added
    // up here. This has to happen before ShowPanel(false), which clears LineRow.
    if (change) Lines[LineRow] = l;
    else Lines << l;
    dirty_ = true;
    ShowPanel(false);
    FillGrid();
    // An order opened for editing is saved after each change of a line. If that save is refused,
    // the change stays in Lines and dirty_ stays set, so closing will ask.
    if (OpenMode == "E") Save(false);
    Eszt->setFocus();
    return true;
}

// Takes the selected line out of memory; the stored row is dealt with by the save, which in mode
// "E" follows at once. The last line may be removed too, as Save(false) accepts a stored order
// without lines.
void TFZamzAdd::DeleteLine() {
    const int r = SGl->currentRow();
    if (r < 0 || r >= Lines.size()) return ShowNotice("Nie wybrano pozycji");
    if (AskYesNoDefaultNo("Usunąc pozycję " + Lines[r].Kod + " z zamówienia ?") != mrYes) return;
    Lines.removeAt(r);
    dirty_ = true;
    // The rows below have moved up, so an open panel could point at the wrong line; closing it
    // clears LineRow.
    ShowPanel(false);
    FillGrid();
    if (OpenMode == "E") Save(false);
}

// The analysis writes its result into the goods cards themselves, so the list is read again
// afterwards. The busy cursor and the message are taken away before a notice about a failure can
// appear.
void TFZamzAdd::AnalyseSales() {
    MH("Analizuje sprzedaż z " + QString::number(Eob->value()) + " dni ...", Banal);
    BusyCursorOn();
    const bool ok = RunReorderAnalysis(Eob->value(), QDate::currentDate());
    BusyCursorOff();
    HideMH();
    if (!ok) ShowNotice(LastExecError);
    FilterGoods();
}

// Takes the supplier's contact, terms and delivery address from the card with the typed alias.
// LastAlias is set first, even for an alias that is not found, so the lookup is not repeated each
// time the field loses the focus.
void TFZamzAdd::LoadSupplier() {
    LastAlias = Ealias->text();
    const QString alias = Ealias->text().trimmed();
    if (alias.isEmpty()) return;
    TDataSet c;
    if (!OpenQuery(c, "SELECT * FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> 'T'", {alias}) ||
        c.Eof())
        return;
    SupplierId = c.Str("ID");
    Email->setText(c.Str("Mail"));
    CBfp->setCurrentText(c.Str("Fp"));
    Edni->setText(QString::number(c.Int("Dni")));
    // With KAdr "T" the delivery address is put together from the K fields, the street on one line
    // and the postcode and town on the next; otherwise it is the text of AdrD. Either replaces
    // what stood in the field.
    if (c.Str("KAdr") == "T")
        Madr->setPlainText(c.Str("KUlic") + "\n" + c.Str("KKodP") + " " + c.Str("KMias"));
    else
        Madr->setPlainText(c.Str("AdrD"));
}

// Lets the user pick the supplier in TFKontrah, which leaves its choice in ChosenClient.
// Cancelling changes nothing.
void TFZamzAdd::ChooseSupplier() {
    QDialog* f = IsFormRegistered("TFKontrah") ? EnsureForm("TFKontrah") : nullptr;
    if (!f) return ShowNotice(NotAvailableText("TFKontrah"));
    SetField(f, "PickMode", "F");
    if (ShowModal(f) != QDialog::Accepted) return;
    SupplierId = ChosenClient.ID;
    Ealias->setText(ChosenClient.Alias);
    // Counts the alias as already loaded, so leaving the field does not read the card again over
    // the values set here.
    LastAlias = ChosenClient.Alias;
    Email->setText(ChosenClient.Mail);
    // A client without a payment form leaves both the form and the days on the order as they are.
    if (!ChosenClient.PaymentForm.isEmpty()) {
        CBfp->setCurrentText(ChosenClient.PaymentForm);
        Edni->setText(QString::number(ChosenClient.PaymentDays));
    }
    EdoZam->setFocus();
}

// Turns the rate round at 4 places: 4 becomes 0.25. Besides 0, a rate so large that its inverse
// rounds to 0 is refused: 1 / 25000 is 0.00004, which would leave a rate of 0.
void TFZamzAdd::InvertRate() {
    const double k = VariantRound4(Ekurs->text());
    const double inverted = k != 0 ? RoundTo(4, 1 / k) : 0;
    if (k == 0 || inverted == 0) return ShowNotice("Kurs " + FormatGrouped4(k) + " nie ma odwrotności");
    Ekurs->setText(FormatGrouped4(inverted));
}

// Offers the rates for the order's currency and its date of issue. The rate, its currency and its
// units are taken over together, because DocumentRateUnits applies the units only while that
// currency is selected.
void TFZamzAdd::ChooseRate() {
    QDialog* f = IsFormRegistered("TFwal") ? EnsureForm("TFwal") : nullptr;
    if (!f) return ShowNotice(NotAvailableText("TFwal"));
    SetField(f, "RequestedCurrency", CBwal->currentText());
    SetField(f, "RequestedDate", DateToStoredText(DTwy->date()));
    if (ShowModal(f) != QDialog::Accepted) return;
    Ekurs->setText(FormatGrouped4(VariantRound4(Field(f, "ChosenRate").toString())));
    rateUnitsCurrency_ = Field(f, "ChosenCurrency").toString();
    rateUnitsKept_ = RateUnits(Field(f, "ChosenUnits").toDouble());
    if (!rateUnitsCurrency_.isEmpty()) SelectText(CBwal, rateUnitsCurrency_);
}

// Handles the links of the form by the code each was built with: KU, RU, WU and OU. A new link
// needs its code both in the constructor and here.
void TFZamzAdd::LinkClicked(const QString& code) {
    if (code == "KU") return ChooseRate();
    if (code == "RU") {
        if (!Fkontrol) return;
        // No text also comes back when the user just cancels, so the notice is shown only if the
        // form for choosing texts is not registered.
        if (const auto t = Fkontrol->ChooseStoredText(kRemarksGroup, kRemarksCaption)) Mnotk->setPlainText(*t);
        else if (!IsFormRegistered("TFTeksty")) ShowNotice(NotAvailableText("TFTeksty"));
        return;
    }
    if (code == "WU") {
        if (Fkontrol) Fkontrol->SaveStoredText(kRemarksGroup, Mnotk->toPlainText(), kRemarksCaption);
        return;
    }
    if (code == "OU") {
        TFslowniki* s = IsFormRegistered("TFslowniki") ? EnsureFslowniki() : nullptr;
        if (!s) return ShowNotice(NotAvailableText("TFslowniki"));
        QString added;
        s->AddSignatory(added);
        // The list is filled again first, so that the new name is selected in the refreshed list.
        if (dane) dane->FillDictionaryCombo(CBos, "OU", QString(), true);
        if (!added.isEmpty()) SelectText(CBos, added);
    }
}

// Gathers the form into a request and stores it. final is the closing save: it needs lines and a
// supplier, marks the sources as ordered and closes the dialog. Without it the order is stored as
// it stands and the dialog stays open, as the preview and the saves after a line change need. On
// failure the form and its state remain untouched.
bool TFZamzAdd::Save(bool final) {
    if (!CheckNumberFields({Enr, Edni, Ekurs})) return false;
    // A first save needs at least one line, and so does the closing one. An intermediate save of a
    // stored order may be empty, or removing its last line could not be saved.
    if (Lines.isEmpty() && (!Saved || final)) {
        ShowNotice("Nie zapisano jeszcze pozycji");
        return false;
    }
    TSupplierOrderSave s;
    // Starting from the last known header keeps the values this form does not edit, such as Typ,
    // Rok and Mc.
    TSupplierOrderHeader h = header_;
    h.ID = OrderId;
    h.Ro = OrderKind;
    h.Rej = CBrej->currentText().remove(DocumentNumberSuffix);
    h.Dwy = DTwy->date().toString("yyyyMMdd");
    h.Tpl = DTpl->date().toString("yyyyMMdd");
    h.Alias = Ealias->text().trimmed();
    h.Mail = Email->text().trimmed();
    h.Fp = CBfp->currentText();
    h.Dni = int(VariantToFloat(Edni->text()));
    h.OsWy = CBos->currentText();
    h.Wal = CBwal->currentText();
    h.Kurs = VariantRound4(Ekurs->text());
    h.przel = DocumentRateUnits();
    // Foreign prices are stored as net, so only gross has a mark of its own.
    h.NB = CBnb->currentIndex() == 1 ? "B" : "N";
    h.Defn = CBbc->isChecked() ? "N" : "";
    h.Defni = CBjez->currentIndex();
    h.DkursD = EdoZam->text();
    h.AdrDo = Madr->toPlainText();
    h.Notk = Mnotk->toPlainText();
    const bool isNew = !Saved;
    const int typed = int(VariantToFloat(Enr->text()));
    s.isNew = isNew;
    s.stamp = stamp_;
    // An untouched proposal leaves the numbering to the save: with 15 proposed, 15 in the field
    // may be stored as 16 if another station took it meanwhile, while a typed 20 is kept. For a
    // stored order the field is not used; header_ still holds its number.
    s.numberByHand = isNew && typed != proposed_;
    if (s.numberByHand) {
        h.Nr = typed;
        h.NrR = Fkontrol ? Fkontrol->FormatFamilyNumber("ZZ", h.Rej, QString::number(typed), h.Mc, h.Rok)
                         : h.NrR;
    }
    s.header = h;
    s.lines = Lines;
    s.requireSupplier = final;
    // Intermediate saves leave the source documents unmarked, so abandoning the order after a
    // preview does not leave them shown as ordered.
    if (final && OpenMode == "ZAMS") s.sourceIds = sources_;
    const TSupplierOrderResult r = SaveSupplierOrder(s);
    if (!r) {
        // The supplier message is recognised by its exact wording, so that it can point at the
        // field. A change of that text in SaveSupplierOrder must be repeated here.
        if (r.message == "Nie wybrano dostawcy") MH(r.message, Ealias);
        else ShowNotice(r.message);
        return false;
    }
    // Takes over what was really stored, including the number given by the save. The new stamp is
    // essential: with the old one, the next save from this dialog would be refused as if another
    // station had written the order.
    header_ = r.header;
    stamp_ = r.stamp;
    OrderId = header_.ID;
    SupplierId = header_.IDk;
    // From here on a save updates the order and does not add a second one, and changes of date or
    // register no longer propose a number.
    Saved = true;
    dirty_ = false;
    Enr->setText(QString::number(header_.Nr));
    LNrR->setText(header_.NrR);
    if (final) accept();
    return true;
}

// Keys reach the dialog when the focused widget has not used them. F12 goes to the open panel
// first and otherwise saves without closing.
void TFZamzAdd::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F12:
        if (Pan->isVisible()) SaveLine();
        else Save(false);
        return;
    case Qt::Key_F3:
        Eszt->setFocus();
        return;
    case Qt::Key_F4:
        ChooseSupplier();
        return;
    case Qt::Key_F5:
        OpenEmptyPanel();
        return;
    // The first Escape closes just the panel. With no panel open the key goes on to QDialog, which
    // calls reject.
    case Qt::Key_Escape:
        if (Pan->isVisible()) {
            ShowPanel(false);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the line panel only from the goods table; elsewhere it is left to QDialog,
        // which finds no default button among the buttons made here.
        if (DBGt->hasFocus() && DBGt->currentIndex().isValid()) {
            OpenLinePanel(DBGt->currentIndex().row());
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// The Bkon button, Escape and closing the window all end here, so the question about unsaved lines
// is asked in one place. An order without lines closes without asking, and No is the preset
// answer.
void TFZamzAdd::reject() {
    if (dirty_ && !Lines.isEmpty() &&
        AskYesNoDefaultNo(Saved ? "Nie zapisano zmian, wyjść bez zapisu ?"
                                : "Nie zapisano zamówienia, wyjść bez zapisu ?") != mrYes)
        return;
    QDialog::reject();
}

}  // namespace trovela
