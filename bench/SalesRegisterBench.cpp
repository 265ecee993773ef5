// The sales register on a year of a real firm's sales (the bench firm's 200,000 documents), each
// case beside its bare SQL: the first page of the year, the page under the payment and kind
// filters, the text search over the seven columns and the value search.
#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/forms/SqlRowModel.h"
#include "sales/lists/SalesRegisterQuery.h"

namespace trovela {
namespace {

TSalesFilter Year() {
    TSalesFilter f;
    f.from = "20260101";
    f.to = "20261231";
    f.today = "20260701";
    return f;
}

TSalesFilter Filtered() {
    TSalesFilter f = Year();
    f.pay = 3;
    f.kind = 1;
    return f;
}

TSalesFilter TextSearch() {
    TSalesFilter f = Year();
    f.fromStart = false;
    f.search = "Handlowa 12";
    return f;
}

TSalesFilter ValueSearch() {
    TSalesFilter f = Year();
    f.key = 4;
    f.search = "1500";
    return f;
}

void ModelFirstPage(benchmark::State& st, const TSalesFilter& f) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TSalesQuery q = BuildSalesRegisterSql(f);
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.sql, q.params);
        benchmark::DoNotOptimize(model.rowCount({}));
    }
}

void BareFirstPage(benchmark::State& st, const TSalesFilter& f) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TSalesQuery q = BuildSalesRegisterSql(f);
    bench::RunBareFirstPage(st, q.sql, q.params, 200, "bare");
}

void BM_SalesRegisterFirstPage(benchmark::State& st) { ModelFirstPage(st, Year()); }
BENCHMARK(BM_SalesRegisterFirstPage)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterFirstPage(benchmark::State& st) { BareFirstPage(st, Year()); }
BENCHMARK(BM_BareSalesRegisterFirstPage)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterFilteredPage(benchmark::State& st) { ModelFirstPage(st, Filtered()); }
BENCHMARK(BM_SalesRegisterFilteredPage)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterFilteredPage(benchmark::State& st) { BareFirstPage(st, Filtered()); }
BENCHMARK(BM_BareSalesRegisterFilteredPage)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterTextSearch(benchmark::State& st) { ModelFirstPage(st, TextSearch()); }
BENCHMARK(BM_SalesRegisterTextSearch)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterTextSearch(benchmark::State& st) { BareFirstPage(st, TextSearch()); }
BENCHMARK(BM_BareSalesRegisterTextSearch)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterValueSearch(benchmark::State& st) { ModelFirstPage(st, ValueSearch()); }
BENCHMARK(BM_SalesRegisterValueSearch)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterValueSearch(benchmark::State& st) { BareFirstPage(st, ValueSearch()); }
BENCHMARK(BM_BareSalesRegisterValueSearch)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterSums(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) {
        QList<TSalesSum> sums;
        if (!SalesRegisterSums(Year(), sums)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(sums.size());
    }
}
BENCHMARK(BM_SalesRegisterSums)->Unit(benchmark::kMillisecond);

void BM_BareSalesRegisterSums(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.exec("SELECT Wal, COUNT(*), SUM(N0 + N1 + N2 + N3 + N4), SUM(Wart), SUM(Wart - Zap) FROM " +
               Tab("faktury") + " WHERE DWy >= '20260101' AND DWy <= '20261231' AND Anul <> 'T' "
               "GROUP BY Wal");
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareSalesRegisterSums)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
