#pragma once
// The price arithmetic of the goods card: the purchase price and the four sale price levels, each
// typed net or gross, and levels 1 to 3 also through a markup %, a margin % or a profit amount.
// Whatever field is typed, the other fields of its level follow; the routines here compute what
// follows, as pure functions over the values the fields show.
//
// The sheet holds every field as the number its text reads (VariantToFloat): a field whose text is
// not a number is 0. A routine reads the fields it needs rounded as the card rounds them (sale
// prices, percentages and profits to 2 decimals; the purchase price to the firm's purchase-price
// decimals where the card says so) and writes the fields that follow, already rounded the way
// they are shown. The typed field itself is never written, so the user's text stays as typed.
// All rounding is RoundTo (core/Values.h): half away from zero with a bias of 0.000001.
#include <QString>

namespace trovela {

// Which column drives the prices of levels 1 to 3: the first character of `RoCN`.
enum class PriceDriver {
    Prices,  // "N": the typed prices drive both percentages
    Markup,  // "T": "Narzut" ticked; a new purchase price moves the prices, keeping the markups
    Margin,  // "M": "Marża" ticked; a new purchase price moves the prices, keeping the margins
};
PriceDriver PriceDriverOfRoCN(const QString& roCN);
// "TNNN", "MNNN" or "NNNN".
QString RoCNOf(PriceDriver driver);

struct PriceRules {
    double vatRate = 0;         // percent of the chosen VAT label
    int purchaseDecimals = 2;   // the firm's purchase-price decimals: 2, 4 or 6
    PriceDriver driver = PriceDriver::Prices;
};

// One sale price level. Level 4 (index 3) has net and gross only: its percentages and profit are
// kept as loaded and never computed.
struct PriceLevel {
    double net = 0, gross = 0, markup = 0, margin = 0, profit = 0;
};

struct PriceSheet {
    double purchaseNet = 0;    // `Ec` (`Cz`)
    double purchaseGross = 0;  // `EcB` (`CzB`)
    double currencyPrice = 0;  // `Ecd` (`Cd`): kept beside the others, never derived
    PriceLevel level[4];
};

// The field the user typed into.
enum class SheetField { PurchaseNet, PurchaseGross, Net, Gross, Markup, Margin, Profit };

// What typing into the field does to the other fields. `level` (0 to 3) names the level of the
// sale fields; it is not used for the purchase fields. The markup, margin and profit of level 4
// change nothing.
void PriceTyped(PriceSheet& sheet, SheetField field, int level, const PriceRules& rules);

// A VAT label was chosen: the purchase gross price follows the net one (and the prices driven by
// the percentages follow it), then the gross prices of levels 1 to 3 follow their net prices.
// Level 4 keeps both of its prices.
void VatRateChosen(PriceSheet& sheet, const PriceRules& rules);

// The percentages of levels 1 to 3 from the prices and the purchase price (2 decimals here),
// leaving the driving column as it is; the profit of each level follows. Run after loading a card
// and after the purchase price changed.
void RecalculatePercentages(PriceSheet& sheet, const PriceRules& rules);

// The driving column of levels 1 to 3 of a new card: the markup column with MARZAK "T", the margin
// column with "M", each from the setting values (F1 of MARZAK, MARZAK2, MARZAK3) rounded to 2
// decimals; level 4 gets 0. With neither nothing is preset.
void ApplyNewCardPercentages(PriceSheet& sheet, PriceDriver driver, const double percents[3]);

}  // namespace trovela
