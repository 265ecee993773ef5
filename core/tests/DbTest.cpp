// Data access on every engine: bound values round-trip unchanged, the row limit works, a failed
// statement inside a transaction leaves nothing behind, and searches treat Polish letters alike.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

#include "core/Db.h"
#include "core/QueryRows.h"
#include "core/DbLocks.h"
#include "core/DraftCommit.h"
#include "core/WalCheckpoint.h"
#include "core/WriteLog.h"
#include "core/Globals.h"
#include "core/SqliteFunctions.h"
#include "core/Kontrol.h"
#include "core/tests/TestDb.h"

namespace trovela {
namespace {

using test::Engine;
using test::EngineTest;

class DbEngineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString memo = DM1->Dialect() == SqlDialect::Firebird ? "BLOB SUB_TYPE TEXT"
                             : DM1->Dialect() == SqlDialect::MySql  ? "LONGTEXT"
                                                                    : "TEXT";
        ASSERT_EQ(1, ExecSql("CREATE TABLE " + Tab("probe") +
                             " (ID VARCHAR(60) NOT NULL PRIMARY KEY, Nazw VARCHAR(2000), Opis " +
                             memo + ", Kod VARCHAR(40), Il DOUBLE PRECISION, Nr INTEGER)"))
            << LastExecError.toStdString();
    }
};

const QStringList kHostile = {
    "O'Brien", "cudzysłów \"x\"", "back\\slash\\", "100% _pewne_", "ŻÓŁĆ gęślą jaźń",
    "'; DROP TABLE firmaprobe; --", "a!b!!c", QString(2000, QChar(u'ż')),
};

TEST_P(DbEngineTest, HostileValuesRoundTripThroughInsertUpdateAndSearch) {
    int n = 0;
    for (const QString& v : kHostile) {
        const QString id = QString("P.%1").arg(++n);
        ASSERT_EQ(1, InsertRow("probe", {{"ID", id}, {"Nazw", v}, {"Opis", v + "\n" + v}}))
            << LastExecError.toStdString();
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT Nazw, Opis FROM " + Tab("probe") + " WHERE ID = ?", {id}));
        ASSERT_FALSE(ds.Eof());
        EXPECT_EQ(ds.Str("Nazw"), v);
        EXPECT_EQ(ds.Str("Opis"), v + "\n" + v);

        const QString changed = "'" + v.left(v.size() - 1);
        ASSERT_EQ(1, UpdateRowById("probe", {{"Nazw", changed}}, id)) << LastExecError.toStdString();
        EXPECT_EQ(QueryValue("SELECT Nazw FROM " + Tab("probe") + " WHERE ID = ?", {id}).toString(),
                  changed);
        ASSERT_EQ(1, UpdateRowById("probe", {{"Nazw", v}}, id));
    }
    // Each hostile text, searched for literally, finds exactly its own row.
    n = 0;
    for (const QString& v : kHostile) {
        ++n;
        if (v.size() > 100) continue;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT ID FROM " + Tab("probe") + " WHERE " + LikeCI("Nazw"),
                              {LikePattern(v, LikeMode::Exact)}))
            << LastExecError.toStdString();
        ASSERT_FALSE(ds.Eof()) << v.toStdString();
        EXPECT_EQ(ds.Str("ID"), QString("P.%1").arg(n));
        ds.Next();
        EXPECT_TRUE(ds.Eof()) << v.toStdString();
    }
    // The wildcards of a typed search are literal: "%" finds only the row holding one.
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT ID FROM " + Tab("probe") + " WHERE " + LikeCI("Nazw"),
                          {LikePattern("%")}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Str("ID"), "P.4");
    ds.Next();
    EXPECT_TRUE(ds.Eof());
}

// On the schema's own table (on MariaDB its Polish collation): a search finds Polish capitals
// from small letters and never the names that differ only by a Polish letter; names sort in the
// Polish alphabet on the server.
class PolishTextTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"towary"});
    }
    QStringList Ids(const QString& sql, const QVariantList& params = {}) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql, params)) << LastExecError.toStdString();
        QStringList ids;
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
        return ids;
    }
};

TEST_P(PolishTextTest, SearchFindsPolishCapitalsFromSmallLettersAndNothingElse) {
    const QList<std::pair<const char*, const char*>> names = {
        {"1", "Zakład ŻÓŁĆ sp. z o.o."}, {"2", "Zakład Zółć"}, {"3", "Zakład Żolć"},
        {"4", "Zaklad ZOLC"}};
    for (const auto& [id, nazw] : names)
        ASSERT_EQ(1, InsertRow("towary", {{"ID", id}, {"Kod", id}, {"Nazw", QString(nazw)}}))
            << LastExecError.toStdString();
    const QString sql = "SELECT ID FROM " + Tab("towary") + " WHERE " + LikeCI("Nazw") + " ORDER BY ID";
    for (const QString& typed : {QString("żółć"), QString("ŻÓŁĆ"), QString("Żółć")})
        EXPECT_EQ(Ids(sql, {LikePattern(typed)}), QStringList{"1"}) << typed.toStdString();
    EXPECT_EQ(Ids(sql, {LikePattern("zakł", LikeMode::StartsWith)}), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Ids(sql, {LikePattern("zółć")}), QStringList{"2"});
}

TEST_P(PolishTextTest, NamesSortInThePolishAlphabetOnTheServer) {
    if (DM1->Dialect() != SqlDialect::MySql) return;  // the file engines sort by code point
    const QStringList sorted = {"Ala", "Ąbc", "Bela", "Cela", "Ćma", "Lis", "Łoś", "Mak",
                                "Osa", "Ósemka", "Zolc", "Źle", "Żaba"};
    for (int i = sorted.size() - 1; i >= 0; --i)
        ASSERT_EQ(1, InsertRow("towary", {{"ID", sorted[i]}, {"Kod", sorted[i]}, {"Nazw", sorted[i]}}))
            << LastExecError.toStdString();
    EXPECT_EQ(Ids("SELECT ID FROM " + Tab("towary") + " ORDER BY Nazw"), sorted);
}

