// The goods and services list on every engine: its filters and searches, the quick locate in a
// paged list, the delete with its journal and counters, the document lines of the current item,
// the spreadsheet export, and the new and changed items through the simplified card.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "core/GridExport.h"
#include "core/StatementLog.h"
#include "core/Spreadsheet.h"
#include "core/SqliteFunctions.h"
#include "core/Texts.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/tests/PlanReads.h"
#include "goods/GoodsListQuery.h"
#include "goods/GoodsRegisterQuery.h"
#include "goods/TFTowarNW.h"
#include "goods/TFtowarAddN.h"
#include "goods/TFtowarN.h"
#include "goods/tests/GoodsListFixture.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::Goods;
using test::S;
using test::TestUi;

class GoodsListTest : public test::GoodsFirmTest {
  protected:
    void AddSample() {
        AddGoods(
            {.id = "G1", .kod = "A1", .nazw = "Alfa", .gr = "G1", .kat = "ZZ-7", .pr = "Prod"});
        AddGoods({.id = "G2", .kod = "A2", .nazw = "Beta", .na = "T"});
        AddGoods({.id = "G3", .kod = "U1", .nazw = "Usługa serwis", .tu = "U"});
        AddGoods({.id = "G4", .kod = "K1", .nazw = "Koszt", .tu = "K"});
        AddGoods({.id = "G5", .kod = "M1", .nazw = "Komis", .tu = "M"});
        AddGoods({.id = "G6", .kod = "X1", .nazw = "Inny", .tu = "X"});
        AddGoods({.id = "G7", .kod = "D1", .nazw = "Usunięty", .anul = "T"});
    }
    // 2,600 cards longer than a few steps of the positions SQLite keeps: runs of one name across
    // a step, a run longer than a step, Polish letters; the first three in the group when given.
    void AddLongList(const QString& firstGroup = {}) {
        Transaction tx;
        for (int i = 0; i < 2600; ++i) {
            QString name;
            if (i < 1300) name = QString("Nazwa %1").arg(i / 5, 4, 10, QChar('0'));
            else if (i < 2500) name = "Wspólna";
            else name = QStringList{"Ćma", "Żółw", "ąbc", "Zebra", "Łódź"}[i % 5];
            AddGoods({.id = QString("R%1").arg(i, 4, 10, QChar('0')), .kod = QString("K%1").arg(i),
                      .nazw = name, .gr = i < 3 || firstGroup.isNull() ? firstGroup : QString("")});
        }
        ASSERT_TRUE(tx.Commit());
    }
    // 3,000 cards named in the order of their numbers.
    void AddNumberedList() {
        Transaction tx;
        for (int i = 0; i < 3000; ++i)
            AddGoods({.id = QString("P%1").arg(i, 4, 10, QChar('0')), .kod = QString("K%1").arg(i),
                      .nazw = QString("Nazwa %1").arg(i, 4, 10, QChar('0'))});
        ASSERT_TRUE(tx.Commit());
    }
    QStringList Codes(const GoodsListSql& q) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, q.Select(), q.params)) << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("Kod");
        return out;
    }
    // The list shown as the main window shows it (not modally).
    TFtowarN* ShowList(const QString& mode = {}) {
        auto* list = EnsureFtowarN<TFtowarN>();
        list->ListMode = mode;
        list->hide();
        list->show();
        return list;
    }
    void TearDown() override {
        if (auto* list = qobject_cast<TFtowarN*>(ExistingForm("TFtowarN"))) {
            list->hide();
            list->ListMode.clear();
            list->CBidx->setCurrentIndex(1);
            list->CBod->setChecked(true);
            list->TCtu->setCurrentIndex(0);
            list->CBgr->setCurrentIndex(0);
            list->PClow->setCurrentIndex(0);  // the documents' lines, as the window opens
        }
        GoodsFirmTest::TearDown();
    }
};

