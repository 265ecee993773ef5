// Settlement of goods issues and stocktaking on every engine, on the schema's own tables: the
// settled total of a WZ line across ZWZ saves and deletions, the WZ deletion guarded by its
// settlements, the invoicing choice limited to WZ documents; the stocktaking snapshot on sheets of
// 30, the close posting the differences as PW and RW once only, the count import adding to the
// counts, and every save broken at each of its statements.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "core/ColumnBounds.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "warehouse/StockDocs.h"
#include "warehouse/StockList.h"
#include "warehouse/Stocktaking.h"
#include "warehouse/WzSettlement.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Runs the settlement and stocktaking functions against database tables on the engines of the
// suite and checks the returned result together with the rows left behind. A test lays down cards
// with AddCard and issues with AddWz, which insert rows directly, then calls functions such as
// SaveSettlement or CloseStocktaking, and reads the outcome back through CardOf, Ro, Count or a
// query of its own. The tests share process-wide globals (Fkontrol, CurrentUserAlias,
// MultiWarehouse, Settings), so SetUp and TearDown must frame them. Expected figures follow from
// the fixed prices of the helpers: purchase 4, net sale 10, gross 12.3.
class WzStockTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked for here; otherwise the tables would be created on an engine that is not
        // there.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "dok", "klienci", "inwent", "towarydz"});
        // The same holds for assertions inside the helper: they end the helper, not this method.
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        CurrentUserAlias = "ADMIN";
        kontrol_ = std::make_unique<TFkontrol>();
        // The global is a plain pointer to the object owned by kontrol_, so it is valid for as
        // long as the fixture keeps that object.
        Fkontrol = kontrol_.get();
        TestUi().Reset();
    }
    void TearDown() override {
        // The global pointer is cleared before its object is destroyed, so nothing run during the
        // rest of the teardown can reach a dead TFkontrol.
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        // Some tests switch this global to "T". It outlives the fixture, so it goes back to "N"
        // here, or the next test would inherit several warehouses.
        MultiWarehouse = "N";
        EngineTest::TearDown();
    }
    void AddCard(const QString& kod, double stan, const QString& mag = "1", const QString& tu = "T",
                 const QString& nazw = {}) {
        // The card starts balanced: opening stock BO equals STAN while PZ and RO are 0, so later
        // changes of PZ and RO show exactly what a test posted. The warehouse is part of the ID
        // ("T.A.1", "T.A.2"), which lets one code have a card in two warehouses.
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod + "." + mag}, {"Kod", kod}, {"Mag", mag},
                                       {"Nazw", nazw.isEmpty() ? "Towar " + kod : nazw}, {"TU", tu},
                                       {"JM", QString("szt")}, {"Gr", QString("G1")}, {"BO", stan},
                                       {"PZ", 0.0}, {"RO", 0.0}, {"STAN", stan}, {"Cz", 4.0},
                                       {"CN1", 10.0}, {"Akt", QString("N")}, {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    struct Card {
        double pz = 0, ro = 0, stan = 0;
    };
    // Reads the receipts, issues and current stock of one card. A card that is not found answers
    // zeros. The check inside is EXPECT because gtest's ASSERT macros can't be used in a function
    // that returns a value.
    Card CardOf(const QString& kod, const QString& mag = "1") {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT PZ, RO, STAN FROM " + Tab("towary") + " WHERE Kod = ? AND Mag = ?",
                              {kod, mag}));
        if (ds.Eof()) return {};
        return {ds.Float("PZ"), ds.Float("RO"), ds.Float("STAN")};
    }
    // A saved WZ of the client with one line per (code, quantity); answers the line IDs.
    QStringList AddWz(const QString& id, const QString& alias, QList<std::pair<QString, double>> lines,
                      const QString& nrK = {}, const QString& typ = "WZ") {
        // Only rows are written here and no movement is posted: after a WZ of 5 the card of 10
        // still says 10. The stock figures in the tests below count from there. The type goes to
        // the document and its lines alike, so the same helper makes a ZWZ.
        EXPECT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", typ}, {"NrR", "WZ/" + id}, {"Nr", 1},
                                    {"Dwy", QString("20240315")}, {"Alias", alias}, {"NrK", nrK},
                                    {"Wart", 10.0}, {"NB", QString("N")}, {"Akt", QString("T")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
        QStringList ids;
        int n = 0;
        for (const auto& [kod, il] : lines) {
            // Line IDs are built from the document's ID and a counter from 1, so WZ1 has WZ1.L1,
            // WZ1.L2 and so on, in the order of the list passed in.
            const QString lid = id + ".L" + QString::number(++n);
            EXPECT_EQ(InsertRow("spec", {{"ID", lid}, {"IDwz", id}, {"IDf", id}, {"Typ", typ}, {"PR", QString("R")},
                                         {"TU", QString("T")}, {"Mag", QString("1")}, {"Kod", kod},
                                         {"Nazw", "Towar " + kod}, {"il", il}, {"Cz", 4.0}, {"CN", 10.0},
                                         {"CB", 12.3}, {"NrR", "WZ/" + id}, {"Alias", alias},
                                         {"Data", QString("20240315")}, {"Akt", QString("T")},
                                         {"Anul", QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
            ids << lid;
        }
        return ids;
    }
    // The settled quantity of an issue line. AddWz does not set the column, and a null value
    // converts to 0, so a line with no settlement reads 0.
    double Ro(const QString& lineId) {
        return QueryValue("SELECT Ro FROM " + Tab("spec") + " WHERE ID = ?", {lineId}).toDouble();
    }
    // One chosen quantity with the prices AddWz puts on its lines. The number "WZ/X" belongs to no
    // document, yet saves with it succeed: the line is found by lineId, and the number serves the
    // messages.
    TSettlementEntry Entry(const QString& lineId, double q) {
        TSettlementEntry e;
        e.lineId = lineId;
        e.nrWz = "WZ/X";
        e.kod = "A";
        e.q = q;
        e.cn = 10;
        e.cb = 12.3;
        e.cz = 4;
        return e;
    }
    // The condition goes into the statement as it stands, with its values bound from p. Cancelled
    // rows are counted too unless the condition excludes them, and "1 = 1" counts the whole table.
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

// ---- settlement ---------------------------------------------------------------------------------

TEST_P(WzStockTest, SettledTotalStaysWithinTheIssuedQuantityAcrossSavesAndDeletes) {
    AddCard("A", 10);
    const QStringList l = AddWz("WZ1", "KLI", {{"A", 5}});
    TSettlementHeader h;
    h.date = QDate(2024, 3, 20);
    h.alias = "KLI";
    // The apostrophe and the Polish letters are there on purpose: the note is read back from Inf
    // below and must come out unchanged, whatever the engine's quoting and encoding.
    h.note = "zwrot 'część'";
    const TSettlementResult first = SaveSettlement(h, {Entry(l[0], 2)});
    ASSERT_TRUE(first.ok) << S(first.error);
    EXPECT_NEAR(Ro(l[0]), 2, 1e-9);
    // 2 + 3 = 5 uses up the issued quantity exactly, so the upper limit itself is allowed. The
    // card goes 10 + 2 + 3 = 15 and its receipts PZ show the 5.
    const TSettlementResult second = SaveSettlement(h, {Entry(l[0], 3)});
    ASSERT_TRUE(second.ok) << S(second.error);
    EXPECT_NEAR(Ro(l[0]), 5, 1e-9);
    EXPECT_NEAR(CardOf("A").stan, 15, 1e-9);
    EXPECT_NEAR(CardOf("A").pz, 5, 1e-9);
    EXPECT_EQ(S(QueryValue("SELECT Inf FROM " + Tab("dok") + " WHERE ID = ?", {first.id}).toString()),
              "zwrot 'część'");
    // Two settlements saved one after the other with the same header take neighbouring numbers.
    EXPECT_EQ(first.number.Nr + 1, second.number.Nr);

    // Nothing is left to settle: a further quantity is refused whole.
    const TSettlementResult over = SaveSettlement(h, {Entry(l[0], 0.001)});
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(over.error.startsWith(kWrongQuantityText)) << S(over.error);
    EXPECT_EQ(Count("dok", "Typ = 'ZWZ'"), 2);
    EXPECT_NEAR(CardOf("A").stan, 15, 1e-9);

    // The WZ cannot go while it has settlements.
    TWzResult del = DeleteIssueDocument("WZ1");
    EXPECT_FALSE(del.ok);
    EXPECT_EQ(S(del.error), S(kWzSettledText));
    EXPECT_EQ(Count("spec", "ID = ?", {l[0]}), 1);

    // Deleting the settlement of 3 leaves 2 settled and takes 3 off the card.
    ASSERT_TRUE(DeleteSettlement(second.id).ok);
    EXPECT_NEAR(Ro(l[0]), 2, 1e-9);
    EXPECT_NEAR(CardOf("A").stan, 12, 1e-9);
    EXPECT_NEAR(CardOf("A").pz, 2, 1e-9);
    EXPECT_EQ(Count("spec", "IDwz = ?", {second.id}), 0);
    // The unsettled rest is listed again.
    const TWzQuery open = SettlementLinesQuery({}, {}, true, false, "KLI", {}, 0);
    // The list's statement is wrapped as a subquery to count its rows; the alias x is needed
    // because some engines refuse a subquery in FROM without a name.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM (" + open.sql + ") x", open.params).toInt(), 1) << S(LastExecError);

    // The order matters: the last settlement has to go before the WZ, or its deletion would be
    // refused as above.
    ASSERT_TRUE(DeleteSettlement(first.id).ok);
    EXPECT_NEAR(Ro(l[0]), 0, 1e-9);
    ASSERT_TRUE(DeleteIssueDocument("WZ1").ok);
    // 15 - 3 - 2 brings the card back to 10, and deleting the WZ adds its 5. The result is 15 and
    // not 10 because AddWz never took those 5 off the card.
    EXPECT_NEAR(CardOf("A").stan, 15, 1e-9);  // the issue of 5 given back
}

// A WZ line that ZWZ documents have taken back in part keeps at least that part in the issue's
// editor: removing it, returning it or lowering its quantity below the settled part is refused
// with the stock and the line as they were; down to the settled part it may go.
TEST_P(WzStockTest, ASettledIssueLineKeepsItsSettledQuantityInTheEditor) {
    AddCard("A", 10);
    const QStringList l = AddWz("WZ1", "KLI", {{"A", 5}});
    TSettlementHeader h;
    h.date = QDate(2024, 3, 20);
    // Settling 2.5 of 5 raises the card from 10 to 12.5, the figure every refused change below
    // must leave in place.
    ASSERT_TRUE(SaveSettlement(h, {Entry(l[0], 2.5)}).ok);
    ASSERT_NEAR(CardOf("A").stan, 12.5, 1e-9);
    TStockDoc doc;
    ASSERT_TRUE(LoadStockDoc("WZ1", doc));
    // The line is loaded afresh at each call, so a quantity changed in a refused attempt is not
    // carried into the next one.
    const auto lowered = [&](double q) {
        TStockLine line = LoadStockLines("WZ1", "WZ").value(0);
        line.il = q;
        return SaveStockLine(doc, line);
    };
    // Three ways to fall below the settled 2.5: removing the line leaves 0, returning 3 of 5
    // leaves 2, and 2.499 misses by a thousandth. Removal has a message of its own, as there is no
    // quantity to correct; the other two share theirs.
    const struct {
        const char* name;
        std::function<TStockResult()> run;
        QString error;
    } refused[] = {
        {"removed", [&] { return RemoveStockLine(doc, l[0]); },
         "Pozycja A ma rozliczoną ilość 2,5 (ZWZ). Usuń najpierw rozliczenia."},
        {"returned", [&] { return ReturnStockLine(doc, l[0], 3); },
         "Ilość pozycji A nie może być mniejsza od ilości rozliczonej (ZWZ) 2,5"},
        {"lowered", [&] { return lowered(2.499); },
         "Ilość pozycji A nie może być mniejsza od ilości rozliczonej (ZWZ) 2,5"},
    };
    // The cases share one document with no reset between them. That works because each must leave
    // stock, issues and the line's quantity of 5 untouched, and this is checked after each.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const TStockResult r = c.run();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(S(r.error), S(c.error));
        EXPECT_NEAR(CardOf("A").stan, 12.5, 1e-9);
        EXPECT_NEAR(CardOf("A").ro, 0, 1e-9);
        EXPECT_EQ(Count("spec", "ID = ? AND Anul <> 'T'", {l[0]}), 1);
        EXPECT_NEAR(QueryValue("SELECT il FROM " + Tab("spec") + " WHERE ID = ?", {l[0]}).toDouble(), 5, 1e-9);
    }
    // Down to what was settled: 2,5 go back to stock.
    const TStockResult down = lowered(2.5);
    ASSERT_TRUE(down.ok) << S(down.error);
    EXPECT_NEAR(CardOf("A").stan, 15, 1e-9);
    EXPECT_NEAR(QueryValue("SELECT il FROM " + Tab("spec") + " WHERE ID = ?", {l[0]}).toDouble(), 2.5, 1e-9);
    EXPECT_NEAR(Ro(l[0]), 2.5, 1e-9);
}

// The line of a goods issue still being entered (Akt "$") is not offered for settlement and not
// settled: leaving that issue gives its stock back, and a settlement would bring it back again.
TEST_P(WzStockTest, AnUnsavedIssueLineIsNeitherListedNorSettled) {
    AddCard("A", 10);
    const QStringList l = AddWz("WZ1", "KLI", {{"A", 5}});
    // AddWz writes saved lines with Akt "T"; this turns the line into one still being entered. The
    // 1 compared here means that the statement ran.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Akt = '$', UZ = 'INNY' WHERE ID = ?", {l[0]}), 1);
    const TWzQuery open = SettlementLinesQuery({}, {}, true, false, "KLI", {}, 0);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM (" + open.sql + ") x", open.params).toInt(), 0) << S(LastExecError);
    TSettlementHeader h;
    h.date = QDate(2024, 3, 20);
    const TSettlementResult r = SaveSettlement(h, {Entry(l[0], 2)});
    EXPECT_FALSE(r.ok);
    // The message takes the code and the number from the entry passed in: it says WZ/X, although
    // the document's own number is WZ/WZ1.
    EXPECT_EQ(S(r.error), "Nie znaleziono pozycji A dokumentu WZ WZ/X");
    EXPECT_EQ(Count("dok", "Typ = 'ZWZ'"), 0);
    EXPECT_NEAR(Ro(l[0]), 0, 1e-9);
    EXPECT_NEAR(CardOf("A").stan, 10, 1e-9);
}

// Covers the rules before and during a save: the list of choices holds one entry per WZ line, and
// a save checks the entries again by itself, so a list put together by hand can't slip past.
TEST_P(WzStockTest, OneLineIsListedOnceAndQuantitiesOutsideTheRestAreRefused) {
    AddCard("A", 10);
    const QStringList l = AddWz("WZ1", "KLI", {{"A", 5}, {"A", 1}});
    TSettlementList list;
    list.Put(Entry(l[0], 2));
    // The entry is matched by its line ID, so the second Put for the first line replaces 2 with 4
    // in place. A quantity of 0 is an entry like the others, which makes two entries in all.
    list.Put(Entry(l[0], 4));  // chosen again: replaces
    list.Put(Entry(l[1], 0));
    ASSERT_EQ(list.Size(), 2);
    EXPECT_NEAR(list.Entries()[0].q, 4, 1e-9);
    // 2 x 10 = 20 net and 2 x 12.3 = 24.6 gross, from the prices in Entry.
    const TSettlementTotals t = SettlementTotals({Entry(l[0], 2)});
    EXPECT_NEAR(t.net, 20, 1e-9);
    EXPECT_NEAR(t.gross, 24.6, 1e-9);
    EXPECT_NEAR(t.quantity, 2, 1e-9);

    TSettlementHeader h;
    h.date = QDate(2024, 3, 20);
    // The first case would fit the rest, since 2 + 1 = 3 of 5, but is refused because it names the
    // same line twice. The others ask for 6 of 5, for a negative quantity and for a line that does
    // not exist.
    for (const QList<TSettlementEntry>& bad :
         {QList<TSettlementEntry>{Entry(l[0], 2), Entry(l[0], 1)}, QList<TSettlementEntry>{Entry(l[0], 6)},
          QList<TSettlementEntry>{Entry(l[0], -1)}, QList<TSettlementEntry>{Entry("NOLINE", 1)}}) {
        const TSettlementResult r = SaveSettlement(h, bad);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_EQ(Count("dok", "Typ = 'ZWZ'"), 0);
    EXPECT_EQ(Count("spec", "Typ = 'ZWZ'"), 0);
    // A zero quantity gives a line of 0 and leaves the settled total alone.
    const TSettlementResult ok = SaveSettlement(h, list.Entries());
    ASSERT_TRUE(ok.ok) << S(ok.error);
    EXPECT_NEAR(Ro(l[0]), 4, 1e-9);
    EXPECT_NEAR(Ro(l[1]), 0, 1e-9);
    EXPECT_EQ(Count("spec", "Typ = 'ZWZ' AND IDwz = ?", {ok.id}), 2);
    // WWart of a ZWZ holds the summed quantity, 4 + 0 = 4, and not a value, which would be 40 at
    // the sale price.
    EXPECT_NEAR(QueryValue("SELECT WWart FROM " + Tab("dok") + " WHERE ID = ?", {ok.id}).toDouble(), 4, 1e-9);
}

// Runs a whole life of a settled issue, saving the settlement, deleting it and deleting the WZ,
// with each of the three steps put through the statement-by-statement failure check on the tables
// it writes.
TEST_P(WzStockTest, SettlementSaveAndDeleteAreAtomicAtEveryStatement) {
    AddCard("A", 10);
    AddCard("B", 10);
    const QStringList l = AddWz("WZ1", "KLI", {{"A", 5}, {"B", 3}});
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")}, {"Alias", QString("KLI")}, {"Nazw", QString("Klient")},
                                    {"Anul", QString("N")}}),
              1);
    TSettlementHeader h;
    h.date = QDate(2024, 3, 20);
    h.alias = "KLI";
    QString id;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSettlementResult r = SaveSettlement(h, {Entry(l[0], 2), Entry(l[1], 3)});
            // The ID is kept from a successful attempt only, because the deletion below needs a
            // settlement that exists.
            if (r.ok) id = r.id;
            return test::SaveOutcome{r.ok, r.error};
        },
        {"towary", "dok", "spec"});
    // The totals are those of one save, 2 and 3, and B stands at 10 + 3 = 13: the failed attempts
    // before it added nothing.
    EXPECT_NEAR(Ro(l[0]), 2, 1e-9);
    EXPECT_NEAR(Ro(l[1]), 3, 1e-9);
    EXPECT_NEAR(CardOf("B").stan, 13, 1e-9);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TWzResult r = DeleteSettlement(id);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"towary", "dok", "spec"});
    EXPECT_NEAR(Ro(l[0]), 0, 1e-9);
    // The settlement of 3 is taken off again, 13 - 3 = 10. Deleting the WZ then gives back the 3
    // it issued, so the last check of this test expects 13 once more.
    EXPECT_NEAR(CardOf("B").stan, 10, 1e-9);
    // With nothing settled the WZ goes, its issues given back.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TWzResult r = DeleteIssueDocument("WZ1");
            return test::SaveOutcome{r.ok, r.error};
        },
        {"towary", "dok", "spec"});
    EXPECT_NEAR(CardOf("B").stan, 13, 1e-9);
}

