#pragma once
// Spreadsheet files: a writer of .xlsx workbooks (libxlsxwriter), the spreadsheet automation
// object that screens drive cell by cell (XlsStart … XlsShow), and a reader of .xls (FreeXL),
// .xlsx (libzip + QXmlStreamReader) and delimited text into plain tables of texts.
//
// Rows and columns are zero-based everywhere except in the automation routines, which keep the
// spreadsheet's own addressing: rows from 1 and column letters ("A", "AB"), as callers write them.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace trovela {

// ---- addresses -------------------------------------------------------------------------------

// The largest sheet a workbook holds.
constexpr int kSheetMaxRows = 1048576;
constexpr int kSheetMaxColumns = 16384;

// 0 → "A", 25 → "Z", 26 → "AA"; "" for a negative column.
QString ColumnLetters(int column);
// "A" → 0, "ab" → 27; -1 for anything that is not a column of a sheet.
int ColumnIndex(const QString& letters);
// "B12" → row 11, column 1 (also "$B$12", lower case); false when it is no cell address.
bool ParseCellAddress(const QString& address, int* row, int* column);

// Spreadsheet serial numbers (the 1900 date system, day 1 = 1900-01-01, with the spreadsheet's
// phantom 29 February 1900).
double DateToSerial(const QDate& date);
double DateTimeToSerial(const QDateTime& dateTime);
QDate SerialToDate(double serial);

// ---- numbers in texts ------------------------------------------------------------------------

// A text that reads as a number in the program's display forms: an optional minus, digits in
// groups of three separated by blanks or no-break spaces (or no grouping), an optional decimal
// part after "," or ".". Codes stay texts: a whole part with a leading zero ("0012"), more than
// 15 digits, anything else in the text. format receives the matching number format ("0.00",
// "#,##0.00", "0", …) so the cell shows as the text did.
bool ParseNumericText(const QString& text, double* value, QString* format = nullptr);
// The shortest text of a number as a spreadsheet shows it in General format (15 significant
// digits, no exponent), with the given decimal separator.
QString SpreadsheetNumberText(double value, QChar decimalSeparator = QLatin1Char(','));

// ---- writing ---------------------------------------------------------------------------------

struct CellStyle {
    bool bold = false;
    double fontSize = 0;       // 0: the workbook's default font size
    QColor fill;               // invalid: no fill
    bool border = false;       // a thin border on all four sides
    Qt::Alignment align = {};  // horizontal part only; none: the spreadsheet's default
    QString numberFormat;      // spreadsheet number format code ("0.00", "yyyy-mm-dd"); "" General

    bool IsDefault() const;
    QString Key() const;
    bool operator==(const CellStyle&) const = default;
};

// The spreadsheet's colours as the program's colour constants give them: 0x00BBGGRR.
QColor ColorFromBgr(int bgr);

// Builds one .xlsx workbook. Nothing reaches the disk before Close(), which writes the whole
// workbook beside the target and then puts it in place, so a failed write never leaves half a
// file under the target's name. Errors of the calls are collected; the first one is answered by
// Close() (and Error()).
class SpreadsheetWriter {
  public:
    explicit SpreadsheetWriter(const QString& path);
    ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter&) = delete;
    SpreadsheetWriter& operator=(const SpreadsheetWriter&) = delete;

    // Adds a sheet and makes it current. The name is made acceptable to the spreadsheet (at most
    // 31 characters, none of []:*?/\, unique); an empty name gives "Arkusz<n>". Answers the name
    // used. Writing before any AddSheet adds "Arkusz1".
    QString AddSheet(const QString& name = {});
    int SheetCount() const;

    void WriteText(int row, int column, const QString& text, const CellStyle& style = {});
    void WriteNumber(int row, int column, double value, const CellStyle& style = {});
    void WriteDate(int row, int column, const QDate& date, const CellStyle& style = {});
    void WriteDateTime(int row, int column, const QDateTime& dateTime, const CellStyle& style = {});
    // A cell with a style and no value (borders, fills).
    void WriteBlank(int row, int column, const CellStyle& style);
    // Numbers and dates as such; a text that ParseNumericText reads as a number becomes that
    // number with the matching format; any other text stays text; Null writes nothing (or a
    // blank with the style).
    void WriteValue(int row, int column, const QVariant& value, const CellStyle& style = {});
    // Merges the range; its first cell shows the value (as WriteValue writes it). A range of one
    // cell is written as that cell; a range over an earlier merge replaces that merge.
    void MergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn,
                    const QVariant& value, const CellStyle& style = {});

    // Column width in characters of the default font; 0 hides the column.
    void SetColumnWidth(int column, double width);
    void SetRowHidden(int row);
    // Sizes columns [firstColumn, lastColumn] (-1: the last written) of the current sheet to the
    // longest content written into them so far, merged cells left out.
    void FitColumns(int firstColumn = 0, int lastColumn = -1);
    // The width FitColumns gives a column, 0 when nothing was written there.
    double ContentWidth(int column) const;

    // Writes the file; false with Error() when anything failed.
    bool Close();
    QString Error() const { return error_; }
    QString Path() const { return path_; }

  private:
    struct Sheet;
    struct Impl;
    Sheet* Current();
    void* Format(const CellStyle& style);
    void Fail(const QString& what, int code);
    void FailCell(int row, int column, int code);
    void Track(int row, int column, const QString& shown, const CellStyle& style);
    bool CheckCell(int row, int column);

    QString path_;
    QString tempPath_;
    QString error_;
    std::unique_ptr<Impl> d_;
    bool closed_ = false;
};

