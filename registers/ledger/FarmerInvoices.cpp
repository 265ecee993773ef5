#include "registers/ledger/FarmerInvoices.h"

#include <QList>

#include "core/Db.h"
#include "core/Globals.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

namespace {
bool Fail(QString* error, const QString& text = {}) {
    if (error) *error = text.isEmpty() ? LastExecError : text;
    return false;
}

// " FROM dok WHERE ..." of the list: the live VRR documents, of the alias when given.
QString ListFrom(const QString& alias, QVariantList& params) {
    QString from = " FROM " + Tab("dok") + " WHERE Typ = 'VRR' AND Anul <> 'T'";
    if (!alias.isEmpty()) {
        from += " AND Alias = ?";
        params << alias;
    }
    return from;
}

QString OrderBy(const QList<TOrderKey>& keys) {
    QStringList terms;
    for (const TOrderKey& k : keys) terms << k.column + (k.desc ? " DESC" : "");
    return " ORDER BY " + terms.join(", ");
}

}  // namespace

QString FarmerInvoiceSortField(int sort) {
    return sort == 1 ? QStringLiteral("NrR") : sort == 2 ? QStringLiteral("Alias") : QStringLiteral("DWy");
}

QList<TOrderKey> FarmerInvoiceOrder(int sort) {
    if (sort == 1)
        return {{"Rej"}, {"Rok", true}, {"Mc", true}, {"Nr", true}, {"ID", true}};
    if (sort == 2) return {{"Alias"}, {"ID", true}};
    return {{"DWy", true}, {"ID", true}};
}

TFarmerInvoiceQuery FarmerInvoiceListQuery(int sort, const QString& alias) {
    TFarmerInvoiceQuery q;
    const QString from = ListFrom(alias, q.params);
    q.sql = "SELECT ID, Typ, DWy, NrR, Alias, Wart, RejZS, RejPRO, UZ, IDk" + from +
            OrderBy(FarmerInvoiceOrder(sort));
    return q;
}

TFarmerInvoiceMatch FirstFarmerInvoiceMatch(int sort, const QString& alias, const QString& text) {
    TFarmerInvoiceMatch m;
    if (text.isEmpty()) return m;
    const QList<TOrderKey> keys = FarmerInvoiceOrder(sort);
    const QString field = FarmerInvoiceSortField(sort);
    QVariantList listParams;
    const QString from = ListFrom(alias, listParams);
    QVariantList p = listParams;
    // SQLite compares texts by their bytes: the range of the texts that begin with the typed one
    // holds exactly the matches, read down the field's index. On the other engines, of the rows
    // that begin with the text ignoring case, the first that begins with it as typed.
    QString match;
    if (DialectOfTag(0) == SqlDialect::SQLite) {
        match = " AND " + PrefixRangeSql(field, text, p);
    } else {
        match = " AND " + LikeCI(field);
        p << LikePattern(text, LikeMode::StartsWith);
    }
    QStringList columns;
    for (const TOrderKey& k : keys) columns << k.column;
    if (!columns.contains(field, Qt::CaseInsensitive)) columns << field;
    QVariantList values;
    const auto firstOf = [&](const QString& sql, const QVariantList& params) {
        TDataSet ds;
        if (!OpenQuery(ds, sql, params)) return false;
        for (; !ds.Eof(); ds.Next()) {
            if (!ds.Str(field).startsWith(text, Qt::CaseSensitive)) continue;
            for (int i = 0; i < keys.size(); ++i) values << ds.Field(i);
            m.id = ds.Str("ID");
            break;
        }
        return true;
    };
    // A short text that many invoices begin with (their register's letters) matches among the
    // first rows of an order led by another column: those rows are read down the order's index
    // and tested, at most kNearRows of them, instead of every match read and sorted; a text that
    // none of them begins with is sought among its matches.
    constexpr int kNearRows = 1000;
    if (DialectOfTag(0) == SqlDialect::SQLite &&
        keys.first().column.compare(field, Qt::CaseInsensitive) != 0) {
        QVariantList np = listParams;
        np << kNearRows;
        QVariantList rp;
        const QString range = PrefixRangeSql(field, text, rp);
        np << rp;
        if (!firstOf("SELECT " + columns.join(", ") + " FROM (SELECT " + columns.join(", ") + from +
                         OrderBy(keys) + " LIMIT ?) n WHERE " + range + OrderBy(keys) + " LIMIT 1",
                     np))
            return m;
    }
    if (m.id.isEmpty() &&
        !firstOf("SELECT TOP 1000 " + columns.join(", ") + from + match + OrderBy(keys), p))
        return m;
    if (m.id.isEmpty()) return m;
    // The rows before it counted term by term of the seek, each term one range of the order's
    // index, which carries the cancelled mark: the count reads those ranges of the index alone
    // (the terms joined by OR walk every invoice of the list).
    QStringList counts;
    QVariantList cp;
    for (const auto& [term, termValues] : SeekTerms(keys, values, m.id, TSeek::Before, true)) {
        counts << "SELECT COUNT(*) AS n" + from + " AND " + term;
        cp << listParams << termValues;
    }
    const QVariant before = QueryValue("SELECT SUM(n) FROM (" + counts.join(" UNION ALL ") + ") c", cp);
    if (!before.isValid()) return {};
    m.position = before.toLongLong();
    return m;
}

TFarmerInvoiceQuery FarmerInvoiceLinesQuery(const QString& id) {
    return {"SELECT ID, Kod, Nazw, il, JM, CN, NVat, CB FROM " + Tab("spec") +
                " WHERE (IDf = ? OR (IDwz >= ? AND IDwz <= ?)) AND Anul <> 'T' ORDER BY ID",
            {id, id, id}};
}

bool DeleteFarmerInvoice(const QString& id, QString* error) {
    if (RestrictedUser) return Fail(error, "Nie masz uprawnień");
    if (id.isEmpty()) return false;
    Transaction tx;
    if (!tx.Started()) return Fail(error);
    QList<TSalesLine> lines;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> 'T'", {id}))
            return Fail(error);
        for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    }
    for (const TSalesLine& l : lines)
        if (!PostLineStock(l, -1)) return Fail(error);
    if (!ExecSql("UPDATE " + Tab("spec") + " SET Anul = 'T', Akt = 'T' WHERE IDf = ? AND Anul <> 'T'", {id}) ||
        !ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDf = ? AND Wers = 0", {id}) ||
        !UpdateRows("dok", {{"Anul", QString("T")}, {"Akt", QString("T")}}, "ID = ? AND Typ = 'VRR'", {id}) ||
        !ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Typ = 'VRR' AND Wers = 0", {id}) ||
        !tx.Commit())
        return Fail(error);
    return true;
}

}  // namespace trovela
