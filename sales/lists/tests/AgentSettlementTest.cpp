// Storing the agents' settlement: its header, one line per invoice and each invoice marked with its
// share, whole or not at all; an invoice settled meanwhile refuses the whole save; the worksheet
// checks the right, asks, stores and lists the settled invoices no more.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/lists/AgentSettlement.h"
#include "sales/lists/TFfaktRoz.h"

namespace trovela {
namespace {

// gtest prints std::string as readable text, so a failed comparison shows the Polish wording and
// not raw QString data.
std::string S(const QString& s) { return s.toStdString(); }
// The tables compared before and after a save; a refused or interrupted settlement has to leave
// all of them as they were.
const QStringList kTables = {"faktury", "spec", "towary", "dok", "defs", "ewid"};

class AgentSettlementTest : public test::EngineTest {
protected:
    // An ASSERT or a skip in a called function leaves just that function, so each step asks
    // whether the fixture is still usable before it goes on.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "spec", "towary", "klienci", "dok", "defs", "ewid"});
        if (HasFatalFailure()) return;
        Settings().Clear();
        CurrentUserAlias = "jan";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        test::TestUi().Reset();
        // The rights start granted; a test takes one away for a single call and puts it back.
        RightS2 = RightS3 = RightS4 = "T";
        // Read once, so that the invoices, the settlement's date and the expected number agree on
        // one day.
        today_ = QDate::currentDate();
    }
    // The global pointer is cleared before its object is destroyed, so nothing finds a dangling
    // Fkontrol during the rest of the teardown.
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // A paid invoice of today.
    void Invoice(const QString& id, const QString& nrR, double wart, double kurs = 1, double kwZat = 0) {
        // Zap equal to Wart makes the invoice paid, and a kwZat above zero makes it settled. N2 is
        // the net at 23 %: 123 / 1.23 = 100.
        ASSERT_EQ(InsertRow("faktury", {{"ID", id}, {"Typ", QString("VAT")}, {"Rej", QString("FV")},
                                        {"NrR", nrR}, {"DWy", DateToStoredText(today_)}, {"Wart", wart},
                                        {"Zap", wart}, {"N2", RoundTo(2, wart / 1.23)}, {"Koszt", 10.0},
                                        {"Kurs", kurs}, {"KwZat", kwZat}, {"Alias", QString("ALFA")},
                                        {"UZ", QString("ADAM")}, {"Akt", QString("N")},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The column and the condition go into the SQL as text, while p fills the question marks in
    // their order; without p the condition has to hold its own literals.
    QVariant Value(const QString& table, const QString& column, const QString& where,
                   const QVariantList& p = {}) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + where, p);
    }
    std::unique_ptr<TFkontrol> kontrol_;
    QDate today_;
};

// Method 0 takes a percentage of each base, 1 a fixed sum per invoice and 2 a sum per point. In
// each case the shares must give exactly the amount, so rounding differences have to land on one
// of them.
TEST(AgentSettlementSplit, SharesFollowTheMethodAndAddUpToTheAmount) {
    struct Case {
        int method;
        double amount;
        QList<double> bases;
        QList<qint64> points;
        double rate;
        QList<double> want;
    };
    // In the last case 10 % of 100.05 rounds to 10.01 twice, 20.02 against an amount of 20.01; the
    // surplus grosz comes off the first of the two equal shares, and the empty third stays 0.
    const QList<Case> cases{
        {0, 30.01, {100.05, 200.05}, {0, 0}, 10, {10.01, 20.0}},  // 10.005→10.01, 20.005→20.01, last takes −0.01
        {1, 37.5, {0, 0, 0}, {0, 0, 0}, 12.5, {12.5, 12.5, 12.5}},
        {2, 10.5, {0, 0}, {3, 4}, 1.5, {4.5, 6.0}},
        {2, 4.5, {0, 0}, {3, 0}, 1.5, {4.5, 0}},  // no points, no share
        {0, 20.01, {100.05, 100.05, 0}, {0, 0, 0}, 10, {10.0, 10.01, 0}},  // the remainder not on the empty one
    };
    for (const Case& c : cases) {
        const QList<double> got = SplitSettlementAmount(c.method, c.amount, c.bases, c.points, c.rate);
        // The sizes are asserted first because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(got.size(), c.want.size()) << c.method;
        double sum = 0;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i], c.want[i]) << "method " << c.method << " share " << i;
            sum += got[i];
        }
        // Adding doubles gathers tiny errors, so the sum gets a tolerance far below a grosz.
        EXPECT_NEAR(sum, c.amount, 1e-9) << c.method;
    }
}

