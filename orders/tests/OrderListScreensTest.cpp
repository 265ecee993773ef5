// The lists and the chooser offscreen: the period and state of the list, the questions and
// notices of the conversions, several orders sent to one invoice, the chooser's answer, and the
// supplier order assembled from chosen orders and saved with its sources marked.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/tests/ListReloads.h"
#include "orders/OrderListOps.h"
#include "orders/OrderLists.h"
#include "orders/Register.h"
#include "orders/SupplierLists.h"
#include "orders/TFZamzAdd.h"
#include "orders/TFwybOZ.h"
#include "orders/tests/OrdersFixture.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "printing/builders/SupplierOrderPrints.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"

namespace trovela::test {
namespace {

QStringList ComboItems(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Every row of the list's model, read to its end.
QStringList ListedIds(TSqlRowModel& model) {
    while (model.canFetchMore({})) model.fetchMore({});
    QStringList ids;
    for (int r = 0; r < model.rowCount(); ++r) ids << model.Id(r);
    return ids;
}

class OrderListScreens : public OrdersTest {
  protected:
    void SetUp() override {
        OrdersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"zamz", "zamzy", "dok", "dziennik"});
        RegisterOrdersScreens();
        CurrentUserAlias = "ADM";
    }
    // "Zamówienia asortymentowo" shown on two orders of the card A, both ticked (the first
    // order's header given back); null when the list is not as made.
    TFzamsT* OrdersByItemOfTwoTicked(TOrderHeader* first = nullptr) {
        AddCard("A");
        const TOrderHeader a = Saved("ZS.1", "ALFA", "A");
        if (first) *first = a;
        Saved("ZS.2", "BETA", "A");
        auto* t = EnsureForm<TFzamsT>();
        t->show();
        QApplication::processEvents();
        EXPECT_EQ(t->SG->rowCount(), 2);
        if (t->SG->rowCount() != 2) return nullptr;
        t->SG->item(0, 0)->setCheckState(Qt::Checked);
        t->SG->item(1, 0)->setCheckState(Qt::Checked);
        return t;
    }
    TOrderHeader Saved(const QString& id, const QString& alias, const QString& kod = "A") {
        TOrderHeader h = Draft(OrderKind::Order, id);
        h.Alias = alias;
        EXPECT_TRUE(WriteOrderHeader(h, true, PaidChange::Keep));
        TOrderLine l = Line(id, kod, 2, 10);
        EXPECT_TRUE(WriteOrderLine(OrderKind::Order, l)) << S(LastExecError);
        const TOrderSaveResult r = Save(OrderKind::Order, h);
        EXPECT_TRUE(r) << S(r.message);
        return r.header;
    }
};

TEST_P(OrderListScreens, ListShowsThePeriodAndStateAndAsksBeforeConverting) {
    const TOrderHeader a = Saved("ZS.1", "ALFA");
    Saved("ZS.2", "BETA");
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET DWy = '20000101' WHERE ID = 'ZS.2'"));
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Wart = 100 WHERE ID = 'ZS.1'"));
    auto* list = EnsureForm<TFzams>();
    list->CBok->setCurrentIndex(5);  // this year: the old order is not listed
    list->show();
    QApplication::processEvents();
    ASSERT_EQ(list->Model->rowCount(), 1);
    EXPECT_EQ(list->CurrentId(), "ZS.1");
    list->TabC->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(list->Model->rowCount(), 0);
    list->TabC->setCurrentIndex(0);
    list->SelectId("ZS.1");

    // Advance invoices: no percent, too large an amount (the question, answered No).
    list->Epr->setText("0");
    list->IssueAdvanceInvoice("P");
    EXPECT_EQ(TestUi().LastNotice(), "Nie podano procentu zaliczki");
    list->Ewa->setText("100,01");
    TestUi().Answer({mrNo});
    list->IssueAdvanceInvoice("K");
    EXPECT_EQ(TestUi().questions.last(), "Podano za dużą wartość zaliczki, czy napewno wystawić ?");

    // A closed order asks before the options dialog; No stops there.
    ASSERT_TRUE(SetOrderDocumentState("ZS.1", 3));
    list->TabC->setCurrentIndex(3);
    QApplication::processEvents();
    list->SelectId("ZS.1");
    TestUi().Answer({mrNo});
    list->IssueSalesDocument();
    EXPECT_EQ(TestUi().questions.last(), "To zamówienie jest już zamknięte. Czy wystawić fakturę ?");
    EXPECT_FALSE(TestUi().modalsShown.contains("TFwybWysFa"));

    // Without the right the state does not change.
    RightS3 = "N";
    list->SetState(1);
    EXPECT_EQ(QueryValue("SELECT Stan FROM " + Tab("zams") + " WHERE ID = 'ZS.1'").toInt(), 3);
    list->hide();
    Q_UNUSED(a);
}

TEST_P(OrderListScreens, OfferBecomesAnOrderThroughTheOrderEditor) {
    TOrderHeader o = Draft(OrderKind::Offer, "OF.1");
    ASSERT_TRUE(Save(OrderKind::Offer, o));
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Zam = 'ZAS/1' WHERE ID = 'OF.1'"));
    QString mode, source;
    TestUi().modalHandlers["TFzamsAdd"] = [&](QDialog* d) {
        mode = Field(d, "OpenMode").toString();
        source = Field(d, "SourceID").toString();
        return int(QDialog::Accepted);
    };
    auto* list = EnsureForm<TFOferty>();
    list->show();
    QApplication::processEvents();
    ASSERT_EQ(list->CurrentId(), "OF.1");
    TestUi().Answer({mrYes, mrYes});
    list->MakeOrder();
    EXPECT_EQ(TestUi().questions,
              QStringList({"Z oferty wystawiono już zamówienie, wystawić ponownie ?",
                           "Wystawić zamówienie z oferty " + o.NrR + " ?"}));
    EXPECT_EQ(mode + " " + source, "OF OF.1");
    EXPECT_EQ(TestUi().LastNotice(), "Ofercie zmieniono status na ZREALIZOWANA");
    list->hide();
}

// A goods issue's lines below the chooser: its own lines and those naming it, each once, in
// their order, without the lines taken out of it or another document's.
TEST_P(OrderListScreens, ChooserShowsAGoodsIssuesLiveLines) {
    ASSERT_EQ(InsertRow("dok", {{"ID", "WZ.1"}, {"Typ", "WZ"}, {"NrR", "WZ/1"}, {"Alias", "ALFA"},
                                {"NB", "N"}, {"Anul", "N"}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    struct Line {
        const char *id, *idwz, *idpz, *kod, *anul;
    };
    for (const Line& l : {Line{"L.1", "WZ.1", "", "A", "N"}, Line{"L.2", "", "WZ.1", "B", "N"},
                          Line{"L.3", "WZ.1", "WZ.1", "C", "N"}, Line{"L.4", "WZ.1", "", "D", "T"},
                          Line{"L.5", "WZ.2", "", "E", "N"}})
        ASSERT_EQ(InsertRow("spec", {{"ID", l.id}, {"IDwz", l.idwz}, {"IDpz", l.idpz}, {"Kod", l.kod},
                                     {"il", 1.0}, {"CN", 2.0}, {"Anul", l.anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    auto* ch = EnsureForm<TFwybOZ>();
    ch->DocKind = "wz";
    ch->ClientAlias.clear();
    ch->show();
    QApplication::processEvents();
    ASSERT_EQ(ch->SG->rowCount(), 1);
    QStringList codes;
    for (int r = 0; r < ch->SGp->rowCount(); ++r) codes << ch->SGp->item(r, 0)->text();
    EXPECT_EQ(S(codes.join(",")), "A,B,C");
    ch->hide();
}

TEST_P(OrderListScreens, ChooserAnswersTheTickedRowsAndFeedsOneSupplierOrder) {
    const TOrderHeader a = Saved("ZS.1", "ALFA", "A");
    const TOrderHeader b = Saved("ZS.2", "ALFA", "A");
    Saved("ZS.3", "BETA", "B");
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K.D"}, {"Alias", "DOST"}, {"Nazw", "Dostawca"},
                                    {"Anul", "N"}, {"Wers", 0}}),
              1);
    auto* ch = EnsureForm<TFwybOZ>();
    ch->DocKind = "z";
    ch->ClientAlias = "AL";
    ch->show();
    QApplication::processEvents();
    ASSERT_EQ(ch->SG->rowCount(), 2);  // the client filter by the alias's beginning
    ch->SetTicked(0, true);
    ch->SetTicked(1, true);
    ch->Choose(true);
    EXPECT_EQ(ch->result(), QDialog::Accepted);
    EXPECT_EQ(SplitIdList(ch->SelectedIDs), QStringList({"ZS.2", "ZS.1"}));  // the last ticked first
    EXPECT_EQ(ch->SelectedAlias, "ALFA");
    ch->hide();

    // Nothing ticked: the button refuses, F12 closes with an empty answer.
    ch->show();
    QApplication::processEvents();
    ch->Choose(true);
    EXPECT_EQ(TestUi().LastNotice(), "Nie wybrano dokumentów");
    ch->hide();

    auto* ed = EnsureForm<TFZamzAdd>();
    ed->OpenMode = "ZAMS";
    ed->OrderKind = "ZAZ";
    ed->SourceIDList = JoinIdList({"ZS.2", "ZS.1"});
    ed->show();
    QApplication::processEvents();
    ASSERT_EQ(ed->Lines.size(), 1);
    EXPECT_DOUBLE_EQ(ed->Lines[0].il, 4);
    EXPECT_EQ(ed->EdoZam->text(), a.NrR);
    // The final save needs the supplier, then marks both sources and closes.
    EXPECT_FALSE(ed->Save(true));
    EXPECT_EQ(TestUi().LastHint(), "Nie wybrano dostawcy");
    EXPECT_EQ(Count("zamz", "1 = 1"), 0);
    ed->Ealias->setText("DOST");
    ASSERT_TRUE(ed->Save(true)) << S(TestUi().LastNotice());
    EXPECT_EQ(Count("zamzy", "IDf = ?", {ed->OrderId}), 1);
    EXPECT_EQ(Count("zams", "Stan = 3 AND ID IN ('ZS.1', 'ZS.2')"), 2);
    EXPECT_EQ(Count("zams", "Stan = 1 AND ID = 'ZS.3'"), 1);
    Q_UNUSED(b);
}

TEST_P(OrderListScreens, SeveralOrdersGoToOneInvoice) {
    Saved("ZS.1", "ALFA");
    Saved("ZS.2", "ALFA");
    RegisterForm("TFfaktAddL", [] {
        auto* d = new QDialog;
        d->setObjectName("TFfaktAddL");
        return d;
    });
    TestUi().modalHandlers["TFwybWysFa"] = [](QDialog* w) {
        SetField(w, "ChosenKind", "VAT");
        return int(QDialog::Accepted);
    };
    // The stand-in editor has no fields: what reaches it is checked through the factory call.
    bool opened = false;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        opened = true;
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(IssueSalesDocumentFromSources("ZAMS", {"ZS.1", "ZS.2"}));
    EXPECT_TRUE(opened);
    // An advance chosen in the options dialog is refused there.
    opened = false;
    TestUi().modalHandlers["TFwybWysFa"] = [](QDialog* w) {
        SetField(w, "ChosenKind", "VZA");
        return int(QDialog::Accepted);
    };
    EXPECT_FALSE(IssueSalesDocumentFromSources("ZAMS", {"ZS.1", "ZS.2"}));
    EXPECT_FALSE(opened);
    EXPECT_EQ(TestUi().LastNotice(),
              "Aby wystawić Fakturę zaliczkową należy skorzystać z funkcji Faktura zaliczkowa "
              "znajdującej się poniżej");
    UnregisterForm("TFfaktAddL");
}

TEST_P(OrderListScreens, OrdersByItemAddUpTheTickedOrdersAgainstStock) {
    TOrderHeader a;
    auto* t = OrdersByItemOfTwoTicked(&a);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->SGf->rowCount(), 1);
    EXPECT_EQ(t->SGf->item(0, 1)->text(), "A");
    EXPECT_EQ(t->SGf->item(0, 3)->text(), FormatAmount(4));
    EXPECT_EQ(t->SGf->item(0, 4)->text(), a.NrR);
    EXPECT_EQ(t->SGf->item(0, 5)->text().count('\n'), 1);
    t->CBsm->setChecked(true);
    t->SumLines();
    EXPECT_EQ(t->SGf->item(0, 6)->text(), "100");  // the card's stock
    EXPECT_EQ(t->SGf->item(0, 7)->text(), FormatQuantity(-96));
    t->CBsum->setChecked(false);
    t->SumLines();
    EXPECT_EQ(t->SGf->rowCount(), 2);
    t->hide();
}

// The ticked orders' lines, and the stock of their goods, read with a failure at every step of
// their rows: the sums are shown whole (4 of A against a stock of 100), or none with the failure
// told, never the sums of the rows read before the failure (what the export writes to its file).
TEST_P(OrderListScreens, OrdersByItemReadFailingPastTheirFirstRowsShowNoSums) {
    auto* t = OrdersByItemOfTwoTicked();
    ASSERT_TRUE(t);
    t->CBsm->setChecked(true);
    for (const char* read : {"SELECT IDf, Kod, Nazw, il FROM", "SUM(Stan) AS il"}) {
        SCOPED_TRACE(read);
        int n = 1;
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            TestUi().Reset();
            {
                TReadInterruption interruption(read, n);
                t->SumLines();
                reachedEnd = !interruption.Hit();
            }
            if (!reachedEnd) {
                EXPECT_EQ(t->SGf->rowCount(), 0);
                EXPECT_FALSE(TestUi().LastNotice().isEmpty());
                continue;
            }
            ASSERT_EQ(t->SGf->rowCount(), 1);
            EXPECT_EQ(t->SGf->item(0, 3)->text(), FormatAmount(4));
            EXPECT_EQ(t->SGf->item(0, 6)->text(), "100");
        }
        EXPECT_GT(n, 10) << "the read is interrupted past its first rows";
    }
    t->hide();
}

// The details beside the list follow the current row: its note, an order without one, and
// nothing once the list is empty.
TEST_P(OrderListScreens, DetailsShowTheCurrentOrdersNote) {
    Saved("ZS.1", "ALFA");
    Saved("ZS.2", "BETA");
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Notk = ? WHERE ID = 'ZS.1'",
                        {"Pilne\nzadzwonić <przed>"}));
    auto* list = EnsureForm<TFzams>();
    list->show();
    QApplication::processEvents();
    const QString noted = "<b> Notatka</b><br>Pilne<br>zadzwonić &lt;przed&gt;";
    const QString plain = "<b> Notatka</b><br>";
    for (const auto& [id, text] : {std::pair{"ZS.1", noted}, std::pair{"ZS.2", plain},
                                   std::pair{"ZS.1", noted}, std::pair{"ZS.1", noted}}) {
        ASSERT_TRUE(list->SelectId(id));
        EXPECT_EQ(S(list->HLB->text()), S(text)) << id;
    }
    list->TabC->setCurrentIndex(2);  // refused: none
    QApplication::processEvents();
    ASSERT_EQ(list->Model->rowCount(), 0);
    EXPECT_EQ(S(list->HLB->text()), "");
}

// The list's reloads replace its rows in place and show the current order's note and lines once,
// after its row is set: the user sees what a list reset at each reload shows, at each state's
// tab, each order, after another station changed the current order's note, added an order,
// refused the current one.
class OrderListReloads : public OrderListScreens {};

TEST_P(OrderListReloads, AReloadInPlaceShowsWhatAResetShows) {
    for (int i = 1; i <= 12; ++i) Saved(QString("ZS.%1").arg(i), i % 3 ? "ALFA" : "BETA", i % 2 ? "A" : "B");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Notk = ? WHERE ID = ?", {"Pilne", "ZS.4"}));
    TFzams kept, reset;
    reset.ReloadInPlace = false;
    int resets = 0;
    QObject::connect(kept.Model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (TFzams* w : {&kept, &reset}) w->show();
    QApplication::processEvents();
    const auto seen = [](TFzams& w) {
        QStringList ids, lines;
        for (int r = 0; r < w.Model->rowCount(); ++r) ids << w.Model->Id(r);
        for (int r = 0; r < w.DBGs->rowCount(); ++r)
            for (int c = 0; c < w.DBGs->columnCount(); ++c)
                lines << (w.DBGs->item(r, c) ? w.DBGs->item(r, c)->text() : QString());
        return S(QStringList{ids.join(' '), QString::number(w.CurrentRow()) + " " + w.CurrentId(),
                             w.SelectedIds().join(' '), w.HLB->text(), lines.join('|')}
                     .join('\n'));
    };
    const auto tab = [](int t) { return [t](TFzams& w) { w.TabC->setCurrentIndex(t); }; };
    test::ExpectReloadsAlike<TFzams>(kept, reset, seen, {
        {"the cursor down, a reload", {},
         [](TFzams& w) {
             w.SelectRow(3);
             w.Refresh();
         }},
        {"every order's tab", {}, tab(3)},
        {"another order", {},
         [](TFzams& w) {
             w.CBidx->setCurrentIndex((w.CBidx->currentIndex() + 1) % w.CBidx->count());
             emit w.CBidx->activated(w.CBidx->currentIndex());
         }},
        {"the note changed by another station",
         [] { ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Notk = ? WHERE ID = ?", {"Jutro", "ZS.4"})); },
         [](TFzams& w) {
             ASSERT_TRUE(w.SelectId("ZS.4"));
             w.Refresh();
         }},
        {"an order added", [this] { Saved("ZS.0", "ALFA"); }, [](TFzams& w) { w.Refresh(); }},
        {"the current order refused",
         [] { ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Stan = ? WHERE ID = ?", {4, "ZS.4"})); },
         [](TFzams& w) { w.Refresh(); }},
        {"the refused tab", {}, tab(2)},
        {"the tab in progress", {}, tab(0)},
    });
    if (HasFatalFailure()) return;
    EXPECT_EQ(resets, 0) << "no reload reset the grid";
}

// What a grid of lines shows: every cell's text and alignment, and the cell the user stands in.
std::string GridSeen(const QTableWidget* g) {
    QStringList cells;
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            const QTableWidgetItem* it = g->item(r, c);
            const bool right = it && it->textAlignment() == int(Qt::AlignRight | Qt::AlignVCenter);
            cells << (it ? it->text() : QString()) + (right && !it->text().isEmpty() ? ">" : "");
        }
    return S(QString::number(g->currentRow()) + "," + QString::number(g->currentColumn()) + "\n" +
             cells.join('|'));
}

// A move of a list's cursor, after what another station or the user did first, and the number of
// lines the grid then shows.
struct TLinesMove {
    const char* name;
    std::function<void()> station, move;
    int rows;
};

// Runs the moves and checks after each that the grids of lines show what they show when emptied
// and filled afresh by the window's `load`.
void ExpectLinesOfAFreshFill(const QList<TLinesMove>& moves, const QList<QTableWidget*>& grids,
                             const std::function<void()>& load) {
    for (const TLinesMove& m : moves) {
        SCOPED_TRACE(m.name);
        if (m.station) m.station();
        m.move();
        if (::testing::Test::HasFatalFailure()) return;
        QApplication::processEvents();
        EXPECT_EQ(grids.first()->rowCount(), m.rows);
        std::vector<std::string> seen;
        for (QTableWidget* g : grids) seen.push_back(GridSeen(g));
        for (QTableWidget* g : grids) g->setRowCount(0);
        load();
        for (int i = 0; i < grids.size(); ++i) EXPECT_EQ(seen[i], GridSeen(grids[i])) << i;
    }
}

// The lines below the list keep their rows at a move of its cursor and show what a grid filled
// afresh shows: an order with more lines, fewer, none, a line another station changed, added or
// removed, the invoices' tab, and a cell the user stands in.
TEST_P(OrderListReloads, TheLinesAtEveryMoveAreThoseOfAFreshFill) {
    Saved("ZS.1", "ALFA", "A");
    for (const char* kod : {"B", "C"}) {
        TOrderLine l = Line("ZS.1", kod, 3, 7.5);
        ASSERT_TRUE(WriteOrderLine(OrderKind::Order, l)) << S(LastExecError);
    }
    Saved("ZS.2", "BETA", "D");
    Saved("ZS.3", "ALFA", "E");
    ASSERT_TRUE(ExecSql("DELETE FROM " + Tab("zamsy") + " WHERE IDf = ?", {"ZS.3"}));
    Saved("ZS.4", "BETA", "F");
    TOrderLine g = Line("ZS.4", "G", 1, 99);
    ASSERT_TRUE(WriteOrderLine(OrderKind::Order, g)) << S(LastExecError);
    if (HasFatalFailure()) return;
    TFzams w;
    w.show();
    QApplication::processEvents();
    const auto to = [&w](const char* id) { return [&w, id] { ASSERT_TRUE(w.SelectId(id)); }; };
    ExpectLinesOfAFreshFill({
        {"three lines", {}, to("ZS.1"), 3},
        {"fewer", {}, to("ZS.2"), 1},
        {"none", {}, to("ZS.3"), 0},
        {"two from none", {}, to("ZS.4"), 2},
        {"more", {}, to("ZS.1"), 3},
        {"as many", {}, to("ZS.1"), 3},
        {"a line changed by another station",
         [] { ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamsy") + " SET il = ?, Nazw = ? WHERE IDf = ? AND Kod = ?",
                                  {12, "Nowa nazwa", "ZS.4", "G"})); },
         to("ZS.4"), 2},
        {"the same order read again", [] { ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamsy") + " SET JM = ? WHERE IDf = ? AND Kod = ?", {"kg", "ZS.4", "F"})); },
         [&w] { w.Refresh(); }, 2},
        {"a line removed by another station",
         [] { ASSERT_TRUE(ExecSql("DELETE FROM " + Tab("zamsy") + " WHERE IDf = ? AND Kod = ?", {"ZS.1", "A"})); },
         to("ZS.1"), 2},
        {"the user stands in the lines", [&w] { w.DBGs->setCurrentCell(1, 1); }, to("ZS.2"), 1},
        {"the invoices' tab", [&w] { w.PageC->setCurrentIndex(1); }, to("ZS.1"), 0},
        {"the lines' tab", [&w] { w.PageC->setCurrentIndex(0); }, to("ZS.4"), 2},
    }, {w.DBGs, w.LVf}, [&w] { w.LoadLines(); });
}

// The supplier orders' lines alike: more, fewer, none, a line another station changed.
TEST_P(OrderListReloads, TheSupplierOrdersLinesAtEveryMoveAreThoseOfAFreshFill) {
    const auto save = [](const char* id, const QStringList& kods) {
        TSupplierOrderSave s;
        s.header.ID = id;
        s.header.Rej = "ZAZ";
        s.header.Alias = "DOST";
        s.header.Dwy = QDate::currentDate().toString("yyyyMMdd");
        s.requireSupplier = false;
        for (const QString& kod : kods) {
            TSupplierOrderLine l;
            l.Kod = kod;
            l.Nazw = "Towar " + kod;
            l.JM = "szt";
            l.il = kod.size() + 1;
            l.CN = 10;
            l.CB = 12.3;
            l.NVat = "23%";
            s.lines << l;
        }
        const TSupplierOrderResult r = SaveSupplierOrder(s);
        EXPECT_TRUE(r) << S(r.message);
    };
    save("Z.1", {"A", "BB", "C"});
    save("Z.2", {"D"});
    save("Z.3", {"E"});
    ASSERT_TRUE(ExecSql("DELETE FROM " + Tab("zamzy") + " WHERE IDf = ?", {"Z.3"}));
    if (HasFatalFailure()) return;
    TFzamz w;
    w.show();
    QApplication::processEvents();
    const auto to = [&w](const char* id) { return [&w, id] { ASSERT_TRUE(w.SelectId(id)); }; };
    ExpectLinesOfAFreshFill({
        {"three lines", {}, to("Z.1"), 3},
        {"fewer", {}, to("Z.2"), 1},
        {"none", {}, to("Z.3"), 0},
        {"more", {}, to("Z.1"), 3},
        {"a line changed by another station",
         [] { ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamzy") + " SET il = ?, Nazw = ? WHERE IDf = ? AND Kod = ?",
                                  {12, "Nowa nazwa", "Z.1", "BB"})); },
         to("Z.2"), 1},
        {"and back", {}, to("Z.1"), 3},
    }, {w.DBGs}, [&w] { w.LoadLines(); });
    if (HasFatalFailure()) return;
    EXPECT_NE(GridSeen(w.DBGs).find("Nowa nazwa|12"), std::string::npos) << GridSeen(w.DBGs);
}

