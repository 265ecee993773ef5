// The central schema on a real server: every stored version reaches the last step with the same
// tables, columns and indexes, a step that fails keeps its number unstored and runs again, and the
// steps that used to drop data keep it.
#include <gtest/gtest.h>

#include "exchange/replication/CentralSchema.h"
#include "exchange/replication/tests/ReplicaFixture.h"

namespace trovela {
namespace {

using test::CentralAccount;

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// which has to be the test itself. Without a server the test fails under CI and is skipped
// elsewhere.
#define NEED_SERVER(acc)                                             \
    if (!(acc).Ok()) {                                               \
        if (test::UnderCi()) FAIL() << (acc).Reason().toStdString(); \
        GTEST_SKIP() << (acc).Reason().toStdString();                \
    }

// Every column and index of the account's database.
QString ShapeText(CentralAccount& a) {
    // The server cuts a GROUP_CONCAT at a set length. With a short limit two different schemas
    // could give the same cut text and compare as equal.
    a.Admin("SET SESSION group_concat_max_len = 1000000");
    // Both lists are sorted, so equal schemas give equal texts. A column reads "zams.IDk
    // varchar(50)"; an index has one line for each of its columns, as "spec.rwkspec.Wers", in the
    // order they have in the index.
    return a.AdminValue("SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, '.', COLUMN_NAME, ' ', COLUMN_TYPE) "
                        "ORDER BY TABLE_NAME, COLUMN_NAME SEPARATOR '\\n') FROM "
                        "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()")
               .toString() +
           "\n" +
           a.AdminValue("SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, '.', INDEX_NAME, '.', COLUMN_NAME) "
                        "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX SEPARATOR '\\n') FROM "
                        "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()")
               .toString();
}

// Runs the upgrade over a connection of its own and returns the version reached, or -1 with the
// error when the connection cannot be opened.
int Upgrade(CentralAccount& a, int from, QString* error, int upTo = CentralSchemaLastVersion) {
    CentralConnection c;
    if (!c.Open(a.Target())) {
        *error = c.LastError;
        return -1;
    }
    return UpgradeCentralSchema(c, from, a.Account(), error, upTo);
}

// One database taken from 0 to the last step in a single go gives the expected shape; a fresh one
// for each version in between must end with the same text.
TEST(CentralSchema, EveryStoredVersionReachesTheLastStepWithTheSameTables) {
    CentralAccount direct;
    NEED_SERVER(direct);
    ASSERT_TRUE(direct.SetUpBase(0));
    QString error;
    ASSERT_EQ(Upgrade(direct, 0, &error), CentralSchemaLastVersion) << error.toStdString();
    EXPECT_EQ(direct.AdminValue("SELECT COUNT(*) FROM firmy WHERE wersbaza <> " + QString::number(CentralSchemaLastVersion)).toInt(), 0);
    const QString expected = ShapeText(direct);
    for (const char* part : {"zams.IDk varchar(50)", "spec.rwkspec.Wers", "wympotw.ID",
                             "klienci.ks varchar(250)", "dok.N0 double", "plmc.Nazw varchar(150)"})
        EXPECT_TRUE(expected.contains(part)) << part;
    EXPECT_FALSE(expected.contains("zams.IDodb"));

    // A database left at each version by the program of that version (the gaps too).
    for (int v = 1; v < CentralSchemaLastVersion; ++v) {
        SCOPED_TRACE(v);
        CentralAccount a;
        ASSERT_TRUE(a.SetUpBase(0));
        // Less than v is allowed because some numbers have no step: an upgrade up to 19 ends at
        // 18. The next line then stores v itself, so a version in a gap is tried as a starting
        // point too.
        ASSERT_LE(Upgrade(a, 0, &error, v), v) << error.toStdString();
        ASSERT_TRUE(a.Admin(QString("UPDATE firmy SET wersbaza = %1").arg(v)));
        EXPECT_EQ(Upgrade(a, v, &error), CentralSchemaLastVersion) << error.toStdString();
        EXPECT_EQ(ShapeText(a), expected);
    }
}

TEST(CentralSchema, AStepThatFailsKeepsItsNumberUnstoredAndRunsAgain) {
    CentralAccount a;
    NEED_SERVER(a);
    ASSERT_TRUE(a.SetUpBase(0));
    QString error;
    // The 60th statement of the upgrade is refused: its step (a few steps in) stays unstored.
    CentralConnection::SetStatementHook([](int k) { return k == 60; });
    const int reached = Upgrade(a, 0, &error);
    // The hook is static and would also hit the second upgrade below and later tests, so it is
    // removed before anything is checked.
    CentralConnection::SetStatementHook({});
    EXPECT_FALSE(error.isEmpty());
    EXPECT_GT(reached, 2);
    EXPECT_LT(reached, CentralSchemaLastVersion);
    // The stored version must equal the returned one: the second upgrade starts from it and so
    // repeats the step that failed.
    EXPECT_EQ(a.AdminValue("SELECT wersbaza FROM firmy").toInt(), reached);
    EXPECT_EQ(Upgrade(a, reached, &error), CentralSchemaLastVersion) << error.toStdString();
}

// Stops the upgrade at chosen versions to insert rows while the old columns still exist, then
// checks that the values arrive in the columns that follow them.
TEST(CentralSchema, StepsThatUsedToDropDataKeepIt) {
    CentralAccount a;
    NEED_SERVER(a);
    ASSERT_TRUE(a.SetUpBase(0));
    // Added by hand before the first step, so that the upgrade meets a klienci table that already
    // has these columns.
    ASSERT_TRUE(a.Admin("ALTER TABLE klienci ADD `Keys` varchar(100) NULL, ADD `Limit` double NULL"));
    QString error;
    ASSERT_EQ(Upgrade(a, 0, &error, 19), 18) << error.toStdString();
    // IDodb is still there at version 18 and gone at the last one; its value K1 must be found in
    // IDk at the end.
    ASSERT_TRUE(a.Admin("INSERT INTO zams (ID, IDodb) VALUES ('Z1', 'K1')"));
    ASSERT_EQ(Upgrade(a, 18, &error, 27), 27) << error.toStdString();
    ASSERT_TRUE(a.Admin("INSERT INTO platn (ID, KodP) VALUES ('P1', '00-950')"));
    ASSERT_TRUE(a.Admin("INSERT INTO klienci (ID, Alias, `Keys`, `Limit`) VALUES ('K1', 'A', 'k1;k2', 500)"));
    // The dates are counted from today because the step that closes old messages works from the
    // current date; fixed dates would give another result on another day. The two rows lie on
    // either side of its limit.
    ASSERT_TRUE(a.Admin("INSERT INTO kom (ID, Ro, DatO, Wers) VALUES ('M4', '', '" +
                        QDate::currentDate().addDays(-4).toString("yyyyMMdd") + "', 0), ('M5', '', '" +
                        QDate::currentDate().addDays(-5).toString("yyyyMMdd") + "', 0)"));
    ASSERT_EQ(Upgrade(a, 27, &error), CentralSchemaLastVersion) << error.toStdString();
    EXPECT_EQ(a.AdminValue("SELECT IDk FROM zams WHERE ID = 'Z1'").toString(), "K1");
    EXPECT_EQ(a.AdminValue("SELECT Kodp FROM platn WHERE ID = 'P1'").toString(), "00-950");
    EXPECT_EQ(a.AdminValue("SELECT Ks FROM klienci WHERE ID = 'K1'").toString(), "k1;k2");
    EXPECT_EQ(a.AdminValue("SELECT `Limit` FROM klienci WHERE ID = 'K1'").toDouble(), 500.0);
    // Old messages: four days back stays unread, five days back is closed.
    EXPECT_EQ(a.AdminValue("SELECT Ro FROM kom WHERE ID = 'M4'").toString(), "");
    EXPECT_EQ(a.AdminValue("SELECT Ro FROM kom WHERE ID = 'M5'").toString(), "T");
}

TEST(CentralSchema, NothingRunsAtTheLastVersionAndVersion18StartsAtStep20) {
    CentralAccount a;
    NEED_SERVER(a);
    ASSERT_TRUE(a.SetUpBase(CentralSchemaLastVersion));
    int statements = 0;
    // Returning false lets each statement through, so the hook only counts. Neither connecting nor
    // the upgrade may send a counted statement when the version is already the last.
    CentralConnection::SetStatementHook([&statements](int) {
        ++statements;
        return false;
    });
    QString error;
    EXPECT_EQ(Upgrade(a, CentralSchemaLastVersion, &error), CentralSchemaLastVersion);
    CentralConnection::SetStatementHook({});
    EXPECT_EQ(statements, 0);

    QStringList first;
    // Looks at the list of steps without a server. The loop ends at the first step above 18, which
    // must be 20, as there is no step 19.
    for (const CentralSchemaStep& s : CentralSchemaSteps("x", QDate::currentDate()))
        if (s.version > 18) {
            EXPECT_EQ(s.version, 20);
            break;
        }
}

}  // namespace
}  // namespace trovela
