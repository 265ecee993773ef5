#include "dictionaries/Interest.h"

#include <algorithm>
#include <cstdlib>

#include "core/Dates.h"
#include "core/Values.h"

namespace trovela {

namespace {

// The date an unreadable stored date stands for.
const QDate kZeroDate(1899, 12, 30);

// "yyyyMMdd" of a day, as DateToStoredText writes it (years 0 to 9999), without the cost of a
// formatted text.
QString DayText(const QDate& d) {
    int y = d.year(), m = d.month(), day = d.day();
    char16_t t[8];
    for (int i = 3; i >= 0; --i, y /= 10) t[i] = char16_t(u'0' + y % 10);
    t[4] = char16_t(u'0' + m / 10);
    t[5] = char16_t(u'0' + m % 10);
    t[6] = char16_t(u'0' + day / 10);
    t[7] = char16_t(u'0' + day % 10);
    return QString(reinterpret_cast<const QChar*>(t), 8);
}

// The day an 8-digit "yyyyMMdd" text names; invalid for any other text.
QDate DateOfText(const QString& text) {
    if (text.size() != 8) return {};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') return {};
        v[i] = c - u'0';
    }
    return QDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

// The day of a stored date; the zero date when it cannot be read.
QDate DateOrZero(const QString& stored) {
    if (const QDate d = DateOfText(stored); d.isValid()) return d;
    const QDateTime d = StoredDateToDate(stored);
    return d.isValid() ? d.date() : kZeroDate;
}

// The first day of [lo, hi] whose stored text is greater than the text; hi + 1 when none is.
// Stored date texts grow with the date, so the days above a text form one run at the end: for a
// text that is itself a date it starts the day after, for any other text it is searched for.
QDate FirstDayAbove(const QString& text, const QDate& lo, const QDate& hi) {
    const QDate after = hi.addDays(1);
    if (const QDate d = DateOfText(text); d.isValid()) return std::clamp(d.addDays(1), lo, after);
    qint64 a = lo.toJulianDay(), b = after.toJulianDay();  // the answer is in [a, b]
    while (a < b) {
        const qint64 mid = a + (b - a) / 2;
        if (DayText(QDate::fromJulianDay(mid)) > text)
            b = mid;
        else
            a = mid + 1;
    }
    return QDate::fromJulianDay(a);
}

}  // namespace

QList<RatePeriod> RatePeriodsOf(const QList<DictionaryEntry>& cache, const QString& kind) {
    QList<RatePeriod> periods;
    for (const DictionaryEntry& e : cache) {
        if (e.Pole != kind) continue;
        RatePeriod p;
        p.start = e.Nazw;
        // As FormatAmount shows it (two decimals) and VariantToFloat reads it back; the cache
        // writes numbers with a "." decimal mark, which the plain conversion reads.
        bool ok = false;
        const double f1 = e.F1.toDouble(&ok);
        p.rate = RoundTo(2, ok ? f1 : VariantToFloat(e.F1));
        periods.append(p);
    }
    std::reverse(periods.begin(), periods.end());  // each put at the top: the latest first
    return periods;
}

QDate InterestDate(const QString& stored, const QDate& today) {
    if (stored.size() == 8) return DateOrZero(stored);
    return today.isValid() ? today : QDate::currentDate();
}

void CountPeriodDays(QList<RatePeriod>& periods, const QDate& from, const QDate& to) {
    for (RatePeriod& p : periods) p.days = 0;
    const QDate first = from.addDays(1);
    if (!first.isValid() || !to.isValid() || to < first) return;
    // A day goes to the first period whose start text is below the day's text, so a period keeps
    // the days above its own start and not above the start of any period before it.
    QDate bound = to.addDays(1);  // the days of the periods so far start here
    for (RatePeriod& p : periods) {
        const QDate above = FirstDayAbove(p.start, first, to);
        if (above < bound) {
            p.days = int(above.daysTo(bound));
            bound = above;
        }
    }
}

double InterestOfPeriods(const QList<RatePeriod>& periods, double amount) {
    double sum = 0;
    for (const RatePeriod& p : periods) {
        const double daily = p.rate * amount / 100.0 / 365.0;
        sum += daily * p.days;
    }
    return VariantRound2(sum);
}

double CalcInterest(const QList<DictionaryEntry>& cache, const QString& kind,
                    const QString& dateFrom, const QString& dateTo, double amount,
                    const QDate& today) {
    QList<RatePeriod> periods = RatePeriodsOf(cache, kind);
    if (periods.isEmpty()) return 0;
    CountPeriodDays(periods, InterestDate(dateFrom, today), InterestDate(dateTo, today));
    return InterestOfPeriods(periods, amount);
}

int DaysBetweenStored(const QString& first, const QString& second, const QDate& today) {
    auto dateOf = [&](const QString& s) {
        if (!s.trimmed().isEmpty()) return DateOrZero(s);
        return today.isValid() ? today : QDate::currentDate();
    };
    return int(std::llabs(dateOf(first).daysTo(dateOf(second))));
}

}  // namespace trovela
