/*
 * Builds spreadsheet bytes in memory from a list of cells, in two steps: BiffWorkbook turns the
 * cells into one stream of records, and CompoundFile wraps that stream in a container of 512-byte
 * sectors. The small writers underneath append little-endian values to a byte array, so the order
 * of the calls is the layout of the file. Ranges are not checked on the way: rows, columns,
 * lengths and sector counts must fit the fields they are written to.
 */
#pragma once
// Hand-made .xls files for the tests and the fuzz drivers: a minimal BIFF8 workbook and the
// compound file that holds it, as the old spreadsheet programs write them.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "core/Spreadsheet.h"

namespace trovela::test {

// A minimal BIFF8 workbook in a compound file, as the old spreadsheet programs write .xls: one
// sheet of texts (shared strings), numbers and one date-formatted number.
struct XlsCell {
    int row, column;
    QVariant value;  // QString, double, or QDate (a number with a date format)
};

inline void Put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
inline void Put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
inline void PutDouble(QByteArray& b, double v) {
    quint64 x;
    memcpy(&x, &v, 8);
    char c[8];
    qToLittleEndian(x, c);
    b.append(c, 8);
}
inline QByteArray Utf16(const QString& t) {
    QByteArray b;
    for (QChar c : t) Put16(b, c.unicode());
    return b;
}
// The length field has 16 bits and a long body is not split, so the whole body has to fit in one
// record.
inline void Record(QByteArray& s, quint16 type, const QByteArray& body) {
    Put16(s, type);
    Put16(s, quint16(body.size()));
    s += body;
}

inline QByteArray BiffWorkbook(const QString& sheetName, const QList<XlsCell>& cells) {
    // Each distinct text is kept once, in order of first appearance, and cells refer to it by
    // position: the texts A, B, A give the list A, B and the indexes 0, 1, 0.
    QStringList strings;
    for (const auto& c : cells)
        if (c.value.typeId() == QMetaType::QString && !strings.contains(c.value.toString()))
            strings << c.value.toString();
    auto bof = [](quint16 kind) {
        QByteArray b;
        Put16(b, 0x0600);
        Put16(b, kind);
        Put16(b, 0x0DBB);
        Put16(b, 0x07CC);
        Put32(b, 0);
        Put32(b, 0x06);
        return b;
    };
    QByteArray g;
    Record(g, 0x0809, bof(0x0005));
    QByteArray cp;
    Put16(cp, 0x04B0);
    Record(g, 0x0042, cp);
    QByteArray font;
    Put16(font, 200);
    Put16(font, 0);
    Put16(font, 0x7FFF);
    Put16(font, 400);
    Put16(font, 0);
    font.append(QByteArray(4, 0));
    font.append(char(5));
    font.append(char(1));
    font += Utf16("Arial");
    for (int i = 0; i < 5; ++i) Record(g, 0x0031, font);
    // 16 style XFs, then cell XF 16 (General) and 17 (built-in date format 14).
    for (int i = 0; i < 18; ++i) {
        QByteArray xf;
        Put16(xf, 0);
        Put16(xf, i == 17 ? 14 : 0);
        Put16(xf, i < 16 ? 0xFFF5 : 0x0001);
        Put16(xf, 0x20);
        Put16(xf, 0);
        Put32(xf, 0);
        Put32(xf, 0);
        Put16(xf, 0x20C0);
        Record(g, 0x00E0, xf);
    }
    // The sheet's offset is unknown until the globals are complete, so the record's place is
    // remembered and its offset field starts as zero.
    const qsizetype boundSheetAt = g.size();
    QByteArray bs;
    Put32(bs, 0);
    Put16(bs, 0);
    bs.append(char(sheetName.size()));
    bs.append(char(1));
    bs += Utf16(sheetName);
    Record(g, 0x0085, bs);
    QByteArray sst;
    Put32(sst, quint32(strings.size()));
    Put32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        Put16(sst, quint16(s.size()));
        sst.append(char(1));
        sst += Utf16(s);
    }
    Record(g, 0x00FC, sst);
    Record(g, 0x000A, {});

