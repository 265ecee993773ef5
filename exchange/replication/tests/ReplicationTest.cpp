// Installations exchanging through a real central server: the connection and its session numbers,
// rows travelling both ways under each table's rule, two installations converging whatever the
// order of their exchanges, a row being edited left alone, runs broken at every statement or by a
// cut connection finished by the next run without a row lost or sent twice, and the control marks.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>

#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "core/StatementLog.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/PlanReads.h"
#include "core/tests/ScriptedUi.h"
#include "exchange/replication/CentralSchema.h"
#include "exchange/replication/RemoteExchange.h"
#include "exchange/replication/RunLease.h"
#include "exchange/replication/tests/ReplicaFixture.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela {
namespace {

using test::CentralAccount;
using test::Exchange;
using test::Installation;
using test::S;

class Replication : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        central_ = std::make_unique<CentralAccount>();
        if (!central_->Ok()) {
            if (test::UnderCi()) FAIL() << central_->Reason().toStdString();
            GTEST_SKIP() << central_->Reason().toStdString();
        }
        ASSERT_TRUE(central_->SetUpBase(0));
        a_ = std::make_unique<Installation>(dm_.get());
        b_ = std::make_unique<Installation>(test::Engine::SQLite);
        ASSERT_TRUE(b_->Ok()) << b_->Reason().toStdString();
        b_->Use();
        test::CreateReplicaTables();
        a_->Use();
        test::CreateReplicaTables();
        CurrentUserLevel = 5;
        CurrentUserAlias = "jan";
        CurrentUserRecordId = "U1";
    }
    void TearDown() override {
        SetStatementHook({});
        CentralConnection::SetStatementHook({});
        if (a_) a_->Use();
        b_.reset();
        central_.reset();
        EngineTest::TearDown();
    }
    // One client row written as the program's screens write it (Akt "T").
    static void Client(const QString& id, const QString& name) {
        ASSERT_EQ(InsertRow("klienci", {{"ID", id}, {"Alias", id}, {"Nazw", name}, {"Akt", "T"},
                                        {"Anul", "N"}, {"Wers", 0}}),
                  1)
            << LastExecError.toStdString();
    }
    static void Rename(const QString& table, const QString& key, const QString& keyColumn,
                       const QString& column, const QString& value) {
        ASSERT_EQ(UpdateRows(table, {{column, value}, {"Akt", "T"}}, keyColumn + " = ?", {key}), 1);
    }
    // "key=value" of every row of the table, in key order.
    static QStringList Rows(const QString& table, const QString& key, const QString& column) {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT " + key + ", " + column + " FROM " + Tab(table) +
                                      " ORDER BY " + key));
        for (; !ds.Eof(); ds.Next()) out << ds.Str(key) + "=" + ds.Str(column);
        return out;
    }
    void ExchangeOk(const Installation& i) {
        i.Use();
        const test::ExchangeOutcome o = Exchange(*central_);
        EXPECT_TRUE(o.connected) << o.error.toStdString();
        EXPECT_EQ(o.end, int(ReplicaRunEnd::Finished)) << o.error.toStdString() << "\n"
                                                       << o.statusRows.join("\n").toStdString();
    }
    // A run of the installation in use on the connection, opened on the server as jan's session.
    ReplicaRun OpenRun(CentralConnection& c) {
        const CentralSession s = OpenCentralSession(c, central_->Target(), "jan");
        EXPECT_EQ(s.outcome, CentralLogin::Connected) << S(s.error);
        ReplicaRun run;
        run.central = &c;
        run.session = s.session;
        run.account = central_->Account();
        run.installation = ReplicaInstallationId();
        run.userLevel = 5;
        return run;
    }
    std::unique_ptr<CentralAccount> central_;
    std::unique_ptr<Installation> a_, b_;
};

TEST_P(Replication, SessionsAreNumberedUnderTheLockAndTheLoginIsTheServers) {
    CentralConnection c;
    CentralSession s = OpenCentralSession(c, central_->Target(), "jan");
    ASSERT_EQ(s.outcome, CentralLogin::Connected) << s.error.toStdString();
    EXPECT_EQ(s.session, 1);
    EXPECT_EQ(s.schemaVersion, 0);
    EXPECT_FALSE(c.Encrypted());  // the test server offers no TLS: the window says so
    c.Close();
    central_->Admin("INSERT INTO logfirmy (id, data, firma, uz, akt, anul, wers) VALUES "
                    "(41, '20260101', 'x', 'y', 'N', 'N', 41)");
    s = OpenCentralSession(c, central_->Target(), "ola");
    EXPECT_EQ(s.session, 42);
    EXPECT_EQ(s.schemaVersion, CentralSchemaLastVersion);
    EXPECT_EQ(central_->AdminValue("SELECT wers FROM logfirmy WHERE uz = 'ola'").toInt(), 42);
    c.Close();

    EXPECT_EQ(OpenCentralSession(c, central_->Target("ha'sło\"2"), "jan").outcome,
              CentralLogin::Refused);
    central_->Admin("DELETE FROM firmy");
    EXPECT_EQ(OpenCentralSession(c, central_->Target(), "jan").outcome, CentralLogin::NoAccount);
    EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM logfirmy").toInt(), 3);
}

