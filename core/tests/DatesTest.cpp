// Stored dates, their display forms, overdue days and the date macros of service names.
#include <gtest/gtest.h>

#include "core/Dates.h"

namespace trovela {
namespace {

// Builds inputs that lie a set number of days from today, so the cases that depend on the current
// date hold on whatever day they run.
QString Stored(const QDate& d) { return d.toString("yyyyMMdd"); }

TEST(StoredDates, TodayAndNowTexts) {
    // The current date is read before and after the calls under test: a run that crosses midnight
    // may see either day, so the results are held between the two instead of to one value.
    const QDate before = QDate::currentDate();
    const QDate today = QDate::fromString(TodayText(), "yyyyMMdd");
    const QDateTime now = QDateTime::fromString(NowStampText(), "yyyyMMddHHmmss");
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(today >= before && today <= after);
    // Parsing with the full fourteen-digit pattern is itself the check of the stamp's form; a text
    // of another length or with separators gives an invalid value and ends the test here.
    ASSERT_TRUE(now.isValid());
    EXPECT_TRUE(now.date() >= before && now.date() <= after);
}

TEST(StoredDateToDate, ReadsDaysMonthsAndStampsAndGivesTheZeroDateForRubbish) {
    struct Case {
        const char* text;
        QDate expected;  // invalid: the zero date
    };
    // Spaces at the ends are dropped, a six-digit month reads as its first day, and a stamp loses
    // its time. A day that does not exist is refused, not rolled over: 20230229 does not become 1
    // March. Seven digits fit none of the forms.
    const Case cases[] = {
        {"20240229", QDate(2024, 2, 29)},
        {"202403", QDate(2024, 3, 1)},
        {"20240315143000", QDate(2024, 3, 15)},
        {" 20240101 ", QDate(2024, 1, 1)},
        {"20230229", QDate()},
        {"20241301", QDate()},
        {"2024-1-1", QDate()},
        {"2024031", QDate()},
        {"abc", QDate()},
    };
    for (const Case& c : cases) {
        const QDateTime dt = StoredDateToDate(c.text);
        // Validity is compared first, because the date and midnight checks below mean something
        // only for a readable text.
        EXPECT_EQ(c.expected.isValid(), dt.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(c.expected, dt.date()) << c.text;
            EXPECT_EQ(QTime(0, 0), dt.time()) << c.text;
        }
        // Both readers must agree on every case, the unreadable ones included.
        EXPECT_EQ(dt, StoredDateToDate2(c.text)) << c.text;
    }
}

TEST(StoredDateToDate, BlankTextGivesNow) {
    const QDateTime before = QDateTime::currentDateTime();
    // Blank text means the current moment, unlike rubbish, which gives an invalid value; spaces
    // alone count as blank.
    const QDateTime blank = StoredDateToDate("   ");
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, blank);
    EXPECT_LE(blank, after);
}

TEST(StoredTimeToTime, TimeOfDayOnTheFirstOfJanuary2000) {
    const QDateTime t = StoredTimeToTime("1430");
    // The result carries one second and one millisecond besides the hour and minute, so a
    // comparison with plain 14:30 would fail.
    EXPECT_EQ(QDateTime(QDate(2000, 1, 1), QTime(14, 30, 1, 1)), t);
    // Text after the first four digits is ignored. Four characters are not enough by themselves:
    // "9:30" is refused below, as is the hour 24.
    EXPECT_EQ(QTime(9, 5, 1, 1), StoredTimeToTime("0905xx").time());
    EXPECT_FALSE(StoredTimeToTime("2460").isValid());
    EXPECT_FALSE(StoredTimeToTime("9:30").isValid());
    EXPECT_FALSE(StoredTimeToTime("12").isValid());
    // Empty text gives a current date, not 1 January 2000; the bound of yesterday is enough to
    // tell the two apart.
    EXPECT_GE(StoredTimeToTime("").date(), QDate::currentDate().addDays(-1));
}

TEST(StoredDates, ToTextAndBack) {
    EXPECT_EQ("20240105", DateToStoredText(QDate(2024, 1, 5)));
    EXPECT_EQ("20240105", DateToStoredText(QDateTime(QDate(2024, 1, 5), QTime(23, 59))));
    // An invalid date is stored as empty text, both as a date and as a date with time.
    EXPECT_EQ("", DateToStoredText(QDate()));
    EXPECT_EQ("", DateToStoredText(QDateTime()));
    EXPECT_EQ("20240105", StoredDateOrToday("20240105"));
    const QString today = TodayText();
    // Only a text of exactly eight characters is kept here. The trailing space in the last case
    // makes nine, so it gives today, although StoredDateToDate accepts spaces around a date.
    EXPECT_EQ(today, StoredDateOrToday(""));
    EXPECT_EQ(today, StoredDateOrToday("2024010"));
    EXPECT_EQ(today, StoredDateOrToday("20240105 "));
}

TEST(StoredDateDisplay, CutTextsAndPolishMonthAbbreviations) {
    EXPECT_EQ("05.01.2024", StoredDateToText("20240105", "."));
    EXPECT_EQ("05-01-2024", StoredDateToText("20240105120000", "-"));
    EXPECT_EQ("", StoredDateToText("", "."));
    EXPECT_EQ("01 sty 2024", StoredDateToLongText("20240101"));
    EXPECT_EQ("31 paź 2023", StoredDateToLongText("20231031"));
    EXPECT_EQ("15 gru 2023", StoredDateToLongText("20231215093000"));
    EXPECT_EQ("", StoredDateToLongText(""));
    // Three spaces part the date from the time, and seconds are left out; a text without a time
    // gives the date alone, with no trailing spaces.
    EXPECT_EQ("15 lip 2009   09:45", StoredStampToLongText("200907150945"));
    EXPECT_EQ("15 lip 2009   09:45", StoredStampToLongText("20090715094512"));
    EXPECT_EQ("15 lip 2009", StoredStampToLongText("20090715"));
    EXPECT_EQ("", StoredStampToLongText(""));
}

TEST(FormatStoredDate, TheThreeSaleDateForms) {
    // Form 0 is numeric, 1 is month and year, and 2 is the long form, which ignores the separator.
    // An unlisted form such as 7 falls back to the numeric one.
    EXPECT_EQ("15.07.2009", FormatStoredDate("20090715", 0, "."));
    EXPECT_EQ("lip.2009", FormatStoredDate("20090715", 1, "."));
    EXPECT_EQ("15 lip 2009", FormatStoredDate("20090715", 2, "."));
    EXPECT_EQ("15/07/2009", FormatStoredDate("20090715", 7, "/"));
    EXPECT_EQ("", FormatStoredDate("", 2, "."));
}

TEST(MonthNames, AbbreviationsFullNamesAndLists) {
    const char* abbrevs[] = {"sty", "lut", "mar", "kwi", "maj", "cze",
                             "lip", "sie", "wrz", "paź", "lis", "gru"};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(abbrevs[m - 1], MonthAbbrev(m)) << m;
    // Month numbers run from 1 to 12; one outside that range gives empty text.
    EXPECT_EQ("", MonthAbbrev(0));
    EXPECT_EQ("", MonthAbbrev(13));
    EXPECT_EQ("Styczeń", MonthName(1));
    EXPECT_EQ("Październik", MonthName(10));
    EXPECT_EQ("Grudzień", MonthName(12));
    EXPECT_EQ("", MonthName(13));
    ASSERT_EQ(12, MonthNamesCapital().size());
    EXPECT_EQ("Pażdziernik", MonthNamesCapital()[9]);
    ASSERT_EQ(12, MonthNamesLower().size());
    EXPECT_EQ("styczeń", MonthNamesLower().first());
    EXPECT_EQ("grudzień", MonthNamesLower().last());
}

TEST(MonthBounds, FirstAndLastDays) {
    EXPECT_EQ(QDate(2024, 2, 1), FirstDayOfMonth(QDate(2024, 2, 17)));
    EXPECT_EQ(QDate(2024, 2, 29), LastDayOfMonth(QDate(2024, 2, 17)));
    EXPECT_EQ(QDate(2023, 2, 28), LastDayOfMonth(QDate(2023, 2, 1)));
    // December is the edge case: its last day must stay in the same year.
    EXPECT_EQ(QDate(2023, 12, 31), LastDayOfMonth(QDate(2023, 12, 31)));
    EXPECT_EQ(QDate(2024, 1, 1), FirstDayOfYear(QDate(2024, 7, 4)));
    EXPECT_EQ(QDate(2024, 12, 31), LastDayOfYear(QDate(2024, 7, 4)));
    EXPECT_FALSE(LastDayOfMonth(QDate()).isValid());
}

// With a payment date the days run from the due date to it: 10 to 25 January is 15. Without one
// they run to today. A negative count gives 0, and so does a paid amount that matches the value.
TEST(DaysOverdue, CountsOnlyWhileSomethingIsUnpaid) {
    const QDate today = QDate::currentDate();
    struct Case {
        QString due, paid;
        double paidAmount, value;
        int expected;
    };
    const Case cases[] = {
        {"20240110", "20240125", 50, 100, 15},         // paid in part, late
        {"20240110", "20240105", 50, 100, 0},          // paid in part, in time
        {"20240110", "20240125", 100, 100, 0},         // paid in full
        {"20240110", "20240125", 100.001, 100, 0},     // equal to the grosz
        {Stored(today.addDays(-10)), "", 0, 100, 10},  // not paid, overdue
        {Stored(today.addDays(5)), "", 0, 100, 0},     // not paid, not yet due
        {"", "20240125", 0, 100, 0},                   // no due date
        {"2024011", "20240125", 0, 100, 0},            // unreadable due date
        {"20240110", "20240125", -20, -100, 15},       // corrections count the same way
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, DaysOverdue(c.due, c.paid, c.paidAmount, c.value))
            << c.due.toStdString() << " " << c.paid.toStdString();
}

TEST(DaysAfterDue, DaysAsTextOrNothing) {
    const QDate today = QDate::currentDate();
    EXPECT_EQ("15", DaysAfterDue("20240110", "20240125"));
    // The span from 1 January 2024 to 1 January 2025 holds 29 February, hence 366.
    EXPECT_EQ("366", DaysAfterDue("20240101", "20250101"));
    // Zero days gives empty text, not "0", the same as a payment before the due date.
    EXPECT_EQ("", DaysAfterDue("20240110", "20240110"));
    EXPECT_EQ("", DaysAfterDue("20240110", "20240101"));
    EXPECT_EQ("", DaysAfterDue("2024011", "20240125"));
    // An unreadable payment date gives nothing, whereas an empty one, as in the next check, counts
    // up to today.
    EXPECT_EQ("", DaysAfterDue("20240110", "2024012"));
    EXPECT_EQ("7", DaysAfterDue(Stored(today.addDays(-7)), ""));
    EXPECT_EQ("", DaysAfterDue(Stored(today.addDays(3)), ""));
}

TEST(ExpandDateMacros, PlainFormsFromTheFirstDateWFormsFromTheSecond) {
    // The two dates differ in both month and year, so a macro that took the wrong date would show.
    // January as the second date also makes a step back cross the year: $MCROK-1W$ gives Grudzień
    // 2009.
    const QDate sale(2009, 7, 15), issue(2010, 1, 3);
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Abonament za $MC$ $ROK$", "Abonament za Lipiec 2009"},
        {"$MC2$/$ROK2$", "Lipiec/2009"},
        {"$MC-1$ $MC+1$", "Czerwiec Sierpień"},
        {"$MCROK$; $MCROK-1$; $MCROK+1$", "Lipiec 2009; Czerwiec 2009; Sierpień 2009"},
        {"$ROK+1$", "2010"},
        {"$MCW$ $ROKW$ $MC2W$ $ROK2W$", "Styczeń 2010 Styczeń 2010"},
        {"$MC-1W$ | $MCROKW$ | $MCROK-1W$ | $MCROK+1W$",
         "Grudzień | Styczeń 2010 | Grudzień 2009 | Luty 2010"},
        {"$MC$ i $MC$", "Lipiec i $MC$"},  // only the first occurrence of each macro
        {"bez symboli $SYMB$", "bez symboli $SYMB$"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ExpandDateMacros(c.text, sale, issue)) << c.text;
}

TEST(ExpandDateMacros, YearBoundariesAndAMissingDate) {
    // The 31st is the hard day for a month step: one month after 31 January must give February,
    // though it has no such day. The month before falls in 2023, so the year moves with it.
    EXPECT_EQ("Grudzień 2023 / Luty 2024 / 2025",
              ExpandDateMacros("$MCROK-1$ / $MCROK+1$ / $ROK+1$", QDate(2024, 1, 31), QDate()));
    EXPECT_EQ("Styczeń 2025", ExpandDateMacros("$MCROK+1$", QDate(2024, 12, 31), QDate()));
    // A macro whose date is missing stays in the text as typed, while those of the other date are
    // still expanded.
    EXPECT_EQ("Lipiec $MCW$", ExpandDateMacros("$MC$ $MCW$", QDate(2009, 7, 1), QDate()));
}

}  // namespace
}  // namespace trovela
