#pragma once
// Purchase lines imported from a supplier's spreadsheet (columns mapped to fields) and from a
// pharmacy wholesaler's fixed-width delivery file. Both read the whole input first: every bad row
// is reported with its row number and nothing is written; a good input is written in one
// transaction (lines, goods cards, stock per card), in time linear in the number of rows.
#include <QList>
#include <QString>
#include <QStringList>

#include "purchases/PurchaseDraft.h"

namespace trovela {

struct SheetTable;

// The fourteen fields of the mapping, in the order of the mapping dialog.
enum ImportField {
    ImpCode, ImpCatalogue, ImpName, ImpKind, ImpAddToCard, ImpQuantity, ImpNet, ImpGross,
    ImpCurrency, ImpChangePrices, ImpVatPercent, ImpVatLabel, ImpUnit, ImpPkw, ImpFieldCount
};
QString ImportFieldCaption(int field);
QString ImportFieldPresetColumn(int field);

struct TSheetMapping {
    QString columns[ImpFieldCount];  // column letters; "" takes the field's default
    int firstRow = 1, lastRow = 1;   // spreadsheet rows from 1
    bool skipFirstRow = true;        // "Bez 1-go wiersza"
    QString warehouse;               // "" is "1"
};

// One line to import, before it is written.
struct TImportRow {
    int rowNumber = 0;  // as the file numbers it (sheet row from 1, file line from 1)
    QString code, catalogue, name, unit = "szt", currency, vatLabel, pkw, warehouse;
    double quantity = 0, net = 0, gross = 0, vatPercent = 0;
    int vatKind = 2;
    QString cardBasis = "N";  // basis of the card's sale prices
    QString lineBasis;        // NB of the line ("" takes the document's)
    double lineCena = 0;
    bool addToCard = true;
};

struct TImportResult {
    bool ok = false;
    QStringList errors;  // "Wiersz 12: ..." — nothing was written when there is any
    int written = 0;
};

// The VAT percent of a label, and its class (the session's dictionary when there is one).
double ImportVatPercent(const QString& label);
int ImportVatKind(const QString& label);

// The rows of the first sheet as the mapping reads them; the rows of a code or catalogue number
// found on a goods card are completed from it (one query per 500 codes).
TImportResult ReadSheetRows(const SheetTable& sheet, const TSheetMapping& m,
                            QList<TImportRow>& rows);

// The fixed-width pharmacy file: the supplier's invoice number of the "-Da" header and the items
// after the last "-KS" marker.
struct TKamsoftFile {
    QString invoiceNumber;
    bool hasItems = false;  // a "-KS" marker was found
    QList<TImportRow> items;
    QStringList errors;
};
// Text of positions from..to (from 1) of the line, as far as the line goes.
QString FixedField(const QString& line, int from, int to);
TKamsoftFile ParseKamsoftLines(const QStringList& lines, const QString& warehouse);
// The file read as lines (UTF-8 when it is valid UTF-8, else windows-1250).
bool ReadTextLines(const QString& path, QStringList& lines, QString* error);

// The document the imported lines go to.
struct TImportTarget {
    QString docKind, nrR, supplierAlias, docDate, basis = "N";
};
// Writes the rows as draft lines of the draft's purchase, creating or updating their goods cards,
// in one transaction.
TImportResult WriteImportedRows(const QList<TImportRow>& rows, const TImportTarget& t,
                                TPurchaseDraft& draft);

}  // namespace trovela
