/*
 * Opens an older program's database as the data module's second connection, from a Jet file, an
 * ODBC source or a database server. A Jet file is not opened directly: its tables are streamed row
 * by row into a SQLite copy, which is stamped with the file's path, size and time, and a later
 * open compares that stamp to decide whether to copy again. The copy is written under a temporary
 * name in the order Begin, then AddTable followed by that table's AddRow calls, then Finish.
 * Server names, accounts and drivers come from the installation's settings, with built-in
 * defaults.
 */
#include "exchange/migration/LegacySource.h"

#include <mdbtools.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <memory>
#include <vector>

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "exchange/migration/LegacySchema.h"

namespace trovela {

namespace {

constexpr const char* kSection = "INSTALACJA";
constexpr const char* kDefaultPassword = "zoq$ruvl";

// An entry that is present but empty counts as missing, so the default applies to both.
QString Setting(const char* key, const QString& def) {
    const QString v = LMDIni().ReadString(kSection, QString::fromLatin1(key));
    return v.isEmpty() ? def : v;
}

// A server name goes into a connection text: only the characters of a host name.
bool SafeServerName(const QString& s) {
    // The name is pasted into "SERVER=...;", so ';', '=' and braces must not pass, or the name
    // could add entries of its own. An empty name fails as well, and so does a backslash: the
    // instance part comes from the settings.
    static const QRegularExpression ok("^[A-Za-z0-9._-]{1,100}$");
    return ok.match(s).hasMatch();
}

// Doubles inner quotes, so a column called a"b becomes "a""b". Names from the Jet file may hold
// spaces or reserved words and cannot go into SQL bare.
QString QuoteName(const QString& n) { return "\"" + QString(n).replace('"', "\"\"") + "\""; }

}  // namespace

QString LegacyServerUser() { return Setting("MIGUZ", "sa"); }

QString LegacyServerPassword() {
    // Asks whether the entry exists rather than whether it is empty, so an entry stored for an
    // empty password does not fall back to the default.
    if (!LMDIni().ValueExists(kSection, "MIGHASL")) return QString::fromLatin1(kDefaultPassword);
    return ReadPassword(LMDIni().ReadString(kSection, "MIGHASL"));
}

bool SetLegacyServerPassword(const QString& password) {
    const QString stored = StorePassword(password);
    // An empty result for a non-empty password means it could not be encrypted. Nothing is written
    // then, and the previous entry stays.
    if (!password.isEmpty() && stored.isEmpty()) return false;
    LMDIni().WriteString(kSection, "MIGHASL", stored);
    return true;
}

QString WorkingCopyPath(const QString& jetFile) { return jetFile + ".trovela.sqlite"; }

// ---- Working copy ---------------------------------------------------------------------------

WorkingCopyWriter::~WorkingCopyWriter() { Abort(); }

bool WorkingCopyWriter::Begin(const QString& path, QString* error) {
    // Numbers the connections, because Qt replaces an existing connection when a name is used
    // twice.
    static std::atomic<int> counter{0};
    path_ = path;
    temp_ = path + ".part";
    // A copy that was broken off leaves its .part file behind; it must go, or CREATE TABLE would
    // meet the old tables.
    QFile::remove(temp_);
    connection_ = QString("trovela_copy_%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection_);
        db.setDatabaseName(temp_);
        if (!db.open()) {
            if (error) *error = db.lastError().text();
            // Qt wants no handle left on a connection when it is removed, so this one is emptied
            // first. The inner blocks in the other methods serve the same purpose.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection_);
            return false;
        }
        // Journal and disk syncing are given up for speed. Until Finish renames it, the file is a
        // .part that the next Begin deletes.
        QSqlQuery(db).exec("PRAGMA journal_mode=OFF");
        QSqlQuery(db).exec("PRAGMA synchronous=OFF");
        // One transaction spans the whole copy, up to the commit in Finish; otherwise SQLite would
        // commit each row separately.
        db.transaction();
    }
    open_ = true;
    return true;
}

bool WorkingCopyWriter::AddTable(const QString& name, const QStringList& columns,
                                 const QStringList& types) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QStringList defs, marks, names;
    for (int i = 0; i < columns.size(); ++i) {
        defs << QuoteName(columns[i]) + " " + types.value(i, "TEXT");
        names << QuoteName(columns[i]);
        marks << "?";
    }
    QSqlQuery q(db);
    // Lower-case names: the steps and the imports name the tables in any case.
    if (!q.exec("CREATE TABLE " + QuoteName(name.toLower()) + " (" + defs.join(", ") + ")"))
        return false;
    columnCount_ = columns.size();
    // AddRow compares this text with its prepared query, so changing it here is what moves the
    // rows on to the new table.
    insert_ = "INSERT INTO " + QuoteName(name.toLower()) + " (" + names.join(", ") + ") VALUES (" +
              marks.join(", ") + ")";
    return true;
}

