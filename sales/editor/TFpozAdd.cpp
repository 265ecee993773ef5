/*
 * Runs the dialog in which one document line is entered or changed: goods, quantity, price,
 * discount, cost, serial or livestock number and meter readings. A caller fills it through
 * ClearLine, NewLine or LoadLine and shows it; FormShow then adapts the fields to the document and
 * reads stock and price history. Edits of price fields go through PriceRule, with adjusting_
 * keeping changes made by code from starting further rules. BZapClick checks the line and closes
 * with mrOk, after which LineAsEntered gives it back. Records written meanwhile are noted in
 * SideRows, and done removes them when the line is discarded.
 */
#include "sales/editor/TFpozAdd.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/KontrolStock.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/CellPainting.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/KeptLooks.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "dictionaries/TFwal.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Named;

QLineEdit* Number(QWidget* owner, const char* name) {
    auto* e = Named(new QLineEdit(owner), name);
    MakeNumberField(e);
    return e;
}

// Reads a field's text as a number; the price rules, the checks and LineAsEntered take their
// values through it, so they agree on what was typed.
double V(const QLineEdit* e) { return VariantToFloat(e->text()); }

// The session copy of the machine's "Rabat %" switch.
QString& DiscountSwitch() {
    // The constructor fills it from the INI file before the first showing; CBrabClick afterwards
    // compares against it, so the file is written only when the switch really changes.
    static QString value;
    return value;
}

// A style sheet is set only when it changes: each setting repolishes the widget and lays the
// dialog out again, and the dialog sets its colours at every showing and keystroke.
void SetSheet(QWidget* w, const QString& sheet) {
    if (w->styleSheet() != sheet) w->setStyleSheet(sheet);
}

// The side pages' tabs, shown again with the dialog for every line. At each showing a tab widget
// places its tabs and pages again and asks the dialog to lay itself out anew (every row of it
// measured again), though nothing of the tabs changed since the showing before. Here a showing
// that finds the tabs as their last placing at a showing left them (the same look to place them
// from, the tabs and pages where it put them, the same sizes as the dialog's layout was then told)
// leaves the tabs and the dialog as they are; any other showing places them as a tab widget does.
class TSteadyTabs final : public QTabWidget {
  public:
    // The stacked widget is made by QTabWidget itself and is its direct child, so it can be looked
    // up once here. The lookup is limited to direct children so that nothing inside a page can
    // match.
    explicit TSteadyTabs(QWidget* parent)
        : QTabWidget(parent),
          pages_(findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {}

  protected:
    void showEvent(QShowEvent* event) override {
        // The state is compared before the base class does its placing and recorded again after
        // it, because placing may move the tabs and pages. The first showing has nothing recorded
        // and therefore goes through the base class.
        TPlaced now = Placed();
        if (placed_ && *placed_ == now) return;
        QTabWidget::showEvent(event);
        placed_ = Placed();
    }

  private:
    // All a tab widget places its tabs and pages from, where it placed them, and its sizes.
    struct TPlaced {
        QRect rect, barRect, selectedTab, bar, pages;
        QSize barSize, leftCorner, rightCorner, hint, minimum;
        int shape = 0, lineWidth = 0, midLineWidth = 0, direction = 0;
        const QStyle* style = nullptr;
        QFont font;
        bool heightForWidth = false;
        // Compares member by member, so a field added to the struct joins the comparison by
        // itself, provided Placed fills it.
        bool operator==(const TPlaced&) const = default;
    };
    TPlaced Placed() const {
        QStyleOptionTabWidgetFrame o;
        initStyleOption(&o);
        // The values are matched to TPlaced's members by position. Two neighbours of the same type
        // swapped here would still compile, so keep both lists in the same order.
        return {o.rect,
                o.tabBarRect,
                o.selectedTabRect,
                tabBar()->geometry(),
                pages_ ? pages_->geometry() : QRect(),
                o.tabBarSize,
                o.leftCornerWidgetSize,
                o.rightCornerWidgetSize,
                QTabWidget::sizeHint(),
                QTabWidget::minimumSizeHint(),
                int(o.shape),
                o.lineWidth,
                o.midLineWidth,
                int(o.direction),
                style(),
                font(),
                hasHeightForWidth()};
    }
    QStackedWidget* pages_;
    std::optional<TPlaced> placed_;
};

// The order matters as well as the texts: FormShow selects by position (0 goods, 1 service, 2
// commission) while BZapClick maps the shown text back to a kind letter.
const QStringList& ItemKinds() {
    static const QStringList kinds = {"Towar", "Usługa", "Komis", "Wyrób Gotowy", "Transport"};
    return kinds;
}

}  // namespace

// The layout comes first because the kept looks, the dictionary lists and ClearLine all work on
// the widgets it makes. The dictionaries are filled once here, not at each showing, as the dialog
// is reused from line to line.
TFpozAdd::TFpozAdd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Pozycja");
    BuildLayout();
    // The widgets painted from kept pictures while they look as they did: the dialog's own, its
    // tabs, the history's scroll bars and the widgets of its tab pages; at each line's showing
    // all those in one go.
    auto* looks = new TKeptLooks(this);
    looks->WatchChildren(this);
    looks->Watch(PageCen->tabBar());
    // The tabs' scroll arrows, standing on the tabs.
    looks->WatchChildren(PageCen->tabBar());
    // The price history's scroll bars, standing on its frame: copied while the goods' history
    // fills the grid as the last one did.
    looks->Watch(SG->verticalScrollBar());
    looks->Watch(SG->horizontalScrollBar());
    for (int i = 0; i < PageCen->count(); ++i) looks->WatchChildren(PageCen->widget(i));
    looks->WatchWindow();
    looks->CoverShowings();
    // Creation: the kind list, the dictionaries, the price levels, the remembered switches.
    CBtyp->setCurrentIndex(0);
    // Without the data module the lists stay empty; VatRate, LineAsEntered and the save each have
    // their own fallback for that case.
    if (dane) {
        dane->FillDictionaryCombo(CBsv, "SV");
        dane->FillDictionaryCombo(CBjm, "JM");
        dane->FillDictionaryCombo(CBm, "MG");
        dane->FillDictionaryCombo(CBgr, "GT", "", true);
        dane->FillDictionaryCombo(CBwal, "SW");
        dane->FillDictionaryCombo(CBwalc, "SW");
    }
    // Guarantees the entry exists, so the findText on the next line cannot give -1 and leave the
    // currency blank.
    if (CBwalc->findText("EUR") < 0) CBwalc->addItem("EUR");
    CBwalc->setCurrentIndex(CBwalc->findText("EUR"));
    CBrc->addItems({PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name});
    CBrc->setCurrentIndex(0);
    const QColor levels[] = {QColor(0xFF, 0xFF, 0xCC), QColor(0xDD, 0xDD, 0x99),
                             QColor(0xBB, 0xBB, 0x66), QColor(0xCC, 0x99, 0x66)};
    for (int i = 0; i < 4; ++i) {
        CBrc->setItemData(i, levels[i], Qt::BackgroundRole);
        CBrc->setItemData(i, QColor(Qt::black), Qt::ForegroundRole);
    }
    // Setting a check box from code does not emit clicked, the signal the handlers are connected
    // to, so restoring these switches neither saves them again nor starts a history query.
    CBhc->setChecked(Settings().Text("HISCEN", "T") == "T");
    CBckli->setChecked(Settings().Text("HISCENKLI", "N") == "T");
    DiscountSwitch() = LMDIni().ReadString("PARAM", "ISRAB", "N");
    CBrab->setChecked(DiscountSwitch() == "T");
    PageCen->setCurrentWidget(TabCeny);
    ClearLine();
}

TFpozAdd::~TFpozAdd() = default;

