#include "payments/PaymentAtSave.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Values.h"

namespace trovela {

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

PaymentSaveStep PaymentSaveDecision(double value, double now, double earlier, bool cash) {
    if (RoundTo(2, value) >= RoundTo(2, now + earlier)) return PaymentSaveStep::Close;
    return cash ? PaymentSaveStep::CutToRest : PaymentSaveStep::AskOverpayment;
}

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

RecordedPayment RecordConfirmedPayment(const ConfirmedPayment& c, int tag) {
    RecordedPayment r;
    auto fail = [&](const QString& error) {
        r.ok = false;
        r.error = error.isEmpty() ? LastExecError : error;
        r.posted = {};
        return r;
    };
    Transaction tx(tag);
    if (!tx.Started()) return fail(LastExecError);
    const double total = RoundTo(2, c.now + c.earlier);
    {
        TDataSet ds(tag);
        if (!OpenQuery(ds, "SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {c.docId}))
            return fail(LastExecError);
        if (!ds.Eof() && VariantRound2(ds.Field("Zap")) != total) {
            ds.Close();
            const Row values{
                {"Zap", total}, {"Dpl", total == 0 ? QString() : c.date}, {"Akt", QString("T")}};
            if (UpdateRowById("faktury", values, c.docId, tag) != 1) return fail(LastExecError);
        }
    }
    const bool noDocument =
        c.noPaymentDocument || c.docKind == "BUF" || c.docKind == "PRO" || c.docKind == "VWE";
    if (!noDocument) {
        if (RoundTo(2, c.now) > 0) {
            const QString kind = c.channel == "k"   ? "KP"
                                 : c.channel == "b" ? "BP"
                                 : c.channel == "v" ? "VP"
                                                    : QString();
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
    if (UpdateRowById(table, values, docId, tag) != 1 || !tx.Commit()) return LastExecError;
    if (Fkontrol) Fkontrol->DataChanged = true;
    return "OK";
}

}  // namespace trovela
