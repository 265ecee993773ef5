/*
 * Builds a large, repeatable firm database for the benchmarks and drives windows, keys and plain
 * SQL against it. A benchmark first opens the shared data set or a private copy of it, which
 * points the global DM1 at the open connection that the SQL helpers then use. Simulated clicks
 * send events and then call ProcessAndPaint, so the layout and painting they cause belong to the
 * click. Several bare runners record the statements of such a click and replay them through
 * prepared queries, giving the database's share of the same work. Cleanups registered along the
 * way run in reverse order at the end, before the shared connection closes.
 */
#include "bench/FirmData.h"

#include <map>
#include <algorithm>

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QTableView>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QEvent>
#include <QWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <unistd.h>

#include "core/Db.h"
#include "core/DbCreate.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "sales/editor/TFfaktAddL.h"
#include "sales/editor/TFpozAdd.h"
#include <QLineEdit>
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela::bench {

namespace {

// Owns the shared connection. DM1 is a plain pointer to it, so CloseBenchFirm clears DM1 before
// this object is destroyed.
std::unique_ptr<TDM1> g_dm;

// Appends rows to one table through one prepared statement, leaving out the columns the schema
// does not have.
class BulkInsert {
public:
    // Maps each wanted column to its place in the statement, or to -1 when the schema lacks it.
    // Wanted ID, X, Kod with X missing gives index_ = 0, -1, 1 and a statement with two marks,
    // while callers keep passing three values.
    BulkInsert(const QString& table, const QStringList& wanted) {
        const TableDef* t = FindTable(table);
        for (const QString& c : wanted) {
            const bool has = t && t->Column(c);
            // The size before the append is the place this column is about to take.
            index_ << (has ? int(cols_.size()) : -1);
            if (has) cols_ << c;
        }
        QStringList marks(cols_.size(), "?");
        // The query is tied to the connection DM1 has now, so DM1 must be open before a BulkInsert
        // is made.
        q_ = QSqlQuery(DM1->Db());
        ok_ = q_.prepare("INSERT INTO " + Tab(table) + " (" + cols_.join(",") + ") VALUES (" +
                         marks.join(",") + ")");
        // A failed prepare is only noted here; the first Add returns false and Error() has the
        // text.
        if (!ok_) error_ = q_.lastError().text();
    }
    // Values in the order of the wanted columns.
    bool Add(const QVariantList& v) {
        // One failure is final: later calls return at once, so Error() keeps the message of the
        // first failing row.
        if (!ok_) return false;
        // Stops at the shorter of the two lists and drops the values whose column was left out.
        for (int i = 0; i < index_.size() && i < v.size(); ++i)
            if (index_[i] >= 0) q_.bindValue(index_[i], v[i]);
        if (!q_.exec()) {
            error_ = q_.lastError().text();
            ok_ = false;
        }
        return ok_;
    }
    QString Error() const { return error_; }

private:
    QSqlQuery q_;
    QStringList cols_;
    // Runs parallel to the wanted columns, not to cols_, which holds just the ones kept.
    QList<int> index_;
    bool ok_ = false;
    QString error_;
};

// Fills goods, clients, documents and lines. The data depends on the order of the rng draws as
// well as on the scale, so a change to either the draws or the rows needs a higher
// generatorVersion in OpenBenchFirm; otherwise old files go on being used.
bool Generate(const BenchScale& s, QString* error) {
    if (!CreateDefaultFirm()) {
        *error = "firm creation: " + LastExecError;
        return false;
    }
    SetSessionFirmPrefix(DefaultFirmAlias);
    // The lines' indexes are filled in random order: a page cache of about 2 GB keeps them in
    // memory while the year is written, instead of reading pages back from the file.
    ExecSql("PRAGMA cache_size = -2000000");
    // A fixed seed makes the same scale give the same random values in each run, so timings of
    // separate builds can be compared.
    QRandomGenerator rng(20261215);
    // One transaction holds all the rows; a commit for each insert would make the build wait for
    // the disk row by row.
    Transaction tx;
    const QString row[] = {"T", "N", "0"};  // Akt, Anul, Wers
    {
        BulkInsert goods("towary", {"ID", "Kod", "Mag", "Nazw", "TU", "JM", "NVat", "Vat", "Cz",
                                    "CzB", "CN1", "CB1", "CN2", "CB2", "STAN", "BO", "PZ", "RO",
                                    "Rez", "Gr", "Akt", "Anul", "Wers", "UZ"});
        for (int i = 0; i < s.goods; ++i) {
            // Six digits with leading zeros: i = 0 gives 000001. The document lines below build
            // their code from g + 1 in the same way, which is what ties a line to its goods.
            const QString code = QString("%1").arg(i + 1, 6, 10, QChar('0'));
            // The draw is 0 to 49999, so the price runs from 1.00 to 500.99.
            const double cz = 1 + rng.bounded(50000) / 100.0;
            // One row per warehouse with the same code and prices but its own ID: i = 0 gives
            // T.0.1, T.0.2 and so on. The table therefore gets goods times warehouses rows.
            for (int w = 1; w <= s.warehouses; ++w) {
                // The price columns are derived from cz, each net price followed by the same times
                // 1.23. With cz = 100 the six values are 100, 123, 130, 159.9, 120 and 147.6.
                // Every tenth item gets TU "U", and the groups repeat after 40 items.
                if (!goods.Add({QString("T.%1.%2").arg(i).arg(w), code, QString::number(w),
                                QString("Towar %1 żółć %2").arg(i).arg(rng.bounded(1000)),
                                i % 10 == 0 ? "U" : "T", "szt", "23%", 23, cz, cz * 1.23,
                                cz * 1.3, cz * 1.3 * 1.23, cz * 1.2, cz * 1.2 * 1.23, 100.0, 0.0,
                                200.0, 100.0, 0.0, QString("Grupa %1").arg(i % 40), row[0],
                                row[1], 0, "admin"})) {
                    *error = "goods: " + goods.Error();
                    return false;
                }
            }
        }
    }
    {
        BulkInsert clients("klienci", {"ID", "Alias", "Nazw", "NIP", "Mias", "Ulic", "KodP",
                                       "Akt", "Anul", "Wers", "UZ"});
        for (int i = 0; i < s.clients; ++i) {
            // The number is 5260000000 + i, different for each client; the LL suffix is needed
            // because it does not fit in 32 bits. The K. and KLIENT forms are repeated by the
            // documents below and must stay the same in both places.
            if (!clients.Add({QString("K.%1").arg(i), QString("KLIENT%1").arg(i),
                              QString("Firma Handlowa %1 Sp. z o.o.").arg(i),
                              QString("%1").arg(5260000000LL + i), "Warszawa", "Długa 1",
                              "00-001", row[0], row[1], 0, "admin"})) {
                *error = "clients: " + clients.Error();
                return false;
            }
        }
    }
    {
        BulkInsert docs("faktury", {"ID", "Typ", "Rej", "NrR", "Nr", "Rok", "Mc", "DWy", "DSp",
                                    "Tpl", "Wart", "Zap", "Alias", "IDk", "Akt", "Anul", "Wers",
                                    "UZ"});
        // Both statements stay open together, because a document's lines are written before its
        // own row: the total is known only after the last line.
        BulkInsert lines("spec", {"ID", "IDf", "Kod", "Nazw", "il", "CN", "CB", "Mag", "Typ",
                                  "NVat", "JM", "Akt", "Anul", "Wers", "UZ", "VAT"});
        // Indexed by month 1 to 12; element 0 stays unused.
        int nrInMonth[13] = {};
        for (int d = 0; d < s.documents; ++d) {
            // Spreads the documents evenly and in month order. With 1200 documents, d = 0 to 99
            // fall in month 1 and d = 1199 in month 12; d is below the count, so 13 cannot come
            // out.
            const int month = 1 + (d * 12) / s.documents;
            // Numbering starts again at 1 in each month and has no gaps.
            const int nr = ++nrInMonth[month];
            // The day stays within 1 to 28, which exists in every month. With 1200 documents, d =
            // 100 is in month 2 on day 1 + 16, giving 20260217.
            const QString date = QString("2026%1%2").arg(month, 2, 10, QChar('0')).arg(
                1 + d % 28, 2, 10, QChar('0'));
            const int client = rng.bounded(s.clients);
            const QString id = QString("F.%1").arg(d);
            double total = 0;
            for (int l = 0; l < s.linesPerDocument; ++l) {
                // Drawn from the goods made above, so the code exists; the line's warehouse, 1 + g
                // % warehouses, is also one that the item has a row for.
                const int g = rng.bounded(s.goods);
                const double qty = 1 + rng.bounded(10);
                const double price = 1 + rng.bounded(50000) / 100.0;
                // Sums the lines with the same 1.23 factor that gives each line's CB, so Wart
                // agrees with the lines.
                total += qty * price * 1.23;
                if (!lines.Add({QString("S.%1.%2").arg(d).arg(l), id,
                                QString("%1").arg(g + 1, 6, 10, QChar('0')),
                                QString("Towar %1").arg(g), qty, price, price * 1.23,
                                QString::number(1 + g % s.warehouses), "VAT", "23%", "szt",
                                row[0], row[1], 0, "admin", 23})) {
                    *error = "lines: " + lines.Error();
                    return false;
                }
            }
            // Zap is 0 for d = 0, 3, 6 and so on, and equals Wart for the other documents, so
            // queries on the two columns find both kinds.
            if (!docs.Add({id, "VAT", "FV", QString("FV/%1/2026/%2").arg(nr).arg(month, 2, 10, QChar('0')),
                           nr, "2026", QString("%1").arg(month, 2, 10, QChar('0')), date, date,
                           date, total, d % 3 ? total : 0.0, QString("KLIENT%1").arg(client),
                           QString("K.%1").arg(client), row[0], row[1], 0, "admin"})) {
                *error = "documents: " + docs.Error();
                return false;
            }
        }
    }
    if (!tx.Commit()) {
        *error = LastExecError;
        return false;
    }
    // Gathers the statistics the query planner chooses indexes by. It runs after the commit, when
    // the tables have their full size.
    ExecSql("ANALYZE");
    return true;
}

}  // namespace

// Scales goods, clients and documents; warehouses and lines per document keep their defaults. An
// unset or unreadable variable leaves ok false, and that, like a factor outside the range above 0
// up to 10, gives the default firm.
BenchScale BenchScale::FromEnv() {
    BenchScale s;
    bool ok = false;
    const double f = qEnvironmentVariable("TROVELA_BENCH_SCALE").toDouble(&ok);
    // Below 1 a smaller firm for quick runs, above it a grown one (2 for twice the firm) to see
    // that a click's cost stays flat as the data grows.
    if (ok && f > 0 && f != 1 && f <= 10) {
        // Each count has a floor of 100: a factor that would leave 40 clients still gives 100.
        s.goods = std::max(100, int(s.goods * f));
        s.clients = std::max(100, int(s.clients * f));
        s.documents = std::max(100, int(s.documents * f));
    }
    return s;
}

// Holds all five counts, since the tag names the data file and decides whether an open firm can be
// reused. Goods 500, warehouses 2, clients 100, documents 300 and 4 lines give g500w2c100d300l4.
QString BenchScale::Tag() const {
    return QString("g%1w%2c%3d%4l%5").arg(goods).arg(warehouses).arg(clients).arg(documents).arg(
        linesPerDocument);
}

// Takes the first of three ways that works: the connection already open for this scale, a finished
// file from an earlier run, or a newly generated one. On success DM1 and the session prefix are
// set; on failure the text goes to error, which may be null.
bool OpenBenchFirm(const BenchScale& scale, QString* error) {
    static QString openTag;
    // DM1 and the prefix are set again even on reuse, because a private firm copy may have pointed
    // them elsewhere since.
    if (g_dm && g_dm->IsOpen() && openTag == scale.Tag()) {
        DM1 = g_dm.get();
        SetSessionFirmPrefix(DefaultFirmAlias);
        return true;
    }
    openTag = scale.Tag();
    QString err;
    // The folder outlives the process, so the generation is paid for once per scale, schema
    // version and generator version.
    const QString folder = QDir(QDir::tempPath()).filePath("trovela-bench");
    QDir().mkpath(folder);
    // The file name carries the schema version and the generator's own version, so a changed
    // schema or generator makes a new data set.
    const int generatorVersion = 3;
    const QString file = QDir(folder).filePath(QString("firm-%1-v%2-d%3.db")
                                                   .arg(scale.Tag())
                                                   .arg(CurrentSchemaVersion)
                                                   .arg(generatorVersion));
    // Benchmark programs run side by side (the tests start them in parallel): each builds its
    // own file and moves it into place when done; the first one finished wins.
    const QString building =
        file + ".building." + QString::number(QCoreApplication::applicationPid());
    ConnectionSettings cs;
    cs.database = QFile::exists(file) ? file : building;
    if (!QFile::exists(file)) {
        // A stopped process with the same id may have left these behind. The -wal and -shm files
        // are SQLite's companions of the database and must not meet a new file of the same name.
        QFile::remove(building);
        QFile::remove(building + "-wal");
        QFile::remove(building + "-shm");
    }
    g_dm = std::make_unique<TDM1>();
    if (!g_dm->Open(cs, &err)) {
        if (error) *error = err;
        return false;
    }
    // Needed before Generate, whose inserts take their connection from DM1.
    DM1 = g_dm.get();
    if (cs.database == building) {
        QElapsedTimer t;
        t.start();
        if (!Generate(scale, &err)) {
            if (error) *error = err;
            CloseBenchFirm();
            return false;
        }
        // The rename moves the main file alone, so the connection is closed first to have the data
        // in it and no open handle under the old name.
        g_dm->Close();
        QFile::remove(building + "-wal");
        QFile::remove(building + "-shm");
        // QFile::rename does not overwrite: if another program has put its file there, the call
        // fails, this build is dropped and the other file is opened below.
        if (!QFile::rename(building, file)) QFile::remove(building);  // another one was first
        cs.database = file;
        if (!g_dm->Open(cs, &err)) {
            if (error) *error = err;
            return false;
        }
        DM1 = g_dm.get();
        qInfo("firm data set %s made in %lld ms", qPrintable(scale.Tag()), t.elapsed());
    }
    SetSessionFirmPrefix(DefaultFirmAlias);
    return true;
}

namespace {
// Counts the events of the window's paint and layout (of any of its widgets) that may post more: a
// paint, a layout request, the update request a change posts, a resize.
class PaintCounter final : public QObject {
  public:
    explicit PaintCounter(QWidget* window) : window_(window) {}
    // Installed on the application, so it sees the events of every object and has to pick out the
    // window's own. Returning false lets each event go on to its receiver. The widget check comes
    // before the cast, which would be wrong for other objects.
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if ((t == QEvent::Paint || t == QEvent::LayoutRequest || t == QEvent::UpdateRequest ||
             t == QEvent::Resize) &&
            o->isWidgetType() && (o == window_ || window_->isAncestorOf(static_cast<QWidget*>(o)))) {
            ++work;
        }
        return false;
    }
    // Only grows; ProcessAndPaint compares it before and after a round to see whether the round
    // did anything.
    int work = 0;

  private:
    QWidget* window_;
};
}  // namespace

