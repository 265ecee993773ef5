// Golden printouts of receivables, written to PDF and read back in order: both parts of a saved
// compensation notice, a payment demand with and without interest, an interest note, and a
// stored demand printed again in its own currency.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Texts.h"
#include "printing/builders/ReceivablePrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "receivables/Compensation.h"
#include "receivables/Demands.h"
#include "receivables/tests/ReceivablesTestBase.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture for the printout tests. Each test stores rows, prints through the one shared TFPreview,
// then compares texts read from its PDF. The temporary folder belongs to the test object, so what
// is written there goes away with the test.
class ReceivablePrints : public test::ReceivablesDbTest {
  protected:
    void SetUp() override {
        ReceivablesDbTest::SetUp();
        // An early return inside the base SetUp does not stop this one, so its outcome is asked
        // again before clients and rates are inserted.
        if (IsSkipped() || HasFatalFailure()) return;
        // Answers the modal preview at once with 0, so a print call comes back to the test with no
        // user present. It is set after the base SetUp because that one resets the scripted UI.
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        // The firm's data is set by hand together with its loaded mark, as the fixture stores no
        // firm row.
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        PrintLanguage = 0;
        InstallReceivablePrints();
        AddClient("K1", "ABC");
        // 36.5 percent a year is 0.1 percent a day, so the expected interest is amount x days /
        // 1000. The rate starts before the due dates used below, so one rate covers each delay.
        AddRate("ODUS", "20230101", 36.5);
    }
    // Gives the text of the latest print only, so read it before printing again and keep a copy if
    // it is needed for several checks.
    QString Pdf() { return test::PreviewPdfText(dir_); }
    QTemporaryDir dir_;
};

// Offsets 1500 of sales against 1500 of purchases, saves that, then prints both parts by the saved
// ID, so the texts come from the stored compensation and not from the entry.
TEST_P(ReceivablePrints, CompensationNoticeInBothParts) {
    AddSale({.id = "S1", .nrR = "FV/1/2024", .wart = 1500, .dwy = "20240105"});
    AddPurchase({.id = "Z1", .nrR = "ZA/1", .wart = 1500, .dwy = "20240107"});
    CompensationEntry e;
    e.rej = "MP";
    e.nr = 3;
    e.date = "20240315";
    e.clientId = "K1";
    e.alias = "ABC";
    e.name = "Firma ABC";
    e.street = "Polna 1";
    e.city = "Łódź";
    e.postCode = "00-001";
    // Must run before the amounts are set: it fills the two grids whose first rows are indexed
    // below.
    ASSERT_TRUE(LoadCompensationDocuments("ABC", true, true, {}, &e.grids));
    // The amount to offset is text, formatted as the editor's cells are. Both sides get the same
    // 1500.
    e.grids.receivables[0].amount = FormatAmount(1500);
    e.grids.payables[0].amount = FormatAmount(1500);
    const CompensationResult r = SaveCompensation(e);
    ASSERT_TRUE(r.ok) << S(r.error);
    PrintCompensation(r.id, "A", true);
    ASSERT_TRUE(TestUi().modalsShown.contains("TFPreview"));
    // MP/3/2024 joins the register, the number and the year of the date. F-ZA/1 is the purchase's
    // Fak, which AddDoc makes from "F-" and its number; the sale appears under its own number.
    test::ExpectTextsInOrder(Pdf(), {"(odcinek A)", "MP/3/2024", "15.03.2024",
                                     "Nadawca", "Odbiorca", "Hurtownia", "Firma ABC",
                                     "Informujemy o dokonaniu kompensaty", "15.03.2024",
                                     "FV/1/2024", "05.01.2024", "1500", "F-ZA/1", "07.01.2024",
                                     "1500", "1 500,00", "tysiąc pięćset", "Prosimy o zaksięgowanie"});
    PrintCompensation(r.id, "a", true);  // any other part is B
    const QString b = Pdf();
    // The parties change places: part A names Hurtownia as sender and Firma ABC as recipient, part
    // B the reverse.
    test::ExpectTextsInOrder(b, {"(odcinek B)", "Nadawca", "Odbiorca", "Firma ABC",
                                 "Hurtownia", "Potwierdzamy o dokonaniu kompensaty"});
    EXPECT_FALSE(b.contains("Prosimy o zaksięgowanie"));
}

