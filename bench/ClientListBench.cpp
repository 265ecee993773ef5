// The client list and the client picker on the real firm's 20,000 clients, each beside the bare
// statements it needs, measured in the same run: the list's first page (with the row count of its
// heading), a searching list's first page, and the picker's search for a client far down the
// list (the first match, the count of the rows before it and the page from it on by a seek on the
// list's order; the bare side runs the same statements, its count as one statement).
//
// Then the user's clicks on the client list window TFKontrahN, each timed by the wall clock from
// the event (the show, the key) to the painted window, beside the statements the click ran
// prepared once: the window opened (its first page, the current client's summary and sales, the
// paint, the caption's count), its first opening of the run (the window made as well; also with
// the positions of the list's order, which the caption and the far locates count from, still to
// be read, as at the session's first opening), the cursor one row down, a key typed in the search
// box and a far client's short name typed whole and located by Enter, also as the first far locate
// of a later session (the positions of the list's order kept by an earlier one) and right after
// the list's opening in a new session (its positions still to be read); and a far area's or
// category's name located by Enter in the list in that order, on a copy of the firm whose
// clients have them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <cstdio>
#include <functional>
#include <memory>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "clients/ClientListQuery.h"
#include "clients/TFKontrahN.h"
#include "core/Db.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"

namespace trovela {
namespace {


// A client three quarters down the list ordered by the full name.
QString SoughtName() {
    const int n = bench::BenchScale::FromEnv().clients;
    return QString("handlowa %1 sp").arg(n * 3 / 4);
}

// Every row and every value of it, as a grid that shows the rows has to read them.
int ReadAll(QSqlQuery& q) {
    int n = 0;
    while (q.next()) {
        const int fields = q.record().count();
        for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(q.value(i));
        ++n;
    }
    return n;
}

QSqlQuery Bare(const QString& sql, const QVariantList& params) {
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : params) q.addBindValue(v);
    q.exec();
    return q;
}

// ---- The list's first page ------------------------------------------------------------------

void BM_ClientListFirstPage(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientListQuery({});
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(model.TotalCount());
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ClientListFirstPage)->Unit(benchmark::kMillisecond);

void BM_ClientListFirstPageBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientListQuery({});
    for (auto _ : st) {
        QSqlQuery page = Bare(q.Select() + " LIMIT 200", q.params);
        benchmark::DoNotOptimize(ReadAll(page));
        QSqlQuery count = Bare("SELECT COUNT(*) FROM firmaklienci" + q.where, q.params);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}
BENCHMARK(BM_ClientListFirstPageBare)->Unit(benchmark::kMillisecond);

// ---- A searching list's first page (the full name anywhere) ----------------------------------

TClientListFilter NameSearch() {
    TClientListFilter f;
    f.field = ClientSearchField::Name;
    f.mode = 3;
    f.text = "handlowa 19";
    return f;
}

void BM_ClientListSearchFirstPage(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientListQuery(NameSearch());
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(model.TotalCount());
    }
}
BENCHMARK(BM_ClientListSearchFirstPage)->Unit(benchmark::kMillisecond);

void BM_ClientListSearchFirstPageBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientListQuery(NameSearch());
    for (auto _ : st) {
        QSqlQuery page = Bare(q.Select() + " LIMIT 200", q.params);
        benchmark::DoNotOptimize(ReadAll(page));
        QSqlQuery count = Bare("SELECT COUNT(*) FROM firmaklienci" + q.where, q.params);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}
BENCHMARK(BM_ClientListSearchFirstPageBare)->Unit(benchmark::kMillisecond);

// ---- The picker's search --------------------------------------------------------------------

void BM_ClientPickerSearch(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientPickerQuery(0, {});
    const TSqlCondition match = PickerSearchCondition(0, SoughtName());
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.Select(), q.params);  // the picker as shown: its first page
        QElapsedTimer click;
        click.start();
        const int row = ShowFirstMatchingClient(&model, q, match);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (row < 0) {
            st.SkipWithError("the sought client was not found");
            return;
        }
        benchmark::DoNotOptimize(model.Row(row).Id());
    }
}
BENCHMARK(BM_ClientPickerSearch)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ClientPickerSearchBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TClientQuery q = ClientPickerQuery(0, {});
    const TSqlCondition match = PickerSearchCondition(0, SoughtName());
    for (auto _ : st) {
        QVariantList params = q.params + match.params;
        QSqlQuery first = Bare("SELECT Nazw, ID FROM firmaklienci" + q.where + " AND (" +
                                   match.sql + ")" + q.OrderBy() + " LIMIT 1",
                               params);
        if (!first.next()) {
            st.SkipWithError("the sought client was not found");
            return;
        }
        const QVariant name = first.value(0), id = first.value(1);
        QSqlQuery before = Bare("SELECT COUNT(*) FROM firmaklienci" + q.where +
                                    " AND (Nazw IS NULL OR Nazw < ? OR (Nazw = ? AND ID < ?))",
                                q.params + QVariantList{name, name, id});
        before.next();
        benchmark::DoNotOptimize(before.value(0).toLongLong());
        // The page from the row on, by a seek on the order.
        QSqlQuery pages = Bare("SELECT " + ClientListColumns() + " FROM firmaklienci" + q.where +
                                   " AND (Nazw > ? OR (Nazw = ? AND ID >= ?))" + q.OrderBy() +
                                   " LIMIT ?",
                               q.params + QVariantList{name, name, id, 200});
        benchmark::DoNotOptimize(ReadAll(pages));
    }
}
BENCHMARK(BM_ClientPickerSearchBare)->Unit(benchmark::kMillisecond);

