/*
 * Works out the configuration and data folders and keeps files and folders to the owning user.
 * TROVELA_HOME is asked first, then the XDG variable, then a default under the home directory;
 * OwnFolder then makes the folder and sets its mode. Nothing is cached, so a changed environment
 * counts from the next call. ConfinedPath only computes a path and touches no file.
 */
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovela {

namespace {
QString FromEnvOr(const char* var, const QString& fallback) {
    const QString v = qEnvironmentVariable(var);
    return v.isEmpty() ? fallback : v;
}
// The folder made when missing and kept for the user alone.
QString OwnFolder(const QString& dir) {
    QDir().mkpath(dir);
    RestrictToOwner(dir);
    return QDir::cleanPath(dir);
}
}  // namespace

bool RestrictToOwner(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    // lstat sees the link itself, so a symbolic link is turned away before chmod, which would
    // follow it, can change its target.
    if (lstat(p.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : 0600;
    if ((st.st_mode & 07777) == wanted) return true;
    return chmod(p.constData(), wanted) == 0;
}

bool EnsureOwnerOnlyFile(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    const int fd = open(p.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // The mode given to open counts only for a new file; fchmod sets it on an existing one too,
    // whose content stays because nothing truncates it.
    const bool ok = fchmod(fd, 0600) == 0;
    close(fd);
    return ok;
}

QString ConfigFolder() {
    const QString home = qEnvironmentVariable("TROVELA_HOME");
    QString dir = !home.isEmpty()
                      ? home
                      : QDir(FromEnvOr("XDG_CONFIG_HOME", QDir::homePath() + "/.config"))
                            .filePath("Trovela");
    return OwnFolder(dir);
}

QString DataFolder() {
    const QString home = qEnvironmentVariable("TROVELA_HOME");
    QString dir = !home.isEmpty()
                      ? home
                      : QDir(FromEnvOr("XDG_DATA_HOME", QDir::homePath() + "/.local/share"))
                            .filePath("Trovela");
    return OwnFolder(dir);
}

QString DataPath(const QString& relative) { return QDir(DataFolder()).filePath(relative); }

QString EnsureDataFolder(const QString& relative) {
    const QString base = DataFolder();
    const QString p = QDir(base).filePath(relative);
    QDir().mkpath(p);
    // Every folder from the data folder down to this one is the user's alone.
    for (QString f = QDir::cleanPath(p); f.startsWith(base + "/"); f = QFileInfo(f).path())
        RestrictToOwner(f);
    return p;
}

QString ConfinedPath(const QString& folder, const QString& fileName) {
    const QString name = fileName.trimmed();
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') ||
        name.contains('\\') || name.contains(QChar(0)) || QDir::isAbsolutePath(name))
        return {};
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString full = QDir::cleanPath(base + "/" + name);
    // The slash in the comparison matters: without it "/data/Exp2/x" would pass as lying inside
    // "/data/Exp".
    if (!full.startsWith(base + "/")) return {};
    return full;
}

}  // namespace trovela
