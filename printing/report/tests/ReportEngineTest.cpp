// The band engine: fields as plain text, pagination with page totals, stretching, groups,
// labels in columns, markup, bar codes, the template file format and every output.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/Values.h"
#include "printing/report/Fonts.h"
#include "printing/report/Report.h"

// Lets GoogleTest show a QString as readable text in its failure messages. It finds the function
// through the namespace of the argument's type, so this must stay outside trovela::report.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace trovela::report {
namespace {

// Reads a template that is expected to be valid. ASSERT_ macros work just in functions returning
// void, so a failure is recorded with EXPECT_ and an empty report lets the test run on.
TReport MustRead(const char* json) {
    QString error;
    auto r = ReadTemplate(QByteArray(json), &error);
    EXPECT_TRUE(r.has_value()) << error.toStdString();
    return r ? *r : TReport();
}

// Runs the external program pdftotext, which must be on the path; if it cannot start, the result
// is empty and the callers' checks fail. "-layout" keeps the positions of the page, "-" sends the
// text to standard output, and a form feed ends each page.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// ---- fields are plain text ---------------------------------------------------------------

constexpr const char* kOneMemo = R"({
  "name": "t", "page": {"size": "A4"},
  "bands": [
    {"kind": "title", "name": "T", "height": 10, "objects": [
      {"type": "text", "name": "M", "at": [0, 0, 190, 10], "text": "A=[a] B=[b] N=[Nazw] X=[nic]"}]}
  ]})";

// Each value here looks like something that could be filled or computed again: a field, a page
// number, a sum, a formula. They must come out unchanged, because the fields are replaced in one
// pass.
TEST(ReportFields, ValuesArePrintedAsTheyAreNeverEvaluated) {
    TReport r = MustRead(kOneMemo);
    r.SetVariable("A", "[b]");          // a value that looks like a field
    r.SetVariable("b", "[Page#] 1+1");  // and one with a page field and an expression
    TReportData data;
    data.SetDataset("ArrayDS", TRecordSet::FromTaggedRecords({"<NAZW>[TotalPages#]</NAZW>"}));
    data.getValue = [](const QString& name, const TDataCursors&) -> std::optional<QString> {
        // The record holds a NAZW of its own, yet the expected text carries this answer. With
        // nullopt the name is looked up elsewhere, as A and b are among the variables.
        if (name.compare("nazw", Qt::CaseInsensitive) == 0) return QString("=SUM(A1)");
        return std::nullopt;
    };
    const TPreparedReport p = Prepare(r, data);
    ASSERT_EQ(p.PageCount(), 1);
    // "[a]" gives "[b]", which is not filled again with the value of b. In "N==SUM(A1)" the first
    // equals sign is the template's and the second the value's. "[nic]" is known nowhere and
    // prints as nothing.
    EXPECT_EQ(p.pages[0].Find("M")->Text(), "A=[b] B=[Page#] 1+1 N==SUM(A1) X=");
}

// Three records test the reading of tags: brackets and inner tags within a value, a tag name in
// the other case, and a tag that is never closed.
TEST(ReportFields, RecordFieldsIgnoreCaseAndMissingTagsAreEmpty) {
    TReport r = MustRead(R"({"name": "t", "bands": [
      {"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 5, "objects": [
        {"type": "text", "name": "M", "at": [0, 0, 190, 5], "text": "[Line#]:[NAZW]/[kod]/[info]"}]}]})");
    TReportData data;
    data.SetDataset("ArrayDS", TRecordSet::FromTaggedRecords(
                                   {"<nazw>Śruba [M6]</nazw><kod>A1</kod><info><B>x</B></info>",
                                    "<NAZW>Nakrętka</NAZW>", "<kod>brak końca"}));
    const auto p = Prepare(r, data);
    const auto items = p.pages[0].FindAll("M");
    ASSERT_EQ(items.size(), 3u);
    // The inner <B> stays as typed, since the memo does not use markup.
    EXPECT_EQ(items[0]->Text(), "1:Śruba [M6]/A1/<B>x</B>");
    EXPECT_EQ(items[1]->Text(), "2:Nakrętka//");
    EXPECT_EQ(items[2]->Text(), "3://");
}

TEST(ReportFields, AListWithNoRecordsPrintsTitleAndSummaryOnly) {
    TReport r = MustRead(R"({"name": "t", "bands": [
      {"kind": "title", "name": "T", "height": 10, "objects": [
        {"type": "text", "name": "Title", "at": [0, 0, 100, 10], "text": "Tytuł"}]},
      {"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 5, "objects": [
        {"type": "text", "name": "Row", "at": [0, 0, 100, 5], "text": "[kod]"}]},
      {"kind": "summary", "name": "S", "height": 5, "objects": [
        {"type": "text", "name": "Sum", "at": [0, 0, 100, 5], "text": "Razem"}]}]})");
    TReportData data;
    // A record set without fields or rows. The data band prints nothing, but the report must still
    // have one page for its title and summary.
    data.SetDataset("ArrayDS", TRecordSet());
    const auto p = Prepare(r, data);
    ASSERT_EQ(p.PageCount(), 1);
    EXPECT_EQ(p.pages[0].Texts(), QStringList({"Tytuł", "Razem"}));
}

// ---- pagination, page totals, page numbers ---------------------------------------------

