// The migration wizard: the administrator only, the file route through the working copy of the
// Jet file (the user's file only read), the server route, the full run in its order with one
// summary of what failed, a cancelled import and the clear actions.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/forms/LinkLabel.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "exchange/migration/LegacySchema.h"
#include "exchange/migration/LegacySource.h"
#include "exchange/migration/TFimpkarV.h"
#include "exchange/migration/tests/MigrationFixture.h"
#include "shell/Commands.h"
#include "shell/DesktopQueries.h"

namespace trovela::test {
namespace {

// Gives an empty array when the file cannot be opened, so comparing two digests proves something
// only while the file exists; SetUp writes it beforehand.
QByteArray Digest(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class Wizard : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from there, so it has to be
        // tested before the tables are made.
        if (IsSkipped() || HasFatalFailure()) return;
        // A lower count makes each password hash cheaper, which counts when users are imported.
        PasswordHashIterations = 1000;
        CurrentUserLevel = AdministratorLevel;
        CreateTestTables("the firm list and the import's tables", [] {
            ASSERT_TRUE(CreateFirmyTable());
            // The only firm in the list; tests pick it in CBf by the text "firma" or as index 0.
            ASSERT_EQ(InsertRow("firmy", {{"ID", "F.1"}, {"NS", "firma"}, {"Alias", "firma"},
                                          {"WersBaza", CurrentSchemaVersion}}),
                      1);
            CreateImportTargetTables();
        });
        if (HasFatalFailure()) return;
        CurrentFirmName = "firma";
        jet_ = QDir(dir_.path()).filePath("FAKT.MDB");
        QFile f(jet_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("not a Jet database, only a stand-in for the user's file"));
        // Closing writes the content out, so the size, time and digest taken later belong to the
        // finished file.
        f.close();
        // The recorded notices are cleared before the form is made, so a test sees only what its
        // own wizard says. FormShow is called by hand, after the firm row and CurrentFirmName it
        // may need are in place.
        TestUi().Reset();
        w_ = std::make_unique<TFimpkarV>();
        w_->FormShow();
    }
    void TearDown() override {
        // The form goes first, then the older connection, then the engine under both. After a
        // skipped SetUp w_ is null, and resetting it does nothing.
        w_.reset();
        CloseLegacyConnection();
        CurrentUserLevel = 0;
        EngineTest::TearDown();
    }
    // The working copy of the stand-in file, made as the Jet route makes it, from an older
    // database at version 300 filled with the older firm.
    void MakeWorkingCopy() {
        {
            // The inner block ends the life of this database, which closes the second connection
            // and leaves it free for the wizard to open the working copy.
            OlderDatabase older(Engine::SQLite);
            ASSERT_TRUE(older.Ok());
            BuildOlderDatabase();
            FillOlderFirm();
            // The tables already have the layout of version 410; only the stored number is
            // lowered. The wizard therefore finds an older version and runs the later steps over
            // columns that are there already.
            ASSERT_EQ(ExecSql("UPDATE konfigl SET N2=300", {}, 2), 1);
            WorkingCopyWriter out;
            QString error;
            const QString copy = WorkingCopyPath(QFileInfo(jet_).absoluteFilePath());
            ASSERT_TRUE(out.Begin(copy, &error)) << error.toStdString();
            for (const QString& table : OlderTables()) {
                const QSqlRecord rec = DM1->Db2().record(table);
                QStringList cols, types;
                for (int i = 0; i < rec.count(); ++i) {
                    cols << rec.fieldName(i);
                    // The column type follows what Qt reports: Double becomes REAL, Int and
                    // LongLong become INTEGER, and anything else, dates and unknown types
                    // included, becomes TEXT.
                    const int t = rec.field(i).metaType().id();
                    types << (t == QMetaType::Double  ? "REAL"
                              : t == QMetaType::Int || t == QMetaType::LongLong ? "INTEGER"
                                                                                  : "TEXT");
                }
                ASSERT_TRUE(out.AddTable(table, cols, types)) << table.toStdString();
                TDataSet ds(2);
                ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + table));
                for (; !ds.Eof(); ds.Next()) {
                    QVariantList row;
                    // Values are read by position, in the same order as the columns given to
                    // AddTable.
                    for (int i = 0; i < cols.size(); ++i) row << ds.Field(i);
                    ASSERT_TRUE(out.AddRow(row));
                }
            }
            const QFileInfo info(jet_);
            // The copy is finished with the path, size and modification time in milliseconds of
            // the user's file, so that file must not be written again after this.
            ASSERT_TRUE(out.Finish(info.absoluteFilePath(), info.size(),
                                   info.lastModified().toMSecsSinceEpoch(), &error))
                << error.toStdString();
        }
        ASSERT_TRUE(WorkingCopyCurrent(QFileInfo(jet_).absoluteFilePath(),
                                       WorkingCopyPath(QFileInfo(jet_).absoluteFilePath())));
    }
    // A missing row and an empty value both come back as an empty string, so comparing ID with ""
    // is a check that the row is absent.
    QString Cell(const QString& table, const QString& id, const QString& column) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE ID=?", {id})
            .toString();
    }
    QTemporaryDir dir_;
    QString jet_;
    std::unique_ptr<TFimpkarV> w_;
};

