// Golden printouts of the warehouse documents: WZ, RW, PW and MM read from their rows, prepared in
// the preview window and written to PDF, whose text must hold the expected texts in order.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/InvoiceWzPrints.h"
#include "printing/builders/WarehousePrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture for documents stored as a `dok` header with `spec` lines: a test writes both with
// Header() and Line(), prints through the public entry points and reads the preview's text back
// with Pdf().
class WarehousePrints : public test::EngineTest {
  protected:
    // Each stage is followed by a check, as a failed ASSERT in a helper ends the helper and not
    // the set-up.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "spec", "uzyt"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        InstallWarehousePrints();
        // Warehouses are `defs` rows with Pole "MG": Nazw is the short number that documents refer
        // to, Nazw2 the name printed next to it, as in "1 Magazyn główny" on a transfer.
        ASSERT_EQ(InsertRow("defs", {{"ID", "MG1"}, {"Pole", QString("MG")}, {"Nazw", QString("1")},
                                     {"Nazw2", QString("Magazyn główny")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        ASSERT_EQ(InsertRow("defs", {{"ID", "MG2"}, {"Pole", QString("MG")}, {"Nazw", QString("2")},
                                     {"Nazw2", QString("Sklep")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    // Fkontrol must be cleared before its owner lets the object go.
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Writes a live header dated 15.03.2024. The extra columns are appended as they are, so they
    // must not repeat one set here; Line() replaces instead. A failed insert marks the test as
    // failed but does not stop it, since the ASSERT leaves only this helper.
    void Header(const QString& id, const QString& typ, const QString& nrR, const Row& extra = {}) {
        Row r{{"ID", id},          {"Typ", typ},        {"NrR", nrR}, {"Dwy", QString("20240315")},
              {"UZ", QString("jan")}, {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}};
        r << extra;
        ASSERT_EQ(InsertRow("dok", r), 1) << S(LastExecError);
    }
    // Writes one line, tied to its document by IDwz for a WZ and by IDf for other types. Cz is the
    // purchase price and cn the net sale price; the gross price is derived at 23% and rounded, so
    // 3.5 gives 4.305 and is stored as 4.31.
    void Line(const QString& id, const QString& doc, const QString& typ, const QString& kod,
              const QString& nazw, double il, double cz, double cn, const Row& extra = {}) {
        Row r{{"ID", id},       {"IDf", typ == "WZ" ? QString() : doc}, {"IDwz", typ == "WZ" ? doc : QString()},
              {"Typ", typ},     {"Kod", kod},      {"Nazw", nazw},   {"il", il},
              {"Cz", cz},       {"CN", cn},        {"CB", RoundTo(2, cn * 1.23)}, {"JM", QString("szt")},
              {"NVat", QString("23%")}, {"Mag", QString("1")}, {"Akt", QString("T")},
              {"Anul", QString("N")}, {"Wers", 0}};
        // An extra value takes the place of a default with the same column name, so the insert
        // names a column once; this is how Anul "T" cancels a line. Unknown columns such as sn are
        // added at the end.
        for (const auto& [c, v] : extra) {
            bool replaced = false;
            for (auto& [c0, v0] : r)
                if (c0 == c) v0 = v, replaced = true;
            if (!replaced) r << std::pair{c, v};
        }
        ASSERT_EQ(InsertRow("spec", r), 1) << S(LastExecError);
    }
    QString Pdf() { return test::PreviewPdfText(dir_); }
    void ExpectInOrder(const QString& pdf, const QStringList& texts) {
        test::ExpectTextsInOrder(pdf, texts);
    }
    std::unique_ptr<TFkontrol> kontrol_;
    QTemporaryDir dir_;
};

// Prints the same document three times with different price modes: 2 for net prices, 0 for none, 4
// for net and gross.
TEST_P(WarehousePrints, GoodsIssuePrintsBuyerLinesAndTheChosenPrices) {
    Header("W1", "WZ", "WZ/7/2024/03",
           {{"Nazw", QString("Klient Zębaty")}, {"Ulic", QString("ul. Krótka 1")}, {"KodP", QString("00-950")},
            {"Mias", QString("Warszawa")}, {"NB", QString("N")}, {"WarDo", QString("Jan Kowalski")},
            {"Inf", QString("Uwaga do WZ")}});
    // 10 × 3.50 = 35.00 and, on the next line, 4 × 2.00 = 8.00, so the totals are 43.00 and a
    // quantity of 14.
    Line("L1", "W1", "WZ", "A1", "Śruba M6", 10, 2, 3.5, {{"sn", QString("SN77")}, {"dwaz", QString("20251231")}});
    Line("L2", "W1", "WZ", "B2", "Nakrętka", 4, 1, 2);
    // Cancelled: counted in, it would raise the totals to 44.00 and 15.
    Line("L3", "W1", "WZ", "C3", "Skreślona", 1, 1, 1, {{"Anul", QString("T")}});
    PrintStockDocument("W1", 2);
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    const QString pdf = Pdf();
    ExpectInOrder(pdf, {"Hurtownia Zębatka", "WZ", "WZ/7/2024/03", "Odbiorca", "Klient Zębaty",
                        "Pojazd, kierowca : Jan Kowalski", "Cena Netto", "Wartość", "A1 Śruba M6",
                        "3,50", "35,00", "(S/N: SN77 )", "(Data ważności: 31.12.2025 )", "B2 Nakrętka",
                        "8,00", "Razem", "14", "43,00", "Uwaga do WZ", "Towar wydał(a)", "Towar odebrał(a)"});
    EXPECT_FALSE(pdf.contains("Skreślona"));
    // Without prices: no price heading, no value, the quantity sum stays.
    PrintStockDocument("W1", 0);
    // The preview now holds the second printout, so the text is read again instead of reusing the
    // first.
    const QString bare = Pdf();
    EXPECT_FALSE(bare.contains("Cena"));
    EXPECT_FALSE(bare.contains("43,00"));
    ExpectInOrder(bare, {"A1 Śruba M6", "Razem", "14"});
    // Net and gross: both columns, the gross total under the sum in parentheses.
    PrintStockDocument("W1", 4);
    // The two gross totals differ by rounding: 43.00 × 1.23 = 52.89, while the rounded lines add
    // up to 43.10 + 9.84 = 52.94, shown in parentheses.
    ExpectInOrder(Pdf(), {"Cena Netto", "Cena Brutto", "Wartość", "3,50", "4,31", "(43,10)", "52,89", "(52,94)"});
}

// A reservation prints its warehouse sheet through the entry point of the `dok` documents (as
// the reservation list's "Drukuj" and the editor's print do): at net and gross prices, or
// without prices when the firm's CENWZ (N1) says 1; its own lines and the live issue lines made
// for it. A PW prints itself; a WZ prints nothing from there.
TEST_P(WarehousePrints, ReservationPrintsItsSheetAtThePricesTheSettingAllows) {
    // A reservation goes to the warehouseSpecification slot and not to stockDocument. With that
    // slot empty only a notice would appear, which the check on notices below would catch.
    InstallInvoiceWzPrints();
    Header("B1", "BUF", "BUF/3/2024",
           {{"Nazw", QString("Klient Zębaty")}, {"Mias", QString("Warszawa")}, {"NB", QString("N")},
            {"notk", QString("Odbiór osobisty")}, {"OsWy", QString("Anna Nowak")}});
    Line("L1", "B1", "BUF", "A1", "Śruba M6", 10, 2, 3.5);
    // The PrRab of 5 leaves the printed prices alone: the sheet still shows 2,00 and 2,46.
    Line("L2", "B1", "BUF", "B2", "Nakrętka", 4, 1, 2, {{"PrRab", 5.0}});
    // Line() would leave IDwz empty here, and the extra value replaces it with B1; that link is
    // what brings an issue line onto the reservation's sheet.
    Line("L3", "", "WZ", "C3", "Podkładka", 2, 1, 1, {{"IDwz", QString("B1")}});
    Line("L4", "", "WZ", "D4", "Skreślona", 1, 1, 1, {{"IDwz", QString("B1")}, {"Anul", QString("T")}});
    // Mode 0 asks for no prices, yet they are printed: for a BUF the mode is dropped on the way
    // and the CENWZ setting decides.
    PrintStockDocument("B1", 0);
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    QString pdf = Pdf();
    // 10 × 4.31 + 4 × 2.46 + 2 × 1.23 = 55.40 gross.
    ExpectInOrder(pdf, {"Odbiorca", "Klient Zębaty", "Specyfikacja magazynowa do rezerwacji BUF/3/2024",
                        "Cena netto", "Cena brutto", "Wartość", "A1", "Śruba M6", "10", "3,50", "4,31",
                        "43,10", "B2", "Nakrętka", "2,00", "2,46", "9,84", "C3", "Podkładka", "1,00",
                        "1,23", "2,46", "Razem", "16", "55,40", "Odbiór osobisty", "Anna Nowak"});
    EXPECT_FALSE(pdf.contains("Skreślona"));
    // The firm hides the reservation's prices.
    SettingRow hide;
    hide.id = "CENWZ";
    hide.nazw = "1";
    // N1 equal to 1 is the value that turns the prices off, making the same sheet come out in mode
    // 0.
    hide.n1 = 1;
    Settings().Set("CENWZ", hide);
    PrintWarehouseDocument("B1");
    pdf = Pdf();
    ExpectInOrder(pdf, {"Specyfikacja magazynowa do rezerwacji BUF/3/2024", "Śruba M6", "Nakrętka",
                        "Podkładka", "Razem", "16"});
    EXPECT_FALSE(pdf.contains("Cena"));
    EXPECT_FALSE(pdf.contains("4,31"));
    EXPECT_FALSE(pdf.contains("55,40"));
    // An internal receipt prints as itself; a goods issue does nothing here.
    Header("P1", "PW", "PW/1/2024");
    // A receipt shows the purchase price: 3 × 7.00 = 21.00, with the sale price of 9 unused.
    Line("L5", "P1", "PW", "E5", "Deska", 3, 7, 9);
    PrintWarehouseDocument("P1");
    ExpectInOrder(Pdf(), {"PW/1/2024", "Deska", "7,00", "21,00"});
    Header("W9", "WZ", "WZ/9/2024");
    // Remembers how many windows have opened so far; neither the WZ nor the unknown ID may add
    // another.
    const int shown = int(TestUi().modalsShown.size());
    PrintWarehouseDocument("W9");
    PrintWarehouseDocument("NIE-MA");
    EXPECT_EQ(int(TestUi().modalsShown.size()), shown);
}

// Runs the same checks for both internal kinds, with the kind named in the trace so that a failure
// shows which one broke.
TEST_P(WarehousePrints, InternalIssueAndReceiptPrintPurchasePricesWithoutABuyer) {
    for (const char* kind : {"RW", "PW"}) {
        SCOPED_TRACE(kind);
        const QString k(kind);
        Header("D" + k, k, k + "/3/2024/03", {{"Alias", QString("1")}, {"Inf", QString("Na potrzeby własne")}});
        // 2 × 12.50 = 25.00 at the purchase price. The sale price of 20 is there to be missed:
        // "20,00" must not appear in the text.
        Line("X" + k, "D" + k, k, "K1", "Klej " + k, 2, 12.5, 20);
        PrintStockDocument("D" + k, 3);  // a gross price asked: purchase prices all the same
        const QString pdf = Pdf();
        ExpectInOrder(pdf, {k, k + "/3/2024/03", "Cena", "Wartość", "K1 Klej " + k, "2", "12,50", "25,00",
                            "Razem", "25,00", "Na potrzeby własne"});
        EXPECT_FALSE(pdf.contains("Odbiorca"));
        EXPECT_FALSE(pdf.contains("20,00"));
    }
}

// A move is stored as two rows, MMM in the source warehouse and MMP in the target one, joined by a
// common IDwz. The sheet must list the goods once although both rows belong to the document.
TEST_P(WarehousePrints, TransferPrintsEachItemOnceWithBothWarehouses) {
    Header("M1", "MM", "MM/2/2024/03", {{"Alias", QString("1")}, {"AlOdb", QString("2")}});
    Line("P1", "M1", "MMM", "A1", "Śruba M6", 5, 2, 2, {{"IDwz", QString("R1")}});
    Line("R1", "M1", "MMP", "A1", "Śruba M6", 5, 2, 2, {{"IDwz", QString("R1")}, {"Mag", QString("2")}});
    // A row without its MMP partner is printed all the same. The total is 5 + 1.5 = 6.5; adding
    // the MMP row as well would give 11.5.
    Line("P2", "M1", "MMM", "B2", "Nakrętka", 1.5, 1, 1, {{"IDwz", QString("R2")}});
    PrintStockDocument("M1", 0);
    const QString pdf = Pdf();
    ExpectInOrder(pdf, {"15.03.2024", "MM", "MM/2/2024/03", "z mag :1 Magazyn główny", "do mag :2 Sklep",
                        "Kod towaru", "A1", "Śruba M6", "5", "B2", "Nakrętka", "1,5", "RAZEM", "6,5",
                        "Wystawił/a jan", "Przyjął"});
    EXPECT_EQ(pdf.count("Śruba M6"), 1);
}

// An unknown ID gives an empty type, and PrintStockDocument returns before it looks for a builder,
// so neither a window nor a notice appears.
TEST_P(WarehousePrints, AMissingDocumentPrintsNothing) {
    PrintStockDocument("NIE-MA", 1);
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_TRUE(TestUi().notices.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, WarehousePrints, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
