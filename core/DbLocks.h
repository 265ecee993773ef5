#pragma once
// Waiting for another workstation's lock and saying so when it lasts too long.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "core/Db.h"

namespace trovela {

// The database's answer as the user reads it: the engine's own text. A file that another
// workstation kept locked through the whole wait (SQLite writes one at a time) is said in Polish,
// the engine's text after it.
QString DatabaseErrorText(const QSqlError& e);
inline constexpr const char* kDatabaseBusyText =
    "Baza danych jest zajęta przez inne stanowisko. Spróbuj ponownie za chwilę.";

// Starts a transaction on the connection (false, the reason in *error, when it cannot). On SQLite
// it takes the write lock at once, waiting for another workstation's write as long as the busy
// timeout (10 s, set where the connection opens) allows: a transaction that read first could not
// wait for the lock at its first write and would fail there at once.
bool BeginTransaction(QSqlDatabase& db, SqlDialect d, QString* error);

// True while a Transaction guard (Db.h) is open on the tag's connection.
bool InTransaction(int tag = 0);

}  // namespace trovela
