// The payments list on 300,000 payments of three years (TROVELA_BENCH_SCALE shrinks it): the
// first page of the whole period with the caption's count, the first page of one client, and a
// scroll to the 10,000th row, each on the list's paged model beside the bare query.
//
// Then the user's clicks on the payments window TFplatn, each timed by the wall clock from the
// event (the show, the key) to the painted window, beside the statements the click ran prepared
// once: the window opened on its default period (the last 30 days: its first page, the current
// payment's client and settled documents, the paint, the caption's count), its first opening of
// the run (the window made as well), the cursor one row down, and a key typed in the search box
// on the client page over the whole period (also the first key of the session, near the top and
// far down, which counts the rows before its row with no kept position of the list's order), and
// a date typed in it on the date page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "payments/TFplatn.h"

namespace trovela {
namespace {

constexpr int kLastYear = 2026;

class PaymentsListFirm {
  public:
    PaymentsListFirm() {
        const bench::BenchScale scale = bench::BenchScale::FromEnv();
        payments_ = qMax(3000, int(300000.0 * scale.documents / 200000.0));
        clients_ = scale.clients;
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(copy), qPrintable(error));
            std::abort();
        }
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        // The indexes as the schema has them (the data set may have been made before some).
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        Seed();
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int payments() const { return payments_; }
    int clients() const { return clients_; }
    QString Alias(int i) const { return QString("KLIENT%1").arg(i % clients_); }

  private:
    void Seed() {
        QSqlDatabase db = DM1->Db();
        db.transaction();
        QSqlQuery pay(db);
        pay.prepare(
            "INSERT INTO firmaplatn (ID, KB, Ki, WP, NrR, Rej, Rok, Mc, Nr, RapK, Data, IDk, "
            "Alias, RFp, IDd, RejD, Fak, Wart, Wal, Tytul, Opis, Akt, Anul, Wers) VALUES (?, ?, "
            "?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SP', ?, ?, ?, ?, 'PLN', ?, '', 'T', 'N', 0)");
        const char* kinds[] = {"KP", "BP", "VP", "KW", "BW"};
        const QDate start(kLastYear - 2, 1, 1);
        const int days = int(start.daysTo(QDate(kLastYear, 12, 31))) + 1;
        for (int i = 0; i < payments_; ++i) {
            const QString kind = kinds[i % 5];
            const QDate d = start.addDays(qint64(i) * days / payments_);
            pay.addBindValue(QString("%1.%2").arg(kind).arg(i));
            pay.addBindValue(kind.left(1));
            pay.addBindValue(kind.endsWith('P') ? QString("i") : QString("o"));
            pay.addBindValue(QString("%1/%2/%3").arg(kind).arg(i / 5 + 1).arg(d.year()));
            pay.addBindValue(kind);
            pay.addBindValue(QString::number(d.year()));
            pay.addBindValue(d.toString("MM"));
            pay.addBindValue(i / 5 + 1);
            pay.addBindValue(QString("R%1/%2/%3").arg(kind.left(1)).arg(d.month()).arg(d.year()));
            pay.addBindValue(d.toString("yyyyMMdd"));
            pay.addBindValue(QString("K.%1").arg(i % clients_));
            pay.addBindValue(Alias(i));
            pay.addBindValue(QString("D.%1").arg(i));
            pay.addBindValue(QString("FV/%1").arg(i));
            pay.addBindValue(QString("FV/%1").arg(i));
            pay.addBindValue(100.0 + i % 900);
            pay.addBindValue(QString("wpłata za FV/%1").arg(i));
            pay.exec();
        }
        db.commit();
        QSqlQuery(db).exec("ANALYZE");
    }

    int payments_ = 0, clients_ = 1;
    QTemporaryDir dir_;
    TDM1 dm_;
};

PaymentsListFirm& Firm() {
    static PaymentsListFirm firm;
    return firm;
}

PaymentsFilter WholePeriod() {
    PaymentsFilter f;
    f.from = "20000101";
    f.to = QString("%1").arg(kLastYear) + "1231";
    return f;
}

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

// The list as opened: its first page and the caption's count (capped).
void ModelFirstPage(benchmark::State& st, const PaymentsFilter& f) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(f, &p);
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(sql, p);
        benchmark::DoNotOptimize(model.rowCount());
        benchmark::DoNotOptimize(model.CountUpTo(CaptionCountCap));
    }
}

void BareFirstPage(benchmark::State& st, const PaymentsFilter& f) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(f, &p);
    const QString where = sql.section(" FROM ", 1).section(" ORDER BY ", 0, 0);
    for (auto _ : st) {
        QSqlQuery page = Bare(sql + " LIMIT 200", p);
        benchmark::DoNotOptimize(ReadAll(page));
        QSqlQuery count =
            Bare("SELECT COUNT(*) FROM (SELECT 1 FROM " + where + " LIMIT 1001) c", p);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}

