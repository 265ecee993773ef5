// The first synchronisation of a mobile installation with a real firm's company database: 50,000
// goods, 20,000 clients, 200,000 invoices and 2,000,000 lines (TROVELA_BENCH_SCALE shrinks them)
// carried into an empty mobile database by the run's passes, in batches from the read marks, with
// the progress reported and the events pumped after every batch as the window does; beside it the
// bare bulk copy of the same tables (every row read in one statement and written by one prepared
// INSERT, one transaction per table, nothing looked up, no marks). A third case stops a first run
// half way through the lines and counts the milliseconds from the stop to the run's return. The
// counter rss_mb is the process's resident memory after the run. Then a run of ten clients changed
// in the company database when the mobile has carried every other row, against its bare side
// (the ten rows read, written to the mobile and marked carried by statements prepared once): its
// cost must be the ten rows', not the firm's.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdlib>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/ExchangeMarks.h"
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
// The firm's copy in the folder opened as the second connection, a new mobile firm there as the
// main one (DM1), the shared services and both firms' registers.
void OpenMobileAndCompany(const QString& folder, TDM1& dm, TFkontrol& kontrol) {
    const QString company = bench::CopyBenchFirmTo(folder);
    ConnectionSettings mobile;
    mobile.database = QDir(folder).filePath("mobile.db");
    if (!dm.Open(mobile)) std::abort();
    DM1 = &dm;
    SetSessionFirmPrefix(DefaultFirmAlias);
    if (!CreateFirmTables(DefaultFirmAlias)) std::abort();
    ConnectionSettings c;
    c.database = company;
    if (!dm.OpenSecond(c)) std::abort();
    Fkontrol = &kontrol;
    if (!CreateFirmyTable(0) || !CreateFirmyTable(2)) std::abort();
}

class SyncData {
  public:
    SyncData() {
        OpenMobileAndCompany(dir_.path(), dm_, kontrol_);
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

// ---- a run of a few changes ---------------------------------------------------------------------

// A company database whose every row the mobile has carried: the firm's copy with the schema's
// indexes made on it and no change pending for the synchronisation, and an empty mobile firm
// whose read marks stand at the top of every company table, so that a run reads only what changed
// after them.
class CarriedFirm {
  public:
    static CarriedFirm& Get() {
        static CarriedFirm firm;
        DM1 = &firm.dm_;
        SetSessionFirmPrefix(DefaultFirmAlias);
        return firm;
    }
    TDM1& Dm() { return dm_; }
    CarriedFirm() {
        OpenMobileAndCompany(dir_.path(), dm_, kontrol_);
        if (!CreateFirmTables(DefaultFirmAlias, 2)) std::abort();
        for (const SyncTableDef& t : SyncTableDefs()) {
            if (ExecSql("UPDATE " + Tab(t.table) + " SET Akt = 'N', AktS = 'N' WHERE Akt <> 'N' OR AktS <> 'N'",
                        {}, 2) != 1)
                std::abort();
            TDataSet top(2);
            if (!OpenQuery(top, "SELECT TOP 1 Wers, " + t.key + " FROM " + Tab(t.table) + " WHERE " + t.key +
                                    " > '' ORDER BY Wers DESC, " + t.key + " DESC"))
                std::abort();
            const ExchangeMark mark = top.Eof() ? ExchangeMark{} : ExchangeMark{top.Int("Wers"), top.Str(t.key)};
            top.Close();
            if (!WriteExchangeMark("S", t.table, mark)) std::abort();
        }
        TDataSet ds(2);
        if (!OpenQuery(ds, "SELECT TOP 10 ID FROM " + Tab("klienci") + " ORDER BY ID")) std::abort();
        for (; !ds.Eof(); ds.Next()) keys << ds.Str("ID");
    }
    ~CarriedFirm() {
        Fkontrol = nullptr;
        dm_.CloseSecond();
        dm_.Close();
        DM1 = nullptr;
    }
    QStringList keys;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    TFkontrol kontrol_;
};

// "2. Synchronizuj" after ten clients were changed in the company database: every table pulled
// and pushed as in any run, the ten clients carried to the mobile.
void ChangeTenClients(const QStringList& keys, int* round) {
    for (const QString& k : keys)
        if (UpdateRows("klienci", {{"Nazw", QString("Zmiana %1").arg(++*round)}, {"Akt", "T"}}, "ID = ?",
                       {k}, 2) != 1)
            std::abort();
}

void BM_SyncTenChanges(benchmark::State& st) {
    CarriedFirm& firm = CarriedFirm::Get();
    int round = 0;
    for (auto _ : st) {
        ChangeTenClients(firm.keys, &round);
        SyncSession s;
        s.number = TakeSessionNumbers(DefaultFirmAlias);
        QElapsedTimer click;
        click.start();
        const bool ok = RunSyncPasses(s);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!ok) return st.SkipWithError(qPrintable("run failed: " + s.error));
    }
    st.counters["mobile_clients"] = double(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci")).toLongLong());
}
BENCHMARK(BM_SyncTenChanges)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The bare side: the ten clients read from the company by their keys, written to the mobile by one
// prepared statement and marked carried in the company, each side committed once.
void BM_BareSyncTenChanges(benchmark::State& st) {
    CarriedFirm& firm = CarriedFirm::Get();
    const QString keys = QStringList(firm.keys.size(), "?").join(", ");
    QSqlQuery in(firm.Dm().Db2()), mark(firm.Dm().Db2()), out(firm.Dm().Db());
    in.setForwardOnly(true);
    in.prepare("SELECT * FROM " + Tab("klienci") + " WHERE ID IN (" + keys + ")");
    mark.prepare("UPDATE " + Tab("klienci") + " SET Akt = 'N', AktS = 'N' WHERE ID IN (" + keys + ")");
    int round = 0;
    for (auto _ : st) {
        ChangeTenClients(firm.keys, &round);
        QElapsedTimer click;
        click.start();
        for (int i = 0; i < firm.keys.size(); ++i) in.bindValue(i, firm.keys.at(i));
        in.exec();
        const QSqlRecord rec = in.record();
        if (round == int(firm.keys.size())) {  // the first pass: the statement by the columns read
            QStringList cols;
            for (int i = 0; i < rec.count(); ++i) cols << rec.fieldName(i);
            out.prepare("INSERT OR REPLACE INTO " + Tab("klienci") + " (" + cols.join(", ") +
                        ") VALUES (" + QStringList(rec.count(), "?").join(", ") + ")");
        }
        firm.Dm().Db().transaction();
        int written = 0;
        while (in.next()) {
            for (int i = 0; i < rec.count(); ++i) out.bindValue(i, in.value(i));
            written += out.exec() ? 1 : 0;
        }
        firm.Dm().Db().commit();
        firm.Dm().Db2().transaction();
        for (int i = 0; i < firm.keys.size(); ++i) mark.bindValue(i, firm.keys.at(i));
        mark.exec();
        firm.Dm().Db2().commit();
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (written != firm.keys.size()) return st.SkipWithError(qPrintable(out.lastError().text()));
    }
}
BENCHMARK(BM_BareSyncTenChanges)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace trovela
