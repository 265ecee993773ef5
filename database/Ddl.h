#pragma once
// DDL generated from the declarative schema, per dialect:
//   SQLite    VARCHAR(n) / TEXT / INTEGER / DOUBLE
//   MySQL     VARCHAR(n) / LONGTEXT / INT / DOUBLE, InnoDB, utf8mb4 with the Polish collation
//   Firebird  VARCHAR(n) in the database's UTF8 / BLOB SUB_TYPE TEXT / INTEGER / DOUBLE PRECISION
//   SQL Server and ODBC  NVARCHAR(n) / NVARCHAR(MAX) / INT / FLOAT
// Nothing else in the program writes CREATE TABLE.
#include <QString>
#include <QStringList>

#include "core/Db.h"
#include "database/Schema.h"

namespace trovela {

// The column's type in the dialect.
QString SqlType(const ColumnDef& column, SqlDialect d);
// "name type [DEFAULT ...]" as it appears in CREATE TABLE and ALTER TABLE ... ADD.
QString ColumnSql(const ColumnDef& column, SqlDialect d, bool isKey = false);
// The identifier as DDL writes it: bare, or quoted for the dialect when it is a reserved word
// there (upper case inside the quotes on Firebird, so that the column still answers to the
// bare name in any case where the engine allows it).
QString DdlName(const QString& name, SqlDialect d);

// CREATE TABLE of the table for the prefix; with inlineIndexes (MySQL only) its indexes are part
// of the statement, otherwise they are left to CreateIndexSql.
QString CreateTableSql(const TableDef& table, const QString& prefix, SqlDialect d,
                       bool inlineIndexes = false);
// CREATE [UNIQUE] INDEX.
QString CreateIndexSql(const TableDef& table, const IndexDef& index, const QString& prefix,
                       SqlDialect d);
// The columns the engine's catalogue lists for the index: a search-form entry "UPPER(x)" stays as
// it is, except on MySQL, where the plain index of x serves it and is listed as "x".
QStringList LiveIndexColumns(const IndexDef& index, SqlDialect d);
// True when the engine makes no index of its own for the entry: on MySQL, a search-form index
// whose column has a plain index in the table's list; on Firebird, whose indexes run one way, an
// index that mixes ascending and descending entries.
bool IndexServedByAnother(const TableDef& table, const IndexDef& index, SqlDialect d);
// CREATE TABLE followed by its CREATE INDEX statements.
QStringList CreateTableStatements(const TableDef& table, const QString& prefix, SqlDialect d);
// ALTER TABLE ... ADD of one column.
QString AddColumnSql(const TableDef& table, const ColumnDef& column, const QString& prefix,
                     SqlDialect d);
// The statement that widens a live column to the declared type (a longer text, or a long text in
// place of a text), or "" when the dialect needs none (SQLite does not enforce lengths) or cannot
// do it in place (Firebird cannot turn a text into a long text).
QString WidenColumnSql(const TableDef& table, const ColumnDef& column, const QString& prefix,
                       SqlDialect d);

// Reserved words.
bool IsReservedWord(const QString& word, SqlDialect d);
// Names of the engines where the word is reserved ("SQLite", "MySQL", "Firebird", "SQL Server").
QStringList EnginesReserving(const QString& word);

// Worst-case bytes of one row as the engine counts them towards its row limit (MySQL 65,535
// bytes with 4 bytes per utf8mb4 character; Firebird 64 KB with 4 bytes per UTF8 character).
int RowBytes(const TableDef& table, SqlDialect d);
constexpr int MySqlRowLimit = 65535;
constexpr int FirebirdRowLimit = 65535;

}  // namespace trovela
