// Purchases on every engine, on the schema's own tables: the drafts and their receipts ("stock =
// saved lines" after any sequence of add, change, delete, save and discard), the line save with
// its goods card, the save in one transaction with its payout (broken at every statement), the
// payments and the paid date, the number check, the records of a line and the imports.
#include <gtest/gtest.h>

#include <tuple>

#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/Stations.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "purchases/PurchaseDraft.h"
#include "purchases/PurchaseImport.h"
#include "purchases/PurchaseLine.h"
#include "purchases/PurchaseSave.h"
#include "purchases/PurchaseTotals.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// The tables passed to ExpectAtomicAtEveryStatement in the tests below as the ones a broken write
// must leave untouched. When a save or a line write starts to use another table, it belongs here
// too, or the atomicity tests will not look at it. uzytak is created in SetUp but is not in this
// list.
const QStringList kTables = {"zakupy", "spec", "towary", "klienci", "platn", "platny", "rapkb",
                             "ewid", "dok", "defs"};

// The fixture gives each test the firm's tables on the engine named by the test parameter and a
// control form in the global Fkontrol. Its helpers build default cards, lines and headers which a
// test then alters, and they read results straight from the tables, so an assertion sees what was
// stored and not what a draft object remembers.
class PurchaseDbTest : public test::EngineTest {
  protected:
    // A skip or a fatal failure inside a called function returns only from that function, so SetUp
    // asks for it after each step and stops by itself. The test body is then not run, but TearDown
    // is.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables(
            {"defs", "towary", "spec", "zakupy", "klienci", "ewid", "platn", "platny", "rapkb",
             "dok", "uzytak"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // Fkontrol is a plain pointer to the object kontrol_ owns; it is valid only until
        // TearDown.
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        TestUi().Reset();
    }
    void TearDown() override {
        // The global is cleared before the object goes, so nothing can reach a destroyed form
        // through it. This also works when SetUp ended early and kontrol_ is still empty.
        Fkontrol = nullptr;
        kontrol_.reset();
        // The settings and MultiWarehouse outlive the fixture. Several tests turn on CSW, and
        // without this reset it would still be on in the next test of the same process.
        Settings().Clear();
        MultiWarehouse = "N";
        EngineTest::TearDown();
    }
    // Puts one goods card straight into towary. The opening stock goes to both BO and STAN, and
    // CzB is cz with 23 % added, so cz 10 gives 12.3. The fixed CN1 of 50, CB1 of 61.5 and RoCN
    // "NNNN" let a test see whether a line replaced the sale prices. The ASSERT leaves only this
    // helper: a test goes on after a failed insert, though it is marked as failed.
    void AddCard(const QString& kod, const QString& tu = "T", double stan = 0, double cz = 0,
                 const QString& mag = "1") {
        // The ID is built from code and warehouse, so goods A in warehouse 1 is "T.A.1"; the test
        // with a substitute group relies on that form.
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod + "." + mag},
                                       {"Kod", kod},
                                       {"Mag", mag},
                                       {"Nazw", "Towar " + kod},
                                       {"TU", tu},
                                       {"Vat", 23.0},
                                       {"NVat", QString("23%")},
                                       {"BO", stan},
                                       {"PZ", 0.0},
                                       {"RO", 0.0},
                                       {"STAN", stan},
                                       {"Cz", cz},
                                       {"CzB", RoundTo(2, cz * 1.23)},
                                       {"CN1", 50.0},
                                       {"CB1", 61.5},
                                       {"na1", 0.0},
                                       {"RoCN", QString("NNNN")},
                                       {"Akt", QString("N")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Reads the stock from the table at each call, for one warehouse. A null converts to 0, so a
    // result of 0 alone does not prove that the card exists.
    double Stan(const QString& kod, const QString& mag = "1") {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ? AND Mag = ?",
                          {kod, mag})
            .toDouble();
    }
    // The column name is pasted into the SQL, so pass only a literal name. There is no condition
    // on Mag: the result is clear only while the code has its card in a single warehouse, as in
    // these tests.
    double CardValue(const QString& kod, const QString& column) {
        return QueryValue("SELECT " + column + " FROM " + Tab("towary") + " WHERE Kod = ?", {kod})
            .toDouble();
    }
    // Counts rows by a condition with ? marks filled from p. With the defaults it counts the whole
    // table, drafts and annulled rows included, which is how the tests prove that rows are really
    // gone and not merely marked.
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // A valid domestic goods line with an ID of its own. It names no purchase: that comes from the
    // draft handed to SavePurchaseLine. To change a stored line, a test keeps the entry, sets
    // newLine to false and saves it again under the same lineId.
    TLineEntry Entry(const QString& code, double qty, double price, QChar kind = 'T') {
        TLineEntry e;
        e.lineId = NewLineId();
        e.docKind = "ZAK";
        e.docDate = "20240310";
        e.nrR = "ZAK/1/2024";
        e.supplierAlias = "HURT";
        e.kind = kind;
        e.code = code;
        e.name = "Towar " + code;
        e.unit = "szt";
        e.quantity = qty;
        e.price = price;
        e.vatLabel = "23%";
        e.vatPercent = 23;
        e.saleVatLabel = "23%";
        e.saleVatPercent = 23;
        // Sale prices of an existing card are kept unless a test asks for their replacement.
        e.replacePrices = false;
        return e;
    }
    // IDs run PZ.test.1, PZ.test.2 and so on. The counter lives in the fixture, which is made anew
    // for each test, so they are unique within a test and start over in the next.
    QString NewLineId() { return "PZ.test." + QString::number(++lineNo_); }
    // A header of March 2024 whose printed number follows from nr: 2 gives "ZAK/2/2024". The
    // invoice date lies one day before the document date, which the checks of the save accept. No
    // amounts are set, so a test that pays or compares values has to fill them.
    TPurchaseHeader Header(const QString& id, int nr) {
        TPurchaseHeader h;
        h.ID = id;
        h.Typ = "ZAK";
        h.Rej = "ZAK";
        h.Nr = nr;
        h.Rok = "2024";
        h.Mc = "03";
        h.NrR = "ZAK/" + QString::number(nr) + "/2024";
        h.Dwy = "20240310";
        h.Dfa = "20240309";
        h.Tpl = "20240310";
        h.Fak = "FV 77/2024";
        h.Alias = "HURT";
        h.Nazw = "Hurtownia";
        return h;
    }
    // The stock of the goods equals what the live lines with KA "3" took.
    void ExpectStockMatchesLines(const QStringList& codes) {
        // This holds only for cards that started with no stock, since an opening balance has no
        // line behind it. Tests that open with stock on the card compare with figures of their
        // own.
        for (const QString& kod : codes) {
            // Lines marked Anul "T" are left out, draft lines are not, because a draft takes its
            // stock at once. COALESCE turns the null sum of a code with no such lines into 0. A
            // service line keeps its quantity, so the condition on KA is what keeps it out of the
            // sum.
            const double lines = QueryValue("SELECT COALESCE(SUM(il), 0) FROM " + Tab("spec") +
                                                " WHERE Kod = ? AND KA = ? AND Anul <> ?",
                                            {kod, QString("3"), QString("T")})
                                     .toDouble();
            EXPECT_NEAR(Stan(kod), lines, 1e-9) << S(kod);
        }
    }
    // Owns the form that Fkontrol points to.
    std::unique_ptr<TFkontrol> kontrol_;
    int lineNo_ = 0;
};

// ---- drafts and stock -------------------------------------------------------------------------

TEST_P(PurchaseDbTest, StockFollowsTheLinesThroughAddChangeDeleteSaveAndDiscard) {
    AddCard("A");
    AddCard("B");
    AddCard("S", "U");
    TPurchaseDraft d;
    // The second argument says whether the purchase has already been saved. With false, a later
    // Discard removes the whole purchase; with true, it goes back to the saved state.
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1))) << S(LastExecError);
    // The entry for A is kept in a variable because its lineId is needed for the two changes
    // below; the other two lines are saved once and forgotten.
    TLineEntry a = Entry("A", 5, 10);
    ASSERT_TRUE(SavePurchaseLine(a, d).ok) << S(LastExecError);
    ASSERT_TRUE(SavePurchaseLine(Entry("B", 2, 4), d).ok);
    ASSERT_TRUE(SavePurchaseLine(Entry("S", 1, 100, 'U'), d).ok);
    EXPECT_DOUBLE_EQ(Stan("A"), 5);
    EXPECT_DOUBLE_EQ(Stan("S"), 0);  // a service moves no stock
    // 5 → 3 pieces, then the line moves to goods B.
    a.newLine = false;
    a.quantity = 3;
    // The old receipt is given back and the new one taken: 5 − 5 + 3 = 3. Taking the new quantity
    // on top would show 8.
    ASSERT_TRUE(SavePurchaseLine(a, d).ok) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan("A"), 3);
    // The quantity is still 3, so A gives back 3 and ends at 0, while B goes from 2 to 5. Both
    // cards have to be touched by one line save.
    a.code = "B";
    ASSERT_TRUE(SavePurchaseLine(a, d).ok);
    EXPECT_DOUBLE_EQ(Stan("A"), 0);
    EXPECT_DOUBLE_EQ(Stan("B"), 5);
    ExpectStockMatchesLines({"A", "B", "S"});
    // Discarding the new purchase leaves nothing: no header, no line, no stock.
    ASSERT_TRUE(d.Discard()) << S(LastExecError);
    // The counts have no condition, so header and lines must be deleted; rows left with an
    // annulled mark would fail here.
    EXPECT_EQ(Count("zakupy"), 0);
    EXPECT_EQ(Count("spec"), 0);
    EXPECT_DOUBLE_EQ(Stan("A"), 0);
    EXPECT_DOUBLE_EQ(Stan("B"), 0);
}

