/*
 * Prints three forms for a service order read from the `dok` table: the order itself with labour
 * and parts, the two-copy confirmation of receipt, and the pickup confirmation. Each print routine
 * gets its template from EnsureTemplate, fills the named text objects from the header and its
 * tagged `Notk` and `Inf` fields, prepares the report and shows it. Templates are built once and
 * kept by the shared preview, so a routine has to reset whatever the previous document left in
 * them. Captions and switches come from the SERN setting through ServiceSettingTag. Object names
 * tie the JSON to the filling code, with a suffix telling the second copy apart.
 */
#include "printing/builders/ServiceOrderPrints.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/Markup.h"
#include "printing/report/TemplateFile.h"
#include "shell/Tdane.h"

#include <QSet>

namespace trovela {

namespace {

// The device block shared by the order and the confirmation: captions and values, eight feature
// slots. `y` is the top of the block in the title band.
QString DeviceBlock(int y, const QString& suffix) {
    // Caption and value object of each row. FillDevice addresses the same names, so a row added
    // here needs its entry in both arrays there.
    static const char* const rows[][2] = {{"McoT", "Mco"}, {"MmarT", "Mmar"}, {"MnrejT", "Mnrej"},
                                          {"MsnT", "Msn"},  {"MfnT", "Mfn"},  {"MgwT", "Mgw"},
                                          {"MdzT", "Mdz"},  {"MrpT", "Mrp"}};
    QString j;
    int at = y;
    // Each object written here ends with a comma, so the block may stand only where another object
    // follows it in the list.
    j += QString(R"({ "type": "text", "name": "Mtypn%1", "at": [0, %2, 95, 5], "font": { "bold": true } },)")
             .arg(suffix)
             .arg(at);
    at += 5;
    for (const auto& r : rows) {
        // A marker used twice, like the height and the suffix here, is filled in both places by a
        // single arg call.
        j += QString(R"({ "type": "text", "name": "%1%3", "at": [0, %2, 35, 5] },)"
                     R"({ "type": "text", "name": "%4%3", "at": [35, %2, 60, 5], "font": { "bold": true } },)")
                 .arg(r[0])
                 .arg(at)
                 .arg(suffix)
                 .arg(r[1]);
        // The type line and eight rows of 5 mm make the block 45 mm high: started at 50 it ends at
        // 95, just above the fault description at 96.
        at += 5;
    }
    for (int n = 1; n <= 8; ++n) {
        // The slots run down two columns of four. Slot 6 gets column 1 and row 1, so its caption
        // stands at x 145 and its value at x 165, both at y + 10. They start hidden, and
        // FillDevice shows those it has used.
        const int col = (n - 1) / 4, row = (n - 1) % 4;
        j += QString(R"({ "type": "text", "name": "Mt%1%4", "at": [%2, %3, 30, 5], "visible": false },)"
                     R"({ "type": "text", "name": "Mw%1%4", "at": [%5, %3, 40, 5], "visible": false, "font": { "bold": true } },)")
                 .arg(n)
                 .arg(100 + col * 45)
                 .arg(y + 5 + row * 5)
                 .arg(suffix)
                 .arg(100 + col * 45 + 20);
    }
    return j;
}

// The two tables are separate data bands with their own datasets: ArrayDS holds labour and
// transport, ArrayDS2 the parts. Their records use different tags for name and value, `nazwr` and
// `wartr` against `nazw` and `wart`, and PrintServiceOrder has to write them so. Cells for names
// and codes are marked-up text, which is why those fields are escaped before they go in.
QString OrderTemplate() {
    return QString(R"json({
  "name": "frxZLEC", "title": "Zlecenie serwisowe",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 9 },
  "variables": { "serwisant": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 150, "objects": [
      { "type": "text", "name": "Mnazw", "at": [0, 0, 95, 30], "markup": true },
      { "type": "text", "name": "Ltyt", "at": [100, 0, 90, 7], "text": "Zlecenie serwisowe", "align": "center", "font": { "size": 13, "bold": true } },
      { "type": "text", "name": "Mnr", "at": [100, 7, 90, 7], "align": "center", "font": { "size": 12, "bold": true } },
      { "type": "text", "name": "Mdata", "at": [100, 15, 90, 14], "align": "center" },
      { "type": "text", "name": "Lkli", "at": [100, 30, 90, 5], "text": "Klient", "font": { "bold": true, "underline": true } },
      { "type": "text", "name": "Mkli", "at": [100, 35, 90, 28] },
      %1
      { "type": "text", "name": "Lo", "at": [0, 96, 190, 5], "text": "Opis usterki", "font": { "bold": true } },
      { "type": "text", "name": "Mo", "at": [0, 101, 190, 14] },
      { "type": "text", "name": "Lu", "at": [0, 116, 190, 5], "text": "Uwagi / Zakres naprawy", "font": { "bold": true } },
      { "type": "text", "name": "Mu", "at": [0, 121, 190, 14] },
      { "type": "text", "name": "Mtx", "at": [0, 136, 190, 5] },
      { "type": "text", "name": "Lrob", "at": [0, 143, 190, 6], "text": "Robocizna i transport", "font": { "bold": true } }
    ] },
    { "kind": "header", "name": "HeaderR", "height": 6, "font": { "bold": true }, "objects": [
      { "type": "text", "name": "HRnazw", "at": [0, 0, 120, 6], "text": "Nazwa", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "HRil", "at": [120, 0, 20, 6], "text": "Ilość", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "HRcena", "at": [140, 0, 25, 6], "text": "Cena", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "HRwart", "at": [165, 0, 25, 6], "text": "Wartość", "align": "right", "fill": "#F3F3F3", "frame": "all" }
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Dnazwr", "at": [0, 0, 120, 5], "text": "[nazwr]", "markup": true, "stretch": true, "frame": "all" },
      { "type": "text", "name": "Dil", "at": [120, 0, 20, 5], "text": "[il]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dcena", "at": [140, 0, 25, 5], "text": "[cena]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dwartr", "at": [165, 0, 25, 5], "text": "[wartr]", "align": "right", "frame": "all", "fitBand": true }
    ] },
    { "kind": "header", "name": "HeaderC", "height": 12, "font": { "bold": true }, "objects": [
      { "type": "text", "name": "Lcz", "at": [0, 1, 190, 5], "text": "Części zamienne" },
      { "type": "text", "name": "HCnazw", "at": [0, 6, 90, 6], "text": "Nazwa", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "HCkod", "at": [90, 6, 30, 6], "text": "Kod", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "HCil", "at": [120, 6, 20, 6], "text": "Ilość", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "HCcena", "at": [140, 6, 25, 6], "text": "Cena", "align": "right", "fill": "#F3F3F3", "frame": "all" },
      { "type": "text", "name": "HCwart", "at": [165, 6, 25, 6], "text": "Wartość", "align": "right", "fill": "#F3F3F3", "frame": "all" }
    ] },
    { "kind": "data", "name": "MasterData2", "dataset": "ArrayDS2", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Cnazw", "at": [0, 0, 90, 5], "text": "[nazw]", "markup": true, "stretch": true, "frame": "all" },
      { "type": "text", "name": "Ckod", "at": [90, 0, 30, 5], "text": "[kod]", "markup": true, "frame": "all", "fitBand": true },
      { "type": "text", "name": "Cil", "at": [120, 0, 20, 5], "text": "[il]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Ccena", "at": [140, 0, 25, 5], "text": "[cena]", "align": "right", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Cwart", "at": [165, 0, 25, 5], "text": "[wart]", "align": "right", "frame": "all", "fitBand": true }
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": 50, "objects": [
      { "type": "text", "name": "Lsn", "at": [110, 2, 40, 5], "text": "netto", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Lsb", "at": [150, 2, 40, 5], "text": "brutto", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Lsc", "at": [60, 7, 50, 5], "text": "Części", "align": "right" },
      { "type": "text", "name": "Mscn", "at": [110, 7, 40, 5], "align": "right" },
      { "type": "text", "name": "Msc", "at": [150, 7, 40, 5], "align": "right" },
      { "type": "text", "name": "Lsr", "at": [60, 12, 50, 5], "text": "Robocizna", "align": "right" },
      { "type": "text", "name": "Msrn", "at": [110, 12, 40, 5], "align": "right" },
      { "type": "text", "name": "Msr", "at": [150, 12, 40, 5], "align": "right" },
      { "type": "text", "name": "Lst", "at": [60, 17, 50, 5], "text": "Transport", "align": "right" },
      { "type": "text", "name": "Mstn", "at": [110, 17, 40, 5], "align": "right" },
      { "type": "text", "name": "Mst", "at": [150, 17, 40, 5], "align": "right" },
      { "type": "text", "name": "Lsuma", "at": [60, 22, 50, 5], "text": "Razem", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Msuman", "at": [110, 22, 40, 5], "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Msuma", "at": [150, 22, 40, 5], "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Lser", "at": [0, 38, 80, 5], "text": "Serwisant: [serwisant]", "align": "center" },
      { "type": "text", "name": "Lpod", "at": [110, 43, 80, 5], "text": "Podpis klienta", "align": "center", "frame": "top" }
    ] }
  ]
})json")
        .arg(DeviceBlock(50, {}));
}

