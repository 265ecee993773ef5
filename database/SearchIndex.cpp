#include "database/SearchIndex.h"

#include <algorithm>
#include <utility>

#include <QHash>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "core/Globals.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"

namespace trovela {

const QList<SearchIndexDef>& SearchIndexes() {
    static const QList<SearchIndexDef> list = {
        // the goods lists, the register and the pickers
        {"towary", {"Kod", "Nazw", "Kat", "Gr", "Pr", "Opis"}},
        // the client lists and the picker
        {"klienci", {"Alias", "Nazw", "Nazw2", "NIP", "Mias", "Ulic", "mail", "notk", "Ks"}},
        // the sales register's search over the buyer and the number
        {"faktury", {"Nazw", "Nazw2", "Mias", "Ulic", "NIP", "Mail", "NrR"}},
        // the contacts list's searches of the persons met and its filters by activity,
        // producer and product
        {"bok", {"Oss", "s1s", "s2s", "s3s"}},
        // the documents holding goods of a name (the sales register's goods filter)
        {"spec", {"Nazw"}, false, false, false, true},
        // the service orders' searches of the client (name, town, street) and of the device
        {.table = "dok", .columns = {"Nazw", "Mias", "Ulic", "Nazw2"}, .phrase = false, .name = "dok_zl",
         .kindColumn = "Typ", .kinds = {"ZLEC"}},
        // the transport orders' cargo search
        {.table = "dok", .columns = {"RejPRO"}, .phrase = false, .name = "dok_zt", .kindColumn = "Typ",
         .kinds = {"ZLT"}, .ordered = true},
        // the deposit register's searches of the item, the registration number, the client and
        // the telephone
        {.table = "ewid", .columns = {"Okaz", "Nr", "Alias", "Str2"}, .phrase = false, .name = "ewid_dep",
         .kindColumn = "Ro", .kinds = {"dep"}, .ordered = true},
    };
    return list;
}

const SearchIndexDef* FindSearchIndex(const QString& name) {
    for (const SearchIndexDef& d : SearchIndexes())
        if (d.Name().compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

bool IsSearchedTable(const QString& table) {
    for (const SearchIndexDef& d : SearchIndexes())
        if (d.table.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

namespace {

QString TableOf(const SearchIndexDef& def, const QString& prefix) {
    const TableDef* t = FindTable(def.table);
    return t ? PhysicalTableName(*t, prefix) : prefix.toLower() + def.table;
}

QString TriggerName(const SearchIndexDef& def, const QString& prefix, const char* suffix) {
    return SearchIndexTable(def.Name(), prefix) + "_" + suffix;
}

// The key column of the table, by which the servers' trigram tables name the rows.
QString KeyOf(const SearchIndexDef& def) {
    const TableDef* t = FindTable(def.table);
    return t ? t->key : QStringLiteral("ID");
}

// The condition that the row is of the index's kinds ("" for an index of every row); `row` is
// what its columns are read from: "new.", "old.", an alias with its dot, or "". The kinds are the
// schema's own constants, written into the triggers.
QString KindOf(const SearchIndexDef& def, const QString& row) {
    if (def.kinds.isEmpty()) return {};
    QStringList values;
    for (QString k : def.kinds) values << "'" + k.replace('\'', "''") + "'";
    return row + def.kindColumn + " IN (" + values.join(", ") + ")";
}

// The columns whose change rewrites the row's trigrams: the searched ones and the kind's.
QStringList WatchedColumns(const SearchIndexDef& def) {
    return def.kindColumn.isEmpty() ? def.columns : def.columns + QStringList{def.kindColumn};
}

// The index's row of the table's row "new" when it is of the index's kinds: its rowid and the
// search forms.
QString IndexRowInsert(const SearchIndexDef& def, const QString& prefix) {
    QStringList values{"new.rowid"};
    for (const QString& c : def.columns) values << "UPPER(new." + c + ")";
    const QString kind = KindOf(def, "new.");
    return "INSERT OR REPLACE INTO " + SearchIndexTable(def.Name(), prefix) + " (rowid, " +
           def.columns.join(", ") + ") " +
           (kind.isEmpty() ? "VALUES (" + values.join(", ") + ")"
                           : "SELECT " + values.join(", ") + " WHERE " + kind) +
           ";";
}

QString IndexRowDelete(const SearchIndexDef& def, const QString& prefix) {
    return "DELETE FROM " + SearchIndexTable(def.Name(), prefix) + " WHERE rowid = old.rowid;";
}

QString FillStatement(const SearchIndexDef& def, const QString& prefix) {
    QStringList forms;
    for (const QString& c : def.columns) forms << "UPPER(" + c + ")";
    const QString kind = KindOf(def, "");
    return "INSERT INTO " + SearchIndexTable(def.Name(), prefix) + " (rowid, " +
           def.columns.join(", ") + ") SELECT rowid, " + forms.join(", ") + " FROM " +
           TableOf(def, prefix) + (kind.isEmpty() ? "" : " WHERE " + kind);
}

// The trigger's WHEN clause of the condition, if any: the trigger does nothing for the rows of
// other kinds.
QString When(const QString& condition) {
    return condition.isEmpty() ? QString() : " WHEN " + condition;
}

QStringList TriggerStatements(const SearchIndexDef& def, const QString& prefix) {
    const QString table = TableOf(def, prefix);
    const QString before = KindOf(def, "old."), after = KindOf(def, "new.");
    QStringList differ;
    for (const QString& c : WatchedColumns(def)) differ << "old." + c + " IS NOT new." + c;
    const QString changed = "(" + differ.join(" OR ") + ")" +
                            (before.isEmpty() ? "" : " AND (" + before + " OR " + after + ")");
    return {
        "CREATE TRIGGER " + TriggerName(def, prefix, "i") + " AFTER INSERT ON " + table +
            When(after) + " BEGIN " + IndexRowInsert(def, prefix) + " END",
        "CREATE TRIGGER " + TriggerName(def, prefix, "d") + " AFTER DELETE ON " + table +
            When(before) + " BEGIN " + IndexRowDelete(def, prefix) + " END",
        // only when a searched column or the kind changed: a save writing every column as it
        // was leaves the trigrams alone
        "CREATE TRIGGER " + TriggerName(def, prefix, "u") + " AFTER UPDATE OF " +
            WatchedColumns(def).join(", ") + " ON " + table + When(changed) + " BEGIN " +
            IndexRowDelete(def, prefix) + " " + IndexRowInsert(def, prefix) + " END",
    };
}

bool SqliteObjectExists(const QString& type, const QString& name, int tag) {
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND LOWER(name) = ?",
        {type, name.toLower()}, tag);
    return n.isValid() && n.toInt() > 0;
}

}  // namespace

QString SearchIndexTable(const QString& name, const QString& prefix) {
    return prefix.toLower() + name.toLower() + "_sz";
}

// ---- MySQL: a trigram table kept by triggers ----

namespace {

// The engines whose "contains" searches narrow through a trigram table. Firebird evaluates a
// column IN (subquery) once per row of the outer table, so the table would only slow it down.
bool IsServer(SqlDialect d) { return d == SqlDialect::MySql; }

// The statements that put the trigrams of one column's value into the table (value and rid are
// expressions of the trigger's row). The trigrams are compared in the table's case-insensitive
// Polish collation, as the LIKE on the bare column is.
QString ServerTrigramLoop(const QString& index, const QString& value, const QString& rid) {
    return "SET s = " + value + "; SET i = 1; SET n = CHAR_LENGTH(s) - 2; WHILE i <= n DO "
           "INSERT IGNORE INTO " + index + " (TG, RID) VALUES (SUBSTRING(s, i, 3), " + rid +
           "); SET i = i + 1; END WHILE; ";
}

const char* ServerDeclarations() {
    return "DECLARE s LONGTEXT CHARACTER SET utf8mb4; DECLARE i INT; DECLARE n INT; ";
}

QString ServerLoops(const SearchIndexDef& def, const QString& index) {
    QString out;
    for (const QString& c : def.columns)
        out += ServerTrigramLoop(index, "NEW." + c, "NEW." + KeyOf(def));
    return out;
}

// The statements of a trigger's body run only for a row of the condition, if any.
QString ServerOnlyIf(const QString& condition, const QString& statements) {
    return condition.isEmpty() ? statements : "IF " + condition + " THEN " + statements + "END IF; ";
}

QStringList ServerTriggerStatements(const SearchIndexDef& def, const QString& prefix) {
    const QString table = TableOf(def, prefix);
    const QString index = SearchIndexTable(def.Name(), prefix);
    const QString key = KeyOf(def);
    const QString del = "DELETE FROM " + index + " WHERE RID = OLD." + key + "; ";
    const QString before = KindOf(def, "OLD."), after = KindOf(def, "NEW.");
    QStringList same;
    for (const QString& c : QStringList{key} + WatchedColumns(def))
        same << "NEW." + c + " <=> OLD." + c;
    const QString changed = "NOT (" + same.join(" AND ") + ")" +
                            (before.isEmpty() ? "" : " AND (" + before + " OR " + after + ")");
    return {
        "CREATE TRIGGER " + TriggerName(def, prefix, "i") + " AFTER INSERT ON " + table +
            " FOR EACH ROW BEGIN " + ServerDeclarations() +
            ServerOnlyIf(after, ServerLoops(def, index)) + "END",
        "CREATE TRIGGER " + TriggerName(def, prefix, "d") + " AFTER DELETE ON " + table +
            " FOR EACH ROW BEGIN " + ServerOnlyIf(before, del) + "END",
        // a write of other columns (stock, prices) leaves the trigrams alone
        "CREATE TRIGGER " + TriggerName(def, prefix, "u") + " AFTER UPDATE ON " + table +
            " FOR EACH ROW BEGIN " + ServerDeclarations() +
            ServerOnlyIf(changed, del + ServerOnlyIf(after, ServerLoops(def, index))) + "END",
    };
}

QString ServerIndexTableStatement(const QString& index) {
    return "CREATE TABLE " + index + " (TG VARCHAR(3) NOT NULL, RID VARCHAR(80) NOT NULL, "
           "PRIMARY KEY (TG, RID), KEY " + index + "_r (RID)) ENGINE=InnoDB DEFAULT "
           "CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci";
}

// The trigrams of the rows there are, set-based: each column's values against the positions up
// to its longest value.
QStringList ServerFillStatements(const SearchIndexDef& def, const QString& prefix, int tag) {
    const QString table = TableOf(def, prefix);
    const QString index = SearchIndexTable(def.Name(), prefix);
    const QString kind = KindOf(def, "");
    const QString ofKind = kind.isEmpty() ? QString() : " WHERE " + KindOf(def, "t.");
    QStringList out;
    for (const QString& c : def.columns) {
        const int longest = QueryValue("SELECT MAX(CHAR_LENGTH(" + c + ")) FROM " + table +
                                           (kind.isEmpty() ? "" : " WHERE " + kind),
                                       {}, tag)
                                .toInt();
        if (longest < 3) continue;
        out << "SET STATEMENT max_recursive_iterations = " + QString::number(longest) +
                   " FOR INSERT IGNORE INTO " + index + " (TG, RID) WITH RECURSIVE n (i) AS "
                   "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   QString::number(longest - 2) + ") SELECT SUBSTRING(t." + c +
                   ", n.i, 3), t." + KeyOf(def) + " FROM " + table +
                   " t JOIN n ON n.i <= CHAR_LENGTH(t." + c + ") - 2" + ofKind;
    }
    return out;
}

bool ServerObjectExists(const QString& type, const QString& name, int tag) {
    const QString sql = type == "trigger"
                            ? "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                              "TRIGGER_SCHEMA = DATABASE() AND LOWER(TRIGGER_NAME) = ?"
                            : "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                              "TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = ?";
    const QVariant n = QueryValue(sql, {name.toLower()}, tag);
    return n.isValid() && n.toInt() > 0;
}

bool FirebirdObjectExists(const QString& type, const QString& name, int tag);

bool ObjectExists(const QString& type, const QString& name, int tag) {
    const SqlDialect d = DialectOfTag(tag);
    if (d == SqlDialect::Firebird) return FirebirdObjectExists(type, name, tag);
    return IsServer(d) ? ServerObjectExists(type, name, tag) : SqliteObjectExists(type, name, tag);
}

// Runs the statement as it stands (a trigger cannot be prepared on MySQL).
bool RunDirect(const QString& sql, int tag, SchemaReport& r) {
    QSqlQuery q(DbOfTag(tag));
    if (q.exec(sql)) return true;
    r.failures << sql + ": " + q.lastError().text();
    return false;
}



// ---- Firebird: a trigram table kept by triggers, sought by the rows' IDs ----

// The first characters of a value that go into the table; a longer value (a long description)
// is marked with an empty trigram and is always among the rows to check.
constexpr int FirebirdIndexedChars = 2000;

bool FirebirdObjectExists(const QString& type, const QString& name, int tag) {
    const QString sql = type == "trigger"
                            ? "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"
                            : "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?";
    const QVariant n = QueryValue(sql, {name.toUpper()}, tag);
    return n.isValid() && n.toInt() > 0;
}

// The table of the trigrams of an index's values in their order: each trigram with the number of
// the searched column (C, from 0), its value (V) and the row's ID, keyed in that order, so that the
// rows holding a trigram are read in the column's order (TG, C, V, RID), and by RID for a row's
// rewrite. Made for an index of a list read in the searched column's order whose columns are
// texts short enough to be indexed whole; "" for any other.
QString FirebirdOrderedTable(const SearchIndexDef& def, const QString& prefix) {
    if (!def.ordered) return {};
    const TableDef* t = FindTable(def.table);
    for (const QString& c : def.columns) {
        const ColumnDef* column = t ? t->Column(c) : nullptr;
        if (!column || column->type != ColType::Text || column->size <= 0 ||
            column->size > FirebirdIndexedChars)
            return {};
    }
    return prefix.toLower() + def.Name().toLower() + "_so";
}

// Its values' width: the widest of the searched columns.
int FirebirdOrderedWidth(const SearchIndexDef& def) {
    const TableDef* t = FindTable(def.table);
    int width = 1;
    for (const QString& c : def.columns)
        if (const ColumnDef* column = t ? t->Column(c) : nullptr)
            width = std::max(width, column->size);
    return width;
}

// The statements of a PSQL body that put the trigrams of one value (an expression of the row;
// `valueRef` the same as a statement's value) into the table, compared in upper case as the LIKE
// of the lists compares; with the value, as the `column`th searched one, into the ordered table
// when there is one.
QString FirebirdTrigramLoop(const QString& index, const QString& value, const QString& rid,
                            const QString& ordered = {}, int column = 0,
                            const QString& valueRef = {}) {
    const QString n = QString::number(FirebirdIndexedChars);
    const QString inOrder = ordered.isEmpty()
                                ? QString()
                                : "UPDATE OR INSERT INTO " + ordered +
                                      " (TG, C, V, RID) VALUES (SUBSTRING(:s FROM :i FOR 3), " +
                                      QString::number(column) + ", " + valueRef + ", " + rid +
                                      ") MATCHING (TG, C, V, RID); ";
    return "s = UPPER(SUBSTRING(" + value + " FROM 1 FOR " + n +
           ")); "
           "IF (CHAR_LENGTH(" +
           value + ") > " + n + ") THEN UPDATE OR INSERT INTO " + index +
           " (TG, RID) VALUES ('', " + rid +
           ") MATCHING (TG, RID); "
           "i = 1; k = COALESCE(CHAR_LENGTH(s), 0) - 2; WHILE (i <= k) DO BEGIN "
           "UPDATE OR INSERT INTO " +
           index + " (TG, RID) VALUES (SUBSTRING(:s FROM :i FOR 3), " + rid +
           ") MATCHING (TG, RID); " + inOrder + "i = i + 1; END ";
}

QString FirebirdDeclarations() {
    return "DECLARE s VARCHAR(" + QString::number(FirebirdIndexedChars) +
           ") CHARACTER SET UTF8; DECLARE i INTEGER; DECLARE k INTEGER; ";
}

// The statements of a PSQL body run only for a row of the condition, if any.
QString FirebirdOnlyIf(const QString& condition, const QString& statements) {
    return condition.isEmpty() ? statements
                               : "IF (" + condition + ") THEN BEGIN " + statements + "END ";
}

QStringList FirebirdTriggerStatements(const SearchIndexDef& def, const QString& prefix) {
    const QString table = TableOf(def, prefix);
    const QString index = SearchIndexTable(def.Name(), prefix);
    const QString key = KeyOf(def);
    const QString ordered = FirebirdOrderedTable(def, prefix);
    const QString del =
        "DELETE FROM " + index + " WHERE RID = OLD." + key + "; " +
        (ordered.isEmpty() ? QString()
                           : "DELETE FROM " + ordered + " WHERE RID = OLD." + key + "; ");
    const QString before = KindOf(def, "OLD."), after = KindOf(def, "NEW.");
    QString loops;
    for (int k = 0; k < def.columns.size(); ++k) {
        const QString value = "NEW." + def.columns[k];
        loops += FirebirdTrigramLoop(index, value, "NEW." + key, ordered, k, value);
    }
    QStringList changed{"NEW." + key + " IS DISTINCT FROM OLD." + key};
    for (const QString& c : WatchedColumns(def))
        changed << "NEW." + c + " IS DISTINCT FROM OLD." + c;
    const QString rewrite = "(" + changed.join(" OR ") + ")" +
                            (before.isEmpty() ? "" : " AND (" + before + " OR " + after + ")");
    return {
        "CREATE TRIGGER " + TriggerName(def, prefix, "i") + " FOR " + table +
            " AFTER INSERT AS " + FirebirdDeclarations() + "BEGIN " + FirebirdOnlyIf(after, loops) +
            "END",
        "CREATE TRIGGER " + TriggerName(def, prefix, "d") + " FOR " + table +
            " AFTER DELETE AS BEGIN " + FirebirdOnlyIf(before, del) + "END",
        // a write of other columns (stock, prices) leaves the trigrams alone
        "CREATE TRIGGER " + TriggerName(def, prefix, "u") + " FOR " + table +
            " AFTER UPDATE AS " + FirebirdDeclarations() + "BEGIN " +
            FirebirdOnlyIf(rewrite, del + FirebirdOnlyIf(after, loops)) + "END",
    };
}

// The trigrams of the rows there are, in one block run by the engine.
QString FirebirdFillStatement(const SearchIndexDef& def, const QString& prefix) {
    const QString table = TableOf(def, prefix);
    const QString index = SearchIndexTable(def.Name(), prefix);
    const QString key = KeyOf(def);
    const QString kind = KindOf(def, "");
    QString declarations =
        FirebirdDeclarations() + "DECLARE rid TYPE OF COLUMN " + table + "." + key + "; ";
    QStringList columns{key}, into{":rid"};
    QString loops;
    for (int k = 0; k < def.columns.size(); ++k) {
        const QString v = QString("v%1").arg(k);
        declarations += "DECLARE " + v + " TYPE OF COLUMN " + table + "." + def.columns[k] + "; ";
        columns << def.columns[k];
        into << ":" + v;
        loops +=
            FirebirdTrigramLoop(index, v, ":rid", FirebirdOrderedTable(def, prefix), k, ":" + v);
    }
    return "EXECUTE BLOCK AS " + declarations + "BEGIN FOR SELECT " + columns.join(", ") +
           " FROM " + table + (kind.isEmpty() ? "" : " WHERE " + kind) + " INTO " +
           into.join(", ") + " DO BEGIN " + loops + "END END";
}

// MySQL: the table of the distinct values of a searched column.
QString ValuesTable(const SearchIndexDef& def, const QString& prefix) {
    return prefix.toLower() + def.table.toLower() + "_nz";
}

// Makes the distinct values' table of the def's one column, its trigram table, the index of the
// rows by the column and the triggers that keep them, and fills them from the rows there are;
// made again whole when a part is missing.
bool CompleteServerValues(const SearchIndexDef& def, const QString& p, int tag, SchemaReport& r) {
    const TableDef* t = FindTable(def.table);
    const ColumnDef* column = t ? t->Column(def.columns.value(0)) : nullptr;
    if (def.columns.size() != 1 || !column) return true;
    const QString c = column->name;
    const QString table = TableOf(def, p), values = ValuesTable(def, p);
    const QString index = SearchIndexTable(def.Name(), p);
    const QString byValue = index + "_n";
    const QStringList triggers{TriggerName(def, p, "i"), TriggerName(def, p, "u"), values + "_i"};
    bool whole = ServerObjectExists("table", values, tag) && ServerObjectExists("table", index, tag) &&
                 QueryValue("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                            "TABLE_SCHEMA = DATABASE() AND LOWER(INDEX_NAME) = ?",
                            {byValue.toLower()}, tag)
                         .toInt() > 0;
    for (const QString& name : triggers) whole = whole && ServerObjectExists("trigger", name, tag);
    if (whole) return true;
    for (const QString& name : triggers)
        if (ServerObjectExists("trigger", name, tag) && !RunDirect("DROP TRIGGER " + name, tag, r))
            return false;
    QStringList statements;
    for (const QString& name : {index, values})
        if (ServerObjectExists("table", name, tag)) statements << "DROP TABLE " + name;
    if (QueryValue("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                   "DATABASE() AND LOWER(INDEX_NAME) = ?",
                   {byValue.toLower()}, tag)
            .toInt() == 0)
        statements << "CREATE INDEX " + byValue + " ON " + table + " (" + c + ")";
    const QString width = QString::number(column->size > 0 ? column->size : 255);
    const QString add = "IF NEW." + c + " IS NOT NULL THEN INSERT IGNORE INTO " + values +
                        " (ID, NZ) VALUES (MD5(NEW." + c + "), NEW." + c + "); END IF";
    statements << "CREATE TABLE " + values + " (ID CHAR(32) NOT NULL PRIMARY KEY, NZ VARCHAR(" +
                      width + ") NOT NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
                      "COLLATE=utf8mb4_polish_ci"
               << ServerIndexTableStatement(index)
               << "CREATE TRIGGER " + values + "_i AFTER INSERT ON " + values +
                      " FOR EACH ROW BEGIN " + ServerDeclarations() +
                      ServerTrigramLoop(index, "NEW.NZ", "NEW.ID") + "END"
               << "CREATE TRIGGER " + TriggerName(def, p, "i") + " AFTER INSERT ON " + table +
                      " FOR EACH ROW BEGIN " + add + "; END"
               << "CREATE TRIGGER " + TriggerName(def, p, "u") + " AFTER UPDATE ON " + table +
                      " FOR EACH ROW BEGIN IF NOT (NEW." + c + " <=> OLD." + c + ") THEN " + add +
                      "; END IF; END"
               // the values there are, their trigrams through the values' trigger
               << "INSERT IGNORE INTO " + values + " (ID, NZ) SELECT MD5(" + c + "), " + c +
                      " FROM " + table + " WHERE " + c + " IS NOT NULL";
    for (const QString& sql : statements)
        if (!RunDirect(sql, tag, r)) return false;
    r.createdIndexes << values;
    return true;
}

// Makes the server's trigram table of the table with its triggers and fills it from the rows,
// or fills it again when a trigger is missing.
bool CompleteServerIndex(const SearchIndexDef& def, const QString& p, int tag, SchemaReport& r) {
    const bool firebird = DialectOfTag(tag) == SqlDialect::Firebird;
    const QString index = SearchIndexTable(def.Name(), p);
    const bool hasIndex = ObjectExists("table", index, tag);
    const QString ordered = firebird ? FirebirdOrderedTable(def, p) : QString();
    const bool hasOrdered = !ordered.isEmpty() && ObjectExists("table", ordered, tag);
    bool triggers = true;
    for (const char* s : {"i", "d", "u"})
        triggers = triggers && ObjectExists("trigger", TriggerName(def, p, s), tag);
    if (hasIndex && triggers && (ordered.isEmpty() || hasOrdered)) return true;
    for (const char* s : {"i", "d", "u"})
        if (ObjectExists("trigger", TriggerName(def, p, s), tag) &&
            !RunDirect("DROP TRIGGER " + TriggerName(def, p, s), tag, r))
            return false;
    QStringList statements;
    if (hasIndex) statements << "DELETE FROM " + index;
    else if (firebird)
        statements << "CREATE TABLE " + index + " (TG VARCHAR(3) CHARACTER SET UTF8 NOT NULL, "
                                                "RID VARCHAR(80) NOT NULL, PRIMARY KEY (TG, RID))"
                   << "CREATE INDEX " + index + "_r ON " + index + " (RID)";
    else
        statements << ServerIndexTableStatement(index);
    if (hasOrdered)
        statements << "DELETE FROM " + ordered;
    else if (!ordered.isEmpty())
        statements << "CREATE TABLE " + ordered +
                          " (TG VARCHAR(3) CHARACTER SET UTF8 NOT NULL, C SMALLINT NOT NULL, "
                          "V VARCHAR(" +
                          QString::number(FirebirdOrderedWidth(def)) +
                          ") NOT NULL, RID VARCHAR(80) NOT NULL, PRIMARY KEY (TG, C, V, RID))"
                   << "CREATE INDEX " + ordered + "_r ON " + ordered + " (RID)";
    // the triggers first: a row written meanwhile is then in the table once
    statements << (firebird ? FirebirdTriggerStatements(def, p) : ServerTriggerStatements(def, p));
    if (firebird) statements << FirebirdFillStatement(def, p);
    for (const QString& sql : statements)
        if (!RunDirect(sql, tag, r)) return false;
    if (!firebird)
        for (const QString& sql : ServerFillStatements(def, p, tag))
            if (!RunDirect(sql, tag, r)) return false;
    r.createdIndexes << index;
    return true;
}


}  // namespace

namespace {

// The distinct trigrams of the text, at most `most` spread over it: each one narrows alone.
QStringList Trigrams(const QString& upper, int most) {
    const QList<uint> cps = upper.toUcs4();
    QStringList all;
    for (int i = 0; i + 3 <= cps.size(); ++i) {
        const QString tg = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.data() + i), 3);
        if (!all.contains(tg)) all << tg;
    }
    if (all.size() <= most) return all;
    QStringList out;
    for (int k = 0; k < most; ++k) out << all[k * (all.size() - 1) / (most - 1)];
    return out;
}

QStringList ServerTrigrams(const QString& upper) { return Trigrams(upper, 4); }

}  // namespace


QStringList SearchIndexStatements(const SearchIndexDef& def, const QString& prefix,
                                  SqlDialect d) {
    if (d != SqlDialect::SQLite) return {};
    QStringList out;
    out << "CREATE VIRTUAL TABLE " + SearchIndexTable(def.Name(), prefix) + " USING fts5(" +
               def.columns.join(", ") + ", tokenize = 'trigram case_sensitive 1'" +
               (def.places ? "" : ", detail = none, columnsize = 0") + ")";
    out << FillStatement(def, prefix);
    out << TriggerStatements(def, prefix);
    return out;
}

namespace {
// Whether the firm's trigram table of a table is there, as asked for each search: answered from
// the database once per connection as it stands (another connection, an upgrade or any table made
// or dropped through the program starts anew) and again after the indexes are completed.
struct KnownSearchIndexes {
    quint64 generation = 0;
    QHash<QString, bool> exists;
};
KnownSearchIndexes& Known() {
    static KnownSearchIndexes known;
    return known;
}
}  // namespace

bool CompleteSearchIndexes(const QString& prefix, int tag, SchemaReport& r) {
    Known() = {};
    const auto forget = qScopeGuard([] { Known() = {}; });
    const QString p = prefix.trimmed().toLower();
    bool ok = true;
    if (IsServer(DialectOfTag(tag)) || DialectOfTag(tag) == SqlDialect::Firebird) {
        for (const SearchIndexDef& def : SearchIndexes())
            if (ObjectExists("table", TableOf(def, p), tag)) {
                if (def.serverTable) ok = CompleteServerIndex(def, p, tag, r) && ok;
                else if (def.serverValues && IsServer(DialectOfTag(tag)))
                    ok = CompleteServerValues(def, p, tag, r) && ok;
            }
        return ok;
    }
    if (DialectOfTag(tag) != SqlDialect::SQLite) return true;
    for (const SearchIndexDef& def : SearchIndexes()) {
        if (!SqliteObjectExists("table", TableOf(def, p), tag)) continue;
        const QString index = SearchIndexTable(def.Name(), p);
        const bool hasIndex = SqliteObjectExists("table", index, tag);
        bool triggers = true;
        for (const char* s : {"i", "d", "u"})
            triggers = triggers && SqliteObjectExists("trigger", TriggerName(def, p, s), tag);
        if (hasIndex && triggers) continue;
        // Made, or filled again, in one transaction with its triggers.
        QStringList statements = SearchIndexStatements(def, p, SqlDialect::SQLite);
        if (hasIndex) statements[0] = "DELETE FROM " + index;
        for (const char* s : {"i", "d", "u"})
            statements.insert(1, "DROP TRIGGER IF EXISTS " + TriggerName(def, p, s));
        if (RunStatementsTogether(statements, index, tag, r)) {
            r.createdIndexes << index;
        } else {
            ok = false;
        }
    }
    return ok;
}

namespace {
// SQLite: the condition on the rows the trigram index found, their rowids bound as a JSON array.
QString FoundRowsCondition() { return QStringLiteral("rowid IN (SELECT value FROM json_each(?))"); }

// Whether a condition of Contains narrows through the SQLite trigram index: by its query, or by
// the rows it found.
bool NarrowedByIndex(const QString& condition) {
    return condition.contains(" MATCH ?)") || condition.contains(FoundRowsCondition());
}

QString Quoted(QString text) {
    text.replace('"', "\"\"");
    return "\"" + text + "\"";
}
}  // namespace

QString SearchIndexQuery(const QStringList& columns, const QString& upperText) {
    return "{" + columns.join(" ") + "} : " + Quoted(upperText);
}

namespace {

// MySQL: the kinds' index by the column of a list read in that column's order (its columns the
// kind's, the column's and more), when the firm's table has it; "" otherwise. What the database
// holds is asked once per connection as it stands.
QString MySqlKindsIndex(const SearchIndexDef& def, const QString& column, int tag) {
    const TableDef* t = FindTable(def.table);
    if (!t || def.kindColumn.isEmpty()) return {};
    const IndexDef* found = nullptr;
    for (const IndexDef& i : t->indexes)
        if (i.columns.size() >= 2 && i.columns[0].compare(def.kindColumn, Qt::CaseInsensitive) == 0 &&
            i.columns[1].compare(column, Qt::CaseInsensitive) == 0 && !found)
            found = &i;
    if (!found) return {};
    const QString name = IndexName(*t, *found, SessionFirmPrefix);
    return IndexIsLive(def.table, name, tag) ? name : QString();
}

}  // namespace

QString SearchedTable(const QString& table, const QString& condition) {
    const SqlDialect d = DialectOfTag(0);
    if (d == SqlDialect::MySql) {
        // A list read in the searched column's order from the first value holding the text: read
        // by the kinds' index from that value (a range of the kind and the column). MariaDB's
        // plan for the page otherwise looks the kind up in the same index and tests the bound on
        // every entry of the kind before it.
        for (const SearchIndexDef& def : SearchIndexes()) {
            if (!def.ordered || def.table.compare(table, Qt::CaseInsensitive) != 0) continue;
            for (const QString& c : def.columns)
                if (condition.contains("(" + c + " LIKE ? ESCAPE '!' AND " + c + " >= ?)"))
                    if (const QString index = MySqlKindsIndex(def, c, 0); !index.isEmpty())
                        return Tab(table) + " FORCE INDEX (" + index + ")";
        }
        return Tab(table);
    }
    const bool narrowed = d == SqlDialect::SQLite && NarrowedByIndex(condition);
    return Tab(table) + (narrowed ? " NOT INDEXED" : "");
}

QString SearchIndexTrigramQuery(const QStringList& trigrams) {
    QStringList terms;
    for (const QString& tg : trigrams) terms << Quoted(tg);
    return terms.join(" AND ");
}

namespace {

// Above this many rows found by the index the text is common: the rows are read in the list's
// order and tested one by one, which fills a page and reaches the capped count sooner than
// sorting every row the index finds.
constexpr qint64 CommonTextRows = 3000;

// The characters of the text as the trigram index counts them.
int CodePoints(const QString& s) { return int(s.toUcs4().size()); }

// The rows of a trigram read to tell how common it is.
constexpr qint64 TrigramSample = 200;

// The query of the text's trigrams, all of them required, within the columns where the index keeps
// places.
QString TrigramsQuery(const SearchIndexDef& def, const QStringList& columns, const QStringList& trigrams) {
    if (!def.places) return SearchIndexTrigramQuery(trigrams);
    return "{" + columns.join(" ") + "} : (" + SearchIndexTrigramQuery(trigrams) + ")";
}

// The query of a text of more than three trigrams: the three of them (of eight spread over the
// text) that the fewest rows hold, within the columns. A trigram most rows hold would only make
// the index read them all (a phrase reads the rows of each of its trigrams), so each one's rows
// are estimated in one statement from its first rows: their number when there are fewer than the
// sample, else the sample's share of the rowids it spans.
QString RareTrigramQuery(const SearchIndexDef& def, const QString& index, const QStringList& columns,
                         const QString& upper, int tag) {
    const QStringList trigrams = Trigrams(upper, 8);
    if (trigrams.size() <= 3) return TrigramsQuery(def, columns, trigrams);
    QStringList samples;
    QVariantList params;
    for (int i = 0; i < trigrams.size(); ++i) {
        samples << "SELECT " + QString::number(i) + " AS K, COUNT(*) AS N, MIN(rowid) AS LO, "
                   "MAX(rowid) AS HI FROM (SELECT rowid FROM " + index + " WHERE " + index +
                   " MATCH ? LIMIT ?) s" + QString::number(i);
        params << Quoted(trigrams[i]) << TrigramSample;
    }
    const double rows = QueryValue("SELECT MAX(rowid) FROM " + TableOf(def, SessionFirmPrefix),
                                   {}, tag).toDouble();
    QList<std::pair<double, QString>> estimated;
    for (const QString& tg : trigrams) estimated.append({rows, tg});
    TDataSet ds(tag);
    if (OpenQuery(ds, samples.join(" UNION ALL "), params)) {
        for (; !ds.Eof(); ds.Next()) {
            const qint64 k = ds.Int("K"), n = ds.Int("N");
            if (k < 0 || k >= estimated.size()) continue;
            const double span = double(ds.Int("HI") - ds.Int("LO") + 1);
            estimated[k].first =
                n < TrigramSample ? double(n) : double(n) * std::max(rows, span) / span;
        }
    }
    std::stable_sort(estimated.begin(), estimated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList rare;
    for (int i = 0; i < estimated.size() && i < 3; ++i) rare << estimated[i].second;
    return TrigramsQuery(def, columns, rare);
}

// The index's query for the text, or "" for a common text of a table listed on its own: the rows
// the index finds are counted up to the limit first, which stops early on a common text (their
// number goes to `found` when asked for, -1 when not counted). A phrase only for a text of three
// trigrams at most (it reads the rows of each of them, as their query would); a longer one by its
// rarest trigrams, whose rows are fewer than those of the phrase's most common one.
//
// The rowids found while counting them go to `rowids` as a JSON array when asked for (the statements
// of the list then read those rows, each by one seek, instead of seeking the trigrams of every row
// found again in each of them); "" when not read.
// A caller that needs to tell fewer rows only may count up to less (`countUpTo`): when the index
// finds that many, `found` tells so and the query is kept, without the rowids.
QString IndexQuery(const SearchIndexDef& def, const QString& index, const QStringList& columns,
                   const QString& upper, int tag, qint64* found = nullptr, QString* rowids = nullptr,
                   qint64 countUpTo = CommonTextRows + 1) {
    const bool phrase = def.places && def.phrase && Trigrams(upper, 4).size() <= 3;
    const QString query =
        phrase ? SearchIndexQuery(columns, upper) : RareTrigramQuery(def, index, columns, upper, tag);
    if (!def.ownList) return query;
    if (rowids) {
        TDataSet ds(tag);
        countUpTo = std::min(countUpTo, CommonTextRows + 1);
        if (OpenQuery(ds, "SELECT rowid FROM " + index + " WHERE " + index + " MATCH ? LIMIT ?",
                      {query, countUpTo})) {
            QStringList read;
            for (; !ds.Eof(); ds.Next()) read << QString::number(ds.Field(0).toLongLong());
            if (found) *found = read.size();
            if (read.size() > CommonTextRows) return {};
            if (read.size() < countUpTo) *rowids = "[" + read.join(",") + "]";
            return query;
        }
    }
    const QVariant rows = QueryValue("SELECT COUNT(*) FROM (SELECT rowid FROM " + index +
                                         " WHERE " + index + " MATCH ? LIMIT ?) c",
                                     {query, CommonTextRows + 1}, tag);
    if (found && rows.isValid()) *found = rows.toLongLong();
    if (rows.isValid() && rows.toLongLong() > CommonTextRows) return {};
    return query;
}

// The servers: the rows of each trigram in the trigram table, counted up to `cap` + 1 in one
// statement, the rarest first (of as many, by the trigram's text); empty when the
// statement failed.
QList<QPair<qint64, QString>> CountedTrigrams(const QString& index, const QStringList& trigrams,
                                              qint64 cap, int tag) {
    const bool firebird = DialectOfTag(tag) == SqlDialect::Firebird;
    const QString upTo = QString::number(cap + 1);
    QStringList counts;
    QVariantList values;
    for (const QString& tg : trigrams) {
        // Firebird in the key's order: a bitmap of the key's entries would be made of every row
        // holding the trigram before the first is counted
        counts << (firebird ? "(SELECT COUNT(*) FROM (SELECT FIRST " + upTo + " RID FROM " + index +
                                  " WHERE TG = ? ORDER BY TG, RID) c)"
                            : "(SELECT COUNT(*) FROM (SELECT RID FROM " + index +
                                  " WHERE TG = ? LIMIT " + upTo + ") c)");
        values << tg;
    }
    QList<QPair<qint64, QString>> counted;
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT " + counts.join(", ") + (firebird ? " FROM RDB$DATABASE" : ""),
                   values) ||
        ds.Eof())
        return counted;
    for (int k = 0; k < trigrams.size(); ++k)
        counted << qMakePair(ds.Field(k).toLongLong(), trigrams[k]);
    std::sort(counted.begin(), counted.end());
    return counted;
}

// MySQL: above this many rows holding even the rarest trigram of the text it is common, and the
// LIKE alone reads the rows in the list's order (a page fills, and the caption's count ends, after
// a few thousand rows read); below it the rows holding its rarest trigrams are read and sorted.
constexpr qint64 ServerRareRows = 3000;
// The same for a list of some kinds read in the searched column's order: there the LIKE alone
// first reads the kinds' index up to the first value holding the text, and then the rows from it,
// every one before the page fills read whole; the rows of a trigram sorted cost less up to more.
constexpr qint64 InOrderServerRareRows = 10000;

// Firebird: the rows holding every one of the three rarest trigrams of the text (sought from the
// rarest, the others checked by their key), with the rows of a value too long to be indexed whole.
// False when even the rarest trigram is common (the LIKE alone reads the rows in the list's order,
// which fills a page sooner).
constexpr int FirebirdRareRows = 3000;
// The counts of the text's trigrams, each up to the next only where none was held by as few rows
// as the one before (each row counted is an entry of the key's index read with its row): a text one
// of whose trigrams a thousand rows at most hold is sought from it without reading the first few
// thousand entries of every other.
constexpr qint64 FirebirdCountSteps[] = {100, 1000, FirebirdRareRows};
constexpr int FirebirdIdsPerList = 1000;  // the engine takes at most 1,500 values in one IN list

// The trigrams sought go to `used` when asked for (the rarest first).
// `counted` the text's trigrams with their rows (CountedTrigrams), counted up to FirebirdRareRows at
// least where the rarest is held by more.
bool FirebirdCandidates(const QString& index, const QList<QPair<qint64, QString>>& counted, int tag,
                        QStringList& ids, QStringList* used = nullptr) {
    const QString cap = QString::number(FirebirdRareRows + 1);
    if (counted.isEmpty() || counted.first().first > FirebirdRareRows) return false;
    QString sql = "SELECT FIRST " + cap + " a.RID FROM " + index + " a WHERE a.TG = ?";
    QVariantList params{counted.first().second};
    if (used) *used = {counted.first().second};
    for (int k = 1; k < counted.size() && k < 3; ++k) {
        const QString b = QString("b%1").arg(k);
        sql += " AND EXISTS (SELECT 1 FROM " + index + " " + b + " WHERE " + b + ".TG = ? AND " +
               b + ".RID = a.RID)";
        params << counted[k].second;
        if (used) *used << counted[k].second;
    }
    const auto read = [&](const QString& statement, const QVariantList& values) {
        TDataSet ds(tag);
        if (!OpenQuery(ds, statement, values)) return false;
        int n = 0;
        for (; !ds.Eof(); ds.Next())
            if (++n > FirebirdRareRows) return false;
            else ids << ds.Field(0).toString();
        return true;
    };
    ids.clear();
    if (!read(sql, params)) return false;
    // the long values: the key's empty trigram
    if (!read("SELECT FIRST " + cap + " RID FROM " + index + " WHERE TG = ?", {QString("")}))
        return false;
    ids.removeDuplicates();
    return true;
}

// Firebird: the condition on the rows of those IDs (the rows holding a rare trigram of the text),
// the LIKE keeping the rows exact. No row holds the text without an ID: false at once by the key's
// index (the engine tests a bare "1 = 0" on every row of the list's order or of the other
// conditions' indexes).
QString FirebirdIdsCondition(const SearchIndexDef& def, const QStringList& ids, const QString& like,
                             const QVariantList& likeParams, QVariantList& params) {
    if (ids.isEmpty()) return "(" + KeyOf(def) + " IS NULL AND 1 = 0)";
    QStringList parts;
    for (qsizetype at = 0; at < ids.size(); at += FirebirdIdsPerList) {
        const QStringList chunk = ids.mid(at, FirebirdIdsPerList);
        QStringList marks(chunk.size(), "?");
        parts << KeyOf(def) + " IN (" + marks.join(",") + ")";
        for (const QString& id : chunk) params << id;
    }
    params << likeParams;
    return "((" + parts.join(" OR ") + ") AND " + like + ")";
}

// The servers: the first rows of a list's table (of the index's kinds) in the table's own order,
// and how many of them hold the text, to tell what the LIKE alone would read: it reads the rows in
// the list's order until its page and the caption's count (CaptionCountCap + 1 rows) are full, a
// few microseconds a row. On Firebird the IDs of the rows holding a rare trigram cost the engine
// some hundred microseconds each (a lookup of the key and the list of values tested).
constexpr int SampleRows = 1000;
// The IDs cost about as much as this many rows read by the LIKE, each.
constexpr qint64 RowsPerId = 30;

struct TSample {
    qint64 rows = -1, holding = 0;

    // Most of the table holds the text (a tenth of its first rows at least): the LIKE fills the
    // page and the count within some thousand rows, sooner than the trigrams are counted.
    bool Common() const { return rows >= SampleRows && holding * 10 >= rows; }
    // The rows the LIKE reads for the page and the caption's count: every one of a table shorter
    // than the sample, else as many as the first rows tell; none known when no row was read.
    qint64 LikeRows() const {
        if (rows < 0) return -1;
        if (rows < SampleRows) return rows;
        return holding > 0 ? (InOrderCountRows * rows + holding - 1) / holding : -1;
    }
    // Whether the LIKE reads its rows sooner than the engine takes that many IDs.
    bool LikeSooner(qsizetype ids) const {
        const qint64 read = LikeRows();
        return ids > FewIds && read >= 0 && read <= RowsPerId * qint64(ids);
    }

    static constexpr qint64 InOrderCountRows = 1001;
    static constexpr qsizetype FewIds = 100;
};

TSample ServerSample(const SearchIndexDef& def, const QStringList& columns, const QString& like,
                     const QVariantList& likeParams, int tag) {
    const bool firebird = DialectOfTag(tag) == SqlDialect::Firebird;
    const QString kind = KindOf(def, "");
    const QString rows = QString::number(SampleRows);
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT COUNT(*), SUM(CASE WHEN " + like + " THEN 1 ELSE 0 END) FROM (SELECT " +
                       (firebird ? "FIRST " + rows + " " : QString()) + columns.join(", ") + " FROM " +
                       TableOf(def, SessionFirmPrefix) + (kind.isEmpty() ? QString() : " WHERE " + kind) +
                       // down the key's index (or the kind's), as no statement of the lists
                       // reads a table whole
                       (kind.isEmpty() ? " ORDER BY " + KeyOf(def) : QString()) +
                       (firebird ? QString() : " LIMIT " + rows) + ") s",
                   likeParams) ||
        ds.Eof())
        return {};
    return {ds.Field(0).toLongLong(), ds.Field(1).toLongLong()};
}

bool HasSearchIndex(const QString& table, int tag) {
    const QString name = SearchIndexTable(table, SessionFirmPrefix);
    const quint64 now = ConnectionGeneration(tag);
    if (now == 0) return ObjectExists("table", name, tag);
    KnownSearchIndexes& known = Known();
    if (known.generation != now) known = {now, {}};
    const QString key = QString::number(tag) + ':' + name;
    const auto it = known.exists.constFind(key);
    if (it != known.exists.constEnd()) return *it;
    const bool exists = ObjectExists("table", name, tag);
    known.exists.insert(key, exists);
    return exists;
}

}  // namespace

