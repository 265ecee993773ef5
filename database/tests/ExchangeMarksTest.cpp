// The exchanges' own change marks and their stored read marks, on every engine.
#include <gtest/gtest.h>

#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/tests/TestDb.h"
#include "database/Schema.h"

namespace trovela {
namespace {

class ExchangeMarksTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        test::CreateFirmTestTables({"klienci", "wymznaki"});
    }
    QString Marks(const QString& id) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Akt, AktS, AktR, AktK FROM " + Tab("klienci") + " WHERE ID = ?", {id}));
        if (ds.Eof()) return "none";
        return ds.Str("Akt") + ds.Str("AktS") + ds.Str("AktR") + ds.Str("AktK");
    }
};

TEST_P(ExchangeMarksTest, AChangeCarriedByOneExchangeIsStillCarriedByTheOthers) {
    // A new row has only the user's mark; a row being edited keeps its own.
    ASSERT_EQ(InsertRow("klienci", {{"ID", "k1"}, {"Alias", "A"}}), 1);
    ASSERT_EQ(InsertRow("klienci", {{"ID", "k2"}, {"Alias", "B"}, {"Akt", "$"}}), 1);
    ASSERT_EQ(InsertRow("klienci", {{"ID", "k3"}, {"Alias", "C"}, {"Akt", "N"}}), 1);
    EXPECT_EQ(Marks("k1"), "TNNN");

    // The shop spreads the marks and carries k1: replication and the synchronisation still see it.
    ASSERT_TRUE(SpreadChangeMarks("klienci"));
    EXPECT_EQ(Marks("k1"), "NTTT");
    EXPECT_EQ(Marks("k2"), "$NNN");
    EXPECT_EQ(Marks("k3"), "NNNN");
    ASSERT_EQ(UpdateRowById("klienci", {{ExchangeMarkColumn(ExchangeKind::Shop), "N"}}, "k1"), 1);
    auto pending = [](ExchangeKind k) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE " + PendingForExchange(k)).toInt();
    };
    EXPECT_EQ(pending(ExchangeKind::Shop), 0);
    EXPECT_EQ(pending(ExchangeKind::Replication), 1);
    EXPECT_EQ(pending(ExchangeKind::Sync), 1);

    // A later user's change is pending for all three before anyone spreads it.
    ASSERT_EQ(UpdateRowById("klienci", {{"Akt", "T"}}, "k3"), 1);
    EXPECT_EQ(pending(ExchangeKind::Shop), 1);

    // A row replication writes from the central server goes on to the shop and the mobiles.
    ASSERT_EQ(UpdateRowById("klienci", MarksOfReceivedRow(ExchangeKind::Replication), "k3"), 1);
    EXPECT_EQ(Marks("k3"), "NTNT");
}

TEST_P(ExchangeMarksTest, ReadMarksAreKeptPerPeerAndTable) {
    ExchangeMark m{7, "x"};
    ASSERT_TRUE(ReadExchangeMark("R", "klienci", &m));
    EXPECT_EQ(m, (ExchangeMark{0, ""}));
    ASSERT_TRUE(WriteExchangeMark("R", "klienci", {12, "k'9"}));
    ASSERT_TRUE(WriteExchangeMark("R", "Towary", {3, "t1"}));
    ASSERT_TRUE(WriteExchangeMark("S", "klienci", {40, ""}));
    ASSERT_TRUE(WriteExchangeMark("R", "klienci", {12, "k'9"}));  // the same values again
    ASSERT_TRUE(WriteExchangeMark("R", "klienci", {13, "a"}));
    ASSERT_TRUE(ReadExchangeMark("R", "klienci", &m));
    EXPECT_EQ(m, (ExchangeMark{13, "a"}));
    ASSERT_TRUE(ReadExchangeMark("R", "towary", &m));
    EXPECT_EQ(m, (ExchangeMark{3, "t1"}));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("wymznaki")).toInt(), 3);

    ASSERT_TRUE(ClearExchangeMarks("R", "klienci"));
    ASSERT_TRUE(ReadExchangeMark("R", "klienci", &m));
    EXPECT_EQ(m, (ExchangeMark{0, ""}));
    ASSERT_TRUE(ClearExchangeMarks("R"));
    ASSERT_TRUE(ReadExchangeMark("S", "klienci", &m));
    EXPECT_EQ(m, (ExchangeMark{40, ""}));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("wymznaki")).toInt(), 1);
}

TEST(ExchangedTablesTest, AreIndexedOnWersAndKey) {
    for (const QString& name : ExchangedTableNames()) {
        const TableDef* t = FindTable(name);
        ASSERT_TRUE(t) << name.toStdString();
        bool found = false;
        for (const IndexDef& i : t->indexes)
            if (i.columns.size() == 2 && i.columns[0].compare("Wers", Qt::CaseInsensitive) == 0 &&
                i.columns[1].compare(t->key, Qt::CaseInsensitive) == 0)
                found = true;
        EXPECT_TRUE(found) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ExchangeMarksTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
