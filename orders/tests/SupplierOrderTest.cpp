// Supplier orders: the prices a goods card proposes (net, gross, foreign, in another currency at
// the order's rate and its units); the save that writes only what changed (a changed line in
// place, a removed exchanged line kept cancelled, the last line of a saved order removed), broken
// at every statement; two stations saving one order; and the editor's line panel, filters,
// supplier and texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/SaveFaults.h"
#include "orders/Register.h"
#include "orders/SupplierOrderRecord.h"
#include "orders/TFZamzAdd.h"
#include "orders/tests/OrdersFixture.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela::test {
namespace {

// Runs the card price calculation over a table of cases without a database. Gross adds the VAT
// first, and a foreign order then divides by the rate for one unit, with the result rounded to two
// places.
TEST(SupplierCardPriceTest, NetIsNetAndOtherCurrenciesAreDividedByTheRatePerUnit) {
    using K = SupplierPriceKind;
    struct Case {
        K kind;
        double cz, vat, cd;
        const char *card, *order;
        double rate;
        int units;
        double price, before;
    };
    // The Foreign row shows that the card's own foreign price is just rounded, 12.346 to 12.35,
    // and not divided by 4.3 although the card says PLN. In the gross HUF row 100 becomes 123 with
    // VAT, and 123 / (1.2 / 100) is 10250.
    const Case cases[] = {
        {K::Net, 100, 23, 0, "PLN", "PLN", 1, 1, 100.00, 100.00},
        {K::Gross, 100, 23, 0, "PLN", "PLN", 1, 1, 123.00, 123.00},
        {K::Net, 100, 0, 0, "", "PLN", 1, 1, 100.00, 100.00},             // "zw": no VAT
        {K::Gross, 100, 0, 0, "", "PLN", 1, 1, 100.00, 100.00},
        {K::Net, 100, 23, 0, "PLN", "EUR", 4.3, 1, 23.26, 100.00},        // 100 / 4.3
        {K::Gross, 100, 23, 0, "PLN", "EUR", 4.3, 1, 28.60, 123.00},      // 123 / 4.3
        {K::Net, 100, 23, 0, "", "EUR", 4.3, 1, 23.26, 100.00},           // no currency: home
        {K::Net, 10, 23, 0, "PLN", "EUR", 4.0, 1, 2.50, 10.00},
        {K::Net, 10, 23, 0, "PLN", "EUR", 1.0, 1, 10.00, 10.00},          // rate 1: kept
        {K::Net, 10, 23, 0, "EUR", "EUR", 4.3, 1, 10.00, 10.00},          // the order's own
        {K::Net, 100, 23, 0, "PLN", "HUF", 1.2, 100, 8333.33, 100.00},    // 100 / (1.2 / 100)
        {K::Gross, 100, 23, 0, "PLN", "HUF", 1.2, 100, 10250.00, 123.00},
        {K::Net, 1.2, 23, 0, "PLN", "HUF", 1.2, 100, 100.00, 1.20},       // rate per unit 0.012
        {K::Foreign, 100, 23, 12.346, "PLN", "EUR", 4.3, 1, 12.35, 12.35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.cz << " " << c.card << "->"
                                        << c.order << " @" << c.rate << "/" << c.units);
        const TSupplierCardPrice p =
            SupplierCardPrice(c.kind, c.cz, c.vat, c.cd, c.card, c.order, c.rate, c.units);
        // price is in the order's currency and beforeRate is the amount before the division, so
        // the two are equal where no rate applies.
        EXPECT_DOUBLE_EQ(p.price, c.price);
        EXPECT_DOUBLE_EQ(p.beforeRate, c.before);
    }
}

TEST(SupplierCardPriceTest, TheTypedPriceIsOnTheChosenBasis) {
    using K = SupplierPriceKind;
    struct Case {
        K kind;
        double price, vat;
        const char* nb;
        double cn, cb;
    };
    const Case cases[] = {
        {K::Net, 100, 23, "N", 100.00, 123.00},   {K::Gross, 123, 23, "B", 100.00, 123.00},
        {K::Foreign, 10, 23, "N", 10.00, 12.30},  {K::Net, 100, 0, "N", 100.00, 100.00},
        {K::Gross, 100, 8, "B", 92.59, 100.00},
    };
    for (const Case& c : cases) {
        TSupplierOrderLine l;
        // PriceSupplierLine takes the VAT rate from the line, so it must be set before the call.
        l.VAT = c.vat;
        PriceSupplierLine(l, c.price, c.kind);
        EXPECT_EQ(l.NB, c.nb);
        EXPECT_DOUBLE_EQ(l.Cz, c.price);
        EXPECT_DOUBLE_EQ(l.CN, c.cn);
        EXPECT_DOUBLE_EQ(l.CB, c.cb);
    }
}

// Adds the supplier order tables and one supplier to the common fixture. Tests get a stored order
// from SavedOrder, change the request it returns as an editor would, and save that again; Reread
// fetches a fresh request with the current stamp after something else has changed the order.
class SupplierOrders : public OrdersTest {
  public:
    void SetUp() override {
        OrdersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"zamz", "zamzy", "dok"});
        CurrentFirmName = "Firma Testowa";
        CurrentUserAlias = "ADM";
        // DOST is the alias that SavedOrder puts in its headers and that the editor tests type.
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K.D"}, {"Alias", "DOST"}, {"Nazw", "Dostawca"},
                                        {"Mail", "dost@example.com"}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
    }
    // A line of il pieces at 10 net and 23% VAT, so 12.30 gross each; the expected order values
    // are built on that figure.
    static TSupplierOrderLine L(const QString& id, const QString& kod, double il) {
        TSupplierOrderLine l;
        l.ID = id;
        l.Kod = kod;
        l.Nazw = "Towar " + kod;
        l.il = il;
        l.VAT = 23;
        l.NVat = "23%";
        PriceSupplierLine(l, 10, SupplierPriceKind::Net);
        return l;
    }
    // A saved order of the lines; the request to edit it, as the editor holds it after reading.
    TSupplierOrderSave SavedOrder(const QString& id, const QList<TSupplierOrderLine>& lines) {
        TSupplierOrderSave s;
        s.header.ID = id;
        s.header.Rej = "ZZ";
        s.header.Alias = "DOST";
        s.header.Dwy = QDate::currentDate().toString("yyyyMMdd");
        s.lines = lines;
        // isNew and requireSupplier keep their defaults here, so this goes the way of a new order
        // with a known supplier.
        const TSupplierOrderResult r = SaveSupplierOrder(s);
        EXPECT_TRUE(r) << S(r.message);
        return Reread(id);
    }
    TSupplierOrderSave Reread(const QString& id) {
        TSupplierOrderSave s;
        s.isNew = false;
        s.requireSupplier = false;
        EXPECT_TRUE(LoadSupplierOrder(id, s.header, s.lines));
        // The stamp tells a later save whether the order has changed since this read. It is read
        // apart from the lines, which is sound here because nothing writes between the two reads.
        const auto stamp = SupplierOrderStamp(id);
        EXPECT_TRUE(stamp.has_value());
        s.stamp = stamp.value_or(QString());
        return s;
    }
    QString Val(const QString& sql, const QVariantList& p = {}) {
        return QueryValue(sql, p).toString();
    }
};