// Sets up the three states an invoice number can have: NULL on WZ1, a number on WZ2 and an empty
// text on WZ3. NULL and empty must both count as not invoiced. ZWZ1 shares the client and date, so
// only its type can keep it out of the invoicing lists.
TEST_P(WzStockTest, InvoicingChoiceListsOnlyWzDocuments) {
    AddWz("WZ1", "KLI", {{"A", 1}});
    AddWz("WZ2", "KLI", {{"A", 1}}, "FV/1");
    // NULL is written by a statement of its own, so that the case does not depend on how a null
    // QString reaches the database.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET NrK = NULL WHERE ID = 'WZ1'"), 1);
    AddWz("WZ3", "KLI", {{"A", 1}}, "");
    AddWz("ZWZ1", "KLI", {{"A", 1}}, {}, "ZWZ");
    // Sorts the IDs before joining them, so these checks are about which documents are listed and
    // not about their order. A statement the engine rejects fails here at OpenQuery.
    const auto ids = [&](const TWzQuery& q) {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        out.sort();
        return out.join(",");
    };
    // The first argument picks the state: 0 lists what has no invoice number, 1 what has one, 2
    // both.
    EXPECT_EQ(S(ids(WzInvoiceQuery(0, "KLI", {}, 0))), "WZ1,WZ3");
    EXPECT_EQ(S(ids(WzInvoiceQuery(1, "KLI", {}, 0))), "WZ2");
    EXPECT_EQ(S(ids(WzInvoiceQuery(2, {}, {}, 0))), "WZ1,WZ2,WZ3");
    // The year is compared with the document's date: all of them are from 20240315, so 2024 finds
    // three and 2023 none.
    EXPECT_EQ(S(ids(WzInvoiceQuery(2, {}, "2024", 0))), "WZ1,WZ2,WZ3");
    EXPECT_EQ(S(ids(WzInvoiceQuery(2, {}, "2023", 0))), "");
    // The chooser: every live WZ of the period, or those taken into a document; alias a prefix.
    EXPECT_EQ(S(ids(WzChooserQuery(QDate(2024, 3, 1), QDate(2024, 3, 31), false, false, "kl", {}, 0))),
              "WZ1,WZ2,WZ3");
    EXPECT_EQ(S(ids(WzChooserQuery({}, {}, true, true, {}, {}, 0))), "WZ2");
    EXPECT_EQ(S(ids(WzChooserQuery(QDate(2024, 4, 1), QDate(2024, 4, 30), false, false, {}, {}, 0))), "");
    // Nothing matches these texts. The point is the apostrophes, which must not break the
    // statement; ids would report the error.
    EXPECT_EQ(S(ids(WzChooserQuery({}, {}, true, false, "O'Brien", "x'", 2))), "");
    // The lists: invoiced ones hidden unless asked for.
    EXPECT_EQ(S(ids(IssueListQuery("WZ", QDate(2024, 3, 1), QDate(2024, 3, 31), false, {}, {}, {}, 0))), "WZ1,WZ3");
    // The searched word stands in no column of the document row that AddWz fills, only in the
    // line's name "Towar A", so the document is found through its lines.
    EXPECT_EQ(S(ids(IssueListQuery("ZWZ", QDate(2024, 3, 1), QDate(2024, 3, 31), true, {}, {}, "Towar", 0))),
              "ZWZ1");
}

