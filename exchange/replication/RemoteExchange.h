#pragma once
// One exchange with the central server: the connection with the account's check, the numbered
// session, the central schema brought up to date, and the run of the pull and push passes in the
// fixed order of the areas; and the control marks that make a whole kind of data be read or sent
// again at the next exchange.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "exchange/replication/CentralConnection.h"
#include "exchange/replication/ReplicaPass.h"

namespace trovela {

enum class CentralLogin { Connected, NoAccount, Refused, Failed };

struct CentralSession {
    CentralLogin outcome = CentralLogin::Failed;
    int schemaVersion = 0;  // the account's version as read at the connection
    qint64 session = 0;     // the exchange session number
    QString error;
};

// Connects with the account's own server login, checks its firmy row, takes the next session
// number under the firm's lock and writes the session row, then upgrades the central schema.
CentralSession OpenCentralSession(CentralConnection& central, const CentralTarget& target,
                                  const QString& userAlias);

// One pass of a run: its status row's name and its table.
struct ReplicaPassStep {
    QString stage;
    QString table;
};
struct ReplicaArea {
    QString name;                  // "" for the card-file passes, which are not guarded
    QList<ReplicaPassStep> passes;
};

// The areas of a run, in order: the pull half when pulling, then the push half when pushing; the
// document and contact areas only with the exchange of documents (CBwd).
QList<ReplicaArea> ReplicaPullAreas(bool documents);
QList<ReplicaArea> ReplicaPushAreas(bool documents);

// The status list as the run fills it.
struct ReplicaStatusSink {
    std::function<void(const QString& stage, const QString& status)> addRow;
    std::function<void(const QString& status)> setStatus;  // of the last row
    std::function<void(const QString& notes)> setNotes;    // of the last row
};

enum class ReplicaRunEnd { Finished, Stopped, Cancelled };

// Runs the passes: a failing card-file pass stops the run (its row "Błąd połączenia", the
// notice), a failing area pass ends its area; a cancelled pass stops the run. Adds the row
// "Zakończono" at the end of a finished run.
ReplicaRunEnd RunReplication(ReplicaRun& run, bool pull, bool push, bool documents,
                             const ReplicaStatusSink& status, QString* error);

// The control marks. Each kind of data of the control grid names its tables.
struct ReplicaControlRow {
    QString name, pullCode, pushCode;
    QStringList tables;  // empty: the kind is not carried by the replication
};
const QList<ReplicaControlRow>& ReplicaControlRows();
// The tables of a link code ("RDEF", "WZAMS", "RALL", "WALL"...), and whether it re-reads.
QStringList ReplicaControlTables(const QString& code, bool* pull);
// The number of local rows of the tables (the question tells it).
qint64 ReplicaRowCount(const QStringList& tables);
// Read again: forgets the stored pull marks of the tables. Send again: marks every row of the
// tables (cancelled rows too) as changed for the replication. One transaction.
bool MarkReplicaTables(const QStringList& tables, bool pull);

}  // namespace trovela
