#pragma once
// The goods card's three sale prices set from a purchase line: for each level the net price, the
// gross price, the markup %, the margin % and the unit profit, any of which the user may type.
// Pure functions over the values the fields show (every sale-price value rounded to 2 decimals
// first).
//
// The cost c is the purchase price in the document's basis (net, or gross with basis "B"), with
// the purchase-price decimals; the comparison price p of a level is its gross price with basis
// "B", else its net price.
#include <QString>

namespace trovela {

struct TSaleLevel {
    double net = 0, gross = 0, markup = 0, margin = 0, profit = 0;
};

enum class SaleDriver { None, Markup, Margin };  // RoCN "N", "T", "M"
SaleDriver SaleDriverOfRoCN(const QString& roCN);
QString RoCNOfDriver(SaleDriver d);

struct TSaleRules {
    double rate = 0;        // sale VAT percent
    double cost = 0;        // c
    QString basis = "N";    // "N" or "B"
};

void SaleNetTyped(TSaleLevel& l, const TSaleRules& r);
void SaleGrossTyped(TSaleLevel& l, const TSaleRules& r);
void SaleMarkupTyped(TSaleLevel& l, const TSaleRules& r);
void SaleMarginTyped(TSaleLevel& l, const TSaleRules& r);  // 100 % changes nothing
// The profit rule always compares with the net purchase price `netCost` (Ec, 2 decimals).
void SaleProfitTyped(TSaleLevel& l, const TSaleRules& r, double netCost);

// A new purchase price: with a driver, the driven rule runs for the three levels (only when the
// prices are to be replaced); the margins are recomputed afterwards.
void SalePurchasePriceChanged(TSaleLevel levels[3], SaleDriver driver, bool replacePrices,
                              const TSaleRules& r);
// Margins and markups of the three levels from their net prices and the net cost, the driving
// percentage kept; the profit follows.
void SaleRecomputeMargins(TSaleLevel levels[3], SaleDriver driver, double netCost);

// The driving percentage stored in na1..na3: the markup with "Licz z narzutu", else the margin.
double SaleStoredPercent(const TSaleLevel& l, SaleDriver driver);

}  // namespace trovela
