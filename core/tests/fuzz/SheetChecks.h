#pragma once
// What every spreadsheet reader must answer, whatever the file: a refusal has its reason and no
// rows; an accepted file stays within the limits of a sheet.
#include "core/Spreadsheet.h"
#include "core/tests/fuzz/Fuzz.h"

namespace trovela::fuzz {

inline bool CheckSheets(const SpreadsheetData& d) {
    if (!d.ok()) {
        if (qEnvironmentVariableIsSet("FUZZ_VERBOSE")) std::fprintf(stderr, "%s\n", qPrintable(d.error));
        Check(!d.error.trimmed().isEmpty(), "a refusal without a reason");
        Check(d.sheets.isEmpty() && d.sheetNames.isEmpty(), "a refusal with rows");
        return false;
    }
    Check(d.sheets.size() <= d.sheetNames.size(), "more sheets than sheet names");
    qint64 cells = 0;
    for (const SheetTable& t : d.sheets) {
        Check(t.RowCount() <= kSheetMaxRows, "more rows than a sheet has");
        Check(t.columnCount <= kSheetMaxColumns, "more columns than a sheet has");
        for (const QStringList& r : t.rows) {
            Check(r.size() <= t.columnCount, "a row longer than the column count");
            cells += r.size();
        }
    }
    Check(cells <= 4'000'000, "more cells than one read may hold");
    return true;
}

}  // namespace trovela::fuzz
