#pragma once
// The rows of a table of the schema as comparable text, the same on every engine: one line per
// row in key order, each value by its schema type (texts as they are, whole numbers, numbers with
// every digit, NULL as "<null>").
#include <QString>
#include <QStringList>

#include "core/Db.h"
#include "database/Ddl.h"
#include "database/Schema.h"

namespace trovela::test {

inline QStringList TableRows(const TableDef& def, const QString& prefix, int tag = 0,
                             const QString& where = {}) {
    QStringList cols;
    for (const ColumnDef& c : def.columns) cols << DdlName(c.name, DialectOfTag(tag));
    TDataSet ds(tag);
    QStringList out;
    if (!OpenQuery(ds, "SELECT " + cols.join(", ") + " FROM " + PhysicalTableName(def, prefix) +
                           where + " ORDER BY " + def.key)) {
        out << "error: " + LastExecError;
        return out;
    }
    for (; !ds.Eof(); ds.Next()) {
        QStringList v;
        for (int i = 0; i < def.columns.size(); ++i) {
            const QVariant x = ds.Field(i);
            if (ds.Record().isNull(i)) {
                v << "<null>";
                continue;
            }
            switch (def.columns[i].type) {
                case ColType::Int:
                    v << QString::number(x.toLongLong());
                    break;
                case ColType::Float:
                    v << QString::number(x.toDouble(), 'g', 17);
                    break;
                default:
                    v << x.toString();
                    break;
            }
        }
        out << v.join(" | ");
    }
    return out;
}

}  // namespace trovela::test