TEST_P(GoodsListTest, FiltersByTabGroupInactiveAndContainedText) {
    AddSample();
    struct Case {
        GoodsListFilter filter;
        QStringList codes;
    };
    const Case cases[] = {
        {{.searchMode = 1, .tab = 0}, {"A1", "A2", "M1", "K1", "U1"}},
        {{.searchMode = 0, .tab = 0}, {"A1", "A2", "K1", "M1", "U1"}},
        {{.searchMode = 1, .tab = 1}, {"A1"}},
        {{.searchMode = 1, .tab = 1, .showInactive = true}, {"A1", "A2"}},
        {{.searchMode = 1, .tab = 2}, {"U1"}},
        {{.searchMode = 1, .tab = 3}, {"K1"}},
        {{.searchMode = 1, .tab = 4}, {"M1"}},
        {{.searchMode = 1, .tab = 0, .group = "G1"}, {"A1"}},
        {{.searchMode = 1, .fromStart = false, .searchText = "et"}, {"A2"}},
        {{.searchMode = 0, .fromStart = false, .searchText = "1"}, {"A1", "K1", "M1", "U1"}},
        {{.searchMode = 2, .fromStart = false, .searchText = "zz-"}, {"A1"}},
        {{.searchMode = 4, .fromStart = false, .searchText = "PROD"}, {"A1"}},
        // Locating from the start of the field filters nothing.
        {{.searchMode = 1, .fromStart = true, .searchText = "Beta"},
         {"A1", "A2", "M1", "K1", "U1"}},
        // A text that "%" or "_" would widen stays literal.
        {{.searchMode = 1, .fromStart = false, .searchText = "%"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(BuildGoodsListSql(c.filter)), c.codes)
            << "mode " << c.filter.searchMode << " tab " << c.filter.tab << " text "
            << S(c.filter.searchText);
    // The producer mode keeps the order it finds.
    EXPECT_EQ(BuildGoodsListSql({.searchMode = 4}, "Kod").orderField, "Kod");
}

TEST_P(GoodsListTest, LocateReadsOnUpToAFarRowInOneFetch) {
    Transaction tx;
    for (int i = 1; i <= 60; ++i) {
        const QString n = QString("%1").arg(i, 3, 10, QChar('0'));
        AddGoods(
            {.id = "T" + n, .kod = "C" + n, .nazw = "Nazwa " + n, .kat = i == 55 ? "KAT55" : ""});
    }
    ASSERT_TRUE(tx.Commit());
    const GoodsListSql list = BuildGoodsListSql({.searchMode = 1, .tab = 1});
    struct Case {
        QString field, text;
        int row;
    };
    for (const Case& c : {Case{"Nazw", "nazwa 047", 46}, Case{"Kat", "kat5", 54},
                          Case{"Nazw", "Nazwa 002", 1}, Case{"Nazw", "Brak", -1}}) {
        TSqlRowModel model;
        model.PageSize = 5;
        ASSERT_TRUE(model.SetQuery(list.Select(), list.params)) << S(LastExecError);
        EXPECT_EQ(LocateInList(model, list, c.field, c.text), c.row) << S(c.text);
        // The first page, and at most one more read.
        EXPECT_LE(model.FetchCount(), 2) << S(c.text);
        if (c.row >= 0) {
            EXPECT_LT(model.rowCount(), c.row + 12);
        }
    }
    TSqlRowModel model;
    model.PageSize = 5;
    ASSERT_TRUE(model.SetQuery(list.Select(), list.params));
    EXPECT_EQ(LocateIdInList(model, list, "T050"), 49);
    EXPECT_EQ(model.Id(49), "T050");
    EXPECT_EQ(LocateIdInList(model, list, "nie ma"), -1);
}

// A far locate finds the first row in the list's order whose name begins with the typed text in
// upper case, the row the upper-case range itself finds first: names in every case, which sort
// apart (upper case before lower), Polish letters, letters whose upper case is another letter or
// two (ß, ſ, ı, the fi ligature), ties of one name, a cancelled and a nameless row, texts nothing
// begins with. On SQLite it is found by seeks on the list's order, not by reading the range.
TEST_P(GoodsListTest, FarLocateFindsTheFirstNameBeginningWithTheTextInAnyCase) {
    {
        Transaction tx;
        for (int i = 0; i < 40; ++i)
            AddGoods({.id = QString("A%1").arg(i, 2, 10, QChar('0')), .kod = QString("A%1").arg(i),
                      .nazw = QString("Alfa %1").arg(i, 2, 10, QChar('0'))});
        const QStringList names = {
            "TOWAR 9",  "Towar 0",   "Towar 1a",  "towar 4 małe", "Towar 4 duże", "Towar 4 duże",
            "TOWAR 4X", "ToWaR 41",  "Towar 5",   "Żółw",         "żółty",        "ŻÓŁTY",
            "Straße",   "STRASSE",   "strasse",   "ſtrom",        "ılık",         "ILIKE",
            "ﬁlm",      "Film",      "FILM2",     "Tzar",         "TA",           "tOWAR 4",
            "Bez nazwy", "ılıca",   "ﬁga",      "Weißer"};
        for (int i = 0; i < names.size(); ++i)
            AddGoods({.id = QString("N%1").arg(i, 2, 10, QChar('0')), .kod = QString("N%1").arg(i),
                      .nazw = names[i]});
        AddGoods({.id = "M00", .kod = "M00", .nazw = "Towar 4 anulowany", .anul = "T"});
        ASSERT_TRUE(tx.Commit());
    }
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Nazw = NULL WHERE ID = ?", {"N24"}), 1);
    const GoodsListSql list = BuildGoodsListSql({.searchMode = 1, .tab = 1});
    QStringList ids;
    {
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, list.Select(), list.params)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
    }
    // The engine's own first match of the upper-case range, in the list's order.
    const auto firstOfRange = [&](const QString& text) {
        QVariantList params = list.params;
        const QString starts = StartsWithCI("Nazw", text, params);
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT TOP 1 ID " + list.from + " AND " + starts +
                                      " ORDER BY Nazw, ID",
                              params))
            << S(LastExecError);
        return ds.Eof() ? QString() : ds.Str("ID");
    };
    const bool seeks = DM1->Dialect() == SqlDialect::SQLite;
    for (const QString text :
         {"towar 4", "TOWAR 4", "Towar 4 d", "towar 9", "towar 5", "t", "ta", "żół", "ŻÓŁT", "stras",
          "strass", "str", "stro", "ilik", "ilic", "fil", "film", "fig", "f", "weis", "weiss", "ß", "zzz",
          "Towar 4 x", "~"}) {
        const QString expected = firstOfRange(text);
        TSqlRowModel model;
        model.PageSize = 5;
        ASSERT_TRUE(model.SetQuery(list.Select(), list.params)) << S(LastExecError);
        RecordStatements(true);
        const int row = LocateInList(model, list, "Nazw", text);
        const QList<TRecordedStatement> run = RecordedStatements();
        RecordStatements(false);
        if (expected.isEmpty()) {
            EXPECT_EQ(row, -1) << S(text);
            continue;
        }
        ASSERT_GE(row, 0) << S(text);
        EXPECT_EQ(row, ids.indexOf(expected)) << S(text);
        EXPECT_EQ(S(model.Id(row)), S(expected)) << S(text);
        if (seeks) {
            for (const TRecordedStatement& st : run)
                EXPECT_FALSE(st.sql.contains("UPPER(")) << S(text) << ": " << S(st.sql);
        }
    }
}

// The rows shown above a located far row are read by a seek back from it, not counted off from
// the start; rows of an empty name among them (first in the order, which the seek leaves out) are
// still read right.
TEST_P(GoodsListTest, RowsAboveALocatedFarRowAreReadRightBySeekingBack) {
    AddNumberedGoods(60);
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Nazw = NULL WHERE ID IN (?, ?, ?, ?)",
                        {QString("T001"), QString("T002"), QString("T003"), QString("T004")}));
    const GoodsListSql list = BuildGoodsListSql({.searchMode = 1, .tab = 1});
    QStringList ids;
    {
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, list.Select(), list.params)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
    }
    ASSERT_EQ(ids.size(), 60);
    struct Case {
        QString text;
        int row, above;  // the located row, a row above it read afterwards
        int pageSize;
        bool seek;  // read by one seek back (not counted off from the start)
    };
    for (const Case& c : {Case{"Nazwa 047", 46, 43, 5, true}, Case{"Nazwa 047", 46, 42, 5, true},
                          Case{"Nazwa 005", 4, 3, 2, false}}) {
        TSqlRowModel model;
        model.PageSize = c.pageSize;
        ASSERT_TRUE(model.SetQuery(list.Select(), list.params)) << S(LastExecError);
        ASSERT_EQ(LocateInList(model, list, "Nazw", c.text), c.row) << S(c.text);
        RecordStatements(true);
        const QString id = model.Id(c.above);
        RecordStatements(false);
        QStringList read;
        for (const TRecordedStatement& r : RecordedStatements()) read << r.sql;
        EXPECT_EQ(S(id), S(ids[c.above])) << S(c.text) << " row " << c.above;
        for (int r = c.above; r <= c.row; ++r)
            EXPECT_EQ(S(model.Id(r)), S(ids[r])) << S(c.text) << " row " << r;
        if (c.seek) {
            ASSERT_EQ(read.size(), 1) << S(read.join("\n"));
            EXPECT_TRUE(read[0].contains(" DESC")) << S(read[0]);
        }
    }
    // A second far row inside the rows the first left unread: its page is sought as well.
    TSqlRowModel model;
    model.PageSize = 5;
    ASSERT_TRUE(model.SetQuery(list.Select(), list.params));
    ASSERT_EQ(LocateInList(model, list, "Nazw", "Nazwa 057"), 56);
    RecordStatements(true);
    ASSERT_EQ(LocateInList(model, list, "Nazw", "Nazwa 030"), 29);
    RecordStatements(false);
    for (const TRecordedStatement& r : RecordedStatements())
        EXPECT_FALSE(r.sql.contains("OFFSET") && !r.sql.contains("Nazw>=") && !r.sql.contains("Nazw<="))
            << "counted off: " << S(r.sql);
    for (int r = 27; r <= 33; ++r) EXPECT_EQ(S(model.Id(r)), S(ids[r])) << "row " << r;
}

