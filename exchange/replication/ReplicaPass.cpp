#include "exchange/replication/ReplicaPass.h"

#include <QDateTime>
#include <QHash>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "exchange/replication/CentralConnection.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

constexpr int kBatch = 50;       // central rows per pull statement
constexpr int kPushChunk = 200;  // local rows read at a time by the push
constexpr int kPushRows = 50;    // rows per central write

enum class Kind { Text, Whole, Number };

struct Column {
    QString name;
    Kind kind;
};

// The columns of the table that both sides have.
QList<Column> TravellingColumns(const ReplicaTable& t, const QSqlRecord& central) {
    const TableDef* local = FindTable(t.name);
    QList<Column> out;
    auto add = [&](const QStringList& names, Kind k) {
        for (const QString& c : names) {
            if (local && !local->Column(c)) continue;
            if (!central.isEmpty() && central.indexOf(c) < 0) continue;
            out.append({c, k});
        }
    };
    add(t.texts, Kind::Text);
    add(t.wholes, Kind::Whole);
    add(t.numbers, Kind::Number);
    return out;
}

// A text as it travels: a Null (or a null string, which the drivers bind as NULL) is the empty
// text, so that no row arrives with Null where the program compares texts (Anul <> 'T' is not
// true of a Null, and such a row would drop out of every list).
QString TextValue(const QVariant& v) {
    const QString s = v.isNull() ? QString() : v.toString();
    return s.isNull() ? QStringLiteral("") : s;
}

QVariant Convert(const QVariant& v, Kind k) {
    switch (k) {
        case Kind::Text: return TextValue(v);
        case Kind::Whole: return qint64(std::llround(VariantToFloat(v)));
        case Kind::Number: return VariantToFloat(v);
    }
    return v;
}

bool SameValue(const QVariant& a, const QVariant& b, Kind k) {
    switch (k) {
        case Kind::Text: return Convert(a, k).toString() == Convert(b, k).toString();
        case Kind::Whole: return Convert(a, k).toLongLong() == Convert(b, k).toLongLong();
        case Kind::Number: {
            const double x = VariantToFloat(a), y = VariantToFloat(b);
            return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
        }
    }
    return false;
}

QString Quoted(const QString& name) { return '`' + name + '`'; }

// A key bound for a comparison: a null text would bind NULL, which compares with nothing.
QVariant KeyValue(const QString& key) { return key.isNull() ? QVariant(QString("")) : QVariant(key); }

// The central table's columns (no rows).
bool CentralShape(CentralConnection& c, const QString& table, QSqlRecord* rec) {
    QSqlQuery q;
    if (!c.Select(q, "SELECT * FROM " + table + " LIMIT 0")) return false;
    *rec = q.record();
    return true;
}

QString ExcludedSettings(const ReplicaTable& t, QVariantList* params) {
    if (t.name != "defs" || LocalOnlySettingKeys().isEmpty()) return {};
    QStringList marks;
    for (const QString& k : LocalOnlySettingKeys()) {
        marks << "?";
        *params << k;
    }
    return " AND (Pole IS NULL OR Pole NOT IN (" + marks.join(", ") + "))";
}

// The user filter of the pull: the condition and its values; false when the user reads nothing.
bool PullFilter(const ReplicaTable& t, const ReplicaRun& run, QString* cond, QVariant* value) {
    const int level = run.userLevel;
    switch (t.filter) {
        case ReplicaPullFilter::None: return true;
        case ReplicaPullFilter::ClientsOfLevel: return level >= 0 && level <= 8;
        case ReplicaPullFilter::OwnVisits:
        case ReplicaPullFilter::OwnPlans:
            if (level < 0 || level > 8) return false;
            if (level <= 2) {
                *cond = t.filter == ReplicaPullFilter::OwnVisits ? "IDu = ?" : "UZ = ?";
                *value = t.filter == ReplicaPullFilter::OwnVisits ? run.userRecordId : run.userAlias;
            }
            return true;
    }
    return true;
}

struct LocalRow {
    QHash<QString, QVariant> values;  // by lower-case column name
    QString akt, aktR;
    qint64 wers = 0;
};

ReplicaPassResult Failed(ReplicaPassResult r, const QString& error) {
    r.ok = false;
    r.error = error;
    return r;
}

}  // namespace

