/*
 * Turns the declared tables, columns and indexes into DDL text for one SQL dialect; it runs
 * nothing itself, and the set-up code executes the statements. Names pass through the
 * reserved-word sets to be quoted where needed, a column is built from its name, type and default,
 * and the table and index statements are assembled from those pieces. The word sets are built once
 * and then read, so there is no other state to keep in step. Whoever creates indexes has to ask
 * first whether the engine needs the index at all, because the index builder does not check that.
 * An empty string from the widening builder means there is no statement to run.
 */
#include "database/Ddl.h"

#include <QSet>

namespace trovela {

namespace {

// Splits a space-separated list into a set. Adjacent string literals are joined with nothing
// between them, so each piece of a list except the last must end with a space: without it "BEFORE
// " and "BEGIN" would become the single word BEFOREBEGIN and neither would be found. Repeated
// spaces do no harm, as empty parts are skipped.
QSet<QString> WordSet(const char* words) {
    QSet<QString> s;
    for (const QString& w : QString::fromLatin1(words).split(' ', Qt::SkipEmptyParts)) s << w;
    return s;
}

// SQLite: every keyword, including those it accepts as names in some places.
const QSet<QString>& SqliteWords() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The words must be in upper case, because IsReservedWord looks up the upper-case form.
    static const QSet<QString> s = WordSet(
        "ABORT ACTION ADD AFTER ALL ALTER ALWAYS ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE "
        "BEGIN BETWEEN BY CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT "
        "CREATE CROSS CURRENT CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT "
        "DEFERRABLE DEFERRED DELETE DESC DETACH DISTINCT DO DROP EACH ELSE END ESCAPE EXCEPT "
        "EXCLUDE EXCLUSIVE EXISTS EXPLAIN FAIL FILTER FIRST FOLLOWING FOR FOREIGN FROM FULL "
        "GENERATED GLOB GROUP GROUPS HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY INNER "
        "INSERT INSTEAD INTERSECT INTO IS ISNULL JOIN KEY LAST LEFT LIKE LIMIT MATCH "
        "MATERIALIZED NATURAL NO NOT NOTHING NOTNULL NULL NULLS OF OFFSET ON OR ORDER OTHERS "
        "OUTER OVER PARTITION PLAN PRAGMA PRECEDING PRIMARY QUERY RAISE RANGE RECURSIVE "
        "REFERENCES REGEXP REINDEX RELEASE RENAME REPLACE RESTRICT RETURNING RIGHT ROLLBACK ROW "
        "ROWS SAVEPOINT SELECT SET TABLE TEMP TEMPORARY THEN TIES TO TRANSACTION TRIGGER "
        "UNBOUNDED UNION UNIQUE UPDATE USING VACUUM VALUES VIEW VIRTUAL WHEN WHERE WINDOW WITH "
        "WITHOUT");
    return s;
}

// MySQL 8 and MariaDB 10 reserved words (the union of both).
const QSet<QString>& MySqlWords() {
    // A word that one of the two servers reserves is quoted on both, which either accepts. A
    // reserved word left out of the list is the costly mistake: it would be written bare and the
    // statement would not parse.
    static const QSet<QString> s = WordSet(
        "ACCESSIBLE ADD ALL ALTER ANALYZE AND AS ASC ASENSITIVE BEFORE BETWEEN BIGINT BINARY "
        "BLOB BOTH BY CALL CASCADE CASE CHANGE CHAR CHARACTER CHECK COLLATE COLUMN CONDITION "
        "CONSTRAINT CONTINUE CONVERT CREATE CROSS CUBE CUME_DIST CURRENT_DATE CURRENT_ROLE "
        "CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER CURSOR DATABASE DATABASES DAY_HOUR "
        "DAY_MICROSECOND DAY_MINUTE DAY_SECOND DEC DECIMAL DECLARE DEFAULT DELAYED DELETE "
        "DELETE_DOMAIN_ID DENSE_RANK DESC DESCRIBE DETERMINISTIC DISTINCT DISTINCTROW DIV "
        "DO_DOMAIN_IDS DOUBLE DROP DUAL EACH ELSE ELSEIF EMPTY ENCLOSED ESCAPED EXCEPT EXISTS "
        "EXIT EXPLAIN FALSE FETCH FIRST_VALUE FLOAT FLOAT4 FLOAT8 FOR FORCE FOREIGN FROM "
        "FULLTEXT FUNCTION GENERAL GENERATED GET GRANT GROUP GROUPING GROUPS HAVING "
        "HIGH_PRIORITY HOUR_MICROSECOND HOUR_MINUTE HOUR_SECOND IF IGNORE IGNORE_DOMAIN_IDS "
        "IGNORE_SERVER_IDS IN INDEX INFILE INNER INOUT INSENSITIVE INSERT INT INT1 INT2 INT3 INT4 "
        "INT8 INTEGER INTERSECT INTERVAL INTO IO_AFTER_GTIDS IO_BEFORE_GTIDS IS ITERATE JOIN "
        "JSON_TABLE KEY KEYS KILL LAG LAST_VALUE LATERAL LEAD LEADING LEAVE LEFT LIKE LIMIT "
        "LINEAR LINES LOAD LOCALTIME LOCALTIMESTAMP LOCK LONG LONGBLOB LONGTEXT LOOP "
        "LOW_PRIORITY MASTER_BIND MASTER_HEARTBEAT_PERIOD MASTER_SSL_VERIFY_SERVER_CERT MATCH "
        "MAXVALUE MEDIUMBLOB MEDIUMINT MEDIUMTEXT MIDDLEINT MINUTE_MICROSECOND MINUTE_SECOND MOD "
        "MODIFIES NATURAL NOT NO_WRITE_TO_BINLOG NTH_VALUE NTILE NULL NUMERIC OF OFFSET ON "
        "OPTIMIZE OPTIMIZER_COSTS OPTION OPTIONALLY OR ORDER OUT OUTER OUTFILE OVER "
        "PAGE_CHECKSUM PARSE_VCOL_EXPR PARTITION PERCENT_RANK POSITION PRECISION PRIMARY "
        "PROCEDURE PURGE RANGE RANK READ READS READ_WRITE REAL RECURSIVE REF_SYSTEM_ID "
        "REFERENCES REGEXP RELEASE RENAME REPEAT REPLACE REQUIRE RESIGNAL RESTRICT RETURN "
        "RETURNING REVOKE RIGHT RLIKE ROW ROWS ROW_NUMBER SCHEMA SCHEMAS SECOND_MICROSECOND "
        "SELECT SENSITIVE SEPARATOR SET SHOW SIGNAL SLOW SMALLINT SPATIAL SPECIFIC SQL "
        "SQLEXCEPTION SQLSTATE SQLWARNING SQL_BIG_RESULT SQL_CALC_FOUND_ROWS SQL_SMALL_RESULT SSL "
        "STARTING STATS_AUTO_RECALC STATS_PERSISTENT STATS_SAMPLE_PAGES STORED STRAIGHT_JOIN "
        "SYSTEM TABLE TERMINATED THEN TINYBLOB TINYINT TINYTEXT TO TRAILING TRIGGER TRUE UNDO "
        "UNION UNIQUE UNLOCK UNSIGNED UPDATE USAGE USE USING UTC_DATE UTC_TIME UTC_TIMESTAMP "
        "VALUES VARBINARY VARCHAR VARCHARACTER VARYING VIRTUAL WHEN WHERE WHILE WINDOW WITH "
        "WRITE XOR YEAR_MONTH ZEROFILL");
    return s;
}

// Firebird 3 reserved words.
const QSet<QString>& FirebirdWords() {
    // A word listed here is quoted in upper case, which names the same column as the bare spelling
    // does, so adding a word does not rename anything already in a database.
    static const QSet<QString> s = WordSet(
        "ADD ADMIN ALL ALTER AND ANY AS AT AVG BEGIN BETWEEN BIGINT BIT_LENGTH BLOB BOOLEAN BOTH "
        "BY CASE CAST CHAR CHAR_LENGTH CHARACTER CHARACTER_LENGTH CHECK CLOSE COLLATE COLUMN "
        "COMMIT CONNECT CONSTRAINT CORR COUNT COVAR_POP COVAR_SAMP CREATE CROSS CURRENT "
        "CURRENT_CONNECTION CURRENT_DATE CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP "
        "CURRENT_TRANSACTION CURRENT_USER CURSOR DATE DAY DEC DECIMAL DECLARE DEFAULT DELETE "
        "DELETING DETERMINISTIC DISCONNECT DISTINCT DOUBLE DROP ELSE END ESCAPE EXECUTE EXISTS "
        "EXTERNAL EXTRACT FALSE FETCH FILTER FLOAT FOR FOREIGN FROM FULL FUNCTION GDSCODE GLOBAL "
        "GRANT GROUP HAVING HOUR IN INDEX INNER INSENSITIVE INSERT INSERTING INT INTEGER INTO IS "
        "JOIN LEADING LEFT LIKE LONG LOWER MAX MAXIMUM_SEGMENT MERGE MIN MINUTE MONTH NATIONAL "
        "NATURAL NCHAR NO NOT NULL NUMERIC OCTET_LENGTH OF OFFSET ON ONLY OPEN OR ORDER OUTER "
        "OVER PARAMETER PLAN POSITION POST_EVENT PRECISION PRIMARY PROCEDURE RDB$DB_KEY "
        "RDB$RECORD_VERSION REAL RECORD_VERSION RECREATE RECURSIVE REFERENCES REGR_AVGX "
        "REGR_AVGY REGR_COUNT REGR_INTERCEPT REGR_R2 REGR_SLOPE REGR_SXX REGR_SXY REGR_SYY "
        "RELEASE RETURN RETURNING_VALUES RETURNS REVOKE RIGHT ROLLBACK ROW ROW_COUNT ROWS "
        "SAVEPOINT SCROLL SECOND SELECT SENSITIVE SET SIMILAR SMALLINT SOME SQLCODE SQLSTATE "
        "START STDDEV_POP STDDEV_SAMP SUM TABLE THEN TIME TIMESTAMP TO TRAILING TRIGGER TRIM TRUE "
        "UNION UNIQUE UNKNOWN UPDATE UPDATING UPPER USER USING VALUE VALUES VAR_POP VAR_SAMP "
        "VARCHAR VARIABLE VARYING VIEW WHEN WHERE WHILE WITH YEAR");
    return s;
}

// SQL Server (T-SQL) reserved words.
const QSet<QString>& MsSqlWords() {
    static const QSet<QString> s = WordSet(
        "ADD ALL ALTER AND ANY AS ASC AUTHORIZATION BACKUP BEGIN BETWEEN BREAK BROWSE BULK BY "
        "CASCADE CASE CHECK CHECKPOINT CLOSE CLUSTERED COALESCE COLLATE COLUMN COMMIT COMPUTE "
        "CONSTRAINT CONTAINS CONTAINSTABLE CONTINUE CONVERT CREATE CROSS CURRENT CURRENT_DATE "
        "CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER CURSOR DATABASE DBCC DEALLOCATE DECLARE "
        "DEFAULT DELETE DENY DESC DISK DISTINCT DISTRIBUTED DOUBLE DROP DUMP ELSE END ERRLVL "
        "ESCAPE EXCEPT EXEC EXECUTE EXISTS EXIT EXTERNAL FETCH FILE FILLFACTOR FOR FOREIGN "
        "FREETEXT FREETEXTTABLE FROM FULL FUNCTION GOTO GRANT GROUP HAVING HOLDLOCK IDENTITY "
        "IDENTITY_INSERT IDENTITYCOL IF IN INDEX INNER INSERT INTERSECT INTO IS JOIN KEY KILL "
        "LEFT LIKE LINENO LOAD MERGE NATIONAL NOCHECK NONCLUSTERED NOT NULL NULLIF OF OFF "
        "OFFSETS ON OPEN OPENDATASOURCE OPENQUERY OPENROWSET OPENXML OPTION OR ORDER OUTER OVER "
        "PERCENT PIVOT PLAN PRECISION PRIMARY PRINT PROC PROCEDURE PUBLIC RAISERROR READ "
        "READTEXT RECONFIGURE REFERENCES REPLICATION RESTORE RESTRICT RETURN REVERT REVOKE RIGHT "
        "ROLLBACK ROWCOUNT ROWGUIDCOL RULE SAVE SCHEMA SECURITYAUDIT SELECT "
        "SEMANTICKEYPHRASETABLE SEMANTICSIMILARITYDETAILSTABLE SEMANTICSIMILARITYTABLE "
        "SESSION_USER SET SETUSER SHUTDOWN SOME STATISTICS SYSTEM_USER TABLE TABLESAMPLE "
        "TEXTSIZE THEN TO TOP TRAN TRANSACTION TRIGGER TRUNCATE TRY_CONVERT TSEQUAL UNION UNIQUE "
        "UNPIVOT UPDATE UPDATETEXT USE USER VALUES VARYING VIEW WAITFOR WHEN WHERE WHILE WITH "
        "WITHIN WRITETEXT");
    return s;
}

// ODBC shares the SQL Server list. The return after the switch serves a value outside the
// enumerators.
const QSet<QString>& WordsOf(SqlDialect d) {
    switch (d) {
        case SqlDialect::SQLite:
            return SqliteWords();
        case SqlDialect::MySql:
            return MySqlWords();
        case SqlDialect::Firebird:
            return FirebirdWords();
        case SqlDialect::MsSql:
        case SqlDialect::Odbc:
            return MsSqlWords();
    }
    return SqliteWords();
}

bool IsMsSql(SqlDialect d) { return d == SqlDialect::MsSql || d == SqlDialect::Odbc; }

// Gives the default as a ready SQL literal, quotes included, or an empty string when the column
// has none. The name is tested before the type, so the row-state columns get their own values and
// other texts get ''. The values for akt, anul and wers must agree with RowStateDefault in the
// set-up, which fills the same columns in rows that existed before the column was added.
QString DefaultOf(const ColumnDef& c) {
    const QString n = c.name.toLower();
    if (n == "akt") return "'T'";
    if (n == "anul") return "'N'";
    if (n == "wers") return "0";
    if (n == "akts" || n == "aktr" || n == "aktk") return "'N'";
    if (c.type == ColType::Text) return "''";
    return {};
}

}  // namespace

