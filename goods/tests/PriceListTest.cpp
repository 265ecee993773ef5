// Client price lists on every engine: the header's refusals, a client change taking the lines
// along, deleting a list with its lines, adding goods at the cards' current prices, and the
// editor's bulk operations; the editor screen itself on SQLite.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "clients/ClientRecord.h"
#include "core/Values.h"
#include "goods/PriceLists.h"
#include "goods/TFCen.h"
#include "goods/TFcennik.h"
#include "goods/tests/GoodsListFixture.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;

class PriceListTest : public test::GoodsFirmTest {
  protected:
    void SetUp() override {
        GoodsFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddGoods({.id = "G1", .kod = "A1", .nazw = "Alfa", .gr = "Farby", .cz = 8, .cn1 = 10, .cb1 = 12.3});
        AddGoods({.id = "G2", .kod = "B1", .nazw = "Beta", .cn1 = 20, .cb1 = 24.6});
        ASSERT_EQ(UpdateRowById("towary", {{"CN2", 9.0}, {"CN3", 8.0}}, "G1"), 1);
    }
    PriceListHeader List(const QString& id, const QString& alias) {
        PriceListHeader h;
        h.id = id;
        h.alias = alias;
        h.name = "Cennik " + id;
        return h;
    }
    double Price(const QString& kod, int level, const QString& list = "L1") {
        return VariantToFloat(QueryValue("SELECT c" + QString::number(level) + " FROM " + Tab("cenniki") +
                                             " WHERE doid = ? AND Kod = ? AND anul <> 'T'",
                                         {list, kod}));
    }
};

// A list's name and description keep their quotes.
TEST_P(PriceListTest, HeaderTextsKeepTheirQuotes) {
    PriceListHeader h = List("L1", "KLIENT1");
    h.name = "Cennik \"Hurt\" O'Neill";
    h.description = "Dla 'stałych' klientów";
    ASSERT_EQ(SavePriceListHeader(h, true), "");
    EXPECT_EQ(Str("SELECT Kod FROM " + Tab("cenniki") + " WHERE ID = 'L1'"), h.name);
    EXPECT_EQ(Str("SELECT nazw FROM " + Tab("cenniki") + " WHERE ID = 'L1'"), h.description);
}

TEST_P(PriceListTest, HeadersAndLines) {
    PriceListHeader h = List("L1", "KLIENT1");
    h.name.clear();
    EXPECT_EQ(SavePriceListHeader(h, true), PriceListNameMissingText);
    h.name = "Cennik";
    ASSERT_EQ(SavePriceListHeader(h, true), "");
    EXPECT_EQ(SavePriceListHeader(List("L2", "KLIENT1"), true), PriceListExistsText);
    ASSERT_EQ(SavePriceListHeader(List("L2", ""), true), "");
    EXPECT_EQ(SavePriceListHeader(List("L3", ""), true), PriceListExistsText);  // a second general list
    EXPECT_EQ(Str("SELECT gr FROM " + Tab("cenniki") + " WHERE ID = 'L1'"), DefaultPriceListOptions);

    // the card's prices now, whatever a picker read before; an item already listed is not added twice
    ASSERT_EQ(UpdateRowById("towary", {{"CN1", 11.0}}, "G1"), 1);
    int added = 0;
    ASSERT_EQ(AddGoodsToPriceList(h, {"G1", "G2", "G1"}, &added), "");
    EXPECT_EQ(added, 2);
    EXPECT_DOUBLE_EQ(Price("A1", 1), 11);
    EXPECT_DOUBLE_EQ(Price("A1", 3), 8);
    ASSERT_EQ(AddGoodsToPriceList(h, {"G1"}, &added), "");
    EXPECT_EQ(added, 0);

    // a new client takes the lines along; the editor finds them by the list
    h.alias = "KLIENT2";
    ASSERT_EQ(SavePriceListHeader(h, false), "");
    EXPECT_EQ(Count("cenniki", "doid = 'L1' AND alias = 'KLIENT2'"), 2);
    EXPECT_EQ(LoadPriceListLines("L1", false).size(), 2);
    EXPECT_EQ(SavePriceListHeader(List("L2", "KLIENT2"), false), PriceListExistsText);

    // discount 10 % twice gives 81 %; an amount above the price goes negative
    QStringList ids;
    for (const PriceListLine& l : LoadPriceListLines("L1", false)) ids << l.id;
    ASSERT_EQ(DiscountPriceListLines(ids, PriceListDiscount::Percent, 10), "");
    ASSERT_EQ(DiscountPriceListLines(ids, PriceListDiscount::Percent, 10), "");
    EXPECT_DOUBLE_EQ(Price("B1", 1), 16.2);
    ASSERT_EQ(DiscountPriceListLines(ids, PriceListDiscount::Amount, 20), "");
    EXPECT_DOUBLE_EQ(Price("B1", 1), -3.8);
    ASSERT_EQ(RatePriceListLines(ids, 1, "EUR"), "");
    EXPECT_DOUBLE_EQ(Price("B1", 1), -3.8);
    EXPECT_EQ(Count("cenniki", "doid = 'L1' AND wal = 'EUR'"), 2);
    ASSERT_EQ(PriceListLinesToCardPrices(ids, false), "");
    EXPECT_DOUBLE_EQ(Price("B1", 1), 20);

    // a deleted line is skipped by the bulk operations and can be added again
    ASSERT_EQ(DeletePriceListLine(ids[0]), "");
    ASSERT_EQ(DiscountPriceListLines(ids, PriceListDiscount::Percent, 50), "");
    ASSERT_EQ(AddGoodsToPriceList(h, {"G1"}, &added), "");
    EXPECT_EQ(added, 1);
    ASSERT_EQ(SetPriceListCurrency("L1", "USD"), "");
    EXPECT_EQ(Count("cenniki", "(ID = 'L1' OR doid = 'L1') AND wal = 'USD'"), 3);

    // deleting the list removes its lines, also exchanged ones
    ASSERT_EQ(UpdateRows("cenniki", {{"wers", 3}}, "doid = 'L1'"), 1);
    test::ExpectAtomicAtEveryStatement([] {
        const QString e = DeletePriceList("L1");
        return test::SaveOutcome{e.isEmpty(), e};
    }, {"cenniki", "dziennik"});
    EXPECT_EQ(Count("cenniki", "ID = 'L1' OR doid = 'L1'"), 0);
    EXPECT_EQ(Count("dziennik", "Typ = 'CEN'"), 1);
}

