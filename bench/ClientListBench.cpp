// The client list and the client picker on the real firm's 20,000 clients, each beside the bare
// statements it needs, measured in the same run: the list's first page (with the row count of its
// heading), a searching list's first page, and the picker's search for a client far down the
// list (the first match, the count of the rows before it and the page from it on by a seek on the
// list's order; the bare side runs the same statements, its count as one statement).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include "bench/FirmData.h"
#include "clients/ClientListQuery.h"
#include "core/Db.h"
#include "core/forms/SqlRowModel.h"

namespace trovela {
namespace {


// A client three quarters down the list ordered by the full name.
QString SoughtName() {
    const int n = bench::BenchScale::FromEnv().clients;
    return QString("handlowa %1 sp").arg(n * 3 / 4);
}

// Every row and every value of it, as a grid that shows the rows has to read them.
int ReadAll(QSqlQuery& q) {
    int n = 0;
    while (q.next()) {
        const int fields = q.record().count();
        for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(q.value(i));
        ++n;
    }
    return n;
}

QSqlQuery Bare(const QString& sql, const QVariantList& params) {
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : params) q.addBindValue(v);
    q.exec();
    return q;
}

// ---- The list's first page ------------------------------------------------------------------

void BM_ClientListFirstPage(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientListQuery({});
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(model.TotalCount());
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ClientListFirstPage)->Unit(benchmark::kMillisecond);

void BM_ClientListFirstPageBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientListQuery({});
    for (auto _ : st) {
        QSqlQuery page = Bare(q.Select() + " LIMIT 200", q.params);
        benchmark::DoNotOptimize(ReadAll(page));
        QSqlQuery count = Bare("SELECT COUNT(*) FROM firmaklienci" + q.where, q.params);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}
BENCHMARK(BM_ClientListFirstPageBare)->Unit(benchmark::kMillisecond);

// ---- A searching list's first page (the full name anywhere) ----------------------------------

TClientListFilter NameSearch() {
    TClientListFilter f;
    f.field = ClientSearchField::Name;
    f.mode = 3;
    f.text = "handlowa 19";
    return f;
}

void BM_ClientListSearchFirstPage(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientListQuery(NameSearch());
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(model.TotalCount());
    }
}
BENCHMARK(BM_ClientListSearchFirstPage)->Unit(benchmark::kMillisecond);

void BM_ClientListSearchFirstPageBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientListQuery(NameSearch());
    for (auto _ : st) {
        QSqlQuery page = Bare(q.Select() + " LIMIT 200", q.params);
        benchmark::DoNotOptimize(ReadAll(page));
        QSqlQuery count = Bare("SELECT COUNT(*) FROM firmaklienci" + q.where, q.params);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}
BENCHMARK(BM_ClientListSearchFirstPageBare)->Unit(benchmark::kMillisecond);

// ---- The picker's search --------------------------------------------------------------------

void BM_ClientPickerSearch(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientPickerQuery(0, {});
    const TSqlCondition match = PickerSearchCondition(0, SoughtName());
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.Select(), q.params);  // the picker as shown: its first page
        QElapsedTimer click;
        click.start();
        const int row = ShowFirstMatchingClient(&model, q, match);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (row < 0) {
            st.SkipWithError("the sought client was not found");
            return;
        }
        benchmark::DoNotOptimize(model.Row(row).Id());
    }
}
BENCHMARK(BM_ClientPickerSearch)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ClientPickerSearchBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientPickerQuery(0, {});
    const TSqlCondition match = PickerSearchCondition(0, SoughtName());
    for (auto _ : st) {
        QVariantList params = q.params + match.params;
        QSqlQuery first = Bare("SELECT Nazw, ID FROM firmaklienci" + q.where + " AND (" +
                                   match.sql + ")" + q.OrderBy() + " LIMIT 1",
                               params);
        if (!first.next()) {
            st.SkipWithError("the sought client was not found");
            return;
        }
        const QVariant name = first.value(0), id = first.value(1);
        QSqlQuery before = Bare("SELECT COUNT(*) FROM firmaklienci" + q.where +
                                    " AND (Nazw IS NULL OR Nazw < ? OR (Nazw = ? AND ID < ?))",
                                q.params + QVariantList{name, name, id});
        before.next();
        benchmark::DoNotOptimize(before.value(0).toLongLong());
        // The page from the row on, by a seek on the order.
        QSqlQuery pages = Bare("SELECT " + ClientListColumns() + " FROM firmaklienci" + q.where +
                                   " AND (Nazw > ? OR (Nazw = ? AND ID >= ?))" + q.OrderBy() +
                                   " LIMIT ?",
                               q.params + QVariantList{name, name, id, 200});
        benchmark::DoNotOptimize(ReadAll(pages));
    }
}
BENCHMARK(BM_ClientPickerSearchBare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
