/*
 * Serves the quick entry of a sales line: finds the goods card for a typed code or name, works out
 * the price to propose and checks the row before it is accepted. FindEntryGoods fills a
 * TEntryGoods, from which EntryLevelPrice takes the price of a level. LoadPriceListRows reads the
 * price list rows of a code, and ClientListPrice weighs them against a proposed price in the
 * document's basis. CheckEntryRow works on the finished row and may fill in its VAT label. The
 * functions share no changing state; the column list and its SELECT text are built once and then
 * only read.
 */
#include "sales/editor/QuickEntry.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

// The exclamation mark has to be doubled first: done later, it would also double the marks put
// before % and _. So "5%_!" becomes "5!%!_!!", which fits a LIKE with ESCAPE '!'.
QString EscapeLikeText(QString text) {
    text.replace("!", "!!").replace("%", "!%").replace("_", "!_");
    return text;
}

namespace {

// The card's columns the look-up reads, in the order it selects them, and the fields they fill.
struct TGoodsColumn {
    QString name;
    QString TEntryGoods::*text = nullptr;  // else a number
    double TEntryGoods::*number = nullptr;
    int decimals = -1;  // a number's places; -1: as stored
    int price = -1;     // else the price level's place (CN, then CB)
};
// This one list gives both the SELECT text and the places the values are read from, so a column
// added here reaches both and the two cannot drift apart. A column is bound to its field by a
// member pointer, or by a price place where both pointers are null.
const std::vector<TGoodsColumn>& GoodsColumns() {
    static const std::vector<TGoodsColumn> columns = [] {
        std::vector<TGoodsColumn> c;
        auto text = [&](const char* name, QString TEntryGoods::*field) {
            c.push_back({QString::fromLatin1(name), field});
        };
        auto number = [&](const char* name, double TEntryGoods::*field, int decimals) {
            c.push_back({QString::fromLatin1(name), nullptr, field, decimals});
        };
        text("Kod", &TEntryGoods::Kod);
        text("Nazw", &TEntryGoods::Nazw);
        text("JM", &TEntryGoods::JM);
        text("NVat", &TEntryGoods::NVat);
        text("TU", &TEntryGoods::TU);
        text("Pkw", &TEntryGoods::Pkw);
        text("Kat", &TEntryGoods::Kat);
        text("Gr", &TEntryGoods::Gr);
        text("lokm", &TEntryGoods::Lokm);
        text("Mag", &TEntryGoods::Mag);
        number("Vat", &TEntryGoods::Vat, -1);
        number("Cz", &TEntryGoods::Cz, 2);
        number("CzB", &TEntryGoods::CzB, 2);
        number("STAN", &TEntryGoods::STAN, 3);
        number("Waga", &TEntryGoods::Waga, 3);
        number("WagaB", &TEntryGoods::WagaB, 3);
        // Places 0 to 3 are CN1 to CN4 and 4 to 7 are CB1 to CB4; place 5, for example, selects
        // CB2 and fills g.CB[1].
        for (int i = 0; i < 8; ++i)
            c.push_back({QString("%1%2").arg(i < 4 ? "CN" : "CB").arg(i % 4 + 1), nullptr,
                         nullptr, -1, i});
        text("ID", &TEntryGoods::CardID);
        text("OstR", &TEntryGoods::OstR);
        return c;
    }();
    return columns;
}

// The card's fields from the row's values, each given as the column's value (null: an empty
// text, a nought).
template <class Value>
TEntryGoods EntryGoodsOf(const Value& value) {
    TEntryGoods g;
    const std::vector<TGoodsColumn>& columns = GoodsColumns();
    for (int i = 0; i < int(columns.size()); ++i) {
        const TGoodsColumn& c = columns[size_t(i)];
        const QVariant v = value(i, c.name);
        if (c.text) {
            g.*c.text = v.isNull() ? QString() : v.toString();
            continue;
        }
        bool ok = false;
        // A NULL never sets ok, and a text that is no number clears it, so both end as 0 below.
        const double read = v.isNull() ? 0 : v.toDouble(&ok);
        const double d = ok ? read : 0;
        // The price place is tested before the number pointer is used: a price column has no such
        // pointer, and following a null one would be undefined.
        if (c.price >= 0)
            (c.price < 4 ? g.CN : g.CB)[c.price % 4] = d;
        else
            g.*c.number = c.decimals < 0 ? d : RoundTo(c.decimals, d);
    }
    return g;
}

}  // namespace

