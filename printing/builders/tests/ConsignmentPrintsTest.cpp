// Golden printout of a consignment agreement: the contract and its goods read from their rows,
// prepared in the preview window and written to PDF, whose text must hold the expected texts in
// order; the terms with the contract's values, and values that hold markup printed as stored.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/ConsignmentPrints.h"
#include "printing/builders/tests/PlanKit.h"
#include "printing/builders/tests/PrintoutFixture.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class ConsignmentPrints : public test::PrintoutTest {
  protected:
    void SetUp() override {
        SetUpPrintouts({"defs", "dok", "towary", "uzyt"});
        if (IsSkipped() || HasFatalFailure()) return;
        InstallConsignmentPrints();
        savedTerms_ = ConsignmentTermsText;
    }
    void TearDown() override {
        ConsignmentTermsText = savedTerms_;
        PrintoutTest::TearDown();
    }
    void Contract() {
        Row r{{"ID", QString("Z1")},          {"Typ", QString("KOM")},      {"NrR", QString("UMK/4/2024")},
              {"Dwy", QString("20240110")},   {"Nazw", QString("Anna <b>Nowak</b>")},
              {"Ulic", QString("ul. Długa 5")}, {"KodP", QString("30-001")}, {"Mias", QString("Kraków")},
              {"osWy", QString("Jan Kowalski")}, {"N1", 5.0}, {"N2", 90.0}, {"N3", 30.0}, {"N4", 2.0},
              {"V1", 10.0},                   {"status", QString("1")},    {"Anul", QString("N")}, {"Wers", 0}};
        ASSERT_EQ(InsertRow("dok", r), 1) << S(LastExecError);
    }
    void Item(const QString& id, const QString& kod, const QString& nazw, double pz, double cb1, double czb,
              const QString& contract = "Z1", const QString& anul = "N", int wers = 0) {
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"IDzam", contract}, {"Kod", kod}, {"Mag", QString("1")},
                                       {"Nazw", nazw}, {"JM", QString("szt")}, {"TU", QString("M")}, {"PZ", pz},
                                       {"STAN", pz}, {"CB1", cb1}, {"CzB", czb}, {"na1", 25.0}, {"Vat", 23.0},
                                       {"Anul", anul}, {"Wers", wers}}),
                  1)
            << S(LastExecError);
    }
    QString Pdf() { return test::PreviewPdfText(dir_); }
    void ExpectInOrder(const QString& pdf, const QStringList& texts) {
        test::ExpectTextsInOrder(pdf, texts);
    }
    QString savedTerms_;
};

TEST_P(ConsignmentPrints, AgreementPrintsConsignorGoodsSumsAndTerms) {
    Contract();
    Item("T1", "0001", "Kurtka </nazw><nazw>zimowa", 2, 100, 75);
    Item("T2", "0002", "Buty", 1, 50, 60);
    PrintConsignmentAgreement("Z1");
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    const QString pdf = Pdf();
    ExpectInOrder(pdf, {"Hurtownia Zębatka", "10.01.2024", "Umowa komisowa", "UMK/4/2024", "Komitent",
                        "Anna <b>Nowak</b>", "ul. Długa 5", "30-001, Kraków", "Strona 1 z 1",
                        "Przyjęto do sprzedaży :", "Lp.", "Nazwa", "Ilość", "J.M.", "Cena", "Wartość",
                        "Prowizja%", "Prowizja", "Wartość", "dla komitenta",
                        "0001", "2", "szt", "100,00", "200,00", "25%", "50,00", "150,00",
                        "Kurtka </nazw><nazw>zimowa", "0002", "1", "szt", "50,00", "50,00", "25%",
                        "-10,00", "60,00", "Buty", "Razem", "210,00", "VAT zawarty w prowizji", "9,20",
                        "Należność dla komitenta", "210,00", "okres 90 dni",
                        "ciągu 30 dni ulega przecenie o 10%", "najwyżej 2 razy", "płaci 5% wartości",
                        "UWAGI :", "Jan Kowalski", "Podpis komisanta",
                        "Pokwitowanie zwrotu towaru w dniu"});
    EXPECT_TRUE(pdf.contains("Podpis komitenta"));
    EXPECT_FALSE(pdf.contains("<CZAS>"));
}

