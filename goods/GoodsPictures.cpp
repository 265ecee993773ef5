#include "goods/GoodsPictures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "core/Paths.h"
#include "core/Ui.h"

namespace trovela {

QPixmap GoodsPicturePlaceholder() {
    QPixmap p(150, 150);
    p.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 149, 149);
    painter.drawText(p.rect(), Qt::AlignCenter, "brak zdjęcia");
    return p;
}

QString GoodsPicturePath(const QString& folder, const QString& fileName) {
    const QString path = ConfinedPath(folder, fileName);
    if (path.isEmpty()) return {};
    const QFileInfo file(path);
    // A symbolic link whose target is gone does not exist for Qt, yet writing to it would follow
    // the link. It is therefore sent on to the check below, where its empty canonical path refuses
    // it.
    if (!file.exists() && !file.isSymLink()) return path;  // a name still to be written
    const QString realFolder = QDir(folder).canonicalPath();
    const QString real = file.canonicalFilePath();
    // The added slash matters: with the folder /foto, a file really in /foto2 would otherwise pass
    // the prefix test.
    if (realFolder.isEmpty() || real.isEmpty() || !real.startsWith(realFolder + "/")) return {};
    return path;
}

QString CopyGoodsPicture(const QString& folder, const QString& chosen) {
    const QFileInfo source(chosen);
    const QString name = source.fileName();
    const QString target = GoodsPicturePath(folder, name);
    auto fail = [&](const QString& why) {
        ShowNotice("Nie można skopiować zdjęcia " + name + ": " + why);
        return QString();
    };
    if (target.isEmpty()) return fail("niedozwolona nazwa pliku");
    if (!source.isFile()) return fail("brak pliku");
    // This must come before the renaming below, which would move the source itself away and leave
    // nothing to copy.
    if (source.canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return name;
    const QFileInfo existing(target);
    // QFile::copy does not overwrite, so the name has to be freed first: a.jpg becomes, say,
    // 20240131_101500_a.jpg.
    if (existing.exists() || existing.isSymLink()) {
        const QString kept = ConfinedPath(
            folder, QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss") + "_" + name);
        if (kept.isEmpty() || !QFile::rename(target, kept))
            return fail("nie można zachować wcześniejszego pliku o tej nazwie");
    }
    QFile in(chosen);
    if (!in.copy(target)) {
        QFile::remove(target);
        return fail("zapis pliku w folderze zdjęć nie powiódł się");
    }
    return name;
}

QPixmap ReadGoodsPicture(const QString& folder, const QString& fileName) {
    const QString path = fileName.isEmpty() ? QString() : GoodsPicturePath(folder, fileName);
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        ShowNotice("Błąd " + reader.errorString());
        return {};
    }
    return QPixmap::fromImage(image);
}

}  // namespace trovela
