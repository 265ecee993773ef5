#pragma once
// The tabs of a stocktaking's lines (`inwent`) by their counted (Sp) and book (Ka) quantities at
// 3 decimals, each named by its letter as the line's column Zakl and the header's count columns
// name it: 'N' a surplus (counted above the book quantity), 'B' a shortage (below it), 'Z' the
// quantities agree, 'I' none of the three (a quantity missing).
#include <QString>

namespace trovela {

// The comparison of the tab of the letter ('N', 'B' or 'Z') on the quantities sp and ka (SQL
// expressions, the line's columns unless told). The quantities are compared plainly first,
// rounded only for the lines less than a hundredth from their book quantity (rounding keeps the
// order and moves a quantity by half a thousandth at most).
QString StocktakingTabComparison(char letter, const QString& sp = QStringLiteral("Sp"),
                                 const QString& ka = QStringLiteral("Ka"));

// The letter of the line's tab on the quantities sp and ka, from the three comparisons: what every
// writer of a line's quantities stores in its Zakl, in the statement that writes them.
QString StocktakingTabLetterSql(const QString& sp = QStringLiteral("Sp"),
                                const QString& ka = QStringLiteral("Ka"));

// The statement that sets the tab of the lines of the table (its physical name) where it is not
// that of their quantities (lines of before, or written by hand); a condition may be added
// (" AND ...").
QString StocktakingTabsSetSql(const QString& table);

}  // namespace trovela
