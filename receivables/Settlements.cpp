#include "receivables/Settlements.h"

#include <QHash>
#include <QStringList>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "dictionaries/Interest.h"
#include "receivables/Demands.h"

namespace trovela {

namespace {

constexpr int kBatch = 200;

QDate TodayOf(const SettlementOptions& o) {
    return o.today.isValid() ? o.today : QDate::currentDate();
}

// The PLN rate of one unit of a document's currency: Kurs at 4 decimals (none or 0 is 1) for its
// units (przel: 100 for HUF; none or 0 is 1).
const QString kRate = RatePerUnitSql("Kurs", "przel");

QString Literal(double v) { return QString::number(VariantRound4(v), 'f', 4); }

struct ClientSums {
    double value = 0, due = 0, overdue = 0;
};

// Writes columns of the clients in batches: one UPDATE with a CASE per column for up to kBatch
// clients. `values` holds per client the values of the columns in order.
bool WriteClients(const QStringList& columns, const QList<QString>& ids,
                  const QList<QList<double>>& values, const SettlementProgress& progress,
                  int done0, int total, int tag) {
    for (int start = 0; start < ids.size(); start += kBatch) {
        if (progress && !progress(done0 + start, total)) return false;
        const int end = std::min<int>(int(ids.size()), start + kBatch);
        QVariantList p;
        QStringList sets;
        for (int c = 0; c < columns.size(); ++c) {
            QString expr = columns[c] + " = CASE ID";
            for (int i = start; i < end; ++i) {
                expr += " WHEN ? THEN " + Literal(values[i][c]);
                p << ids[i];
            }
            sets << expr + " ELSE " + columns[c] + " END";
        }
        QStringList marks;
        for (int i = start; i < end; ++i) {
            marks << "?";
            p << ids[i];
        }
        if (!ExecSql("UPDATE " + Tab("klienci") + " SET " + sets.join(", ") +
                         ", Akt = 'T' WHERE ID IN (" + marks.join(", ") + ")",
                     p, tag))
            return false;
    }
    return true;
}

}  // namespace

bool RefreshSettlementBalances(const SettlementOptions& o, SettlementTotals* totals,
                               const SettlementProgress& progress, int tag) {
    *totals = {};
    const QString today = DateToStoredText(TodayOf(o));
    Transaction tx(tag);
    if (!tx.Started()) return false;
    const bool sup = o.suppliers;
    // The interest due is cleared for every client unless it stays; the balances are written
    // below where they change.
    if (!sup && !o.keepInterest && !ExecSql("UPDATE " + Tab("klienci") + " SET ObSp = 0", {}, tag))
        return false;
    // The documents summed per client by the database.
    const QString due = "(ROUND(Wart, 2) - ROUND(COALESCE(Zap, 0), 2)) * " + kRate;
    QString sql = QString("SELECT ") + (sup ? "IDk" : "UPPER(Alias)") + " AS K, SUM(ROUND(Wart, 2) * " +
                  kRate + ") AS V, SUM(" + due + ") AS D, SUM(CASE WHEN COALESCE(Tpl, '') < ? THEN " +
                  due + " ELSE 0 END) AS O FROM " + Tab(sup ? "zakupy" : "faktury") +
                  " WHERE Anul <> ?";
    QVariantList p{today, QString("T")};
    if (!sup) {
        sql += " AND Typ <> ? AND Typ <> ? AND Typ <> ?";
        p << QString("PRO") << QString("VZA") << QString("VWE");
    }
    if (o.fromDateOn) {
        sql += " AND Dwy >= ?";
        p << o.fromDate;
    }
    sql += QString(" GROUP BY ") + (sup ? "IDk" : "UPPER(Alias)");
    QHash<QString, ClientSums> sums;
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, p)) return false;
    for (; !ds.Eof(); ds.Next())
        sums.insert(ds.Str("K"), {ds.Float("V"), ds.Float("D"), ds.Float("O")});
    ds.Close();
    // Each key belongs to the first live client that has it; every other client's balances are
    // 0. Only the clients whose stored balances differ are written (a firm's balances mostly
    // stand as the last refresh left them).
    const QStringList columns = sup ? QStringList{"WaZa", "ZaZa", "Zal"}
                                    : QStringList{"WaSp", "ZaSp", "Zal"};
    if (!OpenQuery(ds,
                   QString("SELECT ID, ") + (sup ? "ID" : "UPPER(Alias)") + " AS K, Anul, " +
                       columns.join(", ") + " FROM " + Tab("klienci") + " ORDER BY ID",
                   {}))
        return false;
    QList<QString> ids;
    QList<QList<double>> values;
    for (; !ds.Eof(); ds.Next()) {
        const bool live = !ds.Field("Anul").isNull() && ds.Str("Anul") != "T";
        auto it = live ? sums.find(ds.Str("K")) : sums.end();
        QList<double> now{0, 0, 0};
        if (it != sums.end()) {
            now = {it->value, it->due, it->overdue};
            totals->value += it->value;
            totals->due += it->due;
            totals->overdue += it->overdue;
            sums.erase(it);
        }
        bool same = true;
        for (int c = 0; c < columns.size() && same; ++c) {
            const QVariant stored = ds.Field(columns[c]);
            same = !stored.isNull() && Literal(stored.toDouble()) == Literal(now[c]);
        }
        if (same) continue;
        ids << ds.Str("ID");
        values << now;
    }
    ds.Close();
    // A stop asked for leaves the data as it was, also when no balance changes.
    if ((ids.isEmpty() && progress && !progress(0, 0)) ||
        !WriteClients(columns, ids, values, progress, 0, int(ids.size()), tag)) {
        tx.Rollback();
        return false;
    }
    if (!tx.Commit()) return false;
    if (progress) progress(int(ids.size()), int(ids.size()));
    totals->value = VariantRound2(totals->value);
    totals->due = VariantRound2(totals->due);
    totals->overdue = VariantRound2(totals->overdue);
    return true;
}

