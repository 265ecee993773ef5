// "Contains" searches through the trigram index on SQLite and the search columns on the servers:
// the same rows in the same order as the plain UPPER(column) LIKE, on every engine, for Polish
// letters, typed wildcards and the index's own syntax characters, texts too short for trigrams
// and the empty text; the index kept current by inserts, updates and deletes, and made again when
// its triggers are gone.
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <tuple>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/StatementLog.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"

namespace trovela {
namespace {

using test::EngineTest;

std::string S(const QString& s) { return s.toStdString(); }

class SearchIndexTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"towary", "klienci"});
    }
    void AddGoods(const QString& id, const QString& name, const QVariant& opis = {}) {
        ASSERT_EQ(InsertRow("towary", {{"ID", id},
                                       {"Kod", id},
                                       {"Nazw", name},
                                       {"Opis", opis},
                                       {"TU", "T"},
                                       {"Anul", "N"}}),
                  1)
            << S(LastExecError);
    }
    // The IDs of the goods matching the condition, in the order of name and ID.
    QStringList Found(const QString& condition, const QVariantList& params) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds,
                              "SELECT ID FROM " + Tab("towary") + " WHERE " + condition +
                                  " ORDER BY Nazw, ID",
                              params))
            << S(condition) << ": " << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    }
    QStringList Contains(const QStringList& columns, const QString& text) {
        QVariantList p;
        const QString c = ContainsCI("towary", columns, text, p);
        return Found(c, p);
    }
    // The plain search the index stands in for.
    QStringList Like(const QStringList& columns, const QString& text) {
        QStringList parts;
        QVariantList p;
        for (const QString& c : columns) {
            parts << LikeCI(c);
            p << LikePattern(text);
        }
        return Found("(" + parts.join(" OR ") + ")", p);
    }
};