// The issues list names its index on SQLite, so that its statistics (taken here) do not turn it
// to another reading: every tab, with and without a client, invoiced shown or not, lists the rows
// the plain statement lists, in its order, on every engine.
TEST_P(WzStockTest, TheListReadByItsNamedIndexListsWhatItsPlainStatementLists) {
    {
        Transaction tx;
        // The remainders mix the cases: a third of the documents are PZ, the numbers repeat after
        // 17, and the dates run from the 1st to the 9th, so both ends fall outside the period of
        // the 2nd to the 8th. Number 7 is a WZ of the 8th without an invoice number and would be
        // listed in every variant without a client if it were not cancelled.
        for (int n = 0; n < 60; ++n) {
            const QString typ = n % 3 == 2 ? "PZ" : "WZ";
            // Invoice numbers rotate through a number, NULL and an empty text, as in the invoicing
            // test, since the filter on invoiced documents has to treat the last two alike.
            const QVariant nrK = n % 4 == 0 ? QVariant(QString("FV/%1").arg(n)) : n % 4 == 1 ? QVariant() : QVariant(QString(""));
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("D%1").arg(n, 2, 10, QChar('0'))}, {"Typ", typ},
                                        {"NrR", QString("%1/%2/03").arg(typ).arg(n % 17)}, {"Nr", n % 17},
                                        {"Dwy", QString("202403%1").arg(1 + n % 9, 2, 10, QChar('0'))},
                                        {"Alias", QString("KLI%1").arg(n % 5)}, {"NrK", nrK}, {"Wart", 1.0 * n},
                                        {"Anul", n == 7 ? QString("T") : QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        }
        ASSERT_TRUE(tx.Commit());
    }
    // Statistics are gathered after the rows are in and committed, because they describe the
    // contents at that moment and the planner chooses its index from them.
    if (DialectOfTag(0) == SqlDialect::SQLite) ASSERT_EQ(ExecSql("ANALYZE"), 1) << S(LastExecError);
    // 3 tabs x 2 clients x 2 settings make 12 statements. The label passed with each says which
    // one a failure belongs to.
    for (int tab = 0; tab < 3; ++tab)
        for (const QString& alias : {QString(), QString("KLI2")})
            for (const bool invoiced : {false, true}) {
                const TWzQuery q = IssueListQuery("WZ", QDate(2024, 3, 2), QDate(2024, 3, 8), invoiced, alias, {}, {}, tab);
                test::ExpectSameRowsAsWithoutIndexName(q.sql, q.params, QString("WZ tab %1 %2 %3").arg(tab).arg(alias).arg(invoiced));
            }
}

