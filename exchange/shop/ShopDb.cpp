/*
 * Holds one named Qt connection to the shop's MySQL server and runs bound statements over it. Open
 * checks the prefix and the account, registers or reuses the connection under the object's own
 * name and opens it; Exec and Query refuse to work until that has succeeded. Both go through Bind
 * and leave their outcome in LastError, empty after success. Value is built on Query, and Insert
 * on Exec followed by a second statement on the same session.
 */
#include "exchange/shop/ShopDb.h"

#include <QAtomicInt>
#include <QSqlError>

#include "core/Db.h"
#include "core/Values.h"
#include "exchange/shop/ShopSettings.h"

namespace trovela {

namespace {

// Gives each object its own connection name (the first is trovela-shop-0), because Qt keeps
// connections in a registry by name and adding a name twice replaces the earlier one.
QAtomicInt connectionCount;

QString ErrorOf(const QSqlError& e) {
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("Błąd bazy sklepu") : t;
}

// Values are bound by position, so params must follow the order of the question marks. On false
// the reason is in q.lastError().
bool Bind(QSqlQuery& q, const QString& sql, const QVariantList& params) {
    if (!q.prepare(sql)) return false;
    for (const QVariant& p : params) q.addBindValue(p);
    return q.exec();
}

}  // namespace

TShopDb::TShopDb() : name_(QStringLiteral("trovela-shop-%1").arg(connectionCount.fetchAndAddOrdered(1))) {}

TShopDb::~TShopDb() {
    Close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

bool TShopDb::Open(const TShopSettings& s, QString* error) {
    Close();
    auto fail = [&](const QString& why) {
        LastError = why;
        if (error) *error = why;
        return false;
    };
    if (!IsSafeIdentifier(s.prefix)) return fail("Niedozwolony prefix bazy sklepu: " + s.prefix);
    if (s.account.isEmpty()) return fail("Nie ustawiono parametrów połączenia ze sklepem");
    // Taken over only after the check above, because T() joins the prefix into the SQL text, where
    // it cannot be bound.
    prefix_ = s.prefix;
    {
        // The false keeps database() from opening the connection by itself with its earlier
        // settings.
        QSqlDatabase db = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                       : QSqlDatabase::addDatabase("QMYSQL", name_);
        QStringList options{"MYSQL_OPT_CONNECT_TIMEOUT=10"};
        if (s.server.startsWith("unix:")) {
            options << "UNIX_SOCKET=" + s.server.mid(5);
            db.setHostName("localhost");
        } else {
            db.setHostName(s.server);
        }
        const int port = VariantToInt(s.port);
        // A port that does not come out above 0 falls back to 3306, the usual MySQL port.
        db.setPort(port > 0 ? port : 3306);
        db.setDatabaseName(s.database);
        db.setUserName(s.account);
        db.setPassword(s.password);
        db.setConnectOptions(options.join(';'));
        if (!db.open()) {
            const QString why = ErrorOf(db.lastError());
            db.close();
            return fail(why);
        }
        // The driver talks UTF-8 (utf8mb4) with the server, which converts to the tables' own
        // character set.
        QSqlQuery q(db);
        if (!q.exec("SET NAMES utf8mb4")) {
            const QString why = ErrorOf(q.lastError());
            db.close();
            return fail(why);
        }
    }
    LastError.clear();
    return true;
}

void TShopDb::Close() {
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
}

bool TShopDb::IsOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase TShopDb::Db() const { return QSqlDatabase::database(name_, false); }

bool TShopDb::Exec(const QString& sql, const QVariantList& params) {
    // Cleared first, so a failed statement does not leave the count of the one before it.
    rows_ = 0;
    if (!IsOpen()) {
        LastError = "Brak połączenia z bazą sklepu";
        return false;
    }
    QSqlQuery q(Db());
    if (!Bind(q, sql, params)) {
        LastError = ErrorOf(q.lastError());
        return false;
    }
    rows_ = q.numRowsAffected();
    LastError.clear();
    return true;
}

bool TShopDb::Query(QSqlQuery& q, const QString& sql, const QVariantList& params) {
    if (!IsOpen()) {
        LastError = "Brak połączenia z bazą sklepu";
        return false;
    }
    q = QSqlQuery(Db());
    // Must be set before the statement runs; the caller can then only step forward with next().
    q.setForwardOnly(true);
    if (!Bind(q, sql, params)) {
        LastError = ErrorOf(q.lastError());
        return false;
    }
    LastError.clear();
    return true;
}

QVariant TShopDb::Value(const QString& sql, const QVariantList& params) {
    QSqlQuery q;
    // An invalid value means either a failure or no row; LastError is empty in the second case.
    if (!Query(q, sql, params) || !q.next()) return {};
    return q.value(0);
}

qint64 TShopDb::Insert(const QString& sql, const QVariantList& params) {
    if (!Exec(sql, params)) return 0;
    // LAST_INSERT_ID() is kept per session, so inserts made by other sessions do not change the
    // number read here.
    QSqlQuery q(Db());
    if (!q.exec("SELECT LAST_INSERT_ID()") || !q.next()) {
        LastError = ErrorOf(q.lastError());
        return 0;
    }
    return q.value(0).toLongLong();
}

bool TShopDb::Begin() {
    if (!IsOpen() || !Db().transaction()) {
        LastError = IsOpen() ? ErrorOf(Db().lastError()) : QStringLiteral("Brak połączenia z bazą sklepu");
        return false;
    }
    return true;
}

bool TShopDb::Commit() {
    if (!Db().commit()) {
        LastError = ErrorOf(Db().lastError());
        return false;
    }
    return true;
}

void TShopDb::Rollback() {
    if (IsOpen()) Db().rollback();
}

}  // namespace trovela
