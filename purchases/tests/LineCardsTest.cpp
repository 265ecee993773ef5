// The goods card a purchase's line and a purchase correction's pair move, with one warehouse and
// with several, where the code has cards in more than one warehouse: the line, its change, the
// save and the deletion, on every engine.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "purchases/PurchaseCorrection.h"
#include "purchases/PurchaseDraft.h"
#include "purchases/PurchaseLine.h"
#include "purchases/PurchaseRegister.h"
#include "purchases/GoodsReceipt.h"
#include "purchases/PurchaseSave.h"

namespace trovela {
namespace {

using test::S;

using Cards = test::CardsOfA;

class PurchaseLineCardsTest : public test::KontrolDbTest {
  protected:
    void Lay(bool several, Cards cards) {
        test::CardSpec a;
        a.stan = 10;
        a.cz = 4;
        LayWarehouseCase(several, cards, {"towary", "spec", "zakupy"}, a);
    }
    // The card of A in the warehouse as "stock/receipts" and its name; "-" without one.
    std::string State(const QString& mag) {
        const test::CardState c = Card("A", mag);
        if (!c.found) return "-";
        const QString name =
            QueryValue("SELECT Nazw FROM " + Tab("towary") + " WHERE Kod = 'A' AND Mag = ?", {mag})
                .toString();
        return S(QString("%1/%2 %3").arg(c.stan).arg(c.pz).arg(name));
    }
};

TPurchaseHeader Header(const QString& id, const QString& kind) {
    TPurchaseHeader h;
    h.ID = id;
    h.Typ = kind;
    h.Rej = kind;
    h.Nr = 1;
    h.Rok = "2024";
    h.Mc = "03";
    h.NrR = kind + "/1/2024";
    h.Dwy = "20240310";
    h.Dfa = "20240309";
    h.Tpl = "20240310";
    h.Fak = "FV 77/2024";
    h.Alias = "HURT";
    h.Nazw = "Hurtownia";
    return h;
}

// A purchase's line of warehouse 1 moves warehouse 1's card and gives it its name; with one
// warehouse, where warehouse 1 holds no card of the code, the card found by the code; a card is
// made where none is found. Its change, the save and the deletion move the same card.
TEST_P(PurchaseLineCardsTest, APurchaseLineMovesTheCardOfItsWarehouseWithOneWarehouseToo) {
    struct Case {
        bool several;
        Cards cards;
        const char* one[3];  // the cards after the line of 5, its change to 3 and the deletion
        const char* two[3];
    };
    const char* kept = "10/0 Towar A";
    const Case cases[] = {
        {false, Cards::InOneAndTwo, {"15/5 Z zakupu", "13/3 Z zakupu", "10/0 Z zakupu"},
         {kept, kept, kept}},
        {false, Cards::OnlyInTwo, {"-", "-", "-"},
         {"15/5 Z zakupu", "13/3 Z zakupu", "10/0 Z zakupu"}},
        {false, Cards::None, {"5/5 Z zakupu", "3/3 Z zakupu", "0/0 Z zakupu"}, {"-", "-", "-"}},
        {true, Cards::InOneAndTwo, {"15/5 Z zakupu", "13/3 Z zakupu", "10/0 Z zakupu"},
         {kept, kept, kept}},
        {true, Cards::OnlyInTwo, {"5/5 Z zakupu", "3/3 Z zakupu", "0/0 Z zakupu"},
         {kept, kept, kept}},
        {true, Cards::None, {"5/5 Z zakupu", "3/3 Z zakupu", "0/0 Z zakupu"}, {"-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.several ? "several" : "one")
                                        << " warehouse(s), cards " << int(c.cards));
        Lay(c.several, c.cards);
        TPurchaseDraft d;
        d.Begin("Z.1", false);
        ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", "ZAK"))) << S(LastExecError);
        TLineEntry e;
        e.lineId = "PZ.test.1";
        e.docKind = "ZAK";
        e.docDate = "20240310";
        e.nrR = "ZAK/1/2024";
        e.supplierAlias = "HURT";
        e.kind = 'T';
        e.code = "A";
        e.name = "Z zakupu";
        e.unit = "szt";
        e.quantity = 5;
        e.price = 10;
        e.vatLabel = "23%";
        e.vatPercent = 23;
        e.saleVatLabel = "23%";
        e.saleVatPercent = 23;
        e.replacePrices = false;
        ASSERT_TRUE(SavePurchaseLine(e, d).ok) << S(LastExecError);
        EXPECT_EQ(State("1"), c.one[0]);
        EXPECT_EQ(State("2"), c.two[0]);
        e.newLine = false;
        e.quantity = 3;
        ASSERT_TRUE(SavePurchaseLine(e, d).ok) << S(LastExecError);
        EXPECT_EQ(State("1"), c.one[1]);
        EXPECT_EQ(State("2"), c.two[1]);
        TPurchaseSave s;
        s.header = Header("Z.1", "ZAK");
        s.supplier.Alias = "HURT";
        s.supplier.Nazw = "Hurtownia";
        const TPurchaseSaved saved = SavePurchase(s, d);
        ASSERT_TRUE(saved.ok) << S(saved.error);
        EXPECT_EQ(State("1"), c.one[1]);
        EXPECT_EQ(State("2"), c.two[1]);
        const TReceiptResult deleted = DeletePurchaseDocument("Z.1");
        ASSERT_TRUE(deleted.ok) << S(deleted.text);
        EXPECT_EQ(State("1"), c.one[2]);
        EXPECT_EQ(State("2"), c.two[2]);
    }
}

// A purchase correction's pair of warehouse 1 (5 returned of a line) moves warehouse 1's card;
// with one warehouse, where warehouse 1 holds no card of the code, the card found by the code;
// without a card nothing moves. The save keeps it, the pair's deletion gives it back there.
TEST_P(PurchaseLineCardsTest, ACorrectionPairMovesTheCardOfItsWarehouseWithOneWarehouseToo) {
    struct Case {
        bool several;
        Cards cards;
        const char* one;  // the cards after the pair
        const char* two;
    };
    const Case cases[] = {
        {false, Cards::InOneAndTwo, "5/-5 Towar A", "10/0 Towar A"},
        {false, Cards::OnlyInTwo, "-", "5/-5 Towar A"},
        {false, Cards::None, "-", "-"},
        {true, Cards::InOneAndTwo, "5/-5 Towar A", "10/0 Towar A"},
        {true, Cards::OnlyInTwo, "-", "10/0 Towar A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.several ? "several" : "one")
                                        << " warehouse(s), cards " << int(c.cards));
        Lay(c.several, c.cards);
        const std::string one = State("1"), two = State("2");
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")},
                                       {"NrR", QString("ZAK/1/2024")}, {"NB", QString("N")},
                                       {"Alias", QString("HURT")}, {"Akt", QString("T")},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
        TCorrectionHeader h;
        ASSERT_TRUE(NewCorrectionOf("P1", h)) << S(LastExecError);
        h.Rej = "KZK";
        h.Nr = 1;
        h.Rok = "2024";
        h.Mc = "03";
        h.NrR = "KZK/1/2024";
        h.Dwy = "20240315";
        ASSERT_TRUE(WriteCorrectionDraftHeader(h)) << S(LastExecError);
        // The purchase's line of 5, all returned.
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("P1.A")}, {"IDf", QString("P1")},
                                     {"Typ", QString("ZAK")}, {"Kod", QString("A")},
                                     {"Nazw", QString("Towar A")}, {"Mag", QString("1")},
                                     {"il", 5.0}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
        TPurchaseLine bought;
        bought.ID = "P1.A";
        bought.IDf = "P1";
        bought.Kod = "A";
        bought.Nazw = "Towar A";
        bought.JM = "szt";
        bought.il = 5;
        bought.CN = bought.Cz = 10;
        bought.CB = 12.3;
        bought.NVat = "23%";
        bought.Vat = 23;
        bought.Mag = "1";
        TPairSide was, should;
        PairFromPurchaseLine(bought, "N", true, was, should);
        ASSERT_TRUE(AddCorrectionPair(h, was, should)) << S(LastExecError);
        EXPECT_EQ(State("1"), c.one);
        EXPECT_EQ(State("2"), c.two);
        ASSERT_EQ(SaveCorrection(h, true), "");
        EXPECT_EQ(State("1"), c.one);
        EXPECT_EQ(State("2"), c.two);
        QList<TPurchaseLine> lines;
        ASSERT_TRUE(LoadCorrectionLines(h.ID, lines));
        ASSERT_FALSE(lines.isEmpty());
        ASSERT_TRUE(DeleteCorrectionPair(h.ID, lines[0].IDwz)) << S(LastExecError);
        EXPECT_EQ(State("1"), one);
        EXPECT_EQ(State("2"), two);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseLineCardsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
