// Customer relations on every engine: the contact report written with its plan entry and the
// client's contact days in one transaction, the contacts list's conditions, plan entries and
// their removal, reminders reaching their addressee, the service desk's case and message, client
// needs and the work log.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>

#include "clients/Register.h"
#include "clients/crm/CrmForms.h"
#include "clients/crm/CrmRecords.h"
#include "clients/crm/TFbok.h"
#include "clients/crm/TFbokAdd.h"
#include "clients/crm/TFbu.h"
#include "clients/crm/TFbuAdd.h"
#include "clients/crm/TFplanAdd.h"
#include "clients/crm/TFplantyg.h"
#include "clients/crm/TFwizAdd.h"
#include "clients/tests/FailingRead.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Spreadsheet.h"
#include "core/forms/LinkTable.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

// Converts to std::string because gtest compares that with literals and prints it readably when an
// expectation fails.
std::string S(const QString& s) { return s.toStdString(); }

// A single digit is padded as a number, so "7:5" is five past seven (0705) and not 0750, and
// missing minutes count as zero. Empty input means midnight, while text that is no time or is out
// of range, such as "ab", "25:00" or "1:2:3", falls back to 0600.
TEST(CrmTexts, DeskHourDigitsReadHoursAndMinutes) {
    const struct {
        const char* typed;
        const char* digits;
    } cases[] = {{"7:5", "0705"},   {"14:30", "1430"}, {"", "0000"},   {"9", "0900"},
                 {"0730", "0730"},  {"7:", "0700"},    {"ab", "0600"}, {"25:00", "0600"},
                 {"12:60", "0600"}, {"1:2:3", "0600"}};
    for (const auto& c : cases) EXPECT_EQ(S(DeskHourDigits(c.typed)), c.digits) << c.typed;
}

// Covers the text helpers that need no database, which is why this is a plain TEST and runs once
// instead of once for each engine.
TEST(CrmTexts, ReminderTextBoldsTheFirstLineAndMarksImportantOnesRed) {
    EXPECT_EQ(S(ReminderText("Zadzwoń\ndo klienta", false)), "<b>Zadzwoń</b>\ndo klienta");
    EXPECT_EQ(S(ReminderText("Zadzwoń\ndo klienta", true)),
              "<b></b><font color=\"clRed\"><b>Zadzwoń</b>\ndo klienta</font>");
    // Text that already carries its bold mark is not wrapped a second time.
    EXPECT_EQ(S(ReminderText("<b>Już</b>", false)), "<b>Już</b>");
    EXPECT_EQ(S(ContactListDate("20240315")), "15/03/2024");
    // A stored day too short to hold a month and a day still gives the full pattern, with zeros in
    // the missing places.
    EXPECT_EQ(S(ContactListDate("2024")), "00/00/2024");
    // The distance is counted without a sign: the 10th lies three days before the 13th and gives
    // 3, the 14th lies one day after it and gives 1. An incomplete stored day gives empty text
    // rather than a number.
    EXPECT_EQ(S(NeedDays("20240310", QDate(2024, 3, 13))), "3");
    EXPECT_EQ(S(NeedDays("20240314", QDate(2024, 3, 13))), "1");
    EXPECT_EQ(S(NeedDays("202403", QDate(2024, 3, 13))), "");
    // The hints name the first missing value, the name before the price, and a price of 0 counts
    // as missing. An empty hint means that nothing is left to fill in.
    EXPECT_EQ(S(ActivityHint("", 10)), "Podaj nazwę");
    EXPECT_EQ(S(ActivityHint("Montaż", 0)), "Wprowadź wycenę");
    EXPECT_EQ(S(ActivityHint("Montaż", 12.5)), "");
    // The position is filled in step by step to pin the order in which the hints ask: person,
    // activity, quantity.
    TWorkPosition p;
    EXPECT_EQ(S(WorkPositionHint(p)), "Wybierz pracownika");
    p.Kto = "Nowak Jan";
    EXPECT_EQ(S(WorkPositionHint(p)), "Wybierz czynność");
    p.Praca = "Montaż";
    EXPECT_EQ(S(WorkPositionHint(p)), "Wprowadź ilość");
    p.Ile = 3;
    EXPECT_EQ(S(WorkPositionHint(p)), "");
}

// Gives each engine test its own small firm: the CRM tables, one client K1 with the alias ALFA,
// and the user jan at level 2. The user is held in globals that the record functions and forms
// read, so a test changes user by assigning CurrentUserAlias or CurrentUserLevel, and SetUp puts
// them back for the next test.
class CrmOnEngine : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be checked here, or the tables would be created without a usable engine. The
        // check after CreateFirmTestTables exists for the same reason.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables(
            {"klienci", "osoby", "defs", "bok", "plmc", "kom", "ewid", "PracSpec"});
        if (HasFatalFailure()) return;
        CurrentUserAlias = "jan";
        CurrentUserLevel = 2;
        TestUi().Reset();
        AddClient("K1", "ALFA");
    }
    // Undoes what a test may leave in global state, even one that stopped at a failed ASSERT. The
    // fault injection is reset first and the base class comes last, so that the forms go while the
    // engine is still set up. dane is cleared because tests point it at a Tdane on their own
    // stack.
    void TearDown() override {
        test::FailStatementAt(0);
        DestroyForms();
        dane = nullptr;
        EngineTest::TearDown();
    }
    // Both contact days start empty, so a later value in LastW or Datnw can only come from the
    // code under test. A failed ASSERT here leaves this helper but not its caller.
    void AddClient(const QString& id, const QString& alias) {
        ASSERT_TRUE(InsertRow("klienci", {{"ID", id},
                                          {"Alias", alias},
                                          {"Nazw", "Firma " + alias},
                                          {"Mias", QString("Kraków")},
                                          {"LastW", QString("")},
                                          {"Datnw", QString("")},
                                          {"Akt", QString("N")},
                                          {"Anul", QString("N")},
                                          {"Wers", 0}}))
            << S(LastExecError);
    }
    // The column and condition are pasted into the SQL, and just the values in params are bound to
    // its question marks. The result is turned into text, so an expected "" does not tell a NULL
    // from an empty column.
    QString Value(const QString& table, const QString& column, const QString& where,
                  const QVariantList& params = {}) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + where, params)
            .toString();
    }
    // Cancelled rows are counted too unless the condition leaves them out; several tests rely on
    // this to tell a deleted row from one marked with Anul = 'T'.
    int Count(const QString& table, const QString& where = "1 = 1",
              const QVariantList& params = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, params).toInt();
    }
    // Builds a report that is complete enough to save, with no client ID, so SaveContact has to
    // find K1 itself. Kind 1 is the one stored as "wt" in the Ro column.
    TContact Contact(const QString& day) {
        TContact c;
        c.Alias = "ALFA";  // the client is found by its alias
        c.Nazw = "Firma ALFA";
        c.Data = day;
        c.Kind = 1;
        c.Opis = "Rozmowa o dostawach";
        c.Rea = "Oferta";
        c.Persons = {"Nowak Jan"};
        c.Products = {"P1", "P2"};
        return c;
    }
};