// A purchase never saved is a draft from its first line to its discard: on SQLite every row its
// steps write or remove waits in the log (the engine's NORMAL), a line's change and removal as its
// addition does; the save, and a saved purchase's steps and their undoing, are written as a save
// writes (FULL). The rows and the stock end as the steps leave them.
TEST_P(PurchaseDbTest, ANewPurchasesStepsAreDraftCommitsASavedOnesSaves) {
    AddCard("A");
    AddCard("B");
    // Only SQLite has the commit levels compared here. On the other engines the same steps run,
    // and it is checked that they wrote something and left the right rows and stock.
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    const auto writes = test::CommitSyncsOfWrites;
    auto expectAll = [&](const QList<int>& got, int sync, const QString& what) {
        // An empty list would equal an empty expected list, so without this line a step that wrote
        // nothing would pass.
        EXPECT_FALSE(got.isEmpty()) << S(what);
        if (sqlite) {
            // The expected list has the length of the recorded one and one value throughout, so a
            // single commit at the wrong level fails and the message shows them all.
            EXPECT_EQ(got, QList<int>(got.size(), sync)) << S(what);
        }
    };
    // These are the numbers SQLite itself uses for its synchronous levels: 1 is NORMAL, 2 is FULL.
    constexpr int kDraft = 1, kSave = 2;
    // Both rounds use the same two cards. The first ends with a discard that brings them back to
    // 0, so the figures of the second start from nothing.
    for (const bool saved : {false, true}) {
        const QString id = saved ? "Z.2" : "Z.1";
        const QString kind = saved ? "saved" : "new";
        TPurchaseDraft d;
        d.Begin(id, false);
        ASSERT_TRUE(d.WriteDraftHeader(Header(id, saved ? 2 : 1))) << S(LastExecError);
        TLineEntry a = Entry("A", 5, 10);
        const TLineEntry b = Entry("B", 2, 4);
        // An ASSERT inside a lambda leaves only the lambda. The recorded commits are then still
        // compared, and the test goes on.
        expectAll(writes([&] { ASSERT_TRUE(SavePurchaseLine(a, d).ok) << S(LastExecError); }),
                  kDraft, "a new purchase's line");
        ASSERT_TRUE(SavePurchaseLine(b, d).ok) << S(LastExecError);
        if (saved) {
            TPurchaseSave s;
            s.header = Header(id, 2);
            expectAll(writes([&] { ASSERT_TRUE(SavePurchase(s, d).ok) << S(LastExecError); }),
                      kSave, "the save");
            // The lines are read after the save and before the first change: they are the state
            // the discard has to bring back. Begin with true comes first and starts the draft anew
            // as one of a saved purchase, then KeepOriginal hands it those lines.
            QList<TPurchaseLine> original;
            ASSERT_TRUE(LoadPurchaseLines(id, original));
            d.Begin(id, true);
            d.KeepOriginal(original);
        }
        // The same three steps follow in both rounds; only the expected commit level differs.
        const int sync = saved ? kSave : kDraft;
        a.newLine = false;
        a.quantity = 3;
        expectAll(writes([&] { ASSERT_TRUE(SavePurchaseLine(a, d).ok) << S(LastExecError); }),
                  sync, kind + " purchase's line changed");
        EXPECT_DOUBLE_EQ(Stan("A"), 3) << S(kind);
        expectAll(writes([&] { ASSERT_TRUE(d.DeleteLine(b.lineId)) << S(LastExecError); }), sync,
                  kind + " purchase's line deleted");
        EXPECT_DOUBLE_EQ(Stan("B"), 0) << S(kind);
        expectAll(writes([&] { ASSERT_TRUE(d.Discard()) << S(LastExecError); }), sync,
                  kind + " purchase's discard");
        // A new purchase leaves nothing; a saved one is back as it was saved.
        EXPECT_EQ(Count("zakupy", "ID = ?", {id}), saved ? 1 : 0) << S(kind);
        // Rows marked Anul "T" do not count as lines here, so the test does not depend on whether
        // a removed line is deleted or marked.
        EXPECT_EQ(Count("spec", "IDf = ? AND Anul <> ?", {id, QString("T")}), saved ? 2 : 0)
            << S(kind);
        // In the saved round A went 5, 3 and back to 5, and B went 2, 0 and back to 2.
        EXPECT_DOUBLE_EQ(Stan("A"), saved ? 5 : 0) << S(kind);
        EXPECT_DOUBLE_EQ(Stan("B"), saved ? 2 : 0) << S(kind);
        ExpectStockMatchesLines({"A", "B"});
    }
}

