#pragma once
// The arithmetic of offers and customer orders without widgets: the totals per VAT rate (the one
// VAT summary of the sales documents), the prices of a line taken from a goods card in the
// document's currency, the discount arithmetic of the line dialogs, their checks, the next free
// goods code and the grid texts of a line.
#include <QList>
#include <QString>

#include "orders/OrderRecord.h"
#include "sales/editor/SalesTotals.h"

#include "shell/Tdane.h"

namespace trovela {

// The VAT class of a rate label (the VAT dictionary's kind; the session's, else the defaults).
int VatKindOfLabel(const QString& label);

// The totals of the document's counted lines (offers: priced lines only) on the price basis,
// VAT once per distinct rate.
struct TOrderTotals {
    double net = 0, vat = 0, gross = 0, discount = 0;
    double GrossBeforeDiscount() const;
    TSalesTotals detail;
};
TOrderTotals ComputeOrderTotals(const QList<TOrderLine>& lines, const QString& basis,
                                OrderKind kind);

// A goods card's price in the document's currency. The card's currency (empty counts as the home
// currency) is first turned into the home currency at its rate, then into the document's
// currency at the document's rate; a rate of 0 counts as 1. Each rate is quoted for its units of
// the currency (cardUnits, docUnits: 100 for HUF).
double CardPriceInDocument(double price, const QString& cardCurrency, double cardRate,
                           const QString& docCurrency, double docRate, double cardUnits = 1,
                           double docUnits = 1);
// The latest rate of a currency from the rate table `kursy` (1 for the home currency or none).
double LatestCurrencyRate(const QString& currency);

// The price after the discount: round2(price × (1 − percent / 100)), the factor not rounded, so
// 12.5 % takes 12.5 % off.
double DiscountedPrice(double price, double percent);
// The discount percent of a price against its price before discount (2 decimals); 0 when either
// is 0.
double DiscountPercentOf(double priceBefore, double price);

// The checks of the line dialogs in their order; the hint text or "" and the field it points at
// (0 name, 1 quantity, 2 price, 3 unit, 4 VAT, 5 code).
struct TOrderLineCheck {
    QString hint;
    int field = -1;
};
TOrderLineCheck CheckLine(OrderKind kind, const QString& name, double quantity, double price,
                     const QString& unit, const QString& vat, bool toCardFile,
                     const QString& code);

// The next free numeric goods code of the given length ("0042" after "0041", "0001" when none)
// on every engine.
QString NextFreeGoodsCode(int length);

// The texts of a line in the lines grid.
QString LineNameHtml(const TOrderLine& l);
double LineValue(const TOrderLine& l);  // r3(il) × r2(CB)
double LineDiscountAmount(const TOrderLine& l);

}  // namespace trovela