// Runs the event loop until 20 passes in a row take under 0.1 ms each, or until about 5 seconds
// are spent, so that work left over from setup does not fall into a measurement.
void SettleIdleWork() {
    QElapsedTimer spent;
    spent.start();
    for (int idle = 0; idle < 20 && spent.elapsed() < 5000;) {
        QElapsedTimer pass;
        pass.start();
        QApplication::processEvents();
        // One slow pass starts the count again: after 19 quick passes and a slow one, 20 more
        // quick ones are needed.
        idle = pass.nsecsElapsed() < 100000 ? idle + 1 : 0;
    }
}

// Returns one list per click, in the order of the clicks; a click that runs no SQL still has its
// place, as an empty list.
QList<QList<TRecordedStatement>> StatementsOfClicks(QWidget* window,
                                                    const QList<std::function<void()>>& clicks) {
    QList<QList<TRecordedStatement>> out;
    for (const std::function<void()>& click : clicks) {
        RecordStatementRuns(true);
        click();
        // Part of the recording, because a click may leave its queries to posted events or to
        // painting.
        ProcessAndPaint(window);
        out << RecordedStatementRuns();
        RecordStatementRuns(false);
    }
    return out;
}

// The hook keeps a pointer to this object, so the destructor has to take it out. Statements that
// run while counting_ is false, between Pause and Resume, are not added.
TStatementCount::TStatementCount() {
    if (!qEnvironmentVariableIsEmpty("TROVELA_BENCH_SQL")) RecordStatements(true);
    SetStatementHook([this](int) {
        if (counting_) ++n_;
        return false;
    });
}