TEST_P(CrmOnEngine, ContactIsWrittenWithItsPlanEntryAndClientDaysAtomically) {
    // An open plan entry: its IDw is empty until a saved contact that names it in PlanID writes
    // its own ID there.
    ASSERT_TRUE(InsertRow("plmc", {{"ID", QString("PL1")},
                                   {"IDk", QString("K1")},
                                   {"Data", QString("20240301")},
                                   {"IDw", QString("")},
                                   {"Anul", QString("N")},
                                   {"Wers", 0}}));
    TContact c = Contact("20240301");
    c.NextContact = true;
    c.NextDate = "20240320";
    c.PlanID = "PL1";
    // The callback may run many times, with a fault at a different statement each time, so it uses
    // a fixed ID and leaves c unchanged. The checks after it read what the successful run left in
    // the tables.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TCrmOutcome o = SaveContact(c, "W1", true);
            return test::SaveOutcome{o.ok, o.error};
        },
        {"bok", "plmc", "klienci"});
    EXPECT_EQ(S(Value("bok", "IDk", "ID = 'W1'")), "K1");
    EXPECT_EQ(S(Value("bok", "Ro", "ID = 'W1'")), "wt");
    // Each item of a stored list ends with a semicolon, the last one included, so two products
    // become "P1;P2;".
    EXPECT_EQ(S(Value("bok", "Oss", "ID = 'W1'")), "Nowak Jan;");
    EXPECT_EQ(S(Value("bok", "s3s", "ID = 'W1'")), "P1;P2;");
    EXPECT_EQ(S(Value("bok", "datnw", "ID = 'W1'")), "20240320");
    EXPECT_EQ(S(Value("plmc", "IDw", "ID = 'PL1'")), "W1");
    // The next contact day creates a plan entry of its own on the 20th, besides PL1, which stays
    // on the 1st.
    EXPECT_EQ(Count("plmc", "Data = '20240320' AND IDk = 'K1'"), 1);
    EXPECT_EQ(S(Value("klienci", "LastW", "ID = 'K1'")), "20240301");
    EXPECT_EQ(S(Value("klienci", "Datnw", "ID = 'K1'")), "20240320");

    // The same next day again adds no second plan entry; an older contact leaves LastW.
    TContact older = Contact("20240210");
    older.NextContact = true;
    older.NextDate = "20240320";
    ASSERT_TRUE(SaveContact(older, "W2", true).ok) << S(LastExecError);
    EXPECT_EQ(Count("plmc", "Data = '20240320' AND IDk = 'K1'"), 1);
    EXPECT_EQ(S(Value("klienci", "LastW", "ID = 'K1'")), "20240301");
    // Passing false edits the existing row. Moving W1 from 1 to 5 March takes LastW forward with
    // it, whereas the February contact above could not take it back.
    ASSERT_TRUE(SaveContact(Contact("20240305"), "W1", false).ok);
    EXPECT_EQ(S(Value("klienci", "LastW", "ID = 'K1'")), "20240305");
    // An edit of an ID that does not exist must report an error and not fall back to an insert.
    EXPECT_EQ(S(SaveContact(Contact("20240305"), "GONE", false).error), "Nie znaleziono kontaktu");
}

// One form object is reused for three openings. OpenMode and the user are set before each show(),
// because showing the form is what loads the record and decides whether it may be saved.
TEST_P(CrmOnEngine, ContactEditorReadsTheNextDayBackAndIsViewOnlyForOthers) {
    TContact c = Contact("20240301");
    c.NextContact = true;
    c.NextDate = "20240320";
    ASSERT_TRUE(SaveContact(c, "W1", true).ok);
    RegisterClientScreens();
    auto* f = EnsureForm<TFwizAdd>();
    ASSERT_TRUE(f);
    f->OpenMode = "E";
    f->ContactID = "W1";
    f->show();
    EXPECT_TRUE(f->CBnw->isChecked());
    EXPECT_EQ(f->DTPnw->date(), QDate(2024, 3, 20));
    EXPECT_TRUE(f->Bzap->isEnabled());
    f->reject();
    CurrentUserAlias = "ewa";
    f->OpenMode = "E";
    f->show();
    EXPECT_FALSE(f->Bzap->isEnabled());
    // Calling the handler directly gets past the disabled button, so this checks that the row
    // still belongs to jan even then.
    f->BzapClick();
    EXPECT_EQ(S(Value("bok", "UZ", "ID = 'W1'")), "jan");
    f->reject();
    // A new contact needs the client and the description, in that order.
    f->OpenMode = "N";
    f->show();
    EXPECT_TRUE(f->Bzap->isEnabled());
    f->BzapClick();
    EXPECT_EQ(S(TestUi().LastHint()), "Wprowadź klienta");
    f->Ealias->setText("ALFA");
    // setText does not emit editingFinished, so the test emits it to run the lookup that fills
    // ClientID and the name from the alias.
    emit f->Ealias->editingFinished();
    EXPECT_EQ(S(f->ClientID), "K1");
    EXPECT_EQ(S(f->En->text()), "Firma ALFA");
    f->BzapClick();
    EXPECT_EQ(S(TestUi().LastHint()), "Wprowadź Opis kontaktu");
    f->Mo->setPlainText("Wizyta");
    f->BzapClick();
    // ContactID still held W1 when the form was opened for a new contact. Finding ewa as the owner
    // under the present ID shows that the new report got its own row and did not overwrite jan's.
    EXPECT_EQ(S(Value("bok", "IDk", "ID = ?", {f->ContactID})), "K1");
    EXPECT_EQ(S(Value("bok", "UZ", "ID = ?", {f->ContactID})), "ewa");
}