// One copy of the confirmation, with every position counted from `y` and every name ending in `s`.
// The list ends without a comma, as the copy fills its band alone. The lowest objects end at y +
// 117, so the second copy, started at 4, reaches 121 of the band's 125 mm.
QString ConfirmationCopy(const QString& s, int y) {
    return QString(R"(
      { "type": "text", "name": "Mnazw%1", "at": [0, %2, 95, 26], "markup": true },
      { "type": "text", "name": "Ltyt%1", "at": [100, %2, 90, 6], "text": "Potwierdzenie przyjęcia do naprawy", "align": "center", "font": { "size": 11, "bold": true } },
      { "type": "text", "name": "Mnr%1", "at": [100, %3, 90, 6], "align": "center", "font": { "size": 11, "bold": true } },
      { "type": "text", "name": "Mdata%1", "at": [100, %4, 90, 5], "markup": true },
      { "type": "text", "name": "Mdatz%1", "at": [100, %5, 90, 5], "markup": true },
      { "type": "text", "name": "Mkli%1", "at": [100, %6, 90, 24] },
      { "type": "text", "name": "Mpn%1", "at": [0, %7, 95, 5], "visible": false },
      %8
      { "type": "text", "name": "Lo%1", "at": [0, %9, 60, 5], "text": "Opis usterki", "font": { "bold": true } },
      { "type": "text", "name": "Mo%1", "at": [0, %10, 95, 10] },
      { "type": "text", "name": "Lw%1", "at": [100, %9, 90, 5], "text": "Załączone wyposażenie", "font": { "bold": true } },
      { "type": "text", "name": "Mw%1", "at": [100, %10, 90, 10] },
      { "type": "text", "name": "Lu%1", "at": [0, %11, 190, 5], "text": "Uwagi / Zakres naprawy", "font": { "bold": true } },
      { "type": "text", "name": "Mu%1", "at": [0, %12, 190, 8] },
      { "type": "text", "name": "Mpotw%1", "at": [0, %13, 120, 5] },
      { "type": "text", "name": "Lpod%1", "at": [130, %13, 60, 5], "text": "Podpis klienta", "align": "center", "frame": "top" })")
        .arg(s)
        .arg(y)
        .arg(y + 6)
        .arg(y + 13)
        .arg(y + 18)
        .arg(y + 24)
        .arg(y + 93)
        .arg(DeviceBlock(y + 30, s))
        .arg(y + 80)
        .arg(y + 85)
        .arg(y + 96)
        .arg(y + 101)
        .arg(y + 112);
}