// Makes the widgets first and connects the handlers last, so the texts and items put in while
// building do not run them. The names given through Named matter too: CBzClick finds two labels by
// theirs.
void TFpozAdd::BuildLayout() {
    resize(996, 653);
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(" Dodaj, zmień pozycję", this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    Bkon = Named(new QPushButton("   Zakończ", this), "Bkon");
    top->addWidget(title, 1);
    top->addWidget(Bkon);
    body->addLayout(top);

    auto* main = new QHBoxLayout;
    body->addLayout(main, 1);
    // left: the line
    auto* left = new QFormLayout;
    Ekod = Named(new QLineEdit(this), "Ekod");
    Ekod->setMaxLength(50);
    CBm = Named(new QComboBox(this), "CBm");
    CBro = Named(new QComboBox(this), "CBro");
    CBro->addItems(ItemKinds());
    auto* code = new QHBoxLayout;
    code->addWidget(Ekod, 1);
    code->addWidget(CBm);
    code->addWidget(CBro);
    left->addRow("Kod towaru", code);
    Mn = Named(new QPlainTextEdit(this), "Mn");
    Mn->setMaximumHeight(80);
    CB1W = Named(new QCheckBox("1 linijka", this), "CB1W");
    auto* name = new QHBoxLayout;
    name->addWidget(Mn, 1);
    name->addWidget(CB1W);
    left->addRow("Nazwa", name);
    Ei = Number(this, "Ei");
    Bup = Named(new QPushButton("▲", this), "Bup");
    Bdown = Named(new QPushButton("▼", this), "Bdown");
    CBjm = Named(new QComboBox(this), "CBjm");
    HLjm = Named(new TLinkLabel("<a href=\"JM\">+</a>", this), "HLjm");
    Lukri = Named(new QLabel("( Faktura usługowa bez Ilości i JM )", this), "Lukri");
    auto* qty = new QHBoxLayout;
    qty->addWidget(Ei, 1);
    qty->addWidget(Bup);
    qty->addWidget(Bdown);
    qty->addWidget(CBjm);
    qty->addWidget(HLjm);
    left->addRow("Ilość", qty);
    left->addRow("", Lukri);
    Ec = Number(this, "Ec");
    STwal = Named(new QLabel(this), "STwal");
    CBsv = Named(new QComboBox(this), "CBsv");
    HLsv = Named(new TLinkLabel("<a href=\"SV\">+</a>", this), "HLsv");
    LcenaN = Named(new QLabel("Cena netto", this), "LcenaN");
    auto* price = new QHBoxLayout;
    price->addWidget(Ec, 1);
    price->addWidget(STwal);
    price->addWidget(CBsv);
    price->addWidget(HLsv);
    left->addRow(LcenaN, price);
    // The check box itself serves as the row's label, so it stays in view when CBrabClick hides
    // the discount field beside it.
    CBrab = Named(new QCheckBox("Rabat %", this), "CBrab");
    Erab = Number(this, "Erab");
    left->addRow(CBrab, Erab);
    Ec0 = Number(this, "Ec0");
    CBnoc0 = Named(new QCheckBox("zmieniaj cenę przed rab.", this), "CBnoc0");
    auto* before = new QHBoxLayout;
    before->addWidget(Ec0, 1);
    before->addWidget(CBnoc0);
    left->addRow("Przed rabatem", before);
    Bzap = Named(new QPushButton("F12 - Zapisz", this), "Bzap");
    Bzap->setMinimumHeight(40);
    left->addRow("", Bzap);
    Lstan = Named(new QLabel("Na stanie", this), "Lstan");
    STstan = Named(new QLabel("0", this), "STstan");
    BWG = Named(new QPushButton("Wprowadż WG na stan", this), "BWG");
    auto* stock = new QHBoxLayout;
    stock->addWidget(STstan, 1);
    stock->addWidget(BWG);
    left->addRow(Lstan, stock);
    CBz = Named(new QCheckBox("Dopisz do Kartoteki", this), "CBz");
    CBtyp = Named(new QComboBox(this), "CBtyp");
    CBtyp->addItems({"Towar", "Usługę"});
    Bautonr = Named(new QPushButton("Autonumer", this), "Bautonr");
    Ecz = Number(this, "Ecz");
    CBwal = Named(new QComboBox(this), "CBwal");
    auto* card = new QHBoxLayout;
    card->addWidget(CBz);
    card->addWidget(Named(new QLabel("jako", this), "Ljako"));
    card->addWidget(CBtyp);
    card->addWidget(Bautonr);
    card->addWidget(Named(new QLabel("Cena zakupu", this), "Lcz"));
    card->addWidget(Ecz);
    card->addWidget(CBwal);
    left->addRow(card);
    main->addLayout(left, 5);

    // middle: the price history
    auto* mid = new QVBoxLayout;
    mid->addWidget(new QLabel("Historia cen sprzedaży", this));
    CBhc = Named(new QCheckBox("Pokaż historię cen", this), "CBhc");
    CBtnk = Named(new QCheckBox("Tylko u tego nabywcy", this), "CBtnk");
    mid->addWidget(CBhc);
    mid->addWidget(CBtnk);
    SG = Named(new QTableView(this), "SG");
    History = new QStandardItemModel(0, 2, this);
    SG->setModel(History);
    // The dialog is shown again for every line with the history of the line's goods: the cells'
    // texts are laid out once each (the wrapped ones as the style lays them out) and kept, those
    // shown again copied, the grid's lines drawn at once.
    SG->setItemDelegate(new TPlainTextDelegate(SG));
    DrawGridLinesAtOnce(SG);
    SG->horizontalHeader()->hide();
    SG->verticalHeader()->hide();
    mid->addWidget(SG, 1);
    CBckli = Named(new QCheckBox("Dodaj ostatnią cenę klienta", this), "CBckli");
    STckli = Named(new QLabel("0,00", this), "STckli");
    mid->addWidget(CBckli);
    mid->addWidget(STckli);
    main->addLayout(mid, 3);

    // right: prices and the side pages
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Ceny, dodatkowe opcje", this));
    PageCen = Named(new TSteadyTabs(this), "PageCen");
    // The pages are made without a parent; addTab takes them over, after which they belong to the
    // tab widget.
    TabCeny = Named(new QWidget, "TabCeny");
    auto* ceny = new QFormLayout(TabCeny);
    CBrc = Named(new QComboBox(TabCeny), "CBrc");
    // Kept hidden as a carrier of data: its item texts are the level prices that GatherPrices
    // hands to the rules, and done empties it after each line.
    CBceny = Named(new QComboBox(TabCeny), "CBceny");
    CBceny->hide();
    Ez = Number(TabCeny, "Ez");
    // The net purchase cost, hidden beside the shown Ez. LoadLine fills it, a price rule may
    // change it through ShowPrices, and the save passes it to CheckLine as costNet.
    Ezn = Number(TabCeny, "Ezn");
    Ezn->hide();
    Erent = Number(TabCeny, "Erent");
    Bhc = Named(new QPushButton("?", TabCeny), "Bhc");
    Lez = Named(new QLabel("Koszt", TabCeny), "Lez");
    Lrent = Named(new QLabel("Rentowność", TabCeny), "Lrent");
    ceny->addRow("Wg ceny", CBrc);
    ceny->addRow(Lez, Ez);
    auto* rent = new QHBoxLayout;
    rent->addWidget(Erent, 1);
    rent->addWidget(new QLabel("%", TabCeny));
    rent->addWidget(Bhc);
    ceny->addRow(Lrent, rent);
    PageCen->addTab(TabCeny, "Ceny");
    TabSN = Named(new QWidget, "TabSN");
    auto* sn = new QFormLayout(TabSN);
    Esn = Named(new QLineEdit(TabSN), "Esn");
    CBdw = Named(new QCheckBox("Data ważn.", TabSN), "CBdw");
    DTdw = Named(new QDateEdit(TabSN), "DTdw");
    DTdw->setCalendarPopup(true);
    SGsn = Named(new QTableView(TabSN), "SGsn");
    // Columns: tick, serial number, expiry date as shown, then the hidden record ID and the date
    // as stored. The tick handler reads the stored date from column 4, since the shown text is not
    // in the form it parses.
    Serials = new QStandardItemModel(0, 5, this);
    SGsn->setModel(Serials);
    SGsn->verticalHeader()->hide();
    for (int c : {3, 4}) SGsn->setColumnHidden(c, true);
    sn->addRow("S/N", Esn);
    sn->addRow(CBdw, DTdw);
    sn->addRow(SGsn);
    PageCen->addTab(TabSN, "S/N");
    TabTr = Named(new QWidget, "TabTr");
    auto* tr = new QFormLayout(TabTr);
    Eku = Number(TabTr, "Eku");
    Ecd = Number(TabTr, "Ecd");
    CBwalc = Named(new QComboBox(TabTr), "CBwalc");
    Ewyc = Named(new QLineEdit(TabTr), "Ewyc");
    STNBP = Named(new QLabel(TabTr), "STNBP");
    HLkur = Named(new TLinkLabel("<a href=\"KU\">kursy</a>", TabTr), "HLkur");
    Bhcd = Named(new QPushButton("?", TabTr), "Bhcd");
    Dodwyl = Named(new QPushButton("<-  Dodaj informację o kursie do nazwy", TabTr), "Dodwyl");
    tr->addRow("Kurs", Eku);
    tr->addRow("Cena dewizowa", Ecd);
    tr->addRow("Waluta", CBwalc);
    tr->addRow("Data kursu", Ewyc);
    tr->addRow("Tabela", STNBP);
    auto* trl = new QHBoxLayout;
    trl->addWidget(HLkur);
    trl->addWidget(Bhcd);
    tr->addRow(trl);
    tr->addRow(Dodwyl);
    PageCen->addTab(TabTr, "Transport  ");
    TabNier = Named(new QWidget, "TabNier");
    auto* nier = new QGridLayout(TabNier);
    ElastW = Number(TabNier, "ElastW");
    EnowW = Number(TabNier, "EnowW");
    ElastE = Number(TabNier, "ElastE");
    EnowE = Number(TabNier, "EnowE");
    LroznW = Named(new QLabel("0", TabNier), "LroznW");
    LroznE = Named(new QLabel("0", TabNier), "LroznE");
    BwstW = Named(new QPushButton("<-  Wstaw do ilości", TabNier), "BwstW");
    BwstE = Named(new QPushButton("<-  Wstaw do ilości", TabNier), "BwstE");
    nier->addWidget(new QLabel("Woda: poprzedni / obecny", TabNier), 0, 0, 1, 2);
    nier->addWidget(ElastW, 1, 0);
    nier->addWidget(EnowW, 1, 1);
    nier->addWidget(new QLabel("różnica", TabNier), 2, 0);
    nier->addWidget(LroznW, 2, 1);
    nier->addWidget(BwstW, 3, 0, 1, 2);
    nier->addWidget(new QLabel("Energia: poprzedni / obecny", TabNier), 4, 0, 1, 2);
    nier->addWidget(ElastE, 5, 0);
    nier->addWidget(EnowE, 5, 1);
    nier->addWidget(new QLabel("różnica", TabNier), 6, 0);
    nier->addWidget(LroznE, 6, 1);
    nier->addWidget(BwstE, 7, 0, 1, 2);
    PageCen->addTab(TabNier, "Nieruchomości ");
    TabArm = Named(new QWidget, "TabArm");
    auto* arm = new QFormLayout(TabArm);
    Eidarm = Named(new QLineEdit(TabArm), "Eidarm");
    EilArm = Number(TabArm, "EilArm");
    Bpokarm = Named(new QPushButton("Pokaż", TabArm), "Bpokarm");
    SGarm = Named(new QTableView(TabArm), "SGarm");
    // Columns: tick, identification number, count, short date, Str3, then the hidden record ID and
    // stored date. The tick handler takes the number from column 1 and the count from column 2.
    Livestock = new QStandardItemModel(0, 7, this);
    SGarm->setModel(Livestock);
    SGarm->verticalHeader()->hide();
    for (int c : {5, 6}) SGarm->setColumnHidden(c, true);
    arm->addRow("Nr identyfikacyjny", Eidarm);
    arm->addRow("Ilość", EilArm);
    arm->addRow(Bpokarm);
    arm->addRow(SGarm);
    PageCen->addTab(TabArm, "ARiMR ");
    right->addWidget(PageCen, 1);
    auto* extra = new QFormLayout;
    Epkw = Named(new QLineEdit(this), "Epkw");
    Epkw->setMaxLength(100);
    Ewaga = Number(this, "Ewaga");
    EwagaB = Number(this, "EwagaB");
    Ekat = Named(new QLineEdit(this), "Ekat");
    Ekat->setMaxLength(30);
    Elokm = Named(new QLineEdit(this), "Elokm");
    Elokm->setMaxLength(100);
    CBgr = Named(new QComboBox(this), "CBgr");
    CBgr->hide();
    extra->addRow("PKWiU / PKOB", Epkw);
    extra->addRow("Waga netto (kg) ", Ewaga);
    extra->addRow("Waga brutto", EwagaB);
    extra->addRow("Nr katalogowy", Ekat);
    extra->addRow("Lokalizacja (półka)", Elokm);
    right->addLayout(extra);
    main->addLayout(right, 4);
    // Enter moves through the fields or saves in eventFilter; an automatic default button would
    // also react to it.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    // handlers
    connect(Bzap, &QPushButton::clicked, this, [this] { BZapClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });
    // The switches listen to clicked, which setChecked does not emit. That is why FormShow calls
    // these same handlers itself after setting the boxes.
    connect(CBrab, &QCheckBox::clicked, this, [this] { CBrabClick(); });
    connect(CBnoc0, &QCheckBox::clicked, this, [this] { CBnoc0Click(); });
    connect(CBhc, &QCheckBox::clicked, this, [this] { CBhcClick(); });
    connect(CBtnk, &QCheckBox::clicked, this, [this] { CBhcClick(); });
    connect(CBckli, &QCheckBox::clicked, this, [this] { CBckliClick(); });
    connect(CB1W, &QCheckBox::clicked, this, [this] { CB1WClick(); });
    connect(CBz, &QCheckBox::clicked, this, [this] { CBzClick(); });
    connect(Bautonr, &QPushButton::clicked, this, [this] { BautonrClick(); });
    connect(BWG, &QPushButton::clicked, this, [this] { BWGClick(); });
    connect(Dodwyl, &QPushButton::clicked, this, [this] { DodwylClick(); });
    connect(HLkur, &TLinkLabel::LinkClicked, this, [this] { HLkurClick(); });
    connect(Bpokarm, &QPushButton::clicked, this, [this] { BpokarmClick(); });
    connect(Bup, &QPushButton::clicked, this,
            [this] { Ei->setText(FormatQuantity(V(Ei) + 1)); });
    connect(Bdown, &QPushButton::clicked, this,
            [this] { Ei->setText(FormatQuantity(V(Ei) - 1)); });
    connect(Bhc, &QPushButton::clicked, this, [this] {
        MH("Wyliczenie ceny pozwala podpowiedzieć cenę sprzedaży z cen sprzedaży zdefiniowanych w "
           "kartotece towarów i usług\n\nZmiana ceny przed rabatem pozwala zmienić końcową a przez "
           "to zarządzać końcową ceną i rabatem",
           Bhc);
    });
    connect(Bhcd, &QPushButton::clicked, this, [this] {
        MH("Wyliczenie ceny pozwala wyliczyć cenę sprzedaży \npoprzez przemnożenie ceny dewizowej "
           "przez podany kurs",
           Bhcd);
    });
    // Shared by both "+" links: "JM" adds a unit, any other code adds a VAT rate. The list
    // concerned is filled again afterwards, so a new entry can be picked without reopening the
    // dialog.
    auto link = [this](const QString& code) {
        TFslowniki* sl = EnsureFslowniki();
        if (!sl) return;
        QString added;
        if (code == "JM") {
            sl->AddUnit(added);
            if (dane) dane->FillDictionaryCombo(CBjm, "JM");
        } else {
            sl->AddVatRate(added);
            if (dane) dane->FillDictionaryCombo(CBsv, "SV");
        }
    };
    connect(HLjm, &TLinkLabel::LinkClicked, this, link);
    connect(HLsv, &TLinkLabel::LinkClicked, this, link);
    connect(PageCen, &QTabWidget::currentChanged, this, [this] { PageCenChange(); });
    // The two kind lists follow each other, but only from the one the user is in; a change made by
    // code, or by the other list, stops there. CBtyp has two entries and CBro five, so "Komis" at
    // index 2 leaves CBtyp as it was.
    connect(CBro, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (HasUserFocus(CBro) && i < CBtyp->count()) CBtyp->setCurrentIndex(i);
    });
    connect(CBtyp, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (HasUserFocus(CBtyp)) CBro->setCurrentIndex(i);
    });
    connect(Ei, &QLineEdit::textChanged, this, [this] { EiChange(); });
    // textChanged fires for typing and for setText alike. Each price field therefore reports both
    // what changed and where the focus is, and the rules can tell the user's own entry from a
    // figure that merely followed.
    connect(Ec0, &QLineEdit::textChanged, this,
            [this] { PriceRule(PriceField::BeforeDiscount, FocusField()); });
    connect(Erab, &QLineEdit::textChanged, this,
            [this] { PriceRule(PriceField::Discount, FocusField()); });
    connect(Ec, &QLineEdit::textChanged, this,
            [this] { PriceRule(PriceField::Price, FocusField()); });
    connect(Ecd, &QLineEdit::textChanged, this,
            [this] { PriceRule(PriceField::CurrencyPrice, FocusField()); });
    // A new exchange rate is reported as a change of the currency price; PriceRule sends both
    // cases to the same rule.
    connect(Eku, &QLineEdit::textChanged, this,
            [this] { PriceRule(PriceField::CurrencyPrice, FocusField()); });
    connect(Ez, &QLineEdit::textChanged, this,
            [this] { PriceRule(PriceField::Cost, FocusField()); });
    connect(Erent, &QLineEdit::textChanged, this,
            [this] { PriceRule(PriceField::Profit, FocusField()); });
    OnUserChange(CBrc, [this] { PriceRule(PriceField::Level, PriceField::Level); });
    auto meter = [this](QLineEdit* last, QLineEdit* now, QLabel* diff) {
        // Both readings are rounded to three places before subtracting, so the difference agrees
        // with the precision of the quantity. From 100,25 to 125,5 the label gets 25.25, formatted
        // as a quantity.
        diff->setText(FormatQuantity(RoundTo(3, V(now)) - RoundTo(3, V(last))));
    };
    connect(EnowW, &QLineEdit::textChanged, this, [=] { meter(ElastW, EnowW, LroznW); });
    connect(EnowE, &QLineEdit::textChanged, this, [=] { meter(ElastE, EnowE, LroznE); });
    // Moves the difference into the line's quantity and then stores the new reading for the buyer.
    // The quantity is set even when SaveMeterReading stops for want of a buyer.
    connect(BwstW, &QPushButton::clicked, this, [this] {
        Ei->setText(FormatQuantity(RoundTo(3, VariantToFloat(LroznW->text()))));
        SaveMeterReading("w");
    });
    connect(BwstE, &QPushButton::clicked, this, [this] {
        Ei->setText(FormatQuantity(RoundTo(3, VariantToFloat(LroznE->text()))));
        SaveMeterReading("e");
    });
    // A tick in column 0 copies the serial number to its field, along with the expiry date if one
    // is stored; unticking empties the number and switches the date off. Changes in other columns
    // are passed over.
    connect(Serials, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
        if (it->column() != 0) return;
        const bool on = it->checkState() == Qt::Checked;
        const int row = it->row();
        Esn->setText(on ? Serials->item(row, 1)->text() : QString());
        const QString raw = Serials->item(row, 4)->text();
        if (on && !raw.isEmpty()) DTdw->setDate(QDate::fromString(raw, "yyyyMMdd"));
        CBdw->setChecked(on && !raw.isEmpty());
    });
    // Ticking copies the animal's number and count; unticking empties the number and puts the
    // count back to 1, the value a new line starts with.
    connect(Livestock, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
        if (it->column() != 0) return;
        const bool on = it->checkState() == Qt::Checked;
        Eidarm->setText(on ? Livestock->item(it->row(), 1)->text() : QString());
        EilArm->setText(on ? Livestock->item(it->row(), 2)->text() : QString("1"));
    });
    for (QWidget* w : {static_cast<QWidget*>(Ei), static_cast<QWidget*>(Ec),
                       static_cast<QWidget*>(Erab), static_cast<QWidget*>(Ec0),
                       static_cast<QWidget*>(Mn), static_cast<QWidget*>(CBrab)})
        w->installEventFilter(this);
}

