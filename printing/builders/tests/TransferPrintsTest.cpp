// Golden printouts of the transfer order: an invoice's rest to pay as a cash deposit (the amount
// in words), a kept order printed again as a bank transfer, and the order kept in its history.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/Words.h"
#include "clients/ClientRecord.h"
#include "shell/FormFactory.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/TransferPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture in which a transfer order is printed without a user: scripted handlers stand in for the
// modal windows and the resulting text is read back from a PDF. Its starting data is one invoice,
// F1, with 230 paid of 1230, so the tests below count on a rest of 1000 and on the customer ID K1.
class TransferPrints : public test::EngineTest {
  protected:
    // The base set-up can skip or fail the test, and an ASSERT inside a helper leaves only that
    // helper, so the state is checked again after each stage before more work is done on the
    // tables.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "faktury", "klienci", "przelewy"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        // The preview opens modally; a handler that returns at once lets the print call come back
        // to the test, which then reads the pages through Pdf().
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        // The same account number as BankN in the invoice row below, so the firm's account on the
        // order is "11 2222" and the first test can look for its spread digits "2 2 2 2".
        p.Firm.DefaultBankAccount = "11 2222";
        p.FirmLoaded = true;
        // Has to come before any print: PrintTransferOrder only shows a notice while the
        // transferOrder slot is empty.
        InstallTransferPrints();
        // Wart 1230 less Zap 230 leaves the 1000 that the dialog proposes. The blank at the end of
        // Nazw matters, because the printout is expected to join it with Nazw2 as "Klient Zębaty".
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F1")}, {"NrR", QString("FV/1/2024")},
                                        {"Nazw", QString("Klient ")}, {"Nazw2", QString("Zębaty")},
                                        {"Ulic", QString("Polna 1")}, {"KodP", QString("00-001")},
                                        {"Mias", QString("Łódź")}, {"BankN", QString("11 2222")},
                                        {"Tpl", QString("20240331")}, {"Wart", 1230.0},
                                        {"Zap", 230.0}, {"IDk", QString("K1")},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    // The global pointer is cleared before the object it points to is destroyed, so nothing can
    // reach a dead Fkontrol. The settings outlive a single test and are emptied here, while the
    // base class still has its own clean-up to do.
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    QString Pdf() { return test::PreviewPdfText(dir_); }
    // Owns the object; Fkontrol is only a second, non-owning pointer to it.
    std::unique_ptr<TFkontrol> kontrol_;
    // Holds the PDF files of the test and is removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir_;
};

