#pragma once
// The database of the older program generation and its upgrade.
//
// Before anything is read from an older database it is brought to the last layout the older
// program knew (version 410), step by step from the version kept in `konfigl`.`N2`. The steps are
// data (LegacySteps.cpp): each line one statement in the older program's own notation, turned
// into the dialect of the engine that holds the older database (the SQLite working copy of a Jet
// file, MariaDB/MySQL, SQL Server through ODBC). A statement that fails is ignored: the steps
// repeat statements of earlier ones so that a database that missed a step gets its columns, and
// where they exist the repeats fail without effect. After every step its number is stored as the
// version, so an upgrade that ends early resumes at the next step.
//
// The older database is reached on the second connection of the data module (tag 2).
#include <QList>
#include <QString>
#include <QStringList>

#include "core/Db.h"

namespace trovela {

// One statement of the step table.
struct LegacyStatement {
    int step = 0;
    QString op;         // add, to, to!, drop, retype, create, index, sql, code
    QStringList args;   // add/to/drop: table, column[, type]; retype: table, column, type, temp;
                        // create: table, then "column type[ notnull]"...; index: name, table,
                        // then "column[ DESC]"...; sql: the statement; code: the routine
};

struct LegacyStep {
    int number = 0;
    QList<LegacyStatement> statements;
    bool trapped = false;        // a failing read ends the step quietly, not the upgrade
    bool storesVersion = true;   // stores its number as the version when done
};

// Every step, in ascending order of number.
const QList<LegacyStep>& LegacySteps();
// The table text the steps are read from (LegacySteps.cpp).
extern const char* const kLegacyStepTable;

constexpr int LegacyLastVersion = 410;
// The version of an older database whose `konfigl` has no row.
constexpr int LegacyNoRowVersion = 70;

// The statements of one line in the dialect (several for a retype; none for a retype of type on
// SQLite, whose columns take any value, and for a routine).
QStringList LegacyStatementSql(const LegacyStatement& s, SqlDialect d);

// What an upgrade reads outside the older database: the folder of the older program's files (the
// folder of the Jet file; empty on the server routes), where its settings files are looked for.
struct LegacyUpgradeEnvironment {
    QString folder;
};

struct LegacyUpgradeReport {
    int fromVersion = 0;
    int toVersion = 0;
    QList<int> stepsRun;
    QStringList failedStatements;  // "statement: error", ignored as the steps expect
    QStringList notices;           // what the upgrade showed the user
    QString error;                 // the failure that ended the upgrade ("" when it ran through)
};

// The stored version: 70 when `konfigl` has no row (hasRow false), 0 when `N2` is empty.
int ReadLegacyVersion(int tag = 2, bool* hasRow = nullptr);

// Runs every step above the version (up to lastStep) in order on the older database. Answers
// false when a read of a step outside the trapped ones fails (report->error); the version stays
// at the last step done.
bool UpgradeLegacyDatabase(int version, const LegacyUpgradeEnvironment& env,
                           LegacyUpgradeReport* report = nullptr, int tag = 2,
                           int lastStep = LegacyLastVersion);

// Reads the version and upgrades. An older database whose `konfigl` has no row gets one holding
// version 70 first, so that the versions of the steps are kept and the next opening does not run
// them all again.
bool RunLegacyUpgrade(const LegacyUpgradeEnvironment& env, LegacyUpgradeReport* report = nullptr,
                      int tag = 2);

// The layout the steps start from: the tables of the older program at version 70 with the
// columns that no step adds and the imports read. Creates the missing ones in an empty older
// database (a new working copy, a test's older database).
bool CreateLegacyBaseTables(int tag = 2, QString* error = nullptr);
// The tables of that layout.
QStringList LegacyBaseTableNames();

// True when the database looks like an older program's database (it has `konfigl`).
bool IsLegacyDatabase(int tag = 2);

}  // namespace trovela