// Both copies go in through one arg call, which replaces the two markers together and does not
// search the first copy's text for the second marker. The bands take 250 mm of the 281 mm between
// the margins, so both copies fit on one sheet unless the child band is told to start a new page.
QString ConfirmationTemplate() {
    return QString(R"json({
  "name": "frxZLECpot", "title": "Potwierdzenie przyjęcia do naprawy",
  "page": { "size": "A4", "orientation": "portrait", "margins": [8, 8, 8, 8] },
  "font": { "family": "Arial", "size": 8 },
  "variables": { "serwisant": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 125, "child": "Child1", "objects": [%1
    ] },
    { "kind": "child", "name": "Child1", "height": 125, "objects": [%2
    ] }
  ]
})json")
        .arg(ConfirmationCopy({}, 0), ConfirmationCopy("_2", 4));
}

// A single title band without line tables or feature slots; its device rows stop at the fifth one,
// `Mfn`.
QString PickupTemplate() {
    return QString(R"json({
  "name": "frxZLECodb", "title": "Potwierdzenie odbioru",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 9 },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 120, "objects": [
      { "type": "text", "name": "Mnazw", "at": [0, 0, 95, 30], "markup": true },
      { "type": "text", "name": "Ltyt", "at": [100, 0, 90, 7], "text": "Potwierdzenie odbioru", "align": "center", "font": { "size": 13, "bold": true } },
      { "type": "text", "name": "Mnr", "at": [100, 7, 90, 7], "align": "center", "font": { "size": 12, "bold": true } },
      { "type": "text", "name": "Mdata", "at": [100, 15, 90, 5], "align": "center" },
      { "type": "text", "name": "Lkli", "at": [100, 24, 90, 5], "text": "Klient", "font": { "bold": true, "underline": true } },
      { "type": "text", "name": "Mkli", "at": [100, 29, 90, 20] },
      { "type": "text", "name": "McoT", "at": [0, 55, 40, 5] },
      { "type": "text", "name": "Mco", "at": [40, 55, 150, 5], "font": { "bold": true } },
      { "type": "text", "name": "MmarT", "at": [0, 60, 40, 5] },
      { "type": "text", "name": "Mmar", "at": [40, 60, 150, 5], "font": { "bold": true } },
      { "type": "text", "name": "MnrejT", "at": [0, 65, 40, 5] },
      { "type": "text", "name": "Mnrej", "at": [40, 65, 150, 5], "font": { "bold": true } },
      { "type": "text", "name": "MsnT", "at": [0, 70, 40, 5] },
      { "type": "text", "name": "Msn", "at": [40, 70, 150, 5], "font": { "bold": true } },
      { "type": "text", "name": "MfnT", "at": [0, 75, 40, 5] },
      { "type": "text", "name": "Mfn", "at": [40, 75, 150, 5], "font": { "bold": true } },
      { "type": "text", "name": "Lodb", "at": [0, 88, 190, 5], "text": "Potwierdzam odbiór urządzenia" },
      { "type": "text", "name": "Lpod", "at": [110, 110, 80, 5], "text": "Podpis klienta", "align": "center", "frame": "top" }
    ] }
  ]
})json");
}