// The rows differ in owner, kind, day and town so that each condition drops a different set. W3 is
// jan's too but lies in February, outside the period, and must stay out of each result.
TEST_P(CrmOnEngine, ContactListShowsOwnContactsBelowLevel3AndSearchesByColumn) {
    auto add = [&](const char* id, const char* uz, const char* ro, const char* data,
                   const char* oss, const char* mias) {
        ASSERT_TRUE(InsertRow("bok", {{"ID", QString(id)},
                                      {"UZ", QString(uz)},
                                      {"Ro", QString(ro)},
                                      {"Data", QString(data)},
                                      {"Oss", QString(oss)},
                                      {"Mias", QString(mias)},
                                      {"Alias", QString("ALFA")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}));
    };
    add("W1", "jan", "ww", "20240301", "Nowak Jan;", "Kraków");
    add("W2", "ewa", "wt", "20240302", "Kowal Ewa;", "Kielce");
    add("W3", "jan", "wm", "20240220", "Nowak Jan;", "Kraków");
    add("B1", "jan", "b", "20240303", "", "Kraków");
    // The filter is taken by value, so the period set here does not reach the caller's copy.
    // ContactListSelect returns the SQL and fills params with the values for its placeholders, so
    // the two have to be used as a pair.
    auto ids = [&](TContactFilter f) {
        f.From = QDate(2024, 3, 1);
        f.To = QDate(2024, 3, 31);
        QVariantList params;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, ContactListSelect(f, params), params)) << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out.join(",");
    };
    TContactFilter f;
    f.UserLevel = 2;
    f.UserAlias = "jan";
    // The latest day comes first: B1 is from 3 March and W1 from 1 March. The desk case B1 appears
    // among the contacts as well.
    EXPECT_EQ(S(ids(f)), "B1,W1");
    f.Rep = "ewa";  // the representative box does not widen a level 2 user's view
    // Both conditions apply together, the rows of jan and the representative ewa, and no row meets
    // both.
    EXPECT_EQ(S(ids(f)), "");
    f.Rep.clear();
    f.UserLevel = 3;
    EXPECT_EQ(S(ids(f)), "B1,W2,W1");
    f.SearchColumn = 4;
    f.SearchText = "jan";  // anywhere in the persons
    EXPECT_EQ(S(ids(f)), "W1");
    f.SearchColumn = 1;
    f.SearchText = "kie";  // the town from its start
    EXPECT_EQ(S(ids(f)), "W2");
    f.SearchText = "raków";
    // "raków" occurs inside "Kraków" but does not begin it, so the town search finds nothing,
    // unlike the persons search, which matches anywhere.
    EXPECT_EQ(S(ids(f)), "");
    // Cancelling marks the row and keeps it in the table.
    ASSERT_TRUE(CancelContact("W2"));
    EXPECT_EQ(S(Value("bok", "Anul", "ID = 'W2'")), "T");
}

// The persons and the activity, producer and product filters find their text anywhere, ignoring
// case with Polish letters kept apart, through the firm's search index where the text is long
// enough for it, and follow a report's persons changed after it was written.
TEST_P(CrmOnEngine, ContactSearchesFindTheirTextAnywhereInTheReports) {
    struct Report {
        const char* id;
        const char* data;
        const char* oss;
        const char* s1s;
    };
    // C4 matches both "nowak" and "ofe" but is dated in February, so it would turn up in the
    // results below if a search lost the period condition.
    for (const Report& r : {Report{"C1", "20240301", "Żaneta Łęcka;Jan Nowak;", "Prezentacja; oferta"},
                            Report{"C2", "20240305", "Łukasz Nowakowski;", "Oferta"},
                            Report{"C3", "20240310", "Anna Kowalska;", "Serwis"},
                            Report{"C4", "20240220", "Jan Nowak;", "Oferta"}})
        ASSERT_EQ(1, InsertRow("bok", {{"ID", QString(r.id)}, {"UZ", QString("jan")}, {"Ro", QString("ww")},
                                       {"Data", QString(r.data)}, {"Oss", QString::fromUtf8(r.oss)},
                                       {"s1s", QString::fromUtf8(r.s1s)}, {"Alias", QString("ALFA")},
                                       {"Anul", QString("N")}, {"Wers", 0}}))
            << S(LastExecError);
    auto ids = [&](int column, const QString& text, const QString& activity = {}) {
        TContactFilter f;
        f.From = QDate(2024, 3, 1);
        f.To = QDate(2024, 3, 31);
        f.UserLevel = 3;
        f.SearchColumn = column;
        f.SearchText = text;
        f.Activity = activity;
        QVariantList params;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, ContactListSelect(f, params), params)) << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        out.sort();  // the rows found: their order is the persons' collation, the engine's
        return out.join(",");
    };
    struct Case {
        const char* text;
        const char* activity;
        const char* found;
    };
    // The near misses carry the weight here: "wak;" fits "Nowak;" in C1 but not "Nowakowski;" in
    // C2, and "Kowalski" must not find "Kowalska". "ow" is in all three March reports, so it shows
    // that a text of two letters still searches and does not return nothing.
    for (const Case& c : {Case{"nowak", "", "C1,C2"},        // two rows, the period's only
                          Case{"NOWAKOWSKI", "", "C2"},      // the upper case
                          Case{"łęcka", "", "C1"},           // Polish letters in lower case
                          Case{"lecka", "", ""},             // and not their Latin ones
                          Case{"wak;", "", "C1"},            // the middle of the text
                          Case{"ow", "", "C1,C2,C3"},        // shorter than the index's trigrams
                          Case{"Kowalski", "", ""},          // no match
                          Case{"", "ofe", "C1,C2"},          // the activity anywhere
                          Case{"nowak", "prezent", "C1"}}) { // both
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.activity);
        EXPECT_EQ(S(ids(4, QString::fromUtf8(c.text), QString::fromUtf8(c.activity))), c.found);
    }
    // The change is made by a plain UPDATE, not through SaveContact, so a search index has to
    // follow the table itself. The new text must be found and the old one must no longer match.
    ASSERT_EQ(1, ExecSql("UPDATE " + Tab("bok") + " SET Oss = ? WHERE ID = 'C3'", {QString("Piotr Nowacki;")}));
    EXPECT_EQ(S(ids(4, "nowa")), "C1,C2,C3");
    EXPECT_EQ(S(ids(4, "kowalska")), "");
}

