#pragma once
// The turnover of the document lines: the filters of the turnover window as one condition over
// `spec`, its orders, the line's profitability and profit, the sums as one grouped statement, the
// export in one pass, and the corrections of a line, each in one transaction with its stock.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "shell/DesktopQueries.h"

namespace trovela {

class TSqlRow;

struct TTurnoverFilter {
    bool wholeRange = false;  // "Od początku": no condition on the date
    QDate from, to;
    QString alias, code, clientGroup, goodsGroup, name, agent, warehouse;
    // "-->" entries are left out by the caller: an unset optional means no condition; an empty
    // group text means the clients or goods without a group.
    bool byClientGroup = false, byGoodsGroup = false;
    QString goodsKind;   // "Towary", "Usługi", "Koszty", "Komis" or "" for all
    QString docKind;     // "->Przychodowe", "<-Rozchodowe", a kind code, or "" for all
    QString registerSymbol;
    bool withoutProforma = true, withoutInternal = true;
};

// "<the lines' table> s [JOIN …] WHERE …" over the live lines with its bound values appended.
QString TurnoverFrom(const TTurnoverFilter& f, QVariantList& params);
// The lines in the order of the sort item (0 date, 1 number, 2 code, 3 name, 4 client), ending
// with the unique ID so that the pages follow one another.
QString TurnoverSelect(const TTurnoverFilter& f, int sortIndex, QVariantList& params);
// The grid column the sort item marks.
int TurnoverSortColumn(int sortIndex);

// "Rentowność" of a line: the markup on cost with the sales value converted by its rate, never
// below 0, "" for a receipt (PR "P"), as "12,5%".
QString TurnoverProfitability(const TSqlRow& row);
// "Zysk" of an issue (PR "R"): the net value less the purchase value, no rate; "" otherwise.
QString TurnoverProfit(const TSqlRow& row);

// The sums of the listed lines: quantity, purchase value (0 without the purchase-price right),
// net and gross sales values, each line rounded as the grid shows it.
struct TTurnoverSums {
    double quantity = 0, purchase = 0, net = 0, gross = 0;
};
TSqlJob TurnoverSumsJob(const TTurnoverFilter& f);
// The number of listed lines.
TSqlJob TurnoverCountJob(const TTurnoverFilter& f);
TTurnoverSums TurnoverSumsFrom(const TSqlRows& rows, bool mayseePurchase);

// The export's header and one row of it for a line.
QStringList TurnoverExportHeader();
QStringList TurnoverExportRow(const TSqlRow& row, bool maySeePurchase);
// Writes every listed line in one pass to the .xlsx at path; false with the reason.
bool WriteTurnoverExport(const TTurnoverFilter& f, const QString& path, bool maySeePurchase,
                         QString* error);

// ---- Corrections of a line ---------------------------------------------------------------------

struct TLineCorrection {
    bool ok = false;
    QString message;  // the reason of a refusal or failure ("" when nothing is to be said)
};

// "Zmień koszt": the purchase price typed (comma, point or backquote as the separator); only for
// a user who may see purchase prices.
TLineCorrection ChangeLineCost(const QString& lineId, const QString& typed);
// "Zmień Kod": the line's code; its stock moves from the old card to the new one.
TLineCorrection ChangeLineCode(const QString& lineId, const QString& newCode);
// "Zmień mag.": the line's warehouse; its stock moves from the old warehouse's card to the new.
TLineCorrection ChangeLineWarehouse(const QString& lineId, const QString& newWarehouse);
// What "Zamień Kody" would change: lines, price-list rows, customer and supplier order lines.
struct TCodeUse {
    int lines = 0, prices = 0, customerOrders = 0, supplierOrders = 0;
};
TCodeUse CodeUse(const QString& code);
QString CodeRenameQuestion(const QString& oldCode, const QString& newCode, const TCodeUse& use);
// "Zamień Kody": every line, price-list row and order line of the old code gets the new one.
TLineCorrection ReplaceCodeEverywhere(const QString& oldCode, const QString& newCode);
// "Usuń": the journal row, the line's stock given back to its card, the line cancelled (deleted
// when never exchanged).
TLineCorrection DeleteTurnoverLine(const QString& lineId);

}  // namespace trovela
