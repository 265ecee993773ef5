/*
 * Builds the UPDATE statements that move the VAT rates and runs them in one transaction.
 * RunVatChange expects a request that CheckVatChange has accepted; it trims the texts again and
 * turns them into one ClassChange per class. The order then matters: dictionary entries, goods
 * cards and recurring lines get their new rates first, and the prices come last because they are
 * computed from the rate columns just written. The first statement that fails rolls back the run.
 */
#include "dictionaries/VatChange.h"

#include <QRegularExpression>

#include "core/Db.h"
#include "core/Globals.h"

namespace trovela {

namespace {

// NULL <> 'T' is not true in SQL, so rows with no Anul need the second half. Each use takes one
// more "T" parameter, at its place in the statement.
const QString kLive = "(Anul <> ? OR Anul IS NULL)";

// CAST cuts towards zero and FLOOR goes down, so they agree only from zero up: 2.7 gives 2 in
// both, but -2.7 gives -2 and -3.
QString Trunc(const QString& nonNegative) {
    switch (DM1 ? DM1->Dialect() : SqlDialect::SQLite) {
        case SqlDialect::SQLite:
            return "CAST(" + nonNegative + " AS INTEGER)";
        default:
            return "FLOOR(" + nonNegative + ")";
    }
}

QString Num(const QString& column) { return "COALESCE(" + column + ", 0e0)"; }

// One statement; false keeps the database's error in LastExecError.
bool Exec(const QString& sql, const QVariantList& params) { return ExecSql(sql, params) == 1; }

struct ClassChange {
    int vatClass;
    QString newRate;
    double oldRate;
};

bool ChangeDictionaryEntry(const ClassChange& c) {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 1 ID FROM " + Tab("defs") + " WHERE Pole = ? AND N1 = ? AND " +
                       kLive + " ORDER BY Nazw, ID",
                   {"SV", c.vatClass, "T"}))
        return false;
    if (ds.Eof()) return true;  // a class without an entry keeps only its goods moved
    const QString id = ds.Str("ID");
    ds.Close();
    return UpdateRowById("defs",
                         {{"F1", c.newRate.toInt()}, {"Nazw", c.newRate + "%"}, {"Akt", "T"}},
                         id) == 1;
}

bool RecalculateGoodsPrices(VatPriceBasis basis) {
    // The floating divisor matters in SQLite: 23 / 1e2 is 0.23, while 23 / 100 between integers is
    // 0. With VAT 23 a net 10.00 becomes a gross 12.30.
    const QString factor = "(1e0 + " + Num("VAT") + " / 1e2)";
    QStringList sets;
    for (int level = 1; level <= 4; ++level) {
        const QString net = QString("CN%1").arg(level), gross = QString("CB%1").arg(level);
        if (basis == VatPriceBasis::Gross)
            sets << gross + " = " + SqlRoundTo(2, SqlRoundTo(2, Num(net)) + " * " + factor);
        else
            sets << net + " = " + SqlRoundTo(2, SqlRoundTo(2, Num(gross)) + " / " + factor);
    }
    return Exec("UPDATE " + Tab("towary") + " SET " + sets.join(", ") + ", Akt = ? WHERE " + kLive,
                {"T", "T"});
}

