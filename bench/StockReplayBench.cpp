// Stock views on a real firm's data set (TROVELA_BENCH_SCALE shrinks it): the weighted average
// and FIFO replays of every goods card over all document lines, each against the one ordered
// SQL pass over the same lines that it needs (goal: at most 3x); the stock at a date against its
// bare grouped aggregate; the bulk price change of every card in one transaction against one
// set-based UPDATE.
//
// The generated lines carry no dates, directions or costs: a private copy of the data set gets
// them (the document's date, issues at 70 % of the net price) and one receipt per card.
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "goods/BulkPriceChange.h"
#include "goods/StockAtDate.h"
#include "goods/StockReplay.h"

namespace trovela {
namespace {

// Holds the prepared database that the benchmarks here share. The constructor either leaves an
// open, filled firm behind DM1 or aborts the process, so a benchmark body can use the connection
// without checking it.
class StockFirm {
  public:
    StockFirm() {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(copy), qPrintable(error));
            std::abort();
        }
        // The bare queries below reach the connection through this global, so it has to point at
        // the opened copy before any of them is built.
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        // The bare queries here match lines to cards by Kod alone, without Mag, which goes with
        // this setting.
        MultiWarehouse = "N";
        CurrentUserAlias = "bench";
        Transaction tx;
        // The && chain stops at the first failure, and the commit is reached only when all three
        // statements succeeded. Order matters: the UPDATE rewrites every existing line as an issue
        // (CN 10.00 gives Cz 7.00), so the receipts must be inserted after it, or they would lose
        // their 'P', their date and their cost. Each receipt brings in 40 at the card's Cz, on top
        // of the opening 10 at the same price.
        const bool ok =
            ExecSql("UPDATE firmaspec SET PR = 'R', Cz = ROUND(CN * 0.7, 2), NrR = IDf, "
                    "Data = (SELECT f.DWy FROM firmafaktury f WHERE f.ID = firmaspec.IDf)") &&
            ExecSql("INSERT INTO firmaspec (ID, IDf, Kod, Mag, il, Cz, CN, PR, Typ, Data, NrR, "
                    "Akt, Anul, Wers) SELECT 'R.' || ID, 'PZ.' || ID, Kod, Mag, 40, Cz, Cz, 'P', "
                    "'PZ', '20260101', 'PZ ' || Kod, 'N', 'N', 0 FROM firmatowary WHERE TU = 'T'") &&
            ExecSql("UPDATE firmatowary SET BO = 10, CzBO = Cz") && tx.Commit();
        if (!ok) {
            std::fprintf(stderr, "cannot prepare the lines: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        // Run after the commit, so that the planner's statistics describe the rewritten lines for
        // both the measured calls and the bare SQL.
        ExecSql("ANALYZE");
        // Capturing this is sound because the only instance is the static in Firm(). DM1 is
        // cleared only if it still points here, since another firm may have taken it over.
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

  private:
    // Declared before dm_ so that it is destroyed after it: the directory is removed once the
    // database object in it is gone.
    QTemporaryDir dir_;
    TDM1 dm_;
};

// The first call copies and prepares the firm, later calls return the same one. Benchmarks call it
// before their loop, which keeps that work out of the measured time. Writes stay in the copy for
// the benchmarks that follow.
StockFirm& Firm() {
    static StockFirm firm;
    return firm;
}

// Sets only the closing date, the same bound as in the bare ordered pass, so both cover lines up
// to the end of 2026.
StockListFilter AllGoods() {
    StockListFilter f;
    f.closingDate = "20261231";
    return f;
}

void BM_WeightedAverageAllGoods(benchmark::State& st) {
    Firm();
    double value = 0;
    for (auto _ : st) {
        // Reset on each pass, so the counter shows the value of one replay and not a sum that
        // grows with the number of iterations.
        value = 0;
        if (!ReplayWeightedAverageList(AllGoods(), false,
                                       [&](int, const StockCard&, const AverageReplay& r) { value += r.Value(); }))
            st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(value);
    }
    st.counters["value"] = value;
}
BENCHMARK(BM_WeightedAverageAllGoods)->Unit(benchmark::kMillisecond);

void BM_FifoAllGoods(benchmark::State& st) {
    Firm();
    double value = 0;
    for (auto _ : st) {
        value = 0;
        if (!ReplayFifoList(AllGoods(), false,
                            [&](int, const StockCard&, const FifoReplay& r) { value += r.value; }))
            st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(value);
    }
    st.counters["value"] = value;
}
BENCHMARK(BM_FifoAllGoods)->Unit(benchmark::kMillisecond);

// The bare SQL the replays need: the listed cards and one ordered pass over their lines, every
// value read.
void BM_BareOrderedPass(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        double total = 0;
        QSqlQuery cards(DM1->Db());
        cards.setForwardOnly(true);
        cards.exec("SELECT t.ID, t.Kod, t.Mag, t.Nazw, t.Gr, t.BO, t.CzBO, t.Cz, t.Vat FROM "
                   "firmatowary t WHERE COALESCE(t.Anul, '') <> 'T' AND t.TU = 'T' ORDER BY t.Kod");
        while (cards.next()) total += cards.value(5).toDouble();
        QSqlQuery lines(DM1->Db());
        lines.setForwardOnly(true);
        // Within a code and a day, PR puts receipts ('P') before issues ('R'). COALESCE keeps
        // lines whose Anul or Typ is NULL, which a plain comparison would drop.
        lines.prepare(
            "SELECT s.ID, s.Kod, s.NrR, s.Data, s.Typ, s.PR, s.il, s.Cz FROM firmaspec s "
            "WHERE COALESCE(s.Anul, '') <> 'T' AND s.Data <= ? AND COALESCE(s.Typ, '') NOT IN "
            "('PRO', 'VWE', 'VZA') AND s.Kod IN (SELECT t.Kod FROM firmatowary t WHERE "
            "COALESCE(t.Anul, '') <> 'T' AND t.TU = 'T') ORDER BY s.Kod, s.Data, s.PR, s.NrR");
        lines.addBindValue(QString("20261231"));
        if (!lines.exec()) st.SkipWithError("lines failed");
        while (lines.next()) {
            // Reads the six leading columns as text; il and Cz are read as numbers in the sum
            // below, so every selected value is converted.
            for (int c = 0; c < 6; ++c) benchmark::DoNotOptimize(lines.value(c).toString());
            total += lines.value(6).toDouble() * lines.value(7).toDouble();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareOrderedPass)->Unit(benchmark::kMillisecond);

void BM_StockAtDate(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        const StockAtDateResult r = ComputeStockAtDate("20260630");
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
        st.counters["rows"] = r.rows;
    }
}
BENCHMARK(BM_StockAtDate)->Unit(benchmark::kMillisecond);

void BM_BareStockAtDateAggregate(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        // Works back from the present stock: lines dated after the day are summed per code, then
        // receipts are taken off and issues put back. With STAN 50, later receipts 20 and later
        // issues 5, the stock was 35. The LEFT JOIN keeps cards with no later lines; their NULL
        // sums read as 0.
        q.prepare("SELECT t.Kod, t.STAN, m.rp, m.ri FROM firmatowary t LEFT JOIN (SELECT Kod AS k, "
                  "SUM(CASE WHEN PR = 'P' THEN il ELSE 0 END) AS rp, SUM(CASE WHEN PR = 'P' THEN 0 "
                  "ELSE il END) AS ri FROM firmaspec WHERE Data > ? GROUP BY Kod) m ON m.k = t.Kod "
                  "WHERE t.TU = 'T'");
        q.addBindValue(QString("20260630"));
        if (!q.exec()) st.SkipWithError("aggregate failed");
        double total = 0;
        while (q.next()) total += q.value(1).toDouble() - q.value(2).toDouble() + q.value(3).toDouble();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareStockAtDateAggregate)->Unit(benchmark::kMillisecond);

void BM_BulkPriceChangeAllCards(benchmark::State& st) {
    Firm();
    BulkPriceRequest req;
    // Pairs with the factor 1.25 in the bare UPDATE.
    req.value = 25;
    for (auto _ : st) {
        int steps = 0;
        // The callback counts its calls and returns true each time, as steps is at least 1 after
        // the increment.
        const BulkPriceResult r = ApplyBulkPriceChange(req, [&](int, int) { return ++steps > 0; });
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
        st.counters["rows"] = r.changed;
        st.counters["progress_steps"] = steps;
    }
}
BENCHMARK(BM_BulkPriceChangeAllCards)->Unit(benchmark::kMillisecond);

void BM_BareBulkUpdate(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        // Opened inside the loop, so each iteration pays for its own commit.
        Transaction tx;
        // Prices are derived from Cz, which the statement leaves alone, so repeated passes compute
        // the same figures instead of compounding: Cz 10 gives 12.50 every time. The CB columns
        // start from the already rounded net price.
        if (!ExecSql("UPDATE firmatowary SET CN1 = ROUND(Cz * 1.25, 2), CB1 = ROUND(ROUND(Cz * "
                     "1.25, 2) * (1 + Vat / 100), 2), CN2 = ROUND(Cz * 1.25, 2), CB2 = "
                     "ROUND(ROUND(Cz * 1.25, 2) * (1 + Vat / 100), 2), CN3 = ROUND(Cz * 1.25, 2), "
                     "CB3 = ROUND(ROUND(Cz * 1.25, 2) * (1 + Vat / 100), 2), CN4 = ROUND(Cz * "
                     "1.25, 2), CB4 = ROUND(ROUND(Cz * 1.25, 2) * (1 + Vat / 100), 2), Akt = 'T' "
                     "WHERE COALESCE(Anul, '') <> 'T' AND Cz <> 0") ||
            !tx.Commit())
            st.SkipWithError(qPrintable(LastExecError));
    }
}
BENCHMARK(BM_BareBulkUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
