// Stock and turnover replays (weighted average and FIFO) as tables of hand-computed cases, the
// same replays over a goods list read in one pass on every engine, the cost corrections, the
// stock at a date and the bulk price change.
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"
#include "goods/BulkPriceChange.h"
#include "goods/StockAtDate.h"
#include "goods/StockReplay.h"
#include "goods/tests/GoodsListFixture.h"

namespace trovela {
namespace {

using test::S;

// The defaults let a case name only what it tests: an empty id falls back to nr, and the type is
// "VAT". Two lines built on the defaults therefore share the id "D", so a case that must tell its
// lines apart has to pass nr or id itself.
StockLine L(const QString& pr, double il, double cz, const QString& data = "20260301",
            const QString& nr = "D", const QString& id = "", const QString& typ = "VAT") {
    StockLine l;
    l.pr = pr;
    l.il = il;
    l.cz = cz;
    l.data = data;
    l.nrR = nr;
    l.id = id.isEmpty() ? nr : id;
    l.typ = typ;
    return l;
}

// ---- weighted average ---------------------------------------------------------------------

TEST(WeightedAverage, PriceAfterReceipt) {
    // Each row feeds WeightedAveragePrice in this field order. The expected value is (|s| × a + q
    // × p) / (|s| + q), rounded to two decimals. For the first row that is (50 + 120) / 15 =
    // 11.33, where a signed stock would give (-50 + 120) / 5 = 14.
    struct Case {
        double s, a, q, p, expected;
    } cases[] = {
        {-5, 10, 10, 12, 11.33},      // a negative stock weighs as its absolute value
        {-5, 10, 5, 20, 10},          // the stock comes to 0: the average stays
        {-5, 10, -5, 20, 10},         // |s| + q = 0 would divide by zero: the average stays
        {3, 10, 7, 10.01, 10.01},     // (30 + 70.07) / 10 = 10.007
        {0, 0, 4, 2.345, 2.35},       // the line price as given; the product rounds
        {10, 6.5, 0.0005, 100, 6.5},  // (65 + 0.05) / 10.0005 = 6.5047 -> 6.50
    };
    // EXPECT_DOUBLE_EQ allows a difference of only a few units in the last place, so an unrounded
    // 10.007 would fail against 10.01. The rounding is checked together with the formula.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WeightedAveragePrice(c.s, c.a, c.q, c.p), c.expected)
            << c.s << " " << c.a << " " << c.q << " " << c.p;
}

// The lines carry the average through a negative stock. The opening 10 at 5 and the receipt of 10
// at 8 give (50 + 80) / 20 = 6.50. The issue of 25 leaves the average alone and takes the stock to
// -5, and the next receipt then weighs that -5 as 5.
TEST(WeightedAverage, ReplayOfOneCard) {
    StockCard card;
    card.kod = "A";
    card.bo = 10;
    card.czBO = 0;  // the card's purchase price stands in
    card.cz = 5;
    // The last line has an empty direction: it lowers the stock by 1 like an issue and leaves the
    // average as it was.
    const QList<StockLine> lines = {L("P", 10, 8, "20260301", "PZ1"), L("R", 25, 7, "20260302", "FV1"),
                                    L("P", 10, 12, "20260303", "PZ2"), L("", 1, 9, "20260304", "X")};
    const AverageReplay r = ReplayWeightedAverage(card, lines);
    ASSERT_EQ(r.rows.size(), 4);
    EXPECT_TRUE(r.HasOpeningRow());
    EXPECT_DOUBLE_EQ(r.openingPrice, 5);
    // stock before, quantity, average after, stock after
    struct Expect {
        double before, average, after;
    } rows[] = {{10, 6.5, 20}, {20, 6.5, -5}, {-5, 10.17, 5}, {5, 10.17, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(r.rows[i].stockBefore, rows[i].before) << i;
        EXPECT_DOUBLE_EQ(r.rows[i].average, rows[i].average) << i;
        EXPECT_DOUBLE_EQ(r.rows[i].stockAfter, rows[i].after) << i;
    }
    // (Round2(5 × 6.5) + 120) / 15 = 10.1666…
    EXPECT_DOUBLE_EQ(r.stock, 4);
    // The value is the stock times the rounded average, 4 × 10.17 = 40.68. The unrounded average
    // would give 40.67.
    EXPECT_DOUBLE_EQ(r.Value(), 40.68);
    EXPECT_FALSE(r.rows[1].corrected);

    // The third argument turns the correction on; the replay above ran without it and flagged
    // nothing, although its issue price already differed. The replay only marks rows and changes
    // their price in the result, while storing them is the task of WriteAverageCorrection.
    const AverageReplay c = ReplayWeightedAverage(card, lines, true);
    EXPECT_TRUE(c.rows[1].corrected);  // an issue "R" at 7.00 against 6.50
    EXPECT_DOUBLE_EQ(c.rows[1].linePrice, 6.5);
    EXPECT_FALSE(c.rows[3].corrected);  // a line without "R" is never corrected
}

// ---- FIFO ---------------------------------------------------------------------------------

TEST(Fifo, HandComputedCases) {
    // A card with only a code has no opening stock, so the first row of each replay that uses it
    // comes from the first receipt.
    StockCard none;
    none.kod = "A";
    {  // two batches, one issue of 7
        const FifoReplay r = ReplayFifo(none, {L("P", 5, 10, "20260301", "P1"), L("P", 5, 12, "20260302", "P2")},
                                        {L("R", 7, 11, "20260303", "F1")});
        ASSERT_EQ(r.rows.size(), 4);
        // A batch enters the rows when the issue reaches it, not by its date: the second receipt,
        // dated before the issue, still follows the first match. A match takes value out at the
        // batch price, so 2 of the second batch leave 3 × 12 = 36 and the issue's own price of 11
        // plays no part.
        const FifoRowKind kinds[] = {FifoRowKind::Receipt, FifoRowKind::Match, FifoRowKind::Receipt,
                                     FifoRowKind::Match};
        const double stock[] = {5, 0, 5, 3}, value[] = {50, 0, 60, 36}, moved[] = {0, 5, 0, 2};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.rows[i].kind, kinds[i]) << i;
            EXPECT_DOUBLE_EQ(r.rows[i].stock, stock[i]) << i;
            EXPECT_DOUBLE_EQ(r.rows[i].value, value[i]) << i;
            EXPECT_DOUBLE_EQ(r.rows[i].moved, moved[i]) << i;
        }
        // The issue of 7 takes 5 from the first batch and has 2 left. Those 2 come from the second
        // batch, which brings the issued total to 7.
        EXPECT_DOUBLE_EQ(r.rows[1].issueLeft, 2);
        EXPECT_DOUBLE_EQ(r.rows[3].issuedSoFar, 7);
        EXPECT_TRUE(r.writes.isEmpty());
    }
    {  // issue above the receipts: the rest uncovered at the issue's own cost
        // The batch covers 5 of the 8 and leaves stock and value at 0. The other 3 have no batch
        // price, so they go out at the issue's 9.00: 3 × 9 = 27 below zero.
        const FifoReplay r = ReplayFifo(none, {L("P", 5, 10)}, {L("R", 8, 9, "20260302", "F1")});
        ASSERT_EQ(r.rows.size(), 3);
        const FifoRow& u = r.rows[2];
        EXPECT_EQ(u.kind, FifoRowKind::Uncovered);
        // The texts are checked by position, so a column inserted or moved in FifoRowTexts shifts
        // these indexes. The code comes back wrapped in apostrophes.
        const QStringList t = FifoRowTexts(u, "1", "A");
        EXPECT_EQ(t[11], "3");
        EXPECT_EQ(t[12], "8");
        EXPECT_EQ(t[13], "0");
        EXPECT_EQ(t[1], "'A'");
        EXPECT_DOUBLE_EQ(r.stock, -3);
        EXPECT_DOUBLE_EQ(r.value, -27);
    }
    {  // a return (negative issue) never matches; it adds to the stock after the batches
        const FifoReplay r = ReplayFifo(none, {L("P", 5, 10)}, {L("R", -2, 8, "20260302", "K1")});
        EXPECT_DOUBLE_EQ(r.stock, 7);
        // The return comes in at its own price, not at that of a batch: 5 × 10 + 2 × 8 = 66.
        EXPECT_DOUBLE_EQ(r.value, 66);
    }
    {  // an issue dated before the only receipt is covered by it; opening batch first
        StockCard card = none;
        card.bo = 10;
        card.czBO = 0;
        card.cz = 5;
        // Dates do not limit the matching. The opening batch gives 10 and the later receipt gives
        // 1, which leaves 1 at 7.00. The rows are opening, match, receipt, match, which is why the
        // second match is at index 3.
        const FifoReplay r = ReplayFifo(card, {L("P", 2, 7, "20260305", "P1")},
                                        {L("R", 11, 6, "20260101", "F0")});
        ASSERT_GE(r.rows.size(), 4);
        EXPECT_EQ(r.rows[0].receiptNr, "BO");
        EXPECT_EQ(r.rows[0].receiptDate, "");
        EXPECT_DOUBLE_EQ(r.rows[0].price, 5);
        EXPECT_EQ(r.rows[3].kind, FifoRowKind::Match);
        EXPECT_DOUBLE_EQ(r.stock, 1);
        EXPECT_DOUBLE_EQ(r.value, 7);
    }
    {  // a negative receipt batch is kept but never consumes
        const FifoReplay r = ReplayFifo(none, {L("P", -1, 10), L("P", 3, 4)}, {L("R", 2, 4)});
        EXPECT_DOUBLE_EQ(r.stock, 0);
        // The batch of -1 stays in the totals with -1 × 10, and the issue of 2 goes past it to the
        // batch of 3, leaving 1 × 4. The stock is thus 0 while the value is -6: a zero stock does
        // not imply a zero value.
        EXPECT_DOUBLE_EQ(r.value, -10 + 4);
    }
}

TEST(Fifo, CorrectionTakesTheLastBatchAndHoldsOnARerun) {
    StockCard none;
    none.kod = "A";
    const QList<StockLine> receipts = {L("P", 5, 10), L("P", 5, 12)};
    FifoReplay r = ReplayFifo(none, receipts, {L("R", 7, 11, "20260303", "F1", "S1", "VAT")}, true);
    ASSERT_EQ(r.writes.size(), 1);
    // The issue draws on both batches, 5 at 10 and 2 at 12, and the whole line takes the price of
    // the last one it touched. A blended cost would be 74 / 7 = 10.57.
    EXPECT_DOUBLE_EQ(r.writes[0].price, 12);
    // the line now costs 12.00: a second run writes nothing and shows the same rows
    const FifoReplay again = ReplayFifo(none, receipts, {L("R", 7, 12, "20260303", "F1", "S1", "VAT")}, true);
    EXPECT_TRUE(again.writes.isEmpty());
    EXPECT_DOUBLE_EQ(again.value, r.value);
    // an uncovered rest is valued at the price the correction gives the line
    const FifoReplay part = ReplayFifo(none, {L("P", 5, 10)}, {L("R", 8, 9)}, true);
    // The only batch costs 10, so the line goes from 9 to 10 and the uncovered 3 count as 3 × 10.
    // Without the correction the same lines end at -27.
    EXPECT_DOUBLE_EQ(part.value, -30);
    // With the line already at 10.00 the value is the same and nothing is left to write, so a
    // rerun holds for a partly covered issue as well.
    const FifoReplay part2 = ReplayFifo(none, {L("P", 5, 10)}, {L("R", 8, 10)}, true);
    EXPECT_DOUBLE_EQ(part2.value, -30);
    EXPECT_TRUE(part2.writes.isEmpty());
}

// ---- bulk price arithmetic ----------------------------------------------------------------

TEST(BulkPrices, NewPriceFromPurchase) {
    // An empty expected value means that no price can be given. Markup multiplies, 8 × 1.25 = 10;
    // margin divides, 8 / (1 - 0.20) = 10; an amount is added and may take the result below zero.
    // A margin of 100 would divide by zero, and 99.999 is refused too, although 8 / 0.00001 is
    // still a finite number.
    struct Case {
        PriceChangeKind kind;
        double base, value;
        std::optional<double> expected;
    } cases[] = {
        {PriceChangeKind::Markup, 8, 25, 10},   {PriceChangeKind::Markup, 9.84, 25, 12.3},
        {PriceChangeKind::Margin, 8, 20, 10},   {PriceChangeKind::Margin, 8, 100, std::nullopt},
        {PriceChangeKind::Margin, 8, 150, std::nullopt}, {PriceChangeKind::Margin, 8, 99.999, std::nullopt},
        {PriceChangeKind::Amount, 8, 1.5, 9.5}, {PriceChangeKind::Amount, 8, -10, -2},
    };
    for (const Case& c : cases) {
        const auto got = NewPriceFromPurchase(c.kind, c.base, c.value);
        // This has to be an ASSERT: the check below reads the expected value whenever a price came
        // back, and that value must then exist.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.base << " " << c.value;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected);
        }
    }
    // The kind is chosen here by its Polish word: "marży" follows the margin rule with its limit,
    // "narzutu" the markup rule.
    EXPECT_FALSE(PriceFromPercent("marży", 8, 100).has_value());
    EXPECT_DOUBLE_EQ(*PriceFromPercent("narzutu", 8, 25), 10);
}

