// The pro-forma, reservation and export invoice lists and the recurring invoice definitions as the
// user clicks them, on a real firm's data set (TROVELA_BENCH_SCALE shrinks it) with a year of each
// kind added to the benchmark's own copy: 20,000 pro-formas (a tenth of the year's sales, a third
// of them realised), 5,000 reservations and 5,000 export invoices, each with its document's lines,
// and 2,000 recurring definitions of three lines each whose invoices are a tenth of the year's
// sales. Each click is timed from the event to the painted window: the opening (and the run's
// first, the window made too), the cursor one row down, a change of the order, a search typed key
// by key, and the definitions' detail tab; each beside the statements it ran, bare.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "sales/recurring/TFCyklF.h"
#include "sales/recurring/TFfakturyBu.h"
#include "sales/recurring/TFfakturyEx.h"
#include "sales/recurring/TFfakturyPro.h"

namespace trovela {
namespace {

// The documents of the lists made from the firm's sales documents, set-based: the n-th document
// (its number in its ID) gives a pro-forma when n % 10 is 0, a reservation when n % 40 is 1 and
// an export invoice when n % 40 is 2, each a copy of its header under an ID of its own with the
// copies of its lines; a definition takes the invoices with n % 10 = 3 as issued from it.
class DocListsFirm {
  public:
    DocListsFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        SetUiBackend(std::make_unique<bench::TNobodyUi>());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        const QString f = Tab("faktury"), sp = Tab("spec"), dk = Tab("dok"), cy = Tab("fakturycyk");
        const QString n = "CAST(substr(ID, 3) AS INTEGER)", ln = "CAST(substr(IDf, 3) AS INTEGER)";
        const QString header =
            "Rok, Mc, DWy, DSp, Tpl, Wart, Zap, Alias, IDk, Akt, Anul, Wers, UZ";
        Transaction tx;
        auto exec = [](const QString& sql) {
            if (!ExecSql(sql)) {
                std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(LastExecError));
                std::abort();
            }
        };
        // Pro-formas: every third realised into the invoice it was made from.
        exec("INSERT INTO " + f + " (ID, Typ, Rej, NrR, Nr, RejPRO, Wal, WWart, " + header +
             ") SELECT 'P' || ID, 'PRO', 'PRO', 'PRO/' || Nr || '/' || Rok || '/' || Mc, Nr, "
             "CASE WHEN (" + n + " / 10) % 3 = 0 THEN NrR ELSE '' END, 'PLN', 0, " + header +
             " FROM " + f + " WHERE Typ = 'VAT' AND " + n + " % 10 = 0");
        exec("INSERT INTO " + f + " (ID, Typ, Rej, NrR, Nr, Wal, Kurs, WWart, " + header +
             ") SELECT 'E' || ID, 'EXP', 'EX', 'EX/' || Nr || '/' || Rok || '/' || Mc, Nr, 'EUR', "
             "4.3215, Wart, " + header + " FROM " + f + " WHERE Typ = 'VAT' AND " + n +
             " % 40 = 2");
        exec("INSERT INTO " + dk +
             " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, IDk, Wart, WSK, Notk, Akt, Anul, Wers)"
             " SELECT 'B' || ID, 'BUF', 'BUF', Nr, Rok, Mc, 'BUF/' || Nr || '/' || Rok || '/' || "
             "Mc, DWy, Alias, IDk, Wart, CASE WHEN Nr % 3 = 0 THEN 'TNNNNNNN' ELSE 'NNNNNNNN' END,"
             " 'Rezerwacja towaru dla klienta', 'T', 'N', 0 FROM " + f + " WHERE Typ = 'VAT' AND " +
             n + " % 40 = 1");
        for (const auto& [prefix, kind, cond] :
             {std::tuple{"P", "PRO", " % 10 = 0"}, std::tuple{"E", "EXP", " % 40 = 2"},
              std::tuple{"B", "BUF", " % 40 = 1"}})
            exec("INSERT INTO " + sp +
                 " (ID, IDf, Kod, Nazw, il, CN, CB, Mag, Typ, NVat, JM, Akt, Anul, Wers, UZ, VAT)"
                 " SELECT '" + QString(prefix) + "' || ID, '" + prefix + "' || IDf, Kod, Nazw, il,"
                 " CN, CB, Mag, '" + kind + "', NVat, JM, Akt, Anul, Wers, UZ, VAT FROM " + sp +
                 " WHERE IDf LIKE 'F.%' AND " + ln + cond);
        // The definitions: one client each, monthly, due over the coming weeks; three lines.
        definitions = std::max(20, 2000 * scale_.clients / 20000);
        QSqlQuery def(DM1->Db()), line(DM1->Db());
        def.prepare("INSERT INTO " + cy +
                    " (ID, IDk, Nr, Alias, Inf, N0, Typ, Rej, NB, Dnext, Dpl, Drozl, Defni, Fp, "
                    "Dni, Wart, Rab, Akt, Anul, Wers) VALUES (?, '', 0, ?, ?, 0, 'VAT', 'FC', "
                    "'N', ?, ?, ?, ?, 'przelew', 14, ?, 0, 'T', 'N', 0)");
        line.prepare("INSERT INTO " + cy +
                     " (ID, IDk, Nr, Nazw, Inf, N0, N1, N2, BankN, Akt, Anul, Wers) VALUES (?, ?, "
                     "1, ?, ?, ?, ?, ?, '23%', 'T', 'N', 0)");
        const QDate today = QDate::currentDate();
        for (int d = 0; d < definitions; ++d) {
            const QString id = QString("FC.%1").arg(d);
            const QString alias = QString("KLIENT%1").arg((d * 7) % scale_.clients);
            double value = 0;
            for (int l = 0; l < 3; ++l) {
                const double net = 50 + (d * 13 + l * 7) % 400;
                value += net * 1.23;
                bench::ExecPreparedOrAbort(
                    line, {QString("FCL.%1.%2").arg(d).arg(l), id, QString("USL%1").arg(l),
                           "Abonament $MC$ / $ROK$ część " + QString::number(l + 1), 1 + l, net,
                           net * 1.23});
            }
            const QDate next = today.addDays(d % 60 - 10);
            bench::ExecPreparedOrAbort(
                def, {id, alias, alias, next.toString("yyyyMMdd"),
                      next.addMonths(-1).toString("yyyyMMdd"),
                      d % 10 == 0 ? next.addDays(-1).toString("yyyyMMdd") : QString(),
                      1 + d % 4, value});
        }
        exec("UPDATE " + f + " SET Defn = 'FC.' || ((" + n + " / 10) % " +
             QString::number(definitions) + ") WHERE Typ = 'VAT' AND " + n + " % 10 = 3");
        if (!tx.Commit()) std::abort();
        exec("ANALYZE");
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
    }
    ~DocListsFirm() {
        DestroyForms();
        dane = nullptr;
        session_.reset();
        Fkontrol = nullptr;
        kontrol_.reset();
        dm_.Close();
        if (DM1 == &dm_) DM1 = nullptr;
    }
    int Proformas() const { return scale_.documents / 10; }
    int definitions = 0;

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

DocListsFirm& Firm() {
    static DocListsFirm* firm = [] {
        auto* f = new DocListsFirm;
        bench::AtBenchEnd([f] { delete f; });
        return f;
    }();
    return *firm;
}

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

template <class Window>
std::unique_ptr<QWidget> NewWindow() {
    return std::make_unique<Window>();
}

// Opening the list again (the window made once for the run): shown, the first page, the current
// row's details below it, the paint, the caption's count.
template <class Window>
void ClickOpen(benchmark::State& st) {
    Window* w = Shown<Window>();
    w->hide();
    bench::RunWindowOpens(st, w);
}
template <class Window>
void BareOpen(benchmark::State& st) {
    Window* w = Shown<Window>();
    w->hide();
    bench::RunBareWindowOpens(st, w);
}

// The first opening of a run: the window made as well.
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

// The cursor one row down (and back up at the end of the page): the row's lines, its client or
// note (the definition's recipients and lines), the paint.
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

// The order chosen in its combo, round its entries as the user picks them: the list read in
// that order, the current row's details, the paint, the caption's count.
template <class Window>
void PickOrder(Window* w, int order) {
    w->CBidx->setCurrentIndex(order);
    emit w->CBidx->activated(order);
}
template <class Window>
void ClickOrder(benchmark::State& st) {
    Window* w = Shown<Window>();
    int order = w->CBidx->currentIndex();
    for (auto _ : st) {
        order = (order + 1) % w->CBidx->count();
        PickOrder(w, order);
        bench::ProcessAndPaint(w);
    }
    PickOrder(w, 0);
    bench::ProcessAndPaint(w);
}
template <class Window>
void BareOrder(benchmark::State& st) {
    Window* w = Shown<Window>();
    PickOrder(w, 0);
    bench::ProcessAndPaint(w);
    QList<std::function<void()>> orders;
    for (int o = 1; o <= w->CBidx->count(); ++o)
        orders << [w, o] { PickOrder(w, o % w->CBidx->count()); };
    const auto recorded = bench::StatementsOfClicks(w, orders);
    bench::RunBareClicks(st, recorded);
}

// The search of a document list typed key by key: the list in the client order, the cursor on
// the first document whose client begins with the text (the client of the document three
// quarters down the list), the paint.
QString TypedClient(TListWindow* w) {
    QStringList clients;
    TDataSet ds;
    if (!OpenQuery(ds, w->Model->Sql(), w->Model->Params())) std::abort();
    for (; !ds.Eof(); ds.Next()) clients << ds.Str("Alias");
    return clients.isEmpty() ? QString() : clients[clients.size() * 3 / 4];
}
template <class Window>
void ByClient(Window* w) {
    w->Esz->clear();
    if (w->CBidx->currentIndex() != 2) PickOrder(w, 2);
    w->SelectRow(0);
    bench::ProcessAndPaint(w);
}
template <class Window>
void ClickKeystroke(benchmark::State& st) {
    Window* w = Shown<Window>();
    ByClient(w);
    bench::RunTypedKeys(
        st, w, w->Esz, TypedClient(w), [w] { ByClient(w); }, [w] { return w->RowText("Alias"); },
        [w] { return w->CurrentRow(); });
    w->Esz->clear();
    PickOrder(w, 0);
    bench::ProcessAndPaint(w);
}
template <class Window>
void BareKeystroke(benchmark::State& st) {
    Window* w = Shown<Window>();
    ByClient(w);
    bench::RunBareTypedKeys(st, w, w->Esz, TypedClient(w), [w] { ByClient(w); });
    w->Esz->clear();
    PickOrder(w, 0);
    bench::ProcessAndPaint(w);
}

#define TROVELA_DOC_LIST_CLICKS(Name, Window)                                                     \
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
    void BM_Click##Name##Order(benchmark::State& st) { ClickOrder<Window>(st); }                  \
    BENCHMARK(BM_Click##Name##Order)->Unit(benchmark::kMillisecond)->UseRealTime();               \
    void BM_Bare##Name##Order(benchmark::State& st) { BareOrder<Window>(st); }                    \
    BENCHMARK(BM_Bare##Name##Order)->Unit(benchmark::kMillisecond)->UseRealTime();

#define TROVELA_DOC_LIST_SEARCH(Name, Window)                                                     \
    void BM_Click##Name##Keystroke(benchmark::State& st) { ClickKeystroke<Window>(st); }          \
    BENCHMARK(BM_Click##Name##Keystroke)->Unit(benchmark::kMillisecond)->UseManualTime();         \
    void BM_Bare##Name##Keystroke(benchmark::State& st) { BareKeystroke<Window>(st); }            \
    BENCHMARK(BM_Bare##Name##Keystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_DOC_LIST_CLICKS(ProformaList, TFfakturyPro)
TROVELA_DOC_LIST_SEARCH(ProformaList, TFfakturyPro)
TROVELA_DOC_LIST_CLICKS(RecurringList, TFCyklF)
TROVELA_DOC_LIST_CLICKS(ReservationList, TFfakturyBu)
TROVELA_DOC_LIST_CLICKS(ExportList, TFfakturyEx)
TROVELA_DOC_LIST_SEARCH(ExportList, TFfakturyEx)

// The definitions' detail tab switched between their lines and the invoices issued from them
// (of the two months before and the month after today): the page's rows read, the paint.
void BM_ClickRecurringListTab(benchmark::State& st) {
    TFCyklF* w = Shown<TFCyklF>();
    for (auto _ : st) {
        w->PageC->setCurrentIndex(1 - w->PageC->currentIndex());
        bench::ProcessAndPaint(w);
    }
    w->PageC->setCurrentIndex(0);
    bench::ProcessAndPaint(w);
}
BENCHMARK(BM_ClickRecurringListTab)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareRecurringListTab(benchmark::State& st) {
    TFCyklF* w = Shown<TFCyklF>();
    w->PageC->setCurrentIndex(0);
    bench::ProcessAndPaint(w);
    const auto recorded = bench::StatementsOfClicks(
        w, {[w] { w->PageC->setCurrentIndex(1); }, [w] { w->PageC->setCurrentIndex(0); }});
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareRecurringListTab)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cursor one row down on the issued invoices' tab: the invoices of each definition read.
void BM_ClickRecurringListIssuedCursorDown(benchmark::State& st) {
    TFCyklF* w = Shown<TFCyklF>();
    w->PageC->setCurrentIndex(1);
    bench::RunCursorMoves(st, w, w->DBG);
    w->PageC->setCurrentIndex(0);
}
BENCHMARK(BM_ClickRecurringListIssuedCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareRecurringListIssuedCursorDown(benchmark::State& st) {
    TFCyklF* w = Shown<TFCyklF>();
    w->PageC->setCurrentIndex(1);
    bench::RunBareCursorMoves(st, w, w->DBG);
    w->PageC->setCurrentIndex(0);
}
BENCHMARK(BM_BareRecurringListIssuedCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
