// The main window's desktop on the real firm's 200,000 documents of a year, each beside the bare
// statements it needs, measured in the same run: the counted due events of the start page, the
// month's sales chart, the easy list's first page with its totals, and the calendar week; and the
// user's clicks in the real main window from the event to the painted result, each beside the
// statements the click ran prepared once: the desktop refreshed (the start page's counts and the
// month's chart), the easy list's opening and the way back to the start page, a change of its
// period (each period, "Od początku" last), its overdue documents of the year and of the whole
// history, and its cursor, and the refresh and the whole history's list after another station's
// payment.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "shell/DesktopQueries.h"
#include "shell/Rights.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {


// The statements as plain prepared queries, every value of every row read.
void RunBare(const QList<TSqlJob>& jobs) {
    for (const TSqlJob& job : jobs) {
        if (job.sql.isEmpty()) continue;
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare(job.sql);
        for (const QVariant& v : job.params) q.addBindValue(v);
        q.exec();
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i) benchmark::DoNotOptimize(q.value(i));
    }
}

const QDate Today(2026, 12, 15);
const QDate Month(2026, 6, 1);

void BM_DesktopEvents(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TDesktopViewer viewer{Today, 5, "admin"};
    for (auto _ : st) {
        const auto rows = RunSqlJobs(DM1->Db().connectionName(), DesktopEventJobs(viewer));
        benchmark::DoNotOptimize(DesktopEventCountsFrom(rows, Today));
    }
}
BENCHMARK(BM_DesktopEvents)->Unit(benchmark::kMillisecond);

void BM_DesktopEventsBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const QList<TSqlJob> jobs = DesktopEventJobs({Today, 5, "admin"});
    for (auto _ : st) RunBare(jobs);
}
BENCHMARK(BM_DesktopEventsBare)->Unit(benchmark::kMillisecond);

void BM_SalesChart(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) {
        const auto rows = RunSqlJobs(DM1->Db().connectionName(), {SalesChartJob(Month)});
        benchmark::DoNotOptimize(SalesMonthFrom(rows.value(0)));
    }
}
BENCHMARK(BM_SalesChart)->Unit(benchmark::kMillisecond);

void BM_SalesChartBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    for (auto _ : st) RunBare({SalesChartJob(Month)});
}
BENCHMARK(BM_SalesChartBare)->Unit(benchmark::kMillisecond);

// The easy list of the whole year, as the "Od początku" period shows it: the first page, and the
// row count with the totals.
void BM_EasyListFirstPage(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TEasyListQuery q = EasyListQuery(0, 6, 0, Today);
    for (auto _ : st) {
        TSqlRowModel model;
        model.PageSize = 100;
        model.SetQuery(q.list, q.listParams);
        benchmark::DoNotOptimize(model.rowCount());
        RunSqlJobs(DM1->Db().connectionName(), {{q.summary, q.summaryParams}});
    }
}
BENCHMARK(BM_EasyListFirstPage)->Unit(benchmark::kMillisecond);

void BM_EasyListFirstPageBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const TEasyListQuery q = EasyListQuery(0, 6, 0, Today);
    QVariantList page = q.listParams;
    const QString paged = PagedSelect(q.list, DM1->Dialect(), 0, 100, page);
    for (auto _ : st) RunBare({{paged, page}, {q.summary, q.summaryParams}});
}
BENCHMARK(BM_EasyListFirstPageBare)->Unit(benchmark::kMillisecond);

void BM_CalendarWeek(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const QDate monday = WeekMonday(QDate(2026, 6, 10));
    for (auto _ : st) {
        const auto rows =
            RunSqlJobs(DM1->Db().connectionName(), CalendarWeekJobs(monday, {}, true));
        benchmark::DoNotOptimize(CalendarWeekTexts(monday, rows));
    }
}
BENCHMARK(BM_CalendarWeek)->Unit(benchmark::kMillisecond);

void BM_CalendarWeekBare(benchmark::State& st) {
    if (!bench::OpenBenchFirmOrSkip(st)) return;
    const QDate monday = WeekMonday(QDate(2026, 6, 10));
    const QList<TSqlJob> jobs = CalendarWeekJobs(monday, {}, true);
    for (auto _ : st) RunBare(jobs);
}
BENCHMARK(BM_CalendarWeekBare)->Unit(benchmark::kMillisecond);

