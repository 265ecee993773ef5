#pragma once
// What the benchmarks of the list windows share: the firm's private copy with a session of its
// user (nobody at the screen), the window of a kind made once for a run, its order combo picked
// round its entries, the value a search types (that of the row three quarters down the list), and
// the opening, first opening and cursor cases of a window, each beside its bare SQL, declared by
// TROVELA_LIST_WINDOW_CLICKS in a program that defines Firm() and Shown<Window>().
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/forms/SqlRowModel.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela::bench {

// The statement run, or its failure told on stderr and the run ended (the data a benchmark makes
// for itself must be complete).
inline void ExecOrAbort(const QString& sql, const QVariantList& params = {}) {
    if (!ExecSql(sql, params)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(LastExecError));
        std::abort();
    }
}

// The firm's private copy of a list benchmark (TBenchFirmCopy); its session, once the
// benchmark's data is written, started on the engine's statistics of that data.
class TListBenchFirm : public TBenchFirmCopy {
  protected:
    void StartSession() {
        ExecOrAbort("ANALYZE");
        TBenchFirmCopy::StartSession();
    }
};

// The firm of the program, made on first use and deleted at the end of the run (after the
// windows, which are made after it).
template <class Firm>
Firm& FirmOnce() {
    static Firm* firm = [] {
        auto* f = new Firm;
        AtBenchEnd([f] { delete f; });
        return f;
    }();
    return *firm;
}

// The order chosen in the window's combo as the user picks it.
template <class Window>
void PickOrder(Window* w, int order) {
    w->CBidx->setCurrentIndex(order);
    emit w->CBidx->activated(order);
}

// The order round its entries as the user picks them: the list read in that order, the current
// row's details, the paint, the caption's count; back to the first at the end.
template <class Window>
void RunOrderClicks(benchmark::State& st, Window* w) {
    int order = w->CBidx->currentIndex();
    for (auto _ : st) {
        order = (order + 1) % w->CBidx->count();
        PickOrder(w, order);
        ProcessAndPaint(w);
    }
    PickOrder(w, 0);
    ProcessAndPaint(w);
}
template <class Window>
void RunBareOrderClicks(benchmark::State& st, Window* w) {
    PickOrder(w, 0);
    ProcessAndPaint(w);
    QList<std::function<void()>> orders;
    for (int o = 1; o <= w->CBidx->count(); ++o)
        orders << [w, o] { PickOrder(w, o % w->CBidx->count()); };
    RunBareClicks(st, StatementsOfClicks(w, orders));
}

// The field of the model's row three quarters down its whole query (read for it, not shown):
// what a search types to reach a row far down.
inline QString ValueDownTheList(const TSqlRowModel& model, const QString& field) {
    QStringList values;
    TDataSet ds;
    if (!OpenQuery(ds, model.Sql(), model.Params())) std::abort();
    for (; !ds.Eof(); ds.Next()) values << ds.Str(field);
    return values.isEmpty() ? QString() : values[values.size() * 3 / 4];
}

// The list in the search's order from its first row, the search box empty.
template <class Window>
void InSearchOrder(Window* w, int order) {
    w->Esz->clear();
    if (w->CBidx->currentIndex() != order) PickOrder(w, order);
    w->SelectRow(0);
    ProcessAndPaint(w);
}

// The search of a list typed key by key in its order (from the list as that order opens it): the
// cursor on the first row whose field begins with the text typed (the field of the row three
// quarters down the list), the paint; the list back in its first order at the end.
template <class Window>
void RunSearchKeys(benchmark::State& st, Window* w, int order, const QString& field) {
    InSearchOrder(w, order);
    RunTypedKeys(
        st, w, w->Esz, ValueDownTheList(*w->Model, field), [w, order] { InSearchOrder(w, order); },
        [w, field] { return w->CurrentRow() < 0 ? QString() : w->Model->Row(w->CurrentRow()).Str(field); },
        [w] { return w->CurrentRow(); });
    InSearchOrder(w, 0);
}
template <class Window>
void RunBareSearchKeys(benchmark::State& st, Window* w, int order, const QString& field) {
    InSearchOrder(w, order);
    RunBareTypedKeys(st, w, w->Esz, ValueDownTheList(*w->Model, field),
                     [w, order] { InSearchOrder(w, order); });
    InSearchOrder(w, 0);
}

// A tab bar's (or a tab widget's) tabs clicked in turn from the one shown: what the tab reads,
// the paint; back to the first at the end.
template <class Window, class Tabs>
void RunTabClicks(benchmark::State& st, Window* w, Tabs* tabs) {
    for (auto _ : st) {
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
        ProcessAndPaint(w);
    }
    tabs->setCurrentIndex(0);
    ProcessAndPaint(w);
}
// Their bare side: the statements of a round of the tabs from the first.
template <class Window, class Tabs>
void RunBareTabClicks(benchmark::State& st, Window* w, Tabs* tabs) {
    tabs->setCurrentIndex(0);
    ProcessAndPaint(w);
    QList<std::function<void()>> clicks;
    for (int t = 1; t <= tabs->count(); ++t)
        clicks << [tabs, t] { tabs->setCurrentIndex(t % tabs->count()); };
    RunBareClicks(st, StatementsOfClicks(w, clicks));
}

}  // namespace trovela::bench