TStatementCount::~TStatementCount() { SetStatementHook({}); }

// Reports the average per iteration: 30 statements over 10 iterations show as 3. The statement
// texts are printed as well when TROVELA_BENCH_SQL is set.
void TStatementCount::Report(benchmark::State& st) const {
    if (!qEnvironmentVariableIsEmpty("TROVELA_BENCH_SQL"))
        for (const TRecordedStatement& s : RecordedStatements())
            std::fprintf(stderr, "   %s\n", qPrintable(s.sql));
    st.counters["statements"] = benchmark::Counter(double(n_), benchmark::Counter::kAvgIterations);
}

// Makes a new window for each opening, so the statements of its construction are recorded too,
// unlike those of a window that is just shown again.
QList<QList<TRecordedStatement>> StatementsOfFirstOpens(
    const std::function<std::unique_ptr<QWidget>()>& make, int openings) {
    QList<QList<TRecordedStatement>> out;
    for (int i = 0; i < openings; ++i) {
        RecordStatementRuns(true);
        {
            // The window is destroyed at the end of this block, before the recording is read, so
            // statements run while closing it are included.
            const std::unique_ptr<QWidget> w = make();
            w->show();
            ProcessAndPaint(w.get());
            w->hide();
        }
        out << RecordedStatementRuns();
        RecordStatementRuns(false);
    }
    return out;
}

// Measures showing a window that already exists. One opening before the loop takes the cost of the
// first layout and paint out of the figures.
void RunWindowOpens(benchmark::State& st, QWidget* window) {
    window->show();
    ProcessAndPaint(window);
    window->hide();
    for (auto _ : st) {
        window->show();
        ProcessAndPaint(window);
        window->hide();
    }
    st.SetLabel(window->windowTitle().toStdString());
}

// The window lives inside the iteration, so building and destroying it are measured along with
// showing it.
void RunFirstOpens(benchmark::State& st, const std::function<std::unique_ptr<QWidget>()>& make) {
    for (auto _ : st) {
        const std::unique_ptr<QWidget> w = make();
        w->show();
        ProcessAndPaint(w.get());
        w->hide();
    }
}

