// The declarative list itself: complete row state, names that every engine takes, the look-ups
// that must have an index, rows within the engines' limits, and the refusal of unusable prefixes.
#include <gtest/gtest.h>

#include <QSet>

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "database/SchemaColumnTypes.h"

namespace trovela {
namespace {

// Walks the table definitions returned by SchemaTables() and checks them without opening a
// database; even the DDL is only compared as text. General rules are run over the whole list, so a
// new table or column is covered as soon as it is declared. Facts that cannot be derived, such as
// which look-ups need an index or which columns hold long identifiers, are pinned in case tables
// inside the tests and have to be extended by hand. Names are mostly compared without regard to
// case, as the engines treat unquoted names.
std::string S(const QString& s) { return s.toStdString(); }

TEST(SchemaList, EveryTableHasItsKeyFirstAndTheRowStateColumns) {
    // Lower-cased names go into the set, so two tables whose names differ only in case count as
    // duplicates. The column set below works the same way within one table.
    QSet<QString> names;
    for (const TableDef& t : SchemaTables()) {
        EXPECT_FALSE(names.contains(t.name.toLower())) << S(t.name);
        names << t.name.toLower();
        ASSERT_FALSE(t.columns.isEmpty()) << S(t.name);
        EXPECT_EQ(t.columns.first().name.toLower(), t.key.toLower()) << S(t.name);
        QSet<QString> cols;
        for (const ColumnDef& c : t.columns) {
            EXPECT_TRUE(IsSafeIdentifier(c.name, MaxIdentifierLength)) << S(t.name + "." + c.name);
            EXPECT_FALSE(cols.contains(c.name.toLower())) << S(t.name + "." + c.name);
            cols << c.name.toLower();
            if (c.type == ColType::Text) {
                EXPECT_GT(c.size, 0) << S(t.name + "." + c.name);
            }
        }
        for (const ColumnDef& rs : RowStateColumns()) {
            const ColumnDef* c = t.Column(rs.name);
            ASSERT_TRUE(c) << S(t.name + "." + rs.name);
            // A row-state column that is itself the table's key only has to exist; its type is not
            // compared, so a table may use a key of another type.
            if (rs.name.compare(t.key, Qt::CaseInsensitive) != 0) {
                EXPECT_EQ(c->type, rs.type) << S(t.name + "." + rs.name);
            }
        }
    }
    for (const char* shared : {"firmy", "kursy"}) {
        ASSERT_TRUE(FindTable(shared));
        EXPECT_EQ(FindTable(shared)->scope, TableScope::Shared);
    }
    // Pins the number of shared tables, so declaring a third one fails here until it is added to
    // this test.
    EXPECT_EQ(SharedTables().size(), 2);
    // Tables some screens name without a prefix are per firm like the rest.
    for (const char* t : {"przetProd", "PracSpec", "towar", "Fakt", "Faktspec", "kontrah"}) {
        ASSERT_TRUE(FindTable(t)) << t;
        EXPECT_EQ(FindTable(t)->scope, TableScope::Firm) << t;
    }
}

// The bounds checks of core know every column of the list by its type and size, in any case.
TEST(SchemaList, EveryColumnsTypeServesTheBoundsChecks) {
    // Nothing in this test installs the types, so they must already be registered with core when
    // it starts.
    ASSERT_TRUE(SchemaColumnTypesInstalled());
    for (const TableDef& t : SchemaTables())
        for (const ColumnDef& c : t.columns) {
            const std::optional<TColumnType> ct = ColumnTypeOf(t.name.toUpper(), c.name.toLower());
            ASSERT_TRUE(ct.has_value()) << S(t.name + "." + c.name);
            // Whatever is not Text, Memo or Int is expected to be Float, so a new ColType would
            // need a branch of its own here.
            const TColumnKind kind = c.type == ColType::Text   ? TColumnKind::Text
                                     : c.type == ColType::Memo ? TColumnKind::Memo
                                     : c.type == ColType::Int  ? TColumnKind::Int
                                                               : TColumnKind::Float;
            EXPECT_EQ(ct->kind, kind) << S(t.name + "." + c.name);
            if (c.type == ColType::Text) {
                EXPECT_EQ(ct->size, c.size) << S(t.name + "." + c.name);
            }
        }
    EXPECT_FALSE(ColumnTypeOf("towary", "NieMa").has_value());
    EXPECT_FALSE(ColumnTypeOf("niema", "ID").has_value());
    // A name found only whole, in its own table: a prefix, a longer name, the dot moved across
    // the names, another table's column.
    EXPECT_TRUE(ColumnTypeOf("ToWaRy", "nAzW").has_value());
    // "towaryN" with "azw" joins to the same letters as "towary" with "Nazw", so a look-up that
    // merely glued the two names together would wrongly find a column. Empty names must find
    // nothing either.
    for (const auto& [table, column] : std::initializer_list<std::pair<const char*, const char*>>{
             {"towary", "Naz"}, {"towary", "Nazwx"}, {"towaryx", "Nazw"}, {"towaryN", "azw"},
             {"towary.N", "azw"}, {"towary", ""}, {"", "Nazw"}, {"klienci", "JM"}})
        EXPECT_FALSE(ColumnTypeOf(table, column).has_value()) << table << "." << column;
    EXPECT_EQ(ColumnTypeOf("spec", "il")->kind, TColumnKind::Float);
}

TEST(SchemaList, KeyAndLinkColumnsHoldLongIdentifiers) {
    for (const TableDef& t : SchemaTables()) {
        const ColumnDef& k = t.KeyColumn();
        // Numeric keys have no text length to compare and are passed over.
        if (k.type == ColType::Text) {
            EXPECT_GE(k.size, KeyColumnSize) << S(t.name);
        }
    }
    // These columns store identifiers of other rows, so they need at least the width of a text
    // key. SQLite does not enforce a declared VARCHAR length, so a column that is too short would
    // show up only on the other engines.
    for (const auto& [table, column] : QList<std::pair<QString, QString>>{{"spec", "IDf"},
                                                                          {"spec", "IDwz"},
                                                                          {"spec", "IDpar"},
                                                                          {"platny", "IDp"},
                                                                          {"platny", "IDd"},
                                                                          {"inwent", "DoID"},
                                                                          {"faktury", "RejPAR"},
                                                                          {"ewid", "IDzzs"},
                                                                          {"zrob", "ID1"},
                                                                          {"ewid", "IDe"}}) {
        const ColumnDef* c = FindTable(table)->Column(column);
        ASSERT_TRUE(c) << S(table + "." + column);
        EXPECT_EQ(c->type, ColType::Text);
        EXPECT_GE(c->size, KeyColumnSize) << S(table + "." + column);
    }
}

TEST(SchemaList, ColumnsTheScreensRelyOnHaveTheirTypes) {
    struct Case {
        const char* table;
        const char* column;
        ColType type;
    };
    // Nr is Int in each table listed with it, so numbers sort as 9, 10; as text, 10 would come
    // before 9.
    const Case cases[] = {
        {"firmy", "WersBaza", ColType::Int}, {"firmy", "Hasl", ColType::Text},
        {"defs", "Nazw4", ColType::Memo},    {"defs", "F1", ColType::Float},
        {"faktury", "Nr", ColType::Int},     {"faktury", "Wart", ColType::Float},
        {"faktury", "Notk", ColType::Memo},  {"dok", "Nr", ColType::Int},
        {"zakupy", "Nr", ColType::Int},      {"platn", "Nr", ColType::Int},
        {"rapkb", "Nr", ColType::Int},       {"spec", "il", ColType::Float},
        {"spec", "Poz", ColType::Int},       {"towary", "STAN", ColType::Float},
        {"towary", "Nazw", ColType::Text},   {"kursy", "Ks", ColType::Float},
        {"logfirmy", "ID", ColType::Int},    {"cenniki", "Opis", ColType::Memo},
        {"uzyt", "Ko", ColType::Text},       {"uzyt", "Ul", ColType::Text},
        {"towary", "NRy", ColType::Text},    {"towary", "KK", ColType::Text},
        {"towary", "Nazw2", ColType::Text},  {"klienci", "OW", ColType::Text},
        {"dok", "kraj", ColType::Text},      {"ewid", "IDw", ColType::Text},
        {"dok", "Bank", ColType::Text},      {"dok", "BankN", ColType::Text},
        {"kom", "DatO", ColType::Text},      {"zrob", "DataP", ColType::Text},
    };
    for (const Case& c : cases) {
        const TableDef* t = FindTable(c.table);
        ASSERT_TRUE(t) << c.table;
        const ColumnDef* col = t->Column(c.column);
        ASSERT_TRUE(col) << c.table << "." << c.column;
        // The casts make a failure print the two types as plain numbers.
        EXPECT_EQ(int(col->type), int(c.type)) << c.table << "." << c.column;
    }
    EXPECT_GE(FindTable("towary")->Column("sn")->size, 250);
    EXPECT_GE(FindTable("uzyt")->Column("Hasl")->size, 100);  // a salted password hash
}

TEST(SchemaList, RepeatedLookUpsHaveIndexes) {
    struct Case {
        const char* table;
        QStringList columns;
        bool unique;
    };
    // The order of the columns counts: an index serves a look-up only through its leading columns.
    // The flag says whether the index must also forbid duplicates.
    const QList<Case> cases = {
        {"firmy", {"Alias"}, true},
        {"towary", {"Kod", "Mag"}, true},
        {"kursy", {"SW", "Data"}, false},
        {"faktury", {"Rej", "Rok", "Mc", "Nr"}, false},
        {"dok", {"Rej", "Rok", "Mc", "Nr"}, false},
        {"zakupy", {"Rej", "Rok", "Mc", "Nr"}, false},
        {"spec", {"IDf"}, false},
        {"spec", {"IDwz"}, false},
        {"spec", {"IDpz"}, false},
        {"spec", {"IDpar"}, false},
        {"faktury", {"Akt", "UZ"}, false},
        {"faktury", {"Alias"}, false},
        {"faktury", {"IDk"}, false},
        {"ewid", {"Ro", "IDzzs"}, false},
        {"ewid", {"IDo"}, false},
        {"platn", {"Rej", "Rok", "Nr"}, false},
        {"platn", {"KB", "Data"}, false},
        {"platn", {"RapK"}, false},
        {"platny", {"IDp"}, false},
        {"platny", {"IDd"}, false},
        {"inwent", {"DoID", "Ark", "Poz"}, false},
    };
    for (const Case& c : cases) {
        const TableDef* t = FindTable(c.table);
        ASSERT_TRUE(t) << c.table;
        // An index over the columns, or (not for a unique one) one that leads with them.
        const IndexDef* found = nullptr;
        for (const IndexDef& i : t->indexes) {
            // Takes as many leading entries as the look-up has columns. For platn's Rej, Rok, Nr,
            // an index on Rej, Rok, Mc, Nr yields Rej, Rok, Mc and does not match. An index with
            // fewer columns yields its whole list, which cannot match either. An entry with a
            // direction, such as "Rej DESC", differs from the bare name.
            const QStringList lead = i.columns.mid(0, int(c.columns.size()));
            // A unique look-up needs exactly its own columns, because uniqueness over Kod, Mag and
            // a third column would still let the same Kod and Mag repeat. Among several matches
            // the shortest index wins, so an exact one is judged before a longer one that merely
            // starts the same way.
            if (lead.join(',').compare(c.columns.join(','), Qt::CaseInsensitive) == 0 &&
                (!c.unique || i.columns.size() == c.columns.size()) && (!found || i.columns.size() < found->columns.size()))
                found = &i;
        }
        ASSERT_TRUE(found) << c.table << "(" << S(c.columns.join(',')) << ")";
        // Checked in both directions: a wrongly unique index on spec's IDf, for example, would
        // allow a document only one line.
        EXPECT_EQ(found->unique, c.unique) << c.table;
    }
}

TEST(SchemaList, IndexesNameExistingTextOrNumberColumns) {
    for (const TableDef& t : SchemaTables())
        for (const IndexDef& i : t.indexes)
            for (const QString& entry : i.columns) {
                // An entry may carry a direction, as in "Dwy DESC", so the bare column name is
                // taken out before the look-up.
                const QString c = IndexEntryColumn(entry);
                const ColumnDef* col = t.Column(c);
                ASSERT_TRUE(col) << S(t.name + "(" + c + ")");
                // Memo columns become LONGTEXT, BLOB or NVARCHAR(MAX). Firebird and SQL Server
                // cannot use these as index keys, and MySQL needs a prefix length for them.
                EXPECT_NE(col->type, ColType::Memo) << S(t.name + "(" + c + ")");
            }
}

TEST(SchemaList, NamesFitFirebirdForTheLongestPrefixAndIndexNamesAreUnique) {
    const QString longest(MaxFirmPrefixLength(), QChar('p'));
    EXPECT_EQ(MaxFirmPrefixLength(), 20);
    // Kept across all three prefixes on purpose: SQLite and Firebird want index names unique in
    // the whole database, so the indexes of two firms must not collide any more than those of two
    // tables.
    QSet<QString> indexNames;
    for (const QString& prefix : {longest, QString("firma"), QString("p")}) {
        for (const TableDef& t : SchemaTables()) {
            // Shared tables do not belong to a firm, so they are visited once, with the last
            // prefix; repeating them would report their index names as duplicates.
            if (t.scope == TableScope::Shared && prefix != "p") continue;
            EXPECT_LE(PhysicalTableName(t, prefix).size(), MaxIdentifierLength) << S(t.name);
            for (const IndexDef& i : t.indexes) {
                const QString n = IndexName(t, i, prefix);
                EXPECT_LE(n.size(), MaxIdentifierLength) << S(n);
                EXPECT_TRUE(IsSafeIdentifier(n, MaxIdentifierLength)) << S(n);
                EXPECT_FALSE(indexNames.contains(n.toLower())) << S(n);
                indexNames << n.toLower();
            }
        }
    }
}

TEST(SchemaList, WorstCaseRowsFitMySqlAndFirebird) {
    for (const TableDef& t : SchemaTables()) {
        // Both engines refuse a table by its declared widths, whatever its rows hold. In utf8mb4 a
        // character may take four bytes, so a VARCHAR(80) can count for 320 bytes plus its length.
        EXPECT_LE(RowBytes(t, SqlDialect::MySql), MySqlRowLimit) << S(t.name);
        EXPECT_LE(RowBytes(t, SqlDialect::Firebird), FirebirdRowLimit) << S(t.name);
    }
}

// Screens write their SQL without quoting names, so a name reserved by an engine fails there.
// The list keeps such names only where the data has always used them; this is the whole set.
TEST(SchemaList, ReservedWordCollisionsAreOnlyTheKnownOnes) {
    // Entries are written in lower case as table.column, the form in which they are looked up
    // below. Table names have no exceptions.
    const QSet<QString> known = {"przetprod.real", "osoby.keys", "klienci.keys"};
    QStringList found;
    for (const TableDef& t : SchemaTables()) {
        EXPECT_TRUE(EnginesReserving(t.name).isEmpty()) << S(t.name);
        for (const ColumnDef& c : t.columns) {
            const QStringList engines = EnginesReserving(c.name);
            if (engines.isEmpty()) continue;
            const QString what = (t.name + "." + c.name).toLower();
            if (!known.contains(what)) found << what + " (" + engines.join(", ") + ")";
        }
    }
    // Collisions are gathered first, so that one failure lists them all with the engines
    // concerned.
    EXPECT_TRUE(found.isEmpty()) << S(found.join("; "));
}

TEST(SchemaList, FirmPrefixesAreCheckedBeforeAnySql) {
    struct Case {
        QString alias;
        bool ok;
    };
    // The prefix becomes part of unquoted table names, so letters outside ASCII, spaces, dots,
    // quotes and a leading digit are refused. The lengths 20 and 21 stand on either side of the
    // limit.
    const QList<Case> cases = {
        {"firma", true},
        {"Firma2", true},  // used in lower case
        {"ab_12", true},
        {QString(20, QChar('a')), true},
        {QString(21, QChar('a')), false},
        {"", false},
        {"2firma", false},
        {"zła", false},
        {"ab cd", false},
        {"x'; DROP TABLE firmy; --", false},
        {"a.b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FirmPrefixProblem(c.alias).isEmpty(), c.ok) << S(c.alias);
    // The message has to name the limit, so that the user learns how long a prefix may be.
    EXPECT_TRUE(FirmPrefixProblem(QString(21, QChar('a'))).contains("20"));
}

TEST(SchemaList, DdlUsesEachDialectsTypes) {
    // This table has a Memo column, Opis, so its DDL also shows how each engine stores long text.
    const TableDef* t = FindTable("cenniki");
    ASSERT_TRUE(t);
    struct Case {
        SqlDialect d;
        QStringList expected;
    };
    const QList<Case> cases = {
        {SqlDialect::SQLite, {"VARCHAR(80) NOT NULL PRIMARY KEY", " TEXT", " INTEGER", " DOUBLE"}},
        {SqlDialect::MySql, {"LONGTEXT", " INT", " DOUBLE", "utf8mb4", "InnoDB"}},
        {SqlDialect::Firebird, {"BLOB SUB_TYPE TEXT", " INTEGER", "DOUBLE PRECISION"}},
        {SqlDialect::MsSql,
         {"NVARCHAR(80) NOT NULL PRIMARY KEY", "NVARCHAR(MAX)", " INT", " FLOAT"}},
    };
    for (const Case& c : cases) {
        const QString sql = CreateTableSql(*t, "firma", c.d);
        // Prefix and table name are joined without a separator: firma and cenniki give
        // firmacenniki.
        EXPECT_TRUE(sql.startsWith("CREATE TABLE firmacenniki (")) << S(sql);
        for (const QString& e : c.expected)
            EXPECT_TRUE(sql.contains(e)) << S(e) << " in " << S(sql);
        // The default matters because a NULL would drop out of conditions such as Anul <> 'T'. The
        // second spelling is for SQL Server, whose text columns are NVARCHAR.
        EXPECT_TRUE(sql.contains("Anul VARCHAR(1) DEFAULT 'N'", Qt::CaseInsensitive) ||
                    sql.contains("Anul NVARCHAR(1) DEFAULT 'N'", Qt::CaseInsensitive))
            << S(sql);
    }
    // Index directions: each column's own on SQLite and MySQL, one for the whole index on
    // Firebird, which makes none that mixes them.
    const TableDef* zakupy = FindTable("zakupy");
    struct IndexCase {
        SqlDialect d;
        QStringList columns;
        QString expected;  // "" when the engine makes no such index
    };
    // The third case mixes directions, so Firebird gets no index from it. The fourth is descending
    // throughout and becomes one descending index; the fifth is ascending throughout and keeps its
    // plain column list.
    const QList<IndexCase> indexCases = {
        {SqlDialect::SQLite, {"Dwy DESC", "Rej", "Nr DESC"}, "(Dwy DESC, Rej, Nr DESC)"},
        {SqlDialect::MySql, {"Dwy DESC", "Rej", "Nr DESC"}, "(Dwy DESC, Rej, Nr DESC)"},
        {SqlDialect::Firebird, {"Dwy DESC", "Rej", "Nr DESC"}, ""},
        {SqlDialect::Firebird, {"Dwy DESC", "Nr DESC"}, "CREATE DESCENDING INDEX"},
        {SqlDialect::Firebird, {"Dwy", "Nr"}, "(Dwy, Nr)"},
    };
    for (const IndexCase& c : indexCases) {
        const IndexDef index{c.columns};
        const QString sql = CreateIndexSql(*zakupy, index, "firma", c.d);
        // IndexServedByAnother has to be true exactly where no index is expected, so that a
        // skipped index is a deliberate choice of the schema code.
        EXPECT_EQ(IndexServedByAnother(*zakupy, index, c.d), c.expected.isEmpty()) << S(sql);
        // The check is skipped for an empty expectation, since every string contains the empty
        // one.
        if (!c.expected.isEmpty()) EXPECT_TRUE(sql.contains(c.expected)) << S(sql);
        // Firebird states the direction once, before INDEX, so the column list must be bare: "Dwy
        // DESC", "Nr DESC" ends as (Dwy, Nr).
        if (c.expected == "CREATE DESCENDING INDEX") EXPECT_TRUE(sql.endsWith("(Dwy, Nr)")) << S(sql);
    }
    // With the last argument true, the MySQL CREATE TABLE text carries the index definitions
    // itself, with each column's direction kept.
    EXPECT_TRUE(CreateTableSql(*FindTable("faktury"), "firma", SqlDialect::MySql, true)
                    .contains("(DWy DESC, Rej, Nr DESC, ID, "));

    // A reserved name is quoted only where it is reserved.
    ColumnDef real{"real", ColType::Float, 0};
    EXPECT_EQ(DdlName(real.name, SqlDialect::SQLite), "real");
    // Firebird folds unquoted names to upper case and compares quoted ones exactly, so the quoted
    // form has to be in upper case.
    EXPECT_EQ(DdlName(real.name, SqlDialect::Firebird), "\"REAL\"");
    EXPECT_EQ(DdlName(real.name, SqlDialect::MySql), "`real`");
}

}  // namespace
}  // namespace trovela
