/*
 * Prints the warehouse sheet of a reservation or an invoice. The two public Print functions choose
 * the table and call PrintSpecification, which reads the document, turns its lines into tagged
 * records, adds up quantity and value, and packs everything else into one tagged header string.
 * PrepareWarehouseSpecification works from those records and that header alone: it adjusts the
 * stored template, sets its variables and either shows the preview or prints. While the report is
 * laid out, SpecValue composes the two line values that depend on settings. The header's tag names
 * are the contract between the two halves.
 */
#include "printing/builders/InvoiceWzPrints.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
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

// The warehouse sheet of a reservation or an invoice.
const char kSpecTemplate[] = R"json({
  "name": "frxSPECMAG", "title": "Specyfikacja Magazynowa",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 8 },
  "variables": { "datawyst": "", "nrrej": "", "nrrej2": "", "mias": "", "sumaWA": "", "sumaIL": "",
                 "wystawil": "", "NB": "N", "uwagi": "",
                 "stopka1": "", "stopka2": "", "stopka3": "", "stopka4": "", "stopka5": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 58, "stretch": true, "objects": [
      { "type": "text", "name": "Msprzedawca", "at": [0, 0, 95, 32], "markup": true, "stretch": true,
        "font": { "size": 9 } },
      { "type": "text", "name": "Ldata", "at": [100, 0, 90, 5], "text": "[mias], [datawyst] ",
        "align": "right" },
      { "type": "text", "name": "Lwz", "at": [100, 8, 90, 8], "text": "WZ", "align": "center",
        "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "Lodb", "at": [100, 18, 90, 5], "text": "Odbiorca : ",
        "font": { "size": 9, "bold": true, "underline": true } },
      { "type": "text", "name": "Modbiorca", "at": [100, 23, 90, 24], "markup": true, "stretch": true,
        "font": { "size": 9 } },
      { "type": "text", "name": "Memo2", "at": [0, 50, 190, 7], "align": "center",
        "text": " Specyfikacja magazynowa do faktury [nrrej]", "font": { "size": 11, "bold": true } }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 14, "font": { "size": 7, "bold": true },
      "objects": [
      { "type": "text", "name": "Lpage", "at": [100, 0, 90, 4], "align": "right",
        "text": "Faktura : [nrrej2]   Strona [Page#] z [TotalPages#]", "font": { "bold": false } },
      { "type": "text", "name": "Mlp", "at": [0, 5, 8, 9], "text": "Lp.", "align": "center", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mnaz", "at": [8, 5, 52, 9], "text": "Nazwa towaru", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Lmag", "at": [60, 5, 16, 9], "text": "Mag", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mil", "at": [76, 5, 16, 9], "text": "Ilość", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mjm", "at": [92, 5, 10, 9], "text": "J.M.", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mcn", "at": [102, 5, 20, 9], "text": "Cena netto", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mcena", "at": [122, 5, 20, 9], "text": "Cena", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mwart", "at": [142, 5, 20, 9], "text": "Wartość", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "Mser", "at": [162, 5, 28, 9], "text": "Nr serii / Data ważności / Uwagi", "fill": "#F3F3F3", "frame": "all" }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Dlp", "at": [0, 0, 8, 5], "text": "[Line#]", "align": "center", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dnazw", "at": [8, 0, 52, 5], "text": "<b>[kod]</b> [nazw]", "markup": true, "stretch": true, "frame": "all" },
      { "type": "text", "name": "Mmag", "at": [60, 0, 16, 5], "text": "[mag]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dil", "at": [76, 0, 16, 5], "text": "[il]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Djm", "at": [92, 0, 10, 5], "text": "[jm]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dcn", "at": [102, 0, 20, 5], "text": "[ce]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dcena", "at": [122, 0, 20, 5], "text": "[ce]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dwart", "at": [142, 0, 20, 5], "text": "[wa]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dser", "at": [162, 0, 28, 5], "frame": "all", "fitBand": true }
    ] },
    { "kind": "footer", "name": "Footer1", "height": 6, "font": { "bold": true }, "objects": [
      { "type": "text", "name": "Lrazem", "at": [8, 1, 68, 5], "text": "Razem ", "align": "right" },
      { "type": "text", "name": "Sil", "at": [76, 1, 16, 5], "text": "[sumaIL]", "align": "right" },
      { "type": "text", "name": "Scn", "at": [102, 1, 20, 5] },
      { "type": "text", "name": "Scena", "at": [122, 1, 20, 5] },
      { "type": "text", "name": "Swart", "at": [142, 1, 20, 5], "text": "[sumaWA]", "align": "right" }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 36, "stretch": true, "objects": [
      { "type": "text", "name": "Muwagi", "at": [0, 2, 190, 5], "text": "[uwagi]" },
      { "type": "text", "name": "Lczesc", "at": [0, 9, 190, 5],
        "text": "Specyfikacja magazynowa WZ jest integralną częścią faktury" },
      { "type": "text", "name": "Mwyst", "at": [0, 22, 80, 5], "text": "<b>[wystawil]</b>", "markup": true, "align": "center" },
      { "type": "text", "name": "Lpodpd", "at": [0, 27, 80, 5], "text": "Towar wydał(a)", "align": "center", "frame": "top" },
      { "type": "text", "name": "Lpodp", "at": [110, 27, 80, 5], "text": "Towar odebrał(a)", "align": "center", "frame": "top" }
    ] },
    { "kind": "pageFooter", "name": "PageFooter1", "height": 12, "font": { "size": 6 }, "objects": [
      { "type": "text", "name": "Memo8", "at": [0, 0, 190, 12], "text": "[stopka1] [stopka2] [stopka3] [stopka4] [stopka5]" }
    ] }
  ]
})json";

