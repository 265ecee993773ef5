/*
 * Prints two stocktaking papers from the table inwent: the count sheet to be filled in by hand,
 * and the report comparing booked with counted stock. Both layouts are JSON texts in the code,
 * parsed on first use and then kept by the preview, so each print sets again the texts and
 * visibility that vary. The rows become tagged strings whose tag names match the bracketed names
 * in the templates, and go into the preview's LineRecords before PrepareReport runs.
 * StocktakingReportCondition narrows the report's rows, and the report code also decides between
 * two column layouts. InstallStocktakingPrints makes both prints reachable through
 * PrintBuilders().
 */
#include "printing/builders/StocktakingPrints.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/Markup.h"
#include "printing/report/TemplateFile.h"

namespace trovela {

namespace {

// The least number of lines on a count sheet, not a limit: 12 goods are followed by 18 blank
// lines, while 35 goods are all printed with no blanks.
constexpr int kSheetSize = 30;

// Names in brackets are filled from the variables (mag, ark) or from the tags of the current
// record (poz, kod, nazw), so a renamed tag must be changed in both places. Dil and Duw have no
// text on purpose: the counted quantity and the remarks are written in by hand. The column widths
// 10 + 30 + 90 + 30 + 30 make 190, the A4 width of 210 less two margins of 10, so widening one
// column means narrowing another.
const char kSheetTemplate[] = R"json({
  "name": "frxInwArk", "title": "Arkusz spisu z natury",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 8 },
  "variables": { "mag": "", "ark": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 30, "stretch": true, "objects": [
      { "type": "text", "name": "Mnazw", "at": [0, 0, 95, 25], "markup": true, "stretch": true, "font": { "size": 9 } },
      { "type": "text", "name": "Mtyt", "at": [100, 0, 90, 8], "text": "Arkusz spisu z natury", "align": "center",
        "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Mark", "at": [100, 10, 90, 6], "text": "Arkusz nr [ark]", "align": "center", "font": { "size": 11, "bold": true } },
      { "type": "text", "name": "Mmag", "at": [100, 17, 90, 5], "text": "Magazyn: [mag]", "align": "center" }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 8, "font": { "size": 7, "bold": true }, "objects": [
      { "type": "text", "name": "Hpoz", "at": [0, 0, 10, 8], "text": "Poz.", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hkod", "at": [10, 0, 30, 8], "text": "Kod towaru", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hnazw", "at": [40, 0, 90, 8], "text": "Nazwa towaru", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hil", "at": [130, 0, 30, 8], "text": "Ilość spisana", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Huw", "at": [160, 0, 30, 8], "text": "Uwagi", "fill": "#F3F3F3", "frame": "all" }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 7, "stretch": true, "objects": [
      { "type": "text", "name": "Dpoz", "at": [0, 0, 10, 7], "text": "[poz]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dkod", "at": [10, 0, 30, 7], "text": "[kod]", "markup": true, "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dnazw", "at": [40, 0, 90, 7], "text": "[nazw]", "markup": true, "stretch": true, "frame": "all" },
      { "type": "text", "name": "Dil", "at": [130, 0, 30, 7], "text": "", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Duw", "at": [160, 0, 30, 7], "text": "", "frame": "all", "fitBand": true }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 20, "objects": [
      { "type": "text", "name": "Lkom", "at": [0, 12, 80, 5], "text": "Komisja spisowa", "align": "center", "frame": "top" },
      { "type": "text", "name": "Losob", "at": [110, 12, 80, 5], "text": "Osoba odpowiedzialna", "align": "center", "frame": "top" }
    ] }
  ]
})json";

// The columns fill the landscape width: 18 + 30 + 85 + 10 + 20 + 28 + 28 + 29 + 29 = 277, which is
// 297 less two margins of 10. Lwa, Mwa and Mswa lie exactly over the surplus column, and Lvat and
// Mvat over the shortage column, so only one of the two groups may be visible at a time;
// PrintStocktakingReportDoc switches them. The text is a raw string, so \r reaches the JSON parser
// as an escape and becomes the line break between quantity and value.
const char kReportTemplate[] = R"json({
  "name": "frxInw", "title": "Inwentaryzacja",
  "page": { "size": "A4", "orientation": "landscape", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 8 },
  "variables": { "jak": "", "mag": "", "data": "", "wka": "", "wsp": "", "wna": "", "wni": "",
                 "ika": "", "isp": "", "ina": "", "ini": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 24, "stretch": true, "objects": [
      { "type": "text", "name": "Mnazw", "at": [0, 0, 120, 20], "markup": true, "stretch": true, "font": { "size": 9 } },
      { "type": "text", "name": "Mtyt", "at": [130, 0, 147, 8], "text": "Inwentaryzacja z dnia [data]", "align": "center",
        "font": { "size": 13, "bold": true } },
      { "type": "text", "name": "Mjak", "at": [130, 9, 147, 6], "text": "[jak]", "align": "center", "font": { "size": 11, "bold": true } },
      { "type": "text", "name": "Mmag", "at": [130, 16, 147, 5], "text": "Magazyn: [mag]", "align": "center" }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 8, "font": { "size": 7, "bold": true }, "objects": [
      { "type": "text", "name": "Hark", "at": [0, 0, 18, 8], "text": "Ark./Poz.", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hkod", "at": [18, 0, 30, 8], "text": "Kod towaru", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hnazw", "at": [48, 0, 85, 8], "text": "Nazwa towaru", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hjm", "at": [133, 0, 10, 8], "text": "JM", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hce", "at": [143, 0, 20, 8], "text": "Cena", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Lka", "at": [163, 0, 28, 8], "text": "Stan księgowy", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Lsp", "at": [191, 0, 28, 8], "text": "Stan spisany", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Lna", "at": [219, 0, 29, 8], "text": "Nadwyżka", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Lni", "at": [248, 0, 29, 8], "text": "Niedobór", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Lwa", "at": [219, 0, 29, 8], "text": "Wartość", "align": "right", "fill": "#F3F3F3", "frame": "all", "visible": false },
      { "type": "text", "name": "Lvat", "at": [248, 0, 29, 8], "text": "VAT", "fill": "#F3F3F3", "frame": "all", "visible": false }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Dark", "at": [0, 0, 18, 5], "text": "[ark]/[poz]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dkod", "at": [18, 0, 30, 5], "text": "[kod]", "markup": true, "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dnazw", "at": [48, 0, 85, 5], "text": "[nazw]", "markup": true, "stretch": true, "frame": "all" },
      { "type": "text", "name": "Djm", "at": [133, 0, 10, 5], "text": "[jm]", "markup": true, "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dce", "at": [143, 0, 20, 5], "text": "[ce]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Mka", "at": [163, 0, 28, 5], "text": "[ka]", "align": "right", "stretch": true, "frame": "all" },
      { "type": "text", "name": "Msp", "at": [191, 0, 28, 5], "text": "[spis]", "align": "right", "stretch": true, "frame": "all" },
      { "type": "text", "name": "Mna", "at": [219, 0, 29, 5], "text": "[na]", "align": "right", "stretch": true, "frame": "all" },
      { "type": "text", "name": "Mni", "at": [248, 0, 29, 5], "text": "[ni]", "align": "right", "stretch": true, "frame": "all" },
      { "type": "text", "name": "Mwa", "at": [219, 0, 29, 5], "text": "[wasp]", "align": "right", "frame": "all", "fitBand": true, "visible": false },
      { "type": "text", "name": "Mvat", "at": [248, 0, 29, 5], "text": "[vat]", "frame": "all", "fitBand": true, "visible": false }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 12, "font": { "bold": true }, "objects": [
      { "type": "text", "name": "Lrazem", "at": [100, 1, 63, 5], "text": "Razem", "align": "right" },
      { "type": "text", "name": "Mska", "at": [163, 1, 28, 10], "text": "[ika]\r[wka]", "align": "right", "frame": "all" },
      { "type": "text", "name": "Mssp", "at": [191, 1, 28, 10], "text": "[isp]\r[wsp]", "align": "right", "frame": "all" },
      { "type": "text", "name": "Msna", "at": [219, 1, 29, 10], "text": "[ina]\r[wna]", "align": "right", "frame": "all" },
      { "type": "text", "name": "Msni", "at": [248, 1, 29, 10], "text": "[ini]\r[wni]", "align": "right", "frame": "all" },
      { "type": "text", "name": "Mswa", "at": [219, 1, 29, 10], "text": "[wsp]", "align": "right", "frame": "all", "visible": false }
    ] }
  ]
})json";

// Parses the JSON just once per preview; later calls get the same object back, with the texts and
// visibility of the last print. A null result means the JSON could not be read, and the callers
// then leave without printing.
report::TReport* EnsureTemplate(TFPreview& p, const char* name, const char* json) {
    if (report::TReport* t = p.Template(name)) return t;
    auto r = report::ReadTemplate(QByteArray(json), nullptr);
    if (!r) return nullptr;
    p.SetTemplate(name, std::move(*r));
    // The parsed template has been moved away, so the pointer has to be asked for again; it
    // belongs to the preview.
    return p.Template(name);
}

// Looks through the bands in order and gives the first object of that name, or null. The object is
// still owned by its template, so a change made through the pointer shows in the next print.
report::TReportObject* Find(report::TReport& r, const QString& name) {
    for (auto& band : r.bands)
        if (auto* o = band.Find(name)) return o;
    return nullptr;
}

// A name not found is passed over silently: renaming an object in the JSON without changing the
// calls below leaves its old text in place, with no error. SetVisible behaves the same way.
void SetText(report::TReport& r, const QString& name, const QString& text) {
    if (auto* o = Find(r, name)) o->text = text;
}

void SetVisible(report::TReport& r, const QStringList& names, bool visible) {
    for (const QString& n : names)
        if (auto* o = Find(r, n)) o->visible = visible;
}

// The objects for code, name and unit are declared with markup, so text from the database must be
// escaped or its special characters would be taken as formatting.
QString Esc(const QString& v) { return report::EscapeMarkup(v); }

}  // namespace

