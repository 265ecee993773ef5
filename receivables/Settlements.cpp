#include "receivables/Settlements.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "dictionaries/Interest.h"
#include "receivables/Demands.h"
#include "receivables/SettlementMarks.h"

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


// The keys of one read, at most: a statement with one bound value per key.
constexpr int kKeysPerRead = 200;
// Beyond this many keys changed since the last count every client is counted.
constexpr int kMostKeys = 2000;
constexpr int kMarksPerDelete = 500;

// The client's balance columns of the side: value, still to pay, overdue.
QStringList BalanceColumns(bool sup) {
    return sup ? QStringList{"WaZa", "ZaZa", "Zal"} : QStringList{"WaSp", "ZaSp", "Zal"};
}

// "(?, ?, ...)" with the values appended to params.
QString InList(const QStringList& values, QVariantList* params) {
    QStringList marks;
    for (const QString& v : values) {
        marks << "?";
        *params << v;
    }
    return "(" + marks.join(", ") + ")";
}

// The condition on a sales client name in upper case being one of the keys: MariaDB compares the
// names by their collation, which ignores letter case, and so uses its index of the names.
QString NameIn(const QStringList& keys, QVariantList* params, int tag) {
    return (DialectOfTag(tag) == SqlDialect::MySql ? "Alias IN " : "UPPER(Alias) IN ") +
           InList(keys, params);
}

// The documents of the keys (of every key when none are given) summed per key.
bool SumDocuments(const SettlementOptions& o, const QString& today, const QStringList& keys,
                  QHash<QString, ClientSums>* sums, int tag) {
    const bool sup = o.suppliers;
    const QString due = "(ROUND(Wart, 2) - ROUND(COALESCE(Zap, 0), 2)) * " + kRate;
    // All of them: SQLite reads the table through, sorting the keys, rather than the whole index
    // of the names with a lookup of the row for every entry.
    const QString all = keys.isEmpty() && DialectOfTag(tag) == SqlDialect::SQLite ? " NOT INDEXED" : "";
    QString sql = QString("SELECT ") + (sup ? "IDk" : "UPPER(Alias)") + " AS K, SUM(ROUND(Wart, 2) * " +
                  kRate + ") AS V, SUM(" + due + ") AS D, SUM(CASE WHEN COALESCE(Tpl, '') < ? THEN " +
                  due + " ELSE 0 END) AS O FROM " + Tab(sup ? "zakupy" : "faktury") + all +
                  " WHERE Anul <> ?";
    QVariantList p{today, QString("T")};
    if (!keys.isEmpty()) sql += " AND " + (sup ? "IDk IN " + InList(keys, &p) : NameIn(keys, &p, tag));
    if (!sup) {
        sql += " AND Typ <> ? AND Typ <> ? AND Typ <> ?";
        p << QString("PRO") << QString("VZA") << QString("VWE");
    }
    if (o.fromDateOn) {
        sql += " AND Dwy >= ?";
        p << o.fromDate;
    }
    sql += QString(" GROUP BY ") + (sup ? "IDk" : "UPPER(Alias)");
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, p)) return false;
    for (; !ds.Eof(); ds.Next())
        sums->insert(ds.Str("K"), {ds.Float("V"), ds.Float("D"), ds.Float("O")});
    return true;
}

// The clients of the keys (of all when none are given) against the sums: each key belongs to the
// first live client that has it; every other client's balances are 0. The clients whose stored
// balances differ go to ids and values; the sums matched are added to the totals. With keys, the clients seen by an earlier read of other keys
// are passed over (MariaDB's names equal by collation may come in two reads).
bool CompareClients(bool sup, const QStringList& keys, QSet<QString>* seen,
                    QHash<QString, ClientSums>* sums, SettlementTotals* totals,
                    QList<QString>* ids, QList<QList<double>>* values, int tag) {
    const QStringList columns = BalanceColumns(sup);
    QVariantList p;
    QString where;
    if (!keys.isEmpty()) where = " WHERE " + (sup ? "ID IN " + InList(keys, &p) : NameIn(keys, &p, tag));
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   QString("SELECT ID, ") + (sup ? "ID" : "UPPER(Alias)") + " AS K, Anul, " +
                       columns.join(", ") + " FROM " + Tab("klienci") + where + " ORDER BY ID",
                   p))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        if (!keys.isEmpty()) {
            if (seen->contains(ds.Str("ID"))) continue;
            seen->insert(ds.Str("ID"));
        }
        const bool live = !ds.Field("Anul").isNull() && ds.Str("Anul") != "T";
        auto it = live ? sums->find(ds.Str("K")) : sums->end();
        QList<double> now{0, 0, 0};
        if (it != sums->end()) {
            now = {it->value, it->due, it->overdue};
            totals->value += it->value;
            totals->due += it->due;
            totals->overdue += it->overdue;
            sums->erase(it);
        }
        bool same = true;
        for (int c = 0; c < columns.size() && same; ++c) {
            const QVariant stored = ds.Field(columns[c]);
            same = !stored.isNull() && Literal(stored.toDouble()) == Literal(now[c]);
        }
        if (same) continue;
        *ids << ds.Str("ID");
        *values << now;
    }
    return true;
}

// The state of the side's last count.
struct CountState {
    bool valid = false;
    QString day, bound;
};

QString CountStateId(const QString& side) { return "STAN." + side; }

bool ReadCountState(const QString& side, CountState* state, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT K FROM " + Tab("rozznaki") + " WHERE ID = ?",
                   {CountStateId(side)}))
        return false;
    if (ds.Eof()) return true;
    const QStringList k = ds.Str("K").split('|');
    if (k.size() != 2 || k[0].size() != 8) return true;
    *state = {true, k[0], k[1]};
    return true;
}