// ---- the line of a sales caller --------------------------------------------------------------

void TFpozAdd::LoadLine(const TSalesLine& l) {
    // Price texts are set one after another, and without the flag each would start a rule on a
    // half-filled line. EiChange does not look at the flag and still runs when the quantity is
    // set.
    adjusting_ = true;
    const double q0 = RoundTo(3, l.il);
    PreviousQuantity = q0;
    Ei->setText(FormatQuantity(q0));
    // A text missing from the list is added, so an old unit or VAT label survives being opened and
    // saved. An empty text is not added and leaves nothing selected unless the list has an empty
    // entry.
    auto select = [](QComboBox* c, const QString& text) {
        if (c->findText(text) < 0 && !text.isEmpty()) c->addItem(text);
        c->setCurrentIndex(c->findText(text));
    };
    select(CBjm, l.JM);
    Ec->setText(FormatSalePrice(RoundTo(SalePriceDecimals, PriceBasis == "N" ? l.CN : l.CB)));
    Ec0->setText(FormatSalePrice(RoundTo(SalePriceDecimals, l.Cena)));
    DocDiscount = RoundTo(2, l.PrRab);
    Erab->setText(FormatAmount(l.PrRab));
    select(CBsv, l.NVat);
    Ecz->setText(FormatAmount(l.Cz));
    Ezn->setText(FormatAmount(l.Cz));
    // The shown cost is on the same basis as the price, net or gross, while Ezn above holds the
    // net figure. LineAsEntered makes the opposite conversion.
    Ez->setText(FormatAmount(PriceBasis == "N" ? RoundTo(PurchasePriceDecimals, l.Cz)
                                               : GrossFromNet2(l.Cz, l.Vat)));
    Epkw->setText(l.PKW);
    Ekat->setText(l.Kat);
    ItemKind = l.TU;
    ItemRef = l.ID;
    Ewaga->setText(FormatQuantity(l.Waga));
    EwagaB->setText(FormatQuantity(VariantToFloat(l.Op1)));
    // A warehouse that is not in the list leaves the current choice standing, in contrast to the
    // unit and the VAT rate, which are added.
    if (CBm->findText(l.Mag) >= 0) CBm->setCurrentIndex(CBm->findText(l.Mag));
    Ekod->setText(l.Kod);
    Mn->setPlainText(l.Nazw);
    CBgr->setCurrentIndex(CBgr->findText(l.Gr));
    // One stored field serves two purposes. "$5" marks livestock with a count of 5, and sn is then
    // the animal's number; eight characters are an expiry date as yyyyMMdd, and sn is a serial
    // number. LineAsEntered writes the same two forms.
    const bool livestock = l.dwaz.startsWith('$');
    Esn->setText(livestock ? QString() : l.sn);
    CBdw->setChecked(!livestock && l.dwaz.size() == 8);
    if (CBdw->isChecked()) DTdw->setDate(QDate::fromString(l.dwaz, "yyyyMMdd"));
    Eidarm->setText(livestock ? l.sn : QString());
    EilArm->setText(livestock ? l.dwaz.mid(1, 7) : QString("1"));
    StockLevel = -1;
    adjusting_ = false;
}

