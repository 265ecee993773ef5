/*
 * Draws up an offer or a customer order in one dialog; the kind given to the constructor decides
 * which widgets exist. The caller sets OpenMode, with DocID or SourceID where needed, before the
 * window is shown, because showing it runs FormShow, which resets the state and loads, copies or
 * starts the document. A new document gets its header row in the database at once, so that lines
 * can refer to it. An accepted line dialog writes its line, then the grid, the totals and the
 * header are brought up to date in that order. Saving settles the number and ends the draft state,
 * while leaving without saving deletes the draft. The flags isNew_, Saved and closing_ carry this
 * state between the methods.
 */
#include "orders/OrderEditor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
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
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "orders/OrderLineDialogs.h"
#include "orders/OrderLinesModel.h"
#include "orders/TFwybWysFa.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Rounds to two decimals, for money amounts and discount percentages that are compared or handed
// on, so that a remainder such as 99.999999 against 100.00 does not decide the result.
double R2(double x) { return RoundTo(2, x); }

// The position in this list is what the header stores: Gather writes the index of CBjez to Defni
// and ShowHeader selects by it. Reordering the entries or inserting one in the middle would change
// the language of stored documents; a new language belongs at the end.
const char* kLanguages[] = {"Polskim",  "Angielskim",        "Niemieckim", "Francuskim", "Włoskim",
                            "Niemieckim-usługi", "Hiszpańskim", "Czeskim", "Słowackim"};

// One of the five text boxes of the first page. The suffix does double duty: after "R" or "W" it
// forms the link code that LinkClicked receives, and after "TEKST.OF" or "TEKST.ZS" it forms the
// key in the Pole column, so "PL" stands behind both "RPL" and "TEKST.ZSPL".
struct TextSlot {
    const char* suffix;
    const char* offerCaption;
    const char* orderCaption;
};
// The order must match the memos arrays in the constructor, LoadStoredTexts and LinkClicked (Mop,
// Mpl, Mte, Mtx, Mu), since they are walked with one shared index. Moving a row here alone would
// load and save texts under the wrong box.
const TextSlot kTexts[] = {
    {"OP", "oferty krótki opis", "zamówienia krótki opis"},
    {"PL", "oferty warunki płatności", "zamówienia warunki płatności"},
    {"TE", "oferty termin wykonania, dostawy", "zamówienia termin wykonania, dostawy"},
    {"TX", "oferty stały tekst", "zamówienia stały tekst"},
    {"UW", "oferty uwagi", "zamówienia uwagi"},
};

// A length of 0 leaves the default limit of QLineEdit in place. With a limit set, longer text is
// cut, also when it comes from setText and not from the keyboard.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QPlainTextEdit* Memo(QWidget* parent, const char* name, int height = 44) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setMaximumHeight(height);
    return m;
}

// Qt::MatchFixedString compares without regard to case. A text that is not in the list is put into
// an editable combo as typed text, while a fixed list keeps its present choice; nothing is ever
// added to the list itself.
void Select(QComboBox* c, const QString& text) {
    const int i = c->findText(text, Qt::MatchFixedString);
    if (i >= 0) c->setCurrentIndex(i);
    else if (c->isEditable()) c->setEditText(text);
}

}  // namespace

