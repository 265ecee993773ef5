// The receivables' lists as the user clicks them, on a real firm's data set (TROVELA_BENCH_SCALE
// shrinks it) with a year of each kind added to the benchmark's own copy: the settlements with
// customers over the year's 200,000 sales documents and with suppliers over 20,000 purchases from
// 2,000 of the clients, the compensations (5,000, each settling three documents, among the
// payments of the paid invoices), the payment demands (5,000) and the interest notes (3,000), each
// letter of three invoices. Each click is timed from the event to the painted window: the opening
// (and the run's first, the window made too), the cursor one row down, a change of the order and
// a search typed key by key; each beside the statements it ran, bare.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "receivables/CompensationScreens.h"
#include "receivables/LetterScreens.h"
#include "receivables/SettlementScreens.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

void Exec(const QString& sql, const QVariantList& params = {}) {
    if (!ExecSql(sql, params)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(LastExecError));
        std::abort();
    }
}

// The firm's copy with: a payment of every paid sales document (the bank's, on its issue date);
// every tenth client a supplier too, its purchases those of a tenth of the sales documents, half
// of them paid; the compensations of the year, each of a client's two sales documents and one
// purchase, with its three allocations; the year's demands and notes, each of three of the
// client's invoices, dated over the year up to today.
class ReceivablesFirm {
  public:
    ReceivablesFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        SetUiBackend(std::make_unique<bench::TNobodyUi>());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        const QString f = Tab("faktury"), k = Tab("klienci"), z = Tab("zakupy"), p = Tab("platn"),
                      py = Tab("platny"), w = Tab("wind");
        const QString n = "CAST(substr(ID, 3) AS INTEGER)";
        Transaction tx;
        Exec("INSERT INTO " + p +
             " (ID, KB, Ki, Rej, Rok, Mc, Nr, NrR, Alias, IDk, RFp, IDd, RejD, Wart, Data, Tytul, "
             "UZ, Akt, Anul, Wers) SELECT 'PB' || ID, 'B', 'p', 'WB', Rok, Mc, Nr, 'WB/' || Nr || "
             "'/' || Mc, Alias, IDk, 'S', ID, NrR, Zap, DWy, 'Zapłata za ' || NrR, 'bench', 'T', "
             "'N', 0 FROM " + f + " WHERE Zap > 0");
        Exec("UPDATE " + k + " SET Rodz = 'd' WHERE CAST(substr(ID, 3) AS INTEGER) % 10 = 0");
        Exec("INSERT INTO " + z +
             " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Fak, Dwy, Dfa, Tpl, Wart, Zap, Wal, Alias, IDk, "
             "UZ, Akt, Anul, Wers) SELECT 'Z' || f.ID, 'VAT', 'FZ', f.Nr, f.Rok, f.Mc, 'FZ/' || "
             "f.Nr || '/' || f.Mc, 'F/' || f.Nr || '/' || f.Mc, f.DWy, f.DWy, f.Tpl, f.Wart, "
             "CASE WHEN f.Nr % 2 = 0 THEN f.Wart ELSE 0 END, 'PLN', k.Alias, k.ID, 'bench', 'T', "
             "'N', 0 FROM " + f + " f JOIN " + k + " k ON k.ID = 'K.' || ((CAST(substr(f.ID, 3) "
             "AS INTEGER) / 10 * 10) % " + QString::number(scale_.clients) + ") WHERE CAST(substr(f.ID,"
             " 3) AS INTEGER) % 10 = 7");
        compensations = std::max(50, scale_.documents / 40);
        demands = std::max(50, scale_.documents / 40);
        notes = std::max(30, scale_.documents * 3 / 200);
        const QDate today = QDate::currentDate();
        const QDate yearStart(today.year(), 1, 1);
        const int days = std::max<qint64>(1, yearStart.daysTo(today) + 1);
        QSqlQuery comp(DM1->Db()), alloc(DM1->Db()), letter(DM1->Db()), line(DM1->Db());
        comp.prepare("INSERT INTO " + p +
                     " (ID, KB, Ki, Rej, Rok, Mc, Nr, NrR, RapK, Alias, IDk, Nazw, RFp, Wart, "
                     "Data, Tytul, Opis, UZ, Akt, Anul, Wers) VALUES (?, 'M', 'x', 'KOMP', ?, ?, "
                     "?, ?, 'KOMP/1', ?, ?, ?, 'M', ?, ?, 'Kompensata należności i zobowiązań', "
                     "'Kompensata wzajemnych rozrachunków', 'bench', 'T', 'N', 0)");
        alloc.prepare("INSERT INTO " + py +
                      " (ID, IDd, IDp, NrR, Data, Wart, Wal, RFp, RejD, Fak, UZ, Akt, Anul, Wers)"
                      " VALUES (?, ?, ?, ?, ?, ?, 'PLN', ?, ?, ?, 'bench', 'T', 'N', 0)");
        letter.prepare("INSERT INTO " + w +
                       " (ID, DoID, Ro, NrR, Rej, Rok, Nr, Data, IDk, Alias, Nazw, Mias, Ulic, "
                       "KodP, Wart, Zap, Ods, Wal, UZ, Akt, Anul, Wers) VALUES (?, 'x', ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, 'Warszawa', 'Długa 1', '00-001', ?, 0, ?, 'PLN', "
                       "'bench', 'T', 'N', 0)");
        line.prepare("INSERT INTO " + w +
                     " (ID, DoID, Ro, IDf, Fak, DFak, Tpl, Data, IDk, Alias, Wart, Zap, Ods, Dni, "
                     "Wal, UZ, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, "
                     "'PLN', 'bench', 'T', 'N', 0)");
        const QString year = QString::number(today.year());
        for (int c = 0; c < compensations; ++c) {
            const int client = (c * 7919) % scale_.clients;
            const QString id = QString("KM.%1").arg(c), nrR = QString("KOMP/%1/%2").arg(c + 1).arg(year);
            const QString date = yearStart.addDays(c * days / compensations).toString("yyyyMMdd");
            const QString alias = QString("KLIENT%1").arg(client);
            bench::ExecPreparedOrAbort(comp, {id, year, date.mid(4, 2), c + 1, nrR, alias,
                                              QString("K.%1").arg(client),
                                              QString("Firma Handlowa %1 Sp. z o.o.").arg(client),
                                              300 + c % 700, date});
            for (int a = 0; a < 3; ++a)
                bench::ExecPreparedOrAbort(
                    alloc, {QString("KMA.%1.%2").arg(c).arg(a), QString("F.%1").arg(c * 3 + a), id,
                            nrR, date, 100 + (c + a) % 300, a == 2 ? "Z" : "S",
                            QString("FV/%1/%2").arg(c * 3 + a + 1).arg(year),
                            QString("F/%1/%2").arg(c + a + 1).arg(year)});
        }
        // Demands ("1", "2", "3" their grade) and notes ("n"), numbered in their registers.
        for (int l = 0; l < demands + notes; ++l) {
            const bool note = l >= demands;
            const int nr = note ? l - demands + 1 : l + 1;
            const int count = note ? notes : demands;
            const QString ro = note ? "n" : QString::number(1 + l % 3);
            const int client = (l * 4027) % scale_.clients;
            const QString alias = QString("KLIENT%1").arg(client), idk = QString("K.%1").arg(client);
            const QDate day = yearStart.addDays((nr - 1) * days / count);
            const QString date = day.toString("yyyyMMdd");
            const QString id = QString("WZ.%1").arg(l);
            double value = 0, interest = 0;
            for (int i = 0; i < 3; ++i) {
                const double v = 200 + (l * 7 + i * 13) % 900, o = v * 0.02;
                value += v;
                interest += o;
                const QDate issued = day.addDays(-60 - i * 10);
                bench::ExecPreparedOrAbort(
                    line, {QString("WZL.%1.%2").arg(l).arg(i), id, ro,
                           QString("F.%1").arg((l * 3 + i) % scale_.documents),
                           QString("FV/%1/%2").arg(l * 3 + i + 1).arg(year),
                           issued.toString("yyyyMMdd"), issued.addDays(14).toString("yyyyMMdd"),
                           date, idk, alias, v, o, 46 - i * 10});
            }
            const QString rej = note ? "NO" : "WZ";
            bench::ExecPreparedOrAbort(
                letter, {id, ro, QString("%1/%2/%3").arg(rej).arg(nr).arg(year), rej, year, nr,
                         date, idk, alias, QString("Firma Handlowa %1 Sp. z o.o.").arg(client),
                         value, interest});
        }
        if (!tx.Commit()) std::abort();
        Exec("ANALYZE");
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
    }
    ~ReceivablesFirm() {
        DestroyForms();
        dane = nullptr;
        session_.reset();
        Fkontrol = nullptr;
        kontrol_.reset();
        dm_.Close();
        if (DM1 == &dm_) DM1 = nullptr;
    }
    int compensations = 0, demands = 0, notes = 0;

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

