/*
 * Drives the exchange of data between the program's database and a PrestaShop database: settings,
 * counters, sending and reading passes, VAT rates and a preview of new orders. The constructor
 * builds the tabs and wires the buttons; showing the window then loads the stored settings into
 * the fields and refreshes the counters. The passes work with what the fields hold at that moment
 * and go through ConnectShop, which opens or reuses the one connection in shop_. Their outcome
 * comes back as a TShopPassResult, which Report writes to the status list. ShowTaxes fills rates_
 * and the VAT grid row for row, and SGsvAnchorClick relies on that match.
 */
#include "exchange/shop/TFPSSklep.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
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
#include "shell/TFOS.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Button;
using named::Edit;

// The caption has to bring the opening bracket, because only the closing one is added here: a
// caption ending in "( " with n = 5 reads "( 5 )", the number in orange.
QString CounterHtml(const QString& image, const QString& caption, qint64 n) {
    return "<IMG src=\"" + image + "\">" + caption + "<FONT color=\"#FF8040\">" + QString::number(n) +
           "</FONT> )";
}

// A chooser opened by its command; what it answers does not matter here.
void RunShopCommand(const QString& code) {
    // Without FOS no command runs, and the caller simply goes on to refresh its counters.
    if (FOS) FOS->RunCommand(code);
}

// Clears only the editable flag, so the cell can still be selected. The grids are views of data
// read elsewhere, and typing into them would change nothing but the display.
QTableWidgetItem* Cell(const QString& text) {
    auto* i = new QTableWidgetItem(text);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

}  // namespace