// The draft header written again and again (each line) holds the last values written, whatever
// happened to its row in between: a write taken back, the row removed by a clean-up, the header
// saved meanwhile (left to the save).
TEST_P(PurchaseDbTest, TheDraftHeaderHoldsItsLastWriteThroughRollbacksRemovalsAndSaves) {
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    TPurchaseHeader h = Header("Z.1", 1);
    // Reads Wart from the table at each call. The draft's own memory of what it wrote is the very
    // thing under test, so it must not be the source of the answer.
    auto wart = [&] { return QueryValue("SELECT Wart FROM " + Tab("zakupy") + " WHERE ID = ?", {QString("Z.1")}); };
    ASSERT_TRUE(d.WriteDraftHeader(h)) << S(LastExecError);
    h.Wart = 10;
    ASSERT_TRUE(d.WriteDraftHeader(h)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(wart().toDouble(), 10);
    // A write taken back with its transaction, then the same values again.
    {
        DraftTransaction tx;
        h.Wart = 20;
        ASSERT_TRUE(d.WriteDraftHeader(h));
        tx.Rollback();
        // The rollback put 10 back in the table, but the draft was last given 20. It has to drop
        // that memory, or the next write with the same 20 could be taken for one that changes
        // nothing and the table would stay at 10.
        d.ForgetWrittenHeader();
    }
    EXPECT_DOUBLE_EQ(wart().toDouble(), 10);
    ASSERT_TRUE(d.WriteDraftHeader(h)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(wart().toDouble(), 20);
    // Removed meanwhile: the next write puts the whole header back as a draft.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("zakupy")), 1);
    h.Wart = 30;
    ASSERT_TRUE(d.WriteDraftHeader(h)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(wart().toDouble(), 30);
    // Akt "$" with Anul "T" marks a draft header. Fak has not changed since the first write, so
    // finding it proves that the whole header was put back and not just the changed Wart.
    EXPECT_EQ(Count("zakupy", "Akt = ? AND Anul = ? AND Fak = ?",
                    {QString("$"), QString("T"), QString("FV 77/2024")}),
              1);
    // Saved meanwhile: the draft leaves the header alone.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("zakupy") + " SET Akt = ?", {QString("T")}), 1);
    h.Wart = 40;
    // The write reports success although it leaves the row alone: Wart stays at 30, not 40. A
    // caller cannot tell from true that the values were stored.
    ASSERT_TRUE(d.WriteDraftHeader(h)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(wart().toDouble(), 30);
}

// After a cancel a saved purchase has to be as it was saved, whichever mix of change, removal and
// addition came before. All three kinds are used here at once, two of them on the same goods B.
TEST_P(PurchaseDbTest, CancelledChangesOfASavedPurchaseComeBackWithTheirStock) {
    AddCard("A");
    AddCard("B");
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    TLineEntry a = Entry("A", 5, 10);
    TLineEntry b = Entry("B", 2, 4);
    ASSERT_TRUE(SavePurchaseLine(a, d).ok);
    ASSERT_TRUE(SavePurchaseLine(b, d).ok);
    TPurchaseSave s;
    s.header = Header("Z.1", 1);
    s.header.Wart = 71.34;
    ASSERT_TRUE(SavePurchase(s, d).ok) << S(LastExecError);
    // The save turns both lines from drafts into saved ones; the stock was taken when the lines
    // were entered.
    EXPECT_EQ(Count("spec", "Akt = ?", {QString("T")}), 2);
    const QStringList before = test::TableSnapshot({"spec", "towary"});

    // Opened again: a line changed, one deleted, one added; then cancelled.
    QList<TPurchaseLine> original;
    ASSERT_TRUE(LoadPurchaseLines("Z.1", original));
    d.Begin("Z.1", true);
    d.KeepOriginal(original);
    a.newLine = false;
    a.quantity = 9;
    ASSERT_TRUE(SavePurchaseLine(a, d).ok);
    ASSERT_TRUE(d.DeleteLine(b.lineId));
    // B had 2 from the deleted line and gets 7 from the new one: 2 − 2 + 7 = 7.
    ASSERT_TRUE(SavePurchaseLine(Entry("B", 7, 4), d).ok);
    EXPECT_DOUBLE_EQ(Stan("A"), 9);
    EXPECT_DOUBLE_EQ(Stan("B"), 7);
    // The discard undoes each step: A goes from 9 to 5, and B loses the added 7 and regains the
    // deleted 2.
    ASSERT_TRUE(d.Discard()) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan("A"), 5);
    EXPECT_DOUBLE_EQ(Stan("B"), 2);
    QStringList after = test::TableSnapshot({"spec"});
    EXPECT_EQ(after, test::TableSnapshot({"spec"}));
    // Counted with no condition: the added row is gone and the deleted one is back, with no
    // annulled copy left over.
    EXPECT_EQ(Count("spec"), 2);
    ExpectStockMatchesLines({"A", "B"});
    Q_UNUSED(before);
}

// Only a line of kind T holds stock. A change of kind must therefore give back what the old kind
// took and take what the new one needs: 4 pieces become 0 when goods turn into a service or a
// cost, and 0 becomes 4 the other way.
TEST_P(PurchaseDbTest, AChangeOfTheLineKindMovesExactlyWhatTheLineTook) {
    struct Case {
        const char* name;
        QChar from, to;
        // Applies to the changed line only; the first save of each case is made with costToCard
        // on.
        bool costToCard;
        double stanAfter;
    };
    const Case cases[] = {
        {"goods to service", 'T', 'U', false, 0},
        {"service to goods", 'U', 'T', false, 4},
        {"goods to cost kept in the goods file", 'T', 'K', true, 0},
        {"goods to cost outside the goods file", 'T', 'K', false, 0},
        {"cost to goods", 'K', 'T', true, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own card and purchase, K1 with Z.K1 and so on, so the stock of one
        // case cannot hide a mistake in another.
        const QString kod = "K" + QString::number(++n);
        AddCard(kod, QString(c.from));
        TPurchaseDraft d;
        d.Begin("Z." + kod, false);
        ASSERT_TRUE(d.WriteDraftHeader(Header("Z." + kod, n)));
        TLineEntry e = Entry(kod, 4, 10, c.from);
        e.costToCard = true;
        ASSERT_TRUE(SavePurchaseLine(e, d).ok) << S(LastExecError);
        // Same lineId and quantity: the kind, and in one case costToCard, is all that changes
        // between the two saves.
        e.newLine = false;
        e.kind = c.to;
        e.costToCard = c.costToCard;
        ASSERT_TRUE(SavePurchaseLine(e, d).ok) << S(LastExecError);
        EXPECT_DOUBLE_EQ(Stan(kod), c.stanAfter);
        ExpectStockMatchesLines({kod});
        // The discard has to follow the kind the line has now. Giving back stock for a line that
        // is a service by this point would push the card to −4.
        ASSERT_TRUE(d.Discard());
        EXPECT_DOUBLE_EQ(Stan(kod), 0);
    }
}

TEST_P(PurchaseDbTest, LineSaveMakesTheCardWithSalePricesAndKeepsTheWeightedAverage) {
    // With CSW at "T" the card's Cz becomes the average of the stock on hand and the receipt,
    // weighted by quantity.
    test::SetSetting("CSW", "T");
    AddCard("A", "T", 10, 10);
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    ASSERT_TRUE(SavePurchaseLine(Entry("A", 10, 20), d).ok);
    EXPECT_DOUBLE_EQ(CardValue("A", "Cz"), 15);  // (10 × 10 + 10 × 20) / 20
    EXPECT_DOUBLE_EQ(CardValue("A", "CN1"), 50);  // "NIE zmieniać cen": kept

    // A new card takes the panel's prices and its driver.
    TLineEntry e = Entry("NOWY", 2, 8);
    e.driver = SaleDriver::Markup;
    // The figures belong to a cost of 8: with 50 % markup the net price is 12, gross 12 × 1.23 =
    // 14.76, the gain is 4, and 4 / 12 is 33.33 %.
    e.levels[0] = {12, 14.76, 50, 33.33, 4};
    const TLineSave saved = SavePurchaseLine(e, d);
    ASSERT_TRUE(saved.ok) << S(saved.error);
    // The save returns the ID of a card it had to create. No AddCard was called for this code.
    EXPECT_FALSE(saved.newGoodsId.isEmpty());
    EXPECT_DOUBLE_EQ(CardValue("NOWY", "CN1"), 12);
    EXPECT_DOUBLE_EQ(CardValue("NOWY", "na1"), 50);
    // The first letter is T because the price of the first level was driven by its markup; the
    // other levels stay N.
    EXPECT_EQ(QueryValue("SELECT RoCN FROM " + Tab("towary") + " WHERE Kod = ?", {"NOWY"}).toString(),
              "TNNN");
    EXPECT_DOUBLE_EQ(Stan("NOWY"), 2);
    // There was no stock before, so the average is simply the price of this receipt.
    EXPECT_DOUBLE_EQ(CardValue("NOWY", "Cz"), 8);
}

// A line on a card already there writes the card's columns the line gives and leaves the rest:
// the card read once, every changed column written (and nothing when none changed).
TEST_P(PurchaseDbTest, ALineOnACardThereGivesItEveryColumnItChanges) {
    AddCard("A", "T", 0, 10);
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    // The watched columns joined into one text, so that one comparison also catches a change in a
    // column nobody meant to touch. A null and an empty text look alike here. STAN is not among
    // them, as it grows with each line.
    auto card = [&] {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Nazw, Alias, TU, Cz, CzB, Cd, Wal, Gr, Pr, Pkw, lokm, CN1, "
                                  "CB1, na1, CN2, CB2, na2, CN3, CB3, na3, RoCN, Kat, Vat, Akt FROM " +
                                      Tab("towary") + " WHERE Kod = ?",
                              {QString("A")}));
        QStringList v;
        // The 24 is the number of columns in the SELECT above; change the two together.
        for (int i = 0; i < 24; ++i) v << ds.Field(i).toString();
        return v.join("|");
    };
    TLineEntry e = Entry("A", 2, 8);
    e.name = "Towar A nowy";
    e.group = "GR1";
    e.producer = "PROD";
    e.pkw = "10.11";
    e.location = "R1";
    e.saleCurrency = "EUR";
    // Without this the card would keep the 50 and 61.5 given by AddCard, and the levels below
    // would not reach it.
    e.replacePrices = true;
    e.driver = SaleDriver::Markup;
    // Three levels on a cost of 8. The second is 8 × 1.375 = 11 net and 13.53 gross, the third 8 ×
    // 1.3125 = 10.5 net and 10.5 × 1.23 = 12.915, rounded to 12.92.
    e.levels[0] = {12, 14.76, 50, 33.33, 4};
    e.levels[1] = {11, 13.53, 37.5, 27.27, 3};
    e.levels[2] = {10.5, 12.92, 31.25, 23.81, 2.5};
    ASSERT_TRUE(SavePurchaseLine(e, d).ok) << S(LastExecError);
    // CzB is 8 × 1.23 = 9.84. Cd is the same 8, since the line has no foreign price. Akt was "N"
    // on the card and is "T" after the line used it.
    EXPECT_EQ(card(), "Towar A nowy|HURT|T|8|9.84|8|EUR|GR1|PROD|10.11|R1|12|14.76|50|11|13.53|37.5|"
                      "10.5|12.92|31.25|TNNN|" + QString() + "|23|T");
    // The same line again: the card stays as it is.
    const QString was = card();
    // A new ID makes this a second line and not a change of the first, so the stock rises from 2
    // to 4 while the watched columns stay the same.
    e.lineId = NewLineId();
    ASSERT_TRUE(SavePurchaseLine(e, d).ok) << S(LastExecError);
    EXPECT_EQ(card(), was);
    // Only the prices of the second level changed.
    e.lineId = NewLineId();
    // 8 × 1.4375 = 11.5 net, and 11.5 × 1.23 = 14.145 is rounded to 14.15.
    e.levels[1] = {11.5, 14.15, 43.75, 30.43, 3.5};
    ASSERT_TRUE(SavePurchaseLine(e, d).ok) << S(LastExecError);
    // The expected text is the former one with just CN2, CB2 and na2 exchanged, so a change in any
    // other watched column fails.
    EXPECT_EQ(card(), QString(was).replace("|11|13.53|37.5|", "|11.5|14.15|43.75|"));
    // However the line takes its stock, the card gets its changes: a goods line with its receipt,
    // a service's line with none, a stored line changed (its stock given back, then taken).
    AddCard("S", "U", 0, 10);
    TLineEntry service = Entry("S", 1, 30, 'U');
    // The copy carries the lineId of the line stored last, so with newLine off it changes that
    // line.
    TLineEntry changed = e;
    changed.newLine = false;
    TLineEntry added = Entry("A", 1, 8);
    struct Case {
        const char* what;
        TLineEntry* entry;
        double stanA;
    };
    // The three lines above brought A to 6. The added one makes it 7, the service leaves it, and
    // the changed line gives back 2 and takes 2, so 7 stays.
    for (const Case& c : {Case{"a goods line", &added, 7}, Case{"a service's line", &service, 7},
                          Case{"a stored line changed", &changed, 7}}) {
        SCOPED_TRACE(c.what);
        c.entry->name = QString("Nazwa po: ") + c.what;
        ASSERT_TRUE(SavePurchaseLine(*c.entry, d).ok) << S(LastExecError);
        EXPECT_EQ(S(QueryValue("SELECT Nazw FROM " + Tab("towary") + " WHERE Kod = ?",
                               {c.entry->code})
                        .toString()),
                  S(c.entry->name));
        EXPECT_DOUBLE_EQ(Stan("A"), c.stanA);
    }
    ExpectStockMatchesLines({"A", "S"});
}

TEST_P(PurchaseDbTest, AForeignPriceGivesTheCardTheConvertedPrice) {
    // EUR at 4.0: 10 EUR a piece is 40 PLN on the line and the card; the card keeps 10 as Cd.
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    // There is no card EU yet: the line creates it, and the card's price comes from the line
    // alone.
    TLineEntry e = Entry("EU", 1, 40);
    e.currency = "EUR";
    e.rate = 4;
    e.foreignShown = true;
    e.foreignPrice = 10;
    ASSERT_TRUE(SavePurchaseLine(e, d).ok);
    EXPECT_DOUBLE_EQ(CardValue("EU", "Cz"), 40);
    EXPECT_DOUBLE_EQ(CardValue("EU", "Cd"), 10);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT CN, Cena, Kurs FROM " + Tab("spec")));
    // On the line CN holds the price in PLN and Cena the one in the currency, with Kurs as the
    // link: 10 × 4 = 40.
    EXPECT_DOUBLE_EQ(ds.Float("CN"), 40);
    EXPECT_DOUBLE_EQ(ds.Float("Cena"), 10);
    EXPECT_DOUBLE_EQ(ds.Float("Kurs"), 4);
}

// ---- the save ---------------------------------------------------------------------------------

TEST_P(PurchaseDbTest, TheSaveWithItsPayoutIsOneTransactionAtEveryStatement) {
    AddCard("A");
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    ASSERT_TRUE(SavePurchaseLine(Entry("A", 5, 10), d).ok);
    // The input is built afresh for each attempt, so nothing that a failed save leaves in it can
    // help or harm the next one.
    auto input = [&] {
        TPurchaseSave s;
        s.header = Header("Z.1", 1);
        // These agree with the single line: 5 × 10 = 50 net, 23 % of it is 11.5, together 61.5.
        s.header.N2 = 50;
        s.header.V2 = 11.5;
        s.header.Wart = 61.5;
        s.supplier.Alias = "HURT";
        s.supplier.Nazw = "Hurtownia";
        s.channel = PayChannel::Cash;
        s.termDays = 0;
        return s;
    };
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TPurchaseSave s = input();
            // Faults are armed for SavePurchase alone. Statements run outside this pair are not
            // broken, so an error reported here belongs to the save.
            test::ArmFaultsHere();
            const TPurchaseSaved r = SavePurchase(s, d);
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables, true);
    // Exactly one saved header and one saved line after all the attempts: the broken ones left
    // nothing behind and the last went through.
    EXPECT_EQ(Count("zakupy", "Akt = ? AND Anul = ?", {QString("T"), QString("N")}), 1);
    EXPECT_EQ(Count("spec", "Akt = ?", {QString("T")}), 1);
    // The save was given the supplier's data and no such row had been made, so this card of kind
    // "d" comes from the save.
    EXPECT_EQ(Count("klienci", "Alias = ? AND Rodz = ?", {QString("HURT"), QString("d")}), 1);
    // One payout of the whole value, allocated to the purchase and entered in the cash report.
    EXPECT_EQ(Count("platn", "KB = ? AND Ki = ? AND RFp = ?", {QString("K"), QString("o"), QString("ZA")}), 1);
    // platny holds the link between a payment and the document it pays, which is why the payout
    // leaves a row in each of the two tables.
    EXPECT_EQ(Count("platny", "IDd = ?", {QString("Z.1")}), 1);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wy FROM " + Tab("rapkb")).toDouble(), 61.5);
    TPurchaseHeader h;
    ASSERT_TRUE(LoadPurchaseHeader("Z.1", h));
    // Zap is the sum paid so far and Dpl the date on which the purchase became fully paid.
    EXPECT_DOUBLE_EQ(h.Zap, 61.5);
    EXPECT_EQ(h.Dpl, "20240310");
    EXPECT_FALSE(h.IDk.isEmpty());
    // The line took its 5 pieces when it was entered. The save must not take them a second time.
    EXPECT_DOUBLE_EQ(Stan("A"), 5);
}

TEST_P(PurchaseDbTest, ACurrencyPurchaseKeepsTheUnitsOfItsRateAtEveryStatement) {
    // Forints at 1.0366 for 100: 10 000 HUF a piece is 103.66 PLN, 5 000 HUF 51.83 PLN; the
    // purchase of 18 450 HUF gross is 191.25 PLN.
    TPurchaseHeader h = Header("Z.1", 1);
    h.Wal = "HUF";
    h.Kurs = 1.0366;
    // The rate is given for 100 units, so 10 000 × 1.0366 / 100 = 103.66. A place that forgets
    // przel would be wrong a hundredfold.
    h.przel = 100;
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(h));
    for (const auto& [code, pln, huf] : {std::tuple{"A", 103.66, 10000.0}, {"B", 51.83, 5000.0}}) {
        TLineEntry e = Entry(code, 1, pln);
        e.currency = "HUF";
        e.rate = 1.0366;
        e.rateUnits = 100;
        e.foreignShown = true;
        e.foreignPrice = huf;
        ASSERT_TRUE(SavePurchaseLine(e, d).ok);
    }
    EXPECT_DOUBLE_EQ(CardValue("A", "Cz"), 103.66);
    TPurchaseSave s;
    s.header = h;
    // N2 and V2 are in PLN while Wart is in forints: 103.66 + 51.83 = 155.49 and 23 % of it is
    // 35.76, but the gross value is 15 000 × 1.23 = 18 450 HUF.
    s.header.N2 = 155.49;
    s.header.V2 = 35.76;
    s.header.Wart = 18450;
    s.supplier.Alias = "HURT";
    s.supplier.Nazw = "Hurtownia";
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // A fresh copy for each attempt, so that s stays as prepared.
            TPurchaseSave in = s;
            test::ArmFaultsHere();
            const TPurchaseSaved r = SavePurchase(in, d);
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables, true);
    EXPECT_EQ(Count("spec", "Akt = ? AND przel = ?", {QString("T"), 100}), 2);
    TPurchaseHeader back;
    ASSERT_TRUE(LoadPurchaseHeader("Z.1", back));
    EXPECT_EQ(back.przel, 100);
    // 18 450 × 1.0366 / 100 = 191.2527, rounded to 191.25, which is also the sum of N2 and V2
    // above.
    EXPECT_DOUBLE_EQ(RoundTo(2, ToHomeCurrency(back.Wart, back.Kurs, back.przel)), 191.25);
}

