// The offers and orders lists and the reorder analysis on a real firm's data set
// (TROVELA_BENCH_SCALE shrinks it), each beside its bare SQL: the first page of the customer
// orders list over 100,000 orders (half the year's documents, each with its document's lines)
// with its default period, with a filter and with a search typed; the reorder analysis over the
// year's 2,000,000 lines; and the user's clicks on the customer orders list and on the supplier
// orders list (20,000 orders of the year with 200,000 lines), from the event to the painted
// window: the opening (and the run's first, the window made too), the cursor one row down, a key
// typed in the search box (and for the customer orders the last key of a number near the top, in
// the middle and at the end of the list) and a change of the state tab.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "orders/OrderLists.h"
#include "orders/SupplierLists.h"
#include "orders/SupplierOrderRecord.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

// The data set copied to a private file with customer orders made from half of its sales
// documents (their lines the orders' lines), supplier orders made from a tenth of them (with
// their lines), and its lines marked as sales lines dated by their documents; a session of the
// firm (its dictionaries and users, as the lists' drop-downs read them), nobody at the screen.
class ListFirm {
  public:
    ListFirm() {
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        QString error;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        SetUiBackend(std::make_unique<bench::TNobodyUi>());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        // The copy carries the indexes of the current schema (a data set cached under the same
        // version number may predate some); an index already there is simply refused.
        for (const char* table : {"zams", "zamsy", "zamz", "zamzy", "spec", "towary"})
            if (const TableDef* t = FindTable(table))
                for (const IndexDef& ix : t->indexes)
                    ExecSql(CreateIndexSql(*t, ix, SessionFirmPrefix, dm_.Dialect()));
        const QString f = Tab("faktury"), z = Tab("zams"), sp = Tab("spec"), zy = Tab("zamsy"),
                      d = Tab("zamz"), dy = Tab("zamzy");
        const int year = QDate::currentDate().year();
        // A fill that fails (a full disk) leaves no orders to time: the benchmark stops there.
        const auto fill = [](const QString& sql, const QVariantList& params = {}) {
            if (ExecSql(sql, params)) return;
            std::fprintf(stderr, "cannot fill the orders: %s\n", qPrintable(LastExecError));
            std::abort();
        };
        // Orders of this year, spread over its months as the documents are.
        fill("INSERT INTO " + z +
                " (ID, Ro, Stan, Rej, NrR, Nr, Rok, Mc, DWy, Data, Alias, IDk, Os, Wart, Zap, UZ, "
                "OW, Mias, Defn, Akt, Anul, Wers) SELECT 'Z' || ID, 'z', 1 + (Nr % 4), 'ZAS', "
                "'ZAS/' || Nr || '/' || Mc, Nr, '" + QString::number(year) + "', Mc, '" +
                QString::number(year) + "' || substr(DWy, 5, 4), DWy, Alias, IDk, 'Jan Kowalski', "
                "Wart, Zap, 'bench', 'AK' || (Nr % 7), 'Warszawa', '', 'T', 'N', 0 FROM " + f +
                " WHERE (CAST(substr(ID, 3) AS INTEGER) % 2) = 0");
        orders = QueryValue("SELECT COUNT(*) FROM " + z).toLongLong();
        // The orders' lines: their documents' lines.
        fill("INSERT INTO " + zy +
                " (ID, IDf, Kod, Nazw, Mag, JM, il, CN, CB, NVat, VAT, PrRab, Poz, Ro, NB, NrR, "
                "UZ, Anul, Akt, Wers) SELECT 'Z' || ID, 'Z' || IDf, Kod, Nazw, Mag, JM, il, CN, "
                "CB, NVat, VAT, 0, CAST(substr(ID, length(IDf) + 2) AS INTEGER), 'z', 'N', '', "
                "'bench', 'N', 'T', 0 FROM " + sp +
                " WHERE (CAST(substr(IDf, 3) AS INTEGER) % 2) = 0");
        // Supplier orders from every tenth document, in progress, done or refused, to its
        // buyer as their supplier, with its lines.
        fill("INSERT INTO " + d +
                " (ID, Ro, Typ, Rej, NrR, Nr, Rok, Mc, Dwy, Tpl, Alias, IDk, Wart, Wal, NB, "
                "DkursD, OsWy, UZ, Fak, NrK, Akt, Anul, Wers) SELECT 'D' || ID, 'ZAZ', "
                "CAST(1 + (Nr % 3) AS TEXT), 'ZAZ', 'ZAZ/' || Nr || '/' || Mc, Nr, '" +
                QString::number(year) + "', Mc, '" + QString::number(year) +
                "' || substr(DWy, 5, 4), DWy, Alias, IDk, Wart, 'PLN', 'N', '', 'bench', 'bench', "
                "'', '', 'T', 'N', 0 FROM " + f +
                " WHERE (CAST(substr(ID, 3) AS INTEGER) % 10) = 5");
        supplierOrders = QueryValue("SELECT COUNT(*) FROM " + d).toLongLong();
        fill("INSERT INTO " + dy +
                " (ID, IDf, Kod, Nazw, Mag, JM, il, CN, CB, NVat, VAT, Poz, NB, Wal, UZ, Anul, Akt, "
                "Wers) SELECT 'D' || ID, 'D' || IDf, Kod, Nazw, Mag, JM, il, CN, CB, NVat, VAT, "
                "CAST(substr(ID, length(IDf) + 2) AS INTEGER), 'N', 'PLN', 'bench', 'N', 'T', 0 "
                "FROM " + sp + " WHERE (CAST(substr(IDf, 3) AS INTEGER) % 10) = 5");
        fill("UPDATE " + sp + " SET PR = 'R', Data = ? || substr((SELECT DWy FROM " + f +
                    " WHERE " + f + ".ID = " + sp + ".IDf), 5, 4)",
                {QString::number(year)});
        fill("ANALYZE");
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
    }
    ~ListFirm() {
        DestroyForms();
        dane = nullptr;
        session_.reset();
        Fkontrol = nullptr;
        dm_.Close();
        DM1 = nullptr;
    }
    qint64 orders = 0;
    qint64 supplierOrders = 0;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

ListFirm& Firm() {
    static ListFirm* firm = [] {
        auto* f = new ListFirm;
        bench::AtBenchEnd([f] { delete f; });
        return f;
    }();
    return *firm;
}

TFzams& List() {
    static TFzams* list = [] {
        Firm();
        auto* l = new TFzams;
        bench::AtBenchEnd([l] { delete l; });
        return l;
    }();
    return *list;
}

void ListFirstPage(benchmark::State& st, const QString& search, int tab) {
    TFzams& l = List();
    l.TabC->setCurrentIndex(tab);
    l.Esz->setText(search);
    l.ApplySearch();
    for (auto _ : st) {
        l.Refresh();
        benchmark::DoNotOptimize(l.Model->rowCount());
    }
    st.counters["orders"] = double(Firm().orders);
}

void BareFirstPage(benchmark::State& st, const QString& search, int tab, const char* label) {
    TFzams& l = List();
    l.TabC->setCurrentIndex(tab);
    l.Esz->setText(search);
    l.ApplySearch();
    // The statement of the page as the list reads it, without its page clause.
    QVariantList p = l.Model->Params();
    QString sql = l.Model->Sql();
    bench::RunBareFirstPage(st, sql, p, 200, label);
}

void BM_OrdersListFirstPage(benchmark::State& st) { ListFirstPage(st, {}, 0); }
BENCHMARK(BM_OrdersListFirstPage)->Unit(benchmark::kMillisecond);
void BM_BareOrdersListFirstPage(benchmark::State& st) { BareFirstPage(st, {}, 0, "orders in progress"); }
BENCHMARK(BM_BareOrdersListFirstPage)->Unit(benchmark::kMillisecond);

void BM_OrdersListSearchFirstPage(benchmark::State& st) { ListFirstPage(st, "ZAS/12", 3); }
BENCHMARK(BM_OrdersListSearchFirstPage)->Unit(benchmark::kMillisecond);
void BM_BareOrdersListSearchFirstPage(benchmark::State& st) {
    BareFirstPage(st, "ZAS/12", 3, "number typed, all states");
}
BENCHMARK(BM_BareOrdersListSearchFirstPage)->Unit(benchmark::kMillisecond);

void BM_ReorderAnalysis(benchmark::State& st) {
    Firm();
    for (auto _ : st) benchmark::DoNotOptimize(RunReorderAnalysis(60, QDate::currentDate()));
    st.counters["lines"] = QueryValue("SELECT COUNT(*) FROM " + Tab("spec")).toDouble();
}
BENCHMARK(BM_ReorderAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same sums as one grouped SELECT, read to the end: what the analysis cannot beat.
void BM_BareReorderSums(benchmark::State& st) {
    Firm();
    const QString from = QDate::currentDate().addDays(-60).toString("yyyyMMdd");
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare("SELECT Kod, Mag, SUM(il) FROM " + Tab("spec") +
                  " WHERE PR = 'R' AND Data >= ? AND Anul <> 'T' AND COALESCE(Typ, '') NOT IN "
                  "('MMM', 'PRO', 'VZA', 'VWE') GROUP BY Kod, Mag");
        q.addBindValue(from);
        q.exec();
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareReorderSums)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the windows as the user clicks them -----------------------------------------------------

// The window of the kind for the click cases, made once for the run and shown with the focus in
// its grid.
template <class Window>
Window* Shown() {
    Firm();
    static Window* w = [] {
        auto* made = new Window;
        bench::AtBenchEnd([made] { delete made; });
        return made;
    }();
    if (!w->isVisible()) {
        w->show();
        bench::ProcessAndPaint(w);
    }
    w->DBG->setFocus();
    return w;
}

// The documents of each list's table.
double OrdersOf(const TFzams*) { return double(Firm().orders); }
double OrdersOf(const TFzamz*) { return double(Firm().supplierOrders); }

// Opening the list again (the window made once for the run): shown, its period's first page, the
// current row's details below it, the paint, the caption's count.
template <class Window>
void ClickOpen(benchmark::State& st) {
    Window* w = Shown<Window>();
    w->hide();
    bench::RunWindowOpens(st, w);
    st.counters["orders"] = OrdersOf(w);
}

template <class Window>
void BareOpen(benchmark::State& st) {
    Window* w = Shown<Window>();
    w->hide();
    bench::RunBareWindowOpens(st, w);
}

// The first opening of a run: the window made as well.
template <class Window>
std::unique_ptr<QWidget> NewWindow() {
    return std::make_unique<Window>();
}
template <class Window>
void ClickFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunFirstOpens(st, NewWindow<Window>);
}

template <class Window>
void BareFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunBareFirstOpens(st, NewWindow<Window>);
}

