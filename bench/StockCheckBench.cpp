// The stock control on a real firm's data set (TROVELA_BENCH_SCALE shrinks it): the recount of
// every goods card from the document lines, against the bare SQL it needs (the one aggregate over
// the lines and the read of the cards), measured in the same run.
#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "database/StockCheck.h"

namespace trovela {
namespace {

void BM_CheckStock(benchmark::State& st) {
    bench::OpenBenchFirmOrAbort();
    MultiWarehouse = "T";
    qint64 differences = 0;
    for (auto _ : st) {
        const StockCheckResult r = CheckStock();
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
        differences = r.differences.size();
        benchmark::DoNotOptimize(differences);
    }
    st.counters["differences"] = double(differences);
}
BENCHMARK(BM_CheckStock)->Unit(benchmark::kMillisecond);

void BM_BareStockCheck(benchmark::State& st) {
    bench::OpenBenchFirmOrAbort();
    for (auto _ : st) {
        QSqlQuery sum(DM1->Db());
        sum.setForwardOnly(true);
        sum.prepare(
            "SELECT k, m, SUM(rp), SUM(ri), COUNT(*) FROM (SELECT Kod AS k, Mag AS m, "
            "CASE WHEN Typ = ? OR PR = ? THEN COALESCE(il, 0) ELSE 0 END AS rp, "
            "CASE WHEN Typ = ? OR PR = ? THEN 0 ELSE COALESCE(il, 0) END AS ri "
            "FROM firmaspec WHERE Anul <> ? AND Kod IS NOT NULL AND Kod <> ? AND "
            "COALESCE(Typ, ?) NOT IN (?, ?, ?)) x GROUP BY k, m");
        for (const QVariant& v :
             QVariantList{"VRR", "P", "VRR", "P", "T", "", "", "VZA", "VWE", "PRO"})
            sum.addBindValue(v);
        if (!sum.exec()) st.SkipWithError("aggregate failed");
        double total = 0;
        while (sum.next()) total += sum.value(2).toDouble() + sum.value(3).toDouble();
        QSqlQuery cards(DM1->Db());
        cards.setForwardOnly(true);
        cards.prepare(
            "SELECT ID, Kod, Mag, Nazw, TU, BO, PZ, RO, STAN FROM firmatowary "
            "WHERE Anul <> ? ORDER BY ID");
        cards.addBindValue(QString("T"));
        if (!cards.exec()) st.SkipWithError("cards failed");
        while (cards.next()) total += cards.value(8).toDouble();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareStockCheck)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