// Gives the goods already entered on the sheet, then blank lines up to the sheet size. An empty id
// skips the query and yields a wholly blank form numbered 1 to 30; a failed query ends the same
// way.
QStringList StocktakingSheetRecords(const QString& id, const QString& sheet) {
    QStringList lines;
    if (!id.isEmpty()) {
        TDataSet ds;
        // The header of a stocktaking is the row whose ID equals its DoID, so that row is kept out
        // of the goods. ID settles the order of lines with the same Poz.
        if (OpenQuery(ds,
                      "SELECT Poz, Kod, Nazw FROM " + Tab("inwent") +
                          " WHERE DoID = ? AND ID <> DoID AND Anul <> 'T' AND Ark = ? ORDER BY Poz, ID",
                      {id, VariantToInt(sheet)}))
            for (; !ds.Eof(); ds.Next())
                lines << MakeTag(ds.Str("Poz"), "poz") + MakeTag(Esc(ds.Str("Kod")), "kod") +
                             MakeTag(Esc(ds.Str("Nazw")), "nazw");
    }
    // Numbering goes on from the count of rows read: after 12 goods the blanks run from 13 to 30.
    // The tags kod and nazw are written even when empty, so each record has the same shape.
    for (int n = int(lines.size()) + 1; n <= kSheetSize; ++n)
        lines << MakeTag(QString::number(n), "poz") + MakeTag(QString(), "kod") + MakeTag(QString(), "nazw");
    return lines;
}

