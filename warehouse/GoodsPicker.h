#pragma once
// The goods list on the left of the warehouse editors: a search box that searches as the user
// types (debounced), the search column, the warehouse and kind filters and a lazily read grid of
// the goods cards. Enter or a double click picks the current card.
#include <QHash>
#include <QWidget>
#include <functional>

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
// kind: 0 goods and services, 1 goods only, 2 services only (goodsOnly asks 1 as well).
TGoodsQuery GoodsPickerQuery(const QString& search, int column, const QString& warehouse,
                             bool goodsOnly, const QString& group = {}, bool inStockOnly = false,
                             const QString& producer = {}, int kind = 0);

class TGoodsPicker : public QWidget {
    Q_OBJECT
  public:
    explicit TGoodsPicker(QWidget* parent = nullptr);

    QLineEdit* Esz = nullptr;   // "F3 - Szukaj:"
    QComboBox* CBidx = nullptr; // search column
    QComboBox* CBm = nullptr;   // warehouse
    QComboBox* CBgt = nullptr;  // group ("" all)
    QCheckBox* CBzer = nullptr; // "Stan > 0"
    QComboBox* CBpr = nullptr;  // producer ("" all); shown with ShowKindFilters
    QComboBox* CBTU = nullptr;  // "Towary / Usługi", "Towary", "Usługi"; shown with ShowKindFilters
    QTableView* DBG = nullptr;
    QPushButton* BkaV = nullptr;  // "Pokaż pozycję kartoteki"
    TSqlRowModel* Model = nullptr;
    bool GoodsOnly = true;

    // The producer and goods-kind filters in place of GoodsOnly.
    void ShowKindFilters();
    // A "Cena" column between the name and the stock, its text given by the caller.
    void ShowPriceColumn(std::function<QString(const TSqlRow&)> priceText);
    void Refresh();
    void ApplySearch();
    // The current card ("" ID when none).
    QString CurrentId() const;
    TSqlRow CurrentRow() const;
    bool HasCurrent() const;
    void SelectId(const QString& id);
    // The card's stock read again and shown in its row, the cursor on it (a line was written from
    // it); the list read again when the card is not among the rows read or "Stan > 0" may drop it.
    void RefreshStock(const QString& id);
    // The stock of a listed card as the list shows it.
    QVariant Stock(const TSqlRow& row) const;

  signals:
    void Picked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetPickerColumns(std::function<QString(const TSqlRow&)> priceText);
    QTimer* timer_ = nullptr;
    // The stock of the cards read again since the list was (RefreshStock), by ID.
    QHash<QString, QVariant> stock_;
};

}  // namespace trovela
