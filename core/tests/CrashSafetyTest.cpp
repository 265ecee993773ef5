// Numbered saves against the worst: a workstation killed at any moment of its saves and of the
// draft writes between them (SQLite, whose drafts commit without waiting for the disk), and four
// workstations numbering one register at once (MariaDB). The workstations are child processes
// running this test program's worker below.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <csignal>

#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/TestDb.h"

namespace trovela {
namespace {

using test::Engine;

std::string S(const QString& s) { return s.toStdString(); }

constexpr double kOpeningStock = 100000;
const QDate kDay(2024, 5, 10);

// ---- the workstation --------------------------------------------------------------------------

// One numbered sale with three lines, each taking its quantity off the goods card, in the
// routine's one transaction.
bool SaveOneSale(TFkontrol& k, const QString& id, int* number) {
    const NumberedSave r = k.SaveNumberedDocument(
        "faktury", "FV", kDay, "SP", [&](const DocumentNumber& n) {
            if (InsertRow("faktury", {{"ID", id},
                                      {"Typ", QString("VAT")},
                                      {"Rej", n.Rej},
                                      {"Nr", n.Nr},
                                      {"Rok", n.Rok},
                                      {"Mc", n.Mc},
                                      {"NrR", n.NrR},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}) != 1)
                return false;
            for (int line = 1; line <= 3; ++line) {
                const double q = line;
                if (InsertRow("spec", {{"ID", id + "." + QString::number(line)},
                                       {"IDf", id},
                                       {"Kod", QString("A")},
                                       {"il", q},
                                       {"Typ", QString("VAT")},
                                       {"Mag", QString("1")},
                                       {"Poz", line},
                                       {"Akt", QString("T")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}) != 1)
                    return false;
                if (!k.PostStockMovement("1", "A", 0, 0, q, -q, 0, "VAT").Posted()) return false;
            }
            return true;
        });
    if (r.ok) *number = r.numbers.first().Nr;
    return r.ok;
}

// The lines of a document being edited, as the editor writes them between saves: each with the
// draft header's totals, in one draft commit. Their long names fill the write-ahead log past its
// checkpoint size every few saves: workstations are also killed while their log is being copied.
bool WriteDraftLines(const QString& id) {
    static const QString longName(1500, QChar(u'\u017c'));
    for (int line = 1; line <= 3; ++line) {
        DraftTransaction tx;
        if (!tx.Started() ||
            InsertRow("spec", {{"ID", id + ".d" + QString::number(line)},
                               {"IDf", id},
                               {"Kod", QString("A")},
                               {"il", 0.0},
                               {"Nazw", longName},
                               {"Typ", QString("VAT")},
                               {"Mag", QString("1")},
                               {"Poz", line},
                               {"Akt", QString("$")},
                               {"Anul", QString("N")},
                               {"Wers", 0}}) != 1 ||
            UpdateRows("spec", {{"Cz", double(line)}}, "IDf = ?", {id}) != 1 || !tx.Commit())
            return false;
    }
    return true;
}

// Run as a child process (see Workstations below): saves until it is killed or has made its
// saves, printing each number; with drafts, the lines of a draft are written before each save.
TEST(CrashSafety, DISABLED_WorkstationWorker) {
    const ConnectionSettings s = test::StationConnection();
    const QString name = qEnvironmentVariable("TROVELA_WORKER_NAME");
    const int saves = qEnvironmentVariableIntValue("TROVELA_WORKER_SAVES");
    const bool drafts = qEnvironmentVariableIntValue("TROVELA_WORKER_DRAFTS") == 1;
    ASSERT_FALSE(s.database.isEmpty());
    TDM1 dm;
    QString error;
    ASSERT_TRUE(dm.Open(s, &error)) << S(error);
    DM1 = &dm;
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    AppClosing = "N";
    Settings().Clear();
    WarehouseEnabled = "T";
    MultiWarehouse = "N";
    TFkontrol k;
    Fkontrol = &k;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; saves <= 0 || i < saves; ++i) {
        int number = 0;
        if (drafts) {
            ASSERT_TRUE(WriteDraftLines(QString("D.%1.%2").arg(name).arg(i))) << S(LastExecError);
        }
        ASSERT_TRUE(SaveOneSale(k, QString("%1.%2").arg(name).arg(i), &number)) << S(LastExecError);
        std::printf("saved %d\n", number);
        std::fflush(stdout);
    }
    Fkontrol = nullptr;
    DM1 = nullptr;
}

// ---- the checks -------------------------------------------------------------------------------

class Workstations : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "spec", "towary", "defs"});
        ASSERT_EQ(InsertRow("towary", {{"ID", "T.A"},
                                       {"Kod", "A"},
                                       {"Mag", "1"},
                                       {"Nazw", "Towar A"},
                                       {"TU", "T"},
                                       {"BO", kOpeningStock},
                                       {"PZ", 0.0},
                                       {"RO", 0.0},
                                       {"STAN", kOpeningStock},
                                       {"Akt", "N"},
                                       {"Anul", "N"},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }

    std::unique_ptr<QProcess> Start(const QString& name, int saves, bool drafts = false) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = test::StationEnvironment(db_->Settings());
        env.insert("TROVELA_WORKER_NAME", name);
        env.insert("TROVELA_WORKER_SAVES", QString::number(saves));
        env.insert("TROVELA_WORKER_DRAFTS", drafts ? "1" : "0");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests",
                  "--gtest_filter=CrashSafety.DISABLED_WorkstationWorker"});
        return p;
    }

    qint64 Count(const QString& sql, const QVariantList& params = {}) {
        const QVariant v = QueryValue(sql, params);
        EXPECT_TRUE(v.isValid()) << S(sql) << ": " << S(LastExecError);
        return v.toLongLong();
    }

    // Whatever was killed where: every saved sale has all its lines, the card's stock is the
    // opening stock less every saved line, and no number was given twice.
    void ExpectConsistent() {
        const qint64 headers = Count("SELECT COUNT(*) FROM " + Tab("faktury"));
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " f WHERE (SELECT COUNT(*) FROM " +
                        Tab("spec") + " s WHERE s.IDf = f.ID) <> 3"),
                  0)
            << "a sale without all its lines";
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " s WHERE s.Akt <> '$' AND NOT EXISTS "
                        "(SELECT 1 FROM " + Tab("faktury") + " f WHERE f.ID = s.IDf)"),
                  0)
            << "lines without their sale";
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE Akt = '$' AND il <> 0"), 0)
            << "a draft line that moved stock";
        const QVariant issued = QueryValue("SELECT SUM(il) FROM " + Tab("spec"));
        TDataSet card;
        ASSERT_TRUE(OpenQuery(card, "SELECT STAN, RO FROM " + Tab("towary") + " WHERE ID = ?", {"T.A"}));
        EXPECT_DOUBLE_EQ(card.Float("RO"), issued.toDouble());
        EXPECT_DOUBLE_EQ(card.Float("STAN"), kOpeningStock - issued.toDouble());
        EXPECT_DOUBLE_EQ(issued.toDouble(), 6.0 * headers);
        EXPECT_EQ(Count("SELECT COUNT(DISTINCT Nr) FROM " + Tab("faktury")), headers)
            << "a number given twice";
        EXPECT_EQ(Count("SELECT MAX(Nr) FROM " + Tab("faktury")), headers) << "a gap in the numbers";
    }
};