TEST_P(Replication, TwoInstallationsEndWithTheSameRowsWhateverTheOrder) {
    a_->Use();
    Client("K1", "Alfa 'cudzysłów' \"x\"");
    Client("K2", "Beta");
    ASSERT_EQ(InsertRow("wizyty", {{"IDw", "W1"}, {"IDu", "U1"}, {"Opis", "pierwsza"}, {"Akt", "T"},
                                   {"Anul", "N"}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("towary", {{"ID", "T1"}, {"Kod", "A1"}, {"Nazw", "Śruba"}, {"MAG", "1"},
                                   {"STAN", 1234567.89}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ExchangeOk(*a_);
    ExchangeOk(*b_);
    b_->Use();
    EXPECT_EQ(Rows("klienci", "ID", "Nazw"), QStringList({"K1=Alfa 'cudzysłów' \"x\"", "K2=Beta"}));
    EXPECT_EQ(QueryValue("SELECT STAN FROM " + Tab("towary")).toDouble(), 1234567.89);
    EXPECT_EQ(QueryValue("SELECT AktS FROM " + Tab("klienci") + " WHERE ID = 'K1'").toString(), "T");

    // Different rows and the same rows changed on both sides.
    Rename("klienci", "K2", "ID", "Nazw", "Beta B");
    Rename("klienci", "K1", "ID", "Nazw", "Alfa B");
    Rename("wizyty", "W1", "IDw", "Opis", "od B");
    Client("K3", "Gamma B");
    a_->Use();
    Rename("klienci", "K1", "ID", "Nazw", "Alfa A");
    Rename("wizyty", "W1", "IDw", "Opis", "od A");
    Client("K4", "Delta A");
    ExchangeOk(*b_);
    ExchangeOk(*a_);
    ExchangeOk(*b_);
    const QStringList clients = Rows("klienci", "ID", "Nazw");
    const QStringList visits = Rows("wizyty", "IDw", "Opis");
    a_->Use();
    EXPECT_EQ(Rows("klienci", "ID", "Nazw"), clients);
    EXPECT_EQ(Rows("wizyty", "IDw", "Opis"), visits);
    // Clients: the server's version wins (B sent first); visits: the local change wins, so A's
    // later push is what both keep.
    EXPECT_EQ(clients, QStringList({"K1=Alfa B", "K2=Beta B", "K3=Gamma B", "K4=Delta A"}));
    EXPECT_EQ(visits, QStringList({"W1=od A"}));
    // A quiet exchange carries nothing.
    const test::ExchangeOutcome o = Exchange(*central_);
    EXPECT_TRUE(o.statusRows.contains("Kartoteka kontrahentów|wczytano|0 pozycji"))
        << o.statusRows.join("\n").toStdString();
    EXPECT_TRUE(o.statusRows.contains("Kartoteka kontrahentów|wysłano|0 pozycji"));
}

TEST_P(Replication, BatchesOfFiftyAndARowBeingEditedIsNeverOverwritten) {
    b_->Use();
    {
        Transaction tx;
        for (int i = 0; i < 120; ++i) Client(QString("K%1").arg(i, 3, 10, QChar('0')), "B");
        ASSERT_TRUE(tx.Commit());
    }
    ExchangeOk(*b_);
    a_->Use();
    Client("K005", "A w edycji");
    ASSERT_EQ(UpdateRows("klienci", {{"Akt", "$"}}, "ID = 'K005'"), 1);
    const test::ExchangeOutcome first = Exchange(*central_);
    // The pull stops before the row being edited and says so.
    EXPECT_EQ(QueryValue("SELECT Nazw FROM " + Tab("klienci") + " WHERE ID = 'K005'").toString(),
              "A w edycji");
    EXPECT_TRUE(first.statusRows.contains("Kartoteka kontrahentów|wczytano|5 pozycji"))
        << first.statusRows.join("\n").toStdString();
    ASSERT_EQ(first.problems.size(), 1);
    // Saved: the rest comes in, the server's version winning as for every client.
    ASSERT_EQ(UpdateRows("klienci", {{"Akt", "T"}}, "ID = 'K005'"), 1);
    ExchangeOk(*a_);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci")).toInt(), 120);
    EXPECT_EQ(QueryValue("SELECT Nazw FROM " + Tab("klienci") + " WHERE ID = 'K005'").toString(), "B");
    ExchangeMark mark;
    ASSERT_TRUE(ReadExchangeMark(ReplicaPullPeer, "klienci", &mark));
    EXPECT_EQ(mark.key, "K119");
}

// Breaks a run at statement n of either side (refused, or the server session cut), then runs again
// without a break: the rows of both installations end the same on both, each pushed row once.
TEST_P(Replication, ARunBrokenAtAnyStatementLosesNothingAndSendsNothingTwice) {
    b_->Use();
    Client("B1", "od B");
    ExchangeOk(*b_);
    a_->Use();
    Client("A1", "od A");
    Client("A2", "od A");
    ASSERT_EQ(InsertRow("zams", {{"ID", "Z1"}, {"Nazw", "zam"}, {"Akt", "T"}, {"Anul", "N"},
                                 {"Wers", 0}}),
              1);
    for (int cut = 0; cut < 2; ++cut) {
        // Every statement on the file engine, every fifth on the servers (their runs are slower).
        const int every = engine() == test::Engine::SQLite ? 1 : 5;
        for (int n = 1 + cut; n < 1000; n += every) {
            SCOPED_TRACE(testing::Message() << "statement " << n << (cut ? " cut" : " refused"));
            int k = 0;
            auto hook = [&k, n, cut, this](int) {
                if (++k != n) return false;
                if (cut) {
                    // The server session of the exchange goes away.
                    const qint64 id = central_->AdminValue(
                                                  "SELECT ID FROM information_schema.PROCESSLIST "
                                                  "WHERE USER = '" + central_->Account() +
                                                  "' ORDER BY ID DESC LIMIT 1")
                                          .toLongLong();
                    central_->Kill(id);
                    return false;
                }
                return true;
            };
            SetStatementHook(hook);
            CentralConnection::SetStatementHook(hook);
            a_->Use();
            Exchange(*central_);
            SetStatementHook({});
            CentralConnection::SetStatementHook({});
            if (k < n) break;  // the whole exchange ran before the break
            ExchangeOk(*a_);
            EXPECT_EQ(Rows("klienci", "ID", "Nazw"),
                      QStringList({"A1=od A", "A2=od A", "B1=od B"}));
            EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") +
                                 " WHERE AktR <> 'N' OR Akt = 'T'")
                          .toInt(),
                      0);
            EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM klienci").toInt(), 3);
            EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM zams").toInt(), 1);
            EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM wympotw").toInt(), 0);
            // Each pushed row went out once: one Wers for A's rows.
            EXPECT_EQ(central_->AdminValue("SELECT COUNT(DISTINCT Wers) FROM klienci WHERE ID LIKE 'A%'")
                          .toInt(),
                      1);
            // Back to the state before the run for the next break.
            central_->Admin("DELETE FROM klienci WHERE ID LIKE 'A%'");
            central_->Admin("DELETE FROM zams");
            ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET AktR = 'T' WHERE ID LIKE 'A%'"), 1);
            ASSERT_EQ(ExecSql("UPDATE " + Tab("zams") + " SET AktR = 'T'"), 1);
            ASSERT_TRUE(ClearExchangeMarks(ReplicaPullPeer));
            ASSERT_EQ(ExecSql("DELETE FROM " + Tab("klienci") + " WHERE ID = 'B1'"), 1);
        }
    }
}

TEST_P(Replication, ControlMarksAskWithTheCountAndTakeEffectAtTheNextExchange) {
    b_->Use();
    Client("K1", "x");
    Client("K2", "y");
    ExchangeOk(*b_);
    bool pull = false;
    EXPECT_EQ(ReplicaControlTables("RZAMS", &pull), QStringList({"zams", "zamsy"}));
    EXPECT_TRUE(pull);
    EXPECT_TRUE(ReplicaControlTables("WOFE", &pull).isEmpty());
    EXPECT_EQ(ReplicaRowCount({"klienci"}), 2);
    // Send again: both rows go with the next push.
    ASSERT_TRUE(MarkReplicaTables({"klienci"}, false));
    test::ExchangeOutcome o = Exchange(*central_);
    EXPECT_TRUE(o.statusRows.contains("Kartoteka kontrahentów|wysłano|2 pozycji"))
        << o.statusRows.join("\n").toStdString();
    // Read again: the next pull reads the server's table from its start.
    ASSERT_TRUE(MarkReplicaTables({"klienci"}, true));
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("klienci") + " WHERE ID = 'K2'"), 1);
    o = Exchange(*central_);
    EXPECT_EQ(Rows("klienci", "ID", "Nazw"), QStringList({"K1=x", "K2=y"}));
}

TEST_P(Replication, EachTableKeepsItsRuleForRowsTheOtherSideCannotTake) {
    a_->Use();
    // The server refuses names longer than its columns: an order (problems entry), a client
    // (notice), a goods card (nothing shown), an invoice (the pass stops; the rows after wait).
    const QString longName(60, QChar('x'));
    ASSERT_EQ(InsertRow("zams", {{"ID", "Z1"}, {"Nazw", longName}, {"Akt", "T"}, {"Anul", "N"}}), 1);
    ASSERT_EQ(InsertRow("zams", {{"ID", "Z2"}, {"Nazw", "krótka"}, {"Akt", "T"}, {"Anul", "N"}}), 1);
    ExchangeOk(*a_);  // makes the central tables
    central_->Admin("ALTER TABLE klienci MODIFY Nazw varchar(5)");
    central_->Admin("ALTER TABLE towary MODIFY Nazw varchar(5)");
    central_->Admin("ALTER TABLE faktury MODIFY Nazw varchar(5)");
    Client("K1", "długa nazwa");
    Client("K2", "ok");
    ASSERT_EQ(InsertRow("towary", {{"ID", "T1"}, {"Nazw", "długa nazwa"}, {"Akt", "T"}, {"Anul", "N"}}), 1);
    for (const char* id : {"F1", "F2", "F3"})
        ASSERT_EQ(InsertRow("faktury", {{"ID", id}, {"Nazw", QString(id) == "F2" ? "za długa" : "ok"},
                                        {"Akt", "T"}, {"Anul", "N"}}),
                  1);
    const test::ExchangeOutcome o = Exchange(*central_);
    EXPECT_EQ(o.problems.size(), 1);
    EXPECT_TRUE(o.problems.value(0).startsWith("Wysłanie ZAMS ")) << S(o.problems.join("\n"));
    EXPECT_EQ(o.notices.size(), 1);  // the client only
    EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM zams").toInt(), 1);
    EXPECT_EQ(central_->AdminValue("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM klienci").toString(), "K2");
    EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM towary").toInt(), 0);
    EXPECT_EQ(central_->AdminValue("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM faktury").toString(), "F1");
    // Every refused row stays marked for the next exchange.
    EXPECT_EQ(Rows("zams", "ID", "AktR"), QStringList({"Z1=T", "Z2=N"}));
    EXPECT_EQ(Rows("klienci", "ID", "AktR"), QStringList({"K1=T", "K2=N"}));
    EXPECT_EQ(Rows("towary", "ID", "AktR"), QStringList({"T1=T"}));
    EXPECT_EQ(Rows("faktury", "ID", "AktR"), QStringList({"F1=N", "F2=T", "F3=T"}));
    EXPECT_TRUE(std::any_of(o.statusRows.begin(), o.statusRows.end(),
                            [](const QString& r) { return r.startsWith("Faktury|wysyłam...|"); }))
        << S(o.statusRows.join("\n"));
    EXPECT_FALSE(std::any_of(o.statusRows.begin(), o.statusRows.end(), [](const QString& r) {
        return r.startsWith("Specyfikacje|wysłano");
    }));
}

TEST_P(Replication, AnOrderThatCannotBeStoredHereIsListedAndReadAgainLater) {
    ExchangeOk(*a_);  // makes the central tables
    central_->Admin("ALTER TABLE zams MODIFY Nazw varchar(400)");
    central_->Admin("INSERT INTO zams (ID, Nazw, Akt, Anul, Wers) VALUES ('Z1', 'a', 'N', 'N', 5), "
                    "('Z2', REPEAT('x', 300), 'N', 'N', 5), ('Z3', 'c', 'N', 'N', 5)");
    test::ExchangeOutcome o = Exchange(*central_);
    ASSERT_EQ(o.problems.size(), 1);
    EXPECT_TRUE(o.problems.first().startsWith("Czytanie ZAMS ")) << S(o.problems.first());
    EXPECT_EQ(Rows("zams", "ID", "Nazw"), QStringList({"Z1=a"}));
    // Mended on the server: the next exchange reads it and the rows after it.
    central_->Admin("UPDATE zams SET Nazw = 'b' WHERE ID = 'Z2'");
    o = Exchange(*central_);
    EXPECT_TRUE(o.problems.isEmpty());
    EXPECT_EQ(Rows("zams", "ID", "Nazw"), QStringList({"Z1=a", "Z2=b", "Z3=c"}));
}

// A session opened earlier pushing after a later one: its rows still reach an installation whose
// mark is already past the earlier session's number.
TEST_P(Replication, RowsOfAnEarlierSessionSentLaterAreNotLost) {
    Installation c(test::Engine::SQLite);
    ASSERT_TRUE(c.Ok());
    c.Use();
    test::CreateReplicaTables();
    auto open = [this](CentralConnection& conn, ReplicaRun& run) {
        const CentralSession s = OpenCentralSession(conn, central_->Target(), "jan");
        ASSERT_EQ(s.outcome, CentralLogin::Connected);
        run.central = &conn;
        run.session = s.session;
        run.account = central_->Account();
        run.installation = ReplicaInstallationId();
        run.userLevel = 5;
    };
    a_->Use();
    Client("KA", "od A");
    CentralConnection ca;
    ReplicaRun ra;
    open(ca, ra);  // session 1, kept open
    b_->Use();
    Client("KB", "od B");
    CentralConnection cb;
    ReplicaRun rb;
    open(cb, rb);  // session 2
    EXPECT_GT(rb.session, ra.session);
    EXPECT_EQ(PushReplica("klienci", rb).count, 1);
    c.Use();
    CentralConnection cc;
    ReplicaRun rc;
    open(cc, rc);
    EXPECT_EQ(PullReplica("klienci", rc).count, 1);
    a_->Use();
    EXPECT_EQ(PushReplica("klienci", ra).count, 1);
    c.Use();
    EXPECT_EQ(PullReplica("klienci", rc).count, 1);
    EXPECT_EQ(Rows("klienci", "ID", "Nazw"), QStringList({"KA=od A", "KB=od B"}));
    EXPECT_GT(central_->AdminValue("SELECT Wers FROM klienci WHERE ID = 'KA'").toInt(),
              central_->AdminValue("SELECT Wers FROM klienci WHERE ID = 'KB'").toInt());
}

TEST_P(Replication, UsersOfLowLevelsReadOnlyTheirOwnVisitsAndPlansAndTheirPasswordStays) {
    b_->Use();
    for (const char* id : {"W1", "W2"})
        ASSERT_EQ(InsertRow("wizyty", {{"IDw", id}, {"IDu", QString(id) == "W1" ? "U1" : "U2"},
                                       {"Akt", "T"}, {"Anul", "N"}}),
                  1);
    for (const char* id : {"P1", "P2"})
        ASSERT_EQ(InsertRow("plmc", {{"ID", id}, {"UZ", QString(id) == "P1" ? "jan" : "ola"},
                                     {"Akt", "T"}, {"Anul", "N"}}),
                  1);
    ASSERT_EQ(InsertRow("defs", {{"ID", "D1"}, {"Pole", "NETHASLO"}, {"Nazw", "zaszyfrowane B"},
                                 {"Akt", "T"}, {"Anul", "N"}}),
              1);
    ASSERT_EQ(InsertRow("defs", {{"ID", "D2"}, {"Pole", "NETHOST"}, {"Nazw", "serwer"},
                                 {"Akt", "T"}, {"Anul", "N"}}),
              1);
    ExchangeOk(*b_);
    EXPECT_EQ(central_->AdminValue("SELECT GROUP_CONCAT(Pole) FROM defs").toString(), "NETHOST");
    a_->Use();
    ASSERT_EQ(InsertRow("defs", {{"ID", "D1"}, {"Pole", "NETHASLO"}, {"Nazw", "zaszyfrowane A"},
                                 {"Akt", "N"}, {"Anul", "N"}}),
              1);
    CurrentUserLevel = 2;
    ExchangeOk(*a_);
    EXPECT_EQ(Rows("wizyty", "IDw", "IDu"), QStringList({"W1=U1"}));
    EXPECT_EQ(Rows("plmc", "ID", "UZ"), QStringList({"P1=jan"}));
    EXPECT_EQ(Rows("defs", "ID", "Nazw"), QStringList({"D1=zaszyfrowane A", "D2=serwer"}));
    CurrentUserLevel = 9;  // outside 0 to 8: no clients, visits or plans
    ASSERT_TRUE(ClearExchangeMarks(ReplicaPullPeer));
    const test::ExchangeOutcome o = Exchange(*central_);
    EXPECT_TRUE(o.statusRows.contains("Wizyty|wczytano|0 pozycji")) << S(o.statusRows.join("\n"));
}

TEST_P(Replication, ACancelledPassKeepsNothingOfItAndTheNextExchangeFinishesIt) {
    b_->Use();
    {
        Transaction tx;
        for (int i = 0; i < 130; ++i) Client(QString("K%1").arg(i, 3, 10, QChar('0')), "B");
        ASSERT_TRUE(tx.Commit());
    }
    ExchangeOk(*b_);
    a_->Use();
    CentralConnection c;
    ReplicaRun run = OpenRun(c);
    ASSERT_FALSE(HasFailure());
    QStringList progress;
    run.progress = [&progress](const QString& p) { progress << p; };
    run.keepGoing = [&progress] { return progress.size() < 70; };
    ReplicaPassResult r = PullReplica("klienci", run);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(progress.value(69), "70");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci")).toInt(), 0);
    run.keepGoing = {};
    r = PullReplica("klienci", run);
    EXPECT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.count, 130);
    EXPECT_EQ(progress.last(), "130");
    // A cancelled push sends nothing and keeps its rows marked.
    Rename("klienci", "K001", "ID", "Nazw", "A");
    Rename("klienci", "K002", "ID", "Nazw", "A");
    progress.clear();
    run.keepGoing = [&progress] { return progress.size() < 1; };
    r = PushReplica("klienci", run);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM klienci WHERE Nazw = 'A'").toInt(), 0);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE AktR = 'T'").toInt(), 2);
    run.keepGoing = {};
    progress.clear();
    r = PushReplica("klienci", run);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(progress, QStringList({"50%", "100%"}));
    EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM klienci WHERE Nazw = 'A'").toInt(), 2);
}

