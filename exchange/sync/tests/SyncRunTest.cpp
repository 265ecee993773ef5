// The synchronisation run and its windows: the office Param.ini and its refusals, the first run
// that makes the firm on the mobile (its row copied with the mobile-copy mark, the prefix in lower
// case), the session numbers, a firm gone from the company database, a second click and a stop
// while the run pumps events, the number suffix of a mobile copy with its own register series, and
// the rules window.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/tests/ScriptedUi.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "exchange/replication/RunLease.h"
#include "exchange/sync/SyncRun.h"
#include "exchange/sync/TFsync.h"
#include "exchange/sync/TFsyncDef.h"
#include "exchange/sync/tests/SyncFixture.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela::test {
namespace {

class SyncRunTest : public SyncTest {
  protected:
    void SetUp() override {
        SyncTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir_.isValid());
        // The mobile starts empty: the run makes the firm there.
        for (const QString& t : DbOfTag(Mobile).tables())
            ASSERT_EQ(ExecSql("DROP TABLE " + t, {}, Mobile), 1) << S(LastExecError);
        // The company: a whole firm at the program's version.
        ASSERT_TRUE(CreateFirmyTable(Company)) << S(LastExecError);
        ASSERT_EQ(InsertRow("firmy",
                            {{"ID", "F1"}, {"Alias", "Firma"}, {"NS", "Firma testowa"},
                             {"Nazw", "Firma <Testowa>"}, {"Mias", "Kraków"}, {"Ulic", "Długa 1"},
                             {"NIP", "123"}, {"WersBaza", CurrentSchemaVersion}, {"Akt", "N"},
                             {"Anul", "N"}, {"Wers", 0}},
                            Company),
                  1)
            << S(LastExecError);
        ASSERT_TRUE(CreateFirmTables("firma", Company)) << S(LastExecError);
        Add(Company, "klienci", {{"ID", "K1"}, {"Nazw", "Klient z biura"}});
        Add(Company, "defs", {{"ID", "S1"}, {"Pole", "SYNCDEF"},
                              {"Nazw", "<KL>U</KL><TO>W</TO><DO>W</DO>"}});
        for (int i = 1; i <= 3; ++i)
            Add(Company, "faktury", {{"ID", QString("FV%1").arg(i)}, {"Rej", "FV"}, {"Nr", i},
                                     {"Rok", "2026"}, {"Mc", "12"}, {"Typ", "FV"}});
        ini_ = dir_.filePath("Param.ini");
        WriteOfficeIni();
        LMDIni().DeleteKey("PARAM", "SYNCFIR");
        LMDIni().DeleteKey("PARAM", "FIRMA");
        CurrentFirmName = "Firma testowa";
        SyncRuleKL = SyncRuleTO = SyncRuleDO = "W";
    }

    // The office installation's Param.ini naming the company database.
    void WriteOfficeIni() {
        TIni ini(ini_);
        const ConnectionSettings& c = company_->Settings();
        switch (engine()) {
            case Engine::SQLite:
                ini.WriteString("PARAM", "BAZA", "");
                ini.WriteString("PARAM", "PLIKBAZY", c.database);
                break;
            case Engine::MySql: {
                // A user of its own with a password, as an office server has.
                ASSERT_EQ(ExecSql("CREATE USER IF NOT EXISTS 'synctest'@'%' IDENTIFIED BY 'ha$lo'",
                                  {}, Company),
                          1)
                    << S(LastExecError);
                ASSERT_EQ(ExecSql("GRANT ALL ON `" + c.database + "`.* TO 'synctest'@'%'", {},
                                  Company),
                          1)
                    << S(LastExecError);
                ini.WriteString("PARAM", "BAZA", "MYDSN");
                ini.WriteString("PARAM", "SRV", "127.0.0.1");
                ini.WriteString("PARAM", "DBPORT",
                                qEnvironmentVariable("TROVELA_TEST_MYSQL_PORT", "3306"));
                ini.WriteString("PARAM", "DBBAZA", c.database);
                ini.WriteString("PARAM", "DBUSER", "synctest");
                ini.WriteString("PARAM", "DBHASL", StorePassword("ha$lo"));
                break;
            }
            case Engine::Firebird:
                ini.WriteString("PARAM", "BAZA", "FBDSN");
                ini.WriteString("PARAM", "SRV", c.server);
                ini.WriteString("PARAM", "DBBAZA", c.database);
                ini.WriteString("PARAM", "DBUSER", c.user.isEmpty() ? "SYSDBA" : c.user);
                ini.WriteString("PARAM", "DBHASL", StorePassword(c.password));
                break;
        }
        ini.Flush();
    }