// One save covers each fate of a line: changed, removed after an exchange, removed without one,
// added and untouched. Wers other than 0 marks the exchanged lines, and those must stay as
// cancelled rows when removed.
TEST_P(SupplierOrders, ASaveWritesOnlyTheChangesAndKeepsExchangedLinesCancelled) {
    TSupplierOrderSave s = SavedOrder(
        "Z.1", {L("L.A", "A", 1), L("L.B", "B", 2), L("L.C", "C", 3), L("L.E", "E", 5)});
    // A, B and E went out with the exchange of session 7.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamzy") + " SET Wers = 7, Akt = 'N' WHERE ID <> 'L.C'"));
    // The update went past the request, so the order is read again to hold the rows and the stamp
    // as they are now.
    s = Reread("Z.1");
    ASSERT_EQ(s.lines.size(), 4);
    s.lines[0].il = 4;                   // A changed
    s.lines.removeAt(1);                 // B removed (exchanged)
    // With B gone C has moved up to index 1, so the same index removes the next line.
    s.lines.removeAt(1);                 // C removed (never exchanged)
    s.lines << L("L.D", "D", 6);         // D added; E unchanged
    // The save is passed as a callable together with the tables it writes, so that it can be
    // repeated with its statements failing. The checks below look at what the completed save left.
    ExpectAtomicAtEveryStatement(
        [&] {
            const TSupplierOrderResult r = SaveSupplierOrder(s);
            return SaveOutcome{r.ok, r.message};
        },
        {"zamz", "zamzy"});
    struct Row {
        const char *id, *anul, *akt;
        int wers;
        double il;
    };
    // Akt tells which rows were written: A and B are back at "T" after the "N" set above, while E
    // keeps its "N" because an unchanged line must not be touched. B keeps its quantity of 2 and
    // changes just its cancelled mark; D is new, so its Wers is 0.
    const Row rows[] = {{"L.A", "N", "T", 7, 4}, {"L.B", "T", "T", 7, 2},
                        {"L.D", "N", "T", 0, 6}, {"L.E", "N", "N", 7, 5}};
    EXPECT_EQ(Count("zamzy", "IDf = 'Z.1'"), 4);  // C deleted for good
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("zamzy") + " WHERE ID = ?", {r.id}));
        ASSERT_FALSE(ds.Eof());
        EXPECT_EQ(ds.Str("Anul"), r.anul);
        EXPECT_EQ(ds.Str("Akt"), r.akt);
        EXPECT_EQ(ds.Int("Wers"), r.wers);
        EXPECT_DOUBLE_EQ(ds.Float("il"), r.il);
    }
    TSupplierOrderHeader h;
    QList<TSupplierOrderLine> live;
    ASSERT_TRUE(LoadSupplierOrder("Z.1", h, live));
    // The read leaves out the cancelled B, although its row is still in the table.
    ASSERT_EQ(live.size(), 3);
    EXPECT_EQ(live[0].ID, "L.A");  // the lines keep their order
    EXPECT_EQ(live[1].ID, "L.E");
    EXPECT_EQ(live[2].ID, "L.D");
    // 15 live pieces at 12.30 give 184.50; the 2 pieces of the cancelled B are not counted.
    EXPECT_DOUBLE_EQ(h.Wart, RoundTo(2, (4 + 5 + 6) * 12.3));
}

