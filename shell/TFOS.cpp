// The main window's start-up step 1, its first show and activations, its timers, and its shutdown,
// layout and keys. The firm and log-in steps are in StartupLogin.cpp.
#include "shell/TFOS.h"
#include "shell/UpdateCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ActionFailure.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Paths.h"
#include "core/System.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "shell/FiscalQueue.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/TFfunSIEC.h"
#include "shell/Tdane.h"
#include "shell/UserAdmin.h"

namespace trovela {

namespace {

// The keys that this file reads and writes by name are in this one ini section.
constexpr const char* Section = "PARAM";
constexpr int LowerPanelHeight = 260;

QString Read(const TIni& ini, const char* key, const QString& def = {}) {
    return ini.ReadString(Section, key, def);
}

// "" gives no limit.
int SizeLimit(const QString& text) {
    // "800" gives 800, while zero and negative numbers give QWIDGETSIZE_MAX, Qt's value for a
    // widget without a maximum.
    const int v = VariantToInt(text);
    return v > 0 ? v : QWIDGETSIZE_MAX;
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

TFOS::TFOS(QWidget* parent) : QMainWindow(parent) {
    setObjectName("FOS");
    FormCreate();
}

TFOS::~TFOS() {
    // qApp is null once the application object is gone, so the filter is removed only while it
    // exists. FOS is cleared only if it still points here, which leaves another window's pointer
    // alone.
    if (qApp) qApp->removeEventFilter(this);
    if (FOS == this) FOS = nullptr;
}

TIni* TFOS::Ini() const { return &LMDIni(); }

// Builds the whole window before any settings or database are available. The Build calls must
// precede the connect and the defaults below, which already use CBfir, PanLB, CBuk and PanC.
void TFOS::FormCreate() {
    ProgramFolder = QDir(DataFolder()).absolutePath() + "/";
    setWindowTitle("Faktura Trovela");

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanTopBut = new QWidget(central);
    PanTopBut->setObjectName("PanTopBut");
    PanTopBut->setFixedHeight(64);
    LFir = new QLabel(PanTopBut);
    LFir->setObjectName("LFir");
    Ledy = new QLabel(PanTopBut);
    Ledy->setObjectName("Ledy");
    B1kon = new QPushButton("Zakończ", PanTopBut);
    B1kon->setObjectName("B1kon");
    B1kon->resize(68, 56);
    column->addWidget(PanTopBut);

    PageC = new QTabWidget(central);
    PageC->setObjectName("PageC");
    Tab1 = new QWidget;
    TabWys = new QWidget;
    TabLAT = new QWidget;
    TabInt = new QWidget;
    TabKal = new QWidget;
    const std::pair<QWidget*, const char*> pages[] = {{Tab1, "Start"},
                                                      {TabWys, "Wystaw"},
                                                      {TabLAT, "Łatwo"},
                                                      {TabInt, "Internet"},
                                                      {TabKal, "Kal"}};
    for (const auto& [page, caption] : pages) {
        page->setObjectName(QString("Tab") + caption);
        PageC->addTab(page, QString::fromUtf8(caption));
    }
    Tab1->setObjectName("Tab1");
    TabWys->setObjectName("TabS");
    TabLAT->setObjectName("TabLAT");
    TabInt->setObjectName("TabZ");
    TabKal->setObjectName("TabK");
    // The page is hidden, not removed, so TabInt and the indexes of the other pages stay valid.
    PageC->setTabVisible(PageC->indexOf(TabInt), false);
    column->addWidget(PageC, 1);
    setCentralWidget(central);

    BuildToolbar();
    BuildMainMenu();
    BuildStartPage();
    BuildIssuePage();
    BuildEasyPage();
    BuildCalendarPage();
    InstallDesktopHooks();

    // Picking another firm opens it (filling the combo from code does not).
    connect(CBfir, &QComboBox::activated, this, [this] { CBfirChange(); });

    // Desktop defaults.
    PanLB->setFixedHeight(LowerPanelHeight);
    CBuk->setCurrentIndex(1);

    // TmBu is only prepared here: FormShow starts it once the connection is known to work. Timer1
    // starts at once, as its clock needs no database.
    TmBu = new QTimer(this);
    TmBu->setObjectName("TmBu");
    TmBu->setInterval(30000);
    connect(TmBu, &QTimer::timeout, this, [this] { TmBuTimer(); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    // The main window sees the keys of all its controls first.
    qApp->installEventFilter(this);
    PanC->installEventFilter(this);
    PanTopBut->installEventFilter(this);

    Activated = false;
    WelcomeAllowed = true;
    LoginAttempted = false;
    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);
    // Gives the controls their places before the first resize event arrives.
    FormResize();
}

void TFOS::RequestTerminate() {
    // The quit is queued because this can run before the message loop starts, when a direct quit
    // would have no effect. The caller carries on after this call, so start-up code tests
    // TerminateRequested before going further.
    TerminateRequested = true;
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---- Start-up step 1
// -----------------------------------------------------------------------------

void TFOS::ConnectDatabase() {
    // The administrator's identity is in place before the settings are read; FormActivate later
    // confirms it or asks for a log-in.
    CurrentUserRecordId = "admin";
    CurrentUserAlias = "admin";
    CurrentUserPasswordText = AdminInitialPassword();
    CurrentUserLevel = 5;
    ConnectionFailed = false;
    // The try covers only the version and the settings. After a failure there the connection is
    // still attempted, with whatever ConnectionKeys holds by then.
    try {
        ProgramVersionText = GetFileVersionText(QCoreApplication::applicationFilePath());
        if (ProgramVersionText.isEmpty()) ProgramVersionText = ProgramVersion();
        setWindowTitle("Faktura Trovela " + ProgramVersionText);
        ThisComputerName = GetComputerNameText();
        ReadStartupKeys();
        ApplyStartupKeysToWindow();
    } catch (const std::exception& e) {
        ShowNotice("Wystąpił bład " + QString::fromUtf8(e.what()));
    }
    OpenConnection();
}

void TFOS::ReadStartupKeys() {
    TIni& ini = *Ini();
    // Comes before the connection keys are read, so that they are taken from the ini as this call
    // leaves it.
    ProtectPlainPasswords(ini);
    ConnectionKeys = ReadConnectionKeys(ini);
    DatabaseKind = ConnectionKeys.BAZA;
    NoLogin = Read(ini, "NOLOG");
    LastFirmName = Read(ini, "FIRMA");
    ShowSalesChart = Read(ini, "WYKRES", "T");
    TransferFormPreprinted = Read(ini, "TLOPRZ", "N");
    // Only 0 to 5 are accepted: a stored 7 or -2 becomes 1, the same as a missing key.
    const int style = VariantToInt(Read(ini, "UKLAD", "1"));
    DesktopStyle = style < 0 || style > 5 ? 1 : style;
    SellerHeaderVariant = Read(ini, "PROD", "F");
    EasyModeSwitch = Read(ini, "LATWO", "T");
    LastVersionCheck = Read(ini, "LASTA");
    ReceiptNamePrefix = Read(ini, "DFZNAK");
    FavouritesText = Read(ini, "ULUB");
    DocumentSuffixSetting = DocumentNumberSuffix = Read(ini, "SUFIX");
    DocumentSuffixOff = Read(ini, "NOSUFIX");
    SyncUserAlias = Read(ini, "SYNCUZ");
    FiscalCardPayments = Read(ini, "PARFP", "N");
    FiscalPrinterPort = Read(ini, "DF", "0");
    FiscalPrinterType = Read(ini, "RDF", "0");
    FiscalPrinterUsb = Read(ini, "DFUSB", "N");
    BarcodeReaderSales = Read(ini, "CZYTNIK", "N");
    GroupTreeCollapsed = Read(ini, "GRDZW", "N");
    // Only "N" turns this off; any other stored text leaves it on.
    TrimQuantityZeros = Read(ini, "ZEROIL", "T") != "N";
    EasyListPeriod = VariantToInt(Read(ini, "CBOKL", "3"));
    MaxWindowHeight = Read(ini, "MAXH");
    MaxWindowWidth = Read(ini, "MAXW");
    // The easy-mode lock starts as the switch; the log-in overwrites it from the user's rights.
    RightLAT = EasyModeSwitch;
}

void TFOS::ApplyStartupKeysToWindow() {
    CBlat->setChecked(EasyModeSwitch == "T");
    {
        // Setting the style from the ini must not set off the combo's own change signals.
        const QSignalBlocker block(CBuk);
        CBuk->setCurrentIndex(DesktopStyle < CBuk->count() ? DesktopStyle : -1);
    }
    // Reads the style back, so that the field and the combo agree. With four entries in the combo,
    // a style of 5 selects -1 and DesktopStyle becomes -1 too.
    DesktopStyle = CBuk->currentIndex();
    CBwykr->setChecked(ShowSalesChart == "T");
    ChSp->setVisible(ShowSalesChart == "T");
    // A period outside the list shows entry 3. FormCloseQuery saves the combo's index, not
    // EasyListPeriod, so the replacement is what reaches the ini.
    CBok->setCurrentIndex(EasyListPeriod >= 0 && EasyListPeriod < CBok->count() ? EasyListPeriod
                                                                                : 3);
    CBzap->setCurrentIndex(0);
    FavouriteCommand = GetTagValue(FavouritesText, "1");
}

void TFOS::OpenConnection() {
    // "A" stands until a connection succeeds; after a failure it is not replaced by the letter of
    // the configured engine.
    DbEngine = "A";
    QString error;
    bool ok = false;
    ServerDatabase = KindCodeOf(DatabaseKind) != DatabaseKindCode::Embedded;
    const ConnectionSettings s = ConnectionSettingsOf(ConnectionKeys);
    if (!DM1) {
        error = "Brak modułu danych";
    } else {
        // An empty kind means that the database is a local file, whose folder must exist before
        // the file can be created. mkpath also makes missing parent folders and succeeds if the
        // folder is already there.
        if (s.kind.isEmpty()) QDir().mkpath(QFileInfo(s.database).absolutePath());
        ok = DM1->Open(s, &error);
    }
    if (!ok) {
        // Set before the dialogs open, since FormShow, FormActivate and the start-up sequence all
        // skip their database work on this flag.
        ConnectionFailed = true;
        ShowConnectionFailure(error);
        return;
    }
    DbEngine = EngineLetterOf(s.kind);
    if (DbEngine == "F") DM1->Engine = "F";
}

void TFOS::ShowConnectionFailure(const QString& error) {
    ShowNotice("Wystąpił bład połączenia z bazą danych.\n\n\nSERWER=" + ConnectionKeys.SRV +
               "     BAZA=" + DatabaseKind + "\n\nFolder startowy =" + QDir::currentPath() +
               "\n\n" + error);
    // The form must be registered before EnsureForm can make it. Repeating the registration does
    // no harm, as it skips names already present.
    RegisterStartupForms();
    if (auto* choice = EnsureForm<TFfunSIEC>()) {
        choice->Ebl->setText(QDir::toNativeSeparators(LocalDatabaseFile(ConnectionKeys)));
        ShowModal(choice);
    }
    // The program ends after the dialog closes, whatever was chosen in it.
    RequestTerminate();
}

// ---- First show and activations
// ------------------------------------------------------------------

void TFOS::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The flag is set before FormShow because the welcome dialog runs inside it, and another show
    // event in that time must not start it again.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFOS::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The activation time is recorded even during closing, while the activation work stops as soon
    // as closing_ is set.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) ActivatedAt.start();
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !closing_) FormActivate();
}

void TFOS::FormShow() {
    setMaximumHeight(SizeLimit(MaxWindowHeight));
    setMaximumWidth(SizeLimit(MaxWindowWidth));
    if (Hooks.UpdateToolbarBadges) Hooks.UpdateToolbarBadges();
    // The welcome is for a first start: no tax number on the current firm, at most one firm in the
    // list and a working connection. WelcomeAllowed is cleared before the dialog opens, so it is
    // offered once in a run.
    if (CurrentFirmRecord.NIP.trimmed().isEmpty() && CBfir->count() < 2 && WelcomeAllowed &&
        Hooks.ShowWelcome && !ConnectionFailed) {
        WelcomeAllowed = false;
        // No value means that no choice was made, and then the firm, warehouse and style settings
        // stay as they are.
        if (const std::optional<TWelcomeChoice> choice = Hooks.ShowWelcome(DesktopStyle)) {
            LastFirmName = SessionFirmPrefix;
            LoadFirms();
            WarehouseEnabled = choice->warehouse ? "T" : "N";
            if (dane) dane->SaveSetting("MAG", WarehouseEnabled);
            // Not written to UKLAD: the style takes effect at the next activation.
            const QSignalBlocker block(CBuk);
            // simplest wins if both flags are set: it gives index 3, standard alone gives 1 and
            // neither gives 0.
            CBuk->setCurrentIndex(choice->simplest ? 3 : choice->standard ? 1 : 0);
        }
        if (TerminateRequested) return;
    }
    // Created after the welcome dialog, so the busy cursor covers just the desktop refresh and the
    // timer start.
    const BusyCursor busy;
    if (!ConnectionFailed) {
        if (Hooks.RefreshDesktop) Hooks.RefreshDesktop();
        TmBu->start();
    }
}

// Runs at each activation of the window, so its one-time parts have their own flags:
// VersionCheckDone for the update check and LoginAsked for the log-in.
void TFOS::FormActivate() {
    // A modal dialog shown from here gives the activation back when it closes.
    if (activating_ || TerminateRequested) return;
    activating_ = true;
    // The destructor clears activating_ on every way out, including the early returns and an
    // exception. Otherwise one such exit would block all later activations.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{activating_};

    if (Hooks.ApplyDesktopStyle) Hooks.ApplyDesktopStyle();
    if (!VersionCheckDone && !ConnectionFailed && dane && dane->Text("SPRVER") == "T" &&
        Hooks.IsOnline && Hooks.IsOnline()) {
        // Set before the check, so a failed check is not repeated at every activation.
        VersionCheckDone = true;
        try {
            CheckForNewVersion();
        } catch (...) {
            ShowActionFailure("Sprawdzenie nowej wersji programu");
        }
    }
    if (ConnectionFailed) {
        RequestTerminate();
        return;
    }
    if (ShowSalesChart == "T" && Hooks.RefreshSalesChart) Hooks.RefreshSalesChart();

    // The later line wins. With CZYLOG "N" a non-empty DatabaseKind still makes it "T", and NOLOG
    // "T" then turns it back to "N".
    LoginRequired = dane ? dane->Text("CZYLOG") : QString("N");
    if (!DatabaseKind.isEmpty()) LoginRequired = "T";
    if (NoLogin == "T") LoginRequired = "N";
    if (CBuk->currentIndex() == 2) PageC->setCurrentWidget(TabLAT);

    if (LoginRequired != "T") {
        // This branch repeats at each activation, so the alias and rights return to these values
        // every time. A non-empty SYNCUZ replaces the alias but leaves level 5.
        LoginAsked = true;
        CurrentUserAlias = "admin";
        CurrentUserPasswordText = AdminInitialPassword();
        CurrentUserLevel = 5;
        if (!SyncUserAlias.isEmpty()) CurrentUserAlias = SyncUserAlias;
        // Without a log-in every right is granted; the easy-mode lock keeps the switch.
        const QString lock = RightLAT;
        GrantAllRights();
        RightLAT = lock;
        if (Hooks.ApplyDesktopPanels) Hooks.ApplyDesktopPanels();
    } else if (LoginAsked) {
        if (Hooks.ApplyDesktopPanels) Hooks.ApplyDesktopPanels();
    } else {
        // Set before the dialog, so that later activations take the branch above and do not ask
        // again.
        LoginAsked = true;
        ShowLoginDialog();
        // The record "gosc" after the dialog ends the program. AppClosing silences the timers and
        // the shortcuts until the queued quit is carried out.
        if (CurrentUserRecordId == "gosc") {
            AppClosing = "T";
            RequestTerminate();
            return;
        }
    }
    Activated = true;
    if (PageC->currentWidget() == TabLAT && Hooks.RefreshEasyList) Hooks.RefreshEasyList();
}

void TFOS::CheckForNewVersion() {
    const QString today = TodayText();
    if (LastVersionCheck == today) return;
    // The date is stored before the server is asked, so an attempt without an answer also counts
    // as the day's check.
    LastVersionCheck = today;
    Ini()->WriteString(Section, "LASTA", today);
    ShowVersionBanner(true, "Sprawdzam czy jest nowsza wersja programu ...");
    const QString offered = Hooks.ServerVersion ? Hooks.ServerVersion() : QString();
    ShowVersionBanner(false, {});
    // Versions compare part by part as numbers ("0.10" is newer than "0.9").
    if (!offered.isEmpty() && CompareVersions(offered, ProgramVersionText) > 0 && Hooks.RunUpdate &&
        Hooks.RunUpdate() == "OK")
        close();
}

void TFOS::ShowVersionBanner(bool visible, const QString& text) {
    // The server call that follows the banner holds up the message loop, so an ordinary update
    // would come too late; repaint draws at once.
    repaint();
    PanVer->setText(text);
    PanVer->adjustSize();
    // adjustSize gives the text's own size, then a margin is added with a minimum width of 320. A
    // text 200 wide gives 224 and so 320; one 400 wide gives 424. In a 600 wide Plogo the 320
    // banner starts at 140.
    PanVer->resize(std::max(PanVer->width() + 24, 320), PanVer->height() + 16);
    PanVer->move((Plogo->width() - PanVer->width()) / 2, (Plogo->height() - PanVer->height()) / 2);
    PanVer->setVisible(visible);
    if (visible) PanVer->raise();
    repaint();
}

// ---- Timers
// --------------------------------------------------------------------------------------

void TFOS::TmBuTimer() {
    if (AppClosing == "T") return;
    if (dane && !dane->LVb.isEmpty()) dane->ShowNextReminder();
    // A stored size is more than a limit here: each tick sets the window back to it.
    if (!MaxWindowWidth.isEmpty()) resize(VariantToInt(MaxWindowWidth), height());
    if (!MaxWindowHeight.isEmpty()) resize(width(), VariantToInt(MaxWindowHeight));
    if (ServerDatabase) {
        // The counter goes from 1 to 30 in 29 ticks, and the next tick sends the statement and
        // restarts it at 1. At 30 seconds a tick that is one statement every 15 minutes.
        if (KeepAliveTicks < 30) {
            ++KeepAliveTicks;
        } else {
            KeepAliveTicks = 1;
            // The parameters fill the marks in order: a row with ID "xxx" would get "a". When
            // there is none, no data changes, but the server has still received a statement.
            ExecSql("UPDATE " + Tab("zrob") + " SET ID = ? WHERE ID = ?", {"a", "xxx"});
            // The connection talks UTF-8; the keep-alive restates it after a reconnect.
            if (DbEngine == "M") ExecSql("SET NAMES utf8mb4");
        }
    }
    if (IsFiscalPrintStation == "T" && !SessionFirmPrefix.isEmpty())
        RunReceiptQueueTick(receiptQueueBusy_, QDate::currentDate());
}

void TFOS::Timer1Timer() {
    if (AppClosing == "T") return;
    // The timer fires every second, but the text changes only with the minute, so the comparison
    // below drops the other ticks. The label starts empty, so the first tick passes.
    const QString now = QTime::currentTime().toString("HH:mm");
    if (Ledy->text() == now) return;
    Ledy->setText(now);
    Ledy->adjustSize();
    // Once a minute a small query keeps a server connection awake (not on Firebird).
    if (ServerDatabase && DbEngine != "F" && DM1 && DM1->IsOpen()) {
        TDataSet clock;
        OpenQuery(clock, "SELECT Alias FROM firmy");
    }
}

// ---- Shutdown, layout, keys
// ----------------------------------------------------------------------

bool TFOS::FormCloseQuery() {
    // The session is ended while the connection is still open, and only if a firm was opened on a
    // server database.
    if (ServerDatabase && DM1 && DM1->IsOpen() && !SessionFirmPrefix.isEmpty())
        EndUserSession(CurrentUserAlias, ThisComputerName);
    TIni& ini = *Ini();
    // An empty combo, as after a failed connection, must not overwrite the remembered firm.
    if (CBfir->count() > 0) ini.WriteString(Section, "FIRMA", CBfir->currentText());
    ini.WriteString(Section, "CBOKL", QString::number(CBok->currentIndex()));
    ini.WriteString(Section, "MAXH", MaxWindowHeight);
    ini.WriteString(Section, "MAXW", MaxWindowWidth);
    // Timer1 keeps running, but its handler returns at once on this flag.
    AppClosing = "T";
    TmBu->stop();
    return true;
}

void TFOS::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // Set first, so that a second close event is accepted without saving the settings and
        // ending the session again.
        closing_ = true;
        FormCloseQuery();
    }
    event->accept();
}

void TFOS::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFOS::FormResize() {
    PanLB->setFixedHeight(LowerPanelHeight);
    PanRB->setFixedHeight(LowerPanelHeight);
    SGss->hide();
    ChSp->setVisible(ShowSalesChart == "T");
    // The button is 68 wide, so 72 leaves a margin of 4 at the right edge.
    B1kon->move(PanTopBut->width() - 72, B1kon->y());
    // Centres the 105 by 113 firm button in PanC. For a panel of 1005 by 513 it is placed at 450,
    // 200 and ends at 313, so the combo at 316 starts 3 below it.
    const int left = (PanC->width() - 105) / 2;
    const int top = (PanC->height() - 113) / 2;
    B1fir->setGeometry(left, top, 105, 113);
    BnewVAT->move(left, BnewVAT->y());
    CBfir->move(left, top + 116);
    Bpaneldos->move((PanC->width() - Bpaneldos->width()) / 2,
                    std::max(0, PanC->height() - Bpaneldos->height() - 4));
    BnewVAT->move(left, std::max(0, top - BnewVAT->height() - 4));
    Bfaknaj->move(std::max(0, PanC->width() - Bfaknaj->width() - 4), 4);
}

bool TFOS::FormKeyDown(int key) {
    static const std::pair<int, const char*> easyKeys[] = {{Qt::Key_F1, "PAR"},
                                                           {Qt::Key_F2, "VAT"},
                                                           {Qt::Key_F3, "PRO"},
                                                           {Qt::Key_F4, "RMA"},
                                                           {Qt::Key_F5, "RAC"}};
    static const std::pair<int, const char*> startKeys[] = {
        {Qt::Key_V, "VAT"},  {Qt::Key_B, "BUF"}, {Qt::Key_P, "PRO"}, {Qt::Key_R, "RAC"},
        {Qt::Key_W, "WZ"},   {Qt::Key_K, "KLI"}, {Qt::Key_T, "TOW"}, {Qt::Key_S, "SP"},
        {Qt::Key_Z, "VZAK"}, {Qt::Key_G, "PAR"}};
    // The easy page handles F1 to F5 alone and leaves every other key, Escape included, to the
    // focused control. F1 therefore has two meanings: elsewhere it opens this page, and pressed
    // again here it gives "PAR".
    if (PageC->currentWidget() == TabLAT) {
        for (const auto& [k, code] : easyKeys)
            if (k == key) {
                if (Hooks.EasyPanelCommand) Hooks.EasyPanelCommand(code);
                // The key counts as used even when no hook is set.
                return true;
            }
        return false;
    }
    if (key == Qt::Key_F1) {
        PageC->setCurrentWidget(TabLAT);
        return true;
    }
    if (PageC->currentWidget() == Tab1) {
        for (const auto& [k, code] : startKeys)
            if (k == key) {
                RunCommand(code);
                return true;
            }
    }
    // Reached on all pages but the easy one, after the start page has looked for its letters.
    if (key == Qt::Key_Escape) {
        showMinimized();
        return true;
    }
    return false;
}

bool TFOS::eventFilter(QObject* watched, QEvent* event) {
    if (DesktopHover(watched, event)) return true;
    // Returns false so that the panel still handles its own resize.
    if (event->type() == QEvent::Resize && (watched == PanC || watched == PanTopBut)) {
        FormResize();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter is on the whole application, so keys for dialogs and other windows arrive here
    // too and are passed on untouched.
    if (!w || w->window() != this || AppClosing == "T") return false;
    // A key travels from the focused control up to the window; it is seen once, at its first
    // receiver.
    QWidget* focus = QApplication::focusWidget();
    // The window itself counts as first receiver only when no control inside it has the focus.
    const bool first = w == focus || (w == this && (!focus || focus->window() != this));
    if (!first) return false;
    // A shortcut is used up here: the focused control never sees its letter, and the key does
    // not travel on to the window once the screen it opened has closed.
    const auto* key = static_cast<QKeyEvent*>(event);
    // Combinations with Ctrl or Alt go on to the control, so Ctrl+V does not act as the shortcut
    // V. Shift is not tested, so Shift+V does.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    return FormKeyDown(key->key());
}

}  // namespace trovela
