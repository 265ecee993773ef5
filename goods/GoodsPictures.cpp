#include "goods/GoodsPictures.h"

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

QPixmap ReadGoodsPicture(const QString& folder, const QString& fileName) {
    const QString path = fileName.isEmpty() ? QString() : ConfinedPath(folder, fileName);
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
