#pragma once
// The purchase register: the list of the firm's purchase documents (`zakupy`, corrections
// included) by its filters, the sums per currency and the exports, each one statement however
// long the list; and the operations on one purchase that write (delete, payments noted on the
// invoice).
#include <QList>
#include <QString>
#include <QStringList>

#include "core/forms/SqlRowModel.h"
#include "purchases/GoodsReceipt.h"

namespace trovela {

enum class PayState { Any, Paid, Unpaid, Overdue };

struct TRegisterFilter {
    QString from, to;       // "yyyyMMdd", inclusive
    int sort = 1;           // 0 register, 1 entry date, 2 invoice no, 3 issue date, 4 client,
                            // 5 value, 6 due date, 7 case, 8 order
    PayState pay = PayState::Any;
    QString rej, alias, clientGroup, costKind, goods;
    QString valueSearch;    // with sort 5: a number v lists v <= Wart < v + 1
    QString today;          // "yyyyMMdd"; empty: the current date
};

// The ORDER BY clause of the sort.
QString RegisterOrderBy(int sort, const QString& alias = {});
// The WHERE clause (without the word) and its values; columns of `zakupy` are qualified with the
// alias when one is given.
TSqlText RegisterWhere(const TRegisterFilter& f, const QString& alias = {});
// The list: SELECT * with the filter and the order.
TSqlText BuildPurchaseRegisterSql(const TRegisterFilter& f);
// The register window's list: the fields its columns, its note box and its operations read of a
// purchase (about half of a purchase's), with the filter and the order, narrowed to the rows whose
// sort column (register number, invoice number or supplier) begins with the typed text, ignoring
// case; not narrowed when the text is empty or the sort has no such column.
TSqlText BuildSearchedRegisterSql(const TRegisterFilter& f, const QString& text);
// The fields of that list.
extern const char* const kRegisterListFields;

// Payment state of one row, derived: paid, unpaid (Wart > Zap + 0.001), overdue (unpaid and due
// before today).
bool RegisterRowUnpaid(double wart, double zap);
bool RegisterRowOverdue(double wart, double zap, const QString& tpl, const QString& today);
// The origin as the list shows it.
QString PurchaseOriginText(const QString& KI);
// The free note of a purchase's Notk without its tags.
QString PlainNoteText(const QString& notk);

struct TRegisterSum {
    QString Wal;
    int count = 0;
    double value = 0, due = 0, overdue = 0;
};
// The sums of the listed documents per currency, in one statement; the domestic currency always
// has a row (first). False with LastExecError.
bool PurchaseRegisterSums(const TRegisterFilter& f, QList<TRegisterSum>& sums);

// "Zakupy.xls": every listed document with its supplier's bank and the value of its lines, in one
// statement.
bool ExportPurchaseList(const TRegisterFilter& f, TExportTable& table);
// "SpecyfikacjePZ.xls": the live lines of every listed purchase with a "Razem" row after each, in
// one statement.
bool ExportLineSpecification(const TRegisterFilter& f, const QString& catalogueCaption,
                             TExportTable& table);
// "PZ.xls" of one purchase: its live lines as the lines page lists them, with the purchase prices
// (code, name, VAT, unit, quantity, purchase price and value, currency price), or with the sale
// prices of level 1 of the goods card of each line's code (the card of the line's warehouse first;
// zeros when there is no live card).
bool ExportPurchaseLines(const QString& id, bool salePrices, TExportTable& table);
// "Sumazakupow.xls".
TExportTable SumsTable(const QList<TRegisterSum>& sums);

// Deletes a purchase or a correction: the own lines give their stock back (gross or net by the
// document's basis), receipts attached to it return to stand alone with their stock untouched,
// lines and header are cancelled and removed where no exchange carried them, and for a purchase
// the journal gets its row. One transaction.
TReceiptResult DeletePurchaseDocument(const QString& id);

// "Zmień kwotę DO ZAPŁATY": adds the amount (negative takes back) to Zap; Dpl is the date while
// Zap is not 0, empty when it is. The invoice's row is locked before its Zap is read, so a payment
// another station notes meanwhile is added to. `tag` names the connection.
bool RecordPaymentOnInvoice(const QString& id, double amount, const QString& date, int tag = 0);
// "Zmień kwotę ( Do Zapłaty )": Zap := Wart - the amount still due.
bool SetAmountStillDue(const QString& id, double due);
bool ClearPaymentDate(const QString& id);

}  // namespace trovela