TEST_P(Wizard, OnlyTheAdministratorRunsItsActions) {
    // The level drops after the form was shown, so this proves that the check is made on each
    // click and not only on opening.
    CurrentUserLevel = 3;
    w_->BlaczClick();
    w_->LcrmAnchorClick("IMPKLI");
    w_->czKAnchorClick("CZKLI");
    EXPECT_EQ(TestUi().notices, QStringList({"Brak uprawnień", "Brak uprawnień", "Brak uprawnień"}));
    // The clear action is refused before it asks its question.
    EXPECT_TRUE(TestUi().questions.isEmpty());
}

TEST_P(Wizard, TheFileRouteRefusesWhatItCannotRead) {
    w_->Ebaza->setText(QDir(dir_.path()).filePath("BRAK.MDB"));
    w_->BlaczClick();
    EXPECT_EQ(TestUi().LastNotice(), "Nie znaleziono pliku " + w_->Ebaza->text());
    w_->Ebaza->clear();
    w_->BlaczClick();
    // With an empty field the name is simply missing, and the notice ends in the space after
    // "pliku".
    EXPECT_EQ(TestUi().LastNotice(), "Nie znaleziono pliku ");
    // A file mdbtools cannot read: said so, no working copy, the file as it was.
    const QByteArray before = Digest(jet_);
    w_->Ebaza->setText(jet_);
    w_->BlaczClick();
    EXPECT_EQ(TestUi().LastNotice(), "Nie można odczytać bazy danych z pliku " +
                                         QFileInfo(jet_).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(WorkingCopyPath(QFileInfo(jet_).absoluteFilePath())));
    EXPECT_FALSE(LegacyConnectionOpen());
    EXPECT_EQ(Digest(jet_), before);
}

TEST_P(Wizard, TheFullRunImportsThroughTheWorkingCopyAndNeverWritesTheUsersFile) {
    MakeWorkingCopy();
    const QByteArray before = Digest(jet_);
    w_->Ebaza->setText(jet_);
    w_->BlaczClick();
    EXPECT_EQ(TestUi().LastNotice(), "Połączono z bazą danych");
    EXPECT_EQ(ReadLegacyVersion(2), 410);  // the working copy was upgraded
    w_->CBf->setCurrentIndex(w_->CBf->findText("firma"));
    // Drops the notice about the connection, since the list below is compared as a whole.
    TestUi().Reset();
    w_->BstartClick();
    // The exact list also proves that no import failed, as a failure would add its own text. Only
    // jan is named: the older password of admin could be carried over.
    const QStringList expected = {"Hasła tych użytkowników nie zostały przeniesione, nowe hasło "
                                  "nadaje administrator: jan",
                                  "Wykonano"};
    EXPECT_EQ(TestUi().notices, expected)
        << TestUi().log.join("\n").toStdString();
    // Each link of the full run has to show the picture for a finished import.
    for (TLinkLabel* l : {w_->HLt, w_->HLk, w_->HLu, w_->HLd, w_->HLf, w_->HLs, w_->HLdok,
                          w_->HLzakup, w_->HLcykl, w_->HLgrd, w_->HLaspec})
        EXPECT_TRUE(l->text().contains(TFimpkarV::LinkPicture(true))) << l->objectName().toStdString();
    EXPECT_FALSE(w_->HLo->text().contains(TFimpkarV::LinkPicture(true)));  // not part of the full run
    // The older card holds the text Hurtowa, which the import turns into a number.
    EXPECT_EQ(Cell("klienci", "KL.1", "Cen"), "2");
    EXPECT_EQ(Cell("spec", "SP.3", "Alias"), "XYZ");  // relinked at the end
    // The offer must not have arrived, in line with its link above.
    EXPECT_EQ(Cell("zams", "OF.1", "ID"), "");
    EXPECT_FALSE(LegacyConnectionOpen());
    EXPECT_EQ(Digest(jet_), before);
    // The reservations on their own link end with their notice.
    TestUi().Reset();
    // The run closed the older connection, so this link has to open the database again from the
    // path still in Ebaza.
    w_->LcrmAnchorClick("IMPBUF");
    EXPECT_EQ(TestUi().notices, QStringList{"Wykonano"});
    // The year and month come from the reservation's date in Kod: 20090315 gives 2009/03.
    EXPECT_EQ(Cell("dok", "RZ.1", "NrR"), "BUF/1/2009/03");
}

