/*
 * Gives each test an empty database and, where it can, fills it from a copy of tables an earlier
 * test in the same process already made. EngineTest builds a FreshDatabase, opens it in DM1 and
 * publishes it as FirmCopies::current; the table-making functions then go through FirmCopies::Use,
 * which either runs the given maker or restores a stored copy. Copies live in one static map keyed
 * by engine and set name. On SQLite and Firebird a copy is a file, while on MariaDB it is a whole
 * database handed from one ended test to the next. Connections to a database must be closed before
 * its FreshDatabase is destroyed, because the destructor decides between keeping and dropping it.
 */
#include "core/tests/TestDb.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/DbCreate.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/ListChanges.h"
#include "database/ListPositions.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "core/Globals.h"
#include "core/SqliteFunctions.h"
#include "core/StatementLog.h"

namespace trovela::test {

namespace {
// The directory is made at the first call and removed with its contents when the static is
// destroyed at program exit, so the files put here need no cleanup of their own to disappear.
QString TempFolder() {
    static QTemporaryDir dir;
    return dir.path();
}
// Joins milliseconds modulo 100000000, which repeat after about 27.8 hours, with a random number
// below 1000000, giving for example trvt_12345678_4321. The random part separates names made
// within the same millisecond or by test processes running side by side.
QString UniqueName() {
    return QString("trvt_%1_%2")
        .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
        .arg(QRandomGenerator::global()->bounded(1000000));
}
}  // namespace

// The copies of the tables the fixtures make, one for each program, engine and set of tables.
class FirmCopies {
public:
    // The EngineTest's database while its test runs.
    static inline FreshDatabase* current = nullptr;

    // A test's own database and the tag of DM1's connection to it.
    struct Target {
        // Null when no EngineTest is running; EmptyAndAlone then refuses the target and Use simply
        // runs the maker.
        FreshDatabase* db = nullptr;
        int tag = 0;
    };

    // Makes the tables by `make` in the target's empty database, or copies them from the first
    // test that made the same set on the engine. Anything but an empty database of the test's
    // own, open in DM1 at the tag and on no other connection of DM1, gets `make` as before.
    static void Use(const Target& t, const QString& what, const std::function<void()>& make);
    // The database at its destruction: true when kept on the server for a later test.
    static bool Keep(FreshDatabase& db);
    static void DropKept();

private:
    // One entry for each key in Copies(). SQLite and Firebird restore from the file alone and can
    // do so any number of times; MariaDB has one spare at most, which a test takes away and may
    // give back when it ends.
    struct Copy {
        QString file;                  // SQLite, Firebird: the database file as made
        QString structure;             // MariaDB: the tables, columns, indexes, triggers as made
        QMap<QString, qint64> sums;    // MariaDB: each table's checksum as made
        QMap<QString, QList<QSqlRecord>> rows;  // MariaDB: the rows of the tables made with some
        QStringList triggered;         // MariaDB: the tables with triggers
        ConnectionSettings spare;      // MariaDB: a database emptied back to this, for the next test
        qint64 makeMs = 0;             // MariaDB: how long the first test took to make them
        // Starts at 0, so the first emptying back is tried whenever making took at least 200 ms.
        // With makeMs 900, a keepMs of 450 still passes Keep's test (2 * 450 is not above 900),
        // but 451 stops it for the rest of the run, since only a successful keep writes this field
        // again.
        qint64 keepMs = 0;             // MariaDB: how long the last emptying back took
    };
    static QMap<QString, Copy>& Copies() {
        static QMap<QString, Copy> copies;
        return copies;
    }
    // Gives for example "SQLite tables firma: A,B". The tag itself is not part of the key, only
    // its engine, so tables made on one connection can serve a later test on the other.
    static QString Key(int tag, const QString& what) {
        return QString::fromStdString(EngineName(Engine(tag))) + " " + what;
    }
    // The function hides the enum's name inside the class, hence test::Engine as the return type;
    // in Engine::MySql the lookup before :: skips functions and still finds the enum.
    static test::Engine Engine(int tag) {
        switch (DialectOfTag(tag)) {
            case SqlDialect::MySql: return Engine::MySql;
            case SqlDialect::Firebird: return Engine::Firebird;
            default: return Engine::SQLite;
        }
    }
    static bool EmptyAndAlone(const Target& t);
    static bool SaveSqlite(const Target& t, const QString& file);
    static bool LoadSqlite(const Target& t, const QString& file);
    static bool Reopen(const Target& t, const ConnectionSettings& s, QString* error);
    static bool ReopenWith(const Target& t, const QString& file, bool save);
    static bool Describe(const QSqlDatabase& db, const QString& name, QString* structure,
                         QMap<QString, qint64>* sums, QStringList* tables);
    static bool Sums(const QSqlDatabase& db, const QStringList& tables, QMap<QString, qint64>* sums);
    static bool EmptyBack(const QSqlDatabase& db, const QString& name, const Copy& c);
    static bool Save(const Target& t, Copy& c, const QString& key);
    static bool TakeSpare(const Target& t, Copy& c, const QString& key);
};

namespace {
// SQLite's copy of one open database into another.
bool CopySqlite(sqlite3* from, sqlite3* to) {
    // A null handle turns into a failed copy, and the caller falls back on the maker.
    if (!from || !to) return false;
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) return false;
    // -1 copies all pages in one step, so SQLITE_DONE is the one result that means a complete
    // copy.
    const int step = sqlite3_backup_step(b, -1);
    // Finish has to run even after a failed step, because it releases the backup object. Both
    // results are tested because a step that ended busy or locked does not make finish report an
    // error.
    return sqlite3_backup_finish(b) == SQLITE_OK && step == SQLITE_DONE;
}

// A backtick inside the name is not escaped, so names read from the database go through
// IsSafeIdentifier before they are quoted here.
QString QuotedName(const QString& name) { return "`" + name + "`"; }

QStringList Column(QSqlQuery& q) {
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}
}  // namespace