QString ReplicaInstallationId() {
    ExchangeMark mark;
    if (!ReadExchangeMark(ReplicaPullPeer, "#instalacja", &mark)) return {};
    if (!mark.key.isEmpty()) return mark.key;
    mark.key = NewRecordId("INST");
    if (!WriteExchangeMark(ReplicaPullPeer, "#instalacja", mark)) return {};
    return mark.key;
}

ReplicaPassResult PullReplicaTable(const ReplicaTable& t, ReplicaRun& run) {
    ReplicaPassResult r;
    CentralConnection& c = *run.central;
    QString filter;
    QVariant filterValue;
    if (!PullFilter(t, run, &filter, &filterValue)) return r;
    QSqlRecord shape;
    if (!CentralShape(c, t.name, &shape)) return Failed(r, c.LastError);
    const QList<Column> cols = TravellingColumns(t, shape);
    const bool hasInst = shape.indexOf("Inst") >= 0;

    ExchangeMark mark;
    if (!ReadExchangeMark(ReplicaPullPeer, t.name, &mark)) return Failed(r, LastExecError);
    const ExchangeMark stored = mark;
    Transaction tx;
    if (!tx.Started()) return Failed(r, LastExecError);

    const QString where = filter.isEmpty() ? QString() : filter + " AND ";
    const QString batchSql = "SELECT * FROM ((SELECT * FROM " + t.name + " WHERE " + where +
                             "Wers = ? AND " + t.key + " > ? ORDER BY " + t.key + " LIMIT 50) "
                             "UNION ALL (SELECT * FROM " + t.name + " WHERE " + where +
                             "Wers > ? AND " + t.key + " > '' ORDER BY Wers, " + t.key +
                             " LIMIT 50)) b ORDER BY Wers, " + t.key + " LIMIT 50";
    QStringList localCols{t.key, "Akt", "AktR", "Wers", "Anul"};
    for (const Column& col : cols) localCols << col.name;
    if (t.name == "defs" && !localCols.contains("Pole")) localCols << "Pole";
    const QString me = run.installation;
    bool stopped = false;
    QString stopProblem;

    while (!stopped) {
        QVariantList params;
        if (!filter.isEmpty()) params << filterValue;
        params << mark.wers << KeyValue(mark.key);
        if (!filter.isEmpty()) params << filterValue;
        params << mark.wers;
        QSqlQuery q;
        if (!c.Select(q, batchSql, params)) return Failed(r, c.LastError);
        // The rows' values by position: every row of a statement has the first one's columns
        // (a record of its own for each row would name and type every column again).
        QSqlRecord first;
        QList<QVariantList> batch;
        while (q.next()) {
            if (batch.isEmpty()) first = q.record();
            QVariantList row;
            row.reserve(first.count());
            for (int i = 0; i < first.count(); ++i) row << q.value(i);
            batch << row;
        }
        q.finish();
        if (batch.isEmpty()) break;
        const int keyAt = first.indexOf(t.key), wersAt = first.indexOf("Wers"),
                  anulAt = first.indexOf("Anul"), instAt = first.indexOf("Inst"),
                  poleAt = first.indexOf("Pole");
        QList<int> colAt;
        for (const Column& col : cols) colAt << first.indexOf(col.name);

        // The local rows of the batch's keys, in one statement.
        QHash<QString, LocalRow> local;
        {
            QStringList marks;
            QVariantList keys;
            for (const QVariantList& rec : batch) {
                marks << "?";
                keys << rec.value(keyAt).toString();
            }
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT " + localCols.join(", ") + " FROM " + Tab(t.name) + " WHERE " +
                                   t.key + " IN (" + marks.join(", ") + ")",
                           keys))
                return Failed(r, LastExecError);
            for (; !ds.Eof(); ds.Next()) {
                LocalRow lr;
                for (int i = 0; i < localCols.size(); ++i)
                    lr.values.insert(localCols.at(i).toLower(), ds.Field(i));
                lr.akt = ds.Str("Akt");
                lr.aktR = ds.Str("AktR");
                lr.wers = ds.Int("Wers");
                local.insert(ds.Str(t.key), lr);
            }
        }

        for (const QVariantList& rec : batch) {
            const QString key = rec.value(keyAt).toString();
            const auto found = local.constFind(key);
            const bool exists = found != local.constEnd();
            const QString pole = poleAt < 0 ? QString() : rec.value(poleAt).toString();
            bool write = true;
            if (t.name == "defs" && LocalOnlySettingKeys().contains(pole)) write = false;
            else if (exists && hasInst && !me.isEmpty() && rec.value(instAt).toString() == me)
                write = false;  // this installation's own row coming back
            else if (exists && found->akt == "$") {
                stopped = true;
                stopProblem = "Pozycja w edycji, wczytana zostanie przy następnej wymianie: " +
                              t.name + " " + key;
                break;
            } else if (exists && t.conflict == ReplicaConflict::LocalWins &&
                       (found->akt == "T" || found->aktR == "T" || found->aktR == "P"))
                write = false;
            Row values;
            if (write) {
                bool same = exists && found->akt == "N" && found->aktR == "N";
                for (int i = 0; i < cols.size(); ++i) {
                    const Column& col = cols.at(i);
                    QVariant v = Convert(rec.value(colAt.at(i)), col.kind);
                    if (t.name == "defs" && col.name.compare("Nazw4", Qt::CaseInsensitive) == 0)
                        v = SettingMemoReceived(
                            pole, v.toString(),
                            exists ? TextValue(found->values.value("nazw4")) : QString());
                    values.append({col.name, v});
                    if (same && !SameValue(found->values.value(col.name.toLower()), v, col.kind))
                        same = false;
                }
                const QString anul = TextValue(rec.value(anulAt));
                if (same && exists && found->values.value("anul", "").toString() == anul)
                    write = false;
                values.append({"Anul", anul});
            }
            if (write) {
                values.append(MarksOfReceivedRow(ExchangeKind::Replication));
                // A value the local column cannot hold stops the pass before the row (checked
                // here, so that the rows before it stay written).
                const QString tooLong = RowValuesProblem(t.name, values);
                bool ok = tooLong.isEmpty();
                if (!ok) LastExecError = tooLong;
                else if (exists) {
                    if (found->wers == 0) values.append({"Wers", 1});
                    ok = UpdateRows(t.name, values, t.key + " = ?", {key}) == 1;
                } else {
                    values.prepend({t.key, key});
                    values.append({"Wers", 1});
                    ok = InsertRow(t.name, values) == 1;
                }
                if (!ok) {
                    stopped = true;
                    stopProblem = t.pullProblem.isEmpty() ? QString() : t.pullProblem + LastExecError;
                    if (t.pullProblem.isEmpty()) r.error = LastExecError;
                    break;
                }
            }
            ++r.count;
            mark = {rec.value(wersAt).toLongLong(), key};
            if (run.progress) run.progress(FormatGrouped0(r.count));
            if (run.keepGoing && !run.keepGoing()) {
                tx.Rollback();
                r.cancelled = true;
                r.ok = false;
                r.error = "Przerwano";
                return r;
            }
        }
        if (batch.size() < kBatch) break;
    }
    // A pull that read nothing writes nothing: its commit would wait for the disk for no change.
    if ((mark != stored && !WriteExchangeMark(ReplicaPullPeer, t.name, mark)) || !tx.Commit())
        return Failed(ReplicaPassResult{0}, LastExecError);
    if (!stopProblem.isEmpty() && run.problem) run.problem(stopProblem);
    if (!r.error.isEmpty()) r.ok = false;
    if (t.name == "defs" && r.count > 0 && dane) dane->LoadSettings();
    return r;
}

