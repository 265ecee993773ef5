#pragma once
// Offers and customer orders: one header row in `zams` (Ro "o" an offer, "z" a customer order)
// and its line rows in `zamsy`, as plain records without widgets, and the routines that read and
// write them: the draft header, the lines with the stock reservations they hold, the save with
// its number and duplicate check, the leftover drafts and the deletion of a document.
//
// Reservations: an order line holds the quantity it reserved on its goods card in its own
// column `Rez`. Reserving sets it, every release gives back exactly what it holds and sets it to
// 0, so a release can never happen twice and a copied line that reserved nothing releases
// nothing. Lines are ordered by their position `Poz`.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "core/Kontrol.h"

namespace trovela {

class TDataSet;

// The kinds of the two editors.
enum class OrderKind { Offer, Order };
inline QString OrderRo(OrderKind k) { return k == OrderKind::Offer ? "o" : "z"; }
// The numbering family ("OF" offers, "ZS" customer orders) and the register kind.
inline QString OrderFamily(OrderKind k) { return k == OrderKind::Offer ? "OF" : "ZS"; }
inline QString OrderRegisterKind(OrderKind k) { return k == OrderKind::Offer ? "OF" : "ZAS"; }

// ---- print options `isV` -----------------------------------------------------------------------

// Offer: VAT, Rabat, Brutto, Akwizytora, Oferta przyjęta, Netto, SUMA. Order: Pokaż VAT, Pokaż
// Rabat, Pokaż Ceny, confirmation. Flags 1 and 2 (and the order's 4) are set only by "T", the
// others unless "N"; the picture height WY and width SZ read 3 when missing.
struct TPrintFlags {
    bool flag[7] = {false, false, true, true, true, true, true};
    double height = 3, width = 3;
};
TPrintFlags ReadPrintFlags(const QString& isV, OrderKind kind);
QString MakePrintFlags(const TPrintFlags& f, OrderKind kind);

// ---- records -----------------------------------------------------------------------------------

struct TOrderHeader {
    QString ID, Ro = "z";
    int Stan = 1;
    QString IDk, Alias, NIP, NIPx, Reg, Rej, Rok, Mc, NrR;
    int Nr = 0;
    QString DWy, Data;  // "yyyyMMdd"
    double N0 = 0, Wart = 0, Wartr = 0, Zap = 0, PrRab = 0, Kurs = 1;
    int przel = 1;  // the units of the currency Kurs is quoted for (100 for HUF)
    QString NB = "N", Wal = "PLN";
    QString Os, Nazw, Nazw2, KodP, Mias, Ulic, T1, Mail, Kraj, Ceg;
    QString Fak, DFak, Zam, DZam;
    QString Opis, Term, Plat, Tekst, Notk, UW;
    QString Oswy, OW, WarDo, AdrDo, Defn, isV;
    int Defni = 0, REGPES = 0;
    QString UZ, Akt = "$", Anul = "N";
    int LOK = 0, Wers = 0;
};

struct TOrderLine {
    QString ID, IDf, NrR;
    int Poz = 0;
    QString Rodz = "A";  // offers: "A" priced, "C" optional
    QString Mag = "1", Kod, Nazw, JM;
    double il = 0, CN = 0, CB = 0, Cz = 0, Cena = 0, PrRab = 0, VAT = 0, Kurs = 1;
    QString NVat, NB = "N", Opis, Wal, zd;
    double Rez = 0;  // the quantity this line holds reserved on its goods card
    QString UZ, Akt = "T", Anul = "N";
    int Wers = 0;
    bool Counted(OrderKind kind) const { return kind == OrderKind::Order || Rodz == "A"; }
};

TOrderHeader OrderHeaderFromRow(const TDataSet& ds);
TOrderLine OrderLineFromRow(const TDataSet& ds);
// The header of that ID (whatever its state); false when there is none or the read failed.
bool LoadOrderHeader(const QString& id, TOrderHeader& h);
// The live lines of a document in their order (Poz, then ID).
bool LoadOrderLines(const QString& docId, QList<TOrderLine>& lines);
bool LoadOrderLine(const QString& lineId, TOrderLine& line);

// The price pair of a line from the price typed on the basis: net basis CN = p, CB from it;
// gross basis CB = p, CN from it (2 decimals).
void SetLinePrice(TOrderLine& l, double price, const QString& basis);

// ---- numbering ---------------------------------------------------------------------------------

// The proposal for a new document of the kind in the register and the date's period: one more
// than the highest saved number (drafts not counted), the full number from the kind's template.
DocumentNumber ProposeOrderNumber(OrderKind kind, const QString& rej, const QDate& date);
QString FormatOrderNumberOf(OrderKind kind, const QString& rej, int nr, const QString& rok,
                            const QString& mc);

// ---- header ------------------------------------------------------------------------------------

// What one header write changes of the paid amount: nothing (payments recorded against the
// document stay), or the whole gross total / 0 after the user ticked / cleared "ZAPŁACONO".
enum class PaidChange { Keep, Paid, Unpaid };

// Writes the header: a new row (a draft, Akt "$", Stan 1) when none has its ID, else the stored
// row's columns without touching its state. The number columns only with withNumber.
bool WriteOrderHeader(const TOrderHeader& h, bool withNumber, PaidChange paid);

// ---- lines and reservations --------------------------------------------------------------------

// True while customer order lines reserve stock (settings REZ and MAG "T").
bool ReservationsOn();
// Writes one line (a new one when its ID is empty or not stored: it gets an ID and the next
// position) and, for a customer order line, moves its reservation: what the stored line held is
// given back, the new quantity is reserved. One transaction. The line's ID is set on success.
bool WriteOrderLine(OrderKind kind, TOrderLine& line);
// Deletes a line: its reservation given back, Anul "T", removed when never exchanged.
bool DeleteOrderLine(const QString& lineId);
// Gives back every reservation the document's lines hold (the invoice that realises the order,
// the deletion of the order). Lines that hold nothing are left alone.
bool ReleaseOrderReservations(const QString& docId);
// What a sales document issued from an offer ("OF") or a customer order ("ZAMS") writes back
// into its source, inside the caller's transaction: its number and date, state 3 unless the kind
// is a pro-forma or an advance ("PRO", "VZA", "RZA"), and, for an order realised so, the release
// of its reservations (none twice: an advance and then a final invoice release once).
bool RealiseFromSalesDocument(const QString& sourceMode, const QString& sourceId,
                              const QString& kind, const QString& number, const QString& date);
// Applies the document discount to every line from its price before discount (Cena).
bool ApplyDocumentDiscount(const QString& docId, double percent);
// Copies the offer's live priced lines into the order (new IDs "ZS", positions from 1, no
// description); with reservations on each copied line reserves its quantity. One transaction.
bool CopyOfferLines(const QString& offerId, const QString& orderId, const QString& orderNrR);

// ---- drafts and deletion -------------------------------------------------------------------

struct TDraftDrop {
    bool ok = true;
    bool keptForOtherSession = false;  // the user works on another computer: nothing dropped
    int documents = 0;
    explicit operator bool() const { return ok; }
};
// The current user's drafts of the kind (Akt "$", UZ the user): their reservations given back,
// lines and header deleted; one transaction. Nothing is dropped while the user has a live
// session on another computer.
TDraftDrop DeleteUserDrafts(OrderKind kind);
// One draft: reservations back, lines and header deleted (leaving a new document unsaved).
bool DropDraft(const QString& docId);
// Deletes a saved document: its reservations given back, header and lines marked cancelled and
// removed when never exchanged.
bool DeleteOrderDocument(const QString& docId);

// ---- save --------------------------------------------------------------------------------------

struct TOrderSaveRequest {
    OrderKind kind = OrderKind::Order;
    TOrderHeader header;
    bool isNew = true;           // the number is given now
    bool numberByHand = false;   // the user typed the number: keep it (checked for duplicates)
    PaidChange paid = PaidChange::Keep;
    QString sourceOfferId;       // an order made from an offer: the offer is marked realised
    // The offer's order number (Zam) when the editor read it: the save refuses an offer another
    // station has made an order from since. Without it the offer is marked as it is.
    std::optional<QString> sourceOfferSeenOrder;
};
struct TOrderSaveResult {
    bool ok = false;
    QString message;  // the refusal or the database's error
    TOrderHeader header;  // as saved (number given)
    bool offerMarked = false;
    explicit operator bool() const { return ok; }
};
// The contact person or the full name is needed.
QString CheckOrderHeader(const TOrderHeader& h);
// The duplicate check: another live saved document of the same kind with the same full number,
// or with the same register, number and period.
QString DuplicateNumberText(OrderKind kind, const TOrderHeader& h);
// The whole save in one transaction: the number (under the register lock) for a new document,
// the duplicate check, the header turned saved (Stan 1 for a new document only), the lines'
// number and state, and for an order made from an offer the offer realised.
TOrderSaveResult SaveOrderDocument(const TOrderSaveRequest& request);

}  // namespace trovela