// An exchange of one changed client reads the rows changed since the last exchange through the
// marks' indexes (the users' marks spread to the exchanges' ones as well), never a table of the
// firm whole, whatever the statistics say: its cost is the changes', not the firm's.
TEST_P(Replication, AnExchangeOfAFewChangesReadsNoTableWhole) {
    if (engine() != test::Engine::SQLite) GTEST_SKIP() << "the plans are read on the embedded engine";
    a_->Use();
    Client("K1", "Alfa");
    Client("K2", "Beta");
    ASSERT_EQ(InsertRow("spec", {{"ID", "L1"}, {"IDf", "F1"}, {"Kod", "A"}, {"Akt", "T"}, {"Anul", "N"},
                                 {"Wers", 0}}),
              1);
    ExchangeOk(*a_);
    // The statistics taken as the database maintenance takes them: every row bears the same marks.
    ASSERT_EQ(ExecSql("ANALYZE"), 1) << S(LastExecError);
    Rename("klienci", "K2", "ID", "Nazw", "Beta 2");
    RecordStatements(true);
    ExchangeOk(*a_);
    RecordStatements(false);
    EXPECT_EQ(central_->AdminValue("SELECT Nazw FROM klienci WHERE ID = 'K2'").toString(), "Beta 2");
    QStringList whole;
    for (const TRecordedStatement& r : RecordedStatements()) {
        const std::optional<QStringList> reads = test::WholeTableReads(r);
        ASSERT_TRUE(reads.has_value()) << S(r.sql);
        if (!reads->isEmpty()) whole << r.sql + "\n    " + reads->join("\n    ");
    }
    EXPECT_TRUE(whole.isEmpty()) << S(whole.join("\n"));
}

