#pragma once
// The plans of the statements a printout runs, on statistics taken on a big firm whose lines or
// cards are nearly all outside the link the printout reads them by.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/Db.h"
#include "core/StatementLog.h"
#include "core/tests/PlanReads.h"
#include "core/tests/TestDb.h"
#include "database/Schema.h"

namespace trovela::test {

// SQLite's statistics as ANALYZE takes them on a firm of 150,000 rows of the table none of which
// has the link: the link's index (its columns given) seems to hold one value every row shares,
// each other index of the table nearly unique. Nothing on the other engines.
inline void StatisticsOfAFirmWithoutLinks(const QString& table, const QStringList& linkIndex) {
    if (DM1->Dialect() != SqlDialect::SQLite) return;
    const QString index = LiveIndexName(table, linkIndex);
    ASSERT_FALSE(index.isEmpty());
    ASSERT_EQ(ExecSql("ANALYZE"), 1) << S(LastExecError);
    ASSERT_EQ(ExecSql("DELETE FROM sqlite_stat1 WHERE tbl = ?", {Tab(table)}), 1) << S(LastExecError);
    ASSERT_EQ(ExecSql("INSERT INTO sqlite_stat1 (tbl, idx, stat) SELECT tbl_name, name, "
                      "CASE WHEN name = ? THEN '150000 150000' ELSE '150000 1' END FROM sqlite_schema "
                      "WHERE type = 'index' AND tbl_name = ?",
                      {index, Tab(table)}),
              1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("ANALYZE sqlite_schema"), 1) << S(LastExecError);
}

// The statements `run` prepares whose text holds `marker`, each of which must read no watched
// table whole on the current engine; answers how many there were.
template <typename Run>
int ExpectNoWholeReads(const QString& marker, Run run) {
    RecordStatements(true);
    run();
    const QList<TRecordedStatement> ran = RecordedStatements();
    RecordStatements(false);
    return StatementsReadingNoTableWhole(ran, marker);
}

}  // namespace trovela::test
