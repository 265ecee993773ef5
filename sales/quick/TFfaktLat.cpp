/*
 * Runs a sale entered in one window, from a new draft to the saved and printed document. FormShow
 * resets the fields, takes a number, opens the draft and writes its header row. A line goes into
 * the database through Draft first and into Lines after that; the header row is then written
 * again, and the grid and totals are rebuilt from Lines. PriceBasis, set by CBNBChange, and
 * toPay_, set by RecalcTotals, are shared by the price, header and change calculations, so they
 * must be current before those run. Keys pass through an event filter into HandleKey, which calls
 * the same methods as the buttons. BzapClick turns the draft into a document, and done discards a
 * draft that was not saved.
 */
#include "sales/quick/TFfaktLat.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/editor/SalesBuyer.h"
#include "sales/editor/TFpozAdd.h"
#include "sales/fiscal/ReceiptPrinter.h"
#include "sales/quick/ConsignmentItem.h"
#include "sales/quick/TFPozAddK.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Named;

// Used where a form cannot be created; the caller returns right after it, so the document stays as
// it was.
void NotAvailable(const QString& what) { ShowNotice(NotAvailableText(what)); }

// Text that does not parse counts as 0. BDodsClick and BzapClick therefore run CheckNumberFields
// on their fields first, so that a typing mistake is not taken for a zero.
double Num(const QLineEdit* e) { return ParseTypedNumber(e->text()).value_or(0); }

// A name may run over several lines, and the grid row has room for its first one alone, under the
// code. Both texts are escaped because the label shows rich text: a name such as "A<B" would
// otherwise be read as markup.
QString CellHtml(const TSalesLine& l) {
    const QString first = l.Nazw.section('\n', 0, 0);
    if (l.Kod.isEmpty()) return first.toHtmlEscaped();
    return "<FONT COLOR=\"#000099\"><b>" + l.Kod.toHtmlEscaped() + "</b></FONT><BR>" +
           first.toHtmlEscaped();
}

// The order must match the header labels set in BuildLayout. cCount stands last, so it equals the
// number of columns; a new column goes before it.
enum SgCol { cPoz, cName, cQty, cPrice, cValue, cRab, cLinks, cCount };

}  // namespace

