/*
 * Adds up the lines of a sales document into its net, VAT and gross, its home-currency amounts,
 * cost, advances, discount and weight. Lines are first grouped by VAT class and rate, and VAT is
 * worked out once per group from the summed net or gross, whichever the price basis names, so it
 * can differ by a hundredth from VAT added line by line. One accumulator serves both entry points:
 * it takes the lines in order and is then closed once. Copying the result into the header is a
 * separate step for the caller.
 */
#include "sales/editor/SalesTotals.h"

#include <QHash>
#include <cmath>

#include "core/Globals.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
}  // namespace

double TSalesTotals::NetTotal() const { return R2(net[0] + net[1] + net[2] + net[3] + net[4]); }
double TSalesTotals::VatTotal() const { return R2(vat[1] + vat[2] + vat[4]); }
double TSalesTotals::GrossTotal() const {
    return R2(gross[0] + gross[1] + gross[2] + gross[3] + gross[4]);
}

// Negative numbers and those above 3 fall into class 4, which also keeps the result a valid index
// into the five-element class sums.
int VatClassOfLine(int stVAT) { return stVAT >= 0 && stVAT <= 3 ? stVAT : 4; }

// Rounds price and quantity before multiplying, exactly as the totals do, so a printed line value
// agrees with what the line adds to its group: 3 at 3.33 gives 9.99.
double LineValue(const TSalesLine& line, const QString& priceBasis) {
    const double price = RoundTo(SalePriceDecimals, priceBasis == "B" ? line.CB : line.CN);
    return R2(price * RoundTo(3, line.il));
}

namespace {

// The totals summed line by line in the document's order, then per rate.
class TTotalsSum {
  public:
    // For a "VKO" of variant "R" the advance split is off and noCost_ is on, so neither cost nor
    // advances are gathered.
    TTotalsSum(const QString& priceBasis, const QString& kind, const QString& finalVariant)
        : gross_(priceBasis == "B"),
          finalWithAdvances_(kind == "VKO" && finalVariant != "R"),
          noCost_(kind == "VZA" || kind == "PRO" || kind == "VKO") {}

    void Add(const TSalesLine& l) {
        const double q = RoundTo(3, l.il);
        const double cz = RoundTo(PurchasePriceDecimals, l.Cz);
        const double cn = RoundTo(SalePriceDecimals, l.CN);
        const double cb = RoundTo(SalePriceDecimals, l.CB);
        const int cls = VatClassOfLine(l.stVAT);
        // Classes without VAT are one group whatever rate a line carries.
        const double rate = cls == 0 || cls == 3 ? 0 : R2(l.Vat);
        // Class 2 at 23% gives 200002300. The whole-number key keeps tiny floating-point
        // differences in a rate from opening a second group.
        const qint64 key = qint64(cls) * 100000000 + qint64(std::llround(rate * 100));
        auto it = index_.find(key);
        if (it == index_.end()) {
            it = index_.insert(key, int(t_.rates.size()));
            TRateTotal r;
            r.vatClass = cls;
            r.rate = rate;
            t_.rates << r;
            // Grows in step with t_.rates, as one index addresses both lists.
            summed_ << 0.0;
        }
        summed_[*it] += R2((gross_ ? cb : cn) * q);
        // The discount is taken from the gross price even when the document is priced net.
        t_.discountTotal += R2(R2(MarginAmount(cb, R2(l.PrRab))) * q);
        t_.weight += RoundTo(3, l.Waga);
        if (finalWithAdvances_) {
            if (q >= 0) {
                t_.costTotal += R2(cz * q);
            } else {
                // A line with il -1, CN 100 and CB 123 adds 100 and 123 here as positive amounts,
                // while its negative value has already lowered its group's sum above.
                t_.advanceNet += std::abs(R2(cn * q));
                t_.advanceGross += std::abs(R2(cb * q));
            }
        } else if (!noCost_) {
            t_.costTotal += R2(cz * q);
        }
    }

