/*
 * Prints the papers of receivables: the two-part compensation, the payment demand, the interest
 * note, the monthly tax ledger and the accounting note. Each print gets the shared preview object,
 * makes sure its JSON template is loaded there, writes the memo texts and variables, hands the
 * table rows over as tagged strings in LineRecords, and ends in Finish, which prepares the report
 * and then previews or prints it. The rows must be in LineRecords before Finish runs. Templates
 * stay in the preview between prints, so whatever varies has to be written on each print.
 * InstallReceivablePrints connects the five prints to PrintBuilders().
 */
#include "printing/builders/ReceivablePrints.h"

#include <QDate>
#include <QLocale>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/MonthSql.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/Words.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/TemplateFile.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The four columns are 70 + 36 + 40 + 40 = 186 mm, the A4 width of 210 less two margins of 12. The
// heading cells start at 85 and are 7 high, so they end exactly at the band height of 92 and touch
// the first data row; change these numbers together. The bracketed names in the data band are the
// tags PrintCompensationNow writes into each row.
const char* kCompensationTemplate = R"json({
  "name": "frxKompensata", "title": "Kompensata",
  "page": { "size": "A4", "orientation": "portrait", "margins": [12, 10, 12, 10] },
  "font": { "family": "Arial", "size": 9 },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 92, "objects": [
      { "type": "picture", "name": "Plogo", "at": [0, 0, 40, 15] },
      { "type": "text", "name": "LNag", "at": [0, 16, 186, 8], "align": "center", "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Lnrk", "at": [0, 25, 40, 5], "text": "Nr kompensaty:" },
      { "type": "text", "name": "Mnr", "at": [40, 25, 60, 5], "font": { "bold": true } },
      { "type": "text", "name": "Ldk", "at": [110, 25, 30, 5], "text": "Z dnia:" },
      { "type": "text", "name": "Mdata", "at": [140, 25, 46, 5], "font": { "bold": true } },
      { "type": "text", "name": "Lnad", "at": [0, 32, 90, 5], "text": "Nadawca", "font": { "bold": true } },
      { "type": "text", "name": "Mnad", "at": [0, 37, 90, 28], "markup": true, "frame": "all" },
      { "type": "text", "name": "Lodb", "at": [96, 32, 90, 5], "text": "Odbiorca", "font": { "bold": true } },
      { "type": "text", "name": "Modb", "at": [96, 37, 90, 28], "markup": true, "frame": "all" },
      { "type": "text", "name": "Mi", "at": [0, 68, 186, 10], "markup": true },
      { "type": "text", "name": "Hfak", "at": [0, 85, 70, 7], "text": "Dokument", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Hzd", "at": [70, 85, 36, 7], "text": "Z dnia", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Hnal", "at": [106, 85, 40, 7], "text": "Należności", "align": "right", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Hzob", "at": [146, 85, 40, 7], "text": "Zobowiązania", "align": "right", "frame": "all", "font": { "bold": true } }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 6, "objects": [
      { "type": "text", "name": "Dfak", "at": [0, 0, 70, 6], "text": "[fak]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dzd", "at": [70, 0, 36, 6], "text": "[zdnia]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dnal", "at": [106, 0, 40, 6], "text": "[nal]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dzob", "at": [146, 0, 40, 6], "text": "[zob]", "align": "right", "frame": "all", "fitBand": true }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 60, "objects": [
      { "type": "text", "name": "Lw", "at": [0, 3, 60, 6], "text": "Wartość kompensaty:", "font": { "bold": true } },
      { "type": "text", "name": "Mw", "at": [60, 3, 50, 6], "font": { "bold": true } },
      { "type": "text", "name": "Lslo", "at": [0, 10, 20, 6], "text": "Słownie:" },
      { "type": "text", "name": "Mslo", "at": [20, 10, 166, 6] },
      { "type": "text", "name": "LPot", "at": [0, 20, 186, 12], "text": "Prosimy o zaksięgowanie kompensaty i odesłanie potwierdzonego odcinka B." },
      { "type": "text", "name": "Lpodp1", "at": [0, 48, 70, 5], "text": "Podpis i pieczęć wystawcy", "align": "center", "frame": "top" },
      { "type": "text", "name": "Lpodp2", "at": [116, 48, 70, 5], "text": "Podpis i pieczęć odbiorcy", "align": "center", "frame": "top" }
    ] },
    { "kind": "pageFooter", "name": "PageFooter1", "height": 14, "objects": [
      { "type": "text", "name": "Lstopka", "at": [0, 0, 186, 10], "text": "[stopka1] [stopka2] [stopka3] [stopka4] [stopka5]" }
    ] }
  ]
})json";