// Headers have Nr 0 and the rows point to a header's ID through IDk. Row prices are set first,
// because the header's Wart is then summed from them.
bool RecalculateRecurringInvoices(VatPriceBasis basis) {
    const QString table = Tab("fakturycyk");
    const QString factor = "(1e0 + " + Num("V1") + " / 1e2)";
    const QString set = basis == VatPriceBasis::Gross
                            ? "N2 = " + SqlRoundTo(2, SqlRoundTo(2, Num("N1")) + " * " + factor)
                            : "N1 = " + SqlRoundTo(2, SqlRoundTo(2, Num("N2")) + " / " + factor);
    // The rows of every live definition; the headers are read through a derived table, which
    // every engine allows over the table being changed.
    if (!Exec("UPDATE " + table + " SET " + set + ", Akt = ? WHERE " + kLive +
                  " AND IDk IN (SELECT h.ID FROM (SELECT DISTINCT ID FROM " + table +
                  " WHERE Nr = ? AND " + kLive + ") h)",
              {"T", "T", 0, "T"}))
        return false;
    // The net basis changes N1 only, and Wart is built from N0 and N2, so the totals stay.
    if (basis != VatPriceBasis::Gross) return true;
    const QString line = SqlRoundTo(3, Num("N0")) + " * " + SqlRoundTo(2, Num("N2"));
    return Exec("UPDATE " + table + " SET Wart = COALESCE((SELECT s.Total FROM (SELECT IDk, SUM(" +
                    line + ") AS Total FROM " + table + " WHERE " + kLive +
                    " GROUP BY IDk) s WHERE s.IDk = " + table +
                    ".ID), 0e0), Akt = ? WHERE Nr = ? AND " + kLive,
                {"T", "T", 0, "T"});
}

}  // namespace

QString SqlRoundTo(int decimals, const QString& expression) {
    QString scale;
    switch (decimals) {
        case 1:
            scale = "1e1";
            break;
        case 2:
            scale = "1e2";
            break;
        case 3:
            scale = "1e3";
            break;
        case 4:
            scale = "1e4";
            break;
        case 6:
            scale = "1e6";
            break;
        // Any other count, 5 included, rounds to a whole number.
        default:
            scale = "1e0";
            break;
    }
    const QString e = "(" + expression + ")";
    return "(" + Trunc("ABS" + e + " * " + scale + " + 5.00001e-1") + " / " + scale +
           " * CASE WHEN " + e + " < 0 THEN -1e0 ELSE 1e0 END)";
}

QString CheckVatChange(const VatChangeRequest& r) {
    const QString basic = r.basic.trimmed(), preferential = r.preferential.trimmed();
    if (basic != "22" && basic != "23") return "Niewłaściwa nowa stawka 22, 23";
    if (preferential != "8" && preferential != "7") return "Niewłaściwa nowa stawka 8, 7";
    static const QRegularExpression wholeRate("^[0-9]{1,2}$");
    if (!wholeRate.match(r.reduced.trimmed()).hasMatch()) return "Niewłaściwa nowa stawka obniżona";
    return {};
}

bool RunVatChange(const VatChangeRequest& r) {
    const QList<ClassChange> classes = {{2, r.basic.trimmed(), r.oldBasic},
                                        {1, r.preferential.trimmed(), r.oldPreferential},
                                        {4, r.reduced.trimmed(), r.oldReduced}};
    Transaction tx;
    if (!tx.Started()) return false;
    // The error is copied first so that the rollback cannot replace it.
    auto failed = [&] {
        const QString error = LastExecError;
        tx.Rollback();
        LastExecError = error;
        return false;
    };
    for (const ClassChange& c : classes)
        if (!ChangeDictionaryEntry(c)) return failed();
    if (r.goods)
        for (const ClassChange& c : classes)
            if (!Exec("UPDATE " + Tab("towary") + " SET VAT = ?, NVAT = ?, Akt = ? WHERE VAT = ?",
                      {c.newRate.toInt(), c.newRate + "%", "T", c.oldRate}))
                return failed();
    // Nr > 0 leaves the headers out.
    if (r.recurring)
        for (const ClassChange& c : classes)
            if (!Exec("UPDATE " + Tab("fakturycyk") +
                          " SET V1 = ?, BankN = ?, Akt = ? WHERE Nr > ? AND V1 = ?",
                      {c.newRate.toInt(), c.newRate + "%", "T", 0, c.oldRate}))
                return failed();
    // Runs whatever the goods and recurring flags say, over each live card and not only those
    // whose rate moved.
    if (r.prices != VatPriceBasis::Unchanged) {
        if (!RecalculateGoodsPrices(r.prices)) return failed();
        if (!RecalculateRecurringInvoices(r.prices)) return failed();
    }
    return tx.Commit();
}

}  // namespace trovela
