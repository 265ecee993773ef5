/*
 * Turns purchase lines into header amounts per VAT row and into the totals shown beside them. Each
 * line is first rounded by the purchase rules, then handed to the shared ComputeSalesTotals as a
 * single unit of that value, and AmountsOf maps the result to the header's rows. TPurchaseLineSums
 * gives the same figures while lines are being added, so its Add has to repeat the rounding of the
 * whole-list functions exactly. The rest works out typed rate rows, proposes payment and copies
 * amounts to and from the header.
 */
#include "purchases/PurchaseTotals.h"

#include <algorithm>
#include <cmath>

#include "core/Globals.h"
#include "core/Values.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
// Reads the global decimals at each call, so the same lines can give other sums once that setting
// changes.
double RP(double x) { return RoundTo(PurchasePriceDecimals, x); }
}  // namespace

double TPurchaseAmounts::GrossTotal() const { return R2(B0 + B1 + B2 + B4); }
double TPurchaseAmounts::NetTotal() const { return R2(N0 + N1 + N2 + N4); }

int PurchaseRowOfClass(int stVAT) {
    if (stVAT == 2 || stVAT == 1) return stVAT;
    if (stVAT == 0 || stVAT == 3) return 0;
    return 4;
}

// Quantity, price and product are rounded before the final 2 decimals. Quantity 10 at 1.2346 gives
// 12.346 and then 12.35 with four price decimals, but 12.30 with two.
double PurchaseLineValue(const TPurchaseLine& l, const QString& basis) {
    return R2(RP(RoundTo(3, l.il) * RP(basis == "B" ? l.CB : l.CN)));
}

namespace {
// The per-rate rows of the shared summary's totals.
TPurchaseAmounts AmountsOf(const TSalesTotals& t) {
    TPurchaseAmounts a;
    a.N0 = R2(t.net[0] + t.net[3]);
    a.B0 = R2(t.gross[0] + t.gross[3]);
    a.N1 = t.net[1];
    a.V1 = t.vat[1];
    a.B1 = t.gross[1];
    a.N2 = t.net[2];
    a.V2 = t.vat[2];
    a.B2 = t.gross[2];
    a.N4 = t.net[4];
    a.V4 = t.vat[4];
    a.B4 = t.gross[4];
    return a;
}
}  // namespace

TPurchaseAmounts SumPurchaseLines(const QList<TPurchaseLine>& lines, const QString& basis) {
    // Each line enters the shared summary as one unit of its value, so the purchase rounding of
    // its price is kept whatever the sale-price decimals are.
    QList<TSalesLine> values;
    values.reserve(lines.size());
    for (const TPurchaseLine& l : lines) {
        // A quantity such as 0.0004 rounds to zero and is left out, so its rate adds no row to the
        // summary.
        if (RoundTo(3, l.il) == 0) continue;
        TSalesLine v;
        v.il = 1;
        const double value = PurchaseLineValue(l, basis);
        // Both prices get the value, so the summary finds it whichever basis is passed on.
        v.CN = value;
        v.CB = value;
        v.Vat = l.Vat;
        v.stVAT = l.stVAT;
        values << v;
    }
    return AmountsOf(ComputeSalesTotals(values, basis == "B" ? "B" : "N", "ZAK"));
}

TPurchaseLineSums::TPurchaseLineSums(const QList<TPurchaseLine>& lines, const QString& basis)
    : basis_(basis), decimals_(PurchasePriceDecimals) {
    for (const TPurchaseLine& l : lines) Add(l);
}

// Lines with zero quantity are counted too, because For compares the count with the length of the
// whole list.
void TPurchaseLineSums::Add(const TPurchaseLine& l) {
    ++count_;
    const double q = RoundTo(3, l.il);
    net_ += RP(RP(l.CN) * q);
    domestic_ += RP(q * l.CB);
    foreignTotal_ += RP(q * l.Cena);
    // The two foreign sums differ in rounding: three lines of 1 at 1.2346, with four price
    // decimals, give 3.70 in foreignTotal_ but 3.69 in foreign_, where each line is cut to 1.23
    // first.
    foreign_ += R2(q * l.Cena);
    if (q == 0) return;  // no line of the summary (SumPurchaseLines)
    // The summary's own grouping: the class, and the rate within the classes that carry VAT.
    const int cls = VatClassOfLine(l.stVAT);
    const double rate = cls == 0 || cls == 3 ? 0 : R2(l.Vat);
    // Class and rate share one integer, so rates are matched without comparing doubles: class 2 at
    // 23 % becomes 200002300.
    const qint64 key = qint64(cls) * 100000000 + qint64(std::llround(rate * 100));
    auto it = std::find_if(rates_.begin(), rates_.end(), [key](const Rate& r) { return r.key == key; });
    if (it == rates_.end()) it = rates_.insert(rates_.end(), Rate{key, 0, l.Vat, l.stVAT});
    it->value += PurchaseLineValue(l, basis_);
}

