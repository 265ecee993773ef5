#pragma once
// A SELECT's rows read at once, each value as a data set reads it (TDataSet::Field), with the
// field names of its result: the pages of the list windows' row model.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

namespace trovela {

// Up to maxRows rows of the statement (its values bound in order to the "?" marks, its TOP
// rewritten as OpenQuery does) appended to rows; the field names to names when it is given. On
// SQLite the rows are read from the engine's prepared statement (the statement cache's), each
// value made once from what the engine holds (a text from its UTF-8), without the driver's row
// cache between; on the other engines through a data set. False on failure, with the error text
// in LastExecError (rows and names as they were).
bool ReadQueryRows(const QString& sql, const QVariantList& params, int maxRows, int tag,
                   QStringList* names, QList<QVector<QVariant>>& rows);

}  // namespace trovela
