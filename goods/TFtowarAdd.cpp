// The goods card: its layout, what happens when it is shown, the kind chooser and the keyboard.
// Loading and saving are in TFtowarAddData.cpp, the price and stock fields in
// TFtowarAddPrices.cpp, the recipe, substitutes and template pages in TFtowarAddPages.cpp, the
// features, picture and dictionary links in TFtowarAddExtras.cpp.
#include "goods/TFtowarAdd.h"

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
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Named;

// The width is a maximum, not a fixed size, so a narrow grid can still shrink the field. Callers
// that pass nothing get 80 pixels; the three columns beside the selling prices pass 70.
QLineEdit* NumberEdit(const char* name, int width = 80) {
    auto* e = Named(new QLineEdit, name);
    MakeNumberField(e);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(width);
    return e;
}

QLabel* Caption(const QString& text, const char* name = nullptr) {
    auto* l = new QLabel(text);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Both variants list code, name and catalogue number in the same order and differ only in the
// capital of the first word. A position in the combo therefore means the same sort on all three
// pages, for instance 1 is the name in either. Keep the order equal when adding an entry.
QStringList SortItems(bool capital) {
    if (capital) return {"wg Kodu towaru", "wg Nazwy towaru", "wg Nr katalog."};
    return {"wg kodu towaru", "wg nazwy towaru", "wg nr katalog."};
}

}  // namespace

// The position of a name is the kind index used elsewhere: KindIndexOf returns it, CBro is filled
// from this list, and CBroClick tests for 3 ("Komis"). Inserting or reordering names means
// changing those two methods as well. The list is built on the first call and then shared by
// reference.
const QStringList& TFtowarAdd::KindNames() {
    static const QStringList names = {"Towar", "Usługa", "Koszt", "Komis", "Wyrób Gotowy",
                                      "Wzorzec faktury"};
    return names;
}

// The tests run in sequence without else, so a later match overrides an earlier one and the mark
// in wg wins over the kind in tu. With tu "T" and wg "w" the index goes 0, then 4. With tu " m "
// and wg empty it is 3, as both are trimmed and upper-cased first. Unknown or empty values fall
// back to 0, "Towar".
int TFtowarAdd::KindIndexOf(const QString& tu, const QString& wg) {
    int index = 0;
    const QString t = tu.trimmed().toUpper(), w = wg.trimmed().toUpper();
    if (t == "T") index = 0;
    if (t == "U") index = 1;
    if (t == "K") index = 2;
    if (t == "M") index = 3;
    if (w == "W") index = 4;
    if (w == "S") index = 5;
    return index;
}

// Builds the whole card once; FormShow then sets it up anew for each showing. The widgets must
// exist before anything refers to them, so the pages come first, then the price and stock
// connections, then the initial choices and the stored setting.
TFtowarAdd::TFtowarAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFtowarAdd");
    SetTitle("Towar / Usługa");
    Lh->hide();
    Bzap->setText("Zapisz");
    Bkon->setText("Zakończ");
    BuildTopBar();

    // The pages are picked up by number right after being added, so the order of the AddPage calls
    // and the indexes 0 to 3 must stay in step. Tab1 to Tab4 are what PageCChange, FormShow and
    // the F3 and F5 keys compare with or switch to; the captions play no part.
    AddPage("Dane");
    Tab1 = Pages->widget(0);
    Form()->addRow(BuildDataPage());
    AddPage(" Składniki Wyrobu Gotowego");
    Tab2 = Pages->widget(1);
    Form()->addRow(BuildRecipePage());
    AddPage("Zamienniki");
    Tab3 = Pages->widget(2);
    Form()->addRow(BuildSubstitutesPage());
    AddPage(" Wzorzec do wystawiania faktur");
    Tab4 = Pages->widget(3);
    Form()->addRow(BuildTemplatePage());
    // Connected only after the fourth page is in place, because a tab widget also sends
    // currentChanged when its first page is added, and at that moment the other pages' widgets
    // have not been created.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int) { PageCChange(); });

    // Both need the edits made by BuildPriceGroup and BuildStockGroup, which run inside
    // BuildDataPage, so these calls cannot move above the page building.
    ConnectPriceFields();
    ConnectStockFields();

    // Creation: the input-field colour, the first items, the ini key of the features grid.
    for (QWidget* w : {static_cast<QWidget*>(Ekod), static_cast<QWidget*>(Enazw),
                       static_cast<QWidget*>(CBsv), static_cast<QWidget*>(CBjm)})
        MarkInputField(w);
    // The combos are connected through activated, which Qt sends only for a choice made by the
    // user. Setting the index here therefore starts neither CBroClick nor a filtering of the
    // candidate lists.
    CBro->setCurrentIndex(0);
    CBidx->setCurrentIndex(0);
    CBidxz->setCurrentIndex(0);
    CBidxW->setCurrentIndex(0);
    {
        // Restoring the stored tick is not a change by the user, so the box is kept silent while
        // it is set. The braces end the blocking straight afterwards; without them it would last
        // to the end of the constructor. If the setting is absent the default "N" leaves the box
        // unticked.
        const QSignalBlocker block(CBzazo);
        CBzazo->setChecked(LMDIni().ReadString("PARAM", "OZAZ", "N") == "T");
    }
    resize(1000, 760);
}

TFtowarAdd::~TFtowarAdd() = default;

// ---- Layout ----------------------------------------------------------------------------------

void TFtowarAdd::BuildTopBar() {
    // The two step buttons, the title label and the red note share one row. The stretches of 1 and
    // 3 give the note three times the label's share of the spare width, and it wraps when its text
    // is longer. Inserting at position 0 of Body puts the row above what is already there.
    auto* bar = new QHBoxLayout;
    BUP = Named(new QPushButton("<"), "BUP");
    BDN = Named(new QPushButton(">"), "BDN");
    BUP->setToolTip("Poprzedni towar");
    BDN->setToolTip("Następny towar");
    for (QPushButton* b : {BUP, BDN}) {
        // In a dialog, Qt lets an auto-default button react to Enter. With this switched off,
        // Enter in a field cannot step to the neighbouring goods by accident. The other buttons of
        // the card are treated the same way for the same reason.
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        bar->addWidget(b);
    }
    STal = Named(new QLabel, "STal");
    QFont f = STal->font();
    f.setBold(true);
    STal->setFont(f);
    bar->addWidget(STal, 1);
    LkeptNote = Named(new QLabel, "LkeptNote");
    LkeptNote->setStyleSheet("color: #B00000");
    LkeptNote->setWordWrap(true);
    // Hidden explicitly, so it stays hidden when the dialog is shown, until some code calls for it
    // to be visible.
    LkeptNote->hide();
    bar->addWidget(LkeptNote, 3);
    Body->insertLayout(0, bar);
    connect(BUP, &QPushButton::clicked, this, [this] { BUPClick(); });
    connect(BDN, &QPushButton::clicked, this, [this] { BDNClick(); });
}

