// The upgrade of the older database: the step table as data, the statements in each engine's
// dialect, and upgrades from version 70, from a mid version and from the edge versions, on SQLite
// (the working copy of a Jet file) and MariaDB.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/Globals.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "exchange/migration/LegacySchema.h"
#include "exchange/migration/tests/MigrationFixture.h"
#include "shell/Tdane.h"

namespace trovela::test {
namespace {

// The step numbers run from 66 to 410 but only 236 of them exist, so a number may be missing. The
// exact count makes a step added or dropped by accident fail here, and the upgrade tests below
// depend on the same figure.
TEST(LegacyStepTable, HoldsTheStepsInOrderWithTheirVersionRules) {
    const QList<LegacyStep>& steps = LegacySteps();
    ASSERT_EQ(steps.size(), 236);
    EXPECT_EQ(steps.first().number, 66);
    EXPECT_EQ(steps.last().number, LegacyLastVersion);
    // Strictly rising numbers rule out duplicates as well as disorder. The stored version is a
    // single number, so "everything above it" describes the remaining work only while the table
    // stays sorted.
    for (int i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i - 1].number, steps[i].number);
    for (const LegacyStep& s : steps) {
        // Steps 209 and 404 must carry storesVersion false and every other step true. After one of
        // those two the database still holds an earlier number.
        EXPECT_EQ(s.storesVersion, s.number != 209 && s.number != 404) << s.number;
        EXPECT_FALSE(s.statements.isEmpty()) << s.number;
        for (const LegacyStatement& st : s.statements) {
            // The closed list of operation names catches a misspelt one in the table. A new
            // operation has to be added here and should get its own case in the dialect test
            // below.
            static const QStringList ops = {"add", "to",  "to!", "drop", "retype",
                                            "create", "index", "sql", "code"};
            EXPECT_TRUE(ops.contains(st.op)) << s.number << " " << st.op.toStdString();
        }
    }
}

// Each case turns one table entry into the exact list of statements for a dialect, compared in
// order. An empty list is a valid answer and means that there is nothing to send as SQL.
TEST(LegacyStepTable, TurnsTheOlderNotationIntoEachDialect) {
    struct Case {
        const char* op;
        QStringList args;
        SqlDialect dialect;
        QStringList sql;
    };
    // Table names come out in lower case while column names keep theirs: Faktspec becomes
    // faktspec, Mag stays Mag. Types are mapped per dialect, so float is DOUBLE and MEMO is
    // LONGTEXT on MySql, and varchar(0) is TEXT on SQLite. Widening with "to" yields nothing on
    // SQLite, which does not enforce a declared VARCHAR length. "retype" goes through a spare
    // column, copying the values out and back. The SQLite index name is prefixed with its table
    // because index names there are unique per database, not per table.
    const QList<Case> cases = {
        {"add", {"Faktspec", "Mag", "char(3)"}, SqlDialect::SQLite,
         {"ALTER TABLE \"faktspec\" ADD \"Mag\" CHAR(3)"}},
        {"add", {"Faktspec", "Mag", "char(3)"}, SqlDialect::MySql,
         {"ALTER TABLE `faktspec` ADD `Mag` CHAR(3)"}},
        {"add", {"kontrah", "notatk", "MEMO"}, SqlDialect::MySql,
         {"ALTER TABLE `kontrah` ADD `notatk` LONGTEXT"}},
        {"add", {"fakt", "Kurs", "float"}, SqlDialect::MySql,
         {"ALTER TABLE `fakt` ADD `Kurs` DOUBLE"}},
        {"add", {"dokm", "Notat", "varchar(0)"}, SqlDialect::SQLite,
         {"ALTER TABLE \"dokm\" ADD \"Notat\" TEXT"}},
        {"to", {"towar", "Nazw", "varchar(250)"}, SqlDialect::SQLite, {}},
        {"to", {"towar", "Nazw", "varchar(250)"}, SqlDialect::MySql,
         {"ALTER TABLE `towar` MODIFY `Nazw` VARCHAR(250)"}},
        {"to", {"towar", "Nazw", "varchar(250)"}, SqlDialect::MsSql,
         {"ALTER TABLE [towar] ALTER COLUMN [Nazw] NVARCHAR(250)"}},
        {"drop", {"zak", "N4"}, SqlDialect::SQLite, {"ALTER TABLE \"zak\" DROP COLUMN \"N4\""}},
        {"retype", {"defs", "Nazw", "varchar(100)", "NazwTEM"}, SqlDialect::SQLite,
         {"ALTER TABLE \"defs\" ADD \"NazwTEM\" VARCHAR(100)",
          "UPDATE \"defs\" SET \"NazwTEM\"=\"Nazw\"", "ALTER TABLE \"defs\" DROP COLUMN \"Nazw\"",
          "ALTER TABLE \"defs\" ADD \"Nazw\" VARCHAR(100)",
          "UPDATE \"defs\" SET \"Nazw\"=\"NazwTEM\"",
          "ALTER TABLE \"defs\" DROP COLUMN \"NazwTEM\""}},
        {"create", {"CyklFp", "IDp varchar(50) notnull", "il float"}, SqlDialect::MySql,
         {"CREATE TABLE `cyklfp` (`IDp` VARCHAR(50) NOT NULL, `il` DOUBLE)"}},
        {"index", {"PKzakNrR", "zak", "Rej", "Rok DESC"}, SqlDialect::SQLite,
         {"CREATE INDEX \"zak_PKzakNrR\" ON \"zak\" (\"Rej\", \"Rok\" DESC)"}},
        {"index", {"PKzakNrR", "zak", "Rej", "Rok DESC"}, SqlDialect::MySql,
         {"CREATE INDEX `PKzakNrR` ON `zak` (`Rej`, `Rok` DESC)"}},
        {"code", {"Sv6"}, SqlDialect::SQLite, {}},
    };
    for (const Case& c : cases) {
        LegacyStatement s;
        s.op = QString::fromLatin1(c.op);
        s.args = c.args;
        EXPECT_EQ(LegacyStatementSql(s, c.dialect), c.sql) << c.op << " " << c.args.join(' ').toStdString();
    }
}

// An older database on its engine, with the current firm's settings table on the main one.
class LegacyUpgrade : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A return or a fatal failure inside the base SetUp does not leave this one, so it has to
        // be checked before anything uses the engine.
        if (IsSkipped() || HasFatalFailure()) return;
        older_ = std::make_unique<OlderDatabase>(engine());
        ASSERT_TRUE(older_->Ok()) << older_->Reason().toStdString();
        // The upgrade also writes settings into the open firm, so the main connection needs that
        // firm's defs table, which Setting() reads.
        CreateFirmTestTables({"defs"});
        session_ = std::make_unique<Tdane>();
        // The global only borrows the object; session_ owns it for the length of the test.
        dane = session_.get();
    }
    void TearDown() override {
        // The global is cleared before its owner is reset, so it does not point at a destroyed
        // object, and the older database goes before the base class tears down the engine.
        dane = nullptr;
        session_.reset();
        older_.reset();
        EngineTest::TearDown();
    }
    // Reads the current firm's dictionary on the main connection, not the older one on connection
    // 2. A missing row and an empty Nazw both give an empty string, and a row whose Anul is NULL
    // is passed over because NULL<>'T' is not true in SQL.
    QString Setting(const QString& key) {
        return QueryValue("SELECT Nazw FROM " + Tab("defs") + " WHERE Pole=? AND Anul<>'T'", {key})
            .toString();
    }
    std::unique_ptr<OlderDatabase> older_;
    std::unique_ptr<Tdane> session_;
};

