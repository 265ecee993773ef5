#include "exchange/replication/CentralConnection.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlError>

namespace trovela {

namespace {

QAtomicInt g_centralCounter;
std::function<bool(int)> g_centralHook;
int g_centralHookCount = 0;

// Where the client looks for certificate authorities; naming it asks for TLS whenever the server
// offers it (without the server's offer the session goes on unencrypted, and says so).
QString CertificateFolder() {
    for (const char* dir : {"/etc/ssl/certs", "/etc/pki/tls/certs"})
        if (QDir(dir).exists()) return dir;
    return QDir::tempPath();
}

}  // namespace

CentralConnection::CentralConnection()
    : name_(QString("trovela_central_%1").arg(g_centralCounter.fetchAndAddRelaxed(1))) {}

CentralConnection::~CentralConnection() { Close(); }

void CentralConnection::SetStatementHook(std::function<bool(int)> hook) {
    g_centralHook = std::move(hook);
    g_centralHookCount = 0;
}

bool CentralConnection::IsConnectionLost(int errorNumber) {
    // 2006 server has gone away, 2013 lost connection during query, 2055 lost connection at
    // reading, 1927 connection was killed, 1053 server shutdown, 2002/2003 cannot connect.
    switch (errorNumber) {
        case 2006: case 2013: case 2055: case 1927: case 1053: case 2002: case 2003:
            return true;
        default:
            return false;
    }
}

bool CentralConnection::Open(const CentralTarget& t) {
    Close();
    LastError.clear();
    LastErrorNumber = 0;
    if (!QSqlDatabase::isDriverAvailable("QMYSQL")) {
        LastError = "Brak sterownika bazy danych QMYSQL";
        return false;
    }
    // First with the certificate authorities of the system, so that a server with a certificate
    // they vouch for is verified; a server whose certificate they do not know (its own, made by
    // its administrator) is asked again for an encrypted session without the check, and the
    // window tells so. A server without TLS gets a plain session either way.
    const QString base = "MYSQL_OPT_CONNECT_TIMEOUT=15;MYSQL_OPT_READ_TIMEOUT=120;"
                         "MYSQL_OPT_WRITE_TIMEOUT=120;";
    const QStringList tries = {base + "SSL_CAPATH=" + CertificateFolder(), base + "SSL_CIPHER=HIGH"};
    bool ok = false;
    for (int attempt = 0; attempt < tries.size() && !ok; ++attempt) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name_);
            db.setHostName(t.host.isEmpty() ? QString("localhost") : t.host);
            if (t.port > 0) db.setPort(t.port);
            db.setDatabaseName(t.database);
            db.setUserName(t.user);
            db.setPassword(t.password);
            db.setConnectOptions(tries.at(attempt));
            ok = db.open();
            if (!ok) {
                LastError = db.lastError().text();
                LastErrorNumber = db.lastError().nativeErrorCode().toInt();
            } else {
                verified_ = attempt == 0;
                QSqlQuery q(db);
                q.exec("SET NAMES utf8mb4");
                q.exec("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
                if (q.exec("SHOW SESSION STATUS LIKE 'Ssl_cipher'") && q.next())
                    cipher_ = q.value(1).toString();
                if (q.exec("SELECT CONNECTION_ID()") && q.next())
                    sessionId_ = q.value(0).toLongLong();
            }
        }
        if (!ok) QSqlDatabase::removeDatabase(name_);
        // 2026: the TLS handshake failed (here: a certificate the system does not know).
        if (!ok && LastErrorNumber != 2026) break;
    }
    return ok;
}

void CentralConnection::Close() {
    if (!QSqlDatabase::contains(name_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    cipher_.clear();
    sessionId_ = 0;
    inTransaction_ = false;
}

bool CentralConnection::IsOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase CentralConnection::Db() const { return QSqlDatabase::database(name_, false); }

bool CentralConnection::HookRefuses() {
    if (!g_centralHook) return false;
    const int n = ++g_centralHookCount;
    if (!g_centralHook(n)) return false;
    LastError = "Polecenie odrzucone (test)";
    LastErrorNumber = 0;
    return true;
}

bool CentralConnection::Fail(const QSqlQuery& q) {
    LastError = q.lastError().text();
    LastErrorNumber = q.lastError().nativeErrorCode().toInt();
    if (IsConnectionLost(LastErrorNumber)) {
        inTransaction_ = false;
    } else if (inTransaction_) {
        // Some failures take the whole transaction back on the server (a deadlock, 1213; a lock
        // wait that times out on a server set to roll back on it): the statements after them
        // would each be committed by themselves, outside it. The server tells whether its
        // transaction is still open where it can (MariaDB); a deadlock says so by its number.
        if (LastErrorNumber == 1213) inTransaction_ = false;
        QSqlQuery probe(Db());
        if (probe.exec("SELECT @@in_transaction") && probe.next() && probe.value(0).toInt() == 0)
            inTransaction_ = false;
    }
    return false;
}

bool CentralConnection::Prepare(QSqlQuery& q, const QString& sql, const QVariantList& params) {
    LastError.clear();
    LastErrorNumber = 0;
    if (!IsOpen()) {
        LastError = "Brak połączenia z serwerem";
        LastErrorNumber = 2006;
        return false;
    }
    if (HookRefuses()) return false;
    q = QSqlQuery(Db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return Fail(q);
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params.at(i));
    return true;
}

bool CentralConnection::Exec(const QString& sql, const QVariantList& params) {
    QSqlQuery q;
    if (!Prepare(q, sql, params)) return false;
    if (!q.exec()) return Fail(q);
    return true;
}

bool CentralConnection::Select(QSqlQuery& q, const QString& sql, const QVariantList& params) {
    if (!Prepare(q, sql, params)) return false;
    if (!q.exec()) return Fail(q);
    return true;
}

QVariant CentralConnection::Value(const QString& sql, const QVariantList& params) {
    QSqlQuery q;
    if (!Select(q, sql, params) || !q.next()) return {};
    return q.value(0);
}

bool CentralConnection::Begin() {
    if (!Exec("START TRANSACTION")) return false;
    inTransaction_ = true;
    return true;
}

bool CentralConnection::Commit() {
    if (!inTransaction_) {
        if (LastError.isEmpty()) LastError = "Brak transakcji";
        return false;
    }
    const bool ok = Exec("COMMIT");
    inTransaction_ = false;
    return ok;
}

void CentralConnection::Rollback() {
    if (!inTransaction_) return;
    const QString keep = LastError;
    const int keepNo = LastErrorNumber;
    inTransaction_ = false;
    if (IsOpen()) {
        QSqlQuery q(Db());
        q.exec("ROLLBACK");
    }
    LastError = keep;
    LastErrorNumber = keepNo;
}

}  // namespace trovela
