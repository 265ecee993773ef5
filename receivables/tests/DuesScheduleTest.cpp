// The schedule of dues on every engine: the periods around the reference day, the sums per row
// of unpaid sales and purchases, the purchases made paid up to a rounding difference, and the
// listing of one period with its status and the due-date order.
#include <gtest/gtest.h>

#include "receivables/DuesSchedule.h"
#include "core/tests/ServerUsers.h"
#include "receivables/tests/ReceivablesTestBase.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/DesktopQueries.h"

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

class DuesScheduleTest : public test::ReceivablesDbTest {
  protected:
    // Documents of half groszy and just below them: the calendar's rows sum each one's rest to pay
    // as the program rounds it (RoundTo: a half grosz goes up, whether the double is a little
    // above it or a little below), and settles a purchase only when its value and paid amount are
    // the same to the grosz so rounded.
    void ExpectTheDuesToTheGrosz() {
        AddClient("K1", "ABC");
        AddSale({.id = "S1", .nrR = "1", .wart = 0.125, .tpl = "20240117"});                // 0.13
        AddSale({.id = "S2", .nrR = "2", .wart = 2.675, .zap = 1.005, .tpl = "20240117"});  // 1.67
        AddSale({.id = "S3", .nrR = "3", .wart = 8.325, .zap = 0.145, .tpl = ""});          // 8.18
        // a grosz left to pay: not settled
        AddPurchase({.id = "Z1", .nrR = "1", .wart = 0.125, .zap = 0.12, .tpl = "20240123"});
        AddPurchase({.id = "Z2", .nrR = "2", .wart = 1.005, .zap = 1, .tpl = "20240123"});
        // paid to the grosz: settled
        AddPurchase({.id = "Z3", .nrR = "3", .wart = 1.0051, .zap = 1.005, .tpl = "20240123"});
        AddPurchase({.id = "Z4", .nrR = "4", .wart = 2.675, .tpl = "20240117"});  // 2.68
        DueSums s;
        ASSERT_TRUE(BuildDueSums(PeriodsAround(kWednesday), &s)) << S(LastExecError);
        EXPECT_DOUBLE_EQ(s.sales[7], 1.8);
        EXPECT_DOUBLE_EQ(s.sales[11], 8.18);
        EXPECT_DOUBLE_EQ(s.sales[12], 9.98);
        EXPECT_TRUE(s.purchasesSet[2]);
        EXPECT_DOUBLE_EQ(s.purchases[2], 0.02);
        EXPECT_DOUBLE_EQ(s.purchases[7], 2.68);
        EXPECT_DOUBLE_EQ(s.purchases[12], 2.7);
        EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z1"), 0.12);
        EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z2"), 1);
        EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z3"), 1.0051);
    }
};

TEST_P(DuesScheduleTest, TheDocumentsAreSummedAndSettledToTheGroszAsTheProgramRounds) {
    ExpectTheDuesToTheGrosz();
}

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

// The firm with the desktop's kept sums: the calendar reads its sums per due day from them.
class KeptDuesTest : public DuesScheduleTest {
  protected:
    void SetUp() override {
        DuesScheduleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"pulsumw", "pulsumt", "pulsums", "pulsumz", "pulsumo", "pulznaki", "zams"});
    }
    // Each row's sum of the documents listed unpaid for its period, as the period's condition
    // selects them, each one's rest to pay as the program rounds it; 0 and unset when none.
    void PlainSums(const DuePeriods& p, bool purchases, double* sums, bool* set) {
        for (int row = 1; row <= 12; ++row) {
            QString cond;
            QVariantList params{QString("T")};
            QVariantList more;
            ASSERT_TRUE(p.Condition(row, {}, {}, &cond, &more));
            QString sql = "SELECT Wart, COALESCE(Zap, 0) FROM " + Tab(purchases ? "zakupy" : "faktury") +
                          " WHERE Anul <> ? AND Wart > COALESCE(Zap, 0)";
            if (!purchases) {
                sql += " AND Typ NOT IN (?, ?, ?)";
                params << QString("PRO") << QString("VWE") << QString("VRR");
            }
            TDataSet ds;
            ASSERT_TRUE(OpenQuery(ds, sql + cond, params + more)) << S(LastExecError);
            set[row] = false;
            double sum = 0;
            for (; !ds.Eof(); ds.Next()) {
                set[row] = true;
                sum += VariantRound2(ds.Field(0)) - VariantRound2(ds.Field(1));
            }
            sums[row] = RoundTo(2, sum);
        }
    }
    // The calendar's sums read on the connection of the tag, with the sums kept or not.
    void ExpectPlainSums(const DuePeriods& p, const char* after, int tag = 0, bool keeps = true) {
        SCOPED_TRACE(after);
        DueSums kept;
        ASSERT_TRUE(BuildDueSums(p, &kept, tag)) << S(LastExecError);
        EXPECT_EQ(Count("pulznaki", "ID = ?", {"#"}), keeps ? 1 : 0) << "the sums kept";
        DueSums plain;
        PlainSums(p, false, plain.sales, plain.salesSet);
        PlainSums(p, true, plain.purchases, plain.purchasesSet);
        for (int row = 1; row <= 12; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(kept.salesSet[row], plain.salesSet[row]);
            EXPECT_NEAR(kept.sales[row], plain.sales[row], 0.0001);
            EXPECT_EQ(kept.purchasesSet[row], plain.purchasesSet[row]);
            EXPECT_NEAR(kept.purchases[row], plain.purchases[row], 0.0001);
        }
    }
};

