#pragma once
// Creating and dropping a whole database on its engine (the database-choice form and the tests).
#include <QString>

#include "core/Db.h"

namespace trovela {

// Makes sure the database named by the settings exists: the SQLite file's folder, a MySQL database
// (utf8mb4), a Firebird database file (UTF8). Answers false with the error text in *error.
bool CreateDatabase(const ConnectionSettings& s, QString* error = nullptr);
// Drops the database (MySQL) or deletes its file (SQLite, embedded Firebird).
bool DropDatabase(const ConnectionSettings& s, QString* error = nullptr);

}  // namespace trovela
