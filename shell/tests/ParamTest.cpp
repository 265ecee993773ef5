// The settings dialog TFParam and the desktop customisation TFdos offscreen through the scripted
// UI: the pages callers open, the save of the changed settings in one go and what the session
// reads back, the mail password at rest, the refused numbering templates, the settings lock, the
// desktop panels' HTML and the layouts of the firm and of one user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Mail.h"
#include "core/Secrets.h"
#include "core/Texts.h"
#include "core/forms/LinkLabel.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/Startup.h"
#include "shell/TFParam.h"
#include "shell/TFdos.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

// Comparisons go through std::string because gtest prints it as readable text when a check fails.
std::string S(const QString& s) { return s.toStdString(); }

// ---- Pure parts ---------------------------------------------------------------------------------

TEST(ParamTemplates, ATemplateNeedsTheNumberAndOnlyKnownTokens) {
    // A pattern needs a number token, plain or with a digit as in <NR2> and <NR4>, and no token
    // outside the known set. The hint has to name the culprit: "FV/<ROK>" and the empty pattern
    // miss <NR>, while <ROKK> is quoted back as typed. Tokens are case-sensitive, so <nr> counts
    // as unknown, and contains() also tells <nr> from <NR>.
    const struct {
        const char* pattern;
        const char* hintHas;  // nullptr: accepted
    } cases[] = {
        {"<REJ>/<NR>/<ROK>/<MC>", nullptr},
        {"<NR4>/<R>", nullptr},
        {"FV-<NR2>", nullptr},
        {"FV/<ROK>", "<NR>"},
        {"", "<NR>"},
        {"<REJ>/<NR>/<ROKK>", "<ROKK>"},
        {"<nr>/<ROK>", "<nr>"},
    };
    for (const auto& c : cases) {
        const QString hint = NumberTemplateHint(c.pattern);
        if (!c.hintHas)
            EXPECT_TRUE(hint.isEmpty()) << c.pattern << ": " << S(hint);
        else
            EXPECT_TRUE(hint.contains(c.hintHas)) << c.pattern << ": " << S(hint);
    }
}

TEST(DosPanels, APanelShowsItsTickedItemsInItsOwnOrderOrItsDefaultText) {
    // The codes are expected in the panel's own order, whatever order the tags were stored in. In
    // the first case ZAK is stored before VAT but VAT comes out first; PAR is left out because it
    // is N, and XYZ because the panel has no such item. A string with tags but nothing ticked, as
    // "<UST>N</UST>", gives no links at all, while an empty string gives the panel's default text.
    const struct {
        const char* tag;
        const char* items;
        QStringList codes;
        QStringList captions;
    } cases[] = {
        {"WYS", "<ZAK>T</ZAK><VAT>T</VAT><PAR>N</PAR><XYZ>T</XYZ>", {"VAT", "ZAK"}, {"Fakturę VAT"}},
        {"ZAA", "<SI>T</SI><ROZD>T</ROZD><VPOT>T</VPOT>", {"VPOT", "ROZD", "SI"}, {}},
        {"SYS", "<UST>N</UST>", {}, {}},
        {"WYS", "", {"VATN", "VAT", "PRO", "PAR", "BUF", "WZ", "ZAK", "ZLEC"}, {}},
        {"PRZ",
         "",
         {"SP", "VZAK", "VWZ", "VPW", "VRW", "VMM", "VPZ", "VBUF", "VPLAT", "ZAP", "OBR"},
         {"Harmonogram Zapłat"}},
        {"SYS", "", {"UST", "SLO", "AKT", "ARC", "BU", "SYNC", "WYMDAPL"}, {"USB", "Plikami"}},
        {"ZAA", "", {"VPOT", "POT", "VOFE", "VZLEC", "VZAS", "VZAZ", "ROZO", "SI"}, {}},
        {"ZAP", "", {"VPOT", "POT", "VOFE", "VZAS", "ZAP"}, {"Do Zapłaty"}},
        {"KOM", "", {"VKOM", "KOM", "VTOWK", "KLI", "KLIN", "ETYTOW", "SI"}, {"Komitenci"}},
    };
    // The static function builds the HTML and FillDesktopPanel puts it on a label; both must give
    // the same text, so the one TFdos is reused for every case.
    TFdos dos;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.items);
        const QString html = TFdos::DesktopPanelHtml(c.tag, c.items);
        EXPECT_TRUE(html.startsWith("<BR>")) << S(html);
        EXPECT_EQ(LinkCodes(html), c.codes);
        for (const QString& caption : c.captions) EXPECT_TRUE(html.contains(caption)) << S(html);
        QLabel panel;
        dos.FillDesktopPanel(c.tag, c.items, &panel);
        EXPECT_EQ(panel.text(), html);
    }
}