TEST_P(SupplierOrders, RemovingTheOnlyLineOfASavedOrderIsWritten) {
    TSupplierOrderSave s = SavedOrder("Z.1", {L("L.A", "A", 1), L("L.B", "B", 1)});
    // L.B alone is marked as exchanged, so its row has to outlive the removal as a cancelled one.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamzy") + " SET Wers = 3 WHERE ID = 'L.B'"));
    s = Reread("Z.1");
    // An empty list is valid for an order already stored and must bring its value down to 0. For a
    // new order the same list is refused, as the end of the test checks.
    s.lines.clear();
    ExpectAtomicAtEveryStatement(
        [&] {
            const TSupplierOrderResult r = SaveSupplierOrder(s);
            return SaveOutcome{r.ok, r.message};
        },
        {"zamz", "zamzy"});
    EXPECT_EQ(Count("zamzy", "IDf = 'Z.1' AND Anul <> 'T'"), 0);
    EXPECT_EQ(Count("zamzy", "ID = 'L.B' AND Anul = 'T'"), 1);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("zamz") + " WHERE ID = 'Z.1'").toDouble(), 0);
    // A new order still needs a line.
    TSupplierOrderSave fresh;
    fresh.header.ID = "Z.2";
    fresh.header.Alias = "DOST";
    // The alias is filled in, so it is the lack of lines that is reported, and no header may be
    // left behind.
    EXPECT_EQ(SaveSupplierOrder(fresh).message, "Nie zapisano jeszcze pozycji");
    EXPECT_EQ(Count("zamz", "ID = 'Z.2'"), 0);
}