// ---- on the engines -----------------------------------------------------------------------

class StockSqlTest : public test::GoodsFirmTest {
  protected:
    // A skip or a fatal failure in the base SetUp only returns from that function, so it is
    // checked here before more tables are created on an engine that may not be there.
    void SetUp() override {
        GoodsFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"towarydz"});
    }
    void TearDown() override {
        // MultiWarehouse is a global, so a test that sets it to "T" would change the tests after
        // it. The reset stands here because TearDown also runs when an ASSERT ends a test early.
        MultiWarehouse = "N";
        GoodsFirmTest::TearDown();
    }
    void Card(const QString& id, const QString& kod, const QString& mag, double bo, double czbo,
              double cz, double stan = 0, const QString& tu = "T") {
        // A failed ASSERT only leaves this helper, not the test that called it. Each card starts
        // with Akt "N", so a later count of Akt = 'T' shows whether a row was written, and with
        // CN1 2.00, the price behind the net value in the stock-at-a-date test.
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", kod}, {"Mag", mag}, {"Nazw", "N " + kod},
                                       {"TU", tu}, {"BO", bo}, {"CzBO", czbo}, {"Cz", cz},
                                       {"STAN", stan}, {"CN1", 2.0}, {"CB1", 2.46}, {"Vat", 23.0},
                                       {"Akt", "N"}, {"Anul", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    void Line(const QString& id, const QString& kod, const QString& pr, double il, double cz,
              const QString& data, const QString& typ = "VAT", const QString& mag = "1",
              const QString& anul = "N") {
        // A null direction is stored as SQL NULL and not as empty text, which the stock-at-a-date
        // test relies on. Cn starts at 1.00 on each line, so a correction that touches it can be
        // seen.
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"Kod", kod}, {"PR", pr.isNull() ? QVariant() : QVariant(pr)},
                                     {"il", il}, {"Cz", cz}, {"Cn", 1.0}, {"Data", data},
                                     {"Typ", typ}, {"Mag", mag}, {"NrR", "NR " + id},
                                     {"Akt", "N"}, {"Anul", anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    double Num(const QString& sql, const QVariantList& p = {}) {
        return VariantToFloat(QueryValue(sql, p));
    }
};

// The list replay must give each card the same result as loading and replaying it alone. The
// pro-forma, cancelled and late lines all belong to A1 and would each lower its stock by 3 if they
// slipped through.
TEST_P(StockSqlTest, ListReplaysMatchTheOneItemReplays) {
    Card("C1", "A1", "1", 10, 4, 5);
    Card("C2", "A2", "1", 0, 0, 3);
    Card("C3", "B1", "1", 0, 0, 2);
    Card("C4", "S1", "1", 5, 1, 1, 0, "U");  // a service is not listed
    Line("L1", "A1", "P", 10, 8, "20260301");
    Line("L2", "A1", "R", 25, 7, "20260302");
    Line("L3", "A1", "P", 10, 12, "20260303", "PZ");
    Line("L4", "A1", "R", 3, 7, "20260303", "PRO");   // pro-forma: never
    Line("L5", "A1", "R", 3, 7, "20260303", "VAT", "1", "T");  // cancelled
    Line("L6", "A1", "R", 3, 7, "20260310");          // after the closing date
    Line("L7", "A2", "P", 2, 6, "20260301");
    Line("L8", "B1", "R", 1, 2, "20260302");
    Line("L9", "B1", "P", 4, 3, "20260302", "VRR");   // FIFO: a farmer invoice line is a receipt
    StockListFilter f;
    f.closingDate = "20260305";
    QStringList codes;
    QList<AverageReplay> averages;
    codes = QStringList(3, QString());
    averages = QList<AverageReplay>(3);
    int calls = 0;
    // Results are stored by the index passed in, so the check does not depend on the order of the
    // calls. The ASSERT inside the lambda returns before an index out of range could write past
    // the lists.
    ASSERT_TRUE(ReplayWeightedAverageList(f, false, [&](int at, const StockCard& c, const AverageReplay& r) {
        ASSERT_LT(at, 3);
        codes[at] = c.kod;
        averages[at] = r;
        ++calls;
    })) << S(LastExecError);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(codes, (QStringList{"A1", "A2", "B1"}));
    ASSERT_EQ(codes.size(), 3) << S(codes.join(","));
    for (int i = 0; i < codes.size(); ++i) {
        const StockCard card = LoadStockCard(codes[i] == "A1" ? "C1" : codes[i] == "A2" ? "C2" : "C3");
        const AverageReplay one = ReplayWeightedAverage(card, LoadAverageLines(card, f));
        EXPECT_EQ(averages[i].rows.size(), one.rows.size()) << S(codes[i]);
        EXPECT_DOUBLE_EQ(averages[i].stock, one.stock) << S(codes[i]);
        EXPECT_DOUBLE_EQ(averages[i].average, one.average) << S(codes[i]);
    }
    const int a = codes.indexOf("A1");
    ASSERT_GE(a, 0);
    // Six lines were inserted for A1 and three remain: the two receipts and the issue of 25.
    EXPECT_EQ(averages[a].rows.size(), 3);
    EXPECT_DOUBLE_EQ(averages[a].stock, 5);
    // (Round2(5 × 6) + 120) / 15 with the opening at 4.00: (40 + 80) / 20 = 6
    EXPECT_DOUBLE_EQ(averages[a].average, 10);

    QHash<QString, FifoReplay> fifo;
    ASSERT_TRUE(ReplayFifoList(f, false, [&](int, const StockCard& c, const FifoReplay& r) { fifo[c.kod] = r; }));
    // A1 has batches of 10 at 4, 10 at 8 and 10 at 12. The issue of 25 uses up the first two and
    // half of the third, which leaves 5 × 12 = 60. The average method values the same 5 at 10.00.
    EXPECT_DOUBLE_EQ(fifo["A1"].stock, 5);
    EXPECT_DOUBLE_EQ(fifo["A1"].value, 60);
    EXPECT_DOUBLE_EQ(fifo["A2"].stock, 2);
    EXPECT_DOUBLE_EQ(fifo["B1"].stock, 3);
    // The issue of 1 leaves at the batch price of 3.00, not at its own 2.00, so 3 × 3 = 9 remain.
    EXPECT_DOUBLE_EQ(fifo["B1"].value, 9);
    // nothing was written by the views
    EXPECT_EQ(Count("spec", "Akt = 'T'"), 0);
    EXPECT_EQ(Count("towary", "Akt = 'T'"), 0);
}

TEST_P(StockSqlTest, WarehouseFilterWithSeveralWarehouses) {
    MultiWarehouse = "T";
    Card("C1", "A1", "1", 0, 0, 5);
    Card("C2", "A1", "2", 0, 0, 5);
    Line("L1", "A1", "P", 10, 8, "20260301", "PZ", "1");
    Line("L2", "A1", "P", 4, 8, "20260301", "PZ", "2");
    StockListFilter f;
    f.closingDate = "20261231";
    // Both cards share the code A1, so the lines have to be told apart by warehouse as well. If
    // they were matched by code alone, the stock would be 14 instead of 4.
    f.warehouse = "2";
    QList<double> stock;
    ASSERT_TRUE(ReplayFifoList(f, false, [&](int, const StockCard&, const FifoReplay& r) { stock << r.stock; }));
    ASSERT_EQ(stock.size(), 1);
    EXPECT_DOUBLE_EQ(stock[0], 4);
}

TEST_P(StockSqlTest, CostCorrectionsWriteOnceAndHold) {
    Card("C1", "A1", "1", 0, 0, 9);
    Line("P1", "A1", "P", 5, 10, "20260301", "PZ");
    Line("P2", "A1", "P", 5, 12, "20260302", "PZ");
    Line("S1", "A1", "R", 7, 11, "20260303", "VAT");
    Line("S2", "A1", "R", 1, 11, "20260304", "RW");
    Line("S3", "A1", "R", 1, 11, "20260304", "MMW");
    StockListFilter f;
    f.closingDate = "20261231";
    QList<CostWrite> writes;
    ASSERT_TRUE(ReplayFifoList(f, true, [&](int, const StockCard&, const FifoReplay& r) { writes << r.writes; }));
    // S1 takes 5 at 10 and 2 at 12, and S2 and S3 each take 1 at 12. All three issues therefore
    // move from 11.00 to 12.00.
    ASSERT_EQ(writes.size(), 3);
    QString error;
    ASSERT_TRUE(WriteFifoCorrection(writes, &error)) << S(error);
    EXPECT_DOUBLE_EQ(Num("SELECT Cz FROM " + Tab("spec") + " WHERE ID='S1'"), 12);
    EXPECT_DOUBLE_EQ(Num("SELECT Cn FROM " + Tab("spec") + " WHERE ID='S1'"), 1);  // a sale keeps Cn
    // An "RW" line takes the new cost in Cn as well as in Cz, unlike the "VAT" line above.
    EXPECT_DOUBLE_EQ(Num("SELECT Cn FROM " + Tab("spec") + " WHERE ID='S2'"), 12);
    EXPECT_DOUBLE_EQ(Num("SELECT Cn FROM " + Tab("spec") + " WHERE ID='S3'"), 12);  // MM in a list run
    EXPECT_EQ(Count("spec", "Akt = 'T'"), 3);
    writes.clear();
    // The second replay reads the stored prices, finds 12.00 on all three issues and so asks for
    // no write.
    ASSERT_TRUE(ReplayFifoList(f, true, [&](int, const StockCard&, const FifoReplay& r) { writes << r.writes; }));
    EXPECT_TRUE(writes.isEmpty());

    // weighted average: the issue lines and the card take the average; a rerun changes nothing
    const StockCard card = LoadStockCard("C1");
    // This part starts from the lines the FIFO correction has just set to 12.00. The two methods
    // overwrite each other's cost: the average is (50 + 60) / 10 = 11, so S2 goes from 12.00 to
    // 11.00.
    const AverageReplay r = ReplayWeightedAverage(card, LoadAverageLines(card, f), true);
    ASSERT_TRUE(WriteAverageCorrection(card, r, &error)) << S(error);
    EXPECT_DOUBLE_EQ(Num("SELECT Cz FROM " + Tab("towary") + " WHERE ID='C1'"), 11);
    // The gross purchase price follows the net one at the card's 23 % VAT: 11 × 1.23 = 13.53.
    EXPECT_DOUBLE_EQ(Num("SELECT CzB FROM " + Tab("towary") + " WHERE ID='C1'"), 13.53);
    EXPECT_DOUBLE_EQ(Num("SELECT Cz FROM " + Tab("spec") + " WHERE ID='S2'"), 11);
    // The snapshot is taken after the first correction, so the rerun has to leave both tables
    // exactly as that correction left them.
    const QStringList before = test::TableSnapshot({"spec", "towary"});
    const StockCard again = LoadStockCard("C1");
    const AverageReplay r2 = ReplayWeightedAverage(again, LoadAverageLines(again, f), true);
    for (const AverageRow& row : r2.rows) EXPECT_FALSE(row.corrected) << S(row.lineId);
    ASSERT_TRUE(WriteAverageCorrection(again, r2, &error));
    EXPECT_EQ(test::TableSnapshot({"spec", "towary"}), before);
}

TEST_P(StockSqlTest, CorrectionsAreAtomic) {
    Card("C1", "A1", "1", 0, 0, 9);
    Line("P1", "A1", "P", 5, 10, "20260301", "PZ");
    Line("S1", "A1", "R", 2, 11, "20260303", "VAT");
    Line("S2", "A1", "R", 2, 11, "20260304", "RW");
    // The writes are given by hand, without a replay, so only the saving is tested. Two lines are
    // needed: with one, a failure between lines could not leave half of the correction behind.
    const QList<CostWrite> writes = {{"S1", "VAT", 10}, {"S2", "RW", 10}};
    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString error;
            const bool ok = WriteFifoCorrection(writes, &error);
            return test::SaveOutcome{ok, error};
        },
        {"spec"});
}