namespace {

// ContainsCI, with the rows the embedded database's index found (up to a few more than a common
// text's) in `found` when it narrows through it.
QString Contains(const QString& table, const QStringList& columns, const QString& text,
                 QVariantList& params, int tag, qint64* found,
                 qint64 countUpTo = CommonTextRows + 1, qint64 serverRare = ServerRareRows,
                 QStringList* firebirdTrigrams = nullptr) {
    const SqlDialect d = DialectOfTag(tag);
    const QString pattern = LikePattern(text, LikeMode::Contains);
    QStringList likes;
    QVariantList likeParams;
    for (const QString& c : columns) {
        likes << (d == SqlDialect::MySql ? c + " LIKE ? ESCAPE '!'" : LikeCI(c));
        likeParams << pattern;
    }
    const QString like = likes.size() == 1 ? likes.first() : "(" + likes.join(" OR ") + ")";
    if (IsServer(d)) {
        const SearchIndexDef* def = FindSearchIndex(table);
        bool indexed = def != nullptr;
        for (const QString& c : columns)
            indexed = indexed && def->columns.contains(c, Qt::CaseInsensitive);
        const QStringList trigrams = ServerTrigrams(text.toUpper());
        if (indexed && def->serverValues && !def->serverTable && columns.size() == 1 &&
            !trigrams.isEmpty() && HasSearchIndex(table, tag)) {
            // the rows of the values found: the values' trigram table narrows them, the LIKE on
            // the value and on the row keeps them exact
            const QString index = SearchIndexTable(table, SessionFirmPrefix);
            QStringList parts;
            for (const QString& tg : trigrams) {
                parts << "ID IN (SELECT RID FROM " + index + " WHERE TG = ?)";
                params << tg;
            }
            params << pattern << likeParams;
            return "(" + columns.first() + " IN (SELECT NZ FROM " +
                   ValuesTable(*def, SessionFirmPrefix) + " WHERE " + parts.join(" AND ") +
                   " AND NZ LIKE ? ESCAPE '!') AND " + like + ")";
        }
        if (indexed && def->serverTable && !trigrams.isEmpty() && HasSearchIndex(table, tag)) {
            // the trigram table narrows by the rarest trigrams, the LIKE keeps the rows exact;
            // a text whose every trigram is common reads the list's order with the LIKE alone, and
            // so does one a tenth of the table's first rows hold (its trigrams not counted)
            if (def->ownList && ServerSample(*def, columns, like, likeParams, tag).Common()) {
                params << likeParams;
                return like;
            }
            const QString index = SearchIndexTable(table, SessionFirmPrefix);
            const QList<QPair<qint64, QString>> counted =
                CountedTrigrams(index, trigrams, serverRare, tag);
            QStringList rare;
            for (const auto& [rows, tg] : counted)
                if (rows <= serverRare && rare.size() < 3) rare << tg;
            if (counted.isEmpty())
                rare = trigrams;
            else if (counted.first().first == 0)
                return "1 = 0";
            if (!rare.isEmpty()) {
                QStringList parts;
                for (const QString& tg : rare) {
                    parts << KeyOf(*def) + " IN (SELECT RID FROM " + index + " WHERE TG = ?)";
                    params << tg;
                }
                params << likeParams;
                return "(" + parts.join(" AND ") + " AND " + like + ")";
            }
        }
    }
    if (d == SqlDialect::Firebird) {
        const SearchIndexDef* def = FindSearchIndex(table);
        bool indexed = def != nullptr;
        for (const QString& c : columns)
            indexed = indexed && def->columns.contains(c, Qt::CaseInsensitive);
        const QStringList trigrams = ServerTrigrams(text.toUpper());
        QStringList ids;
        if (indexed && def->serverTable && !trigrams.isEmpty() && HasSearchIndex(table, tag)) {
            // The trigrams counted up to a hundred first: a text one of them that rare is sought by
            // the IDs at once; for any other the first rows of the table tell whether most of it
            // holds the text (the LIKE alone then, the trigrams not counted on) and, where the
            // rows of its rarest trigram are many, whether the LIKE reads sooner than their IDs.
            const QString index = SearchIndexTable(table, SessionFirmPrefix);
            static_assert(FirebirdCountSteps[0] == TSample::FewIds);
            QList<QPair<qint64, QString>> counted = CountedTrigrams(index, trigrams, TSample::FewIds, tag);
            TSample sample;
            if (!counted.isEmpty() && counted.first().first > TSample::FewIds) {
                if (def->ownList) sample = ServerSample(*def, columns, like, likeParams, tag);
                if (sample.Common()) {
                    params << likeParams;
                    return like;
                }
                for (size_t step = 1; step < std::size(FirebirdCountSteps) && !counted.isEmpty() &&
                                         counted.first().first > FirebirdCountSteps[step - 1];
                     ++step)
                    counted = CountedTrigrams(index, trigrams, FirebirdCountSteps[step], tag);
            }
            if (FirebirdCandidates(index, counted, tag, ids, firebirdTrigrams) && !sample.LikeSooner(ids.size()))
                return FirebirdIdsCondition(*def, ids, like, likeParams, params);
        }
    }
    if (d == SqlDialect::SQLite) {
        const SearchIndexDef* def = FindSearchIndex(table);
        bool indexed = def != nullptr;
        for (const QString& c : columns)
            indexed = indexed && def->columns.contains(c, Qt::CaseInsensitive);
        const QString upper = text.toUpper();
        if (indexed && CodePoints(upper) >= 3 && HasSearchIndex(table, tag)) {
            const QString index = SearchIndexTable(table, SessionFirmPrefix);
            QString rowids;
            const QString query = IndexQuery(*def, index, columns, upper, tag, found, &rowids, countUpTo);
            if (!query.isEmpty() && !rowids.isEmpty()) {
                params << rowids << likeParams;
                return "(" + FoundRowsCondition() + " AND " + like + ")";
            }
            if (!query.isEmpty()) {
                params << query;
                params << likeParams;
                return "(rowid IN (SELECT rowid FROM " + index + " WHERE " + index +
                       " MATCH ?) AND " + like + ")";
            }
        }
    }
    params << likeParams;
    return like;
}

}  // namespace

