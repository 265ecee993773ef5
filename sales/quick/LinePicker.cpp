/*
 * Builds the goods query of the picker, lists the deliveries that cover a stock, totals the lines
 * and adds or deletes a line together with the delivery it draws on. A delivery's free quantity is
 * il less Ro on its row in spec; AddPickerLine raises Ro and DeletePickerLine lowers it, so
 * LoadDeliveries sees the change on its next read. TDeliveryCache stands in front of
 * LoadDeliveries and keeps results per goods ID. After a line changes Ro, the cached entry is
 * stale until Forget is called with that code.
 */
#include "sales/quick/LinePicker.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"

namespace trovela {

// ---- the goods list --------------------------------------------------------------------------

QString PickerKindCode(const QString& caption) {
    if (caption == "Towary") return "T";
    if (caption == "Usługi") return "U";
    // Consigned goods are kept under the kind "M".
    if (caption == "Komis") return "M";
    return {};
}

// A setting shorter than the tab index falls back to '2': with "13", tab 2 searches from the start
// of the field.
QChar PickerSearchDigit(const TPickerFilter& f) {
    const int i = std::clamp(f.tab, 0, 2);
    return i < f.szDigits.size() ? f.szDigits.at(i) : QChar('2');
}

// Placeholders are positional, so each value must be appended to p in the same order as its "?"
// enters the text. Moving one condition means moving its value too.
QString PickerGoodsQuery(const TPickerFilter& f, QVariantList& p) {
    QString sql = "SELECT * FROM " + Tab("towary") + " WHERE Anul <> 'T' AND (NA <> 'T' OR NA IS NULL)";
    if (f.multiWarehouse) {
        sql += " AND Mag = ?";
        p << f.warehouse;
    }
    if (f.stockOnly) sql += " AND STAN > 0";
    int n = 0;
    for (const QString& v : f.features) {
        // Counted before blanks are skipped, so the limit is on position: a value in fourth place
        // is ignored even when the first three are empty.
        if (++n > 3) break;
        if (v.isEmpty() || v.startsWith("-->")) continue;
        sql += " AND Kod IN (SELECT Kod FROM " + Tab("opc") +
               " WHERE Nr = -2 AND Nwar = ? AND Anul <> 'T')";
        p << v;
    }
    const int tab = std::clamp(f.tab, 0, 2);
    const QString field = tab == 1 ? "Nazw" : tab == 2 ? "Kat" : "Kod";
    const QChar digit = PickerSearchDigit(f);
    const QString text = f.search.trimmed();
    // With digit '1' the typed text does not narrow the list.
    if (!text.isEmpty() && digit != '1') {
        if (digit == '2') {
            // The parentheses keep the OR on Opis from escaping the AND conditions around it.
            // StartsWithCI appends its own value to p, whereas LikeCI below yields text alone and
            // needs the pattern appended by hand.
            sql += " AND (" + StartsWithCI(field, text, p);
            if (tab == 1) sql += " OR " + StartsWithCI("Opis", text, p);
            sql += ")";
        } else {
            sql += " AND (" + LikeCI(field);
            p << LikePattern(text, LikeMode::Contains);
            if (tab == 1) {
                sql += " OR " + LikeCI("Opis");
                p << LikePattern(text, LikeMode::Contains);
            }
            sql += ")";
        }
    }
    if (!f.group.isEmpty()) {
        sql += " AND Gr = ?";
        p << f.group;
    }
    if (!f.producer.isEmpty()) {
        sql += " AND Pr = ?";
        p << f.producer;
    }
    const QString kind = PickerKindCode(f.kindCaption);
    if (!kind.isEmpty()) {
        sql += " AND TU = ?";
        p << kind;
    }
    // ID breaks ties between equal names or codes, which keeps the order stable from page to page.
    return sql + " ORDER BY " + field + ", ID";
}

double InDocumentCurrency(double price, const QString& goodsCurrency, const QString& docCurrency,
                          double rate, double units) {
    const double p = RoundTo(2, price);
    double r = 1;
    if (goodsCurrency == docCurrency) r = RatePerUnit(rate, units);
    return RoundTo(2, p / r);
}

// The difference is not held at zero: reservations above the stock give a negative number in the
// parentheses.
QString FreeStockText(double stan, double rez, const QString& tu) {
    if (tu == "U") return "0";
    const double free = RoundTo(3, stan) - RoundTo(3, rez);
    const QString t = FormatQuantity(free);
    return RoundTo(3, rez) > 0 ? "(" + t + ")" : t;
}

// ---- deliveries ------------------------------------------------------------------------------

bool LoadDeliveries(const QString& code, const QString& warehouse, double stock,
                    QList<TDelivery>& out) {
    out.clear();
    // A blank code or no stock counts as success with an empty list, without a query.
    if (code.isEmpty() || stock <= 0) return true;
    QString sql = "SELECT ID, NrR, Data, Alias, sn, dwaz, Cz, VAT, il, Ro FROM " + Tab("spec") +
                  " WHERE Kod = ? AND PR = 'P'";
    QVariantList p{code};
    if (!warehouse.isEmpty()) {
        sql += " AND Mag = ?";
        p << warehouse;
    }
    sql += " AND Anul <> 'T' ORDER BY Data DESC, ID DESC";
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) return false;
    double sum = 0;
    for (; !ds.Eof(); ds.Next()) {
        TDelivery d;
        d.id = ds.Str("ID");
        d.nrR = ds.Str("NrR");
        d.date = ds.Str("Data");
        d.supplier = ds.Str("Alias");
        d.sn = ds.Str("sn");
        d.dwaz = ds.Str("dwaz");
        d.cz = ds.Float("Cz");
        d.vat = ds.Float("VAT");
        d.remaining = RoundTo(3, RoundTo(3, ds.Float("il")) - RoundTo(3, ds.Float("Ro")));
        out << d;
        sum += d.remaining;
        // The delivery that reaches the stock is still included. For a stock of 7 and remaining
        // quantities of 5, 4 and 6, the first two are listed (5, then 9) and the third is not
        // read.
        if (stock <= sum) break;
    }
    return true;
}

