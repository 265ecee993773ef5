// The main window's desktop: the counted events, the sales chart, the easy list and the calendar on
// the schema's own tables; every menu item, toolbar button and desktop link against the
// dispatcher's table; the keys; the favourite; and the main window rendered in every style.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCheckBox>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSet>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/ServerUsers.h"
#include "core/tests/TestDb.h"
#include "database/Triggers.h"
#include "exchange/import/ExchangeXmlDb.h"
#include "sales/editor/SalesRecord.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Commands.h"
#include "shell/DesktopMenus.h"
#include "shell/DesktopQueries.h"
#include "shell/DesktopScreens.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/TFOS.h"
#include "shell/TFWSp.h"
#include "shell/TFdos.h"
#include "shell/TFulub.h"
#include "shell/Tdane.h"
#include "shell/LauncherWindow.h"
#include "shell/tests/FreshHome.h"

namespace trovela {
namespace {

using test::EngineTest;
using test::FreshHome;
using test::TestUi;

// Converts to std::string so that gtest prints the text itself in a failure and it can be streamed
// into a message.
std::string S(const QString& s) { return s.toStdString(); }
// The tables keep days as eight digits, so comparing them as text is comparing them as dates:
// "20260309" sorts before "20260310". An empty text sorts before every day.
QString Ymd(const QDate& d) { return d.toString("yyyyMMdd"); }

// The desktop links that name no dispatcher code but are answered by the desktop itself.
const QStringList DesktopOwnLinks = {"NOTO", "ANALKOM", "NEXT", "VNB"};

// A code passes if the dispatcher's table has it or if it is one of the few that the desktop
// answers itself. A new desktop link needs an entry in one of the two places, or the walk over the
// links below reports it.
bool KnownCode(const QString& code) { return FindCommand(code) || DesktopOwnLinks.contains(code); }

// ---- Statements on the schema's tables ------------------------------------------------------------

class DesktopQueriesTest : public EngineTest {
  protected:
    // A skip or a fatal failure inside the base's SetUp returns only from that function, so both
    // are asked about here before tables are created on a database that may not be open.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "zakupy", "kom", "ewid", "fakturycyk", "zams",
                                    "plmc", "bok", "pulsumw", "pulsumt", "pulsums", "pulsumz", "pulsumo", "pulznaki"});
    }
    // Runs the jobs at once, on the main connection, and gives back one row list per job in the
    // order of the jobs. An error is a non-fatal failure, so callers take their rows with
    // value(0), which is an empty list when nothing came back.
    QList<TSqlRows> Run(const QList<TSqlJob>& jobs) {
        QString error;
        QList<TSqlRows> rows = RunSqlJobs(DbOfTag(0).connectionName(), jobs, &error);
        EXPECT_TRUE(error.isEmpty()) << S(error);
        return rows;
    }
    // The type goes into both Typ and Rej, and the ID serves as the number too. The column przel
    // has no place in the list: a test that needs a rate quoted for 100 units sets it with an
    // update afterwards. The assertion leaves only this helper, so the calling test goes on after
    // a failed insert.
    void Invoice(const QString& id, const QVariantList& v) {
        // Typ, DWy, DSp, Tpl, Wart, Zap, Kurs, RejPAR, Anul
        ASSERT_EQ(InsertRow("faktury", {{"ID", id},
                                        {"Typ", v[0]},
                                        {"Rej", v[0]},
                                        {"NrR", id},
                                        {"Nr", 1},
                                        {"DWy", v[1]},
                                        {"DSp", v[2]},
                                        {"Tpl", v[3]},
                                        {"Wart", v[4]},
                                        {"Zap", v[5]},
                                        {"Kurs", v[6]},
                                        {"RejPAR", v[7]},
                                        {"Alias", "K" + id},
                                        {"Wal", "PLN"},
                                        {"UZ", "jan"},
                                        {"Anul", v[8]},
                                        {"Akt", "T"},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The overdue customer payments counted by the desktop's statements in the background.
    int OverduePayments(TBackgroundQueries& background) {
        // Stays -1 if the callback is not run, so a batch that brought no rows cannot be taken for
        // a count of zero.
        int n = -1;
        // The callback writes into the local n by reference, so the function may not return before
        // the batch is through.
        background.Run(0, DesktopEventJobs({today, 5, "jan"}), [&](const QList<TSqlRows>& rows) {
            n = DesktopEventCountsFrom(rows, today).overdue[EvCustomerPayments];
        });
        // Delivers the callback before n is read. Without the wait the function would return -1
        // and leave the callback with a reference to a variable that is gone.
        background.WaitForIdle();
        return n;
    }
    // A fixed Tuesday. The expected counts, the week of the calendar and the days of the chart are
    // worked out from it, so they don't depend on the day the tests run.
    const QDate today{2026, 3, 10};
};

// Each kind of event gets rows on both sides of its limits: the day itself, the seventh day after
// it, and rows that a condition has to leave out. The same rows are then counted for two user
// levels and listed in detail.
TEST_P(DesktopQueriesTest, EventsCountOverdueAndThisWeekOfEveryKind) {
    const QString t = Ymd(today);
    // Customer payments: due today (overdue), in 7 days (upcoming), in 8 days (neither), a rest of
    // half a grosz (not counted), a pro-forma, a cancelled one.
    Invoice("f1", {"VAT", t, t, t, 100.0, 99.98, 1.0, "", "N"});
    // Due on 17 March, the last day that still belongs to the coming week. Together with f3, one
    // day later, it pins the limit to the day.
    Invoice("f2", {"VAT", t, t, Ymd(today.addDays(7)), 100.0, 0.0, 1.0, "", "N"});
    Invoice("f3", {"VAT", t, t, Ymd(today.addDays(8)), 100.0, 0.0, 1.0, "", "N"});
    Invoice("f4", {"VAT", t, t, t, 100.0, 99.995, 1.0, "", "N"});
    Invoice("f5", {"PRO", t, t, t, 100.0, 0.0, 1.0, "", "N"});
    // This type is left out of the payments as well: the two overdue ones expected below are f1,
    // with a rest of 0.02, and f8.
    Invoice("f6", {"VRR", t, t, t, 100.0, 0.0, 1.0, "", "N"});
    Invoice("f7", {"VAT", t, t, t, 100.0, 0.0, 1.0, "", "T"});
    Invoice("f8", {"VAT", t, t, "", 100.0, 0.0, 1.0, "", "N"});  // no due date: overdue
    // Due three days ago with all 50.00 unpaid, so it is the single overdue supplier payment. No
    // purchase falls in the coming week, which is why the second upcoming count is 0.
    ASSERT_EQ(InsertRow("zakupy", {{"ID", "z1"}, {"Tpl", Ymd(today.addDays(-3))}, {"Wart", 50.0},
                                   {"Zap", 0.0}, {"Anul", "N"}}),
              1);
    // Reminders: the count stops at today+7 00:00.
    for (const auto& [id, when] : {std::pair{"k1", t + "0900"},
                                   std::pair{"k2", Ymd(today.addDays(7)) + "0000"},
                                   std::pair{"k3", Ymd(today.addDays(7)) + "0830"}})
        ASSERT_EQ(InsertRow("kom", {{"ID", id}, {"DatO", when}, {"Ro", ""}, {"Anul", "N"}}), 1);
    // Needs: one assigned to another operator, one to nobody.
    for (const auto& [id, to] : {std::pair{"e1", "ewa"}, std::pair{"e2", ""}})
        ASSERT_EQ(InsertRow("ewid", {{"IDe", id}, {"Ro", "potrzeba"}, {"N1", 0}, {"Data", t},
                                     {"IDo", to}, {"Anul", "N"}}),
                  1);
    // The next issue of this recurring invoice is in two days, so it counts as upcoming and not as
    // overdue.
    ASSERT_EQ(InsertRow("fakturycyk", {{"ID", "c1"}, {"Dnext", Ymd(today.addDays(2))},
                                       {"Anul", "N"}}),
              1);
    // The one order that counts for today: kind "z", state 1, not cancelled. Each of o2, o3 and o4
    // below differs from it in a single one of these, and o5 only in its day.
    ASSERT_EQ(InsertRow("zams", {{"ID", "o1"}, {"Data", t}, {"Ro", "z"}, {"Stan", 1},
                                 {"Anul", "N"}}),
              1);
    // Orders: in progress today and in three days; done, cancelled, an offer (not counted).
    for (const auto& [id, kind, state, when, cancelled] :
         {std::tuple{"o2", "z", 2, t, "N"}, std::tuple{"o3", "z", 1, t, "T"},
          std::tuple{"o4", "o", 1, t, "N"}, std::tuple{"o5", "z", 1, Ymd(today.addDays(3)), "N"}})
        ASSERT_EQ(InsertRow("zams", {{"ID", id}, {"Data", when}, {"Ro", kind}, {"Stan", state},
                                     {"Anul", cancelled}}),
                  1);

    // Both arrays are in the order of the event kinds: customer payments, supplier payments,
    // reminders, needs, recurring invoices, orders in progress.
    struct Case {
        int level;
        std::array<int, EvKindCount> overdue, upcoming;
    };
    // Overdue for level 3 are f1 and f8, z1, k1, e1 and e2, no recurring invoice, and o1, hence 2,
    // 1, 1, 2, 0, 1. Upcoming are f2, k2, c1 and o5. At level 2 the need assigned to "ewa" is
    // hidden from "jan" and only e2, assigned to nobody, remains, so the fourth overdue count
    // drops to 1.
    for (const Case& c : {Case{3, {2, 1, 1, 2, 0, 1}, {1, 0, 1, 0, 1, 1}},
                          Case{2, {2, 1, 1, 1, 0, 1}, {1, 0, 1, 0, 1, 1}}}) {
        const TDesktopViewer viewer{today, c.level, "jan"};
        const TDesktopEventCounts n =
            DesktopEventCountsFrom(Run(DesktopEventJobs(viewer)), today);
        EXPECT_EQ(n.overdue, c.overdue) << "level " << c.level;
        EXPECT_EQ(n.upcoming, c.upcoming) << "level " << c.level;
    }

    // The detail list of the customer payments: overdue first, then this week.
    const TDesktopViewer viewer{today, 3, "jan"};
    // The first argument numbers the kinds from 1, the second picks the part: 0 lists overdue and
    // upcoming together, 2 only the upcoming ones.
    const TEventDetailQuery both = EventDetailQuery(1, 0, viewer);
    TSqlRowModel model;
    ASSERT_TRUE(model.SetQuery(both.sql, both.params)) << S(LastExecError);
    QStringList ids;
    for (int r = 0; r < model.rowCount(); ++r) ids << model.Id(r);
    // The order is that of the due day as text: the empty day of f8 first, then 20260310 of f1,
    // then 20260317 of f2.
    EXPECT_EQ(ids, (QStringList{"f8", "f1", "f2"}));
    // Only f2 is left when the overdue part is not asked for.
    const TEventDetailQuery later = EventDetailQuery(1, 2, viewer);
    ASSERT_TRUE(model.SetQuery(later.sql, later.params));
    EXPECT_EQ(model.rowCount(), 1);
    // A reminder later on today+7 is listed though not counted.
    const TEventDetailQuery reminders = EventDetailQuery(3, 2, viewer);
    // Both k2 at 00:00 and k3 at 08:30 of 17 March are listed, while the count above has only k2.
    // A change to one of the two limits has to keep this difference in mind.
    ASSERT_TRUE(model.SetQuery(reminders.sql, reminders.params));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(EventDetailQuery(6, 0, viewer).sql.isEmpty()) << "offers have no list";
}

// The desktop's statements, run in the background on the connection it keeps from batch to
// batch, count what every commit of the main connection left: documents added, paid and cancelled
// between two refreshes.
TEST_P(DesktopQueriesTest, BackgroundCountsFollowTheMainConnectionsCommits) {
    // One object serves the whole test, because the connection it keeps between batches is what is
    // being tried. A new object for each count would start from a new connection and could not
    // show a stale reading.
    TBackgroundQueries background;
    const QString t = Ymd(today);
    auto overdue = [&] { return OverduePayments(background); };
    EXPECT_EQ(overdue(), 0);
    Invoice("f1", {"VAT", t, t, t, 100.0, 0.0, 1.0, "", "N"});
    Invoice("f2", {"VAT", t, t, t, 50.0, 0.0, 1.0, "", "N"});
    EXPECT_EQ(overdue(), 2);
    // Paying the full value leaves f1 no rest, so only f2 is still due.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Zap = Wart WHERE ID = ?", {"f1"}), 1);
    EXPECT_EQ(overdue(), 1);
    {
        // The same check for a write made in an explicit transaction. The block ends the
        // transaction object before the background connection counts again.
        Transaction tr;
        ASSERT_TRUE(tr.Started());
        ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Anul = ? WHERE ID = ?", {"T", "f2"}), 1);
        ASSERT_TRUE(tr.Commit()) << S(LastExecError);
    }
    EXPECT_EQ(overdue(), 0);
}

// The kept connection, closed by the server while it was idle, is opened anew by the next batch,
// which counts as ever.
TEST_P(DesktopQueriesTest, BackgroundCountsOutliveAConnectionTheServerClosed) {
    if (DM1->Dialect() != SqlDialect::MySql) GTEST_SKIP() << "a server's connection";
    // The first count makes the object open its connection and keep it, so that there is an idle
    // one for the server to close further down.
    TBackgroundQueries background;
    EXPECT_EQ(OverduePayments(background), 0);
    const QString t = Ymd(today);
    Invoice("f1", {"VAT", t, t, t, 100.0, 0.0, 1.0, "", "N"});
    // Only idle connections: a busy one is not the kept connection.
    TDataSet others;
    // The main connection is left out by CONNECTION_ID(), since it runs the KILL statements
    // itself, and the database name keeps the sessions of other databases alive.
    ASSERT_TRUE(OpenQuery(others,
                          "SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                          "AND DB = DATABASE() AND COMMAND = 'Sleep'"))
        << S(LastExecError);
    int killed = 0;
    for (; !others.Eof(); others.Next())
        killed += ExecSql("KILL ?", {others.Field(0)});
    // With no connection closed the last count would succeed without any reopening and prove
    // nothing.
    ASSERT_GE(killed, 1) << S(LastExecError);
    // The invoice was added after the first count, so a result of 1 shows both that the batch got
    // a working connection and that it read current data.
    EXPECT_EQ(OverduePayments(background), 1);
}

// The result is indexed by the day of the month less one: m[0] is the 1st of April and m[29] the
// 30th. Each document is turned into the home currency by its own rate, divided by the units the
// rate is quoted for.
TEST_P(DesktopQueriesTest, SalesChartSumsTheMonthInTheHomeCurrency) {
    Invoice("a", {"VAT", "20260401", "20260401", "", 100.0, 40.0, 1.0, "", "N"});
    Invoice("b", {"VAT", "20260401", "20260401", "", 10.0, 0.0, 4.5, "", "N"});   // in EUR
    // The receipt has text in RejPAR and still counts, because the link excludes only documents
    // issued for a receipt, such as d. Counting both would give 60.00 for the 30th instead of
    // 30.00.
    Invoice("c", {"PAR", "20260430", "20260430", "", 30.0, 30.0, 1.0, "FISK1", "N"});
    Invoice("d", {"VAT", "20260430", "20260430", "", 30.0, 30.0, 1.0, "PAR1", "N"});  // for a receipt
    Invoice("e", {"PRO", "20260415", "20260415", "", 500.0, 0.0, 1.0, "", "N"});
    Invoice("f", {"VAT", "20260415", "20260415", "", 500.0, 0.0, 1.0, "", "T"});
    // The first day after the month. If the month were not limited and only the day number were
    // looked at, its 7.00 would land in m[0] and make it 152.
    Invoice("g", {"VAT", "20260501", "20260501", "", 7.0, 0.0, 1.0, "", "N"});
    // 10 000 HUF at 1.0366 for 100 forints; 50 000 JPY at 2.7123 for 100 yens, 20 000 paid.
    Invoice("h", {"VAT", "20260402", "20260402", "", 10000.0, 0.0, 1.0366, "", "N"});
    Invoice("j", {"VAT", "20260403", "20260403", "", 50000.0, 20000.0, 2.7123, "", "N"});
    // Sets the number of units the rate stands for, which Invoice() has no value for. Without it h
    // would be worth 10 366.00 instead of 103.66.
    for (const char* id : {"h", "j"})
        ASSERT_EQ(UpdateRowById("faktury", {{"przel", 100}}, id), 1);
    // The chart has to treat a NULL link like an empty one: a carries 100.00 of the 145.00
    // expected for day 1. The row also gives the normalising job at the end something to change.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET RejPAR = NULL WHERE ID = ?", {"a"}), 1);
    // Any day picks its whole month; the 20th is asked for and the figures of the 1st to the 30th
    // come back.
    const TSalesMonth m = SalesMonthFrom(Run({SalesChartJob(QDate(2026, 4, 20))}).value(0));
    // For h, 10 000 × 1.0366 / 100 = 103.66. For j, 50 000 × 2.7123 / 100 = 1356.15, of which 20
    // 000 × 2.7123 / 100 = 542.46 is paid and 813.69 is left.
    EXPECT_NEAR(m[1].value, 103.66, 1e-9);
    EXPECT_NEAR(m[2].value, 1356.15, 1e-9);
    EXPECT_NEAR(m[2].paid, 542.46, 1e-9);
    EXPECT_NEAR(m[2].unpaid, 813.69, 1e-9);
    // Day 1 holds a with 100.00 and b with 10.00 at 4.5, so 145.00 in all. Only the 40.00 of a is
    // paid, which leaves 105.00.
    EXPECT_DOUBLE_EQ(m[0].value, 145.0);
    EXPECT_DOUBLE_EQ(m[0].paid, 40.0);
    EXPECT_DOUBLE_EQ(m[0].unpaid, 105.0);
    EXPECT_DOUBLE_EQ(m[29].value, 30.0) << "the receipt, not the invoice issued for it";
    EXPECT_DOUBLE_EQ(m[14].value, 0.0) << "pro-forma and cancelled";
    EXPECT_DOUBLE_EQ(m[30].value, 0.0) << "a 30-day month still has its day 31";
    EXPECT_EQ(S(SalesChartTitle(QDate(2026, 4, 1))), "Wykres sprzedaży na mc: kwiecień 2026");

    // Run on the main connection, so its effect can be read back at once.
    Run({NormaliseReceiptLinksJob()});
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE RejPAR IS NULL")
                  .toInt(),
              0);
}

// The refresh gives every receipt link left NULL the empty text, whoever wrote the document: the
// program with its link unset, another station, an import; linked documents keep their link.
TEST_P(DesktopQueriesTest, TheRefreshEmptiesTheReceiptLinksLeftNullByEveryWriter) {
    test::CreateFirmTestTables({"firmy", "spec", "klienci", "towary"});
    const QString t = Ymd(today);
    // The one document with a link. It has to keep its text through every refresh, and its 30.00
    // must stay out of the chart at the end.
    Invoice("linked", {"VAT", t, t, t, 30.0, 0.0, 1.0, "PAR/1", "N"});
    Invoice("old", {"VAT", t, t, t, 10.0, 0.0, 1.0, "", "N"});
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET RejPAR = NULL WHERE ID = ?", {"old"}), 1);
    // The link is written as a literal NULL, as a station would leave it that does not fill the
    // column.
    const QString insert = "INSERT INTO " + Tab("faktury") +
                           " (ID, Typ, DWy, DSp, Wart, Zap, Anul, RejPAR) VALUES (?, ?, ?, ?, ?, ?, ?, NULL)";
    QTemporaryDir dir;
    struct Writer {
        const char* name;
        std::function<void()> write;
    };
    // Each writer adds exactly one document whose link is not given. The loop below counts on that
    // when it works out how many empty links there must be.
    const Writer writers[] = {
        {"the program, its link unset",
         [&] {
             ASSERT_EQ(InsertRow("faktury", {{"ID", "own"}, {"Typ", "VAT"}, {"DWy", t}, {"DSp", t},
                                             {"Wart", 1.0}, {"Zap", 0.0}, {"Anul", "N"},
                                             {"RejPAR", QString()}}),
                       1)
                 << S(LastExecError);
         }},
        {"another station",
         [&] {
             QString error;
             // The second connection plays the other station. The tag 2 in ExecSql sends the
             // insert through it, and it is closed again so that the next writer starts without
             // it.
             ASSERT_TRUE(DM1->OpenSecond(db_->Settings(), &error)) << S(error);
             ASSERT_EQ(ExecSql(insert, {"theirs", "VAT", t, t, 2.0, 0.0, "N"}, 2), 1)
                 << S(LastExecError);
             DM1->CloseSecond();
         }},
        {"an import",
         [&] {
             QFile f(dir.filePath("in.xml"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The record has no RejPAR element, so the link is left to the import. The amount is
             // written with a decimal comma. All characters are ASCII, so Latin-1 bytes agree with
             // the declared windows-1250.
             f.write(("<?xml version=\"1.0\" encoding=\"windows-1250\"?><DOKUMENT wersja=\"2.00\" "
                      "firma=\"Inna\" firmaNIP=\"5260001246\" czas=\"20260310120000\"><ZAPIS "
                      "co=\"faktury\" ID=\"imported\"><Typ>VAT</Typ><DWy>" + t + "</DWy><DSp>" + t +
                      "</DSp><Wart>4,00</Wart><Anul>N</Anul></ZAPIS></DOKUMENT>")
                         .toLatin1());
             f.close();
             XmlImportOptions o;
             // Answers yes to whatever the import asks, since nobody is there to confirm.
             o.confirm = [](const QString&) { return true; };
             const XmlImportOutcome r = ImportXmlFile(f.fileName(), o);
             ASSERT_TRUE(r.ok) << S(r.error);
             ASSERT_EQ(r.inserted, 1) << S(r.notes.join("\n"));
         }},
    };
    TBackgroundQueries background;
    // Counts the documents in the table, starting with "linked" and "old". All but "linked" must
    // have an empty link after a refresh: after the first writer there are three documents and two
    // empty links.
    int written = 2;
    for (const Writer& w : writers) {
        w.write();
        // A failed assertion inside the lambda leaves only the lambda, so the loop has to ask for
        // it before it counts a document that may not exist.
        ASSERT_FALSE(HasFatalFailure()) << w.name;
        ++written;
        // The job goes through the background connection, as one batch of its own. The wait makes
        // sure that its change is there before the main connection counts.
        background.Run(0, {NormaliseReceiptLinksJob()}, [](const QList<TSqlRows>&) {});
        background.WaitForIdle();
        EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE RejPAR IS NULL").toInt(), 0)
            << w.name;
        EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE RejPAR = ?", {""}).toInt(),
                  written - 1)
            << w.name;
        EXPECT_EQ(S(QueryValue("SELECT RejPAR FROM " + Tab("faktury") + " WHERE ID = ?", {"linked"})
                        .toString()),
                  "PAR/1")
            << w.name;
    }
    // The month's chart counts every document without a link.
    const TSalesMonth m = SalesMonthFrom(Run({SalesChartJob(today)}).value(0));
    // The documents "old", "own", "theirs" and "imported" add up to 17.00. The three new ones have
    // no rate and are expected at their face value.
    EXPECT_DOUBLE_EQ(m[today.day() - 1].value, 10.0 + 1.0 + 2.0 + 4.0);
}

// The list and its summary are built from the same choice of period and payment state. The
// summary's count has to follow both, while its totals follow only the period and leave out rows
// that are listed but are not sales of their own.
TEST_P(DesktopQueriesTest, EasyListFiltersByPeriodAndPaymentAndTotalsThePeriod) {
    const QString t = Ymd(today);
    Invoice("p1", {"VAT", t, t, Ymd(today.addDays(-1)), 100.0, 0.0, 1.0, "", "N"});  // overdue
    Invoice("p2", {"VAT", t, t, Ymd(today.addDays(5)), 50.0, 50.0, 1.0, "", "N"});   // paid
    Invoice("p3", {"PRO", t, t, t, 70.0, 0.0, 1.0, "", "N"});
    Invoice("p4", {"VZA", t, t, t, 20.0, 0.0, 1.0, "", "N"});
    // Issued 40 days ago, so period 6 has it and period 0 does not. Its rate of 2.0 makes it worth
    // 20.00 in the totals.
    Invoice("p5", {"VAT", Ymd(today.addDays(-40)), t, t, 10.0, 0.0, 2.0, "", "N"});
    Invoice("p6", {"PAR", t, t, t, 5.0, 0.0, 1.0, "X", "N"});
    struct Case {
        int period, payment;
        QStringList ids;
    };
    // In period 3 the pro-forma p3 is listed with the paid documents although nothing was paid on
    // it, and the advance p4 appears under neither paid nor unpaid. State 3 gives p1, due
    // yesterday, and not p6, which is due today.
    for (const Case& c : {Case{0, 0, {"p1", "p2", "p3", "p4", "p6"}}, Case{6, 0, {"p1", "p2", "p3", "p4", "p5", "p6"}},
                          Case{3, 1, {"p2", "p3"}}, Case{3, 2, {"p1", "p6"}},
                          Case{3, 3, {"p1"}}, Case{1, 0, {}}}) {
        const TEasyListQuery q = EasyListQuery(2, c.period, c.payment, today);
        TSqlRowModel model;
        ASSERT_TRUE(model.SetQuery(q.list, q.listParams)) << S(LastExecError);
        QStringList ids;
        for (int r = 0; r < model.rowCount(); ++r) ids << model.Id(r);
        // Sorted by ID because only the contents are compared here, not the order in which the
        // list shows them.
        ids.sort();
        EXPECT_EQ(ids, c.ids) << c.period << "/" << c.payment;
        // The summary is a single row of three columns: the number of documents, their value and
        // the paid part.
        const TSqlRows summary = Run({{q.summary, q.summaryParams}}).value(0);
        ASSERT_EQ(summary.size(), 1);
        EXPECT_EQ(summary[0][0].toLongLong(), model.TotalCount()) << "the list's own count";
    }
    // 10 000 HUF at 1.0366 for 100 forints: 103.66 PLN.
    Invoice("p7", {"VAT", t, t, t, 10000.0, 0.0, 1.0366, "", "N"});
    ASSERT_EQ(UpdateRowById("faktury", {{"przel", 100}}, "p7"), 1);
    const TEasyListQuery all = EasyListQuery(0, 6, 2, today);
    const TSqlRows totals = Run({{all.summary, all.summaryParams}}).value(0);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0][0].toLongLong(), 4) << "the unpaid ones counted: p1, p5, p6, p7";
    // p1 100.00, p2 50.00, p4 20.00, p5 10.00 at 2.0 and p7 103.66 make 293.66. The filter asks
    // for unpaid documents, yet the paid p2 is in the totals; only the count in the first column
    // obeys the filter.
    EXPECT_NEAR(totals[0][1].toDouble(), 100.0 + 50.0 + 20.0 + 20.0 + 103.66, 1e-9)
        << "without pro-forma and receipt-linked rows, times the rate for its units, whatever "
           "the payment filter";
    EXPECT_NEAR(totals[0][2].toDouble(), 50.0, 1e-9) << "paid: p2";
    // A period without documents: nothing counted or totalled.
    const TEasyListQuery none = EasyListQuery(0, 1, 2, today);
    const TSqlRows empty = Run({{none.summary, none.summaryParams}}).value(0);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0][0].toLongLong(), 0);
    // In SQL a sum over no rows is NULL, so the total is read through the rounding helper, which
    // has to give 0.
    EXPECT_EQ(VariantRound2(empty[0][1]), 0.0);
}

// The kept sums answer as the documents do (the easy list's count and totals of every period and
// payment state, the customer and supplier payments due, the orders in progress, the sales chart's
// days) after writes here and by another station: a new
// document, a payment, a cancellation, a deletion, a document moved to other days, a receipt link
// and a rate given, drafts with their lines' totals, saved or discarded, a saved document changed,
// part paid, cancelled or restored, a correction, writes made while a trigger was missing; and
// they are not read inside an open transaction.
TEST_P(DesktopQueriesTest, KeptSumsAnswerAsTheDocumentsAfterEveryWrite) {
    // Stays open for the whole test, so that writes of both connections can be mixed within one
    // case.
    ASSERT_TRUE(DM1->OpenSecond(db_->Settings())) << S(LastExecError);
    const int station = 2;
    const QString f = Tab("faktury");
    const auto exec = [](const QString& sql, const QVariantList& p, int tag = 0) {
        ASSERT_TRUE(ExecSql(sql, p, tag)) << S(sql) << S(LastExecError);
    };
    const QString t = Ymd(today);
    auto day = [&](int days) { return Ymd(today.addDays(days)); };
    // Each document stands for another way into or out of the sums: unpaid today, paid, pro-forma,
    // no due day and a rate, linked to a receipt, a past year, cancelled, no issue day, no due day
    // as NULL.
    Invoice("a1", {"VAT", t, t, t, 100.0, 0.0, 1.0, "", "N"});
    Invoice("a2", {"VAT", day(-3), day(-3), day(4), 80.0, 80.0, 1.0, "", "N"});
    Invoice("a3", {"PRO", day(-20), t, t, 70.0, 0.0, 1.0, "", "N"});
    Invoice("a4", {"VAT", day(-40), t, "", 10.0, 0.0, 4.5, "", "N"});
    Invoice("a5", {"PAR", t, t, day(7), 5.0, 0.0, 1.0, "X", "N"});
    // Issue, sale and due day all differ, and the first two lie in December 2025, so the chart of
    // that month compared below is not empty on both sides.
    Invoice("a6", {"VAT", "20251230", "20251229", "20260110", 30.0, 10.0, 1.0, "", "N"});
    Invoice("a7", {"VZA", day(-1), t, day(-1), 20.0, 0.0, 1.0, "", "T"});
    Invoice("a8", {"VAT", t, t, day(2), 60.0, 0.0, 1.0, "", "N"});
    Invoice("a9", {"VAT", day(-10), day(-10), t, 15.0, 0.0, 1.0, "", "N"});
    ASSERT_EQ(UpdateRowById("faktury", {{"Dpl", day(9)}}, "a2"), 1);
    // Rows with NULL days and links must be counted by the kept sums just as the plain statements
    // count them, and this one stays in the period that has no limits.
    exec("UPDATE " + f + " SET DWy = NULL, RejPAR = NULL WHERE ID = ?", {"a8"});
    // Unpaid without a due day: neither overdue nor due yet.
    exec("UPDATE " + f + " SET Tpl = NULL WHERE ID = ?", {"a9"});
    // Purchases to pay and customer orders in progress, today and this week.
    const QString z = Tab("zakupy"), o = Tab("zams");
    for (const auto& [id, due, paid] : {std::tuple{"z1", t, 0.0}, std::tuple{"z2", day(3), 0.0},
                                        std::tuple{"z3", day(-5), 50.0}})
        ASSERT_EQ(InsertRow("zakupy", {{"ID", id}, {"Tpl", due}, {"Wart", 50.0}, {"Zap", paid},
                                       {"Anul", "N"}}),
                  1);
    for (const auto& [id, when, state] : {std::tuple{"o1", t, 1}, std::tuple{"o2", day(3), 1},
                                          std::tuple{"o3", day(-2), 2}})
        ASSERT_EQ(InsertRow("zams", {{"ID", id}, {"Data", when}, {"Ro", "z"}, {"Stan", state},
                                     {"Anul", "N"}}),
                  1);
    // Brings a summary into one text, with amounts rounded to two decimals, so that a difference
    // in the last digits of a floating-point sum or in the returned type does not matter. A result
    // of any other size shows as its number of rows and cannot match a real summary.
    const auto summary = [&](const TEasyListQuery& q) {
        const TSqlRows rows = Run({{q.summary, q.summaryParams}}).value(0);
        return rows.size() == 1 ? QString("%1 %2 %3")
                                      .arg(rows[0][0].toLongLong())
                                      .arg(VariantRound2(rows[0][1]), 0, 'f', 2)
                                      .arg(VariantRound2(rows[0][2]), 0, 'f', 2)
                                : QString("%1 rows").arg(rows.size());
    };
    // Brings the sums up to date, then asks every question twice: with the last argument true,
    // from the kept sums, and without it, from the documents. The two answers must agree; no
    // expected figures are needed, so new cases can be added freely.
    const auto expectSame = [&](const char* after) {
        SCOPED_TRACE(after);
        // Has to come first: the writes since the last call are not yet in the sums, and the
        // comparison would otherwise measure old figures.
        ASSERT_TRUE(UpdateDesktopSums()) << S(LastExecError);
        for (int period = 0; period <= 6; ++period)
            for (int payment = 0; payment <= 5; ++payment)
                EXPECT_EQ(S(summary(EasyListQuery(0, period, payment, today, true))),
                          S(summary(EasyListQuery(0, period, payment, today))))
                    << "period " << period << ", payment state " << payment;
        // The overdue ones on other days than the sums were brought up to date on.
        for (const QDate& on : {today.addDays(3), today.addDays(-4), today.addDays(40)})
            for (int period = 0; period <= 6; ++period)
                EXPECT_EQ(S(summary(EasyListQuery(0, period, 3, on, true))),
                          S(summary(EasyListQuery(0, period, 3, on))))
                    << "period " << period << ", overdue on " << S(Ymd(on));
        // Level 5 with the same user for both readings, so the rows hidden by the user's level
        // cannot cause a difference.
        const TDesktopViewer viewer{today, 5, "jan"};
        const TDesktopEventCounts kept =
            DesktopEventCountsFrom(Run(DesktopEventJobs(viewer, true)), today);
        const TDesktopEventCounts plain = DesktopEventCountsFrom(Run(DesktopEventJobs(viewer)), today);
        EXPECT_EQ(kept.overdue, plain.overdue);
        EXPECT_EQ(kept.upcoming, plain.upcoming);
        // The current month, the one before it and December 2025, where a6 was at the start.
        for (const QDate& month : {today, today.addMonths(-1), QDate(2025, 12, 1)}) {
            const TSalesMonth a = SalesMonthFrom(Run({SalesChartJob(month, true)}).value(0));
            const TSalesMonth b = SalesMonthFrom(Run({SalesChartJob(month)}).value(0));
            // All 31 days are compared, also in February, where the last ones must be 0 on both
            // sides.
            for (int i = 0; i < 31; ++i) {
                EXPECT_EQ(VariantRound2(a[i].value), VariantRound2(b[i].value)) << i + 1;
                EXPECT_EQ(VariantRound2(a[i].paid), VariantRound2(b[i].paid)) << i + 1;
            }
        }
    };
    expectSame("the first reading");
    // Nine documents less the cancelled a7 make 8. The value is a1 100 + a2 80 + a4 10 × 4.5 + a6
    // 30 + a8 60 + a9 15 = 330, and the paid part a2 80 + a6 10 = 90. This fixed figure guards
    // against both ways of reading being wrong alike.
    EXPECT_EQ(S(summary(EasyListQuery(0, 6, 0, today, true))), "8 330.00 90.00")
        << "a7 cancelled; a3 pro-forma and a5 for a receipt not totalled; a4 at its rate";
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    // The first of the trigger names is the one that fires when a document is inserted. The
    // statement is only built here and run in the last case.
    const QString dropInsertTrigger = "DROP TRIGGER " + DaySumsTriggerNames(SessionFirmPrefix).value(0);
    // A document of another station as its editor writes it: a draft (cancelled, "$") whose
    // totals each line writes again, then saved.
    const QString draft = "INSERT INTO " + f + " (ID, Typ, DWy, DSp, Tpl, Wart, Zap, Kurs, RejPAR, "
                          "Akt, Anul) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Three rewrites of the header's total, as a document gets them while lines are added to it.
    // The last leaves 41.25, which is the value the draft has when it is saved.
    const auto lines = [&](const char* id, int tag) {
        for (const double total : {12.0, 30.5, 41.25})
            exec("UPDATE " + f + " SET Wart = ? WHERE ID = ?", {total, id}, tag);
    };
    // The cases build on each other and their order matters: d1 and d2 must exist as drafts before
    // they are saved, and a2 must be cancelled before it can be restored.
    const QList<Case> cases = {
        {"a new document by another station",
         [&] {
             // Neither the sale day nor Akt is given, so both take what the table puts there.
             exec("INSERT INTO " + f + " (ID, Typ, DWy, Tpl, Wart, Zap, Kurs, RejPAR, Anul) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {"b1", "VAT", t, day(1), 40.0, 0.0, 1.0, "", "N"}, station);
         }},
        {"a payment by another station",
         [&] { exec("UPDATE " + f + " SET Zap = Wart WHERE ID = ?", {"a1"}, station); }},
        {"a cancellation", [&] { exec("UPDATE " + f + " SET Anul = ? WHERE ID = ?", {"T", "a2"}); }},
        {"a deletion by another station",
         [&] { exec("DELETE FROM " + f + " WHERE ID = ?", {"a3"}, station); }},
        {"a document moved to other days",
         [&] {
             // All three days change in one statement, from the turn of the year to March. The
             // sums of the old days must go down as well as those of the new days up.
             exec("UPDATE " + f + " SET DWy = ?, Tpl = ?, DSp = ? WHERE ID = ?",
                  {day(-2), day(-1), day(-2), "a6"});
         }},
        {"a receipt link and a rate",
         [&] {
             // The link takes a8 out of the totals while it stays in the list, and the new rate
             // lowers a4 from 45.00 to 20.00. Neither write touches a day, a value or a payment.
             exec("UPDATE " + f + " SET RejPAR = ? WHERE ID = ?", {"P1", "a8"});
             exec("UPDATE " + f + " SET Kurs = ? WHERE ID = ?", {2.0, "a4"}, station);
         }},
        {"a purchase paid by another station, another moved to another due day",
         [&] {
             // Full payment takes z1 out of the payments due; the new due day moves z2 from the
             // coming week to the overdue ones.
             exec("UPDATE " + z + " SET Zap = Wart WHERE ID = ?", {"z1"}, station);
             exec("UPDATE " + z + " SET Tpl = ? WHERE ID = ?", {day(-1), "z2"});
         }},
        {"an order done by another station, a new one, one cancelled, a purchase deleted",
         [&] {
             // State 2 ends the order of today, o4 enters the coming week and o2 leaves it, so
             // each count of the orders moves.
             exec("UPDATE " + o + " SET Stan = ? WHERE ID = ?", {2, "o1"}, station);
             ASSERT_EQ(InsertRow("zams", {{"ID", "o4"}, {"Data", day(5)}, {"Ro", "z"},
                                          {"Stan", 1}, {"Anul", "N"}}),
                       1);
             exec("UPDATE " + o + " SET Anul = ? WHERE ID = ?", {"T", "o2"});
             exec("DELETE FROM " + z + " WHERE ID = ?", {"z2"}, station);
         }},
        {"drafts of another station and here, their lines, one discarded",
         [&] {
             exec(draft, {"d1", "VAT", t, t, day(2), 0.0, 0.0, 1.0, "", "$", "T"}, station);
             lines("d1", station);
             exec(draft, {"d2", "VAT", day(-3), day(-3), day(-1), 0.0, 0.0, 1.0, "", "$", "T"});
             lines("d2", 0);
             // This draft is thrown away without being saved. It must leave no trace in the sums,
             // neither from its insert nor from its deletion.
             exec(draft, {"d3", "VAT", t, t, t, 9.0, 0.0, 1.0, "", "$", "T"});
             exec("DELETE FROM " + f + " WHERE ID = ?", {"d3"});
         }},
        {"the drafts saved, one paid, one on other days",
         [&] {
             // Saving and paying happen in the same statement, so the document goes from not
             // counted at all to 41.25 of value and 41.25 paid in one step.
             exec("UPDATE " + f + " SET Akt = ?, Anul = ?, Zap = Wart WHERE ID = ?", {"T", "N", "d1"},
                  station);
             // The save also changes the issue and due day. Only the new days may receive the
             // document, since the draft was not counted on the old ones.
             exec("UPDATE " + f + " SET Akt = ?, Anul = ?, DWy = ?, Tpl = ? WHERE ID = ?",
                  {"T", "N", day(-4), day(5), "d2"});
         }},
        {"a saved document's total changed, its due day and part paid, a correction",
         [&] {
             // The total rises from 41.25 to 66.00, then the due day passes and 20.00 is paid,
             // which leaves 46.00 overdue. The correction adds a negative value on top.
             exec("UPDATE " + f + " SET Wart = ? WHERE ID = ?", {66.0, "d2"}, station);
             exec("UPDATE " + f + " SET Tpl = ?, Zap = ? WHERE ID = ?", {day(-2), 20.0, "d2"});
             Invoice("k1", {"KOR", t, t, day(3), -30.0, 0.0, 1.0, "", "N"});
         }},
        {"a saved document cancelled by another station and restored, another of no day",
         [&] {
             // The paid d1 goes, a2 comes back with its 80.00, and k1 loses all three of its days,
             // so it can be found only in a period without limits.
             exec("UPDATE " + f + " SET Anul = ? WHERE ID = ?", {"T", "d1"}, station);
             exec("UPDATE " + f + " SET Anul = ? WHERE ID = ?", {"N", "a2"});
             exec("UPDATE " + f + " SET DWy = NULL, DSp = NULL, Tpl = NULL WHERE ID = ?", {"k1"});
         }},
        {"documents written while a trigger was missing",
         [&] {
             // With the trigger gone nothing marks the days of c1. The following comparison
             // therefore holds only if bringing the sums up to date makes up for the missing
             // trigger.
             exec(dropInsertTrigger, {});
             Invoice("c1", {"VAT", t, t, t, 15.0, 0.0, 1.0, "", "N"});
         }},
    };
    for (const Case& c : cases) {
        // A fatal failure in a write would leave only its lambda; this stops the test before
        // figures are compared for a write that was not made.
        ASSERT_NO_FATAL_FAILURE(c.write()) << c.name;
        expectSame(c.name);
    }
    Transaction tr;
    // Placed last because the open transaction makes further updates of the sums impossible. It is
    // left uncommitted, and nothing was written in it.
    ASSERT_TRUE(tr.Started());
    EXPECT_FALSE(UpdateDesktopSums()) << "not inside another transaction";
}

// The header that a new document's draft writes again at each line marks no day: the sums count
// the document only once it is saved. Its save marks its issue, due and sale days, its payment
// those days again, and the sums then answer as the documents do.
TEST_P(DesktopQueriesTest, ADraftsLinesMarkNoDayAndItsSaveMarksItsDays) {
    // Takes in whatever was marked before, so that the first reading of the marks shows only what
    // this test writes.
    ASSERT_TRUE(UpdateDesktopSums()) << S(LastExecError);
    // The marks written since the last call, taken by a reading of the sums.
    const auto marks = [] {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Ro, Dz FROM " + Tab("pulznaki") + " WHERE ID <> ? ORDER BY Ro, Dz", {"#"}));
        for (; !ds.Eof(); ds.Next()) out << ds.Str("Ro") + " " + ds.Str("Dz");
        EXPECT_TRUE(UpdateDesktopSums()) << S(LastExecError);
        return out;
    };
    TSalesHeader h;
    h.ID = "N1";
    h.Typ = h.Rej = "VAT";
    h.Dwy = Ymd(today);
    h.Dsp = Ymd(today.addDays(-1));
    h.Tpl = Ymd(today.addDays(14));
    h.UZ = "jan";
    // Handed to every call for this draft, so the writer can tell what it put into the header
    // before. It must be the same object from the first write to the last.
    TWrittenDraftHeader written;
    ASSERT_TRUE(WriteDraftHeader("faktury", h, true, false, &written)) << S(LastExecError);
    // Twenty lines raise the total from 10.00 to 200.00, with a header write each time.
    for (int line = 1; line <= 20; ++line) {
        h.Wart = 10.0 * line;
        h.N2 = 8.13 * line;
        ASSERT_TRUE(WriteDraftHeader("faktury", h, true, false, &written)) << S(LastExecError);
    }
    EXPECT_EQ(marks(), QStringList{}) << "the draft and its lines";
    // S 20260309, T 20260324 and W 20260310: the sale, due and issue day, in the order in which
    // the marks are read.
    const QStringList days{"S " + h.Dsp, "T " + h.Tpl, "W " + h.Dwy};
    // Clearing the draft mark and the cancellation is what makes the document count, so this
    // single update has to mark all three days.
    ASSERT_EQ(UpdateRowById("faktury", {{"Akt", QString("T")}, {"Anul", QString("N")}}, "N1"), 1);
    EXPECT_EQ(marks(), days) << "the save";
    // 200.00 is the whole value reached by the twentieth line, so the document is fully paid and
    // appears under payment state 1 below.
    ASSERT_EQ(UpdateRowById("faktury", {{"Zap", 200.0}}, "N1"), 1);
    EXPECT_EQ(marks(), days) << "its payment";
    const TEasyListQuery kept = EasyListQuery(0, 5, 1, today, true), plain = EasyListQuery(0, 5, 1, today);
    // The summary's first column is the number of documents. Both ways of reading must find the
    // one saved document.
    EXPECT_EQ(QueryValue(kept.summary, kept.summaryParams).toInt(), 1);
    EXPECT_EQ(QueryValue(plain.summary, plain.summaryParams).toInt(), 1);
}

// A server user that may not make triggers keeps no sums: the desktop reads the documents, as it
// did before the sums, and no trigger is made.
TEST_P(DesktopQueriesTest, AUserWithoutTheTriggerRightKeepsNoSums) {
    if (engine() != test::Engine::MySql) GTEST_SKIP() << "a server's user rights";
    // Makes a second server user and gives back the settings to connect as that user. If it could
    // not be made the test ends here, with the failure already recorded.
    const ConnectionSettings limited = test::UserWithoutTriggerRight(db_->Settings());
    if (HasFailure()) return;
    // Names every trigger of the current database, so that the test can both clear them and show
    // that none was added.
    const auto triggers = [] {
        QStringList names;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                  "TRIGGER_SCHEMA = DATABASE()"));
        for (; !ds.Eof(); ds.Next()) names << ds.Str("TRIGGER_NAME");
        return names;
    };
    // None yet (an earlier test's sums on the fixture's firm may have made some).
    for (const QString& trigger : triggers()) ASSERT_TRUE(ExecSql("DROP TRIGGER " + trigger));
    ASSERT_TRUE(DM1->OpenSecond(limited)) << S(LastExecError);
    // The tag 2 makes the update run as the limited user. False tells the caller that there are no
    // sums to read.
    EXPECT_FALSE(UpdateDesktopSums(2));
    EXPECT_EQ(triggers(), QStringList{});
    // The connection belongs to the user who is dropped next, so it is closed first.
    DM1->CloseSecond();
    test::DropUserWithoutTriggerRight();
}