// Saves R1 over two free invoices, then tries settlements that must be refused against the state
// R1 left behind, and at last deletes R1. The steps build on each other, so their order matters.
TEST_P(AgentSettlementTest, SavedWholeOrNotAtAllAndRefusedForAnInvoiceSettledMeanwhile) {
    Invoice("F1", "FV/1/2026", 123);
    Invoice("F2", "FV/2/2026", 100, 4.5);  // 450 at its rate
    Invoice("F3", "FV/3/2026", 50, 1, 5);  // settled already
    const TAgentSettlement s{.id = "R1", .date = today_, .agent = "AK1", .representative = "ADAM",
                             .rej = "FV", .amount = 30, .invoices = {{"F1", 10}, {"F2", 20}}};
    QString number;
    // The lambda keeps the number of its latest run, and the checks below compare the rows stored
    // by that run.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TAgentSettlementSave r = SaveAgentSettlement(s);
            number = r.number;
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    // The table holds no settlement before this one, so the number is the first of the current
    // year and month.
    const QString want = "ROZ/1/" + today_.toString("yyyy") + "/" + today_.toString("MM");
    EXPECT_EQ(S(number), S(want));
    TDataSet d;
    ASSERT_TRUE(OpenQuery(d, "SELECT * FROM " + Tab("dok") + " WHERE ID = 'R1'"));
    ASSERT_FALSE(d.Eof());
    EXPECT_EQ(S(d.Str("Typ")), "ROZLFS");
    EXPECT_EQ(S(d.Str("NrR")), S(want));
    EXPECT_EQ(S(d.Str("Alias")), "AK1");
    EXPECT_EQ(S(d.Str("UZ")), "ADAM");
    EXPECT_EQ(S(d.Str("AlOdb")), "FV");
    // The invoices' gross at their rates: 123 × 1 + 100 × 4.5 = 573. Wart below is the agents'
    // amount, 10 + 20.
    EXPECT_DOUBLE_EQ(d.Float("Koszt"), 573);
    EXPECT_DOUBLE_EQ(d.Float("Wart"), 30);
    EXPECT_DOUBLE_EQ(d.Float("Zap"), 0);
    d.Close();
    TDataSet l;
    // Sorted by the invoice's ID, because the engines promise no row order of their own.
    ASSERT_TRUE(OpenQuery(l, "SELECT * FROM " + Tab("ewid") + " WHERE IDzzs = 'R1' AND Ro = 'ROZLFS' ORDER BY Str4"));
    QStringList lines;
    // Str2 holds the gross as text; a text that is no number turns into -1 and shows up in the
    // comparison.
    for (; !l.Eof(); l.Next())
        lines << l.Str("Str4") + "|" + l.Str("Str1") + "|" + l.Str("IDp") + "|" +
                     QString::number(ParseTypedNumber(l.Str("Str2")).value_or(-1)) + "|" +
                     QString::number(l.Float("Ce"));
    l.Close();
    EXPECT_EQ(S(lines.join(";")), "F1|FV/1/2026|FV/1/2026|123|10;F2|FV/2/2026|FV/2/2026|450|20");
    EXPECT_DOUBLE_EQ(Value("faktury", "KwZat", "ID = 'F1'").toDouble(), 10);
    EXPECT_DOUBLE_EQ(Value("faktury", "KwZat", "ID = 'F2'").toDouble(), 20);

    // F1 is settled now; with F3 settled before, neither can go into another settlement, and the
    // free invoice beside them is not marked either.
    Invoice("F4", "FV/4/2026", 80);
    // Taken after F4 is added, so equality later means that the refused saves wrote nothing at
    // all.
    const QStringList before = test::TableSnapshot(kTables);
    // The free F4 stands before the taken invoice, so a save that marked invoices one by one and
    // then stopped would leave F4 changed.
    for (const QString& taken : {QString("F1"), QString("F3")}) {
        const TAgentSettlementSave again = SaveAgentSettlement(
            {.id = "R2", .date = today_, .agent = {}, .representative = {}, .rej = {}, .amount = 9,
             .invoices = {{"F4", 4}, {taken, 5}}});
        EXPECT_FALSE(again.ok) << S(taken);
        EXPECT_EQ(S(again.error), S("Faktura " + Value("faktury", "NrR", "ID = ?", {taken}).toString() +
                                    " jest już rozliczona."));
        EXPECT_EQ(test::TableSnapshot(kTables), before) << S(taken);
    }
    // F5 was never stored, yet the expected message speaks of the share: a share of 0 is reported
    // before the missing invoice.
    const TAgentSettlementSave empty = SaveAgentSettlement(
        {.id = "R3", .date = today_, .agent = {}, .representative = {}, .rej = {}, .amount = 4,
         .invoices = {{"F4", 4}, {"F5", 0}}});
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(S(empty.error), "Udział faktury w rozliczeniu musi być większy od zera.");
    EXPECT_EQ(test::TableSnapshot(kTables), before);
    // Deleting it frees the invoices again.
    ASSERT_TRUE(DeleteAgentSettlement("R1").ok) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Value("faktury", "KwZat", "ID = 'F1'").toDouble(), 0);
    EXPECT_DOUBLE_EQ(Value("faktury", "KwZat", "ID = 'F2'").toDouble(), 0);
}

