// New shop orders read into customer orders.
#include "core/ExchangeMarks.h"
#include "core/tests/SaveFaults.h"
#include "exchange/shop/tests/ShopFixture.h"

namespace trovela::test {
namespace {

// Two shop customers with addresses stand against a single client of the firm. Orders of customer
// 1 therefore show what is taken from a matched client, and orders of customer 2 what is taken
// from the shop.
class ShopOrdersTest : public ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        // ShopTest::SetUp returns normally after a skip too; without this check the inserts would
        // run on a shop that was not opened.
        if (IsSkipped() || HasFatalFailure()) return;
        ShopExec("INSERT INTO ps_customer (id_customer, id_gender, secure_key, email, passwd, lastname,"
                 " firstname, date_add, date_upd) VALUES"
                 " (1, 1, 'k', 'jan@b.pl', 'p', 'Kowalski', 'Jan', NOW(), NOW()),"
                 " (2, 1, 'k', 'ewa@b.pl', 'p', 'Nowak', 'Ewa', NOW(), NOW())");
        // Each address has the same number as its customer, because AddOrder uses one number for
        // both.
        ShopExec("INSERT INTO ps_address (id_address, company, address1, address2, postcode, city, phone,"
                 " phone_mobile) VALUES (1, 'Firma Jana', 'Polna 1', 'lok. 2', '00-001', 'Warszawa', '22',"
                 " '600'), (2, 'Ewa sp.', 'Leśna 5', '', '30-001', 'Kraków', '12', '700')");
        AddCard("A1");
        // nID 1 ties this client to shop customer 1. The street and city differ from the shop's
        // address, so a test can tell which side a value came from.
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K1"}, {"Alias", "JAN"}, {"Nazw", "Jan Kowalski"},
                                        {"NIP", "5250001009"}, {"Ulic", "Główna 3"}, {"Mias", "Radom"},
                                        {"kodP", "26-600"}, {"nID", 1}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
    }
    // The total goes into the shop's gross product total; shipping is a fixed 15 beside it, so a
    // reader that added it would be noticed.
    void AddOrder(int id, int customer, const QString& date, double total) {
        ShopExec("INSERT INTO ps_orders (id_order, id_customer, id_address_invoice, date_add,"
                 " total_products_wt, total_shipping, payment) VALUES (?, ?, ?, ?, ?, 15, 'Przelew')",
                 {id, customer, customer, date, total});
    }
    // The price is net and the tax a percentage: 10 with 23 stands for 12.30 gross.
    void AddDetail(int order, const QString& ref, double qty, double price, double tax) {
        ShopExec("INSERT INTO ps_order_detail (id_order, product_reference, product_name, product_quantity,"
                 " product_price, tax_rate) VALUES (?, ?, ?, ?, ?, ?)",
                 {order, ref, "Produkt " + ref, qty, price, tax});
    }
    // The column is pasted into the query, so an expression such as a Concat works too; the shop's
    // number is bound as text.
    QString Header(int shopOrder, const QString& column) {
        return Local("SELECT " + column + " FROM " + Tab("zams") + " WHERE zID = ?", {QString::number(shopOrder)})
            .toString();
    }
};

