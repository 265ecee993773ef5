/*
 * Turns the declared tables into the schema the program works with, and answers questions about
 * it. Normalised completes each declaration once, SchemaTables keeps the result for the life of
 * the program, and the table lists, FindTable and the column type lookup all read from there, so
 * pointers to its tables stay good. Index names are computed from table and columns, which lets
 * the query helpers work out an index's name, ask the live database whether it exists and only
 * then build SQL that relies on it. The firm prefix joins physical names, so its length and
 * letters are bounded here too.
 */
#include "database/Schema.h"
#include "database/SchemaColumnTypes.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/Globals.h"

namespace trovela {

const int CurrentSchemaVersion = 182;

namespace {

// Columns that hold a record identifier (their own or another row's).
bool IsLinkColumn(const QString& name) {
    // The name alone decides, and Normalised widens the text columns chosen here. "RejPAR" counts
    // as a link, the three letters "Rej" do not.
    const QString n = name.toLower();
    if (n.startsWith("id") || n.endsWith("id")) return true;
    // RejPAR, RejPRO, RejWZ, RejZS ... link documents by identifier or number; Rej alone is the
    // register symbol.
    return n.startsWith("rej") && n.size() > 3;
}

TableDef Normalised(const TableDef& declared) {
    TableDef t = declared;
    t.columns.clear();
    // The key becomes the first column wherever it was declared, and a key missing from the
    // columns is added as a text of KeyColumnSize. The loop below skips it so that it doesn't
    // appear twice.
    const ColumnDef* key = declared.Column(declared.key);
    ColumnDef k = key ? *key : ColumnDef{declared.key, ColType::Text, KeyColumnSize};
    t.columns << k;
    for (const ColumnDef& c : declared.columns) {
        if (c.name.compare(declared.key, Qt::CaseInsensitive) == 0) continue;
        t.columns << c;
    }
    // A column the table declares itself wins over the common one of the same name, with its own
    // type and size.
    for (const ColumnDef& rs : RowStateColumns()) {
        if (!t.Column(rs.name)) t.columns << rs;
    }
    // The exchanges read a table's rows in (Wers, key) order from a mark, and find the rows that
    // changed since they last ran by the user's mark (Akt 'T') and by their own one: the
    // replication's (AktR, 'P' for the rows in flight, read in key order) and the
    // synchronisation's (AktS), so that a run of a few changes reads those, not the whole table.
    if (ExchangedTableNames().contains(t.name.toLower())) {
        // Compares whole column lists in order, so an index over Wers alone does not stand in for
        // one over Wers and the key.
        auto declared = [&](const QStringList& columns) {
            for (const IndexDef& i : t.indexes)
                if (i.columns.join(',').compare(columns.join(','), Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        for (const QStringList& columns : {QStringList{"Wers", t.key}, QStringList{"AktR", t.key},
                                           QStringList{"AktS", t.key}})
            if (!declared(columns)) t.indexes << IndexDef{columns, false};
        // For Akt any index that starts with it will do, whatever follows; ChangeMarkIndexedBy
        // looks for one by the same rule.
        bool akt = false;
        for (const IndexDef& i : t.indexes)
            if (!i.columns.isEmpty() && i.columns.first().compare("Akt", Qt::CaseInsensitive) == 0) akt = true;
        if (!akt) t.indexes << IndexDef{{"Akt"}, false};
    }
    // Sizes are settled last so that the key and the row state columns added above are covered
    // too. A text without a size gets 50, and a link column is then raised to KeyColumnSize if it
    // is narrower.
    for (ColumnDef& c : t.columns) {
        if (c.type == ColType::Text && c.size <= 0) c.size = 50;
        if (c.type == ColType::Text && IsLinkColumn(c.name) && c.size < KeyColumnSize)
            c.size = KeyColumnSize;
    }
    return t;
}

// Index names in existing databases are made from this hash, so its constants, the lower-casing
// and the UTF-8 form must stay as they are; a change would make IndexName look for names no
// database has.
quint32 Fnv1a(const QString& s) {
    quint32 h = 2166136261u;
    for (const char ch : s.toLower().toUtf8()) {
        h ^= quint8(ch);
        h *= 16777619u;
    }
    return h;
}

// Writes the hash modulo 36^4 in base 36, the lowest digit last and zeros in front: a remainder of
// 37 gives "0011". The result has four characters, which the length limits in MaxFirmPrefixLength
// count on.
QString Code4(const QString& s) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    quint32 v = Fnv1a(s) % (36u * 36u * 36u * 36u);
    QString out(4, QChar('0'));
    for (int i = 3; i >= 0; --i) {
        out[i] = QChar(digits[v % 36]);
        v /= 36;
    }
    return out;
}

// The columns' types for the bounds checks of core, found by table and column name in any letter
// case. Every value of every row written is checked, so the lookup makes no string: the names are
// hashed and compared folded as they are (they are ASCII identifiers).
char32_t FoldedAscii(QChar c) {
    const char16_t u = c.unicode();
    return u >= 'A' && u <= 'Z' ? char32_t(u + ('a' - 'A')) : char32_t(u);
}

// The dot between the names keeps pairs such as "ab", "c" and "a", "bc" from feeding the hash the
// same letters. This hash lives only in memory, unlike the one behind the index names.
quint64 FoldedHash(QStringView table, QStringView column) {
    quint64 h = 1469598103934665603ull;
    const auto add = [&h](char32_t c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (const QChar c : table) add(FoldedAscii(c));
    add(U'.');
    for (const QChar c : column) add(FoldedAscii(c));
    return h;
}

// Equal hashes don't prove equal names, so each candidate is confirmed here. Only A to Z are
// folded; other characters must match exactly.
bool SameFolded(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldedAscii(a[i]) != FoldedAscii(b[i])) return false;
    return true;
}

struct TypedColumn {
    QString table, column;
    TColumnType type;
};

// The lookup table is built at the first call and only read afterwards. Tables are found under
// their schema name, without a firm prefix, and a column the schema doesn't know gives nullopt.
std::optional<TColumnType> SchemaColumnType(const QString& table, const QString& column) {
    struct Types {
        std::vector<TypedColumn> columns;
        QMultiHash<quint64, int> byHash;
    };
    static const Types types = [] {
        Types t;
        for (const TableDef& table : SchemaTables())
            for (const ColumnDef& c : table.columns) {
                TColumnType ct;
                switch (c.type) {
                    case ColType::Text: ct.kind = TColumnKind::Text; break;
                    case ColType::Memo: ct.kind = TColumnKind::Memo; break;
                    case ColType::Int: ct.kind = TColumnKind::Int; break;
                    case ColType::Float: ct.kind = TColumnKind::Float; break;
                }
                ct.size = c.size;
                // The hash keeps positions, not pointers, because the vector moves its elements as
                // it grows.
                t.byHash.insert(FoldedHash(table.name, c.name), int(t.columns.size()));
                t.columns.push_back({table.name, c.name, ct});
            }
        return t;
    }();
    const quint64 h = FoldedHash(table, column);
    // Entries with the same hash stand together in a QMultiHash, so the walk ends at the first
    // different key.
    for (auto it = types.byHash.constFind(h); it != types.byHash.cend() && it.key() == h; ++it) {
        const TypedColumn& c = types.columns[size_t(*it)];
        if (SameFolded(c.table, table) && SameFolded(c.column, column)) return c.type;
    }
    return std::nullopt;
}

// Every program that links the schema checks the values of its saves against it.
const bool kColumnTypesInstalled = [] {
    // Runs while the program starts and passes over only the function; the schema itself is first
    // needed when a lookup is made.
    SetColumnTypeLookup(&SchemaColumnType);
    return true;
}();

}  // namespace

// Besides the flag, it looks up one known column, so that a true answer shows the lookup really
// reaches the schema.
bool SchemaColumnTypesInstalled() { return kColumnTypesInstalled && ColumnTypeOf("towary", "Nazw"); }

const ColumnDef* TableDef::Column(const QString& column) const {
    for (const ColumnDef& c : columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const ColumnDef& TableDef::KeyColumn() const {
    const ColumnDef* c = Column(key);
    // Tables from SchemaTables meet this, since Normalised puts the key in; a TableDef made
    // elsewhere must list its key column before this is called.
    Q_ASSERT(c);
    return *c;
}

const QList<ColumnDef>& RowStateColumns() {
    static const QList<ColumnDef> cols = {
        {"ID", ColType::Text, KeyColumnSize},
        {"Akt", ColType::Text, 1},
        {"Anul", ColType::Text, 1},
        {"Wers", ColType::Int, 0},
        {"UZ", ColType::Text, 50},
        {"AktS", ColType::Text, 1},
        {"AktR", ColType::Text, 1},
        {"AktK", ColType::Text, 1},
    };
    return cols;
}

const QList<TableDef>& SchemaTables() {
    // Built at the first call, so code that runs before main may use it whatever the order in
    // which files are initialised.
    static const QList<TableDef> tables = [] {
        QList<TableDef> out;
        for (const TableDef& t : DeclaredTables()) out << Normalised(t);
        return out;
    }();
    return tables;
}

const TableDef* FindTable(const QString& name) {
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        const auto& tables = SchemaTables();
        for (int i = 0; i < tables.size(); ++i) h.insert(tables[i].name.toLower(), i);
        return h;
    }();
    const auto it = byName.constFind(name.toLower());
    return it == byName.cend() ? nullptr : &SchemaTables()[*it];
}

QList<const TableDef*> FirmTables() {
    QList<const TableDef*> out;
    for (const TableDef& t : SchemaTables())
        if (t.scope == TableScope::Firm) out << &t;
    return out;
}

QList<const TableDef*> SharedTables() {
    QList<const TableDef*> out;
    for (const TableDef& t : SchemaTables())
        if (t.scope == TableScope::Shared) out << &t;
    return out;
}

QString PhysicalTableName(const TableDef& table, const QString& prefix) {
    // With the prefix "F1" a firm table named dok is "f1dok"; a shared table keeps its name and
    // ignores the prefix.
    return table.scope == TableScope::Shared ? table.name : prefix.toLower() + table.name;
}

QString SearchFormColumn(const QString& entry) {
    // The whole entry must be UPPER around one plain column name: "upper(Nazw)" gives "Nazw",
    // while "Nr" and "UPPER(Nazw) DESC" give an empty string, which callers read as not being a
    // search form.
    static const QRegularExpression re("^UPPER\\(([A-Za-z][A-Za-z0-9_]*)\\)$",
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(entry.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

namespace {
const QRegularExpression& DescendingEntry() {
    static const QRegularExpression re("^([A-Za-z][A-Za-z0-9_]*)\\s+DESC$",
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
}  // namespace

bool IndexEntryDescending(const QString& entry) {
    return DescendingEntry().match(entry.trimmed()).hasMatch();
}

QString IndexEntryColumn(const QString& entry) {
    // "UPPER(Nazw)" gives Nazw, "Nr DESC" gives Nr, and an entry of neither form comes back
    // trimmed but otherwise whole.
    const QString searched = SearchFormColumn(entry);
    if (!searched.isEmpty()) return searched;
    const auto m = DescendingEntry().match(entry.trimmed());
    return m.hasMatch() ? m.captured(1) : entry.trimmed();
}

QString IndexName(const TableDef& table, const IndexDef& index, const QString& prefix) {
    // The columns are hashed with their order, direction and search form, so an index whose
    // definition changes gets a new name and the old one can't be mistaken for it. After the
    // prefix come "_" and eight characters.
    const QString head = table.scope == TableScope::Shared ? QString("s") : prefix.toLower();
    return head + "_" + Code4(table.name) + Code4(index.columns.join(','));
}

bool IndexIsLive(const QString& table, const QString& name, int tag) {
    const SqlDialect d = DialectOfTag(tag);
    if (d != SqlDialect::SQLite && d != SqlDialect::MySql) return false;
    // The answers for the connection as it stands: an upgrade or another database starts anew.
    static quint64 generation = 0;
    static QHash<QString, bool> live;
    // Negative answers are kept as well, so an index created while the generation stays the same
    // is not noticed until it changes.
    const quint64 now = ConnectionGeneration(tag);
    if (now != generation) {
        generation = now;
        live.clear();
    }
    const QString key = QString::number(tag) + ":" + Tab(table).toLower() + ":" + name.toLower();
    auto it = live.find(key);
    if (it == live.end()) {
        // SQLite's index names are unique in the whole database, so the name is enough; MySQL's
        // are unique only within a table, so the table is matched too.
        const QVariant n =
            d == SqlDialect::SQLite
                ? QueryValue("SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND LOWER(name) = ?",
                             {QString("index"), name.toLower()}, tag)
                : QueryValue("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                             "TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = ? AND "
                             "LOWER(INDEX_NAME) = ?",
                             {Tab(table).toLower(), name.toLower()}, tag);
        // A query that failed says nothing about the index, so the answer is false for now but is
        // not kept, and the next call asks again.
        if (!n.isValid()) return false;
        it = live.insert(key, n.toInt() > 0);
    }
    return *it;
}

QString LiveIndexName(const QString& table, const QStringList& columns, int tag) {
    if (DialectOfTag(tag) != SqlDialect::SQLite) return {};
    const TableDef* def = FindTable(table);
    if (!def) return {};
    const IndexDef* declared = nullptr;
    // The columns must be given as declared, in the same order and form; otherwise the name would
    // be empty even if the database had a fitting index.
    for (const IndexDef& i : def->indexes)
        if (i.columns.join(',').compare(columns.join(','), Qt::CaseInsensitive) == 0) declared = &i;
    if (!declared) return {};
    const QString name = IndexName(*def, *declared, SessionFirmPrefix);
    return IndexIsLive(table, name, tag) ? name : QString();
}

QString ChangeMarkIndexedBy(const QString& table, int tag) {
    const TableDef* def = FindTable(table);
    if (!def) return {};
    for (const IndexDef& i : def->indexes)
        if (!i.columns.isEmpty() && i.columns.first().compare("Akt", Qt::CaseInsensitive) == 0)
            return IndexedBy(table, i.columns, tag);
    return {};
}

QString IndexedBy(const QString& table, const QStringList& columns, int tag) {
    const QString name = LiveIndexName(table, columns, tag);
    // SQLite refuses a statement whose INDEXED BY names an index it doesn't have, so the clause is
    // given only for a live one. The leading space lets it follow the table name directly.
    return name.isEmpty() ? QString() : " INDEXED BY " + name;
}

TDistinctValues DistinctValues(const QString& table, const QString& column,
                               const QStringList& indexColumns, const QString& where,
                               const QVariantList& params, int tag) {
    // With a live index it steps from value to value instead of reading every row: for A, A, B it
    // takes MIN, A, then the smallest above A, B, then NULL, which ends the recursion and is
    // filtered out at the end. The condition stands in the SQL twice there, so its parameters are
    // passed twice. Both forms leave out empty and null values, and the brackets keep an OR in the
    // condition from undoing that.
    const QString t = Tab(table);
    if (LiveIndexName(table, indexColumns, tag).isEmpty())
        return {"SELECT DISTINCT " + column + " FROM " + t + " WHERE " + column + " <> '' AND (" +
                    where + ") ORDER BY " + column,
                params};
    // Inside the step's subquery the column and the condition are the table's (the walk's own
    // column is v).
    return {"WITH RECURSIVE w(v) AS (SELECT MIN(" + column + ") FROM " + t + " WHERE " + column +
                " > '' AND (" + where + ") UNION ALL SELECT (SELECT MIN(" + column + ") FROM " + t +
                " WHERE " + column + " > w.v AND (" + where + ")) FROM w WHERE w.v IS NOT NULL) "
                "SELECT v AS " + column + " FROM w WHERE v IS NOT NULL",
            params + params};
}

int MaxFirmPrefixLength() {
    static const int n = [] {
        int longest = 0;
        for (const TableDef* t : FirmTables()) longest = std::max(longest, int(t->name.size()));
        const int indexSuffix = 9;  // "_" + 4 + 4
        // The prefix must leave room for the longest firm table name and for the index suffix.
        // With a limit of 31 and a longest name of 14 that would be min(20, 17, 22) = 17.
        return std::min({20, MaxIdentifierLength - longest, MaxIdentifierLength - indexSuffix});
    }();
    return n;
}

QString FirmPrefixProblem(const QString& alias) {
    // The checks see the trimmed, lower-case form, so "ABC" passes as "abc". Names built from the
    // prefix go into SQL without quotes, hence plain letters, digits and underscores with a letter
    // first; an empty result means the symbol is acceptable.
    const QString p = alias.trimmed().toLower();
    static const QRegularExpression re("^[a-z][a-z0-9_]*$");
    if (p.isEmpty()) return "Nie podano symbolu firmy";
    if (!re.match(p).hasMatch())
        return "Symbol firmy \"" + alias +
               "\" może zawierać tylko litery bez polskich znaków, cyfry i znak _ i musi "
               "zaczynać się od litery";
    if (p.size() > MaxFirmPrefixLength())
        return "Symbol firmy \"" + alias + "\" jest za długi (najwyżej " +
               QString::number(MaxFirmPrefixLength()) + " znaków)";
    return {};
}

}  // namespace trovela
