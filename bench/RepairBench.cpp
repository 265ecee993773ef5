// Service orders on a real firm (TROVELA_BENCH_SCALE shrinks it): as many service orders as the
// year's documents beside the firm's data, the list's first page of the active orders and of every
// order, a keystroke in its number and client searches, and the save of an order of 50 lines (25
// spare parts off stock, 25 labour lines) with its number check; each timed by the wall clock
// from the click to the painted or committed result, beside the same SQL prepared once.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Ui.h"
#include "core/forms/SqlRowModel.h"
#include "service/repair/ServiceOrder.h"
#include "service/repair/TFzlec.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/StockNumbering.h"

namespace trovela {
namespace {

class QuietUi final : public bench::TNobodyUi {
  protected:
    int Answer(const QString&) override { return mrYes; }
};

QString Code(int g) { return QString("%1").arg(g + 1, 6, 10, QChar('0')); }
int GoodsNumber(int n, int goods) {
    int g = (n * 7919) % goods;
    if (g % 10 == 0) ++g;
    return g;
}

class ServiceFirm {
  public:
    ServiceFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        CurrentUserAlias = "bench";
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        RightS3 = RightS4 = "T";
        SetUiBackend(std::make_unique<QuietUi>());
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        const bench::TSearchIndexesAside aside({"dok_zl"});  // the orders' search index made after them
        Transaction tx;
        QSqlQuery q(DM1->Db());
        q.prepare("INSERT INTO " + Tab("dok") +
                  " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Tpl, status, Alias, Nazw, Mias, Ulic, Nazw2, AlOdb, Gr, "
                  "OW, Inf, Wart, Akt, Anul, Wers) VALUES (?, 'ZLEC', 'Z', ?, '2026', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, '<TYPN>Pogwarancyjna</TYPN><MIEN>Serwis</MIEN>', 100, 'T', 'N', 0)");
        const int orders = scale_.documents;
        for (int i = 0; i < orders; ++i) {
            const int month = i * 12 / orders + 1;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const int c = (i * 7919) % std::max(1, scale_.clients);
            const QVariantList v{QString("ZS.%1").arg(i), i + 1, mc, QString("Z/%1/2026/%2").arg(i + 1).arg(mc),
                                 "2026" + mc + QString("%1").arg(i % 28 + 1, 2, 10, QChar('0')),
                                 "2026" + mc + "28", QString::number(i % 10 < 7 ? 1 : i % 10 < 9 ? 2 : 3),
                                 QString("KLI%1").arg(c), QString("Klient %1 Kowalski").arg(c, 5, 10, QChar('0')),
                                 QString("Miasto %1").arg(c % 300), QString("ul. Długa %1").arg(c % 90),
                                 QString("Pralka %1").arg(i % 997), QString("ZO/%1").arg(i), QString("Sprzedawca %1").arg(i % 7),
                                 QString("Serwisant %1").arg(i % 5)};
            for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                std::abort();
            }
        }
        tx.Commit();
        bench::AtBenchEnd([this] {
            list_.reset();
            DestroyForms();
            Fkontrol = nullptr;
            kontrol_.reset();
            dane = nullptr;
            session_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    const bench::BenchScale& Scale() const { return scale_; }
    TFzlec& List() {
        if (!list_) {
            list_ = std::make_unique<TFzlec>();
            list_->show();
            QApplication::processEvents();
        }
        return *list_;
    }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<Tdane> session_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<TFzlec> list_;
};

ServiceFirm& Firm() {
    static ServiceFirm firm;
    return firm;
}

const char* const kPages[] = {"active orders", "every order"};

void BM_ClickServiceListPage(benchmark::State& st) {
    TFzlec& l = Firm().List();
    const int page = st.range(0) == 0 ? 0 : 3;
    l.PageSz->setCurrentIndex(0);
    l.Esz->clear();
    l.PageO->setCurrentIndex(page);
    for (auto _ : st) {
        l.Refresh();  // what the click on the page's tab runs
        bench::ProcessAndPaint(&l);
    }
    st.SetLabel(kPages[st.range(0)]);
}
BENCHMARK(BM_ClickServiceListPage)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statements the page's click ran, recorded from one click of it on the window.
void BM_BareServiceListPage(benchmark::State& st) {
    TFzlec& l = Firm().List();
    l.PageSz->setCurrentIndex(0);
    l.Esz->clear();
    l.PageO->setCurrentIndex(st.range(0) == 0 ? 0 : 3);
    bench::RunBareClicks(st, bench::StatementsOfClicks(&l, {[&l] { l.Refresh(); }}));
    st.SetLabel(kPages[st.range(0)]);
}
BENCHMARK(BM_BareServiceListPage)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A keystroke benchmark runs TROVELA_BENCH_KEYS keys when that is set (as under callgrind, so that
// two builds count the same keys), else as long as its minimum time asks.
void KeysOfTheRun(benchmark::internal::Benchmark* b) {
    if (const int keys = qEnvironmentVariableIntValue("TROVELA_BENCH_KEYS"); keys > 0) b->Iterations(keys);
}

const char* const kSearches[] = {"number", "client"};
QString Typed(int kind, int n) {
    return kind == 0 ? QString("Z/%1").arg(n % 900 + 100) : QString("Klient %1").arg(n % 900 + 100, 5, 10, QChar('0'));
}

void BM_ClickServiceListKeystroke(benchmark::State& st) {
    TFzlec& l = Firm().List();
    const int kind = int(st.range(0));
    l.PageO->setCurrentIndex(3);
    l.PageSz->setCurrentIndex(kind == 0 ? 0 : 3);
    int n = 0;
    for (auto _ : st) {
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the keystroke alone
        l.Esz->setText(Typed(kind, ++n));
        l.ApplySearch();
        bench::ProcessAndPaint(&l);
        CALLGRIND_TOGGLE_COLLECT;
    }
    st.SetLabel(kSearches[kind]);
}
BENCHMARK(BM_ClickServiceListKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(KeysOfTheRun);

// The statements of keystrokes as the click's, recorded from eight of them on the window.
void BM_BareServiceListKeystroke(benchmark::State& st) {
    TFzlec& l = Firm().List();
    const int kind = int(st.range(0));
    l.PageO->setCurrentIndex(3);
    l.PageSz->setCurrentIndex(kind == 0 ? 0 : 3);
    QList<std::function<void()>> keys;
    for (int n = 1; n <= 8; ++n)
        keys << [&l, kind, n] {
            l.Esz->setText(Typed(kind, n));
            l.ApplySearch();
        };
    bench::RunBareClicks(st, bench::StatementsOfClicks(&l, keys));
    st.SetLabel(kSearches[kind]);
}
BENCHMARK(BM_BareServiceListKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the save of an order of 50 lines --------------------------------------------------------

TServiceOrder Order50(int n, int goods) {
    TServiceOrder o;
    o.id = QString("BZL.%1").arg(n);
    o.rej = "Z";
    o.date = QDate(2026, 6, 15);
    o.alias = "KLI1";
    o.name = "Klient 00001 Kowalski";
    o.device.model = "Pralka";
    o.priceBasis = "B";
    for (int i = 0; i < 50; ++i) {
        TServiceLine l;
        l.id = QString("%1.%2").arg(o.id).arg(i);
        const bool part = i % 2 == 0;
        l.kind = part ? ServiceLineKind::Part : ServiceLineKind::Labour;
        l.tu = part ? "T" : "U";
        l.fromStock = part;
        l.code = part ? Code(GoodsNumber(n * 25 + i, goods)) : QString();
        l.name = part ? "Część" : "Robocizna";
        l.unit = "szt";
        l.vatLabel = "23%";
        l.vat = 23;
        l.qty = 1;
        SetLinePrices(l, 12.3, "B");
        o.lines << l;
    }
    return o;
}

void BM_ClickSaveServiceOrder50Lines(benchmark::State& st) {
    ServiceFirm& f = Firm();
    static int n = 0;
    for (auto _ : st) {
        const TServiceOrder o = Order50(++n, f.Scale().goods);
        if (!NumberSequenceCheck(NumberingMember("ZLEC"), o.rej, 1, "2026", "06", "20260615", o.id, true)) {}
        const TServiceSave s = SaveServiceOrder(o);
        if (!s.ok) {
            st.SkipWithError(qPrintable(s.error));
            break;
        }
    }
}
BENCHMARK(BM_ClickSaveServiceOrder50Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statements the click ran (recorded from a save after one before it: the number check, then
// the save), each prepared once, in one transaction; each pass writes an order of its own in place
// of the recorded one (the IDs it inserts made anew) and, as each click does, takes its parts off
// goods cards of its own: the recorded parts' codes and cards are replaced by those of another
// order's parts (looked up before the passes; 200 orders taken in turn).
void BM_BareSaveServiceOrder50Lines(benchmark::State& st) {
    ServiceFirm& f = Firm();
    const int goods = f.Scale().goods;
    static int n = 1000000;
    const auto click = [goods](int k) {
        const TServiceOrder o = Order50(k, goods);
        NumberSequenceCheck(NumberingMember("ZLEC"), o.rej, 1, "2026", "06", "20260615", o.id, true);
        return SaveServiceOrder(o);
    };
    click(++n);
    const TServiceOrder recordedOrder = Order50(++n, goods);
    RecordStatementRuns(true);
    const TServiceSave s = click(n);
    QList<QList<TRecordedStatement>> recorded{RecordedStatementRuns()};
    RecordStatementRuns(false);
    if (!s.ok) return st.SkipWithError(qPrintable(s.error));
    const auto card = [](const QString& code) {
        return QueryValue("SELECT ID FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> ? LIMIT 1",
                          {code, QString("T")})
            .toString();
    };
    QList<QHash<QString, QString>> passes;
    for (int k = 0; k < 200; ++k) {
        const TServiceOrder o = Order50(2000000 + k, goods);
        QHash<QString, QString> replaced;
        for (int i = 0; i < o.lines.size(); ++i) {
            const QString& was = recordedOrder.lines[i].code;
            if (!o.lines[i].fromStock || replaced.contains(was)) continue;
            replaced.insert(was, o.lines[i].code);
            replaced.insert(card(was), card(o.lines[i].code));
        }
        passes << replaced;
    }
    bench::TRecordedClicks bare(recorded, {bench::ClickCommit::Save});
    int pass = 0;
    for (auto _ : st) bare.Run(1, passes[pass++ % passes.size()]);
    st.counters["statements"] = double(recorded[0].size());
}
BENCHMARK(BM_BareSaveServiceOrder50Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
