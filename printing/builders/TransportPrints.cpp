/*
 * Fills and previews three printed forms: the CMR note and the carrier's order, both from a row of
 * `dok`, and the deposit receipt, from a row of `ewid`. Each print function reads its row, gets
 * the form's template from the preview, sets the print state and the box texts, prepares the
 * report and shows it. A missing row, an unreadable template or a failed preparation ends the call
 * with nothing shown. The templates are JSON texts parsed on first use and then kept by the
 * preview, so texts are written into a kept template. Code and template meet through object names
 * such as "Mnad", so a box must be renamed in both places.
 */
#include "printing/builders/TransportPrints.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/ReportBlocks.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/Markup.h"
#include "printing/report/TemplateFile.h"

namespace trovela {

namespace {

// The CMR note: the boxes of the form with their captions in Polish, German and English.
const char kCmrTemplate[] = R"json({
  "name": "frxCMR", "title": "CMR",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 8 },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 270, "objects": [
      { "type": "picture", "name": "Plogo", "at": [150, 0, 40, 12], "visible": false },
      { "type": "text", "name": "L1", "at": [0, 0, 95, 4], "font": { "size": 6 },
        "text": "1 Nadawca (nazwisko lub nazwa, adres, kraj) Absender Sender" },
      { "type": "text", "name": "Mnad", "at": [0, 4, 95, 20], "stretch": false, "frame": "all" },
      { "type": "text", "name": "Ltyt", "at": [100, 14, 90, 8], "font": { "size": 12, "bold": true },
        "text": "CMR  Międzynarodowy samochodowy list przewozowy" },
      { "type": "text", "name": "L2", "at": [0, 26, 95, 4], "font": { "size": 6 },
        "text": "2 Odbiorca (nazwisko lub nazwa, adres, kraj) Empfänger Consignee" },
      { "type": "text", "name": "Modb", "at": [0, 30, 95, 20], "frame": "all" },
      { "type": "text", "name": "L16", "at": [100, 26, 90, 4], "font": { "size": 6 },
        "text": "16 Przewoźnik (nazwisko lub nazwa, adres, kraj) Frachtführer Carrier" },
      { "type": "text", "name": "Mprze", "at": [100, 30, 90, 20], "frame": "all" },
      { "type": "text", "name": "L3", "at": [0, 52, 95, 4], "font": { "size": 6 },
        "text": "3 Miejsce przeznaczenia Auslieferungsort des Gutes Place of delivery of the goods" },
      { "type": "text", "name": "Mado", "at": [0, 56, 95, 14], "frame": "all" },
      { "type": "text", "name": "L17", "at": [100, 52, 90, 4], "font": { "size": 6 },
        "text": "17 Kolejni przewoźnicy Nachfolgende Frachtführer Successive carriers" },
      { "type": "text", "name": "Mzlec", "at": [100, 56, 90, 14], "frame": "all" },
      { "type": "text", "name": "L4", "at": [0, 72, 95, 4], "font": { "size": 6 },
        "text": "4 Miejsce i data załadowania Ort und Tag der Übernahme Place and date of taking over" },
      { "type": "text", "name": "Maza", "at": [0, 76, 95, 14], "frame": "all" },
      { "type": "text", "name": "L6", "at": [0, 94, 60, 4], "font": { "size": 6 },
        "text": "6 Cechy i numery Kennzeichen und Nummern Marks and Nos" },
      { "type": "text", "name": "L7", "at": [60, 94, 30, 4], "font": { "size": 6 },
        "text": "7 Ilość sztuk Anzahl Number" },
      { "type": "text", "name": "L11", "at": [90, 94, 50, 4], "font": { "size": 6 },
        "text": "11 Waga brutto w kg Bruttogewicht Gross weight" },
      { "type": "text", "name": "L12", "at": [140, 94, 50, 4], "font": { "size": 6 },
        "text": "12 Objętość w m3 Umfang Volume" },
      { "type": "text", "name": "Mlad", "at": [0, 98, 60, 12], "frame": "all" },
      { "type": "text", "name": "Milo", "at": [60, 98, 30, 12], "frame": "all", "align": "right" },
      { "type": "text", "name": "Mkg", "at": [90, 98, 50, 12], "frame": "all", "align": "right" },
      { "type": "text", "name": "Mobj", "at": [140, 98, 50, 12], "frame": "all", "align": "right" },
      { "type": "text", "name": "L13", "at": [0, 114, 190, 4], "font": { "size": 6 },
        "text": "13 Instrukcje nadawcy Anweisungen des Absenders Sender's instructions" },
      { "type": "text", "name": "Minstr", "at": [0, 118, 190, 20], "frame": "all" },
      { "type": "text", "name": "L21", "at": [0, 142, 60, 4], "font": { "size": 6 },
        "text": "21 Wystawiono w Ausgefertigt in Established in" },
      { "type": "text", "name": "Mwymi", "at": [0, 146, 60, 6], "frame": "all" },
      { "type": "text", "name": "L21d", "at": [60, 142, 40, 4], "font": { "size": 6 },
        "text": "dnia am on" },
      { "type": "text", "name": "Mwydn", "at": [60, 146, 40, 6], "frame": "all" }
    ] }
  ]
})json";

