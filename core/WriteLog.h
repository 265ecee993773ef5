#pragma once
// The rows this program changed through ExecSql on a connection, statement by statement, so that
// what was read of a table (a list's far-row positions) can be kept over writes that did not touch
// what it read. SQLite only: the other engines keep no log.
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

struct TOwnWrite {
    QString table;        // as the statement names it, in lower case
    QStringList columns;  // the columns an UPDATE set, in upper case; empty: rows added or removed
};

// The number of writes logged on the connection so far.
quint64 OwnWriteCount(int tag = 0);
// The writes logged after the count given, oldest first. False when some are no longer kept, or
// when rows of the connection were changed outside the log (a statement not run by ExecSql).
bool OwnWritesSince(quint64 count, QList<TOwnWrite>& out, int tag = 0);

}  // namespace trovela
