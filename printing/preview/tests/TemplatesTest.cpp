// Golden tests of the templates: a fixed record set rendered to PDF and PNG gives the expected
// pages and the expected texts in the expected places.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/tests/ScriptedUi.h"
#include "printing/preview/TemplateCatalogue.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"

namespace trovela::test {
namespace {

// Each test gets a new fixture, and with it a new preview and temporary folder, so pages and PDF
// files don't carry over. A test fills the preview, prepares pages and checks them as objects with
// positions in millimetres, then checks the text of the PDF made from the same pages.
class TemplateGolden : public ::testing::Test {
  protected:
    // Settings and PrintLanguage live outside the fixture, so they are reset here; otherwise a
    // value left by an earlier test could change the expected captions.
    void SetUp() override {
        Settings().Clear();
        PrintLanguage = 0;
        preview.Firm = SampleFirm();
        preview.FirmLoaded = true;
        preview.Services.print = [](const report::TPreparedReport&, int) { return true; };
    }
    // Text of the PDF of the shown pages, one entry per page.
    QStringList PdfPages() {
        // The pages are the ones the preview holds at the moment of the call, so call this before
        // another report is prepared. A second call in the same test overwrites out.pdf.
        const QString file = dir.filePath("out.pdf");
        EXPECT_TRUE(report::WritePdf(preview.Prepared(), file));
        QStringList pages = PdfText(file).split('\f');
        // pdftotext ends each page with a form feed, so one page splits into its text and an empty
        // tail. Only that one tail is dropped, which keeps the entry count equal to the page count
        // even when the last page is blank.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        return pages;
    }
    TFPreview preview;
    QTemporaryDir dir;
};

// Checks the catalogue against the loader and then the choice of template by print kind. Templates
// that are not available are skipped, so a catalogue entry alone doesn't fail the test.
TEST(TemplateCatalogueTest, EveryBuiltInTemplateReadsAndKindsFindTheirTemplates) {
    EXPECT_EQ(TemplateCatalogue().size(), 64u);
    int available = 0;
    for (const auto& t : TemplateCatalogue()) {
        if (!TemplateAvailable(t.name)) continue;
        ++available;
        QString error;
        const auto r = LoadPreviewTemplate(t.name, &error);
        ASSERT_TRUE(r.has_value()) << t.name << ": " << error.toStdString();
        EXPECT_EQ(r->name, QLatin1String(t.name));
        EXPECT_EQ(r->page.Landscape(),
                  t.page == TemplatePage::A4Landscape || t.page == TemplatePage::A5Landscape);
    }
    // Without this lower bound the loop above would also pass if it had skipped every template.
    EXPECT_GE(available, 3);
    // VZA stands twice because its template depends on the order lines: frxFaktZaliczkowa with
    // them, frxFakVat without. An empty name means that the kind gets no template here.
    const struct {
        const char* kind;
        bool withOrderLines;
        const char* name;
    } kinds[] = {{"VAT", false, "frxFakVat"},
                 {"PRO", false, "frxFakVat"},
                 {"VMP", false, "frxFakVat"},
                 {"VATP", false, "frxFakVatP"},
                 {"VZA", true, "frxFaktZaliczkowa"},
                 {"VZA", false, "frxFakVat"},
                 {"RZA", false, "frxRachunek"},
                 {"KMA", false, "frxFakKOR"},
                 {"EXWYCVM", false, "frxFakEXU"},
                 {"RKO", false, "frxFaktKoncowa"},
                 {"VWE", false, "frxFakWew"},
                 {"PRINT", false, ""},
                 {"BUF", false, ""},
                 {"WZ", false, ""}};
    for (const auto& k : kinds)
        EXPECT_EQ(TemplateForPrintKind(k.kind, k.withOrderLines), QString(k.name)) << k.kind;
}

// Follows one short invoice through prepared objects, PDF text and drawn pixels. The first line
// gives 100 * 2.50 = 250.00 net, 57.50 VAT and 307.50 gross, the amount expected in Memo30.
TEST_F(TemplateGolden, VatInvoicePlacesItsTextsAndDrawsThePage) {
    // The records and variables must be in place before PrepareReport, which builds the pages from
    // them. The second item's name holds brackets and "=1+1" to show that data is not evaluated as
    // a template expression.
    FillInvoice(preview,
                {InvoiceLine("Śruba M6", 100, 2.50), InvoiceLine("Nakrętka [M6] =1+1", 50, 5),
                 InvoiceLine("Usługa montażu", 1, 500, "8%", 0.08)},
                {SummaryLine("23%", 500, 115), SummaryLine("8%", 500, 40)});
    ASSERT_TRUE(preview.PrepareReport("frxFakVat"));
    const auto& p = preview.Prepared();
    ASSERT_EQ(p.PageCount(), 1);
    const auto& page = p.pages[0];
    // Number box on the right of the title, the copy caption under it.
    const auto* nr = page.Find("Mnr");
    ASSERT_NE(nr, nullptr);
    EXPECT_EQ(nr->Text(), "FV/12/2024");
    // Positions are in millimetres from the page's corner; the pixel check at the end relies on
    // the same box.
    EXPECT_NEAR(nr->rect.left(), 110, 0.01);
    EXPECT_NEAR(nr->rect.top(), 19, 0.01);
    EXPECT_EQ(page.Find("Memo1")->Text(), "ORYGINAŁ");
    EXPECT_EQ(page.Find("Memo2")->Text(), "Kraków, dnia :");
    EXPECT_EQ(page.Find("Memo39")->Text(), "FV/12/2024   Strona 1 / 1");
    // The buyer's name with brackets and an expression prints as it is.
    EXPECT_TRUE(page.Find("Modbiorca")->Text().startsWith("Klient [nazw] 1+1\n"));
    EXPECT_TRUE(page.Find("Msprzedawca")->Text().startsWith("Hurtownia Zębatka\nSpółka z o.o."));
    // Rows under the headings, in order, numbered.
    const auto names = page.FindAll("Memo23");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1]->Text(), "Nakrętka [M6] =1+1");
    // The 0.01 mm slack lets the first row touch the bottom edge of the headings.
    EXPECT_GT(names[0]->rect.top(), page.Find("Memo16")->rect.bottom() - 0.01);
    EXPECT_LT(names[0]->rect.top(), names[1]->rect.top());
    EXPECT_EQ(page.FindAll("Memo22")[2]->Text(), "3");
    EXPECT_EQ(page.FindAll("Memo30")[0]->Text(), "307,50");
    // These rows come from the two summary records through the callback set in FillInvoice, which
    // drops the leading "p" of a name: "pwb" reads the tag "wb". The first row is therefore 500 +
    // 115 = 615,00.
    const auto rates = page.FindAll("Memo31");  // one row per VAT rate
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[1]->Text(), "8%");
    EXPECT_EQ(page.FindAll("Memo19")[0]->Text(), "615,00");
    // This total is fixed text from FillInvoice and is not added up from the lines, so changing
    // the records above leaves it as it is.
    EXPECT_EQ(page.Find("MWB")->Text(), "1 230,00");
    EXPECT_EQ(page.Find("Memo49")->Text(), "1 230,00 zł");
    EXPECT_EQ(page.Find("MDrab"), nullptr);  // no discount column
    EXPECT_GT(page.Find("Memo46")->rect.top(), page.Find("MWB")->rect.bottom());

    const QStringList pdf = PdfPages();
    ASSERT_EQ(pdf.size(), 1);
    for (const char* text : {"Faktura VAT", "FV/12/2024", "ORYGINAŁ", "Sprzedawca", "Nabywca",
                             "Klient [nazw] 1+1", "Śruba M6", "Nakrętka [M6] =1+1", "307,50",
                             "Do zapłaty :", "1 230,00 zł", "przelew (14 dni)"})
        EXPECT_TRUE(pdf[0].contains(QString::fromUtf8(text))) << text;
    // indexOf returns -1 for a text that is missing, which would satisfy "less than"; the loop
    // above has already checked that these texts are present.
    EXPECT_LT(pdf[0].indexOf("Śruba M6"), pdf[0].indexOf("Nakrętka"));
    EXPECT_LT(pdf[0].indexOf("Nakrętka"), pdf[0].indexOf("Do zapłaty"));

    const QImage png = report::RenderPageImage(page, 72);
    ASSERT_FALSE(png.isNull());
    // At 72 dpi one millimetre is 72 / 25.4, about 2.83 pixels. The point 115, 21 mm becomes pixel
    // 325, 59, which lies 5 mm right of and 2 mm below the number box's corner at 110, 19.
    const double px = 72 / 25.4;
    // The grey number box, and white paper in the left margin.
    EXPECT_EQ(png.pixelColor(int(115 * px), int(21 * px)), QColor(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(png.pixelColor(int(4 * px), int(150 * px)), QColor(Qt::white));
}

// Checks that a long invoice loses, repeats and reorders no line across page breaks, and that
// pages with lines carry the headings and the right page counter.
TEST_F(TemplateGolden, FiveHundredLineInvoicePaginatesWithHeadingsAndPageCounter) {
    QStringList lines;
    for (int i = 1; i <= 500; ++i) lines << InvoiceLine("Towar " + QString::number(i), i, 1.10);
    FillInvoice(preview, lines, {SummaryLine("23%", 1000, 230)});
    ASSERT_TRUE(preview.PrepareReport("frxFakVat"));
    const auto& p = preview.Prepared();
    ASSERT_GT(p.PageCount(), 5);
    // Counts lines over all pages, so the expected name continues from one page to the next and
    // the final 500 shows that none is missing.
    int row = 0;
    for (int pg = 0; pg < p.PageCount(); ++pg) {
        const auto& page = p.pages[size_t(pg)];
        const auto rows = page.FindAll("Memo23");
        if (rows.empty()) continue;  // the closing bands only: no headings after the totals
        ASSERT_NE(page.Find("Memo39"), nullptr) << "page " << pg + 1;
        EXPECT_EQ(page.Find("Memo39")->Text(),
                  QString("FV/12/2024   Strona %1 / %2").arg(pg + 1).arg(p.PageCount()));
        EXPECT_NE(page.Find("Memo16"), nullptr) << "headings on page " << pg + 1;
        for (const auto* n : rows) {
            ++row;
            EXPECT_EQ(n->Text(), "Towar " + QString::number(row));
            // The limit is 271 mm from the top of the sheet; 1e-6 absorbs rounding in the sums of
            // row heights.
            EXPECT_LE(n->rect.bottom(), 297 - 10 - 16 + 1e-6);  // above the page footer
        }
    }
    EXPECT_EQ(row, 500);
    // The totals follow the last row.
    int lastRowPage = -1, totalsPage = -1;
    // Later pages overwrite earlier ones, so both variables end on the last match. If the totals
    // were missing, totalsPage would stay -1 and fail both checks below.
    for (int pg = 0; pg < p.PageCount(); ++pg) {
        if (!p.pages[size_t(pg)].FindAll("Memo23").empty()) lastRowPage = pg;
        if (p.pages[size_t(pg)].Find("MWB")) totalsPage = pg;
    }
    EXPECT_GE(totalsPage, lastRowPage);
    EXPECT_GT(totalsPage, 0);
    const QStringList pdf = PdfPages();
    ASSERT_EQ(pdf.size(), p.PageCount());
    EXPECT_TRUE(pdf.join("").contains("Towar 500"));
    // Both %1 marks take the same number, as in "Strona 9 / 9" for nine pages. The second
    // condition allows a last page without the counter object.
    EXPECT_TRUE(pdf.join("").contains(QString("Strona %1 / %1").arg(p.PageCount())) ||
                p.pages.back().Find("Memo39") == nullptr);
}

// Thirty records on a grid of 3 * 8 = 24 labels give a full page and one with 6. A second job then
// checks the layout without bar codes.
TEST_F(TemplateGolden, AddressLabelsFillThreeColumnsOfEightRows) {
    QStringList records;
    for (int i = 1; i <= 30; ++i)
        records << Tagged({{"nazw", "Firma " + QString::number(i)},
                           {"imie", "Jan Kowalski"},
                           {"adres", "ul. Polna " + QString::number(i)},
                           {"kod", "590123412345"},
                           {"mias", "Lublin"},
                           {"cbar", i % 2 ? "T" : "N"}});
    // A label is (297 - 2 * 10) / 8 = 34.625 mm high and (210 - 2 * 5) / 3, about 66.67 mm, wide.
    preview.PrintAddressLabels(records, 3, 8, 10, 5, 2, QFont("Arial", 9), true, true);
    const auto& p = preview.Prepared();
    ASSERT_EQ(p.PageCount(), 2);
    const auto labels = p.pages[0].FindAll("Metykieta");
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(p.pages[1].FindAll("Metykieta").size(), 6u);
    EXPECT_NEAR(labels[0]->rect.height(), 34.625, 1e-9);
    EXPECT_NEAR(labels[1]->rect.left(), 5 + 200.0 / 3, 1e-9);
    // Labels run across before they go down, so index 3 is the first label of the second row.
    EXPECT_NEAR(labels[3]->rect.top(), 10 + 34.625, 1e-9);
    EXPECT_EQ(labels[0]->Text(), "Firma 1\nJan Kowalski\nul. Polna 1");
    EXPECT_TRUE(labels[0]->lines[0].runs[0].bold);
    // Bar codes on the labels that ask for them (every second one).
    EXPECT_EQ(p.pages[0].FindAll("Bcode").size(), 12u);
    const QStringList pdf = PdfPages();
    ASSERT_EQ(pdf.size(), 2);
    EXPECT_TRUE(pdf[0].contains("Firma 24"));
    EXPECT_TRUE(pdf[1].contains("Firma 30"));
    EXPECT_TRUE(pdf[0].contains("901234"));  // the digits under the bars
    // The code has 12 digits, 590123412345, and the encoder adds the check digit 7; the right-hand
    // group 123457 shows that it was added.
    EXPECT_TRUE(pdf[0].contains("123457"));

    // Without bar codes the postal code and city close the label.
    preview.PrintAddressLabels(records.mid(0, 2), 2, 10, 10, 10, 1, QFont("Arial", 9), false,
                               false);
    const auto& q = preview.Prepared();
    EXPECT_EQ(q.pages[0].FindAll("Bcode").size(), 0u);
    EXPECT_EQ(q.pages[0].Find("Metykieta")->Text(),
              "Firma 1\nJan Kowalski\nul. Polna 1\n590123412345 Lublin");
    // Ten rows share the same 277 mm, which gives 27.7 mm each.
    EXPECT_NEAR(q.pages[0].Find("Metykieta")->rect.height(), 27.7, 1e-9);
    EXPECT_FALSE(q.pages[0].Find("Metykieta")->frame.Any());
}

// Prints one label with a bar code and one without on the same page, to compare contents, inner
// margins and colours.
TEST_F(TemplateGolden, GoodsLabelsShowPriceCodeAndBarCodeWhereThereIsOne) {
    const QStringList records = {Tagged({{"nazw", "Młotek 500 g"},
                                         {"kod", "MLT-500"},
                                         {"barkod", "5901234123457"},
                                         {"cena", "29,99 zł"},
                                         {"nazc1", "Cena brutto"},
                                         {"nvat", "VAT 23%"},
                                         {"cbar", "T"}}),
                                 Tagged({{"nazw", "Gwoździe"},
                                         {"kod", "GW-1"},
                                         {"barkod", " "},
                                         {"cena", "4,50 zł"},
                                         {"nazc1", "Cena brutto"},
                                         {"nvat", "VAT 23%"},
                                         {"cbar", "N"}})};
    preview.PrintGoodsLabels(Tagged({{"btyp", "0"}}), records, 3, 8, 10, 5, 2, true, true);
    const auto& page = preview.Prepared().pages.at(0);
    ASSERT_EQ(page.FindAll("Mna").size(), 2u);
    EXPECT_EQ(page.FindAll("Mcena1")[0]->Text(), "29,99 zł");
    EXPECT_EQ(page.FindAll("Bcode").size(), 1u);  // the empty bar code prints nothing
    // The text starts 2 mm inside the label and loses 2 mm on both sides, so its width is 66.67 -
    // 4, about 62.67 mm.
    EXPECT_NEAR(page.FindAll("Mna")[0]->rect.left(), 5 + 2, 1e-9);
    EXPECT_NEAR(page.FindAll("Mna")[0]->rect.width(), 200.0 / 3 - 4, 1e-9);
    const auto* price = page.FindAll("Mcena1")[0];
    EXPECT_NEAR(price->rect.right(), page.FindAll("Mna")[0]->rect.right(), 1e-9);
    // A record without "T" in cbar loses the frame and background colours.
    EXPECT_EQ(page.FindAll("Mna")[1]->fill, QColor(Qt::white));
    EXPECT_EQ(page.FindAll("Mna")[1]->frame.colour, QColor(Qt::white));
    EXPECT_NE(page.FindAll("Mna")[0]->fill, QColor(Qt::white));
    const QStringList pdf = PdfPages();
    ASSERT_EQ(pdf.size(), 1);
    EXPECT_TRUE(pdf[0].contains("Młotek 500 g"));
    EXPECT_TRUE(pdf[0].contains("GW-1"));
}

}  // namespace
}  // namespace trovela::test