// The rows before a far row, as a locate counts them, on a list longer than a few steps of the
// positions SQLite keeps: runs of one name across a step, a run longer than a step, null names,
// Polish letters; and again after a write before the row.
TEST_P(GoodsListTest, RowsBeforeAFarRowAreCountedExactlyAndStayExactAfterAWrite) {
    AddLongList();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Nazw = NULL WHERE ID IN (?, ?, ?)",
                        {QString("R0007"), QString("R1400"), QString("R2599")}));
    const GoodsListSql list = BuildGoodsListSql({.searchMode = 1, .tab = 1});
    const auto rows = [&] {
        QList<QPair<QVariant, QString>> out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, list.Select(), list.params)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) out << qMakePair(ds.Field("Nazw"), ds.Str("ID"));
        return out;
    };
    const auto expectExact = [&](const char* when) {
        const auto all = rows();
        ASSERT_EQ(all.size(), 2600 + (QString(when) == "after" ? 1 : 0));
        for (int i = 0; i < all.size(); ++i) {
            const bool runEdge = i > 0 && all[i].first != all[i - 1].first;
            if (i % 61 != 0 && !runEdge && i != all.size() - 1) continue;
            ASSERT_EQ(OrderedRowsBefore(list, all[i].first, all[i].second), i)
                << when << " row " << i << " " << S(all[i].first.toString()) << " " << S(all[i].second);
        }
    };
    expectExact("before");
    AddGoods({.id = "R9999", .kod = "K9999", .nazw = "Aaa"});
    expectExact("after");
}

// The positions of a far locate, once read, outlive this program's writes that leave the list as
// it was (a stock posting, a price, another table) and are read again after a write that moves
// its rows; the count stays exact either way.
TEST_P(GoodsListTest, FarRowPositionsOutliveWritesThatLeaveTheListAlone) {
    AddNumberedList();
    if (HasFatalFailure()) return;
    const GoodsListSql list = BuildGoodsListSql({.searchMode = 1, .tab = 1});
    const bool kept = DM1->Dialect() == SqlDialect::SQLite;
    EXPECT_EQ(PrepareOrderedPositions(list), kept);
    // Statements one count of the rows before the row runs, checked against the answer.
    const auto statements = [&](const QString& name, const QString& id, qint64 expected) {
        int n = 0;
        SetStatementHook([&](int) {
            ++n;
            return false;
        });
        const qint64 before = OrderedRowsBefore(list, name, id);
        SetStatementHook({});
        EXPECT_EQ(before, expected) << S(id);
        return n;
    };
    const int warm = statements("Nazwa 2900", "P2900", 2900);
    if (kept) {
        EXPECT_LE(warm, 4) << "counted from the nearest kept position";
    }
    ASSERT_EQ(UpdateRowById("towary", {{"STAN", 7.0}, {"RO", 3.0}}, "P0100"), 1);
    ASSERT_EQ(UpdateRowById("towary", {{"CN1", 12.5}}, "P0200"), 1);
    AddGroup("Grupa nowa");
    EXPECT_EQ(statements("Nazwa 2900", "P2900", 2900), warm) << "kept over writes beside the list";
    // A name changed before the row moves it: the positions are read again.
    ASSERT_EQ(UpdateRowById("towary", {{"Nazw", "Zzz"}}, "P0050"), 1);
    const int reread = statements("Nazwa 2900", "P2900", 2899);
    if (kept) {
        EXPECT_GT(reread, warm + 4);
    }
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Anul = 'T' WHERE ID = ?", {"P0060"}), 1);
    statements("Nazwa 2900", "P2900", 2898);
}

// Another workstation's commit is seen by the next locate: the rows before a far row are those of
// the list as it is now. A commit that changed nothing the list reads (a stock posting) leaves the
// kept positions in use, and so does one that only renamed a card (the positions are mended by the
// card's move, across the far row too). Right after one that did otherwise (a cancelled card, a
// new card) the rows are counted directly, a rename too (the kept positions are not read again
// while other stations keep committing); a locate that finds nothing committed since the last one
// reads them again, and the one after it counts from them, at most as dearly as the first. A
// table whose changes are not all counted (a trigger missing) is counted directly after any commit.
TEST_P(GoodsListTest, FarRowCountFollowsAnotherStationsCommits) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the positions are SQLite's";
    AddNumberedList();
    if (HasFatalFailure()) return;
    const GoodsListSql list = BuildGoodsListSql({.searchMode = 1, .tab = 1});
    ASSERT_TRUE(PrepareOrderedPositions(list));
    // The statements of one count, and whether it counted from a kept position.
    struct Count {
        int statements = 0;
        bool fromKept = false;
    };
    const auto count = [&](qint64 expected) {
        Count c;
        SetStatementHook([&](int) {
            ++c.statements;
            return false;
        });
        RecordStatements(true);
        EXPECT_EQ(OrderedRowsBefore(list, "Nazwa 2900", "P2900"), expected);
        for (const TRecordedStatement& r : RecordedStatements())
            c.fromKept = c.fromKept || r.sql.contains("Nazw>=?");
        RecordStatements(false);
        SetStatementHook({});
        return c;
    };
    const Count warm = count(2900);
    EXPECT_LE(warm.statements, 5);
    EXPECT_TRUE(warm.fromKept);
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_station");
    other.setDatabaseName(DM1->Settings().database);
    ASSERT_TRUE(other.open());
    InstallSqliteFunctions(other);
    struct Write {
        const char* sql;
        qint64 before;  // the rows before the far row after it
        bool kept;      // counted from the kept positions
    };
    const auto run = [&](const Write& w) {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(w.sql)) << w.sql;
        ASSERT_EQ(q.numRowsAffected(), 1) << w.sql;
        const Count c = count(w.before);
        EXPECT_EQ(c.fromKept, w.kept) << w.sql;
        // a mend reads the moves and the moved card's place besides the count
        EXPECT_LE(c.statements, 8) << w.sql;
    };
    for (const Write& w :
         {Write{"UPDATE firmatowary SET STAN = 5, CN1 = 2 WHERE ID = 'P0010'", 2900, true},
          Write{"UPDATE firmatowary SET Nazw = 'Zzz' WHERE ID = 'P0050'", 2899, true},
          Write{"UPDATE firmatowary SET Anul = 'T' WHERE ID = 'P0060'", 2898, false},
          Write{"UPDATE firmatowary SET Nazw = 'Aaa' WHERE ID = 'P2950'", 2899, false}})
        run(w);
    // Nothing committed since: read again, then counted from them.
    EXPECT_GT(count(2899).statements, warm.statements + 4);
    EXPECT_LE(count(2899).statements, warm.statements);
    run({"UPDATE firmatowary SET STAN = 9 WHERE ID = 'P1000'", 2899, true});
    run({"INSERT INTO firmatowary (ID, TU, Kod, Nazw, Anul, NA) VALUES ('P9999', 'T', 'K9999', 'Aab', "
         "'N', 'N')",
         2900, false});
    count(2900);
    run({"DELETE FROM firmatowary WHERE ID = 'P9999'", 2899, false});
    count(2899);
    // A column whose changes go uncounted: every other station's commit is counted directly.
    ASSERT_TRUE(ExecSql("DROP TRIGGER " + ListChangeTriggerName("firmatowary", "CN1")));
    ForgetOrderedPositions();
    ASSERT_TRUE(PrepareOrderedPositions(list));
    run({"UPDATE firmatowary SET STAN = 11 WHERE ID = 'P1000'", 2899, false});
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other_station");
}