// The calendar's twelve sums read from the kept days equal the plain sums of each period after
// every kind of write, another station's among them, and the purchases it settles are settled.
TEST_P(KeptDuesTest, TheKeptSumsOfEveryPeriodEqualThePlainOnesAfterEachWrite) {
    AddClient("K1", "ABC");
    // Wednesday's week 15..21 January: a document in each period, and of no due day.
    const QList<std::pair<const char*, double>> days = {
        {"20240205", 11.11}, {"20240124", 22.22}, {"20240121", 3.33}, {"20240117", 44.44},
        {"20240115", 5.55},  {"20240110", 66.66}, {"20231220", 7.77}, {"", 8.88}};
    int n = 0;
    for (const auto& [day, value] : days) {
        AddSale({.id = QString("S%1").arg(++n), .nrR = QString::number(n), .wart = value, .tpl = day});
        AddPurchase({.id = QString("Z%1").arg(n), .nrR = QString::number(n), .wart = value * 2, .tpl = day});
    }
    const DuePeriods p = PeriodsAround(kWednesday);
    ExpectPlainSums(p, "the first reading");
    struct Write {
        const char* what;
        QString sql;
        QVariantList params;
    };
    const auto sale = "INSERT INTO " + Tab("faktury") +
                      " (ID, Typ, NrR, Wart, Zap, Tpl, Alias, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)";
    const auto purchase =
        "INSERT INTO " + Tab("zakupy") + " (ID, NrR, Wart, Zap, Tpl, Alias, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, 0)";
    const QString fak = Tab("faktury"), zak = Tab("zakupy");
    const QVariant none(QMetaType(QMetaType::QString));
    const QList<Write> writes = {
        {"a sale", sale, {"S9", "VAT", "9", 12.345, 0.0, "20240117", "ABC", "N"}},
        {"a payment in part", "UPDATE " + fak + " SET Zap = ? WHERE ID = ?", {10.0, "S4"}},
        {"a payment in full", "UPDATE " + fak + " SET Zap = Wart WHERE ID = ?", {"S2"}},
        {"a payment of no due day", "UPDATE " + fak + " SET Zap = ? WHERE ID = ?", {1.0, "S8"}},
        {"a cancellation", "UPDATE " + fak + " SET Anul = ? WHERE ID = ?", {"T", "S6"}},
        {"a correction", sale, {"S10", "KOR", "10", -5.0, 0.0, "20240117", "ABC", "N"}},
        {"a due day moved", "UPDATE " + fak + " SET Tpl = ? WHERE ID = ?", {"20240122", "S5"}},
        {"a draft", sale, {"S11", "VAT", "11", 99.0, 0.0, "20240116", "ABC", "T"}},
        {"the draft saved", "UPDATE " + fak + " SET Anul = ? WHERE ID = ?", {"N", "S11"}},
        {"a pro-forma", sale, {"S12", "PRO", "12", 70.0, 0.0, "20240117", "ABC", "N"}},
        {"a purchase of no paid amount", purchase, {"Z9", "9", 30.0, QVariant(QMetaType(QMetaType::Double)), "20240118", "ABC", "N"}},
        {"a purchase paid within a grosz", purchase, {"Z10", "10", 40.0, 39.996, "20240119", "ABC", "N"}},
        {"one of no due day paid within a grosz", "UPDATE " + zak + " SET Zap = ? WHERE ID = ?", {17.757, "Z8"}},
        {"a sale of no due day", sale, {"S14", "VAT", "14", 6.0, 0.0, none, "ABC", "N"}},
        {"a purchase of no due day paid within a grosz", purchase, {"Z11", "11", 9.0, 8.999, none, "ABC", "N"}},
        {"a purchase deleted", "DELETE FROM " + zak + " WHERE ID = ?", {"Z3"}},
    };
    for (const Write& w : writes) {
        ASSERT_EQ(ExecSql(w.sql, w.params), 1) << w.what << ": " << S(LastExecError);
        ExpectPlainSums(p, w.what);
    }
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z9"), 0);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z10"), 40);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z8"), 17.76);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z11"), 9);
    // Another station pays and sells; this one's calendar counts its writes.
    QString error;
    ASSERT_TRUE(DM1->OpenSecond(db_->Settings(), &error)) << S(error);
    ASSERT_EQ(ExecSql("UPDATE " + fak + " SET Zap = ? WHERE ID = ?", {20.0, "S1"}, 2), 1) << S(LastExecError);
    ASSERT_EQ(ExecSql(sale, {"S13", "VAT", "13", 5.5, 0.0, "20240108", "ABC", "N"}, 2), 1) << S(LastExecError);
    DM1->CloseSecond();
    ExpectPlainSums(p, "another station's writes");
}

