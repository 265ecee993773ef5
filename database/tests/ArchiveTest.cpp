// Archives of the data on every engine: a copy made while another connection writes is
// consistent, restoring an archive gives the same rows, and what a cabinet must not do.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <atomic>
#include <thread>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Mail.h"
#include "core/Settings.h"
#include "core/tests/LocalServers.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Archive.h"
#include "database/Cabinet.h"
#include "database/StockCheck.h"
#include "database/TFarc.h"
#include "database/tests/TableRows.h"

namespace trovela {
namespace {

// Makes the text streamable into gtest's messages, which take std::string.
std::string S(const QString& s) { return s.toStdString(); }

// A connection of its own, for a thread that writes while the archive is made.
QSqlDatabase OpenRaw(const QString& name, const ConnectionSettings& s) {
    // Qt allows a connection to be used only in the thread that made it, so the writer cannot
    // borrow the program's. A failed open is not reported here: the caller asks isOpen() and
    // lastError(). The caller also removes the name once its QSqlDatabase is gone.
    QSqlDatabase db;
    switch (DialectOf(s.kind)) {
        case SqlDialect::MySql:
            db = QSqlDatabase::addDatabase("QMYSQL", name);
            db.setHostName(s.server.isEmpty() ? QString("localhost") : s.server);
            if (s.port > 0) db.setPort(s.port);
            db.setUserName(s.user);
            db.setPassword(s.password);
            if (!s.socket.isEmpty()) db.setConnectOptions("UNIX_SOCKET=" + s.socket);
            break;
        case SqlDialect::Firebird:
            db = QSqlDatabase::addDatabase("QIBASE", name);
            // For Firebird only the user and the database are set; the server, port and password
            // of the settings are not used.
            db.setUserName("SYSDBA");
            break;
        default:
            db = QSqlDatabase::addDatabase("QSQLITE", name);
            // SQLite lets one connection write at a time. With the timeout a locked database is
            // waited for up to 10 seconds instead of failing at once.
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
            break;
    }
    db.setDatabaseName(s.database);
    db.open();
    return db;
}

// Posts issues of one goods card, each as a saved line and its posting in one transaction, until
// told to stop.
class Writer {
  public:
    explicit Writer(const ConnectionSettings& s) : settings_(s) {
        // The thread starts in the constructor's body, when all members are initialised. In the
        // initialiser list it could run before stop_ and commits_, which are declared after
        // thread_, exist.
        thread_ = std::thread([this] { Run(); });
    }
    // A test that leaves early through an ASSERT still joins the thread here; destroying a
    // joinable std::thread would end the whole program.
    ~Writer() { Stop(); }
    void Stop() {
        stop_ = true;
        // After the first join the thread is no longer joinable, so a second Stop(), as from the
        // destructor, does nothing.
        if (thread_.joinable()) thread_.join();
    }
    int Commits() const { return commits_; }
    QString Error() const { return error_; }