// The rows of a whole list, as its caption counts them from the positions of its order: exact on
// every engine, with runs of one name across and beyond a step, null names and Polish letters,
// after this program's writes and another station's, for an empty list and one of null names only;
// on SQLite, once the positions are read, a count of the rows after the last of them.
TEST_P(GoodsListTest, TheWholeListIsCountedExactlyFromItsPositions) {
    AddLongList("Puste");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Nazw = NULL WHERE ID IN (?, ?, ?, ?, ?)",
                        {QString("R0000"), QString("R0001"), QString("R0002"), QString("R1400"),
                         QString("R2599")}));
    const GoodsListSql list = BuildGoodsListSql({.searchMode = 1, .tab = 1});
    const auto counted = [](const GoodsListSql& l) {
        return QueryValue("SELECT COUNT(*) " + l.from, l.params).toLongLong();
    };
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    // Answers whether the list's rows were counted from a position (no COUNT of the whole list).
    const auto expectExact = [&](const char* when) {
        RecordStatements(true);
        const qint64 rows = OrderedRowCount(list);
        const QList<TRecordedStatement> run = RecordedStatements();
        RecordStatements(false);
        EXPECT_EQ(rows, counted(list)) << when;
        bool fromPosition = true;
        for (const TRecordedStatement& st : run)
            if (st.sql.contains("COUNT(") && !st.sql.contains("Nazw>=?")) fromPosition = false;
        return fromPosition;
    };
    expectExact("first");
    if (sqlite) {
        EXPECT_TRUE(expectExact("warm"));
    }
    AddGoods({.id = "R9999", .kod = "K9999", .nazw = "Zzz"});
    expectExact("after an own insert");
    if (sqlite) {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_station");
        other.setDatabaseName(DM1->Settings().database);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("INSERT INTO firmatowary (ID, Kod, Nazw, TU, Anul, NA, Wers) VALUES "
                           "('R8888', 'K8888', 'Zzzz', 'T', 'N', 'N', 0)"));
        expectExact("after another station's insert");
        ASSERT_TRUE(q.exec("UPDATE firmatowary SET Anul = 'T' WHERE ID = 'R2000'"));
        expectExact("after another station's cancel");
        expectExact("again");
        EXPECT_TRUE(expectExact("warm again"));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other_station");
    }
    for (const QString& group : {QString("Puste"), QString("Nie ma")}) {
        const GoodsListSql part = BuildGoodsListSql({.searchMode = 1, .tab = 1, .group = group});
        EXPECT_EQ(OrderedRowCount(part), counted(part)) << S(group);
        EXPECT_EQ(OrderedRowCount(part), group == "Puste" ? 3 : 0) << S(group);
    }
}

TEST_P(GoodsListTest, TypingLocatesOrFiltersAndTitlesChooseTheMode) {
    AddSample();
    TFtowarN* list = ShowList();
    EXPECT_EQ(list->windowTitle(), "Kartoteka Towarów i Usług [5]");
    // From the start of the field: the cursor moves, the rows stay.
    list->CBidx->setCurrentIndex(1);
    list->RefreshList();
    list->Esz->setText("be");
    list->ApplyTypedSearch();
    EXPECT_EQ(list->CurrentId(), "G2");
    EXPECT_EQ(list->Model->rowCount(), 5);
    // Mode 0 tries the code, then the catalogue number.
    list->CBidx->setCurrentIndex(0);
    list->RefreshList();
    list->Esz->setText("zz-");
    list->ApplyTypedSearch();
    EXPECT_EQ(list->CurrentId(), "G1");
    // Containing the text: the list is filtered; emptying the box leaves the rows.
    list->CBod->setChecked(false);
    list->CBidx->setCurrentIndex(1);
    list->Esz->setText("ET");
    list->ApplyTypedSearch();
    EXPECT_EQ(list->Model->rowCount(), 1);
    list->Esz->clear();
    list->ApplyTypedSearch();
    EXPECT_EQ(list->Model->rowCount(), 1);
    // A click on the code column's title: mode 0, the box emptied, the column marked.
    list->Esz->setText("ET");
    list->DBGTitleClick(1);
    EXPECT_EQ(list->CBidx->currentIndex(), 0);
    EXPECT_TRUE(list->Esz->text().isEmpty());
    EXPECT_EQ(list->Model->MarkedColumn(), 1);
    EXPECT_EQ(list->Model->rowCount(), 5);
    // Gross prices show the chosen level.
    EXPECT_TRUE(list->DBG->isColumnHidden(6));
}