TOrderEditor::TOrderEditor(OrderKind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    // Widgets of the other kind are not created: CBtr, CBkraj, Edefn, Efak, CBpzam, CBzap, CBrez
    // and Mnk belong to the order, STnet and Bopcje to the offer. Code shared by both kinds has to
    // test these pointers or the kind before it uses them.
    const bool order = kind == OrderKind::Order;
    setWindowTitle(order ? "Zamówienie" : "Oferta");
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(3);

    // ---- top bar
    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(order ? " Zamówienie od odbiorcy" : " Oferta", this);
    title->setStyleSheet("font-weight: bold; font-size: 13px");
    bar->addWidget(title);
    CBr = new QComboBox(this);
    CBr->setObjectName("CBr");
    bar->addWidget(CBr);
    Enr = new QSpinBox(this);
    Enr->setObjectName("Enr");
    Enr->setRange(1, 99999999);
    bar->addWidget(Enr);
    STnrr = new QLabel(this);
    STnrr->setObjectName("STnrr");
    bar->addWidget(STnrr);
    bar->addWidget(new QLabel("Data", this));
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    DTwy->setCalendarPopup(true);
    bar->addWidget(DTwy);
    bar->addWidget(new QLabel("Wystawił (a)", this));
    CBou = new QComboBox(this);
    CBou->setObjectName("CBou");
    CBou->setEditable(true);
    bar->addWidget(CBou);
    bar->addWidget(new QLabel("Akwizycja", this));
    CBak = new QComboBox(this);
    CBak->setObjectName("CBak");
    bar->addWidget(CBak);
    if (order) {
        CBtr = new QCheckBox("Termin Real.", this);
        CBtr->setObjectName("CBtr");
        bar->addWidget(CBtr);
    } else {
        bar->addWidget(new QLabel("Złożono ofertę", this));
    }
    DT = new QDateEdit(QDate::currentDate(), this);
    DT->setObjectName("DT");
    DT->setCalendarPopup(true);
    bar->addWidget(DT);
    bar->addStretch();
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    bar->addWidget(Bkon);
    top->addLayout(bar);

    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    top->addWidget(PageC, 1);

    // ---- page 1: client, delivery, texts
    auto* p1 = new QWidget;
    auto* g1 = new QGridLayout(p1);
    g1->setVerticalSpacing(2);
    auto* client = new QGroupBox(" Klient ", p1);
    auto* gc = new QGridLayout(client);
    gc->setVerticalSpacing(2);
    ENIP = Edit(client, "ENIP", 50);
    Enipx = Edit(client, "Enipx", 5);
    Enipx->setMaximumWidth(40);
    Ealias = Edit(client, "Ealias", 50);
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    AttachAutoComplete(ENIP, &TFkontrol::SLnip);
    En1 = Edit(client, "En1", 200);
    Ekp = Edit(client, "Ekp", 50);
    Ekp->setMaximumWidth(70);
    Emi = Edit(client, "Emi", 50);
    Eul = Edit(client, "Eul", 50);
    Eos = Edit(client, "Eos", 50);
    Etel = Edit(client, "Etel", 50);
    Eem = Edit(client, "Eem", 50);
    CBregpes = new QComboBox(client);
    CBregpes->addItems({"Firma", "Os. fizyczna"});
    Ereg = Edit(client, "Ereg", 20);
    int r = 0;
    gc->addWidget(new QLabel("NIP", client), r, 0);
    gc->addWidget(Enipx, r, 1);
    gc->addWidget(ENIP, r, 2);
    Bszkli = new QPushButton("F3 - Szukaj", client);
    Bszkli->setObjectName("Bszkli");
    gc->addWidget(Bszkli, r, 3);
    ++r;
    gc->addWidget(new QLabel("Nazwa krótka", client), r, 0);
    gc->addWidget(Ealias, r, 1, 1, 2);
    Bzapkl = new QPushButton("Zapisz w Kartotece", client);
    Bzapkl->setObjectName("Bzapkl");
    gc->addWidget(Bzapkl, r, 3);
    ++r;
    gc->addWidget(new QLabel("Nazwa pełna", client), r, 0);
    gc->addWidget(En1, r, 1, 1, 3);
    ++r;
    gc->addWidget(new QLabel("Kod  Miejscowość", client), r, 0);
    gc->addWidget(Ekp, r, 1);
    gc->addWidget(Emi, r, 2, 1, 2);
    ++r;
    gc->addWidget(new QLabel("Ulica i nr", client), r, 0);
    gc->addWidget(Eul, r, 1, 1, 3);
    ++r;
    gc->addWidget(new QLabel("Nazwisko i Imię", client), r, 0);
    gc->addWidget(Eos, r, 1, 1, 3);
    ++r;
    gc->addWidget(new QLabel("Telefon", client), r, 0);
    gc->addWidget(Etel, r, 1, 1, 3);
    ++r;
    gc->addWidget(new QLabel("eMail", client), r, 0);
    gc->addWidget(Eem, r, 1, 1, 3);
    ++r;
    gc->addWidget(new QLabel("Regon / PESEL", client), r, 0);
    gc->addWidget(CBregpes, r, 1);
    gc->addWidget(Ereg, r, 2, 1, 2);
    if (order) {
        ++r;
        gc->addWidget(new QLabel("Kraj", client), r, 0);
        CBkraj = new QComboBox(client);
        CBkraj->setObjectName("CBkraj");
        CBkraj->setEditable(true);
        gc->addWidget(CBkraj, r, 1, 1, 3);
    }
    g1->addWidget(client, 0, 0, 2, 1);

    auto* delivery = new QGroupBox(" Dostawa ", p1);
    auto* gd = new QGridLayout(delivery);
    gd->setVerticalSpacing(2);
    gd->addWidget(new QLabel("Warunki dostawy", delivery), 0, 0);
    CBdo = new QComboBox(delivery);
    CBdo->setObjectName("CBdo");
    CBdo->setEditable(true);
    gd->addWidget(CBdo, 0, 1);
    gd->addWidget(new QLabel("Adres dostawy", delivery), 1, 0);
    Mad = Memo(delivery, "Mad", 40);
    gd->addWidget(Mad, 1, 1);
    if (order) {
        gd->addWidget(new QLabel("Nr wysyłki - Faktury", delivery), 2, 0);
        auto* h = new QHBoxLayout;
        Edefn = Edit(delivery, "Edefn", 50);
        Efak = Edit(delivery, "Efak", 40);
        h->addWidget(Edefn);
        h->addWidget(Efak);
        gd->addLayout(h, 2, 1);
        CBpzam = new QCheckBox("Potwierdzenie zamówienia", delivery);
        CBpzam->setObjectName("CBpzam");
        CBzap = new QCheckBox("ZAPŁACONO", delivery);
        CBzap->setObjectName("CBzap");
        auto* h2 = new QHBoxLayout;
        h2->addWidget(CBpzam);
        h2->addWidget(CBzap);
        gd->addLayout(h2, 3, 1);
    }
    HL = new TLinkLabel(delivery);
    HL->setObjectName("HL");
    HL->setText(HtmlLink("WD", "WD") + " " + HtmlLink("OU", "OU") + " " + HtmlLink("AK", "AK"));
    gd->addWidget(HL, 0, 2);
    g1->addWidget(delivery, 0, 1);

    auto* texts = new QGroupBox(" Teksty ", p1);
    auto* gt = new QGridLayout(texts);
    gt->setVerticalSpacing(1);
    Mop = Memo(texts, "Mop");
    Mpl = Memo(texts, "Mpl");
    Mte = Memo(texts, "Mte");
    Mtx = Memo(texts, "Mtx");
    Mu = Memo(texts, "Mu");
    // Same order as kTexts, whose suffixes give the links above each box their codes.
    QPlainTextEdit* memos[] = {Mop, Mpl, Mte, Mtx, Mu};
    const QStringList labels = {order ? "Krótki opis zamówienia" : "Krótki opis oferty",
                                "Warunki płatności", "Termin wykonania", "Stały tekst ",
                                order ? "Uwagi na zamówieniu" : "Uwagi na ofercie"};
    // The first four boxes get a third link, OK1 to OK4, which opens the text in the large window.
    // The notes box has none, and LinkClicked accepts just the digits 1 to 4.
    for (int i = 0; i < 5; ++i) {
        auto* links = new TLinkLabel(texts);
        links->setText(labels[i] + "  " + HtmlLink(QString("R") + kTexts[i].suffix, "wczytaj") +
                       "  " + HtmlLink(QString("W") + kTexts[i].suffix, "zapisz na stałe") +
                       (i < 4 ? "  " + HtmlLink("OK" + QString::number(i + 1), "Pokaż w dużym oknie")
                              : QString()));
        connect(links, &TLinkLabel::LinkClicked, this, &TOrderEditor::LinkClicked);
        gt->addWidget(links, i * 2, 0);
        gt->addWidget(memos[i], i * 2 + 1, 0);
    }
    g1->addWidget(texts, 1, 1);
    BklikPoz = new QPushButton("Wprowadź pozycje", p1);
    BklikPoz->setObjectName("BklikPoz");
    g1->addWidget(BklikPoz, 2, 1, Qt::AlignRight);
    PageC->addTab(p1, " 1. Ustalenia       ");

    // ---- page 2: lines and the goods card
    auto* p2 = new QWidget;
    auto* v2 = new QVBoxLayout(p2);
    auto* lb = new QHBoxLayout;
    BpozR = new QPushButton(order ? "F5 - Dodaj pozycję" : "F5 - Dodaj pozycję z ręki", p2);
    BpozR->setObjectName("BpozR");
    Bkart = new QPushButton("F6 - Dodaj pozycję z kartoteki", p2);
    Bkart->setObjectName("Bkart");
    lb->addWidget(BpozR);
    lb->addWidget(Bkart);
    lb->addStretch();
    v2->addLayout(lb);
    auto* split = new QSplitter(p2);
    v2->addWidget(split, 1);
    PanK = new QWidget(split);
    PanK->setObjectName("PanK");
    auto* vk = new QVBoxLayout(PanK);
    vk->setContentsMargins(0, 0, 0, 0);
    auto* k1 = new QHBoxLayout;
    k1->addWidget(new QLabel("F3 - Szukaj:", PanK));
    Esz = Edit(PanK, "Esz");
    k1->addWidget(Esz);
    CBidx = new QComboBox(PanK);
    CBidx->addItems({"wg kodu towaru", "wg nazwy towaru", "wg nr katalog."});
    k1->addWidget(CBidx);
    vk->addLayout(k1);
    auto* k2 = new QHBoxLayout;
    CBgr = new QComboBox(PanK);
    CBgr->setObjectName("CBgrk");
    CBmk = new QComboBox(PanK);
    CBmk->setObjectName("CBmk");
    CBprod = new QComboBox(PanK);
    CBprod->setObjectName("CBprod");
    CBrc = new QComboBox(PanK);
    CBrc->setObjectName("CBrck");
    k2->addWidget(CBgr);
    k2->addWidget(CBmk);
    k2->addWidget(CBprod);
    k2->addWidget(new QLabel("Cena", PanK));
    k2->addWidget(CBrc);
    vk->addLayout(k2);
    auto* k3 = new QHBoxLayout;
    CBusl = new QCheckBox("Usługi", PanK);
    CBusl->setChecked(true);
    CBzer = new QCheckBox("> 0", PanK);
    CBzer->setChecked(true);
    k3->addWidget(CBusl);
    k3->addWidget(CBzer);
    if (order) {
        CBrez = new QCheckBox("wolne", PanK);
        CBrez->setChecked(true);
        k3->addWidget(CBrez);
    }
    CBgrd = new QCheckBox("Grupa", PanK);
    CBgrd->setObjectName("CBgrd");
    k3->addWidget(CBgrd);
    BkaV = new QPushButton("Pokaż", PanK);
    BkaV->setObjectName("BkaV");
    BkaV->setToolTip("Pokaż pozycję kartoteki");
    k3->addWidget(BkaV);
    k3->addStretch();
    vk->addLayout(k3);
    auto* cardSplit = new QHBoxLayout;
    TVg = new QTreeWidget(PanK);
    TVg->setObjectName("TVg");
    TVg->setHeaderLabel(" Drzewko grup");
    TVg->setMaximumWidth(165);
    TVg->hide();
    cardSplit->addWidget(TVg);
    DBG = new QTableView(PanK);
    DBG->setObjectName("DBG");
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Card = new TSqlRowModel(this);
    Card->SetIdField("ID");
    DBG->setModel(Card);
    cardSplit->addWidget(DBG, 1);
    vk->addLayout(cardSplit, 1);
    // This width is for the card without the group tree; ShowGroupTree widens the panel when the
    // tree appears. The panel starts hidden and its list is not queried until ToggleCard shows it.
    PanK->setFixedWidth(420);
    PanK->hide();
    SG = new QTableView(split);
    SG->setObjectName("SG");
    Lines = new TOrderLinesModel(kind, this);
    SG->setModel(Lines);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* links = new TLinkDelegate(SG);
    // These columns draw links, and a click arrives in GridLink as a code that holds the action
    // and the line ID. A further clickable column needs the delegate too, or its links will not
    // respond.
    for (int c : {TOrderLinesModel::Lp, TOrderLinesModel::Name, TOrderLinesModel::Prices,
                  TOrderLinesModel::Discount, TOrderLinesModel::Actions})
        SG->setItemDelegateForColumn(c, links);
    connect(links, &TLinkDelegate::LinkClicked, this,
            [this](const QString& code, const QModelIndex&) { GridLink(code); });
    SG->horizontalHeader()->setSectionResizeMode(TOrderLinesModel::Name, QHeaderView::Stretch);
    // One width for each column of TOrderLinesModel, in the order of its enum. The 0 stands at the
    // name column, which stretches over the remaining space and so gets no fixed width.
    const int widths[] = {30, 0, 60, 85, 80, order ? 70 : 60, 55, 40};
    for (int c = 0; c < TOrderLinesModel::ColumnCount; ++c)
        if (widths[c] > 0) SG->setColumnWidth(c, widths[c]);
    SG->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    PageC->addTab(p2, " 2. Pozycje ");

    // ---- bottom bar
    auto* bottom = new QHBoxLayout;
    auto* sums = new QGroupBox(order ? " Podsumowanie w cenach brutto " : " Podsumowanie  ", this);
    auto* gs = new QGridLayout(sums);
    gs->setVerticalSpacing(1);
    STbru = new QLabel("0,00", sums);
    STbru->setObjectName("STbru");
    STr = new QLabel("0,00", sums);
    STr->setObjectName("STr");
    STbr0 = new QLabel("0,00", sums);
    STbr0->setObjectName("STbr0");
    STbr0->hide();
    gs->addWidget(new QLabel("Brutto", sums), 0, 0);
    gs->addWidget(STbru, 0, 1);
    if (!order) {
        STnet = new QLabel("0,00", sums);
        STnet->setObjectName("STnet");
        gs->addWidget(new QLabel("Netto", sums), 0, 2);
        gs->addWidget(STnet, 0, 3);
    }
    gs->addWidget(new QLabel("Rabat", sums), 1, 0);
    gs->addWidget(STr, 1, 1);
    EprRab = Edit(sums, "EprRab");
    MakeNumberField(EprRab);
    EprRab->setMaximumWidth(60);
    gs->addWidget(new QLabel("Rabat %", sums), 2, 0);
    gs->addWidget(EprRab, 2, 1);
    auto* przelicz = new TLinkLabel(HtmlLink("przelicz", "przelicz"), sums);
    przelicz->setObjectName("LliczR");
    connect(przelicz, &TLinkLabel::LinkClicked, this, [this] { LliczRAnchorClick(); });
    gs->addWidget(przelicz, 2, 2);
    bottom->addWidget(sums);

    auto* opts = new QGridLayout;
    CBNB = new QComboBox(this);
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"netto", "brutto"});
    CBjez = new QComboBox(this);
    CBjez->setObjectName("CBjez");
    for (const char* l : kLanguages) CBjez->addItem(QString::fromUtf8(l));
    CBwal = new QComboBox(this);
    CBwal->setObjectName("CBwal");
    CBwal->setEditable(true);
    Ekur = Edit(this, "Ekur");
    MakeNumberField(Ekur);
    Ekur->setMaximumWidth(70);
    B1xkurs = new QPushButton("1/x", this);
    B1xkurs->setObjectName("B1xkurs");
    auto* kursy = new TLinkLabel(HtmlLink("KU", "kursy"), this);
    kursy->setObjectName("HLkur");
    connect(kursy, &TLinkLabel::LinkClicked, this, [this] { ChooseRate(); });
    Ecm = Edit(this, "Ecm");
    MakeNumberField(Ecm);
    Ecm->setMaximumWidth(40);
    opts->addWidget(new QLabel("Ceny", this), 0, 0);
    opts->addWidget(CBNB, 0, 1);
    opts->addWidget(new QLabel("Język", this), 0, 2);
    opts->addWidget(CBjez, 0, 3);
    opts->addWidget(new QLabel("Waluta", this), 1, 0);
    opts->addWidget(CBwal, 1, 1);
    opts->addWidget(Ekur, 1, 2);
    opts->addWidget(B1xkurs, 1, 3);
    opts->addWidget(kursy, 1, 4);
    opts->addWidget(new QLabel("Zdjęcie", this), 2, 0);
    opts->addWidget(Ecm, 2, 1);
    opts->addWidget(new QLabel("cm", this), 2, 2);
    bottom->addLayout(opts);

    GBopcje = new QGroupBox(order ? " Wydruk " : "Opcje wydruku  - Pokaż na ofercie  ", this);
    auto* go = new QGridLayout(GBopcje);
    go->setVerticalSpacing(1);
    const QStringList flagNames =
        order ? QStringList{"Pokaż VAT", "Pokaż Rabat", "Pokaż Ceny"}
              : QStringList{"VAT", "Rabat", "Brutto", "Akwizytora", "Oferta przyjęta przez klienta",
                            "Netto", "SUMA"};
    // Four boxes go into a column before the next one starts: index 3 lands in row 3 of column 0,
    // index 4 in row 0 of column 1. The index is also the position in TPrintFlags, so the names
    // must keep their order.
    for (int i = 0; i < flagNames.size(); ++i) {
        Flag[i] = new QCheckBox(flagNames[i], GBopcje);
        go->addWidget(Flag[i], i % 4, i / 4);
    }
    // The order confirmation box sits in the delivery group but is stored as the fourth print
    // flag. Through this alias the flag loops in ShowHeader and Gather read and write it along
    // with the others. Flag[4] to Flag[6] get no widget for an order, hence the null tests in
    // those loops.
    if (order) Flag[3] = CBpzam;
    bottom->addWidget(GBopcje);
    if (!order) {
        GBopcje->hide();
        Bopcje = new QPushButton("Opcje", this);
        Bopcje->setObjectName("Bopcje");
        connect(Bopcje, &QPushButton::clicked, this,
                [this] { GBopcje->setVisible(!GBopcje->isVisible()); });
        bottom->addWidget(Bopcje);
        // Remembers the last choice for this tick in the ini file; FormShow reads it back as the
        // starting value of the next offer. The clicked signal reacts to the user alone, so
        // filling the form from a stored offer does not change the remembered choice.
        connect(Flag[4], &QCheckBox::clicked, this, [this](bool on) {
            if (Fkontrol) Fkontrol->LMDIni().WriteString("PARAM", "PRZYJOF", on ? "T" : "N");
        });
    } else {
        Mnk = Memo(this, "Mnk", 50);
        Mnk->setPlaceholderText("Notatka wewnętrzna");
        bottom->addWidget(Mnk);
    }
    bottom->addStretch();
    Bfak = new QPushButton("Wystaw fakturę", this);
    Bfak->setObjectName("Bfak");
    bottom->addWidget(Bfak);
    Bdru = new QPushButton("F11 - Podgląd", this);
    Bdru->setObjectName("Bdru");
    Bzap = new QPushButton("F12 - Zapisz", this);
    Bzap->setObjectName("Bzap");
    bottom->addWidget(Bdru);
    bottom->addWidget(Bzap);
    top->addLayout(bottom);

    // ---- handlers
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(true); });
    connect(Bdru, &QPushButton::clicked, this, [this] { BdruClick(); });
    connect(Bfak, &QPushButton::clicked, this, [this] { IssueInvoice(); });
    connect(BklikPoz, &QPushButton::clicked, this, [this] { PageC->setCurrentIndex(1); });
    connect(BpozR, &QPushButton::clicked, this, [this] { BpozRClick(); });
    connect(Bkart, &QPushButton::clicked, this, [this] { ToggleCard(); });
    connect(Bszkli, &QPushButton::clicked, this, [this] { ChooseClient(); });
    connect(Bzapkl, &QPushButton::clicked, this, [this] {
        if (Ealias->text().trimmed().isEmpty()) {
            MH("Aby zapisać do kartoteki klientów należy nadać nazwę skróconą", Ealias);
            return;
        }
        SaveClientCard();
    });
    connect(HL, &TLinkLabel::LinkClicked, this, &TOrderEditor::LinkClicked);
    // Replaces the rate by its reciprocal at four decimals, so 4.25 becomes 0.2353. A rate of 0
    // cannot be inverted and a rate of 1 gives itself; both get a notice and leave the field as it
    // is.
    connect(B1xkurs, &QPushButton::clicked, this, [this] {
        const double k = VariantRound4(Ekur->text());
        const double inverted = k != 0 ? RoundTo(4, 1 / k) : 0;
        if (k == 0 || inverted == k) {
            ShowNotice("Kurs " + FormatGrouped4(k) + " nie zmienia się po odwróceniu");
            return;
        }
        Ekur->setText(FormatGrouped4(inverted));
    });
    // editingFinished comes on Enter and again on leaving the field. The comparison with the last
    // looked-up text stops a second lookup, which would overwrite client details the user has
    // meanwhile corrected by hand.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (Ealias->text() != lookedAlias_) LookupClient(true);
    });
    connect(ENIP, &QLineEdit::editingFinished, this, [this] {
        if (ENIP->text() != lookedNip_) LookupClient(false);
    });
    // textEdited fires for typing only, so filling the form from a record or a client card does
    // not start the town lookup. It begins at the fifth character, and the focus jumps on to the
    // street only when a town was found.
    connect(Ekp, &QLineEdit::textEdited, this, [this] {
        if (Ekp->text().size() > 4 && dane) {
            const QString town = dane->LookupPostalCodeCity(Ekp->text());
            Emi->setText(town);
            if (!town.isEmpty()) Eul->setFocus();
        }
    });
    connect(CBr, qOverload<int>(&QComboBox::activated), this, [this] { ProposeNumber(); });
    // A new day within the same month keeps the number. A new month or year asks for a fresh one,
    // because rok_ and mc_ take part in the number text.
    connect(DTwy, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        if (d.toString("yyyy") != rok_ || d.toString("MM") != mc_) ProposeNumber();
    });
    // Only a change made while the field has the focus counts as a number chosen by hand. That
    // choice goes to the save as numberByHand, so values set by the program must not raise the
    // flag.
    connect(Enr, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (!Enr->hasFocus()) return;
        numberByHand_ = true;
        STnrr->setText(DocumentNumberText());
    });
    // The search waits for a pause in the typing.
    auto* searchTimer = new QTimer(this);
    // Each keystroke restarts the single-shot timer, so the search runs 250 ms after the last one
    // and not once for every letter.
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(250);
    connect(searchTimer, &QTimer::timeout, this, [this] { SearchTyped(); });
    connect(Esz, &QLineEdit::textEdited, searchTimer, qOverload<>(&QTimer::start));
    Esz->installEventFilter(this);
    // CBrez exists for an order only, so the list can hold a null pointer here.
    for (QCheckBox* c : {CBusl, CBzer, CBrez})
        if (c) connect(c, &QCheckBox::clicked, this, [this] { FilterGoodsCard(); });
    for (QComboBox* c : {CBgr, CBmk, CBprod, CBidx, CBrc})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this] { FilterGoodsCard(); });
    connect(DBG, &QTableView::doubleClicked, this, [this] { AddLineFromCard(); });
    connect(CBgrd, &QCheckBox::clicked, this, [this](bool on) {
        ShowGroupTree(on);
        if (dane) dane->SaveSetting("GRD", on ? "T" : "N", "0");
    });
    // A click on a top-level node selects the first entry of the group combo. A node whose role
    // value is 1 selects the group of the same name, with max turning the -1 of an unknown name
    // into the first entry. Other nodes leave the filter alone and skip the query.
    connect(TVg, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->parent()) CBgr->setCurrentIndex(0);
        else if (item->data(0, kGroupTreeImageRole).toInt() == 1)
            CBgr->setCurrentIndex(std::max(0, CBgr->findText(item->text(0))));
        else
            return;
        FilterGoodsCard();
    });
    connect(BkaV, &QPushButton::clicked, this, [this] {
        const QString id = Card->Id(DBG->currentIndex().row());
        if (id.isEmpty()) {
            ShowNotice("Nie wybrano pozycji kartoteki");
            return;
        }
        QDialog* f = IsFormRegistered("TFtowarAdd") ? EnsureForm("TFtowarAdd") : nullptr;
        if (!f) {
            ShowNotice(NotAvailableText("TFtowarAdd"));
            return;
        }
        SetField(f, "OpenMode", "E");
        SetField(f, "GoodsID", id);
        if (ShowModal(f) == QDialog::Accepted) FilterGoodsCard();
    });
    // Both the document totals and the price column of the card depend on the net or gross choice,
    // so both are worked out again.
    connect(CBNB, qOverload<int>(&QComboBox::activated), this, [this] {
        RecalcTotals();
        FilterGoodsCard();
    });

    // The price and stock columns are computed from widgets of this window each time a cell is
    // drawn, not stored in the query. They therefore follow the price level, the currency, the
    // rate and the "wolne" tick without a change to the SQL.
    QList<TColumn> cols;
    cols << TColumn{"Kod", "Kod / Nazwa towaru", 190, Qt::AlignLeft | Qt::AlignVCenter, {},
                    [](const TSqlRow& row) { return row.Str("Kod") + "\n" + row.Str("Nazw"); }};
    cols << TColumn{"CN1", "Cena", 70, Qt::AlignRight | Qt::AlignVCenter, {},
                    [this](const TSqlRow& row) {
                        // The price level is counted from 1 in the column names: with "brutto"
                        // chosen and the second level selected, the column read is CB2, with
                        // "netto" CN2. max covers a combo with nothing selected, whose index is
                        // -1.
                        const int k = std::max(0, CBrc->currentIndex()) + 1;
                        const bool gross = CBNB->currentIndex() == 1;
                        const double p = row.Float(QString(gross ? "CB" : "CN") + QString::number(k));
                        return FormatAmount(CardPriceInDocument(
                            RoundTo(2, p), row.Str("Wal"), LatestCurrencyRate(row.Str("Wal")),
                            CBwal->currentText(), VariantRound4(Ekur->text()),
                            CurrencyUnits(row.Str("Wal")), DocumentRateUnits()));
                    }};
    cols << TColumn{"Stan", "Stan", 60, Qt::AlignRight | Qt::AlignVCenter, {},
                    [this](const TSqlRow& row) {
                        // With "wolne" ticked the column shows the stock less the reserved
                        // quantity, in brackets to tell it from the plain stock: 10 in stock with
                        // 3 reserved reads "( 7 )". Both are rounded to three decimals before the
                        // subtraction.
                        if (CBrez && CBrez->isChecked())
                            return "( " +
                                   FormatQuantity(RoundTo(3, row.Float("Stan")) -
                                                  RoundTo(3, row.Float("Rez"))) +
                                   " )";
                        return FormatQuantity(row.Float("Stan"));
                    }};
    Card->SetColumns(cols);
    resize(1340, 720);
    // An offer window fills its combos once, here. An order window fills them in FormShow, at each
    // opening, so filling them here as well would be double work.
    if (!order) LoadDictionaries();
}

