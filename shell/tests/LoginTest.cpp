// The log-in: the built-in administrator, right and wrong passwords, levels and rights, cancelled
// users, passwords of older databases, the session row and the other-session question, the
// log-in dialog's loop, and the firm list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Rights.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/TFlog.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::EngineTest;
using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

const char* const WrongLogin = "Podano niewłaściwą nazwę Użytkownika lub Hasło";

TEST(LoginDialog, ThePasswordIsTheSecondOfExactlyTwoArguments) {
    using Args = QStringList;
    EXPECT_EQ(TFlog::CommandLinePassword(Args{"trovela", "jan", "tajne"}), QString("tajne"));
    EXPECT_EQ(TFlog::CommandLinePassword(Args{"trovela"}), std::nullopt);
    EXPECT_EQ(TFlog::CommandLinePassword(Args{"trovela", "tajne"}), std::nullopt);
    EXPECT_EQ(TFlog::CommandLinePassword(Args{"trovela", "a", "b", "c"}), std::nullopt);
}

// Only the tables the log-in reads and writes, so that every engine stays quick.
class LoginTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        test::CreateTestTables("log-in's tables", [] {
            for (const char* name : {"uzyt", "uzytak"})
                for (const QString& sql :
                     CreateTableStatements(*FindTable(name), "firma", DM1->Dialect()))
                    ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
        });
        if (HasFatalFailure()) return;
        PasswordHashIterations = 1000;
        ServerDatabase = true;
        ThisComputerName = "KOMPUTER-1";
        CurrentFirmRecord = {};
        CurrentFirmRecord.Mias = "Gdańsk";
        w_ = std::make_unique<TFOS>();
    }
    void TearDown() override {
        w_.reset();
        ServerDatabase = false;
        EngineTest::TearDown();
    }

    void User(const QString& alias, const QString& storedPassword, const QString& up = "2",
              const QString& anul = "N", const QString& prawa = {}, const QString& mi = {},
              const QString& tu = {}, const QString& id = {}) {
        ASSERT_EQ(InsertRow("uzyt", {{"ID", id.isEmpty() ? NewRecordId("U" + alias) : id},
                                     {"Alias", alias},
                                     {"Hasl", storedPassword},
                                     {"UP", up},
                                     {"Imie", "Jan"},
                                     {"Nazw", "Nowak"},
                                     {"GG", "podpis " + alias},
                                     {"TU", tu},
                                     {"Prawa", prawa},
                                     {"Mi", mi},
                                     {"NA", "A"},
                                     {"Anul", anul},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    bool LogIn(const QString& name, const QString& password) {
        w_->TypedUserName = name;
        w_->TypedPassword = password;
        return w_->Loguj();
    }
    QString StoredPassword(const QString& alias) {
        return QueryValue("SELECT Hasl FROM firmauzyt WHERE Alias = ?", {alias}).toString();
    }
    int SessionRows(const QString& alias) {
        return QueryValue("SELECT COUNT(*) FROM firmauzytak WHERE Alias = ?", {alias}).toInt();
    }

    QTemporaryDir home_;
    std::unique_ptr<TFOS> w_;
};

TEST_P(LoginTest, RightAndWrongPassword) {
    User("jan", HashPassword("tajne"), "3", "N", "<K1>T</K1><S1>T</S1>", "Kraków", "S");
    EXPECT_FALSE(LogIn("jan", "zle"));
    EXPECT_EQ(S(TestUi().LastNotice()), WrongLogin);
    EXPECT_EQ(TestUi().errorCaptions, QStringList{"Błąd Logowania"});
    EXPECT_EQ(S(CurrentUserAlias), "gosc");
    EXPECT_EQ(S(CurrentUserRecordId), "gosc");
    EXPECT_EQ(CurrentUserLevel, 0);
    EXPECT_EQ(SessionRows("jan"), 0);
    EXPECT_FALSE(LogIn("nieznany", "tajne"));
    EXPECT_EQ(S(TestUi().LastNotice()), WrongLogin);

    TestUi().Reset();
    EXPECT_TRUE(LogIn("  jan ", "tajne")) << "the name is trimmed";
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join(" | "));
    EXPECT_EQ(S(CurrentUserAlias), "jan");
    EXPECT_EQ(CurrentUserLevel, 3);
    EXPECT_EQ(S(CurrentUserFullName), "Jan Nowak");
    EXPECT_EQ(S(CurrentUserGG), "podpis jan");
    EXPECT_TRUE(CurrentUserRestricted);
    EXPECT_EQ(S(RightK1), "T");
    EXPECT_EQ(S(RightS1), "T");
    EXPECT_EQ(S(RightC1), "N") << "a right the user does not hold";
    EXPECT_EQ(S(PlaceOfIssue), "Kraków");
    EXPECT_TRUE(w_->LoginAttempted);
    EXPECT_TRUE(w_->windowTitle().endsWith("[jan]"));
    EXPECT_EQ(SessionRows("jan"), 1);
    EXPECT_EQ(S(QueryValue("SELECT Komp FROM firmauzytak WHERE Alias = ?", {"jan"}).toString()),
              "KOMPUTER-1");
    // The next log-in on the same computer keeps its one session row.
    EXPECT_TRUE(LogIn("jan", "tajne"));
    EXPECT_EQ(SessionRows("jan"), 1);
}

TEST_P(LoginTest, LevelsFollowTheStoredDigitWithTheFloors) {
    struct Case {
        const char* alias;
        const char* up;
        int level;
        bool allRights;
    };
    const Case cases[] = {
        {"zero", "0", 2, false},
        {"jeden", "1", 2, false},
        {"trzy", "3", 3, false},
        {"cztery", "4", 4, true},
        {"admin", "2", 5, true},
        // The floor of the built-in administrator needs the name exactly.
        {"ADMIN", "2", 2, false},
    };
    for (const Case& c : cases) User(c.alias, HashPassword("h"), c.up);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        ASSERT_TRUE(LogIn(c.alias, "h"));
        EXPECT_EQ(CurrentUserLevel, c.level);
        EXPECT_EQ(S(RightC1), c.allRights ? "T" : "N");
    }
}

TEST_P(LoginTest, CancelledUserIsRefused) {
    User("ola", HashPassword("haslo"), "3", "T");
    EXPECT_FALSE(LogIn("ola", "haslo"));
    EXPECT_TRUE(TestUi().LastNotice().contains("anulowane")) << S(TestUi().LastNotice());
    EXPECT_EQ(S(CurrentUserAlias), "gosc");
    EXPECT_EQ(SessionRows("ola"), 0);
    // A wrong password of a cancelled user says no more than for anybody else.
    EXPECT_FALSE(LogIn("ola", "inne"));
    EXPECT_EQ(S(TestUi().LastNotice()), WrongLogin);
}

TEST_P(LoginTest, PasswordOfAnOlderDatabaseBecomesAHashAtTheFirstLogIn) {
    User("plain", "stare1");
    User("stored", StorePassword("stare2"));
    for (const auto& [alias, password] :
         {std::pair{"plain", "stare1"}, std::pair{"stored", "stare2"}}) {
        SCOPED_TRACE(alias);
        EXPECT_FALSE(LogIn(alias, "zle"));
        EXPECT_FALSE(IsPasswordHash(StoredPassword(alias))) << "a wrong password changes nothing";
        ASSERT_TRUE(LogIn(alias, password));
        const QString stored = StoredPassword(alias);
        EXPECT_TRUE(IsPasswordHash(stored));
        EXPECT_TRUE(VerifyPassword(password, stored));
        EXPECT_EQ(S(CurrentUserPasswordText), S(stored));
        EXPECT_TRUE(LogIn(alias, password)) << "the hash serves the next log-in";
    }
}

TEST_P(LoginTest, EmptyUserTableGetsTheBuiltInAdministrator) {
    User("stary", HashPassword("x"), "3", "T");  // only a cancelled user
    TestUi().modalHandlers["TFzmHasl"] = [](QDialog* d) {
        auto* f = static_cast<TFzmHasl*>(d);
        f->Eh1->setText("nowe-haslo");
        f->Eh2->setText("nowe-haslo");
        f->BzapClick();
        return f->result();
    };
    ASSERT_TRUE(LogIn("admin", AdminInitialPassword()));
    EXPECT_EQ(CurrentUserLevel, 5);
    const QString stored = StoredPassword("admin");
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(AdminInitialPassword()));
    EXPECT_EQ(QueryValue("SELECT UP FROM firmauzyt WHERE Alias = ?", {"admin"}).toString(), "5");
    // A firm with a live user gets no second administrator.
    w_->EnsureAdminUser();
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmauzyt WHERE Alias = ?", {"admin"}).toInt(), 1);
}

