/*
 * Packs a database into one cabinet file, restores a database from such a file and sends the file
 * by mail. Making an archive writes a data file in the engine's own form into a temporary folder,
 * adds a short text description and packs the two. Restoring unpacks them, and goes on only if the
 * description matches the target's engine. SQLite is copied through its backup interface, MySQL
 * through the client programs, Firebird through its service manager. The steps share one
 * convention: a false result comes with a text in error, and long steps ask the progress callback
 * whether to go on.
 */
#include "database/Archive.h"

#include <ibase.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/Mail.h"
#include "core/Paths.h"
#include "database/Cabinet.h"
#include "database/Schema.h"

namespace trovela {

namespace {

// Used as the name inside the cabinet both when writing and when reading; under another name,
// archives already made could no longer be read.
const QString kInfoName = QStringLiteral("archiwum.txt");

// The name is stored in the description and compared again on restore. ParseInfo and
// RestoreArchive list the same three names, so a new one has to be added there too.
QString DataFileName(SqlDialect d) {
    switch (d) {
        case SqlDialect::MySql:
            return "baza.sql";
        case SqlDialect::Firebird:
            return "baza.fbk";
        default:
            return "baza.db";
    }
}

// An empty callback never cancels; a callback that returns false asks to stop.
bool Cancelled(const ArchiveProgress& progress, int percent) {
    return progress && !progress(percent);
}

// ---- SQLite -------------------------------------------------------------------------------------

QString SqliteError(sqlite3* db, const QString& fallback) {
    // The message belongs to the connection, so it is copied here and has to be fetched before the
    // connection is closed.
    const char* m = db ? sqlite3_errmsg(db) : nullptr;
    return m ? QString::fromUtf8(m) : fallback;
}

// Copies every page of one database into another through SQLite's online backup: the source is
// read in one snapshot, so a writer on another connection neither disturbs the copy nor waits for
// it (in WAL mode); a writer that holds the file locked is waited for.
bool SqliteBackup(const QString& from, const QString& to, bool createTarget, QString* error) {
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    // SQLite usually hands out a connection even when opening fails, so the failure paths below
    // have to close it as well.
    auto closeBoth = [&] {
        if (src) sqlite3_close(src);
        if (dst) sqlite3_close(dst);
    };
    // Without SQLITE_OPEN_CREATE a wrong source path is an error instead of a new empty database.
    // Write access is still asked for.
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        *error = "Nie można otworzyć bazy " + from + ": " + SqliteError(src, "");
        closeBoth();
        return false;
    }
    const int flags = SQLITE_OPEN_READWRITE | (createTarget ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, flags, nullptr) != SQLITE_OK) {
        *error = "Nie można otworzyć bazy " + to + ": " + SqliteError(dst, "");
        closeBoth();
        return false;
    }
    sqlite3_busy_timeout(src, 10000);
    sqlite3_busy_timeout(dst, 10000);
    // Errors of the backup are kept in the target connection, which is why the messages from here
    // on are read from dst.
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
        *error = SqliteError(dst, "Błąd kopii bazy");
        closeBoth();
        return false;
    }
    int rc;
    int waits = 0;
    do {
        // -1 copies all remaining pages in one step, so without locks the loop runs once and ends
        // with SQLITE_DONE.
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Gives up on the 601st busy answer. The pauses alone add up to 600 x 50 ms = 30 s, on
            // top of any waiting in the busy timeouts. rc keeps its busy value, which selects the
            // message about the lock below.
            if (++waits > 600) break;
            sqlite3_sleep(50);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Has to come before closeBoth: sqlite3_close refuses to close a connection that still has an
    // unfinished backup.
    sqlite3_backup_finish(b);
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        *error = rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                     ? QString("Baza danych jest zablokowana przez inne stanowisko")
                     : SqliteError(dst, "Błąd kopii bazy");
    closeBoth();
    return ok;
}

