// The receivables screens on SQLite: a compensation ticked and offset in the editor's grids and
// saved, the demand editor's ticks and save, the settlements' "Odśwież" link filling balances
// and the interest total, and the schedule of dues taking its week at every opening.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "core/Texts.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "receivables/CompensationScreens.h"
#include "receivables/LetterScreens.h"
#include "receivables/SettlementScreens.h"
#include "receivables/TFZapl.h"
#include "receivables/tests/ReceivablesTestBase.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class ReceivableScreens : public test::ReceivablesDbTest {
  protected:
    void SetUp() override {
        ReceivablesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddClient("K1", "ABC");
        AddRate("ODUS", "20230101", 36.5);
    }
};

TEST_P(ReceivableScreens, CompensationEditorTicksOffsetsAndSaves) {
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 300, .dwy = "20240105"});
    AddSale({.id = "S2", .nrR = "FV/2", .wart = 200, .dwy = "20240106", .wal = "EUR"});
    AddPurchase({.id = "Z1", .nrR = "ZA/1", .wart = 500, .dwy = "20240107"});
    TFPlatnMAdd f;
    f.ClientAlias = "ABC";
    f.DocID = "Z1";
    f.show();
    ASSERT_EQ(f.SG->rowCount(), 2);
    ASSERT_EQ(f.SG2->rowCount(), 1);
    EXPECT_EQ(f.SG2->item(0, 0)->checkState(), Qt::Checked);  // pre-selected
    EXPECT_EQ(f.SG2->item(0, 5)->text(), FormatAmount(500));
    // A part typed into "ROZLICZENIE" counts without ticking; 0 empties the cell.
    f.SG->item(0, 5)->setText("120");
    EXPECT_EQ(f.SG->item(0, 5)->text(), FormatAmount(120));
    EXPECT_EQ(f.SG->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.Su->text(), FormatAmount(120));
    f.SG->item(0, 5)->setText("0");
    EXPECT_EQ(f.SG->item(0, 5)->text(), "");
    // Ticking takes the whole remainder; the EUR document warns and the save refuses the mix.
    f.SG->item(0, 0)->setCheckState(Qt::Checked);
    f.SG->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(TestUi().notices.contains(MixedCurrenciesNotice));
    f.CBdr->setChecked(false);
    f.BzapClick();
    EXPECT_EQ(Count("platn"), 0);
    f.SG->item(1, 0)->setCheckState(Qt::Unchecked);
    f.SG2->item(0, 5)->setText("300");
    f.BzapClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.OpenMode, "Z");
    EXPECT_EQ(Count("platn", "KB = 'M'"), 1);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "S1"), 300);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z1"), 300);
    EXPECT_TRUE(f.ClientAlias.isEmpty() && f.DocID.isEmpty());
}

TEST_P(ReceivableScreens, DemandEditorSavesTheTickedDocumentsOnly) {
    AddSale({.id = "D1", .nrR = "FV/1", .wart = 100, .tpl = "20240101"});
    AddSale({.id = "D2", .nrR = "FV/2", .wart = 50, .tpl = "20240102"});
    TFwezwAdd f;
    f.ClientAlias = "ABC";
    f.Today = QDate(2024, 1, 31);
    f.show();
    ASSERT_EQ(f.SG->rowCount(), 2);
    f.SG->item(0, 0)->setCheckState(Qt::Unchecked);  // D2 (newest first)
    EXPECT_TRUE(f.Ltot->text().contains(FormatAmount(100)));
    TestUi().Answer({mrYes, mrNo});
    f.SaveLetter();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Count("wind", "DoID = 'x'"), 1);
    EXPECT_EQ(Count("wind", "IDf = 'D1'"), 1);
    EXPECT_EQ(Count("wind", "IDf = 'D2'"), 0);
}

TEST_P(ReceivableScreens, SettlementsLinkRefreshesAndKeepsTheInterestTotal) {
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 1000, .dwy = "20240101", .tpl = "20240101"});
    TFRoz f;
    f.Today = QDate(2024, 1, 31);
    f.show();
    TestUi().Answer({mrYes});
    f.APwind->Click("XL");  // no exporter here: the notice
    EXPECT_FALSE(TestUi().notices.isEmpty());
    f.PanO->Click("ODS");
    EXPECT_FALSE(f.Running());
    EXPECT_DOUBLE_EQ(Num("klienci", "WaSp", "K1"), 1000);
    EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K1"), 30);
    EXPECT_EQ(f.STwa->text(), FormatAmount(1000));
    EXPECT_EQ(f.Stod->text(), FormatAmount(30));
}

TEST_P(ReceivableScreens, ScheduleTakesItsWeekAtEveryOpening) {
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 10, .tpl = "20240117"});
    TFZapl f;
    f.FixedReferenceDay = QDate(2024, 1, 17);
    f.show();
    EXPECT_EQ(f.Periods.day[1], QDate(2024, 1, 15));
    EXPECT_EQ(f.SG->item(6, 1)->text(), FormatAmount(10));  // row 7: Wednesday
    EXPECT_EQ(f.CurrentPeriod, 7);
    ASSERT_EQ(f.SGf->rowCount(), 1);
    f.hide();
    f.FixedReferenceDay = QDate(2024, 1, 24);
    f.show();
    EXPECT_EQ(f.Periods.day[1], QDate(2024, 1, 22));
    EXPECT_EQ(f.SG->item(9, 1)->text(), FormatAmount(10));  // row 10: the previous week
}

TEST_P(ReceivableScreens, NoteListKeepsTheNoteTextsThatItsPrintoutsUse) {
    TFno f;
    f.show();
    f.LoadNoteTexts();
    EXPECT_TRUE(f.PanD->isVisible());
    f.M1p->setPlainText("Prosimy o zapłatę odsetek.");
    f.M2p->setPlainText("Konto 11 2222.");
    f.SaveNoteTexts();
    EXPECT_FALSE(f.PanD->isVisible());
    EXPECT_EQ(StoredDefaultText("TEKST.NOOW"), "Prosimy o zapłatę odsetek.");
    EXPECT_EQ(StoredDefaultText("TEKST.NOOI"), "Konto 11 2222.");
    // Generating without a client says so and opens nothing.
    f.OpenEditor();
    EXPECT_TRUE(TestUi().notices.contains("Wybierz klienta któremu należy generować notę odsetkową"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceivableScreens, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