TEST_P(LoginTest, TheAdministratorsInitialPasswordIsChangedAtTheFirstLogIn) {
    // Refused: the log-in fails and the initial password stays.
    TestUi().RejectModal("TFzmHasl");
    EXPECT_FALSE(LogIn("admin", AdminInitialPassword()));
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Przy pierwszym logowaniu należy zmienić hasło użytkownika admin.");
    EXPECT_EQ(S(CurrentUserRecordId), "gosc");
    EXPECT_TRUE(VerifyPassword(AdminInitialPassword(), StoredPassword("admin")));

    // Each bad new password is said at its field; a good one is kept and opens the program.
    TestUi().Reset();
    const struct {
        QString password, repeated, hint;
    } tries[] = {{"abc", "abc", "Hasło musi mieć co najmniej 6 znaków"},
                 {AdminInitialPassword(), AdminInitialPassword(),
                  "Nowe hasło musi być inne niż hasło początkowe"},
                 {"Zażółć1", "Zazolc1", "Powtórzone hasło jest inne niż nowe hasło"},
                 {"Zażółć1", "Zażółć1", ""}};
    int shown = 0;
    TestUi().modalHandlers["TFzmHasl"] = [&](QDialog* d) {
        auto* f = static_cast<TFzmHasl*>(d);
        ++shown;
        for (const auto& t : tries) {
            f->Eh1->setText(t.password);
            f->Eh2->setText(t.repeated);
            f->BzapClick();
            if (!t.hint.isEmpty()) {
                EXPECT_EQ(S(TestUi().LastHint()), S(t.hint));
            }
        }
        return f->result();
    };
    EXPECT_TRUE(LogIn("admin", AdminInitialPassword()));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(S(CurrentUserAlias), "admin");
    EXPECT_TRUE(VerifyPassword(QString::fromUtf8("Zażółć1"), StoredPassword("admin")));
    // The initial password opens nothing any more; the new one opens without the question.
    EXPECT_FALSE(LogIn("admin", AdminInitialPassword()));
    EXPECT_TRUE(LogIn("admin", QString::fromUtf8("Zażółć1")));
    EXPECT_EQ(shown, 1);
}

