#include "core/forms/ImageList.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>

// The theme's pictures are a resource of the library: registered before the first is looked for.
static void InitImageListResources() { Q_INIT_RESOURCE(desktop); }

namespace trovela {

namespace {

// The theme's file of each place of the list the program names.
const char* ThemeName(int index) {
    switch (index) {
        case 0: return "mimetypes/x-office-document";        // a document's number
        case 2: return "apps/system-users";                  // a client
        case 4: return "apps/internet-mail";                 // an e-mail address
        case 5: return "mimetypes/package-x-generic";        // goods
        case 7: return "actions/go-next";                    // an action on the row
        case 10: return "apps/system-users";                 // the ordering party
        case 13: return "categories/preferences-system";     // the system's settings
        case 14: return "actions/contact-new";               // a contact
        case 17: return "apps/system-users";                 // the carrier
        case 19: return "actions/mail-message-new";          // a letter, a consignor
        case 21: return "mimetypes/x-office-address-book";   // clients, a contact person
        case 22: return "actions/appointment-new";           // a reminder
        case 23: return "mimetypes/package-x-generic";       // goods
        case 29: return "mimetypes/x-office-document";       // a document
        case 30: return "mimetypes/x-office-calendar";       // a register, a plan
        case 32: return "mimetypes/package-x-generic";       // a delivery
        case 34: return "actions/go-down";                   // loading and delivery, a removal
        case 42: return "mimetypes/package-x-generic";       // a load
        case 49: return "actions/go-home";                   // a visit
        case 50: return "apps/internet-group-chat";          // a telephone
        case 56: return "actions/go-home";                   // an order of the firm's own
        case 58: return "actions/view-refresh";              // a change
        case 61: return "devices/drive-harddisk";            // reservations
        case 67: return "actions/go-next";                   // an order passed on
        case 69: return "emblems/emblem-important";          // payments
        case 70: return "emotes/face-smile";                 // a client's needs
        case 80: return "apps/utilities-system-monitor";     // analyses
        case 84: return "places/user-desktop";               // photographs
        default: return nullptr;
    }
}

QString ThemeFile(const char* name, int size) {
    static const bool registered = [] {
        InitImageListResources();
        return true;
    }();
    (void)registered;
    return QString(":/icons/tango/%1x%1/%2.png").arg(size).arg(QLatin1String(name));
}

}  // namespace

QString ImageListFile(int index, int size) {
    const char* name = ThemeName(index);
    return name && (size == 16 || size == 32) ? ThemeFile(name, size) : QString();
}

QPixmap ImageListPicture(const QString& name) {
    // Made once for each name: a label's text is laid out again at each of its paints.
    static QHash<QString, QPixmap> made;
    if (const auto it = made.constFind(name); it != made.cend()) return *it;
    const QUrl url(name);
    QPixmap picture;
    bool number = false;
    const int index = url.path().toInt(&number);
    const QString asked = QUrlQuery(url).queryItemValue(QStringLiteral("size"));
    const int size = asked.isEmpty() ? 16 : asked.toInt();
    if (url.scheme() == QLatin1String("idx") && number && size > 0 && size <= 256 &&
        ThemeName(index)) {
        // A size the theme has is its own picture; another is the larger one scaled to it.
        const QString file = ImageListFile(index, size);
        picture = file.isEmpty() ? QPixmap(ImageListFile(index, 32))
                                       .scaled(size, size, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation)
                                 : QPixmap(file);
    }
    if (made.size() < 256) made.insert(name, picture);
    return picture;
}

QString DesktopPicture(int index, int size) {
    const char* name = ThemeName(index);
    return ThemeFile(name ? name : "mimetypes/x-office-document", size);
}

QString PictureTag(int index, int size) {
    return "<IMG src=\"" + DesktopPicture(index, size) + "\">";
}

}  // namespace trovela