// Checks each opening: wrong returns an empty string when the window shows what it should, else
// the reason, which becomes the benchmark's error.
void RunCheckedWindowOpens(benchmark::State& st, QWidget* window, const std::function<void()>& open,
                           const std::function<QString(QWidget*)>& wrong) {
    // Makes the first iteration start like the later ones, from a hidden window.
    window->hide();
    TStatementCount count;
    for (auto _ : st) {
        open();
        ProcessAndPaint(window);
        if (const QString fault = wrong(window); !fault.isEmpty()) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            st.SkipWithError(qPrintable(fault));
            break;
        }
        window->hide();
    }
    count.Report(st);
}

// Types one character per iteration and starts the text again after its last one. The time is set
// by hand, so the benchmark has to be registered with manual time for it to count; it covers the
// key and its painting, not the reset or the check.
void RunTypedKeys(benchmark::State& st, QWidget* window, QWidget* box, const QString& typed,
                  const std::function<void()>& reset, const std::function<QString()>& reached,
                  const std::function<int()>& row) {
    TStatementCount count;
    // Starting at the end makes the first iteration reset the box. For "abc" the cycle is reset
    // and a, then b, then c, then reset and a again.
    int at = int(typed.size());
    for (auto _ : st) {
        if (at == typed.size()) {
            // The statements of the reset are no part of a key, so they are kept out of the count.
            count.Pause();
            reset();
            count.Resume();
            at = 0;
        }
        QElapsedTimer click;
        click.start();
        TypeKey(box, typed.mid(at++, 1));
        ProcessAndPaint(window);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        // The position has already moved on, so after the second key of "abc" the reached text has
        // to start with "ab", in either case.
        if (!reached().startsWith(typed.left(at), Qt::CaseInsensitive)) {
            st.SkipWithError("the cursor did not follow the typed text");
            break;
        }
    }
    count.Report(st);
    // Read before the reset below, which may move the cursor.
    st.counters["row"] = row();
    reset();
}

// The database's share of RunTypedKeys: the text is typed once while its statements are recorded,
// then each iteration replays those of one key. The resets make the recording start from a clean
// box and leave the window that way.
void RunBareTypedKeys(benchmark::State& st, QWidget* window, QWidget* box, const QString& typed,
                      const std::function<void()>& reset) {
    reset();
    QList<std::function<void()>> keys;
    // Each function holds its own copy of the character, since they run after this loop has ended.
    for (int at = 0; at < typed.size(); ++at) keys << [box, key = typed.mid(at, 1)] { TypeKey(box, key); };
    const auto recorded = StatementsOfClicks(window, keys);
    reset();
    RunBareClicks(st, recorded);
}

// Measures opening a new window each time, with manual time as in RunTypedKeys. An empty prepare
// is left out; a given one runs before the clock starts and uncounted.
void RunTimedFirstOpens(benchmark::State& st, const std::function<std::unique_ptr<QWidget>()>& open,
                        const std::function<QString(QWidget*)>& wrong,
                        const std::function<void()>& prepare) {
    TStatementCount count;
    for (auto _ : st) {
        if (prepare) {
            count.Pause();
            prepare();
            count.Resume();
        }
        QElapsedTimer click;
        click.start();
        const std::unique_ptr<QWidget> w = open();
        ProcessAndPaint(w.get());
        // Taken before the check and before w is destroyed at the end of the iteration, so neither
        // is in the time.
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (const QString fault = wrong(w.get()); !fault.isEmpty()) {
            st.SkipWithError(qPrintable(fault));
            break;
        }
    }
    count.Report(st);
}

namespace {
// The grid's current row, or -1.
int CurrentRowOf(QWidget* grid) {
    const auto* view = qobject_cast<QAbstractItemView*>(grid);
    // A widget that is not an item view gives -1, and so does a view without a current index,
    // whose row is -1.
    return view ? view->currentIndex().row() : -1;
}
// The grid's first row made current, in its first column shown (a key moves the cursor from a
// hidden one nowhere).
void ToFirstRow(QWidget* grid) {
    auto* view = qobject_cast<QAbstractItemView*>(grid);
    if (!view || !view->model()) return;
    // The search stops at the last column, so that one is taken when all are hidden.
    int column = 0;
    if (auto* table = qobject_cast<QTableView*>(view))
        while (column < view->model()->columnCount() - 1 && table->isColumnHidden(column)) ++column;
    view->setCurrentIndex(view->model()->index(0, column));
}
}  // namespace

// Sends one key per iteration, going down the given number of steps and then back up, so the run
// may be of any length without leaving the list.
void RunCursorMoves(benchmark::State& st, QWidget* window, QWidget* grid, int steps) {
    ToFirstRow(grid);
    ProcessAndPaint(window);
    grid->setFocus();
    // A list shorter than the steps turns at its last row: every key moves the cursor.
    const auto* view = qobject_cast<QAbstractItemView*>(grid);
    // The row count is final only when nothing more can be fetched. Five rows and 20 steps give 4,
    // just enough to reach the last row. The lower limit of 1 keeps the division in the loop valid
    // for lists of one row or none; steps itself must be at least 1.
    if (view && view->model() && !view->model()->canFetchMore({}))
        steps = std::clamp(view->model()->rowCount() - 1, 1, steps);
    int step = 0;
    for (auto _ : st) {
        // With 3 steps, iterations 0 to 2 go down and 3 to 5 go up, ending on the first row again.
        const bool down = (step++ / steps) % 2 == 0;
        PressKey(grid, down ? Qt::Key_Down : Qt::Key_Up);
        ProcessAndPaint(window);
    }
    st.counters["row"] = CurrentRowOf(grid);
}

// The first showing is not recorded, so the replay matches a repeated opening. The window is
// visible at that point, hence the click that hides it before showing it.
void RunBareWindowOpens(benchmark::State& st, QWidget* window) {
    window->show();
    ProcessAndPaint(window);
    const auto recorded = StatementsOfClicks(window, {[window] {
                                                 window->hide();
                                                 window->show();
                                             }});
    window->hide();
    RunBareClicks(st, recorded);
}

// Records a single first opening, construction included, and replays it in each iteration.
void RunBareFirstOpens(benchmark::State& st, const std::function<std::unique_ptr<QWidget>()>& make) {
    RunBareClicks(st, StatementsOfFirstOpens(make, 1));
}