TOrderEditor::~TOrderEditor() = default;

// Built from rok_ and mc_, not from the date field, so the two must be set before this is called.
// ProposeNumber takes them from the date and ShowHeader from the stored record.
QString TOrderEditor::DocumentNumberText() const {
    return FormatOrderNumberOf(kind_, CBr->currentText(), Enr->value(), rok_, mc_);
}

// Fills the combos and puts the user's defaults into them. It has to run before ShowHeader or
// CopyFromOffer, because those select stored values in the lists and must have the last word over
// the defaults.
void TOrderEditor::LoadDictionaries() {
    const QString nbo = Settings().Text("NBO", "N");
    CBNB->setCurrentIndex(nbo == "B" ? 1 : 0);
    CBrc->clear();
    // An order offers four price levels, an offer three. The entry's index is passed on as the
    // price level, so the names must stay in level order.
    const int levels = kind_ == OrderKind::Order ? 4 : 3;
    const QString names[] = {PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name};
    for (int i = 0; i < levels; ++i) {
        CBrc->addItem(names[i]);
        CBrc->setItemData(i, RowColourChoices[i], Qt::BackgroundRole);
    }
    // The part above needs settings only; everything below reads dictionaries through dane and is
    // left out when that is not there.
    if (!dane) return;
    dane->FillDictionaryCombo(CBwal, "SW");
    dane->FillDictionaryCombo(CBak, "AK", {}, true);
    const QString agent = Settings().Text("AKWUZ" + CurrentUserAlias);
    if (!agent.isEmpty()) Select(CBak, agent);
    dane->FillDictionaryCombo(CBdo, "WD", {}, true);
    dane->FillDictionaryCombo(CBou, "OU");
    if (!CurrentUserSignatory.isEmpty()) Select(CBou, CurrentUserSignatory);
    dane->FillDictionaryCombo(CBmk, "MG");
    CBmk->setVisible(MultiWarehouse == "T");
    dane->FillDictionaryCombo(CBgr, "GT", {}, true);
    dane->FillDictionaryCombo(CBprod, "PR", {}, true);
    if (CBkraj) dane->FillDictionaryCombo(CBkraj, "KR", {}, true);
    // An empty currency would be stored in the header as it is, so the domestic one is filled in
    // when the dictionary gave no choice.
    if (CBwal->currentText().isEmpty()) CBwal->setEditText(DomesticCurrency);
    CBidx->setCurrentIndex(Settings().N1("KAIDX") == 1 ? 1 : 0);
}

