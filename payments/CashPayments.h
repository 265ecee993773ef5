#pragma once
// The payments a user enters in the payment editors (cash KP/KW, bank BP/BW, card VP), changes
// and deletes: the routines under the editors and the payments list, each one transaction.
//
// A saved payment is its header in `platn`, one allocation in `platny` per settled document, the
// amount added to the paid amount (`Zap`) of each settled document, and the amount in the totals
// of the report the payment is bound to (`RapK`, found by BindPaymentReport). A change and a
// deletion undo exactly that: the report that took the amount gives it back, the documents lose
// what was allocated to them, and a document that is no longer fully paid loses its payment
// date (`Dpl`).
#include <QList>
#include <QString>

namespace trovela {

// One settled document of a payment: a row of the editor's grid with an amount.
struct PaymentAllocation {
    QString docId;
    QString docNr;  // the number shown in the grid: RejD and Fak of the allocation
    double amount = 0;
};

// The payment as entered.
struct PaymentEntry {
    QString kind = "KP";  // "KP", "KW", "BP", "BW", "VP"
    QString rej;          // register
    int nr = 0;           // number shown (0: the next one)
    QString date;         // "yyyyMMdd"
    QString receiptDate;  // bank: the day the money reached the account ("Data wpływu", Inf);
                          // the report is the one of this day; empty: the payment date
    QString clientId, alias, nazw, ulic, kodp, mias, kBankN, kBank;
    QString bankN, bank;  // the firm's account (bank and card payments)
    QString family;       // "SP", "ZA", "ZS", "OF"; empty: "SP" for receipts, "ZA" for payouts
    QString docId;        // the one document of the payment ("Faktura" field)
    QString rejD, fak;    // its registered number and the number shown
    double amount = 0;
    QString currency = "PLN";
    QString title, opis;
    bool advance = false;  // "Zaliczka bez faktury": WP "Z"
    QString reportNrR;     // the report the payment is entered into (opened from a report)
    QList<PaymentAllocation> allocations;  // grid rows with an amount
};

// What a save, change or deletion did. When it did not go through, nothing was written and one
// of hint (at the field named), notice or error says why.
struct PaymentResult {
    bool ok = false;
    QString hint, field;  // a failed check: text and the editor's field ("CBr", "Ealias", ...)
    QString notice;       // a notice for the user (also on success: a number taken meanwhile)
    QString error;        // the database's error text
    QString id, nrR, rapK;
    explicit operator bool() const { return ok; }
};

// Texts of the editors.
inline constexpr const char* NoRegisterHint = "Wybierz rejestr dokumentu";
inline constexpr const char* NoClientHint = "Wprowadź klienta";
inline constexpr const char* NoAmountHint = "Wprowadź wartość";
inline constexpr const char* NoTitleHint = "Wprowadź informację o płatności";
inline constexpr const char* NoDocumentHint = "Wprowadź nr faktury";
inline constexpr const char* PaymentNotFound = "Nie znaleziono płatności";

// The checks of a save in their order; the first failure (hint and field), or nothing.
PaymentResult CheckPaymentEntry(const PaymentEntry& e);

// Saves a new payment: checks, the document found by its number when only the number was typed,
// the number under the register's lock (a number shown that another payment took meanwhile gives
// the next one and a notice), header, allocations, documents' Zap/Dpl, the report.
PaymentResult SaveNewPayment(const PaymentEntry& e, int tag = 0);

// Saves a change of the stored payment: needs the right to change payments (RightKA3). A payment
// over several documents may change its descriptions only. The amount moved, the date moved or
// the kind changed take the amount out of the report that had it and put it into the report of
// the new date, which becomes the payment's RapK. The firm's account of the payment is kept when
// the editor offers none.
PaymentResult SaveChangedPayment(const QString& paymentId, const PaymentEntry& e, int tag = 0);

// Deletes a payment: every allocation taken back from its document, the amount out of its
// report, the rows removed (kept as cancelled when they were exchanged). Needs RightKA3.
PaymentResult DeletePayment(const QString& paymentId, int tag = 0);

// Removes one document from its payment: the allocation taken back from the document, the
// payment's value and its report lowered by the allocated amount. Needs RightKA3.
PaymentResult RemovePaymentAllocation(const QString& allocationId, int tag = 0);

// Adds delta to the paid amount of the family's document; sets its payment date to date when it
// becomes fully paid and clears it when it no longer is. An empty ID or unknown family changes
// nothing.
bool ApplyDocumentPayment(const QString& family, const QString& docId, const QString& date,
                          double delta, int tag = 0);

// Adds the amount to the receipts ("i") or payouts of the channel's live report of that number:
// of several with the number (months numbered alike), the one covering the date, else the latest.
bool AddToReportTotals(const QString& channel, const QString& reportNrR, const QString& direction,
                       double amount, const QString& date, int tag = 0);

// The table of a document family ("faktury", "zakupy", "zams"), or empty.
QString FamilyTable(const QString& family);

}  // namespace trovela
