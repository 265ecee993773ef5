// The stock windows as the user drives them: the weighted average and FIFO turnover of an item
// and of the list, the cost correction ticked, stock at a date, and the bulk price change with
// its item price panel and its refusals.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "goods/TFStanDz.h"
#include "goods/TFcenniktow.h"
#include "goods/TFobrot.h"
#include "goods/TFobrotCW.h"
#include "goods/tests/GoodsListFixture.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;

QString Cell(QTableWidget* g, int r, int c) {
    const QTableWidgetItem* it = g->item(r, c);
    return it ? it->text() : QString();
}

// The row of the grid whose column holds the text, or -1.
int FindRow(QTableWidget* g, int col, const QString& text) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (Cell(g, r, col) == text) return r;
    return -1;
}

class StockScreensTest : public test::GoodsFirmTest {
  protected:
    void SetUp() override {
        GoodsFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"towarydz"});
        RegisterGoodsStockScreens();
        RegisterGoodsCardScreens();
        ui_ = &test::TestUi();
        AddGoods({.id = "G1", .kod = "A1", .nazw = "Alfa", .stan = 5, .cz = 8});
        ASSERT_EQ(UpdateRowById("towary", {{"Vat", 23.0}, {"BO", 0.0}}, "G1"), 1);
        AddGoods({.id = "G2", .kod = "B1", .nazw = "Beta", .stan = 1, .cz = 0});
        Line("P1", "A1", "P", 5, 10, "20260301");
        Line("P2", "A1", "P", 5, 12, "20260302");
        Line("S1", "A1", "R", 7, 9, "20260303");
    }
    void TearDown() override {
        for (const char* name : {"TFobrotCW", "TFobrot", "TFStanDz", "TFcenniktow"}) UnregisterForm(name);
        GoodsFirmTest::TearDown();
    }
    void Line(const QString& id, const QString& kod, const QString& pr, double il, double cz,
              const QString& data) {
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"Kod", kod}, {"PR", pr}, {"il", il}, {"Cz", cz},
                                     {"Data", data}, {"Typ", pr == "P" ? "PZ" : "VAT"}, {"Mag", "1"},
                                     {"NrR", "NR " + id}, {"Akt", "N"}, {"Anul", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    template <class T>
    T* Open() {
        T* f = EnsureForm<T>();
        f->show();
        return f;
    }
    test::ScriptedUi* ui_ = nullptr;
};

TEST_P(StockScreensTest, WeightedAverageViews) {
    auto* f = Open<TFobrotCW>();
    f->DTdo->setDate(QDate(2026, 12, 31));
    ASSERT_EQ(f->DBG2->model()->rowCount(), 2);  // goods only, by code
    f->SelectRow(0);
    // title, captions, three lines; the last issue at the average (50 + 60) / 10 = 11
    ASSERT_EQ(f->SGd->rowCount(), 5);
    EXPECT_EQ(Cell(f->SGd, 1, 3), "Stan początkowy");
    EXPECT_EQ(Cell(f->SGd, 4, 1), "NR S1");
    EXPECT_EQ(Cell(f->SGd, 4, 8), "11,00");
    EXPECT_EQ(Cell(f->SGd, 4, 9), "33,00");
    EXPECT_EQ(Count("spec", "Akt = 'T'"), 0);  // the view writes nothing

    f->ShowAllTurnover();
    const int a = FindRow(f->SGws, 0, "A1"), b = FindRow(f->SGws, 0, "B1");
    ASSERT_GE(a, 0);
    EXPECT_EQ(Cell(f->SGws, a, 2), "3");
    EXPECT_EQ(Cell(f->SGws, a, 4), "33,00");
    f->CBnoz->setChecked(true);
    f->CBnozClick();
    EXPECT_TRUE(f->SGws->isRowHidden(b));
    EXPECT_FALSE(f->SGws->isRowHidden(a));

    // the correction ticked: the issue line and the card take the average, once
    f->CBkorWZ->setChecked(true);
    f->ShowItemTurnover();
    EXPECT_DOUBLE_EQ(VariantToFloat(QueryValue("SELECT Cz FROM " + Tab("spec") + " WHERE ID='S1'")), 11);
    EXPECT_DOUBLE_EQ(VariantToFloat(QueryValue("SELECT Cz FROM " + Tab("towary") + " WHERE ID='G1'")), 11);
    const QStringList after = test::TableSnapshot({"spec", "towary"});
    f->ShowItemTurnover();
    EXPECT_EQ(test::TableSnapshot({"spec", "towary"}), after);
    EXPECT_TRUE(ui_->notices.isEmpty()) << S(ui_->notices.join("|"));
}

