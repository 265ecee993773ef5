// Start-up, typing in the lists and memory on a real firm's data set (50,000 goods in 3
// warehouses, 20,000 clients, 200,000 documents; TROVELA_BENCH_SCALE shrinks it), each beside its
// bare limit measured in the same run:
// - the session's loading before the main window shows, on the full data set beside the same on
//   an empty firm (the limit: the empty-database start);
// - a keystroke of a searching client list (its first page; the caption's count follows the
//   painted page) beside the bare SQL of the same page, and that count (capped) beside the bare
//   capped COUNT;
// - the peak memory of the process with the firm open, the session's lists read and the goods
//   register window open, scrolled, located far down and searched, and the same with the sales
//   register open and scrolled (the limit: 100 MB; no bare side).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "bench/FirmData.h"
#include "clients/ClientListQuery.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/System.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "goods/GoodsListQuery.h"
#include "goods/GoodsRegisterQuery.h"
#include "goods/Register.h"
#include "goods/TFtowar.h"
#include "sales/lists/TFfaktury.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/SessionLists.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

void OpenFirm() { bench::OpenBenchFirmOrAbort(); }

// An empty firm (the default one, with its dictionaries) in a database of its own.
TDM1* EmptyFirm() {
    static std::unique_ptr<QTemporaryDir> dir;
    static std::unique_ptr<TDM1> dm;
    if (dm) return dm.get();
    dir = std::make_unique<QTemporaryDir>();
    dm = std::make_unique<TDM1>();
    ConnectionSettings cs;
    cs.database = QDir(dir->path()).filePath("empty.db");
    TDM1* keep = DM1;
    if (!dm->Open(cs)) std::abort();
    DM1 = dm.get();
    if (!CreateDefaultFirm()) std::abort();
    DM1 = keep;
    bench::AtBenchEnd([] {
        if (dm) dm->Close();
        dm.reset();
        dir.reset();
    });
    return dm.get();
}

// The session's loading as start-up runs it before the main window shows; the client and goods
// lists it then reads in the background are waited for after the measured interval.
void RunSessionLoad(benchmark::State& st) {
    for (auto _ : st) {
        QElapsedTimer start;
        start.start();
        auto session = std::make_unique<Tdane>();
        session->LoadSession();
        st.SetIterationTime(double(start.nsecsElapsed()) / 1e9);
        WaitForSessionLists(*session);
        session.reset();  // its lists are freed after the measured interval
        malloc_trim(0);   // and the heap they leave is not the next start-up's to tidy
        // Every start-up begins with cold processor caches, as the program's own does: the full
        // firm's lists read in the background would otherwise leave the next one colder than
        // the empty firm's.
        static std::vector<char> flush(64 << 20);
        std::fill(flush.begin(), flush.end(), char(st.iterations()));
        benchmark::DoNotOptimize(flush.data());
    }
}

void BM_StartupSessionFull(benchmark::State& st) {
    OpenFirm();
    RunSessionLoad(st);
    st.SetLabel("full data set");
}
BENCHMARK(BM_StartupSessionFull)->Unit(benchmark::kMillisecond)->UseManualTime();

// The bare limit: the same loading on an empty firm.
void BM_StartupSessionEmpty(benchmark::State& st) {
    OpenFirm();
    TDM1* full = DM1;
    DM1 = EmptyFirm();
    SetSessionFirmPrefix("firma");
    RunSessionLoad(st);
    DM1 = full;
    st.SetLabel("empty firm (the limit)");
}
BENCHMARK(BM_StartupSessionEmpty)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- A keystroke of the searching client list -----------------------------------------------

TClientListFilter NameContains() {
    TClientListFilter f;
    f.field = ClientSearchField::Name;
    f.mode = 3;
    f.text = "handlowa 19";
    return f;
}

TClientListFilter NameBegins() {
    TClientListFilter f;
    f.field = ClientSearchField::Name;
    f.mode = 2;
    f.text = "Firma handlowa 1";
    return f;
}

TClientListFilter ClientScenario(int i) { return i == 0 ? NameContains() : NameBegins(); }
const char* ClientScenarioName(int i) { return i == 0 ? "name contains" : "name begins with"; }