// Decides whether Use may replace the whole database. Each doubtful case answers false, which
// costs only time, as the maker then runs normally; a wrong true would overwrite data or swap the
// database under another connection.
bool FirmCopies::EmptyAndAlone(const Target& t) {
    if (!t.db || !DM1 || (t.tag != 0 && t.tag != 2)) return false;
    const QSqlDatabase db = DbOfTag(t.tag), other = DbOfTag(t.tag == 0 ? 2 : 0);
    if (!db.isValid() || !db.isOpen() || db.databaseName() != t.db->settings_.database) return false;
    // For tag 0, ReopenWith takes the file to copy from DM1's settings, so these must name the
    // same database as the target.
    if (t.tag == 0 && DM1->Settings().database != t.db->settings_.database) return false;
    // The other connection of DM1, if open, is on another database (an older database being
    // imported, the other side of a synchronisation).
    if (other.isValid() && other.isOpen() && other.databaseName() == t.db->settings_.database)
        return false;
    // Each query yields a single number of user objects of several kinds, not just tables, so a
    // leftover routine or generator also counts as not empty.
    QString sql;
    switch (DialectOfTag(t.tag)) {
        case SqlDialect::SQLite: sql = "SELECT COUNT(*) FROM sqlite_master"; break;
        case SqlDialect::MySql:
            sql = "SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE())"
                  " + (SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE())"
                  " + (SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE())";
            break;
        case SqlDialect::Firebird:
            // RDB$DATABASE holds exactly one row, which makes the sum come back once. COALESCE
            // counts an object whose system flag is null as a user object.
            sql = "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)"
                  " + (SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)"
                  " + (SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)"
                  " + (SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)"
                  " + (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)"
                  " + (SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)"
                  " FROM RDB$DATABASE";
            break;
        default: return false;
    }
    QSqlQuery q(db);
    // A query that fails counts as not empty.
    return q.exec(sql) && q.next() && q.value(0).toLongLong() == 0;
}