// Lays out five groups in a two-column grid inside a scroll area: the basic data spans two rows on
// the left, facing prices above stock on the right, then the extra data beside the features, and
// the save row across both columns. Because of the scroll area the page stays usable when the
// window is smaller than its content.
QWidget* TFtowarAdd::BuildDataPage() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName("SBox");
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->addWidget(BuildBasicGroup(), 0, 0, 2, 1);
    grid->addWidget(BuildPriceGroup(), 0, 1);
    grid->addWidget(BuildStockGroup(), 1, 1);
    grid->addWidget(BuildExtraGroup(), 2, 0);
    grid->addWidget(BuildFeatureGroup(), 2, 1);
    auto* bottom = new QHBoxLayout;
    CBNA = Named(new QCheckBox("Nieaktywny"), "CBNA");
    QFont bold = CBNA->font();
    bold.setBold(true);
    CBNA->setFont(bold);
    CBNA->setStyleSheet("color: red");
    bottom->addWidget(CBNA);
    bottom->addWidget(new QLabel("( nie pokazuj przy sprzedaży )"));
    bottom->addStretch(1);
    Bzap2 = Named(new QPushButton("F12 - Zapisz"), "Bzap2");
    Bzap2->setAutoDefault(false);
    bottom->addWidget(Bzap2);
    grid->addLayout(bottom, 3, 0, 1, 2);
    // This button calls the handler BzapClick directly, so a save started here must not need any
    // state that only the dialog's other save button would set.
    connect(Bzap2, &QPushButton::clicked, this, [this] { BzapClick(); });
    // Done last, when the content already has its filled layout: Qt does not show a content widget
    // properly if its layout is added after setWidget. The scroll area owns the content from here
    // on.
    scroll->setWidget(content);
    return scroll;
}

// Creates the identification fields from top to bottom; the tab order follows creation, so moving
// a block also moves its place in the Tab sequence. The method must run before ConnectPriceFields
// and before the constructor marks the input fields, as both come after the page building.
QWidget* TFtowarAdd::BuildBasicGroup() {
    auto* box = new QGroupBox(" Dane podstawowe ");
    auto* form = new QFormLayout(box);

    auto* codeRow = new QHBoxLayout;
    Ekod = Named(new QLineEdit, "Ekod");
    Ekod->setMaxLength(50);
    InstallKeyFilter(Ekod, KeyFilterKind::Code);
    // Lets eventFilter catch Enter in the code field and move the focus to the catalogue number or
    // the name, instead of the key travelling on to the dialog.
    Ekod->installEventFilter(this);
    CBautoN = Named(new QCheckBox("Autonumer"), "CBautoN");
    codeRow->addWidget(Ekod, 1);
    codeRow->addWidget(CBautoN);
    form->addRow("Kod", codeRow);
    // Listens to clicked, not toggled, so FormShow can restore the tick from the settings without
    // running the handler as though the user had pressed the box.
    connect(CBautoN, &QCheckBox::clicked, this, [this] { CBautoNClick(); });

    auto* katRow = new QHBoxLayout;
    CBkat = Named(new QCheckBox("Nr katalogowy"), "CBkat");
    Ekat = Named(new QLineEdit, "Ekat");
    Ekat->setMaxLength(50);
    Ekat->installEventFilter(this);
    AttachAutoComplete(Ekod, &TFkontrol::SLkod);
    AttachAutoComplete(Ekat, &TFkontrol::SLkat);
    katRow->addWidget(CBkat);
    katRow->addWidget(Ekat, 1);
    form->addRow(katRow);
    // Here toggled is used on purpose: the field must follow the box when code ticks it too. The
    // signal comes only on a change of state, which is why FormShow also sets the visibility
    // directly.
    connect(CBkat, &QCheckBox::toggled, Ekat, &QWidget::setVisible);

    CBro = Named(new QComboBox, "CBro");
    // Filled from KindNames so that a combo index can be exchanged with the result of KindIndexOf
    // without a translation table.
    CBro->addItems(KindNames());
    form->addRow("Rodzaj", CBro);
    connect(CBro, &QComboBox::activated, this, [this](int) { CBroClick(); });

    PageCN = Named(new QTabWidget, "PageCN");
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        Enazw = Named(new QPlainTextEdit, "Enazw");
        // A multi-line edit would otherwise take Tab as a character, and the keyboard user could
        // not leave the name field with it. The description and the short shop description are set
        // the same way.
        Enazw->setTabChangesFocus(true);
        Enazw->setMaximumHeight(60);
        f->addRow(Enazw);
        auto* vatRow = new QHBoxLayout;
        CBsv = Named(new QComboBox, "CBsv");
        Ld1 = Named(new TLinkLabel(HtmlLink("SV", "+")), "Ld1");
        vatRow->addWidget(CBsv, 1);
        vatRow->addWidget(Ld1);
        f->addRow("Stawka VAT", vatRow);
        CBsv2 = Named(new QComboBox, "CBsv2");
        CBsv2->hide();
        auto* jmRow = new QHBoxLayout;
        CBjm = Named(new QComboBox, "CBjm");
        Ld2 = Named(new TLinkLabel(HtmlLink("JM", "+")), "Ld2");
        jmRow->addWidget(CBjm, 1);
        jmRow->addWidget(Ld2);
        CBjm2 = Named(new QComboBox, "CBjm2");
        jmRow->addWidget(new QLabel("Jedn. 2"));
        jmRow->addWidget(CBjm2);
        f->addRow("Jedn. miary", jmRow);
        auto* srRow = new QHBoxLayout;
        Lsr = Caption("Stawka Ryczałtu", "Lsr");
        CBsr = Named(new QComboBox, "CBsr");
        CBsr->addItems({"20", "17", "8.5", "5.5", "3"});
        Bsymbinf = Named(new QPushButton("Symbole"), "Bsymbinf");
        Bsymbinf->setAutoDefault(false);
        srRow->addWidget(Lsr);
        srRow->addWidget(CBsr);
        srRow->addStretch(1);
        srRow->addWidget(Bsymbinf);
        f->addRow(srRow);
        PageCN->addTab(page, "Nazwa towaru");
        connect(Bsymbinf, &QPushButton::clicked, this, [this] { BsymbinfClick(); });
    }
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        Enazw2 = Named(new QLineEdit, "Enazw2");
        Enazw2->setMaxLength(250);
        f->addRow(Enazw2);
        PageCN->addTab(page, "Nazwa towaru ( język 2 )");
    }
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        CBopis = Named(new QCheckBox("Użyj na fakturze Opisu towaru/usługi  zamiast Nazwy"),
                       "CBopis");
        Mop = Named(new QPlainTextEdit, "Mop");
        Mop->setTabChangesFocus(true);
        f->addRow(CBopis);
        f->addRow(Mop);
        auto* shop = new QGroupBox("Sklep internetowy");
        auto* sf = new QFormLayout(shop);
        EzID = Named(new QLineEdit, "EzID");
        Ein = Named(new QLineEdit, "Ein");
        Ein->setMaxLength(25);
        Mio = Named(new QPlainTextEdit, "Mio");
        Mio->setMaximumHeight(50);
        Mio->setTabChangesFocus(true);
        sf->addRow("Kod w sklepie", EzID);
        sf->addRow("Nazwa krótka", Ein);
        sf->addRow("Opis krótki", Mio);
        f->addRow(shop);
        PageCN->addTab(page, "Opis (długi )");
        // Only a click by the user runs the handler. FormShow ticks the box from the setting
        // OPISFA at each showing, and that must not count as the user's own choice.
        connect(CBopis, &QCheckBox::clicked, this, [this] { CBopisClick(); });
    }
    form->addRow(PageCN);

    Epkw = Named(new QLineEdit, "Epkw");
    Epkw->setMaxLength(50);
    form->addRow("PKWiU", Epkw);
    auto* grRow = new QHBoxLayout;
    CBgr = Named(new QComboBox, "CBgr");
    Ldg = Named(new TLinkLabel(HtmlLink("GT", "+")), "Ldg");
    grRow->addWidget(CBgr, 1);
    grRow->addWidget(Ldg);
    form->addRow("Grupa", grRow);
    auto* prRow = new QHBoxLayout;
    CBpr = Named(new QComboBox, "CBpr");
    Ldp = Named(new TLinkLabel(HtmlLink("PR", "+")), "Ldp");
    prRow->addWidget(CBpr, 1);
    prRow->addWidget(Ldp);
    form->addRow("Producent", prRow);
    EKK = Named(new QLineEdit, "EKK");
    EKK->setMaxLength(150);
    form->addRow("Kody kreskowe", EKK);
    // One handler serves the four "+" links. Each was created with its own dictionary code (SV,
    // JM, GT, PR), and the code arriving with the signal is what tells the handler which link was
    // pressed. A further dictionary needs a new code here and a branch there.
    for (TLinkLabel* l : {Ld1, Ld2, Ldg, Ldp})
        connect(l, &TLinkLabel::LinkClicked, this, [this](const QString& c) { LdAnchorClick(c); });
    return box;
}

