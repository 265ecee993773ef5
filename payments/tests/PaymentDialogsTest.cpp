// The two payment dialogs on the offscreen platform: the payment at save prepared for a document
// with and without earlier payments, its amount labels, its save by the amount rules, the
// remembered no-posting choice; the quick payment's proposal, rest and take-back.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/Ini.h"
#include "payments/Register.h"
#include "payments/TFFaktZ.h"
#include "payments/TFakZap.h"
#include "payments/tests/PaymentTestBase.h"
#include "printing/preview/TFPreview.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class DialogsTest : public test::PaymentDbTest {
  protected:
    void TearDown() override {
        if (Fkontrol) Fkontrol->LMDIni().WriteString("PARAM", "NOPLAT", "");
        faktz_.reset();
        zap_.reset();
        PaymentDbTest::TearDown();
    }
    TFFaktZ& Prepared(const QString& channel, double value, double paid,
                      const QString& mode = "N") {
        faktz_ = std::make_unique<TFFaktZ>();
        faktz_->OpenMode = mode;
        faktz_->Channel = channel;
        faktz_->ClientAlias = "ABC";
        faktz_->DocNrR = "FV/1/2024/05";
        faktz_->DocID = "F1";
        faktz_->ClientName = "Firma ABC";
        faktz_->DocValue = value;
        faktz_->PaidAmount = paid;
        faktz_->PrepareDialog();
        faktz_->show();
        return *faktz_;
    }
    std::unique_ptr<TFFaktZ> faktz_;
    std::unique_ptr<TFakZap> zap_;
};

TEST_P(DialogsTest, PreparedWithoutAndWithEarlierPayments) {
    TFFaktZ& f = Prepared("b", 100, 30);
    EXPECT_EQ(f.Ezap->text(), "30,00");
    EXPECT_EQ(f.EpopZap->text(), "0,00");
    EXPECT_EQ(f.Ldoz->text(), "70,00");
    EXPECT_TRUE(f.Rb->isChecked());
    EXPECT_TRUE(f.CBkb->isVisible());
    EXPECT_TRUE(f.AllocationID.isEmpty());
    EXPECT_EQ(f.windowTitle(), "FV/1/2024/05");
    EXPECT_EQ(f.DTP->date(), QDate::currentDate());
    // The transfer order goes to the printouts, which name the one they cannot make yet.
    f.Bpp->click();
    EXPECT_EQ(TestUi().LastNotice(), NoPrintoutNotice("FrxPrzelew"));
    EXPECT_TRUE(f.isVisible());

    AddInvoice("F1", "FV/1/2024/05", 100);
    ConfirmedPayment c = f.Confirmed();
    c.docKind = "VAT";
    c.date = "20240510";
    c.channel = "v";
    ASSERT_TRUE(RecordConfirmedPayment(c));
    f.hide();
    TFFaktZ& g = Prepared("k", 100, 30, "E");
    EXPECT_EQ(g.Ezap->text(), "0,00");
    EXPECT_EQ(g.EpopZap->text(), "30,00");
    EXPECT_TRUE(g.Rv->isChecked());  // the channel of the earlier payment
    EXPECT_FALSE(g.Rk->isChecked());
    EXPECT_EQ(g.DTP->date(), QDate(2024, 5, 10));
    EXPECT_TRUE(g.Lpl->isVisible());
    EXPECT_TRUE(g.Lpl->text().contains("VP/1/2024"));
    EXPECT_FALSE(g.AllocationID.isEmpty());
}

