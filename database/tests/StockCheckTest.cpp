// The stock control: the recount of the goods cards from the document lines, its report, and the
// repair in one transaction, on every engine, on the schema's own tables.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/StockCheck.h"
#include "database/TFkoStan.h"

namespace trovela {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

// Puts stored counters beside recounted ones, one entry per card, so a failed isEmpty() check
// names the card. The first two strings go in one arg() call; the later calls fill the lowest
// remaining placeholder, so their order must follow %3 to %8.
std::string Describe(const QList<StockDifference>& ds) {
    QString t;
    for (const StockDifference& d : ds)
        t += QString("%1/%2: PZ %3 RO %4 STAN %5, documents PZ %6 RO %7 STAN %8; ")
                 .arg(d.kod, d.mag)
                 .arg(d.pz)
                 .arg(d.ro)
                 .arg(d.stan)
                 .arg(d.pzDocs)
                 .arg(d.roDocs)
                 .arg(d.StanDocs());
    return t.toStdString();
}

// The kind can override the direction: VRR is a receipt even with "R", VZA and PRO with "R" and
// VWE with "P" move nothing, while PAR without a direction and an empty kind with "R" are issues.
TEST(StockEffectOfLine, KindsAndDirections) {
    struct Case {
        const char* kind;
        const char* pr;
        LineStockEffect effect;
    } cases[] = {
        {"VAT", "R", LineStockEffect::Issue},   {"PAR", "", LineStockEffect::Issue},
        {"WZ", "R", LineStockEffect::Issue},    {"BUF", "R", LineStockEffect::Issue},
        {"KSP", "R", LineStockEffect::Issue},   {"KSM", "R", LineStockEffect::Issue},
        {"MMM", "R", LineStockEffect::Issue},   {"MMP", "P", LineStockEffect::Receipt},
        {"PZ", "P", LineStockEffect::Receipt},  {"PW", "P", LineStockEffect::Receipt},
        {"KZP", "P", LineStockEffect::Receipt}, {"VRR", "R", LineStockEffect::Receipt},
        {"VRR", "P", LineStockEffect::Receipt}, {"VZA", "R", LineStockEffect::None},
        {"VWE", "P", LineStockEffect::None},    {"PRO", "R", LineStockEffect::None},
        {"", "R", LineStockEffect::Issue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(StockEffectOfLine(c.kind, c.pr)), int(c.effect)) << c.kind << "/" << c.pr;
}

// Fails the statement of the given number (1 = the first Exec) or the commit (0).
class FailingRunner final : public StatementRunner {
  public:
    // Exec calls are counted from 1, so 0 never matches one and is free to mean the commit.
    explicit FailingRunner(int failAt) : failAt_(failAt) {}
    SqlDialect Dialect() const override { return inner_.Dialect(); }
    QString Table(const QString& name) const override { return inner_.Table(name); }
    bool Begin() override { return inner_.Begin(); }
    // The inner transaction is rolled back before the failure is reported, so the planted changes
    // are gone and the next attempt can begin its own transaction on the same session.
    bool Commit() override {
        if (failAt_ == 0) {
            inner_.Rollback();
            error_ = "planted commit failure";
            return false;
        }
        return inner_.Commit();
    }
    void Rollback() override { inner_.Rollback(); }
    // The chosen statement never reaches the database; rows becomes -1 so that a caller cannot
    // take an old value for a count. Reads through Value are not counted.
    bool Exec(const QString& sql, const QVariantList& params, int* rows) override {
        if (++count_ == failAt_) {
            error_ = "planted statement failure";
            if (rows) *rows = -1;
            return false;
        }
        return inner_.Exec(sql, params, rows);
    }
    bool Value(const QString& sql, const QVariantList& params, QVariant* value) override {
        return inner_.Value(sql, params, value);
    }
    // A planted text hides the inner runner's error and stays for the object's life, so each
    // attempt needs a new runner.
    QString Error() const override { return error_.isEmpty() ? inner_.Error() : error_; }
    int Count() const { return count_; }

  private:
    SessionRunner inner_;
    int failAt_;
    int count_ = 0;
    QString error_;
};

class StockCheckTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested before tables are created here.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"towary", "spec"});
        Settings().Clear();
        // This is a global: TearDown puts back "N" so that later tests in the same program do not
        // inherit several warehouses.
        MultiWarehouse = "T";
        CurrentUserAlias = "test";
        kontrol_ = std::make_unique<TFkontrol>();
    }
    void TearDown() override {
        // gtest calls TearDown after a skipped or failed SetUp too; kontrol_ is then still null
        // and reset() does nothing.
        kontrol_.reset();
        MultiWarehouse = "N";
        EngineTest::TearDown();
    }

    void Card(const QString& id, const QString& kod, const QString& mag, const QString& tu = "T",
              double bo = 0) {
        // STAN starts equal to BO with PZ and RO at zero, so the card satisfies STAN = BO + PZ -
        // RO before any line is posted.
        ASSERT_EQ(InsertRow("towary", {{"ID", id},
                                       {"Kod", kod},
                                       {"Mag", mag},
                                       {"TU", tu},
                                       {"Nazw", "Towar " + kod},
                                       {"BO", bo},
                                       {"PZ", 0.0},
                                       {"RO", 0.0},
                                       {"STAN", bo},
                                       {"Anul", "N"}}),
                  1)
            << S(LastExecError);
    }

    // A saved line and its posting, as the document saves make it.
    void Line(const QString& kind, const QString& pr, const QString& kod, const QString& mag,
              double il, const QString& akt = "T", const QString& anul = "N") {
        // The counter runs on for the whole test, so IDs stay unique even after the tables are
        // emptied between cases.
        const QString id = QString("L%1").arg(++lines_);
        ASSERT_EQ(InsertRow("spec", {{"ID", id},
                                     {"IDf", "D1"},
                                     {"Typ", kind},
                                     {"PR", pr},
                                     {"Kod", kod},
                                     {"Mag", mag},
                                     {"il", il},
                                     {"Akt", akt},
                                     {"Anul", anul},
                                     {"UZ", CurrentUserAlias}}),
                  1)
            << S(LastExecError);
        // The cancelled line stays in the table without a posting, which makes the recount prove
        // that it leaves such lines out.
        if (anul == "T") return;
        const bool receipt = pr == "P" && kind != "VRR";
        // A VRR line goes in with the arguments of an issue, and PostStockMovement turns it round
        // by its kind: 7 on B/1 is passed as RO 7, STAN -7 and ends as PZ 7. The same call gets
        // VZA and PRO lines, which must leave the card as it was.
        const StockPosting p = receipt
                                   ? kontrol_->PostStockMovement(mag, kod, 0, il, 0, il, 0, kind)
                                   : kontrol_->PostStockMovement(mag, kod, 0, 0, il, -il, 0, kind);
        ASSERT_TRUE(p.Ok() || p.outcome == PostingOutcome::NotFound) << S(p.Text);
    }

    struct Counters {
        double pz, ro, stan;
        // The comparison is exact, without a tolerance. That works because the quantities are
        // whole numbers or halves, which a double holds and adds without rounding; a quantity like
        // 0.1 could fail here.
        bool operator==(const Counters&) const = default;
    };
    Counters Of(const QString& id) {
        TDataSet ds;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only
        // in void functions.
        EXPECT_TRUE(
            OpenQuery(ds, "SELECT PZ, RO, STAN FROM " + Tab("towary") + " WHERE ID = ?", {id}))
            << S(LastExecError);
        return {ds.Float("PZ"), ds.Float("RO"), ds.Float("STAN")};
    }
    QList<Counters> All(const QStringList& ids) {
        QList<Counters> out;
        for (const QString& id : ids) out << Of(id);
        return out;
    }

    // Every kind of line on cards of two warehouses, posted as the saves post them.
    void PostEveryKind() {
        Card("T1", "A", "1", "T", 10);
        Card("T2", "A", "2", "T", 0);
        Card("T3", "B", "1", "M", 5);
        // The kinds "T" and "M" both carry stock, while T4 below, of kind "U", does not; hence the
        // check counts three cards out of four.
        Card("T4", "U1", "1", "U");
        Line("PZ", "P", "A", "1", 20);
        Line("VAT", "R", "A", "1", 3);
        Line("PAR", "R", "A", "", 1);  // the empty warehouse is "1"
        // A negative issue lowers RO instead of raising PZ: after the two sales above RO is 4, and
        // this line brings it to 2.
        Line("KSP", "R", "A", "1", -2);
        Line("KSM", "R", "A", "1", 1);
        Line("MMM", "R", "A", "1", 4);
        Line("MMP", "P", "A", "2", 4);
        Line("WZ", "R", "A", "2", 1.5);
        Line("VRR", "R", "B", "1", 7);
        Line("BUF", "R", "B", "1", 2);
        Line("VZA", "R", "B", "1", 9);            // no stock effect
        Line("PRO", "R", "A", "1", 9);            // no stock effect
        Line("VAT", "R", "A", "1", 5, "$");       // a document being edited holds its stock
        Line("VAT", "R", "A", "1", 8, "T", "T");  // cancelled: nothing posted
        Line("VAT", "R", "U1", "1", 3);           // a service card carries no stock
        Line("VAT", "R", "NOCARD", "1", 2);       // no card: nothing posted
    }

    std::unique_ptr<TFkontrol> kontrol_;
    int lines_ = 0;
};

