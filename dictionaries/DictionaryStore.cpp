/*
 * Reads, writes and deletes rows of `defs`, moves the default mark between them, and carries a
 * changed group or warehouse value into the records that hold it. Changes made of several
 * statements go through AllOrNothing or MoveValue, which roll back at the first failure and leave
 * its text in LastExecError for NothingChangedText. A dialog's save goes through WriteDefsEntry,
 * which in mode "E" first checks through ReadDefsEntry that the row can still be read.
 */
#include "dictionaries/DictionaryStore.h"

#include "core/forms/EntryDialog.h"
#include "core/Ids.h"
#include "core/Ui.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

#include <functional>

namespace trovela {

// The two failures get different texts: a failed query adds LastExecError, an ID without a row
// does not. problem may be null.
bool ReadDefsRow(TDataSet& ds, const QString& id, QString* problem) {
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("defs") + " WHERE ID = ?", {id})) {
        if (problem) *problem = "Nie udało się odczytać pozycji słownika.\n" + LastExecError;
        return false;
    }
    if (ds.Eof()) {
        if (problem) *problem = "Nie znaleziono pozycji słownika (mogła zostać usunięta).";
        return false;
    }
    return true;
}

namespace {

// Runs the statements in one transaction: all of them or none.
bool AllOrNothing(std::initializer_list<std::function<bool()>> steps) {
    Transaction tx;
    if (!tx.Started()) return false;
    for (const auto& step : steps) {
        if (!step()) {
            // Kept across Rollback, which may itself change LastExecError, so the caller still
            // sees the error of the step that failed.
            const QString error = LastExecError;
            tx.Rollback();
            LastExecError = error;
            return false;
        }
    }
    return tx.Commit();
}

}  // namespace

// A row with Wers 0 is marked and then removed; one with Wers 3 does not match the DELETE and
// stays, with Anul and Akt "T".
bool DeleteDictionaryEntry(const QString& id) {
    return AllOrNothing(
        {[&] { return UpdateRows("defs", {{"Anul", "T"}, {"Akt", "T"}}, "ID = ?", {id}) == 1; },
         [&] {
             return ExecSql("DELETE FROM " + Tab("defs") + " WHERE ID = ? AND Wers = ?",
                            {id, 0}) == 1;
         }});
}

bool MarkDefaultEntry(const QString& kind, const QString& id) {
    // Clearing comes first: in the reverse order the clearing would also take the "T" off the
    // chosen row.
    return AllOrNothing(
        {[&] { return UpdateRows("defs", {{"Pole2", "N"}}, "Pole = ?", {kind}) == 1; },
         [&] {
             return UpdateRows("defs", {{"Pole2", "T"}}, "Pole = ? AND ID = ?", {kind, id}) == 1;
         }});
}

bool MarkDefaultRegister(const QString& documentKind, const QString& id) {
    return AllOrNothing({[&] {
                             return UpdateRows("defs", {{"Pole2", "N"}}, "Pole = ? AND Nazw2 = ?",
                                               {"RF", documentKind}) == 1;
                         },
                         [&] {
                             return UpdateRows("defs", {{"Pole2", "T"}}, "Pole = ? AND ID = ?",
                                               {"RF", id}) == 1;
                         }});
}

namespace {

// Sets the column to the new value on every row of the tables holding the old one, all or none.
bool MoveValue(const QStringList& tables, const QString& column, const QString& oldValue,
               const QString& newValue, bool markChanged) {
    Transaction tx;
    if (!tx.Started()) return false;
    for (const QString& table : tables) {
        Row values = {{column, newValue}};
        if (markChanged) values.append(std::pair<QString, QVariant>("Akt", "T"));
        // The column name becomes part of the condition's text, so it must be a fixed name from
        // the code; the old value is bound.
        if (UpdateRows(table, values, column + " = ?", {oldValue}) != 1) {
            const QString error = LastExecError;
            tx.Rollback();
            LastExecError = error;
            return false;
        }
    }
    return tx.Commit();
}

}  // namespace

bool RenameGroupInCards(const QString& table, const QString& oldName, const QString& newName) {
    return MoveValue({table}, "Gr", oldName, newName, true);
}

bool ReplaceGoodsGroup(const QString& oldName, const QString& newName) {
    return MoveValue({"towary", "spec"}, "Gr", oldName, newName,
                     false);
}

const QStringList& WarehouseTables() {
    static const QStringList tables = {"towary", "spec", "inwent", "zamsy", "zamzy"};
    return tables;
}

bool ReplaceWarehouse(const QString& oldSymbol, const QString& newSymbol) {
    return MoveValue(WarehouseTables(), "Mag", oldSymbol, newSymbol,
                     false);
}

QString NothingChangedText() {
    return "Zmiana nie została wykonana, nic nie zmieniono.\n" + LastExecError;
}

bool ReadDefsEntry(TEntryDialog& dialog, TDataSet& ds) {
    QString problem;
    if (ReadDefsRow(ds, dialog.EntryId, &problem)) return true;
    dialog.CloseUnread(problem);
    return false;
}

bool WriteDefsEntry(TEntryDialog& dialog, const QString& kind, const Row& values) {
    int ok = 0;
    if (dialog.Mode == "E") {
        TDataSet ds;
        // ReadDefsEntry has already given the dialog its text and closed it, so no notice follows.
        if (!ReadDefsEntry(dialog, ds)) return false;
        ok = UpdateRowById("defs", values, dialog.EntryId);
    } else {
        // values is appended between the fixed columns, so it should not name ID, Pole, Anul or
        // Wers itself.
        Row row = {{"ID", NewRecordId(kind)}, {"Pole", kind}};
        row += values;
        row += Row{{"Anul", "N"}, {"Wers", 0}};
        ok = InsertRow("defs", row);
    }
    if (!ok) ShowNotice(LastExecError);
    return ok == 1;
}

}  // namespace trovela