// Builds the line from the fields without changing any of them. BZapClick has to run first, since
// it settles ItemKind and, with the discount off, the hidden price before discount and the hidden
// percentage that are read here.
TSalesLine TFpozAdd::LineAsEntered() const {
    TSalesLine l;
    const QString label = CBsv->currentText();
    const double rate = VatRate();
    const double cost = RoundTo(PurchasePriceDecimals, V(Ez));
    l.Cz = RoundTo(PurchasePriceDecimals, PriceBasis == "N" ? cost : NetFromGross2(cost, rate));
    const double p = RoundTo(SalePriceDecimals, V(Ec));
    // The typed price is stored as it is on its own basis and only the other side is calculated,
    // so saving an unchanged line does not shift its price through a conversion there and back.
    l.CN = PriceBasis == "N" ? p : NetFromGross2(p, rate);
    l.CB = PriceBasis == "N" ? GrossFromNet2(p, rate) : p;
    l.NB = PriceBasis;
    // A line without a kind is goods, and one without a warehouse belongs to "1"; the same
    // warehouse default is used when a card or an assembly is written.
    l.TU = ItemKind.isEmpty() ? QString("T") : ItemKind;
    l.Mag = CBm->currentText().isEmpty() ? QString("1") : CBm->currentText();
    l.Kod = Ekod->text();
    l.Nazw = Mn->toPlainText();
    l.JM = CBjm->currentText();
    l.il = RoundTo(3, V(Ei));
    l.PrRab = RoundTo(2, V(Erab));
    l.Vat = rate;
    l.NVat = label;
    l.stVAT = dane ? dane->GetVatRateKind(label) : 2;
    l.Cena = RoundTo(SalePriceDecimals, V(Ec0));
    l.PKW = Epkw->text();
    l.Kat = Ekat->text();
    l.Gr = CBgr->currentText();
    l.Waga = RoundTo(3, V(Ewaga));
    l.Op1 = FormatQuantity(RoundTo(3, V(EwagaB)));
    // A serial number takes precedence: with both fields filled, the livestock number is not
    // stored. With neither filled, sn and dwaz keep the values of a fresh TSalesLine.
    if (!Esn->text().isEmpty()) {
        l.sn = Esn->text();
        l.dwaz = CBdw->isChecked() ? DTdw->date().toString("yyyyMMdd") : QString();
    } else if (!Eidarm->text().isEmpty()) {
        l.sn = Eidarm->text();
        l.dwaz = "$" + EilArm->text();
    }
    l.ID = ItemRef;
    return l;
}

// ---- a new line ------------------------------------------------------------------------------

void TFpozAdd::ClearLine() {
    adjusting_ = true;
    ClearLineState();
    Ekod->clear();
    Mn->clear();
    Epkw->clear();
    Ekat->clear();
    CBgr->setCurrentIndex(-1);
    // With one warehouse the list is hidden and a new line is warehouse "1"'s, whichever line the
    // dialog showed before; with several the user's last choice stays.
    if (MultiWarehouse != "T") CBm->setCurrentIndex(CBm->findText("1"));
    Ei->setText(FormatQuantity(1));
    Ec->setText(FormatSalePrice(0));
    Ec0->setText(FormatSalePrice(0));
    Ecz->setText(FormatPurchasePrice(0));
    Ez->setText(FormatAmount(0));
    Ezn->setText(FormatAmount(0));
    Ewaga->setText(FormatQuantity(0));
    EwagaB->setText(FormatQuantity(0));
    Elokm->clear();
    // The code has been emptied above, so this call only clears the list. Esn is cleared
    // separately because LoadSerialNumbers leaves it alone when OpenMode is "E".
    LoadSerialNumbers();
    Esn->clear();
    DTdw->setDate(QDate::currentDate());
    CBdw->setChecked(false);
    Eidarm->clear();
    EilArm->setText("1");
    adjusting_ = false;
}

// Resets only what LoadLine does not set, then leaves the rest to it. LoadLine raises and lowers
// adjusting_ itself, so the flag is lowered before the call.
void TFpozAdd::NewLine(const TSalesLine& line) {
    // The fields the line fills are set once, to the line's texts: each text set is laid out
    // again (and a field set twice for every line showed its new text only after the second).
    adjusting_ = true;
    ClearLineState();
    if (MultiWarehouse != "T") CBm->setCurrentIndex(CBm->findText("1"));
    Elokm->clear();
    // The serial numbers listed go, as a cleared line's (of no code) do.
    {
        const QSignalBlocker b(Serials);
        Serials->setRowCount(0);
    }
    DTdw->setDate(QDate::currentDate());
    adjusting_ = false;
    LoadLine(line);
}

void TFpozAdd::ClearLineState() {
    // The list of written records is forgotten, not undone: those of an accepted line must stay.
    // Undoing belongs to done, at the moment a line is given up.
    SideRows = {};
    // FormShow sets the real opening price once history and discount have had their say.
    OpeningPrice = 0;
    // The price history and the stock stay as they are until the showing reads the new line's
    // (FormShow), so that the grid keeps its rows and scroll bar in place of emptying and filling
    // them again, and the stock's label, set to the same stock as for the line before, does not
    // lay the dialog out again.
    PreviousQuantity = 0;
}

void TFpozAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Running FormShow then would reset the discount and move the focus in the middle
    // of an entry.
    if (!event->spontaneous()) FormShow();
}

