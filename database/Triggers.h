#pragma once
// Pieces of the triggers that mark what other stations' writes changed (the settlement marks, the
// desktop's kept sums), on every engine that has them: SQLite, MariaDB and Firebird.
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/Db.h"

namespace trovela {

// A new random row ID inside a trigger's body.
QString TriggerNewIdSql(SqlDialect d);
// The condition of an update trigger that any of the columns changed (NULL to a value too).
QString TriggerChangedSql(const QStringList& columns, SqlDialect d);
// The condition that OLD.expr and NEW.expr differ; expr names the row as "%1".
QString TriggerDiffersSql(const QString& expr, SqlDialect d);
// A short trigger name for the physical table and the event ("i", "u", "d") within the family of
// the kind ("rz", "pz"...): Firebird's names are at most 31 characters, and a firm's prefix may be
// long.
QString ShortTriggerName(const QString& kind, const QString& physical, const char* event);
// The statement that makes the trigger `name` run after each row's event ("i", "u", "d") on the
// physical table: the body's statements (each ending in ";"), an update's only when `changed`
// holds; Firebird orders a table's triggers by position.
QString AfterRowTrigger(const QString& name, const QString& physical, const char* event,
                        const QString& body, const QString& changed, int position, SqlDialect d);
// The names (lower case) of those given that the database has as a table or a trigger.
bool TablesAndTriggersThere(const QStringList& names, int tag, QSet<QString>* there);
// Whether the connection's user may make triggers in its database: on MariaDB a right of its own,
// given on the server, the database or a table; the other engines' firm users own their tables.
bool MayMakeTriggers(int tag, bool* allowed);

// Whether a trigger's row ("OLD", "NEW") of a document table is one the sums and balances count
// (not cancelled: a draft is written cancelled until it is saved), as 1 or 0, never NULL.
QString TriggerCountedSql(const char* row);

// The names (lower case) of the triggers that mark the days whose desktop sums a write to the
// firm's sales documents, purchases or customer orders changed (the rows of its `pulznaki`), of
// the firm's table prefix; `former` those of before, which marked the days of every write.
QStringList DaySumsTriggerNames(const QString& prefix, bool former = false);
// Makes the firm's triggers of the desktop's sums where missing and drops those of before;
// `ready` whether the sums may be kept: the tables there and a whole family of triggers marking
// (a server user without the trigger right keeps the ones of before). Sums that were kept by no
// whole family are counted anew at the next reading. `replaceOnly`: nothing is made for a firm
// that had none of before.
bool MakeDaySumsTriggers(const QString& prefix, int tag, bool* ready, bool replaceOnly = false);

}  // namespace trovela
