// The settlement annex of a margin invoice: the invoice and its acquisition costs read from their
// rows, the preview prepared and written to PDF; the margin and its tax worked out by hand.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/MarginPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"

namespace trovela {
namespace {

std::string S(const QString& s) { return s.toStdString(); }
using test::TestUi;

// The fixture for the annex, which is shown without waiting and so needs no modal answer. Tests
// write an invoice with Invoice() and its costs with Cost(), call PrintMarginSettlement, and read
// the preview as PDF text. What would go to a printer is caught by a replaced print service, which
// counts copies and pages instead.
class MarginPrints : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "ewid"});
        if (HasFatalFailure()) return;
        TestUi().Reset();
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        // The preview outlives a single test, so a draft mark left by an earlier one is removed
        // here.
        p.UnsavedDraft.clear();
        // Stands in for the printer: copies add up over the whole test, while the page count is
        // that of the last print.
        p.Services.print = [this](const report::TPreparedReport& r, int copies) {
            printed_ += copies;
            printedPages_ = int(r.pages.size());
            return true;
        };
        InstallMarginPrints();
    }
    void TearDown() override {
        TFPreview& p = EnsureFPreview();
        // The annex leaves the window open, so it is hidden here for the next test to start from a
        // hidden one.
        p.hide();
        // The service captured this fixture, which is about to be destroyed, so the shared preview
        // must not keep it.
        p.Services.print = nullptr;
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Writes a margin invoice that already carries its results: Drozl holds the VAT rate as text,
    // KoszVM the acquisition cost and Przedp the tax. The margin is not stored; it is Wart less
    // KoszVM.
    void Invoice(const QString& id, const QString& nr, const QString& rate, double wart, double koszt,
                 double vat) {
        ASSERT_EQ(InsertRow("faktury", {{"ID", id}, {"Typ", QString("RMA")}, {"NrR", nr}, {"Drozl", rate},
                                        {"Wart", wart}, {"KoszVM", koszt}, {"Przedp", vat},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Writes one acquisition cost, tied to its invoice by IDzzs; passing "T" as the last argument
    // makes it a cancelled one.
    void Cost(const QString& ide, const QString& invoice, const QString& opis, const QString& fakt,
              const QString& data, double ce, const QString& anul = "N") {
        ASSERT_EQ(InsertRow("ewid", {{"IDe", ide}, {"IDzzs", invoice}, {"Opis", opis}, {"Fakt", fakt},
                                     {"Data", data}, {"Ce", ce}, {"Akt", QString("T")}, {"Anul", anul},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    QString Pdf() { return test::PreviewPdfText(dir_); }
    void ExpectInOrder(const QString& pdf, const QStringList& texts) {
        test::ExpectTextsInOrder(pdf, texts);
    }
    QTemporaryDir dir_;
    int printed_ = 0, printedPages_ = 0;
};

TEST_P(MarginPrints, AnnexPrintsCostsSalesPurchaseMarginAndTax) {
    // Sale 1 000,00 gross, costs 250,00 + 150,00 = 400,00: margin 600,00, its tax at 23 %
    // 600 × 23 / 123 = 112,195… → 112,20, as the invoice keeps it.
    Invoice("F1", "FM/7/2024", "23%", 1000.0, 400.0, 112.20);
    // E2 is inserted before E1 but expected after it in the print, so the insertion order must not
    // show through.
    Cost("E2", "F1", "Zakup od osoby prywatnej", "UK/2/2024", "20240212", 150.0);
    // The description and the invoice number contain text that looks like tags; both must come out
    // exactly as typed.
    Cost("E1", "F1", "Auto <b>używane</b>", "FV </fakt>1", "20240105", 250.0);
    // This cancelled cost and the next one, which belongs to invoice F2, must stay off the annex.
    // Counting either would also break the 400,00 of purchases.
    Cost("E3", "F1", "Koszt usunięty", "X/1", "20240101", 99.0, "T");
    Cost("E4", "F2", "Koszt innej faktury", "Y/1", "20240101", 77.0);
    // The second argument 1 asks for the preview; 0 prints at once, as a later test shows.
    PrintMarginSettlement("F1", 1);
    TFPreview& p = EnsureFPreview();
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());  // shown without waiting
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    EXPECT_EQ(S(p.DocumentNumber), "FM/7/2024");
    const QString pdf = Pdf();
    ExpectInOrder(pdf, {"Rozliczenie VAT Marża", "FM/7/2024", "Opis kosztu", "Faktura", "Z dnia",
                        "Auto <b>używane</b>", "FV </fakt>1", "20240105", "250,00", "Zakup od osoby prywatnej",
                        "UK/2/2024", "20240212", "150,00", "Wartość sprzedaży", "1 000,00", "Wartość nabycia",
                        "400,00", "Marża", "600,00", "Podatek VAT (23%)", "112,20"});
    EXPECT_FALSE(pdf.contains("Koszt usunięty"));
    EXPECT_FALSE(pdf.contains("innej faktury"));
    EXPECT_EQ(printed_, 0);
}

// These invoices have no cost rows at all, so the test also shows that the annex prints from the
// invoice's own figures, without a notice.
TEST_P(MarginPrints, MarginAndTaxByRateAndSign) {
    struct Case {
        const char* rate;
        double wart, koszt, vat;
        const char *ma, *va;
    };
    // In the loss case 300.00 − 350.50 = −50.50 and the invoice keeps a tax of −9.44, yet the
    // annex must show 0,00 while the margin stays negative.
    const Case cases[] = {
        {"8%", 540.0, 432.0, 8.0, "108,00", "8,00"},                // 108 × 8 / 108
        {"23%", 123.45, 0.0, 23.08, "123,45", "23,08"},             // no costs: 123,45 × 23 / 123
        {"ZW", 500.0, 200.0, 0.0, "300,00", "0,00"},                // exempt
        {"23%", 300.0, 350.5, -9.44, "-50,50", "0,00"},             // a loss carries no tax
        {"23%", 200.0, 200.0, 0.0, "0,00", "0,00"},                 // no margin
    };
    int n = 0;
    for (const Case& c : cases) {
        // The table keeps the earlier cases, so each gets its own id, M1, M2 and so on.
        const QString id = "M" + QString::number(++n);
        Invoice(id, "FM/" + QString::number(n), c.rate, c.wart, c.koszt, c.vat);
        PrintMarginSettlement(id, 1);
        const QString pdf = Pdf();
        SCOPED_TRACE(c.rate + std::string(" ") + c.ma);
        // The invoice number comes first in the expected texts, which proves that the pages are of
        // this case and not left from the one before.
        ExpectInOrder(pdf, {"FM/" + QString::number(n), "Marża", c.ma, QString("Podatek VAT (") + c.rate + ")", c.va});
        EnsureFPreview().hide();
    }
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
}

TEST_P(MarginPrints, PrintsAtOnceWithoutPreviewAndRefusesAMissingInvoice) {
    // Margin 100 − 50 = 50, and its tax 50 × 23 / 123 = 9.349, stored as 9.35.
    Invoice("F1", "FM/1/2024", "23%", 100.0, 50.0, 9.35);
    Cost("E1", "F1", "Koszt", "A/1", "20240101", 50.0);
    PrintMarginSettlement("F1", 0);
    TFPreview& p = EnsureFPreview();
    EXPECT_FALSE(p.isVisible());
    // One copy of one page reached the print service and the window stayed closed.
    EXPECT_EQ(printed_, 1);
    EXPECT_EQ(printedPages_, 1);
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));

    // An unknown invoice: the notice and nothing else, not the annex printed before.
    for (const QString& id : {QString("NIE-MA"), QString()}) {
        // Notices are emptied for each id, since the next check compares the whole list and not
        // just its last entry.
        TestUi().Reset();
        PrintMarginSettlement(id, 1);
        EXPECT_EQ(TestUi().notices, QStringList{"Nie znaleziono dokumentu"});
        EXPECT_FALSE(p.isVisible());
        PrintMarginSettlement(id, 0);
        // Still the single copy of F1 from above: a refused invoice must not send the pages still
        // held by the preview to the printer.
        EXPECT_EQ(printed_, 1);
    }

    // Without the builder the entry point tells the user so.
    TestUi().Reset();
    // The builder is a shared hook; taking it away here does not harm later tests, as SetUp
    // installs it again.
    PrintBuilders().marginSettlement = nullptr;
    PrintMarginSettlement("F1", 1);
    EXPECT_EQ(TestUi().notices, QStringList{NoPrintoutNotice("frxRozlVM")});
    EXPECT_FALSE(p.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, MarginPrints, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
