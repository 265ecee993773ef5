// The purchase editor as the user drives it, offscreen: the right to see purchase prices, a new
// purchase with quick-entry lines saved with its cash payout, and closing without saving.
#include <gtest/gtest.h>

#include "dictionaries/ExchangeRates.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QRadioButton>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/StatementLog.h"
#include "core/tests/GridPainting.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/PlanReads.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "purchases/PurchaseTotals.h"
#include "purchases/Register.h"
#include "purchases/TFzakAdd.h"
#include "sales/editor/SalesRecord.h"
#include "goods/TFetykietyT.h"
#include "goods/tests/CardStatistics.h"
#include "purchases/TFzakPoz.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

// The lines grid's cell texts, row by row ("-" for a cell without an item).
QStringList GridCells(const QTableWidget* grid) {
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString("-"));
    return cells;
}

using test::S;
using test::TestUi;

class PurchaseEditorTest : public test::EngineTest {
  protected:
    // The line editor opened for a new line of the code on the draft of the purchase `id`, its
    // header written; null when the header could not be.
    TFzakPoz* NewLineOf(TPurchaseDraft& d, const QString& id, const QString& code) {
        d.Begin(id, false);
        TPurchaseHeader h;
        h.ID = id;
        EXPECT_TRUE(d.WriteDraftHeader(h));
        if (HasFailure()) return nullptr;
        auto* poz = EnsureForm<TFzakPoz>();
        poz->OpenMode = "N";
        poz->DocID = id;
        poz->Draft = &d;
        poz->PresetCode = code;
        return poz;
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "zakupy", "klienci", "ewid", "platn",
                                    "platny", "rapkb", "dok", "uzytak"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        TestUi().Reset();
        RightC1 = "T";
        RightZ3 = "T";
        RegisterPurchaseScreens();
        kontrol_->LMDIni().WriteString("PARAM", "POZZAK", "");
        kontrol_->LMDIni().WriteString("PARAM", "WYBORPOZZA", "");
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.A")}, {"Kod", QString("A")},
                                       {"Mag", QString("1")}, {"Nazw", QString("Towar A")},
                                       {"TU", QString("T")}, {"JM", QString("szt")},
                                       {"NVat", QString("23%")}, {"Vat", 23.0}, {"STAN", 0.0},
                                       {"Cz", 10.0}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    void TearDown() override {
        DestroyForms();
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        RightC1.clear();
        RightZ3.clear();
        EngineTest::TearDown();
    }
    TFzakAdd* Open() {
        auto* f = EnsureForm<TFzakAdd>();
        f->OpenMode = "N";
        f->show();
        QApplication::processEvents();
        return f;
    }
    void QuickLine(TFzakAdd* f, const QString& code, const QString& qty) {
        f->Ekod->setText(code);
        emit f->Ekod->editingFinished();
        f->CBJM->setEditText("szt");
        f->Ei->setText(qty);
        f->BDods->click();
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    double Stan() { return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'A'").toDouble(); }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(PurchaseEditorTest, WithoutTheRightToPurchasePricesTheEditorRefuses) {
    RightC1 = "N";
    TFzakAdd* f = Open();
    QApplication::processEvents();
    EXPECT_EQ(TestUi().LastNotice(), "Brak uprawnień");
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Count("zakupy"), 0);
}

TEST_P(PurchaseEditorTest, QuickLinesAndTheSaveWithOneCashPayout) {
    TFzakAdd* f = Open();
    QuickLine(f, "A", "2");
    QuickLine(f, "A", "3");
    ASSERT_EQ(f->Lines().size(), 2) << S(TestUi().log.join("; "));
    EXPECT_DOUBLE_EQ(Stan(), 5);
    EXPECT_EQ(Count("zakupy", "Akt = ?", {QString("$")}), 1);  // the draft header came first
    // Each line adds its own row; the draft header has the sums of both lines.
    ASSERT_EQ(f->SG->rowCount(), 2);
    EXPECT_EQ(f->SG->item(1, 1)->text(), "2");
    EXPECT_EQ(f->SG->item(1, 4)->text(), FormatQuantity(3));
    EXPECT_EQ(f->SG->item(0, 4)->text(), FormatQuantity(2));
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("zakupy")).toDouble(), 61.5);
    // Both channels ticked one after the other: only the last one stays.
    f->CBkp->setChecked(true);
    f->CBbank->setChecked(true);
    EXPECT_FALSE(f->CBkp->isChecked());
    f->CBkp->setChecked(true);
    f->BzapClick();
    EXPECT_EQ(TestUi().LastHint(), "Wprowadź klienta");
    f->Ealias->setText("HURT");
    f->En1->setText("Hurtownia");
    f->EFa->setText("FV 1/2024");
    TestUi().allowUnscripted = true;
    f->BzapClick();
    EXPECT_FALSE(f->isVisible()) << S(TestUi().log.join("; "));
    EXPECT_EQ(Count("zakupy", "Akt = ? AND Anul = ?", {QString("T"), QString("N")}), 1);
    EXPECT_EQ(Count("spec", "Akt = ?", {QString("T")}), 2);
    EXPECT_EQ(Count("platn"), 1);
    EXPECT_EQ(Count("platn", "KB = ?", {QString("K")}), 1);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("platn")).toDouble(), 61.5);
    EXPECT_EQ(Count("klienci", "Alias = ?", {QString("HURT")}), 1);
    EXPECT_DOUBLE_EQ(Stan(), 5);
}

