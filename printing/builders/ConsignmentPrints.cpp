/*
 * Builds and shows the printed consignment agreement. PrintConsignmentAgreementDoc reads the
 * contract row, fills the named objects and variables of a report kept in the preview, turns each
 * goods line into a tagged record while adding up the totals, and hands the records over just
 * before the report is prepared. The report is parsed from the built-in JSON on first use and then
 * kept, so values from one printout stay in it until the next one overwrites them.
 * InstallConsignmentPrints connects the builder to PrintBuilders().
 */
#include "printing/builders/ConsignmentPrints.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/ReportBlocks.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/Markup.h"
#include "printing/report/TemplateFile.h"
#include "warehouse/Consignment.h"

namespace trovela {

namespace {

// The code finds objects by the names used here and the line records supply the bracketed fields,
// so a rename must be made in both places. The column widths add up to the printable width:
// 8+66+14+10+18+18+16+18+22 = 190 mm, which is A4's 210 less two 10 mm margins. The header and
// data bands repeat the same offsets and must be moved together. A value put into an object with
// "markup" has to be escaped first.
const char kAgreementTemplate[] = R"json({
  "name": "frxUmKom", "title": "Umowa komisowa",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 8 },
  "variables": { "wyst": "", "Suma": "", "SU": "", "SV": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 64, "stretch": true, "objects": [
      { "type": "picture", "name": "Plogo", "at": [0, 0, 50, 16], "visible": false },
      { "type": "text", "name": "Mnazw", "at": [0, 0, 95, 32], "markup": true, "stretch": true, "font": { "size": 9 } },
      { "type": "text", "name": "Mdata", "at": [100, 0, 90, 5], "align": "right" },
      { "type": "text", "name": "Mtyt", "at": [100, 8, 90, 8], "text": "Umowa komisowa", "align": "center",
        "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Mnr", "at": [100, 16, 90, 7], "align": "center", "font": { "size": 12, "bold": true } },
      { "type": "text", "name": "Lkomi", "at": [100, 26, 90, 5], "text": "Komitent",
        "font": { "size": 9, "bold": true, "underline": true } },
      { "type": "text", "name": "komi", "at": [100, 31, 90, 28], "markup": true, "stretch": true, "font": { "size": 9 } }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 16, "font": { "size": 7, "bold": true }, "objects": [
      { "type": "text", "name": "Lpage", "at": [120, 0, 70, 4], "align": "right",
        "text": "Strona [Page#] z [TotalPages#]", "font": { "bold": false } },
      { "type": "text", "name": "Lprzyj", "at": [0, 1, 100, 5], "text": "Przyjęto do sprzedaży :",
        "font": { "size": 9 } },
      { "type": "text", "name": "Hlp", "at": [0, 6, 8, 10], "text": "Lp.", "align": "center", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hnazw", "at": [8, 6, 66, 10], "text": "Nazwa", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hil", "at": [74, 6, 14, 10], "text": "Ilość", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hjm", "at": [88, 6, 10, 10], "text": "J.M.", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hcen", "at": [98, 6, 18, 10], "text": "Cena", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hwart", "at": [116, 6, 18, 10], "text": "Wartość", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hpprow", "at": [134, 6, 16, 10], "text": "Prowizja%", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hprow", "at": [150, 6, 18, 10], "text": "Prowizja", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hwk", "at": [168, 6, 22, 10], "text": "Wartość\rdla komitenta", "align": "right", "fill": "#F3F3F3", "frame": "all" }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Dlp", "at": [0, 0, 8, 5], "text": "[Line#]", "align": "center", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dnazw", "at": [8, 0, 66, 5], "text": "[nazw]", "markup": true, "stretch": true, "frame": "all" },
      { "type": "text", "name": "Dil", "at": [74, 0, 14, 5], "text": "[il]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Djm", "at": [88, 0, 10, 5], "text": "[jm]", "markup": true, "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dcen", "at": [98, 0, 18, 5], "text": "[cen]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dwart", "at": [116, 0, 18, 5], "text": "[wart]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dpprow", "at": [134, 0, 16, 5], "text": "[pprow]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dprow", "at": [150, 0, 18, 5], "text": "[prow]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dwk", "at": [168, 0, 22, 5], "text": "[wk]", "align": "right", "frame": "all", "fitBand": true }
    ] },
    { "kind": "footer", "name": "Footer1", "height": 17, "objects": [
      { "type": "text", "name": "Lsuma", "at": [116, 1, 52, 5], "text": "Razem ", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Msuma", "at": [168, 1, 22, 5], "text": "[Suma]", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Lsv", "at": [116, 6, 52, 5], "text": "VAT zawarty w prowizji", "align": "right" },
      { "type": "text", "name": "Msv", "at": [168, 6, 22, 5], "text": "[SV]", "align": "right" },
      { "type": "text", "name": "Lsu", "at": [116, 11, 52, 5], "text": "Należność dla komitenta", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Msu", "at": [168, 11, 22, 5], "text": "[SU]", "align": "right", "font": { "bold": true } }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 45, "stretch": true, "objects": [
      { "type": "text", "name": "Mtx", "at": [0, 2, 190, 20], "stretch": true },
      { "type": "text", "name": "Lwyst", "at": [110, 30, 80, 5], "markup": true, "text": "<b>[wyst]</b>", "align": "center" },
      { "type": "text", "name": "Lkms", "at": [110, 36, 80, 5], "text": "Podpis komisanta", "align": "center", "frame": "top" },
      { "type": "text", "name": "Lkom", "at": [0, 36, 80, 5], "text": "Podpis komitenta", "align": "center", "frame": "top" }
    ] },
    { "kind": "pageFooter", "name": "PageFooter1", "height": 6, "objects": [
      { "type": "text", "name": "Lpokw", "at": [0, 0, 190, 5],
        "text": "  Pokwitowanie zwrotu towaru w dniu ....................... o łącznej wartości................................otrzymałem.......................................... " }
    ] }
  ]
})json";

// Returns the preview's stored template if there is one; otherwise parses the JSON, moves the
// result into the preview and looks it up again, so the pointer handed out belongs to the preview.
// JSON that does not parse gives nullptr, and the caller then stops.
report::TReport* EnsureTemplate(TFPreview& p) {
    if (report::TReport* t = p.Template("frxUmKom")) return t;
    auto r = report::ReadTemplate(QByteArray(kAgreementTemplate), nullptr);
    if (!r) return nullptr;
    p.SetTemplate("frxUmKom", std::move(*r));
    return p.Template("frxUmKom");
}

// Looks in every band because the caller does not know which one holds the object. A name that no
// band has is passed over silently, so a misspelt name shows up as an unfilled field and not as an
// error.
void SetText(report::TReport& r, const QString& name, const QString& text) {
    for (auto& band : r.bands)
        if (auto* o = band.Find(name)) o->text = text;
}

// A value for a markup memo or a record: it prints exactly as stored and cannot close a tag.
QString Esc(const QString& v) { return report::EscapeMarkup(v); }

// A null field gives an empty string, so its token disappears from the clause.
QString NumberText(const QVariant& v) {
    if (v.isNull()) return {};
    return VariantToStr(QVariant(VariantToFloat(v)));
}

}  // namespace

