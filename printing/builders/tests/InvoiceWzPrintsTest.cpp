// Golden printout of an invoice's warehouse sheet: the invoice and its lines read from
// the schema's tables, prepared in the preview window and written to PDF, whose text must hold the
// expected texts in order, in each price mode.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Settings.h"
#include "core/Texts.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/InvoiceWzPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// The fixture gives each test fresh invoice and line tables, a preview that closes at once, and
// the builder under test. A test writes rows, calls PrintInvoiceStockSpecification, then reads
// back what the shared preview holds: the prepared pages as PDF text and the mail address. The
// windows and notices opened on the way are recorded by TestUi(), which is reset before each test.
class InvoiceWzPrints : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked about here before the tables are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "spec"});
        if (HasFatalFailure()) return;
        TestUi().Reset();
        // Answering 0 at once keeps the modal preview from waiting for a user; the prepared pages
        // stay in it for the test to read.
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        // The firm is set by hand and marked as loaded, since the two tables made here hold no
        // firm data.
        p.FirmLoaded = true;
        InstallInvoiceWzPrints();
    }
    void TearDown() override {
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Writes one VAT line of invoice F1. The gross price follows from the net one at 23%: 3.50 ×
    // 1.23 = 4.305, stored as 4.31, which mode 3 then prints.
    void Line(const QString& id, const QString& kod, const QString& nazw, double il, double cz, double cn,
              const Row& extra = {}) {
        Row r{{"ID", id},     {"IDf", QString("F1")}, {"IDwz", QString()},          {"Typ", QString("VAT")},
              {"Kod", kod},   {"Nazw", nazw},         {"il", il},                   {"Cz", cz},
              {"CN", cn},     {"CB", RoundTo(2, cn * 1.23)}, {"JM", QString("szt")}, {"NVat", QString("23%")},
              {"Mag", QString("1")}, {"TU", QString("T")}, {"Akt", QString("T")}, {"Anul", QString("N")},
              {"Wers", 0}};
        // A column named in extra replaces the default of that name, so the insert never lists a
        // column twice; other columns are appended.
        for (const auto& [c, v] : extra) {
            bool replaced = false;
            for (auto& [c0, v0] : r)
                if (c0 == c) v0 = v, replaced = true;
            if (!replaced) r << std::pair{c, v};
        }
        ASSERT_EQ(InsertRow("spec", r), 1) << S(LastExecError);
    }
    QTemporaryDir dir_;
};

// Of the six lines three must print, L1, L2 and L5, so the quantity total is 10 + 4 + 1 = 15 in
// every mode, while the value total changes with the price chosen.
TEST_P(InvoiceWzPrints, TheInvoicesGoodsPrintAtTheChosenPrices) {
    ASSERT_EQ(InsertRow("faktury", {{"ID", "F1"}, {"Typ", QString("VAT")}, {"NrR", QString("FV/12/2024")},
                                    {"DWy", QString("20240315")}, {"Nazw", QString("Klient Zębaty")},
                                    {"Ulic", QString("ul. Krótka 1")}, {"Kodp", QString("00-950")},
                                    {"Mias", QString("Warszawa")}, {"NB", QString("N")},
                                    {"OsWy", QString("Anna Nowak")}, {"Notk", QString("Uwaga do WZ")},
                                    {"Inf", MakeTag("biuro@klient.pl", "em")}, {"Akt", QString("T")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    Line("L1", "A1", "Śruba M6", 10, 2, 3.5, {{"Wa2", QString("R1")}});
    Line("L2", "B2", "Nakrętka", 4, 1, 2);
    Line("L3", "U1", "Montaż", 1, 0, 50, {{"TU", QString("U")}});         // a service: not issued
    Line("L4", "D4", "Usunięta", 3, 1, 9, {{"Anul", QString("T")}});      // removed from the invoice
    // This line names F1 in IDwz and has no IDf, so it must be found by the second link and print
    // like the others.
    Line("L5", "C3", "Podkładka", 1, 1, 1, {{"IDf", QString()}, {"IDwz", QString("F1")}});
    // The cancelled twin of L5 shows that the Anul mark also counts on lines found through IDwz.
    Line("L6", "E5", "Skreślona", 2, 1, 1, {{"IDf", QString()}, {"IDwz", QString("F1")}, {"Anul", QString("T")}});

    struct Case {
        int mode;
        QStringList texts, absent;
    };
    // (the PDF text may join "fi" into one glyph)
    const QString title = "magazynowa do faktury FV/12/2024";
    const QStringList common = {"Klient Zębaty", title, "Faktura : FV/12/2024"};
    // The totals by mode are 10×2 + 4×1 + 1×1 = 25.00 at purchase prices, 35 + 8 + 1 = 44.00 net
    // and 43.10 + 9.84 + 1.23 = 54.17 gross. Mode 4 shows both prices but values the lines gross.
    const Case cases[] = {
        {0, {"Ilość", "A1", "Śruba M6", "1[R1]", "10", "B2", "Nakrętka", "4", "C3", "Podkładka", "Razem", "15",
             "Uwaga do WZ", "magazynowa WZ jest integralną częścią faktury", "Anna Nowak",
             "Towar wydał(a)", "Towar odebrał(a)"},
         {"Cena", "Wartość", "3,50"}},
        {1, {"Cena zakupu", "Wartość", "Śruba M6", "2,00", "20,00", "Nakrętka", "1,00", "4,00", "Podkładka",
             "Razem", "15", "25,00"},
         {"Cena netto"}},
        {2, {"Cena netto", "Wartość", "Śruba M6", "3,50", "35,00", "Nakrętka", "2,00", "8,00", "Podkładka",
             "Razem", "15", "44,00"},
         {"Cena zakupu", "Cena brutto"}},
        {3, {"Cena brutto", "Wartość", "Śruba M6", "4,31", "43,10", "Nakrętka", "2,46", "9,84", "Podkładka",
             "1,23", "Razem", "15", "54,17"},
         {"Cena netto"}},
        {4, {"Cena netto", "Cena brutto", "Wartość", "Śruba M6", "3,50", "4,31", "43,10", "Nakrętka", "2,00",
             "2,46", "9,84", "Razem", "15", "54,17"},
         {"Cena zakupu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Emptied for each mode, so the first window recorded below belongs to this print and not
        // to the one before.
        TestUi().modalsShown.clear();
        PrintInvoiceStockSpecification("F1", c.mode);
        EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
        const QString pdf = test::PreviewPdfText(dir_);
        test::ExpectTextsInOrder(pdf, common + c.texts);
        for (const QString& t : c.absent + QStringList{"Montaż", "Usunięta", "Skreślona"})
            EXPECT_FALSE(pdf.contains(t)) << S(t);
    }
    // The address is taken from the em tag inside the invoice's Inf column.
    EXPECT_EQ(S(EnsureFPreview().MailAddress), "biuro@klient.pl");
}

// With no row for the id the print ends silently: neither the window nor a notice.
TEST_P(InvoiceWzPrints, AMissingInvoicePrintsNothing) {
    PrintInvoiceStockSpecification("NIE-MA", 2);
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_TRUE(TestUi().notices.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, InvoiceWzPrints, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
