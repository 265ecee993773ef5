/*
 * Reads a database's own catalogue into tables, columns and indexes written the same way whichever
 * engine answers. LiveSchema::Read first collects the base tables, then attaches columns and,
 * where the catalogue tells them, indexes to the tables it kept; rows of other tables fall away
 * because the lookup finds nothing for them. The type functions reduce each engine's names or
 * codes to a ColType, and SearchEntryText and Directed bring index columns to the schema's
 * notation, so that IndexOn can compare them with a declared index. The lookups answer from the
 * last Read, and their pointers lead into the object's own storage.
 */
#include "database/LiveSchema.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

#include "core/Db.h"
#include "core/Globals.h"

namespace trovela {

namespace {

// Sorts a type name by the fragments it contains, and the order of the tests decides: character
// types first, long texts next, then whole numbers and the rest. "nvarchar(50)" gives Text and
// sets the size to 50, "decimal(10,2)" gives Float. The size is written only for a character type
// with a length, so the caller sets it beforehand; a name that matches nothing is Text with the
// size left as it was.
ColType TypeFromName(const QString& raw, int* size) {
    const QString t = raw.trimmed().toLower();
    static const QRegularExpression len("\\((\\d+)");
    if (t.contains("char") || t.contains("varying")) {
        const auto m = len.match(t);
        // "varchar(max)" has no digits for the pattern to find; without this test it would pass
        // for a text of unknown width.
        if (t.contains("max")) return ColType::Memo;
        if (m.hasMatch()) *size = m.captured(1).toInt();
        return ColType::Text;
    }
    if (t.contains("text") || t.contains("clob") || t.contains("memo") || t.contains("blob"))
        return ColType::Memo;
    if (t.contains("int") || t == "bit") return ColType::Int;
    if (t.contains("doub") || t.contains("real") || t.contains("floa") || t.contains("dec") ||
        t.contains("num") || t.contains("money"))
        return ColType::Float;
    return ColType::Text;
}

// Works on the numeric type codes of RDB$FIELDS. Firebird keeps NUMERIC and DECIMAL in the integer
// types with a negative scale, so code 8 with scale -2 is Float, while code 8 with scale 0 is Int.
ColType FirebirdType(int fieldType, int subType, int scale) {
    switch (fieldType) {
        case 14:  // CHAR
        case 37:  // VARCHAR
            return ColType::Text;
        case 261:
            return ColType::Memo;  // BLOB (SUB_TYPE TEXT)
        case 7:                    // SMALLINT
        case 8:                    // INTEGER
        case 16:                   // BIGINT
            return scale < 0 ? ColType::Float : ColType::Int;
        case 10:  // FLOAT
        case 27:  // DOUBLE PRECISION
            return ColType::Float;
        default:
            // A code not listed above, such as 35 for TIMESTAMP, ends here and is Text unless its
            // sub-type is 1.
            return subType == 1 ? ColType::Memo : ColType::Text;
    }
}

// Classes a column from the driver's description alone, for a data source whose catalogue can't be
// queried.
ColType QtType(const QSqlField& f, int* size) {
    switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::Bool:
            return ColType::Int;
        case QMetaType::Double:
        case QMetaType::Float:
            return ColType::Float;
        default:
            // A length from 1 to 8000 is a text of that width. A longer one, or one the driver
            // gives as zero or negative, makes the column a Memo and leaves the size untouched.
            if (f.length() > 0 && f.length() <= 8000) {
                *size = f.length();
                return ColType::Text;
            }
            return ColType::Memo;
    }
}

}  // namespace

namespace {
// Two index entries over the same column in the same form and direction.
bool SameEntry(const QString& a, const QString& b) {
    // "Nr" and "nr" are the same entry, "Nr" and "Nr DESC" are not. "Nazw" and "UPPER(Nazw)" agree
    // in column and direction, so only the last test keeps them apart.
    return IndexEntryColumn(a).compare(IndexEntryColumn(b), Qt::CaseInsensitive) == 0 &&
           IndexEntryDescending(a) == IndexEntryDescending(b) &&
           SearchFormColumn(a).isEmpty() == SearchFormColumn(b).isEmpty();
}
}  // namespace

