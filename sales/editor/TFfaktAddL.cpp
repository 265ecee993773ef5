/*
 * Runs the editor of one sales document. A show opens a draft from the request fields its caller
 * has set, ShowHeader spreads it over the widgets, and from then on GatherHeader collects the
 * widgets back into a header that is written to the draft as the work goes on. The grid's model
 * holds the lines after the opening, and the totals are counted from it. The draft ends in one of
 * two ways: BzapClick saves and finishes it, or BkonClick discards it, or finishes it when nothing
 * was changed.
 */
#include <QScopeGuard>

#include "payments/TFFaktZ.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/editor/SalesSave.h"
#include "sales/editor/TFfaktAddL.h"
#include "sales/editor/PromptedField.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "core/DateDisplay.h"
#include "core/Dates.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/HomeCurrency.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/LineGrid.h"
#include "core/forms/NumberField.h"
#include "core/forms/ScrollBarGround.h"
#include "clients/ClientRecord.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "dictionaries/TFwal.h"
#include "shell/FormFactory.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/QuickEntry.h"
#include "sales/editor/SalesTotals.h"
#include "sales/editor/TFpozAdd.h"
#include "shell/Commands.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The field of "Wpłata" while it holds an amount: lime.
const QColor PaidAmountColour(0x00, 0xFF, 0x00);

// A "." typed into a number field becomes the Polish decimal comma.
class DecimalCommaFilter : public QObject {
  public:
    using QObject::QObject;
    // The comma is sent to the same field as a key press of its own and the point is swallowed by
    // the true result. The new event passes through this filter again, but its text is "," and so
    // it goes on to the field instead of starting another round.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->text() == ".") {
                QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, ke->modifiers(), ",");
                QCoreApplication::sendEvent(watched, &comma);
                return true;
            }
        }
        return false;
    }
};

QDoubleSpinBox* NumberBox(QWidget* owner, const char* name, int decimals, double min, double max) {
    auto* s = new QDoubleSpinBox(owner);
    s->setObjectName(name);
    s->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    // The decimals come before the range, because the limits are rounded to the decimals set at
    // that moment. Afterwards the box rounds and clamps what it is given: with 4 places 4.12346 is
    // kept as 4.1235, and a number past a limit becomes the limit.
    s->setDecimals(decimals);
    s->setRange(min, max);
    s->setGroupSeparatorShown(false);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // One filter serves the number boxes together. It belongs to the application object, not to
    // the first form that asks for it, so it outlives an editor that is destroyed.
    static DecimalCommaFilter* filter = nullptr;
    if (!filter) filter = new DecimalCommaFilter(qApp);
    s->installEventFilter(filter);
    return s;
}

using named::Named;

QDateEdit* DateBox(QWidget* owner, const char* name) {
    auto* d = Named(new QDateEdit(owner), name);
    ShowDatesInPolish(d);
    d->setCalendarPopup(true);
    d->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    return d;
}

// Reads the first eight characters as year, month and day and ignores what follows, such as a
// time. An empty or unreadable text gives an invalid date, which the callers test with isValid
// before they use it.
QDate FromStored(const QString& s) { return QDate::fromString(s.left(8), "yyyyMMdd"); }

}  // namespace

TFfaktAddL::TFfaktAddL(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Dokument");
    // The layout comes first: the lines below fill its widgets, and some of those fills already
    // run handlers. The first item added to CBNB, for one, moves its index from -1 to 0 and calls
    // CBNBChange, which needs the line model.
    BuildLayout();
    // Set-up at creation: the price levels, the defaults of the dates and the kind.
    if (DocKind.isEmpty()) DocKind = "VAT";
    // The position in this list is the price level: it is stored in the header's Cen and passed to
    // the price look-up of the entry row. The order of the four names must stay as it is.
    CBrc->addItems({PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name});
    CBrc->setCurrentIndex(0);
    // The header keeps the position of the language in Defni, so a new language may go to the end
    // of the list but not in between. ShowHeader falls back to position 0 for a number outside the
    // list.
    CBjez->addItems({"Polski", "Angielski", "Niemiecki", "Francuski", "Włoski",
                     "Niemiecki (usługi)", "Hiszpański", "Czeski", "Słowacki"});
    CBNB->addItems({"netto", "brutto"});
    // The price levels and the bases on their colours, in black.
    CBNB->setItemData(0, QColor(0xCC, 0xFF, 0xCC), Qt::BackgroundRole);
    CBNB->setItemData(1, QColor(0xCC, 0xCC, 0xFF), Qt::BackgroundRole);
    const QColor levels[] = {QColor(0xFF, 0xFF, 0xCC), QColor(0xDD, 0xDD, 0x99),
                             QColor(0xBB, 0xBB, 0x66), QColor(0xCC, 0x99, 0x66)};
    // Bounded by the four colours as well as by the items, so neither a shorter combo nor a longer
    // one reads past an end.
    for (int i = 0; i < 4 && i < CBrc->count(); ++i) {
        CBrc->setItemData(i, levels[i], Qt::BackgroundRole);
        CBrc->setItemData(i, QColor(Qt::black), Qt::ForegroundRole);
    }
    // The position is kept as idKind. Position 0 is the one that leaves "Osoba fizyczna" unticked;
    // CBrpChange ticks it for the others.
    CBrp->addItems({"Regon", "Pesel", "Dow.os."});
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {DTwy, DTsp, DTpl}) d->setDate(today);
    DTwyc->setDate(today.addDays(-1));
    for (QWidget* w :
         {static_cast<QWidget*>(ENIP), static_cast<QWidget*>(Ealias), static_cast<QWidget*>(En1),
          static_cast<QWidget*>(Ekp), static_cast<QWidget*>(Emi), static_cast<QWidget*>(Eul)})
        MarkInputField(w);
}

TFfaktAddL::~TFfaktAddL() = default;

// The table depends on the kind the document was opened with. The checks on leaving, the buyer's
// history and the payments go through here, so they read the headers from one and the same table.
QString TFfaktAddL::HeaderTable() const { return SalesHeaderTable(Opened().kind); }

