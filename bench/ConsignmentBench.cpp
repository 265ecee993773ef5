// Consignment on a real firm: the consigned goods list (a tenth of the 50,000 goods consigned,
// among all the firm's goods) and the contract list (one contract per ten items, among the year's
// 200,000 `dok` rows), each a first page and its count, beside the bare SQL they need; and the
// two windows opened, from the event to the painted first page, beside the statements they ran.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "warehouse/Consignment.h"
#include "warehouse/TFtowarK.h"
#include "warehouse/TFumkom.h"

namespace trovela {
namespace {

// A fixed day passed to both query builders keeps their parameters the same whenever the run
// happens. Every date the fixture writes falls before it.
const QDate kToday(2026, 6, 15);

// Fills its own copy of the firm once, in the constructor. Member order matters: dir_ is declared
// before dm_, so the connection object is destroyed before the directory that holds its database.
class ConsignmentFirm {
  public:
    ConsignmentFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        const auto run = &bench::ExecPreparedOrAbort;
        // One transaction covers all the rows, otherwise each insert would commit on its own.
        Transaction tx;
        QSqlQuery doc(DM1->Db()), item(DM1->Db()), docs(DM1->Db());
        // The literal dates agree with each other: 20260110 plus the 90 in N2 gives 20260410 in
        // Tpl, and 30 days after the start is 20260209. The goods rows below repeat the same three
        // dates.
        doc.prepare("INSERT INTO " + Tab("dok") +
                    " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, Nazw, Wart, N2, Tpl, Dnext, status, Akt, Anul, Wers)"
                    " VALUES (?, 'KOM', 'UMK', ?, '2026', '01', ?, '20260110', ?, ?, 100, 90, '20260410', "
                    "'20260209', ?, 'T', 'N', 0)");
        // IDzam takes the contract's ID and Kat its number text, which tie an item to its
        // contract. The amounts also balance: 75 in CzB and 25 in na1 make the 100 in CB1.
        item.prepare("INSERT INTO " + Tab("towary") +
                     " (ID, IDzam, Kod, Mag, Kat, Nazw, Alias, TU, STAN, PZ, RO, CB1, CzB, na1, na2, CzBO, DW, "
                     "Dwaz, RoCN, Nazw2, Akt, Anul, Wers) VALUES (?, ?, ?, '1', ?, ?, ?, 'M', 1, 1, 0, 100, 75, "
                     "25, 0, ?, '20260110', '20260209', '20260410', '<CZAS>90</CZAS>', 'T', 'N', 0)");
        docs.prepare("INSERT INTO " + Tab("dok") +
                     " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Akt, Anul, Wers) VALUES (?, 'WZ', 'WZ', ?, "
                     "'2026', '03', 'WZ', '20260301', 'T', 'N', 0)");
        // The floor of 10 guarantees at least one contract. With 50,000 goods this gives 5,000
        // items and 500 contracts, so the `c % 500` aliases start repeating only above that size.
        const int items = std::max(10, scale_.goods / 10);
        for (int c = 0; c < items / 10; ++c) {
            const QString id = QString("UMK.%1").arg(c);
            const QString alias = QString("Komitent %1").arg(c % 500, 3, 10, QChar('0'));
            // Every fourth contract gets status 3, and its items then carry 3.0 in CzBO instead of
            // 1.0.
            const QString status = c % 4 == 0 ? "3" : "1";
            run(doc, {id, c + 1, QString("UMK/%1/2026").arg(c + 1), alias, alias, status});
            for (int i = 0; i < 10; ++i) {
                const int n = c * 10 + i;
                // The multiplier scatters names so that name order differs from code order: with
                // 5,000 items, n = 1 becomes 2919 and n = 2 becomes 838. The product stays within
                // int up to n = 271181.
                run(item, {QString("KT.%1").arg(n), id, QString("K%1").arg(n, 7, 10, QChar('0')),
                           QString("UMK/%1/2026").arg(c + 1), QString("Rzecz %1").arg((n * 7919) % items, 6, 10, QChar('0')),
                           alias, status == "3" ? 3.0 : 1.0});
            }
        }
        for (int d = 0; d < scale_.documents; ++d) run(docs, {QString("WZD.%1").arg(d), d + 1});
        tx.Commit();
        // DM1 is a global that other fixtures set too, so it is cleared only if it still points
        // here.
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
};

// The first call pays for the fill. Benchmarks call this before their timed loop, so that cost
// stays out of the results.
ConsignmentFirm& Firm() {
    static ConsignmentFirm firm;
    return firm;
}

TListQuery Goods(int kind) {
    TGoodsFilter f;
    f.sort = kind == 0 ? 1 : kind == 1 ? 2 : 5;
    return ConsignedGoodsQuery(f, kToday);
}

// Indexed by the same kind that Goods() takes, so the order here, the sorts there and the
// DenseRange bounds must change together.
const char* const kGoodsLabels[] = {"by name", "by code", "by consignor"};

void BM_ConsignedGoodsFirstPage(benchmark::State& st) {
    Firm();
    const TListQuery q = Goods(int(st.range(0)));
    for (auto _ : st) {
        // A new model each pass keeps rows loaded by an earlier pass from being reused.
        TSqlRowModel model;
        model.SetQuery(q.sql, q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(kGoodsLabels[st.range(0)]);
}
BENCHMARK(BM_ConsignedGoodsFirstPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_BareConsignedGoodsFirstPage(benchmark::State& st) {
    Firm();
    const TListQuery q = Goods(int(st.range(0)));
    bench::RunBareFirstPage(st, q.sql, q.params, 200, kGoodsLabels[st.range(0)]);
}
BENCHMARK(BM_BareConsignedGoodsFirstPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ConsignedGoodsCount(benchmark::State& st) {
    Firm();
    const TListQuery q = Goods(0);
    bench::RunModelCount(st, q.sql, q.params, "active, with stock");
}
BENCHMARK(BM_ConsignedGoodsCount)->Unit(benchmark::kMillisecond);

// Kinds 1 and 2 share a sort, so they differ only by the goods code filter.
TListQuery Contracts(int kind) {
    TContractFilter f;
    f.sort = kind == 0 ? 1 : 2;
    // This is item 123, which belongs to contract UMK.12. It exists only when the scale gives at
    // least 13 contracts, that is 1,300 goods.
    if (kind == 2) f.goodsCode = "K0000123";
    return ContractListQuery(f, kToday);
}

const char* const kContractLabels[] = {"by number", "by consignor", "holding a code"};

void BM_ContractListFirstPage(benchmark::State& st) {
    Firm();
    const TListQuery q = Contracts(int(st.range(0)));
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.sql, q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(kContractLabels[st.range(0)]);
}
BENCHMARK(BM_ContractListFirstPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_BareContractListFirstPage(benchmark::State& st) {
    Firm();
    const TListQuery q = Contracts(int(st.range(0)));
    bench::RunBareFirstPage(st, q.sql, q.params, 200, kContractLabels[st.range(0)]);
}
BENCHMARK(BM_BareContractListFirstPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The two windows opened again as the user opens them (each made once for the run): shown, the
// first page, the paint; beside the statements the opening ran, bare.
std::unique_ptr<QWidget> ConsignmentWindow(int kind) {
    Firm();
    if (kind == 0) return std::make_unique<TFtowarK>();
    return std::make_unique<TFumkom>();
}
const char* const kWindows[] = {"consigned goods", "contracts"};

// The window is built before the measuring starts and stays owned here; the helper only borrows
// the pointer.
void BM_ClickConsignmentWindowOpen(benchmark::State& st) {
    const std::unique_ptr<QWidget> w = ConsignmentWindow(int(st.range(0)));
    bench::RunWindowOpens(st, w.get());
    st.SetLabel(kWindows[st.range(0)]);
}
// Wall-clock time is reported because CPU time would leave out any waiting during an opening.
BENCHMARK(BM_ClickConsignmentWindowOpen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareConsignmentWindowOpen(benchmark::State& st) {
    const std::unique_ptr<QWidget> w = ConsignmentWindow(int(st.range(0)));
    bench::RunBareWindowOpens(st, w.get());
    st.SetLabel(kWindows[st.range(0)]);
}
BENCHMARK(BM_BareConsignmentWindowOpen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