    // The window connected to the company database.
    std::unique_ptr<TFsync> Connected() {
        auto w = std::make_unique<TFsync>();
        w->BatchSize = 2;
        w->FormShow();
        w->Ep->setText(ini_);
        w->BpolClick();
        EXPECT_TRUE(w->Connected()) << S(w->LVi->count() ? w->LVi->item(0)->text() : "");
        return w;
    }

    static QStringList Lines(const TFsync& w) {
        QStringList l;
        for (int i = 0; i < w.LVi->count(); ++i) l << w.LVi->item(i)->text();
        return l;
    }

    QTemporaryDir dir_;
    QString ini_;
};

TEST_P(SyncRunTest, AFirstRunMakesTheMobileCopyAndLaterRunsNumberOnFromTheLog) {
    std::unique_ptr<TFsync> w = std::make_unique<TFsync>();
    w->FormShow();
    w->BsyncClick();
    EXPECT_EQ(S(TestUi().LastHint()), "Przed synchronizacją należy połączyć się z bazą na komputerze");
    w = Connected();
    ASSERT_EQ(w->CBfir->count(), 1);
    EXPECT_EQ(w->CBfir->currentText(), "Firma testowa");
    EXPECT_EQ(w->CBfira->currentText(), "Firma");
    EXPECT_EQ(w->Lfirma->text(), "Firma &lt;Testowa&gt;<BR>Kraków Długa 1<BR>123");
    // The company's rules replace the session's.
    EXPECT_EQ(S(SyncRuleKL), "U");
    EXPECT_TRUE(w->RSdef->isChecked());

    Add(Company, "klienci", {{"ID", "K2"}, {"Nazw", "Klient Jana"}, {"UZ", "jan"}});
    w->BsyncClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakończono synchronizację");
    const QStringList lines = Lines(*w);
    EXPECT_TRUE(lines.contains("Znaleziono bazę dla firmy - Firma testowa"));
    EXPECT_TRUE(lines.contains("Założono bazę dla firmy - Firma testowa"));
    EXPECT_TRUE(lines.contains("Autoryzacja  [1 / " + QString::number(CurrentSchemaVersion) + " ]"));
    EXPECT_EQ(lines.last(), "*** Zakończono synchronizacje");
    // The mobile's firm: the company's row with the mobile-copy mark, its tables under the alias
    // in lower case, brought to the program's version.
    EXPECT_EQ(S(SessionFirmPrefix), "firma");
    EXPECT_EQ(QueryValue("SELECT Hasl FROM firmy WHERE Alias = 'Firma'", {}, Mobile).toString(), "S");
    EXPECT_EQ(QueryValue("SELECT Mias FROM firmy WHERE Alias = 'Firma'", {}, Mobile).toString(),
              "Kraków");
    EXPECT_EQ(StoredSchemaVersion("firma", Mobile), CurrentSchemaVersion);
    EXPECT_EQ(S(LMDIni().ReadString("PARAM", "FIRMA")), "Firma testowa");
    EXPECT_EQ(S(LMDIni().ReadString("PARAM", "SYNCFIR")), "Firma testowa");
    // Under the clients rule "U" only Jan's client came over.
    EXPECT_EQ(Count(Mobile, "klienci"), 1);
    EXPECT_EQ(Value(Mobile, "klienci", "K2", "Nazw").toString(), "Klient Jana");
    EXPECT_EQ(Count(Mobile, "faktury"), 3);
    // Two numbers in the company's log.
    EXPECT_EQ(Count(Company, "logfirmy"), 2);
    EXPECT_EQ(QueryValue("SELECT MAX(ID) FROM " + Tab("logfirmy"), {}, Company).toInt(), 2);

    // The second run finds the firm, makes nothing, and numbers on from 3.
    LMDIni().DeleteKey("PARAM", "FIRMA");
    w->BsyncClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakończono synchronizację");
    EXPECT_FALSE(Lines(*w).mid(lines.size()).contains("Założono bazę dla firmy - Firma testowa"));
    EXPECT_TRUE(Lines(*w).contains("Autoryzacja  [3 / " + QString::number(CurrentSchemaVersion) + " ]"));
    EXPECT_TRUE(LMDIni().ReadString("PARAM", "FIRMA").isEmpty());
    EXPECT_EQ(Count(Company, "logfirmy"), 4);
    // No password of the office file reached the installation's own settings.
    QFile own(LMDIni().FileName());
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_FALSE(own.readAll().contains("ha$lo"));
}