// Creates the pages, the grid models and the footer, and connects the handlers after them, so that
// filling the widgets during the build runs none of these handlers. Object names matter as much as
// the members: BexpoClick, for example, finds the tab widget "PageZa" by its name.
void TFfaktAddL::BuildLayout() {
    auto* body = new QVBoxLayout(this);
    // top bar
    auto* top = new QHBoxLayout;
    L1 = Named(new QLabel("Faktura VAT", this), "L1");
    QFont f = L1->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    L1->setFont(f);
    CBr = Named(new QComboBox(this), "CBr");
    Enr = Named(new QSpinBox(this), "Enr");
    // The box cannot show 0, so ShowHeader raises a header without a number to 1 before setting
    // it.
    Enr->setRange(1, 99999999);
    STnrr = Named(new QLabel(this), "STnrr");
    DTwy = DateBox(this, "DTwy");
    CBou = Named(new QComboBox(this), "CBou");
    CBak = Named(new QComboBox(this), "CBak");
    Bkon = Named(new QPushButton("   Zakończ", this), "Bkon");
    top->addWidget(L1);
    top->addWidget(CBr);
    top->addWidget(Enr);
    top->addWidget(STnrr, 1);
    top->addWidget(DTwy);
    top->addWidget(new QLabel(" Wystawił (a)", this));
    top->addWidget(CBou);
    top->addWidget(new QLabel("Akwizytor", this));
    top->addWidget(CBak);
    Bexpo = Named(new QPushButton("Export", this), "Bexpo");
    top->addWidget(Bexpo);
    top->addWidget(Bkon);
    body->addLayout(top);

    PageC = Named(new QTabWidget(this), "PageC");
    // Created without a parent: the tab widget takes over each page added to it, and with the page
    // the ownership.
    Tab1 = Named(new QWidget, "Tab1");
    TabPoz = Named(new QWidget, "TabPoz");
    PageC->addTab(Tab1, " 1. Nagłówek faktury ");
    PageC->addTab(TabPoz, " 2. Pozycje faktury ");
    body->addWidget(PageC, 1);

    // header page: buyer | payment | options, in three columns
    auto* header = new QGridLayout(Tab1);
    auto* buyer = new QFormLayout;
    Ealias = Named(new QLineEdit(Tab1), "Ealias");
    Ealias->setToolTip(KeyFilterHint(KeyFilterKind::Code));
    ENIP = Named(new QLineEdit(Tab1), "ENIP");
    Enipx = Named(new QLineEdit(Tab1), "Enipx");
    Enipx->setMaxLength(2);
    En1 = Named(new QLineEdit(Tab1), "En1");
    Ekp = Named(new QLineEdit(Tab1), "Ekp");
    Emi = Named(new QLineEdit(Tab1), "Emi");
    Eul = Named(new QLineEdit(Tab1), "Eul");
    Ereg = Named(new QLineEdit(Tab1), "Ereg");
    CBrp = Named(new QComboBox(Tab1), "CBrp");
    Bszkli = Named(new QPushButton("F3 - Szukaj", Tab1), "Bszkli");
    Bdodkli = Named(new QPushButton("F5 - Nowy", Tab1), "Bdodkli");
    Bedykli = Named(new QPushButton("F4 - Edytuj", Tab1), "Bedykli");
    CBof = Named(new QCheckBox("Osoba fizyczna", Tab1), "CBof");
    imBlok = Named(new QLabel("<b><font color=\"red\">BLOKADA</font></b>", Tab1), "imBlok");
    imBlok->hide();
    Lceni = Named(new QLabel("Cennik indywidualny", Tab1), "Lceni");
    Lceni->hide();
    auto* nip = new QHBoxLayout;
    nip->addWidget(Enipx);
    nip->addWidget(ENIP, 1);
    buyer->addRow("Płatnik  ", Ealias);
    buyer->addRow("NIP", nip);
    buyer->addRow("Nazwa", En1);
    buyer->addRow("Kod pocztowy", Ekp);
    buyer->addRow("Miejscowość", Emi);
    buyer->addRow("Ulica", Eul);
    auto* reg = new QHBoxLayout;
    reg->addWidget(CBrp);
    reg->addWidget(Ereg, 1);
    buyer->addRow(CBof, reg);
    auto* buyerButtons = new QHBoxLayout;
    buyerButtons->addWidget(Bszkli);
    buyerButtons->addWidget(Bdodkli);
    buyerButtons->addWidget(Bedykli);
    buyerButtons->addWidget(imBlok);
    buyerButtons->addWidget(Lceni);
    buyer->addRow("", buyerButtons);
    PageCno = Named(new QTabWidget(Tab1), "PageCno");
    TabPL = Named(new QWidget, "TabPL");
    // The fields of this form were created as children of Tab1; setting the layout on TabPL moves
    // them under TabPL. From then on they show and hide with that tab.
    TabPL->setLayout(buyer);
    PageCno->addTab(TabPL, "Płatnik  ");
    TabOD = Named(new QWidget, "TabOD");
    auto* odb = new QFormLayout(TabOD);
    ChOdb = Named(new QCheckBox("Odbiorca inny niż płatnik", TabOD), "ChOdb");
    Ealo = Named(new QLineEdit(TabOD), "Ealo");
    Enipo = Named(new QLineEdit(TabOD), "Enipo");
    En1o = Named(new QLineEdit(TabOD), "En1o");
    Ekpo = Named(new QLineEdit(TabOD), "Ekpo");
    Emio = Named(new QLineEdit(TabOD), "Emio");
    Eulo = Named(new QLineEdit(TabOD), "Eulo");
    odb->addRow("", ChOdb);
    odb->addRow("Odbiorca", Ealo);
    odb->addRow("NIP", Enipo);
    odb->addRow("Nazwa", En1o);
    odb->addRow("Kod pocztowy", Ekpo);
    odb->addRow("Miejscowość", Emio);
    odb->addRow("Ulica", Eulo);
    BszOdb = Named(new QPushButton("F3 - Szukaj", TabOD), "BszOdb");
    odb->addRow("", BszOdb);
    PageCno->addTab(TabOD, "Odbiorca  ");
    TabAD = Named(new QWidget, "TabAD");
    auto* adr = new QVBoxLayout(TabAD);
    Mad = Named(new QPlainTextEdit(TabAD), "Mad");
    adr->addWidget(new QLabel("Adres dostawy", TabAD));
    adr->addWidget(Mad);
    PageCno->addTab(TabAD, "Adres dostawy  ");
    TabRR = Named(new QWidget, "TabRR");
    auto* rr = new QFormLayout(TabRR);
    Erdow = Named(new QLineEdit(TabRR), "Erdow");
    Erdn = Named(new QLineEdit(TabRR), "Erdn");
    Erprz = Named(new QLineEdit(TabRR), "Erprz");
    Erba = Named(new QLineEdit(TabRR), "Erba");
    Ernr = Named(new QLineEdit(TabRR), "Ernr");
    Erdz = Named(new QLineEdit(TabRR), "Erdz");
    CBfundRR = Named(new QCheckBox("Fundusz promocji", TabRR), "CBfundRR");
    CBfund1z = Named(new QCheckBox("Zaokrąglać do 1zł", TabRR), "CBfund1z");
    CBrr14 = Named(new QCheckBox("Umowa > 14dni", TabRR), "CBrr14");
    rr->addRow("Nr dowodu osobistego", Erdow);
    rr->addRow("Data wydania", Erdn);
    rr->addRow("Wydany przez", Erprz);
    rr->addRow("Bank", Erba);
    rr->addRow("Nr rachunku", Ernr);
    rr->addRow("Daty nabycia", Erdz);
    rr->addRow("", CBfundRR);
    rr->addRow("", CBfund1z);
    rr->addRow("", CBrr14);
    PageCno->addTab(TabRR, "Rolnik Ryczałtowy  ");
    Broln = Named(new QPushButton("Dane rolnika", TabPL), "Broln");
    buyer->addRow("", Broln);
    header->addWidget(PageCno, 0, 0);

    auto* pay = new QFormLayout;
    CBfp = Named(new QComboBox(Tab1), "CBfp");
    Edni = Named(new QSpinBox(Tab1), "Edni");
    Edni->setRange(-150, 200);
    DTpl = DateBox(Tab1, "DTpl");
    CHLdot = Named(new QCheckBox("Płatność liczona od Daty otrzymania", Tab1), "CHLdot");
    CBdni = Named(new QCheckBox("Bez terminu", Tab1), "CBdni");
    DTsp = DateBox(Tab1, "DTsp");
    CBDS = Named(new QCheckBox("Data sprzedaży", Tab1), "CBDS");
    CBkb = Named(new QComboBox(Tab1), "CBkb");
    Lba = Named(new QLabel(Tab1), "Lba");
    Lswift = Named(new QLabel(Tab1), "Lswift");
    // Negative percents are let in as well, and they raise a price: 100.00 less -10 percent is
    // 110.00. The twin box Erabp has the same range, so either can take the value of the other
    // without clamping it.
    Erab = NumberBox(Tab1, "Erab", 2, -100, 100);
    Mn = Named(new QPlainTextEdit(Tab1), "Mn");
    Mn->setMaximumHeight(70);
    pay->addRow("Forma płatności", CBfp);
    pay->addRow("Dni", Edni);
    pay->addRow("Termin płatności", DTpl);
    pay->addRow("", CHLdot);
    pay->addRow("", CBdni);
    pay->addRow(CBDS, DTsp);
    pay->addRow("Konto", CBkb);
    pay->addRow(Lba, Lswift);
    pay->addRow("Rabat %", Erab);
    Mk = Named(new QPlainTextEdit(Tab1), "Mk");
    Mk->setMaximumHeight(44);
    pay->addRow("Notatka o kliencie", Mk);
    CBzasob = Named(new QComboBox(Tab1), "CBzasob");
    HLzasob = Named(new TLinkLabel("<a href=\"ZASOB\">dodaj zasób</a>", Tab1), "HLzasob");
    Lceni2 = Named(new QLabel("Cennik indywidualny", Tab1), "Lceni2");
    Lceni2->hide();
    auto* zasob = new QHBoxLayout;
    zasob->addWidget(CBzasob, 1);
    zasob->addWidget(HLzasob);
    zasob->addWidget(Lceni2);
    pay->addRow("Zasoby klienta", zasob);
    pay->addRow("Notatka na fakturze", Mn);
    HLnot = Named(new TLinkLabel("<a href=\"R\">wczytaj</a>  <a href=\"W\">zapisz na stałe</a>",
                                 Tab1),
                  "HLnot");
    pay->addRow("", HLnot);
    Lslow = Named(new TLinkLabel("<a href=\"FP\">formy płatności</a>  <a href=\"KB\">konta</a>  "
                                 "<a href=\"OU\">wystawiający</a>  <a href=\"WD\">warunki "
                                 "dostawy</a>  <a href=\"AK\">akwizytorzy</a><br><a "
                                 "href=\"SW\">waluty</a>  <a href=\"KU\">kursy</a>  <a "
                                 "href=\"LICZRAB\">przelicz rabat</a>",
                                 Tab1),
                  "Lslow");
    pay->addRow("Słowniki", Lslow);
    header->addLayout(pay, 0, 1);

    auto* adv = new QTabWidget(Tab1);
    adv->setObjectName("PageZa");
    auto* zz = new QWidget;
    auto* zzf = new QFormLayout(zz);
    Ezam = Named(new QLineEdit(zz), "Ezam");
    Edef = Named(new QLineEdit(zz), "Edef");
    CBdo = Named(new QComboBox(zz), "CBdo");
    Eodeb = Named(new QLineEdit(zz), "Eodeb");
    Epro = Named(new QLineEdit(zz), "Epro");
    Epro->setReadOnly(true);
    zzf->addRow("Nr zamówienia", Ezam);
    // The firm can give this field a caption of its own through DEFFA. The setting is read while
    // the form is built, so a change of it shows when the form is created again.
    zzf->addRow(
        Settings().Text("DEFFA").isEmpty() ? QString("Nr wysyłki") : Settings().Text("DEFFA"),
        Edef);
    zzf->addRow("Warunki dostawy", CBdo);
    zzf->addRow("Odebrał", Eodeb);
    zzf->addRow("Pro-forma", Epro);
    adv->addTab(zz, "Zaawansowane  ");
    auto* zo = new QWidget;
    auto* zof = new QVBoxLayout(zo);
    CBprotp = Named(new QCheckBox("Nie drukuj formy płatności na Pro-Formie", zo), "CBprotp");
    CBprzel = Named(new QCheckBox("Drukuj przelew", zo), "CBprzel");
    CBukri = Named(new QCheckBox("Faktura usługowa ( bez Ilosci i JM )", zo), "CBukri");
    CBsumil = Named(new QCheckBox("Drukuj podsumowanie ilości i wagi", zo), "CBsumil");
    CBrab = Named(new QCheckBox("Drukuj Rabat na fakturze", zo), "CBrab");
    for (QCheckBox* c : {CBprotp, CBprzel, CBukri, CBsumil, CBrab}) zof->addWidget(c);
    BPar = Named(new QPushButton("Więcej parametrów wydruku", zo), "BPar");
    Bparlo = Named(new QPushButton("Logo i stopka", zo), "Bparlo");
    zof->addWidget(BPar);
    zof->addWidget(Bparlo);
    zof->addStretch(1);
    adv->addTab(zo, "Opcje wydruku  ");
    auto* ze = new QWidget;
    auto* zef = new QFormLayout(ze);
    CBjez = Named(new QComboBox(ze), "CBjez");
    CBwal = Named(new QComboBox(ze), "CBwal");
    Ekur = NumberBox(ze, "Ekur", 4, 0, 1000000);
    auto* b1x = Named(new QPushButton("1/x", ze), "B1xkurs");
    DTwyc = DateBox(ze, "DTwyc");
    ENBP = Named(new QLineEdit(ze), "ENBP");
    CBkbPLN = Named(new QComboBox(ze), "CBkbPLN");
    CBwalkraj = Named(new QCheckBox("Pokaż netto i VAT w PLN", ze), "CBwalkraj");
    CBexp = Named(new QCheckBox("Poza UE", ze), "CBexp");
    CBwdtf = Named(new QCheckBox("WDT", ze), "CBwdtf");
    CB2jez = Named(new QCheckBox("Faktura dwujęzyczna", ze), "CB2jez");
    CBvat0 = Named(new QCheckBox("VAT 0%", ze), "CBvat0");
    CBwdt = Named(new QCheckBox("Ukryj VAT", ze), "CBwdt");
    CBnoKurs = Named(new QCheckBox("Ukryj kurs", ze), "CBnoKurs");
    CBwdtu = Named(new QCheckBox("Tekst o rozliczeniu VAT", ze), "CBwdtu");
    Eszt = Named(new QLineEdit("1 szt", ze), "Eszt");
    zef->addRow("Język", CBjez);
    zef->addRow("", CB2jez);
    auto* rate = new QHBoxLayout;
    rate->addWidget(CBwal);
    rate->addWidget(Ekur, 1);
    rate->addWidget(b1x);
    zef->addRow("Waluta / kurs", rate);
    zef->addRow("Data kursu", DTwyc);
    zef->addRow("Tabela", ENBP);
    zef->addRow("Konto PLN", CBkbPLN);
    zef->addRow("Cena za", Eszt);
    auto* boxes = new QGridLayout;
    const QList<QCheckBox*> exportBoxes = {CBwdtf,    CBexp,    CBwdt, CBvat0,
                                           CBwalkraj, CBnoKurs, CBwdtu};
    // Two columns filled row by row: the third box, i = 2, goes to row 1, column 0, and the
    // seventh, i = 6, stands alone in row 3.
    for (int i = 0; i < exportBoxes.size(); ++i) boxes->addWidget(exportBoxes[i], i / 2, i % 2);
    zef->addRow(boxes);
    adv->addTab(ze, "Export,  Waluta,  Język   ");
    header->addWidget(adv, 0, 2);
    header->setColumnStretch(0, 3);
    header->setColumnStretch(1, 3);
    header->setColumnStretch(2, 3);
    header->setRowStretch(1, 1);

    // lines page
    auto* lines = new QVBoxLayout(TabPoz);
    auto* bar = new QHBoxLayout;
    BpozR = Named(new QPushButton("F5 - Dodaj pozycję z ręki", TabPoz), "BpozR");
    BPozK = Named(new QPushButton("F6 - Dodaj pozycje z Kartoteki", TabPoz), "BPozK");
    BpozImp = Named(new QPushButton("F7 - Import z ...", TabPoz), "BpozImp");
    CBNB = Named(new QComboBox(TabPoz), "CBNB");
    CBrc = Named(new QComboBox(TabPoz), "CBrc");
    for (QWidget* w :
         {static_cast<QWidget*>(BpozR), static_cast<QWidget*>(BPozK), static_cast<QWidget*>(BpozImp)})
        bar->addWidget(w);
    bar->addStretch(1);
    Erabp = NumberBox(TabPoz, "Erabp", 2, -100, 100);
    CBrab2 = Named(new QCheckBox("Drukuj rabat", TabPoz), "CBrab2");
    bar->addWidget(new QLabel("Rabat %", TabPoz));
    bar->addWidget(Erabp);
    bar->addWidget(CBrab2);
    bar->addWidget(CBNB);
    bar->addWidget(CBrc);
    lines->addLayout(bar);
    PanSz = Named(new QWidget(TabPoz), "PanSz");
    auto* sz = new QGridLayout(PanSz);
    sz->setContentsMargins(0, 0, 0, 0);
    // Empty and repainted at every line added: its prompt is drawn from a kept layout.
    auto* code = Named(new TPromptedField(PanSz), "Ekod");
    code->SetPrompt("Kod towaru, usługi");
    Ekod = code;
    nCB = Named(new QComboBox(PanSz), "nCB");
    nCB->setMaxVisibleItems(20);
    // Little more than the arrow remains visible at this width. The chosen name does not need to
    // be read here, because nCBSelect copies it into the name field beside it.
    nCB->setFixedWidth(20);
    // The list holds every name of the firm's goods: its size is not asked of its items (the
    // combo would measure every name before its first paint and after each change of the list).
    nCB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Enazw = Named(new QPlainTextEdit(PanSz), "Enazw");
    Enazw->setMaximumHeight(40);
    Ec = Named(new QLineEdit(PanSz), "Ec");
    MakeNumberField(Ec);
    CBsv = Named(new QComboBox(PanSz), "CBsv");
    CBJM = Named(new QComboBox(PanSz), "CBJM");
    Ei = Named(new QLineEdit("1", PanSz), "Ei");
    MakeNumberField(Ei);
    BDods = Named(new QPushButton("Dopisz do ..", PanSz), "BDods");
    CBm = Named(new QComboBox(PanSz), "CBm");
    CBstopN = Named(new QCheckBox("zmień nazwę", PanSz), "CBstopN");
    CBstopC = Named(new QCheckBox("zmień", PanSz), "CBstopC");
    CBstopI = Named(new QCheckBox("zmień", PanSz), "CBstopI");
    CB1W = Named(new QCheckBox("w 1ej linijce", PanSz), "CB1W");
    ImHlp = Named(new QPushButton("?", PanSz), "ImHlp");
    Lcens = Named(new QLabel("Cena", PanSz), "Lcens");
    STTU = Named(new QLabel("T", PanSz), "STTU");
    STTU->hide();
    sz->addWidget(new QLabel("<FONT color=\"#FF8040\">Dodaj szybko</FONT> pozycję", PanSz), 0, 0);
    sz->addWidget(new QLabel("Kod towaru", PanSz), 0, 1);
    sz->addWidget(CBstopN, 0, 2);
    sz->addWidget(CBstopC, 0, 4);
    sz->addWidget(new QLabel("VAT", PanSz), 0, 5);
    sz->addWidget(new QLabel("JM", PanSz), 0, 6);
    sz->addWidget(CBstopI, 0, 7);
    sz->addWidget(CB1W, 0, 8);
    sz->addWidget(ImHlp, 1, 0);
    sz->addWidget(Ekod, 1, 1);
    auto* nameBox = new QHBoxLayout;
    nameBox->addWidget(Enazw, 1);
    nameBox->addWidget(nCB);
    sz->addLayout(nameBox, 1, 2, 1, 2);
    sz->addWidget(Ec, 1, 4);
    sz->addWidget(CBsv, 1, 5);
    sz->addWidget(CBJM, 1, 6);
    sz->addWidget(Ei, 1, 7);
    sz->addWidget(CBm, 1, 8);
    sz->addWidget(BDods, 1, 9);
    sz->addWidget(Lcens, 0, 3);
    sz->setColumnStretch(2, 1);
    lines->addWidget(PanSz);
    // The entry row lies on the page's plain ground: a repaint of its fields (the code field at
    // every key and line) stops at the row.
    GroundPanel(PanSz);
    SG = Named(new TLineGrid(TabPoz), "SG");
    Lines = new TSalesLineModel(this);
    SG->setModel(Lines);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lines->SetHtmlCells(true);
    for (int c : {int(TSalesLineModel::ColName), int(TSalesLineModel::ColActions)}) {
        // A view does not take ownership of a delegate set for a column, so the grid is given as
        // its parent.
        auto* links = new TLinkDelegate(SG);
        links->SetKeptFromFirstPaint(true);
        SG->setItemDelegateForColumn(c, links);
        connect(links, &TLinkDelegate::LinkClicked, this,
                [this](const QString& code, const QModelIndex& i) { SGAnchorClick(i.row(), code); });
    }
    connect(SG, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ChangeLine(i.row()); });
    SG->setAlternatingRowColors(true);
    SG->verticalHeader()->hide();
    GroundScrollBars(SG);
    // The columns past ShownColumns stay in the model and are merely not displayed.
    for (int c = TSalesLineModel::ShownColumns; c < TSalesLineModel::ColumnCount; ++c)
        SG->setColumnHidden(c, true);
    // Ten widths, read by the loop below for each shown column, so ShownColumns must not grow past
    // ten without a new entry here. The 360 of column 1 gives way to the stretch set after the
    // loop.
    const int widths[] = {28, 360, 70, 42, 83, 82, 86, 54, 43, 95};
    for (int c = 0; c < TSalesLineModel::ShownColumns; ++c) SG->setColumnWidth(c, widths[c]);
    SG->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lines->addWidget(SG, 1);
    // A panel for the receipt, kind "PAR", which repeats some header fields because the header
    // page may be hidden. GatherHeader reads these twins in place of the header's fields for that
    // kind, so a field added here has to be taken over there as well.
    PanPAR = Named(new QWidget(TabPoz), "PanPAR");
    auto* par = new QGridLayout(PanPAR);
    par->setContentsMargins(0, 0, 0, 0);
    DTwypa = DateBox(PanPAR, "DTwypa");
    DTsppa = DateBox(PanPAR, "DTsppa");
    DTwycp = DateBox(PanPAR, "DTwycp");
    CBfppa = Named(new QComboBox(PanPAR), "CBfppa");
    CBwalp = Named(new QComboBox(PanPAR), "CBwalp");
    CBjezp = Named(new QComboBox(PanPAR), "CBjezp");
    Ekurp = NumberBox(PanPAR, "Ekurp", 4, 0, 1000000);
    ENBPp = Named(new QLineEdit(PanPAR), "ENBPp");
    Edefp = Named(new QLineEdit(PanPAR), "Edefp");
    CBzap = Named(new QCheckBox("Zapłacono", PanPAR), "CBzap");
    CBfi = Named(new QCheckBox("Fiskalizować", PanPAR), "CBfi");
    CBfi->setChecked(true);
    Mpaim = Named(new QPlainTextEdit(PanPAR), "Mpaim");
    Mpaim->setMaximumHeight(64);
    LslowP = Named(new TLinkLabel("<a href=\"SW\">waluty</a>  <a href=\"KUP\">kursy</a>", PanPAR),
                   "LslowP");
    par->addWidget(new QLabel("Data wystawienia", PanPAR), 0, 0);
    par->addWidget(DTwypa, 0, 1);
    par->addWidget(new QLabel("Data sprzedaży", PanPAR), 1, 0);
    par->addWidget(DTsppa, 1, 1);
    par->addWidget(new QLabel("Forma płatności", PanPAR), 2, 0);
    par->addWidget(CBfppa, 2, 1);
    par->addWidget(CBzap, 3, 1);
    par->addWidget(CBfi, 3, 0);
    par->addWidget(new QLabel("Waluta / kurs", PanPAR), 0, 2);
    auto* parRate = new QHBoxLayout;
    parRate->addWidget(CBwalp);
    parRate->addWidget(Ekurp, 1);
    par->addLayout(parRate, 0, 3);
    par->addWidget(new QLabel("Data kursu / tabela", PanPAR), 1, 2);
    auto* parTable = new QHBoxLayout;
    parTable->addWidget(DTwycp);
    parTable->addWidget(ENBPp, 1);
    par->addLayout(parTable, 1, 3);
    par->addWidget(new QLabel("Język", PanPAR), 2, 2);
    par->addWidget(CBjezp, 2, 3);
    par->addWidget(LslowP, 3, 3);
    par->addWidget(new QLabel("Nr wysyłki", PanPAR), 0, 4);
    par->addWidget(Edefp, 0, 5);
    BszkliP = Named(new QPushButton("...", PanPAR), "BszkliP");
    auto* named = new QHBoxLayout;
    named->addWidget(new QLabel("Paragon imienny", PanPAR));
    named->addWidget(BszkliP);
    par->addLayout(named, 1, 4);
    par->addWidget(Mpaim, 1, 5, 3, 1);
    lines->addWidget(PanPAR);
    BuildImportWidgets(TabPoz, lines);

    // margin page
    TabM = Named(new QWidget, "TabM");
    auto* margin = new QVBoxLayout(TabM);
    auto* marginBar = new QHBoxLayout;
    CBkoVM = Named(new QCheckBox("Fiskalizuj marżę", TabM), "CBkoVM");
    CBsvm = Named(new QComboBox(TabM), "CBsvm");
    BkosztM = Named(new QPushButton("Dodaj koszt", TabM), "BkosztM");
    marginBar->addWidget(CBkoVM);
    marginBar->addWidget(new QLabel("VAT marży", TabM));
    marginBar->addWidget(CBsvm);
    marginBar->addStretch(1);
    PanMarOp = Named(new TLinkLabel("<a href=\"DRROZM\">Drukuj rozliczenie</a>", TabM), "PanMarOp");
    marginBar->addWidget(PanMarOp);
    marginBar->addWidget(BkosztM);
    margin->addLayout(marginBar);
    SGm = Named(new QTableView(TabM), "SGm");
    margin->addWidget(SGm, 1);
    PageC->addTab(TabM, "VAT Marża");
    BuildMarginWidgets();

    // payments and history page
    TabW = Named(new QWidget, "TabW");
    auto* pays = new QVBoxLayout(TabW);
    PanWp = Named(new QWidget(TabW), "PanWp");
    auto* wp = new QVBoxLayout(PanWp);
    wp->setContentsMargins(0, 0, 0, 0);
    wp->addWidget(new QLabel("Wpłaty", PanWp));
    auto* wform = new QHBoxLayout;
    Lwdozap = Named(new QLabel(PanWp), "Lwdozap");
    Ewzap = NumberBox(PanWp, "Ewzap", 2, 0, 1e12);
    Rwk = Named(new QRadioButton("Kasa", PanWp), "Rwk");
    Rwb = Named(new QRadioButton("Bank", PanWp), "Rwb");
    Rwk->setChecked(true);
    CBwb = Named(new QComboBox(PanWp), "CBwb");
    LbankW = Named(new QLabel(PanWp), "Lbank");
    BwZap = Named(new QPushButton("Zapisz", PanWp), "BwZap");
    wform->addWidget(new QLabel("Pozostało do zapłaty", PanWp));
    wform->addWidget(Lwdozap);
    wform->addWidget(new QLabel("Kwota wpłaty", PanWp));
    wform->addWidget(Ewzap);
    wform->addWidget(Rwk);
    wform->addWidget(Rwb);
    wform->addWidget(CBwb, 1);
    wform->addWidget(LbankW);
    wform->addWidget(BwZap);
    wp->addLayout(wform);
    SGww = Named(new QTableView(PanWp), "SGww");
    Payments = new QStandardItemModel(0, 5, this);
    Payments->setHorizontalHeaderLabels({"Nr dokumentu", "z dnia", "Wartość", "AKCJA", ""});
    SGww->setModel(Payments);
    SGww->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wp->addWidget(SGww);
    pays->addWidget(PanWp, 1);
    auto* histBar = new QHBoxLayout;
    histBar->addWidget(new QLabel("Historia", TabW));
    CBnf = Named(new QCheckBox("Pokaż tylko niezapłacone", TabW), "CBnf");
    Bhist = Named(new QPushButton("Następne dokumenty", TabW), "Bhist");
    STwaf = Named(new QLabel("0,00", TabW), "STwaf");
    STnza = Named(new QLabel("0,00", TabW), "STnza");
    STzal = Named(new QLabel("0,00", TabW), "STzal");
    Lzalicz = Named(new QLabel(" Nierozliczone Fakt. Zaliczkowe", TabW), "Lzalicz");
    CBzal = Named(new QCheckBox(TabW), "CBzal");
    histBar->addWidget(CBnf);
    histBar->addWidget(new QLabel("Wartość", TabW));
    histBar->addWidget(STwaf);
    histBar->addWidget(new QLabel("Do zapłaty", TabW));
    histBar->addWidget(STnza);
    histBar->addWidget(new QLabel("Zaległe", TabW));
    histBar->addWidget(STzal);
    histBar->addWidget(Lzalicz);
    histBar->addWidget(CBzal);
    histBar->addStretch(1);
    histBar->addWidget(Bhist);
    pays->addLayout(histBar);
    auto* hist = new QHBoxLayout;
    SGh = Named(new QTableView(TabW), "SGh");
    History = new QStandardItemModel(0, 7, this);
    History->setHorizontalHeaderLabels(
        {"Numer", "Data", "Wartość", "Do zapłaty", "Zaległe", "", "Termin"});
    SGh->setModel(History);
    // The column carries the document's ID. A click does not read it from the cell: SGhClickCell
    // takes the ID from history_ by row number, so the rows of the model and the entries of
    // history_ have to stay in the same order.
    SGh->setColumnHidden(5, true);
    SGh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGh->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGhp = Named(new QTableView(TabW), "SGhp");
    HistoryLines = new QStandardItemModel(0, 3, this);
    HistoryLines->setHorizontalHeaderLabels({"Kod / Nazwa", "Ilość", "Cena netto / brutto"});
    SGhp->setModel(HistoryLines);
    SGhp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hist->addWidget(SGh, 3);
    hist->addWidget(SGhp, 2);
    pays->addLayout(hist, 1);
    PageC->addTab(TabW, " Wpłaty i Historia");

    // footer
    auto* foot = new QHBoxLayout;
    STb = Named(new QLabel("0,00", this), "STb");
    STn = Named(new QLabel("0,00", this), "STn");
    STwab = Named(new QLabel("0", this), "STwab");
    Ezap = NumberBox(this, "Ezap", 2, -99999999, 99999999);
    CBKP = Named(new QCheckBox("Kasa", this), "CBKP");
    CBbank = Named(new QCheckBox("Bank", this), "CBbank");
    CBvisa = Named(new QCheckBox("KARTA", this), "CBvisa");
    BzapPl = Named(new QPushButton("F10 - Zapisz\n(Płatności)", this), "BzapPl");
    Bzap = Named(new QPushButton("F-12 Zapisz", this), "Bzap");
    Bdru = Named(new QPushButton("F-11 Podgląd", this), "Bdru");
    foot->addWidget(new QLabel("Wartość Netto", this));
    foot->addWidget(STn);
    foot->addWidget(new QLabel("Wartość Brutto", this));
    foot->addWidget(STb);
    foot->addWidget(new QLabel("Waga", this));
    foot->addWidget(STwab);
    foot->addStretch(1);
    foot->addWidget(Named(new QLabel("Wpłata", this), "Lzap"));
    foot->addWidget(Ezap);
    foot->addWidget(CBKP);
    foot->addWidget(CBbank);
    foot->addWidget(CBvisa);
    foot->addWidget(BzapPl);
    foot->addWidget(Bzap);
    foot->addWidget(Bdru);
    body->addLayout(foot);
    // Without this, Enter in a line edit would press one of the buttons. It works on the buttons
    // that exist at this point, including those made by BuildImportWidgets and BuildMarginWidgets;
    // a button created later needs the call for itself.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    // handlers
    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });
    // The button passes true, which lets a save with nothing paid go without the payment dialog;
    // BzapPl and the keys F10 and F12 pass false and get the dialog in that case too.
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(true); });
    connect(CBKP, &QCheckBox::clicked, this, [this] { CBKPClick(); });
    connect(CBbank, &QCheckBox::clicked, this, [this] { CBbankClick(); });
    connect(CBvisa, &QCheckBox::clicked, this, [this] { CBvisaClick(); });
    connect(Ezap, &QDoubleSpinBox::valueChanged, this, [this] {
        // The program sets the amount with the signals blocked: a change seen here is typed.
        paidTyped_ = true;
        EzapChange();
    });
    connect(CBzap, &QCheckBox::clicked, this, [this] { CBzapClick(); });
    connect(BwZap, &QPushButton::clicked, this, [this] { BwZapClick(); });
    connect(CBwb, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { LbankW->setText(dane ? dane->GetBankName(t) : QString()); });
    // Column 3 holds "usuń" and column 4 "zmień", as FillPaymentsList writes them; they become the
    // codes U and Z.
    connect(SGww, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 3) SGwwAnchorClick(i.row(), "U");
        if (i.column() == 4) SGwwAnchorClick(i.row(), "Z");
    });
    connect(BzapPl, &QPushButton::clicked, this, [this] { BzapPlClick(); });
    connect(Bdru, &QPushButton::clicked, this, [this] { BdruClick(); });
    connect(BpozR, &QPushButton::clicked, this, [this] { BpozRClick(); });
    connect(BPozK, &QPushButton::clicked, this, [this] { BPozKClick(); });
    connect(Bszkli, &QPushButton::clicked, this, [this] { BszkliClick(); });
    connect(Bdodkli, &QPushButton::clicked, this, [this] { BdodkliClick(); });
    connect(Bedykli, &QPushButton::clicked, this, [this] { BedykliClick(); });
    connect(BszOdb, &QPushButton::clicked, this, [this] { BszOdbClick(); });
    connect(BszkliP, &QPushButton::clicked, this, [this] { BszkliPClick(); });
    connect(CBof, &QCheckBox::clicked, this, [this] { CBofClick(); });
    connect(CBrp, &QComboBox::currentIndexChanged, this, [this] { CBrpChange(); });
    connect(Ekp, &QLineEdit::textEdited, this, [this] { EkpChange(); });
    connect(Ekpo, &QLineEdit::textEdited, this, [this] { EkpoChange(); });
    // Enter moves on in a fixed order through the header fields.
    for (QWidget* w : {static_cast<QWidget*>(Emi), static_cast<QWidget*>(Emio),
                       static_cast<QWidget*>(Eul), static_cast<QWidget*>(Eulo),
                       static_cast<QWidget*>(Enipo), static_cast<QWidget*>(Ereg),
                       static_cast<QWidget*>(Enipx), static_cast<QWidget*>(DTsp),
                       static_cast<QWidget*>(CBfp), static_cast<QWidget*>(Edni),
                       static_cast<QWidget*>(DTpl), static_cast<QWidget*>(CBkb),
                       static_cast<QWidget*>(CBkbPLN)})
        w->installEventFilter(this);
    connect(HLzasob, &TLinkLabel::LinkClicked, this, [this] { HLzasobAnchorClick(); });
    connect(CBnf, &QCheckBox::clicked, this, [this] { LoadBuyerHistory(ClientID); });
    connect(Bhist, &QPushButton::clicked, this, [this] { LoadBuyerHistory(ClientID, true); });
    connect(SGh, &QTableView::clicked, this, [this](const QModelIndex& i) { SGhClickCell(i.row()); });
    for (QLineEdit* e : {Ealias, ENIP}) e->installEventFilter(this);
    connect(b1x, &QPushButton::clicked, this, [this] { B1xkursClick(); });
    OnUserChange(CBr, [this] { CBrChange(); });
    connect(Enr, &QSpinBox::valueChanged, this, [this] { EnrChange(); });
    // A date set by the program leaves the flag false, and then the handler just colours the
    // field. The due date, the number and the sale date follow a change made by the user.
    connect(DTwy, &QDateEdit::dateChanged, this, [this] { DTwyChange(HasUserFocus(DTwy)); });
    connect(Edni, &QSpinBox::valueChanged, this, [this] { EdniChange(); });
    connect(DTpl, &QDateEdit::dateChanged, this, [this] {
        if (HasUserFocus(DTpl)) DTplChange();
    });
    connect(DTsp, &QDateEdit::dateChanged, this, [this] {
        if (HasUserFocus(DTsp)) UpdatePaymentDate();
    });
    connect(CBkb, &QComboBox::currentTextChanged, this, [this] { CBkbClick(); });
    connect(CBNB, &QComboBox::currentIndexChanged, this, [this] { CBNBChange(); });
    connect(CBwdtf, &QCheckBox::clicked, this, [this] { CBwdtfClick(); });
    connect(CBwdtu, &QCheckBox::clicked, this, [this] { CBwdtfClick(); });
    connect(CBexp, &QCheckBox::clicked, this, [this] { CBexpClick(); });
    connect(CBwdt, &QCheckBox::clicked, this, [this] { CBwdtClick(); });
    connect(DTwypa, &QDateEdit::dateChanged, this, [this] {
        if (HasUserFocus(DTwypa)) DTwypaChange();
    });
    OnUserChange(CBwalp, [this] { CBwalpClick(); });
    connect(ChOdb, &QCheckBox::clicked, this, [this] { ChOdbClick(); });
    connect(Broln, &QPushButton::clicked, this, [this] { BrolnClick(); });
    connect(PanMarOp, &TLinkLabel::LinkClicked, this,
            [this](const QString& c) { PanMarOpAnchorClick(c); });
    connect(BkosztM, &QPushButton::clicked, this, [this] { AddMarginCost(); });
    connect(Erab, &QDoubleSpinBox::valueChanged, this, [this] { ErabChange(); });
    connect(Erabp, &QDoubleSpinBox::valueChanged, this, [this] { ErabpChange(); });
    connect(CBrab2, &QCheckBox::clicked, this, [this] { CBrab2Click(); });
    // The two fields copy each other without a loop, because textEdited is sent for typing and not
    // for setText.
    connect(Edef, &QLineEdit::textEdited, this, [this](const QString& t) { Edefp->setText(t); });
    connect(Edefp, &QLineEdit::textEdited, this, [this](const QString& t) { Edef->setText(t); });
    connect(Lslow, &TLinkLabel::LinkClicked, this, [this](const QString& c) { LslowAnchorClick(c); });
    connect(LslowP, &TLinkLabel::LinkClicked, this,
            [this](const QString& c) { LslowAnchorClick(c); });
    connect(HLnot, &TLinkLabel::LinkClicked, this, [this](const QString& c) { HLnotAnchorClick(c); });
    connect(BDods, &QPushButton::clicked, this, [this] { DDodsClick(); });
    connect(CBprzel, &QCheckBox::clicked, this, [this] { CBprzelClick(); });
    connect(CBrab, &QCheckBox::clicked, this, [this] { CBrabClick(); });
    connect(CBsumil, &QCheckBox::clicked, this, [this] { CBsumilClick(); });
    connect(CBDS, &QCheckBox::clicked, this, [this] { CBDSClick(); });
    connect(CBdni, &QCheckBox::clicked, this, [this] { CBDSClick(); });
    connect(CBfund1z, &QCheckBox::clicked, this, [this] { CBfund1zClick(); });
    // Both ticks are kept in one setting, so a click on either of them writes the pair.
    connect(CBrr14, &QCheckBox::clicked, this, [this] { CBfund1zClick(); });
    connect(CBstopC, &QCheckBox::clicked, this, [this] { CBstopCClick(); });
    connect(CBstopI, &QCheckBox::clicked, this, [this] { CBstopIClick(); });
    connect(CBstopN, &QCheckBox::clicked, this, [this] { CBstopNClick(); });
    connect(CB1W, &QCheckBox::clicked, this, [this] { CB1WClick(); });
    connect(BPar, &QPushButton::clicked, this, [this] { BParClick(); });
    connect(Bparlo, &QPushButton::clicked, this, [this] { BparloClick(); });
    connect(Bexpo, &QPushButton::clicked, this, [this] { BexpoClick(); });
    connect(Mk, &QPlainTextEdit::textChanged, this, [this] { MkChange(); });
    connect(Mn, &QPlainTextEdit::textChanged, this, [this] { MnChange(); });
    Enazw->installEventFilter(this);
    // The quick-entry switches as the firm left them.
    CBstopC->setChecked(Settings().Text("STOPC", "T") == "T");
    CBstopI->setChecked(Settings().Text("STOPI", "N") == "T");
    CBstopN->setChecked(Settings().Text("STOPN", "N") == "T");
    CB1W->setChecked(Settings().Text("1W", "N") == "T");
    CBsumil->setChecked(Settings().Text("SUMIL", "N") == "T");
    connect(ImHlp, &QPushButton::clicked, this, [this] {
        MH("Funkcja \"Szybkie dodanie pozycji\" służy do dopisania pozycji w jak najszybszy "
           "sposób \nFunkcja podpowiada kod towaru po wpisaniu początkowych liter, nadaje "
           "domyślną cenę (bez rabatu) i po zaakceptowaniu ilości dopisuje do dokumentu\n\n"
           "Jeżeli chcemy korzystać z rabatu należy użyć przycisków Dodania z ręki lub Dodania z "
           "Kartoteki",
           ImHlp);
    });
    OnUserChange(nCB, [this] { nCBSelect(nCB->currentText()); });
    AttachAutoComplete(Ekod, &TFkontrol::SLkod);
    // A code chosen in the list (Enter on a row walked to, a click) is put into the field by the
    // field itself after this slot: its line is looked up once the choice is done, so that the
    // line added leaves the field empty.
    if (auto* c = Ekod->completer())
        connect(c, qOverload<const QString&>(&QCompleter::activated), this,
                [this](const QString& code) {
                    // Until the delayed look-up runs, the returnPressed handler ignores the Enter
                    // that made the choice. Without the flag one Enter could look the code up
                    // twice and add two lines.
                    codeChosen_ = true;
                    QTimer::singleShot(0, this, [this, code] {
                        codeChosen_ = false;
                        if (isVisible()) EkodLookupSelect(code);  // not after the window closed
                    });
                });
    // With the code list open, Enter reaches the field past the key filters: the field's own
    // signal takes it, so a typed code plus Enter always adds its line or says why not. On a row
    // walked to in the list the Enter is the list's choice, which follows this signal.
    connect(Ekod, &QLineEdit::returnPressed, this, [this] {
        if (codeChosen_ || Ekod->text().trimmed().isEmpty()) return;
        const QAbstractItemView* list = Ekod->completer() ? Ekod->completer()->popup() : nullptr;
        if (list && list->isVisible() && list->currentIndex().isValid()) return;
        EkodLookupSelect(Ekod->text());
    });
    for (QWidget* w : {static_cast<QWidget*>(Ekod), static_cast<QWidget*>(Ec),
                       static_cast<QWidget*>(Ei)})
        w->installEventFilter(this);
}