// The returned report belongs to the preview and is reused by later prints, with the texts and
// visibility set for the last document still in it. A name other than the first two gets the
// pickup form. Null means the JSON could not be read, and the callers then leave without a
// message.
report::TReport* EnsureTemplate(TFPreview& p, const QString& name) {
    if (report::TReport* t = p.Template(name)) return t;
    const QString json = name == "frxZLEC"      ? OrderTemplate()
                         : name == "frxZLECpot" ? ConfirmationTemplate()
                                                : PickupTemplate();
    auto r = report::ReadTemplate(json.toUtf8(), nullptr);
    if (!r) return nullptr;
    p.SetTemplate(name, std::move(*r));
    // Fetched again from the preview, because the local report has been moved into it.
    return p.Template(name);
}

// Needed for database text that goes into a marked-up object: without it a "<" in a part's name
// would be read as the start of a tag.
QString Esc(const QString& v) { return report::EscapeMarkup(v); }

// The client block: name, street, postal code and town, and with contacts the phone and mail.
QString ClientBlock(const TDataSet& h, bool contacts) {
    // An empty street leaves no blank line in the block. The telephone number is read from the
    // `kraj` column.
    QString t = VariantToStrApos(h.Field("Nazw")) + "\r";
    if (!h.Str("Ulic").isEmpty()) t += h.Str("Ulic") + "\r";
    t += h.Str("KodP") + " " + h.Str("Mias");
    if (contacts) t += "\r" + QString("tel. ") + h.Str("kraj") + "\r" + "email " + h.Str("Mail");
    return t;
}

