// Golden printouts of the sales invoices: VAT invoices (mixed rates, discount, currency), the
// advance, the final invoice over two advances and the correction, written to the schema's own
// tables, prepared in the preview window and checked as PDF text against figures worked by hand.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Mail.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/LocalServers.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/InvoiceWzPrints.h"
#include "printing/builders/PaymentPrints.h"
#include "printing/builders/SalesPrints.h"
#include "printing/builders/WarehousePrints.h"
#include "printing/builders/TFfaktPDru.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"
#include "sales/fiscal/ReceiptPrinter.h"
#include "sales/fiscal/TFDF.h"
#include "sales/fiscal/tests/PrinterSimulator.h"
#include "sales/lists/Register.h"
#include "shell/Commands.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture for the printouts. Header and Line write a document into faktury and spec, a test asks
// for the printout by its ID, and the outcome is read in one of two places: Pdf() renders what the
// preview window last prepared, while passes_ holds what was sent to the printer. The suite is
// parameterised, so each test runs once per engine.
class SalesPrints : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here again; going on would create tables without a usable connection. The
        // same check after the tables are created stops the rest of the preparation.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "spec", "klienci", "zamsy"});
        if (HasFatalFailure()) return;
        TestUi().Reset();
        // Answers the window's modal run at once, so PrintSalesDocument returns to the test. The
        // prepared report stays in the window, which is why Pdf() can read it afterwards.
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        // The preview window is shared and outlives a test, so its firm is set anew each time
        // rather than taken from whatever ran before. The seller's name and address the tests look
        // for come from this sample.
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        passes_.clear();
        // Takes the printer's place: each pass is recorded with its number of copies, and true
        // tells the caller that printing succeeded. Two copies arrive as one pass with copies = 2,
        // not as two passes.
        p.Services.print = [this](const report::TPreparedReport& pages, int copies) {
            passes_.push_back({pages, copies});
            return true;
        };
        // The registry is emptied first so that it holds just what InstallSalesPrints registers.
        // The tests for kinds without a printout, such as RAC and EXU, depend on no other builder
        // being left there.
        PrintBuilders().salesDocument.clear();
        InstallSalesPrints();
    }
    void TearDown() override {
        // The callback captures this fixture, and the window lives on after the fixture is
        // destroyed, so the link has to be cut before the object goes.
        EnsureFPreview().Services.print = nullptr;
        // Settings are shared by the whole process. A colour or caption left behind would change
        // the next test's printout.
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Inserts a faktury row for an ordinary PLN invoice: issued 15 March 2024, sold the day
    // before, due in 14 days on the 29th, active and not cancelled. Values in extra replace these
    // defaults. WSK is a string of sixteen flags, all N here; tests set a T at a position counted
    // from 1. A failed ASSERT leaves this helper, not the test that called it.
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
              {"NB", QString("N")},
              {"Wal", QString("PLN")},
              {"Kurs", 1.0},
              {"WSK", QString("NNNNNNNNNNNNNNNN")},
              {"Akt", QString("T")},
              {"Anul", QString("N")},
              {"Wers", 0}};
        Merge(r, extra);
        ASSERT_EQ(InsertRow("faktury", r), 1) << S(LastExecError);
    }
    // A line at a rate: class 2 basic, 1 preferential, 3 exempt.
    void Line(const QString& id, const QString& doc, const QString& nazw, double il, double cn,
              double vat, int stVat, const QString& nvat, const Row& extra = {}) {
        // The gross unit price CB is derived from the net one and rounded to the grosz: 10.00 at
        // 23% gives 12.30. It is worked out before extra is merged, so a test that changes CN or
        // Vat through extra has to give CB as well.
        Row r{{"ID", id},
              {"IDf", doc},
              {"Typ", QString("VAT")},
              {"Kod", "K" + id},
              {"Nazw", nazw},
              {"il", il},
              {"CN", cn},
              {"CB", RoundTo(2, cn * (100 + vat) / 100)},
              {"Vat", vat},
              {"stVAT", stVat},
              {"NVat", nvat},
              {"JM", QString("szt")},
              {"Poz", ++poz_},
              {"Akt", QString("T")},
              {"Anul", QString("N")},
              {"Wers", 0}};
        Merge(r, extra);
        ASSERT_EQ(InsertRow("spec", r), 1) << S(LastExecError);
    }
    // Overrides a column already in the row, or appends it, so that a column is not listed twice
    // in the INSERT. Names are compared with case: an extra "VAT" would not replace the default
    // "Vat" but stand beside it.
    static void Merge(Row& r, const Row& extra) {
        for (const auto& [c, v] : extra) {
            bool replaced = false;
            for (auto& [c0, v0] : r)
                if (c0 == c) v0 = v, replaced = true;
            if (!replaced) r << std::pair{c, v};
        }
    }
    // Writes the given pages, or without an argument those last prepared in the preview window,
    // and returns their text. The file name is the same each time, so a second call overwrites the
    // first PDF; tests keep the returned text, not the file.
    QString Pdf(const report::TPreparedReport* pages = nullptr) {
        const QString file = dir_.filePath("out.pdf");
        EXPECT_TRUE(report::WritePdf(pages ? *pages : EnsureFPreview().Prepared(), file));
        return test::PdfText(file);
    }
    // Turns each run of spaces and line breaks into one space. Table cells are set apart by
    // varying gaps in the extracted text, and this lets a test expect a whole row as "125,30 23%
    // 28,82 154,12".
    static QString Squeeze(QString s) { return s.simplified(); }
    void ExpectInOrder(const QString& pdf, const QStringList& texts) {
        test::ExpectTextsInOrder(Squeeze(pdf), texts);
    }
    // Puts each column of a row into one string of name=value parts. Taken before and after a
    // print and compared, it shows that printing changed no column, whichever that might be. A
    // missing row gives an empty string.
    QString RowDump(const QString& table, const QString& id) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab(table) + " WHERE ID = ?", {id}));
        QStringList out;
        for (int i = 0; !ds.Eof() && i < ds.FieldCount(); ++i)
            out << ds.FieldName(i) + "=" + ds.Field(i).toString();
        return out.join('|');
    }
    // Counts on through all the documents of one test, so Poz rises in the order in which Line was
    // called.
    int poz_ = 0;
    // Passes caught by the print callback, oldest first. A test that prints several times clears
    // it in between, otherwise the indexes still point at earlier passes.
    std::vector<test::PrintedPass> passes_;
    QTemporaryDir dir_;
};

TEST_P(SalesPrints, VatInvoiceWithMixedRatesAndDiscountPrintsItsSummaryAndWords) {
    Header("F1", "VAT", "FV/7/2024",
           {{"Notk", QString("Uwagi [nrrej] 2+2")}, {"Nazw", QString("Firma [DoZap] 1+1")}});
    // The price before the discount is 13.89, and 10% off makes it 12.50, the price billed. The
    // other lines have no discount, so the sum of discounts on the page comes from this line
    // alone.
    Line("L1", "F1", "Śruba M6", 10, 12.5, 23, 2, "23%",
         {{"PrRab", 10.0}, {"Cena", 13.89}, {"CB", 15.38}});
    Line("L2", "F1", "Książka", 3, 40, 8, 1, "8%");
    Line("L3", "F1", "Szkolenie", 1, 50, 0, 3, "zw");
    // Three pieces at 0.10 give 0.30 net and 0.069 VAT, printed as 0,07. This tiny line exercises
    // rounding both in its own row and in the sum of the 23% rate, where 28.75 and 0.07 meet the
    // 28.82 taken from the total.
    Line("L4", "F1", "Nakrętka", 3, 0.10, 23, 2, "23%");
    // A cancelled line of an issued invoice must neither print nor enter the totals: with its
    // 99.00 the net sum would be 394.30 instead of 295.30. A draft treats such a line differently,
    // see the test for drafts below.
    Line("L5", "F1", "Skreślona", 1, 99, 23, 2, "23%", {{"Anul", QString("T")}});
    PrintSalesDocument("F1");
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    EXPECT_EQ(S(PrintKind), "VAT");
    const QString pdf = Pdf();
    // The 23% rate: 125.00 + 0.30 net, VAT once from the sum: round(0.23 x 125.30) = 28.82. The
    // discount given: 10 x round(15.38 x 10 / 90) = 17.10.
    ExpectInOrder(pdf, {"Faktura VAT",
                        "FV/7/2024",
                        "ORYGINAŁ",
                        "Hurtownia Zębatka",
                        "Firma [DoZap] 1+1",
                        "Śruba M6",
                        "10",
                        "10,00%",
                        "12,50",
                        "125,00",
                        "23%",
                        "28,75",
                        "153,75",
                        "Książka",
                        "40,00",
                        "120,00",
                        "8%",
                        "9,60",
                        "129,60",
                        "Szkolenie",
                        "50,00",
                        "zw",
                        "Nakrętka",
                        "0,10",
                        "0,30",
                        "0,07",
                        "0,37",
                        "125,30 23% 28,82 154,12",
                        "120,00 8% 9,60 129,60",
                        "50,00 zw 0,00 50,00",
                        "Rabat : 17,10",
                        "Razem 295,30 38,42 333,72",
                        "Do zapłaty : 333,72 zł",
                        "trzysta trzydzieści trzy zł i 72/100",
                        "przelew",
                        "Uwagi [nrrej] 2+2"});
    // The two absent texts are the cancelled line and the conversion note, which has no place on
    // an invoice in PLN.
    EXPECT_FALSE(pdf.contains("Skreślona"));
    EXPECT_FALSE(pdf.contains("Przeliczono"));
    EXPECT_EQ(EnsureFPreview().Prepared().pages.size(), 1u);
}

