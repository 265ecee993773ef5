#pragma once
// A new sales document built from a source the editor does not own: an offer or a customer
// order ("OF", "ZAMS", tables `zams`/`zamsy`), goods issues or a service order ("WZ", `dok`
// kind "WZ" with its `spec` lines), a transport order ("ZLT"), advance invoices settled by a
// final invoice ("NK") and a purchase passed on to a customer ("REFA"). The source rows are
// never changed here: their lines are copied as draft lines of the new document (a goods-issue
// copy keeps the line it came from in IDzr and moves no stock again); the save writes the sale
// back into the sources.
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
};

// The record identifier prefix of a document made in the mode.
QString SourceDocumentPrefix(const QString& mode);

// Fills the header (buyer, terms, links, currency, notes) and prepares the lines of the
// source mode. `h` comes with the defaults of a new document of the kind; `flags` gets the
// source marker and the switches the source sets. Notices of the source (old rates, missing
// stock, the minimum margin, missing purchase lines) are shown as they are met.
TSourceBuild BuildFromSource(const TSourceRequest& rq, TSalesHeader& h, TDocFlags& flags);

// The deduction line amounts of one VAT class of an advance invoice (il -1): the class net
// and gross less the settled part R taken off in that class's basis.
struct TAdvanceDeduction {
    QString NVat;
    double Vat = 0;
    int stVAT = 2;
    double CN = 0, CB = 0;
};
// The deduction lines of one advance invoice in the order of the classes 2, 1, 0+3, 4;
// firstLine is the label and rate of its first live line (for a class taxed at a rate no
// longer in force), otherLabel/otherRate those of its line with another rate, exemptLabel
// and exemptClass those of the line of an exempt amount.
struct TAdvanceInvoice {
    double N0 = 0, N1 = 0, N2 = 0, N3 = 0, N4 = 0, V1 = 0, V2 = 0, V4 = 0, Wart = 0, WWart = 0;
    QString firstLabel;
    double firstRate = 0;
    QString otherLabel;
    double otherRate = 0;
    QString exemptLabel;
    int exemptClass = 3;
    bool hasExemptLine = false;
};
QList<TAdvanceDeduction> AdvanceDeductions(const TAdvanceInvoice& a);

// The advance line's gross and net prices (kind "VZA" from an offer or an order).
struct TAdvancePrices {
    double CN = 0, CB = 0;
};
TAdvancePrices AdvanceLinePrices(bool fromOrder, const QString& priceBasis, double sourceGross,
                                 double percent, double amount);

}  // namespace trovela
