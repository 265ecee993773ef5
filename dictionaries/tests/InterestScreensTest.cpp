// The interest rate list, its rate dialog and the calculator offscreen, on every engine: the
// seeded statutory rates, the refusals of the rate dialog, removal, the calculator's two pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/tests/SaveFaults.h"
#include "dictionaries/InterestRates.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFkalOds.h"
#include "dictionaries/TFods.h"
#include "dictionaries/TFodsAdd.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

// Registers a handler that stands in for showing the modal dialog of class `cls`. `T` has to be
// the class that `cls` names, because the cast is not checked. `fill` is copied into the handler,
// but whatever `fill` captured by reference must still be alive when the dialog opens. A second
// call with the same name replaces the first handler.
template <class T>
void OnModal(const QString& cls, std::function<void(T*)> fill) {
    TestUi().modalHandlers[cls] = [fill](QDialog* d) {
        // Clears a result left by an earlier showing, so a dialog that refuses its input and stays
        // open reports 0.
        d->setResult(0);
        fill(static_cast<T*>(d));
        // Events queued by the clicks in `fill` run before the result is read.
        QApplication::processEvents();
        return d->result();
    };
}

class InterestScreensTest : public test::EngineTest {
  protected:
    // The tables must exist before `LoadSettings`, and the session must be loaded before a test
    // makes a form.
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base method returns only from that method, so it has to
        // be tested here before the database is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateTestTables("interest screens' tables", [] {
            for (const char* name : {"defs", "klienci", "faktury"}) {
                for (const QString& sql :
                     CreateTableStatements(*FindTable(name), "firma", DM1->Dialect()))
                    ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
            }
        });
        // The `ASSERT_EQ` in the lambda leaves only the lambda. Without this check the setup would
        // go on with tables missing.
        if (HasFatalFailure()) return;
        // The global pointer borrows the fixture's own session; `TearDown` clears it before that
        // member is destroyed.
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        RegisterDictionaryScreens();
        DestroyForms();  // every test makes its forms on its own database
    }
    // Undoes the setup in reverse: the forms go first, while the session pointer and the database
    // are still there, then the pointer, then the base fixture.
    void TearDown() override {
        DestroyForms();
        dane = nullptr;
        EngineTest::TearDown();
    }
    // Counts rows of `defs`. `where` is SQL with a `?` for each value of `p`, in the same order. A
    // query that fails adds a test failure and counts as 0, so an expected 0 cannot pass unnoticed
    // on a broken query.
    qint64 Count(const QString& where, const QVariantList& p = {}) {
        const QVariant v = QueryValue("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE " + where, p);
        EXPECT_TRUE(v.isValid()) << S(LastExecError);
        return v.toLongLong();
    }
    // Adds a rate through the list's link and the dialog.
    void AddThroughDialog(TFods* list, const QDate& start, const QString& percent,
                          bool contractual) {
        // The lambda holds this function's arguments by reference, so it is good only for the
        // dialog opened by the click below. A later opening needs a handler of its own.
        OnModal<TFodsAdd>("TFodsAdd", [&](TFodsAdd* d) {
            d->DTod->setDate(start);
            d->Epr->setText(percent);
            (contractual ? d->Rum : d->Rus)->setChecked(true);
            d->Bzap->click();
        });
        // The handler has to be in place by now, because the link opens the dialog within this
        // call.
        list->PanO->Click("DODAJ");
    }

    Tdane session;
};

// Seeding the statutory rates and removing a rate, broken at any statement.
TEST_P(InterestScreensTest, SeedAndRemovalFailWholeAtEveryStatement) {
    // `LastExecError` is passed on only after a failure, so a message from an earlier statement is
    // not taken for this run's.
    auto outcome = [](bool ok) { return test::SaveOutcome{ok, ok ? QString() : LastExecError}; };
    test::ExpectAtomicAtEveryStatement([&] { return outcome(AddMissingStatutoryRates()); },
                                       {"defs"});
    // Two rows and no more: the broken attempts left neither a partial seeding nor duplicates
    // behind.
    EXPECT_EQ(Count("Pole = ?", {"ODUS"}), 2);
    // With one rate at `Wers` 2 and the other as seeded, the loop below takes both ways of
    // removal: ODS05 is marked with `Anul` = T, while ODS08 is deleted. That is why one cancelled
    // row is counted at the end.
    ASSERT_EQ(UpdateRowById("defs", {{"Wers", 2}}, "ODS05"), 1);  // exchanged: kept cancelled
    for (const char* id : {"ODS05", "ODS08"})
        test::ExpectAtomicAtEveryStatement([&] { return outcome(RemoveInterestRate(id)); },
                                           {"defs"});
    EXPECT_EQ(Count("Pole = ? AND Anul = ?", {"ODUS", "T"}), 1);
}

