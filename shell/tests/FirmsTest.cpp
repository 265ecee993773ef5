// The firms: the first start through the welcome window, a second firm created through the firm
// list with its own prefix and data, the change of another firm, the refusals and questions of a
// deletion and the tables it drops, and the aliases a new firm is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Secrets.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "shell/tests/FreshHome.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/LiveSchema.h"
#include "database/Schema.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Commands.h"
#include "shell/FirmAdmin.h"
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/TFStart.h"
#include "shell/TFfirmy.h"
#include "shell/TFfirmyAdd.h"
#include "shell/TFfirmyAddN.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

// Comparisons go through std::string because gtest prints that as readable text, while a bare
// QString in a failure message would appear as a list of characters.
std::string S(const QString& s) { return s.toStdString(); }

// The forms that UnregisterFirmAndUserScreens takes out again and that the dispatcher test
// searches for. A form missing here would stay registered for the tests that follow and would go
// unchecked.
const QStringList FirmAndUserForms = {"TFUzytAdd", "TFUzyt",  "TFfirmyAdd", "TFfirmyAddN",
                                      "TFfirmy",   "TFStart", "TFInf"};
// Passes the NIP check digit: the first nine digits weighted 6, 5, 7, 2, 3, 4, 5, 6, 7 sum to 118,
// and 118 mod 11 is 8, the last digit. A changed digit would make the editors' input invalid.
const char* const ValidNip = "123-456-32-18";

void UnregisterFirmAndUserScreens() {
    for (const QString& f : FirmAndUserForms) UnregisterForm(f);
}

// Fills the required fields of a firm editor.
void FillFirm(TFfirmyAdd* e, const QString& shortName) {
    e->ENS->setText(shortName);
    e->Enazw->setText(shortName + " sp. z o.o.");
    e->Ekod->setText("00-950");
    e->Emias->setText("Warszawa");
    e->Eul->setText("Prosta 1");
    // The country code has a field of its own, so the stored number is later compared with
    // ValidNip alone, without "PL".
    e->ENIPx->setText("PL");
    e->Enip->setText(ValidNip);
}

// Installs the handler that plays the user when a modal window of class cls opens. The cast is
// unchecked, so cls must name exactly the class T. Handlers that capture by reference must run
// while the captured variables still exist.
template <class T>
void OnModal(const QString& cls, std::function<void(T*)> fill) {
    TestUi().modalHandlers[cls] = [fill](QDialog* d) {
        // Cleared before the fill, so the value returned below comes from what the fill pressed
        // and not from an earlier result.
        d->setResult(0);
        fill(static_cast<T*>(d));
        return d->result();
    };
}

// Reads the first value of a query as an integer. A failed query yields 0 but also records a test
// failure, so an expected count of 0 cannot be met by a broken statement.
int Count(const QString& sql, const QVariantList& p = {}) {
    const QVariant v = QueryValue(sql, p);
    EXPECT_TRUE(v.isValid()) << S(sql) << ": " << S(LastExecError);
    return v.toInt();
}

// Builds the physical name of each firm table for the prefix and keeps those the database really
// has. It goes by name alone: betapracspec is reported both for "beta" (with pracspec) and for
// "betaprac" (with spec). An empty list means that no such table exists.
QStringList ExistingTables(const QString& prefix) {
    QStringList names;
    for (const TableDef* t : FirmTables()) names << PhysicalTableName(*t, prefix);
    LiveSchema live;
    EXPECT_TRUE(live.Read(0, names)) << S(LastExecError);
    QStringList out;
    for (const QString& n : names)
        if (live.HasTable(n)) out << n.toLower();
    // Lower case, so that the lists compare equal on engines that store table names in different
    // letter case.
    return out;
}

// ---- First start -------------------------------------------------------------------------------

// A home of its own: a new installation on the embedded database.
class FreshInstallation : public test::FreshHome {
  public:
    // WarehouseEnabled is a global that the welcome window changes to "N" in some cases. It is set
    // on both ends, so neither an earlier test nor a later one sees that choice.
    FreshInstallation() { WarehouseEnabled = "T"; }
    ~FreshInstallation() { WarehouseEnabled = "T"; }
};

