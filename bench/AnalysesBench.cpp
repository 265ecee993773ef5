// The analyses on a real firm's year (TROVELA_BENCH_SCALE shrinks it): 200,000 sales documents
// with 2,000,000 lines, 20,000 clients, 50,000 goods. What the user waits for after a click, by
// the wall clock, from the refresh to the filled grid and chart: the turnover window's first page
// and its sums over the year, the customer and goods rankings, the year by day, the regularity of
// the clients, the sales by client, the sales by day and by item, the weights, the monthly
// analysis and the sales and profitability of a month; each beside its bare grouped statement,
// the statements the click ran, prepared once on the same connection.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench/FirmData.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "registers/analyses/SalesAnalyses.h"
#include "registers/analyses/TFAnFreq.h"
#include "registers/analyses/TFAnSpDz.h"
#include "registers/analyses/TFAnaliSP.h"
#include "registers/analyses/TFAnalKGO.h"
#include "registers/analyses/TFDowM.h"
#include "registers/analyses/TFRankKl.h"
#include "registers/analyses/TFRankSp.h"
#include "registers/analyses/TFSpCzas.h"
#include "registers/analyses/TFSpRent.h"
#include "registers/analyses/TFSpUtarg.h"
#include "registers/analyses/TFanKlTow.h"
#include "registers/analyses/Turnover.h"

