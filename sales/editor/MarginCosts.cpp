/*
 * Keeps the purchase costs of one invoice and the totals they give in its header. AddMarginCost
 * and DeleteMarginCost each open a transaction, change the cost's row and then call WriteHeader,
 * which reads the live rows again, sums them with MarginSummary and stores the result. The order
 * matters: the header has to be written after the row has changed and before the commit, or its
 * totals would miss that change.
 */
#include "sales/editor/MarginCosts.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Values.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

bool LoadMarginCosts(const QString& docId, QList<TMarginCost>& out) {
    out.clear();
    TDataSet ds;
    // Anul <> 'T' leaves out cancelled rows and, as SQL compares, rows where Anul is NULL. Ro is
    // tested for NULL and for an empty text because the two are different values to the database.
    if (!OpenQuery(ds,
                   "SELECT IDe, Opis, Fakt, Data, Ce FROM " + Tab("ewid") +
                       " WHERE IDzzs = ? AND Anul <> 'T' AND (Ro IS NULL OR Ro = '') ORDER BY IDe",
                   {docId}))
        return false;
    for (; !ds.Eof(); ds.Next())
        out << TMarginCost{ds.Str("IDe"), ds.Str("Opis"), ds.Str("Fakt"), ds.Str("Data"),
                           ds.Float("Ce")};
    return true;
}

TMarginSummary MarginSummary(double sale, const QList<TMarginCost>& costs,
                             const QString& rateLabel) {
    TMarginSummary s;
    s.sale = RoundTo(2, sale);
    // Each cost is rounded before it is added, so the total agrees with the two-place amounts:
    // 10.004 taken twice gives 20.00, not 20.01.
    for (const TMarginCost& c : costs) s.costs = RoundTo(2, s.costs + RoundTo(2, c.Ce));
    s.margin = RoundTo(2, s.sale - s.costs);
    double rate = 0;
    if (rateLabel == "23%") rate = VatRateBasic;
    else if (rateLabel == "8%") rate = VatRatePreferential;
    // A loss carries no tax.
    s.vat = s.margin > 0 && rate > 0 ? VatFromGross(s.margin, rate) : 0;
    return s;
}

namespace {

// The header keeps its state: a draft stays a draft, a saved document is marked changed.
bool WriteHeader(const TMarginChange& c, TMarginSummary* summary) {
    QList<TMarginCost> costs;
    if (!LoadMarginCosts(c.docId, costs)) return false;
    const TMarginSummary s = MarginSummary(c.sale, costs, c.rateLabel);
    // The caller's summary is filled before the header is stored and committed, so it counts only
    // when the public call answers an empty text.
    if (summary) *summary = s;
    // Exactly one header must be hit: an ID that matches none is a failure, and the callers then
    // return before Commit.
    return ExecSql("UPDATE " + Tab(SalesHeaderTable("RMA")) +
                       " SET KoszVM = ?, Drozl = ?, Przedp = ?,"
                       " Akt = CASE WHEN Akt = '$' THEN '$' ELSE 'T' END WHERE ID = ?",
                   {s.costs, c.rateLabel, s.vat, c.docId}) == 1;
}

}  // namespace

QString AddMarginCost(const TMarginChange& c, const TMarginCost& cost, TMarginSummary* summary) {
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    if (InsertRow("ewid", {{"IDe", NewRecordId("E")},
                           {"IDzzs", c.docId},
                           {"Str1", c.number},
                           {"Opis", cost.Opis},
                           {"Fakt", cost.Fakt},
                           {"Data", cost.Data},
                           {"Ce", RoundTo(2, cost.Ce)},
                           {"Akt", QString("T")},
                           {"Anul", QString("N")},
                           {"Wers", 0}}) != 1 ||
        !WriteHeader(c, summary) || !tx.Commit())
        return LastExecError;
    return {};
}

QString DeleteMarginCost(const TMarginChange& c, const QString& costId, TMarginSummary* summary) {
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    // The cost is matched by its document as well as by its id, so an id from another invoice
    // changes no row and the call ends before the header is written.
    if (ExecSql("UPDATE " + Tab("ewid") + " SET Akt = 'T', Anul = 'T' WHERE IDe = ? AND IDzzs = ?",
                {costId, c.docId}) != 1 ||
        ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ? AND IDzzs = ? AND Wers = 0",
                {costId, c.docId}) != 1 ||
        !WriteHeader(c, summary) || !tx.Commit())
        return LastExecError;
    return {};
}

}  // namespace trovela
