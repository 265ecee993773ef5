// The start-up: the connection keys and the connection they describe, the start on a fresh
// machine and on every engine, a broken connection, the database choice, the first show and the
// version check, the timers with the receipt queue, and the shutdown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Paths.h"
#include "core/Secrets.h"
#include "core/System.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "shell/tests/FreshHome.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "shell/FiscalQueue.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/TFfunSIEC.h"
#include "shell/TFlog.h"
#include "shell/TFwylog.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::FreshHome;
using test::TestUi;

// Comparing as std::string makes gtest check the text itself against a literal and print it
// readably when a check fails.
std::string S(const QString& s) { return s.toStdString(); }

// Reads one value and converts it with toInt, which gives 0 for anything that is not a number. It
// therefore suits queries such as SELECT COUNT(*) that yield a single number.
int Rows(const QString& sql, const QVariantList& params = {}) {
    return QueryValue(sql, params).toInt();
}

// ---- Keys and connection settings --------------------------------------------------------------

TEST(ConnectionKeys, EmptyIniGivesTheDefaultsAndTheInstallationPasswords) {
    FreshHome home;
    // A snapshot of the keys: the writes to Param.ini further down do not change k, so the keys
    // are read again after them.
    const TConnectionKeys k = ReadConnectionKeys(LMDIni());
    EXPECT_EQ(S(k.BAZA), "");
    EXPECT_EQ(S(k.DBUSER), "root");
    EXPECT_EQ(S(k.DBHASL), "bodmeti");
    EXPECT_EQ(S(k.SRVBAZA), "baza");
    EXPECT_EQ(S(k.ODBCNAZ), "quilmoro");
    EXPECT_EQ(S(k.ODBCBA), "baza");
    EXPECT_EQ(S(k.ODBCUZ), "sa");
    EXPECT_EQ(S(k.ODBCHA), "vr$mopu");
    EXPECT_EQ(S(AdminInitialPassword()), "tovek");

    // The installation may set its own; they are kept in the stored form.
    LMDIni().WriteString(InstallationSection, "DBHASL", StorePassword("inne"));
    LMDIni().WriteString(InstallationSection, "ADMHASL", StorePassword("start1"));
    // Only the installation section holds a DBHASL here, not the connection keys themselves, so
    // the value shows that the installation's password takes the place of the built-in default.
    EXPECT_EQ(S(ReadConnectionKeys(LMDIni()).DBHASL), "inne");
    EXPECT_EQ(S(AdminInitialPassword()), "start1");
}

TEST(ConnectionKeys, PasswordsAreStoredProtectedAndReadBack) {
    FreshHome home;
    TConnectionKeys k;
    k.BAZA = "MYDSN";
    k.SRV = "serwer";
    k.DBHASL = "sekret-1";
    k.ODBCHA = "sekret-2";
    ASSERT_TRUE(WriteConnectionKeys(LMDIni(), k));
    // Looks at the raw text of the file rather than at the decoded keys. Both test passwords share
    // the prefix "sekret", so one search covers the two of them.
    for (const char* key : {"DBHASL", "ODBCHA"}) {
        const QString raw = home.Read(key);
        EXPECT_TRUE(IsStoredPassword(raw)) << key;
        EXPECT_FALSE(raw.contains("sekret")) << key;
    }
    const TConnectionKeys back = ReadConnectionKeys(LMDIni());
    EXPECT_EQ(S(back.DBHASL), "sekret-1");
    EXPECT_EQ(S(back.ODBCHA), "sekret-2");
    EXPECT_EQ(S(back.SRV), "serwer");

    // An older file with a password in the clear is protected at the next start.
    // So are the installation's passwords.
    home.Write("DBHASL", "jawne");
    // Each password carries the name of its own key, so a mix-up between the three would show in
    // the checks below. DBHASL now exists twice: "jawne" as the connection's key and
    // "jawne-DBHASL" as the installation's. The connection's own value must win when the keys are
    // read.
    for (const char* key : {"ADMHASL", "DBHASL", "ODBCHA"})
        LMDIni().WriteString(InstallationSection, key, QString("jawne-") + key);
    ProtectPlainPasswords(LMDIni());
    EXPECT_TRUE(IsStoredPassword(home.Read("DBHASL")));
    EXPECT_EQ(S(ReadConnectionKeys(LMDIni()).DBHASL), "jawne");
    for (const char* key : {"ADMHASL", "DBHASL", "ODBCHA"})
        EXPECT_TRUE(IsStoredPassword(LMDIni().ReadString(InstallationSection, key))) << key;
    EXPECT_EQ(S(AdminInitialPassword()), "jawne-ADMHASL");
    EXPECT_EQ(S(DefaultServerPassword()), "jawne-DBHASL");
    EXPECT_EQ(S(DefaultOdbcPassword()), "jawne-ODBCHA");
    // Reads the file from disk, past the ini object, to be sure that none of the four plain values
    // is left in it; all of them contain "jawne". The ASSERT on open matters because an unopened
    // file would read as empty and pass the search.
    QFile raw(ParamIniPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("jawne"));
}

