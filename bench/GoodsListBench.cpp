// The goods and services list on a real firm's catalogue (50,000 goods in 3 warehouses;
// TROVELA_BENCH_SCALE shrinks it): the first page of the list's paged model for the filters a
// user sets most, and the quick locate of a row far down the list, each beside the bare SQL of
// the same page measured in the same run.
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/forms/SqlRowModel.h"
#include "goods/GoodsListQuery.h"

namespace trovela {
namespace {

void OpenFirm() { bench::OpenBenchFirmOrAbort(); }

// The filters measured, by the benchmark's argument.
GoodsListFilter Scenario(int index) {
    switch (index) {
        case 0:
            return {.searchMode = 1, .tab = 1};  // goods by name
        case 1:
            return {.searchMode = 0, .tab = 0};  // everything by code
        case 2:
            return {.searchMode = 1, .tab = 1, .group = "Grupa 7"};  // one group
        case 3:                                                      // what a name contains
            return {.searchMode = 1, .fromStart = false, .searchText = "żółć 12", .tab = 1};
        default:
            return {};
    }
}
const char* ScenarioName(int index) {
    static const char* names[] = {"goods by name", "all by code", "one group", "name contains"};
    return names[index];
}

constexpr int kPage = 200;

void BM_GoodsListFirstPage(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(int(st.range(0))));
    for (auto _ : st) {
        TSqlRowModel model;
        model.PageSize = kPage;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_GoodsListFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same page with the bare Qt SQL: the statement prepared, bound and read to its last value.
void BM_BareFirstPage(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(int(st.range(0))));
    bench::RunBareFirstPage(st, q.Select(), q.params, kPage, ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_BareFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The window's caption counts the rows of the filter.
void BM_GoodsListCount(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(int(st.range(0))));
    bench::RunModelCount(st, q.Select(), q.params, ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_GoodsListCount)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Typing the start of a name far down the list: the row found and read up to.
void BM_GoodsListLocateFar(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(0));
    const int goods = bench::BenchScale::FromEnv().goods;
    const QString text = QString("Towar %1 ").arg(goods * 9 / 10 + 1);
    for (auto _ : st) {
        TSqlRowModel model;
        model.PageSize = kPage;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(LocateInList(model, q, "Nazw", text));
    }
}
BENCHMARK(BM_GoodsListLocateFar)->Unit(benchmark::kMillisecond);

// The bare cost of the same: the list's rows read in order up to the match.
void BM_BareLocateFar(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(0));
    const int goods = bench::BenchScale::FromEnv().goods;
    const QString text = QString("Towar %1 ").arg(goods * 9 / 10 + 1);
    for (auto _ : st) {
        QSqlQuery query(DM1->Db());
        query.setForwardOnly(true);
        query.prepare(q.Select());
        for (const QVariant& v : q.params) query.addBindValue(v);
        query.exec();
        // Every row up to the match is read whole, as the list must hold it.
        const int fields = query.record().count();
        int n = 0;
        while (query.next()) {
            ++n;
            for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(query.value(i));
            if (query.value(3).toString().startsWith(text, Qt::CaseInsensitive)) break;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareLocateFar)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
