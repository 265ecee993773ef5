#pragma once
// The totals of a sales document from its lines: net, VAT and gross per VAT rate, added up into
// the five VAT classes of the header (N0..N4, V1, V2, V4), the discount amount, the purchase cost,
// the advance deductions of a final invoice, the weight and, for a currency document, the values
// in the domestic currency. Pure functions, linear in the number of lines.
//
// VAT is computed once per distinct rate from that rate's total: net pricing VAT = round2(rate ×
// net / 100), gross = net + VAT; gross pricing VAT = round2(gross × rate / (100 + rate)), net =
// gross − VAT. Classes 0 (zero rate) and 3 (exempt) carry no VAT; a class that holds several
// rates (class 4, or an old and a new label of one class) adds up the VAT of each rate.
#include <QList>
#include <QString>

#include "sales/editor/SalesRecord.h"

namespace trovela {

// One rate of a document: its class, its rate and the values of its lines.
struct TRateTotal {
    int vatClass = 2;
    double rate = 0;
    double net = 0, vat = 0, gross = 0;
    double plnNet = 0, plnVat = 0;  // in the domestic currency at the document's rate
};

struct TSalesTotals {
    double net[5] = {0, 0, 0, 0, 0};
    double vat[5] = {0, 0, 0, 0, 0};  // only classes 1, 2 and 4 carry VAT
    double gross[5] = {0, 0, 0, 0, 0};
    QList<TRateTotal> rates;  // in the order the rates first appear
    double costTotal = 0;
    double advanceNet = 0, advanceGross = 0;
    double discountTotal = 0;
    double weight = 0;
    double plnNet = 0, plnVat = 0, plnGross = 0;
    double NetTotal() const;
    double VatTotal() const;
    double GrossTotal() const;
};

// The class a line is summed in: its stVAT for 0 to 3, 4 for anything else.
int VatClassOfLine(int stVAT);

// The totals of the lines for the document's price basis ("B" gross, else net), kind and, for a
// final invoice, its variant ("R" a settlement invoice); exchangeRate, quoted for rateUnits units
// of the currency (`przel`: 100 for HUF; none or 0 is 1), converts to PLN.
TSalesTotals ComputeSalesTotals(const QList<TSalesLine>& lines, const QString& priceBasis,
                                const QString& kind, const QString& finalVariant = {},
                                double exchangeRate = 1, double rateUnits = 1);
// The same for the lines and one more line after them (a line about to be added): the totals the
// document will have, without a copy of its lines.
TSalesTotals ComputeSalesTotalsWith(const QList<TSalesLine>& lines, const TSalesLine& added,
                                    const QString& priceBasis, const QString& kind,
                                    const QString& finalVariant = {}, double exchangeRate = 1,
                                    double rateUnits = 1);

// An amount of the document in PLN at its rate for its units (ToHomeCurrency), to 2 decimals.
double DocumentInPln(const TSalesHeader& header, double amount);
// What the document's rate is quoted for: "1 EUR", "100 HUF".
QString RateQuotedFor(const TSalesHeader& header);

// Puts the totals into the header: N0..N4, V1, V2, V4, Wart, Koszt, and Przedp of a final
// invoice that is not a settlement invoice.
void ApplyTotalsToHeader(const TSalesTotals& totals, const QString& finalVariant,
                         TSalesHeader& header);

// The document discount applied to a line: its price before discount (Cena) less the percent
// gives the price of the line's basis (CB for a gross line, else CN) and the other from it at
// the line's rate; the line's discount becomes the percent. Amounts to 2 places.
void ApplyLineDiscount(TSalesLine& line, double percent);

// The value of one line as the grid shows it: quantity × gross price with gross pricing, else
// quantity × net price (prices to the sale-price places, quantity to 3 places).
double LineValue(const TSalesLine& line, const QString& priceBasis);

}  // namespace trovela
