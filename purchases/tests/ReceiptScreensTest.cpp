// The screens of receipts and corrections driven offscreen on every engine: receipts taken into a
// purchase through the chooser and given back by "Usuń PZ z Fa" or by cancelling the purchase, and
// a correction's pairs kept by its save and let go by closing it unsaved.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <tuple>

#include <QLabel>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPaintEvent>
#include <QSpinBox>

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/GridPainting.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "purchases/GoodsReceipt.h"
#include "purchases/PurchaseRegister.h"
#include "purchases/Register.h"
#include "purchases/TFdPZ.h"
#include "purchases/TFdPZAdd.h"
#include "purchases/TFzakPoz.h"
#include "purchases/TFdokPZW.h"
#include "purchases/TFzak.h"
#include "shell/Tdane.h"
#include "core/tests/SaveFaults.h"
#include "purchases/TFKorPoz.h"
#include "purchases/TFfaktAddKZ.h"
#include "purchases/TFzakAdd.h"
#include "payments/Register.h"
#include "payments/TFakZap.h"
#include "printing/builders/SalesRegisterPrints.h"
#include "receivables/Register.h"
#include "core/Spreadsheet.h"
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QDateEdit>
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class ReceiptScreensTest : public test::EngineTest {
  protected:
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
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.A")}, {"Kod", QString("A")},
                                       {"Mag", QString("1")}, {"Nazw", QString("Towar A")},
                                       {"TU", QString("T")}, {"NVat", QString("23%")}, {"Vat", 23.0},
                                       {"STAN", 0.0}, {"PZ", 0.0}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    void TearDown() override {
        DestroyForms();
        dane = nullptr;
        session_.reset();
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        RightC1.clear();
        RightZ3.clear();
        RightKA2.clear();
        EngineTest::TearDown();
    }
    // A receipt of today from the supplier, with a line of goods A for each quantity.
    void MakeReceipt(const QString& id = "R1", int nr = 1, const QString& alias = "HURT",
                     const QList<double>& quantities = {5}) {
        TReceiptHeader h;
        h.ID = id;
        h.Rej = "PZ";
        h.Nr = nr;
        h.Rok = QDate::currentDate().toString("yyyy");
        h.NrR = QString("PZ/%1").arg(nr);
        h.Dwy = QDate::currentDate().toString("yyyyMMdd");
        h.Alias = alias;
        ASSERT_EQ(SaveReceiptHeader(h, true), QString());
        for (double q : quantities) {
            TPurchaseLine l;
            l.Kod = "A";
            l.Nazw = "Towar A";
            l.il = q;
            l.CN = 10;
            l.CB = 12.3;
            l.NVat = "23%";
            ASSERT_TRUE(AddReceiptLine(h, l)) << S(LastExecError);
        }
    }
    // A purchase with a full supplier block, to be corrected.
    void MakeCorrectedPurchase() {
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")},
                                       {"NrR", QString("ZAK/1")}, {"Alias", QString("HURT")},
                                       {"NIP", QString("5260001246")}, {"Nazw", QString("Hurtownia")},
                                       {"KodP", QString("00-001")}, {"Mias", QString("Warszawa")},
                                       {"Ulic", QString("Prosta 1")}, {"NB", QString("N")},
                                       {"Kurs", 1.0}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1);
    }
    // A line of the corrected purchase: 5 pcs. of goods A at 10 net, 23%.
    void AddCorrectedPurchaseLine(const char* id) {
        TPurchaseLine l;
        l.ID = id;
        l.IDf = "P1";
        l.Kod = "A";
        l.Nazw = "Towar A";
        l.il = 5;
        l.JM = "szt";
        l.CN = 10;
        l.CB = 12.3;
        l.Cz = 10;
        l.NVat = "23%";
        l.Akt = "T";
        ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1);
    }
    // The corrected purchase with the lines (each as AddCorrectedPurchaseLine writes it).
    void MakeCorrectedPurchaseWith(std::initializer_list<const char*> lines) {
        MakeCorrectedPurchase();
        for (const char* id : lines) AddCorrectedPurchaseLine(id);
    }
    // That purchase and a new correction of it shown; nullptr when the purchase was not written.
    TFfaktAddKZ* ShownCorrectionOf(std::initializer_list<const char*> lines) {
        MakeCorrectedPurchaseWith(lines);
        if (HasFatalFailure()) return nullptr;
        auto* k = EnsureForm<TFfaktAddKZ>();
        k->OpenMode = "N";
        k->CorrectedID = "P1";
        k->show();
        QApplication::processEvents();
        return k;
    }
    double Stan() { return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'A'").toDouble(); }
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

TEST_P(ReceiptScreensTest, TheChooserAttachesAndTheEditorGivesTheReceiptBack) {
    MakeReceipt();
    TestUi().modalHandlers["TFdokPZW"] = [](QDialog* d) {
        auto* w = static_cast<TFdokPZW*>(d);
        w->show();
        QApplication::processEvents();
        w->Aoper->Click("Z");
        w->Bwyb->click();
        return w->result();
    };
    auto* f = EnsureForm<TFzakAdd>();
    f->OpenMode = "N";
    f->show();
    QApplication::processEvents();
    f->Ealias->setText("HURT");
    f->findChild<QPushButton*>("BPZ")->click();
    ASSERT_EQ(f->Lines().size(), 1) << S(TestUi().log.join("; "));
    EXPECT_EQ(ReadReceiptLink("R1").state(), ReceiptState::Attached);
    EXPECT_DOUBLE_EQ(Stan(), 5);
    // "Usuń" on a receipt's line detaches the receipt.
    f->SG->setCurrentCell(0, 1);
    TestUi().Answer({mrYes});
    f->findChild<QPushButton*>("BusPoz")->click();
    EXPECT_EQ(TestUi().questions.last(), "Usunąć PZ z Faktury ?");
    EXPECT_TRUE(f->Lines().isEmpty());
    EXPECT_EQ(ReadReceiptLink("R1").state(), ReceiptState::Standalone);
    // Attached again, then the purchase is given up: the receipt stands alone again.
    f->findChild<QPushButton*>("BPZ")->click();
    ASSERT_EQ(f->Lines().size(), 1);
    ASSERT_TRUE(f->Draft().Discard()) << S(LastExecError);
    EXPECT_EQ(ReadReceiptLink("R1").state(), ReceiptState::Standalone);
    EXPECT_EQ(ReadReceiptLink("R1").lineOwners, QStringList{"R1"});
    EXPECT_DOUBLE_EQ(Stan(), 5);
    f->hide();
}

TEST_P(ReceiptScreensTest, ACorrectionKeepsItsPairsOnlyWhenSaved) {
    MakeCorrectedPurchase();
    TPurchaseLine l;
    l.ID = "L1";
    l.IDf = "P1";
    l.Kod = "A";
    l.Nazw = "Towar A";
    l.il = 5;
    l.CN = 10;
    l.CB = 12.3;
    l.Cz = 10;
    l.NVat = "23%";
    l.Akt = "T";
    ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1);
    auto* k = EnsureForm<TFfaktAddKZ>();
    for (bool save : {false, true}) {
        k->OpenMode = "N";
        k->CorrectedID = "P1";
        k->show();
        QApplication::processEvents();
        k->DBG->selectRow(0);
        k->APoperacje->Click("ZWR1");
        EXPECT_DOUBLE_EQ(Stan(), -5);
        EXPECT_EQ(k->STb->text(), FormatAmount(-61.5));
        if (save) {
            k->Bzap->click();
        } else {
            k->reject();
        }
        EXPECT_FALSE(k->isVisible());
        EXPECT_DOUBLE_EQ(Stan(), save ? -5 : 0);
        EXPECT_EQ(Count("spec", "Typ IN ('KZM', 'KZP')"), save ? 2 : 0);
        EXPECT_EQ(Count("zakupy", "Typ = 'KZK'"), save ? 1 : 0);
    }
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("zakupy") + " WHERE Typ = 'KZK'").toDouble(), -61.5);
}