// The copy as one self-contained file, checked.
bool SqliteFinishCopy(const QString& file, QString* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        *error = SqliteError(db, "Błąd kopii bazy");
        sqlite3_close(db);
        return false;
    }
    // A copy of a database in WAL mode is in WAL mode too, and could keep data in a side file.
    // Only this one file goes into the cabinet, so the mode is switched back first.
    bool ok =
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    QString check;
    sqlite3_stmt* st = nullptr;
    // quick_check answers with the single row "ok" when it finds nothing wrong, otherwise with
    // descriptions of problems; the first row is enough to tell and to show.
    if (ok && sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        check = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Runs on every path; finalizing a null statement does nothing. It must precede sqlite3_close,
    // which fails while a statement is open.
    sqlite3_finalize(st);
    if (!ok || check != "ok") {
        *error = "Kopia bazy jest uszkodzona: " + (check.isEmpty() ? SqliteError(db, "") : check);
        ok = false;
    }
    sqlite3_close(db);
    return ok;
}

// ---- MySQL / MariaDB ----------------------------------------------------------------------------

QString Tool(const QStringList& names) {
    // The order of the names is the order of preference; an empty result means that none was found
    // on the path.
    for (const QString& n : names) {
        const QString p = QStandardPaths::findExecutable(n);
        if (!p.isEmpty()) return p;
    }
    return {};
}

// Backslashes are doubled before quotes are escaped; the other way round, the backslashes added
// for the quotes would be doubled too. For example a"b\c becomes "a\"b\\c", with the outer quotes
// included.
QString OptionValue(const QString& v) {
    QString t = v;
    t.replace("\\", "\\\\");
    t.replace("\"", "\\\"");
    return "\"" + t + "\"";
}

// The client options of the account in a file that only the user can read.
bool WriteClientOptions(const ConnectionSettings& s, const QString& file, QString* error) {
    // Each option takes one line of the file, so a line break inside a value would end it and
    // start another option.
    for (const QString& v : {s.user, s.password, s.server, s.socket}) {
        if (v.contains('\n') || v.contains('\r')) {
            *error = "Niedozwolony znak w ustawieniach połączenia";
            return false;
        }
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = "Nie można zapisać pliku " + file;
        return false;
    }
    // Done while the file is still empty, before the password is written to it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Declared after f and so destroyed before it: the stream flushes its text and then the file
    // closes, all before the caller starts the tool.
    QTextStream out(&f);
    out << "[client]\n";
    if (!s.user.isEmpty()) out << "user=" << OptionValue(s.user) << "\n";
    if (!s.password.isEmpty()) out << "password=" << OptionValue(s.password) << "\n";
    if (!s.socket.isEmpty()) out << "socket=" << OptionValue(s.socket) << "\n";
    if (!s.server.isEmpty()) out << "host=" << OptionValue(s.server) << "\n";
    if (s.port > 0) out << "port=" << s.port << "\n";
    out << "default-character-set=utf8mb4\n";
    return true;
}

// Runs a tool to its end; the progress is asked between waits and may stop it.
bool RunTool(QProcess& p, const QString& program, const QStringList& args,
             const ArchiveProgress& progress, bool* cancelled, QString* error) {
    // Arguments go as a list, without a shell, so spaces in paths need no quoting.
    p.start(program, args);
    if (!p.waitForStarted(20000)) {
        *error = "Nie można uruchomić programu " + program;
        return false;
    }
    // Counts waits, not work done: the reported percentage starts at 10, gains one every 200 ms
    // and stays at 90 after about 16 seconds.
    int tick = 0;
    while (!p.waitForFinished(200)) {
        // waitForFinished also returns false for a process that has already ended, so without this
        // test the loop could go on forever.
        if (p.state() == QProcess::NotRunning) break;
        if (Cancelled(progress, qMin(90, 10 + tick++))) {
            // The wait after the kill lets the process end before its QProcess is destroyed and
            // the caller removes the files it used.
            p.kill();
            p.waitForFinished(5000);
            *cancelled = true;
            *error = "Przerwano";
            return false;
        }
    }
    // A crash and a nonzero exit code both count as failure. If the tool wrote nothing to its
    // error output, the exit code stands in for the message.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString msg = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (msg.isEmpty()) msg = QString("kod %1").arg(p.exitCode());
        *error = QFileInfo(program).fileName() + ": " + msg;
        return false;
    }
    return true;
}

