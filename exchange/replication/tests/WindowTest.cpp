// The exchange window driven as a user does: the settings saved with the password protected, a run
// with its status rows and notices, a refused login, the missing account, and the control links
// with their question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Secrets.h"
#include "core/Ui.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/forms/LinkTable.h"
#include "exchange/replication/Register.h"
#include "exchange/replication/TFua2.h"
#include "exchange/replication/tests/ReplicaFixture.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture run once per database engine. The base class prepares the firm's own database, central_
// holds the account the exchange talks to, and w_ is the window under test, got through the form
// factory as the program gets it. The globals changed in SetUp are put back in TearDown, so tests
// do not leak into one another.
class ExchangeWindow : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be looked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        central_ = std::make_unique<test::CentralAccount>();
        if (!central_->Ok()) {
            // Under CI a missing central server fails the test, so it cannot pass unnoticed;
            // elsewhere the test is skipped with the reason.
            if (test::UnderCi()) FAIL() << central_->Reason().toStdString();
            GTEST_SKIP() << central_->Reason().toStdString();
        }
        ASSERT_TRUE(central_->SetUpBase(0));
        test::CreateReplicaTables();
        savedHome_ = qgetenv("TROVELA_HOME");
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        // The global points into this fixture, so TearDown must clear it before the fixture goes.
        dane = &session_;
        TestUi().Reset();
        CurrentUserAlias = "jan";
        CurrentUserLevel = 5;
        RegisterReplicationScreens();
        w_ = EnsureForm<TFua2>();
        ASSERT_TRUE(w_);
        const CentralTarget t = central_->Target();
        // The values are matched to fields by position, so a field added in the middle of the
        // settings shifts those after it. They are set before FormShow, which fills the window.
        NetSettings = {t.user, t.password, t.host, QString::number(t.port), "", t.database, "", "WD"};
        w_->FormShow();
    }
    void TearDown() override {
        // The windows go first, while the session and both databases they may use still exist.
        DestroyForms();
        UnregisterForm("TFua2");
        dane = nullptr;
        NetSettings = {};
        qputenv("TROVELA_HOME", savedHome_);
        central_.reset();
        EngineTest::TearDown();
    }
    // Joins the first three columns with '|'. A missing row gives an empty text, so the comparison
    // fails instead of the test crashing.
    QString Row(int i) const {
        QTreeWidgetItem* it = w_->LV->topLevelItem(i);
        return it ? it->text(0) + "|" + it->text(1) + "|" + it->text(2) : QString();
    }
    std::unique_ptr<test::CentralAccount> central_;
    QTemporaryDir home_;
    QByteArray savedHome_;
    Tdane session_;
    TFua2* w_ = nullptr;
};

TEST_P(ExchangeWindow, ARunFillsTheStatusListAndEndsWithItsNotice) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K1"}, {"Alias", "K1"}, {"Nazw", "Alfa"}, {"Akt", "T"},
                                    {"Anul", "N"}, {"Wers", 0}}),
              1);
    w_->BwykClick();
    EXPECT_EQ(TestUi().LastNotice(), "Zakończono Aktualizację") << S(TestUi().notices.join("\n"));
    EXPECT_EQ(Row(0), "Połączenie|Konto autoryzowane  [1 / 0 ]|127.0.0.1");
    EXPECT_EQ(Row(1), "Definicje|wczytano|0 pozycji");
    QStringList rows;
    for (int i = 0; i < w_->LV->topLevelItemCount(); ++i) rows << Row(i);
    EXPECT_TRUE(rows.contains("Kartoteka kontrahentów|wysłano|1 pozycji")) << S(rows.join("\n"));
    EXPECT_EQ(rows.last(), "Zakończono||");
    EXPECT_EQ(w_->Lszyfr->text(), "Uwaga: połączenie z serwerem nie jest szyfrowane");
    // Read in the central database itself: the status row alone would not prove that the record
    // arrived.
    EXPECT_EQ(central_->AdminValue("SELECT Nazw FROM klienci WHERE ID = 'K1'").toString(), "Alfa");

    // Without the document areas the pull ends with the orders and the push with "BOK".
    w_->CBwd->setChecked(false);
    w_->BwykClick();
    rows.clear();
    // Only the first two columns are kept, so "Definicje|wczytano|0 pozycji" becomes
    // "Definicje|wczytano" and the counts of this second run do not matter.
    for (int i = 0; i < w_->LV->topLevelItemCount(); ++i) rows << Row(i).section('|', 0, 1);
    // The connection row is left out by mid(1); the rest pins the order, with the pull complete
    // before the push begins.
    EXPECT_EQ(rows.mid(1), QStringList({"Definicje|wczytano", "Kartoteka towarów|wczytano",
                                        "Kartoteka kontrahentów|wczytano", "BOK|wczytano",
                                        "Zamówienia|wczytano", "Pozycje zamówień|wczytano",
                                        "Definicje|wysłano", "Kartoteka towarów|wysłano",
                                        "Kartoteka kontrahentów|wysłano", "BOK|wysłano",
                                        "Zakończono|"}));
}