// Case does not matter: "order", "Order" and "ORDER" all find ORDER.
bool IsReservedWord(const QString& word, SqlDialect d) {
    return WordsOf(d).contains(word.toUpper());
}

// The engines come out in a fixed order, and the list is empty when the word is free everywhere.
// ODBC is not asked separately, since it would repeat SQL Server's answer.
QStringList EnginesReserving(const QString& word) {
    QStringList out;
    if (IsReservedWord(word, SqlDialect::SQLite)) out << "SQLite";
    if (IsReservedWord(word, SqlDialect::MySql)) out << "MySQL";
    if (IsReservedWord(word, SqlDialect::Firebird)) out << "Firebird";
    if (IsReservedWord(word, SqlDialect::MsSql)) out << "SQL Server";
    return out;
}

// Each dialect has its own quoting: Order becomes `Order` on MySQL, [Order] on SQL Server and
// "ORDER" on Firebird. Firebird folds bare names to upper case but takes quoted ones literally, so
// "Order" there would be a different column from the one a bare Order finds.
QString DdlName(const QString& name, SqlDialect d) {
    if (!IsReservedWord(name, d)) return name;
    switch (d) {
        case SqlDialect::MySql:
            return "`" + name + "`";
        case SqlDialect::Firebird:
            return "\"" + name.toUpper() + "\"";
        case SqlDialect::MsSql:
        case SqlDialect::Odbc:
            return "[" + name + "]";
        case SqlDialect::SQLite:
            return "\"" + name + "\"";
    }
    return name;
}