// The signals are connected before the first values are set, so setting a date or the days here
// already runs the handlers. These cope with an empty register list and a hidden goods panel.
TFfaktLat::TFfaktLat(QWidget* parent) : QDialog(parent) {
    setObjectName("TFfaktLat");
    setWindowTitle("Wystaw Łatwo");
    BuildLayout();
    Connect();
    // Creation: the levels, the stop boxes, today's dates, the default payment days.
    CBrc->clear();
    CBrc->addItems({PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name});
    CBrc->setCurrentIndex(0);
    CBstopI->setChecked(Settings().Text("STOPI") == "T");
    CBstopC->setChecked(Settings().Text("STOPC") == "T");
    // The days are set after the dates on purpose: EdniChange then moves the due date on from the
    // issue date. With 14 days as the default, the due date goes from today to today + 14; set the
    // other way round, the loop would put it back to today.
    for (QDateEdit* d : {DTwy, DTsp, DTpl}) d->setDate(QDate::currentDate());
    Edni->setValue(Settings().N1("DEFFP"));
    PanK->hide();
    // The filter goes on the children that exist by now, so this must stay after BuildLayout.
    // Labels that FillLineRow puts into the grid later do not get it.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TFfaktLat::~TFfaktLat() = default;

// Creates the widgets and places them; their behaviour is added in Connect. The names given here
// are more than decoration: BzapClick finds the field to point at with findChild, by name.
void TFfaktLat::BuildLayout() {
    resize(1360, 740);
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(4, 4, 4, 4);
    // ---- header strip
    auto* head = new QGridLayout;
    Lco = Named(new QLabel(this), "Lco");
    Lco->setAlignment(Qt::AlignCenter);
    CBr = Named(new QComboBox(this), "CBr");
    Enr = Named(new QSpinBox(this), "Enr");
    Enr->setRange(1, 999999999);
    Enrr = Named(new QLineEdit(this), "Enrr");
    Enrr->setReadOnly(true);
    // The formatted number is written by FormatNumber from the register, the number and the date,
    // so the field takes neither typing nor focus.
    Enrr->setFocusPolicy(Qt::NoFocus);
    DTwy = Named(new QDateEdit(this), "DTwy");
    DTwy->setDisplayFormat("dd MMM yyyy");
    DTwy->setCalendarPopup(true);
    CBou = Named(new QComboBox(this), "CBou");
    CBou->setEditable(true);
    // The first argument is the anchor that Ld1AnchorClick receives. OU, FP and KB choose there
    // which dictionary is extended and which list is refilled.
    Ld1 = Named(new TLinkLabel(HtmlLink("OU", "+"), this), "Ld1");
    CBfp = Named(new QComboBox(this), "CBfp");
    CBfp->setEditable(true);
    HTMLabel2 = Named(new TLinkLabel(HtmlLink("FP", "+"), this), "HTMLabel2");
    CBDS = Named(new QCheckBox("Data sprzedaży", this), "CBDS");
    CBDS->setChecked(true);
    DTsp = Named(new QDateEdit(this), "DTsp");
    DTsp->setCalendarPopup(true);
    Edni = Named(new QSpinBox(this), "Edni");
    Edni->setRange(0, 9999);
    DTpl = Named(new QDateEdit(this), "DTpl");
    DTpl->setCalendarPopup(true);
    CBkb = Named(new QComboBox(this), "CBkb");
    CBkb->setEditable(true);
    HTMLabel1 = Named(new TLinkLabel(HtmlLink("KB", "+"), this), "HTMLabel1");
    // Row 0 holds the captions and row 1 the fields. The counter moves on with the field and not
    // with its caption: "Rejestr" goes to row 0, column 1, CBr to row 1, column 1, and then c
    // becomes 2.
    int c = 0;
    head->addWidget(Lco, 0, c++, 2, 1);
    head->addWidget(new QLabel("Rejestr", this), 0, c);
    head->addWidget(CBr, 1, c++);
    head->addWidget(new QLabel("Numer", this), 0, c);
    head->addWidget(Enr, 1, c++);
    head->addWidget(Enrr, 1, c++);
    head->addWidget(new QLabel("Data wystawienia", this), 0, c);
    head->addWidget(DTwy, 1, c++);
    head->addWidget(new QLabel(" Wystawił (a)", this), 0, c);
    head->addWidget(CBou, 1, c++);
    head->addWidget(Ld1, 1, c++);
    head->addWidget(new QLabel("Forma płatności", this), 0, c);
    head->addWidget(CBfp, 1, c++);
    head->addWidget(HTMLabel2, 1, c++);
    head->addWidget(CBDS, 0, c);
    head->addWidget(DTsp, 1, c++);
    head->addWidget(new QLabel("Dni", this), 0, c);
    head->addWidget(Edni, 1, c++);
    head->addWidget(new QLabel("Termin płatności", this), 0, c);
    head->addWidget(DTpl, 1, c++);
    head->addWidget(new QLabel("Konto bankowe", this), 0, c);
    head->addWidget(CBkb, 1, c++);
    head->addWidget(HTMLabel1, 1, c++);
    body->addLayout(head);

    auto* middle = new QHBoxLayout;
    // ---- buyer panel
    auto* buyer = new QGridLayout;
    Ealias = Named(new QLineEdit(this), "Ealias");
    ENIP = Named(new QLineEdit(this), "ENIP");
    Enipx = Named(new QLineEdit(this), "Enipx");
    // Not shown, but part of the data: ShowBuyer fills it, and GatherHeader and the save checks
    // read it.
    Enipx->hide();
    CBrp = Named(new QComboBox(this), "CBrp");
    // The position is what counts, since it is saved as idKind. Position 0 goes with an unticked
    // CBof and the other two with a ticked one, so a new entry must not be put in front.
    CBrp->addItems({"Regon", "Pesel", "Dow. os."});
    Ereg = Named(new QLineEdit(this), "Ereg");
    CBof = Named(new QCheckBox("Osoba fiz.", this), "CBof");
    En1 = Named(new QLineEdit(this), "En1");
    Ekp = Named(new QLineEdit(this), "Ekp");
    Ekp->setMaximumWidth(70);
    Emi = Named(new QLineEdit(this), "Emi");
    Eul = Named(new QLineEdit(this), "Eul");
    Bszkli = Named(new QPushButton("F3 - Szukaj", this), "Bszkli");
    Bedykli = Named(new QPushButton("F4 - Edytuj", this), "Bedykli");
    Bdodkli = Named(new QPushButton("F5 - Nowy", this), "Bdodkli");
    Mnk = Named(new QPlainTextEdit(this), "Mnk");
    Mnk->setMaximumHeight(40);
    CBzasob = Named(new QComboBox(this), "CBzasob");
    CBzasob->setEditable(true);
    Erab = Named(new QLineEdit("0,00", this), "Erab");
    MakeNumberField(Erab);
    Erab->setMaximumWidth(60);
    CBRab = Named(new QCheckBox("Rabat", this), "CBRab");
    CBRab->setChecked(true);
    HLrab = Named(new TLinkLabel(HtmlLink("LICZRAB", "przelicz"), this), "HLrab");
    Mad = Named(new QPlainTextEdit(this), "Mad");
    // A hidden carrier of the delivery address: ShowBuyer fills it when the buyer has one set, and
    // GatherHeader passes it to the header.
    Mad->hide();
    STgr = Named(new QLabel(this), "STgr");
    STgr->hide();
    // Counts the rows of the buyer grid. It is raised by the last widget of a row, so a widget
    // added to a row must go before the one with r++.
    int r = 0;
    buyer->addWidget(new QLabel("<b>Dane klienta</b>", this), r++, 0, 1, 4);
    buyer->addWidget(new QLabel("Nazwa krótka", this), r, 0);
    buyer->addWidget(Ealias, r, 1);
    buyer->addWidget(new QLabel("NIP", this), r, 2);
    buyer->addWidget(ENIP, r++, 3);
    buyer->addWidget(CBrp, r, 0);
    buyer->addWidget(Ereg, r, 1);
    buyer->addWidget(CBof, r++, 2);
    buyer->addWidget(new QLabel("Nazwa pełna", this), r, 0);
    buyer->addWidget(En1, r++, 1, 1, 3);
    buyer->addWidget(new QLabel("Kod  Miejsc.", this), r, 0);
    buyer->addWidget(Ekp, r, 1);
    buyer->addWidget(Emi, r++, 2, 1, 2);
    buyer->addWidget(new QLabel("Ulica i nr", this), r, 0);
    buyer->addWidget(Eul, r++, 1, 1, 3);
    auto* kb = new QHBoxLayout;
    kb->addWidget(Bszkli);
    kb->addWidget(Bedykli);
    kb->addWidget(Bdodkli);
    buyer->addLayout(kb, r++, 0, 1, 4);
    buyer->addWidget(new QLabel("Notatka o kliencie", this), r, 0);
    buyer->addWidget(Mnk, r++, 1, 1, 3);
    buyer->addWidget(new QLabel("( u klienta np.  nr rejestracyjny) ", this), r, 0);
    buyer->addWidget(CBzasob, r++, 1, 1, 3);
    buyer->addWidget(CBRab, r, 0);
    buyer->addWidget(Erab, r, 1);
    buyer->addWidget(HLrab, r++, 2);
    auto* buyerBox = new QWidget(this);
    buyerBox->setLayout(buyer);
    buyerBox->setMaximumWidth(430);
    middle->addWidget(buyerBox);

    // ---- lines column: the quick-add panel, the levels, the grid
    auto* linesCol = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    BdodSz = Named(new QPushButton("Dodaj Szybko", this), "BdodSz");
    Bkart = Named(new QPushButton("Dodaj z Kartoteki", this), "Bkart");
    BdodR = Named(new QPushButton("Dodaj z Ręki", this), "BdodR");
    // The position is the price level, 0 to 3. LoadGoodsList turns it into a column number by
    // adding 1, so the four names must keep their order.
    CBrc = Named(new QComboBox(this), "CBrc");
    CBNB = Named(new QComboBox(this), "CBNB");
    // Position 1 means gross. CBNBChange and FormShow rely on this order.
    CBNB->addItems({"netto", "brutto"});
    tools->addWidget(BdodSz);
    tools->addWidget(Bkart);
    tools->addWidget(BdodR);
    tools->addStretch();
    tools->addWidget(new QLabel("Wg ceny:", this));
    tools->addWidget(CBrc);
    tools->addWidget(CBNB);
    linesCol->addLayout(tools);
    PanPozDod = Named(new QWidget(this), "PanPozDod");
    auto* quick = new QGridLayout(PanPozDod);
    quick->setContentsMargins(0, 0, 0, 0);
    Ekod = Named(new QLineEdit(PanPozDod), "Ekod");
    Enazw = Named(new QLineEdit(PanPozDod), "Enazw");
    Ec = Named(new QLineEdit("0,00", PanPozDod), "Ec");
    MakeNumberField(Ec);
    Ei = Named(new QLineEdit("1", PanPozDod), "Ei");
    MakeNumberField(Ei);
    CBJM = Named(new QComboBox(PanPozDod), "CBJM");
    CBJM->setEditable(true);
    CBsv = Named(new QComboBox(PanPozDod), "CBsv");
    EPKW = Named(new QLineEdit(PanPozDod), "EPKW");
    CBmag = Named(new QComboBox(PanPozDod), "CBmag");
    Bdods = Named(new QPushButton("F8 - Dopisz pozycję", PanPozDod), "Bdods");
    CB1W = Named(new QCheckBox("1 linijka", PanPozDod), "CB1W");
    CBkart = Named(new QCheckBox("Zapisz w kartotece", PanPozDod), "CBkart");
    CBstopC = Named(new QCheckBox("zmień", PanPozDod), "CBstopC");
    CBstopI = Named(new QCheckBox("zmień", PanPozDod), "CBstopI");
    CukrSz = Named(new QPushButton("Ukryj", PanPozDod), "CukrSz");
    Lcena = Named(new QLabel("Cena", PanPozDod), "Lcena");
    quick->addWidget(new QLabel("Kod towaru", PanPozDod), 0, 0);
    quick->addWidget(new QLabel("Nazwa  (dowolnie długa)", PanPozDod), 0, 1);
    quick->addWidget(CB1W, 0, 2);
    quick->addWidget(CBstopC, 0, 3);
    quick->addWidget(CBstopI, 0, 4);
    quick->addWidget(new QLabel("JM", PanPozDod), 0, 5);
    quick->addWidget(new QLabel("VAT", PanPozDod), 0, 6);
    quick->addWidget(new QLabel("PKWiU", PanPozDod), 0, 7);
    quick->addWidget(CukrSz, 0, 9);
    quick->addWidget(Ekod, 1, 0);
    quick->addWidget(Enazw, 1, 1, 1, 2);
    quick->addWidget(Ec, 1, 3);
    quick->addWidget(Ei, 1, 4);
    quick->addWidget(CBJM, 1, 5);
    quick->addWidget(CBsv, 1, 6);
    quick->addWidget(EPKW, 1, 7);
    quick->addWidget(CBmag, 1, 8);
    quick->addWidget(Bdods, 1, 9);
    quick->addWidget(Lcena, 2, 3);
    quick->addWidget(new QLabel("Ilość", PanPozDod), 2, 4);
    quick->addWidget(CBkart, 2, 9);
    linesCol->addWidget(PanPozDod);
    SG = Named(new QTableWidget(0, cCount, this), "SG");
    SG->setHorizontalHeaderLabels({"Poz", "Kod / Nazwa", "Ilość", "Cena", "Wartość", "Rab%",
                                   "AKCJA"});
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->horizontalHeader()->setSectionResizeMode(cName, QHeaderView::Stretch);
    SG->verticalHeader()->hide();
    // The name, price and link cells show two lines each, so the rows are taller than a plain text
    // row.
    SG->verticalHeader()->setDefaultSectionSize(36);
    linesCol->addWidget(SG, 1);
    middle->addLayout(linesCol, 1);

    // ---- goods list panel
    PanK = Named(new QWidget(this), "PanK");
    PanK->setFixedWidth(390);
    auto* kl = new QVBoxLayout(PanK);
    kl->setContentsMargins(0, 0, 0, 0);
    auto* ks = new QHBoxLayout;
    Esz = Named(new QLineEdit(PanK), "Esz");
    CBidx = Named(new QComboBox(PanK), "CBidx");
    // LoadGoodsList reads the position: 0 searches and sorts by Kod, 1 by Nazw, 2 by Kat. FormShow
    // limits the stored setting to this range.
    CBidx->addItems({"wg kodu towaru", "wg nazwy towaru", "wg nr katalog."});
    BukrK = Named(new QPushButton("Ukryj", PanK), "BukrK");
    ks->addWidget(new QLabel("F9 -  Szukaj:", PanK));
    ks->addWidget(Esz, 1);
    ks->addWidget(CBidx);
    ks->addWidget(BukrK);
    kl->addLayout(ks);
    auto* kf = new QHBoxLayout;
    CBgt = Named(new QComboBox(PanK), "CBgt");
    CBm = Named(new QComboBox(PanK), "CBm");
    CBzero = Named(new QCheckBox("Stan > 0", PanK), "CBzero");
    kf->addWidget(CBgt, 1);
    kf->addWidget(CBm);
    kf->addWidget(CBzero);
    kl->addLayout(kf);
    DBG = Named(new QTableView(PanK), "DBG");
    Goods = new TSqlRowModel(this);
    DBG->setModel(Goods);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->verticalHeader()->hide();
    kl->addWidget(DBG, 1);
    middle->addWidget(PanK);
    body->addLayout(middle, 1);

    // ---- totals and footer
    auto* foot = new QGridLayout;
    CBfi = Named(new QCheckBox("Fiskalizuj", this), "CBfi");
    CBprzel = Named(new QCheckBox("Drukuj Polecenie Przelewu", this), "CBprzel");
    CBKP = Named(new QCheckBox("Kasa", this), "CBKP");
    CBKP->setChecked(true);
    CBbank = Named(new QCheckBox("Bank", this), "CBbank");
    CBvisa = Named(new QCheckBox("KARTA", this), "CBvisa");
    Eodeb = Named(new QLineEdit(this), "Eodeb");
    Mn = Named(new QPlainTextEdit(this), "Mn");
    Mn->setMaximumHeight(44);
    HLnot = Named(new TLinkLabel("notatka " + HtmlLink("R", "wczytaj") + " " +
                                     HtmlLink("W", "zapisz na stałe"),
                                 this),
                  "HLnot");
    LkVM = Named(new QLabel("Koszt nabycia", this), "LkVM");
    EkVM = Named(new QLineEdit("0,00", this), "EkVM");
    MakeNumberField(EkVM);
    STb = Named(new QLabel("0,00", this), "STb");
    STb->setStyleSheet("font-size: 20px; font-weight: bold");
    Ezap = Named(new QLineEdit("0,00", this), "Ezap");
    MakeNumberField(Ezap);
    STre = Named(new QLabel("0,00", this), "STre");
    STre->setStyleSheet("font-size: 16px; font-weight: bold");
    Bdru = Named(new QPushButton("F11 - Podgląd", this), "Bdru");
    Bzap = Named(new QPushButton("F12 - Zapisz", this), "Bzap");
    Bkon = Named(new QPushButton("Zakończ", this), "Bkon");
    // The footer uses the same two-row scheme as the header strip: the second widget of a column
    // raises c. CBprzel and Bkon have a column to themselves.
    c = 0;
    foot->addWidget(CBKP, 0, c);
    foot->addWidget(CBbank, 1, c++);
    foot->addWidget(CBvisa, 0, c);
    foot->addWidget(CBfi, 1, c++);
    foot->addWidget(CBprzel, 0, c++);
    foot->addWidget(new QLabel("Dokument odbiera", this), 0, c);
    foot->addWidget(Eodeb, 1, c++);
    foot->addWidget(HLnot, 0, c);
    foot->addWidget(Mn, 1, c++);
    foot->addWidget(LkVM, 0, c);
    foot->addWidget(EkVM, 1, c++);
    foot->addWidget(new QLabel("Do zapłaty", this), 0, c);
    foot->addWidget(STb, 1, c++);
    foot->addWidget(new QLabel("Otrzymano", this), 0, c);
    foot->addWidget(Ezap, 1, c++);
    foot->addWidget(new QLabel("Reszta", this), 0, c);
    foot->addWidget(STre, 1, c++);
    foot->addWidget(Bdru, 0, c);
    foot->addWidget(Bzap, 1, c++);
    foot->addWidget(Bkon, 1, c++);
    body->addLayout(foot);
}

void TFfaktLat::Connect() {
    // The activated signal comes from the user's choice and not from refilling the list, so
    // FormShow can fill the registers without renumbering. FormatNumber is called outright because
    // the proposed number may equal the old one; the spin box then sends no change, though the
    // register part of the text is new.
    connect(CBr, &QComboBox::activated, this, [this] {
        Enr->setValue(NextNumber());
        FormatNumber();
    });
    connect(Enr, &QSpinBox::valueChanged, this, [this] { FormatNumber(); });
    connect(DTwy, &QDateEdit::userDateChanged, this, [this] { DTwyChange(); });
    connect(Edni, &QSpinBox::valueChanged, this, [this] { EdniChange(); });
    // The reverse of EdniChange: a due date typed by the user gives the days. The focus test
    // leaves out dates set by the code, and the blocker keeps EdniChange from setting the date
    // again. Issued on the 1st and due on the 15th gives 14; a due date before the issue date
    // gives 0 days.
    connect(DTpl, &QDateEdit::userDateChanged, this, [this] {
        if (DTpl->hasFocus()) {
            const QSignalBlocker b(Edni);
            Edni->setValue(std::max<qint64>(0, DTwy->date().daysTo(DTpl->date())));
        }
    });
    connect(CBNB, &QComboBox::currentIndexChanged, this, [this] { CBNBChange(); });
    // The price column of the goods list shows one level, so a change of level needs a new read. A
    // hidden panel is left alone, as BkartClick loads it when it opens.
    connect(CBrc, &QComboBox::currentIndexChanged, this, [this] {
        if (PanK->isVisible()) LoadGoodsList();
    });
    connect(Ld1, &TLinkLabel::LinkClicked, this, [this](const QString& a) { Ld1AnchorClick(a); });
    connect(HTMLabel1, &TLinkLabel::LinkClicked, this,
            [this](const QString& a) { Ld1AnchorClick(a); });
    connect(HTMLabel2, &TLinkLabel::LinkClicked, this,
            [this](const QString& a) { Ld1AnchorClick(a); });
    connect(HLnot, &TLinkLabel::LinkClicked, this,
            [this](const QString& a) { HLnotAnchorClick(a); });
    connect(HLrab, &TLinkLabel::LinkClicked, this, [this](const QString&) { HLrabAnchorClick(); });
    connect(CBDS, &QCheckBox::clicked, this, [this] { CBDSClick(); });
    connect(Bszkli, &QPushButton::clicked, this, [this] { BszkliClick(); });
    connect(Bedykli, &QPushButton::clicked, this, [this] { BedykliClick(); });
    connect(Bdodkli, &QPushButton::clicked, this, [this] { BdodkliClick(); });
    // Keeps the tick and the list in step: ticked goes to position 1, unticked to position 0. The
    // next connection does the same from the list's side.
    connect(CBof, &QCheckBox::clicked, this, [this] {
        const QSignalBlocker b(CBrp);
        CBrp->setCurrentIndex(CBof->isChecked() ? 1 : 0);
    });
    connect(CBrp, &QComboBox::activated, this, [this] { CBof->setChecked(CBrp->currentIndex() != 0); });
    // The look-up starts at the fifth character, so "00-9" does nothing and "00-95" is the first
    // text tried. Since textEdited comes from typing, a code filled in by ShowBuyer does not start
    // it. A code without a known town leaves the town field as it is.
    connect(Ekp, &QLineEdit::textEdited, this, [this] {
        if (Ekp->text().size() <= 4 || !dane) return;
        BusyCursor busy;
        const QString city = dane->LookupPostalCodeCity(Ekp->text());
        if (city.isEmpty()) return;
        Emi->setText(city);
        FocusIfVisible(Eul);
    });
    // The look-up lists, read as the user types.
    kodList_ = new QCompleter(new QStringListModel(this), this);
    aliasList_ = new QCompleter(new QStringListModel(this), this);
    nipList_ = new QCompleter(new QStringListModel(this), this);
    for (QCompleter* cm : {kodList_, aliasList_, nipList_}) {
        cm->setCaseSensitivity(Qt::CaseInsensitive);
        cm->setMaxVisibleItems(15);
    }
    Ekod->setCompleter(kodList_);
    Ealias->setCompleter(aliasList_);
    ENIP->setCompleter(nipList_);
    // The setting RAMTOW = "N" turns off the suggestions for goods codes; the look-up of a
    // completed code does not depend on it.
    connect(Ekod, &QLineEdit::textEdited, this, [this] {
        if (Settings().Text("RAMTOW") != "N")
            Suggest(Ekod, kodList_, "SELECT TOP 15 Kod AS V FROM " + Tab("towary") + " WHERE ");
    });
    // The typed text is kept apart because the completer can replace the field's contents. On
    // Enter, HandleKey puts the typed text back before it searches.
    connect(Ealias, &QLineEdit::textEdited, this, [this](const QString& t) {
        typedLookupText_ = t;
        Suggest(Ealias, aliasList_, "SELECT TOP 15 Alias AS V FROM " + Tab("klienci") + " WHERE ");
    });
    connect(ENIP, &QLineEdit::textEdited, this, [this](const QString& t) {
        typedLookupText_ = t;
        Suggest(ENIP, nipList_, "SELECT TOP 15 NIP AS V FROM " + Tab("klienci") + " WHERE ");
    });
    // A chosen suggestion behaves like a scanned code: after a look-up that did not fail,
    // AfterCodeLookup may add the line at once.
    connect(kodList_, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& v) {
                Ekod->setText(v);
                if (LookupGoods("k")) AfterCodeLookup();
            });
    // PickedAlias is set before the search, so that leaving the field afterwards does not start a
    // second search for the same text. The cast gives both branches one pointer type, as the two
    // fields have different classes.
    connect(aliasList_, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& v) {
                Ealias->setText(v);
                PickedAlias = v;
                FindBuyer("A");
                FocusIfVisible(Ealias->text().isEmpty() ? static_cast<QWidget*>(En1) : CBfp);
            });
    connect(nipList_, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& v) {
                ENIP->setText(v);
                PickedNip = v;
                FindBuyer("N");
                FocusIfVisible(ENIP->text().isEmpty() ? static_cast<QWidget*>(Ealias) : CBfp);
            });
    // editingFinished also comes on Enter, while the field still has the focus. That case belongs
    // to HandleKey, so the search here runs when the focus has really left and the text is not the
    // one just picked from the list.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (!Ealias->hasFocus() && Ealias->text() != PickedAlias) FindBuyer("A");
    });
    connect(ENIP, &QLineEdit::editingFinished, this, [this] {
        if (!ENIP->hasFocus() && ENIP->text() != PickedNip) FindBuyer("N");
    });
    // The same guard as for the buyer fields. LastLookupCode holds the code already taken over, so
    // leaving the field unchanged does not put the card's price back over one the user has typed.
    connect(Ekod, &QLineEdit::editingFinished, this, [this] {
        if (!Ekod->hasFocus() && Ekod->text() != LastLookupCode) LookupGoods("k");
    });
    connect(Bdods, &QPushButton::clicked, this, [this] { BDodsClick(); });
    // The button colour shows the state of the panel: silver while it is open, red while it is
    // closed. CukrSz and BkartClick hide the panel too, so they set the colour as well.
    connect(BdodSz, &QPushButton::clicked, this, [this] {
        PanPozDod->setVisible(!PanPozDod->isVisible());
        BdodSz->setStyleSheet(PanPozDod->isVisible() ? "background: silver" : "background: #FF0060");
    });
    connect(CukrSz, &QPushButton::clicked, this, [this] {
        PanPozDod->hide();
        BdodSz->setStyleSheet("background: #FF0060");
    });
    connect(Bkart, &QPushButton::clicked, this, [this] { BkartClick(); });
    // The button sits inside the panel and so can be clicked while the panel is open; the shared
    // toggle then closes it.
    connect(BukrK, &QPushButton::clicked, this, [this] { BkartClick(); });
    connect(BdodR, &QPushButton::clicked, this, [this] { BdodRClick(); });
    connect(CB1W, &QCheckBox::clicked, this, [this] {
        if (dane) dane->SaveSetting("1W", CB1W->isChecked() ? "T" : "N");
    });
    connect(CBstopC, &QCheckBox::clicked, this, [this] {
        if (dane) dane->SaveSetting("STOPC", CBstopC->isChecked() ? "T" : "N");
    });
    connect(CBstopI, &QCheckBox::clicked, this, [this] {
        if (dane) dane->SaveSetting("STOPI", CBstopI->isChecked() ? "T" : "N");
    });
    // Listens to textChanged and not textEdited, so clearing the field from code, as DBGDblClick
    // does, reads the list again too.
    connect(Esz, &QLineEdit::textChanged, this, [this] { LoadGoodsList(); });
    for (QComboBox* cb : {CBidx, CBgt, CBm})
        connect(cb, &QComboBox::activated, this, [this] { LoadGoodsList(); });
    // The stored value is the opposite of the tick: ZEROWE = "N" means goods without stock are
    // hidden, which is the box ticked. FormShow reads it back the same way.
    connect(CBzero, &QCheckBox::clicked, this, [this] {
        if (dane) dane->SaveSetting("ZEROWE", CBzero->isChecked() ? "N" : "T");
        LoadGoodsList();
    });
    connect(DBG, &QTableView::doubleClicked, this, [this] { DBGDblClick(); });
    connect(Ezap, &QLineEdit::textChanged, this, [this] { EzapChange(); });
    // setChecked does not send clicked, so PaymentBoxClick can untick the other boxes without
    // being called again for them.
    for (QCheckBox* box : {CBKP, CBbank, CBvisa})
        connect(box, &QCheckBox::clicked, this, [this, box] { PaymentBoxClick(box); });
    connect(Bdru, &QPushButton::clicked, this, [this] { BdruClick(); });
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });
}