// The route for plain values, which are passed here unescaped. Texts that contain tags go to
// SetMemoText instead, with their data escaped by the caller.
void SetValue(report::TReport& r, const QString& name, const QString& value) { r.SetMemoValue(name, value); }

// Joins the repair type and the place, so "A" and "B" print as "A / B". A value that begins with
// "-->" is dropped, and the type is dropped together with its separator, leaving just "B". The
// setting IGW with the value N removes the type from all forms.
QString RepairTypeText(const QString& inf) {
    QString type = GetTagValue(inf, "TYPN") + " / ";
    if (GetTagValue(inf, "TYPN").startsWith("-->") || ServiceSettingTag("IGW") == "N") type.clear();
    QString place = GetTagValue(inf, "MIEN");
    if (place.startsWith("-->")) place.clear();
    return type + place;
}

// Each entry gives the caption's object, the setting tag that holds the caption's wording, and the
// tag of the value in `inf`. The value objects stand in the second array at the same index, so the
// two must keep one order. The suffix selects the copy, and `features` is false for a form without
// feature slots.
void FillDevice(report::TReport& r, const QString& inf, const QString& s, bool features) {
    static const char* const caps[][3] = {{"McoT", "MO", "NAZW"}, {"MmarT", "MA", "MARK"}, {"MnrejT", "NR", "NR"},
                                          {"MsnT", "SN", "SN"},   {"MfnT", "FN", "FN"},   {"MgwT", "GW", "GW"},
                                          {"MdzT", "DZ", "DZ"},   {"MrpT", "RP", "RP"}};
    static const char* const values[] = {"Mco", "Mmar", "Mnrej", "Msn", "Mfn", "Mgw", "Mdz", "Mrp"};
    for (int i = 0; i < 8; ++i) {
        SetValue(r, QString(caps[i][0]) + s, ServiceSettingTag(caps[i][1]));
        SetValue(r, QString(values[i]) + s, GetTagValue(inf, caps[i][2]));
    }
    SetValue(r, "Mtypn" + s, RepairTypeText(inf));
    if (!features) return;
    // All slots are hidden first, since the kept template may still show the features of the
    // document printed before.
    for (int n = 1; n <= 8; ++n) {
        r.SetVisible(QString("Mt%1%2").arg(n).arg(s), false);
        r.SetVisible(QString("Mw%1%2").arg(n).arg(s), false);
    }
    // The slot number moves on only after a feature has been placed, so empty ones leave no gap:
    // with values for the first and third feature, slots 1 and 2 are used. Entries with a non-zero
    // number are passed over, and whatever comes after the eighth filled slot is not printed.
    // Without `dane` all slots stay hidden.
    int n = 1;
    if (dane)
        for (const FeatureEntry& f : dane->LVo) {
            if (n > 8) break;
            if (f.NrValue() != 0) continue;
            // The feature's value is stored under its own name with a "C" in front.
            const QString v = GetTagValue(inf, "C" + f.Nopc);
            if (v.isEmpty()) continue;
            SetValue(r, QString("Mt%1%2").arg(n).arg(s), f.Nopc);
            SetValue(r, QString("Mw%1%2").arg(n).arg(s), v);
            r.SetVisible(QString("Mt%1%2").arg(n).arg(s), true);
            r.SetVisible(QString("Mw%1%2").arg(n).arg(s), true);
            ++n;
        }
}