void RunBareCursorMoves(benchmark::State& st, QWidget* window, QWidget* grid) {
    ToFirstRow(grid);
    ProcessAndPaint(window);
    grid->setFocus();
    QList<std::function<void()>> keys;
    // Twenty keys down from the first row, each recorded as its own click, so a key that loads
    // more rows stays apart from one that loads none.
    for (int i = 0; i < 20; ++i) keys << [grid] { PressKey(grid, Qt::Key_Down); };
    const auto recorded = StatementsOfClicks(window, keys);
    ToFirstRow(grid);
    RunBareClicks(st, recorded);
}

// Replays one click per iteration, going round the list. There must be at least one click, as the
// size is used as a divisor.
void RunBareClicks(benchmark::State& st, const QList<QList<TRecordedStatement>>& clicks) {
    qint64 statements = 0;
    for (const QList<TRecordedStatement>& c : clicks) statements += c.size();
    TPreparedStatements bare;
    if (!qEnvironmentVariableIsEmpty("TROVELA_BENCH_SQL"))
        for (int c = 0; c < clicks.size(); ++c)
            for (const TRecordedStatement& s : clicks[c]) {
                // This run prepares the statement and brings its pages into memory, so the five
                // timed ones below show the steady cost. The listing is done before the measured
                // loop.
                bare.Run(s.sql, s.params);
                QElapsedTimer t;
                t.start();
                for (int k = 0; k < 5; ++k) bare.Run(s.sql, s.params);
                QStringList values;
                for (const QVariant& v : s.params) values << v.toString();
                // Nanoseconds of five runs divided by 5e6 give milliseconds per run.
                std::fprintf(stderr, "  click %d: %.3f ms  %s  [%s]\n", c + 1,
                             double(t.nsecsElapsed()) / 5e6, qPrintable(s.sql),
                             qPrintable(values.join(", ")));
            }
    int at = 0;
    for (auto _ : st) {
        for (const TRecordedStatement& s : clicks[at]) bare.Run(s.sql, s.params);
        at = (at + 1) % int(clicks.size());
    }
    // The average over the recorded clicks, whatever the number of iterations: clicks of 2, 4 and
    // 6 statements give 4.
    st.counters["statements"] = double(statements) / double(clicks.size());
}

// Keeps the recorded clicks for replay with writes. A text that is the first value of an INSERT is
// taken as the id of a new row and noted in made_, so that Run can change it each time.
TRecordedClicks::TRecordedClicks(QList<QList<TRecordedStatement>> clicks,
                                 QList<ClickCommit> commits)
    : clicks_(std::move(clicks)),
      commits_(std::move(commits)),
      bare_(std::make_unique<TPreparedStatements>()),
      listed_(!qEnvironmentVariableIsEmpty("TROVELA_BENCH_SQL")) {
    for (const QList<TRecordedStatement>& c : clicks_)
        for (const TRecordedStatement& s : c)
            if (s.sql.startsWith("INSERT") && !s.params.isEmpty() &&
                s.params[0].typeId() == QMetaType::QString)
                made_.insert(s.params[0].toString());
}

TRecordedClicks::~TRecordedClicks() = default;

// Replays the next n clicks, going on from where the last call stopped, and returns the number of
// statements run. Without clicks it returns 0.
int TRecordedClicks::Run(int n, const QHash<QString, QString>& replaced) {
    if (clicks_.isEmpty()) return 0;
    const QString run = QString(".r%1").arg(++runs_);
    // Ids made by the recording get the call's suffix, so that a repeated insert does not meet its
    // earlier row: "S.7" becomes "S.7.r2" in the second call. Later statements of that call get
    // the same suffix and find the row. Other texts are exchanged if replaced names them; made ids
    // come first.
    auto values = [&](QVariantList v) {
        for (QVariant& x : v) {
            if (x.typeId() != QMetaType::QString) continue;
            const QString text = x.toString();
            if (made_.contains(text)) x = text + run;
            else if (const auto it = replaced.constFind(text); it != replaced.cend()) x = *it;
        }
        return v;
    };
    int statements = 0;
    for (int k = 0; k < n; ++k, at_ = (at_ + 1) % int(clicks_.size())) {
        // A commits list shorter than the clicks means no transaction for the rest.
        const ClickCommit commit = commits_.value(at_, ClickCommit::None);
        std::optional<DraftTransaction> draft;
        std::optional<Transaction> save;
        // Opened before the click's first statement and committed after its last, so the writes of
        // a click share one commit. The optionals end with the click.
        if (commit == ClickCommit::Save) save.emplace();
        if (commit == ClickCommit::Draft) draft.emplace();
        for (const TRecordedStatement& s : clicks_[at_]) {
            QElapsedTimer t;
            t.start();
            bare_->Run(s.sql, values(s.params));
            if (listed_)
                std::fprintf(stderr, "  click %d: %.3f ms  %s\n", at_ + 1,
                             double(t.nsecsElapsed()) / 1e6, qPrintable(s.sql));
            ++statements;
        }
        QElapsedTimer t;
        t.start();
        if (save) save->Commit();
        if (draft) draft->Commit();
        if (listed_ && commit != ClickCommit::None)
            std::fprintf(stderr, "  click %d: %.3f ms  commit\n", at_ + 1,
                         double(t.nsecsElapsed()) / 1e6);
    }
    // The listing is printed for the first call alone, so later ones are not slowed by it.
    listed_ = false;
    return statements;
}

// Runs perPass clicks in each iteration, and the counter is per iteration too: 3 clicks of 2
// statements show as 6, where RunBareClicks would show 2.
void RunBareRecordedClicks(benchmark::State& st, const QList<QList<TRecordedStatement>>& clicks,
                           const QList<ClickCommit>& commits, int perPass) {
    TRecordedClicks bare(clicks, commits);
    qint64 statements = 0;
    for (auto _ : st) statements += bare.Run(perPass);
    st.counters["statements"] =
        benchmark::Counter(double(statements), benchmark::Counter::kAvgIterations);
}

