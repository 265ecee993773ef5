// Data access hot paths against the bare Qt SQL they wrap.
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/Db.h"
#include "core/DbCreate.h"
#include "bench/FirmData.h"
#include "database/FirmSetup.h"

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
        // The firm's own tables, for writes whose values are checked against the schema's columns.
        if (!CreateFirmTables("firma")) {
            std::fprintf(stderr, "tables not made: %s\n", qPrintable(LastExecError));
            std::abort();
        }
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

// A row read by its key through the statement cache (the statement taken, its value bound, the
// row read by the columns' names), beside the same statement prepared once on a bare query.
void BM_CachedReadById(benchmark::State& st) {
    Probe();
    int i = 0;
    for (auto _ : st) {
        TDataSet ds;
        OpenQuery(ds, "SELECT ID, Nazw, Nr FROM " + Tab("probe") + " WHERE ID = ?",
                  {QString("P.%1").arg(i++ % 20000)});
        benchmark::DoNotOptimize(ds.Str("Nazw"));
        benchmark::DoNotOptimize(ds.Int("Nr"));
    }
}
BENCHMARK(BM_CachedReadById)->UseRealTime();

void BM_CachedReadByIdBare(benchmark::State& st) {
    Probe();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    q.prepare("SELECT ID, Nazw, Nr FROM firmaprobe WHERE ID = ?");
    int i = 0;
    for (auto _ : st) {
        q.bindValue(0, QString("P.%1").arg(i++ % 20000));
        q.exec();
        q.next();
        benchmark::DoNotOptimize(q.value(1).toString());
        benchmark::DoNotOptimize(q.value(2).toLongLong());
        q.finish();
    }
}
BENCHMARK(BM_CachedReadByIdBare)->UseRealTime();

// A document line of every column the sales editor writes, with the values of a goods line.
Row LineRow() {
    Row r;
    const char* texts[] = {"IDf", "IDwz", "IDpar", "NrR", "Typ", "PR", "TU", "Alias", "Data",
                           "Mag", "Kod", "Nazw", "JM", "NB", "NVat", "stVAT", "PKW", "Kat", "Gr",
                           "Op1", "LOK", "sn", "dwaz", "Wal", "UZ", "KA", "Wa1", "Op2", "Wa2",
                           "Akt", "Anul", "IDzr"};
    r << std::pair<QString, QVariant>("ID", QString());
    for (const char* c : texts) r << std::pair<QString, QVariant>(c, QString("1"));
    const char* numbers[] = {"Poz", "il", "CN", "CB", "PrRab", "VAT", "Cena", "Cz", "Waga",
                             "Kurs", "przel", "Wers", "ilzr"};
    for (const char* c : numbers) r << std::pair<QString, QVariant>(c, 12.5);
    return r;
}

QString InsertText(const Row& row) {
    QStringList cols, marks;
    for (const auto& [c, v] : row) {
        cols << c;
        marks << "?";
    }
    return "INSERT INTO firmaspec (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")";
}

// Each pass's write (given the pass's number, answering whether it was written), in one
// transaction left open for the run and rolled back; a refused write stops the run.
void RunWrites(benchmark::State& st, const std::function<bool(int)>& write) {
    Transaction tx;
    int i = 0;
    for (auto _ : st)
        if (!write(++i)) {
            st.SkipWithError(qPrintable("not written: " + LastExecError));
            break;
        }
    tx.Rollback();
}

// A line written by InsertRow (names checked, values checked against the columns, the text made,
// the statement taken from the cache), beside the same INSERT prepared once on a bare query.
void BM_RowInsert(benchmark::State& st) {
    Probe();
    Row row = LineRow();
    RunWrites(st, [&](int i) {
        row[0].second = QString("L.%1").arg(i);
        return InsertRow("spec", row) == 1;
    });
}
BENCHMARK(BM_RowInsert)->UseRealTime();

void BM_RowInsertBare(benchmark::State& st) {
    Probe();
    const Row row = LineRow();
    QSqlQuery q(DM1->Db());
    q.prepare(InsertText(row));
    RunWrites(st, [&](int i) {
        q.bindValue(0, QString("L.%1").arg(i));
        for (int k = 1; k < row.size(); ++k) q.bindValue(k, row[k].second);
        return q.exec();
    });
}
BENCHMARK(BM_RowInsertBare)->UseRealTime();

// The line the updates set ("L.0"), inside the run's transaction.
const QString kUpdated = "L.0";
bool InsertUpdatedLine() {
    Row line = LineRow();
    line[0].second = kUpdated;
    return InsertRow("spec", line) == 1;
}

// A few columns of a line set by its ID (UpdateRowById), beside the same UPDATE bare.
void BM_RowUpdate(benchmark::State& st) {
    Probe();
    RunWrites(st, [](int i) {
        if (i == 1 && !InsertUpdatedLine()) return false;
        return UpdateRowById("spec", {{"il", double(i % 100)}, {"CN", 10.5}, {"CB", 12.92},
                                      {"Nazw", QString("Towar")}},
                             kUpdated) == 1;
    });
}
BENCHMARK(BM_RowUpdate)->UseRealTime();

void BM_RowUpdateBare(benchmark::State& st) {
    Probe();
    QSqlQuery q(DM1->Db());
    q.prepare("UPDATE firmaspec SET il = ?, CN = ?, CB = ?, Nazw = ? WHERE ID = ?");
    RunWrites(st, [&](int i) {
        if (i == 1 && !InsertUpdatedLine()) return false;
        q.bindValue(0, double(i % 100));
        q.bindValue(1, 10.5);
        q.bindValue(2, 12.92);
        q.bindValue(3, QString("Towar"));
        q.bindValue(4, kUpdated);
        return q.exec();
    });
}
BENCHMARK(BM_RowUpdateBare)->UseRealTime();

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
