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
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/Db.h"
#include "exchange/foreign/DbfFile.h"
#include "exchange/foreign/ForeignPlan.h"

namespace trovela {

struct CardImportOutcome;

// Reads a table of the database on the second connection (tag 2), every column, in the source's
// order (`orderBy`, a column of the table, when given). The table's name must be a plain name.
bool ReadSourceTable(const QString& table, ForeignTable* out, QString* error,
                     const QString& where = {}, const QString& orderBy = {});
// True when the database on the second connection holds a table or view of that name (any case).
bool SourceHoldsTable(const QString& table);

// A money text of another program: "z" and "ł" removed, blanks around cut, then a number as
// VariantToFloat reads it (spaces and thousands separators dropped, comma or point).
double MoneyTextToFloat(const QVariant& value);

// The existing rows of a target: key → the value of the row's identifying column.
using ForeignKeys = QHash<QString, QString>;

// The keys of the rows of Tab(table) read by one statement: `sql` selects the identifying column
// first, `keyOf` makes the key of each row.
bool LoadForeignKeys(const QString& sql, const QVariantList& params,
                     const std::function<QString(const TDataSet&)>& keyOf, ForeignKeys* keys,
                     QString* error);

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

// Adds the non-blank values missing from the dictionary of `kind` (none without the dictionary
// service); false with *error on the first that cannot be added.
bool EnsureForeignDictionaryEntries(const QString& kind, const QSet<QString>& values,
                                    QString* error);

// Ends an import whose rows are written in `tx`: the progress at 100 per cent, then the commit.
// Answers `out` marked ok, the stopped outcome, or `out` with the commit's error.
CardImportOutcome FinishForeignImport(Transaction& tx, CardImportOutcome out,
                                      const ForeignProgress& progress);

}  // namespace trovela