// The MM list in the register's and the operator's orders, read by their indexes, lists what
// its plain statement lists, in its order, on every engine: ties of register, year, month and
// number, several operators, documents outside the period and cancelled ones.
TEST_P(WzStockTest, TheTransferListInEachOrderListsWhatItsPlainStatementLists) {
    {
        Transaction tx;
        // The small remainders create ties on purpose. M02 and M23 are both MM of register MM2,
        // year 2024, month 03 and number 2, and both are dated within the period, so register,
        // year, month and number alone do not settle their order. Every fifth document is a PW,
        // which the MM list must leave out.
        for (int n = 0; n < 60; ++n) {
            const QString typ = n % 5 == 4 ? "PW" : "MM";
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("M%1").arg(n, 2, 10, QChar('0'))}, {"Typ", typ},
                                        {"Rej", QString("MM%1").arg(n % 3)}, {"Nr", n % 7},
                                        {"Rok", QString(n % 4 == 0 ? "2023" : "2024")},
                                        {"Mc", QString("%1").arg(1 + n % 3, 2, 10, QChar('0'))},
                                        {"Dwy", QString("202403%1").arg(1 + n % 11, 2, 10, QChar('0'))},
                                        {"UZ", QString("OP%1").arg(n % 4)}, {"Alias", QString("1")},
                                        {"AlOdb", QString("2")},
                                        {"Anul", n == 9 ? QString("T") : QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        }
        ASSERT_TRUE(tx.Commit());
    }
    // Orders 1 and 2 are compared, with and without the all flag, so four statements in total.
    for (int order = 1; order < 3; ++order)
        for (const bool all : {false, true}) {
            const TStockListQuery q =
                StockListQuery("MM", QDate(2024, 3, 2), QDate(2024, 3, 9), all, {}, {}, {}, {}, {}, order);
            test::ExpectSameRowsAsWithoutIndexName(q.sql, q.params, QString("MM order %1 %2").arg(order).arg(all));
        }
}

// ---- stocktaking ------------------------------------------------------------------------------