// Builds the whole window once, with no connection to the shop. The settings fields stay blank and
// the price combo CBrc has no entries until ShowSettings runs, so FieldSettings gives useful
// values only after that.
TFPSSklep::TFPSSklep(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Aktualizacja");
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel(" Wymiana danych ze sklepem internetowym"));
    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    body->addWidget(PageC);

    // ---- the exchange tab
    auto* ex = new QWidget;
    auto* eg = new QGridLayout(ex);
    HLit = new QLabel;
    HLik = new QLabel;
    HLizd = new QLabel;
    HLiz = new QLabel;
    HLit->setObjectName("HLit");
    HLik->setObjectName("HLik");
    HLizd->setObjectName("HLizd");
    HLiz->setObjectName("HLiz");
    auto* BwysTow = Button(this, "BwysTow", "Wybierz pozycje");
    auto* BwysCen = Button(this, "BwysCen", "Tylko wyślij stany i ceny  =>");
    CBzmpoz = new QCheckBox("Wysłać tylko zmienione od ostatniej wysyłki");
    CBzmpoz->setObjectName("CBzmpoz");
    // Read only by BwysCenClick; the other passes do not look at this box.
    CBzmpoz->setChecked(true);
    auto* BwysKli = Button(this, "BwysKli", "Wybierz");
    auto* BwysZdW = Button(this, "AdvGlassButton1", "Wybierz pozycje");
    auto* BWysZd = Button(this, "BWysZd", "Tylko wyślij zdjęcia  =>");
    auto* BsprZam = Button(this, "BsprZam", "Sprawdź");
    auto* Bwz = Button(this, "Bwz", "<=  Tylko wczytaj zamówienia");
    auto* Bwyk = Button(this, "Bwyk", "<=  Wyślij i wczytaj wszystko  =>");
    auto* BcenSI = Button(this, "BcenSI", "Ceny i zdjęcia towarów sklepu");
    eg->addWidget(HLit, 0, 0);
    eg->addWidget(BwysTow, 0, 1);
    eg->addWidget(BwysCen, 0, 2);
    eg->addWidget(CBzmpoz, 1, 0, 1, 3);
    eg->addWidget(HLik, 2, 0);
    eg->addWidget(BwysKli, 2, 1);
    eg->addWidget(HLizd, 3, 0);
    eg->addWidget(BwysZdW, 3, 1);
    eg->addWidget(BWysZd, 3, 2);
    eg->addWidget(HLiz, 4, 0);
    eg->addWidget(BsprZam, 4, 1);
    eg->addWidget(Bwz, 4, 2);
    eg->addWidget(Bwyk, 5, 0, 1, 3);
    eg->addWidget(BcenSI, 6, 0);
    HLp = new QLabel;
    HLs = new QLabel;
    HLp->setObjectName("HLp");
    HLs->setObjectName("HLs");
    auto* pg = new QGroupBox("Baza danych programu");
    (new QVBoxLayout(pg))->addWidget(HLp);
    auto* sg = new QGroupBox("Sklep Internetowy");
    (new QVBoxLayout(sg))->addWidget(HLs);
    eg->addWidget(pg, 0, 3, 3, 1);
    eg->addWidget(sg, 3, 3, 3, 1);
    PageC->addTab(ex, " Wymiana danych ");

    // ---- the settings tab
    auto* st = new QGroupBox("Parametry połączenia PrestaShop");
    auto* sf = new QFormLayout(st);
    Ek = Edit(this, "Ek");
    Eh = Edit(this, "Eh");
    Eh->setEchoMode(QLineEdit::Password);
    CBpok = new QCheckBox("Pokaż litery");
    CBpok->setObjectName("CBpok");
    Es = Edit(this, "Es");
    Eb = Edit(this, "Eb");
    Eport = Edit(this, "Eport");
    Epref = Edit(this, "Epref");
    EIDj = Edit(this, "EIDj");
    Esv = Edit(this, "Esv");
    Ekey = Edit(this, "Ekey");
    Ekey->setEchoMode(QLineEdit::Password);
    Eas = Edit(this, "Eas");
    Eaa = Edit(this, "Eaa");
    CBm = new QComboBox;
    CBm->setObjectName("CBm");
    CBrc = new QComboBox;
    CBrc->setObjectName("CBrc");
    CBnaz = new QComboBox;
    CBnaz->setObjectName("CBnaz");
    CBnaz->addItems({"z Nazwy towaru", "z Opisu towaru"});
    sf->addRow("Konto", Ek);
    sf->addRow("Hasło", Eh);
    sf->addRow("", CBpok);
    sf->addRow("Serwer", Es);
    sf->addRow("Baza", Eb);
    sf->addRow("Port", Eport);
    sf->addRow("Prefix bazy", Epref);
    sf->addRow("ID języka (PL) w sklepie  domyślnie ( 2 )", EIDj);
    sf->addRow("Stawka VAT podstawowa  domyślnie ( 23% )", Esv);
    sf->addRow("Klucz generowania hasła", Ekey);
    sf->addRow("Strona sklepu", Eas);
    sf->addRow("Strona panelu administr.", Eaa);
    sf->addRow("Magazyn sklepu", CBm);
    sf->addRow("Cena sprzedaży w sklepie", CBrc);
    sf->addRow("Nazwa w sklepie", CBnaz);
    auto* sb = new QHBoxLayout;
    auto* Bzap = Button(this, "Bzap", "Zapisz parametry");
    auto* Btest = Button(this, "Btest", "Testuj połączenie");
    auto* Blang = Button(this, "Blang", "Wczytaj domyślne wartości");
    auto* Lwww = new TLinkLabel(HtmlLink("WWWS", "Pokaż") + " sklep, " + HtmlLink("PANA", "Pokaż") +
                                " panel administracyjny");
    Lwww->setObjectName("Lwww");
    sb->addWidget(Bzap);
    sb->addWidget(Btest);
    sb->addWidget(Blang);
    sf->addRow(sb);
    sf->addRow(Lwww);
    PageC->addTab(st, " Parametry połączenia ");

    // ---- manual control
    HLd = new TLinkLabel;
    HLd->setObjectName("HLd");
    // HLd must exist by now, because ShowLinksText writes straight into it.
    ShowLinksText();
    auto* md = new QWidget;
    (new QVBoxLayout(md))->addWidget(HLd);
    PageC->addTab(md, " Ręczne sterowanie wysyłaniem ");

    // ---- VAT rates
    auto* vt = new QWidget;
    auto* vg = new QGridLayout(vt);
    SGsv = new QTableWidget(0, 5);
    SGsv->setObjectName("SGsv");
    SGsv->setHorizontalHeaderLabels({"Stawka", "Procent", "ID sklepu", "", ""});
    // Columns 3 and 4 carry the rate's own id and its shop id as loaded; they are there for the
    // program and not for the user.
    SGsv->setColumnHidden(3, true);
    SGsv->setColumnHidden(4, true);
    SGsvS = new QTableWidget(0, 3);
    SGsvS->setObjectName("SGsvS");
    SGsvS->setHorizontalHeaderLabels({"Stawka", "Procent", "ID sklepu"});
    auto* BreadSV = Button(this, "BreadSV", "Wczytaj Stawki VAT ze sklepu");
    auto* svLinks = new TLinkLabel(HtmlLink("ZSV", "zmień") + " | " + HtmlLink("DSV", "dodaj do sklepu") +
                                   " | " + HtmlLink("ESV", "zmień w sklepie"));
    svLinks->setObjectName("SGsvLinks");
    vg->addWidget(new QLabel("W programie"), 0, 0);
    vg->addWidget(new QLabel("W sklepie"), 0, 1);
    vg->addWidget(SGsv, 1, 0);
    vg->addWidget(SGsvS, 1, 1);
    vg->addWidget(svLinks, 2, 0);
    vg->addWidget(BreadSV, 2, 1);
    PageC->addTab(vt, "Stawki VAT");

    // ---- orders
    auto* zt = new QWidget;
    auto* zg = new QVBoxLayout(zt);
    auto* zb = new QHBoxLayout;
    CBr = new QComboBox;
    CBr->setObjectName("CBr");
    auto* Bzami = Button(this, "Bzami", "Pokaż nowe zamówienia w sklepie");
    zb->addWidget(new QLabel("Rejestr"));
    zb->addWidget(CBr);
    zb->addWidget(Bzami);
    zg->addLayout(zb);
    SGz = new QTableWidget(0, 7);
    SGz->setObjectName("SGz");
    SGz->setHorizontalHeaderLabels({"Nr", "Data", "Firma", "Klient", "eMail", "Wartość", "Płatność"});
    zg->addWidget(SGz);
    PageC->addTab(zt, "Zamówienia");

    LBstat = new QListWidget;
    LBstat->setObjectName("LBstat");
    LBstat->setMaximumHeight(90);
    body->addWidget(LBstat);
    PBar = new QProgressBar;
    PBar->setObjectName("PBar");
    PBar->setRange(0, 100);
    body->addWidget(PBar);
    auto* bottom = new QHBoxLayout;
    auto* Binf = Button(this, "Binf", "Pomoc");
    auto* Bkon = Button(this, "Bkon", "   Zakończ");
    bottom->addWidget(Binf);
    bottom->addStretch();
    bottom->addWidget(Bkon);
    body->addLayout(bottom);

    // The chooser can change what is marked for sending, so the counters are read again once the
    // command returns. The two buttons below follow the same pattern.
    connect(BwysTow, &QPushButton::clicked, this, [this] {
        RunShopCommand("TOWARPS");
        ShowCounters();
    });
    connect(BwysZdW, &QPushButton::clicked, this, [this] {
        RunShopCommand("TOWARPS");
        ShowCounters();
    });
    connect(BwysKli, &QPushButton::clicked, this, [this] {
        RunShopCommand("TOWARPSK");
        ShowCounters();
    });
    connect(BcenSI, &QPushButton::clicked, this, [this] {
        // EnsureForm is asked only for a registered form. When there is none, nothing opens and
        // only the counters are refreshed.
        if (QDialog* d = IsFormRegistered("TFtowarSI") ? EnsureForm("TFtowarSI") : nullptr) ShowModal(d);
        ShowCounters();
    });
    connect(BwysCen, &QPushButton::clicked, this, &TFPSSklep::BwysCenClick);
    connect(BWysZd, &QPushButton::clicked, this, &TFPSSklep::BWysZdClick);
    connect(BsprZam, &QPushButton::clicked, this, &TFPSSklep::BsprZamClick);
    connect(Bwz, &QPushButton::clicked, this, &TFPSSklep::BwczziClick);
    connect(Bwyk, &QPushButton::clicked, this, &TFPSSklep::BwykClick);
    connect(Bzap, &QPushButton::clicked, this, &TFPSSklep::BzapClick);
    connect(Btest, &QPushButton::clicked, this, &TFPSSklep::BtestClick);
    connect(Blang, &QPushButton::clicked, this, &TFPSSklep::BlangClick);
    connect(CBpok, &QCheckBox::toggled, this, &TFPSSklep::CBpokClick);
    connect(HLd, &TLinkLabel::LinkClicked, this, &TFPSSklep::HLdAnchorClick);
    // "DSV" has two meanings: sent to HLdAnchorClick it reads the rates through ShowTaxes, while
    // from the links under the grid it reaches SGsvAnchorClick and creates a tax in the shop. Do
    // not merge the two handlers without renaming one of the codes.
    connect(BreadSV, &QPushButton::clicked, this, [this] { HLdAnchorClick("DSV"); });
    // The row is taken at the moment of the click. With no current row it is -1, which
    // SGsvAnchorClick turns away.
    connect(svLinks, &TLinkLabel::LinkClicked, this,
            [this](const QString& code) { SGsvAnchorClick(code, SGsv->currentRow()); });
    connect(Bzami, &QPushButton::clicked, this, &TFPSSklep::BzamiClick);
    // Any code other than "WWWS" leads to the administration address. The address comes from the
    // field, so it can be tried before it is saved; an empty one opens nothing.
    connect(Lwww, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        const QString a = code == "WWWS" ? Eas->text() : Eaa->text();
        if (!a.isEmpty()) LStart(a);
    });
    connect(Binf, &QPushButton::clicked, this, [] { LStart("https://www.prestashop.com/"); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);

    // The register of the shop's orders.
    if (dane) {
        dane->FillDictionaryCombo(CBm, "MG");
        dane->FillRegisterCombo(CBr, "ZAS");
        if (CBr->count() == 0) {
            dane->EnsureDocumentRegister("ZAS", "ZAS");
            CBr->addItem("ZAS");
        }
    }
    if (CBr->count() >= 1) CBr->setCurrentIndex(0);
    // Zeros stand here until the first real count. ShowCounters replaces the first three, while
    // the order counter HLiz changes only in BsprZamClick, since counting orders needs the shop
    // connection.
    HLit->setText(CounterHtml("idx:23", " Pozycji kartoteki do wysłania  ( ", 0));
    HLik->setText(CounterHtml("idx:21", " Klientów do wysłania  ( ", 0));
    HLizd->setText(CounterHtml("idx:84", "  Zdjęć do wysłania  ( ", 0));
    HLiz->setText(CounterHtml("idx:29", " Zamówień do wczytania  ( ", 0));
}