QString SqlType(const ColumnDef& c, SqlDialect d) {
    switch (c.type) {
        case ColType::Text:
            // NVARCHAR(n) goes up to 4000 characters, so a size of 4000 gives NVARCHAR(4000) and
            // 4001 gives NVARCHAR(MAX).
            if (IsMsSql(d))
                return c.size > 4000 ? QString("NVARCHAR(MAX)")
                                     : QString("NVARCHAR(%1)").arg(c.size);
            return QString("VARCHAR(%1)").arg(c.size);
        case ColType::Memo:
            switch (d) {
                case SqlDialect::SQLite:
                    return "TEXT";
                case SqlDialect::MySql:
                    return "LONGTEXT";
                case SqlDialect::Firebird:
                    return "BLOB SUB_TYPE TEXT";
                // SQL Server and ODBC arrive here, as in the default branch of the Float case
                // below.
                default:
                    return "NVARCHAR(MAX)";
            }
        case ColType::Int:
            return d == SqlDialect::MySql || IsMsSql(d) ? "INT" : "INTEGER";
        case ColType::Float:
            switch (d) {
                case SqlDialect::SQLite:
                case SqlDialect::MySql:
                    return "DOUBLE";
                case SqlDialect::Firebird:
                    return "DOUBLE PRECISION";
                default:
                    return "FLOAT";
            }
    }
    return {};
}

