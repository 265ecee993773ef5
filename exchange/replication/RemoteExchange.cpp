/*
 * Opens a numbered session on the central server and runs the table passes of an exchange between
 * it and the local database. OpenCentralSession checks the account, takes the session number and
 * brings the central schema up to date. RunReplication works on a ReplicaRun that already carries
 * the connection: it settles pushes left in flight, then walks the area lists, pull before push,
 * handing each table to PullReplica or PushReplica. The control functions at the end stand apart
 * from a run and change only local marks, which the next exchange acts on.
 */
#include "exchange/replication/RemoteExchange.h"

#include <QDate>
#include <QSqlQuery>

#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "exchange/replication/CentralSchema.h"
#include "exchange/replication/RunLease.h"

namespace trovela {

// The outcome starts as Failed and becomes Connected only at the very end, so an early return in
// between needs to set just the error text.
CentralSession OpenCentralSession(CentralConnection& c, const CentralTarget& target,
                                  const QString& userAlias) {
    CentralSession s;
    if (!c.Open(target)) {
        // 1045: the server refused the account's login or password.
        s.outcome = c.LastErrorNumber == 1045 ? CentralLogin::Refused : CentralLogin::Failed;
        s.error = c.LastError;
        return s;
    }
    QSqlQuery q;
    if (!c.Select(q, "SELECT wersbaza FROM firmy WHERE Alias = ?", {target.user})) {
        s.error = c.LastError;
        // 1146 is the server's "no such table": a database without firmy holds no account, which
        // is told apart from a query that failed.
        s.outcome = c.LastErrorNumber == 1146 ? CentralLogin::NoAccount : CentralLogin::Failed;
        return s;
    }
    if (!q.next()) {
        s.outcome = CentralLogin::NoAccount;
        return s;
    }
    s.schemaVersion = q.value(0).toInt();
    q.finish();
    // The session number under the firm's lock: two installations never take the same one.
    if (!c.Begin()) {
        s.error = c.LastError;
        return s;
    }
    QSqlQuery last;
    // The row lock lasts until the commit, so a second installation waits here and then reads a
    // maximum that includes this session.
    bool ok = c.Select(last, "SELECT Alias FROM firmy WHERE Alias = ? FOR UPDATE", {target.user});
    if (ok) last.finish();
    // The number must exceed both columns: with MAX(id) 40 and MAX(wers) 57 the session is 58. An
    // empty table gives two NULLs, which read as 0, so the first session is 1.
    ok = ok && c.Select(last, "SELECT MAX(id), MAX(wers) FROM logfirmy");
    if (ok && last.next())
        s.session = std::max(last.value(0).toLongLong(), last.value(1).toLongLong()) + 1;
    if (ok) last.finish();
    ok = ok && c.Exec("INSERT INTO logfirmy (data, firma, uz, akt, anul, wers) "
                      "VALUES (?, ?, ?, 'N', 'N', ?)",
                      {QDate::currentDate().toString("yyyyMMdd"), target.user, userAlias, s.session});
    ok = ok && c.Commit();
    if (!ok) {
        s.error = c.LastError;
        c.Rollback();
        return s;
    }
    QString error;
    // The session row is already committed, so a failed upgrade uses its number up. Failure shows
    // in the error text, not in the version returned.
    UpgradeCentralSchema(c, s.schemaVersion, target.user, &error);
    if (!error.isEmpty()) {
        s.error = error;
        return s;
    }
    s.outcome = CentralLogin::Connected;
    return s;
}

QList<ReplicaArea> ReplicaPullAreas(bool documents) {
    QList<ReplicaArea> a{{"", {{"Definicje", "defs"},
                               {"Kartoteka towarów", "towary"},
                               {"Kartoteka kontrahentów", "klienci"},
                               {"BOK", "bok"}}},
                         {"Zamówienia", {{"Zamówienia", "zams"}, {"Pozycje zamówień", "zamsy"}}}};
    if (documents)
        a << ReplicaArea{"Dokumenty", {{"Dokumenty", "dok"}}}
          << ReplicaArea{"Zakupy", {{"Zakupy", "zakupy"}}}
          << ReplicaArea{"Faktury", {{"Faktury", "faktury"}, {"Specyfikacje", "spec"}}}
          << ReplicaArea{"Wizyty", {{"Wizyty", "wizyty"}, {"Ewidencja", "ewid"}, {"Plany", "plmc"}}};
    return a;
}

// Orders are sent only with the exchange of documents, while ReplicaPullAreas reads them in every
// pull.
QList<ReplicaArea> ReplicaPushAreas(bool documents) {
    QList<ReplicaArea> a{{"", {{"Definicje", "defs"},
                               {"Kartoteka towarów", "towary"},
                               {"Kartoteka kontrahentów", "klienci"},
                               {"BOK", "bok"}}}};
    if (documents)
        a << ReplicaArea{"Dokumenty", {{"Dokumenty", "dok"}}}
          << ReplicaArea{"Zakupy", {{"Zakupy", "zakupy"}}}
          << ReplicaArea{"Faktury", {{"Faktury", "faktury"}, {"Specyfikacje", "spec"}}}
          << ReplicaArea{"Zamówienia", {{"Zamówienia", "zams"}, {"Pozycje zamówień", "zamsy"}}}
          << ReplicaArea{"Wizyty", {{"Wizyty", "wizyty"}, {"Ewidencja", "ewid"}, {"Plany", "plmc"}}};
    return a;
}

ReplicaRunEnd RunReplication(ReplicaRun& run, bool pull, bool push, bool documents,
                             const ReplicaStatusSink& status, QString* error) {
    error->clear();
    // One replication at a time of this firm database: another workstation's run would settle
    // the rows this one has in flight as sent (and the other way round).
    ExchangeRunLease lease("replikacja", 0);
    if (!lease.Take(error)) {
        status.addRow("Połączenie", "Wymiana w toku na innym stanowisku");
        return ReplicaRunEnd::Stopped;
    }
    const std::function<bool()> outerKeepGoing = run.keepGoing;
    // The passes ask keepGoing after each row they count, which renews the lease during long
    // tables.
    run.keepGoing = [&lease, outerKeepGoing] {
        lease.Renew();
        return outerKeepGoing ? outerKeepGoing() : true;
    };
    // The wrapper refers to the local lease, so it must not outlive this function. Being declared
    // after the lease, this guard is destroyed first and puts the caller's function back on every
    // return.
    struct RestoreKeepGoing {
        ReplicaRun& run;
        std::function<bool()> keep;
        ~RestoreKeepGoing() { run.keepGoing = keep; }
    } restore{run, outerKeepGoing};
    // Has to come before any push: a new pass stores its own receipt number over the old one and
    // takes in the rows still at 'P', so the earlier push could no longer be settled.
    if (!FinishInterruptedPushes(run, error)) {
        status.addRow("Połączenie", "Błąd połączenia");
        return ReplicaRunEnd::Stopped;
    }
    auto half = [&](const QList<ReplicaArea>& areas, bool pulling) -> ReplicaRunEnd {
        for (const ReplicaArea& area : areas) {
            for (const ReplicaPassStep& p : area.passes) {
                status.addRow(p.stage, pulling ? "wczytuję..." : "wysyłam...");
                run.progress = status.setNotes;
                const ReplicaPassResult r =
                    pulling ? PullReplica(p.table, run) : PushReplica(p.table, run);
                // Tested before ok, because a cancelled pass also has ok false and would otherwise
                // be reported as a failure.
                if (r.cancelled) {
                    status.setStatus("Przerwano");
                    return ReplicaRunEnd::Cancelled;
                }
                if (!r.ok) {
                    if (area.name.isEmpty()) {
                        status.setStatus("Błąd połączenia");
                        *error = r.error;
                        return ReplicaRunEnd::Stopped;
                    }
                    // Only this area ends: when faktury fails, spec is skipped but wizyty still
                    // runs. The run can still end as Finished with an empty error, the reason
                    // standing in the row's notes.
                    status.setNotes(r.error);
                    break;  // the rest of the area waits for the next exchange
                }
                status.setStatus(pulling ? "wczytano" : "wysłano");
                // A pull also counts rows it read but left unwritten, such as unchanged ones.
                status.setNotes(QString::number(r.count) + " pozycji");
            }
        }
        return ReplicaRunEnd::Finished;
    };
    if (pull) {
        // A stopped or cancelled pull keeps the push from starting; a failed named area does not.
        const ReplicaRunEnd e = half(ReplicaPullAreas(documents), true);
        if (e != ReplicaRunEnd::Finished) return e;
    }
    if (push) {
        const ReplicaRunEnd e = half(ReplicaPushAreas(documents), false);
        if (e != ReplicaRunEnd::Finished) return e;
    }
    status.addRow("Zakończono", "");
    return ReplicaRunEnd::Finished;
}

const QList<ReplicaControlRow>& ReplicaControlRows() {
    static const QList<ReplicaControlRow> rows = {
        {"Definicje", "RDEF", "WDEF", {"defs"}},
        {"Towary i Usługi", "RTOW", "WTOW", {"towary"}},
        {"Klienci", "RKLI", "WKLI", {"klienci"}},
        {"Zamówienia", "RZAMS", "WZAMS", {"zams", "zamsy"}},
        {"Oferty", "ROFE", "WOFE", {}},
        {"Faktury", "RFAK", "WFAK", {"faktury"}},
        {"Specyfikacje", "RFAKS", "WFAKS", {"spec"}},
        {"Płatności", "RPLAT", "WPLAT", {}},
        {"BOK Obsługa klienta", "RBOK", "WBOK", {"bok"}},
        {"Wizyty", "RWIZ", "WWIZ", {"ewid", "wizyty"}},
        {"Zakupy", "RZAK", "WZAK", {"zakupy"}},
        {"Dokumenty", "RDOK", "WDOK", {"dok"}},
    };
    return rows;
}

// An unknown code gives an empty list, just as a kind without tables does (ROFE), so callers
// cannot tell the two apart.
QStringList ReplicaControlTables(const QString& code, bool* pull) {
    *pull = code.startsWith('R');
    if (code == "RALL" || code == "WALL") {
        QStringList all;
        for (const ReplicaTable& t : ReplicaTables()) all << t.name;
        return all;
    }
    for (const ReplicaControlRow& r : ReplicaControlRows())
        if (r.pullCode == code || r.pushCode == code) return r.tables;
    return {};
}

qint64 ReplicaRowCount(const QStringList& tables) {
    qint64 n = 0;
    for (const QString& t : tables) n += QueryValue("SELECT COUNT(*) FROM " + Tab(t)).toLongLong();
    return n;
}

bool MarkReplicaTables(const QStringList& tables, bool pull) {
    Transaction tx;
    if (!tx.Started()) return false;
    for (const QString& t : tables) {
        // Rows at 'P' are left alone because SettleInFlight finds them by that mark. NULL is
        // tested separately, since NULL <> 'P' is not true in SQL. The 1 from ExecSql means
        // success, not one changed row.
        const bool ok = pull ? ClearExchangeMarks(ReplicaPullPeer, t)
                             : ExecSql("UPDATE " + Tab(t) + " SET AktR = 'T' WHERE AktR IS NULL OR "
                                       "AktR <> 'P'") == 1;
        if (!ok) return false;
    }
    return tx.Commit();
}

}  // namespace trovela