TFPSSklep::~TFPSSklep() = default;

// Each pair is a command code and its visible text. The codes must match those tested in
// HLdAnchorClick: a code it does not know would connect to the shop and then do nothing.
void TFPSSklep::ShowLinksText() {
    const QList<std::pair<QString, QString>> links = {
        {"CZGR", "Czyść Grupy w sklepie"},
        {"WGR", "Wyślij wszystkie Grupy do sklepu"},
        {"AGR", "Aktualizuj normalnie Grupy"},
        {"CZPR", "Czyść Produkty w sklepie"},
        {"WPR", "Wyślij wszystkie Produkty do sklepu"},
        {"APR", "Aktualizuj normalnie Produkty"},
        {"INETT", "Zaznacz wszystkie produkty w Kartotece jako sklepowe"},
        {"CZKL", "Czyść Klientów w sklepie"},
        {"WKL", "Wyślij Klientów do sklepu"},
        {"AKL", "Aktualizuj normalnie Klientów"}};
    QString html;
    for (const auto& [code, text] : links) html += HtmlLink(code, text) + "<br>";
    HLd->setText(html);
}

// The stored settings are loaded each time the window is shown, so edits that were not saved give
// way to the stored values.
void TFPSSklep::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ShowSettings();
    ShowCounters();
}

