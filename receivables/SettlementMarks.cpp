#include "receivables/SettlementMarks.h"

#include <QSet>
#include <QStringList>

#include "core/Db.h"
#include "database/Triggers.h"

namespace trovela {

namespace {

// A key that a table's rows mark: its side, its expression ("%1" the row) and the columns whose
// change makes an update mark it.
struct MarkedKey {
    const char* side;
    const char* key;
    QStringList columns;
};

// A table whose writes change balances, and the version of its triggers (a trigger of an earlier
// version is dropped when the current one is made). The client cards' marks are told from the
// documents' (their side followed by "K"): a count that consumes one sums its totals anew. The
// balances count only the documents not cancelled, and a document is written cancelled until it
// is saved: a write that leaves a document uncounted before and after (each line of a draft
// rewrites its header) changes no balance and marks nothing.
struct Watched {
    const char* table;
    int version;
    QList<MarkedKey> keys;
    bool cards = false;
};

const QList<Watched>& WatchedTables() {
    static const QList<Watched> tables = {
        {"faktury",
         2,
         {{"S",
           "UPPER(%1.Alias)",
           {"Alias", "Typ", "Anul", "Wart", "Zap", "Kurs", "przel", "Tpl", "DWy"}}}},
        {"zakupy",
         2,
         {{"Z", "%1.IDk", {"IDk", "Anul", "Wart", "Zap", "Kurs", "przel", "Tpl", "Dwy"}}}},
        // the balances too, each side's own (a balance written by anything but its count is
        // counted again): a count of one side writes no column the other side reads
        {"klienci",
         2,
         {{"S", "UPPER(%1.Alias)", {"ID", "Alias", "Anul", "WaSp", "ZaSp", "Zal"}},
          {"Z", "%1.ID", {"ID", "Anul", "WaZa", "ZaZa", "ZaZal"}}},
         true},
    };
    return tables;
}

// A short name of the physical table's trigger for the event ("i", "u", "d") in the version.
QString TriggerName(const QString& physical, const char* event, int version) {
    return ShortTriggerName(
        "rz", version > 1 ? physical + "#" + QString::number(version) : physical, event);
}

// The id of the row a count of the side keeps while it writes balances: the marks of the side are
// not written then (the count's own writes need no count again). The row is the count's own, not
// yet committed: the other stations' writes never see it.
QString Writing(const char* side) { return QString("PISZE.") + side; }

// The statement that marks the key of the side (Strona `strona`), when `when` holds (empty:
// always) and the side's count is not writing.
QString MarkRow(const QString& marks, SqlDialect d, const char* side, const QString& strona,
                const QString& key, const QString& when = {}) {
    const QString idle =
        "NOT EXISTS (SELECT 1 FROM " + marks + " WHERE ID = '" + Writing(side) + "')";
    const QString cond = when.isEmpty() ? idle : when + " AND " + idle;
    const QString insert = "INSERT INTO " + marks + " (ID, Strona, K)";
    switch (d) {
        case SqlDialect::MySql:
            return "IF " + cond + " THEN " + insert + " VALUES (" + TriggerNewIdSql(d) + ", '" +
                   strona + "', " + key + "); END IF;";
        case SqlDialect::Firebird:
            return "IF (" + cond + ") THEN " + insert + " VALUES (" + TriggerNewIdSql(d) + ", '" +
                   strona + "', " + key + ");";
        default:
            return insert + " SELECT " + TriggerNewIdSql(d) + ", '" + strona + "', " + key +
                   " WHERE " + cond + ";";
    }
}

QString CreateTrigger(const Watched& w, const QString& physical, const QString& marks,
                      const char* event, SqlDialect d) {
    const char* row = event[0] == 'd' ? "OLD" : "NEW";
    const bool documents = !w.cards;
    QString body;
    QStringList changes;
    for (const MarkedKey& k : w.keys) {
        const QString strona = QString(k.side) + (w.cards ? "K" : "");
        if (event[0] != 'u') {
            body += MarkRow(marks, d, k.side, strona, QString(k.key).arg(row),
                            documents ? TriggerCountedSql(row) + " = 1" : QString()) +
                    " ";
            continue;
        }
        // An update marks the key of the new row and, when it changed, the old row's, each when
        // the columns of the key's side changed (a document's: when it is counted before or
        // after; the old key's: when it was counted before).
        QString changed = "(" + TriggerChangedSql(k.columns, d) + ")";
        if (documents)
            changed +=
                " AND " + TriggerCountedSql("OLD") + " + " + TriggerCountedSql("NEW") + " > 0";
        changes << changed;
        body += MarkRow(marks, d, k.side, strona, QString(k.key).arg("NEW"), changed) + " ";
        body += MarkRow(marks, d, k.side, strona, QString(k.key).arg("OLD"),
                        changed + " AND " + TriggerDiffersSql(k.key, d) +
                            (documents ? " AND " + TriggerCountedSql("OLD") + " = 1" : QString())) +
                " ";
    }
    return AfterRowTrigger(TriggerName(physical, event, w.version), physical, event, body,
                           changes.join(" OR "), 90, d);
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
    QStringList names{marks.toLower()}, older;
    for (const Watched& w : WatchedTables()) {
        const QString physical = Tab(w.table);
        names << physical.toLower();
        for (const char* ev : {"i", "u", "d"}) {
            names << TriggerName(physical, ev, w.version);
            for (int v = 1; v < w.version; ++v) older << TriggerName(physical, ev, v);
        }
    }
    QSet<QString> there;
    if (!TablesAndTriggersThere(names + older, tag, &there)) return false;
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
    for (const QString& n : older)
        if (there.contains(n) && !ExecSql("DROP TRIGGER " + n, {}, tag)) {
            *ready = false;
            return false;
        }
    for (const Watched& w : WatchedTables()) {
        const QString physical = Tab(w.table);
        for (const char* ev : {"i", "u", "d"})
            if (missing.contains(TriggerName(physical, ev, w.version)) &&
                !ExecSql(CreateTrigger(w, physical, marks, ev, d), {}, tag)) {
                *ready = false;
                return false;
            }
    }
    return true;
}

}  // namespace trovela
