#pragma once
// SQLite: the counts of the changes of the tables the long lists are read from (the goods, the
// clients, the goods' features, the payments), kept by triggers in the table named by ListChangesTable
// (core/forms/SqlRowModel.h): a row per table and column (upper case) that a write changed, and
// "*" for the rows added or removed. A list that kept the positions of its order tells from them
// whether another workstation's commit touched what it reads. The other engines keep no counts.
#include <QString>
#include <QSet>
#include <QStringList>

namespace trovela {

struct SchemaReport;

// The schema's names of the counted tables.
const QStringList& ListCountedTables();

// A table's columns as they are in the database (an older firm's may differ from the schema's),
// added to `columns`, and the names of its triggers there, in lower case, added to `triggers`; no
// columns where the table is not there. False when either could not be read (noted in r).
bool LiveColumnsAndTriggers(const QString& table, int tag, SchemaReport& r, QStringList* columns,
                            QSet<QString>* triggers);

// Makes the counts' table when missing and, for each counted table of the prefix there is, the
// triggers missing: one for the rows added, one for the rows removed and one for each column the
// table has. Each table's triggers are made in one transaction. False when one could not be made.
bool CompleteListChanges(const QString& prefix, int tag, SchemaReport& r);

}  // namespace trovela
