#pragma once
// The grid exports of the shared services: a grid (the scratch grid ASG, a list's string grid, any
// table model) or a data grid written to an .xlsx file that the user picks.
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QTableView;

namespace trovela {

// The file name a design's spreadsheet name becomes: the stem kept, the file an .xlsx
// ("Towary.xls" → "Towary.xlsx", "Faktury Wewnętrzne" → "Faktury Wewnętrzne.xlsx"); every "/"
// becomes "_" and a Windows folder in front ("c:\windykacja.xls") is dropped.
QString SpreadsheetFileName(const QString& proposed);

// The writer of the scratch grid (SGex): the cells of the grid from firstRow and firstColumn
// written to the .xlsx file at path, without any dialog or notice. Numbers and dates as such,
// texts that read as numbers (ParseNumericText) as numbers, codes like "0012" as texts, rich
// text as its plain text. A view adds what it shows: the captions of a header it carries
// (a QTableWidget's header items, another view's visible header) as a bold first row, its column
// widths (a zero-width or hidden column is written but hidden in the sheet) and its hidden rows.
// fit sizes the sheet's columns to their contents instead, which shows every column.
bool WriteGridToSpreadsheet(QTableView* grid, const QString& path, bool fit, int firstColumn,
                            int firstRow, QString* error = nullptr);
bool WriteGridToSpreadsheet(QAbstractItemModel* grid, const QString& path, bool fit,
                            int firstColumn, int firstRow, QString* error = nullptr);

// A table of texts (the first row, then the others, each cut to the first row's width) written to
// the .xlsx file at path as WriteGridToSpreadsheet writes a model that holds those texts (the same
// cells, kinds and widths, byte for byte), straight from the texts: a long list is not copied into
// a model first.
bool WriteTextTableToSpreadsheet(const QStringList& firstRow, const QList<QStringList>& rows,
                                 const QString& path, bool fit, QString* error = nullptr);

// TFkontrol.ExportGridToExcel: asks for the file (the save dialog with the proposed name made by
// SpreadsheetFileName, filter for .xlsx); a cancelled dialog does nothing; with the busy cursor
// writes the grid as WriteGridToSpreadsheet does (fit 1: columns sized to their contents); then
// shows "Zakończono eksport do pliku " + the file name and opens the file's folder. A failed write
// is shown as a notice. Answers whether the file was written.
bool ExportGridToExcel(QTableView* grid, const QString& proposedName, int fit, int firstColumn,
                       int firstRow);
bool ExportGridToExcel(QAbstractItemModel* grid, const QString& proposedName, int fit,
                       int firstColumn, int firstRow);

// The same for a table of texts (WriteTextTableToSpreadsheet).
bool ExportTextTableToExcel(const QStringList& firstRow, const QList<QStringList>& rows,
                            const QString& proposedName, int fit);

// TFkontrol.ExportDbGridToExcel: the visible columns of the data grid (not hidden, width above 0)
// with their header captions and alignment, then every row of its model (a lazy model is read to
// its end), exported as ExportGridToExcel does from the first row and column, columns fitted.
bool ExportDbGridToExcel(QTableView* grid, const QString& proposedName);

}  // namespace trovela