namespace {
// The windows painted (any of their widgets) since the first ProcessAndPaint, by a repaint of a
// click's own as well as by the event loop.
class WindowPaints final : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            // A painted child counts for its top-level window, since a click often repaints just a
            // part of it.
            QWidget* w = static_cast<QWidget*>(o)->window();
            const auto it = painted.find(w);
            if (it != painted.end()) {
                ++*it;
            } else {
                painted.insert(w, 1);
                // A later window may be given the same address; without this it would seem to be
                // painted already and ProcessAndPaint would skip its first paint.
                connect(w, &QObject::destroyed, this, [this, w] { painted.remove(w); });
            }
        }
        return false;
    }
    QHash<const QWidget*, qint64> painted;
};
// Installs the filter on the first call, so the application object must exist by then. The object
// is never deleted, which keeps the filter valid as long as the application runs.
WindowPaints& Paints() {
    static WindowPaints* paints = [] {
        auto* p = new WindowPaints;
        qApp->installEventFilter(p);
        return p;
    }();
    return *paints;
}
}  // namespace

// Finishes the work of a click: handles the posted events, then what those events post in turn. A
// null window just gets one pass of the event loop.
void ProcessAndPaint(QWidget* window) {
    if (!window) return QApplication::processEvents();
    // Fetched before any event is handled, so that a first paint made by the calls below is seen.
    WindowPaints& paints = Paints();
    PaintCounter counter(window);
    qApp->installEventFilter(&counter);
    QApplication::processEvents();
    // What a round posts (a layout request up the widget tree, the repaint it asks for) is the same
    // click's work: rounds until one finds nothing more of the window's to do.
    for (int round = 0, before = -1; round < 8 && counter.work != before; ++round) {
        before = counter.work;
        QApplication::processEvents();
    }
    qApp->removeEventFilter(&counter);
    // A window never painted yet is painted whole; one that the click left as it was (a key at
    // the end of its list) paints nothing, as on the screen.
    if (!paints.painted.contains(window)) window->repaint();
}

namespace {
// A static inside the function is made on first use, so cleanups can be registered even while
// other statics are being set up.
std::vector<std::function<void()>>& Cleanups() {
    static std::vector<std::function<void()>> c;
    return c;
}
}  // namespace

// For setup that has no benchmark state to report a failure to.
void OpenBenchFirmOrAbort() {
    QString error;
    if (!OpenBenchFirm(BenchScale::FromEnv(), &error)) {
        std::fprintf(stderr, "cannot open the firm data set: %s\n", qPrintable(error));
        std::abort();
    }
}

// On false the state already carries the error, and the caller should return without entering its
// loop.
bool OpenBenchFirmOrSkip(benchmark::State& st) {
    QString err;
    if (OpenBenchFirm(BenchScale::FromEnv(), &err)) return true;
    st.SkipWithError(err.toUtf8().constData());
    return false;
}

// Points DM1 at the caller's dm, which must therefore stay alive while DM1 is in use. The shared
// firm is closed on the way, and a failure ends the program.
void OpenBenchFirmCopy(TDM1& dm, const QString& folder) {
    QString error;
    ConnectionSettings s;
    s.database = CopyBenchFirmTo(folder);
    if (!dm.Open(s, &error)) {
        std::fprintf(stderr, "cannot open the firm: %s\n", qPrintable(error));
        std::abort();
    }
    DM1 = &dm;
    SetSessionFirmPrefix("firma");
    Settings().Clear();
}

// Drops each named search index, its three triggers first and then its table, for as long as this
// object lives. IF EXISTS lets an index that is not there pass; other failures abort, so nothing
// is measured with an index half removed.
TSearchIndexesAside::TSearchIndexesAside(const QStringList& indexes) {
    for (const QString& name : indexes) {
        const QString index = SearchIndexTable(name, SessionFirmPrefix);
        QStringList statements;
        for (const char* t : {"_i", "_d", "_u"}) statements << "DROP TRIGGER IF EXISTS " + index + t;
        statements << "DROP TABLE IF EXISTS " + index;
        for (const QString& sql : statements)
            if (!ExecSql(sql)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(LastExecError));
                std::abort();
            }
    }
}

// Builds the dropped indexes again, for the session prefix in force now: the same firm must be
// open as when the object was made.
TSearchIndexesAside::~TSearchIndexesAside() {
    SchemaReport report;
    if (!CompleteSearchIndexes(SessionFirmPrefix, 0, report)) {
        std::fprintf(stderr, "search indexes: %s\n", qPrintable(report.failures.join("; ")));
        std::abort();
    }
}

// Makes firm.db in the folder from the shared data set, building that first if needed. The shared
// connection is closed afterwards, so the caller has to open one before using DM1.
QString CopyBenchFirmTo(const QString& folder) {
    OpenBenchFirmOrAbort();
    // Read before the close, which clears DM1.
    const QString shared = DM1->Settings().database;
    CloseBenchFirm();
    const QString copy = QDir(folder).filePath("firm.db");
    // QFile::copy does not overwrite, so a copy from before has to go first.
    QFile::remove(copy);
    if (!QFile::copy(shared, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(shared));
        std::abort();
    }
    // The copy on the disk before any click: a click's commit (or its checkpoint) would otherwise
    // wait for the whole file the copy left in memory to be written, a wait no station has.
    QFile written(copy);
    // ReadWrite opens the file without emptying it, as WriteOnly alone would.
    if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0) {
        std::fprintf(stderr, "cannot write %s to the disk\n", qPrintable(copy));
        std::abort();
    }
    return copy;
}

// Sets the globals DM1, CurrentUserAlias, CurrentUserLevel and Fkontrol for the whole program, so
// one such copy is meant to be in use at a time. The firm is opened first, so that what follows
// finds DM1 set.
TBenchFirmCopy::TBenchFirmCopy()
    : dir_(std::make_unique<QTemporaryDir>()), dm_(std::make_unique<TDM1>()) {
    OpenBenchFirmCopy(*dm_, dir_->path());
    CurrentUserAlias = "bench";
    CurrentUserLevel = 5;
    SetUiBackend(std::make_unique<TNobodyUi>());
    kontrol_ = std::make_unique<TFkontrol>();
    Fkontrol = kontrol_.get();
}

// Takes things down in reverse: the forms go while the session, Fkontrol and the connection still
// exist, and each global is cleared before the object it points to is destroyed.
TBenchFirmCopy::~TBenchFirmCopy() {
    DestroyForms();
    dane = nullptr;
    session_.reset();
    Fkontrol = nullptr;
    kontrol_.reset();
    // Closed here in the body, before the members are destroyed and the temporary folder is
    // removed with the file in it.
    dm_->Close();
    // Left alone if another firm has been opened since.
    if (DM1 == dm_.get()) DM1 = nullptr;
}

