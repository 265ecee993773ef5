/*
 * Recomputes the dependent numbers of a PriceSheet after one of them changes. PriceTyped sends
 * each typed field to its calculation: purchase prices go through AfterPurchaseChange, which may
 * move the sale prices by the driving percentage, while a sale field affects its own level only.
 * RecalculatePercentages closes a purchase change and can also run alone. The routines keep no
 * state of their own and work in place on the sheet they are given.
 */
#include "goods/PriceArithmetic.h"

#include "core/Values.h"

namespace trovela {
namespace {

double R2(double x) { return RoundTo(2, x); }
double RP(double x, const PriceRules& r) { return RoundTo(r.purchaseDecimals, x); }
double Gross2(double net, double rate) { return R2(net * (1 + rate / 100)); }
double Net2(double gross, double rate) { return R2(gross / (1 + rate / 100)); }
double GrossPurchase(double net, const PriceRules& r) { return RP(net * (1 + r.vatRate / 100), r); }

// The fields of a level that follow its net price p at the cost.
void FollowNet(PriceLevel& l, double p, double cost, const PriceRules& r) {
    l.gross = Gross2(p, r.vatRate);
    l.markup = MarkupPercent(p, cost);
    l.margin = MarginPercent(p, cost);
    l.profit = R2(p - cost);
}

// The markup of a level typed (or kept while the purchase price changes).
void FromMarkup(PriceSheet& s, int k, const PriceRules& r) {
    PriceLevel& l = s.level[k];
    const double cost = RP(s.purchaseNet, r);
    const double a = R2(l.markup);
    // With a cost of 80 and a markup of 25 the net price is 80 * 1.25 = 100 and the profit 20. The
    // markup field is only read.
    l.net = R2(cost * (1 + a / 100));
    const double p = l.net;
    l.gross = Gross2(p, r.vatRate);
    l.margin = MarginPercent(p, cost);
    l.profit = R2(p - cost);
}

// The margin of a level typed (or kept). Exactly 100 % changes nothing.
void FromMargin(PriceSheet& s, int k, const PriceRules& r) {
    PriceLevel& l = s.level[k];
    const double cost = RP(s.purchaseNet, r);
    const double m = R2(l.margin);
    // The divisor below is 100 - m, which would be zero here.
    if (m == 100) return;
    // With a cost of 80 and a margin of 20 the net price is 80 * 100 / 80 = 100.
    l.net = R2(cost * 100 / (100 - m));
    const double p = l.net;
    l.gross = Gross2(p, r.vatRate);
    l.markup = MarkupPercent(p, cost);
    l.profit = R2(p - cost);
}

// Levels 1 to 3 after the purchase price changed, then the percentages.
void AfterPurchaseChange(PriceSheet& s, const PriceRules& r) {
    for (int k = 0; k < 3; ++k) {
        if (r.driver == PriceDriver::Markup) FromMarkup(s, k, r);
        if (r.driver == PriceDriver::Margin) FromMargin(s, k, r);
    }
    // This must come last, as it reads the new net prices. It also replaces the profit and the
    // other percentage with values based on the cost at 2 decimals, while the net prices keep the
    // result of the cost at the firm's decimals.
    RecalculatePercentages(s, r);
}

void PurchaseNetTyped(PriceSheet& s, const PriceRules& r) {
    const double cost = RP(s.purchaseNet, r);
    s.purchaseGross = RP(GrossPurchase(cost, r), r);
    AfterPurchaseChange(s, r);
}

}  // namespace

PriceDriver PriceDriverOfRoCN(const QString& roCN) {
    // Case does not matter, and an empty or unknown text falls through to Prices.
    const QString first = roCN.left(1).toUpper();
    if (first == "T") return PriceDriver::Markup;
    if (first == "M") return PriceDriver::Margin;
    return PriceDriver::Prices;
}

QString RoCNOf(PriceDriver driver) {
    switch (driver) {
        case PriceDriver::Markup: return "TNNN";
        case PriceDriver::Margin: return "MNNN";
        case PriceDriver::Prices: break;
    }
    return "NNNN";
}

void PriceTyped(PriceSheet& s, SheetField field, int k, const PriceRules& r) {
    if (field == SheetField::PurchaseNet) {
        PurchaseNetTyped(s, r);
        return;
    }
    if (field == SheetField::PurchaseGross) {
        // Typed gross, the net price always comes with 2 decimals.
        s.purchaseNet = R2(Net2(R2(s.purchaseGross), r.vatRate));
        AfterPurchaseChange(s, r);
        return;
    }
    // The check comes after the purchase fields, which ignore the level.
    if (k < 0 || k > 3) return;
    PriceLevel& l = s.level[k];
    // Level 4 only converts between net and gross and returns before any percentage is touched.
    if (k == 3) {
        if (field == SheetField::Net) l.gross = Gross2(R2(l.net), r.vatRate);
        if (field == SheetField::Gross) l.net = Net2(R2(l.gross), r.vatRate);
        return;
    }
    switch (field) {
        case SheetField::Net: {
            const double cost = RP(s.purchaseNet, r);
            const double p = R2(l.net);
            FollowNet(l, p, cost, r);
            // A price of 0 shows no profit; with a cost of 80 the difference would read -80.
            if (p == 0) l.profit = 0;
            break;
        }
        case SheetField::Gross: {
            const double cost = RP(s.purchaseNet, r);
            l.net = Net2(R2(l.gross), r.vatRate);
            const double p = R2(l.net);
            l.margin = MarginPercent(p, cost);
            l.markup = MarkupPercent(p, cost);
            l.profit = R2(p - cost);
            break;
        }
        case SheetField::Markup: FromMarkup(s, k, r); break;
        case SheetField::Margin: FromMargin(s, k, r); break;
        case SheetField::Profit: {
            const double cost = R2(s.purchaseNet);  // 2 decimals here
            // A purchase price of 10.1234 counts as 10.12, so a typed profit of 5 gives a net
            // price of 15.12.
            l.net = R2(cost + R2(l.profit));
            const double p = l.net;
            l.gross = Gross2(p, r.vatRate);
            l.markup = MarkupPercent(p, cost);
            l.margin = MarginPercent(p, cost);
            break;
        }
        default: break;
    }
}

void VatRateChosen(PriceSheet& s, const PriceRules& r) {
    // This goes first because a driving percentage may set new net prices, which the loop then
    // reads. The loop is still needed for typed prices, whose gross values nothing else updates
    // for the new rate.
    PurchaseNetTyped(s, r);
    for (int k = 0; k < 3; ++k) {
        PriceLevel& l = s.level[k];
        const double cost = RP(s.purchaseNet, r);
        const double p = R2(l.net);
        FollowNet(l, p, cost, r);
        if (p == 0) l.profit = 0;
    }
}

void RecalculatePercentages(PriceSheet& s, const PriceRules& r) {
    const double cost = R2(s.purchaseNet);
    for (int k = 0; k < 3; ++k) {
        PriceLevel& l = s.level[k];
        const double p = R2(l.net);
        // The driving percentage is input and is not computed back from the rounded price: a cost
        // of 0.03 with a markup of 10 gives a net price of 0.03, which would read back as 0.
        if (r.driver != PriceDriver::Margin) l.margin = MarginPercent(p, cost);
        if (r.driver != PriceDriver::Markup) l.markup = MarkupPercent(p, cost);
        l.profit = R2(p - cost);
    }
}

void ApplyNewCardPercentages(PriceSheet& s, PriceDriver driver, const double percents[3]) {
    if (driver == PriceDriver::Prices) return;
    for (int k = 0; k < 4; ++k) {
        // `percents` has three values, so the index is checked before reading. Only the percentage
        // column is set; no price is computed here.
        const double v = k < 3 ? R2(percents[k]) : 0;
        if (driver == PriceDriver::Markup)
            s.level[k].markup = v;
        else
            s.level[k].margin = v;
    }
}

}  // namespace trovela
