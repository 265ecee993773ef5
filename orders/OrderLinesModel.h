#pragma once
// The lines grid of the offer and order editor: one row per line, HTML cells (name with code and
// description, prices, discount, the actions "Usuń" and "Zmień"), the line's record kept beside
// the cells. A change of one line replaces that row only; the whole grid is read only when the
// editor opens a document.
#include <QAbstractTableModel>
#include <QList>

#include "orders/OrderRecord.h"

namespace trovela {

class TOrderLinesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Lp, Name, Qty, Prices, Value, Discount, Actions, Vat, ColumnCount };
    explicit TOrderLinesModel(OrderKind kind, QObject* parent = nullptr);

    // Every line of the document, read again (opening a document).
    bool Load(const QString& docId);
    void SetLines(QList<TOrderLine> lines);
    // One line as stored now: its row replaced, or appended when it is new; a line that is gone
    // or cancelled is taken out.
    bool Refresh(const QString& lineId);
    void Upsert(const TOrderLine& line);
    void Remove(const QString& lineId);
    void Clear();

    const QList<TOrderLine>& Lines() const { return lines_; }
    int RowOf(const QString& lineId) const;
    // The number shown in column 0 of the row (optional offer lines have none): 1, 2, 3 …
    int LineNumber(int row) const;
    // The number of the last numbered line, 0 when there is none.
    int LastLineNumber() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    void Renumber();
    OrderKind kind_;
    QList<TOrderLine> lines_;
    QList<int> numbers_;  // the shown number of each row, 0 for an optional line
};

}  // namespace trovela