bool MySqlDump(const ConnectionSettings& s, const QString& out, const QString& work,
               const ArchiveProgress& progress, bool* cancelled, QString* error) {
    // The name becomes an argument on the tool's command line, so one that IsSafeIdentifier
    // rejects stops here, before any tool is looked for.
    if (!IsSafeIdentifier(s.database, 64)) {
        *error = "Niedozwolona nazwa bazy danych: " + s.database;
        return false;
    }
    const QString tool = Tool({"mariadb-dump", "mysqldump"});
    if (tool.isEmpty()) {
        *error = "Brak programu mariadb-dump (pakiet mariadb-client)";
        return false;
    }
    const QString options = QDir(work).filePath("klient.cnf");
    if (!WriteClientOptions(s, options, error)) return false;
    QProcess p;
    // The client tools accept --defaults-file only as the first argument. --single-transaction
    // reads transactional tables as of one moment without locking them, and --quick fetches rows
    // one by one instead of holding whole tables in memory.
    const bool ok = RunTool(p, tool,
                            {"--defaults-file=" + options, "--single-transaction", "--quick",
                             "--result-file=" + out, s.database},
                            progress, cancelled, error);
    // The file holds the password, so it goes as soon as the tool has ended, whether or not the
    // dump succeeded.
    QFile::remove(options);
    return ok;
}

bool MySqlRestore(const ConnectionSettings& s, const QString& dump, const QString& work,
                  QString* error) {
    if (!IsSafeIdentifier(s.database, 64)) {
        *error = "Niedozwolona nazwa bazy danych: " + s.database;
        return false;
    }
    const QString tool = Tool({"mariadb", "mysql"});
    if (tool.isEmpty()) {
        *error = "Brak programu mariadb (pakiet mariadb-client)";
        return false;
    }
    const QString options = QDir(work).filePath("klient.cnf");
    if (!WriteClientOptions(s, options, error)) return false;
    QProcess p;
    // The client runs the statements it reads from its standard input. The redirection has to be
    // set before RunTool starts the process.
    p.setStandardInputFile(dump);
    // Only fills the parameter: the empty progress passed to RunTool cannot cancel, so a restore
    // runs to its end.
    bool cancelled = false;
    const bool ok =
        RunTool(p, tool, {"--defaults-file=" + options, s.database}, {}, &cancelled, error);
    QFile::remove(options);
    return ok;
}

// ---- Firebird -----------------------------------------------------------------------------------

QString StatusText(const ISC_STATUS* status) {
    char buf[512];
    // fb_interpret moves this pointer on by one message per call and returns 0 after the last; the
    // status array itself stays as it was.
    const ISC_STATUS* p = status;
    QString msg;
    while (fb_interpret(buf, sizeof buf, &p)) msg += QString::fromLocal8Bit(buf) + " ";
    return msg.trimmed();
}

// Builds the byte blocks that the Firebird service calls take: a tag, then for texts a length and
// the bytes. The tag decides the width of the length, so Text1 and Text2 cannot stand in for each
// other.
class ServiceBuffer {
  public:
    void Add(char c) { b_.append(c); }
    // The length is one byte, so a value may have at most 255 bytes.
    void Text1(char tag, const QByteArray& v) {
        b_.append(tag);
        b_.append(char(v.size()));
        b_.append(v);
    }
    // The length is two bytes, low byte first: 300 bytes are announced as 2C 01.
    void Text2(char tag, const QByteArray& v) {
        b_.append(tag);
        b_.append(char(v.size() & 0xff));
        b_.append(char((v.size() >> 8) & 0xff));
        b_.append(v);
    }
    // Four bytes, low byte first, whatever the byte order of the machine.
    void Int(char tag, quint32 v) {
        b_.append(tag);
        for (int i = 0; i < 4; ++i) b_.append(char((v >> (8 * i)) & 0xff));
    }
    const QByteArray& Bytes() const { return b_; }

  private:
    QByteArray b_;
};

