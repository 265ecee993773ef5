#pragma once
// The pull and the push of one replicated table between the firm's database (the main
// connection) and the central server.
//
// Pull: the central rows after this installation's stored mark (Wers, key) in that order, 50 at
// a time, each applied to the local table under the table's conflict rule; the rows and the new
// mark are written in one local transaction, so a broken pull leaves nothing half-read and the
// next one starts where the last finished. A row this installation sent itself is not applied
// again; a row being edited here ("$") is never overwritten: the pull stops before it and reads it
// at a later exchange.
//
// Push: the rows with a replication change are first marked as in flight ('P' in AktR, with the
// pass's receipt number kept locally), then written to the server in one transaction that also
// stores the receipt; only then are they marked as sent. A push broken after the server's commit
// is finished from the receipt at the next exchange, one broken before it is sent again: no row is
// lost and none is sent twice. The pushed rows get a Wers above every Wers of the server's table
// (taken under the firm's lock), so no installation's mark is past them already.
#include <QString>
#include <functional>

#include "exchange/replication/ReplicaTables.h"

namespace trovela {

class CentralConnection;

// What the passes of one exchange share.
struct ReplicaRun {
    CentralConnection* central = nullptr;
    qint64 session = 0;    // the exchange session number
    QString account;       // the firm's account (its row in the central firmy)
    QString installation;  // this installation's name on the server (ReplicaInstallationId)
    int userLevel = 0;
    QString userRecordId, userAlias;
    std::function<void(const QString&)> progress;  // the status row's "Uwagi"
    std::function<void(const QString&)> problem;   // a row of the problems list
    std::function<void(const QString&)> notice;    // a notice "UWAGA"
    std::function<bool()> keepGoing;                // after each row; false cancels the pass
};

struct ReplicaPassResult {
    qint64 count = 0;
    bool ok = true;
    bool cancelled = false;
    QString error;
};

ReplicaPassResult PullReplicaTable(const ReplicaTable& table, ReplicaRun& run);
ReplicaPassResult PushReplicaTable(const ReplicaTable& table, ReplicaRun& run);

// Finishes the pushes that an earlier exchange left in flight, from their receipts on the server.
bool FinishInterruptedPushes(ReplicaRun& run, QString* error);

// The name of this installation (the firm's database) on the central server: made once and kept
// in the firm's exchange marks. "" on a database error.
QString ReplicaInstallationId();

// The peer names of the stored marks: the pull marks of the central server and the receipts of
// the pushes in flight.
inline const QString ReplicaPullPeer = "R";
inline const QString ReplicaPushPeer = "RP";

// Pull and push one table by its base name (the Pull*/Push* routines of the run).
ReplicaPassResult PullReplica(const QString& table, ReplicaRun& run);
ReplicaPassResult PushReplica(const QString& table, ReplicaRun& run);

}  // namespace trovela
