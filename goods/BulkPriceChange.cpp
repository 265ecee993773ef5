/*
 * Computes sale prices of goods cards and writes them to the towary table, for all cards a filter
 * selects or for one level of one card. The bulk path checks the request, reads the selected cards
 * into memory, then updates them one by one in a single transaction, so a cancel or an unusable
 * price leaves no card changed. Both paths store net (CN) and gross (CB) together: one side is the
 * computed or typed price, the other follows from the card's VAT rate.
 */
#include "goods/BulkPriceChange.h"

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
}  // namespace

// With base 80 and value 20, markup gives 96, margin gives 80 / 80 * 100 = 100, and amount gives
// 100.
std::optional<double> NewPriceFromPurchase(PriceChangeKind kind, double base, double value) {
    switch (kind) {
        case PriceChangeKind::Markup: return R2(base * (1 + value / 100));
        case PriceChangeKind::Margin: {
            // Rounding comes before the limit check, so a margin of 99.999 becomes 100 and yields
            // no price instead of a division by zero.
            const double m = R2(value);
            if (m >= 100) return std::nullopt;
            return R2(R2(base / (100 - m) * 100));
        }
        case PriceChangeKind::Amount: return R2(base + R2(value));
    }
    return std::nullopt;
}

// A kind starting with "m" or "M" means margin; anything else, including an empty text, counts as
// markup.
std::optional<double> PriceFromPercent(const QString& kind, double cost, double percent) {
    const bool margin = kind.startsWith('m', Qt::CaseInsensitive);
    return NewPriceFromPurchase(margin ? PriceChangeKind::Margin : PriceChangeKind::Markup, R2(cost),
                                R2(percent));
}

// Each "?" is added together with its parameter, so the order of params must keep following the
// order of the conditions.
QString PriceCardsSelect(const PriceListFilter& f, QVariantList* params) {
    QString sql = "SELECT ID, Kod, Nazw, Gr, Pr, Mag, TU, Cz, Vat, CN1, CN2, CN3, CN4, CB1, CB2, "
                  "CB3, CB4 FROM " + Tab("towary") + " WHERE COALESCE(Anul, '') <> 'T'";
    if (f.kind == "Towary") sql += " AND TU = 'T'";
    if (f.kind == "Usługi") sql += " AND TU = 'U'";
    if (!f.producer.isEmpty()) {
        sql += " AND Pr = ?";
        *params << f.producer;
    }
    if (!f.warehouse.isEmpty()) {
        sql += " AND Mag = ?";
        *params << f.warehouse;
    }
    if (f.group == "* NIE PRZYPISANE") {
        sql += " AND (Gr = '' OR Gr IS NULL)";
    } else if (!f.group.isEmpty() && f.group != "* WSZYSTKIE") {
        sql += " AND Gr = ?";
        *params << f.group;
    }
    // ID breaks ties between equal names or codes and keeps the order stable.
    sql += f.byName ? " ORDER BY Nazw, ID" : " ORDER BY Kod, ID";
    return sql;
}

BulkPriceResult ApplyBulkPriceChange(const BulkPriceRequest& req,
                                     const std::function<bool(int, int)>& progress) {
    BulkPriceResult r;
    if (const QString problem = NumberProblem(req.value, "Wartość"); !problem.isEmpty()) {
        r.error = problem;
        return r;
    }
    // Uses the same rounding and limit as NewPriceFromPurchase, which is why its result can be
    // dereferenced in the loop below without a check.
    if (req.kind == PriceChangeKind::Margin && R2(req.value) >= 100) {
        r.error = MarginTooHighText;
        return r;
    }
    struct Card {
        QString id;
        double cz, vat;
    };
    QList<Card> cards;
    {
        QVariantList p;
        const QString sql = PriceCardsSelect(req.filter, &p);
        TDataSet ds;
        if (!OpenQuery(ds, sql, p)) {
            r.error = LastExecError;
            return r;
        }
        for (; !ds.Eof(); ds.Next()) cards << Card{ds.Str("ID"), ds.Float("Cz"), ds.Float("Vat")};
    }
    // Levels 1 and 3 give "CN1 = ?, CB1 = ?, CN3 = ?, CB3 = ?, "; the Akt assignment follows the
    // last comma. The loop below must bind net before gross, in the same level order.
    QString set;
    for (int k = 0; k < 4; ++k)
        if (req.levels[k]) set += QString("CN%1 = ?, CB%1 = ?, ").arg(k + 1);
    const QString update = "UPDATE " + Tab("towary") + " SET " + set + "Akt = 'T' WHERE ID = ?";
    Transaction tx;
    if (!tx.Started()) {
        r.error = LastExecError;
        return r;
    }
    const int total = cards.size();
    for (int i = 0; i < total; ++i) {
        // For 2500 cards this asks at 0, 1000 and 2000.
        if (progress && i % 1000 == 0 && !progress(i, total)) {
            tx.Rollback();
            r.error = "Przerwano";
            return r;
        }
        const Card& c = cards[i];
        double base = R2(c.cz);
        if (req.gross) base = GrossFromNet2(base, c.vat);
        // A purchase price that rounds to 0.00 is skipped too, and the card is not counted as
        // changed.
        if (base == 0) continue;
        QVariantList p;
        const double price = *NewPriceFromPurchase(req.kind, base, req.value);
        for (int k = 0; k < 4; ++k) {
            if (!req.levels[k]) continue;
            if (req.gross) {
                p << NetFromGross2(price, c.vat) << price;
            } else {
                p << price << GrossFromNet2(price, c.vat);
            }
        }
        // A price no column keeps (a huge percent, a value that is no number) stops the change.
        for (const QVariant& v : p)
            if (const QString problem = NumberProblem(v.toDouble(), "Cena"); !problem.isEmpty()) {
                tx.Rollback();
                r.error = problem;
                return r;
            }
        p << c.id;
        if (!ExecSql(update, p)) {
            r.error = LastExecError;
            return r;
        }
        ++r.changed;
    }
    if (!tx.Commit()) {
        r.error = LastExecError;
        r.changed = 0;
        return r;
    }
    // The work is already committed, so the answer to this last call is ignored.
    if (progress) progress(total, total);
    r.ok = true;
    return r;
}

bool SaveLevelPrice(const QString& goodsId, int level, double price, bool gross, QString* error) {
    // The level becomes part of the column names, so it must be checked before any SQL is built;
    // error stays untouched here.
    if (level < 1 || level > 4) return false;
    const QVariant vat = QueryValue("SELECT Vat FROM " + Tab("towary") + " WHERE ID = ?", {goodsId});
    if (!vat.isValid()) {
        // An empty LastExecError means the query ran but found no card.
        if (error) *error = LastExecError.isEmpty() ? "nie znaleziono pozycji" : LastExecError;
        return false;
    }
    const double rate = VariantToFloat(vat);
    const double p = R2(price);
    const double net = gross ? NetFromGross2(p, rate) : p;
    const double gr = gross ? p : GrossFromNet2(p, rate);
    if (!UpdateRowById("towary",
                       {{QString("CN%1").arg(level), net}, {QString("CB%1").arg(level), gr},
                        {"Akt", "T"}},
                       goodsId)) {
        if (error) *error = LastExecError;
        return false;
    }
    return true;
}

}  // namespace trovela
