// The sales editor's line work on a real firm's data set (TROVELA_BENCH_SCALE shrinks it), each
// beside the bare SQL it needs: adding the 500th line to a document (one row written, its stock
// posted, the line appended to the grid and the totals recomputed — the grid is not reloaded),
// and the quick entry's goods look-up on the 150,000 goods rows by bar code and by the beginning
// of a name.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "database/FirmSetup.h"
#include "sales/editor/QuickEntry.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {
namespace {

// A private copy of the firm (the benchmarks write lines), every goods row with a bar code, and a
// draft document of 499 lines.
class LinesFirm {
  public:
    LinesFirm() {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        // A data set kept from another build may lack this build's columns: complete it.
        if (!CreateFirmTables("firma")) {
            std::fprintf(stderr, "tables not completed: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        Settings().Clear();
        CurrentUserAlias = "bench";
        WarehouseEnabled = "T";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        ExecSql("UPDATE " + Tab("towary") + " SET KK = " + Concat({"'590'", "Kod", "Mag"}));
        ExecSql("ANALYZE");  // the bar codes were all empty when the data set was made
        TSalesHeader h;
        h.ID = "BENCHDOC";
        h.Typ = "VAT";
        WriteDraftHeader("faktury", h, true, true);
        draft.Begin("BENCHDOC", "VAT", false);
        for (int i = 0; i < 499; ++i) {
            TSalesLine l = Line(i);
            if (!draft.AddLine(l)) {
                std::fprintf(stderr, "line not added: %s\n", qPrintable(LastExecError));
                std::abort();
            }
            lines.AppendLine(l);
        }
        bench::AtBenchEnd([this] {
            draft.Discard();
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    static TSalesLine Line(int i) {
        TSalesLine l;
        l.Kod = QString("%1").arg(2 + (i % 40) * 10, 6, 10, QChar('0'));  // goods, not services
        l.Nazw = "Towar " + l.Kod;
        l.Mag = "1";
        l.il = 1;
        l.CN = 10;
        l.CB = 12.3;
        l.Vat = 23;
        l.NVat = "23%";
        return l;
    }
    TSalesDraft draft;
    TSalesLineModel lines;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

LinesFirm& Firm() {
    static LinesFirm firm;
    return firm;
}

void BM_Add500thLine(benchmark::State& st) {
    LinesFirm& f = Firm();
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        TSalesLine l = LinesFirm::Line(499);
        if (!f.draft.AddLine(l)) {
            st.SkipWithError(qPrintable(LastExecError));
            break;
        }
        f.lines.AppendLine(l);
        const TSalesTotals t = ComputeSalesTotals(f.lines.Lines(), "N", "VAT");
        benchmark::DoNotOptimize(t.GrossTotal());
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        f.draft.DeleteLine(l.ID);  // the next pass adds the 500th again
        f.lines.RemoveLine(l.ID);
    }
}
BENCHMARK(BM_Add500thLine)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements of one added line: the next position, the row, the goods card's stock.
void BM_BareAdd500thLine(benchmark::State& st) {
    Firm();
    QSqlQuery q(DM1->Db());
    auto run = [&](const QString& sql, const QVariantList& params) {
        q.prepare(sql);
        for (const QVariant& v : params) q.addBindValue(v);
        q.exec();
        while (q.next()) benchmark::DoNotOptimize(q.value(0));
    };
    int n = 0;
    for (auto _ : st) {
        const QString id = QString("BARE.%1").arg(++n);
        QElapsedTimer click;
        click.start();
        run("SELECT MAX(Poz) FROM firmaspec WHERE IDf = ?", {"BENCHDOC"});
        run("INSERT INTO firmaspec (ID, IDf, Poz, Kod, Mag, il, CN, CB, Typ, Akt, Anul, Wers, UZ) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, "BENCHDOC", 500, "000002", "1", 1.0, 10.0, 12.3, "VAT", "$", "N", 0, "bench"});
        run("UPDATE firmatowary SET RO = RO + 1, STAN = STAN - 1 WHERE Kod = ? AND Mag = ? AND "
            "Anul <> ?",
            {"000002", "1", "T"});
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        run("DELETE FROM firmaspec WHERE ID = ?", {id});
        run("UPDATE firmatowary SET RO = RO - 1, STAN = STAN + 1 WHERE Kod = ? AND Mag = ?",
            {"000002", "1"});
    }
}
BENCHMARK(BM_BareAdd500thLine)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- the quick entry's look-up ------------------------------------------------------------------

QString Middle(int goods) {
    return QString("%1").arg(goods / 2 + 1, 6, 10, QChar('0'));
}

void BM_QuickEntryByBarCode(benchmark::State& st) {
    Firm();
    const QString code = "590" + Middle(bench::BenchScale::FromEnv().goods) + "2";
    for (auto _ : st) {
        TEntryGoods g;
        if (!FindEntryGoods("k", code, QString(), g)) st.SkipWithError("bar code not found");
        benchmark::DoNotOptimize(g.STAN);
    }
}
BENCHMARK(BM_QuickEntryByBarCode)->Unit(benchmark::kMicrosecond);

// A name picked from the list of names (whole), and the beginning of one typed (range 1).
void BM_QuickEntryByName(benchmark::State& st) {
    Firm();
    const int g = bench::BenchScale::FromEnv().goods / 2;
    const QString name =
        st.range(0) == 0
            ? QueryValue("SELECT Nazw FROM " + Tab("towary") + " WHERE Kod = ?",
                         {QString("%1").arg(g + 1, 6, 10, QChar('0'))})
                  .toString()
            : "towar " + QString::number(g);
    st.SetLabel(st.range(0) == 0 ? "whole name" : "beginning");
    for (auto _ : st) {
        TEntryGoods g;
        if (!FindEntryGoods("n", name, QString(), g)) st.SkipWithError("name not found");
        benchmark::DoNotOptimize(g.STAN);
    }
}
BENCHMARK(BM_QuickEntryByName)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bare statements: the exact code (missed), then the exact bar code; a name beginning with
// the text, case-insensitive through the index on the upper-cased name.
void BM_BareLookUps(benchmark::State& st) {
    Firm();
    const bench::BenchScale s = bench::BenchScale::FromEnv();
    const QString code = "590" + Middle(s.goods) + "2";
    const QString name = "TOWAR " + QString::number(s.goods / 2) + "%";
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    auto run = [&](const QString& sql, const QVariant& v) {
        q.prepare(sql);
        q.addBindValue(v);
        q.addBindValue("T");
        q.exec();
        while (q.next()) benchmark::DoNotOptimize(q.value(0));
    };
    const bool byName = st.range(0) >= 1;
    const QString whole = QueryValue("SELECT Nazw FROM " + Tab("towary") + " WHERE Kod = ?",
                                     {QString("%1").arg(s.goods / 2 + 1, 6, 10, QChar('0'))})
                              .toString();
    for (auto _ : st) {
        if (st.range(0) == 2) {
            run("SELECT * FROM firmatowary WHERE Nazw = ? AND Anul <> ? LIMIT 1", whole);
        } else if (byName) {
            run("SELECT * FROM firmatowary WHERE UPPER(Nazw) LIKE ? ESCAPE '!' AND Anul <> ? "
                "ORDER BY Nazw LIMIT 1",
                name);
        } else {
            run("SELECT * FROM firmatowary WHERE Kod = ? AND Anul <> ? LIMIT 1", code);
            run("SELECT * FROM firmatowary WHERE KK = ? AND Anul <> ? LIMIT 1", code);
        }
    }
    st.SetLabel(st.range(0) == 2 ? "whole name" : byName ? "name beginning" : "by bar code");
}
BENCHMARK(BM_BareLookUps)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trovela