TEST_P(InterestScreensTest, TheListSeedsTheStatutoryRatesAndShowsThemByDate) {
    // Making the list is what seeds the two rates; nothing else in this test inserts them.
    TFods* list = EnsureFods();
    EXPECT_EQ(
        Count("Pole = ? AND ID IN (?, ?) AND F1 IN (?, ?)", {"ODUS", "ODS05", "ODS08", 11.5, 13}),
        2);
    // The calculator sees them at once: the session was reloaded.
    EXPECT_DOUBLE_EQ(EnsureFkalOds()->CalcInterest("ODUS", "20081201", "20081231", 1000), 10.11);
    list->show();
    ASSERT_EQ(list->DBG->rowCount(), 2);
    EXPECT_EQ(S(list->DBG->Cell(0, 0)), "15.10.2005");
    EXPECT_EQ(S(list->DBG->Cell(0, 1)), "11,50");
    EXPECT_EQ(S(list->DBG->Cell(1, 0)), "15.12.2008");
    EXPECT_EQ(S(list->DBG->Cell(1, 1)), "13,00");
    // The second tab shows the contractual table, which the seeding leaves empty.
    list->TabC->setCurrentIndex(1);
    EXPECT_EQ(list->DBG->rowCount(), 0);

    // A removed seeded rate comes back when the list is made again.
    list->TabC->setCurrentIndex(0);
    list->DBG->selectRow(0);
    // The answer is queued first, because the question is asked and answered inside the click.
    TestUi().Answer({mrYes});
    list->PanO->Click("USUN");
    EXPECT_EQ(S(TestUi().questions.value(0)), "Usunąć pozycję ?");
    // The row itself is gone, not just marked: a seeded rate that was never exchanged is deleted.
    EXPECT_EQ(Count("ID = ?", {"ODS05"}), 0);
    EXPECT_EQ(list->DBG->rowCount(), 1);
    list->hide();
    // Without this `EnsureFods` would have no reason to make a new list, and the seeding belongs
    // to the making.
    DestroyForms();
    EnsureFods();
    // In SQL `NULL <> 'T'` is not true, so a row with no `Anul` value needs the second condition
    // to count as not cancelled.
    EXPECT_EQ(Count("ID = ? AND (Anul <> ? OR Anul IS NULL)", {"ODS05", "T"}), 1);
}

TEST_P(InterestScreensTest, RateDialogRefusesNoPercentAndASecondRateOfTheSameDay) {
    TFods* list = EnsureFods();
    list->show();
    const QDate day(2024, 1, 1);
    AddThroughDialog(list, day, "0,00", false);
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie podano procentu odsetek");
    AddThroughDialog(list, day, "11,25", false);
    EXPECT_EQ(Count("Pole = ? AND Nazw = ? AND F1 = ?", {"ODUS", "20240101", 11.25}), 1);
    // Forgets the first refusal, so the notice read below can only come from the second attempt.
    TestUi().Reset();
    AddThroughDialog(list, day, "12", false);
    EXPECT_EQ(S(TestUi().LastNotice()), "Odsetki z tą datą są już zapisane");
    // The percent is left out of the condition on purpose: a second row at 12 would be counted
    // too.
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"ODUS", "20240101"}), 1);
    AddThroughDialog(list, day, "12", true);  // the other table takes the same day
    EXPECT_EQ(Count("Pole = ? AND Nazw = ? AND F1 = ?", {"ODUM", "20240101", 12}), 1);
    // The two seeded rates and the one at 11,25. The contractual rate of the same day does not
    // appear here.
    EXPECT_EQ(list->DBG->rowCount(), 3);  // the statutory tab, listed again

    // Changing a rate opens it with its values and skips the same-day test.
    const int row = list->DBG->RowOf(0, "01.01.2024");
    ASSERT_GE(row, 0);
    list->DBG->selectRow(row);
    // Takes the place of the handler that `AddThroughDialog` left under the same class name.
    OnModal<TFodsAdd>("TFodsAdd", [&](TFodsAdd* d) {
        EXPECT_EQ(d->DTod->date(), day);
        EXPECT_EQ(S(d->Epr->text()), "11,25");
        EXPECT_TRUE(d->Rus->isChecked());
        d->Epr->setText("9,5");
        d->Bzap->click();
    });
    list->PanO->Click("ZMIEN");
    EXPECT_EQ(Count("Pole = ? AND Nazw = ? AND F1 = ?", {"ODUS", "20240101", 9.5}), 1);
    // One day on 36500 gives 36500 / 100 / 365 = 1 for each percent, so the result is the rate
    // itself. It also shows that the calculator already works with the changed rate.
    EXPECT_DOUBLE_EQ(EnsureFkalOds()->CalcInterest("ODUS", "20240101", "20240102", 36500), 9.5);
}

