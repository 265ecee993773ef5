// The first synchronisation of a mobile installation with a real firm's company database: 50,000
// goods, 20,000 clients, 200,000 invoices and 2,000,000 lines (TROVELA_BENCH_SCALE shrinks them)
// carried into an empty mobile database by the run's passes, in batches from the read marks, with
// the progress reported and the events pumped after every batch as the window does; beside it the
// bare bulk copy of the same tables (every row read in one statement and written by one prepared
// INSERT, one transaction per table, nothing looked up, no marks). A third case stops a first run
// half way through the lines and counts the milliseconds from the stop to the run's return. The
// counter rss_mb is the process's resident memory after the run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdlib>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "exchange/sync/SyncPasses.h"
#include "exchange/sync/SyncRun.h"

namespace trovela {
namespace {

// The company database: a copy of the firm's data set (the second connection); the mobile one:
// an empty firm of its own (the main connection).
class SyncData {
  public:
    SyncData() {
        const QString company = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings mobile;
        mobile.database = QDir(dir_.path()).filePath("mobile.db");
        if (!dm_.Open(mobile)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix(DefaultFirmAlias);
        if (!CreateFirmTables(DefaultFirmAlias)) std::abort();
        ConnectionSettings c;
        c.database = company;
        if (!dm_.OpenSecond(c)) std::abort();
        Fkontrol = &kontrol_;
        if (!CreateFirmyTable(0) || !CreateFirmyTable(2)) std::abort();
        for (const SyncTableDef& t : SyncTableDefs())
            rows += QueryValue("SELECT COUNT(*) FROM " + Tab(t.table) + " WHERE " + t.key + " > ''",
                               {}, 2)
                        .toLongLong();
    }
    ~SyncData() {
        Fkontrol = nullptr;
        dm_.CloseSecond();
        dm_.Close();
        DM1 = nullptr;
    }
    // The mobile as before its first run.
    void EmptyMobile() {
        for (const SyncTableDef& t : SyncTableDefs()) ExecSql("DELETE FROM " + Tab(t.table));
        ExecSql("DELETE FROM " + Tab("wymznaki"));
    }

    qint64 rows = 0;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    TFkontrol kontrol_;
};

SyncData& Data() {
    static SyncData data;
    return data;
}

qint64 MobileRows() {
    qint64 n = 0;
    for (const SyncTableDef& t : SyncTableDefs())
        n += QueryValue("SELECT COUNT(*) FROM " + Tab(t.table)).toLongLong();
    return n;
}

// The click "2. Synchronizuj" of a first run: every table pulled and pushed, the progress shown
// and the window's events processed after every batch.
void BM_FirstSync(benchmark::State& st) {
    SyncData& d = Data();
    // One pass (registered so) from the state set here, before the clock starts.
    d.EmptyMobile();
    qint64 progressCalls = 0;
    for (auto _ : st) {
        SyncSession s;
        s.number = TakeSessionNumbers(DefaultFirmAlias);
        s.progress = [&](int, qint64, qint64) {
            ++progressCalls;
            QCoreApplication::processEvents();
            return true;
        };
        if (!RunSyncPasses(s)) st.SkipWithError(qPrintable("run failed: " + s.error));
    }
    const qint64 carried = MobileRows();
    if (carried != d.rows) st.SkipWithError("not every row was carried");
    st.counters["rows"] = double(carried);
    st.counters["progress_calls"] = double(progressCalls);
    st.counters["rss_mb"] = bench::ResidentMegabytes();
}
BENCHMARK(BM_FirstSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same tables copied in bulk: one read, one prepared INSERT per row, one commit per table.
void BM_BulkCopy(benchmark::State& st) {
    SyncData& d = Data();
    // One pass (registered so) from the state set here, before the clock starts.
    d.EmptyMobile();
    qint64 copied = 0;
    for (auto _ : st) {
        for (const SyncTableDef& t : SyncTableDefs()) {
            QSqlDatabase target = DM1->Db();
            target.transaction();
            QSqlQuery in(DM1->Db2());
            in.setForwardOnly(true);
            in.exec("SELECT * FROM " + Tab(t.table) + " WHERE " + t.key + " > ''");
            const QSqlRecord rec = in.record();
            QStringList cols, marks;
            for (int i = 0; i < rec.count(); ++i) {
                cols << rec.fieldName(i);
                marks << "?";
            }
            QSqlQuery out(target);
            out.prepare("INSERT INTO " + Tab(t.table) + " (" + cols.join(", ") + ") VALUES (" +
                        marks.join(", ") + ")");
            while (in.next()) {
                for (int i = 0; i < rec.count(); ++i) out.bindValue(i, in.value(i));
                out.exec();
                ++copied;
            }
            target.commit();
        }
    }
    if (copied != d.rows) st.SkipWithError("copy failed");
    st.counters["rows"] = double(copied);
}
BENCHMARK(BM_BulkCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// "Przerwij" half way through the lines of a first run: the milliseconds from the click to the
// run's return (the batch in hand is finished and kept).
void BM_StopFirstSync(benchmark::State& st) {
    SyncData& d = Data();
    // One pass (registered so) from the state set here, before the clock starts.
    d.EmptyMobile();
    double stopMs = 0;
    for (auto _ : st) {
        SyncSession s;
        s.number = TakeSessionNumbers(DefaultFirmAlias);
        QElapsedTimer sinceStop;
        // The lines' pull is the second pass that starts with this text (after the documents').
        int documentPulls = 0;
        bool linesStarted = false;
        s.addStatus = [&](const QString& caption, int) {
            if (caption == "Synchronizuje dokumenty<-...") linesStarted = ++documentPulls == 2;
        };
        s.progress = [&](int, qint64 done, qint64 total) {
            QCoreApplication::processEvents();
            if (!linesStarted || done * 2 < total) return true;
            sinceStop.start();
            return false;
        };
        RunSyncPasses(s);
        if (!s.cancelled) st.SkipWithError("the run was not stopped");
        stopMs = double(sinceStop.nsecsElapsed()) / 1e6;
    }
    st.counters["stop_ms"] = stopMs;
}
BENCHMARK(BM_StopFirstSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace trovela
