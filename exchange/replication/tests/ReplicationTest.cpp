// Installations exchanging through a real central server: the connection and its session numbers,
// rows travelling both ways under each table's rule, two installations converging whatever the
// order of their exchanges, a row being edited left alone, runs broken at every statement or by a
// cut connection finished by the next run without a row lost or sent twice, and the control marks.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "core/tests/ScriptedUi.h"
#include "exchange/replication/CentralSchema.h"
#include "exchange/replication/RemoteExchange.h"
#include "exchange/replication/tests/ReplicaFixture.h"

namespace trovela {
namespace {

using test::CentralAccount;
using test::Exchange;
using test::Installation;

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

INSTANTIATE_TEST_SUITE_P(Engines, Replication, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