// ---- The main window's clicks --------------------------------------------------------------------

// The data set copied to a private file (the desktop's refresh gives the receipt links left NULL
// the empty text) with the history the start page counts besides the sales documents: purchases
// made from every tenth document (a third of them unpaid) and customer orders from every fourth
// (a quarter of them in progress); a session of the firm, nobody at the screen, and the main
// window made once, shown and activated as after a start without a log-in.
class DesktopFirm {
  public:
    DesktopFirm() {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        SetUiBackend(std::make_unique<bench::TNobodyUi>());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        const QString f = Tab("faktury");
        ExecSql("INSERT INTO " + Tab("zakupy") +
                " (ID, Wart, Zap, Tpl, Alias, Fak, Rej, Nr, Rok, Mc, Dwy, Akt, Anul, Wers) SELECT "
                "'Z' || ID, Wart, Zap, Tpl, Alias, NrR, 'ZAK', Nr, Rok, Mc, DWy, 'T', 'N', 0 FROM " +
                f + " WHERE (CAST(substr(ID, 3) AS INTEGER) % 10) = 0");
        ExecSql("INSERT INTO " + Tab("zams") +
                " (ID, Ro, Stan, Rej, NrR, Nr, Rok, Mc, DWy, Data, Alias, IDk, Wart, Zap, Akt, "
                "Anul, Wers) SELECT 'O' || ID, 'z', 1 + (Nr % 4), 'ZAS', 'ZAS/' || Nr || '/' || "
                "Mc, Nr, Rok, Mc, DWy, DWy, Alias, IDk, Wart, Zap, 'T', 'N', 0 FROM " +
                f + " WHERE (CAST(substr(ID, 3) AS INTEGER) % 4) = 1");
        RunSqlJobs(DM1->Db().connectionName(), {NormaliseReceiptLinksJob()});
        ExecSql("ANALYZE");
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        NoLogin = "T";
        CurrentUserAlias = "admin";
        CurrentUserLevel = 5;
        GrantAllRights();
        window_ = std::make_unique<TFOS>();
        window_->WelcomeAllowed = false;
        window_->show();
        window_->Activated = true;
        window_->WaitForDesktop();
        bench::ProcessAndPaint(window_.get());
        window_->WaitForDesktop();
    }
    ~DesktopFirm() {
        window_.reset();
        dane = nullptr;
        session_.reset();
        Fkontrol = nullptr;
        dm_.Close();
        DM1 = nullptr;
    }
    // The firm as the window's: the benchmarks of the routines above open the shared data set.
    TFOS& Window() {
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        return *window_;
    }

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
    std::unique_ptr<TFOS> window_;
};

TFOS& Desktop() {
    static DesktopFirm* firm = [] {
        auto* f = new DesktopFirm;
        bench::AtBenchEnd([f] { delete f; });
        return f;
    }();
    return firm->Window();
}

// The statements of the desktop's batches (run off the window's thread, not recorded), as a
// click's bare statements.
QList<TRecordedStatement> Recorded(const QList<TSqlJob>& jobs) {
    QList<TRecordedStatement> out;
    for (const TSqlJob& j : jobs)
        if (!j.sql.isEmpty()) out << TRecordedStatement{j.sql, j.params};
    return out;
}

// The desktop refreshed as after a new document or a return to the window: the due events
// recounted and the month's chart read, the counts and the chart painted.
void RefreshDesktopOf(TFOS& w) {
    w.RefreshDesktop();
    w.FillSalesChart();
    w.WaitForDesktop();
}

