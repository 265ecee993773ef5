#pragma once
// Orders to suppliers and requests for quotation: one header row in `zamz` (Ro "ZAZ" an order,
// "ZO" a request) and its lines in `zamzy`. The editor keeps the lines in memory; the save writes
// the header and the changes of the lines together in one transaction, numbered under the
// register lock and checked for a duplicate number: a new line is appended, a changed one
// updated in place (its exchange version kept, Akt "T"), a removed one marked cancelled and
// deleted for good only while it was never exchanged. A saved order is written only over the
// state its editor read (its stamp), so of two stations editing one order the second is refused.
// Also: the prices a goods card proposes, the lines assembled from offers and customer orders,
// the list's state change, deletion and clone, and the reorder analysis of the goods cards.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace trovela {

struct TSupplierOrderHeader {
    QString ID, Ro = "ZAZ", Typ = "1";
    QString IDk, Alias, Rej, Rok, Mc, NrR;
    int Nr = 0;
    QString Dwy, Tpl;  // "yyyyMMdd"
    QString NB = "N", Wal = "PLN", DkursD, Defn, Notk, AdrDo, Mail, Fp, OsWy;
    QString Nazw, Kodp, Mias, Ulic, kraj;
    int Dni = 0, Defni = 0;
    double Wart = 0, Kurs = 1;
    int przel = 1;  // the units of the currency Kurs is quoted for (100 for HUF)
};

struct TSupplierOrderLine {
    QString ID, Kod, Nazw, Kat, JM, Mag = "1", NB = "N", NVat, Wal;
    double il = 0, CN = 0, CB = 0, Cz = 0, VAT = 0;
};

// How the editor's prices are given: "netto", "brutto" or "dewizowej" (the card's foreign price,
// written as a net price).
enum class SupplierPriceKind { Net, Gross, Foreign };

// The price a goods card proposes for a line: its net purchase price `Cz` (the gross worked out
// at its VAT rate for Gross), or its foreign price `Cd` for Foreign; a card kept in another
// currency than the order's (an empty one is the home currency) is divided by the order's rate
// per unit (rate / units) when that is not 1. `beforeRate` is the card's price before the
// division.
struct TSupplierCardPrice {
    double price = 0, beforeRate = 0;
};
TSupplierCardPrice SupplierCardPrice(SupplierPriceKind kind, double cz, double vat, double cd,
                                     const QString& cardCurrency, const QString& orderCurrency,
                                     double rate, int units);
// The line's prices from the price typed on its basis: NB, Cz, CN and CB (the other side at the
// line's VAT percent).
void PriceSupplierLine(TSupplierOrderLine& line, double price, SupplierPriceKind kind);

// "zapisz w kartotece": a goods card for the line's code (in its warehouse with several
// warehouses) unless a live one exists, priced at the line's net and gross purchase price, its
// foreign price the price as typed in the order's currency, producer and group as given. True
// when a card exists afterwards; false with the database's message.
bool WriteGoodsCardOfLine(const TSupplierOrderLine& line, const QString& producer,
                          const QString& group, QString* error);

bool LoadSupplierOrder(const QString& id, TSupplierOrderHeader& h, QList<TSupplierOrderLine>& lines);
// Gross total of the lines: quantity (3 places) × gross price (2 places), 2 places.
double SupplierOrderTotal(const QList<TSupplierOrderLine>& lines);
// Adds a line, or adds its quantity to the line of the same code.
void MergeSupplierLine(QList<TSupplierOrderLine>& lines, const TSupplierOrderLine& line);

// The lines of the chosen offers or customer orders (IDs in the chooser's order): live source
// lines only, merged by goods code, priced at the card's purchase price. numbers gets the
// sources' numbers in order, basis the price basis of the last source ("N" or "B"). When the
// sources, their lines or their cards cannot all be read: no lines, *ok false (LastExecError).
QList<TSupplierOrderLine> LinesFromSources(const QStringList& sourceIds, QStringList* numbers,
                                           QString* basis, bool* ok = nullptr);

// The stored state of an order, its header and every line row (cancelled ones too), as one text
// that changes with any write; nullopt when it cannot be read. An order with no rows gives "".
std::optional<QString> SupplierOrderStamp(const QString& id);

struct TSupplierOrderSave {
    TSupplierOrderHeader header;
    QList<TSupplierOrderLine> lines;
    bool isNew = true;
    QString stamp;  // SupplierOrderStamp when the editor read (or last saved) the order
    bool numberByHand = false;  // keep the typed number (still checked for duplicates)
    bool requireSupplier = true;  // the final save: a live supplier card is needed
    QStringList sourceIds;       // offers / customer orders marked ordered (Stan 3, Zam, DZam)
};
struct TSupplierOrderResult {
    bool ok = false;
    QString message;
    TSupplierOrderHeader header;
    QString stamp;  // the order's stamp after the save
    explicit operator bool() const { return ok; }
};
// The refusal of a save over an order another station has written since it was read.
extern const char StaleSupplierOrderText[];
QString SupplierDuplicateText(const TSupplierOrderHeader& h);
TSupplierOrderResult SaveSupplierOrder(const TSupplierOrderSave& request);

// The list's operations (the rights are checked by the callers).
bool SetSupplierOrderState(const QString& id, const QString& typ);
bool DeleteSupplierOrder(const QString& id);
// A copy numbered for today in the source's register through the same numbering as the editor.
TSupplierOrderResult CloneSupplierOrder(const QString& id);

// The reorder analysis: `Obr` of every live goods card := the quantity issued since today − days
// (sales lines `PR` "R", not transfers, pro-formas, advance or internal invoices, not cancelled),
// -1 for cards that issued nothing. One statement; `spec` is not changed.
bool RunReorderAnalysis(int days, const QDate& today);
// The sold cell of the goods list: the quantity and the days the stock lasts; empty below 0.
QString GoodsSoldText(double obr, double stan, int days);

}  // namespace trovela