// ---- On the engines -----------------------------------------------------------------------------

template <class W>
W* Widget(QWidget* owner, const QString& name) {
    // Setting widgets are found by object name, which starts with the setting's key. A suffix
    // picks a part of it: ZAKD.N1 and MARZAK.F1 a number column, USTKA.AW a tag inside the text,
    // SZ.3 a character position counted from 0. The prefix "ini." marks a value kept in the ini
    // file.
    W* w = owner->findChild<W*>(name);
    EXPECT_TRUE(w) << S(name);
    return w;
}

// Picks the entry by its item data, the value that is stored, and not by the visible caption. A
// value the list does not offer fails the test and leaves the combo as it was, but the ASSERT
// returns from this helper only, so the calling test goes on.
void Choose(QComboBox* c, const QString& value) {
    const int i = c->findData(value);
    ASSERT_GE(i, 0) << S(value);
    c->setCurrentIndex(i);
}

// Gives each test one firm, one administrator and a session loaded from empty settings, with the
// global dane pointing at that session. The dialogs and the checks both go through dane, so a test
// that swaps in a Tdane of its own has to point dane back before that object goes out of scope.
class ParamTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An ASSERT or a skip in the base SetUp returns from that function only, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        savedHome_ = qgetenv("TROVELA_HOME");
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        // The ASSERTs inside the lambda leave just the lambda, which is why HasFatalFailure is
        // checked again after the call.
        test::CreateTestTables("parameters' tables", [] {
            for (const char* name : {"defs", "uzyt"})
                for (const QString& sql : CreateTableStatements(*FindTable(name), "firma", DM1->Dialect()))
                    ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
            // The list of firms is shared and has no prefix, while defs and uzyt are created under
            // the prefix "firma".
            for (const QString& sql : CreateTableStatements(*FindTable("firmy"), {}, DM1->Dialect()))
                ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
        });
        if (HasFatalFailure()) return;
        ASSERT_EQ(InsertRow("firmy", {{"ID", "F.firma"},
                                      {"Alias", "firma"},
                                      {"NS", "Firma"},
                                      {"Nazw", "Firma testowa"},
                                      {"Anul", "N"},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
        // The K1 right is there for the desktop tests: a user's own layout is stored in the same
        // Prawa column, and saving or removing it must leave K1 alone.
        ASSERT_EQ(InsertRow("uzyt", {{"ID", "U.admin"},
                                     {"Alias", "admin"},
                                     {"UP", "5"},
                                     {"Prawa", "<K1>T</K1>"},
                                     {"Anul", "N"},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
        // The user is set directly in the globals, without a log-in. Level 5 passes the settings
        // lock; the lock tests lower it themselves.
        CurrentUserAlias = "admin";
        CurrentUserRecordId = "U.admin";
        CurrentUserLevel = 5;
        // Saving the dialog changes these process-wide values, so they are kept in this order,
        // port then type, and put back by index in TearDown.
        saved_ = {FiscalPrinterPort, FiscalPrinterType};
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
    }
    void TearDown() override {
        // On a skipped engine SetUp returned before the old values were kept, and restoring would
        // overwrite the real ones with empty strings.
        if (!IsSkipped()) {
            FiscalPrinterPort = saved_.value(0);
            FiscalPrinterType = saved_.value(1);
            qputenv("TROVELA_HOME", savedHome_);
        }
        // The session is a member and is destroyed after TearDown, so the global pointer is
        // cleared first.
        dane = nullptr;
        EngineTest::TearDown();
    }

    qint64 Rows(const QString& key) {
        // Counts the live rows of a setting. The IS NULL part is needed because in SQL a
        // comparison with NULL is not true, so a row without Anul would otherwise be missed.
        const QVariant v = QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                                          " WHERE Pole = ? AND (Anul <> ? OR Anul IS NULL)",
                                      {key, "T"});
        // A failed query would convert to 0 and look like "no row", which several tests expect;
        // this check keeps the two apart.
        EXPECT_TRUE(v.isValid()) << S(LastExecError);
        return v.toLongLong();
    }
    // Shows the window without a modal loop, so the test can work its widgets, and lets pending
    // events run. The window may be hidden again afterwards, as when the settings lock refuses the
    // user.
    void Open(TEntryDialog& d) {
        d.show();
        QApplication::processEvents();
    }
    // Reads the column itself and not the mail account, so the tests see the password in the form
    // in which it is stored.
    QString StoredMailPassword() {
        return QueryValue("SELECT HaE FROM firmy WHERE ID = ?", {"F.firma"}).toString();
    }

    Tdane session;
    QTemporaryDir home_;
    QByteArray savedHome_;
    QStringList saved_;
};

// A suite of its own so that the page test can be instantiated with SQLite alone, while ParamTest
// runs on every engine.
class ParamPagesTest : public ParamTest {};

TEST_P(ParamPagesTest, OpensOnThePageItsCallerNamesAndFromTheSettingsCommand) {
    TFParam d;
    EXPECT_EQ(S(d.windowTitle()), "Ustawienia programu");
    // One dialog serves all cases, so each also shows that the page of the case before is not
    // kept. A PageRequest wins over StartPage: "Tab1" with "Faktury" opens Wydruki. An unknown
    // page name falls back to Tab1.
    const struct {
        const char* startPage;
        const char* pageRequest;
        const char* shown;
    } cases[] = {
        {"Tab1", "", "Tab1"},     {"Magazyn", "", "Magazyn"},     {"Email", "", "Email"},
        {"DF", "", "DF"},         {"Serwis", "", "Serwis"},       {"Tab1", "Faktury", "Wydruki"},
        {"", "Logo", "Logo"},     {"Tab1", "", "Tab1"},           {"Nieznana", "", "Tab1"},
    };
    for (const auto& c : cases) {
        d.StartPage = c.startPage;
        d.PageRequest = c.pageRequest;
        Open(d);
        EXPECT_EQ(S(d.CurrentPageName()), c.shown) << c.startPage << " " << c.pageRequest;
        // show() does nothing on a visible window, so it is hidden to make the next Open a real
        // opening.
        d.hide();
    }

    RegisterSettingsScreens();
    EXPECT_TRUE(CheckCommandTable().filter("TFParam").isEmpty());
    EXPECT_TRUE(CheckCommandTable().filter("TFdos").isEmpty());
    QString shown;
    // The handler stands in for the user: it notes the page the command opened and rejects the
    // dialog, so nothing is saved.
    TestUi().modalHandlers["TFParam"] = [&](QDialog* dlg) {
        shown = static_cast<TFParam*>(dlg)->CurrentPageName();
        return int(QDialog::Rejected);
    };
    QString argument;
    MainWindowHooks hooks;
    CommandContext ctx{argument, hooks};
    // The command shares the dialog object with other callers. The page left in it here must not
    // leak into UST, which is expected to open Tab1.
    EnsureFParam<TFParam>()->StartPage = "Magazyn";  // a previous caller's page
    DispatchCommand(ctx, "UST");
    EXPECT_EQ(S(shown), "Tab1");
    // The registration is global to the process and would outlast the test.
    UnregisterForm("TFParam");
    UnregisterForm("TFdos");
}

TEST_P(ParamTest, ChangedSettingsAreSavedTogetherAndReachTheSession) {
    // Stored columns and tags the dialog does not show must survive the save of their key.
    ASSERT_TRUE(session.SaveSetting("AUTON", "N", "6", "0"));
    ASSERT_TRUE(session.SaveSettingMemo("USTKA", "<W>T</W><AW>T</AW>"));
    ASSERT_TRUE(session.LoadSettings());

    TFParam d;
    d.StartPage = "Magazyn";
    Open(d);
    ASSERT_EQ(S(d.CurrentPageName()), "Magazyn");
    Widget<QCheckBox>(&d, "MAG2")->setChecked(true);
    Widget<QLineEdit>(&d, "CS1")->setText("Detal A");
    Choose(Widget<QComboBox>(&d, "ZAKD.N1"), "4");
    Widget<QDoubleSpinBox>(&d, "MARZAK.F1")->setValue(12.5);
    Widget<QCheckBox>(&d, "USTKA.AW")->setChecked(false);
    // The check box owns just the text of AUTON, which goes from N to T. The 6 in N1, stored above
    // and not shown, has to come through the save unchanged. In the same way USTKA loses its AW
    // tick but keeps W.
    Widget<QCheckBox>(&d, "AUTON")->setChecked(true);
    Choose(Widget<QComboBox>(&d, "NB"), "B");
    Widget<QLineEdit>(&d, "WALKRAJ")->setText("EUR");
    Choose(Widget<QComboBox>(&d, "SZ.3"), "2");
    Widget<QCheckBox>(&d, "SERN.SS.2")->setChecked(true);
    // These two go to the ini file and not to defs, and the save must also bring them into
    // FiscalPrinterPort and FiscalPrinterType at once.
    Choose(Widget<QComboBox>(&d, "ini.DF"), "3");
    Choose(Widget<QComboBox>(&d, "ini.RDF"), "1");
    d.Bzap->click();
    EXPECT_TRUE(d.Saved);
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    EXPECT_TRUE(TestUi().hints.isEmpty()) << S(TestUi().hints.join("|"));

    // Reads through the global dane, so the same checks serve the fixture's session and a freshly
    // loaded one; the caller sets dane first.
    auto expectSession = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(S(MultiWarehouse), "T");
        EXPECT_EQ(S(PriceLevel1Name), "Detal A");
        EXPECT_EQ(PurchasePriceDecimals, 4);
        EXPECT_EQ(S(SalePriceBasis), "B");
        EXPECT_EQ(S(DomesticCurrency), "EUR");
        EXPECT_DOUBLE_EQ(dane->F1("MARZAK"), 12.5);
        EXPECT_EQ(S(dane->AutoTakeOff()), "N");
        EXPECT_EQ(S(dane->Tag("USTKA", "W")), "T");
        EXPECT_EQ(S(dane->Text("AUTON")), "T");
        EXPECT_EQ(dane->N1("AUTON"), 6);
        // Positions count from 0: SZ.3 set to 2 is the fourth character of 13123222, and the tick
        // at SERN.SS.2 is the T in NNTNNN. The characters nobody touched are still written, since
        // the setting is stored as one string.
        EXPECT_EQ(S(dane->Text("SZ")), "13123222");
        EXPECT_EQ(S(dane->Tag("SERN", "SS")), "NNTNNN");
    };
    expectSession("the session after the save");
    EXPECT_EQ(S(FiscalPrinterPort), "3");
    EXPECT_EQ(S(FiscalPrinterType), "1");
    EXPECT_EQ(S(LMDIni().ReadString("PARAM", "DF")), "3");
    // One row per changed key; a key nobody touched gets none.
    for (const char* key : {"MAG2", "CS1", "ZAKD", "AUTON", "USTKA", "SZ", "SERN"})
        EXPECT_EQ(Rows(key), 1) << key;
    EXPECT_EQ(Rows("BOK"), 0);
    EXPECT_EQ(Rows("REJESTR"), 0);

    // From the database into a new session, and back into the dialog.
    {
        // The globals still hold what the save put there. Setting them to something else first
        // proves that LoadSettings fills them from the database.
        MultiWarehouse = "N";
        PriceLevel1Name = "Podstawowa";
        Tdane fresh;
        dane = &fresh;
        ASSERT_TRUE(fresh.LoadSettings());
        expectSession("a new session");
        dane = &session;
    }
    Open(d);
    EXPECT_TRUE(Widget<QCheckBox>(&d, "MAG2")->isChecked());
    EXPECT_EQ(S(Widget<QLineEdit>(&d, "CS1")->text()), "Detal A");
    EXPECT_EQ(S(Widget<QComboBox>(&d, "ini.DF")->currentData().toString()), "3");
    EXPECT_EQ(S(Widget<QComboBox>(&d, "SZ.3")->currentData().toString()), "2");
}

// Several changed settings, broken at any statement of the save: none of them is stored, the
// dialog stays open and says why.
TEST_P(ParamTest, TheSaveFailsWholeAtEveryStatement) {
    TFParam d;
    d.StartPage = "Magazyn";
    // The first callback is run again and again with a fault at a different statement, and the
    // last one tells whether the whole save is in the database. Every run sets the same values, so
    // one dialog can serve them all.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            Open(d);
            Widget<QCheckBox>(&d, "MAG2")->setChecked(true);
            Widget<QLineEdit>(&d, "CS1")->setText("Detal A");
            Choose(Widget<QComboBox>(&d, "ZAKD.N1"), "4");
            Widget<QCheckBox>(&d, "AUTON")->setChecked(true);
            // Armed after the window is open and filled in, so that the faults hit the statements
            // of the save and not those that read the settings.
            test::ArmFaultsHere();
            d.Bzap->click();
            test::DisarmFaultsHere();
            return test::SaveOutcome{d.Saved, {}};
        },
        {"defs", "firmy"}, true, [&] {
            // Exactly one row is asked for, so a second row left by a repeated save counts as a
            // failure just as a missing one does.
            for (const char* key : {"MAG2", "CS1", "ZAKD", "AUTON"})
                if (Rows(key) != 1) return false;
            return true;
        });
    for (const char* key : {"MAG2", "CS1", "ZAKD", "AUTON"}) EXPECT_EQ(Rows(key), 1) << key;
}