TEST_P(CrmOnEngine, PlanKeepsItsExchangeStateAndRemovalMovesTheClientsNextDay) {
    TPlanEntry p;
    p.ClientID = "K1";
    p.Alias = "ALFA";
    // The plan days lie far in the future and RemovePlan is given its own "today", so the results
    // do not depend on the date of the run.
    p.Date = "20990105";
    p.Goal = QString(300, 'x');
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TCrmOutcome o = SavePlan(p, "P1");
            return test::SaveOutcome{o.ok, o.error};
        },
        {"plmc", "klienci"});
    // The goal of 300 characters is cut to 249 on saving instead of making the save fail.
    EXPECT_EQ(Value("plmc", "Notk", "ID = 'P1'").size(), 249);
    EXPECT_EQ(S(Value("plmc", "UZ", "ID = 'P1'")), "jan");
    p.Date = "20990110";
    ASSERT_TRUE(SavePlan(p, "P2").ok);
    // A Wers other than 0 marks a row that has taken part in the exchange. Removal deletes a row
    // with Wers 0 but only cancels one like this, which the two removals below show side by side.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("plmc") + " SET Wers = 7 WHERE ID = 'P2'"));
    CurrentUserAlias = "ewa";
    p.Goal = "Zmieniony";
    ASSERT_TRUE(SavePlan(p, "P2").ok);
    // An edit by ewa changes the entry but must keep its exchange version and its owner, so Wers
    // stays 7 and UZ stays jan.
    EXPECT_EQ(S(Value("plmc", "Wers", "ID = 'P2'")), "7");
    EXPECT_EQ(S(Value("plmc", "UZ", "ID = 'P2'")), "jan");
    EXPECT_EQ(S(Value("klienci", "Datnw", "ID = 'K1'")), "20990110");

    test::ExpectAtomicAtEveryStatement(
        [&] {
            // Values in a braced list are evaluated from left to right, so LastExecError is read
            // after RemovePlan has run. As ordinary function arguments the two could be evaluated
            // in either order.
            return test::SaveOutcome{RemovePlan("P1", QDate(2024, 1, 1)), LastExecError};
        },
        {"plmc", "klienci"});
    EXPECT_EQ(Count("plmc", "ID = 'P1'"), 0);
    // With P1 gone the client still has P2 on 10 January, so Datnw stays. Removing P2 leaves no
    // planned day and empties it.
    EXPECT_EQ(S(Value("klienci", "Datnw", "ID = 'K1'")), "20990110");
    ASSERT_TRUE(RemovePlan("P2", QDate(2024, 1, 1)));
    EXPECT_EQ(S(Value("plmc", "Anul", "ID = 'P2'")), "T");
    EXPECT_EQ(S(Value("klienci", "Datnw", "ID = 'K1'")), "");
}

TEST_P(CrmOnEngine, RemindersReachTheirAddresseeAndDeletesRespectTheExchange) {
    Tdane session;
    // The forms reach the session through this global pointer; TearDown clears it again.
    dane = &session;
    ASSERT_TRUE(
        AddReminderRecord("202401010600", "Wystawić faktury cylkiczne", "Faktury Cykliczne").ok);
    // An empty AlO addresses the reminder to everybody. The next one is copied from it and given
    // to ewa, so the two differ in addressee, time and text.
    TReminder everybody;
    everybody.DatO = "202401010700";
    everybody.Tekst = "Dla wszystkich";
    ASSERT_TRUE(SaveReminder(everybody, {}, "P").ok);
    TReminder other = everybody;
    other.AlO = "ewa";
    other.DatO = "202401010800";
    other.Tekst = "Dla Ewy";
    ASSERT_TRUE(SaveReminder(other, {}, "P").ok);
    // Loads the list for whoever is the current user at the time of the call and replaces the
    // earlier entries. After the change of user, jan's own reminder is therefore gone from the
    // list.
    auto due = [&] {
        EXPECT_TRUE(session.LoadDueReminders(QDate(2024, 1, 1)));
        QStringList out;
        for (const ReminderEntry& r : session.LVb) out << r.Tekst;
        return out.join("|");
    };
    EXPECT_EQ(S(due()), "Wystawić faktury cylkiczne|Dla wszystkich");
    CurrentUserAlias = "ewa";
    EXPECT_EQ(S(due()), "Dla wszystkich|Dla Ewy");
    EXPECT_EQ(S(Value("kom", "AlN", "Alias = 'Faktury Cykliczne'")), "jan");

    const QString exchanged = Value("kom", "ID", "Tekst = 'Dla Ewy'");
    // Gives ewa's reminder an exchange version, so deleting it must keep the row with Anul = 'T',
    // while the one for everybody, with Wers 0, leaves the table.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("kom") + " SET Wers = 4 WHERE ID = ?", {exchanged}));
    ASSERT_TRUE(DeleteReminderRecord(exchanged));
    EXPECT_EQ(S(Value("kom", "Anul", "ID = ?", {exchanged})), "T");
    ASSERT_TRUE(session.DeleteReminder(Value("kom", "ID", "Tekst = 'Dla wszystkich'")));
    EXPECT_EQ(Count("kom", "Tekst = 'Dla wszystkich'"), 0);

    // Removing all is for level 3 and above; it keeps exchanged rows, cancelled.
    RegisterClientScreens();
    auto* list = EnsureForm<TFbu>();
    CurrentUserLevel = 2;
    list->DeleteAll();
    EXPECT_EQ(S(TestUi().LastNotice()), "Brak uprawnień");
    // The two rows are jan's invoice reminder and ewa's cancelled one; the refusal at level 2
    // leaves both.
    EXPECT_EQ(Count("kom"), 2);
    CurrentUserLevel = 3;
    // DeleteAll asks before it removes, so the answer has to be queued before the call.
    TestUi().Answer({mrYes});
    list->DeleteAll();
    // ewa's call also removes jan's reminder, so the removal is not limited to the user's own
    // rows. The one left is the exchanged row cancelled earlier.
    EXPECT_EQ(Count("kom"), 1);
    EXPECT_EQ(Count("kom", "Anul <> 'T'"), 0);
}

