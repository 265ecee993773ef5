// The offers and orders lists and the reorder analysis on a real firm's data set
// (TROVELA_BENCH_SCALE shrinks it), each beside its bare SQL: the first page of the customer
// orders list over 100,000 orders (half the year's documents) with its default period, with a
// filter and with a search typed; and the reorder analysis over the year's 2,000,000 lines.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QLineEdit>
#include <QTabBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "orders/OrderLists.h"
#include "orders/SupplierOrderRecord.h"

namespace trovela {
namespace {

// The data set copied to a private file with customer orders made from half of its sales
// documents, and its lines marked as sales lines dated by their documents.
class ListFirm {
  public:
    ListFirm() {
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        QString error;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        // The copy carries the indexes of the current schema (a data set cached under the same
        // version number may predate some); an index already there is simply refused.
        for (const char* table : {"zams", "spec", "towary"})
            if (const TableDef* t = FindTable(table))
                for (const IndexDef& ix : t->indexes)
                    ExecSql(CreateIndexSql(*t, ix, SessionFirmPrefix, dm_.Dialect()));
        const QString f = Tab("faktury"), z = Tab("zams"), sp = Tab("spec");
        const int year = QDate::currentDate().year();
        // Orders of this year, spread over its months as the documents are.
        ExecSql("INSERT INTO " + z +
                " (ID, Ro, Stan, Rej, NrR, Nr, Rok, Mc, DWy, Data, Alias, IDk, Os, Wart, Zap, UZ, "
                "OW, Mias, Defn, Akt, Anul, Wers) SELECT 'Z' || ID, 'z', 1 + (Nr % 4), 'ZAS', "
                "'ZAS/' || Nr || '/' || Mc, Nr, '" + QString::number(year) + "', Mc, '" +
                QString::number(year) + "' || substr(DWy, 5, 4), DWy, Alias, IDk, 'Jan Kowalski', "
                "Wart, Zap, 'bench', 'AK' || (Nr % 7), 'Warszawa', '', 'T', 'N', 0 FROM " + f +
                " WHERE (CAST(substr(ID, 3) AS INTEGER) % 2) = 0");
        orders = QueryValue("SELECT COUNT(*) FROM " + z).toLongLong();
        ExecSql("UPDATE " + sp + " SET PR = 'R', Data = ? || substr((SELECT DWy FROM " + f +
                    " WHERE " + f + ".ID = " + sp + ".IDf), 5, 4)",
                {QString::number(year)});
        ExecSql("ANALYZE");
    }
    ~ListFirm() {
        Fkontrol = nullptr;
        dm_.Close();
        DM1 = nullptr;
    }
    qint64 orders = 0;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

ListFirm& Firm() {
    static ListFirm* firm = [] {
        auto* f = new ListFirm;
        bench::AtBenchEnd([f] { delete f; });
        return f;
    }();
    return *firm;
}

TFzams& List() {
    static TFzams* list = [] {
        Firm();
        auto* l = new TFzams;
        bench::AtBenchEnd([l] { delete l; });
        return l;
    }();
    return *list;
}

void ListFirstPage(benchmark::State& st, const QString& search, int tab) {
    TFzams& l = List();
    l.TabC->setCurrentIndex(tab);
    l.Esz->setText(search);
    l.ApplySearch();
    for (auto _ : st) {
        l.Refresh();
        benchmark::DoNotOptimize(l.Model->rowCount());
    }
    st.counters["orders"] = double(Firm().orders);
}

void BareFirstPage(benchmark::State& st, const QString& search, int tab, const char* label) {
    TFzams& l = List();
    l.TabC->setCurrentIndex(tab);
    l.Esz->setText(search);
    l.ApplySearch();
    QVariantList p;
    const QString sql = l.ListQuery(p);
    bench::RunBareFirstPage(st, sql, p, 200, label);
}

void BM_OrdersListFirstPage(benchmark::State& st) { ListFirstPage(st, {}, 0); }
BENCHMARK(BM_OrdersListFirstPage)->Unit(benchmark::kMillisecond);
void BM_BareOrdersListFirstPage(benchmark::State& st) { BareFirstPage(st, {}, 0, "orders in progress"); }
BENCHMARK(BM_BareOrdersListFirstPage)->Unit(benchmark::kMillisecond);

void BM_OrdersListSearchFirstPage(benchmark::State& st) { ListFirstPage(st, "ZAS/12", 3); }
BENCHMARK(BM_OrdersListSearchFirstPage)->Unit(benchmark::kMillisecond);
void BM_BareOrdersListSearchFirstPage(benchmark::State& st) {
    BareFirstPage(st, "ZAS/12", 3, "number typed, all states");
}
BENCHMARK(BM_BareOrdersListSearchFirstPage)->Unit(benchmark::kMillisecond);

void BM_ReorderAnalysis(benchmark::State& st) {
    Firm();
    for (auto _ : st) benchmark::DoNotOptimize(RunReorderAnalysis(60, QDate::currentDate()));
    st.counters["lines"] = QueryValue("SELECT COUNT(*) FROM " + Tab("spec")).toDouble();
}
BENCHMARK(BM_ReorderAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same sums as one grouped SELECT, read to the end: what the analysis cannot beat.
void BM_BareReorderSums(benchmark::State& st) {
    Firm();
    const QString from = QDate::currentDate().addDays(-60).toString("yyyyMMdd");
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.prepare("SELECT Kod, Mag, SUM(il) FROM " + Tab("spec") +
                  " WHERE PR = 'R' AND Data >= ? AND Anul <> 'T' AND COALESCE(Typ, '') NOT IN "
                  "('MMM', 'PRO', 'VZA', 'VWE') GROUP BY Kod, Mag");
        q.addBindValue(from);
        q.exec();
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareReorderSums)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace trovela
