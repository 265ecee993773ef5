// Data access hot paths against the bare Qt SQL they wrap.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/Db.h"
#include "core/DbCreate.h"
#include "bench/FirmData.h"

namespace trovela {
namespace {

struct ProbeDb {
    QTemporaryDir dir;
    TDM1 dm;
    ProbeDb() {
        ConnectionSettings s;
        s.database = dir.filePath("probe.db");
        dm.Open(s);
        DM1 = &dm;
        SetSessionFirmPrefix("firma");
        ExecSql("CREATE TABLE firmaprobe (ID VARCHAR(60) PRIMARY KEY, Nazw VARCHAR(100), Nr INTEGER)");
        Transaction tx;
        for (int i = 0; i < 20000; ++i)
            InsertRow("probe", {{"ID", QString("P.%1").arg(i)}, {"Nazw", QString("Nazwa %1").arg(i)}, {"Nr", i}});
        tx.Commit();
    }
};

ProbeDb& Probe() {
    static ProbeDb* db = nullptr;
    if (!db) {
        db = new ProbeDb;
        bench::AtBenchEnd([] {
            if (DM1 == &db->dm) DM1 = nullptr;
            delete db;
            db = nullptr;
        });
    }
    DM1 = &db->dm;
    SetSessionFirmPrefix("firma");
    return *db;
}

void BM_OpenQueryById(benchmark::State& st) {
    Probe();
    int i = 0;
    for (auto _ : st) {
        TDataSet ds;
        OpenQuery(ds, "SELECT * FROM " + Tab("probe") + " WHERE ID = ?", {QString("P.%1").arg(i++ % 20000)});
        benchmark::DoNotOptimize(ds.Str("Nazw"));
    }
}
BENCHMARK(BM_OpenQueryById);

void BM_BareQueryById(benchmark::State& st) {
    Probe();
    int i = 0;
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare("SELECT * FROM firmaprobe WHERE ID = ?");
        q.addBindValue(QString("P.%1").arg(i++ % 20000));
        q.exec();
        q.next();
        benchmark::DoNotOptimize(q.value("Nazw").toString());
    }
}
BENCHMARK(BM_BareQueryById);

void BM_SearchFirstPage(benchmark::State& st) {
    Probe();
    for (auto _ : st) {
        TDataSet ds;
        OpenQuery(ds, "SELECT TOP 50 * FROM " + Tab("probe") + " WHERE " + LikeCI("Nazw") + " ORDER BY Nazw",
                  {LikePattern("zwa 19")});
        int n = 0;
        for (; !ds.Eof(); ds.Next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SearchFirstPage);

void BM_BareSearchFirstPage(benchmark::State& st) {
    Probe();
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare("SELECT * FROM firmaprobe WHERE UPPER(Nazw) LIKE ? ESCAPE '!' ORDER BY Nazw LIMIT 50");
        q.addBindValue("%ZWA 19%");
        q.exec();
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareSearchFirstPage);

}  // namespace
}  // namespace trovela

namespace trovela {
namespace {

// On the real firm's data: a document's lines by the document, and the first page of a client
// search, against the bare statements.
void FirmOrSkip(benchmark::State& st) {
    QString err;
    if (!bench::OpenBenchFirm(bench::BenchScale::FromEnv(), &err))
        st.SkipWithError(err.toUtf8().constData());
}

void BM_FirmLinesOfDocument(benchmark::State& st) {
    FirmOrSkip(st);
    const int docs = bench::BenchScale::FromEnv().documents;
    int i = 0;
    for (auto _ : st) {
        TDataSet ds;
        OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?", {QString("F.%1").arg(i++ % docs)});
        int n = 0;
        for (; !ds.Eof(); ds.Next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FirmLinesOfDocument);

void BM_FirmLinesOfDocumentBare(benchmark::State& st) {
    FirmOrSkip(st);
    const int docs = bench::BenchScale::FromEnv().documents;
    int i = 0;
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare("SELECT * FROM firmaspec WHERE IDf = ?");
        q.addBindValue(QString("F.%1").arg(i++ % docs));
        q.exec();
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FirmLinesOfDocumentBare);

void BM_FirmClientSearchFirstPage(benchmark::State& st) {
    FirmOrSkip(st);
    for (auto _ : st) {
        TDataSet ds;
        OpenQuery(ds, "SELECT TOP 50 * FROM " + Tab("klienci") + " WHERE " + LikeCI("Nazw") +
                          " ORDER BY Nazw", {LikePattern("handlowa 19")});
        int n = 0;
        for (; !ds.Eof(); ds.Next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FirmClientSearchFirstPage);

void BM_FirmClientSearchFirstPageBare(benchmark::State& st) {
    FirmOrSkip(st);
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare("SELECT * FROM firmaklienci WHERE UPPER(Nazw) LIKE ? ESCAPE '!' ORDER BY Nazw LIMIT 50");
        q.addBindValue("%HANDLOWA 19%");
        q.exec();
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FirmClientSearchFirstPageBare);

}  // namespace
}  // namespace trovela
