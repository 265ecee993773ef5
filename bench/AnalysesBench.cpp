// The analyses on a real firm's year (TROVELA_BENCH_SCALE shrinks it): 200,000 sales documents
// with 2,000,000 lines, 20,000 clients, 50,000 goods. What the user waits for after a click, by
// the wall clock, from the refresh to the filled grid and chart: the turnover window's first page
// and its sums over the year, the customer and goods rankings, the year by day, the regularity of
// the clients, the sales by client, the sales by day and by item, the weights, the monthly
// analysis and the sales and profitability of a month; each beside its bare grouped statement,
// prepared once on the same connection.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>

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
// result.
template <class W, class Click>
void ClickRunPaint(benchmark::State& st, W* w, Click click) {
    for (auto _ : st) {
        click();
        w->Runner->WaitForIdle();
        Painted(w);
    }
}

// The bare side: the statements prepared once, bound and read.
void Bare(benchmark::State& st, const QList<TSqlJob>& jobs) {
    Firm();
    bench::TPreparedStatements prepared;
    for (auto _ : st)
        for (const TSqlJob& j : jobs) prepared.Run(RewriteTopClause(j.sql), j.params);
}

// ---- Turnover ----------------------------------------------------------------------------------

TTurnoverFilter TurnoverYear() {
    TTurnoverFilter f;
    f.from = kJan1;
    f.to = kDec31;
    return f;
}

