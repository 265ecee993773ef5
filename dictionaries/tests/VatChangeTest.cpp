// The change of VAT rates on every engine: the dictionary, the goods and the recurring invoices
// moved from the old rates, the prices recalculated as the program rounds them, the refusals, and
// all or nothing when a statement fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "dictionaries/TFsvzm.h"
#include "dictionaries/VatChange.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

// A card of goods for `AddGoods`: its rate in percent and the net and gross price of the first
// level. The prices of the other levels are derived from these two.
struct Goods {
    QString id;
    double vat;
    double cn1, cb1;
    QString anul = "N";
};

class VatChangeTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Returning from the base method does not stop this one, so a skipped engine has to be
        // left here.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateTestTables("VAT change's tables", [] {
            for (const char* name : {"defs", "towary", "fakturycyk"})
                for (const QString& sql :
                     CreateTableStatements(*FindTable(name), "firma", DM1->Dialect()))
                    ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
        });
        // A failed statement inside the lambda ends only the lambda; the inserts below need all
        // three tables.
        if (HasFatalFailure()) return;
        // The rates before 2011: 22, 7 and a reduced 6.
        struct Sv {
            // `cls` is stored in `N1` and equals the digit at the end of the ID; `rate` is the
            // percent as a number, beside its label.
            const char* id;
            const char* label;
            int cls;
            double rate;
        };
        // These must agree with the old rates in `Request`, and they must be in place before
        // `LoadSettings`, which takes the session's rates from them.
        for (const Sv& v : {Sv{"SV2", "22%", 2, 22}, Sv{"SV1", "7%", 1, 7}, Sv{"SV4", "6%", 4, 6},
                            Sv{"SV0", "0%", 0, 0}})
            ASSERT_EQ(InsertRow("defs", {{"ID", v.id},
                                         {"Pole", "SV"},
                                         {"Nazw", v.label},
                                         {"N1", v.cls},
                                         {"F1", v.rate},
                                         {"Akt", "N"},
                                         {"Anul", "N"},
                                         {"Wers", 0}}),
                      1);
        for (const Goods& g : goods) AddGoods(g);
        // A recurring invoice: header and two lines at 22 % and 7 %; a cancelled one.
        AddRecurring("H1", "", 0, 0, 0, 0, 0, "N");
        // The second argument ties a line to its header. Two pieces at 100 net, 122 gross.
        AddRecurring("L1", "H1", 1, 2, 100, 122, 22, "N");
        AddRecurring("L2", "H1", 2, 1.5, 10.01, 10.71, 7, "N");
        AddRecurring("H2", "", 0, 0, 0, 0, 0, "T");
        // The line itself is not cancelled, only its header H2 is. A change that looked at the
        // line alone would recalculate it.
        AddRecurring("L3", "H2", 1, 1, 100, 122, 22, "N");
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        // Makes sure the session took 22 from the rows above; otherwise the tests that compare
        // this global afterwards would prove nothing.
        ASSERT_DOUBLE_EQ(VatRateBasic, 22);
        RegisterDictionaryScreens();
        DestroyForms();
    }
    // The forms go while the session and the database still exist. The rates are globals that
    // outlive the fixture, so they are put back to 23, 8 and 6 for whatever test runs next in the
    // same process.
    void TearDown() override {
        DestroyForms();
        dane = nullptr;
        VatRateBasic = 23;
        VatRatePreferential = 8;
        VatRateReduced = 6;
        EngineTest::TearDown();
    }
    // Levels 2 to 4 get two, three and four times the first level's prices, so a level calculated
    // from another level's price would show. `Akt` starts as N, which makes the T set by a
    // recalculation visible.
    void AddGoods(const Goods& g) {
        ASSERT_EQ(InsertRow("towary", {{"ID", g.id},
                                       {"Kod", g.id},
                                       {"Mag", "1"},
                                       {"Vat", g.vat},
                                       {"NVat", QString::number(g.vat) + "%"},
                                       {"CN1", g.cn1},
                                       {"CB1", g.cb1},
                                       {"CN2", 2 * g.cn1},
                                       {"CB2", 2 * g.cb1},
                                       {"CN3", 3 * g.cn1},
                                       {"CB3", 3 * g.cb1},
                                       {"CN4", 4 * g.cn1},
                                       {"CB4", 4 * g.cb1},
                                       {"Akt", "N"},
                                       {"Anul", g.anul},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Adds a header when `idk` is empty, otherwise a line of the header with that ID. `n0` is the
    // quantity, `n1` the net price, `n2` the gross price and `v1` the rate, whose label goes to
    // `BankN`. `Wart` starts at 0, so any other value found later was written by the change.
    void AddRecurring(const QString& id, const QString& idk, int nr, double n0, double n1,
                      double n2, double v1, const QString& anul) {
        ASSERT_EQ(InsertRow("fakturycyk", {{"ID", id},
                                           {"IDk", idk},
                                           {"Nr", nr},
                                           {"N0", n0},
                                           {"N1", n1},
                                           {"N2", n2},
                                           {"V1", v1},
                                           {"BankN", QString::number(v1) + "%"},
                                           {"Wart", 0},
                                           {"Akt", "N"},
                                           {"Anul", anul},
                                           {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Table and column names become part of the SQL, so they have to be names written in the
    // tests; only the ID is bound as a value.
    QVariant Value(const QString& table, const QString& column, const QString& id) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE ID = ?", {id});
    }
    // An invalid value reads as 0, so an expected 0 does not by itself prove that the row is
    // there.
    double Num(const QString& table, const QString& column, const QString& id) {
        return Value(table, column, id).toDouble();
    }
    QString Text(const QString& table, const QString& column, const QString& id) {
        return Value(table, column, id).toString();
    }
    // Every stored value of the firm, to compare before and after.
    QStringList Snapshot(const QStringList& tables = {"defs", "towary", "fakturycyk"}) {
        // One text for each row, the columns joined by "|". The order by ID makes two snapshots
        // comparable whatever order the engine would return the rows in.
        QStringList out;
        for (const QString& table : tables) {
            TDataSet ds;
            EXPECT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab(table) + " ORDER BY ID"));
            for (; !ds.Eof(); ds.Next()) {
                QStringList row;
                for (int i = 0; i < ds.FieldCount(); ++i) row << ds.Field(i).toString();
                out << row.join("|");
            }
        }
        return out;
    }
    // A valid change from the seeded rates: 22 to 23, 7 to 8 and 6 to 5. The new rates are text,
    // as typed in the dialog, and the old ones are numbers. The ticks for goods and recurring
    // invoices keep their defaults, which move both.
    VatChangeRequest Request(VatPriceBasis basis) {
        VatChangeRequest r;
        r.basic = "23";
        r.preferential = "8";
        r.reduced = "5";
        r.oldBasic = 22;
        r.oldPreferential = 7;
        r.oldReduced = 6;
        r.prices = basis;
        return r;
    }

    // One card for each class, with a gross price that fits its old rate, such as 50 x 1.07 =
    // 53.5. G0 has a rate that no change touches, and GX is a cancelled copy of G22.
    const QList<Goods> goods = {{"G22", 22, 100, 122},
                                {"G7", 7, 50, 53.5},
                                {"G6", 6, 10, 10.6},
                                {"G0", 0, 10, 10},
                                {"GX", 22, 100, 122, "T"}};
    Tdane session;
};

// A plain `TEST`, because the check looks only at the request and needs no database.
TEST(VatChangeCheckTest, RefusesRatesOutsideTheChoices) {
    struct Case {
        // An empty `refusal` means the rates are accepted.
        QString basic, preferential, reduced, refusal;
    };
    // The basic rate may be 22 or 23 and the preferential one 7 or 8. The reduced rate is freer: 0
    // and 5 pass, while an empty text, a fraction and 100 are refused.
    const QList<Case> cases = {{"23", "8", "5", ""},
                               {"22", "7", "0", ""},
                               {"24", "8", "5", "Niewłaściwa nowa stawka 22, 23"},
                               {"", "8", "5", "Niewłaściwa nowa stawka 22, 23"},
                               {"23", "9", "5", "Niewłaściwa nowa stawka 8, 7"},
                               {"23", "8", "", "Niewłaściwa nowa stawka obniżona"},
                               {"23", "8", "5,5", "Niewłaściwa nowa stawka obniżona"},
                               {"23", "8", "100", "Niewłaściwa nowa stawka obniżona"}};
    for (const Case& c : cases) {
        VatChangeRequest r;
        r.basic = c.basic;
        r.preferential = c.preferential;
        r.reduced = c.reduced;
        EXPECT_EQ(S(CheckVatChange(r)), S(c.refusal))
            << S(c.basic + "/" + c.preferential + "/" + c.reduced);
    }
}

TEST_P(VatChangeTest, MovesEveryClassAndRecalculatesTheGrossPrices) {
    ASSERT_TRUE(RunVatChange(Request(VatPriceBasis::Gross))) << S(LastExecError);
    struct Expect {
        const char* id;
        double vat;
        const char* label;
        double cb1;
    };
    // Net prices stay and the gross ones follow the new rate: 50 x 1.08 = 54 and 10 x 1.05 = 10.5.
    // For G0 the numbers come out as they were.
    for (const Expect& e : {Expect{"G22", 23, "23%", 123}, Expect{"G7", 8, "8%", 54},
                            Expect{"G6", 5, "5%", 10.5}, Expect{"G0", 0, "0%", 10}}) {
        SCOPED_TRACE(e.id);
        EXPECT_DOUBLE_EQ(Num("towary", "Vat", e.id), e.vat);
        EXPECT_EQ(S(Text("towary", "NVat", e.id)), e.label);
        EXPECT_DOUBLE_EQ(Num("towary", "CB1", e.id), e.cb1);
        // Every price level, each from its own net price.
        const double cn1 = Num("towary", "CN1", e.id);
        // The cards were stored with `CNn` = n x `CN1`, so the expected gross of each level can be
        // worked out from the first net price.
        for (int level = 1; level <= 4; ++level)
            EXPECT_DOUBLE_EQ(Num("towary", QString("CB%1").arg(level), e.id),
                             GrossFromNet2(level * cn1, e.vat))
                << "level " << level;
        // Set on G0 too, although neither its rate nor its prices differ: being recalculated is
        // enough.
        EXPECT_EQ(S(Text("towary", "Akt", e.id)), "T");
    }
    // A cancelled card moves its rate too, but its prices are not recalculated.
    EXPECT_DOUBLE_EQ(Num("towary", "Vat", "GX"), 23);
    // Each level still has its old gross price, the multiple of 122 that `AddGoods` stored.
    for (int level = 1; level <= 4; ++level)
        EXPECT_DOUBLE_EQ(Num("towary", QString("CB%1").arg(level), "GX"), level * 122.0);
    // The dictionary.
    for (const auto& [id, label, rate] :
         {std::tuple{"SV2", "23%", 23.0}, std::tuple{"SV1", "8%", 8.0},
          std::tuple{"SV4", "5%", 5.0}, std::tuple{"SV0", "0%", 0.0}}) {
        EXPECT_EQ(S(Text("defs", "Nazw", id)), label);
        EXPECT_DOUBLE_EQ(Num("defs", "F1", id), rate);
    }
    // Recurring invoices: lines moved, gross prices and the header's value recomputed.
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "V1", "L1"), 23);
    EXPECT_EQ(S(Text("fakturycyk", "BankN", "L2")), "8%");
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "N2", "L1"), 123);
    // 10.01 x 1.08 = 10.8108, rounded to 10.81.
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "N2", "L2"), 10.81);
    // Quantity times the rounded gross price, summed over the lines: 246 + 16.215 = 262.215. The
    // sum is not rounded to two decimals, and the tolerance only allows for floating-point
    // addition.
    EXPECT_NEAR(Num("fakturycyk", "Wart", "H1"), 2 * 123 + 1.5 * 10.81, 1e-9);
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "N2", "L3"), 122);  // its definition is cancelled
    // The header of a cancelled definition is not recomputed either.
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "Wart", "H2"), 0);
}