// The demand letter and the interest note share their layout; @INTEREST is the interest
// summary of the demand (hidden without interest), @NOTE the note's own summary line.
QString LetterTemplate(bool note) {
    // Both variants of the interest summary go in at the one marker @SUMMARY. It stands right
    // after the closing brace of Mkw with no comma before it, so the inserted text has to bring
    // its own. The data band expects rows with the tags nrfak, zdnia, tpl, dni, wart, dozap and
    // ods.
    QString t = R"json({
  "name": "@NAME", "title": "@TITLE",
  "page": { "size": "A4", "orientation": "portrait", "margins": [12, 10, 12, 10] },
  "font": { "family": "Arial", "size": 9 },
  "variables": { "NRR": "", "DNIA": "", "KWOTA": "", "WODS": "", "BANKNAZW": "", "BANKNR": "", "WAL": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 48, "objects": [
      { "type": "text", "name": "Msprzedawca", "at": [0, 0, 100, 28], "markup": true },
      { "type": "text", "name": "Mdn", "at": [110, 0, 76, 5], "text": "dnia : <B>[DNIA]</B>", "markup": true, "align": "right" },
      { "type": "text", "name": "Lnag", "at": [0, 30, 186, 8], "text": "@TITLE", "align": "center", "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Lnr", "at": [0, 39, 186, 6], "text": "Nr [NRR]", "align": "center", "font": { "bold": true } }
    ] },
    { "kind": "header", "name": "Header1", "height": 40, "objects": [
      { "type": "text", "name": "Memo1", "at": [0, 0, 100, 5], "text": "Wzywamy firmę", "font": { "bold": true } },
      { "type": "text", "name": "Mkogo", "at": [0, 6, 100, 18] },
      { "type": "text", "name": "Ladrdo", "at": [110, 6, 76, 18], "markup": true },
      { "type": "text", "name": "Mfakt", "at": [0, 26, 186, 5], "text": "Do zapłaty następujących faktur:" },
      { "type": "text", "name": "Mnrf", "at": [0, 32, 36, 8], "text": "Nr faktury", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Mzdn", "at": [36, 32, 24, 8], "text": "z dnia", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Mtpl", "at": [60, 32, 24, 8], "text": "termin zapłaty", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Mdni", "at": [84, 32, 18, 8], "text": "zwłoka (dni)", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Mwa", "at": [102, 32, 28, 8], "text": "Wartość", "align": "right", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Mdozap", "at": [130, 32, 28, 8], "text": "Do zapłaty", "align": "right", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Mod", "at": [158, 32, 28, 8], "text": "Wyliczone odsetki", "align": "right", "frame": "all", "font": { "bold": true } }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 6, "objects": [
      { "type": "text", "name": "Dnrf", "at": [0, 0, 36, 6], "text": "[nrfak]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dzdn", "at": [36, 0, 24, 6], "text": "[zdnia]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dtpl", "at": [60, 0, 24, 6], "text": "[tpl]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Ddni", "at": [84, 0, 18, 6], "text": "[dni]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dwa", "at": [102, 0, 28, 6], "text": "[wart]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Ddozap", "at": [130, 0, 28, 6], "text": "[dozap]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dod", "at": [158, 0, 28, 6], "text": "[ods]", "align": "right", "frame": "all", "fitBand": true }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 74, "objects": [
      { "type": "text", "name": "Memo4", "at": [60, 2, 60, 6], "text": "na łączną kwotę:", "align": "right" },
      { "type": "text", "name": "Mkw", "at": [120, 2, 66, 6], "text": "[KWOTA] [WAL]", "font": { "bold": true } }@SUMMARY,
      { "type": "text", "name": "M1", "at": [0, 24, 186, 14], "markup": true },
      { "type": "text", "name": "M2", "at": [0, 40, 186, 16], "markup": true },
      { "type": "text", "name": "Lbank", "at": [0, 58, 186, 5], "text": "[BANKNAZW]" },
      { "type": "text", "name": "Lbanknr", "at": [0, 63, 186, 5], "text": "[BANKNR]", "font": { "bold": true } }
    ] },
    { "kind": "pageFooter", "name": "PageFooter1", "height": 14, "objects": [
      { "type": "text", "name": "Lstopka", "at": [0, 0, 150, 10], "text": "[stopka1] [stopka2] [stopka3] [stopka4] [stopka5]" },
      { "type": "text", "name": "Memo39", "at": [150, 0, 36, 5], "text": "Strona [Page#] z [TotalPages#]", "align": "right" }
    ] }
  ]
})json";
    // Starts with the comma that separates it from Mkw; without it the JSON would not parse. Mkwod
    // has no text here because PrintLetter computes the total of the amount and the interest.
    const QString demandSummary = R"json(,
      { "type": "text", "name": "Lods", "at": [60, 8, 60, 6], "text": "Odsetki:", "align": "right" },
      { "type": "text", "name": "Mods", "at": [120, 8, 66, 6], "text": "[WODS] [WAL]" },
      { "type": "text", "name": "Lkwod", "at": [60, 14, 60, 6], "text": " Razem :", "align": "right" },
      { "type": "text", "name": "Mkwod", "at": [120, 14, 66, 6], "font": { "bold": true } })json";
    // Has no Lkwod or Mkwod, which is why PrintLetter touches those two objects only when it
    // prints a demand.
    const QString noteSummary = R"json(,
      { "type": "text", "name": "Lods", "at": [60, 8, 60, 6], "text": "wyliczone odsetki:", "align": "right" },
      { "type": "text", "name": "Mods", "at": [120, 8, 66, 6], "text": "[WODS] [WAL]", "font": { "bold": true } })json";
    // These names must stay equal to the ones PrintLetter uses to look up and prepare the
    // template.
    t.replace("@NAME", note ? "frxNoOds" : "frxWezw");
    // @TITLE occurs twice, as the report title and as the text of Lnag, and replace() changes
    // both. For a demand PrintLetter later overwrites Lnag, so this text stays visible only on the
    // note.
    t.replace("@TITLE", note ? "Nota odsetkowa" : "Wezwanie do zapłaty");
    t.replace("@SUMMARY", note ? noteSummary : demandSummary);
    return t;
}

