/*
 * Prints cash vouchers and the cash and card reports on layouts that the code assembles as JSON
 * text, so no template files are needed. A voucher fills one page with two copies of the same
 * payment, while both reports share one routine that selects the payments of a channel in a
 * period, turns them into line records and adds up the totals. The layouts are parsed once and
 * stay in the preview window, which is also where variables, records and callbacks are set.
 * Records and callbacks have to be in place before the final step, which prepares the pages and
 * then shows or prints them.
 */
#include "printing/builders/PaymentPrints.h"

#include <QDate>
#include <cmath>
#include <optional>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/Words.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/TemplateFile.h"

namespace trovela {

namespace {

// One copy of the voucher; the page holds it twice.
QString VoucherCopy(const QString& n, int top) {
    // Builds a position shifted down by the copy's offset: y 5 stays 5 in the first copy and
    // becomes 135 in the second, which starts at 130.
    auto at = [&](int x, int y, int w, int h) {
        return QString("[%1, %2, %3, %4]").arg(x).arg(y + top).arg(w).arg(h);
    };
    // These names do not follow one pattern across the copies. PrintCashVoucherNow finds the memos
    // by exactly these strings, so a change here must be made there as well.
    const QString party = n == "1" ? "Memo1_8" : "M2_8";
    const QString seller = n == "1" ? "Memo1_9" : "M2_9";
    const QString opis = n == "1" ? "Memo1_18" : "Memo2_18";
    // The multi-argument arg() of QString takes at most nine strings, hence two calls: the first
    // fills the markers 1 to 9 and the second 10 to 18. A new marker must keep this numbering and
    // the order of the arguments, or positions and names slip into each other's places.
    return QString(R"json(
      { "type": "text", "name": "Lnag1_%1", "at": %2, "text": "[nag1]", "font": { "bold": true } },
      { "type": "text", "name": "%3", "at": %4, "markup": true, "frame": "all" },
      { "type": "text", "name": "Lnag2_%1", "at": %5, "text": "[nag2]", "font": { "bold": true } },
      { "type": "text", "name": "%6", "at": %7, "markup": true, "frame": "all" },
      { "type": "text", "name": "Ltyp_%1", "at": %8, "text": "[typdok] [NrRej]", "font": { "size": 12, "bold": true } },
      { "type": "text", "name": "Ldata_%1", "at": %9, "text": "z dnia [DataWyst]   Raport kasowy: [RapKas]" },
      { "type": "text", "name": "Lop_%1", "at": %10, "text": "[operacja]", "markup": true },
      { "type": "text", "name": "Ltyt_%1", "at": %11, "text": "Tytułem: [nazw]", "frame": "all" },
      { "type": "text", "name": "Lkw_%1", "at": %12, "text": "Kwota: [wplata]", "align": "right", "font": { "bold": true }, "frame": "all" },
      { "type": "text", "name": "Lsl_%1", "at": %13, "text": "Słownie: [slownie]" },
      { "type": "text", "name": "%14", "at": %15 },
      { "type": "text", "name": "Lpodp1_%1", "at": %16, "text": "Wystawił", "align": "center", "frame": "top" },
      { "type": "text", "name": "Lpodp2_%1", "at": %17, "text": "Zatwierdził", "align": "center", "frame": "top" },
      { "type": "text", "name": "Lpodp3_%1", "at": %18, "text": "Otrzymałem / wpłaciłem", "align": "center", "frame": "top" })json")
        .arg(n, at(0, 0, 90, 5), party, at(0, 5, 90, 20), at(100, 0, 90, 5), seller,
             at(100, 5, 90, 20), at(0, 28, 190, 7), at(0, 35, 190, 5))
        .arg(at(0, 41, 190, 5), at(0, 47, 140, 6), at(140, 47, 50, 6), at(0, 54, 190, 5), opis,
             at(0, 60, 190, 8), at(0, 80, 55, 5), at(67, 80, 55, 5), at(135, 80, 55, 5));
}

// Both copies use the same variables, so setting one fills it twice. Everything stands in a single
// title band: the second copy ends at 130 + 80 + 5 = 215, within the band's height of 240. There
// is no data band, so line records play no part here.
QString VoucherTemplate() {
    return R"json({
  "name": "frxKPKW", "title": "KP KW",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 9 },
  "variables": { "operacja": "", "typdok": "", "nag1": "", "nag2": "", "NrRej": "", "RapKas": "",
                 "DataWyst": "", "nazw": "", "wplata": "", "slownie": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 240, "objects": [)json" +
           VoucherCopy("1", 0) + "," + VoucherCopy("2", 130) + R"json(
    ] }
  ]
})json";
}