    // Call once, after the last line: the class sums are added into t_ itself, so a second call
    // would double them.
    TSalesTotals Result(double exchangeRate, double rateUnits) {
        TSalesTotals& t = t_;
        for (int i = 0; i < t.rates.size(); ++i) {
            TRateTotal& r = t.rates[i];
            const double sum = R2(summed_[i]);
            const bool carriesVat = r.vatClass == 1 || r.vatClass == 2 || r.vatClass == 4;
            if (gross_) {
                r.gross = sum;
                // Gross 123 at 23% holds VAT 23. Net is then the remainder, so net and VAT always
                // add back to the gross.
                r.vat = carriesVat ? R2(sum * r.rate / (100 + r.rate)) : 0;
                r.net = R2(sum - r.vat);
            } else {
                r.net = sum;
                r.vat = carriesVat ? R2(r.rate * sum / 100) : 0;
                r.gross = R2(sum + r.vat);
            }
            // Converted and rounded per rate, then summed, so the document's home-currency amounts
            // equal the sum of its rate rows.
            r.plnNet = R2(r.net * exchangeRate / RateUnits(rateUnits));
            r.plnVat = R2(r.vat * exchangeRate / RateUnits(rateUnits));
            t.net[r.vatClass] = R2(t.net[r.vatClass] + r.net);
            t.vat[r.vatClass] = R2(t.vat[r.vatClass] + r.vat);
            t.gross[r.vatClass] = R2(t.gross[r.vatClass] + r.gross);
            t.plnNet = R2(t.plnNet + r.plnNet);
            t.plnVat = R2(t.plnVat + r.plnVat);
        }
        t.plnGross = R2(t.plnNet + t.plnVat);
        t.costTotal = R2(t.costTotal);
        t.advanceNet = R2(t.advanceNet);
        t.advanceGross = R2(t.advanceGross);
        t.discountTotal = R2(t.discountTotal);
        t.weight = RoundTo(3, t.weight);
        return t;
    }

  private:
    const bool gross_, finalWithAdvances_, noCost_;
    TSalesTotals t_;
    // The summed side (net or gross) per class and rate; the key is the class and the rate in
    // hundredths of a percent.
    QHash<qint64, int> index_;
    QList<double> summed_;
};

}  // namespace

TSalesTotals ComputeSalesTotals(const QList<TSalesLine>& lines, const QString& priceBasis,
                                const QString& kind, const QString& finalVariant,
                                double exchangeRate, double rateUnits) {
    TTotalsSum sum(priceBasis, kind, finalVariant);
    for (const TSalesLine& l : lines) sum.Add(l);
    return sum.Result(exchangeRate, rateUnits);
}

// Gives the totals as they would stand with one more line, leaving the caller's list unchanged.
TSalesTotals ComputeSalesTotalsWith(const QList<TSalesLine>& lines, const TSalesLine& added,
                                    const QString& priceBasis, const QString& kind,
                                    const QString& finalVariant, double exchangeRate,
                                    double rateUnits) {
    TTotalsSum sum(priceBasis, kind, finalVariant);
    for (const TSalesLine& l : lines) sum.Add(l);
    sum.Add(added);
    return sum.Result(exchangeRate, rateUnits);
}

double DocumentInPln(const TSalesHeader& h, double amount) {
    return R2(ToHomeCurrency(R2(amount), RoundTo(4, h.Kurs), RateUnits(h.Przel)));
}

QString RateQuotedFor(const TSalesHeader& h) {
    return QString::number(RateUnits(h.Przel)) + " " + h.Wal;
}

void ApplyTotalsToHeader(const TSalesTotals& t, const QString& finalVariant, TSalesHeader& h) {
    h.N0 = t.net[0];
    h.N1 = t.net[1];
    h.N2 = t.net[2];
    h.N3 = t.net[3];
    h.N4 = t.net[4];
    h.V1 = t.vat[1];
    h.V2 = t.vat[2];
    h.V4 = t.vat[4];
    h.Wart = t.GrossTotal();
    h.Koszt = t.costTotal;
    // In other cases Przedp keeps the value it had.
    if ((h.Typ == "VKO" || h.Typ == "RKO") && finalVariant != "R") h.Przedp = t.advanceNet;
}

// Starts from Cena, not from the current price, so applying a discount again replaces the earlier
// one: Cena 200 at 10 percent on a net basis gives CN 180 each time. The side named by NB is
// discounted and the other derived from it.
void ApplyLineDiscount(TSalesLine& line, double percent) {
    const double base = RoundTo(2, line.Cena);
    const double factor = 1 - RoundTo(2, percent) / 100;
    if (line.NB == "B") {
        line.CB = RoundTo(2, factor * base);
        line.CN = NetFromGross2(line.CB, line.Vat);
    } else {
        line.CN = RoundTo(2, factor * base);
        line.CB = GrossFromNet2(line.CN, line.Vat);
    }
    line.PrRab = RoundTo(2, percent);
}

}  // namespace trovela
