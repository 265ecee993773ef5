#pragma once
// The engine's statistics of the goods cards as a firm's whose cards are nearly all outside any
// group of substitutes or contract, for the tests of the reads of a group's cards.
#include <gtest/gtest.h>

#include "core/Db.h"
#include "core/Globals.h"
#include "database/Schema.h"

namespace trovela::test {

// On SQLite, the statistics of the goods as on a firm of 150,000 cards nearly all in no group:
// each index's count of the cards, and the link's (IDzam) one value shared by every card.
// Elsewhere nothing.
inline void TakeStatisticsOfCardsOutsideGroups() {
    if (DialectOfTag(0) != SqlDialect::SQLite) return;
    const QString link = LiveIndexName("towary", {"IDzam"});
    ASSERT_FALSE(link.isEmpty());
    ASSERT_EQ(ExecSql("ANALYZE"), 1) << LastExecError.toStdString();
    ASSERT_GE(ExecSql("UPDATE sqlite_stat1 SET stat = '150000' || substr(stat, instr(stat, ' ')) "
                      "WHERE tbl = ? AND instr(stat, ' ') > 0",
                      {Tab("towary")}),
              1);
    ASSERT_EQ(ExecSql("UPDATE sqlite_stat1 SET stat = '150000 150000' WHERE idx = ?", {link}), 1);
    ASSERT_EQ(ExecSql("ANALYZE sqlite_schema"), 1) << LastExecError.toStdString();
}

}  // namespace trovela::test
