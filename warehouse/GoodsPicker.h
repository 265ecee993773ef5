#pragma once
// The goods list on the left of the warehouse editors: a search box that searches as the user
// types (debounced), the search column, the warehouse and kind filters and a lazily read grid of
// the goods cards. Enter or a double click picks the current card.
#include <QWidget>

#include "core/forms/SqlRowModel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class QPushButton;

namespace trovela {

// The picker's SELECT: the live cards of the warehouse (when given), goods only when asked,
// the search text as the beginning of the code, name or catalogue number (column 0, 1, 2),
// ordered by that column. Values bound.
struct TGoodsQuery {
    QString sql;
    QVariantList params;
};
TGoodsQuery GoodsPickerQuery(const QString& search, int column, const QString& warehouse,
                             bool goodsOnly, const QString& group = {}, bool inStockOnly = false);

class TGoodsPicker : public QWidget {
    Q_OBJECT
  public:
    explicit TGoodsPicker(QWidget* parent = nullptr);

    QLineEdit* Esz = nullptr;   // "F3 - Szukaj:"
    QComboBox* CBidx = nullptr; // search column
    QComboBox* CBm = nullptr;   // warehouse
    QComboBox* CBgt = nullptr;  // group ("" all)
    QCheckBox* CBzer = nullptr; // "Stan > 0"
    QTableView* DBG = nullptr;
    QPushButton* BkaV = nullptr;  // "Pokaż pozycję kartoteki"
    TSqlRowModel* Model = nullptr;
    bool GoodsOnly = true;

    void Refresh();
    void ApplySearch();
    // The current card ("" ID when none).
    QString CurrentId() const;
    TSqlRow CurrentRow() const;
    bool HasCurrent() const;
    void SelectId(const QString& id);

  signals:
    void Picked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTimer* timer_ = nullptr;
};

}  // namespace trovela
