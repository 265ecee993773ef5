// The purchase editor's hot paths on a real firm's data set (TROVELA_BENCH_SCALE shrinks it), each
// beside the bare SQL it needs: adding the 500th line of a purchase (the line, its goods card, its
// receipt on stock and the totals), saving a 50-line purchase with its cash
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
#include "core/StatementLog.h"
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

// The editor keeps the lines it shows and their sums: a new line joins them as its save wrote it,
// without the purchase's lines read again.
void BM_AddLine500th(benchmark::State& st) {
    Firm();
    TPurchaseDraft d;
    Draft(d, "BENCH.499", 499);
    QList<TPurchaseLine> shown;
    LoadPurchaseLines("BENCH.499", shown);
    const TPurchaseLineSums before(shown, "N");
    int n = 0;
    for (auto _ : st) {
        TPurchaseLineSums sums = before;
        QElapsedTimer click;
        click.start();
        TLineEntry e = Entry(499 + n++);
        const TLineSave r = SavePurchaseLine(e, d);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
        sums.Add(r.line);
        benchmark::DoNotOptimize(sums.Amounts().GrossTotal());
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        d.DeleteLine(e.lineId);  // the next pass adds the 500th again
    }
    d.Discard();
}
BENCHMARK(BM_AddLine500th)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements of that step as it ran them (recorded from one such step), each prepared once:
// the line with its card and stock in one draft's commit. Each pass's line is removed after it,
// outside the time.
void BM_BareAddLine500th(benchmark::State& st) {
    Firm();
    TPurchaseDraft d;
    Draft(d, "BARE.499", 499);
    const TLineEntry e = Entry(499);
    QList<QList<TRecordedStatement>> recorded;
    RecordStatementRuns(true);
    if (!SavePurchaseLine(e, d).ok) st.SkipWithError(qPrintable(LastExecError));
    recorded << RecordedStatementRuns();
    RecordStatementRuns(false);
    d.DeleteLine(e.lineId);
    bench::TRecordedClicks bare(recorded, {bench::ClickCommit::Draft});
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        bare.Run(1);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        // The pass's line (its ID the recorded one's with a suffix) goes, as the program's does.
        ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID > ? AND ID < ?",
                {e.lineId + ".", e.lineId + "/"});
    }
    d.Discard();
}
BENCHMARK(BM_BareAddLine500th)->Unit(benchmark::kMillisecond)->UseManualTime();

// The save of the purchase `id` (its draft of 50 lines written before), paid in cash.
TPurchaseSave SaveOf(const QString& id, int nr) {
    TPurchaseSave s;
    s.header.ID = id;
    s.header.Typ = "ZAK";
    s.header.Rej = "ZAK";
    s.header.Nr = nr;
    s.header.Rok = "2026";
    s.header.Mc = "03";
    s.header.NrR = "ZAK/" + QString::number(s.header.Nr) + "/2026";
    s.header.Dwy = "20260310";
    s.header.Alias = "KLIENT0";
    s.header.Wart = 1000;
    s.supplier.Alias = "KLIENT0";
    s.channel = PayChannel::Cash;
    return s;
}