// The order sent to the carrier.
const char kOrderTemplate[] = R"json({
  "name": "frxZlecTr", "title": "Zlecenie transportowe",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 9 },
  "variables": { "stopka1": "", "stopka2": "", "stopka3": "", "stopka4": "", "stopka5": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 200, "stretch": true, "objects": [
      { "type": "picture", "name": "Plogo", "at": [0, 0, 50, 16], "visible": false },
      { "type": "text", "name": "Mdata", "at": [100, 0, 90, 5], "align": "right" },
      { "type": "text", "name": "Ltyt", "at": [0, 18, 190, 8], "align": "center",
        "font": { "size": 14, "bold": true }, "text": "Zlecenie transportowe" },
      { "type": "text", "name": "Mnr", "at": [0, 26, 190, 7], "align": "center", "font": { "size": 12, "bold": true } },
      { "type": "text", "name": "Lnad", "at": [0, 36, 90, 5], "font": { "bold": true }, "text": "Zleceniodawca" },
      { "type": "text", "name": "Mnad", "at": [0, 41, 90, 24], "frame": "all", "stretch": true },
      { "type": "text", "name": "Lodb", "at": [100, 36, 90, 5], "font": { "bold": true }, "text": "Zleceniobiorca" },
      { "type": "text", "name": "Modb", "at": [100, 41, 90, 24], "frame": "all", "stretch": true },
      { "type": "text", "name": "Lz", "at": [0, 68, 90, 5], "font": { "bold": true }, "text": "Data i miejsce załadunku" },
      { "type": "text", "name": "Mz", "at": [0, 73, 90, 24], "frame": "all", "markup": true, "stretch": true },
      { "type": "text", "name": "Ld", "at": [100, 68, 90, 5], "font": { "bold": true }, "text": "Data i miejsce dostawy" },
      { "type": "text", "name": "Md", "at": [100, 73, 90, 24], "frame": "all", "markup": true, "stretch": true },
      { "type": "text", "name": "LL", "at": [0, 100, 90, 5], "font": { "bold": true }, "text": "Ładunek" },
      { "type": "text", "name": "ML", "at": [0, 105, 90, 30], "frame": "all", "stretch": true },
      { "type": "text", "name": "Lwa", "at": [100, 100, 90, 5], "font": { "bold": true }, "text": "Fracht" },
      { "type": "text", "name": "Mwa", "at": [100, 105, 90, 7], "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Lu", "at": [0, 138, 190, 5], "font": { "bold": true }, "text": "Uwagi" },
      { "type": "text", "name": "Mu", "at": [0, 143, 190, 20], "frame": "all", "stretch": true },
      { "type": "text", "name": "Lustal", "at": [0, 166, 190, 5], "font": { "bold": true },
        "text": "Warunki spedycji, ustalenia" },
      { "type": "text", "name": "Mustal", "at": [0, 171, 190, 25], "frame": "all", "stretch": true }
    ] },
    { "kind": "pageFooter", "name": "PageFooter1", "height": 20, "objects": [
      { "type": "line", "name": "memo8", "at": [0, 0, 190, 0], "visible": false },
      { "type": "text", "name": "Mst1", "at": [0, 1, 190, 3], "font": { "size": 6 }, "text": "[stopka1]" },
      { "type": "text", "name": "Mst2", "at": [0, 4, 190, 3], "font": { "size": 6 }, "text": "[stopka2]" },
      { "type": "text", "name": "Mst3", "at": [0, 7, 190, 3], "font": { "size": 6 }, "text": "[stopka3]" },
      { "type": "text", "name": "Mst4", "at": [0, 10, 190, 3], "font": { "size": 6 }, "text": "[stopka4]" },
      { "type": "text", "name": "Mst5", "at": [0, 13, 190, 3], "font": { "size": 6 }, "text": "[stopka5]" }
    ] }
  ]
})json";