bool WorkingCopyWriter::AddRow(const QVariantList& values) {
    // Prepares once per table, at its first row, and reuses the query for the rows after it.
    if (!query_ || query_->lastQuery() != insert_) {
        query_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
        if (!query_->prepare(insert_)) return false;
    }
    // A row shorter than the table is filled up with Null, since value() gives an invalid QVariant
    // past the end; surplus values are ignored.
    for (int i = 0; i < columnCount_; ++i) query_->bindValue(i, values.value(i));
    return query_->exec();
}

bool WorkingCopyWriter::Finish(const QString& source, qint64 size, qint64 modified,
                               QString* error) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        QSqlQuery q(db);
        // The stamp that WorkingCopyCurrent reads. It is committed together with the tables, so a
        // stamped copy is a completed one.
        ok = q.exec("CREATE TABLE trovela_copy (source TEXT, size INTEGER, modified INTEGER)");
        if (ok) {
            ok = q.prepare("INSERT INTO trovela_copy VALUES (?, ?, ?)");
            q.addBindValue(source);
            q.addBindValue(size);
            q.addBindValue(modified);
            ok = ok && q.exec();
        }
        ok = ok && db.commit();
        if (!ok && error) *error = db.lastError().text();
    }
    Abort();  // closes the connection, keeps the file
    if (!ok) {
        QFile::remove(temp_);
        return false;
    }
    // QFile::rename does not overwrite, so the old copy has to be removed first. It survives until
    // this point, and a copy that fails earlier leaves it usable.
    QFile::remove(path_);
    if (!QFile::rename(temp_, path_)) {
        if (error) *error = "Nie można zapisać kopii roboczej " + path_;
        QFile::remove(temp_);
        return false;
    }
    return true;
}

// May be called repeatedly: open_ makes later calls do nothing, which the destructor relies on
// after Finish. The query goes first because it holds on to the connection. The .part file is left
// on disk.
void WorkingCopyWriter::Abort() {
    query_.reset();
    if (!open_) return;
    open_ = false;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen()) {
            db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection_);
}

// ---- Jet file through mdbtools --------------------------------------------------------------

namespace {

// Values are bound as text, and the column type makes SQLite convert them: "12" is stored as the
// number 12 in an INTEGER column but stays text in a TEXT one. Dates and memos fall under TEXT.
QString SqliteTypeOf(int mdbType) {
    switch (mdbType) {
        case MDB_BOOL:
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT: return "INTEGER";
        case MDB_MONEY:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC: return "REAL";
        default: return "TEXT";
    }
}

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};

}  // namespace

bool CopyJetToWorkingCopy(const QString& jetFile, const QString& copyPath, QString* error) {
    const QByteArray name = QFile::encodeName(jetFile);
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(name.constData(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        if (error) *error = "Nie można odczytać bazy danych z pliku " + jetFile;
        return false;
    }
    // Dates are copied as text in year, month, day order, such as 20240131, which also sorts
    // correctly as text.
    mdb_set_date_fmt(mdb.get(), "%Y%m%d");
    WorkingCopyWriter out;
    if (!out.Begin(copyPath, error)) return false;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table) continue;
        mdb_read_columns(table);
        mdb_rewind_table(table);
        QStringList columns, types;
        // mdbtools keeps the raw addresses of these buffers and lengths and fills them at each
        // fetch. The vectors are therefore sized beforehand and must not be resized while rows are
        // read.
        std::vector<std::vector<char>> bound(table->num_cols);
        std::vector<int> lens(table->num_cols, 0);
        std::vector<int> kinds(table->num_cols, 0);
        for (unsigned c = 0; c < table->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            columns << QString::fromUtf8(col->name);
            types << SqliteTypeOf(col->col_type);
            kinds[c] = col->col_type;
            bound[c].assign(mdb->bind_size + 1, 0);
            // mdbtools counts columns from 1 here, while the loop counts from 0.
            mdb_bind_column(table, int(c) + 1, bound[c].data(), &lens[c]);
        }
        bool ok = out.AddTable(QString::fromUtf8(entry->object_name), columns, types);
        while (ok && mdb_fetch_row(table)) {
            QVariantList row;
            for (unsigned c = 0; c < table->num_cols; ++c) {
                // Length 0 stands for Null, so an empty text also arrives as Null. OLE columns are
                // created, but their values are not copied.
                if (lens[c] == 0 || kinds[c] == MDB_OLE)
                    row << QVariant();
                else
                    row << QString::fromUtf8(bound[c].data(), lens[c]);
            }
            ok = out.AddRow(row);
        }
        // Freed before the result is tested, so that the early return does not leak it. On that
        // return the writer's destructor drops the connection, and an existing working copy stays
        // untouched.
        mdb_free_tabledef(table);
        if (!ok) {
            if (error)
                *error = "Nie można skopiować tabeli " + QString::fromUtf8(entry->object_name) +
                         " z pliku " + jetFile;
            return false;
        }
    }
    const QFileInfo info(jetFile);
    return out.Finish(info.absoluteFilePath(), info.size(),
                      info.lastModified().toMSecsSinceEpoch(), error);
}