// A pull that finds nothing new on the server writes nothing here (its mark stays as it was), so
// that an exchange of a few changes does not wait for the disk once for every quiet table.
TEST_P(Replication, APullThatFindsNothingNewWritesNothing) {
    if (engine() != test::Engine::SQLite) GTEST_SKIP() << "SQLite counts the rows changed";
    a_->Use();
    Client("K1", "Alfa");
    ExchangeOk(*a_);
    CentralConnection c;
    ReplicaRun run = OpenRun(c);
    ASSERT_FALSE(HasFailure());
    ExchangeMark before;
    ASSERT_TRUE(ReadExchangeMark(ReplicaPullPeer, "klienci", &before));
    sqlite3* db = SqliteHandleOf(DM1->Db());
    for (const ReplicaTable& t : ReplicaTables()) {
        const sqlite3_int64 changes = sqlite3_total_changes64(db);
        const ReplicaPassResult r = PullReplicaTable(t, run);
        EXPECT_TRUE(r.ok) << S(t.name) << ": " << S(r.error);
        EXPECT_EQ(r.count, 0) << S(t.name);
        EXPECT_EQ(sqlite3_total_changes64(db), changes) << S(t.name);
    }
    ExchangeMark after;
    ASSERT_TRUE(ReadExchangeMark(ReplicaPullPeer, "klienci", &after));
    EXPECT_EQ(after, before);
}

