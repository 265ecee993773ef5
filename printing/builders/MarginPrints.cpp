/*
 * Sets the sales value of one margin invoice against its acquisition costs and prints the result
 * on a report layout kept in the code as JSON. The builder reads the invoice row first, makes sure
 * the preview window holds the layout, sets the totals as variables on it, and then turns the cost
 * rows into tagged text records that the window merges into pages. Record tags and variable names
 * must match the bracketed names in the layout. The install routine puts the builder into the
 * PrintBuilders() table.
 */
#include "printing/builders/MarginPrints.h"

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

// The bracketed names in the data band (opis, fakt, data, ce) are tags of the line records, while
// those in the title and summary are the variables declared at the top. The column widths 10, 90,
// 40, 22 and 28 add up to 190, the A4 width of 210 less two margins of 10, so widening one column
// means narrowing another and moving the header cells too.
const char kSettlementTemplate[] = R"json({
  "name": "frxRozlVM", "title": "Rozliczenie VAT Marża",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 9 },
  "variables": { "nrRej": "", "proc": "", "wa": "", "ko": "", "ma": "", "va": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 24, "objects": [
      { "type": "text", "name": "Mtyt", "at": [0, 0, 190, 8], "text": "Rozliczenie VAT Marża", "align": "center",
        "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Mnr", "at": [0, 9, 190, 6], "text": "do faktury VAT Marża nr [nrRej]",
        "align": "center", "font": { "size": 11, "bold": true } },
      { "type": "text", "name": "Mspec", "at": [0, 17, 190, 5], "text": "Specyfikacja kosztów nabycia towarów" }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 6, "font": { "size": 8, "bold": true }, "objects": [
      { "type": "text", "name": "Hlp", "at": [0, 0, 10, 6], "text": "Lp.", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hopis", "at": [10, 0, 90, 6], "text": "Opis kosztu", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hfakt", "at": [100, 0, 40, 6], "text": "Faktura", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hdata", "at": [140, 0, 22, 6], "text": "Z dnia", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Hce", "at": [162, 0, 28, 6], "text": "Wartość brutto", "align": "right",
        "fill": "#F3F3F3", "frame": "all" }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Dlp", "at": [0, 0, 10, 5], "text": "[Line#]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dopis", "at": [10, 0, 90, 5], "text": "[opis]", "markup": true, "stretch": true, "frame": "all" },
      { "type": "text", "name": "Dfakt", "at": [100, 0, 40, 5], "text": "[fakt]", "markup": true, "frame": "all", "fitBand": true },
      { "type": "text", "name": "Ddata", "at": [140, 0, 22, 5], "text": "[data]", "markup": true, "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dce", "at": [162, 0, 28, 5], "text": "[ce]", "align": "right", "frame": "all", "fitBand": true }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 32, "objects": [
      { "type": "text", "name": "Lwa", "at": [90, 2, 72, 5], "text": "Wartość sprzedaży", "align": "right" },
      { "type": "text", "name": "Mwa", "at": [162, 2, 28, 5], "text": "[wa]", "align": "right" },
      { "type": "text", "name": "Lko", "at": [90, 7, 72, 5], "text": "Wartość nabycia", "align": "right" },
      { "type": "text", "name": "Mko", "at": [162, 7, 28, 5], "text": "[ko]", "align": "right" },
      { "type": "text", "name": "Lma", "at": [90, 12, 72, 5], "text": "Marża", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Mma", "at": [162, 12, 28, 5], "text": "[ma]", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Lva", "at": [90, 17, 72, 5], "text": "Podatek VAT ([proc])", "align": "right" },
      { "type": "text", "name": "Mva", "at": [162, 17, 28, 5], "text": "[va]", "align": "right" }
    ] }
  ]
})json";