QString ContainsCI(const QString& table, const QStringList& columns, const QString& text,
                   QVariantList& params, int tag) {
    return Contains(table, columns, text, params, tag, nullptr);
}

namespace {

// The first entries of a list's column read one by one for its first match, to tell whether its
// values repeat; where they mostly do not (fewer than two entries a value), the entries are read
// on one by one up to as many as the values passed by seeks below (a seek costs a few entries
// read), and the list reads on from the last one.
constexpr int OrderedEntrySample = 50;
constexpr int OrderedEntrySteps = 400;
// The distinct values then sought through, one seek each, before the list reads on from the last
// one passed (a step costs a few entries read on in the order, and each statement of the list
// reads them again); where the first entries hold ten and more a value, more: each step passes at
// least as many. For a text the index finds few rows of, no more than four times the rows it found
// (a row it reads, with the sort and the whole rows of the page, costs several steps).
constexpr int OrderedValueSteps = 400;
constexpr int RepeatedValueSteps = 2000;
// The rows holding the text a list reads from its first match for its page and its caption's count
// (CaptionCountCap + 1).
constexpr qint64 InOrderMatches = 1001;
// The rows the index finds below which they are read by it at once.
constexpr qint64 FewFound = 100;

// Where the first value of the kinds' column holding the text is in the column's order: from a
// value holding it, after one that does not (no value before it holds it), or nowhere.
struct TFirstValue {
    enum class Kind { Unknown, From, After, Nowhere } kind = Kind::Unknown;
    QString value;
};

TFirstValue FirstValueHolding(const SearchIndexDef& def, const QString& column, const QString& pattern,
                              qint64 maxSteps, int tag) {
    const QString from = " FROM " + Tab(def.table) + " WHERE " + KindOf(def, "");
    // Entries one by one from the first, or after a value: the first of them holding the text, the
    // last one, how many there are and how many values they hold.
    struct TEntries {
        bool ok = false;
        QVariant hit, last;
        qint64 entries = 0, values = 0;
    };
    const auto read = [&](const QVariant& after, int count) {
        TEntries e;
        TDataSet ds(tag);
        QVariantList params{pattern};
        if (!after.isNull()) params << after;
        params << count;
        if (!OpenQuery(ds,
                       "SELECT MIN(CASE WHEN UPPER(x) LIKE ? ESCAPE '!' THEN x END), MAX(x), COUNT(*), "
                       "COUNT(DISTINCT x) FROM (SELECT " + column + " AS x" + from + " AND " + column +
                           (after.isNull() ? QString(" IS NOT NULL") : " > ?") + " ORDER BY " + column + " LIMIT ?) s",
                       params) ||
            ds.Eof())
            return e;
        e = {true, ds.Field(0), ds.Field(1), ds.Field(2).toLongLong(), ds.Field(3).toLongLong()};
        return e;
    };
    TEntries e = read(QVariant(), OrderedEntrySample);
    if (!e.ok) return {};
    if (!e.hit.isNull()) return {TFirstValue::Kind::From, e.hit.toString()};
    if (e.entries < OrderedEntrySample) return {TFirstValue::Kind::Nowhere, {}};
    if (e.entries < 2 * e.values) {
        // Most of them each a value of its own: the rest of the entries one by one.
        const QVariant last = e.last;
        e = read(last, OrderedEntrySteps - OrderedEntrySample);
        if (!e.ok) return {TFirstValue::Kind::After, last.toString()};
        if (!e.hit.isNull()) return {TFirstValue::Kind::From, e.hit.toString()};
        if (e.entries < OrderedEntrySteps - OrderedEntrySample) return {TFirstValue::Kind::Nowhere, {}};
        return {TFirstValue::Kind::After, e.last.toString()};
    }
    const QVariant last = e.last;
    const int steps = int(std::min<qint64>(e.entries >= 10 * e.values ? RepeatedValueSteps : OrderedValueSteps, maxSteps));
    TDataSet ds(tag);
    // The values beyond the last one, each step the least value beyond the one before, until one
    // holds the text, the values end or the steps run out; the last row tells which (x the value
    // reached).
    const QString like = "UPPER(v.x) LIKE ? ESCAPE '!'";
    if (!OpenQuery(ds,
                   "WITH RECURSIVE v (x, k) AS (SELECT (SELECT MIN(" + column + ")" + from + " AND " + column +
                       " > ?), 1 "
                   "UNION ALL SELECT (SELECT MIN(" + column + ")" + from + " AND " + column +
                       " > v.x), v.k + 1 FROM v WHERE v.x IS NOT NULL AND NOT (" + like + ") AND v.k < ?) "
                   "SELECT v.x, " + like + " AS hit FROM v WHERE v.x IS NULL OR " + like +
                       " OR v.k = ? LIMIT 1",
                   {last.toString(), pattern, steps, pattern, pattern, steps}) ||
        ds.Eof())
        return {TFirstValue::Kind::After, last.toString()};
    const QVariant reached = ds.Field(0);
    if (reached.isNull()) return {TFirstValue::Kind::Nowhere, {}};
    return {ds.Field(1).toInt() == 1 ? TFirstValue::Kind::From : TFirstValue::Kind::After, reached.toString()};
}

// Firebird, the ordered trigram table: the entries of each of the text's trigrams read in the
// column's order, first a hundred and one each (where they all hold the text it is not a rare
// one), then on from the last one read, a few hundred and then a few thousand each.
constexpr int OrderedFirstEntries = int(FewFound) + 1;
constexpr int OrderedFurtherEntries[] = {400, 3000};
// The rows holding the rarest of the text's trigrams, at most, for the rows holding the text to be
// sought by their IDs.
constexpr qint64 OrderedRareRows = 1000;

// Firebird: the entries of the text's trigrams in the ordered table, read in the column's order
// (the `column`th of the index) for where the first value of the column holding the text is. Every
// row holding the text holds each of its trigrams, so the least value holding it among a trigram's
// entries is the least of the column; no row of a value up to the last entry read holds it when
// none read does (a value's entries all hold the text or none does); and where the entries of a
// trigram end without one, no row holds it.
class TOrderedEntries {
  public:
    TOrderedEntries(const QString& ordered, int column, const QStringList& trigrams,
                    const QString& pattern, int tag)
        : ordered_(ordered), pattern_(pattern), column_(column), tag_(tag) {
        for (const QString& tg : trigrams) walks_.append({tg, {}});
    }

