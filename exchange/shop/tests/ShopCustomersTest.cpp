// Client groups and customers to the shop.
#include "core/Secrets.h"
#include "exchange/shop/tests/ShopFixture.h"

namespace trovela::test {
namespace {

// Sends the firm's clients to the shop as customer accounts and compares the two sides afterwards.
// Each test adds clients with an e-mail, a stored password and a discount, runs SendCustomers, and
// then follows the number written to nID to the customer's row and its groups. The key in the
// settings is needed before any client can be sent, because the shop's password hash is built from
// it. A second pass works from the nID and the marks that the first one left behind.
class ShopCustomersTest : public ShopTest {
  protected:
    // Gives the client's customer number in the shop, or 0 while it has no account, as toLongLong
    // turns NULL into 0.
    qint64 Customer(const QString& id) {
        return Local("SELECT nID FROM " + Tab("klienci") + " WHERE ID = ?", {id}).toLongLong();
    }
    // Sorted by group, so that the result can be compared with a fixed list.
    QList<qint64> Groups(qint64 customer) {
        QSqlQuery q;
        QList<qint64> out;
        EXPECT_TRUE(shop_.Query(q, "SELECT id_group FROM ps_customer_group WHERE id_customer = ? ORDER BY id_group",
                                {customer}));
        while (q.next()) out << q.value(0).toLongLong();
        return out;
    }
};

TEST_P(ShopCustomersTest, NothingIsSentWithoutTheKeyAndNoClientsNeedNoKey) {
    // The order matters here: the first call has neither key nor clients, the second has a client
    // and still no key.
    settings_.key.clear();
    EXPECT_TRUE(SendCustomers(shop_, settings_).ok());  // nobody to send: no notice
    AddShopClient("K1", "a@b.pl", StorePassword("tajne"), 0);
    const TShopPassResult r = SendCustomers(shop_, settings_);
    EXPECT_EQ(S(r.error), "Aby wysłać klientów należy wypełnić Klucz generowania hasła");
    // The missing key stops the pass before any write, so neither an account nor a number in nID
    // is left behind.
    EXPECT_EQ(ShopCount("customer"), 0);
    EXPECT_EQ(Customer("K1"), 0);
}

TEST_P(ShopCustomersTest, AccountsGetTheShopsHashAndTheGroupOfTheirDiscount) {
    // A group with a 5% reduction is already in the shop, so K2 should join it and not get a new
    // one.
    ShopExec("INSERT INTO ps_group (id_group, reduction, date_add, date_upd) VALUES (2, 5.00, NOW(), NOW())");
    ShopExec("INSERT INTO ps_group_lang (id_group, id_lang, name) VALUES (2, 2, 'Pięć')");
    AddShopClient("K1", "zero@b.pl", StorePassword("tajne"), 0);
    // A password marked PSMD5 is already the shop's hash and has to arrive unchanged; hashing it
    // again would lock the client out. The two adjacent literals join into "kluczSklepuinne", the
    // key followed by the password.
    AddShopClient("K2", "piec@b.pl", "PSMD5:" + Md5Hex("kluczSklepu" "inne"), 5);
    // The apostrophe must reach the hash as it is, neither escaped nor doubled.
    AddShopClient("K3", "siedem@b.pl", StorePassword("x'y"), 7.5);
    AddShopClient("K4", "siedem2@b.pl", StorePassword("z"), 7.5);
    AddShopClient("K5", "bezhasla@b.pl", "", 0);
    AddShopClient("K6", "", StorePassword("bez maila"), 0);
    const TShopPassResult r = SendCustomers(shop_, settings_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    // K1 to K4; K5 has no password and K6 no e-mail.
    EXPECT_EQ(r.sent, 4);
    EXPECT_EQ(r.problems.size(), 1);
    const qint64 c1 = Customer("K1");
    ASSERT_GT(c1, 0);
    // The shop's hash of the key followed by the password; the firm keeps only that hash.
    EXPECT_EQ(S(ShopValue("SELECT passwd FROM ps_customer WHERE id_customer = ?", {c1}).toString()),
              S(Md5Hex("kluczSkleputajne")));
    // The readable password is replaced once the account exists, so a later pass has only the hash
    // to send.
    EXPECT_EQ(S(Local("SELECT Hasl FROM " + Tab("klienci") + " WHERE ID = 'K1'").toString()),
              S("PSMD5:" + Md5Hex("kluczSkleputajne")));
    EXPECT_EQ(S(ShopValue("SELECT lastname FROM ps_customer WHERE id_customer = ?", {c1}).toString()), "Nowak K1");
    EXPECT_EQ(ShopValue("SELECT LENGTH(secure_key) FROM ps_customer WHERE id_customer = ?", {c1}).toInt(), 32);
    // Without a discount the client goes to the shop's group 1.
    EXPECT_EQ(Groups(c1), QList<qint64>{1});
    EXPECT_EQ(Groups(Customer("K2")), QList<qint64>{2});
    EXPECT_EQ(S(ShopValue("SELECT passwd FROM ps_customer WHERE id_customer = ?", {Customer("K2")}).toString()),
              S(Md5Hex("kluczSklepuinne")));
    // Two new clients of one new discount each get a group of their own (the list is read once).
    const QList<qint64> g3 = Groups(Customer("K3")), g4 = Groups(Customer("K4"));
    ASSERT_EQ(g3.size(), 1);
    ASSERT_EQ(g4.size(), 1);
    EXPECT_NE(g3[0], g4[0]);
    EXPECT_DOUBLE_EQ(ShopValue("SELECT reduction FROM ps_group WHERE id_group = ?", {g3[0]}).toDouble(), 7.5);
    EXPECT_EQ(S(ShopValue("SELECT name FROM ps_group_lang WHERE id_group = ? AND id_lang = 2", {g3[0]}).toString()),
              "7.5");
    EXPECT_EQ(S(ShopValue("SELECT passwd FROM ps_customer WHERE id_customer = ?", {Customer("K3")}).toString()),
              S(Md5Hex("kluczSklepux'y")));
    // Without a password the client waits, marked; without an e-mail it is never sent.
    EXPECT_EQ(Customer("K5"), 0);
    EXPECT_EQ(S(Local("SELECT AktK FROM " + Tab("klienci") + " WHERE ID = 'K5'").toString()), "T");
    EXPECT_EQ(Customer("K6"), 0);
    // Only K5 is still waiting; K6 has no e-mail and is not counted as work.
    EXPECT_EQ(CountShopWork().clients, 1);
}

TEST_P(ShopCustomersTest, AClientWithoutAPersonsNameGetsAnAccountWithAnEmptyLastName) {
    AddShopClient("K1", "a@b.pl", StorePassword("tajne"), 0);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET Osoba = NULL WHERE ID = 'K1'"), 1);
    // The insert and the update write the last name separately, so a NULL name has to pass through
    // both.
    for (int pass = 0; pass < 2; ++pass) {  // made, then updated
        SCOPED_TRACE(pass);
        ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET Akt = 'T'"), 1);
        const TShopPassResult r = SendCustomers(shop_, settings_);
        ASSERT_TRUE(r.ok()) << S(r.error);
        // A client that could not be sent would appear in problems while the pass still answers
        // ok, so the problems are printed with the count.
        EXPECT_EQ(r.sent, 1) << S(r.problems.join("; "));
        ASSERT_GT(Customer("K1"), 0);
        EXPECT_EQ(S(ShopValue("SELECT lastname FROM ps_customer WHERE id_customer = ?", {Customer("K1")})
                        .toString()),
                  "");
    }
    // The second pass updated the account made by the first.
    EXPECT_EQ(ShopCount("customer"), 1);
}

TEST_P(ShopCustomersTest, AnExistingAccountIsUpdatedAndADeletedOneMadeAgain) {
    AddShopClient("K1", "stary@b.pl", StorePassword("jeden"), 5);
    AddShopClient("K2", "drugi@b.pl", StorePassword("dwa"), 0);
    ASSERT_TRUE(SendCustomers(shop_, settings_).ok());
    const qint64 c1 = Customer("K1"), c2 = Customer("K2");
    // The secure key and the groups are noted before the update, to show below that it leaves them
    // alone.
    const QString key = ShopValue("SELECT secure_key FROM ps_customer WHERE id_customer = ?", {c1}).toString();
    const QList<qint64> groups = Groups(c1);
    // The new password is given as a finished hash, and the discount goes from 5 to 9, which would
    // call for another group if updates changed groups.
    ASSERT_EQ(UpdateRowById("klienci", {{"mail", "nowy@b.pl"}, {"Hasl", "PSMD5:" + Md5Hex("kluczSklepunowe")},
                                        {"Rab", 9.0}, {"Akt", "T"}},
                            "K1"),
              1);
    ASSERT_EQ(UpdateRowById("klienci", {{"Akt", "T"}}, "K2"), 1);
    // The firm still holds the number c2, so the pass has to find the account missing and make a
    // new one.
    ShopExec("DELETE FROM ps_customer WHERE id_customer = ?", {c2});
    const TShopPassResult r = SendCustomers(shop_, settings_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    // Only K2 is created; K1 keeps its number and is updated in place.
    EXPECT_EQ(r.created, 1);
    EXPECT_EQ(Customer("K1"), c1);
    EXPECT_EQ(S(ShopValue("SELECT email FROM ps_customer WHERE id_customer = ?", {c1}).toString()), "nowy@b.pl");
    EXPECT_EQ(S(ShopValue("SELECT passwd FROM ps_customer WHERE id_customer = ?", {c1}).toString()),
              S(Md5Hex("kluczSklepunowe")));
    EXPECT_EQ(ShopValue("SELECT secure_key FROM ps_customer WHERE id_customer = ?", {c1}).toString(), key);
    // An update leaves the group membership as it was, even though the discount has changed.
    EXPECT_EQ(Groups(c1), groups);
    EXPECT_GT(Customer("K2"), c2);
    EXPECT_EQ(ShopCount("customer"), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShopCustomersTest, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
