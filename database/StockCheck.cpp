/*
 * Recounts receipts and issues of goods from the document lines and can bring the counters on the
 * cards into line. CheckStock has SQL sum the lines by code and warehouse, loads the sums into a
 * hash and walks the live cards against it: a card that uses a sum marks it matched, a card whose
 * counters disagree becomes a StockDifference, and sums left unmatched are reported as lines
 * without a card. RepairStock adds those differences to the stored counters in one transaction.
 * The posting rule stands both in StockEffectOfLine and in CheckStock's SQL, so the two must
 * change together.
 */
#include "database/StockCheck.h"

#include <QHash>
#include <QSet>
#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Values.h"

namespace trovela {

namespace {

// CheckStock binds these as its last parameters and has a hand-written question mark for each, so
// a fourth kind also needs a fourth mark there.
const QStringList& NoStockKinds() {
    static const QStringList kinds{"VZA", "VWE", "PRO"};
    return kinds;
}
const QString kVrr = QStringLiteral("VRR");
const QString kReceipt = QStringLiteral("P");

bool Differs(double a, double b) { return std::fabs(RoundTo(3, a) - RoundTo(3, b)) >= 0.0005; }

// The control character keeps the two parts apart: without it code "A1" in warehouse "2" and code
// "A" in warehouse "12" would share a key.
QString Key(const QString& kod, const QString& mag) { return kod + QChar(0x1f) + mag; }

struct Counted {
    double pz = 0, ro = 0;
    int lines = 0;
    QString kod, mag;
    bool matched = false;
};

}  // namespace

// The excluded kinds are tested first, so a "PRO" line moves nothing even with direction "P";
// "VRR" is a receipt whatever its direction.
LineStockEffect StockEffectOfLine(const QString& kind, const QString& direction) {
    if (NoStockKinds().contains(kind)) return LineStockEffect::None;
    if (kind == kVrr || direction == kReceipt) return LineStockEffect::Receipt;
    return LineStockEffect::Issue;
}

// The opening stock comes from the card itself, as no line carries it: bo 10, pzDocs 5 and roDocs
// 3 give 12.
double StockDifference::StanDocs() const { return RoundTo(3, bo + pzDocs - roDocs); }

StockCheckResult CheckStock(int tag, const StockProgress& progress) {
    StockCheckResult result;
    // Answers false once the caller cancels, and CheckStock then returns at once with ok still
    // false. Without a progress function nothing can cancel.
    auto step = [&](const QString& text, int percent) {
        if (progress && !progress(text, percent)) {
            result.cancelled = true;
            return false;
        }
        return true;
    };
    const bool multi = MultiWarehouse == "T";

    // The movements of the lines per code and warehouse, in one set-based statement. The rule is
    // StockEffectOfLine's.
    if (!step("Zliczanie ruchów z dokumentów", 0)) return result;
    const QString kinds = "?, ?, ?";
    // A NULL Typ is replaced before NOT IN, because NULL NOT IN (...) is not true and would drop
    // the line. A NULL PR needs no such care: the comparison fails and the line falls to the issue
    // side, as in StockEffectOfLine.
    const QString inner =
        "SELECT Kod AS k, Mag AS m, "
        "CASE WHEN Typ = ? OR PR = ? THEN COALESCE(il, 0) ELSE 0 END AS rp, "
        "CASE WHEN Typ = ? OR PR = ? THEN 0 ELSE COALESCE(il, 0) END AS ri "
        "FROM " +
        Tab("spec") +
        " WHERE Anul <> ? AND Kod IS NOT NULL AND Kod <> ? AND "
        "COALESCE(Typ, ?) NOT IN (" +
        kinds + ")";
    // Empty texts, not null ones: a null QString binds as NULL.
    const QString empty("");
    // The order follows the question marks: two for each CASE, then Anul, Kod and the substitute
    // for a NULL Typ, with the excluded kinds last.
    QVariantList params{kVrr, kReceipt, kVrr, kReceipt, QString("T"), empty, empty};
    for (const QString& k : NoStockKinds()) params << k;
    QHash<QString, Counted> counted;
    {
        TDataSet ds(tag);
        if (!OpenQuery(ds,
                       "SELECT k, m, SUM(rp) AS pz, SUM(ri) AS ro, COUNT(*) AS n FROM (" + inner +
                           ") x GROUP BY k, m",
                       params)) {
            result.error = LastExecError;
            return result;
        }
        for (; !ds.Eof(); ds.Next()) {
            const QString kod = ds.Str("k");
            // An empty warehouse is the first one, as the posting takes it.
            QString mag = ds.Str("m");
            if (mag.isEmpty()) mag = "1";
            if (!multi) mag.clear();
            Counted& c = counted[Key(kod, mag)];
            c.kod = kod;
            c.mag = mag;
            // Added rather than assigned, since several groups can meet in one entry: an empty
            // warehouse with 2 and warehouse "1" with 3 give 5. Without several warehouses all
            // groups of a code meet here.
            c.pz += ds.Float("pz");
            c.ro += ds.Float("ro");
            c.lines += int(ds.Int("n"));
            result.lines += ds.Int("n");
        }
    }

    if (!step("Porównanie z kartoteką towarów", 40)) return result;
    // Without several warehouses a line posts to the code's card of warehouse "1" (the first by ID
    // where there are more), or where warehouse "1" holds none of the code to the code's first
    // card: the card left in another warehouse from when the firm kept several.
    QHash<QString, QString> postedCard;
    if (!multi) {
        TDataSet ds(tag);
        if (!OpenQuery(ds,
                       "SELECT ID, Kod, Mag FROM " + Tab("towary") + " WHERE Anul <> ? ORDER BY ID",
                       {QString("T")})) {
            result.error = LastExecError;
            return result;
        }
        QSet<QString> inFirst;
        for (; !ds.Eof(); ds.Next()) {
            const QString kod = ds.Str("Kod");
            if (inFirst.contains(kod)) continue;
            const bool first = ds.Str("Mag") == "1";
            if (first) inFirst.insert(kod);
            // Rows come by ID. With cards 4 (warehouse "2"), 7 and 9 (both "1"), card 4 is taken
            // first, 7 replaces it and 9 is skipped.
            if (first || !postedCard.contains(kod)) postedCard[kod] = ds.Str("ID");
        }
    }
    TDataSet cards(tag);
    if (!OpenQuery(cards,
                   "SELECT ID, Kod, Mag, Nazw, TU, BO, PZ, RO, STAN FROM " + Tab("towary") +
                       " WHERE Anul <> ? ORDER BY ID",
                   {QString("T")})) {
        result.error = LastExecError;
        return result;
    }
    int seen = 0;
    for (; !cards.Eof(); cards.Next()) {
        // Reports every 5000 cards: 41 percent at 5000, 42 at 10000. The remainder keeps the
        // figure within 40 to 99 however many cards there are.
        if (++seen % 5000 == 0 && !step("Porównanie z kartoteką towarów", 40 + (seen / 5000) % 60))
            return result;
        const QString kod = cards.Str("Kod");
        QString mag = cards.Str("Mag");
        if (mag.isEmpty()) mag = "1";
        const QString key = Key(kod, multi ? mag : QString());
        auto it = counted.find(key);
        // Without several warehouses the postings go to one card of the code only; its other
        // cards should have none.
        if (it != counted.end() && !multi && postedCard.value(kod) != cards.Str("ID"))
            it = counted.end();
        const QString tu = cards.Str("TU");
        // Marked before the TU test, so lines whose card is of another type are not reported as
        // having no card, though that card is not compared.
        if (it != counted.end()) it->matched = true;
        if (tu != "T" && tu != "M") continue;
        ++result.cards;
        StockDifference d;
        d.id = cards.Str("ID");
        d.kod = kod;
        d.mag = mag;
        d.nazw = cards.Str("Nazw");
        d.bo = RoundTo(3, cards.Float("BO"));
        d.pz = RoundTo(3, cards.Float("PZ"));
        d.ro = RoundTo(3, cards.Float("RO"));
        d.stan = RoundTo(3, cards.Float("STAN"));
        // A card without lines keeps zero here, so anything left in its PZ or RO shows up as a
        // difference.
        if (it != counted.end()) {
            d.pzDocs = RoundTo(3, it->pz);
            d.roDocs = RoundTo(3, it->ro);
        }
        if (Differs(d.pz, d.pzDocs) || Differs(d.ro, d.roDocs) || Differs(d.stan, d.StanDocs()))
            result.differences << d;
    }
    cards.Close();
    for (const Counted& c : std::as_const(counted)) {
        if (!c.matched) result.withoutCard << StockLineWithoutCard{c.kod, c.mag, c.lines};
    }
    // A hash has no dependable order; sorting gives the same list on every run.
    std::sort(result.withoutCard.begin(), result.withoutCard.end(),
              [](const auto& a, const auto& b) {
                  return a.kod != b.kod ? a.kod < b.kod : a.mag < b.mag;
              });
    step("Zakończono", 100);
    result.ok = !result.cancelled;
    return result;
}

StockRepairResult RepairStock(const QList<StockDifference>& differences, StatementRunner& run) {
    StockRepairResult result;
    if (differences.isEmpty()) {
        result.ok = true;
        return result;
    }
    if (!run.Begin()) {
        result.error = run.Error();
        return result;
    }
    // COALESCE lets a card with a NULL counter be corrected from zero; without it the sum would
    // stay NULL.
    const QString sql = "UPDATE " + run.Table("towary") +
                        " SET PZ = COALESCE(PZ, 0) + ?, RO = COALESCE(RO, 0) + ?, "
                        "STAN = COALESCE(STAN, 0) + ?, Akt = ? WHERE ID = ? AND Anul <> ?";
    for (const StockDifference& d : differences) {
        int rows = -1;
        // Differences, not totals: with PZ 10 on the card and 12 in the documents the card gets
        // +2, and if a posting raised PZ to 11 meanwhile it ends at 13.
        const QVariantList params{RoundTo(3, d.pzDocs - d.pz),
                                  RoundTo(3, d.roDocs - d.ro),
                                  RoundTo(3, d.StanDocs() - d.stan),
                                  QString("T"),
                                  d.id,
                                  QString("T")};
        if (!run.Exec(sql, params, &rows) || rows == 0) {
            result.error = rows == 0 ? "Nie znaleziono w Kartotece pozycji o kodzie " + d.kod +
                                           " w magazynie " + d.mag
                                     : run.Error();
            run.Rollback();
            return result;
        }
        ++result.cards;
    }
    if (!run.Commit()) {
        result.error = run.Error();
        result.cards = 0;
        return result;
    }
    result.ok = true;
    return result;
}

StockRepairResult RepairStock(const QList<StockDifference>& differences, int tag) {
    SessionRunner run(tag);
    return RepairStock(differences, run);
}

}  // namespace trovela
