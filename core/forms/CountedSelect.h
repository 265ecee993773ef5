#pragma once
// How a list's SELECT is counted for its caption.
#include <QString>
#include <QtGlobal>

namespace trovela {

// The SELECT as its rows are counted: without a trailing ORDER BY, and when its column list is
// plain (names and "*" only, no DISTINCT, grouping or union at its outer level) reading "1 AS n"
// instead of the columns, so that the engine need not read them (or read the table at all when an
// index answers the condition). Otherwise as WithoutTrailingOrderBy.
QString CountedSelect(const QString& select);

// How many statement texts this thread has parsed for their counted form and trailing ORDER BY:
// a text is parsed once while it is among the last few in use.
qint64 ParsedSelectCount();

}  // namespace trovela
