/*
 * Keeps price list headers and lines in one table, `cenniki`, told apart by `doid`: "x" marks a
 * header, another value is the ID of the header a line belongs to. Loads answer nothing or an
 * empty list when the query fails; saves answer an error text, empty for success. Writes of
 * several statements run as a callback inside InTransaction. The bulk price changes go through
 * RewriteLines on top of it, which reads each line afresh and lets a callback fill in the new
 * values. Prices are rounded to two decimals before they are written.
 */
#include "goods/PriceLists.h"

#include <QDate>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
// A null `anul` counts as live, hence the COALESCE: a bare comparison with null would drop such
// rows. The column carries no table alias, so the condition fits queries over a single table.
const QString kLive = "COALESCE(anul, '') <> 'T'";

// Runs the writes in one transaction; answers the error text or "".
QString InTransaction(const std::function<bool()>& work) {
    Transaction tx;
    // The checks stop at the first failure, so Commit is reached only after the work answered
    // true. The fixed text stands in when no database error was recorded, because an empty answer
    // would read as success.
    if (!tx.Started() || !work() || !tx.Commit()) return LastExecError.isEmpty() ? "Błąd zapisu" : LastExecError;
    return {};
}
}  // namespace

std::optional<PriceListHeader> LoadPriceListHeader(const QString& id) {
    TDataSet ds;
    // A failed query and a missing row look the same to the caller.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("cenniki") + " WHERE ID = ?", {id}) || ds.Eof())
        return std::nullopt;
    PriceListHeader h;
    h.id = ds.Str("ID");
    h.alias = ds.Str("Alias");
    h.name = ds.Str("Kod");
    h.description = ds.Str("Nazw");
    // Anything but "B", null included, reads as a net list.
    h.gross = ds.Str("NB") == "B";
    h.byName = ds.Int("Nr") == 1;
    h.options = ds.Str("gr");
    h.currency = ds.Str("Wal");
    return h;
}

QString SavePriceListHeader(const PriceListHeader& h, bool isNew) {
    if (h.name.trimmed().isEmpty()) return PriceListNameMissingText;
    // Only headers are counted, and the list's own ID is left out so that saving it again does not
    // collide with itself. A null alias and an empty one both mean the general list.
    const QVariant other = QueryValue("SELECT COUNT(*) FROM " + Tab("cenniki") +
                                          " WHERE doid = 'x' AND COALESCE(alias, '') = ? AND ID <> ? AND " + kLive,
                                      {h.alias, h.id});
    // COUNT answers a row even when nothing matches, so an invalid value here means that the query
    // failed.
    if (!other.isValid()) return LastExecError;
    if (other.toLongLong() > 0) return PriceListExistsText;
    // Read before any write, because the old alias is needed below to see whether the client
    // changed. An ID without a stored row also gives no old header, and the save then inserts.
    const std::optional<PriceListHeader> old = isNew ? std::nullopt : LoadPriceListHeader(h.id);
    // Only these columns change on an update. The currency of `h` is not among them;
    // SetPriceListCurrency writes it.
    const Row values{{"gr", DefaultPriceListOptions},
                     {"alias", h.alias},
                     {"Kod", h.name.left(50)},
                     {"nazw", h.description.left(249)},
                     {"NB", h.gross ? "B" : "N"},
                     {"nr", h.byName ? 1 : 0},
                     {"nvat", QDate::currentDate().toString("yyyyMMdd")},
                     {"uz", CurrentUserAlias},
                     {"akt", "T"}};
    return InTransaction([&] {
        if (!old) {
            Row all = values;
            all << std::pair<QString, QVariant>("id", h.id) << std::pair<QString, QVariant>("doid", "x")
                << std::pair<QString, QVariant>("anul", "N") << std::pair<QString, QVariant>("wers", 0);
            return InsertRow("cenniki", all) == 1;
        }
        if (!UpdateRowById("cenniki", values, h.id)) return false;
        // Each line holds its own copy of the alias, so the lines must follow the header in the
        // same transaction.
        if (old->alias != h.alias)
            return UpdateRows("cenniki", {{"alias", h.alias}, {"akt", "T"}}, "doid = ?", {h.id}) == 1;
        return true;
    });
}

QString DeletePriceList(const QString& id) {
    // The name is fetched first because the journal entry needs it and the row is gone afterwards.
    const QVariant name = QueryValue("SELECT Kod FROM " + Tab("cenniki") + " WHERE ID = ?", {id});
    if (!name.isValid() && !LastExecError.isEmpty()) return LastExecError;
    return InTransaction([&] {
        // Without `dane` the list is deleted with no journal entry; with it, a failed entry stops
        // the deletion.
        if (dane && !dane->WriteJournal(id, "CEN", "U", name.toString().left(50))) return false;
        return ExecSql("DELETE FROM " + Tab("cenniki") + " WHERE ID = ?", {id}) &&
               ExecSql("DELETE FROM " + Tab("cenniki") + " WHERE doid = ?", {id});
    });
}

