// Goods features on every engine: adding, the duplicate refused, values, renaming and deleting
// through the shared name (the goods' assignments too), and the session's cached features.
#include <QInputDialog>
#include <QLabel>
#include <QTableWidget>
#include <QTreeWidget>

#include "goods/GoodsFeatures.h"
#include "goods/TFopcjeDef.h"
#include "goods/tests/GoodsListFixture.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;

class GoodsFeaturesTest : public test::GoodsFirmTest {};

TEST_P(GoodsFeaturesTest, FeaturesValuesAndAssignments) {
    ASSERT_EQ(AddFeature("Kolor"), "");
    EXPECT_EQ(AddFeature("Kolor"), FeatureExistsText);
    ASSERT_EQ(AddFeature("Rozmiar"), "");
    const QList<FeatureRow> names = LoadFeatureNames();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0].name, "Kolor");
    ASSERT_EQ(SaveFeatureValue("P1", names[0].id, "Kolor", 0, "Czerwony"), "");
    ASSERT_EQ(SaveFeatureValue("P2", names[0].id, "Kolor", 2, "Zielony"), "");
    ASSERT_EQ(SaveFeatureValue("P1", names[0].id, "Kolor", 3, "Bordo"), "");  // changed in place
    QList<FeatureRow> values = LoadFeatureValues("Kolor");
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].value, "Zielony");
    EXPECT_EQ(values[1].nr, 3);
    EXPECT_EQ(session_.LVo.size(), 4);  // the session reloaded its features
    // a goods card's assignment and an exchanged value
    ASSERT_EQ(InsertRow("opc", {{"ID", "A1"}, {"Nr", -2}, {"Nopc", "Kolor"}, {"Nwar", "Bordo"}, {"Kod", "K1"},
                                {"Akt", "N"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ASSERT_EQ(UpdateRowById("opc", {{"Wers", 4}}, "P2"), 1);
    ASSERT_EQ(RenameFeature("Kolor", "Barwa"), "");
    EXPECT_EQ(Count("opc", "Nopc = 'Barwa'"), 4);
    ASSERT_EQ(DeleteFeature("Barwa"), "");
    EXPECT_EQ(Count("opc", "Nopc = 'Barwa'"), 1);  // the exchanged value stays as a deletion mark
    EXPECT_EQ(Count("opc", "Nopc = 'Barwa' AND Anul = 'T' AND Akt = 'T'"), 1);
    EXPECT_EQ(LoadFeatureTree().size(), 1);
    EXPECT_EQ(AddFeature(""), "");  // an empty name once
    EXPECT_EQ(AddFeature(""), FeatureExistsText);
}

// Names and values with quotes are kept as typed, so a card's assignment (written with the typed
// text) and the feature stay one; a name longer than its column is refused with its message.
TEST_P(GoodsFeaturesTest, QuotesAreKeptAndLongNamesRefused) {
    const QString name = "Kolor \"RAL\" d'Or";
    ASSERT_EQ(AddFeature(name), "");
    EXPECT_EQ(AddFeature(name), FeatureExistsText);
    const QList<FeatureRow> names = LoadFeatureNames();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].name, name);
    ASSERT_EQ(SaveFeatureValue("P1", names[0].id, name, 1, "Zieleń 'mchu'"), "");
    ASSERT_EQ(LoadFeatureValues(name).size(), 1);
    EXPECT_EQ(LoadFeatureValues(name)[0].value, "Zieleń 'mchu'");
    ASSERT_EQ(RenameFeature(name, "Barwa 'x'"), "");
    EXPECT_EQ(Count("opc", "Nopc = ?", {QString("Barwa 'x'")}), 2);
    EXPECT_TRUE(AddFeature(QString(10000, QChar(u'N'))).startsWith("Za długi tekst w polu \"Nazwa cechy\": 10000 znaków"));
    EXPECT_EQ(LoadFeatureNames().size(), 1);
}

TEST_P(GoodsFeaturesTest, Screen) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen runs on one engine";
    RegisterGoodsStockScreens();
    auto* f = EnsureForm<TFopcjeDef>();
    f->show();
    auto& ui = test::TestUi();
    ui.inputAnswers.push_back(QString("Kolor"));
    f->BdopcClick();
    ASSERT_EQ(f->LVo->rowCount(), 1);
    f->LVo->setCurrentCell(0, 0);
    f->FeatureAnchor(0, "W");
    f->Ewar->setText("Czerwony");
    f->BZapClick();
    EXPECT_EQ(f->LVw->rowCount(), 1);
    ASSERT_EQ(f->TVg->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(f->TVg->topLevelItem(0)->child(0)->child(0)->text(0), "Czerwony");
    ui.Answer({mrYes});
    f->FeatureAnchor(0, "U");
    EXPECT_EQ(f->LVo->rowCount(), 0);
    EXPECT_EQ(Count("opc"), 0);
    UnregisterForm("TFopcjeDef");
}

INSTANTIATE_TEST_SUITE_P(Engines, GoodsFeaturesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