// ---- opening ---------------------------------------------------------------------------------

void TOrderEditor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window brought back from the task bar keeps its document.
    if (!e->spontaneous()) FormShow();
}

// Runs at every opening, since one window object serves document after document. Everything the
// previous document left behind is cleared first: fields, lines, the remembered client lookups, a
// failed line read and the paid state. Only then does OpenMode decide: "E" loads DocID, "OF" makes
// an order from the offer SourceID, and other values start a new document.
void TOrderEditor::FormShow() {
    // Forgets the rate units of the previous document; otherwise DocumentRateUnits would apply
    // them here whenever the currency happened to be the same.
    rateUnitsCurrency_.clear();
    const bool order = kind_ == OrderKind::Order;
    if (order) LoadDictionaries();
    closing_ = false;
    Saved = true;
    numberByHand_ = false;
    lookedAlias_.clear();
    lookedNip_.clear();
    ClientID.clear();
    Lines->Clear();
    linesError_.clear();
    for (QLineEdit* e : {ENIP, Enipx, Ealias, En1, Ekp, Emi, Eul, Eos, Etel, Eem, Ereg}) e->clear();
    for (QPlainTextEdit* m : {Mop, Mpl, Mte, Mtx, Mu, Mad}) m->clear();
    if (order) {
        Mnk->clear();
        Edefn->clear();
        Efak->clear();
        CBtr->setChecked(false);
        CBzap->setChecked(false);
        Flag[0]->setChecked(Settings().Text("ZAMVAT", "T") == "T");
        Flag[1]->setChecked(true);
        Flag[2]->setChecked(true);
        CBpzam->setChecked(false);
    } else {
        Flag[0]->setChecked(Settings().Text("ZAMVAT", "T") == "T");
        Flag[1]->setChecked(true);
        Flag[2]->setChecked(true);
        Flag[3]->setChecked(true);
        Flag[4]->setChecked(!Fkontrol ||
                            Fkontrol->LMDIni().ReadString("PARAM", "PRZYJOF", "T") == "T");
        Flag[5]->setChecked(true);
        Flag[6]->setChecked(true);
    }
    paidWritten_ = false;
    DTwy->setDate(QDate::currentDate());
    DT->setDate(QDate::currentDate());
    EprRab->setText(FormatAmount(0));
    Ekur->setText(FormatGrouped4(1));
    Ecm->setText("3");
    CBjez->setCurrentIndex(0);
    PageC->setCurrentIndex(0);
    if (dane) dane->FillRegisterCombo(CBr, OrderRegisterKind(kind_));
    // A document cannot be numbered without a register. If none is found, one is requested under
    // the name of the document kind, and that name is entered in the combo by hand so there is
    // something to select.
    if (CBr->count() == 0) {
        if (dane) dane->EnsureDocumentRegister(OrderRegisterKind(kind_), OrderRegisterKind(kind_));
        CBr->clear();
        CBr->addItem(OrderRegisterKind(kind_));
    }
    if (OpenMode.isEmpty()) OpenMode = "N";
    // True for an order made from an offer as well. While it is true the number may still change
    // and the change right is not asked for; a successful save turns it off.
    isNew_ = OpenMode != "E";
    Enr->setEnabled(true);
    RecalcTotals();

    if (OpenMode == "E") {
        // An existing document is shown and nothing is written, no number is proposed and no
        // stored texts are loaded. Header before lines matters: the totals need the net or gross
        // choice that ShowHeader sets.
        TOrderHeader h;
        if (!LoadOrderHeader(DocID, h)) {
            ShowNotice(order ? "Nie znaleziono zamówienia" : "Nie znaleziono oferty");
            return;
        }
        ShowHeader(h);
        ReadLines();
        RecalcTotals();
        return;
    }
    // The ID is given before anything is stored, because lines refer to the header through it. The
    // prefix tells the origin: "ZO" for an order from an offer, "Z" for an order, "O" for an
    // offer.
    DocID = NewRecordId(OpenMode == "OF" ? "ZO" : (order ? "Z" : "O"));
    // Earlier drafts are removed before this document writes its own header, so its own row cannot
    // be among them. A failure is reported but does not stop the new document.
    const TDraftDrop dropped = DeleteUserDrafts(kind_);
    if (!dropped) ShowNotice(LastExecError);
    ProposeNumber();
    if (OpenMode == "OF") {
        CopyFromOffer();
    } else {
        // The stored texts come before the client lookup, which fills in the payment terms only if
        // that box is still empty. A stored payment text therefore wins over the terms on the
        // client's card.
        LoadStoredTexts();
        if (!order && !ClientAlias.isEmpty()) {
            Ealias->setText(ClientAlias);
            LookupClient(true);
        }
        // Puts the draft header into the database right away, so that lines entered from now on
        // have a document to belong to. The first write also turns Saved off, which makes closing
        // ask about the document.
        WriteHeader();
    }
    Eos->setFocus();
}

// Takes the year and month from the document date and, for a new document, the next number of the
// selected register. A stored document keeps its number whatever the date. The signal blocker and
// the reset of numberByHand_ keep a proposed number from passing for one typed by the user.
void TOrderEditor::ProposeNumber() {
    const QDate d = DTwy->date();
    rok_ = d.toString("yyyy");
    mc_ = d.toString("MM");
    if (!isNew_) return;
    const DocumentNumber n = ProposeOrderNumber(kind_, CBr->currentText(), d);
    const QSignalBlocker block(Enr);
    Enr->setValue(n.Nr > 0 ? n.Nr : 1);
    numberByHand_ = false;
    STnrr->setText(DocumentNumberText());
}

// Fills the text boxes of a new document from the texts stored for its kind. Rows come in order of
// ID: the first one fills an empty box, later ones replace it only if marked "T" in Nazw. With A
// unmarked, B marked and C unmarked, the box ends with B. If the query fails the boxes stay empty.
void TOrderEditor::LoadStoredTexts() {
    const QString group = kind_ == OrderKind::Offer ? "TEKST.OF" : "TEKST.ZS";
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Pole, Nazw, Nazw4 FROM " + Tab("defs") +
                       " WHERE Pole LIKE ? AND Anul <> ? ORDER BY ID",
                   {group + "%", QString("T")}))
        return;
    QPlainTextEdit* memos[] = {Mop, Mpl, Mte, Mtx, Mu};
    for (; !ds.Eof(); ds.Next())
        for (int i = 0; i < 5; ++i)
            if (ds.Str("Pole") == group + kTexts[i].suffix &&
                (memos[i]->toPlainText().isEmpty() || ds.Str("Nazw") == "T"))
                memos[i]->setPlainText(ds.Str("Nazw4"));
}