// Fills a completer with up to 15 values that begin with the typed text. The statement must keep
// the shape the callers use: it ends in WHERE, and the column is its fourth word. An empty field
// or no connection empties the list, and so does a query that fails.
void TFfaktLat::Suggest(QLineEdit* field, QCompleter* completer, const QString& sql) {
    auto* model = static_cast<QStringListModel*>(completer->model());
    const QString t = field->text().trimmed();
    if (t.isEmpty() || !DM1) return model->setStringList({});
    // Words are counted from 0: SELECT, TOP, 15, then the column. In "SELECT TOP 15 Kod AS V" word
    // 3 is Kod. Another word placed before the column would make the condition use the wrong name.
    const QString column = sql.section(' ', 3, 3);  // Kod, Alias or NIP
    QVariantList p;
    // StartsWithCI also puts the typed text into p, so the text is passed as a parameter and not
    // joined into the statement.
    const QString where = StartsWithCI(column, t, p) + " AND Anul <> 'T' ORDER BY " + column;
    TDataSet ds;
    QStringList values;
    if (OpenQuery(ds, sql + where, p))
        for (; !ds.Eof(); ds.Next()) values << ds.Str("V");
    model->setStringList(values);
}

// Does nothing for a null, hidden or disabled widget. Callers rely on this: Ekod and Enazw may sit
// in a closed panel, and a hint may name a widget that findChild does not find.
void TFfaktLat::FocusIfVisible(QWidget* w) {
    if (w && w->isVisible() && w->isEnabled()) w->setFocus();
}

// A spontaneous event comes from the window system, for instance when a minimised window is
// restored. Running FormShow then would wipe the document being entered.
void TFfaktLat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// ---- showing ----------------------------------------------------------------------------------

void TFfaktLat::FormShow() {
    // Prepares the window for one document. It must clear whatever the previous showing left,
    // because done resets the keys of the document but not the fields, the look-up memory or the
    // payment boxes.
    if (!MaxWindowHeight.isEmpty()) setMaximumHeight(MaxWindowHeight.toInt());
    if (!MaxWindowWidth.isEmpty()) setMaximumWidth(MaxWindowWidth.toInt());
    DocKind = QuickKind(DocKind);
    closingSaved_ = false;
    saving_ = false;
    if (OpenMode.isEmpty()) OpenMode = "N";
    LastFoundNip.clear();
    LastFoundAlias.clear();
    PickedAlias.clear();
    PickedNip.clear();
    LastLookupCode.clear();
    LastLookupName.clear();
    // -1 means that no goods are looked up, which differs from 0, goods without stock. HandleKey
    // tells a found code from an unknown one by this.
    LookupStock = -1;
    CBKP->setChecked(true);
    CBbank->setChecked(false);
    CBvisa->setChecked(false);
    CBprzel->setChecked(Settings().Text("PRZEL") == "T");
    CBprzel->hide();
    {
        // CBNBChange is held back here and called once further down, when the document kind has
        // had its say on the basis.
        const QSignalBlocker b(CBNB);
        CBNB->setCurrentIndex(Settings().Text("NB") == "B" ? 1 : 0);
    }
    // A port outside 1 to 20 means no fiscal printer, so the box is cleared. With a port in range
    // a PAR document ticks it, and other kinds leave the box as it was.
    const int port = FiscalPrinterPort.toInt();
    if (port < 1 || port > 20)
        CBfi->setChecked(false);
    else if (DocKind == "PAR")
        CBfi->setChecked(true);
    // The grid and the fields.
    Lines.clear();
    SG->setRowCount(0);
    for (QLineEdit* e : {Ealias, ENIP, Enipx, Ereg, En1, Ekp, Emi, Eul, Eodeb, Ekod, Enazw, EPKW})
        e->clear();
    for (QPlainTextEdit* m : {Mnk, Mn, Mad}) m->clear();
    STgr->clear();
    Erab->setText(FormatAmount(0));
    Ec->setText(FormatAmount(0));
    Ei->setText("1");
    Ezap->setText(FormatAmount(0));
    EkVM->setText(FormatAmount(0));
    ClientMail.clear();
    ClientCountry.clear();
    CBr->clear();
    CBzasob->clear();
    if (dane) {
        dane->FillDictionaryCombo(CBfp, "FP", QString(), true);
        // The default payment form is looked for by its text. If it is not in the list, the second
        // entry is taken, or the first where there are not two.
        const int fp = CBfp->findText(Settings().Text("DEFFP"));
        CBfp->setCurrentIndex(fp >= 0 ? fp : CBfp->count() > 1 ? 1 : 0);
        dane->FillDictionaryCombo(CBou, "OU");
        if (!CurrentUserSigner.isEmpty()) CBou->setCurrentText(CurrentUserSigner);
        dane->FillDictionaryCombo(CBkb, "KB");
        dane->FillDictionaryCombo(CBJM, "JM");
        dane->FillDictionaryCombo(CBsv, "SV");
        dane->FillDictionaryCombo(CBmag, "MG");
        dane->FillDictionaryCombo(CBm, "MG");
        dane->FillDictionaryCombo(CBgt, "GT", QString(), true);
    }
    {
        // EdniChange is held back, as the amounts and the mode are not ready yet. The due date it
        // would have set is set directly after the block.
        const QSignalBlocker b(Edni);
        Edni->setValue(Settings().N1("DEFFP"));
    }
    DTpl->setDate(DTwy->date().addDays(Edni->value()));
    CBmag->setVisible(MultiWarehouse == "T");
    CBm->setVisible(MultiWarehouse == "T");
    // The setting may hold a number outside the list. For example, 7 becomes 2 and -1 becomes 0.
    CBidx->setCurrentIndex(std::clamp(Settings().N1("KAIDX"), 0, 2));
    CB1W->setChecked(Settings().Text("1W") == "T");
    // Without a warehouse the box is ticked but hidden, and LoadGoodsList ignores it, so goods are
    // not filtered by stock in that case.
    CBzero->setChecked(Settings().Text("ZEROWE") == "N" || WarehouseEnabled != "T");
    CBzero->setVisible(WarehouseEnabled == "T");
    LkVM->setVisible(DocKind == "RMA");
    EkVM->setVisible(DocKind == "RMA");
    LoadDefaultNote();
    // Per kind.
    Lco->setText("<center><b>" + QuickKindTitle(DocKind) + "</b></center>");
    // Must come before NextNumber further down, which reads the chosen register from CBr.
    FillRegisters();
    PrinterConnected = false;
    // Kinds that are sold at gross prices override the basis taken from the settings above, so
    // this has to come after it.
    if (QuickKindIsGross(DocKind)) {
        const QSignalBlocker b(CBNB);
        CBNB->setCurrentIndex(1);
    }
    if (DocKind == "PAR") {
        QString error;
        // The tests are in order of cost: connecting is tried when the printer type is 0 and the
        // box is ticked. BzapClick uses PrinterConnected to decide whether a receipt applies.
        PrinterConnected = FiscalPrinterType.toInt() == 0 && CBfi->isChecked() &&
                           ReceiptPrinter().ConnectFiscalPrinter(&error);
        CBrc->setCurrentIndex(std::clamp(Settings().N1("NB"), 0, 3));
    }
    if (DocKind == "VAT" || DocKind == "VMP" || DocKind == "PRO") CBprzel->show();
    // Called outright because both changes of the list above were made with signals blocked. It
    // sets PriceBasis, which the lines and totals need from here on.
    CBNBChange();
    // Drafts left by an interrupted run of this user.
    if (Fkontrol && DM1) {
        const QVariant left = QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") +
                                             " WHERE Akt = '$' AND UZ = ?",
                                         {CurrentUserAlias});
        if (left.toLongLong() > 0) Fkontrol->DiscardUnsavedDocuments(true, "faktury");
    }
    // The order matters. The draft needs the ID, the number needs the register, the header row
    // takes the number and the buyer, and AddConsignmentItem refuses to work without an active
    // draft. ClientID may have been set by the caller; if it is empty, LoadBuyer does nothing.
    if (OpenMode == "N") {
        DocID = NewRecordId("F");
        Draft.Begin(DocID, DocKind, false);
        Enr->setValue(NextNumber());
        FormatNumber();
        LoadBuyer(ClientID, QString(), "P", QString(), QString());
        if (DM1 && !WriteHeaderRow()) ShowNotice(LastExecError);
        if (!ConsignmentItemID.isEmpty()) AddConsignmentItem(ConsignmentItemID);
    }
    RefreshAfterLineChange();
    if (DocKind == "PAR")
        FocusIfVisible(Ekod);
    else
        FocusIfVisible(Settings().N1("NSNIP") != 0 ? ENIP : Ealias);
}

