#pragma once
// The statements and figures of the sales analyses: each analysis is one or a few grouped
// statements (values bound, tables with the firm prefix) and a plain function that turns their
// rows into what the window's grid shows, so they are tested and measured without widgets.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "shell/DesktopQueries.h"

namespace trovela {

// The first n characters of a text expression, for the engine of the main connection.
QString LeadingChars(const QString& expr, int n);
// The exchange rate of a row with 0 or empty counted as 1.
QString RateOrOneSql(const QString& column = "Kurs");
// A text column usable in GROUP BY and ORDER BY (a Firebird text blob as its leading 255
// characters).
QString GroupableText(const QString& column);

// Runs free (the end of what holds a batch's rows or a grid's figures) in a thread of its own, so
// that the screen does not wait for thousands of rows to be freed.
void FreeOffScreen(std::function<void()> free);
// Returns when everything given to FreeOffScreen so far is freed.
void WaitForOffScreenFrees();
// A new T whose end runs in FreeOffScreen.
template <class T>
std::shared_ptr<T> MakeFreedOffScreen() {
    return std::shared_ptr<T>(new T, [](T* p) { FreeOffScreen([p] { delete p; }); });
}

// A grid: its rows of cell texts, the row of the totals (-1 none) and the cells to colour. The
// texts are either made at once (rows) or made when a cell is asked (count rows of columns cells,
// cell), so that a grid of thousands of rows formats only the cells it shows; lines then tells
// the number of lines of a row's highest cell without making its texts.
struct TAnalysisGrid {
    QList<QStringList> rows;
    int totalsRow = -1;
    QList<std::pair<int, int>> marked;  // (row, column) of highlighted cells
    int count = 0, columns = 0;
    std::function<QString(int row, int column)> cell;
    std::function<int(int row)> lines;