    // The first entries of each trigram: the first value holding the text where one of them holds
    // it, nowhere where a trigram's entries end before, else Unknown (also where the statement
    // failed: `failed`).
    TFirstValue First(bool& failed) {
        failed = !Read(OrderedFirstEntries);
        return failed ? TFirstValue{} : outcome_;
    }
    // Whether more than a hundred of the entries first read hold the text.
    bool Many() const { return many_; }
    // The trigrams by how far their first entries reached in the column's order, the furthest first
    // (the fewest rows in the order so far).
    QStringList Furthest() const {
        QList<TWalk> walks = walks_;
        std::stable_sort(walks.begin(), walks.end(), [](const TWalk& a, const TWalk& b) { return a.last > b.last; });
        QStringList out;
        for (const TWalk& w : walks) out << w.tg;
        return out;
    }
    // The trigram of the fewest entries read on from a value: one whose entries ended while read
    // (no more than were read), else the one whose entries read reached the furthest.
    QString Fewest() const {
        for (const TWalk& w : walks_)
            if (w.ended) return w.tg;
        return Furthest().value(0);
    }
    // Whether the trigram's entries ended while read (all of them read, a few thousand at most).
    bool Ended(const QString& tg) const {
        for (const TWalk& w : walks_)
            if (w.tg == tg) return w.ended;
        return false;
    }
    // The entries read on: where the first value holding the text is, or after which value it is
    // (the furthest reached) when it is not among them.
    TFirstValue Further() {
        for (const int count : OrderedFurtherEntries) {
            if (!Read(count)) break;
            if (outcome_.kind != TFirstValue::Kind::Unknown) return outcome_;
        }
        QString after;
        for (const TWalk& w : walks_)
            if (after.isNull() || w.last > after) after = w.last;
        return {TFirstValue::Kind::After, after};
    }

