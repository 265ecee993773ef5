// The sales analyses on every engine, each checked against figures worked out by hand on the
// small firm of the fixture: profitability per document and currency, the rankings (top N, ties,
// a zero rate reported and counted at 1), the year by day, regularity, by client and goods, the
// daily sales, the weights and the monthly sales.
#include "core/Dates.h"
#include "core/Values.h"
#include "registers/analyses/SalesAnalyses.h"
#include "registers/analyses/tests/AnalysisFixture.h"

namespace trovela {
namespace {

using test::kMarch1;
using test::kMarch31;
using test::S;

class SalesAnalysesTest : public test::AnalysisTest {};

QString A(double v) { return FormatAmount(v); }

TEST_P(SalesAnalysesTest, SalesAndProfitabilityPerDocumentAndCurrency) {
    TSalesProfitFilter f;
    f.from = kMarch1;
    f.to = kMarch31;
    TSalesProfit p = SalesProfitFrom(Rows(SalesProfitJob(f)), f);
    // F1, the receipt F3, the euro F6, F2 of the last day; F4 (on the receipt), the pro-forma and
    // the cancelled one are left out.
    ASSERT_EQ(p.grid.RowCount(), 5);
    QStringList ids;
    for (int r = 0; r < 4; ++r) ids << p.grid.Cell(r, 15);
    EXPECT_EQ(ids, (QStringList{"F1", "F3", "F6", "F2"}));
    const QStringList f1 = p.grid.Row(0);
    EXPECT_EQ(S(f1[5]), S(A(246)));
    EXPECT_EQ(S(f1[9]), S(A(80)));
    EXPECT_EQ(S(f1[10]), S(FormatGrouped1(66.6667) + "%"));
    const QStringList f6 = p.grid.Row(2);  // 100 EUR at 4 against a cost of 300 PLN
    EXPECT_EQ(S(f6[9]), S(A(100)));
    EXPECT_EQ(S(f6[6]), S(A(50)));
    EXPECT_EQ(S(p.grid.Cell(3, 19)), S(A(1)));  // a zero rate counts as 1
    const QStringList t = p.grid.Row(4);
    EXPECT_EQ(S(t[4]), "Razem (wszystkie waluty)");
    EXPECT_EQ(S(t[5]), S(A(830.5)));
    EXPECT_EQ(S(t[6]), S(A(323)));
    EXPECT_EQ(S(t[7]), S(A(750)));
    EXPECT_EQ(S(t[8]), S(A(500)));
    EXPECT_EQ(S(t[9]), S(A(250)));
    EXPECT_EQ(S(t[10]), S(FormatGrouped1(50) + " %"));
    EXPECT_EQ(p.currencies, (QStringList{"PLN", "EUR"}));
    EXPECT_EQ(p.profitRows, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(CurrencySummaryRow(p, "EUR  ", false),
              (QStringList{"EUR  ", A(100), A(50), A(100), A(33.3)}));
    // Receipts only; the fiscalised invoice counts once the rule is off.
    f.selection = 2;
    EXPECT_EQ(SalesProfitFrom(Rows(SalesProfitJob(f)), f).grid.RowCount(), 2);
    f.selection = 0;
    f.withoutFiscalised = false;
    EXPECT_EQ(SalesProfitFrom(Rows(SalesProfitJob(f)), f).grid.RowCount(), 6);
    // Profit from gross: the basic rate raises the cost of F1 to 147.6.
    f.withoutFiscalised = true;
    f.profitFromGross = true;
    f.alias = "KOWAL";
    p = SalesProfitFrom(Rows(SalesProfitJob(f)), f);
    EXPECT_EQ(S(p.grid.Cell(0, 8)), S(A(147.6)));
    EXPECT_EQ(S(p.grid.Cell(0, 9)), S(A(246 - 147.6)));
    // No document: the totals row alone with a zero profitability.
    f.from = f.to = QDate(2023, 1, 1);
    p = SalesProfitFrom(Rows(SalesProfitJob(f)), f);
    ASSERT_EQ(p.grid.RowCount(), 1);
    EXPECT_EQ(S(p.grid.Cell(0, 10)), S(FormatGrouped1(0) + "%"));
}

TEST_P(SalesAnalysesTest, CustomerRankingTopNTiesAndZeroRate) {
    const TSqlRows clients = Rows(ClientCardsJob());
    TCustomerRanking r =
        CustomerRankingFrom(Rows(CustomerRankingJob(kMarch1, kMarch31)), clients, true, 30);
    // KOWAL: 246 + 123 (rate 0 taken as 1); NOWAK: the receipt and 100 EUR at 4, ranked by the
    // unconverted 161.5. The cancelled invoice, the pro-forma and F4 never count.
    ASSERT_EQ(r.grid.rows.size(), 3);
    EXPECT_EQ(S(r.grid.rows[0][1]), "KOWAL\nJan Kowalski sklep");
    EXPECT_EQ(S(r.grid.rows[0][2]), "HURT");
    EXPECT_EQ(r.grid.rows[0].mid(3), (QStringList{A(369), A(300), A(170), A(130),
                                                  A(130.0 * 100 / 170) + " %", A(123)}));
    EXPECT_EQ(r.grid.rows[1].mid(3, 4), (QStringList{A(461.5), A(450), A(330), A(120)}));
    EXPECT_EQ(r.grid.rows[2], (QStringList{"", "RAZEM", "", A(830.5), A(750), A(500), A(250),
                                           A(50), A(323)}));
    EXPECT_EQ(r.withoutRate, 1);
    EXPECT_FALSE(RankingRateNote(r.withoutRate).isEmpty());
    EXPECT_EQ(r.bars, (QList<double>{300, 450}));
    // Top 1: only the best, and the totals of that one.
    r = CustomerRankingFrom(Rows(CustomerRankingJob(kMarch1, kMarch31)), clients, false, 1);
    ASSERT_EQ(r.grid.rows.size(), 2);
    EXPECT_EQ(S(r.grid.rows[1][3]), S(A(369)));
    EXPECT_EQ(S(r.grid.rows[0][7]), "");  // no profitability without the purchase right
    // A tie of gross sums comes by alias, whatever the engine; N up to 10,000.
    Document({.id = "F9", .typ = "VAT", .rej = "FV", .nr = 9, .date = "20240302",
              .alias = "NOWAK", .wart = 207.5, .n2 = 100});
    r = CustomerRankingFrom(Rows(CustomerRankingJob(kMarch1, kMarch31)), clients, true, 10000);
    ASSERT_EQ(r.grid.rows.size(), 3);
    EXPECT_TRUE(r.grid.rows[0][1].startsWith("KOWAL"));
    EXPECT_TRUE(r.grid.rows[1][1].startsWith("NOWAK"));
}

TEST_P(SalesAnalysesTest, GoodsRankingByValueQuantityNameAndPrice) {
    TGoodsRankingOptions o;
    o.from = kMarch1;
    o.to = kMarch31;
    const TSqlRows goods = Rows(GoodsNamesJob());
    TGoodsRanking r = GoodsRankingFrom(Rows(GoodsRankingJob(o)), goods, o);
    // A1: 2 x 100 + 1 x 50; B2 and USL tie at 100 and come by code; USL is 400 in PLN.
    ASSERT_EQ(r.grid.rows.size(), 4);
    EXPECT_EQ(r.grid.rows[0], (QStringList{"1", "A1\nAlfa", A(250), A(250), FormatQuantity(3)}));
    EXPECT_EQ(r.grid.rows[1], (QStringList{"2", "B2\nBeta", A(100), A(100), FormatQuantity(1)}));
    EXPECT_EQ(r.grid.rows[2], (QStringList{"3", "USL", A(100), A(400), FormatQuantity(1)}));
    EXPECT_EQ(r.grid.rows[3], (QStringList{"", "RAZEM", A(450), A(750), FormatQuantity(5)}));
    EXPECT_EQ(r.withoutRate, 1);
    EXPECT_EQ(r.grid.marked.first(), (std::pair<int, int>{0, 3}));
    o.byQuantity = true;
    o.gross = true;
    o.top = 1;
    r = GoodsRankingFrom(Rows(GoodsRankingJob(o)), goods, o);
    ASSERT_EQ(r.grid.rows.size(), 2);
    EXPECT_EQ(r.grid.rows[0][2], A(307.5));
    EXPECT_EQ(r.grid.marked.first(), (std::pair<int, int>{0, 4}));
    o.byName = true;
    o.top = 30;
    r = GoodsRankingFrom(Rows(GoodsRankingJob(o)), {}, o);
    EXPECT_EQ(S(r.grid.rows[0][1]), "Towar A1");
}

TEST_P(SalesAnalysesTest, YearByDayWithMonthTotalsAndProfitability) {
    TSalesYearFilter f;
    f.year = 2024;
    const TSqlRows rows = Rows(SalesYearJob(f));
    TYearCells c = SalesYearCells(rows, 0);
    EXPECT_DOUBLE_EQ(c[2][4].value_or(-1), 200);
    EXPECT_DOUBLE_EQ(c[2][30].value_or(-1), 100);  // rate 0 counted at 1, not dropped
    EXPECT_DOUBLE_EQ(c[2][19].value_or(-1), 400);
    EXPECT_FALSE(c[2][14].has_value());  // the pro-forma
    EXPECT_DOUBLE_EQ(MonthTotals(c, 0)[2], 750);
    EXPECT_DOUBLE_EQ(MonthTotals(c, 0)[3], 0);
    EXPECT_DOUBLE_EQ(YearTotal(c, 0), 750);
    c = SalesYearCells(rows, 2);
    EXPECT_DOUBLE_EQ(MonthTotals(c, 2)[2], 5);
    c = SalesYearCells(rows, 4);
    // (200 - 120) / 120 on the 5th; the month shows the mean of its filled days.
    EXPECT_DOUBLE_EQ(c[2][4].value_or(-1), 66.7);
    const double mean = (66.7 + 66.7 + 33.3 + 100) / 4;
    EXPECT_NEAR(MonthTotals(c, 4)[2], mean, 1e-9);
    f.code = "A1";
    EXPECT_DOUBLE_EQ(MonthTotals(SalesYearCells(Rows(SalesYearJob(f)), 0), 0)[2], 250);
    const TSqlRows day = Rows(SalesDayJob(QDate(2024, 3, 5), false));
    ASSERT_EQ(day.size(), 1);
}

TEST_P(SalesAnalysesTest, RegularityCountsTwelveMonthsPerClient) {
    const QDate today(2024, 4, 15);
    const QStringList keys = RegularityMonthKeys(today);
    EXPECT_EQ(keys.first(), "202404");
    EXPECT_EQ(keys.last(), "202305");
    const QList<TRegularityRow> rows = RegularityFrom(
        Rows(RegularityClientsJob()), Rows(RegularityCountsJob(today, {}, {})), keys);
    ASSERT_EQ(rows.size(), 2);  // the cancelled client is not listed
    EXPECT_EQ(S(rows[0].alias), "KOWAL");
    EXPECT_EQ(rows[0].counts[0], 1);  // April
    EXPECT_EQ(rows[0].counts[1], 2);  // March: F1, F2 (the pro-forma and the cancelled not)
    EXPECT_EQ(S(rows[1].name), "Anna Nowak");
    EXPECT_EQ(rows[1].counts[1], 3);
    const QList<TRegularityRow> group = RegularityFrom(
        Rows(RegularityClientsJob()), Rows(RegularityCountsJob(today, "HURT", {})), keys);
    EXPECT_EQ(group[1].counts[1], 0);
    EXPECT_EQ(Rows(RegularityDocumentsJob("KOWAL")).size(), 3);
}

TEST_P(SalesAnalysesTest, SalesAndPurchasesByClientAndGoods) {
    TClientGoodsFilter f;
    f.from = kMarch1;
    f.to = kMarch31;
    QList<TClientGoodsRow> rows = ClientGoodsFrom(Rows(ClientGoodsJob(f)));
    SortClientGoods(rows, 3);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(S(rows[0].alias), "KOWAL");
    EXPECT_EQ(rows[0].documents, 2);
    EXPECT_DOUBLE_EQ(rows[0].value, 300);
    EXPECT_DOUBLE_EQ(rows[1].value, 150);
    EXPECT_DOUBLE_EQ(rows[1].valuePln, 450);
    const TClientGoodsDetail d = ClientGoodsDetailFrom(Rows(ClientGoodsLinesJob(f, "KOWAL")), f,
                                                       false);
    ASSERT_EQ(d.lines.size(), 2);
    EXPECT_DOUBLE_EQ(d.lines[0].value, 200);
    EXPECT_DOUBLE_EQ(d.months[2], 300);
    EXPECT_EQ(d.bars[2], 100);
    // The town and address come from the client's first document (the lower key), not from the
    // least of each column over his documents.
    Document({.id = "G2", .typ = "VAT", .rej = "FV", .nr = 21, .date = "20240610",
              .alias = "ZIEL", .wart = 10, .n2 = 10});
    Document({.id = "G1", .typ = "VAT", .rej = "FV", .nr = 20, .date = "20240611",
              .alias = "ZIEL", .wart = 20, .n2 = 20});
    for (const auto& [id, town, street] :
         {std::tuple{"G1", "Poznań", "Święty Marcin 2"}, std::tuple{"G2", "Gdańsk", "Długa 1"}})
        ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Mias = ?, Ulic = ? WHERE ID = ?",
                          {QString(town), QString(street), QString(id)}),
                  1);
    TClientGoodsFilter june = f;
    june.from = QDate(2024, 6, 1);
    june.to = QDate(2024, 6, 30);
    const QList<TClientGoodsRow> z2 = ClientGoodsFrom(Rows(ClientGoodsJob(june)));
    ASSERT_EQ(z2.size(), 1);
    EXPECT_EQ(z2[0].documents, 2);
    EXPECT_DOUBLE_EQ(z2[0].value, 30);
    EXPECT_EQ(S(z2[0].city), "Poznań");
    EXPECT_EQ(S(z2[0].street), "Święty Marcin 2");
    f.purchases = true;
    rows = ClientGoodsFrom(Rows(ClientGoodsJob(f)));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].value, 300);
    const TClientGoodsDetail z = ClientGoodsDetailFrom(Rows(ClientGoodsLinesJob(f, "DOST")), f,
                                                       true);
    ASSERT_EQ(z.lines.size(), 1);
    EXPECT_DOUBLE_EQ(z.lines[0].quantity, 10);
}

