// What the choosers write, their searches, the stock file, and the exchange window's questions.
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/CodePages.h"
#include "core/Secrets.h"
#include "exchange/shop/ShopLists.h"
#include "exchange/shop/TFPSSklep.h"
#include "exchange/shop/TFtowarPS.h"
#include "exchange/shop/tests/ShopFixture.h"

namespace trovela::test {
namespace {

// Adds nothing to the fixture; its own type gives these tests a suite name of their own to
// instantiate.
class ShopListsTest : public ShopTest {};

// XABC holds the typed letters, but not at its start, so it must stay out; ABC and abd show that
// case does not matter.
TEST_P(ShopListsTest, SearchesBeginWithTheTypedTextOnTheIndexedColumn) {
    AddShopGoods("ABC", "Napoje", 10, 1);
    AddShopGoods("XABC", "Napoje", 10, 1);
    AddShopGoods("abd", "Napoje", 10, 1);
    for (const QString column : {"Kod", "Nazw"}) {
        TShopGoodsFilter f;
        f.membership = ShopMembership::All;
        f.searchColumn = column;
        // AddShopGoods names each card Towar plus its code, so the name search needs that word
        // before the same two letters.
        f.search = column == "Kod" ? "ab" : "towar ab";
        const auto [sql, params] = ShopGoodsQuery(f);
        EXPECT_TRUE(sql.contains("UPPER(" + column + ") LIKE ?")) << S(sql);
        // The typed text is the last bound value. A leading percent sign would match inside the
        // column too and find XABC.
        EXPECT_FALSE(params.last().toString().startsWith('%'));
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, sql, params)) << S(LastExecError);
        QStringList codes;
        for (; !ds.Eof(); ds.Next()) codes << ds.Str("Kod");
        EXPECT_EQ(S(codes.join(',')), "ABC,abd") << S(column);
    }
    TShopClientFilter c;
    c.search = "it's";
    const auto [sql, params] = ShopClientQuery(c);
    // The apostrophe must travel as a bound value; inside the SQL text it would end the string
    // literal.
    EXPECT_FALSE(sql.contains("it's"));
}

