#pragma once
// The weekly schedule of receipts and payments due: the unpaid sales and purchase documents
// summed by the week of their due date around the week of a reference day, and the documents of
// one period. The sums per due day are those the desktop keeps (DesktopQueries), where it keeps
// them.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace trovela {

// The periods of the week grid, rows 1..12 (1 later, 2 next week, 3..9 Sunday..Monday of this
// week, 10 previous week, 11 earlier, 12 all), and 13 the free range.
struct DuePeriods {
    QDate reference;
    int weekday = 1;  // 1 Monday .. 7 Sunday
    QDate day[8];     // day[1] Monday .. day[7] Sunday of this week
    QDate nextMonday, nextSunday, mondayAfterNext, previousSunday, previousMonday,
        sundayBeforePrevious;
    QString Label(int row) const;  // the two-line label of a grid row
    // The SQL condition of a period on Tpl with its values; "" for 12; false for a bad number.
    bool Condition(int period, const QDate& from, const QDate& to, QString* sql,
                   QVariantList* params) const;
    // The row whose period holds the due date text (empty sorts before every date).
    int RowOfDue(const QString& tpl) const;
    // The row of the reference day itself (10 - weekday).
    int TodayRow() const { return 10 - weekday; }
};
DuePeriods PeriodsAround(const QDate& reference);

struct DueSums {
    double sales[13] = {};      // index = row 1..12
    double purchases[13] = {};
    bool salesSet[13] = {};     // a document fell into the row (even one of 0,00)
    bool purchasesSet[13] = {};
};

// Sums the amounts due per row: unpaid sales documents (none of "PRO", "VWE", "VRR") and unpaid
// purchases, each summed per due date by the database (or as kept per due day). Before that, a
// purchase with no Zap gets 0 and one paid up to a rounding difference gets Zap := Wart. False
// when a statement failed.
bool BuildDueSums(const DuePeriods& periods, DueSums* out, int tag = 0);

// One listed document.
struct DueListRow {
    QString id, dwy, number, alias, tpl, dpl, payForm, clientId, nazw, ulic, place, currency,
        bankN, bank;
    double wart = 0, due = 0;
};

// Status 0 "WSZYSTKIE", 1 "Zapłacone", 2 "Niezapłacone"; order 0 "Daty" (issue date),
// 1 "Klienta" (alias, issue date), 2 "Terminu płat." (due date, alias).
bool ListDueDocuments(bool purchases, int period, const DuePeriods& periods, int status,
                      int order, const QDate& from, const QDate& to, QList<DueListRow>* out,
                      int tag = 0);

}  // namespace trovela