// A quick line is shown as the save wrote it, not read back: what the grid and the lines hold is
// what reading the purchase's stored lines again gives, for rounded prices and quantities, a long
// name and a line in a currency.
TEST_P(PurchaseEditorTest, AQuickLineShowsWhatItsStoredRowHolds) {
    TFzakAdd* f = Open();
    QuickLine(f, "A", "2,125");
    f->Enazw->setText(QString("Towar o długiej nazwie ").repeated(4) + " ");
    f->Ec->setText("10,129");
    f->Ei->setText("0,333");
    f->Ekod->setText("B");
    f->BDods->click();
    f->Rkiu->setChecked(true);
    f->CBwal->setEditText("EUR");
    f->Ekur->setText("4,3210");
    f->Ekod->setText("A");
    emit f->Ekod->editingFinished();
    f->CBJM->setEditText("kg");
    f->Ec->setText("7,77");
    f->Ei->setText("1,5");
    f->BDods->click();
    ASSERT_EQ(f->Lines().size(), 3) << S(TestUi().log.join("; "));
    auto shown = [&] { return GridCells(f->SG); };
    auto rows = [&] {
        QList<Row> all;
        for (const TPurchaseLine& l : f->Lines()) all << SalesLineRow(l);
        return all;
    };
    const QStringList added = shown();
    const QList<Row> addedLines = rows();
    const QString panel = f->Lpanel->text();
    f->LoadLines();
    EXPECT_EQ(added, shown());
    EXPECT_EQ(addedLines, rows());
    EXPECT_EQ(panel, f->Lpanel->text());
    TestUi().Answer({6});
    f->Bkon->click();
}

// Lines entered in the line editor (F6), a new card's among them, then one changed there: the
// grid, the lines and the panel show what reading the lines again shows.
TEST_P(PurchaseEditorTest, LinesFromTheLineEditorShowWhatTheirStoredRowsHold) {
    TFzakAdd* f = Open();
    QuickLine(f, "A", "1");
    struct Typed {
        const char *code, *name, *price, *quantity;
    };
    Typed typed;
    TestUi().modalHandlers["TFzakPoz"] = [&](QDialog* d) {
        auto* poz = static_cast<TFzakPoz*>(d);
        poz->Ekod->setText(typed.code);
        emit poz->Ekod->editingFinished();
        poz->Enazw->setText(QString::fromUtf8(typed.name));
        poz->Ec->setText(typed.price);
        poz->Eil->setText(typed.quantity);
        poz->CBjm->setEditText("szt");
        poz->CBsv->setEditText("23%");
        poz->BzapClick();
        return poz->result();
    };
    for (const Typed& t : {Typed{"A", "Towar A", "10,129", "2,125"},
                           Typed{"C", "Nowy towar o długiej nazwie", "7,777", "0,333"}}) {
        typed = t;
        f->BpozR->click();
    }
    ASSERT_EQ(f->Lines().size(), 3) << S(TestUi().log.join("; "));
    auto rows = [&] {
        QList<Row> all;
        for (const TPurchaseLine& l : f->Lines()) all << SalesLineRow(l);
        return all;
    };
    auto expectAsReadAgain = [&](const char* what) {
        const QStringList shown = GridCells(f->SG);
        const QList<Row> lines = rows();
        const QString panel = f->Lpanel->text();
        const QString total = f->STPZ->text();
        f->LoadLines();
        f->SumLines();
        EXPECT_EQ(shown, GridCells(f->SG)) << what;
        EXPECT_EQ(lines, rows()) << what;
        EXPECT_EQ(panel, f->Lpanel->text()) << what;
        EXPECT_EQ(total, f->STPZ->text()) << what;
    };
    expectAsReadAgain("added");
    typed = {"C", "Nowy towar", "8", "4"};
    f->SG->selectRow(2);
    f->BzmPoz->click();
    EXPECT_DOUBLE_EQ(f->Lines().value(2).il, 4);
    expectAsReadAgain("changed");
    TestUi().Answer({6});
    f->Bkon->click();
}

TEST_P(PurchaseEditorTest, ThePaymentFormAndTermDecideWhatIsPaidAtEntry) {
    // A transfer is paid by the bank later: nothing comes out of the till for it, whatever the
    // term; cash without a term is paid in full at once.
    struct Case {
        const char* form;
        const char* days;
        const char* proposed;
        qint64 payouts;
        double paid;
    };
    const Case cases[] = {{"Gotówka", "0", "24,60", 1, 24.6},
                          {"Przelew", "0", "0,00", 0, 0},
                          {"Przelew", "14", "0,00", 0, 0},
                          {"Gotówka", "14", "0,00", 0, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.days);
        TFzakAdd* f = Open();
        f->CBfp->clear();
        f->CBfp->addItems({"Gotówka", "Przelew"});
        QuickLine(f, "A", "2");
        f->CBfp->setCurrentText(c.form);
        f->Edni->setText(c.days);
        emit f->Edni->textEdited(c.days);
        EXPECT_EQ(f->Ezap->text(), c.proposed);
        f->CBkp->setChecked(true);
        f->Ealias->setText("HURT");
        f->En1->setText("Hurtownia");
        const QString invoice = "FV " + QString::number(++n) + "/2024";
        f->EFa->setText(invoice);
        TestUi().allowUnscripted = true;
        f->BzapClick();
        ASSERT_FALSE(f->isVisible()) << S(TestUi().log.join("; "));
        EXPECT_EQ(Count("platny", "IDd = (SELECT ID FROM " + Tab("zakupy") + " WHERE Fak = ?)",
                        {invoice}),
                  c.payouts);
        EXPECT_DOUBLE_EQ(
            QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE Fak = ?", {invoice}).toDouble(),
            c.paid);
    }
}

