/*
 * Runs the register's bulk work on a list handed over as a SELECT with its values, so each
 * operation covers exactly the rows that the caller's filters let through. The sums and the export
 * only read. The sales recount and the deletion write, each within one transaction that is
 * committed as the last step, and report failure as a text, with an empty one meaning success.
 */
#include "goods/GoodsRegisterOps.h"

#include <QHash>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "goods/GoodsListQuery.h"
#include "shell/Commands.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }
}  // namespace

// Works in three steps: sums the issued quantities per code, matches them to the listed rows in
// memory, then writes. The list is read to its end before `Obr` is touched, so a list that filters
// or sorts by `Obr` still sees the old values.
QString RecountSales(const QString& listSql, const QVariantList& params, const QString& fromDate) {
    QHash<QString, double> sold;
    {
        TDataSet ds;
        // COALESCE turns a missing kind into an empty text; a bare NOT IN would drop lines whose
        // `Typ` is NULL.
        if (!OpenQuery(ds, "SELECT SUM(il) AS il, Kod, COALESCE(Typ, '') AS t FROM " + Tab("spec") +
                               " WHERE PR = 'R' AND COALESCE(Typ, '') NOT IN ('MMM', 'PRO', 'VZA', 'VWE', 'PW') "
                               "AND COALESCE(Anul, '') <> 'T' AND Data >= ? GROUP BY Kod, COALESCE(Typ, '')",
                       {fromDate}))
            return LastExecError;
        // The query gives one row per code and kind, and codes may differ in letter case, so the
        // quantities are added up: 2 for "AB1" and 3 for "ab1" make 5 under "AB1".
        for (; !ds.Eof(); ds.Next()) sold[ds.Str("Kod").toUpper()] += R3(ds.Float("il"));
    }
    QList<std::pair<QString, double>> writes;
    {
        TDataSet ds;
        if (!OpenQuery(ds, listSql, params)) return LastExecError;
        for (; !ds.Eof(); ds.Next()) {
            const QString key = ds.Str("Kod").toUpper();
            const auto it = sold.find(key);
            if (it == sold.end()) continue;
            writes << std::pair(ds.Str("ID"), R3(it.value()));
            sold.erase(it);  // only the first listed row of a code
        }
    }
    Transaction tx;
    // The reset covers the whole table, not just the list, so goods outside the list or without
    // sales end at 0. It must precede the writes below, or it would wipe them.
    if (!ExecSql("UPDATE " + Tab("towary") + " SET Obr = 0")) return LastExecError;
    for (const auto& [id, qty] : writes)
        if (!UpdateRowById("towary", {{"Obr", qty}}, id)) return LastExecError;
    if (!tx.Commit()) return LastExecError;
    return {};
}

GoodsSums SumGoods(const QString& listSql, const QVariantList& params, int level) {
    GoodsSums s;
    if (CurrentUserRestricted) {
        s.error = NoRightsText;
        return s;
    }
    TDataSet ds;
    if (!OpenQuery(ds, listSql, params)) {
        s.error = LastExecError;
        return s;
    }
    // The number becomes part of a column name, so it is held to the four existing price levels: 0
    // reads CN1 and CB1, 7 reads CN4 and CB4.
    const QString n = QString::number(std::clamp(level, 1, 4));
    for (; !ds.Eof(); ds.Next()) {
        // Each row's value is rounded before it is added, so the totals equal the sum of the
        // rounded row values. With a stock of 1.235 at 2.50 a row is worth 3.0875, rounded to
        // 3.09, and three such rows make 9.27, where rounding only at the end would give 9.26.
        const double st = R3(ds.Float("STAN"));
        s.quantity = R3(s.quantity + st);
        s.purchase = R2(s.purchase + R2(R2(ds.Float("Cz")) * st));
        s.net = R2(s.net + R2(R2(ds.Float("CN" + n)) * st));
        s.gross = R2(s.gross + R2(R2(ds.Float("CB" + n)) * st));
    }
    s.ok = true;
    return s;
}

