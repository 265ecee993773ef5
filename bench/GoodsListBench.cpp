// The goods and services list on a real firm's catalogue (50,000 goods in 3 warehouses;
// TROVELA_BENCH_SCALE shrinks it): the first page of the list's paged model for the filters a
// user sets most, and the quick locate of a row far down the list, each beside the bare SQL of
// the same page measured in the same run; then the goods window's clicks (TFtowarN) and the
// pickers' (TFTowarNW, TFwybTow).
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "goods/GoodsListQuery.h"
#include "goods/TFTowarNW.h"
#include "goods/TFtowarN.h"
#include "goods/TFwybTow.h"

namespace trovela {
namespace {

void OpenFirm() { bench::OpenBenchFirmOrAbort(); }

// The filters measured, by the benchmark's argument.
GoodsListFilter Scenario(int index) {
    switch (index) {
        case 0:
            return {.searchMode = 1, .tab = 1};  // goods by name
        case 1:
            return {.searchMode = 0, .tab = 0};  // everything by code
        case 2:
            return {.searchMode = 1, .tab = 1, .group = "Grupa 7"};  // one group
        case 3:                                                      // what a name contains
            return {.searchMode = 1, .fromStart = false, .searchText = "żółć 12", .tab = 1};
        default:
            return {};
    }
}
const char* ScenarioName(int index) {
    static const char* names[] = {"goods by name", "all by code", "one group", "name contains"};
    return names[index];
}

constexpr int kPage = 200;

// A keystroke: the list's SELECT built for the typed filter (a "contains" search asks the search
// index which trigrams to seek), then its first page.
void BM_GoodsListFirstPage(benchmark::State& st) {
    OpenFirm();
    for (auto _ : st) {
        const GoodsListSql q = BuildGoodsListSql(Scenario(int(st.range(0))));
        TSqlRowModel model;
        model.PageSize = kPage;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_GoodsListFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same page with the bare Qt SQL: the statement prepared, bound and read to its last value.
void BM_BareFirstPage(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(int(st.range(0))));
    bench::RunBareFirstPage(st, q.Select(), q.params, kPage, ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_BareFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The window's caption counts the rows of the filter.
void BM_GoodsListCount(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(int(st.range(0))));
    bench::RunModelCount(st, q.Select(), q.params, ScenarioName(int(st.range(0))));
}
BENCHMARK(BM_GoodsListCount)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Typing the start of a name far down the list ("from the start of the field"): the list's first
// page, then the row found and the page around it read. The positions of the list's names were
// read when the list was shown (the screen reads them when idle; their cost is the next case).
void BM_GoodsListLocateFar(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(0));
    const int goods = bench::BenchScale::FromEnv().goods;
    const QString text = QString("Towar %1 ").arg(goods * 9 / 10 + 1);
    PrepareOrderedPositions(q);
    for (auto _ : st) {
        TSqlRowModel model;
        model.PageSize = kPage;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(LocateInList(model, q, "Nazw", text));
    }
}
BENCHMARK(BM_GoodsListLocateFar)->Unit(benchmark::kMillisecond);

// Reading the positions of the list's names: one pass over the names in order.
void BM_GoodsListOrderPositions(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(0));
    for (auto _ : st) {
        ForgetOrderedPositions();
        benchmark::DoNotOptimize(PrepareOrderedPositions(q));
    }
}
BENCHMARK(BM_GoodsListOrderPositions)->Unit(benchmark::kMillisecond);

// Its bare limit: the same statements (the null names counted, then from the smallest name on the
// name a step of 1,024 rows further, the next name when a run is longer, the rows between
// counted), each prepared once, bound and read.
void BM_BareOrderPositions(benchmark::State& st) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(0));
    const auto prepared = [&](const QString& sql) {
        QSqlQuery query(DM1->Db());
        query.setForwardOnly(true);
        query.prepare(sql);
        return query;
    };
    QSqlQuery nulls = prepared("SELECT COUNT(*) " + q.from + " AND Nazw IS NULL");
    QSqlQuery first = prepared("SELECT Nazw " + q.from + " AND Nazw IS NOT NULL ORDER BY Nazw LIMIT 1");
    QSqlQuery step = prepared("SELECT Nazw " + q.from + " AND Nazw>=? ORDER BY Nazw LIMIT 1 OFFSET ?");
    QSqlQuery after = prepared("SELECT Nazw " + q.from + " AND Nazw>? ORDER BY Nazw LIMIT 1");
    QSqlQuery between = prepared("SELECT COUNT(*) " + q.from + " AND Nazw>=? AND Nazw<?");
    const auto value = [&](QSqlQuery& query, const QVariantList& values) {
        int i = 0;
        for (const QVariant& v : q.params + values) query.bindValue(i++, v);
        query.exec();
        const QVariant v = query.next() ? query.value(0) : QVariant();
        query.finish();
        return v;
    };
    for (auto _ : st) {
        qint64 before = value(nulls, {}).toLongLong();
        QVariant previous = value(first, {});
        while (!previous.isNull()) {
            QVariant next = value(step, {previous, 1024});
            if (next == previous) next = value(after, {previous});
            if (next.isNull()) break;
            before += value(between, {previous, next}).toLongLong();
            previous = next;
        }
        benchmark::DoNotOptimize(before);
    }
}
BENCHMARK(BM_BareOrderPositions)->Unit(benchmark::kMillisecond);

