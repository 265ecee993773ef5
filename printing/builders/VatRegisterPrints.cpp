/*
 * Builds VAT registers and sales summaries as printouts. A Compute function turns rows or a query
 * into a TRegisterPrintout: tagged text lines plus "name=value" totals. The matching Print
 * function lowers those names into a hash, adds the seller, describes columns, has ListTemplate
 * write a JSON template and passes it all to ShowList, which loads the shared preview. The
 * summaries at the end skip the Compute step, since their rows and totals arrive already tagged.
 * Names in a template's square brackets must match either a tag in the lines or a key in the hash.
 */
#include "printing/builders/VatRegisterPrints.h"

#include <QDate>
#include <QHash>
#include <cmath>
#include <optional>

#include "core/Db.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/Words.h"
#include "printing/builders/PurchasePrints.h"
#include "printing/builders/TemplateObjects.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/TemplateFile.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// A text object of a template: name, place and size (mm), text, alignment, bold, frame, size.
QString Text(const QString& name, double x, double y, double w, double h, const QString& text,
             const QString& align = "left", bool bold = false, bool frame = false, double size = 0,
             const QString& extra = {}) {
    return TemplateText(name, x, y, w, h, text, align, bold, frame, size, {}, extra);
}

// A column of a list printout: its caption (lines joined by <br>), the text of its cell with the
// row's fields, its width (mm, narrowed with the others to the page) and the summary's field.
struct TListColumn {
    QString caption, cell;
    double width;
    QString align = "left";
    // The name of a total without brackets, which ListTemplate adds. It must be a lower-case key
    // of the hash given to ShowList. Empty means the column has no total.
    QString sum;
};

// A list printout: the title objects, a page header of the captions, one data band over the
// rows, a summary with "label" under the columns before the first sum and each column's sum under
// it, and the page footer "Strona n z m". Columns are narrowed together to the printable width.
QByteArray ListTemplate(const QString& name, bool landscape, const QStringList& title,
                        double titleHeight, QList<TListColumn> columns, const QString& label,
                        double headerHeight = 12) {
    // The margin applies to all four sides, so the printable width is 277 mm in landscape and 190
    // mm in portrait. The title widths passed to RegisterTitle repeat these two numbers and must
    // change with it.
    const double margin = 10;
    const double pageWidth = (landscape ? 297 : 210) - 2 * margin;
    double total = 0;
    for (const TListColumn& c : columns) total += c.width;
    // Columns are only ever narrowed, never widened to fill the page. The sales register with all
    // twelve amount columns asks for 368 mm on 277, so the scale is about 0.753 and the 60 mm name
    // column becomes 45.1 mm.
    const double scale = total > pageWidth ? pageWidth / total : 1.0;
    QStringList header, data, sum;
    double x = 0;
    // Stays -1 when no column has a total; the label may then span the whole table.
    int firstSum = -1;
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].sum.isEmpty() && firstSum < 0) firstSum = i;
    double labelWidth = 0;
    for (int i = 0; i < columns.size(); ++i) {
        TListColumn& c = columns[i];
        // Rounded down to a tenth of a millimetre, so the columns together cannot pass the
        // printable width through rounding.
        const double w = std::floor(c.width * scale * 10) / 10;
        // Header, cell and total of one column share the same x and width, which keeps the three
        // bands lined up.
        header << Text(QString("H%1").arg(i), x, 0, w, headerHeight, c.caption, "center", true, true);
        // A cell of several lines grows with its text (the farmer's data has three); the others
        // fill the band's height.
        const bool grows = c.cell.contains("<br>") || c.cell == "[dane]";
        data << Text(QString("D%1").arg(i), x, 0, w, 5, c.cell, c.align, false, true, 0,
                     grows ? "\"stretch\": true" : "\"fitBand\": true");
        if (!c.sum.isEmpty())
            sum << Text(QString("S%1").arg(i), x, 1, w, 5, "[" + c.sum + "]", "right", true, true);
        // Ends as the right edge of the last column before the first total. If the very first
        // column has a total it stays 0, and the label below falls back to 40 mm.
        if (firstSum < 0 || i < firstSum) labelWidth = x + w;
        x += w;
    }
    // An empty label leaves the object out, as the livestock register does; having no totals
    // either, its summary band is then empty.
    if (!label.isEmpty()) sum << Text("Lraz", 0, 1, labelWidth > 0 ? labelWidth : 40, 5, label, "right", true);
    QString json = QString("{ \"name\": \"%1\", \"page\": { \"size\": \"A4\", \"orientation\": \"%2\", "
                           "\"margins\": [%3, %3, %3, %3] }, \"font\": { \"family\": \"Arial\", \"size\": 7 }, "
                           "\"bands\": [")
                       .arg(name, landscape ? "landscape" : "portrait")
                       .arg(margin);
    json += QString("{ \"kind\": \"title\", \"name\": \"Title\", \"height\": %1, \"stretch\": true, "
                    "\"objects\": [%2] },")
                .arg(titleHeight)
                .arg(title.join(", "));
    // The captions are appended after the arg call, so percent signs in them, as in "Netto 0%",
    // are not scanned as place markers.
    json += QString("{ \"kind\": \"pageHeader\", \"name\": \"PageH\", \"height\": %1, \"objects\": [")
                .arg(headerHeight) +
            header.join(", ") + "] },";
    // The band is repeated for the lines that ShowList puts in LineRecords. Its height of 5 mm is
    // the starting height; stretch lets it follow a cell that grows.
    json += "{ \"kind\": \"data\", \"name\": \"MasterData1\", \"dataset\": \"ArrayDS\", \"height\": 5, "
            "\"stretch\": true, \"objects\": [" + data.join(", ") + "] },";
    json += "{ \"kind\": \"summary\", \"name\": \"Sum\", \"height\": 8, \"objects\": [" + sum.join(", ") + "] },";
    // After the loop x is the full width of the table, so the page number ends at the table's
    // right edge rather than at the page margin.
    json += "{ \"kind\": \"pageFooter\", \"name\": \"PageF\", \"height\": 6, \"objects\": [" +
            Text("Mstr", x - 40, 1, 40, 4, "Strona [Page#] z [TotalPages#]", "right") + "] }";
    json += "] }";
    return json.toUtf8();
}