  private:
    struct TWalk {
        QString tg, last;
        bool ended = false;
    };

    // The next `count` entries of each trigram (after the last one read): the least of them holding
    // the text, the last of them, how many there are and how many hold the text.
    bool Read(int count) {
        QStringList parts;
        QVariantList values;
        for (int k = 0; k < walks_.size(); ++k) {
            const bool after = !walks_[k].last.isNull();
            values << pattern_ << pattern_ << walks_[k].tg << column_;
            if (after) values << walks_[k].last;
            parts << "SELECT " + QString::number(k) + " AS K, MIN(IIF(" + LikeCI("V") +
                         ", V, NULL)) AS HIT, "
                         "MAX(V) AS LAST, COUNT(*) AS N, SUM(IIF(" +
                         LikeCI("V") + ", 1, 0)) AS HITS FROM (SELECT FIRST " +
                         QString::number(count) + " V FROM " + ordered_ +
                         " WHERE TG = ? AND C = ?" + (after ? " AND V > ?" : "") +
                         " ORDER BY TG, C, V) e" + QString::number(k);
        }
        TDataSet ds(tag_);
        if (!OpenQuery(ds, parts.join(" UNION ALL "), values)) return false;
        bool found = false, nowhere = false;
        QString hit;
        for (; !ds.Eof(); ds.Next()) {
            const int k = ds.Field(0).toInt();
            if (k < 0 || k >= walks_.size()) return false;
            if (!ds.Field(1).isNull()) {
                const QString h = ds.Field(1).toString();
                if (!found || h < hit) hit = h;
                found = true;
            }
            const qint64 n = ds.Field(3).toLongLong();
            if (n > 0) walks_[k].last = ds.Field(2).toString();
            walks_[k].ended = n < count;
            nowhere = nowhere || (walks_[k].ended && ds.Field(1).isNull());
            many_ = many_ || ds.Field(4).toLongLong() > FewFound;
        }
        if (found)
            outcome_ = {TFirstValue::Kind::From, hit};
        else if (nowhere)
            outcome_ = {TFirstValue::Kind::Nowhere, {}};
        return true;
    }