void TFfaktLat::FillRegisters() {
    // Makes sure there is a register to number in. If the kind has none, the default one is
    // created and the list is read again; after that the first entry is chosen where nothing is
    // selected or there is just one.
    if (!dane) return;
    const QString kind = DocKind;
    dane->FillRegisterCombo(CBr, kind);
    if (CBr->count() == 0 && DM1) {
        dane->EnsureDocumentRegister(kind, QuickDefaultRegister(kind));
        dane->FillRegisterCombo(CBr, kind);
    }
    if ((CBr->currentIndex() < 0 && CBr->count() > 0) || CBr->count() == 1) CBr->setCurrentIndex(0);
}

int TFfaktLat::NextNumber() {
    // Besides returning the number, this records the year and month it was proposed for.
    // FormatNumber uses them in the text, and DTwyChange compares them to see whether a new number
    // is needed.
    NumberYear = DTwy->date().toString("yyyy");
    NumberMonth = DTwy->date().toString("MM");
    if (!DM1) return 1;
    const DocumentNumber n = ProposeSalesNumber(DocKind, CBr->currentText(), DTwy->date());
    // A proposal of 0 or less becomes 1, the lowest number Enr accepts.
    return std::max(1, n.Nr);
}

void TFfaktLat::FormatNumber() {
    // Without Fkontrol the text is simply register, slash, number: register A with number 12 gives
    // "A/12".
    if (!Fkontrol) return Enrr->setText(CBr->currentText() + "/" + QString::number(Enr->value()));
    Enrr->setText(Fkontrol->FormatDocumentNumber(CBr->currentText(), QString::number(Enr->value()),
                                                 NumberMonth, NumberYear));
}

void TFfaktLat::DTwyChange() {
    // A date other than today gets a striking background, as it is easily left over by mistake.
    DTwy->setStyleSheet(DTwy->date() == QDate::currentDate() ? QString()
                                                             : "background: fuchsia");
    // A new number is proposed when the month or the year changes. Going from 30 April to 2 May
    // asks for one; going from 2 to 3 May keeps the number, including one typed by hand. The year
    // is compared too, since the same month of another year would look unchanged.
    if (DTwy->date().toString("yyyy") != NumberYear ||
        DTwy->date().toString("MM") != NumberMonth) {
        Enr->setValue(NextNumber());
        FormatNumber();
    }
    // The sale date and the due date follow the issue date, so a sale date set earlier is
    // replaced. The issue date is the one to enter first.
    DTsp->setDate(DTwy->date());
    DTpl->setDate(DTwy->date().addDays(Edni->value()));
}

void TFfaktLat::EdniChange() {
    // Credit means nothing has been received yet, and 0 days means paid in full: for 123,00 to
    // pay, 0 days puts 123,00 in Ezap and 14 days puts 0,00. It also runs after a change of lines,
    // so the amount follows the new total.
    if (OpenMode == "N")
        Ezap->setText(FormatAmount(Edni->value() != 0 ? 0.0 : RoundTo(2, toPay_)));
    DTpl->setDate(DTwy->date().addDays(Edni->value()));
}

void TFfaktLat::CBNBChange() {
    // The one place that turns the list position into PriceBasis. The colour shows the basis at a
    // glance, and an open goods list is read again because its prices are shown in that basis.
    PriceBasis = CBNB->currentIndex() == 1 ? "B" : "N";
    CBNB->setStyleSheet(PriceBasis == "B" ? "background: #CCCCFF" : "background: #CCFFCC");
    if (PanK->isVisible()) LoadGoodsList();
}

// ---- the buyer --------------------------------------------------------------------------------

void TFfaktLat::LoadBuyer(const QString& id, const QString& alias, const QString& keyKind,
                          const QString& secondId, const QString& nip) {
    // Finds the buyer by the first key given, in the order tax number, alias, card ID; keyKind "P"
    // selects id and other values secondId. With no key at all the current buyer stays, while a
    // key that finds nothing clears the buyer.
    if (id.isEmpty() && alias.isEmpty() && secondId.isEmpty() && nip.isEmpty()) return;
    TClientRecord c;
    bool found = false;
    if (!nip.isEmpty())
        found = trovela::FindBuyer("N", nip, c);
    else if (!alias.isEmpty())
        found = trovela::FindBuyer("A", alias, c);
    else
        found = LoadClientRecord(keyKind == "P" ? id : secondId, c);
    if (found)
        ShowBuyer(BuyerFromCard(c, "N", DocKind));
    else
        ClearBuyer();
}

void TFfaktLat::ClearBuyer() {
    // Removes what came from a card and goes back to the default level and days. Ealias and ENIP
    // are left alone, so the text the user searched with stays in view.
    ClientID.clear();
    for (QLineEdit* e : {En1, Eul, Emi, Ekp, Ereg, Eodeb}) e->clear();
    Mad->clear();
    Mnk->clear();
    STgr->clear();
    ClientMail.clear();
    ClientCountry.clear();
    CBrc->setCurrentIndex(0);
    {
        const QSignalBlocker b(Edni);
        Edni->setValue(Settings().N1("DEFFP"));
    }
    DTpl->setDate(DTsp->date().addDays(Edni->value()));
    CBzasob->clear();
}

void TFfaktLat::ShowBuyer(const TBuyerFields& b) {
    // Puts a buyer into the window, whether it came from a search, the card or the client list.
    // The days are set with signals blocked and the due date is worked out once at the end.
    ClientID = b.ClientID;
    Ealias->setText(b.Alias);
    // A blocked buyer is reported but still filled in; the notice does not stop the sale here.
    if (b.blocked) ShowNotice("Klient ma włączoną blokadę sprzedaży");
    ENIP->setText(b.NIP);
    Enipx->setText(b.NIPx);
    En1->setText(b.Name);
    Eul->setText(b.Ulic);
    Ekp->setText(b.KodP);
    Emi->setText(b.Mias);
    Eodeb->setText(b.Receiver);
    Mnk->setPlainText(b.Note);
    ClientMail = b.Mail;
    ClientCountry = b.Country;
    Ereg->setText(b.Reg);
    CBrp->setCurrentIndex(std::clamp(b.idKind, 0, 2));
    // The discount, level and payment terms are replaced when the buyer's data carries terms.
    // Otherwise the values already in the window stay, and the same goes for an empty payment
    // form.
    if (b.termsSet) {
        Erab->setText(FormatAmount(RoundTo(2, b.discount)));
        CBrc->setCurrentIndex(std::clamp(b.priceLevel, 0, 3));
        if (!b.paymentForm.isEmpty()) {
            CBfp->setCurrentText(b.paymentForm);
            const QSignalBlocker bl(Edni);
            Edni->setValue(b.paymentDays);
        }
    }
    // Comes after the buyer's own terms so that it wins: a buyer with 30 days still gets 7 on a
    // PRO document.
    if (DocKind == "PRO") {
        const QSignalBlocker bl(Edni);
        Edni->setValue(7);
    }
    DTpl->setDate(DTsp->date().addDays(Edni->value()));
    LoadClientResources(ClientID);
    if (b.deliveryAddressSet) Mad->setPlainText(b.deliveryAddress);
    // The position in CBrp was set by code, which does not send activated, so the tick has to be
    // matched here.
    CBof->setChecked(CBrp->currentIndex() != 0);
}

void TFfaktLat::FindBuyer(const QString& kind) {
    const QString text = kind == "N" ? ENIP->text() : Ealias->text();
    // The last found values prevent a second read of the same buyer when Enter and leaving the
    // field both ask for it. An empty field is not searched either.
    if (text.isEmpty() || (kind == "N" ? text == LastFoundNip : text == LastFoundAlias)) return;
    TClientRecord c;
    if (!trovela::FindBuyer(kind, text, c)) return;  // the typed buyer stays
    // Both values are taken from the card, whichever one was searched for. Moving on to the other
    // field, now filled from the same card, then causes no further search.
    LastFoundNip = c.NIP;
    LastFoundAlias = c.Alias;
    ShowBuyer(BuyerFromCard(c, "N", DocKind));
}

void TFfaktLat::LoadClientResources(const QString& clientId) {
    // Cleared before the tests, so that a buyer without an ID or a failed read does not keep the
    // previous buyer's entries.
    CBzasob->clear();
    if (clientId.isEmpty() || !DM1) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Co FROM " + Tab("ewid") +
                           " WHERE IDu = ? AND Ro = 'zasob' AND Anul <> 'T' ORDER BY Co",
                   {clientId}))
        return;
    for (; !ds.Eof(); ds.Next()) CBzasob->addItem(ds.Str("Co"));
    if (CBzasob->count() > 0) CBzasob->setCurrentIndex(0);
}

void TFfaktLat::BszkliClick() {
    // TFKontrahN is tried first and TFKontrah stands in for it; the two card methods below choose
    // between their forms in the same way.
    QDialog* k = EnsureForm("TFKontrahN");
    if (!k) k = EnsureForm("TFKontrah");
    if (!k) return NotAvailable("TFKontrahN");
    if (auto* b = k->findChild<QWidget*>("Bwyb")) b->setVisible(true);
    SetField(k, "PickMode", "F");
    // The choice comes back in ChosenClient and not in a field of the form, so it is read directly
    // after the list closes with OK.
    if (ShowModal(k) == mrOk) {
        TBuyerFields b = BuyerFromChosen(ChosenClient, DocKind);
        ShowBuyer(b);
        if (PanK->isVisible())
            FocusIfVisible(Esz);
        else
            FocusNameOrCode();
    }
    CBof->setChecked(CBrp->currentIndex() != 0);
}