constexpr const char* kLedger = R"({
  "name": "ledger", "title": "Zestawienie", "page": {"size": "A4", "margins": [10, 10, 10, 10]},
  "font": {"family": "Arial", "size": 8},
  "totals": [{"name": "suma", "dataset": "ArrayDS", "field": "wn"}],
  "bands": [
    {"kind": "title", "name": "T", "height": 20, "objects": [
      {"type": "text", "name": "Title", "at": [0, 0, 190, 10], "text": "Zestawienie [okres]",
       "font": {"size": 14, "bold": true}}]},
    {"kind": "pageHeader", "name": "PH", "height": 6, "objects": [
      {"type": "text", "name": "Carried", "at": [100, 0, 90, 6], "align": "right",
       "text": "Z przeniesienia: [suma.carried]"}]},
    {"kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5, "objects": [
      {"type": "text", "name": "Row", "at": [0, 0, 20, 5], "text": "[Line#]", "frame": "all"},
      {"type": "text", "name": "Value", "at": [150, 0, 40, 5], "text": "[wn]", "align": "right",
       "frame": "all"}]},
    {"kind": "summary", "name": "RS", "height": 6, "objects": [
      {"type": "text", "name": "Grand", "at": [100, 0, 90, 6], "align": "right",
       "text": "Razem: [suma]"}]},
    {"kind": "columnFooter", "name": "CF", "height": 6, "objects": [
      {"type": "text", "name": "PageSum", "at": [0, 0, 90, 6], "text": "Razem strona: [suma.page]"},
      {"type": "text", "name": "ToCarry", "at": [100, 0, 90, 6], "align": "right",
       "text": "Do przeniesienia: [suma]"}]},
    {"kind": "pageFooter", "name": "stopka", "height": 8, "objects": [
      {"type": "text", "name": "PageNo", "at": [0, 2, 190, 6], "align": "center",
       "text": "Strona [Page#] z [TotalPages#]"}]}
  ]})";

// Rebuilds the sums from the rows found on each page and compares them with the printed carried,
// page and running totals. A row counted on the wrong page, lost or printed twice breaks at least
// one of these.
TEST(ReportPagination, FiveHundredLinesCarryPageTotalsAndNumberThePages) {
    TReport r = MustRead(kLedger);
    r.SetVariable("okres", "2024");
    TRecordSet rows(QStringList{"wn"});
    double grand = 0;
    for (int i = 1; i <= 500; ++i) {
        // Amounts such as 1001,25 for i = 1 and 8,75 for i = 7: neighbouring rows differ widely,
        // so a page sum that takes in the wrong row does not match by chance.
        const double v = i * 1.25 + (i % 7) * 1000;
        // RoundTo takes the number of places first and the value second.
        grand += RoundTo(2, v);
        rows.AppendRow({FormatAmount(v)});
    }
    TReportData data;
    data.SetDataset("ArrayDS", rows);
    const auto p = Prepare(r, data);
    // The printable 277 mm lose 20 to the page header, column footer and page footer. The 257 left
    // hold at most 51 rows of 5 mm, so 500 rows need ten pages or more. The access to pages[1]
    // below relies on this as well.
    ASSERT_GT(p.PageCount(), 5);

    // Carried holds the sum of the pages already passed and line the number of rows seen on them;
    // both move on within the loop, so the order of the checks matters.
    double carried = 0;
    int line = 0;
    for (int pg = 0; pg < p.PageCount(); ++pg) {
        const auto& page = p.pages[size_t(pg)];
        double pageSum = 0;
        // The amounts are read back from the printed texts, so the expected sum rests on what the
        // reader of the page sees.
        for (const auto* v : page.FindAll("Value")) pageSum += VariantToFloat(v->Text());
        const auto rowsHere = page.FindAll("Row");
        // An ASSERT, because front() and back() below must not be called on an empty list.
        ASSERT_FALSE(rowsHere.empty());
        // The numbering goes on over the page break: the first row of a page is one more than the
        // last row of the page before.
        EXPECT_EQ(rowsHere.front()->Text(), QString::number(line + 1)) << "page " << pg;
        line += int(rowsHere.size());
        // Rows never run into the column footer.
        EXPECT_LE(rowsHere.back()->rect.bottom(), page.Find("PageSum")->rect.top() + 1e-6);
        // Checked before pageSum is added, as the header shows what the earlier pages brought; on
        // the first page that is zero.
        EXPECT_EQ(page.Find("Carried")->Text(), "Z przeniesienia: " + FormatAmount(carried));
        EXPECT_EQ(page.Find("PageSum")->Text(), "Razem strona: " + FormatAmount(pageSum));
        // Added between the two checks, because "[suma]" in the column footer already includes the
        // rows of its own page.
        carried += pageSum;
        EXPECT_EQ(page.Find("ToCarry")->Text(), "Do przeniesienia: " + FormatAmount(carried));
        EXPECT_EQ(page.Find("PageNo")->Text(),
                  QString("Strona %1 z %2").arg(pg + 1).arg(p.PageCount()));
    }
    EXPECT_EQ(line, 500);
    // The grand total comes from the loop that made the rows, independently of the sums collected
    // page by page.
    EXPECT_EQ(p.pages.back().Find("Grand")->Text(), "Razem: " + FormatAmount(grand));
    EXPECT_EQ(p.pages.front().Find("Title")->Text(), "Zestawienie 2024");
    EXPECT_EQ(p.pages[1].Find("Title"), nullptr);
}