TEST_P(ReceiptScreensTest, TheCorrectionSaveChecksTheSupplierAndTheNumberAndMakesTheCard) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    MakeCorrectedPurchase();
    TPurchaseLine l;
    l.ID = "L1";
    l.IDf = "P1";
    l.Kod = "A";
    l.Nazw = "Towar A";
    l.il = 5;
    l.CN = 10;
    l.CB = 12.3;
    l.NVat = "23%";
    l.Akt = "T";
    ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1);
    const QString year = QDate::currentDate().toString("yyyy");
    auto* k = EnsureForm<TFfaktAddKZ>();
    k->OpenMode = "N";
    k->CorrectedID = "P1";
    k->show();
    QApplication::processEvents();
    EXPECT_EQ(k->Ekp->text(), "00-001");
    EXPECT_EQ(k->Eul->text(), "Prosta 1");
    auto saved = [&] { return Count("zakupy", "Typ = 'KZK' AND Anul = 'N'"); };
    // Without lines nothing is asked.
    k->Bzap->click();
    EXPECT_EQ(TestUi().LastNotice(), "Nie wprowadzono jeszcze pozycji do dokumentu");
    k->DBG->selectRow(0);
    k->APoperacje->Click("ZWR1");

    const QString noNip = "Czy zapisać fakturę mimo braku NIPu klienta ?";
    const QString badNip = "Czy zapisać fakturę mimo niepoprawnego NIPu klienta ?";
    struct Case {
        const char* nip;
        const char* prefix;
        QStringList asked;  // each answered No
    };
    for (const Case& c : {Case{"", "", {noNip}}, Case{"123", "", {badNip}},
                          Case{"123", "PL", {badNip}}}) {
        TestUi().questions.clear();
        k->ENIP->setText(c.nip);
        k->Enipx->setText(c.prefix);
        TestUi().Answer({mrNo});
        k->Bzap->click();
        EXPECT_EQ(S(TestUi().questions.join("|")), S(c.asked.join("|"))) << c.nip << c.prefix;
        EXPECT_TRUE(k->isVisible());
        EXPECT_EQ(saved(), 0);
    }
    // An empty NIP accepted is asked about again as an invalid one.
    TestUi().questions.clear();
    k->ENIP->clear();
    k->Enipx->clear();
    TestUi().Answer({mrYes, mrNo});
    k->Bzap->click();
    EXPECT_EQ(S(TestUi().questions.join("|")), S(noNip + "|" + badNip));
    // A foreign prefix is not checked; the address is required field by field.
    k->ENIP->setText("DE123");
    k->Enipx->setText("de");
    emit k->Enipx->textEdited("de");
    EXPECT_EQ(k->Enipx->text(), "DE");
    k->Emi->clear();
    TestUi().questions.clear();
    k->Bzap->click();
    EXPECT_TRUE(TestUi().questions.isEmpty());
    EXPECT_EQ(TestUi().LastHint(), "Wprowadź miejscowość dostawcy");
    k->Emi->setText("Berlin");

    // A number other than the next one is asked about; a stored number refuses.
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("KX")}, {"Typ", QString("KZK")},
                                   {"Rej", k->CBr->currentText()}, {"Nr", 5}, {"Rok", year},
                                   {"Mc", QDate::currentDate().toString("MM")},
                                   {"Dwy", QDate::currentDate().toString("yyyyMMdd")},
                                   {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    k->Enr->setValue(5);
    TestUi().questions.clear();
    TestUi().Answer({mrYes});
    k->Bzap->click();
    ASSERT_EQ(TestUi().questions.size(), 1);
    EXPECT_EQ(S(TestUi().questions[0]),
              S("Nr dokumentu nie jest numerem kolejnym czy zapisać z tym numerem ?\r\rNumer "
                "kolejny to " +
                k->CBr->currentText() + "/6"));
    EXPECT_EQ(S(TestUi().LastNotice()),
              S("Dokument z nr " + k->CBr->currentText() + "/5/" + year + " jest już zapisany"));
    EXPECT_EQ(saved(), 1) << "only the other one";

    // The next number, the alias left empty: the NIP names a new card, which becomes the supplier.
    k->Enr->setValue(6);
    k->Ealias->clear();
    k->Mk->setPlainText("nowy dostawca");
    k->CBKP->setChecked(false);
    k->Bzap->click();
    EXPECT_FALSE(k->isVisible());
    EXPECT_EQ(TestUi().LastNotice(), "Dokument został zapisany");
    TDataSet card;
    ASSERT_TRUE(OpenQuery(card, "SELECT * FROM " + Tab("klienci") + " WHERE Alias = 'DE123'"));
    ASSERT_FALSE(card.Eof());
    EXPECT_TRUE(card.Str("ID").startsWith("DE"));
    EXPECT_EQ(card.Str("Rodz"), "o");
    EXPECT_EQ(card.Str("notk"), "nowy dostawca");
    EXPECT_EQ(card.Str("Mias"), "Berlin");
    TDataSet h;
    ASSERT_TRUE(OpenQuery(h, "SELECT * FROM " + Tab("zakupy") + " WHERE Typ = 'KZK' AND Nr = 6"));
    ASSERT_FALSE(h.Eof());
    EXPECT_EQ(h.Str("IDk"), card.Str("ID"));
    EXPECT_EQ(h.Str("NIPx"), "DE");
    EXPECT_EQ(h.Str("Wal"), DomesticCurrency);
    EXPECT_EQ(h.Str("Alias"), "DE123");
}

TEST_P(ReceiptScreensTest, ThePairDialogChangesALineOrAddsOneFromOutsideAndTheButtonSavePays) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    auto* k = ShownCorrectionOf({"L1"});
    if (!k) return;
    ASSERT_TRUE(k->CBKP->isVisible());
    // The supplier by its alias: a live card is taken, an unknown alias changes nothing.
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("DE.1")}, {"Alias", QString("DOST")}, {"NIP", QString("5260001246")},
                                    {"Nazw", QString("Dostawca")}, {"Nazw2", QString("Sp. z o.o.")},
                                    {"Mias", QString("Łódź")}, {"KodP", QString("90-001")},
                                    {"Ulic", QString("Długa 2")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    for (const char* alias : {"DOST", "NIKT"}) {
        k->Ealias->setText(alias);
        emit k->Ealias->editingFinished();
    }
    EXPECT_EQ(k->SupplierID, "DE.1");
    EXPECT_EQ(k->En1->toPlainText(), "Dostawca Sp. z o.o.");
    k->Ealias->setText("DOST");
    auto text = [](QDialog* d, const char* name) { return d->findChild<QLineEdit*>(name); };
    // From the list: 3 instead of 5, the difference shown before it is written.
    TestUi().modalHandlers["TFKorPoz"] = [&](QDialog* d) {
        EXPECT_EQ(text(d, "Ekod")->text(), "A");
        EXPECT_TRUE(text(d, "Ekod")->isReadOnly());
        EXPECT_DOUBLE_EQ(VariantToFloat(text(d, "Eil2")->text()), 5);
        text(d, "Eil2")->setText("3");
        EXPECT_EQ(d->findChild<QLabel*>("STrn")->text(), FormatAmount(-20.0));
        EXPECT_EQ(d->findChild<QLabel*>("STrv")->text(), FormatAmount(-4.6));
        EXPECT_EQ(d->findChild<QLabel*>("STrb")->text(), FormatAmount(-24.6));
        return int(QDialog::Accepted);
    };
    k->DBG->selectRow(0);
    k->APoperacje->Click("WYB");
    EXPECT_DOUBLE_EQ(Stan(), -2);
    // From outside the list: a service of 100.00 net; its name is required.
    TestUi().modalHandlers["TFKorPoz"] = [&](QDialog* d) {
        auto* dialog = qobject_cast<purchasing::TFKorPoz*>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        for (const char* name : {"Ekod", "Ekod2", "Eil"}) text(d, name)->setText(name[1] == 'i' ? "0" : "");
        dialog->Mnazw->setPlainText({});
        dialog->Mnazw2->setPlainText({});
        EXPECT_FALSE(dialog->Accept());
        EXPECT_EQ(TestUi().LastHint(), "Należy wprowadzić Nazwę");
        dialog->Mnazw2->setPlainText("Transport");
        dialog->Eil2->setText("1");
        dialog->Ece2->setText("100");
        dialog->CBjm2->setCurrentText("usł");
        dialog->CBvat2->setCurrentText("23%");
        if (dialog->CBvat2->currentText().isEmpty()) dialog->CBvat2->addItem("23%");
        EXPECT_TRUE(dialog->Accept());
        return int(QDialog::Accepted);
    };
    k->APoperacje->Click("DOD");
    EXPECT_EQ(Count("spec", "Typ IN ('KZM', 'KZP')"), 4);
    EXPECT_DOUBLE_EQ(Stan(), -2);
    EXPECT_EQ(k->STb->text(), FormatAmount(98.4));
    // Days to pay 0: the whole difference is proposed; the button's save pays it by bank.
    EXPECT_EQ(k->Ezap->text(), FormatAmount(98.4));
    // "Kasa" and "Bank" exclude each other: ticking one clears the other.
    ASSERT_TRUE(k->CBKP->isChecked());
    k->CBbank->setChecked(true);
    EXPECT_FALSE(k->CBKP->isChecked());
    k->CBKP->setChecked(true);
    EXPECT_FALSE(k->CBbank->isChecked());
    k->CBbank->setChecked(true);
    k->Bzap->click();
    EXPECT_FALSE(k->isVisible());
    EXPECT_EQ(Count("platn", "ID LIKE 'BW%'"), 1);
    EXPECT_EQ(Count("platn"), 1);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE Typ = 'KZK'").toDouble(), 98.4);
    EXPECT_EQ(QueryValue("SELECT IDk FROM " + Tab("zakupy") + " WHERE Typ = 'KZK'").toString(), "DE.1");
    // Saved by F12, a new correction records no payment. The return of the line's whole 5 is
    // refused while the purchase holds 3 of them after the first correction.
    k->OpenMode = "N";
    k->CorrectedID = "P1";
    k->show();
    QApplication::processEvents();
    k->DBG->selectRow(0);
    k->APoperacje->Click("ZWR1");
    EXPECT_EQ(TestUi().LastNotice(), ReturnAboveSoldText + "A " + FormatQuantity(3.0));
    EXPECT_EQ(Count("spec", "Typ IN ('KZM', 'KZP')"), 4);
    AddCorrectedPurchaseLine("L2");  // another 5 of A on the purchase
    if (HasFatalFailure()) return;
    k->APoperacje->Click("ZWR1");
    EXPECT_EQ(Count("spec", "Typ IN ('KZM', 'KZP')"), 6);
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(k, &f12);
    EXPECT_FALSE(k->isVisible());
    EXPECT_EQ(Count("zakupy", "Typ = 'KZK'"), 2);
    EXPECT_EQ(Count("platn"), 1);
}