// "Etykiety": one label for each goods line, from the line's card, the services left out.
TEST_P(PurchaseEditorTest, LabelsOfTheGoodsLines) {
    ASSERT_EQ(UpdateRowById("towary", {{"CN1", 20.0}, {"CB1", 24.6}, {"Kat", QString("K-7")}}, "T.A"), 1);
    RegisterForm<TFetykietyT>();
    TFzakAdd* f = Open();
    QuickLine(f, "A", "2");
    QuickLine(f, "A", "1");
    ASSERT_EQ(f->Lines().size(), 2);
    QList<ChosenGoodsItem> shown;
    TestUi().modalHandlers["TFetykietyT"] = [&](QDialog* d) {
        shown = qobject_cast<TFetykietyT*>(d)->Chosen();
        return int(QDialog::Rejected);
    };
    f->BdruEty->click();
    ASSERT_EQ(shown.size(), 2) << S(TestUi().log.join("; "));
    EXPECT_EQ(S(shown[0].kod), "A");
    EXPECT_EQ(S(shown[0].nazw), "Towar A");
    EXPECT_EQ(S(shown[0].net), "20,00");
    EXPECT_EQ(S(shown[0].gross), "24,60");
    EXPECT_EQ(S(shown[0].kat), "K-7");
    TestUi().modalHandlers.remove("TFetykietyT");
    UnregisterForm("TFetykietyT");
    TestUi().allowUnscripted = true;
}

// The quick entry by keys: the code and Enter fill the line from the card, the quantity and Enter
// add it: its row, its stock and card, and the draft header (written with the first line) with
// the totals.
TEST_P(PurchaseEditorTest, TheQuickEntryByKeysAddsTheLineWithItsStockCardAndHeader) {
    TFzakAdd* f = Open();
    f->Ealias->setText("HURT");
    f->PageC->setCurrentIndex(1);
    f->PanSs->show();
    auto enter = [](QLineEdit* e) {
        e->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(e, &press);
    };
    for (const char* qty : {"2", "3,5"}) {
        SCOPED_TRACE(qty);
        f->Ekod->clear();
        for (const QChar ch : QString("A")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(f->Ekod, &key);
        }
        enter(f->Ekod);
        EXPECT_EQ(f->Enazw->text(), "Towar A");
        f->Ei->setText(qty);
        enter(f->Ei);
    }
    ASSERT_EQ(f->Lines().size(), 2) << S(TestUi().log.join("; "));
    EXPECT_EQ(f->SG->item(1, 4)->text(), FormatQuantity(3.5));
    EXPECT_DOUBLE_EQ(Stan(), 5.5);
    EXPECT_EQ(QueryValue("SELECT Alias FROM " + Tab("towary") + " WHERE Kod = 'A'").toString(), "HURT");
    EXPECT_EQ(Count("spec", "Akt = ? AND KA = ?", {QString("$"), QString("3")}), 2);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("zakupy") + " WHERE Akt = ?", {QString("$")}).toDouble(),
                     67.65);  // 5.5 × 10.00 net + 23 %
    EXPECT_EQ(f->Ekod->text(), "");
    TestUi().Answer({6});
    f->Bkon->click();
}