// The push's read of the rows in flight failing past its first rows: the rows read so far were
// sent and every row in flight was then marked sent, those never read with them.
TEST_P(Replication, APushWhoseReadFailsPartwayMarksNoRowSentThatTheServerLacks) {
    if (engine() != test::Engine::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    a_->Use();
    constexpr int kClients = 5;
    {
        Transaction tx;
        for (int i = 0; i < kClients; ++i) Client(QString("A%1").arg(i, 2, 10, QChar('0')), "A");
        ASSERT_TRUE(tx.Commit());
    }
    const QString sentHere = "SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE AktR = 'N'";
    // At every third step of the engine's program: a row's read takes some sixty.
    int n = 1, failed = 0;
    for (bool reachedEnd = false; !reachedEnd && n < 3000; n += 3) {
        SCOPED_TRACE("step " + std::to_string(n));
        test::ExchangeOutcome o;
        {
            test::TReadInterruption interruption("WHERE AktR = 'P' AND ID > ", n);
            o = Exchange(*central_);
            reachedEnd = !interruption.Hit();
        }
        const int sent = QueryValue(sentHere).toInt();
        ASSERT_EQ(central_->AdminValue("SELECT COUNT(*) FROM klienci").toInt(), sent);
        ASSERT_TRUE(sent == 0 || sent == kClients) << sent;
        if (sent == 0) {
            ++failed;
            // The pass told the engine's text, and its rows wait for the next exchange.
            EXPECT_NE(o.end, int(ReplicaRunEnd::Finished));
            EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE AktR = 'T'").toInt(),
                      kClients);
            continue;
        }
        // Back to the rows before their push for the next step.
        ASSERT_TRUE(central_->Admin("DELETE FROM klienci"));
        ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET AktR = 'T'"), 1);
        ASSERT_TRUE(ClearExchangeMarks(ReplicaPullPeer));
    }
    EXPECT_GT(failed, kClients) << "the read is interrupted past its first rows";
}

