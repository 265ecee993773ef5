/*
 * Runs an analysis window's SQL batches away from the screen's thread and shows their rows in a
 * grid or a bar chart. A window calls TAnalysisRunner::Run, which posts the jobs to a worker in
 * another thread; the rows come back as a posted call and reach the window's callback only if no
 * later Run or Cancel has raised the serial number. The grid holds its rows either as stored texts
 * or as functions that make a cell's text on request, and its model lays colours and tool tips
 * over them. Titles must be set before rows and rows before colours, since new rows clear the cell
 * marks and align the columns known by then.
 */
#include "registers/analyses/AnalysisKit.h"

#include <algorithm>

#include <QBarCategoryAxis>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QWaitCondition>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/SqliteFunctions.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Values.h"
#include "core/forms/FormattedRowModel.h"
#include "core/forms/LinkLabel.h"
#include "registers/analyses/SalesAnalyses.h"

namespace trovela {

// ---- Runner ----------------------------------------------------------------------------------------

// The window's own connection, living in the runner's thread: opened at the first batch as a copy
// of the main connection's settings, kept until the window hides, the main connection is opened
// again or changes, or the firm changes; its statements are kept prepared from batch to batch as
// long as it is. A kept connection that fails (a server that closed it while the window stood
// idle) is opened anew and the batch run again on it, once.
class TAnalysisWorker : public QObject {
  public:
    explicit TAnalysisWorker(const QString& name) : name_(name) {}

    // Returns one entry per job even when the connection cannot be opened, so a caller can index
    // the result by job. *error is written only on failure, so the caller must pass in an empty
    // string.
    QList<TSqlRows> Execute(const QString& main, const QString& key, const QList<TSqlJob>& jobs,
                            QString* error) {
        if (key != key_) Close();
        // An empty key_ means nothing is open, so fresh starts true and one failure is final. With
        // a kept connection the first pass has fresh false: a failure closes it, the second pass
        // opens a new one with fresh true, and a second failure is reported. So a batch runs at
        // most twice.
        for (bool fresh = key_.isEmpty();; fresh = true) {
            if (key_.isEmpty() && !Open(main, key, error)) return QList<TSqlRows>(jobs.size());
            QString failed;
            QList<TSqlRows> rows = kept_.Run(name_, jobs, &failed);
            if (failed.isEmpty()) return rows;
            // Closed after the final failure too, so the next batch starts on a new connection.
            Close();
            if (fresh) {
                if (error) *error = failed;
                return rows;
            }
        }
    }

    // Must run in the worker's thread, because Qt lets a connection be used only by the thread
    // that created it. A repeated call finds key_ empty and stops after clearing the statements.
    void Close() {
        kept_.Clear();  // before the connection they were prepared on
        if (key_.isEmpty()) return;
        key_.clear();
        // The handle is a temporary that dies with this statement; a copy still alive at
        // removeDatabase would make Qt warn that the connection is in use. The false keeps a
        // closed connection from being opened just to be closed.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }

  private:
    bool Open(const QString& main, const QString& key, QString* error) {
        {
            // The overload that takes a connection name is the one Qt offers for cloning from
            // another thread. The block around db and q ends their lives before Open returns.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(main, name_);
            if (!db.open()) {
                if (error) *error = db.lastError().text();
                // Lets go of the handle first, since removeDatabase expects no copy of the
                // connection to be left.
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name_);
                return false;
            }
            QSqlQuery q(db);
            if (db.driverName() == "QMYSQL") q.exec("SET NAMES utf8mb4");
            // An analysis only reads.
            if (db.driverName() == "QSQLITE") q.exec("PRAGMA query_only = 1");
            // SQLite keeps custom functions per connection, so those registered on the main
            // connection do not exist on this copy.
            InstallSqliteFunctions(db);
        }
        // Set only once the connection is open: Execute and Close both take a non-empty key_ as
        // the sign that there is one.
        key_ = key;
        return true;
    }

