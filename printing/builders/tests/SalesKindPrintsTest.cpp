// Golden printouts of the bill, the margin invoice, the receipt and the internal invoice, written
// to the schema's own tables, prepared in the preview window and checked as PDF text.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/PrintOptionDialogs.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/builders/SalesLineExports.h"
#include "printing/builders/SalesPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// The fixture for the sales documents that share one entry point, PrintSalesDocument, which picks
// the printout by the document's type. Tests write a document with Header() and Line(), print it,
// and read the shared preview through Pdf(); direct prints are caught in passes_. Printing also
// changes globals such as PrintKind and PrintLanguage, which tests check and the fixture resets
// where they would carry over.
class SalesKindPrints : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Tests that also need the dok or towary table create it themselves.
        test::CreateFirmTestTables({"faktury", "spec", "klienci"});
        if (HasFatalFailure()) return;
        TestUi().Reset();
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        passes_.clear();
        // Stands in for the printer and keeps the pages of every pass, so a test can look for
        // captions on them afterwards.
        p.Services.print = [this](const report::TPreparedReport& pages, int copies) {
            passes_.push_back({pages, copies});
            return true;
        };
        // Emptied first, so the table of sales builders holds just what the two installers below
        // put in it, whatever an earlier test left there.
        PrintBuilders().salesDocument.clear();
        InstallSalesPrints();
        InstallSalesKindPrints();
        // 0 is Polish. The language is a global that a document may change while it prints, so it
        // is set before each test and again after it.
        PrintLanguage = 0;
    }
    void TearDown() override {
        // The service captured this fixture, so it must not stay in the shared preview after the
        // fixture is gone.
        EnsureFPreview().Services.print = nullptr;
        Settings().Clear();
        PrintLanguage = 0;
        EngineTest::TearDown();
    }
    // Lays extra over the defaults: a column of exactly the same name takes the new value, another
    // one is appended. In Line(), for example, {"Cena", 64.74} replaces the price taken from cb.
    // Without the replacement the insert would name the column twice.
    static void Merge(Row& r, const Row& extra) {
        for (const auto& [c, v] : extra) {
            bool replaced = false;
            for (auto& [c0, v0] : r)
                if (c0 == c) v0 = v, replaced = true;
            if (!replaced) r << std::pair{c, v};
        }
    }
    // Writes a document with workable defaults: issued 15 March 2024, due 14 days later on the
    // 29th, paid by transfer, priced gross, in PLN. Columns in extra win over these, and may even
    // replace the type passed as an argument.
    void Header(const QString& id, const QString& typ, const QString& nrR, const Row& extra = {}) {
        Row r{{"ID", id},
              {"Typ", typ},
              {"NrR", nrR},
              {"DWy", QString("20240315")},
              {"DSp", QString("20240314")},
              {"Tpl", QString("20240329")},
              {"Dni", 14},
              {"Fp", QString("przelew")},
              {"Nazw", QString("Klient Zębaty")},
              {"Ulic", QString("ul. Polna 1")},
              {"Kodp", QString("00-950")},
              {"Mias", QString("Warszawa")},
              {"NIP", QString("525-000-11-22")},
              {"BankN", QString("11 2222 3333 4444")},
              {"Bank", QString("Bank Śląski")},
              {"NB", QString("B")},
              {"Wal", QString("PLN")},
              {"Kurs", 1.0},
              {"WSK", QString("NNNNNNNNNNNNNNNN")},
              {"Akt", QString("T")},
              {"Anul", QString("N")},
              {"Wers", 0}};
        Merge(r, extra);
        ASSERT_EQ(InsertRow("faktury", r), 1) << S(LastExecError);
    }
    // Writes one line from its gross price. The net price is worked back from it, 12.30 × 100 /
    // 123 = 10.00, so a test that needs another net price passes CN in extra. A rate of 0 is
    // written with stVAT 3, and tests of zero-rated goods override that with 0. The code is "K"
    // and the id.
    void Line(const QString& id, const QString& doc, const QString& nazw, double il, double cb,
              double vat, const QString& nvat, const Row& extra = {}) {
        Row r{{"ID", id},
              {"IDf", doc},
              {"Typ", QString("RAC")},
              {"Kod", "K" + id},
              {"Nazw", nazw},
              {"il", il},
              {"CB", cb},
              {"CN", RoundTo(2, cb * 100 / (100 + vat))},
              {"Vat", vat},
              {"stVAT", vat == 0 ? 3 : 2},
              {"NVat", nvat},
              {"JM", QString("szt")},
              {"Cena", cb},
              {"Akt", QString("T")},
              {"Anul", QString("N")},
              {"Wers", 0}};
        Merge(r, extra);
        ASSERT_EQ(InsertRow("spec", r), 1) << S(LastExecError);
    }
    // Stores one setting. Most are read as text, a few as a number, which goes in n1.
    static void Set(const QString& key, const QString& text, int n1 = 0) {
        SettingRow row;
        row.nazw = text;
        row.n1 = n1;
        Settings().Set(key, row);
    }
    // Writes the prepared pages to one file, replaced on each call, and folds every run of white
    // space into a single space. That is why an expected text such as "2 szt 5% 61,50 123,00" can
    // span several cells of a row.
    QString Pdf() {
        const QString file = dir_.filePath("out.pdf");
        EXPECT_TRUE(report::WritePdf(EnsureFPreview().Prepared(), file));
        return test::PdfText(file).simplified();
    }
    std::vector<test::PrintedPass> passes_;
    QTemporaryDir dir_;
};

TEST_P(SalesKindPrints, BillPrintsGrossLinesOneTotalWordsAndTheLinesPointingToIt) {
    // The note looks like a report expression; it must print as typed and not be worked out.
    Header("R1", "RAC", "R/7/2024", {{"Notk", QString("Uwagi [SumWB] 1+1")}});
    // The price before discount is 64.74, and 64.74 × 0.95 = 61.503 gives the 61.50 charged. The
    // second row of the line shows the earlier price beside the classification number.
    Line("L1", "R1", "Usługa ogrodnicza", 2, 61.5, 0, "zw",
         {{"PKW", QString("81.30.10")}, {"PrRab", 5.0}, {"Cena", 64.74}});
    Line("L2", "R1", "Skreślona", 1, 99, 0, "zw", {{"Anul", QString("T")}});
    // A line of a goods issue billed by this bill.
    Line("L3", "WZ9", "Sadzonka", 3, 4.1, 0, "zw", {{"IDwz", QString("R1")}});
    PrintSalesDocument("R1");
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    // Preparing the document sets PrintKind and the preview's document word, which other code
    // reads after the print.
    EXPECT_EQ(S(PrintKind), "RAC");
    EXPECT_EQ(S(EnsureFPreview().DocumentWord), "Rachunek");
    const QString pdf = Pdf();
    // 2 x 61.50 + 3 x 4.10 = 135.30.
    test::ExpectTextsInOrder(pdf, {"Rachunek", "R/7/2024", "ORYGINAŁ", "Termin zapłaty : 29.03.2024"});
    test::ExpectTextsInOrder(pdf, {"Sprzedawca", "Hurtownia Zębatka", "Nabywca", "Klient Zębaty"});
    test::ExpectTextsInOrder(pdf, {"Rab%", "Cena", "Wartość", "1 Usługa ogrodnicza 2 szt 5% 61,50 123,00",
                                   "[81.30.10] 64,74", "2 Sadzonka 3 szt 0% 4,10 12,30",
                                   "Razem 135,30", "Do zapłaty : 135,30 zł",
                                   "Słownie : sto trzydzieści pięć zł i 30/100",
                                   "Sposób zapłaty : przelew (14 dni)",
                                   "Nr konta : 11 2222 3333 4444 Bank Śląski",
                                   "Uwagi [SumWB] 1+1", "Wystawił(a)", "Odebrał(a)"});
    EXPECT_FALSE(pdf.contains("Skreślona"));
    // A bill must not mention VAT anywhere, so the whole text is searched and not just the
    // headings.
    EXPECT_FALSE(pdf.contains("VAT"));
    // The print dialog's road: an original and a copy of the bill, without the window.
    const int shown = int(TestUi().modalsShown.size());
    // The four figures ask for one original and one copy. The result 1 means that the document was
    // printed, and the window count must not move.
    EXPECT_EQ(PrintByKind("RAC", "R1", {1, 1, 0, 0}), 1);
    EXPECT_EQ(int(TestUi().modalsShown.size()), shown);
    ASSERT_FALSE(passes_.empty());
    QStringList captions;
    // The caption is read from the Memo1 object of each recorded pass, since the original and the
    // copy may come as separate passes.
    for (const auto& pass : passes_) captions << pass.Anywhere("Memo1");
    EXPECT_TRUE(captions.contains("ORYGINAŁ")) << S(captions.join('|'));
    EXPECT_TRUE(captions.contains("KOPIA")) << S(captions.join('|'));
    // An id without a document gives 0, so the caller can tell that nothing was printed.
    EXPECT_EQ(PrintByKind("PAR", "nope", {1, 0, 0, 0}), 0);
}