TEST_P(VatChangeTest, NetPricesFromGrossAndNoPriceChangeAtAll) {
    ASSERT_TRUE(RunVatChange(Request(VatPriceBasis::Net))) << S(LastExecError);
    // The gross price is kept and the net one follows: 122 / 1.23 = 99.187, rounded to 99.19.
    EXPECT_DOUBLE_EQ(Num("towary", "CN1", "G22"), 99.19);
    EXPECT_DOUBLE_EQ(Num("towary", "CB1", "G22"), 122);
    for (const char* id : {"G22", "G7", "G6"})
        for (int level = 1; level <= 4; ++level) {
            const QString gross = QString("CB%1").arg(level);
            // The expected net price is worked out from the gross price and the rate now stored,
            // so it checks each level against its own gross price.
            EXPECT_DOUBLE_EQ(Num("towary", QString("CN%1").arg(level), id),
                             NetFromGross2(Num("towary", gross, id), Num("towary", "Vat", id)))
                << id << " level " << level;
        }
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "N1", "L1"), 99.19);
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "Wart", "H1"), 0);  // only a gross change rewrites it

    // Only the goods are made anew. The dictionary and the recurring invoices keep what the first
    // run wrote, which the last check of this test relies on.
    ExecSql("DELETE FROM " + Tab("towary"));
    for (const Goods& g : goods) AddGoods(g);
    VatChangeRequest r = Request(VatPriceBasis::Unchanged);
    r.oldBasic = 23;  // the rates the first run left
    ASSERT_TRUE(RunVatChange(r)) << S(LastExecError);
    // The net and gross prices are both as inserted, so neither was derived from the other.
    EXPECT_DOUBLE_EQ(Num("towary", "CN1", "G22"), 100);
    EXPECT_DOUBLE_EQ(Num("towary", "CB1", "G22"), 122);
    // Still the value of the first run: with prices unchanged, the lines are not recalculated.
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "N1", "L1"), 99.19);
}

