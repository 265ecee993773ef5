#pragma once
// Rounding inside a statement the way RoundTo rounds in the program: half away from zero with a
// bias of a millionth of the last place. The engines' own ROUND rounds a double's half to even
// (MariaDB) or through text formatting (SQLite), so a sum worked out by the engine would differ from
// the program's by a grosz. Every step is written in double precision (the literals carry an
// exponent), so that each engine does the same operations on the same doubles as RoundTo does and
// gets the same figure. On SQLite the program's own rounding functions do it (SqliteFunctions.h): a
// statement that rounds so runs on connections the program opened or cloned and gave them to.
#include <QString>

#include "core/Db.h"

namespace trovela {

// The scale of RoundTo's last place for the decimals (10^decimals for 1, 2, 3, 4 or 6; else 1).
double RoundingScale(int decimals);

// The whole part of a non-negative double x (SQLite's CAST cuts towards zero; the other engines'
// CAST rounds, their FLOOR does not).
QString WholeSql(const QString& x, SqlDialect d);

// The expression e rounded to the decimals (1, 2, 3, 4 or 6; any other number to a whole number),
// as a double.
QString RoundedSql(const QString& e, int decimals, SqlDialect d);
// The same as a whole number of the last place (grosze for 2 decimals).
QString RoundedUnitsSql(const QString& e, int decimals, SqlDialect d);

// A line's amount in grosze: the price rounded to priceDecimals times the quantity rounded to three,
// rounded to the grosz; a null price or quantity counts as 0.
QString LineAmountGroszeSql(const QString& price, const QString& quantity, int priceDecimals, SqlDialect d);

}  // namespace trovela