// A separate step for benchmarks that need the session. The global is set before the settings are
// loaded, so code reached from there finds the new session; the destructor clears it.
void TBenchFirmCopy::StartSession() {
    session_ = std::make_unique<Tdane>();
    dane = session_.get();
    session_->LoadSettings();
}

// Keyed by the full SQL text, so the same text with other values shares one prepared query.
struct TPreparedStatements::Cache {
    std::map<QString, std::unique_ptr<QSqlQuery>> prepared;
};

TPreparedStatements::TPreparedStatements() : cache_(std::make_unique<Cache>()) {}
// Defined after Cache, because deleting it through the unique_ptr needs the complete type.
TPreparedStatements::~TPreparedStatements() = default;

// Prepares a text on its first use and afterwards just binds and runs it. The rows are read to the
// end, as the database does its work while they are fetched. The queries belong to the connection
// DM1 had on first use and must not outlive it.
void TPreparedStatements::Run(const QString& sql, const QVariantList& params) {
    auto& q = cache_->prepared[sql];
    if (!q) {
        q = std::make_unique<QSqlQuery>(DM1->Db());
        // Tells Qt not to keep the rows already read, which would add its own cost to the
        // database's.
        q->setForwardOnly(true);
        q->prepare(sql);
    }
    for (const QVariant& v : params) q->addBindValue(v);
    q->exec();
    while (q->next()) benchmark::DoNotOptimize(q->value(0));
    // Releases the read cursor but keeps the statement prepared, so no open read stands in the way
    // of a later write.
    q->finish();
}

// Times the first page of a select without a model or grid. Each field of each row is read, so
// that fetching the values is part of the figure.
void RunBareFirstPage(benchmark::State& st, const QString& select, const QVariantList& params,
                      int pageSize, const char* label) {
    QVariantList bound = params;
    // The call gets bound by reference, so the loop binds that list as it was left here rather
    // than params.
    const QString sql = PagedSelect(select, DM1->Dialect(), 0, pageSize, bound);
    // Prepared once, as the program's statement cache keeps its statements.
    QSqlQuery query(DM1->Db());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (auto _ : st) {
        for (int i = 0; i < bound.size(); ++i) query.bindValue(i, bound[i]);
        query.exec();
        const int fields = query.record().count();
        int n = 0;
        while (query.next()) {
            for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(query.value(i));
            ++n;
        }
        query.finish();
        benchmark::DoNotOptimize(n);
    }
    st.SetLabel(label);
}

// The query is set once before the loop, so the iterations consist of the TotalCount call alone.
void RunModelCount(benchmark::State& st, const QString& select, const QVariantList& params,
                   const char* label) {
    TSqlRowModel model;
    model.SetQuery(select, params);
    for (auto _ : st) benchmark::DoNotOptimize(model.TotalCount());
    st.SetLabel(label);
}

// Binds by position from 0, so q must already be prepared with its marks in the order of the
// values. Meant for writes that a benchmark cannot do without.
void ExecPreparedOrAbort(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (q.exec()) return;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    std::abort();
}

// Processor time of the calling thread, so waiting is not counted. Use the difference of two calls
// made on the same thread; 0 means the clock could not be read.
qint64 ThreadCpuNs() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    // Two seconds and 5 ns give 2000000005.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Reads the VmRSS line of Linux's /proc, which is in kB: "VmRSS:   20480 kB" loses its label and
// blanks, 20480 is taken, and the result is 20. Where the file or the line is not there, it is 0.
double ResidentMegabytes() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void AtBenchEnd(std::function<void()> cleanup) { Cleanups().push_back(std::move(cleanup)); }

// The cleanup keeps references, so both objects must live until RunBenchEnd. It follows the same
// order as the TBenchFirmCopy destructor: forms, Fkontrol, then the connection.
void CloseFirmCopyAtBenchEnd(TDM1& dm, std::unique_ptr<TFkontrol>& kontrol) {
    AtBenchEnd([&dm, &kontrol] {
        DestroyForms();
        Fkontrol = nullptr;
        kontrol.reset();
        dm.Close();
        if (DM1 == &dm) DM1 = nullptr;
    });
}

void RunBenchEnd() {
    auto& c = Cleanups();
    // The last registered runs first, so what was set up on top of something else goes before it.
    // A cleanup must not register another one, as growing the vector would invalidate these
    // iterators.
    for (auto it = c.rbegin(); it != c.rend(); ++it) (*it)();
    c.clear();
    CloseBenchFirm();
}

void CloseBenchFirm() {
    if (g_dm) g_dm->Close();
    // A DM1 that points at a private copy is kept. The call does no harm when no shared firm is
    // open.
    if (DM1 == g_dm.get()) DM1 = nullptr;
    g_dm.reset();
}

// Inserts one defs row and one rapkb row under fixed ids, so it is meant to be called once for a
// firm copy.
void AddCashDesk() {
    InsertRow("defs", {{"ID", QString("RF.KP")}, {"Pole", QString("RF")}, {"Pole2", QString("N")},
                       {"Nazw", QString("KP")}, {"Nazw2", QString("KP")}, {"Nazw3", QString()},
                       {"N1", 0}, {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}});
    // The dates follow the current day, so the row's period always contains it: on 15 March 2026
    // it runs from 20260301 to 20260424, that is from the first of the month to 40 days ahead.
    const QDate today = QDate::currentDate();
    InsertRow("rapkb", {{"ID", QString("RAP.K")}, {"KB", QString("K")}, {"NrR", QString("RK/1")},
                        {"Rej", QString("RK")}, {"Rok", today.toString("yyyy")},
                        {"Mc", today.toString("MM")},
                        {"Data", today.addDays(-today.day() + 1).toString("yyyyMMdd")},
                        {"DataK", today.addDays(40).toString("yyyyMMdd")}, {"Wsk", QString("o")},
                        {"Sp", 0.0}, {"Wp", 0.0}, {"Wy", 0.0}, {"Akt", QString("T")},
                        {"Anul", QString("N")}, {"Wers", 0}});
}

TFfaktAddL* ShowNewSalesInvoice(const QString& clientId) {
    auto* ed = EnsureForm<TFfaktAddL>();
    // These three are set before show(), so whatever runs on showing finds them. The form is
    // returned shown and painted.
    ed->OpenMode = "N";
    ed->DocKind = "VAT";
    ed->ClientID = clientId;
    ed->show();
    ProcessAndPaint(ed);
    return ed;
}