TEST_P(WzStockTest, StartCopiesTheGoodsOnSheetsOfThirty) {
    // 61 cards are two full sheets and one line on a third. The names run against the codes, K001
    // being "Nazwa 061" and K061 "Nazwa 001", so sorting by name gives the exact reverse of
    // sorting by code. K005 has a negative stock with four decimals, to show rounding to three and
    // that such a card is not skipped.
    for (int i = 1; i <= 61; ++i)
        AddCard(QString("K%1").arg(i, 3, 10, QChar('0')), i == 5 ? -2.1234 : 1.5, "1", "T",
                QString("Nazwa %1").arg(62 - i, 3, 10, QChar('0')));
    // A card with TU "U" is not copied, which is why the start reports 61 lines from 62 cards.
    AddCard("USL", 0, "1", "U");
    TStocktakingStart s;
    s.date = QDate(2024, 12, 31);
    s.name = "Koniec roku";
    QList<int> steps;
    const TStocktakingResult r = StartStocktaking(s, [&](int p) { steps << p; });
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.lines, 61);
    EXPECT_EQ(steps.last(), 100);
    // Gives a card's place as sheet/position/book quantity/warehouse, or "-" if the stocktaking
    // has no line for it.
    const auto place = [&](const QString& kod) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Ark, Poz, Ka, Mag, Data FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = ?",
                              {r.id, kod}));
        return ds.Eof() ? QString("-")
                        : QString("%1/%2/%3/%4").arg(ds.Int("Ark")).arg(ds.Int("Poz")).arg(ds.Float("Ka")).arg(ds.Str("Mag"));
    };
    EXPECT_EQ(S(place("K001")), "1/1/1.5/1");
    EXPECT_EQ(S(place("K005")), "1/5/-2.123/1");
    EXPECT_EQ(S(place("K030")), "1/30/1.5/1");
    // The 31st card opens the second sheet: 30 whole places are used, so it becomes sheet 2,
    // position 1. In the same way the 61st becomes sheet 3, position 1.
    EXPECT_EQ(S(place("K031")), "2/1/1.5/1");
    EXPECT_EQ(S(place("K060")), "2/30/1.5/1");
    EXPECT_EQ(S(place("K061")), "3/1/1.5/1");
    EXPECT_EQ(S(place("USL")), "-");
    // The stocktaking's header lives in the same table as its lines and is the row whose ID equals
    // its DoID. Its Kod holds the state: "RO" while open, "ZA" once closed.
    EXPECT_EQ(S(QueryValue("SELECT Kod FROM " + Tab("inwent") + " WHERE ID = ? AND DoID = ?", {r.id, r.id}).toString()), "RO");

    // The same date again is refused; another date with the dated stock in name order is not.
    const TStocktakingResult again = StartStocktaking(s);
    EXPECT_EQ(S(again.error), S(kStocktakingStartedText));
    EXPECT_EQ(Count("inwent", "ID = DoID"), 1);
    // Only K061 has a dated stock. Its four decimals, 7.1235, are to be rounded to 7.124 on the
    // line.
    ASSERT_EQ(InsertRow("towarydz", {{"ID", QString("D1")}, {"Data", QString("20241130")}, {"Mag", QString("1")},
                                     {"Kod", QString("K061")}, {"ST", 7.1235}, {"Anul", QString("N")}}),
              1);
    // The date has to change, or this start would be refused like the one before it.
    s.date = QDate(2024, 11, 30);
    s.fromDated = true;
    s.datedDate = "20241130";
    s.byName = true;
    s.salePrice = true;
    TStocktakingResult dated;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The result is stored outside the lambda so that the lines can be looked up by its ID
            // after the check has finished.
            dated = StartStocktaking(s);
            return test::SaveOutcome{dated.ok, dated.error};
        },
        {"inwent"});
    ASSERT_TRUE(dated.ok) << S(dated.error);
    TDataSet first;
    ASSERT_TRUE(OpenQuery(first, "SELECT Kod, Ka, Ce FROM " + Tab("inwent") +
                                     " WHERE DoID = ? AND Ark = 1 AND Poz = 1", {dated.id}));
    ASSERT_FALSE(first.Eof());
    EXPECT_EQ(S(first.Str("Kod")), "K061");  // "Nazwa 001" comes first by name
    EXPECT_NEAR(first.Float("Ka"), 7.124, 1e-9);  // dated stock with 3 decimals
    // With the sale price chosen the line takes the card's CN1 of 10 and not its purchase price of
    // 4.
    EXPECT_NEAR(first.Float("Ce"), 10, 1e-9);
    // A card without a dated stock is still listed, with 0. Its current stock of 1.5 must not be
    // used in place of the missing figure.
    EXPECT_NEAR(QueryValue("SELECT Ka FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = 'K001'", {dated.id}).toDouble(),
                0, 1e-9);
}

// Follows one close in full, with a surplus entered in two steps, a surplus at a changed price, an
// uncounted line and a line without a difference, down to the rows of both documents and the links
// back to the stocktaking.
TEST_P(WzStockTest, CloseTurnsDifferencesIntoPwAndRwOnce) {
    MultiWarehouse = "T";
    AddCard("A", 10);
    AddCard("B", 4);
    AddCard("C", 5);
    AddCard("D", 2);
    AddCard("C", 7, "2");  // another warehouse's card of the code stays as it is
    TStocktakingStart s;
    s.mag = "1";
    s.date = QDate(2024, 12, 31);
    s.name = "Roczna";
    const TStocktakingResult st = StartStocktaking(s);
    ASSERT_TRUE(st.ok) << S(st.error);
    // Finds a line by code alone. That is enough here because the stocktaking covers warehouse 1,
    // where each code has one card.
    const auto line = [&](const QString& kod) {
        return QueryValue("SELECT ID FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = ?", {st.id, kod}).toString();
    };
    // A: 11.5 counted (surplus 1.5 at 10), B: 6 (surplus 2 at 3.50), C never counted (shortage 5),
    // D: as on the books.
    ASSERT_TRUE(EditStocktakingLine(line("A"), TCountEdit::SetCounted, 10));
    // AddCounted adds to the 10 set just before, giving 11.5, where SetCounted would have replaced
    // it.
    ASSERT_TRUE(EditStocktakingLine(line("A"), TCountEdit::AddCounted, 1.5));
    ASSERT_TRUE(EditStocktakingLine(line("A"), TCountEdit::SetPrice, 10));
    ASSERT_TRUE(EditStocktakingLine(line("B"), TCountEdit::SetCounted, 6));
    ASSERT_TRUE(EditStocktakingLine(line("B"), TCountEdit::SetPrice, 3.5));
    ASSERT_TRUE(EditStocktakingLine(line("D"), TCountEdit::SetCounted, 2));
    // A movement after the start stays on top of the difference.
    ASSERT_TRUE(Fkontrol->PostStockMovement("1", "A", 0, 0, 1, -1, 0, "WZ").Ok());

    TStocktakingClose c;
    TStocktakingCloseResult r;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            r = CloseStocktaking(st.id, c);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"towary", "dok", "spec", "inwent"});
    EXPECT_EQ(r.pwLines, 2);
    EXPECT_EQ(r.rwLines, 1);
    TDataSet pw;
    ASSERT_TRUE(OpenQuery(pw, "SELECT Wart, WartRodz, Koszt, NrR, Nr, Typ FROM " + Tab("dok") + " WHERE ID = ?", {r.pwId}));
    ASSERT_FALSE(pw.Eof());
    // 1.5 x 10 + 2 x 3.5 = 15 + 7 = 22.
    EXPECT_NEAR(pw.Float("Wart"), 22, 1e-9);
    EXPECT_EQ(S(pw.Str("WartRodz")), "W");  // a value, where the receipt editor keeps a quantity
    EXPECT_NEAR(pw.Float("Koszt"), 22, 1e-9);
    EXPECT_EQ(pw.Int("Nr"), 1);
    EXPECT_EQ(S(pw.Str("NrR")), S(r.pwNrR));
    EXPECT_EQ(S(QueryValue("SELECT Poz FROM " + Tab("spec") + " WHERE IDf = ? AND Kod = 'B'", {r.pwId}).toString()), "2");
    // Every line of both documents: in sheet order, each the difference at the line's price, named
    // by its stocktaking line and the document's number.
    TDataSet lines;
    ASSERT_TRUE(OpenQuery(lines,
                          "SELECT IDf, ID, Alias, Poz, Typ, PR, TU, Kod, Mag, il, Cz, NrR FROM " + Tab("spec") +
                              " ORDER BY Typ, Poz",
                          {}));
    // The IDs and numbers are made while the test runs, so they are checked in place and replaced
    // by words such as "pw", "line" or "nr"; a "?" marks one that does not fit. What is left can
    // be compared as fixed text. C keeps the card's purchase price of 4, as none was set on its
    // line.
    QStringList written;
    for (; !lines.Eof(); lines.Next())
        written << QStringList{lines.Str("IDf") == r.pwId ? "pw" : lines.Str("IDf") == r.rwId ? "rw" : "?",
                               lines.Str("ID") == lines.Str("IDf") + "." + lines.Str("Alias") ? "id" : "?",
                               lines.Str("Alias") == line(lines.Str("Kod")) ? "line" : "?",
                               lines.Str("Poz"), lines.Str("Typ"), lines.Str("PR"), lines.Str("TU"),
                               lines.Str("Kod"), lines.Str("Mag"), QString::number(lines.Float("il")),
                               QString::number(lines.Float("Cz")),
                               lines.Str("NrR") == (lines.Str("Typ") == "PW" ? r.pwNrR : r.rwNrR) ? "nr" : "?"}
                       .join("|");
    EXPECT_EQ(written, (QStringList{"pw|id|line|1|PW|P|T|A|1|1.5|10|nr", "pw|id|line|2|PW|P|T|B|1|2|3.5|nr",
                                    "rw|id|line|1|RW|R|T|C|1|5|4|nr"}));
    // 10 - 1 + 1.5 = 10.5: the close posts the difference and does not set the stock to the
    // counted 11.5, which would lose the movement made in between.
    EXPECT_NEAR(CardOf("A").stan, 10.5, 1e-9);
    EXPECT_NEAR(CardOf("A").pz, 1.5, 1e-9);
    EXPECT_NEAR(CardOf("B").stan, 6, 1e-9);
    // A line that was not counted is taken as 0 found, so all 5 of C become a shortage, shown in
    // RO.
    EXPECT_NEAR(CardOf("C").stan, 0, 1e-9);
    EXPECT_NEAR(CardOf("C").ro, 5, 1e-9);
    EXPECT_NEAR(CardOf("D").stan, 2, 1e-9);
    EXPECT_NEAR(CardOf("C", "2").stan, 7, 1e-9);
    EXPECT_NEAR(CardOf("C", "2").ro, 0, 1e-9);
    EXPECT_EQ(S(QueryValue("SELECT Rej FROM " + Tab("inwent") + " WHERE ID = ?", {line("C")}).toString()), S(r.rwNrR));
    // The stocktaking line points to the document line made from it, whose ID is the document's
    // ID, a dot and the stocktaking line's ID. Rej, checked above, holds the document's number.
    EXPECT_EQ(S(QueryValue("SELECT IDd FROM " + Tab("inwent") + " WHERE ID = ?", {line("A")}).toString()),
              S(r.pwId + "." + line("A")));
    TDataSet h;
    ASSERT_TRUE(OpenQuery(h, "SELECT Kod, IDd, Rej FROM " + Tab("inwent") + " WHERE ID = ?", {st.id}));
    // On the header row the same two columns mean something else: IDd holds the PW number and Rej
    // the RW number.
    EXPECT_EQ(S(h.Str("Kod") + "|" + h.Str("IDd") + "|" + h.Str("Rej")), S("ZA|" + r.pwNrR + "|" + r.rwNrR));

    // A second close is refused and writes nothing.
    const QStringList before = test::TableSnapshot({"towary", "dok", "spec", "inwent"});
    const TStocktakingCloseResult twice = CloseStocktaking(st.id, c);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(S(twice.error), S(kStocktakingClosedText));
    EXPECT_EQ(test::TableSnapshot({"towary", "dok", "spec", "inwent"}), before);
}