TEST_P(ShopOrdersTest, NewOrdersBecomeNumberedCustomerOrdersInTheShopsOrder) {
    // Inserted as 7, 5, 6, so the order of insertion cannot pass for the order of the numbers.
    AddOrder(7, 2, "2026-03-02 08:00:00", 30);
    AddOrder(5, 1, "2026-01-15 10:30:00", 36.9);
    AddOrder(6, 2, "2026-02-01 09:00:00", 12.3);
    AddDetail(5, "A1", 2, 10, 23);
    // No goods card has this code; the line must be written all the same, with its unit and rate
    // filled in below.
    AddDetail(5, "NIEMA", 1, 5, 8);
    AddDetail(6, "A1", 1, 10, 23);
    // A currency other than the usual one shows that the header and the lines take it from this
    // global. It is restored before the first assertion, since a failing one would leave the test
    // early.
    DomesticCurrency = "EUR";
    const TShopPassResult r = ReadShopOrders(shop_, "ZAS");
    DomesticCurrency = "PLN";
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(r.sent, 3);
    // Numbered through the shared numbering in the order of the shop's numbers, of today's period.
    EXPECT_LT(Header(5, "Nr").toInt(), Header(6, "Nr").toInt());
    EXPECT_LT(Header(6, "Nr").toInt(), Header(7, "Nr").toInt());
    EXPECT_EQ(S(Header(5, "Rok")), S(QDate::currentDate().toString("yyyy")));
    // The dates come from the shop's order, while the numbering year just above is today's.
    EXPECT_EQ(S(Header(5, "DWy")), "20260115");
    EXPECT_EQ(S(Header(5, "Data")), "20260115");
    EXPECT_EQ(S(Header(5, "Ro")), "z");
    EXPECT_EQ(S(Header(5, "Stan")), "1");
    EXPECT_EQ(S(Header(5, "NB")), "B");
    EXPECT_EQ(S(Header(5, "Wal")), "EUR");
    // This is the shop's own product total, without the 15 for shipping. The lines alone would
    // give 2 * 12.30 + 5.40 = 30.
    EXPECT_DOUBLE_EQ(Header(5, "Wart").toDouble(), 36.9);
    // The matched client's data; the shop's address where no client matches, never a tax number
    // taken from the street.
    EXPECT_EQ(S(Header(5, "IDk")), "K1");
    EXPECT_EQ(S(Header(5, "NIP")), "5250001009");
    EXPECT_EQ(S(Header(5, "Ulic")), "Główna 3");
    // Customer 2 has no client, so the link stays empty and zIDk below keeps the shop's customer
    // number. The name is the company of the address, and the person is put together from first
    // and last name.
    EXPECT_EQ(S(Header(6, "IDk")), "");
    EXPECT_EQ(S(Header(6, "NIP")), "");
    EXPECT_EQ(S(Header(6, "Ulic")), "Leśna 5");
    EXPECT_EQ(S(Header(6, "Nazw")), "Ewa sp.");
    EXPECT_EQ(S(Header(6, "Os")), "Ewa Nowak");
    EXPECT_EQ(S(Header(6, "zIDk")), "2");
    const QString id5 = Header(5, "ID");
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("zamsy") + " WHERE IDf = ? ORDER BY Poz", {id5}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Int("Poz"), 1);
    EXPECT_EQ(S(ds.Str("Kod")), "A1");
    EXPECT_DOUBLE_EQ(ds.Float("CN"), 10.0);
    // 10 net plus 23% gives 12.30.
    EXPECT_DOUBLE_EQ(ds.Float("CB"), 12.3);
    EXPECT_EQ(S(ds.Str("NVat")), "23%");
    EXPECT_EQ(S(ds.Str("Wal")), "EUR");
    EXPECT_DOUBLE_EQ(ds.Float("Cz"), 0.0);
    // The line reserves its whole quantity; with the one piece of order 6 the card comes to 3.
    EXPECT_DOUBLE_EQ(ds.Float("Rez"), 2.0);
    EXPECT_EQ(S(ds.Str("NrR")), S(Header(5, "NrR")));
    ds.Next();
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Int("Poz"), 2);
    EXPECT_EQ(S(ds.Str("JM")), "szt");
    // Made from the shop's tax rate of 8, there being no card to take it from.
    EXPECT_EQ(S(ds.Str("NVat")), "8%");
    ds.Close();
    // The lines hold their reservations on the goods card.
    EXPECT_DOUBLE_EQ(Rez("A1"), 3.0);
    // Written from the shop: the other exchanges pass them on.
    EXPECT_EQ(S(Header(5, Concat({"Akt", "AktK", "AktS", "AktR"}))), "NNTT");
    // Nothing new: nothing read; the newest order cancelled in the program is not read again.
    EXPECT_EQ(ReadShopOrders(shop_, "ZAS").sent, 0);
    ASSERT_TRUE(DeleteOrderDocument(Header(7, "ID")));
    // The cancelled order still counts here. If it did not, the highest number would fall back to
    // 6 and order 7 would look new again.
    EXPECT_EQ(LastShopOrderRead(), 7);
    EXPECT_EQ(ReadShopOrders(shop_, "ZAS").sent, 0);
    EXPECT_EQ(CountNewShopOrders(shop_, LastShopOrderRead()), 0);
}

TEST_P(ShopOrdersTest, AnInterruptedReadingResumesWithoutReadingAnOrderTwice) {
    AddOrder(1, 1, "2026-01-15 10:30:00", 12.3);
    AddOrder(2, 1, "2026-01-16 10:30:00", 12.3);
    AddDetail(1, "A1", 1, 10, 23);
    AddDetail(2, "A1", 1, 10, 23);
    // A callback returning false stops the reading, but the order already written stays.
    TShopPassResult r = ReadShopOrders(shop_, "ZAS", [](int) { return false; });
    EXPECT_EQ(r.sent, 1);
    // The second reading starts from what is stored, so only the remaining order is taken. One
    // piece from each order leaves 2 reserved.
    r = ReadShopOrders(shop_, "ZAS");
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(Count("zams", "zID = '1'"), 1);
    EXPECT_EQ(Count("zams", "zID = '2'"), 1);
    EXPECT_DOUBLE_EQ(Rez("A1"), 2.0);
}

TEST_P(ShopOrdersTest, AShopOrdersLinesKeepTheirGrossPriceUnderADiscountOnTheOrder) {
    // 61.5 is the five pieces at 12.30 gross.
    AddOrder(4, 1, "2026-01-15 10:30:00", 61.5);
    AddDetail(4, "A1", 5, 10, 23);
    ASSERT_EQ(ReadShopOrders(shop_, "ZAS").sent, 1);
    // Prices of a gross order: the price before any discount is the gross one.
    const QString id = Header(4, "ID");
    // The order has a single line, so one value per column identifies it.
    const auto line = [&](const QString& column) {
        return Local("SELECT " + column + " FROM " + Tab("zamsy") + " WHERE IDf = ?", {id}).toDouble();
    };
    EXPECT_DOUBLE_EQ(line("CN"), 10.0);
    EXPECT_DOUBLE_EQ(line("CB"), 12.3);
    EXPECT_DOUBLE_EQ(line("Cena"), 12.3);
    // The order's discount of 10% takes a tenth off the gross price, not the tax.
    ASSERT_TRUE(ApplyDocumentDiscount(id, 10)) << S(LastExecError);
    // 12.30 less 10% is 11.07, and the net price is worked back from that: 11.07 / 1.23 = 9.
    EXPECT_DOUBLE_EQ(line("CB"), 11.07);
    EXPECT_DOUBLE_EQ(line("CN"), 9.0);
}

