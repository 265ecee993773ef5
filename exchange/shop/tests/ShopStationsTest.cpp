// Workstations in processes of their own doing at the same moment what only one of them may:
// reading the shop's new orders (each becomes one customer order, its lines reserving stock
// once) and sending the same new goods or clients (each made once in the shop).
#include <gtest/gtest.h>

#include <atomic>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "core/tests/LocalServers.h"
#include "core/tests/Stations.h"
#include "exchange/shop/ShopLists.h"
#include "exchange/shop/tests/ShopFixture.h"

namespace trovela::test {
namespace {

// Run as a child process: one workstation running the pass its MODE names ("orders", "goods",
// "customers", "photos") at the agreed moment, on the shop its other values name. Exit code 0
// done, 3 refused.
TEST(ShopStations, DISABLED_Station) {
    StationSession station;
    if (HasFatalFailure()) return;
    SetSetting("REZ", "T");
    TShopSettings s;
    s.account = station.Value("USER");
    s.password = station.Value("PASSWORD");
    s.server = station.Value("SERVER");
    s.port = station.Value("PORT");
    s.database = station.Value("DATABASE");
    s.languageId = "2";
    s.key = "kluczSklepu";
    const QString mode = station.Value("MODE");
    TShopDb shop;
    QString error;
    ASSERT_TRUE(shop.Open(s, &error)) << S(error);
    station.WaitForStart();
    s.shopAddress = station.Value("PAGE");
    const TShopPassResult r =
        mode == "goods"       ? SendGoods(shop, s, {}, 5)
        : mode == "customers" ? SendCustomers(shop, s)
        : mode == "photos"    ? SendPhotos(shop, s, station.Value("FOLDER"))
                              : ReadShopOrders(shop, "ZAS");
    ReportStation(r.ok(), r.ok() ? "read " + QString::number(r.sent) : r.error);
}

class ShopStationsTest : public ShopTest {
  protected:
    // Four stations running the pass at once; the outputs of those that were refused.
    QStringList RunStations(const QString& mode, const QString& page = {}, const QString& folder = {}) {
        QStringList refused;
        for (const StationOutcome& o : StartStations(mode, page, folder, 4).Wait())
            if (o.exitCode != 0) refused << QString::fromUtf8(o.output.right(2000));
        return refused;
    }
    // Stations starting the pass together in a moment.
    StartedStations StartStations(const QString& mode, const QString& page, const QString& folder, int count) {
        const QMap<QString, QString> values{{"MODE", mode},
                                            {"PAGE", page},
                                            {"FOLDER", folder},
                                            {"USER", settings_.account},
                                            {"PASSWORD", settings_.password},
                                            {"SERVER", settings_.server},
                                            {"PORT", settings_.port},
                                            {"DATABASE", settings_.database}};
        return test::StartStations(db_->Settings(), QList<StationRun>(count, StationRun{"ShopStations.DISABLED_Station", values}));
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
    StartedStations station = StartStations("photos", page.Url("/sklep"), dir.path(), 1);
    for (int i = 0; i < 4000 && !uploading; ++i) QThread::msleep(5);
    ASSERT_TRUE(uploading);
    ASSERT_TRUE(SetGoodsPhoto("T.A1", "nowe.jpg")) << S(LastExecError);
    chosen = true;
    const QList<StationOutcome> outcome = station.Wait();
    ASSERT_EQ(outcome.size(), 1);
    EXPECT_EQ(outcome[0].exitCode, 0) << outcome[0].output.right(2000).constData();
    EXPECT_EQ(S(Local("SELECT AktZd FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toString()), "T");
    EXPECT_EQ(CountShopWork().photos, 1);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, ShopStationsTest,
                         ::testing::Values(Engine::SQLite, Engine::MySql), EngineNamer());

}  // namespace
}  // namespace trovela::test