// The close's PW and RW number on from their registers' highest in the year, a cancelled document
// keeping its number.
TEST_P(WzStockTest, CloseNumbersOnFromACancelledDocument) {
    // P4 and R7 are cancelled but have the highest numbers of their registers. Skipping cancelled
    // documents would give PW 4 and RW 1, where 5 and 8 are expected. They are from June and the
    // stocktaking from December, so numbering runs through the year and does not start again each
    // month.
    struct Doc {
        const char* id;
        const char* rej;
        int nr;
        const char* anul;
    } docs[] = {{"P3", "PW", 3, "N"}, {"P4", "PW", 4, "T"}, {"R7", "RW", 7, "T"}};
    for (const Doc& d : docs)
        ASSERT_EQ(InsertRow("dok", {{"ID", d.id}, {"Typ", d.rej}, {"Rej", d.rej}, {"Nr", d.nr},
                                    {"Rok", "2024"}, {"Mc", "06"}, {"Dwy", "20240610"},
                                    {"Akt", "T"}, {"Anul", d.anul}, {"Wers", 2}}),
                  1)
            << S(LastExecError);
    AddCard("A", 10);
    AddCard("B", 4);
    TStocktakingStart s;
    s.date = QDate(2024, 12, 31);
    const TStocktakingResult st = StartStocktaking(s);
    ASSERT_TRUE(st.ok) << S(st.error);
    const auto line = [&](const QString& kod) {
        return QueryValue("SELECT ID FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = ?", {st.id, kod}).toString();
    };
    // One surplus and one shortage, 12 against 10 and 1 against 4, so that both documents are
    // written and both numbers can be checked.
    ASSERT_TRUE(EditStocktakingLine(line("A"), TCountEdit::SetCounted, 12));
    ASSERT_TRUE(EditStocktakingLine(line("B"), TCountEdit::SetCounted, 1));
    const TStocktakingCloseResult r = CloseStocktaking(st.id, TStocktakingClose{});
    ASSERT_TRUE(r.ok) << S(r.error);
    struct Case {
        QString id;
        int nr;
    } cases[] = {{r.pwId, 5}, {r.rwId, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(QueryValue("SELECT Nr FROM " + Tab("dok") + " WHERE ID = ?", {c.id}).toInt(), c.nr)
            << S(c.id);
}

// A is left uncounted, which with documents would be a shortage of 10. Here the stock must stay 10
// and the document table empty, while the header still changes to "ZA".
TEST_P(WzStockTest, CloseWithoutDocumentsOnlyMarksItClosed) {
    AddCard("A", 10);
    TStocktakingStart s;
    s.date = QDate(2024, 12, 31);
    const TStocktakingResult st = StartStocktaking(s);
    ASSERT_TRUE(st.ok);
    TStocktakingClose c;
    c.documents = false;
    ASSERT_TRUE(CloseStocktaking(st.id, c).ok);
    EXPECT_EQ(Count("dok", "1 = 1"), 0);
    EXPECT_NEAR(CardOf("A").stan, 10, 1e-9);
    EXPECT_EQ(S(QueryValue("SELECT Kod FROM " + Tab("inwent") + " WHERE ID = ?", {st.id}).toString()), "ZA");
}

// A close with differences of one kind only (or none) writes only that kind's document: no empty
// PW or RW, no number taken, the header and lines keeping no number of the missing one.
TEST_P(WzStockTest, CloseWritesOnlyTheDocumentsOfTheDifferencesFound) {
    // The values are the differences at the card price of 4. Surpluses: (2 + 0.5) x 4 = 10.
    // Shortages: (2.75 + 4) x 4 = 27, with B counted as 0.
    struct Case {
        const char* name;
        double countedA, countedB;  // books: A 10, B 4 (price 4)
        int pwLines, rwLines;
        double pwValue, rwValue;
        double stanA, stanB;
    } cases[] = {
        {"surpluses only", 12, 4.5, 2, 0, 10, 0, 12, 4.5},
        {"shortages only", 7.25, 0, 0, 2, 0, 27, 7.25, 0},
        {"no difference", 10, 4, 0, 0, 0, 0, 10, 4},
    };
    int day = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the tables are emptied first. The checks on whole-table
        // counts and on document number 1 depend on it.
        for (const char* t : {"towary", "dok", "spec", "inwent"}) ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1);
        AddCard("A", 10);
        AddCard("B", 4);
        TStocktakingStart s;
        s.date = QDate(2024, 12, 1).addDays(day++);
        const TStocktakingResult st = StartStocktaking(s);
        ASSERT_TRUE(st.ok) << S(st.error);
        for (const auto& [kod, counted] : {std::pair{"A", c.countedA}, std::pair{"B", c.countedB}})
            ASSERT_TRUE(EditStocktakingLine(
                QueryValue("SELECT ID FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = ?", {st.id, kod}).toString(),
                TCountEdit::SetCounted, counted));
        const TStocktakingCloseResult r = CloseStocktaking(st.id, TStocktakingClose{});
        ASSERT_TRUE(r.ok) << S(r.error);
        EXPECT_EQ(r.pwLines, c.pwLines);
        EXPECT_EQ(r.rwLines, c.rwLines);
        // A document that was not needed is told by its empty ID, in step with its line count of
        // 0.
        EXPECT_EQ(r.pwId.isEmpty(), c.pwLines == 0);
        EXPECT_EQ(r.rwId.isEmpty(), c.rwLines == 0);
        EXPECT_EQ(Count("dok", "1 = 1"), int(c.pwLines > 0) + int(c.rwLines > 0));
        EXPECT_EQ(Count("spec", "1 = 1"), c.pwLines + c.rwLines);
        for (const auto& [docId, typ, lines, value] :
             {std::tuple{r.pwId, "PW", c.pwLines, c.pwValue}, std::tuple{r.rwId, "RW", c.rwLines, c.rwValue}}) {
            if (lines == 0) continue;
            TDataSet d;
            ASSERT_TRUE(OpenQuery(d, "SELECT Typ, Nr, Wart, Koszt, IDk FROM " + Tab("dok") + " WHERE ID = ?", {docId}));
            ASSERT_FALSE(d.Eof()) << typ;
            // IDk of both documents holds the stocktaking's ID, which leads from a PW or RW back
            // to its source.
            EXPECT_EQ(S(d.Str("Typ") + "|" + d.Str("Nr") + "|" + d.Str("IDk")), S(QString(typ) + "|1|" + st.id));
            EXPECT_NEAR(d.Float("Wart"), value, 1e-9) << typ;
            EXPECT_NEAR(d.Float("Koszt"), value, 1e-9) << typ;
        }
        EXPECT_NEAR(CardOf("A").stan, c.stanA, 1e-9);
        EXPECT_NEAR(CardOf("B").stan, c.stanB, 1e-9);
        TDataSet h;
        ASSERT_TRUE(OpenQuery(h, "SELECT Kod, IDd, Rej FROM " + Tab("inwent") + " WHERE ID = ?", {st.id}));
        ASSERT_FALSE(h.Eof());
        // The number of a missing document is empty in the result and must be empty on the header
        // too: with surpluses only, the text ends in "|" with nothing after it.
        EXPECT_EQ(S(h.Str("Kod") + "|" + h.Str("IDd") + "|" + h.Str("Rej")), S("ZA|" + r.pwNrR + "|" + r.rwNrR));
        // The header row is left out by ID <> DoID, as its IDd holds a number and not a line. What
        // remains are the lines turned into a document line, so a line without a difference must
        // have no link.
        EXPECT_EQ(Count("inwent", "ID <> DoID AND IDd <> ''"), c.pwLines + c.rwLines);
    }
}