// The markers @HEAD, @DATA and @SUM stand for the column objects that LedgerTemplate generates.
// Lraz is 137 mm wide because the six text columns before the first amount take 8 + 20 + 20 + 30 +
// 30 + 29 = 137; a change to those widths must be repeated here, or the sums no longer stand under
// their columns.
const char* kLedgerTemplate = R"json({
  "name": "frxKPIR", "title": "Podatkowa księga przychodów i rozchodów",
  "page": { "size": "A4", "orientation": "landscape", "margins": [8, 8, 8, 8] },
  "font": { "family": "Arial", "size": 6 },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 22, "objects": [
      { "type": "text", "name": "Msprz", "at": [0, 0, 90, 16] },
      { "type": "text", "name": "Ltyt", "at": [90, 0, 191, 8], "text": "Podatkowa księga przychodów i rozchodów", "align": "center", "font": { "size": 11, "bold": true } }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 10, "font": { "bold": true }, "objects": [
      @HEAD
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 6, "stretch": true, "objects": [
      @DATA
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 7, "font": { "bold": true }, "objects": [
      { "type": "text", "name": "Lraz", "at": [0, 0, 137, 6], "text": "Razem", "align": "right", "frame": "all" },
      @SUM
    ] }
  ]
})json";

// Builds the heading, data and sum cells of the sixteen columns from one table of widths, so the
// three bands line up. The widths add up to 281 mm, the landscape A4 width of 297 less two margins
// of 8.
QString LedgerTemplate() {
    // Column widths of the sixteen ledger columns, mm.
    static const int w[16] = {8, 20, 20, 30, 30, 29, 15, 15, 15, 15, 15, 15, 15, 15, 12, 12};
    // Index i is the heading of the cell named H(i+1) and of the row tag s(i+1), so this order has
    // to match the order of the values in PrintTaxLedgerNow.
    static const char* head[16] = {"Lp.", "Data", "Nr dowodu", "Kontrahent", "Adres", "Opis zdarzenia",
                                   "Sprzedaż", "Pozostałe", "Razem przychód", "Zakup towarów",
                                   "Koszty uboczne", "Wynagrodzenia", "Pozostałe wydatki",
                                   "Razem wydatki", "15", "Uwagi"};
    // x is the left edge of the current column, the sum of the widths before it.
    QStringList h, d, sums;
    int x = 0;
    for (int i = 0; i < 16; ++i) {
        // Only %1 and %2 are filled here; %3 stays open for the height, which differs by band. For
        // i = 6 this gives "[137, 0, 15, %3]", and at.arg(10) then makes "[137, 0, 15, 10]" for
        // the heading, at.arg(6) "[137, 0, 15, 6]" for data and sums.
        const QString at = QString("[%1, 0, %2, %3]").arg(x).arg(w[i]);
        // Indexes 6 to 14 are the nine amount columns, s7 to s15. PrintTaxLedgerNow uses the same
        // bounds to format and to sum, so both places have to change together.
        const bool amount = i >= 6 && i <= 14;
        const QString align = amount ? R"(, "align": "right")" : "";
        h << QString(R"({ "type": "text", "name": "H%1", "at": %2, "text": "%3", "frame": "all", "fitBand": true })")
                 .arg(i + 1).arg(at.arg(10)).arg(head[i]);
        // %1 appears twice and one arg() fills both, which ties the object D7 to the tag s7. %3 is
        // either empty or a whole align property with its leading comma, so the JSON stays valid
        // in both cases.
        d << QString(R"({ "type": "text", "name": "D%1", "at": %2, "text": "[s%1]"%3, "frame": "all", "fitBand": true })")
                 .arg(i + 1).arg(at.arg(6)).arg(align);
        // Sum cells exist only for amounts and carry no text; their names run from M7 to M15 and
        // PrintTaxLedgerNow fills them by name.
        if (amount)
            sums << QString(R"({ "type": "text", "name": "M%1", "at": %2, "align": "right", "frame": "all" })")
                        .arg(i + 1).arg(at.arg(6));
        x += w[i];
    }
    // The marker stands alone between the brackets of each object list, except @SUM, which follows
    // Lraz and its comma. The joined lists therefore must not start or end with a comma, which
    // join() ensures.
    QString t = kLedgerTemplate;
    t.replace("@HEAD", h.join(",\n      "));
    t.replace("@DATA", d.join(",\n      "));
    t.replace("@SUM", sums.join(",\n      "));
    return t;
}

