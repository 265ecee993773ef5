/*
 * Works out what is left to pay or give back when a document is saved, and records the payment.
 * LivePaymentAmounts and PaymentSaveDecision are plain arithmetic on the entered amounts;
 * RecordConfirmedPayment and RecordQuickPayment write to the database. Both writers update the
 * document's row first to hold its lock, then read the paid amount and store the new one in the
 * same transaction. Amounts are compared after rounding to two decimals.
 */
#include "payments/PaymentAtSave.h"

#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Values.h"

namespace trovela {

// For a value of 100 and 120 paid, cash shows change of 20, while other ways of paying show -20 to
// pay.
PaymentAmounts LivePaymentAmounts(double value, double now, double earlier, bool cash) {
    PaymentAmounts a;
    const double sum = RoundTo(2, now + earlier);
    value = RoundTo(2, value);
    if (value >= sum || !cash) {
        a.toPay = RoundTo(2, value - sum);
    } else {
        a.showChange = true;
        a.change = RoundTo(2, sum - value);
    }
    return a;
}

// For a value of 100 with 30 paid earlier, 70 now closes. 80 now is cut to the rest for cash and
// raises the overpayment question otherwise.
PaymentSaveStep PaymentSaveDecision(double value, double now, double earlier, bool cash) {
    if (RoundTo(2, value) >= RoundTo(2, now + earlier)) return PaymentSaveStep::Close;
    return cash ? PaymentSaveStep::CutToRest : PaymentSaveStep::AskOverpayment;
}

// Takes the oldest live allocation, with the ID settling equal dates. A failed query also leaves
// found false.
EarlierAllocation FindEarlierAllocation(const QString& docId, int tag) {
    EarlierAllocation a;
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT TOP 1 ID, NrR, Data, IDp FROM " + Tab("platny") +
                       " WHERE IDd = ? AND Anul <> ? ORDER BY Data, ID",
                   {docId, QString("T")}) ||
        ds.Eof())
        return a;
    a.found = true;
    a.id = ds.Str("ID");
    a.nrR = ds.Str("NrR");
    a.date = ds.Str("Data");
    a.paymentId = ds.Str("IDp");
    return a;
}

namespace {

// The header table of a sales document kind: reservations and farmer invoices are kept in `dok`.
QString HeaderTableOf(const QString& docKind) {
    return docKind == "BUF" || docKind == "VRR" ? QStringLiteral("dok") : QStringLiteral("faktury");
}

}  // namespace

bool DocumentPaysOut(const QString& docKind) { return docKind == "VRR"; }

// The sign is read from the document's side: 50 on an ordinary document is a receipt, on a "VRR" a
// payout, and -50 the reverse. Empty means that no kind fits: a card payout or an unknown channel.
QString PaymentKindFor(const QString& docKind, const QString& channel, double amount) {
    const bool in = DocumentPaysOut(docKind) ? amount < 0 : amount >= 0;
    if (channel == "k") return in ? "KP" : "KW";
    if (channel == "b") return in ? "BP" : "BW";
    if (channel == "v") return in ? "VP" : QString();
    return {};
}