void BM_Save50Lines(benchmark::State& st) {
    Firm();
    int n = 0;
    for (auto _ : st) {
        const QString id = QString("BENCH.S%1").arg(n++);
        TPurchaseDraft d;
        Draft(d, id, 50);
        const TPurchaseSave s = SaveOf(id, 100000 + n);
        QElapsedTimer click;
        click.start();
        const TPurchaseSaved r = SavePurchase(s, d);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_Save50Lines)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements of the save as it ran them (recorded from a save after one before it), each
// prepared once, in its one transaction: the supplier, the number under its counter, the header,
// the lines, the journal, the payout's number, report and rows; each pass on a draft of its own
// (written outside the time) in place of the recorded one.
void BM_BareSave50Lines(benchmark::State& st) {
    Firm();
    static int n = 0;
    auto drafted = [](int nr) {
        const QString id = QString("BARE.S%1").arg(nr);
        TPurchaseDraft d;
        Draft(d, id, 50);
        return std::pair{id, SaveOf(id, 200000 + nr)};
    };
    {
        auto [id, s] = drafted(++n);
        TPurchaseDraft d;
        d.Begin(id, false);
        SavePurchase(s, d);  // the first save of the case may make what later ones find
    }
    auto [recordedId, s] = drafted(++n);
    QList<QList<TRecordedStatement>> recorded;
    {
        TPurchaseDraft d;
        d.Begin(recordedId, false);
        RecordStatementRuns(true);
        const TPurchaseSaved r = SavePurchase(s, d);
        recorded << RecordedStatementRuns();
        RecordStatementRuns(false);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
    bench::TRecordedClicks bare(recorded, {bench::ClickCommit::Save});
    for (auto _ : st) {
        const QString id = drafted(++n).first;
        QElapsedTimer click;
        click.start();
        bare.Run(1, {{recordedId, id}});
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

// The sheet's columns as the import window proposes them, every row read.
TSheetMapping SheetMapping(int rows) {
    TSheetMapping m;
    for (int f = 0; f < ImpFieldCount; ++f) m.columns[f] = ImportFieldPresetColumn(f);
    m.firstRow = 1;
    m.lastRow = rows + 1;
    return m;
}
const TImportTarget kImportTarget{"ZAK", "ZAK/1", "KLIENT0", "20260310", "N"};

// The rows the passes import go after each, with the new goods they made.
void RemoveImported(const QString& docId) {
    ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDf = ?", {docId});
    ExecSql("DELETE FROM " + Tab("towary") + " WHERE Kod LIKE ?", {QString("N%")});
}

void BM_ImportSheetRows(benchmark::State& st) {
    Firm();
    const int rows = int(st.range(0));
    const SpreadsheetData data = ParseDelimitedText(SheetText(rows));
    const TSheetMapping m = SheetMapping(rows);
    int n = 0;
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        TPurchaseDraft d;
        const QString id = QString("BENCH.I%1").arg(n++);
        d.Begin(id, false);
        QList<TImportRow> read;
        TImportResult r = ReadSheetRows(data.sheets[0], m, read);
        if (r.ok) r = WriteImportedRows(read, kImportTarget, d);
        if (!r.ok) st.SkipWithError(qPrintable(r.errors.join("; ")));
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        // The next pass imports the same new goods again.
        d.Discard();
        RemoveImported(id);
    }
    st.SetComplexityN(rows);
}
BENCHMARK(BM_ImportSheetRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->UseManualTime();

// The statements of the import as it ran them (recorded from one import of the rows), each
// prepared once, in its one draft's commit: the cards of the codes, each row's line and new card,
// the cards' stock. Each pass's rows go after it, outside the time.
void BM_BareImportSheetRows(benchmark::State& st) {
    Firm();
    const int rows = int(st.range(0));
    const SpreadsheetData data = ParseDelimitedText(SheetText(rows));
    const QString id = "BARE.I";
    QList<QList<TRecordedStatement>> recorded;
    {
        TPurchaseDraft d;
        d.Begin(id, false);
        QList<TImportRow> read;
        TImportResult r = ReadSheetRows(data.sheets[0], SheetMapping(rows), read);
        RecordStatementRuns(true);
        if (r.ok) r = WriteImportedRows(read, kImportTarget, d);
        recorded << RecordedStatementRuns();
        RecordStatementRuns(false);
        if (!r.ok) st.SkipWithError(qPrintable(r.errors.join("; ")));
        RemoveImported(id);
    }
    bench::TRecordedClicks bare(recorded, {bench::ClickCommit::Draft});
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        bare.Run(1);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        RemoveImported(id);
    }
    st.SetComplexityN(rows);
}
BENCHMARK(BM_BareImportSheetRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->UseManualTime();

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
