#include "core/tests/PlanReads.h"

#include <ibase.h>
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlResult>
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

// Firebird's two texts of a prepared statement's plan: the short one ("PLAN JOIN (S INDEX (X),
// T NATURAL)", a PLAN for each query of the statement) and the detailed one, a line for each step
// ("-> Table "FIRMASPEC" as "S" Full Scan", "-> Index "X" Range Scan (partial match: 1/2)").
// Firebird explains no statement: both are read from the handle of the statement as prepared.
struct FirebirdPlanTexts {
    QString plan;
    QString detail;
};

std::optional<FirebirdPlanTexts> FirebirdPlan(const QString& sql) {
    QSqlQuery q(DM1->Db());
    if (!q.prepare(sql)) return std::nullopt;
    const QVariant h = q.result()->handle();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_stmt_handle))) return std::nullopt;
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle*>(h.constData());
    const char items[] = {isc_info_sql_get_plan, isc_info_sql_explain_plan};
    QByteArray buffer(32000, '\0');
    ISC_STATUS_ARRAY status;
    if (isc_dsql_sql_info(status, &stmt, sizeof items, items, short(buffer.size()), buffer.data()))
        return std::nullopt;
    FirebirdPlanTexts out;
    for (int at = 0; at + 3 <= buffer.size() && buffer[at] != isc_info_end;) {
        const char item = buffer[at];
        const int length = int(isc_vax_integer(buffer.constData() + at + 1, 2));
        if (item != isc_info_sql_get_plan && item != isc_info_sql_explain_plan) return std::nullopt;
        if (at + 3 + length > buffer.size()) return std::nullopt;
        const QString text = QString::fromUtf8(buffer.constData() + at + 3, length).trimmed();
        (item == isc_info_sql_get_plan ? out.plan : out.detail) = text;
        at += 3 + length;
    }
    return out;
}

// The table an index of the open database belongs to (its name in capitals, as Firebird keeps
// it). Asked of each database anew: the keys' indexes are numbered in the order of their tables'
// making (RDB$PRIMARY5).
QString FirebirdIndexTable(const QString& index) {
    QSqlQuery q(DM1->Db());
    q.prepare("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?");
    q.addBindValue(index);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// The whole reads of watched tables in Firebird's detailed plan: a table's "Full Scan" reads every
// row; an index's "Full Scan" walks every entry of the index in its order (also where a bitmap of
// another index picks the rows it fetches), which only a row limit of the statement ends early.
// The short plan shows neither apart: "T ORDER X" is a walk of the whole index X as well as of a
// range of it.
QStringList FirebirdWholeReads(const FirebirdPlanTexts& texts, bool limited) {
    static const QRegularExpression table("Table \"([^\"]+)\"(?: as \"[^\"]+\")? Full Scan");
    static const QRegularExpression index("Index \"([^\"]+)\" Full Scan");
    auto watched = [](const QString& t) {
        return WatchedTables().contains(t, Qt::CaseInsensitive) ? t.toLower() : QString();
    };
    QStringList out;
    for (const QString& line : texts.detail.split('\n')) {
        QString t;
        if (const auto m = table.match(line); m.hasMatch())
            t = watched(m.captured(1));
        else if (const auto i = index.match(line); i.hasMatch() && !limited)
            t = watched(FirebirdIndexTable(i.captured(1)));
        if (!t.isEmpty()) out << t + ": " + line.trimmed() + " in " + texts.plan.simplified();
    }
    return out;
}

}  // namespace

const QStringList& WatchedTables() {
    static const QStringList t = {"firmaspec", "firmafaktury", "firmadok",  "firmatowary",
                                  "firmaklienci", "firmazakupy", "firmaplatn", "firmaplatny"};
    return t;
}

std::optional<QStringList> SqlitePlanSteps(const TRecordedStatement& r) {
    QSqlQuery q(DM1->Db());
    if (!q.prepare("EXPLAIN QUERY PLAN " + r.sql)) return std::nullopt;
    for (const QVariant& v : r.params) q.addBindValue(v);
    if (!q.exec()) return std::nullopt;
    QStringList steps;
    while (q.next()) steps << q.value(3).toString();
    return steps;
}

int StatementsReadingNoTableWhole(const QList<TRecordedStatement>& ran, const QString& containing) {
    int n = 0;
    for (const TRecordedStatement& st : ran) {
        if (!st.sql.contains(containing)) continue;
        ++n;
        const auto whole = WholeTableReads(st);
        if (!whole) ADD_FAILURE() << "not explained: " << st.sql.toStdString();
        else if (!whole->isEmpty())
            ADD_FAILURE() << st.sql.toStdString() << ": " << whole->join("; ").toStdString();
    }
    return n;
}

std::optional<QStringList> WholeTableReads(const TRecordedStatement& r) {
    static const QRegularExpression limit("\\b(?:LIMIT|TOP|FIRST|ROWS)\\b", QRegularExpression::CaseInsensitiveOption);
    if (DM1->Dialect() == SqlDialect::Firebird) {
        const std::optional<FirebirdPlanTexts> plan = FirebirdPlan(r.sql);
        if (!plan) return std::nullopt;
        return FirebirdWholeReads(*plan, limit.match(r.sql).hasMatch());
    }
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
