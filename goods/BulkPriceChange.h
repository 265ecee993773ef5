#pragma once
// The bulk change of the sale prices of goods cards (TFcenniktow) and the hand setting of one
// card's level prices in its price panel: the arithmetic as pure functions, and the writes, each
// in one transaction.
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace trovela {

enum class PriceChangeKind { Markup, Margin, Amount };

// The new price from the base price b: markup b × (1 + p/100); margin b / (100 − m) × 100; amount
// b + a; rounded to 2 decimals. A margin of 100 % or more has no price (a price would be infinite
// or negative): nothing, and the caller refuses it.
std::optional<double> NewPriceFromPurchase(PriceChangeKind kind, double base, double value);

// The text shown when a margin of 100 % or more is asked for.
inline constexpr char MarginTooHighText[] = "Marża musi być mniejsza niż 100%";

// The price panel: "n" markup, "m" margin, as NewPriceFromPurchase.
std::optional<double> PriceFromPercent(const QString& kind, double cost, double percent);

// Which cards the window lists.
struct PriceListFilter {
    QString group;      // "" or "* WSZYSTKIE": every group; "* NIE PRZYPISANE": no group
    QString producer;   // "" every producer
    QString warehouse;  // "" every warehouse
    QString kind;       // "", "Towary" or "Usługi"
    bool byName = false;
};
QString PriceCardsSelect(const PriceListFilter& f, QVariantList* params);

struct BulkPriceRequest {
    PriceListFilter filter;
    bool gross = false;       // prices typed and computed gross
    bool levels[4] = {true, true, true, true};
    PriceChangeKind kind = PriceChangeKind::Markup;
    double value = 0;         // percent or amount as typed
};

struct BulkPriceResult {
    bool ok = false;
    QString error;
    int changed = 0;  // cards written
};

// Recalculates the ticked levels of every listed card from its purchase price, in one
// transaction; cards with purchase price 0 stay as they are. `progress` gets (done, total) now and
// then and may answer false to cancel, which rolls everything back.
BulkPriceResult ApplyBulkPriceChange(const BulkPriceRequest& req,
                                     const std::function<bool(int, int)>& progress = {});

// Sets level k (1..4) of the card: the price typed net (gross false) or gross, the other side by
// the card's VAT; Akt "T".
bool SaveLevelPrice(const QString& goodsId, int level, double price, bool gross, QString* error);

}  // namespace trovela
