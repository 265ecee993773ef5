/*
 * Builds the purchase printouts entirely in memory. A builder runs its query, turns the rows into
 * strings of tagged fields while adding up totals, and collects the single values in a hash;
 * TableTemplate writes the matching layout as JSON, and Show hands layout, values and rows to the
 * preview. The parts meet only through names: a bracketed field in the layout has to match a row
 * tag or a hash key. InstallPurchasePrints makes the receipt, the correction and the purchase
 * register reachable through PrintBuilders().
 */
#include "printing/builders/PurchasePrints.h"
#include "printing/builders/PrintedLines.h"
#include "printing/builders/TemplateObjects.h"

#include <QHash>
#include <optional>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/TemplateFile.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// A text cell of a template: name, position and size (mm), text, alignment, bold, frame.
QString Cell(const QString& name, double x, double y, double w, double h, const QString& text,
             const QString& align = "left", bool bold = false, bool frame = false, double size = 0) {
    return TemplateText(name, x, y, w, h, text, align, bold, frame, size);
}

// The field is the bare name that the data cell puts in brackets, so it has to equal a tag written
// with MakeTag; the builders use "Line#" for the running number and write no tag for it. Widths
// are in millimetres.
struct TColumnSpec {
    QString caption, field;
    double width;
    QString align = "left";
};

// A one-page-wide template: a title with the header memos, a page header with the column
// captions, a data band over ArrayDS, an optional rate band over ArrayDS2 and a summary.
QByteArray TableTemplate(const QString& name, bool landscape, const QStringList& titleCells,
                         double titleHeight, const QList<TColumnSpec>& columns,
                         const QList<TColumnSpec>& rateColumns, const QStringList& summaryCells,
                         double summaryHeight) {
    QStringList header, data, rates;
    double x = 0;
    // Caption and data cell share the same running x, so they stay aligned whatever the widths. In
    // the goods receipt the first three columns take 8, 28 and 74 mm, so the quantity starts at
    // 110.
    for (int i = 0; i < columns.size(); ++i) {
        const TColumnSpec& c = columns[i];
        header << Cell(QString("H%1").arg(i), x, 0, c.width, 8, c.caption, "center", true, true);
        data << Cell(QString("D%1").arg(i), x, 0, c.width, 5, "[" + c.field + "]", c.align, false, true);
        x += c.width;
    }
    // The rate cells are set flush with the right edge of the table. In the purchase correction
    // the columns end at 190 and the rate cells take 24 + 12 + 24 + 24 = 84, so the first one
    // starts at 106.
    double rx = x;
    for (const TColumnSpec& c : rateColumns) rx -= c.width;
    for (int i = 0; i < rateColumns.size(); ++i) {
        const TColumnSpec& c = rateColumns[i];
        rates << Cell(QString("R%1").arg(i), rx, 0, c.width, 4.5, "[" + c.field + "]", c.align, false, true);
        rx += c.width;
    }
    QString json = QString("{ \"name\": \"%1\", \"page\": { \"size\": \"A4\", \"orientation\": \"%2\", "
                           "\"margins\": [10, 10, 10, 10] }, \"font\": { \"family\": \"Arial\", \"size\": 7 }, "
                           "\"bands\": [")
                       .arg(name, landscape ? "landscape" : "portrait");
    // The cells are filled in last: arg() searches the whole text again at each call, so a "%1"
    // inside a cell would be replaced if another arg() followed.
    json += QString("{ \"kind\": \"title\", \"name\": \"Title\", \"height\": %1, \"stretch\": true, "
                    "\"objects\": [%2] },")
                .arg(titleHeight)
                .arg(titleCells.join(", "));
    json += "{ \"kind\": \"pageHeader\", \"name\": \"PageH\", \"height\": 8, \"objects\": [" +
            header.join(", ") + "] },";
    json += "{ \"kind\": \"data\", \"name\": \"Lines\", \"dataset\": \"ArrayDS\", \"height\": 5, "
            "\"stretch\": true, \"objects\": [" + data.join(", ") + "] },";
    // The bands before the summary carry their own trailing comma and the summary has none, so the
    // JSON stays valid whether or not this band is written.
    if (!rates.isEmpty())
        json += "{ \"kind\": \"data\", \"name\": \"Rates\", \"dataset\": \"ArrayDS2\", \"height\": 4.5, "
                "\"objects\": [" + rates.join(", ") + "] },";
    json += QString("{ \"kind\": \"summary\", \"name\": \"Sum\", \"height\": %1, \"stretch\": true, "
                    "\"objects\": [%2] }")
                .arg(summaryHeight)
                .arg(summaryCells.join(", "));
    json += "] }";
    return json.toUtf8();
}

