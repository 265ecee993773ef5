#pragma once

#include <QString>
#include <QVariantList>

namespace trovela {

// Condition that a stored date column (text "yyyyMMdd") falls in the month of the first six
// characters of `month` ("yyyyMM..."): the column's prefix match bounded by the month's range, so
// that the engines seek it on an index of the column instead of reading every row. The values are
// appended to params.
QString StoredMonthSql(const QString& column, const QString& month, QVariantList& params);

}  // namespace trovela