const LiveColumn* LiveTable::Column(const QString& column) const {
    // The pointer leads into the table's own list and holds only while that list is unchanged.
    for (const LiveColumn& c : columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const LiveIndex* LiveTable::IndexOn(const QStringList& cols) const {
    for (const LiveIndex& i : indexes) {
        // Equal lengths keep columns[k] in range below, and stop an index over Nr and a second
        // column from answering for one over Nr alone.
        if (i.primary || i.columns.size() != cols.size()) continue;
        bool same = true;
        for (int k = 0; k < cols.size() && same; ++k)
            same = SameEntry(i.columns[k], cols[k]);
        if (same) return &i;
    }
    return nullptr;
}

const LiveIndex* LiveTable::IndexNamed(const QString& name) const {
    for (const LiveIndex& i : indexes)
        if (!i.primary && i.name.compare(name, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

const LiveTable* LiveSchema::Table(const QString& name) const {
    // The keys are lower case, so the name is folded before the search. The pointer found is good
    // until the next Read, which empties the hash.
    const auto it = tables_.constFind(name.toLower());
    return it == tables_.cend() ? nullptr : &*it;
}

QStringList LiveSchema::TableNames() const {
    QStringList out;
    for (const LiveTable& t : tables_) out << t.name;
    // A hash gives its entries in no fixed order; sorting makes the answer the same each time.
    out.sort(Qt::CaseInsensitive);
    return out;
}

namespace {
// An index column as the catalogue writes it, with an "upper(x)" expression written "UPPER(x)"
// as the schema's list does.
QString SearchEntryText(const QString& written) {
    // Quotes and backticks go first, so that the positions below count plain text: upper("Nazw")
    // becomes upper(Nazw), 11 characters, and mid(6, 4) takes out Nazw.
    QString c = written.trimmed();
    c.remove('"');
    c.remove('`');
    if (c.startsWith("upper(", Qt::CaseInsensitive) && c.endsWith(')'))
        return "UPPER(" + c.mid(6, c.size() - 7).trimmed() + ")";
    return c;
}

// An index column as the schema's list writes it: "column DESC" when the index runs down it.
QString Directed(const QString& column, bool descending) {
    return descending ? column + " DESC" : column;
}
}  // namespace

bool LiveSchema::Read(int tag, const QStringList& only) {
    // What an earlier Read found is dropped at once, so after a failure the object holds only what
    // was read up to that point.
    tables_.clear();
    QSet<QString> wanted;
    for (const QString& n : only) wanted << n.toLower();
    auto keep = [&](const QString& name) {
        return wanted.isEmpty() || wanted.contains(name.toLower());
    };
    // The pointer leads into the hash and may not outlive an insertion, so the code below asks for
    // it again after addTable.
    auto table = [&](const QString& name) -> LiveTable* {
        auto it = tables_.find(name.toLower());
        return it == tables_.end() ? nullptr : &*it;
    };
    auto addTable = [&](const QString& name) {
        // A name already present is not inserted again, which would throw away the columns and
        // indexes gathered for it.
        if (keep(name) && !table(name)) tables_.insert(name.toLower(), LiveTable{name, {}, {}});
    };
    // The catalogues give one row per index column. The first row of an index creates it and
    // settles unique and primary; later rows of the same name only add their column. The queries
    // must therefore sort by the column's place in the index: rows for Nr and then Data make one
    // index over Nr, Data, and the other order would make a different one.
    auto addIndexColumn = [&](const QString& tableName, const QString& indexName,
                              const QString& column, bool unique, bool primary) {
        LiveTable* t = table(tableName);
        if (!t) return;
        for (LiveIndex& i : t->indexes) {
            if (i.name.compare(indexName, Qt::CaseInsensitive) == 0) {
                i.columns << column;
                return;
            }
        }
        t->indexes << LiveIndex{indexName, {column}, unique, primary};
    };

    TDataSet ds(tag);
    const SqlDialect d = DialectOfTag(tag);
    switch (d) {
        case SqlDialect::SQLite: {
            if (!OpenQuery(ds,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                           "LIKE 'sqlite!_%' ESCAPE '!'"))
                return false;
            for (; !ds.Eof(); ds.Next()) addTable(ds.Str("name"));
            // No table is added from here on, so the reference to t stays good while its lists are
            // filled.
            for (LiveTable& t : tables_) {
                if (!OpenQuery(ds, "SELECT name, type, pk FROM pragma_table_info(?)", {t.name}))
                    return false;
                QString pkColumn;
                for (; !ds.Eof(); ds.Next()) {
                    LiveColumn c{ds.Str("name"), ColType::Text, 0, ds.Str("type")};
                    c.type = TypeFromName(c.rawType, &c.size);
                    // pk is the column's place in the primary key counted from 1, and 0 for a
                    // column outside it.
                    if (ds.Int("pk") == 1) pkColumn = c.name;
                    t.columns << c;
                }
                if (!pkColumn.isEmpty()) t.indexes << LiveIndex{"", {pkColumn}, true, true};
                if (!OpenQuery(ds, "SELECT name, \"unique\", origin FROM pragma_index_list(?)",
                               {t.name}))
                    return false;
                // The query for an index's columns reuses ds and replaces its rows, so the whole
                // list of indexes is copied out before the first of those queries.
                QList<LiveIndex> found;
                for (; !ds.Eof(); ds.Next())
                    found << LiveIndex{
                        ds.Str("name"), {}, ds.Int("unique") != 0, ds.Str("origin") == "pk"};
                for (LiveIndex& i : found) {
                    if (i.primary) continue;
                    // key = 1 leaves out the columns SQLite itself appends to an index, such as
                    // the rowid, which no declared index names.
                    if (!OpenQuery(ds,
                                   "SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 "
                                   "ORDER BY seqno",
                                   {i.name}))
                        return false;
                    bool expression = false;
                    for (; !ds.Eof(); ds.Next()) {
                        i.columns << Directed(ds.Str("name"), ds.Int("desc") != 0);
                        // SQLite gives no name for an expression, so one null is enough to have
                        // the whole column list taken from the index's SQL instead.
                        expression = expression || ds.Field("name").isNull();
                    }
                    if (expression) {
                        // An index over an expression: its columns as its CREATE INDEX writes them.
                        const QString sql =
                            QueryValue("SELECT sql FROM sqlite_master WHERE type = 'index' AND "
                                       "name = ?",
                                       {i.name}, tag)
                                .toString();
                        // The first opening and the last closing bracket enclose the column list:
                        // from "CREATE INDEX x ON t (Nr, UPPER(Nazw))" the text between them is
                        // "Nr, UPPER(Nazw)", which splits into two entries. The names gathered
                        // above are cleared first, or they would stand before these.
                        const int open = sql.indexOf('('), close = sql.lastIndexOf(')');
                        i.columns.clear();
                        if (open > 0 && close > open)
                            for (const QString& c : sql.mid(open + 1, close - open - 1).split(','))
                                i.columns << SearchEntryText(c);
                    }
                    t.indexes << i;
                }
            }
            break;
        }
        case SqlDialect::MySql: {
            if (!OpenQuery(ds,
                           "SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                           "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"))
                return false;
            for (; !ds.Eof(); ds.Next()) addTable(ds.Str("TABLE_NAME"));
            if (!OpenQuery(ds,
                           "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, "
                           "CHARACTER_MAXIMUM_LENGTH, COLUMN_TYPE FROM "
                           "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                           "ORDER BY TABLE_NAME, ORDINAL_POSITION"))
                return false;
            for (; !ds.Eof(); ds.Next()) {
                LiveTable* t = table(ds.Str("TABLE_NAME"));
                // information_schema.COLUMNS describes views as well, and the caller may have
                // asked for a few tables only; neither kind of row has a table here.
                if (!t) continue;
                LiveColumn c{ds.Str("COLUMN_NAME"), ColType::Text, 0, ds.Str("COLUMN_TYPE")};
                c.type = TypeFromName(ds.Str("DATA_TYPE"), &c.size);
                // DATA_TYPE is the bare name, "varchar" without its length, so TypeFromName finds
                // no width and it comes from the catalogue's own column.
                if (c.type == ColType::Text) c.size = int(ds.Int("CHARACTER_MAXIMUM_LENGTH"));
                t->columns << c;
            }
            if (!OpenQuery(ds,
                           "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME, COLLATION FROM "
                           "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                           "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"))
                return false;
            for (; !ds.Eof(); ds.Next()) {
                const QString name = ds.Str("INDEX_NAME");
                // MySQL gives the primary key's index the fixed name PRIMARY, and marks a
                // descending index column with collation D.
                addIndexColumn(ds.Str("TABLE_NAME"), name,
                               Directed(ds.Str("COLUMN_NAME"), ds.Str("COLLATION") == "D"),
                               ds.Int("NON_UNIQUE") == 0, name == "PRIMARY");
            }
            break;
        }
        case SqlDialect::Firebird: {
            // Views share RDB$RELATIONS with the tables and are told apart by RDB$VIEW_BLR. The
            // names are trimmed because the system tables may pad them with blanks.
            if (!OpenQuery(ds,
                           "SELECT TRIM(RDB$RELATION_NAME) AS N FROM RDB$RELATIONS WHERE "
                           "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"))
                return false;
            for (; !ds.Eof(); ds.Next()) addTable(ds.Str("N"));
            if (!OpenQuery(ds,
                           "SELECT TRIM(rf.RDB$RELATION_NAME) AS T, TRIM(rf.RDB$FIELD_NAME) "
                           "AS C, f.RDB$FIELD_TYPE AS FT, f.RDB$FIELD_SUB_TYPE AS ST, "
                           "f.RDB$FIELD_SCALE AS SC, f.RDB$CHARACTER_LENGTH AS CL FROM "
                           "RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                           "rf.RDB$FIELD_SOURCE WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0 "
                           "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"))
                return false;
            for (; !ds.Eof(); ds.Next()) {
                LiveTable* t = table(ds.Str("T"));
                if (!t) continue;
                const int ft = int(ds.Int("FT"));
                LiveColumn c{ds.Str("C"), FirebirdType(ft, int(ds.Int("ST")), int(ds.Int("SC"))), 0,
                             QString::number(ft)};
                // RDB$CHARACTER_LENGTH counts characters, as LiveColumn::size does; the field's
                // length in bytes would be larger in a multi-byte character set.
                if (c.type == ColType::Text) c.size = int(ds.Int("CL"));
                t->columns << c;
            }
            if (!OpenQuery(ds,
                           "SELECT TRIM(i.RDB$RELATION_NAME) AS T, TRIM(i.RDB$INDEX_NAME) AS "
                           "I, i.RDB$UNIQUE_FLAG AS U, TRIM(s.RDB$FIELD_NAME) AS C, "
                           "i.RDB$INDEX_TYPE AS D, "
                           "(SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS rc WHERE "
                           "rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME AND "
                           "rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') AS P FROM RDB$INDICES i "
                           "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                           "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
                           "ORDER BY i.RDB$RELATION_NAME, i.RDB$INDEX_NAME, "
                           "s.RDB$FIELD_POSITION"))
                return false;
            // A descending index runs the other way over every segment.
            for (; !ds.Eof(); ds.Next())
                addIndexColumn(ds.Str("T"), ds.Str("I"), Directed(ds.Str("C"), ds.Int("D") == 1),
                               ds.Int("U") == 1, ds.Int("P") > 0);
            // Indexes over an expression have no segments.
            if (!OpenQuery(ds,
                           "SELECT TRIM(RDB$RELATION_NAME) AS T, TRIM(RDB$INDEX_NAME) AS I, "
                           "RDB$UNIQUE_FLAG AS U, RDB$EXPRESSION_SOURCE AS E FROM RDB$INDICES "
                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$EXPRESSION_SOURCE IS "
                           "NOT NULL"))
                return false;
            for (; !ds.Eof(); ds.Next()) {
                // Firebird keeps the source with the brackets it was declared in: "(UPPER(Nazw))"
                // loses the outer pair, and the loop stops because the rest starts with a letter.
                QString e = ds.Str("E").trimmed();
                while (e.startsWith('(') && e.endsWith(')')) e = e.mid(1, e.size() - 2).trimmed();
                // An expression index has a single expression, so one call gives its complete
                // column list. A primary key is never built over an expression, hence the fixed
                // false.
                addIndexColumn(ds.Str("T"), ds.Str("I"), SearchEntryText(e), ds.Int("U") == 1,
                               false);
            }
            break;
        }
        case SqlDialect::MsSql:
        case SqlDialect::Odbc: {
            // This query doubles as a probe: its failure means only that the source has no such
            // catalogue, and is not reported as an error.
            const bool catalogue =
                OpenQuery(ds,
                          "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE "
                          "TABLE_TYPE = 'BASE TABLE'");
            if (!catalogue) {
                // A data source without the SQL Server catalogue: what the driver tells.
                QSqlDatabase db = DbOfTag(tag);
                for (const QString& name : db.tables(QSql::Tables)) {
                    addTable(name);
                    LiveTable* t = table(name);
                    if (!t) continue;
                    // The driver's record gives fields but no indexes, so tables read this way
                    // have an empty index list and IndexOn finds nothing in them.
                    const QSqlRecord rec = db.record(name);
                    for (int i = 0; i < rec.count(); ++i) {
                        LiveColumn c{rec.fieldName(i), ColType::Text, 0, {}};
                        c.type = QtType(rec.field(i), &c.size);
                        t->columns << c;
                    }
                }
                // The failed probe may have left its message, which must not be taken for a
                // failure of a reading that succeeded.
                LastExecError.clear();
                return true;
            }
            for (; !ds.Eof(); ds.Next()) addTable(ds.Str("TABLE_NAME"));
            if (!OpenQuery(ds,
                           "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, "
                           "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS "
                           "ORDER BY TABLE_NAME, ORDINAL_POSITION"))
                return false;
            for (; !ds.Eof(); ds.Next()) {
                LiveTable* t = table(ds.Str("TABLE_NAME"));
                if (!t) continue;
                LiveColumn c{ds.Str("COLUMN_NAME"), ColType::Text, 0, ds.Str("DATA_TYPE")};
                c.type = TypeFromName(c.rawType, &c.size);
                // SQL Server reports -1 as the length of a varchar(max) column, and DATA_TYPE says
                // only "varchar", so here the sign tells a long text from a bounded one.
                const qint64 len = ds.Int("CHARACTER_MAXIMUM_LENGTH");
                if (c.type == ColType::Text) {
                    if (len < 0)
                        c.type = ColType::Memo;
                    else
                        c.size = int(len);
                }
                t->columns << c;
            }
            // Included columns are stored in an index but are not part of its key, so they are
            // left out; otherwise the index would not match its declared column list.
            if (!OpenQuery(ds,
                           "SELECT t.name AS T, i.name AS I, i.is_unique AS U, c.name AS C, "
                           "i.is_primary_key AS P, ic.is_descending_key AS D FROM sys.indexes i "
                           "JOIN sys.tables t ON "
                           "t.object_id = i.object_id JOIN sys.index_columns ic ON "
                           "ic.object_id = i.object_id AND ic.index_id = i.index_id JOIN "
                           "sys.columns c ON c.object_id = ic.object_id AND c.column_id = "
                           "ic.column_id WHERE i.name IS NOT NULL AND ic.is_included_column "
                           "= 0 ORDER BY t.name, i.name, ic.key_ordinal"))
                return false;
            for (; !ds.Eof(); ds.Next())
                addIndexColumn(ds.Str("T"), ds.Str("I"), Directed(ds.Str("C"), ds.Int("D") != 0),
                               ds.Int("U") != 0, ds.Int("P") != 0);
            break;
        }
    }
    // A successful reading leaves no older message behind, so callers find text in LastExecError
    // only for a failure.
    LastExecError.clear();
    return true;
}

}  // namespace trovela
