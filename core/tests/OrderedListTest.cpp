// A far row of an ordered list shown by its ID, on every engine: its place, the rows around it and
// above it, and the list's count as the caption shows it, after another station's writes that
// add, remove, cancel and rename rows (a name moved across the kept positions of the order, the
// row itself renamed, two rows at once), and again at the next locate with nothing committed.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/StatementLog.h"
#include "core/SqliteFunctions.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/TestDb.h"

namespace trovela {
namespace {

using S = std::string;
S Str(const QString& s) { return s.toStdString(); }

class OrderedListTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"klienci"});
        if (HasFatalFailure()) return;
        ForgetOrderedPositions();
        // 3,000 clients, about three steps of the kept positions; a run of one name across one.
        Transaction tx;
        for (int i = 0; i < 3000; ++i) {
            const QString alias =
                i >= 1000 && i < 1100 ? QString("Wspólny") : QString("Klient %1").arg(i, 4, 10, QChar('0'));
            ASSERT_EQ(InsertRow("klienci", {{"ID", QString("C%1").arg(i, 4, 10, QChar('0'))},
                                            {"Alias", alias},
                                            {"Nazw", alias},
                                            {"Akt", "T"},
                                            {"Anul", "N"},
                                            {"Wers", 0}}),
                      1)
                << Str(LastExecError);
        }
        ASSERT_TRUE(tx.Commit());
        list_.columns = "ID, Alias, Nazw";
        list_.from = "FROM " + Tab("klienci") + " WHERE Anul<>?";
        list_.params = {QString("T")};
        list_.orderField = "Alias";
    }
    void TearDown() override {
        ForgetOrderedPositions();
        if (QSqlDatabase::contains("other_station")) {
            QSqlDatabase::database("other_station").close();
            QSqlDatabase::removeDatabase("other_station");
        }
        EngineTest::TearDown();
    }
    // Another station's write: on SQLite through a connection of its own, on the servers through
    // this one (their positions are not kept).
    void OtherStationWrites(const QString& sql, int rows) {
        if (DM1->Dialect() != SqlDialect::SQLite) {
            ASSERT_GE(ExecSql(sql), 1) << Str(sql) << Str(LastExecError);
            return;
        }
        if (!QSqlDatabase::contains("other_station")) {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_station");
            other.setDatabaseName(DM1->Settings().database);
            ASSERT_TRUE(other.open());
            InstallSqliteFunctions(other);
        }
        QSqlQuery q(QSqlDatabase::database("other_station"));
        ASSERT_TRUE(q.exec(sql)) << Str(sql);
        ASSERT_EQ(q.numRowsAffected(), rows) << Str(sql);
    }
    // The IDs of the list in its order, as the database lists them now.
    QStringList Truth() const {
        QStringList ids;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, list_.Select(), list_.params)) << Str(LastExecError);
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
        return ids;
    }
    // The far row of the ID shown in a list opened anew, as a locate shows it: its place, the rows
    // around it, and with whole every row above and below it as scrolled to.
    void ExpectShown(const QString& id, const QStringList& truth, bool whole, const QString& when) {
        const QVariant key = QueryValue("SELECT Alias " + list_.from + " AND ID=?",
                                        list_.params + QVariantList{id});
        TSqlRowModel model;
        model.PageSize = 50;
        model.FarPageSize = 20;
        model.DeferFirstPage();
        ASSERT_TRUE(model.SetQuery(list_.Select(), list_.params)) << Str(LastExecError);
        const int row = ShowOrderedRow(model, list_, key, id);
        ASSERT_EQ(row, truth.indexOf(id)) << Str(when) << " " << Str(id);
        for (int r = std::max(0, row - 3); r <= std::min(int(truth.size()) - 1, row + 3); ++r)
            ASSERT_EQ(Str(model.Id(r)), Str(truth[r])) << Str(when) << " " << Str(id) << " row " << r;
        if (!whole) return;
        while (model.canFetchMore({})) model.fetchMore({});
        ASSERT_EQ(model.rowCount(), truth.size()) << Str(when);
        for (int r = 0; r < truth.size(); ++r)
            ASSERT_EQ(Str(model.Id(r)), Str(truth[r])) << Str(when) << " " << Str(id) << " row " << r;
    }
    TOrderedList list_;
};

