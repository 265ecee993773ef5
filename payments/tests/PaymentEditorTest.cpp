// The payment editor and the payments list on the offscreen platform: a client's documents
// listed, ticked and paid in part in the grid, saved as one payment over several documents; a
// document typed by hand; another client typed after the first; deletion from the list.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QLabel>

#include <QApplication>

#include "core/Kontrol.h"
#include "core/Values.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFTeksty.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "payments/CashPayments.h"
#include "payments/TFPlatnAdd.h"
#include "payments/TFRapK.h"
#include "payments/TFplatn.h"
#include "core/tests/SaveFaults.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class PaymentEditorTest : public test::PaymentDbTest {
  protected:
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RightKA2 = RightKA3 = "T";
        AddInvoice("F1", "FV/1", 100);
        AddInvoice("F2", "FV/2", 250, 250);
        AddInvoice("F3", "FV/3", 80, 30);
        AddReport("R5", "K", "RK/5/2024", "20240101", "20241231");
        ASSERT_EQ(InsertRow("defs", {{"ID", QString("RFKP")}, {"Pole", QString("RF")},
                                     {"Nazw", QString("KP")}, {"Nazw2", QString("KP")}, {"N1", 0},
                                     {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    void TearDown() override {
        f_.reset();
        RightKA2 = RightKA3 = "";
        PaymentDbTest::TearDown();
    }
    TFPlatnAdd& Opened(const QString& mode = "N") {
        f_ = std::make_unique<TFPlatnAdd>();
        f_->OpenMode = mode;
        f_->PaymentKind = "";
        f_->show();
        f_->DTwy->setDate(QDate(2024, 5, 10));
        return *f_;
    }
    void Tick(TFPlatnAdd& f, int row) { f.SG->item(row, TFPlatnAdd::ColTick)->setCheckState(Qt::Checked); }
    std::unique_ptr<TFPlatnAdd> f_;
};

TEST_P(PaymentEditorTest, TheGridSettlesSeveralDocumentsInWholeOrInPart) {
    TFPlatnAdd& f = Opened();
    EXPECT_EQ(f.PaymentKind, "KP");  // an empty kind prepares a receipt
    EXPECT_TRUE(f.Ri->isChecked());
    EXPECT_EQ(f.CBr->currentText(), "KP");
    f.LoadClient("ABC", {});
    // Only unpaid documents, in date order.
    ASSERT_EQ(f.SG->rowCount(), 2);
    EXPECT_EQ(f.SG->item(0, TFPlatnAdd::ColNr)->text(), "FV/1");
    EXPECT_EQ(f.SG->item(1, TFPlatnAdd::ColDue)->text(), "50,00");
    EXPECT_EQ(f.Sz->text(), "150,00");
    Tick(f, 0);
    Tick(f, 1);
    EXPECT_EQ(f.Ew->text(), "150,00");
    EXPECT_EQ(f.Etyt->text(), "zapłata za 2 faktury");
    EXPECT_EQ(f.M1->toPlainText(), "FV/1  FV/3  ");
    // A part of the second: the amount follows, the row stays unticked.
    f.SG->item(1, TFPlatnAdd::ColTick)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f.Etyt->text(), "zapłata za fa. FV/1");
    f.SG->item(1, TFPlatnAdd::ColPay)->setText("20");
    EXPECT_EQ(f.SG->item(1, TFPlatnAdd::ColPay)->text(), "20,00");
    EXPECT_EQ(f.SG->item(1, TFPlatnAdd::ColTick)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.Ew->text(), "120,00");
    f.SG->item(1, TFPlatnAdd::ColPay)->setText("50");
    EXPECT_EQ(f.SG->item(1, TFPlatnAdd::ColTick)->checkState(), Qt::Checked);
    f.SG->item(1, TFPlatnAdd::ColPay)->setText("0");
    EXPECT_EQ(f.SG->item(1, TFPlatnAdd::ColPay)->text(), "");
    f.SG->item(1, TFPlatnAdd::ColPay)->setText("20");
    f.CBDrukKP->setChecked(false);
    f.BzapClick();
    ASSERT_TRUE(f.Saved) << S(TestUi().log.join("|"));
    EXPECT_TRUE(f.ReportNrR.isEmpty() && f.DocFamily.isEmpty());  // the next opening starts clean
    EXPECT_EQ(Count("platny", "IDp = ?", {f.PaymentID}), 2);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 100);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F3"), 50);
    EXPECT_EQ(Report("K", "RK/5/2024"), std::pair(120.0, 0.0));
    EXPECT_EQ(Txt("platn", "IDk", f.PaymentID), "K1");
}

TEST_P(PaymentEditorTest, TypedDocumentsAndAnotherClientAndTheChange) {
    TFPlatnAdd& f = Opened();
    f.LoadClient("ABC", {});
    EXPECT_EQ(f.ClientID, "K1");
    // Another alias typed: nothing of the first client stays.
    AddClient("K2", "XYZ", "Inna ", "firma");
    f.Ealias->setEditText("XYZ");
    f.EaliasChosen();
    EXPECT_EQ(f.ClientID, "K2");
    EXPECT_EQ(f.En1->toPlainText(), "Inna firma");
    f.Ealias->setEditText("ABC");
    f.EaliasChosen();
    f.Edok->setEditText("FV/1");
    f.Ew->setText("30,00");
    f.BtytClick();
    EXPECT_EQ(f.Etyt->text(), "wpłata za FV/1  (30,00)");
    f.CBDrukKP->setChecked(false);
    f.Save(true);  // F12: saved, the form stays open
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(f.OpenMode, "Z");
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 30);
    // A second save changes the same payment instead of writing another.
    f.Ew->setText("40,00");
    f.BzapClick();
    EXPECT_EQ(Count("platn"), 1);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 40);
    EXPECT_EQ(Report("K", "RK/5/2024"), std::pair(40.0, 0.0));

    // Opened for a change: F10 says it cannot list, the saved values are shown.
    TFPlatnAdd& e = Opened("E");
    const QString id = QueryValue("SELECT ID FROM " + Tab("platn")).toString();
    e.hide();
    e.PaymentID = id;
    e.show();
    EXPECT_EQ(e.Ew->text(), "40,00");
    e.BszClick();
    EXPECT_TRUE(TestUi().log.join("|").contains("Podczas edycji płatności nie mozna zaznaczać wielu faktur"));
}

