// Spreadsheet writer, automation object, readers (.xlsx, .xls, delimited text) and the grid
// exports through the scripted UI.
#include <gtest/gtest.h>
#include <zip.h>

#include <QAbstractTableModel>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>

#include "core/CodePages.h"
#include "core/GridExport.h"
#include "core/Paths.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "core/tests/ExportFiles.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/XlsFixture.h"

namespace trovela {
using test::BiffWorkbook;
using test::CompoundFile;
using test::Put16;
using test::Put32;
using test::Utf16;
using test::XlsCell;

namespace {

// ---- helpers ---------------------------------------------------------------------------------

// One part of a zip package (an .xlsx), "" when missing.
QByteArray ZipPart(const QString& path, const char* name) {
    // A file that is no archive and an entry that is not in it both end in the same empty array,
    // so a contains() on the result is simply false in either case. Callers look for XML fragments
    // in it and never need the error code.
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, name, 0)) {
            // zip_stat reports the uncompressed size, so the buffer is made to its final length
            // before zip_fread fills it in one call. resize has to come first, because zip_fread
            // writes straight into the array's memory.
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    // The archive was opened for reading and nothing in it changed, so zip_discard is enough: it
    // frees the handle without trying to write. It is reached whether or not the entry was found.
    zip_discard(z);
    return out;
}

// A zip package with the given parts, for hand-made (and broken) workbooks.
void WriteZip(const QString& path, const QList<QPair<const char*, QByteArray>>& parts) {
    // ASSERT macros need a function that returns void, which is why this helper hands back
    // nothing. A failed ASSERT leaves only the helper; the calling test is marked as failed but
    // runs on to its next line.
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& p : parts) {
        // libzip reads a source buffer at zip_close, not when it is added, so the bytes have to
        // live past this loop. The copy comes from malloc because the last argument of
        // zip_source_buffer (1) hands it to libzip, which releases it with free.
        void* copy = malloc(size_t(p.second.size()));
        memcpy(copy, p.second.constData(), size_t(p.second.size()));
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(p.second.size()), 1);
        // Once the entry is added the archive owns src, so it is not freed here. Entries keep the
        // order of the list, and ZIP_FL_OVERWRITE lets a repeated name replace the earlier entry
        // instead of failing.
        ASSERT_GE(zip_file_add(z, p.first, src, ZIP_FL_OVERWRITE), 0);
    }
    // The package is written to disk here, so a path that cannot be written or a source that
    // cannot be read shows up as a failure of this call and not of the adds above.
    ASSERT_EQ(zip_close(z), 0);
}

// This is a macro and not a constant because the raw strings below are joined with it by the
// compiler: a raw literal is closed, OOXML stands between, and the next one opens. Adjacent
// literals merge into one, which a variable could not do.
#define OOXML "http://schemas.openxmlformats.org/"
// The Types element is empty, so the package declares no content type for its parts. The tests
// below still expect such a workbook to be read, which means parts are to be found through the
// relationships.
const QByteArray kContentTypes =
    R"(<?xml version="1.0"?><Types xmlns=")" OOXML R"(package/2006/content-types"/>)";
const QByteArray kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns=")" OOXML R"(package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type=")" OOXML
    R"(officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// The sheet's r:id must equal an Id in kWorkbookRels, rId1 here, since that is how a reader gets
// from the sheet's name to its part. The name "Dane" is what the tests later expect as the sheet's
// name.
const QByteArray kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns=")" OOXML R"(spreadsheetml/2006/main" )"
    R"(xmlns:r=")" OOXML R"(officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Dane" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// Targets here are relative to the folder of the workbook part, so "worksheets/sheet1.xml" means
// xl/worksheets/sheet1.xml. They have to agree with the entry names in WriteHandMadeXlsx, or the
// sheet and the shared strings would not be found.
const QByteArray kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns=")" OOXML R"(package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type=")" OOXML
    R"(officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type=")" OOXML
    R"(officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";

// The rows are pasted in as they come, without escaping or checking. That lets a test pass broken
// XML on purpose, such as a cell element that is not closed, while the frame around it stays well
// formed.
QByteArray SheetXml(const QByteArray& sheetData) {
    return R"(<?xml version="1.0"?><worksheet xmlns=")" OOXML
           R"(spreadsheetml/2006/main"><sheetData>)" +
           sheetData + "</sheetData></worksheet>";
}