TEST_P(PurchaseDbTest, OnePaymentPerChannelAndThePaidDateOnlyWhenPaidInFull) {
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    TPurchaseSave s;
    s.header = Header("Z.1", 1);
    s.header.Wart = 100;
    s.termDays = 14;
    // With payAmount set the save pays just that part, 40 of the 100.
    s.payAmount = 40;
    s.channel = PayChannel::Bank;
    s.bankAccount = "11 2222";
    ASSERT_TRUE(SavePurchase(s, d).ok) << S(LastExecError);
    EXPECT_EQ(Count("platn"), 1);
    EXPECT_EQ(Count("platn", "KB = ?", {QString("B")}), 1);
    TPurchaseHeader h;
    ASSERT_TRUE(LoadPurchaseHeader("Z.1", h));
    EXPECT_DOUBLE_EQ(h.Zap, 40);
    EXPECT_EQ(h.Dpl, "");  // partly paid

    // The page's payments: another 30 (still partial), then the rest, then a change and a delete.
    TPayout p;
    p.docId = "Z.1";
    p.docNrR = h.NrR;
    p.amount = 30;
    p.date = "20240315";
    ASSERT_TRUE(AddPurchasePayment(p)) << S(LastExecError);
    // The payment calls work on the database. The header in h is a copy and has to be loaded again
    // before each check.
    ASSERT_TRUE(LoadPurchaseHeader("Z.1", h));
    EXPECT_DOUBLE_EQ(h.Zap, 70);
    EXPECT_EQ(h.Dpl, "");
    p.amount = 30;
    ASSERT_TRUE(AddPurchasePayment(p));
    ASSERT_TRUE(LoadPurchaseHeader("Z.1", h));
    EXPECT_DOUBLE_EQ(h.Zap, 100);
    // 40 + 30 + 30 reaches the value of 100, so Dpl takes the date of the payment that completed
    // it.
    EXPECT_EQ(h.Dpl, "20240315");
    QList<TPaymentRow> rows;
    ASSERT_TRUE(LoadPaymentHistory("Z.1", rows));
    // The payment made by the save is in the history beside the two added here.
    ASSERT_EQ(rows.size(), 3);
    // A copy, because rows is filled again below while this payment is still needed.
    const TPaymentRow last = rows.last();
    // 40 + 30 + 10 = 80 is less than 100 again, so the paid date must be cleared and not only left
    // alone.
    ASSERT_TRUE(ChangePurchasePayment(last, "Z.1", 10)) << S(LastExecError);
    ASSERT_TRUE(LoadPurchaseHeader("Z.1", h));
    EXPECT_DOUBLE_EQ(h.Zap, 80);
    EXPECT_EQ(h.Dpl, "");
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("platn") + " WHERE ID = ?", {last.paymentId}).toDouble(), 10);
    // Loaded again so that the deletions start from the changed amount of 10 and not from the
    // former 30.
    ASSERT_TRUE(LoadPaymentHistory("Z.1", rows));
    for (const TPaymentRow& r : rows) ASSERT_TRUE(DeletePurchasePayment(r, "Z.1")) << S(LastExecError);
    ASSERT_TRUE(LoadPurchaseHeader("Z.1", h));
    EXPECT_DOUBLE_EQ(h.Zap, 0);
    EXPECT_EQ(h.Dpl, "");
    EXPECT_EQ(Count("platn"), 0);
    EXPECT_EQ(Count("platny"), 0);
    // The cash report has to come out even whether its rows were removed or balanced. The sum of
    // an empty table is null, which also reads as 0; the tolerance covers the adding of decimals.
    EXPECT_NEAR(QueryValue("SELECT SUM(Wy) FROM " + Tab("rapkb")).toDouble(), 0, 1e-9);
}