    int RowCount() const { return cell ? count : int(rows.size()); }
    QString Cell(int row, int column) const {
        if (row < 0 || column < 0 || row >= RowCount()) return {};
        if (cell) return column < columns ? cell(row, column) : QString();
        return rows[row].value(column);
    }
    QStringList Row(int row) const {
        if (!cell) return rows.value(row);
        QStringList out;
        if (row < 0 || row >= count) return out;
        for (int c = 0; c < columns; ++c) out << cell(row, c);
        return out;
    }
};

// ---- Sales and profitability --------------------------------------------------------------------

struct TSalesProfitFilter {
    QDate from, to;
    bool bySaleDate = false;        // "Sprzedaży": DSp, else DWy
    int selection = 0;              // 0 all, 1 VAT invoices, 2 receipts, 3 corrections, 4 bills
    QString registerSymbol, alias, group, agent, user;
    bool onlyPaid = false, profitFromGross = false, withoutFiscalised = true;
};
TSqlJob SalesProfitJob(const TSalesProfitFilter& f);
struct TSalesProfit {
    TAnalysisGrid grid;        // 20 columns, the totals row last
    QStringList currencies;    // met in the rows, in order of first appearance
    QList<int> profitRows;     // rows whose profit is above 0 ("Zysk" on $CCFFCC)
    // Each document row's figures as its cells show them (rounded to the grosz): gross, to pay,
    // net, cost and the rate.
    struct Shown {
        double gross = 0, due = 0, net = 0, cost = 0, rate = 0;
    };
    QVector<Shown> shown;
};
TSalesProfit SalesProfitFrom(const TSqlRows& rows, const TSalesProfitFilter& f);
// The summary row of a currency from the main grid's rows: caption, W, D, profit, profitability.
QStringList CurrencySummaryRow(const TSalesProfit& profit, const QString& caption,
                               bool profitFromGross);

// ---- Rankings -----------------------------------------------------------------------------------

// The documents' sums per client and rate; CustomerRankingFrom converts, sums and ranks them.
TSqlJob CustomerRankingJob(const QDate& from, const QDate& to);
TSqlJob ClientCardsJob();
struct TCustomerRanking {
    TAnalysisGrid grid;  // 9 columns
    QList<double> bars;  // net sales of each ranked row
    int withoutRate = 0;  // documents whose rate was 0 or empty (counted at 1)
};
// The first top clients by their unconverted gross sum (a tie by alias, then tax number).
TCustomerRanking CustomerRankingFrom(const TSqlRows& sums, const TSqlRows& clients,
                                     bool maySeeProfitability, int top);

struct TGoodsRankingOptions {
    QDate from, to;
    int top = 30;
    bool byName = false, byQuantity = false, gross = false;
};
TSqlJob GoodsRankingJob(const TGoodsRankingOptions& o);
TSqlJob GoodsNamesJob();
struct TGoodsRanking {
    TAnalysisGrid grid;  // 5 columns
    QList<double> bars;
    int withoutRate = 0;
};
TGoodsRanking GoodsRankingFrom(const TSqlRows& ranking, const TSqlRows& goods,
                               const TGoodsRankingOptions& o);

// The note of the documents whose rate was 0 or empty ("" when none).
QString RankingRateNote(int documents);

// ---- Sales structure over time ------------------------------------------------------------------

struct TSalesYearFilter {
    int year = 2000;
    bool gross = false, withReservations = false;
    QString code, name, warehouse, alias, clientGroup, goodsGroup, user;
};
TSqlJob SalesYearJob(const TSalesYearFilter& f);
// Cells [month 0..11][day 0..30]; an empty cell has no value. Measures: 0 PLN value, 1 value in
// the currency, 2 quantity, 3 profit, 4 profitability.
using TYearCells = std::array<std::array<std::optional<double>, 31>, 12>;
TYearCells SalesYearCells(const TSqlRows& rows, int measure);
QString YearCellText(double value, int measure);
// The month totals (the mean of the filled days for profitability) and the year total.
std::array<double, 12> MonthTotals(const TYearCells& cells, int measure);
double YearTotal(const TYearCells& cells, int measure);
TSqlJob SalesDayJob(const QDate& day, bool withReservations);

// ---- Regularity --------------------------------------------------------------------------------

// The twelve month keys "yyyyMM", the current month first.
QStringList RegularityMonthKeys(const QDate& today);
TSqlJob RegularityClientsJob();
TSqlJob RegularityCountsJob(const QDate& today, const QString& group, const QString& agent);
struct TRegularityRow {
    QString alias, name, info;
    std::array<int, 12> counts{};
};
QList<TRegularityRow> RegularityFrom(const TSqlRows& clients, const TSqlRows& counts,
                                     const QStringList& keys);
TSqlJob RegularityDocumentsJob(const QString& alias);

// ---- By client and goods -----------------------------------------------------------------------

struct TClientGoodsFilter {
    bool purchases = false;  // the purchase window (zakupy)
    QDate from, to;
    QString group, agent;    // "" no condition
    bool gross = false, byName = false;
};
TSqlJob ClientGoodsJob(const TClientGoodsFilter& f);
struct TClientGoodsRow {
    QString alias, name, city, street;
    int documents = 0;
    double value = 0, valuePln = 0;
};
QList<TClientGoodsRow> ClientGoodsFrom(const TSqlRows& rows);
// Sorted by the order item: 0 alias, 1 full name, 2 city, 3 value (descending, signed).
void SortClientGoods(QList<TClientGoodsRow>& rows, int order);
TSqlJob ClientGoodsLinesJob(const TClientGoodsFilter& f, const QString& key);
struct TClientGoodsLine {
    QString code, name, document;
    double quantity = 0, price = 0, pricePln = 0, value = 0;
    bool summed = false;
};
struct TClientGoodsDetail {
    QList<TClientGoodsLine> lines;
    std::array<double, 12> months{};
    std::array<int, 12> bars{};  // percent of the year
};
TClientGoodsDetail ClientGoodsDetailFrom(const TSqlRows& lines, const TClientGoodsFilter& f,
                                         bool sumGoods);

// ---- Daily sales -------------------------------------------------------------------------------

TSqlJob SalesByDayJob(const QDate& from, const QDate& to, const QString& registerSymbol,
                      bool withoutFiscalised);
TAnalysisGrid SalesByDayFrom(const TSqlRows& rows);
TSqlJob SalesByItemJob(const QDate& from, const QDate& to, const QString& registerSymbol);
TSqlJob DocumentNumberJob(const QDate& from, const QDate& to, const QString& registerSymbol,
                          bool last);
TAnalysisGrid SalesByItemFrom(const TSqlRows& rows);

// ---- Weights -----------------------------------------------------------------------------------

TSqlJob WeightCardsJob();
TSqlJob WeightLinesJob(const QDate& from, const QDate& to, bool byName);
TAnalysisGrid WeightsFrom(const TSqlRows& lines, const TSqlRows& cards, bool byName);

// ---- Monthly sales -----------------------------------------------------------------------------

TSqlJob MonthlySalesJob(int year, int fromMonth, int toMonth, const QString& alias,
                        const QString& group);
struct TMonthlySales {
    TAnalysisGrid grid;                    // month rows, an empty row, the totals row
    std::array<QString, 12> keys;          // "yyyyMM" of the months with documents
    std::array<double, 12> gross{};
};
TMonthlySales MonthlySalesFrom(const TSqlRows& rows, int year, int fromMonth, int toMonth);

}  // namespace trovela