TEST_P(StockCheckTest, PostedDocumentsAgreeAndPlantedDifferencesAreFoundAndRepaired) {
    PostEveryKind();
    StockCheckResult r = CheckStock();
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.cards, 3);
    EXPECT_TRUE(r.differences.isEmpty()) << Describe(r.differences);
    // A line whose code has no card cannot be a difference of a card, so it is reported in a list
    // of its own.
    ASSERT_EQ(r.withoutCard.size(), 1);
    EXPECT_EQ(r.withoutCard[0].kod, "NOCARD");
    EXPECT_EQ(r.withoutCard[0].lines, 1);
    // The hand-counted stock: A/1 = 10 + 20 - (3+1-2+1+4+5) = 18; A/2 = 4 - 1.5; B/1 = 5 + 7 - 2.
    EXPECT_EQ(Of("T1"), (Counters{20, 12, 18}));
    EXPECT_EQ(Of("T2"), (Counters{4, 1.5, 2.5}));
    EXPECT_EQ(Of("T3"), (Counters{7, 2, 10}));

    // A card changed behind the documents' back, another one's issues lost, a third one's
    // receipts doubled.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = STAN + 5 WHERE ID = ?", {"T1"}), 1);
    // STAN stays 2.5, which still agrees with the documents, so only a comparison of RO itself
    // finds this card.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET RO = 0 WHERE ID = ?", {"T2"}), 1);
    // The card agrees with itself, since 5 + 14 - 2 = 17; only the recount from the lines shows
    // that PZ should be 7.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET PZ = 14, STAN = 17 WHERE ID = ?", {"T3"}),
              1);
    r = CheckStock();
    ASSERT_TRUE(r.ok) << S(r.error);
    ASSERT_EQ(r.differences.size(), 3);
    EXPECT_EQ(r.differences[0].id, "T1");
    EXPECT_DOUBLE_EQ(r.differences[0].stan, 23);
    EXPECT_DOUBLE_EQ(r.differences[0].StanDocs(), 18);
    EXPECT_EQ(r.differences[1].id, "T2");
    EXPECT_DOUBLE_EQ(r.differences[1].ro, 0);
    EXPECT_DOUBLE_EQ(r.differences[1].roDocs, 1.5);
    EXPECT_EQ(r.differences[2].id, "T3");
    EXPECT_DOUBLE_EQ(r.differences[2].pzDocs, 7);

    // A posting made between the check and the repair is kept.
    Line("VAT", "R", "A", "1", 1);
    // The list is older than the last sale. T1's documents now give RO 13 and STAN 10 + 20 - 13 =
    // 17, so writing back the listed 12 and 18 would lose that sale.
    const StockRepairResult fixed = RepairStock(r.differences);
    ASSERT_TRUE(fixed.ok) << S(fixed.error);
    EXPECT_EQ(fixed.cards, 3);
    EXPECT_EQ(Of("T1"), (Counters{20, 13, 17}));
    EXPECT_EQ(Of("T2"), (Counters{4, 1.5, 2.5}));
    EXPECT_EQ(Of("T3"), (Counters{7, 2, 10}));
    r = CheckStock();
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.differences.isEmpty());

    // Discarding the draft gives its stock back: the cards still agree with the documents.
    test::CreateFirmTestTables({"faktury", "uzytak"});
    // The only draft is the line of 5 saved with "$": its removal takes T1 from RO 13 to 8 and
    // from STAN 17 to 22.
    const DraftDiscard discarded = kontrol_->DiscardUnsavedDocuments(false, "faktury");
    ASSERT_TRUE(discarded.ok) << S(LastExecError);
    EXPECT_EQ(discarded.lines, 1);
    r = CheckStock();
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.differences.isEmpty());
    EXPECT_EQ(Of("T1"), (Counters{20, 8, 22}));
}

