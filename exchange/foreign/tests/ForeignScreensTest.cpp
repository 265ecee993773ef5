// The windows of the imports from other programs, driven as the user drives them: the dBase
// window's lines, the customer-relations window's links, the SQL Server window's connect button
// and the other program's files on the card-file import window.
#include <gtest/gtest.h>

#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/tests/ScriptedUi.h"
#include "exchange/foreign/CrmImport.h"
#include "exchange/foreign/ForeignWindows.h"
#include "exchange/foreign/Register.h"
#include "exchange/foreign/tests/ForeignFixture.h"
#include "exchange/import/TFImport.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;

class ForeignScreensTest : public test::ForeignTest {
  protected:
    void SetUp() override {
        ForeignTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterForm<TFImport>();
        RegisterForeignScreens();
    }
    void TearDown() override {
        DestroyForms();
        TFimpkar::OpenSource = OpenCrmSource;
        ForeignTest::TearDown();
    }
};

TEST_P(ForeignScreensTest, DbfWindowRunsALineAndTellsWhatWentWrong) {
    auto* w = EnsureForm<TFimpMIS>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(S(w->Cbkod->currentText()), "Mazowia");
    w->BiKli->click();
    EXPECT_EQ(S(test::TestUi().LastHint()), "Wskaż bazę");
    EXPECT_EQ(test::TestUi().lastHintWidget, w->Ekl);
    EXPECT_TRUE(test::TestUi().notices.isEmpty());

    const QString path = Folder() + "/MAG.DBF";
    test::WriteDbf(path, test::DbfFields({"IND:C:10", "NAZWA:C:40", "SYMBOL:C:10", "PV:N:3:0", "JM:C:5",
                                          "CENA_ZAK:N:12:2", "CENA1:N:12:2", "CENA1B:N:12:2",
                                          "CENA2:N:12:2", "CENA2B:N:12:2", "CENA3:N:12:2",
                                          "CENA3B:N:12:2", "ZAPAS:N:12:3", "ZAPAS_MIN:N:12:3", "SWW:C:20"}),
                   {{"A1", "Śruba", "S", 23, "szt", 1, 2, 2.46, 0, 0, 0, 0, 3, 0, ""}});
    test::TestUi().fileAnswers.push_back(path);
    w->BwTo->click();
    EXPECT_EQ(w->Eto->text(), path);
    w->BiTo->click();
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Zakończono");
    EXPECT_EQ(w->PBar->value(), 100);
    EXPECT_EQ(S(Value("towary", "Nazw", "ID = 'A1'")), "Śruba");
    // The file given as the clients' file: its missing columns named, no "Zakończono".
    w->Ekl->setText(path);
    w->BiKli->click();
    EXPECT_TRUE(test::TestUi().LastNotice().contains("brak kolumn")) << S(test::TestUi().LastNotice());
    EXPECT_EQ(w->PBar->value(), 0);
    EXPECT_TRUE(w->BiKli->isEnabled());
    // An invoice the firm already has of its own is named in the closing notice.
    ASSERT_EQ(InsertRow("faktury", {{"ID", "OWN"}, {"Rej", "FV"}, {"Typ", "VAT"}, {"NrR", "1/2009"},
                                    {"Anul", "N"}}), 1);
    const QString invoices = Folder() + "/FIND09.DBF";
    test::WriteDbf(invoices,
                   test::DbfFields({"NR_FAKT:C:20", "ID:C:10", "DATA_W:D", "DATA_S:D", "TERM_PL:D",
                                    "NIP:C:13", "NAZWA_CALA:C:60", "FORMA_PL:C:20", "UWAGI1:C:40",
                                    "CBRUTTO:C:1", "WARTOSC_1:N:12:2", "VAT_1:N:12:2",
                                    "WART_Z_VAT:N:12:2", "ZAPLACONO:N:12:2"}),
                   {{"1/2009", "7", "20090514", "20090514", "20090528", "", "Obcy", "gotówka", "",
                     "F", 100, 23, 123, 0}});
    w->Efa->setText(invoices);
    w->BiFa->click();
    EXPECT_EQ(S(test::TestUi().LastNotice()),
              "Zakończono\nPominięto 1:\nRekord 1: faktura 1/2009 jest już w programie; pominięto");
}

