#pragma once
// The issue of invoices from a recurring definition, without widgets: the recipients of a batch
// (client groups expanded), the lines with their date macros and the symbol text, the register
// check, and the batch itself.
//
// Every invoice is written in one transaction of its own, with its number taken under the
// register lock: a failure mid-run leaves the invoices already written complete and nothing of
// the one that failed. Each invoice carries the definition (`RejOF`) and the period it was issued
// for (`Dnext`, the definition's next issue date at the run): a run of the same period again
// passes by the recipients already invoiced, so an interrupted run is finished by running it
// again. The definition's dates move on only when the period has been issued to every recipient
// that has a client and at least one invoice exists for it.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "sales/recurring/RecurringRecords.h"

namespace trovela {

struct TIssueRecipient {
    QString alias, account, bank;
};

struct TIssueBatch {
    QString definitionId;
    QString period;  // the definition's Dnext the batch issues
    QString Typ, Rej, NB, Fp;
    int lineMode = 0;
    QDate saleDate, issueDate, dueDate, nextDate;
    int days = 0;
    QString note;  // after the symbol replacement
    QString issuer, bank, account;
    bool subAccount = false;
    QString symbol;
    QList<TIssueRecipient> recipients;
    QList<TRecurringLine> lines;  // texts with their date macros expanded
};

// The recipients of a definition in the order of its sorted list: one row per client alias, one
// per live client of a "<group>" entry (in alias order); the account and bank of each row: with
// the sub-account the client's own (the definition's for an alias without a client row),
// otherwise the definition's. One query per group and one for the single aliases.
bool PlanRecipients(const TRecurringHeader& h, bool subAccount, QList<TIssueRecipient>& out);

// The live lines of the definition with each text's date macros expanded from the sale date
// (first) and the issue date (second).
bool LoadTemplateLines(const QString& definitionId, const QDate& saleDate, const QDate& issueDate,
                       QList<TRecurringLine>& lines);

// The first "$SYMB$" of the text replaced by the symbol text.
QString ApplySymbol(const QString& text, const QString& symbol);
inline const QString kSymbolMacro = QStringLiteral("$SYMB$");

// The register check: the row with the highest number of the register in the issue date's year
// (and month under monthly numbering), whatever its kind or state; when it is dated after the
// issue date, the refusal text (withNumber adds that row's number and date), else "".
QString RegisterCheckText(const QString& rej, const QDate& issueDate, bool withNumber,
                          bool* failed = nullptr);

struct TIssueResult {
    bool ok = false;         // the run went to its end
    bool cancelled = false;  // stopped by the progress callback
    QString error;           // the refusal or the database's error that ended the run
    int issued = 0;          // invoices written by this run
    int alreadyIssued = 0;   // recipients invoiced for the period by an earlier run
    QStringList missing;     // aliases without a live client
    QString firstNr, lastNr; // `Nr` of the first and last invoice written
    QStringList ids;         // invoices written, in order
    bool definitionAdvanced = false;
};

// Progress: (recipients done, recipients in all); answering false stops the run after the
// invoice being written.
using IssueProgress = std::function<bool(int done, int total)>;

// Issues the batch. Stops with nothing written when the register check refuses.
TIssueResult IssueRecurringInvoices(const TIssueBatch& batch, const IssueProgress& progress = {});

// The texts of the end of a run.
QString MissingClientText(const QString& alias);
QString IssuedCountText(int count);

}  // namespace trovela