TEST_P(ParamTest, TheMailPasswordIsStoredProtectedNeverShownAndKeptWhenLeftEmpty) {
    TFParam d;
    d.StartPage = "Email";
    Open(d);
    d.EadE->setText("biuro@firma.pl");
    d.EuzE->setText("biuro");
    // The mark, the space and the Polish letter check that protecting and reading back keep every
    // character.
    d.EhaE->setText("Tajne#1 hasło");
    d.EseE->setText("smtp.firma.pl");
    d.EpoE->setValue(587);
    d.Bzap->click();
    ASSERT_TRUE(d.Saved) << S(TestUi().notices.join("|"));

    const QString stored = StoredMailPassword();
    // The column must not hold the password or a readable piece of it, yet it must be recognised
    // as protected and give the same text back.
    EXPECT_NE(S(stored), "Tajne#1 hasło");
    EXPECT_FALSE(stored.contains("Tajne"));
    EXPECT_TRUE(IsStoredPassword(stored));
    EXPECT_EQ(S(ReadPassword(stored)), "Tajne#1 hasło");
    const MailAccount account = FirmMailAccount();
    EXPECT_EQ(S(account.password), "Tajne#1 hasło");
    EXPECT_EQ(S(account.server), "smtp.firma.pl");
    EXPECT_EQ(account.port, 587);
    EXPECT_TRUE(MailConfigured);
    EXPECT_TRUE(FirmMailboxDefined);

    // Shown again: no password in the field; left empty, the stored one stays.
    Open(d);
    // An empty password field means "keep the stored one", so it is shown empty, and the
    // placeholder must not give the password away either.
    EXPECT_TRUE(d.EhaE->text().isEmpty());
    EXPECT_FALSE(d.EhaE->placeholderText().contains("Tajne"));
    d.EseE->setText("smtp2.firma.pl");
    d.Bzap->click();
    ASSERT_TRUE(d.Saved);
    // Compared in its stored form: changing the server leaves the column exactly as it was.
    EXPECT_EQ(S(StoredMailPassword()), S(stored));
    EXPECT_EQ(S(FirmMailAccount().server), "smtp2.firma.pl");

    // Removed on purpose: the account is no longer complete.
    Open(d);
    // Since an empty field keeps the password, removing it needs this separate tick. The server
    // and the user name stay, but without a password both mail flags fall to false.
    d.CBusunHaslo->setChecked(true);
    d.Bzap->click();
    ASSERT_TRUE(d.Saved);
    EXPECT_TRUE(StoredMailPassword().isEmpty());
    EXPECT_FALSE(MailConfigured);
    EXPECT_FALSE(FirmMailboxDefined);
}

