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

}  // namespace trovela
