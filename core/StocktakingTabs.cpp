/*
 * Builds SQL text only and runs nothing. The per-letter comparisons become the branches of one
 * CASE expression. The UPDATE uses that CASE twice, to set the letter and to pass over rows that
 * already hold it.
 */
#include "core/StocktakingTabs.h"

#include <QRegularExpression>

namespace trovela {

namespace {

// An expression as an operand: a column's name as it is, anything else in brackets.
QString Operand(const QString& e) {
    // Brackets keep a compound expression whole: a - b subtracted from k must become k - (a - b).
    static const QRegularExpression name("^[A-Za-z_][A-Za-z0-9_.]*$");
    return name.match(e).hasMatch() ? e : "(" + e + ")";
}

}  // namespace

QString StocktakingTabComparison(char letter, const QString& sp, const QString& ka) {
    const QString s = Operand(sp), k = Operand(ka);
    const QString rs = "ROUND(" + s + ", 3)", rk = "ROUND(" + k + ", 3)";
    switch (letter) {
        case 'N':
            // With 5.0004 against 5 the gap is under 0.01 and both round to 5.000, so this fails
            // and 'Z' holds; 5.001 against 5 passes through the rounded test.
            return s + " > " + k + " AND (" + s + " - " + k + " >= 0.01 OR " + rs + " > " + rk +
                   ")";
        case 'B':
            return s + " < " + k + " AND (" + k + " - " + s + " >= 0.01 OR " + rs + " < " + rk +
                   ")";
        case 'Z':
            return "(" + s + " = " + k + " OR (" + s + " - " + k + " > -0.01 AND " + s + " - " + k +
                   " < 0.01 AND " + rs + " = " + rk + "))";
        default:
            break;
    }
    return {};
}

QString StocktakingTabLetterSql(const QString& sp, const QString& ka) {
    QString out = "CASE";
    for (const char letter : {'N', 'B', 'Z'})
        out += " WHEN " + StocktakingTabComparison(letter, sp, ka) + " THEN '" + letter + "'";
    // A NULL quantity makes every WHEN unknown rather than true, so the row falls through to 'I'.
    return out + " ELSE 'I' END";
}

QString StocktakingTabsSetSql(const QString& table) {
    const QString letter = StocktakingTabLetterSql();
    // NULL <> letter is never true in SQL, so unset rows need their own test.
    return "UPDATE " + table + " SET Zakl = " + letter +
           " WHERE ID <> DoID AND (Zakl IS NULL OR Zakl <> " + letter + ")";
}

}  // namespace trovela