TEST_P(PaymentEditorTest, TheListDeletesAPaymentWithItsEffects) {
    PaymentEntry p;
    p.kind = p.rej = "KP";
    p.date = QDate::currentDate().toString("yyyyMMdd");
    p.alias = "ABC";
    p.title = "t";
    p.amount = 100;
    p.allocations = {{"F1", "FV/1", 100}};
    const PaymentResult r = SaveNewPayment(p);
    ASSERT_TRUE(r) << S(r.error);
    TFplatn list;
    list.show();
    ASSERT_EQ(list.Model->rowCount(), 1);
    list.SelectRow(0);
    EXPECT_TRUE(list.LV->text().contains("FV/1"));
    TestUi().Answer({mrYes});
    list.DeletePayment();
    EXPECT_EQ(Count("platn"), 0);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 0);
    EXPECT_EQ(list.Model->rowCount(), 0);
}

TEST_P(PaymentEditorTest, TheBankEditorHasItsReceiptDateInTheForm) {
    TFPlatnBAdd b;
    bool laidOut = false;
    for (QFormLayout* f : b.findChildren<QFormLayout*>()) laidOut = laidOut || f->indexOf(b.DTw) >= 0;
    EXPECT_TRUE(laidOut);
    EXPECT_EQ(b.PaymentKind, "BP");
}