// The lines grid paints a line added at the end alone and keeps its header's size, the panel's text
// is laid out by its band: the grid shows every line with its texts, the window shows what painting
// it anew shows, and the header and the window's least width are what they were computed as,
// through lines added one after another (past the grid's height), one changed that does not sort
// last, one deleted, a reload, the origin and the price basis changed, and a long supplier.
TEST_P(PurchaseEditorTest, TheGridAndTheWindowShowTheLinesAsPaintingThemAnewDoes) {
    TFzakAdd* f = Open();
    f->PageC->setCurrentIndex(1);
    auto cells = [&] { return GridCells(f->SG); };
    auto lines = [&] {
        QStringList all;
        for (int i = 0; i < f->Lines().size(); ++i) {
            const TPurchaseLine& l = f->Lines()[i];
            all << l.Mag << QString::number(i + 1) << l.Kod << l.Nazw << FormatQuantity(l.il)
                << l.JM << FormatPurchasePrice(l.CN) << FormatPurchasePrice(l.CB)
                << FormatPurchasePrice(l.Cena) << l.Wal << l.NVat
                << FormatAmount(PurchaseLineValue(l, f->PriceBasis));
        }
        return all;
    };
    // What the window's store holds after its pending paints is the window painted anew.
    auto painted = [&](const QString& when) {
        SCOPED_TRACE(S(when));
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        const QImage shown =
            f->screen()->grabWindow(f->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage anew = f->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.size(), anew.size());
        EXPECT_TRUE(shown == anew) << "the window does not show what painting it anew shows";
        EXPECT_EQ(cells(), lines());
        EXPECT_EQ(f->SG->rowCount(), f->Lines().size());
        QHeaderView plain(Qt::Horizontal, f->SG);
        plain.setModel(f->SG->model());
        for (int c = 0; c < f->SG->columnCount(); ++c)
            plain.setSectionHidden(c, f->SG->isColumnHidden(c));
        EXPECT_EQ(f->SG->horizontalHeader()->sizeHint(), plain.sizeHint());
        // The panel's text spans the pages above them.
        EXPECT_EQ(f->Lpanel->mapTo(f, QPoint(0, 0)).x(), f->PageC->mapTo(f, QPoint(0, 0)).x());
        EXPECT_EQ(f->Lpanel->width(), f->PageC->width());
        EXPECT_LE(f->Lpanel->mapTo(f, QPoint(0, f->Lpanel->height())).y(),
                  f->PageC->mapTo(f, QPoint(0, 0)).y());
        EXPECT_TRUE(f->Lpanel->isVisible());
        EXPECT_TRUE(f->Lpanel->text().contains("Pozycje(" + QString::number(f->Lines().size()) +
                                               ")(" + FormatAmount(f->LinesTotal) + ")"))
            << S(f->Lpanel->text());
    };
    painted("opened");
    for (int i = 1; i <= 17; ++i) {
        QuickLine(f, "A", QString::number(i));
        ASSERT_EQ(f->Lines().size(), i) << S(TestUi().log.join("; "));
        painted(QString("line %1").arg(i));
    }
    EXPECT_TRUE(f->SG->verticalScrollBar()->isVisible()) << "the lines reach past the grid";
    {
        test::ExpectUnseenScrollBarGround(f, f->SG->verticalScrollBar());
        QWidget* box = f->SG->verticalScrollBar()->parentWidget();
        // The bar moved to its end and back, as the user drags it, shows what painting anew does.
        f->SG->verticalScrollBar()->setValue(f->SG->verticalScrollBar()->maximum());
        painted("the grid scrolled to its end");
        f->SG->verticalScrollBar()->setValue(0);
        painted("the grid scrolled back");
        // A bar its style lets the widgets behind show through gets no ground.
        f->SG->verticalScrollBar()->setStyleSheet("QScrollBar { background: transparent; }");
        EXPECT_FALSE(box->autoFillBackground());
        painted("a see-through scroll bar");
        f->SG->verticalScrollBar()->setStyleSheet(QString());
        EXPECT_TRUE(box->autoFillBackground());
        painted("the scroll bar as the style paints it");
    }
    // The second line changed: it does not sort last, the grid is read again.
    TPurchaseLine second = f->Lines()[1];
    second.il = 9;
    ASSERT_TRUE(f->Draft().ChangeLine(second)) << S(LastExecError);
    f->AppendLine(second.ID);
    EXPECT_EQ(f->SG->item(1, 4)->text(), FormatQuantity(9));
    painted("a line before the last");
    f->SG->selectRow(4);
    TestUi().Answer({6});
    f->BusPoz->click();
    ASSERT_EQ(f->Lines().size(), 16) << S(TestUi().log.join("; "));
    painted("a line deleted");
    const QStringList before = cells();
    f->LoadLines();
    EXPECT_EQ(cells(), before);
    painted("read again");
    f->Rkiu->setChecked(true);
    painted("from the EU");
    f->Rkik->setChecked(true);
    f->CBNB->setCurrentIndex(1);
    EXPECT_EQ(f->SG->horizontalHeaderItem(11)->text(), "Wart. brutto");
    painted("gross prices");
    // A supplier's name as wide as the window: the window is as wide as it at least, as its own
    // layout makes it; a short one again gives the window back its least width.
    const int least = f->minimumWidth();
    f->Ealias->setText(QString("Hurtownia Artykułów ").repeated(12));
    emit f->Ealias->editingFinished();
    painted("a long supplier");
    EXPECT_GE(f->minimumWidth(), f->Lpanel->minimumSizeHint().width());
    EXPECT_GT(f->minimumWidth(), least);
    f->Ealias->setText("HURT");
    emit f->Ealias->editingFinished();
    painted("a short supplier");
    EXPECT_EQ(f->minimumWidth(), least);
    TestUi().Answer({6});
    f->Bkon->click();
}