// The week is seven texts, index 0 for Monday 9 March 2026. The rows are put on different days so
// that each kind is looked for in a field of its own.
TEST_P(DesktopQueriesTest, CalendarWeekStartsOnMondayAndFiltersTheOperator) {
    EXPECT_EQ(WeekMonday(QDate(2026, 3, 15)), QDate(2026, 3, 9)) << "a Sunday";
    const QDate monday(2026, 3, 9);
    // Two needs with the same title, day and operator: the week shows them as one line, the list
    // of a single day as two.
    for (const auto& [id, uz] : {std::pair{"n1", "jan"}, std::pair{"n2", "jan"}})
        ASSERT_EQ(InsertRow("ewid", {{"IDe", id}, {"Ro", "potrzeba"}, {"N1", 0},
                                     {"Data", "20260310"}, {"Str1", "Kasa fiskalna"}, {"UZ", uz},
                                     {"Anul", "N"}}),
                  1);
    ASSERT_EQ(InsertRow("plmc", {{"ID", "v1"}, {"Data", "20260311"}, {"UZ", "ewa"},
                                 {"Alias", "ABC"}, {"Anul", "N"}}),
              1);
    // Issued on Thursday and due on Friday, so one document appears in two fields: all[3] as an
    // invoice and all[4] as a payment.
    Invoice("w1", {"VAT", "20260312", "20260312", "20260313", 10.0, 0.0, 1.0, "", "N"});
    // Invoice() writes "jan" as the user. The document has to belong to another operator for the
    // filter below to have something to hide.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET UZ = ?", {"ewa"}), 1);
    ASSERT_EQ(InsertRow("bok", {{"id", "b1"}, {"data", "20260309"}, {"uz", "jan"},
                                {"Ro", "wt"}, {"anul", "N"}}),
              1);

    // An empty alias stands for every operator; the flag switches the count of contacts on or off.
    auto week = [&](const QString& alias, bool contacts) {
        return CalendarWeekTexts(monday, Run(CalendarWeekJobs(monday, alias, contacts)));
    };
    const auto all = week("", true);
    EXPECT_EQ(all[1].count("Kasa fiskalna"), 1) << "two needs of one title are one line";
    EXPECT_TRUE(all[2].contains("Zaplanowano wizyt (1)")) << S(all[2]);
    EXPECT_TRUE(all[3].contains("Faktury (1)"));
    EXPECT_TRUE(all[4].contains("Płatności (1)"));
    EXPECT_TRUE(all[0].contains("Liczba kontaktów (1)"));
    const auto jan = week("jan", true);
    EXPECT_FALSE(jan[2].contains("Zaplanowano")) << "another operator's visit";
    EXPECT_FALSE(jan[3].contains("Faktury (1)"));
    EXPECT_TRUE(jan[4].contains("Płatności (1)")) << "payments due are counted for every user";
    EXPECT_FALSE(week("", false)[0].contains("kontaktów")) << "contacts switched off";

    // Asked for Tuesday alone and every operator.
    const QStringList day = CalendarDayLines(Run(CalendarDayJobs(QDate(2026, 3, 10), "", true)));
    EXPECT_EQ(day.filter("Kasa fiskalna").size(), 2) << "the day lists both needs";
}

