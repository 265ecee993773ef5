#pragma once
// Stored dates and their display forms, month names and the date macros of line names.
//
// Dates are stored as "yyyyMMdd" texts and time stamps as "yyyyMMddhhnnss". The "zero date" that
// an unreadable stored text gives is an invalid QDateTime (isValid() false); callers test for it.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace trovela {

// ---- now ---------------------------------------------------------------------------------------

// Today as "yyyyMMdd".
QString TodayText();
// Now as "yyyyMMddhhnnss".
QString NowStampText();

// ---- stored texts to dates ---------------------------------------------------------------------

// "yyyyMMdd" (or a longer stamp beginning so, or "yyyyMM" taken as day 01) → that date at
// midnight. A blank text gives the current date and time; an unreadable one the zero date.
QDateTime StoredDateToDate(const QString& stored);
QDateTime StoredDateToDate2(const QString& stored);
// "hhnn" → that time of day on 1 January 2000, second 1 and millisecond 1. A blank text gives the
// current date and time; an unreadable one the zero date.
QDateTime StoredTimeToTime(const QString& stored);
// The date as "yyyyMMdd"; "" for an invalid date.
QString DateToStoredText(const QDate& date);
QString DateToStoredText(const QDateTime& date);
// The text itself when it has 8 characters, else TodayText().
QString StoredDateOrToday(const QString& stored);

// ---- display forms -----------------------------------------------------------------------------

// "dd" + separator + "MM" + separator + "yyyy" cut out of "yyyyMMdd"; "" for an empty text.
QString StoredDateToText(const QString& stored, const QString& separator);
// Day, blank, three-letter month abbreviation, blank, year ("01 sty 2024"); "" for an empty text.
QString StoredDateToLongText(const QString& stored);
// "yyyyMMddhhnn…" → StoredDateToLongText, three blanks and "hh:nn"; "" for an empty text.
QString StoredStampToLongText(const QString& stored);
// The sale-date forms of the printouts: style 1 month abbreviation, separator, year ("lip.2009");
// style 2 day, abbreviation, year ("15 lip 2009"); any other "dd" + separator + "MM" + separator
// + "yyyy". "" for an empty text.
QString FormatStoredDate(const QString& stored, int style, const QString& separator);

// ---- months ------------------------------------------------------------------------------------

QDate FirstDayOfMonth(const QDate& date);
QDate LastDayOfMonth(const QDate& date);
QDate FirstDayOfYear(const QDate& date);
QDate LastDayOfYear(const QDate& date);

// "sty" … "gru" for 1 … 12; "" for any other number.
QString MonthAbbrev(int month);
// "Styczeń" … "Grudzień" for 1 … 12; "" for any other number.
QString MonthName(int month);
// The twelve names as the month grids show them ("Styczeń" … "Grudzień", October as written in
// those grids: "Pażdziernik").
const QStringList& MonthNamesCapital();
// The twelve names in small letters ("styczeń" … "grudzień"), as the month pickers list them.
const QStringList& MonthNamesLower();

// ---- overdue days ------------------------------------------------------------------------------

// Days of delay of a document: when the paid amount differs from the value, the days from the due
// date to the paid date when that is later, or to today when there is no paid date and the due
// date has passed; 0 otherwise (also for an unreadable due date).
int DaysOverdue(const QString& dueDate, const QString& paidDate, const QVariant& paidAmount,
                const QVariant& value);
// The days from the due date to the end date (today when the end date is empty) as text; "" when
// the end date is not later or either date is not 8 characters long.
QString DaysAfterDue(const QString& dueDate, const QString& endDate);

// ---- date macros -------------------------------------------------------------------------------

// Replaces the first occurrence of each date macro, each macro tried once in this order:
// from the first date "$MC$", "$MC2$" (month name), "$ROK$", "$ROK2$" (year), "$MC-1$", "$MC+1$"
// (month name one month earlier or later), "$MCROK$" (month name, blank, year), "$MCROK-1$",
// "$ROK+1$" (the year twelve months later), "$MCROK+1$"; then from the second date "$MCW$",
// "$ROKW$", "$MC2W$", "$ROK2W$", "$MC-1W$", "$MCROKW$", "$MCROK-1W$", "$MCROK+1W$". The macros
// of an invalid date stay as they are.
QString ExpandDateMacros(const QString& text, const QDate& first, const QDate& second);

}  // namespace trovela