// After each line added the totals (the rates' rows, the value and its payment, the figures
// under the lines), the rates' labels, the panel and its buttons show what reading the lines
// again and summing them shows, for lines of several rates, a price basis changed, a line deleted
// and a reload; "->" is pressable only while the payment differs from the value, and is not
// repainted by a line that leaves it as it was.
TEST_P(PurchaseEditorTest, AfterEachLineTheTotalsAndThePanelAreWhatSummingTheLinesAgainShows) {
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.B")}, {"Kod", QString("B")},
                                   {"Mag", QString("1")}, {"Nazw", QString("Towar B")},
                                   {"TU", QString("T")}, {"JM", QString("szt")},
                                   {"NVat", QString("8%")}, {"Vat", 8.0}, {"STAN", 0.0},
                                   {"Cz", 3.33}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFzakAdd* f = Open();
    f->CBfp->clear();
    f->CBfp->addItems({"Gotówka", "Przelew"});
    f->PageC->setCurrentIndex(1);
    auto shown = [&] {
        QStringList all;
        for (QLineEdit* e : {f->N2, f->V2, f->B2, f->N1, f->V1, f->B1, f->N0, f->B0, f->N4, f->V4,
                             f->B4, f->EKwF, f->Ezap, f->Ewpln})
            all << e->objectName() + "=" + e->text();
        for (QComboBox* c : {f->Csv2, f->Csv1, f->Csv0, f->Csv4})
            all << c->objectName() + "=" + c->currentText();
        all << f->STPZ->text() << f->STb->text() << f->Lpanel->text()
            << QString::number(f->LinesTotal, 'f', 6);
        for (QWidget* b : {static_cast<QWidget*>(f->BzmPoz), static_cast<QWidget*>(f->BusPoz),
                           static_cast<QWidget*>(f->Bn), static_cast<QWidget*>(f->Bwzazp)})
            all << b->objectName() + (b->isEnabled() ? " on" : " off");
        return all;
    };
    // What the editor shows is what it shows after reading its lines again and summing them.
    auto asSummedAgain = [&](const QString& when) {
        SCOPED_TRACE(S(when));
        const QStringList now = shown();
        f->LoadLines();
        f->SumLines();
        EXPECT_EQ(now, shown());
        EXPECT_EQ(f->Bwzazp->isEnabled(), f->EKwF->text() != f->Ezap->text());
    };
    struct Step {
        const char* code;
        const char* qty;
    };
    const Step steps[] = {{"A", "1"}, {"A", "2,5"}, {"B", "3"}, {"A", "0,333"}, {"B", "7"},
                          {"B", "1"}, {"A", "12"}};
    int n = 0;
    for (const Step& step : steps) {
        QuickLine(f, step.code, step.qty);
        ASSERT_EQ(f->Lines().size(), ++n) << S(TestUi().log.join("; "));
        asSummedAgain(QString("line %1").arg(n));
    }
    // Paid at entry the payment follows the value: "->" stays off, and is not painted again.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    int paints = 0;
    struct PaintCount : QObject {
        int* n;
        explicit PaintCount(int* n) : n(n) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            return false;
        }
    } counter(&paints);
    f->Bwzazp->installEventFilter(&counter);
    QuickLine(f, "B", "2");
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    f->Bwzazp->removeEventFilter(&counter);
    EXPECT_FALSE(f->Bwzazp->isEnabled());
    EXPECT_EQ(paints, 0) << "the button was repainted as it was";
    asSummedAgain("a line paid at entry");
    // A payment typed by hand differs from the value: "->" is on until the next line.
    f->Ezap->setText("1,00");
    EXPECT_TRUE(f->Bwzazp->isEnabled());
    QuickLine(f, "A", "1");
    asSummedAgain("a line after a payment typed");
    f->CBNB->setCurrentIndex(1);
    asSummedAgain("gross prices");
    QuickLine(f, "B", "4");
    asSummedAgain("a line at gross prices");
    f->CBNB->setCurrentIndex(0);
    f->SG->selectRow(2);
    TestUi().Answer({6});
    f->BusPoz->click();
    ASSERT_EQ(f->Lines().size(), n + 2) << S(TestUi().log.join("; "));
    asSummedAgain("a line deleted");
    QuickLine(f, "B", "5");
    asSummedAgain("a line after one deleted");
    TestUi().Answer({6});
    f->Bkon->click();
}

// The totals under the lines are shown whole as they grow (a line of a large quantity) and
// shrink again (a new purchase).
TEST_P(PurchaseEditorTest, TheTotalsUnderTheLinesAreShownWhole) {
    TFzakAdd* f = Open();
    auto whole = [&](const char* when) {
        QApplication::processEvents();
        for (QLabel* l : {f->STPZ, f->STb}) {
            SCOPED_TRACE(when);
            EXPECT_GE(l->width(), l->sizeHint().width()) << S(l->objectName()) << " " << S(l->text());
        }
    };
    whole("opened");
    QuickLine(f, "A", "4");
    whole("a line");
    QuickLine(f, "A", "4000000");
    ASSERT_EQ(f->SG->rowCount(), 2) << S(TestUi().log.join("; "));
    EXPECT_GT(f->STb->text().size(), 10) << S(f->STb->text());
    whole("a large line");
    TestUi().Answer({6});
    f->Bn->click();
    EXPECT_EQ(S(f->STb->text()), S(FormatAmount(0)));
    whole("a new purchase");
    f->Bkon->click();
}

