// The goods register's operations on every engine: the sales recount, the sums, the export rows
// and deleting a row with the goods counter kept in INFO.
#include "core/Values.h"
#include "goods/GoodsRegisterOps.h"
#include "goods/tests/GoodsListFixture.h"
#include "shell/Commands.h"

namespace trovela {
namespace {

using test::S;

// Goods and lines shared by both tests: G1 and G3 carry the same code AB in different warehouses,
// and G2's code ABC begins with it, so a loose match on the code would show up in the figures.
class GoodsRegisterOpsTest : public test::GoodsFirmTest {
  protected:
    void SetUp() override {
        GoodsFirmTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before rows are inserted.
        if (IsSkipped() || HasFatalFailure()) return;
        AddGoods({.id = "G1", .kod = "AB", .nazw = "Alfa", .stan = 5, .cz = 2, .cn1 = 3, .cb1 = 3.69});
        AddGoods({.id = "G2", .kod = "ABC", .nazw = "Beta", .stan = 0.1});
        AddGoods({.id = "G3", .kod = "AB", .nazw = "Alfa", .mag = "2", .stan = 1});
        AddGoods({.id = "G4", .kod = "U1", .nazw = "Usługa", .tu = "U"});
        int n = 0;
        // The counted AB lines give 4 + 6 = 10; each line of 100 is large enough to be noticed if
        // its kind were counted by mistake.
        for (const auto& [kod, typ, il] : std::vector<std::tuple<QString, QVariant, double>>{
                 {"AB", "VAT", 4}, {"AB", QVariant(), 6}, {"AB", "PW", 100}, {"AB", "MMM", 100},
                 {"AB", "PRO", 100}, {"U1", "VAT", 2}})
            ASSERT_EQ(InsertRow("spec", {{"ID", QString("S%1").arg(++n)}, {"Kod", kod}, {"Typ", typ},
                                         {"PR", "R"}, {"il", il}, {"Data", "20260310"},
                                         {"Anul", "N"}, {"Akt", "N"}, {"Wers", 0}}),
                      1);
    }
    // The order matters: Kod, then Mag, puts G1 ahead of G3, and TU = 'T' leaves out the service
    // G4.
    const QString goodsOnly = "SELECT * FROM firmatowary WHERE Anul <> 'T' AND TU = 'T' ORDER BY Kod, Mag";
};

TEST_P(GoodsRegisterOpsTest, SalesRecountSumsAndExport) {
    // A non-zero start value, so that the 0 expected below proves the recount cleared it.
    ASSERT_EQ(UpdateRowById("towary", {{"Obr", 9.0}}, "G4"), 1);
    ASSERT_EQ(RecountSales(goodsOnly, {}, "20260301"), "");
    auto obr = [&](const QString& id) {
        return VariantToFloat(QueryValue("SELECT Obr FROM " + Tab("towary") + " WHERE ID = ?", {id}));
    };
    EXPECT_DOUBLE_EQ(obr("G1"), 10);  // a line without a kind counts; PW, MMM and PRO do not
    EXPECT_DOUBLE_EQ(obr("G2"), 0);   // AB is not ABC
    EXPECT_DOUBLE_EQ(obr("G3"), 0);   // the first listed row of the code only
    EXPECT_DOUBLE_EQ(obr("G4"), 0);   // not listed: cleared, not filled
    EXPECT_EQ(Count("spec", "Typ IS NULL"), 1);  // the lines are left as they are

    // Over G1, G2 and G3: quantity 5 + 0.1 + 1, purchase 5 × 2, gross 5 × 3.69.
    GoodsSums s = SumGoods(goodsOnly, {}, 1);
    ASSERT_TRUE(s.ok);
    EXPECT_DOUBLE_EQ(s.quantity, 6.1);
    EXPECT_DOUBLE_EQ(s.purchase, 10);
    EXPECT_DOUBLE_EQ(s.gross, 18.45);
    CurrentUserRestricted = true;
    s = SumGoods(goodsOnly, {}, 1);
    CurrentUserRestricted = false;
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, NoRightsText);

    ASSERT_EQ(UpdateRowById("towary", {{"smin", 10.0}}, "G1"), 1);
    ASSERT_EQ(UpdateRowById("towary", {{"smin", -1.0}}, "G2"), 1);
    // Uses the Obr values stored by the recount above; row 0 is the header, followed by G1, G2 and
    // G3.
    QList<QStringList> rows = GoodsExportRows(goodsOnly, {}, 60, false, 1);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].size(), 32);
    EXPECT_EQ(rows[1][29], "5");   // 10 - 5 to order
    EXPECT_EQ(rows[1][27], "30");  // 5 on stock, 10 sold in 60 days
    EXPECT_EQ(rows[2][28], "0");
    EXPECT_EQ(rows[2][29], "0");
    EXPECT_EQ(rows[2][27], "");
    EXPECT_EQ(rows[1][24], "");
    EXPECT_EQ(rows[1][10], "2");
    // Without this right the purchase price in column 10 turns from 2 to 0.
    RightC1 = "N";
    rows = GoodsExportRows(goodsOnly, {}, 60, true, 4.5);
    RightC1 = "T";
    EXPECT_EQ(rows[1][10], "0");
    EXPECT_EQ(rows[1][24], "4,5");
}

TEST_P(GoodsRegisterOpsTest, DeleteKeepsTheCounters) {
    // The 99 is deliberately wrong: the expected 2 is the count of G3 and G4, which lowering 99 by
    // one for each delete would not give.
    AddInfo("<ikli>7</ikli><itow>99</itow><idok>3</idok>");
    // With Wers at 2, G2 is marked with Anul and Akt instead of being removed as G1 is.
    ASSERT_EQ(UpdateRowById("towary", {{"Wers", 2}}, "G2"), 1);
    // The refused attempt must leave no journal entry, as the count of 2 below confirms.
    RightK3 = "N";
    EXPECT_EQ(DeleteGoodsRow("G1"), NoRightsText);
    RightK3 = "T";
    ASSERT_EQ(DeleteGoodsRow("G1"), "");
    ASSERT_EQ(DeleteGoodsRow("G2"), "");
    EXPECT_EQ(Count("towary", "ID = 'G1'"), 0);
    EXPECT_EQ(Count("towary", "ID = 'G2' AND Anul = 'T' AND Akt = 'T'"), 1);
    EXPECT_EQ(Count("dziennik", "Typ = 'TOW' AND Oper = 'U'"), 2);
    const QString info = InfoText();
    EXPECT_TRUE(info.contains("<itow>2</itow>")) << S(info);
    EXPECT_TRUE(info.contains("<ikli>7</ikli>")) << S(info);
    EXPECT_TRUE(info.contains("<idok>3</idok>")) << S(info);
    test::ExpectAtomicAtEveryStatement([] {
        const QString e = DeleteGoodsRow("G3");
        return test::SaveOutcome{e.isEmpty(), e};
    }, {"towary", "dziennik", "defs"});
}

INSTANTIATE_TEST_SUITE_P(Engines, GoodsRegisterOpsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