TEST_P(InterestScreensTest, ARemovedExchangedRateIsCancelled) {
    // Put in directly with `Wers` 3, as a rate already exchanged, and before the list is made.
    // `Akt` starts as N so that the T expected at the end must come from the removal.
    ASSERT_EQ(InsertRow("defs", {{"ID", "OD.X"},
                                 {"Pole", "ODUS"},
                                 {"Nazw", "20200101"},
                                 {"F1", 7},
                                 {"Akt", "N"},
                                 {"Anul", "N"},
                                 {"Wers", 3}}),
              1);
    TFods* list = EnsureFods();
    list->show();
    const int row = list->DBG->RowOf(0, "01.01.2020");
    ASSERT_GE(row, 0);
    list->DBG->selectRow(row);
    TestUi().Answer({mrNo});
    list->PanO->Click("USUN");
    // Answering No leaves the rate in the list.
    EXPECT_GE(list->DBG->RowOf(0, "01.01.2020"), 0);
    // The row is looked up and selected again, so the second click does not depend on the
    // selection outliving the first question.
    list->DBG->selectRow(list->DBG->RowOf(0, "01.01.2020"));
    TestUi().Answer({mrYes});
    list->PanO->Click("USUN");
    // Unlike a seeded rate that was never exchanged, the row stays in the table, with both marks
    // set, and only disappears from the list.
    EXPECT_EQ(Count("ID = ? AND Anul = ? AND Akt = ?", {"OD.X", "T", "T"}), 1);
    EXPECT_LT(list->DBG->RowOf(0, "01.01.2020"), 0);
}