// The cash report (receipts and payouts, the balances, the booking grid and the counts of the
// vouchers) and the card report (receipts only) on one layout of the page's 190 mm.
QString ReportTemplate(const QString& name, bool cash) {
    // Words beginning with @ are filled in at the end of this function; names in square brackets
    // stay in the layout and are resolved when the report is prepared.
    QString t = R"json({
  "name": "@NAME", "title": "@TITLE",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 8 },
  "variables": { "NrRap": "", "dnia": "", "dnia2": "", "dataDruku": "", "sumwp": "", "sumwy": "",
                 "stanp": "", "stank": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 30, "objects": [
      { "type": "text", "name": "Mnazw", "at": [0, 0, 100, 10], "font": { "size": 10, "bold": true } },
      { "type": "text", "name": "Ldata", "at": [120, 0, 70, 5], "text": "[dataDruku]", "align": "right" },
      { "type": "text", "name": "Ltyt", "at": [0, 12, 190, 8], "text": "@TITLE [NrRap]", "align": "center", "font": { "size": 13, "bold": true } },
      { "type": "text", "name": "Lokres", "at": [0, 21, 190, 5], "text": "za okres od [dnia] do [dnia2]", "align": "center" }
    ] },
    { "kind": "pageHeader", "name": "PageHeader1", "height": 6, "font": { "bold": true }, "objects": [
      { "type": "text", "name": "Hlp", "at": [0, 0, 7, 6], "text": "Lp.", "frame": "all" },
      { "type": "text", "name": "Hdata", "at": [7, 0, 20, 6], "text": "Data", "frame": "all" },
      { "type": "text", "name": "Hnr", "at": [27, 0, 24, 6], "text": "@NUMBER", "frame": "all" },
      { "type": "text", "name": "Hkl", "at": [51, 0, 26, 6], "text": "Klient", "frame": "all" },
      { "type": "text", "name": "Hfak", "at": [77, 0, 24, 6], "text": "Nr Faktury", "frame": "all" },
      { "type": "text", "name": "Htyt", "at": [101, 0, @TW, 6], "text": "Tytułem", "frame": "all" },
      { "type": "text", "name": "Hwp", "at": [@WPX, 0, 20, 6], "text": "Wpłata", "align": "right", "frame": "all" }@HWY
    ] },
    { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "stretch": true, "objects": [
      { "type": "text", "name": "Dlp", "at": [0, 0, 7, 5], "text": "[Line#]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Ddata", "at": [7, 0, 20, 5], "text": "[data]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dnr", "at": [27, 0, 24, 5], "text": "[NrRej]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dkl", "at": [51, 0, 26, 5], "text": "[klient]", "frame": "all", "fitBand": true },
      { "type": "text", "name": "Dfak", "at": [77, 0, 24, 5], "text": "[fak]", "stretch": true, "frame": "all" },
      { "type": "text", "name": "Dtyt", "at": [101, 0, @TW, 5], "text": "[tytul]", "stretch": true, "frame": "all" },
      { "type": "text", "name": "Dwp", "at": [@WPX, 0, 20, 5], "text": "[wp]", "align": "right", "frame": "all", "fitBand": true }@DWY
    ] },
    { "kind": "summary", "name": "ReportSummary1", "height": @SH, "objects": [
      { "type": "text", "name": "Lsum", "at": [101, 1, @TW, 5], "text": "Razem", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Ssumwp", "at": [@WPX, 1, 20, 5], "text": "[sumwp]", "align": "right", "font": { "bold": true } }@CASH
    ] }
  ]
})json";
    // The fragments open with a comma because they follow the last object of a list. When the card
    // report puts nothing in their place, the list stays valid JSON.
    const QString headWy = R"json(,
      { "type": "text", "name": "Hwy", "at": [170, 0, 20, 6], "text": "Wypłata", "align": "right", "frame": "all" })json";
    const QString dataWy = R"json(,
      { "type": "text", "name": "Dwy", "at": [170, 0, 20, 5], "text": "[wy]", "align": "right", "frame": "all", "fitBand": true })json";
    // The booking grid of the accounts office, the counts of the vouchers and the signatures.
    const QString cashPart = R"json(,
      { "type": "text", "name": "Ssumwy", "at": [170, 1, 20, 5], "text": "[sumwy]", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Lstanp", "at": [100, 8, 90, 5], "text": "Stan początkowy : [stanp]", "align": "right" },
      { "type": "text", "name": "Lstank", "at": [100, 14, 90, 5], "text": "Stan końcowy : [stank]", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Lksieg", "at": [0, 8, 88, 5], "text": "KSIĘGOWANO", "align": "center", "frame": "all", "font": { "bold": true } },
      { "type": "text", "name": "Lkdzien", "at": [0, 13, 22, 5], "text": "Dzień rej.", "align": "center", "frame": "all" },
      { "type": "text", "name": "Lkstrona", "at": [22, 13, 22, 5], "text": "Strona", "align": "center", "frame": "all" },
      { "type": "text", "name": "Lkpoz", "at": [44, 13, 22, 5], "text": "Pozycja", "align": "center", "frame": "all" },
      { "type": "text", "name": "Lkpodp", "at": [66, 13, 22, 5], "text": "Podpis", "align": "center", "frame": "all" },
      { "type": "text", "name": "Kdzien", "at": [0, 18, 22, 8], "frame": "all" },
      { "type": "text", "name": "Kstrona", "at": [22, 18, 22, 8], "frame": "all" },
      { "type": "text", "name": "Kpoz", "at": [44, 18, 22, 8], "frame": "all" },
      { "type": "text", "name": "Kpodp", "at": [66, 18, 22, 8], "frame": "all" },
      { "type": "text", "name": "Lzal", "at": [0, 29, 40, 5], "text": "ILOŚĆ ZAŁĄCZNIKÓW", "font": { "bold": true } },
      { "type": "text", "name": "Lkp", "at": [40, 29, 8, 5], "text": "KP", "align": "right" },
      { "type": "text", "name": "Mikp", "at": [48, 29, 14, 5], "align": "center", "frame": "all" },
      { "type": "text", "name": "Lkw", "at": [62, 29, 8, 5], "text": "KW", "align": "right" },
      { "type": "text", "name": "Mikw", "at": [70, 29, 14, 5], "align": "center", "frame": "all" },
      { "type": "text", "name": "Lsporz", "at": [100, 40, 40, 5], "text": "Sporządził", "align": "center", "frame": "top" },
      { "type": "text", "name": "Lzatw", "at": [150, 40, 40, 5], "text": "Zatwierdził", "align": "center", "frame": "top" })json";
    // QString::replace changes each occurrence, which @TITLE, @TW and @WPX rely on. No marker may
    // be the beginning of another one, or the shorter would damage the longer.
    t.replace("@NAME", name);
    t.replace("@TITLE", cash ? "Raport kasowy" : "Raport Kart Płatniczych");
    t.replace("@NUMBER", cash ? "Nr. KP/KW" : "Nr. Dok.");
    // Width of the title column and left edge of the receipt column go together, and the row must
    // end at 190. For cash 101 + 49 = 150, then two amount columns of 20; for cards 101 + 69 =
    // 170, then one column of 20.
    t.replace("@TW", cash ? "49" : "69");
    t.replace("@WPX", cash ? "150" : "170");
    t.replace("@HWY", cash ? headWy : QString());
    t.replace("@DWY", cash ? dataWy : QString());
    // The cash summary needs room for the signatures, which end at 40 + 5 = 45; the card summary
    // holds just the total line, ending at 6.
    t.replace("@SH", cash ? "48" : "8");
    t.replace("@CASH", cash ? cashPart : QString());
    return t;
}