QList<PriceListLine> LoadPriceListLines(const QString& listId, bool byName) {
    QList<PriceListLine> out;
    TDataSet ds;
    // The test against 'x' keeps a list ID of "x" from answering the headers as if they were
    // lines.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("cenniki") + " WHERE doid = ? AND doid <> 'x' AND " + kLive +
                           (byName ? " ORDER BY nazw, Kod" : " ORDER BY Kod, nazw"),
                   {listId}))
        return out;
    for (; !ds.Eof(); ds.Next()) {
        PriceListLine l;
        l.id = ds.Str("ID");
        l.kod = ds.Str("Kod");
        l.nazw = ds.Str("nazw");
        l.gr = ds.Str("gr");
        l.opis = ds.Str("Opis");
        l.jm = ds.Str("jm");
        l.nvat = ds.Str("nvat");
        l.wal = ds.Str("wal");
        for (int i = 0; i < 3; ++i) l.c[i] = ds.Float(QString("c%1").arg(i + 1));
        out << l;
    }
    return out;
}

QString AddGoodsToPriceList(const PriceListHeader& h, const QStringList& goodsIds, int* added) {
    if (added) *added = 0;
    // Codes already on the list; a line marked as deleted does not count, so its goods can be
    // added again.
    QStringList have;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT Kod FROM " + Tab("cenniki") + " WHERE doid = ? AND " + kLive, {h.id}))
            return LastExecError;
        for (; !ds.Eof(); ds.Next()) have << ds.Str("Kod");
    }
    // Prefix of the price columns on the card: CB1 to CB3 for a gross list, CN1 to CN3 for a net
    // one. The aliases p1 to p3 let the code below read either set alike.
    const QString b = h.gross ? "CB" : "CN";
    return InTransaction([&] {
        for (const QString& gid : goodsIds) {
            // the card as it is now, not as a picker read it earlier
            TDataSet ds;
            if (!OpenQuery(ds, QString("SELECT Kod, Nazw, Gr, Opis, JM, NVat, Wal, %1 AS p1, %2 AS p2, %3 AS p3 FROM ")
                                       .arg(b + "1", b + "2", b + "3") + Tab("towary") + " WHERE ID = ?",
                           {gid}))
                return false;
            // A card that no longer exists is passed over without an error.
            if (ds.Eof() || have.contains(ds.Str("Kod"))) continue;
            // Remembered at once, so that two chosen cards with the same code give one line,
            // priced from the first of them.
            have << ds.Str("Kod");
            if (InsertRow("cenniki", {{"ID", NewRecordId("C")}, {"doid", h.id}, {"gp", ""},
                                      {"Kod", ds.Str("Kod")}, {"nazw", ds.Str("Nazw")}, {"gr", ds.Str("Gr")},
                                      {"Opis", ds.Str("Opis")}, {"jm", ds.Str("JM")}, {"nvat", ds.Str("NVat")},
                                      {"wal", ds.Str("Wal")}, {"alias", h.alias}, {"NB", h.gross ? "B" : "N"},
                                      {"c1", R2(ds.Float("p1"))}, {"c2", R2(ds.Float("p2"))},
                                      {"c3", R2(ds.Float("p3"))}, {"uz", CurrentUserAlias},
                                      {"akt", "T"}, {"anul", "N"}, {"wers", 0}}) != 1)
                return false;
            if (added) ++*added;
        }
        return true;
    });
}

QString DeletePriceListLine(const QString& lineId) {
    return InTransaction([&] {
        // The mark comes first and stays when the DELETE finds nothing to remove, that is when
        // `wers` is above 0. A null `wers` counts as 0, so such a line is removed.
        return UpdateRowById("cenniki", {{"akt", "T"}, {"anul", "T"}}, lineId) &&
               ExecSql("DELETE FROM " + Tab("cenniki") + " WHERE ID = ? AND COALESCE(wers, 0) = 0", {lineId});
    });
}

QString SavePriceListLine(const QString& lineId, const QString& alias, const QString& name,
                          const QString& group, const double prices[3]) {
    const QVariant found = QueryValue("SELECT ID FROM " + Tab("cenniki") + " WHERE ID = ?", {lineId});
    if (!found.isValid()) return PriceLineMissingText;
    if (!UpdateRowById("cenniki", {{"nazw", name}, {"gr", group}, {"alias", alias},
                                   {"c1", R2(prices[0])}, {"c2", R2(prices[1])}, {"c3", R2(prices[2])},
                                   {"uz", CurrentUserAlias}, {"akt", "T"}},
                       lineId))
        return LastExecError;
    return {};
}

