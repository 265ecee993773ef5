#pragma once
// A new sales document built from a source the editor does not own: an offer or a customer
// order ("OF", "ZAMS", tables `zams`/`zamsy`), goods issues or a service order ("WZ", `dok`
// kind "WZ" with its `spec` lines), a transport order ("ZLT"), advance invoices settled by a
// final invoice ("NK") and a purchase passed on to a customer ("REFA"). The source rows are
// never changed here: their lines are copied as draft lines of the new document (a goods-issue
// copy keeps the line it came from in IDzr and moves no stock again); the save writes the sale
// back into the sources.
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "sales/editor/SalesRecord.h"

namespace trovela {

// What the offers' and orders' options chooser holds when the editor opens from it.
struct TSourceChooser {
    bool paidInFull = true;   // "Zapłacono całość"
    QString warehouse;        // the warehouse of the lines, used with several warehouses
    bool transport = false;   // "Dodać usługę z kodem (F9) "
    QString transportCode;
    double transportAmount = 0;  // net or gross as the document's price basis
};
// The chooser's state is read through this reader (installed by the screen that owns it);
// without one the chooser's defaults stand.
void SetSourceChooserReader(std::function<TSourceChooser()> reader);
TSourceChooser ReadSourceChooser();

// A purchase line passed on: the purchase `spec` row and the net sale price chosen for it.
struct TRebillLine {
    QString purchaseLineId;
    double net = 0;
};
// What the re-invoicing screen holds: its buyer, alias and tax-number texts and ticked lines.
struct TRebillRequest {
    QString clientId, alias, nip;
    QList<TRebillLine> lines;
};
void SetRebillReader(std::function<TRebillRequest()> reader);
TRebillRequest ReadRebill();

struct TSourceRequest {
    QString mode, kind, sourceId, sourceIdList, sourceNrR, chosenPriceBasis;
    QString fromServiceOrder, serviceOrderNoSpec, serviceOrderText;
    bool mergeLines = false;
    double advancePercent = 0, advanceAmount = 0;
    TSourceChooser chooser;
    TRebillRequest rebill;
};

// A line to add to the new draft, and whether it takes its own stock.
struct TSourceLine {
    TSalesLine line;
    bool takeStock = true;
};

struct TSourceBuild {
    bool ok = true;      // false: a query failed (LastExecError)
    bool found = false;  // some source document was read
    QString idPrefix;    // of the new document's identifier
    QList<TSourceLine> lines;
    bool paidInFull = false;
    // Goods-issue lines merged into one line of the document: the save marks them.
    QStringList mergedSourceLines;
    // Goods issues and service orders read: the invoice number each held then (the save refuses
    // one that another station has invoiced since).
    QHash<QString, QString> seenInvoices;
};

// The record identifier prefix of a document made in the mode.
QString SourceDocumentPrefix(const QString& mode);

// Fills the header (buyer, terms, links, currency, notes) and prepares the lines of the
// source mode. `h` comes with the defaults of a new document of the kind; `flags` gets the
// source marker and the switches the source sets. Notices of the source (old rates, missing
// stock, the minimum margin, missing purchase lines) are shown as they are met.
TSourceBuild BuildFromSource(const TSourceRequest& rq, TSalesHeader& h, TDocFlags& flags);

// The deduction lines of one advance invoice: one per VAT rate it used (il -1), each the rate's
// share of what is still to settle (Wart less WWart). An advance never settled deducts every
// rate's own net and gross; one settled in part deducts the rest, shared out over the rates by
// their gross (the last rate takes the rounding); one settled in full deducts nothing.
struct TAdvanceDeduction {
    QString NVat;
    double Vat = 0;
    int stVAT = 2;
    double CN = 0, CB = 0;
};
// One rate of an advance invoice as its lines give it (or its header classes, when it has no
// line): the label, the rate, the class and its net, VAT and gross.
struct TAdvanceRate {
    QString NVat;
    double Vat = 0;
    int stVAT = 2;
    double net = 0, vat = 0, gross = 0;
};
struct TAdvanceInvoice {
    double N0 = 0, N1 = 0, N2 = 0, N3 = 0, N4 = 0, V1 = 0, V2 = 0, V4 = 0, Wart = 0, WWart = 0;
    // The rates of its live lines in the order they first appear; empty: the header classes
    // stand for them (class 2 at the basic rate, 1 at the preferential, 0, 3 exempt, 4 at
    // otherLabel/otherRate).
    QList<TAdvanceRate> rates;
    QString otherLabel;
    double otherRate = 0;
};
// The rates of the live lines of an advance invoice priced on the basis ("B" gross, else net).
QList<TAdvanceRate> AdvanceRates(const QList<TSalesLine>& lines, const QString& priceBasis);
QList<TAdvanceDeduction> AdvanceDeductions(const TAdvanceInvoice& a);

// The advance line's gross and net prices (kind "VZA" from an offer or an order): the advance
// is a part of the source's gross value (or the amount paid), so it is the gross price whatever
// the source's price basis, and the net is worked out of it at the basic rate.
struct TAdvancePrices {
    double CN = 0, CB = 0;
};
TAdvancePrices AdvanceLinePrices(bool fromOrder, const QString& priceBasis, double sourceGross,
                                 double percent, double amount);

}  // namespace trovela
