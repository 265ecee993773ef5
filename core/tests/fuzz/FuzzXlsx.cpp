// Fuzz driver of the .xlsx reader: the parts of a workbook (sheet, shared strings, workbook and
// relationships) mutated and packed into a zip for each run, and now and then the zip itself.
#include <zip.h>

#include "core/tests/fuzz/SheetChecks.h"

using namespace trovela;

namespace {

// A macro rather than a constant, so that the compiler joins it with the raw string literals on
// both sides.
#define OOXML "http://schemas.openxmlformats.org/"
const QByteArray kContentTypes =
    R"(<?xml version="1.0"?><Types xmlns=")" OOXML R"(package/2006/content-types"/>)";
const QByteArray kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns=")" OOXML R"(package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type=")" OOXML
    R"(officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// The r:id values have to match the Ids in kWorkbookRels: rId1 and rId3 lead to the sheets, while
// rId2 is the shared strings and is not listed here.
const QByteArray kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns=")" OOXML R"(spreadsheetml/2006/main" )"
    R"(xmlns:r=")" OOXML R"(officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Dane" sheetId="1" r:id="rId1"/><sheet name="Inne" sheetId="2" r:id="rId3"/></sheets></workbook>)";
// One sheet target is relative to xl/, the other starts at the root of the package, so both ways
// of resolving a target are run.
const QByteArray kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns=")" OOXML R"(package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type=")" OOXML
    R"(officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId3" Type=")" OOXML
    R"(officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
    R"(<Relationship Id="rId2" Type=")" OOXML
    R"(officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";
// Cells refer to these items by position from 0. Item 1 is split into two runs and carries an
// _x000D_ escape and a phonetic part; item 2 has outer spaces marked as preserved.
const QByteArray kShared =
    R"(<?xml version="1.0"?><sst xmlns=")" OOXML R"(spreadsheetml/2006/main" count="3">)"
    R"(<si><t>Kod</t></si><si><r><t>Na</t></r><r><t>zwa_x000D_</t></r><rPh><t>x</t></rPh></si>)"
    R"(<si><t xml:space="preserve"> żółć </t></si></sst>)";
QByteArray Sheet(const QByteArray& data) {
    return R"(<?xml version="1.0"?><worksheet xmlns=")" OOXML
           R"(spreadsheetml/2006/main"><sheetData>)" +
           data + "</sheetData></worksheet>";
}
// The last row and its cells carry no r attribute, so their place can come only from their order.
// The cells cover shared, inline and formula strings, numbers, a boolean, a date and an error.
const QByteArray kSheet1 = Sheet(
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
    R"(<row r="2"><c r="A2"><v>12.5</v></c><c r="C2" t="inlineStr"><is><t>w</t></is></c>)"
    R"(<c r="D2" t="b"><v>1</v></c><c r="E2" t="d"><v>2024-01-02T10:00:00</v></c></row>)"
    R"(<row><c><v>1E3</v></c><c t="str"><v>a_x0041_</v></c><c t="e"><v>#N/A</v></c></row>)");
// The only cell is far from the start: row 5, column AB, which is the 28th column. Its text is
// shared string 2.
const QByteArray kSheet2 = Sheet(R"(<row r="5"><c r="AB5" t="s"><v>2</v></c></row>)");

// The parts travel in one input, split by a line of their own.
const QByteArray kSplit = "\n--part--\n";

// Parts are paired with names by position: with fewer than seven parts the last names are left out
// of the package, and parts beyond the seventh are ignored.
QByteArray Zip(const QList<QByteArray>& parts) {
    static const char* names[] = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                  "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                  "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"};
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
    if (!z) return {};
    // zip_close gives up the archive's reference to the source. This extra one keeps the buffer
    // alive so that it can be read back afterwards; zip_source_free at the end drops it.
    zip_source_keep(out);
    for (int i = 0; i < int(std::size(names)) && i < parts.size(); ++i) {
        // The last argument 0 means that libzip neither copies nor frees the bytes, so parts must
        // stay unchanged until zip_close has read them.
        zip_source_t* src = zip_source_buffer(z, parts[i].constData(), zip_uint64_t(parts[i].size()), 0);
        zip_file_add(z, names[i], src, ZIP_FL_OVERWRITE);
    }
    QByteArray bytes;
    // libzip writes the package only in zip_close; until then the buffer behind out holds nothing
    // to read.
    if (zip_close(z) == 0 && zip_source_open(out) == 0) {
        char chunk[65536];
        zip_int64_t n;
        while ((n = zip_source_read(out, chunk, sizeof chunk)) > 0) bytes.append(chunk, qsizetype(n));
        zip_source_close(out);
    } else {
        zip_discard(z);
    }
    zip_source_free(out);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<QByteArray> parts = {kContentTypes, kRootRels, kWorkbook, kWorkbookRels,
                                     kShared,       kSheet1,   kSheet2};
    QByteArray joined;
    // The separator goes between parts, not before the first, so the loop in the check gets back
    // exactly seven parts from an unmutated seed.
    for (const QByteArray& p : parts) joined += (joined.isEmpty() ? QByteArray() : kSplit) + p;
    const QList<QByteArray> seeds = {joined};
    const QList<QByteArray> tokens = {
        "<row r=\"1048576\">", "<row r=\"1048577\">", "<c r=\"XFD1\"><v>1</v></c>",
        "<c r=\"A1\" t=\"s\"><v>99</v></c>", "<c t=\"d\"><v>x</v></c>", "<v>1e308</v>", "<v>nan</v>",
        "</row>", "<row>", "<c>", "</c>", "<is><t>", "_x0000_", "_xD800_", "&amp;", "&#0;",
        "<!DOCTYPE a [<!ENTITY e \"eeeeeeeeee\">]>", "&e;", "<![CDATA[", "]]>",
        "Target=\"../../etc/passwd\"", "Target=\"/\"", "r:id=\"rId9\"", "<sheet name=\"\"/>",
        kSplit};
    // Counts the runs across calls, hence the capture by reference; it decides which runs damage
    // the zip and which ask for one sheet.
    quint32 n = 0;
    return fuzz::Run("fuzz_xlsx", argc, argv, seeds, tokens, [&](const QByteArray& input) {
        QList<QByteArray> p;
        // Cuts the input at each separator; the part after the last one runs to the end. An input
        // without a separator is a single part, and an extra separator from the tokens shifts
        // later parts to other file names.
        for (qsizetype at = 0;;) {
            const qsizetype next = input.indexOf(kSplit, at);
            p << input.mid(at, next < 0 ? -1 : next - at);
            if (next < 0) break;
            at = next + kSplit.size();
        }
        QByteArray zip = Zip(p);
        // Now and then the package itself is damaged.
        if (++n % 8 == 0 && !zip.isEmpty()) {
            // Reached on runs 8, 16, 24 and so on, provided Zip gave any bytes.
            fuzz::Mutator m(n, {});
            zip = m.Mutate(zip, {});
        }
        const QString path = fuzz::WriteInput("input.xlsx", zip);
        SpreadsheetReadOptions o;
        // Every third run sets onlySheet to 1, the others leave it at -1. Run 24 does this on a
        // damaged package as well, since 24 divides by both 3 and 8.
        o.onlySheet = n % 3 == 0 ? 1 : -1;
        return fuzz::CheckSheets(ReadSpreadsheet(path, o));
    });
}
