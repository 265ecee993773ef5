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
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/GridExport.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"

namespace trovela {

// ---- Runner ----------------------------------------------------------------------------------------

// The window's own connection, living in the runner's thread: opened at the first batch as a copy
// of the main connection's settings, kept until the window hides or the main connection changes.
class TAnalysisWorker : public QObject {
  public:
    explicit TAnalysisWorker(const QString& name) : name_(name) {}

    QList<TSqlRows> Execute(const QString& main, const QString& key, const QList<TSqlJob>& jobs,
                            QString* error) {
        if (key != key_) Close();
        if (key_.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::cloneDatabase(main, name_);
                if (!db.open()) {
                    if (error) *error = db.lastError().text();
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase(name_);
                    return QList<TSqlRows>(jobs.size());
                }
                QSqlQuery q(db);
                if (db.driverName() == "QMYSQL") q.exec("SET NAMES utf8mb4");
                // An analysis only reads.
                if (db.driverName() == "QSQLITE") q.exec("PRAGMA query_only = 1");
            }
            key_ = key;
        }
        return RunSqlJobs(name_, jobs, error);
    }

    void Close() {
        if (key_.isEmpty()) return;
        key_.clear();
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }

  private:
    QString name_;
    QString key_;  // the main connection's settings the open connection copies ("" none open)
};

namespace {

// What the worker's connection copies of the main one: when it changes, the worker reconnects.
QString MainConnectionKey(const QSqlDatabase& db) {
    return QStringList{db.driverName(), db.databaseName(), db.hostName(),
                       QString::number(db.port()), db.userName(), db.connectOptions()}
        .join(QChar(0x1F));
}

QMutex g_flightLock;
QWaitCondition g_flightDone;

}  // namespace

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
    worker_ = new TAnalysisWorker(
        QString("trovela-analysis-%1").arg(quintptr(this), 0, 16));
    worker_->moveToThread(thread_);
    thread_->start();
    if (parent) parent->installEventFilter(this);
}

