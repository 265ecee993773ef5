// The migration's table imports on a real firm's size: 200,000 older invoices with 1,000,000 lines
// (TROVELA_BENCH_SCALE shrinks both), read from the upgraded older database in pages and written
// into the open firm in one transaction per table, beside a bulk copy of the same rows (one
// prepared INSERT per row, nothing looked up); and the relinking of the 1,000,000 lines against
// the 200,000 headers through hash maps. The counter rss_mb is the process's resident memory
// after the click, which stays flat as the tables grow.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "exchange/migration/LegacyImport.h"
#include "exchange/migration/LegacySchema.h"

namespace trovela {
namespace {

constexpr int kLinesPerInvoice = 5;

class MigrationData {
  public:
    MigrationData() {
        const bench::BenchScale scale = bench::BenchScale::FromEnv();
        invoices = std::max(100, scale.documents);
        lines = invoices * kLinesPerInvoice;
        ConnectionSettings target;
        target.database = QDir(dir_.path()).filePath("current.sqlite");
        if (!dm_.Open(target)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        if (!CreateFirmTables("firma")) std::abort();
        ConnectionSettings older;
        older.database = QDir(dir_.path()).filePath("older.sqlite");
        if (!dm_.OpenSecond(older)) std::abort();
        if (!CreateLegacyBaseTables(2)) std::abort();
        ExecSql("INSERT INTO konfigl (ID, N2) VALUES ('K', 70)", {}, 2);
        if (!RunLegacyUpgrade({})) std::abort();
        Fill();
    }
    ~MigrationData() {
        dm_.Close();
        DM1 = nullptr;
    }
    void ClearTarget(const char* table) { ExecSql("DELETE FROM " + Tab(table)); }

    int invoices = 0, lines = 0;

  private:
    void Fill() {
        QSqlDatabase db = dm_.Db2();
        db.transaction();
        QSqlQuery k(db), f(db), s(db);
        k.prepare("INSERT INTO kontrah (ID, Aliask, Nazw, Anul, Akt, Wers) VALUES (?, ?, ?, 'N', "
                  "'T', 0)");
        const int clients = std::max(10, invoices / 10);
        for (int i = 0; i < clients; ++i) {
            k.addBindValue(QString("KL.%1").arg(i));
            k.addBindValue(QString("K%1").arg(i));
            k.addBindValue(QString("Klient %1").arg(i));
            k.exec();
        }
        f.prepare("INSERT INTO fakt (IDf, Typ, IDplat, Alias, Nr, Rej, Rok, NrR, DWys, Wart, kNazw, "
                  "Anul, Akt, Wers) VALUES (?, 'VAT', ?, ?, ?, 'FV', '2026', ?, '20260115', ?, ?, "
                  "'N', 'T', 0)");
        s.prepare("INSERT INTO faktspec (ID, IDf, TypD, NrR, Poz, Kod, Nazw, JM, il, CN, CB, Cena, "
                  "VAT, NVat, Mag, Anul, Akt, Wers) VALUES (?, ?, 'VAT', ?, ?, ?, 'Towar', 'szt', "
                  "2, 10, 12.3, 10, 23, '23%', '1', 'N', 'T', 0)");
        for (int i = 0; i < invoices; ++i) {
            const QString id = QString("FA.%1").arg(i, 7, 10, QChar('0'));
            const QString nrr = QString("FV/%1/2026").arg(i + 1);
            f.addBindValue(id);
            f.addBindValue(QString("KL.%1").arg(i % clients));
            f.addBindValue(QString("K%1").arg(i % clients));
            f.addBindValue(i + 1);
            f.addBindValue(nrr);
            f.addBindValue(kLinesPerInvoice * 24.6);
            f.addBindValue(QString("<1>Klient %1</1>").arg(i % clients));
            f.exec();
            for (int j = 0; j < kLinesPerInvoice; ++j) {
                s.addBindValue(QString("SP.%1.%2").arg(i, 7, 10, QChar('0')).arg(j));
                s.addBindValue(id);
                s.addBindValue(nrr);
                s.addBindValue(j + 1);
                s.addBindValue(QString("T%1").arg(j));
                s.exec();
            }
        }
        db.commit();
    }
    QTemporaryDir dir_;
    TDM1 dm_;
};

MigrationData& Data() {
    static MigrationData data;
    return data;
}

// The click "Import pozycji faktur": every line read, looked up and written, one transaction.
void BM_ImportInvoiceLines(benchmark::State& st) {
    MigrationData& d = Data();
    // One pass (registered so) from the state set here, before the clock starts.
    d.ClearTarget("spec");
    for (auto _ : st) {
        const LegacyImportResult r = ImportLegacyInvoiceLines();
        if (!r.ok() || r.written != d.lines) st.SkipWithError("import failed");
    }
    st.counters["lines"] = d.lines;
    st.counters["rss_mb"] = bench::ResidentMegabytes();
}
BENCHMARK(BM_ImportInvoiceLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same lines copied in bulk: read in one statement, one prepared INSERT each, one commit.
void BM_BulkCopyInvoiceLines(benchmark::State& st) {
    MigrationData& d = Data();
    // One pass (registered so) from the state set here, before the clock starts.
    d.ClearTarget("spec");
    for (auto _ : st) {
        QSqlDatabase target = DM1->Db();
        target.transaction();
        QSqlQuery in(DM1->Db2());
        in.setForwardOnly(true);
        in.exec("SELECT ID, IDf, TypD, NrR, Poz, Kod, Nazw, JM, il, CN, CB, Cena, VAT, NVat, Mag "
                "FROM faktspec WHERE Anul<>'T'");
        QSqlQuery out(target);
        out.prepare("INSERT INTO " + Tab("spec") +
                    " (ID, IDf, Typ, NrR, Poz, Kod, Nazw, JM, il, CN, CB, Cena, VAT, NVat, Mag) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        int n = 0;
        while (in.next()) {
            for (int i = 0; i < 15; ++i) out.bindValue(i, in.value(i));
            out.exec();
            ++n;
        }
        target.commit();
        if (n != d.lines) st.SkipWithError("copy failed");
    }
    st.counters["lines"] = d.lines;
}
BENCHMARK(BM_BulkCopyInvoiceLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The click "Import faktur": 200,000 headers with the client fallback map.
void BM_ImportInvoices(benchmark::State& st) {
    MigrationData& d = Data();
    // One pass (registered so) from the state set here, before the clock starts.
    d.ClearTarget("faktury");
    for (auto _ : st) {
        const LegacyImportResult r = ImportLegacyInvoices();
        if (!r.ok() || r.written != d.invoices) st.SkipWithError("import failed");
    }
    st.counters["invoices"] = d.invoices;
    st.counters["rss_mb"] = bench::ResidentMegabytes();
}
BENCHMARK(BM_ImportInvoices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The click "Akturalizacja struktury bazy": every line against the headers held in hash maps.
void BM_RepairClientLinks(benchmark::State& st) {
    MigrationData& d = Data();
    if (QueryValue("SELECT COUNT(*) FROM " + Tab("faktury")).toInt() != d.invoices)
        ImportLegacyInvoices();
    if (QueryValue("SELECT COUNT(*) FROM " + Tab("spec")).toInt() != d.lines)
        ImportLegacyInvoiceLines();
    // One pass (registered so) from the state set here, before the clock starts.
    ExecSql("UPDATE " + Tab("spec") + " SET Alias=''");
    for (auto _ : st) {
        const LegacyImportResult r = RepairClientLinks();
        if (!r.ok() || r.written != d.lines) st.SkipWithError("relinking failed");
    }
    st.counters["lines"] = d.lines;
    st.counters["rss_mb"] = bench::ResidentMegabytes();
}
BENCHMARK(BM_RepairClientLinks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace trovela
