#pragma once
// Older databases for the migration tests: made empty on an engine, brought to a version by the
// upgrade's own step table, and filled with older rows; the current firm on the test's engine.
#include <QString>
#include <QStringList>
#include <memory>

#include "core/Db.h"
#include "core/tests/TestDb.h"

namespace trovela::test {

// An older database of its own on the second connection of DM1: SQLite (the working copy of a
// Jet file) or MariaDB (the server route).
class OlderDatabase {
public:
    explicit OlderDatabase(Engine e);
    ~OlderDatabase();
    bool Ok() const { return ok_; }
    QString Reason() const { return reason_; }
    const ConnectionSettings& Settings() const { return db_->Settings(); }
    FreshDatabase& Database() { return *db_; }
    // Opens it on the second connection again (after an import closed it).
    bool Reopen();

private:
    std::unique_ptr<FreshDatabase> db_;
    bool ok_ = false;
    QString reason_;
};

// Makes the base layout and runs the steps from version 70 up to `version`, storing it.
void BuildOlderDatabase(int version = 410);
// The older database at the last version filled with the older firm (BuildOlderDatabase and
// FillOlderFirm), on the second connection, made once and copied for the tests after (the test
// kit's CreateTestTables).
void BuildOlderFirm(OlderDatabase& older);

// Appends a row to an older table (bound values).
void OlderInsert(const QString& table, const Row& values);

// The column names of a table of the older database, lower case, sorted.
QStringList OlderColumns(const QString& table);
// The tables of the older database, lower case, sorted.
QStringList OlderTables();

// The older database the engine's tests use: on MariaDB for the MariaDB target, else SQLite.
inline Engine OlderEngineFor(Engine target) {
    return target == Engine::MySql ? Engine::MySql : Engine::SQLite;
}

// The tables of the open firm that the imports write.
void CreateImportTargetTables();

// A small older firm: clients, goods, group tree, dictionaries, users, two invoices with lines
// (a VAT invoice and a receipt), a warehouse document, a purchase, a recurring invoice, a
// transfer, two reservations and an offer.
void FillOlderFirm();

}  // namespace trovela::test