// The stamp covers the whole order, not single lines: the two stations change different lines, and
// the second is still refused instead of being merged.
TEST_P(SupplierOrders, OfTwoStationsSavingOneOrderTheSecondIsRefused) {
    SavedOrder("Z.1", {L("L.A", "A", 1), L("L.B", "B", 1)});
    // Both requests are read before either save, so they hold the same stamp.
    TSupplierOrderSave first = Reread("Z.1"), second = Reread("Z.1");
    first.lines[0].il = 2;
    second.lines.removeAt(1);
    second.lines << L("L.C", "C", 9);
    ASSERT_TRUE(SaveSupplierOrder(first));
    // Taken between the two saves, to show that the refused one writes nothing, not even the L.C
    // it wanted to add.
    const QStringList afterFirst = TableSnapshot({"zamz", "zamzy"});
    const TSupplierOrderResult refused = SaveSupplierOrder(second);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message, StaleSupplierOrderText);
    EXPECT_EQ(TableSnapshot({"zamz", "zamzy"}), afterFirst);
    // The station that saved goes on with the stamp its save answered; the other reads again.
    TSupplierOrderSave again = Reread("Z.1");
    again.lines.removeAt(1);
    const TSupplierOrderResult ok = SaveSupplierOrder(again);
    ASSERT_TRUE(ok) << S(ok.message);
    first.lines[0].il = 3;
    first.stamp = QString();  // a stamp older than that save
    EXPECT_EQ(SaveSupplierOrder(first).message, StaleSupplierOrderText);
    // Still the 2 from the first save; the refused request asked for 3.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT il FROM " + Tab("zamzy") + " WHERE ID = 'L.A'").toDouble(), 2);

    // The list's state change and a deletion meanwhile count as changes too: a deleted order is
    // not written again.
    TSupplierOrderSave late = Reread("Z.1");
    ASSERT_TRUE(SetSupplierOrderState("Z.1", "2"));
    EXPECT_EQ(SaveSupplierOrder(late).message, StaleSupplierOrderText);
    // Read again after the state change, so that the next refusal can come from the deletion
    // alone.
    late = Reread("Z.1");
    ASSERT_TRUE(DeleteSupplierOrder("Z.1"));
    EXPECT_EQ(SaveSupplierOrder(late).message, StaleSupplierOrderText);
    // The sum is 0 just when both counts are, so neither the header nor a line has come back.
    EXPECT_EQ(Count("zamz", "ID = 'Z.1'") + Count("zamzy", "IDf = 'Z.1'"), 0);
}