TEST_P(OrderedListTest, AFarRowAndTheCountFollowAnotherStationsWrites) {
    ASSERT_EQ(OrderedRowCount(list_), 3000);
    PrepareOrderedPositions(list_);
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    struct Write {
        const char* sql;
        int rows;
    };
    for (const Write& w : {
             // Renames across the kept positions, one way and the other.
             Write{"UPDATE firmaklienci SET Alias = 'Klient 2950a' WHERE ID = 'C0005'", 1},
             Write{"UPDATE firmaklienci SET Alias = 'Klient 0001a' WHERE ID = 'C2990'", 1},
             // The far row itself, and two rows at once.
             Write{"UPDATE firmaklienci SET Alias = 'Klient 0002b' WHERE ID = 'C2900'", 1},
             Write{"UPDATE firmaklienci SET Alias = CASE ID WHEN 'C0010' THEN 'Klient 2701' ELSE "
                   "'Klient 0011' END WHERE ID IN ('C0010', 'C2700')",
                   2},
             Write{"UPDATE firmaklienci SET Alias = 'Klient 2800x' WHERE ID = 'C1050'", 1},
             // Rows added, removed and cancelled.
             Write{"INSERT INTO firmaklienci (ID, Alias, Nazw, Akt, Anul, Wers) VALUES "
                   "('C9001', 'Klient 0500a', 'Nowy', 'T', 'N', 0)",
                   1},
             Write{"DELETE FROM firmaklienci WHERE ID = 'C0700'", 1},
             Write{"UPDATE firmaklienci SET Anul = 'T' WHERE ID = 'C0900'", 1},
             Write{"UPDATE firmaklienci SET Alias = 'Klient 2999z' WHERE ID = 'C0020'", 1},
         }) {
        OtherStationWrites(w.sql, w.rows);
        if (HasFatalFailure()) return;
        const QStringList truth = Truth();
        // Right after the commit, and at the next locate with nothing committed since.
        for (const char* when : {"after", "again"}) {
            const QString label = QString(w.sql) + " " + when;
            RecordStatements(true);
            ExpectShown("C2950", truth, false, label);
            const QList<TRecordedStatement> run = RecordedStatements();
            RecordStatements(false);
            if (HasFatalFailure()) return;
            // A row near the end, after names changed alone, is counted from the list's end (or
            // from a position near it): no count reads the rows from the list's start to it.
            if (sqlite && QString(w.sql).startsWith("UPDATE firmaklienci SET Alias")) {
                for (const TRecordedStatement& st : run)
                    if (st.sql.startsWith("SELECT COUNT("))
                        EXPECT_LT(QueryValue(st.sql, st.params).toLongLong(), 200)
                            << Str(label) << ": " << Str(st.sql);
            }
            ExpectShown("C0030", truth, false, label);
            ExpectShown("C2900", truth, QString(when) == "after", label);
            if (HasFatalFailure()) return;
            EXPECT_EQ(OrderedRowCount(list_), truth.size()) << Str(label);
        }
    }
}

// The most rows one count of the statements read (each COUNT run again as it ran).
qint64 MostCounted(const QList<TRecordedStatement>& run) {
    qint64 most = 0;
    for (const TRecordedStatement& st : run)
        if (st.sql.startsWith("SELECT COUNT("))
            most = std::max(most, QueryValue(st.sql, st.params).toLongLong());
    return most;
}