TEST_P(ConsignmentPrints, TheContractsOwnTextOrTheFirmsStoredTextIsPrinted) {
    ASSERT_EQ(InsertRow("defs", {{"ID", "UK1"}, {"Pole", QString("TEKST.UKTX")}, {"Nazw", QString("T")},
                                 {"Nazw4", QString("Firmowe: <czas> dni, <Czas> razy dwa, koszt <KWYC>%.")},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    Contract();
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("dok") + " SET N1 = NULL WHERE ID = 'Z1'"));
    PrintConsignmentAgreement("Z1");
    ExpectInOrder(Pdf(), {"Firmowe: 90 dni, 90 razy dwa, koszt %."});
    ASSERT_TRUE(UpdateRowById("dok", {{"Notk", QString("Własne warunki: <PMAX> przeceny")}}, "Z1"));
    PrintConsignmentAgreement("Z1");
    const QString own = Pdf();
    ExpectInOrder(own, {"Własne warunki: 2 przeceny"});
    EXPECT_FALSE(own.contains("Firmowe"));
    TestUi().Reset();
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    PrintConsignmentAgreement("NIE-MA");
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_TRUE(TestUi().notices.isEmpty());
}

// A goods card taken out of a contract after it was sent keeps its row, cancelled: the agreement
// lists and sums only the goods the contract holds.
TEST_P(ConsignmentPrints, GoodsTakenOutOfTheContractAreNotPrinted) {
    Contract();
    Item("T1", "0001", "Kurtka", 2, 100, 75);
    Item("T2", "0002", "Parasol", 3, 40, 30, "Z1", "T", 1);
    PrintConsignmentAgreement("Z1");
    const QString pdf = Pdf();
    ExpectInOrder(pdf, {"0001", "Kurtka", "Razem", "150,00", "Należność dla komitenta", "150,00"});
    EXPECT_FALSE(pdf.contains("Parasol"));
    EXPECT_FALSE(pdf.contains("0002"));
}

// The agreement reads its goods down the contract's index, also where the engine's statistics
// take the link for one every card shares, where the cards would be read whole in key order.
TEST_P(ConsignmentPrints, TheAgreementReadsItsGoodsDownTheContractsIndex) {
    Contract();
    Item("T1", "0001", "Kurtka", 2, 100, 75);
    Item("T2", "0002", "Buty", 1, 50, 60);
    {
        Transaction tx;
        for (int i = 0; i < 40; ++i) Item(QString("W%1").arg(i), QString("W%1").arg(i), "Towar", 1, 1, 1, "");
        ASSERT_TRUE(tx.Commit());
    }
    test::StatisticsOfAFirmWithoutLinks("towary", {"IDzam"});
    if (HasFatalFailure()) return;
    EXPECT_EQ(test::ExpectNoWholeReads("IDzam = ?", [] { PrintConsignmentAgreement("Z1"); }), 1);
    ExpectInOrder(Pdf(), {"0001", "Kurtka", "0002", "Buty", "Razem", "210,00"});
}

// The contract's goods read with a failure at every step of their rows: the agreement is not
// shown and the engine's text is, or it is shown with every good and the whole sums, never with
// the goods read before the failure as if they were all.
TEST_P(ConsignmentPrints, AGoodsReadFailingPastItsFirstRowsPrintsNoAgreement) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    Contract();
    for (int i = 1; i <= 4; ++i) Item(QString("T%1").arg(i), QString("000%1").arg(i), "Towar", 1, 100, 75);
    int n = 1;
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        TestUi().Reset();
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        bool hit = false;
        {
            test::TReadInterruption interruption("WHERE IDzam = ", n);
            PrintConsignmentAgreement("Z1");
            hit = interruption.Hit();
        }
        reachedEnd = !hit;
        const bool shown = !TestUi().modalsShown.isEmpty();
        EXPECT_NE(shown, !TestUi().notices.isEmpty());
        if (shown) ExpectInOrder(Pdf(), {"0001", "0002", "0003", "0004", "Razem", "300,00"});
    }
    EXPECT_GT(n, 20) << "the goods' read is interrupted past its first rows";
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsignmentPrints, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