// Runs a backup or restore in the engine's service manager (the server's, or the embedded
// engine's of this process when no server is named) and waits for its end.
bool FirebirdService(const ConnectionSettings& s, const ServiceBuffer& request,
                     const ArchiveProgress& progress, bool* cancelled, QString* error) {
    // Without a server this plain name reaches the engine in the process; with the server "serwer"
    // and port 3051 it becomes "serwer/3051:service_mgr".
    QString name = "service_mgr";
    if (!s.server.isEmpty()) {
        QString host = s.server;
        if (s.port > 0) host += "/" + QString::number(s.port);
        name = host + ":service_mgr";
    }
    ServiceBuffer spb;
    // The two version bytes have to open the block, ahead of the user name and password.
    spb.Add(char(isc_spb_version));
    spb.Add(char(isc_spb_current_version));
    spb.Text1(char(isc_spb_user_name), (s.user.isEmpty() ? QString("SYSDBA") : s.user).toUtf8());
    if (!s.password.isEmpty()) spb.Text1(char(isc_spb_password), s.password.toUtf8());
    ISC_STATUS_ARRAY status{};
    isc_svc_handle svc = 0;
    QByteArray service = name.toLocal8Bit();
    if (isc_service_attach(status, 0, service.data(), &svc, ISC_USHORT(spb.Bytes().size()),
                           spb.Bytes().constData())) {
        *error = StatusText(status);
        return false;
    }
    bool ok = true;
    // Starting only hands over the request; the work goes on in the service while the loop below
    // reads its output.
    if (isc_service_start(status, &svc, nullptr, ISC_USHORT(request.Bytes().size()),
                          request.Bytes().constData())) {
        *error = StatusText(status);
        ok = false;
    }
    QStringList lines;
    int tick = 0;
    while (ok) {
        // Asks for the next line of output, and the call waits until there is one. The answer is a
        // tag byte, a two-byte length with the low byte first, and the text from offset 3.
        char items[] = {isc_info_svc_line};
        char result[8192];
        if (isc_service_query(status, &svc, nullptr, 0, nullptr, sizeof items, items, sizeof result,
                              result)) {
            *error = StatusText(status);
            ok = false;
            break;
        }
        if (result[0] != isc_info_svc_line) break;
        const int len = int(isc_vax_integer(result + 1, 2));
        if (len == 0) break;  // the service has ended
        lines << QString::fromUtf8(result + 3, len);
        // Only the last 20 lines are kept, as material for an error message.
        if (lines.size() > 20) lines.removeFirst();
        if (++tick % 50 == 0 && Cancelled(progress, qMin(90, 10 + tick / 50))) {
            // The service cannot be stopped from here; it is left to finish, its file removed.
            *cancelled = true;
        }
    }
    isc_service_detach(status, &svc);
    if (ok && *cancelled) {
        *error = "Przerwano";
        return false;
    }
    if (!ok && error->isEmpty()) *error = lines.join("\n");
    if (ok) {
        // A service can fail although every call succeeded, and then says so only in its output,
        // so the kept lines are searched as well.
        for (const QString& l : lines) {
            if (l.contains("ERROR", Qt::CaseInsensitive)) {
                *error = lines.join("\n");
                return false;
            }
        }
    }
    return ok;
}

bool FirebirdBackup(const ConnectionSettings& s, const QString& out,
                    const ArchiveProgress& progress, bool* cancelled, QString* error) {
    ServiceBuffer req;
    req.Add(char(isc_action_svc_backup));
    req.Text2(char(isc_spb_dbname), QFile::encodeName(s.database));
    req.Text2(char(isc_spb_bkp_file), QFile::encodeName(out));
    // Verbose output supplies the lines that FirebirdService counts for progress and searches for
    // errors.
    req.Add(char(isc_spb_verbose));
    if (!FirebirdService(s, req, progress, cancelled, error)) return false;
    // The engine writes this file itself, and a named server opens the path on its own machine.
    // The service ending without an error therefore does not prove that the file is here.
    if (!QFileInfo(out).isFile() || QFileInfo(out).size() == 0) {
        *error = "Nie powstała kopia bazy Firebird";
        return false;
    }
    return true;
}