// Deleting from the easy list: the journal, the client's points, the stock of every line given back
// in its direction, the lines and the header; an exchanged document is only marked.
// What the start page shows of the chart and the counts: the title, each bar set's name and
// values, the days, the value axis's range and ticks, and the grid's counts.
QStringList DesktopShown(TFOS& w) {
    // Everything is brought into text, so that two desktops can be compared in one step and a
    // failure shows the lines that differ.
    QStringList shown{w.ChSpView->chart()->title()};
    for (QBarSet* set : w.ChSpSeries->barSets()) {
        QStringList values;
        for (int i = 0; i < set->count(); ++i) values << QString::number(set->at(i), 'f', 2);
        shown << set->label() + ": " + values.join(" ");
    }
    // The chart's axes are told apart by their class: the category axis gives the days under the
    // bars, the value axis its range, number of ticks and label format.
    for (QAbstractAxis* axis : w.ChSpView->chart()->axes()) {
        if (auto* days = qobject_cast<QBarCategoryAxis*>(axis)) shown << days->categories().join(" ");
        if (auto* values = qobject_cast<QValueAxis*>(axis))
            shown << QString("%1..%2 in %3 ticks, %4")
                         .arg(values->min())
                         .arg(values->max())
                         .arg(values->tickCount())
                         .arg(values->labelFormat());
    }
    for (int row = 0; row < w.SGi->rowCount(); ++row)
        shown << w.SGi->Cell(row, 1) + " | " + w.SGi->Cell(row, 2);
    return shown;
}

