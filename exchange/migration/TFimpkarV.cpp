/*
 * Runs the migration wizard: it connects to the older program's database, imports the firm's own
 * data, then the rest one import at a time or in a full run, and can also clear some tables. A
 * short code such as IMPTOW ties the parts together: it is the link's target, the key of links_
 * and captions_, and what RunImport uses to choose the import. RunImport opens the older database,
 * sets busy_, calls the import with the callback from Progress, then closes the database and
 * reports the result. That callback processes window events while an import runs, so clicks still
 * arrive then; busy_ keeps them from starting a second import, and CancelRequested carries a wish
 * to stop into the running one.
 */
#include "exchange/migration/TFimpkarV.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/forms/LinkLabel.h"
#include "exchange/migration/LegacySchema.h"
#include "exchange/migration/LegacySource.h"
#include "shell/Commands.h"
#include "shell/DesktopQueries.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// One link of step 3. The name becomes the label's object name and selects the member that points
// to it; the code is what a click delivers. Both captions hold Polish letters, so they must be
// read as UTF-8, while name and code are plain ASCII.
struct LinkDef {
    const char* name;
    const char* code;
    const char* caption;
    const char* doneCaption;
};
// The step-3 links; after its import a link shows the done picture and its done caption.
const LinkDef kLinks[] = {
    {"HLt", "IMPTOW", "Import towarów", "Import towarów"},
    {"HLk", "IMPKLI", "Import klientów", "Import klientów"},
    {"HLu", "IMPUZY", "Import użytkowników", "Import użytkowników"},
    {"HLd", "IMPDEF", "Import słowników", "Import słowników"},
    {"HLf", "IMPFAK", "Import faktur", "Import faktur"},
    {"HLs", "IMPSPE", "Import pozycji faktur", "Import specyfikacji"},
    {"HLdok", "IMPDOK", "Import dokumentów magazynowych", "Import dokumentów"},
    {"HLzakup", "IMPZAK", "Import zakupów", "Import zakupów"},
    {"HLcykl", "IMPCYK", "Import faktur cyklicznych", "Import faktur cyklicznych"},
    {"HLprz", "IMPCYK", "Import pozycji faktur cyklicznych", "Import pozycji faktur cyklicznych"},
    {"HLgrd", "IMPGRD", "Import drzewa grup", "Import drzewa grup"},
    {"HTMLabel1", "IMPBUF", "Import rezerwacji", "Import rezerwacji"},
    {"HLo", "IMPOF", "Import ofert", "Import ofert"},
    {"HLaspec", "AKTSPEC", "Akturalizacja struktury bazy", "Akturalizacja struktury bazy"},
};

// The imports of the full run, in their order.
const char* const kFullRun[] = {"IMPTOW", "IMPKLI", "IMPUZY", "IMPDEF", "IMPFAK",
                                "IMPSPE", "IMPDOK", "IMPZAK", "IMPCYK", "IMPGRD"};

// Gives the name used in notices and in the status line. The first row with the code wins, so
// IMPCYK, which has two rows, is named "Import faktur cyklicznych". IMPPRZ has no row and is named
// separately; an unknown code comes back unchanged.
QString ImportName(const QString& code) {
    for (const LinkDef& l : kLinks)
        if (code == QLatin1String(l.code)) return QString::fromUtf8(l.caption);
    if (code == "IMPPRZ") return "Import przelewów";
    return code;
}

}  // namespace

// The name comes from the ini file, with "Faktura" when the entry is empty. The constructor builds
// its labels from it, so a changed entry shows only in a newly created dialog.
QString TFimpkarV::OlderProgramName() {
    const QString n = LMDIni().ReadString("INSTALACJA", "MIGNAZWA");
    return n.isEmpty() ? QString("Faktura") : n;
}

QString TFimpkarV::LinkPicture(bool done) {
    return done ? QString(":/icons/tango/16x16/emblems/emblem-favorite.png")
                : QString(":/icons/tango/16x16/actions/go-next.png");
}

// The code goes into the href as it is and must stay plain text without quotes; only the caption
// passes through HtmlText. The constructor and MarkDone both build links here, so a finished link
// differs just in picture and caption.
QString TFimpkarV::LinkText(const QString& code, const QString& caption, bool done) {
    return "<a href=\"" + code + "\"><IMG src=\"" + LinkPicture(done) + "\"> " +
           HtmlText(caption) + "</a>";
}