TEST_P(PaymentEditorTest, TheBankAdvanceShowsTheEmailAndSavesNoneOfIt) {
    ASSERT_EQ(UpdateRowById("klienci", {{"Mail", QString("biuro@abc.pl")}}, "K1"), 1);
    ASSERT_EQ(InsertRow("defs", {{"ID", QString("RFBP")}, {"Pole", QString("RF")},
                                 {"Nazw", QString("BP")}, {"Nazw2", QString("BP")}, {"N1", 0},
                                 {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFPlatnBAdd b;
    b.OpenMode = "N";
    b.PaymentKind = "BP";
    b.show();
    EXPECT_EQ(b.CBzal->text(), "Zaliczka bez faktury ( do póżniejszego rozliczenia fakturami )");
    b.DTwy->setDate(QDate(2024, 5, 10));
    b.DTw->setDate(QDate(2024, 5, 12));
    b.LoadClient("ABC", {});
    EXPECT_EQ(b.Ee->text(), "biuro@abc.pl");
    b.CBzal->setChecked(true);
    b.Ew->setText("70,00");
    b.BtytClick();
    EXPECT_EQ(b.Etyt->text(), "zaliczka   (70,00)");
    const PaymentEntry e = b.Entry();
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const PaymentResult r = SaveNewPayment(e);
            return test::SaveOutcome{r.ok, r.error + r.notice + r.hint};
        },
        {"platn", "platny", "rapkb", "faktury"});
    const QString id = QueryValue("SELECT ID FROM " + Tab("platn")).toString();
    EXPECT_EQ(Txt("platn", "WP", id), "Z");
    EXPECT_EQ(Txt("platn", "Nazw2", id), "");
    EXPECT_FALSE(Txt("platn", "Nazw", id).contains("@"));
    EXPECT_EQ(Txt("platn", "Inf", id), "20240512");
    EXPECT_EQ(Count("platny"), 0);
    EXPECT_EQ(Count("platn", "Opis LIKE ? OR Tytul LIKE ?", {"%@%", "%@%"}), 0);
    // Another alias with no card takes the e-mail away with the rest of the client.
    b.Ealias->setEditText("NIKT");
    b.EaliasChosen();
    EXPECT_TRUE(b.Ee->text().isEmpty());
}

TEST_P(PaymentEditorTest, TheReportsListShowsTheCashOnHandAndMakesAFirstReport) {
    ASSERT_EQ(UpdateRowById("rapkb", {{"Sp", 100.0}, {"Wp", 250.0}, {"Wy", 80.0}, {"Rej", QString("RK")}},
                            "R5"),
              1);
    TFRapK list;
    list.show();
    EXPECT_EQ(list.STrej->text(), "RK/5/2024");
    EXPECT_EQ(list.STkasa->text(), FormatAmount(270));
    EXPECT_DOUBLE_EQ(CashOnHandCounter, 270);
    ASSERT_EQ(list.Model->rowCount(), 1);
    EXPECT_EQ(list.Model->Text(0, 7), FormatAmount(270));
    // A register without any report gets its first one.
    list.CBrej->addItem("RK2");
    list.CBrej->setCurrentText("RK2");
    list.ShowCurrentReport();
    EXPECT_EQ(Count("rapkb", "Rej = ? AND KB = ?", {"RK2", "K"}), 1);
}

// The description: a new payment starts from the stored payment text marked as the default;
// "wczytaj" puts a chosen stored text in, "zapisz na stałe" keeps the description as one. A
// change of a saved payment keeps its own description.
TEST_P(PaymentEditorTest, DescriptionStartsFromTheDefaultTextAndReadsAndKeepsStoredOnes) {
    RegisterDictionaryScreens();
    ASSERT_EQ(InsertRow("defs", {{"ID", QString("ZT.1")}, {"Pole", QString("TEKST.PLAT")},
                                 {"Pole2", QString("tytul platnosci")}, {"Nazw4", QString("Zapłata gotówką")},
                                 {"Nazw", QString("T")}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                 {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("defs", {{"ID", QString("ZT.2")}, {"Pole", QString("TEKST.PLAT")},
                                 {"Pole2", QString("tytul platnosci")}, {"Nazw4", QString("Zaliczka na poczet dostawy")},
                                 {"Nazw", QString("N")}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                 {"Wers", 0}}),
              1);
    TFPlatnAdd& f = Opened();
    EXPECT_EQ(S(f.M1->toPlainText()), "Zapłata gotówką");
    TestUi().modalHandlers["TFTeksty"] = [](QDialog* d) {
        auto* t = static_cast<TFTeksty*>(d);
        d->setResult(0);
        t->SG->Click("W", t->SG->RowOf(0, "Zaliczka na poczet dostawy"));
        QApplication::processEvents();
        return d->result();
    };
    f.HLnot->Click("WCZ");
    EXPECT_EQ(S(f.M1->toPlainText()), "Zaliczka na poczet dostawy");
    f.M1->setPlainText("Wpłata w kasie sklepu");
    TestUi().notices.clear();
    f.HLnot->Click("ZAP");
    EXPECT_EQ(S(TestUi().LastNotice()), "Zapisano w Zdefiniowanych stałych tekstach");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                             " WHERE Pole = 'TEKST.PLAT' AND Pole2 = 'tytul platnosci' AND Nazw4 = ?",
                         {QString("Wpłata w kasie sklepu")})
                  .toInt(),
              1);
    for (const QString& n : TestUi().notices)
        EXPECT_FALSE(n.contains("nie jest jeszcze dostępna")) << S(n);
    // Without a default text the description starts empty.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("defs") + " SET Nazw = 'N' WHERE ID = 'ZT.1'"), 1);
    EXPECT_EQ(S(Opened().M1->toPlainText()), "");
    SetStoredTextChooser({});
}

INSTANTIATE_TEST_SUITE_P(Engines, PaymentEditorTest, testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
