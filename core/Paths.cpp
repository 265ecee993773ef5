#include "core/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace trovela {

namespace {
QString FromEnvOr(const char* var, const QString& fallback) {
    const QString v = qEnvironmentVariable(var);
    return v.isEmpty() ? fallback : v;
}
}  // namespace

QString ConfigFolder() {
    const QString home = qEnvironmentVariable("TROVELA_HOME");
    QString dir = !home.isEmpty()
                      ? home
                      : QDir(FromEnvOr("XDG_CONFIG_HOME", QDir::homePath() + "/.config"))
                            .filePath("Trovela");
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

QString DataFolder() {
    const QString home = qEnvironmentVariable("TROVELA_HOME");
    QString dir = !home.isEmpty()
                      ? home
                      : QDir(FromEnvOr("XDG_DATA_HOME", QDir::homePath() + "/.local/share"))
                            .filePath("Trovela");
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

QString DataPath(const QString& relative) { return QDir(DataFolder()).filePath(relative); }

QString EnsureDataFolder(const QString& relative) {
    const QString p = DataPath(relative);
    QDir().mkpath(p);
    return p;
}

QString ConfinedPath(const QString& folder, const QString& fileName) {
    const QString name = fileName.trimmed();
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') ||
        name.contains('\\') || name.contains(QChar(0)) || QDir::isAbsolutePath(name))
        return {};
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString full = QDir::cleanPath(base + "/" + name);
    if (!full.startsWith(base + "/")) return {};
    return full;
}

}  // namespace trovela