namespace {

// The table read down the index of its replication mark and key, named on SQLite, whose
// statistics take a mark that few rows bear for one that most do.
QString ByMark(const ReplicaTable& t) { return Tab(t.name) + IndexedBy(t.name, {"AktR", t.key}); }

// Marks the in-flight rows of the table as sent ('N', Wers from 0 to 1) or as still to send.
bool SettleInFlight(const ReplicaTable& t, bool sent) {
    if (sent)
        return ExecSql("UPDATE " + ByMark(t) +
                       " SET AktR = 'N', Wers = CASE WHEN Wers IS NULL OR Wers = 0 THEN 1 ELSE Wers "
                       "END WHERE AktR = 'P'") == 1;
    return ExecSql("UPDATE " + ByMark(t) + " SET AktR = 'T' WHERE AktR = 'P'") == 1;
}

bool ReceiptExists(CentralConnection& c, const QString& token, bool* exists) {
    QSqlQuery q;
    if (!c.Select(q, "SELECT ID FROM wympotw WHERE ID = ?", {token})) return false;
    *exists = q.next();
    return true;
}

// Writes rows to the central table: one statement for all, or, when it is refused, one per row;
// answers per row the error ("" written).
QStringList WriteCentralRows(CentralConnection& c, const ReplicaTable& t, const QStringList& names,
                             const QList<QVariantList>& rows, bool stopAtFirst,
                             bool* connectionLost) {
    QStringList errors;
    if (rows.isEmpty()) return errors;
    QStringList quoted, updates;
    for (const QString& n : names) {
        quoted << Quoted(n);
        if (n.compare(t.key, Qt::CaseInsensitive) != 0)
            updates << Quoted(n) + " = VALUES(" + Quoted(n) + ")";
    }
    const QString one = "(" + QStringList(names.size(), "?").join(", ") + ")";
    auto sqlFor = [&](int n) {
        return "INSERT INTO " + t.name + " (" + quoted.join(", ") + ") VALUES " +
               QStringList(n, one).join(", ") + " ON DUPLICATE KEY UPDATE " + updates.join(", ");
    };
    QVariantList all;
    for (const QVariantList& r : rows) all << r;
    if (c.Exec(sqlFor(int(rows.size())), all)) return QStringList(rows.size(), QString());
    // A session gone, or a transaction the server took back (the rows written before it with it):
    // nothing of the pass stands, and nothing may be written outside it.
    if (CentralConnection::IsConnectionLost(c.LastErrorNumber) || !c.InTransaction()) {
        *connectionLost = true;
        return QStringList(rows.size(), c.LastError);
    }
    bool refused = false;
    for (const QVariantList& r : rows) {
        if (*connectionLost || refused) {
            errors << c.LastError;
            continue;
        }
        if (c.Exec(sqlFor(1), r)) {
            errors << QString();
        } else {
            errors << c.LastError;
            if (CentralConnection::IsConnectionLost(c.LastErrorNumber) || !c.InTransaction())
                *connectionLost = true;
            refused = stopAtFirst;
        }
    }
    return errors;
}

}  // namespace