// The deposit's receipt or return confirmation.
const char kDepositTemplate[] = R"json({
  "name": "frxDEP", "title": "Depozyt",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 10 },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 130, "stretch": true, "objects": [
      { "type": "text", "name": "Mnazw", "at": [0, 0, 95, 30], "markup": true, "stretch": true, "font": { "size": 9 } },
      { "type": "text", "name": "Mdata", "at": [100, 0, 90, 6], "align": "right" },
      { "type": "text", "name": "LNag", "at": [0, 34, 190, 8], "align": "center", "font": { "size": 14, "bold": true } },
      { "type": "text", "name": "LNr", "at": [70, 43, 20, 7], "text": "Nr", "align": "right", "font": { "size": 12 } },
      { "type": "text", "name": "Mnr", "at": [92, 43, 40, 7], "font": { "size": 12, "bold": true } },
      { "type": "text", "name": "Lkli", "at": [0, 54, 90, 5], "text": "Klient", "font": { "bold": true } },
      { "type": "text", "name": "Mkli", "at": [0, 59, 90, 30], "stretch": true, "frame": "all" },
      { "type": "text", "name": "Lp", "at": [0, 92, 50, 6], "text": "Przedmiot depozytu" },
      { "type": "text", "name": "Mp", "at": [50, 92, 140, 6], "stretch": true, "font": { "bold": true } },
      { "type": "text", "name": "Li", "at": [0, 99, 50, 6], "text": "Ilość" },
      { "type": "text", "name": "Mi", "at": [50, 99, 40, 6] },
      { "type": "text", "name": "Lrej", "at": [0, 106, 50, 6], "text": "Nr rejestracyjny" },
      { "type": "text", "name": "Mrej", "at": [50, 106, 60, 6] },
      { "type": "text", "name": "Llokm", "at": [0, 113, 50, 6], "text": "Lokalizacja w Mag." },
      { "type": "text", "name": "Mlokm", "at": [50, 113, 60, 6] },
      { "type": "text", "name": "Lpod", "at": [110, 122, 80, 6], "text": "Podpis", "align": "center", "frame": "top" }
    ] }
  ]
})json";

// Looks the template up by name first and parses the JSON only when the preview has none, so a
// template already kept under that name wins over `json`. The parsed report is moved into the
// preview, hence the second lookup: the pointer handed back is to the preview's own copy, not to
// the local one. Null means the JSON could not be read. A template found here may still hold the
// texts of an earlier print.
report::TReport* EnsureTemplate(TFPreview& p, const QString& name, const char* json) {
    if (report::TReport* t = p.Template(name)) return t;
    auto r = report::ReadTemplate(QByteArray(json), nullptr);
    if (!r) return nullptr;
    p.SetTemplate(name, std::move(*r));
    return p.Template(name);
}

// A name the template lacks is passed over silently, so a misspelt name shows up only as a box
// that keeps its old text.
void SetText(report::TReport& r, const QString& name, const QString& text) {
    if (report::TReportObject* o = r.FindObject(name)) o->text = text;
}

// The order's tagged values keep "<", ">" and "&" as entities (the transport order's own form).
QString Tag(const QString& inf, const QString& name) {
    // "&amp;" has to be decoded last. A stored "&amp;lt;" then becomes "&lt;", the text that was
    // typed; decoding "&amp;" first would turn it into "<".
    QString v = GetTagValue(inf, name);
    return v.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
}

// Needed for the boxes whose template says "markup": true, where "<" or "&" in a value would be
// read as formatting. The other boxes take the text as it is and must not be escaped.
QString Esc(const QString& v) { return report::EscapeMarkup(v); }

// The date of a stored text with dashes; "" for none.
QString Dashed(const QString& stored) { return StoredDateToText(stored, "-"); }