// Installs the template with its values, prepares the report and shows the preview (or prints
// it at once).
void ShowList(const QString& name, const QByteArray& json, const QHash<QString, QString>& values,
              const QStringList& lines, bool show = true) {
    // A template that cannot be read ends in a notice with the reader's error, before the preview
    // is touched.
    QString error;
    std::optional<report::TReport> t = report::ReadTemplate(json, &error);
    if (!t) return ShowNotice(NoPrintoutNotice(name) + "\n" + error);
    TFPreview& p = EnsureFPreview();
    p.SetTemplate(name, std::move(*t));
    // The hash is captured by copy because the preview is shown without waiting and can ask for
    // values after this function has returned. Names are lowered before the lookup, so the keys
    // must be lower-case. An unknown name gives nullopt, which keeps it distinct from a value that
    // is present but empty.
    p.SetValueCallback(name, [values](const QString& n, const report::TDataCursors&) -> std::optional<QString> {
        const auto it = values.find(n.toLower());
        if (it == values.end()) return std::nullopt;
        return *it;
    });
    // The print kind and the records are set before PrepareReport, which builds the report from
    // them. SummaryRecords is cleared so that nothing held there from an earlier printout stays
    // beside these lines.
    PrintKind = "PRINT";
    p.LineRecords = lines;
    p.SummaryRecords.clear();
    // A report that fails to prepare is neither shown nor printed.
    if (!p.PrepareReport(name)) return;
    if (show)
        p.ShowWithoutWaiting();
    else
        p.PrintDocument(1, 0, 0, 0, false);
}

// Rounds to two places before formatting, the same rounding the totals use, so a printed row
// agrees with what was added.
QString Amount(double v) { return FormatAmount(RoundTo(2, v)); }

// Turns a date stored as yyyymmdd into day, month, year: "20240315" with "." gives "15.03.2024".
// Text shorter than eight characters, an empty date included, comes back unchanged.
QString DateWith(const QString& d, const QString& sep) {
    return d.size() >= 8 ? d.mid(6, 2) + sep + d.mid(4, 2) + sep + d.left(4) : d;
}

// The Polish locale matters for formats with a month name, such as "dd MMM yyyy", whatever locale
// the system runs in.
QString Today(const QString& format) { return QLocale(QLocale::Polish).toString(QDate::currentDate(), format); }

// Splits each pair at its first "=", so a value may itself contain that sign. Keys are lowered for
// the lookup in ShowList; if a name occurs twice the later pair wins, whereas
// TRegisterPrintout::Value returns the first.
QHash<QString, QString> ValuesOf(const TRegisterPrintout& p) {
    QHash<QString, QString> v;
    for (const QString& pair : p.values) {
        const int eq = int(pair.indexOf('='));
        v[pair.left(eq).toLower()] = pair.mid(eq + 1);
    }
    return v;
}

QString Seller() { return EnsureFPreview().BuildSellerNipBlock(); }

// The objects reach down to 32 mm (the seller block starts at 15 and is 17 high), which is why the
// registers pass a title height of 33. With withDate the date takes the last 40 mm of the width,
// and the caller's values must then hold "data".
QStringList RegisterTitle(const QString& heading, const QString& period, double width,
                          bool withDate) {
    QStringList t{Text("Mtyt", 0, 0, width, 8, heading, "center", true, false, 14),
                  Text("Mokr", 0, 9, width, 5, period, "center"),
                  Text("Mnazw", 0, 15, 140, 17, "[mnazw]")};
    if (withDate) t << Text("Mdat", width - 40, 15, 40, 5, "[data] ", "right");
    return t;
}

// The seller as the summaries print it: name, then the second name line.
QString SellerName() {
    const TFirmPrintData& f = EnsureFPreview().FirmData();
    return f.Nazw + "\r" + f.Nazw2;
}

