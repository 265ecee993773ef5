#pragma once
// The file an export's table makes beside the file of the same cells as texts (each number as
// the text it stands for): what a table that hands its numbers on as numbers must still write.
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include "core/GridExport.h"
#include "core/Spreadsheet.h"

namespace trovela::test {

// The file's bytes before the part that holds the time it was made (its local header of 30 bytes
// before its name): every other part, the sheet, the shared strings and the styles among them.
inline QByteArray FileBeforeItsTime(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("docProps/core.xml");
    return at < 30 ? bytes : bytes.left(at - 30);
}

// Every part of a package in its order with its bytes as stored (the zip's checksums hold), but
// the one named `leftOut`.
inline QList<QPair<QString, QByteArray>> PackageParts(const QString& path,
                                                      const QString& leftOut = QString()) {
    QList<QPair<QString, QByteArray>> parts;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        const QString name = QString::fromUtf8(st.name);
        if (!leftOut.isEmpty() && name == leftOut) continue;
        QByteArray out(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, i, 0);
        const bool whole = f && zip_fread(f, out.data(), st.size) == zip_int64_t(st.size) &&
                           zip_fclose(f) == 0;
        parts.append({name, whole ? out : QByteArray("unreadable")});
    }
    zip_discard(z);
    return parts;
}

// Every part of a package but the one that holds the time the file was made (docProps/core.xml).
inline QList<QPair<QString, QByteArray>> PartsBesideTheTime(const QString& path) {
    return PackageParts(path, "docProps/core.xml");
}

// The table written as it is and as the texts of its cells make the same file.
inline void ExpectTheFileOfItsTexts(const QStringList& captions, const TExportRows& rows,
                                    const QString& name) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("cells") && QDir(dir.path()).mkpath("texts"));
    const QString cells = dir.filePath("cells/" + name), texts = dir.filePath("texts/" + name);
    QString error;
    ASSERT_TRUE(WriteTextTableToSpreadsheet(captions, rows, cells, true, &error))
        << error.toStdString();
    ASSERT_TRUE(WriteTextTableToSpreadsheet(captions, TExportRows(rows.Texts()), texts, true, &error))
        << error.toStdString();
    const QByteArray written = FileBeforeItsTime(cells);
    EXPECT_GT(written.size(), 0) << name.toStdString();
    EXPECT_TRUE(written == FileBeforeItsTime(texts)) << name.toStdString();
    // The cells as a reader sees them, to tell which one differs.
    EXPECT_EQ(ReadSpreadsheet(cells).sheets.value(0).rows, ReadSpreadsheet(texts).sheets.value(0).rows)
        << name.toStdString();
}

}  // namespace trovela::test