// A pair added keeps the rows of the pairs before it as they are (their items, which a repaint
// of them would follow) and fills its own two; a pair deleted fills again the rows it moves up.
// After each the grid shows every pair in order with its number, no row current or selected, from
// its top.
TEST_P(ReceiptScreensTest, APairAddedToThePurchaseCorrectionFillsOnlyItsOwnRows) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    auto* k = ShownCorrectionOf({"L1", "L2", "L3"});
    if (!k) return;
    auto items = [k] {
        QList<QTableWidgetItem*> all;
        for (int r = 0; r < k->SG->rowCount(); ++r)
            for (int c = 0; c < k->SG->columnCount(); ++c) all << k->SG->item(r, c);
        return all;
    };
    auto expectShownInOrder = [k] {
        for (int r = 0; r < k->SG->rowCount(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_TRUE(k->SG->item(r, 0) && k->SG->item(r, 8));
            EXPECT_EQ(k->SG->item(r, 0)->text(), QString::number(r / 2 + 1));
            EXPECT_EQ(k->SG->item(r, 8)->text(), k->SG->item(r - r % 2, 8)->text());
            if (r >= 2 && r % 2 == 0)
                EXPECT_NE(k->SG->item(r, 8)->text(), k->SG->item(r - 2, 8)->text());
            EXPECT_EQ(k->SG->item(r, 2)->text(), FormatQuantity(r % 2 ? 0.0 : -5.0));
        }
        EXPECT_FALSE(k->SG->currentIndex().isValid());
        EXPECT_FALSE(k->SG->selectionModel()->hasSelection());
        EXPECT_EQ(k->SG->verticalScrollBar()->value(), 0);
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        k->SG->setCurrentCell(k->SG->rowCount() - 1, 1);
        const QList<QTableWidgetItem*> kept = items();
        k->DBG->selectRow(row);
        k->APoperacje->Click("ZWR1");
        ASSERT_EQ(k->SG->rowCount(), 2 * (row + 1));
        EXPECT_EQ(items().mid(0, kept.size()), kept);
        expectShownInOrder();
    }
    const QString second = k->SG->item(2, 8)->text();
    k->SG->setCurrentCell(0, 1);
    TestUi().Answer({mrYes});
    k->APoperacje->Click("USP");
    ASSERT_EQ(k->SG->rowCount(), 4);
    EXPECT_EQ(k->SG->item(0, 8)->text(), second);
    expectShownInOrder();
    k->reject();
}

// A pair added repaints of the pairs' grid only its own two rows: while the pairs fit the grid,
// when their rows widen the row numbers (the tenth row) or bring the scroll bar (the grid
// narrowed: of the rows kept, only the stretched column and the strip the columns after it
// uncover), and once they are added below the rows shown (nothing). After each, and after a pair
// deleted, the grid and its row numbers on the screen are what they show painted afresh.
TEST_P(ReceiptScreensTest, APairAddedToThePurchaseCorrectionRepaintsOnlyItsOwnRows) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    auto* k = ShownCorrectionOf({"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"});
    if (!k) return;
    QWidget* grid = k->SG->viewport();
    auto expectScreenIsFresh = [k, grid] {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        for (QWidget* part : {grid, k->SG->verticalHeader()->viewport()}) {
            if (part->width() == 0) continue;  // no rows: no row numbers
            const QPoint at = part->mapTo(k, QPoint());
            const QImage screen = k->screen()
                                      ->grabWindow(k->winId(), at.x(), at.y(), part->width(),
                                                   part->height())
                                      .toImage()
                                      .convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(screen, part->grab().toImage().convertToFormat(QImage::Format_RGB32));
        }
    };
    test::TPaintedRegion painted;
    grid->installEventFilter(&painted);
    bool widened = false, narrowed = false, below = false;
    for (int row = 0; row < k->Corrected->rowCount({}); ++row) {
        SCOPED_TRACE(row);
        const int kept = k->SG->rowCount(), width = grid->width();
        const int numbers = k->SG->verticalHeader()->width();
        painted.region = {};
        k->DBG->selectRow(row);
        k->APoperacje->Click("ZWR1");
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        ASSERT_EQ(k->SG->rowCount(), kept + 2);
        widened |= kept > 0 && k->SG->verticalHeader()->width() != numbers;
        QRegion own(0, k->SG->rowViewportPosition(kept), grid->width(), grid->height());
        if (kept > 0 && grid->width() < width) {
            narrowed = true;
            own |= QRect(k->SG->columnViewportPosition(1), 0, k->SG->columnWidth(1), grid->height());
            own |= QRect(grid->width() - (width - grid->width()), 0, width - grid->width(),
                         grid->height());
        }
        if (k->SG->rowViewportPosition(kept) >= grid->height()) below = true;
        else EXPECT_FALSE(painted.region.isEmpty());
        EXPECT_TRUE(painted.region.subtracted(own).isEmpty());
        expectScreenIsFresh();
    }
    grid->removeEventFilter(&painted);
    // the fixture's lines reach every case
    EXPECT_TRUE(widened);
    EXPECT_TRUE(narrowed);
    EXPECT_TRUE(below);
    TestUi().Answer({mrYes});
    k->SG->setCurrentCell(2, 1);
    k->APoperacje->Click("USP");
    ASSERT_EQ(k->SG->rowCount(), 16);
    expectScreenIsFresh();
    k->reject();
}

// "Zwrot wszystkich" returns every line of the purchase, top to bottom, and reads the
// correction's pairs back once for the grid, after the last; a line it may not take back (returned
// already) is refused with its error and the others are returned all the same.
TEST_P(ReceiptScreensTest, ReturningEveryLineOfThePurchaseShowsThePairsOnceAfterTheLast) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    MakeCorrectedPurchaseWith({"L1", "L2", "L3"});
    if (HasFatalFailure()) return;
    auto* k = EnsureForm<TFfaktAddKZ>();
    const struct {
        const char* what;
        int returnedBefore;  // a line returned on its own first, -1 none
    } cases[] = {{"every line", -1}, {"the last line returned before", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        k->OpenMode = "N";
        k->CorrectedID = "P1";
        k->show();
        QApplication::processEvents();
        if (c.returnedBefore >= 0) {
            k->DBG->selectRow(c.returnedBefore);
            k->APoperacje->Click("ZWR1");
        }
        const int errors = int(TestUi().errorCaptions.size());
        RecordStatementRuns(true);
        k->APoperacje->Click("ZWRX");
        const QList<TRecordedStatement> runs = RecordedStatementRuns();
        RecordStatementRuns(false);
        EXPECT_EQ(int(TestUi().errorCaptions.size()) - errors, c.returnedBefore >= 0 ? 1 : 0);
        EXPECT_EQ(std::count_if(runs.cbegin(), runs.cend(),
                                [](const TRecordedStatement& st) {
                                    return st.sql.contains("ORDER BY Poz, IDwz");
                                }),
                  1);
        ASSERT_EQ(k->SG->rowCount(), 6);
        for (int r = 0; r < 6; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(k->SG->item(r, 0)->text(), QString::number(r / 2 + 1));
            EXPECT_EQ(k->SG->item(r, 2)->text(), FormatQuantity(r % 2 ? 0.0 : -5.0));
        }
        EXPECT_EQ(Count("spec", "Typ IN ('KZM', 'KZP')"), 6);
        k->reject();
        EXPECT_EQ(Count("spec", "Typ IN ('KZM', 'KZP')"), 0);
    }
}

// The pair dialog's group boxes measure their titles once, not at every layout of the dialog,
// and their least sizes stay a group box's own as the title, the font or the box's kind change.
TEST_P(ReceiptScreensTest, ThePairDialogsBoxesMeasureTheirTitlesOnceAndSizeAsGroupBoxes) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    // The application's style counting the group boxes' measures.
    struct Counting : QProxyStyle {
        mutable int measured = 0;
        QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                               const QWidget* widget) const override {
            measured += type == CT_GroupBox;
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
    };
    Counting counting;  // outlives the dialog whose boxes use it
    purchasing::TFKorPoz d;
    const struct {
        const char* what;
        std::function<void(QGroupBox*)> change;
    } cases[] = {{"as made", [](QGroupBox*) {}},
                 {"another title", [](QGroupBox* b) { b->setTitle(b->title() + " i dalej"); }},
                 {"a bolder font",
                  [](QGroupBox* b) {
                      QFont f = b->font();
                      f.setBold(true);
                      b->setFont(f);
                  }},
                 {"checkable", [](QGroupBox* b) { b->setCheckable(true); }},
                 {"flat", [](QGroupBox* b) { b->setFlat(true); }}};
    for (const char* name : {"GB1", "GB2", "GBro"}) {
        SCOPED_TRACE(name);
        auto* box = d.findChild<QGroupBox*>(name);
        ASSERT_TRUE(box);
        box->setStyle(&counting);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.change(box);
            const QSize own = box->QGroupBox::minimumSizeHint();
            counting.measured = 0;
            for (int i = 0; i < 3; ++i) EXPECT_EQ(box->minimumSizeHint(), own);
            EXPECT_LE(counting.measured, 1);
            counting.measured = 0;
            EXPECT_EQ(box->minimumSizeHint(), own);
            EXPECT_EQ(counting.measured, 0);
        }
    }
}

// Another window activated over the purchase correction and the correction activated again (the
// pair dialog shown for a pair and hidden) repaint of its grids, their cells and their headers,
// only the current cell of the grid with the focus, where the palette gives an inactive window the
// colours of an active one; the screen shows the grids painted afresh after each.
TEST_P(ReceiptScreensTest, AWindowActivatedOverThePurchaseCorrectionRepaintsOnlyTheFocusedCell) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    auto* k = ShownCorrectionOf({"L1", "L2"});
    if (!k) return;
    k->DBG->selectRow(0);
    k->APoperacje->Click("ZWR1");
    ASSERT_EQ(k->SG->rowCount(), 2);
    k->SG->setCurrentCell(1, 1);
    k->DBG->setCurrentIndex(k->DBG->model()->index(1, 1));
    const auto activated = test::ActivatedWindow;
    QList<QWidget*> parts;
    for (QTableView* grid : std::initializer_list<QTableView*>{k->SG, k->DBG})
        parts << grid->viewport() << grid->horizontalHeader()->viewport()
              << grid->verticalHeader()->viewport();
    for (QWidget* focus : std::initializer_list<QWidget*>{k->Ealias, k->SG, k->DBG}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        ASSERT_TRUE(activated(k));
        focus->setFocus();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        EXPECT_TRUE(focus->hasFocus());
        test::ExpectPaintsAtActivations(k, parts, "the correction active again",
                                        [&](const QList<QRegion>& painted) {
            for (int i = 0; i < parts.size(); ++i) {
                auto* grid = static_cast<QTableView*>(parts[i]->parentWidget());
                const QRegion changed = parts[i] == grid->viewport() && grid == focus
                                            ? QRegion(grid->visualRect(grid->currentIndex()))
                                            : QRegion();
                EXPECT_TRUE((painted[i] - changed).isEmpty())
                    << grid->objectName().toStdString() << " " << i;
                const QPoint at = parts[i]->mapTo(k, QPoint());
                const QImage screen = k->screen()
                                          ->grabWindow(k->winId(), at.x(), at.y(),
                                                       parts[i]->width(), parts[i]->height())
                                          .toImage()
                                          .convertToFormat(QImage::Format_RGB32);
                const QImage fresh =
                    parts[i]->grab().toImage().convertToFormat(QImage::Format_RGB32);
                EXPECT_EQ(screen, fresh) << grid->objectName().toStdString() << " " << i;
            }
        });
    }
    k->reject();
}