// Prints demands straight from an unsaved entry, then an interest note twice: from the entry and
// from its stored rows.
TEST_P(ReceivablePrints, DemandAndInterestNoteLetters) {
    // 1000 less the 400 paid leaves 600. From 15 December to 14 January there are 16 + 14 = 30
    // days, so the total with interest is 600 + 18 = 618.00.
    AddSale({.id = "D1", .nrR = "FV/7/2023", .wart = 1000, .zap = 400, .dwy = "20231201",
             .tpl = "20231215"});
    LetterEntry e;
    e.nr = 5;
    e.date = "20240114";
    // The grade picks the letter's title and wording: 0 gives the reminder, 2 further down the
    // final demand.
    e.grade = 0;
    e.showInterest = true;
    e.bankName = "Bank Polski";
    e.bankAccount = "11 2222 3333";
    ASSERT_TRUE(FindLetterClient("ABC", &e.client));
    // A fixed day keeps the count of days late independent of the clock.
    const QDate today(2024, 1, 14);
    ASSERT_TRUE(LoadDemandDocuments("ABC", "ODUS", LoadInterestRateCache(), today, &e.docs));
    ASSERT_EQ(e.docs.size(), 1);  // 600.00 for 30 days: 18.00
    LetterRecords rec = LetterPrintRecords(e);
    PrintPaymentDemand(rec.lines, rec.header, true);
    test::ExpectTextsInOrder(Pdf(), {"Hurtownia", "Przypomnienie o płatnościach", "Nr 5/2024",
                                     "Przypominamy", "Firma ABC", "O zapłacie następujących faktur",
                                     "FV/7/2023", "30", "1 000,00", "600,00", "18,00",
                                     "na łączną kwotę:", "600,00 PLN", "Odsetki:", "18,00",
                                     "Razem", "618,00", "Informujemy, że w przypadku",
                                     "Prosimy o przekazanie", "Bank Polski", "11 2222 3333"});
    // The loaded documents are kept and still carry their interest; only the grade and the
    // interest switch change, so the records have to be built again.
    e.grade = 2;
    e.showInterest = false;
    rec = LetterPrintRecords(e);
    PrintPaymentDemand(rec.lines, rec.header, true);
    const QString final = Pdf();
    test::ExpectTextsInOrder(final, {"Wezwanie ostateczne", "Wzywamy", "600,00 PLN"});
    EXPECT_FALSE(final.contains("Razem"));
    // This also rules out the total with interest, because "618,00" contains "18,00".
    EXPECT_FALSE(final.contains("18,00"));
    // The note of a document paid late.
    AddSale({.id = "N1", .nrR = "FV/8/2023", .wart = 365, .zap = 365, .dwy = "20231201",
             .tpl = "20231210", .dpl = "20240109"});
    LetterEntry n;
    n.note = true;
    n.nr = 2;
    n.date = "20240114";
    ASSERT_TRUE(FindLetterClient("ABC", &n.client));
    // Only the document paid in full but late is taken; D1, still partly unpaid, stays out.
    // Interest stops at the payment: 10 December to 9 January is 21 + 9 = 30 days, while counting
    // to today would give 35.
    ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUS", true, LoadInterestRateCache(), today, &n.docs));
    ASSERT_EQ(n.docs.size(), 1);  // 365.00 for 30 days: 10.95
    // Saving gives the ID by which the same note is read back at the end.
    const LetterResult saved = SaveLetter(n);
    ASSERT_TRUE(saved.ok);
    rec = LetterPrintRecords(n);
    PrintInterestNote(rec.lines, rec.header, true);
    // No stored texts: the note's own.
    test::ExpectTextsInOrder(Pdf(), {"Nota odsetkowa", "Nr 2/2024", "FV/8/2023", "30", "365,00",
                                     "0,00", "10,95", "na łączną kwotę:", "0,00",
                                     "wyliczone odsetki:", "10,95", "Prosimy o przekazanie",
                                     "skierujemy sprawę"});
    // Printed again from the list: the stored rows, the note's own texts.
    QString notice;
    // Overwrites the records built from the entry, so the last print shows stored data. The mail
    // address is not wanted here and null is passed for it.
    ASSERT_TRUE(StoredLetterRecords(saved.id, true, &rec, nullptr, &notice));
    PrintInterestNote(rec.lines, rec.header, true);
    test::ExpectTextsInOrder(Pdf(), {"Nota odsetkowa", "Nr 2/2024", "FV/8/2023", "10,95",
                                     "Prosimy o przekazanie"});
}

TEST_P(ReceivablePrints, StoredDemandPrintsInItsOwnCurrency) {
    AddSale({.id = "E1", .nrR = "FV/E/1", .wart = 250, .dwy = "20231201", .tpl = "20231215",
             .wal = "EUR"});
    LetterEntry e;
    e.nr = 1;
    e.date = "20240114";
    ASSERT_TRUE(FindLetterClient("ABC", &e.client));
    ASSERT_TRUE(LoadDemandDocuments("ABC", "ODUS", LoadInterestRateCache(), QDate(2024, 1, 14),
                                    &e.docs));
    const LetterResult saved = SaveLetter(e);
    ASSERT_TRUE(saved.ok);
    LetterRecords rec;
    QString mail, notice;
    ASSERT_TRUE(StoredLetterRecords(saved.id, false, &rec, &mail, &notice));
    // AddClient builds the address from the alias in lower case.
    EXPECT_EQ(mail, "abc@example.pl");
    PrintPaymentDemand(rec.lines, rec.header, true);
    const QString text = Pdf();
    test::ExpectTextsInOrder(text, {"Wezwanie do zapłaty", "FV/E/1", "250,00", "250,00 EUR"});
    // PLN is the default currency of AddSale, so its absence shows that the total follows the
    // document's EUR.
    EXPECT_FALSE(text.contains("PLN"));
}

