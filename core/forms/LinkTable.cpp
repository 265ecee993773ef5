#include "core/forms/LinkTable.h"

#include <QHeaderView>

#include "core/forms/CellPainting.h"
#include "core/forms/LinkLabel.h"

namespace trovela {

TLinkTable::TLinkTable(QWidget* parent) : TLineItemGrid(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    setMouseTracking(true);
    delegate_ = new TLinkDelegate(this);
    connect(delegate_, &TLinkDelegate::LinkClicked, this,
            [this](const QString& code, const QModelIndex& index) { Click(code, index.row()); });
}

void TLinkTable::SetColumns(const QList<TLinkColumn>& columns) {
    columns_ = columns;
    setColumnCount(int(columns.size()));
    QStringList captions;
    for (const TLinkColumn& c : columns) captions << c.caption;
    setHorizontalHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, columns[i].width == 0);
        if (columns[i].width > 0) setColumnWidth(i, columns[i].width);
        setItemDelegateForColumn(i, columns[i].html ? delegate_ : nullptr);
    }
}

void TLinkTable::ClearRows() { setRowCount(0); }

int TLinkTable::AddRow(const QStringList& cells) {
    const int row = rowCount();
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, new QTableWidgetItem(c < cells.size() ? cells[c] : QString()));
    return row;
}

void TLinkTable::KeepRows(int count) {
    if (count < rowCount()) setRowCount(std::max(0, count));
}

QString TLinkTable::Cell(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TLinkTable::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

int TLinkTable::SelectedRow() const {
    const QList<QTableWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? -1 : sel.first()->row();
}

int TLinkTable::RowOf(int column, const QString& text) const {
    for (int r = 0; r < rowCount(); ++r)
        if (Cell(r, column) == text) return r;
    return -1;
}

QStringList TLinkTable::Codes(int row, int column) const { return LinkCodes(Cell(row, column)); }

void TLinkTable::Click(const QString& code, int row) {
    if (row >= 0 && row < rowCount()) selectRow(row);
    emit LinkClicked(code, row);
}

}  // namespace trovela
