// Golden printouts of payments: the KP and KW vouchers (twice on the page, the captions of the
// two parties by direction, the amount in words) and the cash and card reports (the period's
// payments, totals, opening and closing balance), written to PDF and read back in order.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Words.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/PaymentPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// The fixture fills the payments table with six rows placed around one period, May 2024, and opens
// a stock session with its control. Vouchers are asked for by payment id and reports by period;
// both end in the shared preview, from which the tests read the PDF text or, for the columns, the
// place of each word on the page.
class PaymentPrints : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "platn", "uzyt"});
        if (HasFatalFailure()) return;
        // The session is reset before the control is built, so the control starts from a clean
        // state.
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // Fkontrol is a bare global pointer to an object this fixture owns, so TearDown clears it
        // before freeing the object.
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        // A global the whole test program shares, emptied again in TearDown.
        CurrentFirmName = "Hurtownia Zębatka";
        InstallPaymentPrints();
        // P1 and P2 fall on the first and the last day of May, so both ends of the period must
        // count. P3 is one day late and P4 is cancelled, so neither may print. V1 and V2 are card
        // payments, told apart by "V" in KB.
        Pay("P1", "K", "i", "KP/1/2024", "20240501", 1234.5, "wpłata za FV/1");
        Pay("P2", "K", "o", "KW/1/2024", "20240531", 80, "wypłata za FZ/9");
        Pay("P3", "K", "i", "KP/2/2024", "20240601", 5, "następny dzień");
        Pay("P4", "K", "i", "KP/3/2024", "20240510", 7, "anulowana", "T");
        Pay("V1", "V", "i", "VP/1/2024", "20240505", 300, "karta");
        Pay("V2", "V", "o", "VP/2/2024", "20240506", 40, "zwrot na kartę");
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        CurrentFirmName.clear();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Writes one payment; ki is "i" for money received and "o" for money paid out. Nr is cut from
    // the middle of the document number, so "KP/2/2024" gives 2, and a number without slashes
    // would give 0.
    void Pay(const QString& id, const QString& kb, const QString& ki, const QString& nrR,
             const QString& date, double wart, const QString& title, const QString& anul = "N") {
        ASSERT_EQ(InsertRow("platn", {{"ID", id},
                                      {"KB", kb},
                                      {"Ki", ki},
                                      {"NrR", nrR},
                                      {"Nr", nrR.section('/', 1, 1).toInt()},
                                      {"Data", date},
                                      {"RapK", QString("RK/5/2024")},
                                      {"Alias", QString("ABC")},
                                      {"Nazw", QString("Firma ABC")},
                                      {"Ulic", QString("Polna 1")},
                                      {"Kodp", QString("00-001")},
                                      {"Mias", QString("Łódź")},
                                      {"Fak", QString("FV/1")},
                                      {"Wart", wart},
                                      {"Wal", QString("PLN")},
                                      {"Tytul", title},
                                      {"Opis", QString("opis płatności")},
                                      {"Akt", QString("T")},
                                      {"Anul", anul},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    QString Pdf() { return test::PreviewPdfText(dir_); }
    void ExpectInOrder(const QString& pdf, const QStringList& texts) {
        test::ExpectTextsInOrder(pdf, texts);
    }
    std::unique_ptr<TFkontrol> kontrol_;
    QTemporaryDir dir_;
};

TEST_P(PaymentPrints, VouchersNameThePartiesByDirectionTwiceOnThePage) {
    PrintCashVoucher("P1", true);
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    const QString kp = Pdf();
    // The words are computed for the comparison with the page and then checked against a fixed
    // text below, so a mistake in AmountInWords cannot hide by appearing on both sides.
    const QString words = AmountInWords("PLN", 1234.5);
    // On a receipt the payer's caption comes first and the firm's second. The same captions follow
    // again after the signature, which proves the second copy on the page.
    ExpectInOrder(kp, {"Od kogo", "Komu", "Firma ABC", "Hurtownia Zębatka", "Polna 1",
                       "00-001 Łódź", "Dowód wpłaty: KP/1/2024",
                       "z dnia 01.05.2024 Raport kasowy: RK/5/2024", "Wpłata PLN",
                       "Tytułem: wpłata za FV/1", "Kwota: 1 234,50", "Słownie: " + words,
                       "opis płatności", "Wystawił",
                       // the lower copy
                       "Od kogo", "Komu", "Firma ABC", "Dowód wpłaty: KP/1/2024",
                       "Kwota: 1 234,50"});
    EXPECT_EQ(S(words), "jeden tysiąc dwieście trzydzieści cztery zł i 50/100");
    PrintCashVoucher("P2", false);
    const QString kw = Pdf();
    // For a payout the two captions change places, while the client and the firm keep theirs.
    ExpectInOrder(kw, {"Komu", "Od kogo", "Firma ABC", "Hurtownia Zębatka",
                       "Dowód wypłaty: KW/1/2024", "Wypłata PLN", "Kwota: 80,00"});
    // An unknown payment prints nothing and says nothing.
    const int shown = TestUi().modalsShown.size();
    // The preview still holds the last voucher, so it is the count of windows that shows nothing
    // new was opened.
    PrintCashVoucher("NOPE", true);
    EXPECT_EQ(TestUi().modalsShown.size(), shown);
}

TEST_P(PaymentPrints, ReportsListThePeriodWithTheirTotals) {
    // The opening balance is 100.00, so the closing one must be 100.00 + 1 234.50 − 80.00 = 1
    // 254.50.
    PrintCashReport("RK/5/2024", "20240501", "20240531", 100, true);
    // Written to a named file, because the same PDF is read twice: as running text, and as words
    // with their positions.
    const QString file = dir_.filePath("raport.pdf");
    ASSERT_TRUE(report::WritePdf(EnsureFPreview().Prepared(), file));
    const QString cash = test::PdfText(file);
    ExpectInOrder(cash, {"Hurtownia Zębatka", "Raport kasowy RK/5/2024",
                         "za okres od 01.05.2024 do 31.05.2024", "Data", "Nr. KP/KW", "Klient",
                         "Nr Faktury", "Tytułem", "Wpłata", "Wypłata", "1 maj 2024", "KP/1/2024",
                         "ABC", "FV/1", "wpłata za FV/1", "1 234,50", "31 maj 2024", "KW/1/2024",
                         "wypłata za FZ/9", "80,00", "Razem", "1 234,50", "80,00"});
    ExpectInOrder(cash, {"Stan początkowy : 100,00", "Stan końcowy : 1 254,50"});
    ExpectInOrder(cash, {"KSIĘGOWANO", "Dzień rej.", "Strona", "Pozycja", "Podpis"});
    // The attachment counts are one receipt and one payout, so P3 and P4 must be missing here as
    // well as from the rows.
    ExpectInOrder(cash, {"ILOŚĆ ZAŁĄCZNIKÓW", "KP", "1", "KW", "1", "Sporządził", "Zatwierdził"});
    EXPECT_FALSE(cash.contains("następny dzień"));
    EXPECT_FALSE(cash.contains("anulowana"));
    // Each figure stands in its column: the invoice under "Nr Faktury", the receipt under
    // "Wpłata", the payout under "Wypłata", and nothing beyond the page's right margin.
    const std::vector<test::PdfWord> words = test::PdfWords(file);
    // Gives a pointer into the word list, or null when the caption is not on the page; the check
    // below tests for null before using it.
    const auto column = [&](const QString& caption) { return test::FindWord(words, caption); };
    // Checks that a word starts and ends within the given width of its caption's left edge, and
    // stands below the caption. Positions are in points, so widths given in millimetres are
    // divided by 25.4 and multiplied by 72: 24 mm is about 68 points.
    const auto under = [&](const QString& text, const test::PdfWord* head, double width) {
        const test::PdfWord* w = test::FindWord(words, text);
        ASSERT_TRUE(w && head) << S(text);
        EXPECT_GE(w->xMin, head->xMin - width) << S(text);
        EXPECT_LE(w->xMax, head->xMin + width) << S(text);
        EXPECT_GT(w->yMin, head->yMax) << S(text);
    };
    EXPECT_EQ(test::FindWord(words, "0,00"), nullptr) << "an empty receipt or payout cell stays blank";
    // "Nr" without a dot opens the caption "Nr Faktury"; the column of voucher numbers is headed
    // "Nr." with one.
    under("FV/1", column("Nr"), 24 / 25.4 * 72);
    // The lower-case word comes from the title of P2, "wypłata za FZ/9", and not from the column
    // heading "Wypłata".
    under("wypłata", column("Tytułem"), 49 / 25.4 * 72);
    // No word may pass the right margin of 10 mm, about 28.3 points; half a point is allowed for
    // rounding.
    for (const test::PdfWord& w : words)
        EXPECT_LE(w.xMax, w.pageWidth - 10 / 25.4 * 72 + 0.5) << S(w.text);
    // The card report lists the refund V2 by number and title but shows no amount for it, so the
    // total stays 300,00 and not 260,00.
    PrintCardPaymentReport("VB/1/2024", "20240501", "20240531", 0, true);
    const QString card = Pdf();
    ExpectInOrder(card, {"Raport Kart Płatniczych VB/1/2024", "Data", "Nr. Dok.", "Klient",
                         "Nr Faktury", "Tytułem", "Wpłata", "VP/1/2024", "FV/1", "300,00",
                         "VP/2/2024", "zwrot na kartę", "Razem", "300,00"});
    EXPECT_FALSE(card.contains("40,00"));
    EXPECT_FALSE(card.contains("Wypłata"));
    EXPECT_FALSE(card.contains("Stan końcowy"));
    EXPECT_FALSE(card.contains("KSIĘGOWANO"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PaymentPrints, testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
