// The contact and tender hot paths on a real firm's data set (TROVELA_BENCH_SCALE shrinks it),
// each beside its bare SQL in the same run: virtual sub-accounts for every one of the 20,000
// clients in one statement, and the export of 200,000 tender packages written by the .xlsx
// writer in one pass over the packages list's query.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/FirmData.h"
#include "clients/subaccounts/SubAccounts.h"
#include "clients/tenders/Tenders.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"

namespace trovela {
namespace {

constexpr const char* kPrefix = "12203012345678";

// A private copy of the firm (the benchmarks write), with 200,000 package rows (at full scale)
// over one tender per ten packages.
class TenderFirm {
  public:
    TenderFirm() : scale_(bench::BenchScale::FromEnv()) {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(copy), qPrintable(error));
            std::abort();
        }
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        CurrentUserAlias = "bench";
        packages_ = scale_.documents;  // 200,000 at full scale
        const int tenders = std::max(1, packages_ / 10);
        const QString client = QueryValue("SELECT MIN(ID) FROM " + Tab("klienci")).toString();
        Transaction t;
        ExecSql("DELETE FROM " + Tab("przet"));
        ExecSql("DELETE FROM " + Tab("przetpak"));
        // One statement each: a recursive sequence of the rows.
        ExecSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO " + Tab("przet") +
                    " (ID, Nr, Stat, Naf, IDf, Dum, Dzum, Nao, WW, WP, Akt, Anul, Wers) "
                    "SELECT 'T' || i, i, '2', 'Szpital ' || i, ?, '20250301', '20270301', 'Nowak Jan', 0, "
                    "0, 'T', 'N', 0 FROM n",
                {tenders, client});
        ExecSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO " + Tab("przetpak") +
                    " (ID, Nr, Poz, Nazw, Wart, Firm, FiWy, Ceg, Flt, Akt, Anul, Wers) "
                    "SELECT 'P' || i, 1 + (i % ?), i % 10, 'Pakiet ' || (i % 500), i * 1.5, "
                    "CASE i % 3 WHEN 0 THEN 'DORVEL' WHEN 1 THEN 'TUMA' ELSE 'ACME' END, "
                    "'DORVEL', 'Wschód', '', 'T', 'N', 0 FROM n",
                {packages_, tenders});
        if (!t.Commit()) {
            std::fprintf(stderr, "cannot fill the tenders: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int packages() const { return packages_; }
    QString Path(const char* name) const { return dir_.filePath(name); }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    int packages_ = 0;
};

TenderFirm& Firm() {
    static TenderFirm f;
    return f;
}

// ---- Sub-accounts for every client ---------------------------------------------------------

void BM_SubAccountsForAllClients(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        Transaction t;  // rolled back: every pass starts from clients without accounts
        ExecSql("UPDATE " + Tab("klienci") + " SET BankN = ''");
        const TSubAccountOutcome o = CreateSubAccounts({}, kPrefix, "BGŻ S.A.");
        if (!o.error.isEmpty()) st.SkipWithError(qPrintable(o.error));
        benchmark::DoNotOptimize(o.created);
        st.counters["clients"] = o.created;
        t.Rollback();
    }
}
BENCHMARK(BM_SubAccountsForAllClients)->Unit(benchmark::kMillisecond);

// The same writes as one plain statement with the numbers and check digits in SQL.
void BM_SubAccountsForAllClientsBare(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        Transaction t;
        ExecSql("UPDATE " + Tab("klienci") + " SET BankN = ''");
        QSqlQuery q(DM1->Db());
        q.exec("UPDATE firmaklienci SET ksk = substr('0000000' || s.n, -7), BankN = "
               "substr('00' || (98 - (s.n * 1000000 + 47) % 97), -2) || '20301234567800000' || "
               "substr('0000000' || s.n, -7), Bank = 'BGŻ S.A.', Akt = 'T' FROM (SELECT ID AS "
               "sid, ROW_NUMBER() OVER (ORDER BY Alias, ID) AS n FROM firmaklienci WHERE Anul <> "
               "'T' AND (BankN = '' OR BankN IS NULL)) AS s WHERE firmaklienci.ID = s.sid");
        benchmark::DoNotOptimize(q.numRowsAffected());
        t.Rollback();
    }
}
BENCHMARK(BM_SubAccountsForAllClientsBare)->Unit(benchmark::kMillisecond);

// ---- The packages export -------------------------------------------------------------------

void BM_TenderPackagesExport(benchmark::State& st) {
    TenderFirm& f = Firm();
    QVariantList params;
    const QString select = PackageListSelect({}, params);
    for (auto _ : st) {
        const QString error = ExportPackages(select, params, f.Path("pakiety.xlsx"));
        if (!error.isEmpty()) st.SkipWithError(qPrintable(error));
    }
    st.counters["packages"] = f.packages();
    st.counters["fileMB"] = double(QFile(f.Path("pakiety.xlsx")).size()) / 1e6;
}
BENCHMARK(BM_TenderPackagesExport)->Unit(benchmark::kMillisecond);

// The list's query read to its last value: what the export cannot do without.
void BM_TenderPackagesExportBare(benchmark::State& st) {
    Firm();
    QVariantList params;
    const QString select = PackageListSelect({}, params);
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare(select);
        for (const QVariant& v : params) q.addBindValue(v);
        q.exec();
        int rows = 0;
        const int fields = q.record().count();
        while (q.next()) {
            for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(q.value(i));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_TenderPackagesExportBare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