// ---- The list window TFKontrahN ------------------------------------------------------------

void Paint(QWidget* w) { bench::ProcessAndPaint(w); }

// The search a key starts waits for the pause after the last key (the user's, not the program's):
// the window searches as soon as the key has been handled, so that the key's work is all timed.
void SearchAtOnce(TFKontrahN* w) { w->SearchDelayMs = 0; }

// The window of the run, made on first use and kept, as the program keeps its forms.
TFKontrahN* ClientWindow() {
    static TFKontrahN* w = [] {
        auto* made = new TFKontrahN;
        SearchAtOnce(made);
        bench::AtBenchEnd([made] { delete made; });
        return made;
    }();
    return w;
}

// The window shown with its first page, the search box empty.
TFKontrahN* ShownClientWindow() {
    TFKontrahN* w = ClientWindow();
    if (!w->isVisible()) {
        w->show();
        Paint(w);
    }
    if (!w->Esz->text().isEmpty()) {
        w->Esz->clear();
        Paint(w);
    }
    return w;
}

// The caption tells the count once the first page is painted: "Klienci [20000]".
bool CaptionCounted(const QWidget* w) { return w->windowTitle().contains('['); }
QString CaptionFault(QWidget* w) { return CaptionCounted(w) ? QString() : "the caption shows no count"; }

void OpenClientWindow(TFKontrahN* w) { w->show(); }