TAnalysisRunner::~TAnalysisRunner() {
    // Waits for the running batch, then closes the connection in its own thread.
    TAnalysisWorker* w = worker_;
    QMetaObject::invokeMethod(w, [w] { w->Close(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

bool TAnalysisRunner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Hide) Release();
    return QObject::eventFilter(watched, event);
}

void TAnalysisRunner::Release() {
    TAnalysisWorker* w = worker_;
    QMetaObject::invokeMethod(w, [w] { w->Close(); }, Qt::QueuedConnection);
}

void TAnalysisRunner::Run(QList<TSqlJob> jobs, Done done) {
    for (TSqlJob& j : jobs) j.sql = RewriteTopClause(j.sql);
    busy_ = true;
    if (ProgressDelayMs >= 0) delay_->start(ProgressDelayMs);
    const quint64 serial = ++serial_;
    const QSqlDatabase db = DbOfTag(0);
    if (!TBackgroundQueries::CanRunInBackground()) {
        QString error;
        const QList<TSqlRows> rows = RunSqlJobs(db.connectionName(), jobs, &error);
        Finish();
        done(rows, error);
        return;
    }
    ++pending_;
    {
        QMutexLocker lock(&g_flightLock);
        ++inFlight_;
    }
    TAnalysisWorker* w = worker_;
    QMetaObject::invokeMethod(
        w,
        [this, w, main = db.connectionName(), key = MainConnectionKey(db), jobs = std::move(jobs),
         serial, done = std::move(done)] {
            QString error;
            const QList<TSqlRows> rows = w->Execute(main, key, jobs, &error);
            QMetaObject::invokeMethod(
                this,
                [this, rows, error, serial, done] {
                    --pending_;
                    if (serial != serial_) return;  // cancelled or superseded
                    Finish();
                    done(rows, error);
                },
                Qt::QueuedConnection);
            QMutexLocker lock(&g_flightLock);
            --inFlight_;
            g_flightDone.wakeAll();
        },
        Qt::QueuedConnection);
}

void TAnalysisRunner::Cancel() {
    if (!busy_) return;
    ++cancelled_;
    ++serial_;  // the running batch's rows are dropped on arrival
    Finish();
}

void TAnalysisRunner::Finish() {
    busy_ = false;
    delay_->stop();
    Progress->hide();
    Bprz->hide();
}

void TAnalysisRunner::WaitForIdle() {
    while (pending_ > 0) {
        {
            QMutexLocker lock(&g_flightLock);
            while (inFlight_ > 0) g_flightDone.wait(&g_flightLock);
        }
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
    Lh = new QLabel("<b>" + heading.toHtmlEscaped() + "</b>", this);
    Lh->setObjectName("Lh");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bkon->setAutoDefault(false);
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
    connect(PanOp, &TLinkLabel::LinkClicked, this, [this](const QString& c) { OperationClick(c); });
    Left->addWidget(PanO);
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
    SG = new QTableWidget(this);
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

void TAnalysisWindow::SetOperations(const QList<std::pair<QString, QString>>& links) {
    QStringList html;
    for (const auto& [code, text] : links) html << HtmlLink(code, text);
    PanOp->setText(html.join("<br>"));
}

void TAnalysisWindow::showEvent(QShowEvent* event) {
    // As wide as the widest filter, so that the column scrolls only up and down.
    const int bar = PanLeft->verticalScrollBar()->sizeHint().width();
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

// ---- Grids -----------------------------------------------------------------------------------------

void SetGridHeader(QTableWidget* grid, const QStringList& titles, const QList<int>& widths) {
    grid->setColumnCount(titles.size());
    grid->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < titles.size(); ++c) {
        const int w = c < widths.size() ? widths[c] : 100;
        grid->setColumnHidden(c, w == 0);
        if (w > 0) grid->setColumnWidth(c, w);
    }
}

void FillGrid(QTableWidget* grid, const QList<QStringList>& rows, int rightFrom) {
    grid->setUpdatesEnabled(false);
    grid->clearContents();
    grid->setRowCount(rows.size());
    // The rows exist (the view knows their number): the items go in without a change signal
    // each, and the view is drawn once afterwards.
    QAbstractItemModel* model = grid->model();
    const bool blocked = model->blockSignals(true);
    const int columns = grid->columnCount();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < columns; ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            if (c >= rightFrom) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    model->blockSignals(blocked);
    grid->setUpdatesEnabled(true);
    grid->viewport()->update();
}

void FitRowsToText(QTableWidget* grid) {
    // Each row as high as its cell of the most lines: the lines are counted, not measured, so
    // that thousands of rows fit at once.
    const int line = grid->fontMetrics().lineSpacing();
    // The one-line height the grid was made with (the default changes below).
    if (!grid->property("oneLineRow").isValid())
        grid->setProperty("oneLineRow", grid->verticalHeader()->defaultSectionSize());
    const int single = grid->property("oneLineRow").toInt();
    auto height = [&](int lines) { return lines <= 1 ? single : single + (lines - 1) * line; };
    const int columns = grid->columnCount();
    QVector<int> lines(grid->rowCount(), 1);
    QHash<int, int> rowsOf;  // lines -> rows
    for (int r = 0; r < lines.size(); ++r) {
        for (int c = 0; c < columns; ++c)
            if (const QTableWidgetItem* item = grid->item(r, c))
                lines[r] = std::max(lines[r], int(item->text().count(QChar('\n'))) + 1);
        ++rowsOf[lines[r]];
    }
    int common = 1, most = -1;
    for (auto it = rowsOf.cbegin(); it != rowsOf.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    QHeaderView* header = grid->verticalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The default applies to every row at once; the other rows are set one by one.
    header->setDefaultSectionSize(height(common));
    for (int r = 0; r < lines.size(); ++r)
        if (lines[r] != common) header->resizeSection(r, height(lines[r]));
}

QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = grid->item(row, column)) {
        item->setText(text);
        return;
    }
    grid->setItem(row, column, new QTableWidgetItem(text));
}

void PaintCell(QTableWidget* grid, int row, int column, const QColor& colour) {
    if (!grid->item(row, column)) grid->setItem(row, column, new QTableWidgetItem);
    grid->item(row, column)->setBackground(colour);
}

void PaintRow(QTableWidget* grid, int row, const QColor& colour) {
    for (int c = 0; c < grid->columnCount(); ++c) PaintCell(grid, row, c, colour);
}

bool ExportAnalysisGrid(QTableWidget* grid, const QString& fileName) {
    return ExportGridToExcel(grid, fileName, 1, 0, 0);
}

double ShownNumber(const QString& text) {
    QString t = text;
    t.remove(ThousandsSeparator).remove(' ').remove('%');
    return VariantRound2(t);
}

// ---- Periods ---------------------------------------------------------------------------------------

bool PresetPeriod(const QString& name, const QDate& today, QDate* from, QDate* to) {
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
    series->clear();
    for (QAbstractAxis* a : chart->axes()) {
        chart->removeAxis(a);
        delete a;
    }
    if (values.isEmpty()) return;
    auto* set = new QBarSet("Sprz");
    set->setColor(Qt::red);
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
    series->attachAxis(x);
    auto* y = new QValueAxis(chart);
    y->setRange(bottom, top > bottom ? top : bottom + 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

QStringList BarLabels(const QChartView* view) {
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