// The note has no data band: everything sits in the title band at fixed places, and the values are
// written straight into the memos. Only Mnad and Modb have markup switched on, so tags such as <B>
// belong in those two.
const char* kNoteTemplate = R"json({
  "name": "frxNK", "title": "Nota Księgowa",
  "page": { "size": "A4", "orientation": "portrait", "margins": [12, 10, 12, 10] },
  "font": { "family": "Arial", "size": 9 },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 150, "objects": [
      { "type": "text", "name": "Mdataz", "at": [110, 0, 40, 5], "align": "right" },
      { "type": "text", "name": "Mdata", "at": [150, 0, 36, 5] },
      { "type": "text", "name": "Lnag", "at": [0, 8, 186, 8], "text": "Nota Księgowa", "align": "center", "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Mnr", "at": [0, 17, 186, 6], "align": "center", "font": { "bold": true } },
      { "type": "text", "name": "Mory", "at": [0, 24, 186, 5], "align": "center" },
      { "type": "text", "name": "Lwys", "at": [0, 32, 90, 5], "text": "Wystawca", "font": { "bold": true } },
      { "type": "text", "name": "Mnad", "at": [0, 37, 90, 28], "markup": true, "frame": "all" },
      { "type": "text", "name": "Ladr", "at": [96, 32, 90, 5], "text": "Adresat", "font": { "bold": true } },
      { "type": "text", "name": "Modb", "at": [96, 37, 90, 28], "markup": true, "frame": "all" },
      { "type": "text", "name": "Ltre", "at": [0, 70, 186, 5], "text": "Treść", "font": { "bold": true } },
      { "type": "text", "name": "Mtre", "at": [0, 75, 186, 30], "frame": "all" },
      { "type": "text", "name": "Mo", "at": [0, 108, 60, 6], "frame": "all" },
      { "type": "text", "name": "Mobc", "at": [60, 108, 40, 6], "align": "right", "frame": "all" },
      { "type": "text", "name": "Mu", "at": [100, 108, 46, 6], "frame": "all" },
      { "type": "text", "name": "Muzn", "at": [146, 108, 40, 6], "align": "right", "frame": "all" },
      { "type": "text", "name": "Lslo", "at": [0, 116, 20, 6], "text": "Słownie:" },
      { "type": "text", "name": "Mslo", "at": [20, 116, 166, 6] },
      { "type": "text", "name": "Ltp", "at": [0, 124, 40, 6], "text": "Termin płatności:" },
      { "type": "text", "name": "Mtp", "at": [40, 124, 146, 6] },
      { "type": "text", "name": "Lkb", "at": [0, 131, 40, 6], "text": "Konto:" },
      { "type": "text", "name": "Mkb", "at": [40, 131, 146, 6] }
    ] },
    { "kind": "pageFooter", "name": "PageFooter1", "height": 14, "objects": [
      { "type": "text", "name": "Lstopka", "at": [0, 0, 186, 10], "text": "[stopka1] [stopka2] [stopka3] [stopka4] [stopka5]" }
    ] }
  ]
})json";

// Returns the template kept in the preview under this name and parses the JSON only when there is
// none yet. A template found there may still hold texts and visibility from an earlier print, so
// callers overwrite what depends on the document. The pointer belongs to the preview and must not
// be deleted; nullptr means the JSON could not be read and the user has already been told.
report::TReport* EnsureTemplate(TFPreview& p, const QString& name, const QString& json) {
    if (report::TReport* t = p.Template(name)) return t;
    QString error;
    auto r = report::ReadTemplate(json.toUtf8(), &error);
    if (!r) {
        ShowNotice(error);
        return nullptr;
    }
    p.SetTemplate(name, std::move(*r));
    // Looked up again because r has been moved from; the caller needs the copy the preview holds,
    // as that is the one PrepareReport works on.
    return p.Template(name);
}

// The last step of each print here. With preview set the three counts are ignored. Otherwise it
// prints only when none of them is negative and at least one is above zero: 1, 1, 0 prints, while
// 0, 0, 0 or 2, -1, 0 sends nothing.
void Finish(TFPreview& p, const QString& name, int originals, int copies, int duplicate,
            bool preview) {
    if (!p.PrepareReport(name)) return;
    if (preview)
        p.ShowPreview();
    else if (originals >= 0 && copies >= 0 && duplicate >= 0 &&
             originals + copies + duplicate > 0)
        p.PrintDocument(originals, copies, duplicate, 0, false);
}

