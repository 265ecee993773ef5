#pragma once
// A list's select made to fail while its rows are fetched, on the rows a condition holds for: a
// first column the engine cannot give there (SQLite: an integer overflow; the other engines: a
// subquery of more than one row of the table, which must hold two rows or more). The condition
// must not hold for the first row, or the read fails as it opens. MySQL's driver fetches every row
// at the run, so there the run itself fails.
#include <QString>

#include "core/Db.h"

namespace trovela::test {

inline QString WithReadFailingWhere(const QString& select, const QString& condition,
                                    const QString& table) {
    const QString bad =
        DM1->Dialect() == SqlDialect::SQLite
            ? "ABS(CASE WHEN " + condition + " THEN -9223372036854775808 ELSE 1 END)"
            : "(SELECT q.ID FROM " + Tab(table) + " q WHERE " + condition + ")";
    return "SELECT " + bad + " AS Bad, " + select.mid(int(qstrlen("SELECT ")));
}

}  // namespace trovela::test
