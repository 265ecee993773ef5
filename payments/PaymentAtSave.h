#pragma once
// The payment of a sales document confirmed at its save (or from the sales register): the rules
// of the payment dialog without its widgets, and the recording of what the user confirmed, the
// same for every caller. The quick payment of an invoice (the paid amount only) is here too.
#include <QString>

#include "payments/PaymentPosting.h"

namespace trovela {

// The live amounts of the payment dialog: "Do zapłaty" and, for cash paid over the value, the
// change to give back ("Reszta").
struct PaymentAmounts {
    double toPay = 0;  // value − (now + earlier); 0 while change is shown
    bool showChange = false;
    double change = 0;  // (now + earlier) − value, cash only
};
PaymentAmounts LivePaymentAmounts(double value, double now, double earlier, bool cash);

// What a press of "F12 - Zapisz" does with the amounts.
enum class PaymentSaveStep {
    Close,      // the payment is recorded as entered
    CutToRest,  // cash over the value: the payment becomes value − earlier, the change is given
    AskOverpayment  // bank, card or no posting over the value: "Zapisać z nadpłatą ?"
};
PaymentSaveStep PaymentSaveDecision(double value, double now, double earlier, bool cash);

// The document's first earlier allocation (`platny`), as the dialog finds it.
struct EarlierAllocation {
    bool found = false;
    QString id, nrR, date, paymentId;
    // The channel letter of the payment it belongs to: the first letter of the payment's key in
    // lower case ("k", "b", "v"; anything else for a key of another shape).
    QString channel() const { return paymentId.left(1).toLower(); }
};
EarlierAllocation FindEarlierAllocation(const QString& docId, int tag = 0);

// What the user confirmed in the payment dialog, with the document it is for.
struct ConfirmedPayment {
    QString docId;    // faktury.ID
    QString docNr;    // NrR
    QString docKind;  // Typ: "BUF", "PRO" and "VWE" get no payment document
    QString clientAlias, clientId, currency;
    QString date;     // "yyyyMMdd"
    QString channel;  // "k" cash, "b" bank, "v" card, "n" or anything else no posting
    QString account, bankName;
    double now = 0;                  // payment now
    double earlier = 0;              // earlier payments as edited
    double paidBefore = 0;           // the paid amount the document had before the dialog
    QString allocationId;            // the first earlier allocation, when there is one
    bool noPaymentDocument = false;  // the caller's own rules exclude a payment document
};

struct RecordedPayment {
    bool ok = false;
    QString error;
    PostedPayment posted;  // the payment document made, when one was
    explicit operator bool() const { return ok; }
};

// Records the confirmed payment in one transaction (joining the caller's): the document's Zap
// becomes now + earlier with Dpl the payment date (empty when Zap is 0); then by the channel a
// cash, bank or card receipt of the payment now, or, when nothing is paid now and the earlier
// payments were edited, the first earlier allocation, its payment and its report changed by the
// difference. A failure leaves everything as it was.
RecordedPayment RecordConfirmedPayment(const ConfirmedPayment& c, int tag = 0);

// The quick payment of a document (family "SP" faktury, "ZA" zakupy): Zap grows by the payment
// (both rounded to 2 decimals), Dpl becomes the date, or empty when Zap comes to 0. No payment
// document is made. Answers "OK", "Nie znaleziono dokumentu" or the database's error.
QString RecordQuickPayment(const QString& family, const QString& docId, double payment,
                           const QString& date, int tag = 0);

}  // namespace trovela
