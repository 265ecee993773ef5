// Settlement balances and interest due on a real firm's data set (200,000 sales documents of a
// year, 20,000 clients; TROVELA_BENCH_SCALE shrinks it), copied to a private file because the
// passes write the client cards: the refresh of the balances (after none changed, and counting
// every client), beside the bare statements it cannot do without, the interest pass over every
// client and the interest note of a client with 5,000 documents paid late, each beside the
// statements it ran, bare.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "receivables/Demands.h"
#include "receivables/Settlements.h"

namespace trovela {
namespace {

constexpr int kNoteDocuments = 5000;

class ReceivablesFirm {
  public:
    ReceivablesFirm() {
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
        Seed();
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

  private:
    void Seed() {
        QSqlDatabase db = DM1->Db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO firmadefs (ID, Pole, Nazw, F1, N1, Akt, Anul, Wers) VALUES "
                  "(?, 'ODUS', ?, ?, 0, 'T', 'N', 0)");
        const QList<std::pair<const char*, double>> rates = {
            {"20051015", 11.5}, {"20081215", 13}, {"20160101", 7}, {"20200409", 5.6},
            {"20221019", 12.25}, {"20231005", 11.25}, {"20260301", 10.5}, {"20260801", 9.75}};
        for (const auto& [start, rate] : rates) {
            q.addBindValue(QString("OD.") + start);
            q.addBindValue(QString(start));
            q.addBindValue(rate);
            q.exec();
        }
        // One client with 5,000 documents paid after their due date.
        q.prepare("INSERT INTO firmafaktury (ID, Typ, NrR, DWy, Tpl, Dpl, Wart, Zap, Alias, IDk, "
                  "Akt, Anul, Wers) VALUES (?, 'VAT', ?, ?, ?, ?, ?, ?, 'KLIENT0', 'K.0', 'N', "
                  "'N', 0)");
        for (int i = 0; i < kNoteDocuments; ++i) {
            const QDate issued = QDate(2026, 1, 1).addDays(i % 300);
            const double value = 100 + i % 900;
            q.addBindValue(QString("NOTE.%1").arg(i));
            q.addBindValue(QString("FV/N/%1").arg(i));
            q.addBindValue(issued.toString("yyyyMMdd"));
            q.addBindValue(issued.addDays(14).toString("yyyyMMdd"));
            q.addBindValue(issued.addDays(14 + 1 + i % 120).toString("yyyyMMdd"));
            q.addBindValue(value);
            q.addBindValue(value);
            q.exec();
        }
        db.commit();
    }
    QTemporaryDir dir_;
    TDM1 dm_;
};

ReceivablesFirm& Firm() {
    static ReceivablesFirm firm;
    return firm;
}

SettlementOptions Options() {
    SettlementOptions o;
    o.today = QDate(2026, 12, 31);
    return o;
}

// The refresh over balances that stand: the first count (the marks made, every client counted)
// comes before the runs.
void BM_RefreshSettlementBalances(benchmark::State& st) {
    Firm();
    SettlementTotals first;
    if (!RefreshSettlementBalances(Options(), &first)) st.SkipWithError(qPrintable(LastExecError));
    int steps = 0;
    for (auto _ : st) {
        SettlementTotals t;
        if (!RefreshSettlementBalances(Options(), &t, [&](int, int) { return ++steps > 0; }))
            st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(t.value);
    }
    st.counters["progress_steps"] = double(steps) / double(st.iterations());
}
BENCHMARK(BM_RefreshSettlementBalances)->Unit(benchmark::kMillisecond);

// A refresh that counts every client (the last count's state forgotten, as after a change of the
// issue-date bound), beside the bare statements below.
void BM_RefreshSettlementBalancesEveryClient(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        SettlementTotals t;
        if (!ExecSql("DELETE FROM firmarozznaki WHERE Strona = ?", {"#S"}) ||
            !RefreshSettlementBalances(Options(), &t))
            st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(t.value);
    }
}
BENCHMARK(BM_RefreshSettlementBalancesEveryClient)->Unit(benchmark::kMillisecond);

// The documents summed per client and the clients' balances, read to the end: what a count of
// every client must run (a refresh after the last one counts only the clients marked since).
void BM_BareRefreshStatements(benchmark::State& st) {
    Firm();
    const char* rate = "(CASE WHEN Kurs IS NULL OR ROUND(Kurs, 4) = 0 THEN 1 ELSE ROUND(Kurs, 4) END)";
    const QString sum =
        QString("SELECT UPPER(Alias), SUM(ROUND(Wart, 2) * %1), SUM((ROUND(Wart, 2) - "
                "ROUND(COALESCE(Zap, 0), 2)) * %1) FROM firmafaktury NOT INDEXED WHERE Anul <> 'T' AND Typ <> "
                "'PRO' AND Typ <> 'VZA' AND Typ <> 'VWE' GROUP BY UPPER(Alias)")
            .arg(rate);
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.exec(sum);
        int rows = 0;
        while (q.next()) ++rows;
        q.exec("SELECT ID, UPPER(Alias), Anul, WaSp, ZaSp, Zal FROM firmaklienci ORDER BY ID");
        while (q.next()) ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareRefreshStatements)->Unit(benchmark::kMillisecond);

void BM_InterestDueAllClients(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        double total = 0;
        if (!CalcSettlementInterest(Options(), "1 = 1", {}, &total))
            st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_InterestDueAllClients)->Unit(benchmark::kMillisecond);

// The statements of the interest pass over every client (its sums standing, nothing written),
// as it ran them, each prepared once.
void BM_BareInterestDocuments(benchmark::State& st) {
    Firm();
    double total = 0;
    if (!CalcSettlementInterest(Options(), "1 = 1", {}, &total))
        st.SkipWithError(qPrintable(LastExecError));
    bench::RunBareClicks(st, bench::StatementsOfClicks(nullptr, {[&total] {
                                                           CalcSettlementInterest(Options(), "1 = 1",
                                                                                  {}, &total);
                                                       }}));
}
BENCHMARK(BM_BareInterestDocuments)->Unit(benchmark::kMillisecond);

// The note's documents of the client.
bool NoteDocuments(const QList<DictionaryEntry>& rates, QList<DueDocument>* docs) {
    return LoadInterestNoteDocuments("K.0", "ODUS", true, rates, QDate(2026, 12, 31), docs);
}

void BM_InterestNoteOf5000Documents(benchmark::State& st) {
    Firm();
    const QList<DictionaryEntry> rates = LoadInterestRateCache();
    for (auto _ : st) {
        QList<DueDocument> docs;
        if (!NoteDocuments(rates, &docs))
            st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(docs.size());
        st.counters["documents"] = double(docs.size());
    }
}
BENCHMARK(BM_InterestNoteOf5000Documents)->Unit(benchmark::kMillisecond);

// The note's select as the note ran it, prepared once.
void BM_BareInterestNoteSelect(benchmark::State& st) {
    Firm();
    const QList<DictionaryEntry> rates = LoadInterestRateCache();
    bench::RunBareClicks(st, bench::StatementsOfClicks(nullptr, {[&rates] {
                                                           QList<DueDocument> docs;
                                                           NoteDocuments(rates, &docs);
                                                       }}));
}
BENCHMARK(BM_BareInterestNoteSelect)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
