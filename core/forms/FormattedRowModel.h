#pragma once
// The row model of a grid whose rows the screen has already read (a register's month, a ledger's
// entries): the screen keeps its records and hands the model their number and a function that
// writes one cell's text; the view asks only for the cells it shows, so a month of thousands of
// rows is formatted a screenful at a time. Rows of fixed texts (title rows, a totals row) can be
// put before or after the formatted ones.
//
//   Model->SetTitles({"Lp.", "Nr", "Wartość"});
//   Model->SetColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
//   Model->SetRows(int(rows.size()), [&rows](int r, int c) { return CellOf(rows[r], c); });
//   Model->SetRowBackground(Model->AppendRow({"", "RAZEM", total}), HighlightColour);
//
// A "\r" in a text breaks the line as "\n" does.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <functional>

namespace trovela {

class TFormattedRowModel : public QAbstractTableModel {
  public:
    using TCellText = std::function<QString(int row, int column)>;

    explicit TFormattedRowModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The column titles (their number is the number of columns).
    void SetTitles(const QStringList& titles) {
        beginResetModel();
        titles_.clear();
        for (const QString& t : titles) titles_ << Lines(t);
        titleAlign_.clear();
        columnAlign_.clear();
        endResetModel();
    }
    void SetTitle(int column, const QString& title) {
        if (column < 0 || column >= titles_.size()) return;
        titles_[column] = Lines(title);
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    QString Title(int column) const { return column >= 0 && column < titles_.size() ? titles_[column] : QString(); }
    void SetTitleAlignment(int column, Qt::Alignment a) { titleAlign_[column] = a; }
    // The alignment of every cell of the column (left and centred vertically unless set).
    void SetColumnAlignment(int column, Qt::Alignment a) { columnAlign_[column] = a; }
    void SetCellAlignment(int row, int column, Qt::Alignment a) { cellAlign_[Key(row, column)] = a; }

    // Every row gone: the fixed rows, the formatted rows and their marks.
    void Clear() {
        beginResetModel();
        before_.clear();
        after_.clear();
        count_ = 0;
        text_ = nullptr;
        background_.clear();
        cellAlign_.clear();
        endResetModel();
    }
    // The formatted rows: their number and the text of a cell (row counted from the first
    // formatted row), asked when the cell is shown. The fixed rows stay where they are.
    void SetRows(int count, TCellText text) {
        beginResetModel();
        count_ = std::max(0, count);
        text_ = std::move(text);
        endResetModel();
    }
    // A row of fixed texts before the formatted rows (title rows) or after them; its row number.
    int PrependRow(const QStringList& texts) {
        const int row = int(before_.size());
        beginInsertRows({}, row, row);
        before_ << Fixed(texts);
        endInsertRows();
        return row;
    }
    int AppendRow(const QStringList& texts) {
        const int row = rowCount();
        beginInsertRows({}, row, row);
        after_ << Fixed(texts);
        endInsertRows();
        return row;
    }
    // The rows after the formatted ones gone, with their marks.
    void RemoveAppendedRows() {
        if (after_.isEmpty()) return;
        const int first = int(before_.size()) + count_;
        beginRemoveRows({}, first, first + int(after_.size()) - 1);
        for (int r = first; r < first + after_.size(); ++r) background_.remove(r);
        after_.clear();
        endRemoveRows();
    }
    int FormattedBegin() const { return int(before_.size()); }
    int FormattedCount() const { return count_; }
    // The background of a whole row (a totals row); an invalid colour takes the mark off.
    void SetRowBackground(int row, const QColor& colour) {
        if (colour.isValid())
            background_[row] = colour;
        else
            background_.remove(row);
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    QColor RowBackground(int row) const { return background_.value(row); }

    // The cell as shown ("" for a cell without text).
    QString Text(int row, int column) const {
        if (row < 0 || column < 0 || column >= columnCount()) return {};
        if (row < before_.size()) return Cell(before_[row], column);
        row -= int(before_.size());
        if (row < count_) return text_ ? Lines(text_(row, column)) : QString();
        row -= count_;
        return row < after_.size() ? Cell(after_[row], column) : QString();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(before_.size()) + count_ + int(after_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(titles_.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid()) return {};
        switch (role) {
            case Qt::DisplayRole:
                return Text(index.row(), index.column());
            case Qt::TextAlignmentRole: {
                const auto cell = cellAlign_.constFind(Key(index.row(), index.column()));
                if (cell != cellAlign_.constEnd()) return QVariant::fromValue(*cell);
                return QVariant::fromValue(columnAlign_.value(index.column(), Qt::AlignLeft | Qt::AlignVCenter));
            }
            case Qt::BackgroundRole: {
                const auto it = background_.constFind(index.row());
                return it == background_.constEnd() ? QVariant() : QVariant(*it);
            }
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) return {};
        if (role == Qt::DisplayRole) return titles_[section];
        if (role == Qt::TextAlignmentRole && titleAlign_.contains(section))
            return QVariant::fromValue(titleAlign_.value(section));
        return {};
    }

  private:
    static QString Lines(QString text) { return text.replace('\r', '\n'); }
    static QStringList Fixed(const QStringList& texts) {
        QStringList out;
        out.reserve(texts.size());
        for (const QString& t : texts) out << Lines(t);
        return out;
    }
    static QString Cell(const QStringList& row, int column) { return column < row.size() ? row[column] : QString(); }
    static quint64 Key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    QStringList titles_;
    QHash<int, Qt::Alignment> titleAlign_, columnAlign_;
    QHash<quint64, Qt::Alignment> cellAlign_;
    QVector<QStringList> before_, after_;
    int count_ = 0;
    TCellText text_;
    QHash<int, QColor> background_;
};

}  // namespace trovela