// The columns the imports read, table by table.
const QList<std::pair<QString, QStringList>>& ImportedColumns() {
    // The names are in lower case because the check uses QStringList::contains, which is case
    // sensitive, against what OlderColumns returns. A column that an import starts to read should
    // be added here, or its absence after an upgrade goes unnoticed.
    static const QList<std::pair<QString, QStringList>> columns = {
        {"firma", {"alias", "hasl", "nazw", "nazw2", "ul", "kodp", "mias", "nippref", "nip",
                   "regon", "t1", "t2", "fax", "mail", "www", "gg", "bank", "nrkon", "swift",
                   "upo", "hpo", "spo", "apo", "adrpo", "oddz", "odkodp", "odmias", "odul",
                   "miasw"}},
        {"kontrah", {"id", "idz", "hasl", "nazw", "nazw2", "ul", "kodp", "mias", "nip", "nippref",
                     "miask", "regon", "oup", "t1", "t2", "mail", "www", "notatk", "bank",
                     "nrkon", "ceg", "idplat", "gk", "cen", "fp", "dni", "obr", "zal", "rab", "dz",
                     "aliask", "osoba", "wsp", "osp", "wza", "zza", "zsp", "ulk", "kodpk", "gg",
                     "adrk", "uz", "rr", "ksk", "pkt", "kat", "ke", "adrdost"}},
        {"towar", {"mag", "kod", "nazw", "vat", "nvat", "jm", "cz", "czb", "cd", "cn1", "cn4",
                   "cb1", "cb4", "pkw", "kat", "dost", "gr", "typ", "wal", "bo", "pz", "ro",
                   "stan", "ostr", "isnet", "op1", "wa2", "zid", "opis", "pathzd", "aktzd"}},
        {"struk", {"id", "idd", "typ", "nr", "nazw", "id1", "id2", "id3"}},
        {"defs", {"pole", "pole2", "nazw", "nazw2", "nazw3", "nazw4", "n1", "n2", "f1", "f2",
                  "wsk"}},
        {"uzyt", {"alias", "hasl", "imie", "nazw", "up", "prawa", "na", "tu", "mail", "t1", "gg",
                  "ul", "mi", "ko", "prof", "aliasd"}},
        {"fakt", {"idf", "typ", "idplat", "alias", "nr", "rej", "rok", "mc", "nrr", "dwys", "dsp",
                  "rzap", "dni", "dzap", "dplat", "n0", "n4", "v3", "wart", "zap", "wz", "nb",
                  "rab", "prrab", "cen", "status", "notat", "owyst", "oodbi", "bknazw", "bknr",
                  "nrrk", "dwysk", "wsk", "wwart", "wal", "kurs", "przel", "nippref", "nip",
                  "knazw", "knazw2", "kkodp", "kmias", "kul", "adrk", "dnext", "zam", "qor_kod",
                  "qor_il_lic", "drozl", "zasob", "kwzat", "ow", "lok", "uz"}},
        {"faktspec", {"id", "typd", "nrr", "poz", "idf", "data", "mag", "kod", "nazw", "jm",
                      "il", "cn", "cb", "cena", "cz", "nvat", "vat", "prrab", "pkwiu", "kat",
                      "wal", "kurs", "przel", "ka", "op1", "wa2", "lok", "uz"}},
        {"dokm", {"idf", "typ", "idplat", "zam", "alias", "nr", "nrr", "dwys", "v3", "wz",
                  "knazw", "knazw2", "dnext", "cen", "qor_kod", "drozl", "zasob", "kwzat",
                  "notat", "owyst", "oodbi", "ow", "uz"}},
        {"zak", {"idz", "typ", "ki", "iddost", "alias", "nr", "dot", "fak", "dwys", "dzap",
                 "dplat", "nb", "n3", "v3", "nvat3", "vat3", "clo", "kwfak", "zap", "rozl",
                 "dkurs", "nrrk", "dwysk", "zam", "vwe", "nipd", "nipprefd",
                 "qor_kod", "notat", "uz"}},
        {"cyklf", {"id", "rf", "rej", "rzap", "dni", "nasw", "popw", "wart", "nb", "rab",
                   "bknazw", "bknr", "klient", "owyst"}},
        {"cyklfp", {"idp", "id", "kod", "nazw", "il", "ce", "jm", "nvat", "pkw", "vat"}},
        {"przel", {"id", "kier", "typ", "idk", "data", "o1", "o2", "konto", "wart", "z1", "z2",
                   "kontz", "tyt", "tyt2", "uz", "lok"}},
        {"rezerw", {"id", "doid", "alias", "mag", "kod", "nazw", "il", "ce", "cz", "jm", "nvat"}},
        {"ofer", {"idf", "stan", "idodb", "alias", "nip", "nr", "rej", "rok", "mc", "nrr", "dwys",
                  "n0", "wart", "nb", "wwart", "n0r", "wartr", "wal", "kurs", "knazw", "knazw2",
                  "kkodp", "kmias", "kul", "t1", "mail", "prrab", "fak", "dfak", "opis", "term",
                  "plat", "tekst", "owyst"}},
        {"oferspec", {"id", "idf", "nrr", "poz", "rodz", "mag", "kod", "nazw", "il", "jm", "cn",
                      "cb", "nvat", "vat", "cz", "cena", "prrab", "opis"}},
    };
    return columns;
}