// Returns a piece of SQL starting with AND, to be joined to an existing WHERE. An unknown code
// gives an empty text, which means no narrowing. PrintStocktakingReportDoc puts the table alias
// before every "Ka" and "Sp" by plain text replacement, so a new condition must write the columns
// bare and must not hold these letter pairs, in this case, anywhere else.
QString StocktakingReportCondition(const QString& code) {
    if (code == "DRD") return " AND ((Ka > 0) OR (Sp > 0))";
    // Both codes pick the goods with a counted quantity; they differ in layout, as DRSS alone
    // turns on the value and VAT columns.
    if (code == "DRDS" || code == "DRSS") return " AND (Sp > 0)";
    // Rounding to 3 places matches the rounding done for the printed rows. Stocks of 2.0004 and 2
    // are equal here, so no row is listed whose printed difference would be zero.
    if (code == "DRN") return " AND ROUND(Ka, 3) <> ROUND(Sp, 3)";
    if (code == "DRNA") return " AND ROUND(Ka, 3) < ROUND(Sp, 3)";
    if (code == "DRNI") return " AND ROUND(Ka, 3) > ROUND(Sp, 3)";
    return {};
}

// Fills the kept template anew for this sheet, then either shows it or sends it to PrintDocument.
// The id may be empty, which prints a blank form.
void PrintStocktakingSheetDoc(const QString& id, const QString& sheet, const QString& mag,
                              bool preview) {
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxInwArk", kSheetTemplate);
    if (!t) return;
    PrintKind = "INWARK";
    t->SetVariable("mag", mag);
    t->SetVariable("ark", sheet);
    SetText(*t, "Mnazw", p.BuildSellerBlock());
    p.LineRecords = StocktakingSheetRecords(id, sheet);
    // The preview is used by other documents as well, so summary records they may have left are
    // removed.
    p.SummaryRecords.clear();
    if (!p.PrepareReport("frxInwArk")) return;
    if (preview) p.ShowWithoutWaiting();
    else p.PrintDocument(1, 0, 0, 0, false);
}

