// The main window's desktop on the real firm's 200,000 documents of a year, each beside the bare
// statements it needs, measured in the same run: the counted due events of the start page, the
// month's sales chart, the easy list's first page with its totals, and the calendar week.
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/forms/CountedSelect.h"
#include "core/forms/SqlRowModel.h"
#include "shell/DesktopQueries.h"

namespace trovela {
namespace {


// The statements as plain prepared queries, every value of every row read.
void RunBare(const QList<TSqlJob>& jobs) {
    for (const TSqlJob& job : jobs) {
        if (job.sql.isEmpty()) continue;
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare(job.sql);
        for (const QVariant& v : job.params) q.addBindValue(v);
        q.exec();
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i) benchmark::DoNotOptimize(q.value(i));
    }
}

const QDate Today(2026, 12, 15);
const QDate Month(2026, 6, 1);

void BM_DesktopEvents(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TDesktopViewer viewer{Today, 5, "admin"};
    for (auto _ : st) {
        const auto rows = RunSqlJobs(DM1->Db().connectionName(), DesktopEventJobs(viewer));
        benchmark::DoNotOptimize(DesktopEventCountsFrom(rows, Today));
    }
}
BENCHMARK(BM_DesktopEvents)->Unit(benchmark::kMillisecond);

void BM_DesktopEventsBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const QList<TSqlJob> jobs = DesktopEventJobs({Today, 5, "admin"});
    for (auto _ : st) RunBare(jobs);
}
BENCHMARK(BM_DesktopEventsBare)->Unit(benchmark::kMillisecond);

void BM_SalesChart(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) {
        const auto rows = RunSqlJobs(DM1->Db().connectionName(), {SalesChartJob(Month)});
        benchmark::DoNotOptimize(SalesMonthFrom(rows.value(0)));
    }
}
BENCHMARK(BM_SalesChart)->Unit(benchmark::kMillisecond);

void BM_SalesChartBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) RunBare({SalesChartJob(Month)});
}
BENCHMARK(BM_SalesChartBare)->Unit(benchmark::kMillisecond);

// The easy list of the whole year, as the "Od początku" period shows it: the first page, the row
// count and the totals.
void BM_EasyListFirstPage(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TEasyListQuery q = EasyListQuery(0, 6, 0, Today);
    for (auto _ : st) {
        TSqlRowModel model;
        model.PageSize = 100;
        model.SetQuery(q.list, q.listParams);
        benchmark::DoNotOptimize(model.rowCount());
        benchmark::DoNotOptimize(model.TotalCount());
        RunSqlJobs(DM1->Db().connectionName(), {{q.totals, q.totalsParams}});
    }
}
BENCHMARK(BM_EasyListFirstPage)->Unit(benchmark::kMillisecond);

void BM_EasyListFirstPageBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TEasyListQuery q = EasyListQuery(0, 6, 0, Today);
    QVariantList page = q.listParams;
    const QString paged = PagedSelect(q.list, DM1->Dialect(), 0, 100, page);
    for (auto _ : st)
        RunBare({{paged, page},
                 {"SELECT COUNT(*) FROM (" + CountedSelect(q.list) + ") t", q.listParams},
                 {q.totals, q.totalsParams}});
}
BENCHMARK(BM_EasyListFirstPageBare)->Unit(benchmark::kMillisecond);

void BM_CalendarWeek(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const QDate monday = WeekMonday(QDate(2026, 6, 10));
    for (auto _ : st) {
        const auto rows =
            RunSqlJobs(DM1->Db().connectionName(), CalendarWeekJobs(monday, {}, true));
        benchmark::DoNotOptimize(CalendarWeekTexts(monday, rows));
    }
}
BENCHMARK(BM_CalendarWeek)->Unit(benchmark::kMillisecond);

void BM_CalendarWeekBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const QDate monday = WeekMonday(QDate(2026, 6, 10));
    const QList<TSqlJob> jobs = CalendarWeekJobs(monday, {}, true);
    for (auto _ : st) RunBare(jobs);
}
BENCHMARK(BM_CalendarWeekBare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
