#pragma once
// The correction editor's work without its widgets: the provisional header of a new correction
// made from the corrected document, the corrected document's lines, the checks and the write of
// the save (header and lines final, the signatory, the buyer's card, the amount paid or paid out
// at once through the cash desk or the bank, all in one transaction), the payments of a saved
// correction and the buyer's history.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "core/Kontrol.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesSave.h"

namespace trovela {

// ---- opening -----------------------------------------------------------------------------------

// The link of a correction to what it corrects: the corrected document's number text (NrK) and
// issue date "yyyyMMdd" (DwyK). The reason ("Korekta tytułem") is the header's AdrDo.
struct TCorrectedRef {
    QString NrK, DwyK;
};

// The header of a new correction of the corrected document: the buyer and receiver, the price
// basis, the currency and rate (1 when 0), the payment form and days copied; the dates today;
// the kind and identifier given; provisional state (Akt "$", Anul "T") of the current user.
TSalesHeader NewCorrectionHeader(const TSalesHeader& corrected, const QString& kind,
                                 const QString& docId, const QDate& today);

// What one editor last stored of its correction's header: its ID, the link columns, the price
// basis its sums were last rewritten at, and the count of rolled-back transactions then.
struct TCorrectionHeaderWritten {
    QString id;
    TCorrectedRef ref;
    QString basis;
    quint64 rollbacks = 0;
    TWrittenDraftHeader draft;  // the header's columns as last written while it is a draft
};

// Writes the correction's header row: inserted as provisional when it is not stored yet, else
// updated without touching its state; NrK and DwyK with it and the sums from its stored pairs.
// One transaction. False with LastExecError.
// Given what the same editor stored last (written), and h read from the stored row just now with
// the editor's fields over it, its sums as stored (fromStored), the link columns are written only
// when they changed and the sums are rewritten only when the price basis changed or a rollback
// since may have taken a write back: between, every write of a pair rewrites them in its own
// transaction. A new correction's header read as stored gets only its columns changed since that
// write (no second read of the row). written gets what this write stored.
bool WriteCorrectionHeader(const TSalesHeader& h, const TCorrectedRef& ref, bool withNumber,
                           int tag = 0, TCorrectionHeaderWritten* written = nullptr,
                           bool fromStored = false);

// The correction's link columns as stored.
bool LoadCorrectedRef(const QString& correctionId, TCorrectedRef& ref, int tag = 0);

// The corrected document's live lines in their order of ID: by its identifier (lines whose IDf
// is it, and for a receipt also those whose IDpar is it), or without one by its number text.
// kind, when given, is the corrected document's kind as the caller has just read it (else it
// is read).
bool LoadCorrectedLines(const QString& docId, const QString& nrR, QList<TSalesLine>& lines,
                        int tag = 0, const QString* kind = nullptr);

// What a correction may take back: per goods code (or, without a code, per name) the corrected
// document's quantity, with every saved correction of it and this correction's own live pairs,
// may not fall below nothing. Checked for the codes the given rows lower (the rows of pairs just
// written; none given: every code this correction lowers). Nothing is checked for a document
// that is not kept in the program, nor for a correction of a correction. Empty when allowed, else
// the refusal; false answered with LastExecError when the database could not be read. own,
// when given, holds this correction's live rows as the caller has just read them in its
// transaction (else they are read); ref, the correction's link as stored (else it is read).
bool CheckCorrectionQuantities(const QString& correctionId, const QList<TSalesLine>* added,
                               QString& refusal, int tag = 0,
                               const QList<TSalesLine>* own = nullptr,
                               const TCorrectedRef* ref = nullptr);

// ---- the save ----------------------------------------------------------------------------------

struct TCorrectionChecks {
    QString kind, openMode = "N", docId;
    int pairCount = 0;
    QString nip, nipPrefix;
    bool naturalPerson = false;
    QString buyerName, postalCode, town, street, paymentForm;
    QString rej;
    int typedNr = 0;
    int nextNr = 0;  // the register's next free number now
    QDate issueDate;
};

struct TCorrectionCheckResult {
    bool ok = false;
    bool followRegister = true;  // the typed number is the register's next one
    QString hintAt, hintText;    // a stop at a field: "En1", "Ekp", "Emi", "Eul", "CBfp"
};

// The checks of the save in their order (notices and questions through core/Ui.h); a stop or a
// "No" answers ok false and nothing is written.
TCorrectionCheckResult CheckCorrectionSave(const TCorrectionChecks& c);

struct TCorrectionSaveRequest {
    TSalesHeader header;  // as the editor gathered it; the sums come from the stored pairs
    // The link columns (NrK, DwyK), written with the header when given (an edited correction:
    // a new one's draft header carries them already).
    std::optional<TCorrectedRef> ref;
    QString openMode = "N";
    bool followRegister = true;  // "N": take the register's next number under its lock
    int typedNr = 0;             // else this one, refused when another live row holds it
    // A new correction's link as its draft header stores it (just written): not read again.
    std::optional<TCorrectedRef> storedRef;
    QString signer;              // CBou: a new name goes to the dictionary "OU"
    QString clientNote;          // the note of a new client card
    QString bankAccount;         // CBkb: becomes the default account when there is none
    bool checkBankDefault = false;  // kinds "KOR" and "KRR"
    // The amount settled at once (mode "N"), the correction's paid amount: posted when cash or
    // bank is set, above 0 as a receipt, below 0 as a payout of its absolute value, through the
    // cash desk (cash) or the bank (bank, with account and bankName).
    double payNow = 0;
    bool cash = true, bank = false;
    QString account, bankName;
};

struct TCorrectionSaveResult {
    bool ok = false;
    QString error;
    TSalesHeader header;  // as written
    QString paymentId;    // the payment posted by the save
    bool signerAdded = false;
    explicit operator bool() const { return ok; }
};

// The save in one transaction: the signatory, the default bank account, a new client card, the
// header final with its number (mode "N") and sums, the lines final with the number text, date
// and buyer, the buyer card's NIP, and the payment of the amount settled at once. A payment
// needs the right to record payments; without it nothing is written. On any failure nothing is
// left written and the provisional correction stays as it was.
TCorrectionSaveResult SaveSalesCorrection(const TCorrectionSaveRequest& rq);

// ---- payments of a saved correction -----------------------------------------------------------

// The allocations of the correction, the amount signed by its payment's direction (a payout
// negative). sum gets their total, or the header's paid amount when there is none.
bool LoadCorrectionPayments(const QString& correctionId, double headerPaid,
                            QList<TDocPayment>& out, double* sum, int tag = 0);
// A payment of the signed amount (above 0 a receipt, below 0 a payout), cash or bank, and the
// correction's paid amount with it, in one transaction. Needs the right to record payments.
// "OK" or the reason.
QString RecordCorrectionPayment(const TSalesHeader& h, double amount, bool cash,
                                const QString& account, const QString& bankName,
                                const QString& date);
// The allocation changed to the new signed amount (its payment, report and the paid amount by
// the difference); deleted (the same with 0, the rows that no exchange carried removed). "OK"
// or the reason; "Nie znaleziono dokumentu" for a vanished allocation.
QString ChangeCorrectionPayment(const QString& correctionId, const TDocPayment& p, double newAmount,
                                const QString& date);
QString DeleteCorrectionPayment(const QString& correctionId, const TDocPayment& p);

// ---- the buyer's history ---------------------------------------------------------------------

struct TCorrectionHistoryRow {
    QString ID, NrR, Dwy, Tpl;
    double value = 0, toPay = 0, overdue = 0;
};
struct THistory {
    QList<TCorrectionHistoryRow> rows;
    double value = 0, toPay = 0, overdue = 0;
};
// The buyer's live documents but pro-formas and "VWE", newest first; unpaidOnly: only those
// with something left to pay. Overdue: what is left to pay past the due date (over 0.01).
bool LoadClientHistory(const QString& clientId, bool unpaidOnly, const QDate& today, THistory& out,
                       int tag = 0);

// ---- the number change -----------------------------------------------------------------------

struct TNumberChange {
    QString docId;
    bool printed = true;  // CB1: the number as printed (NrR of the header and its lines)
    QString nrR;
    bool parts = true;    // CBa: register, number, year and month in the database
    QString rej;
    int nr = 0;
    QDate period;
};
inline const QString NumberTakenText = QStringLiteral("Jest już faktura z takim numerem");
// The change in one transaction. A printed number held by another document, or number parts that
// another saved document of the register holds in that year (and month under monthly numbering),
// are refused with NumberTakenText; a cancelled document keeps its number. "OK" or the reason.
QString ChangeDocumentNumber(const TNumberChange& c);

}  // namespace trovela