// The sales chart painted at one size.
QImage PaintedChart(TFOS& w) {
    QChart* chart = w.ChSpView->chart();
    // The chart itself is given the size, not the window around it, so two windows of different
    // sizes still give comparable pictures.
    chart->resize(640, 320);
    // Lets the layout settle at the new size; painted earlier, the bars could still stand at their
    // old places.
    QApplication::processEvents();
    QImage image(640, 320, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the pictures are compared pixel by pixel, so the
    // ground has to be filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    chart->scene()->render(&painter, QRectF(0, 0, 640, 320), chart->geometry());
    return image;
}

// The start page refreshed after each write shows the chart and the counts a freshly opened
// desktop shows, in both views of the chart; a refresh with the same figures touches neither the
// bars nor the axis.
TEST_P(DesktopQueriesTest, TheRefreshedDesktopShowsWhatAFreshOneShows) {
    ASSERT_TRUE(DM1->OpenSecond(db_->Settings())) << S(LastExecError);
    const int station = 2;
    const QString f = Tab("faktury");
    const QString t = Ymd(today);
    auto day = [&](int days) { return Ymd(today.addDays(days)); };
    // Issued on 1 March and due on 8 March, so it is overdue. Together with c2 it makes 1534.56
    // for the first bar of the month.
    Invoice("c1", {"VAT", day(-9), day(-9), day(-2), 1234.56, 0.0, 1.0, "", "N"});
    Invoice("c2", {"VAT", day(-9), day(-9), day(5), 300.0, 100.0, 1.0, "", "N"});
    Invoice("c3", {"VAT", t, t, t, 45.0, 0.0, 1.0, "", "N"});
    FreshHome home;
    // The literal table names in these tests begin with "firma", so the session has to use the
    // same prefix.
    SetSessionFirmPrefix("firma");
    TestUi().Reset();
    // Opens a desktop on the fixed day, with or without payments in the chart, and waits until its
    // background queries have delivered. Date and check box are set before the filling, which
    // reads them.
    auto open = [&](bool payments) {
        auto w = std::make_unique<TFOS>();
        w->DTm->setDate(today);
        w->CBpokzap->setChecked(payments);
        w->RefreshDesktop();
        w->FillSalesChart();
        w->WaitForDesktop();
        return w;
    };
    // This window lives through all the writes, while each comparison opens another one beside it.
    // Anything left over from an earlier refresh shows as a difference.
    const std::unique_ptr<TFOS> live = open(false);
    const auto refresh = [&](bool payments) {
        live->CBpokzap->setChecked(payments);
        live->RefreshDesktop();
        live->FillSalesChart();
        live->WaitForDesktop();
    };
    const auto exec = [](const QString& sql, const QVariantList& p, int tag = 0) {
        ASSERT_TRUE(ExecSql(sql, p, tag)) << S(sql) << S(LastExecError);
    };
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    // The cases follow on each other. The sale of 99 999.00 forces the value axis far up, and its
    // cancellation later has to bring the axis down again, which a refresh that only widens the
    // range would miss.
    const QList<Case> cases = {
        {"nothing changed", [] {}},
        {"a payment", [&] { exec("UPDATE " + f + " SET Zap = ? WHERE ID = ?", {234.56, "c1"}); }},
        {"a sale", [&] { Invoice("c4", {"VAT", t, t, day(7), 99999.0, 0.0, 1.0, "", "N"}); }},
        {"another station's payment in full and its sale",
         [&] {
             exec("UPDATE " + f + " SET Zap = Wart WHERE ID = ?", {"c4"}, station);
             exec("INSERT INTO " + f + " (ID, Typ, DWy, DSp, Tpl, Wart, Zap, Kurs, RejPAR, Akt, "
                  "Anul) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {"c5", "VAT", day(-1), day(-1), day(-1), 12.5, 0.0, 1.0, "", "T", "N"}, station);
         }},
        {"another station's cancellation of the biggest sale",
         [&] { exec("UPDATE " + f + " SET Anul = ? WHERE ID = ?", {"T", "c4"}, station); }},
        {"nothing changed again", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        // Goes from sales to payments and back, so that both changes of view are refreshed. It
        // ends with sales only, the view that the refresh without changes below starts from.
        for (const bool payments : {false, true, false}) {
            SCOPED_TRACE(payments ? "with payments" : "sales only");
            refresh(payments);
            const std::unique_ptr<TFOS> fresh = open(payments);
            EXPECT_EQ(S(DesktopShown(*live).join("\n")), S(DesktopShown(*fresh).join("\n")));
            // And painted alike, pixel for pixel.
            EXPECT_TRUE(PaintedChart(*live) == PaintedChart(*fresh));
        }
        // The same figures once more: nothing given to the chart.
        int changes = 0;
        // Counts through a reference to a variable of this round of the loop, so the connections
        // have to be undone before the round ends.
        const auto count = [&changes] { ++changes; };
        for (QBarSet* set : live->ChSpSeries->barSets()) {
            QObject::connect(set, &QBarSet::valueChanged, live.get(), count);
            QObject::connect(set, &QBarSet::valuesAdded, live.get(), count);
            QObject::connect(set, &QBarSet::valuesRemoved, live.get(), count);
            QObject::connect(set, &QBarSet::labelChanged, live.get(), count);
        }
        // The value axis is the vertical one. Any change of its range or ticks is counted along
        // with the changes of the bars.
        auto* axis = qobject_cast<QValueAxis*>(live->ChSpView->chart()->axes(Qt::Vertical).value(0));
        ASSERT_TRUE(axis);
        QObject::connect(axis, &QValueAxis::rangeChanged, live.get(), count);
        QObject::connect(axis, &QValueAxis::tickCountChanged, live.get(), count);
        // Same view and same data as the refresh before it, so not one signal may come from the
        // chart.
        refresh(false);
        EXPECT_EQ(changes, 0);
        // The window is the receiver of all these connections, so naming it drops them together.
        // Left in place, they would write to a counter that no longer exists in the next round.
        for (QBarSet* set : live->ChSpSeries->barSets()) set->disconnect(live.get());
        axis->disconnect(live.get());
    }
    // The chart shows the month's figures: c1 and c2 nine days ago, c3 and c5 around today.
    const QList<QBarSet*> sets = live->ChSpSeries->barSets();
    // In the sales-only view the second set carries the sales. Today has only the 45.00 of c3, as
    // c4 was cancelled; 1 March has 1234.56 + 300.00, whatever was paid on c1; 9 March has the
    // 12.50 of c5.
    ASSERT_EQ(sets.size(), 2);
    EXPECT_DOUBLE_EQ(sets[1]->at(today.day() - 1), 45.0);
    EXPECT_DOUBLE_EQ(sets[1]->at(today.addDays(-9).day() - 1), 1534.56);
    EXPECT_DOUBLE_EQ(sets[1]->at(today.addDays(-1).day() - 1), 12.5);
    EXPECT_EQ(S(sets[1]->label()), "Sprzedaż");
}

// Three documents cover the three outcomes: d1 has not been exchanged and is removed, d2 has been
// and is only marked, and d3 has been cancelled elsewhere in the meantime. Stock, points, lines
// and journal are then read back from the tables.
TEST_P(DesktopQueriesTest, DeletingAnEasyDocumentGivesTheStockAndPointsBack) {
    test::CreateFirmTestTables({"spec", "klienci", "towary", "dziennik", "defs", "uzyt", "opc"});
    // The setting is read by LoadSettings below, so it has to be in the table before that call.
    ASSERT_EQ(InsertRow("defs", {{"ID", "KSK1"}, {"Pole", "KSK"}, {"Pole2", "N"}, {"Nazw", "T"},
                                 {"N1", 0}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    TFkontrol kontrol;
    // The program reaches these objects through global pointers, here aimed at locals. They must
    // be set back to null before the test ends.
    Fkontrol = &kontrol;
    Tdane session;
    dane = &session;
    session.LoadSettings();
    ASSERT_EQ(S(session.Text("KSK")), "T");
    // The figures agree with each other: 0 at the start, 20 received and 10 issued make a stock of
    // 10. Giving stock back has to change the issued quantity and the stock together.
    for (const auto& [kod, stan] : {std::pair{"A", 10.0}, std::pair{"B", 10.0}})
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("t") + kod}, {"Kod", kod}, {"Mag", "1"},
                                       {"TU", "T"}, {"BO", 0.0}, {"PZ", 20.0}, {"RO", 10.0},
                                       {"STAN", stan}, {"Anul", "N"}, {"Akt", "T"}}),
                  1);
    ASSERT_EQ(InsertRow("klienci", {{"ID", "k1"}, {"Alias", "ALFA"}, {"pkt", 200.0},
                                    {"Anul", "N"}}),
              1);
    const QString t = Ymd(QDate::currentDate());
    Invoice("d1", {"VAT", t, t, t, 50.0, 0.0, 1.0, "", "N"});
    Invoice("d2", {"PAR", t, t, t, 10.0, 0.0, 1.0, "", "N"});
    // Ties the invoice to the client whose points are to be taken back. Version 0 marks it as not
    // exchanged, so it may be deleted outright.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET IDk = ?, Wers = ? WHERE ID = ?",
                      {"k1", 0, "d1"}),
              1);
    // A version above 0 makes d2 an exchanged document, which is kept and cancelled instead of
    // removed.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Wers = ? WHERE ID = ?", {3, "d2"}), 1);
    // An invoice line, a receipt line pointing to its receipt through IDpar.
    ASSERT_EQ(InsertRow("spec", {{"ID", "l1"}, {"IDf", "d1"}, {"Kod", "A"}, {"Mag", "1"},
                                 {"Typ", "VAT"}, {"il", 2.0}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "l2"}, {"IDf", "d2"}, {"IDpar", "d2"}, {"Kod", "B"},
                                 {"Mag", "1"}, {"Typ", "PAR"}, {"il", 3.0}, {"Anul", "N"},
                                 {"Wers", 1}}),
              1);
    // A line taken off the exchanged invoice earlier (its stock went back then), and an invoice
    // another station deletes while this one still lists it.
    ASSERT_EQ(InsertRow("spec", {{"ID", "l3"}, {"IDf", "d1"}, {"Kod", "A"}, {"Mag", "1"},
                                 {"Typ", "VAT"}, {"il", 5.0}, {"Anul", "T"}, {"Wers", 1}}),
              1);
    // The line of 1 piece is still active. If the deletion went ahead although the document is
    // already cancelled, the stock of A would end at 13.
    Invoice("d3", {"VAT", t, t, t, 20.0, 0.0, 1.0, "", "N"});
    ASSERT_EQ(InsertRow("spec", {{"ID", "l4"}, {"IDf", "d3"}, {"Kod", "A"}, {"Mag", "1"},
                                 {"Typ", "VAT"}, {"il", 1.0}, {"Anul", "N"}, {"Wers", 0}}),
              1);

    FreshHome home;
    SetSessionFirmPrefix("firma");
    GrantAllRights();
    TestUi().Reset();
    TFOS w;
    // Index 6 is the period without limits, so all three documents are listed.
    w.CBok->setCurrentIndex(6);
    w.LoadEasyList();
    // Deletes as a user would: selects the row, has the answer yes ready for the question and
    // clicks the link. The row is looked up anew each time because the list is read again after a
    // deletion.
    auto remove = [&](const QString& id) {
        const int row = w.SGlModel->RowOfId(id);
        ASSERT_GE(row, 0) << S(id);
        w.SGl->selectRow(row);
        TestUi().Answer({mrYes});
        w.PanOAnchorClick("USUN");
    };
    // A deletion whose last statement fails leaves everything as it was.
    if (engine() == test::Engine::SQLite) {
        // RAISE is SQLite's own, hence the limit to that engine. The trigger stops the deletion of
        // the header, after stock, points and lines were already changed; the checks that follow
        // show all of it taken back.
        ASSERT_EQ(ExecSql("CREATE TRIGGER stopdelete BEFORE DELETE ON firmafaktury BEGIN "
                          "SELECT RAISE(ABORT, 'nie'); END"),
                  1);
        remove("d1");
        EXPECT_DOUBLE_EQ(QueryValue("SELECT STAN FROM firmatowary WHERE Kod = 'A'").toDouble(), 10);
        EXPECT_DOUBLE_EQ(QueryValue("SELECT pkt FROM firmaklienci").toDouble(), 200);
        EXPECT_EQ(QueryValue("SELECT Anul FROM firmaspec WHERE ID = 'l1'").toString(), "N");
        EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmadziennik").toInt(), 0);
        EXPECT_EQ(TestUi().notices.size(), 1) << "the failure is told";
        ASSERT_EQ(ExecSql("DROP TRIGGER stopdelete"), 1);
        // Clears the question and the notice of the failed try, so that the counts at the end
        // cover only the three real deletions.
        TestUi().Reset();
    }
    remove("d1");
    remove("d2");
    // Done behind the list's back: the row of d3 is still shown and can be selected.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Anul = 'T' WHERE ID = 'd3'"), 1);
    remove("d3");
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie znaleziono dokumentu");
    auto value = [](const QString& sql, const QVariantList& p = {}) {
        return QueryValue(sql, p).toDouble();
    };
    // 10 + 2 from the line of d1 make 12. The 5 of the line taken off earlier must not come back a
    // second time, and neither may the 1 of d3. The issued quantity falls by the same 2, from 10
    // to 8.
    EXPECT_DOUBLE_EQ(value("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {"A"}), 12.0);
    EXPECT_DOUBLE_EQ(value("SELECT RO FROM " + Tab("towary") + " WHERE Kod = ?", {"A"}), 8.0);
    // The receipt's 3 pieces come back to B although its document stays in the table.
    EXPECT_DOUBLE_EQ(value("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {"B"}), 13.0);
    EXPECT_DOUBLE_EQ(value("SELECT pkt FROM " + Tab("klienci") + " WHERE ID = ?", {"k1"}), 50.0)
        << "150 points of the 50.00 invoice taken back";
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = ?", {"d1"}), 0);
    // Only the line that was already cancelled may remain.
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> 'T'", {"d1"}), 0);
    EXPECT_EQ(QueryValue("SELECT Anul FROM " + Tab("faktury") + " WHERE ID = ?", {"d2"})
                  .toString()
                  .trimmed(),
              "T")
        << "an exchanged document stays, cancelled";
    // One entry each for d1 and d2. The refused deletion of d3 writes none.
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + Tab("dziennik")), 2);
    EXPECT_EQ(w.SGlModel->rowCount(), 0) << "the cancelled document is no longer listed";
    EXPECT_EQ(TestUi().questions.size(), 3) << S(TestUi().log.join(" | "));
    // Both objects are locals of this test; a pointer left on them would reach into freed memory
    // in the next one.
    dane = nullptr;
    Fkontrol = nullptr;
}

// An easy-mode document deleted while the read of its lines fails past the first of them is kept
// whole, its stock as it was, where the stock of the lines read so far came back and the document
// went with the rest of its stock lost. The read interrupted at every step of its rows (SQLite's
// progress handler); each step deletes a document of its own.
TEST_P(DesktopQueriesTest, AnEasyDocumentWhoseLinesFailToBeReadIsKeptWithItsStock) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    test::CreateFirmTestTables({"spec", "klienci", "towary", "dziennik", "defs", "uzyt", "opc"});
    TFkontrol kontrol;
    Fkontrol = &kontrol;
    Tdane session;
    dane = &session;
    ASSERT_TRUE(session.LoadSettings());
    // Enough stock for a clear reading: each deletion that goes through must add exactly the four
    // pieces of its own document.
    ASSERT_EQ(InsertRow("towary", {{"ID", "tA"}, {"Kod", "A"}, {"Mag", "1"}, {"TU", "T"},
                                   {"BO", 0.0}, {"PZ", 100.0}, {"RO", 0.0}, {"STAN", 100.0},
                                   {"Anul", "N"}, {"Akt", "T"}}),
              1);
    FreshHome home;
    SetSessionFirmPrefix("firma");
    GrantAllRights();
    TFOS w;
    w.CBok->setCurrentIndex(6);
    const auto stock = [] { return QueryValue("SELECT STAN FROM firmatowary WHERE ID = 'tA'").toDouble(); };
    const QString t = Ymd(QDate::currentDate());
    // More than one line is needed, so that the read can also break off after some lines were
    // already taken.
    constexpr int kLines = 4;
    QString id;
    double before = 0;
    bool deleted = false;
    // The next document listed and chosen, outside the interruption.
    int made = 0;
    // Makes a document with its four lines, notes the stock before the deletion, selects the row
    // and has the answer yes ready. A deletion that goes through uses its document up, hence a new
    // one for every step.
    const auto next = [&] {
        id = "d" + QString::number(++made);
        Invoice(id, {"VAT", t, t, t, 10.0, 0.0, 1.0, "", "N"});
        for (int i = 0; i < kLines; ++i)
            ASSERT_EQ(InsertRow("spec", {{"ID", id + "." + QString::number(i)}, {"IDf", id},
                                         {"Kod", "A"}, {"Mag", "1"}, {"Typ", "VAT"},
                                         {"il", 1.0}, {"Anul", "N"}, {"Wers", 0}}),
                      1);
        before = stock();
        w.LoadEasyList();
        const int row = w.SGlModel->RowOfId(id);
        ASSERT_GE(row, 0) << S(id);
        w.SGl->selectRow(row);
        // The reset comes before the answer, as it would clear the answer too; it also makes the
        // count of notices in the check start from zero.
        TestUi().Reset();
        TestUi().Answer({mrYes});
    };
    // The first attempt already needs a chosen document; the later ones get theirs at the end of
    // each check.
    next();
    // The text picks the statement to interrupt, the read of the document's lines. The click is
    // the action repeated, and the last lambda checks the state after each attempt. If that
    // statement is reworded, the text here has to follow.
    const int steps = test::InterruptAtEveryStep(
        "SELECT Kod, Mag, Typ, il FROM", [&] { w.PanOAnchorClick("USUN"); },
        [&](int n) {
            SCOPED_TRACE("step " + std::to_string(n));
            deleted = QueryValue("SELECT COUNT(*) FROM firmafaktury WHERE ID = ?", {id}).toInt() == 0;
            // Only two results are allowed: the document gone and all 4 pieces back, or the
            // document there and the stock untouched. A stock of 1 to 3 more would be a deletion
            // on half-read lines.
            EXPECT_DOUBLE_EQ(stock(), before + (deleted ? kLines : 0));
            if (!deleted) {
                EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmaspec WHERE IDf = ? AND Anul = 'N'",
                                     {id})
                              .toInt(),
                          kLines);
                EXPECT_EQ(TestUi().notices.size(), 1) << "the failure is told";
                // Gone, so that the list the click reads again stays one document long.
                ASSERT_EQ(ExecSql("DELETE FROM firmaspec WHERE IDf = ?", {id}), 1);
                ASSERT_EQ(ExecSql("DELETE FROM firmafaktury WHERE ID = ?", {id}), 1);
            }
            next();
        });
    // Makes sure that the read was really broken off at many places and not just once or twice.
    EXPECT_GT(steps, 20);
    // Holds the result of the last attempt, which must be one where the deletion went through.
    EXPECT_TRUE(deleted);
    dane = nullptr;
    Fkontrol = nullptr;
}

