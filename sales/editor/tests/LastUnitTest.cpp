// The last unit on stock seen from two workstations, each with its own connection, where the
// settings forbid selling below stock: both line editors read the same stock, and the posting of
// the line itself decides under the card's lock: exactly one station sells the unit, the other
// is refused with the reason and writes nothing. Where the settings allow it, both sell.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <iostream>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StockWithin.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/editor/LineRules.h"
#include "sales/editor/SalesDraft.h"

namespace trovela {
namespace {

using test::S;

class LastUnitTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        test::TestUi().Reset();
        WarehouseEnabled = "T";
        test::SetSetting("UJ", "T");
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.A")},
                                       {"Kod", QString("A")},
                                       {"Mag", QString("1")},
                                       {"Nazw", QString("Towar A")},
                                       {"TU", QString("T")},
                                       {"BO", 1.0},
                                       {"PZ", 0.0},
                                       {"RO", 0.0},
                                       {"STAN", 1.0},
                                       {"Akt", QString("N")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    void TearDown() override {
        DM1 = dm_.get();
        if (second_) second_->Close();
        second_.reset();
        if (dm_) dm_->CloseSecond();
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    double Stan() {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE ID = ?", {"T.A"}).toDouble();
    }
    qint64 Lines() { return QueryValue("SELECT COUNT(*) FROM " + Tab("spec")).toLongLong(); }
    static TSalesLine Line(double il) {
        TSalesLine l;
        l.Kod = "A";
        l.Nazw = "Towar A";
        l.il = il;
        l.CN = 10;
        l.CB = 12.3;
        l.Vat = 23;
        l.NVat = "23%";
        l.TU = "T";
        l.Mag = "1";
        return l;
    }
    // What the line editor checks against the stock it read when it opened.
    static bool EditorAccepts(double stock, double il) {
        TLineToSave l;
        l.docKind = "VAT";
        l.code = "A";
        l.name = "Towar A";
        l.unit = "szt";
        l.vatLabel = "23%";
        l.quantity = il;
        l.price = 10;
        l.stockLevel = stock;
        l.goodsKind = true;
        TLineCheckSettings s;
        s.noNegativeStock = true;
        return !CheckLine(l, s, true).Failed();
    }
    // The second workstation: a data module of its own on the same database, the one the
    // session's routines use while it works.
    void OpenSecondStation() {
        second_ = std::make_unique<TDM1>();
        QString error;
        ASSERT_TRUE(second_->Open(db_->Settings(), &error)) << S(error);
        DM1 = dm_.get();
    }
    template <class F>
    auto AtSecondStation(F f) {
        DM1 = second_.get();
        auto r = f();
        DM1 = dm_.get();
        return r;
    }
    std::unique_ptr<TDM1> second_;
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(LastUnitTest, TwoStationsSellingTheLastUnitOneAfterTheOtherOnlyOneGetsIt) {
    OpenSecondStation();
    if (HasFatalFailure()) return;
    // Both line editors read a stock of 1 and accept a line of 1.
    ASSERT_TRUE(EditorAccepts(Stan(), 1));
    ASSERT_TRUE(EditorAccepts(Stan(), 1));
    TSalesDraft one, two;
    one.Begin("F1", "VAT", false);
    two.Begin("F2", "VAT", false);
    TSalesLine l2 = Line(1);
    ASSERT_TRUE(AtSecondStation([&] { return two.AddLine(l2); })) << S(LastExecError);
    TSalesLine l1 = Line(1);
    EXPECT_FALSE(one.AddLine(l1));
    EXPECT_EQ(S(LastExecError), S("Brak takiej ilości towaru na magazynie (A, stan 0)"));
    EXPECT_DOUBLE_EQ(Stan(), 0);
    EXPECT_EQ(Lines(), 1);
    EXPECT_EQ(QueryValue("SELECT IDf FROM " + Tab("spec")).toString(), "F2");
    // A fraction of a unit left is sold as far as it goes, not beyond.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = 0.5"), 1);
    TSalesLine part = Line(0.5);
    EXPECT_TRUE(one.AddLine(part)) << S(LastExecError);
    TSalesLine more = Line(0.001);
    EXPECT_FALSE(AtSecondStation([&] { return two.AddLine(more); }));
    EXPECT_DOUBLE_EQ(Stan(), 0);
    EXPECT_EQ(Lines(), 2);
}

// A second station committing inside the first one's open transaction: on a server only (an
// SQLite file takes one writer at a time from the start of its transaction, the other waits).
class LastUnitInsideTest : public LastUnitTest {};

TEST_P(LastUnitInsideTest, ASaleInsideTheOtherStationsOpenSaveIsRefusedByThePosting) {
    // The second station posts the last unit while the first one's transaction is open and has
    // read the card (what its editor showed).
    QString error;
    ASSERT_TRUE(dm_->OpenSecond(db_->Settings(), &error)) << S(error);
    TSalesDraft one;
    one.Begin("F1", "VAT", false);
    bool sold = false;
    {
        Transaction tx(0);
        ASSERT_TRUE(tx.Started()) << S(LastExecError);
        ASSERT_DOUBLE_EQ(Stan(), 1);
        const StockPosting other =
            PostStockMovementWithinStock("1", "A", 1, -1, "VAT", 2);
        ASSERT_TRUE(other.Posted()) << S(other.Text);
        TSalesLine l1 = Line(1);
        sold = one.AddLine(l1);
        if (sold) sold = tx.Commit();
        EXPECT_FALSE(LastExecError.isEmpty());
    }
    EXPECT_FALSE(sold) << "both stations sold the last unit";
    EXPECT_DOUBLE_EQ(Stan(), 0);
    EXPECT_EQ(Lines(), 0);
}

TEST_P(LastUnitTest, AChangedLineMayTakeWhatItHadPlusTheStockNotMore) {
    TSalesDraft one;
    one.Begin("F1", "VAT", false);
    TSalesLine l = Line(1);
    ASSERT_TRUE(one.AddLine(l)) << S(LastExecError);
    ASSERT_DOUBLE_EQ(Stan(), 0);
    l.il = 2;
    EXPECT_FALSE(one.ChangeLine(l));
    EXPECT_EQ(S(LastExecError), S("Brak takiej ilości towaru na magazynie (A, stan 1)"));
    EXPECT_DOUBLE_EQ(Stan(), 0);
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT il FROM " + Tab("spec") + " WHERE ID = ?", {l.ID}).toDouble(), 1);
    l.il = 1;
    EXPECT_TRUE(one.ChangeLine(l)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan(), 0);
    // A card below zero (sold while the settings allowed it) never stops a new price of a line
    // that takes no more than it held.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = -3"), 1);
    l.CN = 9;
    EXPECT_TRUE(one.ChangeLine(l)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan(), -3);
    l.il = 2;
    EXPECT_FALSE(one.ChangeLine(l));
    EXPECT_DOUBLE_EQ(Stan(), -3);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = 0"), 1);
    // Giving back is never refused.
    ASSERT_TRUE(one.DeleteLine(l.ID)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan(), 1);
}

TEST_P(LastUnitTest, WhereTheSettingsAllowItBothStationsSellBelowStock) {
    test::SetSetting("UJ", "N");
    OpenSecondStation();
    if (HasFatalFailure()) return;
    TSalesDraft one, two;
    one.Begin("F1", "VAT", false);
    two.Begin("F2", "VAT", false);
    TSalesLine l2 = Line(1), l1 = Line(1);
    ASSERT_TRUE(AtSecondStation([&] { return two.AddLine(l2); })) << S(LastExecError);
    ASSERT_TRUE(one.AddLine(l1)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan(), -1);
    // A firm that keeps no stock posts none.
    WarehouseEnabled = "N";
    test::SetSetting("UJ", "T");
    TSalesLine l3 = Line(5);
    EXPECT_TRUE(one.AddLine(l3)) << S(LastExecError);
}

INSTANTIATE_TEST_SUITE_P(Engines, LastUnitTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Servers, LastUnitInsideTest,
                         ::testing::Values(test::Engine::MySql, test::Engine::Firebird),
                         test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

// Run as a child process: one workstation adding a line of 1 of A at the agreed moment. Exit code
// 0 sold, 3 refused for want of stock.
TEST(LastUnitStations, DISABLED_Station) {
    const ConnectionSettings s = test::StationConnection();
    const QString name = qEnvironmentVariable("TROVELA_WORKER_NAME");
    const qint64 start = qEnvironmentVariable("TROVELA_WORKER_START").toLongLong();
    ASSERT_FALSE(s.database.isEmpty());
    TDM1 dm;
    QString error;
    ASSERT_TRUE(dm.Open(s, &error)) << S(error);
    DM1 = &dm;
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    AppClosing = "N";
    test::ResetKontrolSession();
    WarehouseEnabled = "T";
    test::SetSetting("UJ", "T");
    TFkontrol k;
    Fkontrol = &k;
    TSalesDraft draft;
    draft.Begin("F" + name, "VAT", false);
    TSalesLine l;
    l.Kod = "A";
    l.Nazw = "Towar A";
    l.il = 1;
    l.CN = 10;
    l.CB = 12.3;
    l.Vat = 23;
    l.NVat = "23%";
    l.TU = "T";
    l.Mag = "1";
    while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
    const bool sold = draft.AddLine(l);
    const QString why = LastExecError;
    Fkontrol = nullptr;
    DM1 = nullptr;
    std::cout << "[ station ] " << (sold ? std::string("sold") : S(why)) << std::endl;
    if (!sold) std::exit(3);
}

class LastUnitStationsTest : public LastUnitTest {};

TEST_P(LastUnitStationsTest, FourStationsSellingTheLastUnitAtOnceOnlyOneGetsIt) {
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 3000;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = test::StationEnvironment(db_->Settings());
        env.insert("TROVELA_WORKER_NAME", QString::number(i));
        env.insert("TROVELA_WORKER_START", QString::number(start));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests",
                  "--gtest_filter=LastUnitStations.DISABLED_Station"});
        stations.push_back(std::move(p));
    }
    int sold = 0;
    for (auto& p : stations) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QByteArray out = p->readAll();
        EXPECT_TRUE(p->exitCode() == 0 || p->exitCode() == 3) << out.right(2000).constData();
        // On a server the loser waits for the row and is told why; an SQLite file may refuse
        // it the write itself (a busy database) before it reads the row.
        if (p->exitCode() == 0) {
            ++sold;
        } else if (GetParam() == test::Engine::MySql) {
            EXPECT_TRUE(out.contains("Brak takiej ilości towaru na magazynie"))
                << out.right(2000).constData();
        }
    }
    EXPECT_EQ(sold, 1);
    EXPECT_DOUBLE_EQ(Stan(), 0);
    EXPECT_EQ(Lines(), 1);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, LastUnitStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
