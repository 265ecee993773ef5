#pragma once
// The data set of a real firm for the benchmarks: 50,000 goods in 3 warehouses, 20,000 clients,
// 200,000 sales documents of a year with 2,000,000 lines. TROVELA_BENCH_SCALE (e.g. 0.01) shrinks
// every count for quick runs, or grows it (2: twice the firm, at most 10). The database is made
// once and kept under the temporary folder.
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

#include "core/StatementLog.h"
#include "core/Ui.h"
#include <QVariantList>

class QDialog;
class QLineEdit;
class QSqlQuery;
class QWidget;
#include <functional>
#include <memory>

namespace benchmark {
class State;
}

class QTemporaryDir;

namespace trovela {
class TDM1;
class TFfaktAddL;
class TFkontrol;
class Tdane;
}

namespace trovela::bench {

struct BenchScale {
    int goods = 50000;
    int warehouses = 3;
    int clients = 20000;
    int documents = 200000;
    int linesPerDocument = 10;
    static BenchScale FromEnv();
    QString Tag() const;
};

// Opens the firm's database in DM1 (creating and filling it on first use) with the prefix "firma".
bool OpenBenchFirm(const BenchScale& scale, QString* error);
void CloseBenchFirm();
// OpenBenchFirm at the scale of TROVELA_BENCH_SCALE; without the firm no benchmark can go on, so a
// failure is told on stderr and ends the run.
void OpenBenchFirmOrAbort();
// OpenBenchFirm at the scale of TROVELA_BENCH_SCALE for one benchmark, which is skipped with the
// reason when the firm cannot be had.
bool OpenBenchFirmOrSkip(benchmark::State& st);
// The firm's database file (made on first use, at the scale of TROVELA_BENCH_SCALE) copied into
// the folder, for benchmarks that write and must leave the shared data set as it was; DM1 is left
// closed. A failure is told on stderr and ends the run.
QString CopyBenchFirmTo(const QString& folder);
// CopyBenchFirmTo the folder, opened in dm as DM1 with the prefix "firma" and the settings cleared;
// a failure is told on stderr and ends the run.
void OpenBenchFirmCopy(TDM1& dm, const QString& folder);

// For a benchmark writing many rows of DM1's firm at once: while it lives the named search
// indexes (SQLite) are gone, and they are made again from the rows when it ends (each row written
// through an index's triggers would flush a segment of it of its own). A failure is told on
// stderr and ends the run.
class TSearchIndexesAside {
  public:
    explicit TSearchIndexesAside(const QStringList& indexes);
    ~TSearchIndexesAside();
    TSearchIndexesAside(const TSearchIndexesAside&) = delete;
    TSearchIndexesAside& operator=(const TSearchIndexesAside&) = delete;
};

// A private copy of the firm (CopyBenchFirmTo a folder of its own) opened as DM1, for a benchmark
// of screens that adds data of its own: the user "bench" of the highest level, nobody at the
// screen (TNobodyUi), the shared services (Fkontrol); once the data is added, StartSession reads
// the firm's settings as a session does (dane), which the screens' drop-downs read. Deleted, it
// destroys the forms made, ends the session and closes the copy.
class TBenchFirmCopy {
  public:
    TBenchFirmCopy();
    ~TBenchFirmCopy();
    TBenchFirmCopy(const TBenchFirmCopy&) = delete;
    TBenchFirmCopy& operator=(const TBenchFirmCopy&) = delete;
    void StartSession();

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TDM1> dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

// The bare Qt SQL of a paged list's first page of pageSize rows, as the benchmark's loop: the
// statement prepared once, bound and read to its last value each pass. The label names the case.
void RunBareFirstPage(benchmark::State& st, const QString& select, const QVariantList& params,
                      int pageSize, const char* label);
// A paged model of the statement counting its rows (the window's caption), as the loop.
void RunModelCount(benchmark::State& st, const QString& select, const QVariantList& params,
                   const char* label);

// The bare side's statements, each prepared once on the firm's connection as the program's
// statement cache keeps them: Run binds, executes and reads every row.
class TPreparedStatements {
  public:
    TPreparedStatements();
    ~TPreparedStatements();
    void Run(const QString& sql, const QVariantList& params);