// Installs the template and its values, prepares the report and shows the preview.
void Show(const QString& name, const QByteArray& json, const QHash<QString, QString>& values,
          const QStringList& lines, const QStringList& summary = {}) {
    QString error;
    std::optional<report::TReport> t = report::ReadTemplate(json, &error);
    // A template that cannot be read stops here with the reader's message, before the preview's
    // template or records are replaced.
    if (!t) return ShowNotice(NoPrintoutNotice(name) + "\n" + error);
    TFPreview& p = EnsureFPreview();
    p.SetTemplate(name, std::move(*t));
    // The hash is captured by value because the builder's own is a local that is gone once the
    // builder returns, while the preview may still ask for values. Names are lower-cased before
    // the search, so the builders must write their keys in lower case; a key such as "Suma" would
    // never be found. An unknown name gives nullopt, which differs from a known but empty value.
    p.SetValueCallback(name, [values](const QString& n, const report::TDataCursors&) -> std::optional<QString> {
        const auto it = values.find(n.toLower());
        if (it == values.end()) return std::nullopt;
        return *it;
    });
    // The kind and the records are in place before PrepareReport, which is given only the name.
    // SummaryRecords is assigned even when empty, so rate rows of an earlier correction do not
    // stay behind in a printout that has none.
    PrintKind = "PRINT";
    p.LineRecords = lines;
    p.SummaryRecords = summary;
    p.PrepareReport(name);
    p.ShowWithoutWaiting();
}

// Rounds before formatting because sums of doubles carry small binary remainders: 0.1 + 0.2 is
// held as slightly more than 0.3.
QString Amount(double v) { return FormatAmount(RoundTo(2, v)); }

// Reads the current row, so the data set must stand on one. Trimming removes the stray space when
// either the postcode or the town is empty.
QString SupplierBlock(const TDataSet& ds) {
    return "<b>" + ds.Str("Nazw") + "</b>\r" + ds.Str("Ulic") + "\r" +
           (ds.Str("KodP") + " " + ds.Str("Mias")).trimmed();
}

}  // namespace

