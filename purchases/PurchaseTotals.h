#pragma once
// The amounts of a purchase: the per-rate rows of the header (net, VAT and gross of the basic,
// preferential, zero/exempt and fourth classes), summed from the lines or typed by hand, and the
// totals worked out from them. Pure functions, linear in the number of lines.
//
// The lines are summed by the one VAT summary of the documents (ComputeSalesTotals): each line's
// value is purchase-rounded quantity × price, VAT is taken once per distinct rate of a class.
#include <QList>
#include <QString>

#include "purchases/PurchaseRecord.h"

namespace trovela {

// Row 0 carries no VAT (net = gross); rows 1, 2 and 4 do.
struct TPurchaseAmounts {
    double N0 = 0, B0 = 0;
    double N1 = 0, V1 = 0, B1 = 0;
    double N2 = 0, V2 = 0, B2 = 0;
    double N4 = 0, V4 = 0, B4 = 0;
    double GrossTotal() const;
    double NetTotal() const;
    bool operator==(const TPurchaseAmounts&) const = default;
};

// The header row of a line's VAT class: 2 → 2, 1 → 1, 0 and 3 → 0, anything else → 4.
int PurchaseRowOfClass(int stVAT);

// The value of one line in the document's basis: purchase-rounded (quantity × net price) with a
// net basis, × gross price with a gross one.
double PurchaseLineValue(const TPurchaseLine& l, const QString& basis);

// The per-rate rows from the lines.
TPurchaseAmounts SumPurchaseLines(const QList<TPurchaseLine>& lines, const QString& basis);

// The value of the lines ("Wartość PZ": quantity × net price in the home currency) and the
// lines' total (gross for a domestic purchase, the foreign-currency value otherwise).
double PurchaseLinesNetValue(const QList<TPurchaseLine>& lines);
double PurchaseLinesTotal(const QList<TPurchaseLine>& lines, bool domestic);
// The foreign-currency value of the lines (quantity × Cena).
double PurchaseLinesForeignValue(const QList<TPurchaseLine>& lines);

// The sums above kept as lines are added one after another: a line added adds its own values
// where summing every line again gives the same figures (the same additions in the same order),
// for the basis and the purchase-price decimals it was made with.
class TPurchaseLineSums {
  public:
    TPurchaseLineSums() = default;
    TPurchaseLineSums(const QList<TPurchaseLine>& lines, const QString& basis);
    void Add(const TPurchaseLine& l);
    // Made for these: the lines' count, the basis and the decimals in force now.
    bool For(qsizetype lines, const QString& basis) const;
    TPurchaseAmounts Amounts() const;  // SumPurchaseLines
    double NetValue() const;           // PurchaseLinesNetValue
    double Total(bool domestic) const; // PurchaseLinesTotal
    double ForeignValue() const;       // PurchaseLinesForeignValue

  private:
    QString basis_ = "N";
    int decimals_ = -1;
    qsizetype count_ = 0;
    // Per class and rate, in the order they first come: the lines' values summed.
    struct Rate {
        qint64 key = 0;
        double value = 0, vat = 0;
        int stVAT = 0;
    };
    QList<Rate> rates_;
    double net_ = 0, domestic_ = 0, foreignTotal_ = 0, foreign_ = 0;
};

// A net amount typed in row 1, 2 or 4 at the rate: VAT and gross follow. A gross amount: VAT
// and net follow. Row 0: the other amount equals the typed one.
void RateRowFromNet(double net, double rate, double& vat, double& gross);
void RateRowFromGross(double gross, double rate, double& vat, double& net);

// The amount proposed as paid at entry: 0 with a payment term, else the gross total of a
// domestic purchase and the net total of an intra-EU or import one.
double ProposedPayment(const TPurchaseAmounts& a, bool domestic, int termDays);

// Whether a new purchase is proposed as paid in full when it is entered: only without a payment
// term, and never for a transfer ("Przelew"), which the bank pays later.
bool PaidAtEntry(const QString& paymentForm, int termDays);

// The amounts into the header's columns (N3/V3 carry the fourth row) and back.
void ApplyAmountsToHeader(const TPurchaseAmounts& a, TPurchaseHeader& h);
TPurchaseAmounts AmountsOfHeader(const TPurchaseHeader& h);

}  // namespace trovela