void BM_PaymentsListWholePeriod(benchmark::State& st) { ModelFirstPage(st, WholePeriod()); }
BENCHMARK(BM_PaymentsListWholePeriod)->Unit(benchmark::kMillisecond);
void BM_PaymentsListWholePeriodBare(benchmark::State& st) { BareFirstPage(st, WholePeriod()); }
BENCHMARK(BM_PaymentsListWholePeriodBare)->Unit(benchmark::kMillisecond);

PaymentsFilter OneClient() {
    PaymentsFilter f = WholePeriod();
    f.alias = Firm().Alias(7);
    return f;
}
void BM_PaymentsListOneClient(benchmark::State& st) { ModelFirstPage(st, OneClient()); }
BENCHMARK(BM_PaymentsListOneClient)->Unit(benchmark::kMillisecond);
void BM_PaymentsListOneClientBare(benchmark::State& st) { BareFirstPage(st, OneClient()); }
BENCHMARK(BM_PaymentsListOneClientBare)->Unit(benchmark::kMillisecond);

// Scrolling down to the 10,000th row a page at a time, as the grid asks for them.
void BM_PaymentsListScroll(benchmark::State& st) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(WholePeriod(), &p);
    const int rows = qMin(10000, Firm().payments());
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(sql, p);
        while (model.rowCount() < rows && model.canFetchMore({})) model.fetchMore({});
        benchmark::DoNotOptimize(model.Text(rows - 1, 4));
    }
}
BENCHMARK(BM_PaymentsListScroll)->Unit(benchmark::kMillisecond);

// The same scroll on the list's own model, which reads each further page by a seek.
void BM_PaymentsListScrollSeek(benchmark::State& st) {
    Firm();
    const int rows = qMin(10000, Firm().payments());
    for (auto _ : st) {
        TPaymentsRowModel model;
        model.SetFilter(WholePeriod());
        while (model.rowCount() < rows && model.canFetchMore({})) model.fetchMore({});
        benchmark::DoNotOptimize(model.Text(rows - 1, 4));
    }
}
BENCHMARK(BM_PaymentsListScrollSeek)->Unit(benchmark::kMillisecond);

void BM_PaymentsListScrollBare(benchmark::State& st) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(WholePeriod(), &p);
    const int rows = qMin(10000, Firm().payments());
    for (auto _ : st) {
        QSqlQuery q = Bare(sql + QString(" LIMIT %1").arg(rows), p);
        benchmark::DoNotOptimize(ReadAll(q));
    }
}
BENCHMARK(BM_PaymentsListScrollBare)->Unit(benchmark::kMillisecond);

// The search on the client page moving to a client far down the list: the first match, the
// count of the rows before it and the page from it on by a seek.
PaymentsFilter ByClient() {
    PaymentsFilter f = WholePeriod();
    f.order = 3;
    return f;
}
QString FarClient() { return Firm().Alias(Firm().clients() * 9 / 10); }

void BM_PaymentsListSearchFar(benchmark::State& st) {
    Firm();
    const QString typed = FarClient();
    for (auto _ : st) {
        TPaymentsRowModel model;
        model.SetFilter(ByClient());
        benchmark::DoNotOptimize(model.LocatePrefix(typed));
    }
}
BENCHMARK(BM_PaymentsListSearchFar)->Unit(benchmark::kMillisecond);

void BM_PaymentsListSearchFarBare(benchmark::State& st) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(ByClient(), &p);
    const QString head = sql.section(" ORDER BY ", 0, 0);
    const QString where = head.section(" FROM ", 1);
    const QString typed = FarClient();
    for (auto _ : st) {
        QSqlQuery page = Bare(sql + " LIMIT 200", p);
        benchmark::DoNotOptimize(ReadAll(page));
        QVariantList fp = p;
        fp << typed + "%";
        QSqlQuery first = Bare(head + " AND Alias LIKE ? ORDER BY Alias, ID LIMIT 1", fp);
        first.next();
        const QVariant alias = first.value("Alias"), id = first.value("ID");
        QVariantList cp = p;
        cp << alias << alias << id;
        QSqlQuery count = Bare(
            "SELECT COUNT(*) FROM " + where + " AND (Alias < ? OR (Alias = ? AND ID < ?))", cp);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
        QSqlQuery from = Bare(head +
                                  " AND (Alias > ? OR (Alias = ? AND ID >= ?)) ORDER BY Alias, "
                                  "ID LIMIT 200",
                              cp);
        benchmark::DoNotOptimize(ReadAll(from));
    }
}
BENCHMARK(BM_PaymentsListSearchFarBare)->Unit(benchmark::kMillisecond);

// ---- The payments window TFplatn -------------------------------------------------------------