// Imports a count file into one of two open stocktakings holding the same codes: first with an
// unreadable row, which stops everything, then twice without it, to show that a repeated import
// adds up.
TEST_P(WzStockTest, CountImportAddsToTheCountsOfTheChosenStocktaking) {
    MultiWarehouse = "T";
    AddCard("A", 10);
    AddCard("A", 3, "2");
    AddCard("O'B", 1);
    TStocktakingStart s;
    s.date = QDate(2024, 12, 31);
    s.mag = "1";
    const TStocktakingResult st = StartStocktaking(s);
    ASSERT_TRUE(st.ok) << S(st.error);
    s.date = QDate(2024, 12, 30);
    ASSERT_TRUE(StartStocktaking(s).ok);  // another date: its lines are not matched

    QTemporaryDir dir;
    const QString path = dir.filePath("spis.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The heading is row 1, so the six counts are rows 2 to 7. They cover a decimal comma and
        // a decimal point, an empty warehouse, a code with an apostrophe and no count, an unknown
        // code, a text in place of a number, and a card of a warehouse not being counted.
        f.write("Kod;Ilosc;Mag\nA;2,5;1\nA;1.25;\nO'B;;1\nBRAK;1;1\nA;abc;1\nA;4;2\n");
    }
    QString error;
    const QList<TCountRow> rows = ReadCountRows(path, 2, 7, "A", "B", "C", &error);
    ASSERT_TRUE(error.isEmpty()) << S(error);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(S(rows[1].mag), "1");  // an empty warehouse cell is "1"
    // A row whose count is no number stops the whole import, named, with nothing written.
    const QStringList untouched = test::TableSnapshot({"inwent"});
    const TCountImportResult bad = ImportCounts(st.id, rows);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.unreadable, 1);
    EXPECT_EQ(bad.errors, QStringList({"Wiersz 6: ilość \"abc\" nie jest liczbą"}));
    EXPECT_TRUE(bad.error.contains("Wiersz 6: ilość \"abc\" nie jest liczbą")) << S(bad.error);
    EXPECT_EQ(test::TableSnapshot({"inwent"}), untouched);
    QList<TCountRow> good = rows;
    // Index 4 is row 6, the unreadable one. The rows keep the numbers they had in the file, so the
    // message for the last one below still says 7.
    good.removeAt(4);
    // The second pass finds the counts of the first: 2.5 + 1.25 = 3.75, then 7.5.
    for (int pass = 1; pass <= 2; ++pass) {
        TCountImportResult r;
        test::ExpectAtomicAtEveryStatement(
            [&] {
                r = ImportCounts(st.id, good);
                return test::SaveOutcome{r.ok, r.error};
            },
            {"inwent"});
        ASSERT_TRUE(r.ok) << S(r.error);
        // Rows 2, 3 and 4 are taken, the last with its empty count, which is not an error, unlike
        // "abc". Codes not found are reported but do not stop the import.
        EXPECT_EQ(r.added, 3);
        EXPECT_EQ(r.unreadable, 0);
        EXPECT_EQ(r.notFound, QStringList({"Nie znaleziono BRAK  na pozycji 5", "Nie znaleziono A  na pozycji 7"}));
        EXPECT_NEAR(QueryValue("SELECT Sp FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = 'A'", {st.id}).toDouble(),
                    3.75 * pass, 1e-9);
    }
    EXPECT_EQ(Count("inwent", "Wsk = 'T'"), 0);
    // The line of O'B is marked "T" although nothing was added to it: being named in the file is
    // enough.
    EXPECT_EQ(S(QueryValue("SELECT Akt FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = ?", {st.id, QString("O'B")})
                    .toString()),
              "T");

    // The export: Lp from 0 in sheet order, surpluses in 3 decimals.
    const QList<QStringList> ex = StocktakingExportRows(st.id);
    // The header row is not exported, which leaves A and O'B.
    ASSERT_EQ(ex.size(), 2);
    EXPECT_EQ(S(ex[0].mid(0, 4).join("|")), "0|1|1|A");
    // After two passes 7.5 of A are counted against 10 on the books, a difference of 2.5; both are
    // written with a decimal comma.
    EXPECT_EQ(S(ex[0][7] + "|" + ex[0][9]), "7,5|2,5");
    EXPECT_EQ(S(ex[1][0]), "1");
}