TEST_P(SearchIndexTest, FindsWhatTheLikeFindsInItsOrder) {
    const struct {
        const char* id;
        const char* name;
        const char* opis;
    } rows[] = {
        {"G01", "Żółć zielona", nullptr},     {"G02", "ŻÓŁĆ 12 kg", "opis"},
        {"G03", "żółćmix", nullptr},          {"G04", "Zolc bez ogonków", nullptr},
        {"G05", "100% bawełna", nullptr},     {"G06", "100 bawełna", nullptr},
        {"G07", "klej_a4", nullptr},          {"G08", "klejXa4", nullptr},
        {"G09", "kabel \"XLR\" 3m", nullptr}, {"G10", "kabel XLR 3m", "*NEAR(a b)* OR :{x}"},
        {"G11", "Ab", nullptr},               {"G12", "", "ołówek ŻÓŁĆ"},
        {"G13", "aaaa żółć", nullptr},        {"G14", "Śruba M8 ąę", nullptr},
        // every trigram of "abcdef" but not the text, and the text
        {"G15", "abc def bcd cde", nullptr},  {"G16", "xabcdefx", nullptr},
    };
    for (const auto& r : rows)
        AddGoods(r.id, QString::fromUtf8(r.name),
                 r.opis ? QVariant(QString::fromUtf8(r.opis)) : QVariant());
    if (HasFatalFailure()) return;
    SchemaReport report;
    ASSERT_TRUE(CompleteSearchIndexes("firma", 0, report)) << S(report.failures.join("\n"));

    const struct {
        QStringList columns;
        const char* text;
        QStringList expected;
    } cases[] = {
        {{"Nazw"}, "żółć", {"G13", "G02", "G01", "G03"}},
        {{"Nazw"}, "ŻÓŁĆ 12", {"G02"}},
        {{"Nazw"}, "zolc", {"G04"}},
        {{"Nazw"}, "0% b", {"G05"}},         // "%" is literal
        {{"Nazw"}, "j_a", {"G07"}},          // so is "_"
        {{"Nazw"}, "\"XLR\"", {"G09"}},      // quotes of the index's phrases
        {{"Nazw"}, "XLR\" 3", {"G09"}},
        {{"Opis"}, "NEAR(a b)", {"G10"}},    // the index's operators
        {{"Opis"}, "* OR :{", {"G10"}},
        {{"Nazw"}, "ab", {"G11", "G15", "G09", "G10", "G16"}},  // shorter than a trigram
        {{"Nazw"}, "ół", {"G13", "G02", "G01", "G03"}},
        {{"Nazw"}, "ą", {"G14"}},
        {{"Nazw"}, "aaa", {"G13"}},
        {{"Nazw", "Opis"}, "żółć", {"G12", "G13", "G02", "G01", "G03"}},
        {{"Nazw"}, "brak takiego", {}},
        {{"Nazw"}, "abcdef", {"G16"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Contains(c.columns, text), c.expected) << c.text;
        EXPECT_EQ(Contains(c.columns, text), Like(c.columns, text)) << c.text;
    }
    // The empty text keeps every row with a text in the column, null ones out.
    EXPECT_EQ(Contains({"Opis"}, ""), (QStringList{"G12", "G10", "G02"}));
    EXPECT_EQ(Contains({"Nazw"}, "").size(), 16);

    // Texts of three characters and more are sought through the index.
    QVariantList p;
    const char* narrowing = engine() == test::Engine::SQLite    ? "rowid IN (SELECT"
                            : engine() == test::Engine::MySql ? "RID"
                                                                : "ID IN (";
    EXPECT_TRUE(ContainsCI("towary", "Nazw", "żółć", p).contains(narrowing));
    p.clear();
    EXPECT_FALSE(ContainsCI("towary", "Nazw", "ół", p).contains(narrowing));
    // A text whose trigram no row holds gives no row without a row of the list read: on MySQL a
    // false condition, on Firebird one false by the key's index.
    p.clear();
    const QString none = ContainsCI("towary", "Nazw", "brak takiego", p);
    if (engine() == test::Engine::MySql) EXPECT_EQ(S(none), "1 = 0");
    if (engine() == test::Engine::Firebird) EXPECT_EQ(S(none), "(ID IS NULL AND 1 = 0)");

    // A text that thousands of rows hold is read in the list's order, with the same rows.
    {
        Transaction tx;
        for (int i = 0; i < 3100; ++i)
            AddGoods(QString("W%1").arg(i, 4, 10, QChar('0')), QString("Wspólna nazwa %1").arg(i));
        ASSERT_TRUE(tx.Commit());
    }
    p.clear();
    EXPECT_FALSE(ContainsCI("towary", "Nazw", "wspólna", p).contains(narrowing));
    p.clear();
    EXPECT_TRUE(ContainsCI("towary", "Nazw", "wspólna nazwa 30", p).contains(narrowing));
    EXPECT_EQ(Contains({"Nazw"}, "wspólna").size(), 3100);
    EXPECT_EQ(Contains({"Nazw"}, "wspólna nazwa 30"), Like({"Nazw"}, "wspólna nazwa 30"));
    EXPECT_EQ(Contains({"Nazw"}, "wspólna nazwa 30").size(), 111);
}

// Names as a catalogue has them, every one holding the same words and a number of its own drawn
// from five hundred: a text of the number is held by a few cards spread over the whole table. The
// plain LIKE's rows in its order for a common text, a rare and spread one, texts no card holds,
// one letter, Polish letters and typed wildcards, before and after another station's writes (a
// card added, one renamed out of the text and one into it, one deleted). On SQLite a text of more
// than three trigrams is sought by its rarest ones, not by the trigrams every card holds.
TEST_P(SearchIndexTest, ATextFewCardsHoldSpreadOverTheTableFindsThePlainLikesRows) {
    SchemaReport report;
    ASSERT_TRUE(CompleteSearchIndexes("firma", 0, report)) << S(report.failures.join("\n"));
    {
        Transaction tx;
        for (int i = 0; i < 1200; ++i)
            AddGoods(QString("T%1").arg(i, 4, 10, QChar('0')),
                     QString::fromUtf8("Towar %1 żółć %2").arg(i).arg(i * 389 % 500));
        AddGoods("X1", QString::fromUtf8("100% wełna_ŻÓŁĆ 123"));
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    if (HasFatalFailure()) return;
    // ("nowy" is held by no card before the writes, and by the card added after them)
    const char* const texts[] = {"żółć",     "ŻÓŁĆ 123", "żółć 12",    "ółć 1", "żółć 1234", "brak",
                                 "ż",        "Ć",        "%",          "0% w",  "a_ż",       "_",
                                 "towar 11", "ar 7 ż",   "żółć 123 x", "nowy"};
    const auto compare = [&](const char* when) {
        for (const char* t : texts) {
            SCOPED_TRACE(std::string(when) + ": " + t);
            const QString text = QString::fromUtf8(t);
            EXPECT_EQ(S(Contains({"Nazw"}, text).join(",")), S(Like({"Nazw"}, text).join(",")));
        }
    };
    compare("before");
    EXPECT_EQ(Contains({"Nazw"}, QString::fromUtf8("żółć 123")), (QStringList{"X1", "T0107", "T1107", "T0607"}));
    if (engine() != test::Engine::SQLite) {
        // A text every card holds is read by the LIKE alone, its trigrams not counted (on Firebird
        // no further than a hundred and one rows each: the engine would take the IDs of every
        // card, some hundred microseconds each); a rare one through the trigrams.
        const bool firebird = engine() == test::Engine::Firebird;
        RecordStatementRuns(true);
        QVariantList p;
        const QString common = ContainsCI("towary", "Nazw", QString::fromUtf8("żółć"), p);
        const QList<TRecordedStatement> runs = RecordedStatementRuns();
        RecordStatementRuns(false);
        EXPECT_EQ(S(common), firebird ? S(LikeCI("Nazw")) : "Nazw LIKE ? ESCAPE '!'");
        for (const TRecordedStatement& r : runs)
            if (r.sql.contains(SearchIndexTable("towary", "firma")))
                EXPECT_TRUE(firebird && r.sql.count("FIRST ") == r.sql.count("FIRST 101 ")) << S(r.sql);
        p.clear();
        EXPECT_TRUE(ContainsCI("towary", "Nazw", QString::fromUtf8("żółć 123"), p).contains(firebird ? "ID IN (" : "RID"));
        if (firebird) {
            // A text whose rarest trigram more than a hundred cards hold and fewer than a thousand
            // (" 11": some hundred and forty) is sought by its IDs, no trigram counted beyond a
            // thousand and one rows.
            RecordStatementRuns(true);
            p.clear();
            const QString rarer = ContainsCI("towary", "Nazw", "towar 11", p);
            const QList<TRecordedStatement> counts = RecordedStatementRuns();
            RecordStatementRuns(false);
            EXPECT_TRUE(rarer.contains("ID IN (")) << S(rarer);
            qsizetype counting = 0;
            for (const TRecordedStatement& r : counts)
                if (r.sql.contains("ORDER BY TG, RID")) {
                    ++counting;
                    EXPECT_FALSE(r.sql.contains("FIRST 3001 ")) << S(r.sql);
                }
            EXPECT_GT(counting, 0);
        }
    }

    // Another station's writes, then the same searches.
    QString error;
    ASSERT_TRUE(dm_->OpenSecond(db_->Settings(), &error)) << S(error);
    const int station = 2;
    ASSERT_EQ(ExecSql("INSERT INTO " + Tab("towary") + " (ID, Kod, Nazw, TU, Anul) VALUES (?, ?, ?, ?, ?)",
                      {"N1", "N1", QString::fromUtf8("Nowy żółć 123"), "T", "N"}, station),
              1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Nazw = ? WHERE ID = ?",
                      {QString::fromUtf8("Towar 607 żółć 99"), "T0607"}, station),
              1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Nazw = ? WHERE ID = ?",
                      {QString::fromUtf8("Towar 8 ŻÓŁĆ 1234"), "T0008"}, station),
              1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("towary") + " WHERE ID = ?", {"T1107"}, station), 1) << S(LastExecError);
    dm_->CloseSecond();
    compare("after");
    EXPECT_EQ(Contains({"Nazw"}, QString::fromUtf8("żółć 123")), (QStringList{"X1", "N1", "T0107", "T0008"}));

    if (engine() != test::Engine::SQLite) return;
    // The queries of the index that read its rows (of the columns named), from the statements run.
    RecordStatementRuns(true);
    QVariantList p;
    ContainsCI("towary", "Nazw", QString::fromUtf8("żółć 123"), p);
    const QList<TRecordedStatement> runs = RecordedStatementRuns();
    RecordStatementRuns(false);
    QStringList queries;
    for (const TRecordedStatement& r : runs)
        if (!r.params.isEmpty() && r.params.first().toString().startsWith("{Nazw}")) queries << r.params.first().toString();
    ASSERT_FALSE(queries.isEmpty());
    for (const QString& q : queries) EXPECT_FALSE(q.contains(QString::fromUtf8("ŻÓŁ"))) << S(q);
    // The list's statements read the rows the index found by their rowids, without asking the
    // index again.
    p.clear();
    EXPECT_FALSE(ContainsCI("towary", "Nazw", QString::fromUtf8("żółć 123"), p).contains("MATCH"));
}

