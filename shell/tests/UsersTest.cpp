// The users: the user editor's save and reload with the rights, the password hash and the per-user
// rows, the log-in with what it saved, the editor's refusals, and the users list's filters (every
// level, inactive and removed users), operations and refusals, on every engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Secrets.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/ShellScreens.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/TFUzyt.h"
#include "shell/TFUzytAdd.h"
#include "shell/Tdane.h"
#include "shell/UserAdmin.h"

namespace trovela {
namespace {

using test::TestUi;

// Turns texts into a type that gtest can print and std::ostream accepts, which QString by itself
// is not.
std::string S(const QString& s) { return s.toStdString(); }

// The names TearDown() unregisters after each test, so that the next SetUp() can register the
// screens anew.
const QStringList FirmAndUserForms = {"TFUzytAdd", "TFUzyt",  "TFfirmyAdd", "TFfirmyAddN",
                                      "TFfirmy",   "TFStart", "TFInf"};

// The fixture gives each test fresh users' tables, a temporary home folder and a session logged in
// as admin at level 5. Tests lower the level through the globals where a refusal is expected, and
// reach the screens through OpenEditor() and EnsureFUzyt().
class UsersTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Points the program's home at a temporary folder, which QTemporaryDir deletes with the
        // fixture, so nothing is written to the real one.
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        test::CreateTestTables("users' tables, dictionaries seeded", [] {
            // The tables are created with the prefix firma, which is why the queries below read
            // firmauzyt and firmadefs while InsertRow() is given the bare names.
            for (const char* name :
                 {"defs", "uzyt", "uzytak", "kom", "dziennik", "opc", "klienci", "towary"})
                for (const QString& sql :
                     CreateTableStatements(*FindTable(name), "firma", DM1->Dialect()))
                    ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
            ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        });
        // A failed assertion in the lambda above returns only from the lambda, so the failure is
        // checked again before rows are inserted.
        if (HasFatalFailure()) return;
        // Added to the seeded dictionaries: a second warehouse, two agents and a profession. The
        // first test later ticks every warehouse in the editor and expects "1" and "2".
        for (const auto& [pole, nazw] : QList<std::pair<QString, QString>>{
                 {"MG", "2"}, {"AK", "Kowalski"}, {"AK", "Nowak"}, {"PROF", "Handel"}})
            ASSERT_EQ(InsertRow("defs", {{"ID", NewRecordId(pole)},
                                         {"Pole", pole},
                                         {"Pole2", "N"},
                                         {"Nazw", nazw},
                                         {"Akt", "T"},
                                         {"Anul", "N"},
                                         {"Wers", 0}}),
                      1);
        // The cost of a hash grows with its iterations. A low count keeps the tests quick, and
        // they check that hashing and verifying agree, not how strong the hash is.
        PasswordHashIterations = 1000;
        ServerDatabase = false;
        // The highest level used here, so the rule against granting a level above one's own does
        // not stand in the way unless a test lowers it.
        CurrentUserAlias = "admin";
        CurrentUserLevel = 5;
        LoginRequired = "N";
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        RegisterFirmAndUserScreens();
    }
    void TearDown() override {
        for (const QString& f : FirmAndUserForms) UnregisterForm(f);
        dane = nullptr;
        // Rights are kept in globals, and the log-in test replaces them with those of a restricted
        // user. Without this they would carry over into the next test.
        GrantAllRights();
        EngineTest::TearDown();
    }

