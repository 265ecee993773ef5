#pragma once
// The frame shared by the two stock and turnover windows (weighted average TFobrotCW, FIFO
// TFobrot): the warehouse and closing date bar, the goods list with its search box and mode, and
// the pager of result grids. The windows add their pages and computations.
#include <QDialog>
#include <QList>

#include "goods/StockReplay.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QVBoxLayout;

namespace trovela {

class TStockViewForm : public QDialog {
    Q_OBJECT

public:
    explicit TStockViewForm(const QString& caption, const QString& header, QWidget* parent = nullptr);

    // Re-reads the goods list: live goods, the search text by code (begins) or name (contains),
    // the chosen warehouse with several warehouses, ordered by the search field.
    void LoadGoodsList();
    // The filter of the list and the lines as the bar and the search box set it.
    StockListFilter Filter() const;
    // The card of the goods list's current row; an empty one without a row.
    StockCard CurrentCard() const;
    const QList<StockCard>& ListedCards() const { return cards_; }

    QLabel* Lh = nullptr;
    QComboBox* CBm = nullptr;
    QDateEdit* DTdo = nullptr;
    QPushButton* Bkon = nullptr;
    QLineEdit* Eszp = nullptr;
    QComboBox* CBidx = nullptr;
    QTableView* DBG2 = nullptr;
    // The goods list's row as the user selects it (-1 for none).
    int CurrentRow() const;
    void SelectRow(int row, bool quietly = false);
    QTabWidget* PageC = nullptr;
    // When the figures shown were computed, and of how many listed items.
    QLabel* Lobl = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The computation of the current goods row (one-item page).
    virtual void ShowCurrentItem() = 0;
    // A page with a bar of buttons above its grid; answers the bar's layout.
    QTableWidget* AddGridPage(const QString& caption, QWidget** bar);
    // Exports the grid as the file name stem + "_" + the date as "yyyy_MM_dd".
    void ExportGrid(QTableWidget* grid, const QString& stem);
    // Tells in Lobl that the list's figures were computed now.
    void MarkComputed();
    QVBoxLayout* leftColumn_ = nullptr;

private:
    QList<StockCard> cards_;
    bool quiet_ = false;
};

// The notices of the stock windows when there is nothing to work on.
inline constexpr char NoListedGoodsText[] = "Brak towarów na liście";
inline constexpr char PointAtGoodsText[] = "Wskaż pozycję w kartotece towarów";
inline constexpr char NothingToExportText[] = "Brak pozycji do eksportu";

// Grid helpers of the stock windows.
void SetGridRow(QTableWidget* grid, int row, const QStringList& texts);
void ColourGridRow(QTableWidget* grid, int row, const QColor& colour);

}  // namespace trovela