TEST_P(SearchIndexTest, WritesKeepTheIndexCurrent) {
    SchemaReport report;
    ASSERT_TRUE(CompleteSearchIndexes("firma", 0, report)) << S(report.failures.join("\n"));
    AddGoods("G1", "Młotek stolarski");
    AddGoods("G2", "Piła płatnica");
    if (HasFatalFailure()) return;
    EXPECT_EQ(Contains({"Nazw"}, "stolar"), QStringList{"G1"});
    ASSERT_EQ(UpdateRowById("towary", {{"Nazw", "Młotek murarski"}}, "G1"), 1);
    EXPECT_EQ(Contains({"Nazw"}, "stolar"), QStringList{});
    EXPECT_EQ(Contains({"Nazw"}, "MURAR"), QStringList{"G1"});
    // A write of other columns leaves the search as it was.
    ASSERT_EQ(UpdateRowById("towary", {{"STAN", 5.0}}, "G1"), 1);
    EXPECT_EQ(Contains({"Nazw"}, "murar"), QStringList{"G1"});
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("towary") + " WHERE ID = ?", {"G2"}), 1);
    EXPECT_EQ(Contains({"Nazw"}, "płat"), QStringList{});
    AddGoods("G3", "Piła płatnica");
    EXPECT_EQ(Contains({"Nazw"}, "płat"), QStringList{"G3"});

    // Rows written while the triggers were gone are found once the index is made again.
    {
        QSqlQuery q(DbOfTag(0));
        ASSERT_TRUE(q.exec("DROP TRIGGER " + SearchIndexTable("towary", "firma") + "_i"))
            << S(q.lastError().text());
    }
    AddGoods("G4", "Wiertarka udarowa");
    SchemaReport again;
    ASSERT_TRUE(CompleteSearchIndexes("firma", 0, again)) << S(again.failures.join("\n"));
    EXPECT_EQ(again.createdIndexes, QStringList{SearchIndexTable("towary", "firma")});
    EXPECT_EQ(Contains({"Nazw"}, "udar"), QStringList{"G4"});
    AddGoods("G5", "Wkrętarka udarowa");
    EXPECT_EQ(Contains({"Nazw"}, "udar"), (QStringList{"G4", "G5"}));
}

// Whether the trigram table is there is read once, not at every key of a search box; completing
// the indexes reads it anew.
TEST_P(SearchIndexTest, SearchesAskForTheIndexOnce) {
    SchemaReport report;
    ASSERT_TRUE(CompleteSearchIndexes("firma", 0, report)) << S(report.failures.join("\n"));
    AddGoods("G1", "Młotek stolarski");
    AddGoods("G2", "Piła płatnica");
    if (HasFatalFailure()) return;
    const auto catalogueReads = [&](const auto& search) {
        RecordStatementRuns(true);
        search();
        const QList<TRecordedStatement> runs = RecordedStatementRuns();
        RecordStatementRuns(false);
        int n = 0;
        for (const TRecordedStatement& r : runs)
            if (r.sql.contains("sqlite_master", Qt::CaseInsensitive) ||
                r.sql.contains("information_schema", Qt::CaseInsensitive) ||
                r.sql.contains("RDB$RELATIONS", Qt::CaseInsensitive))
                ++n;
        return n;
    };
    EXPECT_EQ(Contains({"Nazw"}, "stolar"), QStringList{"G1"});
    EXPECT_EQ(catalogueReads([&] {
                  EXPECT_EQ(Contains({"Nazw"}, "stolar"), QStringList{"G1"});
                  EXPECT_EQ(Contains({"Nazw"}, "PŁAT"), QStringList{"G2"});
                  EXPECT_EQ(Contains({"Nazw"}, "młotek s"), QStringList{"G1"});
              }),
              0);
    SchemaReport again;
    ASSERT_TRUE(CompleteSearchIndexes("firma", 0, again)) << S(again.failures.join("\n"));
    EXPECT_EQ(Contains({"Nazw"}, "płat"), QStringList{"G2"});
}

// The firm's tables made by the set-up carry the indexes; completing a firm whose index is gone
// makes it again from the rows.
TEST_P(SearchIndexTest, FirmSetUpMakesTheIndexes) {
    const bool indexed = true;
    ASSERT_TRUE(CreateFirmTables("nowa")) << S(LastExecError);
    QVariantList p;
    EXPECT_EQ(ContainsCI("towary", "Nazw", "xyz", p) != LikeCI("Nazw"), indexed);
    AddGoods("G1", "Klucz płaski");
    AddGoods("G2", "Wkręt", QString("opis ").repeated(300) + "znacznik");  // a long memo
    // a memo longer than the part of it the servers' trigram tables take
    AddGoods("G3", "Wkręt", QString("opis ").repeated(420) + "ukryty");
    if (indexed) {
        QSqlQuery q(DbOfTag(0));
        const QString index = SearchIndexTable("towary", "firma");
        for (const char* t : {"_i", "_d", "_u"})
            ASSERT_TRUE(q.exec("DROP TRIGGER " + index + t)) << S(q.lastError().text());
        ASSERT_TRUE(q.exec("DROP TABLE " + index)) << S(q.lastError().text());
    }
    SchemaReport r;
    ASSERT_TRUE(CreateFirmTables("firma", 0, &r)) << S(r.failures.join("\n"));
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("\n"));
    EXPECT_EQ(r.createdIndexes.contains(SearchIndexTable("towary", "firma")), indexed);
    EXPECT_EQ(Contains({"Nazw"}, "płask"), QStringList{"G1"});
    EXPECT_EQ(Contains({"Opis"}, "znacznik"), QStringList{"G2"});
    EXPECT_EQ(Contains({"Opis"}, "ukryty"), QStringList{"G3"});
    AddGoods("G4", "Wkręt", QString("opis ").repeated(420) + "ukryty");
    EXPECT_EQ(Contains({"Opis"}, "ukryty"), (QStringList{"G3", "G4"}));
}