// The receipt and payout cells of a row: a zero amount stays blank.
std::optional<QString> ReportValue(const QString& name, const report::TDataCursors& c) {
    // Answers for the two amount columns and returns nullopt for other names, meaning no special
    // value. A receipt of 100 carries a zero under wy, and that cell comes out blank instead of
    // showing the zero. The lower-cased name is also the tag read from the record, so those tags
    // must stay in lower case.
    const QString n = name.toLower();
    if (n != "wp" && n != "wy") return std::nullopt;
    const int row = c.Row("ArrayDS");
    if (row < 0 || row >= c.Count("ArrayDS")) return std::nullopt;
    const QString v = c.Field("ArrayDS", n);
    return VariantToFloat(v) == 0 ? QString() : v;
}

// The caller builds the JSON text on each call, but it is parsed only while the window has no
// layout of that name. A text that cannot be read is reported to the user and gives null, and the
// callers then stop before changing the print state.
report::TReport* EnsureTemplate(TFPreview& p, const QString& name, const QString& json) {
    if (report::TReport* t = p.Template(name)) return t;
    QString error;
    auto r = report::ReadTemplate(json.toUtf8(), &error);
    if (!r) {
        ShowNotice(error);
        return nullptr;
    }
    p.SetTemplate(name, std::move(*r));
    return p.Template(name);
}