TEST(ConnectionKeys, EveryKindGivesItsConnection) {
    // One row of the table: the first two fields go in as keys, the rest is what must come out.
    // The database is matched as a substring, because for some kinds it is a whole connection
    // string and for the embedded one a full path.
    struct Case {
        const char* baza;
        const char* srv;
        const char* kind;
        const char* server;
        const char* databaseContains;
        const char* user;
    };
    // An empty BAZA selects the embedded file, and the kind is recognised in any letter case
    // ("dsn" gives "DSN"). In the older layout a server without an instance gets one appended, so
    // "sql2" becomes "sql2\quilmoro", while "sql3\inna" already names its instance and stays as it
    // is.
    const Case cases[] = {
        {"", "", "", "", "trovela.db", ""},
        {"dsn", "", "DSN", "", "DSN=quilmoro;DATABASE=baza", "sa"},
        {"MSDSN", "sql1", "MSDSN", "sql1", "DATABASE=firmy", "root"},
        {"mydsn", "db.local", "MYDSN", "db.local", "firmy", "root"},
        {"FBDSN", "", "FBDSN", "", "firmy", "root"},
        // The older SQL Server layout: the named instance of the server, SRVBAZA, ODBCUZ.
        {"SERWER", "sql2", "MSDSN", "sql2\\quilmoro", "DATABASE=baza", "sa"},
        {"serwer", "sql3\\inna", "MSDSN", "sql3\\inna", "DATABASE=baza", "sa"},
    };
    for (const Case& c : cases) {
        TConnectionKeys k;
        k.BAZA = c.baza;
        k.SRV = c.srv;
        // Differs on purpose from "baza", the default left in the other database keys. A row that
        // expects "firmy" thus proves that DBBAZA was used, and a row that expects "baza" that it
        // was not.
        k.DBBAZA = "firmy";
        k.DBHASL = "h1";
        k.ODBCHA = "h2";
        const ConnectionSettings s = ConnectionSettingsOf(k);
        SCOPED_TRACE(c.baza);
        EXPECT_EQ(S(s.kind), c.kind);
        EXPECT_EQ(S(s.server), c.server);
        EXPECT_TRUE(s.database.contains(c.databaseContains)) << S(s.database);
        EXPECT_EQ(S(s.user), c.user);
        // ConnectionSettingsOf also writes the resolved server back into the keys: SRV goes in as
        // "sql2" and is "sql2\quilmoro" afterwards. Where no server is expected, c.server[0] is
        // the terminating zero and SRV must still be what was put in.
        EXPECT_EQ(S(k.SRV), c.server[0] ? c.server : c.srv);
    }
}

// ---- Start-up on a fresh machine ---------------------------------------------------------------

TEST(Startup, FreshMachineStartsOnTheEmbeddedDatabaseWithTheDefaultFirm) {
    FreshHome home;
    // Guards the premise of the test: with a database file already there, the check after the
    // start would prove nothing.
    ASSERT_FALSE(QFile::exists(DefaultDatabaseFile()));
    // Declared after home, so it is destroyed before it. Keep this order in the tests that start
    // the program.
    TStartupObjects objects;
    ASSERT_TRUE(RunStartup(objects)) << S(TestUi().log.join(" | "));

    EXPECT_TRUE(QFile::exists(DefaultDatabaseFile()));
    // The data folder and the files of the firm's data and settings are the user's alone.
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    // Every permission bit of group and others. One set bit fails the check: a file with mode 0600
    // or a folder with 0700 passes, a file with 0640 does not.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // EnsureDataFolder is asked for a nested folder, and its parent "Pliki" is listed as well, so
    // that a folder made on the way to the inner one is held to the same rule.
    for (const QString& f : {DefaultDatabaseFile(), DefaultDatabaseFile() + "-wal", ParamIniPath(),
                             DataFolder(), ConfigFolder(), EnsureDataFolder("Pliki/Kursy"),
                             DataPath("Pliki")}) {
        if (!QFile::exists(f)) continue;  // no write-ahead log on this engine set-up
        EXPECT_EQ(QFile::permissions(f) & others, 0) << S(f);
        // Only read and write are required of the owner, because the same check serves folders,
        // which also need the execute bit, and files, which do not.
        EXPECT_EQ(QFile::permissions(f) & owner, owner) << S(f);
    }
    EXPECT_FALSE(ConnectionFailed);
    EXPECT_FALSE(ServerDatabase);
    EXPECT_EQ(S(DbEngine), "A");
    EXPECT_EQ(S(SessionFirmPrefix), "firma");
    ASSERT_EQ(FOS->CBfir->count(), 1);
    EXPECT_EQ(S(CurrentFirmName), "firma");
    EXPECT_EQ(StoredSchemaVersion("firma"), CurrentSchemaVersion);
    EXPECT_GT(Rows("SELECT COUNT(*) FROM firmadefs"), 0);
    EXPECT_EQ(S(CurrentFirmRecord.Alias), "firma");
    EXPECT_TRUE(FOS->isVisible());
    EXPECT_FALSE(objects.splash) << "the splash goes once the firm is open";
    EXPECT_TRUE(FOS->TmBu->isActive());

    // No log-in is asked on the embedded database: the built-in administrator works.
    FOS->FormActivate();
    // RunStartup opens the firm, but the user is settled only in the activation, which the test
    // calls by hand. The user's alias, level and rights are therefore checked after this call.
    EXPECT_TRUE(FOS->Activated);
    EXPECT_TRUE(TestUi().modalsShown.isEmpty()) << S(TestUi().modalsShown.join(","));
    EXPECT_EQ(S(CurrentUserAlias), "admin");
    EXPECT_EQ(CurrentUserLevel, 5);
    EXPECT_EQ(S(RightK1), "T");
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join(" | "));
    EXPECT_TRUE(FOS->windowTitle().contains("[admin]")) << S(FOS->windowTitle());
}