    // The ID is made from the alias, so a test can name a row as "U.jan" without looking it up. A
    // wers above 0 marks a row that has already been exchanged, which decides whether a removal
    // deletes it or only sets Anul.
    void User(const QString& alias, const QString& up, const QString& na = "A",
              const QString& anul = "N", int wers = 0) {
        ASSERT_EQ(InsertRow("uzyt", {{"ID", "U." + alias},
                                     {"Alias", alias},
                                     {"Hasl", HashPassword("x")},
                                     {"Nazw", "Nazwisko " + alias},
                                     {"UP", up},
                                     {"NA", na},
                                     {"Anul", anul},
                                     {"Wers", wers}}),
                  1)
            << S(LastExecError);
    }
    QString Str(const QString& sql, const QVariantList& p = {}) {
        return QueryValue(sql, p).toString();
    }
    // A failed query gives an invalid value, which toInt() would turn into 0. The check keeps such
    // a failure from passing where a test expects no rows.
    int Count(const QString& sql, const QVariantList& p = {}) {
        const QVariant v = QueryValue(sql, p);
        EXPECT_TRUE(v.isValid()) << S(sql) << ": " << S(LastExecError);
        return v.toInt();
    }
    // A user's warehouses (MAGUZ), price level (CEGUZ) and agent (AKWUZ) are rows of the
    // dictionary table that carry his alias in Pole2. Removed rows are left out, and the order is
    // fixed so that lists can be compared directly.
    QStringList PerUserRows(const QString& kind, const QString& alias) {
        QStringList out;
        TDataSet q;
        EXPECT_TRUE(OpenQuery(q,
                              "SELECT Nazw FROM firmadefs WHERE Pole = ? AND Pole2 = ? AND "
                              "Anul <> 'T' ORDER BY Nazw",
                              {kind, alias}));
        for (; !q.Eof(); q.Next()) out << q.Str("Nazw");
        return out;
    }
    // The mode and the ID have to be set before show(), since showing the form is what loads the
    // user. "N" opens an empty editor and "E" an existing user. EXPECT is used because a fatal
    // assertion is not allowed in a function that returns a value.
    TFUzytAdd* OpenEditor(const QString& mode, const QString& id = {}) {
        TFUzytAdd* e = EnsureFUzytAdd<TFUzytAdd>();
        EXPECT_TRUE(e);
        EXPECT_TRUE(SetField(e, "OpenMode", mode));
        EXPECT_TRUE(SetField(e, "UserID", id));
        e->show();
        return e;
    }
    // The model loads its rows in portions, so the rest is fetched first. Otherwise rowCount()
    // would cover only the part read so far.
    QStringList Listed(TFUzyt* list) {
        QStringList out;
        while (list->Model->canFetchMore({})) list->Model->fetchMore({});
        for (int r = 0; r < list->Model->rowCount(); ++r)
            out << list->Model->Value(r, "Alias").toString();
        return out;
    }

    QTemporaryDir home_;
    Tdane session;
};