TEST_P(ForeignScreensTest, CrmWindowSaysWykonaneOnlyAfterAnImport) {
    auto* w = EnsureForm<TFimpkar>();
    ASSERT_NE(w, nullptr);
    // A data source name that would add settings to the connection: refused, nothing else.
    w->Ebaza->setText("crm;UID=root");
    TFimpkar::OpenSource = OpenCrmSource;
    w->LcrmAnchorClick("CRMKL");
    EXPECT_TRUE(test::TestUi().LastNotice().contains("Niepoprawna nazwa")) << S(test::TestUi().LastNotice());
    EXPECT_FALSE(test::TestUi().notices.contains("Wykonane"));
    // A source that opens: the companies come in.
    SourceTable("firm", {"IDf", "Aliasf", "Nazf", "Nazf2", "Rod", "Ceg", "Ulicf", "Kodpf", "Miasf",
                         "T1f", "T2f", "Emaif", "NIP", "DZ", "Notat", "Ceg2", "Anul"});
    if (HasFatalFailure()) return;
    SourceRow("firm", {"F1", "ABC", "Abc", "", "", "", "", "", "", "", "", "", "", "", "", "", "N"});
    const ConnectionSettings source = source_->Settings();
    TFimpkar::OpenSource = [source](const QString&, QString* error) { return DM1->OpenSecond(source, error); };
    w->LcrmAnchorClick("CRMKL");
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Wykonane");
    EXPECT_EQ(S(Value("klienci", "Alias", "ID = 'F1'")), "ABC");
    // Tenders from a source without them: the error, and the packages are not tried.
    const int before = int(test::TestUi().notices.size());
    w->LcrmAnchorClick("CRMPRZ");
    EXPECT_EQ(test::TestUi().notices.size(), before + 1);
    EXPECT_NE(S(test::TestUi().LastNotice()), "Wykonane");
    // The clear, answered yes with the right: "Wykonane"; without the right: the refusal.
    RightKL3 = "T";
    test::TestUi().Answer({mrYes});
    w->LcrmAnchorClick("UKL");
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Wykonane");
    EXPECT_EQ(Count("klienci"), 0);
    RightKL3 = "N";
    w->LcrmAnchorClick("UOS");
    EXPECT_TRUE(test::TestUi().LastNotice().contains("uprawnień")) << S(test::TestUi().LastNotice());
}

TEST_P(ForeignScreensTest, TheAccountsAreSettingsWithTheirPasswordsEncrypted) {
    LMDIni().DeleteKey("INSTALACJA", "CRMHASL");
    EXPECT_EQ(S(CrmUser()), "sa");
    EXPECT_EQ(S(CrmPassword()), "");
    ASSERT_TRUE(SetCrmPassword("tajne;hasło"));
    EXPECT_EQ(S(CrmPassword()), "tajne;hasło");
    const QString stored = LMDIni().ReadString("INSTALACJA", "CRMHASL");
    EXPECT_FALSE(stored.contains("tajne"));
    EXPECT_TRUE(IsStoredPassword(stored));
    LMDIni().DeleteKey("INSTALACJA", "CRMHASL");
    auto* wp = EnsureForm<TFimpWP>();
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(S(wp->Eu->text()), "sa");
    EXPECT_EQ(wp->Eh->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(wp->BiKli->isEnabled());
    // Connect with nothing typed: the reason, no connection.
    wp->AdvGlassButton1->click();
    EXPECT_TRUE(test::TestUi().LastNotice().contains("Niepoprawna nazwa serwera")) << S(test::TestUi().LastNotice());
    EXPECT_FALSE(DM1->Db2().isOpen());
}

TEST_P(ForeignScreensTest, OtherProgramsFilesOnTheCardImportWindow) {
    auto* w = EnsureForm<TFImport>();
    ASSERT_NE(w, nullptr);
    const QString list = Folder() + "/firmy.lst";
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("naglowek\r\n;ABC;Abc Sp. z o.o.\r\n");
    }
    test::TestUi().fileAnswers.push_back(list);
    w->ImportFirmyLst();
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Wczytano 1 pozycji");
    EXPECT_EQ(S(w->Lh->text()), "Import kartoteki klientów z programu Rafsoft");
    EXPECT_EQ(Count("klienci", "Alias = 'ABC'"), 1);
    // A bad invoice file: its reason, nothing stored.
    const QString fkt = Folder() + "/faktura.fkt";
    {
        QFile f(fkt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("krótki\r\n");
    }
    test::TestUi().fileAnswers.push_back(fkt);
    w->ImportFktFile();
    EXPECT_TRUE(test::TestUi().LastNotice().contains("co najmniej 7")) << S(test::TestUi().LastNotice());
    EXPECT_EQ(Count("faktury"), 0);
    // A price list not chosen: the window closes.
    w->show();
    test::TestUi().fileAnswers.push_back(QString());
    w->ImportCennikDat();
    EXPECT_FALSE(w->isVisible());
    // A file that is no Jet database: "nie połączono" with the reason.
    const QString mdb = Folder() + "/Fakturka.mdb";
    {
        QFile f(mdb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
    }
    test::TestUi().fileAnswers.push_back(mdb);
    w->ImportFakturkaMdb();
    EXPECT_TRUE(test::TestUi().LastNotice().startsWith("nie połączono")) << S(test::TestUi().LastNotice());
}

INSTANTIATE_TEST_SUITE_P(Engines, ForeignScreensTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