TEST_P(ParamTest, ALogInWithoutEncryptionIsAllowedOnlyAfterTheWarning) {
    TFParam d;
    d.StartPage = "Email";
    Open(d);
    d.EseE->setText("smtp.firma.pl");
    EXPECT_FALSE(d.CBplainE->isChecked());
    // Answers are queued before the click that asks. The first, No, has to leave the box unticked;
    // the second, Yes, lets the tick stand. click() is used because it emits clicked as a user's
    // press does, which setChecked would not.
    TestUi().yesNoAnswers.push_back(mrNo);
    d.CBplainE->click();
    EXPECT_FALSE(d.CBplainE->isChecked());
    ASSERT_FALSE(TestUi().questions.isEmpty());
    EXPECT_TRUE(TestUi().questions.last().contains("otwartym tekstem"));
    TestUi().yesNoAnswers.push_back(mrYes);
    d.CBplainE->click();
    EXPECT_TRUE(d.CBplainE->isChecked());
    d.Bzap->click();
    ASSERT_TRUE(d.Saved) << S(TestUi().notices.join("|"));
    EXPECT_TRUE(FirmMailAccount().allowPlainLogin);

    // Requiring TLS clears the choice: the account never logs in over a plain connection.
    Open(d);
    EXPECT_TRUE(d.CBplainE->isChecked());
    // The two choices exclude each other. The box is both cleared and disabled, so it cannot be
    // ticked again while TLS is required, and the saved account has to agree.
    d.CBsslE->setChecked(true);
    EXPECT_FALSE(d.CBplainE->isChecked());
    EXPECT_FALSE(d.CBplainE->isEnabled());
    d.Bzap->click();
    ASSERT_TRUE(d.Saved);
    const MailAccount account = FirmMailAccount();
    EXPECT_EQ(account.security, MailSecurity::StartTlsRequired);
    EXPECT_FALSE(account.allowPlainLogin);
}