void BM_ClickDesktopRefresh(benchmark::State& st) {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.Tab1);
    bench::ProcessAndPaint(&w);
    bench::TStatementCount count;
    for (auto _ : st) {
        RefreshDesktopOf(w);
        bench::ProcessAndPaint(&w);
    }
    count.Report(st);
    st.counters["overdue_payments"] = w.DesktopEventCounts.overdue[EvCustomerPayments];
}
BENCHMARK(BM_ClickDesktopRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDesktopRefresh(benchmark::State& st) {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.Tab1);
    bench::ProcessAndPaint(&w);
    QList<QList<TRecordedStatement>> clicks =
        bench::StatementsOfClicks(&w, {[&w] { RefreshDesktopOf(w); }});
    const TDesktopViewer viewer{QDate::currentDate(), CurrentUserLevel, CurrentUserAlias};
    clicks[0] << Recorded(QList<TSqlJob>{NormaliseReceiptLinksJob()} + DesktopEventJobs(viewer, true) +
                          QList<TSqlJob>{SalesChartJob(w.DTm->date(), true)});
    bench::RunBareClicks(st, clicks);
}
BENCHMARK(BM_BareDesktopRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// A payment of a document of the middle of the year, written by another station's program (the
// document's days counted again at the next refresh), and taken back: each timed with the refresh
// that follows, on both sides.
void PayMidYearDocument(bool paid) {
    const QString id = QString("F.%1").arg(bench::BenchScale::FromEnv().documents / 2);
    ExecSql("UPDATE " + Tab("faktury") + " SET Zap = " + (paid ? "Wart" : "?") + " WHERE ID = ?",
            paid ? QVariantList{id} : QVariantList{0.0, id});
}

// The window's clicks after the payment and after its taking back, in turn: `then` after each.
void RunClicksAfterPayments(benchmark::State& st, TFOS& w, const std::function<void()>& then) {
    bench::TStatementCount count;
    bool paid = false;
    for (auto _ : st) {
        PayMidYearDocument(paid = !paid);
        then();
        bench::ProcessAndPaint(&w);
    }
    if (paid) PayMidYearDocument(false), then();
    count.Report(st);
}
// The statements of those two clicks, for their bare side.
QList<QList<TRecordedStatement>> StatementsAfterPayments(TFOS& w, const std::function<void()>& then) {
    return bench::StatementsOfClicks(&w, {[then] { PayMidYearDocument(true), then(); },
                                          [then] { PayMidYearDocument(false), then(); }});
}

// The chart as sales only (0: a payment changes no bar) or with its "Zapłaty" (1: the paid and
// unpaid bars of the document's day change), shown before the timing.
void ShowChartPayments(TFOS& w, benchmark::State& st) {
    w.CBpokzap->setChecked(st.range(0) == 1);
    RefreshDesktopOf(w);
    bench::ProcessAndPaint(&w);
    st.SetLabel(st.range(0) == 1 ? "Zaplaty" : "sales only");
}

void BM_ClickDesktopRefreshAfterPayment(benchmark::State& st) {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.Tab1);
    ShowChartPayments(w, st);
    RunClicksAfterPayments(st, w, [&w] { RefreshDesktopOf(w); });
    w.CBpokzap->setChecked(false);
}
BENCHMARK(BM_ClickDesktopRefreshAfterPayment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDesktopRefreshAfterPayment(benchmark::State& st) {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.Tab1);
    ShowChartPayments(w, st);
    QList<QList<TRecordedStatement>> clicks = StatementsAfterPayments(w, [&w] { RefreshDesktopOf(w); });
    const TDesktopViewer viewer{QDate::currentDate(), CurrentUserLevel, CurrentUserAlias};
    for (auto& c : clicks)
        c << Recorded(QList<TSqlJob>{NormaliseReceiptLinksJob()} + DesktopEventJobs(viewer, true) +
                      QList<TSqlJob>{SalesChartJob(w.DTm->date(), true)});
    bench::RunBareClicks(st, clicks);
    w.CBpokzap->setChecked(false);
    RefreshDesktopOf(w);
}
BENCHMARK(BM_BareDesktopRefreshAfterPayment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chart's own switches: "Zapłaty" ticked or cleared (0: every bar of both sets changes) and
// the month moved back and forth between the last two months of the year (1: the bars read for
// another month, of another count of days), timed to the painted chart.
void SwitchChart(TFOS& w, int what, bool there) {
    if (what == 0)
        w.CBpokzap->click();
    else
        w.DTm->setDate(QDate(2026, there ? 11 : 12, 15));
    w.WaitForDesktop();
}

// The start page in front, its chart of the year's last month, sales only, painted.
TFOS& ChartOfDecember() {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.Tab1);
    w.DTm->setDate(QDate(2026, 12, 15));
    w.CBpokzap->setChecked(false);
    RefreshDesktopOf(w);
    bench::ProcessAndPaint(&w);
    return w;
}

const char* ChartSwitchName(int what) { return what == 0 ? "Zaplaty" : "month"; }