// Builds the three steps, the clearing links and the progress row, then connects the signals.
// Nothing is read from the firm's tables here; FormShow does that when the dialog is shown.
TFimpkarV::TFimpkarV(QWidget* parent) : QDialog(parent) {
    setObjectName("TFimpkarV");
    setWindowTitle("Import");
    auto* top = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    auto* ltitle = new QLabel("Import z programu " + OlderProgramName());
    ltitle->setObjectName("Ltitle");
    title->addWidget(ltitle, 1);
    SBkon = new QPushButton("   Zakończ");
    SBkon->setObjectName("SBkon");
    title->addWidget(SBkon);
    top->addLayout(title);

    auto* step1 = new QGroupBox("Krok 1.  Wskaż bazę programu " + OlderProgramName());
    auto* g1 = new QGridLayout(step1);
    // RL, RS and RODBC share the group box as parent, so Qt keeps them mutually exclusive.
    // ConnectLegacyDatabase relies on this when it reads the route from them.
    RL = new QRadioButton("Baza lokalna  (ścieżka do pliku bazy danych  FAKT.MDB)");
    RL->setObjectName("RL");
    RL->setChecked(true);
    Ebaza = new QLineEdit;
    Ebaza->setObjectName("Ebaza");
    Bw = new QPushButton("...");
    Bw->setObjectName("Bw");
    g1->addWidget(RL, 0, 0, 1, 2);
    g1->addWidget(Ebaza, 1, 0);
    g1->addWidget(Bw, 1, 1);
    g1->addWidget(new QLabel("Wersja na komputer  C:\\Program Files\\" + OlderProgramName() +
                             "\\fakt.mdb"),
                  2, 0, 1, 2);
    g1->addWidget(new QLabel("Wersja na Pendrive  G:\\System\\Apps\\" + OlderProgramName() +
                             "\\Exec\\fakt.mdb"),
                  3, 0, 1, 2);
    g1->addWidget(new QLabel("Tylko dla wersji sieciowej"), 4, 0, 1, 2);
    RS = new QRadioButton("Baza sieciowa - serwer");
    RS->setObjectName("RS");
    Eser = new QLineEdit;
    Eser->setObjectName("Eser");
    RODBC = new QRadioButton("Baza sieciowa - ODBC");
    RODBC->setObjectName("RODBC");
    g1->addWidget(RS, 5, 0);
    g1->addWidget(Eser, 5, 1);
    g1->addWidget(RODBC, 6, 0, 1, 2);
    Blacz = new QPushButton("1. Połącz z bazą danych");
    Blacz->setObjectName("Blacz");
    g1->addWidget(Blacz, 7, 0, 1, 2);
    top->addWidget(step1);

    auto* step2 = new QGroupBox("Krok 2.  Import danych Własnej Firmy");
    auto* g2 = new QVBoxLayout(step2);
    RBfirma = new QRadioButton("Importuj dane do bieżącej firmy utworzonej w Faktura Trovela");
    RBfirma->setObjectName("RBfirma");
    RBfirma->setChecked(true);
    CBf = new QComboBox;
    CBf->setObjectName("CBf");
    BimpFir = new QPushButton("2. Importuj dane firmy z " + OlderProgramName());
    BimpFir->setObjectName("BimpFir");
    g2->addWidget(RBfirma);
    g2->addWidget(CBf);
    g2->addWidget(BimpFir);
    top->addWidget(step2);

    auto* step3 = new QGroupBox("Krok 3.  Import danych");
    auto* g3 = new QGridLayout(step3);
    Bstart = new QPushButton("3. Importuj wszystkie dane");
    Bstart->setObjectName("Bstart");
    g3->addWidget(Bstart, 0, 0, 1, 2);
    int i = 0;
    for (const LinkDef& l : kLinks) {
        const QString code = QString::fromLatin1(l.code);
        auto* label = new TLinkLabel(LinkText(code, QString::fromUtf8(l.caption), false));
        label->setObjectName(QString::fromLatin1(l.name));
        connect(label, &TLinkLabel::LinkClicked, this, &TFimpkarV::LcrmAnchorClick);
        // Row 0 belongs to Bstart, so links start in row 1, two to a row: link 0 lands in row 1
        // column 0, link 1 in row 1 column 1, link 2 in row 2 column 0.
        g3->addWidget(label, 1 + i / 2, i % 2);
        ++i;
        // Only the first link of a code is kept. IMPCYK occurs twice, so MarkDone and SetBusy
        // reach HLcykl and not HLprz, which is hidden below.
        if (!links_.contains(code)) {
            links_.insert(code, label);
            captions_.insert(code, QString::fromUtf8(l.doneCaption));
        }
        // The label is also stored in the member of the same name. A new row in kLinks works
        // without a member, since clicks and MarkDone go by code.
        TLinkLabel** member = nullptr;
        const QString n = QString::fromLatin1(l.name);
        if (n == "HLt") member = &HLt;
        if (n == "HLk") member = &HLk;
        if (n == "HLu") member = &HLu;
        if (n == "HLd") member = &HLd;
        if (n == "HLf") member = &HLf;
        if (n == "HLs") member = &HLs;
        if (n == "HLdok") member = &HLdok;
        if (n == "HLzakup") member = &HLzakup;
        if (n == "HLcykl") member = &HLcykl;
        if (n == "HLprz") member = &HLprz;
        if (n == "HLgrd") member = &HLgrd;
        if (n == "HTMLabel1") member = &HTMLabel1;
        if (n == "HLo") member = &HLo;
        if (n == "HLaspec") member = &HLaspec;
        if (member) *member = label;
    }
    HLprz->setVisible(false);
    top->addWidget(step3);

    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel("Czyść kartoteki"));
    // The targets of these links must match the codes in the table inside czKAnchorClick; one that
    // is not there does nothing when clicked.
    czK = new TLinkLabel(
        "<a href=\"CZKLI\"><IMG src=\"" + DesktopPicture(21) + "\"> Klientów</a>&nbsp;&nbsp;"
        "<a href=\"CZTOW\"><IMG src=\"" + DesktopPicture(23) + "\"> Towarów i Usług</a>&nbsp;&nbsp;"
        "<a href=\"ZERTOW\"><IMG src=\"" + DesktopPicture(23) + "\"> Zeruj stany Towarów</a>&nbsp;&nbsp;"
        "<a href=\"CZDEF\"><IMG src=\"" + DesktopPicture(19) + "\"> Czyść Definicje</a>");
    czK->setObjectName("czK");
    connect(czK, &TLinkLabel::LinkClicked, this, &TFimpkarV::czKAnchorClick);
    strip->addWidget(czK, 1);
    top->addLayout(strip);

    Lstan = new QLabel;
    Lstan->setObjectName("Lstan");
    top->addWidget(Lstan);
    auto* bottom = new QHBoxLayout;
    PBar = new QProgressBar;
    PBar->setObjectName("PBar");
    PBar->setRange(0, 100);
    PBar->setValue(0);
    Bprzerwij = new QPushButton("Przerwij");
    Bprzerwij->setObjectName("Bprzerwij");
    Bprzerwij->setEnabled(false);
    bottom->addWidget(PBar, 1);
    bottom->addWidget(Bprzerwij);
    top->addLayout(bottom);

    connect(SBkon, &QPushButton::clicked, this, &QDialog::close);
    connect(Blacz, &QPushButton::clicked, this, &TFimpkarV::BlaczClick);
    connect(BimpFir, &QPushButton::clicked, this, &TFimpkarV::BimpFirClick);
    connect(Bstart, &QPushButton::clicked, this, &TFimpkarV::BstartClick);
    connect(Bw, &QPushButton::clicked, this, &TFimpkarV::BwClick);
    // Only raises the flag. The import learns of it the next time it calls the progress callback,
    // so it stops between records and not at the click.
    connect(Bprzerwij, &QPushButton::clicked, this, [this] { CancelRequested = true; });
}