// The package's frame is fixed and the sheet's rows and the shared strings vary, so a refusal in a
// test can be traced to those two arguments. A cell with t="s" holds a zero-based index into
// sharedStrings.
void WriteHandMadeXlsx(const QString& path, const QByteArray& sheetData,
                       const QByteArray& sharedStrings) {
    WriteZip(path, {{"[Content_Types].xml", kContentTypes},
                    {"_rels/.rels", kRootRels},
                    {"xl/workbook.xml", kWorkbook},
                    {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                    {"xl/sharedStrings.xml", sharedStrings},
                    {"xl/worksheets/sheet1.xml", SheetXml(sheetData)}});
}

// An existing file is cut to nothing first. The QFile closes when it goes out of scope, so the
// bytes are flushed before the caller opens the path again. Plain literals passed as bytes keep
// the source's UTF-8.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The result refers into d, or to a static empty table when d has no sheets, so a failed read
// gives failed comparisons instead of a crash. When d is a temporary the reference lasts to the
// end of that statement; a caller that wants the table longer has to copy it.
const SheetTable& OnlySheet(const SpreadsheetData& d) {
    static const SheetTable none;
    return d.sheets.isEmpty() ? none : d.sheets.first();
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, and
// QTemporaryDir deletes it with its files afterwards. ui is a reference and not a copy: tests
// queue answers in it and compare its lists whole, so they count on those lists being empty at the
// start.
class SpreadsheetTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    test::ScriptedUi& ui = test::TestUi();
};

// ---- addresses, numbers, dates ---------------------------------------------------------------

TEST(SpreadsheetAddress, ColumnLettersRoundTripAndRefuseWhatIsNoColumn) {
    // Letters count in base 26 without a zero digit, so AA follows Z directly. XFD is 24*676 +
    // 6*26 + 4 = 16384 counted from one, hence index 16383; ZZ is 26*26 + 26 = 702, hence 701. The
    // cases sit on both sides of each change of length.
    const QList<QPair<int, QString>> cases = {{0, "A"},    {25, "Z"},    {26, "AA"},    {27, "AB"},
                                              {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [index, letters] : cases) {
        EXPECT_EQ(ColumnLetters(index), letters);
        EXPECT_EQ(ColumnIndex(letters), index) << letters.toStdString();
        EXPECT_EQ(ColumnIndex(letters.toLower()), index);
    }
    // XFE is one past the last column XFD, ABCD has too many letters, and Ż is a letter outside A
    // to Z. The answer -1 cannot be mistaken for a column, as indexes start at 0.
    for (const char* bad : {"", "A1", "Ż", "XFE", "ABCD", "-"})
        EXPECT_EQ(ColumnIndex(bad), -1) << bad;

    // Addresses count rows from one, results from zero: b12 gives row 11 and column 1. Letter case
    // does not matter, and the dollar signs of an absolute address are skipped, so $J$1 is row 0,
    // column 9.
    int r = -1, c = -1;
    EXPECT_TRUE(ParseCellAddress("b12", &r, &c));
    EXPECT_EQ(r, 11);
    EXPECT_EQ(c, 1);
    EXPECT_TRUE(ParseCellAddress("$J$1", &r, &c));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 9);
    // The refused addresses have row zero, no letters, no row, a trailing character, and row
    // 1048577, which is one past the last row of an .xlsx sheet.
    for (const char* bad : {"B0", "12", "B", "B1x", "A1048577"})
        EXPECT_FALSE(ParseCellAddress(bad, &r, &c)) << bad;
}

TEST(SpreadsheetNumbers, NumericTextsBecomeNumbersAndCodesStayTexts) {
    const QString nb = QString(QChar(0x00A0));
    struct Case {
        QString text;
        bool number;
        double value;
        QString format;
    };
    // The format follows the way the number was typed: "12,50" keeps two decimals as 0.00, and
    // spaces between thousands add the grouping of #,##0. Leading zeros mark a code, so 0012 stays
    // text while 0 and 0,5 are numbers. Groups must be right too: "12 34" has a group of two
    // digits and "1234 567" a first group of four.
    const QList<Case> cases = {
        {"12,50", true, 12.5, "0.00"},
        {"1" + nb + "234" + nb + "567,89", true, 1234567.89, "#,##0.00"},
        {"1 234", true, 1234, "#,##0"},
        {"-3", true, -3, "0"},
        {"0,5", true, 0.5, "0.0"},
        {"8.5", true, 8.5, "0.0"},
        {" 42 ", true, 42, "0"},
        {"0", true, 0, "0"},
        {"0012", false, 0, ""},
        {"-007", false, 0, ""},
        {"12 34", false, 0, ""},
        {"1234 567", false, 0, ""},
        {"12,", false, 0, ""},
        {",5", false, 0, ""},
        {"23%", false, 0, ""},
        {"2024-01-05", false, 0, ""},
        {"1e5", false, 0, ""},
        {"5901234123457", true, 5901234123457.0, "0"},
        {"12345678901234567890123456", false, 0, ""},
        {"'0012'", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        double v = -1;
        QString format;
        EXPECT_EQ(ParseNumericText(c.text, &v, &format), c.number) << c.text.toStdString();
        // For a refused text the value and format are not looked at, so the 0 and "" in those rows
        // of the table carry no expectation.
        if (!c.number) continue;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text.toStdString();
        EXPECT_EQ(format, c.format) << c.text.toStdString();
        // The value must also agree with VariantToFloat on the same text. A sheet would otherwise
        // hold another number than the program computes from the cell it came from.
        EXPECT_DOUBLE_EQ(v, VariantToFloat(c.text)) << c.text.toStdString();
    }
    // Whatever the display routines write is taken back as the number they show.
    for (double x : {1234567.891, -0.5, 0.0, 1000.0}) {
        // The value is compared with VariantToFloat(shown) and not with x, because a display
        // routine may round: the text is the reference here. The format pointer is left out, so
        // ParseNumericText has to work without it.
        for (const QString& shown : {FormatAmount(x), FormatQuantity(x), FormatFixedDisplay(x)}) {
            double v = 0;
            EXPECT_TRUE(ParseNumericText(shown, &v)) << shown.toStdString();
            EXPECT_DOUBLE_EQ(v, VariantToFloat(shown)) << shown.toStdString();
        }
    }
}

TEST(SpreadsheetNumbers, NumberTextsAreShortAndWithoutExponent) {
    // Texts hold at most 15 significant digits, as 1/3 shows with its fifteen threes. That also
    // turns -2.675, which a double cannot hold exactly, back into the digits that were typed.
    // Minus zero loses its sign, and 1e20 and 1e-7 are written out in full.
    const QList<QPair<double, QString>> cases = {{0.1, "0,1"},
                                                 {45292, "45292"},
                                                 {-2.675, "-2,675"},
                                                 {-0.0, "0"},
                                                 {1e20, "100000000000000000000"},
                                                 {1e-7, "0,0000001"},
                                                 {1.0 / 3, "0,333333333333333"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(SpreadsheetNumberText(v), text) << v;
    // The comma is the default separator; passing a point gives the other form of the same digits.
    EXPECT_EQ(SpreadsheetNumberText(12.5, u'.'), "12.5");
}

TEST(SpreadsheetDates, SerialNumbersFollowTheSpreadsheetCalendar) {
    // The spreadsheet calendar counts 1 January 1900 as 1 and includes a 29 February 1900 that
    // never was. So 28 February is 59, 1 March is 61, and later dates carry that extra day. From
    // 45292 for 1 January 2024 it is 31 + 28 days on to 45351.
    const QList<QPair<QDate, double>> cases = {{QDate(1900, 1, 1), 1},
                                               {QDate(1900, 2, 28), 59},
                                               {QDate(1900, 3, 1), 61},
                                               {QDate(2024, 1, 1), 45292},
                                               {QDate(2024, 2, 29), 45351}};
    for (const auto& [date, serial] : cases) {
        EXPECT_EQ(DateToSerial(date), serial) << date.toString().toStdString();
        EXPECT_EQ(SerialToDate(serial), date);
    }
    EXPECT_FALSE(SerialToDate(60).isValid());  // the phantom 29 February 1900
    // The time of day is the fraction of a day: 18 of 24 hours is 0.75, added to the date's whole
    // number.
    EXPECT_DOUBLE_EQ(DateTimeToSerial(QDateTime(QDate(2024, 1, 1), QTime(18, 0))), 45292.75);
}

// ---- writing and reading back .xlsx ----------------------------------------------------------

TEST_F(SpreadsheetTest, WrittenWorkbookReadsBackWithTextsNumbersGapsAndSheets) {
    const QString file = Path("Towary.xlsx");
    SpreadsheetWriter w(file);
    // AddSheet returns the name the sheet really got, which can differ from the one asked for. The
    // two later calls in this test show that, so a caller who needs the name must take it from the
    // result.
    EXPECT_EQ(w.AddSheet("Towary"), "Towary");
    CellStyle bold;
    bold.bold = true;
    w.WriteText(0, 0, "Kod", bold);
    w.WriteText(0, 1, "Nazwa", bold);
    w.WriteText(0, 3, "Cena", bold);  // column C left empty
    // WriteValue decides by content and WriteText does not. "0012" stays a text because of its
    // leading zeros, while "1 234,56" two lines on is turned into a number and reads back without
    // its grouping space.
    w.WriteValue(1, 0, QString("0012"));
    w.WriteText(1, 1, "Zażółć gęślą jaźń ŻÓŁĆ");
    w.WriteValue(1, 3, QString("1 234,56"));
    w.WriteNumber(2, 3, 12.5);
    w.WriteText(2, 1, "dwa\nwiersze");
    w.WriteDate(3, 0, QDate(2024, 1, 1));
    // The value has 19 digits and a double keeps about 15 to 17 of them, so written as a number
    // its end would change. Kept as a text it reads back digit for digit.
    w.WriteValue(3, 1, QVariant(qlonglong(1234567890123456789)));  // too long for a number
    // Rows and columns count from zero here, so 5, 0 to 5, 3 is A6:D6. The text belongs to the
    // first cell of the range, which is why B6 reads back empty further down.
    w.MergeRange(5, 0, 5, 3, QString("Razem"));
    // The last of these rows is 10 + 2999 = 3009, so the sheet has 3010 rows, counting the
    // untouched ones between the title and the list as well. Column B stays free in them and must
    // come back as a gap.
    for (int r = 0; r < 3000; ++r) {
        w.WriteNumber(10 + r, 0, r);
        w.WriteText(10 + r, 2, QStringLiteral("wiersz %1 ą").arg(r));
    }
    // Characters a sheet name may not hold each become one underscore. The "]:" in the middle
    // therefore gives two of them, and the slash gives "1_2".
    EXPECT_EQ(w.AddSheet("Ceny [żółte]: 1/2"), "Ceny _żółte__ 1_2");
    w.WriteText(2, 2, "Ę");
    EXPECT_EQ(w.AddSheet("towary"), "towary (2)");  // names are unique regardless of case
    ASSERT_TRUE(w.Close()) << w.Error().toStdString();
    ASSERT_FALSE(QFile::exists(file + ".tmp"));

    const SpreadsheetData d = ReadSpreadsheet(file);
    ASSERT_TRUE(d.ok()) << d.error.toStdString();
    EXPECT_EQ(d.sheetNames, QStringList({"Towary", "Ceny _żółte__ 1_2", "towary (2)"}));
    ASSERT_EQ(d.sheets.size(), 3);
    const SheetTable& t = d.sheets[0];
    // The unused column C appears as an empty text, so later cells keep their positions. Cell
    // takes an address, a row with a column letter, or two zero-based numbers, and answers ""
    // beyond the data, as row 5000 shows.
    EXPECT_EQ(t.rows[0], QStringList({"Kod", "Nazwa", "", "Cena"}));
    EXPECT_EQ(t.Cell("A2"), "0012");
    EXPECT_EQ(t.Cell(1, "B"), "Zażółć gęślą jaźń ŻÓŁĆ");
    EXPECT_EQ(t.Cell(1, 3), "1234,56");  // a number now
    EXPECT_EQ(t.Cell(2, 3), "12,5");
    EXPECT_EQ(t.Cell(2, 1), "dwa\nwiersze");
    EXPECT_EQ(t.Cell(3, 0), "45292");  // the date as its serial number
    EXPECT_EQ(t.Cell(3, 1), "1234567890123456789");
    EXPECT_EQ(t.Cell("A6"), "Razem");
    EXPECT_EQ(t.Cell("B6"), "");
    EXPECT_EQ(t.RowCount(), 3010);
    EXPECT_EQ(t.columnCount, 4);
    EXPECT_EQ(t.Cell(3009, 0), "2999");
    EXPECT_EQ(t.Cell(3009, 2), "wiersz 2999 ą");
    EXPECT_EQ(t.Cell(5000, 0), "");
    EXPECT_EQ(d.sheets[1].Cell("C3"), "Ę");
    // A sheet that got no cells is still in the file and still has its name, but reads back with
    // no rows at all.
    EXPECT_EQ(d.sheets[2].RowCount(), 0);
    EXPECT_TRUE(ZipPart(file, "xl/worksheets/sheet1.xml").contains("<mergeCell ref=\"A6:D6\"/>"));

    SpreadsheetReadOptions second;
    // Reading one sheet still lists the names of all three. Sheet() looks it up by its index in
    // the workbook and not by its place in the list, so Sheet(1) finds it and Sheet(0) gives a
    // null pointer.
    second.onlySheet = 1;
    second.decimalSeparator = u'.';
    const SpreadsheetData only = ReadXlsx(file, second);
    ASSERT_TRUE(only.ok());
    EXPECT_EQ(only.sheetNames.size(), 3);
    ASSERT_EQ(only.sheets.size(), 1);
    EXPECT_EQ(only.Sheet(1)->Cell("C3"), "Ę");
    EXPECT_EQ(only.Sheet(0), nullptr);
}

TEST_F(SpreadsheetTest, WriterRefusesWholeFileAndKeepsTheOldOne) {
    const QString file = Path("stary.xlsx");
    WriteFile(file, "stara treść");
    SpreadsheetWriter w(file);
    // Writing starts without an AddSheet call here, so the writer has to cope with cells that
    // arrive before a sheet was named.
    w.WriteText(0, 0, "a");
    // kSheetMaxRows is the first row index past the sheet. The call itself reports nothing; the
    // error is kept until Close, which then refuses the whole file, including the good cell
    // written before.
    w.WriteText(kSheetMaxRows, 0, "poza arkuszem");
    EXPECT_FALSE(w.Close());
    EXPECT_TRUE(w.Error().contains("poza arkuszem")) << w.Error().toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "stara treść");
    // Hidden files are listed as well, so a half-written file left beside the target would be seen
    // under whatever name it has.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"stary.xlsx"}));

    // The folder does not exist, so the failure comes from the file system and not from the
    // content. It too is reported by Close, with a text that opens with the reason.
    SpreadsheetWriter nowhere(Path("brak/folderu/plik.xlsx"));
    nowhere.WriteText(0, 0, "a");
    EXPECT_FALSE(nowhere.Close());
    EXPECT_TRUE(nowhere.Error().startsWith("Nie można zapisać pliku "))
        << nowhere.Error().toStdString();
}

TEST_F(SpreadsheetTest, FitColumnsSizesToTheLongestContentButNotToMergedTitles) {
    SpreadsheetWriter w(Path("fit.xlsx"));
    w.WriteText(0, 0, "krótki");
    w.WriteText(1, 0, QString(30, u'x'));
    // The number format is the last member of this style. The width has to come from the text the
    // format shows, "1 234 567,50" with 12 characters, and not from the shorter bare digits of the
    // value.
    w.WriteNumber(2, 1, 1234567.5, {false, 0, {}, false, {}, "#,##0.00"});
    w.MergeRange(3, 0, 3, 2, QString(200, u'y'));
    w.FitColumns();
    // The longest text of column A has 30 characters and two more are allowed for, which gives 32.
    // The merged title of 200 characters starts in the same column and must not count, and column
    // C, covered by it alone, stays at 0.
    EXPECT_DOUBLE_EQ(w.ContentWidth(0), 32);
    EXPECT_GE(w.ContentWidth(1), 12);  // "1 234 567,50"
    EXPECT_EQ(w.ContentWidth(2), 0);
    ASSERT_TRUE(w.Close());
    const QByteArray xml = ZipPart(Path("fit.xlsx"), "xl/worksheets/sheet1.xml");
    // The width in the file is a little more than the 32 above. The check stops after the first
    // decimal because more digits follow.
    EXPECT_TRUE(xml.contains("<col min=\"1\" max=\"1\" width=\"32.7")) << xml.toStdString();
}

// ---- reading: refusals -----------------------------------------------------------------------

TEST_F(SpreadsheetTest, BrokenWorkbooksAreRefusedWholeWithAReason) {
    // Text 0 is plain. Text 1 is split into two formatted runs, "Żół" and "w", which have to be
    // joined to "Żółw"; the "x" in rPh is a reading aid for the text and must not be added to it.
    const QByteArray goodStrings =
        R"(<sst xmlns=")" OOXML R"(spreadsheetml/2006/main"><si><t>Łódź</t></si>)"
        R"(<si><r><t>Żół</t></r><r><t>w</t></r><rPh><t>x</t></rPh></si></sst>)";
    // Hand-made: inline strings, shared rich text, rows and cells without references, escapes.
    WriteHandMadeXlsx(
        Path("reczny.xlsx"),
        R"(<row r="2"><c r="B2" t="s"><v>0</v></c>)"
        R"(<c t="inlineStr"><is><t>tab_x0009_!</t></is></c><c r="E2" t="b"><v>1</v></c></row>)"
        R"(<row><c t="s"><v>1</v></c><c r="C3"><v>1.5E-3</v></c>)"
        R"(<c r="D3" t="e"><v>#DIV/0!</v></c></row>)",
        goodStrings);
    const SpreadsheetData ok = ReadSpreadsheet(Path("reczny.xlsx"));
    ASSERT_TRUE(ok.ok()) << ok.error.toStdString();
    EXPECT_EQ(OnlySheet(ok).name, "Dane");
    // The first row element says r="2", so row 1 is an empty list. In row 2 the cell without a
    // reference follows B2 and lands in C, and E2 leaves D empty. The escape _x0009_ stands for a
    // tab.
    EXPECT_EQ(OnlySheet(ok).rows.value(0), QStringList());
    EXPECT_EQ(OnlySheet(ok).rows.value(1), QStringList({"", "Łódź", "tab\t!", "", "1"}));
    // A row without a number follows the one before, so this is row 3, and its first cell without
    // a reference is A3. 1.5E-3 is read as 0.0015 and shown with a comma, while an error value
    // stays as its text.
    EXPECT_EQ(OnlySheet(ok).rows.value(2), QStringList({"Żółw", "", "0,0015", "#DIV/0!"}));

    struct Case {
        const char* name;
        QByteArray sheetData;
        const char* reason;
    };
    // The reasons in turn: a cell that is not closed, index 7 where there are two shared texts, a
    // reference with the digit before the letter, a decimal comma where the file format uses a
    // point, and row 0 although rows count from one.
    const QList<Case> cases = {
        {"xml.xlsx", R"(<row r="1"><c r="A1"><v>1</v></row>)", "błąd XML"},
        {"sst.xlsx", R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)", "brak tekstu nr 7"},
        {"ref.xlsx", R"(<row r="1"><c r="1A"><v>1</v></c></row>)", "niepoprawny adres komórki"},
        {"num.xlsx", R"(<row r="1"><c r="A1"><v>12,5</v></c></row>)", "niepoprawna liczba"},
        {"row.xlsx", R"(<row r="0"><c><v>1</v></c></row>)", "niepoprawny numer wiersza"},
    };
    for (const Case& c : cases) {
        // A good row goes before the bad one, so the reader has already taken in a cell when it
        // meets the error. The checks below then show that nothing of that cell is handed on.
        WriteHandMadeXlsx(Path(c.name), R"(<row r="1"><c r="A1"><v>1</v></c></row>)" + c.sheetData,
                          goodStrings);
        const SpreadsheetData d = ReadSpreadsheet(Path(c.name));
        EXPECT_FALSE(d.ok()) << c.name;
        EXPECT_TRUE(d.sheets.isEmpty() && d.sheetNames.isEmpty()) << c.name;
        EXPECT_TRUE(d.error.contains(c.reason)) << c.name << ": " << d.error.toStdString();
        EXPECT_TRUE(d.error.contains(Path(c.name))) << d.error.toStdString();
    }

    // A workbook cut short, a file that only pretends, a missing file.
    SpreadsheetWriter w(Path("caly.xlsx"));
    // The list makes the file large enough that half of it still holds real data. A zip keeps its
    // table of entries at the end, so the cut removes that table while the file still begins like
    // a proper package.
    for (int r = 0; r < 2000; ++r) w.WriteText(r, 0, QStringLiteral("tekst %1").arg(r));
    ASSERT_TRUE(w.Close());
    QFile whole(Path("caly.xlsx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    WriteFile(Path("uciety.xlsx"), whole.readAll().left(whole.size() / 2));
    EXPECT_FALSE(ReadSpreadsheet(Path("uciety.xlsx")).ok());
    // The name ends in .xlsx but the content is delimited text. The file must be refused as no
    // workbook and not be passed on to the text reader, which could have read it.
    WriteFile(Path("udaje.xlsx"), "Kod;Nazwa\n1;2\n");
    EXPECT_TRUE(ReadSpreadsheet(Path("udaje.xlsx")).error.contains("nie jest skoroszytem Excel"));
    EXPECT_EQ(ReadSpreadsheet(Path("nie-ma.xlsx")).error,
              "Nie znaleziono pliku " + Path("nie-ma.xlsx"));
}

// ---- reading .xls ----------------------------------------------------------------------------

TEST_F(SpreadsheetTest, XlsWorkbookIsReadThroughFreeXl) {
    // The type of the value decides the kind of cell: text, number or date. Row 2 is left out, and
    // in row 3 column C is listed before A, so the reader has to place cells by position and not
    // by order of arrival.
    const QList<XlsCell> cells = {
        {0, 0, QString("Kod")},
        {0, 1, QString("Nazwa żółć")},
        {0, 2, QString("Cena")},
        {1, 0, QString("0012")},
        {1, 1, QString("Łódź")},
        {1, 2, 12.5},
        {3, 2, -3.0},
        {3, 0, QDate(2024, 1, 1)},
    };
    // The file is built in two layers: BiffWorkbook makes the content of the workbook stream and
    // CompoundFile wraps it in the container that an .xls is.
    WriteFile(Path("stary.xls"), CompoundFile(BiffWorkbook("Arkusz ą", cells)));
    const SpreadsheetData d = ReadSpreadsheet(Path("stary.xls"));
    ASSERT_TRUE(d.ok()) << d.error.toStdString();
    EXPECT_EQ(d.sheetNames, QStringList({"Arkusz ą"}));
    const SheetTable& t = OnlySheet(d);
    EXPECT_EQ(t.rows.value(0), QStringList({"Kod", "Nazwa żółć", "Cena"}));
    EXPECT_EQ(t.rows.value(1), QStringList({"0012", "Łódź", "12,5"}));
    EXPECT_EQ(t.rows.value(2), QStringList());
    EXPECT_EQ(t.rows.value(3), QStringList({"45292", "", "-3"}));

    // A compound file that holds no workbook, and garbage behind the right signature.
    QByteArray broken = CompoundFile(BiffWorkbook("A", cells));
    // Eight UTF-16 characters take 16 bytes, and the new name has eight as well, so nothing in the
    // file moves. The container stays sound and only the stream's name no longer matches.
    broken.replace(broken.indexOf(Utf16("Workbook")), 16, Utf16("Zeszyt01"));
    WriteFile(Path("bez.xls"), broken);
    const SpreadsheetData none = ReadSpreadsheet(Path("bez.xls"));
    EXPECT_FALSE(none.ok());
    EXPECT_TRUE(none.error.startsWith("Nie można odczytać pliku " + Path("bez.xls")))
        << none.error.toStdString();
    WriteFile(Path("smieci.xls"),
              QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x7f'));
    EXPECT_FALSE(ReadSpreadsheet(Path("smieci.xls")).ok());
    EXPECT_FALSE(ReadXls(Path("nie-ma.xls")).ok());
}

// Files made to break a reader: each is refused whole with a reason, and the program goes on.
TEST_F(SpreadsheetTest, HostileXlsFilesAreRefusedBeforeOrInsideTheReaderProcess) {
    const QList<XlsCell> cells = {{0, 0, QString("Kod")}, {1, 1, 12.5}};
    const QByteArray good = CompoundFile(BiffWorkbook("A", cells));
    // A directory entry takes 128 bytes and the root comes first, so dir + 128 is the entry of the
    // workbook stream. Inside it 0x40 holds the length of the name, 0x44 the left sibling and 0x78
    // the size. This local name hides the fixture's folder, but Path still uses that one.
    const qsizetype dir = good.size() - 512;  // the directory: the last sector
    // It changes a copy and overwrites as many bytes as it is given. The file keeps its length and
    // the offsets of everything else, and the next case starts again from the sound file.
    auto patched = [&](qsizetype at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    auto le32 = [](quint32 v) {
        QByteArray b;
        Put32(b, v);
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b;
        Put16(b, v);
        return b;
    };
    // Sector 0 begins after the 512-byte header and holds the allocation table with four bytes per
    // sector. Writing 1 at 512 + 4 * 2 therefore sends the chain from sector 2 back to sector 1.
    // Offset 0x4C in the header names the table's own sector, and 1536 bytes are the header, the
    // table and one sector of the workbook.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;  // a part of the error text
    } cases[] = {
        // A directory name longer than its 64-byte slot.
        {"nazwa.xls", patched(dir + 128 + 0x40, le16(0xFFFE)), "nazwa w katalogu"},
        // The workbook stream's chain loops back on itself.
        {"petla.xls", patched(512 + 4 * 2, le32(1)), "zapętlony"},
        // The allocation table's sector lies beyond the end of the file.
        {"fat.xls", patched(0x4C, le32(0x00FFFFFF)), "poza plikiem"},
        // A stream larger than the file.
        {"duzy.xls", patched(dir + 128 + 0x78, le32(0x7FFFFFFF)), "strumień"},
        // Cut off in the middle of the workbook stream.
        {"uciety.xls", good.left(1536), "uszkodzony"},
        // A sibling link of the directory that points at the root again.
        {"drzewo.xls", patched(dir + 128 + 0x44, le32(0)), "katalog"},
    };
    for (const auto& c : cases) {
        WriteFile(Path(c.name), c.bytes);
        const SpreadsheetData d = ReadSpreadsheet(Path(c.name));
        EXPECT_FALSE(d.ok()) << c.name;
        EXPECT_TRUE(d.sheets.isEmpty()) << c.name;
        EXPECT_TRUE(d.error.contains(QString::fromUtf8(c.reason))) << c.name << ": "
                                                                   << d.error.toStdString();
    }
    // A record length changed inside the workbook (the structure itself is sound): whatever the
    // library makes of it happens in the reader process; a refusal names the file.
    const qsizetype record = good.indexOf(QByteArray("\xFD\x00", 2), 1024);
    // The search starts at 1024, past the header and the allocation table. If the bytes were not
    // found the result would be -1, and the patch at record + 2 would hit the header instead, so
    // the test stops here. The two bytes after the record's type are its length.
    ASSERT_GT(record, 0);
    // The lengths are nothing, a single byte, more than the record really has, and the largest
    // that 16 bits can hold. Either result is accepted; what counts is that the test program is
    // still running afterwards and that a refusal carries the usual text.
    for (quint16 length : {0u, 1u, 0x00FFu, 0xFFFFu}) {
        WriteFile(Path("rekord.xls"), patched(record + 2, le16(length)));
        const SpreadsheetData d = ReadSpreadsheet(Path("rekord.xls"));
        if (!d.ok()) EXPECT_TRUE(d.error.startsWith("Nie można odczytać pliku")) << length;
    }
    // The reader still works after all of these.
    WriteFile(Path("dobry.xls"), good);
    const SpreadsheetData d = ReadSpreadsheet(Path("dobry.xls"));
    ASSERT_TRUE(d.ok()) << d.error.toStdString();
    EXPECT_EQ(OnlySheet(d).Cell("B2"), "12,5");
}

TEST_F(SpreadsheetTest, SheetsBeyondTheLimitsAreRefusedByEveryReader) {
    // One cell at the last column in each of 200 rows: 200 full-width rows, over the budget.
    QByteArray wide;
    // A cell in XFD makes its row 16384 cells wide, so 200 such rows come to 3,276,800 cells
    // although the file holds only 200 values. The budget has to be counted in cells of the table,
    // not in values present.
    for (int r = 1; r <= 200; ++r) wide += QByteArray("<row r=\"") + QByteArray::number(r) +
                                            "\"><c r=\"XFD" + QByteArray::number(r) +
                                            "\"><v>1</v></c></row>";
    WriteHandMadeXlsx(Path("szeroki.xlsx"), wide, "<sst/>");
    SpreadsheetData d = ReadSpreadsheet(Path("szeroki.xlsx"));
    EXPECT_FALSE(d.ok());
    EXPECT_TRUE(d.error.contains("arkusz jest za duży")) << d.error.toStdString();
    // The same cells in fewer rows are read.
    WriteHandMadeXlsx(Path("waski.xlsx"), wide.left(wide.indexOf("<row r=\"100\"")), "<sst/>");
    // The cut before row 100 leaves rows 1 to 99, or 1,622,016 cells, which still fit the budget.
    // The last of them has index 98, which is the one looked up below.
    d = ReadSpreadsheet(Path("waski.xlsx"));
    ASSERT_TRUE(d.ok()) << d.error.toStdString();
    EXPECT_EQ(OnlySheet(d).columnCount, kSheetMaxColumns);
    EXPECT_EQ(OnlySheet(d).Cell(98, kSheetMaxColumns - 1), "1");

    // Text files: more columns than a sheet has, even empty ones, and the cell budget.
    d = ParseDelimitedText("a" + QString(kSheetMaxColumns, u';') + "\n");
    // One letter and kSheetMaxColumns separators make one cell more than a sheet is wide. The
    // extra cells are empty, and still they count.
    EXPECT_FALSE(d.ok());
    EXPECT_TRUE(d.error.contains("za dużo kolumn")) << d.error.toStdString();
    // One separator fewer gives exactly kSheetMaxColumns cells, the last of them filled, and that
    // is accepted. Together the two lines pin the limit from both sides.
    ASSERT_TRUE(ParseDelimitedText("a" + QString(kSheetMaxColumns - 1, u';') + "b\n").ok());
    QString lines;
    // The "x" stands in the last column, so the width cannot be lost by dropping empty cells at
    // the end of a line. Each line alone is within the column limit; it is their sum that is too
    // much.
    for (int r = 0; r < 200; ++r) lines += QString(kSheetMaxColumns - 1, u';') + "x\n";
    WriteFile(Path("szeroki.csv"), lines.toUtf8());
    d = ReadSpreadsheet(Path("szeroki.csv"));
    EXPECT_FALSE(d.ok());
    EXPECT_TRUE(d.error.contains("arkusz jest za duży")) << d.error.toStdString();
}

// ---- reading delimited text ------------------------------------------------------------------

TEST(SpreadsheetText, DelimitedTextCases) {
    struct Case {
        const char* name;
        QString text;
        QChar separator;
        QChar quote;
        QList<QStringList> rows;
    };
    const QChar q = u'"';
    // Empty cells and lines at the end are dropped and those inside are kept: ";x;;y;" has four
    // cells, and "a", an empty line and "b" are three rows whatever blank lines follow. A quote
    // opens quoting only at the start of a field, a doubled one inside stands for one quote, and a
    // null quote character turns quoting off.
    const QList<Case> cases = {
        {"plain", "a;b;c\n1;2;3\n", u';', q, {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"crlf and cr", "a;b\r\nc;d\re;f", u';', q, {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"empty cells keep places", ";x;;y;\n", u';', q, {{"", "x", "", "y"}}},
        {"empty line kept inside", "a\n\nb\n\n\n", u';', q, {{"a"}, {}, {"b"}}},
        {"quoted separator, quote, newline",
         "\"a;b\";\"say \"\"hi\"\"\";\"two\nlines\"\n",
         u';',
         q,
         {{"a;b", "say \"hi\"", "two\nlines"}}},
        {"quote inside a field is text", "12\" monitor;x", u';', q, {{"12\" monitor", "x"}}},
        {"no quoting", "\"a\";b", u';', QChar(), {{"\"a\"", "b"}}},
        {"tab separated", "a\tb c\t", u'\t', q, {{"a", "b c"}}},
        {"comma", "1,5;2", u',', q, {{"1", "5;2"}}},
        {"byte-order mark", QString(QChar(0xFEFF)) + "Kod;Nazwa", u';', q, {{"Kod", "Nazwa"}}},
        {"last line without newline", "a;b\nc", u';', q, {{"a", "b"}, {"c"}}},
    };
    for (const Case& c : cases) {
        DelimitedTextOptions o;
        o.separator = c.separator;
        o.quote = c.quote;
        const SpreadsheetData d = ParseDelimitedText(c.text, o);
        ASSERT_TRUE(d.ok()) << c.name << ": " << d.error.toStdString();
        EXPECT_EQ(OnlySheet(d).rows, c.rows) << c.name;
    }
    // Lines are counted from one. For a quote that is not closed the message names the line where
    // it opened, since the end of the text would not help to find it.
    const QList<QPair<QString, QString>> refused = {
        {"a;\"b\nc;d\n", "niezamknięty cudzysłów od wiersza 1"},
        {"a\n\"b\"c;d\n", "znak po zamykającym cudzysłowie w wierszu 2"},
    };
    for (const auto& [text, reason] : refused) {
        const SpreadsheetData d = ParseDelimitedText(text);
        EXPECT_EQ(d.error, reason);
        EXPECT_TRUE(d.sheets.isEmpty());
    }
}

TEST_F(SpreadsheetTest, DelimitedFilesInWindows1250AndUtf8) {
    const QString polish = "Zażółć;gęślą\nJAŹŃ;Łódź\n";
    WriteFile(Path("cp.csv"), ToWindows1250(polish));
    WriteFile(Path("utf.csv"), "\xEF\xBB\xBF" + polish.toUtf8());
    const QList<QStringList> rows = {{"Zażółć", "gęślą"}, {"JAŹŃ", "Łódź"}};

    DelimitedTextOptions o;
    // The same bytes must give the same rows whether the encoding is found out or named. The
    // options object is reused, so each pass sets the encoding anew.
    for (TextEncoding e : {TextEncoding::Auto, TextEncoding::Windows1250}) {
        o.encoding = e;
        const SpreadsheetData d = ReadDelimitedText(Path("cp.csv"), o);
        ASSERT_TRUE(d.ok()) << d.error.toStdString();
        EXPECT_EQ(OnlySheet(d).rows, rows);
    }
    for (TextEncoding e : {TextEncoding::Auto, TextEncoding::Utf8}) {
        o.encoding = e;
        EXPECT_EQ(OnlySheet(ReadDelimitedText(Path("utf.csv"), o)).rows, rows);
    }
    // Read as UTF-8, the Windows-1250 bytes have to be refused and not filled with replacement
    // characters. The ż, for example, is the single byte BF there, which in UTF-8 can only
    // continue a character and not begin one.
    o.encoding = TextEncoding::Utf8;
    const SpreadsheetData wrong = ReadDelimitedText(Path("cp.csv"), o);
    EXPECT_TRUE(wrong.error.endsWith("plik nie jest zapisany w UTF-8"))
        << wrong.error.toStdString();

    // ReadSpreadsheet hands anything that is not a workbook to the text reader.
    SpreadsheetReadOptions ro;
    ro.text.encoding = TextEncoding::Auto;
    EXPECT_EQ(OnlySheet(ReadSpreadsheet(Path("utf.csv"), ro)).Cell("B2"), "Łódź");
}

// ---- automation ------------------------------------------------------------------------------

TEST_F(SpreadsheetTest, AutomationWritesBoxedMergedCellsToExpAndOpensTheFile) {
    // XlsStart comes first because the calls after it name no workbook: they write to the current
    // one behind Xls(). They count rows from one and take column letters in either case.
    ASSERT_TRUE(XlsStart("Kontakty"));
    XlsWriteCell(1, "a", "j", false, "KONTAKTY   od dn.: 01 stycznia 2024");
    XlsWriteBoxedCell(2, "a", "Data kontaktu", 15780518);
    XlsWriteBoxedCell(2, "B", "Miejscowość", 0xCCFFFF);
    // The texts go through the same decision as single values, so "12,50" becomes a number and
    // reads back as 12,5, while "0012" and the date with slashes stay texts.
    Xls().WriteRow(3, "A", {"2024/01/05", "Łódź", "0012", "12,50"});
    Xls().WriteDate(4, "B", QDate(2024, 1, 1));
    Xls().SetBorders("A3", "D3");
    XlsMergeCells("A1", "J1");
    Xls().AutoFit("A", "J");

    EXPECT_EQ(Xls().Text("J1"), "KONTAKTY   od dn.: 01 stycznia 2024");  // the whole range
    // Style counts rows and columns from zero, unlike the writing calls: Style(1, 0) is A2 and
    // Style(2, 3) is D3, the last cell SetBorders reached.
    EXPECT_EQ(Xls().Style(0, 0).fontSize, 10);
    // 15780518 is F0CAA6 in hexadecimal. Read as blue, green, red, that is blue F0, green CA and
    // red A6, the reverse of the order QColor takes.
    EXPECT_EQ(Xls().Style(1, 0).fill, QColor(0xA6, 0xCA, 0xF0));  // 0x00BBGGRR
    EXPECT_EQ(Xls().Style(1, 1).fill, QColor(0xFF, 0xFF, 0xCC));
    EXPECT_TRUE(Xls().Style(1, 0).border && Xls().Style(2, 3).border);
    EXPECT_TRUE(Xls().IsMerged("A1", "J1"));

    ASSERT_TRUE(XlsShow());
    const QString file = Xls().LastFile();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(DataPath("Exp")).absolutePath());
    // The rest of the name is left to the program, so only its start is compared, and the path is
    // taken from LastFile. The opened list holds this path, which shows that the file itself was
    // opened and not its folder.
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("Kontakty_"));
    EXPECT_EQ(ui.openedUrls, QStringList({file}));

    const SpreadsheetData d = ReadSpreadsheet(file);
    ASSERT_TRUE(d.ok()) << d.error.toStdString();
    EXPECT_EQ(d.sheetNames, QStringList({"Kontakty"}));
    const SheetTable& t = OnlySheet(d);
    EXPECT_EQ(t.rows.value(0), QStringList({"KONTAKTY   od dn.: 01 stycznia 2024"}));
    EXPECT_EQ(t.rows.value(1), QStringList({"Data kontaktu", "Miejscowość"}));
    EXPECT_EQ(t.rows.value(2), QStringList({"2024/01/05", "Łódź", "0012", "12,5"}));
    EXPECT_EQ(t.Cell("B4"), "45292");
    const QByteArray xml = ZipPart(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A1:J1\"/>"));
    // Colours in the styles part carry the opacity first, so the fill A6CAF0 appears with FF
    // before it.
    EXPECT_TRUE(ZipPart(file, "xl/styles.xml").contains("FFA6CAF0"));

    // A new start forgets the earlier workbook.
    XlsStart();
    EXPECT_EQ(Xls().Text("A2"), "");
    EXPECT_EQ(Xls().SheetName(), "Arkusz1");
}

// ---- grid exports ----------------------------------------------------------------------------

TEST(SpreadsheetFileNames, DesignNamesKeepTheirStemAndBecomeXlsx) {
    // An .xls ending goes whatever its case, a folder before the name is dropped, and a slash
    // inside a title becomes an underscore. A title with dots must not be cut at the last one:
    // "31.sty.2024" keeps its year. An empty proposal still gets a usable name.
    const QList<QPair<QString, QString>> cases = {
        {"Towary.xls", "Towary.xlsx"},
        {"KARTOTEKA.XLS", "KARTOTEKA.xlsx"},
        {"Faktury Wewnętrzne", "Faktury Wewnętrzne.xlsx"},
        {"Sprzedaż 01/2024.xls", "Sprzedaż 01_2024.xlsx"},
        {"c:\\windykacja.xls", "windykacja.xlsx"},
        {"Rejestr za okres 01.sty.2024  -  31.sty.2024",
         "Rejestr za okres 01.sty.2024  -  31.sty.2024.xlsx"},
        {"gotowy.xlsx", "gotowy.xlsx"},
        {"", "Arkusz.xlsx"},
    };
    for (const auto& [proposed, name] : cases) EXPECT_EQ(SpreadsheetFileName(proposed), name);
}

// The scratch grid as lists fill it: titles in row 0, then the rows.
void FillScratchGrid(QTableWidget& g) {
    const QList<QStringList> rows = {{"Lp.", "Kod", "Nazwa", "Wartość", "ID"},
                                     {"1", "0012", "Żółw", "1 234,50", "a1"},
                                     {"2", "'0099'", "<b>Łoś</b>", "-3", "a2"}};
    g.setRowCount(int(rows.size()));
    g.setColumnCount(5);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 5; ++c) g.setItem(r, c, new QTableWidgetItem(rows[r][c]));
    // The ID column gets no width, which is how these lists hide it. The exports below treat that
    // column differently depending on whether the columns are fitted, so the tests rely on this
    // line.
    g.setColumnWidth(4, 0);
}

TEST_F(SpreadsheetTest, ExportGridAsksForTheFileWritesItAndReports) {
    QTableWidget grid;
    FillScratchGrid(grid);
    const QString chosen = Path("Wynik.xls");  // the user kept the old extension
    // The scripted UI gives this path when the export asks where to save. It has to be queued
    // before the call, because the export asks and writes within that one call.
    ui.fileAnswers.push_back(chosen);
    // The three numbers are whether to fit the columns, the first column and the first row. With
    // all zero the whole grid goes out, with its title row, at its own widths.
    ASSERT_TRUE(ExportGridToExcel(&grid, "Zestawienie 01/2024.xls", 0, 0, 0));

    const QString written = Path("Wynik.xlsx");
    EXPECT_EQ(ui.log.first(), "save file: Zapisz jako");
    EXPECT_EQ(ui.notices, QStringList({"Zakończono eksport do pliku " + written}));
    // After a grid export the folder is opened, not the file. The depth of 0 on the next line
    // shows that each busy state that was begun has been ended.
    EXPECT_EQ(ui.openedUrls, QStringList({QFileInfo(written).absolutePath()}));
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_FALSE(QFile::exists(chosen));

    const SpreadsheetData d = ReadSpreadsheet(written);
    ASSERT_TRUE(d.ok()) << d.error.toStdString();
    // The sheet is named after the file the user chose and not after the proposed title.
    EXPECT_EQ(d.sheetNames, QStringList({"Wynik"}));
    const SheetTable& t = OnlySheet(d);
    EXPECT_EQ(t.rows.value(0), QStringList({"Lp.", "Kod", "Nazwa", "Wartość", "ID"}));
    EXPECT_EQ(t.rows.value(1), QStringList({"1", "0012", "Żółw", "1234,5", "a1"}));
    EXPECT_EQ(t.rows.value(2), QStringList({"2", "'0099'", "Łoś", "-3", "a2"}));
    // Without fitting the sheet keeps the grid's widths: the zero-width column is there, hidden.
    EXPECT_TRUE(ZipPart(written, "xl/worksheets/sheet1.xml").contains("hidden=\"1\""));
}

TEST_F(SpreadsheetTest, ExportGridFromAColumnAndRowWithFittedColumnsAndHeaderCaptions) {
    QTableWidget grid;
    FillScratchGrid(grid);
    ui.fileAnswers.push_back(Path("od-b2"));
    // Starting at column 1 and row 1 leaves out "Lp." and the row of titles, so the first row of
    // the file is a data row.
    ASSERT_TRUE(ExportGridToExcel(&grid, "x.xls", 1, 1, 1));
    const QByteArray sheet = ZipPart(Path("od-b2.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_FALSE(sheet.contains("hidden=\"1\""));  // fitting shows every column
    // The table is copied, since the data OnlySheet refers into is gone at the end of this
    // statement.
    const SheetTable t = OnlySheet(ReadSpreadsheet(Path("od-b2.xlsx")));
    EXPECT_EQ(t.rows, QList<QStringList>(
                          {{"0012", "Żółw", "1234,5", "a1"}, {"'0099'", "Łoś", "-3", "a2"}}));

    // A grid that carries header captions gets them as its first row.
    grid.setHorizontalHeaderLabels({"L", "K", "N", "W", "I"});
    ui.fileAnswers.push_back(Path("z-naglowkiem.xlsx"));
    // The first column 3 applies to the captions as well, so they are "W" and "I". The first row 2
    // counts grid rows only: the caption row stands above them and does not use up a number.
    ASSERT_TRUE(ExportGridToExcel(&grid, "x.xls", 1, 3, 2));
    EXPECT_EQ(OnlySheet(ReadSpreadsheet(Path("z-naglowkiem.xlsx"))).rows,
              QList<QStringList>({{"W", "I"}, {"-3", "a2"}}));

    // A bare model: its cells only, typed values as they are.
    QStandardItemModel model(1, 2);
    // The date reaches the file as the serial number 45292 and the double as a number. Neither
    // passes through a text of the grid first.
    model.setData(model.index(0, 0), QDate(2024, 1, 1));
    model.setData(model.index(0, 1), 2.5);
    ui.fileAnswers.push_back(Path("model.xlsx"));
    ASSERT_TRUE(ExportGridToExcel(&model, "m.xls", 1, 0, 0));
    EXPECT_EQ(OnlySheet(ReadSpreadsheet(Path("model.xlsx"))).rows,
              QList<QStringList>({{"45292", "2,5"}}));
}

TEST_F(SpreadsheetTest, CancelledOrFailedExportWritesNothingAndSaysSo) {
    QTableWidget grid;
    FillScratchGrid(grid);
    // An empty answer is how a cancelled dialog looks. The user chose that, so there is no notice,
    // and the folder must still be empty.
    ui.fileAnswers.push_back(QString());  // the dialog cancelled
    EXPECT_FALSE(ExportGridToExcel(&grid, "Towary.xls", 1, 0, 0));
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_TRUE(ui.openedUrls.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    ui.fileAnswers.push_back(Path("brak/Towary.xlsx"));
    // A file that cannot be written is told in exactly one notice, nothing is opened, and the busy
    // state has to end on this path as it does after a success.
    EXPECT_FALSE(ExportGridToExcel(&grid, "Towary.xls", 1, 0, 0));
    ASSERT_EQ(ui.notices.size(), 1);
    EXPECT_TRUE(ui.notices[0].startsWith("Nie można zapisać pliku " + Path("brak/Towary.xlsx")))
        << ui.notices[0].toStdString();
    EXPECT_TRUE(ui.openedUrls.isEmpty());
    EXPECT_EQ(ui.busyDepth, 0);
}

// A data set that hands out its rows in pages, as the lazy list models do.
class PagedModel : public QAbstractTableModel {
  public:
    explicit PagedModel(int total) : total_(total) {}
    // Only the rows fetched so far are reported. An export that trusted this number alone would
    // stop at the first page, so it has to go on calling fetchMore while canFetchMore says yes.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : loaded_; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role == Qt::DisplayRole) {
            switch (i.column()) {
                case 0:
                    return QStringLiteral("ID%1").arg(i.row());
                case 1:
                    // The number is filled with zeros to four digits, so record 7 is "0007". Such
                    // codes have to stay texts in the sheet.
                    return QStringLiteral("%1").arg(i.row(), 4, 10, QLatin1Char('0'));
                case 2:
                    return i.row() * 0.5;
                default:
                    return QStringLiteral("ukryta");
            }
        }
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) return QStringList({"ID", "Kod", "Cena", "X"}).value(s);
        // Only the caption of column 2 is aligned to the right. The export has to carry that into
        // the sheet's styles, where the test looks for it.
        if (role == Qt::TextAlignmentRole && s == 2) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    bool canFetchMore(const QModelIndex& p) const override {
        return !p.isValid() && loaded_ < total_;
    }
    void fetchMore(const QModelIndex&) override {
        // A page has 100 rows and the last one what is left: 1050 records take ten full pages and
        // one of 50. It may be called only while canFetchMore is true, as n would otherwise be 0
        // and no range could be announced.
        const int n = std::min(100, total_ - loaded_);
        // The view is told before loaded_ changes and again after it, as Qt requires. The second
        // index is the last new row itself, hence the -1.
        beginInsertRows({}, loaded_, loaded_ + n - 1);
        loaded_ += n;
        endInsertRows();
    }

  private:
    int total_;
    int loaded_ = 0;
};

TEST_F(SpreadsheetTest, ExportDbGridWritesVisibleColumnsWithCaptionsAndEveryRecord) {
    PagedModel model(1050);
    // The first page is loaded by hand, so the grid starts with 100 of the 1050 records and the
    // remaining ones have to be fetched by the export.
    model.fetchMore({});
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnWidth(0, 0);                   // zero width: not exported
    grid.setColumnHidden(3, true);               // hidden: not exported
    grid.horizontalHeader()->moveSection(2, 1);  // the user put "Cena" before "Kod"
    ui.fileAnswers.push_back(Path("WZ.xlsx"));
    ASSERT_TRUE(ExportDbGridToExcel(&grid, "WZ.xls"));
    EXPECT_EQ(ui.notices, QStringList({"Zakończono eksport do pliku " + Path("WZ.xlsx")}));

    const SheetTable t = OnlySheet(ReadSpreadsheet(Path("WZ.xlsx")));
    // 1050 records and the row of captions. The last record has index 1049, which gives the code
    // 1049 and the price 1049 * 0.5 = 524,5.
    ASSERT_EQ(t.RowCount(), 1051);
    EXPECT_EQ(t.rows[0], QStringList({"Cena", "Kod"}));
    EXPECT_EQ(t.rows[1], QStringList({"0", "0000"}));
    EXPECT_EQ(t.rows[1050], QStringList({"524,5", "1049"}));
    EXPECT_EQ(t.columnCount, 2);
    EXPECT_TRUE(ZipPart(Path("WZ.xlsx"), "xl/styles.xml").contains("horizontal=\"right\""));
}

// Numbers handed on as numbers make the file their texts (VariantToCommaNumber's) make: whole and
// with decimals, negative, zero and minus zero, powers of ten, the smallest and largest that stay
// numbers, those whose texts are no numbers (an exponent, 16 digits, more than 15 decimals, not
// finite), one whose 15 digits round it and those whose 16 digits in the sheet are not their
// texts (9,95 is 9.949999999999999 there); repeated down a column, beside texts and after a text
// of the same characters, beyond the first row's width; and a long list of them, compressed in
// pieces.
TEST_F(SpreadsheetTest, NumbersHandedOnAsNumbersWriteTheFileOfTheirTexts) {
    // The values sit close to the points where the way of writing changes: 999999999999999.0 has
    // 15 digits and 1e15 has 16, and 0.1 + 0.2 needs rounding to 15 digits to become 0,3.
    const double kinds[] = {0,       -0.0,       1234.5,          -0.01,  0.001,
                            100000,  1e-7,       1e15,            123456789012345.0,
                            1234567890123456.0,  0.1 + 0.2,       0.000123456789012345,
                            std::nan(""),        HUGE_VAL,        -HUGE_VAL,
                            2.5,     2.5,        -98765.4321,     7,
                            9.95,    -9.95,      5.55,            4.35,
                            1000,    0.0001,     999999999999999.0};
    TExportRows rows;
    // Each value gives two rows: first as a number, then as its own text in the same column. That
    // way a number is followed by a text of the same characters, and 2.5 also stands beside the
    // text "2,5".
    for (const double v : kinds) {
        rows.AddNumber(v);
        rows.AddText("Towar");
        // Infinities fail this comparison, and so does a value that is not a number, since
        // comparing it is false. Both get 0 here, while the unusual value itself is still covered
        // by the first cell.
        rows.AddNumber(std::fabs(v) < 1e300 ? v * 3 : 0);
        rows.EndRow();
        rows.AddText(VariantToCommaNumber(v));
        rows.AddNumber(2.5);
        rows.AddText("2,5");
        rows.AddNumber(v);  // beyond the captions: left out
        rows.EndRow();
    }
    // Ending a row without adding a cell makes an empty row, which also has to come out the same
    // in both files.
    rows.EndRow();
    test::ExpectTheFileOfItsTexts({"Liczba", "Tekst", "Razy trzy"}, rows, "Liczby.xlsx");

    TExportRows many;
    // The list is long enough for compression in pieces, and its columns repeat in different ways:
    // a document number stays for 15 rows, the quantity runs from 1 to 9 over and over, and the
    // amount is worked out from quantity and price and rounded to two decimals.
    for (int r = 0; r < 30000; ++r) {
        many.AddText(QString("FV %1/2026").arg(r / 15));
        many.AddNumber(1 + r % 9);
        many.AddNumber((r * 31 % 5000) / 10.0 + 1);
        many.AddNumber(RoundTo(2, (1 + r % 9) * ((r * 31 % 5000) / 10.0 + 1) * 1.23));
        many.AddNumber((r * 7919 % 1000003) / 1000.0 + 1e9 * (r % 4));
        many.EndRow();
    }
    test::ExpectTheFileOfItsTexts({"Dokument", "Ilość", "Cena", "Wartość", "Kwota"}, many,
                                  "Długa.xlsx");
}

// Amounts and prices (whole, of one or two decimals) are written as their texts are, and so are
// the numbers next to them that are no such amounts: a cent's last bit away, of three decimals,
// halves of a cent, near and beyond 10^12, small and negative.
TEST_F(SpreadsheetTest, AmountsAndTheNumbersBesideThemWriteTheFileOfTheirTexts) {
    TExportRows rows;
    // nextafter gives the closest doubles above and below v. They differ from an amount in the
    // last bit only, so a test for "is this an amount" that is too generous would write them with
    // the wrong digits.
    const auto add = [&rows](double v) {
        rows.AddNumber(v);
        rows.AddNumber(std::nextafter(v, HUGE_VAL));
        rows.AddNumber(std::nextafter(v, -HUGE_VAL));
        rows.AddNumber(-v);
        rows.EndRow();
    };
    // This covers each hundredth from -25,00 to 25,00, zero included. The next loop adds 3000
    // scattered amounts of up to about 142857,43.
    for (int cents = -2500; cents <= 2500; ++cents) add(cents / 100.0);
    for (int i = 0; i < 3000; ++i) add(RoundTo(2, (i * 7919 % 1000003) / 7.0));
    // Some neighbours are placed here on purpose: 0.1 + 0.2 is a little more than the plain 0.3
    // further down, and 1e12 stands with amounts one hundredth below and above it.
    const double edges[] = {0.005,         0.015,          0.125,           9.995,
                            0.1 + 0.2,     1.005,          2.675,           0.001,
                            99999999999.99, 999999999999.99, 1e12,          1000000000000.01,
                            1e12 - 0.01,   4503599627370.5, 123456789.123,  1e-5,
                            92233720368.54, 0.3,            100,             1e11 + 0.01};
    for (const double v : edges) add(v);
    test::ExpectTheFileOfItsTexts({"Kwota", "Wyżej", "Niżej", "Ujemna"}, rows, "Kwoty.xlsx");
}

// A table of texts written straight from its texts makes the file a model holding the same texts
// makes, part for part and byte for byte: numbers, codes, dates, rich text, empty, short and long
// rows, the fitted widths, the shared strings in their order; texts that need escapes; a table
// of numbers only (no shared strings) and an empty one; and a long list, whose sheet and shared
// strings are compressed in pieces, with values repeated down a column (a document's number over
// its lines, a quantity turning to a text and back, a gap), read back whole.
TEST_F(SpreadsheetTest, ATableOfTextsIsWrittenAsTheModelOfItsTextsIs) {
    QList<QStringList> longList;
    // Picked by (r / 3) % 8, each entry fills three rows running. The column therefore goes from a
    // number to the same number typed with a space before it, then to a text, a gap, the text
    // again and back to the number.
    const QString repeated[] = {"2,5", "2,5", " 2,5", "x", "", "x", "2,5", "1 000"};
    // As an example, r = 5 gives "FV 5/2026", "35,25", "6 005,00", "Towar 5", "005", "0,6" and
    // "ZAK/0/2026". Whenever r divides by three the goods column gets an empty text, so gaps are
    // spread through the whole list.
    for (int r = 0; r < 45000; ++r)
        longList << QStringList{QString("FV %1/2026").arg(r), QString::number(r * 7 % 1000) + ",25",
                                QString("%1 %2,00").arg(1 + r % 90).arg(r % 1000, 3, 10, QChar('0')),
                                r % 3 ? QString("Towar %1").arg(r % 500) : QString(),
                                QString("00%1").arg(r % 77), QString("0,%1").arg(r % 1000 + 1),
                                QString("ZAK/%1/2026").arg(r / 15), repeated[(r / 3) % 8]};
    // The rows are uneven on purpose: one cell, none, or one more than there are captions.
    // "_x0041_" is typed text that looks like an escape for a character, so it has to be protected
    // in the file or it would read back as a letter.
    const struct {
        const char* file;
        QStringList captions;
        QList<QStringList> rows;
    } cases[] = {
        {"Lista.xlsx",
         {"Data", "Nr faktury", "Wartość", "Kod", "Notatka"},
         {{"12.03.2024", "'0Z1", "1234,5", "0012", "<b>pilne</b> dostawa"},
          {"", "FV 1/2024", "-0,01", "12", ""},
          {"Razem"},
          {},
          {"a", "b", "1 234,50", "x", "y", "poza tabelą"},
          {"Żółć", "FV 2/2024", "7", "ZBOŻE", "druga\nlinia"}}},
        {"A&B \"znaki\".xlsx",
         {"A&B <c>", "\tod tabulatora", "spacja na końcu ", "a\rb", "\x01sterujący\x1f"},
         {{"_x0041_", " ", "0,0000001", "123456789012345", "1234567890123456"},
          {"\"cudzysłów\"", "x", "-0", "0,1", "12 345 678,125"}}},
        {"Liczby.xlsx", {"1", "2,5"}, {{"3", "4 000,00"}}},
        {"Pusta.xlsx", {"", ""}, {{}, {""}}},
        {"Długa.xlsx", {"Nr", "Kwota", "Wartość", "Towar", "Kod", "Ułamek", "Dokument", "Ilość"},
         longList},
    };
    for (const auto& c : cases) {
        // The captions take row 0, so the model has one row more than the table. Cells beyond the
        // last caption are not put into it, because the direct writer is expected to leave them
        // out.
        QStandardItemModel model(int(c.rows.size()) + 1, int(c.captions.size()));
        for (int col = 0; col < c.captions.size(); ++col)
            model.setItem(0, col, new QStandardItem(c.captions[col]));
        for (int r = 0; r < c.rows.size(); ++r)
            for (int col = 0; col < c.rows[r].size() && col < c.captions.size(); ++col)
                model.setItem(r + 1, col, new QStandardItem(c.rows[r][col]));
        QString error;
        ASSERT_TRUE(WriteGridToSpreadsheet(&model, Path(c.file), true, 0, 0, &error))
            << error.toStdString();
        // The second file needs a folder of its own because both must bear the same name: a
        // difference between the packages should come from the writers and not from the names.
        QTemporaryDir other;
        const QString direct = other.filePath(c.file);
        ASSERT_TRUE(WriteTextTableToSpreadsheet(c.captions, c.rows, direct, true, &error))
            << error.toStdString();
        const auto expected = test::PackageParts(Path(c.file));
        const auto written = test::PackageParts(direct);
        ASSERT_EQ(written.size(), expected.size()) << c.file;
        // The parts are compared in their order in the package, names included. The part that
        // holds the time still has to be there in the same place; only its content is passed over.
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(written[i].first, expected[i].first) << c.file;
            if (expected[i].first == "docProps/core.xml") continue;  // the time it was made
            EXPECT_EQ(written[i].second, expected[i].second)
                << c.file << " " << expected[i].first.toStdString();
        }
        const SpreadsheetData read = ReadSpreadsheet(direct);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.sheets.value(0).rows, ReadSpreadsheet(Path(c.file)).sheets.value(0).rows);
    }
    // A short table's file is the model's byte for byte up to the part that holds the time it
    // was made (its local header of 30 bytes before its name).
    const auto stamped = [](QByteArray file) {
        // The first match is the entry's own local header, since the zip's table of entries comes
        // at the end. That header has 30 fixed bytes before the name, so the cut falls where it
        // begins. A result below 30, which includes -1 for not found, leaves the file whole.
        const qsizetype at = file.indexOf("docProps/core.xml");
        return at < 30 ? file : file.left(at - 30);
    };
    QFile a(Path("Liczby.xlsx"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    QString error;
    QTemporaryDir again;
    ASSERT_TRUE(WriteTextTableToSpreadsheet({"1", "2,5"}, {{"3", "4 000,00"}},
                                            again.filePath("Liczby.xlsx"), true, &error));
    QFile b(again.filePath("Liczby.xlsx"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(stamped(b.readAll()), stamped(a.readAll()));
}

// The rows give back every cell as it was added, whatever came before it in its column: the
// same text again (the same string or the same characters of another), one that differs only in
// its last character or its length, an empty text beside a cell without one, a text made of two
// parts, a text longer than the rows' blocks of characters; also in a copy made before the rows
// were emptied and in rows moved elsewhere. Their file is the one a model of their texts makes.
TEST_F(SpreadsheetTest, TheRowsGiveBackEveryCellAsAddedAndWriteTheFileOfTheirTexts) {
    const QString huge = QString("Towar nr 12 <").repeated(50000);  // 650,000 characters
    const QString code = "000123";
    TExportRows rows;
    QList<QStringList> expected;
    // The type of the variant chooses the call: invalid adds an empty cell, a double a number, a
    // list a text in two parts, and the rest a text. Numbers must be passed as doubles; a plain 3
    // in place of 3.0 would be added as a text.
    const auto row = [&](const QList<QVariant>& cells) {
        QStringList texts;
        for (const QVariant& v : cells) {
            if (!v.isValid()) {
                rows.AddEmpty();
                // A null string is expected for a cell without a text, while a text that was added
                // empty gives an empty string that is not null. check compares isNull to keep the
                // two apart.
                texts << QString();
            } else if (v.typeId() == QMetaType::Double) {
                rows.AddNumber(v.toDouble());
                texts << VariantToCommaNumber(v.toDouble());
            } else if (v.typeId() == QMetaType::QStringList) {
                const QStringList parts = v.toStringList();
                rows.AddText(parts[0], parts[1]);
                texts << parts[0] + parts[1];
            } else {
                rows.AddText(v.toString());
                texts << v.toString();
            }
        }
        rows.EndRow();
        expected << texts;
    };
    row({"FV 1", QStringList{" ", code}, "Towar 1", 2.5, "szt"});
    // The same row again, partly from newly made strings: equal characters at another address have
    // to count as the same text.
    row({"FV 1", QStringList{" ", code}, QString("Towar 1"), 2.5, QString("szt")});
    row({"FV 1", QStringList{" ", "000124"}, "Towar 2", 3.0, "szt."});
    // " 000124" is split after nothing here and after the space in the row before. The joined text
    // is the same, so where the parts meet must not matter.
    row({"FV 12", QStringList{"", " 000124"}, "Towar", 3.0, "sz"});
    row({QVariant(), QStringList{" ", ""}, QString(""), QVariant(), "sz"});
    row({QString(""), QStringList{"", ""}, huge, -0.01, "Szt"});
    row({});
    row({"FV 2", QStringList{" ", code}, huge, 1e15, "Szt"});
    // Both texts repeat the long one with a single character added, so they differ from it at the
    // very end only. The row is also shorter than the ones around it.
    row({"FV 2", QStringList{huge, "!"}, huge + "?", 7.0});
    row({"FV 2", QStringList{" ", code}, "Towar 1", 2.5, "szt", "poza tabelą"});

    // Lengths are compared first, and the texts inside EXPECT_TRUE, so that a mismatch in a cell
    // of 650,000 characters does not print both of them.
    const auto check = [&expected](const TExportRows& got, const char* which) {
        ASSERT_EQ(got.size(), expected.size()) << which;
        for (int r = 0; r < expected.size(); ++r) {
            EXPECT_EQ(got.CellCount(r), expected[r].size()) << which << " " << r;
            for (int c = 0; c < expected[r].size(); ++c) {
                const QString cell = got[r].value(c);
                EXPECT_EQ(cell.size(), expected[r][c].size()) << which << " " << r << ":" << c;
                EXPECT_TRUE(cell == expected[r][c]) << which << " " << r << ":" << c;
                EXPECT_EQ(cell.isNull(), expected[r][c].isNull()) << which << " " << r << ":" << c;
            }
        }
    };
    check(rows, "added");
    // The copy is taken before the move, and then rows is given new content under the same name.
    // If copy or moved still shared memory with it, the new "FV 1" could show up in them.
    TExportRows copy = rows;
    TExportRows moved = std::move(rows);
    rows = TExportRows();
    rows.AddText("FV 1");
    rows.EndRow();
    check(copy, "copied");
    check(moved, "moved");
    // Assigning over rows that already hold something is another path than making a copy, so it is
    // checked on its own.
    copy = moved;
    check(copy, "assigned");

    const QStringList captions{"Dokument", "Kod", "Towar", "Ilość", "JM"};
    QStandardItemModel model(int(expected.size()) + 1, int(captions.size()));
    for (int c = 0; c < captions.size(); ++c) model.setItem(0, c, new QStandardItem(captions[c]));
    // The model gets five columns, so the sixth cell of the last row is left out here. The rows
    // themselves still hold it, as check has shown, and the writer must drop it.
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < expected[r].size() && c < captions.size(); ++c)
            model.setItem(r + 1, c, new QStandardItem(expected[r][c]));
    QString error;
    ASSERT_TRUE(WriteGridToSpreadsheet(&model, Path("Wiersze.xlsx"), true, 0, 0, &error))
        << error.toStdString();
    QTemporaryDir other;
    ASSERT_TRUE(
        WriteTextTableToSpreadsheet(captions, copy, other.filePath("Wiersze.xlsx"), true, &error))
        << error.toStdString();
    EXPECT_EQ(test::PartsBesideTheTime(other.filePath("Wiersze.xlsx")),
              test::PartsBesideTheTime(Path("Wiersze.xlsx")));
}

// A table's rich texts go to the sheet as the plain texts they show, wherever their tag stands
// and however long they are; a '<' that opens no tag, or one after a line break, stays as typed.
TEST_F(SpreadsheetTest, ATableWritesTheRichTextsItHoldsAsTheirPlainTexts) {
    // The text has 18 * 300 = 5400 characters, so in the row built from it the first tag appears
    // only after them. A search that gave up after the beginning of a text would miss it.
    const QString longText = QString("Zażółć gęślą jaźń ").repeated(300);
    const struct {
        QString cell, shown;
    } cases[] = {
        {"<b>pilne</b> dostawa", "pilne dostawa"},
        {"<i>Żółw</i>", "Żółw"},
        {longText + "<b>koniec</b>", longText + "koniec"},
        {"a < b", "a < b"},
        {"\"cudzysłów\" <", "\"cudzysłów\" <"},
        {"a\n<b>b</b>", "a\n<b>b</b>"},
        {"bez znaczników", "bez znaczników"},
    };
    QList<QStringList> rows;
    for (const auto& c : cases) rows << QStringList{c.cell};
    QString error;
    ASSERT_TRUE(WriteTextTableToSpreadsheet({"Tekst"}, rows, Path("Teksty.xlsx"), true, &error))
        << error.toStdString();
    const SpreadsheetData read = ReadSpreadsheet(Path("Teksty.xlsx"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const SheetTable& sheet = read.sheets.value(0);
    // The row of captions makes one more than there are cases, which is why the loop reads row r +
    // 1 for case r.
    ASSERT_EQ(sheet.RowCount(), int(std::size(cases)) + 1);
    for (int r = 0; r < int(std::size(cases)); ++r)
        EXPECT_EQ(sheet.Cell(r + 1, 0).toStdString(), cases[r].shown.toStdString()) << r;
}

}  // namespace
}  // namespace trovela