// Grid rows: 0 and 1 hold the purchase price with its captions, 2 the captions of the selling
// prices, 3 to 6 the four price levels. Columns 1 and 2 are net and gross throughout; in rows 3 to
// 6 columns 3, 4 and 5 stand under "Narzut", "Marża" and "Zysk". CBroClick and HidePurchasePrices
// hide single cells of this grid, so captions and fields must be hidden together there.
QWidget* TFtowarAdd::BuildPriceGroup() {
    GBceny = Named(new QGroupBox(" Ceny "), "GBceny");
    auto* g = new QGridLayout(GBceny);
    Lc = Caption("Netto", "Lc");
    LcB = Caption("Brutto", "LcB");
    g->addWidget(Lc, 0, 1);
    g->addWidget(LcB, 0, 2);
    Lcz = Caption("Cena zakupu", "Lcz");
    Ec = NumberEdit("Ec");
    EcB = NumberEdit("EcB");
    Lcd = Caption("Cena dewiz.", "Lcd");
    Ecd = NumberEdit("Ecd");
    CBwal = Named(new QComboBox, "CBwal");
    CBwalw = Named(new QComboBox, "CBwalw");
    CBwalw->hide();
    g->addWidget(Lcz, 1, 0);
    g->addWidget(Ec, 1, 1);
    g->addWidget(EcB, 1, 2);
    g->addWidget(Lcd, 1, 3);
    g->addWidget(Ecd, 1, 4);
    g->addWidget(CBwal, 1, 5);
    Lns = Caption("Netto", "Lns");
    CBlicz = Named(new QCheckBox("Narzut"), "CBlicz");
    CBlma = Named(new QCheckBox("Marża"), "CBlma");
    Lzs = Caption("Zysk", "Lzs");
    g->addWidget(Lns, 2, 1);
    g->addWidget(Caption("Brutto"), 2, 2);
    g->addWidget(CBlicz, 2, 3);
    g->addWidget(CBlma, 2, 4);
    g->addWidget(Lzs, 2, 5);
    // The first index is the grid column, the second the price level. These are the object names
    // of the edits, so they must stay unique and in the order in which the loop below reads them.
    static const char* names[5][4] = {{"En1", "En2", "En3", "En4"},
                                      {"Eb1", "Eb2", "Eb3", "Eb4"},
                                      {"Ena1", "Ena2", "Ena3", "Ena4"},
                                      {"Em1", "Em2", "Em3", "Em4"},
                                      {"Ez1", "Ez2", "Ez3", "Ez4"}};
    static const char* levelNames[4] = {"Lc1", "Lc2", "Lc3", "Lc4"};
    // The arrays count from 0, the object names and PriceLevelName from 1. For k = 2 the caption
    // is PriceLevelName(3), the edits are named En3, Eb3, Ena3, Em3 and Ez3, and the grid row is
    // 5.
    for (int k = 0; k < 4; ++k) {
        Lcl[k] = Caption(PriceLevelName(k + 1), levelNames[k]);
        En[k] = NumberEdit(names[0][k]);
        Eb[k] = NumberEdit(names[1][k]);
        Ena[k] = NumberEdit(names[2][k], 70);
        Em[k] = NumberEdit(names[3][k], 70);
        Ez[k] = NumberEdit(names[4][k], 70);
        g->addWidget(Lcl[k], 3 + k, 0);
        g->addWidget(En[k], 3 + k, 1);
        g->addWidget(Eb[k], 3 + k, 2);
        g->addWidget(Ena[k], 3 + k, 3);
        g->addWidget(Em[k], 3 + k, 4);
        g->addWidget(Ez[k], 3 + k, 5);
    }
    // At most one of the two is ticked; ticking recalculates nothing by itself.
    connect(CBlicz, &QCheckBox::clicked, this, [this](bool on) {
        // Unticking leaves the other box alone, so both may be off. Clearing the other by
        // setChecked sends no clicked signal, so the two handlers cannot set each other off in a
        // loop.
        if (on) CBlma->setChecked(false);
    });
    connect(CBlma, &QCheckBox::clicked, this, [this](bool on) {
        if (on) CBlicz->setChecked(false);
    });
    return GBceny;
}