// A firm of the version before the documents and their lines were searched: the upgrade makes
// their indexes from the rows there are (the lines' on SQLite only), and the lines' index, which
// keeps no places, narrows even a text thousands of lines hold.
TEST_P(SearchIndexTest, UpgradeIndexesTheDocumentsAndTheirLines) {
    for (const char* name : {"faktury", "spec"})
        for (const QString& sql : CreateTableStatements(*FindTable(name), "firma", DM1->Dialect()))
            ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F1")},
                                    {"Nazw", QString("Hurtownia Żółw")},
                                    {"NrR", QString("FV/7/2026")},
                                    {"Anul", QString("N")}}),
              1)
        << S(LastExecError);
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("S1")},
                                 {"IDf", QString("F1")},
                                 {"Nazw", QString("Śrubokręt płaski")},
                                 {"Anul", QString("N")}}),
              1)
        << S(LastExecError);
    ASSERT_TRUE(CreateFirmyTable());
    ASSERT_EQ(ExecSql("INSERT INTO firmy (ID, NS, Alias, WersBaza) VALUES (?, ?, ?, ?)",
                      {"F.1", "Firma", "firma", CurrentSchemaVersion - 1}),
              1);
    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(CurrentSchemaVersion - 1, "firma", 0, &r))
        << S(r.failures.join("; "));
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    // The documents are indexed on every engine, their lines on SQLite, their distinct names on
    // MySQL.
    const bool sqlite = engine() == test::Engine::SQLite;
    const bool mysql = engine() == test::Engine::MySql;
    EXPECT_TRUE(r.createdIndexes.contains(SearchIndexTable("faktury", "firma")));
    EXPECT_EQ(r.createdIndexes.contains(SearchIndexTable("spec", "firma")), sqlite);
    EXPECT_EQ(r.createdIndexes.contains("firmaspec_nz"), mysql);

    // The rows found; an index that narrows them adds its values to the LIKE's one a column.
    enum Narrowing { Like, Index };
    const auto found = [&](const char* table, const QStringList& columns, const QString& text,
                           Narrowing narrowing) {
        QVariantList p;
        const QString c = ContainsCI(table, columns, text, p);
        EXPECT_EQ(p.size() > columns.size(), narrowing == Index) << table << " " << S(c);
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID FROM " + Tab(table) + " WHERE " + c + " ORDER BY ID", p))
            << S(c) << ": " << S(LastExecError);
        QStringList ids;
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
        return ids;
    };
    const Narrowing documents = Index, lines = sqlite || mysql ? Index : Like;
    EXPECT_EQ(found("faktury", {"Nazw", "NrR"}, "żółw", documents), QStringList{"F1"});
    EXPECT_EQ(found("faktury", {"Nazw", "NrR"}, "fv/7/", documents), QStringList{"F1"});
    EXPECT_EQ(found("spec", {"Nazw"}, "ŚRUBOKRĘT", lines), QStringList{"S1"});
    EXPECT_EQ(found("spec", {"Nazw"}, "kręt pła", lines), QStringList{"S1"});
    EXPECT_EQ(found("spec", {"Nazw"}, "kręt płaskx", lines), QStringList{});
    // Names written after the upgrade are found; a name no line holds any more finds nothing.
    ASSERT_EQ(UpdateRowById("spec", {{"Nazw", QString("Wiertło kręte")}}, "S1"), 1) << S(LastExecError);
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("S2")},
                                 {"IDf", QString("F1")},
                                 {"Nazw", QString("ŚRUBOKRĘT PŁASKI")},
                                 {"Anul", QString("N")}}),
              1)
        << S(LastExecError);
    EXPECT_EQ(found("spec", {"Nazw"}, "kręt pła", lines), QStringList{"S2"});
    EXPECT_EQ(found("spec", {"Nazw"}, "wiertło", lines), QStringList{"S1"});
    EXPECT_EQ(found("spec", {"Nazw"}, "śrubokręt", lines), QStringList{"S2"});

    if (!sqlite) return;
    {
        Transaction tx;
        for (int i = 0; i < 3100; ++i)
            ASSERT_EQ(InsertRow("spec", {{"ID", QString("W%1").arg(i, 4, 10, QChar('0'))},
                                         {"Nazw", QString("Wspólna nazwa %1").arg(i)},
                                         {"Anul", QString("N")}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    EXPECT_EQ(found("spec", {"Nazw"}, "wspólna", Index).size(), 3100);
    EXPECT_EQ(found("spec", {"Nazw"}, "wspólna nazwa 30", Index).size(), 111);
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchIndexTest, test::AllEngines(), test::EngineNamer());

// The documents and records of the kinds searched, each kind's index beside the others' rows.
class KindsIndexTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"dok", "ewid"});
    }
    void AddDocument(const QString& id, const QString& typ, const QString& nazw, const QString& mias,
                     const QString& anul = "N") {
        ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", typ}, {"Nazw", nazw}, {"Mias", mias},
                                    {"RejPRO", nazw}, {"Anul", anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The keys of the rows the index holds, sorted.
    QStringList Indexed(const QString& name, const QString& table, const QString& key) {
        const QString index = SearchIndexTable(name, "firma");
        const QString sql = engine() == test::Engine::SQLite
                                ? "SELECT " + key + " FROM " + Tab(table) + " WHERE rowid IN (SELECT rowid FROM " +
                                      index + ") ORDER BY " + key
                                : "SELECT DISTINCT RID FROM " + index + " ORDER BY RID";
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql)) << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Field(0).toString();
        return out;
    }
    // The keys of the rows of `where` whose columns hold the text, in the order: through the
    // index, and by the plain LIKE.
    QStringList Found(const QString& name, const QString& table, const QString& key, const QString& where,
                      const QStringList& columns, const QString& text, bool plain) {
        QVariantList p;
        QString condition;
        if (plain) {
            QStringList likes;
            for (const QString& c : columns) {
                likes << LikeCI(c);
                p << LikePattern(text);
            }
            condition = "(" + likes.join(" OR ") + ")";
        } else {
            condition = ContainsCI(name, columns, text, p);
        }
        return Keys(table, key, where, columns.first(), condition, p);
    }
    // The same through the condition of a list read in the column's order.
    QStringList FoundInOrder(const QString& name, const QString& table, const QString& key, const QString& where,
                             const QString& column, const QString& text) {
        QVariantList p;
        const QString condition = ContainsInOrderCI(name, column, text, p);
        return Keys(table, key, where, column, condition, p);
    }
    QStringList Keys(const QString& table, const QString& key, const QString& where, const QString& order,
                     const QString& condition, const QVariantList& p) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT " + key + " FROM " + Tab(table) + " WHERE " + where + " AND " +
                                      condition + " ORDER BY " + order + ", " + key,
                              p))
            << S(condition) << ": " << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Field(0).toString();
        return out;
    }
};

