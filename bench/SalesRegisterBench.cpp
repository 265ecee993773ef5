// The sales register on a year of a real firm's sales (the bench firm's 200,000 documents), each
// case beside its bare SQL: the first page of the year, the page under the payment and kind
// filters, the register, overdue and goods filters, the text search over the seven columns, the
// value search, the sums (and the easy list's), the registers' drop-down and the register
// printout of a month. The text search and the goods filter also run beside the plain LIKE
// statements they replace, and with texts that find documents (a number, a goods name).
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <functional>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/StatementLog.h"
#include "core/forms/SqlRowModel.h"
#include "printing/builders/SalesRegisterPrints.h"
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

TSalesFilter RegisterFilter() {
    TSalesFilter f = Year();
    f.rej = "FV";
    f.from = "20260301";
    f.to = "20260331";
    return f;
}

// The overdue page of every kind: the documents past their due date are the older ones, far
// from the top of the list.
TSalesFilter OverdueAllKinds() {
    TSalesFilter f = Year();
    f.pay = 3;
    return f;
}

TSalesFilter GoodsFilter() {
    TSalesFilter f = Year();
    f.goods = "001234";
    return f;
}

TSalesFilter TextSearch() {
    TSalesFilter f = Year();
    f.fromStart = false;
    f.search = "Handlowa 12";
    return f;
}

// A number's part: twelve documents, one a month.
TSalesFilter NumberSearch() {
    TSalesFilter f = Year();
    f.fromStart = false;
    f.search = "/1234/";
    return f;
}

// A goods name held by a few hundred lines.
TSalesFilter GoodsNameFilter() {
    TSalesFilter f = Year();
    f.goods = "Towar 4321";
    return f;
}

// The statements the text search and the goods filter ran before the search indexes: every
// document of the year read and tested, every line tested.
TSalesQuery PlainLike(const TSalesFilter& f) {
    TSalesQuery q;
    QStringList c{"Anul <> ?", "DWy >= ?", "DWy <= ?"};
    q.params << QString("T") << f.from << f.to;
    if (!f.search.isEmpty()) {
        QStringList any;
        for (const QString& col : SalesSearchColumns()) {
            any << LikeCI(col);
            q.params << LikePattern(f.search);
        }
        c << "(" + any.join(" OR ") + ")";
    }
    if (!f.goods.isEmpty()) {
        c << "ID IN (SELECT IDf FROM " + Tab("spec") + " WHERE (Kod = ? OR Kat = ? OR " +
                 LikeCI("Nazw") + ") AND Anul <> ?)";
        q.params << f.goods << f.goods << LikePattern(f.goods) << QString("T");
    }
    q.sql = "SELECT * FROM " + Tab("faktury") + " WHERE " + c.join(" AND ") + " " +
            SalesOrderBy(f);
    return q;
}

TSalesFilter ValueSearch() {
    TSalesFilter f = Year();
    f.key = 4;
    f.search = "1500";
    return f;
}