TEST_P(SyncRunTest, APasswordStoredUnderTheOfficesKeyIsTypedInAndNeverStored) {
    if (engine() == Engine::SQLite) GTEST_SKIP() << "the embedded file takes no password";
    // The office stored its password under its own key: it does not decrypt here.
    QString foreign = StorePassword("ha$lo");
    foreign[foreign.size() - 3] = foreign[foreign.size() - 3] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(IsStoredPassword(foreign));
    ASSERT_TRUE(ReadPassword(foreign).isEmpty());
    {
        TIni ini(ini_);
        ini.WriteString("PARAM", "DBHASL", foreign);
        ini.Flush();
    }
    auto w = std::make_unique<TFsync>();
    w->FormShow();
    w->Ep->setText(ini_);
    w->BpolClick();
    EXPECT_EQ(S(TestUi().LastNotice()), OfficePasswordUnreadable);
    EXPECT_FALSE(w->Connected());
    if (engine() == Engine::Firebird) return;  // the embedded engine checks no password
    w->Ehas->setText("ha$lo");
    w->BpolClick();
    EXPECT_TRUE(w->Connected());
    w->BparClick();
    QFile own(LMDIni().FileName());
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_FALSE(own.readAll().contains("ha$lo"));
}

TEST_P(SyncRunTest, ASecondClickWhileARunPumpsEventsStartsNothingAndStopKeepsWhatWasCarried) {
    for (int i = 0; i < 7; ++i)
        Add(Company, "faktury", {{"ID", QString("X%1").arg(i)}, {"Rej", "FV"}, {"Nr", 10 + i}});
    std::unique_ptr<TFsync> w = Connected();
    SyncRuleKL = "W";
    // While the first batches are carried, the user clicks "2. Synchronizuj" again, then
    // "Przerwij".
    QTimer::singleShot(0, w.get(), [&] {
        w->Bsync->click();
        w->Bpol->click();
        QTimer::singleShot(0, w.get(), [&] { w->BprzClick(); });
    });
    w->BsyncClick();
    EXPECT_FALSE(w->Running());
    EXPECT_EQ(Lines(*w).last(), "Przerwano synchronizację");
    EXPECT_EQ(Count(Company, "logfirmy"), 2);
    EXPECT_TRUE(w->Connected());
    const qint64 carried = Count(Mobile, "faktury");
    // The rerun finishes: every document once.
    w->BsyncClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakończono synchronizację");
    EXPECT_EQ(Count(Mobile, "faktury"), 10);
    EXPECT_LE(carried, 10);
    EXPECT_EQ(Count(Company, "logfirmy"), 4);
}

TEST_P(SyncRunTest, AnotherStationsRunOfTheFirmIsWaitedForAndALapsedOneIsTakenOver) {
    std::unique_ptr<TFsync> w = Connected();
    QString refusal;
    {
        // Another mobile installation synchronising the firm right now.
        ExchangeRunLease other("synchronizacja", Company, "inny USB");
        ASSERT_TRUE(other.Take(&refusal)) << S(refusal);
        w->BsyncClick();
        EXPECT_TRUE(TestUi().LastNotice().contains(
            "Trwa już wymiana danych tej firmy na innym stanowisku"))
            << S(TestUi().LastNotice());
        // No session numbers taken, nothing carried.
        EXPECT_EQ(Count(Company, "logfirmy"), 0);
        EXPECT_EQ(Count(Mobile, "faktury"), 0);
    }
    // That run ended: this one goes.
    w->BsyncClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakończono synchronizację");
    EXPECT_EQ(Count(Mobile, "faktury"), 3);
    // A run whose program died keeps the firm only until its lease lapses.
    ExchangeRunLease dead("synchronizacja", Company, "USB bez prądu");
    ASSERT_TRUE(dead.Take(&refusal)) << S(refusal);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("wymznaki") + " SET Wers = 1 WHERE Wym = '#bieg'", {}, Company),
              1);
    w->BsyncClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakończono synchronizację");
    // A run leaves the firm free.
    ExchangeRunLease next("synchronizacja", Company, "inny USB");
    EXPECT_TRUE(next.Take(&refusal)) << S(refusal);
}