    QByteArray sh;
    Record(sh, 0x0809, bof(0x0010));
    // One past the highest index: a single cell at row 4, column 2 gives 5 and 3, and no cells
    // give 0 and 0.
    int rows = 0, cols = 0;
    for (const auto& c : cells) {
        rows = std::max(rows, c.row + 1);
        cols = std::max(cols, c.column + 1);
    }
    QByteArray dim;
    Put32(dim, 0);
    Put32(dim, quint32(rows));
    Put16(dim, 0);
    Put16(dim, quint16(cols));
    Put16(dim, 0);
    Record(sh, 0x0200, dim);
    for (const auto& c : cells) {
        QByteArray b;
        Put16(b, quint16(c.row));
        Put16(b, quint16(c.column));
        if (c.value.typeId() == QMetaType::QString) {
            Put16(b, 16);
            Put32(b, quint32(strings.indexOf(c.value.toString())));
            Record(sh, 0x00FD, b);
        } else {
            // A date is stored as an ordinary number; only cell format 17 instead of 16 marks it
            // as a date.
            const bool date = c.value.typeId() == QMetaType::QDate;
            Put16(b, date ? 17 : 16);
            PutDouble(b, date ? DateToSerial(c.value.toDate()) : c.value.toDouble());
            Record(sh, 0x0203, b);
        }
    }
    Record(sh, 0x000A, {});
    char pos[4];
    // The sheet follows the globals directly, so its offset is the size of g. The 4 skips the
    // record's type and length to reach the offset field.
    qToLittleEndian(quint32(g.size()), pos);
    memcpy(g.data() + boundSheetAt + 4, pos, 4);
    return g + sh;
}

// The one 512-byte allocation table has 128 entries. One is for the table itself and one for the
// directory, so the stream may take at most 126 sectors, or 64512 bytes.
inline QByteArray CompoundFile(QByteArray stream) {
    const quint32 size = quint32(stream.size());
    if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), 0));
    if (stream.size() % 512) stream.append(QByteArray(512 - stream.size() % 512, 0));
    const quint32 sectors = quint32(stream.size() / 512);  // stream in 1..n, directory in n+1
    QByteArray h("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(QByteArray(16, 0));
    for (quint16 v : {0x3E, 3, 0xFFFE, 9, 6}) Put16(h, v);
    h.append(QByteArray(6, 0));
    for (quint32 v : {0u, 1u, sectors + 1, 0u, 4096u, 0xFFFFFFFEu, 0u, 0xFFFFFFFEu, 0u})
        Put32(h, v);
    // The first of 109 table places names sector 0, the others are unused. Their 436 bytes
    // complete the 76 before them to a header of 512.
    Put32(h, 0);
    for (int i = 1; i < 109; ++i) Put32(h, 0xFFFFFFFF);
    QByteArray fat;
    Put32(fat, 0xFFFFFFFD);
    // Each entry names the next sector of the stream and the last one ends the chain: with 8
    // sectors, 1 leads to 2, 7 to 8, and 8 ends it.
    for (quint32 i = 1; i <= sectors; ++i) Put32(fat, i < sectors ? i + 1 : 0xFFFFFFFE);
    Put32(fat, 0xFFFFFFFE);
    while (fat.size() < 512) Put32(fat, 0xFFFFFFFF);
    auto entry = [](const QString& name, char type, quint32 child, quint32 start, quint32 bytes) {
        QByteArray e;
        // The stored name length is in bytes and includes the two-byte terminator, so "Workbook"
        // gives 18. A name may have at most 31 characters to fit the 64-byte field.
        QByteArray n = Utf16(name) + QByteArray(2, 0);
        e += n + QByteArray(64 - n.size(), 0);
        Put16(e, quint16(n.size()));
        e.append(type);
        e.append(char(1));
        for (quint32 v : {0xFFFFFFFFu, 0xFFFFFFFFu, child}) Put32(e, v);
        e.append(QByteArray(36, 0));
        Put32(e, start);
        Put32(e, bytes);
        Put32(e, 0);
        return e;
    };
    QByteArray dir =
        entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry("Workbook", 2, 0xFFFFFFFF, 1, size);
    while (dir.size() < 512) {  // unused entries: no name, no siblings, no child
        QByteArray e(68, 0);
        for (quint32 v : {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}) Put32(e, v);
        dir += e + QByteArray(128 - e.size(), 0);
    }
    // This order must match the sector numbers used above: table in sector 0, stream from 1,
    // directory last.
    return h + fat + stream + dir;
}

}  // namespace trovela::test