// Parses the built-in JSON on the first call and stores it in the preview, which owns the returned
// report. Later calls get the same object with all changes made to it since, so whoever fills it
// must set every varying property anew. A template that cannot be parsed gives nullptr.
report::TReport* EnsureTemplate(TFPreview& p) {
    if (report::TReport* t = p.Template("frxSPECMAG")) return t;
    QString error;
    auto r = report::ReadTemplate(QByteArray(kSpecTemplate), &error);
    if (!r) return nullptr;
    p.SetTemplate("frxSPECMAG", std::move(*r));
    return p.Template("frxSPECMAG");
}

// Applies to the object in whichever band holds it and ignores an unknown name. Heading, data and
// total cells of one column have separate names, so a column is hidden by naming each of its
// cells.
void SetVisible(report::TReport& r, const QString& name, bool visible) {
    for (auto& band : r.bands)
        if (auto* o = band.Find(name)) o->visible = visible;
}
// Replaces the whole text of the object; bracketed names in the new text are still filled in when
// the report is prepared.
void SetText(report::TReport& r, const QString& name, const QString& text) {
    for (auto& band : r.bands)
        if (auto* o = band.Find(name)) o->text = text;
}

// Takes the name first, the reverse of MakeTag, so that the long records below read as name and
// value.
QString Tag(const QString& name, const QString& value) { return MakeTag(value, name); }
QString Tv(const QString& header, const QString& name) { return GetTagValue(header, name); }

// The composed values of a line of frxSPECMAG; the others are the line's tags.
std::optional<QString> SpecValue(const QString& name, const report::TDataCursors& c) {
    // Outside a valid row there is nothing to compose, so the question goes back to the engine
    // with nullopt, as it does for names not handled here.
    const QString ds = "ArrayDS";
    if (c.Row(ds) < 0 || c.Row(ds) >= c.Count(ds)) return std::nullopt;
    // An empty string here is an answer: it prints nothing. Returning nullopt instead would let
    // the line's own "kod" tag through even when the setting turns codes off.
    if (name.compare("kod", Qt::CaseInsensitive) == 0) {
        const QString kod = c.Field(ds, "kod");
        return !kod.isEmpty() && Settings().Text("DRUKKODWZ", "T") == "T" ? "<b>" + kod + "</b> "
                                                                          : QString();
    }
    if (name.compare("mag", Qt::CaseInsensitive) == 0) {
        // Adds the storage location in brackets. With mag "M1" and wa2 "A5" the cell reads
        // "M1[A5]", or has "[A5]" on a second line when several warehouses are in use. Reservation
        // lines carry no wa2 tag, so they show the warehouse alone.
        const QString wa2 = c.Field(ds, "wa2");
        QString t = c.Field(ds, "mag");
        if (!wa2.isEmpty()) t += (MultiWarehouse == "T" ? "\n[" : "[") + wa2 + "]";
        return t;
    }
    return std::nullopt;
}

}  // namespace