double DiscountedPrice(double price, PriceListDiscount kind, double value) {
    // The price is rounded before the discount and the result again after it. 19.99 less 10
    // percent is 17.991, kept as 17.99; 19.99 less an amount of 2.50 is 17.49. A negative value
    // raises the price.
    const double x = R2(price);
    if (kind == PriceListDiscount::Percent) return R2(x * (100 - value) / 100);
    return R2(x - R2(value));
}

namespace {
// Each live line of the ids gets its three prices from `next`.
QString RewriteLines(const QStringList& ids, const std::function<bool(const TDataSet&, Row*)>& next) {
    // One failed line answers false and ends the whole batch before Commit, so the lines are
    // changed together or not at all.
    return InTransaction([&] {
        for (const QString& id : ids) {
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT Kod, c1, c2, c3 FROM " + Tab("cenniki") + " WHERE ID = ? AND " + kLive, {id}))
                return false;
            if (ds.Eof()) continue;
            Row values;
            // `next` sees the stored code and prices and adds the columns to write; `akt` is added
            // here for all callers.
            if (!next(ds, &values)) return false;
            values << std::pair<QString, QVariant>("akt", "T");
            if (!UpdateRowById("cenniki", values, id)) return false;
        }
        return true;
    });
}
}  // namespace

QString DiscountPriceListLines(const QStringList& lineIds, PriceListDiscount kind, double value) {
    return RewriteLines(lineIds, [&](const TDataSet& ds, Row* v) {
        // Works from the stored prices, so repeated runs build on each other: 100.00 less 10
        // percent twice gives 90.00, then 81.00.
        for (int i = 1; i <= 3; ++i)
            *v << std::pair<QString, QVariant>(QString("c%1").arg(i),
                                               DiscountedPrice(ds.Float(QString("c%1").arg(i)), kind, value));
        return true;
    });
}

QString PriceListLinesToCardPrices(const QStringList& lineIds, bool gross) {
    return RewriteLines(lineIds, [&](const TDataSet& ds, Row* v) {
        // The levels come back already rounded by CardPricesOf, so they are written as they are.
        const std::optional<CardPrices> card = CardPricesOf(ds.Str("Kod"), gross);
        for (int i = 0; i < 3; ++i)
            *v << std::pair<QString, QVariant>(QString("c%1").arg(i + 1), card ? card->level[i] : 0.0);
        return true;
    });
}

QString RatePriceListLines(const QStringList& lineIds, double rate, const QString& currency) {
    // The rate is rounded before it is used, which shows on large prices: 4.32156 becomes 4.3216,
    // and 1000.00 turns into 4321.60 rather than 4321.56.
    const double r = RoundTo(4, rate);
    return RewriteLines(lineIds, [&](const TDataSet& ds, Row* v) {
        for (int i = 1; i <= 3; ++i)
            *v << std::pair<QString, QVariant>(QString("c%1").arg(i),
                                               R2(r * R2(ds.Float(QString("c%1").arg(i)))));
        *v << std::pair<QString, QVariant>("wal", currency);
        return true;
    });
}

QString SetPriceListCurrency(const QString& listId, const QString& currency) {
    // One statement covers header and lines, so no explicit transaction is opened. Lines marked as
    // deleted are changed too, as `anul` is not tested.
    if (!ExecSql("UPDATE " + Tab("cenniki") + " SET wal = ?, akt = 'T' WHERE ID = ? OR doid = ?",
                 {currency, listId, listId}))
        return LastExecError;
    return {};
}

QString SavePriceListOptions(const QString& listId, const QString& options, bool byName) {
    // The test on `doid` matters because `gr` holds the options in a header but the goods group in
    // a line; a line's ID passed by mistake changes nothing.
    if (!UpdateRows("cenniki", {{"gr", options}, {"nr", byName ? 1 : 0}, {"akt", "T"}}, "ID = ? AND doid = 'x'",
                    {listId}))
        return LastExecError;
    return {};
}

std::optional<CardPrices> CardPricesOf(const QString& code, bool gross) {
    const QString b = gross ? "CB" : "CN";
    TDataSet ds;
    // A code can have several cards; the order by `Mag` and then `ID` makes the choice of the
    // first one repeatable.
    if (!OpenQuery(ds, QString("SELECT TOP 1 Nazw, Gr, Cz, CzB, %1 AS p1, %2 AS p2, %3 AS p3 FROM ")
                               .arg(b + "1", b + "2", b + "3") + Tab("towary") +
                           " WHERE Kod = ? AND COALESCE(Anul, '') <> 'T' ORDER BY Mag, ID",
                   {code}) ||
        ds.Eof())
        return std::nullopt;
    CardPrices c;
    c.nazw = ds.Str("Nazw");
    c.gr = ds.Str("Gr");
    // The purchase price is passed on as stored, while the three levels are rounded.
    c.purchase = ds.Float(gross ? "CzB" : "Cz");
    for (int i = 0; i < 3; ++i) c.level[i] = R2(ds.Float(QString("p%1").arg(i + 1)));
    return c;
}

}  // namespace trovela
