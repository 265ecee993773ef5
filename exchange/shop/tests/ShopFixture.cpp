/*
 * Prepares two databases for each test: the firm's, made by the base fixture plus one more table,
 * and a separate MySQL one for the shop, which shop_ opens through settings_. The order counts,
 * since each stage needs the one before it, and a skip or fatal failure ends the setup there. The
 * Shop helpers run SQL on shop_, while the Add helpers insert rows into the firm's tables, so a
 * test can seed one side, run a pass and check the other.
 */
#include "exchange/shop/tests/ShopFixture.h"

#include "core/ExchangeMarks.h"

namespace trovela::test {

void ShopTest::SetUp() {
    OrdersTest::SetUp();
    // A skip or fatal assertion only returns from the function it stands in, so the base's outcome
    // has to be asked for here.
    if (IsSkipped() || HasFatalFailure()) return;
    CreateFirmTestTables({"wymznaki"});
    if (HasFatalFailure()) return;
    // The engine is fixed: the shop stays on MySQL whichever engine the test's parameter names.
    shopDb_ = std::make_unique<FreshDatabase>(Engine::MySql);
    if (!shopDb_->Ok()) {
        // FAIL returns as well, so the skip below is reached only outside CI, where a missing
        // server is tolerated.
        if (UnderCi()) FAIL() << "shop database unavailable: " << shopDb_->Reason().toStdString();
        GTEST_SKIP() << "shop database unavailable: " << shopDb_->Reason().toStdString();
    }
    const ConnectionSettings& c = shopDb_->Settings();
    settings_.account = c.user;
    settings_.password = c.password;
    // A socket path wins over the host name: /tmp/my.sock is passed on as unix:/tmp/my.sock.
    settings_.server = c.socket.isEmpty() ? c.server : "unix:" + c.socket;
    settings_.port = QString::number(c.port);
    settings_.database = c.database;
    // Has to agree with the ps_ written out in ShopCount and in the tests' own SQL.
    settings_.prefix = "ps_";
    settings_.languageId = "2";
    settings_.key = "kluczSklepu";
    // Loopback on port 1, where normally nothing listens; the photo tests put their local server's
    // address here before sending.
    settings_.shopAddress = "http://127.0.0.1:1";
    QString error;
    ASSERT_TRUE(shop_.Open(settings_, &error)) << S(error);
    for (const QString& sql : ShopTableStatements()) ASSERT_TRUE(shop_.Exec(sql)) << S(sql) << S(shop_.LastError);
}

void ShopTest::TearDown() {
    // Reverse order of SetUp, so the connection does not outlive the database object. GoogleTest
    // also calls TearDown after a skipped SetUp, when shopDb_ may still be null.
    shop_.Close();
    shopDb_.reset();
    OrdersTest::TearDown();
}

QVariant ShopTest::ShopValue(const QString& sql, const QVariantList& p) {
    const QVariant v = shop_.Value(sql, p);
    // A fatal assertion cannot be used in a function that returns a value, so a failing statement
    // marks the test failed and the test goes on.
    EXPECT_TRUE(shop_.LastError.isEmpty()) << S(sql) << S(shop_.LastError);
    return v;
}

void ShopTest::ShopExec(const QString& sql, const QVariantList& p) {
    EXPECT_TRUE(shop_.Exec(sql, p)) << S(sql) << S(shop_.LastError);
}

// Takes the table name without its prefix. The condition is pasted into the SQL, so values belong
// in p.
qint64 ShopTest::ShopCount(const QString& table, const QString& where, const QVariantList& p) {
    return ShopValue("SELECT COUNT(*) FROM ps_" + table + " WHERE " + where, p).toLongLong();
}

// The card's ID is T. plus the code, which is how tests address it: A1 becomes T.A1. CB2 is twice
// cb1, so 12.5 gives 25; the net prices are not set.
void ShopTest::AddShopGoods(const QString& kod, const QString& gr, double cb1, double stan,
                            const QString& sn) {
    ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod},
                                   {"Kod", kod},
                                   {"Mag", "1"},
                                   {"TU", "T"},
                                   {"Nazw", "Towar " + kod},
                                   {"Opis", "Opis " + kod},
                                   {"sn", sn},
                                   {"Kat", "K-" + kod},
                                   {"Gr", gr},
                                   {"JM", "szt"},
                                   {"NVat", "23%"},
                                   {"Vat", 23},
                                   {"STAN", stan},
                                   {"Rez", 0.0},
                                   {"Cz", 50.0},
                                   {"CB1", cb1},
                                   {"CB2", cb1 * 2},
                                   {"Waga", 1.25},
                                   {"iNET", "T"},
                                   {"Akt", "T"},
                                   {"Anul", "N"},
                                   {"Wers", 0}}),
              1)
        << S(LastExecError);
}

void ShopTest::AddGroup(const QString& name, const QVariant& f1, const QVariant& f2) {
    ASSERT_EQ(InsertRow("defs", {{"ID", "GT." + name},
                                 {"Pole", "GT"},
                                 {"Nazw", name},
                                 {"F1", f1},
                                 {"F2", f2},
                                 {"Akt", "T"},
                                 {"Anul", "N"},
                                 {"Wers", 0}}),
              1)
        << S(LastExecError);
}

// The stored text goes into Hasl exactly as given; nothing is hashed here.
void ShopTest::AddShopClient(const QString& id, const QString& mail, const QString& stored,
                             double rab, qint64 nID) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", id},
                                    {"Alias", "KL" + id},
                                    {"Nazw", "Klient " + id},
                                    {"mail", mail},
                                    {"Osoba", "Nowak " + id},
                                    {"Hasl", stored},
                                    {"Rab", rab},
                                    {"nID", nID},
                                    {"iNET", "T"},
                                    {"Akt", "T"},
                                    {"Anul", "N"},
                                    {"Wers", 0}}),
              1)
        << S(LastExecError);
}

}  // namespace trovela::test
