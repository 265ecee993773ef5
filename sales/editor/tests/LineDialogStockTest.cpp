// The stock the line dialog shows for a goods line and its check of the quantity, with one
// warehouse and with several, where the code has cards in more than one warehouse, on every
// engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "sales/editor/TFpozAdd.h"

namespace trovela {
namespace {

using test::S;

// The cards of code A (warehouse 1's with 7 on stock, warehouse 2's with 10).
using Cards = test::CardsOfA;

// A line of one of code A in the warehouse.
TSalesLine LineOfA(const char* warehouse) {
    TSalesLine l;
    l.Kod = "A";
    l.Nazw = "Towar A";
    l.TU = "T";
    l.Mag = warehouse;
    l.il = 1;
    return l;
}

class LineDialogStockTest : public test::KontrolDbTest {
  protected:
    void TearDown() override {
        MultiWarehouse = "N";
        KontrolDbTest::TearDown();
    }
};

// The dialog of a line of warehouse 1 shows the stock of warehouse 1's card; with one warehouse,
// where warehouse 1 holds no card of the code, the stock of the card found by the code; without
// a card no stock. A quantity taking more than the stock shown is marked red as it is typed (the
// line's own quantity of 1 is taken already).
TEST_P(LineDialogStockTest, TheDialogShowsAndChecksTheStockOfTheLinesWarehouse) {
    struct Case {
        bool several;
        Cards cards;
        const char* shown;  // the stock shown; nullptr: none
        bool nineTooMany;  // 9 typed is marked red
    };
    const Case cases[] = {
        {false, Cards::InOneAndTwo, "7", true}, {false, Cards::OnlyInTwo, "10", false},
        {false, Cards::None, nullptr, true},    {true, Cards::InOneAndTwo, "7", true},
        {true, Cards::OnlyInTwo, nullptr, true}, {true, Cards::None, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.several ? "several" : "one")
                                        << " warehouse(s), cards " << int(c.cards));
        ExecSql("DELETE FROM " + Tab("towary"));
        MultiWarehouse = c.several ? "T" : "N";
        test::CardSpec a;
        a.kod = "A";
        if (c.cards != Cards::None) {
            a.mag = "2";
            a.stan = 10;
            ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET ID = ? WHERE ID = ?",
                              {QString("T.0"), AddCard(a)}),
                      1);
        }
        a.mag = "1";
        a.stan = 7;
        if (c.cards == Cards::InOneAndTwo) AddCard(a);

        TFpozAdd d;
        d.CBm->addItems({"1", "2"});
        d.LoadLine(LineOfA("1"));
        d.show();
        QApplication::processEvents();
        if (c.shown) {
            EXPECT_TRUE(d.STstan->isVisible());
            EXPECT_EQ(S(d.STstan->text()), S(FormatQuantity(QString(c.shown).toDouble())));
        } else {
            EXPECT_FALSE(d.STstan->isVisible());
        }
        d.Ei->setText(FormatQuantity(9));
        EXPECT_EQ(d.Ei->styleSheet().contains("red"), c.nineTooMany) << S(d.Ei->styleSheet());
        d.Ei->setText(FormatQuantity(2));
        EXPECT_EQ(d.Ei->styleSheet().contains("red"), !c.shown) << S(d.Ei->styleSheet());
        d.BkonClick();
    }
}

// A new line after a line of warehouse 2 was shown: with one warehouse (the list hidden) the new
// line is warehouse 1's, with several the list keeps the user's choice.
TEST_P(LineDialogStockTest, ANewLineAfterALineOfAnotherWarehouse) {
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "several warehouses" : "one warehouse");
        MultiWarehouse = several ? "T" : "N";
        TFpozAdd d;
        d.CBm->addItems({"1", "2"});
        d.LoadLine(LineOfA("2"));
        EXPECT_EQ(S(d.LineAsEntered().Mag), "2");
        d.ClearLine();
        EXPECT_EQ(S(d.LineAsEntered().Mag), several ? "2" : "1");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LineDialogStockTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