// The source chooses the header table: "zakupy" in any letter case reads purchases, any other text
// reads `dok`. The lines come from `spec` in both cases, and the last argument is not used.
void BuildGoodsReceipt(const QString& id, const QString& source, int) {
    if (id.isEmpty()) return;
    const bool purchase = source.compare("zakupy", Qt::CaseInsensitive) == 0;
    TDataSet h;
    // A failed query and a missing document end in the same notice. Past this point h stands on
    // the header row that the blocks below read.
    if (!OpenQuery(h, "SELECT * FROM " + Tab(purchase ? "zakupy" : "dok") + " WHERE ID = ?", {id}) ||
        h.Eof())
        return ShowNotice("Nie znaleziono dokumentu");
    QHash<QString, QString> v;
    v["dok"] = "PZ";
    v["mnazw"] = EnsureFPreview().BuildSellerBlock();
    v["modb"] = SupplierBlock(h);
    // A purchase shows its invoice number. For other documents the WZ and order numbers are added
    // only when filled in, so no label stands without a number.
    v["fak"] = "<b>" + h.Str("NrR") + "</b>  z dn. " + StoredDateToLongText(h.Str("Dwy")) +
               (purchase ? "    faktura <b>" + h.Str("Fak") + "</b>"
                         : (h.Str("RejWZ").isEmpty() ? QString() : "    WZ <b>" + h.Str("RejWZ") + "</b>") +
                               (h.Str("RejZS").isEmpty() ? QString()
                                                         : "    zamówienie <b>" + h.Str("RejZS") + "</b>"));
    v["mnotk"] = purchase ? QString() : h.Str("Notk");
    TDataSet ds;
    QVariantList params;
    // The same condition goes to the own lines and to the naming lines, which meets the
    // requirement of OwnAndNamingLinesSql that named lines satisfy the own condition too.
    const QString live = " AND Anul <> 'T'";
    if (!OpenQuery(ds, "SELECT * FROM " + OwnAndNamingLinesSql(id, "IDwz", live, live, params) + " ORDER BY Poz, ID",
                   params))
        return ShowErrorBox("Błąd", LastExecError);
    QStringList lines;
    double qty = 0, value = 0;
    for (; !ds.Eof(); ds.Next()) {
        // Quantities are cut to three decimals before use, so the printed quantity, the line value
        // and the quantity total start from the same number.
        const double q = RoundTo(3, ds.Float("il"));
        const double cn = VariantRoundPurchase(ds.Float("CN"));
        qty += q;
        value = RoundTo(2, value) + RoundTo(2, VariantRoundPurchase(ds.Float("Cz")) * q);
        lines << MakeTag("<b>" + ds.Str("Kod") + "</b>", "kod") + MakeTag(ds.Str("Nazw"), "nazw") +
                     MakeTag(FormatQuantity(q), "il") + MakeTag(ds.Str("JM"), "jm") +
                     MakeTag(FormatPurchasePrice(cn), "cn") + MakeTag(FormatPurchasePrice(cn * q), "wn") +
                     MakeTag(ds.Str("Mag"), "mag");
    }
    // The lines read only in part would print as the whole receipt.
    if (ds.Failed()) return ShowErrorBox("Błąd", LastExecError);
    // Tested after the read failure, so a broken read is not reported as a receipt without lines.
    if (lines.isEmpty()) return ShowNotice("Nie ma pozycji PZ");
    v["sumail"] = FormatQuantity(qty);
    v["suma"] = Amount(value);
    // Positions are in millimetres within the title band. The lowest cell ends at 39 + 5 = 44,
    // inside the height of 46 passed below; a cell added underneath needs a greater height.
    const QStringList title{
        Cell("Mtyt", 100, 0, 90, 8, "Dokument [dok]", "center", true, false, 14),
        Cell("Mfak", 100, 9, 90, 6, "[fak]", "center"),
        Cell("Ldost", 0, 17, 90, 5, "Dostawca", "left", true),
        Cell("Modb", 0, 22, 90, 16, "[modb]"),
        Cell("Lnab", 100, 17, 90, 5, "Nabywca", "left", true),
        Cell("Mnazw", 100, 22, 90, 16, "[mnazw]"),
        Cell("Mnotk", 0, 39, 190, 5, "[mnotk]")};
    // The widths add up to 190, which is the 210 mm of an upright A4 page less the two margins of
    // 10. Widening one column means narrowing another.
    const QList<TColumnSpec> cols{{"Lp.", "Line#", 8, "center"},  {"Kod", "kod", 28},
                                  {"Nazwa towaru", "nazw", 74},   {"Ilość", "il", 18, "right"},
                                  {"JM", "jm", 10, "center"},     {"Cena zakupu", "cn", 20, "right"},
                                  {"Wartość", "wn", 22, "right"}, {"Mag", "mag", 10, "center"}};
    const QStringList sum{Cell("Lsum", 60, 1, 40, 5, "Razem ilość: [sumail]", "right", true),
                          Cell("Ssum", 100, 1, 80, 5, "Wartość PZ: [suma]", "right", true)};
    Show("frxRdowMag", TableTemplate("frxRdowMag", false, title, 46, cols, {}, sum, 8), v, lines);
}

