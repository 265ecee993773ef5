// Workstations in processes of their own doing at the same moment what only one of them may: a
// new customer order or supplier order saved under one typed number, and the lines of one
// customer order deleted and changed by several stations (their reservations given back once).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "orders/OrderRecord.h"
#include "orders/SupplierOrderRecord.h"
#include "orders/tests/OrdersFixture.h"

namespace trovela::test {
namespace {

QString Year() { return QDate::currentDate().toString("yyyy"); }
QString Today() { return QDate::currentDate().toString("yyyyMMdd"); }

// Run as a child process: one workstation doing, at the agreed moment, what TROVELA_WORKER_MODE
// names. Exit code 0 done, 3 refused.
TEST(OrderStations, DISABLED_Station) {
    const ConnectionSettings c = StationConnection();
    const qint64 start = qEnvironmentVariable("TROVELA_WORKER_START").toLongLong();
    const QString id = qEnvironmentVariable("TROVELA_WORKER_ID");
    const QString mode = qEnvironmentVariable("TROVELA_WORKER_MODE");
    ASSERT_FALSE(c.database.isEmpty());
    TDM1 dm;
    QString error;
    ASSERT_TRUE(dm.Open(c, &error)) << S(error);
    DM1 = &dm;
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    AppClosing = "N";
    ResetKontrolSession();
    SetSetting("REZ", "T");
    TFkontrol k;
    Fkontrol = &k;
    bool ok = false;
    QString answer;
    if (mode == "order") {
        // Every station has typed the number 7 into its new order.
        TOrderHeader h;
        h.ID = id;
        h.Ro = "z";
        h.Rej = "ZAS";
        h.Nr = 7;
        h.Rok = Year();
        h.Mc = QDate::currentDate().toString("MM");
        h.NrR = "ZAS/7/" + Year();
        h.DWy = Today();
        h.Nazw = "Klient";
        ASSERT_TRUE(WriteOrderHeader(h, true, PaidChange::Keep)) << S(LastExecError);
        TOrderSaveRequest r;
        r.kind = OrderKind::Order;
        r.header = h;
        r.isNew = true;
        r.numberByHand = true;
        while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
        const TOrderSaveResult s = SaveOrderDocument(r);
        ok = s.ok;
        answer = s.message;
    } else if (mode == "supplier") {
        TSupplierOrderSave r;
        r.header.ID = id;
        r.header.Rej = "ZZ";
        r.header.Alias = "DOST";
        r.header.Dwy = Today();
        r.header.Nr = 7;
        r.header.Rok = Year();
        r.header.Mc = QDate::currentDate().toString("MM");
        r.header.NrR = "ZZ/7/" + Year();
        r.numberByHand = true;
        r.requireSupplier = false;
        TSupplierOrderLine l;
        l.Kod = "A";
        l.il = 1;
        l.CN = 10;
        l.CB = 12.3;
        r.lines = {l};
        while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
        const TSupplierOrderResult s = SaveSupplierOrder(r);
        ok = s.ok;
        answer = s.message;
    } else {
        // Every station has the order open: it deletes the line of A and sets the line of B to
        // one piece.
        const QStringList lines = qEnvironmentVariable("TROVELA_WORKER_LINES").split(';');
        ASSERT_EQ(lines.size(), 2);
        TOrderLine b;
        ASSERT_TRUE(LoadOrderLine(lines[1], b)) << S(LastExecError);
        b.il = 1;
        while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
        ok = DeleteOrderLine(lines[0]) && WriteOrderLine(OrderKind::Order, b);
        answer = LastExecError;
    }
    Fkontrol = nullptr;
    DM1 = nullptr;
    std::cout << "[ station ] " << (ok ? "saved" : S(answer)) << std::endl;
    if (!ok) std::exit(3);
}

class OrderStationsTest : public OrdersTest {
  public:
    void SetUp() override {
        OrdersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"zamz", "zamzy"});
    }
    // Four stations doing the mode at once; answers how many succeeded, with the outputs.
    int RunStations(const QString& mode, QStringList* outputs, const QString& lines = {}) {
        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 3000;
        std::vector<std::unique_ptr<QProcess>> stations;
        for (int i = 1; i <= 4; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = StationEnvironment(db_->Settings());
            env.insert("TROVELA_WORKER_START", QString::number(start));
            env.insert("TROVELA_WORKER_ID", "S." + QString::number(i));
            env.insert("TROVELA_WORKER_MODE", mode);
            env.insert("TROVELA_WORKER_LINES", lines);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {"--gtest_also_run_disabled_tests",
                      "--gtest_filter=OrderStations.DISABLED_Station"});
            stations.push_back(std::move(p));
        }
        int done = 0;
        for (auto& p : stations) {
            EXPECT_TRUE(p->waitForFinished(120000));
            const QByteArray out = p->readAll();
            EXPECT_TRUE(p->exitCode() == 0 || p->exitCode() == 3) << out.right(2000).constData();
            if (p->exitCode() == 0) ++done;
            *outputs << QString::fromUtf8(out);
        }
        return done;
    }
};

TEST_P(OrderStationsTest, StationsSavingOneTypedNumberAtOnceNeverBothGetIt) {
    for (const QString mode : {"order", "supplier"}) {
        SCOPED_TRACE(S(mode));
        const bool order = mode == "order";
        QStringList outputs;
        EXPECT_EQ(RunStations(mode, &outputs), 1);
        const QString nrr = (order ? "ZAS/7/" : "ZZ/7/") + Year();
        EXPECT_EQ(Count(order ? "zams" : "zamz", "NrR = ? AND Akt <> ?", {nrr, QString("$")}), 1);
        // On a server the others wait for the counter and are told why.
        if (GetParam() == Engine::MySql)
            for (const QString& out : outputs)
                if (!out.contains("[ station ] saved"))
                    EXPECT_TRUE(out.contains("Jest już zamówienie z numerem " + nrr)) << S(out.right(2000));
    }
}

TEST_P(OrderStationsTest, LinesChangedByStationsAtOnceHoldTheirStockOnce) {
    AddCard("A");
    AddCard("B");
    TOrderHeader h = Draft(OrderKind::Order, "Z.1");
    QStringList ids;
    for (const auto& [kod, q] : {std::pair{"A", 5.0}, {"B", 2.5}}) {
        TOrderLine l = Line("Z.1", kod, q, 10);
        ASSERT_TRUE(WriteOrderLine(OrderKind::Order, l)) << S(LastExecError);
        ids << l.ID;
    }
    ASSERT_TRUE(Save(OrderKind::Order, h));
    ASSERT_DOUBLE_EQ(Rez("A"), 5);
    ASSERT_DOUBLE_EQ(Rez("B"), 2.5);
    QStringList outputs;
    EXPECT_GE(RunStations("lines", &outputs, ids.join(';')), 1) << S(outputs.join("\n"));
    // The deleted line gave its 5 back once; the changed one holds its one piece.
    EXPECT_DOUBLE_EQ(Rez("A"), 0);
    EXPECT_DOUBLE_EQ(Rez("B"), 1);
    EXPECT_EQ(Count("zamsy", "IDf = ? AND Anul <> ?", {"Z.1", "T"}), 1);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Rez FROM " + Tab("zamsy") + " WHERE ID = ?", {ids[1]}).toDouble(), 1);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, OrderStationsTest,
                         ::testing::Values(Engine::SQLite, Engine::MySql), EngineNamer());

}  // namespace
}  // namespace trovela::test
