// The test kit's tables: a case that asks for a set of tables the program's first case made gets
// them as they were made, whatever that case wrote in its own.
#include <gtest/gtest.h>

#include <QMap>
#include <memory>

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

// What a fixture makes by its own statements: a table and its rows, in the test's database on the
// main connection, and in a database of its own on the second one while the main connection is
// open on the test's. The first case makes them and writes more in them, the second gets them as
// made.
class TestKitOwnTables : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        second_ = std::make_unique<test::FreshDatabase>(engine());
        ASSERT_TRUE(second_->Ok()) << second_->Reason().toStdString();
        QString error;
        ASSERT_TRUE(dm_->OpenSecond(second_->Settings(), &error)) << error.toStdString();
        for (int tag : {0, 2}) {
            test::CreateTestTables(tag == 0 ? *db_ : *second_, tag, "the kit's own table",
                                   [tag] { MakeTable(tag); });
            ASSERT_FALSE(HasFatalFailure()) << tag;
        }
    }
    void TearDown() override {
        if (dm_) dm_->CloseSecond();
        second_.reset();
        EngineTest::TearDown();
    }
    static void MakeTable(int tag) {
        ASSERT_EQ(ExecSql("CREATE TABLE kit_own (ID VARCHAR(10) NOT NULL PRIMARY KEY, Nazw "
                          "VARCHAR(40))",
                          {}, tag),
                  1)
            << LastExecError.toStdString();
        for (const char* id : {"A", "B", "C"})
            ASSERT_EQ(ExecSql("INSERT INTO kit_own (ID, Nazw) VALUES (?, ?)",
                              {id, QString("wiersz ") + id}, tag),
                      1)
                << LastExecError.toStdString();
    }
    static QStringList Rows(int tag) {
        QStringList out;
        TDataSet ds(tag);
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, Nazw FROM kit_own ORDER BY ID"))
            << LastExecError.toStdString();
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID") + "=" + ds.Str("Nazw");
        return out;
    }
    std::unique_ptr<test::FreshDatabase> second_;
};

const QStringList kAsMade = {"A=wiersz A", "B=wiersz B", "C=wiersz C"};

// The two cases run in this order.
TEST_P(TestKitOwnTables, ACaseChangesTheRowsItsFixtureMade) {
    for (int tag : {0, 2}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(Rows(tag), kAsMade);
        ASSERT_EQ(ExecSql("DELETE FROM kit_own WHERE ID = ?", {"B"}, tag), 1);
        ASSERT_EQ(ExecSql("INSERT INTO kit_own (ID, Nazw) VALUES (?, ?)", {"D", "nowy"}, tag), 1);
        ASSERT_EQ(ExecSql("UPDATE kit_own SET Nazw = ? WHERE ID = ?", {"zmieniony", "A"}, tag), 1);
        EXPECT_EQ(Rows(tag), QStringList({"A=zmieniony", "C=wiersz C", "D=nowy"}));
    }
}

TEST_P(TestKitOwnTables, TheNextCaseGetsTheRowsAsMadeOnEitherConnection) {
    for (int tag : {0, 2}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(Rows(tag), kAsMade);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TestKitOwnTables, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