class KilledWorkstation : public Workstations {};
class ConcurrentWorkstations : public Workstations {};

TEST_P(KilledWorkstation, KilledAtAnyMomentOfItsSavesLeavesNothingHalfDone) {
    constexpr int kKills = 25;
    int saved = 0;
    QList<int> reported;  // every number a workstation was told was saved
    for (int kill = 0; kill < kKills; ++kill) {
        // Every other workstation writes drafts between its saves.
        auto p = Start(QString("K%1").arg(kill), 0, kill % 2 == 1);
        ASSERT_TRUE(p->waitForStarted(10000));
        QByteArray out;
        while (!out.contains("ready\n") && p->state() == QProcess::Running) {
            p->waitForReadyRead(200);
            out += p->readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("ready\n")) << out.constData() << p->readAllStandardError().constData();
        // A few saves, then killed somewhere inside one.
        QThread::msleep(QRandomGenerator::global()->bounded(20, 250));
        ASSERT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().constData();
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished(10000);
        out += p->readAllStandardOutput();
        saved += int(out.count("saved "));
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("saved ")) reported << line.mid(6).trimmed().toInt();
    }
    EXPECT_GT(saved, kKills) << "the workstations saved too little to be killed inside a save";
    ExpectConsistent();
    // Nothing a workstation answered as saved is lost, drafts written after it or not.
    for (int nr : reported)
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE Nr = ?", {nr}), 1)
            << "saved number " << nr << " lost";
    EXPECT_EQ(S(QueryValue("PRAGMA integrity_check").toString()), "ok");
    // A workstation started afterwards numbers on from the last saved sale.
    const qint64 before = Count("SELECT COUNT(*) FROM " + Tab("faktury"));
    auto p = Start("after", 2);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().constData();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury")), before + 2);
    ExpectConsistent();
}

TEST_P(ConcurrentWorkstations, FourNumberingOneRegisterAtOnceNeverShareANumber) {
    constexpr int kSaves = 30;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < 4; ++i) stations.push_back(Start(QString("S%1").arg(i), kSaves));
    QSet<int> numbers;
    for (auto& p : stations) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QByteArray out = p->readAllStandardOutput();
        ASSERT_EQ(p->exitCode(), 0) << out.constData() << p->readAllStandardError().constData();
        int mine = 0;
        for (const QByteArray& line : out.split('\n')) {
            if (!line.startsWith("saved ")) continue;
            const int n = line.mid(6).trimmed().toInt();
            EXPECT_FALSE(numbers.contains(n)) << "number " << n << " given twice";
            numbers.insert(n);
            ++mine;
        }
        EXPECT_EQ(mine, kSaves);
    }
    EXPECT_EQ(numbers.size(), 4 * kSaves);
    ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Engines, KilledWorkstation, ::testing::Values(Engine::SQLite),
                         test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentWorkstations,
                         ::testing::Values(Engine::SQLite, Engine::MySql), test::EngineNamer());

}  // namespace
}  // namespace trovela