    QString ordered_, pattern_;
    int column_ = 0, tag_ = 0;
    QList<TWalk> walks_;
    bool many_ = false;
    TFirstValue outcome_;
};

// Firebird: the rows of a list's condition read through the entries of one of the text's trigrams
// (TInOrderRows) cost some times a row read of the table (an entry and its row, each read through
// an index), so they are read so only where the trigram is held by fewer rows than one in this
// many, as the start of the column's order tells: the kinds' rows up to the value of the trigram's
// OrderedShareEntries-th entry against its entries up to it, each counted up to
// OrderedShareEntries * OrderedSparseShare + 1 (some hundred rows read).
constexpr int OrderedSparseShare = 8;
constexpr int OrderedShareEntries = 13;

bool SparseTrigram(const SearchIndexDef& def, const QString& column, const QString& ordered, const QString& tg,
                   int c, int tag) {
    TDataSet at(tag);
    if (!OpenQuery(at,
                   "SELECT FIRST 1 SKIP " + QString::number(OrderedShareEntries - 1) + " V FROM " + ordered +
                       " WHERE TG = ? AND C = ? ORDER BY TG, C, V",
                   {tg, c}))
        return false;
    // fewer entries: a trigram of a few rows
    if (at.Eof()) return true;
    const QString value = at.Field(0).toString();
    at.Close();
    const QString counted = "SELECT COUNT(*) FROM (SELECT FIRST " +
                            QString::number(OrderedShareEntries * OrderedSparseShare + 1) + " 1 AS n FROM ";
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT (" + counted + Tab(def.table) + " WHERE " + KindOf(def, "") + " AND " + column +
                       " <= ? ORDER BY " + (def.kinds.size() == 1 ? def.kindColumn + ", " : QString()) + column +
                       ") r), (" + counted + ordered + " WHERE TG = ? AND C = ? AND V <= ? ORDER BY TG, C, V) e) "
                       "FROM RDB$DATABASE",
                   {value, tg, c, value}) ||
        ds.Eof())
        return false;
    return ds.Field(0).toLongLong() >= OrderedSparseShare * ds.Field(1).toLongLong();
}