QString ColumnSql(const ColumnDef& c, SqlDialect d, bool isKey) {
    QString s = DdlName(c.name, d) + " " + SqlType(c, d);
    // The key leaves before the default is considered, so a row inserted without a key is refused
    // instead of being stored under an empty one.
    if (isKey) return s + " NOT NULL PRIMARY KEY";
    // A long text gets no default even if its name has one, since MySQL refuses a plain literal
    // default on LONGTEXT. An Int or Float column other than wers has none either, and is NULL
    // when an insert leaves it out. A one-character text Akt on MySQL comes out as "Akt VARCHAR(1)
    // DEFAULT 'T'".
    const QString def = DefaultOf(c);
    if (!def.isEmpty() && c.type != ColType::Memo) s += " DEFAULT " + def;
    return s;
}

namespace {
// A plain or descending index entry as DDL writes it.
QString EntryDdl(const QString& entry, SqlDialect d) {
    return DdlName(IndexEntryColumn(entry), d) + (IndexEntryDescending(entry) ? " DESC" : "");
}

// The entries' directions: all ascending, all descending, or mixed.
enum class Directions { Ascending, Descending, Mixed };
// Counts the descending entries and compares the count with the number of columns. "DWy DESC", "Nr
// DESC", "ID DESC" gives 3 of 3, so Descending; "DoID", "Data DESC", "NrR DESC", "ID" gives 2 of
// 4, so Mixed. Zero is tested first, so an index with no columns counts as Ascending.
Directions DirectionsOf(const IndexDef& index) {
    int descending = 0;
    for (const QString& c : index.columns) descending += IndexEntryDescending(c) ? 1 : 0;
    if (descending == 0) return Directions::Ascending;
    return descending == index.columns.size() ? Directions::Descending : Directions::Mixed;
}
}  // namespace