// Captions and fields alternate over six columns. The stock itself (STst) is a label, not an edit,
// so the user changes it only through the counters around it. FormShow disables the whole group
// without stock keeping, hides EREZ without reservations, and hides the warehouse chooser when
// there is only one warehouse.
QWidget* TFtowarAdd::BuildStockGroup() {
    GBmag = Named(new QGroupBox(" Magazyn "), "GBmag");
    auto* g = new QGridLayout(GBmag);
    EBO = NumberEdit("EBO");
    EPZ = NumberEdit("EPZ");
    ERO = NumberEdit("ERO");
    STst = Named(new QLabel("0"), "STst");
    STst->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lrez = Caption("Zamówiono", "Lrez");
    EREZ = NumberEdit("EREZ");
    LcBO = Caption("Cena BO", "LcBO");
    EcBO = NumberEdit("EcBO");
    Emin = NumberEdit("Emin");
    Emax = NumberEdit("Emax");
    Elokm = Named(new QLineEdit, "Elokm");
    Elokm->setMaxLength(50);
    STor = Named(new QLabel, "STor");
    Lm = Caption("Magazyn", "Lm");
    CBm = Named(new QComboBox, "CBm");
    g->addWidget(Caption("Bilans Otw."), 0, 0);
    g->addWidget(EBO, 0, 1);
    g->addWidget(Caption("Przychody"), 0, 2);
    g->addWidget(EPZ, 0, 3);
    g->addWidget(Caption("Rozchody"), 0, 4);
    g->addWidget(ERO, 0, 5);
    g->addWidget(Caption("Stan"), 1, 0);
    g->addWidget(STst, 1, 1);
    g->addWidget(Lrez, 1, 2);
    g->addWidget(EREZ, 1, 3);
    g->addWidget(LcBO, 1, 4);
    g->addWidget(EcBO, 1, 5);
    g->addWidget(Caption("Min."), 2, 0);
    g->addWidget(Emin, 2, 1);
    g->addWidget(Caption("Max."), 2, 2);
    g->addWidget(Emax, 2, 3);
    g->addWidget(Caption("Na półce"), 2, 4);
    g->addWidget(Elokm, 2, 5);
    g->addWidget(Caption("Ostatni rozchód"), 3, 0);
    g->addWidget(STor, 3, 1, 1, 2);
    g->addWidget(Lm, 3, 3);
    g->addWidget(CBm, 3, 4, 1, 2);
    // These five fields share the decimal-key handling of eventFilter, and Enter also leads from
    // EBO to EPZ and on to ERO. Emin and Emax are left out and keep the plain behaviour of a
    // number field. A field added here must also be named in the condition in eventFilter to get
    // the comma.
    for (QLineEdit* e : {EBO, EPZ, ERO, EREZ, EcBO}) e->installEventFilter(this);
    return GBmag;
}

QWidget* TFtowarAdd::BuildExtraGroup() {
    auto* box = new QGroupBox(" Dane dodatkowe ");
    auto* g = new QGridLayout(box);
    Ewaga = NumberEdit("Ewaga");
    EwagaB = NumberEdit("EwagaB");
    Epkt = NumberEdit("Epkt");
    EKGO = NumberEdit("EKGO");
    EKGO->hide();
    g->addWidget(Caption("Waga netto"), 0, 0);
    g->addWidget(Ewaga, 0, 1);
    g->addWidget(Caption("Waga brutto"), 1, 0);
    g->addWidget(EwagaB, 1, 1);
    g->addWidget(Caption("Punkty"), 2, 0);
    g->addWidget(Epkt, 2, 1);
    CBNET = Named(new QCheckBox("Sklep internetowy"), "CBNET");
    g->addWidget(CBNET, 3, 0, 1, 2);
    CBdw = Named(new QCheckBox("Data ważności"), "CBdw");
    DTdw = Named(new QDateEdit, "DTdw");
    DTdw->setDisplayFormat("dd.MM.yyyy");
    DTdw->setCalendarPopup(true);
    DTdw->setDate(QDate::currentDate());
    g->addWidget(CBdw, 4, 0);
    g->addWidget(DTdw, 4, 1);
    connect(CBdw, &QCheckBox::toggled, DTdw, &QWidget::setEnabled);
    ImZD = Named(new QLabel, "ImZD");
    ImZD->setFixedSize(150, 150);
    ImZD->setAlignment(Qt::AlignCenter);
    ImZD->setFrameShape(QFrame::Box);
    ImZD->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal, so the dialog watches its mouse events instead. A release
    // over the picture then does the same as the button "Podgląd".
    ImZD->installEventFilter(this);
    g->addWidget(ImZD, 0, 2, 4, 1);
    auto* pictureButtons = new QHBoxLayout;
    Bdzd = Named(new QPushButton("Dodaj"), "Bdzd");
    Buzd = Named(new QPushButton("Wyczyść"), "Buzd");
    Bzd = Named(new QPushButton("Podgląd"), "Bzd");
    for (QPushButton* b : {Bdzd, Buzd, Bzd}) {
        b->setAutoDefault(false);
        pictureButtons->addWidget(b);
    }
    g->addLayout(pictureButtons, 4, 2);
    connect(Bdzd, &QPushButton::clicked, this, [this] { BdzdClick(); });
    connect(Buzd, &QPushButton::clicked, this, [this] { BuzdClick(); });
    connect(Bzd, &QPushButton::clicked, this, [this] { BzdClick(); });
    return box;
}

// The features table has five columns, of which the user sees only the name and the value. It
// starts without rows; nothing in this method fills it.
QWidget* TFtowarAdd::BuildFeatureGroup() {
    auto* box = new QGroupBox(" Cechy ");
    auto* v = new QVBoxLayout(box);
    SGp = Named(new QTableWidget(0, 5), "SGp");
    SGp->setHorizontalHeaderLabels({"", "Cecha", "Wartość", "", ""});
    SGp->verticalHeader()->hide();
    // The columns are hidden, not left out, so the name keeps number 1 and the value number 2.
    // Code that addresses cells by column depends on these numbers.
    for (int c : {0, 3, 4}) SGp->setColumnHidden(c, true);
    SGp->horizontalHeader()->setStretchLastSection(false);
    SGp->setColumnWidth(1, 150);
    SGp->setColumnWidth(2, 180);
    v->addWidget(SGp);
    auto* row = new QHBoxLayout;
    CBzazo = Named(new QCheckBox("Tylko zaznaczone"), "CBzazo");
    CBzazo->hide();
    Lopc = Named(new TLinkLabel(HtmlLink("OPC", "dodaj")), "Lopc");
    row->addWidget(CBzazo);
    row->addStretch(1);
    row->addWidget(Lopc);
    v->addLayout(row);
    connect(CBzazo, &QCheckBox::clicked, this, [this] { CBzazoClick(); });
    // The code carried by the link is ignored, because this label holds just one link and there is
    // nothing to tell apart.
    connect(Lopc, &TLinkLabel::LinkClicked, this, [this](const QString&) { OpenFeatureDefinitions(); });
    return box;
}