// Prepares the filled dialog for the user. Caller's values such as ItemKind, DocKind, PriceBasis
// and ClientAlias have to be set by now, since visibility, VAT, stock and history are all decided
// from them here.
void TFpozAdd::FormShow() {
    adjusting_ = true;
    const bool goodsStock = WarehouseEnabled == "T" && ItemKind == "T";
    Lstan->setVisible(goodsStock);
    STstan->setVisible(goodsStock);
    BWG->setVisible(ProductKind == "W");
    STstan->setText(FormatQuantity(StockLevel));
    // A level of -1 means that none was given, so the card is read. Where no card is found the
    // figure is hidden, so the -1 just written to the label does not appear as a stock.
    if (goodsStock && StockLevel == -1) {
        // The stock of the card the line moves: its warehouse's ("1" with one warehouse, or a
        // card of the code left in another warehouse where "1" holds none).
        TDataSet card;
        if (OpenLineCard(card, "STAN", Ekod->text(), CBm->currentText()) && !card.Eof())
            STstan->setText(FormatQuantity(RoundTo(3, card.Float("STAN"))));
        else
            STstan->hide();
    }
    STwal->setVisible(STwal->text() != "PLN" && !STwal->text().isEmpty());
    STckli->setText(FormatAmount(0));
    // Cost and profitability are shown only to users with this right. The fields are merely
    // hidden: they keep their values, and the rules and the save go on reading them.
    const bool cost = HasRight(RightC1, "N");
    for (QWidget* w : {static_cast<QWidget*>(Ez), static_cast<QWidget*>(Lez),
                       static_cast<QWidget*>(Erent), static_cast<QWidget*>(Lrent)})
        w->setVisible(cost);
    CB1W->setChecked(Settings().Text("1W") == "T");
    // Must come before ApplyServiceInvoiceMode, which takes this label's hidden state as part of
    // its condition.
    Lukri->setVisible(ServiceInvoice);
    ApplyServiceInvoiceMode();
    // Only a line opened without a code may be added to the catalogue, as one with a code refers
    // to goods already named. The tick is removed too, since the box keeps its state from the line
    // before.
    CBz->setEnabled(Ekod->text().trimmed().isEmpty());
    if (!CBz->isEnabled()) CBz->setChecked(false);
    CBzClick();
    CBm->setVisible(MultiWarehouse == "T");
    const int kind = ItemKind == "T" ? 0 : ItemKind == "M" ? 2 : 1;
    // Without a code the line starts as a service, index 1. With one, "T" gives 0 and "M" gives 2,
    // matching the order of ItemKinds.
    CBro->setCurrentIndex(Ekod->text().trimmed().isEmpty() ? 1 : kind);
    // The document kind overrides the line's VAT rate. For "VRR" the rate comes from a setting: a
    // stored "7" becomes "7%" and is added to the list if absent. The three kinds in the next
    // branch get "0%".
    if (DocKind == "VRR") {
        const QString rr = Settings().Text("RRVAT", "7").trimmed() + "%";
        if (CBsv->findText(rr) < 0) CBsv->addItem(rr);
        CBsv->setCurrentIndex(CBsv->findText(rr));
    } else if (DocKind == "EXP" || DocKind == "RMA" || DocKind == "RZA") {
        CBsv->setCurrentIndex(CBsv->findText("0%"));
    }
    Erab->setText(FormatAmount(DocDiscount));
    // A line that carries a discount turns the switch on even when the remembered state is off;
    // otherwise its discount would be hidden and the save would replace it with zero.
    CBrab->setChecked(DocDiscount != 0 || DiscountSwitch() == "T");
    adjusting_ = false;
    // The handlers run by hand because setChecked did not call them, and only after adjusting_ is
    // down.
    CBrabClick();
    CBnoc0Click();
    CBhcClick();
    // Read after CBhcClick, which may have replaced the price with the customer's last one, so the
    // rules measure changes from the price the user actually sees first.
    OpeningPrice = RoundTo(SalePriceDecimals, V(Ec));
    LoadSerialNumbers();
    LcenaN->setText(PriceBasis == "B" ? "Cena brutto" : "Cena netto");
    Ec->setVisible(true);
    CBsv->setVisible(true);
    // The cursor goes to what is likely still to be entered: the name when it is empty, else the
    // quantity, or the price when the quantity is locked for a service invoice.
    if (!Mn->toPlainText().isEmpty())
        (Ei->isReadOnly() ? Ec : Ei)->setFocus();
    else
        Mn->setFocus();
}

void TFpozAdd::ApplyServiceInvoiceMode() {
    // Tests isHidden, which reports whether the label itself was hidden, and not isVisible, which
    // would also be false while the dialog around it is not on screen.
    const bool service = !Lukri->isHidden() && ServiceInvoice;
    // Clears the red that a shortage of stock may have left from the line before.
    SetSheet(Ei, "color: black");
    if (service) {
        Ei->setText("1");
        if (CBjm->findText("szt") < 0) CBjm->addItem("szt");
        CBjm->setCurrentIndex(CBjm->findText("szt"));
    }
    Ei->setReadOnly(service);
    // A locked quantity also leaves the Tab order. Both properties are set in either case, as the
    // next line may belong to an ordinary invoice.
    Ei->setFocusPolicy(service ? Qt::NoFocus : Qt::StrongFocus);
    CBjm->setVisible(!service);
    HLjm->setVisible(!service);
}

// ---- prices ----------------------------------------------------------------------------------

double TFpozAdd::VatRate() const {
    return dane ? dane->GetVatRatePercent(CBsv->currentText())
                : QString(CBsv->currentText()).remove('%').toDouble();
}

// Takes one picture of the figures, switches and settings the price rules work with. The rules
// change only this copy; nothing reaches the screen until ShowPrices compares it with the fields.
TLinePrices TFpozAdd::GatherPrices() const {
    TLinePrices p;
    p.Ec = V(Ec);
    p.Ec0 = V(Ec0);
    p.Erab = V(Erab);
    p.Ez = V(Ez);
    p.Ezn = V(Ezn);
    p.Erent = V(Erent);
    p.Eku = V(Eku);
    p.EkuUnits = CurrencyUnits(CBwalc->currentText());
    p.Ecd = V(Ecd);
    p.discount = CBrab->isChecked();
    p.deriveBefore = CBnoc0->isChecked();
    p.openingPrice = OpeningPrice;
    p.priceBasis = PriceBasis;
    p.vatRate = VatRate();
    for (int i = 0; i < CBceny->count(); ++i) p.levelPrices << CBceny->itemText(i);
    p.level = CBrc->currentIndex();
    return p;
}

void TFpozAdd::ShowPrices(const TLinePrices& p) {
    // Only the fields a rule changed are rewritten, so the one being typed in keeps its text.
    const TLinePrices was = GatherPrices();
    // Numbers are compared, not texts: a typed "12,5" equals 12.5 and is left alone, so the cursor
    // does not jump while the user is still typing. The other inputs, such as the cost Ez and the
    // currency price, are not written back, so a rule's change to them would not show.
    auto put = [](QLineEdit* e, double now, double before, const QString& text) {
        if (now != before) e->setText(text);
    };
    put(Ec, p.Ec, was.Ec, FormatSalePrice(p.Ec));
    put(Ec0, p.Ec0, was.Ec0, FormatSalePrice(p.Ec0));
    put(Erab, p.Erab, was.Erab, FormatAmount(p.Erab));
    put(Ezn, p.Ezn, was.Ezn, FormatAmount(p.Ezn));
    put(Erent, p.Erent, was.Erent, FormatAmount(p.Erent));
}

// Tells the rules which price field the user is in. A focus anywhere else, in the name or quantity
// for instance, counts as None.
PriceField TFpozAdd::FocusField() const {
    const QWidget* f = QApplication::focusWidget();
    if (f == Ec) return PriceField::Price;
    if (f == Ec0) return PriceField::BeforeDiscount;
    if (f == Erab) return PriceField::Discount;
    if (f == Ecd) return PriceField::CurrencyPrice;
    if (f == Eku) return PriceField::Rate;
    if (f == Ez) return PriceField::Cost;
    if (f == Erent) return PriceField::Profit;
    if (f == CBrc) return PriceField::Level;
    return PriceField::None;
}

// The single way in for price edits. Typing in Ec, for example, calls PriceChanged; if that alters
// the discount, ShowPrices sets Erab, whose textChanged comes back here and ends at the first
// line. Without that check the fields would keep recalculating one another.
void TFpozAdd::PriceRule(PriceField changed, PriceField focus) {
    if (adjusting_) return;
    adjusting_ = true;
    TLinePrices p = GatherPrices();
    switch (changed) {
        case PriceField::BeforeDiscount:
            PriceBeforeDiscountChanged(p, focus);
            break;
        case PriceField::Discount:
            DiscountChanged(p, focus);
            break;
        case PriceField::Price:
            PriceChanged(p, focus);
            break;
        case PriceField::Level:
            PriceLevelChosen(p);
            break;
        case PriceField::CurrencyPrice:
        case PriceField::Rate:
            CurrencyPriceChanged(p, focus);
            break;
        case PriceField::Cost:
            CostChanged(p, focus);
            break;
        case PriceField::Profit:
            ProfitChanged(p, focus);
            break;
        case PriceField::None:
            break;
    }
    ShowPrices(p);
    adjusting_ = false;
}

void TFpozAdd::DiscountFromPrices() {
    TLinePrices p = GatherPrices();
    // The namespace is spelled out to reach the free function; a plain call would find this method
    // of the same name instead.
    trovela::DiscountFromPrices(p);
    // The earlier value is restored, not simply false, so the method can also be used from code
    // that already holds the flag.
    const bool was = adjusting_;
    adjusting_ = true;
    ShowPrices(p);
    adjusting_ = was;
}

// ---- switches --------------------------------------------------------------------------------

void TFpozAdd::CBrabClick() {
    const bool on = CBrab->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Erab), static_cast<QWidget*>(Ec0),
                       static_cast<QWidget*>(CBnoc0)})
        w->setVisible(on);
    const QString v = on ? "T" : "N";
    if (DiscountSwitch() != v) {
        DiscountSwitch() = v;
        LMDIni().WriteString("PARAM", "ISRAB", v);
    }
}

// Ticked, the price before discount is worked out by the rules (deriveBefore in GatherPrices), so
// typing into it is blocked.
void TFpozAdd::CBnoc0Click() { Ec0->setEnabled(!CBnoc0->isChecked()); }

