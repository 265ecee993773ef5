// The goods register on a real firm's catalogue (50,000 goods in 3 warehouses; TROVELA_BENCH_SCALE
// shrinks it), on the firm's private copy: the first page of the register's paged model for a
// filtered view (kind, group and a name search; a feature value; a warehouse with a stock level;
// a kind of few cards or none in the name and catalogue orders), each beside the bare SQL of the
// same page measured in the same run. Then the register's first opening of a session after its
// first page: the caption's count of the whole list and the positions of its order read for the
// far locates (PrepareOrderedPositions), timed by hand from the count to the positions, beside
// the same statements bare.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "core/Db.h"
#include "core/StatementLog.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "goods/GoodsRegisterQuery.h"

namespace trovela {
namespace {

// The firm's private copy, with the schema's indexes (the data set may have been made before
// some) and every 50th code given the feature value "Czerwony" (the benchmark writes into its copy
// only, never into the data set); its session started on the engine's statistics of that data.
class RegisterFirm : public bench::TListBenchFirm {
  public:
    RegisterFirm() {
        if (!CreateFirmTables("firma")) std::abort();
        const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("opc") + " WHERE Nr=? AND Nwar=?",
                                      {-2, QString("Czerwony")});
        if (n.toLongLong() == 0) {
            const int goods = bench::BenchScale::FromEnv().goods;
            Transaction tx;
            for (int i = 0; i < goods; i += 50)
                InsertRow("opc", {{"ID", QString("OPC.B.%1").arg(i)}, {"Nr", -2}, {"Nopc", "Kolor"},
                                  {"Nwar", "Czerwony"}, {"Kod", QString("%1").arg(i + 1, 6, 10, QChar('0'))},
                                  {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}});
            if (!tx.Commit()) std::abort();
        }
        StartSession();
    }
};

void OpenFirm() { bench::FirmOnce<RegisterFirm>(); }

GoodsRegisterFilter Scenario(int index) {
    switch (index) {
        case 0:  // goods of one group whose name contains the text
            return {.tab = 1, .searchPage = 1, .searchMode = 3, .searchText = "żółć 1",
                    .group = "Grupa 7", .activeOnly = false};
        case 1:  // one feature value, by code
            return {.tab = 0, .searchPage = 0, .searchMode = 1, .activeOnly = false,
                    .features = {"Czerwony"}};
        case 2:  // one warehouse with stock above 50, codes beginning with the text
            return {.tab = 0, .searchPage = 0, .searchMode = 2, .searchText = "0001",
                    .warehouse = "2", .stockOn = true, .stockOperator = ">", .stockValue = 50,
                    .activeOnly = false};
        case 3:  // the template goods by name (a kind of few cards or none)
            return {.tab = 6, .searchPage = 1, .activeOnly = false};
        case 4:  // the costs by catalogue number (a kind of few cards or none)
            return {.tab = 3, .searchPage = 2, .activeOnly = false};
        default: return {.activeOnly = false};  // everything by code
    }
}
const char* ScenarioName(int index) {
    static const char* names[] = {"kind+group+name", "feature", "warehouse+stock+code",
                                  "templates by name", "costs by catalogue", "all"};
    return names[index];
}

constexpr int kPage = 200;

// A keystroke: the register's SELECT built for the typed filter (a "contains" search asks the
// search index which trigrams to seek), then its first page.
void BM_GoodsRegisterFirstPage(benchmark::State& st) {
    OpenFirm();
    int rows = 0;
    for (auto _ : st) {
        const GoodsListSql q = BuildGoodsRegisterSql(Scenario(int(st.range(0))));
        TSqlRowModel model;
        model.PageSize = kPage;
        model.SetQuery(q.Select(), q.params);
        rows = model.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    st.counters["rows"] = rows;
    st.SetLabel(ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_GoodsRegisterFirstPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The same page with the bare Qt SQL: the statement prepared, bound and read to its last value.
void BM_BareRegisterFirstPage(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsRegisterSql(Scenario(int(st.range(0))));
    bench::RunBareFirstPage(st, q.Select(), q.params, kPage, ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_BareRegisterFirstPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The row counter of the window for the same filters.
void BM_GoodsRegisterCount(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsRegisterSql(Scenario(int(st.range(0))));
    bench::RunModelCount(st, q.Select(), q.params, ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_GoodsRegisterCount)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The first opening of a session (the kept positions of this program forgotten, untimed), after
// an earlier session that opened the register (run once before, untimed): the count and the
// positions of the whole list by name, as the register reads them after painting its first page.
void CountAndPositions(const GoodsListSql& q) {
    benchmark::DoNotOptimize(OrderedRowCount(q));
    PrepareOrderedPositions(q);
}
GoodsListSql WholeListByName() { return BuildGoodsRegisterSql({.tab = 0, .searchPage = 1, .activeOnly = false}); }

void BM_GoodsRegisterCountAndPositionsOfSession(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = WholeListByName();
    CountAndPositions(q);
    qint64 rows = 0;
    for (auto _ : st) {
        ForgetOrderedPositions();
        QElapsedTimer t;
        t.start();
        CountAndPositions(q);
        st.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        rows = OrderedRowCount(q);
    }
    st.counters["rows"] = double(rows);
}
BENCHMARK(BM_GoodsRegisterCountAndPositionsOfSession)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareGoodsRegisterCountAndPositionsOfSession(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = WholeListByName();
    CountAndPositions(q);
    ForgetOrderedPositions();
    RecordStatementRuns(true);
    CountAndPositions(q);
    const QList<TRecordedStatement> recorded = RecordedStatementRuns();
    RecordStatementRuns(false);
    bench::RunBareClicks(st, {recorded});
}
BENCHMARK(BM_BareGoodsRegisterCountAndPositionsOfSession)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
