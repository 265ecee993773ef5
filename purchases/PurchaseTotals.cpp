#include "purchases/PurchaseTotals.h"

#include "core/Globals.h"
#include "core/Values.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
double RP(double x) { return RoundTo(PurchasePriceDecimals, x); }
}  // namespace

double TPurchaseAmounts::GrossTotal() const { return R2(B0 + B1 + B2 + B4); }
double TPurchaseAmounts::NetTotal() const { return R2(N0 + N1 + N2 + N4); }

int PurchaseRowOfClass(int stVAT) {
    if (stVAT == 2 || stVAT == 1) return stVAT;
    if (stVAT == 0 || stVAT == 3) return 0;
    return 4;
}

double PurchaseLineValue(const TPurchaseLine& l, const QString& basis) {
    return R2(RP(RoundTo(3, l.il) * RP(basis == "B" ? l.CB : l.CN)));
}

TPurchaseAmounts SumPurchaseLines(const QList<TPurchaseLine>& lines, const QString& basis) {
    // Each line enters the shared summary as one unit of its value, so the purchase rounding of
    // its price is kept whatever the sale-price decimals are.
    QList<TSalesLine> values;
    values.reserve(lines.size());
    for (const TPurchaseLine& l : lines) {
        if (RoundTo(3, l.il) == 0) continue;
        TSalesLine v;
        v.il = 1;
        const double value = PurchaseLineValue(l, basis);
        v.CN = value;
        v.CB = value;
        v.Vat = l.Vat;
        v.stVAT = l.stVAT;
        values << v;
    }
    const TSalesTotals t = ComputeSalesTotals(values, basis == "B" ? "B" : "N", "ZAK");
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

void RateRowFromGross(double gross, double rate, double& vat, double& net) {
    vat = R2(VatFromGross(R2(gross), rate));
    net = R2(R2(gross) - vat);
}

double ProposedPayment(const TPurchaseAmounts& a, bool domestic, int termDays) {
    if (termDays != 0) return 0;
    return domestic ? a.GrossTotal() : a.NetTotal();
}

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