bool CalcSettlementInterest(const SettlementOptions& o, const QString& clientCondition,
                            const QVariantList& params, double* total,
                            const SettlementProgress& progress, int tag) {
    *total = 0;
    const QDate todayDate = TodayOf(o);
    const QString today = DateToStoredText(todayDate);
    const QList<RatePeriod> periods =
        RatePeriodsOf(LoadInterestRateCache(tag), StatutoryRateKind);
    const bool sup = o.suppliers;
    const QString cond = clientCondition.trimmed().isEmpty() ? QString("1 = 1") : clientCondition;
    // Every unpaid document of the listed clients in one read.
    QString sql = QString("SELECT ") + (sup ? "IDk" : "UPPER(Alias)") +
                  " AS K, Wart, COALESCE(Zap, 0) AS Zap, Kurs, przel, Tpl, Dpl FROM " +
                  Tab(sup ? "zakupy" : "faktury") + " WHERE " + (sup ? "IDk" : "UPPER(Alias)") +
                  " IN (SELECT " + (sup ? "ID" : "UPPER(Alias)") + " FROM " + Tab("klienci") +
                  " WHERE Anul <> 'T' AND (" + cond + ")) AND Anul <> ?" +
                  " AND COALESCE(IDno, '') = '' AND ROUND(Wart, 2) <> ROUND(COALESCE(Zap, 0), 2)";
    QVariantList p = params;
    p << QString("T");
    if (!sup) {
        sql += " AND Typ <> ? AND Typ <> ? AND Typ <> ?";
        p << QString("PRO") << QString("VRR") << QString("VWE");
        if (o.fromDateOn) {
            sql += " AND Dwy >= ?";
            p << o.fromDate;
        }
    }
    QHash<QString, double> sums;
    // The periods' days of a span are the same for every document with the same dates.
    QHash<QString, QList<RatePeriod>> spans;
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, p)) return false;
    if (!periods.isEmpty()) {
        for (; !ds.Eof(); ds.Next()) {
            const double amount = (VariantRound2(ds.Float("Wart")) - VariantRound2(ds.Float("Zap"))) *
                                  RatePerUnit(VariantRound4(ds.Float("Kurs")), ds.Float("przel"));
            const QString tpl = ds.Str("Tpl");
            const QString upTo = ds.Str("Dpl").size() == 8 ? ds.Str("Dpl") : today;
            const QString key = tpl + "|" + upTo;
            auto it = spans.find(key);
            if (it == spans.end()) {
                QList<RatePeriod> counted = periods;
                CountPeriodDays(counted, InterestDate(tpl, todayDate), InterestDate(upTo, todayDate));
                it = spans.insert(key, counted);
            }
            sums[ds.Str("K")] += InterestOfPeriods(*it, amount);
        }
    }
    ds.Close();
    // Every listed client gets its sum, 0 when it has none.
    if (!OpenQuery(ds,
                   QString("SELECT ID, ") + (sup ? "ID" : "UPPER(Alias)") + " AS K FROM " +
                       Tab("klienci") + " WHERE Anul <> 'T' AND (" + cond + ") ORDER BY ID",
                   params))
        return false;
    QList<QString> ids;
    QList<QList<double>> values;
    for (; !ds.Eof(); ds.Next()) {
        const double v = VariantRound2(sums.value(ds.Str("K")));
        ids << ds.Str("ID");
        values << QList<double>{v};
        *total += v;
    }
    ds.Close();
    Transaction tx(tag);
    if (!tx.Started() || !WriteClients({"ObSp"}, ids, values, progress, 0, int(ids.size()), tag)) {
        tx.Rollback();
        return false;
    }
    if (!tx.Commit()) return false;
    if (progress) progress(int(ids.size()), int(ids.size()));
    *total = VariantRound2(*total);
    return true;
}

QString SettlementStateText(const SettlementOptions& o, const QString& stateDate,
                            const SettlementTotals& t) {
    const bool sup = o.suppliers;
    return MakeTag(stateDate, "DATA") + MakeTag(o.fromDateOn ? "T" : "N", "CBOD") +
           MakeTag(o.fromDate, "DTOD") + MakeTag(VariantToSqlNumber(t.value), sup ? "WAZA" : "WASP") +
           MakeTag(VariantToSqlNumber(t.due), sup ? "ZAZA" : "ZASP") +
           MakeTag(VariantToSqlNumber(t.overdue), sup ? "ZAZAL" : "ZAL") +
           MakeTag(VariantToSqlNumber(t.interest), sup ? "ZAODS" : "ODS");
}

bool ReadSettlementState(const QString& text, SettlementOptions* o, QString* stateDate,
                         SettlementTotals* t) {
    const bool sup = o->suppliers;
    const QString data = GetTagValue(text, "DATA");
    *stateDate = data.size() == 8 ? data : QString();
    const QString from = GetTagValue(text, "DTOD");
    o->fromDate = from.size() == 8 ? from : QString();
    o->fromDateOn = GetTagValue(text, "CBOD") == "T";
    t->value = VariantToFloat(GetTagValue(text, sup ? "WAZA" : "WASP"));
    t->due = VariantToFloat(GetTagValue(text, sup ? "ZAZA" : "ZASP"));
    t->overdue = VariantToFloat(GetTagValue(text, sup ? "ZAZAL" : "ZAL"));
    t->interest = VariantToFloat(GetTagValue(text, sup ? "ZAODS" : "ODS"));
    return !text.isEmpty();
}

}  // namespace trovela
