#pragma once
// The reads of a document's lines in `spec` shared by the printouts of documents whose lines are
// partly their own and partly lines of other documents naming them (as their issue, IDwz, or as
// their receipt, IDpar).
#include <QString>
#include <QVariantList>

namespace trovela {

// The condition of the lines naming the document in `column` (IDwz or IDpar), with a FROM of its
// own that reads them down that column's index: " FROM spec ... WHERE column = ?"; the document
// is appended to params. Most lines of a firm name no such document: SQLite's statistics then
// have a document's ID stand for every line and would read every line of the firm for it.
QString NamingLinesFrom(const QString& column, const QString& documentId, QVariantList& params);

// The document's own lines (IDf the document) meeting `own`, and those naming it in `column` and
// not its own meeting `named`, each part read down its own index, as the derived table "(...) l"
// of every column; the values are appended to params. The same lines as
// "(IDf = ? AND own) OR (column = ? AND named)" where the named lines meet `own` too or `own` is
// empty; each condition is empty or begins with " AND ".
QString OwnAndNamingLinesSql(const QString& documentId, const QString& column, const QString& own,
                             const QString& named, QVariantList& params);

}  // namespace trovela