// Counts typed into a workbook as numbers with three decimals arrive as "1.125": they are counts,
// not thousands. Counts no column keeps (1e21, NaN as text, 21 nines) stop the import by row.
TEST_P(WzStockTest, WorkbookCountsWithThreeDecimalsAreAddedAndHostileOnesNamed) {
    AddCard("A", 10);
    AddCard("B", 1);
    TStocktakingStart s;
    s.date = QDate(2024, 12, 31);
    const TStocktakingResult st = StartStocktaking(s);
    ASSERT_TRUE(st.ok) << S(st.error);
    QTemporaryDir dir;
    // Writes the counts under a heading, giving them to A and B in turn, so an even index is A. A
    // QString becomes a text cell and anything else a number cell, which lets both ways of reading
    // a count be tested in one file.
    const auto workbook = [&](const QString& name, const QList<QVariant>& counts) {
        const QString path = dir.filePath(name);
        SpreadsheetWriter x(path);
        x.WriteText(0, 0, "Kod");
        x.WriteText(0, 1, "Ilosc");
        for (int i = 0; i < counts.size(); ++i) {
            x.WriteText(i + 1, 0, i % 2 == 0 ? "A" : "B");
            if (counts[i].typeId() == QMetaType::QString) x.WriteText(i + 1, 1, counts[i].toString());
            else x.WriteNumber(i + 1, 1, counts[i].toDouble());
        }
        EXPECT_TRUE(x.Close()) << S(x.Error());
        return path;
    };
    // Read correctly, A gets 1.125 + 2.5 + 1000 = 1003.625 and B gets 0.001 + 1.125 + 1000.5 =
    // 1001.626. The space in "1 000,5" separates thousands.
    const QString good = workbook("spis.xlsx", {1.125, 0.001, 2.5, QString("1,125"), 1000.0, QString("1 000,5")});
    QString error;
    QList<TCountRow> rows = ReadCountRows(good, 2, 7, "A", "B", "", &error);
    ASSERT_TRUE(error.isEmpty()) << S(error);
    TCountImportResult r = ImportCounts(st.id, rows);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.added, 6);
    EXPECT_EQ(r.unreadable, 0);
    const auto counted = [&](const QString& kod) {
        return QueryValue("SELECT Sp FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = ?", {st.id, kod}).toDouble();
    };
    EXPECT_NEAR(counted("A"), 1.125 + 2.5 + 1000, 1e-9);
    EXPECT_NEAR(counted("B"), 0.001 + 1.125 + 1000.5, 1e-9);

    const QStringList before = test::TableSnapshot({"inwent"});
    // Two kinds of refusal are told apart: a number too large for the column is out of range,
    // while "nan", "inf" and "12 34" are not numbers at all. The space in the last one does not
    // split off a group of three digits.
    const struct {
        QVariant count;
        const char* error;
    } hostile[] = {
        {1e21, "ilość \"1000000000000000000000\" jest poza zakresem"},
        {1e15, "ilość \"1000000000000000\" jest poza zakresem"},
        {QString("999999999999999999999"), "ilość \"999999999999999999999\" jest poza zakresem"},
        {QString("1000000000000"), "ilość \"1000000000000\" jest poza zakresem"},
        {QString("nan"), "ilość \"nan\" nie jest liczbą"},
        {QString("inf"), "ilość \"inf\" nie jest liczbą"},
        {QString("12 34"), "ilość \"12 34\" nie jest liczbą"},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(S(h.count.toString()));
        // A valid count of 1 stands before the bad one. It must not be written either, which the
        // snapshot shows, and the message must name row 3.
        const QString path = workbook("zly.xlsx", {1.0, h.count});
        rows = ReadCountRows(path, 2, 3, "A", "B", "", &error);
        ASSERT_EQ(rows.size(), 2);
        r = ImportCounts(st.id, rows);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1) << S(rows[1].qty);
        EXPECT_EQ(S(r.errors[0]), S("Wiersz 3: " + QString(h.error)));
        EXPECT_EQ(test::TableSnapshot({"inwent"}), before);
    }
    // The column's largest count is taken, but not on top of what the line holds.
    rows = ReadCountRows(workbook("max.xlsx", {QString("999999999999,999")}), 2, 2, "A", "B", "", &error);
    r = ImportCounts(st.id, rows);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, QStringList{"Towar A: Liczba w polu \"Stan spisany\" jest poza zakresem "
                                    "(od -999 999 999 999,999 do 999 999 999 999,999)"});
    EXPECT_EQ(test::TableSnapshot({"inwent"}), before);
    // With the counts cleared the same row fits, which shows that the sum was refused and not the
    // value.
    ASSERT_TRUE(ClearCounts(st.id));
    r = ImportCounts(st.id, rows);
    EXPECT_TRUE(r.ok) << S(r.error);
    // The tolerance is wider here because doubles of this size lie about 0.0001 apart.
    EXPECT_NEAR(counted("A"), MaxStoredNumber, 1e-3);
    // A typed count out of range is refused at the line as well.
    const QString lineA = QueryValue("SELECT ID FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = 'A'", {st.id}).toString();
    // 1e12 is just above the largest stored value of 999999999999.999. NaN is in the list because
    // it compares false with any limit, so a plain range comparison can miss it.
    for (double v : {1e21, std::nan(""), std::numeric_limits<double>::infinity(), 1e12}) {
        EXPECT_FALSE(EditStocktakingLine(lineA, TCountEdit::SetCounted, v)) << v;
        EXPECT_FALSE(AddStocktakingLine(st.id, "B", v).ok) << v;
    }
    EXPECT_TRUE(EditStocktakingLine(lineA, TCountEdit::SetCounted, MaxStoredNumber));
}

// With one warehouse a code may still have cards in several (left from before, or brought in):
// each stocktaking line stands for its own card, and the close moves that card only.
TEST_P(WzStockTest, OneWarehouseClosePostsEachDifferenceToItsOwnCard) {
    // The counted 12 of warehouse 1 are a surplus of 2 over its card's 10, and the uncounted card
    // of warehouse 2 is a shortage of 3. Each has to reach its own card, though both share the
    // code A.
    MultiWarehouse = "N";
    AddCard("A", 10, "1");
    AddCard("A", 3, "2");
    TStocktakingStart s;
    s.date = QDate(2024, 12, 31);
    const TStocktakingResult st = StartStocktaking(s);
    ASSERT_TRUE(st.ok) << S(st.error);
    ASSERT_EQ(st.lines, 2);
    // All 12 found on the shelf are counted on the code's first line.
    ASSERT_TRUE(ImportCounts(st.id, {TCountRow{2, "A", "12", "1"}}).ok);
    const TStocktakingCloseResult r = CloseStocktaking(st.id, TStocktakingClose{});
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.pwLines, 1);
    EXPECT_EQ(r.rwLines, 1);
    EXPECT_NEAR(CardOf("A", "1").stan, 12, 1e-9);
    EXPECT_NEAR(CardOf("A", "1").pz, 2, 1e-9);
    EXPECT_NEAR(CardOf("A", "2").stan, 0, 1e-9);
    EXPECT_NEAR(CardOf("A", "2").ro, 3, 1e-9);
    // Together the cards held 13; + 2 - 3 leaves the 12 that were found.
    EXPECT_NEAR(CardOf("A", "1").stan + CardOf("A", "2").stan, 12, 1e-9);
    // A line added by hand stands for the card it was found on as well.
    AddCard("B", 0, "2");
    // A new date is needed, since a second start on the same date is refused.
    s.date = QDate(2025, 1, 31);
    const TStocktakingResult next = StartStocktaking(s);
    ASSERT_TRUE(next.ok) << S(next.error);
    // No warehouse is passed, and B has its one card in warehouse 2. The 4 must arrive there and
    // not on a card of warehouse 1.
    ASSERT_TRUE(AddStocktakingLine(next.id, "B", 4).ok);
    ASSERT_TRUE(CloseStocktaking(next.id, TStocktakingClose{}).ok);
    EXPECT_NEAR(CardOf("B", "2").stan, 4, 1e-9);
}

// Gives the parameterised tests above their engines; the namer supplies the suffix that tells in a
// report which engine a test ran on.
INSTANTIATE_TEST_SUITE_P(Engines, WzStockTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
