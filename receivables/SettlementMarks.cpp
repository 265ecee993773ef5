#include "receivables/SettlementMarks.h"

#include <QCryptographicHash>
#include <QSet>
#include <QStringList>

#include "core/Db.h"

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
// documents' (their side followed by "K"): a count that consumes one sums its totals anew.
struct Watched {
    const char* table;
    int version;
    QList<MarkedKey> keys;
    bool cards = false;
};

const QList<Watched>& WatchedTables() {
    static const QList<Watched> tables = {
        {"faktury", 1,
         {{"S", "UPPER(%1.Alias)", {"Alias", "Typ", "Anul", "Wart", "Zap", "Kurs", "przel", "Tpl", "DWy"}}}},
        {"zakupy", 1,
         {{"Z", "%1.IDk", {"IDk", "Anul", "Wart", "Zap", "Kurs", "przel", "Tpl", "Dwy"}}}},
        // the balances too, each side's own (a balance written by anything but its count is
        // counted again): a count of one side writes no column the other side reads
        {"klienci", 2,
         {{"S", "UPPER(%1.Alias)", {"ID", "Alias", "Anul", "WaSp", "ZaSp", "Zal"}},
          {"Z", "%1.ID", {"ID", "Anul", "WaZa", "ZaZa", "ZaZal"}}},
         true},
    };
    return tables;
}

// A short name of the physical table's trigger for the event ("i", "u", "d") in the version:
// Firebird's names are at most 31 characters, and a firm's prefix may be long.
QString TriggerName(const QString& physical, const char* event, int version) {
    const QString of = version > 1 ? physical.toLower() + "#" + QString::number(version)
                                   : physical.toLower();
    const QByteArray h = QCryptographicHash::hash(of.toUtf8(), QCryptographicHash::Md5).toHex();
    return "rz_" + QString::fromLatin1(h.left(12)) + "_" + event;
}

QString NewId(SqlDialect d) {
    switch (d) {
        case SqlDialect::MySql: return "UUID()";
        case SqlDialect::Firebird: return "UUID_TO_CHAR(GEN_UUID())";
        default: return "LOWER(HEX(RANDOMBLOB(16)))";
    }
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
            return "IF " + cond + " THEN " + insert + " VALUES (" + NewId(d) + ", '" + strona +
                   "', " + key + "); END IF;";
        case SqlDialect::Firebird:
            return "IF (" + cond + ") THEN " + insert + " VALUES (" + NewId(d) + ", '" + strona +
                   "', " + key + ");";
        default:
            return insert + " SELECT " + NewId(d) + ", '" + strona + "', " + key + " WHERE " +
                   cond + ";";
    }
}

// Whether the value of the expression ("%1" the row) differs between the update's old and new row.
QString Differs(const QString& expr, SqlDialect d) {
    const QString o = QString(expr).arg("OLD"), n = QString(expr).arg("NEW");
    switch (d) {
        case SqlDialect::MySql: return "NOT (" + o + " <=> " + n + ")";
        case SqlDialect::Firebird: return o + " IS DISTINCT FROM " + n;
        default: return o + " IS NOT " + n;
    }
}

// Whether any of the columns changed in the update.
QString ChangedCondition(const QStringList& columns, SqlDialect d) {
    QStringList terms;
    for (const QString& c : columns) terms << Differs("%1." + c, d);
    return "(" + terms.join(" OR ") + ")";
}