// A desk case lives in two tables under one ID: the case in bok and its message in kom. The test
// follows the pair through saving, editing, searching and deleting.
TEST_P(CrmOnEngine, DeskCaseAndItsMessageAreOneSaveAndTheListReadsTheCase) {
    TDeskCase c;
    c.Alias = "ALFA";
    c.Tem = "Reklamacja";
    c.Text = "Pierwsza\ndruga";
    c.Due = "20240320";
    c.Hour = "7:5";
    c.Important = true;
    c.Addressee = "ewa";
    QString id;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TCrmOutcome o = SaveDeskCase(c, {});
            // The ID is made by the save, as an empty one is passed in, so it is kept from each
            // run for the queries after the loop.
            id = o.id;
            return test::SaveOutcome{o.ok, o.error};
        },
        {"bok", "kom"});
    // The time of the message is the due day followed by the hour in four digits: "20240320" and
    // "7:5" give 202403200705.
    EXPECT_EQ(S(Value("kom", "DatO", "ID = ?", {id})), "202403200705");
    EXPECT_EQ(S(Value("kom", "AlO", "ID = ?", {id})), "ewa");
    EXPECT_EQ(S(Value("kom", "Tekst", "ID = ?", {id})),
              "<b></b><font color=\"clRed\"><b>Pierwsza</b>\ndruga</font>");
    EXPECT_EQ(S(Value("bok", "Ro", "ID = ?", {id})), "b");
    EXPECT_EQ(S(Value("bok", "dla", "ID = ?", {id})), "ewa");

    RegisterClientScreens();
    auto* list = EnsureForm<TFbok>();
    list->show();
    ASSERT_EQ(list->Model->rowCount(), 1);
    EXPECT_EQ(S(list->Model->Id(0)), S(id));
    auto* editor = EnsureForm<TFbokAdd>();
    editor->OpenMode = "E";
    editor->MessageID = id;
    editor->show();
    EXPECT_EQ(S(editor->Etem->text()), "Reklamacja");
    EXPECT_EQ(S(editor->Ego->text()), "07:05");
    editor->Etem->setText("Reklamacja 2");
    editor->Ego->setText("14:30");
    editor->BzapClick();
    // The edit must update the pair in place: still one case, with its message moved to the new
    // hour under the same ID.
    EXPECT_EQ(Count("bok"), 1);
    EXPECT_EQ(S(Value("bok", "Tem", "ID = ?", {id})), "Reklamacja 2");
    EXPECT_EQ(S(Value("kom", "DatO", "ID = ?", {id})), "202403201430");
    list->CBstan->setCurrentIndex(0);  // in progress
    // The text starts in the middle of the word, so the search has to match inside the subject and
    // not just at its beginning.
    list->Esz->setText("klamacja 2");
    list->ApplySearch();
    EXPECT_EQ(list->Model->rowCount(), 1);
    list->CBstan->setCurrentIndex(2);  // closed with success
    list->Refresh();
    EXPECT_EQ(list->Model->rowCount(), 0);
    list->hide();
    ASSERT_TRUE(DeleteDeskCase(id));
    // The sum is 0 only if both tables are empty, so no message can be left behind without its
    // case.
    EXPECT_EQ(Count("bok") + Count("kom"), 0);
}

TEST_P(CrmOnEngine, NeedsAreListedByStateAndDeletedRespectingTheExchange) {
    TNeed n;
    n.ClientID = "K1";
    n.Alias = "ALFA";
    n.Data = "20240320";
    n.Need = "Drukarka";
    // The apostrophe would break a statement that pasted the value between quotes. It is used in
    // the saved town here and in the search text below.
    n.Town = "Kra'ków";
    n.IDo = "ewa";
    ASSERT_TRUE(SaveNeed(n, "A1", true).ok);
    n.State = 1;
    n.Need = "Toner";
    ASSERT_TRUE(SaveNeed(n, "A2", true).ok);
    EXPECT_EQ(S(Value("ewid", "Str4", "IDe = 'A1'")), "Kra'ków");  // kept as typed
    EXPECT_EQ(S(SaveNeed(n, "A9", false).error), "Nie znaleziono");
    auto ids = [&](const TNeedFilter& f) {
        QVariantList params;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, NeedListSelect(f, params), params)) << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("IDe");
        return out.join(",");
    };
    TNeedFilter f;
    // By default the filter shows needs in progress and hides the successful ones, so A2 with
    // State 1 is missing until Success is set.
    EXPECT_EQ(S(ids(f)), "A1");
    f.Success = true;
    EXPECT_EQ(S(ids(f)), "A1,A2");
    f.InProgress = f.Success = false;
    // With neither state chosen the list is empty; it does not fall back to showing all needs.
    EXPECT_EQ(S(ids(f)), "");
    f.InProgress = f.Success = true;
    f.SearchColumn = 2;
    f.SearchText = "kra'k";
    EXPECT_EQ(S(ids(f)), "A1,A2");
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("ewid") + " SET Wers = 2 WHERE IDe = 'A2'"));
    ASSERT_TRUE(DeleteNeed("A1"));
    ASSERT_TRUE(DeleteNeed("A2"));
    // A1 had Wers 0 and is deleted, while A2 had been exchanged and stays as a cancelled row.
    EXPECT_EQ(Count("ewid"), 1);
    EXPECT_EQ(S(Value("ewid", "Anul", "IDe = 'A2'")), "T");
}