TEST_P(LegacyUpgrade, FromVersion70ReachesTheLastLayoutWithEveryImportedColumn) {
    QString error;
    ASSERT_TRUE(CreateLegacyBaseTables(2, &error)) << error.toStdString();
    // The version lives in konfigl.N2. The trailing 2 selects the older database's connection;
    // without it the statement would go to the main one.
    ASSERT_EQ(ExecSql("INSERT INTO konfigl (ID, N2) VALUES ('K1', 70)", {}, 2), 1);
    LegacyUpgradeReport report;
    ASSERT_TRUE(RunLegacyUpgrade({}, &report)) << report.error.toStdString();
    EXPECT_EQ(report.fromVersion, 70);
    EXPECT_EQ(report.toVersion, 410);
    // Step 66 lies below the starting version 70, which leaves 236 - 1 = 235 steps.
    EXPECT_EQ(report.stepsRun.size(), 235);  // every step but 66
    EXPECT_EQ(ReadLegacyVersion(2), 410);
    for (const auto& [table, columns] : ImportedColumns()) {
        const QStringList have = OlderColumns(table);
        for (const QString& c : columns)
            EXPECT_TRUE(have.contains(c)) << table.toStdString() << "." << c.toStdString();
    }
    // The data steps: the registers, the interest rates, the administrator's rights.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM defs WHERE Pole='OD'", {}, 2).toInt(), 7);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM defs WHERE Pole='RF' AND Nazw2='KW'", {}, 2).toInt(),
              1);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM defs WHERE ID='SV6'", {}, 2).toInt(), 1);
    // The next opening finds nothing to do and sends no statement of a step.
    LegacyUpgradeReport again;
    // The stored version is now 410, so no step lies above it. The count of OD rows is read again
    // to show that the registers were not appended twice.
    ASSERT_TRUE(RunLegacyUpgrade({}, &again));
    EXPECT_TRUE(again.stepsRun.isEmpty());
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM defs WHERE Pole='OD'", {}, 2).toInt(), 7);
}