TEST_P(PurchaseDbTest, ATakenNumberIsRefusedAndTheDraftStaysWhileAnExchangedRowKeepsItsWers) {
    AddCard("A");
    // Another purchase that already holds number 1 of March 2024. It has its own ID, so it clashes
    // by number only, and its Wers of 3 is what the last part of the test watches.
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("Z.old")}, {"Rej", QString("ZAK")}, {"Nr", 1},
                                   {"Rok", QString("2024")}, {"Mc", QString("03")},
                                   {"NrR", QString("ZAK/1/2024")}, {"Dwy", QString("20240305")},
                                   {"Akt", QString("N")}, {"Anul", QString("N")}, {"Wers", 3}}),
              1);
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    ASSERT_TRUE(SavePurchaseLine(Entry("A", 5, 10), d).ok);
    TPurchaseSave s;
    s.header = Header("Z.1", 1);
    QList<TNumberFinding> findings;
    // The return value says that the check could be run. What it found is in findings, where
    // refusal tells a ban from a question the user may answer.
    ASSERT_TRUE(CheckPurchaseNumber(s, findings));
    ASSERT_EQ(findings.size(), 1);
    EXPECT_TRUE(findings[0].refusal);
    EXPECT_EQ(findings[0].text, "Dokument z nr ZAK/1/2024 jest już zapisany");
    // The save makes the number check itself and returns the same text, so a caller that skips
    // CheckPurchaseNumber is still stopped.
    const TPurchaseSaved refused = SavePurchase(s, d);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, findings[0].text);
    // The line waits under its draft header; discarding takes both away with the stock.
    EXPECT_EQ(Count("zakupy", "ID = ? AND Akt = ?", {QString("Z.1"), QString("$")}), 1);
    ASSERT_TRUE(d.Discard());
    EXPECT_EQ(Count("spec"), 0);
    EXPECT_DOUBLE_EQ(Stan("A"), 0);

    // Number 2 dated before number 1: the question of the earlier date.
    s.header.Nr = 2;
    s.header.NrR = "ZAK/2/2024";
    s.header.Dwy = "20240301";
    ASSERT_TRUE(CheckPurchaseNumber(s, findings));
    ASSERT_EQ(findings.size(), 1);
    EXPECT_FALSE(findings[0].refusal);
    EXPECT_TRUE(findings[0].text.startsWith("Data wystawienia jest wcześniejsza"));

    // An exchanged purchase saved again keeps its Wers.
    TPurchaseDraft e;
    e.Begin("Z.old", true);
    TPurchaseSave again;
    again.header = Header("Z.old", 1);
    // These describe a purchase loaded from the table: not new, with the number and date it was
    // loaded with. It still bears its own number 1, which must not count as taken by itself.
    again.neverSaved = false;
    again.openedNew = false;
    again.loadedNrR = again.header.NrR;
    again.loadedDwy = again.header.Dwy;
    ASSERT_TRUE(SavePurchase(again, e).ok) << S(LastExecError);
    EXPECT_EQ(QueryValue("SELECT Wers FROM " + Tab("zakupy") + " WHERE ID = ?", {"Z.old"}).toInt(), 3);
}

// The check returns one problem at a time, with the control to go to and the text to show; an
// empty text means that all is well. Each step below repairs the former mistake, so the next check
// in line comes to the front.
TEST_P(PurchaseDbTest, UserChecksOfTheSaveInTheirOrder) {
    TPurchaseSave s;
    s.header = Header("Z.1", 1);
    s.header.Alias = "";
    EXPECT_EQ(CheckPurchaseForSave(s).control, "Ealias");
    s.header.Alias = "HURT";
    s.header.Fak = "";
    EXPECT_EQ(CheckPurchaseForSave(s).text, "Wpisz nr faktury");
    s.options.farmer = true;  // a farmer purchase needs no invoice number
    EXPECT_EQ(CheckPurchaseForSave(s).text, "");
    // Header() sets no currency, and even a difference of one ten-thousandth from 1 is stopped.
    s.header.Kurs = 1.0001;
    EXPECT_EQ(CheckPurchaseForSave(s).control, "Rkik");
    s.header.Kurs = 1;
    // One day after the document date of 20240310, on an otherwise accepted header.
    s.header.Dfa = "20240311";
    EXPECT_EQ(CheckPurchaseForSave(s).control, "DTfa");
}

// ---- records of a line ------------------------------------------------------------------------

TEST_P(PurchaseDbTest, SerialNumbersAreUniqueButOnesOfLinesNeverSavedBlockNothing) {
    AddCard("A");
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    TLineEntry e = Entry("A", 1, 10);
    // The number is recorded before its line exists in spec; the lineId fixed in the entry ties
    // the two together once the line is saved.
    ASSERT_TRUE(AddSerialNumber(e.lineId, "SN-1", "A", "", "Towar A", "HURT", "", "ZAK/1/2024"));
    ASSERT_TRUE(SavePurchaseLine(e, d).ok);
    EXPECT_TRUE(SerialNumberTaken("SN-1", "other line"));  // any goods, any line
    // A line editor closed without saving left its number behind: it blocks nothing, and the
    // cancel removes it.
    ASSERT_TRUE(AddSerialNumber("PZ.never", "SN-2", "B", "", "", "HURT", "", ""));
    // Whether a number is taken depends on who asks. Its line PZ.never was never stored, so other
    // lines may use it, but that same line may not enter it twice.
    EXPECT_FALSE(SerialNumberTaken("SN-2", "another"));
    EXPECT_TRUE(SerialNumberTaken("SN-2", "PZ.never"));
    ASSERT_TRUE(DropRecordsOfUnsavedLine("PZ.never"));
    EXPECT_EQ(Count("ewid", "IDo = ?", {QString("SN-2")}), 0);
    // Deleted, the number is free again.
    QList<TSerialNumber> list;
    ASSERT_TRUE(LoadSerialNumbers(e.lineId, list));
    ASSERT_EQ(list.size(), 1);
    // A record is removed by its own IDe, not by the serial number or the line.
    ASSERT_TRUE(DeleteLineRecord(list[0].IDe));
    EXPECT_FALSE(SerialNumberTaken("SN-1", "other line"));
    EXPECT_EQ(SerialNumberHint("", "A"), "Wprowadż numer seryjny");
    EXPECT_EQ(SerialNumberHint("X", ""), "Przed wprowadzeniem należy wpisać kod towaru");
}

