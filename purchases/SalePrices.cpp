/*
 * Keeps the net, gross, markup, margin and profit of a sale price consistent when one of them
 * changes. Each "Typed" function rounds the typed field, derives net and gross from it and then
 * refreshes the other figures, mostly through Follow. A new purchase price re-runs the markup or
 * margin rule on three levels.
 */
#include "purchases/SalePrices.h"

#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
// The purchase price keeps its own decimals: a cost of 1,2345 is not 1,23.
double Cost(double c) { return RoundTo(PurchasePriceDecimals, c); }
double P(const TSaleLevel& l, const TSaleRules& r) { return R2(r.basis == "B" ? l.gross : l.net); }
// The flags spare the percentage the user typed: markup 12.34 on cost 1.00 gives price 1.12, and
// recomputing would turn it into 12.
void Follow(TSaleLevel& l, const TSaleRules& r, bool markup, bool margin) {
    const double p = P(l, r);
    const double c = Cost(r.cost);
    if (markup) l.markup = MarkupPercent(p, c);
    if (margin) l.margin = MarginPercent(p, c);
    l.profit = R2(p - c);
}
}  // namespace

// Only the first character counts; writing back through RoCNOfDriver sets the other three to N.
SaleDriver SaleDriverOfRoCN(const QString& roCN) {
    const QString f = roCN.left(1);
    return f == "T" ? SaleDriver::Markup : f == "M" ? SaleDriver::Margin : SaleDriver::None;
}

QString RoCNOfDriver(SaleDriver d) {
    return d == SaleDriver::Markup ? "TNNN" : d == SaleDriver::Margin ? "MNNN" : "NNNN";
}

void SaleNetTyped(TSaleLevel& l, const TSaleRules& r) {
    l.net = R2(l.net);
    l.gross = GrossFromNet2(l.net, r.rate);
    Follow(l, r, true, true);
    // A cleared price shows no profit instead of a loss equal to the cost.
    if (l.net == 0) l.profit = 0;
}

void SaleGrossTyped(TSaleLevel& l, const TSaleRules& r) {
    l.gross = R2(l.gross);
    l.net = NetFromGross2(l.gross, r.rate);
    Follow(l, r, true, true);
}

// Cost 10.00 with markup 25 gives 12.50, as gross or net according to the basis.
void SaleMarkupTyped(TSaleLevel& l, const TSaleRules& r) {
    const double k = R2(l.markup);
    const double c = Cost(r.cost);
    if (r.basis == "B") {
        l.gross = R2((k / 100 + 1) * c);
        l.net = NetFromGross2(l.gross, r.rate);
    } else {
        l.net = R2((k / 100 + 1) * c);
        l.gross = GrossFromNet2(l.net, r.rate);
    }
    Follow(l, r, false, true);
}

void SaleMarginTyped(TSaleLevel& l, const TSaleRules& r) {
    const double m = R2(l.margin);
    // Avoids dividing by zero below. Cost 8.00 with margin 20 gives 8 / 80 * 100 = 10.00.
    if (m == 100) return;
    const double c = Cost(r.cost);
    const double price = R2(c / (100 - m) * 100);
    if (r.basis == "B") {
        l.gross = price;
        l.net = NetFromGross2(price, r.rate);
    } else {
        l.net = price;
        l.gross = GrossFromNet2(price, r.rate);
    }
    Follow(l, r, true, false);
}

void SaleProfitTyped(TSaleLevel& l, const TSaleRules& r, double netCost) {
    const double c = R2(netCost);
    l.net = R2(c + R2(l.profit));
    l.gross = GrossFromNet2(l.net, r.rate);
    const double p = P(l, r);
    l.markup = MarkupPercent(p, c);
    l.margin = MarginPercent(p, c);
}

// Works from net prices whatever the basis, so the caller passes a net cost.
void SaleRecomputeMargins(TSaleLevel levels[3], SaleDriver driver, double netCost) {
    const double c = Cost(netCost);
    for (int i = 0; i < 3; ++i) {
        TSaleLevel& l = levels[i];
        const double net = R2(l.net);
        if (driver != SaleDriver::Margin) l.margin = MarginPercent(net, c);
        if (driver != SaleDriver::Markup) l.markup = MarkupPercent(net, c);
        l.profit = R2(net - c);
    }
}

// Without a driver, or without replacePrices, nothing changes; the caller runs
// SaleRecomputeMargins afterwards.
void SalePurchasePriceChanged(TSaleLevel levels[3], SaleDriver driver, bool replacePrices,
                              const TSaleRules& r) {
    if (replacePrices) {
        for (int i = 0; i < 3; ++i) {
            if (driver == SaleDriver::Markup) SaleMarkupTyped(levels[i], r);
            if (driver == SaleDriver::Margin) SaleMarginTyped(levels[i], r);
        }
    }
}

double SaleStoredPercent(const TSaleLevel& l, SaleDriver driver) {
    return R2(driver == SaleDriver::Markup ? l.markup : l.margin);
}

}  // namespace trovela
