#include "sales/lists/SalesRegisterExports.h"

#include <QHash>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {

namespace {

double Net(const TDataSet& ds) {
    return RoundTo(2, RoundTo(2, ds.Float("N0")) + RoundTo(2, ds.Float("N1")) + RoundTo(2, ds.Float("N2")) +
                          RoundTo(2, ds.Float("N3")) + RoundTo(2, ds.Float("N4")));
}

QString Num(double v) { return VariantToCommaNumber(v); }

}  // namespace

bool SalesListExportTable(const TSalesFilter& f, bool withCosts, TExportTable& table) {
    table = {};
    table.captions = {"Data wyst.", "Data sp.", "Rejestr", "Klient", "Wartość", "Do zapłaty", "Wal",
                      "Termin zapł.", "Data płatności", "Płatność", "Dni", "Zwłoka",
                      Settings().Text("DEFFA", "Nr wysyłki"), "Operator", "Akwizytor", "Typ",
                      "Notatka", "Notatka wewn.", "Wartość netto", "Koszty", "Dochód netto",
                      "Rentowność", "Zamówienie"};
    const TSalesQuery q = BuildSalesRegisterSql(f);
    TDataSet ds;
    if (!OpenQuery(ds, q.sql, q.params)) return false;
    for (; !ds.Eof(); ds.Next()) {
        const QString typ = ds.Str("Typ");
        const double net = Net(ds);
        const double cost = RoundTo(2, ds.Float("Koszt"));
        // The net in PLN at the document's rate for its units (100 for HUF), never at a rate per
        // unit cut to four places.
        const double netPln = ToHomeCurrency(net, RoundTo(4, ds.Float("Kurs")), ds.Float("przel"));
        QStringList r{StoredDateToLongText(ds.Str("DWy")),
                      StoredDateToLongText(ds.Str("DSp")),
                      " " + ds.Str("NrR"),
                      ds.Str("Alias"),
                      Num(ds.Float("Wart")),
                      typ == "PRO" || typ == "VWE"
                          ? QString("0")
                          : Num(RoundTo(2, RoundTo(2, ds.Float("Wart")) - RoundTo(2, ds.Float("Zap")))),
                      ds.Str("Wal"),
                      StoredDateToLongText(ds.Str("Tpl")),
                      StoredDateToLongText(ds.Str("Dpl")),
                      ds.Str("Fp"),
                      ds.Str("Dni"),
                      QString::number(DaysOverdue(ds.Str("Tpl"), ds.Str("Dpl"), ds.Field("Zap"),
                                                  ds.Field("Wart"))),
                      ds.Str("Defn"),
                      ds.Str("UZ"),
                      ds.Str("OW"),
                      typ,
                      ds.Str("Notk"),
                      GetTagValue(ds.Str("Inf"), "NW"),
                      Num(net)};
        if (withCosts)
            r << Num(cost) << Num(RoundTo(2, net - cost))
              << FormatGrouped0(ProfitPercent("", cost, netPln, 1)) + "%";
        else
            r << QString() << QString() << QString();
        r << ds.Str("RejZS");
        table.rows << r;
    }
    if (table.rows.isEmpty()) table.rows << QStringList();
    return true;
}

bool SalesLineSpecificationTable(const TSalesFilter& f, TExportTable& table) {
    table = {};
    table.captions = {"Data wyst.", "Nr Faktury", "Kod towaru", "Nazwa towaru", "Ilość",
                      "Cena zakupu netto", "Cena sprzedaży netto", "Cena sprzedaży brutto",
                      "Wartość zakupu netto"};
    // The lines of every listed document in one statement, then the documents in the list's order.
    const TSalesQuery w = SalesWhere(f);
    QHash<QString, QList<QStringList>> lines;
    QHash<QString, double> sums;
    {
        const QString docs = "SELECT ID FROM " + Tab("faktury") + " WHERE " + w.sql;
        QVariantList p = w.params;
        p << QString("T") << w.params;
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT ID, IDf, IDpar, Kod, Nazw, il, Cz, CN, CB FROM " + Tab("spec") +
                           " WHERE (IDf IN (" + docs + ") AND Anul <> ?) OR (IDpar IN (" + docs +
                           ") AND Anul <> 'T') ORDER BY ID",
                       p))
            return false;
        for (; !ds.Eof(); ds.Next()) {
            const double value = RoundTo(2, RoundTo(2, ds.Float("Cz")) * RoundTo(3, ds.Float("il")));
            QStringList r{QString(), QString(), " " + ds.Str("Kod"), ds.Str("Nazw"),
                          Num(ds.Float("il")), Num(ds.Float("Cz")), Num(ds.Float("CN")),
                          Num(ds.Float("CB")), Num(value)};
            // A line listed under both of its documents when both are listed.
            for (const QString& owner : {ds.Str("IDf"), ds.Str("IDpar")}) {
                if (owner.isEmpty()) continue;
                lines[owner] << r;
                sums[owner] += value;
            }
        }
    }
    const TSalesQuery q = BuildSalesRegisterSql(f);
    TDataSet ds;
    if (!OpenQuery(ds, q.sql, q.params)) return false;
    for (; !ds.Eof(); ds.Next()) {
        const QString id = ds.Str("ID");
        const QString date = StoredDateToLongText(ds.Str("DWy")), nr = " " + ds.Str("NrR");
        for (QStringList r : lines.value(id)) {
            r[0] = date;
            r[1] = nr;
            table.rows << r;
        }
        table.rows << QStringList{"Razem", QString(), QString(), QString(), QString(), QString(),
                                  Num(RoundTo(2, sums.value(id)))};
        table.rows << QStringList();
    }
    return true;
}

}  // namespace trovela