// The band is 400 mm high and an A4 page offers 277, so it does not fit on a fresh page either. If
// the layout kept breaking until it did, it would not end; two rows have to give two pages.
TEST(ReportPagination, ABandTallerThanThePageIsPlacedOnceAndTheReportEnds) {
    TReport r = MustRead(R"({"name": "t", "bands": [
      {"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 400, "objects": [
        {"type": "text", "name": "M", "at": [0, 0, 50, 5], "text": "[kod]"}]}]})");
    TReportData data;
    data.SetDataset("ArrayDS", TRecordSet::FromTaggedRecords({"<kod>1</kod>", "<kod>2</kod>"}));
    EXPECT_EQ(Prepare(r, data).PageCount(), 2);
}

// ---- stretching, groups ------------------------------------------------------------------

TEST(ReportLayout, StretchedTextGrowsItsBandAndMovesWhatIsUnderIt) {
    TReport r = MustRead(R"({"name": "t", "bands": [
      {"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 5, "stretch": true,
       "font": {"size": 8}, "objects": [
        {"type": "text", "name": "Name", "at": [0, 0, 30, 5], "text": "[nazw]", "stretch": true},
        {"type": "text", "name": "Under", "at": [0, 5, 30, 0], "text": ""},
        {"type": "text", "name": "Cell", "at": [30, 0, 20, 5], "text": "[il]", "fitBand": true}]}]})");
    TReportData data;
    data.SetDataset("ArrayDS",
                    TRecordSet::FromTaggedRecords(
                        {"<nazw>krótka</nazw><il>1</il>",
                         "<nazw>bardzo długa nazwa towaru, która nie mieści się w jednym wierszu "
                         "kolumny o szerokości trzech centymetrów</nazw><il>2</il>"}));
    // The second row has a name too long for its 30 mm column. Its height must pass to the cell
    // beside it, to the object below it and to the band.
    const auto p = Prepare(r, data);
    const auto names = p.pages[0].FindAll("Name");
    const auto cells = p.pages[0].FindAll("Cell");
    const auto under = p.pages[0].FindAll("Under");
    ASSERT_EQ(names.size(), 2u);
    // A text that fits keeps the height of the template; stretching does not shrink or pad it.
    EXPECT_DOUBLE_EQ(names[0]->rect.height(), 5);
    EXPECT_GT(names[1]->lines.size(), 2u);
    EXPECT_GT(names[1]->rect.height(), 10);
    // The cell with fitBand follows the stretched band, so the frames of a table row would end at
    // the same height.
    EXPECT_DOUBLE_EQ(cells[1]->rect.height(), names[1]->rect.height());
    // "Under" starts at 5 mm, the lower edge of the name in the template, and is pushed down by as
    // much as the name grew. Its own height is 0, so it adds nothing to the band.
    EXPECT_DOUBLE_EQ(under[1]->rect.top(), names[1]->rect.bottom());
    // The second row begins where the first one ended, with no gap and no overlap.
    EXPECT_DOUBLE_EQ(names[1]->rect.top(), names[0]->rect.bottom());
}

// Two rows of group A and one of group B. The header and footer frame each group, and the footer
// of the data band comes once, after the last group.
TEST(ReportLayout, GroupsPrintHeadersAndFootersAndCountLinesAgain) {
    TReport r = MustRead(R"({"name": "t", "bands": [
      {"kind": "groupHeader", "name": "GH", "condition": "grp", "height": 5, "objects": [
        {"type": "text", "name": "H", "at": [0, 0, 50, 5], "text": "Grupa [grp]"}]},
      {"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 5, "objects": [
        {"type": "text", "name": "R", "at": [0, 0, 50, 5], "text": "[Line#] [kod]"}]},
      {"kind": "groupFooter", "name": "GF", "height": 5, "objects": [
        {"type": "text", "name": "F", "at": [0, 0, 50, 5], "text": "Koniec [grp]"}]},
      {"kind": "footer", "name": "Footer1", "height": 5, "objects": [
        {"type": "text", "name": "E", "at": [0, 0, 50, 5], "text": "Razem"}]}]})");
    TReportData data;
    data.SetDataset("ArrayDS", TRecordSet::FromTaggedRecords({"<grp>A</grp><kod>1</kod>",
                                                              "<grp>A</grp><kod>2</kod>",
                                                              "<grp>B</grp><kod>3</kod>"}));
    const auto p = Prepare(r, data);
    // "Koniec A" shows that the group footer still reads the group just closed, although the next
    // record is already B. "1 3" is the record with kod 3, numbered 1 because the lines start
    // again in each group.
    EXPECT_EQ(p.pages[0].Texts(), QStringList({"Grupa A", "1 1", "2 2", "Koniec A", "Grupa B",
                                               "1 3", "Koniec B", "Razem"}));
}

TEST(ReportLayout, BeforePrintChangesOneRowOnly) {
    TReport r = MustRead(R"({"name": "t", "bands": [
      {"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 5, "objects": [
        {"type": "text", "name": "M", "at": [0, 0, 50, 5], "text": "[kod]"},
        {"type": "text", "name": "Flag", "at": [50, 0, 50, 5], "text": "*"}]}]})");
    TReportData data;
    data.SetDataset("ArrayDS",
                    TRecordSet::FromTaggedRecords({"<kod>1</kod><f>T</f>", "<kod>2</kod>"}));
    // The hook gets the objects of the band about to be printed and the cursors, from which it
    // reads the current record.
    data.beforePrint = [](const TBand&, std::vector<TReportObject>& objects,
                          const TDataCursors& c) {
        for (auto& o : objects)
            if (o.name == "Flag") o.visible = c.Field("ArrayDS", "f") == "T";
    };
    const auto p = Prepare(r, data);
    EXPECT_EQ(p.pages[0].FindAll("Flag").size(), 1u);
    EXPECT_EQ(p.pages[0].FindAll("M").size(), 2u);
}