TEST(Startup, ShutdownWritesTheIniKeysAndTheNextStartOpensTheSameFirm) {
    FreshHome home;
    // The keys are written before the start because the start reads them. CBOKL begins at 5 and is
    // changed to 2 in the window, which tells a value saved at the shutdown from one merely left
    // in the file.
    home.Write("MAXW", "1024");
    home.Write("CBOKL", "5");
    {
        // The inner block ends the first run completely: its objects are gone before the file is
        // checked and the second start begins.
        TStartupObjects objects;
        ASSERT_TRUE(RunStartup(objects));
        EXPECT_EQ(FOS->CBok->currentIndex(), 5);
        FOS->CBok->setCurrentIndex(2);
        FOS->close();
        EXPECT_EQ(S(AppClosing), "T");
        EXPECT_FALSE(FOS->TmBu->isActive());
    }
    EXPECT_EQ(S(home.Read("FIRMA")), "firma");
    EXPECT_EQ(S(home.Read("CBOKL")), "2");
    EXPECT_EQ(S(home.Read("MAXW")), "1024");
    EXPECT_EQ(S(home.Read("MAXH")), "");

    // AppClosing is a global that closing the window left at "T". It is put back by hand, or the
    // second run would begin in the closing state, in which the timers do nothing.
    AppClosing = "N";
    TStartupObjects again;
    ASSERT_TRUE(RunStartup(again));
    EXPECT_EQ(FOS->CBfir->count(), 1) << "the default firm is made once";
    EXPECT_EQ(S(SessionFirmPrefix), "firma");
}

TEST(Startup, IniValuesReachTheWindowAndTheSession) {
    FreshHome home;
    home.Write("UKLAD", "7");
    home.Write("WYKRES", "N");
    home.Write("ZEROIL", "N");
    home.Write("LATWO", "N");
    home.Write("DF", "3");
    home.Write("SUFIX", "/M");
    TStartupObjects objects;
    ASSERT_TRUE(RunStartup(objects));
    EXPECT_EQ(FOS->CBuk->currentIndex(), 1) << "a style outside 0..5 is Standardowy";
    EXPECT_EQ(DesktopStyle, 1);
    EXPECT_FALSE(FOS->CBwykr->isChecked());
    // isVisibleTo asks whether the box would show along with its window, so the answer depends on
    // the box's own setting and not on whether the window is on screen.
    EXPECT_FALSE(FOS->ChSp->isVisibleTo(FOS));
    EXPECT_FALSE(TrimQuantityZeros);
    EXPECT_FALSE(FOS->CBlat->isChecked());
    EXPECT_EQ(S(FiscalPrinterPort), "3");
    // The suffix is read, and used only on a mobile copy: the office firm numbers without it.
    EXPECT_EQ(S(DocumentSuffixSetting), "/M");
    EXPECT_EQ(S(DocumentNumberSuffix), "");
    EXPECT_EQ(FOS->CBzap->currentIndex(), 0);
    // Globals outlive the test. They are put back so that the values from this Param.ini do not
    // leak into tests that run later in the same process.
    TrimQuantityZeros = true;
    DocumentSuffixSetting.clear();
    DocumentNumberSuffix.clear();
}

// ---- A broken connection
// -------------------------------------------------------------------------