QString CreateTableSql(const TableDef& t, const QString& prefix, SqlDialect d, bool inlineIndexes) {
    QStringList cols;
    // The key is recognised by name without regard to case and carries PRIMARY KEY in its own
    // definition, so no separate constraint follows the columns.
    for (const ColumnDef& c : t.columns)
        cols << ColumnSql(c, d, c.name.compare(t.key, Qt::CaseInsensitive) == 0);
    // MySQL commits each DDL statement by itself, so putting the indexes inside CREATE TABLE makes
    // the table and its indexes appear together or not at all. For the other dialects the flag has
    // no effect, and the caller must run CreateIndexSql for each index.
    if (inlineIndexes && d == SqlDialect::MySql) {
        for (const IndexDef& i : t.indexes) {
            if (IndexServedByAnother(t, i, d)) continue;
            QStringList ic;
            // LiveIndexColumns has already turned a search-form entry into its plain column here,
            // so the entry can be written as a column name with an optional DESC.
            for (const QString& c : LiveIndexColumns(i, d)) ic << EntryDdl(c, d);
            cols << QString("%1INDEX %2 (%3)")
                        .arg(i.unique ? "UNIQUE " : "", IndexName(t, i, prefix), ic.join(", "));
        }
    }
    QString sql = "CREATE TABLE " + PhysicalTableName(t, prefix) + " (" + cols.join(", ") + ")";
    // InnoDB gives the transactions that the upgrade's data steps rely on. The collation compares
    // without regard to case, and that is what lets a plain index stand in for an UPPER(x) one in
    // LiveIndexColumns; a case-sensitive collation would break that substitution.
    if (d == SqlDialect::MySql)
        sql += " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci";
    return sql;
}