// The statement is built inside the timing, as at every keystroke: a search first counts what
// the index finds.
void ModelFirstPage(benchmark::State& st, const TSalesFilter& f) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) {
        const TSalesQuery q = BuildSalesRegisterSql(f);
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

void BM_SalesRegisterRegisterFilter(benchmark::State& st) { ModelFirstPage(st, RegisterFilter()); }
BENCHMARK(BM_SalesRegisterRegisterFilter)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterRegisterFilter(benchmark::State& st) { BareFirstPage(st, RegisterFilter()); }
BENCHMARK(BM_BareSalesRegisterRegisterFilter)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterOverduePage(benchmark::State& st) { ModelFirstPage(st, OverdueAllKinds()); }
BENCHMARK(BM_SalesRegisterOverduePage)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterOverduePage(benchmark::State& st) { BareFirstPage(st, OverdueAllKinds()); }
BENCHMARK(BM_BareSalesRegisterOverduePage)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterGoodsFilter(benchmark::State& st) { ModelFirstPage(st, GoodsFilter()); }
BENCHMARK(BM_SalesRegisterGoodsFilter)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterGoodsFilter(benchmark::State& st) { BareFirstPage(st, GoodsFilter()); }
BENCHMARK(BM_BareSalesRegisterGoodsFilter)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterTextSearch(benchmark::State& st) { ModelFirstPage(st, TextSearch()); }
BENCHMARK(BM_SalesRegisterTextSearch)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterTextSearch(benchmark::State& st) { BareFirstPage(st, TextSearch()); }
BENCHMARK(BM_BareSalesRegisterTextSearch)->Unit(benchmark::kMillisecond);

void BM_BarePlainLikeGoodsFilter(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TSalesQuery q = PlainLike(GoodsFilter());
    bench::RunBareFirstPage(st, q.sql, q.params, 200, "plain LIKE");
}
BENCHMARK(BM_BarePlainLikeGoodsFilter)->Unit(benchmark::kMillisecond);

void BM_BarePlainLikeTextSearch(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TSalesQuery q = PlainLike(TextSearch());
    bench::RunBareFirstPage(st, q.sql, q.params, 200, "plain LIKE");
}
BENCHMARK(BM_BarePlainLikeTextSearch)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterNumberSearch(benchmark::State& st) { ModelFirstPage(st, NumberSearch()); }
BENCHMARK(BM_SalesRegisterNumberSearch)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterNumberSearch(benchmark::State& st) { BareFirstPage(st, NumberSearch()); }
BENCHMARK(BM_BareSalesRegisterNumberSearch)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterGoodsName(benchmark::State& st) { ModelFirstPage(st, GoodsNameFilter()); }
BENCHMARK(BM_SalesRegisterGoodsName)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterGoodsName(benchmark::State& st) { BareFirstPage(st, GoodsNameFilter()); }
BENCHMARK(BM_BareSalesRegisterGoodsName)->Unit(benchmark::kMillisecond);

void BM_SalesRegisterValueSearch(benchmark::State& st) { ModelFirstPage(st, ValueSearch()); }
BENCHMARK(BM_SalesRegisterValueSearch)->Unit(benchmark::kMillisecond);
void BM_BareSalesRegisterValueSearch(benchmark::State& st) { BareFirstPage(st, ValueSearch()); }
BENCHMARK(BM_BareSalesRegisterValueSearch)->Unit(benchmark::kMillisecond);

// The sums' statements as one run of `sums` recorded them, run bare.
void BareSums(benchmark::State& st, const std::function<bool()>& sums) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    RecordStatements(true);
    const bool done = sums();
    const QList<TRecordedStatement> ran = RecordedStatements();
    RecordStatements(false);
    if (!done) return st.SkipWithError(qPrintable(LastExecError));
    bench::RunBareClicks(st, {ran});
}

// The register's "Sumuj": the year's sums per currency.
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
    BareSums(st, [] {
        QList<TSalesSum> sums;
        return SalesRegisterSums(Year(), sums);
    });
}
BENCHMARK(BM_BareSalesRegisterSums)->Unit(benchmark::kMillisecond);

// The easy list's sums of the year in złoty.
void BM_SalesListSums(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) {
        TSalesListSum sum;
        if (!SalesListSums(Year(), sum)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(sum.count);
    }
}
BENCHMARK(BM_SalesListSums)->Unit(benchmark::kMillisecond);

void BM_BareSalesListSums(benchmark::State& st) {
    BareSums(st, [] {
        TSalesListSum sum;
        return SalesListSums(Year(), sum);
    });
}
BENCHMARK(BM_BareSalesListSums)->Unit(benchmark::kMillisecond);

// The registers' drop-down.
void BM_SalesRegisterRegisters(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) benchmark::DoNotOptimize(SalesRegisters().size());
}
BENCHMARK(BM_SalesRegisterRegisters)->Unit(benchmark::kMillisecond);

void BM_BareSalesRegisterRegisters(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.exec("SELECT DISTINCT Rej FROM " + Tab("faktury") + " WHERE Anul <> 'T' ORDER BY Rej");
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareSalesRegisterRegisters)->Unit(benchmark::kMillisecond);

// The register printout of a month: every listed document read and summed per rate.
void BM_SalesRegisterPrintout(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TSalesQuery q = BuildSalesRegisterSql(RegisterFilter());
    TSalesRegisterPrint in;
    in.sql = q.sql;
    in.params = q.params;
    for (auto _ : st) {
        TSalesRegisterPrintout p;
        if (!ComputeSalesRegisterPrintout(in, p)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(p.lines.size());
    }
}
BENCHMARK(BM_SalesRegisterPrintout)->Unit(benchmark::kMillisecond);

void BM_BareSalesRegisterPrintout(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TSalesQuery q = BuildSalesRegisterSql(RegisterFilter());
    for (auto _ : st) {
        QSqlQuery s(DM1->Db());
        s.prepare(q.sql);
        for (const QVariant& v : q.params) s.addBindValue(v);
        s.exec();
        double sum = 0;
        while (s.next()) sum += s.value("Wart").toDouble();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareSalesRegisterPrintout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