// A client's lines of the period are the lines of the plain statement (the lines whose document
// is among the client's), in the same order, for sales and purchases, by alias and by name, with
// a group and an agent, and for a client or a period with none.
TEST_P(SalesAnalysesTest, ClientGoodsLinesAreThoseOfThePlainStatement) {
    ASSERT_GE(ExecSql("UPDATE " + Tab("faktury") + " SET OW = 'AG1' WHERE Alias = 'KOWAL'"), 1);
    struct Case {
        bool purchases, byName;
        QString key, group, agent;
        QDate from, to;
    };
    const Case cases[] = {
        {false, false, "KOWAL", {}, {}, kMarch1, kMarch31},
        {false, true, "Anna Nowak", {}, {}, kMarch1, kMarch31},
        {false, false, "KOWAL", "HURT", {}, kMarch1, kMarch31},
        {false, false, "KOWAL", {}, "AG1", kMarch1, kMarch31},
        {false, false, "KOWAL", {}, "AG2", kMarch1, kMarch31},
        {false, false, "NIKT", {}, {}, kMarch1, kMarch31},
        {false, false, "KOWAL", {}, {}, QDate(2023, 1, 1), QDate(2023, 1, 31)},
        {true, false, "DOST", {}, {}, kMarch1, kMarch31},
        {true, true, "DOST", {}, {}, kMarch1, kMarch31},
    };
    int nonEmpty = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.key + " " + c.group + " " + c.agent) + (c.purchases ? " purchases" : ""));
        TClientGoodsFilter f;
        f.from = c.from;
        f.to = c.to;
        f.purchases = c.purchases;
        f.byName = c.byName;
        f.group = c.group;
        f.agent = c.agent;
        const TSqlJob job = ClientGoodsLinesJob(f, c.key);
        TSqlJob plain = job;
        const QString documents = Tab(c.purchases ? "zakupy" : "faktury");
        plain.sql.replace(" JOIN (SELECT ID AS DocID FROM " + documents,
                          " WHERE IDf IN (SELECT ID FROM " + documents);
        plain.sql.replace(") d ON IDf = d.DocID WHERE Anul <> 'T'", ") AND Anul <> 'T'");
        ASSERT_NE(plain.sql, job.sql);
        const TSqlRows rows = Rows(job);
        EXPECT_EQ(rows, Rows(plain));
        if (!rows.isEmpty()) ++nonEmpty;
    }
    EXPECT_GE(nonEmpty, 4);
}