void Paint(QWidget* w) { bench::ProcessAndPaint(w); }

// The window of the run, made on first use and kept, as the program keeps its forms; shown on
// its default period.
TFplatn* PaymentsWindow() {
    Firm();
    return bench::KeptListWindow<TFplatn>();
}

// The heading tells the count once the first page is painted: "Płatności (8219)".
bool HeadingCounted(const TFplatn* w) { return w->Lh->text().contains("</FONT>"); }
QString HeadingFault(QWidget* w) {
    return HeadingCounted(static_cast<TFplatn*>(w)) ? QString() : "the heading shows no count";
}

void OpenPaymentsWindow(TFplatn* w) {
    w->Lh->clear();
    w->show();
}

// Opening the list again in the session on its default period: the window shown, its first
// page, the current payment's client and settled documents, the paint and the heading's count.
void BM_ClickPaymentsWindowOpen(benchmark::State& st) {
    TFplatn* w = PaymentsWindow();
    bench::RunCheckedWindowOpens(st, w, [w] { OpenPaymentsWindow(w); }, HeadingFault);
    st.counters["rows"] = double(w->Model->rowCount());
}
BENCHMARK(BM_ClickPaymentsWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePaymentsWindowOpen(benchmark::State& st) {
    TFplatn* w = PaymentsWindow();
    w->hide();
    const auto recorded = bench::StatementsOfClicks(w, {[w] { OpenPaymentsWindow(w); }});
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BarePaymentsWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first opening of the run: the window made as well, to the painted window with its count.
// Its closing is not the click's: the time is taken by hand from the making to the paint.
void BM_ClickPaymentsWindowFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunTimedFirstOpens(st, bench::NewShownWindow<TFplatn>, HeadingFault);
}
BENCHMARK(BM_ClickPaymentsWindowFirstOpen)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BarePaymentsWindowFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunBareFirstOpens(st, bench::NewWindow<TFplatn>);
}
BENCHMARK(BM_BarePaymentsWindowFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cursor one row down (up again for as many rows at the page's end): the key on the grid,
// the payment's client and its settled documents, the paint.
TFplatn* PaymentsWindowAtTop() {
    TFplatn* w = PaymentsWindow();
    if (w->PageSz->currentIndex() != 0) w->PageSz->setCurrentIndex(0);
    if (w->CBok->currentIndex() != 3) {
        w->CBok->setCurrentIndex(3);
        w->CBokClick();
    }
    w->Esz->clear();
    w->SelectRow(0);
    w->DBG->setFocus();
    Paint(w);
    return w;
}

void BM_ClickPaymentsWindowCursorDown(benchmark::State& st) {
    TFplatn* w = PaymentsWindowAtTop();
    bench::RunCursorMoves(st, w, w->DBG);
}
BENCHMARK(BM_ClickPaymentsWindowCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePaymentsWindowCursorDown(benchmark::State& st) {
    TFplatn* w = PaymentsWindowAtTop();
    bench::RunBareCursorMoves(st, w, w->DBG);
}
BENCHMARK(BM_BarePaymentsWindowCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key typed in the search box on the client page over the whole period ("Od początku"): the
// cursor moves to the first payment of a client whose short name begins with the text, that
// payment's client and settled documents, the paint. A far client's short name is typed key by
// key; the box is emptied again outside the timed interval.
TFplatn* PaymentsWindowOnPage(int page) {
    TFplatn* w = PaymentsWindow();
    w->Esz->clear();
    if (w->CBok->currentIndex() != 6) {
        w->CBok->setCurrentIndex(6);
        w->CBokClick();
    }
    if (w->PageSz->currentIndex() != page) w->PageSz->setCurrentIndex(page);
    w->Esz->setFocus();
    Paint(w);
    bench::SettleIdleWork();
    return w;
}
TFplatn* PaymentsWindowByClient() { return PaymentsWindowOnPage(3); }


QString CurrentField(TFplatn* w, const char* field) {
    const int r = w->CurrentRow();
    return r < 0 ? QString() : w->Model->Row(r).Str(field);
}
QString CurrentAlias(TFplatn* w) { return CurrentField(w, "Alias"); }

// The box emptied, the list painted as it was before the name.
void EmptyBox(TFplatn* w) {
    w->Esz->clear();
    Paint(w);
}

void BM_ClickPaymentsWindowKeystroke(benchmark::State& st) {
    TFplatn* w = PaymentsWindowByClient();
    bench::RunTypedKeys(st, w, w->Esz, FarClient(), [w] { EmptyBox(w); }, [w] { return CurrentAlias(w); },
                        [w] { return w->CurrentRow(); });
}
BENCHMARK(BM_ClickPaymentsWindowKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BarePaymentsWindowKeystroke(benchmark::State& st) {
    TFplatn* w = PaymentsWindowByClient();
    bench::RunBareTypedKeys(st, w, w->Esz, FarClient(), [w] { EmptyBox(w); });
}
BENCHMARK(BM_BarePaymentsWindowKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key typed in the search box on the date page ("Data (rrrrmmdd)", the window's first) over the
// whole period: the cursor moves to the newest payment of a date that begins with the text, that
// payment's client and settled documents, the paint. A day of the first year (most of the list
// newer than it) is typed key by key; the box is emptied again outside the timed interval.
QString FarDate() {
    const QDate start(kLastYear - 2, 1, 1);
    return start.addDays(start.daysTo(QDate(kLastYear, 12, 31)) * 3 / 10).toString("yyyyMMdd");
}

void BM_ClickPaymentsWindowDateKeystroke(benchmark::State& st) {
    TFplatn* w = PaymentsWindowOnPage(0);
    bench::RunTypedKeys(st, w, w->Esz, FarDate(), [w] { EmptyBox(w); },
                        [w] { return CurrentField(w, "Data"); }, [w] { return w->CurrentRow(); });
}
BENCHMARK(BM_ClickPaymentsWindowDateKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BarePaymentsWindowDateKeystroke(benchmark::State& st) {
    TFplatn* w = PaymentsWindowOnPage(0);
    bench::RunBareTypedKeys(st, w, w->Esz, FarDate(), [w] { EmptyBox(w); });
}
BENCHMARK(BM_BarePaymentsWindowDateKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first key on the client page of the session, or the first after a write to the payments:
// the box holds the text before the key (typed untimed, the kept positions of the list's order
// forgotten after it), and the key moves the cursor to the first payment of a client whose short
// name begins with the text, counting the rows before it with no kept position to start from.
// Near the top: the far client's first letter in the empty box. Far down: the far client's last
// letter, its row most of the way down the list. After idle: the same far key when the page was
// loaded anew with the box as it is and left idle for a moment (it reads its positions a few
// steps at a time when idle), the reload and the idle work untimed.
void SetBoxFresh(TFplatn* w, const QString& before, bool idle) {
    w->Esz->setText(before);
    Paint(w);
    ForgetOrderedPositions();
    if (!idle) return;
    w->Refresh();
    Paint(w);
    bench::SettleIdleWork();
}

void ClickFreshKey(benchmark::State& st, const QString& before, const QString& key,
                   bool idle = false) {
    TFplatn* w = PaymentsWindowByClient();
    bench::TStatementCount count;
    for (auto _ : st) {
        count.Pause();
        SetBoxFresh(w, before, idle);
        count.Resume();
        QElapsedTimer click;
        click.start();
        bench::TypeKey(w->Esz, key);
        Paint(w);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!CurrentAlias(w).startsWith(before + key, Qt::CaseInsensitive)) {
            st.SkipWithError("the cursor did not follow the typed text");
            break;
        }
    }
    count.Report(st);
    st.counters["row"] = w->CurrentRow();
    EmptyBox(w);
}

void BareFreshKey(benchmark::State& st, const QString& before, const QString& key,
                  bool idle = false) {
    TFplatn* w = PaymentsWindowByClient();
    SetBoxFresh(w, before, idle);
    const auto recorded = bench::StatementsOfClicks(w, {[w, key] { bench::TypeKey(w->Esz, key); }});
    EmptyBox(w);
    bench::RunBareClicks(st, recorded);
}

void BM_ClickPaymentsWindowFirstKeystroke(benchmark::State& st) {
    ClickFreshKey(st, {}, FarClient().left(1));
}
BENCHMARK(BM_ClickPaymentsWindowFirstKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BarePaymentsWindowFirstKeystroke(benchmark::State& st) {
    BareFreshKey(st, {}, FarClient().left(1));
}
BENCHMARK(BM_BarePaymentsWindowFirstKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickPaymentsWindowFirstKeyFar(benchmark::State& st) {
    ClickFreshKey(st, FarClient().chopped(1), FarClient().right(1));
}
BENCHMARK(BM_ClickPaymentsWindowFirstKeyFar)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BarePaymentsWindowFirstKeyFar(benchmark::State& st) {
    BareFreshKey(st, FarClient().chopped(1), FarClient().right(1));
}
BENCHMARK(BM_BarePaymentsWindowFirstKeyFar)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickPaymentsWindowFirstKeyFarAfterIdle(benchmark::State& st) {
    ClickFreshKey(st, FarClient().chopped(1), FarClient().right(1), true);
}
BENCHMARK(BM_ClickPaymentsWindowFirstKeyFarAfterIdle)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_BarePaymentsWindowFirstKeyFarAfterIdle(benchmark::State& st) {
    BareFreshKey(st, FarClient().chopped(1), FarClient().right(1), true);
}
BENCHMARK(BM_BarePaymentsWindowFirstKeyFarAfterIdle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