  private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// What the program does when idle after a click (a list reading the positions of its order a step
// at a time), done outside a timed interval: rounds of the event loop until a few in a row find
// next to nothing to do (5 s at most).
void SettleIdleWork();

// The statements each of the window's clicks runs, recorded from one run of them, click by click
// (each click followed by ProcessAndPaint of the window), every run of each with its values, for
// the bare side of a click's benchmark.
QList<QList<TRecordedStatement>> StatementsOfClicks(
    QWidget* window, const QList<std::function<void()>>& clicks);
// The statements a click runs (each execution), as the counter "statements" per pass (Report);
// the work a pass does outside its timed interval is left out between Pause and Resume. With
// TROVELA_BENCH_SQL set, Report lists the case's distinct statements on stderr as well.
class TStatementCount {
  public:
    TStatementCount();
    ~TStatementCount();
    TStatementCount(const TStatementCount&) = delete;
    TStatementCount& operator=(const TStatementCount&) = delete;
    void Pause() { counting_ = false; }
    void Resume() { counting_ = true; }
    void Report(benchmark::State& st) const;

  private:
    qint64 n_ = 0;
    bool counting_ = true;
};

// The statements of each opening of a new window (made by `make`, shown, painted, closed).
QList<QList<TRecordedStatement>> StatementsOfFirstOpens(
    const std::function<std::unique_ptr<QWidget>()>& make, int openings);
// The clicks every list window has, each pass timed from the event to the painted window by the
// caller's benchmark (real time):
// - the window shown again (made once for the run and shown once before): shown, painted, hidden;
//   the caption left as the last showing set it is the benchmark's label;
void RunWindowOpens(benchmark::State& st, QWidget* window);
// - the window made, shown, painted and closed;
void RunFirstOpens(benchmark::State& st, const std::function<std::unique_ptr<QWidget>()>& make);
// - the window (made and shown once before) hidden and shown again by `open`, painted and hidden,
//   the statements counted; `wrong` as below;
void RunCheckedWindowOpens(benchmark::State& st, QWidget* window, const std::function<void()>& open,
                           const std::function<QString(QWidget*)>& wrong);
// - the window made and shown by `open`, timed by hand from its making to its paint (its closing
//   is not the click's: the benchmark uses manual time), the statements counted; `prepare` runs
//   before each, untimed and uncounted; `wrong` tells what the painted window shows amiss (the
//   run stops with it), empty when nothing;
void RunTimedFirstOpens(benchmark::State& st, const std::function<std::unique_ptr<QWidget>()>& open,
                        const std::function<QString(QWidget*)>& wrong,
                        const std::function<void()>& prepare = {});
// - the grid's cursor one row down (and back up after `steps` rows, or from the last row of a
//   list shorter than that), the window painted; the counter "row" tells where it ended.
void RunCursorMoves(benchmark::State& st, QWidget* window, QWidget* grid, int steps = 150);
// - a list's search text typed into its box key by key, each key timed by hand from its event to
//   the painted window (the benchmark uses manual time), the statements counted; before each
//   round of the text `reset` (untimed, uncounted) puts the list and its box as the list opens;
//   after each key `reached` answers the value the cursor stands on, which must begin with the
//   text typed so far (ignoring case), else the run stops; the counter "row" tells where it ended;
void RunTypedKeys(benchmark::State& st, QWidget* window, QWidget* box, const QString& typed,
                  const std::function<void()>& reset, const std::function<QString()>& reached,
                  const std::function<int()>& row);
// Their bare sides: the statements of one showing again, of a first opening, and of twenty moves
// down from the grid's first row.
void RunBareWindowOpens(benchmark::State& st, QWidget* window);
void RunBareFirstOpens(benchmark::State& st, const std::function<std::unique_ptr<QWidget>()>& make);
void RunBareCursorMoves(benchmark::State& st, QWidget* window, QWidget* grid);
// and of the text's keys typed after `reset`.
void RunBareTypedKeys(benchmark::State& st, QWidget* window, QWidget* box, const QString& typed,
                      const std::function<void()>& reset);

// Those statements run bare, click after click, each prepared once on the firm's connection
// (TPreparedStatements); the counter "statements" tells how many a click runs. With
// TROVELA_BENCH_SQL set, each statement is listed on stderr with its values and its time bare.
void RunBareClicks(benchmark::State& st, const QList<QList<TRecordedStatement>>& clicks);

// Recorded clicks that write, run bare as the clicks ran them: each statement prepared once, each
// click's statements in one transaction committed as the click committed (not at all when it only
// read, as a draft, as a save). Every run of them writes rows of its own: the values the clicks
// made (the first value of each of their inserts, the IDs) are made anew for it, and the values
// the caller names are replaced (a document the caller made for the run, in place of the one the
// clicks were recorded on). With TROVELA_BENCH_SQL set, the first run lists each statement and
// each commit with its time.
enum class ClickCommit { None, Draft, Save };
class TRecordedClicks {
  public:
    TRecordedClicks(QList<QList<TRecordedStatement>> clicks, QList<ClickCommit> commits);
    ~TRecordedClicks();
    int Count() const { return int(clicks_.size()); }
    // The next n clicks (round and round); the statements run.
    int Run(int n, const QHash<QString, QString>& replaced = {});