TEST_P(VatChangeTest, WithoutTheTicksOnlyTheDictionaryMovesButPricesFollowEachOwnRate) {
    // The ticks decide only whether the rates move. The prices are recalculated regardless, each
    // from the rate its row still has: 50 x 1.07 = 53.5 for G7 and 10.01 x 1.07 = 10.7107, so
    // 10.71, for L2.
    VatChangeRequest r = Request(VatPriceBasis::Gross);
    r.goods = false;
    r.recurring = false;
    ASSERT_TRUE(RunVatChange(r)) << S(LastExecError);
    EXPECT_EQ(S(Text("defs", "Nazw", "SV2")), "23%");
    EXPECT_DOUBLE_EQ(Num("towary", "Vat", "G22"), 22);
    EXPECT_DOUBLE_EQ(Num("towary", "CB1", "G7"), 53.5);
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "V1", "L1"), 22);
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "N2", "L2"), 10.71);
    EXPECT_EQ(S(Text("towary", "Akt", "G0")), "T");  // recalculated all the same
}

TEST_P(VatChangeTest, PricesAreRoundedAsTheProgramRoundsThem) {
    // Removes the fixture's cards, so that only the R cards below are left.
    ExecSql("DELETE FROM " + Tab("towary"));
    // Net prices with more than two decimals, several of them ending in a 5 at the third, along
    // with a negative one, a zero and one that is already exact. The rates 23, 8 and 5 are not
    // among the old ones, so only the last card moves, from 7 to 8.
    const QList<std::pair<double, double>> netAndRate = {
        {1.005, 23},   {0.125, 8},  {2.675, 5}, {1234.565, 23}, {0.01, 23},
        {-10.005, 23}, {99.999, 8}, {0, 23},    {33.33, 23},    {7.777, 7}};
    int i = 0;
    // The gross price is stored as 0, so the values compared below must come from the run.
    for (const auto& [net, rate] : netAndRate) AddGoods({QString("R%1").arg(i++), rate, net, 0});
    ASSERT_TRUE(RunVatChange(Request(VatPriceBasis::Gross))) << S(LastExecError);
    i = 0;
    for (const auto& [net, rate] : netAndRate) {
        const QString id = QString("R%1").arg(i++);
        const double vat = Num("towary", "Vat", id);  // after the move
        // The net price is rounded first and the gross price is taken from the rounded one: 7.777
        // becomes 7.78, and 7.78 x 1.08 = 8.4024 gives 8.40.
        EXPECT_DOUBLE_EQ(Num("towary", "CB1", id), GrossFromNet2(RoundTo(2, net), vat)) << net;
    }
    // The second run goes the other way, starting from the gross prices the first one wrote: 8.40
    // / 1.08 = 7.7778 gives 7.78.
    ASSERT_TRUE(RunVatChange(Request(VatPriceBasis::Net))) << S(LastExecError);
    i = 0;
    for (const auto& [net, rate] : netAndRate) {
        const QString id = QString("R%1").arg(i++);
        const double vat = Num("towary", "Vat", id);
        const double gross = Num("towary", "CB1", id);
        EXPECT_DOUBLE_EQ(Num("towary", "CN1", id), NetFromGross2(RoundTo(2, gross), vat)) << net;
    }
}

