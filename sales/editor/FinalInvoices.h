#pragma once
// The advance invoices a final invoice settles, without the chooser's widgets: the list as the
// chooser shows it (unsettled advances, every advance, every sales document), the distinct
// buyers of the advances, the choice handed to the editor (one buyer, the kind of the final
// invoice) and the change of the amount still to settle.
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

struct TAdvanceRow {
    QString ID, Typ, IDk, Alias, Nazw, Mias, Ulic, NrR, DWy, RejBOK, RejOF, RejZS, RejVKO;
    double Wart = 0, WWart = 0;
    double ToSettle() const;  // Wart - WWart, 2 places
};

enum class AdvanceListKind { Unsettled = 0, Advances = 1, AllDocuments = 2 };

struct TAdvanceFilter {
    AdvanceListKind kind = AdvanceListKind::Unsettled;
    QString aliasPrefix, numberPrefix;  // typed texts, matched from their beginning
    int limit = 5000;                   // a chooser lists what can be ticked by hand
};

// The rows of the filter (an empty WWart is made 0 first, in the rows of the filter). False with
// LastExecError.
bool LoadAdvanceRows(const TAdvanceFilter& filter, QList<TAdvanceRow>& rows);
// The distinct buyers of the live advance invoices, with an empty entry first.
QStringList AdvanceClientAliases();

struct TFinalInvoiceChoice {
    QString notice;        // not empty: nothing is opened
    QString sourceIdList;  // "<ID>…</ID>" runs, the last ticked row first
    QString kind;          // "RKO" when the last ticked row is a margin advance, else "VKO"
    bool ok() const { return notice.isEmpty(); }
};
// The ticked rows in the order of the grid.
TFinalInvoiceChoice ChooseFinalInvoice(const QList<TAdvanceRow>& ticked);

// The amount still to settle of one document changed to `answer` (2 places): WWart becomes
// value - answer. Answers "" when written or unchanged, "Niewłaściwa kwota" for an amount below
// 0 or above the value, or the database's text.
QString SetAmountToSettle(const TAdvanceRow& row, double answer);

}  // namespace trovela
