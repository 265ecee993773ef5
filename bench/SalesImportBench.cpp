// The sales editor's spreadsheet import on a real firm's data set (TROVELA_BENCH_SCALE shrinks
// it): 5,000 rows read from a CSV and from an .xlsx file, matched to the goods cards in a few
// set-based look-ups and written as draft lines with their stock in one transaction; beside it
// the bare SQL the same lines need (the card look-ups, the rows and the stock updates in one
// transaction).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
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
#include "core/Spreadsheet.h"
#include "database/FirmSetup.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesImport.h"

namespace trovela {
namespace {

constexpr int kRows = 5000;

QString Code(int i, int goods) {
    return QString("%1").arg(1 + (i * 7) % goods, 6, 10, QChar('0'));
}

class ImportFirm {
  public:
    ImportFirm() {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        if (!CreateFirmTables("firma")) {
            std::fprintf(stderr, "tables not completed: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        Settings().Clear();
        CurrentUserAlias = "bench";
        WarehouseEnabled = "T";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        goods = bench::BenchScale::FromEnv().goods;
        QString csv;
        for (int i = 0; i < kRows; ++i) csv += Code(i, goods) + ";1;12,50\n";
        csvPath = dir_.filePath("pozycje.csv");
        QFile f(csvPath);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(csv.toUtf8());
        f.close();
        xlsxPath = dir_.filePath("pozycje.xlsx");
        SpreadsheetWriter w(xlsxPath);
        for (int i = 0; i < kRows; ++i) {
            w.WriteText(i, 0, Code(i, goods));
            w.WriteNumber(i, 1, 1);
            w.WriteNumber(i, 2, 12.5);
        }
        if (!w.Close()) std::abort();
        TSalesHeader h;
        h.ID = "BENCHIMP";
        h.Typ = "VAT";
        WriteDraftHeader("faktury", h, true, true);
        bench::AtBenchEnd([this] {
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int goods = 0;
    QString csvPath, xlsxPath;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

ImportFirm& Firm() {
    static ImportFirm firm;
    return firm;
}

// The whole import: the file read and checked, the cards matched, 5,000 draft lines written with
// their stock in one transaction. Range 0 reads CSV, 1 reads .xlsx.
void BM_SheetImport5000Lines(benchmark::State& st) {
    ImportFirm& f = Firm();
    TSheetImport in;
    in.path = st.range(0) == 0 ? f.csvPath : f.xlsxPath;
    in.firstRow = 1;
    in.lastRow = kRows;
    in.onlyInStock = false;
    TLineContext ctx;
    ctx.kind = "VAT";
    ctx.priceBasis = "N";
    st.SetLabel(st.range(0) == 0 ? "csv" : "xlsx");
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        TSalesDraft draft;
        draft.Begin("BENCHIMP", "VAT", false);
        TLinesBuild b = BuildSheetLines(in, ctx);
        if (!b.ok || b.lines.size() != kRows) {
            st.SkipWithError(qPrintable("import refused: " + b.error));
            break;
        }
        const bool added = draft.AddLines(b.lines, true);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!added) {
            st.SkipWithError(qPrintable(LastExecError));
            break;
        }
        draft.Discard();  // the next pass imports into an empty draft again
    }
    st.SetItemsProcessed(st.iterations() * kRows);
}
BENCHMARK(BM_SheetImport5000Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// The bare statements of the same lines: the cards in blocks of 300 codes, then in one
// transaction each row and its card's stock.
void BM_BareSheetImport5000Lines(benchmark::State& st) {
    ImportFirm& f = Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        for (int from = 0; from < kRows; from += 300) {
            QStringList marks;
            for (int i = from; i < std::min(kRows, from + 300); ++i) marks << "?";
            q.prepare("SELECT Kod, Nazw, Mag, JM, NVat, TU, Kat, Pkw, Gr, Cz, STAN, CN1 FROM "
                      "firmatowary WHERE Kod IN (" + marks.join(",") + ") AND Anul <> 'T'");
            for (int i = from; i < std::min(kRows, from + 300); ++i) q.addBindValue(Code(i, f.goods));
            q.exec();
            while (q.next()) benchmark::DoNotOptimize(q.value(0));
        }
        DM1->Db().transaction();
        QSqlQuery ins(DM1->Db()), upd(DM1->Db());
        ins.prepare("INSERT INTO firmaspec (ID, IDf, Poz, Kod, Mag, il, CN, CB, Typ, Akt, Anul, "
                    "Wers, UZ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        upd.prepare("UPDATE firmatowary SET RO = RO + 1, STAN = STAN - 1 WHERE Kod = ? AND "
                    "Mag = ? AND Anul <> ?");
        for (int i = 0; i < kRows; ++i) {
            for (const QVariant& v : QVariantList{QString("BARE.%1").arg(i), "BENCHIMP", i + 1,
                                                  Code(i, f.goods), "1", 1.0, 12.5, 15.38, "VAT",
                                                  "$", "N", 0, "bench"})
                ins.addBindValue(v);
            ins.exec();
            upd.addBindValue(Code(i, f.goods));
            upd.addBindValue("1");
            upd.addBindValue("T");
            upd.exec();
        }
        DM1->Db().commit();
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        // The rows and the stock taken back for the next pass.
        DM1->Db().transaction();
        QSqlQuery(DM1->Db()).exec("DELETE FROM firmaspec WHERE IDf = 'BENCHIMP'");
        for (int i = 0; i < kRows; ++i) {
            QSqlQuery back(DM1->Db());
            back.prepare("UPDATE firmatowary SET RO = RO - 1, STAN = STAN + 1 WHERE Kod = ? AND "
                         "Mag = ?");
            back.addBindValue(Code(i, f.goods));
            back.addBindValue("1");
            back.exec();
        }
        DM1->Db().commit();
    }
    st.SetItemsProcessed(st.iterations() * kRows);
}
BENCHMARK(BM_BareSheetImport5000Lines)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace trovela
