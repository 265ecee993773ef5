// The line picker: the goods list query and its column texts, the deliveries first in first out
// and their reading once per goods, a line from a delivery and its deletion each in one
// transaction broken at every statement, the totals, and the window driven by its keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "core/StatementLog.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/PlanReads.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "sales/editor/Register.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/TFfaktAddL.h"
#include "sales/editor/TFpozAdd.h"
#include "sales/quick/LinePicker.h"
#include "sales/quick/Register.h"
#include "sales/quick/TFaktAddP.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

TEST(LinePickerRules, KindsSearchDigitsCurrencyAndStockTexts) {
    EXPECT_EQ(S(PickerKindCode("Towary")), "T");
    EXPECT_EQ(S(PickerKindCode("Usługi")), "U");
    EXPECT_EQ(S(PickerKindCode("Komis")), "M");  // consigned goods
    EXPECT_EQ(S(PickerKindCode("")), "");
    // One digit per tab: with "123" tab 0 searches by mode 1, tab 1 by mode 2 and tab 2 by mode 3.
    TPickerFilter f;
    f.szDigits = "123";
    for (int tab : {0, 1, 2}) {
        f.tab = tab;
        EXPECT_EQ(PickerSearchDigit(f), QChar('1' + tab));
    }
    // The amount is divided by the rate only where the two currencies agree and the rate is not 0:
    // 40 / 4 = 10. With an empty first currency, or with rate 0, the 40 comes back unchanged.
    EXPECT_DOUBLE_EQ(InDocumentCurrency(40, "EUR", "EUR", 4), 10);
    EXPECT_DOUBLE_EQ(InDocumentCurrency(40, "", "EUR", 4), 40);
    EXPECT_DOUBLE_EQ(InDocumentCurrency(40, "EUR", "EUR", 0), 40);
    // A rate quoted for 100 forints: 103.66 at 1.0366 for 100 is 10 000 HUF; none counts 1.
    EXPECT_DOUBLE_EQ(InDocumentCurrency(103.66, "HUF", "HUF", 1.0366, 100), 10000);
    EXPECT_DOUBLE_EQ(InDocumentCurrency(43.21, "EUR", "EUR", 4.321, 0), 10);
    // The second number is taken off the first, and the parentheses show that something was taken
    // off: 5 - 2 gives "(3)", 5 - 0 a bare "5". A service has no stock to show and gives "0"
    // whatever the numbers are.
    EXPECT_EQ(S(FreeStockText(5, 2, "T")), "(3)");
    EXPECT_EQ(S(FreeStockText(5, 0, "T")), "5");
    EXPECT_EQ(S(FreeStockText(5, 2, "U")), "0");
}

// A line with just the values the totals need. It has no ID and no goods code, so a test that
// writes it to the tables sets the code itself. The prices are those after the discount, and net
// and gross are not checked against the rate.
TSalesLine Line(double il, double cn, double cb, double vat, int cls, double rab = 0) {
    TSalesLine l;
    l.il = il;
    l.CN = cn;
    l.CB = cb;
    l.Vat = vat;
    l.NVat = QString::number(vat) + "%";
    l.stVAT = cls;
    l.PrRab = rab;
    return l;
}

TEST(LinePickerRules, TotalsOfTheLinesPanel) {
    struct Case {
        const char* name;
        QList<TSalesLine> lines;
        const char* basis;
        double net, vat, gross, discount;
    };
    // On a gross basis the VAT is taken out of the gross sum: 246 * 23 / 123 = 46, leaving 200
    // net. On a net basis it is added: 2 * 90 = 180, VAT 41.40, gross 221.40. The line prices
    // already carry the 10 % discount, so the discount is worked back from them in gross: 221.40 /
    // 0.9 = 246, less 221.40 is 24.60.
    const Case cases[] = {
        {"no lines", {}, "B", 0, 0, 0, 0},
        {"two gross class 2 lines",
         {Line(1, 100, 123, 23, 2), Line(1, 100, 123, 23, 2)},
         "B",
         200,
         46,
         246,
         0},
        {"one gross class 4 line", {Line(1, 100, 105, 5, 4)}, "B", 100, 5, 105, 0},
        {"net with a discount", {Line(2, 90, 110.7, 23, 2, 10)}, "N", 180, 41.4, 221.4, 24.6},
        {"exempt adds no VAT", {Line(1, 50, 50, 0, 3)}, "N", 50, 0, 50, 0},
    };
    for (const Case& c : cases) {
        const TPickerTotals t = PickerTotals(c.lines, c.basis, "VAT");
        EXPECT_DOUBLE_EQ(t.net, c.net) << c.name;
        EXPECT_DOUBLE_EQ(t.vat, c.vat) << c.name;
        EXPECT_DOUBLE_EQ(t.gross, c.gross) << c.name;
        EXPECT_DOUBLE_EQ(t.discount, c.discount) << c.name;
    }
}