// Does two jobs for the fields it is installed on: leaving the alias, the tax number or the code
// starts a look-up when the text has changed, and key presses are filtered or turned into a step
// to the next field. A true result means the key is used up and reaches neither the field nor the
// dialog's own key handling.
bool TFfaktAddL::eventFilter(QObject* watched, QEvent* event) {
    // The completion list opened under a field takes the keys for a while, the field keeps its
    // text and the cursor: the field is not left, and what is typed so far is no code, alias or
    // tax number to look up.
    const bool left = event->type() == QEvent::FocusOut &&
                      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    if (left && watched == Ealias && Ealias->text() != ShownAlias) LookUpBuyer("A");
    if (left && watched == ENIP && ENIP->text() != ShownNip) LookUpBuyer("N");
    if (left && watched == Ekod && Ekod->text() != LastLookedUpCode && !Ekod->text().isEmpty()) {
        // Noted before the look-up starts: if a notice opened by it takes the focus again, the
        // code already counts as looked up.
        LastLookedUpCode = Ekod->text();
        LookUpEntryGoods("k");
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    // The alias takes what a client card's short name may hold (letters, Polish ones too,
    // digits, blank and - _ & . / * ,), so every client can be typed to be found; a Polish tax
    // number digits and "-". A refused key is said at the field.
    const QString typed = ke->text();
    // Keys without a text, Backspace and Ctrl combinations pass unfiltered. The tests below ask
    // for typed.at(0) after this one, so they do not touch an empty string.
    const bool control = typed.isEmpty() || ke->key() == Qt::Key_Backspace ||
                         (ke->modifiers() & Qt::ControlModifier);
    if (watched == Ealias && !control && !enter && !FilterCodeKey(typed.at(0))) {
        ShowKeyRefused(Ealias, KeyFilterHint(KeyFilterKind::Code));
        return true;
    }
    // The rule for digits holds for a Polish number, that is with the prefix empty or "PL". With a
    // foreign prefix such as "DE" letters are accepted too.
    if (watched == ENIP && !control && !enter &&
        (Enipx->text().isEmpty() || Enipx->text().toUpper() == "PL")) {
        const QChar ch = typed.at(0);
        if (!(ch.isDigit() || ch == '-')) {
            ShowKeyRefused(ENIP, KeyFilterHint(KeyFilterKind::Integer));
            return true;
        }
    }
    if (watched == Ec) {
        HideMH();
        if (ke->text() == ".") {
            Ec->insert(",");
            return true;
        }
        if (enter) {
            // Enter in the price goes to the quantity when the entry is to stop there, or when the
            // quantity reads as 0; otherwise the line is added straight away.
            if (CBstopI->isChecked() || VariantToFloat(Ei->text()) == 0)
                Ei->setFocus();
            else
                DDodsClick();
            return true;
        }
    }
    if (watched == Ei) {
        HideMH();
        // Escape in the quantity empties the entry row. The true result matters: passed on, the
        // same key would reach keyPressEvent and leave the whole document.
        if (ke->key() == Qt::Key_Escape) {
            Ekod->clear();
            Enazw->clear();
            Ei->setText("1");
            Ec->setText(FormatAmount(0));
            return true;
        }
        if (enter) {
            DDodsClick();
            return true;
        }
    }
    if (enter) {
        // A step to a hidden field is not made, but Enter is used up just the same, so it does not
        // travel on to the dialog.
        const QHash<QObject*, QWidget*> next = {
            {Emi, Eul},   {Emio, Eul},  {Eul, CBfp},  {Eulo, CBfp},  {Enipo, CBfp},
            {Ereg, En1},  {Enipx, ENIP}, {DTsp, CBfp}, {CBfp, Edni}, {Edni, DTpl},
            {DTpl, CBkb}, {CBkb, Mn},   {CBkbPLN, Mn}};
        if (QWidget* to = next.value(watched)) {
            if (!to->isHidden()) to->setFocus();
            return true;
        }
    }
    // With this switch on, the name is one line and Enter leaves it. The entry goes on to the
    // quantity if the price stop is off and there is a price, for example 12,50; with a price of
    // 0, or with the stop on, it goes to the price.
    if (watched == Enazw && enter && CB1W->isChecked()) {
        (!CBstopC->isChecked() && VariantToFloat(Ec->text()) != 0 ? Ei : Ec)->setFocus();
        return true;
    }
    // Because the key ends here, the field does not send returnPressed for it, and the connection
    // made in BuildLayout cannot look the same code up a second time.
    if (watched == Ekod && enter && !Ekod->text().isEmpty()) {
        EkodLookupSelect(Ekod->text());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Finds goods by code ("k") or by name ("n") and fills the entry row: name, unit, VAT, price and
// the values that have no field. With heldName or heldPrice given, that text is returned instead
// of shown. False means either nothing found or a failed read; readFailed tells the two apart, and
// a failed read has already been reported.
bool TFfaktAddL::LookUpEntryGoods(const QString& by, QString* heldName, QString* heldPrice,
                                  bool* readFailed) {
    if (readFailed) *readFailed = false;
    // The values of the goods looked up before are dropped first, so a look-up that finds nothing
    // cannot leave their stock or card to the next line.
    EntryStock = -1;
    EntryIsGoods = false;
    entryCard_ = {};
    entryCardCode_.clear();
    TEntryGoods g;
    bool failed = false;
    // The card is the line's own warehouse's, the one its stock goes to: the one chosen with
    // several warehouses, else warehouse "1" (cards left in other warehouses are not the line's).
    const QString warehouse = EntryWarehouse();
    if (!FindEntryGoods(by, by == "n" ? Enazw->toPlainText() : Ekod->text(), warehouse, g,
                        &failed)) {
        if (failed) ShowNotice(LastExecError);
        if (readFailed) *readFailed = failed;
        return false;
    }
    // The price lists are read before the entry row takes anything of the goods: where they
    // cannot be read the row stays as it was typed, with no price that may not be the buyer's.
    QList<TPriceListRow> rows;
    if (!LoadPriceListRows(g.Kod, rows)) {
        ShowNotice(LastExecError);
        if (readFailed) *readFailed = true;
        return false;
    }
    Ekod->setText(g.Kod);
    // The card's own code replaces the typed one, and it is noted as looked up so that leaving the
    // field does not start the search again.
    LastLookedUpCode = g.Kod;
    // Every date macro begins with "$": a name without one is taken as it is.
    const QString name = g.Nazw.contains(QLatin1Char('$'))
                             ? ExpandDateMacros(g.Nazw, DTwy->date(), DTsp->date())
                             : g.Nazw;
    if (heldName)
        *heldName = name;
    else
        Enazw->setPlainText(name);
    // A new look-up puts the quantity back to 1, whatever was typed before it.
    Ei->setText(FormatQuantity(1));
    if (CBstopC->isChecked()) Ec->setFocus();
    const int level = CBrc->currentIndex();
    double price = EntryLevelPrice(g, level, PriceBasis);
    // Two prices are remembered: the one of the price level, and below it the one proposed after
    // the discount. DDodsClick passes both on, with the price finally entered, to work out the
    // line's price before discount.
    EntryPriceBeforeDiscount = price;
    const double discount = RoundTo(2, Erabp->value());
    if (discount != 0) price = ApplyDiscount2(price, discount);
    EntryProposedPrice = RoundTo(2, price);
    // The unit and the VAT rate are looked for once among the items; one not there is added
    // and looked for again.
    auto select = [](QComboBox* c, const QString& text) {
        int at = c->findText(text);
        if (at < 0 && !text.isEmpty()) {
            c->addItem(text);
            at = c->findText(text);
        }
        // An empty text that is no item leaves the position at -1, which shows the combo empty
        // instead of keeping the value of the previous goods.
        c->setCurrentIndex(at);
    };
    select(CBJM, g.JM);
    // The order decides, the last one that applies wins: first the label of the card, or 0% for
    // kinds beginning with "EX", then 7% for "VRR", and the ticked "VAT 0%" over both.
    select(CBsv, DocKind.startsWith("EX") ? QString("0%") : g.NVat);
    if (DocKind == "VRR") select(CBsv, "7%");
    if (CBvat0->isChecked()) select(CBsv, "0%");
    // From here on values are kept that the row does not show; DDodsClick writes them into the
    // line. They stay until the next look-up or the next line added.
    EntryCostNet = g.Cz;
    EntryCostGross = g.CzB;
    EntryPkwiu = g.Pkw;
    EntryCatalogueNo = g.Kat;
    EntryGroup = g.Gr;
    EntryStorageLocation = g.Lokm;
    EntryVatRate = g.Vat;
    EntryStock = g.STAN;
    EntryIsGoods = g.TU == "T";
    STTU->setText(g.TU == "T" ? "T" : g.TU.isEmpty() ? QString("T") : g.TU);
    EntryWeightNet = g.Waga;
    EntryWeightGross = g.WagaB;
    // The card found is the one the stock posting would find by the code and the line's
    // warehouse.
    entryCard_ = {g.CardID, g.TU, g.OstR, {}};
    entryCardCode_ = g.Kod;
    // The buyer's price list may put another price in place of the proposed one.
    // EntryProposedPrice keeps its value all the same, so it still says what the price level and
    // the discount gave.
    const TListPrice lp =
        ClientListPrice(rows, Ealias->text(), level, PriceBasis, g.Vat, EntryProposedPrice);
    if (heldPrice)
        *heldPrice = FormatSalePrice(lp.price);
    else
        Ec->setText(FormatSalePrice(lp.price));
    const QString hint = ListPriceHint(lp, Ealias->text());
    if (!hint.isEmpty() && lp.price != 0) MH(hint, Lcens);
    return true;
}

// Takes a code to a finished line in one step where it can. After the look-up the line is added at
// once if no stop is set and there is a price; otherwise the row is filled and the focus goes to
// the first stop, in the order name, price, quantity, with a hint on what to do there.
void TFfaktAddL::EkodLookupSelect(const QString& code) {
    Ekod->setText(code);
    LastLookedUpCode = code;
    // The name and the price stay out of their fields while the line may be added at once: the
    // fields would show them for no paint, then be emptied again (a text document set, laid out
    // and cleared; a price field repainted to show what it showed before).
    QString name, price;
    bool readFailed = false;
    if (!LookUpEntryGoods("k", &name, &price, &readFailed)) {
        // The failed read is said already; the code stays to be entered again.
        if (readFailed) return Ekod->setFocus();
        // Enter on a code that finds nothing says so where it was typed.
        MH("Nie znaleziono towaru ani usługi o kodzie \"" + code.trimmed() + "\"", Ekod);
        return Ekod->setFocus();
    }
    // A price of 0,00 prevents the immediate add even with the three switches off, and the entry
    // then stops at the price. The quantity was just set to 1 by the look-up.
    const bool addAtOnce = !CBstopN->isChecked() && !CBstopC->isChecked() &&
                           VariantToFloat(price) != 0 && !CBstopI->isChecked() &&
                           VariantToFloat(Ei->text()) != 0;
    if (addAtOnce) {
        // A line refused (a notice, the entry stopped at a field) keeps its code in the field:
        // the entry goes on with the goods looked up, and a line added after keeps the code.
        DDodsClick(&name, &price);
        if (Ekod->text().isEmpty()) LastLookedUpCode.clear();  // the line added empties the field
        return;
    }
    Ec->setText(price);
    Enazw->setPlainText(name);
    // Where the entry stops it says so, and what the next Enter does: a stop the user did not
    // see reads as an Enter that added nothing.
    const QString thenAdd = CBstopI->isChecked() ? QString(", aby przejść do ilości")
                                                 : QString(", aby dopisać pozycję");
    // If several stops are set, the first one met takes the focus here; the later ones are reached
    // with the keys handled in eventFilter.
    if (CBstopN->isChecked()) {
        Enazw->setFocus();
        Enazw->moveCursor(QTextCursor::End);
        MH(CB1W->isChecked() ? "Zmień nazwę pozycji i naciśnij Enter"
                             : "Zmień nazwę pozycji i przejdź dalej klawiszem Tab",
           Enazw);
    } else if (CBstopC->isChecked() || VariantToFloat(Ec->text()) == 0) {
        Ec->setFocus();
        Ec->selectAll();
        MH(VariantToFloat(Ec->text()) == 0 ? "Wpisz cenę i naciśnij Enter" + thenAdd
                                           : "Zmień cenę albo naciśnij Enter" + thenAdd,
           Ec);
    } else if (CBstopI->isChecked()) {
        Ei->setFocus();
        MH("Zmień ilość albo naciśnij Enter, aby dopisać pozycję", Ei);
    } else {
        Ei->setFocus();
    }
}

QString TFfaktAddL::EntryWarehouse() const {
    // The same answer is used for the search of the card and for the line's Mag, so the stock is
    // taken from the card whose price and cost the line carries.
    return MultiWarehouse == "T" && !CBm->currentText().isEmpty() ? CBm->currentText()
                                                                   : QString("1");
}

// The name chosen from the list stays in the field even if no goods are found by it, and the entry
// goes on at the price, so a line with a free name can be entered.
void TFfaktAddL::nCBSelect(const QString& name) {
    Enazw->setPlainText(name);
    bool readFailed = false;
    LookUpEntryGoods("n", nullptr, nullptr, &readFailed);
    if (readFailed) return;  // said; the entry stays at the name
    Ec->setFocus();
}

// Adds the entry row as a line of the draft and of the grid. EkodLookupSelect passes the name and
// price it held back; a click or Enter passes none, and the fields are read. The early returns
// call showName, so a refused line leaves the held texts in their fields for the user to go on
// with.
void TFfaktAddL::DDodsClick(const QString* heldName, const QString* heldPrice) {
    // Where the line is not added the entry stays as looked up: its name and price in their
    // fields.
    auto showName = [&] {
        if (heldName) Enazw->setPlainText(*heldName);
        if (heldPrice) Ec->setText(*heldPrice);
        heldName = nullptr;
        heldPrice = nullptr;
    };
    if (!Draft.Active()) {
        showName();
        return NotAvailable("TFfaktAddL");
    }
    if (ShownMode == "E" && !HasRight(RightS3)) return showName();
    // A price held back is checked as the price field checks it (the field has no range of its
    // own); one it would refuse goes into the field to be said there.
    if (heldPrice && !NumberHint(*heldPrice).isEmpty()) {
        Ec->setText(*heldPrice);
        heldPrice = nullptr;
    }
    // A held price was checked just above and is not in its field, so the field is left out of
    // this check.
    if (!CheckNumberFields({heldPrice ? nullptr : Ec, Ei})) return showName();
    TEntryRow row;
    row.name = heldName ? *heldName : Enazw->toPlainText();
    row.unit = CBJM->currentText();
    row.vatLabel = CBsv->currentText();
    row.basis = PriceBasis;
    row.price = VariantToFloat(heldPrice ? *heldPrice : Ec->text());
    row.quantity = VariantToFloat(Ei->text());
    row.costNet = EntryCostNet;
    row.costGross = EntryCostGross;
    row.stock = EntryStock;
    row.isGoods = EntryIsGoods;
    const TEntryCheck c = CheckEntryRow(row, Settings().F1("MINMA"), Settings().Text("UJ") == "T",
                                        WarehouseEnabled == "T");
    // The row's label was copied from this combo, so a label that is there while the combo is
    // empty was filled in by the check. The combo is brought in line with it.
    if (CBsv->currentText().isEmpty() && !row.vatLabel.isEmpty()) {
        if (CBsv->findText(row.vatLabel) < 0) CBsv->addItem(row.vatLabel);
        CBsv->setCurrentIndex(CBsv->findText(row.vatLabel));
    }
    if (c.stop) {
        showName();
        if (!c.notice.isEmpty()) ShowNotice(c.notice);
        // Nothing typed yet: no notice, only the hint where to begin.
        else MH("Wpisz kod towaru albo nazwę pozycji", Ekod);
        // The check names the field that stopped the entry; whatever is none of the three listed
        // here leads back to the code.
        QWidget* at = c.focus == EntryFocus::Quantity ? static_cast<QWidget*>(Ei)
                      : c.focus == EntryFocus::Unit   ? static_cast<QWidget*>(CBJM)
                      : c.focus == EntryFocus::Price  ? static_cast<QWidget*>(Ec)
                                                      : static_cast<QWidget*>(Ekod);
        at->setFocus();
        return;
    }
    BusyCursor busy;
    LastEntryQuantity = RoundTo(3, row.quantity);
    // Without dane the rate is read from the label itself: "23%" gives 23, and a label that is no
    // number gives 0.
    const double rate =
        dane ? dane->GetVatRatePercent(row.vatLabel) : QString(row.vatLabel).remove('%').toDouble();
    TSalesLine l;
    l.NrR = STnrr->text();
    l.TU = STTU->text().isEmpty() ? QString("T") : STTU->text();
    l.Alias = Ealias->text();
    l.Data = StoredDateText(DTwy->date());
    l.Mag = EntryWarehouse();
    l.Kod = Ekod->text();
    l.Nazw = row.name;
    l.JM = row.unit;
    l.il = RoundTo(3, row.quantity);
    // The entered price is rounded to the sale-price places first, and the other basis is derived
    // from the rounded value. At 23 percent a net price of 10.00 gives 12.30 gross; with gross
    // pricing 12.30 is kept as entered and gives 10.00 net.
    const double p = RoundTo(SalePriceDecimals, row.price);
    l.CN = PriceBasis == "B" ? NetFromGross2(p, rate) : p;
    l.CB = PriceBasis == "B" ? p : GrossFromNet2(p, rate);
    l.NB = PriceBasis;
    l.PrRab = RoundTo(2, Erabp->value());
    l.Vat = rate;
    l.NVat = row.vatLabel;
    // Without dane the line goes into class 2, which is also the class a TRateTotal starts with.
    l.stVAT = dane ? dane->GetVatRateKind(row.vatLabel) : 2;
    // The namespace is needed: the class has a member of the same name, which would be found
    // before the function.
    l.Cena = trovela::EntryPriceBeforeDiscount(p, EntryProposedPrice, EntryPriceBeforeDiscount,
                                               Erabp->value());
    l.Cz = EntryCostNet;
    l.PKW = EntryPkwiu;
    l.Kat = EntryCatalogueNo;
    l.Gr = EntryGroup;
    l.Waga = EntryWeightNet;
    // The gross weight has no number field of its own on this path; it travels as text in Op1.
    l.Op1 = FormatQuantity(EntryWeightGross);
    l.Wa2 = EntryStorageLocation;
    l.Wal = CBwal->currentText();
    l.Kurs = RoundTo(4, Ekur->value());
    l.przel = DocumentRateUnits();
    // The mark that the check found the stock too small for the quantity. Such a line is still
    // added.
    if (c.shortOfStock) l.Op2 = "-1";
    TSalesTotals totals;
    {
        // The line, its stock and the draft header with the new totals: one commit, a draft's.
        // The totals are those of the grid's lines and the new one, counted once for the header
        // and the footer, with no copy of the lines.
        // A line added at once in the click of its look-up takes its stock from the card just
        // read.
        const bool cardRead = heldName && !entryCardCode_.isEmpty() && entryCardCode_ == l.Kod;
        DraftTransaction tx;
        // The steps hang together by short circuit: the header is gathered and written after the
        // line went in, and the commit comes last. A failure at one of them leads to the rollback
        // below, so a line cannot stay without its totals.
        bool ok = tx.Started() && Draft.AddLine(l, true, cardRead ? &entryCard_ : nullptr);
        if (ok) {
            Document.header = GatherHeader();
            const TSalesHeader& h = Document.header;
            // The grid does not have the new line yet, it gets it after the commit, so the line is
            // passed beside the grid's lines.
            totals = ComputeSalesTotalsWith(Lines->Lines(), l, h.NB, h.Typ, FinalInvoiceVariant,
                                            h.Kurs, h.Przel);
            ok = WriteDraftWithTotals(Document.header, totals, OpenMode, FinalInvoiceVariant,
                                      &WrittenHeader) &&
                 tx.Commit();
        }
        if (!ok) {
            // Copied before the rollback, which may run statements of its own and replace the
            // global error text.
            const QString error = LastExecError;
            tx.Rollback();
            showName();
            return ShowNotice(error);
        }
    }
    // The net cost, the codes and the weights are emptied, or a line typed by hand next would take
    // them over from these goods.
    EntryCostNet = 0;
    EntryPkwiu.clear();
    EntryCatalogueNo.clear();
    EntryGroup.clear();
    EntryStorageLocation.clear();
    EntryWeightNet = EntryWeightGross = 0;
    // The grid follows the database: it takes the line once the commit has succeeded, so a failed
    // write leaves the two showing the same lines.
    Lines->AppendLine(l);
    ShowTotals(totals);
    Ekod->clear();
    // An empty name field with nothing to undo is left as it is: clearing it lays it out and
    // repaints it anew.
    const QTextDocument* typedName = Enazw->document();
    if (!typedName->isEmpty() || typedName->isUndoAvailable() || typedName->isRedoAvailable())
        Enazw->clear();
    Ec->setText(FormatAmount(0));
    Ei->setText("1");
    // The focus returns to the code, so that lines can be entered one after another from the
    // keyboard.
    Ekod->setFocus();
    EntryProposedPrice = 0;
    EntryPriceBeforeDiscount = 0;
    EntryStock = -1;
    entryCard_ = {};
    entryCardCode_.clear();
}

void TFfaktAddL::NotAvailable(const QString& what) { ShowNotice(NotAvailableText(what)); }

void TFfaktAddL::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the system sends this event too. Going on then would open the request
    // again and replace the document being edited.
    if (event->spontaneous()) return;
    FormShow();
    SettleLayouts();
}

// Opens the document asked for by the public fields and shows it. The fields are copied into a
// request, OpenSalesDocument makes or loads the draft, and the results are put back into the
// members before ShowHeader runs, because ShowHeader and the handlers it calls read the members.
void TFfaktAddL::FormShow() {
    closing_ = false;
    // The units of the previous document must not apply to this one: DocumentRateUnits prefers the
    // kept number while its currency matches.
    RateUnitsCurrency.clear();
    if (OpenMode.isEmpty()) OpenMode = "N";
    // ShownMode keeps the mode the caller asked for, while OpenMode may be replaced below by the
    // mode the opening reports. The right to change lines is asked by ShownMode, the number and
    // the payments by OpenMode.
    ShownMode = OpenMode;
    ImportedOffers.clear();
    ImportedOrders.clear();
    TOpenRequest rq;
    rq.OpenMode = OpenMode;
    rq.DocKind = DocKind;
    rq.DocID = DocID;
    rq.ClientID = ClientID;
    rq.SourceID = SourceID;
    rq.CloneNrR = CloneNrR;
    rq.CloneKind = CloneKind;
    rq.SourceNrR = SourceNrR;
    rq.FinalInvoiceVariant = FinalInvoiceVariant;
    // The date still standing on the form from before this opening; after saving a changed
    // document BzapClick sets it to today for this reason.
    rq.shownIssueDate = DTwy->date();
    rq.SourceIDList = SourceIDList;
    rq.ChosenPriceBasis = ChosenPriceBasis;
    rq.FromServiceOrder = FromServiceOrder;
    rq.ServiceOrderNoSpec = ServiceOrderNoSpec;
    rq.ServiceOrderText = ServiceOrderText;
    rq.MergeLines = MergeLines;
    rq.AdvancePercent = AdvancePercent;
    rq.AdvanceAmount = AdvanceAmount;
    // The modes that start from another document need the choices made for it. "REFA" adds its own
    // set, and takes the editor's client when that set names none.
    if (IsSourceMode(rq.OpenMode)) {
        rq.chooser = ReadSourceChooser();
        if (rq.OpenMode == "REFA") {
            rq.rebill = ReadRebill();
            if (rq.rebill.clientId.isEmpty()) rq.rebill.clientId = ClientID;
        }
    }
    // Rows noted for an earlier document no longer belong to this draft and must not be undone
    // with it.
    sideRows_.clear();
    opened_ = OpenSalesDocument(rq, Draft);
    if (!opened_.ok) ShowNotice(LastExecError);
    OpenMode = opened_.openMode.isEmpty() ? OpenMode : opened_.openMode;
    if (!opened_.kind.isEmpty()) DocKind = opened_.kind;
    // For anything but a changed document the draft has an ID of its own, which the item picker
    // needs in DocID.
    if (opened_.ok && opened_.openMode != "E") DocID = opened_.doc.header.ID;
    Document = opened_.doc;
    // The client of the document goes before the one preset by the caller; the preset one stays
    // when the document has none.
    if (!Document.header.IDk.isEmpty()) ClientID = Document.header.IDk;
    // Set by hand, because ShowHeader moves CBNB with its signals blocked and CBNBChange does not
    // run.
    PriceBasis = Document.header.NB;
    ShowHeader();
    if (opened_.rules.headerPageHidden)
        PageC->setCurrentWidget(TabPoz);
    else
        PageC->setCurrentIndex(0);
    (Ealias->text().isEmpty() ? Ealias : En1)->setFocus();
}

// Spreads the opened document over the widgets in two stages. While the signals are blocked the
// values go in without recalculating or overwriting each other; after blocks.clear() the effects
// that depend on several fields are brought about by direct calls, ending with the totals.
void TFfaktAddL::ShowHeader() {
    const TSalesHeader& h = Document.header;
    const TSalesKindRules& r = opened_.rules;
    // The fields take the document without their handlers; the pages' tab bars keep theirs, or a
    // hidden header page would leave its (hidden) page showing in place of the lines.
    std::vector<QSignalBlocker> blocks;
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QTabBar*>(w) && !qobject_cast<QTabWidget*>(w)) blocks.emplace_back(w);
    if (!r.title.isEmpty()) L1->setText(r.title);
    PageC->setTabText(PageC->indexOf(Tab1), r.headerCaption);
    PageC->setTabText(PageC->indexOf(TabPoz), r.linesCaption);
    PageC->setTabVisible(PageC->indexOf(Tab1), !r.headerPageHidden);
    CBprotp->setVisible(r.proformaSwitchShown);
    CBprzel->setVisible(r.transferSwitchShown);
    // registers and number
    CBr->clear();
    CBr->addItems(opened_.registers.symbols);
    // A register that is no longer in the list is added for this document, so that its symbol is
    // shown and gathered again unchanged.
    if (CBr->findText(h.Rej) < 0 && !h.Rej.isEmpty()) CBr->addItem(h.Rej);
    CBr->setCurrentIndex(CBr->findText(h.Rej));
    Enr->setValue(std::max(1, h.Nr));
    STnrr->setText(h.NrR);
    DocYear = h.Rok;
    DocMonth = h.Mc;
    CBr->setEnabled(opened_.numberEditable);
    Enr->setEnabled(opened_.numberEditable);
    // dictionaries
    if (dane) {
        dane->FillDictionaryCombo(CBfp, "FP", "", true);
        dane->FillDictionaryCombo(CBou, "OU");
        dane->FillDictionaryCombo(CBak, "AK", "", true);
        dane->FillDictionaryCombo(CBdo, "WD", "", true);
        dane->FillDictionaryCombo(CBkb, "KB");
        dane->FillDictionaryCombo(CBwb, "KB");
        dane->FillDictionaryCombo(CBkbPLN, "KB", "", true);
        dane->FillDictionaryCombo(CBwal, "SW");
    }
    // A text not found leaves the combo where it stands, unless it is editable. That is why the
    // register and the currency are added to their lists first: their value must not be replaced
    // by another one.
    auto select = [](QComboBox* c, const QString& text) {
        const int i = c->findText(text);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (!text.isEmpty() && c->isEditable())
            c->setEditText(text);
    };
    select(CBfp, h.Fp);
    select(CBou, h.osWy);
    select(CBak, h.OW);
    select(CBdo, h.WarDo);
    if (!h.BankN.isEmpty()) select(CBkb, h.BankN);
    if (CBwal->findText(h.Wal) < 0) CBwal->addItem(h.Wal);
    select(CBwal, h.Wal);
    // buyer
    Ealias->setText(h.Alias);
    ENIP->setText(h.NIP);
    Enipx->setText(h.NIPx);
    En1->setText(h.Nazw);
    Ekp->setText(h.KodP);
    Emi->setText(h.Mias);
    Eul->setText(h.Ulic);
    Ereg->setText(h.Reg);
    CBrp->setCurrentIndex(opened_.options.idKind);
    // The buyer as loaded: leaving the fields unchanged looks nothing up.
    ShownAlias = h.Alias;
    ShownNip = h.NIP;
    // With nothing remembered as found, the next changed alias or tax number is searched for, even
    // if it equals the last one of the previous document.
    LookupAlias.clear();
    LookupNip.clear();
    imBlok->hide();
    BuyerMail = h.Mail;
    BuyerCountry = h.Kraj;
    // dates and terms
    const QDate today = QDate::currentDate();
    // A header without a readable issue date gets today, and the sale and due dates fall back on
    // the issue date.
    const QDate issue = FromStored(h.Dwy).isValid() ? FromStored(h.Dwy) : today;
    DTwy->setDate(issue);
    // A new document dated other than today stands out by its colour; a changed one keeps the
    // plain field, since its date is normally in the past.
    DTwy->setStyleSheet(issue == today || OpenMode == "E" ? QString()
                                                          : QString("background: fuchsia"));
    DTsp->setDate(FromStored(h.Dsp).isValid() ? FromStored(h.Dsp) : issue);
    Edni->setValue(h.Dni);
    DTpl->setDate(FromStored(h.Tpl).isValid() ? FromStored(h.Tpl) : issue);
    // The number part of FDSP is stored the other way round: 1 stands for the tick being off.
    // CBDSClick writes it in the same sense.
    CBDS->setChecked(Settings().N1("FDSP") != 1);
    Erab->setValue(h.PrRab);
    Mn->setPlainText(h.Notk);
    // This runs after the document's own note was set, so for a new document a stored default note
    // takes its place. Without a default the note stays.
    if (ShownMode == "N") LoadDefaultInvoiceNote();
    Ezam->setText(h.RejZS);
    Edef->setText(h.Defn);
    Eodeb->setText(h.osOd);
    Epro->setText(h.RejPRO);
    // flags and options
    const TDocFlags& f = opened_.flags;
    CBukri->setChecked(f.serviceWithoutQuantities);
    CBwdt->setChecked(f.hideVat);
    CBrab->setChecked(f.printDiscount);
    CBprzel->setChecked(f.transferForm);
    CBwdtf->setChecked(f.wdt);
    CBnoKurs->setChecked(f.hideRate);
    CBwalkraj->setChecked(f.showPln);
    CBwdtu->setChecked(f.vatSettlementText);
    CBexp->setChecked(f.outsideEu);
    // This tick is derived from the two flags and is not gathered back. It steers the VAT rate of
    // lines entered from now on.
    CBvat0->setChecked(f.wdt || f.outsideEu);
    const TDocOptions& o = opened_.options;
    CBprotp->setChecked(o.proformaHidePayment);
    CB2jez->setChecked(o.twoLanguages);
    CBsumil->setChecked(o.sumQuantities);
    CHLdot->setChecked(o.daysFromReceipt);
    CBdni->setChecked(o.noDueDate);
    select(CBkbPLN, o.plnAccount);
    Eszt->setText(o.unitText);
    CBjez->setCurrentIndex(h.Defni >= 0 && h.Defni < CBjez->count() ? h.Defni : 0);
    // A rate of 0 is shown as 1, which leaves amounts as they are in a conversion.
    Ekur->setValue(h.Kurs == 0 ? 1 : h.Kurs);
    // The units of the stored rate are kept with their currency, so that 100 units stay 100 for
    // this document even if the dictionary gives another number for the currency.
    RateUnitsCurrency = h.Wal;
    RateUnitsKept = RateUnits(h.Przel);
    if (FromStored(h.Drozl).isValid()) DTwyc->setDate(FromStored(h.Drozl));
    ENBP->setText(h.RejVKO);
    CBNB->setCurrentIndex(h.NB == "B" ? 1 : 0);
    CBrc->setCurrentIndex(std::clamp(h.Cen, 0, 3));
    // Remembered for the save, which gets it as the amount paid before. A document not opened for
    // a change begins with 0.
    PaidAtOpen = OpenMode == "E" ? RoundTo(2, h.Zap) : 0;
    Ezap->setValue(h.Zap);
    paidTyped_ = false;
    // The payment fields of the footer serve a new document. A saved one takes its payments on the
    // page with PanWp, which UpdateSidePanels shows in that case.
    const bool isNew = OpenMode == "N";
    for (QWidget* w : {static_cast<QWidget*>(Ezap), static_cast<QWidget*>(CBKP),
                       static_cast<QWidget*>(CBbank), static_cast<QWidget*>(CBvisa)})
        w->setVisible(isNew);
    CBKP->setChecked(isNew && Settings().Text("KPKW") == "T");
    // receiver and delivery address
    ChOdb->setChecked(!h.AlOdb.isEmpty());
    Ealo->setText(h.AlOdb);
    // The receiver's address is one text with a tag for each part. The tags read here must be
    // those GatherHeader writes.
    En1o->setText(GetTagValue(h.Odb, "N1"));
    Ekpo->setText(GetTagValue(h.Odb, "KP"));
    Emio->setText(GetTagValue(h.Odb, "MI"));
    Eulo->setText(GetTagValue(h.Odb, "UL"));
    Enipo->setText(GetTagValue(h.Odb, "NIP"));
    // AdrDo has two uses: the delivery address in general, and the text for a named receipt with
    // kind "PAR". One of the two fields gets it and the other is emptied, so the text cannot show
    // up in the wrong place.
    Mad->setPlainText(DocKind == "PAR" ? QString() : h.AdrDo);
    // the farmer's data
    Erdow->setText(o.farmerIdCard);
    Erdn->setText(o.farmerIdDate);
    Erprz->setText(o.farmerIdIssuer);
    Erba->setText(o.farmerBank);
    Ernr->setText(o.farmerAccount);
    Erdz->setText(o.farmerPurchaseDates);
    CBfundRR->setChecked(o.promotionFund);
    CBfund1z->setChecked(o.roundToZloty);
    CBrr14->setChecked(o.contractOver14);
    // the receipt panel
    if (dane) {
        dane->FillDictionaryCombo(CBfppa, "FP");
        dane->FillDictionaryCombo(CBwalp, "SW");
        if (dane) dane->FillVatRateCombo(CBsvm);
    }
    // The languages are copied once and remain for later shows; both combos must keep the same
    // order because they exchange positions.
    if (CBjezp->count() == 0)
        for (int i = 0; i < CBjez->count(); ++i) CBjezp->addItem(CBjez->itemText(i));
    DTwypa->setDate(DTwy->date());
    DTsppa->setDate(DTsp->date());
    select(CBfppa, h.Fp);
    if (CBwalp->findText(h.Wal) < 0) CBwalp->addItem(h.Wal);
    select(CBwalp, h.Wal);
    Ekurp->setValue(Ekur->value());
    DTwycp->setDate(DTwyc->date());
    ENBPp->setText(h.RejVKO);
    CBjezp->setCurrentIndex(CBjez->currentIndex());
    Edefp->setText(h.Defn);
    Mpaim->setPlainText(DocKind == "PAR" ? h.AdrDo : QString());
    CBzap->setChecked(opened_.paidInFull);
    // the discount twins and the margin switch
    Erabp->setValue(h.PrRab);
    CBrab2->setChecked(f.printDiscount);
    CBkoVM->setChecked(DocKind == "RMA");
    // the quick-entry row
    if (dane) {
        dane->FillVatRateCombo(CBsv);
        dane->FillDictionaryCombo(CBJM, "JM");
        dane->FillDictionaryCombo(CBm, "MG");
    }
    // Some kinds prescribe the VAT rate the entry row starts with; a later look-up of goods sets
    // it again.
    if (!r.entryVat.isEmpty()) select(CBsv, r.entryVat);
    CBm->setVisible(MultiWarehouse == "T");
    Ec->setText(FormatSalePrice(0));
    Ei->setText("1");
    Ekod->clear();
    Enazw->clear();
    LastLookedUpCode.clear();
    EntryStock = -1;
    if (Fkontrol && Settings().Text("RAMTOW", "T") != "N") FillNameList();
    // From here on changes reach their handlers again. What the blocked handlers would have done
    // is made up for by the calls below, so a new dependent field needs its call in this part.
    blocks.clear();
    ChOdbClick();
    // The buyer's note, resources and history.
    Mk->clear();
    ShownBuyerNote.clear();
    // The alias is passed along with a known ID. A buyer without a card has no ID, both arguments
    // are then empty, and the note stays blank.
    LoadBuyerNote(h.IDk, h.IDk.isEmpty() ? QString() : h.Alias);
    LoadBuyerResources(h.IDk);
    LoadBuyerHistory(h.IDk);
    UpdateSidePanels();
    Lines->SetOpenMode(ShownMode);
    Lines->SetPriceBasis(h.NB);
    Lines->SetLines(Document.lines);
    // From here on the grid's model holds the lines: a copy kept here would be copied again
    // with every line the model takes.
    Document.lines.clear();
    CBkbClick();
    // Comes last because the totals need the lines, the rate and the payment days in place. For a
    // new document without payment days it also proposes the amount paid.
    RefreshTotals();
}

void TFfaktAddL::FillNameList() {
    if (Fkontrol->SLnaz.isEmpty()) Fkontrol->LoadAutoCompleteLists();
    const QStringList& shared = Fkontrol->SLnaz;
    // A list changed since (a card added, the lists read again) no longer shares its data with
    // the copy kept: only then is it sorted and shown again.
    const bool same =
        listedNames_.size() == shared.size() && listedNames_.constData() == shared.constData();
    if (!same) {
        // Holding this copy is what makes the pointer comparison work: while the data are shared,
        // a change of the common list has to move it to a new address, and the difference shows
        // without comparing a single name.
        listedNames_ = shared;
        // The combo deletes the model before.
        nCB->setModel(new QStringListModel(SortedWithoutCase(&TFkontrol::SLnaz, shared), nCB));
    }
    // No entry is selected, so the list does not suggest a name that was not chosen.
    nCB->setCurrentIndex(-1);
}

// Counts the totals from the grid's lines and shows them without writing anything. A caller that
// changed the lines has to call WriteDraftHeaderNow as well if the draft is to hold the new sums.
// A receipt takes its rate from the receipt panel.
void TFfaktAddL::RefreshTotals() {
    ShowTotals(ComputeSalesTotals(Lines->Lines(), PriceBasis, DocKind, FinalInvoiceVariant,
                                  DocKind == "PAR" ? Ekurp->value() : Ekur->value(),
                                  DocumentRateUnits()));
}

void TFfaktAddL::ShowTotals(const TSalesTotals& t) {
    ShowFigure(STn, FormatAmount(t.NetTotal()));
    ShowFigure(STb, FormatAmount(t.GrossTotal()));
    ShowFigure(STwab, FormatQuantity(t.weight));
    // Must follow the label STb: EdniChange reads the gross value back from that text to propose
    // the amount paid. The true argument keeps an amount the user typed.
    EdniChange(true);
}

// Builds a header from the widgets on top of a copy of the current one, so columns without a
// widget keep their values. Nothing is written here. The order counts, because the part for
// receipts near the end replaces several values set before it.
TSalesHeader TFfaktAddL::GatherHeader() const {
    TSalesHeader h = Document.header;
    h.Typ = DocKind;
    h.IDk = ClientID.isEmpty() ? h.IDk : ClientID;
    // The number, the register and the period are taken from the fields for a new document; a
    // changed one keeps what is stored.
    if (OpenMode == "N") {
        h.Rej = CBr->currentText();
        h.Nr = Enr->value();
        h.Rok = DocYear;
        h.Mc = DocMonth;
        h.NrR = STnrr->text();
    }
    h.Alias = Ealias->text();
    if (DocKind == "PAR" && h.Alias.isEmpty()) h.Alias = "PARAGON";
    h.NIPx = Enipx->text();
    h.NIP = ENIP->text();
    h.Reg = Ereg->text();
    h.Nazw = En1->text();
    h.KodP = Ekp->text();
    h.Mias = Emi->text();
    h.Ulic = Eul->text();
    h.Mail = BuyerMail;
    h.Kraj = BuyerCountry;
    h.PrRab = RoundTo(2, Erab->value());
    h.Cen = CBrc->currentIndex();
    h.WarDo = CBdo->currentText();
    h.Dwy = StoredDateText(DTwy->date());
    h.Dsp = StoredDateText(DTsp->date());
    h.Tpl = StoredDateText(DTpl->date());
    h.Dni = DocKind == "PAR" ? 0 : Edni->value();
    h.Fp = CBfp->currentText();
    h.BankN = CBkb->currentText();
    h.Bank = Lba->text();
    h.BankS = Lswift->text();
    // Begins with the flags as opened, so that a flag without a tick on this form survives a save.
    // The options below are handled in the same way.
    TDocFlags f = opened_.flags;
    f.serviceWithoutQuantities = CBukri->isChecked();
    f.hideVat = CBwdt->isChecked();
    f.printDiscount = CBrab->isChecked();
    f.transferForm = CBprzel->isChecked();
    f.wdt = CBwdtf->isChecked();
    f.hideRate = CBnoKurs->isChecked();
    f.showPln = CBwalkraj->isChecked();
    f.proformaHidePayment = CBprotp->isChecked();
    f.vatSettlementText = CBwdtu->isChecked();
    f.outsideEu = CBexp->isChecked();
    h.WSK = MakeWsk(f, DocKind, false);
    TDocOptions o = opened_.options;
    o.idKind = CBrp->currentIndex();
    o.mail = BuyerMail;
    o.proformaHidePayment = CBprotp->isChecked() && DocKind == "PRO";
    o.twoLanguages = CB2jez->isChecked();
    o.sumQuantities = CBsumil->isChecked();
    o.daysFromReceipt = CHLdot->isChecked();
    o.noDueDate = CBdni->isChecked();
    o.plnAccount = CBkbPLN->currentText();
    o.unitText = Eszt->text();
    o.finalVariant = DocKind == "VKO" || DocKind == "RKO" ? FinalInvoiceVariant : QString();
    o.farmerIdCard = Erdow->text();
    o.farmerIdDate = Erdn->text();
    o.farmerIdIssuer = Erprz->text();
    o.farmerBank = Erba->text();
    o.farmerAccount = Ernr->text();
    o.farmerPurchaseDates = Erdz->text();
    o.promotionFund = CBfundRR->isChecked();
    o.roundToZloty = CBfund1z->isChecked();
    o.contractOver14 = CBrr14->isChecked();
    h.Defni = CBjez->currentIndex();
    // The tagged text is made again when an option, the kind or the language differs from the last
    // time. The header is gathered with each quick line, and between two lines these values mostly
    // stay the same.
    if (!madeInf_ || madeInf_->language != h.Defni || madeInf_->kind != DocKind ||
        !(madeInf_->options == o))
        madeInf_ = TMadeInf{o, DocKind, h.Defni, MakeInf(o, DocKind, h.Defni)};
    h.Inf = madeInf_->inf;
    // For a document without export, WDT or domestic values these two keep what the header held; a
    // receipt sets them further down from its own panel.
    if (DocKind.startsWith("EX") || CBwdtf->isChecked() || CBwalkraj->isChecked()) {
        h.Drozl = StoredDateText(DTwyc->date());
        h.RejVKO = ENBP->text();
    }
    h.Notk = Mn->toPlainText();
    h.Defn = Edef->text();
    h.AdrDo = DocKind == "PAR" ? Mpaim->toPlainText() : Mad->toPlainText();
    // Unticking the receiver removes him from the header even though his data still stand in the
    // disabled fields.
    if (ChOdb->isChecked()) {
        h.AlOdb = Ealo->text();
        h.Odb = MakeTag("N1", En1o->text()) + MakeTag("KP", Ekpo->text()) +
                MakeTag("MI", Emio->text()) + MakeTag("UL", Eulo->text()) +
                MakeTag("NIP", Enipo->text());
    } else {
        h.AlOdb.clear();
        h.Odb.clear();
    }
    // Overrides for the receipt. It has to stand after the general assignments, or the values of
    // the header page, which may be hidden for this kind, would win.
    if (DocKind == "PAR") {
        h.Fp = CBfppa->currentText();
        h.Wal = CBwalp->currentText();
        h.Kurs = RoundTo(4, Ekurp->value());
        h.Drozl = StoredDateText(DTwycp->date());
        h.RejVKO = ENBPp->text();
        h.Defni = CBjezp->currentIndex();
        h.Dsp = StoredDateText(DTsppa->date());
    }
    h.RejZS = Ezam->text();
    h.RejPRO = Epro->text();
    h.osWy = CBou->currentText();
    h.osOd = Eodeb->text();
    h.OW.clear();  // the draft carries no agent; the save writes it
    h.NB = PriceBasis == "B" ? "B" : "N";
    if (DocKind != "PAR") {
        h.Wal = CBwal->currentText();
        h.Kurs = RoundTo(4, Ekur->value());
    }
    h.Przel = DocumentRateUnits();
    h.Zap = RoundTo(2, Ezap->value());
    return h;
}

// Keeps the last few converted dates, so a header gathered again takes its texts from the list.
// The seventh different date pushes out the first one; a repeated date adds no entry.
QString TFfaktAddL::StoredDateText(const QDate& date) const {
    for (const TDateText& made : dateTexts_)
        if (made.date == date) return made.text;
    // The header's own dates (issue, sale, payment, the rate's): a date given anew pushes out the
    // one made longest ago.
    if (dateTexts_.size() >= 6) dateTexts_.removeFirst();
    dateTexts_.append({date, DateToStoredText(date)});
    return dateTexts_.last().text;
}

int TFfaktAddL::DocumentRateUnits() const {
    const QString currency = DocKind == "PAR" ? CBwalp->currentText() : CBwal->currentText();
    // The units that came with the rate hold as long as their currency is selected. With 100 kept
    // for HUF, a switch to EUR asks the dictionary, and a switch back to HUF gives the kept 100
    // again.
    if (!RateUnitsCurrency.isEmpty() && currency == RateUnitsCurrency) return RateUnitsKept;
    return CurrencyUnits(currency);
}

// Gathers the header, counts the totals from the gathered values and writes both to the draft.
// Using h and not the widgets keeps the totals in step with what is written, also for a receipt
// with its separate rate. A failure is reported here, so false needs no further notice.
bool TFfaktAddL::WriteDraftHeaderNow() {
    Document.header = GatherHeader();
    const TSalesHeader& h = Document.header;
    const TSalesTotals t =
        ComputeSalesTotals(Lines->Lines(), h.NB, h.Typ, FinalInvoiceVariant, h.Kurs, h.Przel);
    if (!WriteDraftWithTotals(Document.header, t, OpenMode, FinalInvoiceVariant, &WrittenHeader)) {
        ShowNotice(LastExecError);
        return false;
    }
    return true;
}

// Asks for the next free number for the register and the issue date and shows it in its full form.
// It also moves DocYear and DocMonth to that date, which EnrChange needs, but leaves the number
// box to the caller. A result of 0 means that there is no proposal.
int TFfaktAddL::ProposeNextNumber() {
    DocYear = DTwy->date().toString("yyyy");
    DocMonth = DTwy->date().toString("MM");
    const DocumentNumber n = ProposeSalesNumber(DocKind, CBr->currentText(), DTwy->date());
    if (OpenMode != "E" && n.Nr > 0)
        STnrr->setText(Fkontrol ? Fkontrol->FormatDocumentNumber(
                                      CBr->currentText(), QString::number(n.Nr), DocMonth, DocYear)
                                : n.NrR);
    return n.Nr;
}

void TFfaktAddL::CBrChange() {
    const int nr = ProposeNextNumber();
    // Setting the box runs EnrChange, which writes the full number again with the period just set.
    if (nr > 0) Enr->setValue(nr);
}

void TFfaktAddL::EnrChange() {
    // A saved document keeps its number, so nothing is formatted anew when the box changes.
    if (OpenMode == "E") return;
    STnrr->setText(Fkontrol
                       ? Fkontrol->FormatDocumentNumber(
                             CBr->currentText(), QString::number(Enr->value()), DocMonth, DocYear)
                       : STnrr->text());
}

void TFfaktAddL::DTwyChange(bool byUser) {
    const QDate d = DTwy->date();
    DTwy->setStyleSheet(
        d == QDate::currentDate() || OpenMode == "E" ? QString() : QString("background: fuchsia"));
    // Up to here the change concerns the colour alone. Dates set while a document is being loaded
    // stop at this point and do not disturb the number or the due date.
    if (!byUser) return;
    UpdatePaymentDate();
    if (OpenMode != "N") return;
    // A new number is asked for when the year or the month changes. Another day within the same
    // month leaves the number as it is, including one typed by the user.
    if (d.toString("yyyy") != DocYear || d.toString("MM") != DocMonth) {
        const int nr = ProposeNextNumber();
        if (nr > 0) {
            const QSignalBlocker b(Enr);
            Enr->setValue(nr);
        }
        // Called by hand because the box was blocked, and also when no number was proposed: the
        // full number contains the period, which has changed either way.
        EnrChange();
    }
    const QSignalBlocker b(DTsp);
    DTsp->setDate(d);
}

void TFfaktAddL::UpdatePaymentDate() {
    // Blocked so that the computed date is not taken for one the user entered, from which
    // DTplChange would count the days.
    const QSignalBlocker b(DTpl);
    DTpl->setDate(DueDate(DocKind, DTwy->date(), DTsp->date(), Edni->value()));
}

void TFfaktAddL::EdniChange(bool fromTotals) {
    // A receipt has no payment days. The value is put back with the signal blocked, or the
    // correction would call this handler again.
    if (DocKind == "PAR" && Edni->value() != 0) {
        const QSignalBlocker b(Edni);
        Edni->setValue(0);
    }
    // A paid amount the user typed stays through new totals (the save counts them again); a
    // change of the payment days proposes the amount anew.
    if (OpenMode == "N" && !(fromTotals && paidTyped_)) {
        paidTyped_ = false;
        // With 0 days the whole gross value is proposed as paid, for instance 123.00; with 14 days
        // it is 0. A pro-forma and a reservation propose nothing even at 0 days.
        const bool paidAtOnce = Edni->value() == 0 && DocKind != "PRO" && DocKind != "BUF";
        const double paid = paidAtOnce ? VariantRound2(STb->text()) : 0;
        // A spin box repaints at every value set, the one it shows too: a document paid later
        // keeps its nought through every line.
        if (Ezap->value() != paid) {
            {
                const QSignalBlocker b(Ezap);
                Ezap->setValue(paid);
            }
            EzapChange();  // the amount proposed is coloured as one typed
        }
    }
    // The due date follows when the days are being changed by the user. Called from the totals,
    // this handler leaves a due date alone unless the days field has the focus.
    if (HasUserFocus(Edni)) UpdatePaymentDate();
}

void TFfaktAddL::DTplChange() {
    const int days = int(std::abs(DTwy->date().daysTo(DTpl->date())));
    // A due date two weeks after the issue gives 14. The new value runs EdniChange, which then
    // takes back a proposed full payment; the date itself stays, because the focus is in the date
    // field.
    Edni->setValue(days);
}

void TFfaktAddL::CBkbClick() {
    // The bank's name and its SWIFT code come out of one tagged text. Without dane the text is
    // empty and both labels are cleared.
    const QString tagged = dane ? dane->GetBankTagged(CBkb->currentText()) : QString();
    Lba->setText(GetTagValue(tagged, "B"));
    Lswift->setText(GetTagValue(tagged, "S"));
}

void TFfaktAddL::CBNBChange() {
    // PriceBasis is what the entry row, the totals and the header go by, so the member and the
    // grid have to change together.
    PriceBasis = CBNB->currentIndex() == 1 ? "B" : "N";
    Lines->SetPriceBasis(PriceBasis);
}

void TFfaktAddL::CBwdtfClick() {
    // WDT and a sale outside the EU exclude each other; the tick just made wins over the other.
    // Hiding the VAT and the 0% rate follow both. None of this starts another handler, as
    // setChecked does not send clicked.
    if (CBexp->isChecked() && CBwdtf->isChecked()) CBexp->setChecked(false);
    const bool on = CBwdtf->isChecked() || CBexp->isChecked();
    CBwdt->setChecked(on);
    CBvat0->setChecked(on);
}

void TFfaktAddL::CBexpClick() {
    // WDT has to be cleared before the common part runs: with both ticked, CBwdtfClick would take
    // away the tick just set here.
    if (CBexp->isChecked() && CBwdtf->isChecked()) CBwdtf->setChecked(false);
    CBwdtfClick();
}

void TFfaktAddL::CBwdtClick() {
    if (CBwdt->isChecked() && !DocKind.startsWith("EX"))
        ShowNotice("Opcja ukrywania VAT działa tylko po wybraniu Faktury Exportowej");
}

void TFfaktAddL::B1xkursClick() {
    const double rate = RoundTo(4, Ekur->value());
    // No inverse of a zero rate; the inverse of 1 is the rate itself: the hint says so.
    if (rate == 0) return MH("Kurs 0 nie ma odwrotności", Ekur);
    // A rate of 4 becomes 0.25, and 0.25 becomes 4 again. The result is rounded to the four places
    // of the box, so an inverse that does not end within them does not lead back exactly.
    const double inverse = RoundTo(4, 1 / rate);
    if (inverse == rate) return MH("Kurs odwrotny jest równy kursowi", Ekur);
    Ekur->setValue(inverse);
}

// Shows the panels and tabs that belong to the kind and the mode, and adds the currency to the
// caption of the lines page when it is not the domestic one. To be called again after a change of
// buyer or currency, as ApplyBuyer and CBwalpClick do.
void TFfaktAddL::UpdateSidePanels() {
    const TSalesKindRules& r = opened_.rules;
    PanPAR->setVisible(DocKind == "PAR");
    PageC->setTabVisible(PageC->indexOf(TabM), r.marginPage);
    CBkoVM->setVisible(r.marginPage);
    PageCno->setTabVisible(PageCno->indexOf(TabRR), r.farmerPage);
    Broln->setVisible(r.farmerPage);
    PanWp->setVisible(OpenMode != "N");
    // An empty ID just clears the list, so a new document does not show the payments of the one
    // before.
    FillPaymentsList(OpenMode == "E" ? Draft.DocId() : QString());
    const QString caption = DocKind == "PAR" ? " 1. Pozycje paragonu " : r.linesCaption;
    PageC->setTabText(PageC->indexOf(TabPoz),
                      CBwal->currentText() == DomesticCurrency || CBwal->currentText().isEmpty()
                          ? caption
                          : caption + "(" + CBwal->currentText() + ") ");
}

void TFfaktAddL::DTwypaChange() {
    {
        // Both fields are blocked, because the effects of the date are wanted once. They are
        // started below with true: the focus is in the receipt panel, and the handler of DTwy
        // would take the change for one made by the program.
        const QSignalBlocker a(DTwy), b(DTsppa);
        DTwy->setDate(DTwypa->date());
        DTsppa->setDate(DTwypa->date());
    }
    DTwyChange(true);
}

void TFfaktAddL::CBwalpClick() {
    // The currency of the header page follows the one of the receipt panel, if it knows it. The
    // caption of the lines page is made from CBwal, so the panels are updated after it.
    const int i = CBwal->findText(CBwalp->currentText());
    if (i >= 0) CBwal->setCurrentIndex(i);
    UpdateSidePanels();
}

void TFfaktAddL::ChOdbClick() {
    for (QLineEdit* e : {Ealo, Enipo, En1o, Ekpo, Emio, Eulo}) e->setEnabled(ChOdb->isChecked());
}

void TFfaktAddL::BrolnClick() {
    PageC->setCurrentWidget(Tab1);
    PageCno->setCurrentWidget(TabRR);
}

void TFfaktAddL::ErabChange() {
    // Erab and Erabp show the same discount, and the one with the user's focus leads. While the
    // user types in Erabp the copy back is left out, so the field is not rewritten under the
    // cursor.
    if (HasUserFocus(Erabp)) return;
    const QSignalBlocker b(Erabp);
    Erabp->setValue(Erab->value());
}

void TFfaktAddL::ErabpChange() {
    if (!HasUserFocus(Erabp)) return;
    const QSignalBlocker b(Erab);
    Erab->setValue(Erabp->value());
}

void TFfaktAddL::CBrab2Click() {
    CBrab->setChecked(CBrab2->isChecked());
    // setChecked sends no clicked, so the saving of the setting and the colour have to be started
    // by this call.
    CBrabClick();
}

// Handles the links of both pages. Five codes add an entry to a dictionary through the table
// below; the others recalculate the discount, open the currencies, or choose a rate for the header
// or, with KUP, for the receipt panel.
void TFfaktAddL::LslowAnchorClick(const QString& code) {
    using Adder = void (TFslowniki::*)(QString&);
    struct Link {
        const char* code;
        Adder add;
        QComboBox* combo;
        const char* kind;
        bool emptyFirst;
    };
    // Each row ties a link to the method that adds the entry, to the combo to fill again and to
    // the dictionary's kind. A further dictionary needs a row here, provided its method has the
    // same signature.
    const Link links[] = {
        {"FP", &TFslowniki::AddPaymentForm, CBfp, "FP", true},
        {"OU", &TFslowniki::AddSignatory, CBou, "OU", false},
        {"KB", &TFslowniki::AddBankAccount, CBkb, "KB", false},
        {"WD", &TFslowniki::AddDeliveryTerm, CBdo, "WD", true},
        {"AK", &TFslowniki::AddAgent, CBak, "AK", true},
    };
    for (const Link& l : links) {
        if (code != l.code) continue;
        TFslowniki* sl = EnsureFslowniki();
        if (!sl) return NotAvailable("TFslowniki");
        QString added;
        (sl->*l.add)(added);
        // An empty result means that nothing was added, and the combo keeps its choice.
        if (added.isEmpty() || !dane) return;
        dane->FillDictionaryCombo(l.combo, l.kind, "", l.emptyFirst);
        l.combo->setCurrentIndex(l.combo->findText(added));
        if (code == "KB") {
            dane->FillDictionaryCombo(CBkbPLN, "KB", "", true);
            CBkbPLN->setCurrentIndex(-1);
            CBkbClick();
        }
        return;
    }
    if (code == "LICZRAB") return RecalcDocumentDiscount();
    if (code != "SW" && code != "KU" && code != "KUP") return;
    TFwal* wal = EnsureFwal();
    if (!wal) return NotAvailable("TFwal");
    const bool receipt = code == "KUP";
    if (code == "SW") {
        ShowModal(wal);
        if (!dane) return;
        // Refilling the combos loses their selection, so the texts are noted before and looked up
        // after. A currency that has been removed meanwhile gives -1, raised to 0, the first
        // entry.
        const QString was = CBwal->currentText(), wasP = CBwalp->currentText();
        dane->FillDictionaryCombo(CBwal, "SW");
        dane->FillDictionaryCombo(CBwalp, "SW");
        CBwal->setCurrentIndex(std::max(0, CBwal->findText(was)));
        CBwalp->setCurrentIndex(std::max(0, CBwalp->findText(wasP)));
        return;
    }
    // The rate window is told the currency and the issue date before it opens, since it runs until
    // it is closed.
    wal->RequestedCurrency = (receipt ? CBwalp : CBwal)->currentText();
    wal->RequestedDate = StoredDateText(DTwy->date());
    if (ShowModal(wal) != mrOk) return;
    // The chosen rate comes as text with a comma or a point: "4,3215" and "4.3215" both give
    // 4.3215.
    const double rate = RoundTo(4, QString(wal->ChosenRate).replace(',', '.').toDouble());
    (receipt ? Ekurp : Ekur)->setValue(rate);
    // The rate, its units and the currency belong together. For a currency quoted per 100 the
    // units have to be kept with the rate, or the conversion would be a hundred times too large.
    RateUnitsCurrency = wal->ChosenCurrency;
    RateUnitsKept = RateUnits(wal->ChosenUnits);
    const QDate d = FromStored(wal->ChosenRateDate);
    if (d.isValid()) (receipt ? DTwycp : DTwyc)->setDate(d);
    (receipt ? ENBPp : ENBP)->setText(wal->ChosenTableNumber);
    QComboBox* c = receipt ? CBwalp : CBwal;
    if (c->findText(wal->ChosenCurrency) < 0) c->addItem(wal->ChosenCurrency);
    c->setCurrentIndex(c->findText(wal->ChosenCurrency));
}

void TFfaktAddL::HLnotAnchorClick(const QString& code) {
    if (!Fkontrol) return;
    if (code == "R") {
        // A cancelled choice gives no text, and the note stays as it is.
        if (const auto text = Fkontrol->ChooseStoredText("TEKST.FANO", "faktura notatki"))
            Mn->setPlainText(*text);
    } else if (code == "W") {
        Fkontrol->SaveStoredText("TEKST.FANO", Mn->toPlainText(), QString());
    }
}

void TFfaktAddL::LoadDefaultInvoiceNote() {
    // Looks for the stored note marked as the default with "T" in Nazw, leaving out cancelled
    // rows. No row or an empty text leaves the field unchanged.
    const QVariant note = QueryValue("SELECT TOP 1 Nazw4 FROM " + Tab("defs") +
                                         " WHERE Pole = ? AND Nazw = ? AND Anul <> ?",
                                     {QString("TEKST.FANO"), QString("T"), QString("T")});
    if (note.isValid() && !note.toString().isEmpty()) Mn->setPlainText(note.toString());
}

// Applies the header's discount to the lines one by one. A line that already has a discount is
// asked about first; one without is changed directly. The price is counted from the line's price
// before discount, so 50.00 with 10 percent gives 45.00 however often it is repeated.
void TFfaktAddL::RecalcDocumentDiscount() {
    if (Lines->rowCount() == 0) return ShowNotice("Nie wprowadzono jeszcze pozycji");
    // A saved document's lines change here: that takes the right to change documents.
    if (OpenMode == "E" && !HasRight(RightS3)) return;
    if (AskYesNoDefaultNo("Przeliczyć rabat dla całej faktury ?") != mrYes) return;
    const double percent = RoundTo(2, Erab->value());
    for (TSalesLine l : Lines->Lines()) {
        if (l.PrRab != 0 &&
            AskYesNoDefaultNo("Jest już ustalony Rabat = " + FormatAmount(l.PrRab) +
                              "%  przy pozycji " + l.Kod + ",  Czy przeliczyć pozycję ?") != mrYes)
            continue;
        ApplyLineDiscount(l, percent);
        // The draft is changed before the grid. If a line fails, the loop ends, the lines before
        // it keep their new prices, and the totals below are counted from what the grid then
        // holds.
        if (!Draft.ChangeLine(l)) {
            ShowNotice(LastExecError);
            break;
        }
        Lines->ReplaceLine(l);
    }
    RefreshTotals();
    // A new document needs just its draft header renewed. A saved one goes through BzapClick,
    // which also closes the editor when the save succeeds.
    if (OpenMode == "N")
        WriteDraftHeaderNow();
    else
        BzapClick(false);  // a saved document is saved again with its new prices
}

// Adds a line through the full line dialog. The dialog is prepared with the document's basis,
// discount, client and currency, and returns the line as entered; the values that belong to the
// document are then filled in here, and the draft takes the line before the grid does.
void TFfaktAddL::BpozRClick() {
    // Lines added to a saved document change it.
    if (ShownMode == "E" && !HasRight(RightS3)) return;
    TFpozAdd* ed = EnsureForm<TFpozAdd>();
    if (!ed || !Draft.Active()) return NotAvailable("TFpozAdd");
    // The form may hold the entries of its last use, so it is emptied before the new presets go
    // in.
    ed->ClearLine();
    ed->OpenMode = "N";
    ed->ItemRef.clear();
    ed->PriceBasis = PriceBasis;
    ed->ItemKind = "U";
    ed->DocKind = DocKind;
    ed->ItemID.clear();
    ed->ClientAlias = Ealias->text();
    ed->DocDiscount = RoundTo(2, Erab->value());
    ed->OpeningPrice = 0;
    ed->Ecd->setText(FormatAmount(0));
    ed->ServiceInvoice = CBukri->isChecked();
    ed->STwal->setText(DocKind == "PAR" ? CBwalp->currentText() : CBwal->currentText());
    if (CBvat0->isChecked()) ed->CBsv->setCurrentIndex(ed->CBsv->findText("0%"));
    if (ShowModal(ed) != mrOk) return;
    TSalesLine l = ed->LineAsEntered();
    // The line is new to the draft whatever the dialog had in this field. The ID it has after
    // AddLine is the key for the side rows below.
    l.ID.clear();
    l.TU = ed->ItemKind;  // as the save wrote it back from the kind list
    l.Alias = Ealias->text();
    l.Data = StoredDateText(DTwy->date());
    l.NrR = STnrr->text();
    l.Wal = DocKind == "PAR" ? CBwalp->currentText() : CBwal->currentText();
    l.Kurs = RoundTo(4, DocKind == "PAR" ? Ekurp->value() : Ekur->value());
    l.przel = DocumentRateUnits();
    // Rows the dialog has written besides the line. They are taken over here and emptied in the
    // dialog, so that one place is responsible for undoing them: at once if the line fails, later
    // through sideRows_.
    const TLineSideRows side = ed->SideRows;
    ed->SideRows = {};
    if (!WriteDraftHeaderNow() || !Draft.AddLine(l)) {
        // Kept before the undo, which may fail itself and set another error text.
        const QString error = LastExecError;
        // No line: nothing written for it stays.
        if (!UndoLineSideRows(side)) ShowNotice(LastExecError);
        return ShowNotice(error);
    }
    // Noted under the line's ID, so that deleting the line or leaving without a save undoes these
    // rows as well. A save forgets them, as they then belong to the document.
    if (!side.Empty()) sideRows_[l.ID].Add(side);
    Lines->AppendLine(l);
    RefreshTotals();
    // The second write of the header: the first came before the line existed, and this one carries
    // the totals with it.
    WriteDraftHeaderNow();
}

void TFfaktAddL::BPozKClick() {
    // Lines added to a saved document change it.
    if (ShownMode == "E" && !HasRight(RightS3)) return;
    QDialog* picker = EnsureForm("TFaktAddP");
    if (!picker || !Draft.Active()) return NotAvailable("TFaktAddP");
    // The picker works on the document by its ID, so the draft must hold the present header before
    // it opens.
    if (!WriteDraftHeaderNow()) return ShowNotice(LastExecError);
    const bool receipt = DocKind == "PAR";
    SetField(picker, "OpenMode", ShownMode);
    SetField(picker, "DocID", DocID);
    SetField(picker, "DocKind", DocKind);
    SetField(picker, "ClientAlias", Ealias->text());
    SetField(picker, "PriceBasis", PriceBasis);
    SetField(picker, "ExchangeRate", RoundTo(4, receipt ? Ekurp->value() : Ekur->value()));
    SetField(picker, "ExchangeRateUnits", DocumentRateUnits());
    SetField(picker, "ServiceInvoice", CBukri->isChecked());
    SetField(picker, "ZeroVat", CBvat0->isChecked());
    // A date with an invalid time becomes midnight of that day, which gives the picker a full date
    // and time.
    SetField(picker, "IssueDate", QDateTime(DTwy->date(), QTime()));
    SetField(picker, "SaleDate", QDateTime(DTsp->date(), QTime()));
    // The result of the dialog is not asked for: the picker writes as it goes, so lines may have
    // been added whichever way it was closed.
    ShowModal(picker);
    // The picker wrote its lines into the document: they are read again as the editor's lines.
    QList<TSalesLine> lines;
    if (!LoadSalesLines(DocID, DocKind, lines)) return ShowNotice(LastExecError);
    Lines->SetLines(lines);
    RefreshTotals();
    WriteDraftHeaderNow();
}

void TFfaktAddL::UndoSideRows(const QString& lineId) {
    const auto it = sideRows_.constFind(lineId);
    if (it == sideRows_.constEnd()) return;
    // If the undo fails, the entry stays in the map, so a later attempt, such as leaving without a
    // save, finds it again.
    if (!UndoLineSideRows(*it)) return ShowNotice(LastExecError);
    sideRows_.remove(lineId);
}

// Opens an existing line in the line dialog, by double click or link, and replaces it in the draft
// and then in the grid. The row number may come from a click on an empty place, so it is checked
// against the model first.
void TFfaktAddL::ChangeLine(int row) {
    if (row < 0 || row >= Lines->rowCount()) return;
    if (ShownMode == "E" && !HasRight(RightS3)) return;
    TFpozAdd* ed = EnsureForm<TFpozAdd>();
    if (!ed) return NotAvailable("TFpozAdd");
    // A copy, because it is needed after the dialog as the source of the line's identity.
    const TSalesLine was = Lines->Lines()[row];
    ed->OpenMode = "E";
    ed->ItemRef.clear();
    ed->PriceBasis = PriceBasis;
    ed->ItemKind = "U";
    ed->DocKind = DocKind;
    ed->ClientAlias = Ealias->text();
    ed->CBrc->clear();
    ed->SideRows = {};
    ed->LoadLine(was);
    ed->ServiceInvoice = CBukri->isChecked();
    if (CBukri->isChecked() && was.TU != "U")
        ShowNotice("Zaznaczono fakturę jako usługową a w pozycji jest TOWAR");
    if (ShowModal(ed) != mrOk) return;
    TSalesLine l = ed->LineAsEntered();
    // The dialog returns a line made from its fields; what identifies the old line is carried
    // over, so that the draft and the grid find the row to replace.
    KeepLineIdentity(l, was);
    const TLineSideRows side = ed->SideRows;
    ed->SideRows = {};
    // Noted before the line is written: if that write fails, the rows are still known and are
    // undone when the document is discarded.
    if (!side.Empty()) sideRows_[l.ID].Add(side);
    if (!Draft.ChangeLine(l)) return ShowNotice(LastExecError);
    Lines->ReplaceLine(l);
    RefreshTotals();
    WriteDraftHeaderNow();
}

void TFfaktAddL::DeleteLine(int row) {
    if (row < 0 || row >= Lines->rowCount()) return;
    if (ShownMode == "E" && !HasRight(RightS3)) return;
    const TSalesLine l = Lines->Lines()[row];
    if (AskYesNoDefaultNo("Czy usunąć pozycje ?\n\n" + l.Kod + "\n" + l.Nazw) != mrYes) return;
    // The draft comes first. If the delete fails, the grid and the side rows remain as they were
    // and the line can still be used.
    if (!Draft.DeleteLine(l.ID)) return ShowNotice(LastExecError);
    UndoSideRows(l.ID);
    Lines->RemoveLine(l.ID);
    RefreshTotals();
}

void TFfaktAddL::SGAnchorClick(int row, const QString& code) {
    if (code == "U") return DeleteLine(row);
    if (code == "E") return ChangeLine(row);
    RefreshTotals();
}

// ---- remembered switches and page links ---------------------------------------------------------

namespace {
// Stores a setting with a text and two numbers passed as texts. A failure is reported but does not
// hold up the click that caused it, and without dane nothing is stored.
void Remember(const QString& key, const QString& text, const QString& n1 = "0",
              const QString& f1 = "0") {
    if (dane && !dane->SaveSetting(key, text, n1, f1, false)) ShowNotice(LastExecError);
}
QString TN(const QCheckBox* c) { return c->isChecked() ? "T" : "N"; }
}  // namespace

void TFfaktAddL::CBprzelClick() { Remember("PRZEL", TN(CBprzel), QString(), QString()); }

void TFfaktAddL::CBrabClick() {
    // The setting is stored in the opposite sense: "N" means that the discount is printed. The red
    // text marks the box while it is off, and the twin on the lines page follows with its signals
    // blocked.
    Remember("NORAB", CBrab->isChecked() ? "N" : "T");
    CBrab->setStyleSheet(CBrab->isChecked() ? "color: black" : "color: red");
    const QSignalBlocker b(CBrab2);
    CBrab2->setChecked(CBrab->isChecked());
}

void TFfaktAddL::CBsumilClick() { Remember("SUMIL", TN(CBsumil)); }

void TFfaktAddL::CBDSClick() {
    // The text part of FDSP is read and written back unchanged, because the tick uses just the
    // number part: 0 for on, 1 for off, as ShowHeader reads it.
    Remember("FDSP", Settings().Text("FDSP", "0").isEmpty() ? QString("0") : Settings().Text("FDSP", "0"),
             CBDS->isChecked() ? "0" : "1", "0");
}

void TFfaktAddL::CBfund1zClick() {
    // One setting carries two ticks: the text holds the rounding to 1 zł, the number the contract
    // over 14 days.
    Remember("FUNDRR1Z", TN(CBfund1z), CBrr14->isChecked() ? "1" : "0", QString());
}

void TFfaktAddL::CBstopCClick() { Remember("STOPC", TN(CBstopC)); }
void TFfaktAddL::CBstopIClick() { Remember("STOPI", TN(CBstopI)); }
void TFfaktAddL::CBstopNClick() { Remember("STOPN", TN(CBstopN)); }
void TFfaktAddL::CB1WClick() { Remember("1W", TN(CB1W)); }

void TFfaktAddL::BParClick() {
    QDialog* p = EnsureForm("TFParam");
    if (!p) return NotAvailable("TFParam");
    SetField(p, "PageRequest", "Faktury");
    ShowModal(p);
}

void TFfaktAddL::BparloClick() {
    QDialog* p = EnsureForm("TFParam");
    if (!p) return NotAvailable("TFParam");
    SetField(p, "PageRequest", "Logo");
    ShowModal(p);
}

void TFfaktAddL::BexpoClick() {
    if (PageC->currentWidget() != Tab1) PageC->setCurrentWidget(Tab1);
    // Index 2 is the tab with export, currency and language, so its place among the tabs must not
    // change. The widget is found by its object name, as it has no member.
    if (auto* za = findChild<QTabWidget*>("PageZa")) za->setCurrentIndex(2);
}

void TFfaktAddL::MkChange() {
    // The colour shows at a glance that there is a note; it goes away when the field is emptied.
    Mk->setStyleSheet(Mk->toPlainText().isEmpty() ? QString() : "background: #DDFFDD");
}

void TFfaktAddL::MnChange() {
    Mn->setStyleSheet(Mn->toPlainText().isEmpty() ? QString() : "background: #DDFFDD");
}

// ---- the buyer --------------------------------------------------------------------------------

void TFfaktAddL::LookUpBuyer(const QString& kind) {
    // Looks the buyer up by the tax number ("N") or the alias and fills the form from the card.
    // When nothing is found, the typed data stay and just the price list labels are brought up to
    // date. A new document writes the result to its draft at once.
    const QString text = kind == "N" ? ENIP->text() : Ealias->text();
    // The text of the last buyer found is not searched for again, so passing through the field
    // leaves later corrections of the address alone.
    if (kind == "N" ? text == LookupNip : text == LookupAlias) return;
    TClientRecord c;
    if (FindBuyer(kind, text, c)) {
        // Both values are noted, whichever one was searched for. After a match by alias, leaving
        // the tax number that came with it starts no second look-up.
        LookupNip = c.NIP;
        LookupAlias = c.Alias;
        ApplyBuyer(BuyerFromCard(c, OpenMode, DocKind));
    } else {
        // A buyer outside the card file: the typed data stay.
        const bool list = Fkontrol && Fkontrol->ClientHasPriceList(Ealias->text());
        Lceni->setVisible(list);
        Lceni2->setVisible(list);
    }
    if (OpenMode == "N" && Draft.Active()) WriteDraftHeaderNow();
}

void TFfaktAddL::LoadBuyer(const QString& id, const QString& alias, const QString& mode,
                           const QString& id2, const QString& nip) {
    // Without anything to look for, the buyer on the form stays. Otherwise the tax number goes
    // before the alias and the alias before an ID; mode "P" takes the first ID, the other modes
    // the second. Nothing found clears the buyer.
    if (id.isEmpty() && alias.isEmpty() && id2.isEmpty() && nip.isEmpty()) return;
    TClientRecord c;
    bool found = false;
    if (!nip.isEmpty())
        found = FindBuyer("N", nip, c);
    else if (!alias.isEmpty())
        found = FindBuyer("A", alias, c);
    else
        found = LoadClientRecord(mode == "P" ? id : id2, c);
    if (found)
        ApplyBuyer(BuyerFromCard(c, OpenMode, DocKind));
    else
        ClearBuyer();
}

// Removes the buyer's data and goes back to the default payment days. The alias and tax number
// fields keep their text; with the shown values emptied, leaving such a field counts as a change
// and looks the text up.
void TFfaktAddL::ClearBuyer() {
    ClientID.clear();
    ShownAlias.clear();
    ShownNip.clear();
    for (QLineEdit* e : {En1, Eul, Emi, Ekp, Eodeb, Ereg}) e->clear();
    Mk->clear();
    ShownBuyerNote.clear();
    CBrp->setCurrentIndex(0);
    CBrc->setCurrentIndex(0);
    {
        // Blocked so that the default days do not propose a payment; the due date, which depends
        // on them, is set right after.
        const QSignalBlocker b(Edni);
        Edni->setValue(Settings().N1("DEFFP"));
    }
    UpdatePaymentDate();
    BuyerMail.clear();
    BuyerCountry.clear();
    for (QLineEdit* e : {Erdow, Erdn, Erprz, Erba, Ernr, Erdz}) e->clear();
    CHLdot->setChecked(false);
    CBzasob->clear();
    LoadBuyerHistory(QString());
}

void TFfaktAddL::ApplyBuyer(const TBuyerFields& b) {
    // A blocked client is announced and marked, but still taken over: the notice does not end the
    // method.
    if (b.blocked) {
        ShowNotice("Klient ma włączoną blokadę sprzedaży");
        imBlok->show();
    }
    ClientID = b.ClientID;
    Ealias->setText(b.Alias);
    // The shown values move together with the fields. Otherwise leaving the alias would look like
    // a change and load the same card again.
    ShownAlias = b.Alias;
    ENIP->setText(b.NIP);
    Enipx->setText(b.NIPx);
    ShownNip = b.NIP;
    En1->setText(b.Name);
    Ekp->setText(b.KodP);
    Emi->setText(b.Mias);
    Eul->setText(b.Ulic);
    Eodeb->setText(b.Receiver);
    Ereg->setText(b.Reg);
    CBrp->setCurrentIndex(b.idKind);
    Mk->setPlainText(b.Note);
    ShownBuyerNote = b.Note;
    BuyerMail = b.Mail;
    BuyerCountry = b.Country;
    // The agent and the bank account are taken if their lists contain them; a value unknown to the
    // list leaves the present choice.
    if (!b.Agent.isEmpty() && CBak->findText(b.Agent) >= 0)
        CBak->setCurrentIndex(CBak->findText(b.Agent));
    if (!b.Account.isEmpty() && CBkb->findText(b.Account) >= 0) {
        CBkb->setCurrentIndex(CBkb->findText(b.Account));
        CBkbClick();
    }
    // For "VRR" the farmer's fields are replaced even by empty values, so the data of the previous
    // farmer cannot stay. For other kinds they change if the card has an identity document.
    if (!b.farmerIdCard.isEmpty() || DocKind == "VRR") {
        Erdow->setText(b.farmerIdCard);
        Erdn->setText(b.farmerIdDate);
        Erprz->setText(b.farmerIdIssuer);
        Erba->setText(b.farmerBank);
        Ernr->setText(b.farmerAccount);
    }
    // The sales terms are applied on request of the record alone, so a buyer can be exchanged
    // without touching the terms already agreed. The due date is counted after the days were set,
    // since they are set with the signals blocked.
    if (b.termsSet) {
        Erab->setValue(b.discount);
        CBrc->setCurrentIndex(std::clamp(b.priceLevel, 0, CBrc->count() - 1));
        if (!b.paymentForm.isEmpty() && CBfp->findText(b.paymentForm) >= 0)
            CBfp->setCurrentIndex(CBfp->findText(b.paymentForm));
        if (b.paymentDaysSet) {
            const QSignalBlocker block(Edni);
            Edni->setValue(b.paymentDays);
        }
        UpdatePaymentDate();
        CHLdot->setChecked(b.daysFromReceipt);
    }
    if (b.deliveryAddressSet) Mad->setPlainText(b.deliveryAddress);
    // Asked with the alias just put into the field, so it has to stay below that assignment.
    const bool list = Fkontrol && Fkontrol->ClientHasPriceList(Ealias->text());
    Lceni->setVisible(list);
    Lceni2->setVisible(list);
    LoadBuyerResources(ClientID);
    LoadBuyerHistory(ClientID);
    UpdateSidePanels();
}

// Lets the user pick a buyer in the client window, which leaves its choice in the global
// ChosenClient. The name, the town and the street are added to the receipt text below what is
// there, so a second choice does not erase text already typed.
void TFfaktAddL::BszkliClick() {
    QDialog* k = EnsureForm("TFKontrah");
    if (!k) return NotAvailable("TFKontrah");
    if (auto* b = k->findChild<QWidget*>("Bwyb")) b->setVisible(true);
    SetField(k, "PickMode", "F");
    if (ShowModal(k) != mrOk) return;
    ApplyBuyer(BuyerFromChosen(ChosenClient, DocKind));
    Mpaim->appendPlainText(ChosenClient.Name);
    Mpaim->appendPlainText(ChosenClient.City + " " + ChosenClient.Street);
    if (OpenMode == "N" && Draft.Active()) WriteDraftHeaderNow();
}

// Fills the receiver's fields and leaves ClientID alone: the receiver is printed on the document,
// but the buyer, his terms and his history stay the same.
void TFfaktAddL::BszOdbClick() {
    QDialog* k = EnsureForm("TFKontrah");
    if (!k) return NotAvailable("TFKontrah");
    if (auto* b = k->findChild<QWidget*>("Bwyb")) b->setVisible(true);
    SetField(k, "PickMode", "F");
    if (ShowModal(k) != mrOk) return;
    Ealo->setText(ChosenClient.Alias);
    Enipo->setText(ChosenClient.NIP);
    En1o->setText(ChosenClient.Name);
    Ekpo->setText(ChosenClient.PostalCode);
    Emio->setText(ChosenClient.City);
    Eulo->setText(ChosenClient.Street);
}

// Picks a buyer for a named receipt. Unlike BszkliClick it fills the fields directly and not
// through ApplyBuyer, so the discount, the price level, the payment days and the history remain as
// they were.
void TFfaktAddL::BszkliPClick() {
    QDialog* k = EnsureForm("TFKliNW");
    if (!k) return NotAvailable("TFKliNW");
    if (ShowModal(k) != mrOk) return;
    const TChosenClient& c = ChosenClient;
    ClientID = c.ID;
    // The tax number and the alias are stored together with their shown values, so leaving the
    // fields does not start a search.
    ENIP->setText(c.NIP);
    ShownNip = c.NIP;
    Enipx->setText(c.NIPPrefix);
    Ealias->setText(c.Alias);
    ShownAlias = c.Alias;
    En1->setText(c.Name + " " + c.Name2);
    Ekp->setText(c.PostalCode);
    Emi->setText(c.City);
    Eul->setText(c.Street);
    Eodeb->setText(c.InvoiceReceiver);
    BuyerMail = c.Mail;
    BuyerCountry = c.Country;
    Ereg->setText(c.IdNumber);
    if (!c.Account.isEmpty() && CBkb->findText(c.Account) >= 0) {
        CBkb->setCurrentIndex(CBkb->findText(c.Account));
        CBkbClick();
    }
    Mpaim->appendPlainText(c.Name);
    Mpaim->appendPlainText(c.PostalCode + " " + c.City);
    Mpaim->appendPlainText(c.Street);
    if (OpenMode == "N" && Draft.Active()) WriteDraftHeaderNow();
}

void TFfaktAddL::BdodkliClick() {
    QDialog* card = EnsureForm("TFKontrahAdd");
    if (!card) return NotAvailable("TFKontrahAdd");
    SetField(card, "OpenMode", "N");
    SetField(card, "ClientID", QString());
    if (ShowModal(card) != mrOk) return;
    // The card window holds the ID of the card it saved; mode "P" makes LoadBuyer use this first
    // argument.
    LoadBuyer(Field(card, "ClientID").toString(), QString(), "P", QString(), QString());
}

void TFfaktAddL::BedykliClick() {
    // A buyer typed by hand has no card to open, and the hint says so at the alias.
    if (ClientID.isEmpty()) return MH("Należy wybrać klienta z kartoteki", Ealias);
    QDialog* card = EnsureForm("TFKontrahAdd");
    if (!card) return NotAvailable("TFKontrahAdd");
    SetField(card, "OpenMode", "E");
    SetField(card, "ClientID", ClientID);
    if (ShowModal(card) != mrOk) return;
    // The buyer is read again from the changed card, which also replaces what had been typed over
    // in the header.
    LoadBuyer(Field(card, "ClientID").toString(), QString(), "P", QString(), QString());
}

// Chooses entry 1 for a private person and 0 otherwise. The change runs CBrpChange, which sets the
// same tick again with its signal blocked, so the two do not call each other in a loop.
void TFfaktAddL::CBofClick() { CBrp->setCurrentIndex(CBof->isChecked() ? 1 : 0); }

void TFfaktAddL::CBrpChange() {
    const QSignalBlocker b(CBof);
    CBof->setChecked(CBrp->currentIndex() != 0);
}

void TFfaktAddL::EkpChange() {
    // The town is looked up from the fifth character on, while the user types, and for an empty or
    // "PL" prefix. When one is found, the focus skips the town and goes to the street; an unknown
    // code leaves the fields alone.
    if (!HasUserFocus(Ekp) || Ekp->text().size() <= 4 || !dane) return;
    if (!Enipx->text().isEmpty() && Enipx->text().toUpper() != "PL") return;
    BusyCursor busy;
    const QString city = dane->LookupPostalCodeCity(Ekp->text());
    if (city.isEmpty()) return;
    Emi->setText(city);
    if (PageCno->currentWidget() == TabPL && !Eul->isHidden()) Eul->setFocus();
}

void TFfaktAddL::EkpoChange() {
    // The same for the receiver, who has no prefix field to ask.
    if (Ekpo->text().size() <= 4 || !dane) return;
    BusyCursor busy;
    const QString city = dane->LookupPostalCodeCity(Ekpo->text());
    if (city.isEmpty()) return;
    Emio->setText(city);
    if (PageCno->currentWidget() == TabOD) Eulo->setFocus();
}

void TFfaktAddL::HLzasobAnchorClick() {
    if (ClientID.isEmpty())
        return ShowNotice("Należy wybrać klienta który jest już zapisany w Kartotece\n\nAby "
                          "zapisać zasób u klienta musi być on wcześniej zapisany");
    const auto text = InputBox("Zasób u klienta " + Ealias->text(), "Wprowadź", QString());
    if (!text || text->isEmpty()) return;
    CBzasob->addItem(*text);
    CBzasob->setCurrentIndex(CBzasob->count() - 1);
    // Counts the client's rows with the same text that are not cancelled. One that exists is not
    // written twice; a cancelled one does not count, so the resource can be entered again.
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") +
                                      " WHERE Ro = ? AND IDu = ? AND Co = ? AND Anul <> ?",
                                  {QString("zasob"), ClientID, *text, QString("T")});
    if (!n.isValid()) return ShowNotice(LastExecError);
    if (n.toLongLong() > 0) return;
    // One row must have been written; any other result is reported. The entry stays in the combo
    // for this document either way.
    if (InsertRow("ewid", {{"IDe", NewRecordId("A")},
                           {"IDu", ClientID},
                           {"Ro", QString("zasob")},
                           {"Co", *text},
                           {"Alias", Ealias->text()},
                           {"Akt", QString("T")},
                           {"Anul", QString("N")},
                           {"Wers", 0}}) != 1)
        ShowNotice(LastExecError);
}