TEST_P(PurchaseDbTest, FarmRecordsNumberPerKindAndUnitConversionsPerCode) {
    // The counter iz runs separately for each kind: the two animals of kind B get 1 and 2, and the
    // record of kind T on the same line starts at 1 again.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(AddFarmRecord("PZ.1", 'B', "PL" + QString::number(i), 1, "20240310", "ROL",
                                  "20240310", "ZAK/1", "123", "XX", "BYK", "", "Byk"));
    ASSERT_TRUE(AddFarmRecord("PZ.1", 'T', "123", 20, "20240310", "ROL", "20240310", "ZAK/1",
                              "123", "", "TUCZ", "", "Tucznik"));
    EXPECT_EQ(Count("ewid", "Co = ? AND iz = ?", {QString("B"), 2}), 1);
    EXPECT_EQ(Count("ewid", "Co = ? AND iz = ?", {QString("T"), 1}), 1);
    EXPECT_TRUE(FarmIdentifierTaken("PL1"));

    QString unit;
    // Starts at −1 so that the 0 expected below can only come from the load. A code with no
    // conversion is no error: the call succeeds and gives a factor of 0.
    double factor = -1;
    ASSERT_TRUE(LoadUnitConversion("A", unit, factor));
    EXPECT_DOUBLE_EQ(factor, 0);
    ASSERT_TRUE(StoreUnitConversion("A", "karton", 12));
    // A second conversion replaces the first, so a code keeps one row. The count at the end would
    // be 2 if it were added instead.
    ASSERT_TRUE(StoreUnitConversion("A", "paleta", 480));
    ASSERT_TRUE(LoadUnitConversion("A", unit, factor));
    EXPECT_EQ(unit, "paleta");
    EXPECT_DOUBLE_EQ(factor, 480);
    EXPECT_EQ(Count("ewid", "Ro = ?", {QString("PRZEL")}), 1);
}

TEST_P(PurchaseDbTest, AutomaticCodeCountsOnlyCodesOfItsLength) {
    // With no cards at all the numbering begins at 1, padded with zeros to the asked length.
    EXPECT_EQ(NextAutomaticCode(4), "0001");
    AddCard("0041");
    // Right length but not a number, so it is passed over. The two codes after it are numbers of
    // five and three digits; counting 12345 would push the next code far past 0042.
    AddCard("AB12");
    AddCard("12345");
    AddCard("777");
    EXPECT_EQ(NextAutomaticCode(4), "0042");
}

// ---- imports ----------------------------------------------------------------------------------

TEST_P(PurchaseDbTest, SpreadsheetRowsAreCheckedFirstAndWrittenTogether) {
    AddCard("A");
    // Gives card A a catalogue number, by which row 4 of the sheets finds it without a code.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Kat = ? WHERE Kod = ?", {"KAT-A", "A"}), 1);
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    TSheetMapping m;
    // Each field starts with its preset column, and the three fields below are then set by letter
    // to fit these sheets: B, H and L are the second, eighth and twelfth columns.
    for (int f = 0; f < ImpFieldCount; ++f) m.columns[f] = ImportFieldPresetColumn(f);
    m.columns[ImpCatalogue] = "B";
    m.columns[ImpGross] = "H";
    m.columns[ImpVatLabel] = "L";
    // Rows are counted from 1. The range includes the header row, which is passed over without an
    // error.
    m.firstRow = 1;
    m.lastRow = 5;
    // Row 1 headers; row 3 a bad quantity, row 5 a bad price.
    const QString bad =
        "Kod;Kat;Nazwa;;;Ilosc;Netto;Brutto;;;;VAT\n"
        "A;;;;;2;10;;;;;\n"
        "N1;;Nowy;;;x;10;;;;;\n"
        ";KAT-A;;;;1;;;;;;\n"
        "N2;;Nowy 2;;;1;1,2,3;;;;;\n";
    SpreadsheetData data = ParseDelimitedText(bad);
    ASSERT_TRUE(data.ok());
    QList<TImportRow> rows;
    // Reading goes on past the first mistake, so the user gets both faulty rows at once. Rows 2
    // and 4 are good, yet rows stays empty: it is all or nothing.
    TImportResult r = ReadSheetRows(data.sheets[0], m, rows);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 2);
    EXPECT_TRUE(r.errors[0].startsWith("Wiersz 3:"));
    EXPECT_TRUE(r.errors[1].startsWith("Wiersz 5:"));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(Count("spec"), 0);

    const QString good =
        "Kod;Kat;Nazwa;;;Ilosc;Netto;Brutto;;;;VAT\n"
        "A;;;;;2;10;;;;;\n"
        "N1;;Nowy;;;3;;123;;;;\n"
        ";KAT-A;;;;1;;;;;;zw\n";
    data = ParseDelimitedText(good);
    m.lastRow = 4;
    r = ReadSheetRows(data.sheets[0], m, rows);
    ASSERT_TRUE(r.ok) << S(r.errors.join("; "));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].cardBasis, "B");  // only the gross price given
    // 123 gross at 23 % is 123 / 1.23 = 100 net.
    EXPECT_DOUBLE_EQ(rows[1].net, 100);
    EXPECT_EQ(rows[2].code, "A");  // found by its catalogue number
    // The row gives no price at all; 50 is what AddCard put into the card's CN1.
    EXPECT_DOUBLE_EQ(rows[2].net, 50);
    EXPECT_EQ(rows[2].vatLabel, "zw");
    // The label in the sheet wins over the card's 23 %, and "zw" carries no VAT.
    EXPECT_DOUBLE_EQ(rows[2].vatPercent, 0);
    TImportTarget t{"ZAK", "ZAK/1/2024", "HURT", "20240310", "N"};
    r = WriteImportedRows(rows, t, d);
    ASSERT_TRUE(r.ok) << S(r.errors.join("; "));
    EXPECT_EQ(r.written, 3);
    // A is in the sheet twice, once by code with 2 pieces and once by catalogue number with 1.
    EXPECT_DOUBLE_EQ(Stan("A"), 3);
    EXPECT_DOUBLE_EQ(Stan("N1"), 3);
    EXPECT_DOUBLE_EQ(CardValue("N1", "CB1"), 123);
    // The import only adds draft lines to the purchase; they become saved ones with SavePurchase.
    EXPECT_EQ(Count("spec", "Akt = ?", {QString("$")}), 3);
    ExpectStockMatchesLines({"A", "N1"});
}


// Values no column keeps are named by their row before anything is written; the column's own
// limits are taken; a code with a quote reaches the card and the stock as it is.
TEST_P(PurchaseDbTest, ImportedRowsBeyondTheColumnsAreNamedAndQuotedCodesKept) {
    TPurchaseDraft d;
    d.Begin("Z.2", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.2", 1)));
    TSheetMapping m;
    for (int f = 0; f < ImpFieldCount; ++f) m.columns[f] = ImportFieldPresetColumn(f);
    m.firstRow = 1;
    m.lastRow = 2;
    // The accepted name has 255 letters that take two bytes each in UTF-8, so a limit counted in
    // bytes would refuse it.
    const QString name10k(10000, QChar(u'N')), name255(255, QChar(u'ż'));
    // Each case is one data row read as row 2 of a sheet. The sixth passes for quantity and price
    // taken singly, but their product 1 000 000 × 1 000 000 is one more than the whole part a line
    // value can hold, so the product needs a check of its own.
    const struct {
        QString code, name, quantity, net;
        QString error;  // "" taken
    } cases[] = {
        {"A", "Nazwa", "2", "2000000000000000000000", "Wiersz 2: cena netto \"2000000000000000000000\" jest poza zakresem"},
        {"A", "Nazwa", "1000000000000000", "1", "Wiersz 2: ilość \"1000000000000000\" jest poza zakresem"},
        {"A", "Nazwa", "999999999999999999999", "1", "Wiersz 2: ilość \"999999999999999999999\" jest poza zakresem"},
        {"A", "Nazwa", "nan", "1", "Wiersz 2: ilość \"nan\" nie jest liczbą"},
        {"A", "Nazwa", "inf", "1", "Wiersz 2: ilość \"inf\" nie jest liczbą"},
        {"A", "Nazwa", "1000000", "1000000",
         "Wiersz 2: Liczba w polu \"Wartość\" jest poza zakresem (od -999 999 999 999,999 do 999 999 999 999,999)"},
        {"A", name10k, "1", "1", "Wiersz 2: Za długi tekst w polu \"Nazwa\": 10000 znaków, najwyżej 255"},
        {QString(51, QChar(u'K')), "Nazwa", "1", "1", "Wiersz 2: Za długi tekst w polu \"Kod\": 51 znaków, najwyżej 50"},
        {"O'B\"1", name255, "999 999,999", "1", ""},
    };
    for (const auto& c : cases) {
        // The name is cut to ten characters, otherwise a failure of the long one would print all
        // 10 000.
        SCOPED_TRACE(S(c.quantity + " " + c.net + " " + c.name.left(10)));
        // The columns follow the presets: code in A, name in C, quantity in F and net price in G.
        const QString csv = "Kod;Kat;Nazwa;;;Ilosc;Netto\n" + c.code + ";;" + c.name + ";;;" + c.quantity + ";" +
                            c.net + "\n";
        const SpreadsheetData data = ParseDelimitedText(csv);
        ASSERT_TRUE(data.ok());
        QList<TImportRow> rows;
        const TImportResult r = ReadSheetRows(data.sheets[0], m, rows);
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.errors, QStringList{c.error});
            EXPECT_TRUE(rows.isEmpty());
            // A refused case ends here. The count after the loop shows that none of them left a
            // line.
            continue;
        }
        ASSERT_TRUE(r.ok) << S(r.errors.join("; "));
        ASSERT_EQ(rows.size(), 1);
        const TImportResult w = WriteImportedRows(rows, {"ZAK", "ZAK/2/2024", "HURT", "20240310", "N"}, d);
        ASSERT_TRUE(w.ok) << S(w.errors.join("; "));
        // The quantity is typed with a space between thousands and a comma for decimals, and is
        // read as 999999.999.
        EXPECT_NEAR(Stan(c.code), 999999.999, 1e-6);
        EXPECT_EQ(S(QueryValue("SELECT Kod FROM " + Tab("spec") + " WHERE Kod = ?", {c.code}).toString()), S(c.code));
        EXPECT_EQ(S(QueryValue("SELECT Nazw FROM " + Tab("towary") + " WHERE Kod = ?", {c.code}).toString()), S(name255));
    }
    EXPECT_EQ(Count("spec"), 1);
}