// A workbook of one sheet of plain cells - texts, and numbers with the number format their texts
// show, all in the default font - for long tables. The file holds the parts SpreadsheetWriter
// makes of the same cells with WriteValue (the same texts of every part, byte for byte), but the
// rows become the sheet's text as they come, straight from the cells' texts, and are compressed
// on the way, on the machine's cores, in pieces that a reader takes as one stream. Cells are
// written top to bottom, each row's left to right; a cell before the last one written is refused
// (Error()). Nothing reaches the target before Close(), as with SpreadsheetWriter.
class PlainSheetWriter {
  public:
    PlainSheetWriter(const QString& path, const QString& sheetName);
    ~PlainSheetWriter();
    PlainSheetWriter(const PlainSheetWriter&) = delete;
    PlainSheetWriter& operator=(const PlainSheetWriter&) = delete;

    // The text as SpreadsheetWriter::WriteValue writes a text in the default style: a number
    // when ParseNumericText reads it as one, else the text; an empty text writes nothing.
    void WriteValue(int row, int column, const QString& text);
    // The number as WriteValue writes the text VariantToCommaNumber gives it ("1234,5"), without
    // that text being made.
    void WriteCommaNumber(int row, int column, double value);
    // As SpreadsheetWriter::FitColumns.
    void FitColumns(int firstColumn = 0, int lastColumn = -1);
    bool Close();
    QString Error() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// ---- spreadsheet automation ------------------------------------------------------------------

// The spreadsheet application as screens drive it: start a workbook, write cells by row number
// and column letter, box, colour, merge and fit them, then show it. "Showing" writes the workbook
// to the data folder's Exp/ and opens it with the desktop's spreadsheet program.
class XlsAutomation {
  public:
    // Starts a new workbook with one sheet (named as given, else "Arkusz1"). Always true here:
    // no outside application has to start.
    bool Start(const QString& sheetName = {});
    bool Started() const { return started_; }

    // The text into every cell of the range (first…last column of the row), bold or not, font
    // size 10.
    void WriteCell(int row, const QString& firstColumn, const QString& lastColumn, bool bold,
                   const QString& text);
    // The text into one cell with that fill colour (0x00BBGGRR) and a thin border.
    void WriteBoxedCell(int row, const QString& column, const QString& text, int colour);
    void MergeCells(const QString& fromCell, const QString& toCell);
    // Values into consecutive cells of a row from the column on (a block of cells).
    void WriteRow(int row, const QString& firstColumn, const QStringList& values);
    // A date value (shown as yyyy-mm-dd); an invalid date empties the cell.
    void WriteDate(int row, const QString& column, const QDate& date);
    // A thin border around every cell of the range.
    void SetBorders(const QString& fromCell, const QString& toCell);
    // Columns fitted to their contents when shown; empty letters: every column.
    void AutoFit(const QString& firstColumn = {}, const QString& lastColumn = {});
    void SetColumnWidth(const QString& column, double width);

