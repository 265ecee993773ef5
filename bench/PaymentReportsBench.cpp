// The report lists of the cash desk, the bank and the payment cards ("Raporty Kasowe" TFRapK,
// "Raporty Bankowe" TFRapB, "Raporty Kart Płatniczych" TFRapV) and the issued transfers list
// ("Przelewy" TFprzel) on a year of an office's work (TROVELA_BENCH_SCALE shrinks or grows the
// payments of a day and the transfers): a cash report every day with its KP and KW payments, a
// bank statement every working day with its BP and BW payments, a card report every day with its
// VP payments (every 25th of them entered outside the reports), and a year of printed transfers
// kept in their history.
//
// The user's clicks, each timed by the wall clock from the event (the show, the key) to the
// painted window, beside the statements the click ran prepared once: the window opened again (its
// reports, the current report's payments, the register's current report, the paint, the
// caption's count), its first opening of the run (the window made as well), the cursor one row
// down (the next report's payments); for the bank and card lists also their tabs, and the bank
// report editor's count of a statement; for the transfers each search column's text typed key by
// key and a change of the order.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "payments/TFRapK.h"
#include "payments/TFprzel.h"

namespace trovela {
namespace {

// The firm's own name on the transfers into its account and from it.
constexpr const char* kFirmName = "Trovela Bench Sp. z o.o.";

// The data set copied to a private file with the year's reports and payments of the three
// channels and the transfers; a session of the firm (its registers, as the lists' register
// combos read them), nobody at the screen.
class ReportsFirm {
  public:
    ReportsFirm() : scale_(bench::BenchScale::FromEnv()) {
        const double share = double(scale_.documents) / 200000.0;
        perDay_ = qMax(2, int(40 * share));
        transfers_ = qMax(300, int(20000 * share));
        Seed();
        copy_.StartSession();
    }
    qint64 payments = 0;
    int transfers() const { return transfers_; }
    int clients() const { return scale_.clients; }
    // A client's name as the transfers carry it.
    static QString ClientName(int i) { return QString("Firma Handlowa %1 Sp. z o.o.").arg(i); }
    // The client of the transfer.
    int TransferClient(int i) const { return int((qint64(i) * 7919) % scale_.clients); }
    // The transfer's day: the year up to today, the newest last.
    QDate TransferDay(int i) const {
        const QDate today = QDate::currentDate();
        return today.addDays(-364 + qint64(i) * 365 / transfers_);
    }