    QString name_;
    QString key_;  // the main connection's settings the open connection copies ("" none open)
    TKeptStatements kept_;
};

namespace {

// What the worker's connection copies of the main one, with the main connection's generation (a
// new one when it was opened again or its schema changed) and the firm: when it changes, the
// worker reconnects and prepares its statements anew.
QString MainConnectionKey(const QSqlDatabase& db) {
    // The separator keeps neighbouring fields apart: without it "ab" and "c" would give the same
    // key as "a" and "bc". It also means the key is never empty, which the worker relies on, as an
    // empty key_ stands for no connection.
    return QStringList{db.driverName(), db.databaseName(), db.hostName(),
                       QString::number(db.port()), db.userName(), db.connectOptions(),
                       QString::number(ConnectionGeneration(0)), SessionFirmPrefix}
        .join(QChar(0x1F));
}

// Shared by all runners and guarding each one's inFlight_. A finished batch wakes every waiter,
// and each checks its own count again.
QMutex g_flightLock;
QWaitCondition g_flightDone;

}  // namespace

// Progress and Bprz become children of the parent widget, which also owns them; the window only
// has to place them in a layout. The thread and the worker have no parent and are deleted in the
// destructor.
TAnalysisRunner::TAnalysisRunner(QWidget* parent) : QObject(parent) {
    Progress = new QProgressBar(parent);
    Progress->setObjectName("AProg");
    Progress->setRange(0, 0);  // busy: the engines tell nothing of their progress
    Progress->hide();
    Bprz = new QPushButton("Przerwij", parent);
    Bprz->setObjectName("Bprz");
    Bprz->setAutoDefault(false);
    Bprz->hide();
    connect(Bprz, &QPushButton::clicked, this, [this] { Cancel(); });
    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    connect(delay_, &QTimer::timeout, this, [this] {
        if (!busy_) return;
        Progress->show();
        Bprz->show();
    });
    thread_ = new QThread;
    thread_->setObjectName("trovela-analysis");
    // The runner's address in hexadecimal keeps the connection names of runners alive at the same
    // time apart, as Qt's connection names are shared by the whole process.
    worker_ = new TAnalysisWorker(
        QString("trovela-analysis-%1").arg(quintptr(this), 0, 16));
    // From here on, calls queued to the worker run in thread_'s event loop. An object with a
    // parent could not be moved.
    worker_->moveToThread(thread_);
    thread_->start();
    if (parent) parent->installEventFilter(this);
}

TAnalysisRunner::~TAnalysisRunner() {
    // Waits for the running batch, then closes the connection in its own thread.
    TAnalysisWorker* w = worker_;
    // The worker takes its queue in order, so batches posted earlier are dealt with before Close.
    // The event loop must still be running here, which is why quit() comes after. Results posted
    // back to this runner but not yet delivered are discarded with it, so their callbacks are not
    // called.
    QMetaObject::invokeMethod(w, [w] { w->Close(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    // Deleted only after the thread has ended, when nothing can be running in the worker any more.
    delete worker_;
    delete thread_;
}

// Only watches the event: the base class returns false, so the window still handles its own
// hiding.
bool TAnalysisRunner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Hide) Release();
    return QObject::eventFilter(watched, event);
}

void TAnalysisRunner::Release() {
    TAnalysisWorker* w = worker_;
    // Queued rather than blocking, so hiding the window does not wait for a running batch. If the
    // window is shown again, the next Run finds no connection and opens one.
    QMetaObject::invokeMethod(w, [w] { w->Close(); }, Qt::QueuedConnection);
}

// The callback may be called before Run returns, when the batch runs on the main connection, or
// later from the event loop. Callers must be ready for both.
void TAnalysisRunner::Run(QList<TSqlJob> jobs, Done done) {
    if (Log) *Log << jobs;
    for (TSqlJob& j : jobs) j.sql = RewriteTopClause(j.sql);
    busy_ = true;
    if (ProgressDelayMs >= 0) delay_->start(ProgressDelayMs);
    // Each Run takes a new number. If batch 1 is running when batch 2 is sent, serial_ is 2, and
    // the rows of batch 1 are dropped on arrival because 1 is not 2.
    const quint64 serial = ++serial_;
    latest_ = serial;
    const QSqlDatabase db = DbOfTag(0);
    if (!TBackgroundQueries::CanRunInBackground()) {
        QString error;
        const QList<TSqlRows> rows = RunSqlJobs(db.connectionName(), jobs, &error);
        // Comes before done, because done may start another Run, whose busy state would otherwise
        // be wiped out here.
        Finish();
        done(rows, error);
        return;
    }
    ++pending_;
    {
        // Counted before the batch is posted, so WaitForIdle cannot see zero while one is still
        // queued.
        QMutexLocker lock(&g_flightLock);
        ++inFlight_;
    }
    TAnalysisWorker* w = worker_;
    // The connection's name and key are read here, in the window's thread, and handed over as
    // plain strings, so the worker need not ask the main connection for its settings or
    // generation.
    QMetaObject::invokeMethod(
        w,
        [this, w, main = db.connectionName(), key = MainConnectionKey(db), jobs = std::move(jobs),
         serial, done = std::move(done)] {
            QString error;
            // The rows of an earlier result still being freed are freed first: freed while this
            // batch's rows are made, they held the allocator's lock against the reading.
            WaitForOffScreenFrees();
            // A batch cancelled or superseded before its turn is not run.
            const QList<TSqlRows> rows = serial == latest_.load()
                                             ? w->Execute(main, key, jobs, &error)
                                             : QList<TSqlRows>(jobs.size());
            QMetaObject::invokeMethod(
                this,
                [this, rows, error, serial, done]() mutable {
                    // Lowered for a dropped batch too, or WaitForIdle would never end. Only the
                    // window's thread touches pending_, so it needs no lock.
                    --pending_;
                    if (serial == serial_) {  // else cancelled or superseded
                        Finish();
                        done(rows, error);
                    }
                    // The rows the window did not keep are freed off the screen's thread.
                    FreeOffScreen([rows = std::move(rows)] {});
                },
                Qt::QueuedConnection);
            // Lowered only after the result has been posted: when WaitForIdle sees zero, the call
            // carrying the rows is already in the queue for it to deliver.
            QMutexLocker lock(&g_flightLock);
            --inFlight_;
            g_flightDone.wakeAll();
        },
        Qt::QueuedConnection);
}

// Does not interrupt a statement already running: the worker finishes it, and a later batch waits
// its turn behind it. A batch not yet started is skipped because latest_ no longer matches. The
// callback of a cancelled batch is not called.
void TAnalysisRunner::Cancel() {
    if (!busy_) return;
    ++cancelled_;
    latest_ = ++serial_;  // the running batch's rows are dropped on arrival
    Finish();
}

void TAnalysisRunner::Finish() {
    busy_ = false;
    // Stopping the timer keeps the bar from flashing up for a batch that ended before the delay.
    delay_->stop();
    Progress->hide();
    Bprz->hide();
}

// Blocks the calling thread. The outer loop is needed because a delivered callback may call Run
// again and raise pending_.
void TAnalysisRunner::WaitForIdle() {
    while (pending_ > 0) {
        {
            QMutexLocker lock(&g_flightLock);
            while (inFlight_ > 0) g_flightDone.wait(&g_flightLock);
        }
        // Delivers the results posted to this runner without running the rest of the event loop.
        QCoreApplication::sendPostedEvents(this);
    }
}

// ---- Window ----------------------------------------------------------------------------------------

TAnalysisWindow::TAnalysisWindow(const QString& caption, const QString& heading, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    resize(1100, 700);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // The heading is escaped because it sits inside markup: a "<" in it would otherwise be read as
    // a tag.
    Lh = new QLabel("<b>" + heading.toHtmlEscaped() + "</b>", this);
    Lh->setObjectName("Lh");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    // Without this, Enter pressed in a filter field could press the button and close the dialog.
    Bkon->setAutoDefault(false);
    // Rejecting hides the dialog, and the hide event in turn makes the runner close its
    // connection.
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(Lh, 1);
    top->addWidget(Bkon);
    outer->addLayout(top);
    auto* body = new QHBoxLayout;
    Left = new QVBoxLayout;
    PanF = new QGroupBox(" Filtrowanie", this);
    PanF->setObjectName("PanF");
    Filters = new QVBoxLayout(PanF);
    Left->addWidget(PanF);
    PanO = new QGroupBox(" Operacje", this);
    PanO->setObjectName("PanO");
    auto* ol = new QVBoxLayout(PanO);
    PanOp = new TLinkLabel(PanO);
    PanOp->setObjectName("PanOp");
    ol->addWidget(PanOp);
    // Goes through a lambda so that the virtual OperationClick of the derived window is the one
    // called.
    connect(PanOp, &TLinkLabel::LinkClicked, this, [this](const QString& c) { OperationClick(c); });
    Left->addWidget(PanO);
    // Takes up the spare height and so holds the panels at the top. A widget later appended to
    // Left lands below this stretch; one meant to sit with the panels has to be inserted before
    // it.
    Left->addStretch(1);
    // The filters scroll when the window is lower than they are.
    auto* leftArea = PanLeft = new QScrollArea(this);
    leftArea->setObjectName("PanLeft");
    leftArea->setWidgetResizable(true);
    leftArea->setFrameShape(QFrame::NoFrame);
    leftArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* leftWidget = new QWidget(leftArea);
    leftWidget->setLayout(Left);
    leftArea->setWidget(leftWidget);
    body->addWidget(leftArea);
    Main = new QVBoxLayout;
    SG = new TAnalysisTable(this);
    SG->setObjectName("SG");
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->verticalHeader()->hide();
    Main->addWidget(SG, 1);
    Runner = new TAnalysisRunner(this);
    auto* prog = new QHBoxLayout;
    prog->addWidget(Runner->Progress, 1);
    prog->addWidget(Runner->Bprz);
    Main->addLayout(prog);
    body->addLayout(Main, 1);
    outer->addLayout(body, 1);
}

// An empty label adds the widget alone, for filters that carry their own text, such as a check
// box.
void TAnalysisWindow::AddFilterRow(const QString& label, QWidget* widget) {
    if (!label.isEmpty()) Filters->addWidget(new QLabel(label, PanF));
    widget->setParent(PanF);
    Filters->addWidget(widget);
}

QDateEdit* TAnalysisWindow::NewDate(const char* name, const QString& format) {
    auto* d = new QDateEdit(QDate::currentDate(), PanF);
    d->setObjectName(name);
    d->setDisplayFormat(format);
    d->setCalendarPopup(true);
    return d;
}

// Replaces the whole panel text, so each call must pass the complete list of links.
void TAnalysisWindow::SetOperations(const QList<std::pair<QString, QString>>& links) {
    QStringList html;
    for (const auto& [code, text] : links) html << HtmlLink(code, text);
    PanOp->setText(html.join("<br>"));
}

void TAnalysisWindow::showEvent(QShowEvent* event) {
    // As wide as the widest filter, so that the column scrolls only up and down.
    const int bar = PanLeft->verticalScrollBar()->sizeHint().width();
    // Measured on showing, when filters added after the base constructor are in place. Room for
    // the scroll bar is always included: filters 200 wide and a bar of 15 give 200 + 15 + 4 = 219.
    PanLeft->setMinimumWidth(PanLeft->widget()->minimumSizeHint().width() + bar + 4);
    QDialog::showEvent(event);
}

void TAnalysisWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- The grid -------------------------------------------------------------------------------------

namespace {

// The rows' model with what the analyses mark on single cells: a background and a tool tip.
class TMarkedCellsModel : public TFormattedRowModel {
  public:
    using TFormattedRowModel::TFormattedRowModel;

    // Packs the row into the upper 32 bits and the column into the lower: row 2, column 3 gives 2
    // * 4294967296 + 3 = 8589934595. Going through quint32 keeps a negative column's sign from
    // spilling into the row's half.
    static quint64 Key(int row, int column) {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }
    QHash<quint64, QColor> backgrounds;
    QHash<quint64, QString> tips;
    QHash<int, QColor> filled;  // column -> the background of its cells with a text

    // For a background the cell's own mark wins, then the colour of a filled column if the cell
    // has a text, then whatever the base model gives, the row's colour included.
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && role == Qt::BackgroundRole) {
            const auto it = backgrounds.constFind(Key(index.row(), index.column()));
            if (it != backgrounds.constEnd()) return *it;
            const auto f = filled.constFind(index.column());
            if (f != filled.constEnd() && !Text(index.row(), index.column()).isEmpty()) return *f;
        }
        if (index.isValid() && role == Qt::ToolTipRole) {
            const auto it = tips.constFind(Key(index.row(), index.column()));
            // A cell without a tip of its own answers with nothing, so a tool tip from the base
            // model is not used.
            return it == tips.constEnd() ? QVariant() : QVariant(*it);
        }
        return TFormattedRowModel::data(index, role);
    }
    // The rows numbered from 1 in the side header, as the table widget numbers them.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
        return TFormattedRowModel::headerData(section, orientation, role);
    }
    void CellChanged(int row, int column) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
};

