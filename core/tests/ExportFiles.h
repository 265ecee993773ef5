#pragma once
// The file an export's table makes beside the file of the same cells as texts (each number as
// the text it stands for): what a table that hands its numbers on as numbers must still write.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