  private:
    QList<QList<TRecordedStatement>> clicks_;
    QList<ClickCommit> commits_;
    QSet<QString> made_;
    std::unique_ptr<TPreparedStatements> bare_;
    int at_ = 0;
    int runs_ = 0;
    bool listed_;
};

// Recorded clicks run bare (TRecordedClicks), each pass the next perPass of them; the counter
// "statements" tells how many a pass runs.
void RunBareRecordedClicks(benchmark::State& st, const QList<QList<TRecordedStatement>>& clicks,
                           const QList<ClickCommit>& commits, int perPass);

// The event loop's pending work after a click or a key (what it scheduled, the paint it asked
// for, and what that posted in turn, until a round finds nothing more of the window's to do): the
// click's painted result, as the user sees it. A window never painted before is painted whole; a
// click that changed nothing on the screen paints nothing.
void ProcessAndPaint(QWidget* window);

// Binds the values in order to the prepared statement and runs it; a failure is told on stderr and
// ends the run (the data a benchmark makes for itself must be complete).
void ExecPreparedOrAbort(QSqlQuery& q, const QVariantList& values);

// The CPU time the calling thread has used, in nanoseconds (a timed part's own work, without
// what other threads and the machine's other programs took meanwhile).
qint64 ThreadCpuNs();

// The process's resident memory in megabytes (0 where the system does not tell).
double ResidentMegabytes();

// A benchmark's own copy of the firm closed when the benchmarks are over (AtBenchEnd): the forms
// made over it destroyed, its shared services and then its connection closed.
void CloseFirmCopyAtBenchEnd(TDM1& dm, std::unique_ptr<TFkontrol>& kontrol);

// Work to do when the benchmarks are over, before the application ends (closing connections that
// benchmarks opened for themselves). The benchmark main runs it, then closes the firm.
void AtBenchEnd(std::function<void()> cleanup);

// The list window of the kind for a benchmark's clicks, made once for the run (deleted when the
// benchmarks end) and shown and painted when it is not shown, the focus in its grid; the caller
// makes its firm first.
template <class Window>
Window* KeptListWindow() {
    static Window* w = [] {
        auto* made = new Window;
        AtBenchEnd([made] { delete made; });
        return made;
    }();
    if (!w->isVisible()) {
        w->show();
        ProcessAndPaint(w);
    }
    w->DBG->setFocus();
    return w;
}
// A new window of the kind, and one made and shown (a first opening's click).
template <class Window>
std::unique_ptr<QWidget> NewWindow() {
    return std::make_unique<Window>();
}
template <class Window>
std::unique_ptr<QWidget> NewShownWindow() {
    auto w = std::make_unique<Window>();
    w->show();
    return w;
}

// Nobody at the screen: the last notice, hint or question not answered "Yes" kept (it tells why
// a case stopped), questions
// answered by Answer ("No" unless a benchmark says otherwise), dialogs by ModalResult (rejected),
// no file chosen, nothing opened.
class TNobodyUi : public UiBackend {
  public:
    QString lastNotice;
    void Notice(const QString& text) override { lastNotice = text; }
    int YesNo(const QString& text, bool) override {
        const int answer = Answer(text);
        if (answer != mrYes) lastNotice = text;
        return answer;
    }
    void Hint(const QString& text, QWidget*) override { lastNotice = text; }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString DirectoryName(const QString&, const QString&) override { return {}; }
    int Modal(QDialog* dialog) override { return ModalResult(dialog); }
    bool OpenUrl(const QString&) override { return false; }
    void BusyCursor(bool) override {}

