#pragma once
// TFOS: the main window. It opens the database (ConnectDatabase), opens a firm and logs a user in,
// keeps the desktop, the timers, and the one dispatcher RunCommand that turns every command code into
// the screen that serves it through the form factory.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include "shell/DesktopQueries.h"
#include "shell/Startup.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

class QChart;
class QChartView;
class QStackedBarSeries;

namespace trovela {

struct TMenuEntry;
class TLinkLabel;
class TLinkTable;
class TSqlRowModel;

class TFOS : public QMainWindow {
    Q_OBJECT
public:
    explicit TFOS(QWidget* parent = nullptr);
    ~TFOS() override;

    // --- start-up, firm, log-in, timers, shutdown --------------------------------------------
    // START-UP SECTION (owned by the start-up code: TFOS.cpp and the files it names)
public:
    // Start-up step 1 (run by the start-up sequence): the Param.ini values, the window's
    // settings from them, and the database of the configured kind. A failure shows the notice
    // with the server, the kind and the start folder, offers the database choice, and asks the
    // program to end (ConnectionFailed).
    void ConnectDatabase();
    // First show and every activation (the welcome, the version check, the log-in decision).
    void FormShow();
    void FormActivate();
    // The daily version check.
    void CheckForNewVersion();
    // The banner over the logo panel; the window repaints before and after.
    void ShowVersionBanner(bool visible, const QString& text);
    // Asks the application to end (at once when the message loop runs, else when it starts).
    void RequestTerminate();
    bool TerminateRequested = false;

    // Start-up step 2 and the firm combo: the firm list (the default firm is made when there is
    // none), the chosen firm's prefix, schema upgrade, session and own data.
    void LoadFirms();
    void CBfirChange();
    void UpgradeFirmDatabase();
    // The built-in administrator when the firm has no live user.
    void EnsureAdminUser();
    // The log-in dialog until Loguj succeeds or the user cancels (then the guest "gosc").
    void ShowLoginDialog();
    // Checks the name and password kept by ShowLoginDialog (TypedUserName, TypedPassword).
    Q_INVOKABLE bool Loguj();
    QString TypedUserName, TypedPassword;
    bool LoginAttempted = false;  // set by the first Loguj of the run
    bool LoginAsked = false;      // the activation has asked for the log-in

    // The timers: TmBu every 30 s (reminders, window size, keep-alive, receipt queue), Timer1
    // every second (clock).
    void TmBuTimer();
    void Timer1Timer();
    QTimer* TmBu = nullptr;
    QTimer* Timer1 = nullptr;
    int KeepAliveTicks = 0;

    // Shutdown, layout and keys. FormCloseQuery runs when the window closes: the session row
    // goes, the ini keys are written, timers and queries fall silent.
    bool FormCloseQuery();
    void FormResize();
    // Answers whether the key was a shortcut (it then goes no further).
    bool FormKeyDown(int key);

    // The main window's own ini control (Param.ini).
    TIni* Ini() const;

    // What the start-up asks of the desktop, the welcome and the self-update.
    TStartupHooks Hooks;

    // Controls the start-up, the log-in and the shutdown read and write.
    QWidget* PanTopBut = nullptr;  // top button bar
    QPushButton* B1kon = nullptr;  // close button "Zakończ"
    QLabel* Ledy = nullptr;        // clock "HH:mm"
    QLabel* LFir = nullptr;        // open firm's name
    QTabWidget* PageC = nullptr;   // desktop pages
    QWidget* Tab1 = nullptr;       // "Start"
    QWidget* TabWys = nullptr;     // "Wystaw"
    QWidget* TabLAT = nullptr;     // "Łatwo"
    QWidget* TabInt = nullptr;     // "Internet"
    QWidget* TabKal = nullptr;     // "Kal"
    QWidget* PanC = nullptr;       // central panel of the start page
    QWidget* Plogo = nullptr;      // logo panel
    QLabel* PanVer = nullptr;      // version banner
    QWidget* PanLB = nullptr;      // lower-left panel
    QWidget* PanRB = nullptr;      // lower-right panel
    QWidget* SGss = nullptr;       // detail grid of the start page
    QWidget* ChSp = nullptr;       // sales chart
    QPushButton* B1fir = nullptr;  // own firm
    QPushButton* BnewVAT = nullptr;
    QPushButton* Bpaneldos = nullptr;
    QPushButton* Bfaknaj = nullptr;  // the second sales list
    QComboBox* CBfir = nullptr;    // firm names (firmy.NS)
    QComboBox* CBfAl = nullptr;    // hidden: the same firms' aliases
    QComboBox* CBuk = nullptr;     // desktop style
    QComboBox* CBok = nullptr;     // period of the easy list
    QComboBox* CBzap = nullptr;    // payment filter of the easy list
    QCheckBox* CBlat = nullptr;    // "Użyj <B>uproszczonych</B> dokumentów"
    QCheckBox* CBwykr = nullptr;   // "Wykres"

