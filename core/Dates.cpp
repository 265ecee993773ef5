/*
 * Converts between dates and the digit texts they are stored as, and builds the forms shown to
 * users. Reading goes through one strict parser that yields an invalid date for bad input, while
 * the display functions cut the stored text by position and do not check it. An empty text means
 * the current moment when read as a date or time, but stays empty when displayed. The month tables
 * feed the display forms and the macros in texts, and the same parser supports the counting of
 * overdue days. The Polish locale used for dates in widgets and on screen is set here too.
 */
#include "core/Dates.h"

#include <QDateTimeEdit>
#include <QTime>

#include "core/DateDisplay.h"

#include "core/Values.h"

namespace trovela {

namespace {

// Accepts only 0 to 9, so the toInt calls that follow cannot meet a sign, a space or a letter. An
// empty text is refused.
bool AllDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The date of a "yyyyMMdd" text (its first 8 characters), or an invalid date.
QDate ParseStoredDate(const QString& t) {
    if (t.size() < 8) return QDate();
    const QString head = t.left(8);
    if (!AllDigits(head)) return QDate();
    // QDate turns an impossible day or month into an invalid date, so "20260231" needs no extra
    // test. Of a longer stamp only the date counts: "20260315143000" gives 15 March 2026.
    return QDate(head.left(4).toInt(), head.mid(4, 2).toInt(), head.mid(6, 2).toInt());
}

// A stored date of exactly 8 characters, or an invalid date.
QDate ExactStoredDate(const QString& t) { return t.size() == 8 ? ParseStoredDate(t) : QDate(); }

QString MonthYear(const QDate& d) {
    return MonthName(d.month()) + u' ' + QString::number(d.year());
}

// Replaces one occurrence per call; a macro repeated in the text keeps its later copies.
void ReplaceFirstMacro(QString& text, const QString& macro, const QString& value) {
    const qsizetype i = text.indexOf(macro);
    if (i >= 0) text.replace(i, macro.size(), value);
}

}  // namespace

// ---- now ---------------------------------------------------------------------------------------

QString TodayText() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

QString NowStampText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// ---- stored texts to dates ---------------------------------------------------------------------

QDateTime StoredDateToDate(const QString& stored) {
    QString t = stored.trimmed();
    // The current moment carries the time of day, whereas a parsed date is set to midnight;
    // compare such results by date().
    if (t.isEmpty()) return QDateTime::currentDateTime();
    // Six characters are a year and month, taken as the first day: "202603" becomes "20260301".
    if (t.size() == 6) t += QStringLiteral("01");
    const QDate d = ParseStoredDate(t);
    if (!d.isValid()) return QDateTime();
    return QDateTime(d, QTime(0, 0));
}

// Gives the same result as StoredDateToDate, so a change there changes both.
QDateTime StoredDateToDate2(const QString& stored) { return StoredDateToDate(stored); }

QDateTime StoredTimeToTime(const QString& stored) {
    const QString t = stored.trimmed();
    if (t.isEmpty()) return QDateTime::currentDateTime();
    if (t.size() < 4 || !AllDigits(t.left(4))) return QDateTime();
    // Seconds and milliseconds are fixed at 1 and digits after the fourth are ignored: "1430" and
    // "143059" both give 14:30:01.001.
    const QTime time(t.left(2).toInt(), t.mid(2, 2).toInt(), 1, 1);
    if (!time.isValid()) return QDateTime();
    // Parsed times share one fixed day and so can be compared with each other. The answer for an
    // empty text carries today's date and does not fit that comparison.
    return QDateTime(QDate(2000, 1, 1), time);
}

// An invalid date becomes an empty text, which StoredDateToDate would read back as the current
// moment, not as an invalid date.
QString DateToStoredText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString DateToStoredText(const QDateTime& date) {
    return date.isValid() ? DateToStoredText(date.date()) : QString();
}

QString StoredDateOrToday(const QString& stored) {
    // Only the length is tested: any 8 characters are returned unchanged, while a 14-character
    // stamp gives today.
    return stored.size() == 8 ? stored : TodayText();
}

// ---- display forms -----------------------------------------------------------------------------

QString StoredDateToText(const QString& stored, const QString& separator) {
    if (stored.isEmpty()) return QString();
    // The parts are cut by position: "20260315" with "-" gives "15-03-2026". A shorter text leaves
    // parts empty.
    return stored.mid(6, 2) + separator + stored.mid(4, 2) + separator + stored.left(4);
}

QString StoredDateToLongText(const QString& stored) {
    if (stored.isEmpty()) return QString();
    // A month that is not 1 to 12, or not a number, gives no abbreviation and leaves two spaces in
    // a row.
    return stored.mid(6, 2) + u' ' + MonthAbbrev(stored.mid(4, 2).toInt()) + u' ' + stored.left(4);
}

QString StoredStampToLongText(const QString& stored) {
    if (stored.isEmpty()) return QString();
    QString s = StoredDateToLongText(stored);
    // Hours and minutes sit at positions 8 to 11, so at least 12 characters are needed:
    // "202603151430" ends in "14:30". Seconds are not shown.
    if (stored.size() >= 12)
        s += QStringLiteral("   ") + stored.mid(8, 2) + u':' + stored.mid(10, 2);
    return s;
}

QString FormatStoredDate(const QString& stored, int style, const QString& separator) {
    if (stored.isEmpty()) return QString();
    // For "20260315" and the separator "." style 1 gives "mar.2026", style 2 "15 mar 2026" without
    // using the separator, and any other number "15.03.2026".
    switch (style) {
        case 1:
            return MonthAbbrev(stored.mid(4, 2).toInt()) + separator + stored.left(4);
        case 2:
            return StoredDateToLongText(stored);
        default:
            return StoredDateToText(stored, separator);
    }
}

// ---- months ------------------------------------------------------------------------------------

QDate FirstDayOfMonth(const QDate& date) {
    return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
}

QDate LastDayOfMonth(const QDate& date) {
    // daysInMonth knows leap years: a date in February 2024 gives the 29th.
    return date.isValid() ? QDate(date.year(), date.month(), date.daysInMonth()) : QDate();
}

QDate FirstDayOfYear(const QDate& date) {
    return date.isValid() ? QDate(date.year(), 1, 1) : QDate();
}

QDate LastDayOfYear(const QDate& date) {
    return date.isValid() ? QDate(date.year(), 12, 31) : QDate();
}

QString MonthAbbrev(int month) {
    static const QStringList abbrevs = {"sty", "lut", "mar", "kwi", "maj", "cze",
                                        "lip", "sie", "wrz", "paź", "lis", "gru"};
    // The range test guards the index; callers pass the result of toInt, which is 0 for a text
    // that is no number.
    return month >= 1 && month <= 12 ? abbrevs[month - 1] : QString();
}

QString MonthName(int month) {
    static const QStringList names = {"Styczeń",  "Luty",        "Marzec",   "Kwiecień",
                                      "Maj",      "Czerwiec",    "Lipiec",   "Sierpień",
                                      "Wrzesień", "Październik", "Listopad", "Grudzień"};
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

// The list counts from 0, so March is at index 2, while MonthName takes 3. The reference stays
// valid for the life of the program.
const QStringList& MonthNamesCapital() {
    static const QStringList names = {"Styczeń",  "Luty",        "Marzec",   "Kwiecień",
                                      "Maj",      "Czerwiec",    "Lipiec",   "Sierpień",
                                      "Wrzesień", "Pażdziernik", "Listopad", "Grudzień"};
    return names;
}

const QStringList& MonthNamesLower() {
    static const QStringList names = {"styczeń",  "luty",        "marzec",   "kwiecień",
                                      "maj",      "czerwiec",    "lipiec",   "sierpień",
                                      "wrzesień", "październik", "listopad", "grudzień"};
    return names;
}

// ---- overdue days ------------------------------------------------------------------------------

int DaysOverdue(const QString& dueDate, const QString& paidDate, const QVariant& paidAmount,
                const QVariant& value) {
    // A value paid in full gives 0 even if it was paid after the due date.
    if (VariantRound2(paidAmount) == VariantRound2(value)) return 0;
    const QDate due = ExactStoredDate(dueDate);
    if (!due.isValid()) return 0;
    const QDate paid = ExactStoredDate(paidDate);
    // A valid payment date ends the count even when the amounts differ; otherwise it runs to
    // today. Due "20260310" and paid "20260315" gives 5.
    const QDate end = paid.isValid() ? paid : QDate::currentDate();
    return end > due ? int(due.daysTo(end)) : 0;
}

QString DaysAfterDue(const QString& dueDate, const QString& endDate) {
    const QDate due = ExactStoredDate(dueDate);
    // Only an empty or blank end date means today. A malformed one gives an empty answer, unlike
    // in DaysOverdue, where a malformed payment date falls back to today.
    const QString endText = endDate.trimmed().isEmpty() ? TodayText() : endDate;
    const QDate end = ExactStoredDate(endText);
    if (!due.isValid() || !end.isValid() || end <= due) return QString();
    return QString::number(due.daysTo(end));
}

// ---- date macros -------------------------------------------------------------------------------

QString ExpandDateMacros(const QString& text, const QDate& first, const QDate& second) {
    // The closing "$" keeps "$MC$" from matching inside "$MC2$", so the order of replacements does
    // not matter for separate macros. Each needs its own pair of signs: in "$MC$ROK$" the first
    // replacement uses up the shared one and "ROK$" remains.
    QString s = text;
    if (first.isValid()) {
        const QString name = MonthName(first.month());
        const QString year = QString::number(first.year());
        ReplaceFirstMacro(s, QStringLiteral("$MC$"), name);
        ReplaceFirstMacro(s, QStringLiteral("$MC2$"), name);
        ReplaceFirstMacro(s, QStringLiteral("$ROK$"), year);
        ReplaceFirstMacro(s, QStringLiteral("$ROK2$"), year);
        // addMonths shortens the day where needed, so 31 March minus one month is still February.
        // It also crosses years: for January 2026 "$MCROK-1$" gives "Grudzień 2025".
        ReplaceFirstMacro(s, QStringLiteral("$MC-1$"), MonthName(first.addMonths(-1).month()));
        ReplaceFirstMacro(s, QStringLiteral("$MC+1$"), MonthName(first.addMonths(1).month()));
        ReplaceFirstMacro(s, QStringLiteral("$MCROK$"), MonthYear(first));
        ReplaceFirstMacro(s, QStringLiteral("$MCROK-1$"), MonthYear(first.addMonths(-1)));
        ReplaceFirstMacro(s, QStringLiteral("$ROK+1$"),
                          QString::number(first.addMonths(12).year()));
        ReplaceFirstMacro(s, QStringLiteral("$MCROK+1$"), MonthYear(first.addMonths(1)));
    }
    // The macros with W belong to the second date; without a valid one they stay in the text as
    // written.
    if (second.isValid()) {
        const QString name = MonthName(second.month());
        const QString year = QString::number(second.year());
        ReplaceFirstMacro(s, QStringLiteral("$MCW$"), name);
        ReplaceFirstMacro(s, QStringLiteral("$ROKW$"), year);
        ReplaceFirstMacro(s, QStringLiteral("$MC2W$"), name);
        ReplaceFirstMacro(s, QStringLiteral("$ROK2W$"), year);
        ReplaceFirstMacro(s, QStringLiteral("$MC-1W$"), MonthName(second.addMonths(-1).month()));
        ReplaceFirstMacro(s, QStringLiteral("$MCROKW$"), MonthYear(second));
        ReplaceFirstMacro(s, QStringLiteral("$MCROK-1W$"), MonthYear(second.addMonths(-1)));
        ReplaceFirstMacro(s, QStringLiteral("$MCROK+1W$"), MonthYear(second.addMonths(1)));
    }
    return s;
}

// ---- dates shown ---------------------------------------------------------------------------

QLocale PolishLocale() { return QLocale(QLocale::Polish, QLocale::Poland); }

QString DisplayDate(const QDate& date, const QString& format) {
    // The locale is named explicitly, so the result does not depend on UsePolishLocale having run.
    return date.isValid() ? PolishLocale().toString(date, format) : QString();
}

// This also changes how a default-constructed QLocale reads and writes numbers, with a decimal
// comma. Code that parses the dot form must ask for QLocale::c().
void UsePolishLocale() { QLocale::setDefault(PolishLocale()); }

void ShowDatesInPolish(QDateTimeEdit* edit, const QString& format) {
    if (!edit) return;
    edit->setLocale(PolishLocale());
    edit->setDisplayFormat(format);
}

}  // namespace trovela
