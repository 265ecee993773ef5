#pragma once
// The program's own functions on an SQLite connection, installed on every connection it opens
// (the main ones and the workers' clones): Unicode-aware upper() and lower(), and the rounding of
// the program (RoundTo) as round_half_up(x, decimals) and round_units(x, decimals), the latter a
// whole number of the last place, and a line's amount line_grosze(price, quantity, priceDecimals)
// (see LineAmountGroszeSql).
#include <QSqlDatabase>

struct sqlite3;

namespace trovela {

// The SQLite handle of the connection; nullptr for a connection that is not SQLite's (or closed).
sqlite3* SqliteHandleOf(const QSqlDatabase& db);

// Does nothing on a connection that is not SQLite's.
void InstallSqliteFunctions(QSqlDatabase& db);

}  // namespace trovela