TEST(Startup, BrokenConnectionShowsTheNoticeAndOffersTheDatabaseChoice) {
    FreshHome home;
    home.Write("BAZA", "MYDSN");
    home.Write("SRV", "127.0.0.1");
    // Port 1 on the local machine, where no database server is expected to listen, makes the
    // connection fail without needing a network or a real host.
    home.Write("DBPORT", "1");
    home.Write("DBBAZA", "nieosiagalna");
    QString eblShown;
    // The path is copied while the dialog is open, since the test gets hold of the form only
    // inside the handler. Rejected stands for a user who chooses no other database, and that leads
    // to TerminateRequested below.
    TestUi().modalHandlers["TFfunSIEC"] = [&](QDialog* d) {
        eblShown = static_cast<TFfunSIEC*>(d)->Ebl->text();
        return int(QDialog::Rejected);
    };
    TStartupObjects objects;
    EXPECT_FALSE(RunStartup(objects));

    EXPECT_TRUE(ConnectionFailed);
    EXPECT_TRUE(ServerDatabase);
    ASSERT_FALSE(TestUi().notices.isEmpty());
    const QString notice = TestUi().notices.first();
    // Only the beginning of the notice is compared, so the text after the start folder is left
    // open.
    EXPECT_TRUE(
        notice.startsWith("Wystąpił bład połączenia z bazą danych.\n\n\nSERWER=127.0.0.1"
                          "     BAZA=MYDSN\n\nFolder startowy =" +
                          QDir::currentPath() + "\n\n"))
        << S(notice);
    EXPECT_EQ(TestUi().modalsShown, QStringList{"TFfunSIEC"});
    // The form may show the path with the platform's own separators, backslashes on Windows, so it
    // is brought to forward slashes before the comparison.
    EXPECT_EQ(S(QDir::fromNativeSeparators(eblShown)), S(DefaultDatabaseFile()));
    EXPECT_TRUE(FOS->TerminateRequested);
    EXPECT_TRUE(objects.splash) << "the splash stays until the program ends";
    EXPECT_FALSE(FOS->isVisible());
    EXPECT_EQ(FOS->CBfir->count(), 0) << "no firm is opened";
    // The activation ends the program at once, without a log-in.
    FOS->FormActivate();
    // Still the one dialog from the start. A log-in opened by the activation would make it two.
    EXPECT_EQ(TestUi().modalsShown.size(), 1);
}

// ---- The database choice
// ---------------------------------------------------------------------------

TEST(DatabaseChoice, WritesTheChosenConnectionToParamIni) {
    FreshHome home;
    TFfunSIEC form;
    // The handler plays the user while ShowModal runs, and what it returns becomes the result of
    // ShowModal. Checks on the state of the open form have to stand inside it.
    TestUi().modalHandlers["TFfunSIEC"] = [](QDialog* d) {
        auto* f = static_cast<TFfunSIEC*>(d);
        EXPECT_EQ(f->Kind(), DatabaseKindCode::Embedded);
        // The index is the enum value itself, so the entries of the box must stay in the order of
        // DatabaseKindCode. The change of kind alone must switch the fields: the server's become
        // editable and the file path is locked.
        f->CBbaza->setCurrentIndex(int(DatabaseKindCode::MySql));
        EXPECT_TRUE(f->Esrv->isEnabled());
        EXPECT_FALSE(f->Ebl->isEnabled());
        f->Esrv->setText("serwer.firma.pl");
        f->Eport->setText("3307");
        f->Ebaza->setText("trovela");
        f->Euser->setText("biuro");
        f->Ehasl->setText("tajne haslo");
        f->BzapClick();
        // BzapClick saves and sets the dialog's result. Passing that result on lets the check
        // after ShowModal see whether the save was accepted.
        return f->result();
    };
    EXPECT_EQ(ShowModal(&form), QDialog::Accepted);
    EXPECT_TRUE(form.Saved);
    EXPECT_EQ(S(home.Read("BAZA")), "MYDSN");
    EXPECT_EQ(S(home.Read("SRV")), "serwer.firma.pl");
    EXPECT_EQ(S(home.Read("DBPORT")), "3307");
    EXPECT_EQ(S(home.Read("DBUSER")), "biuro");
    EXPECT_TRUE(IsStoredPassword(home.Read("DBHASL")));
    EXPECT_EQ(S(ReadConnectionKeys(LMDIni()).DBHASL), "tajne haslo");

    // Shown again, the form shows what Param.ini holds.
    TestUi().modalHandlers["TFfunSIEC"] = [](QDialog* d) {
        auto* f = static_cast<TFfunSIEC*>(d);
        EXPECT_EQ(f->Kind(), DatabaseKindCode::MySql);
        EXPECT_EQ(S(f->Euser->text()), "biuro");
        return int(QDialog::Rejected);
    };
    // The same form object is shown a second time, so this covers the refilling of its fields on
    // each show and not just their first filling.
    ShowModal(&form);
}