TEST_P(CrmOnEngine, WorkLogTotalsPeriodAndSettlement) {
    ASSERT_TRUE(SaveActivity("Montaż", 12.5, 0.5).ok);
    // Comparing just the first four characters lets an engine return trailing zeros after 12.5.
    EXPECT_EQ(S(Value("defs", "F1", "Pole = 'DP'")).substr(0, 4), "12.5");
    // The last three values are price, quantity and units for one piece, so the position is worth
    // 12.5 x 3 = 37.5 and counts 2 x 3 = 6 units.
    TWorkPosition p{"20240331", "Nowak Jan", "Montaż", 12.5, 3, 2};
    ASSERT_TRUE(SaveWorkPosition(p).ok);
    // The same position a day after the period. The totals must stay those of the one from 31
    // March, the last day, which still counts.
    p.Data = "20240401";
    ASSERT_TRUE(SaveWorkPosition(p).ok);
    QVariantList params;
    // The totals and the settlement run on the same SQL and params, so they cover the same
    // positions.
    const QString select =
        WorkListSelect({}, {}, QDate(2024, 3, 1), QDate(2024, 3, 31), 0, {}, params);
    double value = 0, units = 0;
    ASSERT_TRUE(WorkTotals(select, params, value, units)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(value, 37.5);
    EXPECT_DOUBLE_EQ(units, 6);
    const QString path = QDir::temp().filePath("crm_settlement_test.xlsx");
    ASSERT_EQ(S(ExportSettlement(select, params, path)), "");
    const QString id = Value("PracSpec", "ID", "Data = '20240331'");
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("PracSpec") + " SET Wers = 1 WHERE ID = ?", {id}));
    ASSERT_TRUE(DeleteWorkPosition(id));
    ASSERT_TRUE(DeleteWorkPosition(Value("PracSpec", "ID", "Data = '20240401'")));
    EXPECT_EQ(Count("PracSpec"), 1);
    ASSERT_TRUE(WorkTotals(select, params, value, units));
    // The March position is still in the table but cancelled, and a cancelled position adds
    // nothing to the totals.
    EXPECT_DOUBLE_EQ(value, 0);
    QFile::remove(path);
}

// A read that fails on a later row of the list (the engine's error, past the first rows) is the
// export's failure with the engine's text, and leaves no workbook of the rows before it.
TEST_P(CrmOnEngine, ExportsOfAReadFailingOnALaterRowWriteNoWorkbook) {
    // Two days give each list a first row that reads well and a second one that can be made to
    // fail.
    for (const char* day : {"20240305", "20240310"}) {
        TWorkPosition p{day, "Nowak Jan", "Montaż", 12.5, 3, 2};
        ASSERT_TRUE(SaveWorkPosition(p).ok);
        ASSERT_TRUE(SaveContact(Contact(day), QString("W") + day, true).ok) << S(LastExecError);
    }
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    QVariantList workParams, contactParams;
    const QString work = WorkListSelect({}, {}, from, to, 0, {}, workParams);
    TContactFilter f;
    f.From = from;
    f.To = to;
    f.UserLevel = 3;
    const QString contacts = ContactListSelect(f, contactParams);
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::function<QString(const QString& path, bool failing)> run;
    } exports[] = {
        {"settlement",  // in the order of the days: the second row fails
         [&](const QString& path, bool failing) {
             // The condition is true for the later day alone. The settlement runs from the
             // earliest day, so 10 March is its second row; the contacts run the other way, so
             // theirs picks 5 March.
             const QString sql = failing
                                     ? test::WithReadFailingWhere(
                                           work, Tab("PracSpec") + ".Data > '20240305'", "PracSpec")
                                     : work;
             return ExportSettlement(sql, workParams, path);
         }},
        {"contacts",  // the latest first: the second row fails
         [&](const QString& path, bool failing) {
             const QString sql = failing ? test::WithReadFailingWhere(
                                               contacts, Tab("bok") + ".Data < '20240310'", "bok")
                                         : contacts;
             const TExportOutcome out = ExportContacts(sql, contactParams, path, from, to);
             // The prefix keeps the result from being empty when opened is false without an error
             // text, so the good run cannot pass by accident.
             return out.opened ? out.error : "not opened: " + out.error;
         }},
    };
    for (const auto& e : exports) {
        const QString good = dir.filePath(QString(e.name) + "-good.xlsx");
        EXPECT_EQ(S(e.run(good, false)), "") << e.name;
        const SpreadsheetData written = ReadXlsx(good);
        ASSERT_TRUE(written.ok()) << e.name << " " << S(written.error);
        // The good run proves that both records reach the sheet through the same query, so the
        // missing file below is due to the failed read and not to an empty list.
        EXPECT_EQ(written.sheets[0].RowCount(), 4) << e.name;
        const QString bad = dir.filePath(QString(e.name) + "-bad.xlsx");
        // Cleared so that the text compared below must come from this run.
        LastExecError.clear();
        const QString error = e.run(bad, true);
        EXPECT_FALSE(error.isEmpty()) << e.name;
        // The check for empty text is needed because endsWith is true for an empty string and
        // would then prove nothing.
        EXPECT_TRUE(error.endsWith(LastExecError) && !LastExecError.isEmpty())
            << e.name << " " << S(error);
        EXPECT_FALSE(QFile::exists(bad)) << e.name;
    }
}

