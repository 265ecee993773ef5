// The VAT sales register on a month of the bench firm (a twelfth of its 200,000 documents and
// 2,000,000 lines): the reading that works every document out of its lines (the documents, then
// all their lines in three statements) beside the bare grouped SELECT of the same lines; the
// reading from the headers beside the bare SELECT of the month's documents; and the window's
// click ("Filtruj": read, fill the grid and the summary) beside the same bare SELECT.
#include <benchmark/benchmark.h>

#include <QDateEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "registers/vat/SalesVatScreens.h"
#include "registers/vat/VatRegisters.h"

namespace trovela {
namespace {

TSalesVatFilter Month(bool fromLines) {
    TSalesVatFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    f.choice = 4;
    f.fromLines = fromLines;
    return f;
}

void Read(benchmark::State& st, bool fromLines) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) {
        TSalesVatRegister r;
        if (!ReadSalesVatRegister(Month(fromLines), r)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(r.totals.Net());
    }
}

void BM_VatRegisterFromLines(benchmark::State& st) { Read(st, true); }
BENCHMARK(BM_VatRegisterFromLines)->Unit(benchmark::kMillisecond);

// The bare side: the month's lines summed per document and rate in one grouped SELECT.
void BM_BareGroupedLines(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    bench::TPreparedStatements prepared;
    const QString sql = "SELECT IDf, NVat, SUM(CN * il), SUM(CB * il), MAX(VAT) FROM " + Tab("spec") +
                        " WHERE Anul <> ? AND IDf IN (SELECT ID FROM " + Tab("faktury") +
                        " WHERE DWy >= ? AND DWy <= ? AND Anul <> ?) GROUP BY IDf, NVat";
    const QVariantList params{QString("T"), QString("20260301"), QString("20260331"), QString("T")};
    for (auto _ : st) prepared.Run(sql, params);
}
BENCHMARK(BM_BareGroupedLines)->Unit(benchmark::kMillisecond);

// The bare side of the whole recompute: the month's documents and their lines grouped per
// document and rate, each statement prepared once.
void BM_BareRecompute(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    bench::TPreparedStatements prepared;
    const QString docs = "SELECT * FROM " + Tab("faktury") + " WHERE DWy >= ? AND DWy <= ? AND Anul <> ? ORDER BY Rej, Nr, ID";
    const QString lines = "SELECT IDf, NVat, SUM(CN * il), SUM(CB * il), MAX(VAT) FROM " + Tab("spec") +
                          " WHERE Anul <> ? AND IDf IN (SELECT ID FROM " + Tab("faktury") +
                          " WHERE DWy >= ? AND DWy <= ? AND Anul <> ?) GROUP BY IDf, NVat";
    const QVariantList dp{QString("20260301"), QString("20260331"), QString("T")};
    const QVariantList lp{QString("T"), QString("20260301"), QString("20260331"), QString("T")};
    for (auto _ : st) {
        prepared.Run(docs, dp);
        prepared.Run(lines, lp);
    }
}
BENCHMARK(BM_BareRecompute)->Unit(benchmark::kMillisecond);

void BM_VatRegisterFromHeaders(benchmark::State& st) { Read(st, false); }
BENCHMARK(BM_VatRegisterFromHeaders)->Unit(benchmark::kMillisecond);

void BM_BareMonthDocuments(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    bench::TPreparedStatements prepared;
    const QString sql = "SELECT * FROM " + Tab("faktury") +
                        " WHERE DWy >= ? AND DWy <= ? AND Anul <> ? ORDER BY Rej, Nr, ID";
    const QVariantList params{QString("20260301"), QString("20260331"), QString("T")};
    for (auto _ : st) prepared.Run(sql, params);
}
BENCHMARK(BM_BareMonthDocuments)->Unit(benchmark::kMillisecond);

// The user's click: the window reads the month and fills its grid, summary and totals.
void BM_VatRegisterWindowFilter(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFRejSp f;
    f.R4->setChecked(true);
    f.DTm->setDate(QDate(2026, 3, 15));
    for (auto _ : st) {
        f.BuildRegister();
        benchmark::DoNotOptimize(f.SG->rowCount());
    }
}
BENCHMARK(BM_VatRegisterWindowFilter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
