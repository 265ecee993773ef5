/*
 * Keeps the first worksheet of a workbook in memory and serves it cell by cell. Open or OpenSheet
 * fills the copy, Value finds a cell by its address and gives it a type, and Text and DateText
 * turn that value into text. A failed Open leaves the sheet empty and the object closed.
 */
#include "exchange/import/ExcelApplication.h"

#include <cmath>

#include "core/Values.h"

namespace trovela {

QVariant SheetCellValue(const QString& cell) {
    if (cell.isEmpty()) return {};
    // The reader writes numbers in one form: General format with "." (see the read options
    // below); a text typed into a cell that reads otherwise ("0012", "12,50", " 5") stays text.
    const QChar c0 = cell[0];
    if (c0 != u'-' && !c0.isDigit()) return cell;
    bool ok = false;
    const double d = cell.toDouble(&ok);
    // The round trip decides: "12" is written back as "12" and becomes a double, while "0012"
    // would come back as "12", differs and stays text.
    if (!ok || !std::isfinite(d) || SpreadsheetNumberText(d, u'.') != cell) return cell;
    return d;
}

bool ExcelApplication::Open(const QString& path) {
    open_ = false;
    sheet_ = {};
    SpreadsheetReadOptions o;
    o.onlySheet = 0;
    o.decimalSeparator = u'.';
    const SpreadsheetData d = ReadSpreadsheet(path, o);
    if (!d.ok()) {
        error_ = d.error;
        return false;
    }
    if (const SheetTable* s = d.Sheet(0)) sheet_ = *s;
    error_.clear();
    open_ = true;
    return true;
}

void ExcelApplication::OpenSheet(const SheetTable& sheet) {
    sheet_ = sheet;
    error_.clear();
    open_ = true;
}

QVariant ExcelApplication::Value(const QString& address) const {
    int row = 0, column = 0;
    if (!ParseCellAddress(address.trimmed(), &row, &column)) return {};
    return SheetCellValue(sheet_.Cell(row, column));
}

QString ExcelApplication::Text(const QString& address) const {
    const QVariant v = Value(address);
    if (v.typeId() == QMetaType::Double) return VariantToStr(v);
    return v.toString();
}

QString ExcelApplication::DateText(const QString& address) const {
    const QVariant v = Value(address);
    if (v.typeId() == QMetaType::Double) {
        const QDate d = SerialToDate(v.toDouble());
        // A number that gives no valid date is shown as a plain number.
        return d.isValid() ? d.toString("yyyy-MM-dd") : VariantToStr(v);
    }
    return v.toString();
}

}  // namespace trovela
