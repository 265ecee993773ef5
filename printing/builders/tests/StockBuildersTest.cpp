// The stock sheet and price list printouts: their records by price kind and options, and the
// text of the printed PDF.
#include <QProcess>
#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/StockBuilders.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"

namespace trovela {
namespace {

// Checks the stock sheet, price list and consignment sheet at two levels: the tagged records and
// sums that the builders return, and the text of the PDF saved from the preview. The fixture
// stores three goods whose stock, opening balance, prices and tax rate are picked so that each
// price kind gives a different figure. Printing goes through one shared preview window, so a
// document has to be printed before it is saved, and the scripted file name has to be queued
// before the save.
std::string S(const QString& s) { return s.toStdString(); }

// Needs the pdftotext program on the path. If it can't start, the result is an empty string, so
// the text checks that follow fail instead of hanging; the wait ends after 30 seconds at the
// latest.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class StockBuildersTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"towary", "cenniki"});
        Goods("G1", "A1", "Śruba", 10, 0, 2, 0, 10, 12.3, "23%");
        Goods("G2", "B1", "Nakrętka", 0, 5, 10, 0, 20, 21.6, "8%");
        Goods("G3", "C1", "Podkładka", -2, -1, 1, 1.23, 5, 6.15, "23");
        InstallStockBuilders();
        TFPreview& p = EnsureFPreview();
        // The firm is filled in by hand because the printed sheet is later searched for this name.
        p.Firm.Nazw = "Hurtownia Zębatka";
        p.FirmLoaded = true;
    }
    // CzBO is 3 for every item and CN2 is twice cn1, which the expected sums rely on. The numeric
    // Vat is derived from the text rate, so only 8 and 23 are supported here.
    void Goods(const QString& id, const QString& kod, const QString& nazw, double stan, double bo,
               double cz, double czb, double cn1, double cb1, const QString& nvat) {
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", kod}, {"Nazw", nazw}, {"STAN", stan}, {"BO", bo},
                                       {"CzBO", 3.0}, {"Cz", cz}, {"CzB", czb}, {"CN1", cn1}, {"CB1", cb1},
                                       {"CN2", cn1 * 2}, {"Vat", nvat.startsWith("8") ? 8.0 : 23.0},
                                       {"NVat", nvat}, {"JM", "szt"}, {"TU", "T"}, {"Anul", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Ordering by Kod fixes the record indexes: 0 is G1, 1 is G2 and 2 is G3.
    const QString all = "SELECT * FROM firmatowary WHERE Anul <> 'T' ORDER BY Kod";
};

TEST_P(StockBuildersTest, StockSheetRecordsByKind) {
    StockSheetData d = BuildStockSheet(all, {}, "o", "");
    ASSERT_EQ(d.records.size(), 1);  // only the opening balance above 0
    EXPECT_EQ(GetTagValue(d.records[0], "kod"), "B1");
    // 0 + 5 - 1 = 4, and at the opening price of 3 that makes 12,00, although G3 has no record of
    // its own.
    EXPECT_EQ(GetTagValue(d.summary, "sumi"), "4");  // the negative one still counts
    EXPECT_EQ(GetTagValue(d.summary, "sumawc"), "12,00");
    EXPECT_EQ(GetTagValue(d.summary, "data"), "Bilans otwarcia");
    d = BuildStockSheet(all, {}, "c", "");
    // G1 has no stored gross price, so 2 * 1.23 = 2,46 is computed; G3 keeps its stored 1,23.
    EXPECT_EQ(GetTagValue(d.records[0], "cena"), "2,46");  // gross from net at 23 %
    EXPECT_EQ(GetTagValue(d.records[2], "cena"), "1,23");
    // The percent sign is dropped, so "23%" and "23" print alike.
    EXPECT_EQ(GetTagValue(d.records[0], "nvat"), "23");
    EXPECT_EQ(GetTagValue(d.records[2], "nvat"), "23");
    EXPECT_TRUE(GetTagValue(d.summary, "data").startsWith("na dzień "));
    d = BuildStockSheet(all, {}, "n", "");
    // Stock times the net sale price: 10 * 10 from CN1, and below 10 * 20 from CN2 when price "2"
    // is asked for.
    EXPECT_EQ(GetTagValue(d.records[0], "wart"), "100,00");
    EXPECT_EQ(GetTagValue(d.summary, "mce"), "cena sprzedaży netto");
    d = BuildStockSheet(all, {}, "n", "2");
    EXPECT_EQ(GetTagValue(d.records[0], "wart"), "200,00");
}

TEST_P(StockBuildersTest, PrintedStockSheetAndPriceList) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "printed once";
    QTemporaryDir dir;
    auto& ui = test::TestUi();
    // The scripted answer closes the modal preview at once; the document stays loaded in it, ready
    // for the save.
    ui.modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    PrintStockSheet(all, {}, "z", "1", 1);
    TFPreview& p = EnsureFPreview();
    ui.fileAnswers.push_back(dir.filePath("kartoteka.pdf"));
    p.ZapiszdoplikuPDFClick();
    const QString sheet = PdfText(dir.filePath("kartoteka.pdf"));
    EXPECT_TRUE(sheet.contains("Kartoteka towarów")) << S(sheet);
    EXPECT_TRUE(sheet.contains("Cena zakupu"));
    EXPECT_TRUE(sheet.contains("Śruba"));
    EXPECT_TRUE(sheet.contains("Hurtownia Zębatka"));
    EXPECT_TRUE(sheet.contains("Razem"));

    // a price list: items by name, the second price column only; an item without it is left out
    for (const auto& [id, doid, kod, nazw, c1, c2] :
         std::vector<std::tuple<QString, QString, QString, QString, double, double>>{
             {"H", "x", "Cennik hurtowy", "dla stałych klientów", 0, 0},
             {"L1", "H", "Z9", "Alfa", 1, 2},
             {"L2", "H", "A1", "Omega", 3, 0},
             {"L3", "H", "B1", "Beta", 0, 5}})
        ASSERT_EQ(InsertRow("cenniki", {{"id", id}, {"doid", doid}, {"Kod", kod}, {"nazw", nazw}, {"nr", 1},
                                        {"NB", "N"}, {"c1", c1}, {"c2", c2}, {"c3", 0.0}, {"jm", "szt"},
                                        {"Opis", "opis " + kod}, {"anul", "N"}, {"wers", 0}}),
                  1);
    // Omega has c2 = 0 and drops out, leaving Alfa and Beta in name order although their codes run
    // Z9, B1.
    const QStringList recs = BuildPriceListRecords("H", "<C1>N</C1><C2>T</C2><C3>N</C3><P>TTTNTTNN</P>");
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(GetTagValue(recs[0], "nazw"), "Alfa");
    EXPECT_EQ(GetTagValue(recs[1], "cb2"), "5,00");
    // With no column chosen the list falls back to the first: Alfa and Omega have a price there,
    // Beta has 0.
    EXPECT_EQ(BuildPriceListRecords("H", "<C1>N</C1><C2>N</C2><C3>N</C3>").size(), 2);  // column 1
    // The description is joined to the name by a carriage return, within the same field.
    EXPECT_EQ(GetTagValue(BuildPriceListRecords("H", "<C1>T</C1><OPI>T</OPI>")[0], "nazw"), "Alfa\ropis Z9");
    PrintPriceList("H", "<C1>T</C1><C2>T</C2><C3>N</C3><P>TTTNTTNN</P>");
    ui.fileAnswers.push_back(dir.filePath("cennik.pdf"));
    p.ZapiszdoplikuPDFClick();
    const QString list = PdfText(dir.filePath("cennik.pdf"));
    EXPECT_TRUE(list.contains("Cennik hurtowy")) << S(list);
    EXPECT_TRUE(list.contains("ceny netto"));
    EXPECT_TRUE(list.contains("dla stałych klientów"));
    EXPECT_LT(list.indexOf("Alfa"), list.indexOf("Omega"));

    // the consigned goods: contract, dates and both values
    ASSERT_EQ(UpdateRowById("towary", {{"Kat", "UK/5"}, {"Dw", "20260301"}, {"RoCN", "20260601"}}, "G1"), 1);
    const ConsignmentSheetData k = BuildConsignmentStockSheet(all, {});
    // Goods without a contract are listed too; only G1 has one.
    ASSERT_EQ(k.records.size(), 3);
    EXPECT_EQ(GetTagValue(k.records[0], "uk"), "UK/5");
    EXPECT_EQ(GetTagValue(k.records[0], "wn"), "0,00");
    // Stock 10 at the gross sale price of 12.30. The quantity below is 10 + 0 - 2 = 8, so negative
    // stock lowers the total.
    EXPECT_EQ(GetTagValue(k.records[0], "ws"), "123,00");
    EXPECT_DOUBLE_EQ(k.quantity, 8);
    PrintConsignmentStockSheet(all, {});
    ui.fileAnswers.push_back(dir.filePath("komis.pdf"));
    p.ZapiszdoplikuPDFClick();
    const QString kom = PdfText(dir.filePath("komis.pdf"));
    EXPECT_TRUE(kom.contains("Kartoteka towarów w komisie")) << S(kom);
    EXPECT_TRUE(kom.contains("UK/5"));
    p.hide();
}

INSTANTIATE_TEST_SUITE_P(Engines, StockBuildersTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