// For memos whose content is set directly and not through a variable. It searches the bands one by
// one and passes over a name that is not found, so a misspelt one goes unnoticed.
void SetText(report::TReport& r, const QString& name, const QString& text) {
    for (auto& band : r.bands)
        if (auto* o = band.Find(name)) o->text = text;
}

QString Tag(const QString& name, const QString& value) { return MakeTag(value, name); }

// Rounds to two places, with halves going away from zero, as std::round does.
double R2(double v) { return std::round(v * 100.0) / 100.0; }

// The last step for each printout here: if the pages cannot be prepared, nothing is shown or
// printed.
void Finish(TFPreview& p, const QString& name, bool preview) {
    if (!p.PrepareReport(name)) return;
    if (preview)
        p.ShowPreview();
    else
        p.PrintDocument(1, 0, 0, 0, false);
}

// The channel is both the filter on the KB column and the choice of layout: K gives the cash
// report, another value the card report. The opening balance sp is used for cash alone.
void PrintReport(const QString& channel, const QString& nrR, const QString& from,
                 const QString& to, double sp, bool preview) {
    const bool cash = channel == "K";
    const QString name = cash ? "frxRapKas" : "frxRapVISA";
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, name, ReportTemplate(name, cash));
    if (!t) return;
    PrintKind = "PRINT";
    if (cash) p.DocumentWord = "Raport Kasowy";
    TDataSet ds;
    // Both ends of the period are included and cancelled payments are left out. The dates are
    // compared in their stored form, so from and to must be passed in that form too. Sorting by
    // date, number and ID keeps the line order stable within a day.
    if (!OpenQuery(ds,
                   "SELECT NrR, Data, Alias, RejD, Fak, Ki, Wart, Tytul FROM " + Tab("platn") +
                       " WHERE KB = ? AND Data >= ? AND Data <= ? AND Anul <> ? ORDER BY Data, Nr, ID",
                   {channel, from, to, QString("T")}))
        return;
    double wp = 0, wy = 0;
    int kp = 0, kw = 0;
    QStringList lines;
    for (; !ds.Eof(); ds.Next()) {
        // Rounded line by line before summing, so that the printed total agrees with the printed
        // amounts.
        const double wart = R2(ds.Float("Wart"));
        // Only the value i marks a receipt; in the cash report other values are booked as payouts.
        const bool in = ds.Str("Ki") == "i";
        QString rec = Tag("tytul", ds.Str("Tytul")) + Tag("NrRej", ds.Str("NrR")) +
                      Tag("data", StoredDateToLongText(ds.Str("Data"))) +
                      Tag("klient", ds.Str("Alias")) + Tag("nrDok", ds.Str("RejD")) +
                      Tag("fak", ds.Str("Fak"));
        if (cash) {
            // A cash row carries both amounts, one of them zero, and ReportValue blanks the zero
            // cell.
            rec += Tag("wp", FormatAmount(in ? wart : 0)) + Tag("wy", FormatAmount(in ? 0 : wart));
        } else if (in) {
            rec += Tag("wp", FormatAmount(wart)) + Tag("wy", FormatAmount(0));
        }
        // Sums and counts are taken in the same pass as the records, so the totals and the voucher
        // counts cover the very rows that are listed. Payouts are counted for cash only.
        if (in) {
            wp += wart;
            ++kp;
        } else if (cash) {
            wy += wart;
            ++kw;
        }
        lines << rec;
    }
    ds.Close();
    auto& r = *t;
    SetText(r, "Mnazw", CurrentFirmName);
    r.SetVariable("NrRap", nrR);
    r.SetVariable("dnia", StoredDateToText(from, "."));
    r.SetVariable("dnia2", StoredDateToText(to, "."));
    // Today as the printout's date; "data" is the payment date of each line.
    r.SetVariable("dataDruku", QLocale(QLocale::Polish).toString(QDate::currentDate(), "dd MMM yyyy"));
    r.SetVariable("sumwp", FormatAmount(R2(wp)));
    if (cash) {
        r.SetVariable("sumwy", FormatAmount(R2(wy)));
        r.SetVariable("stanp", FormatAmount(R2(sp)));
        // Closing balance is opening balance less payouts plus receipts, with the parts rounded as
        // they are printed: 100.00 - 40.00 + 250.00 = 310.00.
        r.SetVariable("stank", FormatAmount(R2(R2(sp) - R2(wy) + R2(wp))));
        // The voucher counts go straight into the two framed boxes, which exist only in the cash
        // layout and have no variable of their own.
        SetText(r, "Mikp", QString::number(kp));
        SetText(r, "Mikw", QString::number(kw));
    }
    // Must be set before Finish, since the callback is asked for the cells while the pages are
    // prepared.
    p.SetValueCallback(name, ReportValue);
    p.LineRecords = lines;
    p.SummaryRecords.clear();
    Finish(p, name, preview);
    // The window is shared between printouts, so the records are dropped once this report has been
    // shown or printed.
    p.LineRecords.clear();
}

}  // namespace