TEST_P(InterestScreensTest, CalculatorByHandAndOverAClientsDocuments) {
    // Called for its seeding alone; with no statutory rates the interest would be 0.
    EnsureFods();  // the statutory rates
    TFkalOds* calc = EnsureFkalOds();
    calc->show();
    EXPECT_EQ(S(calc->Ekw->text()), "0,00");
    // A new calculator has the same day in both date fields, so it refuses until they differ.
    calc->BliczClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Uwaga. Są takie same daty Od Dnia i Do Dnia");
    calc->Ekw->setText("1 000,00");
    calc->DTod->setDate(QDate(2008, 12, 1));
    calc->DTdo->setDate(QDate(2008, 12, 31));
    // The start day is not counted: 31 - 1 = 30, the same 14 + 16 days as in the interest below.
    EXPECT_EQ(S(calc->Edni->text()), "30");
    calc->BliczClick();
    EXPECT_EQ(S(calc->STo->text()), "10,11");
    // An amount that is no number: the hint at the amount, the result stays.
    for (const char* bad : {"tysiąc", "1.000", "10 00"}) {
        // Cleared in each round, so `hints` has to hold exactly the one hint of this amount.
        TestUi().Reset();
        calc->Ekw->setText(bad);
        calc->BliczClick();
        EXPECT_EQ(TestUi().hints, QStringList{NumberFieldHint}) << bad;
        EXPECT_EQ(TestUi().lastHintWidget, calc->Ekw);
        EXPECT_EQ(S(calc->STo->text()), "10,11");
    }
    TestUi().Reset();

    // Documents: one in euro at 4.5, one with no rate, one paid before its due date, one
    // pro forma (not listed), one of another client, one in forints at 1.0366 per 100.
    struct Doc {
        QString id, alias, typ, nr, issued, due, paid;
        double value, paidAmount, rate, units = 1;
    };
    const QList<Doc> docs = {
        {"F1", "ALFA", "VAT", "FV/1", "20081101", "20081201", "20081231", 1000, 0, 0},
        {"F2", "ALFA", "VAT", "FV/2", "20081102", "20081201", "20081231", 200, 50, 4.5},
        {"F3", "ALFA", "VAT", "FV/3", "20081103", "20081220", "20081210", 500, 500, 1},
        {"F4", "ALFA", "PRO", "PRO/1", "20081104", "20081201", "", 900, 0, 1},
        {"F5", "BETA", "VAT", "FV/5", "20081105", "20081201", "", 900, 0, 1},
        {"F6", "ALFA", "VAT", "FV/6", "20081106", "20081201", "20081231", 10000, 0, 1.0366, 100},
    };
    for (const Doc& d : docs)
        ASSERT_EQ(InsertRow("faktury", {{"ID", d.id},
                                        {"Alias", d.alias},
                                        {"Typ", d.typ},
                                        {"NrR", d.nr},
                                        {"DWy", d.issued},
                                        {"Tpl", d.due},
                                        {"Dpl", d.paid},
                                        {"Wart", d.value},
                                        {"Zap", d.paidAmount},
                                        {"Kurs", d.rate},
                                        {"przel", d.units},
                                        {"Anul", "N"}}),
                  1)
            << S(LastExecError);
    int n = 0;
    // ALFA is entered twice under different IDs, yet the box below must offer three names: a
    // repeated alias is listed once.
    for (const char* alias : {"ALFA", "BETA", "GAMMA", "ALFA"})
        ASSERT_EQ(InsertRow("klienci",
                            {{"ID", QString("K%1").arg(++n)}, {"Alias", alias}, {"Anul", "N"}}),
                  1);

    calc->Pages->setCurrentIndex(1);
    calc->BdokClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Należy wybrać klienta");
    // Opening the box is what fills it, so the handler is called by hand before an item can be
    // chosen.
    calc->CBklDropDown();
    ASSERT_EQ(calc->CBkl->count(), 3);
    EXPECT_EQ(S(calc->CBkl->itemText(0)), "ALFA");
    calc->CBkl->setCurrentIndex(0);
    calc->BdokClick();
    // F1, F2, F3 and F6 remain; the pro forma and BETA's document are left out.
    ASSERT_EQ(calc->SG->rowCount(), 4);
    EXPECT_EQ(S(calc->SG->Cell(0, 0)), "FV/1");
    EXPECT_EQ(S(calc->SG->Cell(0, 1)), "01 lis 2008");
    EXPECT_EQ(calc->SG->Cell(0, 2), QString("1") + ThousandsSeparator + "000,00");
    EXPECT_EQ(S(calc->SG->Cell(0, 6)), "30");
    EXPECT_EQ(S(calc->SG->Cell(0, 7)), "10,11");
    EXPECT_EQ(S(calc->SG->Cell(1, 2)), "900,00");  // 200 x 4.5
    EXPECT_EQ(S(calc->SG->Cell(1, 3)), "675,00");  // (200 - 50) x 4.5
    EXPECT_EQ(S(calc->SG->Cell(1, 7)), "9,10");    // the whole value, 900 x 10.11 / 1000
    EXPECT_EQ(S(calc->SG->Cell(2, 6)), "10");      // paid 10 days before the due date
    EXPECT_EQ(S(calc->SG->Cell(2, 7)), "0,00");
    EXPECT_EQ(S(calc->SG->Cell(3, 2)), "103,66");  // 10 000 HUF x 1.0366 / 100
    // 103.66 x 10.1096 / 1000 = 1.048, rounded to 1.05.
    EXPECT_EQ(S(calc->SG->Cell(3, 7)), "1,05");
    // The sum of the rounded rows: 10.11 + 9.10 + 0.00 + 1.05.
    EXPECT_EQ(S(calc->STo->text()), "20,26");

    // A client without documents.
    TestUi().Reset();
    calc->CBkl->setCurrentIndex(2);
    // A marker value: it must survive, because the refusal leaves the total alone.
    calc->STo->setText("1,00");
    calc->BdokClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie ma wybranych dokumentów do liczenia odsetek");
    EXPECT_EQ(S(calc->STo->text()), "1,00");
}

// Runs each `TEST_P` above once for every engine the helper lists, with the engine in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, InterestScreensTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
