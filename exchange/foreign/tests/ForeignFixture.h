#pragma once
// The fixture of the tests of the imports from other programs: a fresh database of each engine
// with the firm's tables the imports write, a TFkontrol of the test's own, and a second database
// of the same engine that plays the other program's database (its tables made from the column
// lists the imports read), plus dBase files made with the dBase library itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QVariantList>
#include <memory>

#include "core/tests/KontrolTest.h"
#include "core/tests/TestDb.h"

namespace trovela::test {

class ForeignTest : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    static int Count(const char* table, const QString& where = "1=1");
    static QString Value(const char* table, const char* column, const QString& where,
                         const QVariantList& params = {});
    static double Number(const char* table, const char* column, const QString& where,
                         const QVariantList& params = {});

    // The other program's database on the second connection (made on first use).
    void OpenSource();
    // A source table of text columns (and REAL columns for the names in `numbers`).
    void SourceTable(const QString& name, const QStringList& columns,
                     const QStringList& numbers = {});
    void SourceRow(const QString& name, const QVariantList& values);

    // A folder of the test's own for files.
    QString Folder() const { return folder_; }

    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<FreshDatabase> source_;
    QString folder_;
    QHash<QString, int> sourceColumns_;
};

// A dBase file: fields as "NAME:C:30", "NAME:N:12:2", "NAME:D", "NAME:L"; rows of values (texts
// written in the code page given, numbers as numbers, dates as "yyyyMMdd"); the rows whose
// numbers (from 0) are in `deleted` marked deleted.
struct DbfField {
    QString name;
    char type = 'C';
    int width = 30, decimals = 0;
};
QList<DbfField> DbfFields(const QStringList& specs);
void WriteDbf(const QString& path, const QList<DbfField>& fields, const QList<QVariantList>& rows,
              bool mazovia = true, const QList<int>& deleted = {});

}  // namespace trovela::test