void BM_ClickTurnoverFirstPage(benchmark::State& st) {
    TFDowM* w = Window<TFDowM>();
    w->CBok->setCurrentText("W tym roku");
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    for (auto _ : st) {
        w->RefreshTurnover();
        Painted(w);
    }
}
BENCHMARK(BM_ClickTurnoverFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTurnoverFirstPage(benchmark::State& st) {
    QVariantList p;
    const QString sql = TurnoverSelect(TurnoverYear(), 0, p);
    Firm();
    bench::RunBareFirstPage(st, sql, p, 200, "first page");
}
BENCHMARK(BM_BareTurnoverFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickTurnoverSums(benchmark::State& st) {
    TFDowM* w = Window<TFDowM>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    ClickRunPaint(st, w, [w] { w->SumClick(); });
}
BENCHMARK(BM_ClickTurnoverSums)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTurnoverSums(benchmark::State& st) {
    Bare(st, {{"SELECT SUM(il), SUM(il * Cz), SUM(il * CN), SUM(il * CB) FROM " + Tab("spec") +
                   " WHERE Anul <> 'T' AND Data >= ? AND Data <= ?",
               {"20260101", "20261231"}}});
}
BENCHMARK(BM_BareTurnoverSums)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Rankings ----------------------------------------------------------------------------------

void BM_ClickCustomerRanking(benchmark::State& st) {
    TFRankKl* w = Window<TFRankKl>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    ClickRunPaint(st, w, [w] { w->BpokClick(); });
}
BENCHMARK(BM_ClickCustomerRanking)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCustomerRanking(benchmark::State& st) {
    Bare(st, {{"SELECT TOP 30 SUM(Wart), Alias, NIP FROM " + Tab("faktury") +
                   " WHERE DSp >= ? AND DSp <= ? GROUP BY Alias, NIP ORDER BY SUM(Wart) DESC",
               {"20260101", "20261231"}},
              {"SELECT Alias, NIP, Nazw, Nazw2, Gr FROM " + Tab("klienci"), {}}});
}
BENCHMARK(BM_BareCustomerRanking)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickGoodsRanking(benchmark::State& st) {
    TFRankSp* w = Window<TFRankSp>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    ClickRunPaint(st, w, [w] { w->BpokClick(); });
}
BENCHMARK(BM_ClickGoodsRanking)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareGoodsRanking(benchmark::State& st) {
    Bare(st, {{"SELECT TOP 30 SUM(il * CN), SUM(il), Kod FROM " + Tab("spec") +
                   " WHERE Data >= ? AND Data <= ? AND Anul <> 'T' GROUP BY Kod ORDER BY "
                   "SUM(il * CN) DESC",
               {"20260101", "20261231"}},
              {"SELECT Kod, Nazw FROM " + Tab("towary"), {}}});
}
BENCHMARK(BM_BareGoodsRanking)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The year by day, regularity, by client ------------------------------------------------------

void BM_ClickSalesYear(benchmark::State& st) {
    TFSpCzas* w = Window<TFSpCzas>();
    w->DTr->setDate(kMar1);
    ClickRunPaint(st, w, [w] { w->BfltClick(); });
}
BENCHMARK(BM_ClickSalesYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSalesYear(benchmark::State& st) {
    Bare(st, {{"SELECT Data, SUM(il * CN), SUM(il), SUM(il * Cz) FROM " + Tab("spec") +
                   " WHERE Data >= ? AND Data <= ? AND PR = 'R' AND Anul <> 'T' GROUP BY Data",
               {"20260101", "20261231"}}});
}
BENCHMARK(BM_BareSalesYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickRegularity(benchmark::State& st) {
    TFAnFreq* w = Window<TFAnFreq>();
    ClickRunPaint(st, w, [w] { w->BfltClick(); });
}
BENCHMARK(BM_ClickRegularity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareRegularity(benchmark::State& st) {
    Firm();
    Bare(st, {RegularityClientsJob(),
              {"SELECT Alias, DWy, COUNT(ID) FROM " + Tab("faktury") +
                   " WHERE DWy > ? AND Anul <> 'T' GROUP BY Alias, DWy",
               {DateToStoredText(QDate::currentDate().addYears(-1))}}});
}
BENCHMARK(BM_BareRegularity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickSalesByClient(benchmark::State& st) {
    TFanKlTow* w = Window<TFanKlTow>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    ClickRunPaint(st, w, [w] { w->BpokClick(); });
}
BENCHMARK(BM_ClickSalesByClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSalesByClient(benchmark::State& st) {
    Bare(st, {{"SELECT Alias, COUNT(ID), SUM(Wart), MIN(Nazw), MIN(Mias), MIN(Ulic) FROM " +
                   Tab("faktury") + " WHERE DWy >= ? AND DWy <= ? AND Anul <> 'T' GROUP BY Alias",
               {"20260101", "20261231"}}});
}
BENCHMARK(BM_BareSalesByClient)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Daily, weights, monthly, profitability -------------------------------------------------------

void BM_ClickSalesByDay(benchmark::State& st) {
    TFAnSpDz* w = Window<TFAnSpDz>();
    w->DTod->setDate(kJan1);
    w->DTdo->setDate(kDec31);
    ClickRunPaint(st, w, [w] { w->BpokClick(); });
}
BENCHMARK(BM_ClickSalesByDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSalesByDay(benchmark::State& st) {
    Bare(st, {{"SELECT DWy, COUNT(ID), SUM(N2), SUM(Wart) FROM " + Tab("faktury") +
                   " WHERE DWy >= ? AND DWy <= ? AND Anul <> 'T' GROUP BY DWy ORDER BY DWy",
               {"20260101", "20261231"}}});
}
BENCHMARK(BM_BareSalesByDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// A week of lines, document by document.
void BM_ClickSalesByItemWeek(benchmark::State& st) {
    TFSpUtarg* w = Window<TFSpUtarg>();
    w->CBrej->setCurrentIndex(0);
    w->DTod->setDate(QDate(2026, 3, 2));
    w->DTdo->setDate(QDate(2026, 3, 8));
    ClickRunPaint(st, w, [w] { w->BpokClick(); });
}
BENCHMARK(BM_ClickSalesByItemWeek)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSalesByItemWeek(benchmark::State& st) {
    Bare(st, {{"SELECT f.NrR, f.DWy, s.Kod, s.Nazw, s.il, s.CN, s.CB FROM " + Tab("spec") +
                   " s JOIN " + Tab("faktury") +
                   " f ON s.IDf = f.ID WHERE f.DWy >= ? AND f.DWy <= ? AND f.Anul <> 'T' AND "
                   "s.Anul <> 'T' ORDER BY f.Rej, f.Nr, s.ID",
               {"20260302", "20260308"}}});
}
BENCHMARK(BM_BareSalesByItemWeek)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickWeightsMonth(benchmark::State& st) {
    TFAnalKGO* w = Window<TFAnalKGO>();
    w->DTod->setDate(kMar1);
    w->DTdo->setDate(kMar31);
    ClickRunPaint(st, w, [w] { w->BpokClick(); });
}
BENCHMARK(BM_ClickWeightsMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWeightsMonth(benchmark::State& st) {
    Bare(st, {{"SELECT Kod, SUM(il), SUM(Waga) FROM " + Tab("spec") +
                   " WHERE Data >= ? AND Data <= ? AND Anul <> 'T' GROUP BY Kod",
               {"20260301", "20260331"}},
              {"SELECT Kod, Nazw, Waga, WagaB FROM " + Tab("towary"), {}}});
}
BENCHMARK(BM_BareWeightsMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickMonthlySales(benchmark::State& st) {
    TFAnaliSP* w = Window<TFAnaliSP>();
    w->CBrok->setCurrentText("2026");
    w->CBMod->setCurrentIndex(0);
    w->CBMdo->setCurrentIndex(11);
    ClickRunPaint(st, w, [w] { w->SBpokClick(); });
}
BENCHMARK(BM_ClickMonthlySales)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareMonthlySales(benchmark::State& st) {
    Bare(st, {{"SELECT Mc, SUM(Wart), SUM(N2), SUM(Koszt) FROM " + Tab("faktury") +
                   " WHERE DSp >= ? AND DSp <= ? AND Anul <> 'T' GROUP BY Mc",
               {"20260100", "20261299"}}});
}
BENCHMARK(BM_BareMonthlySales)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickSalesProfitMonth(benchmark::State& st) {
    TFSpRent* w = Window<TFSpRent>();
    w->DTod->setDate(kMar1);
    w->DTdo->setDate(kMar31);
    ClickRunPaint(st, w, [w] { w->LoadDocuments(); });
}
BENCHMARK(BM_ClickSalesProfitMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSalesProfitMonth(benchmark::State& st) {
    Firm();
    TSalesProfitFilter f;
    f.from = kMar1;
    f.to = kMar31;
    Bare(st, {SalesProfitJob(f)});
}
BENCHMARK(BM_BareSalesProfitMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela

