#include "core/forms/LinkTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QMetaObject>
#include <utility>

#include "core/forms/CellPainting.h"
#include "core/forms/LinkLabel.h"

namespace trovela {

namespace {

// The column header is measured from its titles (the grid's layout asks its height), and a
// header forgets what it measured at every change of a cell, though it measures no cell: the
// cells set for a row added had the grid's next layout measure every title again. The header
// hears of the cells' changes from this go-between instead, which passes on those that may matter
// to it: a change in a column sized to its contents, and the first change after something the
// header is measured from but does not watch itself has changed (the count of its sections, the
// sections shown, the sort indicator, its polish, screen, locale or direction), when a header
// measured its titles again. A change of its titles, font or style it hears of itself.
class THeaderCellNews final : public QObject {
  public:
    THeaderCellNews(QHeaderView* header, QAbstractItemModel* model)
        : QObject(header), header_(header), key_(Current()) {
        QObject::disconnect(model, &QAbstractItemModel::dataChanged, header, nullptr);
        connect(model, &QAbstractItemModel::dataChanged, this, &THeaderCellNews::Changed);
        header->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Polish:
            case QEvent::LocaleChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::ApplicationFontChange:
            case QEvent::ScreenChangeInternal:
                due_ = true;
                break;
            default:
                break;
        }
        return false;
    }

  private:
    struct Key {
        QList<bool> hidden;  // one a section
        bool sortShown = false;
        int sortSection = -1;
        bool operator==(const Key&) const = default;
    };
    Key Current() const {
        Key k;
        k.hidden.resize(header_->count());
        for (int i = 0; i < k.hidden.size(); ++i) k.hidden[i] = header_->isSectionHidden(i);
        k.sortShown = header_->isSortIndicatorShown();
        k.sortSection = header_->sortIndicatorSection();
        return k;
    }
    void Changed(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                 const QList<int>& roles) {
        Key now = Current();
        bool tell = due_ || !topLeft.isValid() || !bottomRight.isValid() || !(now == key_);
        for (int c = topLeft.column(); !tell && c <= bottomRight.column(); ++c)
            tell = header_->sectionResizeMode(c) == QHeaderView::ResizeToContents;
        if (!tell) return;
        due_ = false;
        key_ = std::move(now);
        QMetaObject::invokeMethod(header_, "dataChanged", Qt::DirectConnection,
                                  Q_ARG(QModelIndex, topLeft), Q_ARG(QModelIndex, bottomRight),
                                  Q_ARG(QList<int>, roles));
    }
    QHeaderView* header_;
    Key key_;  // as when the header last heard of a change
    bool due_ = false;
};

}  // namespace

TLinkTable::TLinkTable(QWidget* parent) : TLineItemGrid(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    new THeaderCellNews(horizontalHeader(), model());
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
