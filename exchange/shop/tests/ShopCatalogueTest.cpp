// Taxes, categories, goods and the prices pass against the shop's tables.
#include <QDir>
#include <QTemporaryDir>

#include "core/ExchangeMarks.h"
#include "core/Values.h"
#include "exchange/shop/tests/ShopFixture.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela::test {
namespace {

// Runs the shop passes against the firm's tables and a shop database, then reads both sides back
// to compare them. Each test seeds groups and goods, calls a pass such as SendGoods or
// SendPricesAndStock, and checks the returned counts, the shop rows and the shop numbers written
// back to the firm: F2 in defs for a tax or category, nID in towary for a product. Those numbers
// and the Akt marks carry state from one pass to the next, so a test about updating sends the
// goods first and then sets Akt to T to queue them again.
class ShopCatalogueTest : public ShopTest {};

// The tag order is pinned as well as the values, so reordering or adding a tag in ShopSettingsText
// fails here even when the text still reads back correctly.
TEST_P(ShopCatalogueTest, SettingsKeepFifteenTagsInOrderAndTheirSecretsStored) {
    TShopSettings s = settings_;
    s.password = "hasło'bazy";
    s.key = "KLUCZ";
    s.priceLevel = 3;
    s.nameSource = 1;
    s.basicVat = "23%";
    const QString text = ShopSettingsText(s);
    QStringList tags;
    // Collects the closing tags only, so each pair counts once. For "</KON>" starting at 0 the '>'
    // is at 5, and mid(2, 3) gives "KON"; the search then resumes two characters on, past this
    // "</".
    for (qsizetype at = text.indexOf("</"); at >= 0; at = text.indexOf("</", at + 2))
        tags << text.mid(at + 2, text.indexOf('>', at) - at - 2);
    EXPECT_EQ(tags.join(','), "KON,HAS,SER,BAZ,POR,PREF,JEZ,SV,KEY,ASK,APA,MAG,RC,NAZ,ZONLY");
    EXPECT_FALSE(text.contains("hasło'bazy"));
    EXPECT_FALSE(text.contains("KLUCZ"));
    // The password holds an apostrophe and a Polish letter, so this also shows that protecting and
    // restoring a secret keeps such characters.
    EXPECT_EQ(ShopSettingsFromText(text), s);
    // An older text holding the password in the clear is still read; missing tags take defaults.
    const TShopSettings old = ShopSettingsFromText("<HAS>stare</HAS>");
    EXPECT_EQ(S(old.password), "stare");
    EXPECT_EQ(S(old.prefix), "ps_");
    EXPECT_EQ(S(old.warehouse), "1");
    EXPECT_EQ(S(old.basicVat), "23%");
    // Saved through the session: the stored row holds no secret in the clear and reads back.
    ASSERT_TRUE(SaveShopSettings(s));
    // Settings are loaded again from the database first, so that the comparison below covers the
    // stored row.
    ASSERT_TRUE(dane->LoadSettings());
    EXPECT_EQ(LoadedShopSettings(), s);
    EXPECT_FALSE(Local("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = 'PSKLEP'").toString().contains("KLUCZ"));
}

// A failed save must leave both copies of the settings alone: the PSKLEP row and the settings
// loaded in the session. Both are captured before the key is made unreadable.
TEST_P(ShopCatalogueTest, SettingsWhoseSecretsCannotBeProtectedAreNotSaved) {
    ASSERT_TRUE(SaveShopSettings(settings_));
    const QString before = Local("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = 'PSKLEP'").toString();
    const TShopSettings loaded = LoadedShopSettings();
    // A configuration folder whose key cannot be read: nothing can be protected there.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A directory stands where the key file is expected, so it can be neither opened as a file nor
    // replaced by simply writing one.
    ASSERT_TRUE(QDir(home.path()).mkdir("secret.key"));
    const QByteArray saved = qgetenv("TROVELA_HOME");
    qputenv("TROVELA_HOME", home.path().toUtf8());
    TShopSettings s = settings_;
    s.password = "nowe hasło";
    // The result is kept in a variable so that TROVELA_HOME is put back before any check runs; the
    // reads below then work with the usual configuration folder again.
    const bool stored = SaveShopSettings(s);
    qputenv("TROVELA_HOME", saved);
    EXPECT_FALSE(stored);
    EXPECT_FALSE(LastExecError.isEmpty());
    EXPECT_EQ(S(Local("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = 'PSKLEP'").toString()), S(before));
    EXPECT_TRUE(LoadedShopSettings() == loaded);
}

TEST_P(ShopCatalogueTest, AdminAddressKeepsHttpsAndGetsItsSlash) {
    // Even an empty address gets both the scheme and the closing slash, hence three slashes in a
    // row.
    EXPECT_EQ(S(NormalisedAdminAddress("")), "http:///");
    EXPECT_EQ(S(NormalisedAdminAddress("sklep.pl/admin")), "http://sklep.pl/admin/");
    // The scheme is recognised whatever its letter case and kept as typed, and a slash already at
    // the end is not doubled.
    EXPECT_EQ(S(NormalisedAdminAddress("HTTP://sklep.pl/")), "HTTP://sklep.pl/");
    EXPECT_EQ(S(NormalisedAdminAddress("https://sklep.pl/admin")), "https://sklep.pl/admin/");
}

// The prefix becomes part of the table names, which cannot be bound as parameters, so Open has to
// refuse a bad one itself.
TEST_P(ShopCatalogueTest, ThePrefixIsCheckedBeforeAnyStatement) {
    TShopSettings s = settings_;
    s.prefix = "ps_; DROP TABLE ps_lang; --";
    TShopDb other;
    QString error;
    EXPECT_FALSE(other.Open(s, &error));
    EXPECT_TRUE(error.contains("prefix")) << S(error);
    // Counted over the fixture's own connection: both language rows are still there, so the DROP
    // inside the prefix did not run.
    EXPECT_EQ(ShopCount("lang"), 2);
}

TEST_P(ShopCatalogueTest, TaxesAreLinkedCreatedOnceAndChanged) {
    // Every rate loses its shop number, so the links seen below are made by the calls under test.
    // ExecSql answers 1 for success here, not the number of rows.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("defs") + " SET F2 = NULL WHERE Pole = 'SV'"), 1);
    QList<TFirmVatRate> rates;
    ASSERT_TRUE(ReadFirmVatRates("23%", &rates));
    // An unknown label gives an empty rate rather than a failure, which is why the id of the 8%
    // rate is checked before it is used.
    const auto find = [&](const QString& label) {
        for (const TFirmVatRate& r : rates)
            if (r.label == label) return r;
        return TFirmVatRate{};
    };
    // The basic rate without a shop number is taken as shop tax 1, and stored so.
    EXPECT_EQ(find("23%").shopId, 1);
    EXPECT_EQ(Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = ?", {find("23%").id}).toInt(), 1);
    const TFirmVatRate eight = find("8%");
    ASSERT_FALSE(eight.id.isEmpty());
    EXPECT_EQ(eight.shopId, 0);
    const qint64 id = CreateShopTax(shop_, 2, eight.id, eight.rate);
    // Shop tax 1 already exists, so a newly made one must have a higher number.
    ASSERT_GT(id, 1) << S(shop_.LastError);
    EXPECT_EQ(S(ShopValue("SELECT name FROM ps_tax_lang WHERE id_tax = ? AND id_lang = 2", {id}).toString()), "VAT 8%");
    EXPECT_EQ(Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = ?", {eight.id}).toLongLong(), id);
    // A second time a tax of that rate exists: nothing changes.
    EXPECT_EQ(CreateShopTax(shop_, 2, eight.id, eight.rate), 0);
    // Tax 1 and the new 8% tax; the repeated call above added no third row.
    EXPECT_EQ(ShopCount("tax"), 2);
    // Changing the rate has to rewrite the name too, since the name is built from it: 8 gives "VAT
    // 8%" and 7 gives "VAT 7%".
    ASSERT_TRUE(UpdateShopTax(shop_, id, 7));
    EXPECT_DOUBLE_EQ(ShopValue("SELECT rate FROM ps_tax WHERE id_tax = ?", {id}).toDouble(), 7);
    EXPECT_EQ(S(ShopValue("SELECT name FROM ps_tax_lang WHERE id_tax = ?", {id}).toString()), "VAT 7%");
}

TEST_P(ShopCatalogueTest, CategoriesAreMadeInEveryLanguageRenamedAndSkippedWhenHidden) {
    AddGroup("Napoje");
    AddGroup("Ukryta", -1);
    TShopPassResult r = SendCategories(shop_, settings_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    // Two groups were added but only Napoje is counted; the one added with -1 is passed over
    // without an error.
    EXPECT_EQ(r.sent, 1);
    const qint64 n = Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = 'GT.Napoje'").toLongLong();
    ASSERT_GT(n, 1);
    // One name row for each of the shop's two languages; a category lacking one would have no name
    // in that language.
    EXPECT_EQ(ShopCount("category_lang", "id_category = ? AND name = 'Napoje'", {n}), 2);
    EXPECT_EQ(ShopCount("category_group", "id_category = ? AND id_group = 1", {n}), 1);
    // Category 1 is the shop's root and exists beforehand, so it is left out of the count.
    EXPECT_EQ(ShopCount("category", "id_category <> 1"), 1);
    EXPECT_EQ(S(Local("SELECT AktK FROM " + Tab("defs") + " WHERE ID = 'GT.Napoje'").toString()), "N");
    // Renamed in the program: the same category gets the new name.
    ASSERT_EQ(UpdateRowById("defs", {{"Nazw", "Soki"}, {"Akt", "T"}}, "GT.Napoje"), 1);
    r = SendCategories(shop_, settings_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(ShopCount("category_lang", "id_category = ? AND name = 'Soki'", {n}), 2);
    // Still one category besides the root, so the stored F2 led to an update and not to a second
    // insert.
    EXPECT_EQ(ShopCount("category", "id_category <> 1"), 1);
}

// Follows the goods from the firm's card to the product, language and category rows in the shop.
// The categories pass is not called, so SendGoods itself has to create the missing category before
// it can place the products in it.
TEST_P(ShopCatalogueTest, GoodsArriveWithPriceStockTaxCategoryAndTexts) {
    AddGroup("Napoje");
    AddShopGoods("A1", "Napoje", 123.0, 10.5);
    // The sn text carries the shop names in tags: N ends up as the short description and O as the
    // product name, as checked below.
    AddShopGoods("A2", "Napoje", 24.6, 3, "<N>Krótka</N><O>Długa nazwa</O>");
    AddShopGoods("A3", "", 10, 1);  // without a group: never sent
    const TShopPassResult r = SendGoods(shop_, settings_, {}, 1);
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(r.created, 2);
    const qint64 cat = Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = 'GT.Napoje'").toLongLong();
    ASSERT_GT(cat, 1);
    // The pass writes the new product's number into nID; later passes find the product by it, and
    // 0 means the card is not in the shop.
    const qint64 a1 = Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toLongLong();
    const qint64 a2 = Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A2'").toLongLong();
    ASSERT_GT(a1, 0);
    ASSERT_GT(a2, 0);
    EXPECT_EQ(Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A3'").toLongLong(), 0);
    QSqlQuery q;
    ASSERT_TRUE(shop_.Query(q, "SELECT price, quantity, id_tax, id_category_default, reference,"
                               " supplier_reference, weight FROM ps_product WHERE id_product = ?",
                            {a1}));
    ASSERT_TRUE(q.next());
    // The shop gets the net price: 123.00 at 23% is 123 / 1.23 = 100.00.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 100.0);
    EXPECT_EQ(q.value(1).toInt(), 10);  // 10.5 rounds half to even
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toLongLong(), cat);
    EXPECT_EQ(S(q.value(4).toString()), "A1");
    EXPECT_EQ(S(q.value(5).toString()), "K-A1");
    EXPECT_FLOAT_EQ(q.value(6).toFloat(), 1.25f);
    EXPECT_EQ(ShopCount("product_lang", "id_product = ?", {a1}), 2);
    EXPECT_EQ(S(ShopValue("SELECT name FROM ps_product_lang WHERE id_product = ? AND id_lang = 2", {a2}).toString()),
              "Długa nazwa");
    EXPECT_EQ(S(ShopValue("SELECT description_short FROM ps_product_lang WHERE id_product = ?", {a2}).toString()),
              "Krótka");
    EXPECT_EQ(S(ShopValue("SELECT meta_title FROM ps_product_lang WHERE id_product = ?", {a1}).toString()),
              "Towar A1");
    // The position within the category is the product's own number, so two products cannot share
    // one.
    EXPECT_EQ(ShopCount("category_product", "id_category = ? AND id_product = ? AND position = ?", {cat, a1, a1}), 1);
    // Carried: only the shop's own mark is cleared, the others still carry the change.
    EXPECT_EQ(S(Local("SELECT " + Concat({"AktK", "AktS", "AktR", "Akt"}) + " FROM " + Tab("towary") +
                      " WHERE ID = 'T.A1'").toString()),
              "NTTN");
    EXPECT_EQ(Local("SELECT Wers FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toInt(), 1);
    // A3 was not sent, yet nothing is left to do: goods without a group do not count as waiting
    // work.
    EXPECT_EQ(CountShopWork().goods, 0);
}

// NULL columns and quotes can each break a statement in their own way, and the insert and the
// update are separate paths, so both cards go through both.
TEST_P(ShopCatalogueTest, GoodsWithEmptyColumnsOrQuotedTextsArriveAsTheyAre) {
    AddGroup("Napoje");
    AddShopGoods("A1", "Napoje", 123.0, 2);
    AddShopGoods("A2", "Napoje", 123.0, 2);
    // A1 has no name, description, catalogue number or shop names at all; A2 has quotes and
    // Polish letters in them.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") +
                      " SET Nazw = NULL, Opis = NULL, Kat = NULL, sn = NULL WHERE ID = 'T.A1'"),
              1);
    const QString quoted = "Sok 'Łąka' \"żółty\"";
    ASSERT_EQ(UpdateRowById("towary", {{"Nazw", quoted}, {"Kat", "K'1"}}, "T.A2"), 1);
    for (int pass = 0; pass < 2; ++pass) {  // made, then updated
        SCOPED_TRACE(pass);
        // The first pass cleared the marks, so without this the second one would find nothing to
        // send.
        ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Akt = 'T'"), 1);
        const TShopPassResult r = SendGoods(shop_, settings_);
        ASSERT_TRUE(r.ok()) << S(r.error);
        EXPECT_EQ(r.sent, 2);
        const qint64 a1 = Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toLongLong();
        const qint64 a2 = Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A2'").toLongLong();
        ASSERT_GT(a1, 0);
        EXPECT_EQ(S(ShopValue("SELECT name FROM ps_product_lang WHERE id_product = ? AND id_lang = 2", {a1})
                        .toString()),
                  "");
        // With no text to use, the short description falls back to the card's code, while the name
        // checked above stays empty.
        EXPECT_EQ(S(ShopValue("SELECT description_short FROM ps_product_lang WHERE id_product = ?", {a1})
                        .toString()),
                  "A1");
        EXPECT_EQ(S(ShopValue("SELECT name FROM ps_product_lang WHERE id_product = ? AND id_lang = 2", {a2})
                        .toString()),
                  S(quoted));
        EXPECT_EQ(S(ShopValue("SELECT supplier_reference FROM ps_product WHERE id_product = ?", {a2})
                        .toString()),
                  "K'1");
    }
    // Two products after two passes: the second pass updated the rows of the first.
    EXPECT_EQ(ShopCount("product"), 2);
}

TEST_P(ShopCatalogueTest, GoodsOfARateWithoutItsShopTaxWaitInsteadOfGoingUnderAnotherRate) {
    AddGroup("Napoje");
    AddShopGoods("A1", "Napoje", 108.0, 2);
    // The rate's name and its number are changed together, as the tax is found by the name and the
    // net price comes from the number: 108 / 1.08 = 100.
    ASSERT_EQ(UpdateRowById("towary", {{"NVat", "8%"}, {"Vat", 8}}, "T.A1"), 1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("defs") + " SET F2 = NULL WHERE Pole = 'SV' AND Nazw = '8%'"), 1);
    // The shop's tax 1 is 23%: the goods of 8% are not sent under it.
    TShopPassResult r = SendGoods(shop_, settings_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    // A card that cannot go is reported in problems and not in error, so the pass still answers ok
    // and the other goods would have been sent.
    EXPECT_EQ(r.sent, 0);
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].contains("8%")) << S(r.problems[0]);
    EXPECT_EQ(ShopCount("product"), 0);
    // The card keeps its mark, which is what lets the same call succeed once the tax exists, with
    // no new edit of the card.
    EXPECT_EQ(CountShopWork().goods, 1);
    // Linked to a shop tax of its rate, they go.
    const QString eight = Local("SELECT ID FROM " + Tab("defs") + " WHERE Pole = 'SV' AND Nazw = '8%'").toString();
    const qint64 tax = CreateShopTax(shop_, 2, eight, 8);
    ASSERT_GT(tax, 1) << S(shop_.LastError);
    r = SendGoods(shop_, settings_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(ShopValue("SELECT id_tax FROM ps_product").toLongLong(), tax);
    EXPECT_DOUBLE_EQ(ShopValue("SELECT price FROM ps_product").toDouble(), 100.0);
    // Moved to 5% in the program: the prices pass sends no price of 5% to the product of 8%.
    ASSERT_EQ(UpdateRowById("towary", {{"NVat", "5%"}, {"Vat", 5}, {"CB1", 110.25}, {"Akt", "T"}}, "T.A1"), 1);
    r = SendPricesAndStock(shop_, settings_, true);
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.problems.size(), 1);
    EXPECT_DOUBLE_EQ(ShopValue("SELECT price FROM ps_product").toDouble(), 100.0);
    // The refused card stays queued, so the change of rate is not lost.
    EXPECT_EQ(CountShopWork().goods, 1);
}

TEST_P(ShopCatalogueTest, AChangedProductIsUpdatedAndADeletedOneMadeAgain) {
    AddGroup("Napoje");
    AddGroup("Soki");
    AddShopGoods("A1", "Napoje", 123.0, 2);
    AddShopGoods("A2", "Napoje", 123.0, 2);
    ASSERT_TRUE(SendGoods(shop_, settings_).ok());
    const qint64 a1 = Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toLongLong();
    const qint64 a2 = Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A2'").toLongLong();
    // A1 changes price, stock and group; A2 was deleted in the shop.
    ASSERT_EQ(UpdateRowById("towary", {{"CB1", 246.0}, {"STAN", 7}, {"Gr", "Soki"}, {"Akt", "T"}}, "T.A1"), 1);
    ASSERT_EQ(UpdateRowById("towary", {{"Akt", "T"}}, "T.A2"), 1);
    // The firm still holds a2 as the number of this product, so the pass has to notice that the
    // row is gone instead of updating nothing and calling it sent.
    ShopExec("DELETE FROM ps_product WHERE id_product = ?", {a2});
    const TShopPassResult r = SendGoods(shop_, settings_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(r.sent, 2);
    // Both cards were sent, but only the remade A2 counts as created.
    EXPECT_EQ(r.created, 1);
    EXPECT_EQ(Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toLongLong(), a1);
    // The remade product has a new number, and nID must follow it or the next pass would look for
    // the deleted row again.
    EXPECT_GT(Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A2'").toLongLong(), a2);
    EXPECT_DOUBLE_EQ(ShopValue("SELECT price FROM ps_product WHERE id_product = ?", {a1}).toDouble(), 200.0);
    EXPECT_EQ(ShopValue("SELECT quantity FROM ps_product WHERE id_product = ?", {a1}).toInt(), 7);
    const qint64 soki = Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = 'GT.Soki'").toLongLong();
    // The product moved to its new group's category only; its default category stays.
    EXPECT_EQ(ShopCount("category_product", "id_product = ?", {a1}), 1);
    EXPECT_EQ(ShopCount("category_product", "id_product = ? AND id_category = ?", {a1, soki}), 1);
    EXPECT_NE(ShopValue("SELECT id_category_default FROM ps_product WHERE id_product = ?", {a1}).toLongLong(), soki);
    EXPECT_EQ(ShopCount("product"), 2);
}

// The third argument of SendPricesAndStock chooses between changed goods only (true) and all goods
// that have a product in the shop (false).
TEST_P(ShopCatalogueTest, PricesPassSendsPriceStockAndWeightOfGoodsInTheShop) {
    AddGroup("Napoje");
    AddShopGoods("A1", "Napoje", 123.0, 2);
    AddShopGoods("A2", "Napoje", 123.0, 2);
    ASSERT_TRUE(SendGoods(shop_, settings_).ok());
    AddShopGoods("A3", "Napoje", 50, 1);  // not in the shop yet: passed over
    const qint64 a1 = Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A1'").toLongLong();
    const qint64 a2 = Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A2'").toLongLong();
    // The expected net price is 61.5 / 1.23 = 50.
    ASSERT_EQ(UpdateRowById("towary", {{"CB1", 61.5}, {"STAN", 4}, {"Waga", 2.5}, {"Akt", "T"}}, "T.A1"), 1);
    // A2 changed in the shop only: the changed-only pass leaves it, the full one sends it.
    ShopExec("UPDATE ps_product SET price = 1 WHERE id_product = ?", {a2});
    TShopPassResult r = SendPricesAndStock(shop_, settings_, true);
    ASSERT_TRUE(r.ok()) << S(r.error);
    // Only A1 counts: A2 is unchanged in the firm, and A3 has no product to update.
    EXPECT_EQ(r.sent, 1);
    EXPECT_DOUBLE_EQ(ShopValue("SELECT price FROM ps_product WHERE id_product = ?", {a1}).toDouble(), 50.0);
    EXPECT_FLOAT_EQ(ShopValue("SELECT weight FROM ps_product WHERE id_product = ?", {a1}).toFloat(), 2.5f);
    EXPECT_DOUBLE_EQ(ShopValue("SELECT price FROM ps_product WHERE id_product = ?", {a2}).toDouble(), 1.0);
    r = SendPricesAndStock(shop_, settings_, false);
    ASSERT_TRUE(r.ok()) << S(r.error);
    // A1 and A2. A3 is left out even by the full pass, which creates no products; that remains the
    // work of SendGoods.
    EXPECT_EQ(r.sent, 2);
    EXPECT_DOUBLE_EQ(ShopValue("SELECT price FROM ps_product WHERE id_product = ?", {a2}).toDouble(), 100.0);
    EXPECT_EQ(ShopCount("product"), 2);
    EXPECT_EQ(Local("SELECT nID FROM " + Tab("towary") + " WHERE ID = 'T.A3'").toLongLong(), 0);
}

TEST_P(ShopCatalogueTest, ClearingCategoriesMarksTheGroupsAndTheGoodsPassMakesThemAgain) {
    AddGroup("Napoje");
    AddShopGoods("A1", "Napoje", 123.0, 2);
    ASSERT_TRUE(SendGoods(shop_, settings_).ok());
    const qint64 before = Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = 'GT.Napoje'").toLongLong();
    // The root category is not counted, matching what the clearing below deletes.
    EXPECT_EQ(CountShopRows(shop_, ShopClear::Categories), 1);
    ASSERT_TRUE(ClearShopRows(shop_, ShopClear::Categories)) << S(shop_.LastError);
    EXPECT_EQ(ShopCount("category"), 1);  // the root stays
    // The old number must not survive, since it would point at a deleted category; -1 marks the
    // group as needing a new one.
    EXPECT_EQ(Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = 'GT.Napoje'").toInt(), -1);
    // Only the card is queued, not its group, so the category made again below comes from the
    // goods pass meeting the -1.
    ASSERT_EQ(UpdateRowById("towary", {{"Akt", "T"}}, "T.A1"), 1);
    ASSERT_TRUE(SendGoods(shop_, settings_).ok());
    const qint64 after = Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = 'GT.Napoje'").toLongLong();
    EXPECT_GT(after, before);
    EXPECT_EQ(ShopCount("category_product", "id_category = ?", {after}), 1);
    ASSERT_TRUE(ClearShopRows(shop_, ShopClear::Products));
    // Products go together with their texts and category links; the sum is zero only if all three
    // tables are empty, as no count can be negative.
    EXPECT_EQ(ShopCount("product") + ShopCount("product_lang") + ShopCount("category_product"), 0);
}

// The goods pass with one of its reads of the firm failing past its first rows: the groups of the
// goods to send, the shop numbers of the groups, rates and producers, the goods themselves. The
// goods of a group read in none of them went to the shop's home category (their own category
// taken from them), or the goods not read were left out of a pass that answered success.
TEST_P(ShopCatalogueTest, AGoodsPassWhoseReadFailsPartwaySendsEveryCardOrNone) {
    if (engine() != Engine::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    const QStringList cards{"A1", "A2", "A3", "A4", "A5", "A6"};
    // The cards start without a group; each turn below gives them one.
    for (const QString& kod : cards) AddShopGoods(kod, "", 123.0, 2);
    // The products' categories in the shop, card by card.
    auto categories = [&] {
        QStringList out;
        for (const QString& kod : cards) {
            const qint64 p = Local("SELECT nID FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toLongLong();
            QSqlQuery q;
            EXPECT_TRUE(shop_.Query(q, "SELECT id_category FROM ps_category_product WHERE id_product = ?"
                                       " ORDER BY id_category", {p}));
            QString c = kod + ":";
            while (q.next()) c += " " + q.value(0).toString();
            out << c;
        }
        return out;
    };
    // The start of the statement to break, and the words that name it in a failure message.
    const struct {
        const char* read;
        const char* what;
    } cases[] = {
        {"SELECT DISTINCT Gr FROM ", "the groups of the goods"},
        {"SELECT Nazw, F2 FROM ", "the shop numbers of the dictionaries"},
        {"SELECT ID, Kod, Nazw, Opis, sn", "the goods"},
    };
    int round = 0;
    for (const auto& c : cases) {
        int n = 1, failed = 0;
        // n is how far the read may get before it is broken, growing by 7 a turn: 1, 8, 15 and so
        // on. The loop ends once the pass completes with no interruption hit; the bound of 5000
        // stops it if that never happens.
        for (bool reachedEnd = false; !reachedEnd && n < 5000; n += 7) {
            SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(n));
            // Every card moved to a group of three new ones, none of them in the shop yet; the
            // groups of the round before gone, so that the reads keep their length.
            ASSERT_EQ(ExecSql("DELETE FROM " + Tab("defs") + " WHERE ID LIKE ?",
                              {QString("GT.G%1.%").arg(round)}),
                      1);
            ++round;
            // Six cards share three groups by i % 3: A1 and A4 take the first, A2 and A5 the
            // second, A3 and A6 the third. Each group is added only on its first use.
            for (int i = 0; i < cards.size(); ++i) {
                const QString group = QString("G%1.%2").arg(round).arg(i % 3);
                if (i < 3) AddGroup(group);
                ASSERT_EQ(UpdateRowById("towary", {{"Gr", group}, {"Akt", "T"}}, "T." + cards[i]), 1);
            }
            const QStringList before = categories();
            TShopPassResult r;
            {
                // The interruption lives only in this block, so the checks and the repeated pass
                // below read undisturbed. Hit has to be asked before the object is gone.
                TReadInterruption interruption(c.read, n);
                r = SendGoods(shop_, settings_);
                reachedEnd = !interruption.Hit();
            }
            // Success is allowed only with every card sent; an ok with fewer would mean that a
            // read cut short was taken for a complete one.
            if (r.ok()) {
                EXPECT_EQ(r.sent, cards.size());
            } else {
                ++failed;
                EXPECT_EQ(categories(), before);
                EXPECT_EQ(CountShopWork().goods, cards.size());
                // Nothing was lost by the failure: the same call now carries all the cards, so
                // both branches reach the check of the categories in the same state.
                ASSERT_TRUE(SendGoods(shop_, settings_).ok());
            }
            for (int i = 0; i < cards.size(); ++i) {
                const QString group = QString("G%1.%2").arg(round).arg(i % 3);
                const qint64 cat = Local("SELECT F2 FROM " + Tab("defs") + " WHERE ID = ?", {"GT." + group}).toLongLong();
                EXPECT_EQ(categories().at(i), cards[i] + ": " + QString::number(cat));
            }
            // Stops at the first bad step, as the following turns would build on a wrong state and
            // repeat the same failure many times.
            if (HasFailure()) return;
        }
        // Guards the test itself: if the statement's text changed and the interruption no longer
        // matched it, every pass would succeed and nothing would have been tested.
        EXPECT_GT(failed, 1) << c.what << ": the read is interrupted past its first rows";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ShopCatalogueTest, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