// Works on a copy, one token after another, so a value inserted early is searched again for the
// later tokens; the numbers passed by the printout contain none. With czas "30", clause 2 reads
// "na okres 30 dni". A text without tokens comes back unchanged.
QString FillConsignmentTerms(const QString& text, const QString& kwyc, const QString& czas,
                             const QString& pdni, const QString& pmax, const QString& ppro) {
    QString t = text;
    t.replace("<KWYC>", kwyc, Qt::CaseInsensitive);
    t.replace("<CZAS>", czas, Qt::CaseInsensitive);
    t.replace("<PDNI>", pdni, Qt::CaseInsensitive);
    t.replace("<PMAX>", pmax, Qt::CaseInsensitive);
    t.replace("<PPRO>", ppro, Qt::CaseInsensitive);
    return t;
}

// Fills the heading first, then reads the goods, then sets the totals and prepares the report.
// Every early return comes before ShowPreview, so a contract that cannot be read completely is not
// shown.
void PrintConsignmentAgreementDoc(const QString& id) {
    TDataSet h;
    if (!OpenQuery(h, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id}) || h.Eof()) return;
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p);
    if (!t) return;
    auto& r = *t;
    PrintKind = "PRINT";
    SetText(r, "Mnazw", p.BuildSellerHeader(QString(), QString()));
    p.DocumentNumber = h.Str("NrR");
    // The bold part covers both name lines and is closed after the second, whether or not there is
    // one. Each field is escaped separately, because "komi" is a markup memo and the line breaks
    // added here must keep working as markup.
    QString komi = "<b>" + Esc(h.Str("Nazw"));
    if (!h.Str("Nazw2").isEmpty()) komi += "<br>" + Esc(h.Str("Nazw2"));
    komi += "</b><br>";
    if (!h.Str("Ulic").isEmpty()) komi += Esc(h.Str("Ulic")) + "<br>";
    komi += Esc(h.Str("KodP")) + ", " + Esc(h.Str("Mias"));
    SetText(r, "komi", komi);
    SetText(r, "Mdata", p.IssuePlace() + " " + StoredDateToText(h.Str("Dwy"), "."));
    SetText(r, "Mnr", h.Str("NrR"));
    {
        // Takes the first uncancelled default row by ID. The text goes into the shared
        // ConsignmentTermsText, so it remains the default for later printouts; when no row is
        // found, the current value stays.
        TDataSet d;
        if (OpenQuery(d, "SELECT Nazw4 FROM " + Tab("defs") +
                             " WHERE Pole = 'TEKST.UKTX' AND Anul <> 'T' AND Nazw = 'T' ORDER BY ID") &&
            !d.Eof())
            ConsignmentTermsText = d.Str("Nazw4");
    }
    // The agreement's own text wins over the firm's default.
    const QString own = h.Str("Notk");
    // The five values are all strings, so the compiler would not notice a swap: N1 fills KWYC, N2
    // CZAS, N3 PDNI, N4 PMAX and V1 PPRO. "Mtx" is not a markup memo, which is why the text goes
    // in unescaped.
    SetText(r, "Mtx", FillConsignmentTerms(own.isEmpty() ? ConsignmentTermsText : own,
                                           NumberText(h.Field("N1")), NumberText(h.Field("N2")),
                                           NumberText(h.Field("N3")), NumberText(h.Field("N4")),
                                           NumberText(h.Field("V1"))));
    // Escaped because the signature memo wraps this variable in bold markup.
    r.SetVariable("wyst", Esc(h.Str("osWy")));
    // Copied out before the contract's data set is closed, as the goods query below still needs
    // it.
    const QString docId = h.Str("ID");
    h.Close();

    // Lines and sums are collected in local variables, and the preview gets them after the whole
    // read has succeeded; a failed read leaves its record list untouched.
    QStringList lines;
    double consignor = 0, commission = 0;
    TDataSet ds;
    // The contract's live goods, read as its window reads them.
    const TListQuery items = ContractItemsQuery(docId, "*");
    if (!OpenQuery(ds, items.sql, items.params)) {
        ShowNotice(LastExecError);
        return;
    }
    for (; !ds.Eof(); ds.Next()) {
        // Prices are rounded to two places and the quantity to three before multiplying, so the
        // values follow from the figures that go into the record.
        const double cb = VariantRound2(ds.Field("CB1")), czb = VariantRound2(ds.Field("CzB"));
        const double il = VariantRound3(ds.Field("PZ"));
        // The line's value is split between the two parties. With a selling price cb of 120, a
        // consignor's price czb of 100 and a quantity of 3, the consignor is due 300, the
        // commission is 60 and the full value is 360.
        const double wk = RoundTo(2, czb * il), prow = RoundTo(2, (cb - czb) * il);
        // Rounding after each addition keeps binary fractions from building up over a long list.
        consignor = RoundTo(2, consignor + wk);
        commission = RoundTo(2, commission + prow);
        // The name under the code in bold, the commission with its percent sign.
        const QString kod = ds.Str("Kod");
        // The carriage return puts the name on its own line under the code. Without a code the
        // record starts directly with the name, so no blank bold line is printed.
        const QString nazw = (kod.isEmpty() ? QString() : "<b>" + Esc(kod) + "</b>\r") + Esc(ds.Str("Nazw"));
        // MakeTag takes the value first and the field name second. Code, name and unit are escaped
        // because their columns are markup memos or feed one; the formatted numbers go in as they
        // are.
        lines << MakeTag(nazw, "nazw") + MakeTag(Esc(ds.Str("JM")), "jm") +
                     MakeTag(Esc(kod), "kod") + MakeTag(FormatQuantity(il), "il") +
                     MakeTag(FormatAmount(cb), "cen") +
                     MakeTag(FormatGrouped0(ds.Field("na1")) + "%", "pprow") +
                     MakeTag(VariantToSqlNumber(ds.Field("Vat")), "vat") +
                     MakeTag(FormatAmount(RoundTo(2, cb * il)), "wart") +
                     MakeTag(FormatAmount(wk), "wk") + MakeTag(FormatAmount(prow), "prow");
    }
    // The goods read only in part would print as the whole contract, its sums short.
    if (ds.Failed()) {
        ShowNotice(LastExecError);
        return;
    }
    // The logo, when the firm has one, above the seller's block.
    LoadReportPicture(r, "Plogo", p.PrintSettings());
    // The logo is 16 mm high, so the seller's block starts at 17 mm when it is visible. The
    // position is set back to 0 otherwise, since the stored template may still hold the 17 from an
    // earlier printout.
    for (auto& band : r.bands) {
        auto* logo = band.Find("Plogo");
        auto* seller = band.Find("Mnazw");
        if (logo && seller) seller->top = logo->visible ? 17 : 0;
    }
    // "Suma" stands under the last column, which holds the consignor's values, so it is the same
    // amount as the sum due to the consignor. The variables must be set before PrepareReport lays
    // out the footer.
    r.SetVariable("Suma", FormatAmount(consignor));
    r.SetVariable("SU", FormatAmount(consignor));
    r.SetVariable("SV", FormatAmount(RoundTo(2, VatRateBasic / 100.0 * commission)));
    p.LineRecords = lines;
    // Clears what another printout may have left in the preview; this report has no summary
    // records of its own.
    p.SummaryRecords.clear();
    if (!p.PrepareReport("frxUmKom")) return;
    p.ShowPreview();
}

void InstallConsignmentPrints() {
    PrintBuilders().consignmentAgreement = [](const QString& id) { PrintConsignmentAgreementDoc(id); };
}

}  // namespace trovela