TEST_P(OrderListScreens, SupplierOrderPrintsItsLinesAndLeavesPricesOutWhenAsked) {
    TSupplierOrderSave s;
    s.header.ID = "Z.P";
    s.header.Rej = "ZZ";
    s.header.Alias = "DOST";
    s.header.Dwy = "20261201";
    s.header.DkursD = "ZAS/7/2026";
    s.requireSupplier = false;
    TSupplierOrderLine l;
    l.Kod = "A";
    l.Nazw = "Śruba M6";
    l.JM = "szt";
    l.il = 3;
    l.CN = 10;
    l.CB = 12.3;
    l.NVat = "23%";
    s.lines = {l};
    const TSupplierOrderResult r = SaveSupplierOrder(s);
    ASSERT_TRUE(r) << S(r.message);
    QTemporaryDir dir;
    auto pdf = [&](TFPreview& p) {
        const QString file = dir.filePath("z.pdf");
        EXPECT_TRUE(report::WritePdf(p.Prepared(), file));
        return PdfText(file);
    };
    TFPreview p;
    p.Firm = SampleFirm();
    p.FirmLoaded = true;
    ASSERT_TRUE(PrepareSupplierOrderPrint(p, "Z.P"));
    QString text = pdf(p);
    for (const QString& t : {QString("Zamówienie do dostawcy"), r.header.NrR, QString("Śruba M6"),
                             QString("36,90"), QString("Do zamówienia ZAS/7/2026")})
        EXPECT_TRUE(text.contains(t)) << S(t) << "\n" << S(text);
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamz") + " SET Defn = 'N', Ro = 'ZO'"));
    TFPreview q;
    q.Firm = SampleFirm();
    q.FirmLoaded = true;
    ASSERT_TRUE(PrepareSupplierOrderPrint(q, "Z.P"));
    text = pdf(q);
    EXPECT_TRUE(text.contains("Zapytanie ofertowe"));
    EXPECT_FALSE(text.contains("36,90"));
    EXPECT_FALSE(PrepareSupplierOrderPrint(q, "Z.none"));
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderListScreens, ::testing::Values(Engine::SQLite), EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, OrderListReloads, AllEngines(), EngineNamer());