TEST_P(SalesPrints, FirmPrintSettingsShapeTheVatInvoice) {
    // Stores one setting under its key. The text goes to nazw, the number to n1 and the long
    // tagged text to nazw4; the calls below use whichever of the three their key needs.
    const auto set = [](const QString& key, const QString& text, int n1 = 0, const QString& memo = {}) {
        SettingRow row;
        row.id = key;
        row.nazw = text;
        row.nazw4 = memo;
        row.n1 = n1;
        Settings().Set(key, row);
    };
    set("NAGKOL", "#FFFF00");
    set("DRUKBW", "T");
    set("DRUKKOD", "", 2);
    set("WYSTFA", "P", 1);
    set("FDSP", "2");
    set("CENNET", "T");
    set("NORABSU", "T");
    set("STOPKA", "", 0, MakeTag("Zgodność z normą ISO 9001", "OPIS") + MakeTag("T", "ISO"));
    Header("F1", "VAT", "FV/9/2024", {{"NB", QString("B")}});
    // Gross basis: 2 x 12.30 = 24.60 gross, net 24.60 x 100 / 123 = 20.00, VAT 4.60.
    Line("L1", "F1", "Śruba M6", 2, 10, 23, 2, "23%", {{"PrRab", 10.0}, {"Cena", 13.67}});
    PrintSalesDocument("F1");
    const QString pdf = Pdf();
    // The buyer's block on the left, the seller's on the right; the issuer signs on the right.
    ExpectInOrder(pdf, {"Nabywca", "Klient Zębaty", "14 mar 2024", "Sprzedawca", "Hurtownia Zębatka",
                        "Cena brutto", "Cena netto", "Śruba M6", "12,30", "10,00", "24,60",
                        "Razem 20,00 4,60 24,60", "Osoba uprawniona do otrzymywania faktur",
                        "Osoba upoważniona do wystawiania faktur", "Zgodność z normą ISO 9001"});
    // Template returns the report object kept by the window, and a print alters that object
    // itself. The pointer therefore stays good for the checks after the second print, which show
    // that colours and fonts set for the first one do not stick.
    report::TReport* r = EnsureFPreview().Template("frxFakVat");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->FindObject("Mlp")->fill, QColor(Qt::yellow));
    EXPECT_EQ(r->FindObject("Mnr")->fill, QColor(Qt::yellow));
    EXPECT_EQ(r->FindObject("MWN")->fill, QColor(0xF3, 0xF3, 0xF3));
    EXPECT_EQ(r->FindObject("Memo8")->frame.colour, QColor(Qt::black));
    EXPECT_EQ(r->FindObject("Memo1")->font.size, 14);
    EXPECT_FALSE(r->FindObject("Msrab")->visible);
    EXPECT_FALSE(r->FindObject("Lsrab")->visible);
    // Without the settings the next printout is as designed again: white headings on request,
    // no second price, the sale date hidden when the firm does not print it.
    Settings().Clear();
    set("NAGLBIALE", "T");
    set("FDSP", "", 1);
    PrintSalesDocument("F1");
    const QString plain = Pdf();
    EXPECT_FALSE(plain.contains("Cena netto"));
    EXPECT_FALSE(plain.contains("data sprzedaży"));
    EXPECT_FALSE(plain.contains("ISO 9001"));
    // The same invoice now shows its discount, which NORABSU had hidden: 12.30 x 10 / 90 = 1.37 a
    // piece, 2.74 for two. Seller and buyer, and the two signatures, are back in their designed
    // order.
    ExpectInOrder(plain, {"Sprzedawca", "Hurtownia Zębatka", "Nabywca", "Klient Zębaty", "12,30",
                          "Rabat : 2,74", "Osoba upoważniona do wystawiania faktur",
                          "Osoba uprawniona do otrzymywania faktur"});
    EXPECT_EQ(r->FindObject("Mlp")->fill, QColor(Qt::white));
    EXPECT_EQ(r->FindObject("Mnr")->fill, QColor(Qt::white));
    EXPECT_NE(r->FindObject("Memo8")->frame.colour, QColor(Qt::black));
    EXPECT_EQ(r->FindObject("Memo1")->font.size, 10);
}

TEST_P(SalesPrints, TransferSlipUnderTheInvoiceOnTheOriginalOnly) {
    // 2 x 10.00 net at 23%: 24.60 gross, 4.60 paid, 20.00 left for the transfer.
    Header("F1", "VAT", "FV/5/2024",
           {{"WSK", QString("NNNNNNTNNNNNNNNN")}, {"BankN", QString("12 1020 3040")},
            {"Bank", QString("Bank Polski")}, {"Zap", 4.6}});
    Line("L1", "F1", "Śruba M6", 2, 10, 23, 2, "23%");
    // Asks for one original and one copy. With the seventh WSK flag set, the kind becomes VATP,
    // whose template carries the transfer slip; the two recorded passes then show it under the
    // first and not under the second.
    ASSERT_EQ(PrintByKind("VAT", "F1", {1, 1, 0, 0, false}), 1);
    EXPECT_EQ(S(PrintKind), "VATP");
    ASSERT_EQ(passes_.size(), 2u);
    ExpectInOrder(Pdf(&passes_[0].pages),
                  {"Strona 1 z 1", "Śruba M6", "Razem 20,00 4,60 24,60", "linia cięcia",
                   "odcinek dla zleceniodawcy", "Polecenie przelewu / wpłata gotówkowa",
                   "nazwa odbiorcy", "Hurtownia Zębatka Spółka z o.o.", "Kraków ul. Długa 5",
                   "nr rachunku odbiorcy", "12 1020 3040", "12 1020 3040", "PLN 20,00",
                   "dwadzieścia zł i 00/100", "Klient Zębaty", "Warszawa ul. Polna 1", "tytułem",
                   "Faktura nr FV/5/2024", "Termin płatności 29 mar 2024"});
    // The account number is spread out for the boxes of the slip: one space between digits and two
    // between groups. The normal spelling, "12 1020 3040", is expected in the text as well.
    EXPECT_EQ(S(EnsureFPreview().Template("frxFakVatP")->Variable("nr_konta")), "1 2  1 0 2 0  3 0 4 0");
    EXPECT_FALSE(Pdf(&passes_[1].pages).contains("Polecenie przelewu"));
    // The same request on a margin invoice prints the plain invoice.
    passes_.clear();
    Header("M1", "VMP", "FM/1/2024", {{"WSK", QString("NNNNNNTNNNNNNNNN")}});
    Line("L2", "M1", "Śruba M6", 2, 10, 23, 2, "23%");
    ASSERT_EQ(PrintByKind("VMP", "M1", {1, 0, 0, 0, false}), 1);
    EXPECT_EQ(S(PrintKind), "VMP");
    ASSERT_EQ(passes_.size(), 1u);
    EXPECT_FALSE(Pdf(&passes_[0].pages).contains("Polecenie przelewu"));
}