void PrintCashVoucherNow(const QString& id, bool preview) {
    TDataSet ds;
    // A failed query or an unknown ID ends quietly, before the preview window is asked for.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("platn") + " WHERE ID = ?", {id}) || ds.Eof()) return;
    TFPreview& p = EnsureFPreview();
    report::TReport* t = EnsureTemplate(p, "frxKPKW", VoucherTemplate());
    if (!t) return;
    auto& r = *t;
    PrintKind = "PRINT";
    p.DocumentWord = "KP,KW";
    // Escaping comes before the line breaks are turned into tags. The other way round the break
    // tags themselves would be escaped and printed as text, while a name with an ampersand must be
    // escaped, because this memo interprets markup.
    const QString party = (ds.Str("Nazw") + "\n" + ds.Str("Ulic") + "\n" + ds.Str("Kodp") + " " +
                           ds.Str("Mias"))
                              .toHtmlEscaped()
                              .replace("\n", "<br>");
    // Placed in the memo as it comes, without the escaping used for the other party.
    const QString seller = p.BuildSellerBlock();
    for (const char* m : {"Memo1_8", "M2_8"}) SetText(r, m, party);
    for (const char* m : {"Memo1_9", "M2_9"}) SetText(r, m, seller);
    const QString ki = ds.Str("Ki"), wal = ds.Str("Wal");
    if (ki == "i" || ki == "o") {
        const bool in = ki == "i";
        r.SetVariable("operacja", QString(in ? "Wpłata <b>" : "Wypłata <b>") + wal + "</b>");
        r.SetVariable("typdok", in ? "Dowód wpłaty:" : "Dowód wypłaty:");
        // The party's box stays on the left and the seller's on the right; the headings change
        // places instead. For a receipt the party is the payer (Od kogo), for a payout the
        // recipient (Komu).
        r.SetVariable("nag1", in ? "Od kogo" : "Komu");
        r.SetVariable("nag2", in ? "Komu" : "Od kogo");
    }
    r.SetVariable("NrRej", ds.Str("NrR"));
    r.SetVariable("RapKas", ds.Str("RapK"));
    r.SetVariable("DataWyst", StoredDateToText(ds.Str("Data"), "."));
    r.SetVariable("nazw", ds.Str("Tytul"));
    // Despite its name this variable carries the amount of a payout as well; the direction shows
    // in the heading and the document type.
    r.SetVariable("wplata", FormatAmount(ds.Float("Wart")));
    // The amount is rounded before it is put into words, so that stray fractions of a double
    // cannot change the text.
    r.SetVariable("slownie", AmountInWords(wal, R2(ds.Float("Wart"))));
    for (const char* m : {"Memo1_18", "Memo2_18"}) SetText(r, m, ds.Str("Opis"));
    ds.Close();
    // The voucher has no lines, so records a previous printout may have left in the window are
    // removed before the pages are prepared.
    p.LineRecords.clear();
    p.SummaryRecords.clear();
    Finish(p, "frxKPKW", preview);
}

// Channel K selects both the cash payments and the cash layout; sp is the balance at the start of
// the period.
void PrintCashReportNow(const QString& nrR, const QString& from, const QString& to, double sp,
                        bool preview) {
    PrintReport("K", nrR, from, to, sp, preview);
}

// The zero stands in for an opening balance, which the card layout does not print.
void PrintCardReportNow(const QString& nrR, const QString& from, const QString& to,
                        bool preview) {
    PrintReport("V", nrR, from, to, 0, preview);
}

// The table's card entry has the same parameters as the cash one, so the lambda accepts a balance
// and drops it. The other two functions match their entries and are assigned directly.
void InstallPaymentPrints() {
    PrintBuilders().cashVoucher = PrintCashVoucherNow;
    PrintBuilders().cashReport = PrintCashReportNow;
    PrintBuilders().cardReport = [](const QString& nrR, const QString& from, const QString& to,
                                    double, bool preview) {
        PrintCardReportNow(nrR, from, to, preview);
    };
}

}  // namespace trovela