TEST_P(KeptDuesTest, TheKeptSumsAreSummedAndSettledToTheGroszAsTheProgramRounds) {
    ExpectTheDuesToTheGrosz();
    EXPECT_EQ(Count("pulznaki", "ID = ?", {"#"}), 1) << "the sums kept";
}

// The calendar whose read of the kept days to settle fails past its first rows (interrupted at
// every step of its rows) fails and settles no purchase, where it settled those of the days read
// so far and answered success.
TEST_P(KeptDuesTest, AReadOfTheDaysToSettleFailingPastItsFirstRowsSettlesNothing) {
    if (engine() != test::Engine::SQLite) GTEST_SKIP() << "SQLite's progress handler interrupts the read";
    AddClient("K1", "ABC");
    DueSums s;
    ASSERT_TRUE(BuildDueSums(PeriodsAround(kWednesday), &s)) << S(LastExecError);
    // Purchases paid within a grosz on three due days, written after the sums were kept.
    int n = 0;
    for (const char* day : {"20240110", "20240117", "20240124"})
        AddPurchase({.id = QString("Z%1").arg(++n), .nrR = QString::number(n), .wart = 10, .zap = 9.999, .tpl = day});
    ASSERT_TRUE(UpdateDesktopSums()) << S(LastExecError);
    const QStringList before = test::TableSnapshot({"zakupy"});
    int hits = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        bool ok = false, hit = false;
        {
            test::TReadInterruption stop("SELECT ID FROM " + Tab("pulsumz") + " WHERE NU", step);
            ok = BuildDueSums(PeriodsAround(kWednesday), &s);
            hit = stop.Hit();
        }
        if (!hit) break;
        ++hits;
        EXPECT_FALSE(ok);
        ASSERT_EQ(test::TableSnapshot({"zakupy"}), before);
    }
    EXPECT_GT(hits, 1);
    for (const char* id : {"Z1", "Z2", "Z3"}) EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", id), 10) << id;
}

// A server user that may not make triggers keeps no sums: the calendar sums the documents and
// settles the purchases as they stand.
TEST_P(KeptDuesTest, AUserWithoutTheTriggerRightSumsTheDocuments) {
    if (engine() != test::Engine::MySql) GTEST_SKIP() << "a server's user rights";
    const ConnectionSettings limited = test::UserWithoutTriggerRight(db_->Settings());
    if (HasFailure()) return;
    AddClient("K1", "ABC");
    AddSale({.id = "S1", .nrR = "1", .wart = 100, .zap = 30, .tpl = "20240117"});
    AddSale({.id = "S2", .nrR = "2", .wart = 40, .tpl = "20240105"});
    AddPurchase({.id = "Z1", .nrR = "1", .wart = 25, .zap = 24.999, .tpl = "20240123"});
    AddPurchase({.id = "Z2", .nrR = "2", .wart = 60, .tpl = "20240118"});
    ASSERT_TRUE(DM1->OpenSecond(limited)) << S(LastExecError);
    ExpectPlainSums(PeriodsAround(kWednesday), "the limited user's reading", 2, false);
    DM1->CloseSecond();
    test::DropUserWithoutTriggerRight();
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z1"), 25);
}

INSTANTIATE_TEST_SUITE_P(Engines, DuesScheduleTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, KeptDuesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
