#pragma once
// Creating a firm's tables, seeding its starting dictionaries and upgrading its schema, on every
// engine. The "statement component" of the routines is the connection tag of core/Db.h (0 the
// main connection, 2 the second one); the Ado/Uni names are the same routine, kept for the
// callers that name the engine family.
//
// Transactions: SQLite, Firebird and SQL Server make the missing tables and columns inside one
// transaction (Firebird applies DDL at commit, so rows are written only after it); MySQL commits
// each DDL statement by itself, so there each statement stands alone. Creation is idempotent
// everywhere: it compares the schema with the live database and makes only what is missing, so
// running it again completes a half-made firm. Call these routines outside any open transaction.
//
// A prefix that is not a valid firm prefix (FirmPrefixProblem) is refused: nothing is run, the
// routine answers false and LastExecError holds the reason for the caller to show.
#include <QString>
#include <QStringList>

#include "core/Globals.h"
#include "database/Schema.h"

namespace trovela {

// What a create or upgrade did; failures are "statement: error" texts.
struct SchemaReport {
    QStringList createdTables;
    QStringList addedColumns;  // "table.column"
    QStringList widenedColumns;
    QStringList createdIndexes;
    QList<int> dataSteps;  // numbers of the data steps that ran
    QStringList failures;
};

// Runs the statements in one transaction. False when one of them or the commit fails, told in the
// report (the statement, or `what` for the commit), and nothing of them is kept.
bool RunStatementsTogether(const QStringList& statements, const QString& what, int tag,
                           SchemaReport& r);

// Creates `firmy` (no prefix) with its unique index on Alias when it is missing.
bool CreateFirmyTable(int tag = 0, SchemaReport* report = nullptr);
inline bool CreateFirmyTableAdo(int tag = 0) { return CreateFirmyTable(tag); }
inline bool CreateFirmyTableUni(int tag = 0) { return CreateFirmyTable(tag); }

// Creates the shared tables (`firmy`, `kursy`) when missing and every per-firm table with the
// prefix, with their indexes; what exists is completed, never dropped. Answers false on the first
// statement that fails (LastExecError); running it again continues from there.
bool CreateFirmTables(const QString& prefix, int tag = 0, SchemaReport* report = nullptr);
inline bool CreateFirmTablesAdo(const QString& prefix, int tag = 0) {
    return CreateFirmTables(prefix, tag);
}
inline bool CreateFirmTablesUni(const QString& prefix, int tag = 0) {
    return CreateFirmTables(prefix, tag);
}

// The starting dictionaries of a new firm in its `defs`: VAT rates, one register per document
// kind, units, payment forms and the warehouse "1". A row whose key exists is left as it is. One
// transaction.
bool SeedDefaultDictionaries(const QString& prefix, int tag = 0);

// When the firm's `defs` has no row "SW1": adds the currencies SW1 PLN, SW2 EUR and SW3 USD.
bool EnsureDefaultCurrencies(const QString& prefix, int tag = 0);
// The same for the open firm.
inline bool EnsureDefaultCurrencies() { return EnsureDefaultCurrencies(SessionFirmPrefix); }

// The first step of the upgrade on the file/ODBC engines; it changes nothing.
bool PreUpgradeFirmTablesAdo(int version, const QString& prefix, int tag = 0);

// Brings the firm's tables from the stored version to CurrentSchemaVersion: compares the schema
// with the live database and adds what is missing (tables, columns, indexes; texts too narrow
// are widened where the engine can), then runs the numbered data steps above the version, each
// in its own transaction and each followed by storing its number in the firm's `firmy` row, and
// finally stores CurrentSchemaVersion. Version 2 (or lower) replays every step: the structure
// check. A firm already at the current version is left as it is. A failing index or data step is
// recorded in the report and does not stop the upgrade; a table or column that cannot be made
// does (answer false, version not stored).
bool UpgradeFirmTables(int version, const QString& prefix, int tag = 0,
                       SchemaReport* report = nullptr);
inline bool UpgradeFirmTablesAdo(int version, const QString& prefix, int tag = 0) {
    return UpgradeFirmTables(version, prefix, tag);
}
inline bool UpgradeFirmTablesUni(int version, const QString& prefix, int tag = 0) {
    return UpgradeFirmTables(version, prefix, tag);
}

// WersBaza of the firm's `firmy` row (the alias compared without regard to case), or 1 when the
// firm has no row.
int StoredSchemaVersion(const QString& prefix, int tag = 0);

// The default firm of a new database: makes sure `firmy` exists, adds the row of the firm "firma"
// (NS, Alias and Hasl "firma") when it is missing, creates its tables, seeds its dictionaries and
// upgrades it to the current version. Safe to run again.
bool CreateDefaultFirm(int tag = 0);
constexpr const char* DefaultFirmAlias = "firma";

// The numbered data steps of the upgrade (for the tests and the structure-check report).
QList<int> DataStepNumbers();

}  // namespace trovela