// ---- labels in columns -------------------------------------------------------------------

TEST(ReportLabels, ColumnsAreFilledAcrossThenDownWithRowsPerPage) {
    // The margins leave 200 mm by 277 mm. Three columns are 200 / 3, about 66.67 mm each, and 277
    // / 34.625 is exactly 8 rows.
    TReport r = MustRead(R"({"name": "labels", "page": {"size": "A4", "margins": [5, 10, 5, 10]},
      "bands": [{"kind": "data", "name": "BandEtykiety", "dataset": "ArrayDS", "height": 34.625,
        "columns": 3, "objects": [
          {"type": "text", "name": "L", "at": [0, 0, 66.66, 34.625], "text": "[nazw]"}]}]})");
    TRecordSet set(QStringList{"nazw"});
    for (int i = 1; i <= 50; ++i) set.AppendRow({QString::number(i)});
    TReportData data;
    data.SetDataset("ArrayDS", set);
    const auto p = Prepare(r, data);
    // 50 labels are 24 + 24 + 2.
    ASSERT_EQ(p.PageCount(), 3);  // 3 × 8 = 24 labels a page
    EXPECT_EQ(p.pages[0].FindAll("L").size(), 24u);
    EXPECT_EQ(p.pages[1].FindAll("L").size(), 24u);
    EXPECT_EQ(p.pages[2].FindAll("L").size(), 2u);
    const auto first = p.pages[0].FindAll("L");
    EXPECT_EQ(first[1]->Text(), "2");
    EXPECT_NEAR(first[0]->rect.left(), 5, 1e-9);
    // The step between columns comes from the printable width, not from the 66.66 mm the label
    // itself is wide.
    EXPECT_NEAR(first[1]->rect.left(), 5 + 200.0 / 3, 1e-9);
    EXPECT_NEAR(first[3]->rect.left(), 5, 1e-9);  // the fourth starts row two
    EXPECT_NEAR(first[3]->rect.top(), 10 + 34.625, 1e-9);
    // The eighth row ends exactly on the bottom margin, 10 + 8 × 34.625 = 287. A fit test without
    // room for rounding could push this row to the next page.
    EXPECT_NEAR(first[23]->rect.bottom(), 287, 1e-9);
}

// ---- markup, colours, bar codes ----------------------------------------------------------

TEST(ReportMarkup, RecognisedTagsStyleAndEverythingElseIsText) {
    // The second argument switches markup on. One string covers a tag in mixed case, a Windows
    // line end, a quoted colour, an unknown tag and character entities.
    const auto runs =
        ParseMarkup("a<B>b</b>\r\n<FONT COLOR=\"#0000FF\">c</FONT><kod> &lt;d&gt; &amp;", true);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[1].text, "b");
    // "\r\n" becomes a single "\n" in a run of its own.
    EXPECT_EQ(runs[2].text, "\n");
    EXPECT_EQ(runs[3].text, "c");
    EXPECT_EQ(runs[3].colour, QColor(0, 0, 255));
    // The unknown tag stays as text, while "&lt;d&gt;" is decoded into "<d>" without being taken
    // for a tag. All of it falls into one run, as the style does not change.
    EXPECT_EQ(runs[4].text, "<kod> <d> &");
    EXPECT_FALSE(runs[4].bold);
    // The colour may also stand without quotes and use a settings name. After the closing tag the
    // colour is invalid again, which means that the run has none of its own.
    const auto coloured = ParseMarkup("<font color=clRed>x</font>y", true);
    ASSERT_EQ(coloured.size(), 2u);
    EXPECT_EQ(coloured[0].colour, QColor(Qt::red));
    EXPECT_FALSE(coloured[1].colour.isValid());
    // Escaping and then stripping must give the text back, even when it contains a real tag and an
    // ampersand.
    EXPECT_EQ(StripMarkup(EscapeMarkup("<b>Firma & Syn</b>")), "<b>Firma & Syn</b>");
    // With markup off the tags are ordinary characters.
    EXPECT_EQ(ParseMarkup("<b>x</b>", false)[0].text, "<b>x</b>");
}