  protected:
    virtual int Answer(const QString&) { return mrNo; }
    virtual int ModalResult(QDialog*) { return 0; }
};

// The firm's cash receipt kind KP and this month's cash report RK/1, as an office that takes cash
// has them (a sale paid in cash writes its receipt into the report); inside the caller's
// transaction.
void AddCashDesk();
// A new VAT invoice for the client in the sales editor, shown and painted once.
TFfaktAddL* ShowNewSalesInvoice(const QString& clientId);
// The "?" marks of n bound values, comma separated.
QString BoundMarks(int n);
// The document line as the sales and purchase editors insert it: its statement (every column of
// their insert, in its order), and its bound values with the fields the benchmarks vary, the rest
// empty, as a new draft line (Akt "$").
QString DraftLineInsert();
QVariantList DraftLineValues(const QString& docId, int poz, const QString& kind,
                             const QString& code, const QString& name, double quantity, double net,
                             double gross);
// Typed characters, and the Enter key, sent to the widget as a user's keys (to the pop-up list
// open over it, while one is, as the window system sends them).
void TypeKeys(QWidget* w, const QString& text);
void PressEnter(QWidget* w);
// A key without text (an arrow, a page key) pressed in the widget, and one typed character.
void PressKey(QWidget* w, int key);
void TypeKey(QWidget* w, const QString& key);
// The window made ready for the user's keys in the field as the desktop's platform leaves it: the
// active window, the keyboard focus in the field, and the completion list, when it opens under the
// field, a pop-up that takes the keys but not the window's activation. The offscreen platform
// activates every window it shows, a pop-up too, and the activation is handled when the events
// are next processed: after a list had closed at a line's Enter it made the hidden list the active
// window, and when the next list closed none was left, so that from then on the field was without
// the focus and its list closed at every other key and opened again at the next. Here the field's
// list is opened once, before the keys, and its activation handled while it is open (QApplication
// ignores a pop-up's activation then, the window stays active): the platform's focus window is the
// list from then on, and its next showings ask for an activation it has already, nothing that the
// keys run. Returns the number of times the list is shown from then on (the keys' own showings).
std::shared_ptr<int> ActivateForKeys(QWidget* window, QLineEdit* field);
// The line editor of a stock document answered as the user does: shown and painted, the
// quantity typed over the proposed one, F12; its answer. Any other dialog: 0, not shown.
int AnswerLineEditor(QDialog* d, const QString& quantity);
void RunBenchEnd();

}  // namespace trovela::bench
