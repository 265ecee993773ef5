/*
 * Lists the lines of a purchase for selling on with a markup, and turns the rows the user has
 * ticked and priced into totals and a request for the editor. Only the loading touches the
 * database; the rest is arithmetic on values passed in, with nothing kept between calls. Amounts
 * are rounded before they are multiplied or summed.
 */
#include "sales/editor/Rebilling.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

bool LoadRebillRows(const QString& purchaseId, QList<TRebillRow>& rows) {
    rows.clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, Kod, Nazw, Mag, NVat, il, Cz FROM " + Tab("spec") +
                       " WHERE IDf = ? AND Anul <> 'T' ORDER BY Poz, ID",
                   {purchaseId}))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        TRebillRow r;
        r.lineId = ds.Str("ID");
        r.Kod = ds.Str("Kod");
        r.Nazw = ds.Str("Nazw");
        r.Mag = ds.Str("Mag");
        r.NVat = ds.Str("NVat");
        r.il = ds.Float("il");
        r.Cz = RoundTo(PurchasePriceDecimals, ds.Float("Cz"));
        r.price = RoundTo(SalePriceDecimals, r.Cz);
        rows << r;
    }
    return true;
}

// Purchase 80.00 with markup 25 gives 1.25 × 80 = 100.00, and MarkupFromPrice leads back to 25.
// Small prices do not come back: 0.03 with 10 % stays 0.03, which reads as markup 0.
double PriceFromMarkup(double purchasePrice, double markup) {
    return RoundTo(2, (RoundTo(2, markup) / 100 + 1) * RoundTo(2, purchasePrice));
}

std::optional<double> MarkupFromPrice(double purchasePrice, double price) {
    const double cz = RoundTo(2, purchasePrice);
    if (SameAmount(cz, 0)) return std::nullopt;
    return RoundTo(2, (RoundTo(2, price) - cz) / cz * 100);
}

TRebillTotals RebillTotals(const QList<TRebillRow>& rows) {
    TRebillTotals t;
    for (const TRebillRow& r : rows) {
        if (!r.ticked) continue;
        const double q = RoundTo(3, r.il);
        t.purchase += RoundTo(PurchasePriceDecimals,
                              RoundTo(PurchasePriceDecimals, r.Cz) * q);
        t.sale += RoundTo(SalePriceDecimals, RoundTo(SalePriceDecimals, r.price) * q);
    }
    t.purchase = RoundTo(PurchasePriceDecimals, t.purchase);
    t.sale = RoundTo(SalePriceDecimals, t.sale);
    t.profit = RoundTo(2, t.sale - t.purchase);
    // The average is weighted by value, not the mean of the rows' markups: 100 sold for 150 and
    // 300 sold for 300 give 50 / 400 = 12.5 %, not 25 %.
    t.averageMarkup = SameAmount(t.purchase, 0) ? 0 : RoundTo(2, t.profit / t.purchase * 100);
    return t;
}

TRebillRequest RebillRequest(const QString& clientId, const QString& alias, const QString& nip,
                             const QList<TRebillRow>& rows) {
    TRebillRequest rq;
    rq.clientId = clientId;
    rq.alias = alias;
    rq.nip = nip;
    for (const TRebillRow& r : rows)
        if (r.ticked) rq.lines << TRebillLine{r.lineId, RoundTo(2, r.price)};
    return rq;
}

}  // namespace trovela
