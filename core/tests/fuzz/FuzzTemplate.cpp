// Fuzz driver of the report templates: mutated JSON templates read, and every accepted one laid
// out over a small record set and written as HTML.
#include <QGuiApplication>

#include "core/tests/fuzz/Fuzz.h"
#include "printing/report/Report.h"

using namespace trovela;
using namespace trovela::report;

// The check given to fuzz::Run returns false for a template that ReadTemplate refuses and true for
// one that went through Prepare and HtmlDocument.
int main(int argc, char** argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable has to be
    // set before that line. With offscreen the driver runs on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The dataset ArrayDS and the fields kod, nazwa, grupa, cena and ean used by these seeds are
    // the ones the check below fills in. Rename them in both places, or the seeds lose their data.
    // The first seed links bands by name (D has the child C), the second covers a custom page size
    // and three columns.
    const QList<QByteArray> seeds = {
        R"({"name": "lista", "title": "Lista", "page": {"size": "A4", "margins": [10, 10, 10, 10]},
           "font": {"family": "Arial", "size": 9},
           "variables": {"Tytul": "Towary"},
           "totals": [{"name": "Suma", "dataset": "ArrayDS", "field": "cena", "decimals": 2}],
           "bands": [
             {"kind": "title", "name": "T", "height": 12, "objects": [
               {"type": "text", "name": "H", "at": [0, 0, 190, 10], "text": "[Tytul] [Date]",
                "markup": true, "font": {"bold": true}}]},
             {"kind": "pageheader", "name": "PH", "height": 6, "objects": [
               {"type": "text", "name": "N", "at": [0, 0, 50, 5], "text": "Strona [Page#]/[TotalPages#]"}]},
             {"kind": "header", "name": "HD", "height": 6},
             {"kind": "groupheader", "name": "G", "height": 6, "condition": "grupa", "objects": [
               {"type": "text", "name": "GT", "at": [0, 0, 100, 5], "text": "[grupa]"}]},
             {"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 5, "stretch": true,
              "child": "C", "objects": [
               {"type": "text", "name": "K", "at": [0, 0, 30, 5], "text": "[Line#]. [kod]", "stretch": true},
               {"type": "text", "name": "Z", "at": [30, 0, 100, 5], "text": "[nazwa]", "fill": "#eeeeee",
                "frame": {"sides": "all"}},
               {"type": "line", "name": "L", "at": [0, 5, 190, 0]},
               {"type": "barcode", "name": "B", "at": [140, 0, 40, 5], "barcode": "ean13", "text": "[ean]"}]},
             {"kind": "child", "name": "C", "height": 3},
             {"kind": "groupfooter", "name": "GF", "height": 5},
             {"kind": "footer", "name": "F", "height": 5},
             {"kind": "summary", "name": "S", "height": 8, "objects": [
               {"type": "text", "name": "SU", "at": [0, 0, 100, 5], "text": "Razem [Suma]"}]},
             {"kind": "columnfooter", "name": "CF", "height": 4},
             {"kind": "pagefooter", "name": "PF", "height": 5, "objects": [
               {"type": "rect", "name": "R", "at": [0, 0, 190, 4]}]}]})",
        R"({"name": "etykiety", "page": {"size": "custom", "width": 100, "height": 60},
           "bands": [{"kind": "data", "name": "E", "dataset": "ArrayDS", "height": 20,
                      "columns": 3, "columnGap": 2, "startNewPage": false, "objects": [
                        {"type": "text", "name": "T", "at": [0, 0, 30, 10], "text": "<b>[nazwa]</b>", "markup": true}]}]})",
    };
    // Most tokens are a whole key with its value and a trailing comma, so that one landing before
    // another key leaves the JSON well formed and gets past the parser into the layout. The values
    // sit at the edges: zero, negative, huge, or 1e400, which is beyond the range of a double. A
    // "child" of "D" that lands in band D makes the band its own child.
    const QList<QByteArray> tokens = {
        "\"startNewPage\": true,", "\"child\": \"C\",", "\"child\": \"D\",", "\"reprint\": true,",
        "\"height\": 0,", "\"height\": -5,", "\"height\": 1e9,", "\"height\": 400,",
        "\"columns\": 100000,", "\"columns\": -1,", "\"columnGap\": -50,", "\"stretch\": true,",
        "\"visible\": false,", "\"hideAfter\": \"D\",", "\"size\": 0,", "\"size\": 1e6,",
        "\"margins\": [200, 200, 200, 200],", "\"margins\": [-1e9, 0, 0, 0],",
        "\"kind\": \"pagefooter\",", "\"kind\": \"pageheader\",", "\"kind\": \"columnfooter\",",
        "\"kind\": \"child\",", "\"kind\": \"data\",", "\"kind\": \"groupheader\",",
        "\"at\": [1e308, -1e308, 1e308, 1e308],", "\"barcode\": \"code128\",",
        "\"text\": \"[Page#][TotalPages#][Line#][nic][[a]]\",", "{", "}", "[", "]", ",", ":",
        "\"", "\\u0000", "null", "true", "1e400"};
    return fuzz::Run("fuzz_template", argc, argv, seeds, tokens, [](const QByteArray& input) {
        // Must be filled whenever ReadTemplate returns nothing; a refusal with a blank text fails
        // the check.
        QString error;
        const std::optional<TReport> report = ReadTemplate(input, &error);
        if (!report) {
            fuzz::Check(!error.trimmed().isEmpty(), "a refused template without a reason");
            return false;
        }
        TRecordSet rows({"kod", "nazwa", "grupa", "cena", "ean"});
        // The integer division makes groups of seven neighbouring rows: rows 0 to 6 are G0, 7 to
        // 13 are G1, and the last two, 28 and 29, are G4, so group bands meet both full and short
        // groups. Prices run from 0.00 to 36.25, and the barcode text is a 13-digit number with a
        // correct check digit.
        for (int i = 0; i < 30; ++i)
            rows.AppendRow({QString("K%1").arg(i), QString("Towar %1 żółć").arg(i),
                            QString("G%1").arg(i / 7), QString::number(i * 1.25, 'f', 2),
                            "5901234123457"});
        TReportData data;
        data.SetDataset("ArrayDS", rows);
        const TPreparedReport pages = Prepare(*report, data);
        // Counted once Prepare has returned; 30 short rows have no reason to come near this many
        // pages, whatever heights and columns the mutation put in.
        fuzz::Check(pages.PageCount() < 100000, "a runaway number of pages");
        // The result is dropped: the call is here to run the HTML writer over each accepted
        // layout.
        HtmlDocument(pages);
        return true;
    });
}
