#pragma once
// The checkpoints of an SQLite database's write-ahead log on a thread of their own: a commit at the
// desk never waits while the log is copied into the database file and the file is synced.
//
// Left to itself, SQLite checkpoints inside the commit that brings the log to a thousand pages: every
// few documents one click pays for copying some megabytes and two disk syncs. Here the connection's
// commits only wake the thread, which checkpoints through a connection of its own (a passive
// checkpoint: it never waits for, nor blocks, a reader or a writer; SQLite starts the log over at
// the next commit after a complete one). Should the log still grow to a few times that size (writes
// in a row faster than the thread copies them, as an import's), the committing connection
// checkpoints itself as before.
#include <QSqlDatabase>

namespace trovela {

// The log's size (pages) at which a commit wakes the thread, and the size at which the committing
// connection checkpoints itself.
constexpr int kWalCheckpointPages = 1000;
constexpr int kWalInlineCheckpointPages = 4 * kWalCheckpointPages;

// Takes the checkpoints of the connection's database over. Does nothing on a connection that is not
// SQLite's, on a database without a file (in memory, temporary) or a second time.
void StartBackgroundCheckpoints(const QSqlDatabase& db);
// Before the connection closes: the thread ends (a checkpoint under way finishes first) and the
// connection checkpoints at its commits again.
void StopBackgroundCheckpoints(const QSqlDatabase& db);
// How many checkpoints the thread of the connection's database has run (0 when it has none).
int BackgroundCheckpointsRun(const QSqlDatabase& db);

}  // namespace trovela
