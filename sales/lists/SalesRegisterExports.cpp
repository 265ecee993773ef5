/*
 * Builds two export tables from the sales register's filter: one row per document, and the goods
 * lines of each document with a total. Both take the documents from BuildSalesRegisterSql, so they
 * follow the order of the list on screen. Cells are added from left to right and EndRow closes a
 * row, so the order of the Add calls must match the captions. A false result means that a query
 * failed, not that the list is empty.
 */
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

}  // namespace

bool SalesListExportTable(const TSalesFilter& f, bool withCosts, TExportTable& table) {
    // Drops whatever the caller's table held; if the query then fails, the captions are set but
    // there are no rows.
    table = {};
    table.captions = {"Data wyst.", "Data sp.", "Rejestr", "Klient", "Wartość", "Do zapłaty", "Wal",
                      "Termin zapł.", "Data płatności", "Płatność", "Dni", "Zwłoka",
                      Settings().Text("DEFFA", "Nr wysyłki"), "Operator", "Akwizytor", "Typ",
                      "Notatka", "Notatka wewn.", "Wartość netto", "Koszty", "Dochód netto",
                      "Rentowność", "Zamówienie"};
    const TSalesQuery q = BuildSalesRegisterSql(f);
    TDataSet ds;
    if (!OpenQuery(ds, q.sql, q.params)) return false;
    TExportRows& rows = table.rows;
    for (; !ds.Eof(); ds.Next()) {
        const QString typ = ds.Str("Typ");
        const double net = Net(ds);
        const double cost = RoundTo(2, ds.Float("Koszt"));
        // The net in PLN at the document's rate for its units (100 for HUF), never at a rate per
        // unit cut to four places.
        const double netPln = ToHomeCurrency(net, RoundTo(4, ds.Float("Kurs")), ds.Float("przel"));
        rows.AddText(StoredDateToLongText(ds.Str("DWy")));
        rows.AddText(StoredDateToLongText(ds.Str("DSp")));
        rows.AddText(" " + ds.Str("NrR"));
        rows.AddText(ds.Str("Alias"));
        rows.AddNumber(ds.Float("Wart"));
        // Types PRO and VWE show nothing left to pay whatever their amounts. For the others it is
        // the value less what was paid: 123.00 with 100.00 paid gives 23.00.
        rows.AddNumber(typ == "PRO" || typ == "VWE"
                           ? 0.0
                           : RoundTo(2, RoundTo(2, ds.Float("Wart")) - RoundTo(2, ds.Float("Zap"))));
        rows.AddText(ds.Str("Wal"));
        rows.AddText(StoredDateToLongText(ds.Str("Tpl")));
        rows.AddText(StoredDateToLongText(ds.Str("Dpl")));
        rows.AddText(ds.Str("Fp"));
        rows.AddText(ds.Str("Dni"));
        rows.AddText(QString::number(
            DaysOverdue(ds.Str("Tpl"), ds.Str("Dpl"), ds.Field("Zap"), ds.Field("Wart"))));
        rows.AddText(ds.Str("Defn"));
        rows.AddText(ds.Str("UZ"));
        rows.AddText(ds.Str("OW"));
        rows.AddText(typ);
        rows.AddText(ds.Str("Notk"));
        rows.AddText(GetTagValue(ds.Str("Inf"), "NW"));
        rows.AddNumber(net);
        if (withCosts) {
            rows.AddNumber(cost);
            rows.AddNumber(RoundTo(2, net - cost));
            rows.AddText(FormatGrouped0(ProfitPercent("", cost, netPln, 1)) + "%");
        } else {
            // Three empty cells stand in for cost, income and profitability, so that the order
            // number stays under its caption.
            rows.AddEmpty(3);
        }
        rows.AddText(ds.Str("RejZS"));
        rows.EndRow();
    }
    // An empty list still yields one blank row under the captions.
    if (rows.isEmpty()) rows.EndRow();
    return true;
}

// Reads all lines first and groups them by document in memory, then walks the documents, which
// avoids a query per document.
bool SalesLineSpecificationTable(const TSalesFilter& f, TExportTable& table) {
    table = {};
    table.captions = {"Data wyst.", "Nr Faktury", "Kod towaru", "Nazwa towaru", "Ilość",
                      "Cena zakupu netto", "Cena sprzedaży netto", "Cena sprzedaży brutto",
                      "Wartość zakupu netto"};
    // The lines of every listed document in one statement, then the documents in the list's order.
    const TSalesQuery w = SalesWhere(f);
    struct TLine {
        QString kod, nazw;
        double il, cz, cn, cb, value;
    };
    // read holds each line once; lines maps a document's ID to positions in read, and sums to its
    // running purchase value.
    QList<TLine> read;
    QHash<QString, QList<int>> lines;
    QHash<QString, double> sums;
    {
        const QString docs = "SELECT ID FROM " + Tab("faktury") + " WHERE " + w.sql;
        QVariantList p = w.params;
        // The subquery appears twice, so its parameters are bound twice, with the "T" of the first
        // Anul condition between them. The second condition has its 'T' in the text and takes no
        // parameter.
        p << QString("T") << w.params;
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT ID, IDf, IDpar, Kod, Nazw, il, Cz, CN, CB FROM " + Tab("spec") +
                           " WHERE (IDf IN (" + docs + ") AND Anul <> ?) OR (IDpar IN (" + docs +
                           ") AND Anul <> 'T') ORDER BY ID",
                       p))
            return false;
        for (; !ds.Eof(); ds.Next()) {
            // Price and quantity are rounded before multiplying: a price of 1.234 with quantity 10
            // gives 12.30, not 12.34.
            const double value = RoundTo(2, RoundTo(2, ds.Float("Cz")) * RoundTo(3, ds.Float("il")));
            read << TLine{" " + ds.Str("Kod"), ds.Str("Nazw"), ds.Float("il"), ds.Float("Cz"),
                          ds.Float("CN"), ds.Float("CB"), value};
            // A line listed under both of its documents when both are listed.
            for (const QString& owner : {ds.Str("IDf"), ds.Str("IDpar")}) {
                // A line may belong to one document only; an empty owner would collect unrelated
                // lines under an empty key.
                if (owner.isEmpty()) continue;
                // The position of the line just appended; the ORDER BY ID of the query thus
                // carries over to each document's lines.
                lines[owner] << int(read.size()) - 1;
                sums[owner] += value;
            }
        }
    }
    const TSalesQuery q = BuildSalesRegisterSql(f);
    TDataSet ds;
    if (!OpenQuery(ds, q.sql, q.params)) return false;
    TExportRows& rows = table.rows;
    for (; !ds.Eof(); ds.Next()) {
        const QString id = ds.Str("ID");
        const QString date = StoredDateToLongText(ds.Str("DWy")), nr = " " + ds.Str("NrR");
        // A document without lines gives an empty list here and a sum of 0 below, so it still gets
        // its "Razem" row.
        for (const int at : lines.value(id)) {
            const TLine& l = read[at];
            rows.AddText(date);
            rows.AddText(nr);
            rows.AddText(l.kod);
            rows.AddText(l.nazw);
            rows.AddNumber(l.il);
            rows.AddNumber(l.cz);
            rows.AddNumber(l.cn);
            rows.AddNumber(l.cb);
            rows.AddNumber(l.value);
            rows.EndRow();
        }
        rows.AddText("Razem");
        rows.AddEmpty(5);
        rows.AddNumber(RoundTo(2, sums.value(id)));
        rows.EndRow();
        // The second EndRow has no cells and leaves a blank row between documents.
        rows.EndRow();
    }
    return true;
}

}  // namespace trovela
