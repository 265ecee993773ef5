#pragma once
// The frame of the register windows: a maximised window with the title bar and its close button
// "   Zakończ", a left column with the filter panel " Filtrowanie" and the operations panel
// " Operacje" (links with short codes), and the register's grid, whose header is the title row.
// A register reads again every time it is shown and keeps its filters while the program runs.
#include <QDialog>
#include <QColor>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QVBoxLayout;

namespace trovela {

class TFormattedRowModel;
class TLinkLabel;

class TVatRegisterWindow : public QDialog {
    Q_OBJECT
  public:
    TVatRegisterWindow(const QString& caption, const QString& title, QWidget* parent = nullptr);

    QLabel* Ltyt = nullptr;
    QPushButton* Bkon = nullptr;
    QGroupBox* PanF = nullptr;
    QFormLayout* FilterForm = nullptr;
    QPushButton* Bflt = nullptr;
    QGroupBox* PanOpBox = nullptr;
    TLinkLabel* PanOp = nullptr;
    // The register's grid over its rows: the documents' cells are written as they are shown.
    QTableView* SG = nullptr;
    TFormattedRowModel* Rows = nullptr;

    // Reads the register again (the refresh button, the month buttons, every showing).
    virtual void BuildRegister() = 0;
    // A link of the operations panel.
    virtual void PanOpAnchorClick(const QString& code) = 0;
    void SBkonClick() { reject(); }

    // The text of a grid cell ("" when empty), a column's title, the number of rows and the
    // current row (-1 none), for callers and tests.
    QString Cell(int row, int column) const;
    QString Title(int column) const;
    int RowCount() const;
    int CurrentRow() const;
    void SetCurrentRow(int row);

  protected:
    void showEvent(QShowEvent* e) override;
    virtual void FormShow() { BuildRegister(); }

    // The grid's columns: titles (lines joined by "\r") and widths (0 hides the column).
    void SetColumns(const QStringList& titles, const QList<int>& widths);
    void SetColumnWidth(int column, int width);
    void SetTitle(int column, const QString& title);
    void AlignColumnsRight(const QList<int>& columns);
    // Empties the grid to no rows.
    void ClearRows();
    // The rows of a reading, before any added row: their number, the text of a cell (asked when
    // it is shown) and the most lines a cell of theirs takes.
    void SetRows(int count, std::function<QString(int row, int column)> text, int lines);
    // The rows of a reading given as their texts ("\r" breaks a line), before any added row, in one
    // step: as if each were added; the right-aligned columns.
    void SetRowTexts(QVector<QStringList> rows, const QList<int>& rightColumns);
    // The same by the text of a cell, asked when the cell is shown, and the lines each row takes.
    void SetRowCells(int count, std::function<QString(int row, int column)> text,
                     const std::function<int(int row)>& lines, const QList<int>& rightColumns);
    // The same by the texts of a row, made when a cell of it is shown (the row last made is kept
    // for its other cells).
    void SetRowsOfTexts(int count, std::function<QStringList(int row)> texts, const std::function<int(int row)>& lines,
                        const QList<int>& rightColumns);
    // The lines a text takes ("\r" and "\n" break them).
    static int LinesOf(const QString& text);
    // Appends a row with the texts ("\r" breaks a line); the right-aligned columns.
    int AddRow(const QStringList& texts, const QList<int>& rightColumns = {});
    // The row as the total row: on the highlight colour (or the one given).
    void MarkTotalRow(int row, const QColor& colour = {});
    // Sizes the rows to their cells.
    void FitRows();

    int maxLines_ = 1;
    QVBoxLayout* leftColumn_ = nullptr;
    QVBoxLayout* mainColumn_ = nullptr;

    // Widgets of the filter panel.
    QDateEdit* AddDate(const QString& label, const char* name, const QString& format = "dd MMM yyyy");
    QComboBox* AddCombo(const QString& label, const char* name);
    void AddFilterButton(const QString& text = "Filtruj");
    void SetOperations(const QString& html);
};

// The symbols of the registers (dictionary entries "RF") whose kind occurs in the kinds text
// ("VAT$VRR$..."), in dictionary order.
QStringList RegisterSymbolsOfKinds(const QString& kinds);

// The first and the last day of the month of a date; a month back or forward.
void SetMonthPeriod(QDateEdit* month, QDateEdit* from, QDateEdit* to);

}  // namespace trovela