// Compares the count, not the contents: after a line is edited or replaced the sums must be built
// anew. The starting decimals_ of -1 keeps a default-made object from matching.
bool TPurchaseLineSums::For(qsizetype lines, const QString& basis) const {
    return lines == count_ && basis == basis_ && decimals_ == PurchasePriceDecimals;
}

TPurchaseAmounts TPurchaseLineSums::Amounts() const {
    // Each rate enters the summary as one line of its summed values, rounded as the summary
    // rounds the sum of one line each: the same rows in the same order.
    QList<TSalesLine> values;
    values.reserve(rates_.size());
    for (const Rate& r : rates_) {
        TSalesLine v;
        v.il = 1;
        v.CN = R2(r.value);
        v.CB = v.CN;
        v.Vat = r.vat;
        v.stVAT = r.stVAT;
        values << v;
    }
    return AmountsOf(ComputeSalesTotals(values, basis_ == "B" ? "B" : "N", "ZAK"));
}

double TPurchaseLineSums::NetValue() const { return R2(net_); }
double TPurchaseLineSums::Total(bool domestic) const { return R2(domestic ? domestic_ : foreignTotal_); }
double TPurchaseLineSums::ForeignValue() const { return R2(foreign_); }

// This function and the next two must keep the same rounding steps as Add, or the running sums
// would drift from them.
double PurchaseLinesNetValue(const QList<TPurchaseLine>& lines) {
    double sum = 0;
    for (const TPurchaseLine& l : lines) sum += RP(RP(l.CN) * RoundTo(3, l.il));
    return R2(sum);
}

double PurchaseLinesTotal(const QList<TPurchaseLine>& lines, bool domestic) {
    double sum = 0;
    for (const TPurchaseLine& l : lines)
        sum += RP(RoundTo(3, l.il) * (domestic ? l.CB : l.Cena));
    return R2(sum);
}

double PurchaseLinesForeignValue(const QList<TPurchaseLine>& lines) {
    double sum = 0;
    for (const TPurchaseLine& l : lines) sum += R2(RoundTo(3, l.il) * l.Cena);
    return R2(sum);
}

void RateRowFromNet(double net, double rate, double& vat, double& gross) {
    vat = R2(VatFromNet(R2(net), rate));
    gross = R2(vat + R2(net));
}

// Net is what remains after VAT, so the typed gross is kept exactly.
void RateRowFromGross(double gross, double rate, double& vat, double& net) {
    vat = R2(VatFromGross(R2(gross), rate));
    net = R2(R2(gross) - vat);
}

double ProposedPayment(const TPurchaseAmounts& a, bool domestic, int termDays) {
    if (termDays != 0) return 0;
    return domestic ? a.GrossTotal() : a.NetTotal();
}

// Only the start of the form's text is tested, ignoring case and outer spaces, so "przelew 14 dni"
// is not paid at entry, while an empty form without a term is.
bool PaidAtEntry(const QString& paymentForm, int termDays) {
    return termDays == 0 && !paymentForm.trimmed().startsWith("Przelew", Qt::CaseInsensitive);
}

void ApplyAmountsToHeader(const TPurchaseAmounts& a, TPurchaseHeader& h) {
    h.N0 = R2(a.N0);
    h.N1 = R2(a.N1);
    h.V1 = R2(a.V1);
    h.N2 = R2(a.N2);
    h.V2 = R2(a.V2);
    h.N3 = R2(a.N4);
    h.V3 = R2(a.V4);
}

// The header stores no gross amounts, so they are rebuilt as net plus VAT; a gross that differed
// from that sum does not survive the round trip.
TPurchaseAmounts AmountsOfHeader(const TPurchaseHeader& h) {
    TPurchaseAmounts a;
    a.N0 = h.N0;
    a.B0 = h.N0;
    a.N1 = h.N1;
    a.V1 = h.V1;
    a.B1 = R2(h.N1 + h.V1);
    a.N2 = h.N2;
    a.V2 = h.V2;
    a.B2 = R2(h.N2 + h.V2);
    a.N4 = h.N3;
    a.V4 = h.V3;
    a.B4 = R2(h.N3 + h.V3);
    return a;
}

}  // namespace trovela
