/*
 * Posts, changes and removes payouts of a purchase and keeps the paid amount and paid date on its
 * row in step. The three editing functions follow one path inside a transaction: first the payment
 * or its allocation, then AddToPaid with the signed difference, then SyncPaidDate. That order is
 * needed because SyncPaidDate reads the paid amount back from the row. Amounts are rounded to 2
 * decimals before they are compared or posted, and Fkontrol must be set before any of the three is
 * called.
 */
#include "purchases/PurchasePayment.h"

#include "payments/PaymentPosting.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Values.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
}  // namespace

QString PostPurchasePayout(const TPayout& p) {
    DirectPayment d;
    d.docNr = p.docNrR;
    d.docId = p.docId;
    d.clientAlias = p.clientAlias;
    d.clientId = p.clientId;
    d.date = p.date;
    d.currency = p.currency;
    d.account = p.account;
    d.bankName = p.bankName;
    d.titleNr = p.title;
    d.family = "ZA";
    d.amount = R2(p.amount);
    // Every channel other than Bank posts as cash, None included, so the caller must not call this
    // for a purchase without a payout.
    const PostedPayment r = p.channel == PayChannel::Bank ? PostBankPayout(d) : PostCashPayout(d);
    if (!r) {
        if (!r.error.isEmpty()) LastExecError = r.error;
        return {};
    }
    return r.id;
}

bool LoadPaymentHistory(const QString& docId, QList<TPaymentRow>& rows) {
    rows.clear();
    // A purchase without an ID has no payments yet, which is an empty history and not an error.
    if (docId.isEmpty()) return true;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, NrR, Data, Wart, Wal, IDp FROM " + Tab("platny") +
                       " WHERE IDd = ? AND Anul <> ? ORDER BY Data, ID",
                   {docId, QString("T")}))
        return false;
    for (; !ds.Eof(); ds.Next())
        rows << TPaymentRow{ds.Str("ID"), ds.Str("NrR"), ds.Str("Data"), ds.Str("Wal"),
                            ds.Str("IDp"), R2(ds.Float("Wart"))};
    return true;
}

bool SyncPaidDate(const QString& docId, const QString& date) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Zap, Wart FROM " + Tab("zakupy") + " WHERE ID = ?", {docId}))
        return false;
    if (ds.Eof()) return true;
    const double zap = R2(ds.Float("Zap")), wart = R2(ds.Float("Wart"));
    ds.Close();
    // Both sides are rounded, so the exact comparison holds. With Wart 100.00, a Zap of 100.00
    // sets the date, while 99.99 and 100.01 both clear it.
    const QString dpl = zap != 0 && zap == wart ? date : QString();
    return UpdateRowById("zakupy", {{"Dpl", dpl}, {"Akt", QString("T")}}, docId) == 1;
}

namespace {
bool AddToPaid(const QString& docId, double amount) {
    const QString r = Fkontrol->AddDocumentPayment("ZA", docId, TodayText(), amount);
    if (r == "OK" || r == "Nie znaleziono dokumentu") return true;  // a missing purchase: skipped
    LastExecError = r;
    return false;
}
}  // namespace

bool AddPurchasePayment(const TPayout& p) {
    // An amount that rounds to zero or below counts as success with nothing posted.
    if (R2(p.amount) <= 0) return true;
    Transaction tx;
    if (!tx.Started()) return false;
    if (PostPurchasePayout(p).isEmpty() || !AddToPaid(p.docId, R2(p.amount)) ||
        !SyncPaidDate(p.docId, p.date))
        return false;
    return tx.Commit();
}

bool ChangePurchasePayment(const TPaymentRow& row, const QString& docId, double newAmount) {
    const double oldA = R2(row.amount), newA = R2(newAmount);
    if (oldA == newA) return true;
    Transaction tx;
    if (!tx.Started()) return false;
    // Only the difference moves the paid amount: a change from 150.00 to 120.00 passes -30.00. If
    // the purchase is then paid in full, its date becomes today's, not that of the payment.
    if (!Fkontrol->ChangeAllocatedPayment(row.allocationId, oldA, newA) ||
        !AddToPaid(docId, newA - oldA) || !SyncPaidDate(docId, TodayText()))
        return false;
    return tx.Commit();
}

bool DeletePurchasePayment(const TPaymentRow& row, const QString& docId) {
    const double amount = R2(row.amount);
    Transaction tx;
    if (!tx.Started()) return false;
    // Taking the allocation down to 0 has to come first: it lowers the payment header, and the
    // last delete below removes that header only if its Wart is then within half a cent of zero.
    if (!Fkontrol->ChangeAllocatedPayment(row.allocationId, amount, 0)) return false;
    if (ExecSql("UPDATE " + Tab("platny") + " SET Anul = ?, Akt = ? WHERE ID = ?",
                {QString("T"), QString("T"), row.allocationId}) != 1 ||
        ExecSql("DELETE FROM " + Tab("platny") + " WHERE ID = ? AND Wers = 0",
                {row.allocationId}) != 1 ||
        ExecSql("DELETE FROM " + Tab("platn") + " WHERE ID = ? AND Wers = 0 AND Wart < 0.005 AND Wart > -0.005",
                {row.paymentId}) != 1)
        return false;
    if (!AddToPaid(docId, -amount) || !SyncPaidDate(docId, TodayText())) return false;
    return tx.Commit();
}

}  // namespace trovela
