#pragma once
// The central server of the replication tests: a database of its own on the test MariaDB server
// with the account's own server login, and the firm databases of the installations that exchange
// with it.
#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <memory>

#include "core/tests/TestDb.h"
#include "exchange/replication/CentralConnection.h"
#include "exchange/replication/ReplicaPass.h"

namespace trovela::test {

// The account's password has an apostrophe and a double quote in it.
inline const QString kAccountPassword = "ha'sło\"1";

class CentralAccount {
  public:
    // On the test server, or on the one that the two variables name (socket and port).
    explicit CentralAccount(const char* socketVariable = "TROVELA_TEST_MYSQL_SOCKET",
                            const char* portVariable = "TROVELA_TEST_MYSQL_PORT");
    ~CentralAccount();
    bool Ok() const { return ok_; }
    QString Reason() const { return reason_; }
    QString Account() const { return account_; }
    CentralTarget Target(const QString& password = kAccountPassword) const;
    // On the administrator's connection, in the account's database.
    bool Admin(const QString& sql);
    QVariant AdminValue(const QString& sql);
    // The tables the server's set-up makes and the account's row at the version.
    bool SetUpBase(int version);
    // Cuts the server session of the connection.
    void Kill(qint64 sessionId);

  private:
    QString name_, account_, database_;
    int port_ = 0;
    bool ok_ = false;
    QString reason_;
};

// One installation: a firm database with the replicated tables.
class Installation {
  public:
    explicit Installation(Engine e);
    // The installation of the test's own engine (its DM1).
    explicit Installation(TDM1* dm) : dm_(dm) {}
    bool Ok() const { return dm_ != nullptr; }
    QString Reason() const { return reason_; }
    // Makes it the program's database.
    void Use() const;
    TDM1* Dm() const { return dm_; }

  private:
    std::unique_ptr<FreshDatabase> db_;
    std::unique_ptr<TDM1> own_;
    TDM1* dm_ = nullptr;
    QString reason_;
};

// Creates the replicated tables for the open firm database.
void CreateReplicaTables();

// One whole exchange of the installation in use: connect, run everything, close. Answers the run's
// end; *error the failure.
struct ExchangeOutcome {
    bool connected = false;
    int end = -1;  // ReplicaRunEnd
    QString error;
    QStringList statusRows;  // "Etap|Status|Uwagi"
    QStringList problems, notices;
};
ExchangeOutcome Exchange(const CentralAccount& account, bool documents = true);

}  // namespace trovela::test
