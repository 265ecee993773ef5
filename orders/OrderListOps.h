#pragma once
// What the offers and orders lists do to their current row, without widgets: the state change,
// the clone (numbered as the editor numbers), the payment flag of an order, and the shipments
// that group customer orders with their courier sheet.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "orders/OrderRecord.h"

namespace trovela {

// The document ID list passed between forms: "<ID>" + ID + "</ID>" runs.
QString JoinIdList(const QStringList& ids);
QStringList SplitIdList(const QString& text);

// Stan := state, Akt "T" so that the exchange carries it.
bool SetOrderDocumentState(const QString& id, int state);

// A copy of the document as a new one of the same kind, numbered for today in the source's
// register by the editor's numbering; its live lines copied (a cloned order reserves nothing
// until its lines are changed). Answers the new ID, empty on failure (LastExecError).
QString CloneOrderDocument(OrderKind kind, const QString& id, QString* error = nullptr);

// The payment flag of a customer order: unpaid (Zap 0) becomes paid in full (Wart), paid in full
// becomes unpaid. A partly paid order is left alone so that its payments are not lost.
enum class PaymentToggle { Paid, Unpaid, PartlyPaid, Failed };
PaymentToggle ToggleOrderPayment(const QString& id, double* zap = nullptr);

// ---- shipments ---------------------------------------------------------------------------------

struct TShipmentRequest {
    QStringList orderIds;  // ticked customer orders in grid order
    QString number;        // "Nr wysyłki"
    QString waybill;       // "Nr listu przewozowego"
    QString description;   // "Opis"
    double weight = 0;     // kg
    int parcels = 1;
    QString exportFolder;  // empty: no courier sheet
};
struct TShipmentResult {
    bool ok = false;
    QString message;
    QString id;
    int orders = 0;
    QString file;  // the courier sheet written
    explicit operator bool() const { return ok; }
};

// The number proposal of a new shipment (register "W", family "WY").
QString ProposeShipmentNumber(int* nr = nullptr);
// The courier sheet's file name for a shipment number: "wysylka_" + the number with everything
// but letters, digits, "-" and "_" replaced by "_" + ".xlsx".
QString ShipmentFileName(const QString& number);
// The 40 titles of the courier sheet.
const QStringList& CourierColumns();
// The sheet's rows of a shipment's orders: the sender is the firm, cash on delivery is what is
// left to pay (Wart − Zap), the parcel count and the total weight as given (the weight spread
// evenly over the orders).
// An order that cannot be read (not one cancelled since) sets *ok false (LastExecError).
QList<QStringList> CourierRows(const QStringList& orderIds, int parcels, double weight,
                               const QString& description, bool* ok = nullptr);
// Writes the sheet; an existing file is replaced only when overwrite is true (else false with
// *exists set).
bool WriteCourierSheet(const QString& path, const QList<QStringList>& rows, bool overwrite,
                       bool* exists = nullptr, QString* error = nullptr);

// Creates the shipment: the orders get its waybill (or its number) in `defn`, the `dok` row
// "WYS" is numbered and written, all in one transaction; the sheet is written after the commit.
TShipmentResult CreateShipment(const TShipmentRequest& request);
// The live orders of a shipment; *ok false when they cannot all be read (LastExecError).
QStringList ShipmentOrderIds(const QString& number, const QString& waybill, bool* ok = nullptr);
// Deletes the shipment: its row cancelled (removed when never exchanged) and its orders' `defn`
// emptied, every row with Akt "T"; one transaction.
bool DeleteShipment(const QString& id);

}  // namespace trovela
