#include "database/Triggers.h"

#include <QCryptographicHash>

namespace trovela {

QString TriggerNewIdSql(SqlDialect d) {
    switch (d) {
        case SqlDialect::MySql: return "UUID()";
        case SqlDialect::Firebird: return "UUID_TO_CHAR(GEN_UUID())";
        default: return "LOWER(HEX(RANDOMBLOB(16)))";
    }
}

QString TriggerChangedSql(const QStringList& columns, SqlDialect d) {
    QStringList terms;
    for (const QString& c : columns) {
        switch (d) {
            case SqlDialect::MySql: terms << "OLD." + c + " <=> NEW." + c; break;
            case SqlDialect::Firebird: terms << "OLD." + c + " IS DISTINCT FROM NEW." + c; break;
            default: terms << "OLD." + c + " IS NOT NEW." + c; break;
        }
    }
    return d == SqlDialect::MySql ? "NOT (" + terms.join(" AND ") + ")" : terms.join(" OR ");
}

QString TriggerDiffersSql(const QString& expr, SqlDialect d) {
    const QString o = QString(expr).arg("OLD"), n = QString(expr).arg("NEW");
    return d == SqlDialect::MySql      ? "NOT (" + o + " <=> " + n + ")"
           : d == SqlDialect::Firebird ? o + " IS DISTINCT FROM " + n
                                       : o + " IS NOT " + n;
}

QString ShortTriggerName(const QString& kind, const QString& physical, const char* event) {
    const QByteArray h =
        QCryptographicHash::hash(physical.toLower().toUtf8(), QCryptographicHash::Md5).toHex();
    return kind + "_" + QString::fromLatin1(h.left(12)) + "_" + event;
}

QString AfterRowTrigger(const QString& name, const QString& physical, const char* event,
                        const QString& body, const QString& changed, int position, SqlDialect d) {
    const bool update = event[0] == 'u';
    const QString ev = event[0] == 'i' ? "INSERT" : update ? "UPDATE" : "DELETE";
    switch (d) {
        case SqlDialect::MySql:
            return "CREATE TRIGGER " + name + " AFTER " + ev + " ON " + physical +
                   " FOR EACH ROW BEGIN " +
                   (update ? "IF " + changed + " THEN " + body + "END IF; " : body) + "END";
        case SqlDialect::Firebird:
            return "CREATE TRIGGER " + name + " FOR " + physical + " ACTIVE AFTER " + ev +
                   " POSITION " + QString::number(position) + " AS BEGIN " +
                   (update ? "IF (" + changed + ") THEN BEGIN " + body + "END " : body) + "END";
        default:
            return "CREATE TRIGGER " + name + " AFTER " + ev + " ON " + physical +
                   (update ? " WHEN " + changed : QString()) + " BEGIN " + body + "END";
    }
}

bool TablesAndTriggersThere(const QStringList& names, int tag, QSet<QString>* there) {
    const SqlDialect d = DialectOfTag(tag);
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

bool MayMakeTriggers(int tag, bool* allowed) {
    *allowed = true;
    if (DialectOfTag(tag) != SqlDialect::MySql) return true;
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

QString TriggerCountedSql(const char* row) {
    return QString("(CASE WHEN %1.Anul <> 'T' THEN 1 ELSE 0 END)").arg(row);
}

// ---- The desktop's kept sums ---------------------------------------------------------------------

namespace {

// A table whose rows the desktop's sums count by day: the columns they read and the days a row is
// counted on (the mark's kind and the day's column). Every sum counts only rows not cancelled
// (Anul not "T"), and a document is written cancelled until it is saved: a write that leaves a
// row uncounted on both sides, as each line of a draft does to its header, changes no sum, and a
// row of no day is counted on none.
struct TWatchedDays {
    const char* table;
    QStringList columns;
    QList<std::pair<const char*, const char*>> days;
};

const QList<TWatchedDays>& WatchedDays() {
    static const QList<TWatchedDays> tables = {
        {"faktury",
         {"DWy", "Tpl", "DSp", "Dpl", "Wart", "Zap", "Typ", "Anul", "RejPAR", "Kurs", "przel"},
         {{"W", "DWy"}, {"T", "Tpl"}, {"S", "DSp"}}},
        {"zakupy", {"Tpl", "Wart", "Zap", "Anul"}, {{"Z", "Tpl"}}},
        {"zams", {"Data", "Ro", "Stan", "Anul"}, {{"O", "Data"}}},
    };
    return tables;
}

// The triggers' family: the current one, and the one before, which marked every write's days.
const char* const DaySumsKind = "pd";
const char* const FormerDaySumsKind = "pz";
const char* const DaySumsEvents[] = {"i", "u", "d"};

// The mark of a day of the kind (the mark's letter of the schema's list) inside a trigger's body,
// when `when` holds.
QString MarkDay(const QString& marks, SqlDialect d, const char* kind, const QString& day,
                const QString& when) {
    const QString insert = "INSERT INTO " + marks + " (ID, Ro, Dz) ";
    const QString values = TriggerNewIdSql(d) + ", '" + kind + "', " + day;
    switch (d) {
        case SqlDialect::MySql:
            return "IF " + when + " THEN " + insert + "VALUES (" + values + "); END IF;";
        case SqlDialect::Firebird: return "IF (" + when + ") THEN " + insert + "VALUES (" + values + ");";
        default: return insert + "SELECT " + values + " WHERE " + when + ";";
    }
}

// The trigger of the event: an insert marks the new row's days, a delete the old row's, each
// when the row is counted; an update the new row's when it is counted, and the old row's when it
// was counted and either is not any more or was counted on another day.
QString DaySumsTrigger(const TWatchedDays& w, const QString& physical, const QString& marks,
                       const char* event, SqlDialect d) {
    const bool update = event[0] == 'u';
    const char* row = event[0] == 'd' ? "OLD" : "NEW";
    QString body;
    for (const auto& [kind, column] : w.days) {
        const QString day = QString(row) + "." + column;
        body += MarkDay(marks, d, kind, day,
                        TriggerCountedSql(row) + " = 1 AND " + day + " IS NOT NULL") +
                " ";
        if (!update) continue;
        const QString old = QString("OLD.") + column;
        body += MarkDay(marks, d, kind, old,
                        TriggerCountedSql("OLD") + " = 1 AND " + old + " IS NOT NULL AND (" +
                            TriggerCountedSql("NEW") + " = 0 OR " +
                            TriggerDiffersSql(QString("%1.") + column, d) + ")") +
                " ";
    }
    const QString changed = "(" + TriggerChangedSql(w.columns, d) + ") AND " +
                            TriggerCountedSql("OLD") + " + " + TriggerCountedSql("NEW") + " > 0";
    return AfterRowTrigger(ShortTriggerName(DaySumsKind, physical, event), physical, event, body,
                           changed, 91, d);
}

}  // namespace

QStringList DaySumsTriggerNames(const QString& prefix, bool former) {
    QStringList names;
    for (const TWatchedDays& w : WatchedDays())
        for (const char* ev : DaySumsEvents)
            names << ShortTriggerName(former ? FormerDaySumsKind : DaySumsKind, prefix + w.table, ev);
    return names;
}

bool MakeDaySumsTriggers(const QString& prefix, int tag, bool* ready, bool replaceOnly) {
    *ready = false;
    const SqlDialect d = DialectOfTag(tag);
    if (d != SqlDialect::SQLite && d != SqlDialect::MySql && d != SqlDialect::Firebird) return true;
    const QString marks = prefix + "pulznaki";
    QStringList tables{marks.toLower()};
    for (const char* sums : {"pulsumw", "pulsumt", "pulsums", "pulsumz", "pulsumo"})
        tables << (prefix + sums).toLower();
    for (const TWatchedDays& w : WatchedDays()) tables << (prefix + w.table).toLower();
    const QStringList names = DaySumsTriggerNames(prefix), former = DaySumsTriggerNames(prefix, true);
    QSet<QString> there;
    if (!TablesAndTriggersThere(tables + names + former, tag, &there)) return false;
    for (const QString& t : tables)
        if (!there.contains(t)) return true;
    const auto all = [&](const QStringList& list) {
        for (const QString& n : list)
            if (!there.contains(n)) return false;
        return true;
    };
    const auto any = [&](const QStringList& list) {
        for (const QString& n : list)
            if (there.contains(n)) return true;
        return false;
    };
    const bool current = all(names), before = all(former);
    if (current && !any(former)) {
        *ready = true;
        return true;
    }
    if (replaceOnly && !any(former)) return true;
    // A server user that may not make triggers keeps the sums only while a whole family marks.
    bool allowed = true;
    if (!MayMakeTriggers(tag, &allowed)) return false;
    if (!allowed) {
        *ready = current || before;
        return true;
    }
    // The new triggers mark before the former ones go: no write between is left unmarked. Sums
    // that no whole family kept may miss writes: they are counted anew.
    if (!current && !before && !ExecSql("DELETE FROM " + marks + " WHERE ID = ?", {"#"}, tag))
        return false;
    int i = 0;
    for (const TWatchedDays& w : WatchedDays())
        for (const char* ev : DaySumsEvents)
            if (!there.contains(names[i++]) &&
                !ExecSql(DaySumsTrigger(w, prefix + w.table, marks, ev, d), {}, tag))
                return false;
    for (const QString& n : former)
        if (there.contains(n) && !ExecSql("DROP TRIGGER " + n, {}, tag)) return false;
    *ready = true;
    return true;
}

}  // namespace trovela