void BM_ClickDesktopChartSwitch(benchmark::State& st) {
    TFOS& w = ChartOfDecember();
    const int what = int(st.range(0));
    bench::TStatementCount count;
    bool there = false;
    for (auto _ : st) {
        SwitchChart(w, what, there = !there);
        bench::ProcessAndPaint(&w);
    }
    if (there) SwitchChart(w, what, false);
    count.Report(st);
    st.SetLabel(ChartSwitchName(what));
}
BENCHMARK(BM_ClickDesktopChartSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDesktopChartSwitch(benchmark::State& st) {
    TFOS& w = ChartOfDecember();
    const int what = int(st.range(0));
    QList<QList<TRecordedStatement>> clicks = bench::StatementsOfClicks(
        &w, {[&w, what] { SwitchChart(w, what, true); }, [&w, what] { SwitchChart(w, what, false); }});
    clicks[0] << Recorded({SalesChartJob(QDate(2026, what == 0 ? 12 : 11, 15), true)});
    clicks[1] << Recorded({SalesChartJob(QDate(2026, 12, 15), true)});
    bench::RunBareClicks(st, clicks);
    st.SetLabel(ChartSwitchName(what));
}
BENCHMARK(BM_BareDesktopChartSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The easy list's period chosen in its drop-down (0 "Dzisiaj" ... 6 "Od początku").
void ChoosePeriod(TFOS& w, int period) {
    w.CBok->setCurrentIndex(period);
    emit w.CBok->activated(period);
}

const char* PeriodName(int period) {
    static const char* names[] = {"Dzisiaj", "Wczoraj", "1 tydzien", "Ostatnie 30 dni",
                                  "W tym miesiacu", "W tym roku", "Od poczatku"};
    return names[std::clamp(period, 0, 6)];
}

// A tab of the window chosen from another (`from`, shown and painted before each round, the way
// there not the click's: manual time), timed from the tab's change to the painted page.
void RunTabChoices(benchmark::State& st, TFOS& w, QWidget* from, QWidget* to) {
    w.PageC->setCurrentWidget(from);
    bench::ProcessAndPaint(&w);
    bench::TStatementCount count;
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        w.PageC->setCurrentWidget(to);
        bench::ProcessAndPaint(&w);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        count.Pause();
        w.PageC->setCurrentWidget(from);
        bench::ProcessAndPaint(&w);
        count.Resume();
    }
    count.Report(st);
}

// The statements of that choice, for its bare side.
void RunBareTabChoice(benchmark::State& st, TFOS& w, QWidget* from, QWidget* to) {
    w.PageC->setCurrentWidget(from);
    bench::ProcessAndPaint(&w);
    const auto clicks = bench::StatementsOfClicks(&w, {[&w, to] { w.PageC->setCurrentWidget(to); }});
    w.PageC->setCurrentWidget(from);
    bench::RunBareClicks(st, clicks);
}

// The easy tab opened from the start page with the list's period as the range says: timed from
// the tab's change to the painted list with its totals.
void BM_ClickEasyListOpen(benchmark::State& st) {
    TFOS& w = Desktop();
    w.CBok->setCurrentIndex(int(st.range(0)));
    RunTabChoices(st, w, w.Tab1, w.TabLAT);
    st.counters["documents"] = w.Stil->text().toDouble();
    st.SetLabel(PeriodName(int(st.range(0))));
}
BENCHMARK(BM_ClickEasyListOpen)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareEasyListOpen(benchmark::State& st) {
    TFOS& w = Desktop();
    w.CBok->setCurrentIndex(int(st.range(0)));
    RunBareTabChoice(st, w, w.Tab1, w.TabLAT);
    st.SetLabel(PeriodName(int(st.range(0))));
}
BENCHMARK(BM_BareEasyListOpen)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start page chosen again from the easy tab (the whole history listed there): timed from the
// tab's change to the painted page with its counts and its chart.
void BM_ClickDesktopReturn(benchmark::State& st) {
    TFOS& w = Desktop();
    w.CBok->setCurrentIndex(6);
    RunTabChoices(st, w, w.TabLAT, w.Tab1);
}
BENCHMARK(BM_ClickDesktopReturn)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareDesktopReturn(benchmark::State& st) {
    TFOS& w = Desktop();
    w.CBok->setCurrentIndex(6);
    RunBareTabChoice(st, w, w.TabLAT, w.Tab1);
}
BENCHMARK(BM_BareDesktopReturn)->Unit(benchmark::kMillisecond)->UseRealTime();

// A period chosen in the easy list's drop-down: the list, its count and its totals read again
// and painted.
void BM_ClickEasyListPeriod(benchmark::State& st) {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.TabLAT);
    bench::ProcessAndPaint(&w);
    const int period = int(st.range(0));
    bench::TStatementCount count;
    for (auto _ : st) {
        ChoosePeriod(w, period);
        bench::ProcessAndPaint(&w);
    }
    count.Report(st);
    st.counters["documents"] = w.Stil->text().toDouble();
    st.SetLabel(PeriodName(period));
}
BENCHMARK(BM_ClickEasyListPeriod)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareEasyListPeriod(benchmark::State& st) {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.TabLAT);
    bench::ProcessAndPaint(&w);
    const int period = int(st.range(0));
    bench::RunBareClicks(st, bench::StatementsOfClicks(&w, {[&w, period] { ChoosePeriod(w, period); }}));
    st.SetLabel(PeriodName(period));
}
BENCHMARK(BM_BareEasyListPeriod)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The easy list's overdue documents ("Przeterminowane" in "Stan zapłat") of a period (5 "W tym
// roku", 6 "Od początku"), chosen again and again: the list, its count and the period's totals
// read and painted; the state back to every document after.
void ChooseOverdue(TFOS& w) {
    w.CBzap->setCurrentIndex(3);
    emit w.CBzap->activated(3);
}

