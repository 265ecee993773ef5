// Workstations in processes of their own doing at the same moment what only one of them may:
// reading the shop's new orders (each becomes one customer order, its lines reserving stock
// once) and sending the same new goods or clients (each made once in the shop).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "core/tests/LocalServers.h"
#include "exchange/shop/ShopLists.h"
#include "exchange/shop/tests/ShopFixture.h"

namespace trovela::test {
namespace {

// Run as a child process: one workstation running the pass TROVELA_SHOPTEST_MODE names ("orders",
// "goods", "customers") at the agreed moment, on the shop named by the TROVELA_SHOPTEST_*
// variables. Exit code 0 done, 3 refused.
TEST(ShopStations, DISABLED_Station) {
    const ConnectionSettings c = StationConnection();
    const qint64 start = qEnvironmentVariable("TROVELA_WORKER_START").toLongLong();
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
    TShopSettings s;
    s.account = qEnvironmentVariable("TROVELA_SHOPTEST_USER");
    s.password = qEnvironmentVariable("TROVELA_SHOPTEST_PASSWORD");
    s.server = qEnvironmentVariable("TROVELA_SHOPTEST_SERVER");
    s.port = qEnvironmentVariable("TROVELA_SHOPTEST_PORT");
    s.database = qEnvironmentVariable("TROVELA_SHOPTEST_DATABASE");
    s.languageId = "2";
    s.key = "kluczSklepu";
    const QString mode = qEnvironmentVariable("TROVELA_SHOPTEST_MODE");
    TShopDb shop;
    ASSERT_TRUE(shop.Open(s, &error)) << S(error);
    while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
    s.shopAddress = qEnvironmentVariable("TROVELA_SHOPTEST_PAGE");
    const TShopPassResult r =
        mode == "goods"       ? SendGoods(shop, s, {}, 5)
        : mode == "customers" ? SendCustomers(shop, s)
        : mode == "photos"    ? SendPhotos(shop, s, qEnvironmentVariable("TROVELA_SHOPTEST_FOLDER"))
                              : ReadShopOrders(shop, "ZAS");
    Fkontrol = nullptr;
    DM1 = nullptr;
    std::cout << "[ station ] " << (r.ok() ? "read " + std::to_string(r.sent) : S(r.error)) << std::endl;
    if (!r.ok()) std::exit(3);
}

class ShopStationsTest : public ShopTest {
  protected:
    // Stations starting the pass together in a moment.
    std::vector<std::unique_ptr<QProcess>> StartStations(const QString& mode, const QString& page,
                                                         const QString& folder, int count) {
        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 3000;
        std::vector<std::unique_ptr<QProcess>> stations;
        for (int i = 1; i <= count; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = StationEnvironment(db_->Settings());
            env.insert("TROVELA_WORKER_START", QString::number(start));
            env.insert("TROVELA_SHOPTEST_MODE", mode);
            env.insert("TROVELA_SHOPTEST_PAGE", page);
            env.insert("TROVELA_SHOPTEST_FOLDER", folder);
            env.insert("TROVELA_SHOPTEST_USER", settings_.account);
            env.insert("TROVELA_SHOPTEST_PASSWORD", settings_.password);
            env.insert("TROVELA_SHOPTEST_SERVER", settings_.server);
            env.insert("TROVELA_SHOPTEST_PORT", settings_.port);
            env.insert("TROVELA_SHOPTEST_DATABASE", settings_.database);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {"--gtest_also_run_disabled_tests", "--gtest_filter=ShopStations.DISABLED_Station"});
            stations.push_back(std::move(p));
        }
        return stations;
    }
    // Four stations running the pass at once; the outputs of those that were refused.
    QStringList RunStations(const QString& mode, const QString& page = {}, const QString& folder = {}) {
        std::vector<std::unique_ptr<QProcess>> stations = StartStations(mode, page, folder, 4);
        QStringList refused;
        for (auto& p : stations) {
            EXPECT_TRUE(p->waitForFinished(120000));
            const QByteArray out = p->readAll();
            EXPECT_TRUE(p->exitCode() == 0 || p->exitCode() == 3) << out.right(2000).constData();
            if (p->exitCode() != 0) refused << QString::fromUtf8(out.right(2000));
        }
        return refused;
    }
};

TEST_P(ShopStationsTest, StationsReadingOrdersAtOnceReadEachOrderOnce) {
    ShopExec("INSERT INTO ps_customer (id_customer, id_gender, secure_key, email, passwd, lastname,"
             " firstname, date_add, date_upd) VALUES (1, 1, 'k', 'jan@b.pl', 'p', 'Kowalski', 'Jan',"
             " NOW(), NOW())");
    ShopExec("INSERT INTO ps_address (id_address, company, address1, postcode, city) VALUES"
             " (1, 'Firma Jana', 'Polna 1', '00-001', 'Warszawa')");
    AddCard("A1");
    double held = 0;
    for (int id = 1; id <= 6; ++id) {
        ShopExec("INSERT INTO ps_orders (id_order, id_customer, id_address_invoice, date_add,"
                 " total_products_wt, total_shipping, payment) VALUES (?, 1, 1, NOW(), ?, 0, 'Przelew')",
                 {id, 12.3 * id});
        ShopExec("INSERT INTO ps_order_detail (id_order, product_reference, product_name,"
                 " product_quantity, product_price, tax_rate) VALUES (?, 'A1', 'Produkt', ?, 10, 23)",
                 {id, id});
        held += id;
    }
    const QStringList refused = RunStations("orders");
    // An SQLite file may refuse a station the write itself (a busy database).
    if (GetParam() != Engine::SQLite) EXPECT_TRUE(refused.isEmpty()) << S(refused.join("\n"));
    // What the stations left unread (a busy SQLite file) is read by the next reading.
    const TShopPassResult rest = ReadShopOrders(shop_, "ZAS");
    ASSERT_TRUE(rest.ok()) << S(rest.error);
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(Count("zams", "zID = ?", {QString::number(id)}), 1) << id;
    EXPECT_EQ(Count("zamsy", "Anul = 'N'"), 6);
    EXPECT_DOUBLE_EQ(Rez("A1"), held);
    // Each order under a number of its own.
    EXPECT_EQ(QueryValue("SELECT COUNT(DISTINCT NrR) FROM " + Tab("zams") + " WHERE Ro = 'z'").toInt(), 6);
}

TEST_P(ShopStationsTest, StationsSendingTheSameNewGoodsAtOnceMakeEachProductOnce) {
    AddGroup("Napoje");
    for (int i = 1; i <= 12; ++i) AddShopGoods(QString("A%1").arg(i, 2, 10, QChar('0')), "Napoje", 12.3 * i, i);
    const QStringList refused = RunStations("goods");
    if (GetParam() != Engine::SQLite) EXPECT_TRUE(refused.isEmpty()) << S(refused.join("\n"));
    // What the stations left unsent (a busy SQLite file) goes with the next pass.
    const TShopPassResult rest = SendGoods(shop_, settings_);
    ASSERT_TRUE(rest.ok()) << S(rest.error);
    EXPECT_EQ(ShopCount("product"), 12);
    EXPECT_EQ(ShopCount("product_lang"), 24);
    EXPECT_EQ(ShopCount("category_product"), 12);
    // The goods' group made one category.
    EXPECT_EQ(ShopCount("category", "id_category <> 1"), 1);
    EXPECT_EQ(ShopCount("category_lang"), 2);
    EXPECT_EQ(ShopCount("category_product", "id_category = ?",
                        {Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = 'GT.Napoje'")}),
              12);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT Kod, nID FROM " + Tab("towary")));
    for (; !ds.Eof(); ds.Next())
        EXPECT_EQ(S(ShopValue("SELECT reference FROM ps_product WHERE id_product = ?", {ds.Int("nID")})
                        .toString()),
                  S(ds.Str("Kod")));
    EXPECT_EQ(CountShopWork().goods, 0);
}

TEST_P(ShopStationsTest, StationsSendingTheSameNewClientsAtOnceMakeEachAccountOnce) {
    for (int i = 1; i <= 24; ++i)
        AddShopClient(QString("K%1").arg(i), QString("k%1@b.pl").arg(i), "PSMD5:" + Md5Hex("kluczSkleputajne"),
                      i % 2 ? 0 : 5);
    const QStringList refused = RunStations("customers");
    if (GetParam() != Engine::SQLite) EXPECT_TRUE(refused.isEmpty()) << S(refused.join("\n"));
    const TShopPassResult rest = SendCustomers(shop_, settings_);
    ASSERT_TRUE(rest.ok()) << S(rest.error);
    EXPECT_EQ(ShopCount("customer"), 24);
    EXPECT_EQ(ShopCount("customer_group"), 24);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT mail, nID FROM " + Tab("klienci")));
    for (; !ds.Eof(); ds.Next())
        EXPECT_EQ(S(ShopValue("SELECT email FROM ps_customer WHERE id_customer = ?", {ds.Int("nID")})
                        .toString()),
                  S(ds.Str("mail")));
    EXPECT_EQ(CountShopWork().clients, 0);
}

TEST_P(ShopStationsTest, StationsSendingTheSamePhotosAtOnceMakeOneImageEach) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LocalHttpServer page([](const HttpRequest&) { return HttpReply{}; });
    for (int i = 1; i <= 12; ++i) {
        const QString kod = QString("A%1").arg(i, 2, 10, QChar('0'));
        QFile f(dir.path() + "/" + kod + ".jpg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("JPEG" + kod.toLatin1());
        f.close();
        AddShopGoods(kod, "Napoje", 10, 1);
        ASSERT_EQ(UpdateRowById("towary", {{"nID", 100 + i}, {"Zd", kod + ".jpg"}, {"AktZd", "T"}}, "T." + kod), 1);
    }
    const QStringList refused = RunStations("photos", page.Url("/sklep"), dir.path());
    if (GetParam() != Engine::SQLite) EXPECT_TRUE(refused.isEmpty()) << S(refused.join("\n"));
    settings_.shopAddress = page.Url("/sklep");
    const TShopPassResult rest = SendPhotos(shop_, settings_, dir.path());
    ASSERT_TRUE(rest.ok()) << S(rest.error);
    EXPECT_EQ(ShopCount("image"), 12);
    EXPECT_EQ(ShopValue("SELECT COUNT(DISTINCT id_product) FROM ps_image").toInt(), 12);
    EXPECT_EQ(ShopCount("image_lang"), 12);
    EXPECT_EQ(CountShopWork().photos, 0);
}

TEST_P(ShopStationsTest, APhotoChangedWhileItIsSentStaysMarkedForTheNextPass) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"stare.jpg", "nowe.jpg"}) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    AddShopGoods("A1", "Napoje", 10, 1);
    ASSERT_EQ(UpdateRowById("towary", {{"nID", 101}, {"Zd", "stare.jpg"}, {"AktZd", "T"}}, "T.A1"), 1);
    // The page holds the station's upload until the user here has chosen another photo.
    std::atomic<bool> uploading = false, chosen = false;
    LocalHttpServer page(
        [&](const HttpRequest&) {
            uploading = true;
            for (int i = 0; i < 2000 && !chosen; ++i) QThread::msleep(5);
            return HttpReply{};
        },
        std::chrono::seconds(60));
    std::vector<std::unique_ptr<QProcess>> station = StartStations("photos", page.Url("/sklep"), dir.path(), 1);
    for (int i = 0; i < 4000 && !uploading; ++i) QThread::msleep(5);
    ASSERT_TRUE(uploading);
    ASSERT_TRUE(SetGoodsPhoto("T.A1", "nowe.jpg")) << S(LastExecError);
    chosen = true;
    ASSERT_TRUE(station[0]->waitForFinished(120000));
    EXPECT_EQ(station[0]->exitCode(), 0) << station[0]->readAll().right(2000).constData();
    EXPECT_EQ(S(Local("SELECT AktZd FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toString()), "T");
    EXPECT_EQ(CountShopWork().photos, 1);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, ShopStationsTest,
                         ::testing::Values(Engine::SQLite, Engine::MySql), EngineNamer());

}  // namespace
}  // namespace trovela::test