bool FirebirdRestore(const ConnectionSettings& s, const QString& fbk, QString* error) {
    ServiceBuffer req;
    req.Add(char(isc_action_svc_restore));
    req.Text2(char(isc_spb_bkp_file), QFile::encodeName(fbk));
    req.Text2(char(isc_spb_dbname), QFile::encodeName(s.database));
    // Lets the restore overwrite the target database if it already exists.
    req.Int(char(isc_spb_options), isc_spb_res_replace);
    req.Add(char(isc_spb_verbose));
    bool cancelled = false;
    return FirebirdService(s, req, {}, &cancelled, error);
}

// ---- the description ----------------------------------------------------------------------------

bool WriteInfo(const QString& file, SqlDialect d) {
    // Writes one key=value pair per line, such as Plik=baza.db; ParseInfo looks for the same keys.
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&f);
    out << "Silnik=" << ArchiveEngineName(d) << "\n"
        << "Plik=" << DataFileName(d) << "\n"
        << "Data=" << QDateTime::currentDateTime().toString("yyyyMMddHHmm") << "\n"
        << "WersjaBazy=" << CurrentSchemaVersion << "\n";
    return true;
}

ArchiveInfo ParseInfo(const QString& file) {
    ArchiveInfo info;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        info.error = "Archiwum nie zawiera opisu " + kInfoName;
        return info;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Splits at the first '=', so a value may contain more of them. Lines without one and
        // unknown keys are skipped, and a repeated key keeps its last value.
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        const QString k = line.left(eq).trimmed(), v = line.mid(eq + 1).trimmed();
        if (k == "Silnik")
            info.engine = v;
        else if (k == "Plik")
            info.dataFile = v;
        else if (k == "Data")
            info.created = v;
        else if (k == "WersjaBazy")
            info.schemaVersion = v.toInt();
    }
    // The name comes from inside the archive and is later joined to the work folder to form a
    // path, so nothing but the three known names is accepted.
    const QStringList known{"baza.db", "baza.sql", "baza.fbk"};
    if (info.engine.isEmpty() || !known.contains(info.dataFile)) {
        info.error = "Nieznany rodzaj archiwum";
        return info;
    }
    info.ok = true;
    return info;
}

}  // namespace

// These names are stored in archives and compared on restore, so changing one makes existing
// archives of that engine unusable; they also appear in messages.
QString ArchiveEngineName(SqlDialect d) {
    switch (d) {
        case SqlDialect::SQLite:
            return "SQLite";
        case SqlDialect::MySql:
            return "MySQL";
        case SqlDialect::Firebird:
            return "Firebird";
        case SqlDialect::MsSql:
            return "SQL Server";
        case SqlDialect::Odbc:
            return "ODBC";
    }
    return {};
}

QString ArchiveFolder() { return EnsureDataFolder("Archiwum"); }

// The time goes down to the minute, so two calls within the same minute give the same name.
QString NewArchiveFileName() {
    return QDir(ArchiveFolder())
        .filePath("Archiwum_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmm") + ".cab");
}

// r.ok is set only at the very end; each earlier return leaves it false and gives the reason in
// r.error, and r.cancelled tells a stop by the user from a failure.
ArchiveResult MakeArchive(const ConnectionSettings& source, const QString& cabFile,
                          const ArchiveProgress& progress) {
    ArchiveResult r;
    r.file = cabFile;
    const SqlDialect d = DialectOf(source.kind);
    // The folder and the uncompressed data in it are removed when this object goes out of scope,
    // on every return.
    QTemporaryDir work;
    if (!work.isValid()) {
        r.error = "Nie można utworzyć folderu tymczasowego";
        return r;
    }
    if (Cancelled(progress, 0)) {
        r.cancelled = true;
        r.error = "Przerwano";
        return r;
    }
    const QString data = work.filePath(DataFileName(d));
    bool ok = false;
    switch (d) {
        case SqlDialect::SQLite:
            // The copy is checked only if it was made, so an error from the first step is not
            // overwritten by the second.
            ok = SqliteBackup(source.database, data, true, &r.error) &&
                 SqliteFinishCopy(data, &r.error);
            break;
        case SqlDialect::MySql:
            ok = MySqlDump(source, data, work.path(), progress, &r.cancelled, &r.error);
            break;
        case SqlDialect::Firebird:
            ok = FirebirdBackup(source, data, progress, &r.cancelled, &r.error);
            break;
        default:
            r.error = "Archiwum bazy " + ArchiveEngineName(d) +
                      " wykonuje się narzędziami serwera bazy danych";
            return r;
    }
    if (!ok) return r;
    const QString info = work.filePath(kInfoName);
    if (!WriteInfo(info, d)) {
        r.error = "Nie można zapisać opisu archiwum";
        return r;
    }
    if (Cancelled(progress, 50)) {
        r.cancelled = true;
        r.error = "Przerwano";
        return r;
    }
    // Packing takes the second half of the scale: 40 percent of the cabinet is reported as 70.
    // This callback returns true to go on, the opposite of Cancelled.
    const bool written =
        WriteCabinet(cabFile, {{kInfoName, info}, {DataFileName(d), data}}, &r.error,
                     [&](int pct) { return !Cancelled(progress, 50 + pct / 2); });
    if (!written) {
        // A cancel during packing is recognised by this text alone, so it has to stay identical to
        // the one WriteCabinet gives.
        r.cancelled = r.error == "Przerwano";
        return r;
    }
    // The answer is ignored, since the archive is already complete.
    if (progress) progress(100);
    r.ok = true;
    return r;
}

