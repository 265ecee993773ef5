/*
 * Works out which components a quantity of a product needs, what they cost and whether stock
 * covers them. One query joins the product's 'sklad' rows in ewid to a goods card each, and the
 * loop turns every row into a ComponentNeed while adding up the totals. If the query fails, the
 * result comes back empty.
 */
#include "goods/ComponentConsumption.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

Consumption ComputeConsumption(const QString& productId, double quantity, const QString& warehouse) {
    Consumption c;
    const double q = RoundTo(3, quantity);
    const int pd = PurchasePriceDecimals;
    const bool perWarehouse = MultiWarehouse == "T";
    // each component with its first live card (of the warehouse), in one statement
    QString sql = "SELECT e.IDp, e.Okaz, e.Ce, "
                  "(SELECT MIN(t.ID) FROM " + Tab("towary") + " t WHERE t.Kod = e.IDp AND COALESCE(t.Anul, '') <> 'T'" +
                  (perWarehouse ? QString(" AND t.Mag = ?") : QString()) + ") AS card FROM " + Tab("ewid") +
                  " e WHERE e.Ro = 'sklad' AND e.IDzzs = ? AND COALESCE(e.Anul, '') <> 'T' ORDER BY e.IDe";
    // The warehouse placeholder sits in the inner subselect, ahead of the product's, so it is
    // bound first.
    QVariantList p;
    if (perWarehouse) p << warehouse;
    p << productId;
    TDataSet ds;
    // The left join keeps a component that has no matching card in the list.
    if (!OpenQuery(ds, "SELECT r.IDp, r.Okaz, r.Ce, t.Stan, t.Cz FROM (" + sql + ") r LEFT JOIN " + Tab("towary") +
                           " t ON t.ID = r.card",
                   p))
        return c;
    for (; !ds.Eof(); ds.Next()) {
        ComponentNeed n;
        n.code = ds.Str("IDp");
        n.name = ds.Str("Okaz");
        n.perUnit = VariantRound3(ds.Field("Ce"));
        n.needed = RoundTo(3, n.perUnit * q);
        n.stock = VariantRound3(ds.Field("Stan"));
        // The quantity is rounded to pd decimals here, not three: with pd 2, 0.333 at price 10 is
        // worth 3.30.
        n.value = RoundTo(pd, RoundTo(pd, n.perUnit * q) * RoundTo(pd, ds.Float("Cz")));
        n.short_ = n.needed > n.stock;
        c.totalQuantity = RoundTo(3, c.totalQuantity + n.needed);
        c.totalValue = RoundTo(pd, c.totalValue + n.value);
        c.rows << n;
    }
    return c;
}

}  // namespace trovela
