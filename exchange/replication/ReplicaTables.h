#pragma once
// The firm's tables that replicate with the central server: for each its key, the columns that
// travel (by kind), the conflict rule of the pull, what a push does with a row the server refuses,
// the user filter of the pull and the texts of its status and problems rows.
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

// Which side's change survives when a row changed on both sides since the last exchange.
enum class ReplicaConflict {
    ServerWins,  // the server's version replaces the local row
    LocalWins,   // a local row with a change not yet sent is left as it is and sent by the push
};

// What the push does with a row the server refuses.
enum class ReplicaPushFailure {
    ReportAndGoOn,  // notice "UWAGA" with the error, the row stays marked, the pass goes on
    SkipSilently,   // the same without a notice
    StopPass,       // the pass ends: the rows sent before it stay sent, the rest stay marked
    ProblemsEntry,  // a row in the problems list with the table's text, the pass goes on
};

// Whose rows the pull reads.
enum class ReplicaPullFilter {
    None,
    ClientsOfLevel,  // levels 0 to 8 read everything, any other level nothing
    OwnVisits,       // levels 0 to 2 only the user's visits (IDu), 3 to 8 all, others nothing
    OwnPlans,        // levels 0 to 2 only the user's plans (UZ), 3 to 8 all, others nothing
};

struct ReplicaTable {
    QString name;  // base name, lower case: the central table, and the local one after the prefix
    QString key;   // the key column
    QStringList texts, wholes, numbers;  // the columns that travel besides the row-state ones
    ReplicaConflict conflict = ReplicaConflict::ServerWins;
    ReplicaPushFailure pushFailure = ReplicaPushFailure::StopPass;
    ReplicaPullFilter filter = ReplicaPullFilter::None;
    QString pullProblem;  // problems-list text of a row the pull cannot store ("" none)
    QString pushProblem;  // problems-list text of a row the server refuses (ProblemsEntry)
    // Every travelling column, texts first.
    QStringList Columns() const { return texts + wholes + numbers; }
};

// The replicated tables in the order of the exchange run.
const QList<ReplicaTable>& ReplicaTables();
// The table of that base name (case-insensitive), or nullptr.
const ReplicaTable* FindReplicaTable(const QString& name);

// Settings rows (Pole of defs) that stay on their installation: a secret stored under this
// installation's own key means nothing elsewhere, so it is entered again on each installation.
const QStringList& LocalOnlySettingKeys();

// The settings row's memo (Nazw4) as it may leave this installation: the secrets it holds (the
// shop's password and key of "PSKLEP"), stored under this installation's own key and of no use
// elsewhere, are emptied. Other settings come back unchanged.
QString SettingMemoForPeer(const QString& pole, const QString& memo);
// The memo received from a peer as this installation keeps it: its own secrets (from own, the
// memo of its row as it stands) in place of whatever the peer sent, so that an exchange never
// replaces a password here with one that cannot be read here.
QString SettingMemoReceived(const QString& pole, const QString& received, const QString& own);

}  // namespace trovela
