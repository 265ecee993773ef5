#pragma once
// A purchase passed on to a client with a markup, without the re-invoicing screen's widgets: the
// purchase lines as the screen lists them, the sale price from a markup and the markup from a
// price, and the totals over the ticked lines.
#include <QList>
#include <QString>
#include <optional>

#include "sales/editor/SalesSources.h"

namespace trovela {

struct TRebillRow {
    QString lineId, Kod, Nazw, Mag, NVat;
    double il = 0, Cz = 0;  // quantity and net purchase price
    double markup = 0;      // percent
    double price = 0;       // net sale price
    bool ticked = true;
};

// The live lines of the purchase in the order the database gives them, ticked, with markup 0
// and the purchase price as the sale price. False with LastExecError.
bool LoadRebillRows(const QString& purchaseId, QList<TRebillRow>& rows);

// (m / 100 + 1) × purchase price, markup and price to 2 places.
double PriceFromMarkup(double purchasePrice, double markup);
// (price − purchase price) / purchase price × 100; nothing for a purchase price of 0.
std::optional<double> MarkupFromPrice(double purchasePrice, double price);

struct TRebillTotals {
    double purchase = 0, sale = 0, profit = 0, averageMarkup = 0;
};
TRebillTotals RebillTotals(const QList<TRebillRow>& rows);

// What the editor copies: the buyer and the ticked lines with their net sale prices.
TRebillRequest RebillRequest(const QString& clientId, const QString& alias, const QString& nip,
                             const QList<TRebillRow>& rows);

}  // namespace trovela