TEST_P(DbEngineTest, TopClauseLimitsRowsOnEveryEngine) {
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(1, InsertRow("probe", {{"ID", QString::number(i)}, {"Nr", i}}));
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT TOP 2 * FROM " + Tab("probe") + " ORDER BY Nr DESC"))
        << LastExecError.toStdString();
    QStringList ids;
    for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
    EXPECT_EQ(ids, QStringList({"5", "4"}));
    // Also without "*" right after the number, and of distinct values.
    EXPECT_EQ(QueryValue("SELECT TOP 1 Nr FROM " + Tab("probe") + " ORDER BY Nr").toInt(), 1);
    ASSERT_EQ(1, InsertRow("probe", {{"ID", QString("6")}, {"Nr", 5}}));
    ASSERT_TRUE(OpenQuery(ds, "SELECT DISTINCT TOP 2 Nr FROM " + Tab("probe") + " ORDER BY Nr DESC"))
        << LastExecError.toStdString();
    QList<int> numbers;
    for (; !ds.Eof(); ds.Next()) numbers << ds.Int("Nr");
    EXPECT_EQ(numbers, QList<int>({5, 4}));
}

TEST_P(DbEngineTest, FailedStatementInsideTransactionLeavesNoRow) {
    {
        Transaction tx;
        ASSERT_TRUE(tx.Started());
        ASSERT_EQ(1, InsertRow("probe", {{"ID", "A"}, {"Nazw", "first"}}));
        EXPECT_EQ(0, InsertRow("probe", {{"ID", "A"}, {"Nazw", "duplicate key"}}));
        EXPECT_FALSE(LastExecError.isEmpty());
        EXPECT_FALSE(tx.Commit());
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe")).toInt(), 0);

    {  // A guard left without commit rolls back; nested guards join the outer one.
        Transaction outer;
        ASSERT_EQ(1, InsertRow("probe", {{"ID", "B"}}));
        {
            Transaction inner;
            ASSERT_EQ(1, InsertRow("probe", {{"ID", "C"}}));
        }
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe")).toInt(), 0);

    {
        Transaction tx;
        ASSERT_EQ(1, InsertRow("probe", {{"ID", "D"}}));
        {
            Transaction inner;
            ASSERT_EQ(1, InsertRow("probe", {{"ID", "E"}}));
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(tx.Commit()) << LastExecError.toStdString();
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe")).toInt(), 2);
}

// A statement that changes more than the engine keeps in memory to undo it alone (on SQLite its
// own journal, spilled to a file past a size) commits with its transaction; one that fails after
// changing as many rows takes the whole transaction back.
TEST_P(DbEngineTest, StatementsChangingMegabytesInsideATransactionCommitOrGoBackWhole) {
    const QString text(1000, QChar(u'x'));
    {
        Transaction tx;
        for (int i = 1; i <= 1500; ++i)
            ASSERT_EQ(1, InsertRow("probe", {{"ID", QString("P.%1").arg(i)}, {"Nazw", text}, {"Nr", i}}))
                << LastExecError.toStdString();
        ASSERT_TRUE(tx.Commit()) << LastExecError.toStdString();
    }
    const auto total = [] {
        return QueryValue("SELECT SUM(Nr) FROM " + Tab("probe") + " WHERE Kod = ?", {"A"}).toLongLong();
    };
    {
        Transaction tx;
        ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Kod = ? WHERE Nr = ?", {"A", 1}));
        ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Kod = ?, Nazw = ?",
                             {"A", QString(1000, QChar(u'y'))}))
            << LastExecError.toStdString();
        EXPECT_EQ(1500, LastRowsAffected());
        EXPECT_TRUE(tx.Commit()) << LastExecError.toStdString();
    }
    EXPECT_EQ(total(), 1500LL * 1501 / 2);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE Nazw = ?",
                         {QString(1000, QChar(u'y'))}).toInt(), 1500);
    {
        Transaction tx;
        ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Kod = ? WHERE Nr = ?", {"B", 1}));
        // every row but the first is changed; the last takes the first's key
        EXPECT_EQ(0, ExecSql("UPDATE " + Tab("probe") + " SET Nazw = ?, ID = CASE WHEN Nr = ? THEN ? "
                             "ELSE ID END WHERE Nr > ?",
                             {text, 1500, "P.1", 1}));
        EXPECT_FALSE(LastExecError.isEmpty());
        EXPECT_FALSE(tx.Commit());
    }
    EXPECT_EQ(total(), 1500LL * 1501 / 2);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE Nazw = ?",
                         {QString(1000, QChar(u'y'))}).toInt(), 1500);
}