// Signals are blocked because a changed date would otherwise run ProposeNumber and replace the
// stored year and month by those of the date.
void TOrderEditor::ShowHeader(const TOrderHeader& h) {
    const QSignalBlocker b1(CBr), b2(Enr), b3(DTwy);
    Select(CBr, h.Rej);
    Enr->setValue(std::max(1, h.Nr));
    // Year and month come from the record and not from the date, so the number text keeps matching
    // the number the document was given.
    rok_ = h.Rok;
    mc_ = h.Mc;
    STnrr->setText(h.NrR);
    // A missing or unreadable date is shown as today, since the date field cannot be empty.
    DTwy->setDate(StoredDateToDate(h.DWy).date().isValid() ? StoredDateToDate(h.DWy).date()
                                                           : QDate::currentDate());
    const QDate dt = StoredDateToDate(h.Data).date();
    // For an order an empty stored date means that no deadline was agreed, and the tick carries
    // this. The date field shows today in that case, but Gather stores it only while the box is
    // ticked.
    if (CBtr) CBtr->setChecked(!h.Data.isEmpty());
    DT->setDate(dt.isValid() ? dt : QDate::currentDate());
    const TPrintFlags f = ReadPrintFlags(h.isV, kind_);
    for (int i = 0; i < 7; ++i)
        if (Flag[i]) Flag[i]->setChecked(f.flag[i]);
    Ecm->setText(VariantToCommaNumber(f.height));
    Select(CBwal, h.Wal);
    // A stored rate of 0 is shown as 1 for an order; an offer shows it unchanged.
    Ekur->setText(FormatGrouped4(kind_ == OrderKind::Order && h.Kurs == 0 ? 1 : h.Kurs));
    // Keeps the number of units the stored rate was quoted for, together with its currency.
    // DocumentRateUnits then uses it in place of the present dictionary value as long as the
    // currency is not changed.
    rateUnitsCurrency_ = h.Wal;
    rateUnitsKept_ = RateUnits(h.przel);
    // An index outside the present language list falls back to the first language.
    CBjez->setCurrentIndex(h.Defni >= 0 && h.Defni < CBjez->count() ? h.Defni : 0);
    CBNB->setCurrentIndex(h.NB == "B" ? 1 : 0);
    ClientID = h.IDk;
    Ealias->setText(h.Alias);
    ENIP->setText(h.NIP);
    Enipx->setText(h.NIPx);
    // The name is stored in two columns but edited in one field. Gather writes it back whole into
    // Nazw and empties Nazw2; if it left Nazw2 filled, the second part would be appended again at
    // the next opening.
    En1->setText((h.Nazw + (h.Nazw2.isEmpty() ? QString() : " " + h.Nazw2)).trimmed());
    Ekp->setText(h.KodP);
    Emi->setText(h.Mias);
    Eul->setText(h.Ulic);
    Eos->setText(h.Os);
    Etel->setText(h.T1);
    Eem->setText(h.Mail);
    Ereg->setText(h.Reg);
    CBregpes->setCurrentIndex(h.REGPES != 0 ? 1 : 0);
    Select(CBdo, h.WarDo);
    Mad->setPlainText(h.AdrDo);
    Select(CBou, h.Oswy);
    Select(CBak, h.OW);
    EprRab->setText(FormatAmount(h.PrRab));
    Mop->setPlainText(h.Opis);
    Mpl->setPlainText(h.Plat);
    Mte->setPlainText(h.Term);
    Mtx->setPlainText(h.Tekst);
    Mu->setPlainText(h.UW);
    if (kind_ == OrderKind::Order) {
        // Marks the stored short name as already looked up, so leaving the unchanged field does
        // not replace the order's client details with those now on the card.
        lookedAlias_ = h.Alias;
        Select(CBkraj, h.Kraj);
        Edefn->setText(h.Defn);
        Efak->setText(h.Fak);
        // Ticked means paid in full; a part paid (an advance) leaves it clear and stays as paid.
        CBzap->setChecked(R2(h.Zap) != 0 && R2(h.Zap) >= R2(h.Wart));
        Mnk->setPlainText(h.Notk);
    }
    // Remembers whether the tick stood when the order was opened. PaidNow needs this to tell a
    // payment taken back from a box that was clear all along.
    paidWritten_ = CBzap && CBzap->isChecked();
}

void TOrderEditor::CopyFromOffer() {
    TOrderHeader o;
    // Cleared first, so that a value from an earlier offer cannot reach the save when this one
    // does not load.
    offerSeenOrder_.reset();
    if (!LoadOrderHeader(SourceID, o)) return;
    // The offer's link to an order as it was when read. BzapClick hands it to SaveOrderDocument
    // with the ID of the offer.
    offerSeenOrder_ = o.Zam;
    ClientID = o.IDk;
    Ealias->setText(o.Alias);
    ENIP->setText(o.NIP);
    Enipx->setText(o.NIPx);
    En1->setText((o.Nazw + (o.Nazw2.isEmpty() ? QString() : " " + o.Nazw2)).trimmed());
    Ekp->setText(o.KodP);
    Emi->setText(o.Mias);
    Eul->setText(o.Ulic);
    Eem->setText(o.Mail);
    Etel->setText(o.T1);
    Eos->setText(o.Os);
    CBNB->setCurrentIndex(o.NB == "B" ? 1 : 0);
    EprRab->setText(FormatAmount(o.PrRab));
    Select(CBwal, o.Wal);
    Ekur->setText(FormatGrouped4(o.Kurs == 0 ? 1 : o.Kurs));
    rateUnitsCurrency_ = o.Wal;
    rateUnitsKept_ = RateUnits(o.przel);
    Mop->setPlainText(o.Opis);
    Mpl->setPlainText(o.Plat);
    Mte->setPlainText(o.Term);
    Mtx->setPlainText(o.Tekst);
    Mu->setPlainText(o.UW);
    Select(CBdo, o.WarDo);
    Mad->setPlainText(o.AdrDo);
    // The header goes first, so that the copied lines have a document to belong to. At this point
    // the grid is still empty and the stored totals are therefore zero.
    if (!WriteHeader()) return;
    if (!CopyOfferLines(SourceID, DocID, STnrr->text())) ShowNotice(LastExecError);
    // The copied lines exist only in the database until they are read back. The second header
    // write then stores the totals that follow from them.
    ReadLines();
    WriteHeader();
}

// ---- header ----------------------------------------------------------------------------------

void TOrderEditor::RecalcTotals() {
    // Works from the lines held by the grid model, not from the database. Whoever changes lines
    // must bring the model up to date first, as LineWritten, DeleteLine and LliczRAnchorClick do.
    Totals = ComputeOrderTotals(Lines->Lines(), CBNB->currentIndex() == 1 ? "B" : "N", kind_);
    STbru->setText(FormatAmount(Totals.gross));
    STr->setText(FormatAmount(Totals.discount));
    STbr0->setText(FormatAmount(Totals.GrossBeforeDiscount()));
    if (STnet) STnet->setText(FormatAmount(Totals.net));
}

// Builds the header record from the widgets over the stored one, with fresh totals. It writes
// nothing itself; WriteHeader and BzapClick pass the result on.
TOrderHeader TOrderEditor::Gather() {
    RecalcTotals();
    TOrderHeader h;
    LoadOrderHeader(DocID, h);  // the columns the form does not show stay as stored
    h.ID = DocID;
    h.Ro = OrderRo(kind_);
    // Register, number, year and month are taken from the window only while the document is new.
    // Afterwards the loaded values stay, so a later change of the date cannot renumber it.
    if (isNew_) {
        h.Rej = CBr->currentText();
        h.Nr = Enr->value();
        h.Rok = rok_;
        h.Mc = mc_;
        h.NrR = DocumentNumberText();
    }
    h.DWy = DateToStoredText(DTwy->date());
    h.Os = Eos->text();
    h.T1 = Etel->text();
    h.Mail = Eem->text();
    h.IDk = ClientID;
    h.Alias = Ealias->text();
    h.NIP = ENIP->text();
    h.NIPx = Enipx->text();
    h.Reg = Ereg->text();
    h.Nazw = En1->text();
    h.Nazw2.clear();
    h.KodP = Ekp->text();
    h.Mias = Emi->text();
    h.Ulic = Eul->text();
    if (CBkraj) h.Kraj = CBkraj->currentText();
    h.Wart = Totals.gross;
    h.Wartr = Totals.GrossBeforeDiscount();
    h.N0 = Totals.net;
    h.PrRab = FieldNumber(EprRab);
    h.WarDo = CBdo->currentText();
    // The delivery address is cut to 250 characters, as the text box sets no limit of its own.
    h.AdrDo = Mad->toPlainText().left(250);
    h.NB = CBNB->currentIndex() == 1 ? "B" : "N";
    h.Oswy = CBou->currentText();
    h.OW = CBak->currentText();
    h.Opis = Mop->toPlainText();
    h.Plat = Mpl->toPlainText();
    h.Term = Mte->toPlainText();
    h.Tekst = Mtx->toPlainText();
    h.UW = Mu->toPlainText();
    // An offer always stores the date, as the day it was submitted. An order stores it only with
    // the deadline ticked, and otherwise an empty text, which ShowHeader reads back as a cleared
    // tick.
    h.Data = kind_ == OrderKind::Offer || CBtr->isChecked() ? DateToStoredText(DT->date())
                                                            : QString();
    h.Wal = CBwal->currentText();
    h.Kurs = VariantRound4(Ekur->text());
    h.przel = DocumentRateUnits();
    h.Defni = std::max(0, CBjez->currentIndex());
    TPrintFlags f;
    // Flags without a widget keep the default of TPrintFlags.
    for (int i = 0; i < 7; ++i)
        if (Flag[i]) f.flag[i] = Flag[i]->isChecked();
    f.height = FieldNumber(Ecm);
    h.isV = MakePrintFlags(f, kind_);
    if (kind_ == OrderKind::Order) {
        h.Notk = Mnk->toPlainText();
        h.Defn = Edefn->text();
        h.Fak = Efak->text();
    }
    return h;
}

PaidChange TOrderEditor::PaidNow() const {
    // While "ZAPŁACONO" is ticked the paid amount follows the total, so lines added after the tick
    // are paid as well; clearing it takes the payment back.
    if (!CBzap) return PaidChange::Keep;
    if (CBzap->isChecked()) return PaidChange::Paid;
    // An unticked box has two meanings. If the payment was recorded before, it is withdrawn; if
    // not, Keep leaves the stored amount alone, so an order of 100.00 with an advance of 40.00
    // does not lose the advance through an ordinary header write.
    return paidWritten_ ? PaidChange::Unpaid : PaidChange::Keep;
}

// Reads the lines into the grid and remembers a failure in linesError_. While that text is set,
// WriteHeader and BzapClick refuse to work; a later successful read clears it.
void TOrderEditor::ReadLines() {
    linesError_.clear();
    if (Lines->Load(DocID)) return;
    // The text must not be empty, since an empty linesError_ counts as a successful read. Hence
    // the fixed message when the database layer gave none.
    linesError_ = LastExecError.isEmpty() ? QString("Nie odczytano pozycji") : LastExecError;
    ShowNotice(linesError_);
}

bool TOrderEditor::LinesReadWhole() {
    if (linesError_.isEmpty()) return true;
    ShowNotice(linesError_);
    return false;
}

// Stores the header as the window shows it. It runs after each change of the lines and before
// printing, so the stored totals keep up with the stored lines. It does not give the document its
// final number or end the draft; that is the work of BzapClick.
bool TOrderEditor::WriteHeader() {
    // The totals of the lines read before a failed read are not the document's.
    if (!LinesReadWhole()) return false;
    // The offer keeps its client in the card file on every header write.
    if (kind_ == OrderKind::Offer && !Ealias->text().trimmed().isEmpty()) SaveClientCard(true);
    // Gathered after the client card was saved, because that step may have found or created the
    // client and set ClientID, which goes into the header.
    const TOrderHeader h = Gather();
    const PaidChange paid = PaidNow();
    // Has to be asked before the write, which creates the row if it is missing.
    const bool existed = QueryValue("SELECT COUNT(*) FROM " + Tab("zams") + " WHERE ID = ?",
                                    {DocID}).toLongLong() > 0;
    if (!WriteOrderHeader(h, isNew_, paid)) {
        ShowNotice(LastExecError);
        return false;
    }
    if (CBzap) paidWritten_ = CBzap->isChecked();
    // Only the write that creates the row makes the document unsaved. Later header writes, and
    // those of a document opened for change, leave the flag as it is, and ConfirmClose relies on
    // that when it deletes an unsaved document.
    if (!existed) Saved = false;
    return true;
}

