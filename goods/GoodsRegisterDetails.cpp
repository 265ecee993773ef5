/*
 * Builds what the register's detail pages show for one item and stores its warranty. The SELECT
 * for the document lines is only put together here, with its values appended in the order of its
 * question marks, and the caller runs it. The delivery text runs its own queries from a line's ID,
 * and the warranty functions read and rewrite tags inside the single field `sn`.
 */
#include "goods/GoodsRegisterDetails.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {

QString DocumentLinesSelect(const QString& code, const QString& warehouse, int kind, int range,
                            QVariantList* params) {
    QString sql = QString(range == 1 ? "SELECT * FROM " : "SELECT TOP 50 * FROM ") + Tab("spec") +
                  " WHERE Kod = ? AND COALESCE(Anul, '') <> 'T'";
    *params << code;
    // The condition and its value are added together; one without the other would shift the values
    // against the question marks.
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        *params << warehouse;
    }
    // In SQL a comparison with NULL is not true, so the NULL test is what keeps lines without a
    // `PR`. Such lines appear under both kinds 1 and 2.
    if (kind == 1) sql += " AND ((PR <> 'P') OR (PR = '') OR (PR IS NULL))";
    if (kind == 2) sql += " AND ((PR <> 'R') OR (PR = '') OR (PR IS NULL))";
    // The ID settles the order of lines with the same date, so the 50 lines kept by the short
    // range are definite.
    return sql + " ORDER BY Data DESC, ID DESC";
}

QString LineProfitabilityText(const QString& pr, double cost, double net, double rate,
                              double units) {
    if (pr == "P") return {};
    const double c = RoundTo(2, cost);
    // The test is on the rounded cost, so 0.004 counts as no cost too, and the division below
    // never meets zero.
    if (c == 0) return "0%";
    // The rate with its four places, as the document keeps it.
    const double home = ToHomeCurrency(RoundTo(2, net), RoundTo(4, rate), units);
    // A cost of 80 and a net price of 100 in the home currency give (100 - 80) * 100 / 80 = 25,
    // shown as "25%". A price of 60 would give -25 and is shown as "0%".
    const double markup = std::max(0.0, (home - c) * 100 / c);
    return FormatGrouped0(markup) + "%";
}

QString DeliveryInfoHtml(const QString& lineId) {
    QString invoice, date, issue, orderDok, orderZak, userField, receipt;
    TDataSet line;
    // `IDwz` takes precedence: `zakupy` is asked only when it is empty, not when its document is
    // missing. On the first path the invoice number comes from the line itself and the document's
    // own number becomes the PZ. Whatever is not found stays empty, and the popup is still built.
    if (OpenQuery(line, "SELECT NrR, IDwz, IDf FROM " + Tab("spec") + " WHERE ID = ?", {lineId}) && !line.Eof()) {
        TDataSet d;
        if (!line.Str("IDwz").isEmpty()) {
            if (OpenQuery(d, "SELECT NrR, Dwy, RejWZ, RejZS FROM " + Tab("dok") + " WHERE ID = ?", {line.Str("IDwz")}) &&
                !d.Eof()) {
                invoice = line.Str("NrR");
                date = StoredDateToLongText(d.Str("Dwy"));
                issue = d.Str("RejWZ");
                orderDok = d.Str("RejZS");
                receipt = d.Str("NrR");
            }
        } else if (!line.Str("IDf").isEmpty()) {
            if (OpenQuery(d, "SELECT Fak, Dfa, RejZZ, Defn FROM " + Tab("zakupy") + " WHERE ID = ?", {line.Str("IDf")}) &&
                !d.Eof()) {
                invoice = d.Str("Fak");
                date = StoredDateToLongText(d.Str("Dfa"));
                orderZak = d.Str("RejZZ");
                userField = d.Str("Defn");
            }
        }
    }
    // The values are free text placed inside markup, so a name such as "A<B" must be escaped to
    // show as typed.
    auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    QString html = "<IMG src=\"idx:32\"> <b><FONT COLOR=\"#000099\">Informacja o dostawie</FONT></b><BR><BR>";
    html += "Faktura zakupu <b>" + esc(invoice) + "</b><BR><BR>";
    html += "Z dnia <b>" + esc(date) + "</b><BR><BR>";
    html += "WZ <b>" + esc(issue) + "</b><BR><BR>";
    if (!orderDok.isEmpty()) html += "Zamówienie <b>" + esc(orderDok) + "</b><BR><BR>";
    if (!orderZak.isEmpty()) html += "Zamówienie <b>" + esc(orderZak) + "</b><BR><BR>";
    if (!userField.isEmpty()) html += "Pole defin. <b>" + esc(userField) + "</b><BR><BR>";
    if (!receipt.isEmpty()) html += "PZ <b>" + esc(receipt) + "</b><BR><BR>";
    return html;
}

bool SaveWarrantyMonths(const QString& goodsId, const QString& months) {
    const QVariant sn = QueryValue("SELECT sn FROM " + Tab("towary") + " WHERE ID = ?", {goodsId});
    if (!sn.isValid()) return false;
    const QString old = sn.toString();
    // The field is rebuilt from these four tags alone, so a further tag kept in `sn` would be lost
    // here unless it is added to this line.
    const QString text = MakeTag(months, "G") + MakeTag(GetTagValue(old, "N"), "N") +
                         MakeTag(GetTagValue(old, "O"), "O") + MakeTag(GetTagValue(old, "KGO"), "KGO");
    return UpdateRowById("towary", {{"sn", text}, {"Akt", "T"}}, goodsId) == 1;
}

QString WarrantyMonths(const QString& sn) {
    const QString g = GetTagValue(sn, "G");
    return g.isEmpty() ? QString("12") : g;
}

QString StockSheetPriceKind(const QString& chosen, bool purchaseRight) {
    return purchaseRight ? chosen : QString("n");
}

}  // namespace trovela
