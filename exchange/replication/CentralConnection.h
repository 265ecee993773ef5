#pragma once
// The connection of the replication to the central MySQL server of the firm's account: a database
// connection of its own (the firm's connection stays as it is), asking for TLS whenever the server
// offers it, talking UTF-8, seeing what other installations have committed.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace trovela {

struct CentralTarget {
    QString host;
    int port = 0;  // 0: the client's default port
    QString database;
    QString user;      // the account: the server's login
    QString password;  // in memory only
};

class CentralConnection {
  public:
    CentralConnection();
    ~CentralConnection();
    CentralConnection(const CentralConnection&) = delete;
    CentralConnection& operator=(const CentralConnection&) = delete;

    // Connects; false with the server's error in LastError (and its number in LastErrorNumber).
    bool Open(const CentralTarget& target);
    void Close();
    bool IsOpen() const;
    // True when the session is encrypted; Cipher() names its cipher.
    bool Encrypted() const { return !cipher_.isEmpty(); }
    QString Cipher() const { return cipher_; }
    // True when the server's certificate was vouched for by the system's authorities.
    bool Verified() const { return verified_ && Encrypted(); }
    // The server's number of this session (for the tests that cut it).
    qint64 SessionId() const { return sessionId_; }

    // One statement with its values bound in order to the "?" marks.
    bool Exec(const QString& sql, const QVariantList& params = {});
    // Opens q on the statement (forward only); false on a failure (LastError).
    bool Select(QSqlQuery& q, const QString& sql, const QVariantList& params = {});
    // First column of the first row; an invalid value when there is none or on a failure.
    QVariant Value(const QString& sql, const QVariantList& params = {});

    bool Begin();
    bool Commit();
    void Rollback();
    // False also once the server has taken the transaction back by itself after a failure.
    bool InTransaction() const { return inTransaction_; }

    QSqlDatabase Db() const;
    QString LastError;
    int LastErrorNumber = 0;

    // The server errors that mean the session is gone (the server went away, lost connection).
    static bool IsConnectionLost(int errorNumber);

    // Test hook, called before every statement of every central connection with its number since
    // it was set; answering true makes the statement fail as if the server had refused it. The
    // hook may also cut the session. An empty hook disarms it.
    static void SetStatementHook(std::function<bool(int n)> hook);

  private:
    bool Prepare(QSqlQuery& q, const QString& sql, const QVariantList& params);
    bool Fail(const QSqlQuery& q);
    bool HookRefuses();
    QString name_;
    QString cipher_;
    qint64 sessionId_ = 0;
    bool inTransaction_ = false;
    bool verified_ = false;
};

}  // namespace trovela
