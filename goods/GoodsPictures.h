#pragma once
// The pictures of goods: the placeholder shown where an item has none, and the reading of an
// item's picture from the photo folder.
#include <QPixmap>
#include <QString>

namespace trovela {

// 150 × 150, light grey, framed, with "brak zdjęcia" in the middle.
QPixmap GoodsPicturePlaceholder();

// The picture of the file name inside the folder. A null pixmap when the name is empty or leads
// out of the folder, or the file is missing; a file that cannot be read shows "Błąd " and the
// reason, and gives a null pixmap too.
QPixmap ReadGoodsPicture(const QString& folder, const QString& fileName);

}  // namespace trovela
