// Stocktaking on a real firm: the start (the snapshot of one warehouse's 50,000 goods cards on
// sheets of 30), the close (the differences of 50,000 lines posted as one PW and one RW with
// their stock), the count import and a line's count entered, each one transaction, beside the
// bare SQL of the same statements.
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
#include "core/StatementLog.h"
#include "core/StocktakingTabs.h"
#include "database/FirmSetup.h"
#include "warehouse/Stocktaking.h"

namespace trovela {
namespace {

// A private copy of the firm (the benchmarks write).
class StocktakingFirm {
  public:
    StocktakingFirm() {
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
        // The stocktaking lines' indexes and triggers as the schema has them (the data set may
        // have been made before).
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        MultiWarehouse = "T";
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

StocktakingFirm& Firm() {
    static StocktakingFirm firm;
    return firm;
}

void Exec(const QString& sql, const QVariantList& params = {}) {
    if (ExecSql(sql, params) != 1) {
        std::fprintf(stderr, "%s\n", qPrintable(LastExecError));
        std::abort();
    }
}

void RemoveStocktakings() {
    Exec("DELETE FROM " + Tab("inwent"));
}

TStocktakingStart StartOf(int run) {
    TStocktakingStart s;
    s.date = QDate(2026, 1, 1).addDays(run);
    s.mag = "1";
    s.name = "Bench";
    return s;
}

void BM_StocktakingStart(benchmark::State& st) {
    Firm();
    int run = 0, lines = 0;
    for (auto _ : st) {
        RemoveStocktakings();
        QElapsedTimer click;
        click.start();
        const TStocktakingResult r = StartStocktaking(StartOf(run++), [](int) {});
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
        lines = r.lines;
    }
    st.counters["lines"] = lines;
}
BENCHMARK(BM_StocktakingStart)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The bare SQL: the header and the one INSERT … SELECT of the goods, numbered by a window
// function, each line's tab with it, in one transaction.
void BM_BareStocktakingStart(benchmark::State& st) {
    Firm();
    int run = 0;
    for (auto _ : st) {
        RemoveStocktakings();
        QElapsedTimer click;
        click.start();
        const QString id = QString("BARE.%1").arg(run++);
        Transaction tx;
        Exec("INSERT INTO " + Tab("inwent") +
                 " (ID, DoID, Ark, Poz, Data, Mag, Kod, Nazw, Ka, Sp, Ce, Akt, Anul, Wers) VALUES (?, ?, 0, 0, "
                 "'20260101', '1', 'RO', 'Bench', 0, 0, 0, 'T', 'N', 0)",
             {id, id});
        Exec("INSERT INTO " + Tab("inwent") +
                 " (ID, DoID, Wsk, Ark, Poz, Data, Mag, Kod, Nazw, Gr, JM, Ka, Sp, Zakl, Ce, IDd, Rej, Akt, Anul, Wers, UZ)"
                 " SELECT 'I.' || ? || '.' || g.rn, ?, '', (g.rn - 1) / 30 + 1, (g.rn - 1) % 30 + 1, '20260101', '1',"
                 " g.Kod, SUBSTR(g.Nazw, 1, 250), g.Gr, g.JM, ROUND(g.q, 3), 0, " +
                 StocktakingTabLetterSql("0", "ROUND(g.q, 3)") + ", ROUND(g.c, 2), '', '', 'T', 'N', 0, 'bench'"
                 " FROM (SELECT t.Kod, t.Nazw, t.Gr, t.JM, COALESCE(t.STAN, 0) AS q, COALESCE(t.Cz, 0) AS c,"
                 " ROW_NUMBER() OVER (ORDER BY t.Kod, t.ID) AS rn FROM " +
                 Tab("towary") + " t WHERE t.Anul <> 'T' AND t.TU = 'T' AND t.Mag = '1') g",
             {id, id});
        tx.Commit();
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BareStocktakingStart)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// A started stocktaking counted: a third of the lines one above the book, a fifth one below (each
// line's tab written with its count).
QString CountedStocktaking(int run) {
    RemoveStocktakings();
    const TStocktakingResult r = StartStocktaking(StartOf(run), {});
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        std::abort();
    }
    const auto count = [](const QString& sp) {
        return "UPDATE " + Tab("inwent") + " SET Zakl = " + StocktakingTabLetterSql(sp, "Ka") + ", Sp = " + sp +
               ", Wsk = 'T' WHERE DoID = ? AND ID <> DoID AND ";
    };
    Exec(count("Ka + 1") + "Poz % 3 = 0", {r.id});
    Exec(count("Ka - 1") + "Poz % 5 = 0", {r.id});
    Exec(count("Ka") + "Poz % 3 <> 0 AND Poz % 5 <> 0", {r.id});
    return r.id;
}

void BM_StocktakingClose(benchmark::State& st) {
    Firm();
    int run = 0;
    qint64 cpuNs = 0;
    for (auto _ : st) {
        const QString id = CountedStocktaking(run++);
        QElapsedTimer click;
        click.start();
        TStocktakingClose c;
        c.regPW = "PWI";
        c.regRW = "RWI";
        const qint64 cpu = bench::ThreadCpuNs();
        const TStocktakingCloseResult r = CloseStocktaking(id, c, [](int) {});
        cpuNs += bench::ThreadCpuNs() - cpu;
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
        st.counters["pw"] = r.pwLines;
        st.counters["rw"] = r.rwLines;
    }
    st.counters["cpu_ms"] = double(cpuNs) / 1e6 / double(st.iterations());
}
BENCHMARK(BM_StocktakingClose)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The bare SQL of a close: the statements the close ran (recorded from a close of a stocktaking
// counted alike), each prepared once, in one transaction: the header turned, per document its
// header, its lines' INSERT … SELECT, the goods cards' UPDATE, its total and the stocktaking
// lines' links, the header's numbers. Each pass closes a stocktaking of its own in place of the
// recorded one (its documents' IDs made anew).
void BM_BareStocktakingClose(benchmark::State& st) {
    Firm();
    int run = 50;
    TStocktakingClose c;
    c.regPW = "PWB";
    c.regRW = "RWB";
    const QString recordedId = CountedStocktaking(run++);
    QList<QList<TRecordedStatement>> recorded;
    RecordStatementRuns(true);
    const TStocktakingCloseResult r = CloseStocktaking(recordedId, c, [](int) {});
    recorded << RecordedStatementRuns();
    RecordStatementRuns(false);
    if (!r.ok) st.SkipWithError(qPrintable(r.error));
    bench::TRecordedClicks bare(recorded, {bench::ClickCommit::Save});
    qint64 cpuNs = 0;
    for (auto _ : st) {
        const QString id = CountedStocktaking(run++);
        QElapsedTimer click;
        click.start();
        const qint64 cpu = bench::ThreadCpuNs();
        bare.Run(1, {{recordedId, id}});
        cpuNs += bench::ThreadCpuNs() - cpu;
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
    st.counters["statements"] = double(recorded.value(0).size());
    st.counters["cpu_ms"] = double(cpuNs) / 1e6 / double(st.iterations());
}
BENCHMARK(BM_BareStocktakingClose)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The count import of a 10,000-row sheet (codes repeated a few times, a few not in the
// stocktaking), added to the counts in one transaction.
QList<TCountRow> ImportRows() {
    QList<TCountRow> rows;
    for (int r = 0; r < 10000; ++r)
        rows << TCountRow{r + 1, r % 500 == 0 ? QString("BRAK%1").arg(r) : QString("%1").arg(1 + (r * 7) % 45000, 6, 10, QChar('0')),
                          QString("%1,5").arg(r % 9), "1"};
    return rows;
}

void BM_CountImport(benchmark::State& st) {
    Firm();
    const QList<TCountRow> rows = ImportRows();
    int run = 200;
    for (auto _ : st) {
        RemoveStocktakings();
        const TStocktakingResult s = StartStocktaking(StartOf(run++), {});
        QElapsedTimer click;
        click.start();
        const TCountImportResult r = ImportCounts(s.id, rows, [](int) {});
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
        st.counters["added"] = r.added;
    }
}
BENCHMARK(BM_CountImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The bare SQL: one prepared relative UPDATE per row (the line's tab with it), in one transaction.
void BM_BareCountImport(benchmark::State& st) {
    Firm();
    const QList<TCountRow> rows = ImportRows();
    int run = 300;
    for (auto _ : st) {
        RemoveStocktakings();
        const TStocktakingResult s = StartStocktaking(StartOf(run++), {});
        QElapsedTimer click;
        click.start();
        Transaction tx;
        QSqlQuery q(DM1->Db());
        const QString sp = "ROUND(COALESCE(Sp, 0), 3) + ?";
        const QString set = "Zakl = " + StocktakingTabLetterSql(sp, "Ka") + ", Sp = " + sp;
        const int added = int(set.count('?'));
        q.prepare("UPDATE " + Tab("inwent") + " SET " + set + ", Akt = 'T' WHERE DoID = ? AND Kod = ?");
        for (const TCountRow& r : rows) {
            for (int i = 0; i < added; ++i) q.bindValue(i, 1.5);
            q.bindValue(added, s.id);
            q.bindValue(added + 1, r.kod);
            q.exec();
        }
        tx.Commit();
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BareCountImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// A line's counted quantity entered (the line's tab and its header's counts moved with it), one
// transaction a line, committed: lines far apart down a started stocktaking in turn, each counted
// one above and then one below its book stock.
QStringList CountedLinesOfNewStocktaking() {
    Firm();
    RemoveStocktakings();
    const TStocktakingResult s = StartStocktaking(StartOf(400), {});
    QStringList ids;
    TDataSet ds;
    if (!s.ok || !OpenQuery(ds, "SELECT ID FROM " + Tab("inwent") + " WHERE DoID = ? AND ID <> DoID ORDER BY Ark, Poz, ID",
                            {s.id}))
        std::abort();
    for (int r = 0; !ds.Eof(); ds.Next(), ++r)
        if (r % 997 == 0) ids << ds.Str("ID");
    return ids;
}
// The n-th count of those lines.
bool CountLine(const QStringList& ids, int n) {
    const double counted = (n / ids.size()) % 2 ? 0.0 : 1e6;
    return EditStocktakingLine(ids[n % ids.size()], TCountEdit::SetCounted, counted);
}

void BM_StocktakingLineCount(benchmark::State& st) {
    const QStringList ids = CountedLinesOfNewStocktaking();
    int n = 0;
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        if (!CountLine(ids, n++)) st.SkipWithError(qPrintable(LastExecError));
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StocktakingLineCount)->Unit(benchmark::kMillisecond)->UseManualTime();

// The bare SQL: the statements of each line's count (recorded from a round of the counts, one
// above and one below), each prepared once, a transaction a line committed.
void BM_BareStocktakingLineCount(benchmark::State& st) {
    const QStringList ids = CountedLinesOfNewStocktaking();
    QList<QList<TRecordedStatement>> counts;
    for (int n = 0; n < 2 * ids.size(); ++n) {
        RecordStatementRuns(true);
        if (!CountLine(ids, n)) std::abort();
        counts << RecordedStatementRuns();
        RecordStatementRuns(false);
    }
    bench::RunBareRecordedClicks(st, counts, QList<bench::ClickCommit>(counts.size(), bench::ClickCommit::Save), 1);
}
BENCHMARK(BM_BareStocktakingLineCount)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