void TFPSSklep::closeEvent(QCloseEvent* e) {
    // The connection is not kept while the window is closed; the next ConnectShop has to open it
    // again.
    shop_.Close();
    QDialog::closeEvent(e);
}

// Collects the fields as they stand, saved or not, so a pass uses an address or password that has
// only just been typed. The price level and name source are combo positions counted from 0, so the
// order of the entries in those combos is part of the stored data.
TShopSettings TFPSSklep::FieldSettings() const {
    TShopSettings s;
    s.account = Ek->text();
    s.password = Eh->text();
    s.server = Es->text();
    s.database = Eb->text();
    s.port = Eport->text();
    s.prefix = Epref->text();
    s.languageId = EIDj->text();
    s.basicVat = Esv->text();
    s.key = Ekey->text();
    s.shopAddress = Eas->text();
    s.adminAddress = Eaa->text();
    s.warehouse = CBm->currentText();
    s.priceLevel = CBrc->currentIndex();
    s.nameSource = CBnaz->currentIndex();
    return s;
}

// Fills the fields from the stored settings and replaces values the combos cannot show. It must
// run before FieldSettings is used, which is why LoadShopOrders calls it itself.
void TFPSSklep::ShowSettings() {
    const TShopSettings s = LoadedShopSettings();
    // The list is rebuilt on each call; without the clear, a second showing would add the four
    // price names again.
    CBrc->clear();
    CBrc->addItems({PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name});
    Ek->setText(s.account);
    Eh->setText(s.password);
    Es->setText(s.server);
    Eb->setText(s.database);
    // 3306 is the usual MySQL port. It is only put in the field here and reaches the stored
    // settings when the parameters are saved.
    Eport->setText(s.port.isEmpty() ? QStringLiteral("3306") : s.port);
    Epref->setText(s.prefix);
    Ekey->setText(s.key);
    EIDj->setText(s.languageId);
    Esv->setText(s.basicVat);
    // A stored warehouse that is not in the list leaves the combo's selection as it was.
    const int mag = CBm->findText(s.warehouse);
    if (mag >= 0) CBm->setCurrentIndex(mag);
    // Only 0 to 3 are valid positions for the four price names: a stored 3 selects the fourth,
    // while 4 or -1 falls back to the first. The name source works alike, with everything except 1
    // treated as 0.
    CBrc->setCurrentIndex(s.priceLevel >= 0 && s.priceLevel <= 3 ? s.priceLevel : 0);
    CBnaz->setCurrentIndex(s.nameSource == 1 ? 1 : 0);
    Eas->setText(s.shopAddress);
    Eaa->setText(s.adminAddress);
    // This panel shows the stored warehouse and server, but the price name comes from the combo
    // and therefore already reflects the fallback above.
    HLp->setText("Firma:<BR><b>" + HtmlText(CurrentFirmName) + "</b><BR><BR>Magazyn:<BR><b>" +
                 HtmlText(s.warehouse) + "</b><BR><BR>Cena:<BR><b>" + HtmlText(CBrc->currentText()) +
                 "</b>");
    HLs->setText("Sklep:<BR><b>" +
                 (s.server.isEmpty() ? QString("<FONT COLOR=\"#000099\">( nie zdefiniowano )</FONT>")
                                     : HtmlText(s.server)) +
                 "</b><BR><BR>ID Języka w sklepie:<BR><b>" + HtmlText(s.languageId) + "</b><BR><BR>");
}