TEST(DatabaseChoice, TestOpensTheChosenDatabaseAndReportsAFailure) {
    FreshHome home;
    TFfunSIEC form;
    // A copy taken beforehand, because DbEngine is a global that a connection attempt could change
    // under the running session.
    const QString engineBefore = DbEngine;
    // An embedded file that does not exist yet is made at the next start.
    form.CBbaza->setCurrentIndex(int(DatabaseKindCode::Embedded));
    form.Ebl->setText(QDir(home.Path()).filePath("nowa.db"));
    EXPECT_TRUE(form.BtestClick());
    // The test of an embedded file succeeds without creating it, so trying out a path leaves no
    // stray database behind.
    EXPECT_FALSE(QFile::exists(QDir(home.Path()).filePath("nowa.db")));

    form.CBbaza->setCurrentIndex(int(DatabaseKindCode::MySql));
    form.Esrv->setText("127.0.0.1");
    form.Eport->setText("1");
    form.Ebaza->setText("x");
    TestUi().Answer({mrNo});  // do not create it
    EXPECT_FALSE(form.BtestClick());
    ASSERT_FALSE(TestUi().notices.isEmpty());
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie można połączyć się z bazą danych."));
    EXPECT_EQ(S(DbEngine), S(engineBefore)) << "the test leaves the session's engine alone";
}

// ---- Start-up on every engine: the default firm, the log-in and its session row
// ----------------------

class StartupEngineTest : public ::testing::TestWithParam<test::Engine> {};

// Runs once per engine and covers both ways in: the embedded engine comes up without a log-in,
// while a server asks for one, demands a new password and keeps a session row until the window
// closes.
TEST_P(StartupEngineTest, ServerDatabaseStartsAsksForTheLogInAndEndsTheSession) {
    FreshHome home;
    test::FreshDatabase db(GetParam());
    if (!db.Ok()) {
        // On the build server an engine that cannot be reached is a failure, so the coverage
        // cannot shrink unnoticed. On a developer's machine it is only skipped.
        if (test::UnderCi()) FAIL() << S(db.Reason());
        GTEST_SKIP() << S(db.Reason());
    }
    const ConnectionSettings& s = db.Settings();
    if (GetParam() == test::Engine::SQLite) {
        // The embedded engine needs just the path of its file. BAZA stays empty, and that is what
        // selects this engine.
        home.Write("PLIKBAZY", s.database);
    } else {
        TConnectionKeys k;
        k.BAZA = s.kind;
        // A MySQL server that the test settings leave empty is written out as the local address,
        // and below, a port of 0 or less becomes an empty key.
        k.SRV = s.kind == "MYDSN" && s.server.isEmpty() ? QString("127.0.0.1") : s.server;
        k.DBPORT = s.port > 0 ? QString::number(s.port) : QString();
        k.DBBAZA = s.database;
        k.DBUSER = s.user;
        k.DBHASL = s.password;
        ASSERT_TRUE(WriteConnectionKeys(LMDIni(), k));
    }
    // Both handlers must be in place before FormActivate, which is where the log-in and the change
    // of password are opened.
    TestUi().modalHandlers["TFlog"] = [](QDialog* d) {
        auto* f = static_cast<TFlog*>(d);
        f->En->setText("admin");
        f->Eh->setText(AdminInitialPassword());
        f->BlClick();
        return f->result();
    };
    // The initial password opens the program once, to set one of its own.
    TestUi().modalHandlers["TFzmHasl"] = [](QDialog* d) {
        // The new password is typed the same into both boxes before the dialog is accepted. It has
        // to differ from the initial one, which is good only for this first entry.
        auto* f = static_cast<TFzmHasl*>(d);
        f->Eh1->setText("nowe-haslo");
        f->Eh2->setText("nowe-haslo");
        f->BzapClick();
        return f->result();
    };
    TStartupObjects objects;
    ASSERT_TRUE(RunStartup(objects)) << S(TestUi().log.join(" | "));
    EXPECT_EQ(S(SessionFirmPrefix), "firma");
    EXPECT_EQ(StoredSchemaVersion("firma"), CurrentSchemaVersion);
    EXPECT_EQ(ServerDatabase, GetParam() != test::Engine::SQLite);

    FOS->FormActivate();
    if (GetParam() == test::Engine::SQLite) {
        EXPECT_TRUE(TestUi().modalsShown.isEmpty());
        return;
    }
    // The order counts as well as the names: the password can be changed only once the log-in has
    // told whose it is.
    EXPECT_EQ(TestUi().modalsShown, (QStringList{"TFlog", "TFzmHasl"}));
    EXPECT_EQ(S(CurrentUserAlias), "admin");
    EXPECT_EQ(CurrentUserLevel, 5);
    // Reads the column straight from the table to see that the new password was stored as a hash
    // and not as text.
    EXPECT_TRUE(IsPasswordHash(
        QueryValue("SELECT Hasl FROM firmauzyt WHERE Alias = ?", {"admin"}).toString()));
    // The session row belongs to a user on a computer, so both are matched, and the log-in must
    // have left exactly one.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM firmauzytak WHERE Alias = ? AND Komp = ?",
                   {"admin", ThisComputerName}),
              1);
    EXPECT_EQ(S(home.Read("USER")), "admin");

    FOS->close();
    // Puts the global back for the next engine, as the same test body runs again in this process.
    AppClosing = "N";
    // Counts without a condition, so a session row left behind for any user or computer fails the
    // check.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM firmauzytak"), 0) << "closing ends the session";
}

