// The test kit's tables: a case that asks for a set of tables the program's first case made gets
// them as they were made, whatever that case wrote in its own.
#include <gtest/gtest.h>

#include <QMap>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/tests/TestDb.h"

namespace trovela {
namespace {

using test::Engine;

// Every table of the open database with its number of rows.
QMap<QString, qint64> TablesAndRows() {
    QString list;
    switch (DM1->Dialect()) {
        case SqlDialect::MySql:
            list = "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()";
            break;
        case SqlDialect::Firebird:
            list = "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                   "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL";
            break;
        default: list = "SELECT name FROM sqlite_master WHERE type = 'table'"; break;
    }
    QStringList names;
    TDataSet ds;
    EXPECT_TRUE(OpenQuery(ds, list)) << LastExecError.toStdString();
    for (; !ds.Eof(); ds.Next()) names << ds.Field(0).toString();
    QMap<QString, qint64> out;
    for (const QString& name : names) {
        EXPECT_TRUE(IsSafeIdentifier(name, 64)) << name.toStdString();
        out[name] = QueryValue("SELECT COUNT(*) FROM " + name).toLongLong();
    }
    return out;
}

QMap<Engine, QMap<QString, qint64>>& AsMade() {
    static QMap<Engine, QMap<QString, qint64>> made;
    return made;
}

class TestKitTables : public test::EngineTest {};

// The two cases run in this order: the first makes the tables and writes in them (rows of its
// own, the rows the search indexes' and the list counts' triggers add), the second gets them.
TEST_P(TestKitTables, ACaseWritesInTheTablesItAskedFor) {
    test::CreateFirmTestTables({"towary", "klienci"});
    ASSERT_FALSE(HasFatalFailure());
    AsMade()[engine()] = TablesAndRows();
    ASSERT_EQ(InsertRow("towary", {{"ID", "T1"}, {"Kod", "A1"}, {"Nazw", "Gwoździe"}, {"Mag", "1"},
                                   {"Anul", "N"}, {"Wers", 0}}),
              1)
        << LastExecError.toStdString();
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K1"}, {"Alias", "ABC"}, {"Nazw", "Firma ABC"},
                                    {"Anul", "N"}, {"Wers", 0}}),
              1)
        << LastExecError.toStdString();
    EXPECT_NE(TablesAndRows(), AsMade()[engine()]);
}

TEST_P(TestKitTables, TheNextCaseAskingForThemGetsThemAsTheyWereMade) {
    ASSERT_TRUE(AsMade().contains(engine())) << "the writing case runs first";
    test::CreateFirmTestTables({"towary", "klienci"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(TablesAndRows(), AsMade()[engine()]);
    // And the tables take the same rows again.
    EXPECT_EQ(InsertRow("towary", {{"ID", "T1"}, {"Kod", "A1"}, {"Nazw", "Gwoździe"}, {"Mag", "1"},
                                   {"Anul", "N"}, {"Wers", 0}}),
              1)
        << LastExecError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, TestKitTables, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
