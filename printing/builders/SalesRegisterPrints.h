#pragma once
// The sales register printout: the documents a register list selected, one line each with its
// net and VAT per rate, the totals once after the last line; and the same table as a spreadsheet.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/forms/SqlRowModel.h"
#include "printing/preview/DocumentPrints.h"

namespace trovela {


// The lines (tagged records) and the report values of the printout. The third-rate columns are
// shown whenever a listed document carries an amount at that rate, so that the totals always add
// up to the gross and the net columns to "Razem Netto".
struct TSalesRegisterPrintout {
    QStringList lines;
    QList<QStringList> cells;  // the lines as the cells of the table's columns
    double sums[9] = {};       // gross, exempt, net 1, VAT 1, net 2, VAT 2, zero, net 4, VAT 4
    bool showThird = false;
    int thirdRate = 0;
    QString label1, label2, heading;
};
bool ComputeSalesRegisterPrintout(const TSalesRegisterPrint& in, TSalesRegisterPrintout& out);

// The printout in the preview.
void BuildSalesRegister(const TSalesRegisterPrint& in);
// The printout as a table for the spreadsheet export: the captions, one row per document and the
// totals row "RAZEM:".
bool SalesRegisterTable(const TSalesRegisterPrint& in, TExportTable& table);

// The table written to the .xlsx file at path (no dialog); and the same after the save dialog,
// with the notice of the export.
bool WriteSalesRegisterSpreadsheet(const TSalesRegisterPrint& in, const QString& path,
                                   QString* error = nullptr);
void ExportSalesRegister(const TSalesRegisterPrint& in);

// A table with its captions as the first row, written to the .xlsx file at path; and the same
// after the save dialog (TFkontrol.ExportGridToExcel).
bool WriteTableToSpreadsheet(const TExportTable& table, const QString& path, QString* error = nullptr);
bool ExportTableToExcel(const TExportTable& table, const QString& proposedName);

// Installs the builder in PrintBuilders().
void InstallSalesRegisterPrints();

}  // namespace trovela
