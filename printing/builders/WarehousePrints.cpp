/*
 * Prints warehouse documents by turning stored rows into tagged text and laying that text out on
 * one of two report templates. Each print function reads the document's header row, then its
 * lines; every line becomes one tagged record while running sums collect beside it. Header fields
 * and sums are then packed into a single tagged string, and that string with the records is what
 * the prepare functions work from. They set captions, visibility and variables on the template
 * held by the preview window, then show it or send it to the printer. The order matters: column
 * choices depend on flags that are known only after the last line has been read.
 */
#include "printing/builders/WarehousePrints.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "printing/builders/PrintedLines.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/TemplateFile.h"

namespace trovela {

namespace {

// The goods issue and internal document sheet.
const char kWzTemplate[] = R"json({
  "name": "frxWZ", "title": "Dokument magazynowy",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 8 },
  "variables": { "TYP_DOK": "", "data": "", "nrrej": "", "mias": "", "sumaWN": "", "sumaWB": "",
                 "sumaWZ": "", "sumaIL": "", "wystawil": "", "NB": "N", "uwagi": "",
                 "stopka1": "", "stopka2": "", "stopka3": "", "stopka4": "", "stopka5": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 62, "stretch": true, "objects": [
      { "type": "text", "name": "Mnazw", "at": [0, 0, 95, 32], "markup": true, "stretch": true,
        "font": { "size": 9 } },
      { "type": "text", "name": "Ldn", "at": [100, 0, 90, 5], "text": "[mias], [data] ",
        "align": "right" },
      { "type": "text", "name": "Memo1", "at": [100, 8, 90, 8], "text": "[TYP_DOK]",
        "align": "center", "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Mnr", "at": [100, 16, 90, 7], "text": "  [nrrej]",
        "align": "center", "font": { "size": 12, "bold": true } },
      { "type": "text", "name": "Lodb", "at": [100, 26, 90, 5], "text": "Odbiorca",
        "font": { "size": 9, "bold": true, "underline": true } },
      { "type": "text", "name": "Modb", "at": [100, 31, 90, 24], "markup": true, "stretch": true,
        "font": { "size": 9 } },
      { "type": "text", "name": "Mkier", "at": [0, 56, 190, 5] }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 14, "font": { "size": 7, "bold": true },
      "objects": [
      { "type": "text", "name": "Lpage", "at": [120, 0, 70, 4], "align": "right",
        "text": "Strona [Page#] z [TotalPages#]", "font": { "bold": false } },
      { "type": "text", "name": "Mlp", "at": [0, 5, 8, 9], "text": "Lp.", "align": "center", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mnaz", "at": [8, 5, 72, 9], "text": "Nazwa towaru", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Lmag", "at": [80, 5, 16, 9], "text": "Mag", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mrab", "at": [96, 5, 12, 9], "text": "Rabat", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mil", "at": [108, 5, 18, 9], "text": "Ilość", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mjm", "at": [126, 5, 10, 9], "text": "J.M.", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mcn", "at": [136, 5, 18, 9], "text": "Cena netto", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mcena", "at": [154, 5, 18, 9], "text": "Cena brutto", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mwart", "at": [172, 5, 18, 9], "text": "Wartość brutto", "align": "right", "fill": "#F3F3F3", "frame": "all" }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Dlp", "at": [0, 0, 8, 5], "text": "[Line#]", "align": "center", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dnazw", "at": [8, 0, 72, 5], "text": "[nazw]", "markup": true, "stretch": true, "frame": "all" },
      { "type": "text", "name": "Mmag", "at": [80, 0, 16, 5], "text": "[mag]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Drab", "at": [96, 0, 12, 5], "text": "[rab]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dil", "at": [108, 0, 18, 5], "text": "[il]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Djm", "at": [126, 0, 10, 5], "text": "[jm]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dcn", "at": [136, 0, 18, 5], "text": "[cn]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dcena", "at": [154, 0, 18, 5], "text": "[cb]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dwartosc", "at": [172, 0, 18, 5], "text": "[wb]", "align": "right", "frame": "all", "fitBand": true }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 40, "stretch": true, "objects": [
      { "type": "text", "name": "Lsuma", "at": [80, 1, 28, 5], "text": "Razem", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "MsumaI", "at": [108, 1, 18, 5], "text": "[sumaIL]", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Scn", "at": [136, 1, 18, 5] },
      { "type": "text", "name": "MsumaC", "at": [154, 1, 18, 5] },
      { "type": "text", "name": "MsumaW", "at": [172, 1, 18, 5], "text": "[sumaWB]", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "MsumaBR", "at": [172, 6, 18, 5], "align": "right" },
      { "type": "text", "name": "Muwagi", "at": [0, 12, 190, 5], "text": "[uwagi]" },
      { "type": "text", "name": "Lpodpd", "at": [0, 26, 80, 5], "text": "Towar wydał(a)", "align": "center", "frame": "top" },
      { "type": "text", "name": "Mwyst", "at": [0, 21, 80, 5], "text": "<b>[wystawil]</b>", "markup": true, "align": "center" },
      { "type": "text", "name": "Lpodp", "at": [110, 26, 80, 5], "text": "Towar odebrał(a)", "align": "center", "frame": "top" }
    ] },
    { "kind": "pageFooter", "name": "PageFooter1", "height": 12, "font": { "size": 6 }, "objects": [
      { "type": "text", "name": "Memo8", "at": [0, 0, 190, 12], "text": "[stopka1] [stopka2] [stopka3] [stopka4] [stopka5]" }
    ] }
  ]
})json";

// The transfer between warehouses.
const char kMmTemplate[] = R"json({
  "name": "frxMM", "title": "Dokument MM",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 8 },
  "variables": { "data": "", "nrrej": "", "mag": "", "mag2": "", "nmag": "", "nmag2": "",
                 "sumaIL": "", "wystawil": "", "uwagi": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 48, "stretch": true, "objects": [
      { "type": "text", "name": "Mnazw", "at": [0, 0, 95, 30], "markup": true, "stretch": true, "font": { "size": 9 } },
      { "type": "text", "name": "Mdata", "at": [100, 0, 90, 5], "text": "[data]", "align": "right" },
      { "type": "text", "name": "Memo1", "at": [100, 8, 90, 8], "text": "MM", "align": "center",
        "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Memo2", "at": [0, 36, 190, 7], "markup": true, "font": { "size": 10 },
        "text": " <b>[nrrej]</b>   z mag :<b>[mag]</b> [nmag]    do mag :<b>[mag2]</b> [nmag2]" }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 14, "font": { "size": 7, "bold": true }, "objects": [
      { "type": "text", "name": "Lpage", "at": [120, 0, 70, 4], "align": "right", "text": "Strona [Page#] z [TotalPages#]",
        "font": { "bold": false } },
      { "type": "text", "name": "Mlp", "at": [0, 5, 8, 9], "text": "Lp.", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mkod", "at": [8, 5, 40, 9], "text": "Kod towaru", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mnaz", "at": [48, 5, 100, 9], "text": "Nazwa towaru", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mil", "at": [148, 5, 24, 9], "text": "Ilość", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mjm", "at": [172, 5, 18, 9], "text": "J.M.", "fill": "#F3F3F3", "frame": "all" }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Dlp", "at": [0, 0, 8, 5], "text": "[Line#]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dkod", "at": [8, 0, 40, 5], "text": "[kod]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dnazw", "at": [48, 0, 100, 5], "text": "[nazw]", "stretch": true, "frame": "all" },
      { "type": "text", "name": "Dil", "at": [148, 0, 24, 5], "text": "[il]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Djm", "at": [172, 0, 18, 5], "text": "[jm]", "frame": "all", "fitBand": true }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 30, "stretch": true, "objects": [
      { "type": "text", "name": "Lsuma", "at": [100, 1, 48, 5], "text": "RAZEM ", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "MsumaI", "at": [148, 1, 24, 5], "text": "[sumail]", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Memo6", "at": [0, 8, 190, 5], "text": "[uwagi]" },
      { "type": "text", "name": "Lwyst", "at": [0, 20, 80, 5], "markup": true, "text": "Wystawił/a <b>[wystawil]</b>" },
      { "type": "text", "name": "Lprzyj", "at": [110, 20, 80, 5], "text": "Przyjął", "align": "center" }
    ] }
  ]
})json";

// The window's template, made from the built-in text when the resources have none.
report::TReport* EnsureTemplate(TFPreview& p, const QString& name, const char* json) {
    // A template the window already holds is returned with whatever texts and visibility an
    // earlier print left on it. For that reason the prepare functions set every switchable object
    // again instead of relying on the template's defaults.
    if (report::TReport* t = p.Template(name)) return t;
    QString error;
    auto r = report::ReadTemplate(QByteArray(json), &error);
    // A built-in text that does not parse gives null, and both prepare functions then return
    // without printing.
    if (!r) return nullptr;
    // The parsed report is moved into the window, so the pointer is asked for again from there;
    // the local one no longer holds the report.
    p.SetTemplate(name, std::move(*r));
    return p.Template(name);
}

// Looks in each band, because the caller gives only the object's name and not where it sits. A
// name that no band has is passed over without an error, so a template lacking some column can
// still be used.
void SetVisible(report::TReport& r, const QString& name, bool visible) {
    for (auto& band : r.bands)
        if (auto* o = band.Find(name)) o->visible = visible;
}
// Replaces the text as the template states it, before the report is prepared. The new text may
// itself hold a placeholder such as [cn], which is how a price mode points a column at another
// value.
void SetText(report::TReport& r, const QString& name, const QString& text) {
    for (auto& band : r.bands)
        if (auto* o = band.Find(name)) o->text = text;
}

QString Amount(double v) { return FormatAmount(v); }
// Takes the name first and the value second, the reverse of MakeTag, so that the long header
// chains below read as name and value pairs.
QString Tag(const QString& name, const QString& value) { return MakeTag(value, name); }
QString Tv(const QString& header, const QString& name) { return GetTagValue(header, name); }

// Totals and flags gathered over a document's lines: wn, wb and wz sum the line values at the
// prices CN, CB and Cz, and il sums the quantities. One instance serves one document and starts at
// zero; LineRecord adds to it once per line.
struct LineSums {
    double wn = 0, wb = 0, wz = 0, il = 0;
    bool rab = false, lokm = false;
    QString lastVat;
};

// One line record with the common values of every builder.
QString LineRecord(const TDataSet& ds, LineSums& s, bool grossInParentheses, bool withSerial) {
    // Quantities keep three decimals and prices two, and both are rounded before they are
    // multiplied, so the printed value can be recomputed from the printed figures. For example,
    // 1.235 at 9.99 is 12.33765 and prints as 12.34.
    const double il = VariantRound3(ds.Field("il"));
    const double cz = VariantRound2(ds.Field("Cz")), cn = VariantRound2(ds.Field("CN")),
                 cb = VariantRound2(ds.Field("CB"));
    const double wz = RoundTo(2, cz * il), wn = RoundTo(2, cn * il), wb = RoundTo(2, cb * il);
    // The sums add the already rounded line values, so a total agrees with its printed column.
    // Rounding again after each addition keeps binary remainders from building up over many lines.
    s.wz = RoundTo(2, s.wz + wz);
    s.wn = RoundTo(2, s.wn + wn);
    s.wb = RoundTo(2, s.wb + wb);
    s.il = RoundTo(3, s.il + il);
    const double rab = VariantRound2(ds.Field("PrRab"));
    // One discounted line is enough to set the flag for the whole document; it is never cleared
    // again. The goods issue passes it on as israb, which decides whether the discount column
    // appears.
    if (rab != 0) s.rab = true;
    // One line with a Wa2 value makes the warehouse column print even when there is only a single
    // warehouse, since that column also carries Wa2.
    if (!ds.Str("Wa2").isEmpty()) s.lokm = true;
    // Overwritten by every line, so after the loop it holds the label of the last line read.
    // PrintGoodsIssue picks the rate for its gross total by it.
    s.lastVat = ds.Str("NVat");
    // The tag names here are the field names used by the data bands and by WzValue, so a renamed
    // tag has to be changed there too. A zero discount gives an empty cell, not a zero percentage,
    // and grossInParentheses marks only the line's gross value, not its gross price.
    QString rec = Tag("kod", ds.Str("Kod")) + Tag("nazw", ds.Str("Nazw")) + Tag("mag", ds.Str("Mag")) +
                  Tag("pkwiu", ds.Str("PKW")) + Tag("jm", ds.Str("JM")) + Tag("nvat", ds.Str("NVat")) +
                  Tag("wa2", ds.Str("Wa2")) + Tag("rab", rab != 0 ? Amount(rab) + "%" : QString()) +
                  Tag("il", FormatQuantity(il)) + Tag("cz", Amount(cz)) + Tag("wz", Amount(wz)) +
                  Tag("cn", Amount(cn)) + Tag("wn", Amount(wn)) + Tag("cb", Amount(cb)) +
                  Tag("wb", grossInParentheses ? "(" + Amount(wb) + ")" : Amount(wb));
    // Serial number and expiry date are added for goods issues only. A stored date that is not
    // exactly eight characters long is left blank instead of being converted.
    if (withSerial) {
        const QString dwaz = ds.Str("dwaz");
        rec += Tag("sn", ds.Str("sn")) +
               Tag("dwaz", dwaz.size() == 8 ? StoredDateToText(dwaz, ".") : QString());
    }
    return rec;
}

// True only when the query opened and found a row. The data set then stays open on that row, and
// the caller reads its fields and closes it.
bool ReadHeader(const QString& id, TDataSet& h) {
    return OpenQuery(h, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id}) && !h.Eof();
}

// The cancelled lines are left out, except on a draft.
QString CancelFilter(const TDataSet& h) { return h.Str("Akt") == "$" ? QString() : QString(" AND Anul <> 'T'"); }

// The composed values of a line of frxWZ.
std::optional<QString> WzValue(const QString& name, const report::TDataCursors& c) {
    const QString ds = "ArrayDS";
    // Outside a data row, as in the title or the summary, there is no record to read from, so no
    // value is given.
    if (c.Row(ds) < 0 || c.Row(ds) >= c.Count(ds)) return std::nullopt;
    if (name.compare("nazw", Qt::CaseInsensitive) == 0) {
        QString t;
        // The article code goes in bold before the name unless the setting turns it off; a missing
        // setting counts as on. The bold and line break tags work because the Dnazw cell is marked
        // as markup.
        if (Settings().Text("DRUKKODWZ", "T") == "T") t = "<b>" + c.Field(ds, "kod") + "</b> ";
        t += c.Field(ds, "nazw");
        const QString sn = c.Field(ds, "sn"), dwaz = c.Field(ds, "dwaz");
        // The expiry date hangs on the serial number: a line with a date but no serial number
        // prints neither.
        if (!sn.isEmpty()) {
            t += "<br>(S/N: " + sn + " ) ";
            if (!dwaz.isEmpty()) t += "  (Data ważności: " + dwaz + " ) ";
        }
        return t;
    }
    if (name.compare("mag", Qt::CaseInsensitive) == 0) {
        const QString wa2 = c.Field(ds, "wa2");
        QString t = c.Field(ds, "mag");
        // With several warehouses Wa2 goes on its own line under the warehouse, otherwise right
        // after it: M1 and A3 give M1 over [A3], or M1[A3]. A plain line break is used because
        // this cell is not markup.
        if (!wa2.isEmpty()) t += (MultiWarehouse == "T" ? "\n[" : "[") + wa2 + "]";
        return t;
    }
    return std::nullopt;
}

// Common last step of both templates, run after all texts and variables are set, since
// PrepareReport works from them. Without preview it prints only if no count is negative and at
// least one is above zero, so three zeros print nothing.
void Finish(TFPreview& p, const QString& templateName, int originals, int copies, int duplicate,
            bool preview) {
    if (!p.PrepareReport(templateName)) return;
    if (preview)
        p.ShowPreview();
    else if (originals >= 0 && copies >= 0 && duplicate >= 0 && (originals || copies || duplicate))
        p.PrintDocument(originals, copies, duplicate, 0, false);
}

}  // namespace