// Runs each of these tests once per engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, DesktopQueriesTest, test::AllEngines(), test::EngineNamer());

TEST(DesktopText, DaysUntilAndCountCells) {
    // A day in the past gives a negative number, and a text of seven digits is no date and gives
    // an empty text, not a number.
    const QDate today(2026, 3, 10);
    EXPECT_EQ(S(DaysUntilText("20260310", today)), "0");
    EXPECT_EQ(S(DaysUntilText("20260309", today)), "-1");
    EXPECT_EQ(S(DaysUntilText("2026031", today)), "");
    // A zero is shown without a link, since there is nothing to open; from one upward the number
    // is a link.
    EXPECT_EQ(S(EventCountCell(0)), "( <FONT COLOR=\"#0000FF\">0</FONT> )");
    EXPECT_TRUE(EventCountCell(3).contains("href=\"P\""));
    // Text from the data goes into the HTML escaped.
    const QString line = EventDetailLine(
        3, [](const char* f) { return QVariant(QString(f) == "Tekst" ? "<b>x</b>" : ""); }, today);
    EXPECT_TRUE(line.contains("&lt;b&gt;x")) << S(line);
}

// ---- The window ------------------------------------------------------------------------------------

class MainWindowDesktop : public ::testing::Test {
  protected:
    // Starts from no forms, because forms are kept once made and an earlier test's would be found
    // again. The level and the rights are global and are set to the fullest, so that nothing is
    // refused for lack of a right.
    void SetUp() override {
        TestUi().Reset();
        DestroyForms();
        RegisterDesktopScreens();
        CurrentUserLevel = 5;
        GrantAllRights();
    }
    // The forms go while the test's own objects are already gone, and the full rights are restored
    // for whichever test comes next.
    void TearDown() override {
        DestroyForms();
        GrantAllRights();
    }
};