TEST_P(Wizard, AFullRunWithoutTheOlderDatabaseSaysSoOnce) {
    w_->Ebaza->setText(QDir(dir_.path()).filePath("BRAK.MDB"));
    // With no firm chosen the run stops at a hint, before it looks for the file.
    w_->CBf->setCurrentIndex(-1);
    w_->BstartClick();
    EXPECT_EQ(TestUi().LastHint(), "Należy wybrać firmę");
    w_->CBf->setCurrentIndex(0);
    TestUi().Reset();
    w_->BstartClick();
    // Two notices in all: the cause once, then the summary. The imports that could not run do not
    // each repeat that the file is missing.
    ASSERT_EQ(TestUi().notices.size(), 2) << TestUi().log.join("\n").toStdString();
    EXPECT_EQ(TestUi().notices[0], "Nie znaleziono pliku " + w_->Ebaza->text());
    EXPECT_TRUE(TestUi().notices[1].startsWith("Nie wszystkie dane zostały zaimportowane:"));
}

TEST_P(Wizard, AStoppedImportLeavesTheFirmAsItWas) {
    MakeWorkingCopy();
    w_->Ebaza->setText(jet_);
    const QStringList before = TableSnapshot({"spec"});
    // The signal is handled inside the import's own setValue call, so the cancel request is raised
    // as soon as the bar leaves zero, when the import is already under way. A return to zero would
    // withdraw it.
    QObject::connect(w_->PBar, &QProgressBar::valueChanged, w_.get(),
                     [this](int v) { w_->CancelRequested = v > 0; });
    w_->LcrmAnchorClick("IMPSPE");
    EXPECT_EQ(TestUi().LastNotice(),
              "Przerwano: Import pozycji faktur. Dane firmy pozostały bez zmian.");
    // Equal snapshots mean that whatever was written before the stop was taken back.
    EXPECT_EQ(TableSnapshot({"spec"}), before);
    EXPECT_FALSE(w_->HLs->text().contains(TFimpkarV::LinkPicture(true)));
}

TEST_P(Wizard, TheClearActionsAskFirstWithNoAsTheDefault) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K"}, {"Alias", "K"}}), 1);
    ASSERT_EQ(InsertRow("towary", {{"ID", "T"}, {"Kod", "T"}, {"STAN", 5}, {"BO", 2}}), 1);
    ASSERT_EQ(InsertRow("defs", {{"ID", "D1"}, {"Pole", "GT"}, {"Nazw", "g"}}), 1);
    ASSERT_EQ(InsertRow("defs", {{"ID", "D2"}, {"Pole", "JM"}, {"Nazw", "szt"}}), 1);
    // Answer 7 declines: the client stays and no notice appears. Answer 6 below accepts, one
    // queued for each of the three actions in turn.
    TestUi().Answer({7});
    w_->czKAnchorClick("CZKLI");
    EXPECT_TRUE(TestUi().notices.isEmpty());
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci")).toInt(), 1);
    TestUi().Answer({6, 6, 6});
    w_->czKAnchorClick("CZKLI");
    w_->czKAnchorClick("ZERTOW");
    w_->czKAnchorClick("CZDEF");
    EXPECT_EQ(TestUi().notices, QStringList({"Wykonane", "Wykonane", "Wykonane"}));
    EXPECT_EQ(TestUi().questions.first(), "Usunąć wszystkich klientów z kartoteki ?");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci")).toInt(), 0);
    // ZERTOW keeps the goods card and sets its STAN from 5 to 0.
    EXPECT_EQ(QueryValue("SELECT STAN FROM " + Tab("towary")).toDouble(), 0);
    // One of the two entries remains, so CZDEF clears only part of the dictionary table; the count
    // does not tell which part.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("defs")).toInt(), 1);
}

