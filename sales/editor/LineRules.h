#pragma once
// The arithmetic and the checks of the line editor, without its widgets: the price rules that
// follow the field the user is typing in (price before discount, discount, price, price level,
// currency price, cost, profitability), and the save checks in their order, each answering the
// text it shows and the field it shows it at.
#include <QString>
#include <QStringList>

namespace trovela {

// The values of the line editor's price fields and the switches that steer the rules.
struct TLinePrices {
    double Ec = 0;    // price after discount, in the document's basis
    double Ec0 = 0;   // price before discount
    double Erab = 0;  // discount %
    double Ez = 0;    // cost in the document's basis
    double Ezn = 0;   // cost, net
    double Erent = 0; // profitability %
    double Eku = 1;   // exchange rate of the currency page
    double EkuUnits = 1;  // the units of the currency Eku is quoted for (100 for HUF)
    double Ecd = 0;   // price in the currency
    bool discount = false;        // "Rabat %"
    bool deriveBefore = false;    // "zmieniaj cenę przed rab."
    double openingPrice = 0;      // the price as the editor opened, 0 without one
    QString priceBasis = "N";
    double vatRate = 0;           // of the chosen VAT label
    QStringList levelPrices;      // CBceny: the price of each level
    int level = 0;                // CBrc
};

// The field that has the focus (or the control that is active) when a value changes.
enum class PriceField { None, Price, BeforeDiscount, Discount, Level, CurrencyPrice, Rate, Cost,
                        Profit };

// P1: the price before discount changed.
void PriceBeforeDiscountChanged(TLinePrices& p, PriceField focus);
// P2: the discount changed.
void DiscountChanged(TLinePrices& p, PriceField focus);
// P3: the price changed (the profitability follows always, the rest only while typing it).
void PriceChanged(TLinePrices& p, PriceField focus);
// P4: the discount from the two prices.
void DiscountFromPrices(TLinePrices& p);
// P5: a price level chosen.
void PriceLevelChosen(TLinePrices& p);
// P6: the rate or the currency price changed.
void CurrencyPriceChanged(TLinePrices& p, PriceField focus);
// P7: the cost changed.
void CostChanged(TLinePrices& p, PriceField focus);
// P8: the profitability changed.
void ProfitChanged(TLinePrices& p, PriceField focus);

// The line as the save checks see it.
struct TLineToSave {
    QString openMode = "N", docKind, itemKind = "U", priceBasis = "N";
    QString code, name, unit, vatLabel;
    double quantity = 0, price = 0, cost = 0, costNet = 0;
    double stockLevel = -1, previousQuantity = 0;
    double vatRate = 0;
    bool goodsKind = false;       // the kind list shows "Towar"
    bool priceShown = true, vatShown = true;
    bool addToCatalogue = false;  // "Dopisz do Kartoteki"
};
// Settings the checks read.
struct TLineCheckSettings {
    double minMargin = 0;         // MINMA
    bool noNegativeStock = false; // UJ "T"
    bool stockKept = true;        // MAG "T"
};
enum class CheckAt { Notice, Code, Name, Quantity, Unit, Vat, Question, Warning };
struct TLineCheck {
    QString text;  // empty: the check passed
    CheckAt at = CheckAt::Notice;
    bool Failed() const { return !text.isEmpty(); }
};
// The checks of the save in their order: the first failure (a notice, a hint at a field, the
// zero-price question); the export warning (CheckAt::Warning) does not stop the save and is
// answered only when every check before it passed. askedZeroPrice tells that the zero-price
// question was answered Yes.
TLineCheck CheckLine(const TLineToSave& l, const TLineCheckSettings& s, bool zeroPriceConfirmed);
// The export warning of a line that passed the checks, or nothing.
QString ExportWarning(const TLineToSave& l);

// The next free numeric code of `width` digits after the highest of `codes` that is made of
// exactly `width` digits (and is below width nines): 1 padded with zeros when there is none.
QString NextNumericCode(const QStringList& codes, int width);

}  // namespace trovela