void TFimpkarV::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// SBkon stays enabled during an import, so a close can arrive in the middle of one. It is then
// turned into a cancel request and the dialog stays open; the user closes it again once the import
// has ended. Closing the older database at that point would take it away from the import still
// reading it.
void TFimpkarV::closeEvent(QCloseEvent* event) {
    if (busy_) {
        CancelRequested = true;
        event->ignore();
        return;
    }
    CloseLegacyConnection();
    QDialog::closeEvent(event);
}

// Runs at each show and again after BimpFirClick, hence the clear before filling, which prevents
// double entries. Firms whose Anul is 'T' are left out. If the query fails the list stays empty,
// and the steps that need a firm ask for one.
void TFimpkarV::FormShow() {
    CBf->clear();
    TDataSet ds;
    if (OpenQuery(ds, "SELECT NS FROM firmy WHERE Anul<>'T' ORDER BY NS"))
        for (; !ds.Eof(); ds.Next()) CBf->addItem(ds.Str("NS"));
    CBf->setCurrentIndex(ComboIndexOf(CBf, CurrentFirmName));
    // The file used last; the older program's own folders are only shown as hints.
    if (Ebaza->text().isEmpty()) Ebaza->setText(LMDIni().ReadString("PARAM", "MIGPLIK"));
}