// Here the values are found by column name, so the row may come from a query that selects its
// columns in another order.
TEntryGoods EntryGoodsFromRow(const TDataSet& ds) {
    return EntryGoodsOf([&ds](int, const QString& name) { return ds.Field(name); });
}

// Tries the steps from the strictest match to the loosest and takes the first card found. False
// means either no card or a failed query, and only *failed tells them apart; goods is left as it
// was in both cases.
bool FindEntryGoods(const QString& by, const QString& text, const QString& warehouse,
                    TEntryGoods& goods, bool* failed) {
    if (failed) *failed = false;
    // A name loses only its trailing spaces, while a code is trimmed at both ends. A text with
    // nothing left is answered without a query.
    const QString t = by == "n" ? QString(text).remove(QRegularExpression("\\s+$")) : text.trimmed();
    if (t.isEmpty()) return false;
    static const QString columns = [] {
        QStringList names;
        for (const TGoodsColumn& c : GoodsColumns()) names << c.name;
        return names.join(", ");
    }();
    QString filter = " AND Anul <> ?";
    QVariantList tail{QString("T")};
    if (!warehouse.isEmpty()) {
        filter += " AND Mag = ?";
        tail << warehouse;
    }
    // Each step one indexed look-up; the first that finds a card answers.
    QList<std::pair<QString, QVariant>> steps;
    // The exact matches go before the prefix, so typing "12" takes a card whose KK is "12" even
    // when another has "123".
    if (by == "k") {
        steps = {{"Kod = ?", t}, {"KK = ?", t}, {"KK LIKE ? ESCAPE '!'", EscapeLikeText(t) + "%"}};
    } else {
        // A name picked from the list of names is whole: the name's own index finds it.
        steps = {{"Nazw = ?", t},
                 {LikeCI("Nazw"), LikePattern(t, LikeMode::StartsWith)},
                 {LikeCI("Nazw"), LikePattern(t, LikeMode::Contains)}};
    }
    // The step's value is bound first because its condition stands before the filter; the cancel
    // mark and the warehouse follow in the filter's order. For a name, the first match by Nazw is
    // taken.
    for (const auto& [where, value] : steps) {
        TDataSet ds;
        QVariantList params{value};
        params << tail;
        if (!OpenQuery(ds,
                       "SELECT TOP 1 " + columns + " FROM " + Tab("towary") + " WHERE " + where +
                           filter + (by == "n" ? " ORDER BY Nazw" : QString()),
                       params)) {
            // A failed query ends the search at once: going on to a looser step could answer with
            // a worse match than the one the failed step would have found.
            if (failed) *failed = true;
            return false;
        }
        if (!ds.Eof()) {
            // The columns stand where the look-up selected them: read by place, not by name.
            goods = EntryGoodsOf([&ds](int i, const QString&) { return ds.Field(i); });
            return true;
        }
    }
    return false;
}

double EntryLevelPrice(const TEntryGoods& g, int level, const QString& basis) {
    // Levels 1 to 3 are used as the index, and any other level falls back to the first price:
    // level 2 in basis "N" reads CN[2], level 7 reads CN[0].
    const int i = level >= 1 && level <= 3 ? level : 0;
    return RoundTo(2, basis == "B" ? g.CB[i] : g.CN[i]);
}

TListPrice ClientListPrice(const QList<TPriceListRow>& rows, const QString& buyerAlias, int level,
                           const QString& docBasis, double vatRate, double proposed) {
    // The proposed price stands in for the buyer's until a row of the buyer replaces it, so the
    // general price is used only when that figure is 0. With 10 proposed, a buyer's row that has 0
    // at this level and a general row of 8, the answer is 8, converted if need be.
    double buyer = proposed, general = 0;
    QString buyerBasis = docBasis, generalBasis = docBasis;
    TListPrice out;
    for (const TPriceListRow& r : rows) {
        const double price = RoundTo(2, level == 1 ? r.c2 : level == 2 ? r.c3 : r.c1);
        if (!buyerAlias.isEmpty() && r.alias == buyerAlias) {
            buyer = price;
            buyerBasis = r.NB;
            out.source = ListPriceSource::Buyer;
        } else if (r.alias.isEmpty()) {
            general = price;
            generalBasis = r.NB;
            out.source = ListPriceSource::General;
        }
    }
    // Only a "B" price in an "N" document, or the reverse, is converted. The proposed price is
    // taken to be in the document's basis already, so it passes through unchanged.
    auto convert = [&](double price, const QString& from) {
        if (from == "B" && docBasis == "N") return NetFromGross2(price, vatRate);
        if (from == "N" && docBasis == "B") return GrossFromNet2(price, vatRate);
        return price;
    };
    if (buyer != 0) {
        out.price = convert(buyer, buyerBasis);
    } else {
        out.price = convert(general, generalBasis);
        out.source = ListPriceSource::None;  // no hint for the general price in place of none
    }
    return out;
}