// The totals add each position's value and units as the list shows them, rounded to the grosz,
// so that they equal the sum of the settlement's rows.
TEST_P(CrmOnEngine, WorkLogTotalsAddEachPositionRoundedToTheGrosz) {
    // The values are chosen so that rounding the sum gives another result than summing rounded
    // positions: three times 0.175 is 0.525, or 0.53 rounded once, while 0.18 three times is 0.54.
    // Halves are also awkward in binary, where 0.35 is stored slightly below its value, yet 0.175
    // must still round up.
    struct Case {
        double cena, ile, jedn;
        int positions;
        double value, units;
    } cases[] = {
        {0.35, 0.5, 0.35, 3, 0.54, 0.54},    // 0,175 each: 0,18 three times
        {0.15, 0.5, 0.05, 1, 0.08, 0.03},    // 0,075 and 0,025 round up
        {10.01, 0.5, 1.01, 2, 10.02, 1.02},  // 5,005 and 0,505
        {12.5, 3, 2, 2, 75, 12},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty table, or its totals would include the positions of the
        // one before.
        ASSERT_TRUE(ExecSql("DELETE FROM " + Tab("PracSpec")));
        for (int i = 0; i < c.positions; ++i) {
            // Puts the positions on successive days from 10 March, inside the period of the
            // select.
            TWorkPosition p{QString("202403%1").arg(10 + i), "Nowak Jan", "Montaż", c.cena, c.ile,
                            c.jedn};
            ASSERT_TRUE(SaveWorkPosition(p).ok) << S(LastExecError);
        }
        QVariantList params;
        const QString select =
            WorkListSelect({}, {}, QDate(2024, 3, 1), QDate(2024, 3, 31), 0, {}, params);
        double value = 0, units = 0;
        ASSERT_TRUE(WorkTotals(select, params, value, units)) << S(LastExecError);
        EXPECT_DOUBLE_EQ(value, c.value) << c.cena << " x " << c.ile;
        EXPECT_DOUBLE_EQ(units, c.units) << c.jedn << " x " << c.ile;
    }
}