// The cast holds because the table's constructor makes model_ a TMarkedCellsModel and nothing
// replaces it. The header knows only the base class.
TMarkedCellsModel* Marks(TFormattedRowModel* model) { return static_cast<TMarkedCellsModel*>(model); }

}  // namespace

TAnalysisTable::TAnalysisTable(QWidget* parent) : QTableView(parent) {
    model_ = new TMarkedCellsModel(this);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
}

int TAnalysisTable::rowCount() const { return model_->rowCount(); }
int TAnalysisTable::columnCount() const { return model_->columnCount(); }

// Hands the model a row count and a way to read a cell. In stored mode the function reads rows_
// live, so a changed text needs no new Publish, but a changed number of rows does. A row shorter
// than the header reads as empty at its end.
void TAnalysisTable::Publish() {
    if (cells_)
        model_->SetRows(count_, cells_);
    else
        model_->SetRows(int(rows_.size()), [this](int r, int c) { return rows_[r].value(c); });
}

// Makes every cell's text once, so the first edit of a grid filled through SetCells costs a full
// pass; later calls return at once.
void TAnalysisTable::Keep() {
    if (!cells_) return;
    QList<QStringList> rows;
    rows.reserve(count_);
    const int columns = columnCount();
    for (int r = 0; r < count_; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) cells << cells_(r, c);
        rows << cells;
    }
    // Cleared before Publish, which chooses the mode by whether cells_ is set.
    cells_ = nullptr;
    lines_ = nullptr;
    count_ = 0;
    rows_ = std::move(rows);
    Publish();
}

