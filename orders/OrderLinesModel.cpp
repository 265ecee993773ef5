/*
 * Feeds the lines of one document to a table view: display text, alignment and, under the user
 * role, the line's ID. Lookups go by line ID, not by row. Load swaps the whole list in a model
 * reset, while Refresh rereads one line and hands it to Upsert or Remove, which signal only the
 * rows touched. Each change of lines_ ends in Renumber, so numbers_ keeps the same length and row
 * order.
 */
#include "orders/OrderLinesModel.h"

#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "orders/OrderRules.h"

namespace trovela {

TOrderLinesModel::TOrderLinesModel(OrderKind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

bool TOrderLinesModel::Load(const QString& docId) {
    QList<TOrderLine> lines;
    const bool ok = LoadOrderLines(docId, lines);
    SetLines(std::move(lines));
    return ok;
}

void TOrderLinesModel::SetLines(QList<TOrderLine> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    // Must run before endResetModel, because views read the rows again at that signal and need the
    // new numbers.
    Renumber();
    endResetModel();
}

void TOrderLinesModel::Clear() { SetLines({}); }

int TOrderLinesModel::RowOf(const QString& lineId) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].ID == lineId) return i;
    return -1;
}

bool TOrderLinesModel::Refresh(const QString& lineId) {
    TOrderLine l;
    // A line that cannot be loaded is treated like a cancelled one: its row goes, and false tells
    // the caller that it is no longer shown.
    if (!LoadOrderLine(lineId, l) || l.Anul == "T") {
        Remove(lineId);
        return false;
    }
    Upsert(l);
    return true;
}

void TOrderLinesModel::Upsert(const TOrderLine& line) {
    const int row = RowOf(line.ID);
    if (row >= 0) {
        lines_[row] = line;
        Renumber();
        // The numbers of later rows follow an optional line that became priced or back.
        emit dataChanged(index(row, 0), index(int(lines_.size()) - 1, ColumnCount - 1));
        return;
    }
    // Qt wants the insert announced before the list grows, so the new row's index is the old size.
    // An appended line leaves the earlier numbers as they were.
    const int at = int(lines_.size());
    beginInsertRows({}, at, at);
    lines_ << line;
    Renumber();
    endInsertRows();
}

void TOrderLinesModel::Remove(const QString& lineId) {
    const int row = RowOf(lineId);
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    lines_.removeAt(row);
    Renumber();
    endRemoveRows();
    // The index now belongs to the line that followed the removed one. Only column 0 is signalled,
    // since nothing but the numbers moved up; after removing the last row there is nothing to
    // signal.
    if (row < lines_.size())
        emit dataChanged(index(row, 0), index(int(lines_.size()) - 1, 0));
}

void TOrderLinesModel::Renumber() {
    numbers_.resize(lines_.size());
    int n = 0;
    // Counted, not counted, counted gives 1, 0, 2: an uncounted line leaves no gap in the
    // numbering.
    for (int i = 0; i < lines_.size(); ++i) numbers_[i] = lines_[i].Counted(kind_) ? ++n : 0;
}

int TOrderLinesModel::LineNumber(int row) const { return numbers_.value(row, 0); }

int TOrderLinesModel::LastLineNumber() const {
    // Skips uncounted lines at the end: numbers 1, 2, 0 give 2.
    for (int i = int(numbers_.size()) - 1; i >= 0; --i)
        if (numbers_[i] > 0) return numbers_[i];
    return 0;
}

int TOrderLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

int TOrderLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TOrderLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size()) return {};
    const TOrderLine& l = lines_[index.row()];
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        return c == Qty || c == Prices || c == Value ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                     : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::UserRole) return l.ID;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case Lp: {
            QString s = l.Counted(kind_) ? QString::number(LineNumber(index.row())) : "[  ]";
            if (!l.zd.isEmpty()) s += "<br>[foto]";
            return s;
        }
        case Name: return LineNameHtml(l);
        case Qty: return FormatQuantity(l.il) + " " + HtmlText(l.JM);
        case Prices: return FormatAmount(l.CN) + "<br>" + FormatAmount(l.CB);
        case Value: {
            const QString v = FormatAmount(LineValue(l));
            return l.Counted(kind_) ? v : "( " + v + " )";
        }
        case Discount:
            return FormatGrouped1(l.PrRab) + "%<br>(" + FormatAmount(LineDiscountAmount(l)) + ")";
        case Actions:
            // Each link target is an action letter, a colon and the line ID, so the receiver of a
            // click knows both the action and the line.
            return HtmlLink("U:" + l.ID, "Usuń") + "<br>" + HtmlLink("Z:" + l.ID, "Zmień");
        case Vat: return HtmlText(l.NVat);
    }
    return {};
}

QVariant TOrderLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* titles[] = {"Lp.",   "Nazwa", "Ilość", "Cena netto\nCena brutto",
                                   "Wartość\nbrutto", "Rabat", "AKCJA", "VAT"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

}  // namespace trovela