// The service orders' index holds their rows alone, kept by every write (a changed name, a
// deletion, a kind changed either way), and finds the plain LIKE's rows in its order: a prefix,
// the middle of a text, either case, Polish letters and not their Latin ones, a text shorter
// than a trigram, typed wildcards, no match; a cancelled order and another kind's document
// holding the text never.
TEST_P(KindsIndexTest, AKindsIndexHoldsItsRowsAloneAndFindsThePlainLikesRows) {
    AddDocument("Z1", "ZLEC", "Łukasz Żółw", "Gdańsk");
    AddDocument("Z2", "ZLEC", "Anna Kowalska", "Łódź");
    AddDocument("Z3", "ZLEC", "Zolw Lukasz", "Lodz");
    AddDocument("Z4", "ZLEC", "100% Serwis_AGD", "Kraków");
    AddDocument("Z5", "ZLEC", "Anna Kowalska-Nowak", "Łódź", "T");
    AddDocument("Z6", "ZLEC", "Jan Kowalski", "Kowalewo");
    AddDocument("Z7", "ZLEC", "Kowalczyk", "Opole");
    AddDocument("Z9", "ZLEC", "Kowalik", "Opole");
    AddDocument("W1", "WZ", "Anna Kowalska", "Łódź");
    AddDocument("W2", "WZ", "Kowalewski", "Opole");
    if (HasFatalFailure()) return;
    ASSERT_EQ(UpdateRowById("dok", {{"Nazw", QString("Jan Nowak")}}, "Z6"), 1) << S(LastExecError);
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ?", {"Z7"}), 1) << S(LastExecError);
    ASSERT_EQ(UpdateRowById("dok", {{"Typ", QString("WZ")}}, "Z9"), 1) << S(LastExecError);
    ASSERT_EQ(UpdateRowById("dok", {{"Typ", QString("ZLEC")}}, "W2"), 1) << S(LastExecError);
    ASSERT_EQ(UpdateRowById("dok", {{"Wart", 10.0}}, "Z1"), 1) << S(LastExecError);
    EXPECT_EQ(Indexed("dok_zl", "dok", "ID"), (QStringList{"W2", "Z1", "Z2", "Z3", "Z4", "Z5", "Z6"}));
    EXPECT_EQ(Indexed("dok_zt", "dok", "ID"), QStringList{});

    const QString orders = "Typ = 'ZLEC' AND Anul <> 'T'";
    const QStringList client{"Nazw", "Mias", "Ulic"};
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"Anna", {"Z2"}},
        {"kowal", {"Z2", "Z6", "W2"}},
        {"KOWALS", {"Z2"}},
        {"żółw", {"Z1"}},
        {"ŻÓŁW", {"Z1"}},
        {"zolw", {"Z3"}},
        {"łódź", {"Z2"}},
        {"lodz", {"Z3"}},
        {"Ko", {"Z2", "Z6", "W2"}},
        {"ł", {"Z2", "Z1"}},
        {"0% S", {"Z4"}},
        {"%", {"Z4"}},
        {"s_agd", {"Z4"}},
        {"sXagd", {}},
        {"nowak", {"Z6"}},
        {"kowalski", {}},
        {"kowalczyk", {}},
        {"kowalik", {}},
        {"brak", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const QStringList found = Found("dok_zl", "dok", "ID", orders, client, text, false);
        EXPECT_EQ(found, Found("dok_zl", "dok", "ID", orders, client, text, true));
        EXPECT_EQ(found, c.expected);
    }
    // A text of three characters and more narrows through the index.
    QVariantList p;
    ContainsCI("dok_zl", client, "kowal", p);
    EXPECT_GT(p.size(), client.size());

    // The deposits' index, keyed by the record's own key, beside the ledger's entries.
    const auto record = [](const QString& ide, const QString& ro, const QString& okaz) {
        ASSERT_EQ(InsertRow("ewid", {{"IDe", ide}, {"Ro", ro}, {"Okaz", okaz}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    record("D1", "dep", "Opony zimowe 17");
    record("D2", "dep", "Opony letnie");
    record("K1", "ks", "Opony zimowe 17");
    if (HasFatalFailure()) return;
    ASSERT_EQ(UpdateRows("ewid", {{"Okaz", QString("Felgi zimowe")}}, "IDe = 'D2'"), 1) << S(LastExecError);
    EXPECT_EQ(Indexed("ewid_dep", "ewid", "IDe"), (QStringList{"D1", "D2"}));
    for (const char* text : {"zimowe", "zimowe 17", "opony", "felgi", "letnie"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Found("ewid_dep", "ewid", "IDe", "Ro = 'dep'", {"Okaz"}, text, false),
                  Found("ewid_dep", "ewid", "IDe", "Ro = 'dep'", {"Okaz"}, text, true));
    }
    EXPECT_EQ(Found("ewid_dep", "ewid", "IDe", "Ro = 'dep'", {"Okaz"}, "zimowe", false),
              (QStringList{"D2", "D1"}));
}

// A list read in the searched column's order finds the plain LIKE's rows in its order when the
// rows before its first match are left out: before any order, through hundreds of values before
// the first match (more than are passed one by one), a text thousands of orders hold, texts too
// short for trigrams, the first match's value shared by many orders, Polish letters, no match, a
// null cargo; another kind's document and a cancelled order holding the text with a lesser value.
TEST_P(KindsIndexTest, AListInTheColumnsOrderFindsThePlainLikesRows) {
    const QString orders = "Typ = 'ZLT' AND Anul <> 'T'";
    EXPECT_EQ(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "st"), QStringList{});
    {
        Transaction tx;
        for (int n = 0; n < 450; ++n)
            AddDocument(QString("B%1").arg(n, 4, 10, QChar('0')), "ZLT", QString("Beczki %1").arg(n, 3, 10, QChar('0')),
                        "");
        for (int n = 0; n < 3010; ++n)
            AddDocument(QString("S%1").arg(n, 4, 10, QChar('0')), "ZLT", QString("Stal w kręgach %1").arg(n % 7), "");
        AddDocument("A1", "ZLT", "Aaa stal", "", "T");
        AddDocument("W1", "WZ", "Aa stal w kręgach", "");
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("N1")}, {"Typ", QString("ZLT")}, {"Anul", QString("N")}, {"Wers", 0}}), 1)
        << S(LastExecError);
    if (HasFatalFailure()) return;
    for (const char* text : {"stal", "kręgach", "KRĘGACH 1", "kregach", "st", "ł", "ę", "a", "e", "zzz", "%"}) {
        SCOPED_TRACE(text);
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(S(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", t).join(",")),
                  S(Found("dok_zt", "dok", "ID", orders, {"RejPRO"}, t, true).join(",")));
    }
    // the text thousands of orders hold is bounded in the order on SQLite, not narrowed by the
    // index; on the servers so is a text too short for a trigram
    {
        QVariantList p;
        const QString condition = ContainsInOrderCI(
            "dok_zt", "RejPRO", engine() == test::Engine::SQLite ? "kręgach" : "st", p);
        EXPECT_FALSE(condition.contains("rowid IN (SELECT")) << S(condition);
        EXPECT_FALSE(condition.contains("SELECT RID")) << S(condition);
        EXPECT_EQ(p.size(), 2);
    }

    // Another station's writes: an order of a lesser cargo holding the texts added, the first one
    // holding them renamed out of them, one deleted; then the same searches.
    QString error;
    ASSERT_TRUE(dm_->OpenSecond(db_->Settings(), &error)) << S(error);
    ASSERT_EQ(ExecSql("INSERT INTO " + Tab("dok") +
                          " (ID, Typ, RejPRO, Anul, Wers) VALUES (?, ?, ?, ?, ?)",
                      {"N2", "ZLT", QString::fromUtf8("Aab stal w kręgach"), "N", 0}, 2),
              1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET RejPRO = ? WHERE ID = ?",
                      {"Beczki 999", "S0000"}, 2),
              1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ?", {"S0007"}, 2), 1)
        << S(LastExecError);
    dm_->CloseSecond();
    for (const char* text : {"stal", "kręgach", "KRĘGACH 1", "aab", "ł", "a", "zzz", "999"}) {
        SCOPED_TRACE(std::string("after: ") + text);
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(S(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", t).join(",")),
                  S(Found("dok_zt", "dok", "ID", orders, {"RejPRO"}, t, true).join(",")));
    }
    EXPECT_EQ(
        FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", QString::fromUtf8("kręgach")).size(),
        3009);
}

// A text the index finds a few hundred or thousand orders of is read in the list's order from its
// first match where the orders holding it follow closely (more than the caption counts, or every
// one found, then up to the last of them), and by the index where they are spread among others or
// where the first match lies beyond four times more values than the index found rows: in each
// case the plain LIKE's rows in its order, cancelled orders holding the text and another kind's
// documents of lesser values holding it left out.
TEST_P(KindsIndexTest, ARareTextInTheColumnsOrderFindsThePlainLikesRows) {
    const QString orders = "Typ = 'ZLT' AND Anul <> 'T'";
    {
        Transaction tx;
        int n = 0;
        const auto add = [&](const QString& cargo, const char* typ = "ZLT", const char* anul = "N") {
            AddDocument(QString("T%1").arg(++n, 5, 10, QChar('0')), typ, cargo, "", anul);
        };
        for (int v = 0; v < 40; ++v)
            for (int r = 0; r < 10; ++r) add(QString("Beczki %1").arg(v, 2, 10, QChar('0')));
        for (int r = 0; r < 1100; ++r) add(QString("Stal gęsta %1").arg(r % 5));
        for (int r = 0; r < 150; ++r) add(QString("Taśma rzadka %1").arg(r % 2));
        for (int v = 0; v < 250; ++v) {
            add(QString("Wióry %1 luźne").arg(v, 3, 10, QChar('0')));
            for (int r = 0; r < 3; ++r) add(QString("Wióry %1 pełne").arg(v, 3, 10, QChar('0')));
        }
        for (int r = 0; r < 110; ++r) add("Żwir mokry");
        for (const char* text : {"Aa gęsta", "Aa rzadka", "Aa luźne", "Aa żwir mokry"}) add(QString::fromUtf8(text), "WZ");
        for (const char* text : {"Stal gęsta 3", "Taśma rzadka 0", "Wióry 000 luźne", "Żwir mokry"})
            add(QString::fromUtf8(text), "ZLT", "T");
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    if (HasFatalFailure()) return;
    const struct {
        const char* text;
        bool inOrder;  // SQLite: read in the list's order, not by the index
        bool byIds;    // Firebird: sought by the IDs of the rows found (a hundred at most)
    } cases[] = {
        {"gęsta", true, false}, {"GĘSTA 3", true, false}, {"rzadka", true, false},
        {"rzadka 1", false, false},  // few enough to be read by the index at once on SQLite
        {"luźne", false, false}, {"żwir", false, false}, {"mokry", false, false},
        {"beczki 3", false, true},  // a hundred
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(S(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", t).join(",")),
                  S(Found("dok_zt", "dok", "ID", orders, {"RejPRO"}, t, true).join(",")));
        if (engine() == test::Engine::SQLite) {
            QVariantList p;
            EXPECT_EQ(ContainsInOrderCI("dok_zt", "RejPRO", t, p).contains("rowid IN (SELECT"), !c.inOrder);
        }
        if (engine() == test::Engine::Firebird) {
            QVariantList p;
            EXPECT_EQ(ContainsInOrderCI("dok_zt", "RejPRO", t, p).contains("ID IN (?"), c.byIds);
        }
    }
}

// A text more orders hold than the caption counts, spread over the list's order (every third
// order): the plain LIKE's rows in its order, a cancelled order and another kind's document holding
// it left out, before and after another station's writes; on SQLite read by the rows the index
// found while it finds a few thousand, and in the order from the first match beyond.
TEST_P(KindsIndexTest, ATextManyOrdersHoldSpreadOverTheOrderFindsThePlainLikesRows) {
    const QString orders = "Typ = 'ZLT' AND Anul <> 'T'";
    int n = 0;
    const auto add = [&](int count) {
        Transaction tx;
        for (int v = 0; v < count; ++v, ++n)
            AddDocument(QString("T%1").arg(n, 5, 10, QChar('0')), "ZLT",
                        QString::fromUtf8(n % 3 ? "Paleta %1" : "Paleta %1 zielona").arg(n, 5, 10, QChar('0')), "");
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    };
    add(3600);  // 1,200 hold the text
    AddDocument("A1", "ZLT", "Aa zielona", "", "T");
    AddDocument("W1", "WZ", "Aa zielona", "");
    if (HasFatalFailure()) return;
    const auto compare = [&](const char* when, bool byIndex) {
        for (const char* text : {"zielona", "ZIELONA", "a 0001", "0 zielona", "zielona x"}) {
            SCOPED_TRACE(std::string(when) + ": " + text);
            const QString t = QString::fromUtf8(text);
            EXPECT_EQ(S(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", t).join(",")),
                      S(Found("dok_zt", "dok", "ID", orders, {"RejPRO"}, t, true).join(",")));
        }
        if (engine() == test::Engine::SQLite) {
            QVariantList p;
            EXPECT_EQ(ContainsInOrderCI("dok_zt", "RejPRO", "zielona", p).contains("rowid IN (SELECT"), byIndex) << when;
        }
        if (engine() == test::Engine::Firebird) {  // read in the order from the first match, not by IDs
            QVariantList p;
            const QString condition = ContainsInOrderCI("dok_zt", "RejPRO", "zielona", p);
            EXPECT_FALSE(condition.contains("ID IN (?")) << when;
            EXPECT_EQ(p.size(), 2) << when;
        }
    };
    compare("1,200 spread", true);
    EXPECT_EQ(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "zielona").size(), 1200);

    // Another station's writes: one renamed out of the text, one into it, one deleted.
    QString error;
    ASSERT_TRUE(dm_->OpenSecond(db_->Settings(), &error)) << S(error);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET RejPRO = ? WHERE ID = ?", {"Paleta czerwona", "T00003"}, 2), 1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET RejPRO = ? WHERE ID = ?", {"Paleta zielonawa", "T00004"}, 2), 1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ?", {"T00006"}, 2), 1) << S(LastExecError);
    dm_->CloseSecond();
    compare("after another station's writes", true);
    EXPECT_EQ(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "zielona").size(), 1199);

    if (engine() != test::Engine::SQLite) return;  // the servers read them alike
    // A text 1,500 orders hold one after another in the order: read in the order, the index asked
    // for no more of its rows than the caption counts.
    {
        Transaction tx;
        for (int v = 0; v < 1500; ++v) AddDocument(QString("G%1").arg(v, 5, 10, QChar('0')), "ZLT", "Gruz drobny", "");
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    RecordStatementRuns(true);
    EXPECT_EQ(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "gruz drobny").size(), 1500);
    const QList<TRecordedStatement> runs = RecordedStatementRuns();
    RecordStatementRuns(false);
    for (const TRecordedStatement& r : runs)
        if (r.sql.contains(" MATCH ? LIMIT ?")) EXPECT_LE(r.params.last().toLongLong(), 1002) << S(r.sql);
    add(6000);  // 3,199 hold it
    compare("3,199 spread", false);
    // A text of one trigram every order of the list holds from its first match on: read in the
    // order at once, the entries after the first match not read beforehand to tell how closely
    // its rows follow.
    RecordStatementRuns(true);
    const QStringList common = FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "ale");
    const QList<TRecordedStatement> read = RecordedStatementRuns();
    RecordStatementRuns(false);
    EXPECT_EQ(S(common.join(",")), S(Found("dok_zt", "dok", "ID", orders, {"RejPRO"}, "ale", true).join(",")));
    EXPECT_EQ(common.size(), 9599);
    for (const TRecordedStatement& r : read) EXPECT_FALSE(r.sql.contains("COUNT(*), MAX(x)")) << S(r.sql);
}

