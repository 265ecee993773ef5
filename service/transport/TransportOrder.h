#pragma once
// Transport orders: a `dok` row of kind "ZLT" whose parties other than the sender, cargo lines and
// CMR flags live as tagged text in `Inf`. The record, its tagged text (values written so that no
// value can open or close a tag), its load and its save (the sender's client card, the number
// and the row in one transaction), the summary texts of the editor, and the operations of the
// list: state, payment, deletion, the hand-over to an outside carrier and the invoice line.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/forms/SqlRowModel.h"

namespace trovela {

// One party block of the order: sender (""), client "l", recipient "o", loading place "z",
// delivery place "d", carrier "p". Not every block uses every field.
struct TTransportParty {
    QString alias, name, nip, nipx, postal, city, street, mail, phone, country, hour;
    bool operator==(const TTransportParty&) const = default;
};

// One cargo line (at most two per order).
struct TCargoLine {
    QString description, quantity, weight, volume, body, packaging;
    bool operator==(const TCargoLine&) const = default;
};

inline constexpr int MaxCargoLines = 2;

struct TTransportOrder {
    QString id;      // `dok` ID ("Z" key)
    QString rej = "ZLR";
    int nr = 0;      // the number shown; 0 takes the next one
    QDate date;      // issue date
    QString nrR;     // the number text (read back)
    QString status = "1";
    QString clientOrderNo;  // RejPAR
    QDate clientOrderDate;  // Dsp
    double value = 0;       // Wart
    QString currency = "PLN";
    QDate rateDate;         // Dnext
    double carrierValue = 0;  // WWart
    QString carrierCurrency = "PLN";  // Reg
    QString vehicle, driver, route;    // RejBOK, RejOF, RejZS
    QDate loadDate, deliveryDate;      // Tpl, Dpl
    QString notes, terms;              // Notk: NW, NU
    QString issuer;                    // OsWy
    QString senderId;                  // IDk
    TTransportParty sender, client, recipient, loading, delivery, carrier;
    bool outside = false;              // Wsk "o"
    QList<TCargoLine> cargo;           // lines with a description, in order
    QString uwp;                       // kept as read
    QString instructions;              // INSTR
    bool cmr1 = true, cmr17 = false;
    // Read back only: the invoice and the payment.
    QString nrK, dwyK, drozl;
    double paid = 0;
};

// ---- Tagged text

// A tag whose value has "&", "<" and ">" written as entities, and its reading back.
QString TransportTag(const QString& value, const QString& name);
QString TransportTagValue(const QString& inf, const QString& name);

// The `Inf` text of the order: recipient, client, loading, delivery, carrier, the cargo lines,
// UWP and INSTR, the CMR flags, in that order.
QString TransportInfText(const TTransportOrder& o);
// The blocks, cargo lines, texts and flags of an `Inf` text into the order (a missing tag reads
// empty; a CMR flag is set unless its tag is "N").
void ReadTransportInf(const QString& inf, TTransportOrder& o);
// `RejPRO`: the first cargo description, a blank, the second.
QString CargoDescriptions(const TTransportOrder& o);
// `Notk`: NW the internal notes, NU the terms.
QString TransportNotesText(const QString& notes, const QString& terms);

// ---- Summary and route

// Loading city + "(" + country + ")  " + delivery city + "(" + country + ")".
QString TransportRouteName(const TTransportParty& loading, const TTransportParty& delivery);
QString ClientSummaryText(const TTransportOrder& o);
QString PartiesSummaryText(const TTransportOrder& o);
// With the hours (a place put in, an order loaded) or without them (a date changed by the user).
QString RouteSummaryText(const TTransportOrder& o, bool withHours);
QString CargoSummaryText(const TTransportOrder& o);
QString CarrierSummaryText(const TTransportOrder& o);
// A summary row: picture, the label in bold, a carriage return and the text in small type.
QString SummaryRowText(int picture, const QString& label, const QString& text, bool route = false);

// ---- Numbering, load and save

struct TTransportNumber {
    int nr = 0;
    QString nrR, year, month;
};
// The next number of the transport orders (one sequence per kind, monthly when UKREJZ is "M").
TTransportNumber NextTransportNumber(const QString& rej, const QDate& date);
// The neighbour check of a typed number of a new order, by the same rule as the numbering;
// asks or refuses as the numbering's check does. Answers whether the save may go on.
bool TransportNumberCheck(const QString& rej, int nr, const QDate& date, const QString& ownId);

// The order, or nothing (LastExecError says why; empty when it does not exist).
std::optional<TTransportOrder> LoadTransportOrder(const QString& id);

struct TTransportSaveResult {
    bool ok = false;
    QString error;
    QString senderId;
    QString nrR;
    int nr = 0;
};
// Saves the order in one transaction: a sender whose short name is on no client card becomes a
// client (Rodz "o"); a new order is numbered under the register's lock (a typed number above 0
// kept unless another order holds it) and appended; an existing one keeps its number, date and
// state. Nothing is written when any statement fails.
TTransportSaveResult SaveTransportOrder(const TTransportOrder& o, bool isNew);

// ---- The list's operations (each one transaction)

bool SetTransportStatus(const QString& id, const QString& status, QString* error = nullptr);
// Adds the amount (rounded to 2 decimals) to the paid amount stored at that moment.
bool RecordTransportPayment(const QString& id, double amount, QString* error = nullptr);
// Marks the order cancelled and removes it when it was never exchanged.
bool DeleteTransportOrder(const QString& id, QString* error = nullptr);

struct TTransportCarrier {
    QString id, alias, name, city, postal, street, phones;
};
// The live client of the short name as a carrier; nothing when there is none.
std::optional<TTransportCarrier> FindCarrier(const QString& alias);
// Hands the order to the outside carrier: Wsk "o", OW the short name, the carrier tags NP, MP,
// KPP, UP, TP replaced (a missing tag left as it is), WWart and Reg.
bool HandToCarrier(const QString& id, const QString& alias, const TTransportCarrier& carrier,
                   double value, const QString& currency, QString* error = nullptr);

// ---- Invoicing

struct TTransportRate {
    bool found = false;
    double rate = 1;
    QString date;   // "yyyyMMdd" of the table
    QString table;  // the table's number
};
// The rate of the currency on the date or the last earlier table.
TTransportRate TransportRate(const QString& currency, const QString& date);
// "Usługa transportowa", with " na trasie " + route when there is one.
QString TransportInvoiceLine(const QString& route);
// The line handed to the sales editor: POZ, KU, DKU, WAL, NBP, PKW, SV, WA, and NRK the invoice
// number the order had when the invoicing began (the save refuses when it has changed since).
struct TTransportInvoiceLine {
    QString description, rateText, rateDate, currency, table, pkwiu, vat, valueText, seenNrK;
};
QString TransportInvoiceTags(const TTransportInvoiceLine& l);
// "1/x": 1 / rate rounded to 4 decimals; nothing for a rate of 0.
std::optional<double> InvertedRate(double rate);

// ---- The list

struct TTransportListQuery {
    QString sql;
    QVariantList params;
    // The rows counted while the statement was chosen, up to the caption's cap (above it: the
    // cap + 1), which is the caption's count; -1 when not counted.
    qint64 counted = -1;
};
// The matches of a number search that the list reads all of and sorts: about a screenful (the
// rows its model reads of a first page at once). More are read down the list's order, a screenful
// of them, however many there are.
inline constexpr qint64 TransportFewMatches = 50;
// The orders of the state tab (0 "W realizacji", 1 "Zrealizowane", 2 "Odrzucone",
// 3 "Niezapłacone", 4 "WSZYSTKIE"), searched on the page (0 number, 1 client's order, 2 client,
// 3 cargo anywhere, 4 sender) and ordered by the page's column, each row with the fields the list
// window shows (its columns and the boxes below it). A number search on the embedded
// database reads up to `few` matches by the number's search form and sorts them, and more down
// the list's order: the same rows in the same order either way.
TTransportListQuery TransportListQuery(int stateTab, int searchPage, const QString& text,
                                       qint64 few = TransportFewMatches);
// The search column of a page ("NrR", "RejPAR", "Odb", "RejPRO", "Alias").
QString TransportSearchColumn(int page);
// A stored date "yyyyMMdd" as "dd" + " " + month abbreviation; "" for anything else.
QString TransportListDate(const QString& stored);

}  // namespace trovela
