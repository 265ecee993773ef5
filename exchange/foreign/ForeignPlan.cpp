/*
 * Merges, reads and checks rows kept as ordered lists of column and value, matching column names
 * without regard to case.
 */
#include "exchange/foreign/ForeignPlan.h"

#include "core/ColumnBounds.h"

#include <QHash>

namespace trovela {

Row MergeRows(Row base, const Row& over) {
    QHash<QString, int> at;
    at.reserve(base.size() + over.size());
    for (int i = 0; i < base.size(); ++i) at.insert(base[i].first.toLower(), i);
    for (const auto& [column, value] : over) {
        const QString key = column.toLower();
        const auto found = at.constFind(key);
        if (found != at.constEnd()) {
            base[found.value()].second = value;
        } else {
            // The new column enters the index too, so one that `over` names twice ends up in the
            // row once, with the later value.
            at.insert(key, int(base.size()));
            base.append({column, value});
        }
    }
    return base;
}

QVariant RowValue(const Row& row, const QString& column) {
    for (const auto& [c, v] : row)
        if (c.compare(column, Qt::CaseInsensitive) == 0) return v;
    return {};
}

void CheckForeignPlans(const QString& table, const QList<ForeignPlan>& plans,
                       QStringList* problems) {
    for (const ForeignPlan& p : plans) {
        QString problem = RowValuesProblem(table, p.insert);
        // The update is checked only if the insert passed, so a value in both is reported once.
        if (problem.isEmpty()) problem = RowValuesProblem(table, p.update);
        if (!problem.isEmpty()) *problems << "Wiersz " + QString::number(p.number) + ": " + problem;
    }
}

}  // namespace trovela
