#pragma once
// Workstations in test processes of their own, acting at one moment on the shared database: the
// test starts them (RunStations), each one runs a disabled test of the same program that opens a
// StationSession, prepares what its user has on the screen, waits for the agreed moment and acts,
// then reports (ReportStation). A server database and an SQLite file can be shared so; an embedded
// Firebird file belongs to one process.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class QProcess;

#include "core/Db.h"
#include "core/Kontrol.h"

namespace trovela::test {

// The station's own session in the child process: its connection to the shared database, the firm
// "firma", a fresh session of the program's services (Fkontrol set). Fails the running test when
// the database cannot be opened: check HasFatalFailure() after it.
class StationSession {
  public:
    StationSession();
    ~StationSession();
    StationSession(const StationSession&) = delete;
    StationSession& operator=(const StationSession&) = delete;
    TFkontrol& Kontrol() { return kontrol_; }
    // A value the starting test gave this station (an entry of RunStations' values).
    static QString Value(const QString& name);
    // Waits for the moment every station acts at.
    void WaitForStart() const;

  private:
    TDM1 dm_;
    TFkontrol kontrol_;
    qint64 start_ = 0;
};

// Prints the station's outcome for the starting test ("[ station ] " and the text) and, when it was
// refused, ends the process with exit code 3.
void ReportStation(bool ok, const QString& text);

struct StationOutcome {
    int exitCode = -1;  // 0 done, 3 refused; anything else a station that broke
    QByteArray output;
    bool Refused() const { return exitCode == 3; }
};
// Runs one station per entry of values: this test program again, running only `test` (such as
// "PurchaseStations.DISABLED_Station"), with the shared database's settings and the entry's values,
// every one to act at one moment three seconds on; waits for all of them (two minutes at the most)
// and fails the running test for a station that did not finish, or broke.
QList<StationOutcome> RunStations(const ConnectionSettings& db, const QString& test,
                                  const QList<QMap<QString, QString>>& values);
// The same for stations of several kinds: each runs its own test with its own values.
struct StationRun {
    QString test;
    QMap<QString, QString> values;
};
QList<StationOutcome> RunStations(const ConnectionSettings& db, const QList<StationRun>& runs);

// Stations started and still at work, for a test that does something of its own meanwhile: Wait()
// waits for them as RunStations does.
class StartedStations {
  public:
    StartedStations();
    StartedStations(StartedStations&&) noexcept;
    ~StartedStations();
    QList<StationOutcome> Wait();

  private:
    friend StartedStations StartStations(const ConnectionSettings& db, const QList<StationRun>& runs);
    std::vector<std::unique_ptr<QProcess>> processes_;
};
StartedStations StartStations(const ConnectionSettings& db, const QList<StationRun>& runs);

}  // namespace trovela::test
