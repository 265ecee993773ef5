#pragma once
// Client price lists (`cenniki`): a header row (DoID "x") per list, individual for one client
// alias or general (empty alias), and its lines with three prices. The routines behind the list
// of price lists, its header dialog and the price list editor; every write of several rows is one
// transaction. Lines belong to their list by DoID: changing a list's client moves its lines with
// it, and the editor finds them by DoID.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace trovela {

inline constexpr char DefaultPriceListOptions[] = "<C1>T</C1><C2>T</C2><C3>T</C3><P>TTTNTTNNN</P>";
inline constexpr char PriceListNameMissingText[] = "Podaj nazwę cennika";
inline constexpr char PriceListExistsText[] = "Jest już cennik dla tego klienta";
inline constexpr char PriceLineMissingText[] = "nie znaleziono pozycji";

struct PriceListHeader {
    QString id;
    QString alias;        // "" for a general list
    QString name;         // `Kod`, at most 50 characters
    QString description;  // `Nazw`, its first 249 characters kept
    bool gross = false;   // `NB` "B"
    bool byName = false;  // `Nr` 1
    QString options;      // `gr`
    QString currency;     // `Wal`
};

// Reads a header; nothing when there is none.
std::optional<PriceListHeader> LoadPriceListHeader(const QString& id);

// Saves the header (new: appends it, else changes it and writes the default option text again).
// Refuses an empty name and a client (or, empty, the general list) that another live list
// already has. A changed client takes the list's lines along. Answers the refusal or error text,
// empty on success.
QString SavePriceListHeader(const PriceListHeader& h, bool isNew);

// Deletes the list, its header and every line for good, with a journal entry; one transaction.
QString DeletePriceList(const QString& id);

struct PriceListLine {
    QString id, kod, nazw, gr, opis, jm, nvat, wal;
    double c[3] = {};
};
// The live lines of the list, by name or by code.
QList<PriceListLine> LoadPriceListLines(const QString& listId, bool byName);

// Adds the goods (by their card IDs) that the list has no live line of yet, with the prices read
// from the cards now (net or gross levels 1..3, 2 decimals). Answers the error text or "";
// *added the number of lines added.
QString AddGoodsToPriceList(const PriceListHeader& h, const QStringList& goodsIds, int* added);

// Deletes one line: marked, and removed for good when it was never exchanged.
QString DeletePriceListLine(const QString& lineId);

// The prices of one line, with the card's name and group; "nie znaleziono pozycji" when gone.
QString SavePriceListLine(const QString& lineId, const QString& alias, const QString& name,
                          const QString& group, const double prices[3]);

// The bulk operations of the editor over the given lines (the ones its grid shows); one
// transaction each; lines deleted meanwhile are skipped.
enum class PriceListDiscount { Percent, Amount };
double DiscountedPrice(double price, PriceListDiscount kind, double value);
QString DiscountPriceListLines(const QStringList& lineIds, PriceListDiscount kind, double value);
// Back to the card prices of the basis ("N"/"B"); a line without a card gets 0.
QString PriceListLinesToCardPrices(const QStringList& lineIds, bool gross);
// Every price times the rate (4 decimals), and the currency set.
QString RatePriceListLines(const QStringList& lineIds, double rate, const QString& currency);
// The currency of the header and every line of the list; prices unchanged.
QString SetPriceListCurrency(const QString& listId, const QString& currency);
// The header's option text and order.
QString SavePriceListOptions(const QString& listId, const QString& options, bool byName);

// The card prices of levels 1..3 (basis net or gross) of the first live card of the code; nothing
// without a card.
struct CardPrices {
    QString nazw, gr;
    double purchase = 0, level[3] = {};
};
std::optional<CardPrices> CardPricesOf(const QString& code, bool gross);

}  // namespace trovela