TEST_P(SalesPrints, ForeignLanguagesPrintTheirCaptionsAndBilingualHints) {
    const struct {
        // Stored in Defni. 1 gives English captions and 2 German ones; 9 has no captions of its
        // own here and must come out in Polish.
        int language;
        // Stored in Inf. The J2 tag asks for the Polish name in brackets beside the foreign one;
        // without it a foreign invoice carries no Polish hints.
        const char* inf;
        QStringList texts;
    } cases[] = {
        {1,
         "<J2>T</J2>",
         {"Invoice (Faktura VAT)", "ORIGINAL", "Seller (Sprzedawca)",
          "(Data sprzedaży) Sales date :", "Purchaser (Nabywca)", "Items (Nazwa towaru/usługi)",
          "(Razem) TOTAL", "(Do zapłaty) Payment :", "one*two*three 00/100 PLN",
          "VAT to be settled by the Buyer (Do rozliczenia podatku zobowiązany jest nabywca "
          "usługi.)"}},
        {2,
         "",
         {"Rechnung", "Verkäufer", "Verkaufsdatum :", "Käufer", "Artikelbezeichnung", "ENDBETRAG",
          "Zur Zahlung :", "eins*zwei*drei 00/100 PLN", "MwSt vom Käufer beglichen werden"}},
        {9,
         "",
         {"Faktura VAT", "ORYGINAŁ", "Nabywca", "Słownie :", "sto dwadzieścia trzy zł i 00/100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const QString id = QString("FL%1").arg(c.language);
        // The twelfth WSK flag is set in each case, and both foreign invoices expect the sentence
        // that the buyer settles the VAT. The total is 123.00 throughout, so the words are easy to
        // compare: English and German spell it digit by digit, Polish as a number.
        Header(
            id, "VAT", "FV/" + id,
            {{"Defni", c.language}, {"Inf", QString(c.inf)}, {"WSK", QString("NNNNNNNNNNNTNNNN")}});
        Line("L" + id, id, "Śruba", 1, 100, 23, 2, "23%");
        PrintSalesDocument(id);
        const QString pdf = Pdf();
        ExpectInOrder(pdf, c.texts);
        // The absence of hints is checked for German alone, since the English case asks for them
        // and the Polish one has nothing to translate.
        if (c.language == 2) EXPECT_FALSE(pdf.contains("(Sprzedawca)"));
    }
}

TEST_P(SalesPrints, PaymentTermPaidLineBankAndServiceColumns) {
    Header("P1", "VAT", "FV/11/2024",
           {{"Zap", 50.0},
            {"BankN", QString("12 1020 3040")},
            {"Bank", QString("PKO BP")},
            {"BankS", QString("BPKOPLPW")},
            {"WSK", QString("NNTNNNNNNNNNNNNN")}});
    Line("L1", "P1", "Montaż", 1, 100, 23, 2, "23%", {{"JM", QString("kpl")}});
    PrintSalesDocument("P1");
    QString pdf = Pdf();
    ExpectInOrder(
        pdf, {"Do zapłaty : 123,00 zł", "Zapłacono: 50,00 zł Pozostało do zapłaty: 73,00 zł",
              "przelew (14 dni) na dzień 29.03.2024", "12 1020 3040", "PKO BP Swift: BPKOPLPW"});
    // With the third WSK flag set, the unit of the line is left out although the row has one. The
    // second invoice has the same line without the flag and does print "kpl".
    EXPECT_FALSE(pdf.contains("kpl"));
    // No due date, no term: no term text, no bank lines; fully paid: no remaining line.
    Header("P2", "VAT", "FV/12/2024",
           {{"Zap", 123.0},
            {"Dni", 0},
            {"BankN", QString("12 1020 3040")},
            {"Inf", QString("<NOTER>T</NOTER>")}});
    Line("L2", "P2", "Montaż", 1, 100, 23, 2, "23%", {{"JM", QString("kpl")}});
    PrintSalesDocument("P2");
    pdf = Pdf();
    ExpectInOrder(pdf, {"kpl", "Do zapłaty : 123,00 zł", "przelew"});
    EXPECT_FALSE(pdf.contains("Pozostało"));
    // The term stays off the page even though Tpl still holds the helper's 29 March: this row has
    // Dni at 0 and a NOTER tag in Inf. The account number is left out too, although BankN is
    // filled in.
    EXPECT_FALSE(pdf.contains("termin zapłaty"));
    EXPECT_FALSE(pdf.contains("12 1020 3040"));
}

TEST_P(SalesPrints, CurrencyInvoicePrintsThePlnVatAndTheRateToFourPlaces) {
    Header("F2", "VAT", "FV/8/2024",
           {{"Wal", QString("EUR")},
            {"Kurs", 4.2345},
            {"Wart", 246.0},
            {"Drozl", QString("20240314")},
            {"RejVKO", QString("052/A/NBP/2024")},
            {"WSK", QString("NNNNNNNNNTNNNNNN")}});
    Line("L1", "F2", "Licencja", 2, 100, 23, 2, "23%");
    // Taken before printing. The PLN amounts are worked out for the page and must not find their
    // way back into the invoice or its line.
    const QString before = RowDump("faktury", "F2") + RowDump("spec", "L1");
    PrintSalesDocument("F2");
    const QString pdf = Pdf();
    // PLN: net round(200 x 4.2345) = 846.90, VAT round(46 x 4.2345) = 194.79.
    ExpectInOrder(pdf, {"Razem 200,00 46,00 246,00", "Razem PLN 846,90 PLN 194,79 1 041,69",
                        "Do zapłaty : 246,00 EUR", "dwieście czterdzieści sześć EUR i 00/100",
                        "Przeliczono po kursie 1 EUR = 4,2345", "tabela 052/A/NBP/2024",
                        "( Razem 1 041,69 PLN )"});
    EXPECT_EQ(S(RowDump("faktury", "F2") + RowDump("spec", "L1")), S(before));
}

TEST_P(SalesPrints, CurrencyPrintoutsConvertForTheUnitsTheRateIsQuotedFor) {
    // One line of 23%; PLN = amount x rate / units, each sum rounded to the grosz.
    struct Case {
        // Currency code, written to both the header and the line.
        const char* wal;
        // PLN for as many units as przel says, so 1.0366 with 100 means 0.010366 PLN for a single
        // forint.
        double kurs;
        QVariant przel;  // as stored; old rows have none or 0
        // Net value in the currency. The header's totals follow from it at 23%: for 200 the gross
        // is 246.00 and the VAT 46.00.
        double net;
        QStringList texts;
    };
    const QList<Case> cases{
        // 200 + 46 EUR at 4.3210: 864.20 + 198.77 = 1 062.97.
        {"EUR", 4.3210, 1, 200, {"Razem PLN 864,20 PLN 198,77 1 062,97",
                                 "Przeliczono po kursie 1 EUR = 4,3210", "( Razem 1 062,97 PLN )"}},
        // 10 000 + 2 300 HUF at 1.0366 for 100: 103.66 + 23.84 = 127.50.
        {"HUF", 1.0366, 100, 10000, {"Razem PLN 103,66 PLN 23,84 127,50",
                                     "Przeliczono po kursie 100 HUF = 1,0366",
                                     "( Razem 127,50 PLN )"}},
        // 50 000 + 11 500 JPY at 2.7123 for 100: 1 356.15 + 311.91 = 1 668.06.
        {"JPY", 2.7123, 100, 50000, {"Razem PLN 1 356,15 PLN 311,91 1 668,06",
                                     "Przeliczono po kursie 100 JPY = 2,7123",
                                     "( Razem 1 668,06 PLN )"}},
        // Rows written before the units were kept read as quoted for one unit.
        {"EUR", 4.3210, 0, 200, {"Razem PLN 864,20 PLN 198,77 1 062,97",
                                 "Przeliczono po kursie 1 EUR = 4,3210", "( Razem 1 062,97 PLN )"}},
        {"EUR", 4.3210, QVariant(), 200, {"Razem PLN 864,20 PLN 198,77 1 062,97",
                                          "( Razem 1 062,97 PLN )"}},
    };
    int n = 0;
    // Each case gets a document of its own, W1, W2 and so on, because the same currency comes up
    // more than once and the IDs must differ.
    for (const Case& c : cases) {
        const QString id = "W" + QString::number(++n);
        Header(id, "VAT", "FV/" + QString::number(20 + n) + "/2024",
               {{"Wal", QString(c.wal)},
                {"Kurs", c.kurs},
                {"Przel", c.przel},
                {"Wart", RoundTo(2, c.net * 1.23)},
                {"V2", RoundTo(2, c.net * 0.23)},
                {"Drozl", QString("20240314")},
                {"RejVKO", QString("052/A/NBP/2024")},
                {"WSK", QString("NNNNNNNNNTNNNNNN")}});
        // The line repeats the currency, rate and units of its header. In spec the column is
        // spelled "przel", in faktury "Przel".
        Line("L" + id, id, "Licencja", 1, c.net, 23, 2, "23%",
             {{"Wal", QString(c.wal)}, {"Kurs", c.kurs}, {"przel", c.przel}});
        PrintSalesDocument(id);
        // Set after the print but before the checks, so a mismatch names the currency and the
        // units of the case that failed.
        SCOPED_TRACE(std::string(c.wal) + " " + S(c.przel.toString()));
        ExpectInOrder(Pdf(), c.texts);
    }
}

TEST_P(SalesPrints, FinalInvoiceAndCorrectionInForintsConvertPerHundred) {
    // 10 000 + 2 300 HUF at 1.0366 for 100 forints: VAT 23.84 PLN, total 127.50 PLN.
    Header("K3", "VKO", "FK/5/2024",
           {{"Wal", QString("HUF")},
            {"Kurs", 1.0366},
            {"Przel", 100},
            {"Wart", 12300.0},
            {"V2", 2300.0},
            {"Drozl", QString("20240314")},
            {"RejVKO", QString("052/A/NBP/2024")},
            {"WSK", QString("NNNNNNNNNTNNNNNN")}});
    // An advance is entered with quantity -1. Here 15 000 of goods less 5 000 leaves the 10 000
    // net from which the figures above start.
    Line("Z3", "K3", "Zaliczka", -1, 5000, 23, 2, "23%");
    Line("G3", "K3", "Maszyna", 1, 15000, 23, 2, "23%");
    // The comma operator runs the print first, and only then does Pdf() read the pages it
    // prepared. Passing the two as separate arguments would leave their order open.
    ExpectInOrder((PrintSalesDocument("K3"), Pdf()),
                  {"Przeliczono po kursie 100 HUF = 1,0366", "( Razem 127,50 PLN )",
                   "Wartość podatku VAT = 23,84 PLN"});
    Header("C3", "KOR", "FK/6/2024",
           {{"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"Przel", 100}});
    Line("A3", "C3", "Klej", 5, 1000, 23, 2, "23%",
         {{"Typ", QString("KSM")}, {"IDwz", QString("P1")}});
    // Four pieces instead of five: -1 000 net and -1 230 gross. The sentence about the credit
    // prints the amount without its minus sign.
    Line("B3", "C3", "Klej", 4, 1000, 23, 2, "23%",
         {{"Typ", QString("KSP")}, {"IDwz", QString("P1")}});
    ExpectInOrder((PrintSalesDocument("C3"), Pdf()),
                  {"Uznajemy Państwa na kwotę 1 230,00 HUF", "Kurs : 100 HUF = 1,0366 PLN"});
}

TEST_P(SalesPrints, PlnInvoiceShowsNoRateAndWritesNothingBack) {
    // PLN rows may hold a rate of 0. It must neither turn the amounts to zero nor bring a
    // conversion note onto the page.
    Header("F3", "VZA", "FZ/1/2024", {{"Kurs", 0.0}});
    Line("L1", "F3", "Zaliczka na maszynę", 1, 1000, 23, 2, "23%");
    const QString before = RowDump("faktury", "F3") + RowDump("spec", "L1");
    PrintSalesDocument("F3");
    const QString pdf = Pdf();
    ExpectInOrder(pdf, {"Faktura VAT zaliczkowa", "FZ/1/2024", "Zaliczka na maszynę", "1 000,00",
                        "1 000,00 23% 230,00 1 230,00", "Do zapłaty : 1 230,00 zł",
                        "jeden tysiąc dwieście trzydzieści zł i 00/100"});
    EXPECT_FALSE(pdf.contains("Razem PLN"));
    EXPECT_FALSE(pdf.contains("Przeliczono"));
    EXPECT_EQ(S(RowDump("faktury", "F3") + RowDump("spec", "L1")), S(before));
}

TEST_P(SalesPrints, AdvanceInvoicePrintsTheWholeOrderBeforeItsOwnLines) {
    Header("Z1", "VZA", "FZ/2/2024", {{"RejZS", QString("ZS/1/2024")}});
    Line("L1", "Z1", "Zaliczka na zamówienie ZS/1/2024", 1, 100, 23, 2, "23%");
    int n = 0;
    // The ordered goods: name, quantity, net price, rate and the label of the rate. Two rates are
    // used so that the order's own summary needs two rows.
    for (const auto& [name, il, cn, vat, label] :
         std::initializer_list<std::tuple<const char*, double, double, double, const char*>>{
             {"Stół", 2, 100, 23, "23%"},
             {"Krzesło", 1, 50, 23, "23%"},
             {"Lampa", 4, 25, 23, "23%"},
             {"Album", 10, 10, 8, "8%"}}) {
        // The rows carry the order number in NrR, and that is what the invoice names in RejZS. The
        // link is this number, not an ID held by the invoice.
        ASSERT_EQ(InsertRow("zamsy", {{"ID", QString("ZL%1").arg(++n)},
                                      {"IDf", QString("ZS1")},
                                      {"NrR", QString("ZS/1/2024")},
                                      {"Nazw", QString::fromUtf8(name)},
                                      {"il", il},
                                      {"CN", cn},
                                      {"CB", RoundTo(2, cn * (100 + vat) / 100)},
                                      {"VAT", vat},
                                      {"NVat", QString(label)},
                                      {"JM", QString("szt")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    PrintSalesDocument("Z1");
    // Printing leaves its choice in this variable: "T" when order rows were found, "N" when not.
    // The template used must agree with it, and both are checked for either outcome.
    EXPECT_EQ(S(AdvanceInvoiceWithOrderLines), "T");
    EXPECT_EQ(S(EnsureFPreview().PreparedTemplate()), "frxFaktZaliczkowa");
    // The order: 23% 200 + 50 + 100 = 350 net, VAT 80.50; 8% 100 net, VAT 8.
    ExpectInOrder(Pdf(),
                  {"Faktura VAT zaliczkowa", "FZ/2/2024", "Transakcja", "Stół", "200,00", "Krzesło",
                   "Lampa", "Album", "108,00", "350,00 23% 80,50 430,50", "100,00 8% 8,00 108,00",
                   "Razem 450,00 88,50 538,50", "Razem transakcja : 538,50 zł",
                   "pięćset trzydzieści osiem zł i 50/100", "Pozycje faktury",
                   "Zaliczka na zamówienie ZS/1/2024", "100,00 23% 23,00 123,00",
                   "Do zapłaty : 123,00 zł", "sto dwadzieścia trzy zł i 00/100"});
    // Without order rows the advance prints on the plain invoice.
    Header("Z2", "VZA", "FZ/3/2024", {{"RejZS", QString("ZS/9/2024")}});
    // The order rows of ZS/1/2024 are still in the table. This invoice names ZS/9/2024, so finding
    // none also shows that another order's rows are not picked up.
    Line("L2", "Z2", "Zaliczka", 1, 100, 23, 2, "23%");
    PrintSalesDocument("Z2");
    EXPECT_EQ(S(AdvanceInvoiceWithOrderLines), "N");
    EXPECT_EQ(S(EnsureFPreview().PreparedTemplate()), "frxFakVat");
}

TEST_P(SalesPrints, FinalInvoiceDeductsTwoAdvances) {
    Header("K1", "VKO", "FK/1/2024");
    // Quantity -1 marks a line as a settled advance. Such lines are kept apart from the goods and
    // print with positive amounts under their own heading.
    Line("Z1", "K1", "Zaliczka FZ/1/2024", -1, 200, 23, 2, "23%");
    Line("Z2", "K1", "Zaliczka FZ/2/2024", -1, 300, 23, 2, "23%");
    // Added last but printed first, as the goods come before the advances on a final invoice.
    Line("G1", "K1", "Maszyna", 4, 250, 23, 2, "23%");
    PrintSalesDocument("K1");
    // One record for the goods and two for the advances. Counted before the text is read, this
    // tells a wrong split of the lines from a fault in the layout.
    ASSERT_EQ(EnsureFPreview().LineRecords.size(), 1);
    ASSERT_EQ(EnsureFPreview().AdvanceLineRecords.size(), 2);
    // Goods 1000 net; advances 200 + 300 net; the remainder 500 net, 115 VAT, 615 gross.
    ExpectInOrder(Pdf(), {"Faktura VAT Końcowa", "FK/1/2024", "Maszyna", "4", "250,00", "1 000,00",
                          "1 000,00 23% 230,00 1 230,00", "Razem 1 000,00 230,00 1 230,00",
                          "Zaliczki rozliczone w tej fakturze", "Zaliczka FZ/1/2024",
                          "200,00 23% 46,00 246,00", "Zaliczka FZ/2/2024",
                          "300,00 23% 69,00 369,00", "Razem zaliczki 500,00 115,00 615,00",
                          "500,00 23% 115,00 615,00", "Pozostało do zapłaty 500,00 115,00 615,00",
                          "Do zapłaty : 615,00 zł", "sześćset piętnaście zł i 00/100"});
}

// Partly paid: "Do zapłaty" stays the remainder after the advances, in words too, and the paid
// line tells what was paid and what is left.
TEST_P(SalesPrints, PartlyPaidFinalInvoicePrintsThePaidAndTheRemainingLine) {
    // The remainder after the advance is 1 000 - 500 = 500 net, 615 gross. The 200 paid is taken
    // off in the paid line only, which leaves 415.
    Header("K3", "VKO", "FK/3/2024", {{"Zap", 200.0}});
    Line("Z1", "K3", "Zaliczka FZ/1/2024", -1, 500, 23, 2, "23%");
    Line("G1", "K3", "Maszyna", 4, 250, 23, 2, "23%");
    PrintSalesDocument("K3");
    const QString pdf = Pdf();
    ExpectInOrder(pdf, {"Faktura VAT Końcowa", "FK/3/2024", "Pozostało do zapłaty 500,00 115,00 615,00",
                        "Do zapłaty : 615,00 zł",
                        "Zapłacono: 200,00 zł Pozostało do zapłaty: 415,00 zł",
                        "sześćset piętnaście zł i 00/100"});
    // The text has to be squeezed for a check of absence: with wider gaps between caption and
    // amount the phrase would not be found, and the check would pass whatever was printed.
    EXPECT_FALSE(Squeeze(pdf).contains("Do zapłaty : 415,00")) << S(pdf);
    // Unpaid: no paid line.
    Header("K4", "VKO", "FK/4/2024");
    Line("Z2", "K4", "Zaliczka FZ/2/2024", -1, 500, 23, 2, "23%");
    Line("G2", "K4", "Maszyna", 4, 250, 23, 2, "23%");
    PrintSalesDocument("K4");
    EXPECT_FALSE(Pdf().contains("Zapłacono:"));
}

TEST_P(SalesPrints, FinalInvoiceInACurrencyShowsItsVatInPln) {
    // Wart and V2 hold what remains after the advance, not the value of the goods: 1 000 - 500 =
    // 500 net, 115 VAT, 615 gross.
    Header("K2", "VKO", "FK/4/2024",
           {{"Wal", QString("EUR")},
            {"Kurs", 4.30},
            {"Wart", 615.0},
            {"V2", 115.0},
            {"Drozl", QString("20240314")},
            {"RejVKO", QString("052/A/NBP/2024")},
            {"WSK", QString("NNNNNNNNNTNNNNNN")}});
    Line("Z1", "K2", "Zaliczka", -1, 500, 23, 2, "23%");
    Line("G1", "K2", "Maszyna", 4, 250, 23, 2, "23%");
    // 615.00 EUR x 4.30 = 2 644.50 PLN; VAT 115.00 x 4.30 = 494.50 PLN.
    ExpectInOrder((PrintSalesDocument("K2"), Pdf()),
                  {"Do zapłaty : 615,00 EUR", "Przeliczono po kursie 1 EUR = 4,3000",
                   "( Razem 2 644,50 PLN )", "Wartość podatku VAT = 494,50 PLN"});
}

TEST_P(SalesPrints, CorrectionPrintsBeforeAfterAndNegativeDifferences) {
    // On a correction NrK and DWyK name the corrected invoice and its date, and AdrDo holds the
    // reason printed after "Korekta tytułem".
    Header("C1", "KOR", "FK/2/2024",
           {{"NrK", QString("FV/7/2024")},
            {"DWyK", QString("20240301")},
            {"AdrDo", QString("zwrot towaru")}});
    // Pair P1: 10 down to 6; pair P2: the rate changed from 23% to 8%.
    Line("A1", "C1", "Śruba M6", 10, 12, 23, 2, "23%",
         {{"Typ", QString("KSM")}, {"IDwz", QString("P1")}});
    // IDwz joins two rows into one printed block: KSM is the state before, KSP the state after,
    // and the difference is worked out from them. The row IDs play no part in the pairing.
    Line("B1", "C1", "Śruba M6", 6, 12, 23, 2, "23%",
         {{"Typ", QString("KSP")}, {"IDwz", QString("P1")}});
    // Quantity and net value stay the same in this pair, so its difference is 0 net and 8 - 23 =
    // -15 VAT. In the summary by rate it still shows up twice, as -100 under 23% and +100 under
    // 8%; summing the printed differences alone would miss that.
    Line("A2", "C1", "Książka", 2, 50, 23, 2, "23%",
         {{"Typ", QString("KSM")}, {"IDwz", QString("P2")}});
    Line("B2", "C1", "Książka", 2, 50, 8, 1, "8%",
         {{"Typ", QString("KSP")}, {"IDwz", QString("P2")}});
    PrintSalesDocument("C1");
    EXPECT_EQ(S(PrintKind), "KOR");
    // Basic rate: 72 - 120 - 100 = -148 net, VAT round(-148 x 0.23) = -34.04; 8%: +100, +8.
    ExpectInOrder(Pdf(), {"Faktura Korygująca VAT",
                          "FK/2/2024",
                          "Do Faktury VAT Nr : FV/7/2024 z dnia 01.03.2024",
                          "Śruba M6",
                          "Było",
                          "10",
                          "12,00",
                          "120,00",
                          "27,60",
                          "147,60",
                          "Winno być",
                          "6",
                          "72,00",
                          "16,56",
                          "88,56",
                          "Różnica",
                          "-4",
                          "-48,00",
                          "-11,04",
                          "-59,04",
                          "Książka",
                          "Było",
                          "100,00",
                          "23%",
                          "23,00",
                          "123,00",
                          "Winno być",
                          "8%",
                          "8,00",
                          "108,00",
                          "Różnica",
                          "0",
                          "0,00",
                          "-15,00",
                          "-15,00",
                          "-148,00 23% -34,04 -182,04",
                          "100,00 8% 8,00 108,00",
                          "Razem -48,00 -26,04 -74,04",
                          "Uznajemy Państwa na kwotę 74,04 zł w tym zmiana podatku VAT 26,04 zł",
                          "siedemdziesiąt cztery zł i 04/100",
                          "Korekta tytułem : zwrot towaru"});
}

TEST_P(SalesPrints, CorrectionCaptionsFollowTheLanguageAndTheKindSwitchesTheVatColumns) {
    // One pair, 10 down to 6 at 12.00 net, 23%: -48.00 net, -11.04 VAT, -59.04 gross; on a gross
    // basis 14.76 a piece, the same -59.04.
    const auto correction = [&](const QString& id, const QString& typ, const Row& extra = {}) {
        Row r{{"NrK", QString("FV/7/2024")}, {"DWyK", QString("20240301")},
              {"AdrDo", QString("zwrot towaru")}};
        // Further header values are appended to the correction's own and reach Header as one list,
        // which merges them over its defaults. That is how WSK or Defni can be changed for one
        // document.
        for (const auto& e : extra) r << e;
        Header(id, typ, "K/" + id, r);
        // The document's ID serves as the pair key as well, so the corrections made in this test
        // cannot mix their pairs.
        Line(id + "a", id, "Śruba M6", 10, 12, 23, 2, "23%", {{"Typ", QString("KSM")}, {"IDwz", id}});
        Line(id + "b", id, "Śruba M6", 6, 12, 23, 2, "23%", {{"Typ", QString("KSP")}, {"IDwz", id}});
    };
    correction("E1", "KOR", {{"Defni", 1}});
    PrintSalesDocument("E1");
    QString pdf = Pdf();
    ExpectInOrder(pdf, {"Faktura Korygująca VAT", "Seller", "Sales date : 14.03.2024",
                        "Date of payment : 29.03.2024", "Purchaser", "Page 1 / 1", "No.", "Items",
                        "Unit", "Amount Net", "% VAT", "VAT", "Śruba M6", "Było", "120,00",
                        "Winno być", "72,00", "Różnica", "-48,00", "-11,04", "-59,04",
                        "TOTAL -48,00 -11,04 -59,04", "Payment : -59,04 PLN", "zwrot towaru"});
    // The sentence about the credit, its words and the Polish caption of the reason belong to the
    // Polish layout. In English the signed amount after "Payment" takes their place.
    EXPECT_FALSE(pdf.contains("Uznajemy"));
    EXPECT_FALSE(pdf.contains("Korekta tytułem"));
    EXPECT_FALSE(pdf.contains("Słownie"));
    // One template object serves all the corrections below. Its captions are read straight after a
    // print, because the next print sets them again for its own kind and language.
    report::TReport* r = EnsureFPreview().Template("frxFakKOR");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(S(r->FindObject("Mcena")->text), "Price per unit");
    EXPECT_EQ(S(r->FindObject("Memo17")->text), "Quantity");
    // A bill: gross prices, no VAT columns, the sentence without the VAT change.
    correction("R1", "KRR");
    PrintSalesDocument("R1");
    pdf = Pdf();
    ExpectInOrder(pdf, {"Rachunek Korygujący", "Do Rachunku Nr : FV/7/2024", "Lp.", "Śruba M6", "Było", "14,76", "147,60", "Winno być", "88,56", "Różnica",
                        "-59,04", "Razem -59,04", "Uznajemy Państwa na kwotę 59,04 zł",
                        "pięćdziesiąt dziewięć zł i 04/100", "Korekta tytułem : zwrot towaru"});
    EXPECT_FALSE(pdf.contains("23%"));
    EXPECT_FALSE(pdf.contains("-11,04"));
    EXPECT_FALSE(pdf.contains("w tym zmiana"));
    EXPECT_EQ(S(r->FindObject("Mcena")->text), "Cena brutto");
    // Without tax (WSK 4) the VAT columns go; the next correction shows them again.
    correction("W1", "KOR", {{"WSK", QString("NNNTNNNNNNNNNNNN")}});
    PrintSalesDocument("W1");
    pdf = Pdf();
    EXPECT_FALSE(pdf.contains("23%"));
    ExpectInOrder(pdf, {"Śruba M6", "Było", "12,00", "147,60", "Razem -59,04"});
    PrintSalesDocument("E1");
    ExpectInOrder(Pdf(), {"Śruba M6", "Było", "120,00", "23%", "27,60", "147,60"});
    // An export correction shows its VAT only when the firm prints VAT on export invoices.
    correction("X1", "KEX");
    PrintSalesDocument("X1");
    pdf = Pdf();
    EXPECT_FALSE(pdf.contains("23%"));
    ExpectInOrder(pdf, {"Śruba M6", "Było", "12,00", "147,60", "Razem -59,04"});
    EXPECT_EQ(S(r->FindObject("Mcena")->text), "Cena");
    EXPECT_EQ(S(r->FindObject("Memo12")->text), "Wartość");
    // With EXSV set to "T" the same export correction is printed a second time, so any change on
    // the page comes from the setting and not from the data.
    SettingRow exsv;
    exsv.id = "EXSV";
    exsv.nazw = "T";
    Settings().Set("EXSV", exsv);
    PrintSalesDocument("X1");
    ExpectInOrder(Pdf(), {"Śruba M6", "Było", "120,00", "23%", "27,60", "147,60"});
    EXPECT_EQ(S(r->FindObject("Mcena")->text), "Cena netto");
    EXPECT_EQ(S(r->FindObject("Memo12")->text), "Wartość brutto");
}

TEST_P(SalesPrints, BillCorrectionGivesTheHiddenVatColumnsRoomToTheName) {
    const QString name = "Wkręt samowiercący ocynkowany do blachy 4,2x13";
    // Both documents get the same lines and differ only in their kind. What differs between the
    // two layouts is therefore due to the kind.
    for (const auto& [id, typ] : {std::pair{"N1", "KOR"}, std::pair{"N2", "KRR"}}) {
        Header(id, typ, QString("K/") + id,
               {{"NrK", QString("FV/7/2024")}, {"DWyK", QString("20240301")}});
        Line(QString(id) + "a", id, name, 10, 12, 23, 2, "23%",
             {{"Typ", QString("KSM")}, {"IDwz", QString(id)}});
        Line(QString(id) + "b", id, name, 6, 12, 23, 2, "23%",
             {{"Typ", QString("KSP")}, {"IDwz", QString(id)}});
    }
    // Measurements in millimetres from the first printed page, used to compare one layout with
    // another.
    struct Cells {
        // Number of lines into which the name was wrapped.
        int nameLines = 0;
        // Widths of the name cell and its heading, left edges of quantity and its heading, right
        // edge of the price, left edge of the gross value and right edge of the summary cell
        // Memo37.
        double name = 0, header = 0, qty = 0, qtyHeader = 0, price = 0, gross = 0, total = 0;
    };
    const auto print = [&](const QString& id) {
        PrintSalesDocument(id);
        Cells c;
        const report::TPreparedReport& pr = EnsureFPreview().Prepared();
        // Without pages, front() would be undefined, so the zeros are returned and the
        // expectations fail with readable numbers.
        if (pr.Empty()) return c;
        const report::TPreparedPage& pg = pr.pages.front();
        // Looks up a placed item by name. A missing one is reported with its name and measured as
        // an empty rectangle, so the test goes on to the other cells.
        const auto rect = [&](const char* n) {
            const report::TPlacedItem* it = pg.Find(n);
            EXPECT_NE(it, nullptr) << n;
            return it ? it->rect : QRectF();
        };
        if (const report::TPlacedItem* it = pg.Find("Memo23")) c.nameLines = int(it->lines.size());
        c.name = rect("Memo23").width();
        c.header = rect("Memo16").width();
        c.qty = rect("Milb").left();
        c.qtyHeader = rect("Memo17").left();
        c.price = rect("Mcnb").right();
        c.gross = rect("Mwbb").left();
        c.total = rect("Memo37").right();
        return c;
    };
    // The correction of an invoice: the name in its designed 52 mm wraps.
    const Cells kor = print("N1");
    EXPECT_GT(kor.nameLines, 1);
    EXPECT_NEAR(kor.name, 52, 0.01);
    EXPECT_NEAR(kor.header, 52, 0.01);
    // The bill: net value, rate and VAT (18 + 10 + 16 mm) go to the name, which fits one line;
    // quantity to price move right by as much and end where the gross value begins.
    const Cells krr = print("N2");
    EXPECT_EQ(krr.nameLines, 1);
    EXPECT_NEAR(krr.name, 96, 0.01);
    EXPECT_NEAR(krr.header, 96, 0.01);
    EXPECT_NEAR(krr.qty - kor.qty, 44, 0.01);
    EXPECT_NEAR(krr.qtyHeader - kor.qtyHeader, 44, 0.01);
    // No gap and no overlap: the price cell ends exactly where the gross value starts. The gross
    // column itself stays where it was, so the move to the right uses up the 44 mm and no more.
    EXPECT_NEAR(krr.price, krr.gross, 0.01);
    EXPECT_NEAR(krr.gross, kor.gross, 0.01);
    EXPECT_NEAR(krr.total, krr.gross, 0.01);
    ExpectInOrder(Pdf(), {"Rachunek Korygujący", name, "Było", "14,76", "147,60"});
    // Printed again, the invoice's correction starts from the designed columns.
    const Cells again = print("N1");
    EXPECT_GT(again.nameLines, 1);
    EXPECT_NEAR(again.name, 52, 0.01);
    EXPECT_NEAR(again.qty, kor.qty, 0.01);
    EXPECT_NEAR(again.total, kor.total, 0.01);
}

TEST_P(SalesPrints, CorrectionPairWithAMissingRowPrintsThatSideEmpty) {
    Header("C2", "KOR", "FK/3/2024", {{"Wal", QString("EUR")}, {"Kurs", 4.2345}});
    Line("A1", "C2", "Klej", 5, 77, 23, 2, "23%",
         {{"Typ", QString("KSM")}, {"IDwz", QString("P1")}});
    Line("B1", "C2", "Klej", 4, 77, 23, 2, "23%",
         {{"Typ", QString("KSP")}, {"IDwz", QString("P1")}});
    // The pair P2 has a state after but none before, as when an item is added by the correction.
    Line("B2", "C2", "Taśma", 1, 10, 23, 2, "23%",
         {{"Typ", QString("KSP")}, {"IDwz", QString("P2")}});
    PrintSalesDocument("C2");
    // One tagged record per pair, so three rows make two records. Reading the tags tells an empty
    // field from a printed zero, which the text of the page would show less clearly.
    const QStringList& rec = EnsureFPreview().LineRecords;
    ASSERT_EQ(rec.size(), 2);
    EXPECT_EQ(S(GetTagValue(rec[1], "ilb")), "");
    EXPECT_EQ(S(GetTagValue(rec[1], "wnb")), "");
    // The absent side counts as zero in the difference: 10.00 - 0 = 10.00.
    EXPECT_EQ(S(GetTagValue(rec[1], "wnr")), "10,00");
    // -77 + 10 net at 23%: -67.00, VAT -15.41.
    ExpectInOrder(Pdf(), {"Taśma", "-67,00 23% -15,41 -82,41", "Razem -67,00 -15,41 -82,41",
                          "Uznajemy Państwa na kwotę 82,41 EUR", "Kurs : 1 EUR = 4,2345 PLN"});
}

TEST_P(SalesPrints, PrintPassesCarryOriginalCopyAndDuplicateCaptions) {
    Header("F4", "VAT", "FV/9/2024");
    Line("L1", "F4", "Śruba", 1, 10, 23, 2, "23%");
    // Asks for one original, two copies and one duplicate, in that order, which makes three
    // passes. Printing by number goes straight to the printer, so no preview window may appear.
    PrintInvoice("F4", {1, 2, 1, 0});
    ASSERT_EQ(passes_.size(), 3u);
    EXPECT_EQ(passes_[0].copies, 1);
    EXPECT_EQ(passes_[1].copies, 2);
    ExpectInOrder(Pdf(&passes_[0].pages), {"ORYGINAŁ", "12,30"});
    ExpectInOrder(Pdf(&passes_[1].pages), {"KOPIA", "12,30"});
    ExpectInOrder(Pdf(&passes_[2].pages), {"DUPLIKAT wyst.", "ORYGINAŁ"});
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    // Nothing asked: nothing printed, nothing shown.
    passes_.clear();
    PrintInvoice("F4", {0, 0, 0, 0});
    // A negative number cancels the whole request: the original that was asked for beside it is
    // not printed either.
    PrintInvoice("F4", {1, -1, 0, 0});
    EXPECT_TRUE(passes_.empty());
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
}

TEST_P(SalesPrints, AKindWithoutABuilderShowsTheNoticeAndNeverSendsTheEarlierReport) {
    Header("F5", "VAT", "FV/10/2024");
    Line("L1", "F5", "Śruba", 1, 10, 23, 2, "23%");
    Header("R1", "RAC", "R/1/2024");
    // A VAT invoice is prepared first on purpose. The window then holds finished pages, and a kind
    // without a builder must not let them go out under its own name.
    PrintSalesDocument("F5");
    const int shown = int(TestUi().modalsShown.size());
    PrintSalesDocument("R1");
    EXPECT_EQ(int(TestUi().modalsShown.size()), shown);
    ASSERT_FALSE(TestUi().notices.isEmpty());
    EXPECT_EQ(S(TestUi().notices.last()), S(NoPrintoutNotice("RAC")));
    // An intra-community supply prints as an export invoice, which has no builder here; an
    // unknown kind is named.
    Header("X1", "VAT", "FV/13/2024", {{"WSK", QString("NNNNNNNTNNNNNNNN")}});
    Header("B1", "BUF", "B/1/2024");
    PrintSalesDocument("X1");
    EXPECT_EQ(S(TestUi().notices.last()), S(NoPrintoutNotice("EXU")));
    PrintSalesDocument("B1");
    EXPECT_EQ(S(TestUi().notices.last()), "Nieznany typ dokumentu");
    EXPECT_EQ(int(TestUi().modalsShown.size()), shown);
    // The window's own print now refuses: the pages it holds are the VAT invoice's.
    EnsureFPreview().PrintDocument(1, 0, 0, 0, false);
    EXPECT_TRUE(passes_.empty());
    // An unknown or unsafe identifier prints nothing.
    TestUi().Reset();
    PrintInvoice("F5' OR '1'='1", {});
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
}

TEST_P(SalesPrints, ADraftShowsAllItsLinesAndRefusesToPrint) {
    // "$" in Akt marks a document still being edited, which has no number yet.
    Header("F6", "VAT", "", {{"Akt", QString("$")}});
    Line("L1", "F6", "Żywa", 1, 10, 23, 2, "23%");
    // On an issued invoice this line would be left out. A draft keeps it on the page, as the
    // editor has not saved the deletion.
    Line("L2", "F6", "Wykreślona w edycji", 1, 5, 23, 2, "23%", {{"Anul", QString("T")}});
    PrintSalesDocument("F6");
    ExpectInOrder(Pdf(), {"Żywa", "Wykreślona w edycji"});
    EXPECT_EQ(S(EnsureFPreview().UnsavedDraft), "T");
    // The draft can be looked at but not printed: a request for one original ends in the notice
    // and sends no pass.
    PrintInvoice("F6", {1, 0, 0, 0});
    EXPECT_TRUE(passes_.empty());
    EXPECT_EQ(S(TestUi().notices.last()), S(kUnsavedPrintNotice));
}

// The print dialog: its buttons print through the builder of the kind, its exports and mail take
// the printout the builder has just prepared.
class PrintDialog : public SalesPrints {
  protected:
    void SetUp() override {
        SalesPrints::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A temporary folder serves as the program's home while a test runs, so that exported
        // files do not land in the real one.
        savedHome_ = qgetenv("TROVELA_HOME");
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        Header("F1", "VAT", "FV/7/2024");
        Line("L1", "F1", "Śruba M6", 2, 10, 23, 2, "23%");
        // Created once the invoice is in the table, since ShowForDocument below is given its ID.
        // The handler set next answers the modal run, so the call returns with the dialog filled
        // in and its buttons can be clicked.
        d_ = std::make_unique<TFfaktPDru>();
        TestUi().modalHandlers["TFfaktPDru"] = [](QDialog*) { return 0; };
        d_->ShowForDocument("VAT", "F1", "FV/7/2024", "klient@example.com", "KLIENT", "");
    }
    void TearDown() override {
        // The mail tests set callbacks that capture their own local variables by reference. The
        // shared window must not keep them once the test body has ended.
        TFPreview& p = EnsureFPreview();
        p.Services.mailConfigured = nullptr;
        p.Services.sendMail = nullptr;
        p.Services.openMailSettings = nullptr;
        d_.reset();
        qputenv("TROVELA_HOME", savedHome_);
        SalesPrints::TearDown();
    }
    // Reads the Creator entry of a PDF through the pdfinfo program. If that program does not
    // start, or the file has no such entry, the result is empty and the comparison with the
    // expected name fails.
    static QString PdfCreator(const QString& file) {
        QProcess p;
        p.start("pdfinfo", {file});
        p.waitForFinished(30000);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
            if (line.startsWith("Creator:")) return line.mid(8).trimmed();
        return {};
    }
    QTemporaryDir home_;
    QByteArray savedHome_;
    std::unique_ptr<TFfaktPDru> d_;
};

TEST_P(PrintDialog, PrintButtonsSendThePassesOfTheirRow) {
    EXPECT_EQ(S(d_->Ete->text()), "Faktura FV/7/2024");
    const struct {
        QPushButton* button;
        // One number per pass, so {1, 2} means an original once and then a pass of two copies,
        // while {1} means a single pass.
        std::vector<int> copies;  // copies of each pass sent
    } rows[] = {{d_->BDruORGKOP, {1, 1}}, {d_->BdruORG2KOP, {1, 2}}, {d_->BDruORG, {1}},
                {d_->BDruKOP, {1}},       {d_->BDruDUPL, {1}},       {d_->Biglowa, {1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(S(row.button->text()));
        passes_.clear();
        row.button->click();
        ASSERT_EQ(passes_.size(), row.copies.size());
        for (size_t i = 0; i < passes_.size(); ++i) EXPECT_EQ(passes_[i].copies, row.copies[i]);
    }
    ExpectInOrder(Pdf(&passes_[0].pages), {"Śruba M6", "24,60"});
    // A duplicate with the receipt box ticked and no voucher: the duplicate, then the notice.
    passes_.clear();
    d_->CBKP->setChecked(true);
    d_->BDruDUPL->click();
    EXPECT_EQ(passes_.size(), 1u);
    EXPECT_TRUE(TestUi().LastNotice().startsWith("KP było już wystawione"));
    // A kind that has no printout here: the notice, nothing sent.
    passes_.clear();
    Header("Z1", "BUF", "BF/1/2024");
    d_->ShowForDocument("BUF", "Z1", "BF/1/2024", "", "KLIENT", "");
    d_->CBKP->setChecked(false);
    d_->BDruORG->click();
    EXPECT_TRUE(passes_.empty());
    EXPECT_EQ(S(TestUi().LastNotice()), S(NoPrintoutNotice("BUF")));
    // A kind without a printout stops the export before the question for a file name. Asking first
    // would leave the user with a name and no file.
    d_->BexPDF->click();
    EXPECT_TRUE(TestUi().log.filter("save file").isEmpty());
}

TEST_P(PrintDialog, AfterInvoiceButtonsPrintTheCashVoucherAndTheWarehouseSheet) {
    test::CreateFirmTestTables({"platn", "dok", "defs", "uzyt"});
    ASSERT_FALSE(HasFatalFailure());
    InstallPaymentPrints();
    InstallWarehousePrints();
    ASSERT_EQ(InsertRow("platn", {{"ID", "P1"}, {"KB", QString("K")}, {"Ki", QString("i")},
                                  {"NrR", QString("KP/3/2024")}, {"Nr", 3}, {"Data", QString("20240315")},
                                  {"Nazw", QString("Klient Zębaty")}, {"Fak", QString("FV/7/2024")},
                                  {"Wart", 24.6}, {"Wal", QString("PLN")},
                                  {"Tytul", QString("zapłata za FV/7/2024")}, {"Akt", QString("T")},
                                  {"Anul", QString("N")}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    // The voucher that goes with the invoice. With the box ticked, the button prints the invoice
    // first and then brings up this voucher, which is why Pdf() without an argument now reads the
    // voucher and not the invoice.
    d_->CashVoucherID = "P1";
    d_->CBKP->setChecked(true);
    d_->BDruORG->click();
    EXPECT_EQ(passes_.size(), 1u);  // the invoice; the voucher opens in its preview
    ExpectInOrder(Pdf(), {"Dowód wpłaty: KP/3/2024", "z dnia 15.03.2024", "Tytułem: zapłata za FV/7/2024",
                          "Kwota: 24,60"});
    // "Drukuj WZ": the invoice's own warehouse sheet at the chosen prices, its services left
    // out; the choice is kept.
    InstallInvoiceWzPrints();
    // TU set to "U" makes this line a service. The sheet lists goods only, so its 50.00 must stay
    // out of the sum of 20.00.
    Line("U1", "F1", "Montaż", 1, 50, 23, 2, "23%", {{"TU", QString("U")}});
    const int shown = TestUi().modalsShown.size();
    d_->Cwz->setCurrentIndex(2);
    d_->Bwz->click();
    EXPECT_EQ(TestUi().modalsShown.size(), shown + 1);
    QString sheet = Pdf();
    ExpectInOrder(sheet, {"Odbiorca", "Klient Zębaty", "Specyfikacja magazynowa do faktury FV/7/2024",
                          "Cena netto", "Wartość", "Śruba M6", "2", "10,00", "20,00", "Razem", "2",
                          "20,00", "Specyfikacja magazynowa WZ jest integralną częścią faktury"});
    EXPECT_FALSE(sheet.contains("Montaż"));
    EXPECT_EQ(S(Settings().Text("CENWZ")), "2");
    // Without prices: no value. Another invoice, never issued from a goods issue, has its sheet too.
    d_->Cwz->setCurrentIndex(0);
    d_->Bwz->click();
    sheet = Pdf();
    EXPECT_FALSE(sheet.contains("20,00"));
    ExpectInOrder(sheet, {"Specyfikacja magazynowa do faktury FV/7/2024", "Śruba M6", "Razem", "2"});
    Header("F2", "VAT", "FV/8/2024");
    Line("L2", "F2", "Nakrętka", 5, 1, 23, 2, "23%");
    d_->ShowForDocument("VAT", "F2", "FV/8/2024", "", "KLIENT", "");
    // Emptied so that the check below speaks for this click alone; on failure the notices are
    // written into the message.
    TestUi().notices.clear();
    d_->Bwz->click();
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    ExpectInOrder(Pdf(), {"Specyfikacja magazynowa do faktury FV/8/2024", "Nakrętka", "5"});
}

// A farmer invoice kept with the stock documents, as the sales editor hands it over after its
// save: every print button prints it, and the export takes it.
TEST_P(PrintDialog, FarmerInvoiceKeptInStockPrintsAndExports) {
    test::CreateFirmTestTables({"dok"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("D1")}, {"Typ", QString("VRR")},
                                {"NrR", QString("RR/7/2024")}, {"DWy", QString("20240315")},
                                {"Nazw", QString("Jan")}, {"Nazw2", QString("Rolnik")},
                                {"N1", 200.0}, {"V1", 13.0}, {"Akt", QString("T")},
                                {"Anul", QString("N")}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    // The header lies in dok, yet the line is in spec like that of any sales document, tied to it
    // by IDf. 20 x 10.00 gives 200.00 net, and 6.5% of that is the 13.00 stored in V1.
    Line("R1", "D1", "Pszenica", 20, 10, 6.5, 1, "6,5%", {{"Typ", QString("VRR")}});
    // The dialog is opened with the kind "RR", while the stored Typ is "VRR". Printing and export
    // have to find the document from this shorter name.
    d_->ShowForDocument("RR", "D1", "RR/7/2024", "", "ROLNIK", "");
    TestUi().notices.clear();
    passes_.clear();
    d_->BDruORGKOP->click();
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    ASSERT_EQ(passes_.size(), 2u);
    ExpectInOrder(Pdf(&passes_[0].pages), {"Faktura VAT RR", "RR/7/2024", "ORYGINAŁ", "Jan Rolnik",
                                           "Pszenica", "200,00"});
    ExpectInOrder(Pdf(&passes_[1].pages), {"RR/7/2024", "KOPIA"});
    const QString file = dir_.filePath("rr.pdf");
    TestUi().fileAnswers.push_back(file);
    d_->ExportToPdf();
    ExpectInOrder(test::PdfText(file), {"Faktura VAT RR", "RR/7/2024", "Pszenica"});
}

// "Fiskalizuj": the invoice's receipt in the chosen register, its lines linked, the number shown
// and written back, printed on the fiscal printer; an invoice fiscalised before asks first.
TEST_P(PrintDialog, FiscaliseIssuesTheInvoicesReceiptAndPrintsIt) {
    test::CreateFirmTestTables({"defs", "zrob"});
    ASSERT_FALSE(HasFatalFailure());
    test::TPrinterSimulator sim;
    ASSERT_TRUE(sim.Ok());
    TFDF fdf;
    // Short waits keep the test quick: the simulator answers on the same machine.
    fdf.ReplyTimeoutMs = 800;
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(fdf, sim.PortName()));
    ReceiptPrinter().LinePauseMs = 1;
    FiscalPrintStation.clear();
    InstallInvoiceReceiptOfPrintDialog();
    TFkontrol kontrol;
    Fkontrol = &kontrol;
    // The right is taken away first and the old value kept. The first click must be refused before
    // anything is written.
    const QString savedRight = std::exchange(RightS3, QString("N"));
    d_->Bfisk->click();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    RightS3 = "T";
    Tdane session;
    // Two registers: one for VAT invoices and one for receipts. The dialog offers the one whose
    // Nazw2 is PAR, so "PA" is the name expected in the list.
    session.LV = {{.Nazw = "FV", .Nazw2 = "VAT", .Pole = "RF"},
                  {.Nazw = "PA", .Nazw2 = "PAR", .Pole = "RF"}};
    Tdane* const saved = std::exchange(dane, &session);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Wart = 24.6, N2 = 20, V2 = 4.6, "
                      "WSK = 'NNNNNNNNNN' WHERE ID = 'F1'"),
              1);
    // Opened again after the registers and the amounts were set, since the dialog was first filled
    // in SetUp without them.
    d_->ShowForDocument("VAT", "F1", "FV/7/2024", "", "KLIENT", "");
    EXPECT_TRUE(d_->Bfisk->isEnabled());
    EXPECT_EQ(S(d_->CBrpar->currentText()), "PA");
    EXPECT_EQ(S(d_->Lrejpar->text()), "(niefiskalizowany)");
    TestUi().notices.clear();
    d_->Bfisk->click();
    // The receipt is a faktury row of its own with Typ PAR. Its ID is needed to follow the links:
    // the invoice keeps the receipt's number in RejPAR, and the invoice's lines keep its ID in
    // IDpar.
    const QString receipt =
        QueryValue("SELECT ID FROM " + Tab("faktury") + " WHERE Typ = 'PAR'").toString();
    ASSERT_FALSE(receipt.isEmpty()) << S(TestUi().notices.join("|"));
    const QString number =
        QueryValue("SELECT NrR FROM " + Tab("faktury") + " WHERE ID = ?", {receipt}).toString();
    EXPECT_EQ(S(d_->Lrejpar->text()), S(number));
    EXPECT_EQ(S(QueryValue("SELECT RejPAR FROM " + Tab("faktury") + " WHERE ID = 'F1'").toString()),
              S(number));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDpar = ?", {receipt}).toInt(), 1);
    // The last body the printer received has to name the receipt and the invoice it belongs to,
    // and give the total of 24.60, the Wart set above.
    EXPECT_EQ(sim.Bodies().last(), "1;0;1;0$e01A\r" + number.toLatin1() + " do FV/7/2024\r24.60/24.60/");
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    // Again: the question; No writes nothing more.
    TestUi().Answer({mrNo});
    d_->Bfisk->click();
    EXPECT_EQ(S(TestUi().questions.last()),
              S("Z faktury wystawiono już paragon " + number + "\rCzy wystawić ponownie ?"));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE Typ = 'PAR'").toInt(), 1);
    // No receipt register: the notice.
    session.LV = {{.Nazw = "FV", .Nazw2 = "VAT", .Pole = "RF"}};
    // The last argument is the number of a receipt already issued. It is shown at once, where the
    // earlier call with an empty one showed "(niefiskalizowany)".
    d_->ShowForDocument("VAT", "F1", "FV/7/2024", "", "KLIENT", number);
    EXPECT_EQ(S(d_->Lrejpar->text()), S(number));
    // Yes gets past the question about issuing again, so that the check for a receipt register is
    // reached.
    TestUi().Answer({mrYes});
    d_->Bfisk->click();
    EXPECT_EQ(S(TestUi().LastNotice()), "Należy wybrać rejestr Paragonu");
    // dane and Fkontrol hold addresses of local objects, and the driver was made with the local
    // fdf. They have to be let go before this function ends and those objects are destroyed.
    dane = saved;
    Fkontrol = nullptr;
    RightS3 = savedRight;
    ReceiptPrinter().SetDriver(nullptr);
}

TEST_P(PrintDialog, PdfExportIsCreatedByThisProgram) {
    const QString file = dir_.filePath("faktura.pdf");
    // The scripted answer to the save dialog; the export writes to this path without a window.
    TestUi().fileAnswers.push_back(file);
    d_->ExportToPdf();
    ExpectInOrder(test::PdfText(file), {"FV/7/2024", "Śruba M6", "24,60"});
    EXPECT_EQ(S(PdfCreator(file)), "Trovela");
}

TEST_P(PrintDialog, MailSendsThePdfFromTheExportFolderWithAnEscapedComment) {
    test::LocalSmtpServer server;
    ASSERT_GT(server.Port(), 0);
    TFPreview& p = EnsureFPreview();
    p.Services.mailConfigured = [] { return true; };
    // Sends through the real mail code to a server on this machine, so the recipient, subject and
    // attachment are checked on the message as it was received.
    p.Services.sendMail = [&](const QString& to, const QString& subject, const QString& html,
                              const QString& files) {
        MailAccount a;
        a.server = "127.0.0.1";
        a.port = server.Port();
        a.authenticate = false;
        a.senderAddress = "biuro@zebatka.pl";
        a.connectTimeoutMs = 5000;
        a.timeoutMs = 10000;
        return SendMailWithAttachments(a, to, subject, html, files);
    };
    // The number becomes part of a file name, and its slashes turn into underscores:
    // "FV/7/../2024" gives "dokument_FV_7_.._2024.pdf". Left as they are, they would lead out of
    // the export folder. The mail still names FV/7/2024, as the dialog was filled before this
    // change.
    d_->DocNumber = "FV/7/../2024";
    d_->Mk->setPlainText("<b>Pilne</b> & dziś");
    d_->Bsend->click();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wysłano e-mail");
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTo, QList<QByteArray>({"klient@example.com"}));
    EXPECT_TRUE(mails[0].data.contains("Faktura FV/7/2024"));
    // The attachment is written to the export folder and is still there after sending, so its
    // content can be checked directly.
    const QString attachment = QDir(DataPath("Exp")).filePath("dokument_FV_7_.._2024.pdf");
    EXPECT_TRUE(mails[0].data.contains("dokument_FV_7_.._2024.pdf"));
    ExpectInOrder(test::PdfText(attachment), {"Śruba M6", "24,60"});
    EXPECT_EQ(S(PdfCreator(attachment)), "Trovela");
    // The comment is plain text placed into HTML. Its signs <, > and & have to be escaped,
    // otherwise the reader would see formatting instead of what was typed.
    const QString body = DocumentMailBody("<b>Pilne</b> & dziś");
    EXPECT_TRUE(body.contains("color=blue>&lt;b&gt;Pilne&lt;/b&gt; &amp; dziś</FONT>"));
    EXPECT_FALSE(body.contains("<b>Pilne"));
    // An address of one character: no sending.
    d_->Edo->setText("a");
    // Setting the text from code raises no key event, so the handler that switches the button is
    // called by hand.
    d_->EdoKeyUp();
    EXPECT_FALSE(d_->Bsend->isEnabled());
}

TEST_P(PrintDialog, AnUnconfiguredMailboxIsNamedOnceAndNothingIsSent) {
    TFPreview& p = EnsureFPreview();
    int opened = 0, sent = 0;
    p.Services.mailConfigured = [] { return false; };
    p.Services.openMailSettings = [&] { ++opened; };
    // Would report success if it were called, so only the counter can show that no mail was tried.
    p.Services.sendMail = [&](const QString&, const QString&, const QString&, const QString&) {
        ++sent;
        return kMailOk;
    };
    d_->BsendClick();
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Aby wysłać fakturę należy skonfigurować skrzynkę nadawczą eMail");
    const int notices = int(TestUi().notices.size());
    // The second attempt must stay silent: no further notice and no second opening of the mail
    // settings.
    d_->BsendClick();
    EXPECT_EQ(int(TestUi().notices.size()), notices);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(sent, 0);
}

// PrintDialog derives from SalesPrints but is a suite of its own for the test framework, so each
// of the two needs its own instantiation over the engines.
INSTANTIATE_TEST_SUITE_P(Engines, PrintDialog, test::AllEngines(), test::EngineNamer());

INSTANTIATE_TEST_SUITE_P(Engines, SalesPrints, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
