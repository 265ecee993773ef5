// The VAT sales register on a month of a copy of the bench firm (a twelfth of its 200,000 documents and
// 2,000,000 lines): the reading that works every document out of its lines (the documents, then
// all their lines in three statements) beside the bare grouped SELECT of the same lines; the
// reading from the headers beside the bare SELECT of the month's documents; and the window's
// click ("Filtruj": read, show the grid and the summary, painted) beside the same bare SELECTs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "registers/vat/SalesVatScreens.h"
#include "registers/vat/VatRegisters.h"

namespace trovela {
namespace {

// A private copy of the bench firm whose March lines carry their documents' date, as a firm's
// lines do (the register reads the period's rate labels by it); with oldRate one of them is at
// the old basic rate, so that the window works every document out of its lines.
class VatFirm {
  public:
    VatFirm() {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        ExecSql("UPDATE " + Tab("spec") + " SET Data = (SELECT f.DWy FROM " + Tab("faktury") +
                " f WHERE f.ID = " + Tab("spec") + ".IDf) WHERE IDf IN (SELECT ID FROM " + Tab("faktury") +
                " WHERE DWy LIKE '202603%')");
        oldRateLine_ = QueryValue("SELECT MIN(ID) FROM " + Tab("spec") + " WHERE Data LIKE '202603%'").toString();
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    void SetOldRate(bool on) {
        ExecSql("UPDATE " + Tab("spec") + " SET NVat = ?, VAT = ? WHERE ID = ?",
                {QString(on ? "22%" : "23%"), on ? 22 : 23, oldRateLine_});
    }

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    QString oldRateLine_;
};

VatFirm& Firm() {
    static VatFirm firm;
    return firm;
}

TSalesVatFilter Month(bool fromLines) {
    TSalesVatFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    f.choice = 4;
    f.fromLines = fromLines;
    return f;
}

void Read(benchmark::State& st, bool fromLines) {
    Firm().SetOldRate(false);
    for (auto _ : st) {
        TSalesVatRegister r;
        if (!ReadSalesVatRegister(Month(fromLines), r)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(r.totals.Net());
    }
}

void BM_VatRegisterFromLines(benchmark::State& st) { Read(st, true); }
BENCHMARK(BM_VatRegisterFromLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare side: the month's lines summed per document and rate in one grouped SELECT.
void BM_BareGroupedLines(benchmark::State& st) {
    Firm().SetOldRate(false);
    bench::TPreparedStatements prepared;
    const QString sql = "SELECT IDf, NVat, SUM(CN * il), SUM(CB * il), MAX(VAT) FROM " + Tab("spec") +
                        " WHERE Anul <> ? AND IDf IN (SELECT ID FROM " + Tab("faktury") +
                        " WHERE DWy >= ? AND DWy <= ? AND Anul <> ?) GROUP BY IDf, NVat";
    const QVariantList params{QString("T"), QString("20260301"), QString("20260331"), QString("T")};
    for (auto _ : st) prepared.Run(sql, params);
}
BENCHMARK(BM_BareGroupedLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare side of the whole recompute: the month's documents and their lines grouped per
// document and rate, each statement prepared once.
void BM_BareRecompute(benchmark::State& st) {
    Firm().SetOldRate(false);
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
BENCHMARK(BM_BareRecompute)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VatRegisterFromHeaders(benchmark::State& st) { Read(st, false); }
BENCHMARK(BM_VatRegisterFromHeaders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareMonthDocuments(benchmark::State& st) {
    Firm().SetOldRate(false);
    bench::TPreparedStatements prepared;
    const QString sql = "SELECT * FROM " + Tab("faktury") +
                        " WHERE DWy >= ? AND DWy <= ? AND Anul <> ? ORDER BY Rej, Nr, ID";
    const QVariantList params{QString("20260301"), QString("20260331"), QString("T")};
    for (auto _ : st) prepared.Run(sql, params);
}
BENCHMARK(BM_BareMonthDocuments)->Unit(benchmark::kMillisecond)->UseRealTime();

// The user's click on "Filtruj": the window reads the month and shows its grid, summary and
// totals, painted (range 0 from the headers, range 1 every document worked out of its lines).
void BM_VatRegisterWindowFilter(benchmark::State& st) {
    Firm().SetOldRate(false);
    TFRejSp f;
    f.R4->setChecked(true);
    f.DTm->setDate(QDate(2026, 3, 15));
    f.show();
    QApplication::processEvents();
    // Lines at an old rate in the month make the window work every document out of its lines.
    const bool fromLines = st.range(0) == 1;
    Firm().SetOldRate(fromLines);
    for (auto _ : st) {
        f.Bflt->click();
        bench::ProcessAndPaint(&f);
        benchmark::DoNotOptimize(f.RowCount());
    }
    Firm().SetOldRate(false);
    st.SetLabel(QString("%1 documents%2").arg(f.Last.rows.size()).arg(f.Last.recompute ? ", from lines" : "").toStdString());
}
BENCHMARK(BM_VatRegisterWindowFilter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
