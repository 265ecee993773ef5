// The goods register's detail pages on every engine: document lines by kind and range, the
// profitability text, the delivery information, the warranty months and the stock sheet kind.
#include "core/Texts.h"
#include "goods/GoodsRegisterDetails.h"
#include "goods/tests/GoodsListFixture.h"

namespace trovela {
namespace {

using test::S;

class GoodsRegisterDetailsTest : public test::GoodsFirmTest {
  protected:
    void SetUp() override {
        GoodsFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"zakupy"});
    }
};

TEST_P(GoodsRegisterDetailsTest, LinesDeliveryAndWarranty) {
    int n = 0;
    for (const auto& [pr, idwz, idf] : std::vector<std::tuple<QVariant, QString, QString>>{
             {"P", "D1", ""}, {"P", "", "Z1"}, {"R", "", ""}, {QVariant(), "", ""}})
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("S%1").arg(++n)}, {"Kod", "A"}, {"PR", pr}, {"IDwz", idwz},
                                     {"IDf", idf}, {"NrR", "FZ/1"}, {"Data", QString("2026030%1").arg(n)},
                                     {"Anul", "N"}, {"Wers", 0}}),
                  1);
    auto count = [&](int kind, int range) {
        QVariantList p;
        const QString sql = DocumentLinesSelect("A", "1", kind, range, &p);
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql, p)) << S(LastExecError);
        int c = 0;
        for (; !ds.Eof(); ds.Next()) ++c;
        return c;
    };
    EXPECT_EQ(count(0, 0), 4);
    EXPECT_EQ(count(1, 1), 2);  // the issue and the line without a direction
    EXPECT_EQ(count(2, 1), 3);
    ASSERT_EQ(InsertRow("dok", {{"ID", "D1"}, {"NrR", "PZ/7"}, {"Dwy", "20260301"}, {"RejWZ", "WZ/3"},
                                {"RejZS", ""}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("zakupy", {{"ID", "Z1"}, {"Fak", "FZ/99"}, {"Dfa", "20260215"}, {"RejZZ", "ZZ/1"},
                                   {"Defn", "pilne"}, {"Anul", "N"}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    const QString a = DeliveryInfoHtml("S1");
    EXPECT_TRUE(a.contains("Faktura zakupu <b>FZ/1</b>"));
    EXPECT_TRUE(a.contains("PZ <b>PZ/7</b>"));
    EXPECT_FALSE(a.contains("Zamówienie"));
    const QString b = DeliveryInfoHtml("S2");
    EXPECT_TRUE(b.contains("Faktura zakupu <b>FZ/99</b>"));
    EXPECT_TRUE(b.contains("Zamówienie <b>ZZ/1</b>"));
    EXPECT_TRUE(b.contains("Pole defin. <b>pilne</b>"));

    AddGoods({.id = "G1", .kod = "A", .nazw = "Alfa"});
    ASSERT_EQ(UpdateRowById("towary", {{"sn", "<N>x</N><KGO>5</KGO>"}}, "G1"), 1);
    EXPECT_EQ(WarrantyMonths(""), "12");
    ASSERT_TRUE(SaveWarrantyMonths("G1", "24"));
    const QString sn = Str("SELECT sn FROM " + Tab("towary") + " WHERE ID = 'G1'");
    EXPECT_EQ(WarrantyMonths(sn), "24");
    EXPECT_EQ(GetTagValue(sn, "N"), "x");
    EXPECT_EQ(GetTagValue(sn, "KGO"), "5");
}

TEST(GoodsRegisterDetails, ProfitabilityAndSheetKind) {
    EXPECT_EQ(LineProfitabilityText("R", 8, 10, 0), "25%");
    EXPECT_EQ(LineProfitabilityText("R", 12, 10, 0), "0%");
    EXPECT_EQ(LineProfitabilityText("R", 0, 10, 0), "0%");
    EXPECT_EQ(LineProfitabilityText("P", 8, 10, 0), "");
    EXPECT_EQ(LineProfitabilityText("", 10, 10, 4), "300%");
    // Rates quoted for 100 units: 10 000 HUF at 1.04 for 100 is 104 PLN over a cost of 80;
    // 50 000 JPY at 2.71 for 100 is 1 355 PLN over 1 250; a line without its units counts one.
    EXPECT_EQ(LineProfitabilityText("R", 80, 10000, 1.0366, 100), "30%");
    EXPECT_EQ(LineProfitabilityText("R", 1250, 50000, 2.7123, 100), "8%");
    EXPECT_EQ(LineProfitabilityText("R", 8, 10, 0, 0), "25%");
    // The rate counts with its four places: 1 000 EUR at 4.3249 is 4 324.90 PLN, 0.58 % over
    // 4 300 (at 4.32 it would be 0.47 %).
    EXPECT_EQ(LineProfitabilityText("R", 4300, 1000, 4.3249, 1), "1%");
    EXPECT_EQ(StockSheetPriceKind("c", false), "n");
    EXPECT_EQ(StockSheetPriceKind("c", true), "c");
}

INSTANTIATE_TEST_SUITE_P(Engines, GoodsRegisterDetailsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