// Gate for the connect, import and clear actions. A user below administrator level gets a notice;
// a click during a running import is dropped silently, because the callback's event processing
// would otherwise start a second action inside the first.
bool TFimpkarV::Allowed() {
    if (CurrentUserLevel < AdministratorLevel) {
        ShowNotice(NoRightsText);
        return false;
    }
    if (busy_) return false;
    return true;
}

// The file dialog opens in the folder of the path already entered. An empty result keeps that
// path.
void TFimpkarV::BwClick() {
    const QString file = Ui().OpenFileName("Baza danych", QFileInfo(Ebaza->text()).absolutePath(),
                                           "Baza danych (*.mdb)");
    if (!file.isEmpty()) Ebaza->setText(file);
}

// Makes sure the older database is open, and returns true at once if it already is, without
// looking at the fields again. Otherwise it opens the chosen route and runs the upgrade on the
// folder reported by the opening. "T" in confirm asks for a success notice; the imports pass "N"
// to connect quietly.
bool TFimpkarV::ConnectLegacyDatabase(const QString& confirm) {
    if (LegacyConnectionOpen()) return true;
    LegacyOpenRequest request;
    request.route = RODBC->isChecked() ? LegacyRoute::Odbc
                    : RS->isChecked()  ? LegacyRoute::Server
                                       : LegacyRoute::File;
    request.path = Ebaza->text().trimmed();
    request.server = Eser->text().trimmed();
    QString error, folder;
    {
        BusyCursor busy;
        if (!OpenLegacyConnection(request, &error, &folder)) {
            ShowNotice(error);
            return false;
        }
        LegacyUpgradeReport report;
        // The upgrade has to succeed before the connection counts as usable. On failure the
        // connection is closed again, or the next call would find it open and skip the upgrade.
        if (!RunLegacyUpgrade({folder}, &report)) {
            CloseLegacyConnection();
            ShowNotice(report.error);
            return false;
        }
    }
    // Remembered only after both opening and upgrade have worked, and only for the file route, so
    // a mistyped path does not replace the last good one.
    if (request.route == LegacyRoute::File)
        LMDIni().WriteString("PARAM", "MIGPLIK", request.path);
    if (confirm == "T") ShowNotice("Połączono z bazą danych");
    return true;
}

void TFimpkarV::BlaczClick() {
    if (!Allowed()) return;
    // Without closing first, ConnectLegacyDatabase would keep the open connection and ignore a
    // newly chosen path or route.
    CloseLegacyConnection();
    ConnectLegacyDatabase("T");
}

void TFimpkarV::BimpFirClick() {
    if (!Allowed()) return;
    if (CBf->currentText().isEmpty()) {
        MH("Należy wybrać firmę", CBf);
        return;
    }
    if (!ConnectLegacyDatabase("N")) return;
    PBar->setValue(0);
    QString message;
    const bool ok = ImportLegacyFirm(CBf->currentText(), &message);
    ShowNotice(message);
    if (ok) {
        // The name is taken before FormShow, which refills the list and selects CurrentFirmName.
        // If the two differ, the status line shows both, the chosen one first.
        const QString chosen = CBf->currentText();
        FormShow();
        Lstan->setText(chosen == CurrentFirmName ? QString() : chosen + " → " + CurrentFirmName);
    }
}

// Builds the callback the imports call with records done and in total. It moves the bar, lets the
// window handle events, and returns false once a cancel is requested. It captures this, so it must
// not outlive the dialog.
LegacyProgress TFimpkarV::Progress() {
    return [this](int done, int total) {
        // Rounded to the nearest whole: 2 of 3 gives 66.67 + 0.5, cut to 67. A total of zero
        // counts as 100, which avoids the division.
        const int percent = total > 0 ? int(100.0 * done / total + 0.5) : 100;
        if (percent != PBar->value()) {
            PBar->setValue(percent);
            QApplication::processEvents();
        } else if (done % 500 == 0) {
            QApplication::processEvents();
        }
        return !CancelRequested;
    };
}