// Firebird, a list read in the column's order with the ordered trigram table: a text held by a
// hundred rows at most is sought by their IDs (the rows holding three of its trigrams, one of them
// held by a thousand rows at most); any other is read by the LIKE from the first value
// holding it (TOrderedEntries), the trigrams not counted where more than a hundred of their first
// entries hold the text. "" where the table is not there or a
// statement failed (the LIKE from the kinds' index then).
QString FirebirdInOrder(const SearchIndexDef& def, const QString& column, const QString& text,
                        QVariantList& params, int tag, TInOrderRows* rows) {
    int c = -1;
    for (int k = 0; k < def.columns.size(); ++k)
        if (def.columns[k].compare(column, Qt::CaseInsensitive) == 0) c = k;
    const QString ordered = FirebirdOrderedTable(def, SessionFirmPrefix);
    const QStringList trigrams = ServerTrigrams(text.toUpper());
    const QString index = SearchIndexTable(def.Name(), SessionFirmPrefix);
    if (c < 0 || ordered.isEmpty() || trigrams.isEmpty() || !def.serverTable ||
        QueryValue("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN (?, ?)",
                   {index.toUpper(), ordered.toUpper()}, tag)
                .toInt() != 2)
        return {};
    const QString pattern = LikePattern(text, LikeMode::Contains);
    const QString like = LikeCI(column);
    TOrderedEntries entries(ordered, c, trigrams, pattern, tag);
    bool failed = false;
    TFirstValue first = entries.First(failed);
    if (failed) return {};
    if (first.kind == TFirstValue::Kind::Nowhere) {
        params << pattern;
        return "(" + like + " AND " + KeyOf(def) + " IS NULL AND 1 = 0)";
    }
    if (!entries.Many()) {
        // The rows holding three of its trigrams, up to a hundred and one, from one held by a
        // thousand rows at most (counted one by one, those whose first entries reached the furthest in
        // the order first, every row of the one found then read).
        QStringList order = entries.Furthest();
        qsizetype rare = -1;
        for (qsizetype k = 0; k < order.size() && rare < 0; ++k) {
            const QList<QPair<qint64, QString>> counted = CountedTrigrams(index, {order[k]}, OrderedRareRows, tag);
            if (counted.isEmpty()) break;
            if (counted.first().first <= OrderedRareRows) rare = k;
        }
        if (rare >= 0) {
            order.move(rare, 0);
            QString sql = "SELECT FIRST " + QString::number(FewFound + 1) + " a.RID FROM " + index + " a WHERE a.TG = ?";
            QVariantList values{order.first()};
            for (int k = 1; k < order.size() && k < 3; ++k) {
                const QString b = QString("b%1").arg(k);
                sql += " AND EXISTS (SELECT 1 FROM " + index + " " + b + " WHERE " + b + ".TG = ? AND " + b +
                       ".RID = a.RID)";
                values << order[k];
            }
            // with the rows of values too long to be indexed whole
            sql += " UNION SELECT FIRST " + QString::number(FewFound + 1) + " RID FROM " + index + " WHERE TG = ?";
            values << QString("");
            QStringList ids;
            TDataSet ds(tag);
            if (OpenQuery(ds, sql, values)) {
                for (; !ds.Eof(); ds.Next()) ids << ds.Field(0).toString();
                if (ids.size() <= FewFound) return FirebirdIdsCondition(def, ids, like, {pattern}, params);
            }
        }
    }
    if (first.kind == TFirstValue::Kind::Unknown) first = entries.Further();
    if (first.kind == TFirstValue::Kind::Nowhere) {
        params << pattern;
        return "(" + like + " AND " + KeyOf(def) + " IS NULL AND 1 = 0)";
    }
    params << pattern << first.value;
    const QString bound = first.kind == TFirstValue::Kind::From ? " >= ?" : " > ?";
    if (const QString fewest = entries.Fewest();
        rows && (entries.Ended(fewest) || SparseTrigram(def, column, ordered, fewest, c, tag))) {
        // the entries in their key's order from the value: every one of them joined to its row
        // by the key (an outer join, which the engine reads from the entries)
        const QString table = Tab(def.table);
        rows->from = " FROM " + ordered + " tge LEFT JOIN " + table + " ON " + table + "." + KeyOf(def) + " = tge.RID";
        rows->where = "tge.TG = ? AND tge.C = ? AND tge.V" + bound + " AND " + LikeCI("tge.V");
        rows->params = {fewest, c, first.value, pattern};
        rows->order = " ORDER BY tge.TG, tge.C, tge.V";
    }
    return "(" + like + " AND " + column + bound + ")";
}

}  // namespace

