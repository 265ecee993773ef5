// Golden printouts of a transport order: the CMR note and the order sent to the carrier read
// from the saved order, prepared in the preview and written to PDF, whose text must hold the
// expected texts in order; values that hold tag or markup characters print as typed.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/TransportPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "service/transport/TransportOrder.h"
#include "printing/builders/tests/PrintoutFixture.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Checks two transport printouts from saved order to PDF text. Each test saves a sample order,
// prints it by id, then reads back the text of whatever the preview holds at that moment. Save,
// print and read must therefore run in that order, and each PDF must be read before the next
// print. Later steps in a test change a few fields of the sample and save it under a second id, so
// the same test also covers empty boxes and missing values.
class TransportPrints : public test::PrintoutTest {
  protected:
    void SetUp() override {
        SetUpPrintouts({"defs", "dok", "klienci", "uzyt"});
        // A fatal failure or skip inside the called helper returns only from that helper, so SetUp
        // has to stop here itself before it touches the preview.
        if (IsSkipped() || HasFatalFailure()) return;
        TFPreview& p = EnsureFPreview();
        // These two firm values reach box 16 of the CMR note, where the test expects "12 345 67
        // 90" after the first phone and "fax12 000" after that.
        p.Firm.T2 = "12 345 67 90";
        p.Firm.fax = "12 000";
    }
    static TTransportOrder Order(const QString& id) {
        TTransportOrder o;
        o.id = id;
        o.date = QDate(2024, 3, 14);
        o.loadDate = QDate(2024, 3, 15);
        o.deliveryDate = QDate(2024, 3, 16);
        o.carrierValue = 900;
        o.carrierCurrency = "PLN";
        o.terms = "Płatność 30 dni";
        // The party values are positional, so the empty strings hold places. Dropping one would
        // shift the city, street or hour into another field.
        o.sender = {"NAD", "Nadawca Alfa", "", "", "31-100", "Kraków", "ul. Polna 1", "", "", "", ""};
        o.client = {"ZLC", "Zleceniodawca & Syn", "5260000000", "", "10-115", "Berlin", "Linden 1",
                    "", "", "", ""};
        o.recipient = {"ODB", "Odbiorca <b>GmbH</b>", "", "", "10-116", "Berlin", "Hauptstr. 2", "",
                       "", "", ""};
        // The line break inside the name tells the printouts apart: the CMR note joins it as
        // "Magazyn Południe", while the order keeps two lines, with the delivery name read between
        // them.
        o.loading = {"", "Magazyn\r\nPołudnie", "", "", "30-002", "Kraków", "ul. Krótka 1", "", "",
                     "PL", "08:00"};
        o.delivery = {"", "Dostawa </ND> Berlin", "", "", "10-117", "Berlin", "Ring 3", "", "", "DE",
                      "16:30"};
        o.carrier = {"PRZ", "Przewoźnik Beta", "", "", "00-950", "Warszawa", "Aleje 4", "", "",
                     "", ""};
        // The second line's volume of "0,0" is deliberate: the CMR note leaves it out, but the
        // order prints "0,0 m3".
        o.cargo = {{"Palety", "12", "840,5", "3,2", "plandeka", ""},
                   {"Kartony", "4", "40", "0,0", "chłodnia", ""}};
        o.instructions = "Nie piętrować >2";
        o.cmr1 = true;
        o.cmr17 = true;
        return o;
    }
    // Takes no order id, so the result depends on the last print made.
    QString Pdf() { return test::PreviewPdfText(dir_); }
};

