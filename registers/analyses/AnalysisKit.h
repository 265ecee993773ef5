#pragma once
// What every analysis window shares: the layout (heading and close button on top, the filter
// and operations panels on the left, the grid), the grid helpers, the period presets, the bar
// chart, and the runner that sends a window's grouped statements to a connection of their own
// and shows a progress bar with "Przerwij" once they take longer than a second.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

#include "shell/DesktopQueries.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QThread;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;

namespace trovela {

class TLinkLabel;
class TFormattedRowModel;
struct TAnalysisGrid;

// ---- Statements off the window's thread -----------------------------------------------------------

class TAnalysisWorker;

// Runs one window's statement batches on a connection of the window's own in a thread of its
// own; while a batch runs longer than ProgressDelayMs the progress bar and the cancel button show.
// "Przerwij" drops the running batch: its rows never reach the window, which keeps what it showed.
// The connection is opened at the window's first batch and kept while the window is shown (a
// fresh connection reads the schema and starts with an empty page cache at every click), with the
// batches' statements kept prepared on it; it is closed when the window hides and opened again
// when the main connection is opened again or points elsewhere, when the firm changes, and when a
// batch fails on it (then run again once on the new one). A database that only the main
// connection sees runs the batches at once on the main connection.
class TAnalysisRunner : public QObject {
    Q_OBJECT
  public:
    explicit TAnalysisRunner(QWidget* parent);
    ~TAnalysisRunner() override;

    QProgressBar* Progress = nullptr;
    QPushButton* Bprz = nullptr;  // "Przerwij"
    int ProgressDelayMs = 1000;  // below 0: never shown

    using Done = std::function<void(const QList<TSqlRows>&, const QString& error)>;
    // Runs the statements (their TOP clauses rewritten for the engine) and hands their rows to
    // done on the window's thread, unless cancelled or superseded by a later Run.
    void Run(QList<TSqlJob> jobs, Done done);
    void Cancel();
    bool Busy() const { return busy_; }
    // Waits for the running batch (tests and the benchmarks).
    void WaitForIdle();
    // The number of batches cancelled so far.
    int Cancelled() const { return cancelled_; }
    // When set, every batch's statements are added to it as Run is given them (the benchmarks
    // run a click's statements bare).
    QList<TSqlJob>* Log = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Finish();
    // Closes the worker's connection (the window hid).
    void Release();
    QThread* thread_ = nullptr;
    TAnalysisWorker* worker_ = nullptr;
    QTimer* delay_ = nullptr;
    bool busy_ = false;
    int cancelled_ = 0;
    quint64 serial_ = 0;  // the latest batch; the rows of an older one are dropped
    std::atomic<quint64> latest_{0};  // serial_ as the worker's thread reads it
    int pending_ = 0;     // batches sent whose rows have not come back yet
    int inFlight_ = 0;    // batches the worker has not finished (under the runners' lock)
};

// ---- The grid -------------------------------------------------------------------------------------

// A grid of texts the window has made: the view asks its model only for the cells it shows, so a
// grid of thousands of rows costs one pass over its rows, not an item per cell. The names follow
// the table widget's where they do the same.
class TAnalysisTable : public QTableView {
    Q_OBJECT
  public:
    explicit TAnalysisTable(QWidget* parent = nullptr);

    int rowCount() const;
    int columnCount() const;
    // Rows added empty or cut off at the end.
    void setRowCount(int rows);
    void setCurrentCell(int row, int column);
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }

    void SetTitles(const QStringList& titles);
    void SetTitle(int column, const QString& title);
    QString Title(int column) const;
    // Every row at once; the columns from rightFrom on aligned right (the marks of the cells go).
    void SetRows(QList<QStringList> rows, int rightFrom);
    // Rows whose texts are made when a cell is shown or read: their number, the text of a cell
    // and the lines of a row's highest cell (null: counted in the texts); as SetRows otherwise.
    using TCellText = std::function<QString(int row, int column)>;
    void SetCells(int count, TCellText text, std::function<int(int row)> lines, int rightFrom);
    QString Text(int row, int column) const;
    // The lines of the row's highest cell (its texts' line breaks counted).
    int Lines(int row) const;
    void SetText(int row, int column, const QString& text);
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    // The background of a whole row, or of one cell over it; an invalid colour takes it off.
    void SetRowBackground(int row, const QColor& colour);
    void SetCellBackground(int row, int column, const QColor& colour);
    // The background of many cells (row, column) at once, the grid repainted once.
    void SetCellBackgrounds(const QList<std::pair<int, int>>& cells, const QColor& colour);
    QColor CellBackground(int row, int column) const;
    // The background of every cell of the column that has a text (kept over new rows).
    void SetFilledCellBackground(int column, const QColor& colour);
    void SetCellToolTip(int row, int column, const QString& tip);

