#include "core/SqlRounding.h"

namespace trovela {

namespace {

// The power of ten of RoundTo's last place.
int ScaleExponent(int decimals) {
    switch (decimals) {
        case 1: case 2: case 3: case 4: case 6: return decimals;
        default: return 0;
    }
}

// The scale as a double literal.
QString ScaleOf(int decimals) { return "1e" + QString::number(ScaleExponent(decimals)); }

}  // namespace

double RoundingScale(int decimals) {
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    return powers[ScaleExponent(decimals)];
}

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