// Fits the one template to five price modes and to several document kinds. Visibility is first put
// into a common state, then the switch narrows it and redirects the price cells, and last the
// header's tags fill the variables. Every value comes from the tagged header or the line records;
// the database row is not read here.
void PrepareWarehouseDocument(TFPreview& p, const QStringList& lines, const QString& header,
                              const QString& kind, int priceMode, int copies, int duplicate,
                              bool preview) {
    report::TReport* t = EnsureTemplate(p, "frxWZ", kWzTemplate);
    if (!t) return;
    PrintKind = "PRINT";
    PrintSourceKind = kind;
    auto& r = *t;
    // The fill is set in both cases, not just for white, so that turning the setting off brings
    // the grey headings back on a template already in the window.
    const bool white = Settings().Text("NAGLBIALE", "N") == "T";
    for (const char* h : {"Mlp", "Mnaz", "Lmag", "Mrab", "Mil", "Mjm", "Mcena", "Mcn", "Mwart"})
        for (auto& band : r.bands)
            if (auto* o = band.Find(h)) o->fill = white ? QColor(Qt::white) : QColor("#F3F3F3");
    // Undoes what mode 0 may have hidden during an earlier print on the same template.
    for (const char* v : {"Mcena", "Mwart", "Dcena", "Dwartosc", "MsumaI", "MsumaW", "MsumaC"})
        SetVisible(r, v, true);
    // The separate net price column belongs to mode 4 alone; the other modes show at most one
    // price column, in the Mcena and Dcena cells.
    for (const char* v : {"Mcn", "Dcn", "Scn"}) SetVisible(r, v, priceMode == 4);
    SetVisible(r, "MsumaBR", false);
    r.SetVariable("TYP_DOK", kind);
    SetText(r, "Mnazw", p.BuildSellerBlock());
    // The currency appears only in the price heading of modes 2 and 3, and only when the print
    // language is not 0.
    const QString cur = Tv(header, "wal").isEmpty() ? QString("PLN") : Tv(header, "wal");
    switch (priceMode) {
        // Without prices the total quantity still prints, because MsumaI is not among the hidden
        // objects.
        case 0:
            for (const char* v : {"Mcena", "Mwart", "Dcena", "Dwartosc", "MsumaC", "MsumaW"})
                SetVisible(r, v, false);
            break;
        // The cells placed in the template for gross figures are pointed at the purchase price,
        // its line value and its sum.
        case 1:
            SetText(r, "Mcena", "Cena");
            SetText(r, "Mwart", "Wartość");
            SetText(r, "Dcena", "[cz]");
            SetText(r, "Dwartosc", "[wz]");
            SetText(r, "MsumaW", "[sumaWZ]");
            break;
        case 2:
        case 3: {
            const bool net = priceMode == 2;
            SetText(r, "Mcena", PrintLanguage != 0 ? "Cena " + cur : net ? "Cena Netto" : "Cena Brutto");
            SetText(r, "Mwart", net ? "Wartość netto" : "Wartość brutto");
            SetText(r, "Dcena", net ? "[cn]" : "[cb]");
            SetText(r, "Dwartosc", net ? "[wn]" : "[wb]");
            SetText(r, "MsumaW", net ? "[sumaWN]" : "[sumaWB]");
            break;
        }
        // Handles mode 4, with net price, gross price and gross value side by side. Any other
        // number also ends up here, but then the net column stays hidden, since it was shown for
        // exactly 4.
        default:
            SetText(r, "Mcena", "Cena Brutto");
            SetText(r, "Mcn", "Cena Netto");
            SetText(r, "Mwart", "Wartość brutto");
            SetText(r, "Dcena", "[cb]");
            SetText(r, "Dcn", "[cn]");
            SetText(r, "Dwartosc", "[wb]");
            SetText(r, "MsumaW", "[sumaWB]");
            SetVisible(r, "MsumaBR", true);
            // The sum of the line gross values goes in parentheses under the document's gross
            // total. On a net-based goods issue the two can differ by rounding.
            SetText(r, "MsumaBR", "(" + FormatAmount(VariantToFloat(Tv(header, "SumaBR"))) + ")");
    }
    // Only these two kinds name a recipient. For the others the caption and the box are hidden and
    // the buyer block is not built at all.
    const bool buyer = kind == "WZ" || kind == "ZWZ";
    SetVisible(r, "Lodb", buyer);
    SetVisible(r, "Modb", buyer);
    SetText(r, "Modb", buyer ? p.BuildBuyerBlock(header) : QString());
    const QString kier = Tv(header, "kier");
    SetText(r, "Mkier", kier.isEmpty() ? QString() : "Pojazd, kierowca : " + kier);
    // A status of N hides the discount column even when some lines carry a discount.
    const bool rab = Tv(header, "israb") == "T" && Tv(header, "status") != "N";
    SetVisible(r, "Mrab", rab);
    SetVisible(r, "Drab", rab);
    // Shown for several warehouses or when any line had a Wa2 value, as recorded in islokm.
    const bool mag = MultiWarehouse == "T" || Tv(header, "islokm") == "T";
    SetVisible(r, "Lmag", mag);
    SetVisible(r, "Mmag", mag);
    r.SetVariable("data", StoredDateToText(Tv(header, "datawyst"), "."));
    r.SetVariable("nrrej", Tv(header, "nrrej"));
    r.SetVariable("mias", p.IssuePlace());
    r.SetVariable("sumaWN", Tv(header, "SumaWN"));
    r.SetVariable("sumaWB", Tv(header, "SumaWB"));
    r.SetVariable("sumaWZ", Tv(header, "SumaWZ"));
    // The quantity total travels in the header as a plain number and is formatted here, while the
    // three money totals arrive already formatted.
    r.SetVariable("sumaIL", FormatQuantity(VariantToFloat(Tv(header, "SumaIL"))));
    r.SetVariable("wystawil", Tv(header, "wystawil"));
    r.SetVariable("NB", Tv(header, "NB"));
    r.SetVariable("uwagi", Tv(header, "uwagi"));
    SetVisible(r, "Muwagi", !Tv(header, "uwagi").isEmpty());
    p.FillFooterTexts(r, false);
    // The callback composes the name and warehouse cells row by row from the kod, nazw, sn, dwaz,
    // mag and wa2 tags of the record.
    p.SetValueCallback("frxWZ", WzValue);
    p.LineRecords = lines;
    // Clears summary rows that another print may have left in the same window.
    p.SummaryRecords.clear();
    // The price mode also serves as the number of originals when there is no preview: mode 2
    // prints two, and mode 0 with no copies or duplicates prints none.
    Finish(p, "frxWZ", priceMode, copies, duplicate, preview);
}