    // Per-run flags.
    bool Activated = false;
    bool WelcomeAllowed = true;
    bool VersionCheckDone = false;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void ReadStartupKeys();
    void ApplyStartupKeysToWindow();
    void OpenConnection();
    void ShowConnectionFailure(const QString& error);
    void OpenSelectedFirm();
    void ChangeFirm(bool withLogin);
    void LoadFirmRecord();
    void UpdateCaption();
    void SetGuest(int level);
    bool closing_ = false;
    bool shown_ = false;
    bool activating_ = false;
    bool receiptQueueBusy_ = false;
public:
    // END START-UP SECTION

    // --- dispatcher and openers ---------------------------------------------------------------
    // DISPATCHER SECTION (owned by the dispatcher code: Commands.cpp, TFOSOpeners.cpp)
public:
    // The value a caller hands over with the next command code (a client's alias or ID); the
    // codes WEZW, NOOD and ETYKLI give it to their screen. Every dispatch clears it.
    QString CommandArgument;
    // Runs a command code through the dispatcher's table (shell/Commands.h): the code compared
    // exactly, its check, its screen or action, its refreshes and then the toolbar counters.
    void RunCommand(const QString& code);

    // Openers: each runs its code's block (named in brackets) without the dispatcher's final
    // refresh of the counters. Other screens call them by name.
    void OpenDictionaries(const QString& startKind);  // [SLO with "JM"]
    void OpenSettings();                              // [UST]
    void OpenSalesRegister();                         // [SP]
    void Klienci();                                   // [KLI]
    void NewSalesDocument(const QString& kind);       // [VAT ... BUF]
    void NewOffer();                                  // [OFE]
    void OpenAdvanceInvoices();                       // [SPZAL]
    void NewPurchase();                               // [ZAK]
    void WprowadzzakupClick();                        // [NZAK]
    void OpenRecurringInvoices();                     // [FC]
    void OpenBatchInvoicePrinting();                  // [DRUS]
    void OpenTransferOrders();                        // [PRZEL]
    void NewInternalReceipt();                        // [PW]
    void NewInternalIssue();                          // [RW]
    void NewWarehouseTransfer();                      // [MM]
    void OpenPriceLists();                            // [CEN]
    void NewClientNeed();                             // [POT]
    void NewKitAssembly();                            // [KPL]
    void OpenRemoteExchange();                        // [WYMDA]
    void OpenCorrectionPicker();                      // [KOR]
    void NewGoodsIssue();                             // [WZ]
    void OpenCashReports();                           // [RAPK]
    void OpenBankReports();                           // [RAPB]
    void OpenCustomerSettlements();                   // [ROZO]
    void OpenInterestCalculator();                    // [KALKODS]
    // Kinds beginning with "K" the cash editor [KP, KW], any other the bank editor [BP, BW].
    void NewPayment(const QString& kind);
    void OpenStockTurnover();                         // [OBROT]
    void OpenAboutBox();                              // [INF]
    void OpenShopGoodsChooser();                      // TFtowarSI, no code
    void OpenShopList(const QString& kind);           // [TOWARPS "T", TOWARPSK "K"]
    void OpenShopLists(const QString& kind) { OpenShopList(kind); }
    void OpenGroupTree();                             // [GRD]
    void OpenInvoiceTemplates();                      // [WZOR]
    void OpenAddressLabels(const QString& clientId);  // [ETYKLI]
    void OpenBulkPriceChange();                       // [ZACEN]
    void OpenDatabaseCopy();                          // [COPYDB]
    void OpenAccountingOfficeExport();                // [EXFASYMF]
    void OpenQuestionForm();                          // TFInfopyt, no code
    void RejPracClick();                              // TFRejPrac, no code
    void OpenClientGoodsSales();                      // [ANSPKL]
    void OpenSupplierGoodsPurchases();                // [ANZAKL]
    void OpenMobileSync();                            // [SYNC]
    void OpenDesktopCustomisation();                  // [PANELDOS]
    void OpenDuePayments();                           // [ZAP]
    void OpenConsignment();                           // [KOMIS]
    void OpenConsignmentContracts();                  // [VKOM]
    void NewConsignmentContract();                    // [KOM]
    void OpenConsignors();                            // [VKLIN]
    void NewConsignor();                              // [KLIN]
    void OpenGoodsListN();                            // [VTOWN]
    void OpenGroupSalesAnalysis();                    // [ANKGO]
    void NewEasyDocument(const QString& kind);        // [VATN with "VAT"]
    void OpenSyncRules();                             // [SYNCDEF]
    void OpenDailySales();                            // [SPDZ]
    void OpenServiceOrders();                         // [VZLEC]
    void NewCardPayment();                            // [VP]
    void NewCompensation();                           // [VM]
    void OpenShopExchange();                          // [SI]

