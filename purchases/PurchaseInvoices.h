#pragma once
// Farmer (VAT RR) and internal (VAT wewnętrzna) invoices issued from a purchase. The farmer invoice
// is a `dok` header of kind "VRR" keyed by the purchase's ID, its number written into the
// purchase's Fak; the internal invoice is a `faktury` header of kind "VWE" with a copy of the
// purchase's lines (no stock moves), its number written into the purchase's RejVWE. Each issue is
// numbered and written in one locked transaction.
#include <QDate>
#include <QString>

namespace trovela {

struct TFarmerOptions {
    bool promotionFund = false;  // FUND, written only when set
    bool roundToZloty = false;   // FUND1Z
    bool contractOver14 = false; // RR14
};

struct TIssued {
    bool ok = false;
    QString error;
    QString id, NrR;
};

// Issuing again replaces the purchase's earlier farmer invoice (the same key) with the new one.
TIssued IssueFarmerInvoice(const QString& purchaseId, const QString& rej, const QDate& date,
                           const TFarmerOptions& options);
// Issuing again makes another internal invoice; the purchase points at the newest.
TIssued IssueInternalInvoice(const QString& purchaseId, const QString& rej, const QDate& date);

}  // namespace trovela