TEST_P(LoginTest, SessionOnAnotherComputerIsTakenOverOnlyWhenConfirmed) {
    User("jan", HashPassword("tajne"), "3");
    ASSERT_EQ(InsertRow("uzytak", {{"ID", "UA1"}, {"Alias", "jan"}, {"Komp", "KOMPUTER-2"}}), 1);

    TestUi().Answer({mrNo});
    EXPECT_FALSE(LogIn("jan", "tajne")) << "refusing the question does not log in";
    ASSERT_EQ(TestUi().questions.size(), 1);
    EXPECT_EQ(S(TestUi().questions.first()),
              "UWAGA !!!!\n\nUżytkownik jan pracował lub pracuje na komputerze KOMPUTER-2 nie "
              "został wylogowany\n\nCzy ma zostać wylogowany ?");
    EXPECT_EQ(S(CurrentUserAlias), "gosc");
    EXPECT_EQ(S(QueryValue("SELECT Komp FROM firmauzytak WHERE Alias = ?", {"jan"}).toString()),
              "KOMPUTER-2");

    TestUi().Answer({mrYes});
    EXPECT_TRUE(LogIn("jan", "tajne"));
    EXPECT_EQ(S(CurrentUserAlias), "jan");
    EXPECT_EQ(SessionRows("jan"), 1);
    EXPECT_EQ(S(QueryValue("SELECT Komp FROM firmauzytak WHERE Alias = ?", {"jan"}).toString()),
              "KOMPUTER-1");
}