QString ContainsInOrderCI(const QString& table, const QString& column, const QString& text,
                          QVariantList& params, int tag) {
    return ContainsInOrderCI(table, column, text, params, tag, nullptr);
}

QString ContainsInOrderCI(const QString& table, const QString& column, const QString& text,
                          QVariantList& params, int tag, TInOrderRows* rows) {
    if (rows) *rows = {};
    if (const SearchIndexDef* def = FindSearchIndex(table);
        def && !text.isEmpty() && DialectOfTag(tag) == SqlDialect::Firebird) {
        QVariantList own;
        const QString condition = FirebirdInOrder(*def, column, text, own, tag, rows);
        if (!condition.isEmpty()) {
            params << own;
            return condition;
        }
    }
    QVariantList own;
    qint64 found = -1;
    // The rows the index finds for a text of more than three trigrams counted up to the caption's
    // count first: beyond it (found then InOrderMatches + 1) a list read in its order from the
    // first match comes sooner where the rows follow it closely; they are counted on (below) only
    // where they do not. A shorter text's trigrams are counted on at once (each row found is one
    // entry of each, where a longer text's rarest ones hold many rows more than the text).
    const qint64 countUpTo = Trigrams(text.toUpper(), 4).size() > 3 ? InOrderMatches + 1 : CommonTextRows + 1;
    QStringList firebirdTrigrams;
    const QString condition = Contains(table, {column}, text, own, tag, &found, countUpTo,
                                       InOrderServerRareRows, &firebirdTrigrams);
    const SearchIndexDef* def = FindSearchIndex(table);
    const bool narrowed = NarrowedByIndex(condition);
    // The condition as ContainsCI makes it.
    const auto plain = [&]() -> QString {
        if (narrowed && found > InOrderMatches) return ContainsCI(table, {column}, text, params, tag);
        params << own;
        return condition;
    };
    const QString pattern = LikePattern(text, LikeMode::Contains);
    const bool mysql = DialectOfTag(tag) == SqlDialect::MySql;
    const bool firebird = DialectOfTag(tag) == SqlDialect::Firebird;
    // Firebird, the rows of more than a few IDs: the list walks its order testing each row against
    // every one of them, dearer than the LIKE, which reads from the first value holding the text.
    const bool manyIds = firebird && def && !firebirdTrigrams.isEmpty() && own.size() - 1 > FewFound &&
                         condition.startsWith("((" + KeyOf(*def) + " IN (");
    if (manyIds) own = {pattern};
    if ((mysql || firebird) && def && !def->kinds.isEmpty() && !text.isEmpty() &&
        (manyIds || condition == (mysql ? column + " LIKE ? ESCAPE '!'" : LikeCI(column)))) {
        // The servers, a text whose trigrams are all common (or too short for one): the LIKE reads
        // the list's order from the first value of the kinds holding the text, the kinds' index by
        // the column read up to it for the text alone (the page's statement would read each row
        // before it whole, and the caption's count every row before it); no value before it holds
        // the text.
        TDataSet ds(tag);
        const QString first =
            mysql ? "SELECT " + column + " FROM " + Tab(def->table) + " WHERE " + KindOf(*def, "") +
                        " AND " + column + " LIKE ? ESCAPE '!' ORDER BY " + column + " LIMIT 1"
                  : "SELECT FIRST 1 " + column + " FROM " + Tab(def->table) + " WHERE " +
                        KindOf(*def, "") + " AND " + LikeCI(column) + " ORDER BY " +
                        (def->kinds.size() == 1 ? def->kindColumn + ", " : QString()) + column;
        const QString like = manyIds ? LikeCI(column) : condition;
        const bool read = OpenQuery(ds, first, {pattern});
        params << own;
        if (!read) return like;
        // no row holds it: false by the key's index on Firebird (a bare "1 = 0" is tested on
        // every row of the list's order there)
        if (ds.Eof()) return "(" + like + (firebird ? " AND " + KeyOf(*def) + " IS NULL" : QString()) + " AND 1 = 0)";
        params << ds.Field(0).toString();
        return "(" + like + " AND " + column + " >= ?)";
    }
    if (DialectOfTag(tag) != SqlDialect::SQLite || !def || def->kinds.isEmpty() ||
        (narrowed && found <= FewFound))
        return plain();
    const TFirstValue first = FirstValueHolding(*def, column, pattern, narrowed ? 4 * found : RepeatedValueSteps, tag);
    if (first.kind == TFirstValue::Kind::Unknown) return plain();
    if (first.kind == TFirstValue::Kind::Nowhere) {
        params << own;
        return "(" + condition + " AND 1 = 0)";
    }
    const QString bound = column + (first.kind == TFirstValue::Kind::From ? " >= ?" : " > ?");
    if (!narrowed) {
        params << own << first.value;
        return "(" + condition + " AND " + bound + ")";
    }
    // The rows not read in the order: by the index where it finds a few thousand at most, all of
    // them counted now (the condition sought them by its query, the rows found not all read), else
    // in the order from the first value holding the text.
    const auto byIndex = [&]() -> QString {
        if (found <= InOrderMatches) return plain();
        QVariantList all;
        const QString every = Contains(table, {column}, text, all, tag, nullptr);
        params << all;
        if (NarrowedByIndex(every)) return every;
        params << first.value;
        return "(" + every + " AND " + bound + ")";
    };
    // The index found a few thousand rows at most: read from the first match in the list's order
    // where the rows holding the text follow it closely, at least every other entry of the kinds'
    // order (up to the caption's count, or every row the index found, then bounded by the last of
    // them), else by the index, sorted.
    if (first.kind != TFirstValue::Kind::From) return byIndex();
    TDataSet ds(tag);
    if (OpenQuery(ds,
                  "SELECT COUNT(*), MAX(x) FROM (SELECT x FROM (SELECT " + column + " AS x FROM " + Tab(def->table) +
                      " WHERE " + KindOf(*def, "") + " AND " + bound + " ORDER BY " + column +
                      " LIMIT ?) s WHERE UPPER(x) LIKE ? ESCAPE '!' LIMIT ?) m",
                  {first.value, 2 * std::min(found, InOrderMatches), pattern, std::min(found, InOrderMatches)}) &&
        !ds.Eof()) {
        const qint64 matches = ds.Field(0).toLongLong();
        const QString last = ds.Field(1).toString();
        if (matches >= InOrderMatches) {
            params << pattern << first.value;
            return "(" + LikeCI(column) + " AND " + bound + ")";
        }
        if (matches >= found) {
            params << pattern << first.value << last;
            return "(" + LikeCI(column) + " AND " + bound + " AND " + column + " <= ?)";
        }
    }
    return byIndex();
}

QString DocumentsOfGoodsSql(const QString& goods, QVariantList& params, int tag) {
    const QString live = QStringLiteral("T");
    const bool pattern = goods.contains('%');
    const QString match = pattern ? " LIKE ?" : " = ?";
    const QString value = pattern ? goods + "%" : goods;
    const QString lines = "SELECT IDf FROM " + Tab("spec") + " WHERE ";
    // Most lines may have no catalogue code: SQLite's statistics then tell it that a code stands
    // for most of the lines, while a typed one is held by a few.
    const QString kat =
        DialectOfTag(tag) == SqlDialect::SQLite && !pattern ? "likelihood(Kat = ?, 0.0001)" : "Kat" + match;
    QVariantList name;
    const QString named = ContainsCI("spec", "Nazw", QString(goods).remove('%'), name, tag);
    params << value << live << value << live << name << live;
    return "SELECT g.IDf FROM (" + lines + "Kod" + match + " AND Anul <> ? UNION ALL " + lines + kat +
           " AND Anul <> ? UNION ALL " + lines + named + " AND Anul <> ?) g";
}

}  // namespace trovela