// Two workstations of one firm database exchanging at once would settle each other's rows in
// flight as sent: the second waits for the first.
TEST_P(Replication, AnotherWorkstationsExchangeOfTheFirmDatabaseIsWaitedFor) {
    a_->Use();
    Client("K1", "A");
    {
        ExchangeRunLease other("replikacja", 0, "inne stanowisko");
        QString refusal;
        ASSERT_TRUE(other.Take(&refusal)) << S(refusal);
        const test::ExchangeOutcome o = Exchange(*central_);
        EXPECT_EQ(o.end, int(ReplicaRunEnd::Stopped));
        EXPECT_TRUE(o.error.contains("Trwa już wymiana danych tej firmy na innym stanowisku"))
            << S(o.error);
        EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM klienci").toInt(), 0);
    }
    ExchangeOk(*a_);
    EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM klienci").toInt(), 1);
    // The run left the firm database free.
    ExchangeRunLease next("replikacja", 0, "inne stanowisko");
    QString refusal;
    EXPECT_TRUE(next.Take(&refusal)) << S(refusal);
}

// Rows written on the server by other means (the web panel, an older program) may hold Nulls:
// they arrive as empty texts, so that a Null Anul does not hide the row from every list, and a
// local Null leaves as an empty text.
TEST_P(Replication, NullTextsArriveAndLeaveAsEmptyTexts) {
    ExchangeOk(*a_);  // makes the central tables
    central_->Admin("INSERT INTO zams (ID, Nazw, Akt, Anul, Wers) VALUES ('Z1', NULL, 'N', NULL, 5)");
    central_->Admin("INSERT INTO klienci (ID, Alias, Nazw, Akt, Anul, Wers) VALUES "
                    "('K1', 'K1', NULL, 'N', NULL, 5)");
    ExchangeOk(*a_);
    for (const char* t : {"zams", "klienci"})
        EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab(t) + " WHERE Anul <> 'T' AND Nazw = ''")
                      .toInt(),
                  1)
            << t;
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K2"}, {"Alias", "K2"}, {"Nazw", QVariant()},
                                    {"Akt", "T"}, {"Anul", QVariant()}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    ExchangeOk(*a_);
    EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM klienci WHERE ID = 'K2' AND Nazw = '' AND "
                                   "Anul = ''")
                  .toInt(),
              1);
}

