#pragma once
// Goods receipts (PZ): goods taken on stock from a supplier before, or without, the supplier's
// invoice. A receipt is a `dok` row with Typ "PZ"; its lines are `spec` rows whose IDwz is the
// receipt's ID. Stock moves line by line as lines are written and removed; the header save moves
// nothing.
//
// A purchase invoice may take a receipt over: the receipt's lines move under the purchase (IDf =
// the purchase, IDpar "$" until the purchase is saved), the receipt's RejVKO points at the
// purchase and, once the purchase is saved, NrK holds its number. The goods stay on stock once,
// through the receipt: attaching and detaching move no stock.
//
// Every operation that writes more than one row is one transaction.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "purchases/PurchaseRecord.h"

namespace trovela {

// The three states of a receipt towards the purchase invoices.
enum class ReceiptState { Standalone, Attached, Invoiced };
ReceiptState ReceiptStateOf(const QString& RejVKO, const QString& NrK);
// What the state columns of a receipt and its lines hold (for reading a stored receipt back).
struct TReceiptLink {
    bool found = false;
    QString RejVKO, NrK;
    QStringList lineOwners;  // IDf of the receipt's lines, in ID order
    QStringList lineMarks;   // IDpar of the same lines
    ReceiptState state() const { return ReceiptStateOf(RejVKO, NrK); }
};
TReceiptLink ReadReceiptLink(const QString& receiptId);

struct TReceiptHeader {
    QString ID, Rej;
    int Nr = 0;
    QString Rok, Mc, NrR, Dwy;
    QString IDk, Alias, NIP, NIPx, Nazw;
    QString RejWZ, RejZS;  // the supplier's goods-issue number, the order number
    QString NB = "N";
    double Wart = 0;
    QString Wal = "PLN";
    double Kurs = 1;
    int przel = 1;  // the units of the currency Kurs is quoted for (100 for HUF)
    QString status = "0";  // origin "0" domestic, "1" EU, "2" import
    QString Notk;
    QString NrK, RejVKO;   // read only here: the purchase that took the receipt over
};
bool LoadReceiptHeader(const QString& id, TReceiptHeader& h);
// The live lines of a receipt (wherever they are attached), in ID order.
bool LoadReceiptLines(const QString& id, QList<TPurchaseLine>& lines);
// The gross total of the lines as the editor shows it: each line's il x CB to 2 places.
double ReceiptLinesValue(const QList<TPurchaseLine>& lines, bool gross = true);

// The number check of a save: the refusal text when another receipt of the register (a cancelled
// one too: it keeps its number) holds the number in the same year (and month with monthly
// numbering); empty when free. `failed` is set when the query failed (LastExecError).
QString ReceiptNumberTaken(const TReceiptHeader& h, bool* failed = nullptr);

// Writes the header (insert or update) as a saved row; Wart is taken from the stored lines.
// With checkNumber the number is checked inside the transaction. Empty on success, else the
// refusal or the database's error.
QString SaveReceiptHeader(TReceiptHeader& h, bool checkNumber);

// A new line of the receipt: owner IDf = IDwz = the receipt, kind "PZ", a saved row; a goods line
// takes its quantity on stock at its price. The header is written when missing. One transaction.
bool AddReceiptLine(TReceiptHeader& h, TPurchaseLine& line);
// The line's stock comes back; the row is cancelled and removed unless an exchange carried it;
// the header's value follows. One transaction.
bool RemoveReceiptLine(TReceiptHeader& h, const QString& lineId);

// The answer of an operation that may be refused: ok, or the notice to show.
struct TReceiptResult {
    bool ok = false;
    QString text;
};

// Deletes a standalone receipt: each live line gives its stock back at its own unit price (gross
// for a gross receipt, else net), lines and header are cancelled, and removed where no exchange
// carried them. A receipt attached to or invoiced by a purchase is refused: its lines belong to
// that purchase now.
TReceiptResult DeleteReceipt(const QString& receiptId);

// Moves the receipt's lines under the purchase (IDf, IDpar "$") and points RejVKO at it. A receipt
// invoiced by another purchase is refused ("-->Wszystkie" lists those too); one attached to another
// purchase not yet saved moves. Attaching to the same purchase again only renews the marks.
TReceiptResult AttachGoodsReceipt(const QString& purchaseId, const QString& receiptId);

// Every line of the receipt returns to it and its link columns are cleared.
// With fromRegister (the receipt list) a receipt whose purchase is live and saved is refused: the
// purchase's totals would no longer match its lines; the purchase editor's "Usuń PZ z Fa" detaches
// it and saves the purchase with its new totals.
TReceiptResult DetachGoodsReceipt(const QString& receiptId, bool fromRegister);

// Receipts attached to the purchase and not yet confirmed by a save (lines with IDpar "$") go back
// to their receipts: used when the purchase editor discards its changes. Joins the caller's
// transaction.
bool ReturnUnconfirmedReceipts(const QString& purchaseId);
// Every receipt of the purchase goes back, confirmed or not (the purchase is being deleted).
bool ReturnAllReceipts(const QString& purchaseId);

// ---- lists -------------------------------------------------------------------------------

struct TSqlText {
    QString sql;
    QVariantList params;
};

// The receipt list and the chooser of a purchase: period "yyyyMMdd" inclusive, only not invoiced,
// a supplier alias, a name filter; order 1 date (descending), 2 number, 3 name then date, 4 the
// goods-issue number.
struct TReceiptFilter {
    QString from, to;
    bool notInvoicedOnly = false;
    QString alias;      // empty: every supplier
    QString nameText;   // contains, applied with order 3
    int order = 1;
};
TSqlText BuildReceiptListSql(const TReceiptFilter& f);

}  // namespace trovela