QString TagOf(const QString& tagged, const QString& name) { return GetTagValue(tagged, name); }

}  // namespace

// Compares names without regard to case and returns everything after the first "=", so "a=b=c"
// gives "b=c". A missing name gives an empty string, which callers cannot tell from an empty
// value.
QString TRegisterPrintout::Value(const QString& name) const {
    for (const QString& pair : values)
        if (pair.section('=', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return pair.mid(pair.indexOf('=') + 1);
    return {};
}

namespace {

// The heading of the sales register by its kind mode.
QString SalesVatHeading(int kind) {
    // The order is the meaning of the kind number, 0 to 5. Any other kind gives an empty heading,
    // so a new kind needs both an entry here and a higher bound below.
    static const char* headings[] = {"Rejestr faktur VAT", "Rejestr korekt sprzedaży VAT", "Sprzedaż paragonowa",
                                     "Sprzedaż VAT", "Rejestr Faktur Wewnętrznych", "Rejestr sprzedaży"};
    return kind >= 0 && kind < 6 ? QString(headings[kind]) : QString();
}

// The amount columns of the recomputed sales register: caption, the index into the amounts and
// whether the column prints.
struct TSalesVatColumn {
    QString caption;
    // Also the number in the row tag "a0" to "a11" and in the total "s0" to "s11", so a column
    // keeps its data when its neighbours are hidden.
    int at;
    // Affects the printout only. ComputeSalesVatRegister adds all twelve amounts to the net and
    // VAT totals whether or not their columns print.
    bool shown;
};
// Reads five rate labels, l[0] to l[4]. The position of each amount must agree with the split into
// net and VAT in ComputeSalesVatRegister; a new amount means changing both and the loops of
// twelve.
QList<TSalesVatColumn> SalesVatColumns(const TSalesVatPrint& in) {
    const QString* l = in.labels;
    return {{"Netto " + l[0], 0, true},
            {"VAT " + l[0], 1, true},
            {"Netto " + l[1], 2, true},
            {"VAT " + l[1], 3, true},
            {"Netto 0%", 4, in.showZero},
            {"Netto zw.", 5, in.showExempt},
            {"Netto " + l[2], 6, in.showOther},
            {"VAT " + l[2], 7, in.showOther},
            {"Netto " + l[3], 8, in.showOldBasic},
            {"VAT " + l[3], 9, in.showOldBasic},
            {"Netto " + l[4], 10, in.showOldPreferential},
            {"VAT " + l[4], 11, in.showOldPreferential}};
}

}  // namespace

// Works only on the rows it is given, with no query, so it has no failing path and returns true.
// With no rows the lines are empty and every total is zero.
bool ComputeSalesVatRegister(const TSalesVatPrint& in, TRegisterPrintout& out) {
    out = {};
    // The sums in grosze, so that the column's sum is the sum of what its rows print.
    const auto grosze = [](double v) { return qint64(std::llround(RoundTo(2, v) * 100)); };
    // Whole numbers add without drift. The rounding in grosze is needed because 0.29 * 100 is
    // slightly below 29 in a double, and plain truncation would lose a grosz.
    qint64 sums[12] = {}, gross = 0, net = 0, vat = 0;
    for (const TSalesVatPrintRow& r : in.rows) {
        QString line = MakeTag(r.nrR, "rej") + MakeTag(DateWith(r.dwy, "."), "dwys") + MakeTag(r.name, "nazw") +
                       MakeTag(r.nip, "nip") + MakeTag(Amount(r.gross), "wart");
        qint64 rowNet = 0, rowVat = 0;
        for (int i = 0; i < 12; ++i) {
            line += MakeTag(Amount(r.amounts[i]), "a" + QString::number(i));
            sums[i] += grosze(r.amounts[i]);
            // Net columns: 0, 2, 4, 5, 6, 8, 10; VAT columns: 1, 3, 7, 9, 11.
            const bool isVat = i == 1 || i == 3 || i == 7 || i == 9 || i == 11;
            (isVat ? rowVat : rowNet) += grosze(r.amounts[i]);
        }
        // The gross total comes from the row's own gross, not from net plus VAT, so it shows what
        // the documents state.
        gross += grosze(r.gross);
        net += rowNet;
        vat += rowVat;
        // Back from grosze to złote for printing: a row net of 12345 prints as 123.45 in value.
        out.lines << line + MakeTag(FormatAmount(rowNet / 100.0), "SN") + MakeTag(FormatAmount(rowVat / 100.0), "SV");
    }
    out.values = {"naglowek=" + SalesVatHeading(in.kind), "dataza=" + VariantToStr(in.period),
                  "data=" + QDate::currentDate().toString("dd.MM.yyyy"), "swart=" + FormatAmount(gross / 100.0)};
    // These names are built the same way in PrintSalesVatRegister, which puts "s" and the amount's
    // index under each column.
    for (int i = 0; i < 12; ++i) out.values << QString("s%1=").arg(i) + FormatAmount(sums[i] / 100.0);
    out.values << "ssn=" + FormatAmount(net / 100.0) << "ssv=" + FormatAmount(vat / 100.0);
    return true;
}

// Four fixed columns come first, then the amount columns that are switched on, then the two row
// totals. The result of the compute step is not checked because it cannot fail.
void PrintSalesVatRegister(const TSalesVatPrint& in) {
    TRegisterPrintout p;
    ComputeSalesVatRegister(in, p);
    QHash<QString, QString> v = ValuesOf(p);
    v["mnazw"] = Seller();
    QList<TListColumn> cols{{"Lp.", "[Line#]", 8, "center"},
                            {"Numer faktury<br>data wys.", "[rej]<br>[dwys]", 26},
                            {"Nazwa klienta, adres<br>NIP", "[nazw]<br>[nip]", 60},
                            {"Wartość Brutto", "[wart]", 20, "right", "swart"}};
    for (const TSalesVatColumn& c : SalesVatColumns(in))
        if (c.shown)
            cols << TListColumn{c.caption, QString("[a%1]").arg(c.at), 18, "right", QString("s%1").arg(c.at)};
    // The row tags are the upper-case SN and SV while the totals are the lower-case ssn and ssv,
    // so the two kinds of name do not meet.
    cols << TListColumn{"Razem Netto", "[SN]", 20, "right", "ssn"} << TListColumn{"Razem VAT", "[SV]", 18, "right", "ssv"};
    ShowList("frxRejSprz",
             ListTemplate("frxRejSprz", true, RegisterTitle("[naglowek]", "za okres [dataza]", 277, true), 33,
                          cols, "RAZEM:"),
             v, p.lines);
}

// Returns false when the query cannot be opened, leaving out empty; the caller then reports
// LastExecError.
bool ComputeExportSalesRegister(const TRegisterSql& q, const QString& period, TRegisterPrintout& out) {
    out = {};
    TDataSet ds;
    if (!OpenQuery(ds, q.sql, q.params)) return false;
    double sw = 0, sww = 0;
    for (; !ds.Eof(); ds.Next()) {
        const double w = RoundTo(2, ds.Float("Wart"));
        // As the register screen counts it: a missing rate is 1, the rate is for przel units.
        const double k = RatePerUnit(RoundTo(4, ds.Float("Kurs")), ds.Float("przel"));
        // Rounded per row before it is added, so the total equals the sum of the printed rows.
        // With w of 200.00 and k of 4.3215 the row gives 864.30.
        const double home = RoundTo(2, w * k);
        sw += w;
        sww += home;
        // The tag "kurs" carries the stored rate to four places, not the per-unit rate k used for
        // the conversion. Trimming the joined name removes the space left when the second name is
        // empty.
        out.lines << MakeTag(ds.Str("NrR"), "rej") + MakeTag(ds.Str("NIPx") + ds.Str("NIP"), "nip") +
                         MakeTag((ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed(), "nazw") +
                         MakeTag(ds.Str("KodP") + ", " + ds.Str("Mias") + " " + ds.Str("Ulic"), "adres") +
                         MakeTag(DateWith(ds.Str("DSp"), "-"), "dwys") + MakeTag(Amount(w), "wart") +
                         MakeTag(ds.Str("Wal"), "wal") +
                         MakeTag(FormatGrouped4(RoundTo(4, ds.Float("Kurs"))), "kurs") +
                         MakeTag(Amount(home), "wwart");
    }
    out.values = {"naglowek=Rejestr Sprzedaży Eksportowej", "dataza=" + VariantToStr(period),
                  "swart=" + Amount(sw), "swwart=" + Amount(sww)};
    return true;
}

// An empty query ends quietly without a preview; a query that fails shows the database error
// instead.
void PrintExportSalesRegister(const TRegisterSql& q, const QString& period) {
    if (q.sql.isEmpty()) return;
    TRegisterPrintout p;
    if (!ComputeExportSalesRegister(q, period, p)) return ShowErrorBox("Błąd", LastExecError);
    QHash<QString, QString> v = ValuesOf(p);
    v["mnazw"] = Seller();
    const QList<TListColumn> cols{
        {"Lp.", "[Line#]", 8, "center"},
        {"Numer faktury<br>data wys.", "[rej]<br>[dwys]", 28},
        {"Nazwa klienta<br>NIP   Adres", "[nazw]<br>[nip]   [adres]", 92},
        {"Wartość w walucie", "[wart]", 30, "right", "swart"},
        {"Waluta", "[wal]", 14, "center"},
        {"Kurs wyceny", "[kurs]", 22, "right"},
        {"Wartość po wycenie", "[wwart]", 32, "right", "swwart"}};
    // The title is asked for without a date because ComputeExportSalesRegister supplies no "data"
    // value.
    ShowList("frxRejSpEx",
             ListTemplate("frxRejSpEx", true, RegisterTitle("[naglowek]", "za miesiąc [dataza]", 277, false),
                          33, cols, "Razem : "),
             v, p.lines);
}

// Runs the invoices first and the stock documents second into one list with common totals, so both
// queries must return the same field names. If the second fails, out already holds the invoice
// lines but no totals, and the caller must not print it.
bool ComputeFarmerInvoiceRegister(const TRegisterSql& invoices, const TRegisterSql& stockDocs,
                                  const QString& period, TRegisterPrintout& out) {
    out = {};
    double sn = 0, sv = 0, sw = 0;
    for (const TRegisterSql* q : {&invoices, &stockDocs}) {
        // An empty query is skipped and counts as having no rows, not as an error.
        if (q->sql.isEmpty()) continue;
        TDataSet ds;
        if (!OpenQuery(ds, q->sql, q->params)) return false;
        for (; !ds.Eof(); ds.Next()) {
            // The tagged text holds the farmer's identity document: its tags dow, prz and dn
            // become the three lines of "dane". Those line breaks are in the value, not in the
            // template cell, which is why ListTemplate names "[dane]" as a growing cell.
            const QString inf = ds.Str("Inf");
            const double n4 = RoundTo(2, ds.Float("N4")), v4 = RoundTo(2, ds.Float("V4")),
                         w = RoundTo(2, ds.Float("Wart"));
            sn += n4;
            sv += v4;
            sw += w;
            // SN and SV repeat the same net and VAT amounts as cn2 and vat2, since this register
            // has a single rate.
            out.lines << MakeTag(ds.Str("NrR"), "rej") +
                             MakeTag((ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed(), "nazw") +
                             MakeTag(ds.Str("KodP") + ", " + ds.Str("Mias") + " " + ds.Str("Ulic"), "adres") +
                             MakeTag("nr. dow. " + GetTagValue(inf, "dow") + "\rwydany " +
                                         GetTagValue(inf, "prz") + "\rdnia " + GetTagValue(inf, "dn"),
                                     "dane") +
                             MakeTag(DateWith(ds.Str("DSp"), "."), "dwys") + MakeTag(Amount(w), "wart") +
                             MakeTag(Amount(n4), "cn2") + MakeTag(Amount(v4), "vat2") +
                             MakeTag(Amount(n4), "SN") + MakeTag(Amount(v4), "SV");
        }
    }
    out.values = {"naglowek=Rejestr faktur VAT RR", "dataza=" + VariantToStr(period),
                  "data=" + Today("dd MMM yyyy"), "scn2=" + Amount(sn), "svat2=" + Amount(sv),
                  "swart=" + Amount(sw)};
    return true;
}

void PrintFarmerInvoiceRegister(const TRegisterSql& invoices, const TRegisterSql& stockDocs,
                                const QString& period) {
    // Only the invoice query is required here; an empty stockDocs just adds no rows.
    if (invoices.sql.isEmpty()) return;
    TRegisterPrintout p;
    if (!ComputeFarmerInvoiceRegister(invoices, stockDocs, period, p))
        return ShowErrorBox("Błąd", LastExecError);
    QHash<QString, QString> v = ValuesOf(p);
    v["mnazw"] = Seller();
    // The rate in the caption comes from the shared VatRrPercent, so the heading follows that
    // setting while the amounts come from the documents.
    const QString rr = "Sprzedaż ze stawką " + VatRrPercent + "%";
    const QList<TListColumn> cols{
        {"Lp.", "[Line#]", 8, "center"},
        {"Numer faktury<br>data wys.", "[rej]<br>[dwys]", 28},
        {"Nazwa klienta<br>Adres", "[nazw]<br>[adres]", 70},
        {"Dane rolnika ryczałtowego", "[dane]", 46},
        {"Wartość Brutto", "[wart]", 26, "right", "swart"},
        {rr + "<br>Netto", "[cn2]", 26, "right", "scn2"},
        {rr + "<br>VAT", "[vat2]", 24, "right", "svat2"},
        {"Razem Netto<br>Razem VAT", "[SN]<br>[SV]", 26, "right"}};
    ShowList("frxRejRR",
             ListTemplate("frxRejRR", true, RegisterTitle("[naglowek]", "za okres [dataza]", 277, true), 33,
                          cols, "RAZEM:"),
             v, p.lines);
}

// The margin is sale value less purchase cost: 1500.00 and 1200.00 give 300.00. The VAT is read
// from the field Przedp and its rate from Drozl; neither is worked out here. The date is DWy,
// where the export and farmer registers use DSp.
bool ComputeMarginRegister(const TRegisterSql& q, const QString& period, TRegisterPrintout& out) {
    out = {};
    TDataSet ds;
    if (!OpenQuery(ds, q.sql, q.params)) return false;
    double sb = 0, sk = 0, sm = 0, sv = 0;
    for (; !ds.Eof(); ds.Next()) {
        const double w = RoundTo(2, ds.Float("Wart")), k = RoundTo(2, ds.Float("KoszVM")),
                     vat = RoundTo(2, ds.Float("Przedp"));
        sb += w;
        sk += k;
        // Taken from the two rounded amounts, so the margin total matches the sale total less the
        // cost total.
        sm += w - k;
        sv += vat;
        out.lines << MakeTag(ds.Str("NrR"), "rej") +
                         MakeTag((ds.Str("NIP") + " " + ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed(), "nazw") +
                         MakeTag((ds.Str("KodP") + " " + ds.Str("Mias") + " " + ds.Str("Ulic")).trimmed(), "adres") +
                         MakeTag(DateWith(ds.Str("DWy"), "."), "dwys") + MakeTag(Amount(w), "wart") +
                         MakeTag(Amount(k), "koszt") + MakeTag(Amount(w - k), "marza") +
                         MakeTag(Amount(vat), "vat") + MakeTag(ds.Str("Drozl"), "vatpr");
    }
    out.values = {"dataza=" + VariantToStr(period), "data=" + Today("dd MMM yyyy"),
                  "sb=" + Amount(sb), "sk=" + Amount(sk), "sm=" + Amount(sm), "sv=" + Amount(sv)};
    return true;
}

void PrintMarginRegister(const TRegisterSql& q, const QString& period) {
    if (q.sql.isEmpty()) return;
    TRegisterPrintout p;
    if (!ComputeMarginRegister(q, period, p)) return ShowErrorBox("Błąd", LastExecError);
    QHash<QString, QString> v = ValuesOf(p);
    v["mnazw"] = Seller();
    const QList<TListColumn> cols{
        {"Lp.", "[Line#]", 8, "center"},
        {"Numer faktury<br>data wys.", "[rej]<br>[dwys]", 26},
        {"NIP Nazwa klienta<br>Adres", "[nazw]<br>[adres]", 58},
        {"Wartość<br>Nabycia", "[koszt]", 20, "right", "sk"},
        {"Wartość Sprzedaży", "[wart]", 20, "right", "sb"},
        {"Marża", "[marza]", 20, "right", "sm"},
        {"VAT", "[vatpr]", 12, "center"},
        {"Wartość VAT", "[vat]", 20, "right", "sv"}};
    // The heading is written into the template because ComputeMarginRegister supplies no
    // "naglowek". The columns add up to 184 mm, so they fit the 190 mm of a portrait page without
    // narrowing.
    ShowList("frxRejVM",
             ListTemplate("frxRejVM", false, RegisterTitle("Rejestr Faktur VAR Marża", "za okres [dataza]", 190, true),
                          33, cols, "Razem"),
             v, p.lines);
}

void PrintImportPurchaseRegister(const TRegisterSql& q, const QString& month) {
    BuildImportPurchaseRegister(q.sql, q.params, month);
}

// The rows must already be tagged with nr, co, ido, rol, zak, nab and fak. The cattle flag changes
// only the caption of the second column; the caller has to put the matching sex or quantity into
// "co".
void PrintLivestockRegister(const QStringList& rows, const QString& kind, bool cattle) {
    QHash<QString, QString> v{{"mnazw", Seller()}, {"data", Today("dd MMM yyyy")}};
    const QList<TListColumn> cols{{"Nr", "[nr]", 10, "center"},
                                  {cattle ? "Płeć" : "Ilość", "[co]", 14, "center"},
                                  {"Numer Identyfikacyjny", "[ido]", 34},
                                  {"Rolnik / Nr gospodarstwa", "[rol]", 50},
                                  {"Zakup / Data przyjęcia", "[zak]", 40},
                                  {"Nabywca", "[nab]", 36},
                                  {"Faktura / Data ubycia", "[fak]", 40}};
    ShowList("frxARM",
             ListTemplate("frxARM", true, RegisterTitle("Rejestr ARiMR", kind, 277, true), 33, cols, {}), v, rows);
}

// Nothing is added up here: the totals come from the tags of summary, and the caller must keep
// them in step with rows. Only the last two columns have totals, so the label runs across the
// first 146 mm. With show false the document is printed at once without the preview.
void PrintSalesSummary(const QStringList& rows, const QString& summary, bool show) {
    QHash<QString, QString> v{{"msprzedawca", SellerName()}, {"mdata", TagOf(summary, "data")},
                              {"swa", TagOf(summary, "swa")}, {"spod", TagOf(summary, "spod")}};
    const QStringList title{Text("Mtyt", 0, 0, 190, 8, "Zestawienie sprzedaży", "center", true, false, 14),
                            Text("Msprzedawca", 0, 10, 120, 10, "[msprzedawca]"),
                            Text("Mdata", 130, 10, 60, 5, "[mdata]", "right")};
    const QList<TListColumn> cols{
        {"Lp.", "[Line#]", 8, "center"},       {"Data wystawienia", "[dw]", 20, "center"},
        {"Data wpisu", "[dwp]", 17, "center"}, {"Nr faktury", "[fak]", 26},
        {"20%", "[w20]", 15, "right"},         {"17%", "[w17]", 15, "right"},
        {"8,5%", "[w8]", 15, "right"},         {"5,5%", "[w5]", 15, "right"},
        {"3%", "[w3]", 15, "right"},           {"Razem", "[wa]", 20, "right", "swa"},
        {"Wartość podatku", "[pod]", 20, "right", "spod"}};
    ShowList("frxRycz", ListTemplate("frxRycz", false, title, 22, cols, "Razem : "), v, rows, show);
}

void PrintDailySales(const QStringList& rows, const QString& summary, bool show) {
    // The net and gross totals arrive as swn and swb but are stored as swa and spod, the names the
    // two value columns below ask for.
    QHash<QString, QString> v{{"msprzedawca", SellerName()}, {"mdata", TagOf(summary, "data")},
                              {"si", TagOf(summary, "si")}, {"swa", TagOf(summary, "swn")},
                              {"spod", TagOf(summary, "swb")}};
    const QStringList title{Text("Mtyt", 0, 0, 190, 8, "Sprzedaż dzienna", "center", true, false, 14),
                            Text("Msprzedawca", 0, 10, 120, 10, "[msprzedawca]"),
                            Text("Mdata", 130, 10, 60, 5, "[mdata]", "right")};
    const QList<TListColumn> cols{{"Lp.", "[Line#]", 10, "center"},
                                  {"Data", "[dw]", 40, "center"},
                                  {"liczba dok.", "[il]", 30, "right", "si"},
                                  {"Wartość netto", "[wn]", 45, "right", "swa"},
                                  {"Wartość brutto", "[wb]", 45, "right", "spod"}};
    ShowList("frxSpDz", ListTemplate("frxSpDz", false, title, 22, cols, "Razem : "), v, rows, show);
}

void PrintDailySalesByItem(const QStringList& rows, const QString& summary, bool show) {
    QHash<QString, QString> v{{"msprzedawca", SellerName()}, {"mdata", TagOf(summary, "data")},
                              {"swn", TagOf(summary, "swn")}, {"swb", TagOf(summary, "swb")}};
    const QStringList title{Text("Mtyt", 0, 0, 190, 8, "Sprzedaż dzienna", "center", true, false, 14),
                            Text("Msprzedawca", 0, 10, 120, 10, "[msprzedawca]"),
                            Text("Mdata", 130, 10, 60, 5, "[mdata]", "right")};
    // The last two columns print the unit price above the value; their totals swn and swb belong
    // to the value, the second line.
    const QList<TListColumn> cols{{"Lp.", "[Line#]", 8, "center"},
                                  {"Dokument", "[do]", 24},
                                  {"Data", "[da]", 16, "center"},
                                  {"Kod towaru", "[kod]", 20},
                                  {"Nazwa towaru / usługi", "[na]", 50},
                                  {"Ilość", "[il]", 14, "right"},
                                  {"Cena netto<br>Wartość netto", "[cn]<br>[wn]", 20, "right", "swn"},
                                  {"Cena brutto<br>Wartość brutto", "[cb]<br>[wb]", 20, "right", "swb"}};
    ShowList("frxSpAsort", ListTemplate("frxSpAsort", false, title, 22, cols, "Razem : "), v, rows, show);
}

// Unlike the other summaries this form is drawn by hand as one title band with fixed positions. It
// has no data band, so every printed figure comes from the tags of summary, and rows are merely
// handed on to the preview.
void PrintDailyUndocumentedSales(const QStringList& rows, const QString& summary, bool show) {
    const TFirmPrintData& f = EnsureFPreview().FirmData();
    QString seller = f.Nazw + " " + f.Nazw2 + "\r" + f.KodP + " " + f.Mias + " " + f.Ulic + "\rNIP " + f.NIP;
    // The Regon number is left out with its caption when it is blank.
    if (!f.Reg.trimmed().isEmpty()) seller += "    Regon " + f.Reg;
    QHash<QString, QString> v{{"mnazw", seller},
                              {"ldat", f.Mias + ", " + TagOf(summary, "data")},
                              {"mrej", TagOf(summary, "rej")},
                              {"mnr1", TagOf(summary, "nr1")},
                              {"mnr2", TagOf(summary, "nr2")}};
    // These are tag suffixes, not exact rates: "8" stands under the caption 8,5% and "5" under
    // 5,5%. Their order must follow the rate captions in heads.
    static const char* kRates[] = {"20", "17", "8", "5", "3"};
    // Copies fifteen amounts: p for documented sales, u for undocumented and s for both together.
    // The tag "p20" becomes the value "mp20", which amountRow asks for as "[mp20]".
    for (const char* part : {"p", "u", "s"})
        for (const char* r : kRates) v[QString("m%1%2").arg(part, r)] = TagOf(summary, QString(part) + r);
    v["msp"] = TagOf(summary, "sp");
    v["msu"] = TagOf(summary, "su");
    v["ms"] = TagOf(summary, "s");
    // The lump-sum tax of each group, which the register works out beside the amounts.
    v["mpp"] = TagOf(summary, "pp");
    v["mup"] = TagOf(summary, "up");
    // The words are made from the same tag "s" that prints as the grand total, so figure and words
    // agree.
    v["mslo"] = AmountInWords("PLN", RoundTo(2, VariantToFloat(TagOf(summary, "s"))));
    // The grid: a caption column, the documented sales' kind and numbers, then one column per
    // rate and the total.
    QStringList o{Text("Mnazw", 0, 0, 120, 14, "[mnazw]"), Text("Ldat", 130, 0, 60, 5, "[ldat]", "right"),
                  Text("Mnr", 0, 18, 190, 8, "Dzienne Zestawienie Sprzedaży Nieudokumentowanej nr [mrej]", "center",
                       true, false, 12)};
    // The grid starts at 30 mm with rows of 8 mm: group headings at 30, column captions at 38, and
    // the amount rows at 46, 54 and 62.
    const double y0 = 30, rowH = 8;
    // Each position is the previous one plus its width in cw, and the last column ends at 170 + 20
    // = 190, the printable width. Changing a width means shifting every later position.
    const double cx[] = {0, 40, 60, 80, 98, 116, 134, 152, 170};
    const double cw[] = {40, 20, 20, 18, 18, 18, 18, 18, 20};
    o << Text("Hud", cx[0], y0, cw[0] + cw[1] + cw[2], rowH, "Sprzedaż udokumentowana", "center", true, true)
      << Text("Hst", cx[3], y0, 92, rowH, "Kwota przychodu opodatkowana według stawki", "center", true, true);
    const QStringList heads{"Rodzaj", "Od nr:", "Do nr:", "20%", "17%", "8,5%", "5,5%", "3%", "Razem"};
    for (int i = 0; i < heads.size(); ++i)
        o << Text(QString("Hc%1").arg(i), cx[i], y0 + rowH, cw[i], rowH, heads[i], "center", true, true);
    // Draws one row of the grid. Without n1 the caption is bold and spans the first three columns,
    // 80 mm; with it, the caption keeps 40 mm and the first and last numbers get their own cells.
    // The objects Mnr1 and Mnr2 have fixed names, so only one row may pass numbers.
    const auto amountRow = [&](int row, const QString& caption, const QString& part, const QString& total,
                               const QString& n1, const QString& n2) {
        const double y = y0 + rowH * (2 + row);
        if (n1.isEmpty()) {
            o << Text(QString("C%1").arg(row), cx[0], y, cw[0] + cw[1] + cw[2], rowH, caption, "left", true, true);
        } else {
            o << Text(QString("C%1").arg(row), cx[0], y, cw[0], rowH, caption, "left", false, true)
              << Text("Mnr1", cx[1], y, cw[1], rowH, n1, "center", false, true)
              << Text("Mnr2", cx[2], y, cw[2], rowH, n2, "center", false, true);
        }
        for (int i = 0; i < 5; ++i)
            o << Text(QString("M%1%2").arg(part, kRates[i]), cx[3 + i], y, cw[3 + i], rowH,
                      QString("[m%1%2]").arg(part, kRates[i]), "right", false, true);
        o << Text("Ms" + part + "t", cx[8], y, cw[8], rowH, "[" + total + "]", "right", true, true);
    };
    amountRow(0, "[mrej]", "p", "msp", "[mnr1]", "[mnr2]");
    amountRow(1, "Sprzedaż nieudokumentowana ( utarg )", "u", "msu", {}, {});
    amountRow(2, "Razem ( kwota przychodu wg stawek )", "s", "ms", {}, {});
    // Two heading rows and three amount rows end at 70 mm, and 4 mm of space gives 74. The tax
    // line, the words and the signatures hang from this value, so adding a row means changing the
    // 5.
    const double yEnd = y0 + rowH * 5 + 4;
    o << Text("Mpod", 0, yEnd - 2, 190, 5,
              "Podatek: sprzedaż udokumentowana [mpp], sprzedaż nieudokumentowana [mup]");
    o << Text("Mslo", 0, yEnd + 4, 190, 5, "Słownie: [mslo]") << Text("Lspo", 10, yEnd + 20, 60, 5, "Sporządził", "center")
      << Text("Lzat", 120, yEnd + 20, 60, 5, "Zatwierdził", "center");
    // The objects go in with the last arg call, so percent signs in their texts, such as "20%",
    // are not searched for place markers. The band height is 104 mm, which leaves room below the
    // signatures at 94.
    const QString json = QString("{ \"name\": \"frxRyczDz\", \"page\": { \"size\": \"A4\", \"orientation\": \"portrait\", "
                                 "\"margins\": [10, 10, 10, 10] }, \"font\": { \"family\": \"Arial\", \"size\": 8 }, "
                                 "\"bands\": [{ \"kind\": \"title\", \"name\": \"Title\", \"height\": %1, "
                                 "\"objects\": [%2] }] }")
                             .arg(yEnd + 30)
                             .arg(o.join(", "));
    ShowList("frxRyczDz", json.toUtf8(), v, rows, show);
}

}  // namespace trovela