void TFfaktLat::BedykliClick() {
    if (ClientID.isEmpty()) return MH("Należy wybrać klienta z kartoteki", Ealias);
    QDialog* card = EnsureForm("TFKontrahAddN");
    if (!card) card = EnsureForm("TFKontrahAdd");
    if (!card) return NotAvailable("TFKontrahAddN");
    SetField(card, "OpenMode", "E");
    SetField(card, "ClientID", ClientID);
    if (ShowModal(card) != mrOk) return;
    // The buyer is read again by the ID the card returns, so changes made there, such as the name
    // or the terms, reach the window.
    LoadBuyer(Field(card, "ClientID").toString(), QString(), "P", QString(), QString());
}

void TFfaktLat::BdodkliClick() {
    QDialog* card = EnsureForm("TFKontrahAddN");
    if (!card) card = EnsureForm("TFKontrahAdd");
    if (!card) return NotAvailable("TFKontrahAddN");
    SetField(card, "OpenMode", "N");
    SetField(card, "ClientID", QString());
    if (ShowModal(card) != mrOk) return;
    LoadBuyer(Field(card, "ClientID").toString(), QString(), "P", QString(), QString());
}

// ---- goods look-up and the quick line ----------------------------------------------------------

bool TFfaktLat::LookupGoods(const QString& mode) {
    // Fills the quick entry from the goods found by code ("k") or by name. False means that a read
    // failed and the user has been told. Nothing found, an empty field and a text already looked
    // up all return true, so callers must look at the fields to see whether goods were found.
    LookupStock = -1;
    LookupIsGoods = false;
    const bool byCode = mode == "k";
    const QString text = byCode ? Ekod->text() : Enazw->text();
    if (text.trimmed().isEmpty() || (byCode ? text == LastLookupCode : text == LastLookupName))
        return true;
    if (!DM1) return true;
    TQuickGoods g;
    const QString warehouse = MultiWarehouse == "T" ? CBm->currentText() : QString();
    bool failed = false;
    if (!FindQuickGoods(mode, text, warehouse, g, &failed)) {
        // A read that failed is said; nothing found is no failure of the look-up.
        if (!failed) return true;
        ShowNotice(LastExecError);
        return false;
    }
    // The price lists are read before the panel takes anything of the goods: where they cannot
    // be read the panel stays as typed (the look-up not done), with no price that may not be the
    // buyer's.
    TQuickPriceQuery q;
    if (!LoadPriceListRows(g.Kod, q.priceList)) {
        ShowNotice(LastExecError);
        return false;
    }
    // The field takes the code as the card spells it, and the remembered values are read from the
    // fields afterwards. They therefore match what is on screen, including a name whose date
    // macros have been replaced.
    Ekod->setText(g.Kod);
    Enazw->setText(ExpandDateMacros(g.Nazw, DTwy->date(), DTsp->date()));
    LastLookupCode = Ekod->text();
    LastLookupName = Enazw->text();
    // The price depends on the level, the basis, the document discount and the buyer, so these
    // must be set before the goods are looked up. Changing them later does not alter a price
    // already in the entry.
    q.level = CBrc->currentIndex();
    q.basis = PriceBasis;
    q.discount = Num(Erab);
    q.buyerAlias = Ealias->text();
    const TQuickPrice p = QuickLinePrice(g, q);
    Ec->setText(FormatSalePrice(p.price));
    if (!p.hint.isEmpty()) MH(p.hint, Lcena);
    CBJM->setCurrentText(g.JM);
    // A rate that is not in the list is added, because the entry could not otherwise select it and
    // the line would carry another rate.
    const QString label = QuickVatLabel(DocKind, g.NVat);
    if (CBsv->findText(label) < 0) CBsv->addItem(label);
    CBsv->setCurrentIndex(CBsv->findText(label));
    // Values without a field in the panel are kept here until BDodsClick copies them into the
    // line.
    LookupPurchasePrice = g.Cz;
    LookupPurchasePriceGross = g.CzB;
    EPKW->setText(g.Pkw);
    LookupCatalogueNo = g.Kat;
    LookupGroup = g.Gr;
    LookupLocation = g.Lokm;
    LookupRate = g.Vat;
    LookupStock = g.STAN;
    // TU = "T" marks goods for which stock counts; DBGDblClick tests the same value before it
    // warns about missing stock.
    LookupIsGoods = g.TU == "T";
    return true;
}

void TFfaktLat::AfterCodeLookup() {
    // Decides how far a scanned code goes by itself. With a price of 12,50, no stop box ticked and
    // both unit and VAT filled, the line is added at once in the quantity shown. A zero price or
    // the price stop box halts at the price, the quantity stop box at the quantity. If the unit or
    // VAT is missing, the focus stays where it is.
    if (Num(Ec) == 0 || CBstopC->isChecked())
        FocusIfVisible(Ec);
    else if (CBstopI->isChecked())
        FocusIfVisible(Ei);
    else if (!CBJM->currentText().isEmpty() && !CBsv->currentText().isEmpty())
        BDodsClick();
}

void TFfaktLat::FocusNameOrCode() { FocusIfVisible(BarcodeReaderSales == "T" ? Ekod : Enazw); }

void TFfaktLat::BDodsClick() {
    // Turns the quick entry into a line. It checks the entry, stores the line in the draft, adds
    // it to Lines and then clears the panel for the next one. If a check or the store fails, the
    // entry stays as typed and can be corrected.
    if (!Draft.Active()) return;
    if (!CheckNumberFields({Ec, Ei, Erab})) return;
    TQuickEntry e;
    e.code = Ekod->text();
    e.name = Enazw->text();
    e.unit = CBJM->currentText();
    e.vatLabel = CBsv->currentText();
    e.pkw = EPKW->text();
    e.warehouse = CBmag->currentText();
    e.price = Num(Ec);
    e.quantity = Num(Ei);
    // May be -1 when no goods were looked up, which is the case for an item typed by hand.
    e.stock = LookupStock;
    e.isGoods = LookupIsGoods;
    e.cost = LookupPurchasePrice;
    e.costGross = LookupPurchasePriceGross;
    e.catalogueNo = LookupCatalogueNo;
    e.group = LookupGroup;
    e.location = LookupLocation;
    TQuickLineSettings s;
    s.minMargin = Settings().F1("MINMA", Settings().N1("MINMA"));
    s.noNegativeStock = Settings().Text("UJ") == "T";
    s.stockKept = WarehouseEnabled == "T";
    s.basis = PriceBasis;
    const TQuickLineCheck check = CheckQuickLine(e, s);
    if (check.Failed()) {
        ShowNotice(check.notice);
        // The check names the field at fault as a value and this maps it to a widget, so the
        // checking code needs no knowledge of the window.
        switch (check.focus) {
            case QuickFocus::NameOrCode: FocusNameOrCode(); break;
            case QuickFocus::Quantity: FocusIfVisible(Ei); break;
            case QuickFocus::Unit: FocusIfVisible(CBJM); break;
            case QuickFocus::Price: FocusIfVisible(Ec); break;
            case QuickFocus::Vat: FocusIfVisible(CBsv); break;
            case QuickFocus::None: break;
        }
        return;
    }
    HideMH();
    // Forgets the last code so that the same goods can be entered again as the next line;
    // LookupGoods skips a code it still remembers.
    LastLookupCode.clear();
    BusyCursor busy;
    TQuickLineContext c;
    c.kind = DocKind;
    c.basis = PriceBasis;
    c.buyerAlias = Ealias->text();
    c.nrR = Enrr->text();
    c.saleDate = DTsp->date();
    c.discount = Num(Erab);
    c.vatRate = dane ? dane->GetVatRatePercent(e.vatLabel) : VariantToFloat(e.vatLabel);
    c.vatClass = dane ? dane->GetVatRateKind(e.vatLabel) : 2;
    TSalesLine line = MakeQuickLine(e, c);
    // The database comes first. Adding to Lines before this succeeded would show and total a line
    // that the draft does not have.
    if (!Draft.AddLine(line)) return ShowNotice(LastExecError);
    LastLineID = line.ID;
    Lines << line;
    if (CBkart->isChecked()) {
        // The card of a new quick item; a card of that code (or, without one, that name) stays.
        QString sql = "SELECT COUNT(*) FROM " + Tab("towary") +
                      (line.Kod.isEmpty() ? " WHERE Nazw = ?" : " WHERE Kod = ?") + " AND Anul <> 'T'";
        QVariantList p{line.Kod.isEmpty() ? line.Nazw : line.Kod};
        // With several warehouses a card belongs to one of them, so the same code in another
        // warehouse does not count as already there.
        if (MultiWarehouse == "T") {
            sql += " AND Mag = ?";
            p << line.Mag;
        }
        // An invalid result means that the count could not be read. No card is made then, as the
        // code may already exist; a count of 0 is needed to go on.
        const QVariant n = QueryValue(sql, p);
        QString code = line.Kod;
        // An item without a code gets the next numeric one. The AUTON setting is passed along, and
        // 4 takes its place where it is missing or not positive.
        if (n.isValid() && n.toLongLong() == 0 && code.isEmpty())
            code = NextNumericGoodsCode(Settings().N1("AUTON", 4) > 0 ? Settings().N1("AUTON", 4) : 4);
        if (n.isValid() && n.toLongLong() == 0 && !code.isEmpty() &&
            InsertRow("towary", {{"ID", NewRecordId("T")}, {"Kod", code},
                                 {"Mag", line.Mag}, {"Nazw", line.Nazw},
                                 {"Alias", Ealias->text()}, {"Pkw", line.PKW},
                                 {"TU", QString("U")}, {"Vat", line.Vat},
                                 {"NVat", line.NVat}, {"stVat", line.stVAT},
                                 {"JM", line.JM}, {"Wal", QString("PLN")},
                                 {"CN1", line.CN}, {"CB1", line.CB},
                                 {"BO", 0.0}, {"PZ", 0.0}, {"RO", 0.0}, {"REZ", 0.0},
                                 {"STAN", 0.0},
                                 {"RoCN", QString("NNNN")}, {"NA", QString("N")},
                                 {"WG", QString("N")}, {"iNET", QString("N")},
                                 {"Akt", QString("T")}, {"Anul", QString("N")},
                                 {"Wers", 0}}) != 1)
            ShowNotice(LastExecError);
    }
    // The stored header carries the totals, so it is written again once the line is in Lines.
    WriteHeaderRow();
    RefreshAfterLineChange();
    // Works after the refresh above, which has just created the row; the new line is the last one.
    SG->selectRow(Lines.size() - 1);
    Ekod->clear();
    Enazw->clear();
    Ei->setText("1");
    Ec->setText(FormatAmount(0));
    EPKW->clear();
    LookupStock = -1;
    if (Enazw->isVisible()) FocusNameOrCode();
}

void TFfaktLat::FillLineRow(int row, const TSalesLine& l) {
    const bool gross = PriceBasis == "B";
    auto item = [](const QString& text, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
        auto* it = new QTableWidgetItem(text);
        it->setTextAlignment(align);
        return it;
    };
    SG->setItem(row, cPoz, item(QString::number(row + 1)));
    auto* name = new QLabel(CellHtml(l));
    name->setTextFormat(Qt::RichText);
    SG->setCellWidget(row, cName, name);
    SG->setItem(row, cQty, item(FormatQuantity(l.il)));
    // The price of the current basis stands on top in bold, the other one below it. With basis B
    // that is CB over CN.
    auto* price = new QLabel("<p align=\"right\"><FONT COLOR=\"#000099\"><b>" +
                             FormatSalePrice(gross ? l.CB : l.CN) + "</b></FONT><BR>" +
                             FormatSalePrice(gross ? l.CN : l.CB) + "</p>");
    SG->setCellWidget(row, cPrice, price);
    SG->setItem(row, cValue, item(FormatAmount(LineValue(l, PriceBasis))));
    SG->setItem(row, cRab, item(FormatAmount(l.PrRab)));
    auto* links = new TLinkLabel(HtmlLink("E", "Zmień") + "<br>" + HtmlLink("U", "Usuń"));
    links->setObjectName("SGlinks");
    links->setAlignment(Qt::AlignCenter);
    // The link remembers the line's ID and not its row, since rows move up when a line is deleted.
    // The handler looks up the present row and returns at the first match, before the loop can go
    // on over a list that SGAnchorClick may have changed.
    const QString id = l.ID;
    connect(links, &TLinkLabel::LinkClicked, this, [this, id](const QString& a) {
        for (int i = 0; i < Lines.size(); ++i)
            if (Lines[i].ID == id) return SGAnchorClick(i, a);
    });
    SG->setCellWidget(row, cLinks, links);
}

