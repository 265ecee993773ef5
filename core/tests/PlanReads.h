#pragma once
// What the engine's plan of a recorded statement reads whole: the plan checks of the screens'
// walks fail a statement that reads every row (or every entry of an index, without a row limit)
// of a document, goods, client or payment table.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/StatementLog.h"

namespace trovela::test {

// The tables whose whole reading a user waits for (their firm names).
const QStringList& WatchedTables();

// The plan's whole reads of watched tables on the current connection (SQLite, MariaDB or
// Firebird), as "table: plan" lines; empty when none, nothing when the statement could not be
// explained. A read of every row fails; so does a walk of every entry of an index, unless the
// statement's row limit ends it early.
std::optional<QStringList> WholeTableReads(const TRecordedStatement& r);

// The recorded statements whose text holds `containing`, each checked to read no watched table
// whole (a test failure added for one that does or cannot be explained); answers how many.
int StatementsReadingNoTableWhole(const QList<TRecordedStatement>& ran, const QString& containing);

// The steps of SQLite's plan of a recorded statement on the current connection, in order (each
// step's detail); nothing when it could not be explained.
std::optional<QStringList> SqlitePlanSteps(const TRecordedStatement& r);

}  // namespace trovela::test
