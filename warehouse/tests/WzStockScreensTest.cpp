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

// The list's lines export: the listed issues' lines in the list's order (newest first, lines in
// their order), an issue outside the list's dates and a cancelled line left out.
TEST_P(WzStockScreens, WzListExportsTheLinesOfTheListedIssuesInTheListsOrder) {
    AddWz("W1", "ALA", "K1", "20260301", 1);
    AddWz("W2", "BOB", "K2", "20260315", 2);
    AddWz("W3", "CEZ", "K3", "20260331", 3);
    AddWz("W4", "DAN", "K4", "20260401", 4);  // after the list's last day
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("W2.M")}, {"IDwz", QString("W2")}, {"Typ", QString("WZ")},
                                 {"TU", QString("T")}, {"Mag", QString("1")}, {"Kod", QString("B")},
                                 {"Nazw", QString("Towar B")}, {"il", 7.0}, {"Cz", 4.0}, {"CN", 10.0},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("W2.N")}, {"IDwz", QString("W2")}, {"Typ", QString("WZ")},
                                 {"TU", QString("T")}, {"Mag", QString("1")}, {"Kod", QString("C")},
                                 {"Nazw", QString("Towar C")}, {"il", 9.0}, {"Anul", QString("T")}, {"Wers", 0}}),
              1);
    const TWzQuery list = IssueListQuery("WZ", QDate(2026, 3, 1), QDate(2026, 3, 31), true, {}, {}, {}, 0);
    QStringList got;
    for (const QStringList& r : IssueLinesExportRows("WZ", list, true))
        got << r.value(0) + " " + r.value(1) + " " + r.value(2) + " " + r.value(6) + " " + r.value(9) + " " + r.value(10);
    EXPECT_EQ(S(got.join(" | ")), "20260331 WZ/W3 CEZ A 3 4 | 20260315 WZ/W2 BOB A 2 4 | "
                                  "20260315 WZ/W2 BOB B 7 4 | 20260301 WZ/W1 ALA A 1 4");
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

// A text typed in the WZ list's search box puts the cursor on the first issue of the list whose
// column of the tab (date, number, client) begins with it, ignoring case, wherever it lies: the
// rows before it are not read for it, and read right when shown; a text no issue begins with
// leaves the cursor where it is.
TEST_P(WzStockScreens, WzListSearchFindsTheFirstIssueOfEachTabWithoutReadingTheRowsBeforeIt) {
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    for (int i = 1; i <= 30; ++i)
        AddWz(QString("I%1").arg(i, 2, 10, QChar('0')), i % 3 == 0 ? "beta" : i % 3 == 1 ? "ALFA" : "Gamma",
              "K1", first.addDays(i % std::max<qint64>(1, first.daysTo(today) + 1)).toString("yyyyMMdd"), 1);
    TFdWZ f;
    f.Model->PageSize = 5;
    f.Model->FarPageSize = 3;
    f.show();
    const auto type = [&f](const QString& keys) {
        for (const QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.Esz, &press);
        }
    };
    struct Case {
        int tab;
        const char* typed;
    };
    const QString day = first.addDays(std::min<qint64>(3, first.daysTo(today))).toString("yyyyMMdd");
    const Case cases[] = {{1, "wz/i2"}, {1, "WZ/I27"}, {1, "wz/i0"}, {2, "g"}, {2, "BETA"}, {0, ""}};
    for (const Case& c : cases) {
        const QString typed = c.tab == 0 ? day : QString(c.typed);
        f.PageSz->setCurrentIndex(c.tab);  // reloads the list in the tab's order
        f.Esz->clear();
        f.SelectRow(0);  // the list as it opens: its first page
        f.Refresh();
        const QString field = c.tab == 0 ? "Dwy" : c.tab == 1 ? "NrR" : "Alias";
        QStringList order;
        int expected = -1;
        ASSERT_TRUE(f.Model->ForEachRow([&](const TSqlRow& r) {
            if (expected < 0 && r.Str(field).startsWith(typed, Qt::CaseInsensitive)) expected = int(order.size());
            order << r.Id();
            return true;
        }));
        ASSERT_GE(expected, 0) << S(typed);
        ASSERT_EQ(f.Model->rowCount(), 5) << S(typed);
        const int fetched = f.Model->FetchCount();
        type(typed);
        EXPECT_EQ(S(f.CurrentId()), S(order[expected])) << S(typed);
        EXPECT_EQ(f.CurrentRow(), expected) << S(typed);
        EXPECT_LE(f.Model->FetchCount() - fetched, 2) << S(typed) << ": the rows before it are not read";
        // The rows around it and those left before it are the list's own when shown.
        for (int row : {0, expected - 1, expected + 1})
            if (row >= 0 && row < int(order.size()))
                EXPECT_EQ(S(f.Model->Row(row).Id()), S(order[row])) << S(typed) << " row " << row;
        type("x");
        EXPECT_EQ(S(f.CurrentId()), S(order[expected])) << S(typed);
    }
}

// A year of goods issues is more than the list reads at a time: the search finds the oldest day's
// first issue at the end of the list all the same.
TEST_P(WzStockScreens, WzListSearchFindsAnIssueBeyondThousandsOfRows) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the volume once is enough";
    const QDate today = QDate::currentDate();
    {
        Transaction tx;
        for (int i = 0; i < 5100; ++i)
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("V%1").arg(i, 5, 10, QChar('0'))}, {"Typ", QString("WZ")},
                                        {"NrR", QString("WZ/%1").arg(i)}, {"Nr", i + 1},
                                        {"Dwy", today.addDays(-(i / 20)).toString("yyyyMMdd")}, {"Alias", QString("KLI")},
                                        {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    TFdWZ f;
    f.Period.DTod->setDate(today.addDays(-400));
    f.Period.DTdo->setDate(today);
    f.show();
    f.Refresh();
    const QString oldest = today.addDays(-(5099 / 20)).toString("yyyyMMdd");
    for (const QChar c : oldest) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f.Esz, &press);
    }
    // Newest first, and within the day the highest number first: the day's issue of number 5100.
    EXPECT_EQ(S(f.CurrentId()), "V05099");
    EXPECT_EQ(f.CurrentRow(), 5080);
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