TEST_P(SyncRunTest, TheMailboxPasswordOfEachInstallationStaysItsOwn) {
    ASSERT_EQ(UpdateRows("firmy", {{"UzE", "biuro@firma.pl"}, {"HaE", StorePassword("hasło biura")}},
                         "Alias = 'Firma'", {}, Company),
              1);
    std::unique_ptr<TFsync> w = Connected();
    w->BsyncClick();
    ASSERT_EQ(S(TestUi().LastNotice()), "Zakończono synchronizację");
    EXPECT_EQ(QueryValue("SELECT UzE FROM firmy WHERE Alias = 'Firma'", {}, Mobile).toString(),
              "biuro@firma.pl");
    EXPECT_EQ(QueryValue("SELECT HaE FROM firmy WHERE Alias = 'Firma'", {}, Mobile).toString(), "");
    // The one entered on the mobile stays through the next run.
    const QString mine = StorePassword("hasło usb");
    ASSERT_EQ(UpdateRows("firmy", {{"HaE", mine}}, "Alias = 'Firma'", {}, Mobile), 1);
    w->BsyncClick();
    ASSERT_EQ(S(TestUi().LastNotice()), "Zakończono synchronizację");
    EXPECT_EQ(QueryValue("SELECT HaE FROM firmy WHERE Alias = 'Firma'", {}, Mobile).toString(), mine);
}

TEST_P(SyncRunTest, AFirmGoneFromTheCompanyDatabaseIsNotCopied) {
    std::unique_ptr<TFsync> w = Connected();
    ASSERT_EQ(ExecSql("DELETE FROM firmy", {}, Company), 1);
    w->BsyncClick();
    EXPECT_TRUE(TestUi().LastNotice().contains("Nie znaleziono firmy Firma testowa w bazie na komputerze"))
        << S(TestUi().LastNotice());
    EXPECT_FALSE(DbOfTag(Mobile).tables().contains("firmy") &&
                 QueryValue("SELECT COUNT(*) FROM firmy", {}, Mobile).toInt() > 0);
    EXPECT_EQ(Count(Company, "logfirmy"), 0);
}

TEST_P(SyncRunTest, AMobileCopyNumbersItsDocumentsInARegisterSeriesOfItsOwn) {
    std::unique_ptr<TFsync> w = Connected();
    w->BsyncClick();
    ASSERT_EQ(S(TestUi().LastNotice()), "Zakończono synchronizację");
    // Opened as a mobile copy (its row carries the mark), with SUFIX and NOSUFIX empty.
    SynchronisedFirm = QueryValue("SELECT Hasl FROM firmy WHERE Alias = 'Firma'", {}, Mobile)
                           .toString() == MobileCopyMark;
    ASSERT_TRUE(SynchronisedFirm);
    DocumentSuffixSetting.clear();
    DocumentSuffixOff.clear();
    ApplyDocumentSuffixRules();
    EXPECT_EQ(S(DocumentNumberSuffix), "AA");
    const QDate d(2026, 12, 1);
    EXPECT_EQ(Fkontrol->NextDocumentNumber("faktury", "FV" + DocumentNumberSuffix, d, "SP").Nr, 1);
    EXPECT_EQ(Fkontrol->NextDocumentNumber("faktury", "FV", d, "SP").Nr, 4);
    SynchronisedFirm = false;
}

TEST(SyncSuffixRules, ByMobileCopySuffixAndSwitch) {
    struct C {
        bool mobile;
        const char* suffix;
        const char* off;
        const char* want;
    } cases[] = {{true, "", "", "AA"},    {true, "", "N", ""},    {true, "KR", "", "KR"},
                 {true, "KR", "N", ""},   {false, "KR", "", ""},  {false, "", "", ""}};
    for (const C& c : cases)
        EXPECT_EQ(S(NormalisedDocumentSuffix(c.mobile, c.suffix, c.off)), c.want)
            << c.mobile << c.suffix << c.off;

    // Opening an office firm clears the suffix in use, not the configured one: a mobile copy
    // opened afterwards numbers with its own suffix again.
    DocumentSuffixSetting = "KR";
    DocumentSuffixOff.clear();
    SynchronisedFirm = false;
    ApplyDocumentSuffixRules();
    EXPECT_EQ(S(DocumentNumberSuffix), "");
    SynchronisedFirm = true;
    ApplyDocumentSuffixRules();
    EXPECT_EQ(S(DocumentNumberSuffix), "KR");
    SynchronisedFirm = false;
    DocumentSuffixSetting.clear();
    ApplyDocumentSuffixRules();
}