// A new user saved with its rights, password and per-user rows, read back, changed, and logged in.
TEST_P(UsersTest, UserIsSavedReadBackChangedAndLogsInWithWhatWasSaved) {
    TFUzytAdd* e = OpenEditor("N");
    e->Ealias->setText("jan");
    e->Eh->setText("Tajne-1");
    e->Eh2->setText("Tajne-1");
    e->Eimie->setText("Jan");
    e->Enazw->setText("Kowalski");
    e->CBup->setCurrentIndex(1);  // Koordynator
    e->CBtu->setCurrentIndex(2);  // sales only
    e->Egg->setText("J. Kowalski");
    e->Emi->setText("Kraków");
    // Every box is cleared before five are ticked, so the saved text does not depend on the
    // editor's defaults and the rights not named here are known to be refused.
    for (QCheckBox* box : e->CBright) box->setChecked(false);
    for (const char* tag : {"K1", "S1", "S2", "KL1", "LAT"}) e->CBright[tag]->setChecked(true);
    for (int i = 0; i < e->LBmag->count(); ++i) e->LBmag->item(i)->setCheckState(Qt::Checked);
    e->CBcen->setCurrentIndex(2);
    e->CBak->setCurrentIndex(e->CBak->findText("Kowalski"));
    e->BzapClick();
    ASSERT_TRUE(e->Saved) << S(TestUi().log.join(" | "));
    e->hide();

    const QString id = Str("SELECT ID FROM firmauzyt WHERE Alias = ?", {"jan"});
    const QString hash = Str("SELECT Hasl FROM firmauzyt WHERE ID = ?", {id});
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_FALSE(hash.contains("Tajne"));
    EXPECT_TRUE(VerifyPassword("Tajne-1", hash));
    // The column holds the level, not the position in the list: index 1 of CBup is stored as 3.
    EXPECT_EQ(S(Str("SELECT UP FROM firmauzyt WHERE ID = ?", {id})), "3");
    EXPECT_EQ(S(Str("SELECT TU FROM firmauzyt WHERE ID = ?", {id})), "S");
    // A right that is not ticked is written as N rather than left out, so the text states both
    // answers. K2 and S4 are checked for that.
    const QString prawa = Str("SELECT Prawa FROM firmauzyt WHERE ID = ?", {id});
    EXPECT_TRUE(prawa.contains("<K1>T</K1>") && prawa.contains("<K2>N</K2>") &&
                prawa.contains("<S4>N</S4>") && prawa.contains("<LAT>T</LAT>"))
        << S(prawa);
    EXPECT_EQ(PerUserRows("MAGUZ", "jan"), (QStringList{"1", "2"}));
    EXPECT_EQ(PerUserRows("CEGUZ", "jan"), QStringList{"2"});
    EXPECT_EQ(PerUserRows("AKWUZ", "jan"), QStringList{"Kowalski"});
    EXPECT_EQ(session.LVu.size(), 1) << "the user cache is reloaded";

    // Read back into the editor: everything but the password.
    e = OpenEditor("E", id);
    EXPECT_EQ(S(e->Ealias->text()), "jan");
    EXPECT_TRUE(e->Eh->text().isEmpty());
    EXPECT_EQ(e->CBup->currentIndex(), 1);
    EXPECT_EQ(e->CBtu->currentIndex(), 2);
    EXPECT_TRUE(e->CBright["S2"]->isChecked());
    EXPECT_FALSE(e->CBright["Z1"]->isChecked());
    EXPECT_EQ(e->CBcen->currentIndex(), 2);
    EXPECT_EQ(S(e->CBak->currentText()), "Kowalski");

    // Changed without a password: the hash stays; the login renamed takes its rows along.
    e->Ealias->setText("jank");
    // Only warehouse 1 stays ticked. Together with the agent set back to the first entry, this
    // shows that a save also removes rows the user no longer has.
    e->LBmag->findItems("2", Qt::MatchExactly).value(0)->setCheckState(Qt::Unchecked);
    e->CBak->setCurrentIndex(0);
    e->BzapClick();
    ASSERT_TRUE(e->Saved) << S(TestUi().log.join(" | "));
    e->hide();
    EXPECT_EQ(S(Str("SELECT Hasl FROM firmauzyt WHERE ID = ?", {id})), S(hash));
    EXPECT_EQ(PerUserRows("MAGUZ", "jank"), QStringList{"1"});
    EXPECT_TRUE(PerUserRows("AKWUZ", "jank").isEmpty());
    // Nothing may stay under the old alias: these rows are tied to the user by name, so leftovers
    // would go to whoever gets the login "jan" next.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmadefs WHERE Pole2 = ?", {"jan"}), 0);

    // The log-in checks the saved hash and takes the saved rights and warehouses.
    TFOS w;
    w.TypedUserName = "jank";
    // The wrong password comes first, so the success that follows is known to depend on the
    // password and not on the name alone.
    w.TypedPassword = "zle";
    EXPECT_FALSE(w.Loguj());
    w.TypedPassword = "Tajne-1";
    ASSERT_TRUE(w.Loguj()) << S(TestUi().log.join(" | "));
    EXPECT_EQ(CurrentUserLevel, 3);
    EXPECT_TRUE(CurrentUserRestricted);
    EXPECT_EQ(S(RightS2), "T");
    EXPECT_EQ(S(RightK2), "N");
    EXPECT_EQ(S(RightLAT), "T");
    // Warehouse 1 alone, as the second save left it; the first save had given both.
    EXPECT_EQ(session.Lmaguz, QStringList{"1"});
    EXPECT_EQ(S(CurrentUserGG), "J. Kowalski");

    // A new password replaces the old one.
    CurrentUserLevel = 5;
    e = OpenEditor("E", id);
    e->Eh->setText("Nowe-2");
    e->Eh2->setText("Nowe-2");
    e->BzapClick();
    ASSERT_TRUE(e->Saved);
    e->hide();
    // The old password is tried before the new one, to show that the hash was replaced and that
    // the earlier log-in leaves no way in.
    w.TypedPassword = "Tajne-1";
    EXPECT_FALSE(w.Loguj());
    w.TypedPassword = "Nowe-2";
    EXPECT_TRUE(w.Loguj());
}