void TAnalysisTable::setRowCount(int rows) {
    rows = std::max(0, rows);
    // Comes before the comparison, since rows_ is empty while the texts are made on request.
    Keep();
    if (rows == rows_.size()) return;
    rows_.resize(rows);
    Publish();
}

void TAnalysisTable::setCurrentCell(int row, int column) {
    setCurrentIndex(model_->index(row, column));
}

// The row and column are -1 when there is no current or previous cell, as with any invalid index.
void TAnalysisTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
}

void TAnalysisTable::SetTitles(const QStringList& titles) { model_->SetTitles(titles); }
void TAnalysisTable::SetTitle(int column, const QString& title) { model_->SetTitle(column, title); }
QString TAnalysisTable::Title(int column) const { return model_->Title(column); }

void TAnalysisTable::SetRows(QList<QStringList> rows, int rightFrom) {
    cells_ = nullptr;
    lines_ = nullptr;
    count_ = 0;
    // Drops the marks of the old rows, so colours and tips have to be set after the new rows are
    // in.
    Reset(rightFrom);
    // The current cell stays where it was, as the table widget keeps it, without a signal.
    const QModelIndex was = currentIndex();
    rows_ = std::move(rows);
    Publish();
    if (was.isValid() && was.row() < rowCount()) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(model_->index(was.row(), was.column()));
    }
    // The new rows laid out at once: the grid's next paint shows them with their scroll range,
    // and no second paint follows when the view's own deferred layout comes.
    doItemsLayout();
}

