#pragma once
// The save of a sales document without its widgets: the checks made before anything is written
// (notices and questions through core/Ui.h, hints answered for the window to show at its field),
// and the write itself, in one transaction: the number under the register lock, the signer, a new
// buyer card and its resource, the header made live, the lines made final, the buyer's card, the
// source documents marked as invoiced, the payment confirmed at the save with its cash or bank
// report, and the edit journal of a changed document. Any refused statement rolls everything back
// and the draft stays open.
//
// After the commit (and only then) the window runs the fiscal receipt, the print question and
// closes.
#include <QHash>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "payments/PaymentAtSave.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

// ---- checks --------------------------------------------------------------------------------

struct TSaveChecks {
    QString kind, openMode = "N", docId;
    int lineCount = 0;
    double gross = 0;
    int days = 0;
    QString farmerAccount;               // Ernr
    QString nip, nipPrefix;              // ENIP, Enipx
    int idKind = 0;                      // CBrp: 0 "Regon", 1 "Pesel", 2 "Dow.os."
    QString buyerName, paymentForm;      // En1, CBfp
    QDate saleDate, issueDate;           // DTsp, DTwy
    QString rej;                         // CBr
    int typedNr = 0;                     // Enr
    int nextNr = 0;                      // the register's next free number now
    bool serverDatabase = false;
    QString pytnrfa;                     // "T": a typed number may be kept on a shared database
};

struct TSaveCheckResult {
    bool ok = false;
    // The number to save with: the register's next one (followRegister) or the one typed and
    // accepted by the user.
    int number = 0;
    bool followRegister = true;
    // A stop pointing at a field: "En1" or "CBfp", with the hint's text.
    QString hintAt, hintText;
};

// The checks in their order; a stop or a "No" answers ok false (nothing is written).
TSaveCheckResult CheckSalesSave(const TSaveChecks& c);
// The neighbours of a number in its register and year (and month under monthly numbering) in the
// header table: a higher number dated earlier and a lower number dated later are asked about
// (each question may stop the save), a number another document holds is refused with its notice.
// False when the save stops.
bool SalesNumberNeighboursAllowed(const QString& table, const QString& rej, int number,
                                  const QDate& issueDate, const QString& docId);
// Inside a numbered save: whether a saved document other than docId (a cancelled one too: it
// keeps its number) holds the typed number in the header table (register, number and year, and month under monthly numbering). False with
// LastExecError when the query fails; refused with "Dokument z nr … jest już zapisany".
bool TypedSalesNumberFree(const QString& table, const QString& rej, int number, const QString& rok,
                          const QString& mc, const QString& docId);

// ---- the write -----------------------------------------------------------------------------

// Writes the sale into the offer or order the document was made from (its invoice number and
// date, its state, the order's reservations released once). Installed by the orders module.
using TOrderRealiser = std::function<bool(const QString& mode, const QString& sourceId,
                                          const QString& kind, const QString& number,
                                          const QString& date)>;
void SetOrderRealiser(TOrderRealiser realiser);

struct TSalesSaveRequest {
    // The header as the editor gathered it (ID, kind, buyer, terms, options, Zap from the
    // footer); the totals are computed here from the lines.
    TSalesHeader header;
    QList<TSalesLine> lines;
    QString openMode = "N", shownMode = "N", finalVariant;
    bool proformaHidePayment = false;  // WSK position 11 at the save
    // The number: the register's next under the lock, or the typed one the user kept.
    bool followRegister = true;
    int typedNr = 0;
    // Sources
    QString sourceId, sourceNrR, cloneKind, sourceIdList, fromServiceOrder;
    // A transport order ("ZLT"): the invoice number it had when its invoicing began (tag NRK of
    // the invoice line); the save refuses when it has changed since.
    QString transportSeenInvoice;
    // Goods issues and service orders ("WZ"): the invoice number each held when the editor read
    // it; the save refuses one whose number has changed since. One not listed is marked as it is.
    QHash<QString, QString> sourceSeenInvoices;
    // Goods-issue lines merged into the document's lines: the save takes them.
    QStringList mergedSourceLines;
    // Offers and customer orders whose lines were imported into the open document: each is
    // realised by it as the document it was opened from (an order's reservations released).
    QStringList importedOffers, importedOrders;
    // A receipt without "Zapłacono": nothing is paid.
    bool receiptUnpaid = false;
    // Early writes: the signer for the dictionary, the resource typed for the buyer, the
    // receiver ("Fakturę odbiera"), the buyer's note, the agent, the farmer's data (VRR).
    QString signer, clientResource, receiver, buyerNote, agent;
    QString farmerBank, farmerAccount, farmerIdCard, farmerIdDate, farmerIdIssuer;
    // The payment confirmed in the payment dialog (none: the dialog was skipped or cancelled).
    std::optional<ConfirmedPayment> payment;
};

