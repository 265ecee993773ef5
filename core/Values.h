#pragma once
// Value conversion, rounding, number texts and price arithmetic.
//
// A "value" is a field value or any QVariant: an invalid or null variant is Null. Numbers are
// shown the Polish way: "," as the decimal separator and the no-break space U+00A0 between digit
// groups; VariantToFloat reads every text the Format* routines write.
//
// All rounding to decimal places goes through RoundTo: half away from zero with a bias of a
// millionth of the last place, so that binary products such as 1.005 × 100 = 100.4999… still
// round the way a person expects (1.01).
#include <QString>
#include <QVariant>
#include <optional>

namespace trovela {

// The thousands separator of the display texts (no-break space).
inline constexpr QChar ThousandsSeparator = QChar(0x00A0);

// ---- texts -------------------------------------------------------------------------------------

// A value bound to a column stores what the column already holds: both null (a null text, byte
// array, date or time binds as NULL), both numbers of the same value (whole numbers compared as
// such), or of one type and equal. Anything else would change the stored value.
bool SameStoredValue(const QVariant& stored, const QVariant& value);

// The value's text with every apostrophe and double quote replaced by a backquote; Null gives "".
// Whole numbers come out as plain digits, other numbers with up to 15 significant digits and ","
// as the decimal separator; dates as "dd.MM.yyyy".
QString VariantToStr(const QVariant& value);
// The same with only apostrophes replaced (double quotes kept).
QString VariantToStrApos(const QVariant& value);
// The value's text with apostrophes and every character below code 20 replaced by a blank.
QString VariantToStrFlat(const QVariant& value);
// VariantToStr without leading and trailing blanks.
QString VariantToTrimmedStr(const QVariant& value);

// ---- numbers -----------------------------------------------------------------------------------

// Whole number: Null, "", blanks and "-" give 0; numbers and number texts are rounded (halves to
// the even neighbour, as the run-time rounding does); any other text gives 0.
int VariantToInt(const QVariant& value);
// Floating-point number: numbers as they are; a text loses its blanks and no-break spaces, then
// ",", "." or "`" is taken as the decimal separator; empty or invalid gives 0.
double VariantToFloat(const QVariant& value);

// A number typed into a field, read strictly: blanks around it are ignored, then an optional "-",
// the whole part in digits, optionally grouped in threes by single blanks or no-break spaces
// ("1 234 567"), and an optional decimal part after "," ("1 234,56", "-0,5", ",5", "12,").
// A "." stands for the decimal comma ("12.5") unless it could be a thousands mark: a "." followed
// by exactly three digits after a whole part of one to three digits ("1.000", "12.500") is
// refused, and so is a text with both "," and ".". A blank or empty text reads as 0. Anything
// else (letters, "5%", "1,2,3", "12 34", "+5", "1e3", a lone "-") gives nothing.
std::optional<double> ParseTypedNumber(const QString& text);
// ParseTypedNumber of a whole number (no decimal part other than zeros); nothing otherwise.
std::optional<qint64> ParseTypedWhole(const QString& text);

// sign(x) × Trunc(|x| × 10^N + 0.500001) / 10^N for N = 1, 2, 3, 4 or 6; any other N rounds to a
// whole number the same way. Never answers -0; a value that is not finite gives 0.
double RoundTo(int decimals, double x);

// VariantToFloat rounded to a whole number, halves to the even neighbour (2.5 → 2, 3.5 → 4).
double VariantRound0(const QVariant& value);
// VariantToFloat rounded by RoundTo to 1, 2, 3, 4 or 6 decimals.
double VariantRound1(const QVariant& value);
double VariantRound2(const QVariant& value);  // money amounts
double VariantRound3(const QVariant& value);  // quantities
double VariantRound4(const QVariant& value);  // exchange rates
double VariantRound6(const QVariant& value);
// VariantToFloat rounded to SalePriceDecimals or PurchasePriceDecimals.
double VariantRoundSale(const QVariant& value);
double VariantRoundPurchase(const QVariant& value);

// The value's number text with "," replaced by "." and blanks and no-break spaces removed;
// empty or not a number gives "0".
QString VariantToSqlNumber(const QVariant& value);
// The value's number text with "." replaced by "," and blanks and no-break spaces removed;
// empty or not a number gives "0".
QString VariantToCommaNumber(const QVariant& value);

// VariantToFloat rounded to 2, 3 or 4 decimals and written with exactly that many decimals, "."
// as the decimal point and no digit grouping ("0.00", "0.000", "0.0000" for an empty value).
QString SqlFixed2(const QVariant& value);
QString SqlFixed3(const QVariant& value);
QString SqlFixed2b(const QVariant& value);
QString SqlFixed4(const QVariant& value);
// Rounded to 2 decimals in its shortest form with "." ("23", "8.5"); empty gives "0".
QString SqlRound2(const QVariant& value);

// ---- display texts -----------------------------------------------------------------------------

// Money: rounded to 2 decimals, digit groups and exactly 2 decimals. A text is first reduced to
// digits, "-", "E" and one decimal separator (the last "," or "."; earlier ones are thousands
// marks; anything else, such as a percent sign, is dropped). Empty gives "0,00"; a text that is
// still no number comes back unchanged.
QString FormatAmount(const QVariant& value);
// Quantity: rounded to 3 decimals; a whole number without decimals, a fraction with 3 decimals of
// which up to two trailing zeros are cut while TrimQuantityZeros is set; empty gives "0".
QString FormatQuantity(const QVariant& value);
// Rounded to SalePriceDecimals / PurchasePriceDecimals, with digit groups and that many decimals.
QString FormatSalePrice(const QVariant& value);
QString FormatPurchasePrice(const QVariant& value);
// Rounded to 0, 1 or 4 decimals, with digit groups and that many decimals. FormatGrouped0 gives
// "0" for an empty value and a text that is no number unchanged.
QString FormatGrouped0(const QVariant& value);
QString FormatGrouped1(const QVariant& value);
QString FormatGrouped4(const QVariant& value);
// Exactly 2 decimals with ",", no digit groups; empty gives "0,00"; a text that is no number comes
// back unchanged.
QString FormatFixedDisplay(const QVariant& value);
// FormatFixedDisplay with "," replaced by "."; "0.00" for a text that is no number.
QString SqlFixedDisplay(const QVariant& value);
// A text read as FormatAmount reads it, written with exactly 3 decimals and ",", no digit groups;
// empty gives zero with DisplayDecimals decimals; a text that is still no number comes back
// unchanged.
QString FormatFixed3(const QVariant& value);

// ---- rates and discounts -----------------------------------------------------------------------

// "4,3215" → 4 + 3215 / 10000: the part before the first comma as a whole number plus the part
// after it as a whole number divided by 10000; without a comma the whole-number value; a part
// that is no whole number counts 0.
double ParseRate4(const QString& text);
// An exchange rate used as a multiplier: the rate rounded to 4 decimals, or 1 when it is 0.
double RateOrOne(double rate);
// 1 − percent / 100, not rounded.
double DiscountFactor(double percent);
// round2(round2(1 − percent / 100) × value): the factor is brought to 2 decimals first, so a
// discount of 12.5 % applies 0.88.
double ApplyDiscount2(double value, double percent);
// a × c / b cut toward zero to a whole number; 0 when b is 0 (the days a stock lasts).
int RoundProportion(double a, double b, double c);
// True when the two amounts differ by at most 0.0099.
bool SameAmount(double a, double b);

// An amount in a foreign currency in the home currency: amount × rate / units, where the rate is
// quoted for `units` units of the currency ("za ile": 100 for HUF, JPY) and a rate of 0 counts as
// 1 (RateOrOne); units below 1 count as 1. Not rounded.
double ToHomeCurrency(double amount, double rate, double units);
// The multiplier that turns one unit of the currency into the home currency: RateOrOne(rate) /
// units (units below 1 count as 1), not rounded.
double RatePerUnit(double rate, double units);

// ---- VAT ---------------------------------------------------------------------------------------

// net × (1 + rate / 100) and gross / (1 + rate / 100), rate in percent, rounded to 2 decimals, to
// SalePriceDecimals, to PurchasePriceDecimals or (NetFromGross6) to 6 decimals.
double GrossFromNet2(double net, double rate);
double NetFromGross2(double gross, double rate);
double NetFromGross6(double gross, double rate);
double GrossFromNetSale(double net, double rate);
double NetFromGrossSale(double gross, double rate);
double GrossFromNetPurchase(double net, double rate);
double NetFromGrossPurchase(double gross, double rate);
// gross / (1 + rate / 100) for a whole-number rate, rounded to PurchasePriceDecimals.
double NetFromGrossIntRate(int rate, double gross);
// net × rate / 100 and gross × rate / (rate + 100), rounded to 2 decimals.
double VatFromNet(double net, double rate);
double VatFromGross(double gross, double rate);

// ---- margins and markups -----------------------------------------------------------------------

// (price − cost) × 100 / price rounded to 2 decimals; 0 when the price is 0.
double MarginPercent(double price, double cost);
// (price − cost) × 100 / cost rounded to 2 decimals; 0 when the price or the cost is 0.
double MarkupPercent(double price, double cost);
// cost × 100 / (100 − percent) rounded to SalePriceDecimals; a percent of exactly 100 gives the
// cost unchanged. Given a discounted price and its discount it gives the price before discount.
double PriceFromMargin(double cost, double percent);
// PriceFromMargin(cost, percent) − cost, rounded to SalePriceDecimals (0 for exactly 100).
double MarginAmount(double cost, double percent);
// Profitability in percent, not rounded, by the firm's ProfitabilityBasis. 0 for the kind "P".
// With h = price × RateOrOne(rate): 0 when h is not above 0; margin basis (1): 0 when the price is
// 0, else (h − cost) × 100 / h; markup basis: 100 when the cost is 0, else (h − cost) × 100 / cost.
double ProfitPercent(const QString& kind, double cost, double price, double rate);
// The price that gives the profitability percent, not rounded: margin basis (1)
// cost / (1 − percent / 100) (the cost itself for exactly 100); otherwise
// (cost + cost × percent / 100) / RateOrOne(rate).
double PriceFromProfitPercent(double cost, double percent, double rate);

}  // namespace trovela