// A zero sum prints as an empty field, which leaves the summary blank on an order without priced
// lines.
QString SumText(double v) { return v == 0 ? QString() : FormatAmount(v); }

// Reads the order's header; false when there is none.
bool ReadHeader(TDataSet& h, const QString& id) {
    return OpenQuery(h, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id}) && !h.Eof();
}

}  // namespace

// The header is read before the shared print state is changed, so an unknown id leaves PrintKind,
// PrintSourceKind and the document number as they were and opens no preview.
void PrintServiceOrder(const QString& id) {
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxZLEC");
    if (!t) return;
    report::TReport& r = *t;
    r.SetMemoText("Mnazw", p.BuildSellerHeader(QString(), QString()));
    TDataSet h;
    if (!ReadHeader(h, id)) return;
    PrintKind = "PRINT";
    PrintSourceKind = "ZLEC";
    p.DocumentNumber = h.Str("NrR");
    // The hour is added to the deadline text only, so an order that has an hour but no deadline
    // shows neither.
    const QString hours = h.Str("BankS").isEmpty() ? QString() : " (godz." + h.Str("BankS") + ")";
    const QString deadline = h.Str("Tpl").isEmpty()
                                 ? QString()
                                 : "\r\rTermin wykonania/odbioru : " + StoredDateToText(h.Str("Tpl"), ".") + hours;
    SetValue(r, "Mkli", ClientBlock(h, true));
    SetValue(r, "Mdata", "Data przyjęcia: " + StoredDateToText(h.Str("Dwy"), ".") + deadline);
    SetValue(r, "Mnr", h.Str("NrR"));
    r.SetVariable("serwisant", h.Str("OW"));
    // Emptied on every print, so the line under the remarks stays blank.
    SetValue(r, "Mtx", QString());
    const QString notk = h.Str("Notk"), inf = h.Str("Inf");
    SetValue(r, "Mo", GetTagValue(notk, "OP"));
    SetValue(r, "Mu", GetTagValue(notk, "UW"));
    FillDevice(r, inf, {}, true);
    // Everything the form needs from the header has to be read above this line.
    h.Close();

    QStringList labour, parts;
    // Running net and gross sums in pairs: parts (pn, pb), labour (ln, lb) and transport (tn, tb).
    double pn = 0, pb = 0, ln = 0, lb = 0, tn = 0, tb = 0;
    TDataSet ds;
    QVariantList lineParams;
    if (OpenQuery(ds, "SELECT * FROM " + DocumentLinesSql("*", id, lineParams) + " ORDER BY ID", lineParams))
        for (; !ds.Eof(); ds.Next()) {
            // Quantity goes to three decimals, the unit price to two, and the product to two
            // again: 0.333 × 9.99 = 3.32667 counts as 3.33. Net and gross are worked out
            // separately, each from its own stored unit price.
            const double q = VariantRound3(ds.Field("il"));
            const double net = RoundTo(2, VariantRound2(ds.Field("CN")) * q);
            const double gross = RoundTo(2, VariantRound2(ds.Field("CB")) * q);
            // The table shows gross unit prices and gross values; net appears only in the sums at
            // the end.
            const QString cena = FormatAmount(VariantRound2(ds.Field("CB")));
            // TU equal to "T" marks a part; every other line goes to the labour table.
            if (ds.Str("TU") == "T") {
                // Rounding after each addition keeps binary fractions from building up over many
                // lines.
                pn = RoundTo(2, pn + net);
                pb = RoundTo(2, pb + gross);
                parts << MakeTag(Esc(ds.Str("Nazw")), "nazw") + MakeTag(Esc(ds.Str("Kod")), "kod") +
                             MakeTag(FormatQuantity(q), "il") + MakeTag(cena, "cena") +
                             MakeTag(FormatAmount(gross), "wart");
            } else {
                // A line with something in `dwaz` counts as transport in the sums, but it is still
                // listed in the labour table with the rest.
                if (!ds.Str("dwaz").trimmed().isEmpty()) {
                    tn = RoundTo(2, tn + net);
                    tb = RoundTo(2, tb + gross);
                } else {
                    ln = RoundTo(2, ln + net);
                    lb = RoundTo(2, lb + gross);
                }
                labour << MakeTag(Esc(ds.Str("Nazw")), "nazwr") + MakeTag(QString(), "kod") +
                              MakeTag(FormatQuantity(q), "il") + MakeTag(cena, "cena") +
                              MakeTag(FormatAmount(gross), "wartr");
            }
        }
    // A table without lines gets empty rows, four for labour and five for parts, so that the
    // printed form keeps a framed grid. The tags are present but empty, so each cell prints blank.
    if (labour.isEmpty())
        for (int i = 0; i < 4; ++i) labour << MakeTag({}, "nazwr") + MakeTag({}, "il") + MakeTag({}, "cena") + MakeTag({}, "wartr");
    if (parts.isEmpty())
        for (int i = 0; i < 5; ++i)
            parts << MakeTag({}, "nazw") + MakeTag({}, "kod") + MakeTag({}, "il") + MakeTag({}, "cena") + MakeTag({}, "wart");
    SetValue(r, "Msc", SumText(pb));
    SetValue(r, "Msr", SumText(lb));
    SetValue(r, "Mst", SumText(tb));
    // The grand totals add the three rounded sums, so they agree with the figures above them:
    // parts 100.00, labour 50.00 and transport 20.00 give 170.00.
    SetValue(r, "Msuma", SumText(RoundTo(2, pb + lb + tb)));
    SetValue(r, "Mscn", SumText(pn));
    SetValue(r, "Msrn", SumText(ln));
    SetValue(r, "Mstn", SumText(tn));
    SetValue(r, "Msuman", SumText(RoundTo(2, pn + ln + tn)));
    // Labour feeds the first data band and parts the second; both lists have to be set before the
    // report is prepared.
    p.LineRecords = labour;
    p.SummaryRecords = parts;
    if (!p.PrepareReport("frxZLEC")) return;
    p.ShowPreview();
    // The preview object is shared by all printouts, so the rows are removed once this one has
    // been shown.
    p.LineRecords.clear();
    p.SummaryRecords.clear();
}

