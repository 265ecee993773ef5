#include "receivables/Settlements.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/SqlRounding.h"
#include "core/Values.h"
#include "dictionaries/Interest.h"
#include "receivables/Demands.h"
#include "receivables/SettlementMarks.h"
#include "shell/DesktopQueries.h"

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
    // Each document's value and rest to pay to the grosz as the program rounds them (RoundTo).
    const QString due = DueRestSql(tag) + " * " + kRate;
    // All of them: SQLite reads the table through, sorting the keys, rather than the whole index
    // of the names with a lookup of the row for every entry.
    const QString all = keys.isEmpty() && DialectOfTag(tag) == SqlDialect::SQLite ? " NOT INDEXED" : "";
    QString sql = QString("SELECT ") + (sup ? "IDk" : "UPPER(Alias)") + " AS K, SUM(" + RoundedSql("Wart", 2, DialectOfTag(tag)) + " * " +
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
    // A read that failed past its first clients would write the others' balances as 0.
    return !ds.Failed();
}

// The clients of the keys (of all when none are given) against the sums: each key belongs to the
// first live client that has it; every other client's balances are 0. The clients whose stored
// balances differ go to ids and values; the sums matched are added to the totals. With keys, the clients seen by an earlier read of other keys
// are passed over (MariaDB's names equal by collation may come in two reads).
bool CompareClients(bool sup, const QStringList& keys, QSet<QString>* seen,
                    QHash<QString, ClientSums>* sums, SettlementTotals* totals,
                    SettlementTotals* delta, QList<QString>* ids, QList<QList<double>>* values,
                    int tag) {
    const QStringList columns = SettlementBalanceColumns(sup);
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
        // The same at 4 decimals: the texts Literal writes of two values are the same when
        // their roundings are (multiples of 0.0001 apart from each other).
        bool same = true;
        for (int c = 0; c < columns.size() && same; ++c) {
            const QVariant stored = ds.Field(columns[c]);
            same = !stored.isNull() && VariantRound4(stored.toDouble()) == VariantRound4(now[c]);
        }
        if (same) continue;
        *ids << ds.Str("ID");
        *values << now;
        // What the write changes in the totals of the balances stored.
        double* d[] = {&delta->value, &delta->due, &delta->overdue};
        for (int c = 0; c < columns.size(); ++c)
            *d[c] += Literal(now[c]).toDouble() - ds.Field(columns[c]).toDouble();
    }
    return !ds.Failed();
}

// The state of a side's last count, as its row holds it: "day|bound", and the totals of the
// balances stored as the count left them ("|value|due|overdue").
struct CountState {
    bool stored = false;  // the side has a state row
    bool valid = false;
    QString day, bound;
    bool hasTotals = false;
    SettlementTotals totals;
};

QString CountStateId(const QString& side) { return "STAN." + side; }

// One side's part of a count: its last count, the marks it consumes and the keys it counts
// again (all of them when not partial), and the clients whose balances it writes.
struct SidePass {
    bool sup = false;
    QString side;
    CountState last;
    QHash<QString, QStringList> marks;  // key: the ids of its marks
    QSet<QString> cardMarks;            // the ids of the client cards' marks
    QStringList consumed;               // the ids of the marks the count accounts for
    bool partial = false;
    QStringList keys;
    QList<QString> ids;
    QList<QList<double>> values;
    SettlementTotals totals, delta;  // delta: the change the writes make in the stored totals
    // Whether the totals of the side are those of its last count changed by the writes: no card
    // mark consumed (a balance written by anything else) and the last count's totals kept.
    bool TotalsFollow() const {
        if (!last.hasTotals) return false;
        for (const QString& id : consumed)
            if (cardMarks.contains(id)) return false;
        return true;
    }
    SettlementTotals Followed() const {
        return {last.totals.value + delta.value, last.totals.due + delta.due,
                last.totals.overdue + delta.overdue, 0};
    }
};

