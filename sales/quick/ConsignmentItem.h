#pragma once
// Consigned goods ("komis"): the price rule that ties the sale price, the purchase price and the
// commission, the consignment terms kept as tags of the card's Nazw2, and the card read and
// written back by the consignment card dialog.
#include <QString>

namespace trovela {

// Which price follows when the commission or the sale price changes ("Zmieniaj cenę").
enum class FollowingPrice { Purchase, Sale };

struct TConsignmentPrices {
    double sale = 0, purchase = 0;  // Ec, Eck
    double commission = 0;          // Eprow
};
// The commission or the sale price changed: the purchase price (S × (100 − p) / 100) or the sale
// price (K × (p / 100 + 1)) follows, to 2 places.
void CommissionOrSaleChanged(TConsignmentPrices& p, FollowingPrice follows);
// The purchase price changed: the sale price is K / ((100 − p) / 100), 0 for a commission of 100.
void PurchaseChanged(TConsignmentPrices& p);

struct TConsignmentItemTerms {
    QString commission, withdrawal, duration, markdownDays, markdownMax, markdownPercent;
};
TConsignmentItemTerms ReadConsignmentTerms(const QString& nazw2);
QString MakeConsignmentTerms(const TConsignmentItemTerms& t);

struct TConsignmentCard {
    QString ID, Kod, Nazw, Gr, JM, PKW, Mag, lokm, Nazw2;
    double CB1 = 0, CzB = 0, PZ = 0, RO = 0, STAN = 0;
    int na1 = 0, na2 = 0, state = 1;  // 1 active, 3 closed, 4 withdrawn, 5 scrapped
};
QString ConsignmentStateText(int state);
// False with "Nie znaleziono pozycji" (or the database's error) in LastExecError.
bool LoadConsignmentCard(const QString& id, TConsignmentCard& c);
// Writes the editable columns back (the commission as a whole number); one row.
bool SaveConsignmentCard(const TConsignmentCard& c);

}  // namespace trovela