// Each case changes one thing on the same bill of 2 × 61.50 = 123.00: the header, or a setting, or
// both. The texts in present must appear in that order, and those in absent nowhere.
TEST_P(SalesKindPrints, BillKindsLanguagesPaymentAndBankLines) {
    struct Case {
        const char* what;
        Row header;
        std::vector<std::pair<QString, QString>> settings;
        QStringList present, absent;
    };
    // The type in a case's header replaces the RAC passed to Header(). In the part-paid cases
    // 23.00 of 123.00 is paid, which leaves 100.00, shown only when the POZOFA setting asks for
    // it. The paid-in-full case expects the note in brackets and no account number.
    const std::vector<Case> cases = {
        {"margin invoice", {{"Typ", QString("RMA")}}, {}, {"Faktura VAT marża"}, {"Rachunek"}},
        {"margin advance", {{"Typ", QString("RZA")}}, {}, {"Faktura VAT marża zaliczkowa"}, {}},
        {"margin invoice in German", {{"Typ", QString("RMA")}, {"Defni", 2}}, {},
         {"Rechnung", "ENDBETRAG 123,00", "Zur Zahlung : 123,00 PLN", "eins*zwei*drei"}, {"marża", "Słownie"}},
        {"Spanish prints Polish", {{"Defni", 6}}, {}, {"Rachunek", "Razem", "Słownie"}, {}},
        {"cash paid in full", {{"Dni", 0}, {"Fp", QString("gotówka")}, {"Zap", 123.0}}, {},
         {"gotówka (zapłacono)"}, {"Nr konta", "Zapłacono:"}},
        {"no term, the firm prints the account", {{"Dni", 0}}, {{"CENNET", "1"}},
         {"Nr konta", "11 2222 3333 4444"}, {}},
        {"partly paid, remainder shown", {{"Zap", 23.0}}, {{"POZOFA", "T"}},
         {"Zapłacono: 23,00 zł", "Pozostało do zapłaty: 100,00 zł"}, {}},
        {"partly paid, remainder not asked for", {{"Zap", 23.0}}, {}, {}, {"Zapłacono:"}},
        {"no payment date", {{"Inf", QString("<NOTER>T</NOTER>")}}, {},
         {"przelew"}, {"Termin zapłaty", "29.03.2024", "(14 dni)"}},
        {"quantity sum on request", {{"Inf", QString("<SI>T</SI>")}}, {}, {"Razem ilość", "2"}, {}},
        {"PESEL", {{"Inf", QString("<R>1</R>")}, {"Reg", QString("80010112345")}}, {},
         {"PESEL", "80010112345"}, {}},
        {"identity card", {{"Inf", QString("<R>2</R>")}, {"Reg", QString("ABC123")}}, {},
         {"DOW. OS.", "ABC123"}, {}},
        {"issuer signs on the right", {}, {{"WYSTFA", "P"}}, {"Odebrał(a)", "Wystawił(a)"}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings are global and would pass from one case to the next, so every case starts
        // without any.
        Settings().Clear();
        for (const auto& [k, v] : c.settings) {
            // CENNET is read as a number, so its value goes in n1 and its text stays empty.
            if (k == "CENNET")
                Set(k, "", v.toInt());
            else
                Set(k, v);
        }
        // Earlier documents stay in the tables, so each case needs a new id and number.
        const QString id = "R" + QString::number(++n);
        Header(id, "RAC", "R/" + QString::number(n), c.header);
        Line("L" + id, id, "Towar", 2, 61.5, 0, "zw");
        PrintSalesDocument(id);
        const QString pdf = Pdf();
        test::ExpectTextsInOrder(pdf, c.present);
        for (const QString& t : c.absent) EXPECT_FALSE(pdf.contains(t)) << S(t) << "\n" << S(pdf);
        // The case with Defni 6 must not leave that number behind as the language: the value stays
        // at 4 or below.
        EXPECT_LE(PrintLanguage, 4);
    }
}

TEST_P(SalesKindPrints, BillDiscountColumnAndPriceBasis) {
    // Lower-case "b" is not a basis: the bill is priced net.
    Header("R1", "RAC", "R/1", {{"NB", QString("b")}});
    // The net price is set to 10.01 in place of the 10.00 worked back from the gross price. With
    // 10.00 both ways of pricing would give 24.60, and the test could not tell them apart.
    Line("L1", "R1", "Towar", 2, 12.3, 23, "23%", {{"CN", 10.01}});
    PrintSalesDocument("R1");
    QString pdf = Pdf();
    // Net: 2 x 10.01 = 20.02, VAT 4.60; gross would be 2 x 12.30 = 24.60.
    test::ExpectTextsInOrder(pdf, {"Towar", "12,30 24,62", "Razem 24,62"});
    // No line has a discount, so its column is left out; R3 below has one and must show it.
    EXPECT_FALSE(pdf.contains("Rab%"));
    EXPECT_EQ(EnsureFPreview().Prepared().pages.size(), 1u);
    Header("R2", "RAC", "R/2", {{"NB", QString("B")}});
    Line("L2", "R2", "Towar", 2, 12.3, 23, "23%", {{"CN", 10.01}});
    PrintSalesDocument("R2");
    test::ExpectTextsInOrder(Pdf(), {"Towar", "12,30 24,60", "Razem 24,60"});
    Header("R3", "RAC", "R/3");
    // 10.00 less 5% is 9.50, and the price before discount prints below the line.
    Line("L3", "R3", "Z rabatem", 1, 9.5, 0, "zw", {{"PrRab", 5.0}, {"Cena", 10.0}});
    PrintSalesDocument("R3");
    test::ExpectTextsInOrder(Pdf(), {"Rab%", "Z rabatem 1 szt 5% 9,50 9,50", "10,00", "Razem 9,50"});
}

// The receipt takes in its own two lines and also L3, a line of invoice FV1 that names the receipt
// in IDpar. The VAT is worked out from the gross sum of each rate, not line by line.
TEST_P(SalesKindPrints, ReceiptListsGrossLinesVatPerRateAndTheInvoiceLinesNamingIt) {
    // Defni 1 switches the captions to English, while the word "Paragon" stays Polish. The buyer
    // is taken from AdrDo.
    Header("P1", "PAR", "PAR/3/2024",
           {{"Fp", QString("karta")}, {"AdrDo", QString("Jan Kowalski, Kraków")}, {"Defni", 1}});
    Line("L1", "P1", "Chleb", 2, 5.4, 8, "8%", {{"PKW", QString("10.71")}, {"Typ", QString("PAR")}});
    Line("L2", "P1", "Piwo", 3, 10, 23, "23%", {{"PrRab", 10.0}, {"Typ", QString("PAR")}});
    Line("L3", "FV1", "Z faktury", 1, 12.3, 23, "23%", {{"IDpar", QString("P1")}});
    PrintSalesDocument("P1");
    EXPECT_EQ(S(PrintKind), "PAR");
    const QString pdf = Pdf();
    // Gross 10.80 + 30.00 + 12.30 = 53.10; VAT 8%: 10.80 x 8/108 = 0.80; 23%: 42.30 x 23/123 =
    // 7.91.
    test::ExpectTextsInOrder(pdf, {"Seller", "Paragon", "Hurtownia Zębatka", "PAR/3/2024",
                                   "ORIGINAL", "Purchaser Jan Kowalski, Kraków"});
    test::ExpectTextsInOrder(pdf, {"1 Chleb 2 szt 0,00% 5,40 8% 10,80", "[PKWiU:10.71] 5,40",
                                   "2 Piwo 3 szt 10,00% 10,00 23% 30,00",
                                   "3 Z faktury 1 szt 0,00% 12,30 23% 12,30", "TOTAL 53,10",
                                   "Payment : 53,10 PLN karta", "Podatek VAT 8% 0,80 23% 7,91"});
    EXPECT_FALSE(pdf.contains("net."));
    // Without a buyer, and with the net price column.
    Set("PANETDRU", "T");
    // This header still has a client name but no AdrDo, so a missing "Nabywca" shows that the name
    // alone does not bring up the buyer's box.
    Header("P2", "PAR", "PAR/4/2024");
    Line("L4", "P2", "Chleb", 1, 5.4, 8, "8%", {{"CN", 5.0}});
    PrintSalesDocument("P2");
    const QString pdf2 = Pdf();
    test::ExpectTextsInOrder(pdf2, {"Sprzedawca Paragon", "Cena net.", "1 Chleb 1 szt 5,00 5,40 8% 5,40"});
    EXPECT_FALSE(pdf2.contains("Nabywca"));
    EXPECT_FALSE(pdf2.contains("PKWiU"));
}

TEST_P(SalesKindPrints, InternalInvoiceIsPolishWithTheRateAndTheVatInWords) {
    // English is set on purpose before the print: the internal invoice must come out in Polish and
    // leave the language at 0.
    PrintLanguage = 1;
    // The dates have their own meaning here: DSp is the supplier's invoice date, 14 March, zasob
    // the purchase date and Drozl the date of the exchange rate. Defn names the rate table.
    Header("W1", "VWE", "WNT/2/2024",
           {{"NB", QString("N")},
            {"Wal", QString("EUR")},
            {"Kurs", 4.3215},
            {"Drozl", QString("20240312")},
            {"Defn", QString("051/A/NBP/2024")},
            {"zasob", QString("20240310")},
            {"Nazw", QString("Lieferant GmbH")},
            {"OsWy", QString("Anna Nowak")}});
    // The foreign price agrees with the net one: 231.40 EUR × 4.3215 = 999.995, or 1 000.00 PLN.
    // The VAT due is then 230.00, which is also printed in words.
    Line("L1", "W1", "Maszyna", 1, 0, 23, "23%", {{"CN", 1000.0}, {"Cena", 231.4}});
    PrintSalesDocument("W1");
    EXPECT_EQ(PrintLanguage, 0);
    EXPECT_EQ(S(PrintKind), "VWE");
    const QString pdf = Pdf();
    test::ExpectTextsInOrder(pdf, {"Faktura VAT wewnętrzna WNT",
                                   "z tytułu wewnątrzwspólnotowego nabycia towarów", "WNT/2/2024",
                                   "Dostawca", "data wystawienia faktury przez dostawcę : 14.03.2024",
                                   "Lieferant GmbH", "data nabycia : 10.03.2024", "Nabywca",
                                   "Hurtownia Zębatka"});
    test::ExpectTextsInOrder(pdf, {"Cena w", "EUR", "1 Maszyna 1 szt 231,40 1 000,00 1 000,00 23% 230,00 1 230,00",
                                   "1 000,00 23% 230,00 1 230,00", "Razem 1 000,00 230,00 1 230,00",
                                   "Wartość : 1 230,00 PLN",
                                   "Słownie : jeden tysiąc dwieście trzydzieści zł i 00/100",
                                   "Zastosowano kurs waluty EUR = 4,3215 z dnia 12 mar 2024 tabela 051/A/NBP/2024",
                                   "VAT należny do ujęcia w deklaracji VAT 230,00",
                                   "( słownie dwieście trzydzieści zł i 00/100 )", "Anna Nowak"});
    // A zero VAT total in words, and the currency column of an empty currency.
    Header("W2", "VWE", "WNT/3/2024", {{"NB", QString("N")}, {"Wal", QString("")}});
    // A zero rate gives a VAT total of 0, which must still be written out as "zero zł"; the empty
    // currency must head its column with "zł".
    Line("L2", "W2", "Próbka", 1, 0, 0, "0%", {{"CN", 10.0}, {"stVAT", 0}});
    PrintSalesDocument("W2");
    const QString pdf2 = Pdf();
    test::ExpectTextsInOrder(pdf2, {"Cena w", "zł", "Próbka", "( słownie zero zł"});
    // A rate quoted for 100 forints names its units.
    Header("W3", "VWE", "WNT/4/2024",
           {{"NB", QString("N")}, {"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"Przel", 100},
            {"Drozl", QString("20240312")}, {"Defn", QString("051/A/NBP/2024")}});
    Line("L3", "W3", "Maszyna", 1, 0, 23, "23%", {{"CN", 1000.0}, {"Cena", 96468.3}});
    PrintSalesDocument("W3");
    test::ExpectTextsInOrder(Pdf(), {"Wartość : 1 230,00 PLN",
                                     "Zastosowano kurs waluty 100 HUF = 1,0366 z dnia 12 mar 2024"});
}

TEST_P(SalesKindPrints, ExportInvoiceBilingualWithRateWeightsAndTheSupplyLine) {
    // An ordinary VAT invoice that prints as an export one because of its flags. WSK is read by
    // position, so a T moved by one place would switch a different option.
    Header("E1", "VAT", "FV/9/2024",
           {{"NB", QString("N")},
            {"WSK", QString("NNNNNNNTNNNTNNNN")},
            {"Wal", QString("EUR")},
            {"Kurs", 4.25},
            {"Wart", 100.0},
            {"Drozl", QString("20240314")},
            {"RejVKO", QString("052/A/NBP/2024")},
            {"Defni", 1},
            {"Inf", QString("<J2>T</J2><SZT>1 kg</SZT>")},
            {"WarDo", QString("FCA Kraków")},
            {"BankS", QString("BREXPLPW")},
            {"Kraj", QString("Niemcy")}});
    // Weights are kept per unit: 2 × 1.5 = 3 kg net and 2 × 1.75 = 3.5 kg gross. The gross one
    // comes from the text column Op1.
    Line("L1", "E1", "Kabel", 2, 0, 0, "0%",
         {{"CN", 50.0}, {"stVAT", 0}, {"Waga", 1.5}, {"Op1", QString("1.75")},
          {"Kat", QString("KB-7")}});
    PrintSalesDocument("E1");
    // The document's type is VAT, yet the kind recorded is EXU, which shows that the flags and not
    // the type chose the printout.
    EXPECT_EQ(S(PrintKind), "EXU");
    EXPECT_EQ(S(EnsureFPreview().DocumentWord), "Invoice");
    const QString pdf = Pdf();
    test::ExpectTextsInOrder(pdf, {"Invoice (Faktura)", "FV/9/2024",
                                   "Wewnątrzwspólnotowa Dostawa Towarów (WDT)", "ORIGINAL",
                                   "(Data sprzedaży) Sales date :"});
    test::ExpectTextsInOrder(pdf, {"Seller (Sprzedawca)", "Purchaser (Nabywca)"});
    // The converted total is 100.00 EUR × 4.25 = 425.00 PLN. The amount in words is spelled digit
    // by digit, joined with asterisks.
    test::ExpectTextsInOrder(
        pdf, {"Price per unit", "(Cena) 1 kg", "1 (Nr katalogowy: KB-7) 2 szt 0% 50,00 100,00",
              "Kabel", "(Razem) TOTAL 100,00", "Waga netto kg 3 Waga brutto 3,5",
              "(Do zapłaty) 100,00 EUR", "Left to pay: 100,00 EUR", "one*zero*zero 00/100 EUR",
              "(Zapłata) Payment przelew (14 days)", "(Konto) Account : 11 2222 3333 4444",
              "Swift: BREXPLPW", "FCA Kraków", "Przeliczono po kursie 1 EUR = 4,2500",
              "( Razem 425,00 PLN )", "VAT to be settled by the Buyer (Do rozliczenia"});
    // Its packing list: the line weights and the quantity sum.
    PrintExportSpecification("E1", {});
    EXPECT_EQ(S(PrintKind), "EXSPEC");
    test::ExpectTextsInOrder(Pdf(), {"do faktury", "Wewnątrzwspólnotowa Dostawa Towarów",
                                     "(Waga Netto) (Waga Brutto)",
                                     "1 (Nr katalogowy: KB-7) 2 szt 3 3,5", "Kabel",
                                     "(Razem) TOTAL 2 3 3,5"});
}

// One cable line of 2 × 50.00 = 100.00 is printed with one change at a time. As the amount in
// words joins its digits with "*", looking for a single asterisk is enough to prove that the words
// are missing.
TEST_P(SalesKindPrints, ExportInvoiceVariants) {
    struct Case {
        const char* what;
        QString typ;
        Row header;
        std::vector<std::pair<QString, QString>> settings;
        QStringList present, absent;
    };
    // The remainder case expects 100.00 − 10.00 = 90.00. A fully paid document and one with
    // NPOZOFA set must both leave out the paid line. The weights written in the Inf tags print as
    // given, though the line itself has none.
    const std::vector<Case> cases = {
        {"pro-forma flagged as a supply", "PRO", {{"WSK", QString("NNNNNNNTNNNNNNNN")}}, {},
         {"Faktura PROFORMA", "Wewnątrzwspólnotowa"}, {"Przeliczono"}},
        {"export invoice wins over the supply line", "EXP",
         {{"WSK", QString("NNNNNNNTNNNNTNNN")}}, {}, {"Faktura Exportowa"}, {"(WDT)"}},
        {"German prints no words", "EXP", {{"Defni", 2}}, {}, {"Rechnung"}, {"*"}},
        {"words switched off", "EXP", {}, {{"EXSLOW", "N"}}, {"Faktura"}, {"Słownie", "*"}},
        {"paid in full", "EXP", {{"Zap", 100.0}}, {}, {}, {"Zapłacono"}},
        {"never the paid line", "EXP", {{"Zap", 10.0}}, {{"NPOZOFA", "T"}}, {}, {"Zapłacono"}},
        {"remainder shown", "EXP", {{"Zap", 10.0}}, {}, {"Zapłacono: 10,00", "90,00"}, {}},
        {"weights of the document", "EXP", {{"Inf", QString("<N>12.5</N><B>14</B>")}}, {},
         {"Waga netto kg 12,5", "Waga brutto 14"}, {}},
        {"no catalogue numbers", "EXP", {}, {{"NRKATDRU", "N"}}, {"Kabel"}, {"Nr katalogowy"}},
        {"no rate shown", "EXP", {{"Wal", QString("EUR")}, {"Kurs", 4.3}, {"WSK", QString("NNNNNNNNTNNNNNNN")}},
         {}, {}, {"Przeliczono"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings of the previous case, such as EXSLOW, would otherwise still apply.
        Settings().Clear();
        for (const auto& [k, v] : c.settings) Set(k, v);
        const QString id = "E" + QString::number(++n);
        Header(id, c.typ, "EX/" + QString::number(n), c.header);
        Line("L" + id, id, "Kabel", 2, 0, 0, "0%",
             {{"CN", 50.0}, {"stVAT", 0}, {"Kat", QString("KB-7")}});
        // The print dialog passes the document's own kind; a flagged invoice prints as export.
        EXPECT_EQ(PrintByKind(c.typ, id, {0, 0, 0, 1}), 1);
        // A document of type EXP keeps its kind; the flagged pro-forma is recorded as EXU.
        EXPECT_EQ(S(PrintKind), c.typ == "EXP" ? "EXP" : "EXU");
        const QString pdf = Pdf();
        test::ExpectTextsInOrder(pdf, c.present);
        for (const QString& t : c.absent) EXPECT_FALSE(pdf.contains(t)) << S(t) << "\n" << S(pdf);
    }
}

TEST_P(SalesKindPrints, FarmerInvoiceWithTheFundRefundAndTheAgreement) {
    // The totals are read from the header and not summed from the lines: the one line below is
    // worth 2.5 × 10.00 = 25.00, while N1 says 12 345.67. With the refund V1 of 802.47 the gross
    // value is 13 148.14. N0 is set to show that it is left out of this document's net total.
    Header("RR1", "VRR", "RR/4/2024",
           {{"Nazw", QString("Jan")},
            {"Nazw2", QString("Rolnik")},
            {"Ulic", QString("")},
            {"Kodp", QString("32-100")},
            {"Mias", QString("Proszowice")},
            {"NIP", QString("")},
            {"Reg", QString("70010112345")},
            {"N1", 12345.67},
            {"N0", 500.0},
            {"V1", 802.47},
            {"Inf", QString("<dow>ABC 123456</dow><dn>01.02.2020</dn><prz>Starosta</prz>"
                            "<nazwb>Bank Rolny</nazwb><nrb>99 1111</nrb><FUND>T</FUND>"
                            "<RR14>T</RR14><ng>NG-77</ng>")},
            {"OsWy", QString("Anna Nowak")}});
    // The net price is given as 10.00, because working it back from 10.70 at 6.5% would give
    // 10.05.
    Line("L1", "RR1", "Pszenica", 2.5, 10.7, 6.5, "6,5%",
         {{"CN", 10.0}, {"PKW", QString("01.11.12")}, {"Typ", QString("VRR")}});
    PrintSalesDocument("RR1");
    EXPECT_EQ(S(PrintKind), "VRR");
    const QString pdf = Pdf();
    // Contribution: round(12 345.67) / 1000 = 12.35, to whole złoty 12; to pay 13 148.14 - 12.
    test::ExpectTextsInOrder(pdf, {"Faktura VAT RR", "RR/4/2024", "ORYGINAŁ"});
    test::ExpectTextsInOrder(pdf, {"Sprzedawca - Rolnik Ryczałtowy", "Jan Rolnik", "32-100 Proszowice",
                                   "PESEL 70010112345", "NR GOSP. NG-77", "seria i nr: ABC 123456",
                                   "data wyd.: 01.02.2020", "przez: Starosta"});
    test::ExpectTextsInOrder(pdf, {"Nabywca", "Hurtownia Zębatka", "30-001, Kraków"});
    test::ExpectTextsInOrder(
        pdf, {"1 Pszenica 2,5 szt 10,00 25,00 6,5%", "[ PKWiU 01.11.12 ]",
              "bez kwoty zryczałtowanego zwrotu podatku 12 345,67 6,5%", "802,47",
              "wraz z kwotą zryczałtowanego zwrotu podatku 13 148,14",
              "KWOTA NALEŻNOŚCI OGÓŁEM 13 148,14", "spożywczych 12,00 (zaokr. do 1zł)",
              "13 136,14", "Sposób zapłaty : przelew (14 dni)", "Do zapłaty : 13 136,14 zł",
              "trzynaście tysięcy sto trzydzieści sześć zł i 14/100",
              "Umowa o przedłużeniu terminu płatności", "wystawionej dnia 15.03.2024 nr RR/4/2024",
              "(14 dni) tj do dnia:29.03.2024", "nr konta : 99 1111 Bank Rolny",
              "Oświadczam iż naliczono i pobrano wpłatę w wysokości 12,00 zł",
              "od Jan Rolnik 32-100 Proszowice"});
    // Not rounded and not deducted; paid in cash: no refund column, the value without refund.
    Header("RR2", "VRR", "RR/5/2024",
           {{"N1", 12345.67}, {"V1", 802.47}, {"Fp", QString("gotówka")},
            {"Inf", QString("<FUND>T</FUND><FUND1Z>N</FUND1Z><dz>marzec 2024</dz>"
                            "<aRRminus>N</aRRminus>")}});
    Line("L2", "RR2", "Owies", 1, 10.7, 6.5, "6,5%", {{"CN", 10.0}});
    PrintSalesDocument("RR2");
    const QString pdf2 = Pdf();
    test::ExpectTextsInOrder(pdf2, {"data nabycia : marzec 2024",
                                    "nie przysługuje zwrot zryczałtowanego podatku 13 148,14",
                                    "spożywczych 12,35", "Do zapłaty : 13 148,14 zł"});
    // With nothing deducted the line for the sum after deduction must be gone, and a cash payment
    // needs no agreement on a longer term.
    EXPECT_FALSE(pdf2.contains("po odliczeniu"));
    EXPECT_FALSE(pdf2.contains("Umowa o przedłużeniu"));
    // "N" puts the firm in the seller's box.
    test::ExpectTextsInOrder(pdf2, {"Sprzedawca - Rolnik Ryczałtowy Nabywca Hurtownia Zębatka Klient Zębaty"});
    // The fund tag in another case does not switch the deduction on.
    Header("RR3", "VRR", "RR/6/2024", {{"N1", 100.0}, {"V1", 6.5}, {"Inf", QString("<fund>T</fund>")}});
    PrintSalesDocument("RR3");
    EXPECT_FALSE(Pdf().contains("Oświadczam iż naliczono"));
    // Kept in `dok`: its net total counts N0 and N3 as well; the one in `faktury` does not.
    test::CreateFirmTestTables({"dok"});
    // No lines are written for this invoice. Its net is 100 + 200 + 50 = 350.00, and with 13.00 of
    // refund it comes to 363.00.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("D1")}, {"Typ", QString("VRR")},
                                {"NrR", QString("RR/7/2024")}, {"DWy", QString("20240315")},
                                {"N0", 100.0}, {"N1", 200.0}, {"N3", 50.0}, {"V1", 13.0},
                                {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    PrintFarmerInvoiceFromStock("D1", {});
    test::ExpectTextsInOrder(Pdf(), {"RR/7/2024", "zwrotu podatku 350,00", "KWOTA NALEŻNOŚCI OGÓŁEM 363,00"});
    // Printed again after the invoice from dok: its N0 of 500.00 must still be left out, so the
    // other way of summing has not carried over.
    PrintSalesDocument("RR1");
    test::ExpectTextsInOrder(Pdf(), {"zwrotu podatku 12 345,67"});
}

TEST_P(SalesKindPrints, ClientStatementListsPaidUnpaidAndOverdueWithTheirSums) {
    // Whether a document is overdue depends on the day the test runs, so the due dates are counted
    // from today and not fixed.
    const QString yesterday = DateToStoredText(QDate::currentDate().addDays(-1));
    const QString today = DateToStoredText(QDate::currentDate());
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")}, {"Alias", QString("ZEBATY")},
                                    {"Nazw", QString("Klient Zębaty")}, {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    // Writes an invoice of client K1: wart is its value, zap the part paid, tpl the due date and
    // dpl the day of payment. All are issued on 15 March 2024, the default of Header().
    const auto doc = [&](const char* id, int nr, const char* typ, double wart, double zap,
                         const QString& tpl, const QString& dpl = {}) {
        Header(id, typ, QString("FV/%1/2024").arg(nr),
               {{"IDk", QString("K1")}, {"Alias", QString("ZEBATY")}, {"Rej", QString("FV")},
                {"Nr", nr}, {"Wart", wart}, {"Zap", zap}, {"Tpl", tpl}, {"Dpl", dpl}});
    };
    doc("F1", 1, "VAT", 100, 100, yesterday, "20240320");  // paid, though past due
    doc("F2", 2, "VAT", 200, 50, today);                    // due today: unpaid
    doc("F3", 3, "VAT", 300, 0, yesterday);                 // overdue
    // This pro-forma and the VZA document below are unpaid and past due like F3, so it is their
    // type alone that keeps them off the statement.
    doc("F4", 4, "PRO", 400, 0, yesterday);
    doc("F5", 5, "VZA", 500, 0, yesterday);
    // All three states are asked for. The values add up to 100 + 200 + 300 = 600.00 and what is
    // left to pay to 0 + 150 + 300 = 450.00.
    PrintCustomerStatement("K1", "ZEBATY", "T", "T", "T", "20240101", "20991231", "Faktury klienta",
                           "klient@example.com");
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    EXPECT_EQ(S(PrintKind), "PRINT");
    EXPECT_EQ(S(EnsureFPreview().MailAddress), "klient@example.com");
    const QString pdf = Pdf();
    // The 1 before the amounts of FV/3 fits the single day since its due date. The sums below the
    // table count what is left to pay for overdue and unpaid documents, but the value of the paid
    // ones.
    test::ExpectTextsInOrder(pdf, {"Klient Zębaty", "Zestawienie faktur klienta",
                                   "1 FV/1/2024 15 mar 2024", "20 mar 2024", "100,00 0,00 zapłacona",
                                   "2 FV/2/2024", "200,00 150,00 niezapł.", "3 FV/3/2024",
                                   "1 300,00 300,00 Przeterm.", "RAZEM 600,00 450,00",
                                   "Wartość przeterminowanych: 300,00 zł Wartość niezapłaconych: "
                                   "150,00 zł Wartość zapłaconych: 100,00 zł"});
    EXPECT_FALSE(pdf.contains("FV/4/2024"));
    EXPECT_FALSE(pdf.contains("FV/5/2024"));
    // Only the overdue ones, by the alias: the other sums are 0 and left out.
    TestUi().Reset();
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    // The client id is empty, so the alias has to find the documents. Of the three switches just
    // the first is on, and it selects the overdue ones.
    PrintCustomerStatement("", "ZEBATY", "T", "N", "N", "20240101", "20991231", "", "");
    const QString pdf2 = Pdf();
    test::ExpectTextsInOrder(pdf2, {"FV/3/2024", "RAZEM 300,00 300,00", "Wartość przeterminowanych:",
                                    "300,00 zł"});
    EXPECT_FALSE(pdf2.contains("niezapłaconych"));
    EXPECT_FALSE(pdf2.contains("FV/1/2024"));
    // Nothing passes: the notice and no window.
    TestUi().Reset();
    // The period is that of issue: every document is from 2024, so a range in 2025 finds none.
    PrintCustomerStatement("K1", "", "N", "N", "T", "20250101", "20251231", "", "");
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_EQ(S(TestUi().notices.value(0)), "Brak dokumentów do wydrukowania");
}

TEST_P(SalesKindPrints, TaxFreeFormFillsSevenRowsAndTheIdentificationDocumentSumsWeights) {
    test::CreateFirmTestTables({"dok"});
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("TF1")}, {"Typ", QString("TF")},
                                {"NrR", QString("TF/1/2024")}, {"DWy", QString("20240315")},
                                {"Nazw", QString("Smith")}, {"Nazw2", QString("John")},
                                {"kraj", QString("USA")}, {"AdrDo", QString("1 Main St")},
                                {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // Nine goods lines for a form of seven rows. They are rows of the same table, tied to the form
    // by IDk and ordered by Nr; each is worth 100.00 net, 23.00 VAT and 123.00 gross.
    for (int i = 1; i <= 9; ++i)
        ASSERT_EQ(InsertRow("dok", {{"ID", QString("TP%1").arg(i)}, {"Typ", QString("TFP")},
                                    {"IDk", QString("TF1")}, {"Nr", i},
                                    {"Nazw", QString("Towar %1").arg(i)}, {"Alias", QString("szt")},
                                    {"AlOdb", QString("23%")}, {"N1", 1.0}, {"V1", 100.0},
                                    {"V2", 123.0}, {"Wart", 23.0}, {"Akt", QString("T")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    TFPreview& p = EnsureFPreview();
    ASSERT_TRUE(PrepareTaxFreeFormPrint(p, "TF1", false));
    // All nine lines are read even though two do not fit on the form, and the totals are made from
    // all of them: 9 × 23.00 = 207.00 and 9 × 123.00 = 1 107.00.
    EXPECT_EQ(p.LineRecords.size(), 9);
    const QString pdf = Pdf();
    test::ExpectTextsInOrder(pdf, {"TF/1/2024", "Smith", "John", "USA", "1 Main St", "Towar 1",
                                   "Kod", "100,00", "23%", "23,00", "123,00", "Towar 7"});
    EXPECT_FALSE(pdf.contains("Towar 8"));
    // The VAT of all nine: 207.00, in words and split into złoty and grosze.
    test::ExpectTextsInOrder(pdf, {"207,00", "1 107,00", "207", "0", "dwieście siedem zł"});
    // The picture is looked up in the template rather than on the printed pages, since its visible
    // mark is what the last argument switches.
    const auto* picture = p.Template("frxTaxFree")->FindObject("Picture1");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->visible);
    ASSERT_TRUE(PrepareTaxFreeFormPrint(p, "TF1", true));
    // Looked up again rather than through the earlier pointer, as the form has been prepared anew
    // since.
    EXPECT_FALSE(p.Template("frxTaxFree")->FindObject("Picture1")->visible);
    // The identification document: the unit of the last line, the quantities summed.
    Header("H1", "VAT", "FV/8/2024");
    // The weight is 2.5 + 1.25 = 3.75, and its unit is that of Boczek, kg, not the szt of the
    // first line. The cancelled third line would change both the sum, to 12.75, and the unit.
    Line("L1", "H1", "Szynka", 2.5, 10, 5, "5%", {{"Poz", 1}, {"JM", QString("szt")}});
    Line("L2", "H1", "Boczek", 1.25, 10, 5, "5%", {{"Poz", 2}, {"JM", QString("kg")}});
    Line("L3", "H1", "Wycofany", 9, 10, 5, "5%", {{"Poz", 3}, {"Anul", QString("T")}});
    ASSERT_TRUE(PrepareHdiDocumentPrint(p, "H1"));
    const QString hdi = Pdf();
    test::ExpectTextsInOrder(hdi, {"HANDLOWY DOKUMENT IDENTYFIKACYJNY NR: FV/8/2024",
                                   "Nazwa i adres wystawiającego", "1 Szynka", "2 Boczek",
                                   "Waga netto: 3,75 kg", "(pieczęć i podpis wystawiającego)"});
    EXPECT_FALSE(hdi.contains("Wycofany"));
    // Through the entry points of the other screens.
    TestUi().Reset();
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    // The checks above prepared the forms directly, without a window; these two calls must each
    // open the preview once.
    PrintIdentificationDocument("H1");
    PrintTravellerTaxFreeForm("TF1", true);
    EXPECT_EQ(TestUi().modalsShown, (QStringList{"TFPreview", "TFPreview"}));
}

TEST_P(SalesKindPrints, ExportInvoiceInPlnTakesTheInvoiceRateOnItsLines) {
    Header("E1", "EXP", "EX/1/2024",
           {{"NB", QString("N")}, {"Wal", QString("EUR")}, {"Kurs", 4.2345}, {"Wart", 100.0},
            {"Drozl", QString("20240314")}, {"RejVKO", QString("052/A/NBP/2024")}});
    // The line was saved at 4.2 while the invoice has 4.2345. Using the line's own rate would
    // print 210.00 a unit instead of 211.73, so the difference shows which rate was taken.
    Line("L1", "E1", "Kabel", 2, 0, 0, "0%",
         {{"CN", 50.0}, {"stVAT", 0}, {"Kurs", 4.2}, {"Wal", QString("EUR")}, {"Kat", QString("KB-7")}});
    Line("L2", "E1", "Wtyk", 1, 0, 0, "0%",
         {{"CN", 0.0}, {"stVAT", 0}, {"Kurs", 4.2345}, {"Wal", QString("EUR")}});
    // Here the caller chooses the variant through PrintKind before the call, and the print must
    // leave it as it was.
    PrintKind = "EXWYC";
    PrintExportInvoiceInPln("E1", {});
    EXPECT_EQ(S(PrintKind), "EXWYC");
    // 50.00 x 4.2345 = 211.73 a unit, twice 423.46 the line; the invoice 100.00 EUR x 4.2345 =
    // 423.45 PLN.
    test::ExpectTextsInOrder(Pdf(), {"Faktura", "EX/1/2024", "1 Kabel 2 szt 50,00 100,00 EUR 0% 211,73 423,46",
                                     "[Nr katalogowy: KB-7]", "Razem 423,45",
                                     "Wartość w dewizach : 100,00 EUR",
                                     "Wartość wyceny w PLN : 423,45 kurs 4,2345 z dnia 14.03.2024 tabela NBP 052/A/NBP/2024"});
    // The print values every line at the invoice's rate and writes nothing back.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Kurs FROM " + Tab("spec") + " WHERE ID = ?", {QString("L1")}).toDouble(),
                     4.2);
    // Reads every field of both tables in id order, so comparing two readings catches a change in
    // any column, not just in the rate.
    const auto rows = [] {
        QStringList out;
        for (const char* table : {"faktury", "spec"}) {
            TDataSet ds;
            EXPECT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab(table) + " ORDER BY ID"));
            for (; !ds.Eof(); ds.Next())
                for (int i = 0; i < ds.FieldCount(); ++i) out << ds.Field(i).toString();
        }
        return out;
    };
    const QStringList before = rows();
    PrintExportInvoiceInPln("E1", {});
    EXPECT_EQ(rows(), before);
    // A margin invoice prints without the VAT column.
    PrintKind = "EXWYCVM";
    PrintExportInvoiceInPln("E1", {});
    // The variant EXWYCVM hides the Dvat object in the template that the other variant shares.
    EXPECT_FALSE(EnsureFPreview().Template("frxFakEXU")->FindObject("Dvat")->visible);
    // Not valued yet: the notice, the lines untouched.
    Header("E2", "EXP", "EX/2/2024", {{"Kurs", 0.0}});
    Line("L3", "E2", "Kabel", 1, 0, 0, "0%", {{"CN", 50.0}, {"Kurs", 3.0}});
    TestUi().Reset();
    PrintExportInvoiceInPln("E2", {});
    EXPECT_EQ(S(TestUi().notices.value(0)), "Wyceń fakturę !");
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    // The line's own rate of 3.0 must survive the refusal.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Kurs FROM " + Tab("spec") + " WHERE ID = ?", {QString("L3")}).toDouble(),
                     3.0);
}

TEST_P(SalesKindPrints, ExportInvoiceInPlnInForintsConvertsPerHundredAndWritesNothing) {
    // 10 000 HUF at 1.0366 for 100 forints: 5 000 HUF a unit is 51.83 PLN, the invoice 103.66 PLN.
    Header("E3", "EXP", "EX/3/2024",
           {{"NB", QString("N")}, {"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"Przel", 100},
            {"Wart", 10000.0}, {"Drozl", QString("20240314")},
            {"RejVKO", QString("052/A/NBP/2024")}});
    // Lines written with another unit: the print values them at the invoice's rate for its units
    // and leaves them as they are.
    for (const char* id : {"L5", "L6"})
        Line(id, "E3", "Kabel", 1, 0, 0, "0%",
             {{"CN", 5000.0}, {"stVAT", 0}, {"Kurs", 1.0366}, {"przel", 1}, {"Wal", QString("HUF")}});
    // The lines say that the rate is for 1 forint and the invoice that it is for 100. Trusting the
    // lines would give 5 000 × 1.0366 = 5 183.00 a unit, a hundred times too much.
    PrintKind = "EXWYC";
    PrintExportInvoiceInPln("E3", {});
    test::ExpectTextsInOrder(Pdf(), {"1 Kabel 1 szt 5 000,00 5 000,00 HUF 0% 51,83 51,83",
                                     "2 Kabel 1 szt 5 000,00 5 000,00 HUF 0% 51,83 51,83",
                                     "Razem 103,66", "Wartość w dewizach : 10 000,00 HUF",
                                     "Wartość wyceny w PLN : 103,66 kurs 1,0366"});
    // Both lines must still hold the unit 1 they were written with, so the print has not corrected
    // them.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ? AND przel = ?",
                         {QString("E3"), 1})
                  .toInt(),
              2);
}

TEST_P(SalesKindPrints, DraftShowsAllLinesRefusesToPrintAndAnUnknownIdPrintsNothing) {
    // "$" in Akt marks a document still being edited; it has no number yet.
    Header("R1", "RAC", "", {{"Akt", QString("$")}});
    Line("L1", "R1", "Żywa", 1, 10, 0, "zw");
    // On a saved bill a cancelled line is left out, but a draft must show it.
    Line("L2", "R1", "Wykreślona w edycji", 1, 5, 0, "zw", {{"Anul", QString("T")}});
    PrintSalesDocument("R1");
    test::ExpectTextsInOrder(Pdf(), {"Żywa", "Wykreślona w edycji"});
    // One original is asked for. The draft may be viewed but not printed, so no pass is recorded
    // and the user gets the notice.
    PrintBill("R1", {1, 0, 0, 0});
    EXPECT_TRUE(passes_.empty());
    EXPECT_EQ(S(TestUi().notices.last()), S(kUnsavedPrintNotice));
    TestUi().Reset();
    // The three prints have the same signature, so one loop can call them. The quotes in the id
    // are plain characters of a value, so it matches no document although R1 is in the table, and
    // the print ends silently.
    for (auto print : {PrintBill, PrintReceipt, PrintInternalInvoice})
        print("R1' OR '1'='1", {});
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_TRUE(TestUi().notices.isEmpty());
}

TEST_P(SalesKindPrints, LineExportFilesInTheirFormatsWrittenWhole) {
    Header("F1", "VAT", "FV/5/2024");
    // Writes a line whose net price is exactly cn. Line() stores the net price worked back from
    // the rounded gross one, so the update afterwards puts the given figure in place and the
    // export can be compared to the cent.
    const auto line = [&](const char* id, const char* name, double cn, const Row& extra) {
        Row r{{"NrR", QString("FV/5/2024")}, {"Kat", QString("KAT-") + id},
              {"PKW", QString("22.19")}};
        Merge(r, extra);
        Line(id, "F1", name, 2, RoundTo(2, cn * 1.23), 23, "23%", r);
        EXPECT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET CN = ? WHERE ID = ?", {cn, QString(id)}),
                  1)
            << S(LastExecError);
    };
    // The name holds the characters both formats must treat: XML escapes quotes, the ampersand and
    // angle brackets, while the text file turns the quotes into backticks and leaves the others
    // alone.
    line("A1", "Wąż \"ogrodowy\" & złączka <3/4>", 12.5, {});
    // A line without a classification number must keep its empty place between two semicolons, or
    // the later fields would move.
    line("A2", "Kran", 10, {{"PKW", QString()}});
    line("A3", "Zawór", 1.05, {});
    line("A4", "Skreślony", 1, {{"Anul", QString("T")}});
    const QString xml = SalesLinesXml("F1");
    EXPECT_EQ(S(xml.left(70)),
              "<?xml version=\"1.0\" encoding=\"windows-1250\"?><DOK faktura=\"FV/5/2024\">");
    EXPECT_TRUE(xml.endsWith("</DOK>"));
    EXPECT_FALSE(xml.contains('\n'));
    // Eight elements for each of three lines make 24; the cancelled fourth line would make 32.
    EXPECT_EQ(xml.count("<KOD>") + xml.count("<IL>") + xml.count("<JM>") + xml.count("<CENAN>") +
                  xml.count("<CENAB>") + xml.count("<VAT>") + xml.count("<PKWIU>") +
                  xml.count("<NAZWA>"),
              24);
    // Prices use a decimal point here and a comma in the text file. The gross price is 12.50 ×
    // 1.23 = 15.375, written as 15.38.
    EXPECT_TRUE(xml.contains("<KOD>KA1</KOD><IL>2</IL><JM>szt</JM><CENAN>12.5</CENAN>"
                             "<CENAB>15.38</CENAB><VAT>23%</VAT><PKWIU>22.19</PKWIU>"
                             "<NAZWA>Wąż &quot;ogrodowy&quot; &amp; złączka &lt;3/4&gt;</NAZWA>"))
        << S(xml);
    EXPECT_FALSE(xml.contains("Skreślony"));
    const QString txt = SalesLinesMorvask("F1");
    EXPECT_EQ(S(txt),
              "KAT-A1;2;12,5;Wąż `ogrodowy` & złączka <3/4>;23%;22.19;szt;FV/5/2024;12,5\r\n"
              "KAT-A2;2;10;Kran;23%;;szt;FV/5/2024;10\r\n"
              "KAT-A3;2;1,05;Zawór;23%;22.19;szt;FV/5/2024;1,05\r\n");
    // Through the dialog: the file in windows-1250, the notice; a document without lines writes
    // nothing.
    const QString file = dir_.filePath("linie");
    // The scripted answer to the file dialog has no extension, so the export has to add ".xml"
    // itself.
    TestUi().fileAnswers.push_back(file);
    ExportSalesLinesToXml("F1");
    QFile f(file + ".xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("W\xB9\xBF"));  // "Wąż" in windows-1250
    EXPECT_EQ(S(TestUi().notices.last()), S("Zapisono do pliku " + file + ".xml"));
    Header("F2", "VAT", "FV/6/2024");
    // F2 has a header and no lines, so the file must not be created even though a name was chosen.
    TestUi().fileAnswers.push_back(dir_.filePath("pusty.txt"));
    ExportSalesLinesToMorvask("F2");
    EXPECT_EQ(S(TestUi().notices.last()), "Nie znaleziono pozycji dokumentu");
    EXPECT_FALSE(QFile::exists(dir_.filePath("pusty.txt")));
    // A folder that cannot be written: the error, never the success notice.
    TestUi().fileAnswers.push_back(dir_.filePath("brak/folderu/plik.txt"));
    // The folder does not exist, so the file cannot be opened for writing.
    ExportSalesLinesToMorvask("F1");
    EXPECT_TRUE(TestUi().notices.last().startsWith("Nie można zapisać pliku"));
}

TEST_P(SalesKindPrints, StatementAndGoodsCardOptionDialogs) {
    TFDrukFakKontrah d;
    const QDate today = QDate::currentDate();
    // The period starts on 1 January of the year that held the day 730 days ago: on 15 March 2024
    // that day is 16 March 2022, so it starts on 1 January 2022.
    EXPECT_EQ(d.DTFod->date(), QDate(today.addDays(-730).year(), 1, 1));
    EXPECT_EQ(d.DTFDo->date(), QDate(today.year(), 12, 31));
    EXPECT_TRUE(d.CBP->isChecked() && d.CBN->isChecked() && d.CBZ->isChecked());
    EXPECT_TRUE(d.Bzap->isDefault());  // Enter confirms
    // Confirmed with only the unpaid box: the statement of the client in the preview.
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")}, {"Alias", QString("ZEBATY")},
                                    {"Nazw", QString("Klient Zębaty")}, {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    // The due date at the end of 2099 keeps this invoice unpaid but not overdue on whatever day
    // the test runs. F2 below is paid in full, so the unpaid box alone must leave it out.
    Header("F1", "VAT", "FV/1/2024", {{"IDk", QString("K1")}, {"Wart", 10.0}, {"Tpl", QString("20991231")}});
    Header("F2", "VAT", "FV/2/2024", {{"IDk", QString("K1")}, {"Wart", 20.0}, {"Zap", 20.0}});
    // Plays the user: clears the paid and overdue boxes, moves the start date and presses the
    // confirming button. The dialog's own result is returned, so the click decides and not the
    // script.
    TestUi().modalHandlers["TFDrukFakKontrah"] = [](QDialog* dialog) {
        auto* f = static_cast<TFDrukFakKontrah*>(dialog);
        f->CBP->setChecked(false);
        f->CBZ->setChecked(false);
        f->DTFod->setDate(QDate(2024, 1, 1));
        f->Bzap->click();
        return f->result();
    };
    // ClientID is still empty, so the dialog must not open at all.
    d.ShowAndPrint();  // no client: nothing
    EXPECT_FALSE(TestUi().modalsShown.contains("TFDrukFakKontrah"));
    d.ClientID = "K1";
    d.ShowAndPrint();
    // The label with the client's name is filled in when the dialog is run for that client.
    EXPECT_TRUE(d.La->text().contains("Klient Zębaty"));
    EXPECT_TRUE(TestUi().modalsShown.contains("TFPreview"));
    const QString pdf = Pdf();
    EXPECT_TRUE(pdf.contains("FV/1/2024"));
    EXPECT_FALSE(pdf.contains("FV/2/2024"));
    // The goods card file: the query of the choices, the price mode and level.
    QString sql, mode, level;
    QVariantList params;
    // Replaces the builder with one that keeps its arguments. It refers to local variables of this
    // test, so it has to be removed again at the end.
    PrintBuilders().stockSheet = [&](const QString& q, const QVariantList& v, const QString& m,
                                     const QString& l, int preview) {
        sql = q, params = v, mode = m, level = l;
        EXPECT_EQ(preview, 1);
    };
    TFDrKart k;
    k.show();
    // Hidden and shown again, since a list filled on every show would then hold six entries
    // instead of three.
    k.hide();
    k.show();
    EXPECT_EQ(k.CBrc->count(), 3);
    EXPECT_EQ(k.CBrc->currentIndex(), 0);
    // With nothing chosen the query takes all goods not cancelled, by code, at mode "z" and the
    // first price level.
    k.BzapClick();
    EXPECT_EQ(S(sql), S("SELECT * FROM " + Tab("towary") + " WHERE Anul <> ? ORDER BY Kod"));
    EXPECT_EQ(S(mode), "z");
    EXPECT_EQ(S(level), "1");
    // Each control changes one part of the call: the box adds Stan > 0, the fourth group adds WG =
    // ?, and the radio buttons set the order and the mode. The level is counted from 1, so index 2
    // gives "3".
    k.CB0->setChecked(true);
    k.CBro->setCurrentIndex(3);
    k.Rnaz->setChecked(true);
    k.Rbo->setChecked(true);
    k.CBrc->setCurrentIndex(2);
    k.Bzap->click();
    EXPECT_EQ(S(sql), S("SELECT * FROM " + Tab("towary") +
                        " WHERE Anul <> ? AND Stan > 0 AND WG = ? ORDER BY Nazw"));
    // The values must follow the order of the question marks: "T" for the cancelled mark, then "M"
    // for the group.
    EXPECT_EQ(params, (QVariantList{QString("T"), QString("M")}));
    EXPECT_EQ(S(mode), "o");
    EXPECT_EQ(S(level), "3");
    EXPECT_TRUE(k.isVisible());  // stays open
    k.hide();
    // The query runs on the schema's goods table.
    test::CreateFirmTestTables({"towary"});
    TDataSet ds;
    // Comparing the text above cannot show a wrong column name, so the last query is also run on
    // the real table.
    EXPECT_TRUE(OpenQuery(ds, sql, params)) << S(LastExecError);
    PrintBuilders().stockSheet = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesKindPrints, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
