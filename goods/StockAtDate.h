#pragma once
// Stock at the end of a day, kept as a dated snapshot in `towarydz`: the card's current stock
// with the movements of the lines dated after the day undone. The whole snapshot is one
// INSERT ... SELECT over the goods and the grouped lines (never one query per card), replacing
// the day's rows in one transaction. Lines without a stock direction count as issues; nothing is
// written to them.
#include <QString>
#include <QStringList>

namespace trovela {

struct StockAtDateResult {
    bool ok = false;
    QString error;
    int rows = 0;         // snapshot rows written
    double netValue = 0;  // Σ Round2(Round2(cn) × Round3(ST)) of the day
};

// Computes the snapshot of the day ("yyyyMMdd"). With MultiWarehouse "T" per card and warehouse;
// otherwise one row per code (its first warehouse row) charged with every warehouse's lines.
StockAtDateResult ComputeStockAtDate(const QString& day);

// The stored snapshot days, newest first, as "yyyyMMdd".
QStringList StockSnapshotDays();

// The net sale value of a stored day.
double StockSnapshotNetValue(const QString& day);

}  // namespace trovela
