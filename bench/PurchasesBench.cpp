// The purchase editor's hot paths on a real firm's data set (TROVELA_BENCH_SCALE shrinks it), each
// beside the bare SQL it needs: adding the 500th line of a purchase (the line, its goods card, its
// receipt on stock, the grid's reload and the totals), saving a 50-line purchase with its cash
// payout, and the imports of spreadsheet rows and of a pharmacy delivery file (linear in the rows).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "purchases/PurchaseImport.h"
#include "purchases/PurchaseLine.h"
#include "purchases/PurchaseSave.h"
#include "purchases/PurchaseTotals.h"

namespace trovela {
namespace {

class PurchaseFirm {
  public:
    PurchaseFirm() {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        bench::AtBenchEnd([this] {
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

PurchaseFirm& Firm() {
    static PurchaseFirm firm;
    return firm;
}

QString Code(int i) { return QString("%1").arg(i % 400 + 1, 6, 10, QChar('0')); }

TLineEntry Entry(int i) {
    TLineEntry e;
    static int serial = 0;
    e.lineId = QString("PZ.B.%1").arg(++serial);
    e.docKind = "ZAK";
    e.docDate = "20260310";
    e.nrR = "ZAK/1/2026";
    e.supplierAlias = "KLIENT0";
    e.code = Code(i);
    e.name = "Towar " + e.code;
    e.unit = "szt";
    e.quantity = 1 + i % 5;
    e.price = 10 + i % 37;
    e.vatLabel = i % 2 ? "23%" : "8%";
    e.vatPercent = i % 2 ? 23 : 8;
    e.vatKind = i % 2 ? 2 : 1;
    e.saleVatLabel = "23%";
    e.saleVatPercent = 23;
    e.replacePrices = false;
    return e;
}

void Draft(TPurchaseDraft& d, const QString& id, int lines) {
    d.Begin(id, false);
    TPurchaseHeader h;
    h.ID = id;
    h.Typ = "ZAK";
    h.Rej = "ZAK";
    d.WriteDraftHeader(h);
    for (int i = 0; i < lines; ++i) SavePurchaseLine(Entry(i), d);
}

void BM_AddLine500th(benchmark::State& st) {
    Firm();
    TPurchaseDraft d;
    Draft(d, "BENCH.499", 499);
    int n = 0;
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        TLineEntry e = Entry(499 + n++);
        const TLineSave r = SavePurchaseLine(e, d);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
        QList<TPurchaseLine> lines;
        LoadPurchaseLines("BENCH.499", lines);
        benchmark::DoNotOptimize(SumPurchaseLines(lines, "N").GrossTotal());
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        d.DeleteLine(e.lineId);  // the next pass adds the 500th again
    }
    d.Discard();
}
BENCHMARK(BM_AddLine500th)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements of that step: the line's insert, the card's read and update, the stock's read
// and update, and the lines read back.
void BM_BareAddLine500th(benchmark::State& st) {
    Firm();
    TPurchaseDraft d;
    Draft(d, "BARE.499", 499);
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    auto run = [&](const QString& sql, const QVariantList& params) {
        q.prepare(sql);
        for (const QVariant& v : params) q.addBindValue(v);
        q.exec();
        while (q.next()) benchmark::DoNotOptimize(q.value(0));
    };
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        run("INSERT INTO firmaspec (ID, IDf, Kod, il, CN, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {"BARE.L", "BARE.499", "000001", 1.0, 10.0, "$", "N", 0});
        run("SELECT ID, Cz, IDzam FROM firmatowary WHERE Kod = ? AND Anul <> ? LIMIT 1", {"000001", "T"});
        run("UPDATE firmatowary SET Nazw = ?, Cz = ?, Akt = ? WHERE ID = ?", {"Towar", 10.0, "T", "T.0.1"});
        run("SELECT ID, TU, OstR FROM firmatowary WHERE Kod = ? AND Anul <> ? LIMIT 1", {"000001", "T"});
        run("UPDATE firmatowary SET PZ = PZ + ?, STAN = STAN + ?, Akt = ? WHERE ID = ?", {1.0, 1.0, "T", "T.0.1"});
        run("SELECT * FROM firmaspec WHERE IDf = ? AND Anul <> ? ORDER BY Poz, ID", {"BARE.499", "T"});
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        run("DELETE FROM firmaspec WHERE ID = ?", {"BARE.L"});
    }
    d.Discard();
}
BENCHMARK(BM_BareAddLine500th)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_Save50Lines(benchmark::State& st) {
    Firm();
    int n = 0;
    for (auto _ : st) {
        const QString id = QString("BENCH.S%1").arg(n++);
        TPurchaseDraft d;
        Draft(d, id, 50);
        TPurchaseSave s;
        s.header.ID = id;
        s.header.Typ = "ZAK";
        s.header.Rej = "ZAK";
        s.header.Nr = 100000 + n;
        s.header.Rok = "2026";
        s.header.Mc = "03";
        s.header.NrR = "ZAK/" + QString::number(s.header.Nr) + "/2026";
        s.header.Dwy = "20260310";
        s.header.Alias = "KLIENT0";
        s.header.Wart = 1000;
        s.supplier.Alias = "KLIENT0";
        s.channel = PayChannel::Cash;
        QElapsedTimer click;
        click.start();
        const TPurchaseSaved r = SavePurchase(s, d);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_Save50Lines)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements of the save: the supplier, the number, the header, the lines' statements, the
// payment's number, report and rows, in one transaction.
void BM_BareSave50Lines(benchmark::State& st) {
    Firm();
    // Each statement prepared once, as the program's statement cache keeps them.
    bench::TPreparedStatements statements;
    auto run = [&](const QString& sql, const QVariantList& params) { statements.Run(sql, params); };
    int n = 0;
    for (auto _ : st) {
        const QString id = QString("BARE.S%1").arg(n++);
        TPurchaseDraft d;
        Draft(d, id, 50);
        QElapsedTimer click;
        click.start();
        DM1->Db().transaction();
        run("SELECT COUNT(*) FROM firmaklienci WHERE Alias = ?", {"KLIENT0"});
        // A cancelled purchase keeps its number: the typed number's check counts it.
        run("SELECT COUNT(*) FROM firmazakupy WHERE Akt <> ? AND Rej = ? AND Rok = ? AND Nr = ? AND ID <> ?",
            {"$", "ZAK", "2026", 100000 + n, id});
        run("UPDATE firmazakupy SET Nr = ?, NrR = ?, Wart = ?, Akt = ?, Anul = ? WHERE ID = ?", {n, "X", 1000.0, "T", "N", id});
        run("UPDATE firmaspec SET IDwz = ? WHERE IDf = ? AND IDwz IS NULL", {"", id});
        run("UPDATE firmaspec SET Akt = ? WHERE IDf = ? AND Akt = ?", {"T", id, "$"});
        run("UPDATE firmaspec SET NrR = ?, Data = ?, Akt = ? WHERE IDf = ? AND IDwz = ?", {"X", "20260310", "T", id, ""});
        run("UPDATE firmaspec SET Alias = ?, Akt = ? WHERE IDf = ? AND IDwz = ? AND (Alias IS NULL OR Alias <> ?)",
            {"KLIENT0", "T", id, "", "KLIENT0"});
        run("SELECT Nr FROM firmaplatn WHERE Rej = ? AND Rok = ? AND Akt <> ? ORDER BY Nr DESC LIMIT 1", {"KW", "2026", "$"});
        run("SELECT ID FROM firmarapkb WHERE KB = ? AND Data <= ? AND DataK >= ? AND Anul <> ? ORDER BY Data DESC LIMIT 1",
            {"K", "20260310", "20260310", "T"});
        run("UPDATE firmarapkb SET Wy = COALESCE(Wy, 0) + ?, Akt = ? WHERE KB = ?", {1000.0, "T", "K"});
        run("INSERT INTO firmaplatn (ID, KB, Ki, Wart, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?)", {id, "K", "o", 1000.0, "T", "N", 0});
        run("INSERT INTO firmaplatny (ID, IDp, IDd, Wart, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?)", {id, id, id, 1000.0, "T", "N", 0});
        DM1->Db().commit();
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BareSave50Lines)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- imports ------------------------------------------------------------------------------------

QString SheetText(int rows) {
    QString text = "Kod;;Nazwa;;;Ilosc;Netto\n";
    for (int i = 0; i < rows; ++i)
        text += QString("N%1;;Nowy towar %1;;;%2;%3\n").arg(i).arg(1 + i % 9).arg(10 + i % 50);
    return text;
}

void BM_ImportSheetRows(benchmark::State& st) {
    Firm();
    const int rows = int(st.range(0));
    const SpreadsheetData data = ParseDelimitedText(SheetText(rows));
    TSheetMapping m;
    for (int f = 0; f < ImpFieldCount; ++f) m.columns[f] = ImportFieldPresetColumn(f);
    m.firstRow = 1;
    m.lastRow = rows + 1;
    int n = 0;
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        TPurchaseDraft d;
        const QString id = QString("BENCH.I%1").arg(n++);
        d.Begin(id, false);
        QList<TImportRow> read;
        TImportResult r = ReadSheetRows(data.sheets[0], m, read);
        if (r.ok) r = WriteImportedRows(read, {"ZAK", "ZAK/1", "KLIENT0", "20260310", "N"}, d);
        if (!r.ok) st.SkipWithError(qPrintable(r.errors.join("; ")));
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        // The next pass imports the same new goods again.
        d.Discard();
        ExecSql("DELETE FROM " + Tab("towary") + " WHERE Kod LIKE 'N%'");
    }
    st.SetComplexityN(rows);
}
BENCHMARK(BM_ImportSheetRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->UseManualTime();

// The bare cost of the rows: one line and one new card inserted per row, in one transaction.
void BM_BareImportSheetRows(benchmark::State& st) {
    Firm();
    const int rows = int(st.range(0));
    QSqlQuery line(DM1->Db()), card(DM1->Db());
    for (auto _ : st) {
        DM1->Db().transaction();
        line.prepare("INSERT INTO firmaspec (ID, IDf, Kod, Nazw, il, CN, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        card.prepare("INSERT INTO firmatowary (ID, Kod, Nazw, Cz, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < rows; ++i) {
            for (const QVariant& v : QVariantList{QString("BI.%1").arg(i), "BI", QString("N%1").arg(i), "Nowy", 1.0, 10.0, "$", "N", 0})
                line.addBindValue(v);
            line.exec();
            for (const QVariant& v : QVariantList{QString("BT.%1").arg(i), QString("N%1").arg(i), "Nowy", 10.0, "T", "N", 0})
                card.addBindValue(v);
            card.exec();
        }
        DM1->Db().rollback();
    }
    st.SetComplexityN(rows);
}
BENCHMARK(BM_BareImportSheetRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ParseKamsoft(benchmark::State& st) {
    QStringList lines{"-Da", QString(100, ' '), "-KS"};
    for (int i = 0; i < st.range(0); ++i) {
        QString l(194, ' ');
        l.replace(1, 6, QString("K%1").arg(i, 5, 10, QChar('0')));
        l.replace(14, 10, "Lek " + QString::number(i));
        l.replace(83, 5, "10,00");
        l.replace(95, 1, "2");
        l.replace(105, 1, "8");
        l.replace(181, 5, "10,80");
        l[193] = 'N';
        lines << l;
    }
    for (auto _ : st) benchmark::DoNotOptimize(ParseKamsoftLines(lines, "1").items.size());
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_ParseKamsoft)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace trovela
