// The schedule of dues on every engine: the periods around the reference day, the sums per row
// of unpaid sales and purchases, the purchases made paid up to a rounding difference, and the
// listing of one period with its status and the due-date order.
#include <gtest/gtest.h>

#include "receivables/DuesSchedule.h"
#include "receivables/tests/ReceivablesTestBase.h"

namespace trovela {
namespace {

using test::S;

// Wednesday 17 January 2024: its week is 15..21 January.
const QDate kWednesday(2024, 1, 17);

TEST(DuePeriods, TheWeekAroundTheReferenceDay) {
    const DuePeriods p = PeriodsAround(kWednesday);
    EXPECT_EQ(p.day[1], QDate(2024, 1, 15));
    EXPECT_EQ(p.day[7], QDate(2024, 1, 21));
    EXPECT_EQ(p.nextMonday, QDate(2024, 1, 22));
    EXPECT_EQ(p.nextSunday, QDate(2024, 1, 28));
    EXPECT_EQ(p.mondayAfterNext, QDate(2024, 1, 29));
    EXPECT_EQ(p.previousMonday, QDate(2024, 1, 8));
    EXPECT_EQ(p.previousSunday, QDate(2024, 1, 14));
    EXPECT_EQ(p.sundayBeforePrevious, QDate(2024, 1, 7));
    EXPECT_EQ(p.TodayRow(), 7);
    struct Case {
        const char* tpl;
        int row;
    };
    for (const Case& c : {Case{"20240129", 1}, Case{"20240128", 2}, Case{"20240122", 2},
                          Case{"20240121", 3}, Case{"20240117", 7}, Case{"20240115", 9},
                          Case{"20240114", 10}, Case{"20240108", 10}, Case{"20240107", 11},
                          Case{"", 11}}) {
        SCOPED_TRACE(c.tpl);
        EXPECT_EQ(p.RowOfDue(c.tpl), c.row);
    }
    EXPECT_EQ(PeriodsAround(QDate(2024, 1, 15)).TodayRow(), 9);  // a Monday
    EXPECT_EQ(PeriodsAround(QDate(2024, 1, 21)).TodayRow(), 3);  // a Sunday
    EXPECT_TRUE(p.Label(2).startsWith("<b>Następny tyd.</b>\r"));
}

class DuesScheduleTest : public test::ReceivablesDbTest {};

TEST_P(DuesScheduleTest, SumsPerRowAndListsAPeriodByDueDate) {
    AddClient("K1", "ABC");
    AddClient("K2", "BBB");
    AddSale({.id = "S1", .nrR = "1", .wart = 100, .dwy = "20240110", .tpl = "20240117", .alias = "BBB"});
    AddSale({.id = "S2", .nrR = "2", .wart = 50, .zap = 20, .dwy = "20240105", .tpl = "20240117"});
    AddSale({.id = "S3", .nrR = "3", .wart = 70, .tpl = ""});
    AddSale({.id = "S4", .nrR = "4", .typ = "PRO", .wart = 70, .tpl = "20240117"});
    AddSale({.id = "S5", .nrR = "5", .typ = "KOR", .wart = -40, .tpl = "20240117"});
    AddSale({.id = "S6", .nrR = "6", .wart = 80, .zap = 80, .tpl = "20240117"});
    AddSale({.id = "S7", .nrR = "7", .wart = 10, .tpl = "20240130"});
    AddPurchase({.id = "Z1", .nrR = "1", .wart = 300, .tpl = "20240123"});
    AddPurchase({.id = "Z2", .nrR = "2", .wart = 25, .zap = 24.9999, .tpl = "20240123"});
    ASSERT_EQ(ExecSql("UPDATE " + Tab("zakupy") + " SET Zap = NULL WHERE ID = 'Z1'"), 1);
    const DuePeriods p = PeriodsAround(kWednesday);
    DueSums s;
    ASSERT_TRUE(BuildDueSums(p, &s));
    EXPECT_DOUBLE_EQ(s.sales[7], 130);
    EXPECT_DOUBLE_EQ(s.sales[11], 70);
    EXPECT_DOUBLE_EQ(s.sales[1], 10);
    EXPECT_DOUBLE_EQ(s.sales[12], 210);
    EXPECT_FALSE(s.salesSet[3]);
    EXPECT_DOUBLE_EQ(s.purchases[2], 300);
    EXPECT_DOUBLE_EQ(s.purchases[12], 300);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z1"), 0);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z2"), 25);
    QList<DueListRow> rows;
    auto ids = [&] {
        QStringList out;
        for (const auto& r : rows) out << r.id;
        return out;
    };
    // "Niezapłacone" by client, by issue date, by due date.
    ASSERT_TRUE(ListDueDocuments(false, 7, p, 2, 1, {}, {}, &rows));
    EXPECT_EQ(ids(), (QStringList{"S2", "S1"}));
    ASSERT_TRUE(ListDueDocuments(false, 12, p, 2, 0, {}, {}, &rows));
    EXPECT_EQ(ids(), (QStringList{"S3", "S7", "S2", "S1"}));
    ASSERT_TRUE(ListDueDocuments(false, 12, p, 2, 2, {}, {}, &rows));
    EXPECT_EQ(ids(), (QStringList{"S3", "S2", "S1", "S7"}));
    // "WSZYSTKIE" lists the correction and the paid one; "Zapłacone" only the paid one.
    ASSERT_TRUE(ListDueDocuments(false, 7, p, 0, 2, {}, {}, &rows));
    EXPECT_EQ(rows.size(), 4);
    ASSERT_TRUE(ListDueDocuments(false, 7, p, 1, 2, {}, {}, &rows));
    EXPECT_EQ(ids(), (QStringList{"S6"}));
    // A purchase carries its supplier card's account.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET BankN = '11 22', Bank = 'PKO' WHERE ID = 'K1'"), 1);
    ASSERT_TRUE(ListDueDocuments(true, 2, p, 2, 0, {}, {}, &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].number, "F-1");
    EXPECT_EQ(rows[0].bankN, "11 22 ");
    EXPECT_EQ(rows[0].bank, "PKO");
    // The free range.
    ASSERT_TRUE(ListDueDocuments(false, 13, p, 2, 0, QDate(2024, 1, 29), QDate(2024, 1, 31), &rows));
    EXPECT_EQ(ids(), (QStringList{"S7"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DuesScheduleTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