// Fills the sheet from tagged strings, without touching the database. Because the template
// survives from one printout to the next, each colour, caption and visibility is set in both
// directions here and not just switched on when needed. The template is changed first, then the
// records are handed over, and PrepareReport comes last.
void PrepareWarehouseSpecification(TFPreview& p, const QStringList& lines, const QString& header,
                                   int originals, int copies, int duplicate, bool preview) {
    report::TReport* t = EnsureTemplate(p);
    if (!t) return;
    auto& r = *t;
    p.DocumentWord = "Specyfikacja Magazynowa";
    // The heading cells are coloured either way, so turning the setting off brings the grey back
    // in a template already made white.
    const bool white = Settings().Text("NAGLBIALE", "N") == "T";
    for (const char* h : {"Mlp", "Mnaz", "Lmag", "Mil", "Mjm", "Mcena", "Mcn", "Mwart", "Mser"})
        for (auto& band : r.bands)
            if (auto* o = band.Find(h)) o->fill = white ? QColor(Qt::white) : QColor("#F3F3F3");
    // The bracketed number stays in the caption and is filled from the "nrrej" variable set below.
    SetText(r, "Memo2", Tv(header, "co") == "BUF" ? " Specyfikacja magazynowa do rezerwacji [nrrej]"
                                                  : " Specyfikacja magazynowa do faktury [nrrej]");
    SetText(r, "Msprzedawca", p.BuildSellerBlock());
    SetText(r, "Modbiorca", p.BuildBuyerBlock(header));
    // The warehouse column appears with several warehouses or when the header reports storage
    // locations. Either tag is enough; PrintSpecification writes "islokm".
    const bool mag = MultiWarehouse == "T" || Tv(header, "lokm") == "T" || Tv(header, "islokm") == "T";
    SetVisible(r, "Lmag", mag);
    SetVisible(r, "Mmag", mag);
    r.SetVariable("datawyst", StoredDateToText(Tv(header, "datawyst"), "."));
    r.SetVariable("nrrej", Tv(header, "nrrej"));
    r.SetVariable("nrrej2", Tv(header, "nrrej"));
    r.SetVariable("mias", p.IssuePlace());
    r.SetVariable("sumaWA", Tv(header, "SumaWA"));
    r.SetVariable("sumaIL", Tv(header, "SumaIL"));
    r.SetVariable("wystawil", Tv(header, "wystawil"));
    r.SetVariable("NB", Tv(header, "NB"));
    r.SetVariable("uwagi", Tv(header, "uwagi"));
    // Set on each call, so a sheet without remarks hides the memo and the next one with remarks
    // shows it again.
    SetVisible(r, "Muwagi", !Tv(header, "uwagi").isEmpty());
    // The price columns by the mode; an empty or unknown mode prints none.
    const QString rcen = Tv(header, "rcen");
    // This compares text, not numbers: an empty mode and "0" are not greater than "0" and hide the
    // price and value columns, while "1" to "4" show them.
    const bool priced = rcen > "0";
    for (const char* v : {"Mwart", "Dwart", "Swart", "Mcena", "Dcena", "Scena"}) SetVisible(r, v, priced);
    // The separate net column belongs to mode 4, which prints net and gross side by side.
    for (const char* v : {"Mcn", "Dcn", "Scn"}) SetVisible(r, v, rcen == "4");
    // Restores the field that mode 4 replaces. Without this, a sheet in mode 1 printed after one
    // in mode 4 would still ask for "ceb", which its lines do not carry.
    SetText(r, "Dcena", "[ce]");
    if (rcen == "1") SetText(r, "Mcena", "Cena zakupu");
    else if (rcen == "2") SetText(r, "Mcena", "Cena netto");
    else if (rcen == "3") SetText(r, "Mcena", "Cena brutto");
    else if (rcen == "4") {
        // In mode 4 the usual price column takes the gross price and the extra one the net price,
        // matching the "ceb" and "ce" tags written for each line.
        SetText(r, "Dcena", "[ceb]");
        SetText(r, "Dcn", "[ce]");
        SetText(r, "Mcena", "Cena brutto");
        SetText(r, "Mcn", "Cena netto");
    }
    p.FillFooterTexts(r, false);
    // Must be in place before PrepareReport, which asks for the line values while laying out the
    // rows.
    p.SetValueCallback("frxSPECMAG", SpecValue);
    p.LineRecords = lines;
    p.SummaryRecords.clear();
    if (!p.PrepareReport("frxSPECMAG")) return;
    // The preview ignores the three counts. Direct printing needs all of them to be zero or more
    // and at least one above zero: 1, 0, 0 prints, while 0, 0, 0 or a negative count does nothing.
    if (preview)
        p.ShowPreview();
    else if (originals >= 0 && copies >= 0 && duplicate >= 0 && (originals || copies || duplicate))
        p.PrintDocument(originals, copies, duplicate, 0, false);
}