// The cursor one row down (and back up at the end of the page): the row's details read below it,
// the paint.
template <class Window>
void ClickCursorDown(benchmark::State& st) {
    Window* w = Shown<Window>();
    bench::RunCursorMoves(st, w, w->DBG);
}

template <class Window>
void BareCursorDown(benchmark::State& st) {
    Window* w = Shown<Window>();
    bench::RunBareCursorMoves(st, w, w->DBG);
}

// A change of the state tab, round the four ("W realizacji", "Zrealizowane", "Odrzucone",
// "WSZYSTKIE") as the user clicks them: the tab's first page, the current row's details, the
// paint, the caption's count.
template <class Window>
void ClickTab(benchmark::State& st) {
    Window* w = Shown<Window>();
    bench::RunTabClicks(st, w, w->TabC);
}

template <class Window>
void BareTab(benchmark::State& st) {
    Window* w = Shown<Window>();
    bench::RunBareTabClicks(st, w, w->TabC);
}

// The typed search of each list, key by key: the search as the pause after the key ends (the
// pause left out), the paint. The customer orders list looks for an order number ("Nr Zam.",
// the row of the first number beginning with the text, read beyond the rows read by a seek);
// the supplier orders list, set to its "Dostawca" order, moves at each key to the first order
// whose supplier's alias begins with the text (of a firm with 20,000 of them).
QString TypedOrderNumber() {
    return "ZAS/" + QString::number(std::max<qint64>(1, qint64(1234) *
                                                            bench::BenchScale::FromEnv().documents /
                                                            200000)) + "/06";
}
QString TypedSupplier() {
    return "KLIENT" +
           QString::number(qint64(4711) * bench::BenchScale::FromEnv().clients / 20000);
}

