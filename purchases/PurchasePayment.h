#pragma once
// Payments of a purchase made from its editor: the payout recorded with a new purchase and the
// payments of the page "Wpłaty i Historia" (add, change, delete), kept in step with the
// purchase's paid amount `Zap` and paid date `Dpl` (set only while the purchase is paid in full).
//
// PostPurchasePayout records the payout through the direct cash and bank postings of payments/
// (register, locked number, report, title), joining the caller's transaction.
#include <QList>
#include <QString>

namespace trovela {

enum class PayChannel { None, Cash, Bank };

struct TPayout {
    PayChannel channel = PayChannel::Cash;
    QString docNrR, docId;   // the purchase
    double amount = 0;
    QString title;           // the supplier's invoice number
    QString currency = "PLN";
    QString date;            // "yyyyMMdd"
    QString clientId, clientAlias;
    QString account, bankName;  // the firm's bank account (bank payouts)
};

// A cash payout "KW" or a bank payout "BW" (numbered per register and year), its allocation to
// the purchase (family "ZA") and the amount in the cash or bank report covering the date.
// Answers the payment's ID, "" on failure (LastExecError).
QString PostPurchasePayout(const TPayout& p);

struct TPaymentRow {
    QString allocationId, number, date, currency, paymentId;
    double amount = 0;
};
bool LoadPaymentHistory(const QString& docId, QList<TPaymentRow>& rows);

// The purchase's Dpl follows its Zap: the date when Zap equals Wart (and is not 0), else empty.
bool SyncPaidDate(const QString& docId, const QString& date);

// A further payment (page "Wpłaty i Historia"): the payout and the purchase's Zap, in one
// transaction.
bool AddPurchasePayment(const TPayout& p);
// A payment's amount changed from old to new: allocation, payment, report and Zap.
bool ChangePurchasePayment(const TPaymentRow& row, const QString& docId, double newAmount);
// A payment removed: the allocation goes (kept cancelled when exchanged), the payment header is
// reduced and goes when nothing is left, the report and Zap follow.
bool DeletePurchasePayment(const TPaymentRow& row, const QString& docId);

}  // namespace trovela