// Computer names are the network's: "komputer-1" is this computer, whatever the letter case the
// session row was stored with. Logging in asks nothing, and closing ends that session.
TEST_P(LoginTest, SessionOfThisComputerInAnotherLetterCaseIsItsOwn) {
    User("jan", HashPassword("tajne"), "3");
    ASSERT_EQ(InsertRow("uzytak", {{"ID", "UA1"}, {"Alias", "jan"}, {"Komp", "komputer-1"}}), 1);
    EXPECT_TRUE(LogIn("jan", "tajne"));
    EXPECT_TRUE(TestUi().questions.isEmpty()) << S(TestUi().questions.join(" | "));
    EXPECT_EQ(S(CurrentUserAlias), "jan");
    EXPECT_EQ(SessionRows("jan"), 1);
    w_->FormCloseQuery();
    AppClosing = "N";
    EXPECT_EQ(SessionRows("jan"), 0) << "closing ends the session";
}

TEST_P(LoginTest, EmbeddedDatabaseKeepsNoSessionRow) {
    ServerDatabase = false;
    User("jan", HashPassword("tajne"));
    ASSERT_EQ(InsertRow("uzytak", {{"ID", "UA1"}, {"Alias", "jan"}, {"Komp", "KOMPUTER-2"}}), 1);
    EXPECT_TRUE(LogIn("jan", "tajne"));
    EXPECT_TRUE(TestUi().questions.isEmpty());
    EXPECT_EQ(SessionRows("jan"), 1);
}

TEST_P(LoginTest, DialogRepeatsUntilTheLogInSucceedsOrIsCancelled) {
    User("jan", HashPassword("tajne"), "3");
    w_->CBfir->addItem("firma");
    w_->CBfAl->addItem("firma");
    QStringList passwords = {"zle", "tajne"};
    int shown = 0;
    TestUi().modalHandlers["TFlog"] = [&](QDialog* d) {
        auto* f = static_cast<TFlog*>(d);
        ++shown;
        EXPECT_EQ(f->CBf->count(), 1);
        EXPECT_TRUE(f->Eh->text().isEmpty()) << "the password starts empty";
        f->En->setText("jan");
        f->Eh->setText(passwords.takeFirst());
        f->BlClick();
        return f->result();
    };
    w_->ShowLoginDialog();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(S(CurrentUserAlias), "jan");
    EXPECT_EQ(S(LMDIni().ReadString("PARAM", "USER")), "jan");

    // "Rezygnuje": the guest with level 2; the last name is offered again.
    TestUi().modalHandlers["TFlog"] = [&](QDialog* d) {
        EXPECT_EQ(S(static_cast<TFlog*>(d)->En->text()), "jan");
        return int(QDialog::Rejected);
    };
    w_->ShowLoginDialog();
    EXPECT_EQ(S(CurrentUserRecordId), "gosc");
    EXPECT_EQ(CurrentUserLevel, 2);
    EXPECT_EQ(S(RightK1), "N") << "the guest holds no right of the earlier user";
}