// The cancel flag is cleared at the start and not at the end, so a request left from an earlier
// import cannot stop this one. Bprzerwij works opposite to the other controls: it is enabled only
// while busy.
void TFimpkarV::SetBusy(bool busy) {
    busy_ = busy;
    if (busy) CancelRequested = false;
    Bprzerwij->setEnabled(busy);
    for (QWidget* w : {static_cast<QWidget*>(Blacz), static_cast<QWidget*>(BimpFir),
                       static_cast<QWidget*>(Bstart), static_cast<QWidget*>(czK)})
        w->setEnabled(!busy);
    for (TLinkLabel* l : links_) l->setEnabled(!busy);
}

// A code without a link, such as IMPPRZ, yields a null pointer and changes nothing. The caption is
// the done one, so IMPSPE turns from "Import pozycji faktur" into "Import specyfikacji".
void TFimpkarV::MarkDone(const QString& code) {
    if (TLinkLabel* l = links_.value(code)) l->setText(LinkText(code, captions_.value(code), true));
}

// Runs one import from connection to report and returns true only when it is done. On cancel or
// failure why receives the reason; noConnection separates a missing database from a failed import,
// so that BstartClick knows whether to go on. Both pointers may be null.
bool TFimpkarV::RunImport(const QString& code, QString* why, bool* noConnection) {
    if (noConnection) *noConnection = false;
    // The relinking does not use the older database, so it runs without a connection and leaves an
    // open one alone.
    const bool needsOlder = code != "AKTSPEC";
    if (needsOlder && !ConnectLegacyDatabase("N")) {
        if (noConnection) *noConnection = true;
        if (why) *why = "brak połączenia z bazą danych";
        return false;
    }
    PBar->setValue(0);
    SetBusy(true);
    LegacyImportResult r;
    const LegacyProgress p = Progress();
    {
        BusyCursor busy;
        if (code == "IMPKLI") {
            // The price levels are read from the older database first, because the client import
            // takes them as an argument.
            PriceLevels = ReadLegacyPriceLevels();
            r = ImportLegacyClients(PriceLevels, p);
        } else if (code == "IMPTOW") {
            r = ImportLegacyGoods(p);
        } else if (code == "IMPUZY") {
            r = ImportLegacyUsers(p);
        } else if (code == "IMPDEF") {
            r = ImportLegacyDictionaries(p);
        } else if (code == "IMPFAK") {
            r = ImportLegacyInvoices(p);
        } else if (code == "IMPSPE") {
            r = ImportLegacyInvoiceLines(p);
        } else if (code == "IMPDOK") {
            r = ImportLegacyWarehouseDocuments(p);
        } else if (code == "IMPZAK") {
            r = ImportLegacyPurchases(p);
        } else if (code == "IMPCYK") {
            r = ImportLegacyRecurringInvoices(p);
        } else if (code == "IMPGRD") {
            r = ImportLegacyGroupTree(p);
        } else if (code == "IMPPRZ") {
            r = ImportLegacyTransfers(p);
        } else if (code == "IMPOF") {
            r = ImportLegacyOffers(p);
        } else if (code == "IMPBUF") {
            r = ImportLegacyReservations(p);
        } else if (code == "AKTSPEC") {
            // The namespace is needed: inside the class the plain name finds the member
            // RepairClientLinks, which takes no arguments and itself calls RunImport.
            r = trovela::RepairClientLinks(p);
        }
    }
    SetBusy(false);
    // Closed after each import, so in a full run the next one connects and goes through the
    // upgrade again.
    if (needsOlder) CloseLegacyConnection();
    // At most ten notices are shown one by one. With 14, ten appear and a last message counts the
    // other 4.
    const int shown = std::min<int>(r.notices.size(), 10);
    for (int i = 0; i < shown; ++i) ShowNotice(r.notices[i]);
    if (r.notices.size() > shown)
        ShowNotice("Pominięto jeszcze " + QString::number(r.notices.size() - shown) +
                   " pozycji z błędami");
    if (!r.usersNeedingPassword.isEmpty())
        ShowNotice("Hasła tych użytkowników nie zostały przeniesione, nowe hasło nadaje "
                   "administrator: " +
                   r.usersNeedingPassword.join(", "));
    switch (r.outcome) {
        case ImportOutcome::Done:
            MarkDone(code);
            Lstan->setText(ImportName(code) + ": " + QString::number(r.written) + " pozycji");
            return true;
        case ImportOutcome::Cancelled:
            ShowNotice("Przerwano: " + ImportName(code) +
                       ". Dane firmy pozostały bez zmian.");
            // BstartClick compares with this exact text to end the full run, so the two must
            // change together.
            if (why) *why = "przerwano";
            return false;
        case ImportOutcome::Failed:
            ShowNotice(ImportName(code) + ": " + r.error);
            if (why) *why = r.error;
            return false;
    }
    return false;
}

