// The WZ and stocktaking screens driven as a user does, on every engine: the settlement screen
// choosing quantities and saving a ZWZ, the chooser's ticks, the WZ list refusing to delete a
// settled WZ and hiding purchase prices without the right, reading its drivers only when the user
// comes to their combo and finding a typed number, and a stocktaking started, counted and closed
// from its screen, the second close refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/forms/LinkTable.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "shell/FormFactory.h"
#include "warehouse/StocktakingScreens.h"
#include "warehouse/WzScreens.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class WzStockScreens : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "dok", "klienci", "inwent", "faktury"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        CurrentUserAlias = "ADMIN";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        for (const char* kod : {"A", "B"})
            ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.") + kod}, {"Kod", QString(kod)}, {"Mag", QString("1")},
                                           {"Nazw", QString("Towar ") + kod}, {"TU", QString("T")}, {"STAN", 10.0},
                                           {"BO", 10.0}, {"Cz", 4.0}, {"CN1", 10.0}, {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        RightC1.clear();
        EngineTest::TearDown();
    }
    void AddWz(const QString& id, const QString& alias, const QString& idk, const QString& dwy, double il) {
        ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", QString("WZ")}, {"NrR", "WZ/" + id}, {"Nr", 1}, {"Dwy", dwy},
                                    {"Alias", alias}, {"IDk", idk}, {"Wart", 10.0}, {"Koszt", 4.0}, {"NB", QString("N")},
                                    {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        ASSERT_EQ(InsertRow("spec", {{"ID", id + ".L"}, {"IDwz", id}, {"IDf", id}, {"Typ", QString("WZ")}, {"PR", QString("R")},
                                     {"TU", QString("T")}, {"Mag", QString("1")}, {"Kod", QString("A")},
                                     {"Nazw", QString("Towar A")}, {"il", il}, {"Cz", 4.0}, {"CN", 10.0}, {"CB", 12.3},
                                     {"NrR", "WZ/" + id}, {"Alias", alias}, {"Data", dwy}, {"Akt", QString("T")},
                                     {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    QString Today() const { return QDate::currentDate().toString("yyyyMMdd"); }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(WzStockScreens, SettlementScreenChoosesQuantitiesWithinTheRestAndSavesAZwz) {
    AddWz("W1", "KLI", "K1", Today(), 5);
    TFwybRWZ f;
    f.show();
    ASSERT_EQ(f.Model->rowCount(), 1);
    // More than is left, or below 0, is refused; 3 is taken; choosing again replaces it.
    TestUi().inputAnswers = {QString("6"), QString("-1"), QString("3"), QString("2,5")};
    for (int i = 0; i < 4; ++i) f.LinkClicked("R", 0);
    EXPECT_EQ(TestUi().notices, QStringList({"Niewłaściwa Ilość", "Niewłaściwa Ilość"}));
    ASSERT_EQ(f.SGp->rowCount(), 1);
    EXPECT_EQ(S(f.SGp->Cell(0, 3)), "2,5");
    EXPECT_EQ(S(f.EAlias->text()), "KLI");  // the line's client fills the empty filter
    f.OpenPanel();
    ASSERT_TRUE(f.PanW->isVisible());
    EXPECT_EQ(S(f.EAl->text()), "KLI");
    ASSERT_TRUE(f.Save()) << S(TestUi().notices.join("|"));
    EXPECT_NEAR(QueryValue("SELECT Ro FROM " + Tab("spec") + " WHERE ID = 'W1.L'").toDouble(), 2.5, 1e-9);
    EXPECT_NEAR(QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'A'").toDouble(), 12.5, 1e-9);
    EXPECT_EQ(f.List.Size(), 0);
    // The rest is 2.5 now: a tick takes exactly that.
    f.Refresh();
    f.LinkClicked("T", 0);
    ASSERT_EQ(f.List.Size(), 1);
    EXPECT_NEAR(f.List.Entries()[0].q, 2.5, 1e-9);
    // Emptying asks nothing; removing one asks first.
    TestUi().Answer({mrYes});
    f.SGp->Click("U", 0);
    EXPECT_EQ(f.List.Size(), 0);
}

TEST_P(WzStockScreens, ChooserHandsBackTheTickedRunsLowerRowFirst) {
    const QString d = Today();
    AddWz("W1", "ALA", "K1", d, 1);
    AddWz("W2", "BOB", "K2", d, 1);
    AddWz("W3", "ALA", "K1", d, 1);
    TFwybzWZ f;
    f.ClientAlias.clear();
    f.show();
    ASSERT_EQ(f.Model->rowCount(), 3);
    f.LinkClicked("T", 0);
    f.LinkClicked("T", 1);  // another client: the notice
    f.LinkClicked("T", 2);  // the same as the first: the B row still differs, once more
    EXPECT_EQ(TestUi().notices.count("Wybrano WZ różnych kontrahentów."), 2);
    f.Confirm(true);
    EXPECT_EQ(S(f.ChosenIDList), "<ID>W3</ID><ID>W2</ID><ID>W1</ID>");
    EXPECT_EQ(S(f.ChosenClientAlias), "ALA");
    // Nothing ticked: the button refuses, the keyboard closes with nothing and keeps the alias.
    f.show();
    f.Confirm(true);
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie wybrano pozycji");
    f.Confirm(false);
    EXPECT_EQ(S(f.ChosenIDList), "");
    EXPECT_EQ(S(f.ChosenClientAlias), "ALA");
}

TEST_P(WzStockScreens, WzListRefusesASettledWzAndHidesPurchasePricesWithoutTheRight) {
    AddWz("W1", "KLI", "K1", Today(), 5);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Ro = 1 WHERE ID = 'W1.L'"), 1);
    RightC1 = "N";
    TFdWZ f;
    f.show();
    ASSERT_EQ(f.Model->rowCount(), 1);
    EXPECT_TRUE(f.DBG->isColumnHidden(f.Model->ColumnOfField("Koszt")));
    EXPECT_TRUE(IssueLinesExportRows("WZ", f.Query(), f.PurchasePrices()).value(0).value(10).isEmpty());
    f.SelectRow(0);
    TestUi().Answer({mrYes});
    f.DeleteDocument();
    EXPECT_EQ(S(TestUi().LastNotice()), S(kWzSettledText));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok")).toInt(), 1);
    RightC1 = "T";
    TFdRWZ z;
    z.show();
    EXPECT_FALSE(z.DBG->isColumnHidden(z.Model->ColumnOfField("Koszt")));
}

// The drivers of the WZ list's combo come from every live WZ: they are read when the user first
// comes to the combo, not when the list opens; a text typed before stays, and the driver filters
// the list.
TEST_P(WzStockScreens, WzListReadsItsDriversWhenTheUserComesToTheirCombo) {
    const struct {
        const char* id;
        const char* driver;
        const char* anul;
    } issues[] = {{"W1", "Kierowca A", "N"}, {"W2", "Kierowca B", "N"}, {"W3", "Kierowca A", "N"},
                  {"W4", "", "N"}, {"W5", "Kierowca C", "T"}};
    for (const auto& w : issues) {
        AddWz(w.id, "KLI", "K1", Today(), 1);
        ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET WarDo = ?, Anul = ? WHERE ID = ?",
                          {QString(w.driver), QString(w.anul), QString(w.id)}),
                  1);
    }
    TFdWZ f;
    RecordStatements(true);
    f.show();
    QApplication::processEvents();
    const QList<TRecordedStatement> opened = RecordedStatements();
    RecordStatements(false);
    ASSERT_EQ(f.Model->rowCount(), 4);
    for (const TRecordedStatement& st : opened) EXPECT_FALSE(st.sql.contains("WarDo FROM")) << S(st.sql);
    EXPECT_EQ(f.CBki->count(), 0);
    f.CBki->setEditText("Jan");
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f.CBki, &in);
    QStringList drivers;
    for (int i = 0; i < f.CBki->count(); ++i) drivers << f.CBki->itemText(i);
    drivers.sort();
    EXPECT_EQ(drivers, QStringList({"", "Kierowca A", "Kierowca B"}));
    EXPECT_EQ(S(f.CBki->currentText()), "Jan");
    // Read once: coming back adds nothing.
    QApplication::sendEvent(f.CBki, &in);
    EXPECT_EQ(f.CBki->count(), 3);
    f.CBki->setEditText("Kierowca A");
    f.Refresh();
    EXPECT_EQ(f.Model->rowCount(), 2);
}

// A number typed in the WZ list's search box puts the cursor on the first issue whose number begins
// with it, ignoring case, the rows not read yet read in one statement, not page after page; a text
// no issue begins with leaves the cursor where it is.
TEST_P(WzStockScreens, WzListSearchFindsTheFirstNumberReadingTheRowsUpToItAtOnce) {
    for (int i = 1; i <= 30; ++i) AddWz(QString("I%1").arg(i, 2, 10, QChar('0')), "KLI", "K1", Today(), 1);
    TFdWZ f;
    f.Model->PageSize = 5;
    f.show();
    f.PageSz->setCurrentIndex(1);  // by number
    ASSERT_EQ(f.Model->rowCount(), 5);
    const auto type = [&f](const QString& keys) {
        for (const QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.Esz, &press);
        }
    };
    type("wz/i2");
    EXPECT_EQ(S(f.CurrentId()), "I20");
    EXPECT_EQ(f.Model->FetchCount(), 2);
    EXPECT_EQ(f.Model->rowCount(), 30);
    EXPECT_EQ(f.Model->PageSize, 5);
    type("7");
    EXPECT_EQ(S(f.CurrentId()), "I27");
    f.Esz->clear();
    type("WZ/I0");
    EXPECT_EQ(S(f.CurrentId()), "I01");
    type("x");
    EXPECT_EQ(S(f.CurrentId()), "I01");
    EXPECT_EQ(f.Model->FetchCount(), 2);
}

TEST_P(WzStockScreens, StocktakingStartedCountedAndClosedOnceFromItsScreen) {
    RegisterForm<TFpan>();
    TFInw f;
    TestUi().modalHandlers["TFpan"] = [](QDialog* d) {
        auto* p = static_cast<TFpan*>(d);
        p->En->setText("Spis");
        TestUi().Answer({mrYes});
        p->Start();
        return p->result();
    };
    f.show();
    f.StartStocktaking();
    ASSERT_EQ(f.Model->rowCount(), 1) << S(TestUi().notices.join("|"));
    ASSERT_EQ(f.LinesModel->rowCount(), 2);
    // Counting the first line (A): 12 of 10 counted.
    f.DBGp->setCurrentIndex(f.LinesModel->index(0, 0));
    TestUi().inputAnswers = {QString("12")};
    f.LineEdit(TCountEdit::SetCounted);
    EXPECT_NEAR(QueryValue("SELECT Sp FROM " + Tab("inwent") + " WHERE Kod = 'A'").toDouble(), 12, 1e-9);
    f.TabC->setCurrentIndex(1);  // "Nadwyżki"
    EXPECT_EQ(f.LinesModel->rowCount(), 1);
    TestUi().Answer({mrYes});
    f.CloseClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakonczono");
    EXPECT_NEAR(QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'A'").toDouble(), 12, 1e-9);
    EXPECT_NEAR(QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'B'").toDouble(), 0, 1e-9);
    f.SelectRow(0);
    f.CloseClick();
    EXPECT_EQ(S(TestUi().LastNotice()), S(kStocktakingClosedText));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, WzStockScreens, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