TEST_P(ParamTest, AWrongFieldIsRefusedWithItsHintOnItsPageAndNothingIsSaved) {
    const struct {
        const char* field;
        const char* value;
        const char* page;
        const char* hintHas;
    } cases[] = {
        {"REJESTR", "FV/<ROK>", "Numeracja", "<NR>"},
        {"REJESTRKP", "<REJ>/<NR>/<ROKK>", "Numeracja", "<ROKK>"},
        {"CS1", "", "Magazyn", "Nazwa poziomu cen 1"},
        {"ini.MAXH", "12a", "Tab1", "liczbę"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TestUi().Reset();
        TFParam d;
        Open(d);
        // Two valid changes accompany the wrong one, one bound for the database and one for the
        // ini file. Neither may be stored, so the fields have to be checked before anything is
        // written.
        Widget<QCheckBox>(&d, "MAG2")->setChecked(true);
        Choose(Widget<QComboBox>(&d, "ini.DF"), "5");
        QLineEdit* wrong = Widget<QLineEdit>(&d, c.field);
        wrong->setText(c.value);
        d.Bzap->click();
        EXPECT_FALSE(d.Saved);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(TestUi().hints.size(), 1);
        EXPECT_TRUE(TestUi().LastHint().contains(c.hintHas)) << S(TestUi().LastHint());
        // The hint belongs to the very field that is wrong, and the dialog turns to that field's
        // page; otherwise the user could be told of a field he cannot see.
        EXPECT_EQ(TestUi().lastHintWidget.data(), static_cast<QWidget*>(wrong));
        EXPECT_EQ(S(d.CurrentPageName()), c.page);
        EXPECT_EQ(Rows("MAG2"), 0);
        EXPECT_EQ(S(MultiWarehouse), "N");
        EXPECT_NE(S(LMDIni().ReadString("PARAM", "DF")), "5");
        d.hide();
    }

    // The same field with a good template goes through, so the refusals above come from the value
    // and not from the field.
    TFParam d;
    Open(d);
    Widget<QLineEdit>(&d, "REJESTR")->setText("<REJ>/<NR4>/<ROK>");
    d.Bzap->click();
    EXPECT_TRUE(d.Saved);
    EXPECT_EQ(S(dane->Text("REJESTR")), "<REJ>/<NR4>/<ROK>");
}

TEST_P(ParamTest, TheLockKeepsUsersBelowLevel3OutAndOnlyLevel3UpChangesIt) {
    // Level 2 is kept out by the lock, and without it gets in but finds the lock's own box
    // disabled. Level 3 gets in past a lock that is on and may change it.
    const struct {
        int level;
        const char* lock;
        bool opens;
        bool lockEditable;
    } cases[] = {{2, "T", false, false}, {2, "N", true, false}, {3, "T", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + c.lock);
        TestUi().Reset();
        ASSERT_TRUE(session.SaveSetting("BLOKU", c.lock, {}, {}, true));
        CurrentUserLevel = c.level;
        TFParam d;
        Open(d);
        QApplication::processEvents();
        EXPECT_EQ(d.isVisible(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(TestUi().notices, QStringList{NoRightsText});
            continue;
        }
        EXPECT_TRUE(TestUi().notices.isEmpty());
        EXPECT_EQ(Widget<QCheckBox>(&d, "BLOKU")->isEnabled(), c.lockEditable);
        EXPECT_EQ(Widget<QCheckBox>(&d, "BLOKU")->isChecked(), QString(c.lock) == "T");
        d.hide();
    }
}

// A session whose read of the settings failed past its first rows is no ground for the window:
// it reads them again, and when that fails too it stays shut, where a user below level 3 was let
// in past the lock that had not been read (and a save would write the defaults of every key not
// read). The read interrupted at every step of its rows (SQLite's progress handler).
TEST_P(ParamTest, TheWindowStandsOnTheSettingsReadInFullOrStaysShut) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    // The extra rows make the read long enough to be broken at many points. The lock comes last,
    // so a read cut short is likely to have missed just the row that matters.
    for (const char* key : {"ZAKD", "SPD", "CS1", "CS2", "CS3", "CS4"})
        ASSERT_TRUE(session.SaveSetting(key, "A"));
    ASSERT_TRUE(session.SaveSetting("BLOKU", "T"));  // the last of the rows read
    CurrentUserLevel = 2;
    // Has to match the start of the statement with which the settings are read; if its column list
    // changes, this text must follow.
    const QString settingsRead = "SELECT ID, Pole, Pole2, Nazw, Nazw2, Nazw3, Nazw4, N1, N2, F1, F2";
    int steps = 0;
    // Breaks the read one step later each time and ends with the first run in which the
    // interruption is not reached, which means a complete read. The limit of 5000 keeps it from
    // running without end.
    for (bool reachedEnd = false; !reachedEnd && steps < 5000;) {
        ++steps;
        SCOPED_TRACE("step " + std::to_string(steps));
        Tdane fresh;
        dane = &fresh;
        {
            // The interruption lives in this inner block alone, so the session's read is broken
            // while the window's own read afterwards runs undisturbed.
            test::TReadInterruption interruption(settingsRead, steps);
            fresh.LoadSettings();
            reachedEnd = !interruption.Hit();
        }
        TestUi().Reset();
        TFParam d;
        Open(d);
        EXPECT_FALSE(d.isVisible());
        // The no-rights notice shows that the window did learn of the lock: a window working from
        // the partial read could have taken the lock as off.
        EXPECT_EQ(S(TestUi().LastNotice()), S(NoRightsText));
        dane = &session;
    }
    // Guards the loop itself. If the statement text no longer matched, the first pass would meet
    // no interruption, the loop would end at step 1 and nothing would have been tested.
    EXPECT_GT(steps, 20);

    Tdane fresh;
    dane = &fresh;
    {
        test::TReadInterruption interruption(settingsRead, 1);
        EXPECT_FALSE(fresh.LoadSettings());
    }
    // Clears what the session's failed read may have said, so the notice checked below comes from
    // the window.
    TestUi().Reset();
    {
        test::TReadInterruption interruption(settingsRead, 1);  // the window's read again
        TFParam d;
        Open(d);
        EXPECT_FALSE(d.isVisible());
    }
    dane = &session;
    // With both reads broken the reason given is the unread settings and not missing rights, since
    // the lock is unknown.
    EXPECT_EQ(S(TestUi().LastNotice()), SettingsUnreadText);
}

// ---- The desktop customisation --------------------------------------------------------------------

class DosTest : public ParamTest {};

// Finds an entry by the code in its UserRole data. When the panel or the code is missing, the test
// is marked as failed and a dummy item is returned, so callers can use the pointer without a
// check.
QListWidgetItem* Item(TFdos& d, const QString& panel, const QString& code) {
    QListWidget* list = d.LVpanel.value(panel);
    for (int i = 0; list && i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == code) return list->item(i);
    ADD_FAILURE() << S(panel) << " " << S(code);
    static QListWidgetItem none;
    return &none;
}

TEST_P(DosTest, TheFirmsLayoutIsSavedAndReadBackByTheSessionAndTheDialog) {
    TFdos d;
    Open(d);
    EXPECT_EQ(S(d.windowTitle()), "Dostosuj");
    EXPECT_TRUE(d.RBfirma->isChecked());
    // A firm without a layout: every panel on its default, every button on.
    EXPECT_TRUE(d.CBdomyslny.value("WYS")->isChecked());
    // These match the default text of the WYS panel, which links VAT but not WIZ, so the ticks
    // show what a panel on its default displays.
    EXPECT_EQ(Item(d, "WYS", "VAT")->checkState(), Qt::Checked);
    EXPECT_EQ(Item(d, "WYS", "WIZ")->checkState(), Qt::Unchecked);
    EXPECT_TRUE(d.CBprzycisk.value("KLI")->isChecked());

    d.CBdomyslny.value("WYS")->setChecked(false);
    Item(d, "WYS", "VAT")->setCheckState(Qt::Unchecked);
    Item(d, "WYS", "WIZ")->setCheckState(Qt::Checked);
    d.CBprzycisk.value("KLI")->setChecked(false);
    d.Bzap->click();
    ASSERT_TRUE(d.Saved) << S(TestUi().notices.join("|"));

    // Like the settings check, it reads through dane and serves both sessions. PRO was not touched
    // and stays linked from the default ticks. PRZ was left on its default, so it gets no tag in
    // STARTV, while an untouched button such as PUL is stored as T.
    auto expectLayout = [&](const char* where) {
        SCOPED_TRACE(where);
        const QString wys = dane->Tag("STARTV", "WYS");
        const QStringList links = LinkCodes(TFdos::DesktopPanelHtml("WYS", wys));
        EXPECT_FALSE(links.contains("VAT"));
        EXPECT_TRUE(links.contains("WIZ"));
        EXPECT_TRUE(links.contains("PRO"));
        EXPECT_TRUE(dane->Tag("STARTV", "PRZ").isEmpty());
        EXPECT_EQ(S(dane->Tag("PRZYC", "KLI")), "N");
        EXPECT_EQ(S(dane->Tag("PRZYC", "PUL")), "T");
    };
    expectLayout("the session");
    {
        Tdane fresh;
        dane = &fresh;
        ASSERT_TRUE(fresh.LoadSettings());
        expectLayout("a new session");
        dane = &session;
    }
    Open(d);
    EXPECT_FALSE(d.CBdomyslny.value("WYS")->isChecked());
    EXPECT_EQ(Item(d, "WYS", "VAT")->checkState(), Qt::Unchecked);
    EXPECT_EQ(Item(d, "WYS", "WIZ")->checkState(), Qt::Checked);
    EXPECT_TRUE(d.CBdomyslny.value("PRZ")->isChecked());
    EXPECT_FALSE(d.CBprzycisk.value("KLI")->isChecked());
}

TEST_P(DosTest, AUsersOwnLayoutReplacesTheFirmsForHimUntilHeSavesForTheFirm) {
    // Reads the column afresh at each call. A user's layout lies in it as nested tags beside his
    // rights, so MEN is looked up inside PRZYC.
    const auto rights = [] {
        return QueryValue("SELECT Prawa FROM " + Tab("uzyt") + " WHERE ID = ?", {"U.admin"})
            .toString();
    };
    TFdos d;
    Open(d);
    d.RBuzyt->setChecked(true);
    d.CBprzycisk.value("MEN")->setChecked(false);
    d.Bzap->click();
    ASSERT_TRUE(d.Saved) << S(TestUi().notices.join("|"));
    EXPECT_EQ(S(GetTagValue(rights(), "K1")), "T");
    EXPECT_EQ(S(GetTagValue(GetTagValue(rights(), "PRZYC"), "MEN")), "N");
    // A layout saved for the user writes nothing to the firm's settings.
    EXPECT_EQ(Rows("PRZYC"), 0);
    ASSERT_TRUE(session.LoadSettings());
    EXPECT_EQ(S(dane->Tag("PRZYC", "MEN")), "N");

    // Opened again it offers his own layout; saved for the firm, his copy goes.
    Open(d);
    EXPECT_TRUE(d.RBuzyt->isChecked());
    EXPECT_FALSE(d.CBprzycisk.value("MEN")->isChecked());
    d.RBfirma->setChecked(true);
    d.CBprzycisk.value("ANA")->setChecked(false);
    d.Bzap->click();
    ASSERT_TRUE(d.Saved);
    EXPECT_TRUE(GetTagValue(rights(), "PRZYC").isEmpty());
    EXPECT_TRUE(GetTagValue(rights(), "STARTV").isEmpty());
    EXPECT_EQ(S(GetTagValue(rights(), "K1")), "T");
    EXPECT_EQ(Rows("PRZYC"), 1);
    EXPECT_EQ(S(dane->Tag("PRZYC", "ANA")), "N");
    // MEN was not touched in this second save. It is off for the firm because the dialog had
    // opened with the user's own layout, and saving for the firm stores everything the dialog
    // shows, not just the change to ANA.
    EXPECT_EQ(S(dane->Tag("PRZYC", "MEN")), "N");
}

INSTANTIATE_TEST_SUITE_P(Param, ParamTest, test::AllEngines(), test::EngineNamer());
// Which page opens does not depend on the database, so one engine is enough here.
INSTANTIATE_TEST_SUITE_P(Param, ParamPagesTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Dos, DosTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