// A new user, a change of his alias with his per-user rows, and his removal, each broken at any
// statement: the users, their rows and the journal stay as they were.
TEST_P(UsersTest, SavesAndRemovalFailWholeAtEveryStatement) {
    TUserData d;
    d.Alias = "jan";
    d.Password = "Tajne-1";
    d.Warehouses = {"1", "2"};
    d.PriceLevel = "2";
    const QStringList tables = {"uzyt", "defs", "dziennik"};
    auto save = [&](bool isNew) {
        // SaveUser() works on a copy because it fills in the record, including the ID of a new
        // user. Only a successful save is taken over into d, so every attempt broken by the helper
        // starts from the same data.
        TUserData copy = d;
        QString error;
        const bool ok = SaveUser(copy, isNew, &error);
        if (ok) d = copy;
        // A failure may come with its own text or only with the engine's. The fallback makes sure
        // that the outcome carries whichever there is.
        return test::SaveOutcome{ok, ok ? QString() : (error.isEmpty() ? LastExecError : error)};
    };
    test::ExpectAtomicAtEveryStatement([&] { return save(true); }, tables);
    // The second round changes the alias and the warehouses together, so its statements cover both
    // moving the user's rows and replacing them. d already has the ID from the first round.
    d.Alias = "janek";
    d.Warehouses = {"3"};
    test::ExpectAtomicAtEveryStatement([&] { return save(false); }, tables);
    EXPECT_EQ(S(Str("SELECT Alias FROM firmauzyt WHERE ID = ?", {d.ID})), "janek");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const bool ok = RemoveUser(d.ID, d.Alias);
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        tables);
    EXPECT_EQ(S(Str("SELECT COUNT(*) FROM firmauzyt WHERE ID = ?", {d.ID})), "0");
}