// Both sides' states and marks in one read.
bool ReadSides(SidePass* a, SidePass* b, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT ID, Strona, K FROM " + Tab("rozznaki") +
                           " WHERE Strona IN (?, ?, ?, ?, ?, ?)",
                   {a->side, b->side, a->side + "K", b->side + "K", "#" + a->side, "#" + b->side}))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        const QString strona = ds.Str("Strona");
        const bool state = strona.startsWith('#');
        SidePass* p = strona.contains(a->side) ? a : b;
        if (!state) {
            p->marks[ds.Str("K")] << ds.Str("ID");
            if (strona.endsWith('K')) p->cardMarks.insert(ds.Str("ID"));
            continue;
        }
        if (ds.Str("ID") != CountStateId(p->side)) continue;
        p->last.stored = true;
        const QStringList k = ds.Str("K").split('|');
        if ((k.size() == 2 || k.size() == 5) && k[0].size() == 8) {
            p->last.valid = true;
            p->last.day = k[0];
            p->last.bound = k[1];
            p->last.hasTotals = k.size() == 5;
            if (p->last.hasTotals)
                p->last.totals = {k[2].toDouble(), k[3].toDouble(), k[4].toDouble(), 0};
        }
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
    const QStringList c = SettlementBalanceColumns(sup);
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT SUM(" + c[0] + ") AS V, SUM(" + c[1] + ") AS D, SUM(" + c[2] +
                       ") AS O FROM " + Tab("klienci"),
                   {}) ||
        ds.Eof())
        return false;
    *totals = {ds.Float("V"), ds.Float("D"), ds.Float("O"), 0};
    return true;
}

// Sums the documents of the pass's keys (of all when not partial) and finds the clients whose
// balances differ.
bool CountPass(const SettlementOptions& o, const QString& today, SidePass* p, int tag) {
    QHash<QString, ClientSums> sums;
    const int parts = p->partial ? int((p->keys.size() + kKeysPerRead - 1) / kKeysPerRead) : 1;
    QSet<QString> seen;
    for (int part = 0; part < parts; ++part) {
        const QStringList of =
            p->partial ? p->keys.mid(part * kKeysPerRead, kKeysPerRead) : QStringList();
        if (!SumDocuments(o, today, of, &sums, tag) ||
            !CompareClients(p->sup, of, &seen, &sums, &p->totals, &p->delta, &p->ids, &p->values,
                            tag))
            return false;
    }
    return true;
}

// Keeps the side's count state of the day and issue-date bound, with the totals of its balances
// when they are known (an update of its row when it has one).
bool KeepState(const SidePass& p, const QString& day, const QString& bound,
               const SettlementTotals* totals, int tag) {
    const QString marks = Tab("rozznaki");
    QString k = day + "|" + bound;
    if (totals)
        k += "|" + Literal(totals->value) + "|" + Literal(totals->due) + "|" + Literal(totals->overdue);
    if (p.last.stored)
        return ExecSql("UPDATE " + marks + " SET Strona = ?, K = ? WHERE ID = ?",
                       {"#" + p.side, k, CountStateId(p.side)}, tag);
    return ExecSql("INSERT INTO " + marks + " (ID, Strona, K) VALUES (?, ?, ?)",
                   {CountStateId(p.side), "#" + p.side, k}, tag);
}

bool DeleteMarks(const QStringList& ids, int tag) {
    for (int start = 0; start < ids.size(); start += kMarksPerDelete) {
        QVariantList p;
        const QString in = InList(ids.mid(start, kMarksPerDelete), &p);
        if (!ExecSql("DELETE FROM " + Tab("rozznaki") + " WHERE ID IN " + in, p, tag)) return false;
    }
    return true;
}

// Sets the interest due of every client to 0: the ranges of its index that are not 0 (none or
// below or above it) are read, so that the clients cleared before are not. SQLite is told that
// they are few: its statistics, gathered when every client had the same interest (none or 0),
// would have it read every client.
bool ClearInterest(int tag) {
    const bool sqlite = DialectOfTag(tag) == SqlDialect::SQLite;
    QStringList ranges;
    for (const char* range : {"ObSp IS NULL", "ObSp < 0", "ObSp > 0"})
        ranges << (sqlite ? QString("unlikely(%1)").arg(range) : QString(range));
    return ExecSql("UPDATE " + Tab("klienci") + " SET ObSp = 0 WHERE " + ranges.join(" OR "), {},
                   tag) == 1;
}

QStringList AllIds(const QHash<QString, QStringList>& marks) {
    QStringList ids;
    for (const QStringList& of : marks) ids += of;
    return ids;
}
}  // namespace

QStringList SettlementBalanceColumns(bool suppliers) {
    return suppliers ? QStringList{"WaZa", "ZaZa", "ZaZal"} : QStringList{"WaSp", "ZaSp", "Zal"};
}

