// The sales editor's hot paths on a real firm's data set (TROVELA_BENCH_SCALE shrinks it), each
// beside the bare SQL it needs: opening a new document for a buyer with 10,000 documents (the
// leftover-draft clean-up, the buyer, the register's next number and the draft header, then the
// discard), opening a saved document for change, and the totals of a document of 1,000 lines and
// more (linear in the lines).
#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "database/FirmSetup.h"
#include "sales/editor/SalesOpening.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {
namespace {

// The firm's data set copied to a private file (the benchmarks write drafts), with one buyer who
// holds 10,000 documents.
class EditorFirm {
  public:
    EditorFirm() : scale_(bench::BenchScale::FromEnv()) {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        // A data set kept from another build may lack this build's tables: complete it.
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        Transaction tx;
        for (int i = 0; i < 10000; ++i)
            InsertRow("faktury", {{"ID", QString("BIG.%1").arg(i)},
                                  {"Typ", QString("VAT")},
                                  {"Rej", QString("FA")},
                                  {"Nr", i + 1},
                                  {"Rok", QString("2026")},
                                  {"Mc", QString("01")},
                                  {"IDk", QString("K.0")},
                                  {"Alias", QString("KLIENT0")},
                                  {"Wart", 100.0},
                                  {"Akt", QString("T")},
                                  {"Anul", QString("N")},
                                  {"Wers", 0}});
        tx.Commit();
        bench::AtBenchEnd([this] {
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

EditorFirm& Firm() {
    static EditorFirm firm;
    return firm;
}

// A new VAT invoice for the buyer with 10,000 documents.
TOpenRequest NewDocumentForBuyer() {
    TOpenRequest rq;
    rq.OpenMode = "N";
    rq.DocKind = "VAT";
    rq.ClientID = "K.0";
    return rq;
}

void BM_OpenNewDocumentForBuyer(benchmark::State& st) {
    Firm();
    const TOpenRequest rq = NewDocumentForBuyer();
    for (auto _ : st) {
        TSalesDraft draft;
        const TOpenedDocument o = OpenSalesDocument(rq, draft);
        if (!o.ok) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(o.doc.header.Nr);
        draft.Discard();
    }
}
BENCHMARK(BM_OpenNewDocumentForBuyer)->Unit(benchmark::kMillisecond);

// The statements of that opening and of its discard as they ran them (recorded from one of each),
// each prepared once, each a draft's commit as the opening's and the discard's are: the user's
// other session, edit journal and drafts of both tables looked for, the buyer, the register's
// next number, the draft header's stored columns and the header written; the draft's lines and
// those made from them looked for, the header and its register entries removed. Each pass writes
// and removes a header of its own (the recorded one's ID with a suffix).
void BM_BareOpenNewDocument(benchmark::State& st) {
    Firm();
    const TOpenRequest rq = NewDocumentForBuyer();
    QList<QList<TRecordedStatement>> recorded;
    TSalesDraft draft;
    RecordStatementRuns(true);
    const bool opened = OpenSalesDocument(rq, draft).ok;
    recorded << RecordedStatementRuns();
    RecordStatementRuns(true);
    draft.Discard();
    recorded << RecordedStatementRuns();
    RecordStatementRuns(false);
    if (!opened) {
        st.SkipWithError(qPrintable(LastExecError));
        return;
    }
    bench::TRecordedClicks bare(recorded, {bench::ClickCommit::Draft, bench::ClickCommit::Draft});
    int statements = 0;
    for (auto _ : st) statements = bare.Run(2);
    st.counters["statements"] = statements;
}
BENCHMARK(BM_BareOpenNewDocument)->Unit(benchmark::kMillisecond);

void BM_OpenSavedDocument(benchmark::State& st) {
    Firm();
    TOpenRequest rq;
    rq.OpenMode = "E";
    rq.DocKind = "VAT";
    rq.DocID = "F.100";
    for (auto _ : st) {
        TSalesDraft draft;
        const TOpenedDocument o = OpenSalesDocument(rq, draft);
        if (!o.ok || o.doc.lines.isEmpty()) {
            st.SkipWithError("document not opened");
            break;
        }
        benchmark::DoNotOptimize(o.doc.lines.size());
        draft.Finish();  // closed unchanged: the edit journal goes
    }
}
BENCHMARK(BM_OpenSavedDocument)->Unit(benchmark::kMillisecond);

void BM_BareOpenSavedDocument(benchmark::State& st) {
    Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    for (auto _ : st) {
        q.prepare("SELECT IDd, Tab, IDr, Poz, Dane FROM firmadokedyc WHERE UZ = ? ORDER BY IDd, Poz");
        q.addBindValue("bench");
        q.exec();
        while (q.next()) benchmark::DoNotOptimize(q.value(0));
        int rows = 0;
        for (const char* sql : {"SELECT * FROM firmafaktury WHERE ID = ? LIMIT 1",
                                "SELECT * FROM firmaspec WHERE IDf = ? AND Anul <> 'T' ORDER BY "
                                "Poz, ID"}) {
            q.prepare(sql);
            q.addBindValue("F.100");
            q.exec();
            while (q.next()) {
                ++rows;
                for (int i = 0; i < q.record().count(); ++i) benchmark::DoNotOptimize(q.value(i));
            }
        }
        // The rows as opened kept in the edit journal (a draft's commit), and dropped when closed
        // unchanged.
        {
            DraftTransaction journal;
            q.prepare("DELETE FROM firmadokedyc WHERE IDd = ?");
            q.addBindValue("F.100");
            q.exec();
            for (int i = 0; i < rows; ++i) {
                q.prepare("INSERT INTO firmadokedyc (ID, IDd, Tab, IDr, Poz, Dane, UZ) VALUES "
                          "(?, ?, ?, ?, ?, ?, ?)");
                for (const QVariant& v : QVariantList{QString("E%1").arg(i), "F.100", "spec",
                                                      QString::number(i), i, QString(600, 'x'),
                                                      "bench"})
                    q.addBindValue(v);
                q.exec();
            }
            journal.Commit();
        }
        q.prepare("DELETE FROM firmadokedyc WHERE IDd = ?");
        q.addBindValue("F.100");
        q.exec();
    }
}
BENCHMARK(BM_BareOpenSavedDocument)->Unit(benchmark::kMillisecond);

// ---- totals -------------------------------------------------------------------------------------

QList<TSalesLine> ManyLines(int n) {
    QList<TSalesLine> lines;
    const double rates[] = {23, 8, 5, 0, 22, 7};
    const int classes[] = {2, 1, 4, 0, 2, 4};
    for (int i = 0; i < n; ++i) {
        TSalesLine l;
        l.il = 1 + i % 7;
        l.CN = 1 + (i % 500) / 10.0;
        l.Vat = rates[i % 6];
        l.stVAT = classes[i % 6];
        l.CB = RoundTo(2, l.CN * (1 + l.Vat / 100));
        l.PrRab = i % 3;
        l.Cz = l.CN / 2;
        lines << l;
    }
    return lines;
}

void BM_Totals(benchmark::State& st) {
    const QList<TSalesLine> lines = ManyLines(int(st.range(0)));
    for (auto _ : st) {
        const TSalesTotals t = ComputeSalesTotals(lines, "N", "VAT");
        benchmark::DoNotOptimize(t.GrossTotal());
    }
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_Totals)->RangeMultiplier(4)->Range(250, 16000)->Complexity(benchmark::oN);

// The arithmetic alone: one pass adding the line values.
void BM_BareTotals(benchmark::State& st) {
    const QList<TSalesLine> lines = ManyLines(int(st.range(0)));
    for (auto _ : st) {
        double sum = 0;
        for (const TSalesLine& l : lines) sum += RoundTo(2, l.CN * l.il);
        benchmark::DoNotOptimize(sum);
    }
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_BareTotals)->RangeMultiplier(4)->Range(250, 16000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace trovela