// The server route, on the MariaDB test server.
class WizardServer : public Wizard {};

TEST_P(WizardServer, TheServerRouteUpgradesAndReadsTheServersDatabase) {
    FreshDatabase server(Engine::MySql);
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(DM1->OpenSecond(server.Settings()));
    // Unlike MakeWorkingCopy, this stops at the layout of version 300, so the wizard's upgrade to
    // 410 has real changes to make.
    BuildOlderDatabase(300);
    // Closed so that BlaczClick has to connect by itself from the settings and the server field.
    CloseLegacyConnection();
    const ConnectionSettings& s = server.Settings();
    LMDIni().WriteString("INSTALACJA", "MIGSRV", "MYDSN");
    LMDIni().WriteString("INSTALACJA", "MIGBAZA", s.database);
    LMDIni().WriteString("INSTALACJA", "MIGUZ", s.user);
    LMDIni().WriteString("INSTALACJA", "MIGPORT", QString::number(s.port));
    LMDIni().WriteString("INSTALACJA", "MIGSOCKET", s.socket);
    // Goes through the setter, not WriteString, because the password is stored encrypted.
    ASSERT_TRUE(SetLegacyServerPassword(s.password));
    w_->RS->setChecked(true);
    // An empty server name stands for a local connection; on Unix the MariaDB client uses the
    // socket for localhost.
    w_->Eser->setText(s.server.isEmpty() ? QString("localhost") : s.server);
    w_->BlaczClick();
    EXPECT_EQ(TestUi().LastNotice(), "Połączono z bazą danych");
    EXPECT_EQ(ReadLegacyVersion(2), 410);
    // A server name that is more than a name is refused before anything is opened.
    CloseLegacyConnection();
    w_->Eser->setText("host;DATABASE=x");
    w_->BlaczClick();
    EXPECT_EQ(TestUi().LastNotice(), "Niepoprawna nazwa serwera: host;DATABASE=x");
    // The settings outlive the test, so they are removed to give later tests the defaults. MIGHASL
    // is the key the password setter wrote.
    for (const char* k : {"MIGSRV", "MIGBAZA", "MIGUZ", "MIGPORT", "MIGSOCKET", "MIGHASL"})
        LMDIni().DeleteKey("INSTALACJA", QString::fromLatin1(k));
}

TEST(WizardSettings, TheOlderServerPasswordIsASettingKeptEncrypted) {
    // Starts without a stored password, so the next check sees the built-in default.
    LMDIni().DeleteKey("INSTALACJA", "MIGHASL");
    EXPECT_EQ(LegacyServerPassword(), "zoq$ruvl");
    // Holds only while MIGUZ is not set, which is why the server test deletes it at its end.
    EXPECT_EQ(LegacyServerUser(), "sa");
    ASSERT_TRUE(SetLegacyServerPassword("nowe"));
    // The stored text must be in the encrypted form, while the getter below gives back the plain
    // one.
    EXPECT_TRUE(IsStoredPassword(LMDIni().ReadString("INSTALACJA", "MIGHASL")));
    EXPECT_EQ(LegacyServerPassword(), "nowe");
    LMDIni().DeleteKey("INSTALACJA", "MIGHASL");
}

INSTANTIATE_TEST_SUITE_P(Engines, Wizard, AllEngines(), EngineNamer());
// The server route runs on MariaDB alone. Deriving from Wizard shares the fixture but does not
// repeat its tests, since gtest registers them by suite name.
INSTANTIATE_TEST_SUITE_P(Server, WizardServer, ::testing::Values(Engine::MySql), EngineNamer());

}  // namespace
}  // namespace trovela::test