// Walks one open form through saving, two refusals and a removal. The steps depend on each other:
// the refusals need the entry saved first, and the removal needs it to be the client's only one.
TEST_P(CrmOnEngine, DailyPlanTicksTheOnlyPersonRefusesTheSameClientTwiceAndRemoves) {
    auto person = [&](const char* id, const char* nazw) {
        ASSERT_TRUE(InsertRow("osoby", {{"ID", QString(id)},
                                        {"IDk", QString("K1")},
                                        {"Alias", QString("ALFA")},
                                        {"Nazw", QString(nazw)},
                                        {"Imie", QString("Jan")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}));
    };
    person("O1", "Nowak");
    RegisterClientScreens();
    auto* f = EnsureForm<TFplanAdd>();
    f->OpenMode = "N";
    f->ClientAlias = "ALFA";
    f->Date = "20990105";
    f->show();
    ASSERT_EQ(f->CLBos->count(), 1);
    // With a single person there is nothing to choose, so the form ticks it. With two, below, none
    // is ticked and the user has to decide.
    EXPECT_EQ(f->CLBos->item(0)->checkState(), Qt::Checked);
    f->BzapClick();
    EXPECT_EQ(S(Value("plmc", "oss", "IDk = 'K1'")), "Nowak Jan;");
    EXPECT_EQ(S(Value("klienci", "Datnw", "ID = 'K1'")), "20990105");
    EXPECT_TRUE(f->isVisible());  // ready for the next client
    ASSERT_EQ(f->SG->rowCount(), 1);
    f->Ealias->setText("ALFA");
    // Called directly because setText alone does not finish the editing of the field.
    f->LoadClient("ALFA");
    f->BzapClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Klient jest już zapisany w planie na ten dzień");
    person("O2", "Kowal");
    f->LoadPersons();
    EXPECT_TRUE(TickedItems(f->CLBos).isEmpty());
    f->BzapClick();
    // The client is still planned for this day, yet the notice is about the person, so the choice
    // of person is checked before the duplicate.
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie wybrano Osoby");
    EXPECT_EQ(Count("plmc"), 1);
    f->SG->Click("US", 0);
    EXPECT_EQ(Count("plmc"), 0);
    // The removed entry was the client's only planned day, so Datnw becomes empty again.
    EXPECT_EQ(S(Value("klienci", "Datnw", "ID = 'K1'")), "");
    f->reject();
}

TEST_P(CrmOnEngine, WeeklyPlanReportsAPlannedContactAndLinksTheEntry) {
    const QDate day = QDate::currentDate();
    ASSERT_TRUE(InsertRow("plmc", {{"ID", QString("PL1")},
                                   {"IDk", QString("K1")},
                                   {"Alias", QString("ALFA")},
                                   {"UZ", QString("jan")},
                                   {"Data", DateToStoredText(day)},
                                   {"Typ", QString("w")},
                                   {"Notk", QString("Oferta")},
                                   {"IDw", QString("")},
                                   {"Anul", QString("N")},
                                   {"Wers", 0}}));
    RegisterClientScreens();
    auto* week = EnsureForm<TFplantyg>();
    week->WeekDate = day;
    week->show();
    // Qt numbers the days from 1 for Monday, and the grid has Monday in row 0, so a Wednesday (3)
    // is in row 2.
    const int row = day.dayOfWeek() - 1;
    // A link in the cell is a letter followed by an ID: W and PL1 for an entry not reported yet.
    // Once a contact is linked the letter becomes Z.
    EXPECT_TRUE(week->SG->Cell(row, 1).contains("WPL1")) << S(week->SG->Cell(row, 1));
    // Giving up the contact editor must leave the entry open, so that it can still be reported
    // later.
    TestUi().RejectModal("TFwizAdd");
    week->GridLink("WPL1");
    EXPECT_EQ(S(Value("plmc", "IDw", "ID = 'PL1'")), "");
    // Plays the user's part while the dialog is modal: it checks that the client and the goal came
    // over from the plan entry, fills in the description and saves. The dialog's own result is
    // returned, so the week sees whether the save closed it as accepted.
    TestUi().modalHandlers["TFwizAdd"] = [](QDialog* d) {
        auto* w = static_cast<TFwizAdd*>(d);
        EXPECT_EQ(S(w->Ealias->text()), "ALFA");
        EXPECT_EQ(S(w->Mcel->toPlainText()), "Oferta");
        w->Mo->setPlainText("Wizyta z planu");
        w->BzapClick();
        return d->result();
    };
    week->GridLink("WPL1");
    // The link is kept on both sides: the contact names the plan entry in IDpl and the entry names
    // the contact in IDw.
    const QString contact = Value("bok", "ID", "IDpl = 'PL1'");
    ASSERT_FALSE(contact.isEmpty());
    EXPECT_EQ(S(Value("plmc", "IDw", "ID = 'PL1'")), S(contact));
    EXPECT_FALSE(week->SG->Cell(row, 1).contains("WPL1"));
    EXPECT_TRUE(week->SG->Cell(row, 1).contains("ZPL1"));
    // Ticking Rw redraws the grid by itself, and the cell then carries a link of K and the
    // client's ID, K1.
    week->Rw->setChecked(true);
    EXPECT_TRUE(week->SG->Cell(row, 1).contains("KK1"));
    week->reject();
}

TEST_P(CrmOnEngine, ReminderEditorSavesTheImportantTextAndCachesItForThePopUp) {
    Tdane session;
    dane = &session;
    RegisterClientScreens();
    auto* f = EnsureForm<TFbuAdd>();
    f->OpenMode = "N";
    f->show();
    // A new reminder is proposed for tomorrow.
    EXPECT_EQ(f->MC->selectedDate(), QDate::currentDate().addDays(1));
    f->M1->setPlainText("Oddzwonić\nw sprawie oferty");
    f->CBwa->setChecked(true);
    f->Ealias->setText("ALFA");
    f->BzapClick();
    ASSERT_EQ(Count("kom"), 1);
    const QString id = Value("kom", "ID", "1 = 1");
    EXPECT_TRUE(id.startsWith("P"));
    EXPECT_EQ(S(Value("kom", "Tekst", "ID = ?", {id})),
              "<b></b><font color=\"clRed\"><b>Oddzwonić</b>\nw sprawie oferty</font>");
    EXPECT_EQ(S(Value("kom", "AlO", "ID = ?", {id})), "");
    // Saving puts the reminder into the session's list at once, with no call to LoadDueReminders
    // in between.
    ASSERT_EQ(session.LVb.size(), 1);
    EXPECT_EQ(S(session.LVb.first().ID), S(id));
    f->OpenMode = "E";
    f->ReminderID = id;
    f->show();
    // The editor takes the bold and colour marks off again, so the user sees the text as typed and
    // not the stored markup.
    EXPECT_EQ(S(f->M1->toPlainText()), "Oddzwonić\nw sprawie oferty");
    f->reject();
    auto* list = EnsureForm<TFbu>();
    // The method is found by its name and argument types at run time, and invokeMethod returns
    // false if none fits. Renaming AddReminder or changing its parameters would therefore fail
    // here and not at compile time.
    ASSERT_TRUE(QMetaObject::invokeMethod(list, "AddReminder", Q_ARG(QString, "202601010600"),
                                          Q_ARG(QString, "Wystawić faktury cylkiczne"),
                                          Q_ARG(QString, "Faktury Cykliczne")));
    EXPECT_EQ(S(Value("kom", "AlO", "Alias = 'Faktury Cykliczne'")), "jan");
}

// The rows mix Wers 0 with higher versions, so the removals have to both delete and cancel. E1
// hangs on contact W1 through IDw, and B1 stands in bok and kom as one desk case.
TEST_P(CrmOnEngine, EveryRemovalIsOneTransaction) {
    auto row = [&](const char* table, const char* key, const char* id, int wers, Row extra = {}) {
        Row r = {{key, QString(id)}, {"Anul", QString("N")}, {"Wers", wers}};
        r += extra;
        ASSERT_TRUE(InsertRow(table, r)) << table << " " << S(LastExecError);
    };
    row("bok", "ID", "W1", 0, {{"Ro", QString("ww")}});
    row("ewid", "IDe", "E1", 3, {{"IDw", QString("W1")}, {"Ro", QString("inne")}});
    row("bok", "ID", "B1", 2, {{"Ro", QString("b")}});
    row("kom", "ID", "B1", 0);
    row("kom", "ID", "R1", 0);
    row("kom", "ID", "R2", 5);
    row("ewid", "IDe", "A1", 4, {{"Ro", QString("potrzeba")}});
    row("PracSpec", "ID", "S1", 6);
    const struct {
        const char* name;
        std::function<bool()> remove;
        QStringList tables;
    } cases[] = {
        {"contact", [] { return CancelContact("W1"); }, {"bok", "ewid"}},
        {"desk case", [] { return DeleteDeskCase("B1"); }, {"bok", "kom"}},
        {"all reminders", [] { return DeleteAllReminderRecords(); }, {"kom"}},
        {"need", [] { return DeleteNeed("A1"); }, {"ewid"}},
        {"work position", [] { return DeleteWorkPosition("S1"); }, {"PracSpec"}},
    };
    // The cases share one set of rows and run in this order. The desk case comes before the
    // removal of all reminders because both work on kom, and the later one could leave it no
    // message to remove.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectAtomicAtEveryStatement(
            [&] {
                return test::SaveOutcome{c.remove(), LastExecError};
            },
            c.tables);
    }
    // E1 was not named in any removal; it is cancelled because its contact W1 was. R1 with Wers 0
    // is gone, while R2 and the case B1, both exchanged, remain as cancelled rows.
    EXPECT_EQ(S(Value("ewid", "Anul", "IDe = 'E1'")), "T");
    EXPECT_EQ(S(Value("bok", "Anul", "ID = 'B1'")), "T");
    EXPECT_EQ(Count("kom", "ID = 'R1'"), 0);
    EXPECT_EQ(S(Value("kom", "Anul", "ID = 'R2'")), "T");
}

// Runs each TEST_P above once for each engine that AllEngines returns, with EngineNamer supplying
// the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Crm, CrmOnEngine, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
