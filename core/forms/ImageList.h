#pragma once
// The shared image list: the pictures the program's texts name by their place in it
// ("<IMG src=\"idx:2\">" before a client's alias, idx:0 before a document's number...), the start
// page's links and panels among them, as pictures of the bundled icon theme, 16 and 32 pixels.
#include <QPixmap>
#include <QString>

namespace trovela {

// The resource path of the list's picture at that place and size (16 or 32 pixels); empty for a
// place the list holds no picture for.
QString ImageListFile(int index, int size = 16);

// The list's picture at that place as a text's "idx:N" names it, at the size it asks
// ("idx:N?size=32"; 16 without one): a null picture for a place without one or a name of
// another kind.
QPixmap ImageListPicture(const QString& name);

// The resource path of a picture of the list, a document's picture for a place without one, and an
// <IMG> tag for it (the start page's texts).
QString DesktopPicture(int index, int size = 16);
QString PictureTag(int index, int size = 16);

}  // namespace trovela
