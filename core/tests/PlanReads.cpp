#include "core/tests/PlanReads.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>

#include "core/Db.h"

namespace trovela::test {

namespace {

// The table an alias of the statement stands for ("FROM firmaspec s" → s is firmaspec).
QString TableOf(const QString& name, const QString& sql) {
    if (WatchedTables().contains(name, Qt::CaseInsensitive)) return name.toLower();
    for (const QString& t : WatchedTables()) {
        const QRegularExpression re("\\b" + t + "\\s+(?:AS\\s+)?" + QRegularExpression::escape(name) + "\\b",
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(sql).hasMatch()) return t;
    }
    return {};
}

// The statement's text with its values written in (the server explains no prepared statement);
// the values are the driver's own literals.
QString WithValues(const QString& sql, const QVariantList& params) {
    QString out;
    int k = 0;
    bool quoted = false;
    for (const QChar ch : sql) {
        if (ch == '\'') quoted = !quoted;
        if (ch == '?' && !quoted && k < params.size()) {
            QSqlField f("v", params[k].metaType());
            f.setValue(params[k++]);
            out += DM1->Db().driver()->formatValue(f);
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

const QStringList& WatchedTables() {
    static const QStringList t = {"firmaspec", "firmafaktury", "firmadok",  "firmatowary",
                                  "firmaklienci", "firmazakupy", "firmaplatn", "firmaplatny"};
    return t;
}

std::optional<QStringList> WholeTableReads(const TRecordedStatement& r) {
    static const QRegularExpression limit("\\b(?:LIMIT|TOP|FIRST)\\b", QRegularExpression::CaseInsensitiveOption);
    QSqlQuery q(DM1->Db());
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    const QString explain = sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ";
    bool ok = q.prepare(explain + r.sql);
    if (ok) {
        for (int i = 0; i < r.params.size(); ++i) q.bindValue(i, r.params[i]);
        ok = q.exec();
    }
    if (!ok && !sqlite) ok = q.exec(explain + WithValues(r.sql, r.params));
    if (!ok) return std::nullopt;
    QStringList out;
    while (q.next()) {
        if (sqlite) {
            // "SCAN firmaspec", "SCAN s": a read of every row. An index named after SCAN walks
            // the index in its order, which a row limit ends early; without a limit it is a read
            // of every entry of the index.
            const QString detail = q.value(3).toString();
            static const QRegularExpression scan("^SCAN (\\S+)(?: AS (\\S+))?$");
            static const QRegularExpression indexScan("^SCAN (\\S+)(?: AS (\\S+))? USING (?:COVERING )?INDEX ");
            auto m = scan.match(detail);
            if (!m.hasMatch() && !limit.match(r.sql).hasMatch()) m = indexScan.match(detail);
            if (!m.hasMatch()) continue;
            const QString t = TableOf(m.captured(1), r.sql);
            if (!t.isEmpty()) out << t + ": " + detail;
        } else {
            // "ALL" reads every row; "index" every entry of an index, which only a row limit
            // ends early.
            const QString type = q.value("type").toString();
            const bool all = type.compare("ALL", Qt::CaseInsensitive) == 0;
            const bool wholeIndex =
                type.compare("index", Qt::CaseInsensitive) == 0 && !limit.match(r.sql).hasMatch();
            if (!all && !wholeIndex) continue;
            const QString t = TableOf(q.value("table").toString(), r.sql);
            if (!t.isEmpty())
                out << t + ": type " + type + ", rows " + q.value("rows").toString() + ", " +
                           q.value("Extra").toString();
        }
    }
    return out;
}

}  // namespace trovela::test
