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
#include <optional>

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <functional>

#include "core/Kontrol.h"
#include "core/Values.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFTeksty.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "payments/CashPayments.h"
#include "payments/CashReports.h"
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

// A cash payout beyond the cash in hand asks first; No writes nothing, a payout within the cash
// (or one confirmed) is saved without or after the question.
TEST_P(PaymentEditorTest, APayoutBeyondTheCashInHandAsksFirst) {
    ASSERT_EQ(InsertRow("defs", {{"ID", QString("RFKW")}, {"Pole", QString("RF")},
                                 {"Nazw", QString("KW")}, {"Nazw2", QString("KW")}, {"N1", 0},
                                 {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("rapkb") + " SET Sp = 50, Wp = 20, Wy = 0 WHERE ID = 'R5'"),
              1);
    EXPECT_DOUBLE_EQ(CashInHandOn("20240510"), 70);
    EXPECT_DOUBLE_EQ(CashInHandOn("20231231"), 0);  // before any report
    const struct {
        const char* amount;
        std::optional<int> answer;  // the question's answer; none: no question
        int payments;               // written afterwards
    } cases[] = {{"70,01", mrNo, 0}, {"70,00", std::nullopt, 1}, {"100,00", mrYes, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        TestUi().Reset();
        TFPlatnAdd& f = Opened();
        f.SetupKind("KW");
        f.LoadClient("ABC", {});
        f.Ew->setText(c.amount);
        f.CBzal->setChecked(true);  // an advance, no invoice to settle
        f.Etyt->setText("zaliczka");
        f.CBDrukKP->setChecked(false);
        if (c.answer) TestUi().Answer({*c.answer});
        f.BzapClick();
        if (c.answer) {
            ASSERT_EQ(TestUi().questions.size(), 1);
            EXPECT_TRUE(TestUi().questions[0].startsWith("Wypłata " + QString(c.amount) +
                                                         " przekracza stan kasy"))
                << S(TestUi().questions[0]);
        } else {
            EXPECT_TRUE(TestUi().questions.isEmpty()) << S(TestUi().questions.join("|"));
        }
        EXPECT_EQ(Count("platn"), c.payments) << S(TestUi().log.join("|"));
        if (c.payments == 1) {
            ASSERT_EQ(ExecSql("UPDATE " + Tab("rapkb") + " SET Wy = 0 WHERE ID = 'R5'"), 1);
        }
    }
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

// The client box of each payment editor on every engine: nothing read at the opening, then at
// its first use (the list dropped down, a key typed, the wheel) every live card's alias in the
// order of the plain statement, the typed text kept and completed from the whole list at the
// first key; read again at the next opening, with a card added meanwhile; the client typed and
// the payment saved writes that client.
class ClientAliasBoxTest : public PaymentEditorTest {
  protected:
    void SetUp() override {
        PaymentEditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Cases and Polish letters, digits, a cancelled card.
        int n = 1;
        for (const char* a : {"abd", "Abc", "ŁÓDŹ", "Lodz", "zeta", "Zet", "1 firma", "łasica", "BBB"})
            AddClient(QString("K%1").arg(++n), QString::fromUtf8(a), "Firma ", a);
        AddClient("KX", "ANULOWANY", "Firma ", "x");
        ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET Anul = ? WHERE ID = ?", {"T", "KX"}), 1);
    }
    QStringList Plain() {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Alias FROM " + Tab("klienci") + " WHERE Anul <> ? ORDER BY Alias",
                              {QString("T")}));
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("Alias");
        return out;
    }
    // A key pressed and let go in the widget, as the keyboard sends it.
    static void Key(QWidget* w, Qt::Key key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }
    static QStringList Entries(const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
};

TEST_P(ClientAliasBoxTest, ReadsEveryLiveAliasInOrderAtItsFirstUseOfEachOpening) {
    TFPlatnAdd cash;
    TFPlatnBAdd bank;
    TFPlatnVAdd card;
    struct Use {
        const char* how;
        std::function<void(QComboBox*)> use;
    };
    const QList<Use> uses = {
        {"the list dropped down", [](QComboBox* c) { c->showPopup(); c->hidePopup(); }},
        {"a key typed", [](QComboBox* c) { Key(c->lineEdit(), Qt::Key_Z, "z"); }},
        {"the cursor moved down the list", [](QComboBox* c) { Key(c->lineEdit(), Qt::Key_Down); }},
        {"the wheel", [](QComboBox* c) {
             QWheelEvent wheel(QPointF(5, 5), c->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(c, &wheel);
         }},
    };
    // Keys that leave the box or ask for a picker read nothing.
    cash.OpenMode = "N";
    cash.show();
    QApplication::processEvents();
    for (const Qt::Key k : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_F3, Qt::Key_Escape, Qt::Key_Left}) {
        Key(cash.Ealias->lineEdit(), k);
        EXPECT_FALSE(cash.Ealias->Read()) << k;
        cash.show();
    }
    cash.hide();
    int added = 0;
    for (TFPlatnAdd* f : std::initializer_list<TFPlatnAdd*>{&cash, &bank, &card})
        for (const Use& u : uses) {
            SCOPED_TRACE(S(f->windowTitle() + " " + u.how));
            f->OpenMode = "N";
            f->show();
            QApplication::processEvents();
            EXPECT_FALSE(f->Ealias->Read()) << "read at the opening";
            u.use(f->Ealias);
            ASSERT_TRUE(f->Ealias->Read());
            const QStringList plain = Plain();
            EXPECT_EQ(plain.size(), 10 + added);
            EXPECT_FALSE(plain.contains("ANULOWANY"));
            EXPECT_EQ(Entries(f->Ealias), plain);
            f->hide();
            // A card added meanwhile is offered at the next opening.
            ++added;
            AddClient(QString("N%1").arg(added), QString("NOWY%1").arg(added), "Nowa ", "firma");
        }
}

TEST_P(ClientAliasBoxTest, TheFirstKeyCompletesFromTheWholeListAndTheChosenClientIsSaved) {
    TFPlatnAdd f;
    f.OpenMode = "N";
    f.PaymentKind = "KP";
    f.show();
    QApplication::processEvents();
    f.DTwy->setDate(QDate(2024, 5, 10));
    // A text typed before: the first key keeps it and its cursor, and completes.
    f.Ealias->setEditText("B");
    f.Ealias->lineEdit()->setCursorPosition(1);
    ASSERT_FALSE(f.Ealias->Read());
    Key(f.Ealias->lineEdit(), Qt::Key_B, "b");
    EXPECT_TRUE(f.Ealias->Read());
    EXPECT_TRUE(f.Ealias->currentText().startsWith("BB", Qt::CaseInsensitive)) << S(f.Ealias->currentText());
    EXPECT_EQ(f.Ealias->currentText().toUpper(), "BBB");
    Key(f.Ealias->lineEdit(), Qt::Key_Return);
    f.EaliasChosen();
    EXPECT_EQ(f.ClientID, "K10");
    f.Ew->setText("12,50");
    f.Etyt->setText("wpłata");
    f.CBzal->setChecked(true);  // an advance: no document
    f.CBDrukKP->setChecked(false);
    f.BzapClick();
    ASSERT_TRUE(f.Saved) << S(TestUi().log.join("|"));
    EXPECT_EQ(Txt("platn", "Alias", f.PaymentID), "BBB");
    EXPECT_EQ(Txt("platn", "IDk", f.PaymentID), "K10");
    EXPECT_DOUBLE_EQ(Num("platn", "Wart", f.PaymentID), 12.5);
    EXPECT_EQ(Report("K", "RK/5/2024"), std::pair(12.5, 0.0));
}

INSTANTIATE_TEST_SUITE_P(Engines, ClientAliasBoxTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
