#pragma once
// The declarative schema: every table of the database with its columns and indexes. The list
// itself is in SchemaTables.cpp; DDL for each engine is generated from it (Ddl.h) and the firm
// routines create and upgrade tables by comparing it with the live database (FirmSetup.h).
//
// Conventions of the list:
// - Names are spelled as the screens spell them; every engine matches them without regard to case.
// - A table is per firm (its physical name is the firm prefix + the name) or shared (`firmy`,
//   `kursy`: the bare name).
// - Every table carries the row-state columns ID, Akt, Anul, Wers and UZ; a table that does not
//   list one gets it with the standard type (RowStateColumns()).
// - The primary key is `ID`, or the table's own key where the data has always used another one
//   (`ewid` is keyed by `IDe`, `wizyty` by `IDw`, the exchange table `Fakt` by `IDf`).
// - Key and link columns (ID, IDf, DoID, zID, RejPAR, ...) are at least KeyColumnSize characters:
//   a record identifier built from a user's alias may be longer than 40 characters.
// - Text columns default to '' and the row-state columns to Akt 'T', Anul 'N', Wers 0, so that a
//   row written without them still satisfies the screens' "Anul<>'T'" and "Wers=0" conditions;
//   numbers and long texts default to NULL (TDataSet reads NULL as "" and 0).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace trovela {

enum class ColType { Text, Memo, Int, Float };
enum class TableScope { Firm, Shared };

struct ColumnDef {
    QString name;
    ColType type = ColType::Text;
    int size = 0;  // characters of a Text column
};

// An index entry is a column name, "column DESC" (the column in descending order, for a list whose
// order mixes directions), or "UPPER(column)": the search form of a text column (its upper case,
// Polish letters kept), over which "begins with" searches seek. The engine keeps it current on
// every write: SQLite and Firebird index the expression; on MySQL the column's case-insensitive
// Polish collation lets the column's plain index serve. Firebird's indexes run one way: an index
// whose entries are all DESC is made descending there, one that mixes directions is not made
// (IndexServedByAnother).
struct IndexDef {
    QStringList columns;
    bool unique = false;
};
// The column of a search-form entry "UPPER(column)", or "" for a plain column entry.
QString SearchFormColumn(const QString& indexEntry);
// The column an entry indexes, whatever its form ("Nr DESC" and "UPPER(Nr)" index Nr).
QString IndexEntryColumn(const QString& indexEntry);
// True for a "column DESC" entry.
bool IndexEntryDescending(const QString& indexEntry);

struct TableDef {
    QString name;
    TableScope scope = TableScope::Firm;
    QList<ColumnDef> columns;  // the key first
    QList<IndexDef> indexes;   // besides the primary key
    QString key = "ID";

    const ColumnDef* Column(const QString& column) const;  // case-insensitive
    const ColumnDef& KeyColumn() const;
};

// The program's schema version: the number stored in firmy.WersBaza once a firm's tables have
// been brought up to date. Defined in Schema.cpp beside the tables, so that a new version
// rebuilds only what reads the tables.
extern const int CurrentSchemaVersion;

// Width of key and link columns.
constexpr int KeyColumnSize = 80;

// Firebird 3 identifiers (table, column and index names) have at most 31 characters.
constexpr int MaxIdentifierLength = 31;

// Every table of the schema, in creation order, normalised: row-state columns present, key
// first, key and link columns widened to KeyColumnSize.
const QList<TableDef>& SchemaTables();
// The table of that name (case-insensitive), or nullptr.
const TableDef* FindTable(const QString& name);
// The per-firm tables / the shared tables.
QList<const TableDef*> FirmTables();
QList<const TableDef*> SharedTables();

// The row-state columns every table carries, with their standard types.
const QList<ColumnDef>& RowStateColumns();

// Physical name of a table for the firm prefix (the bare name for a shared table).
QString PhysicalTableName(const TableDef& table, const QString& prefix);
// Name of an index: the prefix (or "s" for shared tables), "_", four characters coding the table
// and four coding the column list. Stable when indexes are added or reordered, unique within a
// database, and at most 29 characters for the longest prefix.
QString IndexName(const TableDef& table, const IndexDef& index, const QString& prefix);

// Whether the firm's database holds the index of that name on the table (SQLite and MariaDB; false
// on other engines), asked once per connection as it stands.
bool IndexIsLive(const QString& table, const QString& name, int tag = 0);
// The name of the table's index over exactly these columns (as the list above names them) when
// the open SQLite database of the connection has it, empty otherwise (another engine, an index
// the list does not declare or the database lacks). What a firm's database holds is asked once
// per connection as it stands (ConnectionGeneration).
QString LiveIndexName(const QString& table, const QStringList& columns, int tag = 0);
// " INDEXED BY" that index: SQLite's planner then reads by it whatever the table's statistics
// say (taken by ANALYZE, as the database maintenance does). Empty where there is no such index.
QString IndexedBy(const QString& table, const QStringList& columns, int tag = 0);
// The same for the exchanged table's index that leads with the user's change mark (Akt), by which
// the exchanges find the rows changed since they last ran.
QString ChangeMarkIndexedBy(const QString& table, int tag = 0);

// A statement of the distinct values of a column, with its values.
struct TDistinctValues {
    QString sql;
    QVariantList params;
};
// The distinct non-empty values of the table's `column` over its rows that meet `where` (written
// without table names, its values `params`), in order, as the column of that name. SQLite reads
// every entry of an index for a DISTINCT unless its statistics show many rows to a value: where
// the database has the index over `indexColumns` (leading with the column), it seeks the index
// once for each value after the one before instead; the other engines read the plain DISTINCT,
// which they answer from the index's distinct entries.
TDistinctValues DistinctValues(const QString& table, const QString& column,
                               const QStringList& indexColumns, const QString& where,
                               const QVariantList& params, int tag = 0);

// Longest firm prefix for which every physical table and index name fits the engines' limits
// (and the 20 characters of firmy.Alias).
int MaxFirmPrefixLength();
// Why an alias cannot serve as a firm's table prefix (lower-cased), or "" when it can: it must
// begin with a letter, hold only the letters a-z, digits and "_", and be at most
// MaxFirmPrefixLength() characters long.
QString FirmPrefixProblem(const QString& alias);

// The dictionary of the hand-written list before normalisation; used by the tests that check the
// list itself.
const QList<TableDef>& DeclaredTables();

}  // namespace trovela