// A volume that reads as the number 0 prints empty; one that is no number prints as written.
QString Volume(const QString& v) {
    // The number is parsed only to test it for zero; the original text is returned, not a
    // reformatted one. So "0" gives "", while "12" comes back as "12".
    if (v.trimmed().isEmpty()) return {};
    const std::optional<double> n = ParseTypedNumber(v);
    if (n && *n == 0) return {};
    return v;
}

// One row of `dok`, copied out so that the dataset can close before printing. ReadOrder fills it
// by position, so the order of the members is part of the contract: twelve strings, then the
// amount. Swapping two strings here would still compile and would print them in each other's
// place. `inf` and `notk` hold tagged text, to be read through Tag.
struct TOrderRow {
    QString nrR, dwy, dpl, tpl, odb, reg, notk, inf, nazw, ulic, kodp, mias;
    double wwart = 0;
};

// Gives nothing for an empty ID, a failed query or an ID with no row, so callers need a single
// test.
std::optional<TOrderRow> ReadOrder(const QString& id) {
    TDataSet h;
    // The order of the tests matters: Eof is asked only once the query has opened. The ID is
    // passed as a bound parameter and never becomes part of the SQL text.
    if (id.isEmpty() || !OpenQuery(h, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id}) ||
        h.Eof())
        return std::nullopt;
    // The values must follow the member order of TOrderRow exactly. The amount is rounded to two
    // decimals here, before it is formatted for print.
    return TOrderRow{h.Str("NrR"),  h.Str("Dwy"),  h.Str("Dpl"),  h.Str("Tpl"),
                     h.Str("Odb"),  h.Str("Reg"),  h.Str("Notk"), h.Str("Inf"),
                     h.Str("Nazw"), h.Str("Ulic"), h.Str("KodP"), h.Str("Mias"),
                     VariantRound2(h.Field("WWart"))};
}

// The last steps shared by the two forms that have a "Plogo" picture. The picture is loaded before
// the report is prepared, and the preview opens only if the preparation succeeds. Set every text
// before calling this.
void Show(TFPreview& p, report::TReport& r, const QString& name) {
    LoadReportPicture(r, "Plogo", p.PrintSettings());
    if (!p.PrepareReport(name)) return;
    p.ShowPreview();
}

}  // namespace

// Here the firm itself is the carrier (box 16), while sender and consignee come from the order.
// PrintTransportOrder turns this round: there the carrier is read from the tags.
void PrintCmrConsignmentNote(const QString& id) {
    const std::optional<TOrderRow> o = ReadOrder(id);
    if (!o) return;
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxCMR", kCmrTemplate);
    if (!t) return;
    report::TReport& r = *t;
    // The print state is changed only once both the row and the template are at hand, so a call
    // that ends early leaves it as it was.
    PrintKind = "PRINT";
    PrintSourceKind = "CMR";
    p.DocumentNumber = o->nrR;
    const TFirmPrintData& f = p.FirmData();
    const QString& inf = o->inf;
    // "\r" starts a new line within a box, here and in the other texts below.
    SetText(r, "Mprze", f.Nazw + " " + f.Nazw2 + "\r" + f.KodP + " " + f.Mias + " " + f.Ulic +
                            "\r" + "NIP " + f.NIP + "\r" + " tel." + f.T1 + "  " + f.T2 + "  fax" +
                            f.fax);
    SetText(r, "Mwymi", f.Mias);
    SetText(r, "Mwydn", Dashed(o->dwy));
    // Sender and consignee are filled unless C1 is exactly "N"; the two boxes are filled or left
    // blank together.
    if (Tag(inf, "C1") != "N") {
        SetText(r, "Mnad", o->nazw + "\r" + o->ulic + "\r" + o->kodp + " " + o->mias);
        SetText(r, "Modb", Tag(inf, "NO") + "\r" + Tag(inf, "UO") + "\r" + Tag(inf, "KPO") + " " +
                               Tag(inf, "MO"));
    } else {
        // The boxes are emptied explicitly because the template is kept between prints; skipping
        // them could leave the parties of the previous note on this one.
        SetText(r, "Mnad", QString());
        SetText(r, "Modb", QString());
    }
    // The place name is flattened to one line because date and hour follow it on that line and the
    // address goes on the next. The box is 14 high and does not stretch, so line breaks inside the
    // name would push the address down. The loading place below is built the same way from the
    // tags ending in Z.
    SetText(r, "Mado", LineBreaksToSpaces(Tag(inf, "ND")) + "    " + Dashed(o->dpl) +
                           Tag(inf, "GD") + "\r" + Tag(inf, "UD") + " " + Tag(inf, "MD") + " " +
                           Tag(inf, "KRD"));
    SetText(r, "Maza", LineBreaksToSpaces(Tag(inf, "NZ")) + "    " + Dashed(o->tpl) +
                           Tag(inf, "GZ") + "\r" + Tag(inf, "UZ") + " " + Tag(inf, "MZ") + " " +
                           Tag(inf, "KRZ"));
    // The test runs the other way from C1: only an exact "T" fills this box, and any other value
    // blanks it.
    SetText(r, "Mzlec", Tag(inf, "C17") == "T" ? LineBreaksToSpaces(Tag(inf, "NP")) + "\r" +
                                                     Tag(inf, "UP") + " " + Tag(inf, "MP")
                                               : QString());
    // The goods tags have two digits: the first picks the column (0 goods, 1 pieces, 2 weight, 3
    // volume), the second the goods line, 1 or 2. Each box gets both lines even when one is empty,
    // so the entries stay level across the four boxes.
    SetText(r, "Mlad", Tag(inf, "01") + "\r" + Tag(inf, "02"));
    SetText(r, "Milo", Tag(inf, "11") + "\r" + Tag(inf, "12"));
    SetText(r, "Mkg", Tag(inf, "21") + "\r" + Tag(inf, "22"));
    // With "0" in tag 31 and "12" in tag 32 the box holds an empty first line and "12" on the
    // second, still level with its goods line.
    SetText(r, "Mobj", Volume(Tag(inf, "31")) + "\r" + Volume(Tag(inf, "32")));
    SetText(r, "Minstr", Tag(inf, "INSTR"));
    Show(p, r, "frxCMR");
}