// The stock at a date is worked back from the current stock: receipts after the day are taken off
// and issues after it are added back. For A1 that is 10 - 5 + 2 = 7, and for B1 3 + 1 = 4.
TEST_P(StockSqlTest, StockAtADate) {
    Card("C1", "A1", "1", 0, 0, 1.005, 10);
    Card("C2", "B1", "1", 0, 0, 1, 3);
    Card("C3", "S1", "1", 0, 0, 1, 3, "U");  // services get no row
    Card("C4", "A1", "2", 0, 0, 1, 4);       // one warehouse kept: only the first row of a code
    Line("L1", "A1", "P", 5, 1, "20260302", "PZ", "1");
    Line("L2", "A1", "R", 2, 1, "20260302", "VAT", "2");
    Line("L3", "A1", "R", 9, 1, "20260301", "VAT");  // on the day itself: not undone
    Line("L4", "A1", "R", 9, 1, "20260305", "RZA");  // never counts
    Line("L5", "B1", QString(), 1, 1, "20260303", "WZ");  // no direction: an issue
    StockAtDateResult r = ComputeStockAtDate("20260301");
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.rows, 2);
    r = ComputeStockAtDate("20260301");  // the same day again replaces it
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(Count("towarydz"), 2);
    // With one warehouse the lines count by code alone, so the issue booked in warehouse 2 is
    // undone on the row of warehouse 1. The 4 held by the second A1 card are not added.
    EXPECT_DOUBLE_EQ(Num("SELECT ST FROM " + Tab("towarydz") + " WHERE Kod='A1'"), 7);
    EXPECT_EQ(Str("SELECT Mag FROM " + Tab("towarydz") + " WHERE Kod='A1'"), "1");
    EXPECT_DOUBLE_EQ(Num("SELECT ST FROM " + Tab("towarydz") + " WHERE Kod='B1'"), 4);
    // The binary value nearest to 1.005 lies just below it, so plain rounding of the double would
    // give 1.00. The expected 1.01 needs a rounding that allows for this.
    EXPECT_DOUBLE_EQ(Num("SELECT cz FROM " + Tab("towarydz") + " WHERE Kod='A1'"), 1.01);
    EXPECT_DOUBLE_EQ(r.netValue, 2 * 7 + 2 * 4);
    // the line without a direction is left as it was
    EXPECT_EQ(Count("spec", "PR IS NULL"), 1);
    EXPECT_EQ(Count("spec", "Akt = 'T'"), 0);
    EXPECT_EQ(StockSnapshotDays(), QStringList{"20260301"});

    MultiWarehouse = "T";
    r = ComputeStockAtDate("20260228");
    ASSERT_TRUE(r.ok) << S(r.error);
    // Each warehouse now has its own row, so A1 appears twice. The count is limited to the new day
    // because the rows of 20260301 are still in the table.
    EXPECT_EQ(Count("towarydz", "Data = '20260228'"), 3);
    // The day is one earlier, so the issue of 9 on 20260301 is now undone too: 10 - 5 + 9 = 14.
    // Warehouse 2 gets only its own issue back, 4 + 2 = 6.
    EXPECT_DOUBLE_EQ(Num("SELECT ST FROM " + Tab("towarydz") + " WHERE Data='20260228' AND Mag='1' AND Kod='A1'"), 14);
    EXPECT_DOUBLE_EQ(Num("SELECT ST FROM " + Tab("towarydz") + " WHERE Data='20260228' AND Mag='2'"), 6);
}

