// The printouts of purchases as PDF text on every engine: a goods receipt, a purchase correction
// with its differences per rate, and the purchase register with the third rate's columns.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/PurchasePrints.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"
#include "purchases/GoodsReceipt.h"
#include "purchases/PurchaseCorrection.h"
#include "purchases/PurchaseRegister.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Each test runs once per database engine against freshly created tables: it stores documents,
// lets a print builder fill the shared preview, writes the prepared pages to a PDF and searches
// the extracted text for golden fragments. The preview, Fkontrol and the settings are globals that
// outlive a single test, so TearDown puts them back.
class PurchasePrintsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so it has to
        // be checked here before any table is touched. The same holds for the table helper below.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "zakupy", "klienci", "dok", "firmy", "uzytak"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // Fkontrol is a plain pointer that borrows the object; kontrol_ keeps the ownership.
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        TestUi().allowUnscripted = true;
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp returned early, so kontrol_ may still be null
        // here; clearing the pointer and calling reset are both harmless then.
        EnsureFPreview().hide();
        // Cleared before the owner is reset, so the global never points at a destroyed object.
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // The shown pages as text, blanks squeezed.
    QString Printed() {
        const QString pdf = dir_.filePath("p.pdf");
        // EXPECT rather than ASSERT, because the fatal macros need a function returning void. On a
        // failed write the test goes on and the golden checks report as well.
        EXPECT_TRUE(report::WritePdf(EnsureFPreview().Prepared(), pdf));
        // simplified() turns every run of whitespace, line breaks included, into one plain space,
        // so a golden can span neighbouring cells of a row.
        return test::PdfText(pdf).simplified();
    }
    static TPurchaseLine Line(const QString& kod, double il, double cn, const QString& vat, double rate) {
        TPurchaseLine l;
        l.Kod = kod;
        l.Nazw = "Towar " + kod;
        l.JM = "szt";
        l.il = il;
        l.CN = cn;
        // The gross price is derived from the net one and rounded to grosze: 10 at 23% gives
        // 12.30, and 20 at 8% gives 21.60.
        l.CB = RoundTo(2, cn * (1 + rate / 100));
        l.Cz = cn;
        l.NVat = vat;
        l.Vat = rate;
        return l;
    }
    QTemporaryDir dir_;
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(PurchasePrintsTest, GoodsReceipt) {
    TReceiptHeader h;
    h.ID = "R1";
    h.Rej = "PZ";
    h.Nr = 7;
    h.Rok = "2024";
    h.NrR = "PZ/7/2024";
    h.Dwy = "20240310";
    h.Alias = "HURT";
    h.Nazw = "Hurtownia Nowak";
    h.RejWZ = "WZ 12";
    ASSERT_EQ(SaveReceiptHeader(h, true), QString());
    // The header is saved first and the lines follow in this order, which the goldens expect as
    // numbers 1 and 2. The quantities 2 and 1.5 make the 3,5 total, and 2 x 10 + 1.5 x 4 makes
    // 26,00.
    for (TPurchaseLine l : {Line("A1", 2, 10, "23%", 23), Line("B2", 1.5, 4, "8%", 8)})
        ASSERT_TRUE(AddReceiptLine(h, l)) << S(LastExecError);
    BuildGoodsReceipt("R1", "PZ", 0);
    const QString t = Printed();
    // EXPECT keeps the loop going, so one run reports every missing fragment together with the
    // whole text.
    for (const QString& golden :
         {QString("Dokument PZ"), QString("PZ/7/2024 z dn. 10 mar 2024 WZ WZ 12"), QString("Dostawca"),
          QString("Hurtownia Nowak"), QString("1 A1 Towar A1 2 szt 10,00 20,00 1"),
          QString("2 B2 Towar B2 1,5 szt 4,00 6,00 1"), QString("Razem ilość: 3,5"),
          QString("Wartość PZ: 26,00")})
        EXPECT_TRUE(t.contains(golden)) << S(golden) << "\n" << S(t);
}

