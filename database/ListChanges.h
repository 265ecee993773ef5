#pragma once
// SQLite: the counts of the changes of the tables the long lists are read from (the goods, the
// clients, the goods' features, the payments, the stocktakings' lines), kept by triggers in the
// table named by ListChangesTable (core/forms/SqlRowModel.h): a row per table and column (upper
// case) that a write changed, and "*" for the rows added or removed. A list that kept the
// positions of its order tells from them whether another workstation's commit touched what it
// reads. The other engines keep no counts.
#include <QString>
#include <QSet>
#include <QStringList>
#include <functional>

namespace trovela {

struct SchemaReport;
struct TableDef;

// The schema's names of the counted tables.
const QStringList& ListCountedTables();

// The statements a counted table still needs, from its schema definition, its name in the
// database, its columns as they are there (an older firm's may differ from the schema's) and the
// names of its triggers there, in lower case.
using TMissingTriggers = std::function<QStringList(const TableDef& def, const QString& table,
                                                   const QStringList& columns,
                                                   const QSet<QString>& triggers)>;
// For each counted table of the prefix there is, runs the statements `missing` gives it, in one
// transaction a table. False when a table could not be read or its statements run (noted in r);
// the other tables are done all the same.
bool CompleteCountedTables(const QString& prefix, int tag, SchemaReport& r,
                           const TMissingTriggers& missing);

// Makes the counts' table when missing and, for each counted table of the prefix there is, the
// triggers missing: one for the rows added, one for the rows removed and one for each column the
// table has. Each table's triggers are made in one transaction. False when one could not be made.
bool CompleteListChanges(const QString& prefix, int tag, SchemaReport& r);

}  // namespace trovela
