#pragma once
// The detail pages of the goods register: the document lines of the current goods with their
// profitability, the delivery information of a receipt line, the months of warranty, and the
// price kind of the printed stock sheet.
#include <QString>
#include <QVariantList>

namespace trovela {

// The lines of the code (and warehouse with several warehouses), newest first: kind 0 all,
// 1 issues ("Rozchodowe"), 2 receipts ("Przychodowe"); range 0 the last 50, 1 all. The SELECT with
// its values.
QString DocumentLinesSelect(const QString& code, const QString& warehouse, int kind, int range,
                            QVariantList* params);

// "Rent.%" of a line: empty for a receipt; "0%" without a cost; else the markup of the net price
// in the home currency (at the line's rate for the units it is quoted for, `przel`: 100 for HUF;
// none or 0 is 1) over the cost, at least 0, as a whole percent.
QString LineProfitabilityText(const QString& pr, double cost, double net, double rate,
                              double units = 1);

// The delivery information popup of a receipt line (by its goods issue `IDwz` in `dok`, else by
// its purchase `IDf` in `zakupy`).
QString DeliveryInfoHtml(const QString& lineId);

// The tag G of the card's `sn` set to the months, keeping its N, O and KGO values.
bool SaveWarrantyMonths(const QString& goodsId, const QString& months);
// The months shown: the tag G, "12" when empty.
QString WarrantyMonths(const QString& sn);

// The stock sheet's price kind letter for the chosen radio button ("z", "c", "n", "b", "o"): a
// user without the purchase-price right gets the net sale prices.
QString StockSheetPriceKind(const QString& chosen, bool purchaseRight);

}  // namespace trovela