INSTANTIATE_TEST_SUITE_P(Engines, StartupEngineTest, test::AllEngines(), test::EngineNamer());

// ---- First show, activation, version check, keys
// ------------------------------------------------------

TEST(MainWindow, FirstShowRunsTheWelcomeOnANewInstallation) {
    FreshHome home;
    int welcomes = 0;
    TStartupSteps steps;
    // The window is made and first shown inside RunStartup, so the welcome hook has to be set from
    // this step. Set after RunStartup returns, it would come too late for the first show.
    steps.MainWindowMade = [&](TFOS& w) {
        w.Hooks.ShowWelcome = [&](int) {
            ++welcomes;
            return std::optional<TWelcomeChoice>(TWelcomeChoice{true, false, false});
        };
    };
    TStartupObjects objects;
    ASSERT_TRUE(RunStartup(objects, steps));
    EXPECT_EQ(welcomes, 1);
    EXPECT_EQ(FOS->CBuk->currentIndex(), 3) << "Najprostszy";
    EXPECT_EQ(S(WarehouseEnabled), "N");
    EXPECT_EQ(S(dane->Text("MAG")), "N");
    EXPECT_EQ(S(home.Read("UKLAD")), "<none>") << "the style is not written";
    // Hiding and showing again produces a second show of the same window, which must not bring the
    // welcome back.
    FOS->hide();
    FOS->show();
    EXPECT_EQ(welcomes, 1) << "once a run";
    // The welcome's choice switched this global off. It is switched on again for the tests that
    // follow.
    WarehouseEnabled = "T";
}

TEST(MainWindow, VersionCheckRunsOnceADayAndUpdatesOnlyToANewerVersion) {
    FreshHome home;
    TFOS w;
    ProgramVersionText = "1.5.0";
    int asked = 0, updates = 0;
    QString offered = "1.4.9";
    // Both hooks capture by reference, so assigning offered later changes what the "server"
    // answers on the next check.
    w.Hooks.ServerVersion = [&] {
        ++asked;
        return offered;
    };
    w.Hooks.RunUpdate = [&] {
        ++updates;
        return QString();
    };
    // 1.4.9 is older than 1.5.0, so the server is asked but no update runs. The day is noted in
    // LASTA all the same, and that note stops the second call before it asks again.
    w.CheckForNewVersion();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(S(home.Read("LASTA")), S(TodayText()));
    EXPECT_FALSE(w.PanVer->isVisible());
    w.CheckForNewVersion();
    EXPECT_EQ(asked, 1) << "the same day";

    // Moves the last check into the past, so that the next call counts as a new day. The offer
    // 1.6.0 is newer than 1.5.0 and the update runs.
    LastVersionCheck = "20000101";
    offered = "1.6.0";
    w.CheckForNewVersion();
    EXPECT_EQ(updates, 1);
}

TEST(MainWindow, KeysOfTheStartAndTheEasyPage) {
    FreshHome home;
    TFOS w;
    QStringList easy;
    w.Hooks.EasyPanelCommand = [&](const QString& code) { easy << code; };
    w.PageC->setCurrentWidget(w.Tab1);
    w.FormKeyDown(Qt::Key_F1);
    EXPECT_EQ(w.PageC->currentWidget(), w.TabLAT) << "F1 on the start page opens the easy page";
    EXPECT_TRUE(easy.isEmpty()) << "and issues nothing";
    // The easy page is open now, so the same F1 that only switched pages above issues a command
    // this time.
    for (int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_V})
        w.FormKeyDown(key);
    // The whole list is compared, so an extra, missing or misplaced command fails the test.
    EXPECT_EQ(easy, (QStringList{"PAR", "VAT", "PRO", "RMA", "RAC"}));
}

