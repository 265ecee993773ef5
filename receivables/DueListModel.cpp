/*
 * Gives a Qt table view the texts, fonts, colours and alignment of a list of due documents.
 * SetRows() swaps the rows and the payment links inside one model reset; after that data() answers
 * by role and takes its texts from Text(), and headerData() takes its titles from Title(). The
 * column table and the switch in Text() share the same column numbers, so a column moved in one
 * has to move in the other.
 */
#include "receivables/DueListModel.h"

#include <QColor>
#include <QFont>

#include "core/Dates.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"

namespace trovela {

namespace {

struct ColumnOf {
    const char* title;
    int width;
};
// Entries stand in column order. Width 0 marks a column as hidden, and of the hidden ones only 14
// has a title, because it can be shown.
constexpr ColumnOf kColumnsOf[TDueListModel::kColumns] = {
    {"Data", 90},        {"Nr Faktury", 110}, {"Klient", 100}, {"Wartość", 90},
    {"Do zapłaty", 90},  {"Termin płat.", 90}, {"Zwłoka", 50},  {"ZAPŁATA", 100},
    {"", 0},             {"", 0},             {"", 0},         {"", 0},
    {"", 0},             {"", 0},             {"Wal", 0},      {"", 0},
    {"", 0}};

// "Do zapłaty" is drawn bold in dark red; "Wartość" and it right-aligned.
constexpr int kDueColumn = 4;
constexpr int kValueColumn = 3;

}  // namespace

// Rows and links both change between the begin and end of the reset, so a view never reads new
// rows with old links. The link text depends only on the side, so it is built once here for all
// rows.
void TDueListModel::SetRows(const QList<DueListRow>& rows, bool purchases) {
    beginResetModel();
    rows_ = rows;
    links_ = purchases ? HtmlLink("KW", "Kasa") + "   " + HtmlLink("BW", "Bank")
                       : HtmlLink("KP", "Kasa") + "   " + HtmlLink("BP", "Bank");
    endResetModel();
}

QString TDueListModel::Title(int column) {
    return column >= 0 && column < kColumns ? QString::fromUtf8(kColumnsOf[column].title) : QString();
}

int TDueListModel::Width(int column) {
    return column >= 0 && column < kColumns ? kColumnsOf[column].width : 0;
}

// Dates, amounts and the delay are formatted on each call from the stored row; the other columns
// pass their text through.
QString TDueListModel::Text(int row, int column) const {
    if (row < 0 || row >= rows_.size()) return {};
    const DueListRow& r = rows_[row];
    switch (column) {
        case 0: return StoredDateToLongText(r.dwy);
        case 1: return r.number;
        case 2: return r.alias;
        case 3: return FormatAmount(r.wart);
        case 4: return FormatAmount(r.due);
        case 5: return StoredDateToLongText(r.tpl);
        case 6: return DaysAfterDue(r.tpl, r.dpl);
        // The same text stands in each row, so which document is meant has to come from the row,
        // for example from its ID in column 8.
        case 7: return links_;
        case 8: return r.id;
        case 9: return r.payForm;
        case 10: return r.clientId;
        case 11: return r.nazw;
        case 12: return r.ulic;
        case 13: return r.place;
        case 14: return r.currency;
        case 15: return r.bankN;
        case 16: return r.bank;
        default: return {};
    }
}

// A valid index has no negative row, so only the upper end is checked. An empty QVariant leaves
// the view its default look.
QVariant TDueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const int c = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return Text(index.row(), c);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(c == kValueColumn || c == kDueColumn
                                           ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                           : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::FontRole:
            if (c == kDueColumn) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ForegroundRole:
            return c == kDueColumn ? QVariant(QColor(102, 0, 0)) : QVariant();
        default:
            return {};
    }
}

// The vertical header goes to the base class, which numbers the rows from 1.
QVariant TDueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return Title(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace trovela
