#pragma once
// The card-file window's imports into the exchange tables kontrah (clients) and towar (goods):
// rows of a delimited text file or a spreadsheet, each field taken when its box is ticked, every
// row checked first and then all appended in one transaction; and the clearing of either table.
#include <QList>
#include <QString>
#include <QStringList>

#include "exchange/import/CardImport.h"

namespace trovela {

struct SheetTable;

struct ExchangeCardChoice {
    bool goods = false;      // towar, else kontrah
    bool text = true;        // a text file (column numbers), else a spreadsheet (letters)
    QList<bool> ticked;      // per field, 10 for clients, 13 for goods
    QStringList columns;     // per field: the column number (text) or letter (spreadsheet)
    QChar separator = u';';
    int firstRow = 1, lastRow = 1;
};

inline constexpr int ExchangeClientFields = 10;
inline constexpr int ExchangeGoodsFields = 13;

// A text line cut at the separator: "a;b;;d" gives a, b, "" and d; "a;b;" gives a and b; at
// most `limit` fields.
QStringList SplitExchangeLine(const QString& line, QChar separator, int limit);

// The rows' fields (field k of the choice at index k - 1), from a text file's lines (blank ones
// left out) or from a sheet's rows.
QList<CardSourceRow> ExchangeTextRows(const QStringList& lines, const ExchangeCardChoice& c);
QList<CardSourceRow> ExchangeSheetRows(const SheetTable& sheet, const ExchangeCardChoice& c);
// Reads a text file in the Central European Windows code page.
bool ReadExchangeTextLines(const QString& path, QStringList* lines, QString* error);

// Appends the rows; nothing is written when a row is wrong or the import is stopped.
CardImportOutcome ImportExchangeCards(const QList<CardSourceRow>& rows, const ExchangeCardChoice& c,
                                      const CardImportProgress& progress = {});

// The live rows of an exchange table ("kontrah" or "towar"), -1 when it cannot be read.
int ExchangeTableRows(const QString& table);
// Removes every row of the table in one statement; false with the database's error text.
bool ClearExchangeTable(const QString& table, QString* error);

}  // namespace trovela