// Broken at any statement, the change leaves the dictionary, the goods and the recurring
// invoices as they were, for each way of recalculating the prices.
TEST_P(VatChangeTest, FailsWholeAtEveryStatement) {
    // The last attempt of each round goes through, so the next round must first put back what it
    // moved.
    for (VatPriceBasis basis :
         {VatPriceBasis::Gross, VatPriceBasis::Net, VatPriceBasis::Unchanged}) {
        // The goods are deleted and added again, which restores their rates and prices together.
        ExecSql("DELETE FROM " + Tab("towary"));
        // The old rates again.
        for (const auto& [id, rate] : {std::pair{"SV2", 22}, std::pair{"SV1", 7}, std::pair{"SV4", 6}})
            UpdateRowById("defs", {{"F1", rate}, {"Nazw", QString("%1%").arg(rate)}}, id);
        // Only `V1` is put back, since the old rate is what selects a line for the move; the
        // prices may stay as the round before left them.
        for (const auto& [id, rate] : {std::pair{"L1", 22}, std::pair{"L2", 7}, std::pair{"L3", 22}})
            UpdateRowById("fakturycyk", {{"V1", rate}}, id);
        // Two cards with different old rates are enough here, as the operation is repeated many
        // times.
        AddGoods(goods[0]);
        AddGoods(goods[1]);
        const int statements = test::ExpectAtomicAtEveryStatement(
            [&] {
                // The error text is taken at once and only on failure, so each broken run reports
                // its own.
                const bool ok = RunVatChange(Request(basis));
                return test::SaveOutcome{ok, ok ? QString() : LastExecError};
            },
            {"defs", "towary", "fakturycyk"});
        // Proof that the helper finished with a run that was not broken; without it, a change that
        // never succeeds would also count as all or nothing.
        EXPECT_DOUBLE_EQ(Num("fakturycyk", "V1", "L1"), 23) << "the recurring invoices moved";
        // A lower bound on the statements that were broken in turn, so the test cannot pass by
        // breaking only a few.
        EXPECT_GT(statements, 8);
    }
}