class LinePickerTest : public test::EngineTest {
  protected:
    // Prepares the tables and the session but registers no screens. The tests of queries and of
    // the draft need none, and a test that opens a window registers them itself before asking for
    // a form.
    void SetUp() override {
        EngineTest::SetUp();
        // The early return matters twice here: an ASSERT that fails in a called function ends only
        // that function, and SetUp would otherwise go on with tables that were not made.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "opc", "cenniki", "dok",
                                    "ewid", "uzyt", "uzytak", "klienci", "firmy"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        WarehouseEnabled = "T";
        // One warehouse by default; the goods list test turns the warehouse filter on in its own
        // filter instead.
        MultiWarehouse = "N";
        CurrentUserAlias = "jan";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
    }
    // The line picker made for a new line of the VAT invoice F.9 at net prices; null when it
    // could not be made.
    TFaktAddP* NewLinePicker() {
        // EXPECT with a return stands in for ASSERT, which can be used only in functions returning
        // void. The factory keeps the form, and TearDown destroys it, so callers must not delete
        // it. They register the screens first.
        auto* p = qobject_cast<TFaktAddP*>(EnsureForm("TFaktAddP"));
        EXPECT_TRUE(p);
        if (!p) return nullptr;
        p->DocID = "F.9";
        p->DocKind = "VAT";
        p->PriceBasis = "N";
        p->OpenMode = "N";
        return p;
    }
    void TearDown() override {
        // Forms before globals, and the global pointer before the object it points at, so that no
        // window is destroyed with its session already gone.
        DestroyForms();
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // A card in warehouse 1 at 100 net and 123 gross, 23 % VAT. Its ID is "T." and the code, which
    // the tests rely on when they address a card directly, as in "T.A".
    void Card(const QString& kod, const QString& name, const QString& tu, double stan,
              const QString& opis = {}) {
        ASSERT_EQ(InsertRow("towary",
                            {{"ID", "T." + kod},     {"Kod", kod},         {"Mag", QString("1")},
                             {"Nazw", name},         {"Opis", opis},       {"TU", tu},
                             {"JM", QString("szt")}, {"Vat", 23.0},        {"NVat", QString("23%")},
                             {"CN1", 100.0},         {"CB1", 123.0},       {"STAN", stan},
                             {"BO", stan},           {"RO", 0.0},          {"PZ", 0.0},
                             {"REZ", 0.0},           {"NA", QString("N")}, {"Akt", QString("N")},
                             {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // A received line of il pieces of which ro are used up, so il - ro are left: 10 and 4 leave 6.
    // It does not touch the card's stock; the test has to give Card a number that fits what its
    // deliveries leave.
    void Delivery(const QString& id, const QString& kod, const QString& date, double il,
                  double ro) {
        ASSERT_EQ(InsertRow("spec", {{"ID", id},
                                     {"IDf", "PZ." + id},
                                     {"Kod", kod},
                                     {"Mag", QString("1")},
                                     {"PR", QString("P")},
                                     {"Typ", QString("PZ")},
                                     {"NrR", "PZ/" + id},
                                     {"Data", date},
                                     {"il", il},
                                     {"Ro", ro},
                                     {"Cz", 7.5},
                                     {"VAT", 23.0},
                                     {"Akt", QString("T")},
                                     {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Runs the list query as the window would, with the values bound to it, and returns the codes
    // in the order of the rows. A comparison with an unsorted list therefore checks the order as
    // well as the choice.
    QStringList Codes(const TPickerFilter& f) {
        QVariantList p;
        TDataSet ds;
        QStringList out;
        EXPECT_TRUE(OpenQuery(ds, PickerGoodsQuery(f, p), p)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) out << ds.Str("Kod");
        return out;
    }
    // Read from the table at each call, so it shows what was really written and not what a draft
    // or a window holds.
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

TEST_P(LinePickerTest, GoodsListSearchModesAndFilters) {
    Card("AB1", "Śruba mała", "T", 5);
    Card("AB2", "Wkręt", "T", 0, "do śruby");
    Card("XAB", "Montaż", "U", 0);
    Card("K1", "Obraz", "M", 1);
    Card("K2", "Rama", "K", 1);
    TPickerFilter f;
    // An empty filter hides nothing: services, consigned goods and cards without stock are listed
    // too, in the order of their codes.
    EXPECT_EQ(Codes(f), (QStringList{"AB1", "AB2", "K1", "K2", "XAB"}));
    // Small letters find codes written in capitals.
    f.search = "ab";
    f.szDigits = "2";
    EXPECT_EQ(Codes(f), (QStringList{"AB1", "AB2"}));  // from the start
    f.szDigits = "3";
    EXPECT_EQ(Codes(f), (QStringList{"AB1", "AB2", "XAB"}));  // anywhere
    f.szDigits = "1";
    EXPECT_EQ(Codes(f).size(), 5);  // the quick search only moves the cursor
    // On this tab the second digit counts and the search goes by name. "śrub" finds "Śruba mała",
    // so letters outside ASCII must also match without regard to case, on the engines tested.
    f.tab = 1;
    f.szDigits = "222";
    f.search = "śrub";
    EXPECT_EQ(Codes(f), (QStringList{"AB1"}));
    f.szDigits = "232";
    // Sorted before comparing, so the check does not rest on the order in which the rows of this
    // tab come.
    QStringList both = Codes(f);
    both.sort();
    EXPECT_EQ(both, (QStringList{"AB1", "AB2"}));  // the description too
    // The whole filter is replaced, since a search text or tab left from the step before would
    // narrow the next list as well.
    f = {};
    // The caption picks the kind M alone: K2, whose kind is K, stays out.
    f.kindCaption = "Komis";
    EXPECT_EQ(Codes(f), (QStringList{"K1"}));
    f.kindCaption = "Usługi";
    EXPECT_EQ(Codes(f), (QStringList{"XAB"}));
    f = {};
    f.stockOnly = true;
    EXPECT_EQ(Codes(f), (QStringList{"AB1", "K1", "K2"}));
    f = {};
    f.multiWarehouse = true;
    EXPECT_TRUE(Codes(f).isEmpty());  // no warehouse shown: only goods without one
    f.warehouse = "1";
    EXPECT_EQ(Codes(f).size(), 5);
}

// The deliveries are walked from the newest back until what they have left covers the stock. They
// have 6, 3 and 5 left: a stock of 10 needs all three, since 6 + 3 = 9 falls short, while a stock
// of 9 is covered by the first two. What older deliveries still show as left is then not counted
// as being on the shelf.
TEST_P(LinePickerTest, DeliveriesNewestFirstUpToTheStockAndReadOncePerGoods) {
    Card("A", "A", "T", 10);
    Delivery("D1", "A", "20260101", 10, 5);  // 5 left, the oldest
    Delivery("D2", "A", "20260201", 3, 0);
    Delivery("D3", "A", "20260301", 10, 4);  // 6 left, the newest
    QList<TDelivery> d;
    ASSERT_TRUE(LoadDeliveries("A", {}, 10, d));
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(S(d[0].id), "D3");
    EXPECT_DOUBLE_EQ(d[0].remaining, 6);
    ASSERT_TRUE(LoadDeliveries("A", {}, 9, d));
    EXPECT_EQ(d.size(), 2);
    // With no stock nothing is listed, and the list still filled from the call before comes back
    // empty.
    ASSERT_TRUE(LoadDeliveries("A", {}, 0, d));
    EXPECT_TRUE(d.isEmpty());
    TDeliveryCache cache;
    // Five questions about the same goods cost one read of the table. Forget drops the goods by
    // code, and the next question reads again; whatever changes a delivery has to call for that,
    // or the list keeps showing the old remainder.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cache.Of("T.A", "A", {}, 10).size(), 3);
    EXPECT_EQ(cache.Reads(), 1);
    cache.Forget("A");
    cache.Of("T.A", "A", {}, 10);
    EXPECT_EQ(cache.Reads(), 2);
}

TEST_P(LinePickerTest, LineFromADeliveryAndItsDeletionAreWholeAtEveryStatement) {
    Card("A", "A", "T", 10);
    Delivery("D1", "A", "20260101", 10, 4);
    TSalesDraft draft;
    draft.Begin("F.1", "VAT", false);
    TSalesLine l = Line(3, 10, 12.3, 23, 2);
    l.Kod = "A";
    l.TU = "T";
    // The step is run with a failure at one statement after another, and the two named tables must
    // be either wholly unchanged or wholly written.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // Adding a line fills in its fields, among them the ID used below. Working on a copy
            // and keeping it only on success lets the next attempt start from the same unwritten
            // line.
            TSalesLine copy = l;
            const bool ok = AddPickerLine(draft, copy, "D1", "PZ/D1");
            if (ok) l = copy;
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"towary", "spec"});
    // Two different sums that both give 7: the stock falls by the 3 sold from 10, and the used
    // part of the delivery rises by 3 from 4. The line also remembers the delivery it came from in
    // IDpz.
    EXPECT_DOUBLE_EQ(Stan("A"), 7);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Ro FROM " + Tab("spec") + " WHERE ID = 'D1'").toDouble(),
                     7);
    EXPECT_EQ(S(QueryValue("SELECT IDpz FROM " + Tab("spec") + " WHERE ID = ?", {l.ID}).toString()),
              "D1");
    // Deleting finds the delivery through the line and undoes both sums: the stock is 10 again and
    // the delivery's used part 4. If only one of them were given back, the remainders would no
    // longer agree with the stock.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const bool ok = DeletePickerLine(draft, l.ID);
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"towary", "spec"});
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Ro FROM " + Tab("spec") + " WHERE ID = 'D1'").toDouble(),
                     4);
}

TEST_P(LinePickerTest, WindowAddsDeletesAndTotalsLines) {
    RegisterSalesEditorScreens();
    RegisterSalesQuickScreens();
    // The numbers are padded to three places, so the order of the codes is the order of the
    // numbers and row 0 is G000, the one card with a delivery.
    for (int i = 0; i < 30; ++i)
        Card(QString("G%1").arg(i, 3, 10, QChar('0')), QString("Towar %1").arg(i), "T", 5);
    Delivery("D1", "G000", "20260101", 10, 5);
    // The rows of one feature differ by Nr: 0 names it, 1 gives one of its values, and -2 ties
    // that value to the goods, here G001.
    const std::tuple<const char*, int, const char*, const char*> opc[] = {
        {"O1", 0, "Kolor", ""}, {"O2", 1, "Kolor", "Czerwony"}, {"O3", -2, "", "Czerwony"}};
    for (const auto& [id, nr, nopc, nwar] : opc)
        ASSERT_EQ(InsertRow("opc", {{"ID", QString(id)},
                                    {"Nr", nr},
                                    {"Nopc", QString(nopc)},
                                    {"Nwar", QString(nwar)},
                                    {"Kod", QString(nr == -2 ? "G001" : "")},
                                    {"Anul", QString("N")}}),
                  1)
            << S(LastExecError);
    // Read after the rows were inserted and before the window is shown, as the feature filter
    // further down needs them in the session.
    ASSERT_TRUE(session_.LoadFeatures());
    auto* p = NewLinePicker();
    ASSERT_TRUE(p);
    p->CBhz->setChecked(true);
    p->show();
    QApplication::processEvents();
    EXPECT_EQ(S(p->STb->text()), "0,00");
    ASSERT_GT(p->Goods->rowCount(), 0);
    // Moving the cursor over the rows reads no deliveries until it rests.
    for (int r = 0; r < 10; ++r) p->DBG->selectRow(r);
    p->DBG->selectRow(0);
    // Ten rows were passed and nothing was read, because a read for each row would make moving
    // through a long list slow.
    EXPECT_EQ(p->Deliveries.Reads(), 0);
    // The events are pumped by hand for 300 ms, since a timer fires only while events are
    // processed. After this rest exactly one read has been made, for the row the cursor stopped
    // on.
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(p->Deliveries.Reads(), 1);
    EXPECT_EQ(p->LVPZ->rowCount(), 1);
    // The line dialog is accepted as it was filled in, so the line below has the quantity and
    // price proposed by the picker.
    TestUi().modalHandlers["TFpozAdd"] = [](QDialog*) { return int(mrOk); };
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(p->Esz, &f8);
    ASSERT_EQ(p->Lines.size(), 1) << S(TestUi().notices.join("; "));
    EXPECT_EQ(S(p->STn->text()), "100,00");
    EXPECT_EQ(S(p->STb->text()), "123,00");
    EXPECT_DOUBLE_EQ(Stan("G000"), 4);
    // The line is already in the table under F.9, marked '$' in Akt, though no document has been
    // saved. The stock went from 5 to 4 with it.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = 'F.9' AND Akt = '$'")
                  .toLongLong(),
              1);
    // Refusing the question must leave the line alone; agreeing removes it and returns its piece
    // to the stock. The answers are queued before the call, which asks at once.
    TestUi().Answer({mrNo});
    p->DeleteLine(0);
    EXPECT_EQ(p->Lines.size(), 1);
    TestUi().Answer({mrYes});
    p->DeleteLine(0);
    EXPECT_TRUE(p->Lines.isEmpty());
    EXPECT_EQ(S(TestUi().questions.last()), "Czy usunąć pozycje G000 ?");
    EXPECT_DOUBLE_EQ(Stan("G000"), 5);
    // The group tree follows its box; its root clears the group filter.
    p->CBgrd->click();
    EXPECT_TRUE(p->PanG->isVisible());
    ASSERT_GE(p->TVg->topLevelItemCount(), 1);
    // A group is chosen first, so that clicking the root has a filter to clear.
    p->CBgr->setCurrentIndex(p->CBgr->count() - 1);
    emit p->TVg->itemClicked(p->TVg->topLevelItem(0), 0);
    EXPECT_EQ(S(p->CBgr->currentText()), "");
    // A feature value chosen filters the goods of that value.
    ASSERT_GE(p->SGp->rowCount(), 1);
    // The values of a feature sit in a combo box placed in column 1 of its row.
    auto* values = qobject_cast<QComboBox*>(p->SGp->cellWidget(0, 1));
    ASSERT_TRUE(values);
    values->setCurrentIndex(values->findText("Czerwony"));
    // Setting the index from code does not emit activated, which Qt sends only for a choice made
    // by the user, so the signal is sent by hand.
    emit values->activated(values->currentIndex());
    ASSERT_EQ(p->Goods->rowCount(), 1);
    EXPECT_EQ(S(p->Goods->Row(0).Str("Kod")), "G001");
    p->CBgrd->click();
    EXPECT_FALSE(p->PanG->isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p->Esz, &esc);
    EXPECT_FALSE(p->isVisible());
}

// As on a firm of 150,000 cards nearly all outside any group of substitutes: SQLite's statistics
// of the goods then take the group's link for one that every card shares.
void TakeStatisticsOfAFirmOfFewSubstitutes() {
    // The other engines keep no sqlite_stat1 table; for them the test runs with the statistics
    // they have.
    if (DialectOfTag(0) != SqlDialect::SQLite) return;
    const QString index = LiveIndexName("towary", {"IDzam"});
    ASSERT_FALSE(index.isEmpty());
    // This creates and fills sqlite_stat1, which the two updates below then rewrite.
    ASSERT_EQ(ExecSql("ANALYZE"), 1) << S(LastExecError);
    const QString goods = Tab("towary");
    // The text of a statistic starts with the number of rows, followed by the average rows for one
    // key. Only the first number is replaced: "40 1" becomes "150000 1", so unique keys still look
    // unique.
    ASSERT_EQ(ExecSql("UPDATE sqlite_stat1 SET stat = '150000' || substr(stat, instr(stat, ' ')) "
                      "WHERE tbl = ? AND instr(stat, ' ') > 0",
                      {goods}),
              1);
    // 150,000 rows and as many for one key: to the planner a search by group now seems to find the
    // whole table, which makes the index look worthless.
    ASSERT_EQ(ExecSql("UPDATE sqlite_stat1 SET stat = '150000 150000' WHERE idx = ?", {index}), 1);
    // Makes SQLite load the edited statistics again without counting anew; without it the
    // connection would go on planning with those it has already loaded.
    ASSERT_EQ(ExecSql("ANALYZE sqlite_schema"), 1) << S(LastExecError);
}

// The substitutes of the goods under the cursor (the cards of its group, itself left out) are read
// down the group's index, also where SQLite's statistics take the group for one every card shares
// and every card's code would be walked for the order.
TEST_P(LinePickerTest, TheSubstitutesAreReadDownTheirGroupsIndex) {
    RegisterSalesEditorScreens();
    RegisterSalesQuickScreens();
    for (int i = 0; i < 40; ++i)
        Card(QString("G%1").arg(i, 3, 10, QChar('0')), QString("Towar %1").arg(i), "T", 5);
    // Three cards are put in one group, and the code that lies last comes second in the list. The
    // 1 returned stands for success and not for the number of rows changed, which is three.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET IDzam = ? WHERE Kod IN ('G000', 'G031', 'G007')",
                      {QString("Z.1")}),
              1)
        << S(LastExecError);
    // Taken after the cards are in, as there must be statistics to rewrite, and before the window
    // runs its first query.
    TakeStatisticsOfAFirmOfFewSubstitutes();
    // The helper's ASSERTs end only the helper, so its failure has to stop the test here.
    if (HasFatalFailure()) return;
    auto* p = NewLinePicker();
    ASSERT_TRUE(p);
    p->show();
    QApplication::processEvents();
    ASSERT_GT(p->Goods->rowCount(), 0);
    p->DBG->selectRow(0);
    ASSERT_EQ(S(p->Goods->Row(0).Str("Kod")), "G000");
    // Recording covers just the click, which keeps the queries made when the window opened out of
    // the check.
    RecordStatements(true);
    p->CBzamien->click();
    const QList<TRecordedStatement> run = RecordedStatements();
    RecordStatements(false);
    QStringList shown;
    for (int r = 0; r < p->Substitutes->rowCount(); ++r) shown << p->Substitutes->Row(r).Str("Kod");
    // In the order of the codes, with G000 under the cursor left out.
    EXPECT_EQ(S(shown.join(" ")), "G007 G031");
    int reads = 0;
    for (const TRecordedStatement& st : run) {
        // The list's own look at the plan is no read.
        if (!st.sql.contains("IDzam = ?") || st.sql.startsWith("EXPLAIN")) continue;
        ++reads;
        // No value means that the reads could not be told from the plan. That must fail the test
        // and not pass for an empty list.
        const auto whole = test::WholeTableReads(st);
        ASSERT_TRUE(whole.has_value()) << S(st.sql);
        EXPECT_TRUE(whole->isEmpty()) << S(st.sql) << ": " << S(whole->join("; "));
        // The list's row limit does not end a walk of the cards' codes that finds two of them.
        if (DialectOfTag(0) == SqlDialect::SQLite) {
            const auto steps = test::SqlitePlanSteps(st);
            ASSERT_TRUE(steps.has_value()) << S(st.sql);
            // In SQLite's plans SCAN is a walk over a whole table or a whole index and SEARCH a
            // seek into one. The multiline option lets ^ match at the start of each joined step
            // and not just the first.
            const QRegularExpression scan("^SCAN ", QRegularExpression::MultilineOption);
            EXPECT_FALSE(steps->join("\n").contains(scan)) << S(st.sql) << ": " << S(steps->join("; "));
        }
    }
    // Without this the loop would pass even if no recorded statement had matched the group
    // condition.
    EXPECT_GE(reads, 1);
    p->CBzamien->click();
    p->hide();
}

TEST_P(LinePickerTest, TheEditorsF6OpensThePickerAndReadsItsLinesBack) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    // The tables the document editor needs beyond those the fixture makes.
    test::CreateFirmTestTables({"dokedyc", "zams", "zamsy", "platn", "platny", "rapkb", "zakupy"});
    RegisterSalesEditorScreens();
    RegisterSalesQuickScreens();
    Card("G000", "Towar 0", "T", 5);
    auto* ed = EnsureForm<TFfaktAddL>();
    ed->OpenMode = "N";
    ed->DocKind = "VAT";
    QString pickerDoc;
    TestUi().modalHandlers["TFpozAdd"] = [](QDialog*) { return int(mrOk); };
    // Plays the user of the picker in place of its modal loop: notes the document it was opened
    // for, adds one line with F8 and leaves. It runs inside the F6 key press sent further down.
    TestUi().modalHandlers["TFaktAddP"] = [&](QDialog* d) {
        auto* p = qobject_cast<TFaktAddP*>(d);
        EXPECT_TRUE(p);
        if (!p) return int(QDialog::Rejected);
        pickerDoc = p->DocID;
        EXPECT_EQ(S(p->DocKind), "VAT");
        p->DBG->selectRow(0);
        QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QApplication::sendEvent(p->Esz, &f8);
        EXPECT_EQ(p->Lines.size(), 1) << S(TestUi().notices.join("; "));
        p->reject();
        return int(QDialog::Rejected);
    };
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        // sendEvent returns only when the picker has been closed again, so the editor's lines can
        // be checked right after it: the document is the same and the line written by the picker
        // has been read back.
        QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
        QApplication::sendEvent(ed, &f6);
        EXPECT_EQ(pickerDoc, ed->DocID) << S(TestUi().log.join("; "));
        EXPECT_EQ(ed->Lines->rowCount(), 1) << "the picker's line is the editor's";
        ed->reject();
        return int(QDialog::Rejected);
    };
    TestUi().allowUnscripted = true;
    ShowModal(ed);
    // Shows that the picker was really opened; two empty ids would also have passed the comparison
    // above.
    EXPECT_FALSE(pickerDoc.isEmpty());
}

TEST_P(LinePickerTest, TheLineDialogClosesOnceForEveryWayOut) {
    // Run in real modal loops: the line dialog left by "Zakończ" (clicked, pressed with the mouse
    // or by a key) or saved by F12 comes back to the picker, and is opened again only by the
    // user; a key typed after it closed never reaches it.
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    test::CreateFirmTestTables({"dokedyc", "zams", "zamsy", "platn", "platny", "rapkb", "zakupy"});
    RegisterSalesEditorScreens();
    RegisterSalesQuickScreens();
    Card("G000", "Towar 0", "T", 50);
    auto* ed = EnsureForm<TFfaktAddL>();
    // The factory hands out one dialog per class, so this is the same object the picker opens, and
    // it can be watched after it has closed.
    auto* line = EnsureForm<TFpozAdd>();
    ASSERT_TRUE(ed && line);
    // A press and a release in the middle of the widget. A button counts as clicked only on the
    // release, and by then no mouse button is held any more.
    auto mouseClick = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    auto key = [](QWidget* w, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    // One way to leave the line dialog paired with one way to open it from the picker, so that
    // both the key and the button are followed by different endings.
    struct Case {
        const char* way;
        std::function<void(TFpozAdd*)> leave;
        std::function<void(TFaktAddP*)> open;
    };
    const Case cases[] = {
        {"Zakończ clicked", [](TFpozAdd* d) { d->Bkon->click(); },
         [&](TFaktAddP* p) { key(p->Esz, Qt::Key_F8); }},
        {"Zakończ by the mouse", [&](TFpozAdd* d) { mouseClick(d->Bkon); },
         [&](TFaktAddP* p) { mouseClick(p->Bdodt); }},
        {"Zakończ by Enter", [&](TFpozAdd* d) {
             d->Bkon->setFocus();
             key(d->Bkon, Qt::Key_Return);
         },
         [&](TFaktAddP* p) { mouseClick(p->Bdodt); }},
        {"F12", [&](TFpozAdd* d) { key(d->Ei, Qt::Key_F12); },
         [&](TFaktAddP* p) { key(p->Esz, Qt::Key_F8); }},
        {"Enter in the price", [&](TFpozAdd* d) {
             d->Ec->setFocus();
             key(d->Ec, Qt::Key_Return);
         },
         [&](TFaktAddP* p) { mouseClick(p->Bdodt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        int lineDialogs = 0;
        TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
            // Stops a dialog that keeps coming back: from the fourth opening on it is refused at
            // once, so the test ends with a wrong count instead of hanging.
            if (++lineDialogs > 3) return int(QDialog::Rejected);
            // Queued before exec, so it runs inside the dialog's own loop, once the dialog is up.
            QTimer::singleShot(0, d, [&, d] { c.leave(static_cast<TFpozAdd*>(d)); });
            return d->exec();
        };
        int afterClose = -1;
        TestUi().modalHandlers["TFaktAddP"] = [&](QDialog* d) {
            auto* p = static_cast<TFaktAddP*>(d);
            p->DBG->selectRow(0);
            QTimer::singleShot(0, p, [&, p] { c.open(p); });
            // Once the line dialog is back, keys typed go nowhere near it; then Esc leaves.
            QTimer::singleShot(300, p, [&, p] {
                // Noted before the keys are sent, so it tells how often the dialog had been opened
                // up to then. The keys go straight to the hidden dialog's widgets: a digit, Enter
                // and F12 must neither change the quantity nor bring the window back.
                afterClose = lineDialogs;
                const double qty = VariantToFloat(line->Ei->text());
                key(line->Ei, Qt::Key_5);
                key(line->Ei, Qt::Key_Return);
                key(line, Qt::Key_F12);
                EXPECT_DOUBLE_EQ(VariantToFloat(line->Ei->text()), qty);
                EXPECT_FALSE(line->isVisible());
                // Ends the picker's loop started below; without it exec would not return.
                key(p->Esz, Qt::Key_Escape);
            });
            return d->exec();
        };
        ed->OpenMode = "N";
        ed->DocKind = "VAT";
        TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
            QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
            QApplication::sendEvent(ed, &f6);
            ed->reject();
            return int(QDialog::Rejected);
        };
        TestUi().allowUnscripted = true;
        ShowModal(ed);
        // Counted after the picker and the editor have closed, so an opening caused by the late
        // keys would show here. The next check adds that the one opening came before those keys;
        // -1 would mean the picker's timer never ran.
        EXPECT_EQ(lineDialogs, 1);
        EXPECT_EQ(afterClose, 1);
    }
}

TEST_P(LinePickerTest, LineEditorPreparedWithPricesLabelAndDiscount) {
    RegisterSalesEditorScreens();
    RegisterSalesQuickScreens();
    Card("A", "Towar A", "T", 5);
    // The second price level is 80 net and 98.40 gross, and the card's prices are in EUR, which
    // the currency cases below depend on.
    ASSERT_EQ(
        UpdateRowById("towary", {{"CN2", 80.0}, {"CB2", 98.4}, {"Wal", QString("EUR")}}, "T.A"), 1);
    // A net price list of the buyer ABC with three levels, 50, 40 and 30, all different from the
    // card's own prices, so the price offered tells which source and level was used.
    ASSERT_EQ(InsertRow("cenniki", {{"ID", QString("C1")},
                                    {"Alias", QString("ABC")},
                                    {"Kod", QString("A")},
                                    {"NB", QString("N")},
                                    {"c1", 50.0},
                                    {"c2", 40.0},
                                    {"c3", 30.0},
                                    {"DoID", QString("1")},
                                    {"Anul", QString("N")}}),
              1)
        << S(LastExecError);
    auto* p = qobject_cast<TFaktAddP*>(EnsureForm("TFaktAddP"));
    ASSERT_TRUE(p);
    struct Case {
        const char* name;
        const char* kind;
        const char* basis;
        int level;
        const char* currency;
        double rate;
        const char* discount;
        bool priceList, zeroVat;
        const char* price;
        const char* label;
    };
    // Worked prices: 100 less 10 % is 90; 100 EUR at a rate of 4 is 25, but a USD document leaves
    // 100 as it is. From the buyer's list level 0 takes c1 and level 1 takes c2, and a net list on
    // a gross document has the VAT added: 50 * 1.23 = 61.50.
    const Case cases[] = {
        {"net, first level", "VAT", "N", 0, "PLN", 1, "0", false, false, "100,00", "23%"},
        {"gross, second level", "VAT", "B", 1, "PLN", 1, "0", false, false, "98,40", "23%"},
        {"the document discount", "VAT", "N", 0, "PLN", 1, "10", false, false, "90,00", "23%"},
        {"goods in the document's currency at 4", "VAT", "N", 0, "EUR", 4, "0", false, false,
         "25,00", "23%"},
        {"goods in another currency taken as home", "VAT", "N", 0, "USD", 4, "0", false, false,
         "100,00", "23%"},
        {"export: 0 %", "EXP", "N", 0, "PLN", 1, "0", false, false, "100,00", "0%"},
        {"VAT 0 % ticked", "VAT", "N", 0, "PLN", 1, "0", false, true, "100,00", "0%"},
        {"the buyer's list, level 2 takes c2", "VAT", "N", 1, "PLN", 1, "0", true, false, "40,00",
         "23%"},
        {"the buyer's net list on a gross document", "VAT", "B", 0, "PLN", 1, "0", true, false,
         "61,50", "23%"},
    };
    for (const Case& c : cases) {
        p->DocID = "F.1";
        p->DocKind = c.kind;
        p->PriceBasis = c.basis;
        p->ClientAlias = "ABC";
        p->ExchangeRate = c.rate;
        p->show();
        // Set after show, so that nothing the window fills in on opening can replace the values of
        // the case; the rate is given again for the same reason.
        p->ZeroVat = c.zeroVat;
        p->ExchangeRate = c.rate;
        p->CBrc->setCurrentIndex(c.level);
        p->LWAL->setText(c.currency);
        p->Lrab->setText(c.discount);
        // The buyer's price list is used when this label is visible, so the case switches it on
        // and off through the label.
        p->Lceni->setVisible(c.priceList);
        QString price, label;
        // Reads what the picker put into the editor and refuses, so the cases leave no lines
        // behind for one another.
        TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
            auto* ed = static_cast<TFpozAdd*>(d);
            price = ed->Ec->text();
            label = ed->CBsv->currentText();
            return int(QDialog::Rejected);
        };
        p->AddLineThroughEditor("T.A", "1", 5, 7.5, {}, {});
        EXPECT_EQ(S(price), c.price) << c.name;
        EXPECT_EQ(S(label), c.label) << c.name;
        EXPECT_TRUE(p->Lines.isEmpty()) << c.name;  // refused: nothing written
        // Hidden so that the next case opens the window afresh; show on a visible window does
        // nothing.
        p->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LinePickerTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
