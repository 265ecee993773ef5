#include "goods/StockAtDate.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

namespace {

// ROUND(x, n) half away from zero on every engine: MySQL rounds a double to the even neighbour,
// so it rounds the exact decimal instead.
// The value is first moved away from zero by a millionth of its last place, as RoundTo does, so
// that 1.005 (stored as 1.00499…) rounds to 1.01.
QString RoundSql(const QString& expr, int n) {
    const QString bias = QString("0.%1%2").arg(QString(n + 5, '0')).arg(1);
    const QString biased =
        QString("(%1 + CASE WHEN %1 < 0 THEN -%2 ELSE %2 END)").arg(expr, bias);
    if (DM1 && DM1->Dialect() == SqlDialect::MySql)
        return QString("ROUND(CAST(%1 AS DECIMAL(24,10)), %2)").arg(biased).arg(n);
    return QString("ROUND(%1, %2)").arg(biased).arg(n);
}

QString TextParam(int size) {
    if (DM1 && DM1->Dialect() == SqlDialect::Firebird)
        return QString("CAST(? AS VARCHAR(%1))").arg(size);
    return "?";
}

}  // namespace

StockAtDateResult ComputeStockAtDate(const QString& day) {
    StockAtDateResult r;
    const bool perWarehouse = MultiWarehouse == "T";
    const QString il = RoundSql("COALESCE(s.il, 0)", 3);
    // Movements after the day, per code (and warehouse); lines without a direction are issues.
    const QString moves =
        QString("SELECT s.Kod AS k%1, SUM(CASE WHEN s.PR = 'P' THEN %2 ELSE 0 END) AS rp, "
                "SUM(CASE WHEN s.PR = 'P' THEN 0 ELSE %2 END) AS ri FROM %3 s "
                "WHERE s.Data > ? AND COALESCE(s.Anul, '') <> 'T' AND "
                "COALESCE(s.Typ, '') NOT IN ('PRO', 'VWE', 'VZA', 'RZA') AND "
                "(s.PR = 'P' OR s.PR = 'R' OR s.PR = '' OR s.PR IS NULL) "
                "GROUP BY s.Kod%4")
            .arg(perWarehouse ? ", s.Mag AS m" : "", il, Tab("spec"),
                 perWarehouse ? ", s.Mag" : "");
    const QString join = perWarehouse ? "m.k = t.Kod AND m.m = t.Mag" : "m.k = t.Kod";
    // Without several warehouses only the first warehouse row of a code gets a snapshot row.
    const QString firstRow =
        perWarehouse ? QString()
                     : QString(" AND COALESCE(t.Mag, '') = (SELECT MIN(COALESCE(t2.Mag, '')) FROM %1 t2 "
                               "WHERE t2.Kod = t.Kod AND COALESCE(t2.Anul, '') <> 'T' AND t2.TU = 'T')")
                           .arg(Tab("towary"));
    const QString insert =
        QString("INSERT INTO %1 (ID, Data, Mag, Kod, Nazw, ST, cz, cn, cb, Akt, Anul, Wers, UZ) "
                "SELECT %2, %3, t.Mag, t.Kod, t.Nazw, "
                "%4 - COALESCE(m.rp, 0) + COALESCE(m.ri, 0), %5, %6, %7, 'T', 'N', 0, %8 "
                "FROM %9 t LEFT JOIN (%10) m ON %11 "
                "WHERE COALESCE(t.Anul, '') <> 'T' AND t.TU = 'T'%12")
            .arg(Tab("towarydz"), Concat({"'D.'", TextParam(8), "'.'", "t.ID"}), TextParam(8),
                 RoundSql("COALESCE(t.STAN, 0)", 3), RoundSql("COALESCE(t.Cz, 0)", 2),
                 RoundSql("COALESCE(t.CN1, 0)", 2), RoundSql("COALESCE(t.CB1, 0)", 2),
                 TextParam(50), Tab("towary"))
            .arg(moves, join, firstRow);

    Transaction tx;
    if (!ExecSql("DELETE FROM " + Tab("towarydz") + " WHERE Data = ?", {day}) ||
        !ExecSql(insert, {day, day, CurrentUserAlias, day})) {
        r.error = LastExecError;
        return r;
    }
    r.rows = LastRowsAffected();
    if (!tx.Commit()) {
        r.error = LastExecError;
        return r;
    }
    r.ok = true;
    r.netValue = StockSnapshotNetValue(day);
    return r;
}

QStringList StockSnapshotDays() {
    QStringList days;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT DISTINCT Data FROM " + Tab("towarydz") + " ORDER BY Data DESC"))
        return days;
    for (; !ds.Eof(); ds.Next()) days << ds.Str("Data");
    return days;
}

double StockSnapshotNetValue(const QString& day) {
    // Σ Round2(cn × Round3(ST)), cn already kept at 2 decimals; summed here, rounding each term
    // the program's way.
    TDataSet ds;
    double sum = 0;
    if (!OpenQuery(ds, "SELECT ST, cn FROM " + Tab("towarydz") + " WHERE Data = ?", {day}))
        return 0;
    for (; !ds.Eof(); ds.Next())
        sum = RoundTo(2, sum + RoundTo(2, RoundTo(2, ds.Float("cn")) * RoundTo(3, ds.Float("ST"))));
    return sum;
}

}  // namespace trovela
