#include "purchases/PurchasePayment.h"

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
    if (!Fkontrol) {
        LastExecError = "Brak usług wspólnych";
        return {};
    }
    const bool bank = p.channel == PayChannel::Bank;
    const QString kb = bank ? "B" : "K";
    const QString rej = bank ? "BW" : "KW";
    const double amount = R2(p.amount);
    const QDate day = QDate::fromString(p.date, "yyyyMMdd");
    Transaction tx;
    if (!tx.Started()) return {};
    SessionRunner run;
    const DocumentNumber nr = ComputeNextNumber(run, "platn", rej, day, "KP");
    if (nr.Nr == 0) return {};
    const QString nrR = Fkontrol->FormatPaymentNumber(rej, QString::number(nr.Nr), nr.Mc, nr.Rok);
    if (!Fkontrol->PostToCashReport(kb, "o", p.date, amount)) return {};
    const QVariant report = QueryValue(
        "SELECT TOP 1 NrR FROM " + Tab("rapkb") +
            " WHERE KB = ? AND Data <= ? AND DataK >= ? AND Anul <> ? ORDER BY Data DESC",
        {kb, p.date, p.date, QString("T")});
    if (!report.isValid()) {
        if (LastExecError.isEmpty()) LastExecError = "Nie znaleziono raportu";
        return {};
    }
    const QString id = NewRecordId(rej);
    if (InsertRow("platn", {{"ID", id},
                            {"KB", kb},
                            {"Ki", QString("o")},
                            {"Rej", rej},
                            {"Rok", nr.Rok},
                            {"Mc", nr.Mc},
                            {"Nr", nr.Nr},
                            {"NrR", nrR},
                            {"RapK", report.toString()},
                            {"Data", p.date},
                            {"Wart", amount},
                            {"Wal", p.currency},
                            {"RFp", QString("ZA")},
                            {"IDd", p.docId},
                            {"RejD", p.docNrR},
                            {"Fak", p.title},
                            {"Tytul", p.title.left(100)},
                            {"IDk", p.clientId},
                            {"Alias", p.clientAlias},
                            {"kBankN", bank ? p.account.left(50) : QString()},
                            {"kBank", bank ? p.bankName.left(50) : QString()},
                            {"UZ", CurrentUserAlias},
                            {"LOK", LocationNumber},
                            {"Akt", QString("T")},
                            {"Anul", QString("N")},
                            {"Wers", 0}}) != 1)
        return {};
    if (InsertRow("platny", {{"ID", NewRecordId("PY")},
                             {"IDp", id},
                             {"IDd", p.docId},
                             {"NrR", nrR},
                             {"RFp", QString("ZA")},
                             {"RejD", p.docNrR},
                             {"Fak", p.title},
                             {"Data", p.date},
                             {"Wart", amount},
                             {"Wal", p.currency},
                             {"UZ", CurrentUserAlias},
                             {"LOK", LocationNumber},
                             {"Akt", QString("T")},
                             {"Anul", QString("N")},
                             {"Wers", 0}}) != 1)
        return {};
    if (!tx.Commit()) return {};
    return id;
}

bool LoadPaymentHistory(const QString& docId, QList<TPaymentRow>& rows) {
    rows.clear();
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
    if (!Fkontrol->ChangeAllocatedPayment(row.allocationId, oldA, newA) ||
        !AddToPaid(docId, newA - oldA) || !SyncPaidDate(docId, TodayText()))
        return false;
    return tx.Commit();
}

bool DeletePurchasePayment(const TPaymentRow& row, const QString& docId) {
    const double amount = R2(row.amount);
    Transaction tx;
    if (!tx.Started()) return false;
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