TEST(LogOutDialog, EachButtonGivesItsChoice) {
    TFwylog d;
    const std::pair<QPushButton*, const char*> cases[] = {
        {d.Bwyl, "L"}, {d.Bzak, "Z"}, {d.Bkon, ""}};
    for (const auto& [button, choice] : cases) {
        // The init capture copies the pointer out of the structured binding, which C++17 does not
        // let a lambda capture by its plain name. The handler always returns 0, so the outcome is
        // read from Choice and not from the dialog's result.
        TestUi().modalHandlers["TFwylog"] = [button = button](QDialog*) {
            button->click();
            return 0;
        };
        // A mark that no button gives. Without it the empty choice of Bkon could not be told from
        // a click that set nothing.
        d.Choice = "?";
        ShowModal(&d);
        EXPECT_EQ(S(d.Choice), choice);
    }
    EXPECT_EQ(S(d.windowTitle()), "Wyloguj");
}

// ---- Timers and the receipt queue
// -----------------------------------------------------------------------

class FakeReceiptPrinter : public TQueuedReceiptPrinter {
  public:
    // Document numbers in the order of printing. A failed attempt returns before it is added, so
    // the list holds successes only.
    QStringList printed;
    // While this is not empty every receipt fails with it as the error text; clearing it makes the
    // printer work again.
    QString failWith;
    void ConnectFiscalPrinter() override {}
    TReceiptPrintResult PrintFiscalReceipt(const QString& documentId) override {
        if (!failWith.isEmpty()) return {false, failWith};
        printed << documentId;
        return {true, {}};
    }
};

// Gives each test a database on the engine under test with just the queue's table in it, and
// supplies the busy flag and the date that the timer would otherwise bring along.
class ReceiptQueueTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves only that function, and control comes
        // back here. Without this check the table would be created on a database that is not
        // there.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateTestTables("receipt queue's table", [] {
            // The statements come from the program's own schema in the dialect of the current
            // engine, so the test table cannot drift away from the real one. With the prefix
            // "firma" the table zrob is firmazrob in the queries below.
            for (const QString& sql :
                 CreateTableStatements(*FindTable("zrob"), "firma", DM1->Dialect()))
                ASSERT_EQ(ExecSql(sql), 1) << S(LastExecError);
        });
    }
    void TearDown() override {
        // The printer is registered outside the fixture and would survive into the next test,
        // where the queue is expected to start without one.
        SetQueuedReceiptPrinter(nullptr);
        EngineTest::TearDown();
    }
    // Puts one job into the queue. An empty printed date means that it is still waiting, and "DF"
    // is the kind the queue takes. The document is "doc-" plus the job's number, so the fake
    // printer's list shows which job was printed.
    void Job(const QString& id, const QString& queued, const QString& printed = {},
             const QString& co = "DF") {
        ASSERT_EQ(InsertRow("zrob", {{"ID", id},
                                     {"Co", co},
                                     {"Data", queued},
                                     {"DataP", printed},
                                     {"Nazw", "Paragon"},
                                     {"ID1", "doc-" + id},
                                     {"UZ", "jan"}}),
                  1)
            << S(LastExecError);
    }
    QString DataP(const QString& id) {
        return QueryValue("SELECT DataP FROM firmazrob WHERE ID = ?", {id}).toString();
    }
    bool busy = false;
    // A fixed day, so the printing dates and the age limit do not depend on the machine's clock.
    const QDate today{2024, 5, 20};
};

TEST_P(ReceiptQueueTest, OldestWaitingJobIsPrintedOnePerTick) {
    // The later job goes in first, so order of insertion cannot pass for order of date. The two
    // remaining jobs are older still but must be passed over: one is already printed and the other
    // is of a different kind.
    Job("j2", "20240519");
    Job("j1", "20240518");
    Job("done", "20240510", "20240511");
    Job("other", "20240501", {}, "XX");
    // Without the fiscal printing a job waits and is never marked printed.
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::NoPrinter);
    EXPECT_EQ(S(DataP("j1")), "");

    auto printer = std::make_unique<FakeReceiptPrinter>();
    // Ownership moves to the queue in the next step, and this plain pointer is kept to read the
    // list. It is valid until TearDown takes the printer away.
    FakeReceiptPrinter* p = printer.get();
    SetQueuedReceiptPrinter(std::move(printer));
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Printed);
    EXPECT_EQ(p->printed, QStringList{"doc-j1"});
    EXPECT_EQ(S(DataP("j1")), "20240520");
    // Each tick prints a single job: the second takes j2, and the third finds nothing, since
    // "done" and "other" do not count as waiting.
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Printed);
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::NoJob);
    EXPECT_EQ(p->printed, (QStringList{"doc-j1", "doc-j2"}));
    EXPECT_FALSE(busy);

    // A tick while a job is still printing starts nothing.
    busy = true;
    Job("j3", "20240520");
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Busy);
    // The job stays unmarked, so it is still in the queue for a tick that finds the flag down.
    EXPECT_EQ(S(DataP("j3")), "");
}

