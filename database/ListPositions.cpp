/*
 * Creates two SQLite tables, one for list positions and one logging changes of text values, and
 * the triggers that feed the log. The tables come first because the triggers write to the log;
 * CompleteCountedTables then walks the firm's tables and runs what the callback returns.
 */
#include "database/ListPositions.h"

#include <QSet>

#include "core/Db.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "database/ListChanges.h"
#include "database/Schema.h"

namespace trovela {

namespace {

// The moves kept: enough for the commits of a working day between two locates of a list; a
// list whose positions are older than the oldest move kept reads them again.
constexpr int KeptMoves = 4000;

}  // namespace

bool CompleteListPositions(const QString& prefix, int tag, SchemaReport& r) {
    if (DialectOfTag(tag) != SqlDialect::SQLite) return true;
    // AUTOINCREMENT never gives a deleted row's number to a new one, so NR keeps rising although
    // old moves are trimmed.
    const QStringList creates = {
        QString("CREATE TABLE IF NOT EXISTS ") + ListPositionsTable +
            " (LISTA TEXT NOT NULL, KLUCZ TEXT NOT NULL, PRZED INTEGER NOT NULL, RAZEM INTEGER "
            "NOT NULL, ZMIANY INTEGER NOT NULL, RUCH INTEGER NOT NULL, PRIMARY KEY (LISTA, KLUCZ)) "
            "WITHOUT ROWID",
        QString("CREATE TABLE IF NOT EXISTS ") + ListMovesTable +
            " (NR INTEGER PRIMARY KEY AUTOINCREMENT, TABELA TEXT NOT NULL, KOLUMNA TEXT NOT NULL, "
            "ID TEXT, STARA TEXT, NOWA TEXT)"};
    for (const QString& create : creates)
        if (!ExecSql(create, {}, tag)) {
            r.failures << create + ": " + LastExecError;
            return false;
        }
    return CompleteCountedTables(prefix, tag, r, [](const TableDef& def, const QString& table,
                                                     const QStringList& live,
                                                     const QSet<QString>& there) {
        QSet<QString> columns;
        for (const QString& c : live) columns.insert(c.toLower());
        QStringList statements;
        for (const ColumnDef& c : def.columns) {
            // A schema column that an older table lacks is passed over, because OLD and NEW could
            // not resolve it. Both sides are lower-cased, so a difference in case does not hide a
            // column.
            if (c.type != ColType::Text || !columns.contains(c.name.toLower())) continue;
            const QString trigger = ListMoveTriggerName(table, c.name);
            if (there.contains(trigger.toLower())) continue;
            const QString col = "\"" + c.name + "\"";
            // Each changed text column logs its own row, so an update changing two of them in one
            // record adds two moves. The same trigger then trims the log, which all tables share:
            // with MAX(NR) at 4010, rows up to 10 go and 11 to 4010 stay. Until NR passes 4000 the
            // bound is zero or less and nothing is deleted.
            statements << "CREATE TRIGGER " + trigger + " AFTER UPDATE OF " + col + " ON " + table +
                              " WHEN OLD." + col + " IS NOT NEW." + col + " BEGIN INSERT INTO " +
                              ListMovesTable + " (TABELA, KOLUMNA, ID, STARA, NOWA) VALUES ('" +
                              table.toUpper() + "', '" + c.name.toUpper() + "', NEW.\"ID\", OLD." +
                              col + ", NEW." + col + "); DELETE FROM " + ListMovesTable +
                              " WHERE NR <= (SELECT MAX(NR) FROM " + ListMovesTable + ") - " +
                              QString::number(KeptMoves) + "; END";
        }
        return statements;
    });
}

}  // namespace trovela
