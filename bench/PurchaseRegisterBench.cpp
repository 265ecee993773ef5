// The purchase register on a year of a real firm's purchases (200,000 documents with 15 lines each,
// TROVELA_BENCH_SCALE shrinks it), each case beside the bare SQL it needs: the first page of the
// list, the page under the goods and payment filters, the value search, the sums per currency in
// one statement, and the two exports of a month's list (one statement each, no query per row).
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "purchases/PurchaseRegister.h"

namespace trovela {
namespace {

constexpr int kLinesPerPurchase = 15;

class RegisterFirm {
  public:
    RegisterFirm() {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        CurrentUserAlias = "bench";
        Fill(bench::BenchScale::FromEnv());
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

  private:
    void Fill(const bench::BenchScale& scale) {
        const int docs = scale.documents;
        Transaction tx;
        QSqlQuery z(DM1->Db()), l(DM1->Db());
        z.prepare("INSERT INTO " + Tab("zakupy") +
                  " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Dfa, Tpl, Fak, Alias, IDk, Wart, Zap, Wal,"
                  " Kurs, Kosz, NB, KI, Akt, Anul, Wers) VALUES (?, 'ZAK', 'ZAK', ?, '2026', ?, ?, ?,"
                  " ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 'N', '0', 'T', 'N', 0)");
        l.prepare("INSERT INTO " + Tab("spec") +
                  " (ID, IDf, Kod, Kat, Nazw, il, CN, CB, Cz, Mag, Typ, NVat, JM, KA, Akt, Anul, "
                  "Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1', 'ZAK', '23%', 'szt', '3', 'T', "
                  "'N', 0)");
        for (int d = 0; d < docs; ++d) {
            const int month = 1 + (d * 12) / docs;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const QString date = "2026" + mc + QString("%1").arg(1 + d % 28, 2, 10, QChar('0'));
            const QString id = QString("Z.%1").arg(d);
            double total = 0;
            for (int i = 0; i < kLinesPerPurchase; ++i) {
                const int g = (d * 7 + i * 13) % scale.goods;
                const double q = 1 + (d + i) % 9;
                const double price = 1 + ((d * 31 + i) % 5000) / 10.0;
                total += q * price * 1.23;
                const QString code = QString("%1").arg(g + 1, 6, 10, QChar('0'));
                for (const QVariant& v :
                     QVariantList{QString("ZS.%1.%2").arg(d).arg(i), id, code, "K" + code,
                                  QString("Towar %1").arg(g), q, price, price * 1.23, price})
                    l.addBindValue(v);
                if (!l.exec()) std::abort();
            }
            const double wart = RoundTo(2, total);
            const double zap = d % 3 == 0 ? wart : d % 3 == 1 ? 0 : RoundTo(2, wart / 2);
            for (const QVariant& v :
                 QVariantList{id, d + 1, mc, QString("ZAK/%1/2026").arg(d + 1), date, date, date,
                              QString("FV %1").arg(d), QString("KLIENT%1").arg(d % scale.clients),
                              QString("K.%1").arg(d % scale.clients), wart, zap,
                              d % 50 == 0 ? "EUR" : "PLN", d % 7 == 0 ? "Biuro" : ""})
                z.addBindValue(v);
            if (!z.exec()) std::abort();
        }
        tx.Commit();
    }
    QTemporaryDir dir_;
    TDM1 dm_;
};

RegisterFirm& Firm() {
    static RegisterFirm firm;
    return firm;
}

TRegisterFilter Year() {
    TRegisterFilter f;
    f.from = "20260101";
    f.to = "20261231";
    f.today = "20260701";
    return f;
}

TRegisterFilter Month() {
    TRegisterFilter f = Year();
    f.to = "20260131";
    return f;
}

// The list's first page as the window loads it: the paged model and its first rows.
void ModelFirstPage(benchmark::State& st, const TRegisterFilter& f) {
    Firm();
    const TSqlText t = BuildPurchaseRegisterSql(f);
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(t.sql, t.params);
        benchmark::DoNotOptimize(model.rowCount({}));
    }
}

void BareFirstPage(benchmark::State& st, const TRegisterFilter& f, const char* label) {
    Firm();
    const TSqlText t = BuildPurchaseRegisterSql(f);
    bench::RunBareFirstPage(st, t.sql, t.params, 200, label);
}

TRegisterFilter Filtered() {
    TRegisterFilter f = Year();
    f.pay = PayState::Overdue;
    f.goods = "000123";
    return f;
}

TRegisterFilter ValueSearch() {
    TRegisterFilter f = Year();
    f.sort = 5;
    f.valueSearch = "1500";
    return f;
}

void BM_RegisterFirstPage(benchmark::State& st) { ModelFirstPage(st, Year()); }
BENCHMARK(BM_RegisterFirstPage)->Unit(benchmark::kMillisecond);
void BM_BareRegisterFirstPage(benchmark::State& st) { BareFirstPage(st, Year(), "bare"); }
BENCHMARK(BM_BareRegisterFirstPage)->Unit(benchmark::kMillisecond);

void BM_RegisterFilteredPage(benchmark::State& st) { ModelFirstPage(st, Filtered()); }
BENCHMARK(BM_RegisterFilteredPage)->Unit(benchmark::kMillisecond);
void BM_BareRegisterFilteredPage(benchmark::State& st) { BareFirstPage(st, Filtered(), "bare"); }
BENCHMARK(BM_BareRegisterFilteredPage)->Unit(benchmark::kMillisecond);

void BM_RegisterValueSearch(benchmark::State& st) { ModelFirstPage(st, ValueSearch()); }
BENCHMARK(BM_RegisterValueSearch)->Unit(benchmark::kMillisecond);
void BM_BareRegisterValueSearch(benchmark::State& st) { BareFirstPage(st, ValueSearch(), "bare"); }
BENCHMARK(BM_BareRegisterValueSearch)->Unit(benchmark::kMillisecond);

void BM_RegisterSums(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QList<TRegisterSum> sums;
        if (!PurchaseRegisterSums(Year(), sums)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(sums.size());
    }
}
BENCHMARK(BM_RegisterSums)->Unit(benchmark::kMillisecond);

void BM_BareRegisterSums(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.exec("SELECT Wal, COUNT(*), SUM(Wart), SUM(Wart - Zap) FROM " + Tab("zakupy") +
               " WHERE Dwy >= '20260101' AND Dwy <= '20261231' AND Anul <> 'T' GROUP BY Wal");
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareRegisterSums)->Unit(benchmark::kMillisecond);

void BM_ExportList(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        TExportTable t;
        if (!ExportPurchaseList(Month(), t)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(t.rows.size());
    }
}
BENCHMARK(BM_ExportList)->Unit(benchmark::kMillisecond);

void BM_BareExportList(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.exec("SELECT z.*, k.Bank, (SELECT SUM(s.Cz * s.il) FROM " + Tab("spec") +
               " s WHERE s.IDf = z.ID) FROM " + Tab("zakupy") + " z LEFT JOIN " + Tab("klienci") +
               " k ON k.ID = z.IDk WHERE z.Dwy >= '20260101' AND z.Dwy <= '20260131'");
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareExportList)->Unit(benchmark::kMillisecond);

void BM_ExportLineSpecification(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        TExportTable t;
        if (!ExportLineSpecification(Month(), {}, t)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(t.rows.size());
    }
}
BENCHMARK(BM_ExportLineSpecification)->Unit(benchmark::kMillisecond);

void BM_BareExportLineSpecification(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.exec("SELECT z.ID, z.Fak, s.Kod, s.il, s.CN, s.CB FROM " + Tab("zakupy") +
               " z LEFT JOIN " + Tab("spec") +
               " s ON s.IDf = z.ID WHERE z.Dwy >= '20260101' AND z.Dwy <= '20260131' ORDER BY "
               "z.Dwy DESC, z.ID, s.ID");
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareExportLineSpecification)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
