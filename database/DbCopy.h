#pragma once
// Copy of one firm's data from one database to another, on any pair of engines, through the
// schema: the target gets the firm's tables made from the declarative schema where they are
// missing, then, in one transaction on the target, each of the firm's tables is emptied and
// filled row by row with bound values (converted to the column types of the schema), the row
// counts checked against the source, the firm's `firmy` row replaced and the exchange rates of
// `kursy` that the target lacks added. A failure or a cancel rolls the whole copy back; the
// source is only read, in one snapshot where the engine gives one.
#include <QList>
#include <QString>
#include <functional>

namespace trovela {

struct TableCopy {
    QString table;  // the schema's name
    qint64 rows = 0;
};

struct DbCopyResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
    QList<TableCopy> tables;
    qint64 Rows() const;
    explicit operator bool() const { return ok; }
};

// Called with the table being copied, its rows so far, and the table's number in the list of
// tables; answering false cancels.
using DbCopyProgress =
    std::function<bool(const QString& table, qint64 rows, int tableIndex, int tableCount)>;

// Copies the firm of the prefix from the connection of sourceTag to that of targetTag (the tags
// of core/Db.h: 0 the main connection, 2 the second one). Call it outside any open transaction.
DbCopyResult CopyFirmData(const QString& prefix, int sourceTag, int targetTag,
                          const DbCopyProgress& progress = {});

// The firm prefixes (`firmy.Alias`, lower case) of the database of the tag.
QStringList FirmPrefixesOf(int tag);

}  // namespace trovela
