// The goods card's price arithmetic as a table of cases: what typing one field does to the others.
#include <gtest/gtest.h>

#include "goods/PriceArithmetic.h"

namespace trovela {
namespace {

// A level as the card shows it; NaN-free plain values.
struct Shown {
    double net, gross, markup, margin, profit;
};

void ExpectLevel(const PriceLevel& l, const Shown& e, const std::string& what) {
    EXPECT_DOUBLE_EQ(l.net, e.net) << what << " net";
    EXPECT_DOUBLE_EQ(l.gross, e.gross) << what << " gross";
    EXPECT_DOUBLE_EQ(l.markup, e.markup) << what << " markup";
    EXPECT_DOUBLE_EQ(l.margin, e.margin) << what << " margin";
    EXPECT_DOUBLE_EQ(l.profit, e.profit) << what << " profit";
}

TEST(PriceArithmeticTest, TypingOneFieldOfALevelMovesTheOthers) {
    struct Case {
        const char* what;
        double cost;      // purchase net price shown
        int decimals;     // purchase-price decimals
        SheetField field;
        Shown before;     // the level before typing, with the typed value in its field
        Shown expected;
    };
    const Case cases[] = {
        // The worked figures: cost 10.00, VAT 23 %.
        {"markup 30", 10, 2, SheetField::Markup, {0, 0, 30, 0, 0}, {13.00, 15.99, 30, 23.08, 3.00}},
        {"margin 25", 10, 2, SheetField::Margin, {0, 0, 0, 25, 0}, {13.33, 16.40, 33.30, 25, 3.33}},
        {"gross 20", 10, 2, SheetField::Gross, {0, 20, 0, 0, 0}, {16.26, 20, 62.60, 38.50, 6.26}},
        {"net 13", 10, 2, SheetField::Net, {13, 0, 0, 0, 0}, {13, 15.99, 30, 23.08, 3}},
        {"profit 5", 10, 2, SheetField::Profit, {0, 0, 0, 0, 5}, {15, 18.45, 50, 33.33, 5}},
        // Net 0: gross, markup, margin and profit 0.
        {"net 0", 10, 2, SheetField::Net, {0, 9, 9, 9, 9}, {0, 0, 0, 0, 0}},
        // Purchase price 0: markup 0, margin 100 for a positive price.
        {"no cost", 0, 2, SheetField::Net, {12, 0, 0, 0, 0}, {12, 14.76, 0, 100, 12}},
        // A margin of exactly 100 % changes nothing; above 100 the price goes negative.
        {"margin 100", 10, 2, SheetField::Margin, {11, 13.53, 10, 100, 1}, {11, 13.53, 10, 100, 1}},
        {"margin 150", 10, 2, SheetField::Margin, {0, 0, 0, 150, 0}, {-20, -24.6, -300, 150, -30}},
        // The net typed with more decimals is read with 2.
        {"net 13.005", 10, 2, SheetField::Net, {13.005, 0, 0, 0, 0}, {13.005, 16, 30.1, 23.14, 3.01}},
        // Four purchase decimals: the cost keeps them in the level's own arithmetic.
        {"markup on 4 dp", 10.1234, 4, SheetField::Markup, {0, 0, 30, 0, 0}, {13.16, 16.19, 30, 23.07, 3.04}},
        {"net on 4 dp", 10.1234, 4, SheetField::Net, {13.16, 0, 0, 0, 0}, {13.16, 16.19, 30, 23.07, 3.04}},
        // ... but the profit works on the cost with 2 decimals.
        {"profit on 4 dp", 10.1234, 4, SheetField::Profit, {0, 0, 0, 0, 3}, {13.12, 16.14, 29.64, 22.87, 3}},
    };
    for (const Case& c : cases) {
        PriceSheet s;
        s.purchaseNet = c.cost;
        s.level[1] = {c.before.net, c.before.gross, c.before.markup, c.before.margin, c.before.profit};
        PriceTyped(s, c.field, 1, {23, c.decimals, PriceDriver::Prices});
        ExpectLevel(s.level[1], c.expected, c.what);
        ExpectLevel(s.level[0], {0, 0, 0, 0, 0}, std::string(c.what) + " (other level)");
    }
}

TEST(PriceArithmeticTest, PurchasePriceMovesTheLevelsByTheDrivingColumn) {
    struct Case {
        const char* what;
        PriceDriver driver;
        SheetField field;  // PurchaseNet or PurchaseGross
        double typed;
        int decimals;
        double net, gross;  // purchase fields afterwards
        Shown level1;       // level 1 afterwards: before it was net 13, gross 15.99, 30 / 23.08 / 3
    };
    const Case cases[] = {
        // Markup kept, prices move.
        {"markup", PriceDriver::Markup, SheetField::PurchaseNet, 20, 2, 20, 24.6, {26, 31.98, 30, 23.08, 6}},
        // Margin kept, prices move.
        {"margin", PriceDriver::Margin, SheetField::PurchaseNet, 20, 2, 20, 24.6, {26, 31.98, 30, 23.08, 6}},
        // Neither: prices kept, both percentages move.
        {"prices", PriceDriver::Prices, SheetField::PurchaseNet, 12, 2, 12, 14.76, {13, 15.99, 8.33, 7.69, 1}},
        // Markup-driven prices become 0 with a purchase price of 0.
        {"markup, cost 0", PriceDriver::Markup, SheetField::PurchaseNet, 0, 2, 0, 0, {0, 0, 30, 0, 0}},
        // Typed gross: net with 2 decimals whatever the purchase decimals; gross kept as typed.
        {"gross, 4 dp", PriceDriver::Prices, SheetField::PurchaseGross, 12.3, 4, 10, 12.3, {13, 15.99, 30, 23.08, 3}},
        // Net typed with 4 decimals keeps them and gives a gross price with 4 decimals; the
        // percentages are recalculated on the cost with 2 decimals.
        {"net, 4 dp", PriceDriver::Prices, SheetField::PurchaseNet, 10.1234, 4, 10.1234, 12.4518,
         {13, 15.99, 28.46, 22.15, 2.88}},
        {"net, 6 dp", PriceDriver::Prices, SheetField::PurchaseNet, 1.123456, 6, 1.123456, 1.381851,
         {13, 15.99, 1060.71, 91.38, 11.88}},
        // The rounding bias: 1.005 is 1.00499999… in binary and still rounds up.
        {"bias", PriceDriver::Markup, SheetField::PurchaseNet, 1.005, 2, 1.005, 1.24, {1.31, 1.61, 30, 22.9, 0.3}},
    };
    for (const Case& c : cases) {
        PriceSheet s;
        s.purchaseNet = 10;
        s.purchaseGross = 12.3;
        s.level[0] = {13, 15.99, 30, 23.08, 3};
        s.level[3] = {50, 61.5, 7, 7, 7};
        if (c.field == SheetField::PurchaseNet) s.purchaseNet = c.typed;
        else s.purchaseGross = c.typed;
        PriceTyped(s, c.field, 0, {23, c.decimals, c.driver});
        EXPECT_DOUBLE_EQ(s.purchaseNet, c.net) << c.what;
        EXPECT_DOUBLE_EQ(s.purchaseGross, c.gross) << c.what;
        ExpectLevel(s.level[0], c.level1, c.what);
        ExpectLevel(s.level[3], {50, 61.5, 7, 7, 7}, std::string(c.what) + " (level 4)");
    }
}

TEST(PriceArithmeticTest, VatChangeMovesGrossPricesButNeverLevelFour) {
    PriceSheet s;
    s.purchaseNet = 10;
    s.purchaseGross = 12.3;
    s.level[0] = {13, 15.99, 30, 23.08, 3};
    s.level[2] = {0, 0, 0, 0, 0};
    s.level[3] = {50, 61.5, 0, 0, 0};
    VatRateChosen(s, {8, 2, PriceDriver::Prices});
    EXPECT_DOUBLE_EQ(s.purchaseGross, 10.8);
    ExpectLevel(s.level[0], {13, 14.04, 30, 23.08, 3}, "level 1");
    ExpectLevel(s.level[2], {0, 0, 0, 0, 0}, "level 3");
    ExpectLevel(s.level[3], {50, 61.5, 0, 0, 0}, "level 4");

    // Level 4: net and gross follow each other, nothing else.
    PriceSheet f;
    f.purchaseNet = 10;
    f.level[3] = {100, 0, 1, 2, 3};
    PriceTyped(f, SheetField::Net, 3, {23, 2, PriceDriver::Markup});
    ExpectLevel(f.level[3], {100, 123, 1, 2, 3}, "level 4 net");
    f.level[3].gross = 200;
    PriceTyped(f, SheetField::Gross, 3, {23, 2, PriceDriver::Markup});
    ExpectLevel(f.level[3], {162.6, 200, 1, 2, 3}, "level 4 gross");
    PriceTyped(f, SheetField::Markup, 3, {23, 2, PriceDriver::Markup});
    ExpectLevel(f.level[3], {162.6, 200, 1, 2, 3}, "level 4 markup");
}

TEST(PriceArithmeticTest, RecalculationKeepsTheDrivingColumnAndNewCardsTakeTheSettings) {
    PriceSheet s;
    s.purchaseNet = 10;
    s.level[0] = {13, 15.99, 99, 99, 99};
    RecalculatePercentages(s, {23, 2, PriceDriver::Markup});
    ExpectLevel(s.level[0], {13, 15.99, 99, 23.08, 3}, "markup drives");
    s.level[0].margin = 99;
    RecalculatePercentages(s, {23, 2, PriceDriver::Margin});
    ExpectLevel(s.level[0], {13, 15.99, 30, 99, 3}, "margin drives");
    RecalculatePercentages(s, {23, 2, PriceDriver::Prices});
    ExpectLevel(s.level[0], {13, 15.99, 30, 23.08, 3}, "prices drive");

    const double settings[3] = {30.004, 20, 10.005};
    PriceSheet n;
    n.level[3].markup = 5;
    ApplyNewCardPercentages(n, PriceDriver::Markup, settings);
    EXPECT_DOUBLE_EQ(n.level[0].markup, 30);
    EXPECT_DOUBLE_EQ(n.level[2].markup, 10.01);
    EXPECT_DOUBLE_EQ(n.level[3].markup, 0);
    ApplyNewCardPercentages(n, PriceDriver::Margin, settings);
    EXPECT_DOUBLE_EQ(n.level[1].margin, 20);

    EXPECT_EQ(PriceDriverOfRoCN("TNNN"), PriceDriver::Markup);
    EXPECT_EQ(PriceDriverOfRoCN("MNNN"), PriceDriver::Margin);
    EXPECT_EQ(PriceDriverOfRoCN(""), PriceDriver::Prices);
    EXPECT_EQ(RoCNOf(PriceDriver::Margin).toStdString(), "MNNN");
}

}  // namespace
}  // namespace trovela