// "Nowy zakup" after lines: the question, the lines taken back, and the new purchase shown empty
// (its grid, totals, panel and payment page), as reading its rows would show it.
TEST_P(PurchaseEditorTest, ANewPurchaseAfterLinesStartsEmpty) {
    TFzakAdd* f = Open();
    QuickLine(f, "A", "4");
    ASSERT_EQ(f->SG->rowCount(), 1) << S(TestUi().log.join("; "));
    const QString firstId = f->DocID;
    TestUi().Answer({6});
    f->Bn->click();
    EXPECT_EQ(TestUi().questions.size(), 1);
    EXPECT_NE(f->DocID, firstId);
    EXPECT_EQ(Count("spec"), 0);
    EXPECT_DOUBLE_EQ(Stan(), 0);
    auto shown = [&] {
        return QStringList{QString::number(f->SG->rowCount()), f->Lpanel->text(), f->STPZ->text(),
                           f->EKwF->text(), f->B2->text(), f->STb->text(), f->Lwdozap->text(),
                           f->Ewzap->text(), QString::number(f->SGww->rowCount())};
    };
    const QStringList empty = shown();
    EXPECT_EQ(empty.first(), "0");
    EXPECT_EQ(S(f->STb->text()), S(FormatAmount(0))) << "the gross of the purchase before";
    EXPECT_TRUE(f->Lpanel->text().contains("Pozycje(0)")) << S(f->Lpanel->text());
    f->LoadLines();
    f->SumLines();
    EXPECT_EQ(shown(), empty);
    f->Bkon->click();
}

// The lines panel open when the editor closes (quick entry "S", the catalogue "K", none) is the
// one a new editor opens with, closed again with the same panel or another.
TEST_P(PurchaseEditorTest, TheLinesPanelOpenAtTheCloseOpensNextTime) {
    struct Case {
        const char* panel;
        bool quick, catalogue;
    };
    for (const Case& c : {Case{"S", true, false}, Case{"S", true, false}, Case{"K", false, true},
                          Case{"", false, false}, Case{"", false, false}}) {
        SCOPED_TRACE(c.panel);
        TFzakAdd* f = Open();
        f->PanSs->setVisible(c.quick);
        f->PanKa->setVisible(c.catalogue);
        f->Bkon->click();
        EXPECT_EQ(S(kontrol_->LMDIni().ReadString("PARAM", "POZZAK")), c.panel);
        DestroyForms();
        f = Open();
        EXPECT_EQ(!f->PanSs->isHidden(), c.quick);
        EXPECT_EQ(!f->PanKa->isHidden(), c.catalogue);
        f->Bkon->click();
        DestroyForms();
    }
}

TEST_P(PurchaseEditorTest, ClosingWithoutSavingAsksAndTakesTheLinesBack) {
    TFzakAdd* f = Open();
    QuickLine(f, "A", "4");
    EXPECT_DOUBLE_EQ(Stan(), 4);
    TestUi().Answer({6});
    f->Bkon->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(TestUi().questions.size(), 1);
    EXPECT_EQ(Count("zakupy"), 0);
    EXPECT_EQ(Count("spec"), 0);
    EXPECT_DOUBLE_EQ(Stan(), 0);
}


TEST_P(PurchaseEditorTest, QuickEntryInACurrencyGivesTheCardTheConvertedPrice) {
    TFzakAdd* f = Open();
    f->Rkiu->setChecked(true);
    f->CBwal->setEditText("EUR");
    f->Ekur->setText("4,0000");
    f->Ekod->setText("A");
    emit f->Ekod->editingFinished();
    f->CBJM->setEditText("szt");
    f->Ec->setText("10,00");
    f->Ei->setText("1");
    f->BDods->click();
    ASSERT_EQ(f->Lines().size(), 1) << S(TestUi().log.join("; "));
    EXPECT_DOUBLE_EQ(f->Lines()[0].CN, 40);
    EXPECT_DOUBLE_EQ(f->Lines()[0].Cena, 10);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Cz FROM " + Tab("towary") + " WHERE Kod = 'A'").toDouble(), 40);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Cd FROM " + Tab("towary") + " WHERE Kod = 'A'").toDouble(), 10);
    TestUi().Answer({6});
    f->Bkon->click();
    EXPECT_EQ(Count("spec"), 0);
}


TEST_P(PurchaseEditorTest, QuickEntryConvertsForTheUnitsTheRateIsQuotedFor) {
    // Forints and yens quoted for 100 in the firm's currencies.
    ASSERT_TRUE(SaveCurrency("HUF", "forint", 100, false)) << S(LastExecError);
    ASSERT_TRUE(SaveCurrency("JPY", "jen", 100, false)) << S(LastExecError);
    struct Case {
        const char* wal;
        const char* rate;
        const char* price;
        double pln;
        int units;
    };
    for (const Case& c : {Case{"EUR", "4,3210", "10,00", 43.21, 1},
                          Case{"HUF", "1,0366", "10000,00", 103.66, 100},
                          Case{"JPY", "2,7123", "50000,00", 1356.15, 100}}) {
        SCOPED_TRACE(c.wal);
        TFzakAdd* f = Open();
        f->Rkiu->setChecked(true);
        f->CBwal->setEditText(c.wal);
        f->Ekur->setText(c.rate);
        f->Ekod->setText("A");
        emit f->Ekod->editingFinished();
        f->CBJM->setEditText("szt");
        f->Ec->setText(c.price);
        f->Ei->setText("1");
        f->BDods->click();
        ASSERT_EQ(f->Lines().size(), 1) << S(TestUi().log.join("; "));
        EXPECT_DOUBLE_EQ(f->Lines()[0].CN, c.pln);
        EXPECT_DOUBLE_EQ(f->Lines()[0].przel, c.units);
        EXPECT_DOUBLE_EQ(
            QueryValue("SELECT Cz FROM " + Tab("towary") + " WHERE Kod = 'A'").toDouble(), c.pln);
        EXPECT_EQ(QueryValue("SELECT przel FROM " + Tab("zakupy") + " WHERE ID = ?", {f->DocID})
                      .toInt(),
                  c.units);
        TestUi().Answer({6});
        f->Bkon->click();
        EXPECT_EQ(Count("spec"), 0);
    }
}