TEST_P(ExchangeWindow, RefusalsAreToldAndWriteNothing) {
    w_->Ek->clear();
    w_->BwykClick();
    EXPECT_EQ(TestUi().LastNotice(), "Wypełnij dane");
    // Showing the form again refills the field cleared above, so the next refusal comes from the
    // wrong password alone.
    w_->FormShow();
    w_->Eh->setText("zle");
    w_->BwykClick();
    EXPECT_EQ(TestUi().LastNotice(), "Niewłaściwe konto lub hasło użytkownika");
    EXPECT_EQ(Row(0), "Połączenie|Błąd autoryzacji|");
    // The login still succeeds after this; only the firm's record is gone, which must give a
    // different message.
    central_->Admin("DELETE FROM firmy");
    w_->FormShow();
    w_->BwykClick();
    EXPECT_EQ(TestUi().LastNotice(), "Nie znaleziono konta firmy " + central_->Account());
    EXPECT_EQ(Row(0), "Połączenie|Błąd autoryzacji - Brak konta|");
    EXPECT_EQ(central_->AdminValue("SELECT COUNT(*) FROM logfirmy").toInt(), 0);
}

TEST_P(ExchangeWindow, SettingsAreSavedWithThePasswordProtected) {
    // The apostrophe tests the quoting in SQL and the Polish letters the encoding, on the way in
    // and back.
    w_->Eh->setText("nowe'hasło");
    w_->CBwd->setChecked(false);
    w_->BzapClick();
    const QString stored =
        QueryValue("SELECT Nazw FROM " + Tab("defs") + " WHERE Pole = 'NETHASLO'").toString();
    EXPECT_TRUE(IsStoredPassword(stored));
    EXPECT_EQ(ReadPassword(stored), "nowe'hasło");
    EXPECT_EQ(NetSettings.NETHASLO, "nowe'hasło");
    EXPECT_EQ(QueryValue("SELECT Nazw FROM " + Tab("defs") + " WHERE Pole = 'USIEC'").toString(), "");
    w_->FormShow();
    // The box was saved unticked, yet showing the form ticks it again.
    EXPECT_TRUE(w_->CBwd->isChecked());
}

TEST_P(ExchangeWindow, ControlLinksAskWithTheCount) {
    for (const char* id : {"K1", "K2"})
        ASSERT_EQ(InsertRow("klienci", {{"ID", id}, {"Alias", id}, {"Akt", "N"}, {"Anul", "N"},
                                        {"Wers", 1}}),
                  1);
    // The answer is queued before the click, because the question is asked inside it. After "No"
    // the marks must stay as they were.
    TestUi().Answer({mrNo});
    w_->SG->Click("WKLI", 2);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE AktR = 'T'").toInt(), 0);
    EXPECT_EQ(TestUi().questions.last(),
              "Przy następnej wymianie zostanie ponownie wysłanych 2 pozycji. Kontynuować?");
    TestUi().Answer({mrYes});
    w_->SG->Click("WKLI", 2);
    EXPECT_EQ(TestUi().LastNotice(), "Zaznaczono pozycjie do wysłania.");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE AktR = 'T'").toInt(), 2);
    TestUi().Answer({mrYes});
    w_->HLRallAnchorClick();
    EXPECT_EQ(TestUi().LastNotice(), "Zaznaczono wszystkie pozycje do ponownego wczytania");
    w_->SG->Click("ROFE", 4);
    EXPECT_EQ(TestUi().LastNotice(), "Ta kartoteka nie jest przenoszona przez wymianę danych.");
}

INSTANTIATE_TEST_SUITE_P(Engines, ExchangeWindow, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