// Parses the JSON just when the window has no such layout yet. The parsed report is moved into the
// window, so the pointer is asked for again instead of being taken from the emptied local. A null
// result means that the text could not be read, and the caller then shows the notice.
report::TReport* EnsureTemplate(TFPreview& p) {
    if (report::TReport* t = p.Template("frxRozlVM")) return t;
    auto r = report::ReadTemplate(QByteArray(kSettlementTemplate), nullptr);
    if (!r) return nullptr;
    p.SetTemplate("frxRozlVM", std::move(*r));
    return p.Template("frxRozlVM");
}

// A stored value for a record: it prints exactly as stored and cannot close a tag.
QString Esc(const QString& v) { return report::EscapeMarkup(v); }

}  // namespace

void PrintMarginSettlementDoc(const QString& id, int preview) {
    PrintKind = "PRINT";
    TDataSet h;
    // A failed query and a missing row end in the same notice; Eof is asked only after a
    // successful open.
    if (!OpenQuery(h, "SELECT * FROM " + Tab("faktury") + " WHERE ID = ?",
                   {id}) ||
        h.Eof()) {
        ShowNotice("Nie znaleziono dokumentu");
        return;
    }
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p);
    if (!t) {
        ShowNotice(NoPrintoutNotice("frxRozlVM"));
        return;
    }
    // Both amounts are rounded before the subtraction, so the printed margin is the difference of
    // the two printed values: 1230.00 less 1000.00 gives 230.00. The second rounding removes the
    // binary remainder a subtraction of doubles can leave.
    const double wa = VariantRound2(h.Field("Wart")), ko = VariantRound2(h.Field("KoszVM"));
    const double ma = RoundTo(2, wa - ko);
    // The tax is the invoice's own; a margin that is not above zero carries no tax.
    const double va = ma > 0 ? VariantRound2(h.Field("Przedp")) : 0.0;
    // Kept in a local because the number is needed again after the invoice's data set is closed.
    const QString number = h.Str("NrR");
    t->SetVariable("nrRej", number);
    t->SetVariable("proc", h.Str("Drozl"));
    t->SetVariable("wa", FormatAmount(wa));
    t->SetVariable("ko", FormatAmount(ko));
    t->SetVariable("ma", FormatAmount(ma));
    t->SetVariable("va", FormatAmount(va));
    h.Close();

    // These lines are a listing and are not added up here: the purchase total in the summary comes
    // from the invoice's KoszVM. Cancelled rows (Anul equal to T) are left out. The three text
    // fields are escaped because their cells interpret markup, while the amount is formatted by
    // the code.
    QStringList lines;
    TDataSet ds;
    if (OpenQuery(ds, "SELECT * FROM " + Tab("ewid") +
                          " WHERE IDzzs = ? AND Anul <> 'T' ORDER BY IDe",
                  {id})) {
        for (; !ds.Eof(); ds.Next())
            lines << MakeTag(Esc(ds.Str("Opis")), "opis") + MakeTag(Esc(ds.Str("Fakt")), "fakt") +
                         MakeTag(Esc(ds.Str("Data")), "data") +
                         MakeTag(FormatAmount(VariantRound2(ds.Field("Ce"))), "ce");
    }
    // The window builds the data band from these records, so they must be in place before
    // PrepareReport.
    p.DocumentNumber = number;
    p.LineRecords = lines;
    p.SummaryRecords.clear();
    if (!p.PrepareReport("frxRozlVM")) {
        ShowNotice(NoPrintoutNotice("frxRozlVM"));
        return;
    }
    // The pages are prepared by now, and clearing the list keeps this invoice's lines out of the
    // next printout made in the same window.
    p.LineRecords.clear();
    if (preview == 1)
        p.ShowWithoutWaiting();
    else
        p.PrintDocument(1, 0, 0, 0, false);
}

void InstallMarginPrints() {
    PrintBuilders().marginSettlement = [](const QString& id, int preview) {
        PrintMarginSettlementDoc(id, preview);
    };
}

}  // namespace trovela
