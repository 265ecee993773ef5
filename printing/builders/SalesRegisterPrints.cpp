/*
 * Turns the documents selected by a register's query into one table of amounts, then prints it or
 * exports it as a spreadsheet. ComputePrintout does the work for both: it reads all rows, converts
 * them with the document's rate, settles which columns appear, and formats lines and sums. Columns
 * is the shared list of what is shown, so the page, the cells and the totals row stay in step.
 * BuildSalesRegister writes a template as JSON around those columns and hands it to the preview
 * with the values and line records, while SalesRegisterTable reuses the same cells and sums for
 * the export.
 */
#include "printing/builders/SalesRegisterPrints.h"
#include "printing/builders/TemplateObjects.h"

#include <QDate>
#include <QHash>
#include <QSqlRecord>
#include <cmath>
#include <optional>

#include "core/Db.h"
#include "core/GridExport.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/TemplateFile.h"

namespace trovela {

namespace {

// The `extra` text is a raw JSON member, such as "stretch": true, that goes into the object's
// definition as it stands.
QString Cell(const QString& name, double x, double y, double w, double h, const QString& text,
             const QString& align = "left", bool bold = false, bool frame = false, double size = 0,
             const QString& fill = {}, const QString& extra = {}) {
    return TemplateText(name, x, y, w, h, text, align, bold, frame, size, fill, extra);
}

// The field is at once the tag in a line's record, the placeholder in the template and the key
// into kSumOf, so renaming one means changing all three. Widths are millimetres before any
// narrowing. Amount columns rely on the default right alignment.
struct TRegisterColumn {
    QString caption, field;
    double width;
    QString align = "right";
};

QString Amount(double v) { return FormatAmount(RoundTo(2, v)); }

// Turns a stored yyyymmdd date into day first, so 20240315 becomes 15.03.2024; a text shorter than
// eight characters, an empty one included, is returned unchanged.
QString Dotted(const QString& d) {
    return d.size() >= 8 ? d.mid(6, 2) + "." + d.mid(4, 2) + "." + d.left(4) : d;
}

// A kind outside 0 to 5 prints without a heading. Kinds 2 and 4 also change how ComputePrintout
// reads a row.
QString Heading(int kind) {
    switch (kind) {
    case 0: return "Rejestr faktur VAT";
    case 1: return "Rejestr korekt sprzedaży VAT";
    case 2: return "Sprzedaż paragonowa";
    case 3: return "Sprzedaż VAT";
    case 4: return "Rejestr Faktur Wewnętrznych";
    case 5: return "Rejestr sprzedaży";
    default: return {};
    }
}

// The columns shown, in order: field, caption.
QList<TRegisterColumn> Columns(const TSalesRegisterPrintout& p, const TSalesRegisterPrint& in) {
    // The first five columns must stay in the order of Row::fixed: ComputePrintout fills those
    // cells from it and takes only the columns after them as amounts, and BuildSalesRegister folds
    // the same five into two printed cells.
    QList<TRegisterColumn> c{{"Numer faktury", "rej", 28, "left"},  {"data wys.", "dwys", 16, "center"},
                     {"Nazwa klienta", "nazw", 46, "left"}, {"NIP", "nip", 22, "left"},
                     {"Adres", "adres", 40, "left"},        {"Wartość Brutto", "wart", 20},
                     {"Netto " + p.label1, "cn1", 17},      {"VAT " + p.label1, "vat1", 14},
                     {"Netto " + p.label2, "cn2", 17},      {"VAT " + p.label2, "vat2", 14}};
    // Depends on showThird and thirdRate, so the columns may be asked for only after
    // ComputePrintout has set both.
    if (p.showThird) {
        const QString l3 = QString::number(p.thirdRate) + "%";
        c << TRegisterColumn{"Netto " + l3, "cn3", 17} << TRegisterColumn{"VAT " + l3, "vat3", 14};
    }
    // These two switches only hide a column. Zero-rated and exempt amounts still count in "Razem
    // Netto".
    if (in.showZero) c << TRegisterColumn{"Netto 0%", "n0", 16};
    if (in.showExempt) c << TRegisterColumn{"Netto zw.", "zw", 16};
    c << TRegisterColumn{"Razem Netto", "SN", 19} << TRegisterColumn{"Razem VAT", "SV", 17};
    return c;
}

// The printout's figures; its tagged records only when asked for (the spreadsheet export shows
// the cells alone).
bool ComputePrintout(const TSalesRegisterPrint& in, TSalesRegisterPrintout& out, bool records) {
    out = {};
    // A label missing from the tagged text falls back to the general VAT label for that rate, so
    // the captions never end up without a rate.
    const QString l2 = GetTagValue(in.rateLabels, "2"), l1 = GetTagValue(in.rateLabels, "1");
    out.label2 = l2.isEmpty() ? VatLabelBasic : l2;
    out.label1 = l1.isEmpty() ? VatLabelPreferential : l1;
    out.heading = Heading(in.kind);
    TDataSet ds;
    if (!OpenQuery(ds, in.sql, in.params)) return false;
    struct Row {
        QStringList fixed;  // rej, dwys, nazw, nip, adres
        double v[11];       // wart, cn1, vat1, cn2, vat2, cn3, vat3, n0, zw, SN, SV
    };
    // The rows are held until the whole set is read, because a single document with an amount at
    // the third rate, even the last one, switches its two columns on for all lines.
    QList<Row> rows;
    bool third = false;
    // The columns by their place in the row, looked up once.
    const QSqlRecord rec0 = ds.Record();
    auto at = [&](const char* c) { return rec0.indexOf(c); };
    const int iKurs = at("Kurs"), iPrzel = at("Przel"), iNrR = at("NrR"), iDwy = at("Dwy"), iRejPAR = at("RejPAR"),
              iNazw = at("Nazw"), iNazw2 = at("Nazw2"), iNIP = at("NIP"), iKodP = at("KodP"),
              iMias = at("Mias"), iUlic = at("Ulic"), iWart = at("Wart");
    const int iN[5] = {at("N0"), at("N1"), at("N2"), at("N3"), at("N4")};
    const int iV1 = at("V1"), iV2 = at("V2"), iV4 = at("V4");
    // A column the query does not return has index -1 and reads as an empty text or as zero, so
    // the different registers can share this reader.
    const auto str = [&](int i) { return i < 0 ? QString() : ds.Field(i).toString(); };
    const auto r2 = [&](int i) { return i < 0 ? 0.0 : RoundTo(2, ds.Field(i).toDouble()); };
    const bool receipts = in.kind == 2;
    // Kind 4 is taken at factor 1 whatever rate its rows hold; for the others a missing Kurs
    // counts as 0 and a missing Przel as 1 before the rate is worked out.
    for (; !ds.Eof(); ds.Next()) {
        // The rate for one unit of the currency (quoted for przel units: 100 for HUF).
        const double k = in.kind == 4 ? 1.0
                                      : RatePerUnit(RoundTo(4, iKurs < 0 ? 0 : ds.Field(iKurs).toDouble()),
                                                    iPrzel < 0 ? 1 : ds.Field(iPrzel).toDouble());
        Row row;
        // Receipts show RejPAR in place of the client's name and leave the address empty.
        row.fixed = {str(iNrR), Dotted(str(iDwy)),
                     receipts ? str(iRejPAR) : (str(iNazw) + " " + str(iNazw2)).trimmed(), str(iNIP),
                     receipts ? QString() : str(iKodP) + ", " + str(iMias) + " " + str(iUlic)};
        // Amounts are rounded to two places before the conversion, not after it. Mind the
        // numbering: N3 holds the exempt amount and ends in `zw`, while N4 and V4 are the third
        // rate and end in `cn3` and `vat3`.
        const double n0 = r2(iN[0]), n1 = r2(iN[1]), n2 = r2(iN[2]), n3 = r2(iN[3]), n4 = r2(iN[4]);
        const double v1 = r2(iV1), v2 = r2(iV2), v4 = r2(iV4);
        if (n4 != 0 || v4 != 0) third = true;
        const double v[11] = {r2(iWart) * k, n1 * k, v1 * k, n2 * k, v2 * k, n4 * k, v4 * k,
                              n0 * k,        n3 * k, (n0 + n1 + n2 + n3 + n4) * k,
                              (v1 + v2 + v4) * k};
        std::copy(std::begin(v), std::end(v), row.v);
        rows << row;
    }
    // The third rate appears when the caller names one or when a row carries it; in the second
    // case the general reduced rate supplies the percentage for the captions.
    out.showThird = in.thirdRate != 0 || third;
    out.thirdRate = in.thirdRate != 0 ? in.thirdRate : int(VatRateReduced);
    // A tag's position here is its position in Row::v, so the two must be changed together, along
    // with recordOrder and the `parts` below.
    static const QStringList tags = {"wart", "cn1", "vat1", "cn2", "vat2", "cn3", "vat3", "n0", "zw", "SN", "SV"};
    // The record's tags in the printout's order, and the table's amount columns, as places in v.
    static const int recordOrder[] = {0, 8, 1, 2, 3, 4, 7, 9, 10, 5, 6};
    // With no third rate and no exempt column but with the zero column, the places come out as 0,
    // 1, 2, 3, 4, 7, 9, 10.
    QList<int> cellOrder;
    for (const TRegisterColumn& c : Columns(out, in).mid(5)) cellOrder << int(tags.indexOf(c.field));
    if (records) out.lines.reserve(rows.size());
    out.cells.reserve(rows.size());
    for (const Row& row : rows) {
        QString text[11];
        for (int i = 0; i < 11; ++i) text[i] = Amount(row.v[i]);
        if (!out.showThird) text[5] = text[6] = "0";
        if (records) {
            QString rec = MakeTag(row.fixed[0], "rej") + MakeTag(row.fixed[3], "nip") +
                          MakeTag(row.fixed[2], "nazw") + MakeTag(row.fixed[4], "adres") +
                          MakeTag(row.fixed[1], "dwys");
            for (int i : recordOrder) rec += MakeTag(text[i], tags[i]);
            out.lines << rec;
        }
        // gross, exempt, net 1, VAT 1, net 2, VAT 2, zero, net 4, VAT 4
        const double parts[9] = {row.v[0], row.v[8], row.v[1], row.v[2], row.v[3],
                                 row.v[4], row.v[7], row.v[5], row.v[6]};
        // Each document is rounded before it is added, so a total equals the sum of the amounts
        // printed above it: two lines of 10.004 give 20.00, not 20.01. The last two places are the
        // third rate and stay zero when it is not shown.
        for (int i = 0; i < 9; ++i)
            if (i < 7 || out.showThird) out.sums[i] += RoundTo(2, parts[i]);
        QStringList cells = row.fixed;
        for (int i : cellOrder) cells << text[i];
        out.cells << cells;
    }
    return true;
}

}  // namespace

bool ComputeSalesRegisterPrintout(const TSalesRegisterPrint& in, TSalesRegisterPrintout& out) {
    return ComputePrintout(in, out, true);
}

namespace {

// The keys are lower case because the preview's callback looks names up in lower case. The net
// total takes the exempt, zero and three rate sums, so 10 exempt, 100, 200 and 50 at the rates and
// nothing at zero give 360; the gross at place 0 is left out.
QHash<QString, QString> SumValues(const TSalesRegisterPrintout& p) {
    QHash<QString, QString> v;
    v["swart"] = Amount(p.sums[0]);
    v["szw"] = Amount(p.sums[1]);
    v["scn1"] = Amount(p.sums[2]);
    v["svat1"] = Amount(p.sums[3]);
    v["scn2"] = Amount(p.sums[4]);
    v["svat2"] = Amount(p.sums[5]);
    v["sn0"] = Amount(p.sums[6]);
    v["scn3"] = Amount(p.sums[7]);
    v["svat3"] = Amount(p.sums[8]);
    v["ssn"] = Amount(p.sums[1] + p.sums[2] + p.sums[4] + p.sums[6] + p.sums[7]);
    v["ssv"] = Amount(p.sums[3] + p.sums[5] + p.sums[8]);
    return v;
}

// Leads from a column to its total. A field without an entry, such as the NIP, has no total, and
// both outputs use that to leave its place empty.
const QHash<QString, QString> kSumOf = {{"wart", "swart"}, {"cn1", "scn1"}, {"vat1", "svat1"},
                                        {"cn2", "scn2"},   {"vat2", "svat2"}, {"cn3", "scn3"},
                                        {"vat3", "svat3"}, {"n0", "sn0"},    {"zw", "szw"},
                                        {"SN", "ssn"},     {"SV", "ssv"}};

}  // namespace

// When the query fails the caller's table is left untouched. The centred date column comes out
// left-aligned here, as only "right" is told apart.
bool SalesRegisterTable(const TSalesRegisterPrint& in, TExportTable& table) {
    TSalesRegisterPrintout p;
    if (!ComputePrintout(in, p, false)) return false;
    const QList<TRegisterColumn> cols = Columns(p, in);
    table = {};
    for (const TRegisterColumn& c : cols) {
        table.captions << c.caption;
        table.alignments << (c.align == "right" ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
    }
    table.rows = p.cells;
    const QHash<QString, QString> v = SumValues(p);
    // The label takes the first column's cell, so the loop starts at 1. The other text columns
    // find no total and add an empty cell, which keeps the row as long as the captions.
    QStringList sum{"RAZEM:"};
    for (int i = 1; i < cols.size(); ++i) sum << v.value(kSumOf.value(cols[i].field));
    table.rows << sum;
    return true;
}

bool WriteTableToSpreadsheet(const TExportTable& table, const QString& path, QString* error) {
    return WriteTextTableToSpreadsheet(table.captions, table.rows, path, true, error);
}

bool ExportTableToExcel(const TExportTable& table, const QString& proposedName) {
    return ExportTextTableToExcel(table.captions, table.rows, proposedName, 1);
}

bool WriteSalesRegisterSpreadsheet(const TSalesRegisterPrint& in, const QString& path,
                                   QString* error) {
    TExportTable t;
    if (!SalesRegisterTable(in, t)) {
        if (error) *error = LastExecError;
        return false;
    }
    return WriteTableToSpreadsheet(t, path, error);
}

void ExportSalesRegister(const TSalesRegisterPrint& in) {
    TExportTable t;
    if (!SalesRegisterTable(in, t)) return ShowErrorBox("Błąd", LastExecError);
    ExportTableToExcel(t, "Rejestr sprzedaży.xls");
}

// A request without a query is ignored silently; a query that fails shows the engine's message and
// opens no preview.
void BuildSalesRegister(const TSalesRegisterPrint& in) {
    if (in.sql.isEmpty()) return;
    TSalesRegisterPrintout p;
    if (!ComputeSalesRegisterPrintout(in, p)) return ShowErrorBox("Błąd", LastExecError);
    const QString name = "frxRejSprz";
    QHash<QString, QString> v = SumValues(p);
    v["mnazw"] = EnsureFPreview().BuildSellerNipBlock();
    v["naglowek"] = p.heading;
    v["dataza"] = in.period;
    v["data"] = QDate::currentDate().toString("dd.MM.yyyy");
    v["nvat3"] = QString::number(p.thirdRate);
    const QString fill = Settings().Text("NAGLBIALE") == "T" ? "#FFFFFF" : "#F3F3F3";
    // The page's printable width: A4 landscape less the margins. The number goes over its date
    // and the client's name over the NIP and the address, as the register's columns are paired;
    // the amounts follow, narrowed together when the rates shown would not fit.
    const double pageWidth = 297 - 2 * 8;
    const QList<TRegisterColumn> cols = Columns(p, in);
    struct TPrinted {
        QString header, data, field;
        double width;
        QString align;
    };
    // Five columns become two stacked cells of 24 and 58 mm, which replace the separate widths
    // given in Columns.
    QList<TPrinted> printed{
        {cols[0].caption + "<br>" + cols[1].caption, "[rej]<br>[dwys]", "rej", 24, "left"},
        {cols[2].caption + "<br>" + cols[3].caption + "<br>" + cols[4].caption,
         "[nazw]<br>[nip]<br>[adres]", "nazw", 58, "left"}};
    for (const TRegisterColumn& c : cols.mid(5))
        printed << TPrinted{c.caption, "[" + c.field + "]", c.field, c.width, c.align};
    // With every optional column shown the widths add up to 263 mm against 281 printable, so there
    // are 18 mm to spare for new columns before narrowing begins.
    double total = 0;
    for (const TPrinted& c : printed) total += c.width;
    const double scale = total > pageWidth ? pageWidth / total : 1.0;
    QStringList header, data, sum;
    double x = 0;
    for (int i = 0; i < printed.size(); ++i) {
        const TPrinted& c = printed[i];
        // Rounding down to a tenth of a millimetre keeps the narrowed columns from adding up to
        // more than the page: 17 mm at 0.95 is 16.15 and becomes 16.1.
        const double w = std::floor(c.width * scale * 10) / 10;
        header << Cell(QString("H%1").arg(i), x, 0, w, 11, c.header, "center", true, true, 0, fill);
        data << Cell(QString("D%1").arg(i), x, 0, w, 8, c.data, c.align, false, true, 0, {},
                     i == 1 ? "\"stretch\": true" : "\"fitBand\": true");
        // The first column carries the label. The client column has no total and gets no object,
        // yet its width still counts, so the sums stand under their own columns.
        if (i == 0)
            sum << Cell("Lraz", x, 1, w, 5, "RAZEM:", "left", true);
        else if (kSumOf.contains(c.field))
            sum << Cell(QString("S%1").arg(i), x, 1, w, 5, "[" + kSumOf.value(c.field) + "]",
                        "right", true, true);
        x += w;
    }
    // After the loop x is the full width of the table, so the heading is centred over the table
    // and the date ends at its right edge, however many columns are shown.
    const QStringList head{Cell("Mtyt", 0, 0, x, 8, "[naglowek]", "center", true, false, 14),
                           Cell("Mokr", 0, 9, x, 5, "za okres [dataza]", "center"),
                           Cell("Mdat", x - 40, 15, 40, 5, "[data]", "right"),
                           Cell("Mnazw", 0, 15, 140, 12, "[mnazw]")};
    // The name is put in before the captions are appended, so a percent sign in a rate's caption
    // is never read as a place marker.
    QString json = QString("{ \"name\": \"%1\", \"page\": { \"size\": \"A4\", \"orientation\": \"landscape\", "
                           "\"margins\": [8, 8, 8, 8] }, \"font\": { \"family\": \"Arial\", \"size\": 6 }, "
                           "\"bands\": [")
                       .arg(name);
    json += "{ \"kind\": \"title\", \"name\": \"Title\", \"height\": 28, \"stretch\": true, \"objects\": [" +
            head.join(", ") + "] },";
    json += "{ \"kind\": \"pageHeader\", \"name\": \"PageH\", \"height\": 11, \"objects\": [" +
            header.join(", ") + "] },";
    json += "{ \"kind\": \"data\", \"name\": \"Lines\", \"dataset\": \"ArrayDS\", \"height\": 8, "
            "\"stretch\": true, \"objects\": [" + data.join(", ") + "] },";
    json += "{ \"kind\": \"summary\", \"name\": \"Sum\", \"height\": 8, \"objects\": [" + sum.join(", ") +
            "] }] }";
    QString error;
    std::optional<report::TReport> t = report::ReadTemplate(json.toUtf8(), &error);
    if (!t) return ShowNotice(NoPrintoutNotice(name) + "\n" + error);
    TFPreview& pv = EnsureFPreview();
    // The template is replaced on every run because its columns depend on the request and on the
    // rows found.
    pv.SetTemplate(name, std::move(*t));
    // The values are captured by copy, since the preview stays open after this function has
    // returned. A name that is not among them, such as `rej` of a line, is answered with nullopt.
    pv.SetValueCallback(name, [v](const QString& n, const report::TDataCursors&) -> std::optional<QString> {
        const auto it = v.find(n.toLower());
        if (it == v.end()) return std::nullopt;
        return *it;
    });
    PrintKind = "PRINT";
    // The records must be in place before PrepareReport lays out the data band.
    pv.LineRecords = p.lines;
    pv.PrepareReport(name);
    pv.ShowWithoutWaiting();
}

void InstallSalesRegisterPrints() { PrintBuilders().salesRegister = &BuildSalesRegister; }

}  // namespace trovela