// Prints the lines as they were and as they should be, followed by totals per VAT rate. Both sorts
// of line are added alike with no change of sign here, so a total that reads as a difference
// depends on the signs stored in `spec`.
void BuildPurchaseCorrection(const QString& id) {
    if (id.isEmpty()) return;
    TDataSet h;
    if (!OpenQuery(h, "SELECT * FROM " + Tab("zakupy") + " WHERE ID = ?", {id}) || h.Eof())
        return ShowNotice("Nie znaleziono dokumentu");
    // Anything but "B" counts as net. The basis decides which amount is summed from the lines; the
    // other one is derived per rate after the loop.
    const QString basis = h.Str("NB") == "B" ? "B" : "N";
    QHash<QString, QString> v;
    v["nrrej"] = h.Str("NrR");
    v["mnazw"] = EnsureFPreview().BuildSellerBlock();
    v["modb"] = SupplierBlock(h);
    v["fak"] = "Korekta nr <b>" + h.Str("Fak") + "</b> z dnia " + StoredDateToLongText(h.Str("Dfa")) +
               "   do faktury nr <b>" + h.Str("NrK") + "</b> z dnia " + StoredDateToLongText(h.Str("DWyK"));
    v["tyt"] = h.Str("Defn");
    TDataSet ds;
    // Poz comes first in the order, so the lines sharing a position stay together and can be
    // compared on paper.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") +
                           " WHERE IDf = ? AND Anul <> ? ORDER BY Poz, IDwz, Typ, ID",
                   {id, QString("T")}))
        return ShowErrorBox("Błąd", LastExecError);
    QStringList lines;
    // During the loop only net or gross is filled, depending on the basis. The rate is a
    // percentage, such as 23.
    struct Rate {
        double net = 0, gross = 0, rate = 0;
    };
    // QHash has no dependable order, so this list remembers the rates as they first appear, and
    // the rate rows print in that order.
    QList<QString> order;
    QHash<QString, Rate> rates;
    for (; !ds.Eof(); ds.Next()) {
        const double q = RoundTo(3, ds.Float("il"));
        const double cn = RoundTo(2, ds.Float("CN"));
        const double cb = RoundTo(2, ds.Float("CB"));
        const QString nvat = ds.Str("NVat");
        // Has to come before rates[nvat], because that access creates a missing entry and the rate
        // would then never reach the list.
        if (!rates.contains(nvat)) order << nvat;
        Rate& r = rates[nvat];
        // The percentage comes from the rate's label when `dane` exists, otherwise from the line
        // itself. It is set again at each line, so the last line of a rate decides.
        r.rate = dane ? dane->GetVatRatePercent(nvat) : ds.Float("Vat");
        // Amounts are rounded line by line and then added, so the sum for a rate agrees with the
        // line values printed above it.
        if (basis == "B")
            r.gross += RoundTo(2, cb * q);
        else
            r.net += RoundTo(2, cn * q);
        // Type KZM marks a line as the state before the correction; any other type prints as the
        // state after it.
        lines << MakeTag(ds.Str("Typ") == "KZM" ? "Było" : "Winno być", "rodz") +
                     MakeTag("<b>" + ds.Str("Kod") + "</b> " + ds.Str("Nazw"), "nazw") +
                     MakeTag(FormatQuantity(q), "il") + MakeTag(ds.Str("JM"), "jm") +
                     MakeTag(FormatAmount(cn), "cn") + MakeTag(nvat, "nvat") +
                     MakeTag(FormatAmount(RoundTo(2, cn * q)), "wn") +
                     MakeTag(FormatAmount(RoundTo(2, cb * q)), "wb");
    }
    QStringList summary;
    double net = 0, vat = 0, gross = 0;
    for (const QString& n : order) {
        // Works on a copy, so the derived amounts stay out of the hash.
        Rate r = rates[n];
        double rv = 0;
        // VAT is taken out of the gross sum or put on the net sum, once per rate. A gross of 123
        // at 23% gives 23 / 123 * 123 = 23 and a net of 100; a net of 100 gives the same 23 and a
        // gross of 123. The third amount comes from subtracting or adding the rounded VAT, so net
        // plus VAT matches gross in the printed row.
        if (basis == "B") {
            rv = RoundTo(2, r.rate / (r.rate + 100) * r.gross);
            r.net = r.gross - rv;
        } else {
            rv = RoundTo(2, r.rate / 100 * r.net);
            r.gross = r.net + rv;
        }
        // The totals add the rounded amounts per rate, so they agree with the rate rows and may
        // differ slightly from VAT worked out on the overall sum.
        net += r.net;
        vat += rv;
        gross += r.gross;
        summary << MakeTag(Amount(r.net), "pwn") + MakeTag(n, "pnvat") + MakeTag(Amount(rv), "pwv") +
                       MakeTag(Amount(r.gross), "pwb");
    }
    v["swn"] = Amount(net);
    v["swv"] = Amount(vat);
    v["swb"] = Amount(gross);
    // A negative total prints as a refund with its sign turned: -123 becomes "Do zwrotu" with 123.
    // Zero falls under "Do zapłaty".
    v["slownie"] = gross < 0 ? "Do zwrotu: " + Amount(-gross) : "Do zapłaty: " + Amount(gross);
    const QStringList title{
        Cell("Mtyt", 100, 0, 90, 8, "Korekta Zakupu", "center", true, false, 14),
        Cell("Mnr", 100, 9, 90, 6, "[nrrej]", "center", true),
        Cell("Mfak", 0, 16, 190, 5, "[fak]"),
        Cell("Ldost", 0, 22, 90, 5, "Dostawca", "left", true),
        Cell("Modb", 0, 27, 90, 16, "[modb]"),
        Cell("Lnab", 100, 22, 90, 5, "Nabywca", "left", true),
        Cell("Mnazw", 100, 27, 90, 16, "[mnazw]"),
        Cell("Mtyt2", 0, 44, 190, 5, "Tytułem: [tyt]")};
    const QList<TColumnSpec> cols{{"", "rodz", 16},          {"Nazwa towaru", "nazw", 70},
                                  {"Ilość", "il", 16, "right"}, {"JM", "jm", 10, "center"},
                                  {"Cena netto", "cn", 18, "right"}, {"VAT", "nvat", 12, "center"},
                                  {"Wartość netto", "wn", 24, "right"}, {"Wartość brutto", "wb", 24, "right"}};
    const QList<TColumnSpec> rateCols{{"", "pwn", 24, "right"}, {"", "pnvat", 12, "center"},
                                      {"", "pwv", 24, "right"}, {"", "pwb", 24, "right"}};
    const QStringList sum{Cell("Lraz", 60, 1, 46, 5, "Razem różnica:", "right", true),
                          Cell("Swn", 106, 1, 24, 5, "[swn]", "right", true, true),
                          Cell("Swv", 130, 1, 24, 5, "[swv]", "right", true, true),
                          Cell("Swb", 154, 1, 36, 5, "[swb]", "right", true, true),
                          Cell("Mslow", 0, 8, 190, 5, "[slownie]", "left", true)};
    // The rate band sits under the totals columns: net, VAT label, VAT, gross.
    Show("frxKorZak", TableTemplate("frxKorZak", false, title, 50, cols, rateCols, sum, 14), v, lines,
         summary);
}