TEST_P(DialogsTest, SaveFollowsTheAmountRules) {
    // Cash over the value: the change is shown and only the rest is recorded, without a question.
    TFFaktZ& f = Prepared("k", 100, 0);
    f.Ezap->setText("120");
    EXPECT_EQ(f.Ldoz->text(), "0,00");
    EXPECT_TRUE(f.Lres->isVisible());
    EXPECT_TRUE(f.Lres->text().contains("20,00"));
    f.BzapClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(f.PaymentNow(), 100);
    EXPECT_TRUE(TestUi().questions.isEmpty());

    // Bank over the value: asked; No keeps the dialog open, Yes saves the over-payment.
    TFFaktZ& g = Prepared("b", 100, 0);
    g.Ezap->setText("120");
    EXPECT_EQ(g.Ldoz->text(), "-20,00");
    TestUi().Answer({mrNo});
    g.BzapClick();
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(TestUi().questions.value(0), "Zapisać z nadpłatą ?");
    TestUi().Answer({mrYes});
    g.BzapClick();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(g.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(g.PaymentNow(), 120);
    EXPECT_EQ(g.ChosenChannel(), "b");

    // "całość" pays the rest; a text that is no number is refused with its hint.
    TFFaktZ& h = Prepared("k", 100, 0);
    h.EpopZap->setText("25");
    h.BcalClick();
    EXPECT_EQ(h.Ezap->text(), "75,00");
    h.Ezap->setText("abc");
    h.BzapClick();
    EXPECT_TRUE(h.isVisible());
    EXPECT_FALSE(TestUi().hints.isEmpty());
}

TEST_P(DialogsTest, TheNoPostingChoiceIsRemembered) {
    TFFaktZ& f = Prepared("k", 100, 100);
    f.Rn->setChecked(true);
    f.BzapClick();
    EXPECT_EQ(Fkontrol->LMDIni().ReadString("PARAM", "NOPLAT"), "T");
    TFFaktZ& g = Prepared("k", 100, 100);
    EXPECT_TRUE(g.Rn->isChecked());
    g.Rk->setChecked(true);
    g.BzapClick();
    EXPECT_EQ(Fkontrol->LMDIni().ReadString("PARAM", "NOPLAT"), "N");
    TFFaktZ& h = Prepared("b", 100, 100);
    EXPECT_TRUE(h.Rb->isChecked());
}

// What the payment dialog shows, as the user sees it: its caption, every field's text, state and
// selection, the labels, the channels, the accounts, the date and the field with the focus.
QStringList Shown(QDialog* d) {
    QStringList out{"title " + d->windowTitle(),
                    "focus " + (d->focusWidget() ? d->focusWidget()->objectName() : QString())};
    auto seen = [d](QWidget* w) { return w->isVisibleTo(d) ? QString(" shown") : QString(); };
    for (QLineEdit* e : d->findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty() && !e->objectName().startsWith("qt_"))
            out << e->objectName() + " " + e->text() + " [" + e->selectedText() + "]" + seen(e) +
                       (e->isEnabled() ? "" : " off");
    for (QLabel* l : d->findChildren<QLabel*>())
        if (!l->objectName().isEmpty()) out << l->objectName() + " " + l->text() + seen(l);
    for (QRadioButton* r : d->findChildren<QRadioButton*>())
        out << r->objectName() + (r->isChecked() ? " on" : "") + (r->isEnabled() ? "" : " off");
    for (QComboBox* c : d->findChildren<QComboBox*>()) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        out << c->objectName() + " " + items.join("|") + " @" + c->currentText() + seen(c);
    }
    for (QDateEdit* e : d->findChildren<QDateEdit*>())
        out << e->objectName() + " " + e->date().toString(Qt::ISODate);
    return out;
}

