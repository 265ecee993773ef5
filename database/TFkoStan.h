#pragma once
// TFkoStan ("Kontrola"): the stock control. "Sprawdź stany" recounts the goods cards' stock
// counters from the document lines (database/StockCheck.h) and lists every card whose counters
// differ, with the counters on the card and from the documents; the lines whose code has no card
// are told in the summary. "Popraw stany" sets the counters of the listed cards to what the
// documents give, after a question, in one transaction, and checks again.
#include <QAbstractTableModel>
#include <QDialog>
#include <QList>

#include "database/StockCheck.h"

class QLabel;
class QPushButton;
class QTableView;

namespace trovela {

// The differences as the grid shows them; the rows stay in memory, the view draws only what is
// seen.
class TStockDifferenceModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(const QList<StockDifference>* rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

  private:
    const QList<StockDifference>* rows_ = nullptr;
};

class TFkoStan : public QDialog {
    Q_OBJECT
  public:
    explicit TFkoStan(QWidget* parent = nullptr);

    QLabel* Linfo = nullptr;       // the summary of the last check
    QTableView* SG = nullptr;      // the differences
    QPushButton* Bspr = nullptr;   // "Sprawdź stany"
    QPushButton* Bpopr = nullptr;  // "Popraw stany", enabled while differences are listed
    QPushButton* Bkon = nullptr;   // "Zamknij"

    // The last check.
    StockCheckResult Last;

    Q_INVOKABLE void BsprClick();
    Q_INVOKABLE void BpoprClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowResult();
    TStockDifferenceModel* model_ = nullptr;
};

}  // namespace trovela