// The search of both lists on every engine, over pages of two rows: it moves to the first row in
// the list's own order (several columns, descending ones, empty values) whose column begins with
// the text, ignoring case, and the list stays whole; the orders' client page lists the client's
// orders instead.
class OrderListSearch : public OrdersTest {};

TEST_P(OrderListSearch, MovesToTheFirstRowInTheListsOrderAndNeverNarrows) {
    RegisterOrdersScreens();
    const QString y = QString::number(QDate::currentDate().year());
    const QString y1 = QString::number(QDate::currentDate().year() - 1);
    struct R {
        const char *id, *ro, *rej;
        QString rok;
        int nr;
        QString dwy;
        const char *data, *alias, *os, *fak, *defn;
    };
    const R rows[] = {
        {"A1", "z", "ZAS", y, 1, y + "0105", nullptr, "ALFA", "Kowalski", nullptr, "W/2"},
        {"A2", "z", "ZAS", y, 2, y + "0105", "20300101", "beta", "Nowak", nullptr, nullptr},
        {"A3", "z", "ZAS", y, 10, y + "0301", "20300101", "Gamma", "kowal", nullptr, "w/1"},
        {"A4", "z", "ZAS", y1, 7, y1 + "1201", "20290505", "alfa", "Zięba", nullptr, "X/1"},
        {"A5", "z", "ABC", y, 3, y + "0210", nullptr, "Delta", "Kowalski", nullptr, "W/3"},
        {"A6", "z", "zas", y, 4, y + "0301", "20300102", "ALFA", "Nowak", nullptr, nullptr},
        {"O1", "o", "OF", y, 1, y + "0102", nullptr, "ALFA", "", "FV/2", nullptr},
        {"O2", "o", "OF", y, 2, y + "0102", nullptr, "beta", "", "fv/1", nullptr},
        {"O3", "o", "OF", y, 3, y + "0301", nullptr, "Alfa", "", nullptr, nullptr},
        {"O4", "o", "OG", y, 1, y + "0201", nullptr, "Zeta", "", "FV/3", nullptr},
        {"O5", "o", "OF", y, 4, y + "0401", nullptr, "alfa", "", "FA/1", nullptr},
        {"O6", "o", "OF", y, 5, y + "0102", nullptr, "Omega", "", nullptr, nullptr},
    };
    for (const R& r : rows) {
        Row row{{"ID", QString(r.id)}, {"Ro", QString(r.ro)}, {"Stan", 1}, {"Rej", QString(r.rej)},
                {"Rok", r.rok}, {"Nr", r.nr}, {"DWy", r.dwy}, {"Alias", QString(r.alias)},
                {"Os", QString(r.os)}, {"NrR", QString(r.rej) + "/" + QString::number(r.nr) + "/" + r.rok},
                {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}};
        if (r.data) row << std::pair{QString("Data"), QVariant(QString(r.data))};
        if (r.fak) row << std::pair{QString("Fak"), QVariant(QString(r.fak))};
        if (r.defn) row << std::pair{QString("Defn"), QVariant(QString(r.defn))};
        ASSERT_EQ(InsertRow("zams", row), 1) << S(LastExecError);
    }
    struct Case {
        bool offer;
        int idx;
        QString text;
        const char* field;  // nullptr: no row matches, the first one stays
    };
    const Case cases[] = {
        {false, 0, "zas/", "NrR"},   {false, 0, "ZAS/1", "NrR"}, {false, 0, "ABC", "NrR"},
        {false, 0, "Q", nullptr},    {false, 1, y + "03", "DWy"}, {false, 1, y1, "DWy"},
        {false, 2, "2030", "Data"},  {false, 2, "2029", "Data"}, {false, 4, "w/", "Defn"},
        {false, 4, "X", "Defn"},     {true, 0, "OF", "NrR"},      {true, 0, "og", "NrR"},
        {true, 1, y + "01", "DWy"},  {true, 2, "alfa", "Alias"},  {true, 2, "Z", "Alias"},
        {true, 3, "fv", "Fak"},      {true, 3, "FB", nullptr},
    };
    auto* orders = EnsureForm<TFzams>();
    auto* offers = EnsureForm<TFOferty>();
    for (TOrderListBase* l : {static_cast<TOrderListBase*>(orders), static_cast<TOrderListBase*>(offers)}) {
        l->Model->PageSize = 2;
        l->CBok->setCurrentIndex(6);
        emit l->CBok->activated(6);
        l->TabC->setCurrentIndex(3);
        l->show();
        QApplication::processEvents();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.text) + " in order " + std::to_string(c.idx) + (c.offer ? " of offers" : ""));
        TOrderListBase* l = c.offer ? static_cast<TOrderListBase*>(offers) : orders;
        l->Esz->clear();
        l->CBidx->setCurrentIndex(c.idx);
        l->Refresh();
        l->SelectRow(0);
        const QString first = l->CurrentId();
        l->Esz->setText(c.text);
        l->LocateSearchText();
        QStringList all;
        QString want;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, l->Model->Sql(), l->Model->Params())) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) {
            all << ds.Str("ID");
            if (c.field && want.isEmpty() && ds.Str(c.field).startsWith(c.text, Qt::CaseInsensitive))
                want = ds.Str("ID");
        }
        ASSERT_EQ(all.size(), 6) << "the list is never narrowed";
        if (!c.field) {
            EXPECT_EQ(S(l->CurrentId()), S(first));
            continue;
        }
        ASSERT_FALSE(want.isEmpty());
        ASSERT_EQ(S(l->CurrentId()), S(want));
        EXPECT_EQ(l->CurrentRow(), all.indexOf(want));
        while (l->Model->canFetchMore({})) l->Model->fetchMore({});
        ASSERT_EQ(l->Model->rowCount(), 6);
        for (int i = l->CurrentRow(); i < 6; ++i) EXPECT_EQ(S(l->Model->Id(i)), S(all[i])) << i;
    }
    // The orders' client page: the person or the firm from its start, the list narrowed to them.
    orders->Esz->clear();
    orders->CBidx->setCurrentIndex(3);
    orders->Refresh();
    orders->Esz->setText("kowal");
    orders->LocateSearchText();
    QStringList ids;
    TDataSet listed;
    ASSERT_TRUE(OpenQuery(listed, orders->Model->Sql(), orders->Model->Params()));
    for (; !listed.Eof(); listed.Next()) ids << listed.Str("ID");
    ids.sort();
    EXPECT_EQ(ids, QStringList({"A1", "A3", "A5"}));
    orders->hide();
    offers->hide();
}