// The order's lines read with a failure at every step of their rows, by its save (the stored
// lines the editor's are set against), by the read of its state (the stamp) and by its read
// for a copy: the save fails and changes nothing, the stamp and the read answer nothing, the
// copy is not made, or each is done with every line, never with the lines read before the
// failure as if they were all (a save that leaves a removed line live, a copy short of lines).
TEST_P(SupplierOrders, ReadsOfTheLinesFailingPastTheirFirstRowsChangeNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    SavedOrder("Z.1", {L("L.A", "A", 1), L("L.B", "B", 2), L("L.C", "C", 3), L("L.D", "D", 4)});
    // The stamp of the complete order, against which the stamp case compares each answer.
    const QString lastSaved = Reread("Z.1").stamp;
    TSupplierOrderSave removed = Reread("Z.1");
    // Takes off L.D, so a complete save leaves three live lines; a save that missed the stored L.D
    // would leave four.
    removed.lines.removeLast();
    QString cloneId;
    // run answers whether the operation reported success, and doneInFull then checks that it
    // covered all the lines.
    struct Case {
        const char* name;
        const char* read;  // the text of the statement interrupted (its values as :0, :1 …)
        std::function<bool()> run;
        std::function<void()> doneInFull;
    };
    // The order of the cases matters. The save comes last because it cuts Z.1 to three lines,
    // while the stamp case needs the order unchanged and the copy expects four lines.
    const std::vector<Case> cases = {
        {"the order's stamp", "zamzy WHERE IDf = :0",
         [&] {
             // Answering no stamp is a correct failure; a stamp that differs from lastSaved would
             // mean it was built from part of the lines.
             const auto stamp = SupplierOrderStamp("Z.1");
             if (stamp) {
                 EXPECT_EQ(*stamp, lastSaved);
             }
             return stamp.has_value();
         },
         [] {}},
        {"the order cloned", "Anul <> 'T' ORDER BY Poz, ID",
         [&] {
             const TSupplierOrderResult r = CloneSupplierOrder("Z.1");
             // Kept outside the lambda so that doneInFull can count the lines of this very copy.
             cloneId = r.header.ID;
             return r.ok;
         },
         [&] { EXPECT_EQ(Count("zamzy", "IDf = ?", {cloneId}), 4); }},
        {"the save with the last line removed", "zamzy WHERE IDf = :0 AND Anul <> 'T'",
         [&] { return SaveSupplierOrder(removed).ok; },
         [this] { EXPECT_EQ(Count("zamzy", "IDf = 'Z.1' AND Anul <> 'T'"), 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = 1;
        // Each round interrupts the read one step later, until a round runs through without being
        // interrupted. The limit of 3000 keeps the test from running on if that does not happen.
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            const QStringList before = TableSnapshot({"zamz", "zamzy"});
            bool ok = false;
            {
                // The interruption lasts just for this block, so the snapshot and the counts below
                // are read undisturbed.
                TReadInterruption interruption(c.read, n);
                ok = c.run();
                reachedEnd = !interruption.Hit();
            }
            if (ok)
                c.doneInFull();
            else
                EXPECT_EQ(TableSnapshot({"zamz", "zamzy"}), before);
            if (!ok && reachedEnd) ADD_FAILURE() << "failed with every row read";
            // Usually an interrupted run fails and an uninterrupted one succeeds, so both flags
            // agree. An interrupted run that succeeds has done its work, checked above, and the
            // loop must stop: after such a save the request holds an old stamp and would be
            // refused in the next round.
            if (ok != reachedEnd) break;
        }
        // Guards against a test that proves nothing. If c.read matched no statement, the first
        // round would end uninterrupted with n at 2 and this check would fail.
        EXPECT_GT(n, 20) << "the lines' read is interrupted past its first rows";
    }
}

// Opens the supplier order editor on a new order over three cards: A in warehouse 2, Z in
// warehouse 1 without VAT, and the service U. Tests drive the form's own fields and methods and
// then look at its Lines or at the tables.
class SupplierOrderEditor : public SupplierOrders {
  public:
    void SetUp() override {
        SupplierOrders::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterOrdersScreens();
        AddCard("A", "2");
        AddCard("Z", "1");
        AddCard("U", "1", "U");
        // AddCard leaves these columns unset; Cz is the price from which the editor works out its
        // proposal.
        ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Cz = 100, Wal = 'PLN', Kat = 'K-A', Gr = 'G1'"));
        ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET NVat = 'zw', Vat = 0 WHERE Kod = 'Z'"));
        // The form is not owned here; DestroyForms in the base TearDown destroys it, so ed must
        // not be deleted.
        ed = EnsureForm<TFZamzAdd>();
        // The mode and the kind are set before show, as the form opens its order from them;
        // processEvents then lets the opening finish.
        ed->OpenMode = "N";
        ed->OrderKind = "ZAZ";
        ed->show();
        QApplication::processEvents();
    }
    // Finds the card by ID, because its row depends on the filters and the sorting. The assertions
    // leave just this helper, so a failed pick does not end the calling test.
    void Pick(const QString& cardId) {
        const int row = ed->Goods->RowOfId(cardId);
        ASSERT_GE(row, 0) << S(cardId);
        ed->OpenLinePanel(row);
        ASSERT_TRUE(ed->Pan->isVisible());
    }
    TFZamzAdd* ed = nullptr;
};

TEST_P(SupplierOrderEditor, ACardProposesItsPriceOnTheChosenBasisAndKeepsItsVatLabel) {
    struct Case {
        int kind;  // 0 netto, 1 brutto
        const char *card, *currency, *rate, *price, *label;
        double cn, cb;
        const char* mag;
    };
    // The basis decides which side is exact. Net 100 at 4.3 is 23.26, and its gross is 28.61;
    // gross 123 at 4.3 is 28.60, and its net is 23.25, a cent away from the row before.
    const Case cases[] = {
        {0, "T.A.2", "PLN", "1", "100,00", "23%", 100.00, 123.00, "2"},
        {1, "T.A.2", "PLN", "1", "123,00", "23%", 100.00, 123.00, "2"},
        {0, "T.Z.1", "PLN", "1", "100,00", "zw", 100.00, 100.00, "1"},
        {0, "T.A.2", "EUR", "4,3000", "23,26", "23%", 23.26, 28.61, "2"},
        {1, "T.A.2", "EUR", "4,3000", "28,60", "23%", 23.25, 28.60, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.card << " " << c.kind << " " << c.currency);
        // Emptied in each round so that the line just saved is at index 0.
        ed->Lines.clear();
        ed->CBnb->setCurrentIndex(c.kind);
        // A combo box that is not editable ignores setCurrentText for a text it does not list, so
        // the currency is added first.
        if (ed->CBwal->findText(c.currency) < 0) ed->CBwal->addItem(c.currency);
        ed->CBwal->setCurrentText(c.currency);
        // Basis, currency and rate must be in place before Pick, because the price is proposed
        // when the line panel opens.
        ed->Ekurs->setText(c.rate);
        Pick(c.card);
        EXPECT_EQ(ed->Ecena->text(), c.price);
        EXPECT_EQ(ed->CBsv->currentText(), c.label);
        ASSERT_TRUE(ed->SaveLine()) << S(TestUi().LastNotice()) << S(TestUi().LastHint());
        ASSERT_EQ(ed->Lines.size(), 1);
        const TSupplierOrderLine& l = ed->Lines[0];
        EXPECT_EQ(l.NVat, c.label);
        EXPECT_DOUBLE_EQ(l.CN, c.cn);
        EXPECT_DOUBLE_EQ(l.CB, c.cb);
        EXPECT_EQ(l.Mag, c.mag);
        EXPECT_EQ(l.Wal, c.currency);
        EXPECT_FALSE(ed->Pan->isVisible());
    }
}

TEST_P(SupplierOrderEditor, ALineIsChangedInItsRowAndTheSavedOrderFollows) {
    Pick("T.A.2");
    ASSERT_TRUE(ed->SaveLine());
    Pick("T.Z.1");
    ASSERT_TRUE(ed->SaveLine());
    const QString firstId = ed->Lines[0].ID;
    ed->ChangeLine(0);
    EXPECT_EQ(ed->LineMode, "E");
    EXPECT_EQ(ed->Ekod->text(), "A");
    ed->Eil->setText("2,5");
    ASSERT_TRUE(ed->SaveLine());
    ASSERT_EQ(ed->Lines.size(), 2);
    // The same ID and a count of two show that the line was replaced in its row and not added
    // again.
    EXPECT_EQ(ed->Lines[0].ID, firstId);
    EXPECT_DOUBLE_EQ(ed->Lines[0].il, 2.5);
    EXPECT_EQ(ed->SGl->rowCount(), 2);
    ed->Ealias->setText("DOST");
    ASSERT_TRUE(ed->Save(false)) << S(TestUi().LastNotice());
    const QString id = ed->OrderId;
    ed->hide();

    // Edited: a change and the removal of every line are written at once.
    ed->OpenMode = "E";
    ed->OrderId = id;
    ed->show();
    QApplication::processEvents();
    ASSERT_EQ(ed->Lines.size(), 2);
    ed->ChangeLine(1);
    ed->Eil->setText("7");
    // For a stored order SaveLine writes to the database itself; the new quantity is read back
    // below without a call to Save.
    ASSERT_TRUE(ed->SaveLine());
    EXPECT_DOUBLE_EQ(QueryValue("SELECT il FROM " + Tab("zamzy") + " WHERE IDf = ? AND Kod = 'Z'", {id}).toDouble(), 7);
    for (int i = 0; i < 2; ++i) {
        // Row 0 both times, since the remaining line moves up after the first removal. Each
        // removal asks for confirmation, so each needs its own prepared answer.
        ed->SGl->setCurrentCell(0, 0);
        TestUi().Answer({mrYes});
        ed->DeleteLine();
    }
    // These lines were not exchanged, so their rows are gone and not merely cancelled.
    EXPECT_EQ(Count("zamzy", "IDf = ?", {id}), 0);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("zamz") + " WHERE ID = ?", {id}).toDouble(), 0);
    EXPECT_TRUE(TestUi().LastNotice().isEmpty()) << S(TestUi().LastNotice());
}