// BoundMarks(3) gives "?, ?, ?"; 0 gives an empty string.
QString BoundMarks(int n) {
    QStringList m;
    for (int i = 0; i < n; ++i) m << "?";
    return m.join(", ");
}

namespace {
// The one source of the column order for both DraftLineInsert and DraftLineValues; a column added
// here gets its mark and its value's place together.
const QStringList& DraftLineColumns() {
    static const QStringList columns = {
        "ID", "IDf", "IDwz", "IDpar", "NrR", "Poz", "Typ", "PR", "TU", "Alias", "Data", "Mag",
        "Kod", "Nazw", "JM", "il", "CN", "CB", "NB", "PrRab", "VAT", "NVat", "stVAT", "Cena", "Cz",
        "PKW", "Kat", "Gr", "Waga", "Op1", "LOK", "sn", "dwaz", "Wal", "Kurs", "przel", "UZ", "KA",
        "Wa1", "Op2", "Wa2", "Akt", "Anul", "Wers", "IDzr", "ilzr"};
    return columns;
}
}  // namespace

QString DraftLineInsert() {
    const QStringList& c = DraftLineColumns();
    return "INSERT INTO firmaspec (" + c.join(", ") + ") VALUES (" + BoundMarks(int(c.size())) +
           ")";
}

// Gives the values for DraftLineInsert in the same order, with a new ID on each call. Columns not
// set below keep the initial QString(). A name passed to set must be in the column list: the
// lookup gives 0 for an unknown one, which is the place of ID.
QVariantList DraftLineValues(const QString& docId, int poz, const QString& kind,
                             const QString& code, const QString& name, double quantity, double net,
                             double gross) {
    const QStringList& c = DraftLineColumns();
    QVariantList v(int(c.size()), QString());
    // The columns' places, found once (the bare sides time this).
    static QHash<QString, int> at = [&c] {
        // Built on the first call and kept; "Poz", for example, is at 5.
        QHash<QString, int> h;
        for (int i = 0; i < c.size(); ++i) h.insert(c[i], i);
        return h;
    }();
    auto set = [&](const char* column, const QVariant& value) { v[at.value(column)] = value; };
    set("ID", NewRecordId("S"));
    set("IDf", docId);
    set("Poz", poz);
    set("Typ", kind);
    set("Kod", code);
    // An empty name leaves the column as it was initialised.
    if (!name.isEmpty()) set("Nazw", name);
    set("il", quantity);
    set("CN", net);
    set("CB", gross);
    set("Akt", QString("$"));
    set("Anul", QString("N"));
    set("Wers", 0);
    return v;
}

namespace {
// Where the window system sends a key: to the open pop-up (a completer's list takes the keys
// while it is shown and passes on what is not its own), else to the widget.
QWidget* KeyTarget(QWidget* w) {
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup : w;
}
}  // namespace

// Sends a press and a release per character, with the text set and no key code. The target is
// looked up for each event, because a press may open or close a pop-up and the release then goes
// elsewhere.
void TypeKeys(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(KeyTarget(w), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(KeyTarget(w), &release);
    }
}

// Goes to an open pop-up first, so in a completer's list it takes the entry there. No release is
// sent.
void PressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(KeyTarget(w), &press);
}

// Goes straight to w even while a pop-up is open, and carries a key code without text.
void PressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// One press with text and no release, straight to w: the single event that RunTypedKeys measures.
void TypeKey(QWidget* w, const QString& key) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(w, &press);
}

namespace {
// Counts the showings of the pop-up it watches.
class ShowCounter final : public QObject {
  public:
    // The count is shared, so a caller may keep reading it after the pop-up and this child of it
    // are destroyed.
    explicit ShowCounter(QObject* parent) : QObject(parent), shown(std::make_shared<int>(0)) {
        setObjectName(kName);
    }
    // The class has no Q_OBJECT macro, so findChild cannot tell it by its type; the name is how
    // ActivateForKeys finds it again.
    static constexpr const char* kName = "trovelaBenchShowCounter";
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++*shown;
        return false;
    }
    std::shared_ptr<int> shown;
};
}  // namespace

// Gets the field ready for keys and returns a count of the times its completer's list is shown
// from here on. A field without a completer gets a count that stays 0.
std::shared_ptr<int> ActivateForKeys(QWidget* window, QLineEdit* field) {
    QApplication::setActiveWindow(window);
    field->setFocus();
    QCompleter* completer = field->completer();
    if (!completer) {
        ProcessAndPaint(window);
        return std::make_shared<int>(0);
    }
    QAbstractItemView* list = completer->popup();
    auto* counter = static_cast<ShowCounter*>(
        list->findChild<QObject*>(ShowCounter::kName, Qt::FindDirectChildrenOnly));
    // Reused on later calls for the same field; a second filter would be one more object to run on
    // each event of the list.
    if (!counter) {
        counter = new ShowCounter(list);
        list->installEventFilter(counter);
    }
    // Opens and closes the list once now, so that its first showing, with the layout that needs,
    // does not fall on the first measured key.
    if (!list->isVisible()) {
        completer->setCompletionPrefix(field->text());
        completer->complete();
        ProcessAndPaint(window);  // the list's activation, handled while it is open
        list->hide();
    }
    // The count is zeroed after this, so the showing above is left out. A count returned by an
    // earlier call is the same number and goes to 0 too.
    ProcessAndPaint(window);
    *counter->shown = 0;
    return counter->shown;
}

// Fills in the quantity as a user would, accepts with F12 and returns the dialog's result. Any
// other dialog gets 0 and is left as it was.
int AnswerLineEditor(QDialog* d, const QString& quantity) {
    auto* line = qobject_cast<TFpozAdd*>(d);
    if (!line) return 0;
    // Clears the answer of an earlier use, so a result other than 0 at the end comes from this
    // one.
    line->setResult(0);
    line->show();
    ProcessAndPaint(line);
    line->Ei->setFocus();
    // Selected text is replaced by typing; otherwise the quantity would be added to what the field
    // holds.
    line->Ei->selectAll();
    TypeKeys(line->Ei, quantity);
    // Sent to the dialog itself and handled before the call returns, so the result can be read at
    // once.
    PressKey(line, Qt::Key_F12);
    const int answer = line->result();
    line->hide();
    return answer;
}

}  // namespace trovela::bench