bool LoadPriceListRows(const QString& code, QList<TPriceListRow>& rows) {
    rows.clear();
    TDataSet ds;
    // The order by id matters to ClientListPrice, where a later row overwrites an earlier one of
    // the same kind, so the highest id wins. NULL in doid is asked for separately because <> alone
    // would drop those rows. A row with c1 at 0 is left out even if its other prices are set.
    if (!OpenQuery(ds,
                   "SELECT alias, NB, c1, c2, c3 FROM " + Tab("cenniki") +
                       " WHERE Kod = ? AND anul <> ? AND (doid <> ? OR doid IS NULL) AND c1 <> 0 "
                       "ORDER BY id",
                   {code, QString("T"), QString("x")}))
        return false;
    for (; !ds.Eof(); ds.Next())
        rows << TPriceListRow{ds.Str(QStringLiteral("alias")), ds.Str(QStringLiteral("NB")),
                              ds.Float(QStringLiteral("c1")), ds.Float(QStringLiteral("c2")),
                              ds.Float(QStringLiteral("c3"))};
    // The rows read before a failure could leave out the buyer's own price.
    if (ds.Failed()) {
        rows.clear();
        return false;
    }
    return true;
}

QString ListPriceHint(const TListPrice& p, const QString& buyerAlias) {
    if (p.source == ListPriceSource::Buyer)
        return "\nCennik indywidualny\n\ndla " + buyerAlias + "\n";
    if (p.source == ListPriceSource::General) return "\nCena z cennika \n";
    return {};
}

// The checks run in order and the first that fails is the one answered, with the field to go to.
// Being short of stock stops the row only under noNegativeStock; otherwise it is just marked.
TEntryCheck CheckEntryRow(TEntryRow& row, double minMargin, bool noNegativeStock,
                          bool stockKept) {
    TEntryCheck c;
    auto stop = [&](const QString& notice, EntryFocus focus) {
        c.notice = notice;
        c.focus = focus;
        c.stop = true;
        return c;
    };
    if (minMargin > 0) {
        // The cost is taken in the row's own basis so that like is compared with like. With a
        // margin of 10 and a cost of 50.00 the least price is 55.00: 54.99 is refused and 55.00
        // passes.
        const double least =
            RoundTo(2, (minMargin / 100 + 1) * (row.basis == "B" ? row.costGross : row.costNet));
        if (RoundTo(2, row.price) < least)
            return stop("Nie można sprzedać poniżej marży minimalnej", EntryFocus::Price);
    }
    // A row without a name stops with no notice, so the caller has to look at stop and not at the
    // text.
    if (row.name.trimmed().isEmpty()) return stop(QString(), EntryFocus::Code);
    if (row.vatLabel.isEmpty()) row.vatLabel = VatLabelBasic;
    if (row.quantity <= 0) return stop("Należy wprowadzić ilość", EntryFocus::Quantity);
    if (row.unit.isEmpty()) return stop("Należy wprowadzić Jednostki Miary", EntryFocus::Unit);
    if (row.price <= 0) return stop("Należy wprowadzić cenę", EntryFocus::Price);
    if (row.vatLabel.isEmpty()) return stop("Należy wprowadzić Stawkę VAT", EntryFocus::Code);
    // A stock of -1 skips the comparison. The quantity is rounded to three places first, so 2.0004
    // against a stock of 2 is not a shortage.
    if (row.stock > -1 && row.isGoods && stockKept && RoundTo(3, row.quantity) > row.stock) {
        if (noNegativeStock)
            return stop("Brak takiej ilości towaru na magazynie\n\nDostępne jest tylko " +
                            FormatQuantity(row.stock),
                        EntryFocus::Quantity);
        c.shortOfStock = true;
    }
    return c;
}

double EntryPriceBeforeDiscount(double price, double proposed, double levelPrice,
                                double discount) {
    // While the price still equals the proposed one to two places, the level price is kept as it
    // stands: 90.004 against 90.00 with a level price of 100 gives 100. A price typed over, or a
    // level price of 0, has the figure worked out from the price and the discount.
    if (RoundTo(2, price) != RoundTo(2, proposed) || levelPrice == 0)
        return PriceFromMargin(price, RoundTo(2, discount));
    return levelPrice;
}

}  // namespace trovela
