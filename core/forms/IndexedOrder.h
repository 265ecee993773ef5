#pragma once
// A list read on SQLite down an index that holds its order (its keys, then the ID ascending) and
// the columns of its conditions: the rows from a row on are read as parts that are each one range
// of the index, which the engine merges in the order and stops at the page's end; the rows before
// a row are counted from kept positions of the list (every PositionStep-th row), at most a step
// of index entries, however far down the row lies.
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/forms/SqlRowModel.h"

namespace trovela {

struct TIndexedOrder {
    QString from;           // the table with its index hint
    QString where;          // the list's conditions, "?" marks for params
    QVariantList params;
    QList<TOrderKey> keys;  // the order, the ID (ascending) after them unless the last names it
    int tag = 0;

    QString OrderBy() const;
    // The SELECT of the columns of the rows from the row of the key values and ID on (or after
    // it), in the order; the values appended to params.
    QString RowsFrom(const QString& columns, const QVariantList& values, const QString& id,
                     TSeek seek, QVariantList& params) const;
    // The count of the rows before the row of the key values and ID, a range of the index at a
    // time; the values appended to params.
    QString CountBefore(const QVariantList& values, const QString& id, QVariantList& params) const;
};

// The positions of one list's rows, read as far down as a row asked for, kept while the database
// stays as they were read (no commit of another connection, no write of this program).
class TKeptPositions {
public:
    static constexpr int PositionStep = 1024;
    // The number of rows of the list before the row of the key values and ID; -1 when a query
    // failed.
    qint64 RowsBefore(const TIndexedOrder& list, const QVariantList& values, const QString& id);
    // The row number of the nearest position kept at or before the row of the key values and ID,
    // where the positions read so far reach past it (or to the list's end) and still hold (RowsBefore then counts at
    // most a step of rows, reading no more positions); -1 otherwise. Runs no statement but the
    // database's state.
    qint64 KnownRowsUpTo(const TIndexedOrder& list, const QVariantList& values, const QString& id);
    // Up to so many more positions of the list read (a screen does it when idle, so that a far
    // row later counts at most a step of entries); true while some are left to read.
    bool ReadAhead(const TIndexedOrder& list, int steps);
    void Forget();

private:
    struct Position {
        QVariantList values;
        QString id;
    };
    static QString ListText(const TIndexedOrder& list);
    bool StillTrue(const TIndexedOrder& list, const QString& text);
    bool ReadNext(const TIndexedOrder& list);
    QString list_;
    QString stamp_;
    quint64 ownWrites_ = 0;
    QList<Position> positions_;  // of the rows 0, PositionStep, 2 * PositionStep, ...
    bool complete_ = false;      // no row a step after the last position
};

}  // namespace trovela
