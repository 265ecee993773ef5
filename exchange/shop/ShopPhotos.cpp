// Goods photos to the shop.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSqlQuery>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Http.h"
#include "core/Values.h"
#include "exchange/shop/ShopDb.h"
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"

namespace trovela {

// The signed text is the product number, the image number and the file's SHA-256 in hexadecimal,
// joined by line feeds. The separators keep the two numbers apart: product 12 with image 3 begins
// "12\n3\n", product 1 with image 23 begins "1\n23\n". Changing the order, the separators or the
// lower-case hexadecimal changes the signature, so the receiving page has to build the same bytes.
QString PhotoUploadSignature(const QString& key, const QString& product, const QString& image,
                             const QByteArray& content) {
    const QByteArray message = product.toUtf8() + '\n' + image.toUtf8() + '\n' +
                               QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Checks the path as text first, then the real file behind it. With the folder /foto, "a/../b.jpg"
// becomes /foto/b.jpg and passes, while "../x.jpg" becomes /x.jpg and gives "". A name whose file
// does not exist still gets a path, so callers test for the file themselves.
QString PhotoPathInFolder(const QString& folder, const QString& name) {
    // A backslash is refused outright, since Windows takes it for a folder separator.
    if (folder.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name) || name.contains('\\'))
        return {};
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(base + "/" + name);
    // The "/" after the base matters: "../foto2/x.jpg" becomes /foto2/x.jpg, which begins with
    // /foto but not with /foto/.
    if (!path.startsWith(base + "/")) return {};
    // A link inside the folder must not lead out of it either.
    const QFileInfo info(path);
    // A missing file has an empty canonical path and would always fail the comparison, so links
    // are resolved for existing files only.
    if (info.exists()) {
        const QString realBase = QFileInfo(base).canonicalFilePath();
        if (!info.canonicalFilePath().startsWith(realBase + "/")) return {};
    }
    return path;
}

// Each photo takes three steps in a fixed order: its image row is committed on the shop, the file
// is uploaded under that row's number, then the firm's mark is cleared. Trouble with one photo's
// file, image row or upload goes to `problems` and the loop moves on with the mark still set.
TShopPassResult SendPhotos(TShopDb& db, const TShopSettings& s, const QString& photoFolder,
                           const ShopProgress& progress) {
    TShopPassResult r;
    if (s.shopAddress.trimmed().isEmpty()) {
        r.error = "Należy zdefiniować adres sklepu w Parametrach Połączenia";
        return r;
    }
    if (s.key.isEmpty()) {
        r.error = "Aby wysłać zdjęcia należy wypełnić Klucz generowania hasła";
        return r;
    }
    struct PhotoRow {
        QString id, kod, nazw, zd;
        qint64 product;
    };
    // The rows are collected in full and the data set is closed before the loop starts, because
    // the loop updates the same table.
    QList<PhotoRow> rows;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID, nID, Kod, Nazw, Zd FROM " + Tab("towary") +
                               " WHERE iNET = 'T' AND Anul <> 'T' AND AktZd = 'T' AND nID > 0"
                               " AND Zd <> '' AND Gr <> '' ORDER BY ID")) {
            r.error = LastExecError;
            return r;
        }
        for (; !ds.Eof(); ds.Next())
            rows.append({ds.Str("ID"), ds.Str("Kod"), ds.Str("Nazw"), ds.Str("Zd"),
                         VariantToInt(ds.Field("nID"))});
    }
    const QString url = s.shopAddress.trimmed() + "/miniaturki.php";
    const int lang = VariantToInt(s.languageId);
    int done = 0;
    for (const PhotoRow& p : rows) {
        ++done;
        const QString path = PhotoPathInFolder(photoFolder, p.zd);
        if (path.isEmpty()) {
            r.problems << "Zdjęcie spoza folderu zdjęć dla towaru ( " + p.kod + " )  " + p.zd;
            continue;
        }
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            r.problems << "Nie znaleziono zdjęcia dla towaru ( " + p.kod + " )  " + path;
            continue;
        }
        const QByteArray content = file.readAll();
        file.close();
        // The product's first image, or a new one; read with a lock, so that a station sending
        // the same photo at the same moment waits (or is refused) instead of making a second one.
        if (!db.Begin()) {
            r.error = db.LastError;
            return r;
        }
        const QVariant first = db.Value("SELECT id_image FROM " + db.T("image") +
                                            " WHERE id_product = ? ORDER BY position, id_image"
                                            " LIMIT 1 FOR UPDATE",
                                        {p.product});
        // A product without images also gives no value, so the error text has to be checked;
        // otherwise a failed read would lead to a second image row.
        if (!db.LastError.isEmpty()) {
            r.error = db.LastError;
            db.Rollback();
            return r;
        }
        qint64 image = first.isValid() ? first.toLongLong() : 0;
        bool ok = true;
        if (image == 0) {
            image = db.Insert("INSERT INTO " + db.T("image") +
                                  " (id_product, position, cover) VALUES (?, 1, 1)",
                              {p.product});
            ok = image > 0 && db.Exec("INSERT INTO " + db.T("image_lang") +
                                          " (id_image, id_lang, legend) VALUES (?, ?, ?)",
                                      {image, lang, p.nazw.left(50)});
        }
        // Committed before the upload, so the row lock is not held while the file travels. If the
        // upload then fails, the next pass finds this row and sends the file under the same
        // number.
        if (!ok || !db.Commit()) {
            const QString why = db.LastError;
            db.Rollback();
            r.problems << p.kod + ": " + why;
            continue;
        }
        const QString k = QString::number(p.product), o = QString::number(image);
        QString reply, error;
        if (!UploadFilesHttpPost(url, &reply, {"k", "o", "podpis"},
                                 {k, o, PhotoUploadSignature(s.key, k, o, content)}, {"image"},
                                 {path}, &error)) {
            r.problems << "Nie wysłano zdjęcia towaru ( " + p.kod + " ): " + error;
            continue;
        }
        // Marked as sent only while the record still holds the photo just sent: one chosen or
        // removed meanwhile goes with the next pass.
        if (UpdateRows("towary", {{"AktZd", QString("N")}}, "ID = ? AND Zd = ?", {p.id, p.zd}) != 1) {
            r.error = LastExecError;
            return r;
        }
        ++r.sent;
        // `done` also counts skipped photos, but progress is reported after a sent one: the third
        // of eight gives 37.5, rounded to 38. Stopping here leaves `error` empty.
        if (progress && !progress(int(qRound(100.0 * done / rows.size())))) break;
    }
    return r;
}

}  // namespace trovela