TEST(SyncWindow, ShowsWhichSideItIsOnAndTheNumberPreview) {
    TestUi().Reset();
    struct C {
        bool mobileCopy;
        const char* kl;
        bool all;
    } cases[] = {{false, "W", true}, {false, "A", false}, {true, "W", true}, {true, "U", false}};
    for (const C& c : cases) {
        SynchronisedFirm = c.mobileCopy;
        SyncRuleKL = c.kl;
        SyncRuleTO = SyncRuleDO = "W";
        TFsync w;
        w.FormShow();
        EXPECT_EQ(w.CBs->isChecked(), c.mobileCopy);
        EXPECT_EQ(w.CBk->isChecked(), !c.mobileCopy);
        EXPECT_EQ(w.RSw->isChecked(), c.all);
        EXPECT_EQ(w.RSdef->isChecked(), !c.all);
        // The rules are set on the office installation only.
        EXPECT_EQ(w.Bdef->isEnabled(), !c.mobileCopy);
        EXPECT_FALSE(w.Connected());
        w.BsyncClick();
        EXPECT_EQ(S(TestUi().LastHint()), "Przed synchronizacją należy połączyć się z bazą na komputerze");
        w.Esuf->setText("AA");
        EXPECT_TRUE(w.Lnfa->text().startsWith(
            "Nr faktury będzie miał postać <b><FONT color=\"#FF8040\">FVAA/1/"))
            << S(w.Lnfa->text());
    }
    SynchronisedFirm = false;
    SyncRuleKL = "W";
}

TEST(SyncRules, TextAndLetters) {
    EXPECT_EQ(S(SyncRulesTextOf({"A", "W", "U"})), "<KL>A</KL><TO>W</TO><DO>U</DO>");
    const SyncRuleLetters r = SyncRulesOf("<TO>U</TO><DO>U</DO>");
    EXPECT_EQ(S(r.KL), "W");
    EXPECT_EQ(S(r.TO), "U");
    EXPECT_EQ(S(r.DO), "U");
    EXPECT_TRUE(SyncRulesOf("").AllW());
}

TEST(SyncOfficeIni, RefusalsNameWhatIsMissing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Param.ini");
    OfficeDatabase db;
    QString notice;
    EXPECT_FALSE(ReadOfficeDatabase(file, &db, &notice));
    EXPECT_EQ(S(notice), "Nie znaleziono pliku parametrów bazy danych");
    struct C {
        QList<std::pair<const char*, const char*>> keys;
        const char* notice;
    } cases[] = {
        {{{"BAZA", ""}}, "Nie znaleziono pliku bazy danych w folderze "},
        {{{"BAZA", "MYDSN"}, {"DBBAZA", "b"}, {"DBUSER", "u"}, {"DBHASL", "h"}}, "Nie podano adresu serwera"},
        {{{"BAZA", "MYDSN"}, {"SRV", "s"}, {"DBUSER", "u"}, {"DBHASL", "h"}}, "Nie podano nazwy bazy"},
        {{{"BAZA", "MYDSN"}, {"SRV", "s"}, {"DBBAZA", "b"}, {"DBUSER", ""}, {"DBHASL", "h"}},
         "Nie podano Użytkownika"},
        {{{"BAZA", "MYDSN"}, {"SRV", "s"}, {"DBBAZA", "b"}, {"DBUSER", "u"}, {"DBHASL", ""}},
         "Nie podano Hasła"},
    };
    for (const C& c : cases) {
        QFile::remove(file);
        {
            TIni ini(file);
            for (const auto& [k, v] : c.keys) ini.WriteString("PARAM", k, v);
            ini.Flush();
        }
        EXPECT_FALSE(ReadOfficeDatabase(file, &db, &notice)) << c.notice;
        EXPECT_TRUE(notice.startsWith(QString::fromUtf8(c.notice))) << S(notice);
    }
}

TEST_P(SyncRunTest, TheRulesAreSavedOnTheOfficeInstallationOnly) {
    Tdane session;
    dane = &session;
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    // The office: the rules window writes the setting on the open firm (here the mobile's
    // connection stands for the office's own database).
    ASSERT_TRUE(CreateFirmTables("firma", Mobile)) << S(LastExecError);
    TFsyncDef def;
    SyncRuleKL = "A";
    def.FormShow();
    EXPECT_TRUE(def.Rka->isChecked());
    def.Rdu->setChecked(true);
    def.BzapClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zapisano");
    EXPECT_EQ(QueryValue("SELECT Nazw FROM " + Tab("defs") + " WHERE Pole = 'SYNCDEF'", {}, Mobile)
                  .toString(),
              "<KL>A</KL><TO>W</TO><DO>U</DO>");
    EXPECT_EQ(S(SyncRuleDO), "U");
    // A mobile copy refuses and keeps the stored value.
    SynchronisedFirm = true;
    def.Rdw->setChecked(true);
    def.BzapClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zasady synchronizacji można ustalić tylko na bazie komputerowej");
    EXPECT_EQ(QueryValue("SELECT Nazw FROM " + Tab("defs") + " WHERE Pole = 'SYNCDEF'", {}, Mobile)
                  .toString(),
              "<KL>A</KL><TO>W</TO><DO>U</DO>");
    SynchronisedFirm = false;
    dane = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, SyncRunTest, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