namespace {

// The goods list of a page over the paged model.
QTableView* GoodsList(const char* name, TSqlRowModel*& model, QObject* owner,
                      QList<TColumn> columns) {
    auto* view = Named(new QTableView, name);
    // The model goes back to the caller through the reference parameter, so the dialog's member is
    // valid as soon as this returns. The owner passed in becomes the model's parent, because a Qt
    // view does not take ownership of a model given to setModel.
    model = new TSqlRowModel(owner);
    // The columns are in place before the view gets the model, so the view sees the final column
    // set from the start.
    model->SetColumns(std::move(columns));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // A height of 36 pixels leaves room for two lines of text. The first column shows the code and
    // the name separated by a line break, and at a lower height the name would be cut off.
    view->verticalHeader()->setDefaultSectionSize(36);
    return view;
}

// Gives one cell with the code above the name: Kod "A1" and Nazw "Śruba" become "A1", a line
// break, "Śruba". An empty name still leaves the break, so the row layout does not change.
QString CodeAndName(const TSqlRow& r) { return r.Str("Kod") + "\n" + r.Str("Nazw"); }

}  // namespace

// On the left are the candidate goods with their filters, on the right the components already in
// the recipe with their value and the price and stock actions. AddComponent carries a row from
// left to right, whether by the button, a double click or F5. Both sides are filled only when
// PageCChange sees the page come to the front.
QWidget* TFtowarAdd::BuildRecipePage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* filters = new QHBoxLayout;
    Esz = Named(new QLineEdit, "Esz");
    CBidx = Named(new QComboBox, "CBidx");
    CBidx->addItems(SortItems(false));
    CBgt = Named(new QComboBox, "CBgt");
    CBms = Named(new QComboBox, "CBms");
    filters->addWidget(new QLabel("F3 - Szukaj:"));
    filters->addWidget(Esz, 1);
    filters->addWidget(CBidx);
    filters->addWidget(CBgt);
    filters->addWidget(CBms);
    left->addLayout(filters);
    // ASet receives its model inside this call. The filter handlers connected further down work on
    // that model, so the list has to be created before they can be triggered.
    DBG = GoodsList("DBG", ASet, this,
                    {{.field = "Kod", .caption = "Kod / Nazwa towaru", .width = 300,
                      .text = CodeAndName},
                     {.field = "STAN", .caption = "Stan", .width = 80,
                      .align = Qt::AlignRight | Qt::AlignVCenter,
                      .format = [](const QVariant& v) { return FormatQuantity(v); }}});
    left->addWidget(DBG, 1);
    Bdods = Named(new QPushButton("F5 - Wybierz składnik"), "Bdods");
    Bdods->setAutoDefault(false);
    left->addWidget(Bdods);
    h->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    SGs = Named(new TLinkTable, "SGs");
    // The place in this list is the column number. Code that reads or writes cells by number
    // depends on it, so a new column belongs at the end rather than in between.
    SGs->SetColumns({{"Kod / Nazwa ", 260, true}, {"Ilość na jedn.", 150}, {"AKCJA", 110, true},
                     {"IDp", 0}, {"Okaz", 0}, {"IDe", 0}, {"Str1", 0}, {"Str2", 0}, {"Str3", 0},
                     {"Str4", 0}, {"Str5", 0}, {"Ce", 0}});
    right->addWidget(SGs, 1);
    auto* sum = new QHBoxLayout;
    sum->addWidget(new QLabel("Wartość w cen. zakupu"));
    STz = Named(new QLabel("0"), "STz");
    sum->addWidget(STz);
    sum->addStretch(1);
    right->addLayout(sum);
    Baktcen = Named(new QPushButton("Aktualizuj ceny składników TEGO wyrobu"), "Baktcen");
    Baktcenall =
        Named(new QPushButton("Aktualizuj ceny składników WSZYSTKICH wyrobów"), "Baktcenall");
    Bwyls = Named(new QPushButton("Wylicz zużycie, wprowadź na stan"), "Bwyls");
    CBautoWG = Named(new QCheckBox("Włącz automatyczne zdejmowanie składników"), "CBautoWG");
    for (QPushButton* b : {Baktcen, Baktcenall, Bwyls}) {
        b->setAutoDefault(false);
        right->addWidget(b);
    }
    right->addWidget(CBautoWG);
    h->addLayout(right, 1);

    // The search text reacts to textChanged, thus to each keystroke and also to a text set by
    // code. The three combos react only to the user's choice, so refilling them in FormShow does
    // not query the goods again.
    connect(Esz, &QLineEdit::textChanged, this, [this] { FilterComponentCandidates(); });
    for (QComboBox* c : {CBidx, CBgt, CBms})
        connect(c, &QComboBox::activated, this, [this] { FilterComponentCandidates(); });
    connect(DBG, &QTableView::doubleClicked, this, [this] { AddComponent(); });
    connect(Bdods, &QPushButton::clicked, this, [this] { AddComponent(); });
    connect(SGs, &TLinkTable::LinkClicked, this,
            [this](const QString& c, int row) { SGsAnchorClick(c, row); });
    // The two buttons share one handler. False limits the price update to the components of this
    // product, true extends it to the finished products of the whole register, as the captions
    // say.
    connect(Baktcen, &QPushButton::clicked, this, [this] { BaktcenClick(false); });
    connect(Baktcenall, &QPushButton::clicked, this, [this] { BaktcenClick(true); });
    connect(Bwyls, &QPushButton::clicked, this, [this] { BwylsClick(); });
    connect(CBautoWG, &QCheckBox::clicked, this, [this] { CBautoWGClick(); });
    return page;
}