TEST_P(StockScreensTest, FifoViews) {
    auto* f = Open<TFobrot>();
    f->DTdo->setDate(QDate(2026, 12, 31));
    f->SelectRow(0);
    ASSERT_EQ(f->SGd->rowCount(), 6);
    EXPECT_EQ(Cell(f->SGd, 1, 16), "Stan il.");
    EXPECT_EQ(Cell(f->SGd, 5, 16), "3");
    EXPECT_EQ(Cell(f->SGd, 5, 17), "36");
    f->AdvPanel1AnchorClick("ALL");
    EXPECT_EQ(f->PageC->currentIndex(), 1);
    const int sum = FindRow(f->SGws, 2, "RAZEM");
    ASSERT_GE(sum, 0);
    EXPECT_EQ(Cell(f->SGws, sum, 4), "36,00");
    EXPECT_EQ(f->CurrentRow(), 0);
    EXPECT_EQ(Count("spec", "Akt = 'T'"), 0);
    f->CBkorWZ->setChecked(true);
    f->AnalyseAllItems();
    EXPECT_DOUBLE_EQ(VariantToFloat(QueryValue("SELECT Cz FROM " + Tab("spec") + " WHERE ID='S1'")), 12);
    EXPECT_EQ(Count("spec", "Akt = 'T'"), 1);
}

TEST_P(StockScreensTest, StockAtADate) {
    auto* f = Open<TFStanDz>();
    f->DT->setDate(QDate(2026, 3, 1));
    f->OperationsAnchorClick("WYL");
    ASSERT_EQ(f->days, QStringList{"20260301"});
    ASSERT_EQ(f->Rows.size(), 2);
    // A1: 5 now, a receipt of 5 and an issue of 7 later: 7 at the end of 1 March
    EXPECT_EQ(f->DBG->model()->index(0, 3).data().toString(), "7");
    f->CBwm->setCurrentText(">");
    f->Ewm->setValue(5);
    f->Bflt->click();
    EXPECT_EQ(f->DBG->model()->rowCount(), 1);
    f->DBG->setCurrentIndex(f->DBG->model()->index(0, 0));
    ui_->modalHandlers["TFtowarAdd"] = [](QDialog*) { return 0; };
    f->BkaVClick();
    EXPECT_EQ(ui_->modalsShown.size(), 1);
}

TEST_P(StockScreensTest, BulkPriceChangeAndItemPanel) {
    auto* f = Open<TFcenniktow>();
    ASSERT_EQ(f->DBG->model()->rowCount(), 2);
    f->Enap->setText("25");
    ui_->Answer({mrNo});
    f->BprzelWClick();
    EXPECT_DOUBLE_EQ(VariantToFloat(QueryValue("SELECT CN1 FROM " + Tab("towary") + " WHERE ID='G1'")), 0);
    ui_->Answer({mrYes});
    f->BprzelWClick();
    EXPECT_DOUBLE_EQ(VariantToFloat(QueryValue("SELECT CN1 FROM " + Tab("towary") + " WHERE ID='G1'")), 10);
    EXPECT_DOUBLE_EQ(VariantToFloat(QueryValue("SELECT CB3 FROM " + Tab("towary") + " WHERE ID='G1'")), 12.3);
    // a margin of 100 % is refused at its field; letters are no number
    f->Rma->setChecked(true);
    f->Emap->setText("100");
    f->BprzelWClick();
    EXPECT_EQ(ui_->LastHint(), MarginTooHighText);
    f->Emap->setText("abc");
    f->BprzelWClick();
    EXPECT_EQ(ui_->LastHint(), NumberFieldHint);

    // the panel: markup 25 over 8.00, margin 20; a margin of 100 gives no price
    f->DBG->setCurrentIndex(f->DBG->model()->index(0, 1));
    f->BcenaClick();
    ASSERT_TRUE(f->PanC->isVisible());
    EXPECT_EQ(f->En[0]->text(), "25,00");
    f->CBn[0]->setCurrentIndex(1);
    EXPECT_EQ(f->En[0]->text(), "20,00");
    f->En[1]->setText("50");
    f->PercentTyped(1);  // a markup of 50 %
    EXPECT_EQ(f->Ece[1]->text(), "12,00");
    f->SaveLevel(1);
    EXPECT_DOUBLE_EQ(VariantToFloat(QueryValue("SELECT CB2 FROM " + Tab("towary") + " WHERE ID='G1'")), 14.76);
    f->Ece[0]->setText("11,00");
    EXPECT_EQ(f->Ece[0]->styleSheet(), "color: maroon");

    // without the right to change goods nothing is written
    RightK3 = "N";
    const QStringList before = test::TableSnapshot({"towary"});
    f->SaveLevel(0);
    ui_->allowUnscripted = true;
    f->Rna->setChecked(true);
    f->BprzelWClick();
    EXPECT_EQ(test::TableSnapshot({"towary"}), before);
    RightK3 = "T";
}

INSTANTIATE_TEST_SUITE_P(Engines, StockScreensTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
