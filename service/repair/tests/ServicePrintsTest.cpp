// Golden printouts of a service order written to PDF: the order after the repair with its labour,
// transport and parts and their hand-computed sums, the acceptance confirmation in two copies, and
// the pick-up slip without the contacts; an order without lines and an unknown order.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/ServiceOrderPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "service/repair/ServiceOrder.h"
#include "printing/builders/tests/PrintoutFixture.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture of the printouts. A test stores an order through Order, adds lines through Line, calls a
// print function and then reads the preview's text through Pdf. Both helpers use the fixed ID Z1,
// so a test has one order. A failed ASSERT inside a helper ends that helper and not the test, so
// later failures may only follow from the first one.
class ServicePrints : public test::PrintoutTest {
  protected:
    void SetUp() override { SetUpPrintouts({"defs", "dok", "spec", "uzyt"}); }
    // tpl becomes the planned date and hours the text printed behind it as "(godz.10-12)". The
    // date decides whether the deadline is printed: with an empty tpl and hours "8-9" the printout
    // has no "Termin wykonania" at all.
    void Order(const QString& tpl, const QString& hours) {
        TServiceDevice d;
        d.model = "Pralka WX";
        // The fields go by position, and the expected texts show which is which: Bosch under
        // Marka, KR 1234 under the registration number, SN9 under the serial number and FN8 under
        // the factory number. Their values all differ, so two swapped positions show up as a wrong
        // text.
        d.fields = {"Bosch", "KR 1234", "SN9", "FN8", "GW7", "", ""};
        ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z1")}, {"Typ", QString("ZLEC")}, {"NrR", QString("Z/4/2024/03")},
                                    {"Dwy", QString("20240315")}, {"Tpl", tpl}, {"BankS", hours},
                                    {"Nazw", QString("Jan Kowalski")}, {"Ulic", QString("ul. Długa 5")},
                                    {"KodP", QString("30-001")}, {"Mias", QString("Kraków")},
                                    {"kraj", QString("600 100 200")}, {"Mail", QString("jan@x.pl")},
                                    {"OW", QString("Marek")}, {"Inf", DeviceTags(d)},
                                    {"Notk", RemarksTags({"", "Nie wiruje", "Wymiana łożysk", "Kabel"})},
                                    {"status", QString("1")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // tu and dwaz choose the section of the printout: tu "T" goes to the parts, "U" with an empty
    // dwaz to labour, and "U" with dwaz "T" to transport. cn and cb are the net and gross price of
    // one unit, and the printout multiplies them by il.
    void Line(const QString& id, const QString& tu, const QString& dwaz, const QString& kod, const QString& nazw,
              double il, double cn, double cb) {
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"IDpz", QString("Z1")}, {"Typ", QString("ZLEC")}, {"TU", tu},
                                     {"dwaz", dwaz}, {"Kod", kod}, {"Nazw", nazw}, {"il", il}, {"CN", cn}, {"CB", cb},
                                     {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    QString Pdf() { return test::PreviewPdfText(dir_); }
};

// The sums follow from the lines below: parts 40,00 + 9,99 = 49,99 net and 49,20 + 12,30 = 61,50
// gross, labour 100,00 and 123,00, transport 50,00 and 61,50. Together that is 199,99 net and
// 246,00 gross. Changing a quantity or a price means working these out again.
TEST_P(ServicePrints, OrderPrintsLabourTransportAndPartsWithTheirSums) {
    Order("20240320", "10-12");
    Line("L1", "T", "", "F1", "Filtr", 2, 20.00, 24.60);        // 49,20 gross, 40,00 net
    Line("L2", "T", "", "U7", "Uszczelka", 3, 3.33, 4.10);       // 12,30 gross,  9,99 net
    Line("L3", "U", "", "", "Naprawa", 1, 100.00, 123.00);       // 123,00 gross, 100,00 net
    Line("L4", "U", "T", "", "Dojazd", 2, 25.00, 30.75);         // 61,50 gross, 50,00 net
    // The amount is large on purpose: were this line counted, labour would print 1100,00 net
    // instead of 100,00 and the total would miss 199,99 as well.
    Line("L5", "U", "", "", "Skasowana", 1, 1000, 1230);
    // Line writes every row with Anul "N", so the cancelled line is made by an update after the
    // insert.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("spec") + " SET Anul = 'T' WHERE ID = 'L5'"));
    PrintServiceOrder("Z1");
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    const QString pdf = Pdf();
    // The order of the texts ties an amount to its row. A line prints its gross unit price and
    // then its gross amount: "30,75", "61,50" for two units of Dojazd, and "123,00" twice for the
    // single unit of Naprawa.
    test::ExpectTextsInOrder(
        pdf, {"Hurtownia Zębatka", "Zlecenie serwisowe", "Z/4/2024/03", "Data przyjęcia: 15.03.2024",
              "Termin wykonania/odbioru : 20.03.2024 (godz.10-12)", "Klient", "Jan Kowalski", "ul. Długa 5",
              "30-001 Kraków", "tel. 600 100 200", "Pogwarancyjna / Serwis", "email jan@x.pl",
              "Przedmiot naprawy", "Pralka WX", "Marka", "Bosch", "Nr rejestrac.", "KR 1234", "Nie wiruje",
              "Wymiana łożysk", "Robocizna i transport", "Naprawa", "123,00", "123,00", "Dojazd", "30,75", "61,50",
              "Części zamienne", "Filtr", "F1", "24,60", "49,20", "Uszczelka", "U7", "4,10", "12,30", "netto",
              "brutto", "Części", "49,99", "61,50", "Robocizna", "100,00", "123,00", "Transport", "50,00", "61,50",
              "Razem", "199,99", "246,00", "Serwisant: Marek"});
    EXPECT_FALSE(pdf.contains("Skasowana"));
}

TEST_P(ServicePrints, AnOrderWithoutLinesPrintsEmptySumsAndAnUnknownOneNothing) {
    Order("", "8-9");
    // Set before the printing, since it changes the wording: with IGW at "N" the kind of repair,
    // "Pogwarancyjna" in the printout above, is left out, and MA puts "Producent" in place of the
    // caption "Marka".
    Settings().Set("SERN", SettingRow{.nazw4 = "<IGW>N</IGW><MA>Producent</MA>"});
    PrintServiceOrder("Z1");
    const QString pdf = Pdf();
    test::ExpectTextsInOrder(pdf, {"Data przyjęcia: 15.03.2024", "Serwis", "Producent", "Bosch", "Razem"});
    EXPECT_FALSE(pdf.contains("Termin wykonania"));
    EXPECT_FALSE(pdf.contains("Pogwarancyjna"));
    // Without lines the "Razem" row is still printed, but its sums stay blank and are not written
    // as zeros.
    EXPECT_FALSE(pdf.contains("0,00"));
    // Forgets the preview opened by the first print, so the check of modalsShown below speaks for
    // the three calls with the unknown ID alone. The handler answers a preview that would open
    // after all.
    TestUi().Reset();
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    PrintServiceOrder("NIE-MA");
    PrintServiceOrderConfirmation("NIE-MA");
    PrintServiceOrderPickup("NIE-MA");
    // An unknown ID ends in silence: no preview opens and no notice is given.
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_TRUE(TestUi().notices.isEmpty());
}

TEST_P(ServicePrints, ConfirmationPrintsTwoCopiesAndThePickupSlipNoContacts) {
    Order("", "");
    PrintServiceOrderConfirmation("Z1");
    const QString pot = Pdf();
    // The texts of one copy in their printed order. Searching for copy + copy asks for the whole
    // run a second time behind "Podpis klienta" of the first, so a single copy fails at its second
    // heading.
    const QStringList copy{"Potwierdzenie przyjęcia do naprawy", "Z/4/2024/03", "Data przyjęcia", "15.03.2024",
                           "Data odbioru", "Jan Kowalski", "Pralka WX", "tel. 600 100 200", "Nie wiruje", "Kabel",
                           "Wymiana łożysk", "Potwierdzam przyjęcie urządzenia", "Podpis klienta"};
    test::ExpectTextsInOrder(pot, copy + copy);
    // The order has neither a planned date nor hours, so the caption must not be followed by a run
    // of four blanks.
    EXPECT_FALSE(pot.contains("Data odbioru    "));
    PrintServiceOrderPickup("Z1");
    const QString odb = Pdf();
    test::ExpectTextsInOrder(odb, {"Potwierdzenie odbioru", "Z/4/2024/03", "Data przyjęcia: 15.03.2024",
                                   "Jan Kowalski", "30-001 Kraków", "Przedmiot naprawy", "Pralka WX", "Marka",
                                   "Bosch", "Nr seryjny", "SN9", "Nr fabryczny", "FN8"});
    // Order stores both a phone number and GW7, so their absence here comes from the slip and not
    // from empty data.
    EXPECT_FALSE(odb.contains("tel."));
    EXPECT_FALSE(odb.contains("GW7"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ServicePrints, ::testing::Values(test::Engine::SQLite), test::EngineNamer());

}  // namespace
}  // namespace trovela
