/*
 * Installs SQLite triggers that count the inserts, deletes and column changes of a fixed set of
 * firm tables. CompleteListChanges makes the table of counts first, since the triggers write into
 * it, then hands CompleteCountedTables a callback that builds the missing triggers. That walk
 * reads the live columns and trigger names of a table, asks the callback for statements and runs
 * them. Errors collect in the shared SchemaReport.
 */
#include "database/ListChanges.h"

#include <QSet>

#include "core/Db.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"

namespace trovela {

const QStringList& ListCountedTables() {
    static const QStringList tables = {"towary", "klienci", "opc", "platn", "inwent"};
    return tables;
}

namespace {

// Adds one to the count of the table's column (or "*").
QString CountStatement(const QString& table, const QString& column) {
    // The first change inserts the row with N = 1 and a later one meets the primary key and makes
    // it 2. Names are spliced in because a trigger body cannot hold bound parameters, and the
    // closing semicolon is required before END.
    return QString("INSERT INTO ") + ListChangesTable + " (TABELA, KOLUMNA, N) VALUES ('" +
           table.toUpper() + "', '" + column.toUpper() +
           "', 1) ON CONFLICT (TABELA, KOLUMNA) DO UPDATE SET N = N + 1;";
}


bool LiveColumnsAndTriggers(const QString& table, int tag, SchemaReport& r, QStringList* columns,
                            QSet<QString>* triggers) {
    TDataSet cols(tag);
    if (!OpenQuery(cols, "SELECT name FROM pragma_table_info(?)", {table})) {
        r.failures << table + ": " + LastExecError;
        return false;
    }
    for (; !cols.Eof(); cols.Next()) *columns << cols.Str("name");
    // SQLite answers an unknown table with no rows, not an error, so true with empty columns means
    // the table is absent.
    if (columns->isEmpty()) return true;
    TDataSet trg(tag);
    if (!OpenQuery(trg, "SELECT LOWER(name) FROM sqlite_master WHERE type = 'trigger' AND "
                        "LOWER(tbl_name) = ?",
                   {table.toLower()})) {
        r.failures << table + ": " + LastExecError;
        return false;
    }
    for (; !trg.Eof(); trg.Next()) triggers->insert(trg.Field(0).toString());
    return true;
}

}  // namespace

bool CompleteCountedTables(const QString& prefix, int tag, SchemaReport& r,
                           const TMissingTriggers& missing) {
    bool ok = true;
    for (const QString& name : ListCountedTables()) {
        const TableDef* def = FindTable(name);
        if (!def) continue;
        const QString table = PhysicalTableName(*def, prefix.trimmed().toLower());
        QStringList columns;
        QSet<QString> there;
        if (!LiveColumnsAndTriggers(table, tag, r, &columns, &there)) {
            ok = false;
            continue;
        }
        if (columns.isEmpty()) continue;  // no such table in this database
        const QStringList statements = missing(*def, table, columns, there);
        if (!statements.isEmpty() && !RunStatementsTogether(statements, table, tag, r)) ok = false;
    }
    return ok;
}

bool CompleteListChanges(const QString& prefix, int tag, SchemaReport& r) {
    // The statements below are SQLite's own dialect; elsewhere there is nothing to make, which
    // counts as success.
    if (DialectOfTag(tag) != SqlDialect::SQLite) return true;
    const QString create = QString("CREATE TABLE IF NOT EXISTS ") + ListChangesTable +
                           " (TABELA TEXT NOT NULL, KOLUMNA TEXT NOT NULL, N INTEGER NOT NULL "
                           "DEFAULT 0, PRIMARY KEY (TABELA, KOLUMNA)) WITHOUT ROWID";
    if (!ExecSql(create, {}, tag)) {
        r.failures << create + ": " + LastExecError;
        return false;
    }
    return CompleteCountedTables(prefix, tag, r, [](const TableDef&, const QString& table,
                                                     const QStringList& columns,
                                                     const QSet<QString>& there) {
        QStringList statements;
        const auto add = [&](const QString& trigger, const QString& statement) {
            // The set holds lower-case names, hence toLower. Only the name is compared, so an
            // existing trigger keeps its body even if the text here changes.
            if (!there.contains(trigger.toLower())) statements << statement;
        };
        add(ListChangeTriggerName(table, {}),
            "CREATE TRIGGER " + ListChangeTriggerName(table, {}) + " AFTER INSERT ON " + table +
                " BEGIN " + CountStatement(table, "*") + " END");
        // Deletes add to the same "*" row as inserts: one row added and then removed raises N by
        // 2, so the count never returns to an earlier value.
        add(ListChangeTriggerName(table, "-"),
            "CREATE TRIGGER " + ListChangeTriggerName(table, "-") + " AFTER DELETE ON " + table +
                " BEGIN " + CountStatement(table, "*") + " END");
        // UPDATE OF fires even when the same value is written again, so WHEN lets through real
        // changes only. IS NOT also sees a change from or to NULL, where <> would give NULL and
        // count nothing. The trigger runs per row: 50 changed rows add 50.
        for (const QString& c : columns)
            add(ListChangeTriggerName(table, c),
                "CREATE TRIGGER " + ListChangeTriggerName(table, c) + " AFTER UPDATE OF \"" + c +
                    "\" ON " + table + " WHEN OLD.\"" + c + "\" IS NOT NEW.\"" + c + "\" BEGIN " +
                    CountStatement(table, c) + " END");
        return statements;
    });
}

}  // namespace trovela