TEST_P(LegacyUpgrade, FromAMidVersionEndsInTheSameLayoutAsFrom70) {
    BuildOlderDatabase(250);
    LegacyUpgradeReport report;
    ASSERT_TRUE(RunLegacyUpgrade({}, &report)) << report.error.toStdString();
    ASSERT_FALSE(report.stepsRun.isEmpty());
    // The first step above 250 is 252, since the table has no step 251.
    EXPECT_EQ(report.stepsRun.first(), 252);
    EXPECT_EQ(ReadLegacyVersion(2), 410);
    QMap<QString, QStringList> mid;
    // The layout is copied into memory now because this database is destroyed before the second
    // one is built.
    for (const QString& t : OlderTables()) mid.insert(t, OlderColumns(t));
    // A second older database upgraded from 70 in one go.
    older_.reset();
    // The old object is reset separately beforehand because a plain assignment would construct the
    // new database before destroying the old one, and both would exist at once.
    older_ = std::make_unique<OlderDatabase>(engine());
    ASSERT_TRUE(older_->Ok());
    BuildOlderDatabase(410);
    QMap<QString, QStringList> full;
    for (const QString& t : OlderTables()) full.insert(t, OlderColumns(t));
    // Comparing the key lists first reveals a table present on one side only, which the loop over
    // full would miss if it existed just in mid. The column lists are compared by position, so
    // their order has to match too.
    EXPECT_EQ(mid.keys(), full.keys());
    for (const QString& t : full.keys()) EXPECT_EQ(mid.value(t), full.value(t)) << t.toStdString();
}