TEST_P(AgentSettlementTest, WorksheetStoresTheTickedInvoicesWithTheRight) {
    Invoice("F1", "FV/1/2026", 123);
    Invoice("F2", "FV/2/2026", 246);
    auto sheet = std::make_unique<TFfaktRozAdd>();
    sheet->ReadInvoices();
    // Two invoices and the totals row.
    ASSERT_EQ(sheet->SG->rowCount(), 3);
    auto& ui = test::TestUi();

    sheet->ZapiszClick();  // nothing ticked
    EXPECT_EQ(S(ui.LastNotice()), "Zaznacz faktury do rozliczenia.");
    sheet->TickAll(true);
    sheet->Rk->setChecked(true);
    // A fixed 12.50 for each invoice, typed with a decimal comma; two ticked invoices make 25.
    sheet->Ek->setText("12,50");

    RightS2 = "N";
    ui.Reset();
    sheet->ZapiszClick();
    RightS2 = "T";
    EXPECT_EQ(S(ui.LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    ui.Reset();
    // Answering No must leave both the documents and the invoices' marks untouched.
    ui.Answer({mrNo});
    sheet->ZapiszClick();
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok")).toInt(), 0);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE KwZat > 0").toInt(), 0);

    // Kept before saving, because the sheet takes a new SettlementId once the settlement is
    // stored.
    const QString id = sheet->SettlementId;
    ui.Reset();
    ui.Answer({mrYes});
    sheet->ZapiszClick();
    EXPECT_TRUE(ui.LastNotice().startsWith("Zapisano rozliczenie ROZ/1/")) << S(ui.LastNotice());
    EXPECT_DOUBLE_EQ(Value("dok", "Wart", "ID = ?", {id}).toDouble(), 25);
    EXPECT_DOUBLE_EQ(Value("dok", "Koszt", "ID = ?", {id}).toDouble(), 369);
    // 12.5 has an exact binary form, so the equality in SQL holds on each engine.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE KwZat = 12.5").toInt(), 2);
    EXPECT_NE(S(sheet->SettlementId), S(id));
    EXPECT_EQ(sheet->SG->rowCount(), 1);  // the settled invoices are gone, the totals row stays

    // The list shows it with its invoices.
    TFfaktRoz list;
    list.DTod->setDate(today_.addDays(-1));
    list.DTdo->setDate(today_);
    list.Refresh();
    ASSERT_TRUE(list.SelectId(id));
    list.LoadLines();
    // The list shows one row per settled invoice and no totals row.
    ASSERT_EQ(list.SGl->rowCount(), 2);
    EXPECT_EQ(S(list.SGl->item(0, 3)->text()), S(FormatAmount(12.5)));
}

INSTANTIATE_TEST_SUITE_P(Engines, AgentSettlementTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