// The caption's count is kept from one reload to the next while nothing is written: it must
// still be the rows of the list shown on every tab and in every order (a catalogue number shared
// by a run longer than a step of the kept positions, null ones first), and follow a card this
// program adds and one another station's commit removes.
TEST_P(GoodsListTest, CaptionCountsTheListOfEveryTabAndOrderAfterWrites) {
    AddLongList();
    if (HasFatalFailure()) return;
    AddGoods({.id = "S1", .kod = "S1", .nazw = "Usługa", .tu = "U", .kat = "ZZ-7"});
    AddGoods({.id = "S2", .kod = "S2", .nazw = "Komis", .tu = "M", .kat = "AA-1"});
    AddGoods({.id = "S3", .kod = "S3", .nazw = "Nieaktywny", .kat = "ZZ-7", .na = "T"});
    AddGoods({.id = "S4", .kod = "S4", .nazw = "Usunięty", .kat = "ZZ-7", .anul = "T"});
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Kat = NULL WHERE ID IN (?, ?)",
                        {QString("R0005"), QString("R2000")}));
    TFtowarN* list = ShowList();
    const auto expectCounted = [&](const char* when) {
        for (int tab = 0; tab < 5; ++tab)
            for (int mode = 0; mode < 4; ++mode) {
                list->TCtu->setCurrentIndex(tab);
                list->CBidx->setCurrentIndex(mode);
                list->RefreshList();
                QApplication::processEvents();
                const GoodsListSql& q = list->ListSql;
                const qint64 rows = QueryValue("SELECT COUNT(*) " + q.from, q.params).toLongLong();
                EXPECT_EQ(list->windowTitle(),
                          "Kartoteka Towarów i Usług [" + QString::number(rows) + "]")
                    << when << " tab " << tab << " mode " << mode;
            }
    };
    expectCounted("first");
    expectCounted("reloaded");
    AddGoods({.id = "R9999", .kod = "K9999", .nazw = "Nowy", .kat = "ZZ-7"});
    expectCounted("after a card added");
    if (DM1->Dialect() == SqlDialect::SQLite) {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_station");
        other.setDatabaseName(DM1->Settings().database);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("UPDATE firmatowary SET Anul = 'T' WHERE ID = 'R1500'"));
        expectCounted("after another station's commit");
        q = QSqlQuery();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other_station");
    }
}

TEST_P(GoodsListTest, ConsignmentViewOpensOnItsTabWithGrossPricesAndStock) {
    AddSample();
    TFtowarN* list = ShowList("k");
    EXPECT_EQ(list->TCtu->currentIndex(), 4);
    EXPECT_TRUE(list->GrossPrices());
    EXPECT_EQ(list->PClow->currentIndex(), 1);
    EXPECT_EQ(list->Model->rowCount(), 1);
    EXPECT_EQ(list->CurrentId(), "G5");
    for (const auto& [column, hidden] : std::initializer_list<std::pair<int, bool>>{
             {1, false}, {4, false}, {5, true}, {6, false}, {13, true}, {14, false}})
        EXPECT_EQ(list->DBG->isColumnHidden(column), hidden) << column;
}

// The consignment contracts' list as the goods window reaches it: by its name and its field.
class ContractsListStandIn : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString LocateContractID MEMBER LocateContractID)
  public:
    ContractsListStandIn() { setObjectName("TFumkom"); }
    QString LocateContractID;
};

// The item's consignment contract under " Umowy komisowe ", and its " pokaż", which opens the
// contracts' list at that contract.
TEST_P(GoodsListTest, TheConsignmentContractsLinkOpensTheContractsListAtTheContract) {
    AddSample();
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET IDzam = ? WHERE ID = ?", {"KOM.1", "G5"}), 1);
    ASSERT_EQ(InsertRow("dok", {{"ID", "KOM.1"}, {"Typ", "KOM"}, {"NrR", "UK/1/2026"}, {"Dwy", "20260105"},
                                {"Alias", "KOMITENT"}, {"Kraj", "600100200"}, {"Mail", "k@example.pl"},
                                {"Anul", "N"}, {"Wers", 0}}),
              1);
    RegisterForm("TFumkom", [] { return new ContractsListStandIn; });
    QString located;
    TestUi().modalHandlers["TFumkom"] = [&located](QDialog* d) {
        located = d->property("LocateContractID").toString();
        return mrCancel;
    };
    TFtowarN* list = ShowList("k");
    ASSERT_EQ(list->CurrentId(), "G5");
    ASSERT_TRUE(list->SGum);
    ASSERT_EQ(list->SGum->rowCount(), 1);
    EXPECT_EQ(S(list->SGum->Cell(0, 0)), "UK/1/2026");
    EXPECT_EQ(S(list->SGum->Cell(0, 2)), "KOMITENT");
    emit list->SGum->LinkClicked("P", 0);
    EXPECT_EQ(S(located), "KOM.1");
    TestUi().modalHandlers.remove("TFumkom");
    UnregisterForm("TFumkom");
}