bool FinishInterruptedPushes(ReplicaRun& run, QString* error) {
    for (const ReplicaTable& t : ReplicaTables()) {
        ExchangeMark pending;
        if (!ReadExchangeMark(ReplicaPushPeer, t.name, &pending)) {
            *error = LastExecError;
            return false;
        }
        if (pending.key.isEmpty()) continue;
        bool sent = false;
        if (!ReceiptExists(*run.central, pending.key, &sent)) {
            *error = run.central->LastError;
            return false;
        }
        Transaction tx;
        if (!tx.Started() || !SettleInFlight(t, sent) ||
            !ClearExchangeMarks(ReplicaPushPeer, t.name) || !tx.Commit()) {
            *error = LastExecError;
            return false;
        }
    }
    // No push of this installation is in flight now: its receipts are of no further use.
    if (!run.installation.isEmpty())
        run.central->Exec("DELETE FROM wympotw WHERE ID LIKE ?", {run.installation + ".%"});
    return true;
}

ReplicaPassResult PushReplicaTable(const ReplicaTable& t, ReplicaRun& run) {
    // The notices of refused rows are shown when the pass has ended: a notice waits for the user,
    // and the pass holds the firm's lock on the server, which every other installation's exchange
    // waits for meanwhile.
    struct DeferredNotices {
        ReplicaRun& run;
        QStringList texts;
        ~DeferredNotices() {
            if (run.notice)
                for (const QString& text : texts) run.notice(text);
        }
    } notices{run, {}};
    ReplicaPassResult r;
    CentralConnection& c = *run.central;
    QSqlRecord shape;
    if (!CentralShape(c, t.name, &shape)) return Failed(r, c.LastError);
    const QList<Column> cols = TravellingColumns(t, shape);
    const bool hasInst = shape.indexOf("Inst") >= 0;

    // 1. The rows to send, marked in flight with the pass's receipt number.
    if (!SpreadChangeMarks(t.name, 0, ChangeMarkIndexedBy(t.name))) return Failed(r, LastExecError);
    // The receipt names the installation, so that it can clear what a broken run left behind.
    const QString token = run.installation + "." + NewRecordId("RP");
    qint64 total = 0;
    {
        Transaction tx;
        if (!tx.Started()) return Failed(r, LastExecError);
        QVariantList params;
        const QString excluded = ExcludedSettings(t, &params);
        // The users' marks were spread just now: a row changed since then goes at the next
        // exchange.
        if (ExecSql("UPDATE " + ByMark(t) + " SET AktR = 'P' WHERE AktR = 'T'"
                        " AND (Akt IS NULL OR Akt <> '$')" + excluded,
                    params) != 1)
            return Failed(r, LastExecError);
        total = QueryValue("SELECT COUNT(*) FROM " + ByMark(t) + " WHERE AktR = 'P'").toLongLong();
        if (total == 0) {
            tx.Commit();
            return r;
        }
        if (!WriteExchangeMark(ReplicaPushPeer, t.name, {0, token}) || !tx.Commit())
            return Failed(r, LastExecError);
    }
    auto giveBack = [&t]() {
        // Nothing reached the server: the rows wait for the next exchange.
        Transaction tx;
        if (tx.Started() && SettleInFlight(t, false) && ClearExchangeMarks(ReplicaPushPeer, t.name))
            tx.Commit();
    };

    // 2. The server's side: the firm's lock, the pass's Wers above every Wers of the table.
    if (!c.Begin()) return Failed(r, c.LastError);
    auto abandon = [&](const QString& error) {
        const QString e = error;
        c.Rollback();
        if (!CentralConnection::IsConnectionLost(c.LastErrorNumber)) giveBack();
        return Failed(r, e);
    };
    if (!c.Value("SELECT Alias FROM firmy WHERE Alias = ? FOR UPDATE", {run.account}).isValid() &&
        !c.LastError.isEmpty())
        return abandon(c.LastError);
    QSqlQuery top;
    if (!c.Select(top, "SELECT Wers, " + t.key + " FROM " + t.name + " ORDER BY Wers DESC, " + t.key +
                           " DESC LIMIT 1"))
        return abandon(c.LastError);
    ExchangeMark centralTop;
    if (top.next()) centralTop = {top.value(0).toLongLong(), top.value(1).toString()};
    top.finish();
    const qint64 passWers = std::max(run.session, centralTop.wers + 1);
    ExchangeMark pullMark;
    if (!ReadExchangeMark(ReplicaPullPeer, t.name, &pullMark)) return abandon(LastExecError);
    const bool caughtUp = pullMark == centralTop;

    QStringList names{t.key};
    for (const Column& col : cols) names << col.name;
    names << "Akt" << "Anul" << "Wers";
    if (hasInst) names << "Inst";
    QStringList localCols{t.key, "Anul"};
    for (const Column& col : cols) localCols << col.name;

    // The settings' secrets stay here (SettingMemoForPeer): where Pole and Nazw4 travel.
    int poleAt = -1, memoAt = -1;
    if (t.name == "defs")
        for (int i = 0; i < cols.size(); ++i) {
            if (cols.at(i).name.compare("Pole", Qt::CaseInsensitive) == 0) poleAt = i + 1;
            if (cols.at(i).name.compare("Nazw4", Qt::CaseInsensitive) == 0) memoAt = i + 1;
        }

    QString after;  // the last key read
    bool stop = false;
    while (!stop) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT TOP " + QString::number(kPushChunk) + " " + localCols.join(", ") +
                               " FROM " + ByMark(t) + " WHERE AktR = 'P' AND " + t.key +
                               " > ? ORDER BY " + t.key,
                       {KeyValue(after)}))
            return abandon(LastExecError);
        QList<QVariantList> rows;
        QStringList keys;
        for (; !ds.Eof(); ds.Next()) {
            QVariantList v{ds.Str(t.key)};
            for (int i = 0; i < cols.size(); ++i) v << Convert(ds.Field(i + 2), cols.at(i).kind);
            if (poleAt > 0 && memoAt > 0)
                v[memoAt] = SettingMemoForPeer(v.at(poleAt).toString(), v.at(memoAt).toString());
            v << QString("N") << TextValue(ds.Field("Anul")) << passWers;
            if (hasInst) v << run.installation;
            rows << v;
            keys << ds.Str(t.key);
        }
        // The rows after a failed read would be marked sent with the pass, never having left.
        if (ds.Failed()) return abandon(LastExecError);
        ds.Close();
        if (rows.isEmpty()) break;
        after = keys.last();
        for (int from = 0; from < rows.size() && !stop; from += kPushRows) {
            const QList<QVariantList> part = rows.mid(from, kPushRows);
            bool lost = false;
            const QStringList errors = WriteCentralRows(
                c, t, names, part, t.pushFailure == ReplicaPushFailure::StopPass, &lost);
            if (lost) return abandon(errors.isEmpty() ? c.LastError : errors.last());
            for (int i = 0; i < part.size(); ++i) {
                const QString key = keys.at(from + i);
                const QString& err = errors.at(i);
                if (!err.isEmpty()) {
                    if (t.pushFailure == ReplicaPushFailure::StopPass) {
                        if (ExecSql("UPDATE " + ByMark(t) + " SET AktR = 'T' WHERE AktR = 'P' AND " +
                                        t.key + " >= ?",
                                    {key}) != 1)
                            return abandon(LastExecError);
                        r.error = err;
                        stop = true;
                        break;
                    }
                    if (ExecSql("UPDATE " + Tab(t.name) + " SET AktR = 'T' WHERE " + t.key + " = ?",
                                {key}) != 1)
                        return abandon(LastExecError);
                    if (t.pushFailure == ReplicaPushFailure::ReportAndGoOn)
                        notices.texts << err;
                    if (t.pushFailure == ReplicaPushFailure::ProblemsEntry && run.problem)
                        run.problem(t.pushProblem + err);
                }
                ++r.count;
                if (run.progress)
                    run.progress(FormatGrouped0(double(r.count) * 100.0 / double(total)) + "%");
                if (run.keepGoing && !run.keepGoing()) {
                    c.Rollback();
                    giveBack();
                    r.cancelled = true;
                    r.ok = false;
                    r.error = "Przerwano";
                    return r;
                }
            }
        }
        if (rows.size() < kPushChunk) break;
    }

    // 3. The receipt, the server's commit, then the local marks.
    const QString lastKey =
        c.Value("SELECT MAX(" + t.key + ") FROM " + t.name + " WHERE Wers = ?", {passWers}).toString();
    if (!c.Exec("INSERT INTO wympotw (ID, Tabela, Data, Wers) VALUES (?, ?, ?, ?)",
                {token, t.name, QDateTime::currentDateTime().toString("yyyyMMddHHmmss"), passWers}))
        return abandon(c.LastError);
    if (!c.Commit()) return Failed(r, c.LastError);  // settled from the receipt next time
    {
        Transaction tx;
        if (!tx.Started() || !SettleInFlight(t, true) || !ClearExchangeMarks(ReplicaPushPeer, t.name))
            return Failed(r, LastExecError);
        // Nothing was on the server beyond this installation's mark: the rows just sent are the
        // only ones above it, so its next pull need not read them back.
        if (caughtUp && !lastKey.isEmpty() &&
            !WriteExchangeMark(ReplicaPullPeer, t.name, {passWers, lastKey}))
            return Failed(r, LastExecError);
        if (!tx.Commit()) return Failed(r, LastExecError);
    }
    c.Exec("DELETE FROM wympotw WHERE ID = ?", {token});
    if (!r.error.isEmpty()) r.ok = false;
    return r;
}

ReplicaPassResult PullReplica(const QString& table, ReplicaRun& run) {
    const ReplicaTable* t = FindReplicaTable(table);
    if (!t) return Failed({}, "Nieznana tabela " + table);
    return PullReplicaTable(*t, run);
}

ReplicaPassResult PushReplica(const QString& table, ReplicaRun& run) {
    const ReplicaTable* t = FindReplicaTable(table);
    if (!t) return Failed({}, "Nieznana tabela " + table);
    return PushReplicaTable(*t, run);
}

}  // namespace trovela