void TFfaktLat::RefreshGrid() {
    // Rebuilds the rows from Lines, so a row's position equals its place in the list.
    // SGAnchorClick and the position numbers depend on that.
    SG->setRowCount(Lines.size());
    for (int i = 0; i < Lines.size(); ++i) FillLineRow(i, Lines[i]);
}

void TFfaktLat::RefreshAfterLineChange() {
    // The order is needed: RecalcTotals sets toPay_, and EdniChange puts it into Ezap when payment
    // is immediate.
    RefreshGrid();
    RecalcTotals();
    EdniChange();
}

void TFfaktLat::SGAnchorClick(int row, const QString& anchor) {
    // Serves the links of a grid row: "U" deletes the line, "E" edits it. After either one the
    // grid and totals are rebuilt, even if the editor was cancelled.
    if (row < 0 || row >= Lines.size()) return;
    SG->selectRow(row);
    if (anchor == "U") {
        if (AskYesNoDefaultNo("Czy usunąć pozycje?") != mrYes) return;
        // The stock comes back only with the row removed (one transaction).
        if (!Draft.DeleteLine(Lines[row].ID)) return ShowNotice(LastExecError);
        Lines.removeAt(row);
        WriteHeaderRow();
    } else if (anchor == "E") {
        // TU = "M" is the mark AddConsignmentItem gives its lines; these have their own dialog.
        if (Lines[row].TU == "M")
            EditConsignmentLine(row);
        else
            EditLine(row);
    }
    RefreshAfterLineChange();
    // The lines take stock, so an open goods list is read again to show the new quantities.
    if (PanK->isVisible()) LoadGoodsList();
}

void TFfaktLat::EditLine(int row) {
    TFpozAdd* ed = EnsureForm<TFpozAdd>();
    if (!ed) return NotAvailable("TFpozAdd");
    // A copy and not a reference: it is compared with the edited line afterwards, and Lines keeps
    // the old values until the draft has accepted the new ones.
    const TSalesLine was = Lines[row];
    ed->OpenMode = "E";
    ed->ItemRef.clear();
    ed->PriceBasis = PriceBasis;
    ed->ItemKind = was.TU;
    ed->DocKind = DocKind;
    ed->ClientAlias = Ealias->text();
    // Cleared before and after use, so that side rows of one line are not carried over to the next
    // line edited in this form.
    ed->SideRows = {};
    ed->LoadLine(was);
    if (ShowModal(ed) != mrOk) return;
    TSalesLine l = ed->LineAsEntered();
    // The editor returns what was typed; this carries the identity of the old line over, so that
    // ChangeLine updates the existing row.
    KeepLineIdentity(l, was);
    ed->SideRows = {};
    if (!Draft.ChangeLine(l)) return ShowNotice(LastExecError);
    Lines[row] = l;
    WriteHeaderRow();
}

void TFfaktLat::AddConsignmentItem(const QString& cardId) {
    // Sells one consignment card: the dialog is filled from the card, and the line is built from
    // what the user leaves in the dialog. The draft must already be active, which is why FormShow
    // calls this after the header is written.
    TConsignmentCard card;
    if (!LoadConsignmentCard(cardId, card)) return ShowNotice("Nie znaleziono pozycji");
    auto* d = qobject_cast<TFPozAddK*>(EnsureForm("TFPozAddK"));
    if (!d || !Draft.Active()) return NotAvailable("TFPozAddK");
    d->ItemId = cardId;
    d->Mode = "N";
    d->QuantityBefore = 0;
    d->Ei->setText("1");
    d->Ec->setText(FormatAmount(card.CB1));
    d->Eck->setText(FormatAmount(card.CzB));
    d->Ekod->setText(card.Kod);
    d->Enazw->setText(card.Nazw);
    d->CBm->setCurrentText(card.Mag);
    d->CBJM->setCurrentText(card.JM);
    d->Epkw->setText(card.PKW);
    d->Est->setText(FormatAmount(RoundTo(2, card.STAN)));
    d->Elok->setText(card.lokm);
    d->Eprow->setText(QString::number(card.na1));
    d->Eprze->setText(QString::number(card.na2));
    if (ShowModal(d) != mrOk) return RefreshAfterLineChange();
    TSalesLine l;
    l.NrR = Enrr->text();
    l.PR = "R";
    l.TU = "M";
    l.Alias = Ealias->text();
    l.Data = DTsp->date().toString("yyyyMMdd");
    // An empty warehouse in the dialog falls back to the card's own.
    l.Mag = d->CBm->currentText().isEmpty() ? card.Mag : d->CBm->currentText();
    l.Kod = d->Ekod->text();
    l.Nazw = d->Enazw->text();
    l.JM = d->CBJM->currentText();
    // Quantities keep three decimals and prices two: 2,3456 becomes 2,346 and 19,999 becomes
    // 20,00.
    l.il = RoundTo(3, Num(d->Ei));
    // Net and gross are the same amount because the line is entered at 0% VAT with no discount.
    // EditConsignmentLine sets the three prices together for the same reason.
    l.CN = l.CB = l.Cena = RoundTo(2, Num(d->Ec));
    l.Cz = RoundTo(2, Num(d->Eck));
    l.NB = "B";
    l.PrRab = 0;
    l.Vat = 0;
    l.NVat = "0%";
    l.stVAT = 3;
    l.PKW = d->Epkw->text();
    l.Wal = DomesticCurrency;
    if (!Draft.AddLine(l)) return ShowNotice(LastExecError);
    // Read after AddLine, since no ID has been given to the line before that call.
    LastLineID = l.ID;
    Lines << l;
    WriteHeaderRow();
    RefreshAfterLineChange();
}

void TFfaktLat::EditConsignmentLine(int row) {
    auto* d = qobject_cast<TFPozAddK*>(EnsureForm("TFPozAddK"));
    if (!d) return NotAvailable("TFPozAddK");
    const TSalesLine was = Lines[row];
    d->Mode = "E";
    // When editing, ItemId is the ID of the document line; when adding, it is the ID of the card.
    // Mode tells the dialog which of the two it has.
    d->ItemId = was.ID;
    // Gives the dialog the quantity this line already holds, whereas a new line passes 0.
    d->QuantityBefore = RoundTo(3, was.il);
    d->Ei->setText(FormatQuantity(was.il));
    d->CBJM->setCurrentText(was.JM);
    d->Ec->setText(FormatAmount(was.CB));
    d->Eck->setText(FormatAmount(was.Cz));
    d->Epkw->setText(was.PKW);
    d->CBm->setCurrentText(was.Mag);
    d->Ekod->setText(was.Kod);
    d->Enazw->setText(was.Nazw);
    if (ShowModal(d) != mrOk) return;
    // Starts from the old line, so fields the dialog does not show, such as the VAT rate and the
    // ID, stay as they were.
    TSalesLine l = was;
    l.Mag = d->CBm->currentText().isEmpty() ? QString("1") : d->CBm->currentText();
    l.il = RoundTo(3, Num(d->Ei));
    l.JM = d->CBJM->currentText();
    l.CB = l.CN = l.Cena = RoundTo(2, Num(d->Ec));
    l.PrRab = 0;
    l.Cz = RoundTo(2, Num(d->Eck));
    l.PKW = d->Epkw->text();
    l.Kod = d->Ekod->text();
    l.Nazw = d->Enazw->text();
    if (!Draft.ChangeLine(l)) return ShowNotice(LastExecError);
    Lines[row] = l;
    WriteHeaderRow();
}

void TFfaktLat::AddLineThroughEditor(const QString& goodsId) {
    TFpozAdd* ed = EnsureForm<TFpozAdd>();
    if (!ed || !Draft.Active()) return NotAvailable("TFpozAdd");
    // Adds a line through the full editor. An empty goodsId opens it blank for an item typed by
    // hand; otherwise it is filled from the card with the buyer's price. Clearing comes first,
    // since the fields set below would otherwise be wiped.
    ed->ClearLine();
    ed->OpenMode = "N";
    ed->ItemRef.clear();
    ed->PriceBasis = PriceBasis;
    ed->DocKind = DocKind;
    ed->ItemID = goodsId;
    ed->ClientAlias = Ealias->text();
    // The document discount goes to the editor by itself and is left out of the price query
    // further down, unlike in LookupGoods, where the price is asked for with the discount.
    ed->DocDiscount = RoundTo(2, Num(Erab));
    // Stays -1 unless a warehouse is kept and the item is goods with stock, which is decided after
    // the card has been read.
    ed->StockLevel = -1;
    ed->ItemKind = "U";
    if (!goodsId.isEmpty()) {
        TDataSet ds;
        // The list supplies an ID while FindQuickGoods works by code, so the code is read first.
        // This also catches a card cancelled since the list was loaded.
        if (!OpenQuery(ds, "SELECT Kod FROM " + Tab("towary") + " WHERE ID = ? AND Anul <> 'T'",
                       {goodsId}) ||
            ds.Eof())
            return ShowNotice("Nie znaleziono pozycji");
        TQuickGoods g;
        if (FindQuickGoods("k", ds.Str("Kod"), QString(), g)) {
            TQuickPriceQuery q;
            q.level = CBrc->currentIndex();
            q.basis = PriceBasis;
            q.buyerAlias = Ealias->text();
            // No line editor opened on a price that may not be the buyer's.
            if (!LoadPriceListRows(g.Kod, q.priceList)) return ShowNotice(LastExecError);
            TQuickEntry e;
            e.code = g.Kod;
            e.name = ExpandDateMacros(g.Nazw, DTwy->date(), DTsp->date());
            e.unit = g.JM;
            e.vatLabel = QuickVatLabel(DocKind, g.NVat);
            e.pkw = g.Pkw;
            e.price = QuickLinePrice(g, q).price;
            e.quantity = 1;
            e.cost = g.Cz;
            e.catalogueNo = g.Kat;
            e.group = g.Gr;
            TQuickLineContext c;
            c.basis = PriceBasis;
            c.vatRate = g.Vat;
            TSalesLine t = MakeQuickLine(e, c);
            // These two are set after MakeQuickLine because they come from the card: the entry
            // passed to it has neither the kind nor the warehouse filled in.
            t.TU = g.TU;
            t.Mag = g.Mag;
            ed->ItemKind = g.TU;
            if (WarehouseEnabled == "T" && g.TU == "T") ed->StockLevel = g.STAN;
            ed->LoadLine(t);
            ed->PreviousQuantity = 0;
        }
    }
    if (ShowModal(ed) != mrOk) return RefreshAfterLineChange();
    TSalesLine l = ed->LineAsEntered();
    // The line is new, so it must not carry an ID over from the editor.
    l.ID.clear();
    l.TU = ed->ItemKind;
    l.Alias = Ealias->text();
    l.Data = DTwy->date().toString("yyyyMMdd");
    l.NrR = "$";
    // The editor may have written rows that belong to this line. They are kept here because they
    // have to be taken back if the line itself cannot be stored.
    const TLineSideRows side = ed->SideRows;
    ed->SideRows = {};
    if (!Draft.AddLine(l)) {
        // The message is saved first: undoing the side rows also uses the database and may replace
        // LastExecError, and the user would then not learn why the line failed.
        const QString error = LastExecError;
        if (!UndoLineSideRows(side)) ShowNotice(LastExecError);
        return ShowNotice(error);
    }
    Lines << l;
    WriteHeaderRow();
    RefreshAfterLineChange();
}

void TFfaktLat::BdodRClick() {
    AddLineThroughEditor(QString());
    FocusIfVisible(Esz);
}

