#pragma once
// The central database of a firm's account: its tables and the numbered steps that create and
// upgrade them, from the version stored in firmy.WersBaza up to the last step.
//
// Each step is a list of statements. A statement whose change is already there (the table, column
// or index exists, the column to drop is gone, the key is made) counts as done; any other failure
// ends the upgrade before the step's number is stored, so the next connection runs the step again
// from its start. Every step can run again over its own partial work.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace trovela {

class CentralConnection;

struct CentralStatement {
    QString sql;
    QVariantList params;
    // Server error numbers that mean "already done" for this statement besides the common ones.
    QList<int> alsoDone;
    // Not a statement: the number columns of this replicated table that the server keeps as
    // four-byte floats (as the central databases made by older programs do) become doubles, in one
    // ALTER TABLE of the table; nothing when there are none.
    QString widenTable;
};

struct CentralSchemaStep {
    int version = 0;
    QList<CentralStatement> statements;
};

// The last step: a central database at this version needs nothing.
constexpr int CentralSchemaLastVersion = 72;

// The steps in rising order. The account names the firm's row in step 2; today dates the
// clean-up of old messages in step 49.
QList<CentralSchemaStep> CentralSchemaSteps(const QString& account, const QDate& today);

// The statements that make the central tables the server's own set-up provides before the first
// step (the accounts, the sessions and the five first replicated tables), for a new account's
// database; the account row itself is the administrator's.
QStringList CentralBaseTableStatements();

// Tables are made in UTF-8 (utf8mb4) whatever the server's default, so that Polish letters keep on
// a server set up for Western European text.
// The CREATE TABLE statement of a table that a step creates (with "IF NOT EXISTS"), and its
// CREATE INDEX statements; empty for an unknown table.
QString CentralCreateTable(const QString& table);
QStringList CentralCreateIndexes(const QString& table);

// Runs the steps above `version` on the connection, storing each step's number after it ran.
// Answers the version reached; *error holds the failure that stopped it ("" when none).
// upTo stops after that step (tests that need an older database).
int UpgradeCentralSchema(CentralConnection& central, int version, const QString& account,
                         QString* error, int upTo = CentralSchemaLastVersion);

}  // namespace trovela
