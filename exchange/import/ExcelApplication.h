#pragma once
// The spreadsheet application as the spreadsheet imports read it: a workbook opened by its path,
// its first worksheet, and the value of one cell by its address ("B17"), as the application
// gives it: empty, a number, or a text. The workbook is read by the program's own reader (.xls,
// .xlsx, delimited text), so no outside application has to be installed or started.
#include <QString>
#include <QVariant>

#include "core/Spreadsheet.h"

namespace trovela {

class ExcelApplication {
  public:
    // Opens the workbook and takes its first worksheet; false with Error() when the file cannot be
    // read whole.
    bool Open(const QString& path);
    bool IsOpen() const { return open_; }
    QString Error() const { return error_; }

    // The cell's value: an invalid QVariant for an empty cell (or an address that names no cell),
    // a double for a number or a date (its serial number), else the text.
    QVariant Value(const QString& address) const;
    // The value as a text, as VariantToStr gives it (12 → "12", 12.5 → "12,5", "" when empty),
    // with apostrophes and double quotes kept.
    QString Text(const QString& address) const;
    // A date cell as "yyyy-MM-dd"; a cell holding text is given as it stands, an empty one as "".
    QString DateText(const QString& address) const;
    // The number of the last row of the sheet that holds anything (from 1; 0 when none).
    int LastRow() const { return int(sheet_.rows.size()); }

    // The same from a sheet already read (tests, the fuzz driver).
    void OpenSheet(const SheetTable& sheet);

  private:
    SheetTable sheet_;
    QString error_;
    bool open_ = false;
};

// A cell's text read as the spreadsheet's value: the reader's numbers ("12", "-0.5", "1E-5" is
// not one of them) become doubles, anything else stays text, "" is empty.
QVariant SheetCellValue(const QString& cell);

}  // namespace trovela
