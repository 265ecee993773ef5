// The interest calculation over rate periods: the worked example, spans that cross rate changes,
// start or end on a change day, span years and leap years, checked against the days each rate
// gets; and the same results as a literal walk over the days for many random tables and spans.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "core/Dates.h"
#include "core/Values.h"
#include "dictionaries/Interest.h"

namespace trovela {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

// Builds a cache entry with only the fields these tests need. The percent is text with a decimal
// point, as in "11.5", and has to be read as a number by the calculation.
DictionaryEntry Rate(const QString& kind, const QString& start, const QString& f1) {
    DictionaryEntry e;
    e.Pole = kind;
    e.Nazw = start;
    e.F1 = f1;
    e.N1 = "0";
    return e;
}

// The cache as the session holds it (by start date) with the two seeded statutory rates, other
// settings around them, and a contractual table.
QList<DictionaryEntry> Cache() {
    // Starts ascend within each kind, though not over the whole list, so the kinds must be told
    // apart by `Pole`. The 12.345 is there to show the rounding of a rate to 12.35.
    return {Rate("MAG", "T", "0"),
            Rate("ODUS", "20051015", "11.5"),
            Rate("ODUM", "20080101", "10"),
            Rate("ODUS", "20081215", "13"),
            Rate("ODUM", "20080701", "12.345"),
            Rate("SV", "23%", "23")};
}

// The interest of the days each rate gets, as the rule states it.
double Expected(double amount, const QList<std::pair<double, int>>& daysAtRate) {
    // The parts are added unrounded and the sum is rounded once: 4.4110 + 5.6986 = 10.1096, which
    // gives 10.11.
    double sum = 0;
    for (const auto& [rate, days] : daysAtRate) sum += rate * amount / 100.0 / 365.0 * days;
    return VariantRound2(sum);
}

// The number of days after `from` up to and including `to`, which is also how the calculation
// counts a span. Both dates must be readable.
int Days(const QString& from, const QString& to) {
    return int(StoredDateToDate(from).date().daysTo(StoredDateToDate(to).date()));
}

TEST(InterestTest, DaysGoToTheRateInForceAfterItsStartDay) {
    // `daysAtRate` lists the percents and the days each should get; an empty list means no
    // interest.
    struct Case {
        const char* what;
        QString kind, from, to;
        double amount;
        QList<std::pair<double, int>> daysAtRate;
    };
    // Days are counted from the one after `from`. From 10 to 20 October 2005 the days 11 to 15
    // have no rate yet, so only 16 to 20 count: 5. From 1 December to 31 January the 13 % rate
    // gets 16 + 31 = 47. From 25 June to 5 July the old contractual rate still has 1 July, which
    // makes 5 + 1 = 6, and the new one has 4.
    const QList<Case> cases = {
        {"worked example", "ODUS", "20081201", "20081231", 1000, {{11.5, 14}, {13, 16}}},
        {"from the change day: it is not counted", "ODUS", "20081215", "20081220", 1000, {{13, 5}}},
        {"to the change day: still the old rate",
         "ODUS",
         "20081214",
         "20081215",
         1000,
         {{11.5, 1}}},
        {"one day either side of the change",
         "ODUS",
         "20081214",
         "20081216",
         1000,
         {{11.5, 1}, {13, 1}}},
        {"same day", "ODUS", "20081220", "20081220", 1000, {}},
        {"one day", "ODUS", "20081220", "20081221", 1000, {{13, 1}}},
        {"to before from", "ODUS", "20081221", "20081201", 1000, {}},
        {"ends on the earliest start", "ODUS", "20050101", "20051015", 1000, {}},
        {"begins before the earliest start", "ODUS", "20051010", "20051020", 1000, {{11.5, 5}}},
        {"spans years", "ODUS", "20081201", "20090131", 2500.5, {{11.5, 14}, {13, 47}}},
        {"a leap year has 366 days of 1/365", "ODUS", "20120101", "20130101", 1000, {{13, 366}}},
        {"across the 29th of February", "ODUS", "20120220", "20120305", 1000, {{13, 14}}},
        {"every rate of a long span",
         "ODUS",
         "20040101",
         "20100101",
         777.77,
         {{11.5, Days("20051015", "20081215")}, {13, Days("20081215", "20100101")}}},
        {"contractual table, rate shown to two decimals",
         "ODUM",
         "20080625",
         "20080705",
         1000,
         {{10, 6}, {12.35, 4}}},
        {"a table without rates", "ODUX", "20080101", "20090101", 1000, {}},
        {"an unreadable from date is the zero date",
         "ODUS",
         "2008AB01",
         "20081231",
         1000,
         {{11.5, Days("20051015", "20081215")}, {13, 16}}},
        {"an unreadable to date is the zero date", "ODUS", "20081201", "2008AB31", 1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(CalcInterest(Cache(), c.kind, c.from, c.to, c.amount),
                         Expected(c.amount, c.daysAtRate));
    }
    // Pinned as a plain number, so the worked example does not rest on the `Expected` helper.
    EXPECT_DOUBLE_EQ(CalcInterest(Cache(), "ODUS", "20081201", "20081231", 1000), 10.11);
}

// A date text that is not eight characters long is replaced by `today`, here with lengths 0 and
// 10. This differs from eight unreadable characters, which become the zero date in the cases
// above.
TEST(InterestTest, ADateOfAnotherLengthIsToday) {
    const QDate today(2008, 12, 31);
    EXPECT_DOUBLE_EQ(CalcInterest(Cache(), "ODUS", "20081201", "", 1000, today), 10.11);
    EXPECT_DOUBLE_EQ(CalcInterest(Cache(), "ODUS", "20081201", "2008-12-31", 1000, today), 10.11);
    // From becomes 31 December too, so the span has no days.
    EXPECT_DOUBLE_EQ(CalcInterest(Cache(), "ODUS", "", "20081231", 1000, today), 0);
}

// The order matters to whoever walks the list: the first period that starts before a day is the
// one in force.
TEST(InterestTest, WorkingListTakesTheTableLatestFirstWithRatesAsShown) {
    const QList<RatePeriod> periods = RatePeriodsOf(Cache(), "ODUM");
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(S(periods[0].start), "20080701");
    EXPECT_DOUBLE_EQ(periods[0].rate, 12.35);
    EXPECT_EQ(S(periods[1].start), "20080101");
    EXPECT_DOUBLE_EQ(periods[1].rate, 10);
}

// The rule word for word: every day from From + 1 to To, given to the first entry of the list
// whose start text is below the day's text.
double DayByDay(const QList<DictionaryEntry>& cache, const QString& kind, const QString& from,
                const QString& to, double amount, const QDate& today) {
    // A copy of its own, because the walk counts the days in its entries.
    QList<RatePeriod> periods = RatePeriodsOf(cache, kind);
    if (periods.isEmpty()) return 0;
    const QDate last = InterestDate(to, today);
    // Starting at From + 1 leaves out the first day. When To is not later than From the loop does
    // not run and the result is 0.
    for (QDate day = InterestDate(from, today).addDays(1); day <= last; day = day.addDays(1)) {
        const QString text = DateToStoredText(day);
        for (RatePeriod& p : periods) {
            // Compared as text, which for eight-digit dates is the order of the calendar. The test
            // is strict, so a rate's start day still goes to the older rate. An odd start is
            // compared the same way: "" is below every day, while "ABC" is above them all and
            // never gets one.
            if (p.start < text) {
                ++p.days;
                // Only the first match gets the day; a day before every start is given to no rate.
                break;
            }
        }
    }
    return InterestOfPeriods(periods, amount);
}

TEST(InterestTest, SameAsWalkingTheDaysForAnyTableAndSpan) {
    // The fixed seed gives the same tables and spans on every run, so a failing round can be
    // repeated.
    QRandomGenerator rng(4120);
    // Empty, too short, a thirteenth month, seven digits and letters, next to a real leap day.
    const QStringList oddStarts = {"", "2008", "20081315", "2008121", "ABC", "20080229"};
    const QDate base(2006, 1, 1);
    // `bounded` leaves out its upper limit, so the days run from 1 January 2006 to about the
    // middle of 2012.
    auto randomDate = [&] { return DateToStoredText(base.addDays(rng.bounded(2400))); };
    for (int round = 0; round < 300; ++round) {
        QList<DictionaryEntry> cache;
        // From 0 to 7 entries, so tables with no rates occur as well.
        const int n = rng.bounded(8);
        for (int i = 0; i < n; ++i) {
            const QString start =
                rng.bounded(6) == 0 ? oddStarts[rng.bounded(oddStarts.size())] : randomDate();
            cache << Rate(rng.bounded(4) == 0 ? "ODUM" : "ODUS", start,
                          QString::number(rng.bounded(2500) / 100.0));
        }
        // Now and then an entry is repeated, which gives two rates with the same start.
        if (rng.bounded(3) == 0 && !cache.isEmpty()) cache << cache[rng.bounded(cache.size())];
        const QString from = randomDate();
        // One span in ten is empty; the others run from 100 days back to 999 days ahead, so some
        // end before they begin.
        const QString to =
            rng.bounded(10) == 0
                ? from
                : DateToStoredText(StoredDateToDate(from).date().addDays(rng.bounded(1100) - 100));
        const double amount = rng.bounded(10000000) / 100.0;
        SCOPED_TRACE(S(QString("round %1: %2 .. %3").arg(round).arg(from, to)));
        // Both dates always have eight characters here, so today's date does not affect the
        // result.
        EXPECT_DOUBLE_EQ(CalcInterest(cache, "ODUS", from, to, amount),
                         DayByDay(cache, "ODUS", from, to, amount, QDate::currentDate()));
    }
}

// Swapping the dates gives the same count, and an empty text stands for `today`: from 20 February
// to 1 March 2024 there are 10 days, the 29th included.
TEST(InterestTest, DelayDaysAreWithoutSign) {
    const QDate today(2024, 3, 1);
    EXPECT_EQ(DaysBetweenStored("20240110", "20240101", today), 9);
    EXPECT_EQ(DaysBetweenStored("20240101", "20240110", today), 9);
    EXPECT_EQ(DaysBetweenStored("20240220", "", today), 10);
}

}  // namespace
}  // namespace trovela
