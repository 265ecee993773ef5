#pragma once
// The document list of the exchange windows: one ticked row per live document of a date range
// (register number, date, client, town, value, operator; the kind and the key hidden), its
// counters and its ticks.
#include <QString>
#include <QStringList>

class QTableWidget;

namespace trovela {

// The eleven columns with their headers and widths, the check box column the only editable one.
void SetUpDocumentGrid(QTableWidget* grid);
// Fills the grid with the live documents of the table issued from `from` to `to` ("yyyyMMdd",
// both included), sorted by register, month and year downwards, number; customer orders only
// (Ro "z") for zams. Every row starts ticked. Answers the number of documents.
int FillDocumentGrid(QTableWidget* grid, const QString& table, const QString& from,
                     const QString& to);
int DocumentCount(const QTableWidget* grid);
int TickedCount(const QTableWidget* grid);
void TickAll(QTableWidget* grid, bool on);
// The keys of the ticked rows from the top down.
QStringList TickedIds(const QTableWidget* grid);

}  // namespace trovela