// Follows one order through its life: made from an invoice and kept, reopened by its own ID and
// changed in type, then a cancelled dialog and an unknown ID that must leave the table alone.
TEST_P(TransferPrints, AnInvoiceRestIsDepositedAndAKeptOrderPrintsAgain) {
    // The expected text has a blank on both sides of the digits, shared between neighbours, and
    // the blank of the input adds one more, so two blanks stand between 2 and 3.
    EXPECT_EQ(S(SpreadAccount("12 3456")), " 1 2  3 4 5 6 ");
    QString proposed;
    // Runs while PrintTransferOrder waits on the dialog, so capturing the local by reference is
    // sound for that call. The handler is replaced further down, before the next print.
    TestUi().modalHandlers["TFprzelew"] = [&](QDialog* d) {
        auto* f = static_cast<TFprzelew*>(d);
        proposed = f->Ew->text();
        EXPECT_TRUE(f->R2->isChecked());
        EXPECT_TRUE(f->Ri->isChecked());
        // Overwrites the proposed 1000 with a comma as the decimal sign; the printed words and the
        // kept row must follow this typed amount, not the invoice.
        f->Ew->setText("1234,50");
        return int(QDialog::Accepted);
    };
    PrintTransferOrder("F1", "FAK");
    // 1230.00 on the invoice less 230.00 paid gives the proposed 1000.
    EXPECT_EQ(S(proposed), S(FormatAmount(1000)));
    const QString pdf = Pdf();
    // "234,50" leaves out the thousands digit, so it matches whichever separator stands before it.
    // The due date is the invoice's Tpl, 20240331, written out with a month name.
    for (const QString& t :
         {QString("Hurtownia Zębatka Spółka z o.o."), QString("2 2 2 2"), QString("234,50"),
          AmountInWords("zł", 1234.5), QString("Klient Zębaty"), QString("nr: FV/1/2024"),
          QString("Termin zapłaty 31 mar 2024")})
        EXPECT_TRUE(pdf.contains(t)) << S(t) << "\n" << S(pdf);
    EXPECT_EQ(pdf.count(AmountInWords("zł", 1234.5)), 2);  // both forms of the page
    // Kept in the history, then printed again as a bank transfer.
    const QString id = QueryValue("SELECT ID FROM " + Tab("przelewy")).toString();
    // Without a kept row the second half has nothing to reopen, so the test stops here instead of
    // printing with an empty ID.
    ASSERT_FALSE(id.isEmpty());
    // R2 was checked when the dialog was accepted, and that choice is kept as G; choosing R1 below
    // turns it into P.
    EXPECT_EQ(S(QueryValue("SELECT Typ FROM " + Tab("przelewy")).toString()), "G");
    TestUi().modalHandlers["TFprzelew"] = [](QDialog* d) {
        auto* f = static_cast<TFprzelew*>(d);
        // Reopening reads the amount from the kept order: 1234.5 as typed, not the 1000 still open
        // on the invoice.
        EXPECT_EQ(S(f->Ew->text()), S(FormatAmount(1234.5)));
        f->R1->setChecked(true);
        return int(QDialog::Accepted);
    };
    PrintTransferOrder(id, "PRZ");
    // Accepting a reopened order rewrites its row; a second row here would mean that each reprint
    // adds to the history.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("przelewy")).toInt(), 1);
    EXPECT_EQ(S(QueryValue("SELECT Typ FROM " + Tab("przelewy")).toString()), "P");
    // The transfer form carries no amount in words, which tells the new pages from those of the
    // deposit.
    EXPECT_FALSE(Pdf().contains(AmountInWords("zł", 1234.5)));
    // Cancelled: nothing kept or printed.
    TestUi().modalHandlers["TFprzelew"] = [](QDialog*) { return int(QDialog::Rejected); };
    // A rejected dialog makes the call return false, and the history stays at the one order.
    EXPECT_FALSE(PrintTransferOrderNow("P", "NPRZo"));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("przelewy")).toInt(), 1);
    // An ID that matches no kept order ends in a notice.
    PrintTransferOrder("NOPE", "PRZ");
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie znaleziono przelewu");
}

// Checks the two direction buttons by comparing with the texts the dialog opened with, so the test
// does not depend on how the firm's name and address are put together.
TEST_P(TransferPrints, TheDirectionMovesTheFirmAndItsAccountsToTheOtherSide) {
    TestUi().modalHandlers["TFprzelew"] = [](QDialog* d) -> int {
        auto* f = static_cast<TFprzelew*>(d);
        const QString firm = f->Eo1->text(), client = f->Ez1->text();
        const QString firmAccount = f->Ckb->currentText(), clientAccount = f->Czkb->currentText();
        // Ri is already checked, so the click that follows changes no state but still emits
        // clicked; the handler must notice that the sides are already right and not swap them.
        EXPECT_TRUE(f->Ri->isChecked());
        // Paid to us and the payee already is the firm: nothing moves.
        f->Ri->click();
        EXPECT_EQ(S(f->Eo1->text()), S(firm));
        EXPECT_EQ(S(f->Ez1->text()), S(client));
        // Paid to the client: the firm pays from its account, the client's number stays shown.
        f->Ro->click();
        EXPECT_EQ(S(f->Ez1->text()), S(firm));
        EXPECT_EQ(S(f->Eo1->text()), S(client));
        EXPECT_EQ(S(f->Czkb->currentText()), S(firmAccount));
        EXPECT_EQ(S(f->Ckb->currentText()), S(clientAccount));
        // The box shows the client's number as edit text with no entries in its list, since the
        // firm's list of accounts has gone to the other side.
        EXPECT_EQ(f->Ckb->count(), 0);
        // And back.
        f->Ri->click();
        EXPECT_EQ(S(f->Eo1->text()), S(firm));
        EXPECT_EQ(S(f->Ckb->currentText()), S(firmAccount));
        return int(QDialog::Rejected);
    };
    PrintTransferOrder("F1", "FAK");
    // The dialog was rejected, so moving the sides about must not have kept an order.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("przelewy")).toInt(), 0);
}

