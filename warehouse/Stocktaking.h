#pragma once
// Stocktaking: the snapshot of book stock on numbered count sheets, the counting, the close that
// posts the differences as a PW (surpluses) and an RW (shortages), and the spreadsheet exchange.
//
// Rows of `inwent`: one header per stocktaking (ID = DoID, Kod "RO" open or "ZA" closed) and one
// line per goods item (DoID the header, Ark/Poz the place on the sheets of 30, Ka the book
// quantity, Sp the counted quantity, Ce the valuation price, Wsk "T" once counted, Zakl the tab
// of its quantities). Quantities are kept to 3 decimals, prices to 2.
//
// The start and the close are each one transaction of a few set-based statements, whatever the
// number of goods: the snapshot is one INSERT … SELECT over the goods cards, the close one
// INSERT … SELECT per document, one UPDATE of the goods cards per document and one UPDATE of the
// stocktaking lines. The progress callback is told the share done between the statements.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace trovela {

inline constexpr int StocktakingSheetSize = 30;

using TProgressFn = std::function<void(int percent)>;

struct TStocktakingResult {
    bool ok = false;
    QString error;
    QString id;
    int lines = 0;
    explicit operator bool() const { return ok; }
};

// The condition (on `inwent`, no alias) that picks the header rows, ID = DoID, with its values
// appended to params: the headers' IDs are the distinct DoID values, found one seek each down the
// DoID index, so that the headers are looked up by their IDs instead of every line of every
// stocktaking read to find them. With very many stocktakings, the plain condition; "" when a
// statement fails (LastExecError).
QString StocktakingHeadersCondition(QVariantList& params);

// ---- the lines' tabs and their counts -------------------------------------------------------------

// The lines' tabs: every line, the surpluses (counted above the book quantity at 3 decimals), the
// shortages (below it) and the lines that agree (equal at 3 decimals).
enum class TStocktakingTab { All, Surplus, Shortage, Agreeing };
// The tab's letter, as the lines keep their tab in Zakl (core/StocktakingTabs.h); 0 for every
// line.
char StocktakingTabLetter(TStocktakingTab tab);
// The tab's condition on `inwent` (no alias): " AND ..." or "" for every line. It reads the tab
// each line keeps (every writer of a line's quantities writes it), which an index of the
// stocktaking's lines leads with in each of the screen's orders: a tab's lines are read by
// themselves, however few they are.
QString StocktakingTabCondition(TStocktakingTab tab);
// The condition of a line not counted yet (" AND ...").
inline const QString kUncountedLineCondition = QStringLiteral(" AND (Wsk IS NULL OR Wsk <> 'T')");
// The number of the stocktaking's live lines of the tab (only those not counted yet unless
// withCounted), as its header keeps it: every writer of its lines changes the header's counts in
// the same transaction, after taking the header's row, so that two stations' writes add up. -1
// when the header keeps none (its lines written before the counts were kept, or by hand), or the
// read fails: the lines are then counted.
qint64 KeptLineCount(const QString& id, TStocktakingTab tab, bool withCounted);
// The header's counts taken again from its lines, in one transaction (a header that keeps none
// keeps them from then on), the lines' tabs first set again from their quantities where they
// differ (lines written by hand).
bool RecountStocktakingLines(const QString& id);

// ---- start --------------------------------------------------------------------------------------

struct TStocktakingStart {
    QDate date = QDate::currentDate();
    QString mag;            // the warehouse (with several warehouses); "" is "1"
    bool fromDated = false; // book quantities from the dated stock of datedDate ("yyyyMMdd")
    QString datedDate;
    QString name;
    bool byName = false;     // sheets ordered by name, else by code
    bool salePrice = false;  // valued at the first net sale price, else the purchase price
};

inline const QString kStocktakingStartedText =
    QStringLiteral("Inwentaryzacja w tym dniu jest już rozpoczęta");

// Writes the header and one line per live goods card (TU "T") of the warehouse, in the chosen
// order on sheets of 30. Refused (nothing written) when a live stocktaking of that date (and
// warehouse, with several warehouses) exists.
TStocktakingResult StartStocktaking(const TStocktakingStart& s, const TProgressFn& progress = {});

