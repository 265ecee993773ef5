/*
 * Reads a dBase table in two passes. The header is first checked by hand against the size of the
 * file, and only a file that passes is handed to the shapefil library, whose open hook is
 * redirected to the exact path the user chose. The records are then copied into a ForeignTable,
 * each value converted by its native field type, so nothing in the result depends on the library
 * once the handle is closed. The lookups of ForeignTable treat an unknown column as an invalid
 * value, not as an error.
 */
#include "exchange/foreign/DbfFile.h"

#include <shapefil.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/CodePages.h"

namespace trovela {

// When two columns differ only in case, the first one wins.
int ForeignTable::Column(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A bad row or an unknown column gives an invalid QVariant, so callers who need the column must
// ask Missing first.
QVariant ForeignTable::Value(int row, const QString& column) const {
    const int c = Column(column);
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    return rows[row].value(c);
}

QStringList ForeignTable::Missing(const QStringList& wanted) const {
    QStringList out;
    for (const QString& w : wanted)
        if (!Has(w)) out << w;
    return out;
}

namespace {

// Lowest byte first: 2C 01 00 00 gives 300. Each byte goes through quint8 because a signed char of
// 0x80 or more would spread its sign over the higher bits. The caller makes sure that at + 3 lies
// inside the array.
quint32 Le32(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}
quint16 Le16(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// The header of a dBase file checked against the file's size, so that the reader only meets a
// table whose fields and records lie inside the file.
bool DbfHeaderSound(const QString& path, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = "Nie można otworzyć pliku " + path;
        return false;
    }
    const qint64 size = f.size();
    const QByteArray head = f.read(32);
    if (head.size() < 32) {
        *why = "Plik " + path + " nie jest tabelą dBase";
        return false;
    }
    // Bytes 4 to 7 hold the number of records, 8 and 9 the length of the header, 10 and 11 the
    // length of one record.
    const quint32 records = Le32(head, 4);
    const quint16 headerLength = Le16(head, 8), recordLength = Le16(head, 10);
    // The last test asks for at least one whole 32-byte field description, so a header shorter
    // than 64 bytes is refused.
    if (headerLength < 33 || headerLength > size || recordLength < 1 ||
        (headerLength - 32) / 32 < 1) {
        *why = "Plik " + path + " nie jest tabelą dBase";
        return false;
    }
    const QByteArray fields = f.read(headerLength - 32);
    if (fields.size() != headerLength - 32) {
        *why = "Plik " + path + " nie jest tabelą dBase";
        return false;
    }
    const int count = (headerLength - 32) / 32;
    int total = 1;  // the deleted flag
    for (int i = 0; i < count; ++i) {
        const int at = i * 32;
        // 0x0D ends the list of fields; the header may be longer than the list.
        if (quint8(fields[at]) == 0x0D) break;
        const char type = fields[at + 11];
        if (!QByteArray("CNFDLMIB").contains(type)) {
            *why = "Plik " + path + " nie jest tabelą dBase (nieznany typ pola)";
            return false;
        }
        const int width = quint8(fields[at + 16]);
        if (width < 1) {
            *why = "Plik " + path + " nie jest tabelą dBase (pole bez szerokości)";
            return false;
        }
        total += width;
    }
    if (total > recordLength) {
        *why = "Plik " + path + " nie jest tabelą dBase (pola dłuższe niż rekord)";
        return false;
    }
    // Counted in 64 bits, since the product of the two header values can pass 32 bits. A header of
    // 65 bytes and 10 records of 20 need at least 265 bytes; extra bytes at the end are accepted.
    if (qint64(headerLength) + qint64(records) * recordLength > size) {
        *why = "Plik " + path + " jest niekompletny: ma mniej rekordów niż podaje nagłówek";
        return false;
    }
    return true;
}

// The dBase library opens the name it is given with its extension replaced by ".dbf" (and
// looks for a code page file beside it); the file the user chose is opened as it is named.
thread_local QByteArray dbfPath;
// Refusing every name but ".dbf" keeps the library from opening a code page file; the texts are
// recoded by the caller's choice instead.
SAFile OpenChosenFile(const char* name, const char* access) {
    const QByteArray n = QByteArray(name).toLower();
    if (!n.endsWith(".dbf")) return nullptr;
    return reinterpret_cast<SAFile>(fopen(dbfPath.constData(), access));
}
void QuietError(const char*) {}

}  // namespace

bool ReadDbfFile(const QString& path, DosCodePage codePage, ForeignTable* table, QString* error) {
    *table = {};
    table->name = QFileInfo(path).fileName();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (error) *error = "Nie znaleziono pliku " + path;
        return false;
    }
    QString why;
    if (!DbfHeaderSound(path, &why)) {
        if (error) *error = why;
        return false;
    }
    // Must be set before DBFOpenLL: the hook ignores the name "chosen.dbf" and opens this path.
    dbfPath = QFile::encodeName(path);
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = OpenChosenFile;
    hooks.Error = QuietError;
    DBFHandle h = DBFOpenLL("chosen.dbf", "rb", &hooks);
    if (!h) {
        if (error) *error = "Plik " + path + " nie jest tabelą dBase";
        return false;
    }
    const int fields = DBFGetFieldCount(h), records = DBFGetRecordCount(h);
    QList<char> types;
    for (int i = 0; i < fields; ++i) {
        char fieldName[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, i, fieldName, &width, &decimals);
        table->columns << QString::fromLatin1(fieldName).trimmed();
        // The native letter is kept because the library's own types are coarser than the cases
        // told apart below.
        types << DBFGetNativeFieldType(h, i);
    }
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(h, r)) {
            ++table->deleted;
            continue;
        }
        QVariantList row;
        for (int i = 0; i < fields; ++i) {
            if (DBFIsAttributeNULL(h, r, i)) {
                row << QVariant();
                continue;
            }
            // The pointer leads into the library's own buffer, which the next read may reuse, so
            // the bytes are copied at once.
            const char* raw = DBFReadStringAttribute(h, r, i);
            QByteArray bytes = raw ? QByteArray(raw) : QByteArray();
            switch (types[i]) {
                case 'N':
                case 'F':
                case 'I':
                case 'B': {
                    // The file's numbers have a point and no thousands separators.
                    bool ok = false;
                    const double d = bytes.trimmed().toDouble(&ok);
                    row << (ok ? d : 0.0);
                    break;
                }
                case 'D':
                case 'L': row << QString::fromLatin1(bytes.trimmed()); break;
                // Only the blanks that pad the field at its end are cut; leading blanks stay part
                // of the text.
                default: {
                    while (bytes.endsWith(' ')) bytes.chop(1);
                    row << (codePage == DosCodePage::Mazovia ? FromMazovia(bytes) : FromCp852(bytes));
                }
            }
        }
        table->rows << row;
        // Deleted records count too: with record 2 deleted, the rows carry the numbers 1 and 3, so
        // messages point at the right record of the file.
        table->numbers << r + 1;
    }
    DBFClose(h);
    return true;
}

}  // namespace trovela