TEST_P(ReceiptScreensTest, TheRegisterPaysOutByCashOrBankAndRefusesToReinvoiceACorrection) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    for (const char* id : {"P1", "K1"})
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString(id)}, {"Typ", QString(id[0] == 'K' ? "KZK" : "ZAK")},
                                       {"NrR", QString(id)}, {"Fak", QString("FV 7")}, {"Alias", QString("HURT")},
                                       {"Dwy", today}, {"Wart", 100.0}, {"Zap", 0.0}, {"Wal", QString("PLN")},
                                       {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    ASSERT_TRUE(z->SelectId("P1"));
    TestUi().inputAnswers = {QString("40"), QString("60")};
    z->PayByCash();
    ASSERT_TRUE(z->SelectId("P1"));
    z->PayByBank();
    EXPECT_EQ(Count("platn", "ID LIKE 'KW%'"), 1);
    EXPECT_EQ(Count("platn", "ID LIKE 'BW%'"), 1);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE ID = 'P1'").toDouble(), 100);
    ASSERT_TRUE(z->SelectId("K1"));
    z->Reinvoice();
    EXPECT_EQ(TestUi().LastNotice(), "Nie można refakturować korekty");
    z->hide();
}

// With a session whose dictionaries list client groups and cost kinds (one of them marked as the
// default one) the register opens on every purchase: the group and cost kind filters stay empty,
// whichever entry the dictionaries list first, and a cost kind chosen then narrows the list.
TEST_P(ReceiptScreensTest, TheRegisterOpensOnEveryClientGroupAndCostKind) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    const char* const costs[] = {"Biuro", "Paliwo", ""};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P%1").arg(i)}, {"Typ", QString("ZAK")},
                                       {"NrR", QString("ZAK/%1").arg(i)}, {"Alias", QString("HURT")},
                                       {"Dwy", today}, {"Wart", 100.0}, {"Zap", 0.0},
                                       {"Wal", QString("PLN")}, {"Kosz", QString(costs[i])},
                                       {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    session_ = std::make_unique<Tdane>();
    dane = session_.get();
    auto entry = [](const char* pole, const char* nazw, const char* pole2) {
        DictionaryEntry e;
        e.Pole = pole;
        e.Nazw = nazw;
        e.Pole2 = pole2;
        return e;
    };
    session_->LV = {entry("GK", "Hurtownie", ""), entry("KO", "Biuro", ""),
                    entry("KO", "Paliwo", "T")};
    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    EXPECT_EQ(S(z->CBg->currentText()), "");
    EXPECT_EQ(S(z->CBko->currentText()), "");
    EXPECT_EQ(z->CBg->count(), 2);
    EXPECT_EQ(z->CBko->count(), 4);
    EXPECT_EQ(S(z->CBko->itemText(3)), "-Dowolna kosztowa");
    EXPECT_EQ(z->Model->rowCount(), 3);
    // Shown again, the lists are not filled twice.
    z->hide();
    z->show();
    QApplication::processEvents();
    EXPECT_EQ(z->CBko->count(), 4);
    z->CBko->setCurrentIndex(z->CBko->findText("Paliwo"));
    z->Refresh();
    ASSERT_EQ(z->Model->rowCount(), 1);
    EXPECT_EQ(S(z->Model->Id(0)), "P1");
    z->hide();
}

// The registers of the register's combo come from every live purchase: they are read when the
// user first comes to the combo, not when the window opens; until then the list holds every
// register.
TEST_P(ReceiptScreensTest, TheRegisterReadsItsRegistersWhenTheUserComesToTheirCombo) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    const struct {
        const char* id;
        const char* rej;
        const char* anul;
    } purchases[] = {{"P1", "ZAK", "N"}, {"P2", "ZK2", "N"}, {"P3", "ZAK", "N"}, {"P4", "ZX", "T"}};
    for (const auto& p : purchases)
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString(p.id)}, {"Typ", QString("ZAK")},
                                       {"Rej", QString(p.rej)}, {"NrR", QString(p.id)},
                                       {"Alias", QString("HURT")}, {"Dwy", today}, {"Wart", 10.0},
                                       {"Zap", 0.0}, {"Wal", QString("PLN")}, {"Akt", QString("T")},
                                       {"Anul", QString(p.anul)}, {"Wers", 0}}),
                  1);
    auto* z = EnsureForm<TFzak>();
    RecordStatements(true);
    z->show();
    QApplication::processEvents();
    const QList<TRecordedStatement> opened = RecordedStatements();
    RecordStatements(false);
    for (const TRecordedStatement& st : opened) EXPECT_FALSE(st.sql.contains("DISTINCT Rej")) << S(st.sql);
    EXPECT_EQ(z->CBrej->count(), 1);
    EXPECT_EQ(z->Model->rowCount(), 3);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(z->CBrej, &in);
    QStringList registers;
    for (int i = 0; i < z->CBrej->count(); ++i) registers << z->CBrej->itemText(i);
    EXPECT_EQ(registers, QStringList({"", "ZAK", "ZK2"}));
    EXPECT_EQ(S(z->CBrej->currentText()), "");
    QApplication::sendEvent(z->CBrej, &in);
    EXPECT_EQ(z->CBrej->count(), 3);
    z->CBrej->setCurrentIndex(2);
    z->Refresh();
    ASSERT_EQ(z->Model->rowCount(), 1);
    EXPECT_EQ(S(z->Model->Id(0)), "P2");
    z->hide();
}

// The search by the beginning of the supplier or the invoice number, ignoring case: the rows and
// their order are the list's own, narrowed to the matches, whether few purchases begin with the
// text or more than a thousand (the embedded database reads those two ways), with mixed letter
// cases, a Polish letter and a purchase outside the period among them.
TEST_P(ReceiptScreensTest, TheRegisterSearchFindsEveryPurchaseBeginningWithTheTextInTheListsOrder) {
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    const QString lastYear = QDate::currentDate().addYears(-1).toString("yyyyMMdd");
    {
        Transaction tx;
        int n = 0;
        auto add = [&](const QString& alias, const QString& fak, const QString& dwy) {
            ++n;
            ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P%1").arg(n, 5, 10, QChar('0'))},
                                           {"Typ", QString("ZAK")}, {"Rej", QString("ZAK")},
                                           {"Nr", n}, {"NrR", QString("ZAK/%1").arg(n)},
                                           {"Alias", alias}, {"Fak", fak}, {"Dwy", dwy},
                                           {"Dfa", dwy}, {"Wart", 10.0}, {"Zap", 0.0},
                                           {"Wal", QString("PLN")}, {"Akt", QString("T")},
                                           {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        };
        for (int i = 0; i < 1005; ++i) add("BETA", QString("FV/%1").arg(i), today);
        for (const char* alias : {"beta mała", "Bęben", "ALFA", "Alfa", "alfa", "Alfred", "ĄB"})
            add(QString::fromUtf8(alias), QString::fromUtf8(alias) + "/1", today);
        add("BETA", "FV/OLD", lastYear);
        add("ALFA", "fv/old", lastYear);
        ASSERT_TRUE(tx.Commit());
    }
    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    z->DTod->setDate(QDate::currentDate().addDays(-1));
    struct Case {
        int sort;  // 4 supplier, 2 invoice number
        const char* typed;
        int matches;
    };
    const Case cases[] = {{4, "be", 1006}, {4, "B", 1007}, {4, "al", 4}, {4, "ALF", 4},
                          {4, "bę", 1},    {4, "ą", 1},    {4, "x", 0},  {2, "fv", 1005},
                          {2, "fv/10", 16}, {2, "FV/1004", 1}, {2, "alfa/", 3}};
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        z->CBidx->setCurrentIndex(c.sort);
        z->Esz->clear();
        z->ApplySearch();
        const QString field = c.sort == 4 ? "Alias" : "Fak";
        QStringList expected;  // the whole list in its order, narrowed here
        ASSERT_TRUE(z->Model->ForEachRow([&](const TSqlRow& r) {
            if (r.Str(field).toUpper().startsWith(typed.toUpper())) expected << r.Id();
            return true;
        }));
        z->Esz->setText(typed);
        z->ApplySearch();
        QStringList shown;
        ASSERT_TRUE(z->Model->ForEachRow([&](const TSqlRow& r) {
            shown << r.Id();
            return true;
        }));
        EXPECT_EQ(shown.size(), c.matches) << c.typed;
        EXPECT_EQ(shown, expected) << c.typed;
        QApplication::processEvents();  // the caption counts after the paint, up to its cap
        EXPECT_EQ(S(z->windowTitle()),
                  "Zakupy [" + S(TSqlRowModel::CountText(c.matches > CaptionCountCap ? -1 : c.matches)) + "]")
            << c.typed;
        if (c.matches > 0) {
            ASSERT_GT(z->Model->rowCount(), 0) << c.typed;
            EXPECT_EQ(S(z->Model->Id(0)), S(expected.first())) << c.typed;
        }
    }
    z->Esz->clear();
    z->hide();
}

