#pragma once
// A dBase (.dbf) table of another program read into rows of values, its texts recoded from the
// DOS code page they were written in.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace trovela {

// The rows of a source table; a row's values follow `columns`.
struct ForeignTable {
    QString name;
    QStringList columns;
    QList<QVariantList> rows;
    QList<int> numbers;  // the record number of each row in the source (1 for the first)
    int deleted = 0;     // dBase records marked deleted, left out

    int Column(const QString& column) const;  // case ignored; -1 when missing
    bool Has(const QString& column) const { return Column(column) >= 0; }
    // The value of the row's column (invalid when the column is missing).
    QVariant Value(int row, const QString& column) const;
    // The columns of the list the table lacks.
    QStringList Missing(const QStringList& wanted) const;
};

// The DOS code pages the texts of a dBase file may be written in.
enum class DosCodePage { Mazovia, Latin2 };

// Reads a dBase (.dbf) file: its text columns recoded from the code page, numbers as numbers,
// dates as "yyyyMMdd", records marked deleted left out. False with the reason in *error when the
// file is missing or is no dBase table (its header and its size checked before it is read).
bool ReadDbfFile(const QString& path, DosCodePage codePage, ForeignTable* table, QString* error);

}  // namespace trovela