// ---- client ----------------------------------------------------------------------------------

void TOrderEditor::LookupClient(bool byAlias) {
    // Fills the client fields from the card with exactly this short name or tax number. Cards with
    // Anul set to "T" do not count. When nothing is found the fields stay as typed.
    const QString key = byAlias ? Ealias->text().trimmed() : ENIP->text().trimmed();
    // Set before the search, so a text that is not in the card file is searched for once and not
    // again on every exit from the field.
    lookedAlias_ = Ealias->text();
    lookedNip_ = ENIP->text();
    if (key.isEmpty()) return;
    TDataSet c;
    if (!OpenQuery(c,
                   "SELECT TOP 1 * FROM " + Tab("klienci") + " WHERE " +
                       (byAlias ? "Alias" : "NIP") + " = ? AND Anul <> ?",
                   {key, QString("T")}) ||
        c.Eof())
        return;
    ClientID = c.Str("ID");
    Ealias->setText(c.Str("Alias"));
    ENIP->setText(c.Str("NIP"));
    Enipx->setText(c.Str("NIPx"));
    Eos->setText(c.Str("Osoba"));
    En1->setText(c.Str("Nazw") + c.Str("Nazw2"));
    Ekp->setText(c.Str("KodP"));
    Emi->setText(c.Str("Mias"));
    Eul->setText(c.Str("Ulic"));
    Etel->setText(c.Str("T1"));
    Eem->setText(c.Str("mail"));
    CBregpes->setCurrentIndex(c.Str("REGPES") != "" && c.Str("REGPES") != "0" ? 1 : 0);
    Ereg->setText(c.Str("Reg"));
    if (CBkraj) Select(CBkraj, c.Str("Kraj"));
    // Payment terms are taken over only into an empty box. An order needs a payment form on the
    // card, an offer a number of days other than 0. A form "przelew" with 14 days gives "przelew
    // 14".
    const bool terms = kind_ == OrderKind::Order ? !c.Str("Fp").isEmpty() : c.Int("Dni") != 0;
    if (Mpl->toPlainText().isEmpty() && terms)
        Mpl->setPlainText(c.Str("Fp") + " " + QString::number(c.Int("Dni")));
    EprRab->setText(FormatAmount(c.Float("Rab")));
    // With KAdr set to "T" the delivery address is put together from the separate street, postcode
    // and town columns, on two lines; otherwise the free text in AdrD is used.
    if (c.Str("KAdr") == "T")
        Mad->setPlainText(c.Str("KUlic") + "\n" + c.Str("KKodP") + " " + c.Str("KMias"));
    else
        Mad->setPlainText(c.Str("AdrD"));
    // Taken again because the card's own spelling has just been written into both fields. With the
    // typed spelling remembered, the next exit from a field would repeat the lookup.
    lookedAlias_ = Ealias->text();
    lookedNip_ = ENIP->text();
}

// Writes the client fields to the card file. The card is found by ClientID, failing that by short
// name, and failing that a new one is created. The quiet form, used by WriteHeader for offers,
// leaves out the success message but still reports failures.
void TOrderEditor::SaveClientCard(bool quiet) {
    const QString alias = Ealias->text().trimmed();
    if (alias.isEmpty()) return;
    TDataSet c;
    bool found = false;
    if (!ClientID.isEmpty() &&
        OpenQuery(c, "SELECT ID, Alias FROM " + Tab("klienci") + " WHERE ID = ?", {ClientID}) &&
        !c.Eof()) {
        found = true;
        // The short name on a known card is not changed from here. If the field holds another one,
        // nothing is written.
        if (c.Str("Alias") != alias) {
            ShowNotice("Jest już klient z nazwą skróconą ( " + alias + " )");
            return;
        }
    }
    // Also reached when ClientID is set but has no row in the card file, so an ID without a card
    // does not stop the client from being saved.
    if (!found) {
        // A card of the same short name is the client's own: it is written, never doubled.
        const QVariant same = QueryValue("SELECT TOP 1 ID FROM " + Tab("klienci") +
                                             " WHERE Alias = ? AND Anul <> ?",
                                         {alias, QString("T")});
        if (same.isValid() && !same.isNull()) {
            ClientID = same.toString();
            found = true;
        }
    }
    // Creating the row and filling it belong together: if the second step fails, the method leaves
    // without a commit.
    Transaction tx;
    if (!found) {
        ClientID = NewRecordId(kind_ == OrderKind::Order ? "K" : "OF");
        // The new row gets just the columns that a later change must not touch, such as the
        // creation stamp. The client's data follows in the update below, which serves new and
        // existing cards alike.
        if (InsertRow("klienci", {{"ID", ClientID},
                                  {"Anul", QString("N")},
                                  {"Wers", 0},
                                  {"Rodz", QString("o")},
                                  {"Dni", 0},
                                  {"DZ", NowStampText()}}) != 1) {
            ShowNotice(LastExecError);
            return;
        }
    }
    Row r{{"Alias", alias},        {"Nazw", En1->text()},    {"Nazw2", QString()},
          {"NIP", ENIP->text()},   {"NIPx", Enipx->text()},  {"Reg", Ereg->text()},
          {"REGPES", QString::number(CBregpes->currentIndex())},
          {"Ulic", Eul->text()},   {"KodP", Ekp->text()},    {"Mias", Emi->text()},
          {"T1", Etel->text()},    {"mail", Eem->text()},    {"Osoba", Eos->text()},
          {"LastW", DateToStoredText(DT->date())},           {"UZ", CurrentUserAlias},
          {"Akt", QString("T")}};
    // Country, delivery address and discount go to the card from an order only. An offer leaves
    // these three as they are on the card, and it has no country combo to read.
    if (kind_ == OrderKind::Order)
        r << std::pair{QString("Kraj"), QVariant(CBkraj->currentText())}
          << std::pair{QString("AdrD"), QVariant(Mad->toPlainText().left(200))}
          << std::pair{QString("Rab"), QVariant(R2(FieldNumber(EprRab)))};
    // The commit is tried only after exactly one row was updated. The lists for auto-completion
    // and the client count below are refreshed only once the data is really stored.
    if (UpdateRowById("klienci", r, ClientID) != 1 || !tx.Commit()) {
        ShowNotice(LastExecError);
        return;
    }
    if (Fkontrol) Fkontrol->AddClientToLists(alias, ENIP->text());
    UpdateClientCount();
    if (!quiet) ShowNotice("Zapisano w Kartotece klientów");
}

void TOrderEditor::ChooseClient() {
    QDialog* f = IsFormRegistered("TFKontrah") ? EnsureForm("TFKontrah") : nullptr;
    if (!f) {
        ShowNotice(NotAvailableText("TFKontrah"));
        return;
    }
    SetField(f, "PickMode", "F");
    if (ShowModal(f) != QDialog::Accepted) return;
    Ealias->setText(ChosenClient.Alias);
    // The picked client goes through the same lookup as a typed short name, so both ways fill the
    // same fields.
    LookupClient(true);
}

void TOrderEditor::ChooseRate() {
    QDialog* f = IsFormRegistered("TFwal") ? EnsureForm("TFwal") : nullptr;
    if (!f) {
        ShowNotice(NotAvailableText("TFwal"));
        return;
    }
    SetField(f, "RequestedCurrency", CBwal->currentText());
    SetField(f, "RequestedDate", DateToStoredText(DTwy->date()));
    if (ShowModal(f) != QDialog::Accepted) return;
    Ekur->setText(FormatGrouped4(VariantRound4(Field(f, "ChosenRate").toString())));
    // The rate makes sense only with the number of units it was quoted for, so currency and units
    // are kept with it. If the currency is changed afterwards, DocumentRateUnits stops using them.
    rateUnitsCurrency_ = Field(f, "ChosenCurrency").toString();
    rateUnitsKept_ = RateUnits(Field(f, "ChosenUnits").toDouble());
}

// Tells for how many units of the currency the rate is given. With 100 units kept for HUF, HUF
// gives 100; after a switch to EUR the dictionary is asked, and back at HUF the kept 100 applies
// again. This keeps an old document's amounts stable when the dictionary changes.
int TOrderEditor::DocumentRateUnits() const {
    const QString currency = CBwal->currentText();
    if (!rateUnitsCurrency_.isEmpty() && currency == rateUnitsCurrency_) return rateUnitsKept_;
    return CurrencyUnits(currency);
}

// Handles the links of the first page by their code: "R" or "W" with a suffix of kTexts loads or
// stores a text, "OK1" to "OK4" opens the large window, and "WD", "OU" or "AK" adds a dictionary
// entry. Unknown codes do nothing.
void TOrderEditor::LinkClicked(const QString& code) {
    const bool offer = kind_ == OrderKind::Offer;
    QPlainTextEdit* memos[] = {Mop, Mpl, Mte, Mtx, Mu};
    for (int i = 0; i < 5; ++i) {
        const QString group = QString(offer ? "TEKST.OF" : "TEKST.ZS") + kTexts[i].suffix;
        const QString caption =
            QString::fromUtf8(offer ? kTexts[i].offerCaption : kTexts[i].orderCaption);
        if (code == QString("R") + kTexts[i].suffix) {
            if (!Fkontrol) return;
            // No text back can mean that the user chose none, which needs no message; the notice
            // is for the case where the window for choosing is not registered.
            if (const auto t = Fkontrol->ChooseStoredText(group, caption)) memos[i]->setPlainText(*t);
            else if (!IsFormRegistered("TFTeksty")) ShowNotice(NotAvailableText("TFTeksty"));
            return;
        }
        if (code == QString("W") + kTexts[i].suffix) {
            if (Fkontrol) Fkontrol->SaveStoredText(group, memos[i]->toPlainText(), caption);
            return;
        }
    }
    if (code.size() == 3 && code.startsWith("OK") && code[2] >= '1' && code[2] <= '4') {
        // The digit counts from 1 and the array from 0: "OK3" gives index 2, the delivery term box
        // Mte.
        const int i = code[2].digitValue() - 1;
        static const char* kCaptions[] = {"Krótki opis", "Warunki płatności", "Termin wykonania",
                                          "Stały tekst"};
        auto* w = EnsureForm<TFBigText>();
        if (!w) return ShowNotice(NotAvailableText("TFBigText"));
        w->setWindowTitle(QString::fromUtf8(kCaptions[i]));
        w->Mtext->setPlainText(memos[i]->toPlainText());
        // The box takes the text back only after "Zapisz"; after "Anuluj" it keeps what it had.
        if (ShowModal(w) == QDialog::Accepted) memos[i]->setPlainText(w->Mtext->toPlainText());
        return;
    }
    if (code == "WD" || code == "OU" || code == "AK") {
        TFslowniki* s = IsFormRegistered("TFslowniki") ? EnsureFslowniki() : nullptr;
        if (!s) {
            ShowNotice(NotAvailableText("TFslowniki"));
            return;
        }
        QString added;
        QComboBox* combo = code == "WD" ? CBdo : code == "OU" ? CBou : CBak;
        if (code == "WD") s->AddDeliveryTerm(added);
        else if (code == "OU") s->AddSignatory(added);
        else s->AddAgent(added);
        // The list is read again even if nothing was added, as entries may have been changed in
        // the dictionary window. The last argument repeats the one used in LoadDictionaries for
        // the same combo, so the refilled list has the same form as before.
        if (dane) dane->FillDictionaryCombo(combo, code, {}, code != "OU");
        if (!added.isEmpty()) Select(combo, added);
    }
}