// The client's block from the client copy of the compensation.
QString ClientBlock(TFPreview& p, const TDataSet& ds) {
    // Repacks the client columns of the current row under the tags N1, Ul, MI and KP for
    // BuildBuyerBlock. The data set must still be open on the row, so call this before closing it.
    return p.BuildBuyerBlock(MakeTag(ds.Str("Nazw"), "N1") + MakeTag(ds.Str("Ulic"), "Ul") +
                             MakeTag(ds.Str("Mias"), "MI") + MakeTag(ds.Str("Kodp"), "KP"));
}

// Common body of the demand and the interest note. header is one tagged string with the letter's
// number, date, amounts, client, bank and options; lines holds one tagged string for each invoice.
// When the template cannot be loaded it returns before changing the print state.
void PrintLetter(bool note, const QStringList& lines, const QString& header, int originals,
                 int copies, int duplicate, bool preview) {
    const QString name = note ? "frxNoOds" : "frxWezw";
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, name, LetterTemplate(note));
    if (!t) return;
    auto& r = *t;
    auto tag = [&](const char* n) { return GetTagValue(header, n); };
    if (note) {
        // The language picks the document word here; the other texts of the note come from its
        // template and from the header tags.
        p.DocumentWord = PrintLanguage == 1   ? "Call for Payment"
                         : PrintLanguage == 2 ? "Zahlungsaufforderung"
                                              : "Nota odsetkowa";
        // Any language other than 1 or 2 is written back to the global as 0, so the change
        // outlasts this call.
        if (PrintLanguage != 1 && PrintLanguage != 2) PrintLanguage = 0;
    } else {
        if (PrintLanguage == 1)
            p.DocumentWord = "Call for Payment";
        else if (PrintLanguage == 2)
            p.DocumentWord = "Zahlungsaufforderung";
        else {
            p.DocumentWord = "Wezwanie do zaplaty";
            // This has to come before the test for 0 below. A value such as 3 left in place would
            // take the foreign branch, where everything but 1 gets the German texts.
            PrintLanguage = 0;
        }
        // The tag ro chooses the tone of a Polish letter: "1" is a demand, "2" a final demand, and
        // anything else, the empty value included, a reminder. In the foreign languages there is
        // one wording and ro has no effect.
        const QString ro = tag("ro");
        if (PrintLanguage == 0) {
            if (ro == "1" || ro == "2") {
                r.SetMemoValue("Lnag", ro == "1" ? "Wezwanie do zapłaty" : "Wezwanie ostateczne");
                r.SetMemoValue("Memo1", "Wzywamy");
                r.SetMemoValue("Mfakt", "Do zapłaty następujących faktur :");
            } else {
                r.SetMemoValue("Lnag", "Przypomnienie o płatnościach");
                r.SetMemoValue("Memo1", "Przypominamy");
                r.SetMemoValue("Mfakt", "O zapłacie następujących faktur :");
                // Replaces the demand word set above, so that the document word agrees with the
                // heading of a reminder.
                p.DocumentWord = "Przypomnienie o płatnościach";
            }
        } else {
            r.SetMemoValue("Lnag", PrintLanguage == 1 ? "Call for payment" : "Zahlungsaufforderung");
            r.SetMemoValue("Memo1", PrintLanguage == 1 ? "We are calling the company"
                                                       : "Wir fordern die Firma");
            r.SetMemoValue("Mfakt", PrintLanguage == 1 ? "To pay the invoices:"
                                                       : "Folgende Rechnungen zu begleichen:");
        }
        // Interest is shown only when czyods is exactly "T". Mod and Dod are the heading and the
        // cell of the interest column; the other four are summary lines. Visibility is set in both
        // cases because the template is reused: a letter without interest would otherwise leave
        // the objects hidden for the next one.
        const bool ods = tag("czyods") == "T";
        for (const char* m : {"Lods", "Mods", "Mod", "Dod", "Lkwod", "Mkwod"}) r.SetVisible(m, ods);
        // Each part is rounded before the addition, so the total agrees with the two amounts
        // printed above it: with kwota 1200.50 and wods 35.25 it is 1235.75.
        r.SetMemoValue("Mkwod", FormatAmount(VariantRound2(VariantToFloat(tag("kwota"))) +
                                             VariantRound2(VariantToFloat(tag("wods")))));
        // The correspondence address is optional. Without one the memo is set to an empty text,
        // which removes the address of a letter printed earlier from the same template.
        const QString adrdo = tag("adrdo");
        r.SetMemoValue("Ladrdo", adrdo.isEmpty() ? QString()
                                                 : "<b>Adres korespondencyjny</b>\r" + adrdo);
        // Drops summary rows that another print may have left in the shared preview object.
        p.SummaryRecords.clear();
    }
    // Empty texts keep the template's own.
    const QString m1 = "Prosimy o przekazanie kwoty zaległości w przeciągu 7 dni od daty "
                       "doręczenia przelewem na podany numer konta";
    // The demand threatens with statutory interest and then court; the note, which already charges
    // interest, warns only of court. Both serve as defaults when the header has no M2.
    const QString m2 =
        note ? "Informujemy, że w przypadku niedokonania wpłaty w powyższym terminie od należnej "
               "kwoty skierujemy sprawę na drogę postępowania sądowego, wnosząc o wydanie nakazu "
               "zapłaty, co narazi Państwa na ponoszenie dodatkowych kosztów postępowania, jak "
               "również wysokich kosztów zastępstwa adwokackiego."
             : "Informujemy, że w przypadku niedokonania wpłaty w powyższym terminie od należnej "
               "kwoty będziemy naliczać odsetki ustawowe. Skierujemy również sprawę na drogę "
               "postępowania sądowego, wnosząc o wydanie nakazu zapłaty, co narazi Państwa na "
               "ponoszenie dodatkowych kosztów postępowania, jak również wysokich kosztów "
               "zastępstwa adwokackiego.";
    r.SetMemoValue("M1", tag("M1").isEmpty() ? m1 : tag("M1"));
    r.SetMemoValue("M2", tag("M2").isEmpty() ? m2 : tag("M2"));
    r.SetMemoValue("Msprzedawca", p.BuildSellerHeader(p.FirmData().NIPx, ""));
    r.SetMemoValue("Mkogo", tag("nazw") + "\r" + tag("ul") + "\r" + tag("mias") + "\r");
    // These variables fill the bracketed names in the template, such as [NRR] and [KWOTA]. The
    // amounts go in as the text the caller supplied, with no formatting here.
    r.SetVariable("NRR", tag("nrr"));
    r.SetVariable("DNIA", tag("dnia"));
    r.SetVariable("KWOTA", tag("kwota"));
    r.SetVariable("WODS", tag("wods"));
    // The note shows the firm's default account, while a demand takes bank and account number from
    // the header, so the caller of a demand has to supply them.
    if (note) {
        r.SetVariable("BANKNAZW", DefaultBankName);
        r.SetVariable("BANKNR", DefaultBankAccount);
    } else {
        r.SetVariable("BANKNAZW", tag("bank"));
        r.SetVariable("BANKNR", tag("bankn"));
    }
    r.SetVariable("WAL", tag("wal").isEmpty() ? QString("zł") : tag("wal"));
    p.FillFooterTexts(r, true);
    // The rows feed the data band during Finish and are cleared right after it, so that the next
    // print does not start with these invoices.
    p.LineRecords = lines;
    Finish(p, name, originals, copies, duplicate, preview);
    p.LineRecords.clear();
}

}  // namespace

