#pragma once
// Fresh databases for tests, on each engine. SQLite always; Firebird through its embedded engine;
// MariaDB when the test script has started one (TROVELA_TEST_MYSQL_SOCKET or _HOST/_PORT). An engine
// that is missing skips its tests visibly on a developer's machine and fails them under CI=true.
#include <gtest/gtest.h>

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/Db.h"

namespace trovela::test {

enum class Engine { SQLite, MySql, Firebird };

std::string EngineName(Engine e);
// All engines, for INSTANTIATE_TEST_SUITE_P.
inline auto AllEngines() { return ::testing::Values(Engine::SQLite, Engine::MySql, Engine::Firebird); }
struct EngineNamer {
    std::string operator()(const ::testing::TestParamInfo<Engine>& i) const {
        return EngineName(i.param);
    }
};

class FirmCopies;

// A database of its own for one test: created on construction, dropped on destruction (on the
// MariaDB server one that still holds the tables a test kit copy was made of, exactly as made, is
// kept instead for the next test asking for those tables).
class FreshDatabase {
public:
    explicit FreshDatabase(Engine e);
    ~FreshDatabase();
    // False when the engine is not available here (Reason() says why).
    bool Ok() const { return ok_; }
    QString Reason() const { return reason_; }
    const ConnectionSettings& Settings() const { return settings_; }

private:
    friend class FirmCopies;
    ConnectionSettings settings_;
    bool ok_ = false;
    QString reason_;
    QString copyKey_;  // the tables' copy it was made as or from (MariaDB), "" for none
};

// The settings of a new, not yet created database of the engine; "" reason when available.
ConnectionSettings NewDatabaseSettings(Engine e, QString* unavailableReason);

// Base of the tests that run once per engine: opens a fresh database in DM1 with the firm prefix
// "firma" set, and closes and drops it afterwards.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    Engine engine() const { return GetParam(); }
    std::unique_ptr<FreshDatabase> db_;
    std::unique_ptr<TDM1> dm_;
};

bool UnderCi();

// Creates the named tables of the schema for the firm prefix (the shared ones without it) in the
// open database, failing the test (fatally) at the first statement that does not run. A test that
// needs only some tables makes just those: a whole firm takes long on the server engines.
// The tables of the first test that asks for a set in an empty database are kept (a copy of the
// database file, or on MariaDB the database itself, emptied back to how they were made, when the
// test ends), and a later test of the program asking for the same set in an empty database of the
// same engine starts from that copy: the same tables, indexes, triggers and rows, without the
// statements that make them again. (On MariaDB, tables that took less than 0.2 s to make, or less
// than twice their last emptying back, are made again instead.)
void CreateFirmTestTables(std::initializer_list<const char*> names, const QString& prefix = "firma");
// The whole firm's tables for the prefix (CreateFirmTables), kept and copied in the same way.
void CreateWholeFirmTestTables(const QString& prefix = "firma");
// What a fixture makes by its own statements (tables, and rows it writes with them), kept and
// copied in the same way: `what` names it within the program, and every `make` given the same
// name makes the same tables and rows.
void CreateTestTables(const QString& what, const std::function<void()>& make);
// The same in the test's own database `db`, open in DM1 at the tag (0, or 2 for the second
// connection).
void CreateTestTables(FreshDatabase& db, int tag, const QString& what,
                      const std::function<void()>& make);
// Drops the databases kept on the server for later tests (at the end of the run).
void DropKeptDatabases();

// A list statement that names its index on SQLite (" INDEXED BY ...", there and only there) lists
// some rows, and the rows the same statement lists without the name, in the same order (by ID).
void ExpectSameRowsAsWithoutIndexName(const QString& sql, const QVariantList& params,
                                      const QString& label);

// Workstations in test processes of their own: the parent hands the connection to the child
// through its environment (the TROVELA_WORKER_* variables), the child reads it back.
QProcessEnvironment StationEnvironment(const ConnectionSettings& s);
ConnectionSettings StationConnection();

// The engine's commit setting at each write (insert, update, delete) the step runs, in order:
// SQLite's synchronous, 1 (NORMAL) for a draft's commit, 2 (FULL) for a save's; 0 on the
// servers, which keep their own.
QList<int> CommitSyncsOfWrites(const std::function<void()>& step);

}  // namespace trovela::test