TEST_P(SupplierOrderEditor, AnItemOutsideTheCardFileCanBeWrittenToIt) {
    ed->OpenEmptyPanel();
    EXPECT_TRUE(ed->Ekod->text().isEmpty());
    ed->Ekod->setText("NOWY");
    ed->Enazw->setText("Nowy towar");
    ed->Eil->setText("3");
    ed->Ecena->setText("10");
    ed->CBsv->setCurrentText("23%");
    // This box makes SaveLine write the typed item to the goods cards as well as to the order.
    ed->CBzapk->setChecked(true);
    ASSERT_TRUE(ed->SaveLine()) << S(TestUi().LastNotice());
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE Kod = 'NOWY'"));
    ASSERT_FALSE(ds.Eof());
    EXPECT_DOUBLE_EQ(ds.Float("Cz"), 10);
    // The card gets both prices from the one typed: 10 net with 23% VAT is 12.30 gross.
    EXPECT_DOUBLE_EQ(ds.Float("CzB"), 12.3);
    EXPECT_EQ(ds.Str("NVat"), "23%");
    EXPECT_EQ(ds.Float("smin"), -1);
    // Once more: the card exists, nothing is added.
    ed->OpenEmptyPanel();
    ed->Ekod->setText("NOWY");
    ed->Eil->setText("1");
    ed->CBzapk->setChecked(true);
    ASSERT_TRUE(ed->SaveLine());
    EXPECT_EQ(Count("towary", "Kod = 'NOWY'"), 1);
    // The code already used is accepted as a second line of the order; just the card is not added
    // again.
    EXPECT_EQ(ed->Lines.size(), 2);
}