// Uses the same `dok` row as the CMR note, but names the contractor from the NP, UP, KPP and MP
// tags and adds the freight amount and the agreed terms.
void PrintTransportOrder(const QString& id) {
    const std::optional<TOrderRow> o = ReadOrder(id);
    if (!o) return;
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxZlecTr", kOrderTemplate);
    if (!t) return;
    report::TReport& r = *t;
    PrintKind = "PRINT";
    PrintSourceKind = "ZLECTR";
    p.DocumentNumber = o->nrR;
    const TFirmPrintData& f = p.FirmData();
    const QString& inf = o->inf;
    // A filled `odb` means the ordering party is taken from the tags ending in ZL, with its NIP;
    // when it is empty, the firm itself is the ordering party.
    if (!o->odb.isEmpty())
        SetText(r, "Mnad", Tag(inf, "NZL") + "\r" + Tag(inf, "UZL") + "\r" + Tag(inf, "KPZL") +
                               " " + Tag(inf, "MZL") + "\r" + "NIP " + Tag(inf, "NIPZL"));
    else
        SetText(r, "Mnad", f.Nazw + " " + f.Nazw2 + "\r" + f.Ulic + "\r" + f.KodP + " " + f.Mias);
    SetText(r, "Mnr", o->nrR);
    SetText(r, "Mdata", f.Mias + " " + Dashed(o->dwy));
    SetText(r, "Modb", Tag(inf, "NP") + "\r" + Tag(inf, "UP") + "\r" + Tag(inf, "KPP") + " " +
                           Tag(inf, "MP"));
    // Builds the delivery and loading boxes from one pattern; `s` is the last letter of the tag
    // names, so "D" reads GD, ND, UD, KPD and MD. Tag values are escaped because both boxes
    // interpret markup, which the bold first line relies on: a name such as "A<B" would otherwise
    // be read as the start of a tag.
    const auto place = [&](const QString& date, const QString& s) {
        // Without an hour the caption "godz." is dropped too, leaving just the date in bold.
        const QString hour = Tag(inf, "G" + s).isEmpty() ? QString() : " godz. " + Esc(Tag(inf, "G" + s));
        return "<b>" + Dashed(date) + " " + hour + "</b>" + "\r" + Esc(Tag(inf, "N" + s)) + "\r" +
               Esc(Tag(inf, "U" + s)) + "\r" + Esc(Tag(inf, "KP" + s)) + " " + Esc(Tag(inf, "M" + s));
    };
    SetText(r, "Md", place(o->dpl, "D"));
    SetText(r, "Mz", place(o->tpl, "Z"));
    SetText(r, "Mwa", FormatAmount(o->wwart) + " " + o->reg);
    // For tags 01 "Palety", 11 "10", 21 "500" and 31 "12" the text is "Palety 10", then "500 kg
    // 12 m3", then tag 41 on its own line. Volumes do not go through Volume here, so a zero is
    // printed.
    QString cargo = Tag(inf, "01") + " " + Tag(inf, "11") + "\r" + Tag(inf, "21") + " kg    " +
                    Tag(inf, "31") + " m3" + "\r" + Tag(inf, "41");
    // Tag 02 alone decides on the second item: when it is empty, tags 12, 22, 32 and 42 are not
    // printed even if they are filled.
    if (!Tag(inf, "02").isEmpty())
        cargo += "\r" + Tag(inf, "02") + " " + Tag(inf, "12") + "\r" + Tag(inf, "22") + " kg    " +
                 Tag(inf, "32") + " m3" + "\r" + Tag(inf, "42");
    SetText(r, "ML", cargo);
    SetText(r, "Mu", Tag(inf, "UWP") + "\r" + Tag(inf, "INSTR"));
    // The terms are the one tagged value read from `notk` instead of `inf`.
    SetText(r, "Mustal", Tag(o->notk, "NU"));
    // Must come before Show, which prepares the report together with its page footer.
    p.FillFooterTexts(r, true);
    Show(p, r, "frxZlecTr");
}

