// The first exchange of a real firm with the central server (the MariaDB server of the tests,
// TROVELA_TEST_MYSQL_*): every goods card, client, invoice and line of the firm sent as the click
// "Wymień dane" sends it (the whole run, with its progress written after every row and its cancel
// checked), and read by a second, empty installation; beside a bulk copy of the same rows into
// the server (one prepared INSERT of 50 rows, nothing looked up, one commit per table). Each is one
// pass from a state made before the clock starts. Beside them an exchange of ten changed clients
// on a firm whose every other row has been exchanged, against its bare side (the ten rows read,
// written to the server and marked sent by statements prepared once): its cost must be the ten
// rows', not the firm's.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "database/FirmSetup.h"
#include "exchange/replication/CentralSchema.h"
#include "exchange/replication/RemoteExchange.h"

namespace trovela {
namespace {

const char* const kTables[] = {"towary", "klienci", "faktury", "spec"};

// A central database with its account, made fresh for each pass.
class Central {
  public:
    explicit Central(const QString& tag) {
        const QString socket = qEnvironmentVariable("TROVELA_TEST_MYSQL_SOCKET");
        if (socket.isEmpty()) return;
        account_ = "bench_" + tag;
        database_ = "bench_central_" + tag;
        QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "bench_admin_" + tag);
        db.setConnectOptions("UNIX_SOCKET=" + socket);
        db.setUserName(qEnvironmentVariable("TROVELA_TEST_MYSQL_USER", "root"));
        if (!db.open()) return;
        admin_ = db;
        for (const QString& sql : {"DROP DATABASE IF EXISTS " + database_,
                                   "DROP USER IF EXISTS '" + account_ + "'@'%'",
                                   "CREATE DATABASE " + database_,
                                   "CREATE USER '" + account_ + "'@'%' IDENTIFIED BY 'bench'",
                                   "GRANT ALL ON " + database_ + ".* TO '" + account_ + "'@'%'",
                                   "USE " + database_})
            if (!Admin(sql)) return;
        for (const QString& sql : CentralBaseTableStatements())
            if (!Admin(sql)) return;
        ok_ = Admin("INSERT INTO firmy (Alias, hasl, wersbaza) VALUES (?, '', 0)", {account_});
    }
    ~Central() {
        if (!admin_.isOpen()) return;
        Admin("DROP DATABASE IF EXISTS " + database_);
        Admin("DROP USER IF EXISTS '" + account_ + "'@'%'");
    }
    bool Ok() const { return ok_; }
    CentralTarget Target() const {
        return {"127.0.0.1", qEnvironmentVariable("TROVELA_TEST_MYSQL_PORT").toInt(), database_,
                account_, "bench"};
    }
    qint64 Rows() {
        qint64 n = 0;
        for (const char* t : kTables) {
            QSqlQuery q(admin_);
            if (q.exec(QString("SELECT COUNT(*) FROM ") + t) && q.next()) n += q.value(0).toLongLong();
        }
        return n;
    }

