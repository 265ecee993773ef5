// The export of a period's sales to the accounting program's text file at a real firm's size
// (TROVELA_BENCH_SCALE shrinks it): the documents of 1 January to 6 February, about 20,000 with
// 200,000 lines and the goods and clients they name, built and written to the file as the
// export's click does; beside it the bare side: the same documents and lines read by statements
// prepared once and the same text written plainly to a file.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "exchange/import/SymfoniaExport.h"

namespace trovela {
namespace {

const QString kFrom = "20260101", kTo = "20260206";

void BM_SymfoniaExport(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    QTemporaryDir dir;
    const QString path = dir.filePath("export.txt");
    int documents = 0;
    qint64 size = 0;
    for (auto _ : st) {
        QByteArray bytes;
        QString error;
        if (!BuildSymfoniaExport(kFrom, kTo, {}, &bytes, &error, {}, &documents)) {
            st.SkipWithError(qPrintable(error));
            return;
        }
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            st.SkipWithError("the file was not written");
            return;
        }
        size = bytes.size();
    }
    st.counters["documents"] = documents;
    st.counters["file_MB"] = double(size) / 1e6;
}
BENCHMARK(BM_SymfoniaExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SymfoniaExportBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.txt");
    QByteArray text;
    QString error;
    if (!BuildSymfoniaExport(kFrom, kTo, {}, &text, &error)) {
        st.SkipWithError(qPrintable(error));
        return;
    }
    QSqlDatabase db = DbOfTag(0);
    QSqlQuery docs(db), lines(db);
    docs.setForwardOnly(true);
    lines.setForwardOnly(true);
    docs.prepare("SELECT f.* FROM firmafaktury f WHERE f.DWy >= ? AND f.DWy <= ? AND "
                 "COALESCE(f.Anul, '') <> 'T' ORDER BY f.DWy, f.NrR, f.ID");
    lines.prepare("SELECT s.* FROM firmaspec s JOIN firmafaktury f ON f.ID = s.IDf WHERE "
                  "f.DWy >= ? AND f.DWy <= ? AND COALESCE(f.Anul, '') <> 'T' AND "
                  "COALESCE(s.Anul, '') <> 'T' ORDER BY s.IDf, s.Poz, s.ID");
    for (auto _ : st) {
        qint64 read = 0;
        for (QSqlQuery* q : {&docs, &lines}) {
            q->bindValue(0, kFrom);
            q->bindValue(1, kTo);
            q->exec();
            while (q->next()) read += q->value(0).toString().size();
        }
        benchmark::DoNotOptimize(read);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            st.SkipWithError("the file was not written");
            return;
        }
    }
    st.counters["file_MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_SymfoniaExportBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace trovela