TEST_P(PurchaseEditorTest, LineEditorFromTheCatalogueWithSerialNumbersAndACancelledNewCode) {
    TPurchaseDraft d;
    d.Begin("Z.1", false);
    TPurchaseHeader h;
    h.ID = "Z.1";
    ASSERT_TRUE(d.WriteDraftHeader(h));
    auto* poz = EnsureForm<TFzakPoz>();
    auto open = [&](const QString& preset, const QString& autoCode) {
        poz->OpenMode = "N";
        poz->DocID = "Z.1";
        poz->Draft = &d;
        poz->PresetCode = preset;
        poz->AutoCode = autoCode;
        poz->DocKind = "ZAK";
        poz->DocDate = "20240310";
        poz->DocNumber = "ZAK/1/2024";
        poz->ExchangeRate = "1";
        poz->show();
        QApplication::processEvents();
    };
    open("A", "");
    EXPECT_EQ(poz->Lnew->text(), "Pozycja istniejąca");
    EXPECT_EQ(poz->Enazw->text(), "Towar A");
    EXPECT_EQ(poz->Ec->text(), "10,00");
    poz->Eil->setText("3");
    poz->CBsv->setEditText("23%");
    poz->Esn->setText("SN1");
    poz->Bdsn->click();
    EXPECT_EQ(poz->SGsn->rowCount(), 1);
    poz->Esn->setText("SN1");
    poz->Bdsn->click();
    EXPECT_EQ(TestUi().LastNotice(), "Numer seryjny SN1 jest już zapisany");
    poz->BzapClick();
    EXPECT_FALSE(poz->isVisible()) << S(TestUi().log.join("; "));
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = ?", {QString("Z.1"), QString("$")}), 1);
    EXPECT_DOUBLE_EQ(Stan(), 3);
    EXPECT_EQ(Count("ewid", "IDo = ? AND Akt = ?", {QString("SN1"), QString("T")}), 1);

    // A new code proposed by "Autonumer", a serial number typed, then the dialog closed.
    open("", "T");
    EXPECT_EQ(poz->Ekod->text(), "0001");
    EXPECT_EQ(poz->Lnew->text(), "Nowa pozycja");
    poz->Esn->setText("SN2");
    poz->Bdsn->click();
    EXPECT_EQ(Count("ewid", "IDo = ?", {QString("SN2")}), 1);
    poz->Bkon->click();
    EXPECT_EQ(Count("ewid", "IDo = ?", {QString("SN2")}), 0);
    EXPECT_EQ(Count("spec"), 1);
    poz->Draft = nullptr;
}