struct Search {
    QString typed;
    int order;                  // the search column's choice
    std::function<void()> run;  // what the end of the pause runs
};

Search SearchOf(TFzams* w) { return {TypedOrderNumber(), 0, [w] { w->LocateSearchText(); }}; }
Search SearchOf(TFzamz*) { return {TypedSupplier(), 3, [] {}}; }  // moves as the key changes the text

// The list set to the search's column (or back to its first one), the search box empty.
template <class Window>
void SetOrder(Window* w, int order) {
    w->Esz->clear();
    if (w->CBidx->currentIndex() != order) w->CBidx->setCurrentIndex(order);
    w->Refresh();
    bench::ProcessAndPaint(w);
}

template <class Window>
void ClickKeystroke(benchmark::State& st) {
    Window* w = Shown<Window>();
    const Search s = SearchOf(w);
    SetOrder(w, s.order);
    w->Esz->setFocus();
    int at = 0;
    for (auto _ : st) {
        if (at == s.typed.size()) {
            w->Esz->clear();
            at = 0;
        }
        bench::TypeKey(w->Esz, s.typed.mid(at++, 1));
        s.run();
        bench::ProcessAndPaint(w);
        benchmark::DoNotOptimize(w->CurrentRow());
    }
    st.counters["row"] = w->CurrentRow();
    SetOrder(w, 0);
}

