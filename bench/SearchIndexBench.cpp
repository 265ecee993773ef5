// "Contains" searches of texts that few rows hold, spread over the whole table and over the list's
// order, on the firm's private copy (TROVELA_BENCH_SCALE shrinks or grows it; run it at 0.01, 1
// and 2 to see the cost stay flat). The goods window's names ("Towar N żółć R", R one of a
// thousand drawn for each card): "żółć 123" is held by about one card in a thousand, anywhere in
// the list, and every card holds its first trigrams. What the user waits for, by the wall clock:
// the text typed in the box with "Od początku pola" unchecked and the list searched (the search's
// pause left out), the page painted and the caption counted; beside it the statements the click
// ran, recorded from it and prepared once on the same connection.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "core/forms/SqlRowModel.h"
#include "goods/TFtowarN.h"

namespace trovela {
namespace {

class SearchFirm : public bench::TListBenchFirm {
  public:
    SearchFirm() { StartSession(); }
};

// The goods window searching names anywhere in them, on the firm's copy.
TFtowarN* GoodsWindow() {
    bench::FirmOnce<SearchFirm>();
    TFtowarN* w = bench::KeptListWindow<TFtowarN>();
    if (w->CBidx->currentIndex() != 1) {
        w->CBidx->setCurrentIndex(1);  // by name
        emit w->CBidx->activated(1);
    }
    w->CBod->setChecked(false);
    return w;
}

// Two rare, spread texts typed in turn (each key a new list): the whole text at once, as a paste
// or the last key of it.
const char* const kRareSpread[] = {"żółć 123", "żółć 456"};

QList<std::function<void()>> RareSpreadKeys(TFtowarN* w) {
    QList<std::function<void()>> keys;
    for (const char* t : kRareSpread)
        keys << [w, text = QString::fromUtf8(t)] {
            w->Esz->setText(text);
            w->ApplyTypedSearch();
        };
    return keys;
}

void BM_ClickGoodsRareSpreadText(benchmark::State& st) {
    TFtowarN* w = GoodsWindow();
    const QList<std::function<void()>> keys = RareSpreadKeys(w);
    int at = 0;
    for (auto _ : st) {
        keys[at]();
        at = (at + 1) % int(keys.size());
        bench::ProcessAndPaint(w);
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
    st.counters["rows"] = double(w->Model->rowCount());
}
BENCHMARK(BM_ClickGoodsRareSpreadText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareGoodsRareSpreadText(benchmark::State& st) {
    TFtowarN* w = GoodsWindow();
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, RareSpreadKeys(w)));
}
BENCHMARK(BM_BareGoodsRareSpreadText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