TEST_P(ShopListsTest, MembershipPricesAndTextsAreWrittenAsChanges) {
    AddShopGoods("A1", "Napoje", 10, 1);
    AddShopClient("K1", "a@b.pl", "", 0);
    // Akt is lowered first, so that the T found after SetGoodsInShop can only have been written by
    // that call. The table holds one card, hence the count of 1 without a condition.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Akt = 'N'"), 1);
    ASSERT_TRUE(SetGoodsInShop({"T.A1"}, false));
    EXPECT_EQ(S(Local("SELECT " + Concat({"iNET", "Akt"}) + " FROM " + Tab("towary")).toString()), "NT");
    // With true the price is taken as gross and the net one is derived from the card's 23%: 123 /
    // 1.23 = 100.
    ASSERT_TRUE(SaveShopGoodsPrice("T.A1", 2, true, 123.0));
    EXPECT_DOUBLE_EQ(Local("SELECT CN2 FROM " + Tab("towary")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(Local("SELECT CB2 FROM " + Tab("towary")).toDouble(), 123.0);
    // With false the price is net and the gross one follows: 100 * 1.23 = 123.
    ASSERT_TRUE(SaveShopGoodsPrice("T.A1", 3, false, 100.0));
    EXPECT_DOUBLE_EQ(Local("SELECT CB3 FROM " + Tab("towary")).toDouble(), 123.0);
    // Both texts share the column sn, the short one in its N element and the long one in O. The
    // weight is rounded to three decimals, so 1.2345 becomes 1.235.
    ASSERT_TRUE(SaveShopGoodsTexts("T.A1", "Krótka", "Długa", "Opis", 1.2345));
    EXPECT_EQ(S(Local("SELECT sn FROM " + Tab("towary")).toString()), "<N>Krótka</N><O>Długa</O>");
    EXPECT_DOUBLE_EQ(Local("SELECT Waga FROM " + Tab("towary")).toDouble(), 1.235);
    // With no stored text the short name falls back to the code and, with 1 as the last argument,
    // the long name to the description.
    EXPECT_EQ(S(ShopShortName("", "KOD")), "KOD");
    EXPECT_EQ(S(ShopLongName("", "Nazwa", "Opis", 1)), "Opis");
    AddGroup("Soki");
    ASSERT_TRUE(SetGroupsInShop({"GT.Soki"}, false));
    // Withdrawing a group writes -1 into F1, which AddGroup had left at 0.
    EXPECT_EQ(Local("SELECT F1 FROM " + Tab("defs") + " WHERE ID = 'GT.Soki'").toInt(), -1);
}

// Walks one client through the refusals and the saves in turn, changing only a few fields of d
// between calls. SaveShopClient returns an empty text on success and otherwise the message for the
// user.
TEST_P(ShopListsTest, AClientsPasswordIsKeptOnlyAsTheShopsHashAndNeverEmpty) {
    AddShopClient("K1", "a@b.pl", "", 0);
    TShopClientDetails d;
    d.mail = "a@b.pl";
    // The client has no stored hash yet, so a save without a password is refused; later, with a
    // hash in place, the same empty field is accepted.
    EXPECT_EQ(S(SaveShopClient("K1", d, "klucz")), "Należy podać hasło klienta");
    d.password = "tajne";
    // The key is part of the hashed text, so without one no hash can be made.
    EXPECT_EQ(S(SaveShopClient("K1", d, "")), "Aby zapisać hasło klienta należy wypełnić Klucz generowania hasła");
    d.withDiscount = true;
    d.discount = 7.5;
    d.priceLevel = 4;
    EXPECT_EQ(S(SaveShopClient("K1", d, "klucz")), "");
    const QString stored = Local("SELECT Hasl FROM " + Tab("klienci")).toString();
    // The hash covers the key followed by the password. The two adjacent literals join into
    // klucztajne, that is klucz plus tajne, and the prefix marks the kind of hash.
    EXPECT_EQ(S(stored), S("PSMD5:" + Md5Hex("kluczt" "ajne")));
    EXPECT_FALSE(stored.contains("tajne"));
    EXPECT_EQ(Local("SELECT Cen FROM " + Tab("klienci")).toInt(), 4);
    // An empty field keeps the stored hash.
    d.password.clear();
    d.note = "nota";
    EXPECT_EQ(S(SaveShopClient("K1", d, "klucz")), "");
    EXPECT_EQ(Local("SELECT Hasl FROM " + Tab("klienci")).toString(), stored);
    // The address is required on each save, even for a client whose hash is already stored.
    d.mail.clear();
    EXPECT_EQ(S(SaveShopClient("K1", d, "klucz")), "Aby móc dodać klienta do sklepu musi on posiadać adres email");
}

TEST_P(ShopListsTest, ThePriceLevelAndKeyAreRewrittenInTheStoredSettings) {
    // There is no settings row to rewrite yet, so the call reports that instead of creating one.
    EXPECT_EQ(S(StoreShopPriceLevel(3)), "Nie znaleziono parametrów Sklepu internetowego");
    ASSERT_TRUE(SaveShopSettings(settings_));
    EXPECT_EQ(S(StoreShopPriceLevel(3)), "");  // the fourth level can be stored
    EXPECT_EQ(S(StoreShopKey("NOWY")), "");
    const QString text = Local("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = 'PSKLEP'").toString();
    EXPECT_TRUE(text.contains("<RC>3</RC>")) << S(text);
    // The new key must not be readable in the stored text, yet ShopSettingsFromText has to give it
    // back.
    EXPECT_FALSE(text.contains("NOWY"));
    EXPECT_EQ(S(ShopSettingsFromText(text).key), "NOWY");
    EXPECT_EQ(LoadedShopSettings().priceLevel, 3);
}

// The header names fourteen columns, and the semicolon after the last one makes an empty fifteenth
// field.
TEST_P(ShopListsTest, TheStockFileDoublesQuotesAndKeepsItsFifteenFields) {
    AddShopGoods("A1", "Napoje; \"zimne\"", 12.5, 3);
    AddShopGoods("A2", "Soki,owoce", 10, 1.5);
    // Fills the third column for A1 only, so that A2 shows the field left empty.
    ASSERT_EQ(UpdateRowById("towary", {{"zID", "H-77"}}, "T.A1"), 1);
    QTemporaryDir dir;
    const QString path = dir.path() + "/stany.csv";
    QString error;
    ASSERT_TRUE(WriteShopStockFile(path, {"T.A1", "T.A2"}, &error)) << S(error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line, the last included, ends in CR LF, so splitting three lines gives a fourth, empty
    // piece.
    const QStringList lines = FromWindows1250(f.readAll()).split("\r\n");
    ASSERT_EQ(lines.size(), 4);  // three lines and the end
    EXPECT_EQ(S(lines[0]), "Kod;Mag;Kod Hurtowni;STAN;Grupa;Dostawca;CenaN1;CenaB1;CenaN2;CenaB2;CenaN3;CenaB3;CenaN4;CenaB4;");
    // The group holds the separator and quotes, so it is quoted whole with its inner quotes
    // doubled. The prices alternate net and gross for each level: only CB1 = 12.5 and CB2 = 25
    // were set.
    EXPECT_EQ(S(lines[1]), "A1;1;H-77;3;\"Napoje; \"\"zimne\"\"\";;0;12.5;0;25;0;0;0;0;");
    // A comma is not the separator here, so this group needs no quotes.
    EXPECT_EQ(S(lines[2]), "A2;1;;1.5;Soki,owoce;;0;10;0;20;0;0;0;0;");
    EXPECT_TRUE(DefaultShopStockFileName().startsWith(ProgramFolder + "stany"));
    EXPECT_FALSE(DefaultShopStockFileName().contains("C:"));
}

// Tries the same link three times: below the needed level, with the question declined, and with it
// accepted. Only the last may empty the shop.
TEST_P(ShopListsTest, ClearingTheShopNeedsLevelThreeAndAsksWithTheRowCount) {
    AddGroup("Napoje");
    AddShopGoods("A1", "Napoje", 10, 1);
    AddShopGoods("A2", "Napoje", 10, 1);
    // Puts two products into the shop, the rows that the question counts and the clearing removes.
    ASSERT_TRUE(SendGoods(shop_, settings_).ok());
    ASSERT_TRUE(SaveShopSettings(settings_));
    TFPSSklep f;
    f.ShowSettings();
    CurrentUserLevel = 2;
    TestUi().Reset();
    f.HLdAnchorClick("CZPR");
    EXPECT_EQ(S(TestUi().LastNotice()), "Czyszczenie danych sklepu wymaga uprawnień poziomu 3");
    EXPECT_EQ(ShopCount("product"), 2);
    CurrentUserLevel = 3;
    TestUi().Reset();
    // The answer 0 declines: the question must have been asked with the count, and both products
    // stay.
    TestUi().Answer({0});
    f.HLdAnchorClick("CZPR");
    ASSERT_EQ(TestUi().questions.size(), 1);
    EXPECT_TRUE(TestUi().questions[0].contains("( 2 )")) << S(TestUi().questions[0]);
    EXPECT_EQ(ShopCount("product"), 2);
    TestUi().Answer({1});
    f.HLdAnchorClick("CZPR");
    EXPECT_EQ(ShopCount("product"), 0);
    EXPECT_EQ(S(TestUi().LastNotice()), "Wykonano");
    // CurrentUserLevel is global, so it is put back for the tests that follow.
    CurrentUserLevel = 0;
}

TEST_P(ShopListsTest, TheOrdersListReadsShopOrdersThroughTheWindow) {
    TFPSSklep f;
    TestUi().Reset();
    // Nothing has been stored yet, so the window stops with a notice. It is never handed shop_ and
    // finds the shop through the saved settings.
    ASSERT_TRUE(CallMethod(&f, "LoadShopOrders"));
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie zdefiniowano Konta sklepu");
    ASSERT_TRUE(SaveShopSettings(settings_));
    ShopExec("INSERT INTO ps_customer (id_customer, id_gender, secure_key, email, passwd, lastname,"
             " firstname, date_add, date_upd) VALUES (1, 1, 'k', 'jan@b.pl', 'p', 'K', 'J', NOW(), NOW())");
    ShopExec("INSERT INTO ps_address (id_address, address1, city) VALUES (1, 'Polna 1', 'Radom')");
    // The order has no detail rows; it is still read and counted.
    ShopExec("INSERT INTO ps_orders (id_order, id_customer, id_address_invoice, date_add, payment)"
             " VALUES (4, 1, 1, '2026-01-15 10:30:00', 'Przelew')");
    TestUi().Reset();
    ASSERT_TRUE(CallMethod(&f, "LoadShopOrders"));
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakończono wczytywanie\r\rliczba wczytanych zamówień=1");
    EXPECT_EQ(Count("zams", "zID = '4'"), 1);
}

TEST_P(ShopListsTest, WithdrawingAClientPublishesNoGoods) {
    AddShopGoods("A1", "Napoje", 10, 1);
    // The goods are withdrawn beforehand, so the last check would notice a client action that
    // wrote to the goods table as well.
    ASSERT_TRUE(SetGoodsInShop({"T.A1"}, false));
    AddShopClient("K1", "a@b.pl", "", 0);
    ASSERT_TRUE(SaveShopSettings(settings_));
    TFtowarPS w;
    w.ListKind = "K";
    w.show();
    ASSERT_GE(w.SGk->rowCount(), 1);
    // The action works on the current row, so one must be selected before the click.
    w.SGk->setCurrentCell(0, 2);
    w.WithdrawClientClick();
    EXPECT_EQ(S(Local("SELECT iNET FROM " + Tab("klienci") + " WHERE ID = 'K1'").toString()), "N");
    EXPECT_EQ(S(Local("SELECT iNET FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toString()), "N");
    w.hide();
}

INSTANTIATE_TEST_SUITE_P(Engines, ShopListsTest, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
