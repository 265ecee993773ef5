// Golden printouts of a stocktaking: the count sheet padded to 30 numbered positions and the
// report kinds with their surpluses, shortages and totals, read from the rows, prepared in the
// preview window and written to PDF, whose text must hold the expected texts in order.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/StocktakingPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture and tests for the printed sheet and reports of one stocktaking. SetUp creates the
// tables, a session object, a preview that closes at once and a header row "H"; each test then
// adds lines under that header, calls a print function and reads the result back as PDF text. The
// print calls return nothing that is checked, so Pdf() must follow the print it is meant to
// examine.
class StocktakingPrints : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked here before the tables are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "inwent", "towary", "uzyt"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        // Answers the modal preview with 0 straight away, so a print call returns without waiting
        // for a user.
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        InstallStocktakingPrints();
        // The header is the row whose ID equals its DoID, on sheet 0 at position 0; the lines
        // carry the same DoID but IDs of their own.
        ASSERT_EQ(InsertRow("inwent", {{"ID", QString("H")}, {"DoID", QString("H")}, {"Ark", 0}, {"Poz", 0},
                                       {"Kod", QString("RO")}, {"Data", QString("20241231")}, {"Mag", QString("1")},
                                       {"Nazw", QString("Roczna")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    void TearDown() override {
        // The global only borrows the object that kontrol_ owns, so it is cleared before the
        // object is destroyed.
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // ka is the book quantity, sp the counted one and ce the price. The ID is built from sheet and
    // position (1 and 2 give "L1.2"), so a test must not repeat a pair.
    void Line(int ark, int poz, const QString& kod, const QString& nazw, double ka, double sp, double ce) {
        ASSERT_EQ(InsertRow("inwent", {{"ID", QString("L%1.%2").arg(ark).arg(poz)}, {"DoID", QString("H")}, {"Ark", ark},
                                       {"Poz", poz}, {"Kod", kod}, {"Nazw", nazw}, {"JM", QString("szt")}, {"Ka", ka},
                                       {"Sp", sp}, {"Ce", ce}, {"Mag", QString("1")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    QString Pdf() { return test::PreviewPdfText(dir_); }
    std::unique_ptr<TFkontrol> kontrol_;
    QTemporaryDir dir_;
};

TEST_P(StocktakingPrints, SheetPrintsItsPositionsThenNumberedBlankRowsToThirty) {
    // The tags in the names must come out in the PDF as literal text, not as bold type.
    for (int i = 1; i <= 12; ++i) Line(1, i, QString("K%1").arg(i, 2, 10, QChar('0')), QString("Towar <b>%1</b>").arg(i), 1, 0, 2);
    Line(2, 1, "INNY", "Na drugim arkuszu", 1, 0, 2);
    PrintStocktakingSheet("H", "1", "1", true);
    const QString pdf = Pdf();
    test::ExpectTextsInOrder(pdf, {"Arkusz spisu z natury", "Arkusz nr 1", "Magazyn: 1", "Poz.", "Kod towaru",
                                   "Nazwa towaru", "Ilość spisana", "1", "K01", "Towar <b>1</b>", "12", "K12",
                                   "13", "29", "30", "Komisja spisowa"});
    EXPECT_FALSE(pdf.contains("INNY"));
    // 35 positions print 35 rows, no padding; an empty ID 30 blank rows.
    EXPECT_EQ(StocktakingSheetRecords("", "").size(), 30);
    // Positions go on from 13, which keeps the IDs distinct from the twelve lines above and brings
    // sheet 1 to 35.
    for (int i = 13; i <= 35; ++i) Line(1, i, QString("K%1").arg(i), "T", 1, 0, 2);
    EXPECT_EQ(StocktakingSheetRecords("H", "1").size(), 35);
}

TEST_P(StocktakingPrints, ReportsListTheirKindsWithSurplusesShortagesAndTotals) {
    Line(1, 1, "NAD", "Nadwyżka", 2, 3.5, 10);   // surplus 1.5
    Line(1, 2, "NIE", "Niedobór", 5, 0, 3.5);    // shortage 5, not counted
    Line(1, 3, "ZER", "Zerowy spisany", 0, 1, 1);  // counted with no book stock
    Line(1, 4, "ZGO", "Zgodny", 0, 0, 1);
    struct Case {
        const char* code;
        const char* caption;
        QStringList shown, hidden;
    };
    // ZER has no book stock but a count of 1, so it passes "DRD" as well as the surplus and
    // counted kinds. ZGO is zero on both sides and appears only in the full list.
    const QList<Case> cases{
        {"DRW", "Wszystkie pozycje", {"NAD", "NIE", "ZER", "ZGO"}, {}},
        {"DRD", "Tylko ze stanem > 0", {"NAD", "NIE", "ZER"}, {"ZGO"}},
        {"DRN", "Tylko niezgodne pozycje", {"NAD", "NIE", "ZER"}, {"ZGO"}},
        {"DRNA", "Tylko nadwyżki", {"NAD", "ZER"}, {"NIE", "ZGO"}},
        {"DRNI", "Tylko niedobory", {"NIE"}, {"NAD", "ZER", "ZGO"}},
        {"DRDS", "Tylko spisane > 0", {"NAD", "ZER"}, {"NIE", "ZGO"}},
        {"DRSS", "Stany spisane", {"NAD", "ZER"}, {"NIE", "ZGO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PrintStocktakingReport("H", "1", "31 gru 2024", c.code, c.caption, true, true);
        const QString pdf = Pdf();
        test::ExpectTextsInOrder(pdf, QStringList{"Inwentaryzacja z dnia 31 gru 2024", c.caption} + c.shown);
        // The trailing space makes the match a code standing at the end of a word, not capitals
        // that begin a longer one.
        for (const QString& h : c.hidden) EXPECT_FALSE(pdf.contains(h + " ")) << S(h) << "\n" << S(pdf);
    }
    // The totals add all four lines: book 2 + 5 = 7, counted 3.5 + 1 = 4.5, surplus 1.5 + 1 = 2.5.
    // In value, ZER adds 1.00 to both the counted 36.00 and the surplus 16.00.
    PrintStocktakingReport("H", "1", "31 gru 2024", "DRW", "Wszystkie pozycje", true, true);
    // NAD: book 2 (20,00), counted 3,5 (35,00), surplus 1,5 (15,00); NIE: shortage 5 (17,50);
    // totals with two decimals even for whole quantities.
    test::ExpectTextsInOrder(Pdf(), {"Stan księgowy", "Stan spisany", "Nadwyżka", "Niedobór", "NAD", "10,00", "2",
                                     "3,5", "1,5", "0", "20,00", "35,00", "15,00", "0,00", "NIE", "5", "0", "0",
                                     "5", "17,50", "Razem", "7,00", "4,50", "2,50", "5,00", "37,50", "36,00",
                                     "16,00", "17,50"});
    // The list of counted stock is valued, with the VAT labels, and no surplus or shortage columns.
    PrintStocktakingReport("H", "1", "31 gru 2024", "DRSS", "Stany spisane", false, true);
    const QString drss = Pdf();
    test::ExpectTextsInOrder(drss, {"Stany spisane", "Stan spisany", "Wartość", "VAT", "NAD", "3,5", "35,00", "23%"});
    EXPECT_FALSE(drss.contains("Niedobór"));
    // Notices were last reset in SetUp, so this covers every print of the test.
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StocktakingPrints, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