// Simpler than the goods issue preparation: the template has no prices, no buyer and no columns to
// switch, so only texts and variables are filled. The number of originals is a parameter of its
// own here.
void PrepareInterWarehouseTransfer(TFPreview& p, const QStringList& lines, const QString& header,
                                   int originals, int copies, int duplicate, bool preview) {
    report::TReport* t = EnsureTemplate(p, "frxMM", kMmTemplate);
    if (!t) return;
    auto& r = *t;
    PrintKind = "MM";
    p.DocumentWord = "Dokument MM";
    SetText(r, "Mnazw", p.BuildSellerBlock());
    r.SetVariable("data", StoredDateToText(Tv(header, "data"), "."));
    // These tags bear the same names as the template's variables, so one loop copies them across
    // unchanged.
    for (const char* v : {"nrrej", "mag", "mag2", "nmag", "nmag2", "wystawil", "uwagi"})
        r.SetVariable(v, Tv(header, v));
    r.SetVariable("sumail", FormatQuantity(VariantToFloat(Tv(header, "SumaIL"))));
    SetVisible(r, "Memo6", !Tv(header, "uwagi").isEmpty());
    p.LineRecords = lines;
    p.SummaryRecords.clear();
    Finish(p, "frxMM", originals, copies, duplicate, preview);
}

