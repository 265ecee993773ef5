#include "sales/editor/QuickEntry.h"

#include <QRegularExpression>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

QString EscapeLikeText(QString text) {
    text.replace("!", "!!").replace("%", "!%").replace("_", "!_");
    return text;
}

TEntryGoods EntryGoodsFromRow(const TDataSet& ds) {
    // The card's columns by their kept names: the look-up reads a card at every line.
    struct Text {
        QString column;
        QString TEntryGoods::*field;
    };
    struct Number {
        QString column;
        double TEntryGoods::*field;
        int decimals;  // -1: as stored
    };
    static const Text texts[] = {{QStringLiteral("Kod"), &TEntryGoods::Kod},
                                 {QStringLiteral("Nazw"), &TEntryGoods::Nazw},
                                 {QStringLiteral("JM"), &TEntryGoods::JM},
                                 {QStringLiteral("NVat"), &TEntryGoods::NVat},
                                 {QStringLiteral("TU"), &TEntryGoods::TU},
                                 {QStringLiteral("Pkw"), &TEntryGoods::Pkw},
                                 {QStringLiteral("Kat"), &TEntryGoods::Kat},
                                 {QStringLiteral("Gr"), &TEntryGoods::Gr},
                                 {QStringLiteral("lokm"), &TEntryGoods::Lokm},
                                 {QStringLiteral("Mag"), &TEntryGoods::Mag},
                                 {QStringLiteral("ID"), &TEntryGoods::CardID},
                                 {QStringLiteral("OstR"), &TEntryGoods::OstR}};
    static const Number numbers[] = {{QStringLiteral("Vat"), &TEntryGoods::Vat, -1},
                                     {QStringLiteral("Cz"), &TEntryGoods::Cz, 2},
                                     {QStringLiteral("CzB"), &TEntryGoods::CzB, 2},
                                     {QStringLiteral("STAN"), &TEntryGoods::STAN, 3},
                                     {QStringLiteral("Waga"), &TEntryGoods::Waga, 3},
                                     {QStringLiteral("WagaB"), &TEntryGoods::WagaB, 3}};
    static const QString prices[2][4] = {{QStringLiteral("CN1"), QStringLiteral("CN2"),
                                          QStringLiteral("CN3"), QStringLiteral("CN4")},
                                         {QStringLiteral("CB1"), QStringLiteral("CB2"),
                                          QStringLiteral("CB3"), QStringLiteral("CB4")}};
    TEntryGoods g;
    for (const Text& t : texts) g.*t.field = ds.Str(t.column);
    for (const Number& n : numbers) {
        const double v = ds.Float(n.column);
        g.*n.field = n.decimals < 0 ? v : RoundTo(n.decimals, v);
    }
    for (int i = 0; i < 4; ++i) {
        g.CN[i] = ds.Float(prices[0][i]);
        g.CB[i] = ds.Float(prices[1][i]);
    }
    return g;
}


bool FindEntryGoods(const QString& by, const QString& text, const QString& warehouse,
                    TEntryGoods& goods, bool* failed) {
    if (failed) *failed = false;
    const QString t = by == "n" ? QString(text).remove(QRegularExpression("\\s+$")) : text.trimmed();
    if (t.isEmpty()) return false;
    const QString columns =
        "Kod, Nazw, JM, NVat, TU, Pkw, Kat, Gr, lokm, Mag, Vat, Cz, CzB, STAN, Waga, WagaB, CN1, "
        "CN2, CN3, CN4, CB1, CB2, CB3, CB4, ID, OstR";
    QString filter = " AND Anul <> ?";
    QVariantList tail{QString("T")};
    if (!warehouse.isEmpty()) {
        filter += " AND Mag = ?";
        tail << warehouse;
    }
    // Each step one indexed look-up; the first that finds a card answers.
    QList<std::pair<QString, QVariant>> steps;
    if (by == "k") {
        steps = {{"Kod = ?", t}, {"KK = ?", t}, {"KK LIKE ? ESCAPE '!'", EscapeLikeText(t) + "%"}};
    } else {
        // A name picked from the list of names is whole: the name's own index finds it.
        steps = {{"Nazw = ?", t},
                 {LikeCI("Nazw"), LikePattern(t, LikeMode::StartsWith)},
                 {LikeCI("Nazw"), LikePattern(t, LikeMode::Contains)}};
    }
    for (const auto& [where, value] : steps) {
        TDataSet ds;
        QVariantList params{value};
        params << tail;
        if (!OpenQuery(ds,
                       "SELECT TOP 1 " + columns + " FROM " + Tab("towary") + " WHERE " + where +
                           filter + (by == "n" ? " ORDER BY Nazw" : QString()),
                       params)) {
            if (failed) *failed = true;
            return false;
        }
        if (!ds.Eof()) {
            goods = EntryGoodsFromRow(ds);
            return true;
        }
    }
    return false;
}

double EntryLevelPrice(const TEntryGoods& g, int level, const QString& basis) {
    const int i = level >= 1 && level <= 3 ? level : 0;
    return RoundTo(2, basis == "B" ? g.CB[i] : g.CN[i]);
}

TListPrice ClientListPrice(const QList<TPriceListRow>& rows, const QString& buyerAlias, int level,
                           const QString& docBasis, double vatRate, double proposed) {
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
    return true;
}

QString ListPriceHint(const TListPrice& p, const QString& buyerAlias) {
    if (p.source == ListPriceSource::Buyer)
        return "\nCennik indywidualny\n\ndla " + buyerAlias + "\n";
    if (p.source == ListPriceSource::General) return "\nCena z cennika \n";
    return {};
}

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
        const double least =
            RoundTo(2, (minMargin / 100 + 1) * (row.basis == "B" ? row.costGross : row.costNet));
        if (RoundTo(2, row.price) < least)
            return stop("Nie można sprzedać poniżej marży minimalnej", EntryFocus::Price);
    }
    if (row.name.trimmed().isEmpty()) return stop(QString(), EntryFocus::Code);
    if (row.vatLabel.isEmpty()) row.vatLabel = VatLabelBasic;
    if (row.quantity <= 0) return stop("Należy wprowadzić ilość", EntryFocus::Quantity);
    if (row.unit.isEmpty()) return stop("Należy wprowadzić Jednostki Miary", EntryFocus::Unit);
    if (row.price <= 0) return stop("Należy wprowadzić cenę", EntryFocus::Price);
    if (row.vatLabel.isEmpty()) return stop("Należy wprowadzić Stawkę VAT", EntryFocus::Code);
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
    if (RoundTo(2, price) != RoundTo(2, proposed) || levelPrice == 0)
        return PriceFromMargin(price, RoundTo(2, discount));
    return levelPrice;
}

}  // namespace trovela
