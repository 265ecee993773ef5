#include "exchange/foreign/ForeignPlan.h"

#include "core/ColumnBounds.h"

namespace trovela {

Row MergeRows(Row base, const Row& over) {
    for (const auto& [column, value] : over) {
        bool replaced = false;
        for (auto& e : base)
            if (e.first.compare(column, Qt::CaseInsensitive) == 0) {
                e.second = value;
                replaced = true;
                break;
            }
        if (!replaced) base.append({column, value});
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
        if (problem.isEmpty()) problem = RowValuesProblem(table, p.update);
        if (!problem.isEmpty()) *problems << "Wiersz " + QString::number(p.number) + ": " + problem;
    }
}

}  // namespace trovela