TEST_P(DbEngineTest, ColumnsReadByNameFollowEachRowAndEachNewResultSet) {
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(1, InsertRow("probe", {{"ID", QString("N%1").arg(i)},
                                         {"Nazw", QString("nazwa %1").arg(i)},
                                         {"Kod", QString("K%1").arg(i)},
                                         {"Nr", i}}))
            << LastExecError.toStdString();
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT ID, Nazw, Kod, Nr FROM " + Tab("probe") + " ORDER BY ID"));
    QStringList read;
    for (; !ds.Eof(); ds.Next())
        read << ds.Str("Nazw") + "|" + ds.Str("kod") + "|" + ds.Str("NAZW") + "|" +
                    QString::number(ds.Int("Nr")) + "|" + ds.Str("Brak");
    EXPECT_EQ(read, (QStringList{"nazwa 1|K1|nazwa 1|1|", "nazwa 2|K2|nazwa 2|2|",
                                 "nazwa 3|K3|nazwa 3|3|"}));
    // The same names in another result set of other columns, in another order.
    ASSERT_TRUE(OpenQuery(ds, "SELECT Nr, Kod, ID FROM " + Tab("probe") + " WHERE ID = ?", {"N2"}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Str("Kod"), "K2");
    EXPECT_EQ(ds.Int("Nr"), 2);
    EXPECT_EQ(ds.Str("Nazw"), "");
    EXPECT_FALSE(ds.HasField("Nazw"));
    EXPECT_TRUE(ds.HasField("id"));
    ds.Close();
    EXPECT_FALSE(ds.HasField("ID"));
    EXPECT_EQ(ds.Str("Kod"), "");
}

TEST_P(DbEngineTest, DraftCommitsWaitForTheNextSaveWhichReachesTheDisk) {
    const auto sync = [] { return QueryValue("PRAGMA synchronous").toInt(); };
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    if (sqlite) {
        EXPECT_EQ(sync(), 2) << "a save's commit is synced (FULL)";
    }
    {
        DraftTransaction draft;
        ASSERT_TRUE(draft.Started());
        if (sqlite) {
            EXPECT_EQ(sync(), 1) << "a draft's commit waits in the log (NORMAL)";
        }
        {
            Transaction inner;  // a guard nested in the draft joins it
            ASSERT_EQ(1, InsertRow("probe", {{"ID", "D1"}}));
            EXPECT_TRUE(inner.Commit());
        }
        if (sqlite) {
            EXPECT_EQ(sync(), 1);
        }
        EXPECT_TRUE(draft.Commit()) << LastExecError.toStdString();
    }
    if (sqlite) {
        EXPECT_EQ(sync(), 2) << "the save after the draft is synced again";
    }
    {
        DraftTransaction failed;
        ASSERT_EQ(1, InsertRow("probe", {{"ID", "D2"}}));
        EXPECT_EQ(0, InsertRow("probe", {{"ID", "D2"}}));
        EXPECT_FALSE(failed.Commit());
    }
    if (sqlite) {
        EXPECT_EQ(sync(), 2) << "a failed draft leaves the saves synced";
    }
    {
        Transaction save;
        if (sqlite) {
            EXPECT_EQ(sync(), 2);
        }
        ASSERT_EQ(1, InsertRow("probe", {{"ID", "S1"}}));
        EXPECT_TRUE(save.Commit());
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe")).toInt(), 2);
}

TEST_P(DbEngineTest, WriteLogTellsTheTablesAndColumnsEachWriteChanged) {
    QList<TOwnWrite> w;
    if (DM1->Dialect() != SqlDialect::SQLite) {
        EXPECT_FALSE(OwnWritesSince(0, w)) << "only SQLite keeps the log";
        return;
    }
    const quint64 start = OwnWriteCount();
    ASSERT_EQ(1, InsertRow("probe", {{"ID", "A"}, {"Nazw", "x"}}));
    ASSERT_EQ(1, UpdateRowById("probe", {{"Nazw", "y"}, {"Kod", "k, (1)"}}, "A"));
    ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Il = COALESCE(Il, 0) + ?, Nr = ? WHERE Kod = ?",
                         {1.5, 2, "k, (1)"}));
    ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID = ?", {"B"}));
    ASSERT_TRUE(OwnWritesSince(start, w));
    ASSERT_EQ(w.size(), 4);
    const std::string table = Tab("probe").toLower().toStdString();
    EXPECT_EQ(w[0].table.toStdString(), table);
    EXPECT_TRUE(w[0].columns.isEmpty()) << "a row added";
    EXPECT_EQ(w[1].columns, QStringList({"NAZW", "KOD"}));
    EXPECT_EQ(w[2].columns, QStringList({"IL", "NR"}));
    EXPECT_EQ(w[3].table.toStdString(), table);
    EXPECT_TRUE(w[3].columns.isEmpty()) << "rows removed";
    // A change made outside ExecSql shows as a write of every table.
    const quint64 before = OwnWriteCount();
    QSqlQuery raw(DM1->Db());
    ASSERT_TRUE(raw.exec("UPDATE " + Tab("probe") + " SET Nr = 3"));
    ASSERT_TRUE(OwnWritesSince(before, w));
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(w[0].table.toStdString(), "*");
    EXPECT_FALSE(OwnWritesSince(OwnWriteCount() + 1, w)) << "a count not reached yet";
}

TEST_P(DbEngineTest, FailuresAnswerZeroAndKeepTheErrorText) {
    EXPECT_EQ(0, ExecSql("UPDATE " + Tab("nosuchtable") + " SET X = 1"));
    EXPECT_FALSE(LastExecError.isEmpty());
    TDataSet ds;
    EXPECT_FALSE(OpenQuery(ds, "SELECT * FROM " + Tab("nosuchtable")));
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID = ?", {"none"}));
    EXPECT_TRUE(LastExecError.isEmpty());

    AppClosing = "T";
    EXPECT_EQ(0, ExecSql("DELETE FROM " + Tab("probe")));
    EXPECT_FALSE(OpenQuery(ds, "SELECT * FROM " + Tab("probe")));
    AppClosing = "N";
}

TEST_P(DbEngineTest, NamesThatAreNoIdentifiersNeverReachSql) {
    for (const QString& bad : {QString("Nazw\n"), QString("Nazw = 'x', Kod"), QString("Nazw--")}) {
        EXPECT_EQ(0, InsertRow("probe", {{"ID", "X"}, {bad, "v"}})) << bad.toStdString();
        EXPECT_TRUE(LastExecError.startsWith("Niedozwolona nazwa")) << LastExecError.toStdString();
        EXPECT_EQ(0, UpdateRows("probe", {{bad, "v"}}, "ID = ?", {"X"}));
    }
    EXPECT_EQ(0, InsertRow("probe\n", {{"ID", "X"}}));
    {
        Transaction tx;
        ASSERT_EQ(1, InsertRow("probe", {{"ID", "Y"}}));
        EXPECT_EQ(0, UpdateRowById("probe", {{"Kod;", "v"}}, "Y"));
        EXPECT_FALSE(tx.Commit());  // the refused statement dooms the transaction
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe")).toInt(), 0);
}

// The row helpers make a statement's text and its names' and values' checks once for a table and
// its columns: a row of the same columns written after the session's firm changed goes to that
// firm's table, and a name refused once is refused again, by each helper, on every engine.
TEST_P(DbEngineTest, RowHelpersFollowTheFirmAndRefuseAgainWhatTheyRefusedOnce) {
    const QString own = SessionFirmPrefix;
    ASSERT_NE(own, "inna");
    ASSERT_EQ(1, ExecSql("CREATE TABLE innaprobe (ID VARCHAR(60) NOT NULL PRIMARY KEY, "
                         "Nazw VARCHAR(2000), Nr INTEGER)"))
        << LastExecError.toStdString();
    const QStringList firms = {own, "inna", own};
    for (int k = 0; k < firms.size(); ++k) {
        ASSERT_TRUE(SetSessionFirmPrefix(firms[k]));
        const QString id = QString("R%1").arg(k);
        EXPECT_EQ(1, InsertRow("probe", {{"ID", id}, {"Nazw", "a"}})) << LastExecError.toStdString();
        EXPECT_EQ(1, UpdateRowById("probe", {{"Nazw", "b"}}, id));
        EXPECT_EQ(1, UpdateChangedColumns("probe", {{"Nazw", "b"}, {"Nr", k}}, id));
    }
    ASSERT_TRUE(SetSessionFirmPrefix(own));
    const auto rows = [](const QString& table) {
        QStringList r;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, Nazw, Nr FROM " + table + " ORDER BY ID"));
        for (; !ds.Eof(); ds.Next()) r << ds.Str("ID") + ":" + ds.Str("Nazw") + ":" + ds.Str("Nr");
        return r.join(" ").toStdString();
    };
    EXPECT_EQ(rows(Tab("probe")), "R0:b:0 R2:b:2");
    EXPECT_EQ(rows("innaprobe"), "R1:b:1");
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        const Row bad = {{"ID", "X"}, {"Nazw = 'x', Nr", "v"}};
        const std::string refused = "Niedozwolona nazwa tabeli lub kolumny: Nazw = 'x', Nr";
        LastExecError.clear();
        EXPECT_EQ(0, InsertRow("probe", bad));
        EXPECT_EQ(LastExecError.toStdString(), refused);
        LastExecError.clear();
        EXPECT_EQ(0, UpdateRowById("probe", bad, "R0"));
        EXPECT_EQ(LastExecError.toStdString(), refused);
        LastExecError.clear();
        EXPECT_EQ(-1, UpdateChangedColumns("probe", bad, "R0"));
        EXPECT_EQ(LastExecError.toStdString(), refused);
    }
    EXPECT_EQ(rows(Tab("probe")), "R0:b:0 R2:b:2") << "nothing written by the refused rows";
    EXPECT_EQ(1, ExecSql("DROP TABLE innaprobe")) << LastExecError.toStdString();
}