// ---- a real-sized purchase ---------------------------------------------------------------------

TEST_P(PurchaseDbTest, FiftyLinesWithMixedRatesSaleMarkupsAverageAndPayoutThenEditedAndCancelled) {
    test::SetSetting("CSW", "T");
    // The three arrays go together by index. The classes 2, 1, 0 and 4 are the numbers of the
    // header amounts checked below: N2 and V2 for 23 %, N1 and V1 for 8 %, N0 for 0 %, V4 for 5 %.
    const double rates[4] = {23, 8, 0, 5};
    const QString labels[4] = {"23%", "8%", "0%", "5%"};
    const int classes[4] = {2, 1, 0, 4};
    for (int k = 0; k < 10; ++k) AddCard("G" + QString::number(k), "T", 10, 10);
    TPurchaseDraft d;
    d.Begin("Z.50", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.50", 1)));
    double sum[4] = {0, 0, 0, 0};
    // Expected receipts and their value per card, gathered beside the real saves so that stock and
    // average can be compared with figures worked out on their own.
    double received[10] = {}, value[10] = {};
    for (int i = 0; i < 50; ++i) {
        // Four rates over ten cards means that a card gets lines of more than one rate: G3 has
        // rows 3, 13, 23, 33 and 43, at 5 % and 8 % in turn.
        const int r = i % 4, k = i % 10;
        TLineEntry e = Entry("G" + QString::number(k), 1 + i % 3, 10 + i * 0.37);
        e.vatLabel = labels[r];
        e.vatPercent = rates[r];
        e.vatKind = classes[r];
        if (k < 5) {
            // Sale prices from the markup: the card's RoCN becomes "TNNN".
            e.replacePrices = true;
            e.driver = SaleDriver::Markup;
            e.levels[0].markup = 30;
            // Works out the rest of the level from the typed 30 %, as the line editor would when
            // the markup is entered.
            SaleMarkupTyped(e.levels[0], {rates[r], RoundTo(2, e.price), "N"});
        }
        ASSERT_TRUE(SavePurchaseLine(e, d).ok) << S(LastExecError);
        const double price = RoundTo(2, e.price);
        // Rounding follows the document: first the price, then the value of each line, and only
        // then the sum per rate. VAT is taken below from that sum and not line by line; both
        // orders can differ by a grosz or more.
        sum[r] += RoundTo(2, price * e.quantity);
        received[k] += e.quantity;
        value[k] += e.quantity * price;
    }
    QList<TPurchaseLine> lines;
    ASSERT_TRUE(LoadPurchaseLines("Z.50", lines));
    ASSERT_EQ(lines.size(), 50);
    const TPurchaseAmounts a = SumPurchaseLines(lines, "N");
    EXPECT_DOUBLE_EQ(a.N2, RoundTo(2, sum[0]));
    EXPECT_DOUBLE_EQ(a.V2, RoundTo(2, sum[0] * 23 / 100));
    EXPECT_DOUBLE_EQ(a.N1, RoundTo(2, sum[1]));
    EXPECT_DOUBLE_EQ(a.V1, RoundTo(2, sum[1] * 8 / 100));
    EXPECT_DOUBLE_EQ(a.N0, RoundTo(2, sum[2]));
    EXPECT_DOUBLE_EQ(a.V4, RoundTo(2, sum[3] * 5 / 100));
    EXPECT_EQ(QueryValue("SELECT RoCN FROM " + Tab("towary") + " WHERE Kod = ?", {"G0"}).toString(), "TNNN");
    // Cards from G5 on were never asked to replace their prices, so their RoCN is as AddCard made
    // it.
    EXPECT_EQ(QueryValue("SELECT RoCN FROM " + Tab("towary") + " WHERE Kod = ?", {"G7"}).toString(), "NNNN");
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(Stan("G" + QString::number(k)), 10 + received[k], 1e-9);
    // The weighted average of the stock on hand and the receipts.
    EXPECT_NEAR(CardValue("G3", "Cz"), (10 * 10 + value[3]) / (10 + received[3]), 0.02);

    // Saved with a hand-made per-rate amount (a grosz less VAT on the basic rate) and the payout.
    TPurchaseSave s;
    s.header = Header("Z.50", 1);
    ApplyAmountsToHeader(a, s.header);
    // VAT and gross go down by the same grosz, so the header still adds up although it no longer
    // matches its lines.
    s.header.V2 = RoundTo(2, a.V2 - 0.01);
    s.header.Wart = RoundTo(2, a.GrossTotal() - 0.01);
    // Marks the amounts as set by hand. The checks below show that the save kept the altered V2
    // and that the mark can be read back from Notk.
    s.options.fromLines = false;
    s.channel = PayChannel::Cash;
    ASSERT_TRUE(SavePurchase(s, d).ok) << S(LastExecError);
    TPurchaseHeader h;
    ASSERT_TRUE(LoadPurchaseHeader("Z.50", h));
    EXPECT_DOUBLE_EQ(h.V2, RoundTo(2, a.V2 - 0.01));
    EXPECT_FALSE(ReadPurchaseNotk(h.Notk).fromLines);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT SUM(Wart) FROM " + Tab("platn")).toDouble(), h.Wart);
    EXPECT_EQ(Count("spec", "Akt = ?", {QString("$")}), 0);

    // Opened again, a line changed and one deleted, then cancelled: the saved stock comes back.
    QList<double> stanSaved;
    for (int k = 0; k < 10; ++k) stanSaved << Stan("G" + QString::number(k));
    d.Begin("Z.50", true);
    d.KeepOriginal(lines);
    // A copy is changed, so lines keeps the quantities handed to KeepOriginal. ChangeLine and
    // DeleteLine are called on the draft directly, without the card work of SavePurchaseLine.
    TPurchaseLine changed = lines[3];
    changed.il = 40;
    ASSERT_TRUE(d.ChangeLine(changed));
    ASSERT_TRUE(d.DeleteLine(lines[7].ID));
    ASSERT_TRUE(d.Discard()) << S(LastExecError);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(Stan("G" + QString::number(k)), stanSaved[k], 1e-9);
    EXPECT_EQ(Count("spec", "IDf = ?", {QString("Z.50")}), 50);
}


TEST_P(PurchaseDbTest, LineSavesAndImportsAreOneTransactionAtEveryStatement) {
    // The 3 pieces at the start make the sums below show whether an attempt that failed halfway
    // left stock on A.
    AddCard("A", "T", 3, 10);
    test::SetSetting("CSW", "T");
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    ASSERT_TRUE(d.WriteDraftHeader(Header("Z.1", 1)));
    // A new line making a new card with a unit conversion and a substitute group.
    TLineEntry e = Entry("NOWY", 4, 8);
    // This one save has to write the line, a new card, the conversion and the substitute link,
    // which gives the faults many places to strike.
    e.conversionUnit = "karton";
    e.conversionFactor = 12;
    e.substituteCode = "A";
    // The ID that AddCard gave goods A in warehouse 1.
    e.substituteId = "T.A.1";
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            const TLineSave r = SavePurchaseLine(e, d);
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables, true);
    EXPECT_DOUBLE_EQ(Stan("NOWY"), 4);
    // The link to the substitute group is written as part of the same save.
    EXPECT_FALSE(QueryValue("SELECT IDzam FROM " + Tab("towary") + " WHERE Kod = 'NOWY'").toString().isEmpty());
    // The same line moved to goods A with another quantity.
    e.newLine = false;
    e.code = "A";
    e.quantity = 2;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            const TLineSave r = SavePurchaseLine(e, d);
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables, true);
    // NOWY gives back its 4 pieces and A goes from 3 to 5. A fault between the two would leave the
    // goods counted twice or not at all.
    EXPECT_DOUBLE_EQ(Stan("NOWY"), 0);
    EXPECT_DOUBLE_EQ(Stan("A"), 5);
    // Imported rows: an existing card and a new one.
    QList<TImportRow> rows;
    for (const QString& code : {QString("A"), QString("IMP")}) {
        TImportRow r;
        r.code = code;
        r.name = "Import " + code;
        r.quantity = 3;
        r.net = 5;
        r.gross = 6.15;
        r.vatPercent = 23;
        r.vatLabel = "23%";
        r.warehouse = "1";
        r.currency = "PLN";
        rows << r;
    }
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            // Both rows share one transaction: a fault in the second must also take back the
            // first, with its stock.
            const TImportResult r = WriteImportedRows(rows, {"ZAK", "ZAK/1", "HURT", "20240310", "N"}, d);
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.errors.join("; ")};
        },
        kTables, true);
    EXPECT_DOUBLE_EQ(Stan("A"), 8);
    EXPECT_DOUBLE_EQ(Stan("IMP"), 3);
}