TEST_P(VatChangeTest, AFailingStatementChangesNothing) {
    // With the table gone, the change is bound to fail at the recurring invoices, and whatever it
    // did to the other two tables has to be undone.
    ASSERT_EQ(ExecSql("DROP TABLE " + Tab("fakturycyk")), 1) << S(LastExecError);
    // Leaves out the dropped table, which could not be read.
    const QStringList before = Snapshot({"defs", "towary"});
    EXPECT_FALSE(RunVatChange(Request(VatPriceBasis::Gross)));
    // The callers show this text, so a failed change must leave one behind.
    EXPECT_FALSE(LastExecError.isEmpty());
    EXPECT_EQ(Snapshot({"defs", "towary"}), before);

    // Through the dialog: the failure is shown, not "Wykonano".
    TFsvzm* dialog = EnsureFsvzm();
    dialog->show();
    // The failure comes after the user has agreed, so the question needs its answer first.
    TestUi().Answer({mrYes});
    dialog->Bwyk->click();
    // Exactly one notice: a message of success after the failure would make it two.
    ASSERT_EQ(TestUi().notices.size(), 1);
    EXPECT_TRUE(TestUi().notices[0].startsWith("Nie zmieniono stawek VAT."));
    EXPECT_EQ(Snapshot({"defs", "towary"}), before);
    // The session still works with the old rate, in step with the unchanged dictionary.
    EXPECT_DOUBLE_EQ(VatRateBasic, 22);
}