bool RefreshSettlementBalances(const SettlementOptions& o, SettlementTotals* totals,
                               const SettlementProgress& progress, int tag) {
    *totals = {};
    const QString today = DateToStoredText(TodayOf(o));
    const bool sup = o.suppliers;
    // Made (a schema change) before the transaction.
    bool marked = false;
    if (!EnsureSettlementMarks(&marked, tag)) return false;
    Transaction tx(tag);
    if (!tx.Started()) return false;
    // The interest due is cleared for every client unless it stays (the clients whose interest
    // is not zero sought in its index, the others not read); the balances are written below
    // where they change.
    if (!sup && !o.keepInterest && !ClearInterest(tag)) return false;
    // This side's pass and the other side's: the last count of each and the marks written since,
    // read before any document (a mark written after is left for the next count).
    SidePass own, other;
    own.sup = sup;
    own.side = SettlementSide(sup);
    other.sup = !sup;
    other.side = SettlementSide(!sup);
    if (marked && !ReadSides(&own, &other, tag)) return false;
    // When the side's last count stands for the same issue-date bound, only the marked keys and
    // those whose documents fell due since its day are counted again.
    const QString bound = o.fromDateOn ? o.fromDate : QString();
    own.consumed = AllIds(own.marks);
    QSet<QString> keys(own.marks.keyBegin(), own.marks.keyEnd());
    own.partial = own.last.valid && own.last.bound == bound && keys.size() <= kMostKeys &&
                  !keys.contains(QString());
    if (own.partial && own.last.day != today) {
        if (!KeysFallenDue(sup, std::min(own.last.day, today), std::max(own.last.day, today),
                           &keys, tag))
            return false;
        own.partial = keys.size() <= kMostKeys && !keys.contains(QString());
    }
    if (own.partial) own.keys = QStringList(keys.begin(), keys.end());
    if (!CountPass(o, today, &own, tag)) return false;
    // The other side's marks are consumed too, a read of keys at a time, each counted at the
    // bound of that side's last count (its day stays: what fell due since is its own count's);
    // a side not counted since the marks were made is counted in full and its state kept.
    bool otherState = false;
    if (marked) {
        SettlementOptions oo;
        oo.suppliers = !sup;
        oo.today = o.today;
        if (other.last.valid) {
            oo.fromDateOn = !other.last.bound.isEmpty();
            oo.fromDate = other.last.bound;
            other.partial = true;
            for (auto it = other.marks.cbegin();
                 it != other.marks.cend() && other.keys.size() < kKeysPerRead; ++it) {
                if (it.key().isEmpty()) continue;  // a key no read can select: a full count's
                other.keys << it.key();
                other.consumed += it.value();
            }
        } else {
            other.consumed = AllIds(other.marks);
            otherState = true;
        }
        if ((otherState || !other.keys.isEmpty()) && !CountPass(oo, today, &other, tag))
            return false;
    }
    // Nothing changed since a count of the same day: its state stands (with its totals).
    const bool keep = marked && !(own.partial && own.consumed.isEmpty() &&
                                  own.last.day == today && own.last.hasTotals);
    // The totals of a partial count: those its last count kept, changed by the writes, or those
    // of the balances stored.
    const bool follow = own.partial && own.TotalsFollow();
    if (follow) own.totals = own.Followed();
    const int total = int(own.ids.size() + other.ids.size());
    // The sides that write balances keep their row meanwhile (in the same order at every count).
    QStringList writing;
    for (const SidePass* p : {&own, &other})
        if (marked && !p->ids.isEmpty()) writing << SettlementWritingId(p->sup);
    std::sort(writing.begin(), writing.end());
    bool ok = !(total == 0 && progress && !progress(0, 0));  // a stop asked for: nothing changes
    for (const QString& id : writing)
        ok = ok && ExecSql("INSERT INTO " + Tab("rozznaki") + " (ID, Strona, K) VALUES (?, ?, ?)",
                           {id, "!" + id.right(1), QString()}, tag);
    ok = ok && WriteClients(SettlementBalanceColumns(sup), own.ids, own.values, progress, 0, total, tag) &&
         WriteClients(SettlementBalanceColumns(!sup), other.ids, other.values, progress,
                      int(own.ids.size()), total, tag);
    if (ok && !writing.isEmpty()) {
        QVariantList p;
        const QString in = InList(writing, &p);
        ok = ExecSql("DELETE FROM " + Tab("rozznaki") + " WHERE ID IN " + in, p, tag);
    }
    ok = ok && (!own.partial || follow || StoredTotals(sup, &own.totals, tag)) &&
         (!keep || KeepState(own, today, bound, &own.totals, tag));
    // The other side's state: of today after its count in full; else its day and bound stay, and
    // its totals when they follow the writes.
    if (otherState) {
        ok = ok && KeepState(other, today, QString(), &other.totals, tag);
    } else if (ok && !other.consumed.isEmpty()) {
        const SettlementTotals followed = other.Followed();
        ok = KeepState(other, other.last.day, other.last.bound,
                       other.TotalsFollow() ? &followed : nullptr, tag);
    }
    ok = ok && DeleteMarks(own.consumed + other.consumed, tag);
    if (!ok) {
        tx.Rollback();
        return false;
    }
    if (!tx.Commit()) return false;
    if (progress) progress(total, total);
    totals->value = VariantRound2(own.totals.value);
    totals->due = VariantRound2(own.totals.due);
    totals->overdue = VariantRound2(own.totals.overdue);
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
    // The listed clients, each to get its sum, 0 when it has none, with the sum they hold.
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   QString("SELECT ID, ") + (sup ? "ID" : "UPPER(Alias)") + " AS K, ObSp FROM " +
                       Tab("klienci") + " WHERE Anul <> 'T' AND (" + cond + ") ORDER BY ID",
                   params))
        return false;
    QList<QString> listed, keys;
    QList<QVariant> held;
    for (; !ds.Eof(); ds.Next()) {
        listed << ds.Str("ID");
        keys << ds.Str("K");
        held << ds.Field("ObSp");
    }
    if (ds.Failed()) return false;
    ds.Close();
    // Every unpaid document of the listed clients in one read. SQLite seeks each listed client's
    // documents down the names' index, reading the row of each apart; for many clients it reads
    // the table through instead, every client's documents summed and the listed ones' sums taken
    // (5,000 clients' seeks take about as long as the 200,000 documents' reading; every client
    // of 20,000: 1 s -> 0.3 s).
    const bool through = DialectOfTag(tag) == SqlDialect::SQLite && listed.size() >= InterestReadsEveryDocumentFrom;
    QString sql = QString("SELECT ") + (sup ? "IDk" : "UPPER(Alias)") +
                  " AS K, Wart, COALESCE(Zap, 0) AS Zap, Kurs, przel, Tpl, Dpl FROM " +
                  Tab(sup ? "zakupy" : "faktury") + (through ? " NOT INDEXED WHERE " : " WHERE ");
    QVariantList p;
    if (!through) {
        sql += QString(sup ? "IDk" : "UPPER(Alias)") + " IN (SELECT " + (sup ? "ID" : "UPPER(Alias)") +
               " FROM " + Tab("klienci") + " WHERE Anul <> 'T' AND (" + cond + ")) AND ";
        p = params;
    }
    sql += "Anul <> ? AND COALESCE(IDno, '') = '' AND ROUND(Wart, 2) <> ROUND(COALESCE(Zap, 0), 2)";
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
    if (!OpenQuery(ds, sql, p)) return false;
    if (!periods.isEmpty()) {
        // The values by their place in the select: K, Wart, Zap, Kurs, przel, Tpl, Dpl.
        for (; !ds.Eof(); ds.Next()) {
            const double amount =
                (VariantRound2(ds.Field(1).toDouble()) - VariantRound2(ds.Field(2).toDouble())) *
                RatePerUnit(VariantRound4(ds.Field(3).toDouble()), ds.Field(4).toDouble());
            const QString tpl = ds.Field(5).toString();
            const QString dpl = ds.Field(6).toString();
            const QString upTo = dpl.size() == 8 ? dpl : today;
            const QString key = tpl + "|" + upTo;
            auto it = spans.find(key);
            if (it == spans.end()) {
                QList<RatePeriod> counted = periods;
                CountPeriodDays(counted, InterestDate(tpl, todayDate), InterestDate(upTo, todayDate));
                it = spans.insert(key, counted);
            }
            sums[ds.Field(0).toString()] += InterestOfPeriods(*it, amount);
        }
        // A read that failed past its first documents would write the others' interest short.
        if (ds.Failed()) return false;
    }
    ds.Close();
    // Written where the sum differs from the one the card holds (none held: 0 written).
    QList<QString> ids;
    QList<QList<double>> values;
    for (int i = 0; i < keys.size(); ++i) {
        const double v = VariantRound2(sums.value(keys[i]));
        *total += v;
        if (!held[i].isNull() && VariantRound2(held[i].toDouble()) == v) continue;
        ids << listed[i];
        values << QList<double>{v};
    }
    // A stop asked for before anything is written, as the batches' steps ask.
    if (ids.isEmpty() && progress && !progress(0, 0)) return false;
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
