// The customer order editor's hot paths on a real firm's data set (TROVELA_BENCH_SCALE shrinks
// it), each beside the bare SQL it needs: opening the lines grid of a 500-line order, one line
// changed (its row written with its reservation, the grid row and the totals refreshed, the
// header rewritten) against the whole grid read again, the save of the 500-line order, and the
// goods card searched as the user types; and the save of a 500-line order to a supplier, one line
// changed, as its editor saves it.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "orders/OrderLinesModel.h"
#include "orders/OrderRecord.h"
#include "orders/OrderRules.h"
#include "orders/SupplierOrderRecord.h"
#include "core/forms/SqlRowModel.h"

namespace trovela {
namespace {

constexpr int kLines = 500;

// The data set copied to a private file (the benchmarks write), with one order of 500 lines on
// goods cards of the firm, reserving stock.
class OrderFirm {
  public:
    OrderFirm() {
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        QString error;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        SettingRow rez;
        rez.nazw = "T";
        Settings().Set("REZ", rez);
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        QStringList codes;
        TDataSet ds;
        OpenQuery(ds, "SELECT TOP 100 Kod FROM " + Tab("towary") + " WHERE TU = ? ORDER BY Kod",
                  {QString("T")});
        for (; !ds.Eof(); ds.Next()) codes << ds.Str("Kod");
        ds.Close();
        header.ID = "Z.BENCH";
        header.Ro = "z";
        header.Rej = "ZAS";
        header.Nr = 1;
        header.Rok = QDate::currentDate().toString("yyyy");
        header.Mc = QDate::currentDate().toString("MM");
        header.NrR = "ZAS/1/" + header.Rok;
        header.DWy = QDate::currentDate().toString("yyyyMMdd");
        header.Nazw = "Klient";
        WriteOrderHeader(header, true, PaidChange::Keep);
        const char* rates[] = {"23%", "8%", "5%", "0%"};
        Transaction tx;
        for (int i = 0; i < kLines; ++i) {
            TOrderLine l;
            l.IDf = header.ID;
            l.NrR = header.NrR;
            l.Kod = codes.value(i % std::max<qsizetype>(1, codes.size()));
            l.Mag = "1";
            l.Nazw = "Pozycja " + QString::number(i);
            l.JM = "szt";
            l.il = 1 + i % 5;
            l.NVat = rates[i % 4];
            l.VAT = QString(l.NVat).remove('%').toDouble();
            SetLinePrice(l, 10 + i % 90, "N");
            l.Cena = l.CN;
            l.PrRab = i % 3 == 0 ? 12.5 : 0;
            WriteOrderLine(OrderKind::Order, l);
            if (i == kLines / 2) middle = l;
        }
        tx.Commit();
        bench::AtBenchEnd([this] {
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    TOrderHeader header;
    TOrderLine middle;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

OrderFirm& Firm() {
    static OrderFirm firm;
    return firm;
}

void ReadAll(QSqlQuery& q) {
    const int columns = q.record().count();
    while (q.next())
        for (int i = 0; i < columns; ++i) benchmark::DoNotOptimize(q.value(i));
}

// Opening: every line read into the grid, the totals per rate.
void BM_OrderGridOpen500(benchmark::State& st) {
    OrderFirm& f = Firm();
    TOrderLinesModel model(OrderKind::Order);
    for (auto _ : st) {
        model.Load(f.header.ID);
        const TOrderTotals t = ComputeOrderTotals(model.Lines(), "N", OrderKind::Order);
        benchmark::DoNotOptimize(t.gross);
    }
    st.counters["lines"] = double(model.Lines().size());
}
BENCHMARK(BM_OrderGridOpen500)->Unit(benchmark::kMillisecond);

void BM_BareOrderGridOpen500(benchmark::State& st) {
    OrderFirm& f = Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    for (auto _ : st) {
        q.prepare("SELECT * FROM firmazamsy WHERE IDf = ? AND Anul <> 'T' ORDER BY Poz, ID");
        q.addBindValue(f.header.ID);
        q.exec();
        ReadAll(q);
    }
}
BENCHMARK(BM_BareOrderGridOpen500)->Unit(benchmark::kMillisecond);

// One line changed as the editor does it: the row written (reservation moved), its grid row
// read again, the totals from the grid, the header rewritten.
void BM_OrderGridChangeOneLine500(benchmark::State& st) {
    OrderFirm& f = Firm();
    TOrderLinesModel model(OrderKind::Order);
    model.Load(f.header.ID);
    TOrderLine l = f.middle;
    int n = 0;
    for (auto _ : st) {
        l.il = 1 + (++n % 9);
        WriteOrderLine(OrderKind::Order, l);
        model.Refresh(l.ID);
        const TOrderTotals t = ComputeOrderTotals(model.Lines(), "N", OrderKind::Order);
        TOrderHeader h = f.header;
        h.Wart = t.gross;
        h.N0 = t.net;
        WriteOrderHeader(h, false, PaidChange::Keep);
    }
}
BENCHMARK(BM_OrderGridChangeOneLine500)->Unit(benchmark::kMillisecond);

// The same change with the whole grid read again after it (the rebuild the grid avoids).
void BM_OrderGridChangeWithRebuild500(benchmark::State& st) {
    OrderFirm& f = Firm();
    TOrderLinesModel model(OrderKind::Order);
    TOrderLine l = f.middle;
    int n = 0;
    for (auto _ : st) {
        l.il = 1 + (++n % 9);
        WriteOrderLine(OrderKind::Order, l);
        model.Load(f.header.ID);
        const TOrderTotals t = ComputeOrderTotals(model.Lines(), "N", OrderKind::Order);
        TOrderHeader h = f.header;
        h.Wart = t.gross;
        WriteOrderHeader(h, false, PaidChange::Keep);
    }
}
BENCHMARK(BM_OrderGridChangeWithRebuild500)->Unit(benchmark::kMillisecond);

// The bare statements of one change: the line and its card read, the card's reservation and the
// line written, the line read back, the header written.
void BM_BareOrderChangeOneLine(benchmark::State& st) {
    OrderFirm& f = Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    auto run = [&](const QString& sql, const QVariantList& params) {
        q.prepare(sql);
        for (const QVariant& v : params) q.addBindValue(v);
        q.exec();
        ReadAll(q);
    };
    int n = 0;
    for (auto _ : st) {
        DM1->Db().transaction();
        run("SELECT * FROM firmazamsy WHERE ID = ?", {f.middle.ID});
        run("SELECT ID, TU FROM firmatowary WHERE Kod = ? AND Anul <> 'T'", {f.middle.Kod});
        run("UPDATE firmatowary SET Rez = Rez + ? WHERE Kod = ? AND Anul <> 'T'",
            {0.0, f.middle.Kod});
        run("UPDATE firmazamsy SET il = ?, Rez = ? WHERE ID = ?",
            {double(1 + (++n % 9)), 0.0, f.middle.ID});
        DM1->Db().commit();
        run("SELECT * FROM firmazamsy WHERE ID = ?", {f.middle.ID});
        run("UPDATE firmazams SET Wart = ?, N0 = ? WHERE ID = ?", {1.0, 1.0, f.header.ID});
    }
}
BENCHMARK(BM_BareOrderChangeOneLine)->Unit(benchmark::kMillisecond);

// The save of the 500-line order (edited: no new number): duplicate check, header, lines' state.
void BM_OrderSave500(benchmark::State& st) {
    OrderFirm& f = Firm();
    TOrderSaveRequest r;
    r.kind = OrderKind::Order;
    r.header = f.header;
    r.isNew = false;
    for (auto _ : st) {
        const TOrderSaveResult s = SaveOrderDocument(r);
        if (!s.ok) st.SkipWithError(qPrintable(s.message));
    }
}
BENCHMARK(BM_OrderSave500)->Unit(benchmark::kMillisecond);

void BM_BareOrderSave500(benchmark::State& st) {
    OrderFirm& f = Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    auto run = [&](const QString& sql, const QVariantList& params) {
        q.prepare(sql);
        for (const QVariant& v : params) q.addBindValue(v);
        q.exec();
        ReadAll(q);
    };
    for (auto _ : st) {
        DM1->Db().transaction();
        run("SELECT NrR FROM firmazams WHERE Ro = 'z' AND Anul <> 'T' AND Akt <> '$' AND ID <> ? "
            "AND (NrR = ? OR (Rej = ? AND Nr = ? AND Rok = ?)) LIMIT 1",
            {f.header.ID, f.header.NrR, f.header.Rej, f.header.Nr, f.header.Rok});
        run("UPDATE firmazams SET Akt = 'T', Wart = ? WHERE ID = ?", {1.0, f.header.ID});
        run("UPDATE firmazamsy SET Akt = 'T', NrR = ?, LOK = 0 WHERE IDf = ?",
            {f.header.NrR, f.header.ID});
        DM1->Db().commit();
    }
}
BENCHMARK(BM_BareOrderSave500)->Unit(benchmark::kMillisecond);

// The firm's order of 500 lines to a supplier of its client cards, saved once (numbered), and
// the request its editor holds after reading it (its stamp).
TSupplierOrderSave& SupplierOrder() {
    static TSupplierOrderSave* held = [] {
        OrderFirm& f = Firm();
        auto* s = new TSupplierOrderSave;
        s->header.ID = "ZZ.BENCH";
        s->header.Rej = "ZZ";
        s->header.Alias = QueryValue("SELECT MIN(Alias) FROM " + Tab("klienci")).toString();
        s->header.Dwy = f.header.DWy;
        for (int i = 0; i < kLines; ++i) {
            TSupplierOrderLine l;
            l.ID = "ZZ.BENCH." + QString::number(i);
            l.Kod = f.middle.Kod + QString::number(i);
            l.Nazw = "Pozycja " + QString::number(i);
            l.JM = "szt";
            l.il = 1 + i % 5;
            l.NVat = "23%";
            l.VAT = 23;
            PriceSupplierLine(l, 10 + i % 90, SupplierPriceKind::Net);
            s->lines << l;
        }
        const TSupplierOrderResult r = SaveSupplierOrder(*s);
        if (!r.ok) {
            std::fprintf(stderr, "cannot save the supplier order: %s\n", qPrintable(r.message));
            std::abort();
        }
        s->header = r.header;
        s->isNew = false;
        s->stamp = r.stamp;
        bench::AtBenchEnd([s] { delete s; });
        return s;
    }();
    return *held;
}

// The editor's save: the middle line's quantity changed, the order written over the state it
// read (the next save goes on with the stamp this one answered).
int SaveSupplierOrderChanged(TSupplierOrderSave& s, int n) {
    s.lines[kLines / 2].il = 1 + n % 9;
    const TSupplierOrderResult r = SaveSupplierOrder(s);
    if (!r.ok) return -1;
    s.stamp = r.stamp;
    return 0;
}

void BM_SupplierOrderSave500(benchmark::State& st) {
    TSupplierOrderSave& s = SupplierOrder();
    int n = 0;
    for (auto _ : st)
        if (SaveSupplierOrderChanged(s, ++n) != 0) {
            st.SkipWithError("the supplier order was not saved");
            break;
        }
}
BENCHMARK(BM_SupplierOrderSave500)->Unit(benchmark::kMillisecond);

// Its bare side: the statements of one such save, each prepared once, in one transaction
// committed as the save commits.
void BM_BareSupplierOrderSave500(benchmark::State& st) {
    TSupplierOrderSave& s = SupplierOrder();
    RecordStatementRuns(true);
    const int saved = SaveSupplierOrderChanged(s, 0);
    const QList<TRecordedStatement> recorded = RecordedStatementRuns();
    RecordStatementRuns(false);
    if (saved != 0) {
        st.SkipWithError("the supplier order was not saved");
        return;
    }
    bench::RunBareRecordedClicks(st, {recorded}, {bench::ClickCommit::Save}, 1);
}
BENCHMARK(BM_BareSupplierOrderSave500)->Unit(benchmark::kMillisecond);

// The editor's goods card: the live cards whose name or description holds the typed text,
// sorted by name, first page (the lazy model), beside the bare first page of the same SELECT.
QString CardSelect(QVariantList& params) {
    params = {QString("T"), LikePattern("ow"), LikePattern("ow")};
    return "SELECT * FROM " + Tab("towary") + " WHERE Anul <> ? AND (" + LikeCI("Nazw") + " OR " +
           LikeCI("Opis") + ") ORDER BY Nazw";
}

void BM_OrderGoodsCardSearch(benchmark::State& st) {
    Firm();
    QVariantList params;
    const QString sql = CardSelect(params);
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(sql, params);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_OrderGoodsCardSearch)->Unit(benchmark::kMillisecond);

void BM_BareOrderGoodsCardSearch(benchmark::State& st) {
    Firm();
    QVariantList params;
    const QString sql = CardSelect(params);
    bench::RunBareFirstPage(st, sql, params, 100, "name or description holds the text");
}
BENCHMARK(BM_BareOrderGoodsCardSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