ReceivablesFirm& Firm() {
    static ReceivablesFirm* firm = [] {
        auto* f = new ReceivablesFirm;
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

// The cursor one row down (and back up at the end of the page): the row's details below it (the
// client's documents, the compensation's allocations, the letter's invoices), the paint.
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

// The search typed key by key in its order, the cursor on the first row whose column begins with
// the text (that of the row three quarters down the list), the paint: the settlements and the
// interest notes by the client, the demands by their number (their "Klienta" order). The
// settlements search when the pause after the key ends: the pause is left out.
void NoPause(TSettlementScreen* w) { w->SearchDelayMs = 0; }
void NoPause(TLetterList*) {}
struct TSearch {
    int order;
    const char* field;
};
TSearch SearchOf(const TSettlementScreen*) { return {0, "Alias"}; }
TSearch SearchOf(const TFwezw*) { return {1, "NrR"}; }
TSearch SearchOf(const TFno*) { return {2, "Alias"}; }

template <class Window>
QString Reached(Window* w) {
    return w->CurrentRow() < 0 ? QString() : w->Model->Row(w->CurrentRow()).Str(SearchOf(w).field);
}
// The column of the list's row three quarters down.
template <class Window>
QString Typed(Window* w) {
    QStringList values;
    TDataSet ds;
    if (!OpenQuery(ds, w->Model->Sql(), w->Model->Params())) std::abort();
    for (; !ds.Eof(); ds.Next()) values << ds.Str(SearchOf(w).field);
    return values.isEmpty() ? QString() : values[values.size() * 3 / 4];
}
template <class Window>
void InSearchOrder(Window* w) {
    w->Esz->clear();
    if (w->CBidx->currentIndex() != SearchOf(w).order) PickOrder(w, SearchOf(w).order);
    w->SelectRow(0);
    bench::ProcessAndPaint(w);
}
template <class Window>
void ClickKeystroke(benchmark::State& st) {
    Window* w = Shown<Window>();
    NoPause(w);
    InSearchOrder(w);
    bench::RunTypedKeys(
        st, w, w->Esz, Typed(w), [w] { InSearchOrder(w); }, [w] { return Reached(w); },
        [w] { return w->CurrentRow(); });
    w->Esz->clear();
    PickOrder(w, 0);
    bench::ProcessAndPaint(w);
}
template <class Window>
void BareKeystroke(benchmark::State& st) {
    Window* w = Shown<Window>();
    NoPause(w);
    InSearchOrder(w);
    bench::RunBareTypedKeys(st, w, w->Esz, Typed(w), [w] { InSearchOrder(w); });
    w->Esz->clear();
    PickOrder(w, 0);
    bench::ProcessAndPaint(w);
}

#define TROVELA_LIST_CLICKS(Name, Window)                                                         \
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
    BENCHMARK(BM_Bare##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

#define TROVELA_LIST_ORDERS(Name, Window)                                                         \
    void BM_Click##Name##Order(benchmark::State& st) { ClickOrder<Window>(st); }                  \
    BENCHMARK(BM_Click##Name##Order)->Unit(benchmark::kMillisecond)->UseRealTime();               \
    void BM_Bare##Name##Order(benchmark::State& st) { BareOrder<Window>(st); }                    \
    BENCHMARK(BM_Bare##Name##Order)->Unit(benchmark::kMillisecond)->UseRealTime();                \
    void BM_Click##Name##Keystroke(benchmark::State& st) { ClickKeystroke<Window>(st); }          \
    BENCHMARK(BM_Click##Name##Keystroke)->Unit(benchmark::kMillisecond)->UseManualTime();         \
    void BM_Bare##Name##Keystroke(benchmark::State& st) { BareKeystroke<Window>(st); }            \
    BENCHMARK(BM_Bare##Name##Keystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_LIST_CLICKS(SettlementList, TFRoz)
TROVELA_LIST_ORDERS(SettlementList, TFRoz)
TROVELA_LIST_CLICKS(SupplierSettlementList, TFRozD)
TROVELA_LIST_ORDERS(SupplierSettlementList, TFRozD)
TROVELA_LIST_CLICKS(CompensationList, TFRapM)
TROVELA_LIST_CLICKS(DemandList, TFwezw)
TROVELA_LIST_ORDERS(DemandList, TFwezw)
TROVELA_LIST_CLICKS(NoteList, TFno)
TROVELA_LIST_ORDERS(NoteList, TFno)

}  // namespace
}  // namespace trovela