// The functions are kept and called whenever a cell is painted or read, so whatever they refer to
// must live as long as the grid shows these rows.
void TAnalysisTable::SetCells(int count, TCellText text, std::function<int(int)> lines,
                              int rightFrom) {
    Reset(rightFrom);
    const QModelIndex was = currentIndex();
    rows_.clear();
    count_ = std::max(0, count);
    cells_ = std::move(text);
    lines_ = std::move(lines);
    Publish();
    if (was.isValid() && was.row() < rowCount()) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(model_->index(was.row(), was.column()));
    }
    doItemsLayout();  // as SetRows
}

// With rightFrom 2 and four columns, 0 and 1 go left, 2 and 3 right. This overwrites alignments
// set through SetColumnAlignment, so those must be set again after each filling. The filled-column
// colours are left alone.
void TAnalysisTable::Reset(int rightFrom) {
    TMarkedCellsModel* m = Marks(model_);
    m->backgrounds.clear();
    m->tips.clear();
    model_->Clear();  // with the rows' backgrounds
    for (int c = 0; c < columnCount(); ++c)
        model_->SetColumnAlignment(c, c >= rightFrom ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
}

// A position outside the grid gives an empty text instead of failing. In stored mode value()
// itself covers a column beyond the row's end.
QString TAnalysisTable::Text(int row, int column) const {
    if (cells_)
        return row >= 0 && row < count_ && column >= 0 && column < columnCount()
                   ? cells_(row, column)
                   : QString();
    return row >= 0 && row < rows_.size() && column >= 0 ? rows_[row].value(column) : QString();
}

// "a\nb\nc" has two line breaks and so counts as 3 lines. Without a lines_ function every text of
// the row is made just to be counted; a row out of range counts as 1.
int TAnalysisTable::Lines(int row) const {
    if (cells_ && lines_) return row >= 0 && row < count_ ? std::max(1, lines_(row)) : 1;
    int lines = 1;
    for (int c = 0; c < columnCount(); ++c)
        lines = std::max(lines, int(Text(row, c).count(QChar('\n'))) + 1);
    return lines;
}

void TAnalysisTable::SetText(int row, int column, const QString& text) {
    // A text made on request cannot be overwritten, so the rows are turned into stored ones first.
    Keep();
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columnCount()) return;
    // A short row is filled up to the column: a row of one text written at column 3 grows to four
    // entries.
    QStringList& cells = rows_[row];
    while (cells.size() <= column) cells << QString();
    cells[column] = text;
    Marks(model_)->CellChanged(row, column);
}