TEST_P(PurchasePrintsTest, PurchaseCorrectionWithTheDifferencePerRate) {
    // The purchase being corrected goes straight into the table. Its Fak and Dfa must come out in
    // the "do faktury nr" part of the title, apart from the correction's own number and date set
    // further down.
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")}, {"NrR", QString("ZAK/1/2024")},
                                   {"Fak", QString("FV 1")}, {"Dfa", QString("20240301")},
                                   {"Nazw", QString("Hurtownia Nowak")}, {"NB", QString("N")},
                                   {"Kurs", 1.0}, {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    for (const auto& [kod, il] : {std::pair{"A1", 5.0}, std::pair{"B2", 5.0}})
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("P1.") + kod}, {"IDf", QString("P1")}, {"Typ", QString("ZAK")},
                                     {"Kod", QString(kod)}, {"Mag", QString("1")}, {"il", il},
                                     {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    TCorrectionHeader c;
    ASSERT_TRUE(NewCorrectionOf("P1", c));
    c.Rej = "KZK";
    c.Nr = 1;
    c.Rok = "2024";
    c.NrR = "KZK/1/2024";
    c.Dwy = "20240315";
    c.Fak = "KOR 5";
    c.DFa = "20240314";
    TPairSide was, should;
    // With true the should side is left as filled in, and the print expects quantity 0 there: a
    // full return of 5 x 10, so -50,00 net, -11,50 VAT and -61,50 gross.
    PairFromPurchaseLine(Line("A1", 5, 10, "23%", 23), "N", true, was, should);
    ASSERT_TRUE(AddCorrectionPair(c, was, should));
    PairFromPurchaseLine(Line("B2", 5, 20, "8%", 8), "N", false, was, should);
    // Only part of B2 goes back: 5 x 20 = 100 becomes 3 x 20 = 60, a difference of -40,00 net and
    // -3,20 VAT. With A1 that makes -90,00, -14,70 and -104,70, and the amount to return is
    // printed without the minus.
    should.il = 3;
    ASSERT_TRUE(AddCorrectionPair(c, was, should));
    ASSERT_EQ(SaveCorrection(c, true), QString());
    BuildPurchaseCorrection(c.ID);
    const QString t = Printed();
    for (const QString& golden :
         {QString("Korekta Zakupu KZK/1/2024"), QString("Korekta nr KOR 5 z dnia 14 mar 2024 do faktury nr FV 1 z dnia 01 mar 2024"),
          QString("Tytułem: zwrot towaru"), QString("Było A1 Towar A1 -5 szt 10,00 23% -50,00 -61,50"),
          QString("Winno być A1 Towar A1 0 szt 10,00 23% 0,00 0,00"),
          QString("Winno być B2 Towar B2 3 szt 20,00 8% 60,00 64,80"),
          QString("Razem różnica: -90,00 -14,70 -104,70"), QString("-50,00 23% -11,50 -61,50"),
          QString("-40,00 8% -3,20 -43,20"), QString("Do zwrotu: 104,70")})
        EXPECT_TRUE(t.contains(golden)) << S(golden) << "\n" << S(t);
}

TEST_P(PurchasePrintsTest, RegisterShowsTheThirdRate) {
    struct Doc {
        QString id;
        double n2, v2, n3, v3;
    };
    // Z1 has no third rate and leaves NVAT3 empty, while Z2 names it 5%, so the column title has
    // to come from a later row. Wart is a deliberate misfit at 999: the expected gross is 100 + 23
    // = 123,00 for Z1 and 10 + 2.3 + 50 + 2.5 = 64,80 for Z2.
    for (const Doc& d : {Doc{"Z1", 100, 23, 0, 0}, Doc{"Z2", 10, 2.3, 50, 2.5}})
        ASSERT_EQ(InsertRow("zakupy", {{"ID", d.id}, {"Typ", QString("ZAK")}, {"NrR", "ZAK/" + d.id},
                                       {"Fak", "F" + d.id}, {"Dwy", QString("20240310")},
                                       {"Dfa", QString("20240309")}, {"Nazw", QString("Hurt")},
                                       {"N2", d.n2}, {"V2", d.v2}, {"N3", d.n3}, {"V3", d.v3},
                                       {"NVAT3", d.n3 ? QString("5%") : QString()},
                                       {"Wart", 999.0}, {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    TRegisterFilter f;
    f.from = "20240101";
    f.to = "20241231";
    f.sort = 0;
    const TSqlText q = BuildPurchaseRegisterSql(f);
    BuildPurchaseRegister(q.sql, q.params, "od 01.01.2024 do 31.12.2024");
    const QString t = Printed();
    for (const QString& golden :
         {QString("Rejestr Zakupu"), QString("od 01.01.2024 do 31.12.2024"), QString("Netto 5% VAT 5%"),
          // the gross comes from the parts, not from Wart; N3/V3 printed on every row
          QString("1 ZAK/Z1 FZ1"), QString("123,00 0,00 0,00 0,00 100,00 23,00 0,00 0,00"),
          QString("2 ZAK/Z2 FZ2"), QString("64,80 0,00 0,00 0,00 10,00 2,30 50,00 2,50"),
          QString("Razem 187,80 0,00 0,00 0,00 110,00 25,30 50,00 2,50"),
          QString("Razem netto: 160,00 VAT: 27,80")})
        EXPECT_TRUE(t.contains(golden)) << S(golden) << "\n" << S(t);
}

TEST_P(PurchasePrintsTest, ImportRegisterConvertsEachRowBeforeItIsSummed) {
    struct Doc {
        QString id, wal;
        double wart, kurs;
        QVariant przel;  // the units of the rate; none on rows of before they were kept
    };
    // I1 carries more decimals than are printed, to pin the order of rounding: unrounded, 100.005
    // x 4.31234 would give 431,26 instead of 431,27. Its empty przel must count as a rate for one
    // unit.
    for (const Doc& d : {Doc{"I1", "EUR", 100.005, 4.31234, {}}, Doc{"I2", "USD", 10, 0, 1},
                         Doc{"I3", "HUF", 10000, 1.0366, 100}, Doc{"I4", "JPY", 50000, 2.7123, 100}})
        ASSERT_EQ(InsertRow("zakupy", {{"ID", d.id}, {"Typ", QString("ZAK")}, {"NrR", "ZAK/" + d.id},
                                       {"Fak", "F" + d.id}, {"Dwy", QString("20240310")}, {"Dfa", QString()},
                                       {"Nazw", QString("Lieferant")}, {"Wal", d.wal}, {"Kurs", d.kurs},
                                       {"przel", d.przel}, {"Wart", d.wart}, {"KI", QString("I")},
                                       {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    // The inserted rows set no Nr, so ID settles the order the numbered goldens rely on. The
    // parameter leaves out rows whose Anul is T.
    BuildImportPurchaseRegister("SELECT * FROM " + Tab("zakupy") + " WHERE Anul <> ? ORDER BY Nr, ID",
                                {QString("T")}, "marzec 2024");
    const QString t = Printed();
    // The last golden adds up the rounded rows: 431.27 + 0 + 103.66 + 1356.15 = 1891.08. The
    // amount column is summed across currencies as plain numbers, giving 60 110,01.
    for (const QString& golden :
         {QString("Rejestr Zakupu"), QString("marzec 2024"),
          // 100.01 x 4.3123 = 431.27; a rate of 0 gives 0
          QString("1 ZAK/I1 FI1"), QString("10.03.2024 100,01 EUR 4,3123 431,27"),
          QString("2 ZAK/I2 FI2"), QString("10,00 USD 0,0000 0,00"),
          // rates quoted for 100: 10 000 HUF x 1.0366 / 100 = 103.66, 50 000 JPY x 2.7123 / 100
          // = 1 356.15
          QString("3 ZAK/I3 FI3"), QString("10 000,00 HUF 1,0366 103,66"),
          QString("4 ZAK/I4 FI4"), QString("50 000,00 JPY 2,7123 1 356,15"),
          QString("Razem 60 110,01 1 891,08")})
        EXPECT_TRUE(t.contains(golden)) << S(golden) << "\n" << S(t);
}

// The TEST_P bodies get their engines from here; without an instantiation none of them would run.
INSTANTIATE_TEST_SUITE_P(Engines, PurchasePrintsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
