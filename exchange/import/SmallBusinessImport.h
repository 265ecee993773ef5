#pragma once
// The import of sales invoice headers from a Small Business spreadsheet: one invoice a row of the
// first sheet, in fixed columns (B number, D agent, E client, F address, G tax number, I issue and
// sale date, J the date of the register month and of the payment term, N days, O gross, P net,
// Q VAT). Headers only: no lines, payments, stock or counters.
//
// The whole range is read and checked first; empty rows are left out. The headers are written in
// one transaction with progress and a way to stop: a wrong row, a stop or a refused statement
// writes nothing. A rerun finds the headers an earlier run wrote by their number and updates
// them; a number that belongs to any other document of the firm is refused.
#include <QList>
#include <QString>
#include <QStringList>

#include "exchange/import/CardImport.h"

namespace trovela {

class ExcelApplication;

struct SmallBusinessInvoiceRow {
    int number = 0;  // the sheet row
    QString nr, agent, name, address, nip;
    QString issued, registered, due;  // "yyyyMMdd"
    int days = 0;
    double gross = 0, net = 0, vat = 0;
    QStringList problems;
};

// The Small Business address split at its first "-": street, postal code (the two characters
// before it, the "-" and the three after) and town, blanks kept; no "-" in the third place or
// later gives the first 50 characters as the town.
SmallBusinessCityParts SplitSmallBusinessAddress(const QString& address);

// The rows `first` to `last` (both included); rows with every cell read empty are left out.
QList<SmallBusinessInvoiceRow> SmallBusinessInvoiceRows(const ExcelApplication& sheet, int first,
                                                        int last,
                                                        const CardImportProgress& progress = {},
                                                        bool* cancelled = nullptr);

CardImportOutcome ImportSmallBusinessInvoices(const QList<SmallBusinessInvoiceRow>& rows,
                                              const CardImportProgress& progress = {});

}  // namespace trovela