  private:
    bool Admin(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q(admin_);
        bool done = false;
        if (params.isEmpty()) {
            done = q.exec(sql);
        } else if (q.prepare(sql)) {
            for (int i = 0; i < params.size(); ++i) q.bindValue(i, params.at(i));
            done = q.exec();
        }
        if (done) return true;
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    QSqlDatabase admin_;
    QString account_, database_;
    bool ok_ = false;
};

// One whole exchange as the window runs it; answers the rows carried.
qint64 RunExchange(const CentralTarget& target, bool pull, bool push, bool* ok) {
    CentralConnection c;
    const CentralSession s = OpenCentralSession(c, target, "bench");
    *ok = s.outcome == CentralLogin::Connected;
    if (!*ok) {
        std::fprintf(stderr, "connection: %s\n", qPrintable(s.error));
        return 0;
    }
    ReplicaRun run;
    run.central = &c;
    run.session = s.session;
    run.account = target.user;
    run.installation = ReplicaInstallationId();
    run.userLevel = 5;
    QString notes;
    bool cancelled = false;
    run.keepGoing = [&cancelled] {
        QCoreApplication::processEvents();
        return !cancelled;
    };
    qint64 rows = 0;
    ReplicaStatusSink sink;
    sink.addRow = [](const QString&, const QString&) {};
    sink.setStatus = [](const QString&) {};
    sink.setNotes = [&](const QString& n) {
        notes = n;
        if (n.endsWith(" pozycji")) rows += n.section(' ', 0, 0).toLongLong();
    };
    QString error;
    *ok = RunReplication(run, pull, push, true, sink, &error) == ReplicaRunEnd::Finished;
    if (!*ok) std::fprintf(stderr, "run: %s\n", qPrintable(error));
    return rows;
}

void BM_FirstExchangeSend(benchmark::State& st) {
    QTemporaryDir dir;
    TDM1 dm;
    bench::OpenBenchFirmCopy(dm, dir.path());
    Central central("send");
    if (!central.Ok()) {
        st.SkipWithError("no MariaDB server (TROVELA_TEST_MYSQL_SOCKET)");
        return;
    }
    qint64 rows = 0;
    for (auto _ : st) {
        bool ok = false;
        rows = RunExchange(central.Target(), true, true, &ok);
        if (!ok) st.SkipWithError("exchange failed");
    }
    st.counters["rows"] = double(rows);
    st.counters["on_server"] = double(central.Rows());
    DM1 = nullptr;
}
BENCHMARK(BM_FirstExchangeSend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FirstExchangeRead(benchmark::State& st) {
    QTemporaryDir dir;
    Central central("read");
    if (!central.Ok()) {
        st.SkipWithError("no MariaDB server (TROVELA_TEST_MYSQL_SOCKET)");
        return;
    }
    {
        TDM1 dm;
        bench::OpenBenchFirmCopy(dm, dir.path());
        bool ok = false;
        RunExchange(central.Target(), false, true, &ok);
        DM1 = nullptr;
        if (!ok) {
            st.SkipWithError("sending failed");
            return;
        }
    }
    // The second installation: an empty firm.
    TDM1 empty;
    ConnectionSettings s;
    s.database = QDir(dir.path()).filePath("empty.db");
    empty.Open(s);
    DM1 = &empty;
    SetSessionFirmPrefix("firma");
    CreateFirmTables("firma");
    qint64 rows = 0;
    for (auto _ : st) {
        bool ok = false;
        rows = RunExchange(central.Target(), true, false, &ok);
        if (!ok) st.SkipWithError("exchange failed");
    }
    st.counters["rows"] = double(rows);
    DM1 = nullptr;
}
BENCHMARK(BM_FirstExchangeRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bare side: the same rows and columns copied into the server's tables in bulk.
void BM_BulkCopyToServer(benchmark::State& st) {
    QTemporaryDir dir;
    TDM1 dm;
    bench::OpenBenchFirmCopy(dm, dir.path());
    Central central("bulk");
    if (!central.Ok()) {
        st.SkipWithError("no MariaDB server (TROVELA_TEST_MYSQL_SOCKET)");
        return;
    }
    CentralConnection c;
    {
        const CentralSession s = OpenCentralSession(c, central.Target(), "bench");
        if (s.outcome != CentralLogin::Connected) {
            st.SkipWithError("connection failed");
            return;
        }
    }
    for (auto _ : st) {
        for (const char* name : kTables) {
            const ReplicaTable* t = FindReplicaTable(name);
            QStringList cols{t->key};
            cols << t->Columns() << "Akt" << "Anul" << "Wers";
            const QString one = "(" + QStringList(cols.size(), "?").join(", ") + ")";
            QSqlQuery out(c.Db());
            out.prepare("INSERT INTO " + t->name + " (" + cols.join(", ") + ") VALUES " +
                        QStringList(50, one).join(", "));
            c.Begin();
            QSqlQuery in(dm.Db());
            in.setForwardOnly(true);
            in.exec("SELECT " + cols.join(", ") + " FROM " + Tab(t->name) + " ORDER BY " + t->key);
            QVariantList values;
            auto flush = [&](bool all) {
                if (values.size() == 50 * cols.size()) {
                    for (int i = 0; i < values.size(); ++i) out.bindValue(i, values.at(i));
                    out.exec();
                    values.clear();
                } else if (all) {
                    for (int from = 0; from < values.size(); from += cols.size())
                        c.Exec("INSERT INTO " + t->name + " (" + cols.join(", ") + ") VALUES " + one,
                               values.mid(from, cols.size()));
                    values.clear();
                }
            };
            while (in.next()) {
                for (int i = 0; i < cols.size(); ++i) values << in.value(i);
                flush(false);
            }
            flush(true);
            c.Commit();
        }
    }
    st.counters["on_server"] = double(central.Rows());
    DM1 = nullptr;
}
BENCHMARK(BM_BulkCopyToServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---- an exchange of a few changes -------------------------------------------------------------

constexpr int kChangedClients = 10;

// The firm's copy as after its exchanges, shared by the exchange of a few changes and its bare
// side: no row of any replicated table with a change pending, the schema's indexes made on it (a
// copy of an older schema lacks the newer ones), and the first clients' keys.
struct ExchangedFirm {
    QTemporaryDir dir;
    TDM1 dm;
    QStringList keys;
    ExchangedFirm() {
        bench::OpenBenchFirmCopy(dm, dir.path());
        if (!CreateFirmTables("firma")) std::abort();
        for (const ReplicaTable& t : ReplicaTables())
            if (ExecSql("UPDATE " + Tab(t.name) + " SET Akt = 'N', AktR = 'N' WHERE Akt <> 'N' OR AktR <> 'N'") != 1)
                std::abort();
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT TOP " + QString::number(kChangedClients) + " ID FROM " +
                               Tab("klienci") + " ORDER BY ID"))
            std::abort();
        for (; !ds.Eof(); ds.Next()) keys << ds.Str("ID");
    }
};

ExchangedFirm& Exchanged() {
    static ExchangedFirm firm;
    DM1 = &firm.dm;
    SetSessionFirmPrefix("firma");
    return firm;
}

// A user's change of the clients, as the client card saves it.
void ChangeClients(const QStringList& keys, int round) {
    for (const QString& k : keys)
        if (UpdateRows("klienci", {{"Nazw", QString("Zmiana %1 %2").arg(round).arg(k)}, {"Akt", "T"}},
                       "ID = ?", {k}) != 1)
            std::abort();
}

// "Wymień dane" of ten changed clients on a firm whose every other row has been exchanged: the
// whole run, both ways, every table (its own copy of the firm and its own central database).
void BM_ExchangeTenChanges(benchmark::State& st) {
    const QStringList keys = Exchanged().keys;
    Central central("ten");
    if (!central.Ok()) {
        st.SkipWithError("no MariaDB server (TROVELA_TEST_MYSQL_SOCKET)");
        return;
    }
    int round = 0;
    for (auto _ : st) {
        ChangeClients(keys, ++round);
        QElapsedTimer click;
        click.start();
        bool ok = false;
        RunExchange(central.Target(), true, true, &ok);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!ok) return st.SkipWithError("exchange failed");
    }
    st.counters["on_server"] = double(central.Rows());
    DM1 = nullptr;
}
BENCHMARK(BM_ExchangeTenChanges)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The bare side: the ten clients read by their keys, written to the server in one statement and
// marked sent here, each statement prepared once, with a commit on either side.
void BM_BareExchangeTenChanges(benchmark::State& st) {
    ExchangedFirm& firm = Exchanged();
    const QStringList keys = firm.keys;
    Central central("tenbare");
    if (!central.Ok()) {
        st.SkipWithError("no MariaDB server (TROVELA_TEST_MYSQL_SOCKET)");
        return;
    }
    CentralConnection c;
    if (OpenCentralSession(c, central.Target(), "bench").outcome != CentralLogin::Connected) {
        st.SkipWithError("connection failed");
        return;
    }
    const ReplicaTable* t = FindReplicaTable("klienci");
    QStringList cols{t->key};
    cols << t->Columns() << "Akt" << "Anul" << "Wers";
    const QString marks = QStringList(keys.size(), "?").join(", ");
    QStringList updates;
    for (const QString& col : cols) updates << col + " = VALUES(" + col + ")";
    QSqlQuery read(firm.dm.Db()), mark(firm.dm.Db()), out(c.Db());
    read.prepare("SELECT " + cols.join(", ") + " FROM " + Tab(t->name) + " WHERE ID IN (" + marks + ")");
    mark.prepare("UPDATE " + Tab(t->name) + " SET Akt = 'N', AktR = 'N' WHERE ID IN (" + marks + ")");
    out.prepare("INSERT INTO " + t->name + " (" + cols.join(", ") + ") VALUES " +
                QStringList(keys.size(), "(" + QStringList(cols.size(), "?").join(", ") + ")").join(", ") +
                " ON DUPLICATE KEY UPDATE " + updates.join(", "));
    int round = 0;
    for (auto _ : st) {
        ChangeClients(keys, ++round);
        QElapsedTimer click;
        click.start();
        for (int i = 0; i < keys.size(); ++i) read.bindValue(i, keys.at(i));
        read.exec();
        int at = 0;
        while (read.next())
            for (int i = 0; i < cols.size(); ++i) out.bindValue(at++, read.value(i));
        c.Begin();
        const bool sent = out.exec();
        c.Commit();
        firm.dm.Db().transaction();
        for (int i = 0; i < keys.size(); ++i) mark.bindValue(i, keys.at(i));
        mark.exec();
        firm.dm.Db().commit();
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!sent || at != keys.size() * cols.size()) return st.SkipWithError(qPrintable(out.lastError().text()));
    }
    DM1 = nullptr;
}
BENCHMARK(BM_BareExchangeTenChanges)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace trovela