TEST_P(TransportPrints, TheCmrNoteFillsItsBoxesFromTheOrder) {
    ASSERT_TRUE(SaveTransportOrder(Order("ZT.1"), true).ok);
    PrintCmrConsignmentNote("ZT.1");
    // value(0) gives an empty default when no window was shown, so the check fails without an
    // out-of-range read.
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    const QString pdf = Pdf();
    // The PDF's text as laid out: the boxes of one row side by side.
    test::ExpectTextsInOrder(
        pdf, {"1 Nadawca", "Nadawca Alfa", "ul. Polna 1", "31-100 Kraków", "CMR", "2 Odbiorca",
              "16 Przewoźnik", "Odbiorca <b>GmbH</b>", "Hurtownia Zębatka Spółka z o.o.", "Hauptstr. 2",
              "30-001 Kraków ul. Długa 5", "10-116 Berlin", "NIP 677-00-11-222", "tel.12 345 67 89",
              "12 345 67 90", "fax12 000", "3 Miejsce przeznaczenia", "17 Kolejni", "Dostawa </ND> Berlin",
              "16-03-202416:30", "Przewoźnik Beta", "Ring 3 Berlin DE", "Aleje 4 Warszawa",
              "4 Miejsce i data", "Magazyn Południe", "15-03-202408:00", "ul. Krótka 1 Kraków PL",
              "6 Cechy", "7 Ilość", "11 Waga", "12 Objętość", "Palety", "12", "840,5", "3,2", "Kartony",
              "4", "40", "13 Instrukcje", "Nie piętrować >2", "21 Wystawiono", "Kraków", "14-03-2024"});
    // A volume of "0,0" prints nothing.
    EXPECT_FALSE(pdf.contains("0,0"));

    // Boxes 1 and 2 left empty right after a note that filled them, box 17 without "T".
    TTransportOrder o = Order("ZT.2");
    // This one flag governs both the sender and the recipient box; cmr17 governs the carrier box
    // separately.
    o.cmr1 = false;
    o.cmr17 = false;
    ASSERT_TRUE(SaveTransportOrder(o, true).ok);
    PrintCmrConsignmentNote("ZT.2");
    const QString empty = Pdf();
    // One text is checked for each emptied box: the sender's name, the recipient's street and the
    // carrier's address.
    EXPECT_FALSE(empty.contains("Nadawca Alfa"));
    EXPECT_FALSE(empty.contains("Hauptstr. 2"));
    EXPECT_FALSE(empty.contains("Aleje 4 Warszawa"));
    // Absence checks alone would also pass on a blank page, so the boxes that don't depend on the
    // flags must still print.
    test::ExpectTextsInOrder(empty, {"Dostawa </ND> Berlin", "Palety", "Nie piętrować >2"});

    // Forgets the previews recorded by the two prints above, which would otherwise make the
    // emptiness checks fail.
    TestUi().Reset();
    // An unknown id ends quietly, with neither a preview nor a notice.
    PrintCmrConsignmentNote("NIE-MA");
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_TRUE(TestUi().notices.isEmpty());
}

TEST_P(TransportPrints, TheOrderPrintsTheClientTheCarrierThePlacesCargoAndFreight) {
    ASSERT_TRUE(SaveTransportOrder(Order("ZT.1"), true).ok);
    PrintTransportOrder("ZT.1");
    const QString pdf = Pdf();
    // The sample sets no order number, yet "ZLR/1/2024/03" is expected, its year and month
    // agreeing with the order date. The value 900 prints as "900,00 PLN". Client and carrier lines
    // alternate because their columns stand side by side.
    test::ExpectTextsInOrder(
        pdf, {"Kraków 14-03-2024", "Zlecenie transportowe", "ZLR/1/2024/03", "Zleceniodawca",
              "Zleceniobiorca", "Zleceniodawca & Syn", "Przewoźnik Beta", "Linden 1", "Aleje 4",
              "10-115 Berlin", "00-950 Warszawa", "NIP 5260000000", "Data i miejsce załadunku",
              "Data i miejsce dostawy", "15-03-2024 godz. 08:00", "16-03-2024 godz. 16:30", "Magazyn",
              "Dostawa </ND> Berlin", "Południe", "Ring 3", "ul. Krótka 1", "10-117 Berlin",
              "30-002 Kraków", "Ładunek", "Fracht", "Palety 12", "900,00 PLN", "840,5 kg 3,2 m3",
              "plandeka", "Kartony 4", "40 kg 0,0 m3", "chłodnia", "Uwagi", "Nie piętrować >2",
              "Warunki spedycji, ustalenia", "Płatność 30 dni"});

    // One cargo line, no client of the order (the firm without a tax number), no delivery hour.
    TTransportOrder o = Order("ZT.2");
    o.cargo = o.cargo.mid(0, 1);
    // Clearing the alias alone is enough to put the firm in the client's place, although the
    // client's name and tax number stay in the order.
    o.client.alias.clear();
    o.delivery.hour.clear();
    ASSERT_TRUE(SaveTransportOrder(o, true).ok);
    PrintTransportOrder("ZT.2");
    const QString one = Pdf();
    test::ExpectTextsInOrder(one, {"Zleceniodawca", "Hurtownia Zębatka Spółka z o.o.", "ul. Długa 5",
                                   "30-001 Kraków", "16-03-2024", "Fracht", "Palety 12", "plandeka"});
    EXPECT_FALSE(one.contains("Kartony"));
    // Covers both the tax number still held in the order's client and the firm's own, which the
    // CMR note does print.
    EXPECT_FALSE(one.contains("NIP"));
    // The delivery date is still expected above; only the hour and its "godz." label go.
    EXPECT_FALSE(one.contains("godz. 16:30"));
}

// Every TEST_P above runs once for each engine listed here, so another value would repeat both
// tests on it.
INSTANTIATE_TEST_SUITE_P(Engines, TransportPrints, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