// Previews one half of a compensation: part "A" is the sender's notice, and any other value gives
// the confirmation, part B. The unnamed third argument is not used. An ID without a row in platn
// ends the print silently, before the template is touched.
void PrintCompensationNow(const QString& id, const QString& part, bool) {
    TFPreview& p = EnsureFPreview();
    p.LineRecords.clear();
    PrintKind = "PRINT";
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("platn") + " WHERE ID = ?", {id}) || ds.Eof()) return;
    report::TReport* t = EnsureTemplate(p, "frxKompensata", kCompensationTemplate);
    if (!t) return;
    auto& r = *t;
    const QString date = StoredDateToText(StoredDateOrToday(ds.Str("Data")), ".");
    const QString client = ClientBlock(p, ds);
    const QString seller = p.BuildSellerHeader("", "");
    // The two halves swap the parties. On A the firm is the sender and the client the recipient;
    // on B the client confirms back to the firm. The request to return part B (LPot) makes sense
    // only on A, and it is switched both ways because both halves share one template.
    if (part == "A") {
        r.SetMemoValue("LNag", "Kompensata  (odcinek A)");
        r.SetMemoValue("Mi", "Informujemy o dokonaniu kompensaty wzajemnych należności i "
                             "zobowiązań z dnia <b>" + date + "</b> wg podanego zestawienia");
        r.SetMemoValue("Modb", client);
        r.SetMemoValue("Mnad", seller);
        r.SetVisible("LPot", true);
    } else {
        r.SetMemoValue("LNag", "Kompensata  (odcinek B)");
        r.SetMemoValue("Mi", "Potwierdzamy o dokonaniu kompensaty wzajemnych należności i "
                             "zobowiązań z dnia <b>" + date + "</b> wg podanego zestawienia");
        r.SetMemoValue("Mnad", client);
        r.SetMemoValue("Modb", seller);
        r.SetVisible("LPot", false);
    }
    r.SetMemoValue("Mnr", ds.Str("NrR"));
    r.SetMemoValue("Mdata", date);
    r.SetMemoValue("Mw", FormatAmount(ds.Float("Wart")));
    // The words are made from the value rounded to two decimals, in the currency stored with the
    // document.
    r.SetMemoValue("Mslo", AmountInWords(ds.Str("Wal"), VariantRound2(ds.Float("Wart"))));
    // The same data set is reused for the lines, so each header field, the client block included,
    // has to be read before this point.
    ds.Close();
    QStringList lines;
    // If this query fails the document is still shown, with its header and total but no rows.
    if (OpenQuery(ds, "SELECT Fak, Data, RFp, Wart FROM " + Tab("platny") +
                          " WHERE IDp = ? ORDER BY ID",
                  {id})) {
        for (; !ds.Eof(); ds.Next()) {
            QString rec = MakeTag(ds.Str("Fak"), "fak") +
                          MakeTag(StoredDateToText(StoredDateOrToday(ds.Str("Data")), "."), "zdnia");
            // The kind decides the column: "SP" puts the amount under receivables, "ZA" under
            // liabilities. A row of "SP" with 150 gets the tag nal and no zob, so its last cell
            // has no value. Any other kind still gives a row, with neither amount.
            const QString rfp = ds.Str("RFp");
            if (rfp == "SP") rec += MakeTag(VariantToStr(ds.Float("Wart")), "nal");
            if (rfp == "ZA") rec += MakeTag(VariantToStr(ds.Float("Wart")), "zob");
            lines << rec;
        }
    }
    p.FillFooterTexts(r, true);
    p.LineRecords = lines;
    p.SummaryRecords.clear();
    Finish(p, "frxKompensata", 0, 0, 0, true);
    p.LineRecords.clear();
}

