// The recurring-invoice screens offscreen: the definition editor's save, recipients and account,
// the issue dialog's dates and its checks at accept, the list's lines page with each recipient's
// own values and their change through the input box; and a batch of 2,000 invoices broken at the
// 700th.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/forms/LinkTable.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/RepaintedRows.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/recurring/Register.h"
#include "sales/recurring/TFCyklF.h"
#include "sales/recurring/TFCyklFAdd.h"
#include "sales/recurring/TFCyklWyst.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;
std::string S(const QString& s) { return s.toStdString(); }

class RecurringScreensTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables(
            {"defs", "fakturycyk", "faktury", "spec", "klienci", "dziennik", "towary", "kom"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        GrantAllRights();
        Fkontrol = &kontrol_;
        dane = &session_;
        TestUi().Reset();
        // A register of invoices, a payment form, the firm's account.
        for (const auto& [id, pole, nazw, nazw2] :
             {std::tuple{"RF1", "RF", "FV", "VAT"}, std::tuple{"FP1", "FP", "przelew", ""},
              std::tuple{"KB1", "KB", "11 2222", "Bank A"}})
            ASSERT_EQ(InsertRow("defs", {{"ID", QString(id)}, {"Pole", QString(pole)},
                                         {"Pole2", QString("T")}, {"Nazw", QString(nazw)},
                                         {"Nazw2", QString(nazw2)}, {"Akt", QString("T")},
                                         {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(session_.LoadSettings());
        RegisterRecurringScreens();
    }
    void TearDown() override {
        test::FailStatementAt(0);
        DestroyForms();
        Fkontrol = nullptr;
        dane = nullptr;
        Settings().Clear();
        EngineTest::TearDown();
    }
    QVariant Val(const QString& table, const QString& column, const QString& where,
                 const QVariantList& p = {}) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + where, p);
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1") {
        return Val(table, "COUNT(*)", where).toLongLong();
    }
    void AddClient(const QString& id, const QString& alias, const QString& gr = {}) {
        ASSERT_EQ(InsertRow("klienci", {{"ID", id}, {"Alias", alias}, {"Nazw", "Firma " + alias},
                                        {"Gr", gr}, {"Akt", QString("T")},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    TFkontrol kontrol_;
    Tdane session_;
};

TEST_P(RecurringScreensTest, EditorSavesRecipientsKeepsItsAccountAndClosesAsItShould) {
    auto* ed = EnsureForm<TFCyklFAdd>();
    ASSERT_TRUE(ed);
    ed->OpenMode = "N";
    ed->show();
    QApplication::processEvents();
    ASSERT_EQ(ed->CBrej->count(), 1);
    // A line cannot be added before the definition can be saved.
    ed->CBrej->setCurrentIndex(0);
    ed->BdodpozClick();
    EXPECT_EQ(S(TestUi().LastHint()), "Wybierz co najmniej jednego klienta");
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());

    ed->AddRecipient("DEF", true);
    ed->AddRecipient("ABC", true);
    ed->CBpoz->setCurrentIndex(1);
    TestUi().Reset();
    ed->BgruClick();  // no groups with individual lines
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Do faktur z pozycjami indywidualnymi nie można dodawać grup klientów");
    ASSERT_TRUE(ed->BzapClick(false));
    EXPECT_FALSE(ed->CBpoz->isEnabled());
    const QString id = ed->DefinitionID;
    ASSERT_TRUE(ed->BzapClick(false));  // the second save edits the same row
    EXPECT_EQ(Count("fakturycyk", "Nr = 0"), 1);
    EXPECT_EQ(S(Val("fakturycyk", "Inf", "ID = ?", {id}).toString()), "ABC;DEF");
    EXPECT_EQ(S(Val("fakturycyk", "Alias", "ID = ?", {id}).toString()), S(kRecipientList));
    EXPECT_EQ(Val("fakturycyk", "N0", "ID = ?", {id}).toInt(), 1);
    EXPECT_EQ(S(Val("fakturycyk", "BankN", "ID = ?", {id}).toString()), "11 2222");
    EXPECT_EQ(S(Val("fakturycyk", "Bank", "ID = ?", {id}).toString()), "Bank A");
    ed->Bkon->click();  // saved since shown: OK
    EXPECT_EQ(ed->result(), QDialog::Accepted);

    // An account that left the dictionary stays the definition's own when it is saved again.
    ASSERT_EQ(UpdateRowById("fakturycyk", {{"BankN", QString("99 OLD")}, {"Bank", QString("Stary")}},
                            id),
              1);
    ed->OpenMode = "E";
    ed->DefinitionID = id;
    ed->show();
    QApplication::processEvents();
    EXPECT_EQ(S(ed->STba->text()), "Stary");
    ASSERT_TRUE(ed->BzapClick(false));
    EXPECT_EQ(S(Val("fakturycyk", "BankN", "ID = ?", {id}).toString()), "99 OLD");
    EXPECT_EQ(S(Val("fakturycyk", "Bank", "ID = ?", {id}).toString()), "Stary");
    ed->hide();
    ed->show();  // shown again without a save: "Zakończ" gives no OK
    QApplication::processEvents();
    ed->Bkon->click();
    EXPECT_EQ(ed->result(), QDialog::Rejected);
}

TEST_P(RecurringScreensTest, IssueDialogDatesSymbolAndRegisterCheck) {
    AddClient("K1", "ABC");
    TRecurringHeader h;
    h.ID = "FC1";
    h.Rej = "FV";
    h.recipients = {"ABC"};
    h.Dnext = "20250301";
    h.Defni = 2;
    h.Fp = "przelew";
    h.Dni = 14;
    ASSERT_TRUE(SaveDefinitionHeader(h, true));
    TRecurringLine l;
    l.Inf = "Abonament $SYMB$";
    l.qty = 1;
    l.net = 10;
    l.gross = 12.3;
    l.vatLabel = "23%";
    ASSERT_FALSE(SaveDefinitionLine(l, "FC1").isEmpty());
    auto* dlg = EnsureForm<TFCyklWyst>();
    ASSERT_TRUE(dlg);
    dlg->Prepare(h, {{"ABC", "", ""}});
    EXPECT_EQ(dlg->DTpl->date(), QDate(2025, 3, 15));
    EXPECT_EQ(dlg->DTPnW->date(), QDate(2025, 4, 1));
    dlg->DTPnW->setDate(QDate(2025, 4, 1).addDays(1));
    dlg->DTPnW->setDate(QDate(2025, 4, 1));
    EXPECT_EQ(dlg->DTPp->date(), QDate(2025, 3, 29));
    dlg->show();
    QApplication::processEvents();

    // An empty symbol with "$SYMB$" in a line: told, asked, kept open on No.
    TestUi().Answer({mrNo});
    dlg->BwysClick();
    EXPECT_EQ(S(TestUi().notices.value(0)),
              "Znaleziono w pozycjach symbol $SYMB$ który powinien być zastąpiony trescią");
    EXPECT_TRUE(dlg->isVisible());
    // A register with a later invoice refuses and keeps the dialog open.
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("X1")}, {"Rej", QString("FV")}, {"Nr", 5},
                                    {"Rok", QString("2025")}, {"Mc", QString("03")},
                                    {"NrR", QString("FV/5/2025")}, {"DWy", QString("20250302")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    dlg->Esymb->setText("marzec");
    TestUi().Reset();
    dlg->BwysClick();
    EXPECT_TRUE(TestUi().LastNotice().startsWith("W rejestrze FV jest już Faktura"));
    EXPECT_TRUE(dlg->isVisible());
    dlg->DTPs->setDate(QDate(2025, 3, 2));  // the issue date follows the sale date
    EXPECT_EQ(dlg->DTPw->date(), QDate(2025, 3, 2));
    dlg->BwysClick();
    EXPECT_FALSE(dlg->isVisible());
    const TIssueBatch b = dlg->Batch();
    EXPECT_EQ(S(b.symbol), "marzec");
    EXPECT_EQ(b.dueDate, QDate(2025, 3, 16));
    EXPECT_EQ(b.recipients.size(), 1);

    // The run from the list: the invoice, its message, the list read again.
    auto* list = EnsureForm<TFCyklF>();
    ASSERT_TRUE(list);
    TestUi().Reset();
    const TIssueResult r = list->RunIssue(b, true, QDate(2025, 3, 29), false);
    EXPECT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.issued, 1);
    EXPECT_EQ(S(TestUi().LastNotice()), "Wystawiono 1 faktur(y)");
    EXPECT_EQ(S(Val("spec", "Nazw", "1 = 1").toString()), "Abonament marzec");
    EXPECT_EQ(Count("kom"), 1);  // the reminder
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC1'").toString()), "20250401");
}

TEST_P(RecurringScreensTest, LinesPageShowsTheRecipientsOwnValuesAndChangesThem) {
    TRecurringHeader h;
    h.ID = "FC1";
    h.Rej = "FV";
    h.recipients = {"ABC", "DEF"};
    h.lineMode = 1;
    h.Dnext = "20250301";
    h.Fp = "przelew";
    ASSERT_TRUE(SaveDefinitionHeader(h, true));
    TRecurringLine l;
    l.Nazw = "ABON";
    l.Inf = "Abonament";
    l.qty = 2;
    l.net = 10;
    l.gross = 12.3;
    l.rate = 23;
    l.vatLabel = "23%";
    ASSERT_FALSE(SaveDefinitionLine(l, "FC1").isEmpty());
    auto* list = EnsureForm<TFCyklF>();
    ASSERT_TRUE(list);
    list->show();
    QApplication::processEvents();
    ASSERT_TRUE(list->SelectId("FC1"));
    list->ShowDefinition();
    EXPECT_EQ(S(list->Lodb->text()), "Odbiorcy (2)");
    EXPECT_TRUE(list->Bzmiil->isVisible());
    EXPECT_EQ(list->LVk->currentItem()->text(), "ABC");
    ASSERT_GE(list->SG->rowCount(), 1);
    list->SG->setCurrentCell(0, 1);
    EXPECT_EQ(S(list->SG->item(0, 8)->text()), "1");
    TestUi().inputAnswers.push_back(QString("5"));
    list->BzmiilClick();
    EXPECT_EQ(S(list->SG->item(0, 8)->text()), "2");
    EXPECT_EQ(Count("fakturycyk", "Nr = 2 AND Alias = 'ABC' AND N0 = 5"), 1);
    TestUi().inputAnswers.push_back(QString("20,00"));
    list->BzmiceClick();
    EXPECT_EQ(Count("fakturycyk", "Nr = 2"), 1);  // the same row holds both changes
    EXPECT_DOUBLE_EQ(Val("fakturycyk", "N1", "Nr = 2").toDouble(), 20);
    EXPECT_DOUBLE_EQ(Val("fakturycyk", "N2", "Nr = 2").toDouble(), 24.6);

    // The other recipient sees the definition's values.
    list->LVk->setCurrentRow(1);
    EXPECT_EQ(S(list->Lpoz->text()), "Pozycje na fakturze [ DEF ]");
    EXPECT_EQ(S(list->SG->item(0, 1)->text()), S(FormatQuantity(2)));
    EXPECT_EQ(S(list->SG->item(0, 5)->text()), "");
    list->LVk->setCurrentRow(0);
    EXPECT_EQ(S(list->SG->item(0, 1)->text()), S(FormatQuantity(5)));
    list->hide();
}

// The lines page whose read fails past its first rows shows no line and the engine's text, where
// it showed the lines read so far, a line whose recipient's own values were not read with the
// definition's (and a change of it added a second row of the recipient's own values). The read
// interrupted at every step of its rows (SQLite's progress handler).
TEST_P(RecurringScreensTest, LinesPageReadInPartShowsNoLine) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    TRecurringHeader h;
    h.ID = "FC1";
    h.Rej = "FV";
    h.recipients = {"ABC"};
    h.lineMode = 1;
    h.Dnext = "20250301";
    h.Fp = "przelew";
    ASSERT_TRUE(SaveDefinitionHeader(h, true));
    for (const char* code : {"ABON", "SERW", "HOST"}) {
        TRecurringLine l;
        l.Nazw = code;
        l.Inf = code;
        l.qty = 2;
        l.net = 10;
        l.gross = 12.3;
        l.rate = 23;
        l.vatLabel = "23%";
        const QString id = SaveDefinitionLine(l, "FC1");
        ASSERT_FALSE(id.isEmpty());
        TRecipientChange c;
        c.rowId = id;
        c.recipient = "ABC";
        c.qty = 5;
        ASSERT_TRUE(ChangeRecipientLine(c)) << S(LastExecError);
    }
    auto* list = EnsureForm<TFCyklF>();
    ASSERT_TRUE(list);
    list->show();
    QApplication::processEvents();
    ASSERT_TRUE(list->SelectId("FC1"));
    list->ShowDefinition();
    const auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < list->SG->rowCount(); ++r)
            rows << (list->SG->item(r, 0) ? list->SG->item(r, 0)->text() : QString()) + ":" +
                        (list->SG->item(r, 8) ? list->SG->item(r, 8)->text() : QString());
        return rows.join(',');
    };
    const QString full = shown();
    // The three lines of one number come in the order of their IDs, which are not made in order.
    QStringList lines = full.split(',');
    lines.sort();
    ASSERT_EQ(S(lines.join(',')), "ABON\nABON:2,HOST\nHOST:2,SERW\nSERW:2");
    const int steps = test::InterruptAtEveryStep(
        "SELECT * FROM " + Tab("fakturycyk") + " WHERE IDk",
        [&] {
            TestUi().Reset();
            list->RefreshDefinitionDetails();
        },
        [&](int n) {
            SCOPED_TRACE("step " + std::to_string(n));
            const QString got = shown();
            if (got == full) return;
            EXPECT_EQ(S(got), ":");
            EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie odczytano pozycji definicji"))
                << S(TestUi().LastNotice());
        });
    EXPECT_GT(steps, 20);
    list->hide();
}

// The definitions read back in place repaint only the definitions that changed: none when read
// back or searched with the same definitions, the one another station changed, those whose days
// left took another colour as the clock moved on (no value or text of theirs changed), and the
// definitions of the first page below its first screenful when scrolled to them; at each step
// every pixel of the window is that of the list made afresh, and the cursor, the selection and
// the focus stay.
// The list's screens that read the firm's own tables alone, on every engine.
class RecurringListScreensTest : public RecurringScreensTest {};

TEST_P(RecurringListScreensTest, TheDefinitionsReadBackRepaintOnlyThoseThatChanged) {
    // By the next issue descending: first the 13 odd definitions below 26 (due in four days),
    // then the 13 even ones (due in three, coloured from the first second of the day), then the
    // others, overdue, by their IDs descending.
    constexpr int kDefinitions = 260;
    {
        Transaction tx;
        for (int n = 0; n < kDefinitions; ++n)
            ASSERT_EQ(InsertRow("fakturycyk",
                                {{"ID", QString("C%1").arg(n, 3, 10, QChar('0'))}, {"Nr", 0},
                                 {"Rej", QString("FV")}, {"Alias", QString("KL%1").arg(n % 7)},
                                 {"Dnext", QString(n >= 26 ? "20261105" : n % 2 ? "20261114" : "20261113")},
                                 {"Drozl", QString()}, {"Dpl", QString("20261005")}, {"Wart", 100.0},
                                 {"Defni", 1}, {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    QDateTime now(QDate(2026, 11, 10), QTime(0, 0));
    TFCyklF kept;
    kept.Now = [&now] { return now; };
    const auto alike = [&](TFCyklF& fresh) {
        fresh.Now = [&now] { return now; };
        fresh.Esz->setText(kept.Esz->text());
        fresh.CBkl->setEditText(kept.CBkl->currentText());
    };
    const auto refresh = [](TFCyklF& w) { w.Refresh(); };
    QList<int> dueInThree;
    for (int r = 13; r < 26; ++r) dueInThree << r;
    test::ExpectRepaintsOfChangedRows<TFCyklF>(kept, alike, {
        {"read back with the same definitions", {}, refresh, QList<int>{}},
        {"a definition changed by another station",
         [] {
             ASSERT_EQ(1, UpdateRows("fakturycyk", {{"Wart", 120.0}}, "ID = ? AND Nr = 0", {QString("C021")}));
         },
         refresh, QList<int>{2}},
        {"the clock moved on into the day", [&] { now = now.addSecs(1); }, refresh, dueInThree},
        {"the same moment again", {}, refresh, QList<int>{}},
        {"searched, the same definitions",
         {},
         [](TFCyklF& w) {
             w.Esz->setText("FV");
             w.ApplySearch();
         },
         QList<int>{}},
        {"scrolled below the first screenful of the page",
         {},
         [](TFCyklF& w) {
             w.SelectRow(75);
             w.DBG->scrollTo(w.Model->index(60, 0), QAbstractItemView::PositionAtTop);
         },
         std::nullopt},
        {"read back there with the same definitions", {}, refresh, QList<int>{}},
        {"a definition changed there by another station",
         [] {
             ASSERT_EQ(1, UpdateRows("fakturycyk", {{"Wart", 120.0}}, "ID = ? AND Nr = 0", {QString("C221")}));
         },
         refresh, QList<int>{64}},
        {"paged: a definition of the second page", {},
         [](TFCyklF& w) { ASSERT_TRUE(w.SelectId("C030")); }, std::nullopt},
        {"read back on the second page with the same definitions", {}, refresh, QList<int>{}},
        {"a client filter that leaves some definitions", {},
         [](TFCyklF& w) {
             w.CBkl->setEditText("KL1");
             w.Refresh();
         },
         std::nullopt},
    });
}

// 2,000 clients of a group with five lines each: a statement refused inside the 700th invoice
// leaves 699 whole invoices; a second run issues the other 1,301, nobody twice.
TEST_P(RecurringScreensTest, BatchOfTwoThousandBrokenAtTheSevenHundredth) {
    constexpr int kClients = 2000, kLines = 5;
    {
        Transaction tx;
        for (int i = 1; i <= kClients; ++i)
            AddClient(QString("K%1").arg(i, 5, 10, QChar('0')), QString("C%1").arg(i, 5, 10, QChar('0')),
                      "G");
        ASSERT_TRUE(tx.Commit());
    }
    TRecurringHeader h;
    h.ID = "FC1";
    h.Rej = "FV";
    h.NB = "N";
    h.recipients = {"<G>"};
    h.Dnext = "20240131";
    h.Defni = 2;
    h.Fp = "przelew";
    ASSERT_TRUE(SaveDefinitionHeader(h, true));
    for (int i = 0; i < kLines; ++i) {
        TRecurringLine l;
        l.Inf = "Usługa $MC$ " + QString::number(i);
        l.qty = 1;
        l.net = 10 + i;
        l.gross = GrossFromNetSale(l.net, 23);
        l.vatLabel = "23%";
        ASSERT_FALSE(SaveDefinitionLine(l, "FC1").isEmpty());
    }
    ASSERT_TRUE(LoadDefinitionHeader("FC1", h));
    TIssueBatch b;
    b.definitionId = h.ID;
    b.period = h.Dnext;
    b.Typ = "VAT";
    b.Rej = "FV";
    b.NB = "N";
    b.saleDate = b.issueDate = QDate(2024, 1, 31);
    b.dueDate = b.issueDate;
    b.nextDate = NextIssueDate(b.issueDate, 2);
    ASSERT_TRUE(PlanRecipients(h, false, b.recipients));
    ASSERT_EQ(b.recipients.size(), kClients);
    ASSERT_TRUE(LoadTemplateLines("FC1", b.saleDate, b.issueDate, b.lines));
    TIssueResult r = IssueRecurringInvoices(b, [](int done, int) {
        if (done == 699) test::FailStatementAt(6);  // inside the 700th: its fourth line
        return true;
    });
    test::FailStatementAt(0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.issued, 699);
    EXPECT_EQ(Count("faktury"), 699);
    EXPECT_EQ(Count("spec"), 699 * kLines);
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC1'").toString()), "20240131");
    r = IssueRecurringInvoices(b);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.issued, kClients - 699);
    EXPECT_EQ(r.alreadyIssued, 699);
    EXPECT_EQ(Count("faktury"), kClients);
    EXPECT_EQ(QueryValue("SELECT COUNT(DISTINCT IDk) FROM " + Tab("faktury")).toInt(), kClients);
    EXPECT_EQ(QueryValue("SELECT MAX(Nr) FROM " + Tab("faktury")).toInt(), kClients);
    EXPECT_EQ(Count("spec"), kClients * kLines);
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC1'").toString()), "20240229");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, RecurringScreensTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, RecurringListScreensTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
