#pragma once
// The acquisition costs of a margin-scheme invoice ("RMA"), without the page's widgets: one
// `ewid` row per purchase document (IDzzs the invoice), the summary of the page (sale value,
// costs, margin, VAT of the margin at the chosen rate) and the header columns it keeps (KoszVM,
// Drozl, Przedp). A cost added or removed and the header written go together in one
// transaction; the header keeps its state, so a draft stays a draft until the document's save.
#include <QList>
#include <QString>

namespace trovela {

struct TMarginCost {
    QString IDe, Opis, Fakt, Data;  // Data "yyyyMMdd"
    double Ce = 0;                  // gross value
};

struct TMarginSummary {
    double sale = 0, costs = 0, margin = 0, vat = 0;
};

// The live cost rows of the document in the order they were added. False with LastExecError.
bool LoadMarginCosts(const QString& docId, QList<TMarginCost>& out);

// The margin is the sale value less the costs; its VAT is taken out of it as out of a gross
// amount at the rate of the label ("23%" the basic rate, "8%" the preferential rate, "0%" and
// "ZW" nothing). A margin of 0 or below carries no VAT.
TMarginSummary MarginSummary(double sale, const QList<TMarginCost>& costs,
                             const QString& rateLabel);

struct TMarginChange {
    QString docId, number, rateLabel;  // number: the document's number shown (Str1)
    double sale = 0;
};
// Adds the cost and writes the header's KoszVM, Drozl and Przedp, in one transaction. The
// summary after the change in *summary. "" or the database's text.
QString AddMarginCost(const TMarginChange& c, const TMarginCost& cost,
                      TMarginSummary* summary = nullptr);
// Cancels the cost (removed unless an exchange carried it) and writes the header, in one
// transaction.
QString DeleteMarginCost(const TMarginChange& c, const QString& costId,
                         TMarginSummary* summary = nullptr);

}  // namespace trovela
