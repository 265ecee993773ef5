/*
 * Creates or drops a database by branching on the dialect that DialectOf derives from the
 * settings' kind. MySQL statements go through WithServer, which opens a short-lived connection
 * with no database chosen; Firebird creation calls the client's C API directly; SQLite needs only
 * its folder made or its files removed. For ODBC and SQL Server, creating does nothing and
 * succeeds, while dropping answers false.
 */
#include "core/DbCreate.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace trovela {

namespace {

// Doubles each apostrophe so the value stays one SQL literal: O'Neil becomes 'O''Neil'.
QString Quoted(const QString& s) {
    QString t = s;
    t.replace('\'', "''");
    return "'" + t + "'";
}

bool WithServer(const ConnectionSettings& s, const QString& sql, QString* error) {
    ConnectionSettings server = s;
    server.database.clear();
    const QString name = "trovela_admin";
    bool ok = false;
    {
        // The inner block destroys db and q before removeDatabase runs; Qt requires that no copy
        // or query of a connection remains when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name);
        db.setHostName(s.server.isEmpty() ? QString("localhost") : s.server);
        if (s.port > 0) db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        if (!s.socket.isEmpty()) db.setConnectOptions("UNIX_SOCKET=" + s.socket);
        if (!db.open()) {
            if (error) *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error) *error = q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Server "srv", port 3051 and database "/d/f.fdb" give "srv/3051:/d/f.fdb"; an empty server gives
// the bare path, and port 0 is left out.
QString FirebirdTarget(const ConnectionSettings& s) {
    if (s.server.isEmpty()) return s.database;
    QString host = s.server;
    if (s.port > 0) host += "/" + QString::number(s.port);
    return host + ":" + s.database;
}

}  // namespace

bool CreateDatabase(const ConnectionSettings& s, QString* error) {
    switch (DialectOf(s.kind)) {
        case SqlDialect::SQLite: {
            const QFileInfo fi(s.database);
            // mkpath also succeeds when the folder is already there. The file itself is not made
            // here: SQLite creates it when it is opened for writing.
            if (!QDir().mkpath(fi.absolutePath())) {
                if (error) *error = "Nie można utworzyć folderu " + fi.absolutePath();
                return false;
            }
            return true;
        }
        case SqlDialect::MySql:
            // An identifier cannot be a bound parameter, so the name is checked before it is
            // placed between the backticks.
            if (!IsSafeIdentifier(s.database, 64)) {
                if (error) *error = "Niedozwolona nazwa bazy danych: " + s.database;
                return false;
            }
            return WithServer(s,
                              "CREATE DATABASE IF NOT EXISTS `" + s.database +
                                  "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci",
                              error);
        case SqlDialect::Firebird: {
            // Only a file opened without a server can be looked for on this machine; with a
            // server, the statement is sent regardless.
            if (s.server.isEmpty() && QFile::exists(s.database)) return true;
            if (s.server.isEmpty()) QDir().mkpath(QFileInfo(s.database).absolutePath());
            const QString user = s.user.isEmpty() ? QString("SYSDBA") : s.user;
            QString sql = "CREATE DATABASE " + Quoted(FirebirdTarget(s)) + " USER " +
                          Quoted(user);
            if (!s.password.isEmpty()) sql += " PASSWORD " + Quoted(s.password);
            sql += " PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8";
            const QByteArray text = sql.toUtf8();
            ISC_STATUS_ARRAY status{};
            isc_db_handle db = 0;
            isc_tr_handle tr = 0;
            // Both handles start at 0 because CREATE DATABASE runs without an existing attachment.
            // On success db holds an attachment to the new database, which is detached below.
            if (isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), SQL_DIALECT_V6,
                                           nullptr)) {
                char buf[512];
                // fb_interpret moves p along the status vector, giving one message a call and 0 at
                // the end.
                const ISC_STATUS* p = status;
                QString msg;
                while (fb_interpret(buf, sizeof buf, &p)) msg += QString::fromUtf8(buf) + " ";
                if (error) *error = msg.trimmed();
                return false;
            }
            isc_detach_database(status, &db);
            return true;
        }
        case SqlDialect::Odbc:
        case SqlDialect::MsSql:
            // An ODBC data source names a database that its server already holds.
            return true;
    }
    return false;
}

bool DropDatabase(const ConnectionSettings& s, QString* error) {
    switch (DialectOf(s.kind)) {
        case SqlDialect::SQLite:
            // The log and shared-memory files go with the database, as they belong to its content;
            // their results are ignored because they may not exist.
            QFile::remove(s.database + "-wal");
            QFile::remove(s.database + "-shm");
            return !QFile::exists(s.database) || QFile::remove(s.database);
        case SqlDialect::Firebird:
            if (s.server.isEmpty()) return !QFile::exists(s.database) || QFile::remove(s.database);
            if (error) *error = "Usuwanie bazy na serwerze Firebird nie jest obsługiwane";
            return false;
        case SqlDialect::MySql:
            if (!IsSafeIdentifier(s.database, 64)) return false;
            return WithServer(s, "DROP DATABASE IF EXISTS `" + s.database + "`", error);
        default: return false;
    }
}

}  // namespace trovela