  private:
    void Seed() {
        QSqlDatabase db = DM1->Db();
        db.transaction();
        QSqlQuery reg(db), rap(db), pay(db), przel(db);
        reg.prepare(
            "INSERT INTO firmadefs (ID, Pole, Pole2, Nazw, Nazw2, Nazw3, N1, Akt, Anul, Wers) "
            "VALUES (?, 'RF', 'N', ?, ?, '', 0, 'T', 'N', 0)");
        for (const char* kind : {"RK", "RB", "RV", "KP", "KW", "BP", "BW", "VP"})
            bench::ExecPreparedOrAbort(reg, {QString("RF.") + kind, QString(kind), QString(kind)});
        rap.prepare(
            "INSERT INTO firmarapkb (ID, KB, NrR, Rej, Nr, Rok, Mc, Data, DataK, Wsk, Str1, Sp, "
            "Wp, Wy, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'T', 'N', "
            "0)");
        pay.prepare(
            "INSERT INTO firmaplatn (ID, KB, Ki, WP, NrR, Rej, Rok, Mc, Nr, RapK, Data, IDk, "
            "Alias, RFp, IDd, RejD, Fak, Wart, Wal, Tytul, Opis, Akt, Anul, Wers) VALUES (?, ?, "
            "?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SP', ?, ?, ?, ?, 'PLN', ?, '', 'T', 'N', 0)");
        const QDate today = QDate::currentDate();
        const QDate first = today.addDays(-364);
        int client = 0;
        for (const char* channel : {"K", "B", "V"}) {
            const QString kb = channel;
            const QString rej = "R" + kb;
            int report = 0, year = first.year();
            QHash<QString, int> numbers;  // the payment register's number in the year
            double balance = 0;
            for (QDate d = first; d <= today; d = d.addDays(1)) {
                // The bank's statements come on working days.
                if (kb == "B" && d.dayOfWeek() > 5) continue;
                if (d.year() != year) {
                    year = d.year();
                    report = 0;
                    numbers.clear();
                }
                const QString nrR = QString("%1/%2/%3").arg(rej).arg(++report).arg(year);
                double in = 0, out = 0;
                for (int k = 0; k < perDay_; ++k) {
                    // Card payments are all receipts; the desk and the bank pay out every third.
                    const bool receipt = kb == "V" || k % 3 != 2;
                    const QString kind = kb + (receipt ? "P" : "W");
                    const int nr = ++numbers[kind];
                    const double amount = 50.0 + (client * 37) % 950;
                    (receipt ? in : out) += amount;
                    const int c = client++ % scale_.clients;
                    const QString id = QString("%1.%2.%3").arg(kind).arg(year).arg(nr);
                    // Every 25th payment was entered outside the reports (no report's number).
                    const QString rapK = payments % 25 == 24 ? QString("") : nrR;
                    bench::ExecPreparedOrAbort(
                        pay, {id, kb, QString(receipt ? "i" : "o"),
                              QString("%1/%2/%3").arg(kind).arg(nr).arg(year), kind,
                              QString::number(year), d.toString("MM"), nr, rapK,
                              d.toString("yyyyMMdd"), QString("K.%1").arg(c),
                              QString("KLIENT%1").arg(c), "D." + id, "FV/" + id, "FV/" + id,
                              amount, QString("zapłata za FV/%1").arg(id)});
                    ++payments;
                }
                const bool last = d == today;
                bench::ExecPreparedOrAbort(
                    rap, {QString("RAP.%1.%2").arg(nrR), kb, nrR, rej, report,
                          QString::number(year), d.toString("MM"), d.toString("yyyyMMdd"),
                          d.toString("yyyyMMdd"),
                          kb == "K" ? QString(last ? "o" : "z") : QString::number(report),
                          kb == "B" ? QString("PL 10 1000 2000") : QString(), balance, in, out});
                balance += in - out;
            }
        }
        przel.prepare(
            "INSERT INTO firmaprzelewy (ID, Kier, Typ, Data, O1, O2, Ko, Wart, Z1, Z2, Kz, Tyt, "
            "Tyt2, Wal, UZ, Akt, Anul, Wers, IDk, Alias) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, '', 'PLN', 'bench', 'T', 'N', 0, ?, ?)");
        for (int i = 0; i < transfers_; ++i) {
            const int c = TransferClient(i);
            // Every fourth transfer is a client's payment into the firm's account; every tenth a
            // cash deposit.
            const bool in = i % 4 == 0;
            const QString clientName = ClientName(c), clientAccount = QString("PL 20 %1").arg(c);
            const QString firmAccount = "PL 10 1000 2000";
            bench::ExecPreparedOrAbort(
                przel, {QString("PRZ.%1").arg(i), QString(in ? "i" : "o"),
                        QString(i % 10 == 3 ? "G" : "P"), TransferDay(i).toString("yyyyMMdd"),
                        in ? QString(kFirmName) : clientName, QString("Długa 1 00-001 Warszawa"),
                        in ? firmAccount : clientAccount, 100.0 + (i * 13) % 9000,
                        in ? clientName : QString(kFirmName), QString("Polna 2 00-002 Warszawa"),
                        in ? clientAccount : firmAccount,
                        QString("Zapłata za FV/%1/%2").arg(i + 1).arg(TransferDay(i).year()),
                        QString("K.%1").arg(c), QString("KLIENT%1").arg(c)});
        }
        db.commit();
        QSqlQuery(db).exec("ANALYZE");
    }