  signals:
    void currentCellChanged(int row, int column, int previousRow, int previousColumn);
    void cellDoubleClicked(int row, int column);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void Publish();
    void Reset(int rightFrom);
    // The rows made when asked turned into texts kept (before a cell or the count changes).
    void Keep();
    int RowsMade() const { return cells_ ? count_ : int(rows_.size()); }
    TFormattedRowModel* model_ = nullptr;
    QList<QStringList> rows_;
    int count_ = 0;  // the rows made when asked (with cells_)
    TCellText cells_;
    std::function<int(int)> lines_;
};

// ---- The window ------------------------------------------------------------------------------

class TAnalysisWindow : public QDialog {
    Q_OBJECT
  public:
    TAnalysisWindow(const QString& caption, const QString& heading, QWidget* parent = nullptr);

    QLabel* Lh = nullptr;
    QPushButton* Bkon = nullptr;   // "   Zakończ"
    QGroupBox* PanF = nullptr;     // " Filtrowanie"
    QVBoxLayout* Filters = nullptr;
    QGroupBox* PanO = nullptr;     // " Operacje"
    TLinkLabel* PanOp = nullptr;   // links with operation codes
    QVBoxLayout* Left = nullptr;   // the left column (more panels go here)
    QVBoxLayout* Main = nullptr;   // the grid's column
    TAnalysisTable* SG = nullptr;
    TAnalysisRunner* Runner = nullptr;

    // Adds a labelled widget to the filter panel.
    template <class W>
    W* AddFilter(const QString& label, W* widget) {
        AddFilterRow(label, widget);
        return widget;
    }
    void AddFilterRow(const QString& label, QWidget* widget);
    QDateEdit* NewDate(const char* name, const QString& format = "dd MMM yyyy");
    // The operations panel's links (code, text).
    void SetOperations(const QList<std::pair<QString, QString>>& links);
    virtual void OperationClick(const QString& code) {}

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QScrollArea* PanLeft = nullptr;
};

// ---- Grids -----------------------------------------------------------------------------------------

// The header of a grid: titles and widths (0 hides the column).
void SetGridHeader(TAnalysisTable* grid, const QStringList& titles, const QList<int>& widths);
// The grid cut to its header and the given rows of texts; columns from rightFrom on aligned right.
void FillGrid(TAnalysisTable* grid, const QList<QStringList>& rows, int rightFrom);
// The grid's rows as an analysis made them (at once or when shown).
void FillGrid(TAnalysisTable* grid, const TAnalysisGrid& rows, int rightFrom);
// Each row as high as the cell of the most lines in it (the texts' line breaks counted).
void FitRowsToText(TAnalysisTable* grid);
// The cell's text ("" when empty).
QString CellText(const TAnalysisTable* grid, int row, int column);
void SetCell(TAnalysisTable* grid, int row, int column, const QString& text);
// The background of every cell of the row, or of one cell.
void PaintRow(TAnalysisTable* grid, int row, const QColor& colour);
void PaintCell(TAnalysisTable* grid, int row, int column, const QColor& colour);
void PaintCells(TAnalysisTable* grid, const QList<std::pair<int, int>>& cells, const QColor& colour);
// The grid written to the .xlsx the user picks (the shared export): header row and every row.
bool ExportAnalysisGrid(TAnalysisTable* grid, const QString& fileName);
// A cell's text read back as a number, the thousands separators ignored (0 for a text).
double ShownNumber(const QString& text);

// ---- Periods ---------------------------------------------------------------------------------------

// The presets by their names: "Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni",
// "W tym miesiącu", "W tym roku", "Od początku". False for an unknown name.
bool PresetPeriod(const QString& name, const QDate& today, QDate* from, QDate* to);
QString StoredDate(const QDateEdit* edit);

// ---- Charts ----------------------------------------------------------------------------------------

// A bar chart of one red series "Sprz" without legend.
QChartView* NewBarChart(QWidget* parent, const char* name);
void SetBars(QChartView* chart, const QString& title, const QStringList& labels,
             const QList<double>& values);
// The bars as set (for tests): labels and values.
QStringList BarLabels(const QChartView* chart);
QList<double> BarValues(const QChartView* chart);

}  // namespace trovela
