/*
 * Sums a client's documents into three cached figures, stores them in the client's row, and works
 * out the delay, the amount due and the profitability shown for one document.
 * RecomputeClientBalances reads the documents, hands them to SumClientBalances and writes the
 * result back. The display functions keep no state and work from the values passed in.
 */
#include "clients/ClientBalances.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Values.h"

namespace trovela {

TClientBalances SumClientBalances(const QList<TClientDocument>& documents, const QDate& today,
                                  int periodDays) {
    TClientBalances b;
    const QString day = DateToStoredText(today);
    const QString periodEnd = DateToStoredText(today.addDays(periodDays));
    for (const TClientDocument& d : documents) {
        if (d.Typ == "PRO" || d.Typ == "VZA") continue;
        b.Wasp = RoundTo(2, b.Wasp + d.Wart);
        // Dates are compared as stored text, which sorts like the dates themselves. With Wart 100,
        // Zap 40 and a due date of yesterday, Wasp grows by 100 and Zasp by 60.
        if (d.Zap < d.Wart && d.Tpl < day) b.Zasp = RoundTo(2, b.Zasp + d.Wart - d.Zap);
        if (d.DSp <= periodEnd) b.Obr = RoundTo(2, b.Obr + d.Wart);
    }
    return b;
}

bool ReadClientDocuments(const QString& clientId, QList<TClientDocument>& out) {
    out.clear();
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Typ, Wart, Zap, Tpl, DSp FROM " + Tab("faktury") +
                           " WHERE IDk = ? AND Anul <> ?",
                   {clientId, QString("T")}))
        return false;
    for (; !ds.Eof(); ds.Next())
        out << TClientDocument{ds.Str("Typ").trimmed(), ds.Float("Wart"), ds.Float("Zap"),
                               ds.Str("Tpl").trimmed(), ds.Str("DSp").trimmed()};
    return true;
}

bool RecomputeClientBalances(const QString& clientId, TClientBalances* balances,
                             const QDate& today) {
    QList<TClientDocument> docs;
    const bool read = ReadClientDocuments(clientId, docs);
    const TClientBalances b = SumClientBalances(docs, today);
    // The figures go out before the read is checked. A failed open leaves the list empty, so the
    // caller then gets zeros together with false.
    if (balances) *balances = b;
    if (!read) return false;
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE ID = ?", {clientId});
    if (VariantToInt(n) == 0) return false;
    return UpdateRowById("klienci",
                         {{"Wasp", b.Wasp},
                          {"Zasp", b.Zasp},
                          {"Obr", b.Obr},
                          {"DZr", DateToStoredText(today)},
                          {"Akt", QString("T")}},
                         clientId) == 1;
}

QString ClientDelayDays(const QString& tpl, const QString& dpl, const QVariant& wart,
                        const QVariant& zap, const QDate& today) {
    // An overpaid document passes this test too, since only equal rounded amounts count as paid.
    if (VariantRound2(zap) == VariantRound2(wart)) return {};
    const QString due = tpl.trimmed(), paid = dpl.trimmed();
    const QDate dueDate = QDate::fromString(due.left(8), "yyyyMMdd");
    if (due.length() < 8 || !dueDate.isValid()) return {};
    // Due 20240110 and paid 20240115 gives "5"; paid on or before the due date gives "".
    if (paid.length() == 8) {
        const QDate paidDate = QDate::fromString(paid, "yyyyMMdd");
        if (paid > due.left(8) && paidDate.isValid())
            return QString::number(dueDate.daysTo(paidDate));
        return {};
    }
    if (paid.isEmpty() && dueDate < today) return QString::number(dueDate.daysTo(today));
    return {};
}

QString ClientAmountToPay(const QString& typ, const QVariant& wart, const QVariant& zap) {
    const QString t = typ.trimmed();
    if (t == "PRO" || t == "VZA" || t == "VWE" || zap.isNull() || !zap.isValid()) return {};
    return FormatAmount(VariantToFloat(wart) - VariantToFloat(zap));
}

double ClientProfitabilityPercent(double koszt, const QList<QVariant>& nets, double kurs,
                                  double units) {
    if (koszt == 0) return 0;
    double net = 0;
    for (const QVariant& v : nets) net += VariantRound2(v);
    net *= RatePerUnit(kurs, units);
    // Guards the division. A net of 150 at rate 1 with a cost of 120 gives (150 - 120) * 100 / 150
    // = 20; a cost above the net gives a negative percent.
    if (net == 0) return 0;
    return (net - koszt) * 100 / net;
}

}  // namespace trovela