// Copies through DM1's open connection, so unlike Firebird's copy it needs no closing and
// reopening.
bool FirmCopies::SaveSqlite(const Target& t, const QString& file) {
    sqlite3* to = nullptr;
    const bool ok = sqlite3_open_v2(file.toUtf8().constData(), &to,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
                    CopySqlite(SqliteHandleOf(DbOfTag(t.tag)), to);
    // sqlite3_open_v2 can hand back a handle even when it fails, so the close is unconditional;
    // closing a null handle does nothing.
    sqlite3_close(to);
    return ok;
}

// Overwrites the content of the open database in place, so DM1's connection stays as it is.
bool FirmCopies::LoadSqlite(const Target& t, const QString& file) {
    sqlite3* from = nullptr;
    // Opened without the CREATE flag, so a copy file that has gone missing is an error instead of
    // a new, empty source.
    const bool ok = sqlite3_open_v2(file.toUtf8().constData(), &from, SQLITE_OPEN_READWRITE,
                                    nullptr) == SQLITE_OK &&
                    CopySqlite(from, SqliteHandleOf(DbOfTag(t.tag)));
    sqlite3_close(from);
    return ok;
}

// DM1's connection of the tag opened again, on the database of `s`.
bool FirmCopies::Reopen(const Target& t, const ConnectionSettings& s, QString* error) {
    return t.tag == 2 ? DM1->OpenSecond(s, error) : DM1->Open(s, error);
}

// Firebird: the file is copied with no connection to it open.
bool FirmCopies::ReopenWith(const Target& t, const QString& file, bool save) {
    // Read before the connection is closed. DM1's settings describe its first connection, so for
    // tag 2 they come from the test's database.
    const ConnectionSettings s = t.tag == 2 ? t.db->settings_ : DM1->Settings();
    if (t.tag == 2)
        DM1->CloseSecond();
    else
        DM1->Close();
    bool ok;
    if (save) {
        ok = QFile::copy(s.database, file);
    } else {
        // QFile::copy never overwrites an existing file, so the test's empty database has to be
        // removed first.
        ok = QFile::remove(s.database) && QFile::copy(file, s.database);
    }
    QString error;
    if (!Reopen(t, s, &error)) {
        // Recording a failure matters beyond the message: Use checks HasFailure and then does not
        // run the maker without a connection.
        ADD_FAILURE() << "cannot open the test database again: " << error.toStdString();
        return false;
    }
    return ok;
}

// MariaDB: what a test could change in a database but its rows, and the checksum of each table.
bool FirmCopies::Describe(const QSqlDatabase& db, const QString& name, QString* structure,
                          QMap<QString, qint64>* sums, QStringList* tables) {
    // CONCAT_WS leaves out nulls, so nullable columns are replaced by '-'; otherwise a missing
    // value would shift the ones after it and two different rows could read alike. AUTO_INCREMENT
    // is included, so a counter moved by a test makes the texts differ and the database is not
    // kept.
    static const char* const kParts[] = {
        "SELECT CONCAT_WS('|', TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_COLLATION, "
        "IFNULL(AUTO_INCREMENT, '-'), CREATE_OPTIONS) FROM information_schema.TABLES "
        "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME",
        "SELECT CONCAT_WS('|', TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_TYPE, "
        "IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '-'), IFNULL(COLLATION_NAME, '-'), EXTRA) "
        "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
        "ORDER BY TABLE_NAME, ORDINAL_POSITION",
        "SELECT CONCAT_WS('|', TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, "
        "IFNULL(SUB_PART, '-'), NON_UNIQUE, IFNULL(COLLATION, '-')) FROM "
        "information_schema.STATISTICS WHERE TABLE_SCHEMA = ? "
        "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX",
        "SELECT CONCAT_WS('|', CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, "
        "IFNULL(REFERENCED_TABLE_NAME, '-'), IFNULL(REFERENCED_COLUMN_NAME, '-')) FROM "
        "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = ? "
        "ORDER BY TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION",
        "SELECT CONCAT_WS('|', CONSTRAINT_NAME, CHECK_CLAUSE) FROM "
        "information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ? ORDER BY CONSTRAINT_NAME",
        "SELECT CONCAT_WS('|', TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, "
        "EVENT_MANIPULATION, ACTION_ORDER, ACTION_STATEMENT) FROM information_schema.TRIGGERS "
        "WHERE TRIGGER_SCHEMA = ? ORDER BY TRIGGER_NAME",
        "SELECT CONCAT_WS('|', TABLE_NAME, VIEW_DEFINITION) FROM information_schema.VIEWS "
        "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME",
        "SELECT CONCAT_WS('|', ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION) FROM "
        "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ? ORDER BY ROUTINE_NAME",
        "SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = ? "
        "ORDER BY EVENT_NAME",
    };
    QStringList out;
    for (const char* part : kParts) {
        // Each part has exactly one placeholder, for the database name.
        QSqlQuery q(db);
        if (!q.prepare(part)) return false;
        q.addBindValue(name);
        if (!q.exec()) return false;
        // The "#" closes each part, even an empty one, so a row cannot seem to belong to the
        // neighbouring part.
        out << Column(q) << "#";
    }
    *structure = out.join('\n');
    QSqlQuery q(db);
    // Views are left out here, as they hold no rows of their own to checksum; their definitions
    // are in the structure text.
    if (!q.prepare("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND "
                   "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"))
        return false;
    q.addBindValue(name);
    if (!q.exec()) return false;
    *tables = Column(q);
    return Sums(db, *tables, sums);
}

// Adds one checksum for each table to the map, and fails if a table gives none.
bool FirmCopies::Sums(const QSqlDatabase& db, const QStringList& tables,
                      QMap<QString, qint64>* sums) {
    // CHECKSUM TABLE needs at least one name, so a database without tables succeeds with nothing
    // added.
    if (tables.isEmpty()) return true;
    QStringList quoted;
    for (const QString& t : tables) {
        // Table names cannot be bound as values and go into the statement's text, so one unusual
        // name makes the whole call fail.
        if (!IsSafeIdentifier(t, 64)) return false;
        quoted << QuotedName(t);
    }
    QSqlQuery q(db);
    // EXTENDED reads the rows themselves instead of relying on a checksum stored with the table.
    if (!q.exec("CHECKSUM TABLE " + quoted.join(", ") + " EXTENDED")) return false;
    // The server answers with database.table, and section('.', 1) cuts off the database:
    // trvt_1_2.orders becomes orders. Checksums from databases with different names can then be
    // compared by table.
    while (q.next()) {
        if (q.value(1).isNull()) return false;
        (*sums)[q.value(0).toString().section('.', 1)] = q.value(1).toLongLong();
    }
    return sums->size() >= tables.size();
}

// MariaDB: the tables a test changed emptied (TRUNCATE runs no triggers) and given back the rows
// they were made with; true when every table then holds what it was made with and nothing else of
// the database (nor a grant on it) changed.
bool FirmCopies::EmptyBack(const QSqlDatabase& db, const QString& name, const Copy& c) {
    QSqlQuery q(db);
    // An underscore is a wildcard in a grant's database name, so a grant may be stored with it
    // escaped, trvt\_1\_2 for trvt_1_2; the query looks for both spellings.
    const QString escaped = QString(name).replace("_", "\\_");
    if (!q.prepare("SELECT (SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ? AND "
                   "ID <> CONNECTION_ID()) + (SELECT COUNT(*) FROM mysql.db WHERE Db IN (?, ?)) + "
                   "(SELECT COUNT(*) FROM mysql.tables_priv WHERE Db IN (?, ?)) + "
                   "(SELECT COUNT(*) FROM mysql.columns_priv WHERE Db IN (?, ?)) + "
                   "(SELECT COUNT(*) FROM mysql.procs_priv WHERE Db IN (?, ?))"))
        return false;
    // Nine placeholders in all: this one for the process list, then the plain and the escaped name
    // for each of the four grant tables.
    q.addBindValue(name);
    for (int i = 0; i < 4; ++i) {
        q.addBindValue(name);
        q.addBindValue(escaped);
    }
    // The sum is above 0 as soon as another connection uses the database or a grant names it, and
    // either one rules out handing it to a later test.
    if (!q.exec() || !q.next() || q.value(0).toLongLong() != 0) return false;
    QString structure;
    QMap<QString, qint64> sums;
    QStringList tables;
    // Compared before anything is emptied, so a test that altered a table or added a trigger costs
    // no restoring work.
    if (!Describe(db, name, &structure, &sums, &tables) || structure != c.structure) return false;
    QStringList changed;
    for (const QString& t : tables)
        if (sums.value(t) != c.sums.value(t)) changed << t;
    // A test that only read leaves every checksum equal, and the database is kept as it stands.
    if (changed.isEmpty()) return true;
    QSqlQuery run(db);
    // TRUNCATE needs an exclusive lock on the table; after 5 seconds of waiting it fails and the
    // database is dropped instead of holding up the run.
    if (!run.exec("SET SESSION lock_wait_timeout = 5")) return false;
    for (const QString& t : changed) {
        if (!run.exec("TRUNCATE TABLE " + QuotedName(t))) return false;
        const QList<QSqlRecord> rows = c.rows.value(t);
        // Tables made without rows are finished once truncated.
        if (rows.isEmpty()) continue;
        // Rows put back would run the table's triggers, which were made after them.
        if (c.triggered.contains(t)) return false;
        // Names the columns explicitly and in the order of the stored records, so position i in
        // the record is also placeholder i.
        QStringList columns, marks;
        for (int i = 0; i < rows.first().count(); ++i) {
            if (!IsSafeIdentifier(rows.first().fieldName(i), 64)) return false;
            columns << QuotedName(rows.first().fieldName(i));
            marks << "?";
        }
        // Prepared once for each table and executed again with new values for each row.
        QSqlQuery insert(db);
        if (!insert.prepare("INSERT INTO " + QuotedName(t) + " (" + columns.join(", ") +
                            ") VALUES (" + marks.join(", ") + ")"))
            return false;
        for (const QSqlRecord& r : rows) {
            for (int i = 0; i < r.count(); ++i) insert.bindValue(i, r.value(i));
            if (!insert.exec()) return false;
        }
    }
    // Proves the restoring by result: a value that did not survive the trip through QSqlRecord
    // gives another checksum, and the database is not kept. The unchanged tables were already
    // compared above.
    QMap<QString, qint64> after;
    if (!Sums(db, changed, &after)) return false;
    for (const QString& t : changed)
        if (after.value(t) != c.sums.value(t)) return false;
    return true;
}

// Records the tables just made. For MariaDB nothing is copied to another place: the entry gets a
// description and the rows, and the test's own database becomes the candidate for the spare.
bool FirmCopies::Save(const Target& t, Copy& c, const QString& key) {
    switch (DialectOfTag(t.tag)) {
        case SqlDialect::SQLite:
            c.file = QDir(TempFolder()).filePath(UniqueName() + ".copy.db");
            return SaveSqlite(t, c.file);
        case SqlDialect::Firebird:
            c.file = QDir(TempFolder()).filePath(UniqueName() + ".copy.fdb");
            return ReopenWith(t, c.file, true);
        case SqlDialect::MySql: {
            const QSqlDatabase db = DbOfTag(t.tag);
            const QString name = t.db->settings_.database;
            QStringList tables;
            // Also checks every table name through Sums, which the SELECT built below relies on.
            if (!Describe(db, name, &c.structure, &c.sums, &tables)) return false;
            QSqlQuery q(db);
            if (!q.prepare("SELECT DISTINCT EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                           "WHERE TRIGGER_SCHEMA = ?"))
                return false;
            q.addBindValue(name);
            if (!q.exec()) return false;
            c.triggered = Column(q);
            for (const QString& table : tables) {
                // A table without rows gets no entry in c.rows, which EmptyBack reads as nothing
                // to put back.
                QSqlQuery rows(db);
                if (!rows.exec("SELECT * FROM " + QuotedName(table))) return false;
                while (rows.next()) c.rows[table] << rows.record();
            }
            // Set only after everything was read, since the key is what makes the destructor offer
            // this database to Keep.
            t.db->copyKey_ = key;
            return true;
        }
        default: return false;
    }
}

// Swaps the test's empty database for the spare: the connection moves over first, then the empty
// one is dropped and the FreshDatabase takes over the spare's settings.
bool FirmCopies::TakeSpare(const Target& t, Copy& c, const QString& key) {
    // No spare is there when the last one was not kept or another test still uses it; Use then
    // runs the maker.
    if (c.spare.database.isEmpty()) return false;
    const ConnectionSettings fresh = t.db->settings_;
    ConnectionSettings s = fresh;
    s.database = c.spare.database;
    if (t.tag == 2)
        DM1->CloseSecond();
    else
        DM1->Close();
    QString error;
    if (!Reopen(t, s, &error)) {
        ADD_FAILURE() << "cannot open the kept database: " << error.toStdString();
        // Goes back to the test's own database, which has not been dropped yet.
        Reopen(t, fresh, nullptr);
        return false;
    }
    // Dropped only now that the spare is open, so a failed switch still leaves the test a
    // database.
    DropDatabase(fresh);
    // From here the FreshDatabase owns the spare, and its destructor keeps or drops it again.
    t.db->settings_ = s;
    t.db->copyKey_ = key;
    // Cleared so that no second test can take the same database and DropKept does not drop it
    // while in use.
    c.spare = {};
    return true;
}

// The first request for a set runs the maker and saves the result; later ones restore it and run
// the maker only if that does not work. Makers are void and may stop at a fatal assertion, so
// success is judged by HasFailure.
void FirmCopies::Use(const Target& t, const QString& what, const std::function<void()>& make) {
    if (!EmptyAndAlone(t)) {
        make();
        return;
    }
    const QString key = Key(t.tag, what);
    const SqlDialect dialect = DialectOfTag(t.tag);
    const auto found = Copies().find(key);
    if (found != Copies().end()) {
        Copy& c = *found;
        bool copied = false;
        switch (dialect) {
            case SqlDialect::SQLite: copied = LoadSqlite(t, c.file); break;
            case SqlDialect::Firebird: copied = ReopenWith(t, c.file, false); break;
            case SqlDialect::MySql: copied = TakeSpare(t, c, key); break;
            default: break;
        }
        // A failure here means the connection could not be opened on the right database, so the
        // maker is not tried.
        if (copied || ::testing::Test::HasFailure()) return;
        make();
        // Made afresh on the server, it is kept at its end as the spare would have been.
        if (dialect == SqlDialect::MySql) t.db->copyKey_ = key;
        return;
    }
    QElapsedTimer made;
    made.start();
    make();
    // Tables from a failed test are never stored, as they may be incomplete.
    if (::testing::Test::HasFailure()) return;
    Copy c;
    c.makeMs = made.elapsed();
    // When saving fails no entry is made, so the next test asking for the set makes it and tries
    // to save again.
    if (Save(t, c, key)) Copies().insert(key, c);
}

bool FirmCopies::Keep(FreshDatabase& db) {
    // copyKey_ is set only for MariaDB tables made or taken through Use, so all other databases
    // are dropped.
    if (db.copyKey_.isEmpty() || DialectOf(db.settings_.kind) != SqlDialect::MySql) return false;
    const auto found = Copies().find(db.copyKey_);
    // One spare for each set is enough: of two databases holding the same tables, the first to end
    // is kept and the second dropped.
    if (found == Copies().end() || !found->spare.database.isEmpty()) return false;
    // Tables made quickly are made again: emptying a database back, opening the next test's
    // connection on it and dropping its own empty one take about 0.1 s on the server, and more
    // where the test changed many tables.
    if (found->makeMs < 200 || 2 * found->keepMs > found->makeMs) return false;
    QElapsedTimer keeping;
    keeping.start();
    // A separate connection is needed because TearDown has closed DM1's by now. EmptyBack leaves
    // its own connection out of its count.
    const QString connection = "trovela_test_keep";
    bool kept = false;
    {
        const ConnectionSettings& s = db.settings_;
        QSqlDatabase c = QSqlDatabase::addDatabase("QMYSQL", connection);
        c.setHostName(s.server.isEmpty() ? QString("localhost") : s.server);
        // Port 0 means none was given and leaves the driver's default in place.
        if (s.port) c.setPort(s.port);
        c.setUserName(s.user);
        c.setPassword(s.password);
        c.setDatabaseName(s.database);
        if (!s.socket.isEmpty()) c.setConnectOptions("UNIX_SOCKET=" + s.socket);
        kept = c.open() && EmptyBack(c, s.database, *found);
        c.close();
    }
    // Qt wants every QSqlDatabase object of a connection gone before its name is removed, which is
    // why c lives in the block above.
    QSqlDatabase::removeDatabase(connection);
    if (kept) {
        found->spare = db.settings_;
        // Covers connecting, comparing and restoring, and feeds the cost test for the next keep of
        // this set.
        found->keepMs = keeping.elapsed();
    }
    return kept;
}

// Databases on the server outlast the process, so spares stay there unless this runs. Clearing the
// map also makes any later request start afresh.
void FirmCopies::DropKept() {
    for (Copy& c : Copies()) {
        if (!c.spare.database.isEmpty()) DropDatabase(c.spare);
        c.spare = {};
        if (!c.file.isEmpty()) QFile::remove(c.file);
    }
    Copies().clear();
}

bool UnderCi() { return qEnvironmentVariable("CI") == "true"; }

// The result is part of the copy keys and of the parameterised test names, where googletest allows
// only letters, digits and underscores.
std::string EngineName(Engine e) {
    switch (e) {
        case Engine::SQLite: return "SQLite";
        case Engine::MySql: return "MariaDB";
        case Engine::Firebird: return "Firebird";
    }
    return "?";
}

// Only works out names and settings and creates nothing. A non-empty reason means the engine
// cannot be used here.
ConnectionSettings NewDatabaseSettings(Engine e, QString* reason) {
    ConnectionSettings s;
    reason->clear();
    switch (e) {
        case Engine::SQLite:
            s.kind = "";
            s.database = QDir(TempFolder()).filePath(UniqueName() + ".db");
            break;
        case Engine::Firebird:
            s.kind = "FBDSN";
            s.database = QDir(TempFolder()).filePath(UniqueName() + ".fdb");
            s.user = "SYSDBA";
            if (!QSqlDatabase::isDriverAvailable("QIBASE")) *reason = "no QIBASE driver";
            break;
        case Engine::MySql: {
            s.kind = "MYDSN";
            s.socket = qEnvironmentVariable("TROVELA_TEST_MYSQL_SOCKET");
            s.server = qEnvironmentVariable("TROVELA_TEST_MYSQL_HOST");
            s.port = qEnvironmentVariable("TROVELA_TEST_MYSQL_PORT").toInt();
            s.user = qEnvironmentVariable("TROVELA_TEST_MYSQL_USER", "root");
            s.password = qEnvironmentVariable("TROVELA_TEST_MYSQL_PASSWORD");
            s.database = UniqueName();
            // A socket or a host name is enough; the port, user and password have fallbacks.
            if (s.socket.isEmpty() && s.server.isEmpty())
                *reason = "no MariaDB server (TROVELA_TEST_MYSQL_SOCKET unset)";
            break;
        }
    }
    return s;
}

FreshDatabase::FreshDatabase(Engine e) {
    settings_ = NewDatabaseSettings(e, &reason_);
    // ok_ stays false, so the destructor has nothing to drop.
    if (!reason_.isEmpty()) return;
    // An embedded Firebird database is a copy of the first one the program created, not yet
    // opened: the same empty database without the engine making its file again.
    static QString emptyFirebird;
    if (e == Engine::Firebird && !emptyFirebird.isEmpty() &&
        QFile::copy(emptyFirebird, settings_.database)) {
        ok_ = true;
        return;
    }
    QString err;
    if (!CreateDatabase(settings_, &err)) {
        reason_ = "cannot create the database: " + err;
        return;
    }
    ok_ = true;
    // Copied straight after creation, before a test can open the file and write to it. If the copy
    // fails, the name stays empty and the next Firebird database created tries again.
    if (e == Engine::Firebird && emptyFirebird.isEmpty()) {
        const QString file = QDir(TempFolder()).filePath(UniqueName() + ".empty.fdb");
        if (QFile::copy(settings_.database, file)) emptyFirebird = file;
    }
}

FreshDatabase::~FreshDatabase() {
    if (ok_ && !FirmCopies::Keep(*this)) DropDatabase(settings_);
}

void EngineTest::SetUp() {
    // FAIL and GTEST_SKIP below leave SetUp early and googletest still calls TearDown, so dm_ can
    // be null there.
    db_ = std::make_unique<FreshDatabase>(engine());
    FirmCopies::current = db_.get();
    if (!db_->Ok()) {
        if (UnderCi()) FAIL() << EngineName(engine()) << " unavailable: " << db_->Reason().toStdString();
        GTEST_SKIP() << EngineName(engine()) << " unavailable: " << db_->Reason().toStdString();
    }
    dm_ = std::make_unique<TDM1>();
    QString err;
    ASSERT_TRUE(dm_->Open(db_->Settings(), &err)) << err.toStdString();
    DM1 = dm_.get();
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    AppClosing = "N";
}

// The order matters: the connection closes and dm_ goes before db_. On MariaDB, EmptyBack refuses
// a database that another connection still uses, so an open DM1 would prevent every keep.
void EngineTest::TearDown() {
    if (FirmCopies::current == db_.get()) FirmCopies::current = nullptr;
    if (dm_) dm_->Close();
    if (DM1 == dm_.get()) DM1 = nullptr;
    dm_.reset();
    db_.reset();
}

namespace {
// The ASSERT macros return from this function only, which is why Use asks HasFailure afterwards
// instead of relying on a result.
void MakeFirmTestTables(const QStringList& names, const QString& prefix) {
    for (const QString& name : names) {
        const TableDef* t = FindTable(name);
        ASSERT_TRUE(t) << name.toStdString();
        for (const QString& sql : CreateTableStatements(*t, prefix, DM1->Dialect()))
            ASSERT_EQ(ExecSql(sql), 1) << sql.toStdString() << ": " << LastExecError.toStdString();
    }
    // The searched tables get their search indexes, and the long lists' tables the counts of
    // their changes and the moves of their rows, as the firm set-up makes them.
    SchemaReport report;
    // These run after all the tables exist, and each call prints the failures gathered in the
    // shared report.
    ASSERT_TRUE(CompleteSearchIndexes(prefix, 0, report)) << report.failures.join("\n").toStdString();
    ASSERT_TRUE(CompleteListChanges(prefix, 0, report)) << report.failures.join("\n").toStdString();
    ASSERT_TRUE(CompleteListPositions(prefix, 0, report)) << report.failures.join("\n").toStdString();
}
}  // namespace

// The order of the names is part of the key: A,B and B,A are stored as two separate sets.
void CreateFirmTestTables(std::initializer_list<const char*> names, const QString& prefix) {
    QStringList list;
    for (const char* name : names) list << name;
    FirmCopies::Use({FirmCopies::current, 0}, "tables " + prefix + ": " + list.join(','),
                    [&] { MakeFirmTestTables(list, prefix); });
}

void CreateWholeFirmTestTables(const QString& prefix) {
    FirmCopies::Use({FirmCopies::current, 0}, "firm " + prefix, [&] {
        ASSERT_TRUE(CreateFirmTables(prefix)) << LastExecError.toStdString();
    });
}

// The "own " in front keeps a fixture's name apart from the "tables " and "firm " keys, whatever
// the fixture calls its set.
void CreateTestTables(const QString& what, const std::function<void()>& make) {
    FirmCopies::Use({FirmCopies::current, 0}, "own " + what, make);
}

// Takes the database explicitly instead of FirmCopies::current, so it also works for a second
// database or outside an EngineTest.
void CreateTestTables(FreshDatabase& db, int tag, const QString& what,
                      const std::function<void()>& make) {
    FirmCopies::Use({&db, tag}, "own " + what, make);
}

void DropKeptDatabases() { FirmCopies::DropKept(); }

QProcessEnvironment StationEnvironment(const ConnectionSettings& s) {
    // Starts from the parent's whole environment, so the child keeps settings such as library
    // paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TROVELA_WORKER_KIND", s.kind);
    env.insert("TROVELA_WORKER_SERVER", s.server);
    env.insert("TROVELA_WORKER_PORT", QString::number(s.port));
    env.insert("TROVELA_WORKER_DATABASE", s.database);
    env.insert("TROVELA_WORKER_USER", s.user);
    env.insert("TROVELA_WORKER_PASSWORD", s.password);
    env.insert("TROVELA_WORKER_SOCKET", s.socket);
    return env;
}

// Reads the same variable names that StationEnvironment writes, so the two must change together.
// An unset port becomes 0.
ConnectionSettings StationConnection() {
    ConnectionSettings s;
    s.kind = qEnvironmentVariable("TROVELA_WORKER_KIND");
    s.server = qEnvironmentVariable("TROVELA_WORKER_SERVER");
    s.port = qEnvironmentVariableIntValue("TROVELA_WORKER_PORT");
    s.database = qEnvironmentVariable("TROVELA_WORKER_DATABASE");
    s.user = qEnvironmentVariable("TROVELA_WORKER_USER");
    s.password = qEnvironmentVariable("TROVELA_WORKER_PASSWORD");
    s.socket = qEnvironmentVariable("TROVELA_WORKER_SOCKET");
    return s;
}

void ExpectSameRowsAsWithoutIndexName(const QString& sql, const QVariantList& params,
                                      const QString& label) {
    // The leading space belongs to the match, so "FROM t INDEXED BY i WHERE" becomes "FROM t
    // WHERE".
    static const QRegularExpression named(" INDEXED BY \\w+");
    auto ids = [&](const QString& statement) {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, statement, params))
            << LastExecError.toStdString() << " " << statement.toStdString();
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    };
    // Holds both ways: the index must be named on SQLite and must not be on the other engines.
    EXPECT_EQ(sql.contains(named), DialectOfTag(0) == SqlDialect::SQLite) << label.toStdString();
    const QStringList listed = ids(sql);
    // Without this, two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(listed.isEmpty()) << label.toStdString();
    EXPECT_EQ(listed, ids(QString(sql).remove(named))) << label.toStdString();
}

// Pairs two records of the same step: the hook's readings, each marked with the number of
// statements run before it, and the list of statements run. Statement i is matched with the
// reading marked i.
QList<int> CommitSyncsOfWrites(const std::function<void()>& step) {
    const bool sqlite = DialectOfTag(0) == SqlDialect::SQLite;
    // The setting as each statement begins, before it is recorded as run (a commit, recorded as
    // no statement, reads it too): the last reading before a statement is its own.
    QList<std::pair<int, int>> syncs;  // the statements run before, the setting
    SetStatementHook([&](int) {
        QSqlQuery q(DbOfTag(0));
        const int sync =
            sqlite && q.exec("PRAGMA synchronous") && q.next() ? q.value(0).toInt() : 0;
        syncs << std::pair(int(RecordedStatementRuns().size()), sync);
        return false;
    });
    RecordStatementRuns(true);
    step();
    const QList<TRecordedStatement> runs = RecordedStatementRuns();
    RecordStatementRuns(false);
    SetStatementHook({});
    QMap<int, int> atStatement;
    // Later readings replace earlier ones with the same number. After statement 0 a commit reads
    // at count 1, then statement 1 begins, also at count 1, and its reading is the one that stays.
    for (const auto& [before, sync] : syncs) atStatement[before] = sync;
    QList<int> out;
    for (int i = 0; i < runs.size(); ++i) {
        // Takes the text up to the first space, so "insert into t" counts as INSERT, while a
        // statement that opens with WITH is not counted as a write.
        const QString verb = runs[i].sql.trimmed().section(' ', 0, 0).toUpper();
        if ((verb == "INSERT" || verb == "UPDATE" || verb == "DELETE") && atStatement.contains(i))
            out << atStatement[i];
    }
    return out;
}

}  // namespace trovela::test