void TFfaktAddL::LoadBuyerResources(const QString& id) {
    CBzasob->clear();
    if (id.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Co FROM " + Tab("ewid") + " WHERE IDu = ? AND Anul <> ?",
                   {id, QString("T")}))
        return;
    for (; !ds.Eof(); ds.Next()) CBzasob->addItem(ds.Str("Co"));
    if (CBzasob->count() > 0) CBzasob->setCurrentIndex(0);
}

void TFfaktAddL::LoadBuyerNote(const QString& id, const QString& alias) {
    TClientRecord c;
    const bool found = !id.isEmpty()      ? LoadClientRecord(id, c)
                       : !alias.isEmpty() ? LoadClientRecordByAlias(alias, c)
                                          : false;
    // With neither an ID nor an alias the note already shown is left as it is. With one of them, a
    // card that is not found empties the note.
    if (id.isEmpty() && alias.isEmpty()) return;
    Mk->setPlainText(found ? c.notk : QString());
    // Taken back from the field, so that it has the form the field itself gives a text, line
    // breaks included.
    ShownBuyerNote = Mk->toPlainText();
}

// Shows the earlier documents of a buyer in pages of 100. A first call clears everything and
// counts the totals; a call for the next page adds rows below and leaves the totals alone. An
// empty ID ends with a cleared page.
void TFfaktAddL::LoadBuyerHistory(const QString& id, bool nextPage) {
    constexpr int pageSize = 100;
    if (!nextPage) {
        History->setRowCount(0);
        HistoryLines->setRowCount(0);
        history_.clear();
        CBzal->hide();
        Lzalicz->hide();
        for (QLabel* l : {STwaf, STnza, STzal}) l->setText(FormatAmount(0));
        THistoryTotals t;
        if (!id.isEmpty() && LoadBuyerHistoryTotals(HeaderTable(), id, CBnf->isChecked(),
                                                    QDate::currentDate(), t)) {
            STwaf->setText(FormatAmount(t.value));
            STnza->setText(FormatAmount(t.due));
            STzal->setText(FormatAmount(t.overdue));
            Lzalicz->setVisible(DocKind == "VAT" && t.unsettledAdvance);
            CBzal->setVisible(t.overdue > 0);
            CBzal->setText("Drukuj Zaległości ( " + FormatAmount(t.overdue) + " )");
        }
    }
    // The button for more is off until a page says that more follows, so a failed read does not
    // leave it enabled.
    historyMore_ = false;
    Bhist->setEnabled(false);
    if (id.isEmpty()) return;
    THistoryPage page;
    // The last row already shown marks where the next page begins. After a first page of 100 rows
    // the 100th is passed, and the rows that come after it are fetched.
    const THistoryRow* after = nextPage && !history_.isEmpty() ? &history_.last() : nullptr;
    if (!LoadBuyerHistoryPage(HeaderTable(), id, CBnf->isChecked(), pageSize, after, page))
        return ShowNotice(LastExecError);
    const QDate today = QDate::currentDate();
    for (const THistoryRow& r : page.rows) {
        History->appendRow({new QStandardItem(r.NrR),
                            new QStandardItem(StoredDateToLongText(r.Dwy)),
                            new QStandardItem(FormatAmount(r.Wart)),
                            new QStandardItem(FormatAmount(r.Due())),
                            new QStandardItem(FormatAmount(r.Overdue(today))),
                            new QStandardItem(r.ID),
                            new QStandardItem(StoredDateToLongText(r.Tpl))});
        // Kept row for row with the grid, because a click is answered through this list.
        history_ << r;
    }
    historyMore_ = page.more;
    Bhist->setEnabled(page.more);
}

