#include "receivables/DuesSchedule.h"

#include <QLocale>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Values.h"

namespace trovela {

namespace {

QString Day(const QDate& d) { return d.toString("yyyyMMdd"); }
QString Short(const QDate& d) { return QLocale(QLocale::Polish).toString(d, "dd MMM"); }

bool SumSide(const QString& table, bool sales, const DuePeriods& periods, double* sums, bool* set,
             int tag) {
    QString sql = "SELECT Tpl, SUM(ROUND(Wart, 2) - ROUND(COALESCE(Zap, 0), 2)) AS D FROM " +
                  Tab(table) + " WHERE Anul <> ? AND Wart > COALESCE(Zap, 0)";
    QVariantList p{QString("T")};
    if (sales) {
        sql += " AND Typ <> ? AND Typ <> ? AND Typ <> ?";
        p << QString("PRO") << QString("VWE") << QString("VRR");
    }
    sql += " GROUP BY Tpl";
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, p)) return false;
    for (; !ds.Eof(); ds.Next()) {
        const int row = periods.RowOfDue(ds.Str("Tpl"));
        sums[row] = VariantRound2(sums[row] + ds.Float("D"));
        set[row] = true;
    }
    for (int r = 1; r <= 11; ++r) {
        sums[12] = VariantRound2(sums[12] + sums[r]);
        set[12] = set[12] || set[r];
    }
    return true;
}

}  // namespace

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
    return true;
}

int DuePeriods::RowOfDue(const QString& tpl) const {
    if (tpl >= Day(mondayAfterNext)) return 1;
    if (tpl >= Day(nextMonday)) return 2;
    for (int row = 3; row <= 9; ++row)
        if (tpl == Day(day[10 - row])) return row;
    if (tpl >= Day(previousMonday)) return 10;
    return 11;
}

bool BuildDueSums(const DuePeriods& periods, DueSums* out, int tag) {
    *out = {};
    if (!SumSide("faktury", true, periods, out->sales, out->salesSet, tag)) return false;
    // Purchases: no paid amount is 0, and one paid up to a rounding difference is paid.
    Transaction tx(tag);
    if (!tx.Started() ||
        !ExecSql("UPDATE " + Tab("zakupy") + " SET Zap = 0 WHERE Zap IS NULL", {}, tag) ||
        !ExecSql("UPDATE " + Tab("zakupy") +
                     " SET Zap = Wart WHERE Anul <> ? AND Wart > Zap AND "
                     "ABS(ROUND(Wart, 2) - ROUND(Zap, 2)) < 0.001",
                 {QString("T")}, tag) ||
        !tx.Commit())
        return false;
    return SumSide("zakupy", false, periods, out->purchases, out->purchasesSet, tag);
}

bool ListDueDocuments(bool purchases, int period, const DuePeriods& periods, int status,
                      int order, const QDate& from, const QDate& to, QList<DueListRow>* out,
                      int tag) {
    out->clear();
    QString cond;
    QVariantList p;
    if (!periods.Condition(period, from, to, &cond, &p)) return true;
    const QString t = purchases ? "d" : "f";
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
    if (status == 1) sql += " AND " + t + ".Wart = COALESCE(" + t + ".Zap, 0)";
    if (status == 2) sql += " AND " + t + ".Wart > COALESCE(" + t + ".Zap, 0)";
    sql += " AND " + t + ".Typ <> ? AND " + t + ".Typ <> ? AND " + t + ".Typ <> ?";
    all << QString("PRO") << QString("VWE") << QString("VRR");
    sql += QString(cond).replace(" Tpl", " " + t + ".Tpl").replace("(Tpl", "(" + t + ".Tpl");
    all << p;
    // "Terminu płat." orders by the due date.
    sql += order == 0   ? " ORDER BY " + t + ".Dwy, " + t + ".ID"
           : order == 2 ? " ORDER BY " + t + ".Tpl, " + t + ".Alias, " + t + ".ID"
                        : " ORDER BY " + t + ".Alias, " + t + ".Dwy, " + t + ".ID";
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, all)) return false;
    for (; !ds.Eof(); ds.Next()) {
        DueListRow r;
        r.id = ds.Str("ID");
        r.dwy = ds.Str("Dwy");
        r.number = ds.Str("Nr");
        r.alias = ds.Str("Alias");
        r.wart = ds.Float("Wart");
        r.due = VariantRound2(ds.Float("Wart")) - VariantRound2(ds.Float("Zap"));
        r.tpl = ds.Str("Tpl");
        r.dpl = ds.Str("Dpl");
        r.payForm = ds.Str("Fp");
        r.clientId = ds.Str("IDk");
        r.nazw = ds.Str("Nazw");
        r.ulic = ds.Str("Ulic");
        r.place = ds.Str("Kodp") + " " + ds.Str("Mias");
        r.currency = ds.Str("Wal");
        r.bankN = ds.Str("BankN") + " ";
        r.bank = ds.Str("Bank");
        out->append(r);
    }
    return true;
}

}  // namespace trovela