// The dialog kept from an earlier save and shown again shows what a dialog made anew shows for
// the same document: a payout after a bank payment with change, a document without a number
// after one with its number, earlier payments after none.
TEST_P(DialogsTest, ShownAgainItShowsWhatAFreshOneShows) {
    RegisterPaymentScreens();
    AddInvoice("F2", "FV/2/2024/05", 200);
    {
        ConfirmedPayment earlier;
        earlier.docId = "F2";
        earlier.docNr = "FV/2/2024/05";
        earlier.docKind = "VAT";
        earlier.clientAlias = "ABC";
        earlier.clientId = "K1";
        earlier.date = "20240509";
        earlier.channel = "v";
        earlier.now = 50;
        ASSERT_TRUE(RecordConfirmedPayment(earlier));
    }
    PaymentDialogInput first;
    first.channel = "b";
    first.docId = "F1";
    first.docNr = "FV/1/2024/05";
    first.docKind = "VAT";
    first.clientAlias = "ABC";
    first.clientName = "Firma ABC";
    first.clientAccount = "11 2222";
    first.value = 100;
    first.paid = 130;
    struct Case {
        const char* what;
        PaymentDialogInput in;
    };
    PaymentDialogInput payout = first;
    payout.docKind = "VRR";
    payout.channel = "v";
    payout.clientAccount.clear();
    PaymentDialogInput unnumbered = first;
    unnumbered.docNr.clear();
    unnumbered.clientAlias.clear();
    unnumbered.channel = "k";
    unnumbered.paid = 20;
    PaymentDialogInput paidBefore = first;
    paidBefore.openMode = "E";
    paidBefore.docId = "F2";
    paidBefore.docNr = "FV/2/2024/05";
    paidBefore.paid = 50;
    paidBefore.value = 200;
    const Case cases[] = {{"payout", payout}, {"no number", unnumbered}, {"paid before", paidBefore}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        TestUi().modalHandlers["TFFaktZ"] = [&](QDialog* d) {
            shown = Shown(d);
            return int(QDialog::Rejected);
        };
        DestroyForms();
        EXPECT_FALSE(AskPaymentAtSave(first));  // the dialog kept from a save before
        EXPECT_FALSE(AskPaymentAtSave(c.in));
        const QStringList again = shown;
        DestroyForms();
        EXPECT_FALSE(AskPaymentAtSave(c.in));
        EXPECT_EQ(S(again.join("\n")), S(shown.join("\n")));
    }
    DestroyForms();
}

TEST_P(DialogsTest, TheQuickPaymentProposesTheRestAndTakesBack) {
    AddInvoice("F1", "FV/1/2024/05", 1000, 400);
    AddInvoice("K1F", "KOR/1/2024", -100);
    ASSERT_TRUE(UpdateRowById("faktury", {{"NrK", QString("FV/1/2024/05")}}, "K1F"));
    ASSERT_TRUE(UpdateRowById("faktury",
                              {{"Nazw", QString("Firma ABC")},
                               {"Kodp", QString("00-001")},
                               {"Mias", QString("Łódź")},
                               {"Ulic", QString("Polna 1")}},
                              "F1"));
    zap_ = std::make_unique<TFakZap>();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(zap_->PrepareSalesDocument("F1"));
        zap_->show();
        EXPECT_EQ(zap_->Ekw->text(), "600,00");
        EXPECT_EQ(zap_->Lzo->text(), "0,00");
        EXPECT_EQ(zap_->Lk->text(), "KOR/1/2024");
        // The client lines once, not once more for every opening.
        EXPECT_EQ(zap_->M1->toPlainText(), "Firma ABC\n\n00-001 Łódź\nPolna 1");
        zap_->Ekw->setText("100");
        EXPECT_EQ(zap_->Lzo->text(), "500,00");
        zap_->reject();
    }
    ASSERT_TRUE(zap_->PrepareSalesDocument("F1"));
    zap_->show();
    zap_->BcofClick();
    EXPECT_EQ(zap_->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(zap_->PaymentNow(), -400);
    EXPECT_TRUE(zap_->M1->toPlainText().isEmpty());
    EXPECT_FALSE(zap_->PrepareSalesDocument("NOPE"));
    EXPECT_EQ(TestUi().LastNotice(), "Nie znaleziono dokumentu");
}

INSTANTIATE_TEST_SUITE_P(Engines, DialogsTest, testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