void BM_ClickEasyListOverdue(benchmark::State& st) {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.TabLAT);
    ChoosePeriod(w, int(st.range(0)));
    bench::ProcessAndPaint(&w);
    bench::TStatementCount count;
    for (auto _ : st) {
        ChooseOverdue(w);
        bench::ProcessAndPaint(&w);
    }
    count.Report(st);
    st.counters["documents"] = w.Stil->text().toDouble();
    st.counters["rows"] = double(w.SGlModel->rowCount());
    st.SetLabel(PeriodName(int(st.range(0))));
    w.CBzap->setCurrentIndex(0);
    ChoosePeriod(w, 6);
}
BENCHMARK(BM_ClickEasyListOverdue)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareEasyListOverdue(benchmark::State& st) {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.TabLAT);
    ChoosePeriod(w, int(st.range(0)));
    bench::ProcessAndPaint(&w);
    bench::RunBareClicks(st, bench::StatementsOfClicks(&w, {[&w] { ChooseOverdue(w); }}));
    st.SetLabel(PeriodName(int(st.range(0))));
    w.CBzap->setCurrentIndex(0);
    ChoosePeriod(w, 6);
}
BENCHMARK(BM_BareEasyListOverdue)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The easy tab in front with the whole history listed.
TFOS& EasyListOfTheHistory() {
    TFOS& w = Desktop();
    w.PageC->setCurrentWidget(w.TabLAT);
    ChoosePeriod(w, 6);
    bench::ProcessAndPaint(&w);
    return w;
}

// The whole history's list read again after the payment above, and after its taking back.
void BM_ClickEasyListAfterPayment(benchmark::State& st) {
    TFOS& w = EasyListOfTheHistory();
    RunClicksAfterPayments(st, w, [&w] { ChoosePeriod(w, 6); });
    st.counters["documents"] = w.Stil->text().toDouble();
}
BENCHMARK(BM_ClickEasyListAfterPayment)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareEasyListAfterPayment(benchmark::State& st) {
    TFOS& w = EasyListOfTheHistory();
    bench::RunBareClicks(st, StatementsAfterPayments(w, [&w] { ChoosePeriod(w, 6); }));
    ChoosePeriod(w, 6);
}
BENCHMARK(BM_BareEasyListAfterPayment)->Unit(benchmark::kMillisecond)->UseRealTime();

// The easy list's cursor one row down (back up after 150 rows) on the whole history.
void BM_ClickEasyListCursor(benchmark::State& st) {
    TFOS& w = EasyListOfTheHistory();
    bench::TStatementCount count;
    bench::RunCursorMoves(st, &w, w.SGl);
    count.Report(st);
}
BENCHMARK(BM_ClickEasyListCursor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareEasyListCursor(benchmark::State& st) {
    TFOS& w = EasyListOfTheHistory();
    bench::RunBareCursorMoves(st, &w, w.SGl);
}
BENCHMARK(BM_BareEasyListCursor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