// Every item of every menu and every desktop link names a code the dispatcher knows.
TEST_F(MainWindowDesktop, EveryMenuItemAndLinkReachesACodeOfTheTable) {
    // Collects every code that is not known, so one run names them all with the place they stand
    // in.
    QStringList unknown;
    auto check = [&](const QString& where, const QString& code) {
        if (!KnownCode(code)) unknown << where + ": " + code;
    };
    // The submenus are flattened into one list, and the toolbar's drop-down menus are added to it.
    // Entries that are not commands are passed over below.
    QList<TMenuEntry> entries = AllEntries(MainMenuEntries());
    for (const QString& m : ToolbarMenuNames()) entries << AllEntries(ToolbarMenu(m));
    for (const TMenuEntry& e : entries)
        if (e.kind == TMenuEntry::Command) check(e.caption, e.code);

    FreshHome home;
    TFOS w;
    // The panels' links depend on the style, so they are read again after each change.
    for (int style : {0, 1, 4}) {
        w.ApplyDesktopStyle(style);
        for (TLinkLabel* p : {w.PanWys, w.PanPrz, w.PanSys, w.PanZaa})
            for (const QString& c : p->Codes()) check(p->objectName(), c);
    }
    for (const QString& tag : {"WYS", "PRZ", "SYS", "ZAA", "ZAP", "KOM"}) {
        QString all;
        // Turns every item of the panel on, in the form <item>T</item>, so that links hidden by
        // default are checked too. The second call, with no settings, covers what the panel shows
        // by default.
        for (const QString& item : TFdos::PanelItems(tag)) all += "<" + item + ">T</" + item + ">";
        for (const QString& c : LinkCodes(TFdos::DesktopPanelHtml(tag, all))) check(tag, c);
        for (const QString& c : LinkCodes(TFdos::DesktopPanelHtml(tag, {}))) check(tag, c);
    }
    for (TLinkLabel* p : {w.AdvPanel1, w.PanS, w.PanPo, w.HLd, w.HLp2, w.HTMLabel1})
        for (const QString& c : p->Codes()) check(p->objectName(), c);
    for (const char* form : {"TFanal", "TFWyst", "TFnarzBD", "TFnarzIM"})
        for (const QString& c : qobject_cast<TLauncherWindow*>(EnsureForm(form))->LinkCodes())
            check(form, c);
    auto* browse = EnsureForm<TFWSp>();
    // The links of this window use codes of their own, which ListCode turns into the dispatcher's.
    // It is the translated code that has to be in the table, and an empty one would mean a link
    // without a list.
    for (const QString& c : browse->LinkCodes()) {
        EXPECT_FALSE(TFWSp::ListCode(c).isEmpty()) << S(c);
        check("TFWSp", TFWSp::ListCode(c));
    }
    EXPECT_EQ(S(TFWSp::ListCode("VAT")), "SP") << "the browse panel's VAT is the sales list";
    for (const TFulub::Choice& c : TFulub::Choices()) check("TFulub", c.code);
    EXPECT_TRUE(unknown.isEmpty()) << S(unknown.join("\n"));
}

