// The goods card a sales correction's pair moves, with one warehouse and with several, where the
// code has cards in more than one warehouse: the pair, the save, the pair's and the whole
// correction's deletion, on every engine.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "sales/corrections/CorrectionEditor.h"
#include "sales/corrections/CorrectionRecord.h"

namespace trovela {
namespace {

using test::S;

using Cards = test::CardsOfA;

class CorrectionCardsTest : public test::KontrolDbTest {
  protected:
    void TearDown() override {
        RightS3.clear();
        KontrolDbTest::TearDown();
    }
    void Lay(bool several, Cards cards) {
        RightS3 = "T";
        test::CardSpec a;
        a.stan = 10;
        LayWarehouseCase(several, cards, {"towary", "spec", "faktury"}, a);
    }
    // The card of A in the warehouse as "stock/issues"; "-" without one.
    std::string State(const QString& mag) {
        const test::CardState c = Card("A", mag);
        return c.found ? S(QString("%1/%2").arg(c.stan).arg(c.ro)) : "-";
    }
};

// A pair of warehouse 1 (3 of 5 returned) moves warehouse 1's card; with one warehouse, where
// warehouse 1 holds no card of the code, the card found by the code; without a card nothing
// moves. The save keeps it; deleting the pair, or the whole correction, gives it back there.
TEST_P(CorrectionCardsTest, APairMovesTheCardOfItsWarehouseWithOneWarehouseToo) {
    struct Case {
        bool several;
        Cards cards;
        const char* one;  // the cards after the pair
        const char* two;
    };
    const Case cases[] = {
        {false, Cards::InOneAndTwo, "13/-3", "10/0"}, {false, Cards::OnlyInTwo, "-", "13/-3"},
        {false, Cards::None, "-", "-"},               {true, Cards::InOneAndTwo, "13/-3", "10/0"},
        {true, Cards::OnlyInTwo, "-", "10/0"},
    };
    for (const bool wholeDeleted : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.several ? "several" : "one")
                                        << " warehouse(s), cards " << int(c.cards)
                                        << (wholeDeleted ? ", the correction deleted" : ""));
        Lay(c.several, c.cards);
        const std::string one = State("1"), two = State("2");
        TSalesHeader h;
        h.ID = "K.1";
        h.Typ = "KOR";
        h.Rej = "FK";
        h.Nr = 1;
        h.Rok = "2024";
        h.Mc = "03";
        h.NrR = "FK/1/2024";
        h.Alias = "ACME";
        h.Nazw = "ACME sp. z o.o.";
        h.Dwy = "20240305";
        h.NB = "N";
        h.UZ = CurrentUserAlias;
        ASSERT_TRUE(WriteDraftHeader("faktury", h, true, false)) << S(LastExecError);
        TSalesLine sold;
        sold.Kod = "A";
        sold.Nazw = "Towar A";
        sold.JM = "szt";
        sold.Mag = "1";
        sold.il = 5;
        sold.CN = 10;
        sold.CB = 12.3;
        sold.NVat = "23%";
        sold.Vat = 23;
        sold.stVAT = 2;
        TCorrectionPairInput in = PairInputFromLine(sold, "N");
        in.shouldBe.il = 2;
        const TPairResult added = AddSalesCorrectionPair(h, in, "N");
        ASSERT_TRUE(added.ok) << S(added.message);
        EXPECT_EQ(State("1"), c.one);
        EXPECT_EQ(State("2"), c.two);
        TCorrectionSaveRequest rq;
        rq.header = h;
        rq.typedNr = 1;
        const TCorrectionSaveResult saved = SaveSalesCorrection(rq);
        ASSERT_TRUE(saved.ok) << S(saved.error);
        EXPECT_EQ(State("1"), c.one);
        EXPECT_EQ(State("2"), c.two);
        if (wholeDeleted)
            ASSERT_TRUE(DeleteSalesCorrection(h.ID)) << S(LastExecError);
        else
            ASSERT_TRUE(DeleteSalesCorrectionPair(h.ID, added.pairId).ok) << S(LastExecError);
        EXPECT_EQ(State("1"), one);
        EXPECT_EQ(State("2"), two);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CorrectionCardsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