// The pages of both lists hold the rows of the list's one statement in its order, whichever way
// they are read (on SQLite the orders' number order over a long period without filters is read
// down its index), and each row found by its number: several registers (one of lower case, an
// empty one, none, one of the other kind between them), years, numbers repeated in months of one year, every state,
// cancelled and out-of-period rows; each state tab over this year, since the start, this month,
// and with a firm chosen.
TEST_P(OrderListSearch, PagesHoldTheRowsOfTheOneStatementInItsOrder) {
    RegisterOrdersScreens();
    const QDate today = QDate::currentDate();
    const QString y = QString::number(today.year()), y1 = QString::number(today.year() - 1);
    const QString month = today.toString("yyyyMM");
    const QVariant none(QMetaType::fromType<QString>());
    struct R {
        const char* id;
        const char* ro;
        QVariant rej;
        QString rok;
        int nr;
        QString dwy;
        int stan;
        const char* anul;
        const char* alias;
    };
    const R rows[] = {
        {"Z01", "z", QString("ZAS"), y, 1, y + "0105", 1, "N", "ALFA"},
        {"Z02", "z", QString("ZAS"), y, 1, y + "0205", 2, "N", "BETA"},  // Nr 1 again in February
        {"Z03", "z", QString("ZAS"), y, 2, y + "0206", 3, "N", "ALFA"},
        {"Z04", "z", QString("ZAS"), y, 9, month + "01", 1, "N", "GAMMA"},
        {"Z05", "z", QString("ZAS"), y1, 40, y1 + "1230", 1, "N", "ALFA"},
        {"Z06", "z", QString("ZAS"), y, 5, y + "0301", 4, "N", "ALFA"},
        {"Z07", "z", QString("ZAS"), y, 6, y + "0302", 1, "T", "ALFA"},  // cancelled
        {"Z08", "z", QString("zas"), y, 3, y + "0401", 1, "N", "BETA"},
        {"Z09", "z", QString("ABC"), y, 7, y + "0402", 2, "N", "ALFA"},
        {"Z10", "z", QString(""), y, 8, y + "0403", 1, "N", "DELTA"},
        {"Z11", "z", none, y, 2, y + "0404", 1, "N", "ALFA"},
        {"Z12", "z", QString("ZZ"), y, 1, y + "0405", 3, "N", "ALFA"},
        {"Z13", "z", QString("ZAS"), "2001", 3, "20010105", 1, "N", "ALFA"},  // before the year
        {"Z14", "z", QString("ZAS"), y, 9, y + "0105", 2, "N", "ALFA"},
        {"Z15", "z", QString("ZAS"), y, 9, y + "0506", 1, "N", "BETA"},
        {"Z16", "z", QString("ZAS"), {}, 4, y + "0507", 1, "N", "BETA"},   // no year
        {"Z17", "z", QString("ZAS"), y, 0, y + "0508", 2, "N", "ALFA"},    // no number
        {"Z18", "z", QString("ABC"), y, 0, y + "0509", 1, "N", "ALFA"},    // no number
        {"O01", "o", QString("OF"), y, 1, y + "0102", 1, "N", "ALFA"},
        {"O02", "o", QString("OF"), y, 2, y + "0103", 3, "N", "BETA"},
        {"O03", "o", QString("ZAS"), y, 4, y + "0104", 1, "N", "ALFA"},
        {"O04", "o", none, y, 5, y + "0106", 2, "N", "BETA"},
    };
    for (const R& r : rows) {
        Row row{{"ID", QString(r.id)}, {"Ro", QString(r.ro)}, {"Stan", r.stan}, {"Rej", r.rej},
                {"Rok", r.rok.isNull() ? none : QVariant(r.rok)},
                {"Nr", r.nr ? QVariant(r.nr) : QVariant(QMetaType::fromType<int>())},
                {"DWy", r.dwy}, {"Alias", QString(r.alias)},
                {"NrR", QString(r.id)}, {"Akt", QString("T")}, {"Anul", QString(r.anul)},
                {"Wers", 0}};
        ASSERT_EQ(InsertRow("zams", row), 1) << S(LastExecError);
    }
    auto* orders = EnsureForm<TFzams>();
    auto* offers = EnsureForm<TFOferty>();
    struct Case {
        int period;      // "Za okres :" choice
        const char* firm;
        bool walked;     // on SQLite the orders read down the number order's index
    };
    const Case cases[] = {{5, "", true}, {6, "", true}, {3, "", false}, {5, "ALFA", false}};
    for (TOrderListBase* l : {static_cast<TOrderListBase*>(orders), static_cast<TOrderListBase*>(offers)}) {
        l->Model->PageSize = 2;
        l->show();
        QApplication::processEvents();
        for (const Case& c : cases)
            for (int tab = 0; tab < 4; ++tab) {
                SCOPED_TRACE(std::string(l == orders ? "orders" : "offers") + ", period " +
                             std::to_string(c.period) + ", firm " + c.firm + ", tab " +
                             std::to_string(tab));
                l->CBok->setCurrentIndex(c.period);
                emit l->CBok->activated(c.period);
                l->CBkl->setEditText(c.firm);
                l->TabC->setCurrentIndex(tab);
                l->Refresh();
                QVariantList p;
                TDataSet ds;
                ASSERT_TRUE(OpenQuery(ds, l->ListQuery(p), p)) << S(LastExecError);
                QStringList want;
                for (; !ds.Eof(); ds.Next()) want << ds.Str("ID");
                QStringList got = ListedIds(*l->Model);
                EXPECT_EQ(got, want);
                if (GetParam() == Engine::SQLite) {
                    EXPECT_EQ(l->Model->Sql().contains("INDEXED BY"), c.walked && l == orders);
                }
                QApplication::processEvents();  // the caption's count
                EXPECT_TRUE(l->windowTitle().endsWith("[" + QString::number(want.size()) + "]"))
                    << S(l->windowTitle());
                // Each row found by its number from the first page (read by seeks when beyond
                // it), at its place, the rows after it read on in the order.
                for (const QString& id : want) {
                    SCOPED_TRACE(S(id));
                    l->Esz->clear();
                    l->Refresh();
                    l->Esz->setText(id);
                    l->LocateSearchText();
                    ASSERT_EQ(S(l->CurrentId()), S(id));
                    EXPECT_EQ(l->CurrentRow(), want.indexOf(id));
                    while (l->Model->canFetchMore({})) l->Model->fetchMore({});
                    ASSERT_EQ(l->Model->rowCount(), want.size());
                    for (int r = l->CurrentRow(); r < want.size(); ++r)
                        EXPECT_EQ(S(l->Model->Id(r)), S(want[r])) << r;
                }
                l->Esz->clear();
            }
        l->hide();
    }
}