// Ticks all invoices of one customer and checks both results: the summed amount and the numbers
// shared out over two title lines.
TEST_P(TransferPrints, TheInvoicePanelMakesTheAmountAndTheTitleLines) {
    // Adds F2 to F7 for the same customer K1, unpaid, worth 20, 30 and so on up to 70, which is
    // 270 together.
    for (int i = 2; i <= 7; ++i)
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F%1").arg(i)}, {"NrR", QString("FV/%1").arg(i)},
                                        {"Dwy", QString("2024030%1").arg(i)}, {"Wart", 10.0 * i},
                                        {"Zap", 0.0}, {"IDk", QString("K1")}, {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1);
    TestUi().modalHandlers["TFprzelew"] = [](QDialog* d) {
        auto* f = static_cast<TFprzelew*>(d);
        f->BfakClick();
        // Six new invoices and F1 from the fixture.
        EXPECT_EQ(f->SG->rowCount(), 7);
        for (int r = 0; r < f->SG->rowCount(); ++r) f->SG->item(r, 0)->setCheckState(Qt::Checked);
        f->BfakwClick();
        // Each number is followed by a blank, the last one too. The first five go to Etyt and the
        // other two to Etyt2.
        EXPECT_EQ(S(f->Etyt->text()), "FV/1/2024 FV/2 FV/3 FV/4 FV/5 ");
        EXPECT_EQ(S(f->Etyt2->text()), "FV/6 FV/7 ");
        // 1000 left on F1 and 270 from the new invoices.
        EXPECT_EQ(S(f->Ew->text()), S(FormatAmount(1270)));
        return int(QDialog::Rejected);
    };
    PrintTransferOrder("F1", "FAK");
}