QList<QStringList> GoodsExportRows(const QString& listSql, const QVariantList& params, int days,
                                   bool withRate, double rate) {
    const bool purchase = RightC1 == "T";
    QList<QStringList> rows;
    // The titles and the cells built in the loop are matched by position alone, so a column has to
    // be added or moved in both lists. When the query fails, the title row is returned by itself.
    rows << QStringList{"Mag", "Kod towaru / usługi", "Nazwa towaru / usługi", "JM", "VAT", "Grupa",
                        "Nr Katalogowy", "Producent", "PKWiU", "Stan", "Cena zakupu netto",
                        "Wart. zakupu netto", "Cena zakupu brutto", "Wart. zakupu brutto",
                        "Cena " + PriceLevel1Name + " netto", "Wart. " + PriceLevel1Name + " netto",
                        "Cena " + PriceLevel1Name + " brutto", "Wart. " + PriceLevel1Name + " brutto",
                        "Cena " + PriceLevel2Name + " netto", "Cena " + PriceLevel2Name + " brutto",
                        "Cena " + PriceLevel3Name + " netto", "Cena " + PriceLevel3Name + " brutto",
                        "Cena Dewizowa", "Waluta", "Kurs", "Cena Dewizowa w PLN",
                        "Obroty za " + QString::number(days) + " dni", "Zapas (dni)", "Stan Min.",
                        "Zamówić", "Data ważności", "Na półce"};
    TDataSet ds;
    if (!OpenQuery(ds, listSql, params)) return rows;
    auto num = [](double x) { return VariantToCommaNumber(x); };
    const double r4 = RoundTo(4, rate);
    for (; !ds.Eof(); ds.Next()) {
        const double st = R3(ds.Float("STAN"));
        const double cz = R2(ds.Float("Cz")), czb = R2(ds.Float("CzB"));
        const double cn1 = R2(ds.Float("CN1")), cb1 = R2(ds.Float("CB1"));
        const double obr = ds.Float("Obr");
        const double smin = R3(ds.Float("smin"));
        const int reserve = RoundProportion(ds.Float("STAN"), obr, days);
        // A `smin` of -1 means that no minimum is set, so both the minimum and the quantity to
        // order show "0". Otherwise the order is what the stock lacks: a minimum of 10 with 4 in
        // stock gives 6, and with 12 in stock "0".
        QStringList r = {ds.Str("Mag"), ds.Str("Kod"), ds.Str("Nazw"), ds.Str("JM"), ds.Str("NVat"),
                         ds.Str("Gr"), ds.Str("Kat"), ds.Str("Pr"), ds.Str("Pkw"), num(st),
                         purchase ? num(cz) : "0", purchase ? num(R2(cz * st)) : "0",
                         purchase ? num(czb) : "0", purchase ? num(R2(czb * st)) : "0",
                         num(cn1), num(R2(cn1 * st)), num(cb1), num(R2(cb1 * st)),
                         num(R2(ds.Float("CN2"))), num(R2(ds.Float("CB2"))), num(R2(ds.Float("CN3"))),
                         num(R2(ds.Float("CB3"))), num(R2(ds.Float("Cd"))), ds.Str("Wal"),
                         withRate ? num(r4) : QString(),
                         withRate ? num(R2(R2(ds.Float("Cd")) * r4)) : QString(), num(R2(obr)),
                         reserve >= 1 ? QString::number(reserve) : QString(),
                         smin == -1 ? "0" : num(smin),
                         smin != -1 && R3(smin - st) > 0 ? num(R3(smin - st)) : "0", ds.Str("Dwaz"),
                         ds.Str("lokm")};
        rows << r;
    }
    return rows;
}

QString DeleteGoodsRow(const QString& id) {
    if (RightK3 != "T") return NoRightsText;
    // The code is read before anything is removed because the journal entry needs it. No value
    // together with no database error means that the row does not exist.
    const QVariant code = QueryValue("SELECT Kod FROM " + Tab("towary") + " WHERE ID = ?", {id});
    if (!code.isValid()) return LastExecError.isEmpty() ? "Nie znaleziono w kartotece" : LastExecError;
    Transaction tx;
    // The steps run in this order and the first failure skips the rest, including the commit. The
    // row is first marked as deleted, then removed only if `Wers` is 0 or NULL; any other row
    // stays in the table with its mark. The counter comes after both, so it no longer includes
    // this item. Without a `dane` object the journal entry is left out and the deletion goes on.
    if ((dane && !dane->WriteJournal(id, "TOW", "U", code.toString())) ||
        !UpdateRowById("towary", {{"Anul", "T"}, {"Akt", "T"}}, id) ||
        !ExecSql("DELETE FROM " + Tab("towary") + " WHERE ID = ? AND COALESCE(Wers, 0) = 0", {id}) ||
        !StoreGoodsCount() || !tx.Commit())
        return LastExecError;
    return {};
}

}  // namespace trovela