void TAnalysisTable::SetColumnAlignment(int column, Qt::Alignment alignment) {
    model_->SetColumnAlignment(column, alignment);
}

void TAnalysisTable::SetRowBackground(int row, const QColor& colour) {
    if (row >= 0 && row < RowsMade()) model_->SetRowBackground(row, colour);
}

void TAnalysisTable::SetCellBackground(int row, int column, const QColor& colour) {
    if (row < 0 || row >= RowsMade() || column < 0 || column >= columnCount()) return;
    TMarkedCellsModel* m = Marks(model_);
    if (colour.isValid())
        m->backgrounds.insert(TMarkedCellsModel::Key(row, column), colour);
    else
        m->backgrounds.remove(TMarkedCellsModel::Key(row, column));
    m->CellChanged(row, column);
}

// Sends no change signal per cell; the single viewport update at the end repaints them together.
// Pairs outside the grid are skipped.
void TAnalysisTable::SetCellBackgrounds(const QList<std::pair<int, int>>& cells,
                                        const QColor& colour) {
    TMarkedCellsModel* m = Marks(model_);
    const int rows = RowsMade(), columns = columnCount();
    for (const auto& [row, column] : cells) {
        if (row < 0 || row >= rows || column < 0 || column >= columns) continue;
        if (colour.isValid())
            m->backgrounds.insert(TMarkedCellsModel::Key(row, column), colour);
        else
            m->backgrounds.remove(TMarkedCellsModel::Key(row, column));
    }
    viewport()->update();
}

// Gives the colour the cell really shows, including one from a filled column or the base model,
// and an invalid colour when there is none.
QColor TAnalysisTable::CellBackground(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::BackgroundRole).value<QColor>();
}