// Same arrangement as the recipe page, with a producer filter and the box "Ukryj zamienniki" in
// addition. The left list offers goods, AddSubstitute takes the selected one, and the right table
// shows the present group of substitutes.
QWidget* TFtowarAdd::BuildSubstitutesPage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* filters = new QHBoxLayout;
    Eszz = Named(new QLineEdit, "Eszz");
    CBidxz = Named(new QComboBox, "CBidxz");
    CBidxz->addItems(SortItems(false));
    CBgtz = Named(new QComboBox, "CBgtz");
    CBprz = Named(new QComboBox, "CBprz");
    CBmz = Named(new QComboBox, "CBmz");
    CBnozam = Named(new QCheckBox("Ukryj zamienniki"), "CBnozam");
    // Ticked at creation and not touched by FormShow, so while the dialog object lives the user's
    // last choice carries over from one showing to the next.
    CBnozam->setChecked(true);
    filters->addWidget(new QLabel("F3 - Szukaj:"));
    filters->addWidget(Eszz, 1);
    filters->addWidget(CBidxz);
    filters->addWidget(CBgtz);
    filters->addWidget(CBprz);
    filters->addWidget(CBmz);
    left->addLayout(filters);
    left->addWidget(CBnozam);
    DBGz = GoodsList(
        "DBGz", ASetZ, this,
        {{.field = "Kod", .caption = "Kod / Nazwa towaru", .width = 300,
          .text =
              [](const TSqlRow& r) {
                  // Goods that belong to a group carry the substitute mark.
                  QString t = CodeAndName(r);
                  // The mark needs a group and a kind other than "M", which KindIndexOf maps to
                  // "Komis". IDzam "Z5" with TU "T" gets the arrows; IDzam made of blanks gets
                  // none, since it is trimmed; TU "M" gets none even with a group. TU itself is
                  // compared as it stands, without trimming.
                  if (!r.Str("IDzam").trimmed().isEmpty() && r.Str("TU") != "M") t += "  ⇄";
                  return t;
              }},
         {.field = "Kat", .caption = "Nr Kat. / Prod.", .width = 150}});
    left->addWidget(DBGz, 1);
    Bdodz = Named(new QPushButton("F5 - Wybierz i dodaj do zamienników"), "Bdodz");
    Bdodz->setAutoDefault(false);
    left->addWidget(Bdodz);
    h->addLayout(left, 1);
    SGz = Named(new TLinkTable, "SGz");
    SGz->SetColumns({{"Kod / Nazwa", 230, true}, {"Nr Kat. / Prod.", 120}, {"Cena", 80},
                     {"AKCJA", 70, true}, {"Kod", 0}, {"Nazw", 0}, {"ID", 0}, {"Kat", 0},
                     {"Pr", 0}, {"CN1", 0}});
    h->addWidget(SGz, 1);

    connect(Eszz, &QLineEdit::textChanged, this, [this] { FilterSubstituteCandidates(); });
    for (QComboBox* c : {CBidxz, CBgtz, CBprz, CBmz})
        connect(c, &QComboBox::activated, this, [this] { FilterSubstituteCandidates(); });
    connect(CBnozam, &QCheckBox::clicked, this, [this] { FilterSubstituteCandidates(); });
    connect(DBGz, &QTableView::doubleClicked, this, [this] { AddSubstitute(); });
    connect(Bdodz, &QPushButton::clicked, this, [this] { AddSubstitute(); });
    connect(SGz, &TLinkTable::LinkClicked, this,
            [this](const QString& c, int row) { SGzAnchorClick(c, row); });
    return page;
}

// Follows the recipe page but without a stock column and without price actions: a template only
// lists goods with a quantity. The sort combo takes the capitalised texts, in the same order as on
// the other pages.
QWidget* TFtowarAdd::BuildTemplatePage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* filters = new QHBoxLayout;
    EszW = Named(new QLineEdit, "EszW");
    CBidxW = Named(new QComboBox, "CBidxW");
    CBidxW->addItems(SortItems(true));
    CBgW = Named(new QComboBox, "CBgW");
    CBmW = Named(new QComboBox, "CBmW");
    filters->addWidget(new QLabel("F3 - Szukaj:"));
    filters->addWidget(EszW, 1);
    filters->addWidget(CBidxW);
    filters->addWidget(CBgW);
    filters->addWidget(CBmW);
    left->addLayout(filters);
    DBGw = GoodsList("DBGw", ASetW, this,
                     {{.field = "Kod", .caption = "Kod / Nazwa towaru", .width = 300,
                       .text = CodeAndName}});
    left->addWidget(DBGw, 1);
    BdodW = Named(new QPushButton("F5 - Wybierz składnik"), "BdodW");
    BdodW->setAutoDefault(false);
    left->addWidget(BdodW);
    h->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Lista składników wzorca"));
    SGw = Named(new TLinkTable, "SGw");
    SGw->SetColumns({{"Kod / Nazwa ", 260, true}, {"Ilość", 100}, {"AKCJA", 110, true},
                     {"IDp", 0}, {"Okaz", 0}, {"IDe", 0}, {"Ce", 0}, {"Str1", 0}});
    right->addWidget(SGw, 1);
    h->addLayout(right, 1);

    connect(EszW, &QLineEdit::textChanged, this, [this] { FilterTemplateCandidates(); });
    for (QComboBox* c : {CBidxW, CBgW, CBmW})
        connect(c, &QComboBox::activated, this, [this] { FilterTemplateCandidates(); });
    connect(DBGw, &QTableView::doubleClicked, this, [this] { AddTemplateLine(); });
    connect(BdodW, &QPushButton::clicked, this, [this] { AddTemplateLine(); });
    connect(SGw, &TLinkTable::LinkClicked, this,
            [this](const QString& c, int row) { SGwAnchorClick(c, row); });
    return page;
}

// ---- Showing ---------------------------------------------------------------------------------