// Plays a complete start for each case: the handler of TFStart picks the style and stock options
// and presses a button, the handler of an editor then fills the firm, and the desktop, the globals
// and the session are compared with the row.
TEST(Welcome, FirstStartEntersTheFirmAndAppliesStockAndStyle) {
    struct Case {
        const char* name;
        const char* style;      // R0, R1 or R3
        bool stock;             // Rmt, else Rmn
        const char* button;     // Bdane or Bkon
        int styleIndex;         // the desktop style combo afterwards
        QStringList modals;
        const char* firmName;   // the open firm afterwards
        // The full editor changes the firm that the start has made, so one firm remains; the
        // simplified editor adds "Sklep Beta" beside it, which gives two. Without an editor the
        // firm keeps the name "firma".
        int firms;
    } cases[] = {
        {"standard, firm data", "R3", false, "Bdane", 1, {"TFStart", "TFfirmyAdd"}, "Sklep Alfa", 1},
        {"simplest, simplified editor", "R0", true, "Bdane", 3, {"TFStart", "TFfirmyAddN"},
         "Sklep Beta", 2},
        {"simple, without the data", "R1", false, "Bdemo", 0, {"TFStart"}, "firma", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestUi().Reset();
        // Declared outside the inner block, so the home outlives the startup objects that work on
        // its database.
        FreshInstallation home;
        RegisterFirmAndUserScreens();
        OnModal<TFStart>("TFStart", [&](TFStart* w) {
            w->findChild<QRadioButton*>(c.style)->setChecked(true);
            (c.stock ? w->Rmt : w->Rmn)->setChecked(true);
            w->findChild<QPushButton*>(c.button)->click();
        });
        OnModal<TFfirmyAdd>("TFfirmyAdd", [](TFfirmyAdd* e) {
            EXPECT_EQ(S(e->Eal->text()), "firma") << "the data of the firm the start made";
            FillFirm(e, "Sklep Alfa");
            e->BzapClick();
        });
        OnModal<TFfirmyAddN>("TFfirmyAddN", [](TFfirmyAddN* e) {
            // isVisibleTo asks whether the field would show if the editor did, so the answer does
            // not depend on the dialog being on the screen.
            EXPECT_FALSE(e->Eoul->isVisibleTo(e)) << "no branch in the simplified editor";
            FillFirm(e, "Sklep Beta");
            e->BzapClick();
        });
        {
            // The block ends the life of the startup objects before the screens are unregistered
            // and before the next case builds its own home.
            TStartupObjects objects;
            ASSERT_TRUE(RunStartup(objects)) << S(TestUi().log.join(" | "));
            // Only the first windows are compared; the start may show others after them without
            // failing the case.
            EXPECT_EQ(TestUi().modalsShown.mid(0, c.modals.size()), c.modals)
                << S(TestUi().log.join(" | "));
            EXPECT_EQ(FOS->CBuk->currentIndex(), c.styleIndex);
            EXPECT_EQ(S(WarehouseEnabled), c.stock ? "T" : "N");
            EXPECT_EQ(S(dane->Text("MAG")), c.stock ? "T" : "N");
            EXPECT_EQ(S(CurrentFirmName), c.firmName);
            EXPECT_EQ(S(FOS->CBfir->currentText()), c.firmName);
            EXPECT_EQ(FOS->CBfir->count(), c.firms);
            // Only the cases with Bdane run FillFirm, so only they have a tax number and a postal
            // code to find in the open firm's record.
            if (QString(c.button) == "Bdane") {
                EXPECT_EQ(S(CurrentFirmRecord.NIP), ValidNip);
                EXPECT_EQ(S(CurrentFirmRecord.KodP), "00-950");
            }
            FOS->hide();
        }
        UnregisterFirmAndUserScreens();
    }
}

TEST(Welcome, EndingTheWelcomeEndsTheProgramAndEnterPressesTheFocusedButton) {
    TestUi().Reset();
    FreshInstallation home;
    RegisterFirmAndUserScreens();
    OnModal<TFStart>("TFStart", [](TFStart* w) {
        // The event is sent straight to Bkon and handled before sendEvent returns, so the test
        // does not depend on which widget has the real keyboard focus.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->Bkon, &enter);
    });
    {
        TStartupObjects objects;
        // Ending the welcome is not a failed start: RunStartup still returns true, and the wish to
        // end is carried by TerminateRequested.
        ASSERT_TRUE(RunStartup(objects));
        EXPECT_TRUE(FOS->TerminateRequested) << "Zakończ ends the program";
        EXPECT_FALSE(TestUi().modalsShown.contains("TFlog")) << "no log-in after the end";
        FOS->hide();
    }
    UnregisterFirmAndUserScreens();
}

TEST(Welcome, DispatcherFindsEveryFieldItSetsOnTheseScreens) {
    RegisterFirmAndUserScreens();
    // CheckCommandTable returns its problems as texts. The space after the form name keeps
    // "TFfirmy" from matching a problem of "TFfirmyAdd"; problems of other screens do not count
    // here.
    for (const QString& p : CheckCommandTable())
        for (const QString& f : FirmAndUserForms)
            EXPECT_FALSE(p.contains(f + " ")) << S(p);
    UnregisterFirmAndUserScreens();
}

// ---- Firms on every engine ---------------------------------------------------------------------

class FirmsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so it has to
        // be asked for here before anything touches the database. The same holds for the callback
        // of CreateTestTables below.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateTestTables("the default firm",
                               [] { ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError); });
        if (HasFatalFailure()) return;
        CurrentUserAlias = "admin";
        // The level at which deletion is allowed; the deletion test lowers it to 3 to get the
        // refusal.
        CurrentUserLevel = 5;
        ServerDatabase = false;
        // The global points into this fixture, so TearDown clears it before the member is
        // destroyed.
        dane = &session;
        ASSERT_TRUE(OpenFirmInSession("firma"));
        RegisterFirmAndUserScreens();
        list = EnsureFfirmy<TFfirmy>();
        list->show();
    }
    void TearDown() override {
        // gtest calls TearDown even after SetUp has returned early, and then no list was created.
        if (list) list->hide();
        UnregisterFirmAndUserScreens();
        dane = nullptr;
        CurrentUserLevel = 5;
        EngineTest::TearDown();
    }
    // A firm made the way the editor makes it.
    void MakeFirm(const QString& alias, const QString& shortName) {
        // The alias is given by the caller instead of being derived from the short name, so the
        // tests can name the tables in advance: "beta" gives betafaktury.
        TFirmData d;
        d.Alias = alias;
        d.NS = shortName;
        d.Nazw = shortName + " S.A.";
        const TFirmSaveResult r = SaveFirm(d, FirmSaveMode::New);
        ASSERT_TRUE(r.saved && r.error.isEmpty()) << S(r.error);
    }
    QString CurrentNS() { return list->Model->Value(list->CurrentRow(), "NS").toString(); }
    // Looks for an exact match of the short name, letter case included, and moves the cursor
    // there, since the operations of the list act on the current row. False means that the list
    // does not show the firm, which the deletion test also uses as a check.
    bool SelectFirm(const QString& shortName) {
        for (int r = 0; r < list->Model->rowCount(); ++r)
            if (list->Model->Value(r, "NS").toString() == shortName) {
                list->SelectRow(r);
                return true;
            }
        return false;
    }

    Tdane session;
    TFfirmy* list = nullptr;
};