void TFpozAdd::CB1WClick() {
    if (dane) dane->SaveSetting("1W", CB1W->isChecked() ? "T" : "N", "0", "0");
}

void TFpozAdd::CBzClick() {
    const bool on = CBz->isChecked();
    // These two labels have no member of their own and are found by the object names given in
    // BuildLayout; renaming them there would leave them visible without their fields.
    for (const char* n : {"Ljako", "Lcz"})
        if (auto* w = findChild<QWidget*>(n)) w->setVisible(on);
    for (QWidget* w : {static_cast<QWidget*>(CBtyp), static_cast<QWidget*>(Bautonr),
                       static_cast<QWidget*>(Ecz), static_cast<QWidget*>(CBwal)})
        w->setVisible(on);
}

void TFpozAdd::ShowHistory(const QList<QStringList>& rows) {
    // Rows are added or removed only when their count changes; the rest have their texts
    // rewritten, so a refill of as many rows does not lay the grid out again.
    const bool counted = History->rowCount() != rows.size();
    if (counted) History->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < History->columnCount(); ++c) {
            // A row shorter than the grid gives an empty text for the missing cell, and a row just
            // added has no item yet, so one is made for it below.
            const QString text = rows[r].value(c);
            QStandardItem* it = History->item(r, c);
            if (!it)
                History->setItem(r, c, new QStandardItem(text));
            else if (it->text() != text)
                it->setText(text);
        }
    // Rows of another count are laid out now, their scroll bar shown, hidden or set to their
    // range: the showing's paint shows the grid as it is, where the grid laid them out after it
    // and painted itself, its frame and scroll bar again.
    if (counted) SG->doItemsLayout();
}

// Saves the switch and refills the price history for the line's code. It runs both on a click and
// at each showing, and may also set the line's price when the customer's last price is to be taken
// over.
void TFpozAdd::CBhcClick() {
    QList<QStringList> rows;
    const QString want = CBhc->isChecked() ? "T" : "N";
    if (dane && Settings().Text("HISCEN", "T") != want) {
        // The setting's other two values are passed back unchanged, or as 0 when no row exists,
        // because the save takes them together with the text.
        const SettingRow* row = Settings().Row("HISCEN");
        dane->SaveSetting("HISCEN", want, QString::number(row ? row->n1 : 0),
                          QString::number(row ? row->f1 : 0));
    }
    const QString code = Ekod->text();
    // With no code or with the history off, the grid is emptied and the price is left alone.
    if (code.isEmpty() || !CBhc->isChecked()) return ShowHistory(rows);
    // The sales kinds: those beginning with V, E, R or B (each a range of the kinds' codes, which
    // keeps the statement prepared where a bound LIKE pattern would have it prepared again at
    // every binding), receipts and goods issues.
    QString sql = "SELECT TOP 10 NrR, Alias, Data, CN, CB FROM " + Tab("spec") +
                  " WHERE Kod = ? AND Anul <> ? AND ((Typ >= ? AND Typ < ?) OR (Typ >= ? AND "
                  "Typ < ?) OR (Typ >= ? AND Typ < ?) OR (Typ >= ? AND Typ < ?) OR Typ IN (?, ?)) "
                  "AND Typ <> ? AND NrR <> ?";
    // In the order of the question marks: code, void mark, four pairs of bounds, two single kinds,
    // then two exclusions. "RW" has to be excluded by name because it falls within the range from
    // R up to S.
    QVariantList params{code,         QString("T"), QString("V"), QString("W"),   QString("E"),
                        QString("F"), QString("R"), QString("S"), QString("B"),   QString("C"),
                        QString("PAR"), QString("WZ"), QString("RW"), QString("$")};
    // The condition is appended after the others, so its value goes last in the list too; ORDER BY
    // must follow both.
    if (CBtnk->isChecked()) {
        sql += " AND Alias = ?";
        params << ClientAlias;
    }
    sql += " ORDER BY Data DESC";
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return ShowHistory(rows);
    bool found = false;
    double last = 0;
    for (; !ds.Eof(); ds.Next()) {
        const double price = PriceBasis == "B" ? ds.Float("CB") : ds.Float("CN");
        // Each sale takes two grid rows, number and buyer above date and price, so the ten sales
        // at most give twenty rows.
        rows << QStringList{ds.Str("NrR") + "  " + ds.Str("Alias"), QString()}
             << QStringList{StoredDateToLongText(ds.Str("Data")), FormatAmount(price)};
        // Rows come newest first, so the first match is this buyer's latest sale among those read.
        // With no buyer on the document nothing matches and the last price stays zero.
        if (!found && ds.Str("Alias") == ClientAlias && !ClientAlias.isEmpty()) {
            found = true;
            last = price;
            STckli->setText(FormatAmount(price));
        }
    }
    ShowHistory(rows);
    CBckliClick();
    // CBckliClick has just set the price from the label, rounded to two places. It is set again
    // from the stored figure with the full sale decimals: with four of them, 1.2345 replaces 1.23.
    // The discount is then worked out from the result.
    if (CBckli->isChecked() && RoundTo(2, last) != 0) {
        const bool was = adjusting_;
        adjusting_ = true;
        Ec->setText(FormatSalePrice(RoundTo(SalePriceDecimals, last)));
        adjusting_ = was;
        DiscountFromPrices();
    }
}

// Colours the label, takes its price into the line when the switch is on and saves a changed
// switch. A price of zero means no earlier sale was found and leaves the line's price as it is.
void TFpozAdd::CBckliClick() {
    const QString want = CBckli->isChecked() ? "T" : "N";
    // The price's ground by the label's palette, not a style sheet: painted as a style sheet's
    // background paints it, and copied from the dialog's kept pictures while it looks the same.
    const QColor ground(CBckli->isChecked() ? 0xFF80FF : 0xE9F1FA);
    if (!STckli->autoFillBackground() ||
        STckli->palette().color(STckli->backgroundRole()) != ground) {
        QPalette palette = STckli->palette();
        palette.setColor(STckli->backgroundRole(), ground);
        STckli->setPalette(palette);
        STckli->setAutoFillBackground(true);
    }
    if (CBckli->isChecked() && VariantToFloat(STckli->text()) != 0) {
        const bool was = adjusting_;
        adjusting_ = true;
        Ec->setText(FormatSalePrice(RoundTo(2, VariantToFloat(STckli->text()))));
        adjusting_ = was;
    }
    if (dane && Settings().Text("HISCENKLI", "N") != want)
        dane->SaveSetting("HISCENKLI", want, "0", "0");
}

// ---- helpers of the line ---------------------------------------------------------------------

void TFpozAdd::BautonrClick() {
    // At least one character, whatever the setting holds, as the bounds of the query and the
    // length test are built from it. With 4 the search runs from "0000" up to, but not including,
    // "9999".
    const int width = std::max(1, Settings().N1("AUTON", 4));
    // The codes of exactly `width` characters, highest first; the digits test is ours.
    TDataSet ds;
    QStringList codes;
    if (OpenQuery(ds,
                  "SELECT Kod FROM " + Tab("towary") +
                      " WHERE Anul <> ? AND Kod < ? AND Kod >= ? ORDER BY Kod DESC",
                  {QString("T"), QString(width, '9'), QString(width, '0')}))
        for (; !ds.Eof(); ds.Next()) {
            // The bounds compare text, so "00123" or "12A4" can fall between them; length and
            // digits are tested here. Among codes of equal length, text order is numeric order,
            // hence the first that passes is the highest.
            const QString c = ds.Str("Kod");
            if (c.size() != width) continue;
            bool digits = true;
            for (QChar ch : c) digits = digits && ch >= '0' && ch <= '9';
            if (!digits) continue;
            codes << c;  // the highest of them: the rest are lower
            break;
        }
    Ekod->setText(NextNumericCode(codes, width));
}

// Assembles the given quantity of a product through Fkontrol, then brings the shown stock up to
// date without reading it again. The documents exist from this moment, before the line itself is
// accepted.
void TFpozAdd::BWGClick() {
    // Putting a product on stock writes warehouse documents: the right to change goods.
    if (!HasRight(RightK2)) return;
    const auto answer = InputBox("Wprowadż Wyrób Gotowy na stan", "Podaj ilość", FormatQuantity(V(Ei)));
    if (!answer) return;
    const double q = RoundTo(3, VariantToFloat(*answer));
    // A quantity of zero, which unreadable text may also give, ends it with nothing written.
    if (q == 0 || !Fkontrol) return;
    const AssemblyResult r = Fkontrol->BuildAssemblyRW(
        ItemID, CBm->currentText().isEmpty() ? QString("1") : CBm->currentText(), q, Ekod->text(),
        QDate::currentDate().toString("yyyyMMdd"));
    if (!r) return ShowNotice(r.error);
    // All three document IDs are noted, so done can take them back if the line is abandoned.
    SideRows.kitDocs << r.rwId << r.pwId << r.kplId;
    const double stock = RoundTo(3, VariantToFloat(STstan->text())) + q;
    STstan->setText(FormatQuantity(stock));
    // Label and member are raised together: EiChange compares with the label's text, while EiExit
    // and the save use StockLevel. With 2 shown and 5 assembled both become 7.
    StockLevel = stock;
    // Only the starting quantity of 1 is replaced by the assembled one; any other figure is taken
    // as the user's own.
    if (V(Ei) == 1) Ei->setText(FormatQuantity(q));
}

void TFpozAdd::DodwylClick() {
    Mn->appendPlainText("Wyliczono wg kursu " + Eku->text() + " x " + Ecd->text() + " " +
                        CBwalc->currentText() + "   tabela " + STNBP->text() + "  z dn." +
                        StoredDateToLongText(Ewyc->text()));
}

