// The correction note printout: a stored note read by its ID, the preview prepared and written
// to PDF, its texts read back in the order of the page.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/CorrectionNotePrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"

namespace trovela {
namespace {

// Turns a QString into a std::string, which gtest prints as readable text when a check fails.
std::string S(const QString& s) { return s.toStdString(); }
using test::TestUi;

// Stores notes in a fresh table and prints them through the shared preview window, whose prepared
// pages are then read back as PDF text.
class CorrectionNotePrints : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"dok"});
        if (HasFatalFailure()) return;
        TestUi().Reset();
        // Closes the modal preview at once; its pages stay prepared, and the test writes them to
        // PDF afterwards.
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        // The print language is a global that another test may have changed, and the expected
        // texts are in Polish.
        PrintLanguage = 0;
        InstallCorrectionNotePrints();
    }
    void TearDown() override {
        EnsureFPreview().hide();
        Settings().Clear();
        EngineTest::TearDown();
    }
    QTemporaryDir dir_;
};

TEST_P(CorrectionNotePrints, StoredNotePrintsIssuerAddresseeInvoiceAndBothTexts) {
    // One column holds four texts under tags: WYST and NAB print as the seller and the buyer, BYLO
    // as the corrected wording and JEST as the right one.
    const QString notk = MakeTag("Hurtownia Zębatka Sp. z o.o.", "WYST") +
                         MakeTag("Firma ABC", "NAB") +
                         MakeTag("Nazwa towaru: Śruba M6", "BYLO") +
                         MakeTag("Nazwa towaru: Śruba M8", "JEST");
    // The note has two dates: Dwy, 20240315, prints as its own issue date 15.03.2024, and DWyK,
    // 20240301, as the invoice's 01.03.2024. The apostrophe in Nazw2 must come through storing and
    // printing unchanged.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z1")}, {"Typ", QString("NOK")},
                                {"NrR", QString("NKO/3/2024")}, {"Rej", QString("NKO")},
                                {"Nr", 3}, {"Rok", QString("2024")}, {"Mc", QString("03")},
                                {"Dwy", QString("20240315")}, {"NrK", QString("FV/12/2024")},
                                {"DWyK", QString("20240301")}, {"IDk", QString("K1")},
                                {"Alias", QString("ABC")}, {"Nazw", QString("Firma ABC")},
                                {"Nazw2", QString("Sklep u O'Briena")},
                                {"Ulic", QString("ul. Polna 1")}, {"KodP", QString("90-001")},
                                {"Mias", QString("Łódź")}, {"NIP", QString("725-11-22-333")},
                                {"Notk", notk}, {"Anul", QString("N")}}),
              1)
        << S(LastExecError);
    PrintCorrectionNote("Z1");
    ASSERT_TRUE(TestUi().modalsShown.contains("TFPreview"));
    EXPECT_EQ(PrintKind, "NOTA");
    EXPECT_EQ(EnsureFPreview().DocumentWord, "Nota korygujaca");
    const QString text = test::PreviewPdfText(dir_);
    // Repeated texts are meant: "Firma ABC" stands once as the addressee and once as the buyer
    // from the tag, and "Imię i Nazwisko" once under each signature.
    test::ExpectTextsInOrder(
        text, {"data wystawienia :", "15.03.2024", "Nota Korygująca", "NKO/3/2024", "ORYGINAŁ",
               "Wystawca Noty", "Odbiorca Noty", "Hurtownia Zębatka", "Firma ABC",
               "Sklep u O'Briena", "ul. Polna 1", "725-11-22-333",
               "Nota dotyczy Faktury VAT / korygującej VAT nr.", "FV/12/2024", "z dnia",
               "01.03.2024", "Hurtownia Zębatka Sp. z o.o.", "wystawiona przez (Sprzedawca)",
               "Firma ABC", "Nabywca", "Treść korygowana", "Nazwa towaru: Śruba M6",
               "Treść prawidłowa", "Nazwa towaru: Śruba M8", "Zgadzam się z treścią noty",
               "Potwierdzam treść noty", "Imię i Nazwisko", "Imię i Nazwisko",
               "Prosimy o odesłanie potwierdzonej kopii", "Strona 1 z 1"});

    // A note no longer there opens nothing and says nothing.
    TestUi().Reset();
    // The handler is set again after the Reset, so that a preview opened by mistake would close
    // and be reported by the check instead of waiting.
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    PrintCorrectionNote("Z-none");
    EXPECT_FALSE(TestUi().modalsShown.contains("TFPreview"));
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join(" | "));

    // A failing read says why and opens nothing.
    ASSERT_EQ(ExecSql("DROP TABLE " + Tab("dok")), 1) << S(LastExecError);
    // Z1 printed above, so only the dropped table can stop it now. Unlike a missing note, which
    // stays silent, a failed read must give exactly one notice.
    PrintCorrectionNote("Z1");
    EXPECT_FALSE(TestUi().modalsShown.contains("TFPreview"));
    EXPECT_EQ(TestUi().notices.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, CorrectionNotePrints, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