// The stock decides how many deliveries are taken, so a changed stock also causes a new read. The
// reference points into the hash; don't hold it across another Of, Forget or Clear.
const QList<TDelivery>& TDeliveryCache::Of(const QString& goodsId, const QString& code,
                                           const QString& warehouse, double stock) {
    auto it = byGoods_.find(goodsId);
    if (it == byGoods_.end() || it->stock != stock) {
        Entry e;
        e.code = code;
        e.stock = stock;
        ++reads_;
        LoadDeliveries(code, warehouse, stock, e.deliveries);
        it = byGoods_.insert(goodsId, e);
    }
    return it->deliveries;
}

// Entries are keyed by goods ID but dropped by code, hence the walk over the whole hash. erase
// returns the next position, so the iterator is advanced once either way.
void TDeliveryCache::Forget(const QString& code) {
    for (auto it = byGoods_.begin(); it != byGoods_.end();)
        it = it->code == code ? byGoods_.erase(it) : std::next(it);
}

// ---- lines -----------------------------------------------------------------------------------

TPickerTotals PickerTotals(const QList<TSalesLine>& lines, const QString& basis,
                           const QString& kind) {
    const TSalesTotals t = ComputeSalesTotals(lines, basis, kind);
    TPickerTotals out;
    out.net = RoundTo(2, t.NetTotal());
    out.gross = RoundTo(2, t.GrossTotal());
    // Derived from the two rounded figures so that net plus VAT equals the gross shown.
    out.vat = RoundTo(2, out.gross - out.net);
    for (const TSalesLine& l : lines) {
        // The discount is rounded per unit before it meets the quantity: 0.333 on 3 pieces counts
        // as 0.33 × 3 = 0.99, not 1.00.
        const double unit = RoundTo(2, MarginAmount(l.CB, RoundTo(2, l.PrRab)));
        out.discount += RoundTo(2, unit * RoundTo(3, l.il));
    }
    out.discount = RoundTo(2, out.discount);
    return out;
}

bool AddPickerLine(TSalesDraft& draft, TSalesLine& line, const QString& deliveryId,
                   const QString& deliveryNr) {
    Transaction tx;
    if (!tx.Started() || !draft.AddLine(line)) return false;
    // The line has to be stored first, because its ID addresses the row that receives IDpz and
    // rejpz. Selling 3 from a delivery with il 10 and Ro 4 moves Ro to 7 and leaves 3 free.
    if (!deliveryId.isEmpty()) {
        if (UpdateRowById("spec", {{"IDpz", deliveryId}, {"rejpz", deliveryNr}}, line.ID) != 1)
            return false;
        // A delivery gone meanwhile is passed by.
        if (ExecSql("UPDATE " + Tab("spec") + " SET Ro = COALESCE(Ro, 0) + ?, Akt = 'T' WHERE ID = ?",
                    {RoundTo(3, line.il), deliveryId}) != 1)
            return false;
    }
    return tx.Commit();
}

bool DeletePickerLine(TSalesDraft& draft, const QString& lineId) {
    Transaction tx;
    if (!tx.Started()) return false;
    QString delivery;
    double il = 0;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT IDpz, il FROM " + Tab("spec") + " WHERE ID = ?", {lineId}))
            return false;
        if (ds.Eof()) {
            LastExecError = "Nie znaleziono pozycji";
            return false;
        }
        // Delivery and quantity are taken before DeleteLine, as the row can't be relied on
        // afterwards. The quantity is rounded to 3 places just as AddPickerLine rounded it, so Ro
        // goes back by the amount it went up.
        delivery = ds.Str("IDpz");
        il = RoundTo(3, ds.Float("il"));
    }
    if (!draft.DeleteLine(lineId)) return false;
    if (!delivery.isEmpty() &&
        ExecSql("UPDATE " + Tab("spec") + " SET Ro = COALESCE(Ro, 0) - ? WHERE ID = ?",
                {il, delivery}) != 1)
        return false;
    return tx.Commit();
}

}  // namespace trovela