// Covers two printouts that need tables beyond those of the base fixture: a month of the tax
// ledger and an accounting note.
TEST_P(ReceivablePrints, TaxLedgerMonthAndAccountingNote) {
    test::CreateFirmTestTables({"ewid", "dok"});
    if (HasFatalFailure()) return;
    auto entry = [&](const QString& id, const QString& data, int ik, const QString& s1,
                     const QString& s5, const QString& anul = "N") {
        // Str6 is rounded per row before it is summed: 10.004 becomes 10.00, twice makes 20.00,
        // while the raw sum 20.008 would print as 20,01. Row A thus shows 300 + 10 = 310,00. The
        // name and address inside the tags of Opis print as separate texts.
        ASSERT_EQ(InsertRow("ewid", {{"ID", id}, {"IDe", id}, {"Ro", "KPIR"}, {"Data", data}, {"ik", ik},
                                     {"Fakt", "FV/" + id}, {"Opis", "<N>Kontrahent " + id +
                                                                       "</N><A>Polna " + id + "</A>"},
                                     {"Co", "sprzedaż " + id}, {"Str1", s1}, {"Str2", "0"},
                                     {"Str5", s5}, {"Str6", "10.004"}, {"Okaz", "uw"},
                                     {"Anul", anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    // B goes in before A, yet A must print first. The month's income is 1000.50 + 200 = 1200.50,
    // which leaves out the 5 of the cancelled row and the 7 of April.
    entry("B", "20240312", 2, "200", "0");
    entry("A", "20240305", 1, "1000.50", "300");
    entry("C", "20240320", 3, "5", "0", "T");   // cancelled
    entry("D", "20240401", 1, "7", "0");        // the next month
    PrintTaxLedger("20240301");
    test::ExpectTextsInOrder(Pdf(), {"Hurtownia", "Podatkowa księga", "1", "05 marca 2024", "FV/A",
                                     "Kontrahent A", "Polna A", "1 000,50", "1 000,50", "300,00",
                                     "310,00", "2", "12 marca 2024", "FV/B", "200,00",
                                     "Razem", "1 200,50", "1 200,50", "300,00", "20,00", "320,00"});
    // Zap prints as the 23,50 charged and Wart as the 100,00 credited; the amount in words is
    // their sum, 123.50.
    ASSERT_EQ(InsertRow("dok", {{"ID", "NK1"}, {"Typ", "NK"}, {"NrR", "NK/1/2024"},
                                {"Dwy", "20240310"}, {"Tpl", "20240324"}, {"Fp", "przelew"},
                                {"Wal", "PLN"}, {"Wart", 100.0}, {"Zap", 23.5},
                                {"Inf", "Obciążamy za transport"}, {"Nazw", "Firma ABC"},
                                {"Nazw2", ""}, {"Ulic", ""}, {"KodP", "00-001"}, {"Mias", "Łódź"},
                                {"NIPx", "PL"}, {"NIP", "111-22-33-444"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    DefaultBankAccount = "11 2222";
    DefaultBankName = "Bank Polski";
    PrintAccountingNote("NK1", "O", true);  // only "o" is the original
    const QString note = Pdf();
    test::ExpectTextsInOrder(note, {"Kraków z dnia:", "10.03.2024", "Nota Księgowa", "NK/1/2024",
                                    "KOPIA", "Wystawca", "Adresat", "Hurtownia", "Firma ABC",
                                    "00-001, Łódź", "NIP PL 111-22-33-444", "Obciążamy za transport",
                                    "Obciążyliśmy (PLN)", "23,50", "Uznaliśmy (PLN)", "100,00",
                                    "sto dwadzieścia trzy", "przelew (24.03.2024)",
                                    "11 2222 Bank Polski"});
    EXPECT_FALSE(note.contains("ORYGINAŁ"));
    // These are globals, so they are emptied for the tests that follow. No fatal assertion in this
    // body stands between setting and clearing them.
    DefaultBankAccount.clear();
    DefaultBankName.clear();
}

// The fixture takes the engine as its parameter, so its tests run only through this line, here on
// SQLite alone.
INSTANTIATE_TEST_SUITE_P(Engines, ReceivablePrints, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
