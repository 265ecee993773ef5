#pragma once
// The pictures of goods: the placeholder shown where an item has none, and the reading of an
// item's picture from the photo folder.
#include <QPixmap>
#include <QString>

namespace trovela {

// 150 × 150, light grey, framed, with "brak zdjęcia" in the middle.
QPixmap GoodsPicturePlaceholder();

// The file of a picture name inside the folder: "" when the name leads out of it, by its text or
// through a symbolic link (the real place of an existing file must be inside the folder's real
// place).
QString GoodsPicturePath(const QString& folder, const QString& fileName);

// Copies the chosen picture into the folder under its own file name; an older file of that name
// is kept under a time stamp. Nothing is copied when the chosen file is that very file. Answers
// the name to store, or "" after a notice with the reason when the copy failed.
QString CopyGoodsPicture(const QString& folder, const QString& chosen);

// The picture of the file name inside the folder. A null pixmap when the name is empty or leads
// out of the folder, or the file is missing; a file that cannot be read shows "Błąd " and the
// reason, and gives a null pixmap too.
QPixmap ReadGoodsPicture(const QString& folder, const QString& fileName);

}  // namespace trovela