TEST_P(SalesAnalysesTest, DailySalesByDayAndByItem) {
    TAnalysisGrid g = SalesByDayFrom(Rows(SalesByDayJob(kMarch1, kMarch31, {}, true)));
    // The days in date order: 5th, 10th (the receipt only), 20th, 31st.
    ASSERT_EQ(g.rows.size(), 5);
    EXPECT_EQ(S(g.rows[0][0]), S(StoredDateToLongText("20240305")));
    EXPECT_EQ(S(g.rows[3][0]), S(StoredDateToLongText("20240331")));
    EXPECT_EQ(g.rows[4], (QStringList{"RAZEM", FormatGrouped0(4), A(450), A(530.5)}));
    g = SalesByDayFrom(Rows(SalesByDayJob(kMarch1, kMarch31, {}, false)));
    EXPECT_EQ(g.rows.size(), 6);  // the pro-forma's day too
    EXPECT_EQ(S(g.rows[1][1]), S(FormatQuantity(2)));
    g = SalesByDayFrom(Rows(SalesByDayJob(kMarch1, kMarch31, "PA", true)));
    EXPECT_EQ(g.rows.size(), 2);
    g = SalesByDayFrom(Rows(SalesByDayJob(QDate(2023, 1, 1), QDate(2023, 1, 2), {}, true)));
    EXPECT_EQ(g.rows.size(), 2);  // an empty row and the totals

    g = SalesByItemFrom(Rows(SalesByItemJob(kMarch1, kMarch31, {})));
    QStringList codes;
    for (int r = 0; r < g.RowCount(); ++r) codes << g.Cell(r, 2);
    // By register and number, the linked line under the receipt; 3 x 0.33 is 0.99.
    EXPECT_EQ(codes, (QStringList{"A1", "B2", "USL", "A1", "B2", "RAZEM"}));
    EXPECT_EQ(S(g.Cell(4, 6)), S(A(0.99)));
    EXPECT_EQ(S(g.Cell(5, 8)), S(A(246 + 123 + 100 + 61.5 + 1.23)));
    EXPECT_EQ(S(Rows(DocumentNumberJob(kMarch1, kMarch31, {}, false)).value(0).value(0).toString()),
              "FV/1/2024");
    EXPECT_EQ(S(Rows(DocumentNumberJob(kMarch1, kMarch31, {}, true)).value(0).value(0).toString()),
              "PA/1/2024");
}