// Texts alike but for a colour given as black and none given are measured each for itself,
// whichever comes first: the one without a colour prints in its object's colour.
TEST(ReportMarkup, ATextWithoutAColourIsNotTakenForOneGivenBlack) {
    TReport r = MustRead(R"({
      "name": "t", "page": {"size": "A4"}, "font": {"family": "Arial", "size": 10, "colour": "#FF0000"},
      "bands": [{"kind": "title", "name": "T", "height": 20, "objects": [
        {"type": "text", "name": "Black", "at": [0, 0, 60, 5], "markup": true,
         "text": "<font color=\"#000000\">Suma</font>"},
        {"type": "text", "name": "Own", "at": [0, 5, 60, 5], "markup": true, "text": "Suma"}]}]})");
    for (const bool ownFirst : {false, true}) {
        SCOPED_TRACE(ownFirst ? "own colour first" : "black first");
        // A copy, so that each pass starts from the order of the template. The objects carry their
        // own positions, so swapping them changes the order of printing and not their places.
        TReport t = r;
        if (ownFirst) std::swap(t.bands[0].objects[0], t.bands[0].objects[1]);
        const TPreparedReport p = Prepare(t, TReportData());
        ASSERT_EQ(p.PageCount(), 1);
        const TPlacedItem* black = p.pages[0].Find("Black");
        const TPlacedItem* own = p.pages[0].Find("Own");
        // The pointers are tested before they are used, and && stops at the first that is null.
        ASSERT_TRUE(black && own && black->lines.size() == 1 && own->lines.size() == 1);
        ASSERT_EQ(black->lines[0].runs.size(), 1u);
        ASSERT_EQ(own->lines[0].runs.size(), 1u);
        EXPECT_EQ(black->lines[0].runs[0].colour, QColor(Qt::black));
        // An invalid colour leaves the choice to the object, here the red of the report font; a
        // valid black would override it.
        EXPECT_FALSE(own->lines[0].runs[0].colour.isValid());
    }
}