TEST_P(ShopOrdersTest, AnOrderAnotherStationReadMeanwhileIsNotReadAgain) {
    for (int id = 1; id <= 3; ++id) {
        AddOrder(id, 1, "2026-01-15 10:30:00", 12.3 * id);
        AddDetail(id, "A1", id, 10, 23);
    }
    // While this station writes its first order, another one reads the shop's new orders.
    TShopPassResult other;
    bool once = false;
    // The callback plays the other station by starting a second reading inside the first. The
    // inner one takes orders 2 and 3; when the outer one goes on, it has to find them stored and
    // pass over them, which gives the counts 1 and 2.
    const TShopPassResult r = ReadShopOrders(shop_, "ZAS", [&](int) {
        // Only the first call starts the nested reading; any later call just lets the outer one
        // continue.
        if (!once) {
            once = true;
            other = ReadShopOrders(shop_, "ZAS");
        }
        return true;
    });
    ASSERT_TRUE(r.ok()) << S(r.error);
    ASSERT_TRUE(other.ok()) << S(other.error);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(other.sent, 2);
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(Count("zams", "zID = ?", {QString::number(id)}), 1) << id;
    EXPECT_EQ(Count("zamsy", "Anul = 'N'"), 3);
    // Order n has n pieces, so 1 + 2 + 3 = 6; an order read twice would raise this sum.
    EXPECT_DOUBLE_EQ(Rez("A1"), 6.0);
    EXPECT_EQ(LastShopOrderRead(), 3);
}

TEST_P(ShopOrdersTest, AnOrderIsWrittenWholeOrNotAtAll) {
    AddOrder(3, 1, "2026-01-15 10:30:00", 24.6);
    AddDetail(3, "A1", 1, 10, 23);
    // A second line of the same goods, so one order changes the reservation of one card twice.
    AddDetail(3, "A1", 1, 10, 23);
    ExpectAtomicAtEveryStatement(
        [&] {
            const TShopPassResult r = ReadShopOrders(shop_, "ZAS");
            // Success means that the order was written, not merely that no error came back: a
            // reading that found nothing new would be ok with 0 sent.
            return SaveOutcome{r.ok() && r.sent == 1, r.error};
        },
        {"zams", "zamsy", "towary", "wymznaki"});
    // Two lines and two reserved pieces are exactly one order's worth, so unsuccessful attempts
    // have left nothing behind.
    EXPECT_EQ(Count("zamsy", "Anul = 'N'"), 2);
    EXPECT_DOUBLE_EQ(Rez("A1"), 2.0);
}

// The rows are put straight into zams, so the numbers can have the unpadded forms that the padding
// has to handle.
TEST_P(ShopOrdersTest, CheckingPadsShortNumbersAndCountsNewOrders) {
    ASSERT_EQ(InsertRow("zams", {{"ID", "Z1"}, {"Ro", "z"}, {"zID", "123"}, {"Anul", "N"}, {"Wers", 0}}), 1);
    ASSERT_EQ(InsertRow("zams", {{"ID", "Z2"}, {"Ro", "z"}, {"zID", "1234567"}, {"Anul", "N"}, {"Wers", 0}}), 1);
    ASSERT_EQ(InsertRow("zams", {{"ID", "Z3"}, {"Ro", "z"}, {"zID", "9"}, {"Anul", "N"}, {"Wers", 0}}), 1);
    // The largest by value; compared as text, 9 would come out on top.
    EXPECT_EQ(LastShopOrderRead(), 1234567);
    ASSERT_TRUE(PadShopOrderNumbers());
    // Padded with zeros to six digits, while a longer number, such as the seven digits below, is
    // left as it is.
    EXPECT_EQ(S(Local("SELECT zID FROM " + Tab("zams") + " WHERE ID = 'Z1'").toString()), "000123");
    EXPECT_EQ(S(Local("SELECT zID FROM " + Tab("zams") + " WHERE ID = 'Z2'").toString()), "1234567");
    ASSERT_EQ(UpdateRowById("zams", {{"zID", "10"}}, "Z2"), 1);
    EXPECT_EQ(LastShopOrderRead(), 123);  // compared as numbers: 000123 above 10 and 000009
    AddOrder(200, 1, "2026-01-15 10:30:00", 1);
    AddOrder(100, 1, "2026-01-15 10:30:00", 1);
    // The last number read is 123, so 200 is new and 100 is not.
    EXPECT_EQ(CountNewShopOrders(shop_, LastShopOrderRead()), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShopOrdersTest, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
