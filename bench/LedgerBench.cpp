// The revenue and expense ledger on a real firm's data set (TROVELA_BENCH_SCALE shrinks it): the
// year's 200,000 sales documents, about 16,700 of them in March, and 3,300 purchases of March
// with a cost line each, so that the month holds some 20,000 documents. What the user waits for,
// by the wall clock, commits included: "Wczytaj" recording the whole month (its first run, and a
// second run that finds nothing to write) with the window's count and page reloaded, and the
// ledger's page of the month shown; each beside the same SQL prepared once on the same
// connection.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "registers/ledger/LedgerRecording.h"
#include "registers/ledger/TFKPiR.h"

namespace trovela {
namespace {

const QString kMonth = QStringLiteral("202603");

class LedgerFirm {
  public:
    LedgerFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        const auto run = &bench::ExecPreparedOrAbort;
        Transaction tx;
        // The sales documents of the data set carry their gross only: a net in N0 for the ledger.
        ExecSql("UPDATE " + Tab("faktury") + " SET N0 = ROUND(Wart / 1.23, 2), N1 = 0, N2 = 0, N3 = 0, "
                "N4 = 0, Kurs = 1, RejPAR = '' WHERE DWy LIKE ?",
                {kMonth + "%"});
        QSqlQuery purchase(DM1->Db()), line(DM1->Db());
        purchase.prepare("INSERT INTO " + Tab("zakupy") +
                         " (ID, Typ, Rej, Nr, Rok, Mc, NrR, DWy, Fak, Alias, Nazw, N0, N1, N2, N3, Wart, kosz,"
                         " Notk, Akt, Anul, Wers) VALUES (?, 'ZAK', 'ZK', ?, '2026', '03', ?, ?, ?, ?, ?, ?, 0,"
                         " 0, 0, ?, ?, ?, 'T', 'N', 0)");
        line.prepare("INSERT INTO " + Tab("spec") +
                     " (ID, IDf, TU, il, cn, Kod, Typ, Akt, Anul, Wers) VALUES (?, ?, 'K', 1, ?, '000001',"
                     " 'ZAK', 'T', 'N', 0)");
        purchases_ = std::max(20, scale_.documents / 60);
        for (int n = 0; n < purchases_; ++n) {
            const QString id = QString("Z.%1").arg(n);
            const double net = 100.0 + n % 900;
            run(purchase, {id, n + 1, QString("ZK/%1/2026").arg(n + 1),
                           QString("202603%1").arg(1 + n % 28, 2, 10, QChar('0')), QString("D/%1").arg(n),
                           QString("DOST%1").arg(n % 400), QString("Dostawca %1").arg(n % 400), net, net * 1.23,
                           n % 10 == 0 ? QString("Paliwo") : QString(),
                           n % 25 == 0 ? QString("<KPN>T</KPN>") : QString()});
            run(line, {QString("ZS.%1").arg(n), id, 10.0 + n % 40});
        }
        tx.Commit();
        documents_ = QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE DWy LIKE ?", {kMonth + "%"}).toInt() +
                     purchases_;
        bench::AtBenchEnd([this] {
            kontrol_.reset();
            Fkontrol = nullptr;
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int Documents() const { return documents_; }
    // The month's entries gone, as before its first recording.
    void ClearMonth() {
        ExecSql("DELETE FROM " + Tab("ewid") + " WHERE Ro = 'KPIR' AND Data LIKE ?", {kMonth + "%"});
    }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    int purchases_ = 0, documents_ = 0;
};

LedgerFirm& Firm() {
    static LedgerFirm firm;
    return firm;
}

TFKPiR* Ledger() {
    Firm();
    static TFKPiR* w = [] {
        auto* l = new TFKPiR;
        l->DT->setDate(QDate(2026, 3, 1));
        l->show();
        return l;
    }();
    return w;
}

// Each pass by the wall clock; before a first run's pass its month's entries are cleared, outside
// the time.
void TimedPasses(benchmark::State& st, bool first, const std::function<void()>& pass) {
    for (auto _ : st) {
        if (first) Firm().ClearMonth();
        const auto start = std::chrono::steady_clock::now();
        pass();
        st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// "Wczytaj": range 0 the month's first recording (its entries cleared before each pass, outside
// the time), range 1 a second run over a month already recorded.
void BM_ClickLedgerRecordMonth(benchmark::State& st) {
    TFKPiR* w = Ledger();
    const bool first = st.range(0) == 0;
    if (!first) {
        Firm().ClearMonth();
        RecordLedgerMonth(kMonth);
    }
    TimedPasses(st, first, [w] {
        w->BimpClick();
        bench::ProcessAndPaint(w);
        benchmark::DoNotOptimize(w->RowCount());
    });
    st.SetLabel(QString("%1 documents, %2").arg(Firm().Documents()).arg(first ? "first run" : "second run").toStdString());
}
BENCHMARK(BM_ClickLedgerRecordMonth)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The statements a call runs, as the program hands them to the engine, each once with the values
// of its first run.
QList<TRecordedStatement> StatementsOf(const std::function<void()>& call) {
    RecordStatements(true);
    call();
    const QList<TRecordedStatement> all = RecordedStatements();
    RecordStatements(false);
    return all;
}

bool IsEntryInsert(const QString& sql) { return sql.startsWith("INSERT INTO " + Tab("ewid") + " ("); }

// The bare side of "Wczytaj": the statements of the recording pass (the month's lock, the reads)
// in its transaction, the new entries inserted in the program's blocks with the values it wrote,
// then the window's count and page statements; all recorded from the program's own run, set up
// once, and each prepared once.
class BareRecording {
  public:
    explicit BareRecording(bool first) {
        TFKPiR* w = Ledger();
        // A run before the recorded one makes the month's lock row, which only the very first
        // run of a month writes.
        Firm().ClearMonth();
        RecordLedgerMonth(kMonth);
        if (first) Firm().ClearMonth();
        for (const TRecordedStatement& s : StatementsOf([] { RecordLedgerMonth(kMonth); }))
            (IsEntryInsert(s.sql) ? inserted_ : pass_) << s;
        reload_ = StatementsOf([w] {
            w->CountUnrecordedDocuments();
            w->FillLedgerGrid();
        });
        if (first) TakeEntries();
        if (first != !inserted_.isEmpty()) {
            std::fprintf(stderr, "the recording pass wrote %d kinds of insert\n", int(inserted_.size()));
            std::abort();
        }
    }
    void Run() {
        {
            Transaction tx;
            for (const TRecordedStatement& s : pass_) sql_.Run(s.sql, s.params);
            for (const TRecordedStatement& s : entries_) sql_.Run(s.sql, s.params);
            tx.Commit();
        }
        for (const TRecordedStatement& s : reload_) sql_.Run(s.sql, s.params);
    }

  private:
    // The entries the recorded pass wrote, read back in the order it wrote them and cut into its
    // blocks (the sales first, then the purchases, each in blocks of 40 rows); every block's text
    // is one the program ran.
    void TakeEntries() {
        const QString& text = inserted_.first().sql;
        const qsizetype open = text.indexOf('(');
        const QString columns = text.mid(open + 1, text.indexOf(')') - open - 1);
        const int width = int(columns.count(',')) + 1;
        QSqlQuery rows(DM1->Db());
        rows.setForwardOnly(true);
        rows.prepare("SELECT " + columns + " FROM " + Tab("ewid") + " WHERE Ro = 'KPIR' AND Data LIKE ? ORDER BY rowid");
        bench::ExecPreparedOrAbort(rows, {kMonth + "%"});
        QList<QVariantList> sales, purchases;
        const int izAt = int(columns.split(", ").indexOf("iz"));
        while (rows.next()) {
            QVariantList v;
            for (int i = 0; i < width; ++i) v << rows.value(i);
            (v[izAt].toInt() == LedgerRevenue ? sales : purchases) << v;
        }
        rows.finish();
        QStringList marks;
        for (int i = 0; i < width; ++i) marks << "?";
        const QString one = "(" + marks.join(", ") + ")";
        QSet<QString> ran;
        for (const TRecordedStatement& s : inserted_) ran << s.sql;
        for (const QList<QVariantList>* part : {&sales, &purchases})
            for (qsizetype from = 0; from < part->size(); from += 40) {
                TRecordedStatement block;
                QStringList blocks;
                for (qsizetype r = from; r < std::min(part->size(), from + 40); ++r) {
                    blocks << one;
                    block.params << (*part)[r];
                }
                block.sql = "INSERT INTO " + Tab("ewid") + " (" + columns + ") VALUES " + blocks.join(", ");
                if (!ran.contains(block.sql)) {
                    std::fprintf(stderr, "the program never ran: %s\n", qPrintable(block.sql.left(200)));
                    std::abort();
                }
                entries_ << block;
            }
        Firm().ClearMonth();
    }

    QList<TRecordedStatement> pass_, inserted_, entries_, reload_;
    bench::TPreparedStatements sql_;
};

// The bare statements of "Wczytaj": range 0 a first recording (the entries cleared before each
// pass, outside the time), range 1 a second run.
void BM_BareLedgerRecordMonth(benchmark::State& st) {
    const bool first = st.range(0) == 0;
    BareRecording bare(first);
    TimedPasses(st, first, [&bare] { bare.Run(); });
    st.SetLabel(QString("%1 documents, %2").arg(Firm().Documents()).arg(first ? "first run" : "second run").toStdString());
}
BENCHMARK(BM_BareLedgerRecordMonth)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The ledger's page of the recorded month: its entries read, numbered and totalled into the grid.
void BM_ClickLedgerPage(benchmark::State& st) {
    TFKPiR* w = Ledger();
    if (QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE Ro = 'KPIR' AND Data LIKE ?", {kMonth + "%"})
            .toInt() == 0)
        RecordLedgerMonth(kMonth);
    for (auto _ : st) {
        w->FillLedgerGrid();
        bench::ProcessAndPaint(w);
        benchmark::DoNotOptimize(w->RowCount());
    }
    st.SetLabel(QString("%1 entries").arg(w->RowCount() - TFKPiR::kHeaderRows - 1).toStdString());
}
BENCHMARK(BM_ClickLedgerPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statements the page ran, recorded from the window.
void BM_BareLedgerPage(benchmark::State& st) {
    TFKPiR* w = Ledger();
    if (QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE Ro = 'KPIR' AND Data LIKE ?", {kMonth + "%"})
            .toInt() == 0)
        RecordLedgerMonth(kMonth);
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, {[w] { w->FillLedgerGrid(); }}));
}
BENCHMARK(BM_BareLedgerPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