// ---- counting -----------------------------------------------------------------------------------

// The line edits of the screen and the sheet editor; each marks the line counted.
enum class TCountEdit { SetCounted, SetBook, AddCounted, SetPrice };
bool EditStocktakingLine(const QString& lineId, TCountEdit edit, double value);
// Every line with a book quantity above 0 counted as its book quantity.
bool AutoFillCounts(const QString& id);
// Every count back to 0, not counted.
bool ClearCounts(const QString& id);
// Cancels the header and its lines (rows never exchanged are removed). One transaction.
bool DeleteStocktaking(const QString& id);
bool ChangeStocktakingDate(const QString& id, const QDate& date);
// The place proposed for a line added to the sheets: after the last line, the next sheet after
// a full one.
std::pair<int, int> NextSheetPlace(const QString& id);
// Adds a line of a goods card found on the shelves (its book quantity 0).
TStocktakingResult AddStocktakingLine(const QString& id, const QString& kod, double counted);

// ---- close --------------------------------------------------------------------------------------

struct TStocktakingClose {
    bool documents = true;  // post the differences as PW and RW
    QString regPW = "PW", regRW = "RW";
};
struct TStocktakingCloseResult {
    bool ok = false;
    QString error;
    QString pwId, rwId, pwNrR, rwNrR;
    int pwLines = 0, rwLines = 0;
    explicit operator bool() const { return ok; }
};
inline const QString kStocktakingClosedText =
    QStringLiteral("Uwaga! inwentaryzacja była już zakonczona");

// Closes the stocktaking: with documents, the surpluses become the lines of one PW and the
// shortages the lines of one RW (numbered per register and year of the stocktaking's date), each
// line moving its goods card by the difference, and each stocktaking line keeps the number of the
// document that took it; the header turns "ZA" with the documents' numbers. One transaction; a
// stocktaking closed already is refused with nothing written.
TStocktakingCloseResult CloseStocktaking(const QString& id, const TStocktakingClose& c,
                                         const TProgressFn& progress = {});

// ---- spreadsheet --------------------------------------------------------------------------------

QStringList StocktakingExportCaptions();
// The export rows of the stocktaking's lines in sheet order (values with a decimal comma).
QList<QStringList> StocktakingExportRows(const QString& id);

// One row of the count workbook.
struct TCountRow {
    int row = 0;  // its number in the sheet
    QString kod, qty, mag;
};
// Reads the rows first..last of the workbook's first sheet: the code, quantity and (with several
// warehouses) warehouse columns by their letters. Answers the error of an unreadable file.
QList<TCountRow> ReadCountRows(const QString& path, int first, int last, const QString& codeColumn,
                               const QString& qtyColumn, const QString& magColumn,
                               QString* error = nullptr);

struct TCountImportResult {
    bool ok = false;
    QString error;
    int added = 0;           // rows added to a line
    QStringList notFound;    // "Nie znaleziono <kod>  na pozycji <row>" per row not matched
    int unreadable = 0;      // rows whose quantity is no number or beyond what a count can be
    QStringList errors;      // "Wiersz <row>: ilość "<text>" nie jest liczbą" per such row
    explicit operator bool() const { return ok; }
};
// What is wrong with a count read from the workbook ("" when nothing; the number in *value): a
// number cell as the reader writes it ("1.125", three decimals and a point) or a number typed the
// Polish way ("1,125", "1 234,5"); finite and within what the column keeps.
QString CountProblem(const QString& text, double* value);
// Adds each row's quantity to the counted quantity of the stocktaking's first line of that code
// (and warehouse with several warehouses), in one transaction. The counted flag is not set. Any
// row whose quantity cannot be read refuses the whole import (nothing written), its row named in
// `errors` and in the error text.
TCountImportResult ImportCounts(const QString& id, const QList<TCountRow>& rows,
                                const TProgressFn& progress = {});

}  // namespace trovela