TEST_P(DbEngineTest, DigitsOnlyAndNumericCast) {
    const QStringList codes = {"0012", "9999", "10000", "12a", "", "A1", "7"};
    int n = 0;
    for (const QString& c : codes) ASSERT_EQ(1, InsertRow("probe", {{"ID", QString::number(++n)}, {"Kod", c}}));
    const QVariant maxCode = QueryValue("SELECT MAX(" + CastBigInt("Kod") + ") FROM " +
                                        Tab("probe") + " WHERE " + DigitsOnly("Kod"));
    EXPECT_EQ(maxCode.toLongLong(), 10000);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE " + DigitsOnly("Kod"))
                  .toInt(),
              4);
}

// The statement cache: a statement is reused once its reader is done, never lent to a second
// reader while the first still iterates, sees what was written after it was prepared, survives a
// failed run and a rolled-back transaction, and follows schema changes and a reconnect.
TEST_P(DbEngineTest, CachedStatementsStayCorrect) {
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(1, InsertRow("probe", {{"ID", QString::number(i)}, {"Nr", i}}));
    const QString byNr = "SELECT ID FROM " + Tab("probe") + " WHERE Nr >= ? ORDER BY Nr";
    // Nested readers of the same text, each reading its own rows to the end.
    TDataSet outer;
    ASSERT_TRUE(OpenQuery(outer, byNr, {1})) << LastExecError.toStdString();
    QStringList pairs;
    for (; !outer.Eof(); outer.Next()) {
        TDataSet inner;
        ASSERT_TRUE(OpenQuery(inner, byNr, {outer.Str("ID").toInt()}));
        QStringList ids;
        for (; !inner.Eof(); inner.Next()) ids << inner.Str("ID");
        pairs << outer.Str("ID") + ":" + ids.join(",");
    }
    EXPECT_EQ(pairs, QStringList({"1:1,2,3", "2:2,3", "3:3"}));
    outer.Close();

    // A statement run again sees rows written since, inside and outside transactions.
    ASSERT_EQ(1, ExecSql("INSERT INTO " + Tab("probe") + " (ID, Nr) VALUES (?, ?)", {"4", 4}));
    ASSERT_EQ(1, ExecSql("INSERT INTO " + Tab("probe") + " (ID, Nr) VALUES (?, ?)", {"5", 5}));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE Nr >= ?", {0}).toInt(), 5);
    {
        Transaction tx;
        ASSERT_EQ(1, ExecSql("INSERT INTO " + Tab("probe") + " (ID, Nr) VALUES (?, ?)", {"6", 6}));
        EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE Nr >= ?", {0}).toInt(),
                  6);
        tx.Rollback();
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE Nr >= ?", {0}).toInt(), 5);
    {
        Transaction tx;
        ASSERT_EQ(1, ExecSql("INSERT INTO " + Tab("probe") + " (ID, Nr) VALUES (?, ?)", {"6", 6}));
        ASSERT_TRUE(tx.Commit());
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE Nr >= ?", {0}).toInt(), 6);
    // A failing run (duplicate key) leaves the statement usable.
    EXPECT_EQ(0, ExecSql("INSERT INTO " + Tab("probe") + " (ID, Nr) VALUES (?, ?)", {"6", 7}));
    EXPECT_EQ(1, ExecSql("INSERT INTO " + Tab("probe") + " (ID, Nr) VALUES (?, ?)", {"7", 7}));

    // A schema change: the same "SELECT *" answers the new column.
    const QString all = "SELECT * FROM " + Tab("probe") + " WHERE ID = ?";
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, all, {"1"}));
    EXPECT_FALSE(ds.HasField("Extra"));
    ds.Close();
    ASSERT_EQ(1, ExecSql("ALTER TABLE " + Tab("probe") + " ADD Extra VARCHAR(10)"))
        << LastExecError.toStdString();
    ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Extra = ? WHERE ID = ?", {"x", "1"}));
    ASSERT_TRUE(OpenQuery(ds, all, {"1"})) << LastExecError.toStdString();
    EXPECT_EQ(ds.Str("Extra"), "x");
    ds.Close();

    // A reconnect starts with an empty cache and the same answers.
    const ConnectionSettings settings = DM1->Settings();
    DM1->Close();
    ASSERT_TRUE(DM1->Open(settings));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE Nr >= ?", {0}).toInt(), 7);
}

// The statement cache keeps the statements of texts first run after it filled up: once more texts
// than it holds were run, a text run again and again is prepared once (SQLite tells the
// connection's statements), and every text answers its own rows.
TEST_P(DbEngineTest, TextsRunAfterTheCacheFilledUpAreKeptToo) {
    ASSERT_EQ(1, InsertRow("probe", {{"ID", "A"}, {"Nr", 7}}));
    for (int i = 0; i < 400; ++i) {
        const QString sql = QString("SELECT Nr AS n%1 FROM %2 WHERE ID = ?").arg(i).arg(Tab("probe"));
        ASSERT_EQ(QueryValue(sql, {"A"}).toInt(), 7) << i;
    }
    const QString late = "SELECT Nr FROM " + Tab("probe") + " WHERE ID = ? AND Nr >= ?";
    for (int turn = 0; turn < 3; ++turn) EXPECT_EQ(QueryValue(late, {"A", 0}).toInt(), 7);
    if (DM1->Dialect() != SqlDialect::SQLite) return;
    sqlite3* h = SqliteHandleOf(DM1->Db());
    ASSERT_TRUE(h);
    int kept = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
        if (QString::fromUtf8(sqlite3_sql(st)).contains(" AND Nr >= ")) ++kept;  // marks renamed
    EXPECT_EQ(kept, 1);
}