bool ReadMarks(const QString& side, QStringList* ids, QSet<QString>* keys, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT ID, K FROM " + Tab("rozznaki") + " WHERE Strona = ?", {side}))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        *ids << ds.Str("ID");
        keys->insert(ds.Str("K"));
    }
    return true;
}

// The keys of the documents due from the day `from` up to the day before `to`: their overdue
// part is another between counts made on those days.
bool KeysFallenDue(bool sup, const QString& from, const QString& to, QSet<QString>* keys, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   QString("SELECT DISTINCT ") + (sup ? "IDk" : "UPPER(Alias)") + " AS K FROM " +
                       Tab(sup ? "zakupy" : "faktury") + " WHERE Tpl >= ? AND Tpl < ?",
                   {from, to}))
        return false;
    for (; !ds.Eof(); ds.Next()) keys->insert(ds.Str("K"));
    return true;
}

// The totals of a count of the changed clients only: those of the balances stored, every client
// but the first live one of each key holding 0.
bool StoredTotals(bool sup, SettlementTotals* totals, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   QString("SELECT SUM(") + (sup ? "WaZa" : "WaSp") + ") AS V, SUM(" +
                       (sup ? "ZaZa" : "ZaSp") + ") AS D, SUM(Zal) AS O FROM " + Tab("klienci"),
                   {}) ||
        ds.Eof())
        return false;
    *totals = {ds.Float("V"), ds.Float("D"), ds.Float("O"), 0};
    return true;
}

// Keeps the count's state and removes the marks it read. The balances it wrote mark their
// clients for the next count of either side (the overdue column is both sides').
bool KeepCount(const QString& side, const QString& today, const QString& bound,
               const QStringList& markIds, int tag) {
    const QString marks = Tab("rozznaki");
    if (!ExecSql("DELETE FROM " + marks + " WHERE ID = ?", {CountStateId(side)}, tag) ||
        !ExecSql("INSERT INTO " + marks + " (ID, Strona, K) VALUES (?, ?, ?)",
                 {CountStateId(side), "#" + side, today + "|" + bound}, tag))
        return false;
    for (int start = 0; start < markIds.size(); start += kMarksPerDelete) {
        QVariantList p;
        const QString in = InList(markIds.mid(start, kMarksPerDelete), &p);
        if (!ExecSql("DELETE FROM " + marks + " WHERE ID IN " + in, p, tag)) return false;
    }
    return true;
}
}  // namespace

bool RefreshSettlementBalances(const SettlementOptions& o, SettlementTotals* totals,
                               const SettlementProgress& progress, int tag) {
    *totals = {};
    const QString today = DateToStoredText(TodayOf(o));
    const bool sup = o.suppliers;
    const QString side = SettlementSide(sup);
    // Made (a schema change) before the transaction.
    bool marked = false;
    if (!EnsureSettlementMarks(&marked, tag)) return false;
    Transaction tx(tag);
    if (!tx.Started()) return false;
    // The interest due is cleared for every client unless it stays; the balances are written
    // below where they change.
    if (!sup && !o.keepInterest &&
        !ExecSql("UPDATE " + Tab("klienci") + " SET ObSp = 0 WHERE ObSp IS NULL OR ObSp <> 0", {},
                 tag))
        return false;
    const QString bound = o.fromDateOn ? o.fromDate : QString();
    // The last count of the side and the marks written since: when the count stands for the same
    // issue-date bound, only the marked keys and those whose documents fell due since its day are
    // counted again.
    CountState last;
    QStringList markIds;
    QSet<QString> keys;
    if (marked && (!ReadCountState(side, &last, tag) || !ReadMarks(side, &markIds, &keys, tag)))
        return false;
    bool partial = last.valid && last.bound == bound && keys.size() <= kMostKeys &&
                   !keys.contains(QString());
    if (partial && last.day != today) {
        if (!KeysFallenDue(sup, std::min(last.day, today), std::max(last.day, today), &keys, tag))
            return false;
        partial = keys.size() <= kMostKeys && !keys.contains(QString());
    }
    // The documents summed per client by the database: of the keys counted again, or of all.
    QHash<QString, ClientSums> sums;
    const QStringList counted = partial ? QStringList(keys.begin(), keys.end()) : QStringList();
    const int parts = partial ? int((counted.size() + kKeysPerRead - 1) / kKeysPerRead) : 1;
    QList<QString> ids;
    QList<QList<double>> values;
    QSet<QString> seen;
    for (int part = 0; part < parts; ++part) {
        const QStringList of = partial ? counted.mid(part * kKeysPerRead, kKeysPerRead) : QStringList();
        if (!SumDocuments(o, today, of, &sums, tag) ||
            !CompareClients(sup, of, &seen, &sums, totals, &ids, &values, tag))
            return false;
    }
    // Nothing changed since a count of the same day: its state stands.
    const bool keep = marked && !(partial && markIds.isEmpty() && last.day == today);
    // A stop asked for leaves the data as it was, also when no balance changes.
    if ((ids.isEmpty() && progress && !progress(0, 0)) ||
        (marked && !ids.isEmpty() &&
         !ExecSql("INSERT INTO " + Tab("rozznaki") + " (ID, Strona, K) VALUES (?, ?, ?)",
                  {SettlementWritingId(sup), "!" + side, QString()}, tag)) ||
        !WriteClients(BalanceColumns(sup), ids, values, progress, 0, int(ids.size()), tag) ||
        (marked && !ids.isEmpty() &&
         !ExecSql("DELETE FROM " + Tab("rozznaki") + " WHERE ID = ?", {SettlementWritingId(sup)},
                  tag)) ||
        (keep && !KeepCount(side, today, bound, markIds, tag)) ||
        (partial && !StoredTotals(sup, totals, tag))) {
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