void TFpozAdd::HLkurClick() {
    TFwal* wal = EnsureFwal();
    if (!wal) return;
    wal->RequestedCurrency = CBwalc->currentText();
    if (ShowModal(wal) != mrOk) return;
    Eku->setText(FormatGrouped4(RoundTo(4, QString(wal->ChosenRate).replace(',', '.').toDouble())));
    // Kept in its stored form; DodwylClick turns it into a readable date when it writes the rate
    // into the name.
    Ewyc->setText(wal->ChosenRateDate);
    STNBP->setText(wal->ChosenTableNumber);
    const int i = CBwalc->findText(wal->ChosenCurrency);
    if (i >= 0) CBwalc->setCurrentIndex(i);
}

// Loads a side page's data when its tab is opened, so lines that never use these pages cost no
// queries.
void TFpozAdd::PageCenChange() {
    QWidget* page = PageCen->currentWidget();
    if (page == TabSN && !Ekod->text().trimmed().isEmpty()) LoadSerialNumbers();
    if (page == TabNier && !ClientAlias.isEmpty()) {
        // Zeroed first, so that a buyer without a meter record, or a failed query, does not show
        // another buyer's readings. What was saved last then appears as the previous reading.
        for (QLineEdit* e : {ElastW, EnowW, ElastE, EnowE}) e->setText(FormatQuantity(0));
        TDataSet ds;
        if (OpenQuery(ds,
                      "SELECT TOP 1 Str1, Str2 FROM " + Tab("ewid") +
                          " WHERE Alias = ? AND Ro = ? AND Anul <> ?",
                      {ClientAlias, QString("licz"), QString("T")}) &&
            !ds.Eof()) {
            ElastW->setText(FormatQuantity(RoundTo(3, VariantToFloat(ds.Str("Str1")))));
            ElastE->setText(FormatQuantity(RoundTo(3, VariantToFloat(ds.Str("Str2")))));
        }
    }
    if (page == TabArm) {
        // Lists the identification numbers not yet assigned to anything, read afresh at each visit
        // to the page, to suggest them while typing.
        QStringList numbers;
        TDataSet ds;
        if (OpenQuery(ds,
                      "SELECT IDo FROM " + Tab("ewid") +
                          " WHERE Ro = ? AND Anul <> ? AND (IDu IS NULL OR IDu = ?)",
                      {QString("ARM"), QString("T"), QString("")}))
            for (; !ds.Eof(); ds.Next()) numbers << ds.Str("IDo");
        auto* c = new QCompleter(numbers, Eidarm);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        c->setMaxVisibleItems(15);
        QCompleter* was = Eidarm->completer();
        Eidarm->setCompleter(c);
        delete was;
    }
}

void TFpozAdd::LoadSerialNumbers() {
    const QSignalBlocker b(Serials);
    Serials->setRowCount(0);
    // In mode "E" the number belongs to the line being edited and must survive a reload of the
    // list; in other modes it is dropped with the list it came from.
    if (OpenMode != "E") Esn->clear();
    const QString code = Ekod->text().trimmed();
    // Does nothing while another page is open, since PageCenChange calls again when the S/N tab is
    // chosen.
    if (code.isEmpty() || PageCen->currentWidget() != TabSN) return;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT IDe, IDo, Str2 FROM " + Tab("ewid") + " WHERE IDp = ? AND Ro = ?",
                   {code, QString("SN")}))
        return;
    for (; !ds.Eof(); ds.Next()) {
        auto* tick = new QStandardItem;
        tick->setCheckable(true);
        tick->setEditable(false);
        Serials->appendRow({tick, new QStandardItem(ds.Str("IDo")),
                            new QStandardItem(StoredDateToLongText(ds.Str("Str2"))),
                            new QStandardItem(ds.Str("IDe")), new QStandardItem(ds.Str("Str2"))});
    }
}

void TFpozAdd::BpokarmClick() {
    const QSignalBlocker b(Livestock);
    Livestock->setRowCount(0);
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT IDe, IDo, Co, il, ik, Str2, Str3 FROM " + Tab("ewid") +
                       " WHERE Ro = ? AND Anul <> ? AND (IDu IS NULL OR IDu = ?)",
                   {QString("ARM"), QString("T"), QString("")}))
        return;
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    for (; !ds.Eof(); ds.Next()) {
        auto* tick = new QStandardItem;
        tick->setCheckable(true);
        // A record with Co "T" stands for a group: il of 10 less ik of 4 leaves 6. Any other
        // record counts as a single one.
        const double count = ds.Str("Co") == "T" ? ds.Float("il") - ds.Float("ik") : 1;
        // A missing or malformed date gives an invalid QDate, and the cell is then left blank.
        const QDate d = QDate::fromString(ds.Str("Str2"), "yyyyMMdd");
        Livestock->appendRow({tick, new QStandardItem(ds.Str("IDo")),
                              new QStandardItem(FormatQuantity(count)),
                              new QStandardItem(d.isValid() ? pl.toString(d, "dd MMM") : QString()),
                              new QStandardItem(ds.Str("Str3")), new QStandardItem(ds.Str("IDe")),
                              new QStandardItem(ds.Str("Str2"))});
    }
    if (Livestock->rowCount() == 0) MH("Brak nieprzypisanych numerów identyfikacyjnych", Bpokarm);
}

// Stores the new reading in the buyer's single meter record, making the record if there is none.
// "w" is water in Str1, anything else energy in Str2; the other column is left alone by the
// update.
void TFpozAdd::SaveMeterReading(const QString& meter) {
    // Readings are kept per buyer: without one only the quantity is taken.
    if (ClientAlias.isEmpty())
        return MH("Odczyt licznika zapisuje się u nabywcy: wybierz nabywcę dokumentu",
                  meter == "w" ? BwstW : BwstE);
    // A column name cannot be bound as a parameter, so it is joined into the statement from these
    // two literals; the values themselves are bound.
    const QString column = meter == "w" ? "Str1" : "Str2";
    const QString reading = FormatQuantity(RoundTo(3, V(meter == "w" ? EnowW : EnowE)));
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    TDataSet was;
    if (!OpenQuery(was,
                   "SELECT TOP 1 IDe, Data, Str1, Str2 FROM " + Tab("ewid") +
                       " WHERE Alias = ? AND Ro = ? AND Anul <> ?",
                   {ClientAlias, QString("licz"), QString("T")}))
        return ShowNotice(LastExecError);
    const QVariant id = was.Eof() ? QVariant() : was.Field("IDe");
    int written = 0;
    if (id.isValid()) {
        // The reading it replaces, once per line, for the undo of a discarded line.
        if (SideRows.meterId.isEmpty()) {
            SideRows.meterId = id.toString();
            SideRows.meterCreated = false;
            SideRows.meterData = was.Str("Data");
            SideRows.meterWater = was.Str("Str1");
            SideRows.meterEnergy = was.Str("Str2");
        }
        was.Close();
        written = ExecSql("UPDATE " + Tab("ewid") + " SET Data = ?, " + column +
                              " = ?, Akt = ? WHERE IDe = ?",
                          {today, reading, QString("T"), id});
    } else {
        was.Close();
        const QString newId = NewRecordId("L");
        // The new ID is kept with meterCreated, which tells a discarded line's undo that there was
        // no earlier reading to put back.
        SideRows.meterId = newId;
        SideRows.meterCreated = true;
        written = InsertRow("ewid", {{"IDe", newId},
                                     {"Ro", QString("licz")},
                                     {"Alias", ClientAlias},
                                     {"Data", today},
                                     {column, reading},
                                     {"Akt", QString("T")},
                                     {"Anul", QString("N")},
                                     {"Wers", 0}});
    }
    // Both paths must touch exactly one record; any other count is reported, although the quantity
    // already taken over stays.
    if (written != 1) ShowNotice(LastExecError);
}

void TFpozAdd::EiChange() {
    if (WarehouseEnabled != "T" || ItemKind != "T" || DocKind == "PRO") return;
    const double q = RoundTo(3, V(Ei));
    const double stock = RoundTo(3, VariantToFloat(STstan->text()));
    // Compares the stock with the extra quantity only, as the line's former quantity was already
    // taken from it. With 3 in stock and 5 on the line before, 8 needs 3 more and stays black,
    // while 9 needs 4 and turns red.
    SetSheet(Ei, stock < q - PreviousQuantity ? "color: red" : "color: black");
}

// Runs when the quantity loses focus and only colours it. A level of -1 is unknown and is not
// compared; refusing the line is left to CheckLine at the save.
void TFpozAdd::EiExit() {
    if (WarehouseEnabled == "T" && Settings().Text("UJ") == "T" && StockLevel > -1 &&
        RoundTo(3, V(Ei)) > StockLevel)
        SetSheet(Ei, "color: red");
}

// ---- the save --------------------------------------------------------------------------------

