#include "printing/builders/PrintedLines.h"

#include "core/Db.h"
#include "database/Schema.h"

namespace trovela {

QString IssueLinesFrom(const QString& documentId, QVariantList& params) {
    params << documentId;
    return " FROM " + Tab("spec") + IndexedBy("spec", {"IDwz", "IDpz"}) + " WHERE IDwz = ?";
}

QString OwnAndIssueLinesSql(const QString& documentId, const QString& own, const QString& named,
                            QVariantList& params) {
    params << documentId;
    const QString ownLines = "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?" + own;
    const QString issued = IssueLinesFrom(documentId, params);
    params << documentId;
    return "(" + ownLines + " UNION ALL SELECT *" + issued + " AND (IDf IS NULL OR IDf <> ?)" +
           named + ") l";
}

}  // namespace trovela