// Opening the list again in the session: the window shown, its first page, the current client's
// summary and sales, the paint and the caption's count.
void BM_ClickClientWindowOpen(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    bench::RunCheckedWindowOpens(st, w, [w] { OpenClientWindow(w); }, CaptionFault);
}
BENCHMARK(BM_ClickClientWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareClientWindowOpen(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    w->hide();
    const auto recorded = bench::StatementsOfClicks(w, {[w] { OpenClientWindow(w); }});
    w->hide();
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareClientWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first opening of the run: the window made as well, to the painted window with its count.
// Its closing is not the click's: the time is taken by hand from the making to the paint.
std::unique_ptr<QWidget> NewClientWindow() {
    auto w = std::make_unique<TFKontrahN>();
    OpenClientWindow(w.get());
    return w;
}

void BM_ClickClientWindowFirstOpen(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    bench::RunTimedFirstOpens(st, NewClientWindow, CaptionFault);
}
BENCHMARK(BM_ClickClientWindowFirstOpen)->Unit(benchmark::kMillisecond)->UseManualTime();

// The first opening of the session, or the first after a write to the clients: the caption's
// count of the list is read as well (one count, kept with the positions of the list's order,
// which the far locates of its search box read as far as they need; each pass forgets them,
// untimed).
void BM_ClickClientWindowFirstOpenOfSession(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    bench::RunTimedFirstOpens(st, NewClientWindow, CaptionFault, [] { ForgetOrderedPositions(); });
}
BENCHMARK(BM_ClickClientWindowFirstOpenOfSession)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareClientWindowFirstOpenOfSession(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    ForgetOrderedPositions();
    auto w = std::make_unique<TFKontrahN>();
    const auto recorded = bench::StatementsOfClicks(w.get(), {[&w] { OpenClientWindow(w.get()); }});
    w.reset();
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareClientWindowFirstOpenOfSession)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareClientWindowFirstOpen(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    bench::RunBareFirstOpens(st, [] { return std::unique_ptr<QWidget>(std::make_unique<TFKontrahN>()); });
}
BENCHMARK(BM_BareClientWindowFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cursor one row down (up again for as many rows at the page's end): the key on the grid,
// the current client's summary and its sales below the list, the paint.
void BM_ClickClientWindowCursorDown(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    bench::RunCursorMoves(st, w, w->DBG);
}
BENCHMARK(BM_ClickClientWindowCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareClientWindowCursorDown(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    bench::RunBareCursorMoves(st, w, w->DBG);
}
BENCHMARK(BM_BareClientWindowCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

// Short names of far clients as the list orders them ("KLIENT1", "KLIENT10", "KLIENT100", ...):
// from the start of the firm's second half and three quarters down.
QStringList FarAliases() {
    const int n = bench::BenchScale::FromEnv().clients;
    QStringList out;
    for (const int part : {75, 50, 90, 62}) out << QString("KLIENT%1").arg(qint64(n) * part / 100);
    return out;
}

// The list as the window opens it, untimed: its first page read, no far row yet (a far row
// located before is forgotten, as at every opening), the cursor at the top.
void ListAsOpened(TFKontrahN* w) {
    w->Esz->clear();
    w->SelectRow(0);
    w->Refresh();
    Paint(w);
}

// A key typed in the search box ("Od początku pola", the short name): the cursor moves to the
// first client whose short name begins with the text (the loaded rows, else a far row found by
// its position), the summary and sales of that client, the paint. A far client's short name is
// typed key by key into the list as opened, which is opened again (untimed) for the next name.
void BM_ClickClientWindowKeystroke(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    bench::RunTypedKeys(
        st, w, w->Esz, FarAliases().first(),
        [w] {
            ListAsOpened(w);
            w->Esz->setFocus();
        },
        [w] { return w->CurrentField("Alias"); }, [w] { return w->CurrentRow(); });
}
BENCHMARK(BM_ClickClientWindowKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareClientWindowKeystroke(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    bench::RunBareTypedKeys(st, w, w->Esz, FarAliases().first(), [w] {
        ListAsOpened(w);
        w->Esz->setFocus();
    });
}
BENCHMARK(BM_BareClientWindowKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// A far client's short name typed whole (pasted) and located by Enter in the search box: the
// first client from that name on, the page around it, its summary and sales, the paint.
void LocateByEnter(TFKontrahN* w, const QString& name) {
    w->Esz->setText(name);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->Esz, &enter);
}

// The texts of far clients typed in the search box, and the field of the current client that
// each must be once located (its short name by default).
struct TFarTexts {
    QStringList texts = FarAliases();
    QString field = "Alias";
};

// Far clients located by Enter in turn, each after `before` (untimed): timed from the key to the
// paint; under callgrind with --collect-atstart=no only the locates are counted.
void TimeFarLocates(benchmark::State& st, TFKontrahN* w, const std::function<void()>& before,
                    const TFarTexts& sought = {}) {
    const QStringList& far = sought.texts;
    int n = 0;
    bench::TStatementCount count;
    for (auto _ : st) {
        count.Pause();
        before();
        count.Resume();
        const QString name = far[n++ % far.size()];
        CALLGRIND_TOGGLE_COLLECT;
        QElapsedTimer click;
        click.start();
        LocateByEnter(w, name);
        Paint(w);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        CALLGRIND_TOGGLE_COLLECT;
        if (w->CurrentField(sought.field) != name) {
            st.SkipWithError(qPrintable("not located: " + name));
            break;
        }
    }
    count.Report(st);
    st.counters["row"] = w->CurrentRow();
    w->Esz->clear();
    Paint(w);
}

void BM_ClickClientWindowFarLocate(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    TimeFarLocates(st, w, [w] { ListAsOpened(w); });
}
BENCHMARK(BM_ClickClientWindowFarLocate)->Unit(benchmark::kMillisecond)->UseManualTime();

// The bare side of TimeFarLocates: the statements of each far client's locate, recorded after
// `before` as the click runs them, run prepared once.
void RunBareFarLocates(benchmark::State& st, TFKontrahN* w, const std::function<void()>& before,
                       const TFarTexts& sought = {}) {
    QList<QList<TRecordedStatement>> recorded;
    for (const QString& name : sought.texts) {
        before();
        recorded << bench::StatementsOfClicks(w, {[w, name] { LocateByEnter(w, name); }});
    }
    w->Esz->clear();
    Paint(w);
    bench::RunBareClicks(st, recorded);
}

void BM_BareClientWindowFarLocate(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    RunBareFarLocates(st, w, [w] { ListAsOpened(w); });
}
BENCHMARK(BM_BareClientWindowFarLocate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first far locate of a later session: after a session that opened the list and left it idle
// (once, untimed), each pass forgets the positions this program keeps (a new session) and opens
// the list again, left idle for a moment (untimed), and a far client's short name is typed whole
// and located by Enter, as above: the rows before it counted from the nearest position the
// earlier session kept, or from the list's start where none was kept.
void ListAsOpenedInANewSession(TFKontrahN* w) {
    ForgetOrderedPositions();
    ListAsOpened(w);
    bench::SettleIdleWork();
}

TFKontrahN* ClientWindowAfterASession() {
    TFKontrahN* w = ShownClientWindow();
    ListAsOpened(w);
    bench::SettleIdleWork();
    return w;
}

void BM_ClickClientWindowFirstFarLocateOfSession(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ClientWindowAfterASession();
    TimeFarLocates(st, w, [w] { ListAsOpenedInANewSession(w); });
}
BENCHMARK(BM_ClickClientWindowFirstFarLocateOfSession)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareClientWindowFirstFarLocateOfSession(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ClientWindowAfterASession();
    RunBareFarLocates(st, w, [w] { ListAsOpenedInANewSession(w); });
}
BENCHMARK(BM_BareClientWindowFirstFarLocateOfSession)->Unit(benchmark::kMillisecond)->UseRealTime();


// The far locate right after the list is opened in a new session, before any idle time: each
// pass forgets the positions this program keeps and opens the list again, to its painted first
// page and its caption's count, and a far client's short name is typed whole and located by
// Enter at once (the positions of the list's order not yet read, as when the user types at once
// after opening the window, or in the first session after a change to the clients).
void ListJustOpenedInANewSession(TFKontrahN* w) {
    ForgetOrderedPositions();
    w->Esz->clear();
    w->SelectRow(0);
    w->setWindowTitle("Klienci");
    w->Refresh();
    w->repaint();
    // The caption's count comes from the event loop after the paint: rounds of it until it is
    // shown, the list's idle reading left pending.
    for (int round = 0; round < 20 && !CaptionCounted(w); ++round)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BM_ClickClientWindowFarLocateAtOpening(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    TimeFarLocates(st, w, [w] { ListJustOpenedInANewSession(w); });
}
BENCHMARK(BM_ClickClientWindowFarLocateAtOpening)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareClientWindowFarLocateAtOpening(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    TFKontrahN* w = ShownClientWindow();
    RunBareFarLocates(st, w, [w] { ListJustOpenedInANewSession(w); });
}
BENCHMARK(BM_BareClientWindowFarLocateAtOpening)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The far locate in the area and category orders -------------------------------------------

// The firm's private copy with the clients' areas and categories given (the firm leaves them
// empty): the n-th client in the area "Obszar NN" of n % 100 and the category "KNN" of n % 50, so
// that the clients of an area or a category are spread over the other orders; the schema's
// indexes made on it. These benchmarks come last: from the first of them on DM1 is the copy.
class AreaFirm : public bench::TListBenchFirm {
  public:
    AreaFirm() {
        if (!CreateFirmTables("firma")) std::abort();
        const QString n = "CAST(substr(ID, 3) AS INTEGER)";
        bench::ExecOrAbort("UPDATE " + Tab("klienci") + " SET Ceg = 'Obszar ' || printf('%02d', " +
                           n + " % 100), Kat = 'K' || printf('%02d', " + n + " % 50)");
        StartSession();
    }
};

TFKontrahN* AreaWindow() {
    static TFKontrahN* w = [] {
        bench::FirmOnce<AreaFirm>();
        auto* made = new TFKontrahN;
        SearchAtOnce(made);
        bench::AtBenchEnd([made] { delete made; });
        made->show();
        Paint(made);
        return made;
    }();
    return w;
}

// range(0): the order (CBidx: 5 the area, 7 the category); an area or a category three
// quarters down its order, and others further up and down, typed whole and located by Enter in
// the list as opened and left idle (its positions read where it reads them).
TFarTexts FarOfOrder(int order) {
    if (order == 7) return {{"K37", "K25", "K45", "K31"}, "Kat"};
    return {{"Obszar 75", "Obszar 50", "Obszar 90", "Obszar 62"}, "Ceg"};
}

void AreaListAsOpened(TFKontrahN* w, int order) {
    if (w->CBidx->currentIndex() != order) bench::PickOrder(w, order);
    ListAsOpened(w);
    bench::SettleIdleWork();
}

void BM_ClickClientWindowFarLocateInOrder(benchmark::State& st) {
    TFKontrahN* w = AreaWindow();
    const int order = int(st.range(0));
    TimeFarLocates(st, w, [w, order] { AreaListAsOpened(w, order); }, FarOfOrder(order));
}
BENCHMARK(BM_ClickClientWindowFarLocateInOrder)
    ->Arg(5)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_BareClientWindowFarLocateInOrder(benchmark::State& st) {
    TFKontrahN* w = AreaWindow();
    const int order = int(st.range(0));
    RunBareFarLocates(st, w, [w, order] { AreaListAsOpened(w, order); }, FarOfOrder(order));
}
BENCHMARK(BM_BareClientWindowFarLocateInOrder)
    ->Arg(5)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace trovela
