#pragma once
// Archives of the data: a cabinet file (.cab) holding a consistent copy of the whole database and
// a short description of it, made while other workstations go on working, restored over a
// database of the same engine, and mailed through the firm's mail account.
//
// What the cabinet holds, by engine:
//   SQLite    "baza.db": a copy made with SQLite's online backup, one read snapshot of the file
//   MySQL     "baza.sql": mariadb-dump (or mysqldump) of the database in one transaction
//   Firebird  "baza.fbk": the engine's own backup (the format of gbak) made through its service
//             manager, which also serves the embedded engine of this program's own process
// and "archiwum.txt" with the engine, the file, the time and the program's schema version.
//
// The account's password reaches the dump tools through a file only the user can read, never the
// command line. A cabinet keeps at most 2 GB of uncompressed data (a limit of the format).
#include <QString>
#include <functional>

#include "core/Db.h"

namespace trovela {

// Called with a percentage now and then; answering false cancels (nothing is left behind).
using ArchiveProgress = std::function<bool(int percent)>;

struct ArchiveResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
    QString file;
    explicit operator bool() const { return ok; }
};

// What "archiwum.txt" of a cabinet says.
struct ArchiveInfo {
    bool ok = false;
    QString error;
    QString engine;  // "SQLite", "MySQL", "Firebird"
    QString dataFile;
    QString created;  // "yyyyMMddHHmm"
    int schemaVersion = 0;
};

// The engine names of the archives.
QString ArchiveEngineName(SqlDialect d);

// The folder of the archives ("Archiwum" in the data folder, made on demand) and a new archive's
// proposed file name in it ("Archiwum_yyyyMMdd_HHmm.cab").
QString ArchiveFolder();
QString NewArchiveFileName();

// Makes the archive of the database the settings name into the cabinet file (replaced when it
// exists). The database stays open for everybody meanwhile.
ArchiveResult MakeArchive(const ConnectionSettings& source, const QString& cabFile,
                          const ArchiveProgress& progress = {});

// Reads the description of a cabinet.
ArchiveInfo ReadArchiveInfo(const QString& cabFile);

// Restores the cabinet over the database the settings name, which must be of the archive's
// engine: the SQLite file gets the archive's pages through the online backup (other connections
// of the file see the restored data at their next statement); a MySQL database gets the dump
// replayed (its tables replaced); a Firebird database is replaced by the restore, so nobody may be
// attached to it (close the program's own connection first).
ArchiveResult RestoreArchive(const QString& cabFile, const ConnectionSettings& target);

// Sends the cabinet to the addresses through the open firm's mail account; answers kMailOk or the
// error text (core/Mail.h).
QString MailArchive(const QString& cabFile, const QString& addresses);

}  // namespace trovela