namespace {

// The sheet of a reservation (`dok`, kind BUF) or of an invoice (`faktury`): the reservation
// takes every line of its own and the live issue lines made for it; the invoice leaves out its
// services (they are not issued from the warehouse) and names the lines' storage locations.
void PrintSpecification(const QString& table, const QString& id, int priceMode, int preview) {
    // The table name also decides the kind of document, and it is joined into the SQL text, so it
    // has to come from the fixed names passed by the callers below. The document's ID is bound as
    // a parameter.
    const bool reservation = table == "dok";
    TDataSet h;
    if (!OpenQuery(h, "SELECT * FROM " + Tab(table) + " WHERE ID = ?", {id}) || h.Eof()) return;
    PrintKind = "WZ";
    // Any value other than "B" counts as "N".
    const QString nb = h.Str("NB") == "B" ? "B" : "N";
    // A line removed from a saved document stays cancelled and is left out, except on a draft.
    const QString f = h.Str("Akt") == "$" ? QString() : QString(" AND Anul <> 'T'");
    // The reservation's own lines whatever their state, the invoice's live ones.
    QVariantList params;
    // The call takes the still empty parameter list and must come before OpenQuery, which binds
    // that list to the SQL returned here. The first condition is for the document's own lines, the
    // second for the lines that name it.
    const QString docLines = OwnAndNamingLinesSql(id, "IDwz", reservation ? QString() : f, f, params);
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + docLines + " ORDER BY ID", params)) return ShowNotice(LastExecError);
    double sumWa = 0, sumIl = 0;
    bool lokm = false;
    QStringList lines;
    for (; !ds.Eof(); ds.Next()) {
        // Skipped before anything is added up, so a service counts neither in the quantity nor in
        // the value.
        if (!reservation && ds.Str("TU") == "U") continue;
        // Quantities keep three decimals, prices and the discount two, and the values below are
        // worked out from these rounded figures.
        const double il = VariantRound3(ds.Field("il"));
        const double cz = VariantRound2(ds.Field("Cz")), cn = VariantRound2(ds.Field("CN")),
                     cb = VariantRound2(ds.Field("CB"));
        const double rab = VariantRound2(ds.Field("PrRab"));
        // One line with a storage location is enough to show the warehouse column for the whole
        // sheet.
        if (!ds.Str("Wa2").isEmpty()) lokm = true;
        QString rec = Tag("kod", ds.Str("Kod")) + Tag("nazw", ds.Str("Nazw")) + Tag("mag", ds.Str("Mag")) +
                      Tag("pkwiu", ds.Str("PKW")) + Tag("jm", ds.Str("JM")) + Tag("nvat", ds.Str("NVat"));
        if (!reservation) rec += Tag("wa2", ds.Str("Wa2"));
        // A zero discount gives an empty tag, so no "0%" is written to the record.
        rec += Tag("rab", rab != 0 ? FormatAmount(rab) + "%" : QString()) + Tag("il", FormatQuantity(il));
        double price = 0;
        // The mode picks the printed price and the factor for the line's value. Mode 4 records
        // both prices but multiplies by the gross one: with net 100, gross 123 and quantity 2, the
        // line gets 100 and 123 as prices and 246 as its value. Any other mode adds no price tag.
        switch (priceMode) {
            case 1: price = cz; rec += Tag("ce", FormatAmount(cz)); break;
            case 2: price = cn; rec += Tag("ce", FormatAmount(cn)); break;
            case 3: price = cb; rec += Tag("ce", FormatAmount(cb)); break;
            case 4: price = cb; rec += Tag("ce", FormatAmount(cn)) + Tag("ceb", FormatAmount(cb)); break;
            default: break;
        }
        if (priceMode >= 1 && priceMode <= 4) {
            rec += Tag("wa", FormatAmount(price * il));
            // Each line is rounded before it is added, so the total matches the printed values.
            // Three lines of 0.333 at 1.30 are 0.43 each and give 1.29, whereas adding the
            // unrounded products would give 1.30.
            sumWa += RoundTo(2, price * il);
        }
        // Rounded to the quantity's three decimals after every addition, which stops binary
        // fractions from piling up.
        sumIl = RoundTo(3, sumIl + il);
        lines << rec;
    }
    // The lines read only in part would print as the whole sheet.
    if (ds.Failed()) return ShowNotice(LastExecError);
    ds.Close();
    // The receiver is stored as a tagged string inside the document; its parts are copied below
    // under names with a leading O, apart from the client's own.
    const QString odb = h.Str("Odb");
    // From here on the document travels as one tagged string. PrepareWarehouseSpecification reads
    // these names back, so a tag renamed here must be renamed there too.
    QString header = Tag("NB", nb) + Tag("typ", PrintKind);
    // This tag makes the sheet's title speak of a reservation; without it the title names an
    // invoice.
    if (reservation) header += Tag("co", "BUF");
    header += Tag("N1", h.Str("Nazw")) +
              Tag("N2", h.Str("Nazw2")) + Tag("UL", h.Str("Ulic")) + Tag("KP", h.Str("KodP")) +
              Tag("MI", h.Str("Mias")) + Tag("NIP", h.Str("Nip")) + Tag("NIPX", h.Str("NIPx")) +
              Tag("REGPES", "REGON") + Tag("ON1", Tv(odb, "N1")) + Tag("OUL", Tv(odb, "UL")) +
              Tag("OKP", Tv(odb, "KP")) + Tag("OMI", Tv(odb, "MI")) + Tag("ONIP", Tv(odb, "NIP")) +
              Tag("nrrej", h.Str("NrR")) + Tag("datawyst", h.Str("Dwy")) + Tag("SumaWA", FormatAmount(sumWa)) +
              Tag("uwagi", h.Str("notk")) + Tag("SumaIL", FormatQuantity(sumIl)) + Tag("wystawil", h.Str("osWy")) +
              Tag("rcen", QString::number(priceMode));
    // Written after the loop because the flag is known once all lines have been read. A
    // reservation gets no such tag, in line with its lines having no location.
    if (!reservation) header += Tag("islokm", lokm ? "T" : "");
    TFPreview& p = EnsureFPreview();
    // Read from the tagged "Inf" field while the document is still open; the data set is closed
    // right after.
    p.MailAddress = Tv(h.Str("Inf"), "em");
    h.Close();
    // The last argument selects the preview window, so the count passed as originals starts no
    // printing by itself.
    PrepareWarehouseSpecification(p, lines, header, preview, 0, 0, true);
}

}  // namespace

// The table chosen here brings the invoice rules with it: services are left out, cancelled lines
// are dropped from both line sources, and storage locations are printed.
void PrintInvoiceWarehouseSpecification(const QString& id, int priceMode, int preview) {
    PrintSpecification("faktury", id, priceMode, preview);
}

// Uses the reservation rules: services stay in, the document's own lines are taken even when
// cancelled, and no storage locations are added.
void PrintWarehouseSpecification(const QString& id, int priceMode, int preview) {
    PrintSpecification("dok", id, priceMode, preview);
}

// The hooks take just an ID and a price mode, so the lambdas supply the third argument. Assigning
// them again replaces each hook with an equal one.
void InstallInvoiceWzPrints() {
    PrintBuilders().invoiceWarehouseSpecification = [](const QString& id, int priceMode) {
        PrintInvoiceWarehouseSpecification(id, priceMode, 1);
    };
    PrintBuilders().warehouseSpecification = [](const QString& id, int priceMode) {
        PrintWarehouseSpecification(id, priceMode, 1);
    };
}

}  // namespace trovela
