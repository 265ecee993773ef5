/*
 * Sets up both sides of an exchange on real databases: a throwaway central database with its own
 * login on a MariaDB server, and firm databases that take turns as the program's current one.
 * CentralAccount keeps an administrator's connection registered with Qt under name_, and its later
 * methods find it again by that name. Exchange then logs in with the account's own credentials and
 * runs a replication for whichever installation Use() selected last, so Use() has to come first.
 * Failures during set-up are kept as a reason instead of thrown, and callers check Ok() before
 * going on.
 */
#include "exchange/replication/tests/ReplicaFixture.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/Globals.h"
#include "exchange/replication/CentralSchema.h"
#include "exchange/replication/RemoteExchange.h"

namespace trovela::test {

namespace {
// Numbers the accounts within one process; the process id in the tag separates test processes
// running at once on the same server. In process 812 the second account becomes konto_812_1.
QAtomicInt g_accounts;
}

CentralAccount::CentralAccount(const char* socketVariable, const char* portVariable) {
    const int n = g_accounts.fetchAndAddRelaxed(1);
    const QString tag = QString("%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    name_ = "trovela_central_admin_" + tag;
    account_ = "konto_" + tag;
    database_ = "central_" + tag;
    const QString socket = qEnvironmentVariable(socketVariable);
    port_ = qEnvironmentVariable(portVariable).toInt();
    // toInt() gives 0 for an unset or non-numeric port, so 0 stands for "not configured".
    if (socket.isEmpty() || port_ == 0) {
        reason_ = QString("no MariaDB server (%1 unset)").arg(socketVariable);
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name_);
        db.setConnectOptions("UNIX_SOCKET=" + socket);
        db.setUserName(qEnvironmentVariable("TROVELA_TEST_MYSQL_USER", "root"));
        db.setPassword(qEnvironmentVariable("TROVELA_TEST_MYSQL_PASSWORD"));
        if (!db.open()) {
            reason_ = db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        // Backslashes are doubled before apostrophes are escaped; the other way round, the
        // backslash put before an apostrophe would itself be doubled and the literal would end
        // early. The default password's ha'sło becomes ha\'sło.
        QString pw = kAccountPassword;
        pw.replace("\\", "\\\\").replace("'", "\\'");
        for (const QString& sql :
             {"CREATE DATABASE " + database_,
              "CREATE USER '" + account_ + "'@'%' IDENTIFIED BY '" + pw + "'",
              "CREATE USER '" + account_ + "'@'localhost' IDENTIFIED BY '" + pw + "'",
              "GRANT ALL ON " + database_ + ".* TO '" + account_ + "'@'%'",
              "GRANT ALL ON " + database_ + ".* TO '" + account_ + "'@'localhost'",
              "USE " + database_}) {
            if (!q.exec(sql)) {
                reason_ = q.lastError().text();
                return;
            }
        }
    }
    ok_ = true;
}

// With no server configured the connection was never registered, and there is nothing to drop.
// After a set-up that broke off midway, IF EXISTS lets each drop pass over what was not created.
CentralAccount::~CentralAccount() {
    if (QSqlDatabase::contains(name_)) {
        {
            // The inner block destroys the query and the handle first, because Qt requires that no
            // copy of a connection is in use when removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            QSqlQuery q(db);
            q.exec("DROP DATABASE IF EXISTS " + database_);
            q.exec("DROP USER IF EXISTS '" + account_ + "'@'%'");
            q.exec("DROP USER IF EXISTS '" + account_ + "'@'localhost'");
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
}

CentralTarget CentralAccount::Target(const QString& password) const {
    return {"127.0.0.1", port_, database_, account_, password};
}

bool CentralAccount::Admin(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return false;
    }
    return true;
}

// A failed query and an empty result both give an invalid QVariant, which toInt() turns into 0.
QVariant CentralAccount::AdminValue(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0);
}

bool CentralAccount::SetUpBase(int version) {
    for (const QString& sql : CentralBaseTableStatements())
        if (!Admin(sql)) return false;
    return Admin(QString("INSERT INTO firmy (Alias, hasl, wersbaza, Nazw2) VALUES ('%1', '', %2, 'Firma')")
                     .arg(account_)
                     .arg(version));
}

void CentralAccount::Kill(qint64 sessionId) {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.exec("KILL CONNECTION " + QString::number(sessionId));
}

// dm_ is set last, so Ok() holds only once both the database and its module have opened.
Installation::Installation(Engine e) {
    db_ = std::make_unique<FreshDatabase>(e);
    if (!db_->Ok()) {
        reason_ = db_->Reason();
        return;
    }
    own_ = std::make_unique<TDM1>();
    QString error;
    if (!own_->Open(db_->Settings(), &error)) {
        reason_ = error;
        return;
    }
    dm_ = own_.get();
}

void Installation::Use() const {
    DM1 = dm_;
    SetSessionFirmPrefix("firma");
}

void CreateReplicaTables() {
    CreateFirmTestTables({"defs", "towary", "klienci", "bok", "zams", "zamsy", "dok", "zakupy",
                          "faktury", "spec", "wizyty", "ewid", "plmc", "zamz", "zamzy",
                          "wymznaki"});
}

ExchangeOutcome Exchange(const CentralAccount& account, bool documents) {
    ExchangeOutcome out;
    CentralConnection c;
    const CentralSession s = OpenCentralSession(c, account.Target(), "jan");
    if (s.outcome != CentralLogin::Connected) {
        out.error = s.error;
        return out;
    }
    out.connected = true;
    ReplicaRun run;
    run.central = &c;
    run.session = s.session;
    run.account = account.Account();
    run.installation = ReplicaInstallationId();
    run.userLevel = CurrentUserLevel;
    run.userRecordId = CurrentUserRecordId;
    run.userAlias = CurrentUserAlias;
    run.problem = [&out](const QString& t) { out.problems << t; };
    run.notice = [&out](const QString& t) { out.notices << t; };
    QStringList* rows = &out.statusRows;
    ReplicaStatusSink sink;
    QString st, notes, stage;
    // A row's status and notes arrive after the row itself, so each row is held back until the
    // next one starts. A row "Wizyty" later given "wczytano" and "0 pozycji" is stored as
    // "Wizyty|wczytano|0 pozycji".
    sink.addRow = [&](const QString& a, const QString& b) {
        if (!stage.isEmpty()) rows->append(stage + "|" + st + "|" + notes);
        stage = a;
        st = b;
        notes.clear();
    };
    sink.setStatus = [&](const QString& b) { st = b; };
    sink.setNotes = [&](const QString& n) { notes = n; };
    out.end = int(RunReplication(run, true, true, documents, sink, &out.error));
    // No further addRow follows the last row, so it is stored here.
    if (!stage.isEmpty()) rows->append(stage + "|" + st + "|" + notes);
    return out;
}

}  // namespace trovela::test