RecordedPayment RecordConfirmedPayment(const ConfirmedPayment& c, int tag) {
    RecordedPayment r;
    // The text is copied before posted is cleared, and this order matters: a caller passes
    // r.posted.error by reference, which clearing first would empty.
    auto fail = [&](const QString& error) {
        r.ok = false;
        r.error = error.isEmpty() ? LastExecError : error;
        r.posted = {};
        return r;
    };
    const bool noDocument =
        c.noPaymentDocument || c.docKind == "BUF" || c.docKind == "PRO" || c.docKind == "VWE";
    // Kinds without a payment document still get their paid amount updated below; only the posting
    // is left out.
    const bool postsNow = !noDocument && RoundTo(2, c.now) > 0;
    const QString kind = postsNow ? PaymentKindFor(c.docKind, c.channel, c.now) : QString();
    if (postsNow && kind.isEmpty() && c.channel == "v")
        return fail("Kartą płatniczą można tylko przyjąć zapłatę: wypłatę za dokument " + c.docNr +
                    " zapisz w kasie albo w banku");
    Transaction tx(tag);
    if (!tx.Started()) return fail(LastExecError);
    double total = RoundTo(2, c.now + c.earlier);
    {
        const QString table = HeaderTableOf(c.docKind);
        // The update takes the row's lock before the paid amount is read: a second station
        // paying the same document waits here and then sees this payment.
        const int locked = UpdateRowById(table, {{"Akt", QString("T")}}, c.docId, tag);
        if (locked == 0) return fail("Nie znaleziono dokumentu " + c.docNr);
        if (locked != 1) return fail(LastExecError);
        TDataSet ds(tag);
        if (!OpenQuery(ds, "SELECT Zap, Wart FROM " + Tab(table) + " WHERE ID = ?", {c.docId}))
            return fail(LastExecError);
        if (ds.Eof()) return fail("Nie znaleziono dokumentu " + c.docNr);
        const double stored = VariantRound2(ds.Field("Zap"));
        const double value = VariantRound2(ds.Field("Wart"));
        ds.Close();
        // What other stations recorded since the dialog read the paid amount.
        const double meanwhile = c.newDocument ? 0 : RoundTo(2, stored - RoundTo(2, c.paidBefore));
        if (meanwhile != 0) {
            total = RoundTo(2, total + meanwhile);
            if (std::abs(total) > std::abs(value))
                return fail("Dokument " + c.docNr +
                            " został w międzyczasie opłacony na innym stanowisku: zapłacono " +
                            FormatAmount(stored) + " z " + FormatAmount(value) +
                            ". Ta płatność dałaby nadpłatę i nie została zapisana.");
        }
        // The payment date is cleared when the total returns to zero.
        if (stored != total) {
            const Row values{
                {"Zap", total}, {"Dpl", total == 0 ? QString() : c.date}, {"Akt", QString("T")}};
            if (UpdateRowById(table, values, c.docId, tag) != 1) return fail(LastExecError);
        }
    }
    if (!noDocument) {
        if (postsNow) {
            if (!kind.isEmpty()) {
                DirectPayment p;
                p.docNr = c.docNr;
                p.docId = c.docId;
                p.clientAlias = c.clientAlias;
                p.clientId = c.clientId;
                p.date = c.date;
                p.currency = c.currency;
                p.account = c.account;
                p.bankName = c.bankName;
                p.titleNr = c.docNr;
                p.family = "SP";
                p.amount = RoundTo(2, c.now);
                r.posted = PostDirectPayment(kind, p, tag);
                if (!r.posted) return fail(r.posted.error);
            }
        } else if (!c.allocationId.isEmpty() && RoundTo(2, c.earlier) != RoundTo(2, c.paidBefore)) {
            // Reached when nothing new is posted but the earlier payment was edited: 50 changed to
            // 30 moves the existing allocation from 50 to 30 instead of adding a payment.
            if (!Fkontrol) return fail("Brak usług wspólnych programu");
            if (!Fkontrol->ChangeAllocatedPayment(c.allocationId, RoundTo(2, c.paidBefore),
                                                  RoundTo(2, c.earlier), tag))
                return fail(LastExecError);
        }
    }
    if (!tx.Commit()) return fail(LastExecError);
    r.ok = true;
    if (Fkontrol) Fkontrol->DataChanged = true;
    return r;
}

// Adds the payment to the paid amount without posting a payment document: 40 stored and 60 paid
// give 100, while -40 gives 0 and clears the date. Returns "OK" or the error text, so callers must
// compare the text.
QString RecordQuickPayment(const QString& family, const QString& docId, double payment,
                           const QString& date, int tag) {
    const QString table = family == "ZA" ? "zakupy" : "faktury";
    Transaction tx(tag);
    if (!tx.Started()) return LastExecError;
    // The update takes the row's lock before the paid amount is read.
    if (UpdateRowById(table, {{"Akt", QString("T")}}, docId, tag) != 1) return LastExecError;
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT Zap FROM " + Tab(table) + " WHERE ID = ?", {docId}))
        return LastExecError;
    if (ds.Eof()) {
        tx.Rollback();
        return "Nie znaleziono dokumentu";
    }
    const double zap = RoundTo(2, VariantRound2(ds.Field("Zap")) + RoundTo(2, payment));
    ds.Close();
    const Row values{{"Zap", zap}, {"Dpl", zap == 0 ? QString() : date}, {"Akt", QString("T")}};
    // The commit is tried only after exactly one row was updated.
    if (UpdateRowById(table, values, docId, tag) != 1 || !tx.Commit()) return LastExecError;
    if (Fkontrol) Fkontrol->DataChanged = true;
    return "OK";
}

}  // namespace trovela