// Counts work waiting on the program's side and needs no shop connection, so it can run on every
// show and after each chooser.
void TFPSSklep::ShowCounters() {
    const TShopCounters c = CountShopWork();
    HLit->setText(CounterHtml("idx:23", " Pozycji kartoteki do wysłania  ( ", c.goods));
    HLik->setText(CounterHtml("idx:21", " Klientów do wysłania  ( ", c.clients));
    HLizd->setText(CounterHtml("idx:84", "  Zdjęć do wysłania  ( ", c.photos));
}

void TFPSSklep::CBpokClick() {
    Eh->setEchoMode(CBpok->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

// Saves all the fields together, not just the one last changed. Success is silent; only a failure
// brings a notice.
void TFPSSklep::BzapClick() {
    if (!SaveShopSettings(FieldSettings())) ShowNotice("Nie zapisano parametrów sklepu: " + LastExecError);
}

// Gate for work on the shop: callers leave at once on false, and the reason has already been shown
// here. It compares the current fields with connected_, the settings of the last successful
// opening.
bool TFPSSklep::ConnectShop() {
    const TShopSettings s = FieldSettings();
    // Only the six values that decide the connection count. Changing the port from 3306 to 3307
    // opens a new connection, while a new price level or shop address keeps the present one.
    if (shop_.IsOpen() && s.account == connected_.account && s.server == connected_.server &&
        s.database == connected_.database && s.port == connected_.port &&
        s.password == connected_.password && s.prefix == connected_.prefix)
        return true;
    QString error;
    if (!shop_.Open(s, &error)) {
        ShowNotice("Błąd połączenia z bazą\r" + error);
        return false;
    }
    // Remembered only after a successful opening, so failed settings are never taken for the
    // connected ones.
    connected_ = s;
    return true;
}

// Tries the fields on a separate, short-lived connection. The window's own connection is closed
// first, so the next pass opens afresh whatever the outcome of the test.
void TFPSSklep::BtestClick() {
    if (Ek->text().isEmpty()) return ShowNotice("Nie ustawiono parametrów połączenia ze sklepem");
    shop_.Close();
    QString error;
    TShopDb test;
    if (test.Open(FieldSettings(), &error)) {
        test.Close();
        ShowNotice("Połączono pomyślnie z bazą");
    } else {
        ShowNotice("Błąd połączenia z bazą\r" + error);
    }
}

// Looks up default values in the shop in two independent steps: the id of the Polish language,
// then the shop tax with the basic VAT rate. Refusing the first offer does not stop the second,
// and nothing is stored without a yes.
void TFPSSklep::BlangClick() {
    if (!ConnectShop()) return;
    const QVariant lang =
        shop_.Value("SELECT id_lang FROM " + shop_.T("lang") + " WHERE iso_code = 'pl'");
    if (lang.isValid() &&
        AskYesNoDefaultNo("ID języka polskiego w sklepie to " + lang.toString() +
                          "\r\r Zapisać w parametrach ?") == 1) {
        // The field is filled before saving because BzapClick stores what the fields hold.
        EIDj->setText(lang.toString());
        BzapClick();
    }
    TDataSet ds;
    // The tax is offered only when the basic rate has an entry that is not annulled and its F2 is
    // still 0. A failed query, a missing entry or a nonzero F2 ends the method quietly, which
    // keeps an existing value from being replaced.
    if (!OpenQuery(ds, "SELECT ID, F2 FROM " + Tab("defs") +
                           " WHERE Pole = 'SV' AND Nazw = ? AND Anul <> 'T'",
                   {VatLabelBasic}) ||
        ds.Eof() || VariantToInt(ds.Field("F2")) != 0)
        return;
    // The id is copied out before the dataset is closed, because it is needed for the link below.
    const QString id = ds.Str("ID");
    ds.Close();
    const QVariant tax =
        shop_.Value("SELECT id_tax FROM " + shop_.T("tax") + " WHERE rate = ?", {VatRateBasic});
    if (tax.isValid() && AskYesNoDefaultNo("Przypisać stawkę " + VatLabelBasic + " ?") == 1)
        LinkVatRate(id, tax.toLongLong());
}

// Handed to the passes as their progress callback, with percent on the bar's scale of 0 to 100.
// Processing events lets the bar repaint while a pass holds the main thread. The answer is true on
// every call, so this window does not ask a pass to stop.
bool TFPSSklep::Progress(int percent) {
    PBar->setValue(percent);
    QApplication::processEvents();
    return true;
}

// Adds to the status list without clearing it, so several passes in a row can be read together. A
// pass with 12 sent items gives "Produkty: 12", followed by its problems, each indented on a line
// of its own. Problems alone stay in the list; a notice appears only when the result is not ok.
void TFPSSklep::Report(const QString& what, const TShopPassResult& r) {
    LBstat->addItem(what + ": " + QString::number(r.sent));
    for (const QString& p : r.problems) LBstat->addItem("  " + p);
    if (!r.ok()) ShowNotice(r.error);
}

void TFPSSklep::SendCategoriesClick() {
    if (!ConnectShop()) return;
    Report("Grupy", SendCategories(shop_, FieldSettings()));
}

// The connection is settled before the busy cursor goes on, so the early return cannot leave the
// cursor busy. The same order is kept in the price and photo passes.
void TFPSSklep::SendGoodsClick() {
    if (!ConnectShop()) return;
    BusyCursorOn();
    PBar->setValue(0);
    const TShopPassResult r = SendGoods(shop_, FieldSettings(), [this](int p) { return Progress(p); });
    // The cursor goes back to normal before Report, because Report may open a notice that waits
    // for the user.
    BusyCursorOff();
    Report("Produkty", r);
}

void TFPSSklep::BwysCenClick() {
    if (!ConnectShop()) return;
    BusyCursorOn();
    PBar->setValue(0);
    // With the box ticked, the pass is asked for only what changed since the last sending;
    // unticked, it is asked for everything.
    const TShopPassResult r = SendPricesAndStock(shop_, FieldSettings(), CBzmpoz->isChecked(),
                                                 [this](int p) { return Progress(p); });
    BusyCursorOff();
    Report("Stany i ceny", r);
    ShowCounters();
}

void TFPSSklep::SendCustomersClick() {
    if (!ConnectShop()) return;
    PBar->setValue(0);
    Report("Klienci", SendCustomers(shop_, FieldSettings(), [this](int p) { return Progress(p); }));
}

// Runs from the button, from the full exchange and from LoadShopOrders. The orders go to the
// register chosen in CBr, which the constructor has filled.
void TFPSSklep::BwczziClick() {
    if (!ConnectShop()) return;
    const TShopPassResult r =
        ReadShopOrders(shop_, CBr->currentText(), [this](int p) { return Progress(p); });
    Report("Zamówienia", r);
    // For this pass the sent field holds the number of orders read in, not sent out.
    ShowNotice("Zakończono wczytywanie\r\rliczba wczytanych zamówień=" + QString::number(r.sent));
}

void TFPSSklep::BWysZdClick() {
    // Checked before connecting, so a missing shop address costs no connection attempt. An address
    // of spaces alone counts as missing.
    if (Eas->text().trimmed().isEmpty())
        return ShowNotice("Należy zdefiniować adres sklepu w Parametrach Połączenia");
    if (!ConnectShop()) return;
    // The folder is ensured before PhotoFolder is handed to the pass.
    if (dane) dane->EnsurePhotoFolder();
    BusyCursorOn();
    PBar->setValue(0);
    const TShopPassResult r =
        SendPhotos(shop_, FieldSettings(), PhotoFolder, [this](int p) { return Progress(p); });
    BusyCursorOff();
    Report("Zdjęcia", r);
    ShowCounters();
}

// Runs the passes one after another. Each checks the connection and reports by itself and returns
// nothing, so a failed step does not hold back the next. From the second step on, ConnectShop
// normally finds the connection already open.
void TFPSSklep::BwykClick() {
    SendCategoriesClick();
    SendGoodsClick();
    SendCustomersClick();
    BwczziClick();
    BWysZdClick();
    ShowCounters();
}

// Only a preview: the rows are shown in the grid and no order is entered in a register. The grid
// is emptied first, so after a failed connection it does not show orders from an earlier reading.
void TFPSSklep::BzamiClick() {
    SGz->setRowCount(0);
    if (!ConnectShop()) return;
    QList<TShopOrderRow> orders;
    if (!ReadNewShopOrders(shop_, LastShopOrderRead(), &orders)) return ShowNotice(shop_.LastError);
    for (const TShopOrderRow& o : orders) {
        const int r = SGz->rowCount();
        SGz->insertRow(r);
        SGz->setItem(r, 0, Cell(QString::number(o.id)));
        // Keeps the first 16 characters, which drops the seconds: "2024-05-01 12:30:45" becomes
        // "2024-05-01 12:30".
        SGz->setItem(r, 1, Cell(o.date.left(16)));
        SGz->setItem(r, 2, Cell(o.company + "\r" + o.address2));
        SGz->setItem(r, 3, Cell(o.firstname + " " + o.lastname + "\r" + o.email));
        SGz->setItem(r, 4, Cell(o.email));
        SGz->setItem(r, 5, Cell(FormatAmount(o.total) + "\r\rWartość dostawy " + FormatAmount(o.shipping)));
        SGz->setItem(r, 6, Cell(o.payment));
    }
}

// The order numbers are padded before the count is taken. A failure there is shown but does not
// prevent the count, which starts from the last order read.
void TFPSSklep::BsprZamClick() {
    if (!PadShopOrderNumbers()) ShowNotice(LastExecError);
    if (!ConnectShop()) return;
    HLiz->setText(CounterHtml("idx:29", " Zamówień do wczytania  ( ",
                              CountNewShopOrders(shop_, LastShopOrderRead())));
}

// Deletes one kind of record from the shop. The checks run from cheapest to most costly: user
// level, connection, row count, confirmation. Nothing is deleted before the user has seen how many
// rows are concerned.
void TFPSSklep::ClearShop(ShopClear what) {
    if (CurrentUserLevel < 3) return ShowNotice("Czyszczenie danych sklepu wymaga uprawnień poziomu 3");
    if (!ConnectShop()) return;
    const qint64 n = CountShopRows(shop_, what);
    const QString kind = what == ShopClear::Categories ? "kategorii"
                         : what == ShopClear::Products ? "produktów"
                                                       : "klientów";
    // No is the default answer, and anything other than 1 leaves the shop untouched.
    if (AskYesNoDefaultNo("Usunąć ze sklepu wszystkie rekordy " + kind + " ( " + QString::number(n) +
                          " ) ?") != 1)
        return;
    if (!ClearShopRows(shop_, what)) return ShowNotice(shop_.LastError);
    ShowNotice("Wykonano");
}

// Dispatches the links of the manual control tab by their code. The codes answered first either
// connect by themselves or need no shop; the three "send all" codes at the end share the
// connection made here.
void TFPSSklep::HLdAnchorClick(const QString& code) {
    const QString address = NormalisedAdminAddress(Eaa->text());
    // A changed address is put in the field and saved at once, and since BzapClick stores every
    // field, other unsaved edits are stored with it.
    if (address != Eaa->text()) {
        Eaa->setText(address);
        BzapClick();
    }
    // Read after the address correction, so that the passes below get the corrected address.
    const TShopSettings s = FieldSettings();
    if (code == "CZGR") return ClearShop(ShopClear::Categories);
    if (code == "CZPR") return ClearShop(ShopClear::Products);
    if (code == "CZKL") return ClearShop(ShopClear::Customers);
    if (code == "AGR") return SendCategoriesClick();
    if (code == "APR") return SendGoodsClick();
    if (code == "AKL") return SendCustomersClick();
    if (code == "DSV") return ShowTaxes();
    if (code == "INETT") {
        // The update runs only after a yes, and the notice appears only when the update fails. It
        // touches the program's own goods table, so no shop connection is needed, and it skips
        // annulled rows.
        if (AskYesNoDefaultNo("Zaznaczyć wszystkie produkty jako sklepowe ?") == 1 &&
            !ExecSql("UPDATE " + Tab("towary") + " SET iNET = 'T', Akt = 'T' WHERE Anul <> 'T'"))
            ShowNotice(LastExecError);
        return ShowCounters();
    }
    if (!ConnectShop()) return;
    if (code == "WGR") Report("Grupy", SendAllCategories(shop_, s));
    if (code == "WPR") Report("Produkty", SendAllGoods(shop_, s, [this](int p) { return Progress(p); }));
    if (code == "WKL") Report("Klienci", SendAllCustomers(shop_, s, [this](int p) { return Progress(p); }));
}

// Reloads both VAT grids. The firm's rates are listed even when the shop cannot be reached; in
// that case only the shop's grid stays empty.
void TFPSSklep::ShowTaxes() {
    SGsv->setRowCount(0);
    SGsvS->setRowCount(0);
    if (ConnectShop()) {
        QList<TShopTax> taxes;
        if (ReadShopTaxes(shop_, VariantToInt(EIDj->text()), &taxes))
            for (const TShopTax& t : taxes) {
                const int r = SGsvS->rowCount();
                SGsvS->insertRow(r);
                SGsvS->setItem(r, 0, Cell(t.name));
                SGsvS->setItem(r, 1, Cell(VariantToSqlNumber(t.rate)));
                SGsvS->setItem(r, 2, Cell(QString::number(t.id)));
            }
    }
    if (!ReadFirmVatRates(Esv->text(), &rates_)) return ShowNotice(LastExecError);
    // Grid rows are added in the order of rates_, so row 0 is rates_[0] and so on. SGsvAnchorClick
    // finds the rate by row number, and sorting the grid or adding other rows would make it change
    // the wrong rate.
    for (const TFirmVatRate& v : rates_) {
        const int r = SGsv->rowCount();
        SGsv->insertRow(r);
        SGsv->setItem(r, 0, Cell(v.label));
        SGsv->setItem(r, 1, Cell(VariantToSqlNumber(v.rate)));
        // A shop id of 0 means the rate is not linked and is shown as an empty cell.
        SGsv->setItem(r, 2, Cell(v.shopId ? QString::number(v.shopId) : QString()));
        SGsv->setItem(r, 3, Cell(v.id));
        SGsv->setItem(r, 4, Cell(v.shopId ? QString::number(v.shopId) : QString()));
    }
}

// Acts on the rate in the given row. "ZSV" changes only the program's link to a shop tax and works
// without a connection; "DSV" and "ESV" write to the shop and then reload both grids.
void TFPSSklep::SGsvAnchorClick(const QString& anchor, int row) {
    if (row < 0 || row >= rates_.size()) return;
    // A copy is taken because ShowTaxes refills rates_.
    const TFirmVatRate v = rates_[row];
    if (anchor == "ZSV") {
        const auto typed = InputBox("Stawka VAT " + v.label, "Podaj ID sklepu", QString());
        if (!typed) return;
        // Text that is not a whole number, 0 and negative numbers are refused: "7" is accepted,
        // "0" is not. Cancelling the box has already ended the method.
        const auto n = ParseTypedWhole(*typed);
        if (!n || *n <= 0) return ShowNotice("Podaj liczbę większą od 0");
        if (!LinkVatRate(v.id, *n)) return ShowNotice(LastExecError);
        // The cell and rates_ are changed together, so that a following "ESV" on this row uses the
        // new id without a reload.
        SGsv->setItem(row, 2, Cell(QString::number(*n)));
        rates_[row].shopId = *n;
        return;
    }
    if (!ConnectShop()) return;
    if (anchor == "DSV") {
        // A negative result means the tax was not created; the reason is then in shop_.LastError.
        if (CreateShopTax(shop_, VariantToInt(EIDj->text()), v.id, v.rate) < 0)
            return ShowNotice(shop_.LastError);
        return ShowTaxes();
    }
    if (anchor == "ESV") {
        // Without a linked shop id there is no tax in the shop to update.
        if (v.shopId <= 0) return ShowNotice("Ta stawka nie jest połączona ze stawką w sklepie");
        if (!UpdateShopTax(shop_, v.shopId, v.rate)) return ShowNotice(shop_.LastError);
        return ShowTaxes();
    }
}

// The window may not have been shown, so showEvent may not have filled the fields. They are loaded
// here first, because ConnectShop reads its account and server from them.
void TFPSSklep::LoadShopOrders() {
    ShowSettings();
    if (Ek->text().isEmpty()) return ShowNotice("Nie zdefiniowano Konta sklepu");
    BwczziClick();
}

}  // namespace trovela
