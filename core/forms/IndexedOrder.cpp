#include "core/forms/IndexedOrder.h"

#include <algorithm>

#include "core/Db.h"
#include "core/WriteLog.h"

namespace trovela {

namespace {

bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double: return true;
        default: return false;
    }
}

// Two stored values as SQLite orders them: nulls first, then numbers, then texts by their UTF-8
// bytes (the order's columns carry no collation).
int CompareStored(const QVariant& a, const QVariant& b) {
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn) return an == bn ? 0 : an ? -1 : 1;
    if (IsNumber(a) != IsNumber(b)) return IsNumber(a) ? -1 : 1;
    if (IsNumber(a)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
    return x < y ? -1 : x > y ? 1 : 0;
}

// Where one row lies against another in the order: -1 before it, 0 the same row, 1 after it.
int CompareRows(const QList<TOrderKey>& keys, const QVariantList& a, const QString& aId,
                const QVariantList& b, const QString& bId) {
    for (int i = 0; i < keys.size(); ++i) {
        const int c = CompareStored(a.value(i), b.value(i));
        if (c != 0) return keys[i].desc ? -c : c;
    }
    return CompareStored(aId, bId);
}

// The order's columns, the ID last (a list ordered by the ID descending names it as its last key).
QString KeyColumns(const QList<TOrderKey>& keys) {
    QStringList cols;
    for (const TOrderKey& k : keys) cols << k.column;
    if (keys.isEmpty() || keys.last().column != "ID") cols << "ID";
    return cols.join(", ");
}

// The database's state as other connections left it: its connection and what SQLite says of
// their commits; "" when it cannot be told.
QString DatabaseStamp(int tag) {
    const quint64 generation = ConnectionGeneration(tag);
    if (generation == 0) return {};
    const QVariant v = QueryValue("SELECT data_version FROM pragma_data_version", {}, tag);
    return v.isValid() ? QString::number(generation) + ':' + v.toString() : QString();
}

}  // namespace

QString TIndexedOrder::OrderBy() const { return OrderByOf(keys); }

QString TIndexedOrder::RowsFrom(const QString& columns, const QVariantList& values,
                                const QString& id, TSeek seek, QVariantList& p) const {
    return RangedRows("SELECT " + columns + " FROM " + from + " WHERE (" + where + ")", params, keys,
                      values, id, seek, OrderBy(), p);
}

QString TIndexedOrder::CountBefore(const QVariantList& values, const QString& id,
                                  QVariantList& p) const {
    return RangedCount("SELECT 1 FROM " + from + " WHERE (" + where + ")", params, keys, values, id,
                       TSeek::Before, p);
}

void TKeptPositions::Forget() {
    list_.clear();
    positions_.clear();
    complete_ = false;
}

bool TKeptPositions::StillTrue(const TIndexedOrder& list, const QString& text) {
    const QString stamp = DatabaseStamp(list.tag);
    QList<TOwnWrite> writes;
    if (!stamp.isEmpty() && text == list_ && stamp == stamp_ &&
        OwnWritesSince(ownWrites_, writes, list.tag) && writes.isEmpty())
        return true;
    Forget();
    list_ = text;
    stamp_ = stamp;
    ownWrites_ = OwnWriteCount(list.tag);
    return !stamp.isEmpty();
}

bool TKeptPositions::ReadNext(const TIndexedOrder& list) {
    QVariantList p;
    QString sql;
    if (positions_.isEmpty()) {
        sql = "SELECT " + KeyColumns(list.keys) + " FROM " + list.from + " WHERE " + list.where +
              list.OrderBy() + " LIMIT 1";
        p = list.params;
    } else {
        const Position& last = positions_.last();
        sql = list.RowsFrom(KeyColumns(list.keys), last.values, last.id, TSeek::From, p) +
              " LIMIT 1 OFFSET ?";
        p << PositionStep;
    }
    TDataSet ds(list.tag);
    if (!OpenQuery(ds, sql, p)) return false;
    if (ds.Eof()) {
        complete_ = true;
        return true;
    }
    Position next;
    for (const TOrderKey& k : list.keys) next.values << ds.Field(k.column);
    next.id = ds.Str("ID");
    positions_ << next;
    return true;
}

QString TKeptPositions::ListText(const TIndexedOrder& list) {
    QString text = QString::number(list.tag) + '\n' + list.from + '\n' + list.where + list.OrderBy();
    for (const QVariant& v : list.params) text += '\n' + QString::number(v.typeId()) + ':' + v.toString();
    return text;
}

bool TKeptPositions::ReadAhead(const TIndexedOrder& list, int steps) {
    if (!StillTrue(list, ListText(list))) return false;
    for (int i = 0; i < steps && !complete_; ++i)
        if (!ReadNext(list)) return false;
    return !complete_;
}

qint64 TKeptPositions::KnownRowsUpTo(const TIndexedOrder& list, const QVariantList& values,
                                     const QString& id) {
    if (positions_.isEmpty() || !StillTrue(list, ListText(list))) return -1;
    const auto after = [&](const Position& p) {
        return CompareRows(list.keys, p.values, p.id, values, id) > 0;
    };
    const auto past = std::find_if(positions_.begin(), positions_.end(), after);
    // Past the last position, the row lies within its step only when no further one exists.
    if (past == positions_.begin() || (past == positions_.end() && !complete_)) return -1;
    return qint64(past - positions_.begin() - 1) * PositionStep;
}

qint64 TKeptPositions::RowsBefore(const TIndexedOrder& list, const QVariantList& values,
                                  const QString& id) {
    const QString text = ListText(list);
    const auto after = [&](const Position& p) {
        return CompareRows(list.keys, p.values, p.id, values, id) > 0;
    };
    qint64 counted = -1;
    if (StillTrue(list, text)) {
        // The positions read on down to the first one past the row.
        while (!complete_ && (positions_.isEmpty() || !after(positions_.last())))
            if (!ReadNext(list)) return -1;
        const auto past = std::find_if(positions_.begin(), positions_.end(), after);
        const qint64 at = qint64(past - positions_.begin()) - 1;
        if (at >= 0) {
            // The rows from that position on, up to a step of them, that lie before the row.
            const Position& from = positions_[at];
            QVariantList p;
            const QString rows = list.RowsFrom(KeyColumns(list.keys), from.values, from.id,
                                               TSeek::From, p);
            p << PositionStep;
            const QString before = SeekCondition(list.keys, values, id, TSeek::Before, &p);
            const QVariant n = QueryValue("SELECT COUNT(*) FROM (" + rows + " LIMIT ?) WHERE " + before,
                                          p, list.tag);
            if (!n.isValid()) return -1;
            // A whole step short of the row, or none before a row other than the position's:
            // the row is not where the positions say (not in the list); counted below.
            if (n.toLongLong() < PositionStep && (n.toLongLong() > 0 || from.id == id))
                counted = at * PositionStep + n.toLongLong();
        }
    }
    if (counted >= 0) return counted;
    // Counted a range of the index at a time (one OR of the ranges would test every entry from
    // the index's start).
    QVariantList p;
    const QVariant n = QueryValue(list.CountBefore(values, id, p), p, list.tag);
    return n.isValid() ? n.toLongLong() : -1;
}

}  // namespace trovela