// The bare limit of the same locate counted in full (no positions kept): the list's first page,
// the first match sought on the name's search form, the indexed counts of the rows before it (null
// names, smaller names, the same name with a smaller ID) and the page from it on by a seek on the
// order, each statement prepared, bound and read to its last value.
void BareLocateFar(benchmark::State& st, bool fromKnownPosition) {
    OpenFirm();
    const GoodsListSql q = BuildGoodsListSql(Scenario(0));
    const int goods = bench::BenchScale::FromEnv().goods;
    const QString text = QString("Towar %1 ").arg(goods * 9 / 10 + 1);
    const auto run = [](const QString& sql, const QVariantList& params) {
        QSqlQuery query(DM1->Db());
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant& v : params) query.addBindValue(v);
        query.exec();
        return query;
    };
    const auto readAll = [](QSqlQuery& query) {
        const int fields = query.record().count();
        while (query.next())
            for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(query.value(i));
    };
    QVariantList startParams = q.params;
    const QString starts = StartsWithCI("Nazw", text, startParams);
    const QString matchSql = "SELECT Nazw, ID " + q.from + " AND " + starts + " ORDER BY Nazw, ID LIMIT 1";
    // A known position half a step of positions before the match, as the kept positions give on
    // average.
    QVariant base;
    if (fromKnownPosition) {
        QSqlQuery match = run(matchSql, startParams);
        if (!match.next()) {
            st.SkipWithError("the sought row was not found");
            return;
        }
        QSqlQuery before = run("SELECT Nazw " + q.from + " AND Nazw<? ORDER BY Nazw DESC LIMIT 1 OFFSET 127",
                               q.params + QVariantList{match.value(0)});
        base = before.next() ? before.value(0) : match.value(0);
    }
    for (auto _ : st) {
        QVariantList page = q.params;
        QSqlQuery first = run(PagedSelect(q.Select(), DM1->Dialect(), 0, kPage, page), page);
        readAll(first);
        QSqlQuery match = run(matchSql, startParams);
        if (!match.next()) {
            st.SkipWithError("the sought row was not found");
            return;
        }
        const QVariant key = match.value(0), id = match.value(1);
        qint64 n = 0;
        if (fromKnownPosition) {
            QSqlQuery count = run("SELECT COUNT(*) " + q.from + " AND Nazw>=? AND Nazw<?",
                                  q.params + QVariantList{base, key});
            count.next();
            n += count.value(0).toLongLong();
        } else {
            QSqlQuery nulls = run("SELECT COUNT(*) " + q.from + " AND Nazw IS NULL", q.params);
            nulls.next();
            QSqlQuery count = run("SELECT COUNT(*) " + q.from + " AND Nazw<?", q.params + QVariantList{key});
            count.next();
            n += nulls.value(0).toLongLong() + count.value(0).toLongLong();
        }
        QSqlQuery ties =
            run("SELECT COUNT(*) " + q.from + " AND Nazw=? AND ID<?", q.params + QVariantList{key, id});
        ties.next();
        benchmark::DoNotOptimize(n + ties.value(0).toLongLong());
        QVariantList from = q.params + QVariantList{key, key, id};
        const QString sql = PagedSelect("SELECT " + q.columns + " " + q.from +
                                            " AND (Nazw>=? AND (Nazw>? OR ID>=?)) ORDER BY Nazw, ID",
                                        DM1->Dialect(), 0, kPage, from);
        QSqlQuery window = run(sql, from);
        readAll(window);
    }
}

