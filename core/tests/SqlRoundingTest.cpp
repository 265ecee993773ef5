// The rounding written into statements gives on every engine what the program's RoundTo gives,
// at the halves that binary doubles miss by a hair.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/SqlRounding.h"
#include "core/Values.h"
#include "core/tests/TestDb.h"

namespace trovela {
namespace {

using test::EngineTest;

std::string S(const QString& s) { return s.toStdString(); }

class SqlRoundingTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"spec"});
    }
};

TEST_P(SqlRoundingTest, EveryEngineRoundsAsTheProgramDoes) {
    // Prices and quantities of the lines; halves a binary double holds a little below or above.
    const double prices[] = {1.005, 2.675, 1.115, 0.125, 0.0049999, 100.4999999, 1e-7, 0, 12345.6785,
                             8.345, 0.285, 1.0000005, 99.995, 4.3215, 3.99995, 0.615};
    const double quantities[] = {1, 3, 0.5, 1.005, 0.333, 2.5, 0.0005, 7.1235};
    int n = 0;
    for (double price : prices)
        for (double sign : {1.0, -1.0}) {
            const double il = quantities[n % int(std::size(quantities))];
            ASSERT_EQ(InsertRow("spec", {{"ID", QString("L%1").arg(++n)}, {"CN", sign * price}, {"il", il}}), 1)
                << S(LastExecError);
        }
    // A line without a price or a quantity counts as 0.
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("L%1").arg(++n)}}), 1) << S(LastExecError);
    const SqlDialect d = DM1->Dialect();
    for (int decimals : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(decimals);
        const double scale = decimals == 0 ? 1 : std::pow(10.0, decimals);
        // The line's amount as the registers work it: the price to the decimals, times the
        // quantity to three, to the grosz.
        const QString amount = LineAmountGroszeSql("CN", "il", decimals, d);
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT CN, il, " + RoundedSql("CN", decimals, d) + ", " +
                                      RoundedUnitsSql("CN", decimals, d) + ", " + amount + " FROM " + Tab("spec")))
            << S(LastExecError);
        int rows = 0;
        for (; !ds.Eof(); ds.Next(), ++rows) {
            const double cn = ds.Field(0).toDouble(), il = ds.Field(1).toDouble();
            SCOPED_TRACE(cn);
            EXPECT_EQ(ds.Field(2).toDouble(), RoundTo(decimals, cn));
            EXPECT_EQ(ds.Field(3).toLongLong(), std::llround(RoundTo(decimals, cn) * scale));
            EXPECT_EQ(ds.Field(4).toLongLong(),
                      std::llround(RoundTo(2, RoundTo(decimals, cn) * RoundTo(3, il)) * 100.0));
        }
        EXPECT_EQ(rows, n);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlRoundingTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