// Rows read at once (the list windows' pages) hold what a data set reads from the same statement,
// value for value (its type, null or not, its text) under the same field names: texts of every
// kind, whole and real numbers, nulls, sums and counts, each kind of bound value, a TOP, a row
// limit; a failing statement fails with its error and leaves the cached statements working, also
// one read meanwhile by an open data set of the same text.
TEST_P(DbEngineTest, RowsReadAtOnceHoldWhatADataSetReads) {
    struct Line {
        QVariant id, nazw, opis, kod, il, nr;
    };
    const QVariant null;
    for (const Line& l : {Line{"A", "Żółć gęślą jaźń", kHostile.last(), "00123", 1.5, 7},
                          Line{"B", "", "", null, 0.1, -5},
                          Line{"C", null, null, null, null, null},
                          Line{"D", "O'Brien", "wiersz 1\nwiersz 2", "12,50", 123456789.125, 2147483647},
                          Line{"E", "12", "20260131", "-0", 1e-7, 0}})
        ASSERT_EQ(1, InsertRow("probe", {{"ID", l.id}, {"Nazw", l.nazw}, {"Opis", l.opis},
                                         {"Kod", l.kod}, {"Il", l.il}, {"Nr", l.nr}}))
            << LastExecError.toStdString();
    const QString probe = Tab("probe");
    const auto dataSetRows = [](const QString& sql, const QVariantList& params, int max,
                                QStringList& names) {
        QList<QVector<QVariant>> rows;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql, params)) << LastExecError.toStdString();
        for (int i = 0; i < ds.FieldCount(); ++i) names << ds.FieldName(i);
        for (int k = 0; k < max && !ds.Eof(); ++k, ds.Next()) {
            QVector<QVariant>& row = rows.emplace_back();
            for (int i = 0; i < ds.FieldCount(); ++i) row << ds.Field(i);
        }
        return rows;
    };
    const auto cells = [](const QList<QVector<QVariant>>& rows) {
        QStringList t;
        for (const QVector<QVariant>& row : rows) {
            QStringList r;
            for (const QVariant& v : row)
                r << QString("%1:%2:%3").arg(v.metaType().name()).arg(v.isNull()).arg(v.toString());
            t << r.join(" | ");
        }
        return t;
    };
    struct Case {
        QString sql;
        QVariantList params;
        int max = 100;
    };
    const QList<Case> cases = {
        {"SELECT * FROM " + probe + " ORDER BY ID"},
        {"SELECT ID, Nazw AS Nazwa, Il * 2 AS Podw, Nr + 1 AS Nast, Opis FROM " + probe +
             " WHERE Nazw >= ? OR Nazw IS NULL ORDER BY ID",
         {QString("")}},
        {"SELECT COUNT(*), SUM(Il), MAX(Nazw), MIN(Nr) FROM " + probe + " WHERE Nr > ?", {-10}},
        {"SELECT ID, Kod FROM " + probe +
             " WHERE Kod = ? OR Nr = ? OR Il = ? OR ID = ? OR Nazw = ? OR Nazw = ? OR Kod = ? OR "
             "Nr = ? ORDER BY ID",
         {QString("00123"), qint64(-5), 0.1, QString(), QVariant(), QString("Żółć gęślą jaźń"),
          QString("12,50"), true}},
        {"SELECT ID, Opis FROM " + probe + " WHERE Opis = ? OR Opis = ? ORDER BY ID",
         {QDate(2026, 1, 31).toString("yyyyMMdd"), kHostile.last()}},
        {"SELECT TOP 2 ID, Nr FROM " + probe + " ORDER BY ID DESC"},
        {"SELECT ID, Il FROM " + probe + " ORDER BY ID", {}, 2},
        {"SELECT ID FROM " + probe + " WHERE 1 = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        QStringList expectedNames, names;
        const QList<QVector<QVariant>> expected = dataSetRows(c.sql, c.params, c.max, expectedNames);
        QList<QVector<QVariant>> rows;
        ASSERT_TRUE(ReadQueryRows(c.sql, c.params, c.max, 0, &names, rows))
            << LastExecError.toStdString();
        EXPECT_EQ(names, expectedNames);
        EXPECT_EQ(cells(rows), cells(expected));
        EXPECT_EQ(rows.size(), std::min<qsizetype>(c.max, expected.size()));
    }

    QList<QVector<QVariant>> rows;
    EXPECT_FALSE(ReadQueryRows("SELECT NoSuchColumn FROM " + probe, {}, 10, 0, nullptr, rows));
    EXPECT_FALSE(LastExecError.isEmpty());
    EXPECT_TRUE(rows.isEmpty());
    // Read at once while a data set of the same text is open, then in turn with data sets.
    const Case& all = cases[1];
    TDataSet open;
    ASSERT_TRUE(OpenQuery(open, all.sql, all.params));
    QStringList names;
    const QList<QVector<QVariant>> expected = dataSetRows(all.sql, all.params, 100, names);
    ASSERT_TRUE(ReadQueryRows(all.sql, all.params, 100, 0, nullptr, rows));
    EXPECT_EQ(cells(rows), cells(expected));
    QStringList ids;
    for (; !open.Eof(); open.Next()) ids << open.Str("ID");
    EXPECT_EQ(ids, QStringList({"A", "B", "C", "D", "E"}));
    for (int turn = 0; turn < 2; ++turn) {
        rows.clear();
        ASSERT_TRUE(ReadQueryRows(all.sql, all.params, 100, 0, nullptr, rows));
        EXPECT_EQ(cells(rows), cells(expected)) << turn;
        names.clear();
        EXPECT_EQ(cells(dataSetRows(all.sql, all.params, 100, names)), cells(expected)) << turn;
    }
}