TEST_P(StockSqlTest, BulkPriceChange) {
    Card("C1", "A1", "1", 0, 0, 8);
    Card("C2", "B1", "1", 0, 0, 0);  // purchase price 0: untouched
    Card("C3", "C1", "1", 0, 0, 8);
    ASSERT_EQ(UpdateRowById("towary", {{"Gr", "G"}}, "C3"), 1);
    BulkPriceRequest req;
    // This group text selects the cards without a group, so C3, which was just put into "G", stays
    // out of the first run.
    req.filter.group = "* NIE PRZYPISANE";
    // The levels are indexed from 0, so index 2 switches off the third level and CN3 keeps its 0.
    req.levels[2] = false;
    req.value = 25;
    std::vector<int> seen;
    // The callback returns whether to go on; returning false, as further down, cancels the run.
    BulkPriceResult r = ApplyBulkPriceChange(req, [&](int done, int) {
        seen.push_back(done);
        return true;
    });
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.changed, 1);
    EXPECT_FALSE(seen.empty());
    // The kind is left at its default, which acts as a markup: 8 × 1.25 = 10 net, and 10 × 1.23 =
    // 12.30 gross.
    EXPECT_DOUBLE_EQ(Num("SELECT CN1 FROM " + Tab("towary") + " WHERE ID='C1'"), 10);
    EXPECT_DOUBLE_EQ(Num("SELECT CB4 FROM " + Tab("towary") + " WHERE ID='C1'"), 12.3);
    EXPECT_DOUBLE_EQ(Num("SELECT CN3 FROM " + Tab("towary") + " WHERE ID='C1'"), 0);
    EXPECT_EQ(Str("SELECT Akt FROM " + Tab("towary") + " WHERE ID='C2'"), "N");
    EXPECT_EQ(Str("SELECT Akt FROM " + Tab("towary") + " WHERE ID='C3'"), "N");

    req.gross = true;
    // Without the group filter C3 is included as well. In gross mode the result is 8 × 1.23 × 1.25
    // = 12.30, and the net price is 12.30 / 1.23 = 10.
    req.filter.group.clear();
    r = ApplyBulkPriceChange(req);
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(Num("SELECT CB2 FROM " + Tab("towary") + " WHERE ID='C3'"), 12.3);
    EXPECT_DOUBLE_EQ(Num("SELECT CN2 FROM " + Tab("towary") + " WHERE ID='C3'"), 10);

    // a margin of 100 % is refused before anything is written; a cancel rolls everything back
    const QStringList before = test::TableSnapshot({"towary"});
    req.kind = PriceChangeKind::Margin;
    req.value = 100;
    r = ApplyBulkPriceChange(req);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, MarginTooHighText);
    req.value = 20;
    r = ApplyBulkPriceChange(req, [](int, int) { return false; });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(test::TableSnapshot({"towary"}), before);
    // a change that would give prices no column keeps, or no number, is refused whole
    req.kind = PriceChangeKind::Markup;
    // A markup of 1e15 % on 8 is still a finite number, about 8e13, but too large to store. NaN
    // makes ordinary comparisons false, so a plain "greater than the limit" test would let it
    // through.
    for (double v : {1e15, std::nan(""), std::numeric_limits<double>::infinity()}) {
        req.value = v;
        r = ApplyBulkPriceChange(req);
        EXPECT_FALSE(r.ok) << v;
        // The refusal may name either the entered value or the resulting price, so both Polish
        // words are accepted.
        EXPECT_TRUE(r.error.contains("Wartość") || r.error.contains("Cena")) << S(r.error);
        EXPECT_EQ(test::TableSnapshot({"towary"}), before);
    }
    // The loop leaves an infinite value in the request. The atomicity check needs a change that
    // can succeed, so a valid one is put back first.
    req.kind = PriceChangeKind::Margin;
    req.value = 20;

    test::ExpectAtomicAtEveryStatement(
        [&] {
            const BulkPriceResult x = ApplyBulkPriceChange(req);
            return test::SaveOutcome{x.ok, x.error};
        },
        {"towary"});

    QString error;
    // The level is the number in the column name, counted from 1, unlike the index into the
    // request's levels. The flag tells which price is given: false takes 10 as net and derives
    // 12.30 gross, true takes 12.30 as gross and derives 10 net.
    ASSERT_TRUE(SaveLevelPrice("C1", 2, 10, false, &error)) << S(error);
    EXPECT_DOUBLE_EQ(Num("SELECT CB2 FROM " + Tab("towary") + " WHERE ID='C1'"), 12.3);
    ASSERT_TRUE(SaveLevelPrice("C1", 2, 12.3, true, &error));
    EXPECT_DOUBLE_EQ(Num("SELECT CN2 FROM " + Tab("towary") + " WHERE ID='C1'"), 10);
}

// The TEST_P cases above run only through this line, once for each engine the generator yields;
// the plain TEST cases need no engine and run once.
INSTANTIATE_TEST_SUITE_P(Engines, StockSqlTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
