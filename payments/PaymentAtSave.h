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
    // The document is being written in the caller's own transaction (a new document's save):
    // its stored paid amount is the caller's, no other station can have paid it meanwhile.
    bool newDocument = false;
};

// Whether the money of a document of the kind leaves the firm: a farmer invoice ("VRR") is the
// firm's purchase from a farmer and is paid out; every other sales document is paid in.
bool DocumentPaysOut(const QString& docKind);

// The payment document a payment of the amount for a document of the kind takes through the
// channel ("k" cash, "b" bank, "v" card): a receipt ("KP", "BP", "VP") for money paid in, a payout
// ("KW", "BW") for money paid out; a negative amount turns the direction. Empty for a channel that
// posts nothing and for a card payout (a card takes payments only).
QString PaymentKindFor(const QString& docKind, const QString& channel, double amount);

struct RecordedPayment {
    bool ok = false;
    QString error;
    PostedPayment posted;  // the payment document made, when one was
    explicit operator bool() const { return ok; }
};

// Records the confirmed payment in one transaction (joining the caller's): the document's Zap
// becomes now + earlier with Dpl the payment date (empty when Zap is 0); then by the channel and
// the kind's direction a cash, bank or card receipt (a farmer invoice: a cash or bank payout) of
// the payment now, or, when nothing is paid now and the earlier payments were edited, the first
// earlier allocation, its payment and its report changed by the difference. A failure leaves
// everything as it was.
// The document's row is locked before its paid amount is read: what another station recorded
// since the dialog read `paidBefore` stays, this payment is added to it, and a payment that would
// then pay more than the document's value (an over-payment nobody confirmed) is refused.
RecordedPayment RecordConfirmedPayment(const ConfirmedPayment& c, int tag = 0);

// The quick payment of a document (family "SP" faktury, "ZA" zakupy): Zap grows by the payment
// (both rounded to 2 decimals), Dpl becomes the date, or empty when Zap comes to 0. No payment
// document is made. Answers "OK", "Nie znaleziono dokumentu" or the database's error.
QString RecordQuickPayment(const QString& family, const QString& docId, double payment,
                           const QString& date, int tag = 0);

}  // namespace trovela
