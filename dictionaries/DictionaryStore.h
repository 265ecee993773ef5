#pragma once
// The writes of the dictionaries on the firm's `defs` and on the records that use an entry. Every
// value is bound; the renames of a group or a warehouse in the cards and documents run in one
// transaction, so either every table moves or none does. None of these reloads the session: the
// screens do that after they have written.
#include <QString>
#include <QStringList>

#include "core/Db.h"

namespace trovela {

class TEntryDialog;


// Opens the live or cancelled `defs` row with the ID. False (nothing read) when the query fails
// or no row has that ID; *problem then holds the text to show.
bool ReadDefsRow(TDataSet& ds, const QString& id, QString* problem);

// Reads the dialog's entry EntryId into ds; when it cannot be read the dialog shows why and
// closes without OK, and the answer is false.
bool ReadDefsEntry(TEntryDialog& dialog, TDataSet& ds);

// Writes the entry of a dictionary dialog: in mode "E" changes the row EntryId (after checking
// that it can still be read: otherwise the dialog closes without OK), in the other modes appends
// a row of the kind. A failed write is shown. Answers true when the row was written.
bool WriteDefsEntry(TEntryDialog& dialog, const QString& kind, const Row& values);

// The delete idiom: Anul and Akt "T" on the row, then the row removed when never exchanged (Wers
// 0). Answers false when a statement failed.
bool DeleteDictionaryEntry(const QString& id);

// Pole2 "N" on every row of the kind (cancelled ones too), then "T" on the chosen one; Akt is not
// touched, so marking a default does not mark rows for exchange.
bool MarkDefaultEntry(const QString& kind, const QString& id);
// The registers' default is per document kind: Pole2 "N" on every "RF" row of the document kind,
// then "T" on the chosen one.
bool MarkDefaultRegister(const QString& documentKind, const QString& id);

// A group renamed: every row of the table (towary or klienci) whose Gr is the old name gets the
// new name and Akt "T". One transaction.
bool RenameGroupInCards(const QString& table, const QString& oldName, const QString& newName);
// The goods group replacement: Gr old -> new on the goods cards and the document lines (the
// names as typed; Akt not set). One transaction.
bool ReplaceGoodsGroup(const QString& oldName, const QString& newName);
// The tables whose Mag the warehouse replacement moves, in order.
const QStringList& WarehouseTables();
// The warehouse replacement: Mag old -> new on the goods cards, document lines, stocktaking
// lines and the order lines (symbols as typed; Akt not set). One transaction.
bool ReplaceWarehouse(const QString& oldSymbol, const QString& newSymbol);

// The text shown when a transaction of the above failed and nothing moved.
QString NothingChangedText();

}  // namespace trovela