// One long story whose steps build on each other: firm AB is created, opened by a change, given
// new accounts, and finally must survive refused additions. Moving a step changes the counts
// expected after it.
TEST_P(FirmsTest, SecondFirmGetsItsOwnPrefixTablesAndData) {
    OnModal<TFfirmyAdd>("TFfirmyAdd", [](TFfirmyAdd* e) {
        FillFirm(e, "AB");
        e->Eba->setText("PKO BP");
        e->Ebanr->setText("98 1020 1234 0000 1234 5678 9012");
        // Typed in lower case on purpose; the dictionary row is expected to hold "BPKOPL".
        e->Eswift->setText("bpkopl");
        e->BzapClick();
        EXPECT_TRUE(e->Saved) << S(TestUi().log.join(" | "));
    });
    // The editor is modal, so the handler above has run to its end when this call returns, and the
    // saved firm can be read at once.
    list->APoperacjeAnchorClick("DOD");

    const QString alias = QueryValue("SELECT Alias FROM firmy WHERE NS = ?", {"AB"}).toString();
    // The alias is the short name followed by four hexadecimal digits, for example AB3F7C, and its
    // lower-case form, ab3f7c, is the table prefix. The digits are not predictable, so the test
    // reads the alias back.
    EXPECT_TRUE(QRegularExpression("^AB[0-9A-F]{4}$").match(alias).hasMatch()) << S(alias);
    const QString prefix = alias.toLower();
    EXPECT_EQ(S(SessionFirmPrefix), S(prefix)) << "the new firm is the open one";
    EXPECT_EQ(S(CurrentFirmName), "AB");
    EXPECT_EQ(S(CurrentNS()), "AB") << "the cursor on the new firm";
    EXPECT_EQ(ExistingTables(prefix).size(), FirmTables().size());
    EXPECT_EQ(Count("SELECT WersBaza FROM firmy WHERE Alias = ?", {alias}), CurrentSchemaVersion);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + prefix + "defs WHERE Pole = ? AND Nazw = ?",
                    {"MG", "1"}),
              1)
        << "the starting dictionaries";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + prefix +
                        "defs WHERE Pole = ? AND Pole2 = ? AND Nazw2 = ? AND Nazw3 = ?",
                    {"KB", "T", "PKO BP", "BPKOPL"}),
              1);
    // The account typed for AB must not land in the dictionary of the default firm.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmadefs WHERE Pole = ?", {"KB"}), 0);

    // Data of one firm stay with it.
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K1"}, {"Alias", "Klient AB"}}), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmaklienci"), 0);

    // Changing the other firm opens it as soon as the editor shows; the same account is updated.
    ASSERT_TRUE(OpenFirmInSession("firma"));
    OnModal<TFfirmyAdd>("TFfirmyAdd", [&](TFfirmyAdd* e) {
        EXPECT_EQ(S(SessionFirmPrefix), S(prefix));
        EXPECT_EQ(S(e->STNS->text()), "AB");
        EXPECT_EQ(S(e->Enip->text()), ValidNip);
        e->Et1->setText("22 123 45 67");
        // Only the name of the bank changes and the number stays, so the count of "KB" rows must
        // remain 1 while that row takes the new name.
        e->Eba->setText("PKO Bank Polski");
        e->BzapClick();
        EXPECT_TRUE(e->Saved);
    });
    ASSERT_TRUE(SelectFirm("AB"));
    list->APoperacjeAnchorClick("EDY");
    EXPECT_EQ(S(QueryValue("SELECT T1 FROM firmy WHERE Alias = ?", {alias}).toString()),
              "22 123 45 67");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + prefix + "defs WHERE Pole = ?", {"KB"}), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + prefix + "defs WHERE Nazw2 = ?", {"PKO Bank Polski"}),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("klienci")), 1);

    // A mistyped account is refused at its field; the corrected one, new or already known, becomes
    // the only default account.
    const QString first = "98 1020 1234 0000 1234 5678 9012";
    const QString second = "61 1090 1014 0000 0712 1981 2874";
    struct Account {
        QString number;
        bool saved;
        QString defaultAccount;
        int accounts;
    };
    // The rows run in this order on the same firm. The first has wrong check digits and the second
    // a wrong last digit, so both leave one account. The third adds a second account and makes it
    // the default; the fourth returns to the known first number, so the count stays at 2.
    const Account accounts[] = {{"12 1020 1234 0000 1234 5678 9012", false, first, 1},
                                {"PL61 1090 1014 0000 0712 1981 2875", false, first, 1},
                                {second, true, second, 2},
                                {first, true, first, 2}};
    for (const Account& a : accounts) {
        SCOPED_TRACE(S(a.number));
        TestUi().Reset();
        OnModal<TFfirmyAdd>("TFfirmyAdd", [&](TFfirmyAdd* e) {
            e->Ebanr->setText(a.number);
            e->BzapClick();
            EXPECT_EQ(e->Saved, a.saved);
            if (!a.saved) {
                EXPECT_EQ(TestUi().hints, QStringList{"Podano nieprawidłowy numer konta"});
                EXPECT_EQ(TestUi().lastHintWidget, e->Ebanr);
            }
        });
        list->APoperacjeAnchorClick("EDY");
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + prefix + "defs WHERE Pole = ?", {"KB"}),
                  a.accounts);
        EXPECT_EQ(S(QueryValue("SELECT Nazw FROM " + prefix + "defs WHERE Pole = ? AND Pole2 = ?",
                               {"KB", "T"})
                        .toString()),
                  S(a.defaultAccount));
        // The query above reads a single value and would not notice two rows marked "T"; this
        // count does.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + prefix + "defs WHERE Pole = ? AND Pole2 = ?",
                        {"KB", "T"}),
                  1);
    }
    // The global must follow the last saved change, not only the dictionary row.
    EXPECT_EQ(S(DefaultBankAccount), S(first));

    // A short name that is taken, or that makes no table prefix, is refused; nothing changes.
    struct Refusal {
        const char* shortName;
        const char* notice;
    } refusals[] = {{"AB", "Jest już zapisana firma AB"},
                    {"1 Sklep", "musi zaczynać się od litery"}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.shortName);
        TestUi().Reset();
        OnModal<TFfirmyAdd>("TFfirmyAdd", [&](TFfirmyAdd* e) {
            FillFirm(e, r.shortName);
            e->BzapClick();
            EXPECT_FALSE(e->Saved);
        });
        list->APoperacjeAnchorClick("DOD");
        EXPECT_TRUE(TestUi().LastNotice().contains(r.notice)) << S(TestUi().LastNotice());
        // The two firms are "firma" and AB. The check of the prefix below shows that a refused
        // addition does not switch the open firm either.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM firmy"), 2);
        EXPECT_EQ(S(SessionFirmPrefix), S(prefix));
    }
}

