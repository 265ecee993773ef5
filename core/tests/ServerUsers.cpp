/*
 * Makes a MariaDB or MySQL account that lacks the TRIGGER right on the current database, and
 * returns the given settings with only user and password replaced. The current connection must
 * itself be allowed to create users and grant rights.
 */
#include "core/tests/ServerUsers.h"

#include <gtest/gtest.h>

#include "core/Globals.h"

namespace trovela::test {

ConnectionSettings UserWithoutTriggerRight(const ConnectionSettings& test) {
    ConnectionSettings limited = test;
    const QString name = QueryValue("SELECT DATABASE()").toString();
    EXPECT_FALSE(name.isEmpty());
    limited.user = "bez_wyzwalaczy";
    limited.password = "haslo-testowe";
    // An account left by an earlier run would make CREATE USER fail.
    DropUserWithoutTriggerRight();
    EXPECT_TRUE(ExecSql("CREATE USER 'bez_wyzwalaczy'@'localhost' IDENTIFIED BY 'haslo-testowe'"))
        << LastExecError.toStdString();
    EXPECT_TRUE(ExecSql("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, INDEX, ALTER ON `" + name +
                        "`.* TO 'bez_wyzwalaczy'@'localhost'"))
        << LastExecError.toStdString();
    return limited;
}

void DropUserWithoutTriggerRight() { ExecSql("DROP USER IF EXISTS 'bez_wyzwalaczy'@'localhost'"); }

}  // namespace trovela::test