// A central database made by an older program keeps its amounts in four-byte floats, which lose
// grosze above 100,000: the upgrade widens them before any amount travels.
TEST_P(Replication, AmountsKeepTheirGroszeOnAServerWhoseColumnsWereMadeAsFloats) {
    ASSERT_TRUE(central_->Admin("ALTER TABLE towary MODIFY STAN float NULL, MODIFY CN1 float NULL"));
    ASSERT_TRUE(central_->Admin("ALTER TABLE faktury MODIFY Wart float NULL"));
    a_->Use();
    ASSERT_EQ(InsertRow("towary", {{"ID", "T1"}, {"Kod", "A1"}, {"STAN", 1234567.89},
                                   {"CN1", 99999.99}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("faktury",
                        {{"ID", "F1"}, {"Wart", 2345678.91}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ExchangeOk(*a_);
    ExchangeOk(*b_);
    b_->Use();
    EXPECT_DOUBLE_EQ(QueryValue("SELECT STAN FROM " + Tab("towary")).toDouble(), 1234567.89);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT CN1 FROM " + Tab("towary")).toDouble(), 99999.99);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("faktury")).toDouble(), 2345678.91);
    EXPECT_EQ(central_->AdminValue("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE "
                                   "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'towary' AND "
                                   "COLUMN_NAME = 'STAN'")
                  .toString(),
              "double");
}

// The server takes a push's transaction back by itself (a deadlock with another writer of the
// central database: here a panel that holds one of the rows and then asks for the firm's lock):
// the rows written before it went with it, so no row of the pass may count as sent.
TEST(CentralDeadlock, APushWhoseTransactionTheServerTookBackIsSentAgainWhole) {
    const QString socket = qEnvironmentVariable("TROVELA_TEST_MYSQL_SOCKET");
    if (socket.isEmpty()) {
        if (test::UnderCi()) FAIL() << "no MariaDB server";
        GTEST_SKIP() << "no MariaDB server (TROVELA_TEST_MYSQL_SOCKET unset)";
    }
    CentralAccount central;
    ASSERT_TRUE(central.Ok()) << S(central.Reason());
    ASSERT_TRUE(central.SetUpBase(0));
    Installation local(test::Engine::SQLite);
    ASSERT_TRUE(local.Ok()) << S(local.Reason());
    local.Use();
    test::CreateReplicaTables();
    CurrentUserLevel = 5;
    CurrentUserAlias = "jan";
    CurrentUserRecordId = "U1";
    ASSERT_EQ(Exchange(central).end, int(ReplicaRunEnd::Finished));  // the central schema
    {
        Transaction tx;
        for (int i = 0; i < 60; ++i) {
            const QString id = QString("K%1").arg(i, 2, 10, QChar('0'));
            ASSERT_EQ(InsertRow("klienci", {{"ID", id}, {"Alias", id}, {"Nazw", "A"}, {"Akt", "T"},
                                            {"Anul", "N"}, {"Wers", 0}}),
                      1);
        }
        ASSERT_TRUE(tx.Commit());
    }
    ASSERT_TRUE(central.Admin("INSERT INTO klienci (ID, Alias, Nazw, Akt, Anul, Wers) VALUES "
                              "('K55', 'K55', 'serwer', 'N', 'N', 1)"));
    // The panel's transaction weighs more than the push's, so the server takes the push's back.
    ASSERT_TRUE(central.Admin("CREATE TABLE panel (id int PRIMARY KEY, v int)"));
    ASSERT_TRUE(central.Admin("INSERT INTO panel (id, v) SELECT seq, 0 FROM seq_1_to_3000"));

    std::atomic<int> stage{0};
    const QString database = central.Target().database, account = central.Account();
    std::thread panel([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "trovela_panel");
            db.setConnectOptions("UNIX_SOCKET=" + socket);
            db.setUserName(qEnvironmentVariable("TROVELA_TEST_MYSQL_USER", "root"));
            db.setPassword(qEnvironmentVariable("TROVELA_TEST_MYSQL_PASSWORD"));
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec("SET SESSION innodb_lock_wait_timeout = 20");
                q.exec("START TRANSACTION");
                q.exec("UPDATE panel SET v = v + 1");
                q.exec("UPDATE klienci SET Nazw = 'panel' WHERE ID = 'K55'");
                stage = 1;
                // Until the push waits for that row: it holds the firm's lock by then.
                for (int i = 0; i < 400; ++i) {
                    QSqlQuery w(db);
                    if (w.exec("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '" +
                               account + "' AND INFO LIKE 'INSERT INTO klienci%'") &&
                        w.next() && w.value(0).toInt() > 0)
                        break;
                    QThread::msleep(50);
                }
                q.exec("SELECT Alias FROM firmy WHERE Alias = '" + account + "' FOR UPDATE");
                q.exec("ROLLBACK");
                db.close();
            }
        }
        QSqlDatabase::removeDatabase("trovela_panel");
        stage = 2;
    });
    for (int i = 0; i < 2000 && stage == 0; ++i) QThread::msleep(10);
    ReplicaPassResult r;
    {
        CentralConnection c;
        const CentralSession s = OpenCentralSession(c, central.Target(), "jan");
        EXPECT_EQ(s.outcome, CentralLogin::Connected) << S(s.error);
        ReplicaRun run;
        run.central = &c;
        run.session = s.session;
        run.account = central.Account();
        run.installation = ReplicaInstallationId();
        run.userLevel = 5;
        r = PushReplica("klienci", run);
    }
    panel.join();
    EXPECT_FALSE(r.ok);
    // Nothing of the pass is on the server, and every row waits for the next exchange.
    EXPECT_EQ(central.AdminValue("SELECT COUNT(*) FROM klienci WHERE Nazw = 'A'").toInt(), 0);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE AktR = 'T'").toInt(), 60);
    ASSERT_TRUE(central.Admin("DELETE FROM klienci WHERE ID = 'K55'"));
    const test::ExchangeOutcome o = Exchange(central);
    EXPECT_EQ(o.end, int(ReplicaRunEnd::Finished)) << S(o.error);
    EXPECT_EQ(central.AdminValue("SELECT COUNT(*) FROM klienci WHERE Nazw = 'A'").toInt(), 60);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE AktR <> 'N'").toInt(), 0);
}

// A MariaDB server of the test's own that offers TLS with its own certificate (as a firm's
// administrator would set one up): the session is encrypted without any setting, and says that the
// certificate was not vouched for.
class TlsServer {
  public:
    TlsServer() {
        if (!dir_.isValid()) return;
        const QString d = dir_.path();
        QProcess p;
        p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/key.pem",
                            "-out", d + "/cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return;
        p.start("mariadb-install-db", {"--no-defaults", "--datadir=" + d + "/data",
                                       "--auth-root-authentication-method=normal", "--skip-test-db",
                                       "--user=root"});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) return;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
        socket = d + "/sock";
        const QString mariadbd =
            QFile::exists("/usr/sbin/mariadbd") ? QString("/usr/sbin/mariadbd") : QString("mariadbd");
        server_.start(mariadbd, {"--no-defaults", "--datadir=" + d + "/data", "--socket=" + socket,
                                 "--port=" + QString::number(port), "--bind-address=127.0.0.1",
                                 "--user=root", "--skip-log-bin", "--innodb-buffer-pool-size=32M",
                                 "--ssl-cert=" + d + "/cert.pem", "--ssl-key=" + d + "/key.pem"});
        for (int i = 0; i < 120 && !ok; ++i) {
            QThread::msleep(250);
            ok = QFile::exists(socket);
        }
        QThread::msleep(250);
    }
    ~TlsServer() {
        server_.terminate();
        server_.waitForFinished(30000);
    }
    bool ok = false;
    QString socket;
    int port = 0;

  private:
    QTemporaryDir dir_;
    QProcess server_;
};

TEST(CentralTls, TheSessionIsEncryptedWhenTheServerOffersIt) {
    if (qEnvironmentVariable("TROVELA_TEST_MYSQL_SOCKET").isEmpty()) {
        if (test::UnderCi()) FAIL() << "no MariaDB server";
        GTEST_SKIP() << "no MariaDB server (TROVELA_TEST_MYSQL_SOCKET unset)";
    }
    TlsServer server;
    ASSERT_TRUE(server.ok) << "the TLS server did not start";
    qputenv("TROVELA_TEST_TLS_SOCKET", server.socket.toUtf8());
    qputenv("TROVELA_TEST_TLS_PORT", QByteArray::number(server.port));
    CentralAccount tls("TROVELA_TEST_TLS_SOCKET", "TROVELA_TEST_TLS_PORT");
    ASSERT_TRUE(tls.Ok()) << tls.Reason().toStdString();
    ASSERT_TRUE(tls.SetUpBase(0));
    CentralConnection c;
    const CentralSession s = OpenCentralSession(c, tls.Target(), "jan");
    ASSERT_EQ(s.outcome, CentralLogin::Connected) << s.error.toStdString();
    EXPECT_TRUE(c.Encrypted());
    EXPECT_FALSE(c.Cipher().isEmpty());
    EXPECT_FALSE(c.Verified());
    // Polish text keeps on a server whose own default is Western European.
    c.Close();
    Installation local(test::Engine::SQLite);
    ASSERT_TRUE(local.Ok());
    local.Use();
    test::CreateReplicaTables();
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K1"}, {"Nazw", "Zażółć gęślą jaźń"}, {"Akt", "T"}}), 1);
    const test::ExchangeOutcome o = Exchange(tls);
    EXPECT_EQ(o.end, int(ReplicaRunEnd::Finished)) << o.error.toStdString();
    EXPECT_EQ(tls.AdminValue("SELECT Nazw FROM klienci").toString(), "Zażółć gęślą jaźń");
}

INSTANTIATE_TEST_SUITE_P(Engines, Replication, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
