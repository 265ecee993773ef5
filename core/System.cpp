#include "core/System.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The build passes the project's version; a build without it reports the version of this source.
#ifndef TROVELA_VERSION
#define TROVELA_VERSION "0.1.0"
#endif

namespace trovela {

QString GetComputerNameText() { return QSysInfo::machineHostName(); }

QString ProgramVersion() { return QStringLiteral(TROVELA_VERSION); }

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // The C library keeps freed blocks for later allocations (one pool for each thread that
    // allocated); this hands their whole pages back.
    malloc_trim(0);
#endif
}

void ShareOneHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void ReadLocalTimeZoneOnce() {
#if defined(__GLIBC__)
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
#endif
}

QString GetFileVersionText(const QString& fileName) {
    if (fileName.isEmpty() || !QCoreApplication::instance()) return {};
    const QString file = QFileInfo(fileName).canonicalFilePath();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !file.isEmpty() && file == program ? ProgramVersion() : QString();
}

bool SaveTextToFile(const QString& fileName, const QString& text, CodePage codePage,
                    QString* error) {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QByteArray bytes = EncodeText(text, codePage);
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (error) error->clear();
    return true;
}

}  // namespace trovela