void BM_BareLocateFar(benchmark::State& st) { BareLocateFar(st, false); }
BENCHMARK(BM_BareLocateFar)->Unit(benchmark::kMillisecond);

// The bare limit of the locate as the program runs it with the positions kept: the rows before the
// match counted from a known position (half a step of positions before it).
void BM_BareLocateFarFromPosition(benchmark::State& st) { BareLocateFar(st, true); }
BENCHMARK(BM_BareLocateFarFromPosition)->Unit(benchmark::kMillisecond);

// The goods window as the user clicks it, on the firm's private copy (a session of its user): the
// opening (and the run's first, the window made too), the cursor one row down, each search mode
// of its combo (the list read in its order) and each kind's tab, the current row's prices and
// documents below, the paint; each beside the statements it ran, bare. Registered last: the
// copy, once opened, stays the firm of the run.
class GoodsWindowFirm : public bench::TListBenchFirm {
  public:
    // The schema's indexes made on the copy (the data set may have been made before some); every
    // tenth code a finished product (of the products' picker), as a producing firm has them; the
    // count of the live cards stored, as the program keeps it (the data set stores none).
    GoodsWindowFirm() {
        if (!CreateFirmTables("firma")) std::abort();
        bench::ExecOrAbort("UPDATE " + Tab("towary") + " SET WG=? WHERE Kod LIKE ?",
                           {QString("W"), QString("%0")});
        if (!StoreGoodsCount()) std::abort();
        StartSession();
    }
};

void Firm() { bench::FirmOnce<GoodsWindowFirm>(); }

// The search a key starts waits for the pause after the last key (the user's, not the program's):
// the window searches as soon as the key has been handled, so that the key's work is all timed.
template <class Window>
Window* Shown() {
    Firm();
    Window* w = bench::KeptListWindow<Window>();
    w->SearchDelayMs = 0;
    return w;
}

TROVELA_LIST_WINDOW_CLICKS(GoodsWindow, TFtowarN, 150)
TROVELA_LIST_WINDOW_ORDERS(GoodsWindow, TFtowarN)

// The start of a name, then of a code, typed key by key ("Od początku pola"): the cursor on the
// first row that begins with it, the current row's prices and documents below, the paint.
TROVELA_LIST_WINDOW_SEARCH(GoodsWindowName, TFtowarN, 1, "Nazw")
TROVELA_LIST_WINDOW_SEARCH(GoodsWindowCode, TFtowarN, 0, "Kod")

// The kinds' tabs ("Wszystkie", "Towary", "Usługi", "Koszty", "Komis") clicked in turn.
TROVELA_LIST_WINDOW_TABS(GoodsWindow, TFtowarN, TCtu)

// The same in the name order (a kind of few cards or none too).
void BM_ClickGoodsWindowTabByName(benchmark::State& st) {
    TFtowarN* w = Shown<TFtowarN>();
    bench::PickOrder(w, 1);
    bench::RunTabClicks(st, w, w->TCtu);
    bench::PickOrder(w, 0);
}
BENCHMARK(BM_ClickGoodsWindowTabByName)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareGoodsWindowTabByName(benchmark::State& st) {
    TFtowarN* w = Shown<TFtowarN>();
    bench::PickOrder(w, 1);
    bench::RunBareTabClicks(st, w, w->TCtu);
    bench::PickOrder(w, 0);
}
BENCHMARK(BM_BareGoodsWindowTabByName)->Unit(benchmark::kMillisecond)->UseRealTime();

