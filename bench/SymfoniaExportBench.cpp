// The export of a period's sales to the accounting program's text file at a real firm's size
// (TROVELA_BENCH_SCALE shrinks it): the documents of 1 January to 6 February, about 20,000 with
// 200,000 lines and the goods and clients they name, built and written to the file as the
// export's click does; beside it the bare side: the export's statements (the firm, the lines and
// documents of the period, the live goods and clients) prepared once, read whole, and the same
// text written plainly to a file. Then the import of prices from a
// spreadsheet of one row per goods code (50,000 rows of 16 cells): the file read, every row
// checked and the cards written in one transaction, on a copy of the firm; beside it the same
// updates by a statement prepared once in one transaction.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "exchange/import/ExcelApplication.h"
#include "exchange/import/PriceImport.h"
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
    // The export's statements: the firm's header, the period's lines and documents, the live goods
    // and clients.
    QSqlDatabase db = DbOfTag(0);
    const QString range = " WHERE f.DWy >= ? AND f.DWy <= ? AND COALESCE(f.Anul, '') <> 'T'";
    struct Statement {
        QString sql;
        bool period;
    };
    const QList<Statement> statements = {
        {"SELECT * FROM firmy WHERE LOWER(Alias) = 'firma' AND COALESCE(Anul, '') <> 'T' LIMIT 1", false},
        {"SELECT " + SymfoniaLineColumns() + " FROM firmaspec s JOIN firmafaktury f ON f.ID = s.IDf" +
             range + " AND COALESCE(s.Anul, '') <> 'T' ORDER BY s.IDf, s.Poz, s.ID",
         true},
        {"SELECT " + SymfoniaDocumentColumns() + " FROM firmafaktury f" + range + " ORDER BY f.DWy, f.NrR, f.ID", true},
        {"SELECT " + SymfoniaGoodsColumns() + " FROM firmatowary WHERE COALESCE(Anul, '') <> 'T' ORDER BY ID", false},
        {"SELECT " + SymfoniaClientColumns() + " FROM firmaklienci WHERE COALESCE(Anul, '') <> 'T' ORDER BY ID", false},
    };
    std::vector<std::unique_ptr<QSqlQuery>> queries;
    for (const Statement& s : statements) {
        queries.push_back(std::make_unique<QSqlQuery>(db));
        queries.back()->setForwardOnly(true);
        queries.back()->prepare(s.sql);
    }
    for (auto _ : st) {
        qint64 read = 0;
        for (size_t i = 0; i < queries.size(); ++i) {
            QSqlQuery& q = *queries[i];
            if (statements[int(i)].period) {
                q.bindValue(0, kFrom);
                q.bindValue(1, kTo);
            }
            q.exec();
            while (q.next()) read += q.value(0).toString().size();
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

// ---- prices from a spreadsheet ------------------------------------------------------------------

class PriceFirm {
  public:
    PriceFirm() {
        const bench::BenchScale scale = bench::BenchScale::FromEnv();
        rows = scale.goods;
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        CurrentUserAlias = "bench";
        file = dir_.filePath("ceny.csv");
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        QByteArray text;
        for (int i = 0; i < rows; ++i) {
            const double net = 1 + (i % 5000) / 100.0;
            // A code, D name, G..P the ten prices (purchase and four sale levels, net and gross).
            text += QString("%1;;;Towar %2 nowa nazwa;;;%3;;%4;;%5;;%6;;%7;\n")
                        .arg(i + 1, 6, 10, QChar('0'))
                        .arg(i)
                        .arg(net, 0, 'f', 2)
                        .arg(net * 1.3, 0, 'f', 2)
                        .arg(net * 1.4, 0, 'f', 2)
                        .arg(net * 1.5, 0, 'f', 2)
                        .arg(net * 1.6, 0, 'f', 2)
                        .toUtf8();
        }
        f.write(text);
        f.close();
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int rows = 0;
    QString file;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
};

PriceFirm& Prices() {
    static PriceFirm firm;
    return firm;
}

void BM_PriceImport(benchmark::State& st) {
    PriceFirm& firm = Prices();
    PriceImportChoice c;
    c.cells = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"};
    c.firstRow = 1;
    c.lastRow = firm.rows;
    int loaded = 0;
    for (auto _ : st) {
        ExcelApplication x;
        if (!x.Open(firm.file)) {
            st.SkipWithError(qPrintable(x.Error()));
            return;
        }
        const PriceImportOutcome r = ImportPriceRows(PriceRows(x, c));
        if (!r.ok) {
            st.SkipWithError(qPrintable(r.Message()));
            return;
        }
        loaded = r.Written();
    }
    st.counters["rows"] = firm.rows;
    st.counters["loaded"] = loaded;
}
BENCHMARK(BM_PriceImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_PriceImportBare(benchmark::State& st) {
    PriceFirm& firm = Prices();
    QSqlDatabase db = DbOfTag(0);
    for (auto _ : st) {
        db.transaction();
        QSqlQuery q(db);
        q.prepare("UPDATE firmatowary SET Nazw = ?, Cz = ?, CzB = ?, CN1 = ?, CB1 = ?, CN2 = ?, "
                  "CB2 = ?, Akt = 'T' WHERE ID = ?");
        for (int i = 0; i < firm.rows; ++i) {
            const double net = 1 + (i % 5000) / 100.0;
            const QVariantList values = {QString("Towar %1 nowa nazwa").arg(i), net, net * 1.23,
                                         net * 1.3, net * 1.3 * 1.23, net * 1.5, net * 1.5 * 1.23,
                                         QString("T.%1.1").arg(i)};
            for (int k = 0; k < values.size(); ++k) q.bindValue(k, values[k]);
            q.exec();
        }
        db.commit();
    }
}
BENCHMARK(BM_PriceImportBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace trovela