TEST_P(LegacyUpgrade, EdgeVersionsRunOnlyWhatIsAboveThem) {
    QString error;
    ASSERT_TRUE(CreateLegacyBaseTables(2, &error));
    // No row: version 70, and the row made for the version keeps it from then on.
    bool hasRow = true;
    // hasRow starts as true so that the false expected below can only have been written by the
    // call. A konfigl without a row counts as version 70, unlike a row with an empty N2, which
    // counts as 0.
    EXPECT_EQ(ReadLegacyVersion(2, &hasRow), 70);
    EXPECT_FALSE(hasRow);
    LegacyUpgradeReport first;
    ASSERT_TRUE(RunLegacyUpgrade({}, &first));
    // Starting from the assumed 70 runs the same 235 steps as a stored 70 does.
    EXPECT_EQ(first.stepsRun.size(), 235);
    EXPECT_EQ(ReadLegacyVersion(2, &hasRow), 410);
    EXPECT_TRUE(hasRow);
    // 409: only 410.
    ASSERT_EQ(ExecSql("UPDATE konfigl SET N2=409", {}, 2), 1);
    // The UPDATE above has no WHERE and must change exactly one row, which also shows that the
    // first upgrade left a single konfigl row.
    LegacyUpgradeReport one;
    ASSERT_TRUE(RunLegacyUpgrade({}, &one));
    EXPECT_EQ(one.stepsRun, QList<int>{410});
    // 410 and above: not one statement.
    for (int v : {410, 500}) {
        // The counter is declared inside the loop so that each version starts from zero; the hook
        // holds a reference to it.
        int statements = 0;
        SetStatementHook([&](int) {
            ++statements;
            return false;
        });
        LegacyUpgradeReport none;
        // The version is passed in directly, as reading it from konfigl would itself be a
        // statement and spoil the count. EXPECT is used instead of ASSERT so that a failure still
        // reaches the line that removes the hook.
        EXPECT_TRUE(UpgradeLegacyDatabase(v, {}, &none));
        // The hook must be removed before statements goes out of scope, or later SQL would write
        // through a dangling reference.
        SetStatementHook({});
        EXPECT_EQ(statements, 0) << v;
        EXPECT_TRUE(none.stepsRun.isEmpty());
    }
    // An empty N2 reads as 0: step 66 runs too.
    ASSERT_EQ(ExecSql("UPDATE konfigl SET N2=NULL", {}, 2), 1);
    EXPECT_EQ(ReadLegacyVersion(2), 0);
    LegacyUpgradeReport all;
    ASSERT_TRUE(RunLegacyUpgrade({}, &all));
    // With version 0 even step 66 is above the stored number, so the whole table runs.
    EXPECT_EQ(all.stepsRun.size(), 236);
    EXPECT_EQ(all.stepsRun.first(), 66);
}

TEST_P(LegacyUpgrade, OrderTablesAreRemadeOnlyWhenEmpty) {
    // Step 328: an empty zamz is made again in the new layout; one with rows is kept.
    BuildOlderDatabase(327);
    // One row is enough to make step 328 keep the table. The column aliask marks the old layout
    // and alias the new one, which is how the checks below tell them apart.
    OlderInsert("zamz", {{"ID", "Z1"}, {"Aliask", "ABC"}});
    ASSERT_TRUE(RunLegacyUpgrade({}));
    EXPECT_TRUE(OlderColumns("zamz").contains("aliask"));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM zamz", {}, 2).toInt(), 1);

    older_.reset();
    older_ = std::make_unique<OlderDatabase>(engine());
    ASSERT_TRUE(older_->Ok());
    BuildOlderDatabase(327);
    ASSERT_TRUE(RunLegacyUpgrade({}));
    // Without rows the table was made again, so the old column is gone instead of standing beside
    // the new one.
    EXPECT_FALSE(OlderColumns("zamz").contains("aliask"));
    EXPECT_TRUE(OlderColumns("zamz").contains("alias"));
    EXPECT_TRUE(OlderColumns("zamzspec").contains("mag"));  // step 394 on the new table
}

TEST_P(LegacyUpgrade, ReservationsTableIsRemadeWhenEmptyAndCompletedWhenNot) {
    BuildOlderDatabase(403);
    ASSERT_EQ(ExecSql("CREATE TABLE rezerw (ID VARCHAR(50), DoID VARCHAR(50), Kod VARCHAR(50), "
                      "Alias VARCHAR(50), ce FLOAT, Anul CHAR(1))",
                      {}, 2),
              1);
    // The row fills only three columns of a table deliberately made narrower than the final
    // layout, so the upgrade has to add the missing columns around existing data.
    OlderInsert("rezerw", {{"ID", "R1"}, {"DoID", "x"}, {"Kod", "20090101"}});
    ASSERT_TRUE(RunLegacyUpgrade({}));
    QStringList cols = OlderColumns("rezerw");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM rezerw", {}, 2).toInt(), 1);
    for (const char* c : {"nb", "jm", "nvat", "wal", "cz"}) EXPECT_TRUE(cols.contains(c)) << c;
    EXPECT_FALSE(cols.contains("uz"));  // kept in its own layout

    ASSERT_EQ(ExecSql("DELETE FROM rezerw", {}, 2), 1);
    // The stored version is put back to 403 because the first run left it at 410, where no step
    // would run again. This time the table has no rows and the remaking branch is taken.
    ASSERT_EQ(ExecSql("UPDATE konfigl SET N2=403", {}, 2), 1);
    ASSERT_TRUE(RunLegacyUpgrade({}));
    cols = OlderColumns("rezerw");
    EXPECT_TRUE(cols.contains("uz"));  // the layout of step 405
    EXPECT_TRUE(cols.contains("lok"));
}