// What the layer writes, reads and answers on failure is what the driver's own query makes of the
// same statement: rows written by ExecSql and by a bare query with values of every kind read back
// alike (on SQLite with the engine's own type of each stored value), a data set's records (field
// names and tables, each value's type, null or not, text) row by row as a bare query's, a run
// again from the statement cache as the first, and the error text of a refused write and of a read
// failing at its first row.
TEST_P(DbEngineTest, StatementsAnswerWhatTheDriversOwnQueryAnswers) {
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    const QString probe = Tab("probe");
    const QString insert =
        "INSERT INTO " + probe + " (ID, Nazw, Opis, Kod, Il, Nr) VALUES (?, ?, ?, ?, ?, ?)";
    const QVariant nullText(QMetaType::fromType<QString>());
    QList<QVariantList> written = {
        {QString("Żółć gęślą jaźń"), kHostile.last(), QString(), 1.5, 7},
        {QVariant(), QString(""), nullText, qint64(-5), true},
        {QString("O'Brien"), QString("wiersz 1\nwiersz 2"), QString("12,50"), 123456789.125,
         qint64(2147483647)},
    };
    if (sqlite)  // the servers' drivers refuse some of these kinds for a text column
        written += {
            {QDate(2026, 1, 31), QDateTime(QDate(2026, 1, 31), QTime(12, 30, 15, 250)),
             QTime(8, 5), QString("3,5"), QString("12")},
            {QByteArray("bajty"), QDate(), QByteArray(), 1e-7, 0},
        };
    QSqlQuery bare(DM1->Db());
    ASSERT_TRUE(bare.prepare(insert)) << bare.lastError().text().toStdString();
    for (int k = 0; k < written.size(); ++k) {
        ASSERT_EQ(1, ExecSql(insert, QVariantList{QString("L%1").arg(k)} + written[k]))
            << k << " " << LastExecError.toStdString();
        const QVariantList values = QVariantList{QString("M%1").arg(k)} + written[k];
        for (int i = 0; i < values.size(); ++i)
            bare.bindValue(i, values[i].isValid() ? values[i] : nullText);
        ASSERT_TRUE(bare.exec()) << k << " " << bare.lastError().text().toStdString();
    }
    const auto cells = [](const QSqlRecord& r) {
        QStringList t;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            t << QString("%1.%2=%3:%4:%5")
                     .arg(r.field(i).tableName().toLower(), r.fieldName(i), v.metaType().name())
                     .arg(v.isNull())
                     .arg(v.toString());
        }
        return t.join(" | ");
    };
    const QString stored = sqlite ? ", typeof(Nazw), typeof(Opis), typeof(Kod), typeof(Il), typeof(Nr)"
                                  : QString();
    const QString row = "SELECT Nazw, Opis, Kod, Il, Nr" + stored + " FROM " + probe + " WHERE ID = ?";
    for (int k = 0; k < written.size(); ++k) {
        QSqlQuery a(DM1->Db()), b(DM1->Db());
        ASSERT_TRUE(a.prepare(row) && b.prepare(row));
        a.addBindValue(QString("L%1").arg(k));
        b.addBindValue(QString("M%1").arg(k));
        ASSERT_TRUE(a.exec() && a.next() && b.exec() && b.next()) << k;
        EXPECT_EQ(cells(a.record()).toStdString(), cells(b.record()).toStdString()) << k;
    }

    // Read by a data set and by the driver's query, twice (the second run from the cache).
    const QList<std::pair<QString, QVariantList>> reads = {
        {"SELECT * FROM " + probe + " ORDER BY ID", {}},
        {"SELECT ID, Nazw AS Nazwa, Il * 2 AS Podw, Nr + 1 AS Nast, Opis FROM " + probe +
             " WHERE Nazw >= ? OR Nazw IS NULL ORDER BY ID",
         {QString("")}},
        {"SELECT COUNT(*), SUM(Il), MAX(Nazw) FROM " + probe + " WHERE Nr > ?", {-10}},
        {"SELECT ID FROM " + probe + " WHERE ID = ?", {QString("brak")}},
    };
    for (const auto& [sql, params] : reads) {
        SCOPED_TRACE(sql.toStdString());
        QStringList expected;
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        ASSERT_TRUE(q.prepare(sql));
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        ASSERT_TRUE(q.exec());
        while (q.next()) expected << cells(q.record());
        for (int turn = 0; turn < 2; ++turn) {
            TDataSet ds;
            ASSERT_TRUE(OpenQuery(ds, sql, params)) << LastExecError.toStdString();
            QStringList read;
            for (; !ds.Eof(); ds.Next()) read << cells(ds.Record());
            EXPECT_EQ(read.join("\n").toStdString(), expected.join("\n").toStdString()) << turn;
            EXPECT_EQ(ds.FieldCount(), q.record().count());
        }
    }

    // A refused write and a read failing at its first row tell the driver's error.
    const auto bareError = [](const QString& sql, const QVariantList& params) {
        QSqlQuery q(DM1->Db());
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        EXPECT_FALSE(q.exec() && q.next()) << sql.toStdString();
        return DatabaseErrorText(q.lastError());
    };
    const QVariantList duplicate = {QString("L0"), QString("x"), QString("y"), QString("z"), 1.0, 1};
    EXPECT_EQ(0, ExecSql(insert, duplicate));
    EXPECT_FALSE(LastExecError.isEmpty());
    EXPECT_EQ(LastExecError.toStdString(), bareError(insert, duplicate).toStdString());
    EXPECT_EQ(1, ExecSql(insert, {QString("L9"), QString("x"), QString("y"), QString("z"), 1.0, 1}))
        << "the statement's next run, after its failure";
    if (sqlite) {
        const QString overflow = "SELECT ABS(?) FROM " + probe;
        const QVariantList least = {std::numeric_limits<qint64>::min()};
        TDataSet ds;
        EXPECT_FALSE(OpenQuery(ds, overflow, least));
        EXPECT_FALSE(ds.Active());
        EXPECT_EQ(LastExecError.toStdString(), bareError(overflow, least).toStdString());
        EXPECT_TRUE(LastExecError.contains("overflow")) << LastExecError.toStdString();
    }
}