template <class Window>
void BareKeystroke(benchmark::State& st) {
    Window* w = Shown<Window>();
    const Search s = SearchOf(w);
    SetOrder(w, s.order);
    w->Esz->setFocus();
    QList<std::function<void()>> keys;
    for (int at = 0; at < s.typed.size(); ++at)
        keys << [w, s, key = s.typed.mid(at, 1)] {
            bench::TypeKey(w->Esz, key);
            s.run();
        };
    const auto recorded = bench::StatementsOfClicks(w, keys);
    SetOrder(w, 0);
    bench::RunBareClicks(st, recorded);
}

// The last key of an order number typed in the customer orders list's box ("W realizacji", the
// number order), the text before it already there, whose row lies at the given share of the list
// (per cent): the first row of the number found beyond the rows read, the rows before it counted,
// its page read and painted. Before each key the list is opened again in that order (untimed: the
// benchmark uses manual time), so that every key finds its row from the rows the list opens with,
// as the user's first key does, and not in the page the key before it read.
struct NumberAtShare {
    QString typed;
    qint64 row = 0, rows = 0;
};
NumberAtShare NumberAt(TFzams* w, int percent) {
    SetOrder(w, 0);
    w->TabC->setCurrentIndex(0);
    bench::ProcessAndPaint(w);
    QVariantList p;
    const QString list = w->ListQuery(p);
    NumberAtShare n;
    n.rows = QueryValue("SELECT COUNT(*) FROM (" + list + ") c", p).toLongLong();
    n.row = n.rows * percent / 100;
    p << n.row;
    n.typed = QueryValue("SELECT NrR FROM (" + list + ") c LIMIT 1 OFFSET ?", p).toString();
    return n;
}

// The list as it opens in the number order, the search box empty and focused.
void OpenForKey(TFzams* w) {
    SetOrder(w, 0);
    w->Esz->setFocus();
}

