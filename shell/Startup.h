#pragma once
// The start-up of the program: the machine-local values read from Param.ini (section "PARAM") when
// the program starts, the database connection they describe, the passwords of the installation,
// the splash window and the start-up sequence that main runs up to the message loop.
//
// The connection keys are kept for the whole run under the names of their keys (ConnectionKeys);
// the archive and synchronisation windows read them again. Passwords are kept in Param.ini in the
// stored form of core/Secrets.h and in memory in clear.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/Db.h"

class QLabel;
class QProgressBar;

namespace trovela {

class TIni;
class TFOS;
class Tdane;

// ---- Param.ini values of the run (read by TFOS::ConnectDatabase) ------------------------------

inline QString NoLogin;                       // NOLOG: "T" never asks for a log-in
inline QString LastFirmName;                  // FIRMA: name or alias of the firm opened last
inline QString ShowSalesChart = "T";          // WYKRES
inline QString TransferFormPreprinted = "N";  // TLOPRZ: transfer orders on pre-printed forms
inline int DesktopStyle = 1;                  // UKLAD: 0-4, -1 the calendar desktop
inline QString SellerHeaderVariant = "F";     // PROD: seller header variant of printouts
inline QString EasyModeSwitch = "T";          // LATWO: the desktop's "uproszczone" check box
inline QString LastVersionCheck;              // LASTA: "yyyyMMdd" of the last version check
inline QString ReceiptNamePrefix;             // DFZNAK
inline QString FavouritesText;                // ULUB: tagged favourites
inline QString DocumentSuffixSetting;         // SUFIX as configured; DocumentNumberSuffix is the open firm's
inline QString DocumentSuffixOff;             // NOSUFIX (SUFIX is DocumentNumberSuffix)
inline QString SyncUserAlias;                 // SYNCUZ
inline QString FiscalCardPayments = "N";      // PARFP
inline QString FiscalPrinterPort = "0";       // DF
inline QString FiscalPrinterType = "0";       // RDF
inline QString FiscalPrinterUsb = "N";        // DFUSB
inline QString BarcodeReaderSales = "N";      // CZYTNIK: quick sales by bar-code reader
inline QString GroupTreeCollapsed = "N";      // GRDZW
inline int EasyListPeriod = 3;                // CBOKL: period index of the easy list
inline QString MaxWindowHeight;               // MAXH: "" no limit
inline QString MaxWindowWidth;                // MAXW: "" no limit

// ---- The connection --------------------------------------------------------------------------

// The connection keys of Param.ini with their defaults; the passwords in clear.
struct TConnectionKeys {
    QString BAZA;  // DatabaseKind as written
    QString SRV;
    QString SRVBAZA = "baza";
    QString DBUSER = "root";
    QString DBHASL;
    QString DBPORT;
    QString DBBAZA;
    QString ODBCNAZ = "quilmoro";
    QString ODBCBA = "baza";
    QString ODBCUZ = "sa";
    QString ODBCHA;
    // The embedded database file; "" the default file of the data folder.
    QString PLIKBAZY;
};

// The keys of the run.
inline TConnectionKeys ConnectionKeys;

// The kinds of database, as BAZA names them (compared after upper-casing).
enum class DatabaseKindCode { Embedded, Odbc, MsSql, MySql, Firebird, OlderMsSql };
DatabaseKindCode KindCodeOf(const QString& baza);
// The BAZA text of a kind; OlderMsSql keeps the text given.
QString KindText(DatabaseKindCode code, const QString& olderText = {});

// Reads the keys (missing keys give their defaults; DBHASL and ODBCHA through ReadPassword, a
// missing one the installation's default password).
TConnectionKeys ReadConnectionKeys(const TIni& ini);
// Writes every key; the passwords in their stored form. Answers false when a password could not
// be stored (nothing is then written in the clear).
bool WriteConnectionKeys(TIni& ini, const TConnectionKeys& keys);
// A password key that an older file holds in the clear is rewritten in the stored form, and the
// settings file and the embedded database files are made readable by their owner alone.
void ProtectPlainPasswords(TIni& ini);

// The embedded database file: "trovela.db" in the data folder, or the file PLIKBAZY names.
QString DefaultDatabaseFile();
QString LocalDatabaseFile(const TConnectionKeys& keys);

// How to reach the database the keys describe. The older SQL Server layout puts the named
// instance "\quilmoro" after a server that names none (in keys.SRV, as the run keeps it).
ConnectionSettings ConnectionSettingsOf(TConnectionKeys& keys);

// ---- The open firm -----------------------------------------------------------------------------

// The open firm's own data, from its live `firmy` row when the firm is opened; printouts, mails
// and forms read it.
struct TFirmRecord {
    QString ID, NS, Alias, Hasl;
    QString Nazw, Nazw2, Ulic, KodP, Mias, MiasW;
    QString T1, T2, fax, Mail, GG, WWW;
    QString ODDz, ODUlic, ODKodP, ODMias, ODT1, ODT2;
    QString NIP, NIPx, NIPVAT;  // NIPVAT "V" or "N"
    QString Reg, Swift, NrWET;
    int WersBaza = 1;
    // "Hurtownia", "Oddział", "Warsztat", "Adres Korespondencyjny", "Biuro Handlowe" or "".
    QString BranchCaption() const;
    // MiasW, else ODMias, else Mias.
    QString IssuePlace() const;
};
inline TFirmRecord CurrentFirmRecord;

// The live row (Anul not "T") of the firm whose alias is the prefix, letter case ignored.
std::optional<TFirmRecord> ReadFirmRecord(const QString& prefix);

// ---- Passwords of the installation -----------------------------------------------------------
// Section "INSTALACJA" of Param.ini, in the stored form; a missing key gives the value every
// installation starts with.
inline constexpr const char* InstallationSection = "INSTALACJA";
QString DefaultServerPassword();  // key DBHASL: the server password of a new installation
QString DefaultOdbcPassword();    // key ODBCHA: the password of the ODBC and older SQL Server user
QString AdminInitialPassword();   // key ADMHASL: the first password of the built-in "admin"

// ---- What the start-up asks of the rest of the main window -----------------------------------

// The answer of the first-start welcome: its choices "Najprostszy" (R0), "Standardowy" (R3) and
// the warehouse switch (Rmt).
struct TWelcomeChoice {
    bool simplest = false;
    bool standard = false;
    bool warehouse = true;
};

// The parts of the main window that the start-up, the log-in and the timers call but that are
// built elsewhere: the desktop, the first-start welcome and the self-update. The code that
// builds each one sets its hook; an unset hook does nothing.
struct TStartupHooks {
    std::function<void()> ApplyDesktopPanels;   // the desktop's link panels for the user
    std::function<void()> RefreshDesktop;       // recount and redraw the due events
    std::function<void()> UpdateToolbarBadges;  // the record counters of the toolbar
    std::function<void()> ApplyDesktopStyle;    // the style the style combo shows
    std::function<void()> RefreshSalesChart;
    std::function<void()> RefreshEasyList;  // the easy-mode document list
    // The easy page's operation links ("PAR", "VAT", "PRO", "RMA", "RAC").
    std::function<void(const QString&)> EasyPanelCommand;
    // The first-start welcome for the desktop style; nullopt when it was closed without a choice.
    std::function<std::optional<TWelcomeChoice>(int desktopStyle)> ShowWelcome;
    // The daily version check: whether the computer is online, the version the update server
    // offers ("" when unknown), and the self-update dialog started by the check (its Result).
    std::function<bool()> IsOnline;
    std::function<QString()> ServerVersion;
    std::function<QString()> RunUpdate;
};

// ---- Splash window -----------------------------------------------------------------------------

class TFspl : public QWidget {
    Q_OBJECT
  public:
    explicit TFspl(QWidget* parent = nullptr);
    QProgressBar* PBar = nullptr;
    QLabel* Lv = nullptr;
    // Sets the bar and writes the value as its text; repaints at once.
    void Progress(int value);
};

// ---- The start-up sequence ---------------------------------------------------------------------

// The program-wide objects that the start-up makes, in their creation order; destroyed in the
// reverse order (the session, the main window, then the connection).
struct TStartupObjects {
    std::unique_ptr<TFspl> splash;
    std::unique_ptr<TFOS> fos;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<Tdane> session;
    TStartupObjects();
    ~TStartupObjects();
    TStartupObjects(const TStartupObjects&) = delete;
    TStartupObjects& operator=(const TStartupObjects&) = delete;
};

// What main adds to the sequence from the folders above the shell.
struct TStartupSteps {
    std::function<void()> RegisterForms;        // the forms of every folder, before anything else
    std::function<void(TFOS&)> MainWindowMade;  // right after the main window is made (its hooks)
    std::function<void()> CreatePrintPreview;   // the print preview window
};

// Runs the start-up up to the message loop: splash, main window, data module, connection,
// preview, session, firm, and shows the main window. Answers false when the connection could not
// be opened (the notice and the database choice have been shown; the program is to end).
bool RunStartup(TStartupObjects& objects, const TStartupSteps& steps = {});

// The suffix rules of a mobile copy, in this order: an empty suffix becomes "AA" on a mobile
// copy unless the suffix is switched off; a switched-off suffix ("N") is empty; a firm that is
// not a mobile copy has none.
QString NormalisedDocumentSuffix(bool mobileCopy, const QString& suffix, const QString& off);
// Sets DocumentNumberSuffix from DocumentSuffixSetting by those rules for the open firm; run
// whenever a firm is opened. The configured suffix is kept apart, so opening an office firm and
// then a mobile copy still gives the copy its own suffix.
void ApplyDocumentSuffixRules();

// Registers the start-up's own forms (database choice, log-in, log-out) with the form factory.
void RegisterStartupForms();

}  // namespace trovela
