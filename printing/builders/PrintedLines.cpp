/*
 * Builds the SQL text for reading a document's lines from `spec` and appends the values to the
 * caller's list in the order of their question marks.
 */
#include "printing/builders/PrintedLines.h"

#include "core/Db.h"
#include "database/Schema.h"

namespace trovela {

QString NamingLinesFrom(const QString& column, const QString& documentId, QVariantList& params) {
    params << documentId;
    // The index holds the receipt's column after it.
    const QStringList index = column.compare("IDwz", Qt::CaseInsensitive) == 0
                                  ? QStringList{"IDwz", "IDpz"}
                                  : QStringList{column};
    return " FROM " + Tab("spec") + IndexedBy("spec", index) + " WHERE " + column + " = ?";
}

QString OwnAndNamingLinesSql(const QString& documentId, const QString& column, const QString& own,
                             const QString& named, QVariantList& params) {
    // The ID goes in three times, in text order: IDf = ?, column = ? and IDf <> ?. A "?" inside
    // own or named would upset that order.
    params << documentId;
    const QString ownLines = "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?" + own;
    const QString naming = NamingLinesFrom(column, documentId, params);
    // UNION ALL keeps duplicates, so this exclusion stops a line that is both own and naming from
    // appearing twice.
    params << documentId;
    return "(" + ownLines + " UNION ALL SELECT *" + naming + " AND (IDf IS NULL OR IDf <> ?)" +
           named + ") l";
}

}  // namespace trovela