// ---- the large text window ---------------------------------------------------------------------

TFBigText::TFBigText(QWidget* parent) : QDialog(parent) {
    // Holds no link to the box it edits. The caller sets the title and text before showing it and
    // reads Mtext after it was accepted, which lets one window serve four boxes.
    setObjectName("TFBigText");
    resize(760, 520);
    auto* v = new QVBoxLayout(this);
    Mtext = new QPlainTextEdit(this);
    Mtext->setObjectName("Mtext");
    v->addWidget(Mtext, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    Bok = new QPushButton("Zapisz", this);
    Bok->setObjectName("Bok");
    Banul = new QPushButton("Anuluj", this);
    Banul->setObjectName("Banul");
    // Without this the cancel button could become the default button and be pressed by Enter.
    Banul->setAutoDefault(false);
    bar->addWidget(Bok);
    bar->addWidget(Banul);
    v->addLayout(bar);
    connect(Bok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Banul, &QPushButton::clicked, this, &QDialog::reject);
}

void TFBigText::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Puts the cursor into the text at each opening, wherever the focus was when the window was
    // last closed.
    Mtext->setFocus();
}

// ---- lines -----------------------------------------------------------------------------------

TOrderLineDialog* TOrderEditor::LineDialog() {
    if (kind_ == OrderKind::Order) {
        if (auto* d = EnsureForm<TFZamsPoz>()) return d;
    } else if (auto* d = EnsureForm<TFofPoz>()) {
        return d;
    }
    static TFZamsPoz* orderDialog = nullptr;
    static TFofPoz* offerDialog = nullptr;
    if (kind_ == OrderKind::Order) {
        if (!orderDialog) orderDialog = new TFZamsPoz(this);
        return orderDialog;
    }
    if (!offerDialog) offerDialog = new TFofPoz(this);
    return offerDialog;
}

// Hands the line dialog what it needs from the document: price basis, currency, rate with its
// units, discount, client and price level. It must run at each opening, because the dialog is
// reused and any of these may have changed since. In mode "E" the caller still has to set LineID.
void TOrderEditor::PrepareDialog(TOrderLineDialog* d, const QString& mode) {
    d->FillCombos();
    d->OpenMode = mode;
    d->PriceBasis = CBNB->currentIndex() == 1 ? "B" : "N";
    d->CurrencyCode = CBwal->currentText();
    d->ExchangeRateText = Ekur->text();
    d->ExchangeRateUnits = DocumentRateUnits();
    d->DefaultDiscount = R2(FieldNumber(EprRab));
    d->ClientAlias = Ealias->text();
    d->PriceLevelIndex = std::max(0, CBrc->currentIndex());
    if (mode == "N") {
        // A new line must not inherit anything from the one edited before, neither its ID nor its
        // field contents. The discount is filled in after ClearLine so that it is not wiped again.
        d->LineID.clear();
        d->ClearLine();
        d->LineKind = "A";
        d->NewLineReset = true;
        d->Erab->setText(FormatAmount(d->DefaultDiscount));
    } else {
        d->NewLineReset = false;
    }
}

bool TOrderEditor::WriteDialogLine(TOrderLineDialog* d, const QString& lineId) {
    // An empty lineId asks for a new line. The document's ID and number text are set here, as the
    // dialog does not receive them from PrepareDialog.
    TOrderLine l = d->Line();
    l.ID = lineId;
    l.IDf = DocID;
    l.NrR = STnrr->text();
    if (!WriteOrderLine(kind_, l)) {
        ShowNotice(LastExecError);
        // After a failed write the grid reads the line again, so it shows what is stored and not
        // what was typed.
        Lines->Refresh(lineId);
        return false;
    }
    // Uses l.ID and not the parameter, which is empty for a new line.
    LineWritten(l.ID);
    return true;
}

// Follow-up to every stored line. The order is fixed: the model has to hold the new line before
// the totals are summed, and the totals must be right before the header is stored.
void TOrderEditor::LineWritten(const QString& lineId) {
    Lines->Refresh(lineId);
    RecalcTotals();
    WriteHeader();
    const int row = Lines->RowOf(lineId);
    if (row >= 0) SG->selectRow(row);
    // With reservations on, a line of an order can change the free stock shown in the card, so the
    // card is read again. That query selects the first row, hence the current item is remembered
    // by ID and selected afterwards if it is still in the list.
    if (PanK->isVisible() && kind_ == OrderKind::Order && ReservationsOn()) {
        const QString current = Card->Id(DBG->currentIndex().row());
        FilterGoodsCard();
        const int at = Card->RowOfId(current);
        if (at >= 0) DBG->selectRow(at);
    }
}

bool TOrderEditor::MayChange() {
    // A saved document is changed only with the right to change sales documents.
    if (isNew_ || RightS3 == "T") return true;
    ShowNotice(NoRightsText);
    return false;
}

void TOrderEditor::BpozRClick() {
    if (!MayChange()) return;
    TOrderLineDialog* d = LineDialog();
    PrepareDialog(d, "N");
    if (ShowModal(d) != QDialog::Accepted) return;
    WriteDialogLine(d, {});
}

void TOrderEditor::ChangeLine(const QString& lineId) {
    if (!MayChange()) return;
    TOrderLineDialog* d = LineDialog();
    PrepareDialog(d, "E");
    // Set after PrepareDialog, which does not set it in this mode; otherwise the dialog would
    // still hold the ID of an earlier line.
    d->LineID = lineId;
    if (ShowModal(d) != QDialog::Accepted) return;
    WriteDialogLine(d, lineId);
}

void TOrderEditor::DeleteLine(const QString& lineId) {
    const int row = Lines->RowOf(lineId);
    // A line no longer in the grid is ignored. The check also protects the access by row in the
    // question that follows.
    if (row < 0 || !MayChange()) return;
    if (AskYesNoDefaultNo("Usunąć pozycję " + Lines->Lines()[row].Kod + " ?") != mrYes) return;
    // The database comes first: if the deletion fails, the line stays in the grid and in the
    // totals.
    if (!DeleteOrderLine(lineId)) {
        ShowNotice(LastExecError);
        return;
    }
    Lines->Remove(lineId);
    RecalcTotals();
    WriteHeader();
    if (PanK->isVisible() && kind_ == OrderKind::Order) FilterGoodsCard();
}

void TOrderEditor::GridLink(const QString& code) {
    // The code from the grid holds an action and the ID of the line: "U" deletes it, "Z" opens it
    // for change. Other actions are ignored.
    const auto [what, id] = SplitCode(code);
    if (what == "U") DeleteLine(id);
    else if (what == "Z") ChangeLine(id);
}

void TOrderEditor::LliczRAnchorClick() {
    if (Lines->Lines().isEmpty()) {
        ShowNotice("Nie wprowadzono jeszcze pozycji");
        return;
    }
    if (!MayChange()) return;
    if (AskYesNoDefaultNo(kind_ == OrderKind::Order ? "Przeliczyć rabat dla całego zamówienia ?"
                                                    : "Przeliczyć rabat dla całej oferty ?") !=
        mrYes)
        return;
    // The discount is applied to the stored lines, past the grid, so they must be read again
    // before the totals are summed. This is done after a failure too, to show what the database
    // really holds.
    if (!ApplyDocumentDiscount(DocID, FieldNumber(EprRab))) ShowNotice(LastExecError);
    ReadLines();
    RecalcTotals();
    WriteHeader();
}

void TOrderEditor::ToggleCard() {
    // The panel is shown before the list is filled, because FilterGoodsCard returns at once while
    // it is hidden.
    PanK->setVisible(!PanK->isVisible());
    Bkart->setText(PanK->isVisible() ? "F6 - Ukryj Kartotekę" : "F6 - Dodaj pozycję z kartoteki");
    if (PanK->isVisible()) {
        ShowGroupTree(Settings().Text("GRD", "N") == "T");
        FilterGoodsCard();
        Esz->setFocus();
    }
}

namespace {

// The search mode of a field from the setting SZ: 1 positions on the first row beginning with
// the text, 2 filters rows beginning with it, 3 filters rows holding it anywhere.
int SearchMode(int field) {
    // Each field has its own character in the setting. The default "13113222" gives code (0) mode
    // 1, name (1) mode 3 and catalogue number (2) mode 1. A missing or different character counts
    // as mode 1.
    const QString sz = Settings().Text("SZ", "13113222");
    const QChar c = field < sz.size() ? sz.at(field) : QChar('1');
    return c == '2' || c == '3' ? c.digitValue() : 1;
}

}  // namespace

void TOrderEditor::ShowGroupTree(bool on) {
    CBgrd->setChecked(on);
    TVg->setVisible(on);
    // The tree is at most 165 wide, and 420 + 165 = 585, so the list keeps its width when the tree
    // opens beside it.
    PanK->setFixedWidth(on ? 585 : 420);
    if (on && Fkontrol) Fkontrol->FillGoodsGroupTree(TVg);
}