TEST(PriceListArithmetic, Discounts) {
    EXPECT_DOUBLE_EQ(DiscountedPrice(10, PriceListDiscount::Percent, 10), 9);
    EXPECT_DOUBLE_EQ(DiscountedPrice(9, PriceListDiscount::Percent, 10), 8.1);
    EXPECT_DOUBLE_EQ(DiscountedPrice(5, PriceListDiscount::Amount, 7.005), -2.01);
}

TEST_P(PriceListTest, EditorScreen) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen runs on one engine";
    RegisterGoodsStockScreens();
    RegisterGoodsRegisterScreens();
    PriceListHeader h = List("L1", "");
    ASSERT_EQ(SavePriceListHeader(h, true), "");
    h = *LoadPriceListHeader("L1");
    auto* e = EnsureForm<TFcennik>();
    e->Open(h);
    e->show();
    auto& ui = test::TestUi();
    ui.modalHandlers["TFTowarNW"] = [](QDialog* d) {
        SetField(d, "TickedRows", QVariantList{QVariantMap{{"ID", "G1"}}, QVariantMap{{"ID", "G2"}}});
        return mrOk;
    };
    e->PanelOpAnchorClick("DOD");
    ASSERT_EQ(e->SG->rowCount(), 2);
    // the currency column hidden and kept in the options
    e->LBox->item(8)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(e->SG->isColumnHidden(5));
    EXPECT_EQ(Str("SELECT gr FROM " + Tab("cenniki") + " WHERE ID = 'L1'"),
              "<C1>T</C1><C2>T</C2><C3>T</C3><P>TTTNTNNNN</P>");
    // one line's prices from a discount on the card price
    e->LineAnchorClick(e->Lines()[0].id, "Z");
    e->Era[0]->setText("10");
    emit e->Era[0]->textEdited("10");
    EXPECT_EQ(e->Ece[0]->text(), "9,00");
    e->BzceClick();
    EXPECT_DOUBLE_EQ(Price("A1", 1), 9);
    e->Ekur->setText("4");
    e->B1xkursClick();
    EXPECT_DOUBLE_EQ(VariantToFloat(e->Ekur->text()), 0.25);
    // the basis of a filled list stays
    e->CBNB->setCurrentIndex(1);
    e->CBNBClick();
    EXPECT_EQ(ui.LastNotice(), "Nie można zmienić ceny przy wypełnionym cenniku");
    ui.Answer({mrYes});
    e->LineAnchorClick(e->Lines()[0].id, "U");
    EXPECT_EQ(e->SG->rowCount(), 1);
    // "Dodaj klienta" of a new list: the client chosen in the client picker becomes its client.
    TFCenAdd add;
    ui.modalHandlers["TFKliNW"] = [](QDialog*) {
        ChosenClientAlias = "NOWY";
        return mrOk;
    };
    RegisterForm("TFKliNW", [] {
        auto* d = new QDialog;
        d->setObjectName("TFKliNW");
        return d;
    });
    add.Bnew->click();
    EXPECT_EQ(add.Ealias->currentText(), "NOWY");
    ui.modalHandlers.remove("TFKliNW");
    UnregisterForm("TFKliNW");
    for (const char* name : {"TFcennik", "TFCen", "TFCenAdd", "TFTowarNW", "TFtowar", "TFwyb", "TFwybTow"})
        UnregisterForm(name);
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceListTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