// Fills both copies from one header in a single pass and prints no lines. As in PrintServiceOrder,
// an unknown id ends the routine before the print state changes.
void PrintServiceOrderConfirmation(const QString& id) {
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxZLECpot");
    if (!t) return;
    report::TReport& r = *t;
    const QString seller = p.BuildSellerHeader(QString(), QString());
    r.SetMemoText("Mnazw", seller);
    r.SetMemoText("Mnazw_2", seller);
    TDataSet h;
    if (!ReadHeader(h, id)) return;
    PrintKind = "PRINT";
    PrintSourceKind = "ZLEC";
    p.DocumentNumber = h.Str("NrR");
    const QString date = StoredDateToText(h.Str("Dwy"), ".");
    const QString tpl = h.Str("Tpl"), hours = h.Str("BankS");
    // The suffixes must match those ConfirmationTemplate gives its two copies.
    for (const QString s : {QString(), QString("_2")}) {
        SetValue(r, "Mkli" + s, ClientBlock(h, true));
        SetValue(r, "Mnr" + s, h.Str("NrR"));
        const QString notk = h.Str("Notk"), inf = h.Str("Inf");
        SetValue(r, "Mo" + s, GetTagValue(notk, "OP"));
        SetValue(r, "Mu" + s, GetTagValue(notk, "UW"));
        // This is the field for the enclosed equipment. The feature values have a digit before the
        // suffix, `Mw1` or `Mw1_2`, so the names do not clash with `Mw` and `Mw_2`.
        SetValue(r, "Mw" + s, GetTagValue(notk, "WY"));
        SetValue(r, "Mpotw" + s, ServiceSettingTag("PO"));
        FillDevice(r, inf, s, true);
        SetValue(r, "Mpn" + s, GetTagValue(inf, "NAZW") + " " + GetTagValue(inf, "MARK") + "\r" +
                                   GetTagValue(inf, "NR") + "\r" + GetTagValue(inf, "SN") + "\r" +
                                   GetTagValue(inf, "FN"));
    }
    // The copies differ in their dates: bold in the first, plain in the second. These objects are
    // marked-up text, so the date is escaped while the tags around it are not.
    r.SetMemoText("Mdata", "Data przyjęcia  <b>" + Esc(date) + "</b>");
    r.SetMemoText("Mdata_2", "Data przyjęcia  " + Esc(date));
    // Without a stored deadline only the label is printed. It is written out in this case too,
    // because the kept template could still hold the previous order's date.
    if (tpl.isEmpty()) {
        r.SetMemoText("Mdatz", "Data odbioru");
        r.SetMemoText("Mdatz_2", "Data odbioru");
    } else {
        const QString d = StoredDateToText(tpl, ".");
        r.SetMemoText("Mdatz", "Data odbioru    <b>" + Esc(d + " " + hours) + "</b>");
        r.SetMemoText("Mdatz_2", "Data odbioru   " + Esc(d + " " + hours));
    }
    r.SetVariable("serwisant", h.Str("OW"));
    // Assigned in both directions on every print, so that switching the setting off also takes
    // effect on a template already in use. With "T" the second copy goes on its own page,
    // otherwise it follows under the first.
    if (report::TBand* child = r.FindBand("Child1")) child->startNewPage = ServiceSettingTag("2K") == "T";
    // Drops rows another printout may have left in the shared preview; this form has no tables of
    // its own.
    p.LineRecords.clear();
    p.SummaryRecords.clear();
    if (!p.PrepareReport("frxZLECpot")) return;
    p.ShowPreview();
}