// A text more than a hundred orders hold whose first match lies beyond thousands of orders holding
// its trigrams but not the text (the first match reached in the first entries of a trigram, after a
// few hundred, and not within the entries read, then bounded after the last one read), a text no
// order holds whose trigrams a few orders hold, a rare one and a cancelled order and another kind's
// document holding the texts: the plain LIKE's rows in its order,
// before and after another station's writes (an order of a lesser value holding the text added,
// another kind's document holding it made an order, the first match deleted, one renamed into the
// text). On Firebird the condition is made without reading the orders themselves.
TEST_P(KindsIndexTest, AFirstMatchFarIntoTheColumnsOrderFindsThePlainLikesRows) {
    const QString orders = "Typ = 'ZLT' AND Anul <> 'T'";
    {
        Transaction tx;
        for (int n = 1; n <= 3500; ++n)
            AddDocument(QString("B%1").arg(n, 4, 10, QChar('0')), "ZLT",
                        QString("Bcd %1").arg(n, 4, 10, QChar('0')), "");
        for (int n = 1; n <= 300; ++n) {
            AddDocument(QString("K%1").arg(n, 4, 10, QChar('0')), "ZLT",
                        QString("Kab %1").arg(n, 4, 10, QChar('0')), "");
            AddDocument(QString("L%1").arg(n, 4, 10, QChar('0')), "ZLT",
                        QString("Abz %1").arg(n, 4, 10, QChar('0')), "");
        }
        for (int n = 1; n <= 60; ++n)
            AddDocument(QString("A%1").arg(n, 4, 10, QChar('0')), "ZLT",
                        QString("Abc %1").arg(n, 4, 10, QChar('0')), "");
        for (int n = 1; n <= 150; ++n) {
            AddDocument(QString("Z%1").arg(n, 4, 10, QChar('0')), "ZLT",
                        QString("Zabcd %1").arg(n, 4, 10, QChar('0')), "");
            AddDocument(QString("M%1").arg(n, 4, 10, QChar('0')), "ZLT",
                        QString("Kabz %1").arg(n, 4, 10, QChar('0')), "");
        }
        AddDocument("C1", "ZLT", "Zz abcd kabz", "", "T");  // cancelled
        AddDocument("W1", "WZ", "Aabcd kabz", "");          // another kind's, of a lesser value
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    if (HasFatalFailure()) return;
    const char* const texts[] = {"abcd",     "ABCD 01", "kabz",       "kabz 0", "Bcd 1",
                                 "bcd 3499", "abcdx",   "zabcd 9999", "ab"};
    const auto compare = [&](const char* when) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(when) + ": " + text);
            const QString t = QString::fromUtf8(text);
            EXPECT_EQ(S(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", t).join(",")),
                      S(Found("dok_zt", "dok", "ID", orders, {"RejPRO"}, t, true).join(",")));
        }
        if (engine() != test::Engine::Firebird) return;
        for (const char* text : {"abcd", "kabz", "Bcd 1", "bcd 3499", "abcdx", "zabcd 9999"}) {
            SCOPED_TRACE(std::string(when) + ", the statements of " + text);
            RecordStatementRuns(true);
            QVariantList p;
            ContainsInOrderCI("dok_zt", "RejPRO", QString::fromUtf8(text), p);
            const QList<TRecordedStatement> runs = RecordedStatementRuns();
            RecordStatementRuns(false);
            for (const TRecordedStatement& r : runs)
                EXPECT_FALSE(r.sql.contains(Tab("dok") + " ")) << S(r.sql);
        }
    };
    compare("before");
    EXPECT_EQ(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "abcd").size(), 150);

    QString error;
    ASSERT_TRUE(dm_->OpenSecond(db_->Settings(), &error)) << S(error);
    ASSERT_EQ(ExecSql("INSERT INTO " + Tab("dok") +
                          " (ID, Typ, RejPRO, Anul, Wers) VALUES (?, ?, ?, ?, ?)",
                      {"N1", "ZLT", "Bcd 0000 abcd kabz", "N", 0}, 2),
              1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET Typ = ? WHERE ID = ?", {"ZLT", "W1"}, 2), 1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ?", {"M0001"}, 2), 1)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET RejPRO = ? WHERE ID = ?",
                      {"Abc 0001 zabcd", "A0001"}, 2),
              1)
        << S(LastExecError);
    dm_->CloseSecond();
    compare("after another station's writes");
    EXPECT_EQ(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "abcd").mid(0, 3),
              (QStringList{"W1", "A0001", "N1"}));
    EXPECT_EQ(FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "kabz").size(), 151);

    // A deposit's other column holding the text with a lesser value than its item's.
    for (const auto& [ide, okaz, nr] : {std::tuple{"D1", "Opony zimowe", "Aa zimowe"},
                                        {"D2", "Zimowe opony", "KR 1"},
                                        {"D3", "Felgi", "Zimowe"}}) {
        ASSERT_EQ(InsertRow("ewid", {{"IDe", QString(ide)},
                                     {"Ro", QString("dep")},
                                     {"Okaz", QString(okaz)},
                                     {"Nr", QString(nr)},
                                     {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    EXPECT_EQ(FoundInOrder("ewid_dep", "ewid", "IDe", "Ro = 'dep'", "Okaz", "zimowe"),
              (QStringList{"D1", "D2"}));
    EXPECT_EQ(FoundInOrder("ewid_dep", "ewid", "IDe", "Ro = 'dep'", "Nr", "zimowe"),
              (QStringList{"D1", "D3"}));
}

// A transport orders' page read in the cargo's order for a text too short for a trigram whose first
// value lies thousands of orders into it: the plain LIKE's rows; on MariaDB the page reads the
// kinds' index from that value, not the entries of the kind before it.
TEST_P(KindsIndexTest, APageInTheColumnsOrderReadsFromTheFirstValueHoldingTheText) {
    {
        Transaction tx;
        for (int n = 1; n <= 3000; ++n)
            AddDocument(QString("B%1").arg(n, 4, 10, QChar('0')), "ZLT",
                        QString("Beczki %1").arg(n, 4, 10, QChar('0')), "");
        for (int n = 1; n <= 3000; ++n)
            AddDocument(QString("P%1").arg(n, 4, 10, QChar('0')), "ZLT",
                        QString("Palety %1").arg(n, 4, 10, QChar('0')), "");
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    if (engine() == test::Engine::MySql) ASSERT_EQ(ExecSql("ANALYZE TABLE " + Tab("dok")), 1) << S(LastExecError);
    const QString where = " WHERE Typ = 'ZLT' AND Anul <> 'T' AND ";
    QVariantList p;
    const QString condition = ContainsInOrderCI("dok_zt", "RejPRO", "al", p);
    const QString select =
        "SELECT * FROM " + SearchedTable("dok", where + condition) + where + condition + " ORDER BY RejPRO, ID";
    const auto read = [&](const QString& sql) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql, p)) << S(sql) << ": " << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    };
    EXPECT_EQ(S(read(select).join(",")),
              S(Found("dok_zt", "dok", "ID", "Typ = 'ZLT' AND Anul <> 'T'", {"RejPRO"}, "al", true).join(",")));
    if (engine() != test::Engine::MySql) return;
    // the index's entries the page read (those a condition pushed to the index tested, and the
    // ones read on)
    ASSERT_EQ(ExecSql("FLUSH STATUS"), 1) << S(LastExecError);
    EXPECT_EQ(read(select + " LIMIT 20").size(), 20);
    qint64 entries = 0;
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SHOW SESSION STATUS WHERE Variable_name IN ('Handler_icp_attempts', 'Handler_read_next')"));
    for (; !ds.Eof(); ds.Next()) entries += ds.Field(1).toLongLong();
    EXPECT_LT(entries, 200);
}

// A firm of the version before: the upgrade makes the kinds' indexes from the rows there are,
// of those kinds alone.
TEST_P(KindsIndexTest, TheUpgradeIndexesTheOrdersAndDepositsThereAre) {
    for (const char* name : {"dok_zl", "dok_zt", "ewid_dep"}) {
        QSqlQuery q(DbOfTag(0));
        const QString index = SearchIndexTable(name, "firma");
        for (const char* t : {"_i", "_d", "_u"}) ASSERT_TRUE(q.exec("DROP TRIGGER " + index + t)) << S(q.lastError().text());
        ASSERT_TRUE(q.exec("DROP TABLE " + index)) << S(q.lastError().text());
    }
    AddDocument("Z1", "ZLEC", "Pralka Żółta", "Gdańsk");
    AddDocument("T1", "ZLT", "Palety żółte", "Gdańsk");
    AddDocument("W1", "WZ", "Pralka Żółta", "Gdańsk");
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("D1")}, {"Ro", QString("dep")}, {"Okaz", QString("Opony")},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_TRUE(CreateFirmyTable());
    ASSERT_EQ(ExecSql("INSERT INTO firmy (ID, NS, Alias, WersBaza) VALUES (?, ?, ?, ?)", {"F.1", "Firma", "firma", 163}),
              1);
    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(163, "firma", 0, &r)) << S(r.failures.join("; "));
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    EXPECT_TRUE(r.dataSteps.contains(164));
    for (const char* name : {"dok_zl", "dok_zt", "ewid_dep"})
        EXPECT_TRUE(r.createdIndexes.contains(SearchIndexTable(name, "firma"))) << name;
    EXPECT_EQ(Indexed("dok_zl", "dok", "ID"), QStringList{"Z1"});
    EXPECT_EQ(Indexed("dok_zt", "dok", "ID"), QStringList{"T1"});
    EXPECT_EQ(Indexed("ewid_dep", "ewid", "IDe"), QStringList{"D1"});
    EXPECT_EQ(Found("dok_zt", "dok", "ID", "Typ = 'ZLT'", {"RejPRO"}, "ŻÓŁT", false), QStringList{"T1"});
    EXPECT_EQ(Found("ewid_dep", "ewid", "IDe", "Ro = 'dep'", {"Okaz"}, "pony", false), QStringList{"D1"});
}

