#pragma once
// Direct payment posting: a cash, bank or card payment recorded for one document without showing
// a payment editor. Every document that is saved as paid (sales, corrections, quick sales,
// purchases) records its payment here, so that a posted payment gets the same register, number,
// report and title as one entered by hand.
//
// One posting writes, in one transaction that joins the caller's own when one is open:
// - the payment header in `platn` (ID prefixed with the kind: "KP", "KW", "BP", "BW", "VP"),
// - its one allocation to the document in `platny` (same prefix),
// - the report of the channel (`rapkb`) covering the date, found, stretched or made first, and
//   the amount entered in it through TFkontrol::PostToCashReport.
// The number is the register's highest number of the period + 1 under the register's counter
// lock (TFkontrol::SaveNumberedDocument), so two workstations never take the same one.
// The paid document itself (Zap, Dpl) is left to the caller.
#include <QString>

namespace trovela {

// What the caller knows of the payment.
struct DirectPayment {
    QString docNr;  // registered number of the document: RejD, Fak, and the title
    QString docId;  // IDd
    QString clientAlias;
    QString clientId;
    QString date;       // "yyyyMMdd"
    QString currency;   // Wal
    QString account;    // the firm's account (bank and card payments): BankN
    QString bankName;   // the bank of that account: Bank
    QString titleNr;    // payouts: the number the title names (a supplier's own invoice number)
    QString family;     // "SP" sales, "ZA" purchases: RFp
    double amount = 0;  // written as given, sign kept
};

// What a posting wrote.
struct PostedPayment {
    bool ok = false;
    QString error;  // the database's error text when it failed
    QString id;     // platn.ID
    QString allocationId;
    QString kind;  // "KP", "KW", "BP", "BW", "VP"
    QString rej;
    int nr = 0;
    QString nrR;
    QString rapK;  // the report the payment was bound to
    QString title;
    explicit operator bool() const { return ok; }
};

// The five kinds of direct posting.
PostedPayment PostCashReceipt(const DirectPayment& p, int tag = 0);  // KP
PostedPayment PostCashPayout(const DirectPayment& p, int tag = 0);   // KW
PostedPayment PostBankReceipt(const DirectPayment& p, int tag = 0);  // BP
PostedPayment PostBankPayout(const DirectPayment& p, int tag = 0);   // BW
PostedPayment PostCardPayment(const DirectPayment& p, int tag = 0);  // VP
// The posting of a kind given as text; an unknown kind fails.
PostedPayment PostDirectPayment(const QString& kind, const DirectPayment& p, int tag = 0);

// The channel letter (`KB`) and the direction (`Ki`) of a kind: "KP" → K, i; "KW" → K, o;
// "BP" → B, i; "BW" → B, o; "VP" → V, i. Empty texts for an unknown kind.
QString PaymentChannel(const QString& kind);
QString PaymentDirection(const QString& kind);

// The title of a posted payment: "wpłata za " (a receipt) or "wypłata za " (a payout) + number +
// "  (" + amount in display form + ")", cut to the 100 characters of the column.
QString PaymentTitle(bool receipt, const QString& number, double amount);

// The register a payment of the kind takes: among the document registers ("RF" entries of `defs`)
// whose kind list contains the kind and whose user is empty or the logged-in user, the user's own
// one, else the default one, else the first (by N1 descending, then symbol). Empty when none;
// false (LastExecError) when the registers cannot be read.
bool PaymentRegisterOf(const QString& kind, QString* rej, int tag = 0);

// The report of the channel ("K", "B", "V") a payment dated date ("yyyyMMdd") is bound to, by the
// one rule every payment follows: the live report covering the date, else the channel's latest
// report (by end date) stretched to take the date, else the channel's first report, made here.
// Answers its number in nrR; false (LastExecError) when a statement failed.
bool BindPaymentReport(const QString& channel, const QString& date, QString* nrR, int tag = 0);

// The client of a payment: the one live card of the alias, else the card of the ID.
struct PaymentClient {
    bool ok = true;  // false: a look-up failed (LastExecError)
    bool found = false;
    QString id, nazw, ulic, kodp, mias, bankN;
};
PaymentClient LoadPaymentClient(const QString& alias, const QString& id, int tag = 0);

}  // namespace trovela
