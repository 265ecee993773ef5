/*
 * Maps the font names used in templates to three DejaVu families, so printouts don't depend on the
 * fonts installed for the design names. The font files are registered with Qt on first use, and
 * both public functions go through that step before they answer.
 */
#include "printing/report/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace trovela::report {

namespace {

const char kSans[] = "DejaVu Sans";
const char kSerif[] = "DejaVu Serif";
const char kMono[] = "DejaVu Sans Mono";

// The files of the three families in their four styles.
const char* const kFiles[] = {
    "DejaVuSans.ttf",          "DejaVuSans-Bold.ttf",          "DejaVuSans-Oblique.ttf",
    "DejaVuSans-BoldOblique.ttf", "DejaVuSerif.ttf",           "DejaVuSerif-Bold.ttf",
    "DejaVuSerif-Italic.ttf",  "DejaVuSerif-BoldItalic.ttf",   "DejaVuSansMono.ttf",
    "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",   "DejaVuSansMono-BoldOblique.ttf"};

// The folders looked in, the program's own first.
QStringList FontFolders() {
    QStringList dirs;
    // The program's folder is only known once the application object exists.
    if (QCoreApplication::instance())
        dirs << QDir(QCoreApplication::applicationDirPath()).filePath("fonts");
    dirs << "/usr/share/fonts/truetype/dejavu";
    return dirs;
}

struct TLoaded {
    QStringList families;
    bool done = false;
};

// Loads the fonts once, under a lock. A call made before the application object exists returns an
// empty list and leaves done unset, so a later call can still load them.
TLoaded& Loaded() {
    static TLoaded loaded;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (loaded.done || !QCoreApplication::instance()) return loaded;
    loaded.done = true;
    QSet<QString> seen;
    for (const char* file : kFiles) {
        for (const QString& dir : FontFolders()) {
            const QString path = QDir(dir).filePath(QString::fromLatin1(file));
            if (!QFileInfo::exists(path)) continue;
            const int id = QFontDatabase::addApplicationFont(path);
            // A negative id means that Qt could not load the file. The styles of a family report
            // the same name, so seen keeps it to one entry.
            if (id >= 0)
                for (const QString& f : QFontDatabase::applicationFontFamilies(id))
                    if (!seen.contains(f)) seen.insert(f), loaded.families << f;
            // The first folder that has the file ends the search, so a copy beside the program
            // wins over the system's.
            break;
        }
    }
    return loaded;
}

// The design families by their kind, in lower case.
const QHash<QString, QString>& KnownFamilies() {
    static const QHash<QString, QString> known = [] {
        QHash<QString, QString> m;
        // The keys are in lower case to match the lookup, and the empty name stands for a template
        // that gives no font.
        for (const char* f : {"", "arial", "arial narrow", "arial black", "helvetica", "tahoma",
                              "verdana", "ms sans serif", "microsoft sans serif", "segoe ui",
                              "calibri", "sans", "sans-serif", "sans serif", "dejavu sans"})
            m.insert(QString::fromLatin1(f), QString::fromLatin1(kSans));
        for (const char* f : {"times new roman", "times", "georgia", "cambria", "garamond", "serif",
                              "dejavu serif"})
            m.insert(QString::fromLatin1(f), QString::fromLatin1(kSerif));
        for (const char* f : {"courier new", "courier", "consolas", "lucida console", "monospace",
                              "fixed", "dejavu sans mono"})
            m.insert(QString::fromLatin1(f), QString::fromLatin1(kMono));
        return m;
    }();
    return known;
}

}  // namespace

QString PrintFontFamily(const QString& templateFamily) {
    // Called for its effect: the family returned below should be registered before text is laid
    // out with it.
    Loaded();
    // " Courier New " is trimmed and lowered to "courier new" and gives DejaVu Sans Mono; a name
    // not in the table gives DejaVu Sans.
    return KnownFamilies().value(templateFamily.trimmed().toLower(), QString::fromLatin1(kSans));
}

QStringList LoadedPrintFontFamilies() { return Loaded().families; }

}  // namespace trovela::report