TEST_P(ReceiptQueueTest, FailedJobKeepsItsErrorAndWaitsForTheUser) {
    auto printer = std::make_unique<FakeReceiptPrinter>();
    FakeReceiptPrinter* p = printer.get();
    SetQueuedReceiptPrinter(std::move(printer));
    Job("a", "20240501");
    Job("b", "20240502");
    Job("c", "20240503");
    p->failWith = "Brak papieru w drukarce";
    // Job "a" is the oldest and is tried first. It fails, so its printing date stays empty and the
    // printer's message goes into Te.
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Failed);
    EXPECT_EQ(S(DataP("a")), "");
    EXPECT_EQ(S(QueryValue("SELECT Te FROM firmazrob WHERE ID = ?", {"a"}).toString()),
              "Brak papieru w drukarce");
    p->failWith.clear();
    // The printer works again, but "a", though the oldest, is passed over because of its recorded
    // error. The two ticks take "b" and "c", so one bad receipt does not hold up the rest.
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Printed);
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Printed);
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::NoJob)
        << "the timer never prints a failed job again";
    EXPECT_EQ(p->printed, (QStringList{"doc-b", "doc-c"}));

    // The user prints it again, or drops it.
    ASSERT_TRUE(RetryReceiptJob("a"));
    // After the retry "a" is an ordinary waiting job again: the next tick prints it, dates it and
    // leaves no error text behind.
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Printed);
    EXPECT_EQ(S(DataP("a")), "20240520");
    EXPECT_EQ(S(QueryValue("SELECT Te FROM firmazrob WHERE ID = ?", {"a"}).toString()), "");
    Job("d", "20240504");
    ASSERT_TRUE(DropReceiptJob("d"));
    // "d" had never failed and would have been printed by this tick, so NoJob shows that the drop
    // took it out of the queue.
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::NoJob);
    EXPECT_EQ(p->printed, (QStringList{"doc-b", "doc-c", "doc-a"}));
}

TEST_P(ReceiptQueueTest, PrintedJobsGoThirtyOneDaysAfterPrinting) {
    // Counted from 20 May 2024, 31 days back is 19 April and stays, 32 days back is 18 April and
    // goes. Both jobs were queued on the same day, so only the printing date can make the
    // difference.
    Job("d31", "20240401", today.addDays(-31).toString("yyyyMMdd"));
    Job("d32", "20240401", today.addDays(-32).toString("yyyyMMdd"));
    // Queued more than a year ago but never printed. Its empty DataP sorts as text before every
    // date, so the removal must not take it for a very old printing.
    Job("old-waiting", "20230101");
    ASSERT_TRUE(RemoveOldReceiptJobs(today));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM firmazrob WHERE ID = ?", {"d31"}), 1);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM firmazrob WHERE ID = ?", {"d32"}), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM firmazrob WHERE ID = ?", {"old-waiting"}), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceiptQueueTest, test::AllEngines(), test::EngineNamer());

TEST(MainWindowTimers, KeepAliveClockAndWindowSize) {
    FreshHome home;
    TFOS w;
    ServerDatabase = false;
    w.TmBuTimer();
    EXPECT_EQ(w.KeepAliveTicks, 0) << "no keep-alive on the embedded database";

    ServerDatabase = true;
    // The counter climbs by one a tick up to 30. The next tick starts it over at 1 and not at 0,
    // so a full round is 30 ticks.
    for (int i = 0; i < 30; ++i) w.TmBuTimer();
    EXPECT_EQ(w.KeepAliveTicks, 30);
    w.TmBuTimer();
    EXPECT_EQ(w.KeepAliveTicks, 1) << "the 31st tick keeps the connection alive";
    ServerDatabase = false;

    MaxWindowWidth = "1100";
    // The window is made 200 wider than the limit, and the timer brings it back to 1100. This
    // happens with ServerDatabase off, so the size is watched on the embedded database too.
    w.resize(1300, 700);
    w.TmBuTimer();
    EXPECT_EQ(w.width(), 1100);
    MaxWindowWidth.clear();

    w.Timer1Timer();
    const QString now = QTime::currentTime().toString("HH:mm");
    // The minute may turn between the timer's call and this check: the label then says 12:00 while
    // the clock is at 12:01. The time one minute earlier is therefore accepted as well.
    EXPECT_TRUE(w.Ledy->text() == now ||
                w.Ledy->text() == QTime::currentTime().addSecs(-60).toString("HH:mm"))
        << S(w.Ledy->text());

    AppClosing = "T";
    // The label still holds the time from the call above. Once it is cleared, any text found in it
    // would have come from the timer.
    w.Ledy->clear();
    w.Timer1Timer();
    EXPECT_EQ(S(w.Ledy->text()), "") << "timers fall silent while the program closes";
}

}  // namespace
}  // namespace trovela