// Reads the rows once, works out surplus and shortage per row, and adds up the totals as it goes.
// Quantities and values are always both put into the records; the flag values just decides,
// through the cell texts, whether the values are printed in the rows.
void PrintStocktakingReportDoc(const QString& id, const QString& mag, const QString& dateText,
                               const QString& code, const QString& caption, bool values,
                               bool preview) {
    // Unlike the count sheet, the report has no blank form, so without an id there is nothing to
    // print.
    if (id.isEmpty()) return;
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxInw", kReportTemplate);
    if (!t) return;
    PrintKind = "INW";
    const bool drss = code == "DRSS";
    QStringList lines;
    // Sums starting with i are quantities and those with w are values, in four pairs: booked (ka),
    // counted (sp), surplus (na) and shortage (ni).
    double ika = 0, isp = 0, ina = 0, ini = 0, wka = 0, wsp = 0, wna = 0, wni = 0;
    TDataSet ds;
    // Just the DRSS layout shows VAT, so the lookup in towary is added for it alone. MAX makes the
    // subquery return one value even if several goods share a code; a join would repeat the
    // stocktaking row and count it twice in the totals.
    const QString vatOf = drss ? ", (SELECT MAX(t.NVat) FROM " + Tab("towary") + " t WHERE t.Kod = i.Kod AND t.Anul <> 'T') AS GoodsVat"
                               : QString();
    // Has to be matched by BusyCursorOff below, so no return may be put between the two.
    BusyCursorOn();
    if (OpenQuery(ds,
                  "SELECT i.Ark, i.Poz, i.JM, i.Kod, i.Nazw, i.Ka, i.Sp, i.Ce" + vatOf + " FROM " + Tab("inwent") +
                      " i WHERE i.DoID = ? AND i.ID <> i.DoID" + QString(StocktakingReportCondition(code)).replace("Ka", "i.Ka").replace("Sp", "i.Sp") +
                      " AND i.Anul <> 'T' ORDER BY i.Ark, i.Poz, i.ID",
                  {id})) {
        for (; !ds.Eof(); ds.Next()) {
            QString vat = VatLabelBasic;
            // The column GoodsVat exists in the query for DRSS only, so drss is tested first.
            // Goods not found in towary, or with no label there, keep the basic one.
            if (drss && !ds.Str("GoodsVat").isEmpty()) vat = ds.Str("GoodsVat");
            // Both stocks are rounded before they are compared, so tiny remainders cannot show up
            // as a surplus or shortage.
            const double ka = VariantRound3(ds.Field("Ka")), sp = VariantRound3(ds.Field("Sp"));
            const double price = VariantRound2(ds.Field("Ce"));
            // At most one of the two differences is non-zero. Booked 10 and counted 7.5 give
            // surplus 0 and shortage 2.5, worth 10.00 at a price of 4.00; equal stocks give 0 for
            // both.
            const double na = sp >= ka ? RoundTo(3, sp - ka) : 0;
            const double ni = sp >= ka ? 0 : RoundTo(3, ka - sp);
            // Just the first line of the name is taken, so a longer description kept below it does
            // not swell the row.
            lines << MakeTag(Esc(vat), "vat") + MakeTag(ds.Str("Ark"), "ark") + MakeTag(ds.Str("Poz"), "poz") +
                         MakeTag(Esc(ds.Str("JM")), "jm") + MakeTag(Esc(ds.Str("Kod")), "kod") +
                         MakeTag(Esc(FirstLine(ds.Str("Nazw"))), "nazw") + MakeTag(FormatQuantity(ka), "ka") +
                         MakeTag(FormatAmount(RoundTo(2, ka * price)), "waka") + MakeTag(FormatQuantity(sp), "spis") +
                         MakeTag(FormatAmount(RoundTo(2, sp * price)), "wasp") + MakeTag(FormatQuantity(na), "na") +
                         MakeTag(FormatAmount(RoundTo(2, na * price)), "wana") + MakeTag(FormatQuantity(ni), "ni") +
                         MakeTag(FormatAmount(RoundTo(2, ni * price)), "wani") + MakeTag(FormatAmount(price), "ce");
            ika += ka;
            isp += sp;
            ina += na;
            ini += ni;
            // The rounded value of each row is added, not the raw product, so that the total
            // equals the sum of the amounts in the column.
            wka += VariantRound2(ka * price);
            wsp += VariantRound2(sp * price);
            wna += VariantRound2(na * price);
            wni += VariantRound2(ni * price);
        }
    }
    BusyCursorOff();
    t->SetVariable("jak", caption);
    t->SetVariable("mag", mag);
    t->SetVariable("data", dateText);
    for (const auto& [name, v] : {std::pair{"wka", wka}, std::pair{"wsp", wsp}, std::pair{"wna", wna}, std::pair{"wni", wni},
                                  std::pair{"ika", ika}, std::pair{"isp", isp}, std::pair{"ina", ina}, std::pair{"ini", ini}})
        t->SetVariable(name, FormatAmount(RoundTo(2, v)));
    SetText(*t, "Mnazw", p.BuildSellerNameBlock());
    // Each text is set in both cases because the template is kept: after a report with values the
    // cells would otherwise stay two lines high. With values, 10 pieces at 4.00 print as the
    // quantity with 40.00 beneath it.
    SetText(*t, "Mka", values ? "[ka]\r[waka]" : "[ka]");
    SetText(*t, "Msp", values ? "[spis]\r[wasp]" : "[spis]");
    SetText(*t, "Mna", values ? "[na]\r[wana]" : "[na]");
    SetText(*t, "Mni", values ? "[ni]\r[wani]" : "[ni]");
    // The two groups occupy the same places, so their flags must stay opposite. The counted stock
    // (Lsp, Msp, Mssp) is in neither list and shows in both layouts.
    SetVisible(*t, {"Lka", "Mka", "Mska", "Lna", "Mna", "Msna", "Lni", "Mni", "Msni"}, !drss);
    SetVisible(*t, {"Lwa", "Mwa", "Mswa", "Lvat", "Mvat"}, drss);
    p.LineRecords = lines;
    p.SummaryRecords.clear();
    if (!p.PrepareReport("frxInw")) return;
    if (preview) p.ShowPreview();
    else p.PrintDocument(1, 0, 0, 0, false);
}

// The lambdas capture nothing and pass their arguments on in the same order, so they can be
// installed before any preview or database query is needed.
void InstallStocktakingPrints() {
    PrintBuilders().stocktakingSheet = [](const QString& id, const QString& sheet, const QString& mag, bool preview) {
        PrintStocktakingSheetDoc(id, sheet, mag, preview);
    };
    PrintBuilders().stocktakingReport = [](const QString& id, const QString& mag, const QString& dateText,
                                           const QString& code, const QString& caption, bool values, bool preview) {
        PrintStocktakingReportDoc(id, mag, dateText, code, caption, values, preview);
    };
}

}  // namespace trovela