TEST_P(FirmsTest, DeletionIsRefusedAsksAndDropsExactlyTheFirmsTables) {
    MakeFirm("beta", "Beta");
    // An older database may hold a firm whose table bears the name of another firm's: "beta" +
    // "pracspec" is "betaprac" + "spec" (one table, where table names ignore letter case).
    ASSERT_EQ(ExecSql("INSERT INTO firmy (ID, Alias, NS, Nazw, Anul) VALUES (?, ?, ?, ?, ?)",
                      {NewRecordId("A"), "betaprac", "Beta Prac", "Beta Prac S.A.", "N"}),
              1);
    // Where letter case is ignored, the shared table already came with the tables of "beta", and
    // creating it again would fail. Elsewhere it is created here, so both situations continue with
    // the same names.
    if (ExistingTables("betaprac").isEmpty())
        for (const QString& sql :
             CreateTableStatements(*FindTable("spec"), "betaprac", DM1->Dialect()))
            ASSERT_EQ(ExecSql(sql), 1) << S(LastExecError);
    ASSERT_EQ(ExistingTables("betaprac"), QStringList{"betapracspec"});
    ASSERT_TRUE(OpenFirmInSession("firma"));
    // A single document in the firm is what brings the third question and the warning during the
    // deletion.
    ASSERT_EQ(ExecSql("INSERT INTO betafaktury (ID, Anul, Wers) VALUES (?, ?, ?)", {"F1", "N", 0}),
              1)
        << S(LastExecError);
    // The entry of "betaprac" was inserted without the list, which has to read it before
    // SelectFirm can find it.
    list->Refresh();

    // Refusals: the level, the open firm.
    struct Refusal {
        int level;
        const char* openFirm;
        const char* notice;
    } refusals[] = {
        {3, "firma", "Brak uprawnień"},
        {5, "beta", "Nie można usunąć firmy, która jest otwarta w programie. Proszę otworzyć inną "
                    "firmę i dopiero wtedy usunąć wskazaną"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.notice);
        TestUi().Reset();
        CurrentUserLevel = r.level;
        // Switching the prefix is enough to make a firm count as the open one for this refusal.
        ASSERT_TRUE(SetSessionFirmPrefix(r.openFirm));
        ASSERT_TRUE(SelectFirm("Beta"));
        list->APoperacjeAnchorClick("USU");
        list->APoperacjeAnchorClick("ANUL");
        // Both operations, the full deletion and the removal of the entry, give the same notice,
        // hence two copies of it, and neither gets as far as a question.
        EXPECT_EQ(TestUi().notices, QStringList(2, r.notice));
        EXPECT_TRUE(TestUi().questions.isEmpty());
    }
    CurrentUserLevel = 5;
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));

    // Every answer but the last Yes keeps everything; with documents there are three questions
    // and the archive warning.
    const QStringList betaTables = ExistingTables("beta");
    const QStringList questions = {"Usunąć firmę Beta S.A. i wszystkie związane z nią dane ?",
                                   "Czy napewno usunąć firmę Beta S.A.",
                                   "Czy napewno usunąć firmę Beta S.A. w której są zapisane "
                                   "dokumenty ?"};
    for (int asked = 1; asked <= 3; ++asked) {
        SCOPED_TRACE(asked);
        TestUi().Reset();
        // For asked = 2 the queue is Yes, No: two questions appear and the second stops the
        // deletion. The warning is expected only in the round that reaches the third question.
        for (int i = 1; i < asked; ++i) TestUi().Answer({mrYes});
        TestUi().Answer({mrNo});
        ASSERT_TRUE(SelectFirm("Beta"));
        list->APoperacjeAnchorClick("USU");
        EXPECT_EQ(TestUi().questions, questions.mid(0, asked));
        EXPECT_EQ(TestUi().notices.size(), asked == 3 ? 1 : 0);
        EXPECT_EQ(ExistingTables("beta"), betaTables);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM firmy WHERE Alias = ?", {"beta"}), 1);
    }

    // Taken just before the real deletion, so that losing a table of either other firm shows as a
    // difference.
    const QStringList betapracTables = ExistingTables("betaprac");
    const QStringList firmaTables = ExistingTables("firma");
    TestUi().Reset();
    TestUi().Answer({mrYes, mrYes, mrYes});
    ASSERT_TRUE(SelectFirm("Beta"));
    list->APoperacjeAnchorClick("USU");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmy WHERE Alias = ?", {"beta"}), 0);
    EXPECT_EQ(ExistingTables("beta"), (QStringList{"betalogfirmy", "betapracspec"}))
        << "the log stays, and the table of the other firm";
    // The log table is kept because it holds the record of the deletion, with the user who made
    // it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM betalogfirmy WHERE ID = ? AND Uz = ?",
                    {DeletedFirmLogId, "admin"}),
              1);
    EXPECT_EQ(ExistingTables("betaprac"), betapracTables);
    EXPECT_EQ(ExistingTables("firma"), firmaTables);
    EXPECT_FALSE(SelectFirm("Beta"));

    // Removing the entry only keeps the tables; then the last firm cannot go.
    TestUi().Reset();
    TestUi().Answer({mrYes});
    ASSERT_TRUE(SelectFirm("Beta Prac"));
    list->APoperacjeAnchorClick("ANUL");
    EXPECT_EQ(TestUi().questions, QStringList{"Usunąć wpis firmy bez usuwania danych ?"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmy WHERE Alias = ?", {"betaprac"}), 0);
    EXPECT_EQ(ExistingTables("betaprac"), betapracTables);
    TestUi().Reset();
    // "firma" was set as the open firm above, yet the notice is the one about the last firm, so
    // that check comes before the check of the open firm.
    ASSERT_TRUE(SelectFirm("firma"));
    list->APoperacjeAnchorClick("USU");
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Nie można usunąć firmy. Musi być co najmniej jedna. Proszę dodać nową firmę i "
              "dopiero wtedy usunąć wskazaną");
}