// A read whose engine fails at a later row (SQLite: an overflow in the third row; Firebird: a
// subquery giving two rows, found as the rows are fetched) is a failed read with the engine's
// text, never a shorter or empty answer with no error. MySQL's driver fetches every row at the
// run, so there it is the run that fails, with the same answer.
TEST_P(DbEngineTest, ReadFailingWhileItsRowsAreFetchedIsAFailureWithItsText) {
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    const QString probe = Tab("probe");
    const QVariantList rows[] = {{QString("A"), qint64(1)},
                                 {QString("B"), qint64(2)},
                                 {QString("C"), std::numeric_limits<qint64>::min()}};
    for (const QVariantList& r : rows)
        ASSERT_EQ(1, ExecSql("INSERT INTO " + probe + " (ID, Nr) VALUES (?, ?)",
                             sqlite ? r : QVariantList{r[0], 0}))
            << LastExecError.toStdString();
    const QString sql =
        sqlite ? "SELECT ID, ABS(Nr) FROM " + probe + " ORDER BY ID"
               : "SELECT t.ID, (SELECT q.ID FROM " + probe + " q WHERE q.ID > 'A') FROM " + probe +
                     " t ORDER BY t.ID";
    for (int pass = 0; pass < 2; ++pass) {  // the second from the statement cache
        QList<QVector<QVariant>> read = {{QString("kept")}};
        LastExecError.clear();
        EXPECT_FALSE(ReadQueryRows(sql, {}, 100, 0, nullptr, read)) << pass;
        EXPECT_FALSE(LastExecError.isEmpty()) << pass;
        EXPECT_EQ(1, read.size()) << "the rows before the failure are not answered";

        TDataSet ds;
        LastExecError.clear();
        int seen = 0;
        if (OpenQuery(ds, sql))
            for (; !ds.Eof(); ds.Next()) ++seen;
        EXPECT_TRUE(!ds.Active() || ds.Failed()) << pass << " after " << seen << " rows";
        EXPECT_FALSE(LastExecError.isEmpty()) << pass;
        EXPECT_LT(seen, 3);
    }
    // A text longer than the column it is compared with names no row (Firebird refuses to
    // compare it as the first row is fetched): no row, no error.
    const QString longCode(41, QChar(u'K'));
    for (const QString& where : {"Kod = ?", "Kod IN (?, 'x')", "UPPER(Kod) LIKE ?"}) {
        QList<QVector<QVariant>> none;
        EXPECT_TRUE(ReadQueryRows("SELECT ID FROM " + probe + " WHERE " + where, {longCode}, 100, 0,
                                  nullptr, none))
            << where.toStdString() << " " << LastExecError.toStdString();
        EXPECT_TRUE(none.isEmpty());
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID FROM " + probe + " WHERE " + where, {longCode}))
            << where.toStdString() << " " << LastExecError.toStdString();
        EXPECT_TRUE(ds.Eof());
    }
    // The statement runs again after its failure.
    ASSERT_EQ(1, ExecSql("DELETE FROM " + probe + " WHERE ID = ?", {QString("C")}));
    QList<QVector<QVariant>> read;
    ASSERT_TRUE(ReadQueryRows(sql, {}, 100, 0, nullptr, read)) << LastExecError.toStdString();
    ASSERT_EQ(2, read.size());
    EXPECT_EQ(sqlite ? QString("2") : QString("B"), read[1][1].toString());
}

// ---- several workstations on one SQLite file ---------------------------------------------------

// SQLite lets one connection write at a time. The others wait for it (the busy timeout) instead
// of failing, also a transaction that reads before it writes (a payment adding to the paid
// amount); a lock held past the wait is refused with a Polish notice. Each workstation is a data
// module of its own, opened in the thread that uses it; opening and closing touch the session's
// globals, so they take turns.
class SqliteStationsTest : public DbEngineTest {
  protected:
    std::mutex openClose_;
    std::unique_ptr<TDM1> OpenStation(QString* error) {
        std::lock_guard<std::mutex> lock(openClose_);
        auto dm = std::make_unique<TDM1>();
        if (!dm->Open(db_->Settings(), error)) dm.reset();
        return dm;
    }
    void CloseStation(std::unique_ptr<TDM1>& dm) {
        std::lock_guard<std::mutex> lock(openClose_);
        dm.reset();
    }
};

TEST_P(SqliteStationsTest, FourStationsWritingLinesAndPaymentsAtOnceAllSucceed) {
    ASSERT_EQ(1, InsertRow("probe", {{"ID", QString("PAID")}, {"Il", 0.0}}));
    constexpr int kStations = 4, kRounds = 30;
    std::atomic<int> ready{0};
    QString errors[kStations];
    auto station = [&](int k) {
        std::unique_ptr<TDM1> dm = OpenStation(&errors[k]);
        ++ready;
        if (dm) {
            ConnectionRunner run(dm->Db(), dm->Dialect(), "firma");
            const QString probe = run.Table("probe");
            while (ready.load() < kStations) QThread::yieldCurrentThread();
            for (int i = 0; i < kRounds && errors[k].isEmpty(); ++i) {
                // a line written on its own
                if (!run.Exec("INSERT INTO " + probe + " (ID, Nazw, Nr) VALUES (?, ?, ?)",
                              {QString("L%1.%2").arg(k).arg(i), QString("linia"), i})) {
                    errors[k] = "line: " + run.Error();
                    break;
                }
                // a payment: the paid amount read, then written back with the payment added, and
                // the payment's row, in one transaction
                QVariant paid;
                const bool ok = run.Begin() &&
                                run.Value("SELECT Il FROM " + probe + " WHERE ID = ?",
                                          {QString("PAID")}, &paid) &&
                                run.Exec("UPDATE " + probe + " SET Il = ? WHERE ID = ?",
                                         {paid.toDouble() + 1, QString("PAID")}) &&
                                run.Exec("INSERT INTO " + probe + " (ID, Il) VALUES (?, ?)",
                                         {QString("W%1.%2").arg(k).arg(i), 1.0}) &&
                                run.Commit();
                if (!ok) {
                    errors[k] = "payment: " + run.Error();
                    run.Rollback();
                }
            }
        }
        CloseStation(dm);
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < kStations; ++k) threads.emplace_back(station, k);
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kStations; ++k)
        EXPECT_TRUE(errors[k].isEmpty()) << "station " << k << ": " << errors[k].toStdString();
    EXPECT_EQ(QueryValue("SELECT Il FROM " + Tab("probe") + " WHERE ID = ?", {QString("PAID")})
                  .toDouble(),
              kStations * kRounds);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE ID LIKE 'L%'").toInt(),
              kStations * kRounds);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE ID LIKE 'W%'").toInt(),
              kStations * kRounds);
}