// Fills the payer by typing an alias and the payee through the picker window, and checks on each
// way the name, address, account, bank and the validity mark of the account.
TEST_P(TransferPrints, TheSearchBoxesAndPickersFillASideAndTheAccountsAreColoured) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K2")}, {"Alias", QString("DOST")},
                                    {"Nazw", QString("Dostawca ")}, {"Nazw2", QString("Sp")},
                                    {"Ulic", QString("Leśna 2")}, {"KodP", QString("30-002")},
                                    {"Mias", QString("Kraków")},
                                    {"BankN", QString("61 1090 1014 0000 0712 1981 2874")},
                                    {"Bank", QString("Bank Zachodni")}, {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1)
        << S(LastExecError);
    // An empty dialog is enough for the picker, because the choice comes back through the global
    // ChosenClient and not through the window.
    RegisterForm("TFKliNW", [] { return new QDialog; });
    TestUi().modalHandlers["TFKliNW"] = [](QDialog*) {
        // Resets the whole record first, so no field of an earlier choice is left among those set
        // here.
        ChosenClient = {};
        ChosenClient.ID = "K9";
        ChosenClient.Alias = "WYBR";
        ChosenClient.Name = "Wybrany";
        ChosenClient.Name2 = "Klient";
        ChosenClient.City = "Gdańsk";
        ChosenClient.PostalCode = "80-001";
        ChosenClient.Street = "Długa 3";
        ChosenClient.Account = "12 3456";
        ChosenClient.Bank = "Inny Bank";
        return int(QDialog::Accepted);
    };
    // The checks sit inside the handler and would be passed over in silence if the dialog never
    // opened; this flag makes that a failure.
    bool shown = false;
    TestUi().modalHandlers["TFprzelew"] = [&shown](QDialog* d) {
        shown = true;
        auto* f = static_cast<TFprzelew*>(d);
        // The aliases are read as the list first drops down.
        EXPECT_FALSE(f->Ezalias->Read());
        f->Ezalias->showPopup();
        f->Ezalias->hidePopup();
        EXPECT_GE(f->Ezalias->findText("DOST"), 0);
        // Every live card's alias in the order of the plain statement; the other box reads its
        // own at its first key.
        TDataSet plain;
        EXPECT_TRUE(OpenQuery(plain, "SELECT Alias FROM " + Tab("klienci") + " WHERE Anul <> ? ORDER BY Alias",
                              {QString("T")}));
        QStringList aliases;
        for (; !plain.Eof(); plain.Next()) aliases << plain.Str("Alias");
        EXPECT_TRUE(aliases.contains("DOST"));
        const auto entries = [](const QComboBox* c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
            return out;
        };
        EXPECT_EQ(entries(f->Ezalias), aliases);
        // Filling one box must not fill the other: each keeps its own list and its own read mark.
        EXPECT_FALSE(f->Ealias->Read());
        QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
        QCoreApplication::sendEvent(f->Ealias->lineEdit(), &d);
        EXPECT_EQ(entries(f->Ealias), aliases);
        f->Ealias->setEditText({});
        // The payer typed into its box; an unknown alias leaves the side as it was.
        f->Ezalias->setEditText("DOST");
        // Setting text from code does not emit editingFinished, so the signal is sent by hand to
        // stand for the user leaving the box.
        emit f->Ezalias->lineEdit()->editingFinished();
        EXPECT_EQ(S(f->Ez1->text()), "Dostawca Sp");
        EXPECT_EQ(S(f->Ez2->text()), "Leśna 2 30-002 Kraków");
        EXPECT_EQ(S(f->Czkb->currentText()), "61 1090 1014 0000 0712 1981 2874");
        EXPECT_EQ(S(f->Lznb->text()), "Bank Zachodni");
        // The colouring is read through a dynamic property; a property that was never set would
        // read as false.
        EXPECT_TRUE(f->Czkb->property("validIban").toBool());
        f->Ezalias->setEditText("NIKT");
        emit f->Ezalias->lineEdit()->editingFinished();
        EXPECT_EQ(S(f->Ez1->text()), "Dostawca Sp");
        // F4: the payee from the picker, its short number shown in black.
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        // sendEvent delivers at once and takes no ownership, so the picker has opened, been
        // accepted and its data copied to the form when this line returns.
        QCoreApplication::sendEvent(f, &f4);
        EXPECT_EQ(S(f->ClientID), "K9");
        EXPECT_EQ(S(f->Ealias->currentText()), "WYBR");
        EXPECT_EQ(S(f->Eo1->text()), "Wybrany Klient");
        // The picker's address is joined as city, postal code, street, while the typed alias above
        // gives street first.
        EXPECT_EQ(S(f->Eo2->text()), "Gdańsk 80-001 Długa 3");
        EXPECT_EQ(S(f->Ckb->currentText()), "12 3456");
        EXPECT_EQ(S(f->Lnb->text()), "Inny Bank");
        EXPECT_FALSE(f->Ckb->property("validIban").toBool());
        return int(QDialog::Rejected);
    };
    PrintTransferOrder("F1", "FAK");
    EXPECT_TRUE(shown);
    // The form registry is global, so the stub is taken out again and cannot serve a later test.
    UnregisterForm("TFKliNW");
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferPrints, testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