void TFtowarAdd::FormShow() {
    // While this flag is set PageCChange returns at once, so filling the controls cannot start
    // loading a page for a record whose ID is not settled yet. Each way out of this method has to
    // clear it, or page changes would stay dead for the rest of the showing.
    loading_ = true;
    setWindowTitle("Towar / Usługa");
    // 1. Purchase-price decimals; no picture chosen yet.
    NewPictureFile.clear();
    groupMadeHere_ = false;
    // 2. The lump-sum rate only with the lump-sum form of taxation.
    const bool lumpSum = TaxationForm == "3";
    Lsr->setVisible(lumpSum);
    CBsr->setVisible(lumpSum);
    // 3. Purchase prices only with the right C1.
    CBroClick();
    // 4. Automatic take-off and automatic numbering.
    CBautoWG->setChecked(dane ? dane->AutoTakeOff() == "T" : true);
    // The two defaults differ when there is no settings object: automatic take-off counts as on,
    // automatic numbering as off. The test of dane comes first in the condition, so a null pointer
    // is not followed.
    CBautoN->setChecked(dane && dane->Text("AUTON") == "T");
    // 5. The ordered quantity only with reservations.
    const bool reservations = dane && dane->Text("REZ") == "T";
    Lrez->setVisible(reservations);
    EREZ->setVisible(reservations);
    // 6. The page "Dane"; the price-level names.
    {
        // Blocks only the signals of the tab widget itself; the tab bar and the page stack inside
        // it still switch. The first page comes to the front without PageCChange being told.
        const QSignalBlocker block(Pages);
        Pages->setCurrentIndex(0);
    }
    // Read again at each showing, since the captions set in the constructor would otherwise stay
    // as they were when the dialog was created.
    for (int k = 0; k < 4; ++k) Lcl[k]->setText(PriceLevelName(k + 1));
    // 7. Long description, catalogue number.
    CBopis->setChecked(dane && dane->Text("OPISFA") == "T");
    if (dane) {
        const QString nrkat = dane->Text("NRKAT").trimmed();
        // A firm may give the catalogue number its own caption; blanks count as none and bring
        // back the standard text. Without dane both the caption and the tick stay as they were.
        CBkat->setText(nrkat.isEmpty() ? QString("Nr katalogowy") : nrkat);
        CBkat->setChecked(dane->Text("NRKATVIS") == "T");
    }
    // Needed besides the toggled connection: when the box already has the wanted state no signal
    // is sent. On the first showing with the box unticked, the field would otherwise remain
    // visible.
    Ekat->setVisible(CBkat->isChecked());
    // 8. Stock keeping and several warehouses.
    GBmag->setEnabled(WarehouseEnabled == "T");
    const bool several = MultiWarehouse == "T";
    for (QWidget* w : {static_cast<QWidget*>(CBm), static_cast<QWidget*>(Lm),
                       static_cast<QWidget*>(CBms), static_cast<QWidget*>(CBmz),
                       static_cast<QWidget*>(CBmW)})
        w->setVisible(several);
    // 9. The combos from the cached dictionaries; each keeps its choice where it still exists.
    if (dane) {
        // Remembers the choice as text, because the position of an entry can change when the
        // dictionary does. If "szt." was third and is now fifth, it is found again by its text. If
        // it is gone, the combo stays on whatever the filling selected. Signals are blocked so
        // that emptying and refilling is not taken for a choice. With vat set, emptyFirst has no
        // effect.
        auto refill = [](QComboBox* c, const QString& kind, bool emptyFirst, bool vat = false) {
            const QString keep = c->currentText();
            const QSignalBlocker block(c);
            if (vat)
                dane->FillVatRateCombo(c, kind, {}, false);
            else
                dane->FillDictionaryCombo(c, kind, {}, emptyFirst);
            if (!keep.isEmpty()) {
                const int i = ComboIndexOf(c, keep);
                if (i >= 0) c->setCurrentIndex(i);
            }
        };
        // The group combos get an empty first entry, as do the producer combos, so that no group
        // can be chosen on the card and no restriction in a filter. VAT rate, unit and warehouse
        // have no such entry.
        for (QComboBox* c : {CBgr, CBgt, CBgtz, CBgW}) refill(c, "GT", true);
        refill(CBsv, "SV", false, true);
        refill(CBsv2, "SV", false, true);
        refill(CBjm, "JM", false);
        refill(CBjm2, "JM2", false);
        refill(CBpr, "PR", true);
        refill(CBprz, "PR", true);
        for (QComboBox* c : {CBm, CBms, CBmz, CBmW}) refill(c, "MG", false);
        // Order of preference: the currency already chosen, then the preset from WALZAK, then
        // whatever the filling left selected. With "EUR" chosen and still in the list, a preset
        // "USD" is ignored; with nothing chosen, "USD" is taken. If the chosen currency has
        // disappeared the preset applies as well. It is a lambda because it may have to run twice.
        auto fillCurrency = [&] {
            for (QComboBox* c : {CBwal, CBwalw}) {
                const QString keep = c->currentText();
                const QSignalBlocker block(c);
                dane->FillDictionaryCombo(c, "SW");
                const QString preset = dane->Text("WALZAK").trimmed();
                int i = keep.isEmpty() ? -1 : ComboIndexOf(c, keep);
                if (i < 0 && !preset.isEmpty()) i = ComboIndexOf(c, preset);
                if (i >= 0) c->setCurrentIndex(i);
            }
        };
        fillCurrency();
        // With no currency at all the default ones are created first. The combos are filled from
        // the cached dictionaries, so the cache must be reloaded before the second filling or they
        // would be empty again. This happens once and is not repeated if the list is still empty.
        if (CBwal->count() == 0) {
            EnsureDefaultCurrencies();
            dane->ReloadDictionaries();
            fillCurrency();
        }
    }
    // 10, 11. The IDs of the mode; a restricted user may not change a card.
    SourceRecordID = OpenMode == "K" ? RecordID : QString("$$");
    // SourceRecordID has to be set before this, because the new ID overwrites RecordID. In mode
    // "K" the source keeps the ID of the card being copied while RecordID becomes that of the new
    // card. In mode "E" RecordID stays, since the existing card is to be changed.
    if (OpenMode != "E") {
        RecordID = NewRecordId("K");
    } else if (CurrentUserRestricted) {
        // This exit skips the reset further down, so the flag is cleared here. LoadCard is not
        // reached, so a restricted user does not get the card's data in edit mode; new cards and
        // copies are not stopped by this test.
        loading_ = false;
        CloseUnread("Brak uprawnień");
        return;
    }
    // 12. The counters are typed only by users who may change goods.
    const bool mayChangeCounters = RightK3 == "T" || CurrentUserLevel >= 3;
    // Read-only rather than disabled, so the figures stay legible and can be copied. Either the
    // right K3 or a user level of 3 and above is enough: level 3 without the right may type, level
    // 2 needs it.
    for (QLineEdit* e : {EBO, EPZ, ERO}) e->setReadOnly(!mayChangeCounters);
    loading_ = false;
    // 13. Load; the focus on the code. A proposed code is made after the clearing (mode "N").
    if (OpenMode == "N" && CBautoN->isChecked()) ProposeNextCode();
    LoadCard();
    Ekod->setFocus();
    // Activation: the page the caller asked for.
    QString* flags[3] = {&OpenOnRecipe, &OpenOnSubstitutes, &OpenOnTemplate};
    QWidget* pages[3] = {Tab2, Tab3, Tab4};
    // The flags are tried in the order recipe, substitutes, template, and the first one equal to
    // "T" wins. It is cleared when used, so the next showing opens on "Dane" again unless the
    // caller sets it anew. The two arrays are matched by position and must be extended together.
    for (int i = 0; i < 3; ++i) {
        if (*flags[i] != "T") continue;
        flags[i]->clear();
        const QSignalBlocker block(Pages);
        Pages->setCurrentWidget(pages[i]);
        // The blocker keeps back currentChanged, so the loading of the page is requested here by
        // hand, and it happens once rather than twice.
        PageCChange();
        break;
    }
}