// The editor whose read of the user's warehouses, price level and agent fails past the first of
// them stays shut with the engine's text, where it showed the user with the rows read so far and
// its save dropped the others. The read interrupted at every step of its rows (SQLite's progress
// handler); the editor saved whenever it opens.
TEST_P(UsersTest, EditorWhoseReadOfTheUsersRowsFailsStaysShutAndDropsNone) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    User("jan", "2");
    // Four rows of three kinds, so an interrupted read can stop between warehouses as well as
    // between kinds.
    for (const auto& [pole, nazw] : QList<std::pair<QString, QString>>{
             {"MAGUZ", "1"}, {"MAGUZ", "2"}, {"CEGUZ", "2"}, {"AKWUZ", "Nowak"}})
        ASSERT_EQ(InsertRow("defs", {{"ID", NewRecordId(pole)}, {"Pole", pole}, {"Pole2", "jan"},
                                     {"Nazw", nazw}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
    const auto rows = [&] {
        return PerUserRows("MAGUZ", "jan").join(',') + "|" + PerUserRows("CEGUZ", "jan").join(',') +
               "|" + PerUserRows("AKWUZ", "jan").join(',');
    };
    ASSERT_EQ(S(rows()), "1,2|2|Nowak");
    // Set by the first lambda and read by the second, which has to know whether this attempt ended
    // with an open editor. After the last attempt it keeps that attempt's outcome for the check at
    // the end.
    bool opened = false;
    const int steps = test::InterruptAtEveryStep(
        "SELECT Pole, Nazw FROM",
        [&] {
            TestUi().Reset();
            TFUzytAdd* e = OpenEditor("E", "U.jan");
            // Lets events queued by the opening run before the form is asked whether it is
            // visible.
            QApplication::processEvents();
            opened = e->isVisible();
        },
        [&](int n) {
            SCOPED_TRACE("step " + std::to_string(n));
            TFUzytAdd* e = EnsureFUzytAdd<TFUzytAdd>();
            // Both outcomes are accepted, but each has its own condition. An open editor has to be
            // able to save without losing rows, and a shut one has to have told the user why.
            if (opened) {
                e->BzapClick();
                EXPECT_TRUE(e->Saved) << S(TestUi().log.join(" | "));
                e->hide();
            } else {
                EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie odczytano użytkownika"))
                    << S(TestUi().LastNotice());
            }
            // Checked after either outcome. A save from an incompletely read editor would show
            // here as a shorter list, such as "1||" instead of "1,2|2|Nowak".
            EXPECT_EQ(S(rows()), "1,2|2|Nowak");
        });
    // Guards against a test that proves nothing: if the query text no longer matched, there would
    // be hardly any steps to interrupt. The last attempt also has to open the editor.
    EXPECT_GT(steps, 20);
    EXPECT_TRUE(opened);
}

// A login whose check against the other users cannot be read is refused with the engine's text,
// where it counted as free and a second user of the same login could be saved.
TEST_P(UsersTest, ALoginThatCannotBeCheckedIsRefused) {
    User("jan", "2");
    TUserData d;
    // Differs from the stored "jan" only in case and still has to count as taken.
    d.Alias = "JAN";
    d.Password = "Tajne-1";
    d.UP = "2";
    // The result is an optional problem, so true means refused. The free login "ewa" passes next
    // with the same data, which leaves the failed read as the only reason for the refusal after
    // it.
    ASSERT_TRUE(CheckUserData(d, "Tajne-1", true));
    d.Alias = "ewa";
    ASSERT_FALSE(CheckUserData(d, "Tajne-1", true));
    test::FailStatementAt(1);
    const std::optional<TUserProblem> problem = CheckUserData(d, "Tajne-1", true);
    // The fault is switched off before the assertions, because a fatal one returns at once and
    // would leave it armed for the statements that follow.
    test::FailStatementAt(0);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, UserField::Alias);
    EXPECT_TRUE(problem->text.startsWith("Nie sprawdzono nazwy użytkownika")) << S(problem->text);
}

TEST_P(UsersTest, EditorRefusesWhatCannotBeSaved) {
    User("jan", "2");
    // Brings the session's user cache in line with the row inserted directly into the table.
    ASSERT_TRUE(session.LoadUsers());
    // level is a position in CBup and ownLevel a real level. In the last case index 2 lies above
    // the Koordynator at index 1, who has level 3, so a user of level 3 may not grant it.
    struct Case {
        const char* alias;
        const char* password;
        const char* repeat;
        int level;       // index of CBup
        int ownLevel;    // the logged-in user's level
        const char* hint;
    } cases[] = {
        {"", "a", "a", 0, 5, "Wprowadź nazwę użytkownika (login)"},
        {"JAN", "a", "a", 0, 5, "Jest już użytkownik o nazwie JAN"},
        {"ewa", "", "", 0, 5, "Wprowadź hasło"},
        {"ewa", "a", "b", 0, 5, "Hasła nie są zgodne"},
        {"ewa", "a", "a", 2, 3, "Nie można nadać użytkownikowi wyższego poziomu niż własny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        TestUi().Reset();
        CurrentUserLevel = c.ownLevel;
        TFUzytAdd* e = OpenEditor("N");
        e->Ealias->setText(c.alias);
        e->Eh->setText(c.password);
        e->Eh2->setText(c.repeat);
        e->CBup->setCurrentIndex(c.level);
        e->BzapClick();
        EXPECT_FALSE(e->Saved);
        EXPECT_EQ(S(TestUi().LastHint()), c.hint);
        e->hide();
        // Only the user inserted at the start remains, so a refused save has written nothing,
        // whatever the reason was.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM firmauzyt"), 1);
    }
}

// Every level, inactive and removed users, the search and the log-in mark.
TEST_P(UsersTest, ListFiltersEveryLevelInactiveAndRemovedUsers) {
    User("admin", "5");
    User("op", "2");
    User("op0", "0");
    User("koord", "3");
    User("adm4", "4");
    User("bierny", "2", "N");
    User("usuniety", "2", "A", "T", 3);  // removed but already exchanged: kept marked
    // A row in this table is what marks a user as logged in; the list shows it as TAK in column 3.
    ASSERT_EQ(InsertRow("uzytak", {{"ID", "UA1"}, {"Alias", "koord"}, {"Komp", "PC-2"}}), 1);
    auto* list = EnsureFUzyt<TFUzyt>();
    list->show();

    // kind is the position in CBro: 0 lists everyone, 1 the levels 0 and 2, 2 the level 3, and 3
    // the levels 4 and 5. The two flags add inactive and removed users to that choice instead of
    // listing them alone.
    struct Case {
        int kind;
        bool inactive, removed;
        QStringList expected;
    } cases[] = {
        {0, false, false, {"adm4", "admin", "koord", "op", "op0"}},
        {1, false, false, {"op", "op0"}},
        {2, false, false, {"koord"}},
        {3, false, false, {"adm4", "admin"}},
        {1, true, false, {"bierny", "op", "op0"}},
        {1, true, true, {"bierny", "op", "op0", "usuniety"}},
        {0, true, true, {"adm4", "admin", "bierny", "koord", "op", "op0", "usuniety"}},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: kind 1 with both flags set reads
        // 111.
        SCOPED_TRACE(c.kind * 100 + c.inactive * 10 + c.removed);
        list->CBro->setCurrentIndex(c.kind);
        list->CBna->setChecked(c.inactive);
        list->CBus->setChecked(c.removed);
        // The filters are read when the button is pressed; changing the boxes alone is not relied
        // on here.
        list->Bflt->click();
        EXPECT_EQ(Listed(list), c.expected);
    }
    // The heading still belongs to the last case, which lists all seven users.
    EXPECT_TRUE(list->Lh->text().contains("(7)")) << S(list->Lh->text());

    // Columns as shown.
    list->CBro->setCurrentIndex(0);
    list->Bflt->click();
    const int admin = list->Model->RowOfId("U.admin");
    const int koord = list->Model->RowOfId("U.koord");
    EXPECT_EQ(S(list->Model->Text(admin, 2)), "Administrator");
    EXPECT_EQ(S(list->Model->Text(koord, 2)), "Koordynator");
    EXPECT_EQ(S(list->Model->Text(koord, 3)), "TAK");
    EXPECT_EQ(S(list->Model->Text(admin, 3)), "");

    // Search by login, then by surname.
    list->Esz->setText("ad");
    list->ApplySearch();
    EXPECT_EQ(Listed(list), (QStringList{"adm4", "admin"}));
    list->CBidx->setCurrentIndex(1);
    // Typed in lower case while the surnames begin with "Nazwisko", so the search has to ignore
    // case. Only the surnames made from op and op0 go on with an o.
    list->Esz->setText("nazwisko o");
    list->ApplySearch();
    EXPECT_EQ(Listed(list), (QStringList{"op", "op0"}));
    list->Esz->clear();
    list->CBidx->setCurrentIndex(0);
    list->ApplySearch();

    // Logging a user out takes the mark away.
    list->SelectId("U.koord");
    TestUi().Answer({mrYes});
    list->APoperacjeAnchorClick("WYL");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmauzytak"), 0);
    // The row is looked up again by its ID, since a position from before the operation need not
    // hold once the list has been read anew.
    EXPECT_EQ(S(list->Model->Text(list->Model->RowOfId("U.koord"), 3)), "");
    list->hide();
}

TEST_P(UsersTest, ListAddsChangesAndRemovesOnlyWithTheRightLevel) {
    User("admin", "5");
    User("op", "2");
    User("zsync", "2", "A", "N", 2);
    ASSERT_TRUE(session.LoadUsers());
    auto* list = EnsureFUzyt<TFUzyt>();
    list->show();

    // An operator may not add, change or remove users; nobody removes the built-in account.
    CurrentUserAlias = "op";
    CurrentUserLevel = 2;
    list->SelectId("U.op");
    list->APoperacjeAnchorClick("ADD");
    list->APoperacjeAnchorClick("ED");
    list->APoperacjeAnchorClick("DEL");
    EXPECT_EQ(TestUi().notices, QStringList(3, "Nie masz uprawnień"));
    // The refusal comes before any dialog: no editor was opened for adding or changing.
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    CurrentUserAlias = "admin";
    CurrentUserLevel = 5;
    TestUi().Reset();
    list->SelectId("U.admin");
    list->APoperacjeAnchorClick("DEL");
    EXPECT_EQ(S(TestUi().LastNotice()), "Konto Admin jest kontem domyślnym i nie można go usunąć.");
    // The built-in account is refused before the question is asked, even to an admin at level 5.
    EXPECT_TRUE(TestUi().questions.isEmpty());

    // Adding through the editor lists the new user with the cursor on it.
    TestUi().modalHandlers["TFUzytAdd"] = [](QDialog* d) {
        auto* e = static_cast<TFUzytAdd*>(d);
        e->Ealias->setText("nowy");
        e->Eh->setText("p");
        e->Eh2->setText("p");
        e->BzapClick();
        return d->result();
    };
    list->APoperacjeAnchorClick("ADD");
    EXPECT_EQ(S(list->Model->Value(list->CurrentRow(), "Alias").toString()), "nowy");
    // admin, op, zsync and nowy: the cache was reloaded by the save and not only the list on the
    // screen.
    EXPECT_EQ(session.LVu.size(), 4);

    // Removing asks (No is the default), writes the journal and keeps only an exchanged row.
    TestUi().Reset();
    list->SelectId("U.op");
    // Takes the question's default button, as pressing Enter would. The user is still there
    // afterwards, so the default is No.
    TestUi().Answer({test::ScriptedUi::kDefaultAnswer});
    list->APoperacjeAnchorClick("DEL");
    EXPECT_EQ(TestUi().questions, QStringList{"Usunąć użytkownika op ?"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmauzyt WHERE ID = ?", {"U.op"}), 1);
    // The same removal ends in two ways. U.op was never exchanged and its row is deleted, while
    // U.zsync has Wers 2 and stays in the table with Anul set to T, hidden from the list.
    for (const char* id : {"U.op", "U.zsync"}) {
        list->SelectId(id);
        TestUi().Answer({mrYes});
        list->APoperacjeAnchorClick("DEL");
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmauzyt WHERE ID = ?", {"U.op"}), 0);
    EXPECT_EQ(S(Str("SELECT Anul FROM firmauzyt WHERE ID = ?", {"U.zsync"})), "T");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmadziennik WHERE Typ = ? AND Oper = ? AND Opis = ?",
                    {"UZY", "U", "op"}),
              1);
    EXPECT_FALSE(Listed(list).contains("zsync"));

    // The log-in requirement: an operator is refused, a coordinator sets both settings.
    TestUi().Reset();
    CurrentUserLevel = 2;
    list->CBlog->click();
    EXPECT_EQ(S(TestUi().LastNotice()), "Brak Uprawnień");
    // click() has already ticked the box when the refusal comes, so the form has to take the tick
    // back for the box to show the setting in force.
    EXPECT_FALSE(list->CBlog->isChecked());
    CurrentUserLevel = 3;
    list->CBlog->click();
    EXPECT_EQ(S(LoginRequired), "T");
    EXPECT_EQ(S(session.Text("CZYLOG")), "T");
    EXPECT_EQ(S(session.Text("BLOKU")), "T");
    EXPECT_EQ(S(TestUi().LastNotice()), "Nowe ustawienie zostaną zastosowane po zamknięciu programu");
    list->hide();
    // LoginRequired is a global that the click changed, so it is put back for whatever runs next.
    LoginRequired = "N";
}

INSTANTIATE_TEST_SUITE_P(Users, UsersTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