    bench::TBenchFirmCopy copy_;
    bench::BenchScale scale_;
    int perDay_ = 2;
    int transfers_ = 300;
};

ReportsFirm& Firm() {
    static ReportsFirm* firm = [] {
        auto* f = new ReportsFirm;
        bench::AtBenchEnd([f] { delete f; });
        return f;
    }();
    return *firm;
}

// The window of the kind for the click cases, made once for the run.
template <class Window>
Window* Shown() {
    Firm();
    return bench::KeptListWindow<Window>();
}

// The caption tells the count once the first page is painted: "Raport kasowy [365]".
QString CaptionFault(QWidget* w) {
    return w->windowTitle().contains('[') ? QString() : "the caption shows no count";
}

template <class Window>
void Reopen(Window* w) {
    w->setWindowTitle({});
    w->show();
}

// Opening the list again in the session: the window shown, its reports (or transfers), the
// current report's payments, the register's current report, the paint and the caption's count.
template <class Window>
void ClickOpen(benchmark::State& st) {
    Window* w = Shown<Window>();
    bench::RunCheckedWindowOpens(st, w, [w] { Reopen(w); }, CaptionFault);
    st.counters["rows"] = double(w->Model->rowCount());
    st.counters["payments"] = double(Firm().payments);
}

template <class Window>
void BareOpen(benchmark::State& st) {
    Window* w = Shown<Window>();
    w->hide();
    const auto recorded = bench::StatementsOfClicks(w, {[w] { Reopen(w); }});
    w->hide();
    bench::RunBareClicks(st, recorded);
}

// The first opening of the run: the window made as well, to the painted window with its count.
// Its closing is not the click's: the time is taken by hand from the making to the paint.
template <class Window>
void ClickFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunTimedFirstOpens(st, bench::NewShownWindow<Window>, CaptionFault);
}

template <class Window>
void BareFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunBareFirstOpens(st, bench::NewWindow<Window>);
}