ArchiveInfo ReadArchiveInfo(const QString& cabFile) {
    ArchiveInfo info;
    QTemporaryDir work;
    QStringList got;
    // Extracts only the description, so the large data file is not written out. If the description
    // is not there, ParseInfo reports it because it cannot open the file.
    if (!ExtractCabinet(cabFile, work.path(), {kInfoName}, &got, &info.error)) return info;
    return ParseInfo(work.filePath(kInfoName));
}

ArchiveResult RestoreArchive(const QString& cabFile, const ConnectionSettings& target) {
    ArchiveResult r;
    r.file = cabFile;
    QTemporaryDir work;
    QStringList got;
    // All possible data files are asked for, because the description that names the right one
    // comes out in the same pass; got tells which were found.
    if (!ExtractCabinet(cabFile, work.path(), {kInfoName, "baza.db", "baza.sql", "baza.fbk"}, &got,
                        &r.error))
        return r;
    const ArchiveInfo info = ParseInfo(work.filePath(kInfoName));
    if (!info.ok) {
        r.error = info.error;
        return r;
    }
    const SqlDialect d = DialectOf(target.kind);
    // Both the engine and the file name must fit the target, because each data file can be read
    // only by the engine that made it. This is settled before the target is touched.
    if (info.engine != ArchiveEngineName(d) || info.dataFile != DataFileName(d)) {
        r.error = "Archiwum bazy " + info.engine + " nie może być odtworzone w bazie " +
                  ArchiveEngineName(d) + ". Użyj kopiowania baz danych.";
        return r;
    }
    const QString data = work.filePath(info.dataFile);
    if (!got.contains(info.dataFile) || !QFileInfo(data).isFile()) {
        r.error = "Archiwum nie zawiera pliku " + info.dataFile;
        return r;
    }
    bool ok = false;
    switch (d) {
        // The same copy as in MakeArchive with source and target exchanged: the target's content
        // is replaced by the archive's.
        case SqlDialect::SQLite:
            // A new file is made; an existing one (even while open) gets the archive's pages.
            ok = SqliteBackup(data, target.database, true, &r.error);
            break;
        case SqlDialect::MySql:
            ok = MySqlRestore(target, data, work.path(), &r.error);
            break;
        case SqlDialect::Firebird:
            ok = FirebirdRestore(target, data, &r.error);
            break;
        default:
            break;
    }
    r.ok = ok;
    return r;
}

QString MailArchive(const QString& cabFile, const QString& addresses) {
    // A missing file is answered with a message before any sending is tried; otherwise the answer
    // of the mail function is passed on as it is.
    if (!QFileInfo(cabFile).isFile()) return "Nie znaleziono pliku " + cabFile;
    return SendMailWithAttachments(addresses, "Archiwum danych " + QFileInfo(cabFile).fileName(),
                                   "W załączniku archiwum danych programu.", cabFile);
}

}  // namespace trovela
