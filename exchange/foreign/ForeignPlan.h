#pragma once
// The rows an import from another program plans to write, checked before anything is written.
#include <QString>
#include <QStringList>

#include "core/Db.h"

namespace trovela {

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

// The first problem of the planned rows' values, one "Wiersz N: …" each, into *problems.
void CheckForeignPlans(const QString& table, const QList<ForeignPlan>& plans,
                       QStringList* problems);

}  // namespace trovela
