// The shop windows as the user drives them: the settings tab, the goods chooser's export and its
// "Dodaj wszystkie", the groups' check boxes.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/CodePages.h"
#include "exchange/shop/ShopLists.h"
#include "exchange/shop/TFPSSklep.h"
#include "exchange/shop/TFtowarPS.h"
#include "exchange/shop/TFtowarSI.h"
#include "exchange/shop/tests/ShopFixture.h"

namespace trovela::test {
namespace {

// An empty subclass gives these tests a suite name of their own, so the instantiation at the end
// chooses their engines apart from other users of the fixture.
class ShopScreensTest : public ShopTest {};

TEST_P(ShopScreensTest, TheSettingsTabShowsDefaultsAndSavesWhatWasTyped) {
    TFPSSklep f;
    f.ShowSettings();
    EXPECT_EQ(S(f.Epref->text()), "ps_");
    EXPECT_EQ(S(f.Eport->text()), "3306");
    EXPECT_EQ(S(f.Esv->text()), "23%");
    EXPECT_EQ(S(f.EIDj->text()), "");
    EXPECT_EQ(f.CBrc->currentIndex(), 0);
    EXPECT_EQ(f.CBnaz->currentIndex(), 0);
    EXPECT_EQ(f.Eh->echoMode(), QLineEdit::Password);
    f.Ek->setText("sklep");
    f.Eh->setText("hasło");
    f.Ekey->setText("klucz");
    // The list's index is itself the price level: position 3 must come back as priceLevel 3, with
    // no offset.
    f.CBrc->setCurrentIndex(3);
    f.BzapClick();
    // Reading the settings again makes the checks below see what was stored, not what the window
    // still holds.
    ASSERT_TRUE(dane->LoadSettings());
    const TShopSettings s = LoadedShopSettings();
    EXPECT_EQ(S(s.account), "sklep");
    EXPECT_EQ(S(s.password), "hasło");
    EXPECT_EQ(S(s.key), "klucz");
    EXPECT_EQ(s.priceLevel, 3);
    // Cleared first, so that the notice checked below can only come from the test button.
    TestUi().Reset();
    f.Ek->clear();
    f.BtestClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie ustawiono parametrów połączenia ze sklepem");
    // The admin address is mended and saved at the first command link.
    f.Eaa->setText("sklep.pl/admin");
    f.HLdAnchorClick("NIC");
    ASSERT_TRUE(dane->LoadSettings());
    // The typed sklep.pl/admin gains the scheme in front and a slash at the end.
    EXPECT_EQ(S(LoadedShopSettings().adminAddress), "http://sklep.pl/admin/");
}

TEST_P(ShopScreensTest, TheGoodsChooserExportsTheShopListAndAddsAllAfterAsking) {
    AddShopGoods("A1", "Napoje", 12.3, 2);
    AddShopGoods("B1", "Soki", 10, 1);
    // B1 leaves the shop list but stays in the goods table, so the shop grid starts with A1 alone.
    ASSERT_TRUE(SetGoodsInShop({"T.B1"}, false));
    TFtowarSI w;
    w.show();
    ASSERT_EQ(w.DBG1t->rowCount(), 1);
    QTemporaryDir dir;
    TestUi().Reset();
    // The file name is queued before the click, because the export asks for it while the click is
    // being handled.
    TestUi().fileAnswers.push_back(dir.path() + "/stany.csv");
    w.APoperacjeAnchorClick("EXPCSV");
    QFile f(dir.path() + "/stany.csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A split gives one piece more than there are CR LF breaks, so 3 pieces mean exactly two
    // breaks.
    EXPECT_EQ(FromWindows1250(f.readAll()).split("\r\n").size(), 3);
    w.APoperacjeAnchorClick("DOD");
    ASSERT_EQ(w.DBGt->rowCount(), 2);
    w.DBGt->setCurrentCell(0, 0);
    // Answer 0 declines the question and the count stays at 1; answer 1 below accepts it and B1
    // joins A1.
    TestUi().Answer({0});
    w.AddAllGoodsClick();
    EXPECT_EQ(Count("towary", "iNET = 'T'"), 1);
    TestUi().Answer({1});
    w.AddAllGoodsClick();
    EXPECT_EQ(Count("towary", "iNET = 'T'"), 2);
    EXPECT_EQ(w.DBG1t->rowCount(), 2);
    w.hide();
}

TEST_P(ShopScreensTest, GroupBoxesHideAndShowTheCategories) {
    AddGroup("Napoje");
    AddGroup("Soki");
    TFtowarPS w;
    w.show();
    w.PageC->setCurrentIndex(1);
    ASSERT_EQ(w.SGg->rowCount(), 2);
    w.AllGroups(false);
    // F1 = -1 marks a hidden group and 0 a shown one; ticking one box must bring just that group
    // back to 0.
    EXPECT_EQ(Count("defs", "Pole = 'GT' AND F1 = -1"), 2);
    w.SGg->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Count("defs", "Pole = 'GT' AND F1 = 0"), 1);
    w.hide();
}

TEST_P(ShopScreensTest, APhotoNameLeadingOutOfThePhotoFolderIsNeitherOpenedNorShown) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is a global of the whole process, so its old value is put back for the tests that
    // follow.
    const QString saved = PhotoFolder;
    PhotoFolder = dir.path() + "/Zdjecia/";
    // The folder must exist for a path through it and back out by ".." to resolve; otherwise the
    // files would be missed for the wrong reason.
    ASSERT_TRUE(QDir().mkpath(PhotoFolder));
    QFile outside(dir.path() + "/program.sh");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("#!/bin/sh\n");
    outside.close();
    // A real, loadable picture, so that an empty preview means the name was refused and not that
    // the image failed to load.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.path() + "/poza.png"));
    // Photo names that came with the goods from another database.
    AddShopGoods("A1", "Napoje", 12.3, 2);
    AddShopGoods("A2", "Napoje", 12.3, 2);
    // Joined to the photo folder, this name resolves to program.sh beside Zdjecia, a file that
    // does exist.
    ASSERT_EQ(UpdateRowById("towary", {{"Zd", "../program.sh"}}, "T.A1"), 1);
    ASSERT_EQ(UpdateRowById("towary", {{"Zd", "../poza.png"}}, "T.A2"), 1);
    TFtowarPS w;
    w.show();
    ASSERT_EQ(w.SGt->rowCount(), 2);
    w.SGt->setCurrentCell(0, 3);
    TestUi().Reset();
    auto* show = w.findChild<QPushButton*>("BpokZD");
    ASSERT_NE(show, nullptr);
    show->click();
    EXPECT_TRUE(TestUi().openedUrls.isEmpty()) << S(TestUi().openedUrls.join("; "));
    // Selecting the row is enough to bring up its photo, so no button is pressed here.
    w.SGt->setCurrentCell(1, 3);
    EXPECT_TRUE(w.ImZd->pixmap().isNull());
    w.hide();
    PhotoFolder = saved;
}

INSTANTIATE_TEST_SUITE_P(Engines, ShopScreensTest, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