// Builds the card query from the search text and the filters and selects a row. Each condition
// with a question mark must append its value in the same step, since values are matched to marks
// by position alone. It does nothing while the panel is hidden; ToggleCard runs it on opening.
void TOrderEditor::FilterGoodsCard() {
    if (!PanK->isVisible()) return;
    BusyCursor busy;
    QString where = " WHERE Anul <> ?";
    QVariantList p{QString("T")};
    const QString text = Esz->text().trimmed();
    const int by = CBidx->currentIndex();  // 0 code, 1 name, 2 catalogue number
    const QString field = by == 1 ? "Nazw" : by == 2 ? "Kat" : "Kod";
    const int mode = SearchMode(by);
    // In mode 1 the text does not narrow the list: all rows passing the other filters are loaded
    // and LocateInCard moves to the match.
    if (!text.isEmpty() && mode != 1) {
        const LikeMode like = mode == 3 ? LikeMode::Contains : LikeMode::StartsWith;
        if (by == 1 && kind_ == OrderKind::Order) {
            where += " AND (" + LikeCI("Nazw") + " OR " + LikeCI("Opis") + ")";
            // The pattern is added twice because an order searches the name and the description,
            // each with its own mark.
            p << LikePattern(text, like) << LikePattern(text, like);
        } else {
            where += " AND " + LikeCI(field);
            p << LikePattern(text, like);
        }
    }
    if (MultiWarehouse == "T" && !CBmk->currentText().isEmpty()) {
        where += " AND Mag = ?";
        p << CBmk->currentText();
    }
    if (!CBusl->isChecked()) where += " AND TU = 'T'";
    if (!CBzer->isChecked()) where += " AND Stan > 0";
    if (!CBgr->currentText().isEmpty()) {
        where += " AND GR = ?";
        p << CBgr->currentText();
    }
    if (!CBprod->currentText().isEmpty()) {
        where += " AND PR = ?";
        p << CBprod->currentText();
    }
    // Sorted by the column being searched, so the rows around a match are its neighbours in that
    // column. The column name comes from the fixed choice above; typed text reaches the query only
    // as a value.
    const QString sql = "SELECT * FROM " + Tab("towary") + where + " ORDER BY " + field;
    Card->SetQuery(sql, p);
    if (!text.isEmpty() && mode == 1) LocateInCard();
    else if (Card->rowCount() > 0) DBG->selectRow(0);
}

void TOrderEditor::LocateInCard() {
    const QString text = Esz->text().trimmed();
    const int by = CBidx->currentIndex();
    if (text.isEmpty()) return;
    int row = Card->Locate(by == 1 ? "Nazw" : by == 2 ? "Kat" : "Kod", text, 5000);
    // In an offer, a text that matches no code is tried as a catalogue number. If that fails too,
    // the selection stays where it was.
    if (row < 0 && by == 0 && kind_ == OrderKind::Offer) row = Card->Locate("Kat", text, 5000);
    if (row >= 0) DBG->selectRow(row);
}

void TOrderEditor::SearchTyped() {
    // Mode 1 with rows already loaded only moves the selection, which saves a query on each pause
    // in typing. The filtering modes, and an empty list, need a new query.
    if (SearchMode(CBidx->currentIndex()) == 1 && Card->rowCount() > 0) LocateInCard();
    else FilterGoodsCard();
}

void TOrderEditor::AddLineFromCard() {
    const QString goodsId = Card->Id(DBG->currentIndex().row());
    if (goodsId.isEmpty() || !MayChange()) return;
    TOrderLineDialog* d = LineDialog();
    PrepareDialog(d, "N");
    // Turned off again after PrepareDialog set it, because this line does not start blank:
    // FillFromCard fills it from the chosen item with the discount, currency and rate of the
    // document.
    d->NewLineReset = false;
    d->FillFromCard(goodsId, R2(FieldNumber(EprRab)), CBwal->currentText(),
                    VariantRound4(Ekur->text()));
    if (ShowModal(d) == QDialog::Accepted) WriteDialogLine(d, {});
    // Puts the focus back on the search field with its text selected, after a cancelled dialog
    // too, so the next code can be typed straight over the last one.
    Esz->setFocus();
    Esz->selectAll();
}

// ---- save, print, close ----------------------------------------------------------------------

void TOrderEditor::BzapClick(bool fromButton) {
    // The number fields are checked first, then the right to change, then whether the lines were
    // read whole. The first one to fail ends the save, before anything is gathered or written.
    if (!CheckNumberFieldsOf(this) || !MayChange() || !LinesReadWhole()) return;
    TOrderSaveRequest req;
    req.kind = kind_;
    req.header = Gather();
    req.isNew = isNew_;
    req.numberByHand = numberByHand_;
    req.paid = PaidNow();
    // An order made from an offer names its source, so that the save can mark the offer. The order
    // link seen at opening goes with it.
    if (OpenMode == "OF") {
        req.sourceOfferId = SourceID;
        req.sourceOfferSeenOrder = offerSeenOrder_;
    }
    const QString check = CheckOrderHeader(req.header);
    if (!check.isEmpty()) {
        MH(check, Eos);
        return;
    }
    const TOrderSaveResult r = SaveOrderDocument(req);
    if (!r.ok) {
        ShowNotice(r.message);
        return;
    }
    // From here on the document counts as stored: its number no longer changes, closing asks
    // nothing, and later changes need the change right.
    if (CBzap) paidWritten_ = CBzap->isChecked();
    Saved = true;
    isNew_ = false;
    STnrr->setText(r.header.NrR);
    {
        // The saved number may differ from the one shown, so the field takes it from the result.
        // The blocker keeps this from passing for a number typed by hand.
        const QSignalBlocker b(Enr);
        Enr->setValue(std::max(1, r.header.Nr));
    }
    // Once the offer is marked, a repeated save treats the order as an ordinary stored one and
    // does not name the source again. If the marking did not succeed, the mode stays and the next
    // save sends the source once more.
    if (OpenMode == "OF" && r.offerMarked) OpenMode = "E";
    const bool order = kind_ == OrderKind::Order;
    // F12 in an offer saves and leaves the window open for further work. The save button, and F12
    // in an order, go on to the print question and close the window.
    if (!fromButton && !order) {
        OpenMode = "E";
        return;
    }
    if (AskYesNoDefaultNo(QString(order ? "Zamówienie zostało zapisane." : "Oferta została zapisana.") +
                          "\nCzy chcesz wydrukować ?") == mrYes)
        BdruClick();
    // Set before accept so that no question about closing follows. ClientAlias is cleared because
    // FormShow would otherwise put this client into the next new offer.
    closing_ = true;
    ClientAlias.clear();
    accept();
}

void TOrderEditor::BdruClick() {
    // Printing gets just the ID of the document, so what the window shows has to be stored first.
    // If that fails nothing is printed.
    if (!WriteHeader()) return;
    if (kind_ == OrderKind::Offer) PrintOffer(DocID);
    else PrintCustomerOrder(DocID);
}

void TOrderEditor::IssueInvoice() {
    // The invoice is made from the stored document by its ID, so a draft is turned away until it
    // has been saved.
    if (isNew_ || !Saved) {
        ShowNotice(kind_ == OrderKind::Order ? "Przed wystawieniem faktury zapisz zamówienie"
                                             : "Przed wystawieniem faktury zapisz ofertę");
        return;
    }
    // The document is closed first: the sales document writes its number back into it.
    const QString id = DocID;
    closing_ = true;
    accept();
    IssueSalesDocumentFromSource(kind_ == OrderKind::Order ? "ZAMS" : "OF", id);
}

// Decides whether the window may close, and cleans up. A new document without lines is dropped
// without a question. One with lines closes silently if saved, and otherwise only after a yes,
// which deletes it. A document opened for change was never marked unsaved, so it is neither asked
// about nor deleted.
bool TOrderEditor::ConfirmClose() {
    if (closing_) return true;
    if (Lines->Lines().isEmpty()) {
        if (isNew_ && !DocID.isEmpty()) DropDraft(DocID);
        Saved = true;
        return true;
    }
    if (Saved) return true;
    if (AskYesNoDefaultNo(kind_ == OrderKind::Order
                              ? "Nie zapisano zamówinia, czy napewno chcesz wyjść ?"
                              : "Nie zapisano oferty, czy napewno chcesz wyjść ?") != mrYes)
        return false;
    // If the draft cannot be deleted the user is told, but the window still closes.
    if (!DropDraft(DocID)) ShowNotice(LastExecError);
    Saved = true;
    return true;
}

void TOrderEditor::reject() {
    if (!ConfirmClose()) return;
    // Set so that closeEvent, if it follows, does not ask a second time.
    closing_ = true;
    ClientAlias.clear();
    QDialog::reject();
}

void TOrderEditor::closeEvent(QCloseEvent* e) {
    // Covers closing by the window frame. QDialog::closeEvent calls reject for a visible dialog,
    // which asks ConfirmClose again; closing_ set below makes that second call return true at
    // once.
    if (!closing_ && !ConfirmClose()) {
        e->ignore();
        return;
    }
    closing_ = true;
    QDialog::closeEvent(e);
}

bool TOrderEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Esz && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            DBG->setFocus();
            // Moves one row and stays within the list: Up on the first row remains at 0, and with
            // nothing selected (-1) Down starts at row 0. A step past the last row is dropped
            // below.
            const int row = std::max(0, DBG->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1));
            if (row < Card->rowCount()) DBG->selectRow(row);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The text is the current item's code (or its beginning, searching by code): add it.
            const int row = std::max(0, DBG->currentIndex().row());
            // Typing "ab" with "AB12" selected adds the item when searching by code; when
            // searching by name or catalogue number the full code is needed. Any other text moves
            // the focus to the list, where a second Enter adds the selected row through
            // keyPressEvent.
            const QString code = Card->Value(row, "Kod").toString().toUpper();
            const QString typed = Esz->text().trimmed().toUpper();
            if (!typed.isEmpty() && row < Card->rowCount() &&
                (code == typed || (CBidx->currentIndex() == 0 && code.startsWith(typed)))) {
                DBG->selectRow(row);
                AddLineFromCard();
            } else {
                DBG->setFocus();
            }
            // Enter must not travel on to the dialog, where it could press the default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOrderEditor::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_F5: BpozRClick(); return;
        case Qt::Key_F6: ToggleCard(); return;
        case Qt::Key_F11: BdruClick(); return;
        // The flag stands for "came from the button": true for an order, so F12 saves and closes,
        // false for an offer, so F12 saves and stays.
        case Qt::Key_F12: BzapClick(kind_ == OrderKind::Order); return;
        case Qt::Key_F3:
            // On the lines page F3 searches goods, elsewhere the client. The card is toggled only
            // while hidden, as a second F3 would otherwise close it.
            if (PageC->currentIndex() == 1) {
                if (!PanK->isVisible()) ToggleCard();
                Esz->setFocus();
            } else {
                ChooseClient();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter adds the selected item only while the goods list has the focus; otherwise it
            // falls through to the usual handling by QDialog.
            if (DBG->hasFocus()) {
                AddLineFromCard();
                return;
            }
            break;
        default: break;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