// Reads the header, then the lines, then works out the gross total and hands everything on as
// tagged text. A missing document ends quietly, while a failed read of the lines shows the
// database's error and prints nothing.
void PrintGoodsIssue(const QString& id, int priceMode, int copies, int duplicate, int preview) {
    TDataSet h;
    if (!ReadHeader(id, h)) return;
    const QString typ = h.Str("Typ");
    // Must be set before the preparation below, which chooses the price heading by this global.
    PrintLanguage = ClampPrintLanguage(VariantToInt(h.Field("Defni")));
    // Anything but B counts as N, including an empty field. N means net-based here: line gross
    // values are printed in parentheses and the gross total may be worked out from the net.
    const QString nb = h.Str("NB") == "B" ? "B" : "N";
    // Goes into the conditions for WZ and ZWZ lines but not for WZK, so WZK lines are taken
    // whether cancelled or not.
    const QString f = CancelFilter(h);
    TDataSet ds;
    QVariantList params;
    // Ordered by the issue first (all of one, so by ID), so that no engine walks every line's key.
    if (!OpenQuery(ds,
                   "SELECT *" + NamingLinesFrom("IDwz", id, params) + " AND ((Typ = 'WZ'" + f + ") OR Typ = 'WZK' OR (Typ = 'ZWZ'" + f +
                       ")) ORDER BY IDwz, ID",
                   params))
        return ShowNotice(LastExecError);
    LineSums s;
    QStringList lines;
    for (; !ds.Eof(); ds.Next()) lines << LineRecord(ds, s, nb == "N", true);
    // The lines read only in part would print as the whole issue.
    if (ds.Failed()) return ShowNotice(LastExecError);
    ds.Close();
    double gross = s.wb;
    // On a net-based document the gross total comes from the net total, not from the lines. With a
    // 23% rate, 100 pieces at 0.33 net and 0.41 gross make 33.00 net and a line gross of 41.00,
    // while 33.00 plus 23% is 40.59. For any other rate label the sum of the lines stands.
    if (nb == "N" && s.lastVat == VatLabelBasic) gross = GrossFromNet2(s.wn, VatRateBasic);
    else if (nb == "N" && !VatLabelPreferential.isEmpty() && s.lastVat == VatLabelPreferential)
        gross = GrossFromNet2(s.wn, VatRatePreferential);
    // The preparation sees only what is tagged here. SumaBR keeps the plain sum of line gross
    // values beside the worked-out SumaWB, and the issuer is the name stored on the document or,
    // if that is empty, the full name of the user who entered it.
    const QString header =
        Tag("NB", nb) + Tag("typ", typ) + Tag("N1", h.Str("Nazw")) + Tag("N2", h.Str("Nazw2")) +
        Tag("NIP", h.Str("NIP")) + Tag("UL", h.Str("Ulic")) + Tag("MI", h.Str("Mias")) +
        Tag("KP", h.Str("KodP")) + Tag("ADRDO", h.Str("AdrDo")) + Tag("kier", h.Str("WarDo")) +
        Tag("nrrej", h.Str("NrR")) + Tag("datawyst", h.Str("Dwy")) +
        Tag("SumaBR", VariantToStr(s.wb)) + Tag("SumaWB", Amount(gross)) + Tag("SumaWN", Amount(s.wn)) +
        Tag("SumaWZ", Amount(s.wz)) + Tag("SumaIL", VariantToStr(s.il)) + Tag("uwagi", h.Str("Inf")) +
        Tag("wystawil", h.Str("osWy").isEmpty() && Fkontrol ? Fkontrol->GetUserFullName(h.Str("UZ")) : h.Str("osWy")) +
        Tag("status", h.Str("status")) + Tag("wal", h.Str("Wal")) + Tag("israb", s.rab ? "T" : "") +
        Tag("islokm", s.lokm ? "T" : "");
    h.Close();
    PrepareWarehouseDocument(EnsureFPreview(), lines, header, typ, priceMode, copies, duplicate, preview != 0);
}