TEST_P(SqliteStationsTest, ASaveWaitsForAnotherStationsWriteAndALockKeptTooLongIsSaidInPolish) {
    ASSERT_EQ(1, InsertRow("probe", {{"ID", QString("PAID")}, {"Il", 10.0}}));
    // Another workstation writes and keeps its lock for a while; this one's save, reading the
    // paid amount first, waits for it and adds to what the other left.
    std::atomic<bool> locked{false};
    QString otherError;
    std::thread other([&] {
        std::unique_ptr<TDM1> dm = OpenStation(&otherError);
        if (dm) {
            ConnectionRunner run(dm->Db(), dm->Dialect(), "firma");
            if (!run.Begin() || !run.Exec("UPDATE " + run.Table("probe") + " SET Il = Il + 5", {}))
                otherError = run.Error();
            locked = true;
            QThread::msleep(1500);
            if (otherError.isEmpty() && !run.Commit()) otherError = run.Error();
        } else {
            locked = true;
        }
        CloseStation(dm);
    });
    while (!locked.load()) QThread::msleep(5);
    {
        Transaction tx;
        ASSERT_TRUE(tx.Started()) << LastExecError.toStdString();
        const double paid =
            QueryValue("SELECT Il FROM " + Tab("probe") + " WHERE ID = ?", {QString("PAID")})
                .toDouble();
        EXPECT_EQ(1, UpdateRowById("probe", {{"Il", paid + 1}}, QString("PAID")))
            << LastExecError.toStdString();
        EXPECT_TRUE(tx.Commit()) << LastExecError.toStdString();
    }
    other.join();
    ASSERT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(QueryValue("SELECT Il FROM " + Tab("probe") + " WHERE ID = ?", {QString("PAID")})
                  .toDouble(),
              16.0);

    // This workstation keeps the lock; a connection that waits only a moment gives up, in Polish,
    // with the engine's own text after it, and can write once the lock is gone.
    QString refused, afterwards;
    {
        Transaction tx;
        ASSERT_TRUE(tx.Started()) << LastExecError.toStdString();
        ASSERT_EQ(1, UpdateRowById("probe", {{"Il", 17.0}}, QString("PAID")));
        std::thread impatient([&] {
            const QString name = "trovela_impatient";
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
                db.setDatabaseName(db_->Settings().database);
                db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=200");
                if (!db.open()) {
                    refused = "open: " + db.lastError().text();
                } else if (BeginTransaction(db, SqlDialect::SQLite, &refused)) {
                    refused = "begun";
                    db.rollback();
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
        impatient.join();
        EXPECT_TRUE(tx.Commit()) << LastExecError.toStdString();
    }
    EXPECT_TRUE(refused.startsWith(QString::fromUtf8(kDatabaseBusyText))) << refused.toStdString();
    EXPECT_TRUE(refused.contains("database is locked")) << refused.toStdString();
    EXPECT_EQ(QueryValue("SELECT Il FROM " + Tab("probe") + " WHERE ID = ?", {QString("PAID")})
                  .toDouble(),
              17.0);
}

// The log's checkpoints run on a thread of their own: the commit that brings the log past its
// size only wakes it; the log, copied, starts over at the next commit instead of growing, and every
// row stays, also when the connection closes while the thread may be copying.
TEST_P(SqliteStationsTest, TheLogIsCheckpointedOnItsOwnThreadAndStartsOverWithEveryRowKept) {
    const QString text(1300, QChar(u'\u017c'));  // about one page a row
    const int rowsPerCommit = kWalCheckpointPages + kWalCheckpointPages / 5;
    int rows = 0;
    const auto commitRows = [&] {
        Transaction tx;
        for (int i = 0; i < rowsPerCommit; ++i)
            if (InsertRow("probe", {{"ID", QString("R%1").arg(++rows)}, {"Nazw", text}}) != 1)
                return false;
        return tx.Commit();
    };
    const auto waitForCheckpoints = [](int n) {
        QElapsedTimer t;
        t.start();
        while (BackgroundCheckpointsRun(DM1->Db()) < n && t.elapsed() < 20000) QThread::msleep(5);
        return BackgroundCheckpointsRun(DM1->Db());
    };
    const QFileInfo log(db_->Settings().database + "-wal");
    ASSERT_TRUE(commitRows()) << LastExecError.toStdString();
    EXPECT_EQ(waitForCheckpoints(1), 1);
    const qint64 oneCommit = QFileInfo(log.filePath()).size();
    ASSERT_TRUE(commitRows()) << LastExecError.toStdString();
    EXPECT_EQ(waitForCheckpoints(2), 2);
    EXPECT_LE(QFileInfo(log.filePath()).size(), oneCommit * 11 / 10) << "the log started over";
    ASSERT_TRUE(commitRows()) << LastExecError.toStdString();
    const ConnectionSettings settings = DM1->Settings();
    DM1->Close();  // the thread may be copying the third commit
    ASSERT_TRUE(DM1->Open(settings));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE Nazw = ?", {text}).toInt(),
              3 * rowsPerCommit);
}

// The file lock is SQLite's: the server engines let several writers in at once.
INSTANTIATE_TEST_SUITE_P(Engines, SqliteStationsTest, ::testing::Values(Engine::SQLite),
                         test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, PolishTextTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, DbEngineTest, test::AllEngines(), test::EngineNamer());

TEST(RewriteTopClause, PerDialect) {
    struct Case {
        SqlDialect d;
        QString in, out;
    } cases[] = {
        {SqlDialect::Firebird, "SELECT TOP 1 * FROM t WHERE a=?", "SELECT FIRST 1 * FROM t WHERE a=?"},
        {SqlDialect::MySql, "SELECT TOP 10 * FROM t ORDER BY a", "SELECT * FROM t ORDER BY a LIMIT 10"},
        {SqlDialect::SQLite, "select top 3 Nr from t", "select Nr from t LIMIT 3"},
        {SqlDialect::MySql, "SELECT DISTINCT TOP 2 Kod FROM t;", "SELECT DISTINCT Kod FROM t LIMIT 2"},
        {SqlDialect::Firebird, "SELECT DISTINCT TOP 2 Kod FROM t", "SELECT FIRST 2 DISTINCT Kod FROM t"},
        {SqlDialect::MsSql, "SELECT TOP 1 * FROM t", "SELECT TOP 1 * FROM t"},
        {SqlDialect::MySql, "SELECT a FROM t WHERE b = ' TOP 5 '", "SELECT a FROM t WHERE b = ' TOP 5 '"},
        {SqlDialect::Firebird, "SELECT * FROM t", "SELECT * FROM t"},
    };
    for (const auto& c : cases) EXPECT_EQ(RewriteTopClause(c.in, c.d), c.out) << c.in.toStdString();
}

TEST(TablePrefix, PrefixAndSafeIdentifiers) {
    const QString keep = SessionFirmPrefix;
    ASSERT_TRUE(SetSessionFirmPrefix("Firma2"));
    EXPECT_EQ(Tab("towary"), "firma2towary");
    EXPECT_EQ(Tab("firmy"), "firmy");
    EXPECT_EQ(Tab("kursy"), "kursy");
    for (const QString& bad : {QString("a b"), QString("x;DROP"), QString(""), QString("1abc"),
                               QString("ab-c"), QString("żółw"), QString(30, 'a'),
                               QString("fir\nma")})
        EXPECT_FALSE(SetSessionFirmPrefix(bad)) << bad.toStdString();
    for (const QString& bad : {QString("firma\n"), QString("firma\r\n"), QString("\nfirma")})
        EXPECT_FALSE(IsSafeIdentifier(bad)) << bad.toStdString();
    EXPECT_TRUE(IsSafeIdentifier("Firma_2"));
    EXPECT_EQ(Tab("towary\n; DROP TABLE firmy"), "");
    EXPECT_EQ(SessionFirmPrefix, "firma2");
    SessionFirmPrefix = keep;
}

}  // namespace
}  // namespace trovela