void TFtowarAdd::done(int result) {
    // FormShow clears this flag only when it gets as far as using it; after its early return the
    // request would still be set. Clearing it on closing keeps it from sending a later showing to
    // the recipe page.
    OpenOnRecipe.clear();
    TEntryDialog::done(result);
}

void TFtowarAdd::PageCChange() {
    // A page is loaded anew each time it comes to the front, first its own rows and then the
    // candidates beside them, so changes made on another page show up on return. The page "Dane"
    // matches no branch, as FormShow loads it through LoadCard. Nothing runs while the dialog is
    // hidden or still being prepared.
    if (!isVisible() || loading_) return;
    QWidget* page = Pages->currentWidget();
    if (page == Tab2) {
        LoadRecipe();
        FilterComponentCandidates();
    } else if (page == Tab3) {
        LoadSubstitutes();
        FilterSubstituteCandidates();
    } else if (page == Tab4) {
        LoadTemplate();
        FilterTemplateCandidates();
    }
}

// ---- Kind chooser and rights -----------------------------------------------------------------

void TFtowarAdd::CBroClick() {
    // Index 3 is "Komis" in KindNames. For it the net and foreign-currency purchase prices, the
    // mark-up, the net selling prices and the profit disappear, while the gross prices and the
    // margin remain. Visibility is set in both directions, so changing from "Komis" back to
    // "Towar" restores the fields.
    const bool consignment = CBro->currentIndex() == 3;
    for (QWidget* w : {static_cast<QWidget*>(Ec), static_cast<QWidget*>(Lc),
                       static_cast<QWidget*>(Ecd), static_cast<QWidget*>(Lcd),
                       static_cast<QWidget*>(CBlicz), static_cast<QWidget*>(Lns),
                       static_cast<QWidget*>(Lzs)})
        w->setVisible(!consignment);
    for (int k = 0; k < 4; ++k) {
        Ena[k]->setVisible(!consignment);
        En[k]->setVisible(!consignment);
        Ez[k]->setVisible(!consignment);
        Em[k]->setVisible(true);
    }
    for (QWidget* w : {static_cast<QWidget*>(CBlma), static_cast<QWidget*>(Lcz),
                       static_cast<QWidget*>(LcB), static_cast<QWidget*>(EcB)})
        w->setVisible(true);
    Lcz->setText(consignment ? "Cena komitenta" : "Cena zakupu");
    // Must stay the last step: the lines above show price fields regardless of the user's rights,
    // and this call takes them away again. Called earlier, it would be undone and the purchase
    // prices would appear.
    HidePurchasePrices();
}

void TFtowarAdd::HidePurchasePrices() {
    // Only hides and does not show anything, so it relies on CBroClick having set the visibility
    // for the kind just before. Without the right, the level rows keep En and Eb for a "Towar" and
    // only Eb for "Komis". Mark-up, margin and profit go too, because the purchase price could be
    // worked out from them and the selling price.
    if (RightC1 == "T") return;
    for (QWidget* w : {static_cast<QWidget*>(Lc), static_cast<QWidget*>(CBlma),
                       static_cast<QWidget*>(CBlicz), static_cast<QWidget*>(Lcz),
                       static_cast<QWidget*>(Lzs), static_cast<QWidget*>(LcB),
                       static_cast<QWidget*>(Lcd), static_cast<QWidget*>(Ec),
                       static_cast<QWidget*>(EcB), static_cast<QWidget*>(Ecd)})
        w->setVisible(false);
    for (int k = 0; k < 4; ++k) {
        Ena[k]->setVisible(false);
        Em[k]->setVisible(false);
        Ez[k]->setVisible(false);
    }
}

// ---- Keyboard --------------------------------------------------------------------------------

void TFtowarAdd::keyPressEvent(QKeyEvent* event) {
    // Receives only keys that the focused widget has not used up. F5 adds the selected candidate
    // on the three list pages, and F3 goes to their search field. On "Dane" both keys do nothing
    // but are still accepted, so the base class does not see them. With a modifier, as in
    // Shift+F5, they are passed on.
    const QWidget* page = Pages->currentWidget();
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F5) {
        if (page == Tab2) AddComponent();
        if (page == Tab3) AddSubstitute();
        if (page == Tab4) AddTemplateLine();
        event->accept();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F3) {
        if (page == Tab2) Esz->setFocus();
        if (page == Tab3) Eszz->setFocus();
        if (page == Tab4) EszW->setFocus();
        event->accept();
        return;
    }
    TEntryDialog::keyPressEvent(event);
}

bool TFtowarAdd::eventFilter(QObject* watched, QEvent* event) {
    // Reacts to the release of whichever mouse button was pressed on the picture. Returning true
    // ends the handling of the event here.
    if (event->type() == QEvent::MouseButtonRelease && watched == ImZD) {
        BzdClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The main Enter key and the one on the numeric keypad have different codes, so both are
        // tested.
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && watched == Ekod) {
            // The catalogue number may be switched off in the settings; a hidden field cannot
            // usefully take the focus, so Enter then goes straight to the name.
            if (Ekat->isVisible())
                Ekat->setFocus();
            else
                Enazw->setFocus();
            return true;
        }
        if (enter && watched == Ekat) {
            Enazw->setFocus();
            return true;
        }
        if (enter && watched == EBO) {
            EPZ->setFocus();
            return true;
        }
        if (enter && watched == EPZ) {
            // The key is consumed even if ERO is hidden; the focus then stays in EPZ instead of
            // Enter reaching the dialog.
            if (ERO->isVisible()) ERO->setFocus();
            return true;
        }
        // The decimal keys in the counters: a comma, and three decimals from then on.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Point and comma are treated alike: typing "12" and then "." gives "12,", the same as
        // with a comma key. The cast yields null for a watched object that is not a line edit,
        // which the next condition tests first.
        const bool decimalKey = ke->key() == Qt::Key_Comma || ke->key() == Qt::Key_Period;
        if (edit && decimalKey && (edit == EBO || edit == EPZ || edit == ERO || edit == EREZ ||
                                   edit == EcBO) &&
            !edit->isReadOnly()) {
            // The text is put in by code, at the cursor and in place of a selection. Read-only in
            // Qt stops typing but not insert, so without the isReadOnly test above a user without
            // the right could still change a counter. Returning true keeps the original key from
            // being entered as well.
            edit->insert(",");
            return true;
        }
    }
    // What is not handled above goes to the base class, including Enter in EREZ and EcBO, which
    // have no successor here.
    return TEntryDialog::eventFilter(watched, event);
}

}  // namespace trovela