TEST(ReportMarkup, ColourTexts) {
    // The settings' form is read backwards: FF is blue, 80 green and 00 red.
    EXPECT_EQ(ParseColour("$00FF8000"), QColor(0x00, 0x80, 0xFF));
    // The form with six digits works too. The grey has three equal bytes, so this line says
    // nothing about their order.
    EXPECT_EQ(ParseColour("$E8E8E8"), QColor(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(ParseColour("#0000FF"), QColor(0, 0, 255));
    EXPECT_EQ(ParseColour("clWhite"), QColor(Qt::white));
    EXPECT_EQ(ParseColour("clSilver"), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(ParseColour("zielonkawy").isValid());
    EXPECT_FALSE(ParseColour("$GG").isValid());
    EXPECT_FALSE(ParseColour("").isValid());
}

TEST(ReportBarcode, EncodesTheKindsAndRefusesBadData) {
    // Twelve digits, so the thirteenth is computed. The digits in odd places add up to 17, those
    // in even places to 22, and 17 + 3 × 22 = 83 needs 7 to reach 90.
    const auto ean = EncodeBarcode(BarcodeType::Ean13, "590123412345", true);
    ASSERT_TRUE(ean->Valid()) << ean->error.toStdString();
    QString digits;
    // The readable digits come in several pieces, each placed on its own under the bars, so they
    // are joined before comparing.
    for (const auto& t : ean->texts) digits += t.text;
    EXPECT_EQ(digits.remove(' '), "5901234123457");  // check digit added
    EXPECT_NEAR(ean->modules, 95 + 18, 12);          // bars plus quiet zones
    EXPECT_TRUE(EncodeBarcode(BarcodeType::Ean13, "5901234123457", false)->Valid());
    // Thirteen digits carry their own check digit, and this one ends in 8 where 7 is right. It is
    // refused, not corrected.
    EXPECT_FALSE(EncodeBarcode(BarcodeType::Ean13, "5901234123458", false)->Valid());
    EXPECT_FALSE(EncodeBarcode(BarcodeType::Ean13, "59A", false)->Valid());
    // Seven digits are enough for EAN-8, whose eighth is the check digit.
    EXPECT_TRUE(EncodeBarcode(BarcodeType::Ean8, "9638507", false)->Valid());
    EXPECT_TRUE(EncodeBarcode(BarcodeType::Code128, "Paleta-12/AB", false)->Valid());
    // The brackets mark the application identifier 01, and the 14 digits after it are the number
    // above with a leading zero.
    EXPECT_TRUE(EncodeBarcode(BarcodeType::Ean128C, "(01)05901234123457", false)->Valid());
    EXPECT_FALSE(EncodeBarcode(BarcodeType::Ean8, "", false)->Valid());
}

// ---- template file -----------------------------------------------------------------------

TEST(ReportTemplateFile, RefusesWhatItDoesNotKnowAndNamesThePlace) {
    // Pairs of a faulty template and the beginning of its message. The place before the colon is
    // part of the test: the band, the band and object, or the section in which the fault stands.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"bands": [{"kind": "heder", "name": "X"}]})", "X: nieznany rodzaj pasa"},
        {R"({"bands": [{"kind": "data", "name": "D"}]})", "D: pas danych bez zbioru"},
        {R"({"bands": [{"kind": "title", "name": "T", "objects": [
           {"type": "memo", "name": "M"}]}]})",
         "T/M: nieznany rodzaj obiektu"},
        {R"({"bands": [{"kind": "title", "name": "T", "objects": [
           {"type": "text", "name": "M", "fill": "brudny"}]}]})",
         "T/M: nieznany kolor"},
        {R"({"page": {"size": "B5"}})", "page: nieznany rozmiar"},
        // Bands that start or finish a page cannot start another one, nor through a child.
        {R"({"bands": [{"kind": "pagefooter", "name": "PF", "startNewPage": true}]})",
         "PF: pas stopki lub nagłówka strony nie może zaczynać nowej strony"},
        {R"({"bands": [{"kind": "columnfooter", "name": "CF", "startNewPage": true}]})",
         "CF: pas stopki"},
        {R"({"bands": [{"kind": "pageheader", "name": "PH", "startNewPage": true}]})",
         "PH: pas stopki"},
        {R"({"bands": [{"kind": "pagefooter", "name": "PF", "child": "C1"},
                       {"kind": "child", "name": "C1", "startNewPage": true}]})",
         "C1: pas stopki"},
        {R"({"bands": [{"kind": "title", "name": "T", "child": "C1"},
                       {"kind": "child", "name": "C1", "child": "C2"},
                       {"kind": "child", "name": "C2", "child": "C1"}]})",
         "C1: pas potomny wraca"},
        {"{nie json", "niepoprawny JSON"},
        // A total's places are those the rounding knows: a huge count would print a string of
        // that many digits (INT_MAX aborts, a billion exhausts the memory).
        {R"({"totals": [{"name": "s", "dataset": "D", "field": "f", "decimals": 2147483647}]})",
         "totals/s: decimals musi być liczbą 0, 1, 2, 3, 4 lub 6"},
        {R"({"totals": [{"name": "s", "dataset": "D", "field": "f", "decimals": 1e9}]})",
         "totals/s: decimals"},
        {R"({"totals": [{"name": "s", "dataset": "D", "field": "f", "decimals": 7}]})",
         "totals/s: decimals"},
        {R"({"totals": [{"name": "s", "dataset": "D", "field": "f", "decimals": 5}]})",
         "totals/s: decimals"},
        {R"({"totals": [{"name": "s", "dataset": "D", "field": "f", "decimals": -1}]})",
         "totals/s: decimals"},
        {R"({"totals": [{"name": "s", "dataset": "D", "field": "f", "decimals": 2.5}]})",
         "totals/s: decimals"},
        {R"({"totals": [{"name": "s", "dataset": "D", "field": "f", "decimals": "3"}]})",
         "totals/s: decimals"},
        {R"({"totals": [{"name": "s", "dataset": "D", "field": "f", "decimals": null}]})",
         "totals/s: decimals"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so a message left from the one before cannot make a silent
        // failure pass.
        QString error;
        EXPECT_FALSE(ReadTemplate(QByteArray(c.json), &error).has_value()) << c.json;
        // The prefix is enough, which lets the table leave out the rest of a message, such as the
        // quoted word.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

// The printouts' fonts are the program's own, whatever the machine's font configuration offers
// for the families the templates name: the PDF carries the DejaVu fonts, and a text breaks its
// lines by their measures.
TEST(ReportFonts, DesignFamiliesPrintInTheProgramsOwnFonts) {
    EXPECT_EQ(PrintFontFamily("Arial"), "DejaVu Sans");
    EXPECT_EQ(PrintFontFamily("arial"), "DejaVu Sans");
    EXPECT_EQ(PrintFontFamily("Tahoma"), "DejaVu Sans");
    // An empty or unknown family falls back to DejaVu Sans, so a template naming a font the
    // program does not have still prints.
    EXPECT_EQ(PrintFontFamily(""), "DejaVu Sans");
    EXPECT_EQ(PrintFontFamily("Times New Roman"), "DejaVu Serif");
    EXPECT_EQ(PrintFontFamily("Courier New"), "DejaVu Sans Mono");
    EXPECT_EQ(PrintFontFamily("Comic Sans MS"), "DejaVu Sans");
    const QStringList loaded = LoadedPrintFontFamilies();
    for (const char* f : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"})
        EXPECT_TRUE(loaded.contains(QString::fromLatin1(f))) << f << " " << loaded.join(", ").toStdString();
    // QFont merely repeats the name it was given; QFontInfo tells which font Qt really found for
    // it.
    EXPECT_EQ(QFontInfo(QFont(PrintFontFamily("Arial"))).family(), "DejaVu Sans");

    // One text for each of the three fonts, so that all of them are embedded. The first also wraps
    // in a box 52 mm wide, which tests the measuring.
    TReport report = MustRead(R"({"name": "f", "page": {"size": "A4"}, "font": {"family": "Arial", "size": 10},
      "bands": [{"kind": "title", "name": "T", "height": 40, "objects": [
        {"type": "text", "name": "S", "at": [0, 0, 52, 30], "stretch": true,
         "text": "Zapłacono zaliczkę za dostawę towaru"},
        {"type": "text", "name": "R", "at": [70, 0, 100, 6], "font": {"family": "Times New Roman"},
         "text": "Faktura"},
        {"type": "text", "name": "M", "at": [70, 10, 100, 6], "font": {"family": "Courier New"},
         "text": "12345"}]}]})");
    QTemporaryDir dir;
    const QString file = dir.filePath("fonts.pdf");
    ASSERT_TRUE(WritePdf(Prepare(report, TReportData()), file));
    QProcess fonts;
    fonts.start("pdffonts", {file});
    // Fails as well when the external program pdffonts is not installed.
    ASSERT_TRUE(fonts.waitForFinished(30000));
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    // The file lists the fonts by their PostScript names, which have no spaces.
    for (const char* f : {"DejaVuSans", "DejaVuSerif", "DejaVuSansMono"})
        EXPECT_TRUE(list.contains(QString::fromLatin1(f))) << list.toStdString();
    for (const char* f : {"Liberation", "Nimbus", "Arial"})
        EXPECT_FALSE(list.contains(QString::fromLatin1(f))) << list.toStdString();
    // 52 mm of DejaVu Sans at 10 points hold "Zapłacono zaliczkę za" and no more (in Liberation
    // Sans, which a machine may offer for "Arial", "dostawę" would fit on the line too).
    const QStringList lines = PdfText(file).split('\n');
    // Collects the left column. The wrapped text and "Faktura" share a line in the output of
    // pdftotext, so each line is cut at the first run of three spaces; blank lines are skipped.
    QStringList left;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) left << l.left(l.indexOf("   ") < 0 ? l.size() : l.indexOf("   ")).trimmed();
    // value(0) gives an empty string when nothing was read, so a missing text fails the comparison
    // without reading past the end.
    EXPECT_EQ(left.value(0).toStdString(), "Zapłacono zaliczkę za") << lines.join('|').toStdString();
}