TEST_P(SupplierOrderEditor, GoodsFiltersSearchSupplierRateAndRemarks) {
    // Goods only by default; all with services; by group; the name narrows, a code moves.
    EXPECT_EQ(ed->Goods->rowCount(), 2);
    ed->CBTU->setCurrentIndex(1);
    ed->FilterGoods();
    EXPECT_EQ(ed->Goods->rowCount(), 3);
    // Puts Z in a group of its own with a stock of 5 below its minimum of 10, so that the group,
    // minimum and stock filters below each single out this card.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Gr = 'G2', Stan = 5, smin = 10 WHERE Kod = 'Z'"));
    ed->CBgt->addItem("G2");
    ed->CBgt->setCurrentText("G2");
    ed->FilterGoods();
    EXPECT_EQ(ed->Goods->rowCount(), 1);
    ed->CBgt->setCurrentIndex(0);
    // Ticking this box filters the list at once, while the other filters here take effect through
    // FilterGoods.
    ed->CBmin->setChecked(true);
    EXPECT_EQ(ed->Goods->rowCount(), 1);
    ed->CBmin->setChecked(false);
    ed->Es->setText("50");
    ed->FilterGoods();
    EXPECT_EQ(ed->Goods->rowCount(), 1);  // only Z has less than 50 in stock
    // Above the stock of each card, so the stock limit no longer hides anything.
    ed->Es->setText("99999");
    ed->CBidx->setCurrentIndex(1);
    // The search by name ignores case and matches inside the text: "wAr z" finds "Towar Z".
    ed->Eszt->setText("wAr z");
    ed->SearchGoods();
    ASSERT_EQ(ed->Goods->rowCount(), 1);
    EXPECT_EQ(ed->Goods->Id(0), "T.Z.1");
    ed->Eszt->clear();
    ed->CBidx->setCurrentIndex(0);
    ed->FilterGoods();
    ed->Eszt->setText("z");
    ed->SearchGoods();
    // Searching by code keeps all three rows and moves the current row to the match, unlike the
    // search by name.
    EXPECT_EQ(ed->Goods->rowCount(), 3);
    EXPECT_EQ(ed->Goods->Id(ed->DBGt->currentIndex().row()), "T.Z.1");

    // The alias typed brings the supplier's address data.
    ed->Ealias->setText("DOST");
    ed->LoadSupplier();
    EXPECT_EQ(ed->SupplierId, "K.D");
    EXPECT_EQ(ed->Email->text(), "dost@example.com");

    // 1/x; the rates window and the texts through their shared screens.
    ed->Ekurs->setText("4,0000");
    ed->InvertRate();
    // The inverse of 4 is 0.25, shown with four decimals.
    EXPECT_EQ(ed->Ekurs->text(), FormatGrouped4(0.25));
    ed->Mnotk->setPlainText("Dostawa rano");
    ed->Lcz->Click("WU");
    EXPECT_EQ(Count("defs", "Pole = 'TEKST.ZDUW' AND Nazw4 = 'Dostawa rano'"), 1);
}