void TAnalysisTable::SetFilledCellBackground(int column, const QColor& colour) {
    Marks(model_)->filled.insert(column, colour);
    viewport()->update();
}

void TAnalysisTable::SetCellToolTip(int row, int column, const QString& tip) {
    if (row < 0 || row >= RowsMade() || column < 0 || column >= columnCount()) return;
    // No change signal is needed: the view asks for the tip when the mouse rests on the cell.
    Marks(model_)->tips.insert(TMarkedCellsModel::Key(row, column), tip);
}

// ---- Grids -----------------------------------------------------------------------------------------

void SetGridHeader(TAnalysisTable* grid, const QStringList& titles, const QList<int>& widths) {
    // The titles go first, as hiding and sizing work only on columns the model already has.
    grid->SetTitles(titles);
    for (int c = 0; c < titles.size(); ++c) {
        // Columns without a width get 100: widths {80, 0} for three titles give 80, hidden and
        // 100.
        const int w = c < widths.size() ? widths[c] : 100;
        grid->setColumnHidden(c, w == 0);
        if (w > 0) grid->setColumnWidth(c, w);
    }
}

void FillGrid(TAnalysisTable* grid, const QList<QStringList>& rows, int rightFrom) {
    grid->SetRows(rows, rightFrom);
}

void FillGrid(TAnalysisTable* grid, const TAnalysisGrid& rows, int rightFrom) {
    if (!rows.cell) return grid->SetRows(rows.rows, rightFrom);
    grid->SetCells(rows.count, rows.cell, rows.lines, rightFrom);
}

