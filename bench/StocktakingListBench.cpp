// The stocktakings' window as the user clicks it, on a real firm's data set (TROVELA_BENCH_SCALE
// shrinks it) with a year of stocktakings added to the benchmark's own copy: one a quarter in each
// of the three warehouses, each of every goods card of its warehouse (50,000 lines on the full
// firm, 600,000 in all), the three past quarters closed and counted, the last one being counted.
// Each click is timed from the event to the painted window: the opening (and the run's first, the
// window made too), the cursor one stocktaking down (its lines read), a change of the lines' tab
// and of their order, a goods code typed key by key in the lines' search (and its first key
// sought beyond the lines read, with no position of their order known, and after idle), and a
// sheet number typed in the sheets' order; each beside the statements it ran, bare.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/Stocktaking.h"
#include "warehouse/StocktakingScreens.h"

namespace trovela {
namespace {

using bench::ExecOrAbort;

// The firm's copy with its year of stocktakings, as their start writes them: the header (Kod "RO"
// while counted, "ZA" once closed, its counts of the lines by tab) and a line a goods card of the
// warehouse, in the code's order, 30 to a sheet; a closed one's lines counted, every seventh short
// of its book stock and every eleventh over it.
class StocktakingFirm : public bench::TListBenchFirm {
  public:
    StocktakingFirm() {
        // The lines' indexes as the schema has them (the data set may have been made before).
        if (!CreateFirmTables("firma")) std::abort();
        MultiWarehouse = "T";
        RightC1 = "T";
        const QString inw = Tab("inwent"), t = Tab("towary");
        const int year = QDate::currentDate().year();
        Transaction tx;
        for (int quarter = 0; quarter < 4; ++quarter)
            for (int mag = 1; mag <= 3; ++mag) {
                const QString id = QString("INW.%1.%2").arg(quarter).arg(mag);
                const QString date = QDate(year, 3 * quarter + 1, 5).toString("yyyyMMdd");
                const bool closed = quarter < 3;
                ExecOrAbort("INSERT INTO " + inw +
                         " (ID, DoID, Data, Mag, Ark, Poz, Kod, Nazw, Ka, Sp, Ce, IDd, Rej, Akt, "
                         "Anul, Wers, UZ) VALUES (?, ?, ?, ?, 0, 0, ?, ?, 0, 0, 0, ?, ?, 'T', 'N', "
                         "0, 'bench')",
                     {id, id, date, QString::number(mag), closed ? "ZA" : "RO",
                      QString("Inwentaryzacja %1 kwartału, magazyn %2").arg(quarter + 1).arg(mag),
                      closed ? QString("PW/%1/%2").arg(quarter + 1).arg(year) : QString(),
                      closed ? QString("RW/%1/%2").arg(quarter + 1).arg(year) : QString()});
                ExecOrAbort("INSERT INTO " + inw +
                         " (ID, DoID, Wsk, Ark, Poz, Data, Mag, Kod, Nazw, Gr, JM, Ka, Sp, Ce, IDd, "
                         "Rej, Akt, Anul, Wers, UZ) SELECT 'I.' || ? || '.' || g.rn, ?, ?, "
                         "(g.rn - 1) / 30 + 1, (g.rn - 1) % 30 + 1, ?, g.Mag, g.Kod, g.Nazw, g.Gr, "
                         "g.JM, g.STAN, CASE WHEN ? = 0 THEN 0 WHEN g.rn % 7 = 0 THEN g.STAN - 1 "
                         "WHEN g.rn % 11 = 0 THEN g.STAN + 2 ELSE g.STAN END, g.Cz, '', '', 'T', "
                         "'N', 0, 'bench' FROM (SELECT ROW_NUMBER() OVER (ORDER BY Kod, ID) AS rn, "
                         "Mag, Kod, Nazw, Gr, JM, STAN, Cz FROM " + t + " WHERE Mag = ? AND TU = "
                         "'T') g",
                     {id, id, closed ? "T" : "", date, closed ? 1 : 0, QString::number(mag)});
                // The one being counted has a few lines counted over their stock, far apart down
                // its sheets: its surplus tab holds those few among the warehouse's lines.
                const int goods = bench::BenchScale::FromEnv().goods;
                if (!closed)
                    ExecOrAbort("UPDATE " + inw + " SET Sp = Ka + 2, Wsk = 'T' WHERE DoID = ? AND ID IN (?, ?, ?)",
                                {id, "I." + id + ".7", "I." + id + "." + QString::number(goods / 2),
                                 "I." + id + "." + QString::number(goods * 4 / 5)});
                // The header's counts of its lines, as the start and the counting keep them.
                if (!RecountStocktakingLines(id)) std::abort();
            }
        if (!tx.Commit()) std::abort();
        StartSession();
    }
};

StocktakingFirm& Firm() { return bench::FirmOnce<StocktakingFirm>(); }

template <class Window>
Window* Shown() {
    Firm();
    return bench::KeptListWindow<Window>();
}

// The stocktakings' opening again, first opening and cursor (one stocktaking down, and back up
// past the last: its lines read), each beside its bare SQL.
TROVELA_LIST_WINDOW_CLICKS(StocktakingList, TFInw, 11)

// A closed stocktaking's lines: the first one of the list is being counted, the second is closed.
TFInw* OnClosed() {
    TFInw* w = Shown<TFInw>();
    if (w->CurrentRow() != 1) {
        w->SelectRow(1);
        bench::ProcessAndPaint(w);
    }
    return w;
}

// The lines' tab, round its four ("WSZYSTKIE", "Nadwyżki", "Niedobory", "Zgodne"): the lines of
// the tab read, their count, the paint.
void BM_ClickStocktakingListTab(benchmark::State& st) {
    TFInw* w = OnClosed();
    bench::RunTabClicks(st, w, w->TabC);
}
BENCHMARK(BM_ClickStocktakingListTab)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStocktakingListTab(benchmark::State& st) {
    TFInw* w = OnClosed();
    bench::RunBareTabClicks(st, w, w->TabC);
}
BENCHMARK(BM_BareStocktakingListTab)->Unit(benchmark::kMillisecond)->UseRealTime();

// The surplus tab of the stocktaking being counted (the list's first), which holds a few lines
// among the warehouse's: the tab's lines read, their count, the paint, from the click on the tab
// (the way back to every line is the next click's start, outside the time).
TFInw* OnCounted() {
    TFInw* w = Shown<TFInw>();
    if (w->CurrentRow() != 0) {
        w->SelectRow(0);
        bench::ProcessAndPaint(w);
    }
    w->TabC->setCurrentIndex(0);
    bench::ProcessAndPaint(w);
    return w;
}
constexpr int kSurplusTab = 1;

void BM_ClickStocktakingListSparseTab(benchmark::State& st) {
    TFInw* w = OnCounted();
    QString shown;
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        w->TabC->setCurrentIndex(kSurplusTab);
        bench::ProcessAndPaint(w);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        shown = w->STi->text();
        w->TabC->setCurrentIndex(0);
        bench::ProcessAndPaint(w);
    }
    st.SetLabel(shown.toStdString() + " lines");
}
BENCHMARK(BM_ClickStocktakingListSparseTab)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareStocktakingListSparseTab(benchmark::State& st) {
    TFInw* w = OnCounted();
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, {[w] { w->TabC->setCurrentIndex(kSurplusTab); }}));
    w->TabC->setCurrentIndex(0);
    bench::ProcessAndPaint(w);
}
BENCHMARK(BM_BareStocktakingListSparseTab)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lines' order, round its three (sheet, goods code, goods name).
void BM_ClickStocktakingListOrder(benchmark::State& st) {
    TFInw* w = OnClosed();
    for (auto _ : st) {
        bench::PickOrder(w, (w->CBidx->currentIndex() + 1) % w->CBidx->count());
        bench::ProcessAndPaint(w);
    }
    bench::PickOrder(w, 1);
    bench::ProcessAndPaint(w);
}
BENCHMARK(BM_ClickStocktakingListOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStocktakingListOrder(benchmark::State& st) {
    TFInw* w = OnClosed();
    bench::PickOrder(w, 1);
    bench::ProcessAndPaint(w);
    QList<std::function<void()>> orders;
    for (int o = 2; o <= w->CBidx->count() + 1; ++o)
        orders << [w, o] { bench::PickOrder(w, o % w->CBidx->count()); };
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, orders));
}
BENCHMARK(BM_BareStocktakingListOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

// A goods code typed into the lines' search, in the code order: the cursor on the first line
// whose code begins with the text (a code three quarters down the warehouse's), the paint.
QString TypedCode(TFInw* w) { return bench::ValueDownTheList(*w->LinesModel, "Kod"); }
// The lines' orders of the search: the sheets' and the goods code's.
constexpr int kSheetOrder = 0, kCodeOrder = 1;
// The lines as they open in the order, the search box empty.
void EmptySearch(TFInw* w, int order = kCodeOrder) {
    w->EszL->clear();
    if (w->CBidx->currentIndex() != order) bench::PickOrder(w, order);
    w->LoadLines();
    w->DBGp->selectRow(0);
    bench::ProcessAndPaint(w);
}
// The field of the line the cursor stands on.
QString FieldOf(TFInw* w, const QString& field) {
    const int row = w->DBGp->currentIndex().row();
    return row < 0 ? QString() : w->LinesModel->Row(row).Str(field);
}
QString CodeOf(TFInw* w) { return FieldOf(w, "Kod"); }

void BM_ClickStocktakingListKeystroke(benchmark::State& st) {
    TFInw* w = OnClosed();
    EmptySearch(w);
    bench::RunTypedKeys(
        st, w, w->EszL, TypedCode(w), [w] { EmptySearch(w); }, [w] { return CodeOf(w); },
        [w] { return w->DBGp->currentIndex().row(); });
}
BENCHMARK(BM_ClickStocktakingListKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareStocktakingListKeystroke(benchmark::State& st) {
    TFInw* w = OnClosed();
    EmptySearch(w);
    bench::RunBareTypedKeys(st, w, w->EszL, TypedCode(w), [w] { EmptySearch(w); });
}
BENCHMARK(BM_BareStocktakingListKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sheet number typed into the lines' search, in the sheets' order: the cursor on the first line
// of the first sheet whose number begins with the text (the sheet three quarters down the
// warehouse's), the paint; the lines back in the code order at the end.
void BM_ClickStocktakingListSheetKeystroke(benchmark::State& st) {
    TFInw* w = OnClosed();
    EmptySearch(w, kSheetOrder);
    bench::RunTypedKeys(
        st, w, w->EszL, bench::ValueDownTheList(*w->LinesModel, "Ark"),
        [w] { EmptySearch(w, kSheetOrder); }, [w] { return FieldOf(w, "Ark"); },
        [w] { return w->DBGp->currentIndex().row(); });
    EmptySearch(w);
}
BENCHMARK(BM_ClickStocktakingListSheetKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareStocktakingListSheetKeystroke(benchmark::State& st) {
    TFInw* w = OnClosed();
    EmptySearch(w, kSheetOrder);
    bench::RunBareTypedKeys(st, w, w->EszL, bench::ValueDownTheList(*w->LinesModel, "Ark"),
                            [w] { EmptySearch(w, kSheetOrder); });
    EmptySearch(w);
}
BENCHMARK(BM_BareStocktakingListSheetKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// A code's first key found beyond the lines read, in a session that knows no position of the
// lines' code order yet (the first search of the session, or the first after another station's
// commit): the box holds the code but its last letter (typed untimed, nothing sought), the kept
// positions forgotten, and the last letter moves the cursor to the line three quarters down, the
// lines before it counted. After idle: the same key when the lines were read anew with the box as
// it is and the window left idle for a moment (untimed), as the user moves to a stocktaking and
// types. The idle work of the untimed steps is over before the key. Under callgrind with
// --collect-atstart=no only the keys are counted.
// The window left idle: past the wait the screen lets pass before its idle work, which then runs
// to its end.
void LeaveIdle() {
    QThread::msleep(150);
    bench::SettleIdleWork();
}
void FreshLines(TFInw* w, const QString& before, bool idle) {
    EmptySearch(w);
    LeaveIdle();
    ForgetOrderedPositions();
    if (idle) {
        EmptySearch(w);
        LeaveIdle();
    }
    w->EszL->setText(before);
}

void ClickFirstKey(benchmark::State& st, bool idle) {
    TFInw* w = OnClosed();
    EmptySearch(w);
    const QString code = TypedCode(w);
    bench::TStatementCount count;
    for (auto _ : st) {
        count.Pause();
        FreshLines(w, code.chopped(1), idle);
        count.Resume();
        QElapsedTimer click;
        click.start();
        CALLGRIND_TOGGLE_COLLECT;
        bench::TypeKey(w->EszL, code.right(1));
        bench::ProcessAndPaint(w);
        CALLGRIND_TOGGLE_COLLECT;
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!CodeOf(w).startsWith(code, Qt::CaseInsensitive)) {
            st.SkipWithError("the cursor did not follow the typed text");
            break;
        }
    }
    count.Report(st);
    st.counters["row"] = w->DBGp->currentIndex().row();
    EmptySearch(w);
}

void BareFirstKey(benchmark::State& st, bool idle) {
    TFInw* w = OnClosed();
    EmptySearch(w);
    const QString code = TypedCode(w);
    FreshLines(w, code.chopped(1), idle);
    const auto recorded =
        bench::StatementsOfClicks(w, {[w, key = code.right(1)] { bench::TypeKey(w->EszL, key); }});
    EmptySearch(w);
    bench::RunBareClicks(st, recorded);
}

void BM_ClickStocktakingListFirstKey(benchmark::State& st) { ClickFirstKey(st, false); }
BENCHMARK(BM_ClickStocktakingListFirstKey)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareStocktakingListFirstKey(benchmark::State& st) { BareFirstKey(st, false); }
BENCHMARK(BM_BareStocktakingListFirstKey)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickStocktakingListFirstKeyAfterIdle(benchmark::State& st) { ClickFirstKey(st, true); }
BENCHMARK(BM_ClickStocktakingListFirstKeyAfterIdle)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareStocktakingListFirstKeyAfterIdle(benchmark::State& st) { BareFirstKey(st, true); }
BENCHMARK(BM_BareStocktakingListFirstKeyAfterIdle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