// The order of the entries is kept, and so are their DESC marks. The set-up compares this list
// with the indexes read from the database, so it must match what CreateIndexSql writes; otherwise
// an existing index would look missing.
QStringList LiveIndexColumns(const IndexDef& index, SqlDialect d) {
    if (d != SqlDialect::MySql) return index.columns;
    QStringList out;
    for (const QString& c : index.columns) {
        const QString searched = SearchFormColumn(c);
        out << (searched.isEmpty() ? c : searched);
    }
    return out;
}

bool IndexServedByAnother(const TableDef& t, const IndexDef& index, SqlDialect d) {
    // Firebird reads an index one way only: an order that mixes directions is sorted there
    // whatever index it has, so the entry would cost every write for nothing.
    if (d == SqlDialect::Firebird) return DirectionsOf(index) == Directions::Mixed;
    // Just a one-column search form can be covered on MySQL. With UPPER(Nazw) and Nazw both
    // declared, the first is skipped because both would become an index on Nazw; if UPPER(Nazw)
    // stands alone, it is created over the plain column under its own name.
    if (d != SqlDialect::MySql || index.columns.size() != 1) return false;
    const QString searched = SearchFormColumn(index.columns.first());
    if (searched.isEmpty()) return false;
    for (const IndexDef& other : t.indexes)
        if (other.columns.size() == 1 &&
            other.columns.first().compare(searched, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Call this after IndexServedByAnother has answered false. For a Firebird index of mixed
// directions it would write DESC after single columns, which Firebird does not accept.
QString CreateIndexSql(const TableDef& t, const IndexDef& index, const QString& prefix,
                       SqlDialect d) {
    // Firebird writes the direction once, for the whole index.
    const bool firebirdDescending =
        d == SqlDialect::Firebird && DirectionsOf(index) == Directions::Descending;
    const QString head = QString("CREATE %1%2INDEX %3 ON %4 ")
                             .arg(index.unique ? "UNIQUE " : "",
                                  firebirdDescending ? "DESCENDING " : "",
                                  IndexName(t, index, prefix), PhysicalTableName(t, prefix));
    QStringList cols;
    for (const QString& c : LiveIndexColumns(index, d)) {
        const QString searched = SearchFormColumn(c);
        if (searched.isEmpty()) {
            // When the heading already says DESCENDING, the entries are written as bare names, so
            // the direction is not stated twice.
            cols << (firebirdDescending ? DdlName(IndexEntryColumn(c), d) : EntryDdl(c, d));
        } else if (d == SqlDialect::Firebird) {
            // Firebird indexes one expression per index.
            return head + "COMPUTED BY (UPPER(" + DdlName(searched, d) + "))";
        } else {
            cols << "UPPER(" + DdlName(searched, d) + ")";
        }
    }
    return head + "(" + cols.join(", ") + ")";
}

// The table comes first and the statements must run in this order. The indexes are not inlined
// here, so MySQL also gets them as separate statements.
QStringList CreateTableStatements(const TableDef& t, const QString& prefix, SqlDialect d) {
    QStringList out{CreateTableSql(t, prefix, d)};
    for (const IndexDef& i : t.indexes)
        if (!IndexServedByAnother(t, i, d)) out << CreateIndexSql(t, i, prefix, d);
    return out;
}

QString AddColumnSql(const TableDef& t, const ColumnDef& c, const QString& prefix, SqlDialect d) {
    const QString head = "ALTER TABLE " + PhysicalTableName(t, prefix);
    switch (d) {
        case SqlDialect::SQLite:
        case SqlDialect::MySql:
            return head + " ADD COLUMN " + ColumnSql(c, d);
        // Firebird and SQL Server take ADD without the word COLUMN. In both forms the column is
        // written as a non-key one, with its default.
        default:
            return head + " ADD " + ColumnSql(c, d);
    }
}

// The set-up skips the column when this returns an empty string, so a case that cannot be widened
// in place leaves the column as it was and does not stop the upgrade.
QString WidenColumnSql(const TableDef& t, const ColumnDef& c, const QString& prefix, SqlDialect d) {
    const QString table = PhysicalTableName(t, prefix);
    const bool isKey = c.name.compare(t.key, Qt::CaseInsensitive) == 0;
    switch (d) {
        case SqlDialect::SQLite:
            return {};
        case SqlDialect::MySql:
            // MODIFY replaces the whole column definition, and whatever is not repeated is lost,
            // so an ordinary column restates its default and the key its NOT NULL. PRIMARY KEY is
            // left out for the key, because the table already has one and MySQL would take the
            // words as a second.
            return "ALTER TABLE " + table + " MODIFY " +
                   (isKey ? DdlName(c.name, d) + " " + SqlType(c, d) + " NOT NULL"
                          : ColumnSql(c, d));
        case SqlDialect::Firebird:
            if (c.type != ColType::Text) return {};
            // TYPE changes the type alone, so the default set earlier stays and is not repeated.
            return "ALTER TABLE " + table + " ALTER COLUMN " + DdlName(c.name, d) + " TYPE " +
                   SqlType(c, d);
        case SqlDialect::MsSql:
        case SqlDialect::Odbc:
            // The primary key's constraint forbids changing its column in place.
            if (isKey) return {};
            // ALTER COLUMN has no DEFAULT clause in T-SQL, so the type is written by itself
            // instead of through ColumnSql.
            return "ALTER TABLE " + table + " ALTER COLUMN " + DdlName(c.name, d) + " " +
                   SqlType(c, d);
    }
    return {};
}

// Adds up the declared maximum of each column, not the data stored. A MySQL table with a text of
// 64 characters and an Int counts 4 * 64 + 2 = 258, then 4, then 1 for the null bits: 263 bytes.
int RowBytes(const TableDef& t, SqlDialect d) {
    int bytes = 0;
    for (const ColumnDef& c : t.columns) {
        switch (c.type) {
            case ColType::Text:
                // MySQL keeps the length of a VARCHAR in one byte up to 255 bytes and in two above
                // that. With 4 bytes per character, size 63 counts 252 + 1 = 253 and size 64
                // counts 256 + 2 = 258.
                if (d == SqlDialect::MySql)
                    bytes += 4 * c.size + (4 * c.size > 255 ? 2 : 1);
                else if (d == SqlDialect::Firebird)
                    bytes += 4 * c.size + 2;
                else
                    bytes += 2 * c.size + 2;
                break;
            case ColType::Memo:
                // The contents of a long text are held apart from the row, so a small fixed amount
                // is counted whatever the text's length.
                bytes += d == SqlDialect::MySql ? 12 : 8;
                break;
            case ColType::Int:
                bytes += 4;
                break;
            case ColType::Float:
                bytes += 8;
                break;
        }
    }
    // One null bit per column, rounded up to whole bytes: 8 columns take (8 + 7) / 8 = 1 byte and
    // 9 columns take 2.
    return bytes + (int(t.columns.size()) + 7) / 8;
}

}  // namespace trovela