// A Firebird firm of the version before the transport orders' and deposits' trigrams were kept in
// their searched columns' order too: the upgrade makes those from the rows there are, and the lists
// read in the column's order find the plain LIKE's rows by them without reading the rows before the
// first match, the rows written after the upgrade too.
TEST_P(KindsIndexTest, TheUpgradeKeepsTheTrigramsInTheColumnsOrder) {
    if (engine() != test::Engine::Firebird) GTEST_SKIP() << "kept on Firebird alone";
    for (const char* name : {"dok_zt", "ewid_dep"}) {
        QSqlQuery q(DbOfTag(0));
        const QString index = SearchIndexTable(name, "firma");
        for (const char* t : {"_i", "_d", "_u"})
            ASSERT_TRUE(q.exec("DROP TRIGGER " + index + t)) << S(q.lastError().text());
        ASSERT_TRUE(q.exec("DROP TABLE " + index.chopped(3) + "_so")) << S(q.lastError().text());
    }
    {
        Transaction tx;
        for (int n = 0; n < 300; ++n)
            AddDocument(QString("B%1").arg(n, 3, 10, QChar('0')), "ZLT",
                        QString("Beczki %1").arg(n, 3, 10, QChar('0')), "");
        for (int n = 0; n < 200; ++n)
            AddDocument(QString("P%1").arg(n, 3, 10, QChar('0')), "ZLT",
                        QString("Palety %1").arg(n, 3, 10, QChar('0')), "");
        for (int n = 0; n < 300; ++n)
            ASSERT_EQ(
                InsertRow(
                    "ewid",
                    {{"IDe", QString("D%1").arg(n, 3, 10, QChar('0'))},
                     {"Ro", QString("dep")},
                     {"Okaz", QString(n < 100 ? "Felgi %1" : "Opony %1").arg(n, 3, 10, QChar('0'))},
                     {"Anul", QString("N")},
                     {"Wers", 0}}),
                1)
                << S(LastExecError);
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    ASSERT_TRUE(CreateFirmyTable());
    ASSERT_EQ(ExecSql("INSERT INTO firmy (ID, NS, Alias, WersBaza) VALUES (?, ?, ?, ?)",
                      {"F.1", "Firma", "firma", 167}),
              1);
    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(167, "firma", 0, &r)) << S(r.failures.join("; "));
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    EXPECT_TRUE(r.dataSteps.contains(172));
    for (const char* name : {"dok_zt", "ewid_dep"})
        EXPECT_TRUE(r.createdIndexes.contains(SearchIndexTable(name, "firma"))) << name;
    AddDocument("A1", "ZLT", "Aa palety", "");
    const QString orders = "Typ = 'ZLT' AND Anul <> 'T'";
    RecordStatementRuns(true);
    const QStringList cargo = FoundInOrder("dok_zt", "dok", "ID", orders, "RejPRO", "palety");
    const QStringList items =
        FoundInOrder("ewid_dep", "ewid", "IDe", "Ro = 'dep'", "Okaz", "opony");
    const QList<TRecordedStatement> runs = RecordedStatementRuns();
    RecordStatementRuns(false);
    EXPECT_EQ(S(cargo.join(",")),
              S(Found("dok_zt", "dok", "ID", orders, {"RejPRO"}, "palety", true).join(",")));
    EXPECT_EQ(S(items.join(",")),
              S(Found("ewid_dep", "ewid", "IDe", "Ro = 'dep'", {"Okaz"}, "opony", true).join(",")));
    EXPECT_EQ(cargo.size(), 201);
    EXPECT_EQ(cargo.value(0), "A1");
    EXPECT_EQ(items.size(), 200);
    // the lists' own statements alone read the rows
    int lists = 0;
    for (const TRecordedStatement& run : runs)
        if (run.sql.contains(Tab("dok") + " ") || run.sql.contains(Tab("ewid") + " ")) {
            EXPECT_TRUE(run.sql.contains(" ORDER BY RejPRO, ID") ||
                        run.sql.contains(" ORDER BY Okaz, IDe"))
                << S(run.sql);
            ++lists;
        }
    EXPECT_EQ(lists, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, KindsIndexTest, test::AllEngines(), test::EngineNamer());


}  // namespace
}  // namespace trovela