  private:
    void Run() {
        // The inner block destroys the queries and the QSqlDatabase before removeDatabase(), which
        // must not be called while the connection is still in use.
        const QString name = "archive_writer";
        {
            QSqlDatabase db = OpenRaw(name, settings_);
            if (!db.isOpen()) {
                error_ = db.lastError().text();
            }
            // The cap ends the loop even if nobody calls Stop().
            for (int i = 0; db.isOpen() && !stop_ && i < 100000; ++i) {
                if (!db.transaction()) {
                    error_ = db.lastError().text();
                    break;
                }
                QSqlQuery q(db);
                bool ok = q.prepare(
                    "INSERT INTO firmaspec (ID, IDf, Typ, PR, Kod, Mag, il, Akt, "
                    "Anul) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
                // Each line issues a quantity of 1, matching the RO + 1 and STAN - 1 below. The
                // card starts at zero, so after 20 commits there are 20 lines, RO is 20 and STAN
                // is -20. Any whole set of transactions keeps this balance; half of one breaks it.
                for (const QVariant& v :
                     QVariantList{QString("W%1").arg(i), "D", "VAT", "R", "A", "1", 1.0, "T", "N"})
                    q.addBindValue(v);
                ok = ok && q.exec();
                QSqlQuery u(db);
                ok = ok &&
                     u.exec("UPDATE firmatowary SET RO = RO + 1, STAN = STAN - 1 WHERE ID = 'T1'");
                if (!ok || !db.commit()) {
                    // The rollback takes back the line together with its posting. The loop still
                    // moves on to the next number, so the ID of a failed attempt is not used
                    // again.
                    db.rollback();
                    continue;  // a busy moment: try again
                }
                // Counted only after the commit succeeded, so the number never runs ahead of the
                // rows in the database.
                ++commits_;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    ConnectionSettings settings_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commits_{0};
    QString error_;
};

class ArchiveTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so it has
        // to be asked for here before the tables are made.
        if (IsSkipped() || HasFatalFailure()) return;
        // Either name of the dump program will do. Without both, the test is skipped on a
        // developer's computer but fails under CI, where a skip could go unnoticed.
        if (engine() == test::Engine::MySql &&
            QStandardPaths::findExecutable("mariadb-dump").isEmpty() &&
            QStandardPaths::findExecutable("mysqldump").isEmpty()) {
            if (test::UnderCi()) FAIL() << "mariadb-dump missing";
            GTEST_SKIP() << "mariadb-dump (mariadb-client) is not installed";
        }
        test::CreateFirmTestTables({"firmy", "towary", "spec", "defs"});
        // A global of the program, not of the test: TearDown() puts "N" back so that later tests
        // do not inherit it.
        MultiWarehouse = "T";
        ASSERT_EQ(InsertRow("towary", {{"ID", "T1"},
                                       {"Kod", "A"},
                                       {"Mag", "1"},
                                       {"TU", "T"},
                                       {"Nazw", "Żółta łódź"},
                                       {"BO", 0.0},
                                       {"PZ", 0.0},
                                       {"RO", 0.0},
                                       {"STAN", 0.0}}),
                  1);
        ASSERT_EQ(InsertRow("firmy", {{"ID", "F1"}, {"Alias", "firma"}, {"NS", "Firma ąę"}}), 1);
        // One transaction for all 300 rows. The values are ones a copy could easily spoil: 500
        // letters that take two bytes each in UTF-8 (1000 bytes), and sevenths, of which 1/7 has
        // no exact binary or decimal form.
        Transaction tx;
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(InsertRow("defs", {{"ID", QString("D%1").arg(i)},
                                         {"Pole", "X"},
                                         {"Nazw", QString("Wpis %1 źdźbło").arg(i)},
                                         {"Nazw4", QString(500, QChar(0x141))},
                                         {"N1", i},
                                         {"F1", i / 7.0}}),
                      1);
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    void TearDown() override {
        MultiWarehouse = "N";
        EngineTest::TearDown();
    }

    // The rows of the four tables as text, each table under its own heading, so two states of the
    // data compare as one string. Tag 0 is the program's main connection, 2 the second one.
    QStringList Snapshot(int tag = 0) {
        QStringList all;
        for (const char* t : {"firmy", "towary", "spec", "defs"})
            all << QString("== ") + t << test::TableRows(*FindTable(t), "firma", tag);
        return all;
    }
    QTemporaryDir dir_;
};

TEST_P(ArchiveTest, CopyMadeWhileAnotherConnectionWritesIsConsistent) {
    Writer writer(db_->Settings());
    // Waits up to 400 times 10 ms, about 4 seconds, for 20 commits, so that the archive starts
    // while the writer is already at work.
    for (int i = 0; i < 400 && writer.Commits() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(writer.Commits(), 20) << S(writer.Error());
    // Taken before the archive begins: these commits have to be in it, while later ones may or may
    // not be.
    const int before = writer.Commits();
    const QString cab = dir_.filePath("a.cab");
    const ArchiveResult made = MakeArchive(db_->Settings(), cab);
    const int during = writer.Commits() - before;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writer.Stop();
    ASSERT_TRUE(made.ok) << S(made.error);
    // Only recorded, not asserted, as the number depends on the speed of the computer and the
    // engine.
    RecordProperty("commits_during_archive", during);

    const ArchiveInfo info = ReadArchiveInfo(cab);
    ASSERT_TRUE(info.ok) << S(info.error);
    EXPECT_EQ(info.engine, ArchiveEngineName(DM1->Dialect()));
    EXPECT_EQ(info.schemaVersion, CurrentSchemaVersion);

    // Restored elsewhere, the copy holds whole transactions only: the card's counters agree with
    // the lines, and it has every row the writer had committed before the archive began.
    test::FreshDatabase other(engine());
    ASSERT_TRUE(other.Ok()) << S(other.Reason());
    const ArchiveResult restored = RestoreArchive(cab, other.Settings());
    ASSERT_TRUE(restored.ok) << S(restored.error);
    QString err;
    ASSERT_TRUE(DM1->OpenSecond(other.Settings(), &err)) << S(err);
    const StockCheckResult check = CheckStock(2);
    ASSERT_TRUE(check.ok) << S(check.error);
    // A copy that caught a line without its posting would show here: 31 lines against an RO of 30
    // would list card T1 as a difference.
    EXPECT_TRUE(check.differences.isEmpty());
    const qint64 lines = QueryValue("SELECT COUNT(*) FROM firmaspec", {}, 2).toLongLong();
    // At least, not exactly: the writer goes on during the archive, and a commit may be in the
    // database before it is counted.
    EXPECT_GE(lines, before);
    // The writer never touches defs, so this table has to be the same in both databases, row for
    // row.
    EXPECT_EQ(test::TableRows(*FindTable("defs"), "firma", 2).join('\n'),
              test::TableRows(*FindTable("defs"), "firma", 0).join('\n'));
    DM1->CloseSecond();
}

TEST_P(ArchiveTest, RestoringGivesBackTheSameRows) {
    ASSERT_EQ(InsertRow("spec", {{"ID", "L1"},
                                 {"Kod", "A"},
                                 {"Mag", "1"},
                                 {"il", 2.5},
                                 {"Typ", "VAT"},
                                 {"Nazw", QString(3000, QChar('x'))}}),
              1);
    // Taken after line L1 is added, so the comparison covers its fraction and its text of 3000
    // characters too.
    const QStringList before = Snapshot();
    const QString cab = dir_.filePath("b.cab");
    const ArchiveResult made = MakeArchive(db_->Settings(), cab);
    ASSERT_TRUE(made.ok) << S(made.error);

    // The data change after the archive.
    ASSERT_EQ(ExecSql("DELETE FROM firmadefs WHERE N1 < 100"), 1);
    ASSERT_EQ(ExecSql("UPDATE firmatowary SET STAN = 99, Nazw = 'inna'"), 1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "L2"}, {"Kod", "A"}}), 1);
    // Shows that the snapshot notices the changes; otherwise the last comparison could pass with
    // nothing restored.
    ASSERT_NE(Snapshot().join('\n'), before.join('\n'));

    // Restored over the database in use: the program's own connection sees the archive's rows.
    // Firebird replaces the file, which nobody may have open.
    const bool reopen = engine() == test::Engine::Firebird;
    if (reopen) DM1->Close();
    const ArchiveResult restored = RestoreArchive(cab, db_->Settings());
    // Opened again before the restore's result is asserted, because a failed ASSERT leaves the
    // test at once and DM1 would stay closed.
    if (reopen) {
        QString err;
        ASSERT_TRUE(DM1->Open(db_->Settings(), &err)) << S(err);
    }
    ASSERT_TRUE(restored.ok) << S(restored.error);
    EXPECT_EQ(Snapshot().join('\n'), before.join('\n'));
}

TEST_P(ArchiveTest, ScreenMakesListsAndRestoresArchives) {
    TFarc form;
    EXPECT_EQ(form.windowTitle(), "Obsługa archiwum");
    form.Efolder->setText(dir_.filePath("arch"));
    form.BarcClick();
    // The scripted user interface gives the prepared answers to questions and keeps the last
    // notice, so no window waits for a person.
    auto& ui = test::TestUi();
    ASSERT_FALSE(form.LastArchive.isEmpty()) << S(ui.LastNotice());
    EXPECT_TRUE(ui.LastNotice().startsWith("Archiwum zapisano w pliku ")) << S(ui.LastNotice());
    form.FillList();
    ASSERT_EQ(form.LVarc->topLevelItemCount(), 1);
    EXPECT_EQ(form.SelectedArchive(), form.LastArchive);

    const QStringList before = Snapshot();
    ASSERT_EQ(ExecSql("DELETE FROM firmadefs"), 1);
    // After "no" the table must still be empty, which shows that the question comes before any
    // change to the data.
    ui.Answer({mrNo});
    form.BodtClick();
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmadefs").toInt(), 0);
    ui.Answer({mrYes});
    form.BodtClick();
    EXPECT_TRUE(ui.LastNotice().startsWith("Dane odtworzono z archiwum")) << S(ui.LastNotice());
    EXPECT_EQ(Snapshot().join('\n'), before.join('\n'));
    // The data as they were before the restore were archived first.
    form.FillList();
    // The archive made by the button and the one made by the confirmed restore. The refused
    // restore must not add one, or there would be three.
    EXPECT_EQ(form.LVarc->topLevelItemCount(), 2);
}

// The mail does not depend on the engine.
class ArchiveMailTest : public ArchiveTest {};

TEST_P(ArchiveMailTest, ScreenMailsTheChosenArchiveThroughTheFirmsAccount) {
    test::LocalSmtpServer smtp;
    ASSERT_GT(smtp.Port(), 0);
    // Points the firm's mail account at the local server, on the port it was given. Exactly one
    // row must match, the firm with the alias "firma" from SetUp().
    ASSERT_EQ(UpdateRows("firmy",
                         {{"SeE", "127.0.0.1"},
                          {"PoE", smtp.Port()},
                          {"AuE", "N"},
                          {"SSLE", "N"},
                          {"AdE", "biuro@firma.pl"}},
                         "Alias = ?", {"firma"}),
              1)
        << S(LastExecError);
    TFarc form;
    form.Efolder->setText(dir_.filePath("mail"));
    form.BarcClick();
    ASSERT_FALSE(form.LastArchive.isEmpty());
    auto& ui = test::TestUi();
    // Pressed with no address filled in: a hint is expected instead of a mail.
    form.BmailClick();
    EXPECT_EQ(ui.LastHint(), kMailNoAddress);
    form.Email->setText("szef@firma.pl");
    form.BmailClick();
    EXPECT_EQ(ui.LastNotice(), "Archiwum wysłano na adres szef@firma.pl");
    const auto mails = smtp.Mails();
    // One mail after two presses also proves that the press without an address sent nothing.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTo.value(0), "szef@firma.pl");
    // The archive's file name is looked for in the raw message, which ties the mail to the archive
    // just made.
    EXPECT_TRUE(mails[0].data.contains(QFileInfo(form.LastArchive).fileName().toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveMailTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

// Needs no engine fixture: both restores are expected to be refused, so the target is only a file
// path that does not exist yet.
TEST(ArchiveFile, RefusesWhatIsNotItsOwn) {
    QTemporaryDir dir;
    ConnectionSettings target;
    target.database = dir.filePath("target.db");

    // Not a cabinet.
    const QString junk = dir.filePath("junk.cab");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a cabinet at all");
    }
    ArchiveResult r = RestoreArchive(junk, target);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // A refused archive must not leave a new database file behind.
    EXPECT_FALSE(QFile::exists(target.database));

    // A cabinet of another engine's archive, and names that would leave the folder.
    const QString info = dir.filePath("info.txt");
    {
        QFile f(info);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The description names MySQL as the engine, which does not fit the target; this is what
        // the second refusal rests on.
        f.write("Silnik=MySQL\nPlik=baza.sql\nData=202601011200\nWersjaBazy=1\n");
    }
    const QString cab = dir.filePath("other.cab");
    QString err;
    // The same small text is packed under all four names, since only the names and the description
    // matter here.
    ASSERT_TRUE(WriteCabinet(cab,
                             {{"archiwum.txt", info},
                              {"baza.sql", info},
                              {"../evil.txt", info},
                              {"/tmp/evil2.txt", info}},
                             &err))
        << S(err);
    QStringList names;
    ASSERT_TRUE(CabinetFileNames(cab, &names, &err)) << S(err);
    // The listing gives all four names, including the two with a path; leaving those out is
    // checked on the extraction below.
    EXPECT_EQ(names.size(), 4);
    r = RestoreArchive(cab, target);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("nie może być odtworzone")) << S(r.error);
    QTemporaryDir out;
    // Extracting one level down means that "../evil.txt", if it were followed, would land in the
    // outer temporary folder. The test can look for it there, and it would be removed with that
    // folder.
    QDir(out.path()).mkdir("inner");
    QStringList got;
    ASSERT_TRUE(ExtractCabinet(cab, QDir(out.path()).filePath("inner"),
                               {"archiwum.txt", "baza.sql"}, &got, &err))
        << S(err);
    EXPECT_EQ(got, (QStringList{"archiwum.txt", "baza.sql"}));
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath("evil.txt")));
    // Counts the files on the disk as well, so a file written but not reported in `got` would be
    // noticed.
    EXPECT_EQ(QDir(QDir(out.path()).filePath("inner")).entryList(QDir::Files).size(), 2);
}

}  // namespace
}  // namespace trovela