// The short form: the client block comes without telephone and mail, and the device is filled
// without features, as the template has no slots for them.
void PrintServiceOrderPickup(const QString& id) {
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxZLECodb");
    if (!t) return;
    report::TReport& r = *t;
    r.SetMemoText("Mnazw", p.BuildSellerHeader(QString(), QString()));
    TDataSet h;
    if (!ReadHeader(h, id)) return;
    PrintKind = "PRINT";
    PrintSourceKind = "ZLEC";
    p.DocumentNumber = h.Str("NrR");
    SetValue(r, "Mkli", ClientBlock(h, false));
    SetValue(r, "Mdata", "Data przyjęcia: " + StoredDateToText(h.Str("Dwy"), "."));
    SetValue(r, "Mnr", h.Str("NrR"));
    FillDevice(r, h.Str("Inf"), {}, false);
    p.LineRecords.clear();
    p.SummaryRecords.clear();
    if (!p.PrepareReport("frxZLECodb")) return;
    p.ShowPreview();
}

// Looks a tag up in the SERN setting, taking the text from `nazw4` and from `nazw` only when
// `nazw4` is empty. The two are not merged: a tag found only in `nazw` is not seen once `nazw4`
// has any text. A missing row, a missing tag and an empty tag all give the built-in default, so a
// caption cannot be blanked by storing an empty value.
QString ServiceSettingTag(const QString& tag) {
    const SettingRow* row = Settings().Row("SERN");
    const QString text = row ? (row->nazw4.isEmpty() ? row->nazw : row->nazw4) : QString();
    const QString v = GetTagValue(text, tag);
    return v.isEmpty() ? Tdane::TagDefaultOf("SERN", tag) : v;
}

}  // namespace trovela