// Pressing anything on the desktop shows a screen or says why not: nothing is silent.
TEST_F(MainWindowDesktop, NoButtonMenuItemOrLinkIsSilent) {
    FreshHome home;
    TFOS w;
    // The walk presses everything: each question and window it meets takes its default.
    TestUi().allowUnscripted = true;
    QStringList silent;
    // Compares the number of logged messages and opened addresses before and after the press. If
    // neither grew, the user saw no reaction and the control is noted as silent.
    auto pressed = [&](const QString& what, const std::function<void()>& press) {
        const int before = TestUi().log.size() + TestUi().openedUrls.size();
        // An answer left from an earlier press must not be used up by a question of this one.
        TestUi().yesNoAnswers.clear();
        press();
        // Dialogs that stay open would pile up over the walk, so they are hidden after each press.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &w && top->isVisible() && qobject_cast<QDialog*>(top)) top->hide();
        if (TestUi().log.size() + TestUi().openedUrls.size() == before) silent << what;
    };
    // Takes the actions of the main menu with its submenus, then those of the menus that drop down
    // from the toolbar.
    QList<QAction*> actions = w.MMenu->findChildren<QAction*>();
    for (QMenu* m : {w.pmKli, w.pmKart, w.pmOZZ, w.pmDM, w.pmKasa, w.pmZLE, w.pmNarz})
        actions << m->findChildren<QAction*>();
    for (QAction* a : actions) {
        const QString action = a->property("action").toString();
        // Submenus and separators do nothing themselves, and the closing action would end the
        // window the walk still needs.
        if (a->menu() || a->isSeparator() || action == MenuAction::Close) continue;
        // Without a command and an action there is nothing for the item to run.
        if (a->property("command").toString().isEmpty() && action.isEmpty()) continue;
        pressed(a->text(), [a] { a->trigger(); });
    }
    for (QToolButton* b : w.PanTopBut->findChildren<QToolButton*>()) {
        // The buttons that drop a menu down are walked through their menus above.
        static const QStringList menus = {"B1sta", "Bklitool", "Btowtool", "B1ofe", "B1dMa",
                                          "Bkasatool", "B1zle", "B1nar"};
        if (menus.contains(b->objectName())) continue;
        pressed(b->objectName(), [b] { b->click(); });
    }
    for (QPushButton* b : {w.B1fir, w.Bpaneldos, w.Bspcz}) pressed(b->objectName(), [b] { b->click(); });
    for (int style : {0, 1, 4}) {
        w.ApplyDesktopStyle(style);
        for (TLinkLabel* p : {w.PanWys, w.PanPrz, w.PanSys, w.PanZaa, w.AdvPanel1, w.PanS,
                              w.PanPo, w.HLd, w.HLp2})
            for (const QString& c : p->Codes()) pressed(p->objectName() + " " + c, [p, c] { p->Click(c); });
    }
    for (const QString& c : w.PanO->Codes()) pressed("PanO " + c, [&w, c] { w.PanO->Click(c); });
    EXPECT_TRUE(silent.isEmpty()) << S(silent.join("\n"));
}

// The letter is sent straight to a combo box, which would use it to jump to an item that begins
// with it. The window has to catch it first, run its command once and let nothing through.
TEST_F(MainWindowDesktop, ShortcutLettersRunOnceAndNeverReachTheFocusedControl) {
    FreshHome home;
    TFOS w;
    w.show();
    QApplication::setActiveWindow(&w);
    w.PageC->setCurrentWidget(w.Tab1);
    w.CBuk->setFocus();
    // Some platforms give no focus to a window of a test run. Without focus on the combo the key
    // would prove nothing.
    if (QApplication::focusWidget() != w.CBuk) GTEST_SKIP() << "no keyboard focus here";
    const int style = w.CBuk->currentIndex();
    QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k");
    QApplication::sendEvent(w.CBuk, &k);
    // Exactly one notice: none would mean the letter was lost, two that it ran both for the
    // control and for the window.
    EXPECT_EQ(TestUi().notices.size(), 1) << S(TestUi().log.join(" | "));
    EXPECT_EQ(w.CBuk->currentIndex(), style) << "the letter did not reach the style combo";
    w.hide();
}

