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

// A keystroke: the list's SELECT built for the typed filter (a "contains" search asks the search
// index which trigrams to seek), then its first page.
void BM_GoodsListFirstPage(benchmark::State& st) {
    OpenFirm();
    for (auto _ : st) {
        const GoodsListSql q = BuildGoodsListSql(Scenario(int(st.range(0))));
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

// Typing the start of a name far down the list ("from the start of the field"): the list's first
// page, then the row found and the page around it read.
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

// The bare limit of the same: the list's first page, the first match sought on the name's search
// form, the indexed counts of the rows before it (null names, smaller names, the same name with a
// smaller ID) and the page from it on by a seek on the order, each statement prepared, bound and
// read to its last value.
void BM_BareLocateFar(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(0));
    const int goods = bench::BenchScale::FromEnv().goods;
    const QString text = QString("Towar %1 ").arg(goods * 9 / 10 + 1);
    const auto run = [](const QString& sql, const QVariantList& params) {
        QSqlQuery query(DM1->Db());
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant& v : params) query.addBindValue(v);
        query.exec();
        return query;
    };
    const auto readAll = [](QSqlQuery& query) {
        const int fields = query.record().count();
        while (query.next())
            for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(query.value(i));
    };
    for (auto _ : st) {
        QVariantList page = q.params;
        QSqlQuery first = run(PagedSelect(q.Select(), DM1->Dialect(), 0, kPage, page), page);
        readAll(first);
        QVariantList params = q.params;
        const QString starts = StartsWithCI("Nazw", text, params);
        QSqlQuery match = run("SELECT Nazw, ID " + q.from + " AND " + starts +
                                  " ORDER BY Nazw, ID LIMIT 1",
                              params);
        if (!match.next()) {
            st.SkipWithError("the sought row was not found");
            return;
        }
        const QVariant key = match.value(0), id = match.value(1);
        QSqlQuery nulls = run("SELECT COUNT(*) " + q.from + " AND Nazw IS NULL", q.params);
        nulls.next();
        QSqlQuery count = run("SELECT COUNT(*) " + q.from + " AND Nazw<?", q.params + QVariantList{key});
        count.next();
        QSqlQuery ties =
            run("SELECT COUNT(*) " + q.from + " AND Nazw=? AND ID<?", q.params + QVariantList{key, id});
        ties.next();
        benchmark::DoNotOptimize(nulls.value(0).toLongLong() + count.value(0).toLongLong() +
                                 ties.value(0).toLongLong());
        QVariantList from = q.params + QVariantList{key, key, id};
        const QString sql = PagedSelect("SELECT " + q.columns + " " + q.from +
                                            " AND (Nazw>=? AND (Nazw>? OR ID>=?)) ORDER BY Nazw, ID",
                                        DM1->Dialect(), 0, kPage, from);
        QSqlQuery window = run(sql, from);
        readAll(window);
    }
}
BENCHMARK(BM_BareLocateFar)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
