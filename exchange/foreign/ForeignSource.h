#pragma once
// What the imports from other programs share: the source's rows as a table of values (from a
// dBase file, from a table of another program's database on the second connection), and the
// writing of the planned rows into one target table of the firm.
//
// Every import works in the same two steps. First the whole source is read and every row turned
// into a planned row and checked (values within their columns); a wrong row is named and nothing
// is written. Then all planned rows of the import are written in one transaction: the rows that
// are already there are found once by their key (one statement per table, kept in a hash) and
// updated, the others added. Progress is told throughout and a stopped import writes nothing.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/Db.h"

namespace trovela {

struct CardImportOutcome;

// The rows of a source table; a row's values follow `columns`.
struct ForeignTable {
    QString name;
    QStringList columns;
    QList<QVariantList> rows;
    QList<int> numbers;  // the record number of each row in the source (1 for the first)
    int deleted = 0;     // dBase records marked deleted, left out

    int Column(const QString& column) const;  // case ignored; -1 when missing
    bool Has(const QString& column) const { return Column(column) >= 0; }
    // The value of the row's column (invalid when the column is missing).
    QVariant Value(int row, const QString& column) const;
    // The columns of the list the table lacks.
    QStringList Missing(const QStringList& wanted) const;
};

// The DOS code pages the texts of a dBase file may be written in.
enum class DosCodePage { Mazovia, Latin2 };

// Reads a dBase (.dbf) file: its text columns recoded from the code page, numbers as numbers,
// dates as "yyyyMMdd", records marked deleted left out. False with the reason in *error when the
// file is missing or is no dBase table (its header and its size checked before it is read).
bool ReadDbfFile(const QString& path, DosCodePage codePage, ForeignTable* table, QString* error);

// Reads a table of the database on the second connection (tag 2), every column, in the source's
// order (`orderBy`, a column of the table, when given). The table's name must be a plain name.
bool ReadSourceTable(const QString& table, ForeignTable* out, QString* error,
                     const QString& where = {}, const QString& orderBy = {});

// A money text of another program: "z" and "ł" removed, blanks around cut, then a number as
// VariantToFloat reads it (spaces and thousands separators dropped, comma or point).
double MoneyTextToFloat(const QVariant& value);

// The row with the values of `over`: a column it names is replaced (case ignored), others added.
Row MergeRows(Row base, const Row& over);
// The value of a column of the row (case ignored), invalid when the row has none.
QVariant RowValue(const Row& row, const QString& column);

// One row the import writes.
struct ForeignPlan {
    int number = 0;  // the source row, for the messages
    QString key;     // what finds the existing row
    Row insert;      // a new row, with its key columns
    Row update;      // the columns set on a found row
};

// The existing rows of a target: key → the value of the row's identifying column.
using ForeignKeys = QHash<QString, QString>;

// The keys of the rows of Tab(table) read by one statement: `sql` selects the identifying column
// first, `keyOf` makes the key of each row.
bool LoadForeignKeys(const QString& sql, const QVariantList& params,
                     const std::function<QString(const TDataSet&)>& keyOf, ForeignKeys* keys,
                     QString* error);

// The first problem of the planned rows' values, one "Wiersz N: …" each, into *problems.
void CheckForeignPlans(const QString& table, const QList<ForeignPlan>& plans,
                       QStringList* problems);

using ForeignProgress = std::function<bool(int percent)>;

// Writes the planned rows inside the caller's transaction: a found key updates the row whose
// `idColumn` holds the found value, else the row is added (and its key noted, so a second plan of
// the same key updates it). Progress from `from` to `to` per cent; false when stopped (*stopped)
// or when a statement failed (*error).
bool WriteForeignPlans(const QString& table, const QList<ForeignPlan>& plans, ForeignKeys& keys,
                       const QString& idColumn, CardImportOutcome* out,
                       const ForeignProgress& progress, int from, int to);

// A progress step: `done` of `total` mapped to from..to; false when stopped.
bool ForeignStep(const ForeignProgress& progress, int done, int total, int from, int to);

// The outcome of a stopped import.
CardImportOutcome ForeignCancelled();

}  // namespace trovela
