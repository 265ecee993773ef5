/*
 * Divides time around a reference day into eleven periods, sums what is left to pay in each for
 * sales and purchases, and lists the documents of one period. PeriodsAround() sets the border
 * dates; BuildDueSums() settles purchases and then adds per-day sums to their rows, while
 * ListDueDocuments() selects by the condition of the same period number. Numbers run from the
 * latest period (1) to the earliest (11), with 12 for all. RowBounds, Label() and Condition() have
 * to keep the same borders, or a row's sum would not match its list. Building the sums also writes
 * to the purchases table.
 */
#include "receivables/DuesSchedule.h"

#include <QLocale>
#include <limits>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/QueryRows.h"
#include "core/Values.h"
#include "shell/DesktopQueries.h"

namespace trovela {

namespace {

QString Day(const QDate& d) { return d.toString("yyyyMMdd"); }
QString Short(const QDate& d) { return QLocale(QLocale::Polish).toString(d, "dd MMM"); }

// The rows' first days as texts, made once for the days of a reading.
struct RowBounds {
    // Weekdays count up from Monday while rows count down in time: row 3 takes day 7 (Sunday) and
    // row 9 takes day 1 (Monday). Slots 0 to 2 of the array stay empty and are not compared.
    explicit RowBounds(const DuePeriods& p)
        : afterNext(Day(p.mondayAfterNext)), next(Day(p.nextMonday)), previous(Day(p.previousMonday)) {
        for (int row = 3; row <= 9; ++row) day[row] = Day(p.day[10 - row]);
    }
    // Texts of the form yyyyMMdd sort like dates, and testing from the latest border down lets
    // each step check only its lower end. With Wednesday the 15th as reference, the 20th gives row
    // 2, Friday the 17th row 5, the 8th row 10 and the 5th row 11. An empty due date sorts before
    // all borders and also lands in row 11.
    int Row(const QString& tpl) const {
        if (tpl >= afterNext) return 1;
        if (tpl >= next) return 2;
        for (int row = 3; row <= 9; ++row)
            if (tpl == day[row]) return row;
        if (tpl >= previous) return 10;
        return 11;
    }
    QString afterNext, next, previous, day[10];
};

// Adds a due day's rest to pay to its row.
void AddDay(const RowBounds& rows, const QString& tpl, double due, double* sums, bool* set) {
    const int row = rows.Row(tpl);
    // Rounding after each addition keeps binary fractions from building up over many days. The
    // flag is kept apart from the sum, so a row whose days add up to 0 still counts as filled.
    sums[row] = VariantRound2(sums[row] + due);
    set[row] = true;
}

// Adds the rest to pay of each day the statement reads (its due day, its rest) to the day's row.
bool AddDays(const QString& sql, const QVariantList& params, const DuePeriods& periods,
             double* sums, bool* set, int tag) {
    QList<QVector<QVariant>> days;
    // A failed read returns before any sum is touched.
    if (!ReadQueryRows(sql, params, std::numeric_limits<int>::max(), tag, nullptr, days)) return false;
    const RowBounds rows(periods);
    for (const QVector<QVariant>& d : days) AddDay(rows, d[0].toString(), d[1].toDouble(), sums, set);
    return true;
}

// Row 12 is built from the finished rows 1 to 11, so it has to start at 0 and this may run only
// once per side, after all days are added.
void SumAll(double* sums, bool* set) {
    for (int r = 1; r <= 11; ++r) {
        sums[12] = VariantRound2(sums[12] + sums[r]);
        set[12] = set[12] || set[r];
    }
}

// The unpaid documents of the table summed per due day, of the days of `days` (a condition on
// Tpl) or of all.
bool SumSide(const QString& table, bool sales, const DuePeriods& periods, double* sums, bool* set,
             const QString& days, int tag) {
    // The result has one line per due day, with the documents of no due day grouped under NULL,
    // which reads as an empty text and falls in row 11. The text in `days` is appended as it
    // stands, so it has to begin with " AND" and bring no parameters.
    QString sql = "SELECT Tpl, SUM(" + DueRestSql(tag) + ") AS D FROM " +
                  Tab(table) + " WHERE Anul <> ? AND Wart > COALESCE(Zap, 0)";
    QVariantList p{QString("T")};
    if (sales) {
        sql += " AND Typ <> ? AND Typ <> ? AND Typ <> ?";
        p << QString("PRO") << QString("VWE") << QString("VRR");
    }
    sql += days + " GROUP BY Tpl";
    return AddDays(sql, p, periods, sums, set, tag);
}

// The sums kept per due day (DesktopQueries), and those of the documents of no due day, which no
// day keeps.
bool KeptSide(const char* kept, const QString& table, bool sales, const DuePeriods& periods,
              double* sums, bool* set, int tag) {
    if (!AddDays("SELECT ID, DS FROM " + Tab(kept) + " WHERE DN > ? ORDER BY ID", {0}, periods,
                 sums, set, tag))
        return false;
    // Adds to the same arrays as the kept days above; without this step row 11 and the total would
    // miss documents with no due date.
    return SumSide(table, sales, periods, sums, set, " AND Tpl IS NULL", tag);
}

// A purchase with no paid amount gets 0, and one paid up to a rounding difference (to the grosz
// as the program rounds both) Zap := Wart:
// with the sums kept, only the days whose sums count such a purchase are read.
bool SettlePurchases(bool kept, int tag) {
    // Needs Zap filled: a comparison with NULL is not true in SQL, so a purchase with NULL there
    // would be passed over. That is why the update to 0 runs before this statement in both
    // branches.
    const QString settle = "UPDATE " + Tab("zakupy") + " SET Zap = Wart WHERE Anul <> ? AND Wart > Zap AND " +
                           PaidToTheGroszSql(tag);
    QStringList days;
    if (kept) {
        TDataSet ds(tag);
        if (!OpenQuery(ds, "SELECT ID FROM " + Tab("pulsumz") + " WHERE NU > ?", {0})) return false;
        for (; !ds.Eof(); ds.Next()) days << ds.Str("ID");
        // A failed read can end the loop early, and a partial list of days must not be taken for
        // the whole one.
        if (ds.Failed()) return false;
    }
    // The fill with 0 and all settlements are committed together; each failure below returns
    // before Commit().
    Transaction tx(tag);
    if (!tx.Started() ||
        !ExecSql("UPDATE " + Tab("zakupy") + " SET Zap = 0 WHERE Zap IS NULL", {}, tag))
        return false;
    if (!kept) return ExecSql(settle, {QString("T")}, tag) && tx.Commit();
    // Purchases with no due day belong to no kept day, so the loop over the days would not reach
    // them.
    if (!ExecSql(settle + " AND Tpl IS NULL", {QString("T")}, tag)) return false;
    for (const QString& d : days)
        if (!ExecSql(settle + " AND Tpl = ?", {QString("T"), d}, tag)) return false;
    return tx.Commit();
}

}  // namespace

// With Wednesday the 15th, weekday is 3 and the week runs from the 13th to the 19th. The next week
// is then the 20th to the 26th, row 1 starts on the 27th, the previous week is the 6th to the
// 12th, and row 11 ends on the 5th.
DuePeriods PeriodsAround(const QDate& reference) {
    DuePeriods p;
    p.reference = reference;
    p.weekday = reference.dayOfWeek();
    for (int i = 1; i <= 7; ++i) p.day[i] = reference.addDays(i - p.weekday);
    p.nextMonday = p.day[7].addDays(1);
    p.nextSunday = p.day[7].addDays(7);
    p.mondayAfterNext = p.nextSunday.addDays(1);
    p.previousSunday = p.day[1].addDays(-1);
    p.previousMonday = p.day[1].addDays(-7);
    p.sundayBeforePrevious = p.previousMonday.addDays(-1);
    return p;
}

// Later dates come first, as in the rows themselves, so the previous week is written from its
// Sunday back to its Monday. Rows 1 and 11 are open at one end and show a single date.
QString DuePeriods::Label(int row) const {
    static const char* names[] = {"",         "Póżniej",  "Następny tyd.", "Niedziela", "Sobota",
                                  "Piątek",   "Czwartek", "Środa",         "Wtorek",    "Poniedz.",
                                  "Poprzedni tyd.", "Wcześniej", "WSZYSTKIE"};
    if (row < 1 || row > 12) return {};
    const QString head = QString("<b>") + names[row] + "</b>\r";
    if (row == 1) return head + Short(mondayAfterNext) + " -\r ";
    if (row == 2) return head + Short(nextMonday) + " - " + Short(nextSunday) + "\r ";
    if (row >= 3 && row <= 9) return head + Short(day[10 - row]) + "\r ";
    if (row == 10) return head + Short(previousSunday) + " - " + Short(previousMonday) + "\r ";
    if (row == 11) return head + Short(sundayBeforePrevious) + " -\r ";
    return head + "\r ";
}

// Takes the row numbers as periods, plus 13 for a range from `from` to `to` with both ends
// included; the two dates are unused otherwise. The text begins with " AND" to follow an existing
// WHERE, and its parameters stand in the order of its question marks. Period 11 turns a NULL due
// date into an empty text so that such documents are listed where RowBounds counts them.
bool DuePeriods::Condition(int period, const QDate& from, const QDate& to, QString* sql,
                           QVariantList* params) const {
    sql->clear();
    params->clear();
    if (period == 1) {
        *sql = " AND Tpl >= ?";
        *params << Day(mondayAfterNext);
    } else if (period == 2) {
        *sql = " AND Tpl >= ? AND Tpl <= ?";
        *params << Day(nextMonday) << Day(nextSunday);
    } else if (period >= 3 && period <= 9) {
        *sql = " AND Tpl = ?";
        *params << Day(day[10 - period]);
    } else if (period == 10) {
        *sql = " AND Tpl >= ? AND Tpl <= ?";
        *params << Day(previousMonday) << Day(previousSunday);
    } else if (period == 11) {
        *sql = " AND COALESCE(Tpl, '') <= ?";
        *params << Day(sundayBeforePrevious);
    } else if (period == 13) {
        *sql = " AND Tpl >= ? AND Tpl <= ?";
        *params << Day(from) << Day(to);
    } else if (period != 12) {
        return false;
    }
    // Period 12 arrives here with an empty condition, which selects all due dates.
    return true;
}

// Builds all the border texts for a single lookup; for many days one RowBounds should be kept, as
// AddDays() does.
int DuePeriods::RowOfDue(const QString& tpl) const { return RowBounds(*this).Row(tpl); }

bool BuildDueSums(const DuePeriods& periods, DueSums* out, int tag) {
    *out = {};
    // The sums kept per due day, counted again where a write changed them; none are kept for a
    // server user that may not make triggers, and the documents are then summed here.
    const bool kept = UpdateDesktopSums(tag);
    // Runs after the first update, because it picks its days from the kept sums, and before any
    // reading, so that the purchases it settles no longer count as unpaid.
    if (!SettlePurchases(kept, tag)) return false;
    // The second update takes in the purchases just settled; without it their old rests would
    // still be in the kept sums. The chain stops at the first failure, and then the output may be
    // partly filled.
    if (kept ? !UpdateDesktopSums(tag) ||
                   !KeptSide("pulsumt", "faktury", true, periods, out->sales, out->salesSet, tag) ||
                   !KeptSide("pulsumz", "zakupy", false, periods, out->purchases,
                             out->purchasesSet, tag)
             : !SumSide("faktury", true, periods, out->sales, out->salesSet, {}, tag) ||
                   !SumSide("zakupy", false, periods, out->purchases, out->purchasesSet, {}, tag))
        return false;
    SumAll(out->sales, out->salesSet);
    SumAll(out->purchases, out->purchasesSet);
    return true;
}

bool ListDueDocuments(bool purchases, int period, const DuePeriods& periods, int status,
                      int order, const QDate& from, const QDate& to, QList<DueListRow>* out,
                      int tag) {
    out->clear();
    QString cond;
    QVariantList p;
    // An unknown period counts as success with an empty list, not as an error.
    if (!periods.Condition(period, from, to, &cond, &p)) return true;
    const QString t = purchases ? "d" : "f";
    // Both selects give the same 17 values in the same order, since the loop below reads them by
    // position. Purchases take the bank data from the client's card, and the LEFT JOIN keeps those
    // without a card in the list.
    QString sql =
        purchases
            ? "SELECT d.ID, d.Dwy, d.Fak AS Nr, d.Alias, d.Wart, COALESCE(d.Zap, 0) AS Zap, d.Tpl, "
              "d.Dpl, d.DKursD AS Fp, d.IDk, d.Nazw, d.Ulic, d.Kodp, d.Mias, d.Wal, "
              "k.BankN, k.Bank FROM " +
                  Tab("zakupy") + " d LEFT JOIN " + Tab("klienci") + " k ON k.ID = d.IDk"
            : "SELECT f.ID, f.Dwy, f.NrR AS Nr, f.Alias, f.Wart, COALESCE(f.Zap, 0) AS Zap, f.Tpl, "
              "f.Dpl, f.Fp, f.IDk, f.Nazw, f.Ulic, f.Kodp, f.Mias, f.Wal, f.BankN, f.Bank FROM " +
                  Tab("faktury") + " f";
    sql += " WHERE " + t + ".Anul <> ?";
    QVariantList all{QString("T")};
    // Status 1 keeps documents paid exactly and 2 those with a rest to pay; other values do not
    // filter.
    if (status == 1) sql += " AND " + t + ".Wart = COALESCE(" + t + ".Zap, 0)";
    if (status == 2) sql += " AND " + t + ".Wart > COALESCE(" + t + ".Zap, 0)";
    sql += " AND " + t + ".Typ <> ? AND " + t + ".Typ <> ? AND " + t + ".Typ <> ?";
    all << QString("PRO") << QString("VWE") << QString("VRR");
    // Puts the table alias before the column in both forms Condition() writes: " AND Tpl = ?"
    // becomes " AND f.Tpl = ?", and "COALESCE(Tpl" becomes "COALESCE(f.Tpl". A new form there has
    // to match one of these two patterns.
    sql += QString(cond).replace(" Tpl", " " + t + ".Tpl").replace("(Tpl", "(" + t + ".Tpl");
    // The period's parameters go last, as its condition stands after those on Anul and Typ.
    all << p;
    // "Terminu płat." orders by the due date.
    sql += order == 0   ? " ORDER BY " + t + ".Dwy, " + t + ".ID"
           : order == 2 ? " ORDER BY " + t + ".Tpl, " + t + ".Alias, " + t + ".ID"
                        : " ORDER BY " + t + ".Alias, " + t + ".Dwy, " + t + ".ID";
    // Read at once, the values by their place in the select above.
    QList<QVector<QVariant>> rows;
    if (!ReadQueryRows(sql, all, std::numeric_limits<int>::max(), tag, nullptr, rows)) return false;
    out->reserve(rows.size());
    for (const QVector<QVariant>& v : rows) {
        DueListRow r;
        r.id = v[0].toString();
        r.dwy = v[1].toString();
        r.number = v[2].toString();
        r.alias = v[3].toString();
        r.wart = v[4].toDouble();
        // Each amount is rounded before subtracting, so the rest agrees with the two rounded
        // figures: 10.004 and 3.003 give 10.00 - 3.00 = 7.00.
        r.due = VariantRound2(v[4].toDouble()) - VariantRound2(v[5].toDouble());
        r.tpl = v[6].toString();
        r.dpl = v[7].toString();
        r.payForm = v[8].toString();
        r.clientId = v[9].toString();
        r.nazw = v[10].toString();
        r.ulic = v[11].toString();
        // The space is added even when both parts are empty, so this text is never empty; the same
        // holds for bankN.
        r.place = v[12].toString() + " " + v[13].toString();
        r.currency = v[14].toString();
        r.bankN = v[15].toString() + " ";
        r.bank = v[16].toString();
        out->append(std::move(r));
    }
    return true;
}

}  // namespace trovela