namespace trovela {
namespace {

const QDate kJan1(2026, 1, 1), kDec31(2026, 12, 31), kMar1(2026, 3, 1), kMar31(2026, 3, 31);

// The bench firm with what the analyses read and the generator leaves empty: the lines' dates,
// directions, clients, purchase prices and rates, the documents' net, cost and rate.
class AnalysisFirm {
  public:
    AnalysisFirm() {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        RightC1 = RightA1 = "T";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        const QStringList steps{
            "UPDATE " + Tab("faktury") +
                " SET N2 = ROUND(Wart / 1.23, 2), V2 = Wart - ROUND(Wart / 1.23, 2), Koszt = "
                "ROUND(Wart / 1.23 * 0.7, 2), Kurs = 1, Wal = 'PLN', RejPAR = '', OW = ''",
            "UPDATE " + Tab("spec") + " SET PR = 'R', Cz = ROUND(CN * 0.7, 2), Kurs = 1, Waga = il, "
                                      "Data = (SELECT f.DWy FROM " + Tab("faktury") +
                " f WHERE f.ID = " + Tab("spec") + ".IDf), Alias = (SELECT f.Alias FROM " +
                Tab("faktury") + " f WHERE f.ID = " + Tab("spec") + ".IDf)",
            "ANALYZE"};
        for (const QString& sql : steps)
            if (!ExecSql(sql)) {
                std::fprintf(stderr, "%s\n", qPrintable(LastExecError));
                std::abort();
            }
        bench::AtBenchEnd([this] {
            kontrol_.reset();
            Fkontrol = nullptr;
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

AnalysisFirm& Firm() {
    static AnalysisFirm firm;
    return firm;
}

template <class W>
W* Window() {
    Firm();
    static W* w = [] {
        auto* x = new W;
        x->show();
        QApplication::processEvents();
        // The refresh of the showing is not the click's.
        x->Runner->WaitForIdle();
        QApplication::processEvents();
        return x;
    }();
    return w;
}

void Painted(QWidget* w) {
    w->repaint();
    QApplication::processEvents();
}

// The loop of a click: the click, its analysis run to the end on the window's worker, the painted
// result. Under callgrind with --collect-atstart=no only the clicks are counted.
template <class W, class Click>
void ClickRunPaint(benchmark::State& st, W* w, Click click) {
    for (auto _ : st) {
        CALLGRIND_TOGGLE_COLLECT;
        click();
        w->Runner->WaitForIdle();
        Painted(w);
        CALLGRIND_TOGGLE_COLLECT;
    }
}

// The bare side: the statements prepared once, bound and read.
void Bare(benchmark::State& st, const QList<TSqlJob>& jobs) {
    Firm();
    bench::TPreparedStatements prepared;
    for (auto _ : st)
        for (const TSqlJob& j : jobs) prepared.Run(RewriteTopClause(j.sql), j.params);
}

// The bare side of a click: the statements its window ran for it (every batch, a detail the
// result asks for too), logged by the window's runner in one click before the loop.
template <class W, class Click>
void BareOfClick(benchmark::State& st, W* w, Click click) {
    QList<TSqlJob> jobs;
    w->Runner->Log = &jobs;
    click();
    w->Runner->WaitForIdle();
    QApplication::processEvents();
    w->Runner->Log = nullptr;
    Bare(st, jobs);
}

// An analysis window set for its benchmark and its click; the click's loop and its bare side.
#define TROVELA_ANALYSIS_BENCH(Name, Setup)                                                      \
    void BM_Click##Name(benchmark::State& st) {                                                \
        auto [w, click] = Setup();                                                             \
        ClickRunPaint(st, w, click);                                                           \
    }                                                                                          \
    BENCHMARK(BM_Click##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                   \
    void BM_Bare##Name(benchmark::State& st) {                                                 \
        auto [w, click] = Setup();                                                             \
        BareOfClick(st, w, click);                                                             \
    }                                                                                          \
    BENCHMARK(BM_Bare##Name)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Turnover ----------------------------------------------------------------------------------

TFDowM* TurnoverWindow() {
    TFDowM* w = Window<TFDowM>();
    w->CBok->setCurrentText("W tym roku");
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    return w;
}

void BM_ClickTurnoverFirstPage(benchmark::State& st) {
    TFDowM* w = TurnoverWindow();
    for (auto _ : st) {
        w->RefreshTurnover();
        Painted(w);
    }
}
BENCHMARK(BM_ClickTurnoverFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTurnoverFirstPage(benchmark::State& st) {
    TFDowM* w = TurnoverWindow();
    QVariantList p;
    const QString sql = TurnoverSelect(w->Filter(), w->CBidx->currentIndex(), p);
    bench::RunBareFirstPage(st, sql, p, 200, "first page");
}
BENCHMARK(BM_BareTurnoverFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

auto TurnoverSums() {
    TFDowM* w = TurnoverWindow();
    return std::pair{w, [w] { w->SumClick(); }};
}
TROVELA_ANALYSIS_BENCH(TurnoverSums, TurnoverSums)

// ---- Rankings ----------------------------------------------------------------------------------

auto CustomerRanking() {
    TFRankKl* w = Window<TFRankKl>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    return std::pair{w, [w] { w->BpokClick(); }};
}
TROVELA_ANALYSIS_BENCH(CustomerRanking, CustomerRanking)

auto GoodsRanking() {
    TFRankSp* w = Window<TFRankSp>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    return std::pair{w, [w] { w->BpokClick(); }};
}
TROVELA_ANALYSIS_BENCH(GoodsRanking, GoodsRanking)

// ---- The year by day, regularity, by client ------------------------------------------------------

auto SalesYear() {
    TFSpCzas* w = Window<TFSpCzas>();
    w->DTr->setDate(kMar1);
    return std::pair{w, [w] { w->BfltClick(); }};
}
TROVELA_ANALYSIS_BENCH(SalesYear, SalesYear)

auto Regularity() {
    TFAnFreq* w = Window<TFAnFreq>();
    return std::pair{w, [w] { w->BfltClick(); }};
}
TROVELA_ANALYSIS_BENCH(Regularity, Regularity)

auto SalesByClient() {
    TFanKlTow* w = Window<TFanKlTow>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    return std::pair{w, [w] { w->BpokClick(); }};
}
TROVELA_ANALYSIS_BENCH(SalesByClient, SalesByClient)

// ---- Daily, weights, monthly, profitability -------------------------------------------------------

auto SalesByDay() {
    TFAnSpDz* w = Window<TFAnSpDz>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    return std::pair{w, [w] { w->BpokClick(); }};
}
TROVELA_ANALYSIS_BENCH(SalesByDay, SalesByDay)

// A week of lines, document by document.
auto SalesByItemWeek() {
    TFSpUtarg* w = Window<TFSpUtarg>();
    w->CBrej->setCurrentIndex(0);
    w->DTod->setDate(QDate(2026, 3, 2));
    w->DTdo->setDate(QDate(2026, 3, 8));
    return std::pair{w, [w] { w->BpokClick(); }};
}
TROVELA_ANALYSIS_BENCH(SalesByItemWeek, SalesByItemWeek)

auto WeightsMonth() {
    TFAnalKGO* w = Window<TFAnalKGO>();
    w->DTod->setDate(kMar1);
    w->DTdo->setDate(kMar31);
    return std::pair{w, [w] { w->BpokClick(); }};
}
TROVELA_ANALYSIS_BENCH(WeightsMonth, WeightsMonth)

auto MonthlySales() {
    TFAnaliSP* w = Window<TFAnaliSP>();
    w->CBrok->setCurrentText("2026");
    w->CBMod->setCurrentIndex(0);
    w->CBMdo->setCurrentIndex(11);
    return std::pair{w, [w] { w->SBpokClick(); }};
}
TROVELA_ANALYSIS_BENCH(MonthlySales, MonthlySales)

auto SalesProfitMonth() {
    TFSpRent* w = Window<TFSpRent>();
    w->DTod->setDate(kMar1);
    w->DTdo->setDate(kMar31);
    return std::pair{w, [w] { w->LoadDocuments(); }};
}
TROVELA_ANALYSIS_BENCH(SalesProfitMonth, SalesProfitMonth)

}  // namespace
}  // namespace trovela