    // Toolbar and page handlers that do not go through the dispatcher.
    void BmkliClick();           // "Klienci": the client list, then the counters
    void BmtowClick();           // "Magazyn": right K1, the goods list, then the counters
    void B1fakClick();           // "Wystaw Fakturę": the document chooser TFWFa
    void B1przClick();           // "Przeglądaj": the browse panel [XV]
    void Rejestrzakupw2Click();  // "Rejestr Zakupów Krajowych" [RZK]
    void PDokMagClick();         // "Analizuj obroty w Magazynie": TFDowM without a right check
    void AnalizasprzedaywgkliClick();  // "Analiza sprzedaży wg klientów": TFAnaliSP (right A1)
    void GLprowzClick() {}       // "  Pro-Forma, WZ": nothing

private:
    void RunOpener(const QString& code, const QString* param = nullptr);
    void RunOpener(const QString& code, const QString& param) { RunOpener(code, &param); }
public:
    // END DISPATCHER SECTION

    // --- desktop ------------------------------------------------------------------------------
    // DESKTOP SECTION (TFOSDesktop.cpp: toolbar, menu, start page and styles; TFOSEasy.cpp: the
    // easy-mode list; TFOSCalendar.cpp: the calendar tab)
public:
    // Toolbar (PanTopBut): picture buttons, their drop-down arrows and menus.
    QToolButton *B1sta = nullptr, *Bmkli = nullptr, *Bklitool = nullptr, *Bmtow = nullptr,
                *Btowtool = nullptr, *B1fak = nullptr, *B1prz = nullptr, *B1Zak = nullptr,
                *B1ofe = nullptr, *B1wys = nullptr, *B1dMa = nullptr, *Bkasa = nullptr,
                *Bkasatool = nullptr, *B1zle = nullptr, *B1nar = nullptr, *B1ana = nullptr,
                *B1ulu = nullptr, *BdefUlub = nullptr;
    QMenu *pmStart = nullptr, *pmKli = nullptr, *pmKart = nullptr, *pmOZZ = nullptr,
          *pmDM = nullptr, *pmKasa = nullptr, *pmZLE = nullptr, *pmNarz = nullptr;
    QMenuBar* MMenu = nullptr;
    // Start page: link panels, event grid, detail list, sales chart.
    TLinkLabel *PanWys = nullptr, *PanPrz = nullptr, *PanSys = nullptr, *PanZaa = nullptr;
    QLabel* RLzaa = nullptr;
    TLinkLabel *AdvPanel1 = nullptr, *PanS = nullptr, *PanPo = nullptr;  // "Wystaw" tab
    TLinkTable* SGi = nullptr;
    QTableView* SGssView = nullptr;
    TSqlRowModel* SGssModel = nullptr;
    int SGssRow = 0;  // the event row whose details are listed
    QChartView* ChSpView = nullptr;
    QStackedBarSeries* ChSpSeries = nullptr;
    QDateEdit* DTm = nullptr;
    QCheckBox* CBpokzap = nullptr;  // "Zapłaty"
    QPushButton* Bods = nullptr;    // "Odśwież"
    QPushButton* Bspcz = nullptr;   // "więcej"
    TDesktopEventCounts DesktopEventCounts;
    TSalesMonth SalesMonth{};
    // Easy page.
    TLinkLabel* PanO = nullptr;
    TLinkLabel* HTMLabel1 = nullptr;
    QLineEdit *Esz = nullptr, *Eszk = nullptr, *Esznip = nullptr;
    QComboBox* CBwg = nullptr;
    QTableView* SGl = nullptr;
    TSqlRowModel* SGlModel = nullptr;
    QLabel *STwl = nullptr, *STwnl = nullptr, *Stil = nullptr;
    int EasySortColumn = 0;
    // Calendar page.
    TLinkTable* SG = nullptr;
    TLinkTable* SGs = nullptr;
    QCalendarWidget* MC = nullptr;
    QToolButton *SBL = nullptr, *SBP = nullptr;
    QComboBox* CBp = nullptr;
    QPushButton* Bflt = nullptr;
    QLabel* Ltyd = nullptr;
    TLinkLabel *HLd = nullptr, *HLp2 = nullptr;
    QDate CalendarDate;
    std::array<QDate, 7> CalendarWeek{};