void TFfaktAddL::SGhClickCell(int row) {
    // The lines of the previous document are cleared first, so a row outside the list or a failed
    // read leaves an empty table.
    HistoryLines->setRowCount(0);
    if (row < 0 || row >= history_.size()) return;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Kod, Nazw, il, CN, CB FROM " + Tab("spec") +
                       " WHERE IDf = ? AND Anul <> ? ORDER BY Poz, ID",
                   {history_[row].ID, QString("T")}))
        return;
    for (; !ds.Eof(); ds.Next())
        HistoryLines->appendRow(
            {new QStandardItem(ds.Str("Kod") + "\n" + ds.Str("Nazw")),
             new QStandardItem(FormatQuantity(ds.Float("il"))),
             new QStandardItem(FormatAmount(RoundTo(2, ds.Float("CN"))) + " / " +
                               FormatAmount(RoundTo(2, ds.Float("CB"))))});
}

// The one way out without a save, used by the button, Escape and the window's close box. It finds
// out whether anything would be lost, asks if so, and then undoes the draft. When the undo fails,
// the window stays open, and the draft with it.
void TFfaktAddL::BkonClick() {
    if (closing_) return;
    HideMH();
    const bool isNew = OpenMode != "E";
    if (Draft.Active()) {
        // Something would be lost: lines of a new document, or a saved document whose rows this
        // editor changed.
        bool changed = isNew ? Lines->rowCount() > 0 : false;
        if (!isNew) {
            // Edits are written to the draft as they are made, so what changed shows by reading
            // the lines again and comparing them with the copy from the opening. The position, the
            // ID, the quantity, both prices and the code are compared.
            QList<TSalesLine> now;
            LoadSalesLines(Draft.DocId(), DocKind, now);
            changed = now.size() != opened_.doc.lines.size();
            for (int i = 0; !changed && i < now.size(); ++i)
                changed =
                    now[i].ID != opened_.doc.lines[i].ID || now[i].il != opened_.doc.lines[i].il ||
                    now[i].CN != opened_.doc.lines[i].CN || now[i].CB != opened_.doc.lines[i].CB ||
                    now[i].Kod != opened_.doc.lines[i].Kod;
        }
        // The header is read when the lines are the same; once a line differs, the answer is
        // known.
        if (!isNew && !changed) {
            TSalesHeader now;
            changed = LoadSalesHeader(HeaderTable(), Draft.DocId(), now) &&
                      SalesHeaderRow(now, true, true) !=
                          SalesHeaderRow(opened_.doc.header, true, true);
        }
        if (changed && AskYesNo("Czy wyjść bez zapisu ?") != mrYes) return;
        if (!isNew && !changed) {
            Draft.Finish();  // a saved document left as it was: nothing to undo
        } else if (!Draft.Discard()) {
            ShowNotice(LastExecError);
            return;
        } else {
            // Runs over a copy of the keys, since each undo that succeeds takes its entry out of
            // the map.
            for (const QString& id : sideRows_.keys()) UndoSideRows(id);
        }
    }
    // The form is used again for the next document. Request fields left filled would give it the
    // client or the source of this one.
    ClientID.clear();
    CloneNrR.clear();
    CloneKind.clear();
    BuyerMail.clear();
    FromServiceOrder.clear();
    ServiceOrderText.clear();
    // Set before the window closes: a close event on the way then passes straight through instead
    // of asking a second time. FormShow sets it back.
    closing_ = true;
    QDialog::reject();
}