// The stamp is compared with the Jet file, not with the copy itself, so upgrading the copy does
// not make it outdated. A new size, time or absolute path does, and so does a copy that cannot be
// opened or has no stamp.
bool WorkingCopyCurrent(const QString& jetFile, const QString& copyPath) {
    if (!QFileInfo::exists(copyPath)) return false;
    const QFileInfo info(jetFile);
    const QString connection = "trovela_copy_check";
    bool current = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(copyPath);
        // Read-only, so that the check cannot change the copy.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT source, size, modified FROM trovela_copy") && q.next())
                current = q.value(0).toString() == info.absoluteFilePath() &&
                          q.value(1).toLongLong() == info.size() &&
                          q.value(2).toLongLong() == info.lastModified().toMSecsSinceEpoch();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return current;
}

// ---- Opening --------------------------------------------------------------------------------

bool OpenLegacyConnection(const LegacyOpenRequest& r, QString* error, QString* folder) {
    if (folder) folder->clear();
    if (!DM1) {
        if (error) *error = "Brak połączenia z bazą danych";
        return false;
    }
    ConnectionSettings s;
    if (r.route == LegacyRoute::File) {
        const QFileInfo info(r.path);
        if (r.path.isEmpty() || !info.isFile()) {
            if (error) *error = "Nie znaleziono pliku " + r.path;
            return false;
        }
        const QString copy = WorkingCopyPath(info.absoluteFilePath());
        if (!WorkingCopyCurrent(info.absoluteFilePath(), copy) &&
            !CopyJetToWorkingCopy(info.absoluteFilePath(), copy, error))
            return false;
        s.kind = "";
        s.database = copy;
        if (folder) *folder = info.absolutePath();
    } else if (r.route == LegacyRoute::Odbc) {
        s.kind = "DSN";
        // On this route the database field carries a whole connection text, not a bare name.
        s.database = Setting("MIGODBC", "DSN=msdeqor;DATABASE=fakt");
        s.user = LegacyServerUser();
        s.password = LegacyServerPassword();
    } else {
        const QString kind = Setting("MIGSRV", "MSDSN").toUpper();
        const QString server = r.server.trimmed();
        if (!SafeServerName(server)) {
            if (error) *error = "Niepoprawna nazwa serwera: " + server;
            return false;
        }
        s.user = LegacyServerUser();
        s.password = LegacyServerPassword();
        const QString database = Setting("MIGBAZA", "fakt");
        // Whatever else MIGSRV holds is treated as MSDSN.
        if (kind == "MYDSN") {
            s.kind = "MYDSN";
            s.server = server;
            s.port = Setting("MIGPORT", "0").toInt();
            s.socket = Setting("MIGSOCKET", {});
            s.database = database;
        } else {
            s.kind = "MSDSN";
            const QString instance = Setting("MIGINSTANCJA", "fakturysql");
            const QString driver = Setting("MIGSTEROWNIK", "FreeTDS");
            // With the default settings, server BIURO gives
            // DRIVER={FreeTDS};SERVER=BIURO\fakturysql;DATABASE=fakt.
            s.database = "DRIVER={" + driver + "};SERVER=" + server +
                         (instance.isEmpty() ? QString() : "\\" + instance) +
                         ";DATABASE=" + database;
        }
    }
    DM1->CloseSecond();
    QString why;
    if (!DM1->OpenSecond(s, &why)) {
        if (error) *error = why;
        return false;
    }
    // This can be asked only once the connection is open. A wrong database is closed again, so
    // that LegacyConnectionOpen does not report it.
    if (!IsLegacyDatabase(2)) {
        DM1->CloseSecond();
        if (error) *error = "Wskazana baza nie jest bazą programu w poprzedniej wersji";
        return false;
    }
    return true;
}

bool LegacyConnectionOpen() { return DM1 && DM1->Db2().isOpen(); }

void CloseLegacyConnection() {
    if (DM1) DM1->CloseSecond();
}

}  // namespace trovela