    // The favourite command (tag 1 of ULUB) and its button.
    QString FavouriteCommand;
    void SetFavouriteCommand(const QString& code) { FavouriteCommand = code; }
    void B1uluClick();
    void ShowFavourites();

    // Styles and panels.
    void CbukChange();
    void ApplyDesktopStyle(int style);
    void ApplyDesktopPanels();
    void SelectDesktopStyle(int index);
    void PanWysAnchorClick(const QString& code);
    // The due events, the toolbar counters, the chart.
    void RefreshDesktop();
    void CountDesktopEvents();
    void UpdateToolbarBadges();
    void SGiClickCell(int row, int column);
    void SGssClickCell(int row);
    void FillSalesChart();
    // Toolbar and start-page buttons of their own.
    void B1konClick();
    // The titles of the screens (dialogs) shown besides the main window.
    QStringList OpenScreenTitles() const;
    // Started at every activation of the main window (a screen over it closed).
    QElapsedTimer ActivatedAt;
    void B1firClick();
    void BnewVATClick();
    void BkasaClick();
    // Easy page.
    void LoadEasyList();
    void PanOAnchorClick(const QString& code);
    QString CurrentEasyDocumentId() const;
    void DeleteEasyDocument();
    void LocateEasyRow(const QString& id);
    // Calendar page.
    void ShowCalendarWeek();
    void FillCalendarWeek();
    void SGClickCell(int row);

    // The statements of the desktop run off the window's thread; tests wait for them.
    TBackgroundQueries* Background = nullptr;
    void WaitForDesktop();

private:
    void BuildToolbar();
    void BuildMainMenu();
    void BuildStartPage();
    void BuildIssuePage();
    void BuildEasyPage();
    void BuildCalendarPage();
    void InstallDesktopHooks();
    void ShowEventDetails(bool show);
    QToolButton* ToolButton(const char* name, const QString& caption, const QString& icon);
    QToolButton* ArrowButton(const char* name, QMenu* menu);
    QMenu* BuildMenu(const char* name, const QList<TMenuEntry>& entries, QWidget* parent);
    void RunMenuEntry(const TMenuEntry& entry);
    void SetBadge(QToolButton* button, const QString& text);
    bool DesktopHover(QObject* watched, QEvent* event);
    bool receiptLinksChecked_ = false;
public:
    // END DESKTOP SECTION
};

// The one main window of the run (created by main, or by a test).
inline TFOS* FOS = nullptr;

}  // namespace trovela