// Entry for the demand; the copy counts take effect only when preview is false.
void PrintPaymentDemandLetter(const QStringList& lines, const QString& header, int originals,
                              int copies, int duplicate, bool preview) {
    PrintLetter(false, lines, header, originals, copies, duplicate, preview);
}

// The same for the interest note, which differs in template, texts and source of the bank account.
void PrintInterestNoteLetter(const QStringList& lines, const QString& header, int originals,
                             int copies, int duplicate, bool preview) {
    PrintLetter(true, lines, header, originals, copies, duplicate, preview);
}

// Previews the ledger of one month. Rows are numbered from 1 in the order of date, ik and IDe, and
// each amount column is summed on the way for the last line.
void PrintTaxLedgerNow(const QString& month) {
    TFPreview& p = EnsureFPreview();
    PrintKind = "PRINT";
    report::TReport* t = EnsureTemplate(p, "frxKPIR", LedgerTemplate());
    if (!t) return;
    auto& r = *t;
    const TFirmPrintData& f = p.FirmData();
    r.SetMemoValue("Msprz", f.Nazw + f.Nazw2 + "\r" + f.Ulic + "\r" + f.KodP + " " + f.Mias);
    TDataSet ds;
    QStringList lines;
    // Indexed like the columns of LedgerTemplate; only 6 to 14 are used.
    double sums[16] = {};
    // The values must stand in the order of the question marks: the register name first, then what
    // StoredMonthSql adds for the month, then the "T" for Anul. So the month condition is built
    // before "T" is appended, although both end up in one query.
    QVariantList params{QString("KPIR")};
    const QString inMonth = StoredMonthSql("Data", month, params);
    params << QString("T");
    // Rows marked "T" in Anul are left out. If the query fails or the month is empty, the ledger
    // is still shown, without rows and with zero sums.
    if (OpenQuery(ds, "SELECT * FROM " + Tab("ewid") + " WHERE Ro = ? AND " + inMonth +
                          " AND Anul <> ? ORDER BY Data, ik, IDe",
                  params)) {
        int ordinal = 1;
        for (; !ds.Eof(); ds.Next()) {
            // One element longer than needed so that v[i] matches the column Str i; v[0] is never
            // read.
            double v[8];
            for (int i = 1; i <= 7; ++i)
                v[i] = VariantRound2(VariantToFloat(ds.Str("Str" + QString::number(i))));
            // Spreads the seven stored amounts over nine columns, two of them computed. With Str1
            // = 100 and Str2 = 20, index 8 is 120 and prints as s9; with Str5 = 50 and Str6 = 5,
            // index 13 is 55 and prints as s14. Str3 and Str4 do not enter that second total. The
            // zeros only keep the indexes equal to the column positions.
            const double col[16] = {0, 0, 0, 0, 0, 0, v[1], v[2], v[1] + v[2], v[3], v[4],
                                    v[5], v[6], v[5] + v[6], v[7], 0};
            const QDateTime when = StoredDateToDate(StoredDateOrToday(ds.Str("Data")));
            QString rec = MakeTag(QString::number(ordinal++), "s1") +
                          MakeTag(QLocale(QLocale::Polish).toString(when.date(), "dd MMMM yyyy"), "s2") +
                          MakeTag(ds.Str("Fakt"), "s3") +
                          MakeTag(GetTagValue(ds.Str("Opis"), "N"), "s4") +
                          MakeTag(GetTagValue(ds.Str("Opis"), "A"), "s5") + MakeTag(ds.Str("Co"), "s6");
            for (int i = 6; i <= 14; ++i) {
                rec += MakeTag(FormatAmount(col[i]), "s" + QString::number(i + 1));
                sums[i] += col[i];
            }
            rec += MakeTag(ds.Str("Okaz"), "s16");
            lines << rec;
        }
    }
    // Rounding once more removes the small binary errors that build up while adding many amounts.
    // The sums are written even without rows, so totals of an earlier month cannot remain in the
    // template.
    for (int i = 6; i <= 14; ++i)
        r.SetMemoValue("M" + QString::number(i + 1), FormatAmount(VariantRound2(sums[i])));
    p.LineRecords = lines;
    p.SummaryRecords.clear();
    Finish(p, "frxKPIR", 0, 0, 0, true);
    p.LineRecords.clear();
}