// Shares the frxWZ layout with the goods issue but takes its gross total straight from the lines,
// with no parentheses and no serial numbers.
void PrintInternalStockDocument(const QString& id, int priceMode, int copies, int duplicate, int preview) {
    TDataSet h;
    if (!ReadHeader(id, h)) return;
    const QString typ = h.Str("Typ");
    TDataSet ds;
    // For an MM document only its MMM lines are read; any other line types stored under the same
    // document would otherwise be printed and added to the sums too.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?" + CancelFilter(h) +
                           (typ == "MM" ? QString(" AND Typ = 'MMM'") : QString()) + " ORDER BY ID",
                   {id}))
        return;
    LineSums s;
    QStringList lines;
    for (; !ds.Eof(); ds.Next()) lines << LineRecord(ds, s, false, false);
    ds.Close();
    // No buyer, discount or currency tags are given, so the discount column stays hidden whatever
    // the lines hold.
    const QString header =
        Tag("NB", h.Str("NB") == "B" ? "B" : "N") + Tag("typ", typ) + Tag("nrrej", h.Str("NrR")) +
        Tag("datawyst", h.Str("Dwy")) + Tag("SumaWB", Amount(s.wb)) + Tag("SumaWN", Amount(s.wn)) +
        Tag("SumaWZ", Amount(s.wz)) + Tag("SumaIL", VariantToStr(s.il)) + Tag("uwagi", h.Str("Inf")) +
        Tag("wystawil", h.Str("osWy").isEmpty() && Fkontrol ? Fkontrol->GetUserFullName(h.Str("UZ")) : h.Str("osWy")) +
        Tag("islokm", s.lokm ? "T" : "");
    h.Close();
    // RW and PW ignore the requested mode and use purchase prices. As the mode is also the count
    // of originals, printing them without preview gives one original.
    const int mode = typ == "RW" || typ == "PW" ? 1 : priceMode;
    PrepareWarehouseDocument(EnsureFPreview(), lines, header, typ, mode, copies, duplicate, preview != 0);
}

