/*
 * Runs stations as child processes of the same test binary. The parent hands each child its values
 * and one common start time through environment variables. The child's StationSession reads them
 * back, opens the database and points the program's globals at its own members. WaitForStart then
 * holds it until the common time, and its exit code and printed text travel back through Wait as a
 * StationOutcome.
 */
#include "core/tests/Stations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/TestDb.h"

namespace trovela::test {

namespace {

const char* const kStartVariable = "TROVELA_WORKER_START";
QString ValueVariable(const QString& name) { return "TROVELA_STATION_" + name; }

}  // namespace

StationSession::StationSession() {
    const ConnectionSettings c = StationConnection();
    // An unset variable converts to 0, a time long past, so WaitForStart then returns at once.
    start_ = qEnvironmentVariable(kStartVariable).toLongLong();
    if (c.database.isEmpty()) {
        ADD_FAILURE() << "no shared database handed to the station";
        return;
    }
    QString error;
    if (!dm_.Open(c, &error)) {
        ADD_FAILURE() << error.toStdString();
        return;
    }
    DM1 = &dm_;
    if (!SetSessionFirmPrefix("firma")) {
        ADD_FAILURE() << "the firm of the shared database cannot be chosen";
        return;
    }
    AppClosing = "N";
    ResetKontrolSession();
    Fkontrol = &kontrol_;
}

StationSession::~StationSession() {
    // Cleared only while they still point at this session's members, so a pointer set elsewhere
    // since stays as it is.
    if (Fkontrol == &kontrol_) Fkontrol = nullptr;
    if (DM1 == &dm_) DM1 = nullptr;
}

QString StationSession::Value(const QString& name) { return qEnvironmentVariable(ValueVariable(name).toUtf8()); }

void StationSession::WaitForStart() const {
    while (QDateTime::currentMSecsSinceEpoch() < start_) QThread::msleep(1);
}

void ReportStation(bool ok, const QString& text) {
    std::cout << "[ station ] " << text.toStdString() << std::endl;
    // std::exit does not unwind the stack, so a StationSession local to the test is not destroyed
    // on a refusal.
    if (!ok) std::exit(3);
}

QList<StationOutcome> RunStations(const ConnectionSettings& db, const QString& test,
                                  const QList<QMap<QString, QString>>& values) {
    QList<StationRun> runs;
    for (const QMap<QString, QString>& entry : values) runs << StationRun{test, entry};
    return RunStations(db, runs);
}

QList<StationOutcome> RunStations(const ConnectionSettings& db, const QList<StationRun>& runs) {
    return StartStations(db, runs).Wait();
}

StartedStations::StartedStations() = default;
// Defaulted here, where QProcess is a complete type; the header only declares it, and the
// unique_ptr needs its destructor.
StartedStations::StartedStations(StartedStations&&) noexcept = default;
StartedStations::~StartedStations() {
    for (auto& p : processes_)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
}

StartedStations StartStations(const ConnectionSettings& db, const QList<StationRun>& runs) {
    // Taken once before the loop so that all share it. With a start of 13000, a station ready at
    // 12500 sleeps about 500 ms; one ready at 13400 acts at once, late.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 3000;
    StartedStations started;
    for (const StationRun& run : runs) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = StationEnvironment(db);
        env.insert(kStartVariable, QString::number(start));
        for (auto it = run.values.cbegin(); it != run.values.cend(); ++it)
            env.insert(ValueVariable(it.key()), it.value());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=" + run.test});
        started.processes_.push_back(std::move(p));
    }
    return started;
}

QList<StationOutcome> StartedStations::Wait() {
    QList<StationOutcome> outcomes;
    for (auto& p : processes_) {
        StationOutcome o;
        const bool finished = p->waitForFinished(120000);
        o.output = p->readAll();
        // A timeout or a crash gives -1, since exitCode() means something only after a normal
        // exit.
        o.exitCode = finished && p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        EXPECT_TRUE(o.exitCode == 0 || o.exitCode == 3) << o.output.right(2000).constData();
        outcomes << o;
    }
    return outcomes;
}

}  // namespace trovela::test
