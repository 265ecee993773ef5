#include "core/SqlRounding.h"

namespace trovela {

namespace {

// The scale of the last place as a double literal, as RoundTo scales.
QString ScaleOf(int decimals) {
    switch (decimals) {
        case 1: return QStringLiteral("1e1");
        case 2: return QStringLiteral("1e2");
        case 3: return QStringLiteral("1e3");
        case 4: return QStringLiteral("1e4");
        case 6: return QStringLiteral("1e6");
        default: return QStringLiteral("1e0");
    }
}

}  // namespace

QString WholeSql(const QString& x, SqlDialect d) {
    return d == SqlDialect::SQLite ? "CAST(" + x + " AS INTEGER)" : "FLOOR(" + x + ")";
}

QString RoundedUnitsSql(const QString& e, int decimals, SqlDialect d) {
    // SQLite has the program's own rounding installed on its connections (SqliteFunctions.h),
    // which reads e once where the written-out form reads it twice.
    if (d == SqlDialect::SQLite) return "round_units(" + e + ", " + QString::number(decimals) + ")";
    const QString s = ScaleOf(decimals);
    return "(CASE WHEN " + e + " < 0 THEN -" + WholeSql("-(" + e + ") * " + s + " + 5.00001e-1", d) + " ELSE " +
           WholeSql("(" + e + ") * " + s + " + 5.00001e-1", d) + " END)";
}

QString RoundedSql(const QString& e, int decimals, SqlDialect d) {
    if (d == SqlDialect::SQLite) return "round_half_up(" + e + ", " + QString::number(decimals) + ")";
    return "(" + RoundedUnitsSql(e, decimals, d) + " / " + ScaleOf(decimals) + ")";
}

QString LineAmountGroszeSql(const QString& price, const QString& quantity, int priceDecimals, SqlDialect d) {
    if (d == SqlDialect::SQLite)
        return "line_grosze(" + price + ", " + quantity + ", " + QString::number(priceDecimals) + ")";
    return RoundedUnitsSql(RoundedSql("COALESCE(" + price + ", 0)", priceDecimals, d) + " * " +
                               RoundedSql("COALESCE(" + quantity + ", 0)", 3, d),
                           2, d);
}

}  // namespace trovela