void BM_ClientListKeystroke(benchmark::State& st) {
    OpenFirm();
    for (auto _ : st) {
        const TClientQuery q = ClientListQuery(ClientScenario(int(st.range(0))));
        TSqlRowModel model;
        model.SetQuery(q.Select(), q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(ClientScenarioName(int(st.range(0))));
}
BENCHMARK(BM_ClientListKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Bare: the same page, prepared, bound and read to its last value.
void BM_BareClientListKeystroke(benchmark::State& st) {
    OpenFirm();
    const TClientQuery q = ClientListQuery(ClientScenario(int(st.range(0))));
    bench::RunBareFirstPage(st, q.Select(), q.params, 200,
                            ClientScenarioName(int(st.range(0))));
}
BENCHMARK(BM_BareClientListKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The caption's count after the page is painted, up to its cap.
void BM_ClientListCaptionCount(benchmark::State& st) {
    OpenFirm();
    const TClientQuery q = ClientListQuery(ClientScenario(int(st.range(0))));
    TSqlRowModel model;
    model.SetQuery(q.Select(), q.params);
    for (auto _ : st) benchmark::DoNotOptimize(model.CountUpTo(CaptionCountCap));
    st.SetLabel(ClientScenarioName(int(st.range(0))));
}
BENCHMARK(BM_ClientListCaptionCount)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Bare: COUNT(*) over the same rows stopped after cap + 1 of them.
void BM_BareClientListCaptionCount(benchmark::State& st) {
    OpenFirm();
    const TClientQuery q = ClientListQuery(ClientScenario(int(st.range(0))));
    QVariantList params = q.params;
    params << qint64(CaptionCountCap + 1);
    const QString sql = "SELECT COUNT(*) FROM (SELECT ID FROM " + Tab("klienci") + q.where +
                        " LIMIT ?) c";
    for (auto _ : st) {
        QSqlQuery query(DM1->Db());
        query.prepare(sql);
        for (const QVariant& v : params) query.addBindValue(v);
        query.exec();
        query.next();
        benchmark::DoNotOptimize(query.value(0));
    }
    st.SetLabel(ClientScenarioName(int(st.range(0))));
}
BENCHMARK(BM_BareClientListCaptionCount)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// ---- Memory -----------------------------------------------------------------------------------

// Resident memory of the process now, in megabytes (VmRSS).
double RssMb() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Peak resident memory of the process so far, in megabytes (VmHWM).
double PeakRssMb() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// The goods register window open on the whole catalogue as the user has it: the session's lists
// read, the window shown with its first page and caption count, scrolled ten pages, a code far
// down the list typed and then a "contains" search. Reports peak_rss_mb, the peak of the whole
// process (the limit: 100), and the memory and peak once the session's lists are read.
void BM_PeakMemoryGoodsRegisterOpen(benchmark::State& st) {
    OpenFirm();
    st.counters["rss_firm_open_mb"] = RssMb();
    Tdane session;
    session.LoadSession();
    WaitForSessionLists(session);
    st.counters["rss_lists_read_mb"] = RssMb();
    st.counters["peak_lists_read_mb"] = PeakRssMb();
    Tdane* keepSession = dane;
    dane = &session;
    CurrentUserAlias = "admin";
    CurrentUserLevel = 5;
    CurrentUserRestricted = false;
    GrantAllRights();
    TFkontrol kontrol;
    Fkontrol = &kontrol;
    RegisterGoodsRegisterScreens();
    const int goods = bench::BenchScale::FromEnv().goods;
    const QString far = QString("%1").arg(goods * 9 / 10, 6, 10, QChar('0'));
    for (auto _ : st) {
        auto* w = EnsureForm<TFtowar>();
        w->show();
        QCoreApplication::processEvents();  // the painted page, then the caption's count
        for (int i = 0; i < 10 && w->Model->canFetchMore({}); ++i) w->Model->fetchMore({});
        benchmark::DoNotOptimize(LocateInList(*w->Model, w->ListSql, "Kod", far));
        w->SetSearchPage(1);
        w->Esz->setText("żółć 12");
        w->ApplyTypedSearch();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w->Model->rowCount());
        w->Esz->clear();
        w->SetSearchPage(0);
        w->hide();
    }
    UnregisterForm("TFtowar");
    Fkontrol = nullptr;
    dane = keepSession;
    st.counters["peak_rss_mb"] = PeakRssMb();
    st.SetLabel("limit 100 MB");
}
BENCHMARK(BM_PeakMemoryGoodsRegisterOpen)->Iterations(3)->Unit(benchmark::kMillisecond);

// The sales register open on the year's 200,000 documents as the user has it: the session's lists
// read, the window shown with its first page and the current document's lines, ten pages scrolled
// with the cursor on every tenth row. Run it alone (--benchmark_filter) for its own peak: reports
// peak_rss_mb, the peak of the whole process (the limit: 100), and the memory and peak once the
// session's lists are read.
void BM_PeakMemorySalesRegisterOpen(benchmark::State& st) {
    OpenFirm();
    Tdane session;
    session.LoadSession();
    WaitForSessionLists(session);
    st.counters["rss_lists_read_mb"] = RssMb();
    st.counters["peak_lists_read_mb"] = PeakRssMb();
    Tdane* keepSession = dane;
    dane = &session;
    CurrentUserAlias = "admin";
    CurrentUserLevel = 5;
    CurrentUserRestricted = false;
    GrantAllRights();
    TFkontrol kontrol;
    Fkontrol = &kontrol;
    for (auto _ : st) {
        auto list = std::make_unique<TFfaktury>();
        list->DTod->setDate(QDate(2026, 1, 1));
        list->DTdo->setDate(QDate(2026, 12, 31));
        list->show();
        list->BuildFilter();
        QCoreApplication::processEvents();
        for (int i = 0; i < 10 && list->Model->canFetchMore({}); ++i) {
            list->Model->fetchMore({});
            list->SelectRow(list->Model->rowCount() - 1);
            QCoreApplication::processEvents();
        }
        benchmark::DoNotOptimize(list->LinesModel->rowCount());
        list->hide();
    }
    Fkontrol = nullptr;
    dane = keepSession;
    st.counters["peak_rss_mb"] = PeakRssMb();
    st.SetLabel("limit 100 MB");
}
BENCHMARK(BM_PeakMemorySalesRegisterOpen)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