// The number search over a list of a few thousand rows (on SQLite read down the number order's
// index, the rows before a far row counted from the list's kept positions): the row of a near, a
// far and the last number, of a few or many numbers beginning with the text (the current row
// staying for an absent one), each at its place among the rows of the list's one statement, the
// rows after it read on in the order; once more after an order saved at the top of the list,
// which moves every row down by one.
TEST_P(OrderListSearch, AFarNumberIsFoundAtItsPlaceWhereverItLies) {
    RegisterOrdersScreens();
    const QString y = QString::number(QDate::currentDate().year());
    const QString y1 = QString::number(QDate::currentDate().year() - 1);
    {
        Transaction tx;
        ASSERT_TRUE(tx.Started());
        for (int i = 0; i < 2600; ++i) {
            // Two registers, the numbers of each month from 1, the states in turn, a few cancelled.
            const QString rej = i < 300 ? "ABC" : "ZAS";
            const int month = 1 + i % 12, nr = 1 + i / 12;
            ASSERT_EQ(InsertRow("zams", {{"ID", QString("Z%1").arg(i, 5, 10, QChar('0'))},
                                         {"Ro", QString("z")}, {"Stan", 1 + i % 4},
                                         {"Rej", rej}, {"Rok", y}, {"Nr", nr},
                                         {"Mc", QString("%1").arg(month, 2, 10, QChar('0'))},
                                         {"DWy", y + QString("%1").arg(month, 2, 10, QChar('0')) + "10"},
                                         {"NrR", QString("%1/%2/%3").arg(rej).arg(nr).arg(month)},
                                         {"Alias", QString("ALFA")}, {"Akt", QString("T")},
                                         {"Anul", QString(i % 97 == 5 ? "T" : "N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        }
        ASSERT_TRUE(tx.Commit());
    }
    auto* orders = EnsureForm<TFzams>();
    orders->CBok->setCurrentIndex(5);  // this year: read down the number order on SQLite
    emit orders->CBok->activated(5);
    orders->CBidx->setCurrentIndex(0);
    orders->show();
    QApplication::processEvents();
    struct Case {
        int tab;
        const char* typed;
        bool found;
    };
    const Case cases[] = {
        {3, "zas/216/", true},  {3, "ZAS/150/", true}, {3, "ZAS/30/1", true}, {3, "ZAS/26/1", true},
        {3, "ABC/3/", true},    {3, "ABC/1/1", true},  {3, "ZAS/999", false}, {0, "ZAS/120/", true},
        {0, "ABC/2/2", true},   {1, "ZAS/27/", true},  {2, "abc/5/", true},   {0, "ZAS/30/3", false},
        {3, "ZAS/1", true},     {0, "zas/1", true},  // more than a thousand numbers begin so
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            ASSERT_EQ(InsertRow("zams", {{"ID", QString("N1")}, {"Ro", QString("z")}, {"Stan", 1},
                                         {"Rej", QString("ABC")}, {"Rok", y}, {"Nr", 999},
                                         {"DWy", y + "0601"}, {"NrR", QString("ABC/999/6")},
                                         {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        // A last year's order, outside the period, changes nothing.
        if (pass == 1)
            ASSERT_EQ(InsertRow("zams", {{"ID", QString("N2")}, {"Ro", QString("z")}, {"Stan", 1},
                                         {"Rej", QString("ABC")}, {"Rok", y1}, {"Nr", 1},
                                         {"DWy", y1 + "0601"}, {"NrR", QString("ABC/1/1")},
                                         {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + ", tab " + std::to_string(c.tab) + ", pass " +
                         std::to_string(pass));
            orders->Esz->clear();
            orders->TabC->setCurrentIndex(c.tab);
            orders->Refresh();
            if (GetParam() == Engine::SQLite)
                EXPECT_TRUE(orders->Model->Sql().contains("INDEXED BY"));
            QVariantList p;
            TDataSet ds;
            ASSERT_TRUE(OpenQuery(ds, orders->ListQuery(p), p)) << S(LastExecError);
            QStringList all;
            QString want;
            for (; !ds.Eof(); ds.Next()) {
                all << ds.Str("ID");
                if (want.isEmpty() && ds.Str("NrR").startsWith(c.typed, Qt::CaseInsensitive))
                    want = ds.Str("ID");
            }
            ASSERT_EQ(!want.isEmpty(), c.found);
            const QString before = orders->CurrentId();
            orders->Esz->setText(c.typed);
            orders->LocateSearchText();
            if (!c.found) {
                EXPECT_EQ(S(orders->CurrentId()), S(before)) << "the row stays";
                continue;
            }
            ASSERT_EQ(S(orders->CurrentId()), S(want));
            EXPECT_EQ(orders->CurrentRow(), all.indexOf(want));
            const int at = orders->CurrentRow();
            for (int r = at; r < all.size() && r < at + 300; ++r) {
                if (r >= orders->Model->rowCount() && orders->Model->canFetchMore({}))
                    orders->Model->fetchMore({});
                ASSERT_LT(r, orders->Model->rowCount());
                ASSERT_EQ(S(orders->Model->Id(r)), S(all[r])) << r;
            }
        }
    }
    orders->Esz->clear();
    orders->hide();
}

// An order saved (on another workstation) in a register that held only offers when the list was
// shown is listed at the next reading of the list, read down the number order or not.
TEST_P(OrderListSearch, AnOrderInARegisterOfOffersOnlyIsListedAtTheNextReading) {
    RegisterOrdersScreens();
    const QString y = QString::number(QDate::currentDate().year());
    const auto add = [&](const char* id, const char* ro, const char* rej, int nr) {
        ASSERT_EQ(InsertRow("zams", {{"ID", QString(id)}, {"Ro", QString(ro)}, {"Stan", 1},
                                     {"Rej", QString(rej)}, {"Rok", y}, {"Nr", nr},
                                     {"DWy", y + "0105"}, {"Alias", QString("ALFA")},
                                     {"NrR", QString(id)}, {"Akt", QString("T")},
                                     {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    add("Z1", "z", "ZAS", 1);
    add("O1", "o", "OF", 1);
    auto* orders = EnsureForm<TFzams>();
    orders->CBok->setCurrentIndex(6);  // since the start: read down the number order on SQLite
    emit orders->CBok->activated(6);
    orders->TabC->setCurrentIndex(3);
    orders->show();
    QApplication::processEvents();
    orders->Refresh();
    ASSERT_EQ(orders->Model->rowCount(), 1);
    add("Z2", "z", "OF", 2);
    orders->Refresh();
    QStringList ids;
    for (int r = 0; r < orders->Model->rowCount(); ++r) ids << orders->Model->Id(r);
    EXPECT_EQ(ids, (QStringList{"Z2", "Z1"}));
    orders->hide();
}

// The firm and town filters of the orders list read their lists when they drop down: the firms
// (and towns) of the period's orders, each once, the typed firm kept.
TEST_P(OrderListSearch, FirmsAndTownsAreReadWhenTheirListDropsDown) {
    RegisterOrdersScreens();
    const QString y = QString::number(QDate::currentDate().year());
    const struct {
        const char *id, *ro, *alias, *town, *dwy;
    } rows[] = {{"Z1", "z", "BETA", "Radom", "0105"}, {"Z2", "z", "ALFA", "Kielce", "0106"},
                {"Z3", "z", "BETA", "Radom", "0107"}, {"Z4", "z", "STARY", "Opole", nullptr},
                {"O1", "o", "OFERTA", "Gniezno", "0108"}};
    for (const auto& r : rows)
        ASSERT_EQ(InsertRow("zams", {{"ID", QString(r.id)}, {"Ro", QString(r.ro)}, {"Stan", 1},
                                     {"Rej", QString("ZAS")}, {"Rok", y}, {"Nr", 1},
                                     {"DWy", r.dwy ? y + r.dwy : QString("20010101")},
                                     {"Alias", QString(r.alias)}, {"Mias", QString(r.town)},
                                     {"NrR", QString(r.id)}, {"Akt", QString("T")},
                                     {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    auto* orders = EnsureForm<TFzams>();
    orders->CBok->setCurrentIndex(5);
    emit orders->CBok->activated(5);
    orders->show();
    QApplication::processEvents();
    EXPECT_EQ(ComboItems(orders->CBkl), QStringList({""}));
    EXPECT_EQ(ComboItems(orders->CBm), QStringList({"--> Wszystkie"}));
    orders->CBkl->setEditText("AL");
    for (int twice = 0; twice < 2; ++twice) {
        orders->CBkl->showPopup();
        orders->CBkl->hidePopup();
        orders->CBm->showPopup();
        orders->CBm->hidePopup();
    }
    EXPECT_EQ(ComboItems(orders->CBkl), QStringList({"", "ALFA", "BETA"}));
    EXPECT_EQ(orders->CBkl->currentText(), "AL");
    EXPECT_EQ(ComboItems(orders->CBm), QStringList({"--> Wszystkie", "Kielce", "Radom"}));
    EXPECT_EQ(orders->CBm->currentIndex(), 0);
    // Shown again: read anew when they drop down.
    orders->hide();
    orders->show();
    QApplication::processEvents();
    EXPECT_EQ(ComboItems(orders->CBkl), QStringList({""}));
    orders->hide();
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderListSearch, AllEngines(), EngineNamer());

// The supplier orders list on every engine, over pages of two rows: for each order choice and
// state tab, and with a supplier's beginning typed, its pages hold the rows of the list's own
// statement of every column in its order; the supplier and "Do zam." boxes are read when the
// user first comes to them, once.
class SupplierListSearch : public OrdersTest {
  protected:
    void SetUp() override {
        OrdersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"zamz", "zamzy"});
        RegisterOrdersScreens();
    }
};

TEST_P(SupplierListSearch, PagesHoldTheRowsOfTheListsStatementAndTheFiltersAreReadAtFirstUse) {
    const QString y = QString::number(QDate::currentDate().year());
    const struct {
        const char *id, *typ, *alias, *dwy, *tpl, *dkursd, *anul;
        int nr;
    } rows[] = {
        {"D1", "1", "BETA", "0105", "0110", "ZAS/1", "N", 1},
        {"D2", "2", "alfa", "0105", nullptr, nullptr, "N", 2},
        {"D3", "1", "Alfa", "0301", "0302", "ZAS/2", "N", 3},
        {"D4", "3", "GAMMA", "0401", "0402", nullptr, "N", 4},
        {"D5", "1", "BETA", "0402", nullptr, "ZAS/1", "T", 5},  // cancelled
        {"D6", "1", "alfa", "0403", "0403", nullptr, "N", 6},
        {"D7", "2", "Zeta", "0404", nullptr, "ZAS/3", "N", 7},
    };
    for (const auto& r : rows) {
        Row row{{"ID", QString(r.id)}, {"Ro", QString("ZAZ")}, {"Typ", QString(r.typ)},
                {"Rej", QString("ZAZ")}, {"Rok", y}, {"Nr", r.nr},
                {"NrR", "ZAZ/" + QString::number(r.nr)}, {"Dwy", y + r.dwy},
                {"Alias", QString(r.alias)}, {"Wart", 10.0 * r.nr}, {"Akt", QString("T")},
                {"Anul", QString(r.anul)}, {"Wers", 0}};
        if (r.tpl) row << std::pair{QString("Tpl"), QVariant(y + r.tpl)};
        if (r.dkursd) row << std::pair{QString("DkursD"), QVariant(QString(r.dkursd))};
        ASSERT_EQ(InsertRow("zamz", row), 1) << S(LastExecError);
    }
    auto* l = EnsureForm<TFzamz>();
    l->Model->PageSize = 2;
    l->CBok->setCurrentIndex(5);
    emit l->CBok->activated(5);
    l->show();
    QApplication::processEvents();
    EXPECT_EQ(ComboItems(l->CBkl), QStringList({""}));
    EXPECT_EQ(ComboItems(l->CBzam), QStringList({""}));
    for (int order = 0; order < l->CBidx->count(); ++order)
        for (int tab = 0; tab < 4; ++tab)
            for (const QString typed : {QString(), QString("al"), QString("zE"), QString("ZAZ/6")}) {
                SCOPED_TRACE("order " + std::to_string(order) + ", tab " + std::to_string(tab) +
                             ", typed " + S(typed));
                l->CBidx->setCurrentIndex(order);
                l->TabC->setCurrentIndex(tab);
                l->Esz->setText(typed);
                l->ApplySearch();
                QVariantList p;
                QString plain = l->ListQuery(p);
                plain = "SELECT *" + plain.mid(plain.indexOf(" FROM "));
                TDataSet ds;
                ASSERT_TRUE(OpenQuery(ds, plain, p)) << S(LastExecError);
                // The list stays whole; the cursor stands on the first row of its order whose
                // column of the search choice begins with the text, ignoring case.
                static const QStringList cols{"Dwy", "NrR", "Tpl", "Alias", "DkursD", "UZ", "Fak", "NrK"};
                QStringList want;
                QString match;
                for (; !ds.Eof(); ds.Next()) {
                    want << ds.Str("ID");
                    if (match.isEmpty() && !typed.isEmpty() &&
                        ds.Str(cols[order]).startsWith(typed, Qt::CaseInsensitive))
                        match = ds.Str("ID");
                }
                if (typed.isEmpty() && !want.isEmpty()) match = want.first();
                const int row = l->CurrentRow();
                const QString current = row < 0 ? QString() : l->Model->Id(row);
                if (!match.isEmpty()) EXPECT_EQ(current, match);
                QStringList got = ListedIds(*l->Model);
                EXPECT_EQ(got, want);
                if (order == 3 && tab == 3) {
                    got.sort();
                    EXPECT_EQ(got, QStringList({"D1", "D2", "D3", "D4", "D6", "D7"}));
                    if (typed == "al") EXPECT_TRUE(QStringList({"D2", "D3", "D6"}).contains(match));
                    if (typed == "zE") EXPECT_EQ(match, "D7");
                }
            }
    l->Esz->clear();
    // The boxes are read when the user comes to one of them, the typed supplier kept.
    l->CBkl->showPopup();
    l->CBkl->hidePopup();
    // (the server's collation takes "alfa" and "Alfa" for one supplier)
    QStringList firms = ComboItems(l->CBkl).join('\n').toLower().split('\n');
    firms.removeDuplicates();
    firms.sort();
    EXPECT_EQ(firms, QStringList({"", "alfa", "beta", "gamma", "zeta"}));
    EXPECT_EQ(ComboItems(l->CBzam), QStringList({"", "ZAS/1", "ZAS/2", "ZAS/3"}));
    l->CBzam->showPopup();
    l->CBzam->hidePopup();
    EXPECT_EQ(ComboItems(l->CBzam), QStringList({"", "ZAS/1", "ZAS/2", "ZAS/3"}));
    l->CBkl->setCurrentIndex(ComboItems(l->CBkl).indexOf("BETA"));
    emit l->CBkl->activated(l->CBkl->currentIndex());
    EXPECT_EQ(ListedIds(*l->Model), QStringList({"D1"}));
    l->hide();
}

INSTANTIATE_TEST_SUITE_P(Engines, SupplierListSearch, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