TEST(ReportTemplateFile, TotalsPrintWithEveryCountOfPlacesTheRoundingKnows) {
    // 1000,123456 + 234,444435 = 1234,567891, which has six places. Each smaller count rounds it
    // differently: 1 234,57 with two places, 1 234,568 with three.
    const struct {
        int decimals;
        const char* printed;
    } cases[] = {{0, "1 235"},     {1, "1 234,6"},    {2, "1 234,57"},
                 {3, "1 234,568"}, {4, "1 234,5679"}, {6, "1 234,567891"}};
    for (const auto& c : cases) {
        const QByteArray json = QString(R"({"name": "t",
          "totals": [{"name": "s", "dataset": "ArrayDS", "field": "v", "decimals": %1}],
          "bands": [{"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 5},
                    {"kind": "summary", "name": "S", "height": 5, "objects": [
                      {"type": "text", "name": "Sum", "at": [0, 0, 90, 5], "text": "[s]"}]}]})")
                                    .arg(c.decimals)
                                    .toUtf8();
        // The data band of this template has no objects; it is there because the total is summed
        // as its rows are run through.
        TReport r = MustRead(json.constData());
        ASSERT_EQ(r.totals.size(), 1u);
        EXPECT_EQ(r.totals[0].decimals, c.decimals);
        TRecordSet rows(QStringList{"v"});
        rows.AppendRow({"1000,123456"});
        rows.AppendRow({"234,444435"});
        TReportData data;
        data.SetDataset("ArrayDS", rows);
        const auto p = Prepare(r, data);
        ASSERT_EQ(p.PageCount(), 1);
        ASSERT_NE(p.pages[0].Find("Sum"), nullptr);
        // The table is written with plain spaces, which are exchanged here for the separator the
        // program prints between thousands.
        const QString printed = QString::fromUtf8(c.printed).replace(' ', ThousandsSeparator);
        EXPECT_EQ(p.pages[0].Find("Sum")->Text(), printed) << "decimals " << c.decimals;
    }
}

// ---- outputs -----------------------------------------------------------------------------

class ReportOutput : public ::testing::Test {
  protected:
    // GoogleTest makes a new fixture for each test, so a test may change the report without
    // affecting the others. The template holds one object of most kinds on a single landscape
    // page; "typdok" gets no value here, because the test of copies supplies it.
    void SetUp() override {
        report = MustRead(R"({"name": "doc", "title": "Dokument <1>",
          "page": {"size": "A4", "orientation": "landscape"},
          "bands": [
            {"kind": "title", "name": "T", "height": 30, "objects": [
              {"type": "text", "name": "Head", "at": [0, 0, 200, 10], "markup": true,
               "font": {"size": 16}, "text": "<b>Faktura</b> [nr] [typdok]"},
              {"type": "rect", "name": "Box", "at": [0, 12, 60, 10], "fill": "#E8E8E8"},
              {"type": "line", "name": "Line", "at": [0, 25, 277, 0]},
              {"type": "barcode", "name": "Bar", "at": [210, 0, 60, 20], "text": "[ean]",
               "align": "center"}]},
            {"kind": "data", "name": "D", "dataset": "ArrayDS", "height": 6, "objects": [
              {"type": "text", "name": "R", "at": [0, 0, 200, 6], "text": "[nazw]"}]},
            {"kind": "pageFooter", "name": "F", "height": 6, "objects": [
              {"type": "text", "name": "P", "at": [0, 0, 277, 6], "align": "right",
               "text": "Strona [Page#] z [TotalPages#]"}]}]})");
        report.SetVariable("nr", "FV/1/2024");
        report.SetVariable("ean", "590123412345");
        // The second value is a script tag with an ampersand and quotes. It must reach the PDF as
        // typed and the HTML escaped.
        data.SetDataset("ArrayDS", TRecordSet::FromTaggedRecords(
                                       {"<nazw>Zażółć gęślą jaźń</nazw>",
                                        "<nazw><script>alert(1)</script> & \"x\"</nazw>"}));
    }
    TReport report;
    TReportData data;
    // The directory and the files written into it are deleted together with the fixture.
    QTemporaryDir dir;
};

TEST_F(ReportOutput, PdfHoldsTheTextsAndCopiesTheirCaptions) {
    // Lays the report out once for each caption, with the caption as the value of "typdok". One
    // page for each copy makes two.
    const auto prepared = PrepareCopies(report, data, "typdok", {"ORYGINAŁ", "KOPIA"});
    ASSERT_EQ(prepared.PageCount(), 2);
    const QString file = dir.filePath("doc.pdf");
    QString error;
    ASSERT_TRUE(WritePdf(prepared, file, {"Tytuł", "Firma", "dokument 1", "Trovela"}, &error));
    const QString text = PdfText(file);
    const QStringList pages = text.split('\f');
    // Not an exact count, because the form feed that ends the last page leaves an empty piece
    // after it.
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Faktura FV/1/2024 ORYGINAŁ")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("Faktura FV/1/2024 KOPIA"));
    EXPECT_TRUE(pages[0].contains("Zażółć gęślą jaźń"));
    EXPECT_TRUE(pages[0].contains("<script>alert(1)</script> & \"x\""));
    // Each copy is numbered for itself: the second page says "1 z 1" and not "2 z 2".
    EXPECT_TRUE(pages[0].contains("Strona 1 z 1"));
    EXPECT_TRUE(pages[1].contains("Strona 1 z 1"));
    // The title sits above the lines on the landscape page.
    EXPECT_LT(pages[0].indexOf("Faktura"), pages[0].indexOf("Zażółć"));
}