// The register's "Wartość w PLN" and its export count a currency purchase at its rate for the
// units the rate is quoted for (100 for HUF and JPY).
TEST_P(ReceiptScreensTest, TheRegisterAndItsExportCountCurrencyPurchasesInPlnForTheirUnits) {
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    struct Case {
        const char* id;
        const char* wal;
        double wart, kurs;
        QVariant przel;  // none on rows of before the units were kept
        double pln;
    };
    const Case cases[] = {
        {"P1", "HUF", 18450, 1.0366, 100, 191.25},    // 18 450 × 1.0366 / 100
        {"P2", "JPY", 50000, 2.7123, 100, 1356.15},   // 50 000 × 2.7123 / 100
        {"P3", "EUR", 100, 4.321, QVariant(), 432.10},
    };
    for (const Case& c : cases)
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString(c.id)}, {"Typ", QString("ZAK")},
                                       {"NrR", QString(c.id)}, {"Fak", QString("FV 7")},
                                       {"Alias", QString("HURT")}, {"Dwy", today}, {"Wart", c.wart},
                                       {"Zap", 0.0}, {"Wal", QString(c.wal)}, {"Kurs", c.kurs},
                                       {"przel", c.przel}, {"Akt", QString("T")},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    TRegisterFilter f;
    f.from = f.to = today;
    TExportTable list;
    ASSERT_TRUE(ExportPurchaseList(f, list)) << S(LastExecError);
    ASSERT_EQ(list.rows.size(), 3);
    for (const Case& c : cases)
        for (const QStringList& r : list.rows)
            if (r.value(1) == c.id) {
                EXPECT_EQ(S(r.value(9)), S(VariantToCommaNumber(c.pln))) << c.id;
            }

    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    const int column = z->Model->ColumnOfField("Rozl");
    ASSERT_GE(column, 0);
    int seen = 0;
    for (const Case& c : cases)
        for (int r = 0; r < z->Model->rowCount(); ++r)
            if (z->Model->Id(r) == c.id) {
                ++seen;
                EXPECT_EQ(S(z->Model->data(z->Model->index(r, column)).toString()),
                          S(FormatAmount(c.pln)))
                    << c.id;
            }
    EXPECT_EQ(seen, 3);
    z->hide();
}

// The register's page reads only some of a purchase's fields: each one its columns, its note box
// and its operations (payments, the correction, the supplier's card, the invoices issued, the
// prints) take is read, with its own value.
TEST_P(ReceiptScreensTest, TheRegistersRowsHoldEveryFieldItsColumnsAndOperationsRead) {
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    Row purchase{{"ID", QString("P1")}, {"Typ", QString("ZAK")}, {"Dwy", today}, {"Wal", QString("EUR")},
                 {"NB", QString("T")}, {"KI", QString("2")}, {"Nr", 17}, {"Wart", 123.45},
                 {"Zap", 23.4}, {"Kurs", 4.3215}, {"przel", 1.0}};
    for (const char* text : {"Rej", "Rok", "Mc", "NrR", "Fak", "Dfa", "Alias", "IDk", "Tpl", "Dpl",
                             "Kosz", "DKursD", "RejBOK", "RejZZ", "Defn", "Notk", "RejVWE", "Nazw",
                             "Nazw2", "Kodp", "Mias", "Ulic"})
        purchase.append({text, QString(text).toLower() + "-1"});
    ASSERT_EQ(InsertRow("zakupy", purchase + Row{{"Akt", QString("T")}, {"Anul", QString("N")},
                                                 {"Wers", 0}}),
              1)
        << S(LastExecError);
    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    ASSERT_TRUE(z->SelectId("P1"));
    const TSqlRow row = z->Model->Row(z->CurrentRow());
    for (const auto& [field, value] : purchase)
        if (value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(row.Float(field), value.toDouble()) << S(field);
        else
            EXPECT_EQ(S(row.Str(field)), S(value.toString())) << S(field);
    EXPECT_EQ(S(z->M1->toPlainText()), "notk-1");
    z->hide();
}

TEST_P(ReceiptScreensTest, TheRegisterHandsThePurchaseToTheCompensationEditorWithThePaymentRight) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    for (const char* id : {"P1", "P2"})
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString(id)}, {"Typ", QString("ZAK")}, {"NrR", QString(id)},
                                       {"Fak", QString("FV 7")}, {"Alias", QString(id[1] == '1' ? "HURT" : "INNY")},
                                       {"Dwy", today}, {"Wart", 100.0}, {"Zap", 0.0}, {"Wal", QString("PLN")},
                                       {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    RegisterReceivableScreens();
    QStringList handed;
    TestUi().modalHandlers["TFPlatnMAdd"] = [&handed](QDialog* d) {
        handed << d->property("OpenMode").toString() << d->property("DocID").toString()
               << d->property("ClientAlias").toString();
        return int(QDialog::Accepted);
    };
    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    // Without the right to add payments nothing opens.
    RightKA2 = "N";
    ASSERT_TRUE(z->SelectId("P1"));
    z->Compensate();
    EXPECT_EQ(TestUi().LastNotice(), "Nie posiadasz odpowienich uprawnień.");
    EXPECT_TRUE(handed.isEmpty());
    RightKA2 = "T";
    z->Compensate();
    EXPECT_EQ(handed, QStringList({"N", "P1", "HURT"}));
    EXPECT_EQ(z->CurrentId(), "P1");
    z->hide();
}