// Without several warehouses the lines of a code count for the card the posting moves: the code's
// card of warehouse "1", whatever its place among the code's cards; where warehouse "1" holds none,
// the code's first card.
TEST_P(StockCheckTest, OneWarehouseGivesTheLinesToTheCardThePostingMoves) {
    // kontrol_ was created while the setting was "T", so the test relies on the posting reading
    // the global at each call.
    MultiWarehouse = "N";
    struct Case {
        const char* name;
        QList<std::pair<const char*, const char*>> cards;  // ID, warehouse
        const char* posted;
    };
    // In the last case T2 wins although T3 has the lower warehouse number, so "first" does not go
    // by warehouse.
    const Case cases[] = {
        {"warehouse 1's card first", {{"T1", "1"}, {"T2", "2"}}, "T1"},
        {"another warehouse's card first", {{"T0", "2"}, {"T1", "1"}}, "T1"},
        {"only in other warehouses", {{"T2", "3"}, {"T3", "2"}}, "T2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecSql("DELETE FROM " + Tab("towary"));
        // The lines must go together with the cards, or the recount would add the previous case's
        // sale to the new ones.
        ExecSql("DELETE FROM " + Tab("spec"));
        for (const auto& [id, mag] : c.cards) Card(id, "A", mag);
        Line("VAT", "R", "A", "2", 3);  // the line's warehouse does not choose the card
        for (const auto& [id, mag] : c.cards)
            EXPECT_EQ(Of(id), (QString(id) == c.posted ? Counters{0, 3, -3} : Counters{0, 0, 0}))
                << id;
        StockCheckResult r = CheckStock();
        ASSERT_TRUE(r.ok) << S(r.error);
        EXPECT_TRUE(r.differences.isEmpty()) << Describe(r.differences);
        EXPECT_TRUE(r.withoutCard.isEmpty());
        // A movement on another card of the code is a difference of that card.
        for (const auto& [id, mag] : c.cards) {
            // The planted RO is not put back, and the single difference expected below holds
            // because each case has just one card besides the posted one. A case with three cards
            // would need the value restored after each turn.
            if (QString(id) == c.posted) continue;
            ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET RO = 7 WHERE ID = ?", {QString(id)}), 1);
            r = CheckStock();
            ASSERT_EQ(r.differences.size(), 1);
            EXPECT_EQ(r.differences[0].id, id);
        }
    }
}

TEST_P(StockCheckTest, ARepairBrokenAtAnyStatementChangesNothing) {
    PostEveryKind();
    const QStringList ids{"T1", "T2", "T3"};
    // The update touches four cards and still returns 1, so the result here tells success, not the
    // number of rows.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = 0, PZ = 0, RO = 0"), 1);
    const StockCheckResult r = CheckStock();
    ASSERT_TRUE(r.ok) << S(r.error);
    ASSERT_EQ(r.differences.size(), 3);
    const QList<Counters> before = All(ids);
    // Every statement in turn, then the commit.
    for (int failAt = 1; failAt <= 4; ++failAt) {
        FailingRunner run(failAt == 4 ? 0 : failAt);
        const StockRepairResult rep = RepairStock(r.differences, run);
        EXPECT_FALSE(rep.ok) << failAt;
        EXPECT_FALSE(rep.error.isEmpty()) << failAt;
        EXPECT_EQ(All(ids), before) << "broken at " << failAt;
    }
    // A card that is gone by the time of the repair: the cards before it are not changed either.
    QList<StockDifference> gone = r.differences;
    // The missing card is the last one, so the two before it have been updated when the miss is
    // noticed and must be rolled back.
    gone[2].id = "GONE";
    const StockRepairResult rep = RepairStock(gone);
    EXPECT_FALSE(rep.ok);
    EXPECT_EQ(All(ids), before);
    // Unbroken, it repairs all three.
    ASSERT_TRUE(RepairStock(r.differences).ok);
    EXPECT_TRUE(CheckStock().differences.isEmpty());
}

TEST_P(StockCheckTest, ScreenListsTheDifferencesAndRepairsAfterTheQuestion) {
    Card("T1", "A", "1");
    Line("VAT", "R", "A", "1", 2);
    // RO stays 2 and only STAN is wrong, 9 in place of 0 - 2 = -2.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = 9 WHERE ID = ?", {"T1"}), 1);
    TFkoStan form;
    EXPECT_EQ(form.windowTitle(), "Kontrola");
    form.BsprClick();
    ASSERT_EQ(form.SG->model()->rowCount(), 1);
    EXPECT_EQ(form.SG->model()->index(0, 0).data().toString(), "A");
    EXPECT_TRUE(form.Bpopr->isEnabled());
    auto& ui = test::TestUi();
    // The answer is set before the click, since the question is asked and answered inside
    // BpoprClick. A refusal must leave the 9 alone.
    ui.Answer({mrNo});
    form.BpoprClick();
    EXPECT_EQ(Of("T1").stan, 9);
    ui.Answer({mrYes});
    form.BpoprClick();
    EXPECT_EQ(Of("T1"), (Counters{0, 2, -2}));
    // After the repair the list is emptied and the button disabled, so the same differences cannot
    // be applied a second time.
    EXPECT_EQ(form.SG->model()->rowCount(), 0);
    EXPECT_FALSE(form.Bpopr->isEnabled());
    EXPECT_TRUE(ui.LastNotice().contains("Poprawiono stany 1")) << S(ui.LastNotice());
}

// Runs the TEST_P cases once per engine; the StockEffectOfLine test is a plain TEST outside this
// suite and needs no database.
INSTANTIATE_TEST_SUITE_P(Engines, StockCheckTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