TEST_P(SalesAnalysesTest, WeightsFromTheCardsOrTheLines) {
    const TSqlRows cards = Rows(WeightCardsJob());
    TAnalysisGrid g = WeightsFrom(Rows(WeightLinesJob(kMarch1, kMarch31, false)), cards, false);
    // Every live line of March whatever its kind: A1 2 + 1 + 10 + 5 at 2 / 2.5 kg; B2 1 at
    // 1 / 1.2; USL has no card: its lines' 0.5 kg, gross 0.
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.totalsRow, 3);
    EXPECT_EQ(g.Row(0), (QStringList{"A1", "", FormatQuantity(18), FormatQuantity(36),
                                     FormatQuantity(45)}));
    EXPECT_EQ(g.Row(2), (QStringList{"USL", "", FormatQuantity(1), FormatQuantity(0.5),
                                     FormatQuantity(0)}));
    EXPECT_EQ(g.Row(3), (QStringList{"RAZEM", "", FormatQuantity(20), FormatQuantity(37.5),
                                     FormatQuantity(46.2)}));
    g = WeightsFrom(Rows(WeightLinesJob(kMarch1, kMarch31, true)), cards, true);
    EXPECT_EQ(S(g.Cell(0, 1)), "Towar A1");
    EXPECT_EQ(S(g.Cell(0, 3)), S(FormatQuantity(36)));  // no card of that name: the lines' weight
    // No line in the period: one empty row above the totals at nought.
    g = WeightsFrom({}, cards, false);
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Row(0), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(g.Row(1), (QStringList{"RAZEM", "", FormatQuantity(0), FormatQuantity(0), FormatQuantity(0)}));
}