// The first click on the button finds no favourite and opens the chooser; the second runs the
// stored command without asking.
TEST_F(MainWindowDesktop, TheFavouriteIsChosenOnceAndThenRun) {
    FreshHome home;
    TFOS w;
    // Lets the chooser reach this window through the global pointer, which is cleared at the end
    // because the window is a local.
    FOS = &w;
    // Runs in place of the user while the chooser is shown: ticks a row, ticks another and goes
    // back to the first. Only one tick may stand at a time, so the last one decides.
    TestUi().modalHandlers["TFulub"] = [](QDialog* d) {
        auto* u = static_cast<TFulub*>(d);
        u->SG->item(12, 0)->setCheckState(Qt::Checked);  // "Dokument PZ"
        u->SG->item(3, 0)->setCheckState(Qt::Checked);   // a second tick takes the first away
        EXPECT_EQ(u->SG->item(12, 0)->checkState(), Qt::Unchecked);
        u->SG->item(12, 0)->setCheckState(Qt::Checked);
        u->BzapClick();
        return QDialog::Accepted;
    };
    w.B1uluClick();
    EXPECT_EQ(TestUi().modalsShown, QStringList{"TFulub"});
    EXPECT_EQ(S(w.FavouriteCommand), "VPZ");
    // The choice is kept in the settings as well as in the window, in a tag numbered 1.
    EXPECT_EQ(S(home.Read("ULUB")), "<1>VPZ</1>");
    TestUi().Reset();
    w.B1uluClick();
    ASSERT_EQ(TestUi().notices.size(), 1);
    EXPECT_TRUE(TestUi().notices[0].contains("VPZ")) << "the PZ list is not built yet";
    FOS = nullptr;
}

// Choosing a style through SelectDesktopStyle switches the page and stores the choice. The
// calendar, style 5, is stored as -1, the plain style as 0.
TEST_F(MainWindowDesktop, StylesWriteTheirIndexAndThePlainStyleRefusesCustomisation) {
    FreshHome home;
    TFOS w;
    w.SelectDesktopStyle(5);
    EXPECT_EQ(S(home.Read("UKLAD")), "-1");
    EXPECT_EQ(w.PageC->currentWidget(), w.TabKal);
    w.SelectDesktopStyle(0);
    EXPECT_EQ(S(home.Read("UKLAD")), "0");
    EXPECT_EQ(w.PageC->currentWidget(), w.Tab1);
    EXPECT_TRUE(w.PanWys->Codes().contains("VATN"));
    // In the plain style this panel shows the "ZAP" links with no settings applied, so it must
    // equal the panel's default.
    EXPECT_EQ(w.PanZaa->Codes(), LinkCodes(TFdos::DesktopPanelHtml("ZAP", {})));
    w.CBuk->setCurrentIndex(1);  // from code: no write
    EXPECT_EQ(S(home.Read("UKLAD")), "0");
}

// The sales chart's value axis reads whole numbers that differ, also for an empty or a small
// month (a range of 0..1 read "1, 1, 1, 0, 0").
TEST_F(MainWindowDesktop, TheSalesChartsAxisReadsDistinctWholeNumbers) {
    FreshHome home;
    TStartupObjects objects;
    TStartupSteps steps;
    // The welcome window would wait for an answer; the hook replaces it with one that gives no
    // choice, so the start runs through.
    steps.MainWindowMade = [](TFOS& w) { w.Hooks.ShowWelcome = [](int) { return std::nullopt; }; };
    ASSERT_TRUE(RunStartup(objects, steps)) << S(TestUi().log.join(" | "));
    TFOS& w = *FOS;
    auto* view = w.findChild<QGraphicsView*>("ChSp");
    ASSERT_TRUE(view && view->scene());
    // The axis is searched for among the objects in the chart's scene by its class name, and read
    // through its properties only.
    QObject* axis = nullptr;
    for (QGraphicsItem* item : view->scene()->items())
        if (QGraphicsObject* o = item->toGraphicsObject())
            for (QObject* c : o->findChildren<QObject*>())
                if (QByteArray(c->metaObject()->className()).endsWith("QValueAxis")) axis = c;
    ASSERT_TRUE(axis);
    // Works out the labels as the axis shows them: evenly spaced from the lowest to the highest
    // value and put through the label format. Five ticks have four gaps, so a range of 0 to 4
    // gives 0, 1, 2, 3, 4.
    auto labels = [&] {
        const double lo = axis->property("min").toDouble(), hi = axis->property("max").toDouble();
        const int ticks = axis->property("tickCount").toInt();
        const QByteArray format = axis->property("labelFormat").toString().toLatin1();
        QStringList shown;
        for (int i = 0; i < ticks; ++i)
            shown << QString::asprintf(format.constData(), lo + i * (hi - lo) / (ticks - 1));
        return shown;
    };
    const QDate today = QDate::currentDate();
    w.DTm->setDate(today);
    struct Case {
        const char* what;
        double value;  // one invoice of today, 0 for none
    };
    // From nothing to five digits: the small values are where whole-number labels would repeat if
    // the ticks stood closer than 1 apart.
    for (const Case c : {Case{"empty month", 0}, Case{"one zloty", 1}, Case{"a small month", 2.5},
                         Case{"a real month", 12345.67}}) {
        SCOPED_TRACE(c.what);
        // Each case must be alone in the month, or the axis would follow the sum of the cases
        // before it.
        ExecSql("DELETE FROM " + Tab("faktury"));
        if (c.value > 0)
            ASSERT_EQ(InsertRow("faktury", {{"ID", QString("s1")}, {"Typ", "VAT"},
                                            {"NrR", QString("1/FV")}, {"Nr", 1},
                                            {"DWy", Ymd(today)}, {"DSp", Ymd(today)},
                                            {"Tpl", Ymd(today)}, {"Wart", c.value}, {"Zap", 0.0},
                                            {"Kurs", 1.0}, {"RejPAR", ""}, {"Alias", "K"},
                                            {"Wal", "PLN"}, {"Anul", "N"}, {"Akt", "T"},
                                            {"Wers", 0}}),
                      1)
                << S(LastExecError);
        w.FillSalesChart();
        w.WaitForDesktop();
        const QStringList shown = labels();
        ASSERT_GE(shown.size(), 3) << S(shown.join(", "));
        // A set drops repeated labels, so it is as large as the list only if all of them differ.
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size())
            << S(shown.join(", "));
        // The highest bar has to fit under the top of the axis.
        EXPECT_GE(axis->property("max").toDouble(), c.value) << S(shown.join(", "));
    }
    w.hide();
}

// The main window after a real start, with a month of documents, in every style and two sizes.
TEST_F(MainWindowDesktop, RendersEveryStyleWithFilledPanels) {
    FreshHome home;
    TStartupObjects objects;
    TStartupSteps steps;
    steps.MainWindowMade = [](TFOS& w) { w.Hooks.ShowWelcome = [](int) { return std::nullopt; }; };
    ASSERT_TRUE(RunStartup(objects, steps)) << S(TestUi().log.join(" | "));
    TFOS& w = *FOS;
    const QDate today = QDate::currentDate();
    // Issue days run from today back over 19 days and due days from four days ago to four days
    // ahead. Odd documents are paid in full, even ones not at all, so every state is present.
    // Number 0, unpaid and due four days ago, is overdue on any day of running.
    for (int i = 0; i < 40; ++i) {
        const QString d = Ymd(today.addDays(-(i % 20)));
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString("s%1").arg(i)}, {"Typ", "VAT"},
                                        {"NrR", QString("%1/FV/2026").arg(i)}, {"Nr", i},
                                        {"DWy", d}, {"DSp", d}, {"Tpl", Ymd(today.addDays(i % 9 - 4))},
                                        {"Wart", 100.0 + i}, {"Zap", i % 2 ? 100.0 + i : 0.0},
                                        {"Kurs", 1.0}, {"RejPAR", ""}, {"Alias", QString("KLIENT %1").arg(i)},
                                        {"Wal", "PLN"}, {"Anul", "N"}, {"Akt", "T"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    w.DTm->setDate(today);
    w.RefreshDesktop();
    w.FillSalesChart();
    w.WaitForDesktop();
    EXPECT_GT(w.DesktopEventCounts.overdue[EvCustomerPayments], 0);
    // Documents 0 and 20 are issued today, so the month has sales even when the test runs on the
    // first of it.
    double month = 0;
    for (const TSalesDay& d : w.SalesMonth) month += d.value;
    EXPECT_GT(month, 0);

    // The pictures are kept in a folder under the working directory, to be looked at; the test
    // itself checks only their size and that they could be saved.
    const QString folder = QDir::current().absoluteFilePath("screenshots");
    QDir().mkpath(folder);
    struct Shot {
        int style;
        const char* name;
    };
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        // Rendered off the (small) test screen, at the size of a real one.
        w.hide();
        // A maximised window would not take the size asked for below.
        w.setWindowState(Qt::WindowNoState);
        w.setAttribute(Qt::WA_DontShowOnScreen, true);
        w.show();
        w.resize(size);
        QApplication::processEvents();
        for (const Shot s : {Shot{0, "prosty"}, Shot{1, "standardowy"}, Shot{2, "latwo"},
                             Shot{4, "komis"}, Shot{5, "kalendarz"}}) {
            w.SelectDesktopStyle(s.style);
            if (s.style == 2) w.LoadEasyList();
            if (s.style == 5) w.ShowCalendarWeek();
            if (s.style == 4) {
                w.CBuk->setCurrentIndex(4);
                w.ApplyDesktopStyle(4);
                w.ApplyDesktopPanels();
                w.PageC->setCurrentWidget(w.Tab1);
            }
            QApplication::processEvents();
            // The panels, the list and the chart are filled by background queries, so the picture
            // may be taken only after they have delivered.
            w.WaitForDesktop();
            // The page that is showing decides what must be filled: link panels and chart on the
            // first, the document list on the second, the week on the calendar.
            if (w.PageC->currentWidget() == w.Tab1) {
                for (TLinkLabel* p : {w.PanWys, w.PanPrz, w.PanSys, w.PanZaa})
                    EXPECT_FALSE(p->Codes().isEmpty()) << s.name << " " << S(p->objectName());
                EXPECT_TRUE(w.ChSp->isVisible()) << s.name;
            } else if (w.PageC->currentWidget() == w.TabLAT) {
                EXPECT_GT(w.SGlModel->rowCount(), 0) << s.name;
                EXPECT_NE(S(w.STwl->text()), "0");
            } else {
                int filled = 0;
                // Counts the days of the week that have any text. One is enough, as documents were
                // issued today.
                for (int r = 0; r < 7; ++r) filled += !w.SG->Cell(r, 1).isEmpty();
                EXPECT_GT(filled, 0) << s.name;
            }
            const QImage shot = w.grab().toImage();
            // Differs if the contents forced the window larger than the size asked for.
            EXPECT_EQ(shot.size(), size);
            const QString file = QString("%1/trovela-%2-%3x%4.png")
                                     .arg(folder, s.name)
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(shot.save(file)) << S(file);
        }
    }
    // With everything filled the window must still fit the smaller of the two screens.
    EXPECT_LE(w.minimumSizeHint().width(), 1366);
    EXPECT_LE(w.minimumSizeHint().height(), 768);
    w.hide();
}

}  // namespace
}  // namespace trovela
