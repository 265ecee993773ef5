// Transport orders and the deposit register on a real firm's data set (TROVELA_BENCH_SCALE
// shrinks it): 100,000 transport orders among the year's 200,000 `dok` documents and 100,000
// deposit items. What the user waits for, by the wall clock, commits included: the transport
// order list opened and a keystroke in its number and cargo searches, the deposit register
// opened and a keystroke in its item and number searches, and the save of a new order and of a new deposit
// item; each beside the statements the click ran, recorded from it and prepared once on the same
// connection.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "service/deposits/Deposits.h"
#include "service/deposits/TFdep.h"
#include "service/transport/TFzlecT.h"
#include "service/transport/TransportOrder.h"

namespace trovela {
namespace {

const QDate kToday(2026, 6, 15);

class ServiceFirm {
  public:
    ServiceFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        const auto run = &bench::ExecPreparedOrAbort;
        const bench::TSearchIndexesAside aside({"dok_zt", "ewid_dep"});  // their search indexes made after them
        Transaction tx;
        QSqlQuery order(DM1->Db()), item(DM1->Db());
        order.prepare("INSERT INTO " + Tab("dok") +
                      " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, Odb, AlOdb, OW, RejPAR, RejPRO, RejZS,"
                      " Tpl, Dpl, Wart, Wal, Zap, WSK, Inf, status, Akt, Anul, Wers) VALUES (?, 'ZLT', 'ZLR',"
                      " ?, '2026', ?, ?, ?, ?, ?, ?, '', ?, ?, 'Kraków(PL)  Berlin(DE)', ?, ?, ?, 'EUR', ?, '',"
                      " ?, ?, 'T', 'N', 0)");
        item.prepare("INSERT INTO " + Tab("ewid") +
                     " (IDe, Ro, iz, Kier, Data, IDw, Alias, Co, Str2, Okaz, il, Ce, Nr, IDp, Akt, Anul, Wers)"
                     " VALUES (?, 'dep', ?, ?, ?, ?, ?, ?, ?, ?, 4, 80, ?, ?, 'T', 'N', 0)");
        orders_ = std::max(100, scale_.documents / 2);
        static const char* cargo[] = {"Palety", "Kartony", "Stal w kręgach", "Beczki", "Drewno"};
        for (int n = 0; n < orders_; ++n) {
            const int month = 1 + n % 12;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const QString dwy = "2026" + mc + "10";
            const QString client = QString("Klient %1").arg(n % 2000, 4, 10, QChar('0'));
            const QString load = QString(cargo[n % 5]) + " " + QString::number(n % 97);
            run(order, {QString("ZLT.%1").arg(n), n + 1, mc, QString("ZLR/%1/2026").arg(n + 1), dwy,
                        QString("Nadawca %1").arg(n % 300), client, QString("Odb %1").arg(n % 700),
                        QString("ZAM/%1").arg(n), load, dwy, dwy, 1000.0 + n % 500, n % 3 == 0 ? 0.0 : 1000.0,
                        "<NZL>" + client + "</NZL><MZ>Kraków</MZ><MD>Berlin</MD><01>" + load + "</01>",
                        QString::number(1 + n % 3)});
        }
        items_ = std::max(100, scale_.documents / 2);
        for (int n = 0; n < items_; ++n)
            run(item, {QString("DEP.%1").arg(n), n + 1, n % 4 == 0 ? "2" : "1", "20260301",
                       n % 5 == 0 ? QString() : QString("2026%1").arg(1001 + n % 300), QString("KL%1").arg(n % 3000),
                       QString("Klient %1").arg(n % 3000),
                       n % 7 == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString("600 %1").arg(n % 9999)),
                       QString("Opony %1 %2").arg(n % 2 ? "zimowe" : "letnie").arg(n % 400), QString("KR %1").arg(n),
                       QString("R-%1").arg(n % 50)});
        tx.Commit();
        bench::AtBenchEnd([this] {
            kontrol_.reset();
            Fkontrol = nullptr;
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int Orders() const { return orders_; }
    int Items() const { return items_; }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    int orders_ = 0, items_ = 0;
};

ServiceFirm& Firm() {
    static ServiceFirm firm;
    return firm;
}

void Paint(QWidget* w) { bench::ProcessAndPaint(w); }

// A keystroke benchmark runs TROVELA_BENCH_KEYS keys when that is set (as under callgrind, so that
// two builds count the same keys), else as long as its minimum time asks.
void KeysOfTheRun(benchmark::internal::Benchmark* b) {
    if (const int keys = qEnvironmentVariableIntValue("TROVELA_BENCH_KEYS"); keys > 0) b->Iterations(keys);
}

// ---- The transport order list

TFzlecT* TransportList() {
    Firm();
    static TFzlecT* w = [] {
        auto* l = new TFzlecT;
        l->TabC->setCurrentIndex(4);
        l->show();
        // Painted once as it opens, untimed: a key's paint is then what the key changed.
        Paint(l);
        return l;
    }();
    return w;
}

void BM_ClickTransportListOpen(benchmark::State& st) {
    TFzlecT* w = TransportList();
    w->Esz->clear();
    w->ApplySearch();
    for (auto _ : st) {
        w->Refresh();
        Paint(w);
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
}
BENCHMARK(BM_ClickTransportListOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTransportListOpen(benchmark::State& st) {
    TFzlecT* w = TransportList();
    w->Esz->clear();
    w->ApplySearch();
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, {[w] { w->Refresh(); }}));
}
BENCHMARK(BM_BareTransportListOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One key typed in the search box and the list searched (the search's pause left out), on the
// number page (from the start) and the cargo page (anywhere in the cargo); on the cargo page
// the last keys of texts a few thousand and a few hundred orders hold, one after the other; and
// on the number page the keys of the beginning every order's number shares, each leaving the
// list's rows as they were.
const char* const kPages[] = {"number", "cargo", "rare cargo", "number, the same rows"};
const char* const kTyped[] = {"ZLR/4711", "kręgach 4"};
const char* const kRareCargo[] = {"kręgach 4", "kręgach 47"};
const char* const kSameRows[] = {"Z", "ZL", "ZLR"};
constexpr int kRareCargoCase = 2, kSameRowsCase = 3;

// The search page of a case.
int TransportCasePage(int typedCase) { return typedCase == 0 || typedCase == kSameRowsCase ? 0 : 3; }

// The keys of the page's text typed one after another, each a click.
QList<std::function<void()>> TransportKeys(TFzlecT* w, int typedCase) {
    QStringList texts;
    if (typedCase == kRareCargoCase) {
        for (const char* t : kRareCargo) texts << QString::fromUtf8(t);
    } else if (typedCase == kSameRowsCase) {
        for (const char* t : kSameRows) texts << QString::fromUtf8(t);
    } else {
        const QString typed = QString::fromUtf8(kTyped[typedCase]);
        for (int at = 1; at <= typed.size(); ++at) texts << typed.left(at);
    }
    QList<std::function<void()>> keys;
    for (const QString& text : texts)
        keys << [w, text] {
            w->Esz->setText(text);
            w->ApplySearch();
        };
    return keys;
}

void BM_ClickTransportKeystroke(benchmark::State& st) {
    TFzlecT* w = TransportList();
    w->PageSz->setCurrentIndex(TransportCasePage(int(st.range(0))));
    const QList<std::function<void()>> keys = TransportKeys(w, int(st.range(0)));
    int at = 0;
    for (auto _ : st) {
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the keystroke alone
        keys[at]();
        Paint(w);
        CALLGRIND_TOGGLE_COLLECT;
        at = (at + 1) % int(keys.size());
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
    w->Esz->clear();
    w->PageSz->setCurrentIndex(0);
    st.SetLabel(kPages[st.range(0)]);
}
BENCHMARK(BM_ClickTransportKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(KeysOfTheRun);

void BM_BareTransportKeystroke(benchmark::State& st) {
    TFzlecT* w = TransportList();
    w->PageSz->setCurrentIndex(TransportCasePage(int(st.range(0))));
    const auto recorded = bench::StatementsOfClicks(w, TransportKeys(w, int(st.range(0))));
    w->Esz->clear();
    w->PageSz->setCurrentIndex(0);
    bench::RunBareClicks(st, recorded);
    st.SetLabel(kPages[st.range(0)]);
}
BENCHMARK(BM_BareTransportKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The deposit register

TFdep* DepositRegister() {
    Firm();
    static TFdep* w = [] {
        // The indexes as the schema has them (the data set may have been made before some).
        if (!CreateFirmTables("firma")) std::abort();
        auto* l = new TFdep;
        l->show();
        return l;
    }();
    return w;
}

void BM_ClickDepositRegisterOpen(benchmark::State& st) {
    TFdep* w = DepositRegister();
    for (auto _ : st) {
        w->Refresh();
        Paint(w);
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
}
BENCHMARK(BM_ClickDepositRegisterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDepositRegisterOpen(benchmark::State& st) {
    TFdep* w = DepositRegister();
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, {[w] { w->Refresh(); }}));
}
BENCHMARK(BM_BareDepositRegisterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key typed on the tab "Przedmiot" in the mode that filters anywhere in the item: the keys of a
// text one after another, or the last keys of texts some thousand and some hundred items hold;
// and on the tab "Nr" the keys of a far item's number (three quarters down the register, in
// deposit, its number's beginnings too), the cursor moved to the item of the number typed so far;
// and on the tab "Klient" searched from the start of the field the keys of a far client's short
// name (about half down the register's order), the cursor moved to the first item of a
// client beginning with the text; each round of those typed into the register as it opens on the
// tab.
const QString kDepositTyped = "zimowe 17";
const char* const kDepositCases[] = {"item", "rare item", "number", "client from the start"};
constexpr int kNumberCase = 2, kClientCase = 3;

QString FarDepositNumber() { return QString::number(Firm().Items() * 3 / 4 + 2); }

// The register as it opens on the tab of the number or the client's search from the start,
// untimed: the search box empty, the cursor on the first row, the first page read anew (no far
// row read before kept).
void DepositTabAsOpened(TFdep* w, int typedCase) {
    w->TabSZ->setCurrentIndex(typedCase == kNumberCase ? 0 : 3);
    w->CBosz->setCurrentIndex(0);
    w->Esz->clear();
    w->SelectRow(0);
    w->Refresh();
    Paint(w);
}

QList<std::function<void()>> DepositKeys(TFdep* w, int typedCase = 0) {
    QStringList texts;
    if (typedCase == 1) texts = {"zimowe 17", "zimowe 171"};
    else {
        const QString typed = typedCase == kNumberCase   ? FarDepositNumber()
                              : typedCase == kClientCase ? QString("KL2250")
                                                         : kDepositTyped;
        for (int at = 1; at <= typed.size(); ++at) texts << typed.left(at);
    }
    QList<std::function<void()>> keys;
    for (const QString& text : texts) keys << [w, text] { w->Esz->setText(text); };
    return keys;
}

// Whether each round of the case's keys is typed into the register as it opens.
bool TypedIntoTheOpenedRegister(int typedCase) { return typedCase == kNumberCase || typedCase == kClientCase; }

// The tab of the case, as the register opens on it.
void DepositCaseTab(TFdep* w, int typedCase) {
    if (TypedIntoTheOpenedRegister(typedCase)) DepositTabAsOpened(w, typedCase);
    else w->TabSZ->setCurrentIndex(1);
}

// The keys one after another, each painted, from the first again after the last; each round of
// them typed into the register as it opens on the case's tab where the case asks for it. The
// search box is left empty on the tab "Telefon".
void TimeDepositKeys(benchmark::State& st, TFdep* w, int typedCase, const QList<std::function<void()>>& keys) {
    int at = 0;
    for (auto _ : st) {
        // a round of keys typed into the register as it opens: set back to its tab first, which
        // is no key's work (the key alone is timed)
        if (TypedIntoTheOpenedRegister(typedCase) && at == 0) DepositTabAsOpened(w, typedCase);
        QElapsedTimer key;
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the keystroke alone
        key.start();
        keys[at]();
        Paint(w);
        st.SetIterationTime(double(key.nsecsElapsed()) / 1e9);
        CALLGRIND_TOGGLE_COLLECT;
        at = (at + 1) % int(keys.size());
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
    w->Esz->clear();
    w->TabSZ->setCurrentIndex(4);
}

void BM_ClickDepositKeystroke(benchmark::State& st) {
    TFdep* w = DepositRegister();
    const int typedCase = int(st.range(0));
    DepositCaseTab(w, typedCase);
    TimeDepositKeys(st, w, typedCase, DepositKeys(w, typedCase));
    st.SetLabel(kDepositCases[st.range(0)]);
}
BENCHMARK(BM_ClickDepositKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(KeysOfTheRun);

void BM_BareDepositKeystroke(benchmark::State& st) {
    TFdep* w = DepositRegister();
    DepositCaseTab(w, int(st.range(0)));
    const auto recorded = bench::StatementsOfClicks(w, DepositKeys(w, int(st.range(0))));
    w->Esz->clear();
    w->TabSZ->setCurrentIndex(4);
    bench::RunBareClicks(st, recorded);
    st.SetLabel(kDepositCases[st.range(0)]);
}
BENCHMARK(BM_BareDepositKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Saves (F12), commits included

TTransportSaveResult SaveNewOrder() {
    TTransportOrder o;
    o.id = NewRecordId("ZTB");
    o.date = kToday;
    o.value = 1500;
    o.currency = "EUR";
    o.sender.alias = "Nadawca 7";
    o.client.alias = "Klient 0007";
    o.cargo = {{"Palety", "12", "840", "3", "plandeka", ""}};
    return SaveTransportOrder(o, true);
}

TDepositSaveResult SaveNewDeposit() {
    TDepositItem d;
    d.ide = NewRecordId("DEPB");
    d.item = "Opony zimowe";
    d.alias = "KL7";
    return SaveDeposit(d, true, kToday);
}

void BM_ClickTransportOrderSave(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        const TTransportSaveResult r = SaveNewOrder();
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_ClickTransportOrderSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statements of a save (after one that made the sender's client card), each run writing rows
// of its own, committed.
template <class Result>
void RunBareSaves(benchmark::State& st, Result (*save)()) {
    QWidget* w = TransportList();
    save();
    const auto recorded = bench::StatementsOfClicks(w, {[save] { save(); }});
    bench::RunBareRecordedClicks(st, recorded, {bench::ClickCommit::Save}, 1);
}

void BM_BareTransportOrderSave(benchmark::State& st) { RunBareSaves(st, &SaveNewOrder); }
BENCHMARK(BM_BareTransportOrderSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickDepositSave(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        const TDepositSaveResult r = SaveNewDeposit();
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_ClickDepositSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDepositSave(benchmark::State& st) { RunBareSaves(st, &SaveNewDeposit); }
BENCHMARK(BM_BareDepositSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The far jump of the number tab

// The far item's number (three quarters down the register, in deposit) typed at once on the tab
// "Nr" into the register as it opens there: the cursor moved to its item, the items before it
// counted and the page from it read.
QList<std::function<void()>> FarNumberTyped(TFdep* w) {
    return {[w, far = FarDepositNumber()] { w->Esz->setText(far); }};
}

void BM_ClickDepositFarNumber(benchmark::State& st) {
    TFdep* w = DepositRegister();
    TimeDepositKeys(st, w, kNumberCase, FarNumberTyped(w));
}
BENCHMARK(BM_ClickDepositFarNumber)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(KeysOfTheRun);

void BM_BareDepositFarNumber(benchmark::State& st) {
    TFdep* w = DepositRegister();
    DepositTabAsOpened(w, kNumberCase);
    const auto recorded = bench::StatementsOfClicks(w, FarNumberTyped(w));
    w->Esz->clear();
    w->TabSZ->setCurrentIndex(4);
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareDepositFarNumber)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
