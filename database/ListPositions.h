#pragma once
// SQLite: what the long lists' kept positions need beyond the counts of changes (ListChanges.h).
// The positions a station read of a list's order, kept in the table named by ListPositionsTable
// (core/forms/SqlRowModel.h) for the sessions after it, and the moves of rows: for each text
// column of the counted tables a trigger records a row whose value changed (its ID, the old and
// the new value) in the table named by ListMovesTable, the last few thousand kept, so that a
// list's positions are mended where another station's commit only moved rows of its order.
// The other engines keep no positions.
#include <QString>

namespace trovela {

struct SchemaReport;

// Makes the positions' and the moves' tables when missing and, for each counted table of the
// prefix there is, the move triggers missing (one per text column the schema gives the table and
// the table has). Each table's triggers are made in one transaction. False when one could not be
// made.
bool CompleteListPositions(const QString& prefix, int tag, SchemaReport& r);

}  // namespace trovela