    // Writes the workbook to Exp/ and opens it; false (after the notice with the reason) when
    // it cannot be written. The file name comes from the sheet name.
    bool Show();
    QString LastFile() const { return lastFile_; }

    // What a cell holds now, as written ("" when empty): by address, or by zero-based row and
    // column.
    QString Text(const QString& cell) const;
    QString Text(int row, int column) const;
    CellStyle Style(int row, int column) const;
    bool IsMerged(const QString& fromCell, const QString& toCell) const;
    QString SheetName() const { return sheetName_; }

  private:
    struct Cell {
        QVariant value;
        CellStyle style;
    };
    struct Range {
        int r1, c1, r2, c2;
    };
    Cell& At(int row, int column);
    void Ensure();

    bool started_ = false;
    QString sheetName_;
    QMap<QPair<int, int>, Cell> cells_;  // (row, column), zero-based
    QList<Range> merges_;
    QList<QPair<int, int>> fits_;  // column ranges; (-1, -1) every column
    QMap<int, double> widths_;
    QString lastFile_;
};

// The automation object of the program and the design's routines over it.
XlsAutomation& Xls();
bool XlsStart(const QString& sheetName = {});
void XlsWriteCell(int row, const QString& firstColumn, const QString& lastColumn, bool bold,
                  const QString& text);
void XlsWriteBoxedCell(int row, const QString& column, const QString& text, int colour);
void XlsMergeCells(const QString& fromCell, const QString& toCell);
bool XlsShow();

// ---- reading ---------------------------------------------------------------------------------

enum class TextEncoding { Auto, Utf8, Windows1250 };

struct DelimitedTextOptions {
    QChar separator = QLatin1Char(';');
    QChar quote = QLatin1Char('"');  // a null QChar: no quoting, every quote is text
    // Auto: UTF-8 when the file has a UTF-8 byte-order mark or is valid UTF-8, else windows-1250.
    TextEncoding encoding = TextEncoding::Auto;
};

struct SpreadsheetReadOptions {
    // Numbers come back as texts with this decimal separator (the program's VariantToFloat reads
    // either).
    QChar decimalSeparator = QLatin1Char(',');
    // Read only this sheet (zero-based); -1 reads every sheet. The names of all sheets are given
    // either way.
    int onlySheet = -1;
    // For files that are not workbooks (.csv, .txt, anything that is neither .xls nor .xlsx).
    DelimitedTextOptions text;
};

// One sheet as rows of texts. Numbers and dates come as numbers (dates as serial numbers);
// empty cells keep their column's position; trailing empty cells of a row and trailing empty
// rows are left out, so rows may be shorter than columnCount.
struct SheetTable {
    QString name;
    QList<QStringList> rows;
    int columnCount = 0;

    int RowCount() const { return int(rows.size()); }
    QString Cell(int row, int column) const;
    // By address ("B3") or by row from 0 and column letters, as import mappings give them.
    QString Cell(const QString& address) const;
    QString Cell(int row, const QString& columnLetters) const;
};

struct SpreadsheetData {
    QString error;  // empty when the file was read; nothing else is filled otherwise
    QStringList sheetNames;
    QList<SheetTable> sheets;  // every sheet, or just the one asked for

    bool ok() const { return error.isEmpty(); }
    // The sheet read by index into sheetNames (nullptr when it was not read).
    const SheetTable* Sheet(int index) const;
};

// Reads a workbook or a delimited text file, choosing by the file's content (an .xls compound
// file, an .xlsx zip package) and otherwise treating it as delimited text. A file that cannot be
// read whole is refused whole with a text that says why.
SpreadsheetData ReadSpreadsheet(const QString& path, const SpreadsheetReadOptions& options = {});
SpreadsheetData ReadXls(const QString& path, const SpreadsheetReadOptions& options = {});
SpreadsheetData ReadXlsx(const QString& path, const SpreadsheetReadOptions& options = {});
SpreadsheetData ReadDelimitedText(const QString& path, const DelimitedTextOptions& options = {});
// The same from text already in memory (one sheet named "Arkusz1").
SpreadsheetData ParseDelimitedText(const QString& text, const DelimitedTextOptions& options = {});

}  // namespace trovela
