// The correction editor's line work on a real firm's data set (TROVELA_BENCH_SCALE shrinks it),
// each beside the bare SQL it needs: reading a correction's 200 pairs back in pair order with
// their totals (what the editor does after every change), rewriting the stored header's sums,
// adding the 201st pair (two rows, their stock, the sums), returning all 200 lines at once, and
// reading the corrected document's lines by its identifier.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "database/FirmSetup.h"
#include "sales/corrections/CorrectionEditor.h"
#include "sales/corrections/CorrectionRecord.h"

namespace trovela {
namespace {

constexpr int kPairs = 200;

// A private copy of the firm (the benchmarks write pairs), a corrected invoice of 200 lines and
// a provisional correction with a pair for each.
class CorrectionFirm {
  public:
    CorrectionFirm() {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        if (!CreateFirmTables("firma")) {
            std::fprintf(stderr, "tables not completed: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        Settings().Clear();
        CurrentUserAlias = "bench";
        WarehouseEnabled = "T";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        for (int i = 0; i < kPairs; ++i) {
            TSalesLine l = Line(i);
            l.ID = QString("BENCHV.L%1").arg(i, 4, 10, QChar('0'));
            l.IDf = "BENCHV";
            l.Typ = "VAT";
            l.Akt = "T";
            if (InsertRow("spec", SalesLineRow(l)) != 1) std::abort();
            corrected << l;
        }
        header.ID = "BENCHK";
        header.Typ = "KOR";
        header.Rej = "FK";
        header.NrR = "FK/1/2024";
        header.Dwy = "20240510";
        if (!WriteCorrectionHeader(header, {"FV/1/2024", "20240501"}, true)) std::abort();
        for (int i = 0; i < kPairs; ++i)
            if (!AddSalesCorrectionPair(header, PairInputFromLine(corrected[i], "N", "zw"), "N").ok)
                std::abort();
        bench::AtBenchEnd([this] {
            kontrol_->DiscardUnsavedDocuments(false, "faktury");
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    static TSalesLine Line(int i) {
        TSalesLine l;
        l.Kod = QString("%1").arg(2 + (i % 40) * 10, 6, 10, QChar('0'));
        l.Nazw = "Towar " + l.Kod;
        l.Mag = "1";
        l.JM = "szt";
        l.il = 3;
        l.CN = 10;
        l.CB = 12.3;
        l.Vat = 23;
        l.NVat = "23%";
        return l;
    }
    TSalesHeader header;
    QList<TSalesLine> corrected;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

CorrectionFirm& Firm() {
    static CorrectionFirm firm;
    return firm;
}

void RunBare(benchmark::State& st, const QString& sql, const QVariantList& params) {
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    for (auto _ : st) {
        q.prepare(sql);
        for (const QVariant& v : params) q.addBindValue(v);
        if (!q.exec()) {
            st.SkipWithError("statement failed");
            break;
        }
        int n = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_LoadCorrectionPairsWithTotals(benchmark::State& st) {
    CorrectionFirm& f = Firm();
    for (auto _ : st) {
        QList<TSalesLine> lines;
        if (!LoadSalesCorrectionLines(f.header.ID, lines) || lines.size() != 2 * kPairs) {
            st.SkipWithError("pairs not read");
            break;
        }
        const TSalesTotals t = ComputeSalesCorrectionTotals(lines, "N");
        benchmark::DoNotOptimize(t.GrossTotal());
    }
}
BENCHMARK(BM_LoadCorrectionPairsWithTotals)->Unit(benchmark::kMillisecond);

void BM_BareLoadCorrectionPairs(benchmark::State& st) {
    Firm();
    RunBare(st, "SELECT * FROM firmaspec WHERE IDf = ? AND Anul <> 'T' ORDER BY IDwz, Typ DESC",
            {"BENCHK"});
}
BENCHMARK(BM_BareLoadCorrectionPairs)->Unit(benchmark::kMillisecond);

void BM_RewriteCorrectionSums(benchmark::State& st) {
    CorrectionFirm& f = Firm();
    for (auto _ : st) {
        Transaction tx;
        if (!RewriteSalesCorrectionSums(f.header.ID) || !tx.Commit()) {
            st.SkipWithError(qPrintable(LastExecError));
            break;
        }
    }
}
BENCHMARK(BM_RewriteCorrectionSums)->Unit(benchmark::kMillisecond);

void BM_Add201stPair(benchmark::State& st) {
    CorrectionFirm& f = Firm();
    const TCorrectionPairInput in = PairInputFromLine(f.corrected[7], "N", "zw");
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        const TPairResult r = AddSalesCorrectionPair(f.header, in, "N");
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) {
            st.SkipWithError(qPrintable(r.message));
            break;
        }
        DeleteSalesCorrectionPair(f.header.ID, r.pairId);  // the next pass adds the 201st again
    }
}
BENCHMARK(BM_Add201stPair)->Unit(benchmark::kMillisecond)->UseManualTime();

// "Zwrot wszystkich" of the 200-line invoice into a second correction: 400 rows, their stock and
// one rewrite of the sums.
void BM_ReturnAll200Lines(benchmark::State& st) {
    CorrectionFirm& f = Firm();
    TSalesHeader h = f.header;
    h.ID = "BENCHK2";
    if (!WriteCorrectionHeader(h, {"FV/1/2024", "20240501"}, true)) {
        st.SkipWithError(qPrintable(LastExecError));
        return;
    }
    QList<TCorrectionPairInput> inputs;
    for (const TSalesLine& l : f.corrected) inputs << PairInputFromLine(l, "N", "zw");
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        const TPairResult r = AddSalesCorrectionPairs(h, inputs, "N");
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) {
            st.SkipWithError(qPrintable(r.message));
            break;
        }
        // An empty second correction again for the next pass.
        DeleteSalesCorrection(h.ID);
        WriteCorrectionHeader(h, {"FV/1/2024", "20240501"}, true);
    }
}
BENCHMARK(BM_ReturnAll200Lines)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LoadCorrectedLines(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QList<TSalesLine> lines;
        if (!LoadCorrectedLines("BENCHV", {}, lines) || lines.size() != kPairs) {
            st.SkipWithError("lines not read");
            break;
        }
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_LoadCorrectedLines)->Unit(benchmark::kMillisecond);

// The invoice's kind by its key, then its lines by the index on IDf.
void BM_BareLoadCorrectedLines(benchmark::State& st) {
    Firm();
    RunBare(st, "SELECT * FROM firmaspec WHERE IDf = ? AND Anul <> 'T' ORDER BY ID", {"BENCHV"});
}
BENCHMARK(BM_BareLoadCorrectedLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
