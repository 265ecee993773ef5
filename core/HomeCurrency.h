#pragma once
// Amounts of documents in a foreign currency brought to the home currency. A rate is quoted for
// the currency's units (`przel`, "za ile": 100 for HUF and JPY), so an amount is
// ToHomeCurrency(amount, rate, units) (core/Values.h): amount × rate / units. These helpers read
// the units as a document stores them and give the same conversion to the readers that sum
// documents in the database.
#include <QString>
#include <cmath>

namespace trovela {

// The units a document's rate is quoted for as stored with it: a whole number of at least 1; an
// old row's 0, empty or unreadable value counts as 1.
inline int RateUnits(double stored) {
    if (!std::isfinite(stored) || stored < 1.0 || stored > 1000000.0) return 1;
    return int(std::llround(stored));
}

// RatePerUnit as an SQL expression over a row's rate and units columns ("Kurs", "przel"): the
// rate at 4 decimals, none or 0 counting as 1, divided by the units, none or below 1 counting as
// 1.
inline QString RatePerUnitSql(const QString& rate, const QString& units) {
    return "((CASE WHEN " + rate + " IS NULL OR ROUND(" + rate + ", 4) = 0 THEN 1.0 ELSE ROUND(" +
           rate + ", 4) END) / (CASE WHEN " + units + " IS NULL OR " + units +
           " < 1 THEN 1.0 ELSE " + units + " END))";
}

}  // namespace trovela
