// The warehouse documents on a real firm: the PW, RW, MM and kit assembly lists over 200,000
// `dok` rows (a month's first page and its count), the goods picker of the editors per keystroke
// over 150,000 goods cards (50,000 goods in 3 warehouses), and the deletion of a 1,000-line
// document with the undo of every line's stock; each beside the bare SQL it needs.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "warehouse/GoodsPicker.h"
#include "warehouse/StockDocs.h"
#include "warehouse/StockList.h"

namespace trovela {
namespace {

const char* const kKinds[] = {"PW", "RW", "MM", "KPL", "WZ"};

// A private copy of the firm with its year of warehouse documents: as many `dok` rows as the
// firm has sales documents, of the five kinds in turn, the PW and RW with two lines each.
class WarehouseFirm {
  public:
    WarehouseFirm() : scale_(bench::BenchScale::FromEnv()) {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::abort();
        }
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        MultiWarehouse = "T";
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        Transaction tx;
        QSqlQuery doc(DM1->Db()), line(DM1->Db());
        doc.prepare("INSERT INTO " + Tab("dok") +
                    " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, AlOdb, Wart, UZ, Akt, Anul, Wers)"
                    " VALUES (?, ?, ?, ?, '2026', ?, ?, ?, '1', '2', 2, 'bench', 'T', 'N', 0)");
        line.prepare("INSERT INTO " + Tab("spec") +
                     " (ID, IDf, Typ, PR, TU, Kod, Nazw, Mag, il, Cz, Akt, Anul, Wers)"
                     " VALUES (?, ?, ?, ?, 'T', ?, 'Towar', '1', 1, 5, 'T', 'N', 0)");
        const auto run = &bench::ExecPreparedOrAbort;
        for (int d = 0; d < scale_.documents; ++d) {
            const QString kind = kKinds[d % 5];
            const int month = 1 + (d * 12) / scale_.documents;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const QString id = QString("D.%1").arg(d);
            run(doc, {id, kind, kind, d / 5 + 1, mc, kind + "/" + QString::number(d / 5 + 1) + "/2026/" + mc,
                      "2026" + mc + QString("%1").arg(1 + d % 28, 2, 10, QChar('0'))});
            if (kind != "PW" && kind != "RW") continue;
            for (int l = 0; l < 2; ++l) {
                run(line, {QString("WS.%1.%2").arg(d).arg(l), id, kind, kind == "PW" ? "P" : "R",
                           QString("%1").arg(1 + (d + l) % scale_.goods, 6, 10, QChar('0'))});
            }
        }
        tx.Commit();
        bench::AtBenchEnd([this] {
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    const bench::BenchScale& Scale() const { return scale_; }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

WarehouseFirm& Firm() {
    static WarehouseFirm firm;
    return firm;
}

TStockListQuery MonthOf(int kind) {
    return StockListQuery(kKinds[kind], QDate(2026, 6, 1), QDate(2026, 6, 30), false, {}, {}, {});
}

void BM_StockListFirstPage(benchmark::State& st) {
    Firm();
    const TStockListQuery q = MonthOf(int(st.range(0)));
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.sql, q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(kKinds[st.range(0)]);
}
BENCHMARK(BM_StockListFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BareStockListFirstPage(benchmark::State& st) {
    Firm();
    const TStockListQuery q = MonthOf(int(st.range(0)));
    bench::RunBareFirstPage(st, q.sql, q.params, 200, kKinds[st.range(0)]);
}
BENCHMARK(BM_BareStockListFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The caption's count of a month, and of every document of the kind ("Od początku").
void BM_StockListCount(benchmark::State& st) {
    Firm();
    const TStockListQuery q =
        StockListQuery("PW", QDate(2026, 6, 1), QDate(2026, 6, 30), st.range(0) == 1, {}, {}, {});
    bench::RunModelCount(st, q.sql, q.params, st.range(0) == 1 ? "PW, all dates" : "PW, a month");
}
BENCHMARK(BM_StockListCount)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The goods picker as a code is typed, one keystroke after the other, in one warehouse.
const char* const kTyped[] = {"0", "00", "001", "0012", "00123"};

void BM_GoodsPickerKeystroke(benchmark::State& st) {
    Firm();
    const TGoodsQuery q = GoodsPickerQuery(kTyped[st.range(0)], 0, "1", true);
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.sql, q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(kTyped[st.range(0)]);
}
BENCHMARK(BM_GoodsPickerKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_BareGoodsPickerKeystroke(benchmark::State& st) {
    Firm();
    const TGoodsQuery q = GoodsPickerQuery(kTyped[st.range(0)], 0, "1", true);
    bench::RunBareFirstPage(st, q.sql, q.params, 200, kTyped[st.range(0)]);
}
BENCHMARK(BM_BareGoodsPickerKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// An RW of 1,000 lines over as many goods cards, written afresh (outside the measured interval)
// before each deletion.
QString MakeBigIssue(int run) {
    const QString id = QString("BIG.%1").arg(run);
    Transaction tx;
    ExecSql("INSERT INTO " + Tab("dok") +
                " (ID, Typ, Rej, Nr, Rok, Mc, Dwy, Alias, Akt, Anul, Wers) VALUES (?, 'RW', 'RWB', ?, "
                "'2026', '06', '20260615', '1', 'T', 'N', 0)",
            {id, run + 1});
    QSqlQuery line(DM1->Db());
    line.prepare("INSERT INTO " + Tab("spec") +
                 " (ID, IDf, Typ, PR, TU, Kod, Nazw, Mag, il, Cz, Akt, Anul, Wers) VALUES (?, ?, 'RW', "
                 "'R', 'T', ?, 'Towar', '1', 2, 5, 'T', 'N', 0)");
    const int goods = Firm().Scale().goods;
    for (int l = 0; l < 1000; ++l) {
        line.bindValue(0, QString("%1.L%2").arg(id).arg(l));
        line.bindValue(1, id);
        line.bindValue(2, QString("%1").arg(1 + (l * 7) % goods, 6, 10, QChar('0')));
        line.exec();
    }
    tx.Commit();
    return id;
}

void BM_DeleteThousandLineDocument(benchmark::State& st) {
    Firm();
    int run = 0;
    for (auto _ : st) {
        const QString id = MakeBigIssue(run++);
        QElapsedTimer click;
        click.start();
        const TStockResult r = DeleteStockDocument(id);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_DeleteThousandLineDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The bare SQL of the same deletion: the lines read, one relative update per goods card, the
// lines and the header removed, in one transaction.
void BM_BareDeleteThousandLineDocument(benchmark::State& st) {
    Firm();
    int run = 100;
    for (auto _ : st) {
        const QString id = MakeBigIssue(run++);
        QElapsedTimer click;
        click.start();
        Transaction tx;
        QSqlQuery read(DM1->Db());
        read.prepare("SELECT Kod, Mag, il FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> 'T'");
        read.addBindValue(id);
        read.exec();
        QSqlQuery update(DM1->Db());
        update.prepare("UPDATE " + Tab("towary") +
                       " SET RO = RO - ?, STAN = STAN + ?, Akt = 'T' WHERE Kod = ? AND Mag = ?");
        while (read.next()) {
            update.bindValue(0, read.value(2));
            update.bindValue(1, read.value(2));
            update.bindValue(2, read.value(0));
            update.bindValue(3, read.value(1));
            update.exec();
        }
        ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDf = ? AND Wers = 0", {id});
        ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id});
        tx.Commit();
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BareDeleteThousandLineDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
}  // namespace trovela
