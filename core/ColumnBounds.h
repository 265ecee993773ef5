#pragma once
// Bounds of the values a save may write: what every column of the schema can keep, real dates,
// finite numbers. Saves and imports check their input against these before anything is written,
// and the row helpers of Db.h (InsertRow, UpdateRows, UpdateRowById) refuse a row that breaks them
// with the same message, so that no engine keeps a value another would refuse (SQLite keeps a
// text of any length, MariaDB answers "Data too long", a NaN quantity reads back as 0).
//
// The column types come from the declarative schema of database/, which installs its lookup
// (SetColumnTypeLookup) when it is linked in; without a lookup only the values themselves are
// checked (finite numbers).
//
//   text column          at most its size in characters
//   whole-number column  the 32-bit range: -2 147 483 648 .. 2 147 483 647
//   floating-point       finite and within ±MaxStoredNumber (exact to the 1/1000 in a double)
//   long text            no bound
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "core/Db.h"

namespace trovela {

// The largest magnitude of a number kept in a floating-point column: 15 significant digits with
// 3 decimals, so that amounts, quantities, prices and their products stay exact to the 1/1000.
inline constexpr double MaxStoredNumber = 999999999999.999;
inline constexpr qint64 MaxStoredWhole = 2147483647;
inline constexpr qint64 MinStoredWhole = -2147483647 - 1;
// The years a stored date ("yyyyMMdd") may have.
inline constexpr int MinStoredYear = 1900;
inline constexpr int MaxStoredYear = 9999;

enum class TColumnKind { Text, Memo, Int, Float };
struct TColumnType {
    TColumnKind kind = TColumnKind::Text;
    int size = 0;  // characters of a text column
};
using ColumnTypeLookup =
    std::function<std::optional<TColumnType>(const QString& table, const QString& column)>;

// Installs the lookup of the columns' types (database/ installs the schema's); an empty one removes
// it.
void SetColumnTypeLookup(ColumnTypeLookup lookup);
// The column's type, or nothing when the column (or the lookup) is not known.
std::optional<TColumnType> ColumnTypeOf(const QString& table, const QString& column);

// The label of a column in the messages ("Nazwa" for Nazw, "Ilość" for il); the column's own name
// when it has none.
QString ColumnLabel(const QString& column);

// ---- single values: "" when the value is fine, else the Polish message naming the field ------

// A number to be stored: finite and within ±MaxStoredNumber.
QString NumberProblem(double value, const QString& label);
// A whole number to be stored in a whole-number column.
QString WholeNumberProblem(qint64 value, const QString& label);
// A text to be stored in a text column of `size` characters.
QString TextLengthProblem(const QString& text, int size, const QString& label);
// A date to be stored: a real date (a QDate made of 31.02.2026 is invalid) of the years
// MinStoredYear..MaxStoredYear.
QString DateProblem(const QDate& date, const QString& label);
// A stored date text "yyyyMMdd" (a longer stamp beginning so is taken by its date); an empty text
// is no problem (no date).
QString StoredDateProblem(const QString& stored, const QString& label);

// The value for the column of the table, by the column's type ("" when the type is not known and
// the value is no number, or the value is Null).
QString ColumnValueProblem(const QString& table, const QString& column, const QVariant& value);
// The first problem among the values of a row the save writes to the table, or "".
QString RowValuesProblem(const QString& table, const Row& values);

// The types of the table's columns in the order given (ColumnTypeOf each), for the checks of many
// rows of the same columns; made again when the lookup was changed since (ColumnTypesGeneration).
using ColumnTypes = std::vector<std::optional<TColumnType>>;
ColumnTypes ColumnTypesOf(const QString& table, const QStringList& columns);
// A number that changes whenever the lookup of the columns' types is installed or removed.
quint64 ColumnTypesGeneration();
// RowValuesProblem of a row whose columns' types are known already (ColumnTypesOf its columns, in
// its order): the same answer without a look-up per column.
QString RowValuesProblemOfTypes(const Row& values, const ColumnTypes& types);

// True for a text that is a number but beyond ±MaxStoredNumber (or beyond what a double holds):
// "999999999999999999999", "2000000000000000000000", "1e21", "1 000 000 000 000,5". An import
// says "poza zakresem" for it, where ParseTypedNumber only says "no number".
bool IsNumberBeyondBounds(const QString& text);

// A date typed or read from a file as "dd.MM.yyyy" (also "d.M.yyyy", "yyyy-MM-dd" and the stored
// "yyyyMMdd"): the date, or nothing when the text is no real date ("31.02.2026", "29.02.2025").
std::optional<QDate> ParseDateText(const QString& text);

}  // namespace trovela