TEST_P(LegacyUpgrade, SettingsCarriedOverIntoTheOpenFirm) {
    QTemporaryDir folder;
    // Version 229 lies below the steps that carry the settings over, including 339, so they all
    // still have to run.
    BuildOlderDatabase(229);
    {
        // The inner block closes the file at its end, which flushes the text to disk before the
        // upgrade looks for it.
        QFile ini(QDir(folder.path()).filePath("Param.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PARAM]\nNRKAT=T\nMAG=2\n");
    }
    ASSERT_EQ(ExecSql("UPDATE konfigl SET Log='T'", {}, 2), 1);
    LegacyUpgradeReport report;
    // The first argument lists the folders in which the older program's Param.INI is looked for;
    // the other tests pass none.
    ASSERT_TRUE(RunLegacyUpgrade({folder.path()}, &report)) << report.error.toStdString();
    EXPECT_EQ(Setting("NRKAT"), "T");
    EXPECT_EQ(Setting("MAG"), "2");
    EXPECT_EQ(Setting("KPKW"), "");      // not in the file: nothing written
    EXPECT_EQ(Setting("CZYLOG"), "T");   // step 339 from konfigl.Log
    // These three values appear neither in the Param.INI written above nor in the UPDATE of
    // konfigl.
    EXPECT_EQ(Setting("BOK"), "T");
    EXPECT_EQ(Setting("NETPORT"), "3306");
    EXPECT_EQ(Setting("NETBAZA"), "fakt_");
    // The older program's file is only read.
    QFile ini(QDir(folder.path()).filePath("Param.INI"));
    // The file is opened without the Text flag, as when it was written, so the comparison is byte
    // for byte on every platform.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QByteArray("[PARAM]\nNRKAT=T\nMAG=2\n"));
}

TEST_P(LegacyUpgrade, LogInFlagAlreadyInTheOlderDictionaryIsNotWritten) {
    // Version 338 makes 339 the next step that could write the flag. Log='T' alone would give
    // CZYLOG the value T, as in the test above; the row in the older defs prevents it, and its own
    // N is not copied to the firm either.
    BuildOlderDatabase(338);
    OlderInsert("defs", {{"ID", "C1"}, {"Pole", "CZYLOG"}, {"Nazw", "N"}, {"Anul", "N"}});
    ASSERT_EQ(ExecSql("UPDATE konfigl SET Log='T'", {}, 2), 1);
    ASSERT_TRUE(RunLegacyUpgrade({}));
    EXPECT_EQ(Setting("CZYLOG"), "");
}

TEST_P(LegacyUpgrade, AMissingColumnReadByAStepEndsTheUpgradeAtTheStepBefore) {
    BuildOlderDatabase(154);
    // A konfigl without the footer column: step 155 cannot read it.
    ASSERT_EQ(ExecSql("DROP TABLE konfigl", {}, 2), 1);
    // ID and N2 are enough for the version to be read and stored, so the upgrade gets as far as
    // step 155 before it fails on the absent DrStopka.
    ASSERT_EQ(ExecSql("CREATE TABLE konfigl (ID VARCHAR(50), N2 INT)", {}, 2), 1);
    OlderInsert("konfigl", {{"ID", "K"}, {"N2", 154}});
    LegacyUpgradeReport report;
    EXPECT_FALSE(RunLegacyUpgrade({}, &report));
    EXPECT_NE(report.error.indexOf("DrStopka"), -1) << report.error.toStdString();
    // A failed step does not advance the version. It stays at 154, so the next run begins with
    // step 155 again.
    EXPECT_EQ(ReadLegacyVersion(2), 154);
}

// Each upgrade test runs once per engine listed here. The MsSql dialect is checked only as text,
// in the step table test.
INSTANTIATE_TEST_SUITE_P(Engines, LegacyUpgrade,
                         ::testing::Values(Engine::SQLite, Engine::MySql), EngineNamer());

}  // namespace
}  // namespace trovela::test