TEST_P(ReceiptScreensTest, TheReceiptEditorAddsAndChangesLinesInTheLineEditor) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    auto* e = EnsureForm<TFdPZAdd>();
    e->OpenMode = "N";
    e->show();
    QApplication::processEvents();
    e->Ealias->setText("HURT");
    TestUi().modalHandlers["TFzakPoz"] = [](QDialog* d) {
        auto* poz = static_cast<TFzakPoz*>(d);
        EXPECT_EQ(poz->OpenMode, "N");
        EXPECT_EQ(poz->ReceiptID, poz->DocID);
        poz->Ekod->setText("A");
        poz->Enazw->setText("Towar A");
        poz->Eil->setText("4");
        poz->Ec->setText("10");
        poz->CBsv->setEditText("23%");
        poz->CBjm->setEditText("szt");
        poz->BzapClick();
        return poz->result();
    };
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QApplication::sendEvent(e, &f6);
    ASSERT_EQ(e->SG->rowCount(), 1) << S(TestUi().log.join("; "));
    EXPECT_DOUBLE_EQ(Stan(), 4);
    EXPECT_EQ(e->OpenMode, "E");
    TestUi().modalHandlers["TFzakPoz"] = [](QDialog* d) {
        auto* poz = static_cast<TFzakPoz*>(d);
        EXPECT_EQ(poz->OpenMode, "E");
        poz->Eil->setText("6");
        poz->BzapClick();
        return poz->result();
    };
    e->SG->selectRow(0);
    e->OpenLineEditor(true);
    EXPECT_DOUBLE_EQ(Stan(), 6) << S(TestUi().log.join("; "));
    // From the catalogue (F7): the code typed moves to the goods, the name and the filters
    // narrow the list, and the goods is chosen with Enter.
    for (const auto& [id, code, name, kind, producer, currency] :
         {std::tuple{"T.B", "B1", "Usługa montażu", "U", "", ""},
          std::tuple{"T.K", "KM1", "Towar komisowy", "M", "PROD", "EUR"}}) {
        ASSERT_EQ(InsertRow("towary", {{"ID", QString(id)}, {"Kod", QString(code)},
                                       {"Mag", QString("1")}, {"Nazw", QString(name)},
                                       {"TU", QString(kind)}, {"PR", QString(producer)},
                                       {"Wal", QString(currency)}, {"Cz", 20.0}, {"VAT", 23.0},
                                       {"STAN", 1.0}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QApplication::sendEvent(e, &f7);
    ASSERT_TRUE(e->PanKa->isVisible());
    auto type = [](QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
    };
    type(e->Esz, "b");
    ASSERT_EQ(e->Goods->rowCount({}), 3);
    EXPECT_EQ(S(e->Goods->Id(e->DBGk->currentIndex().row())), "T.B");
    type(e->Esz, "Q");
    EXPECT_EQ(e->Goods->rowCount({}), 3) << "the search never narrows the list";
    type(e->Eszn, "TOWAR");
    EXPECT_EQ(e->Goods->rowCount({}), 2) << "the name narrows it, ignoring case";
    EXPECT_TRUE(e->Esz->text().isEmpty());
    e->CBro->setCurrentIndex(3);
    emit e->CBro->activated(3);
    ASSERT_EQ(e->Goods->rowCount({}), 1) << "consigned goods";
    EXPECT_EQ(S(e->Goods->Id(0)), "T.K");
    // In another currency the price is divided by the receipt's rate; gross on a gross basis.
    e->CBNB->setCurrentIndex(1);
    e->Ekur->setText("4");
    EXPECT_EQ(S(e->Goods->Text(0, 3)), S(FormatAmount(6.15)));
    e->CBNB->setCurrentIndex(0);
    e->Ekur->setText("1");
    e->CBro->setCurrentIndex(0);
    type(e->Eszn, "");
    type(e->Esz, "A");
    emit e->Esz->textEdited("A");
    TestUi().modalHandlers["TFzakPoz"] = [](QDialog* d) {
        auto* poz = static_cast<TFzakPoz*>(d);
        EXPECT_EQ(poz->PresetCode, "A");
        EXPECT_EQ(poz->Ekod->text(), "A");
        poz->CBjm->setEditText("szt");
        poz->Eil->setText("1");
        poz->Ec->setText("10");
        poz->CBsv->setEditText("23%");
        poz->BzapClick();
        return poz->result();
    };
    ASSERT_TRUE(e->DBGk->currentIndex().isValid());
    emit e->Esz->returnPressed();
    EXPECT_EQ(e->SG->rowCount(), 2) << S(TestUi().modalsShown.join("; ") + " | " + TestUi().log.join("; "));
    EXPECT_DOUBLE_EQ(Stan(), 7) << S(TestUi().log.join("; "));
    e->reject();
}

// The current purchase's lines as "PZ.xls": with its purchase prices, and with the sale prices of
// each code's goods card (the line's own warehouse first; zeros without a card).
TEST_P(ReceiptScreensTest, TheCurrentPurchaseExportsItsLinesWithPurchaseOrSalePrices) {
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")}, {"NrR", QString("ZAK/1")},
                                   {"Fak", QString("007")}, {"Alias", QString("HURT")}, {"Dwy", today},
                                   {"Wart", 100.0}, {"Zap", 0.0}, {"Wal", QString("PLN")},
                                   {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    struct Line {
        const char *id, *kod, *mag, *anul;
        double il, cz, cena;
    };
    for (const Line& l : {Line{"S1", "A", "2", "N", 1.5, 10.005, 2.5}, Line{"S2", "X", "1", "N", 2, 3.333, 0},
                          Line{"S3", "A", "1", "T", 9, 1, 1}})
        ASSERT_EQ(InsertRow("spec", {{"ID", QString(l.id)}, {"IDf", QString("P1")}, {"Typ", QString("ZAK")},
                                     {"Kod", QString(l.kod)}, {"Nazw", QString("Towar ") + l.kod},
                                     {"NVAT", QString("23%")}, {"JM", QString("szt")}, {"Mag", QString(l.mag)},
                                     {"il", l.il}, {"Cz", l.cz}, {"Cena", l.cena},
                                     {"Anul", QString(l.anul)}, {"Wers", 0}}),
                  1);
    ASSERT_EQ(UpdateRowById("towary", {{"CN1", 10.0}, {"CB1", 12.3}}, "T.A"), 1);
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.A2")}, {"Kod", QString("A")}, {"Mag", QString("2")},
                                   {"Nazw", QString("Towar A")}, {"CN1", 20.0}, {"CB1", 24.6},
                                   {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    QTemporaryDir dir;
    QString proposed;
    ListExporter = [&proposed](const TExportTable& t, const QString& f) {
        proposed = f;
        ExportTableToExcel(t, f);
    };
    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    ASSERT_TRUE(z->SelectId("P1"));
    const struct {
        const char* button;
        QStringList captions, first, second;
    } cases[] = {
        {"BexPZ",
         {"Kod towaru", "Nazwa Towaru", "VAT", "JM", "Ilość", "Cena zakupu", "Wartość zakupu", "Cena dewizowa"},
         {"A", "Towar A", "23%", "szt", "1,5", "10,01", "15,02", "2,5"},
         {"X", "Towar X", "23%", "szt", "2", "3,33", "6,66", "0"}},
        {"BexPZsp",
         {"Kod towaru", "Nazwa Towaru", "VAT", "JM", "Ilość", "Cena netto", "Cena brutto"},
         {"A", "Towar A", "23%", "szt", "1,5", "20", "24,6"},
         {"X", "Towar X", "23%", "szt", "2", "0", "0"}},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString(c.button) + ".xlsx");
        TestUi().fileAnswers = {path};
        z->findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(S(proposed), "PZ.xls");
        const SpreadsheetData x = ReadXlsx(path);
        ASSERT_TRUE(x.ok()) << S(x.error);
        const SheetTable* t = x.Sheet(0);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->RowCount(), 3) << "the cancelled line is left out";
        auto row = [&](int r) {
            QStringList cells;
            for (int i = 0; i < c.captions.size(); ++i) {
                const QString v = t->Cell(r, i);
                const auto n = ParseTypedNumber(v);
                cells << (r > 0 && i >= 4 && n ? VariantToCommaNumber(*n) : v);
            }
            return cells;
        };
        EXPECT_EQ(row(0), c.captions) << c.button;
        EXPECT_EQ(row(1), c.first) << c.button;
        EXPECT_EQ(row(2), c.second) << c.button;
    }
    ListExporter = nullptr;
    z->hide();
}

// "Zmień kwotę DO ZAPŁATY" goes through the payment dialog: it shows the purchase, and the amount
// and the date chosen there are noted on the invoice; taking everything back clears the date.
TEST_P(ReceiptScreensTest, ThePaymentNotedOnAPurchaseComesFromThePaymentDialogWithItsDate) {
    RegisterPaymentScreens();
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    for (const char* id : {"P1", "K1"})
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString(id)}, {"Typ", QString(id[0] == 'K' ? "KZK" : "ZAK")},
                                       {"NrR", QString(id[0] == 'K' ? "KZ/1" : "ZAK/1")},
                                       {"RejZZ", QString(id[0] == 'K' ? "ZAK/1" : "")},
                                       {"Fak", QString("FV 7")}, {"Alias", QString("HURT")},
                                       {"Nazw", QString("Hurtownia")}, {"KodP", QString("00-001")},
                                       {"Mias", QString("Warszawa")}, {"Ulic", QString("Prosta 1")},
                                       {"Dwy", today}, {"Wart", 100.0}, {"Zap", 30.0},
                                       {"Wal", QString("EUR")}, {"Akt", QString("T")},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    struct Step {
        const char* typed;  // nullptr: "Cofnij wpłatę"
        QDate date;
        double zap;
        QString dpl;
    };
    const Step steps[] = {{"20", QDate(2026, 3, 31), 50, "20260331"},
                          {"50", QDate(2026, 4, 1), 100, "20260401"},
                          {nullptr, QDate(2026, 4, 2), 0, ""}};
    for (const Step& st : steps) {
        QStringList shown;
        TestUi().modalHandlers["TFakZap"] = [&](QDialog* d) {
            auto* f = static_cast<TFakZap*>(d);
            shown << f->Lfv->text() << f->Enr->text() << f->Lwal->text() << f->Lwa->text()
                  << f->Lwp->text() << f->Ekw->text() << (f->Lk->isVisible() ? f->Lk->text() : "")
                  << f->M1->toPlainText();
            EXPECT_EQ(f->DTP->date(), QDate::currentDate()) << "the dialog offers today";
            f->DTP->setDate(st.date);
            if (!st.typed) {
                f->BcofClick();
            } else {
                f->Ekw->setText(st.typed);
                f->BzapClick();
            }
            return f->result();
        };
        ASSERT_TRUE(z->SelectId("P1"));
        const double before = QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE ID = 'P1'").toDouble();
        z->RecordPaymentOnInvoice();
        ASSERT_EQ(shown.size(), 8) << S(TestUi().log.join("; "));
        EXPECT_EQ(shown.mid(0, 7), QStringList({"ZAK/1", "FV 7", "EUR", FormatAmount(100.0), FormatAmount(before),
                                                FormatAmount(100 - before), "KZ/1"}));
        EXPECT_EQ(S(shown[7]), "Hurtownia\n\n00-001 Warszawa\nProsta 1");
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT Zap, Dpl FROM " + Tab("zakupy") + " WHERE ID = 'P1'"));
        EXPECT_DOUBLE_EQ(ds.Float("Zap"), st.zap);
        EXPECT_EQ(S(ds.Str("Dpl")), S(st.dpl));
    }
    // Closed without saving: nothing is noted.
    TestUi().RejectModal("TFakZap");
    ASSERT_TRUE(z->SelectId("P1"));
    z->RecordPaymentOnInvoice();
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE ID = 'P1'").toDouble(), 0);
    z->hide();
}

TEST_P(ReceiptScreensTest, WithoutTheChangeRightNothingIsChangedOrDeleted) {
    MakeReceipt();
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")}, {"NrR", QString("ZAK/1")},
                                   {"Dwy", today}, {"Wart", 100.0}, {"Zap", 0.0}, {"Dpl", today},
                                   {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    RightZ3 = "N";
    const QStringList before = test::TableSnapshot({"zakupy", "dok", "spec", "towary"});
    auto* z = EnsureForm<TFzak>();
    z->show();
    QApplication::processEvents();
    ASSERT_TRUE(z->SelectId("P1"));
    z->EditDocument();
    z->DeleteDocument();
    z->RecordPaymentOnInvoice();
    z->ChangeAmountDue();
    z->ClearPaymentDate();
    auto* l = EnsureForm<TFdPZ>();
    l->show();
    QApplication::processEvents();
    ASSERT_TRUE(l->SelectId("R1"));
    l->DeleteReceipt();
    EXPECT_EQ(TestUi().notices, QStringList(6, "Nie posiadasz odpowienich uprawnień."));
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_EQ(test::TableSnapshot({"zakupy", "dok", "spec", "towary"}), before);
    // With the right, a receipt that a saved purchase took over is still not deleted.
    RightZ3 = "T";
    ASSERT_TRUE(AttachGoodsReceipt("P1", "R1").ok);
    TestUi().Answer({mrYes});
    l->Refresh();
    ASSERT_TRUE(l->SelectId("R1"));
    l->DeleteReceipt();
    EXPECT_TRUE(TestUi().LastNotice().contains("Najpierw odłącz")) << S(TestUi().LastNotice());
    EXPECT_EQ(Count("dok", "ID = 'R1'"), 1);
    EXPECT_DOUBLE_EQ(Stan(), 5);
    z->hide();
    l->hide();
}

// Below the list, the current receipt's lines: its own and those a purchase took over under its
// ID, never the purchases' own lines (their receipt link is empty), and none when the period holds
// no receipt. The suppliers' filter is read when the user first comes to it.
TEST_P(ReceiptScreensTest, TheReceiptListShowsTheLinesOfTheCurrentReceiptOnly) {
    MakeReceipt();
    MakeReceipt("R2", 2, "DOSTAWCA", {2, 3});
    // R2 taken over by a purchase, whose own line links no receipt.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET IDf = IDwz WHERE IDwz = 'R2'"), 1);
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("S.P1")}, {"IDf", QString("P1")}, {"IDwz", QString("")},
                                 {"Typ", QString("ZAK")}, {"Kod", QString("A")}, {"il", 7.0},
                                 {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    auto* l = EnsureForm<TFdPZ>();
    EXPECT_EQ(l->CBkl->count(), 1);
    l->show();
    QApplication::processEvents();
    // The lines' quantities, smallest first (the lines are listed by their IDs, which are not made
    // in the order the lines are added).
    auto quantities = [l] {
        QList<double> out;
        for (int r = 0; r < l->Lines->rowCount(); ++r) out << l->Lines->Row(r).Value("il").toDouble();
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(l->CBkl->count(), 1) << "read before the user came to it";
    ASSERT_TRUE(l->SelectId("R1"));
    EXPECT_EQ(quantities(), QList<double>{5.0});
    ASSERT_TRUE(l->SelectId("R2"));
    EXPECT_EQ(quantities(), (QList<double>{2.0, 3.0}));
    l->DTod->setDate(QDate(2001, 1, 1));
    l->DTdo->setDate(QDate(2001, 1, 31));
    QApplication::processEvents();
    EXPECT_EQ(l->Model->rowCount(), 0);
    EXPECT_EQ(quantities(), QList<double>{});
    l->CBkl->setFocus();
    l->activateWindow();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(l->CBkl, &in);
    QStringList entries;
    for (int i = 0; i < l->CBkl->count(); ++i) entries << l->CBkl->itemText(i);
    EXPECT_EQ(entries, (QStringList{"-->Wszyscy", "DOSTAWCA", "HURT"}));
    l->hide();
}

// The receipt number and the supplier's issue number move the cursor, as they are typed, to the
// first receipt of the list in its order whose column begins with the text (ignoring case),
// wherever it lies (the pages are small here: most matches lie past the rows read); a click on a
// search edit empties the edits and puts the list in its order. Two receipts of one day sort by
// their IDs, newest first.
TEST_P(ReceiptScreensTest, TheSearchEditsMoveToTheFirstReceiptInTheListsOrder) {
    for (int i = 1; i <= 12; ++i) {
        const QString day = QString("%1").arg(i == 3 ? 2 : i, 2, 10, QChar('0'));
        ASSERT_EQ(InsertRow("dok", {{"ID", QString("R%1").arg(i, 2, 10, QChar('0'))}, {"Typ", QString("PZ")},
                                    {"Rej", QString("PZ")}, {"Nr", i}, {"Rok", QString("2026")},
                                    {"NrR", (i == 7 ? QString("pz/%1/2026") : QString("PZ/%1/2026")).arg(i)},
                                    {"Dwy", "202603" + day}, {"Nazw", QString("Dostawca %1").arg(i)},
                                    {"RejWZ", i % 3 == 0 ? QVariant() : QVariant(QString("WZ-%1").arg(i))},
                                    {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    auto* l = EnsureForm<TFdPZ>();
    l->Model->PageSize = 3;
    l->Model->FarPageSize = 3;
    l->DTod->setDate(QDate(2026, 3, 1));
    l->DTdo->setDate(QDate(2026, 3, 31));
    l->show();
    QApplication::processEvents();
    auto click = [](QLineEdit* e) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), e->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &press);
    };
    auto type = [](QLineEdit* e, const QString& text) {
        for (const QChar ch : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &key);
        }
    };
    // The first row of the list's own statement, read whole, whose column begins with the text.
    auto expected = [l](int order, const QString& field, const QString& text) {
        TReceiptFilter f;
        f.from = "20260301";
        f.to = "20260331";
        f.order = order;
        const TSqlText t = BuildReceiptListSql(f);
        TDataSet ds;
        if (!OpenQuery(ds, t.sql, t.params)) return QString("?");
        for (; !ds.Eof(); ds.Next())
            if (ds.Str(field).startsWith(text, Qt::CaseInsensitive)) return ds.Str("ID");
        return QString();
    };
    struct Case {
        int order;  // 1 date, 2 number, 4 issue number: the edit clicked
        QString field, text, id;
    };
    const QList<Case> cases = {
        {1, "NrR", "PZ/12", "R12"}, {1, "NrR", "PZ/2/", "R02"},  // R03 is the same day, before it
        {1, "NrR", "PZ/3", "R03"},  {1, "NrR", "PZ/7", "R07"},   // stored in lower case
        {1, "NrR", "PZ/1/", "R01"}, {2, "NrR", "PZ/9", "R09"},
        {2, "NrR", "PZ/2", "R02"},  {4, "RejWZ", "wz-8", "R08"},
        {4, "RejWZ", "WZ-2", "R02"}, {4, "RejWZ", "WZ-10", "R10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(QString("order %1, %2").arg(c.order).arg(c.text)));
        QLineEdit* edit = c.field == "RejWZ" ? l->Eszu : l->Esz;
        click(c.order == 1 ? l->Eszd : edit);
        QApplication::processEvents();
        EXPECT_EQ(l->ListOrder, c.order);
        EXPECT_TRUE(l->Esz->text().isEmpty() && l->Eszu->text().isEmpty());
        ASSERT_EQ(expected(c.order, c.field, c.text), c.id);
        type(edit, c.text);
        QApplication::processEvents();
        ASSERT_GE(l->CurrentRow(), 0);
        EXPECT_EQ(l->CurrentId(), c.id);
        EXPECT_EQ(l->Model->Row(l->CurrentRow()).Str("ID"), c.id);
    }
    // A number no receipt begins with leaves the cursor; typing in one edit empties the others.
    click(l->Esz);
    type(l->Esz, "PZ/5");
    EXPECT_EQ(l->CurrentId(), "R05");
    type(l->Esz, "9");
    EXPECT_EQ(l->CurrentId(), "R05");
    type(l->Eszu, "WZ-4");
    EXPECT_TRUE(l->Esz->text().isEmpty());
    EXPECT_EQ(l->CurrentId(), "R04");
    l->hide();
}

// The pair dialog shown again, pair after pair, shows on the screen what the same dialog made anew
// and painted whole shows, though the widgets that look as they did at its last showing are
// copied from kept pictures: a quantity corrected, a line returned, the first pair again, a field
// disabled, the captions' text changed with the percentage shown, the focus moved, the totals
// widened and narrowed again, also by a quantity typed while the dialog is shown.
TEST(PairDialog, ShownAgainShowsWhatTheDialogPaintedAfreshShows) {
    using purchasing::TFKorPoz;
    struct Showing {
        const char* what;
        const char *kod, *nazw, *il, *il2, *price;
        std::function<void(TFKorPoz*)> before, after;
    };
    const auto disabled = [](TFKorPoz* d) {
        d->Ekod->setEnabled(false);
        d->Bsz->setEnabled(false);
    };
    const auto captions = [](TFKorPoz* d) {
        d->PriceMode = "B";
        d->CBpr->setChecked(true);
    };
    const auto focus = [](TFKorPoz* d) { d->Eil2->setFocus(); };
    const QList<Showing> showings{
        {"a quantity corrected", "A", "Towar A\ndruga linia", "5", "4", "10,00", {}, {}},
        {"a line returned", "B", "Towar B", "3", "0", "2,50", {}, {}},
        {"the first pair again", "A", "Towar A\ndruga linia", "5", "4", "10,00", {}, {}},
        {"a field disabled", "A", "Towar A\ndruga linia", "5", "4", "10,00", disabled, {}},
        {"the captions changed", "B", "Towar B", "3", "2", "2,50", captions, {}},
        {"the focus moved", "A", "Towar A\ndruga linia", "5", "4", "10,00", {}, focus},
        {"a wider difference", "A", "Towar A\ndruga linia", "5", "12345", "10,00", {}, {}},
        {"a narrower one again", "B", "Towar B", "3", "0", "2,50", {}, {}},
        {"typed wider while shown", "A", "Towar A\ndruga linia", "5", "4", "10,00", {},
         [](TFKorPoz* d) { d->Eil2->setText("12345"); }},
        {"typed back while shown", "A", "Towar A\ndruga linia", "5", "12345", "10,00", {},
         [](TFKorPoz* d) { d->Eil2->setText("4"); }},
    };
    // Both sides of the line, every field and switch set as the showing has them.
    auto set = [](TFKorPoz* d, const Showing& s) {
        for (QComboBox* c : {d->CBvat, d->CBvat2, d->CBjm, d->CBjm2})
            if (c->count() == 0) c->addItems({"23%", "8%", "szt", "kg"});
        d->PriceMode = "N";
        d->CBpr->setChecked(false);
        d->Epr->setText("100");
        d->Ekod->setEnabled(true);
        d->Bsz->setEnabled(true);
        for (QLineEdit* e : {d->Ekod, d->Ekod2}) e->setText(s.kod);
        for (QPlainTextEdit* e : {d->Mnazw, d->Mnazw2}) e->setPlainText(s.nazw);
        d->Eil->setText(s.il);
        d->Eil2->setText(s.il2);
        for (QLineEdit* e : {d->Ece, d->Ece2}) e->setText(s.price);
        for (QComboBox* c : {d->CBvat, d->CBvat2}) c->setCurrentIndex(QString(s.kod) == "A" ? 0 : 1);
        for (QComboBox* c : {d->CBjm, d->CBjm2}) c->setCurrentIndex(QString(s.kod) == "A" ? 2 : 3);
        for (QLineEdit* e : {d->Epkw, d->Epkw2, d->Ekat, d->Ekat2}) e->setText(QString(s.kod) + ".1");
        if (s.before) s.before(d);
    };
    // What the screen shows of the dialog shown and active.
    auto shown = [](TFKorPoz* d, const Showing& s) {
        d->show();
        if (s.after) s.after(d);
        d->activateWindow();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        return d->screen()->grabWindow(d->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Both of one size, above the least the layout asks for.
    const QSize size(640, 440);
    TFKorPoz dialog;
    dialog.resize(size);
    for (const Showing& s : showings) {
        SCOPED_TRACE(s.what);
        set(&dialog, s);
        const QImage again = shown(&dialog, s);
        TFKorPoz fresh;
        fresh.resize(size);
        set(&fresh, s);
        const QImage anew = shown(&fresh, s);
        ASSERT_FALSE(anew.isNull());
        EXPECT_TRUE(again == anew);
        fresh.hide();
        dialog.hide();
    }
}

// The pair dialog shown again for each pair shows what a dialog made anew shows, and from the
// third showing of the same pair on nothing of it is painted by its widgets but the field with
// the focus and what the names' boxes show (the totals in the holders of their sizes too): the
// others look as they did and are painted from their pictures in one go; another pair's new
// texts paint themselves.
TEST(PairDialog, ShownAgainPaintsItsUnchangedWidgetsInOneGo) {
    using purchasing::TFKorPoz;
    auto set = [](TFKorPoz* d, const QString& kod, const QString& il2) {
        for (QComboBox* c : {d->CBvat, d->CBvat2, d->CBjm, d->CBjm2})
            if (c->count() == 0) c->addItems({"23%", "8%", "szt", "kg"});
        for (QLineEdit* e : {d->Ekod, d->Ekod2}) e->setText(kod);
        for (QPlainTextEdit* e : {d->Mnazw, d->Mnazw2}) e->setPlainText("Towar " + kod);
        d->Eil->setText("5");
        d->Eil2->setText(il2);
        for (QLineEdit* e : {d->Ece, d->Ece2}) e->setText("10,00");
        for (QComboBox* c : {d->CBvat, d->CBvat2}) c->setCurrentIndex(0);
        for (QComboBox* c : {d->CBjm, d->CBjm2}) c->setCurrentIndex(2);
    };
    // What of the dialog its widgets' paints covered at a showing (the widget laid over the
    // dialog for a showing's paint, which a mouse never reaches, is not one of them).
    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                auto* w = static_cast<QWidget*>(o);
                region |= static_cast<QPaintEvent*>(e)->region().translated(
                    w->mapTo(w->window(), QPoint()));
            }
            return false;
        }
    };
    const QSize size(640, 440);
    QWidget* focus = nullptr;
    auto shown = [&](TFKorPoz* d, Painted* painted) {
        if (painted) painted->region = {};
        d->show();
        d->activateWindow();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        QImage screen =
            d->screen()->grabWindow(d->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        focus = d->focusWidget();
        d->hide();
        return screen;
    };
    TFKorPoz dialog;
    dialog.resize(size);
    Painted painted;
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (!w->testAttribute(Qt::WA_TransparentForMouseEvents)) w->installEventFilter(&painted);
    const struct {
        const char *kod, *il2;
        bool steady;  // shown as the two showings before it
    } showings[] = {{"A", "4", false}, {"A", "4", false}, {"A", "4", true}, {"A", "4", true},
                    {"B", "3", false}, {"A", "4", false}, {"A", "4", true}};
    for (const auto& s : showings) {
        SCOPED_TRACE(std::string(s.kod) + " " + s.il2);
        set(&dialog, s.kod, s.il2);
        const QImage again = shown(&dialog, &painted);
        if (s.steady) {
            QRegion own;
            for (QWidget* w : {focus, dialog.Mnazw->viewport(), dialog.Mnazw2->viewport()})
                if (w) own |= QRect(w->mapTo(&dialog, QPoint()), w->size());
            const QRect outside = (painted.region - own).boundingRect();
            EXPECT_TRUE(outside.isEmpty()) << outside.x() << "," << outside.y() << " "
                                           << outside.width() << "x" << outside.height();
        }
        TFKorPoz fresh;
        fresh.resize(size);
        set(&fresh, s.kod, s.il2);
        const QImage anew = shown(&fresh, nullptr);
        ASSERT_FALSE(anew.isNull());
        EXPECT_TRUE(again == anew);
    }
}

// The pair dialog ended by F12, Esc or "Zakończ" ends its modal showing with its answer and keeps
// its window for the next pair: shown again for the next pair, it shows what a dialog made anew
// shows, its focus at the same field, and ends again with its answer.
TEST(PairDialog, EndedItKeepsItsWindowAndShowsTheNextPairAsADialogMadeAnew) {
    using purchasing::TFKorPoz;
    const auto key = [](int k) {
        return [k](TFKorPoz* d) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(d->focusWidget() ? d->focusWidget() : d, &press);
        };
    };
    struct Ending {
        const char* what;
        std::function<void(TFKorPoz*)> end;
        int result;
    };
    const QList<Ending> endings{
        {"F12", key(Qt::Key_F12), QDialog::Accepted},
        {"Esc", key(Qt::Key_Escape), QDialog::Rejected},
        {"Zakończ", [](TFKorPoz* d) { d->Bkon->click(); }, QDialog::Rejected},
        {"F12 again", key(Qt::Key_F12), QDialog::Accepted},
    };
    // A pair of its own for each ending, both sides filled as the correction editors fill them.
    auto set = [](TFKorPoz* d, int n) {
        for (QComboBox* c : {d->CBvat, d->CBvat2, d->CBjm, d->CBjm2})
            if (c->count() == 0) c->addItems({"23%", "8%", "szt", "kg"});
        for (QLineEdit* e : {d->Ekod, d->Ekod2}) e->setText(QString("K%1").arg(n));
        for (QPlainTextEdit* e : {d->Mnazw, d->Mnazw2}) e->setPlainText(QString("Towar %1").arg(n));
        d->Eil->setText(QString::number(n + 2));
        d->Eil2->setText(QString::number(n + 1));
        for (QLineEdit* e : {d->Ece, d->Ece2}) e->setText(QString("%1,50").arg(n + 3));
        for (QComboBox* c : {d->CBvat, d->CBvat2}) c->setCurrentIndex(n % 2);
        for (QComboBox* c : {d->CBjm, d->CBjm2}) c->setCurrentIndex(2 + n % 2);
    };
    // The dialog shown modally and ended; what the screen showed while it was shown, and the
    // name of the field with the focus.
    struct Shown {
        int result = -2;
        QImage screen;
        QString focus;
    };
    auto run = [](TFKorPoz* d, const std::function<void(TFKorPoz*)>& end) {
        Shown shown;
        QTimer::singleShot(0, d, [&] {
            d->activateWindow();
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            shown.screen = d->screen()->grabWindow(d->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
            shown.focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            end(d);
        });
        // A showing the ending did not end is ended here, its answer -1.
        QTimer::singleShot(10000, d, [d] { d->QDialog::done(-1); });
        shown.result = d->exec();
        return shown;
    };
    const QSize size(640, 440);
    TFKorPoz dialog;
    dialog.resize(size);
    for (int n = 0; n < endings.size(); ++n) {
        const Ending& e = endings[n];
        SCOPED_TRACE(e.what);
        set(&dialog, n);
        const Shown again = run(&dialog, e.end);
        EXPECT_EQ(again.result, e.result);
        EXPECT_FALSE(dialog.isVisible());
        QWindow* window = dialog.windowHandle();
        EXPECT_TRUE(window && window->handle()) << "the native window is let go";
        TFKorPoz fresh;
        fresh.resize(size);
        set(&fresh, n);
        const Shown anew = run(&fresh, e.end);
        EXPECT_EQ(anew.result, e.result);
        ASSERT_FALSE(anew.screen.isNull());
        EXPECT_TRUE(again.screen == anew.screen);
        EXPECT_EQ(again.focus, anew.focus);
    }
}

// The pair dialog filled while hidden, pair after pair as the correction editors fill it, shows
// the difference of what it holds once shown: net and gross prices, a percentage of the price, a
// rate changed; a field typed in while it is shown changes the difference at once.
TEST(PairDialog, FilledWhileHiddenShowsTheDifferenceOfWhatItHolds) {
    using purchasing::TFKorPoz;
    struct Pair {
        const char* what;
        const char* mode;
        const char *il, *price, *rate, *il2, *rate2;
        const char* percent;  // of the "was" price, "100" for none
        double net, vat, gross;
    };
    const Pair pairs[] = {
        {"a quantity lowered, net prices", "N", "5", "10,00", "23%", "3", "23%", "100", -20, -4.6, -24.6},
        {"a line returned, gross prices", "B", "2", "12,30", "23%", "0", "23%", "100", -20, -4.6, -24.6},
        {"half the price returned", "N", "4", "10,00", "8%", "4", "8%", "50", -20, -1.6, -21.6},
        {"the rate changed", "N", "1", "100,00", "23%", "1", "8%", "100", 0, -15, -15},
    };
    TFKorPoz d;
    for (QComboBox* c : {d.CBvat, d.CBvat2}) c->addItems({"23%", "8%"});
    auto expectShown = [&](double net, double vat, double gross) {
        EXPECT_EQ(d.STrn->text(), FormatAmount(net));
        EXPECT_EQ(d.STrv->text(), FormatAmount(vat));
        EXPECT_EQ(d.STrb->text(), FormatAmount(gross));
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        d.PriceMode = p.mode;
        d.Eil->setText(p.il);
        d.Ece->setText(p.price);
        d.CBvat->setCurrentText(p.rate);
        d.Eil2->setText(p.il2);
        d.Ece2->setText(p.price);
        d.CBvat2->setCurrentText(p.rate2);
        d.CBpr->setChecked(QString(p.percent) != "100");
        d.Epr->setText(p.percent);
        d.show();
        QApplication::processEvents();
        expectShown(p.net, p.vat, p.gross);
        d.hide();
    }
    // typed in while shown: 2 at 8% where 1 at 23% was
    d.show();
    d.Eil2->setText("2");
    expectShown(100, -7, 93);
    d.CBvat2->setCurrentText("23%");
    expectShown(100, 23, 123);
    d.hide();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceiptScreensTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
