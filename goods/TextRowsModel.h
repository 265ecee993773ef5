#pragma once
// A read-only table model whose cells are worked out when the view paints them, for the stock
// windows' lists of up to a firm's whole goods file: the rows live in the window's own vectors
// and no widget item is made per cell.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <functional>

namespace trovela {

class TTextRowsModel : public QAbstractTableModel {
public:
    using TextOf = std::function<QString(int row, int column)>;
    using Colour = std::function<QColor(int row, int column)>;

    TTextRowsModel(const QStringList& titles, QObject* parent = nullptr)
        : QAbstractTableModel(parent), titles_(titles) {}

    // New rows: `rows` of them, each cell's text from `text`; columns from `rightFrom` on are
    // right-aligned; `colour` (when given) paints a cell's background.
    void Reset(int rows, TextOf text, int rightFrom = -1, Colour colour = {}) {
        beginResetModel();
        rows_ = rows;
        text_ = std::move(text);
        rightFrom_ = rightFrom;
        colour_ = std::move(colour);
        endResetModel();
    }
    // The row's cells changed.
    void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    void SetTitle(int column, const QString& title) {
        titles_[column] = title;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(titles_.size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || !text_) return {};
        if (role == Qt::DisplayRole) return text_(i.row(), i.column());
        if (role == Qt::TextAlignmentRole && rightFrom_ >= 0 && i.column() >= rightFrom_)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::BackgroundRole && colour_) {
            const QColor c = colour_(i.row(), i.column());
            if (c.isValid()) return c;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size()) return titles_[section];
        return QAbstractTableModel::headerData(section, o, role);
    }
    // The cell's text (tests, searches).
    QString CellText(int row, int column) const { return text_ ? text_(row, column) : QString(); }

private:
    QStringList titles_;
    int rows_ = 0;
    TextOf text_;
    int rightFrom_ = -1;
    Colour colour_;
};

}  // namespace trovela