// The preview argument is not used: this entry point always opens the window.
void PrintInternalReceipt(const QString& id, int priceMode, int copies, int duplicate, int) {
    PrintInternalStockDocument(id, priceMode, copies, duplicate, 1);
}

// Reads the transfer's MMM lines and prepares frxMM. Of the sums that LineRecord collects only the
// quantity is passed on, and the prices in the records stay unprinted because the template has no
// cells for them.
void PrintInterWarehouseTransfer(const QString& id, int originals, int copies, int duplicate, int preview) {
    TDataSet h;
    if (!ReadHeader(id, h)) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?" + CancelFilter(h) +
                           " AND Typ = 'MMM' ORDER BY ID",
                   {id}))
        return;
    LineSums s;
    QStringList lines;
    for (; !ds.Eof(); ds.Next()) lines << LineRecord(ds, s, false, false);
    ds.Close();
    // The source warehouse comes from Alias and the target from AlOdb. Their full names are looked
    // up through Fkontrol and stay empty when it does not exist, while the short codes still
    // print.
    const QString mag = h.Str("Alias"), mag2 = h.Str("AlOdb");
    const QString header =
        Tag("typ", h.Str("Typ")) + Tag("mag", mag) + Tag("mag2", mag2) +
        Tag("nmag", Fkontrol ? Fkontrol->GetWarehouseName(mag) : QString()) +
        Tag("nmag2", Fkontrol ? Fkontrol->GetWarehouseName(mag2) : QString()) + Tag("nrrej", h.Str("NrR")) +
        Tag("data", h.Str("Dwy")) + Tag("SumaIL", VariantToStr(s.il)) + Tag("uwagi", h.Str("Inf")) +
        Tag("wystawil", Fkontrol ? Fkontrol->GetUserFullName(h.Str("UZ")) : h.Str("UZ"));
    h.Close();
    PrepareInterWarehouseTransfer(EnsureFPreview(), lines, header, originals, copies, duplicate, preview != 0);
}

// Registers one handler that picks the builder by document kind and always opens the preview, with
// no copies or duplicates asked for. A kind other than MM, RW or PW is treated as a goods issue,
// and the mode has no effect on a transfer. Running it again merely replaces the handler.
void InstallWarehousePrints() {
    PrintBuilders().stockDocument = [](const QString& kind, const QString& id, int mode) {
        if (kind == "MM")
            PrintInterWarehouseTransfer(id, 0, 0, 0, 1);
        else if (kind == "RW" || kind == "PW")
            PrintInternalStockDocument(id, mode, 0, 0, 1);
        else
            PrintGoodsIssue(id, mode, 0, 0, 1);
    };
}

}  // namespace trovela