// A new firm broken at any statement leaves neither its entry nor a table; a deletion broken at
// any statement keeps the entry while a table stays, and the next deletion takes what is left.
TEST_P(FirmsTest, AddingAndDeletingAFirmFailWholeAtEveryStatement) {
    const auto firmCount = [] {
        return Count("SELECT COUNT(*) FROM firmy WHERE Alias = ?", {"gamma"});
    };
    const auto newFirm = [](const QString& alias) {
        TFirmData d;
        d.Alias = alias;
        d.NS = alias;
        d.Nazw = alias + " S.A.";
        // With a bank account the save also writes the dictionary row, so those statements are
        // among the ones broken below.
        d.Bank = "PKO BP";
        d.BankN = "98 1020 1234 0000 1234 5678 9012";
        return SaveFirm(d, FirmSaveMode::New);
    };
    // Firebird makes tables slowly: there the run is broken at its first statements, at some of
    // the tables and at every statement from the last tables on.
    std::function<bool(int)> tried;
    if (engine() == test::Engine::Firebird) {
        // The number is far beyond reach, so nothing fails and the run only counts its statements.
        // The firm "probe" stays in the database but does not affect the checks, which look at
        // "gamma".
        test::FailStatementAt(1 << 30);
        ASSERT_TRUE(newFirm("probe").saved);
        const int total = test::StatementsRun();
        test::FailStatementAt(0);
        // With a total of 400, for example, statements 1, 2, 75, 150, 225, 300, 375 and 390 onward
        // are broken.
        tried = [total](int n) { return n <= 2 || n % 75 == 0 || n >= total - 10; };
    }
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TFirmSaveResult r = newFirm("gamma");
            // Disarmed before the table check, whose own reads must not be the ones that fail.
            test::DisarmFaultsHere();
            if (!r.saved) EXPECT_EQ(ExistingTables("gamma"), QStringList{});
            return test::SaveOutcome{r.saved, r.error};
        },
        {"firmy"}, false,
        [&] {  // refused while the new tables were brought up to date
            // The one accepted case of an error with the firm kept: its entry is there and so is
            // its full set of tables, so nothing is half made.
            return firmCount() == 1 && ExistingTables("gamma").size() == FirmTables().size();
        },
        1000, tried);
    ASSERT_EQ(firmCount(), 1);
    // The failed attempts before the successful one must not have left further default accounts.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM gammadefs WHERE Pole = ? AND Pole2 = ?", {"KB", "T"}),
              1);

    const QString id = QueryValue("SELECT ID FROM firmy WHERE Alias = ?", {"gamma"}).toString();
    const auto onlyLogLeft = [&] {
        return firmCount() == 0 && ExistingTables("gamma") == QStringList{"gammalogfirmy"};
    };
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The deletion is judged by the entry: rowDeleted stands for the success and the
            // collected failures for the error text. Tables dropped before a failure stay dropped,
            // so only firmy is compared.
            const TFirmDeletion r = DeleteFirmWithData(id, "gamma");
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.rowDeleted, r.failures.join("\n")};
        },
        {"firmy"}, false, onlyLogLeft);  // the log row of the deletion may fail
    EXPECT_TRUE(onlyLogLeft());
}