struct TSalesSaveResult {
    bool ok = false;
    QString error;
    TSalesHeader header;      // as written (number, client)
    QString cashReceiptId;    // the cash receipt posted by this save
    RecordedPayment payment;  // what the payment wrote
    bool signerAdded = false;  // the signer dictionary got an entry (the settings reload it)
    explicit operator bool() const { return ok; }
};

// The whole write in one transaction. On failure nothing is left written.
TSalesSaveResult SaveSalesDocument(const TSalesSaveRequest& rq);

// The header as the save writes it: totals from the lines, WSK of the save, the paid amount and
// payment date rules (Zap only for a new document of a paying kind; Dpl the issue date when paid
// in full), the agent.
TSalesHeader SaveHeader(const TSalesSaveRequest& rq);

// ---- payments of a saved document ---------------------------------------------------------

// One allocation of a payment to the document (`platny`).
struct TDocPayment {
    QString nrR, date, id, currency, paymentId;
    double amount = 0;
};
// The live allocations of the document, in their order of date. False with LastExecError.
bool LoadDocumentPayments(const QString& docId, QList<TDocPayment>& out);
// A cash (KP) or bank (BP) receipt for the document (a farmer invoice: a payout, KW or BW) and its
// paid amount (Zap raised, Dpl the date), in one transaction. "OK" or the reason.
QString RecordDocumentReceipt(const QString& kind, const QString& docId, const QString& nrR,
                              const QString& alias, const QString& clientId,
                              const QString& currency, bool cash, const QString& account,
                              const QString& bankName, double amount, const QString& date);
// The allocation, its payment, its report and the document's paid amount changed to the new
// amount (Dpl the date), in one transaction.
QString ChangeDocumentPayment(const QString& kind, const QString& docId, const TDocPayment& p,
                              double newAmount, const QString& date);
// The allocation removed: its amount taken off the payment, the report and the document (Dpl
// cleared when nothing is left paid); rows never carried by an exchange are deleted, a payment
// only when nothing is left of it.
QString DeleteDocumentPayment(const QString& kind, const QString& docId, const TDocPayment& p);

// ---- after the commit ----------------------------------------------------------------------

// The fiscal receipt of a new receipt. The default service prints on this computer's printer
// (shell/FiscalQueue.h) or, when another computer is the network's print station, queues the
// job for it; tests install their own.
class TSalesFiscalService {
  public:
    virtual ~TSalesFiscalService() = default;
    // Whether a receipt of the kind, opened in the mode, with "Fiskalizować" ticked, is printed.
    virtual bool Applies(const QString& kind, const QString& openMode, bool fiscalise) const;
    // Prints or queues the receipt of the saved document; false with the reason.
    virtual bool PrintReceipt(const QString& docId, QString* error);
    // Refuses, with the reason, before the save, a receipt of rates the printer has no letter
    // for.
    virtual bool CheckRates(const QStringList& rateNames, QString* error);
};
void SetSalesFiscalService(std::unique_ptr<TSalesFiscalService> service);
TSalesFiscalService& SalesFiscalService();

}  // namespace trovela