// A log-in whose read of the name's rows or of the user's sessions fails past the first of them
// fails with the engine's text, asks nothing and writes no session, where it refused the live
// user by the password of a cancelled row read before, or asked to take over the session of
// another computer with this computer's own session not read. Each read interrupted at every step
// of its rows (SQLite's progress handler).
TEST_P(LoginTest, ReadsOfTheLogInFailingPastTheirFirstRowsLetNobodyInOnPartOfThem) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    User("jan", HashPassword("stare"), "3", "T", {}, {}, {}, "U1");  // cancelled, read first
    User("jan", HashPassword("tajne"), "3", "N", {}, {}, {}, "U2");
    ASSERT_EQ(InsertRow("uzytak", {{"ID", "UA1"}, {"Alias", "jan"}, {"Komp", "KOMPUTER-2"}}), 1);
    ASSERT_EQ(InsertRow("uzytak", {{"ID", "UA2"}, {"Alias", "jan"}, {"Komp", "KOMPUTER-1"}}), 1);
    const auto sessions = [] {
        TDataSet ds;
        QStringList rows;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, Komp FROM firmauzytak ORDER BY ID"));
        for (; !ds.Eof(); ds.Next()) rows << ds.Str("ID") + "=" + ds.Str("Komp");
        return rows.join(',');
    };
    const QString stored = sessions();
    for (const char* target : {"SELECT ID, Alias, Hasl, UP,", "SELECT ID, Komp FROM"}) {
        SCOPED_TRACE(target);
        bool in = false;
        const int steps = test::InterruptAtEveryStep(
            target,
            [&] {
                TestUi().Reset();
                in = LogIn("jan", "tajne");
            },
            [&](int n) {
                SCOPED_TRACE("step " + std::to_string(n));
                EXPECT_TRUE(TestUi().questions.isEmpty()) << S(TestUi().questions.join(" | "));
                EXPECT_EQ(S(sessions()), S(stored));
                if (in) {
                    EXPECT_EQ(S(CurrentUserRecordId), "U2");
                    return;
                }
                EXPECT_EQ(S(CurrentUserAlias), "gosc");
                EXPECT_TRUE(TestUi().LastNotice().startsWith("Błąd podczas logowania"))
                    << S(TestUi().LastNotice());
            });
        EXPECT_GT(steps, 10) << "the read is interrupted past its first rows";
        EXPECT_TRUE(in);
    }
}

// The user's warehouses are the settings' rows of the login: a log-in after the session's read of
// the settings failed reads them again, and when that fails too lets nobody in, where the user
// was let in with every warehouse of the firm.
TEST_P(LoginTest, ALogInAfterTheSettingsFailedToBeReadTakesTheUsersWarehousesOrNobodyIn) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    for (const QString& sql : CreateTableStatements(*FindTable("defs"), "firma", DM1->Dialect()))
        ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
    ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
    ASSERT_EQ(InsertRow("defs", {{"ID", "MU1"}, {"Pole", "MAGUZ"}, {"Pole2", "jan"}, {"Nazw", "M2"},
                                 {"Anul", "N"}, {"Wers", 0}}),
              1);
    User("jan", HashPassword("tajne"), "3");
    const QString settingsRead = "SELECT ID, Pole, Pole2, Nazw, Nazw2, Nazw3, Nazw4, N1, N2, F1, F2";
    int steps = 0;
    for (bool reachedEnd = false; !reachedEnd && steps < 5000;) {
        ++steps;
        SCOPED_TRACE("step " + std::to_string(steps));
        Tdane session;
        dane = &session;
        {
            test::TReadInterruption interruption(settingsRead, steps);
            session.LoadSettings();
            reachedEnd = !interruption.Hit();
        }
        const bool in = LogIn("jan", "tajne");
        dane = nullptr;
        EXPECT_TRUE(in) << S(TestUi().LastNotice());
        EXPECT_EQ(session.Lmaguz, QStringList{"M2"});
    }
    EXPECT_GT(steps, 20);

    Tdane session;
    dane = &session;
    {
        test::TReadInterruption interruption(settingsRead, 1);
        EXPECT_FALSE(session.LoadSettings());
    }
    TestUi().Reset();
    {
        test::TReadInterruption interruption(settingsRead, 1);  // the log-in's read again
        EXPECT_FALSE(LogIn("jan", "tajne"));
    }
    dane = nullptr;
    EXPECT_EQ(S(CurrentUserAlias), "gosc");
    EXPECT_EQ(TestUi().notices.size(), 2) << S(TestUi().notices.join(" | "));
    EXPECT_EQ(S(TestUi().LastNotice()), SettingsUnreadText);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, test::AllEngines(), test::EngineNamer());

// ---- The firm list
// -----------------------------------------------------------------------------------