// The caller supplies the whole query, which has to return the amounts N0 to N3 and V1 to V3, the
// label NVAT3, and the supplier, number and date columns read below. A result without rows still
// goes to the preview, with totals of zero.
void BuildPurchaseRegister(const QString& sql, const QVariantList& params, const QString& title) {
    if (sql.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return ShowErrorBox("Błąd", LastExecError);
    QStringList lines;
    double s[8] = {};
    QString nvat3;
    // Captures ds by reference, so it reads whichever row the loop has reached.
    const auto r2 = [&](const char* c) { return RoundTo(2, ds.Float(c)); };
    // Turns a stored date such as 20240315 into 15.03.2024. A text shorter than eight characters
    // passes unchanged, which also keeps mid() away from an empty date.
    const auto dotted = [](const QString& d) {
        return d.size() >= 8 ? d.mid(6, 2) + "." + d.mid(4, 2) + "." + d.left(4) : d;
    };
    for (; !ds.Eof(); ds.Next()) {
        const double n0 = r2("N0"), n1 = r2("N1"), n2 = r2("N2"), n3 = r2("N3"), v1 = r2("V1"),
                     v2 = r2("V2"), v3 = r2("V3");
        // The gross is added up from the rounded parts, so each printed row balances to the grosz.
        const double g = RoundTo(2, n0 + n1 + n2 + n3 + v1 + v2 + v3);
        // The first label found names the third rate's columns for the whole register; "inna"
        // takes its place further down when no row has one.
        if (nvat3.isEmpty()) nvat3 = ds.Str("NVAT3");
        // The third rate's columns carry every row's own amounts, whatever the other rows hold.
        const double parts[8] = {g, n0, n1, v1, n2, v2, n3, v3};
        // The positions in parts fix the meaning of s: 0 is gross, 1 is N0, then net and VAT
        // alternate, with net at 2, 4, 6 and VAT at 3, 5, 7. The totals below rely on these
        // numbers.
        for (int i = 0; i < 8; ++i) s[i] += parts[i];
        lines << MakeTag(ds.Str("NrR"), "rej") + MakeTag(ds.Str("Fak"), "rejfak") +
                     MakeTag(ds.Str("NIPx") + ds.Str("NIP"), "nip") +
                     MakeTag((ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed(), "nazw") +
                     MakeTag(ds.Str("KodP") + ", " + ds.Str("Mias") + " " + ds.Str("Ulic"), "adres") +
                     MakeTag(dotted(ds.Str("Dwy")), "dwy") + MakeTag(dotted(ds.Str("Dfa")), "dfa") +
                     MakeTag(Amount(g), "wart") + MakeTag(Amount(n0), "zw") + MakeTag(Amount(n1), "cn1") +
                     MakeTag(Amount(v1), "vat1") + MakeTag(Amount(n2), "cn2") + MakeTag(Amount(v2), "vat2") +
                     MakeTag(Amount(n3), "cn3") + MakeTag(Amount(v3), "vat3");
    }
    QHash<QString, QString> v;
    v["mnazw"] = EnsureFPreview().BuildSellerNipBlock();
    v["dataza"] = title;
    v["swart"] = Amount(s[0]);
    v["szw"] = Amount(s[1]);
    v["scn1"] = Amount(s[2]);
    v["svat1"] = Amount(s[3]);
    v["scn2"] = Amount(s[4]);
    v["svat2"] = Amount(s[5]);
    v["scn3"] = Amount(s[6]);
    v["svat3"] = Amount(s[7]);
    // N0, held in s[1], is left out of the net total, so gross equals the sum of [mnet], [mvat]
    // and [szw].
    v["mnet"] = Amount(s[2] + s[4] + s[6]);
    v["mvat"] = Amount(s[3] + s[5] + s[7]);
    v["nvat3"] = nvat3.isEmpty() ? QString("inna") : nvat3;
    const QStringList head{Cell("Mtyt", 0, 0, 277, 8, "Rejestr Zakupu", "center", true, false, 14),
                           Cell("Mokr", 0, 9, 277, 5, "[dataza]", "center"),
                           Cell("Mnazw", 0, 15, 140, 12, "[mnazw]")};
    // The summary cells below repeat these widths as fixed positions: the first eight columns take
    // 160, so the gross total starts at 160, the next at 178, and so on to 276 of the 277 mm
    // available. Changing a width means moving the totals after it. The [nvat3] in the last two
    // captions is filled from the value hash.
    const QList<TColumnSpec> cols{
        {"Lp.", "Line#", 8, "center"}, {"Nr rej.", "rej", 24},       {"Nr faktury", "rejfak", 24},
        {"NIP", "nip", 22},            {"Dostawca", "nazw", 30},      {"Adres", "adres", 20},
        {"Data rej.", "dwy", 16},      {"Data fakt.", "dfa", 16},     {"Brutto", "wart", 18, "right"},
        {"Bez odl.", "zw", 14, "right"}, {"Netto 8%", "cn1", 15, "right"}, {"VAT 8%", "vat1", 12, "right"},
        {"Netto 23%", "cn2", 16, "right"}, {"VAT 23%", "vat2", 13, "right"},
        {"Netto [nvat3]", "cn3", 15, "right"}, {"VAT [nvat3]", "vat3", 13, "right"}};
    const QStringList sum{
        Cell("Lraz", 110, 1, 50, 5, "Razem", "right", true),
        Cell("Swart", 160, 1, 18, 5, "[swart]", "right", true, true),
        Cell("Szw", 178, 1, 14, 5, "[szw]", "right", true, true),
        Cell("Scn1", 192, 1, 15, 5, "[scn1]", "right", true, true),
        Cell("Svat1", 207, 1, 12, 5, "[svat1]", "right", true, true),
        Cell("Scn2", 219, 1, 16, 5, "[scn2]", "right", true, true),
        Cell("Svat2", 235, 1, 13, 5, "[svat2]", "right", true, true),
        Cell("Scn3", 248, 1, 15, 5, "[scn3]", "right", true, true),
        Cell("Svat3", 263, 1, 13, 5, "[svat3]", "right", true, true),
        Cell("Mnet", 100, 7, 177, 5, "Razem netto: [mnet]   VAT: [mvat]", "right")};
    Show("frxRejZak", TableTemplate("frxRejZak", true, head, 28, cols, {}, sum, 13), v, lines);
}

// Differs from the other register in showing one amount per purchase in its own currency, with the
// rate and the value in home currency, instead of a split by VAT rate.
void BuildImportPurchaseRegister(const QString& sql, const QVariantList& params, const QString& title) {
    if (sql.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return ShowErrorBox("Błąd", LastExecError);
    QStringList lines;
    double sw = 0, sww = 0;
    const auto dotted = [](const QString& d) {
        return d.size() >= 8 ? d.mid(6, 2) + "." + d.mid(4, 2) + "." + d.left(4) : d;
    };
    for (; !ds.Eof(); ds.Next()) {
        // With an amount of 50000, a rate of 1.1050 and 100 units, the home value is 50000 * 1.105
        // / 100 = 552.50. It is rounded per row before being added, so its total agrees with the
        // printed column.
        const double w = RoundTo(2, ds.Float("Wart"));
        // A purchase not valued at a rate yet counts 0; the rate is for przel units (100 HUF).
        const double home =
            RoundTo(2, w * RoundTo(4, ds.Float("Kurs")) / RateUnits(ds.Float("przel")));
        sw += w;
        sww += home;
        lines << MakeTag(ds.Str("NrR"), "rej") + MakeTag(ds.Str("Fak"), "rejfak") +
                     MakeTag(ds.Str("NIPx") + ds.Str("NIP"), "nip") +
                     MakeTag((ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed(), "nazw") +
                     MakeTag(ds.Str("KodP") + ", " + ds.Str("Mias") + " " + ds.Str("Ulic"), "adres") +
                     MakeTag(dotted(ds.Str("Dwy")), "dwy") + MakeTag(dotted(ds.Str("Dfa")), "dfa") +
                     MakeTag(Amount(ds.Float("Wart")), "wart") + MakeTag(ds.Str("Wal"), "wal") +
                     MakeTag(FormatGrouped4(RoundTo(4, ds.Float("Kurs"))), "kurs") +
                     MakeTag(Amount(home), "wwart");
    }
    QHash<QString, QString> v;
    v["mnazw"] = EnsureFPreview().BuildSellerNipBlock();
    v["dataza"] = title;
    v["sw"] = Amount(sw);
    v["sww"] = Amount(sww);
    const QStringList head{Cell("Mtyt", 0, 0, 277, 8, "Rejestr Zakupu", "center", true, false, 14),
                           Cell("Mokr", 0, 9, 277, 5, "[dataza]", "center"),
                           Cell("Mnazw", 0, 15, 140, 12, "[mnazw]")};
    // The first eight columns take 196 and the home value starts at 247, the positions at which Sw
    // and Sww stand in the summary. The widths fill the 277 mm of a landscape page exactly.
    const QList<TColumnSpec> cols{
        {"Lp.", "Line#", 8, "center"}, {"Nr rej.", "rej", 26},        {"Nr faktury", "rejfak", 26},
        {"NIP", "nip", 24},            {"Dostawca", "nazw", 44},       {"Adres", "adres", 34},
        {"Data rej.", "dwy", 17},      {"Data fakt.", "dfa", 17},      {"Wartość", "wart", 22, "right"},
        {"Waluta", "wal", 12, "center"}, {"Kurs", "kurs", 17, "right"}, {"Wartość PLN", "wwart", 30, "right"}};
    const QStringList sum{Cell("Lraz", 150, 1, 46, 5, "Razem", "right", true),
                          Cell("Sw", 196, 1, 22, 5, "[sw]", "right", true, true),
                          Cell("Sww", 247, 1, 30, 5, "[sww]", "right", true, true)};
    Show("frxRejZakImp", TableTemplate("frxRejZakImp", true, head, 28, cols, {}, sum, 13), v, lines);
}

// Only assigns functions, so a second run changes nothing. The signatures have to fit the slots,
// including the int that BuildGoodsReceipt takes without using.
void InstallPurchasePrints() {
    PrintBuilders().goodsReceipt = &BuildGoodsReceipt;
    PrintBuilders().purchaseCorrection = &BuildPurchaseCorrection;
    PrintBuilders().purchaseRegister = &BuildPurchaseRegister;
}

}  // namespace trovela