void TFfaktLat::LoadGoodsList() {
    // Builds the goods query from the search text and filters. It does nothing while the panel is
    // hidden, so callers that change a filter may call it freely. The values are added to p in the
    // order of their question marks: warehouse, search text, group.
    if (!DM1 || !PanK->isVisible()) return;
    BusyCursor busy;
    const int by = CBidx->currentIndex();
    // One of three fixed column names, which is why it can be joined into the statement, whereas
    // typed text goes in as a parameter.
    const QString field = by == 1 ? "Nazw" : by == 2 ? "Kat" : "Kod";
    QString sql = "SELECT ID, Kod, Nazw, Kat, STAN, Rez, TU, CN1, CN2, CN3, CN4, CB1, CB2, CB3, "
                  "CB4 FROM " +
                  Tab("towary") + " WHERE Anul <> 'T'";
    QVariantList p;
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        p << CBm->currentText();
    }
    const QString text = Esz->text().trimmed();
    if (!text.isEmpty()) {
        // A name is found by a part anywhere in it, a code or catalogue number by its beginning.
        // Searching "12" by code finds 1205 but not 3012.
        if (by == 1) {
            sql += " AND " + LikeCI("Nazw");
            p << LikePattern(text, LikeMode::Contains);
        } else {
            sql += " AND " + StartsWithCI(field, text, p);
        }
    }
    if (!CBgt->currentText().isEmpty()) {
        sql += " AND Gr = ?";
        p << CBgt->currentText();
    }
    if (WarehouseEnabled == "T" && CBzero->isChecked()) sql += " AND STAN > 0";
    // The NULL test is needed because NA <> 'T' is not true for NULL and would drop those goods.
    // The ID at the end gives goods with equal names or codes a fixed order.
    sql += " AND (NA <> 'T' OR NA IS NULL) ORDER BY " + field + ", ID";
    // Level and basis are copied into the column functions, so the prices shown belong to the
    // query that was run. A change of either one loads the list again.
    const int level = CBrc->currentIndex();
    const QString basis = PriceBasis;
    Goods->SetColumns(
        {{.field = "Kod",
          .caption = "Kod / Nazwa towaru",
          .width = 230,
          .text = [by](const TSqlRow& r) {
              if (by == 1) return r.Str("Nazw") + "\n" + r.Str("Kod");
              if (by == 2) return r.Str("Kat") + "   " + r.Str("Kod") + "\n" + r.Str("Nazw");
              return r.Str("Kod") + "\n" + r.Str("Nazw");
          }},
         {.field = "CN1",
          .caption = "Cena",
          .width = 70,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .text = [level, basis](const TSqlRow& r) {
              // Levels 0 to 3 stand for the columns ending in 1 to 4: level 2 with basis B reads
              // CB3. An empty level list has position -1 and shows 0.
              if (level < 0 || level > 3) return QString("0");
              return FormatSalePrice(
                  r.Float((basis == "B" ? "CB" : "CN") + QString::number(level + 1)));
          }},
         {.field = "STAN",
          .caption = "Stan",
          .width = WarehouseEnabled == "T" ? 60 : 0,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .format = [](const QVariant& v) { return FormatQuantity(v); }}});
    Goods->SetQuery(sql, p);
}

void TFfaktLat::BkartClick() {
    // Opens or closes the goods panel. Opening it closes the quick entry to make room; closing it
    // does not bring the quick entry back.
    if (PanK->isVisible()) {
        PanK->hide();
        Bkart->setText("Dodaj z Kartoteki");
        Bkart->setStyleSheet("background: #FF0060");
        return;
    }
    PanPozDod->hide();
    BdodSz->setStyleSheet("background: #FF0060");
    Bkart->setText("Ukryj Kartotekę");
    Bkart->setStyleSheet("background: silver");
    // Shown before loading, as LoadGoodsList returns at once while the panel is hidden.
    PanK->show();
    LoadGoodsList();
    FocusIfVisible(Esz);
}

void TFfaktLat::DBGDblClick() {
    const QModelIndex at = DBG->currentIndex();
    if (!at.isValid()) return;
    const TSqlRow r = Goods->Row(at.row());
    const QString id = r.Str("ID");
    if (id.isEmpty()) return;
    // What can be sold is the stock less the reservations: 5 in stock with 5 reserved leaves 0 and
    // counts as none. Rounding to three decimals keeps a tiny remainder of the subtraction from
    // passing as stock. A PRO document and items other than TU = "T" are not tested.
    if (WarehouseEnabled == "T" && RoundTo(3, r.Float("STAN") - r.Float("Rez")) <= 0 &&
        DocKind != "PRO" && r.Str("TU") == "T") {
        // With UJ = "T" the sale is refused. Otherwise the PYTUJ tag in AZM decides whether the
        // user is asked, and without it the line editor opens with no question.
        if (Settings().Text("UJ") == "T") return ShowNotice("Brak towaru na magazynie");
        if (GetTagValue(Settings().Text("AZM"), "PYTUJ") == "T" &&
            AskYesNoDefaultNo("Brak towaru na magazynie, czy mimo to chcesz dodać pozycje do "
                              "dokumentu ?") != mrYes) {
            Esz->clear();
            return;
        }
    }
    AddLineThroughEditor(id);
    FocusIfVisible(Esz);
    // Selects the search text, so that typing the next item replaces it.
    Esz->selectAll();
}

// ---- totals -----------------------------------------------------------------------------------

void TFfaktLat::RecalcTotals() {
    // Works everything out again from Lines and keeps no running sums, so it can be called at any
    // time. The stored results are what GatherHeader and the change calculation use.
    const TSalesTotals t = ComputeSalesTotals(Lines, PriceBasis, DocKind);
    toPay_ = RoundTo(2, t.GrossTotal());
    for (int i = 0; i < 5; ++i) totals_[i] = t.gross[i];
    // A PRO document carries no cost, and the acquisition cost is kept for RMA alone. EkVM is
    // written from it on each recalculation.
    cost_ = DocKind == "PRO" ? 0 : t.costTotal;
    acquisition_ = DocKind == "RMA" ? t.costTotal : 0;
    STb->setText(FormatAmount(toPay_));
    EkVM->setText(FormatAmount(acquisition_));
    // Called outright, because the change also depends on the total, and the received amount may
    // not have altered.
    EzapChange();
}

void TFfaktLat::EzapChange() {
    STre->setText(FormatAmount(QuickChange(toPay_, Num(Ezap))));
}

void TFfaktLat::HLrabAnchorClick() {
    // Applies the document discount to the lines one by one. A line that already has a discount is
    // asked about, and a "no" leaves it as it is.
    if (AskYesNoDefaultNo("Przeliczyć rabat dla całej faktury ?") != mrYes) return;
    const double d = RoundTo(2, Num(Erab));
    for (TSalesLine& l : Lines) {
        if (RoundTo(2, l.PrRab) != 0 &&
            AskYesNoDefaultNo("Jest już ustalony Rabat = " + FormatAmount(l.PrRab) +
                              "%  przy pozycji " + l.Kod + ",  Czy przeliczyć pozycję ?") != mrYes)
            continue;
        TSalesLine n = l;
        // Starts from Cena, the price before discount, and not from the current CN or CB, so
        // discounts do not pile up. With Cena 100, 10% gives 90,00, and changing it to 20% gives
        // 80,00 and not 72,00.
        const double base = RoundTo(2, n.Cena);
        // The line's own NB decides which price is discounted, and the other is worked out from it
        // with the VAT rate. At gross 123,00 and 23% VAT, 10% gives 110,70 gross and 90,00 net.
        if (n.NB == "B") {
            n.CB = RoundTo(2, (1 - d / 100) * base);
            n.CN = NetFromGross2(n.CB, n.Vat);
        } else {
            n.CN = RoundTo(2, (1 - d / 100) * base);
            n.CB = GrossFromNet2(n.CN, n.Vat);
        }
        n.PrRab = d;
        // Works on a copy, so a refused change leaves the line in Lines as the database has it.
        // The loop stops there, and lines changed before it keep the new discount.
        if (!Draft.ChangeLine(n)) {
            ShowNotice(LastExecError);
            break;
        }
        l = n;
    }
    RefreshAfterLineChange();
    WriteHeaderRow();
}

void TFfaktLat::PaymentBoxClick(QCheckBox* box) {
    // At most one of the three payment boxes stays ticked. Unticking one is allowed and leaves
    // none, which BzapClick saves as an empty channel.
    if (!box->isChecked()) return;
    for (QCheckBox* other : {CBKP, CBbank, CBvisa})
        if (other != box) other->setChecked(false);
}

// ---- the document ------------------------------------------------------------------------------

TQuickHeader TFfaktLat::GatherHeader() const {
    // Collects the window into one structure, used for the draft row as well as for the final
    // save. It reads toPay_, NumberYear and NumberMonth as they stand, so the totals and the
    // number must be settled before the call.
    TQuickHeader q;
    q.docId = DocID;
    q.kind = DocKind;
    q.clientId = ClientID;
    q.rej = CBr->currentText();
    q.nr = Enr->value();
    q.nrR = Enrr->text();
    q.year = NumberYear;
    q.month = NumberMonth;
    q.alias = Ealias->text();
    q.nip = ENIP->text();
    q.nipx = Enipx->text();
    q.name = En1->text();
    q.kodP = Ekp->text();
    q.mias = Emi->text();
    q.ulic = Eul->text();
    q.mail = ClientMail;
    q.country = ClientCountry;
    q.group = STgr->text();
    q.reg = Ereg->text();
    q.idKind = CBrp->currentIndex();
    q.note = Mn->toPlainText();
    q.deliveryAddress = Mad->toPlainText();
    q.receiver = Eodeb->text();
    q.signer = CBou->currentText();
    q.resource = CBzasob->currentText();
    q.discount = Num(Erab);
    q.level = CBrc->currentIndex();
    q.issueDate = DTwy->date();
    q.saleDate = DTsp->date();
    q.dueDate = DTpl->date();
    q.days = Edni->value();
    q.paymentForm = CBfp->currentText();
    q.bankAccount = CBkb->currentText();
    q.bankTagged = dane ? dane->GetBankTagged(CBkb->currentText()) : QString();
    q.printDiscount = CBRab->isChecked();
    q.transferForm = CBprzel->isChecked();
    q.basis = PriceBasis;
    q.received = Num(Ezap);
    // Worked out from the numbers and not read from STre, which is just their display.
    q.change = QuickChange(toPay_, q.received);
    return q;
}

bool TFfaktLat::WriteHeaderRow() {
    // Brings the draft's row in faktury up to date. Callers use it after the lines change, so that
    // the stored header matches the stored lines. It returns false without writing when there is
    // no draft or no connection.
    if (!Draft.Active() || !DM1) return false;
    RecalcTotals();
    return WriteDraftHeader("faktury", QuickSalesHeader(GatherHeader(), Lines), true, true);
}

void TFfaktLat::BdruClick() {
    Bdru->setEnabled(false);
    // The preview is given just the document's ID, so whatever was typed since the last change
    // must be stored first.
    WriteHeaderRow();
    PrintSalesDocument(DocID);
    Bdru->setEnabled(true);
}