// A row given only its changed columns ends as the same row given every value: nulls against
// empty texts, numbers of another type, unchanged and changed values, the state mark.
TEST_P(PurchaseDbTest, ARowGivenOnlyItsChangedColumnsEndsAsOneGivenEveryValue) {
    // The columns compared at the end cover texts, decimals, a whole number and the state mark.
    // Those a case does not name are compared too, so a stray write to them is noticed.
    const QStringList columns = {"Nazw", "Alias", "Gr", "Cz", "STAN", "Wers", "Akt"};
    struct Case {
        const char* what;
        Row stored, values;
    };
    // A null of text type, as distinct from a text with no characters.
    const QVariant nullText{QMetaType::fromType<QString>()};
    const QList<Case> cases = {
        {"nothing changed",
         {{"Nazw", QString("Śruba")}, {"Alias", QString("HURT")}, {"Cz", 1.5}, {"Akt", QString("T")}},
         {{"Nazw", QString("Śruba")}, {"Alias", QString("HURT")}, {"Cz", 1.5}, {"Akt", QString("T")}}},
        {"a null text against an empty one and back",
         {{"Alias", nullText}, {"Gr", QString("")}},
         {{"Alias", QString("")}, {"Gr", QString()}}},
        {"whole numbers written to a real and an integer column",
         {{"Cz", 3.0}, {"STAN", 2.0}, {"Wers", 4}},
         {{"Cz", 3}, {"STAN", 2.5}, {"Wers", 4.0}}},
        {"changed texts and the state mark",
         {{"Nazw", QString("Stara")}, {"Akt", QString("N")}},
         {{"Nazw", QString("Nowa 'x'")}, {"Akt", QString("T")}}},
        {"a value against a null", {{"Cz", QVariant()}, {"Gr", QString("A")}},
         {{"Cz", 0.0}, {"Gr", nullText}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first declarator raises n and the second uses the raised value, so the twins of the
        // first case are W.1 and C.1.
        const QString whole = QString("W.%1").arg(++n), changed = QString("C.%1").arg(n);
        for (const QString& id : {whole, changed}) {
            Row row{{"ID", id}, {"Kod", id}, {"Mag", QString("1")}, {"Anul", QString("N")}};
            row << c.stored;
            ASSERT_EQ(InsertRow("towary", row), 1) << S(LastExecError);
        }
        // The plain update writes every given value and sets the standard; the other one must
        // leave its twin in the same state.
        ASSERT_EQ(UpdateRowById("towary", c.values, whole), 1) << S(LastExecError);
        // The result is 1 also in the case where nothing changed: it says that the row is there,
        // not that something was written.
        ASSERT_EQ(UpdateChangedColumns("towary", c.values, changed), 1) << S(LastExecError);
        TDataSet a, b;
        const QString sql = "SELECT " + columns.join(", ") + " FROM " + Tab("towary") + " WHERE ID = ?";
        ASSERT_TRUE(OpenQuery(a, sql, {whole}) && !a.Eof()) << S(LastExecError);
        ASSERT_TRUE(OpenQuery(b, sql, {changed}) && !b.Eof()) << S(LastExecError);
        for (int i = 0; i < columns.size(); ++i) {
            // Null is compared on its own because a null and an empty text both turn into "" in
            // the next line.
            EXPECT_EQ(a.Field(i).isNull(), b.Field(i).isNull()) << S(columns[i]);
            EXPECT_EQ(a.Field(i).toString(), b.Field(i).toString()) << S(columns[i]);
        }
    }
    // No row bears this ID, and that is reported as 0, not as an error.
    EXPECT_EQ(UpdateChangedColumns("towary", {{"Nazw", QString("x")}}, "BRAK"), 0);
    // A write the database refuses is told from a row that is not there.
    LastExecError.clear();
    // 200 characters do not fit the Kod column, so the database refuses the write: −1 with the
    // reason in LastExecError. The text was cleared first, so it must come from this call.
    EXPECT_EQ(UpdateChangedColumns("towary", {{"Kod", QString(200, QChar('K'))}}, "C.1"), -1);
    EXPECT_FALSE(LastExecError.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseDbTest, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

// Run as a child process: one workstation saving its new purchase ID as ZAK/1/2024 at the agreed
// moment. Exit code 0 saved, 3 refused.
TEST(PurchaseStations, DISABLED_Station) {
    // The DISABLED_ prefix keeps this test out of an ordinary run; RunStations is given its full
    // name to start it. The session gives the child the values its parent has set for it.
    test::StationSession station;
    // The session is set up in a constructor, where a failed assertion cannot end the test, so it
    // is asked for here.
    if (HasFatalFailure()) return;
    const QString id = station.Value("ID");
    TPurchaseSave s;
    s.header.ID = id;
    s.header.Typ = s.header.Rej = "ZAK";
    s.header.Nr = 1;
    s.header.Rok = "2024";
    s.header.Mc = "03";
    s.header.NrR = "ZAK/1/2024";
    s.header.Dwy = s.header.Tpl = "20240310";
    s.header.Fak = "FV " + id;
    s.header.Alias = "HURT";
    s.header.Nazw = "Hurtownia";
    TPurchaseDraft d;
    // The draft is written before the common start, so that only the saves compete. Four drafts
    // with the same number can stand side by side, since a draft does not take its number.
    d.Begin(id, false);
    ASSERT_TRUE(d.WriteDraftHeader(s.header)) << S(LastExecError);
    // Every station has typed the same number; then all press "Zapisz" at once.
    station.WaitForStart();
    const TPurchaseSaved r = SavePurchase(s, d);
    test::ReportStation(r.ok, r.ok ? QString("saved") : r.error);
}

// A class of its own, so that these tests can be given a different set of engines than the rest.
class PurchaseStationsTest : public PurchaseDbTest {};

// Four stations save a purchase under the same number at the same moment: one is saved, the others
// are told the number is taken and keep their drafts.
TEST_P(PurchaseStationsTest, StationsSavingOneNumberAtOnceNeverBothGetIt) {
    QList<QMap<QString, QString>> entries;
    for (int i = 1; i <= 4; ++i) entries << QMap<QString, QString>{{"ID", "Z." + QString::number(i)}};
    int saved = 0;
    // The children get the connection settings of this test's database, so all of them work on the
    // same tables.
    for (const test::StationOutcome& o : test::RunStations(db_->Settings(), "PurchaseStations.DISABLED_Station", entries)) {
        // On a server the loser waits for the counter and is told why; an SQLite file may refuse
        // it the write itself (a busy database) before it reads the number.
        if (o.exitCode == 0) {
            ++saved;
        } else if (GetParam() == test::Engine::MySql) {
            EXPECT_TRUE(o.output.contains("Dokument z nr ZAK/1/2024 jest już zapisany"))
                << o.output.right(2000).constData();
        }
    }
    // Exactly one: none would mean that the stations blocked each other, two that the number was
    // given out twice.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(Count("zakupy", "NrR = ? AND Akt <> ?", {QString("ZAK/1/2024"), QString("$")}), 1);
    // The three that lost still have their draft headers, so their users can save again under
    // another number.
    EXPECT_EQ(Count("zakupy", "Akt = ?", {QString("$")}), 3);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, PurchaseStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
