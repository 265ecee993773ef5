#pragma once
// The settlement balances kept in the client cards (`klienci` WaSp/ZaSp/Zal for sales, WaZa/ZaZa/
// ZaZal for purchases: value, still to pay, overdue; ObSp interest due), recomputed on request by a few set-based
// statements: the documents are summed per client by the database (of the clients changed since
// the last count), the interest of every document is the rate tables' period calculation, and the
// clients are written in batches.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace trovela {

struct SettlementOptions {
    bool suppliers = false;  // TFRozD: purchases (zakupy) instead of sales (faktury)
    bool fromDateOn = false;  // "Od:": only documents issued on or after fromDate
    QString fromDate;         // "yyyyMMdd"
    QDate today;              // invalid: the current date
    bool keepInterest = false;  // the interest due of the last interest pass stays (ObSp)
};

struct SettlementTotals {
    double value = 0, due = 0, overdue = 0, interest = 0;
};

// The client's balance columns of the side: value, still to pay, overdue.
QStringList SettlementBalanceColumns(bool suppliers);

// Told how far a pass is (done of total steps); answering false stops the pass before its next
// write, leaving the data as it was (the pass runs in one transaction).
using SettlementProgress = std::function<bool(int done, int total)>;

// Sets the side's columns of every client from the live documents of the side (0 where none),
// in one transaction, writing only the clients whose stored balances differ. A document counts at its value, its unpaid part and (due before today or
// without a due date) its overdue part, in PLN at its rate (4 decimals; none or 0 counts as 1).
// Sales documents belong to the first live client of the same alias (letter case ignored),
// purchases to the client of their IDk. The totals are those of the documents matched.
// After a count of the side with the same issue-date bound, only the clients marked since
// (receivables/SettlementMarks.h) and those with documents falling due between its day and today
// are counted again, and the totals are those the last count kept changed by the balances
// written (summed over the balances stored after a client card's mark). The other side's marks
// are consumed too, counted at that side's last bound.
bool RefreshSettlementBalances(const SettlementOptions& options, SettlementTotals* totals,
                               const SettlementProgress& progress = {}, int tag = 0);

// From this many listed clients on, SQLite's interest pass reads every document instead of each
// listed client's down the names' index (a test lowers it to read a few clients so).
inline qsizetype InterestReadsEveryDocumentFrom = 5000;

// Interest due (ObSp) of the clients the list condition selects ("1 = 1" for all; the condition
// is on `klienci` columns with its values bound): the statutory interest on every unpaid
// document's remaining amount (PLN) from its due date to its paid date or today; documents with
// an IDno are left out. Answers the total interest of those clients.
bool CalcSettlementInterest(const SettlementOptions& options, const QString& clientCondition,
                            const QVariantList& params, double* total,
                            const SettlementProgress& progress = {}, int tag = 0);

// The state text a screen keeps in its setting (ROZO / ROZD) and reads back when it opens.
QString SettlementStateText(const SettlementOptions& options, const QString& stateDate,
                            const SettlementTotals& totals);
bool ReadSettlementState(const QString& text, SettlementOptions* options, QString* stateDate,
                         SettlementTotals* totals);

}  // namespace trovela