void TFfaktLat::BzapClick() {
    // Checks and saves the document, then prints and closes. Up to SaveQuickSale a failure returns
    // with the window and the draft intact, so the user can correct and try again. saving_ turns
    // away a second call while the first is still showing questions.
    if (saving_ || !Draft.Active()) return;
    if (!CheckNumberFields({Ezap, Erab, EkVM})) return;
    if (Lines.isEmpty()) return ShowNotice("Nie wprowadzono jeszcze pozycji do dokumentu");
    saving_ = true;
    // Clears the flag on each way out, including the early returns; without it one refused check
    // would block saving until the window is shown again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{saving_};
    RecalcTotals();
    TQuickSaveChecks c;
    c.kind = DocKind;
    c.docId = DocID;
    c.rej = CBr->currentText();
    c.nip = ENIP->text();
    c.nipx = Enipx->text();
    c.name = En1->text();
    c.mias = Emi->text();
    c.ulic = Eul->text();
    c.paymentForm = CBfp->currentText();
    c.idKind = CBrp->currentIndex();
    c.typedNr = Enr->value();
    // The number is proposed afresh at this moment, since others may have taken the one shown. The
    // check gets both the typed and the new one and returns the number to use.
    c.nextNr = ProposeSalesNumber(DocKind, c.rej, DTwy->date()).Nr;
    c.issueDate = DTwy->date();
    c.networkDatabase = NetworkDatabase;
    c.pytnrfa = Settings().Text("PYTNRFA");
    const TQuickCheckResult checked = CheckQuickSave(c);
    if (!checked.ok) {
        if (!checked.hintAt.isEmpty()) {
            // The check names the widget by its object name, so renaming a field in BuildLayout
            // would lose the hint.
            auto* w = findChild<QWidget*>(checked.hintAt);
            MH(checked.hintText, w);
            FocusIfVisible(w);
        }
        return;
    }
    const bool receipt = QuickReceiptApplies(DocKind, CBfi->isChecked(), PrinterConnected);
    // A receipt the printer could not print is refused before anything is written.
    if (receipt) {
        // Collects the different VAT labels, each one once: lines at 23%, 23% and 8% ask the
        // printer about two rates.
        QStringList rates;
        for (const TSalesLine& l : Lines)
            if (!rates.contains(l.NVat)) rates << l.NVat;
        QString error;
        if (!ReceiptPrinter().CheckRates(rates, &error)) return ShowNotice(error);
    }
    // Must come before GatherHeader, which reads both the number and its formatted text from the
    // fields.
    if (checked.number != Enr->value()) {
        Enr->setValue(checked.number);
        FormatNumber();
    }
    TQuickSave s;
    s.header = GatherHeader();
    s.followRegister = checked.followRegister;
    s.typedNr = checked.number;
    // One letter for the ticked box, tested in the order cash, bank, card; an empty text when none
    // is ticked.
    s.channel = CBKP->isChecked() ? "k" : CBbank->isChecked() ? "b" : CBvisa->isChecked() ? "v" : "";
    s.bankName = dane ? dane->GetBankName(CBkb->currentText()) : QString();
    s.buyerNote = Mnk->toPlainText();
    const TSalesSaveResult saved = SaveQuickSale(s);
    if (!saved) return ShowNotice(saved.error);
    // The document is no longer a draft. Ending it here keeps done from asking about or discarding
    // what has just been saved.
    Draft.Finish();
    CashReceiptId = saved.cashReceiptId;
    ClientID = saved.header.IDk;
    // The settings are loaded again when the save added a new signer.
    if (saved.signerAdded && dane) dane->LoadSettings();
    // After the commit: the receipt, the print question, the margin receipt.
    if (receipt)
        PrintFiscalReceiptShowingProgress(DocID, Edni->value() > 0, QString(), this);
    if (AskYesNo("Dokument został zapisany \rCzy chcesz go teraz wydrukować ?") == mrYes)
        PrintSalesDocument(DocID);
    if (DocKind == "RMA") {
        if (QDialog* m = EnsureForm("TFfiskMar")) {
            // The method is called by name, so its parameters must stay QString, QString, double.
            // The last one is the margin: 500,00 to pay with 350,00 in EkVM gives 150,00.
            QMetaObject::invokeMethod(m, "Prepare", Q_ARG(QString, DocID),
                                      Q_ARG(QString, saved.header.NrR),
                                      Q_ARG(double, RoundTo(2, toPay_) - RoundTo(2, Num(EkVM))));
            ShowModal(m);
        }
    }
    Lines.clear();
    SG->setRowCount(0);
    // Set before accept, because accept runs done, which tests it.
    closingSaved_ = true;
    accept();
}

void TFfaktLat::BkonClick() {
    // Moving the focus first lets the field being edited finish, so its handlers run before the
    // window closes.
    Bkon->setFocus();
    reject();
}

void TFfaktLat::done(int result) {
    // The ways of closing meet here, accept and reject included. A "no" to the question returns
    // without calling QDialog::done, which keeps the window open with its lines.
    if (!closingSaved_ && Draft.Active()) {
        if (!Lines.isEmpty() && AskYesNoDefaultNo("Czy wyjść bez zapisu ?") != mrYes) return;
        // Without a line the draft is its header alone.
        const bool gone = Lines.isEmpty()
                              ? ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = ? AND Akt = '$'",
                                        {DocID}) == 1
                              : Draft.Discard();
        // A draft that could not be removed is reported, but the window still closes; the next
        // FormShow of this user finds such drafts and discards them.
        if (!gone) ShowNotice(LastExecError);
    }
    HideMH();
    Draft.Finish();
    // Forgets the keys of this document, so that the next showing does not open with its buyer or
    // consignment card. An empty OpenMode becomes "N" in FormShow.
    ConsignmentItemID.clear();
    OpenMode.clear();
    ClientID.clear();
    DocID.clear();
    closingSaved_ = false;
    QDialog::done(result);
}

// ---- notes and header links ----------------------------------------------------------------------

void TFfaktLat::LoadDefaultNote() {
    // Without a matching row the note stays empty, as FormShow has cleared it just before. Where
    // several rows match, the one with the lowest ID is used.
    if (!DM1) return;
    TDataSet ds;
    if (OpenQuery(ds, "SELECT TOP 1 Nazw4 FROM " + Tab("defs") +
                          " WHERE Pole = 'TEKST.FANO' AND Anul <> 'T' AND Nazw = 'T' ORDER BY ID") &&
        !ds.Eof())
        Mn->setPlainText(ds.Str("Nazw4"));
}

void TFfaktLat::HLnotAnchorClick(const QString& anchor) {
    if (!Fkontrol) return;
    if (anchor == "R") {
        const std::optional<QString> text =
            Fkontrol->ChooseStoredText("TEKST.FANO", "faktura notatki");
        // An empty result means that nothing was chosen, and the note stays. It differs from a
        // chosen text that is itself empty, which does clear the note.
        if (text) Mn->setPlainText(*text);
    } else if (anchor == "W") {
        Fkontrol->SaveStoredText("TEKST.FANO", Mn->toPlainText(), QString());
    }
}

void TFfaktLat::Ld1AnchorClick(const QString& anchor) {
    using Adder = void (TFslowniki::*)(QString&);
    // Serves three links with one method: the anchor picks the dictionary function through a
    // member pointer. An anchor other than FP or OU falls to the bank account, so a new link needs
    // its own branch here and its own refill below.
    const Adder add = anchor == "FP"   ? &TFslowniki::AddPaymentForm
                      : anchor == "OU" ? &TFslowniki::AddSignatory
                                       : &TFslowniki::AddBankAccount;
    TFslowniki* sl = EnsureFslowniki();
    if (!sl) return NotAvailable("TFslowniki");
    QString added;
    (sl->*add)(added);
    if (!dane) return;
    // The refilled list selects its default entry, as the dictionary marks it.
    if (anchor == "FP") dane->FillDictionaryCombo(CBfp, "FP", QString(), true);
    if (anchor == "OU") dane->FillDictionaryCombo(CBou, "OU");
    if (anchor == "KB") dane->FillDictionaryCombo(CBkb, "KB");
}

void TFfaktLat::CBDSClick() {
    // The tick is stored as "0" and the unticked state as "1". The text of the setting is passed
    // back unchanged.
    if (dane)
        dane->SaveSetting("FDSP", Settings().Text("FDSP"), CBDS->isChecked() ? "0" : "1");
}

// ---- keys --------------------------------------------------------------------------------------

bool TFfaktLat::eventFilter(QObject* watched, QEvent* event) {
    // Sees a key before the widget does. Returning true ends it there, which is how Enter moves
    // between fields and F-keys work from anywhere in the window.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (HandleKey(watched, k->key())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFfaktLat::keyPressEvent(QKeyEvent* event) {
    // Gets the keys that the child widgets did not take. The window itself is passed as the
    // source, so the function keys work but no field rule applies.
    if (HandleKey(this, event->key())) return;
    // Enter never presses a default button of this screen.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Returns true when the key is used up. Function keys come first and do not depend on the field;
// the rules per field follow, nearly all of them for Enter.
bool TFfaktLat::HandleKey(QObject* w, int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    switch (key) {
        case Qt::Key_F3: BszkliClick(); return true;
        case Qt::Key_F4: BedykliClick(); return true;
        case Qt::Key_F5: BdodkliClick(); return true;
        case Qt::Key_F7: FocusIfVisible(Ealias); return true;
        case Qt::Key_F8: BDodsClick(); return true;
        case Qt::Key_F9:
            // The key is used up even when the panel is closed, so the focused widget does not act
            // on it.
            if (PanK->isVisible()) FocusIfVisible(Esz);
            return true;
        case Qt::Key_F10: FocusIfVisible(Ezap); return true;
        case Qt::Key_F11: BdruClick(); return true;
        case Qt::Key_F12: BzapClick(); return true;
        case Qt::Key_Escape:
            // Escape closes an empty document and is swallowed once there are lines, so that one
            // key press cannot start leaving a filled document.
            if (Lines.isEmpty()) BkonClick();
            return true;
        default: break;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && w == Esz) {
        FocusIfVisible(DBG);
        return true;
    }
    if (!enter) {
        // Turns the full stop of the numeric keypad into the decimal comma these fields use: 2.5
        // is entered as 2,5.
        if (w == Ei && (key == Qt::Key_Comma || key == Qt::Key_Period)) {
            Ei->insert(",");
            return true;
        }
        if (w == Ec && key == Qt::Key_Period) {
            Ec->insert(",");
            return true;
        }
        return false;
    }
    if (w == ENIP) {
        // The focus moves on first, then the typed text replaces what the completer may have put
        // in, and the search runs with that.
        FocusIfVisible(En1);
        if (!typedLookupText_.isEmpty()) ENIP->setText(typedLookupText_);
        FindBuyer("N");
        return true;
    }
    if (w == Ealias) {
        FocusIfVisible(En1);
        if (!typedLookupText_.isEmpty()) Ealias->setText(typedLookupText_);
        FindBuyer("A");
        // A tax number filled in after the search means the buyer is complete, so the entry goes
        // on to the goods. Without one the user is sent to the tax number.
        if (!ENIP->text().isEmpty())
            FocusNameOrCode();
        else
            FocusIfVisible(ENIP);
        return true;
    }
    // Enter in the search box works on the current row of the list, so an item can be added
    // without leaving the box.
    if (w == DBG || w == Esz) {
        DBGDblClick();
        return true;
    }
    // The remembered code is dropped first, so that scanning the same item twice looks it up
    // twice. LookupGoods would otherwise treat the second scan as already done.
    if (w == Ekod) {
        // A scanner's code followed by Enter.
        LastLookupCode.clear();
        if (!LookupGoods("k")) return true;  // said; the code stays to be entered again
        // Either sign is enough to go on: stock above -1 means goods were found, and a name means
        // the item can be sold without a card. With neither, the code is unknown and the name is
        // asked for.
        if (LookupStock > -1 || !Enazw->text().isEmpty())
            AfterCodeLookup();
        else
            FocusIfVisible(Enazw);
        return true;
    }
    if (w == Enazw) {
        // The name field holds one line here: Enter always moves on, as with "1 linijka".
        if (!LookupGoods("n")) return true;  // said; the entry stays at the name
        // Leads to the first thing still missing: the code, then the price. With both present it
        // goes to the quantity.
        if (Ekod->text().isEmpty())
            FocusIfVisible(Ekod);
        else if (Num(Ec) != 0)
            FocusIfVisible(Ei);
        else
            FocusIfVisible(Ec);
        return true;
    }
    if (w == Ec) {
        // Adds the line straight from the price when there is a quantity and no stop at it. A
        // quantity that rounds to zero at three decimals sends the user to that field.
        if (CBstopI->isChecked())
            FocusIfVisible(Ei);
        else if (RoundTo(3, Num(Ei)) != 0)
            BDodsClick();
        else
            FocusIfVisible(Ei);
        return true;
    }
    if (w == Ei) {
        BDodsClick();
        return true;
    }
    // FocusIfVisible returns nothing, so the comma operator supplies the true that marks the key
    // as used. These lines form two paths, one through the address and one from the payment form
    // through the days to the due date, and both end at the goods entry.
    if (w == Ekp) return FocusIfVisible(Emi), true;
    if (w == Emi) return FocusIfVisible(Eul), true;
    if (w == Eul || w == DTpl) return FocusNameOrCode(), true;
    if (w == CBfp) return FocusIfVisible(Edni), true;
    if (w == Edni) return FocusIfVisible(DTpl), true;
    // A note takes its line breaks and a button its press; elsewhere Enter presses nothing.
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractButton*>(w)) return false;
    // Enter in the remaining fields is used up without effect. For the window itself it returns
    // false, and keyPressEvent then drops the key.
    return qobject_cast<QWidget*>(w) && w != this;
}

}  // namespace trovela
