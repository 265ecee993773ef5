#include "receivables/SettlementMarks.h"

#include <QSet>
#include <QStringList>

#include "core/Db.h"
#include "database/Triggers.h"

namespace trovela {

namespace {

// A table whose writes change balances: the columns a balance reads and the keys its rows mark.
struct Watched {
    const char* table;
    QStringList columns;
    QList<std::pair<const char*, const char*>> keys;  // side, key of the row ("%1" the row)
};

const QList<Watched>& WatchedTables() {
    static const QList<Watched> tables = {
        {"faktury",
         {"Alias", "Typ", "Anul", "Wart", "Zap", "Kurs", "przel", "Tpl", "DWy"},
         {{"S", "UPPER(%1.Alias)"}}},
        {"zakupy",
         {"IDk", "Anul", "Wart", "Zap", "Kurs", "przel", "Tpl", "Dwy"},
         {{"Z", "%1.IDk"}}},
        // the balances too: a count of one side writes the overdue column of both, and a balance
        // written by anything else is counted again
        {"klienci",
         {"ID", "Alias", "Anul", "WaSp", "ZaSp", "WaZa", "ZaZa", "Zal"},
         {{"S", "UPPER(%1.Alias)"}, {"Z", "%1.ID"}}},
    };
    return tables;
}

QString TriggerName(const QString& physical, const char* event) {
    return ShortTriggerName("rz", physical, event);
}

// The id of the row a count of the side keeps while it writes balances: the marks of the side are
// not written then (the count's own writes need no count again). The row is the count's own, not
// yet committed: the other stations' writes never see it.
QString Writing(const char* side) { return QString("PISZE.") + side; }

// The statement that marks the key of the side, when `when` holds (empty: always) and the side's
// count is not writing.
QString MarkRow(const QString& marks, SqlDialect d, const char* side, const QString& key,
                const QString& when = {}) {
    const QString idle =
        "NOT EXISTS (SELECT 1 FROM " + marks + " WHERE ID = '" + Writing(side) + "')";
    const QString cond = when.isEmpty() ? idle : when + " AND " + idle;
    const QString insert = "INSERT INTO " + marks + " (ID, Strona, K)";
    switch (d) {
        case SqlDialect::MySql:
            return "IF " + cond + " THEN " + insert + " VALUES (" + TriggerNewIdSql(d) + ", '" + side +
                   "', " + key + "); END IF;";
        case SqlDialect::Firebird:
            return "IF (" + cond + ") THEN " + insert + " VALUES (" + TriggerNewIdSql(d) + ", '" + side +
                   "', " + key + ");";
        default:
            return insert + " SELECT " + TriggerNewIdSql(d) + ", '" + side + "', " + key + " WHERE " + cond +
                   ";";
    }
}

// The update's old key, marked when the update changed it.
QString MarkOldKey(const QString& marks, SqlDialect d, const char* side, const QString& key) {
    return MarkRow(marks, d, side, QString(key).arg("OLD"), TriggerDiffersSql(key, d));
}

QString CreateTrigger(const Watched& w, const QString& physical, const QString& marks,
                      const char* event, SqlDialect d) {
    const QString row = event[0] == 'd' ? "OLD" : "NEW";
    QString body;
    for (const auto& [side, key] : w.keys) body += MarkRow(marks, d, side, QString(key).arg(row)) + " ";
    if (event[0] == 'u')
        for (const auto& [side, key] : w.keys) body += MarkOldKey(marks, d, side, key) + " ";
    return AfterRowTrigger(TriggerName(physical, event), physical, event, body,
                           TriggerChangedSql(w.columns, d), 90, d);
}

}  // namespace

QString SettlementSide(bool suppliers) { return suppliers ? "Z" : "S"; }

QString SettlementWritingId(bool suppliers) { return Writing(suppliers ? "Z" : "S"); }

bool EnsureSettlementMarks(bool* ready, int tag) {
    *ready = false;
    const SqlDialect d = DialectOfTag(tag);
    if (d != SqlDialect::SQLite && d != SqlDialect::MySql && d != SqlDialect::Firebird)
        return true;
    const QString marks = Tab("rozznaki");
    QStringList names{marks.toLower()};
    for (const Watched& w : WatchedTables()) {
        const QString physical = Tab(w.table);
        names << physical.toLower();
        for (const char* ev : {"i", "u", "d"}) names << TriggerName(physical, ev);
    }
    QSet<QString> there;
    if (!TablesAndTriggersThere(names, tag, &there)) return false;
    QStringList missing;
    for (const QString& n : names) {
        if (there.contains(n)) continue;
        if (!n.startsWith("rz_")) return true;  // a table is missing
        missing << n;
    }
    if (missing.isEmpty()) {
        *ready = true;
        return true;
    }
    // A server user that may not make triggers counts every client, as a firm without the marks.
    bool allowed = true;
    if (!MayMakeTriggers(tag, &allowed)) return false;
    if (!allowed) return true;
    *ready = true;
    // The counts kept so far may miss writes made while a trigger was missing.
    if (!ExecSql("DELETE FROM " + marks + " WHERE Strona IN (?, ?)", {"#S", "#Z"}, tag)) {
        *ready = false;
        return false;
    }
    for (const Watched& w : WatchedTables()) {
        const QString physical = Tab(w.table);
        for (const char* ev : {"i", "u", "d"})
            if (missing.contains(TriggerName(physical, ev)) &&
                !ExecSql(CreateTrigger(w, physical, marks, ev, d), {}, tag)) {
                *ready = false;
                return false;
            }
    }
    return true;
}

}  // namespace trovela