TEST_F(ReportOutput, PngAndJpegPagesAreDrawn) {
    TPreparedReport prepared = Prepare(report, data);
    // Doubles the single page, so that the numbered file names are used.
    prepared.Append(prepared);
    const QStringList files = WriteImages(prepared, dir.filePath("doc.png"), 50);
    ASSERT_EQ(files, QStringList({dir.filePath("doc.1.png"), dir.filePath("doc.2.png")}));
    QImage img(files[0]);
    // 297 mm at 50 dots per inch are 584.6 pixels, rounded to 585; the 210 mm of the height give
    // 413.
    ASSERT_EQ(img.width(), qRound(297 / 25.4 * 50));
    ASSERT_EQ(img.height(), qRound(210 / 25.4 * 50));
    // The grey box is painted where the template puts it; the paper around it stays white.
    const double px = 50 / 25.4;
    // The middle of the box: the margin of 10 mm plus 30 across, and plus 17 down, as the box
    // reaches from 12 to 22. At about 1.97 pixels a millimetre this is pixel (78, 53).
    EXPECT_EQ(img.pixelColor(int((10 + 30) * px), int((10 + 17) * px)), QColor(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(img.pixelColor(int(5 * px), int(5 * px)), QColor(Qt::white));
    // Bars of the bar code are black somewhere in its box.
    bool black = false;
    // The code's box spans 220 to 280 mm on the paper, and the scan runs along one line inside it.
    // A module of 0.33 mm is about 0.65 pixel at this resolution, so one black pixel is asked for
    // and not a pattern of bars.
    for (int x = int(225 * px); x < int(275 * px) && !black; ++x)
        black = img.pixelColor(x, int(15 * px)) == QColor(Qt::black);
    EXPECT_TRUE(black);
    // A single page goes to the name as given, without a number.
    const QStringList one = WriteImages(Prepare(report, data), dir.filePath("one.jpg"), 40);
    EXPECT_EQ(one, QStringList({dir.filePath("one.jpg")}));
    EXPECT_FALSE(QImage(one.value(0)).isNull());
}

TEST_F(ReportOutput, PrinterGetsEveryPageOfEveryCopyAndPicturesComeFromBytes) {
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // The PNG is made in memory, so the test needs no picture file.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "PNG");
    // The braces fill the first members in their order of declaration: kind, name, left, top,
    // width, height. Reordering them in TReportObject would change what this line means.
    report.bands[0].objects.push_back(TReportObject{ObjectKind::Picture, "Logo", 100, 12, 40, 10});
    ASSERT_TRUE(report.SetPicture("Logo", png));
    EXPECT_FALSE(report.SetPicture("NieMa", png));
    // A failed load answers false and also empties the picture set just before, so it is set again
    // below for the printing.
    EXPECT_FALSE(report.LoadPicture("Logo", dir.filePath("brak.png")));
    EXPECT_TRUE(report.FindObject("Logo")->picture.isNull());
    ASSERT_TRUE(report.SetPicture("Logo", png));

    QPrinter printer(QPrinter::HighResolution);
    // The printer writes a PDF, so no real device is needed and the pages can be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    const auto prepared = Prepare(report, data);
    ASSERT_TRUE(PrintReport(prepared, printer, 2));
    QStringList pages = PdfText(dir.filePath("printed.pdf")).split('\f');
    // The form feed after the last page leaves an empty piece, which is removed so that the count
    // below can be exact.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    // One page printed twice. The copies are pages of the same output.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains("Faktura FV/1/2024"));
    const QImage img = RenderPageImage(prepared.pages[0], 50);
    const double px = 50 / 25.4;
    // The middle of the picture's box on the paper: 10 + 120 across and 10 + 17 down.
    EXPECT_EQ(img.pixelColor(int((10 + 120) * px), int((10 + 17) * px)), QColor(Qt::blue));
}

TEST_F(ReportOutput, HtmlEscapesEveryText) {
    const QString html = HtmlDocument(Prepare(report, data));
    // The raw tag must not occur anywhere, or a browser would run what stands in a record.
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"));
    // The title of the report is escaped like the texts of the page.
    EXPECT_TRUE(html.contains("<title>Dokument &lt;1&gt;</title>"));
    // The bold tag comes from the template's own text, which has markup on, and so becomes real
    // HTML.
    EXPECT_TRUE(html.contains("<b>Faktura</b>"));
    EXPECT_TRUE(html.contains("Zażółć gęślą jaźń"));
    EXPECT_TRUE(html.contains("data:image/png;base64,"));  // the bar code
    EXPECT_TRUE(WriteHtml(Prepare(report, data), dir.filePath("doc.html")));
}

}  // namespace
}  // namespace trovela::report