TEST_P(GoodsListTest, TheGroupTreeFiltersTheListAndItsSwitchIsStored) {
    AddSample();
    const QString group = AddGroup("G1");
    ASSERT_EQ(InsertRow("grd", {{"ID", "N1"},
                                {"IDd", "x"},
                                {"Typ", "G"},
                                {"Nr", 1},
                                {"Nazw", "Gałąź"},
                                {"ID1", "N1"},
                                {"ID2", ""},
                                {"ID3", ""},
                                {"Anul", "N"},
                                {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("grd", {{"ID", "N2"},
                                {"IDd", group},
                                {"Typ", "G"},
                                {"Nr", 2},
                                {"Nazw", "G1"},
                                {"ID1", "N1"},
                                {"ID2", "N2"},
                                {"ID3", ""},
                                {"Anul", "N"},
                                {"Wers", 0}}),
              1);
    TFtowarN* list = ShowList();
    EXPECT_TRUE(list->PanDrz->isHidden());
    list->CBdrz->setChecked(true);
    list->CBdrzClick();
    EXPECT_EQ(session_.Text("GRD"), "T");
    EXPECT_FALSE(list->PanDrz->isHidden());
    ASSERT_EQ(list->TVgr->topLevelItemCount(), 1);
    QTreeWidgetItem* root = list->TVgr->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* branch = root->child(0);
    ASSERT_EQ(branch->childCount(), 1);
    // A branch selects nothing; a group filters the list; the root clears the filter.
    list->TVgrClick(branch);
    EXPECT_EQ(list->Model->rowCount(), 5);
    list->TVgrClick(branch->child(0));
    EXPECT_EQ(list->CBgr->currentText(), "G1");
    EXPECT_EQ(list->Model->rowCount(), 1);
    list->TVgrClick(root);
    EXPECT_EQ(list->CBgr->currentText(), "");
    EXPECT_EQ(list->Model->rowCount(), 5);
    list->CBdrz->setChecked(false);
    list->CBdrzClick();
    // A group defined while the tree is hidden is in it once it is shown again.
    ASSERT_EQ(InsertRow("grd", {{"ID", "N3"}, {"IDd", AddGroup("G2")}, {"Typ", "G"}, {"Nr", 2},
                                {"Nazw", "G2"}, {"ID1", "N1"}, {"ID2", "N3"}, {"ID3", ""},
                                {"Anul", "N"}, {"Wers", 0}}),
              1);
    list = ShowList();
    list->CBdrz->setChecked(true);
    list->CBdrzClick();
    ASSERT_EQ(list->TVgr->topLevelItemCount(), 1);
    ASSERT_EQ(list->TVgr->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(list->TVgr->topLevelItem(0)->child(0)->childCount(), 2);
    list->CBdrz->setChecked(false);
    list->CBdrzClick();
}

TEST_P(GoodsListTest, DeleteJournalsAndKeepsExchangedRowsAsCancelled) {
    AddGoods({.id = "G1", .kod = "A1", .nazw = "Nowy"});
    AddGoods({.id = "G2", .kod = "A2", .nazw = "Wymieniony", .wers = 1});
    AddGoods({.id = "G3", .kod = "A3", .nazw = "Zostaje"});
    AddInfo("<ikli>7</ikli><itow>9</itow><ikasa>120</ikasa>");
    TFtowarN* list = ShowList();
    struct Case {
        QString id;
        int answer;
        qint64 rowsOfId;
        QString anul;
    };
    for (const Case& c :
         {Case{"G3", mrNo, 1, "N"}, Case{"G1", mrYes, 0, ""}, Case{"G2", mrYes, 1, "T"}}) {
        ASSERT_TRUE(list->GoToId(c.id));
        TestUi().Reset();
        TestUi().Answer({c.answer});
        list->DeleteGoods();
        ASSERT_EQ(TestUi().questions.size(), 1);
        EXPECT_TRUE(TestUi().questions[0].startsWith("Czy napewno usunąć pozycję \n\n"));
        EXPECT_EQ(Count("towary", "ID=?", {c.id}), c.rowsOfId) << S(c.id);
        if (c.rowsOfId) {
            EXPECT_EQ(Str("SELECT Anul FROM " + Tab("towary") + " WHERE ID=?", {c.id}), c.anul);
        }
        if (c.answer == mrYes) {
            EXPECT_EQ(list->Model->RowOfId(c.id), -1);
        }
    }
    EXPECT_EQ(Count("dziennik", "Typ=? AND Oper=?", {"TOW", "U"}), 2);
    EXPECT_EQ(Count("dziennik", "Opis=?", {"A1"}), 1);
    const QString info = InfoText();
    EXPECT_EQ(GetTagValue(info, "itow"), "1");
    EXPECT_EQ(GetTagValue(info, "ikli"), "7");
    EXPECT_EQ(GetTagValue(info, "ikasa"), "120");
    EXPECT_EQ(GoodsCount, 1);
}

TEST_P(GoodsListTest, DeleteFailsWholeAtEveryStatement) {
    AddGoods({.id = "G1", .kod = "A1", .nazw = "Nowy"});
    AddGoods({.id = "G2", .kod = "A2", .nazw = "Wymieniony", .wers = 1});
    AddInfo("<ikli>7</ikli><itow>9</itow><ikasa>120</ikasa>");
    TFtowarN* list = ShowList();
    for (const char* id : {"G1", "G2"}) {
        SCOPED_TRACE(id);
        test::ExpectAtomicAtEveryStatement(
            [&] {
                list->RefreshList();
                if (!list->GoToId(id)) return test::SaveOutcome{false, "not in the list"};
                TestUi().Answer({mrYes});
                test::ArmFaultsHere();
                list->DeleteGoods();
                test::DisarmFaultsHere();  // the check below is no part of the delete
                TestUi().yesNoAnswers.clear();
                const bool gone =
                    Count("towary", "ID=? AND (Anul IS NULL OR Anul<>?)", {id, "T"}) == 0;
                return test::SaveOutcome{gone, {}};
            },
            {"towary", "dziennik", "defs"}, true, [&] {
                return Count("towary", "ID=? AND (Anul IS NULL OR Anul<>?)", {id, "T"}) == 0 &&
                       Count("dziennik", "Typ=? AND Oper=? AND Opis=?",
                             {"TOW", "U", QString(id) == "G1" ? "A1" : "A2"}) == 1;
            });
    }
    EXPECT_EQ(Count("dziennik", "Typ=? AND Oper=?", {"TOW", "U"}), 2);
}

TEST_P(GoodsListTest, DocumentLinesShowPricesProfitAndAtMostFifty) {
    AddGoods({.id = "G1", .kod = "A1", .nazw = "Alfa"});
    struct Line {
        QString typ, pr, date;
        double il, cn, cz, kurs;
        QString quantity, price, profit;
    };
    const Line lines[] = {
        {"VAT", "", "20260105", 2, 12, 10, 0, "2", "12,00", "20%"},
        {"PRO", "", "20260104", 3, 12, 10, 1, "(3)", "12,00", "20%"},
        {"VAT", "", "20260103", 1, 8, 10, 1, "1", "8,00", "0%"},
        {"VAT", "", "20260102", 1, 3, 10, 4, "1", "3,00", "20%"},
        {"PZ", "P", "20260101", 5, 9, 9, 1, "5", "", ""},
    };
    int n = 0;
    for (const Line& l : lines)
        ASSERT_EQ(InsertRow("spec", {{"ID", "S" + QString::number(++n)},
                                     {"IDf", "F" + QString::number(n)},
                                     {"Kod", "A1"},
                                     {"Typ", l.typ},
                                     {"PR", l.pr},
                                     {"Data", l.date},
                                     {"Alias", "KLIENT"},
                                     {"NrR", "FV/1"},
                                     {"il", l.il},
                                     {"CN", l.cn},
                                     {"CB", l.cn * 1.23},
                                     {"Cz", l.cz},
                                     {"Kurs", l.kurs},
                                     {"PrRab", 0},
                                     {"Anul", "N"}}),
                  1)
            << S(LastExecError);
    RightC1 = "N";
    TFtowarN* list = ShowList();
    ASSERT_TRUE(list->GoToId("G1"));
    list->LoadDocumentLines();
    ASSERT_EQ(list->SGdok->rowCount(), 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(list->SGdok->Cell(r, 3), lines[r].quantity) << r;
        EXPECT_EQ(list->SGdok->Cell(r, 4), lines[r].price) << r;
        EXPECT_EQ(list->SGdok->Cell(r, 7), lines[r].profit) << r;
    }
    EXPECT_EQ(list->SGdok->Cell(0, 0), "05.01.2026");
    GrantAllRights();
    Transaction tx;
    for (int i = 0; i < 55; ++i)
        InsertRow("spec", {{"ID", "X" + QString::number(i)},
                           {"Kod", "A1"},
                           {"Typ", "VAT"},
                           {"Data", "20250101"},
                           {"Anul", "N"}});
    ASSERT_TRUE(tx.Commit());
    list->LoadDocumentLines();
    EXPECT_EQ(list->SGdok->rowCount(), 50);
    EXPECT_EQ(list->SGdok->Cell(4, 4), "9,00");  // the receipt's price with the right
}

// Each opening shows the first item's lines as they stand: the same lines kept as the grid shows
// them (no row of them current, the grid at its top), a line changed, added or cancelled here or
// by another station shown as a fresh fill shows it, no lines at all an empty grid.
TEST_P(GoodsListTest, ReopeningShowsTheFirstItemsLinesAsTheyStand) {
    AddGoods({.id = "G1", .kod = "A1", .nazw = "Alfa"});
    AddGoods({.id = "G2", .kod = "A2", .nazw = "Beta"});
    const auto addLine = [](int n, const QString& date, double cn) {
        return InsertRow("spec", {{"ID", "S" + QString::number(n)}, {"IDf", "F" + QString::number(n)},
                                  {"Kod", "A1"}, {"Typ", "VAT"}, {"Data", date}, {"Alias", "KLIENT"},
                                  {"NrR", "FV/" + QString::number(n)}, {"il", 1}, {"CN", cn},
                                  {"CB", cn * 1.23}, {"Cz", 10}, {"Kurs", 1}, {"PrRab", 0},
                                  {"Anul", "N"}}) == 1;
    };
    for (int n = 1; n <= 12; ++n) ASSERT_TRUE(addLine(n, QString("202601%1").arg(n, 2, 10, QChar('0')), 10 + n));
    const auto shown = [](TFtowarN* list) {
        QList<QStringList> rows;
        for (int r = 0; r < list->SGdok->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < list->SGdok->columnCount(); ++c) row << list->SGdok->Cell(r, c);
            rows << row;
        }
        return rows;
    };
    struct Case {
        const char* name;
        std::function<bool()> write;
        int rows;
    };
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    const Case cases[] = {
        {"nothing written", [] { return true; }, 12},
        {"a price changed",
         [] { return ExecSql("UPDATE " + Tab("spec") + " SET CN=? WHERE ID=?", {99.5, "S7"}) == 1; }, 12},
        {"a line added", [&] { return addLine(13, "20260201", 5); }, 13},
        {"a line cancelled",
         [] { return ExecSql("UPDATE " + Tab("spec") + " SET Anul=? WHERE ID=?", {"T", "S1"}) == 1; }, 12},
        {"another station's price",
         [sqlite] {
             if (!sqlite) return ExecSql("UPDATE " + Tab("spec") + " SET CN=? WHERE ID=?", {1.5, "S3"}) == 1;
             QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_station");
             other.setDatabaseName(DM1->Settings().database);
             bool ok = other.open() && QSqlQuery(other).exec("UPDATE firmaspec SET CN = 1.5 WHERE ID = 'S3'");
             other.close();
             other = QSqlDatabase();
             QSqlDatabase::removeDatabase("other_station");
             return ok;
         },
         12},
        {"every line cancelled",
         [] { return ExecSql("UPDATE " + Tab("spec") + " SET Anul=? WHERE Kod=?", {"T", "A1"}) == 1; }, 0},
    };
    TFtowarN* list = ShowList();
    list->PClow->setCurrentIndex(0);  // the documents' tab, as another test may have left it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->SGdok->scrollToBottom();
        if (list->SGdok->rowCount() > 2) list->SGdok->selectRow(2);
        ASSERT_TRUE(c.write()) << S(LastExecError);
        list = ShowList();
        ASSERT_EQ(list->CurrentId(), "G1");
        const QList<QStringList> reopened = shown(list);
        EXPECT_EQ(reopened.size(), c.rows);
        EXPECT_EQ(list->SGdok->SelectedRow(), -1);
        EXPECT_FALSE(list->SGdok->currentIndex().isValid());
        list->SGdok->ClearRows();
        list->LoadDocumentLines();
        EXPECT_EQ(reopened, shown(list));
    }
}

TEST_P(GoodsListTest, ExportWritesTheFilteredListWithItsValues) {
    AddGoods({.id = "G1",
              .kod = "0012",
              .nazw = "Alfa",
              .gr = "G1",
              .stan = 2.5,
              .cz = 10,
              .czb = 12.3,
              .cn1 = 12.5,
              .cb1 = 15.38,
              .cd = 10});
    AddGoods({.id = "G2", .kod = "B2", .nazw = "Beta", .gr = "G2"});
    QTemporaryDir dir;
    TFtowarN* list = ShowList();
    EXPECT_EQ(SpreadsheetFileName(list->ExportFileName), "KartotekaTowarowiUslug.xlsx");
    struct Case {
        QString group;
        bool purchaseRight;
        int rows;
        QString purchasePrice, purchaseValue, rate, currencyInPln;
    };
    for (const Case& c :
         {Case{"G1", true, 2, "10", "25", "4,1234", "41,23"},
          Case{"G1", false, 2, "0", "0", "4,1234", "41,23"}, Case{"G3", true, 1, "", "", "", ""}}) {
        RightC1 = c.purchaseRight ? "T" : "N";
        list->ReloadFilterCombos();
        list->CBgr->addItem(c.group);
        list->CBgr->setCurrentText(c.group);
        list->RefreshList();
        list->CBkurs->setChecked(true);
        list->Ekurs->setText("4,1234");
        const QString path = dir.filePath(c.group + (c.purchaseRight ? "a" : "b") + ".xlsx");
        TestUi().Reset();
        TestUi().fileAnswers.push_back(path);
        list->BexpClick();
        EXPECT_EQ(TestUi().LastNotice(), "Zakończono eksport do pliku " + path);
        const SpreadsheetData data = ReadSpreadsheet(path);
        ASSERT_TRUE(data.ok()) << S(data.error);
        const SheetTable& sheet = data.sheets[0];
        ASSERT_EQ(sheet.RowCount(), c.rows);
        EXPECT_EQ(sheet.Cell(0, 1), "Kod towaru / usługi");
        EXPECT_EQ(sheet.Cell(0, 14), "Cena Podstawowa netto");
        EXPECT_EQ(sheet.Cell(0, 25), "Cena Dewizowa w PLN");
        if (c.rows < 2) continue;
        EXPECT_EQ(sheet.Cell(1, 1), "0012");
        EXPECT_EQ(sheet.Cell(1, 9), "2,5");
        EXPECT_EQ(sheet.Cell(1, 10), c.purchasePrice);
        EXPECT_EQ(sheet.Cell(1, 11), c.purchaseValue);
        EXPECT_EQ(sheet.Cell(1, 15), "31,25");
        EXPECT_EQ(sheet.Cell(1, 17), "38,45");
        EXPECT_EQ(sheet.Cell(1, 24), c.rate);
        EXPECT_EQ(sheet.Cell(1, 25), c.currencyInPln);
    }
    // A rate that is no number: its hint, and no file is asked for.
    list->Ekurs->setText("4,1x");
    TestUi().Reset();
    list->BexpClick();
    EXPECT_EQ(TestUi().hints, QStringList{NumberFieldHint});
    EXPECT_TRUE(TestUi().notices.isEmpty());
    GrantAllRights();
}

TEST_P(GoodsListTest, NewAndChangedItemsThroughTheCardBecomeCurrent) {
    Transaction tx;
    for (int i = 1; i <= 30; ++i)
        AddGoods({.id = QString("T%1").arg(i, 2, 10, QChar('0')),
                  .kod = QString("K%1").arg(i),
                  .nazw = QString("Nazwa %1").arg(i, 2, 10, QChar('0'))});
    ASSERT_TRUE(tx.Commit());
    TFtowarN* list = ShowList();
    list->Model->PageSize = 5;
    list->CBidx->setCurrentIndex(1);
    list->RefreshList();
    QString name = "Zupa";  // sorts after every "Nazwa"
    TestUi().modalHandlers["TFtowarAddN"] = [&name](QDialog* d) {
        auto* card = static_cast<TFtowarAddN*>(d);
        card->Enazw->setPlainText(name);
        card->BzapClick();
        return d->result();
    };
    list->NewGoods();
    ASSERT_EQ(Count("towary"), 31);
    const QString added = Str("SELECT ID FROM " + Tab("towary") + " WHERE Nazw=?", {"Zupa"});
    EXPECT_EQ(list->CurrentId(), added);
    // A change of an item far down the list.
    ASSERT_TRUE(list->GoToId("T02"));
    name = "Zzz ostatni";
    list->EditGoods("T02");
    EXPECT_EQ(Str("SELECT Nazw FROM " + Tab("towary") + " WHERE ID=?", {"T02"}), "Zzz ostatni");
    EXPECT_EQ(list->CurrentId(), "T02");
    EXPECT_EQ(list->CurrentRow(), 30);
    // Nothing is opened for a list row without an ID.
    TestUi().Reset();
    list->EditGoods({});
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    list->Model->PageSize = 200;
}

INSTANTIATE_TEST_SUITE_P(GoodsList, GoodsListTest, test::AllEngines(), test::EngineNamer());

// The embedded database's plans of a kind's list by name, catalogue code and group, with the
// statistics of a catalogue of goods and a few services, no costs, consigned goods, finished
// products or templates: each page is read down the kind's part of the order's index, not down
// the order's whole index with every card tested for its kind (all of them for a kind of no
// cards), in the goods window, in the multi-select picker and in the register.
class GoodsListPlan : public GoodsListTest {
  protected:
    void AddCatalogue() {
        Transaction tx;
        for (int i = 0; i < 1500; ++i)
            AddGoods({.id = QString("P%1").arg(i, 4, 10, QChar('0')), .kod = QString("K%1").arg(i),
                      .nazw = QString("Nazwa %1").arg(i, 4, 10, QChar('0')), .tu = i % 10 ? "T" : "U",
                      .gr = QString("Grupa %1").arg(i % 40), .kat = QString("KAT-%1").arg(i % 700)});
        ASSERT_TRUE(tx.Commit());
        ASSERT_TRUE(ExecSql("ANALYZE")) << S(LastExecError);
    }
    // Whether the plan's steps seek the kind (or the register's finished-product mark) in an index.
    static bool SeeksTheKind(const QStringList& steps) {
        static const QRegularExpression seek("SEARCH \\S+ USING INDEX \\S+ \\((TU|WG)=\\?");
        return steps.join(" | ").contains(seek);
    }
    // The plan of each statement of the clicks that reads a page of the kind in the order: it
    // seeks the kind in an index.
    void ExpectKindSought(const std::function<void()>& click, const QString& kind, const QString& order) {
        RecordStatements(true);
        click();
        QApplication::processEvents();
        RecordStatements(false);
        int pages = 0;
        for (const TRecordedStatement& r : RecordedStatements()) {
            if (!r.sql.startsWith("SELECT") || !r.sql.contains("ORDER BY " + order + ", ID") ||
                !r.sql.contains("TU=?") ||
                !r.params.contains(kind))
                continue;
            SCOPED_TRACE(S(r.sql));
            const std::optional<QStringList> steps = test::SqlitePlanSteps(r);
            ASSERT_TRUE(steps);
            EXPECT_TRUE(SeeksTheKind(*steps)) << S(steps->join(" | "));
            ++pages;
        }
        EXPECT_GE(pages, 1) << S(kind) << " by " << S(order);
    }
};

TEST_P(GoodsListPlan, AKindsPagesAreReadDownItsPartOfTheOrder) {
    AddCatalogue();
    if (HasFatalFailure()) return;
    TFtowarN* list = ShowList();
    const struct {
        int mode;
        const char* order;
    } orders[] = {{1, "Nazw"}, {2, "Kat"}, {3, "Gr"}};
    const struct {
        int tab;
        const char* kind;
    } kinds[] = {{2, "U"}, {3, "K"}, {4, "M"}};
    for (const auto& o : orders)
        for (const auto& k : kinds) {
            list->TCtu->setCurrentIndex(0);
            list->CBidx->setCurrentIndex(o.mode);
            list->RefreshList();
            ExpectKindSought([&] { list->TCtu->setCurrentIndex(k.tab); }, k.kind, o.order);
        }

    TFTowarNW window;
    TFTowarNW* picker = &window;
    picker->show();
    for (const auto& [mode, order] : {std::pair{0, "Nazw"}, std::pair{2, "Kat"}}) {
        picker->SetSearchMode(mode);
        for (const auto& [entry, kind] : {std::pair{2, "K"}, std::pair{1, "M"}, std::pair{4, "U"}})
            ExpectKindSought(
                [&] {
                    picker->CBro->setCurrentIndex(entry);
                    emit picker->CBro->activated(entry);
                },
                kind, order);
        picker->CBro->setCurrentIndex(0);
        emit picker->CBro->activated(0);
    }
    picker->hide();

    // The register's tabs of the services, costs, consigned goods, finished products and
    // templates, by name and by catalogue code: their first page.
    for (const int tab : {2, 3, 4, 5, 6})
        for (const int page : {1, 2}) {
            const GoodsListSql q = BuildGoodsRegisterSql({.tab = tab, .searchPage = page});
            QVariantList params = q.params;
            const QString sql = PagedSelect(q.Select(), SqlDialect::SQLite, 0, 50, params);
            const std::optional<QStringList> steps = test::SqlitePlanSteps({sql, params});
            ASSERT_TRUE(steps) << S(sql);
            EXPECT_TRUE(SeeksTheKind(*steps)) << "tab " << tab << " page " << page << ": " << S(steps->join(" | "));
        }
}

INSTANTIATE_TEST_SUITE_P(GoodsList, GoodsListPlan, ::testing::Values(test::Engine::SQLite), test::EngineNamer());

}  // namespace
}  // namespace trovela

#include "GoodsListTest.moc"
