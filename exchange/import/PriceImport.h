#pragma once
// The import of prices from a spreadsheet into the goods cards that exist: purchase and sale
// prices (net and gross of the four levels), and the name and description when given. A row finds
// its card by the first of its goods code, catalogue number and bar code that is not empty (per
// warehouse when the firm keeps several); a row whose card is not found is listed, never added.
//
// The whole range is read and checked first ("Wiersz N, kolumna X (…): …"), then every card found
// is written in one transaction with progress and a way to stop: a stop, a wrong row or a refused
// statement writes nothing. A rerun of the same sheet changes nothing further.
#include <QList>
#include <QString>
#include <QStringList>

#include "exchange/import/CardImport.h"

namespace trovela {

class ExcelApplication;

// The 16 rows of the mapping dialog, with their default columns.
const QList<CardMapRow>& PriceSheetMap();

struct PriceImportChoice {
    QStringList cells;              // the column letter of each map row, row 1 first
    int firstRow = 1, lastRow = 1;  // both included
    bool recode = false;            // name, description and warehouse from the DOS Mazovia code page
};

// One sheet row as the import reads it.
struct PriceSourceRow {
    int number = 0;
    QString code, catalogue, barcode;        // the keys
    QString name, description, warehouse;    // plain texts
    double prices[10] = {};                  // purchase net, gross, then net and gross of levels 1-4
    QStringList problems;                    // what is wrong in the row
};

QList<PriceSourceRow> PriceRows(const ExcelApplication& sheet, const PriceImportChoice& c,
                                const CardImportProgress& progress = {}, bool* cancelled = nullptr);

struct PriceImportOutcome : CardImportOutcome {
    // The rows not loaded: "Wiersz N  warehouse  name  description".
    QStringList notLoaded;
};

PriceImportOutcome ImportPriceRows(const QList<PriceSourceRow>& rows,
                                   const CardImportProgress& progress = {});

// The log of the rows not loaded, one a line ended by CR LF, in the Central European Windows code
// page; false with the reason when it cannot be written.
bool WriteNotLoadedLog(const QString& path, const QStringList& lines, QString* error);

}  // namespace trovela