// Checks the code against the known ones before RunImport, which has a branch for each of them.
// UOS is no import and is passed on to the clearing of osoby, with its question.
void TFimpkarV::LcrmAnchorClick(const QString& code) {
    if (!Allowed()) return;
    static const QStringList known = {"IMPKLI", "IMPTOW", "IMPFAK", "IMPSPE", "IMPDOK",
                                      "IMPZAK", "IMPCYK", "IMPDEF", "IMPUZY", "IMPPRZ",
                                      "IMPGRD", "IMPOF",  "IMPBUF", "AKTSPEC"};
    if (code == "UOS") {
        czKAnchorClick("CZOS");
        return;
    }
    if (!known.contains(code)) {
        ShowNotice("Funkcja nie jest jeszcze dostępna");
        return;
    }
    // The relinking changes no link that is not done already: its end is told, as the
    // reservations' is.
    if (RunImport(code) && (code == "IMPBUF" || code == "AKTSPEC")) ShowNotice("Wykonano");
}

// Runs the imports of kFullRun in order and collects the failures for one closing message. A
// failed import does not stop the later ones; a missing connection or a cancel does. Offers,
// reservations and transfers are not part of the run.
void TFimpkarV::BstartClick() {
    if (!Allowed()) return;
    if (CBf->currentText().isEmpty()) {
        MH("Należy wybrać firmę", CBf);
        return;
    }
    QStringList failures;
    for (const char* c : kFullRun) {
        const QString code = QString::fromLatin1(c);
        QString why;
        bool noConnection = false;
        if (RunImport(code, &why, &noConnection)) continue;
        failures << ImportName(code) + ": " + why;
        // Without the older database the later imports cannot run either.
        if (noConnection || why == "przerwano") break;
    }
    // The relinking follows only when each import has succeeded.
    if (failures.isEmpty()) {
        QString why;
        RunImport("AKTSPEC", &why);
        if (!why.isEmpty()) failures << ImportName("AKTSPEC") + ": " + why;
    }
    // The session is reloaded even after failures, since the imports that did succeed have already
    // written their data.
    if (dane) dane->LoadSession();
    if (failures.isEmpty())
        ShowNotice("Wykonano");
    else
        ShowNotice("Nie wszystkie dane zostały zaimportowane:\n" + failures.join("\n"));
}

// Starts the relinking without a click on its link. During an import it returns false at once,
// because both would share the progress bar, busy_ and CancelRequested.
bool TFimpkarV::RepairClientLinks() {
    if (busy_) return false;
    return RunImport("AKTSPEC");
}

// Looks the code up in the table, asks the question and runs the statement, with %1 replaced by
// what Tab returns for the table name. ZERTOW keeps the goods and only sets five columns to 0,
// while CZTOW deletes the rows; CZDEF deletes just the rows its condition names.
void TFimpkarV::czKAnchorClick(const QString& code) {
    if (!Allowed()) return;
    struct Clear {
        const char* code;
        const char* question;
        const char* table;
        const char* statement;
    };
    static const Clear clears[] = {
        {"CZKLI", "Usunąć wszystkich klientów z kartoteki ?", "klienci", "DELETE FROM %1"},
        {"CZOS", "Usunąć wszystkie osoby z kartoteki ?", "osoby", "DELETE FROM %1"},
        {"CZTOW", "Usunąć wszystkie pozycje z kartoteki towarów i usług ?", "towary",
         "DELETE FROM %1"},
        {"ZERTOW", "Wyzerować stany w kartotece towarów i usług ?", "towary",
         "UPDATE %1 SET BO=0, PZ=0, RO=0, REZ=0, STAN=0"},
        {"CZDEF", "Usunąć definicje ?", "defs",
         "DELETE FROM %1 WHERE Pole='GT' OR Pole='GK' OR Anul='T'"},
    };
    for (const Clear& c : clears) {
        if (code != QLatin1String(c.code)) continue;
        // Any answer but 6 leaves the table as it is.
        if (AskYesNoDefaultNo(QString::fromUtf8(c.question)) != 6) return;
        if (ExecSql(QString::fromLatin1(c.statement).arg(Tab(QString::fromLatin1(c.table)))))
            ShowNotice("Wykonane");
        else
            ShowNotice(LastExecError);
        return;
    }
}

}  // namespace trovela
