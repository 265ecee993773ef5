#include "database/SearchIndex.h"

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
    };
    return list;
}

const SearchIndexDef* FindSearchIndex(const QString& table) {
    for (const SearchIndexDef& d : SearchIndexes())
        if (d.table.compare(table, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

namespace {

QString TableOf(const SearchIndexDef& def, const QString& prefix) {
    const TableDef* t = FindTable(def.table);
    return t ? PhysicalTableName(*t, prefix) : prefix.toLower() + def.table;
}

QString TriggerName(const SearchIndexDef& def, const QString& prefix, const char* suffix) {
    return SearchIndexTable(def.table, prefix) + "_" + suffix;
}

// The index's row of the table's row "new": its rowid and the search forms.
QString IndexRowInsert(const SearchIndexDef& def, const QString& prefix) {
    QStringList values{"new.rowid"};
    for (const QString& c : def.columns) values << "UPPER(new." + c + ")";
    return "INSERT OR REPLACE INTO " + SearchIndexTable(def.table, prefix) + " (rowid, " +
           def.columns.join(", ") + ") VALUES (" + values.join(", ") + ");";
}

QString IndexRowDelete(const SearchIndexDef& def, const QString& prefix) {
    return "DELETE FROM " + SearchIndexTable(def.table, prefix) + " WHERE rowid = old.rowid;";
}

QString FillStatement(const SearchIndexDef& def, const QString& prefix) {
    QStringList forms;
    for (const QString& c : def.columns) forms << "UPPER(" + c + ")";
    return "INSERT INTO " + SearchIndexTable(def.table, prefix) + " (rowid, " +
           def.columns.join(", ") + ") SELECT rowid, " + forms.join(", ") + " FROM " +
           TableOf(def, prefix);
}

QStringList TriggerStatements(const SearchIndexDef& def, const QString& prefix) {
    const QString table = TableOf(def, prefix);
    return {
        "CREATE TRIGGER " + TriggerName(def, prefix, "i") + " AFTER INSERT ON " + table +
            " BEGIN " + IndexRowInsert(def, prefix) + " END",
        "CREATE TRIGGER " + TriggerName(def, prefix, "d") + " AFTER DELETE ON " + table +
            " BEGIN " + IndexRowDelete(def, prefix) + " END",
        "CREATE TRIGGER " + TriggerName(def, prefix, "u") + " AFTER UPDATE OF " +
            def.columns.join(", ") + " ON " + table + " BEGIN " + IndexRowDelete(def, prefix) +
            " " + IndexRowInsert(def, prefix) + " END",
    };
}

bool SqliteObjectExists(const QString& type, const QString& name, int tag) {
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND LOWER(name) = ?",
        {type, name.toLower()}, tag);
    return n.isValid() && n.toInt() > 0;
}

}  // namespace

QString SearchIndexTable(const QString& table, const QString& prefix) {
    return prefix.toLower() + table.toLower() + "_sz";
}

QStringList SearchIndexStatements(const SearchIndexDef& def, const QString& prefix,
                                  SqlDialect d) {
    if (d != SqlDialect::SQLite) return {};
    QStringList out;
    out << "CREATE VIRTUAL TABLE " + SearchIndexTable(def.table, prefix) + " USING fts5(" +
               def.columns.join(", ") + ", tokenize = 'trigram case_sensitive 1')";
    out << FillStatement(def, prefix);
    out << TriggerStatements(def, prefix);
    return out;
}

bool CompleteSearchIndexes(const QString& prefix, int tag, SchemaReport& r) {
    if (DialectOfTag(tag) != SqlDialect::SQLite) return true;
    const QString p = prefix.trimmed().toLower();
    bool ok = true;
    for (const SearchIndexDef& def : SearchIndexes()) {
        if (!SqliteObjectExists("table", TableOf(def, p), tag)) continue;
        const QString index = SearchIndexTable(def.table, p);
        const bool hasIndex = SqliteObjectExists("table", index, tag);
        bool triggers = true;
        for (const char* s : {"i", "d", "u"})
            triggers = triggers && SqliteObjectExists("trigger", TriggerName(def, p, s), tag);
        if (hasIndex && triggers) continue;
        // Made, or filled again, in one transaction with its triggers.
        Transaction tx(tag);
        QStringList statements = SearchIndexStatements(def, p, SqlDialect::SQLite);
        if (hasIndex) statements[0] = "DELETE FROM " + index;
        for (const char* s : {"i", "d", "u"})
            statements.insert(1, "DROP TRIGGER IF EXISTS " + TriggerName(def, p, s));
        bool done = tx.Started();
        for (const QString& sql : statements) {
            if (!done) break;
            if (!ExecSql(sql, {}, tag)) {
                r.failures << sql + ": " + LastExecError;
                done = false;
            }
        }
        if (done && !tx.Commit()) {
            r.failures << index + ": " + LastExecError;
            done = false;
        }
        if (done) {
            r.createdIndexes << index;
        } else {
            tx.Rollback();
            ok = false;
        }
    }
    return ok;
}

namespace {
QString Quoted(QString text) {
    text.replace('"', "\"\"");
    return "\"" + text + "\"";
}
}  // namespace

QString SearchIndexQuery(const QStringList& columns, const QString& upperText) {
    return "{" + columns.join(" ") + "} : " + Quoted(upperText);
}

namespace {

// Above this many rows found by the index the text is common: the rows are read in the list's
// order and tested one by one, which fills a page and reaches the capped count sooner than
// sorting every row the index finds.
constexpr qint64 CommonTextRows = 3000;

// The characters of the text as the trigram index counts them.
int CodePoints(const QString& s) { return int(s.toUcs4().size()); }

// The index's query for the text (its phrase), or "" for a common text: the rows the index finds
// are counted up to the limit first, which stops early on a common text.
QString IndexQuery(const QString& index, const QStringList& columns, const QString& upper,
                   int tag) {
    const QString query = SearchIndexQuery(columns, upper);
    const QVariant found = QueryValue("SELECT COUNT(*) FROM (SELECT rowid FROM " + index +
                                          " WHERE " + index + " MATCH ? LIMIT ?) c",
                                      {query, CommonTextRows + 1}, tag);
    if (found.isValid() && found.toLongLong() > CommonTextRows) return {};
    return query;
}

bool HasSearchIndex(const QString& table, int tag) {
    return SqliteObjectExists("table", SearchIndexTable(table, SessionFirmPrefix), tag);
}

}  // namespace

QString ContainsCI(const QString& table, const QStringList& columns, const QString& text,
                   QVariantList& params, int tag) {
    const SqlDialect d = DialectOfTag(tag);
    const QString pattern = LikePattern(text, LikeMode::Contains);
    QStringList likes;
    QVariantList likeParams;
    for (const QString& c : columns) {
        likes << (d == SqlDialect::MySql ? c + " LIKE ? ESCAPE '!'" : LikeCI(c));
        likeParams << pattern;
    }
    const QString like = likes.size() == 1 ? likes.first() : "(" + likes.join(" OR ") + ")";
    if (d == SqlDialect::SQLite) {
        const SearchIndexDef* def = FindSearchIndex(table);
        bool indexed = def != nullptr;
        for (const QString& c : columns)
            indexed = indexed && def->columns.contains(c, Qt::CaseInsensitive);
        const QString upper = text.toUpper();
        if (indexed && CodePoints(upper) >= 3 && HasSearchIndex(table, tag)) {
            const QString index = SearchIndexTable(table, SessionFirmPrefix);
            const QString query = IndexQuery(index, columns, upper, tag);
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

}  // namespace trovela