TEST_P(SalesAnalysesTest, MonthlySalesWithEmptyMonthsAndTotals) {
    TMonthlySales m = MonthlySalesFrom(Rows(MonthlySalesJob(2024, 2, 4, {}, {})), 2024, 2, 4);
    // February empty, March all but the pro-forma and the cancelled one, April's net in the
    // fifth class counts in the gross only.
    ASSERT_EQ(m.grid.rows.size(), 5);
    EXPECT_EQ(m.grid.rows[0].mid(0, 2), (QStringList{"luty - 2024", A(0)}));
    EXPECT_EQ(m.grid.rows[1].mid(1, 4), (QStringList{A(592), A(500), A(500), A(0)}));
    EXPECT_EQ(m.grid.rows[2].mid(1, 4), (QStringList{A(10), A(0), A(2), A(-2)}));
    EXPECT_TRUE(m.grid.rows[3][0].isEmpty());
    EXPECT_EQ(m.grid.rows[4].mid(0, 5), (QStringList{"RAZEM", A(602), A(500), A(502), A(-2)}));
    EXPECT_EQ(S(m.keys[2]), "202403");
    EXPECT_TRUE(m.keys[1].isEmpty());
    EXPECT_DOUBLE_EQ(m.gross[2], 592);
    m = MonthlySalesFrom(Rows(MonthlySalesJob(2024, 3, 3, "NOWAK", {})), 2024, 3, 3);
    EXPECT_EQ(S(m.grid.rows[0][1]), S(A(223)));
    m = MonthlySalesFrom(Rows(MonthlySalesJob(2024, 3, 3, {}, "HURT")), 2024, 3, 3);
    EXPECT_EQ(S(m.grid.rows[0][1]), S(A(369)));
    m = MonthlySalesFrom({}, 2024, 5, 4);  // from after to: an empty row and the totals
    EXPECT_EQ(m.grid.rows.size(), 2);
}