TEST_P(SupplierOrderEditor, ANewOrdersNumberFollowsItsPeriodAndATypedNumber) {
    const QDate jan31(2026, 1, 31);
    ed->DTwy->setDate(jan31);
    EXPECT_EQ(ed->Enr->text(), "1");
    const QString january = ed->LNrR->text();
    ed->Enr->setText("57");
    // setText does not emit textEdited, which Qt keeps for typing by the user, so the signal is
    // sent by hand to make the form treat 57 as typed.
    emit ed->Enr->textEdited("57");
    EXPECT_NE(ed->LNrR->text(), january);
    EXPECT_TRUE(ed->LNrR->text().contains("57")) << S(ed->LNrR->text());
    ed->DTwy->setDate(QDate(2026, 1, 5));  // the same month: the typed number stays
    EXPECT_EQ(ed->Enr->text(), "57");
    // Saved with the typed number; the next order continues from it, and a date in another
    // month proposes that month's number.
    Pick("T.A.2");
    ASSERT_TRUE(ed->SaveLine());
    ed->Ealias->setText("DOST");
    ASSERT_TRUE(ed->Save(false)) << S(TestUi().LastNotice());
    EXPECT_EQ(QueryValue("SELECT Nr FROM " + Tab("zamz") + " WHERE ID = ?", {ed->OrderId}).toInt(), 57);
    ed->hide();
    ed->OpenMode = "N";
    ed->show();
    QApplication::processEvents();
    ed->DTwy->setDate(jan31);
    // The next number after the stored 57 in the same month.
    EXPECT_EQ(ed->Enr->text(), "58");
    ed->DTwy->setDate(QDate(2026, 2, 1));
    // The expected number is asked from the generator instead of being written as a literal. The
    // register shown in the combo box carries a suffix, which has to come off before the call.
    const DocumentNumber february = Fkontrol->NextDocumentNumber(
        "zamz", ed->CBrej->currentText().remove(DocumentNumberSuffix), QDate(2026, 2, 1), "ZZ");
    EXPECT_EQ(ed->Enr->text(), QString::number(february.Nr));
    EXPECT_EQ(ed->LNrR->text(), february.NrR);
}

// Each fixture class needs an instantiation of its own, even a derived one. The card price tests
// are plain tests and run once, without an engine.
INSTANTIATE_TEST_SUITE_P(Engines, SupplierOrders, AllEngines(), EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, SupplierOrderEditor, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