// Sends the dialog's usual way of cancelling through the same question. BkonClick calls
// QDialog::reject by its full name, so this does not call itself.
void TFfaktAddL::reject() { BkonClick(); }

void TFfaktAddL::closeEvent(QCloseEvent* event) {
    // While the editor is in use, the close event is refused and BkonClick decides; if the user
    // stays, the window simply remains.
    if (closing_ || !isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    BkonClick();
}

void TFfaktAddL::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F1:
            // Some kinds hide the header page, and a hidden page must not become the current one.
            if (PageC->isTabVisible(0)) PageC->setCurrentIndex(0);
            return;
        case Qt::Key_F2:
            PageC->setCurrentWidget(TabPoz);
            return;
        case Qt::Key_F12:
        case Qt::Key_F10:
            // False brings the payment dialog even if nothing is entered as paid; the button "F-12
            // Zapisz" itself passes true.
            BzapClick(false);
            return;
        case Qt::Key_F11:
            BdruClick();
            return;
        case Qt::Key_F3:
            // The key depends on the page. On the other pages it leads to the code field; on the
            // header it looks up the tax number or alias that has the focus and a text, and
            // otherwise opens the client window.
            if (PageC->currentWidget() != Tab1) {
                if (!Ekod->isHidden()) Ekod->setFocus();
                return;
            }
            if (ENIP->hasFocus() && !ENIP->text().isEmpty())
                LookUpBuyer("N");
            else if (Ealias->hasFocus() && !Ealias->text().isEmpty())
                LookUpBuyer("A");
            else
                BszkliClick();
            return;
        case Qt::Key_F4:
            if (PageC->currentWidget() == Tab1) BedykliClick();
            return;
        case Qt::Key_F5:
            // On the header the key adds a client, on the other pages a line.
            if (PageC->currentWidget() == Tab1)
                BdodkliClick();
            else
                BpozRClick();
            return;
        case Qt::Key_F6:
        case Qt::Key_Insert:
            BPozKClick();
            return;
        case Qt::Key_F7:
            if (PageC->currentWidget() == TabPoz) BwzorClick();
            return;
        case Qt::Key_Escape:
            BkonClick();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// ---- the save -------------------------------------------------------------------------------

void TFfaktAddL::BzapPlClick() { BzapClick(false); }

// Saves the document and closes the editor. First come the checks that may refuse, then the
// request is filled from the widgets, then the payment is asked for, and then one call writes
// everything. What follows the write, such as printing, can fail without harm to the saved
// document.
void TFfaktAddL::BzapClick(bool withSender) {
    // The dialogs opened during a save keep handling events, so a second click or key could come
    // in here. The flag turns it away.
    if (saving_ || !Draft.Active()) return;
    HideMH();
    saving_ = true;
    Bzap->setEnabled(false);
    // Covers the many early returns: whichever way the method ends, the next attempt is possible
    // again.
    const auto end = qScopeGuard([this] {
        saving_ = false;
        Bzap->setEnabled(true);
    });
    // The gross value checked and paid below is read from the label, so it is brought up to date
    // first.
    RefreshTotals();
    const QString docId = Draft.DocId();
    TSaveChecks c;
    c.kind = DocKind;
    c.openMode = OpenMode;
    c.docId = docId;
    c.lineCount = Lines->rowCount();
    c.gross = VariantRound2(STb->text());
    c.days = Edni->value();
    c.farmerAccount = Ernr->text();
    c.nip = ENIP->text();
    c.nipPrefix = Enipx->text().trimmed().toUpper();
    c.idKind = CBrp->currentIndex();
    c.buyerName = En1->text();
    c.paymentForm = CBfp->currentText();
    c.saleDate = DTsp->date();
    c.issueDate = DTwy->date();
    c.rej = CBr->currentText();
    c.typedNr = Enr->value();
    if (OpenMode == "N") c.nextNr = ProposeSalesNumber(DocKind, c.rej, c.issueDate).Nr;
    c.serverDatabase = ServerDatabaseMode;
    c.pytnrfa = Settings().Text("PYTNRFA");
    const TSaveCheckResult checked = CheckSalesSave(c);
    if (!checked.ok) {
        if (!checked.hintAt.isEmpty()) {
            // The hint points at a field of the header page, which has to be visible for that.
            PageC->setCurrentIndex(0);
            MH(checked.hintText, checked.hintAt == "En1" ? static_cast<QWidget*>(En1)
                                                         : static_cast<QWidget*>(CBfp));
        }
        return;
    }
    // A receipt the printer could not print is refused before anything is written.
    if (SalesFiscalService().Applies(DocKind, OpenMode, CBfi->isChecked())) {
        QStringList rates;
        // The lines are reduced to their different rate labels: ten lines at two rates ask about
        // two.
        for (const TSalesLine& l : Lines->Lines())
            if (!rates.contains(l.NVat)) rates << l.NVat;
        QString error;
        if (!SalesFiscalService().CheckRates(rates, &error)) {
            ShowNotice(error.isEmpty() ? QString("Drukarka fiskalna nie przyjmie tego paragonu")
                                       : error);
            return;
        }
    }
    // The check may have settled on another number than the one shown. It has to be in the fields
    // before the header is gathered, because GatherHeader takes the number and its full form from
    // them.
    if (OpenMode == "N" && checked.number != Enr->value()) {
        const QSignalBlocker b(Enr);
        Enr->setValue(checked.number);
        EnrChange();
    }
    // A receipt without an alias is kept under the tax number. If that is empty too, GatherHeader
    // puts "PARAGON" in its place.
    if (DocKind == "PAR" && Ealias->text().isEmpty()) Ealias->setText(ENIP->text());

    TSalesSaveRequest rq;
    rq.header = GatherHeader();
    rq.header.ID = docId;
    rq.lines = Lines->Lines();
    rq.openMode = OpenMode;
    rq.shownMode = ShownMode;
    rq.finalVariant = FinalInvoiceVariant;
    rq.proformaHidePayment = CBprotp->isChecked() && DocKind == "PRO";
    rq.followRegister = checked.followRegister;
    rq.typedNr = checked.number;
    rq.sourceId = SourceID;
    rq.sourceNrR = SourceNrR;
    rq.cloneKind = CloneKind;
    // The list the opening reported goes before the one the caller had passed.
    rq.sourceIdList = opened_.shownSourceIDList.isEmpty() ? SourceIDList : opened_.shownSourceIDList;
    rq.fromServiceOrder = FromServiceOrder;
    rq.transportSeenInvoice = GetTagValue(ServiceOrderNoSpec, "NRK");
    rq.sourceSeenInvoices = opened_.seenSourceInvoices;
    rq.mergedSourceLines = opened_.mergedSourceLines;
    rq.importedOffers = ImportedOffers;
    rq.importedOrders = ImportedOrders;
    rq.receiptUnpaid = DocKind == "PAR" && !CBzap->isChecked();
    rq.signer = CBou->currentText().trimmed();
    rq.clientResource = CBzasob->currentText().trimmed();
    rq.receiver = Eodeb->text();
    rq.buyerNote = Mk->toPlainText();
    rq.agent = CBak->currentText();
    rq.farmerBank = Erba->text();
    rq.farmerAccount = Ernr->text();
    rq.farmerIdCard = Erdow->text();
    rq.farmerIdDate = Erdn->text();
    rq.farmerIdIssuer = Erprz->text();

    // The payment dialog comes before the write: the payment is part of the one transaction.
    const double paid = RoundTo(2, rq.header.Zap);
    // The dialog is left out in one case, a save by the button with nothing paid. With an amount
    // of 50.00, or with a save by key, the user is asked.
    if (!(withSender && paid == 0)) {
        PaymentDialogInput in;
        in.openMode = OpenMode;
        in.docKind = DocKind;
        in.docId = docId;
        in.docNr = STnrr->text();
        in.currency = DocKind == "PAR" ? CBwalp->currentText() : CBwal->currentText();
        in.clientAlias = Ealias->text();
        in.clientId = ClientID;
        in.clientName = En1->text();
        in.clientStreet = Eul->text();
        in.clientCity = Ekp->text() + " " + Emi->text();
        in.value = VariantRound2(STb->text());
        // A changed document may be worth less than was paid on it: with 100.00 paid and a new
        // value of 80.00 the dialog starts with 80.00.
        in.paid = OpenMode == "E" ? std::min(paid, in.value) : paid;
        in.channel = Edni->value() != 0 ? "b" : "k";
        rq.payment = AskPaymentAtSave(in);
        // The amount the document had on it at the opening is handed over with the payment entered
        // now.
        if (rq.payment) rq.payment->paidBefore = PaidAtOpen;
    }

    // On failure the editor stays open with its draft, the message is shown and the save can be
    // tried again.
    const TSalesSaveResult saved = SaveSalesDocument(rq);
    if (!saved) {
        ShowNotice(saved.error);
        return;
    }
    // Committed: what follows cannot undo the document.
    if (!rq.signer.isEmpty() && (ServerDatabaseMode || Settings().Text("CZYLOG") == "T"))
        CurrentUserSigner = rq.signer;
    Document.header = saved.header;
    // The number is taken from the saved header, since the one written may differ from the one
    // shown.
    STnrr->setText(saved.header.NrR);
    CashReceiptID = saved.cashReceiptId;
    if (saved.signerAdded && dane) dane->LoadSettings();
    // With the draft finished there is nothing left to undo, and the side rows now belong to the
    // saved document.
    Draft.Finish();
    sideRows_.clear();
    if (Fkontrol) Fkontrol->DataChanged = true;
    // The receipt is printed after the document is stored, so a printer that fails leads to a
    // message and not to a lost document.
    if (SalesFiscalService().Applies(DocKind, OpenMode, CBfi->isChecked())) {
        QString error;
        if (!SalesFiscalService().PrintReceipt(docId, &error) && !error.isEmpty())
            ShowNotice(error);
    }
    if (DocKind == "BUF") {
        if (AskYesNo("Rezerwacja została zapisana \rCzy wydrukować ?") == mrYes)
            PrintStockDocument(docId, 0);
    } else if (AskYesNo("Dokument został zapisany \rCzy chcesz go teraz wydrukować ?") == mrYes) {
        ShowPrintDialog(docId, saved.header.NrR, saved.header.RejPar);
    }
    // The margin receipt of a margin-scheme invoice: the margin and its VAT.
    if (DocKind == "RMA" && CBkoVM->isChecked())
        ShowMarginReceipt(docId, saved.header.NrR,
                          RoundTo(2, VariantRound2(STb->text()) - RoundTo(2, saved.header.KoszVM)));
    // The grid is emptied before the form is used again. For a changed document the date returns
    // to today as well, because the next opening passes the date on the form along as the shown
    // one.
    Lines->SetLines({});
    if (OpenMode == "E") DTwy->setDate(QDate::currentDate());
    ClientID.clear();
    CloneNrR.clear();
    CloneKind.clear();
    BuyerMail.clear();
    FromServiceOrder.clear();
    ServiceOrderText.clear();
    closing_ = true;
    done(1);
}

// The print and send dialog of the saved document; a cash receipt posted by this save can print
// its voucher from there.
void TFfaktAddL::ShowPrintDialog(const QString& docId, const QString& number,
                                 const QString& fiscalText) {
    // Without the print window the document is printed directly, so a wish to print is not lost.
    QDialog* d = EnsureForm("TFfaktPDru");
    if (!d) {
        PrintSalesDocument(docId);
        return;
    }
    // Set before the call below, which opens the window for the document.
    d->setProperty("CashVoucherID", CashReceiptID);
    const QString kind = DocKind == "VRR" ? QString("RR") : DocKind;
    // The method is called by its name, so its parameters must be six strings in this order. A
    // differing signature is not noticed by the compiler; the call then fails at run time.
    QMetaObject::invokeMethod(d, "ShowForDocument", Q_ARG(QString, kind), Q_ARG(QString, docId),
                              Q_ARG(QString, number), Q_ARG(QString, BuyerMail),
                              Q_ARG(QString, Ealias->text()), Q_ARG(QString, fiscalText));
}

// The receipt dialog of a saved margin-scheme invoice, given the invoice, its number and the
// margin. The dialog fills itself when it can (Prepare); otherwise its controls are filled here.
void TFfaktAddL::ShowMarginReceipt(const QString& docId, const QString& number, double margin) {
    QDialog* m = EnsureForm("TFfiskMar");
    if (!m) return NotAvailable("Paragon marży (TFfiskMar)");
    m->setProperty("InvoiceId", docId);
    // The call returns false when the dialog has no such method. Its controls are then looked up
    // by name one at a time, and one that is not there is passed over.
    if (!QMetaObject::invokeMethod(m, "Prepare", Q_ARG(QString, docId), Q_ARG(QString, number),
                                   Q_ARG(double, margin))) {
        if (auto* la = m->findChild<QLabel*>("La")) la->setText(" <IMG src=\"idx:0\"> " + number);
        if (auto* dt = m->findChild<QDateEdit*>("DTpar")) dt->setDate(QDate::currentDate());
        // Written with two places and a decimal point, independent of the language settings.
        if (auto* n2 = m->findChild<QLineEdit*>("N2")) n2->setText(QString::number(margin, 'f', 2));
        // The tax is contained in the margin: at a basic rate of 23 percent a margin of 123.00
        // holds 23.00.
        if (auto* v2 = m->findChild<QLabel*>("V2"))
            v2->setText(QString::number(VatFromGross(margin, VatRateBasic), 'f', 2));
        if (auto* mt = m->findChild<QPlainTextEdit*>("Mt"))
            mt->setPlainText("Rozliczenie marży faktury " + number);
    }
    ShowModal(m);
}

void TFfaktAddL::PanMarOpAnchorClick(const QString& code) {
    if (code == "DRROZM") PrintMarginAnnex();
}

// The settlement annex of the edited margin-scheme invoice.
void TFfaktAddL::PrintMarginAnnex() {
    if (Draft.DocId().isEmpty()) return ShowNotice("Nie znaleziono dokumentu");
    PrintMarginSettlement(Draft.DocId(), 1);
}

// Prints the document as it stands, before a save. The printing gets the ID alone, so the fields
// are written to the draft first, and a failed write ends the preview. The button is off while a
// print runs.
void TFfaktAddL::BdruClick() {
    if (!Draft.Active()) return;
    if (!WriteDraftHeaderNow()) return;
    if (DocKind == "BUF" || DocKind == "VRR") {
        Bdru->setEnabled(false);
        PrintStockDocument(Draft.DocId(), 0);
        Bdru->setEnabled(true);
        return;
    }
    // A final invoice with a negative value is printed only after a question, where No is the
    // default.
    if ((DocKind == "VKO" || DocKind == "RKO") && VariantRound2(STb->text()) < 0 &&
        AskYesNoDefaultNo("Wartość faktury końcowej jest < 0. Dodaj do faktury całość transakcji"
                          "\r\rCzy zapisać fakturę końcową z kwotą do zwrotu ?") != mrYes)
        return;
    Bdru->setEnabled(false);
    PrintSalesDocument(Draft.DocId());
    Bdru->setEnabled(true);
}

// ---- payments on the document ----------------------------------------------------------------

// Cash, bank and card exclude each other: a ticked one clears the other two.
void TFfaktAddL::KeepOnePaymentChannel(QCheckBox* ticked) {
    // Unticking a box leaves the other two alone, so it is possible to have none of them ticked.
    if (!ticked->isChecked()) return;
    for (QCheckBox* c : {CBKP, CBbank, CBvisa})
        if (c != ticked) c->setChecked(false);
}

void TFfaktAddL::CBKPClick() { KeepOnePaymentChannel(CBKP); }

void TFfaktAddL::CBbankClick() { KeepOnePaymentChannel(CBbank); }

void TFfaktAddL::CBvisaClick() { KeepOnePaymentChannel(CBvisa); }

void TFfaktAddL::EzapChange() {
    // The box's field colour is its palette's: a style sheet would paint the box through its
    // rules at every amount shown (one a line while the amount follows the totals).
    const QColor field = Ezap->value() != 0 ? PaidAmountColour : palette().color(QPalette::Base);
    QPalette p = Ezap->palette();
    if (p.color(QPalette::Base) == field) return;
    p.setColor(QPalette::Base, field);
    Ezap->setPalette(p);
}

void TFfaktAddL::CBzapClick() {
    // The tick has a meaning for receipts. Ticked, it sets 0 days and the full gross value as
    // paid; unticked, 7 days and nothing paid, with the due date counted from the issue date.
    if (DocKind != "PAR") return;
    const bool paid = CBzap->isChecked();
    {
        // Blocked for a reason beyond repainting: EdniChange sets the days of a receipt to 0,
        // which would undo the 7.
        const QSignalBlocker b(Edni);
        Edni->setValue(paid ? 0 : 7);
    }
    {
        const QSignalBlocker b(DTpl);
        DTpl->setDate(DTwy->date().addDays(Edni->value()));
    }
    {
        const QSignalBlocker b(Ezap);
        Ezap->setValue(paid ? VariantRound2(STb->text()) : 0);
    }
    // The amount comes from the tick and not from typing, so new totals may replace it.
    paidTyped_ = false;
    EzapChange();
}

// Fills the table of payments and works out what is left. The list payments_ keeps the order of
// the rows, because SGwwAnchorClick finds a payment by its row number.
void TFfaktAddL::FillPaymentsList(const QString& docId) {
    Payments->setRowCount(0);
    payments_.clear();
    if (docId.isEmpty()) return;
    if (!LoadDocumentPayments(docId, payments_)) {
        ShowNotice(LastExecError);
        return;
    }
    double sum = 0;
    for (const TDocPayment& p : payments_) {
        auto* amount = new QStandardItem(FormatAmount(p.amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Payments->appendRow({new QStandardItem(p.nrR),
                             new QStandardItem(StoredDateToLongText(p.date)), amount,
                             new QStandardItem("usuń"), new QStandardItem("zmień")});
        sum += p.amount;
    }
    // The gross value less the payments: with 123.00 and payments of 50.00 and 23.00 the rest is
    // 50.00. An overpaid document shows a negative rest, while the amount offered for the next
    // payment stops at 0.
    const double rest = RoundTo(2, VariantRound2(STb->text()) - RoundTo(2, sum));
    Lwdozap->setText(FormatAmount(rest));
    Ewzap->setValue(std::max(0.0, rest));
}

// A payment recorded on the page is a document of its own: cancelling the edit keeps it, so the
// paid amount it wrote becomes part of what the edit started from.
static void KeepPaidAmount(TSalesDraft& draft, TSalesDocument& original, double& paidAtOpen,
                           const QString& table) {
    TSalesHeader now;
    if (!LoadSalesHeader(table, draft.DocId(), now)) return;
    // BkonClick compares the stored header with this copy. Without the new amount and date a
    // payment just recorded would look like an unsaved change, and undoing the edit would bring
    // back the old amount.
    original.header.Zap = now.Zap;
    original.header.Dpl = now.Dpl;
    paidAtOpen = RoundTo(2, now.Zap);
    if (!draft.KeepOriginal(original)) ShowNotice(LastExecError);
}

void TFfaktAddL::BwZapClick() {
    // Records a payment at once, independent of saving the document, which is why it takes the
    // right to change documents and a saved document that is open.
    if (!HasRight(RightS3)) return;
    if (OpenMode != "E" || !Draft.Active()) return;
    const double amount = RoundTo(2, Ewzap->value());
    if (amount <= 0) return;
    // The answer is "OK" or a text for the user. After a success the paid amount becomes part of
    // the starting state, and the list is read again in both cases.
    const QString r = RecordDocumentReceipt(
        DocKind, Draft.DocId(), STnrr->text(), Ealias->text(), ClientID, CBwal->currentText(),
        Rwk->isChecked(), CBwb->currentText(), LbankW->text(), amount,
        QDate::currentDate().toString("yyyyMMdd"));
    if (r != "OK") ShowNotice(r);
    else KeepPaidAmount(Draft, opened_.doc, PaidAtOpen, HeaderTable());
    FillPaymentsList(Draft.DocId());
}

// Changes (Z) or deletes (U) the payment of a row. Cancelling the input or answering No ends the
// method before anything is written.
void TFfaktAddL::SGwwAnchorClick(int row, const QString& code) {
    if (row < 0 || row >= payments_.size() || !Draft.Active()) return;
    if (!HasRight(RightS3)) return;
    // A copy, so the payment stays valid when the list is filled again.
    const TDocPayment p = payments_[row];
    QString r = "OK";
    if (code == "Z") {
        const auto answer = InputBox("Zmiana płatności " + p.nrR, "Wartość wpłaty",
                                     FormatAmount(p.amount));
        if (!answer) return;
        // The typed text is turned into an amount with two places, and the change is booked with
        // today's date.
        r = ChangeDocumentPayment(DocKind, Draft.DocId(), p, VariantRound2(*answer),
                                  QDate::currentDate().toString("yyyyMMdd"));
    } else if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć płatność " + p.nrR + "  na " + FormatAmount(p.amount) +
                              " " + p.currency + " ?") != mrYes)
            return;
        r = DeleteDocumentPayment(DocKind, Draft.DocId(), p);
    }
    if (r != "OK") ShowNotice(r);
    else KeepPaidAmount(Draft, opened_.doc, PaidAtOpen, HeaderTable());
    FillPaymentsList(Draft.DocId());
}

}  // namespace trovela