void BM_ClickOrdersListKeyAt(benchmark::State& st) {
    TFzams* w = Shown<TFzams>();
    const NumberAtShare n = NumberAt(w, int(st.range(0)));
    bench::TStatementCount count;
    for (auto _ : st) {
        count.Pause();
        OpenForKey(w);
        w->Esz->setText(n.typed.chopped(1));
        count.Resume();
        QElapsedTimer click;
        click.start();
        bench::TypeKey(w->Esz, n.typed.right(1));
        w->LocateSearchText();
        bench::ProcessAndPaint(w);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (w->CurrentRow() != n.row) {
            st.SkipWithError("the number's row not found at its place");
            break;
        }
    }
    count.Report(st);
    st.counters["row"] = w->CurrentRow();
    st.counters["rows"] = double(n.rows);
    SetOrder(w, 0);
}
BENCHMARK(BM_ClickOrdersListKeyAt)->Arg(2)->Arg(50)->Arg(98)->Unit(benchmark::kMillisecond)->UseManualTime();

// Its bare side: the statements of the key from the list as it opens, after the same key once
// (the list's positions then read down to the row, as the click's keys after its first find
// them). A row among those the list opens with (a small firm's near the top) is found by no
// statement: nothing to run bare.
void BM_BareOrdersListKeyAt(benchmark::State& st) {
    TFzams* w = Shown<TFzams>();
    const NumberAtShare n = NumberAt(w, int(st.range(0)));
    for (int round = 0; round < 2; ++round) {
        OpenForKey(w);
        w->Esz->setText(n.typed.chopped(1));
        if (round == 0) {
            bench::TypeKey(w->Esz, n.typed.right(1));
            w->LocateSearchText();
            bench::ProcessAndPaint(w);
        }
    }
    const auto recorded = bench::StatementsOfClicks(w, {[w, n] {
        bench::TypeKey(w->Esz, n.typed.right(1));
        w->LocateSearchText();
    }});
    SetOrder(w, 0);
    if (recorded.first().isEmpty()) {
        st.SkipWithError("the key runs no statement: its row is among those the list opens with");
        return;
    }
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareOrdersListKeyAt)->Arg(2)->Arg(50)->Arg(98)->Unit(benchmark::kMillisecond)->UseRealTime();

#define TROVELA_LIST_CLICKS(Name, Window)                                                        \
    void BM_Click##Name##Open(benchmark::State& st) { ClickOpen<Window>(st); }                    \
    BENCHMARK(BM_Click##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                \
    void BM_Bare##Name##Open(benchmark::State& st) { BareOpen<Window>(st); }                      \
    BENCHMARK(BM_Bare##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                 \
    void BM_Click##Name##FirstOpen(benchmark::State& st) { ClickFirstOpen<Window>(st); }          \
    BENCHMARK(BM_Click##Name##FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();           \
    void BM_Bare##Name##FirstOpen(benchmark::State& st) { BareFirstOpen<Window>(st); }            \
    BENCHMARK(BM_Bare##Name##FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();            \
    void BM_Click##Name##CursorDown(benchmark::State& st) { ClickCursorDown<Window>(st); }        \
    BENCHMARK(BM_Click##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();          \
    void BM_Bare##Name##CursorDown(benchmark::State& st) { BareCursorDown<Window>(st); }          \
    BENCHMARK(BM_Bare##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();           \
    void BM_Click##Name##Keystroke(benchmark::State& st) { ClickKeystroke<Window>(st); }          \
    BENCHMARK(BM_Click##Name##Keystroke)->Unit(benchmark::kMillisecond)->UseRealTime();           \
    void BM_Bare##Name##Keystroke(benchmark::State& st) { BareKeystroke<Window>(st); }            \
    BENCHMARK(BM_Bare##Name##Keystroke)->Unit(benchmark::kMillisecond)->UseRealTime();            \
    void BM_Click##Name##Tab(benchmark::State& st) { ClickTab<Window>(st); }                      \
    BENCHMARK(BM_Click##Name##Tab)->Unit(benchmark::kMillisecond)->UseRealTime();                 \
    void BM_Bare##Name##Tab(benchmark::State& st) { BareTab<Window>(st); }                        \
    BENCHMARK(BM_Bare##Name##Tab)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_LIST_CLICKS(OrdersList, TFzams)
TROVELA_LIST_CLICKS(SupplierOrdersList, TFzamz)

}  // namespace
}  // namespace trovela
