#pragma once
// Interest for late payment over the firm's rate tables, without the database: the rate periods
// of one table as the session cache holds them, and the interest on an amount between two dates.
//
// A rate is valid from the day after its start date until the start date of the next rate. The
// days of a span are From + 1 through To (From itself never counts, To does). Each day belongs to
// the first period of the working list whose start date text is smaller than the day's stored
// text; the list holds the latest start date first. The interest is computed per period (its days
// counted at once, not one by one): rate x amount / 100 / 365 per day, 365 days in every year,
// summed and rounded to two decimals.
#include <QDate>
#include <QList>
#include <QString>

#include "shell/Tdane.h"

namespace trovela {

// The rate table keys in `defs.Pole`.
inline constexpr char StatutoryRateKind[] = "ODUS";    // "Ustawowe"
inline constexpr char ContractualRateKind[] = "ODUM";  // "Umowne"

// One entry of the working list.
struct RatePeriod {
    QString start;    // first day of validity, "yyyyMMdd" as stored (compared as text)
    double rate = 0;  // annual percent, as shown: two decimals
    int days = 0;     // days of the span that fall in the period
};

// The working list of the table: every cached row of the kind, in cache order, each put at the
// top, so that the latest start date comes first. The rate is the cached F1 as FormatAmount shows
// it, read back.
QList<RatePeriod> RatePeriodsOf(const QList<DictionaryEntry>& cache, const QString& kind);

// The date a stored text stands for in the calculation: an 8-character text is read as
// "yyyyMMdd" (an unreadable one is the zero date, 30 December 1899); any other text is today.
// Here and below an invalid `today` stands for the current date.
QDate InterestDate(const QString& stored, const QDate& today);

// Gives every period its days of the span From + 1 .. To (none when To is before From + 1).
void CountPeriodDays(QList<RatePeriod>& periods, const QDate& from, const QDate& to);

// The sum over the periods of rate x amount / 100 / 365 x days, rounded to two decimals.
double InterestOfPeriods(const QList<RatePeriod>& periods, double amount);

// The interest on the amount from dateFrom to dateTo ("yyyyMMdd"; any other length is today)
// after the rate table of the kind in the cache; 0 when the table has no rate.
double CalcInterest(const QList<DictionaryEntry>& cache, const QString& kind,
                    const QString& dateFrom, const QString& dateTo, double amount,
                    const QDate& today = {});

// Whole days between two stored dates, without sign (an empty text is today, an unreadable one
// the zero date): the delay column of the calculator.
int DaysBetweenStored(const QString& first, const QString& second, const QDate& today = {});

}  // namespace trovela
