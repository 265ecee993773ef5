// The maintenance screens as the program reaches them: their command codes open them through the
// form factory, and the copy window copies a firm to another database file and back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "database/TFarc.h"
#include "database/TFfunCopy.h"
#include "database/TFkoStan.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"

namespace trovela {
namespace {

// Drives the real forms without a user: one test resolves three command codes to forms and
// compares their captions, the other copies a firm's tables into a second file. The copy window is
// never shown; its combo boxes are set and its click handlers called directly. Results are read
// from the scripted dialogs and through a second connection, which is opened and closed around
// each look at the copy. The steps of the copy test build on one another, so their order matters.
std::string S(const QString& s) { return s.toStdString(); }

TEST(MaintenanceScreens, TheirCodesOpenThemThroughTheFactory) {
    RegisterMaintenanceScreens();
    const struct {
        const char* code;
        const char* form;
        const char* caption;
    } cases[] = {{"ARC", "TFarc", "Obsługa archiwum"},
                 {"COPYDB", "TFfunCopy", "Kopiowanie baz danych"},
                 {"KOMAG", "TFkoStan", "Kontrola"}};
    for (const auto& c : cases) {
        const CommandEntry* e = FindCommand(c.code);
        ASSERT_TRUE(e) << c.code;
        EXPECT_EQ(CommandForms(*e), QStringList{c.form}) << c.code;
        EXPECT_TRUE(CommandAvailable(*e)) << c.code;
        QDialog* form = EnsureForm(c.form);
        ASSERT_TRUE(form) << c.form;
        EXPECT_EQ(form->windowTitle(), c.caption);
    }
    // qobject_cast gives null both for a missing form and for one of another class, so either
    // fails here.
    EXPECT_TRUE(qobject_cast<TFarc*>(EnsureFarc()));
    EXPECT_TRUE(qobject_cast<TFfunCopy*>(EnsureFfunCopy()));
    EXPECT_TRUE(qobject_cast<TFkoStan*>(EnsureFkoStan()));
    // Only problems starting with these three codes count, so a complaint about another command
    // does not fail this test.
    for (const QString& p : CheckCommandTable())
        EXPECT_FALSE(p.startsWith("ARC:") || p.startsWith("COPYDB:") || p.startsWith("KOMAG:"))
            << S(p);
    DestroyForms();
}

class CopyScreenTest : public test::EngineTest {};

TEST_P(CopyScreenTest, CopiesTheFirmToAnotherFileAndAsksBeforeReplacingIt) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    // The Polish letters make the later comparison check the text encoding of the copy too.
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K1"}, {"Alias", "ŻUK"}, {"Nazw", "Żuk i syn"}}), 1);
    QTemporaryDir dir;
    auto& ui = test::TestUi();
    TFfunCopy form;
    form.CBbaza->setCurrentIndex(0);
    form.Ebaza->setText(dir.filePath("kopia.db"));
    // The first item added to an empty combo box becomes the current one, so no selection call is
    // needed.
    form.CBfirma->addItem("firma");
    form.BkopClick();
    ASSERT_TRUE(ui.LastNotice().startsWith("Skopiowano dane firmy firma")) << S(ui.LastNotice());
    EXPECT_TRUE(ui.questions.isEmpty());

    // The copy's firm as the window reads it back, and the second copy asks first.
    form.CBkier->setCurrentIndex(1);
    form.BfirmyClick();
    ASSERT_EQ(form.CBfirma->count(), 1);
    EXPECT_EQ(form.CBfirma->currentText(), "firma");
    form.CBkier->setCurrentIndex(0);
    form.CBfirma->addItem("firma");
    // Changing the source makes the outcomes distinguishable: the old name in the copy means it
    // was left alone, the new one that it was replaced.
    ASSERT_EQ(ExecSql("UPDATE firmaklienci SET Nazw = ?", {"Nowa nazwa"}), 1);
    ui.Answer({mrNo});
    form.BkopClick();
    EXPECT_EQ(ui.questions.size(), 1);
    ConnectionSettings copy;
    copy.database = dir.filePath("kopia.db");
    QString err;
    ASSERT_TRUE(DM1->OpenSecond(copy, &err)) << S(err);
    // The last argument, 2, sends the query to the connection opened by OpenSecond.
    EXPECT_EQ(QueryValue("SELECT Nazw FROM firmaklienci", {}, 2).toString(), "Żuk i syn");
    DM1->CloseSecond();
    ui.Answer({mrYes});
    form.BkopClick();
    ASSERT_TRUE(DM1->OpenSecond(copy, &err)) << S(err);
    EXPECT_EQ(QueryValue("SELECT Nazw FROM firmaklienci", {}, 2).toString(), "Nowa nazwa");
    DM1->CloseSecond();

    // The current database itself is refused as the other one.
    form.Ebaza->setText(db_->Settings().database);
    form.BkopClick();
    EXPECT_TRUE(ui.LastNotice().contains("Wskazana baza jest bazą bieżącą")) << S(ui.LastNotice());
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyScreenTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