// The line editor's substitutes (of the goods of the line, and of a code asked for) are read
// down the group's index, also where the statistics take the link for one every card shares (a
// firm whose cards are nearly all in no group), where every card would be read in code order.
TEST_P(PurchaseEditorTest, TheLineEditorReadsTheSubstitutesDownTheGroupsIndex) {
    ASSERT_EQ(UpdateRowById("towary", {{"IDzam", QString("ZAM.1")}}, "T.A"), 1);
    {
        Transaction tx;
        for (int i = 0; i < 42; ++i)
            ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.%1").arg(i)}, {"Kod", QString("B%1").arg(i)},
                                           {"Mag", QString("1")}, {"Nazw", QString("Towar %1").arg(i)},
                                           {"IDzam", QString(i < 2 ? "ZAM.1" : "")}, {"TU", QString("T")},
                                           {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    test::TakeStatisticsOfCardsOutsideGroups();
    if (HasFatalFailure()) return;
    TPurchaseDraft d;
    auto* poz = NewLineOf(d, "Z.1", "A");
    ASSERT_TRUE(poz);
    poz->DocKind = "ZAK";
    poz->DocDate = "20240310";
    poz->ExchangeRate = "1";
    RecordStatementRuns(true);
    poz->show();
    QApplication::processEvents();
    EXPECT_EQ(GridCells(poz->SGz), (QStringList{"B0  Towar 0", "B1  Towar 1"}));
    poz->Ekodz->setText("B1");
    poz->BzamSz->click();
    const QList<TRecordedStatement> ran = RecordedStatementRuns();
    RecordStatementRuns(false);
    EXPECT_EQ(GridCells(poz->SGz), (QStringList{"B1", "A  Towar A", "B0  Towar 0"}));
    const int reads = test::StatementsReadingNoTableWhole(ran, "IDzam = ?");
    EXPECT_EQ(reads, 2);
    poz->Bkon->click();
    poz->Draft = nullptr;
}

TEST_P(PurchaseEditorTest, ACatalogueChoiceOpensTheLineEditorWithTheGoods) {
    TFzakAdd* f = Open();
    f->Bkart->click();
    ASSERT_TRUE(f->PanKa->isVisible());
    EXPECT_EQ(f->DBG->model()->rowCount(), 1);
    TestUi().modalHandlers["TFzakPoz"] = [](QDialog* d) {
        auto* poz = static_cast<TFzakPoz*>(d);
        EXPECT_EQ(poz->Ekod->text(), "A");
        EXPECT_EQ(poz->Lnew->text(), "Pozycja istniejąca");
        poz->Eil->setText("2");
        poz->CBsv->setEditText("23%");
        poz->BzapClick();
        return poz->result();
    };
    f->PageSz->setCurrentIndex(1);  // by name
    f->Esz->setText("towar");
    emit f->Esz->returnPressed();
    ASSERT_EQ(f->Lines().size(), 1) << S(TestUi().log.join("; "));
    EXPECT_DOUBLE_EQ(Stan(), 2);
    EXPECT_EQ(f->STPZ->text(), "20,00");
    TestUi().Answer({6});
    f->Bkon->click();
    EXPECT_DOUBLE_EQ(Stan(), 0);
}


TEST_P(PurchaseEditorTest, TheLineEditorShowsTheSidePagesChosen) {
    auto* poz = EnsureForm<TFzakPoz>();
    kontrol_->LMDIni().WriteString("PARAM", "WYBORPOZZA", "<ZAM>N</ZAM><SN>T</SN><PRZ>N</PRZ>");
    poz->ApplyPanelChoice();
    EXPECT_FALSE(poz->PagesSide->isTabVisible(0));
    EXPECT_TRUE(poz->PagesSide->isTabVisible(1));
    EXPECT_FALSE(poz->PagesSide->isTabVisible(2));
    EXPECT_TRUE(poz->PagesSide->isTabVisible(3));  // an absent tag shows its page
    EXPECT_EQ(poz->PagesSide->currentIndex(), 1);
    // Stored again from the boxes.
    poz->CSN->setChecked(false);
    poz->BwyZap->click();
    EXPECT_EQ(kontrol_->LMDIni().ReadString("PARAM", "WYBORPOZZA"),
              "<ZAM>N</ZAM><SN>N</SN><PRZ>N</PRZ><ARM>T</ARM>");
    EXPECT_EQ(poz->PagesSide->currentIndex(), 3);
}


TEST_P(PurchaseEditorTest, AFarmerLineKeepsTheFlatRateAndTheInvoiceUnitIsConverted) {
    TPurchaseDraft d;
    auto* poz = NewLineOf(d, "Z.RR", "A");
    ASSERT_TRUE(poz);
    poz->FarmerPurchase = true;
    poz->FarmNumber = "GOSP-1";
    poz->DocKind = "ZAK";
    poz->DocDate = "20240310";
    poz->ExchangeRate = "1";
    poz->show();
    QApplication::processEvents();
    EXPECT_EQ(poz->CBsv->currentText(), "7%");   // the farmer's flat rate, whatever the card says
    EXPECT_EQ(poz->CBsvs->currentText(), "23%");  // the sale rate follows the card
    EXPECT_EQ(poz->Eozn->text(), "GOSP-1");
    // 2 cartons of 12 at 24,00 a carton: 24 pieces at 2,00.
    poz->Eil2->setText("2");
    poz->Eprzel->setText("12");
    poz->Ec2->setText("24");
    emit poz->Ec2->textEdited("24");
    EXPECT_EQ(poz->Eil->text(), "24");
    EXPECT_EQ(poz->Ec->text(), "2,00");
    poz->CBjm2->setEditText("karton");
    poz->BzapClick();
    ASSERT_FALSE(poz->isVisible()) << S(TestUi().log.join("; "));
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT NVat, il, CN FROM " + Tab("spec") + " WHERE IDf = ?", {"Z.RR"}));
    EXPECT_EQ(ds.Str("NVat"), "7%");
    EXPECT_DOUBLE_EQ(ds.Float("il"), 24);
    EXPECT_DOUBLE_EQ(ds.Float("CN"), 2);
    EXPECT_EQ(Count("ewid", "Ro = ? AND IDo = ? AND IDw = ?", {QString("PRZEL"), QString("A"), QString("karton")}), 1);
    EXPECT_DOUBLE_EQ(Stan(), 24);
    poz->Draft = nullptr;
}


TEST_P(PurchaseEditorTest, ASavedPurchaseOpensAgainAndItsCancelledChangesGoBack) {
    TFzakAdd* f = Open();
    QuickLine(f, "A", "2");
    f->Ealias->setText("HURT");
    f->En1->setText("Hurtownia");
    f->EFa->setText("FV 9/2024");
    f->CBkp->setChecked(false);
    TestUi().allowUnscripted = true;
    f->BzapClick();
    ASSERT_FALSE(f->isVisible()) << S(TestUi().log.join("; "));
    const QString id = QueryValue("SELECT ID FROM " + Tab("zakupy")).toString();
    EXPECT_EQ(Count("platn"), 0);  // no channel ticked: Zap written, no payment document
    f->OpenMode = "E";
    f->DocID = id;
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(f->EFa->text(), "FV 9/2024");
    EXPECT_EQ(f->Ealias->text(), "HURT");
    ASSERT_EQ(f->Lines().size(), 1);
    EXPECT_FALSE(f->Ezap->isVisible());  // payment at entry only for a new purchase
    QuickLine(f, "A", "5");
    EXPECT_DOUBLE_EQ(Stan(), 7);
    TestUi().Answer({6});
    f->Bkon->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_DOUBLE_EQ(Stan(), 2);
    EXPECT_EQ(Count("spec"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseEditorTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
