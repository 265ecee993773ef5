#pragma once
// What the sales register writes itself: the deletion of a document, the direct changes of its
// paid amount and payment date, the reservation made from a pro-forma and the receipt issued from
// an invoice. Each runs in one transaction: a failure leaves everything as it was and answers the
// database's error.
#include <QDate>
#include <QString>
#include <QStringList>

namespace trovela {

struct TSalesOpResult {
    bool ok = false;
    QString error;
    QString ID, NrR;  // the document written (reservation, receipt)
};

// The document goes with its journal entry, its client's loyalty points (KSK "T": the points the
// document earned, when the client has more), its own lines and their stock (cancelLines), the
// purchases an internal invoice released, and its header; rows an exchange already carried
// (Wers not 0) stay as cancelled rows. A receipt issued from an invoice gives the invoice its
// lines back (their IDpar cleared, the invoice's RejPAR cleared): the lines, and their stock,
// stay with the invoice. Payments allocated to the document are left alone.
TSalesOpResult DeleteSalesDocument(const QString& id, bool cancelLines);

// "Pozostało Do zapłaty": Zap := Wart − due.
TSalesOpResult SetSalesStillDue(const QString& id, double due);
// "Czyść Datę zapłaty".
TSalesOpResult ClearSalesPaymentDate(const QString& id);

// The pro-forma as a sales reservation through the pro-forma list's conversion
// (ConvertProformaToReservation): `dok` of register and kind "BUF", numbered in the current
// period, with copies of its live lines taking the goods off stock where the firm keeps stock;
// the pro-forma's RejPRO carries the reservation's number. A pro-forma already converted is
// refused ("Z tej pro-formy wystawiono już dokument " + number).
TSalesOpResult ReservationFromProforma(const QString& proformaId);

// The receipt (kind "PAR", register rej, issued on date) of an invoice, paid in full and without
// a client link; the invoice's lines serve it through IDpar, the invoice's RejPAR and the
// receipt's RejPAR name each other.
TSalesOpResult ReceiptFromInvoice(const QString& invoiceId, const QString& rej, const QDate& date);

// The receipt of a final invoice with one line per VAT rate (the gross amounts and their VAT as
// edited): 23 %, 8 %, the free rate, 0 %, exempt, each only when its gross is above 0; the
// lines belong to the receipt through IDpar alone. The invoice's RejPAR names the receipt.
struct TFinalReceipt {
    double N2 = 0, V2 = 0, N1 = 0, V1 = 0, N4 = 0, V4 = 0, N0 = 0, N3 = 0;  // gross, VAT
    QString Eproc = "5";  // the free rate
    QString Mt;           // the lines' text
};
TSalesOpResult ReceiptFromFinalInvoice(const QString& invoiceId, const QString& rej,
                                       const QDate& date, const TFinalReceipt& r);

// The Tax-Free form of a sales document: one `dok` header of kind "TF" per document (made once,
// then changed) with the traveller's data, and one "TFP" line per live line of the document (made
// once, then changed; new ones numbered from 1 in the run), each line's VAT per unit from the
// document's own pricing basis. One transaction; answers the header's ID.
struct TTraveller {
    QString surname, firstName, address, country, passport, issuedBy;
};
TSalesOpResult IssueTaxFree(const QString& documentId, const TTraveller& t);

// The receipt registers: the firm's registers (dictionary "RF") whose kind occurs in "PAR".
QStringList ReceiptRegisters();

}  // namespace trovela
