#pragma once
// A small list over rows held in memory (a session cache, a few rows read at once): a read-only,
// row-select table whose HTML columns carry action links, with hidden columns for the row's keys.
// The lists over whole tables use TListWindow and its paged model instead. A row added at the end
// repaints its own row only, as the editors' line grids do; any other change of the rows repaints
// the table whole. Its column header keeps the size it measured from its titles while rows are
// added and cells change.
//
//   LVjm->SetColumns({{"Nazwa JM", 250}, {"AKCJA", 260, true}, {"ID", 0}});
//   LVjm->AddRow({e.Nazw, ActionHtml, e.ID});
//   connect(LVjm, &TLinkTable::LinkClicked, this, [this](const QString& code, int row) { ... });
#include <QStringList>
#include <QTableWidget>

#include "core/forms/LineGrid.h"

namespace trovela {

class TLinkDelegate;

struct TLinkColumn {
    QString caption;
    int width = 100;   // 0 hides the column
    bool html = false; // the cell is HTML with links (HtmlLink, LinkLabel.h)
};

class TLinkTable : public TLineItemGrid {
    Q_OBJECT
public:
    explicit TLinkTable(QWidget* parent = nullptr);
    // The grid's forwarding constructor would pass for a move one.
    Q_DISABLE_COPY_MOVE(TLinkTable)

    void SetColumns(const QList<TLinkColumn>& columns);
    // Removes every row (the columns stay).
    void ClearRows();
    // Appends a row of cell texts (missing cells are empty); answers its index.
    int AddRow(const QStringList& cells);
    // Removes the rows after the first count.
    void KeepRows(int count);
    // The text of a cell; "" outside the table.
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // The current row, -1 when none is selected.
    int SelectedRow() const;
    // The first row whose cell in the column equals the text; -1 when none.
    int RowOf(int column, const QString& text) const;
    // The link codes of a cell, in order.
    QStringList Codes(int row, int column) const;
    // As if the link had been clicked in the row: makes the row current and emits LinkClicked.
    void Click(const QString& code, int row);

signals:
    void LinkClicked(const QString& code, int row);

private:
    QList<TLinkColumn> columns_;
    TLinkDelegate* delegate_ = nullptr;
};

}  // namespace trovela
