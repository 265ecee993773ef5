#pragma once
// The rows of the payment calendar's list of documents (TFZapl's SGf): the documents of one
// period as the calendar read them, each cell's text made when the view shows it instead of a
// widget item per cell. Columns 0..7 are shown ("ZAPŁATA" holds the payment links), 8..16 carry
// the row's keys and the export's data; 14 "Wal" is shown for a list of a foreign currency.
#include <QAbstractTableModel>
#include <QList>

#include "receivables/DuesSchedule.h"

namespace trovela {

class TDueListModel : public QAbstractTableModel {
  public:
    static constexpr int kColumns = 17;
    static constexpr int kLinkColumn = 7;
    static constexpr int kCurrencyColumn = 14;

    explicit TDueListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The listed documents, in their order; purchases link "KW"/"BW", sales "KP"/"BP".
    void SetRows(const QList<DueListRow>& rows, bool purchases);
    const QList<DueListRow>& Rows() const { return rows_; }
    // The text of a cell as the list shows it; "" outside the list.
    QString Text(int row, int column) const;
    // The column's title ("" for the hidden ones).
    static QString Title(int column);
    // The shown width of a column (0: hidden).
    static int Width(int column);

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QList<DueListRow> rows_;
    QString links_;
};

}  // namespace trovela
