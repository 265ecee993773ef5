// Component consumption on every engine: the recipe for a quantity, shortages, a component
// without a card, the warehouse of the components; the window's posting and its refusal.
#include <QLineEdit>
#include <QTableWidget>

#include "core/Values.h"
#include "goods/ComponentConsumption.h"
#include "goods/TFzuz.h"
#include "goods/tests/GoodsListFixture.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;

// The product W needs 4 of S1 and 1.5 of BRAK per unit. S1 has two cards, with different stocks
// and prices and the second in warehouse 2, while BRAK has none, so both the choice of warehouse
// and the missing card are covered.
class ComponentConsumptionTest : public test::GoodsFirmTest {
  protected:
    void SetUp() override {
        GoodsFirmTest::SetUp();
        // A return inside the base SetUp does not end this one, so a skip or a fatal failure has
        // to be tested before goods are added.
        if (IsSkipped() || HasFatalFailure()) return;
        AddGoods({.id = "W", .kod = "WYR", .nazw = "Wyrób", .stan = 0, .cz = 50});
        AddGoods({.id = "C1", .kod = "S1", .nazw = "Śruba", .stan = 10, .cz = 0.5});
        AddGoods({.id = "C2", .kod = "S1", .nazw = "Śruba", .mag = "2", .stan = 100, .cz = 0.7});
        // A recipe line points to its product by ID (IDzzs) but to its component by code (IDp).
        int n = 0;
        for (const auto& [code, ce] : std::vector<std::pair<QString, double>>{{"S1", 4}, {"BRAK", 1.5}})
            ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("E%1").arg(++n)}, {"Ro", "sklad"}, {"IDzzs", "W"},
                                         {"IDp", code}, {"Okaz", "poz " + code}, {"Ce", ce}, {"Anul", "N"},
                                         {"Akt", "T"}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
    }
    void TearDown() override {
        // MultiWarehouse is global, so a test that turned it on would otherwise affect the next.
        MultiWarehouse = "N";
        GoodsFirmTest::TearDown();
    }
};

TEST_P(ComponentConsumptionTest, RecipeForAQuantity) {
    Consumption c = ComputeConsumption("W", 2.5, "1");
    ASSERT_EQ(c.rows.size(), 2);
    // 2.5 times 4 is 10, exactly the stock, which is not yet short; at 0.5 each the value is 5.
    // BRAK adds 3.75 to the quantity, giving 13.75, and nothing to the value.
    EXPECT_DOUBLE_EQ(c.rows[0].needed, 10);
    EXPECT_DOUBLE_EQ(c.rows[0].value, 5);
    EXPECT_FALSE(c.rows[0].short_);
    EXPECT_DOUBLE_EQ(c.rows[1].stock, 0);  // no card: stock and value 0, short
    EXPECT_TRUE(c.rows[1].short_);
    EXPECT_DOUBLE_EQ(c.totalQuantity, 13.75);
    EXPECT_DOUBLE_EQ(c.totalValue, 5);
    MultiWarehouse = "T";
    c = ComputeConsumption("W", 3, "2");
    EXPECT_DOUBLE_EQ(c.rows[0].stock, 100);
    // 3 times 4 is 12, at the 0.7 of the card in warehouse 2.
    EXPECT_DOUBLE_EQ(c.rows[0].value, 8.4);
    EXPECT_TRUE(ComputeConsumption("", 1, "1").rows.isEmpty());
}

TEST_P(ComponentConsumptionTest, WindowRefusesWithoutAProduct) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen runs on one engine";
    RegisterGoodsStockScreens();
    auto* f = EnsureForm<TFzuz>();
    f->ProductId.clear();
    f->show();
    f->BwprClick();
    EXPECT_EQ(test::TestUi().LastNotice(), "Wskaż wyrób gotowy");
    f->ProductId = "W";
    f->Ei->setText("2");
    f->Compute();
    // Two components and the totals row.
    EXPECT_EQ(f->SG->rowCount(), 3);
    EXPECT_EQ(f->SG->item(2, 1)->text(), "Razem");
    test::TestUi().Answer({mrNo});
    f->BwprClick();  // cancelled: nothing posted
    EXPECT_EQ(Count("spec"), 0);
    UnregisterForm("TFzuz");
}

INSTANTIATE_TEST_SUITE_P(Engines, ComponentConsumptionTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