TEST_P(VatChangeTest, TheDialogAsksThenChangesAndReloadsTheSession) {
    TFslowniki* editor = EnsureFslowniki();
    // Made before the handler is registered, because the handler uses this pointer and not the
    // dialog passed to it.
    TFsvzm* dialog = EnsureFsvzm();
    // Runs while the editor's click below is waiting for the dialog: a refusal, an answer of No,
    // then an answer of Yes, all in one showing.
    TestUi().modalHandlers["TFsvzm"] = [&](QDialog*) {
        EXPECT_EQ(S(dialog->S2->text()), "22");
        EXPECT_EQ(S(dialog->S1->text()), "7");
        EXPECT_EQ(S(dialog->S4->text()), "6");
        EXPECT_EQ(S(dialog->E2->text()), "23");
        EXPECT_TRUE(dialog->Hi->text().contains("123 zł"));
        // Switches to net prices from gross. The example in the hint follows at once: 99,19 is 122
        // / 1.23.
        dialog->Rn->setChecked(true);
        EXPECT_TRUE(dialog->Hi->text().contains("99,19 zł"));
        dialog->E1->setText("9");
        dialog->Bwyk->click();
        // The rates are checked before the question, so no answer had to be queued for this click.
        EXPECT_EQ(S(TestUi().LastNotice()), "Niewłaściwa nowa stawka 8, 7");
        dialog->E1->setText("8");
        TestUi().Answer({mrNo});
        dialog->Bwyk->click();
        EXPECT_EQ(S(TestUi().questions.value(0)), "Zmienić stawki VAT ?");
        // After No the dialog stays usable and the goods are as they were.
        EXPECT_DOUBLE_EQ(Num("towary", "Vat", "G22"), 22);
        TestUi().Answer({mrYes});
        dialog->Bwyk->click();
        // Hands back what the last click set, as a dialog closed by the user would.
        return dialog->result();
    };
    editor->Bsvzm->click();  // the button of the editor's VAT page
    EXPECT_TRUE(TestUi().modalsShown.contains("TFsvzm"));
    EXPECT_EQ(S(TestUi().LastNotice()), "Wykonano");
    EXPECT_DOUBLE_EQ(Num("towary", "Vat", "G22"), 23);
    // The net price follows the gross one, because `Rn` was chosen; with gross prices it would
    // still be 100.
    EXPECT_DOUBLE_EQ(Num("towary", "CN1", "G22"), 99.19);
    // The globals hold the new rates without a new login, so the session was loaded again after
    // the change.
    EXPECT_DOUBLE_EQ(VatRateBasic, 23);
    // The handler never types a reduced rate, so 5 is what the dialog offers by itself.
    EXPECT_DOUBLE_EQ(VatRateReduced, 5);
}

// Covers the `TEST_P` cases only; the check of the rates is a plain test and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, VatChangeTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
