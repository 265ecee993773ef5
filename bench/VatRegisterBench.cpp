// The VAT registers on a copy of the bench firm (a twelfth of its 200,000 documents and 2,000,000
// lines a month). The sales register: the reading that works every document out of its lines
// beside the same statements bare, and beside the bare grouped SELECT of the same lines; the
// reading from the headers beside its statements bare; the window's click ("Filtruj": read, show
// the grid and the summary, painted) beside its statements. The other registers' windows: the
// click on "Filtruj" to the painted grid beside the register's own statements bare, each over a
// month of its documents made in the copy (the documents of another month given its kind); the
// tax-free, livestock and serial number registers over entries made for a month's documents.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "registers/vat/ListScreens.h"
#include "registers/vat/PurchaseVatScreens.h"
#include "registers/vat/SalesVatScreens.h"
#include "registers/vat/VatRegisters.h"

namespace trovela {
namespace {

// A set-up statement on the copy; a failure ends the run.
void Setup(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(DM1->Db());
    q.prepare(sql);
    bench::ExecPreparedOrAbort(q, values);
}

// A private copy of the bench firm whose March lines carry their documents' date, as a firm's
// lines do (the register reads the period's rate labels by it); with oldRate one of them is at
// the old basic rate, so that the window works every document out of its lines. The documents of
// April to September are given the kinds of the other sales registers (export in euro, internal,
// margin, VAT RR, advance, final; every second advance settled by the final invoice of its
// number), and those of October and November are copied into the purchases (domestic, intra-EU
// in euro).
class VatFirm {
  public:
    VatFirm() {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        const QString fak = Tab("faktury");
        Setup("UPDATE " + Tab("spec") + " SET Data = (SELECT f.DWy FROM " + fak + " f WHERE f.ID = " + Tab("spec") +
                  ".IDf) WHERE IDf IN (SELECT ID FROM " + fak + " WHERE DWy LIKE ?)",
              {QString("202603%")});
        oldRateLine_ = QueryValue("SELECT MIN(ID) FROM " + Tab("spec") + " WHERE Data LIKE ?", {QString("202603%")}).toString();
        const struct {
            const char* month;
            const char* kind;
        } kinds[] = {{"04", "EX"}, {"05", "VWE"}, {"06", "VMA"}, {"07", "VRR"}, {"08", "VZA"}, {"09", "VKO"}};
        for (const auto& k : kinds)
            Setup("UPDATE " + fak + " SET Typ = ?, Wal = ?, Kurs = ? WHERE DWy LIKE ?",
                  {QString(k.kind), QString(k.kind == QString("EX") ? "EUR" : "PLN"),
                   k.kind == QString("EX") ? 4.3215 : 1.0, QString("2026%1%").arg(k.month)});
        Setup("UPDATE " + fak + " SET RejVKO = ? || Nr || ? WHERE DWy LIKE ? AND Nr % 2 = 0",
              {QString("FV/"), QString("/2026/09"), QString("202608%")});
        for (const char* ki : {"0", "1"})
            Setup("INSERT INTO " + Tab("zakupy") +
                      " (ID, KI, Typ, Rej, NrR, Nr, Rok, Mc, Dwy, Dfa, Fak, Alias, IDk, Wart, N2, V2, Kurs, Wal, "
                      "Akt, Anul, Wers, UZ) SELECT ID, ?, ?, ?, NrR, Nr, Rok, Mc, DWy, DWy, NrR, Alias, IDk, Wart, "
                      "ROUND(Wart / 1.23, 2), Wart - ROUND(Wart / 1.23, 2), ?, ?, Akt, Anul, Wers, UZ FROM " +
                      fak + " WHERE DWy LIKE ?",
                  {QString(ki), QString("VAT"), QString("ZK"), ki == QString("1") ? 4.3215 : 1.0,
                   QString(ki == QString("1") ? "EUR" : "PLN"), QString(ki == QString("1") ? "202611%" : "202610%")});
        // December's documents each get a tax-free form, a livestock entry (cattle and pigs in
        // turn, numbered by the document's number) and a serial number on their first line, sold
        // on that line.
        const QString dec = "202612%";
        Setup("INSERT INTO " + Tab("dok") +
                  " (ID, Typ, NrR, Dwy, Alias, Nazw, Nazw2, AdrDo, kraj, Drozl, Zasob, Akt, Anul, Wers, UZ) "
                  "SELECT ? || ID, ?, NrR, DWy, Alias, ? || Nr, ?, ?, ?, ? || Nr, ?, Akt, Anul, Wers, UZ FROM " +
                  fak + " WHERE DWy LIKE ?",
              {QString("TF."), QString("TF"), QString("Nowak "), QString("Jan"), QString("Kyiv, Khreshchatyk 1"),
               QString("UA"), QString("FX"), QString("MVS 8012"), dec});
        Setup("INSERT INTO " + Tab("ewid") +
                  " (IDe, Ro, Co, iz, IDo, Str5, il, Str1, Str4, Str3, Str2, Alias, Str6, Str7, Akt, Anul, Wers, UZ) "
                  "SELECT ? || ID, ?, CASE WHEN Nr % 2 = 0 THEN ? ELSE ? END, Nr, ? || Nr, ?, 1 + Nr % 20, Alias, "
                  "? || Nr, NrR, DWy, Alias, NrR, DWy, Akt, Anul, Wers, UZ FROM " +
                  fak + " WHERE DWy LIKE ?",
              {QString("A."), QString("ARM"), QString("B"), QString("T"), QString("PL00"), QString("X"),
               QString("GOSP"), dec});
        Setup("INSERT INTO " + Tab("ewid") +
                  " (IDe, Ro, IDo, Str1, Str3, Str2, IDp, Okaz, Akt, Anul, Wers, UZ) "
                  "SELECT ? || s.ID, ?, ? || s.ID, ?, f.NrR, f.DWy, s.Kod, s.Nazw, s.Akt, s.Anul, s.Wers, s.UZ FROM " +
                  fak + " f JOIN " + Tab("spec") + " s ON s.ID = ? || substr(f.ID, 3) || ? WHERE f.DWy LIKE ?",
              {QString("N."), QString("SN"), QString("SN."), QString("DOSTAWCA1"), QString("S."), QString(".0"), dec});
        Setup("UPDATE " + Tab("spec") + " SET sn = ? || ID, Alias = (SELECT f.Alias FROM " + fak + " f WHERE f.ID = " +
                  Tab("spec") + ".IDf), Data = (SELECT f.DWy FROM " + fak + " f WHERE f.ID = " + Tab("spec") +
                  ".IDf) WHERE ID IN (SELECT ? || substr(ID, 3) || ? FROM " + fak + " WHERE DWy LIKE ?)",
              {QString("SN."), QString("S."), QString(".0"), dec});
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    void SetOldRate(bool on) {
        ExecSql("UPDATE " + Tab("spec") + " SET NVat = ?, VAT = ? WHERE ID = ?",
                {QString(on ? "22%" : "23%"), on ? 22 : 23, oldRateLine_});
    }

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    QString oldRateLine_;
};

VatFirm& Firm() {
    static VatFirm firm;
    return firm;
}

TSalesVatFilter Month(bool fromLines) {
    TSalesVatFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    f.choice = 4;
    f.fromLines = fromLines;
    return f;
}

void Read(benchmark::State& st, bool fromLines) {
    Firm().SetOldRate(false);
    for (auto _ : st) {
        TSalesVatRegister r;
        if (!ReadSalesVatRegister(Month(fromLines), r)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(r.totals.Net());
    }
}

void BM_VatRegisterFromLines(benchmark::State& st) { Read(st, true); }
BENCHMARK(BM_VatRegisterFromLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare side: the month's lines summed per document and rate in one grouped SELECT.
void BM_BareGroupedLines(benchmark::State& st) {
    Firm().SetOldRate(false);
    bench::TPreparedStatements prepared;
    const QString sql = "SELECT IDf, NVat, SUM(CN * il), SUM(CB * il), MAX(VAT) FROM " + Tab("spec") +
                        " WHERE Anul <> ? AND IDf IN (SELECT ID FROM " + Tab("faktury") +
                        " WHERE DWy >= ? AND DWy <= ? AND Anul <> ?) GROUP BY IDf, NVat";
    const QVariantList params{QString("T"), QString("20260301"), QString("20260331"), QString("T")};
    for (auto _ : st) prepared.Run(sql, params);
}
BENCHMARK(BM_BareGroupedLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare side of the whole recompute: the reading's own statements (the period's labels, the
// documents' lines, the documents' shown columns), each prepared once.
void RunStatements(benchmark::State& st, const QList<TRegisterSql>& statements) {
    bench::TPreparedStatements prepared;
    for (auto _ : st)
        for (const TRegisterSql& q : statements) prepared.Run(q.sql, q.params);
}

void BM_BareRecompute(benchmark::State& st) {
    Firm().SetOldRate(false);
    const TSalesVatStatements q = SalesVatRegisterStatements(Month(true));
    // The documents the lines' statement names, as the documents' statement gives them.
    QList<TRegisterDocument> docs;
    QSqlQuery d(DM1->Db());
    d.prepare(q.documentsFromLines.sql);
    bench::ExecPreparedOrAbort(d, q.documentsFromLines.params);
    while (d.next()) docs << TRegisterDocument{d.value("ID").toString(), d.value("NB").toString() == "N"};
    RunStatements(st, {q.labels, q.documentsFromLines, SalesVatLineGroupsSql(Month(true), docs)});
}
BENCHMARK(BM_BareRecompute)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VatRegisterFromHeaders(benchmark::State& st) { Read(st, false); }
BENCHMARK(BM_VatRegisterFromHeaders)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare side of the reading from the headers: the period's labels and the documents.
void BM_BareFromHeaders(benchmark::State& st) {
    Firm().SetOldRate(false);
    const TSalesVatStatements q = SalesVatRegisterStatements(Month(false));
    RunStatements(st, {q.labels, q.documents});
}
BENCHMARK(BM_BareFromHeaders)->Unit(benchmark::kMillisecond)->UseRealTime();

// The user's click on "Filtruj": the window reads the month and shows its grid, summary and
// totals, painted (range 0 from the headers, range 1 every document worked out of its lines).
void BM_VatRegisterWindowFilter(benchmark::State& st) {
    Firm().SetOldRate(false);
    TFRejSp f;
    f.R4->setChecked(true);
    f.DTm->setDate(QDate(2026, 3, 15));
    f.show();
    QApplication::processEvents();
    // Lines at an old rate in the month make the window work every document out of its lines.
    const bool fromLines = st.range(0) == 1;
    Firm().SetOldRate(fromLines);
    for (auto _ : st) {
        f.Bflt->click();
        bench::ProcessAndPaint(&f);
        benchmark::DoNotOptimize(f.RowCount());
    }
    Firm().SetOldRate(false);
    st.SetLabel(QString("%1 documents%2").arg(f.Last.rows.size()).arg(f.Last.recompute ? ", from lines" : "").toStdString());
}
BENCHMARK(BM_VatRegisterWindowFilter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The other registers' windows, each set to its month and shown (which reads it once).
template <class W>
std::unique_ptr<W> Shown(const std::function<void(W&)>& period) {
    Firm();
    auto w = std::make_unique<W>();
    period(*w);
    w->show();
    QApplication::processEvents();
    return w;
}

// The click on "Filtruj" to the painted grid; the label gives the rows listed.
template <class W>
void RunClick(benchmark::State& st, const std::function<void(W&)>& period) {
    const std::unique_ptr<W> w = Shown(period);
    for (auto _ : st) {
        w->Bflt->click();
        bench::ProcessAndPaint(w.get());
        benchmark::DoNotOptimize(w->RowCount());
    }
    st.SetLabel(QString("%1 rows").arg(w->RowCount()).toStdString());
}

// Its bare side: the statements the click runs (taken from the shown window), each prepared once.
template <class W>
void RunBare(benchmark::State& st, const std::function<void(W&)>& period,
             const std::function<QList<TRegisterSql>(W&)>& statements) {
    const std::unique_ptr<W> w = Shown(period);
    RunStatements(st, statements(*w));
}

// The bare side as the click ran it: its statements recorded from one click on "Filtruj", each
// prepared once.
template <class W>
void RunRecordedBare(benchmark::State& st, const std::function<void(W&)>& period) {
    const std::unique_ptr<W> w = Shown(period);
    W* window = w.get();
    const auto recorded = bench::StatementsOfClicks(window, {[window] { window->Bflt->click(); }});
    bench::RunBareClicks(st, recorded);
}

QDate Day(int month) { return QDate(2026, month, 15); }
void MonthOf(QDateEdit* from, QDateEdit* to, int month) {
    from->setDate(QDate(2026, month, 1));
    to->setDate(QDate(2026, month, 1).addMonths(1).addDays(-1));
}

const std::function<void(TFRejSpEx&)> kExport = [](TFRejSpEx& w) { w.DTm->setDate(Day(4)); };
const std::function<void(TFRejSpWew&)> kInternal = [](TFRejSpWew& w) { MonthOf(w.DTod, w.DTdo, 5); };
const std::function<void(TFRejMarza&)> kMargin = [](TFRejMarza& w) { MonthOf(w.DTod, w.DTdo, 6); };
const std::function<void(TFRejSpRR&)> kFarmer = [](TFRejSpRR& w) { MonthOf(w.DTod, w.DTdo, 7); };
const std::function<void(TFRejVZA&)> kAdvance = [](TFRejVZA& w) { MonthOf(w.DT1, w.DT2, 8); };
const std::function<void(TFRejVKO&)> kFinal = [](TFRejVKO& w) { MonthOf(w.DTod, w.DTdo, 9); };
const std::function<void(TFRejZak&)> kPurchase = [](TFRejZak& w) { w.DTm->setDate(Day(10)); };
const std::function<void(TFRejZakWNT&)> kImport = [](TFRejZakWNT& w) { w.DTm->setDate(Day(11)); };

void BM_ExportRegisterFilter(benchmark::State& st) { RunClick(st, kExport); }
void BM_BareExportRegister(benchmark::State& st) {
    RunBare<TFRejSpEx>(st, kExport, [](TFRejSpEx& w) { return QList<TRegisterSql>{w.Last.shown}; });
}
void BM_InternalRegisterFilter(benchmark::State& st) { RunClick(st, kInternal); }
void BM_BareInternalRegister(benchmark::State& st) {
    RunBare<TFRejSpWew>(st, kInternal, [](TFRejSpWew& w) { return QList<TRegisterSql>{w.Last.shown}; });
}
void BM_MarginRegisterFilter(benchmark::State& st) { RunClick(st, kMargin); }
void BM_BareMarginRegister(benchmark::State& st) {
    RunBare<TFRejMarza>(st, kMargin, [](TFRejMarza& w) { return QList<TRegisterSql>{w.Last.shown}; });
}
void BM_FarmerRegisterFilter(benchmark::State& st) { RunClick(st, kFarmer); }
void BM_BareFarmerRegister(benchmark::State& st) {
    RunBare<TFRejSpRR>(st, kFarmer,
                       [](TFRejSpRR& w) { return QList<TRegisterSql>{w.Last.shownInvoices, w.Last.shownStockDocs}; });
}
void BM_AdvanceStatementFilter(benchmark::State& st) { RunClick(st, kAdvance); }
void BM_BareAdvanceStatement(benchmark::State& st) {
    RunBare<TFRejVZA>(st, kAdvance, [](TFRejVZA& w) {
        return QList<TRegisterSql>{
            AdvanceStatementSql(w.DT1->date(), w.DT2->date(), w.Chnr->isChecked(), w.CBkl->currentText())};
    });
}
void BM_FinalStatementFilter(benchmark::State& st) { RunClick(st, kFinal); }
void BM_BareFinalStatement(benchmark::State& st) {
    RunBare<TFRejVKO>(st, kFinal, [](TFRejVKO& w) {
        TVatFinalStatement k;
        if (!ReadFinalStatement(w.DTod->date(), w.DTdo->date(), w.EAlias->text().trimmed(), k)) std::abort();
        QList<TRegisterSql> run{k.invoicesSql};
        if (!k.advancesSql.sql.isEmpty()) run << k.advancesSql;
        return run;
    });
}
void BM_PurchaseRegisterFilter(benchmark::State& st) { RunClick(st, kPurchase); }
void BM_BarePurchaseRegister(benchmark::State& st) {
    RunBare<TFRejZak>(st, kPurchase, [](TFRejZak& w) {
        return QList<TRegisterSql>{VatPeriodLabelsSql(w.DTod->date(), w.DTdo->date()), w.Last.shown};
    });
}
void BM_ImportRegisterFilter(benchmark::State& st) { RunClick(st, kImport); }
void BM_BareImportRegister(benchmark::State& st) {
    RunBare<TFRejZakWNT>(st, kImport, [](TFRejZakWNT& w) { return QList<TRegisterSql>{w.Last.shown}; });
}
BENCHMARK(BM_ExportRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareExportRegister)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InternalRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareInternalRegister)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarginRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareMarginRegister)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FarmerRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFarmerRegister)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdvanceStatementFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareAdvanceStatement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FinalStatementFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFinalStatement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PurchaseRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePurchaseRegister)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareImportRegister)->Unit(benchmark::kMillisecond)->UseRealTime();

// The smaller registers, each listing December's entries: the click on "Filtruj" to the painted
// list beside its statements bare.
const std::function<void(TFTaxF&)> kTaxFree = [](TFTaxF&) { RightS1 = "T"; };
const std::function<void(TFARM&)> kLivestock = [](TFARM&) {};
const std::function<void(TFSN&)> kSerial = [](TFSN&) {};

void BM_TaxFreeRegisterFilter(benchmark::State& st) { RunClick(st, kTaxFree); }
void BM_BareTaxFreeRegister(benchmark::State& st) {
    RunBare<TFTaxF>(st, kTaxFree, [](TFTaxF& w) { return QList<TRegisterSql>{w.Query}; });
}
void BM_LivestockRegisterFilter(benchmark::State& st) { RunClick(st, kLivestock); }
void BM_BareLivestockRegister(benchmark::State& st) {
    RunBare<TFARM>(st, kLivestock, [](TFARM& w) { return QList<TRegisterSql>{w.Query}; });
}
// The serial numbers' click also shows the sales of the first one listed.
void BM_SerialNumberRegisterFilter(benchmark::State& st) { RunClick(st, kSerial); }
void BM_BareSerialNumberRegister(benchmark::State& st) {
    RunBare<TFSN>(st, kSerial, [](TFSN& w) { return QList<TRegisterSql>{w.Query, w.SalesQuery}; });
}
BENCHMARK(BM_TaxFreeRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareTaxFreeRegister)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LivestockRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLivestockRegister)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerialNumberRegisterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSerialNumberRegister)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each window's bare side as its click ran it (BM_Recorded...), beside the statements above.
template <class W>
void RegisterRecordedBare(const char* name, const std::function<void(W&)>& period) {
    benchmark::RegisterBenchmark(name, [period](benchmark::State& st) { RunRecordedBare(st, period); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
const bool kRecordedBares = [] {
    RegisterRecordedBare("BM_RecordedExportRegister", kExport);
    RegisterRecordedBare("BM_RecordedInternalRegister", kInternal);
    RegisterRecordedBare("BM_RecordedMarginRegister", kMargin);
    RegisterRecordedBare("BM_RecordedFarmerRegister", kFarmer);
    RegisterRecordedBare("BM_RecordedAdvanceStatement", kAdvance);
    RegisterRecordedBare("BM_RecordedFinalStatement", kFinal);
    RegisterRecordedBare("BM_RecordedPurchaseRegister", kPurchase);
    RegisterRecordedBare("BM_RecordedImportRegister", kImport);
    RegisterRecordedBare("BM_RecordedTaxFreeRegister", kTaxFree);
    RegisterRecordedBare("BM_RecordedLivestockRegister", kLivestock);
    RegisterRecordedBare("BM_RecordedSerialNumberRegister", kSerial);
    return true;
}();

}  // namespace
}  // namespace trovela