// Previews an accounting note from its row in dok. The variant "o" marks the original and any
// other value a copy; the unnamed third argument is not used. An unknown ID returns without
// showing anything.
void PrintAccountingNoteNow(const QString& id, const QString& variant, bool) {
    TFPreview& p = EnsureFPreview();
    PrintKind = "PRINT";
    report::TReport* t = EnsureTemplate(p, "frxNK", kNoteTemplate);
    if (!t) return;
    auto& r = *t;
    r.SetMemoValue("Mnad", p.BuildSellerHeader("", ""));
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id}) || ds.Eof()) return;
    p.DocumentNumber = ds.Str("NrR");
    // Modb has markup on, so the tags make the one or two name lines bold. An empty second name or
    // street leaves out its whole line, and no blank line appears; the lines with the town and the
    // tax number are always written.
    QString addressee = "<B>" + ds.Str("Nazw");
    if (!ds.Str("Nazw2").isEmpty()) addressee += "\r" + ds.Str("Nazw2");
    addressee += "</B>\r";
    if (!ds.Str("Ulic").isEmpty()) addressee += ds.Str("Ulic") + "\r";
    addressee += ds.Str("KodP") + ", " + ds.Str("Mias") + "\rNIP " + ds.Str("NIPx") + " " + ds.Str("NIP");
    r.SetMemoValue("Modb", addressee);
    r.SetMemoValue("Mory", variant == "o" ? "ORYGINAŁ" : "KOPIA");
    r.SetMemoValue("Mdataz", p.FirmData().Mias + " z dnia:");
    r.SetMemoValue("Mdata", StoredDateToText(ds.Str("Dwy"), "."));
    r.SetMemoValue("Mnr", ds.Str("NrR"));
    const QString wal = ds.Str("Wal");
    r.SetMemoValue("Mo", "Obciążyliśmy (" + wal + ")");
    r.SetMemoValue("Mu", "Uznaliśmy (" + wal + ")");
    r.SetMemoValue("Mtre", ds.Str("Inf"));
    // Wart is the credited amount and stands beside "Uznaliśmy"; Zap is the debited one, beside
    // "Obciążyliśmy".
    r.SetMemoValue("Muzn", FormatAmount(ds.Float("Wart")));
    r.SetMemoValue("Mobc", FormatAmount(ds.Float("Zap")));
    r.SetMemoValue("Mtp", ds.Str("Fp") + " (" + StoredDateToText(ds.Str("Tpl"), ".") + ")");
    // The account number decides for all three parts: without one on the document, number, bank
    // and SWIFT all come from the firm's defaults, so the two sources never mix.
    r.SetMemoValue("Mkb", ds.Str("BankN").isEmpty()
                              ? DefaultBankAccount + " " + DefaultBankName + " " + DefaultBankSwift
                              : ds.Str("BankN") + " " + ds.Str("Bank") + " " + ds.Str("BankS"));
    // The words cover credit and debit together: Wart 0 and Zap 250.00 give the words for 250.00.
    // Each is rounded first, to agree with the printed figures.
    r.SetMemoValue("Mslo", AmountInWords(wal, VariantRound2(ds.Float("Wart")) +
                                                  VariantRound2(ds.Float("Zap"))));
    ds.Close();
    p.FillFooterTexts(r, true);
    // The note has no table, so rows left by another print are dropped before the report is
    // prepared.
    p.LineRecords.clear();
    p.SummaryRecords.clear();
    Finish(p, "frxNK", 0, 0, 0, true);
}

// Has to run before anything calls these entries of PrintBuilders(). Three functions fit their
// entries as they are; the two letters need an adapter.
void InstallReceivablePrints() {
    PrintBuilders().compensation = PrintCompensationNow;
    // The entry has no copy counts, so they are fixed at zero; Finish looks at them only when
    // preview is false.
    PrintBuilders().paymentDemand = [](const QStringList& lines, const QString& header,
                                       bool preview) {
        PrintPaymentDemandLetter(lines, header, 0, 0, 0, preview);
    };
    PrintBuilders().taxLedger = PrintTaxLedgerNow;
    PrintBuilders().accountingNote = PrintAccountingNoteNow;
    PrintBuilders().interestNote = [](const QStringList& lines, const QString& header,
                                      bool preview) {
        PrintInterestNoteLetter(lines, header, 0, 0, 0, preview);
    };
}

}  // namespace trovela