// Each list's clicks; the cursor one row down (up again for as many rows at the page's end) is
// the key on the grid, the report's payments below it, the paint.
#define TROVELA_REPORT_LIST_CLICKS(Name, Window)                                                  \
    void BM_Click##Name##Open(benchmark::State& st) { ClickOpen<Window>(st); }                    \
    BENCHMARK(BM_Click##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                \
    void BM_Bare##Name##Open(benchmark::State& st) { BareOpen<Window>(st); }                      \
    BENCHMARK(BM_Bare##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                 \
    void BM_Click##Name##FirstOpen(benchmark::State& st) { ClickFirstOpen<Window>(st); }          \
    BENCHMARK(BM_Click##Name##FirstOpen)->Unit(benchmark::kMillisecond)->UseManualTime();         \
    void BM_Bare##Name##FirstOpen(benchmark::State& st) { BareFirstOpen<Window>(st); }            \
    BENCHMARK(BM_Bare##Name##FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();            \
    void BM_Click##Name##CursorDown(benchmark::State& st) {                                       \
        bench::RunCursorMoves(st, Shown<Window>(), Shown<Window>()->DBG);                         \
    }                                                                                             \
    BENCHMARK(BM_Click##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();          \
    void BM_Bare##Name##CursorDown(benchmark::State& st) {                                        \
        bench::RunBareCursorMoves(st, Shown<Window>(), Shown<Window>()->DBG);                     \
    }                                                                                             \
    BENCHMARK(BM_Bare##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_REPORT_LIST_CLICKS(CashReports, TFRapK)
TROVELA_REPORT_LIST_CLICKS(BankReports, TFRapB)
TROVELA_REPORT_LIST_CLICKS(CardReports, TFRapV)
TROVELA_REPORT_LIST_CLICKS(Transfers, TFprzel)

// ---- the bank and card lists' tabs and a report's count -----------------------------------------

// The tab of the payments outside reports, then back to the first report's own, in turn: the
// tab's payments, the paint.
template <class Window>
QList<std::function<void()>> TabClicks(Window* w) {
    return {[w] { w->TabC->setCurrentIndex(1); }, [w] { w->TabC->setCurrentIndex(0); }};
}

template <class Window>
void ClickTab(benchmark::State& st) {
    Window* w = Shown<Window>();
    w->SelectRow(0);
    bench::ProcessAndPaint(w);
    const auto clicks = TabClicks(w);
    int i = 0;
    for (auto _ : st) {
        clicks[i++ % clicks.size()]();
        bench::ProcessAndPaint(w);
        benchmark::DoNotOptimize(w->Items->rowCount());
    }
    w->TabC->setCurrentIndex(0);
    bench::ProcessAndPaint(w);
    w->TabC->setCurrentIndex(1);
    st.counters["outside"] = double(w->Items->rowCount());
    w->TabC->setCurrentIndex(0);
}

template <class Window>
void BareTab(benchmark::State& st) {
    Window* w = Shown<Window>();
    w->SelectRow(0);
    bench::ProcessAndPaint(w);
    const auto recorded = bench::StatementsOfClicks(w, TabClicks(w));
    w->TabC->setCurrentIndex(0);
    bench::RunBareClicks(st, recorded);
}

#define TROVELA_REPORT_LIST_TABS(Name, Window)                                                    \
    void BM_Click##Name##Tab(benchmark::State& st) { ClickTab<Window>(st); }                      \
    BENCHMARK(BM_Click##Name##Tab)->Unit(benchmark::kMillisecond)->UseRealTime();                 \
    void BM_Bare##Name##Tab(benchmark::State& st) { BareTab<Window>(st); }                        \
    BENCHMARK(BM_Bare##Name##Tab)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_REPORT_LIST_TABS(BankReports, TFRapB)
TROVELA_REPORT_LIST_TABS(CardReports, TFRapV)

// "Sumuj pozycje" in the bank report editor opened on a statement of the middle of the year: the
// period's payments summed and attached to it, its payments outside the period released, the
// totals shown; the totals stand, so nothing of the report is written after the first count.
TFRapBAdd* CountedReport() {
    static TFRapBAdd* f = [] {
        Firm();
        auto* made = new TFRapBAdd;
        bench::AtBenchEnd([made] { delete made; });
        TDataSet ds;
        const QDate middle = QDate::currentDate().addDays(-180);
        if (!OpenQuery(ds,
                       "SELECT ID, NrR FROM " + Tab("rapkb") +
                           " WHERE KB = 'B' AND Data >= ? ORDER BY Data, ID",
                       {middle.toString("yyyyMMdd")}) ||
            ds.Eof()) {
            std::fprintf(stderr, "no bank report to count\n");
            std::abort();
        }
        made->OpenMode = "E";
        made->ReportID = ds.Str("ID");
        made->show();
        bench::ProcessAndPaint(made);
        made->BliczClick();
        return made;
    }();
    return f;
}

void BM_ClickBankReportCount(benchmark::State& st) {
    TFRapBAdd* f = CountedReport();
    for (auto _ : st) {
        f->Blicz->click();
        bench::ProcessAndPaint(f);
        benchmark::DoNotOptimize(f->STpz->text());
    }
}
BENCHMARK(BM_ClickBankReportCount)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareBankReportCount(benchmark::State& st) {
    TFRapBAdd* f = CountedReport();
    const auto recorded = bench::StatementsOfClicks(f, {[f] { f->Blicz->click(); }});
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareBankReportCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the transfers' search and order ----------------------------------------------------------

// The text typed for each search column of the transfers list ("Data", "Odbiorca",
// "Zleceniodawca", "Tytułem"): of transfers far down the list, the day, a client paid, a client
// who paid into the firm's account (every fourth transfer), the title.
QString TypedTransferText(int column) {
    const int far = Firm().transfers() * 7 / 10;
    switch (column) {
        case 0: return Firm().TransferDay(far).toString("yyyyMMdd");
        case 1: return ReportsFirm::ClientName(Firm().TransferClient(far / 4 * 4 + 1)).left(20);
        case 2: return ReportsFirm::ClientName(Firm().TransferClient(far / 4 * 4)).left(20);
        default: return QString("Zapłata za FV/%1/").arg(far + 1);
    }
}

// The list set to the search's column, the search box empty, the list painted as it opens.
void SetTransferOrder(TFprzel* w, int column) {
    w->Esz->clear();
    if (w->CBidx->currentIndex() != column) w->CBidx->setCurrentIndex(column);
    w->Refresh();
    bench::ProcessAndPaint(w);
}

// The column of the search the cursor stands on.
QString TransferColumnAtCursor(TFprzel* w, int column) {
    static const char* fields[] = {"Data", "O1", "Z1", "Tyt"};
    const int r = w->CurrentRow();
    return r < 0 ? QString() : w->Model->Row(r).Str(fields[column]);
}

// A key typed in the search box: the cursor moves to the first transfer of the list's order whose
// column begins with the text typed so far, the paint; the text typed anew from its start once
// typed whole (the box emptied and the list put as it opens outside the timed interval).
void ClickTransferKeystroke(benchmark::State& st, int column) {
    TFprzel* w = Shown<TFprzel>();
    SetTransferOrder(w, column);
    w->Esz->setFocus();
    bench::RunTypedKeys(
        st, w, w->Esz, TypedTransferText(column), [w, column] { SetTransferOrder(w, column); },
        [w, column] { return TransferColumnAtCursor(w, column); }, [w] { return w->CurrentRow(); });
    SetTransferOrder(w, 0);
}

void BareTransferKeystroke(benchmark::State& st, int column) {
    TFprzel* w = Shown<TFprzel>();
    SetTransferOrder(w, column);
    w->Esz->setFocus();
    bench::RunBareTypedKeys(st, w, w->Esz, TypedTransferText(column),
                            [w, column] { SetTransferOrder(w, column); });
    SetTransferOrder(w, 0);
}

#define TROVELA_TRANSFER_SEARCH(Name, column)                                                     \
    void BM_ClickTransfersKeystroke##Name(benchmark::State& st) {                                 \
        ClickTransferKeystroke(st, column);                                                       \
    }                                                                                             \
    BENCHMARK(BM_ClickTransfersKeystroke##Name)->Unit(benchmark::kMillisecond)->UseManualTime();  \
    void BM_BareTransfersKeystroke##Name(benchmark::State& st) {                                  \
        BareTransferKeystroke(st, column);                                                        \
    }                                                                                             \
    BENCHMARK(BM_BareTransfersKeystroke##Name)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_TRANSFER_SEARCH(Date, 0)
TROVELA_TRANSFER_SEARCH(Payee, 1)
TROVELA_TRANSFER_SEARCH(Payer, 2)
TROVELA_TRANSFER_SEARCH(Title, 3)

// A change of the order, round the five as the user chooses them: the order's first page, the
// paint, the caption's count.
void BM_ClickTransfersOrder(benchmark::State& st) {
    TFprzel* w = Shown<TFprzel>();
    SetTransferOrder(w, 0);
    int column = 0;
    for (auto _ : st) {
        column = (column + 1) % w->CBidx->count();
        w->CBidx->setCurrentIndex(column);
        bench::ProcessAndPaint(w);
        benchmark::DoNotOptimize(w->CurrentRow());
    }
    SetTransferOrder(w, 0);
}
BENCHMARK(BM_ClickTransfersOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTransfersOrder(benchmark::State& st) {
    TFprzel* w = Shown<TFprzel>();
    SetTransferOrder(w, 0);
    QList<std::function<void()>> orders;
    for (int c = 1; c <= w->CBidx->count(); ++c)
        orders << [w, c] { w->CBidx->setCurrentIndex(c % w->CBidx->count()); };
    const auto recorded = bench::StatementsOfClicks(w, orders);
    SetTransferOrder(w, 0);
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareTransfersOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