QString CreateTrigger(const Watched& w, const QString& physical, const QString& marks,
                      const char* event, SqlDialect d) {
    const QString name = TriggerName(physical, event, w.version);
    const QString ev = event[0] == 'i' ? "INSERT" : event[0] == 'u' ? "UPDATE" : "DELETE";
    const QString row = event[0] == 'd' ? "OLD" : "NEW";
    QString body;
    QStringList changes;
    for (const MarkedKey& k : w.keys) {
        const QString strona = QString(k.side) + (w.cards ? "K" : "");
        if (event[0] != 'u') {
            body += MarkRow(marks, d, k.side, strona, QString(k.key).arg(row)) + " ";
            continue;
        }
        // An update marks the key of the new row and, when it changed, the old row's, each when
        // the columns of the key's side changed.
        const QString changed = ChangedCondition(k.columns, d);
        changes << changed;
        body += MarkRow(marks, d, k.side, strona, QString(k.key).arg("NEW"), changed) + " ";
        body += MarkRow(marks, d, k.side, strona, QString(k.key).arg("OLD"),
                        changed + " AND " + Differs(k.key, d)) + " ";
    }
    switch (d) {
        case SqlDialect::MySql:
            return "CREATE TRIGGER " + name + " AFTER " + ev + " ON " + physical +
                   " FOR EACH ROW BEGIN " + body + "END";
        case SqlDialect::Firebird:
            return "CREATE TRIGGER " + name + " FOR " + physical + " ACTIVE AFTER " + ev +
                   " POSITION 90 AS BEGIN " + body + "END";
        default:
            return "CREATE TRIGGER " + name + " AFTER " + ev + " ON " + physical +
                   (event[0] == 'u' ? " WHEN " + changes.join(" OR ") : QString()) + " BEGIN " +
                   body + "END";
    }
}

// The names (lower case) of those given that the database has as a table or a trigger.
bool NamesThere(const QStringList& names, SqlDialect d, int tag, QSet<QString>* there) {
    QStringList marks;
    QVariantList p;
    for (const QString& n : names) {
        marks << "?";
        p << (d == SqlDialect::Firebird ? n.toUpper() : n.toLower());
    }
    const QString in = "(" + marks.join(", ") + ")";
    QString sql;
    switch (d) {
        case SqlDialect::MySql:
            sql = "SELECT LOWER(TRIGGER_NAME) FROM information_schema.TRIGGERS WHERE "
                  "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME IN " + in +
                  " UNION ALL SELECT LOWER(TABLE_NAME) FROM information_schema.TABLES WHERE "
                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN " + in;
            p += p;
            break;
        case SqlDialect::Firebird:
            sql = "SELECT LOWER(TRIM(RDB$TRIGGER_NAME)) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME "
                  "IN " + in + " UNION ALL SELECT LOWER(TRIM(RDB$RELATION_NAME)) FROM "
                  "RDB$RELATIONS WHERE RDB$RELATION_NAME IN " + in;
            p += p;
            break;
        case SqlDialect::SQLite:
            sql = "SELECT LOWER(name) FROM sqlite_master WHERE type IN ('table', 'trigger') AND "
                  "LOWER(name) IN " + in;
            break;
        default:
            return false;
    }
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, p)) return false;
    for (; !ds.Eof(); ds.Next()) there->insert(ds.Field(0).toString().trimmed());
    return true;
}

// Whether the connection's user has the right to make triggers in its database: on MariaDB a
// right of its own, given on the server, the database or a table; the other engines' firm users
// own their tables.
bool MayMakeTriggers(SqlDialect d, int tag, bool* allowed) {
    *allowed = true;
    if (d != SqlDialect::MySql) return true;
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE PRIVILEGE_TYPE = ? "
                   "UNION ALL SELECT COUNT(*) FROM information_schema.SCHEMA_PRIVILEGES WHERE "
                   "PRIVILEGE_TYPE = ? AND TABLE_SCHEMA = DATABASE() "
                   "UNION ALL SELECT COUNT(*) FROM information_schema.TABLE_PRIVILEGES WHERE "
                   "PRIVILEGE_TYPE = ? AND TABLE_SCHEMA = DATABASE()",
                   {QString("TRIGGER"), QString("TRIGGER"), QString("TRIGGER")}))
        return false;
    int rights = 0;
    for (; !ds.Eof(); ds.Next()) rights += ds.Field(0).toInt();
    *allowed = rights > 0;
    return true;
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
    if (!NamesThere(names + older, d, tag, &there)) return false;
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
    if (!MayMakeTriggers(d, tag, &allowed)) return false;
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