// The opening again (the window made once for the run: shown, its first page, the current row's
// details below it, the paint, the caption's count), the first opening of a run (the window made
// as well) and the cursor one row down (and back up after `steps` rows), each beside its bare SQL;
// of a window whose Shown<Window>() and Firm() the program defines.
#define TROVELA_LIST_WINDOW_CLICKS(Name, Window, steps)                                                 \
    void BM_Click##Name##Open(benchmark::State& st) {                                              \
        Window* w = Shown<Window>();                                                               \
        w->hide();                                                                                 \
        bench::RunWindowOpens(st, w);                                                              \
    }                                                                                              \
    BENCHMARK(BM_Click##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                 \
    void BM_Bare##Name##Open(benchmark::State& st) {                                               \
        Window* w = Shown<Window>();                                                               \
        w->hide();                                                                                 \
        bench::RunBareWindowOpens(st, w);                                                          \
    }                                                                                              \
    BENCHMARK(BM_Bare##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                  \
    void BM_Click##Name##FirstOpen(benchmark::State& st) {                                         \
        Firm();                                                                                    \
        bench::RunFirstOpens(st, bench::NewWindow<Window>);                                        \
    }                                                                                              \
    BENCHMARK(BM_Click##Name##FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();            \
    void BM_Bare##Name##FirstOpen(benchmark::State& st) {                                          \
        Firm();                                                                                    \
        bench::RunBareFirstOpens(st, bench::NewWindow<Window>);                                    \
    }                                                                                              \
    BENCHMARK(BM_Bare##Name##FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();             \
    void BM_Click##Name##CursorDown(benchmark::State& st) {                                        \
        Window* w = Shown<Window>();                                                               \
        bench::RunCursorMoves(st, w, w->DBG, steps);                                               \
    }                                                                                              \
    BENCHMARK(BM_Click##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();           \
    void BM_Bare##Name##CursorDown(benchmark::State& st) {                                         \
        Window* w = Shown<Window>();                                                               \
        bench::RunBareCursorMoves(st, w, w->DBG);                                                  \
    }                                                                                              \
    BENCHMARK(BM_Bare##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The order combo's entries picked in turn, beside the bare SQL.
#define TROVELA_LIST_WINDOW_ORDERS(Name, Window)                                                   \
    void BM_Click##Name##Order(benchmark::State& st) { bench::RunOrderClicks(st, Shown<Window>()); } \
    BENCHMARK(BM_Click##Name##Order)->Unit(benchmark::kMillisecond)->UseRealTime();                \
    void BM_Bare##Name##Order(benchmark::State& st) {                                              \
        bench::RunBareOrderClicks(st, Shown<Window>());                                            \
    }                                                                                              \
    BENCHMARK(BM_Bare##Name##Order)->Unit(benchmark::kMillisecond)->UseRealTime();

// The search typed key by key in the order (its combo's entry) by the field, beside the bare SQL.
#define TROVELA_LIST_WINDOW_SEARCH(Name, Window, order, field)                                     \
    void BM_Click##Name##Keystroke(benchmark::State& st) {                                         \
        bench::RunSearchKeys(st, Shown<Window>(), order, field);                                   \
    }                                                                                              \
    BENCHMARK(BM_Click##Name##Keystroke)->Unit(benchmark::kMillisecond)->UseManualTime();          \
    void BM_Bare##Name##Keystroke(benchmark::State& st) {                                          \
        bench::RunBareSearchKeys(st, Shown<Window>(), order, field);                               \
    }                                                                                              \
    BENCHMARK(BM_Bare##Name##Keystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tabs of the window's tab bar (its member `tabs`) clicked in turn, beside the bare SQL.
#define TROVELA_LIST_WINDOW_TABS(Name, Window, tabs)                                               \
    void BM_Click##Name##Tab(benchmark::State& st) {                                               \
        Window* w = Shown<Window>();                                                               \
        bench::RunTabClicks(st, w, w->tabs);                                                       \
    }                                                                                              \
    BENCHMARK(BM_Click##Name##Tab)->Unit(benchmark::kMillisecond)->UseRealTime();                  \
    void BM_Bare##Name##Tab(benchmark::State& st) {                                                \
        Window* w = Shown<Window>();                                                               \
        bench::RunBareTabClicks(st, w, w->tabs);                                                   \
    }                                                                                              \
    BENCHMARK(BM_Bare##Name##Tab)->Unit(benchmark::kMillisecond)->UseRealTime();