// Another station's renames of rows of the order, right after its commit, are mended into the
// kept positions (the moves of the rows recorded with the counts of changes): a far row in the
// middle of the list is counted from the nearest position, not from the list's start. Renames of
// a row the list does not hold (cancelled) move none of its rows.
TEST_P(OrderedListTest, AnotherStationsRenamesAreMendedIntoTheKeptPositions) {
    ASSERT_TRUE(ExecSql("UPDATE firmaklienci SET Anul = 'T' WHERE ID = 'C0300'"));
    ASSERT_EQ(OrderedRowCount(list_), 2999);
    PrepareOrderedPositions(list_);
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    for (const char* sql : {
             "UPDATE firmaklienci SET Alias = 'Klient 2950a' WHERE ID = 'C0005'",
             "UPDATE firmaklienci SET Alias = 'Klient 0001a' WHERE ID = 'C2990'",
             "UPDATE firmaklienci SET Alias = 'Klient 0002b' WHERE ID = 'C1500'",
             "UPDATE firmaklienci SET Alias = CASE ID WHEN 'C0010' THEN 'Klient 2701' ELSE "
             "'Klient 0011' END WHERE ID IN ('C0010', 'C2700')",
             "UPDATE firmaklienci SET Alias = 'Klient 2999' WHERE ID = 'C0300'",
             "UPDATE firmaklienci SET Alias = 'Klient 1999' WHERE ID = 'C1050'",
         }) {
        OtherStationWrites(sql, QString(sql).contains(" IN (") ? 2 : 1);
        if (HasFatalFailure()) return;
        const QStringList truth = Truth();
        for (const char* id : {"C1600", "C1500", "C2950", "C0300"}) {
            if (QString(id) == "C0300") {
                TSqlRowModel model;
                ASSERT_TRUE(model.SetQuery(list_.Select(), list_.params));
                EXPECT_EQ(ShowOrderedRow(model, list_, QString("Klient 2999"), id), -1) << sql;
                continue;
            }
            RecordStatementRuns(true);
            ExpectShown(id, truth, QString(id) == "C1500", QString(sql) + " " + id);
            const QList<TRecordedStatement> run = RecordedStatementRuns();
            RecordStatementRuns(false);
            if (HasFatalFailure()) return;
            if (sqlite) EXPECT_LT(MostCounted(run), 1000) << sql << " " << id;
        }
        EXPECT_EQ(OrderedRowCount(list_), truth.size()) << sql;
    }
}

// A session opening on the positions an earlier one kept in the database: while nothing the list
// reads changed, or another station only renamed rows of the order, they are trusted (a far row is
// counted from the nearest of them, at most a step of rows, and the caption's count taken from
// them); after rows added, removed or many renamed at once they are not, the rows are counted
// anew, and the positions read again when idle are kept for the next session.
TEST_P(OrderedListTest, ANewSessionOpensOnThePositionsAnEarlierOneKept) {
    ASSERT_EQ(OrderedRowCount(list_), 3000);
    PrepareOrderedPositions(list_);
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    struct Case {
        const char* sql;
        int rows;
        bool trusted;
    };
    for (const Case& c : {
             Case{"", 0, true},
             Case{"UPDATE firmaklienci SET Alias = 'Klient 2950a' WHERE ID = 'C0005'", 1, true},
             Case{"UPDATE firmaklienci SET Alias = CASE ID WHEN 'C0010' THEN 'Klient 2701' ELSE "
                  "'Klient 0011' END WHERE ID IN ('C0010', 'C2700')",
                  2, true},
             Case{"UPDATE firmaklienci SET Nazw = 'Inna' WHERE ID = 'C2000'", 1, true},
             Case{"INSERT INTO firmaklienci (ID, Alias, Nazw, Akt, Anul, Wers) VALUES "
                  "('C9001', 'Klient 0500a', 'Nowy', 'T', 'N', 0)",
                  1, false},
             Case{"DELETE FROM firmaklienci WHERE ID = 'C0700'", 1, false},
             Case{"UPDATE firmaklienci SET Anul = 'T' WHERE ID = 'C0900'", 1, false},
             Case{"UPDATE firmaklienci SET Alias = 'Klient 2000z' WHERE ID < 'C0100'", 100, false},
         }) {
        if (*c.sql) OtherStationWrites(c.sql, c.rows);
        if (HasFatalFailure()) return;
        const QStringList truth = Truth();
        for (const bool again : {false, true}) {
            const QString label = QString(c.sql) + (again ? " kept anew" : "");
            ForgetOrderedPositions();  // a new session
            RecordStatementRuns(true);
            ExpectShown("C2900", truth, false, label);
            const QList<TRecordedStatement> run = RecordedStatementRuns();
            RecordStatementRuns(false);
            if (HasFatalFailure()) return;
            if (sqlite && (c.trusted || again))
                EXPECT_LT(MostCounted(run), 1000) << Str(label);
            ExpectShown("C1500", truth, !again, label);
            if (HasFatalFailure()) return;
            EXPECT_EQ(OrderedRowCount(list_), truth.size()) << Str(label);
            // The positions read when idle, kept for the next session.
            PrepareOrderedPositions(list_);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderedListTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