INSTANTIATE_TEST_SUITE_P(Firms, FirmsTest, test::AllEngines(), test::EngineNamer());

// ---- Aliases -----------------------------------------------------------------------------------

class FirmAliasTest : public test::EngineTest {};

TEST_P(FirmAliasTest, AliasesThatCannotBeAFirmsPrefixAreRefused) {
    ASSERT_TRUE(CreateFirmyTable()) << S(LastExecError);
    for (const char* alias : {"firma", "beta"})
        ASSERT_EQ(ExecSql("INSERT INTO firmy (ID, Alias, NS) VALUES (?, ?, ?)",
                          {NewRecordId("A"), alias, alias}),
                  1);
    // "betaprac" is refused because its table spec would be named like pracspec of "beta". "bet"
    // is accepted: being the beginning of another alias does no harm while no two table names
    // coincide. "Sklep_2" shows that digits and the underscore are allowed after the first letter.
    struct Case {
        const char* alias;
        const char* refusal;  // a part of the notice; "" accepted
    } cases[] = {
        {"", "Nie podano symbolu firmy"},
        {"1sklep", "musi zaczynać się od litery"},
        {"Żółw", "może zawierać tylko litery bez polskich znaków"},
        {"sklep-1", "może zawierać tylko litery"},
        {"abcdefghijklmnopqrstu", "jest za długi"},
        {"FIRMA", "różni się tylko wielkością liter od symbolu firmy firma"},
        {"Beta", "różni się tylko wielkością liter"},
        {"betaprac", "tabela betapracspec należy do firmy o symbolu \"beta\""},
        {"betafakt", "należy do firmy o symbolu \"beta\""},
        {"bet", ""},
        {"Sklep_2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        const QString why = NewFirmAliasProblem(c.alias);
        if (QString(c.refusal).isEmpty())
            EXPECT_TRUE(why.isEmpty()) << S(why);
        else
            EXPECT_TRUE(why.contains(c.refusal)) << S(why);
    }
    // The other way round: a firm "ab" may not come where "abprac" is.
    ASSERT_EQ(ExecSql("INSERT INTO firmy (ID, Alias, NS) VALUES (?, ?, ?)",
                      {NewRecordId("A"), "sklepprac", "sklepprac"}),
              1);
    EXPECT_TRUE(NewFirmAliasProblem("sklep").contains("należy do firmy o symbolu \"sklepprac\""));
    // Long short names are cut to a usable prefix.
    const QString alias = NewFirmAlias("Przedsiębiorstwo Handlowo-Usługowe Kowalski");
    EXPECT_TRUE(FirmPrefixProblem(alias).isEmpty()) << S(alias);
    EXPECT_TRUE(alias.startsWith("Przedsibiorstwo")) << S(alias);
}

// The decisions read from the firm list fail with the engine's text when the read fails past its
// first firms, where a firm not read counted as none: deleting "beta" took the table of the
// firm "betaprac" for its own, "sklep" was accepted beside "sklepprac" (one table of the two),
// and a short name taken by another firm passed. Each read interrupted at every step of its rows
// (SQLite's progress handler).
TEST_P(FirmAliasTest, DecisionsOnAFirmListReadInPartFailAndTakeNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    ASSERT_TRUE(CreateFirmyTable()) << S(LastExecError);
    // The two firms that decide the answers, "betaprac" and "sklepprac", are entered last, so a
    // read cut short can miss them. The short names are the aliases in capitals, which gives
    // "GAMMA" for the third case.
    for (const char* alias : {"beta", "gamma", "delta", "epsilon", "betaprac", "sklepprac"})
        ASSERT_EQ(ExecSql("INSERT INTO firmy (ID, Alias, NS, Anul) VALUES (?, ?, ?, ?)",
                          {QString("A.") + alias, alias, QString(alias).toUpper(), "N"}),
                  1);
    // The shared table really exists, so taking it for a table of "beta" would show in the answer.
    // No other table is created for "beta", which makes the right answer an empty list.
    for (const QString& sql : CreateTableStatements(*FindTable("spec"), "betaprac", DM1->Dialect()))
        ASSERT_EQ(ExecSql(sql), 1) << S(LastExecError);
    const struct {
        const char* decision;
        // The text of the read to interrupt; it has to match the statement that the decision runs.
        const char* target;
        std::function<QString()> decide;
        QString answer;  // of the read in full; a failure answers "failed"
    } cases[] = {
        {"the tables of beta to drop", "SELECT Alias FROM firmy",
         [] {
             // An empty list is a valid answer here, so only the flag tells it from a failed read.
             bool ok = false;
             const QStringList tables = FirmTablesToDrop("beta", &ok);
             return ok ? tables.join(',') : QString("failed");
         },
         ""},
        {"a new firm sklep", "SELECT Alias FROM firmy",
         [] {
             // Any text other than the expected refusal is passed on after "failed: ", including
             // the empty text that would mean the alias was accepted.
             const QString why = NewFirmAliasProblem("sklep");
             return why.contains("należy do firmy") ? QString("refused") : "failed: " + why;
         },
         "refused"},
        {"beta renamed GAMMA", "SELECT Alias, NS FROM firmy",
         [] {
             bool ok = false;
             const std::optional<QString> other = ConflictingFirm("beta", "GAMMA", "beta", &ok);
             // Three outcomes are kept apart: the short name of the other firm, no conflict after
             // a full read, and a read that failed.
             return other ? *other : ok ? QString("none") : QString("failed");
         },
         "GAMMA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decision);
        // Run once without interruption, to make sure that the data lead to the expected answer at
        // all.
        ASSERT_EQ(S(c.decide()), S(c.answer));
        QString got;
        const int steps = test::InterruptAtEveryStep(
            c.target, [&] { got = c.decide(); },
            [&](int n) {
                SCOPED_TRACE("step " + std::to_string(n));
                // An interrupted run may still give the right answer or report a failure; a
                // different decision, such as a list with betapracspec, fails the test.
                if (got != c.answer) {
                    EXPECT_TRUE(got.startsWith("failed")) << S(got);
                    // The prefix "failed: " has 8 characters, so a longer text proves that a
                    // reason was given. Exactly 8 would mean that "sklep" was accepted on a
                    // partial list.
                    if (got.startsWith("failed: ")) EXPECT_GT(got.size(), 8);
                }
            });
        // Guards against a target that matches no statement, where the loop would end early and
        // prove nothing.
        EXPECT_GT(steps, 10);
        // The last run is the one that was no longer interrupted, so it must give the full answer
        // again.
        EXPECT_EQ(S(got), S(c.answer));
    }
}

INSTANTIATE_TEST_SUITE_P(Firms, FirmAliasTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