// Prints either the acceptance or the return of a deposit from the same row and template. The
// condition on Ro keeps out other kinds of `ewid` rows, so an ID of another kind prints nothing.
void PrintDepositReceipt(const QString& ide, const QString& variant) {
    TDataSet h;
    if (ide.isEmpty() ||
        !OpenQuery(h, "SELECT * FROM " + Tab("ewid") + " WHERE IDe = ? AND Ro = 'dep'", {ide}) ||
        h.Eof())
        return;
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxDEP", kDepositTemplate);
    if (!t) return;
    report::TReport& r = *t;
    PrintKind = "PRINT";
    PrintSourceKind = "DEP";
    // Only an exact "P" means acceptance; any other variant, an empty one included, prints the
    // return confirmation.
    const bool acceptance = variant == "P";
    // A null number stays blank, both on the form and as the document number, instead of turning
    // into 0.
    const QString nr = h.Field("iz").isNull() ? QString() : QString::number(h.Int("iz"));
    p.DocumentNumber = nr;
    SetText(r, "Mnazw", p.BuildSellerHeader(QString(), QString()));
    // The Str4 line and the e-mail line appear only when filled, so they leave no blank lines; the
    // "tel." line is printed even without a number. The captions are wrapped in QString because
    // C++ cannot add two string literals.
    QString client = h.Str("Co") + "\r";
    if (!h.Str("Str4").isEmpty()) client += VariantToStrApos(h.Field("Str4")) + "\r";
    client += h.Str("Str5") + " " + h.Str("Str3");
    client += "\r" + QString("tel. ") + h.Str("Str2");
    if (!h.Str("Str1").isEmpty()) client += "\r" + QString("email ") + h.Str("Str1");
    SetText(r, "LNag", acceptance ? "Przyjęcie przyjęcia depozytu" : "Potwierdzenie zwrotu depozytu");
    SetText(r, "Mkli", client);
    // Acceptance takes its date from `Data`, a return from `IDw`; both print with dots, unlike the
    // dashes on the transport forms.
    SetText(r, "Mdata", acceptance ? "Data : " + StoredDateToText(h.Str("Data"), ".")
                                   : "Data zwrotu : " + StoredDateToText(h.Str("IDw"), "."));
    SetText(r, "Mnr", nr);
    SetText(r, "Mp", h.Str("Okaz"));
    // A null quantity prints as an empty box, so that it is not mistaken for a quantity of zero.
    SetText(r, "Mi", h.Field("il").isNull() ? QString() : FormatQuantity(h.Field("il")));
    SetText(r, "Mrej", h.Str("Nr"));
    SetText(r, "Mlokm", h.Str("IDp"));
    // Show is not used here because this template has no "Plogo" picture to load; the rule is the
    // same, with no preview unless the preparation succeeds.
    if (!p.PrepareReport("frxDEP")) return;
    p.ShowPreview();
}

}  // namespace trovela
