/*
 * Recalculates consignment prices, turns the terms into tagged text and back, and moves a
 * consignment card between TConsignmentCard and its row in towary. A card is loaded by ID, its
 * Nazw2 can be split into terms and rebuilt, and the save then writes Nazw2 whole. The price
 * functions work on the struct passed in and touch no database.
 */
#include "sales/quick/ConsignmentItem.h"

#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {

// Commission is a share of the sale price in one branch and a markup on the purchase price in the
// other: at 30, a sale of 100 gives a purchase of 70, while a purchase of 70 gives a sale of 91.
void CommissionOrSaleChanged(TConsignmentPrices& p, FollowingPrice follows) {
    const double s = RoundTo(2, p.sale), k = RoundTo(2, p.purchase);
    if (follows == FollowingPrice::Purchase)
        p.purchase = RoundTo(2, s * (100 - p.commission) / 100);
    else
        p.sale = RoundTo(2, k * (p.commission / 100 + 1));
}

void PurchaseChanged(TConsignmentPrices& p) {
    const double k = RoundTo(2, p.purchase);
    // A commission of 100 would make the divisor zero. At 30, a purchase of 70 gives 70 / 0.7 =
    // 100.
    p.sale = p.commission == 100 ? 0.0 : RoundTo(2, k / ((100 - p.commission) / 100));
}

TConsignmentItemTerms ReadConsignmentTerms(const QString& t) {
    return {GetTagValue(t, "PROW"), GetTagValue(t, "KWYC"), GetTagValue(t, "CZAS"),
            GetTagValue(t, "PDNI"), GetTagValue(t, "PMAX"), GetTagValue(t, "PPRO")};
}

// The result holds these six tags and nothing else, so storing it as Nazw2 replaces any other text
// there.
QString MakeConsignmentTerms(const TConsignmentItemTerms& t) {
    return MakeTag(t.commission, "PROW") + MakeTag(t.withdrawal, "KWYC") +
           MakeTag(t.duration, "CZAS") + MakeTag(t.markdownDays, "PDNI") +
           MakeTag(t.markdownMax, "PMAX") + MakeTag(t.markdownPercent, "PPRO");
}

QString ConsignmentStateText(int state) {
    switch (state) {
        case 3: return "zamknięta";
        case 4: return "wycofana";
        case 5: return "złomowana";
        default: return "czynna";
    }
}

bool LoadConsignmentCard(const QString& id, TConsignmentCard& c) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE ID = ?", {id})) return false;
    if (ds.Eof()) {
        LastExecError = "Nie znaleziono pozycji";
        return false;
    }
    c.ID = id;
    c.Kod = ds.Str("Kod");
    c.Nazw = ds.Str("Nazw");
    c.Gr = ds.Str("Gr");
    c.JM = ds.Str("JM");
    c.PKW = ds.Str("Pkw");
    c.Mag = ds.Str("Mag");
    c.lokm = ds.Str("lokm");
    c.Nazw2 = ds.Str("Nazw2");
    c.CB1 = RoundTo(2, ds.Float("CB1"));
    c.CzB = RoundTo(2, ds.Float("CzB"));
    c.PZ = ds.Float("PZ");
    c.RO = ds.Float("RO");
    c.STAN = ds.Float("STAN");
    c.na1 = int(ds.Int("na1"));
    c.na2 = int(ds.Int("na2"));
    const int s = int(ds.Int("CzBO"));
    // Any other CzBO is folded to 1, which ConsignmentStateText shows as "czynna".
    c.state = s == 3 || s == 4 || s == 5 ? s : 1;
    return true;
}

bool SaveConsignmentCard(const TConsignmentCard& c) {
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE ID = ?", {c.ID});
    if (!n.isValid()) return false;
    if (n.toLongLong() == 0) {
        LastExecError = "Nie znaleziono pozycji";
        return false;
    }
    // Kod, PZ, RO, STAN, na2 and the state are loaded but not written back.
    return UpdateRowById("towary", {{"Nazw", c.Nazw},
                                    {"Gr", c.Gr},
                                    {"JM", c.JM},
                                    {"Pkw", c.PKW},
                                    {"CB1", RoundTo(2, c.CB1)},
                                    {"CzB", RoundTo(2, c.CzB)},
                                    {"Mag", c.Mag},
                                    {"lokm", c.lokm},
                                    {"na1", c.na1},
                                    {"Nazw2", c.Nazw2}},
                         c.ID) == 1;
}

}  // namespace trovela