// A combo's entries picked in turn as the user picks them, from the one shown: the list read
// again, the paint; back to the first at the end. Its bare side: the statements of a round of
// the entries from the first.
using TPick = std::function<void(int)>;
void RunPicks(benchmark::State& st, QWidget* w, int entries, const TPick& pick) {
    int at = 0;
    for (auto _ : st) {
        at = (at + 1) % entries;
        pick(at);
        bench::ProcessAndPaint(w);
    }
    pick(0);
    bench::ProcessAndPaint(w);
}
void RunBarePicks(benchmark::State& st, QWidget* w, int entries, const TPick& pick) {
    pick(0);
    bench::ProcessAndPaint(w);
    QList<std::function<void()>> picks;
    for (int e = 1; e <= entries; ++e) picks << [pick, e, entries] { pick(e % entries); };
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, picks));
    pick(0);
    bench::ProcessAndPaint(w);
}

// The multi-select picker of the documents' lines ("Towary i Usługi"): opening, first opening,
// the cursor; the kinds of its combo picked in turn; a name's part typed key by key (the cursor on
// the first row in the name order whose name holds it).
TROVELA_LIST_WINDOW_CLICKS(GoodsPicker, TFTowarNW, 150)

TPick PickerKind(TFTowarNW* w) {
    return [w](int at) {
        w->CBro->setCurrentIndex(at);
        emit w->CBro->activated(at);
    };
}
void BM_ClickGoodsPickerKind(benchmark::State& st) {
    TFTowarNW* w = Shown<TFTowarNW>();
    RunPicks(st, w, w->CBro->count(), PickerKind(w));
}
BENCHMARK(BM_ClickGoodsPickerKind)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareGoodsPickerKind(benchmark::State& st) {
    TFTowarNW* w = Shown<TFTowarNW>();
    RunBarePicks(st, w, w->CBro->count(), PickerKind(w));
}
BENCHMARK(BM_BareGoodsPickerKind)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the name search types: a text held by about one card in a thousand, anywhere in the list.
const QString kPickerNamePart = QString::fromUtf8("żółć 123");
void PickerByName(TFTowarNW* w) {
    w->Esz->clear();
    w->SelectRow(0);
    bench::ProcessAndPaint(w);
}
void BM_ClickGoodsPickerNameKeystroke(benchmark::State& st) {
    TFTowarNW* w = Shown<TFTowarNW>();
    PickerByName(w);
    bench::RunTypedKeys(
        st, w, w->Esz, kPickerNamePart, [w] { PickerByName(w); },
        [w] {
            // The current name from where it holds the text typed so far.
            const QString name = w->CurrentRow() < 0 ? QString() : w->Model->Row(w->CurrentRow()).Str("Nazw");
            const qsizetype at = name.indexOf(w->Esz->text(), 0, Qt::CaseInsensitive);
            return at < 0 ? QString() : name.mid(at);
        },
        [w] { return w->CurrentRow(); });
    PickerByName(w);
}
BENCHMARK(BM_ClickGoodsPickerNameKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BareGoodsPickerNameKeystroke(benchmark::State& st) {
    TFTowarNW* w = Shown<TFTowarNW>();
    bench::RunBareTypedKeys(st, w, w->Esz, kPickerNamePart, [w] { PickerByName(w); });
    PickerByName(w);
}
BENCHMARK(BM_BareGoodsPickerNameKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picker of one goods row ("Wybór towarów", the finished products by default): opening,
// first opening, the cursor, its orders.
TROVELA_LIST_WINDOW_CLICKS(ProductPicker, TFwybTow, 150)
TROVELA_LIST_WINDOW_ORDERS(ProductPicker, TFwybTow)

}  // namespace
}  // namespace trovela