void TFpozAdd::BZapClick() {
    if (!CheckNumberFields({Ei, Ec, Erab, Ec0, Ez, Ecz, Ewaga, EwagaB})) return;
    TLineToSave l;
    l.openMode = OpenMode;
    l.docKind = DocKind;
    l.itemKind = ItemKind;
    l.priceBasis = PriceBasis;
    l.code = Ekod->text();
    l.name = Mn->toPlainText();
    l.unit = CBjm->currentText();
    l.vatLabel = CBsv->currentText();
    l.quantity = V(Ei);
    l.price = V(Ec);
    l.cost = V(Ez);
    l.costNet = V(Ezn);
    l.stockLevel = StockLevel;
    l.previousQuantity = PreviousQuantity;
    l.vatRate = VatRate();
    // Taken from the list as shown, because ItemKind still holds the kind the line came with until
    // it is set further down.
    l.goodsKind = CBro->currentText() == "Towar";
    l.priceShown = !Ec->isHidden();
    l.vatShown = !CBsv->isHidden();
    l.addToCatalogue = CBz->isChecked();
    TLineCheckSettings s;
    s.minMargin = Settings().F1("MINMA");
    s.noNegativeStock = Settings().Text("UJ") == "T";
    s.stockKept = WarehouseEnabled == "T";
    bool zeroConfirmed = false;
    // CheckLine reports one finding at a time. A question answered yes sets zeroConfirmed and the
    // whole check runs again, so findings after the question are not missed; any other finding
    // stops the save, most of them pointing at the field concerned.
    for (;;) {
        const TLineCheck c = CheckLine(l, s, zeroConfirmed);
        if (!c.Failed()) break;
        switch (c.at) {
            case CheckAt::Question:
                if (AskYesNoDefaultNo(c.text) != mrYes) return;
                zeroConfirmed = true;
                continue;
            case CheckAt::Code:
                return MH(c.text, Ekod);
            case CheckAt::Name:
                return MH(c.text, Mn);
            case CheckAt::Quantity:
                return MH(c.text, Ei);
            case CheckAt::Unit:
                return MH(c.text, CBjm);
            case CheckAt::Vat:
                return MH(c.text, CBsv);
            default:
                return ShowNotice(c.text);
        }
    }
    // Only informs: the save continues after the message.
    const QString warning = ExportWarning(l);
    if (!warning.isEmpty()) ShowNotice(warning);
    // With the discount off, the hidden fields may still hold old figures that LineAsEntered would
    // read. They are set to the plain price and 0, with the flag up so that no rule answers by
    // changing the price.
    if (!CBrab->isChecked()) {
        adjusting_ = true;
        Ec0->setText(Ec->text());
        Erab->setText(FormatAmount(0));
        adjusting_ = false;
    }
    const QString shown = CBro->currentText();
    // The shown kind becomes the stored letter. "Wyrób Gotowy" has no letter of its own here and
    // is saved as goods, "T".
    ItemKind = shown == "Usługa"  ? "U"
               : shown == "Komis" ? "M"
               : shown == "Transport" ? "R"
                                      : "T";
    if (CBz->isChecked()) {
        // A new goods card: the right to add goods.
        if (!HasRight(RightK2)) return;
        const double rate = VatRate();
        const double p = RoundTo(SalePriceDecimals, V(Ec));
        // The card stores both prices; the one on the document's basis is taken as typed and the
        // other calculated from it.
        const double net = PriceBasis == "B" ? NetFromGrossSale(p, rate) : p;
        const double gross = PriceBasis == "B" ? p : GrossFromNetSale(p, rate);
        const QString mag = CBm->currentText().isEmpty() ? QString("1") : CBm->currentText();
        if (V(Ec0) == 0) Ec0->setText(FormatSalePrice(PriceBasis == "N" ? net : gross));
        QString sql = "SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> ?";
        QVariantList params{Ekod->text(), QString("T")};
        // With several warehouses the same code may exist once in each, so the search for a
        // duplicate is narrowed to the chosen one.
        if (MultiWarehouse == "T") {
            sql += " AND Mag = ?";
            params << mag;
        }
        const QVariant n = QueryValue(sql, params);
        // An invalid value means the query failed. It must not be read as zero, or a second card
        // could be made for an existing code.
        if (!n.isValid()) return ShowNotice(LastExecError);
        // An existing card is not an error for the line: the user is told, no card is written and
        // the line is accepted all the same.
        if (n.toLongLong() > 0) {
            ShowNotice("Jest juz zapisana pozycja w kartotece z kodem " + Ekod->text());
        } else {
            const QString id = NewRecordId("SP");
            const double cz = RoundTo(PurchasePriceDecimals, V(Ecz));
            const QString label = CBsv->currentText();
            // A new card starts with no stock and only the first price level filled. Stock is not
            // entered here, since it comes from warehouse documents.
            const Row card{{"ID", id},
                           {"TU", ItemKind},
                           {"Kod", Ekod->text()},
                           {"Mag", mag},
                           {"Gr", CBgr->currentText()},
                           {"Nazw", Mn->toPlainText()},
                           {"Opis", QString()},
                           {"Vat", rate},
                           {"NVat", label},
                           {"stVAT", dane ? dane->GetVatRateKind(label) : 2},
                           {"JM", CBjm->currentText()},
                           {"Cz", cz},
                           {"CzB", GrossFromNetPurchase(cz, rate)},
                           {"Wal", CBwal->currentText()},
                           {"Walw", CBwal->currentText()},
                           {"CN1", RoundTo(SalePriceDecimals, net)},
                           {"CB1", RoundTo(SalePriceDecimals, gross)},
                           {"CN2", 0.0}, {"CB2", 0.0}, {"CN3", 0.0},
                           {"CB3", 0.0}, {"CN4", 0.0}, {"CB4", 0.0},
                           {"RoCN", QString("NNNN")},
                           {"NB", PriceBasis},
                           {"BO", 0.0}, {"PZ", 0.0}, {"RO", 0.0}, {"STAN", 0.0}, {"Rez", 0.0},
                           {"Pkw", Epkw->text()},
                           {"Kat", Ekat->text()},
                           {"lokm", Elokm->text()},
                           {"NA", QString("N")}, {"iNET", QString("N")},
                           {"smin", -1.0}, {"smax", -1.0},
                           {"Waga", RoundTo(3, V(Ewaga))}, {"WagaB", RoundTo(3, V(EwagaB))},
                           {"Pr", QString()}, {"Dwaz", QString()}, {"zID", QString()},
                           {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}};
            if (InsertRow("towary", card) != 1) return ShowNotice(LastExecError);
            // ItemID makes the new card known to the caller, while the copy in SideRows lets done
            // remove it if the line is dropped after all.
            ItemID = id;
            SideRows.cardId = id;
        }
    }
    done(mrOk);
}

void TFpozAdd::BkonClick() { done(QDialog::Rejected); }

// Replaces QDialog::done for every way of closing, so cleaning up happens whether the user saves,
// presses Escape or uses the button.
void TFpozAdd::done(int result) {
    // Left without a line: what was written for it goes as well.
    if (result != mrOk && !SideRows.Empty()) {
        // The list is emptied only after a successful undo; if the undo fails, the user sees the
        // reason.
        if (UndoLineSideRows(SideRows))
            SideRows = {};
        else
            ShowNotice(LastExecError);
    }
    // Caller's data for this line is dropped, so level prices, stock and document kind have to be
    // given again before the next showing.
    CBceny->clear();
    StockLevel = -1;
    DocKind.clear();
    HideMH();
    // Hidden, not closed: a close destroys the dialog's native window with its backing store,
    // which the next line's showing would make again. Hiding ends exec() as a close does.
    setResult(result);
    hide();
    emit finished(result);
    if (result == Accepted)
        emit accepted();
    else if (result == Rejected)
        emit rejected();
}

// ---- keys ------------------------------------------------------------------------------------

bool TFpozAdd::eventFilter(QObject* watched, QEvent* event) {
    // The dialog is made once and shown for every line: a key never reaches it while it is not
    // shown (it would change the last line's fields).
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        !isVisible())
        return true;
    // The stock check on leaving the quantity is added to the event, which then goes on to the
    // field as usual.
    if (event->type() == QEvent::FocusOut && watched == Ei) EiExit();
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    // Enter skips no field by mistake: focus is given only to a widget that is not hidden,
    // otherwise it stays where it is.
    auto focus = [](QWidget* w) {
        if (!w->isHidden()) w->setFocus();
    };
    if (watched == Mn && enter && CB1W->isChecked()) {
        focus(Ei);
        return true;
    }
    if (watched == Ei) {
        // Both keys put in a comma, so the point on the numeric keypad works as the decimal sign.
        // insert also replaces a selection, as typing would.
        if (ke->text() == "," || ke->text() == ".") {
            Ei->insert(",");
            return true;
        }
        if (enter) {
            Ec->isHidden() ? Bzap->setFocus() : Ec->setFocus();
            return true;
        }
    }
    if ((watched == Ec || watched == Erab || watched == Ec0) && ke->text() == ".") {
        static_cast<QLineEdit*>(watched)->insert(",");
        return true;
    }
    // Enter leads from price to discount to price before discount and then saves; without a
    // discount it saves straight from the price. Returning true keeps the key from reaching the
    // dialog as well.
    if (watched == Ec && enter) {
        if (CBrab->isChecked())
            focus(Erab);
        else
            BZapClick();
        return true;
    }
    if (watched == CBrab && enter) {
        focus(Erab);
        return true;
    }
    if (watched == Erab && enter) {
        focus(Ec0);
        return true;
    }
    if (watched == Ec0 && enter) {
        BZapClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFpozAdd::keyPressEvent(QKeyEvent* event) {
    // Closed, the dialog keeps the last line's fields until the next line: no key saves them.
    if (!isVisible()) return;
    // Keys the focused field did not use arrive here. Escape goes through BkonClick and so through
    // done, which undoes what was written for the line.
    if (event->key() == Qt::Key_F12) return BZapClick();
    if (event->key() == Qt::Key_Escape) return BkonClick();
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