void FitRowsToText(TAnalysisTable* grid) {
    // Each row as high as its cell of the most lines: the lines are counted, not measured, so
    // that thousands of rows fit at once.
    const int line = grid->fontMetrics().lineSpacing();
    // The one-line height the grid was made with (the default changes below).
    if (!grid->property("oneLineRow").isValid())
        grid->setProperty("oneLineRow", grid->verticalHeader()->defaultSectionSize());
    // Read from the saved property so that repeated calls start from the same height; the current
    // default may already be that of a taller row.
    const int single = grid->property("oneLineRow").toInt();
    // With a single height of 24 and a line spacing of 15, three lines give 24 + 2 * 15 = 54.
    auto height = [&](int lines) { return lines <= 1 ? single : single + (lines - 1) * line; };
    QVector<int> lines(grid->rowCount(), 1);
    // Finds the commonest line count, which becomes the default height. With 900 rows of one line
    // and 100 of three, only the 100 are resized singly. On a tie either count may win, but the
    // heights come out the same.
    QHash<int, int> rowsOf;  // lines -> rows
    for (int r = 0; r < lines.size(); ++r) {
        lines[r] = grid->Lines(r);
        ++rowsOf[lines[r]];
    }
    int common = 1, most = -1;
    for (auto it = rowsOf.cbegin(); it != rowsOf.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    QHeaderView* header = grid->verticalHeader();
    // In a mode that sizes rows by itself the heights set below would not hold.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The default applies to every row at once; the other rows are set one by one.
    header->setDefaultSectionSize(height(common));
    for (int r = 0; r < lines.size(); ++r)
        if (lines[r] != common) header->resizeSection(r, height(lines[r]));
}

QString CellText(const TAnalysisTable* grid, int row, int column) { return grid->Text(row, column); }

void SetCell(TAnalysisTable* grid, int row, int column, const QString& text) {
    grid->SetText(row, column, text);
}

void PaintCell(TAnalysisTable* grid, int row, int column, const QColor& colour) {
    grid->SetCellBackground(row, column, colour);
}

void PaintCells(TAnalysisTable* grid, const QList<std::pair<int, int>>& cells, const QColor& colour) {
    grid->SetCellBackgrounds(cells, colour);
}

void PaintRow(TAnalysisTable* grid, int row, const QColor& colour) { grid->SetRowBackground(row, colour); }

bool ExportAnalysisGrid(TAnalysisTable* grid, const QString& fileName) {
    return ExportGridToExcel(grid, fileName, 1, 0, 0);
}

// Takes off what the grid adds for the eye: "1 250 %" becomes "1250" before it is read and
// rounded.
double ShownNumber(const QString& text) {
    QString t = text;
    t.remove(ThousandsSeparator).remove(' ').remove('%');
    return VariantRound2(t);
}

// ---- Periods ---------------------------------------------------------------------------------------

bool PresetPeriod(const QString& name, const QDate& today, QDate* from, QDate* to) {
    // The names must match exactly, Polish letters included, and from and to must not be null. On
    // 10 March "1 tydzień" gives 3 to 10 March and "W tym miesiącu" gives 1 to 31 March, so the
    // end may lie ahead of today. An unknown name leaves both dates untouched.
    if (name == "Dzisiaj") {
        *from = *to = today;
    } else if (name == "Wczoraj") {
        *from = *to = today.addDays(-1);
    } else if (name == "1 tydzień") {
        *from = today.addDays(-7);
        *to = today;
    } else if (name == "Ostatnie 30 dni") {
        *from = today.addDays(-30);
        *to = today;
    } else if (name == "W tym miesiącu") {
        *from = FirstDayOfMonth(today);
        *to = LastDayOfMonth(today);
    } else if (name == "W tym roku") {
        *from = FirstDayOfYear(today);
        *to = LastDayOfYear(today);
    } else if (name == "Od początku") {
        *from = QDate(2000, 1, 1);
        *to = LastDayOfYear(today);
    } else {
        return false;
    }
    return true;
}

QString StoredDate(const QDateEdit* edit) { return DateToStoredText(edit->date()); }

// ---- Charts ----------------------------------------------------------------------------------------

QChartView* NewBarChart(QWidget* parent, const char* name) {
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* series = new QBarSeries(chart);
    series->setName("Sprz");
    // SetBars and BarValues look for this series as the chart's first, so another one must not be
    // put before it.
    chart->addSeries(series);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setMinimumHeight(180);
    return view;
}

void SetBars(QChartView* view, const QString& title, const QStringList& labels,
             const QList<double>& values) {
    QChart* chart = view->chart();
    chart->setTitle(title);
    auto* series = qobject_cast<QBarSeries*>(chart->series().value(0));
    if (!series) return;
    // Also deletes the old bar sets, which the series owns.
    series->clear();
    for (QAbstractAxis* a : chart->axes()) {
        // removeAxis hands ownership back to the caller, hence the delete; otherwise every refill
        // would leave the old axes behind.
        chart->removeAxis(a);
        delete a;
    }
    // Without values the chart keeps its new title but has no bars and no axes, so BarLabels and
    // BarValues return empty lists.
    if (values.isEmpty()) return;
    auto* set = new QBarSet("Sprz");
    set->setColor(Qt::red);
    // Starting both at 0 keeps the zero line in view: 3, -2 and 5 give a range of -2 to 5, while
    // -4 and -1 give -4 to 0.
    double top = 0, bottom = 0;
    for (double v : values) {
        *set << v;
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    }
    series->append(set);
    auto* x = new QBarCategoryAxis(chart);
    x->append(labels);
    chart->addAxis(x, Qt::AlignTop);
    // An axis can be attached to a series only after it has been added to the chart.
    series->attachAxis(x);
    auto* y = new QValueAxis(chart);
    // When all values are 0 the range would have no height, so it becomes 0 to 1.
    y->setRange(bottom, top > bottom ? top : bottom + 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

QStringList BarLabels(const QChartView* view) {
    // The label axis stands at the top, which Qt counts as horizontal.
    for (QAbstractAxis* a : view->chart()->axes(Qt::Horizontal))
        if (auto* x = qobject_cast<QBarCategoryAxis*>(a)) return x->categories();
    return {};
}

QList<double> BarValues(const QChartView* view) {
    QList<double> out;
    auto* series = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
    if (!series || series->barSets().isEmpty()) return out;
    const QBarSet* set = series->barSets().first();
    for (int i = 0; i < set->count(); ++i) out << set->at(i);
    return out;
}

}  // namespace trovela