// Only `firmy`: a firm already at the current schema version opens without its other tables.
class FirmListTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        for (const QString& sql : CreateTableStatements(*FindTable("firmy"), {}, DM1->Dialect()))
            ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
        ConnectionFailed = false;
    }
    bool Firm(const QString& name, const QString& alias) {
        return InsertRow("firmy", {{"ID", NewRecordId("F")},
                                   {"NS", name},
                                   {"Alias", alias},
                                   {"Nazw", name + " (pełna nazwa)"},
                                   {"WersBaza", CurrentSchemaVersion}}) == 1;
    }
    QTemporaryDir home_;
};

TEST_P(FirmListTest, OneEntryPerPrefixNoUnsafeAliasAndTheStoredFirmByNameOrAlias) {
    ASSERT_TRUE(Firm("Beta sp. z o.o.", "Beta")) << S(LastExecError);
    ASSERT_TRUE(Firm("Alfa", "alfa"));
    ASSERT_TRUE(Firm("Zła firma", "x; DROP TABLE firmy"));
    // Differs only in letter case: one firm (MySQL's own index refuses the row already).
    Firm("Beta kopia", "BETA");

    QString second;  // the Beta entry kept: the first of the prefix in the order of NS
    {
        TFOS w;
        w.LoadFirms();
        ASSERT_EQ(w.CBfir->count(), 2);
        second = w.CBfir->itemText(1);
    }
    struct Case {
        QString stored;
        int index;
    };
    for (const Case& c :
         {Case{"alfa", 0}, Case{second.toUpper(), 1}, Case{"beta", 1}, Case{"nieznana", 0}}) {
        SCOPED_TRACE(S(c.stored));
        TestUi().Reset();
        LastFirmName = c.stored;
        TFOS w;
        w.LoadFirms();
        ASSERT_EQ(w.CBfir->count(), 2);
        EXPECT_EQ(S(w.CBfir->itemText(0)), "Alfa");
        EXPECT_TRUE(w.CBfir->itemText(1).startsWith("Beta"));
        ASSERT_FALSE(TestUi().notices.isEmpty());
        EXPECT_TRUE(TestUi().notices.first().contains("Zła firma"));
        EXPECT_EQ(w.CBfir->currentIndex(), c.index);
        EXPECT_EQ(S(SessionFirmPrefix), c.index == 0 ? "alfa" : "beta");
        EXPECT_EQ(S(CurrentFirmName), S(w.CBfir->currentText()));
        EXPECT_EQ(S(CurrentFirmRecord.NS), S(w.CBfir->currentText()));
        EXPECT_EQ(S(w.LFir->text()), S(w.CBfir->currentText()));
    }
    ConnectionFailed = true;
    TFOS w;
    w.LoadFirms();
    EXPECT_EQ(w.CBfir->count(), 0) << "nothing is read without a connection";
    ConnectionFailed = false;
}

// A firm list whose read fails past its first firms shows the engine's text and offers none (and
// makes no default firm in a database that holds firms), where it offered the firms read so far
// as the whole list. Interrupted at every step of its rows (SQLite's progress handler).
TEST_P(FirmListTest, AListFailingPastItsFirstFirmsOffersNoneAndMakesNone) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    for (const char* name : {"Alfa", "Beta", "Gamma", "Delta"}) ASSERT_TRUE(Firm(name, name));
    const QVariant firms = QueryValue("SELECT COUNT(*) FROM firmy");
    int offered = 0;
    const int steps = test::InterruptAtEveryStep(
        "SELECT NS, Alias FROM firmy ORDER BY NS",
        [&] {
            TestUi().Reset();
            TFOS w;
            w.LoadFirms();
            offered = w.CBfir->count();
        },
        [&](int n) {
            SCOPED_TRACE("step " + std::to_string(n));
            EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmy"), firms);
            if (offered == 4) return;
            EXPECT_EQ(offered, 0);
            EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie odczytano listy firm"))
                << S(TestUi().LastNotice());
        });
    EXPECT_GT(steps, 20);
    EXPECT_EQ(offered, 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, FirmListTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
