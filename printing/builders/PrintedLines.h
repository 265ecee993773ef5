#pragma once
// The reads of a document's lines in `spec` shared by the printouts of documents whose lines are
// partly their own and partly lines of other documents naming them as their issue (IDwz).
#include <QString>
#include <QVariantList>

namespace trovela {

// The condition of the lines naming the document as their issue, with a FROM of its own that
// reads them down the issue's index: " FROM spec ... WHERE IDwz = ?"; the document is appended to
// params. Most lines of a firm name no issue: SQLite's statistics then have an issue's ID stand
// for every line and would read every line of the firm for it.
QString IssueLinesFrom(const QString& documentId, QVariantList& params);

// The document's own lines (IDf the document) meeting `own`, and those naming it as their issue
// and not its own meeting `named`, each part read down its own index, as the derived table
// "(...) l" of every column; the values are appended to params. The same lines as
// "(IDf = ? AND own) OR (IDwz = ? AND named)" where the named lines meet `own` too or `own` is
// empty; each condition is empty or begins with " AND ".
QString OwnAndIssueLinesSql(const QString& documentId, const QString& own, const QString& named,
                            QVariantList& params);

}  // namespace trovela
