#pragma once
// Opening the older program's database on the second connection of the data module (tag 2).
//
// Three routes, as the older program kept its data:
// - a Jet file (FAKT.MDB). mdbtools reads it but cannot change it, and the upgrade changes the
//   older database in place, so the file's tables are copied into a SQLite working copy beside
//   it ("<file>.trovela.sqlite") and the copy is opened, upgraded and read. The user's file is
//   only ever read. A working copy made from the file as it is now is used again; one made
//   before the file changed is made anew.
// - an ODBC data source (the older program's "msdeqor", catalogue "fakt");
// - a database server (the older program's SQL Server instance "fakturysql" on the machine the
//   user names, through FreeTDS; or a MariaDB/MySQL server).
// The server account and its password are settings of the installation (section INSTALACJA of
// Param.ini): MIGUZ (default "sa") and MIGHASL (default the older program's own password), the
// password kept in the encrypted form of core/Secrets.h.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;

namespace trovela {

enum class LegacyRoute { File, Odbc, Server };

struct LegacyOpenRequest {
    LegacyRoute route = LegacyRoute::File;
    QString path;    // the Jet file
    QString server;  // the server machine
};

// The server account of the older database.
QString LegacyServerUser();
QString LegacyServerPassword();
// Stores the password in the encrypted form; false when it cannot be stored safely.
bool SetLegacyServerPassword(const QString& password);

// Opens the older database; false with the text to show in *error. *folder receives the folder
// of the older program's files (the Jet file's folder; "" on the server routes).
bool OpenLegacyConnection(const LegacyOpenRequest& request, QString* error,
                          QString* folder = nullptr);
bool LegacyConnectionOpen();
void CloseLegacyConnection();

// The working copy of a Jet file.
QString WorkingCopyPath(const QString& jetFile);

// The tables of an older database as a copy reads them: per table its columns (name and SQLite
// type) and then its rows, each value a text or Null.
class WorkingCopyWriter {
public:
    // Starts a new copy in a temporary file beside `path`.
    bool Begin(const QString& path, QString* error);
    bool AddTable(const QString& name, const QStringList& columns, const QStringList& types);
    bool AddRow(const QVariantList& values);
    // Keeps where the copy came from and puts the copy in place; Abort drops it.
    bool Finish(const QString& source, qint64 size, qint64 modified, QString* error);
    void Abort();
    ~WorkingCopyWriter();

private:
    QString path_, temp_, connection_, insert_;
    std::unique_ptr<QSqlQuery> query_;
    int columnCount_ = 0;
    bool open_ = false;
};

// Copies every user table of the Jet file through mdbtools into a new working copy. False with
// the reason in *error (a file mdbtools cannot read); the working copy is then not made.
bool CopyJetToWorkingCopy(const QString& jetFile, const QString& copyPath, QString* error);

// True when the working copy was made from the file as it is now.
bool WorkingCopyCurrent(const QString& jetFile, const QString& copyPath);

}  // namespace trovela