// The lines by register as text (capitals before small letters, none first), by number as a
// number, by the line's ID as text; lines of equal keys as they came, whatever their number.
TEST(SalesByItemOrder, RegisterNumberAndLineKeys) {
    struct Line {
        const char* kod;
        QVariant rej, nr, id;
    };
    const QList<Line> in{
        {"fv-1", "fv", 1, "1"},    {"PA-10", "PA", 10, "1"}, {"PA-2b", "PA", 2, "9"},
        {"PA-2a", "PA", 2, "10"},  {"FV-3", "FV", 3, "1"},   {"none", QVariant(), 7, "1"},
        {"tie-1", "FV", 3, "5"},   {"tie-2", "FV", 3, "5"},  {"PA-1", "PA", 1, "1"},
    };
    // Each group of equal keys in its order; the lines of one group as they came.
    const QList<QStringList> expected{{"none"},  {"FV-3"},  {"tie-1", "tie-2"}, {"PA-1"},
                                      {"PA-2a"}, {"PA-2b"}, {"PA-10"},          {"fv-1"}};
    for (int copies : {1, 300}) {  // 300: beyond a sort's small runs
        SCOPED_TRACE(copies);
        TSqlRows rows;
        for (int c = 0; c < copies; ++c)
            for (const Line& l : in)
                rows << QVector<QVariant>{"N", "20240305", QString(l.kod), "T", 1.0, 1.0, 1.23,
                                          l.rej, l.nr, l.id};
        const TAnalysisGrid g = SalesByItemFrom(rows);
        ASSERT_EQ(g.RowCount(), rows.size() + 1);
        QStringList codes;
        for (int r = 0; r < g.RowCount(); ++r) codes << g.Cell(r, 2);
        QStringList want;
        for (const QStringList& group : expected)
            for (int c = 0; c < copies; ++c) want << group;
        want << "RAZEM";
        EXPECT_EQ(codes, want);
        EXPECT_EQ(S(g.Cell(g.totalsRow, 8)), S(FormatAmount(1.23 * rows.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesAnalysesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
