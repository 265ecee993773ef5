// The stocktaking screen's lines as the user searches them, on every engine: a goods code typed
// in the code order puts the cursor on the first line of the stocktaking whose code begins with
// it, wherever it lies, and the lines around it are those of the plain statement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QThread>
#include <QElapsedTimer>
#include <cstring>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/Stations.h"
#include "core/tests/PlanReads.h"
#include "core/tests/TestDb.h"
#include "warehouse/Stocktaking.h"
#include "warehouse/StocktakingScreens.h"

namespace trovela {
namespace {

using test::S;

// The session and the firm's tables (the schema's own) as a freshly opened firm has them.
class StocktakingScreens : public test::KontrolDbTest {};

TEST_P(StocktakingScreens, CodeSearchFindsTheFirstLineOfTheCodeOrderBeyondTheLinesRead) {
    ASSERT_EQ(InsertRow("inwent", {{"ID", QString("S")}, {"DoID", QString("S")}, {"Ark", 0}, {"Poz", 0},
                                   {"Data", QString("20250105")}, {"Mag", QString("1")}, {"Kod", QString("RO")},
                                   {"Nazw", QString("Spis")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // Codes of either case, some twice (another line of the same goods), out of the code order.
    const QStringList codes{"b20", "A10", "a11", "C01", "B2", "b21", "A10", "c02", "B30", "a12"};
    for (int i = 0; i < 40; ++i) {
        const QString code = codes[(i * 7) % codes.size()] + (i % 3 ? QString() : QString::number(i % 4));
        ASSERT_EQ(InsertRow("inwent", {{"ID", QString("L%1").arg(i, 2, 10, QChar('0'))}, {"DoID", QString("S")},
                                       {"Ark", 1 + i / 30}, {"Poz", 1 + i % 30}, {"Data", QString("20250105")},
                                       {"Mag", QString("1")}, {"Kod", code}, {"Nazw", "Towar " + code},
                                       {"Ka", 1.0}, {"Sp", 1.0}, {"Wsk", QString("T")},
                                       {"Anul", i == 5 ? QString("T") : QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // A line of no code and one of an empty code: first in the code order, before a found line.
    for (const auto& [id, code] : {std::pair{"LN", QVariant()}, std::pair{"LE", QVariant(QString())}}) {
        Row r{{"ID", QString(id)}, {"DoID", QString("S")}, {"Ark", 2}, {"Poz", 20}, {"Data", QString("20250105")},
              {"Mag", QString("1")}, {"Nazw", QString("Bez kodu")}, {"Ka", 1.0}, {"Sp", 1.0},
              {"Wsk", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}};
        if (code.isValid()) r << std::pair{QString("Kod"), code};
        ASSERT_EQ(InsertRow("inwent", r), 1) << S(LastExecError);
    }
    QStringList all;
    QStringList allCodes;
    {
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT ID, Kod FROM " + Tab("inwent") +
                                      " WHERE DoID = ? AND ID <> DoID AND Anul <> 'T' ORDER BY Kod, ID",
                              {QString("S")}));
        for (; !ds.Eof(); ds.Next()) {
            all << ds.Str("ID");
            allCodes << ds.Str("Kod");
        }
    }
    TFInw f;
    f.LinesModel->PageSize = 4;
    f.LinesModel->FarPageSize = 4;
    f.show();
    ASSERT_EQ(f.Model->rowCount(), 1);
    for (const char* typed : {"b2", "C0", "a1", "B30", "c021", "Z"}) {
        f.EszL->clear();
        f.LoadLines();
        ASSERT_EQ(f.LinesModel->rowCount(), 4);
        for (const QChar c : QString(typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.EszL, &press);
        }
        int expected = -1;
        for (int r = 0; r < allCodes.size() && expected < 0; ++r)
            if (allCodes[r].startsWith(typed, Qt::CaseInsensitive)) expected = r;
        const int row = f.DBGp->currentIndex().row();
        if (expected < 0) {
            EXPECT_LE(row, 0) << typed;
            continue;
        }
        ASSERT_EQ(row, expected) << typed;
        EXPECT_EQ(S(f.LinesModel->Id(row)), S(all[expected])) << typed;
        for (int r = row - 1; r >= 0; --r) EXPECT_EQ(S(f.LinesModel->Id(r)), S(all[r])) << typed << " " << r;
        while (f.LinesModel->canFetchMore({})) f.LinesModel->fetchMore({});
        QStringList after;
        for (int r = row; r < f.LinesModel->rowCount(); ++r) after << f.LinesModel->Id(r);
        EXPECT_EQ(after, all.mid(expected)) << typed;
    }
}

// The embedded database's plans of a code typed in the code order far down the lines: the lines
// before the found one are counted, and the page from it read, in ranges of the code order's index
// (a seek to the code), not by a test of every line of the stocktaking before it.
class StocktakingSearchPlan : public StocktakingScreens {};

TEST_P(StocktakingSearchPlan, TheLinesBeforeAFoundCodeAreCountedAndTheLinesFromItReadInRangesOfTheCode) {
    ASSERT_EQ(InsertRow("inwent", {{"ID", QString("S")}, {"DoID", QString("S")}, {"Ark", 0}, {"Poz", 0},
                                   {"Data", QString("20250105")}, {"Mag", QString("1")}, {"Kod", QString("RO")},
                                   {"Nazw", QString("Spis")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(InsertRow("inwent", {{"ID", QString("L%1").arg(i, 2, 10, QChar('0'))}, {"DoID", QString("S")},
                                       {"Ark", 1}, {"Poz", 1 + i}, {"Data", QString("20250105")},
                                       {"Mag", QString("1")}, {"Kod", QString("K%1").arg(i, 2, 10, QChar('0'))},
                                       {"Nazw", QString("Towar")}, {"Ka", 1.0}, {"Sp", 1.0}, {"Wsk", QString("T")},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    TFInw f;
    f.LinesModel->PageSize = 4;
    f.LinesModel->FarPageSize = 4;
    f.show();
    f.CBidx->setCurrentIndex(1);
    f.LoadLines();
    RecordStatements(true);
    for (const QChar c : QString("K2")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f.EszL, &press);
    }
    RecordStatements(false);
    ASSERT_EQ(S(f.LinesModel->Id(f.DBGp->currentIndex().row())), "L20");
    int read = 0;
    for (const TRecordedStatement& r : RecordedStatements()) {
        // The statements of the lines before and after the found one (not the search's own, of
        // the first match, nor the lines' first page).
        static const QRegularExpression beforeOrAfter("Kod ?[<>]");
        if (!r.sql.contains(Tab("inwent")) || r.sql.contains("UPPER(Kod)") ||
            !r.sql.contains(beforeOrAfter))
            continue;
        SCOPED_TRACE(S(r.sql));
        const std::optional<QStringList> steps = test::SqlitePlanSteps(r);
        ASSERT_TRUE(steps);
        const QString plan = steps->join(" | ");
        EXPECT_TRUE(plan.contains(QRegularExpression("DoID=\\? AND Kod[<>=]"))) << S(plan);
        ++read;
    }
    EXPECT_GE(read, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, StocktakingSearchPlan, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

// The lines of stocktaking S over sheets whose numbers begin with the same digits (12, 120, 125,
// 1250), some numbers held by no sheet (2, 10, 26), a sheet's lines out of their positions' order
// and two lines of one position, a cancelled line first on its sheet, and lines of another
// stocktaking on a sheet S lacks (9) and on one it has: the plain statement's lines of S in the
// sheets' order, with their sheet numbers.
class StocktakingSheets : public StocktakingScreens {
  protected:
    struct TLine {
        QString id;
        QString sheet;
    };
    QList<TLine> InsertSheetLines() {
        const auto line = [](const QString& id, const char* doId, int sheet, int place, const char* anul) {
            return Row{{"ID", id},      {"DoID", QString(doId)}, {"Ark", sheet},          {"Poz", place},
                       {"Data", QString("20250105")},           {"Mag", QString("1")},   {"Kod", id == doId ? QString("RO") : "K" + id},
                       {"Nazw", QString("Towar")},              {"Ka", 1.0},             {"Sp", 1.0},
                       {"Wsk", QString("T")},                   {"Anul", QString(anul)}, {"Wers", 0}};
        };
        for (const char* header : {"S", "T"})
            EXPECT_EQ(InsertRow("inwent", line(header, header, 0, 0, "N")), 1) << S(LastExecError);
        const int sheets[] = {1, 1, 1, 3, 3, 12, 12, 12, 13, 20, 21, 21, 25, 100, 101, 120, 125, 125, 130, 1250, 1250, 1251};
        const int n = int(std::size(sheets));
        for (int i = 0; i < n; ++i) {
            // IDs out of the lines' order; the positions falling along a sheet, two of one on 125.
            const QString id = QString("L%1").arg((i * 7) % n, 2, 10, QChar('0'));
            EXPECT_EQ(InsertRow("inwent", line(id, "S", sheets[i], sheets[i] == 125 ? 5 : 30 - i, "N")), 1)
                << S(LastExecError);
        }
        EXPECT_EQ(InsertRow("inwent", line("LC", "S", 12, 0, "T")), 1) << S(LastExecError);
        EXPECT_EQ(InsertRow("inwent", line("M1", "T", 9, 1, "N")), 1) << S(LastExecError);
        EXPECT_EQ(InsertRow("inwent", line("M2", "T", 1250, 0, "N")), 1) << S(LastExecError);
        QList<TLine> lines;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, Ark FROM " + Tab("inwent") +
                                      " WHERE DoID = 'S' AND ID <> DoID AND Anul <> 'T' ORDER BY Ark, Poz, ID"));
        for (; !ds.Eof(); ds.Next()) lines << TLine{ds.Str("ID"), QString::number(ds.Int("Ark"))};
        EXPECT_EQ(lines.size(), n);
        return lines;
    }
    // The window on S's lines in the sheets' order, read 4 lines a page, the search box empty.
    static void OpenInSheetOrder(TFInw& f) {
        f.LinesModel->PageSize = 4;
        f.LinesModel->FarPageSize = 4;
        f.show();
        f.CBidx->setCurrentIndex(0);
        f.SelectId("S");
        f.EszL->clear();
        f.LoadLines();
    }
    // The text typed into the lines' search key by key.
    static void TypeSearch(TFInw& f, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.EszL, &press);
        }
    }
};

// A sheet number typed in the sheets' order puts the cursor on the first line of the first sheet
// whose number begins with it, wherever it lies beyond the lines read, with the lines before and
// after it those of the plain statement; a key after which no sheet's number begins with the
// text leaves the cursor where it was.
TEST_P(StocktakingSheets, SheetSearchFindsTheFirstLineOfTheFirstSheetBeginningWithTheNumber) {
    const QList<TLine> lines = InsertSheetLines();
    TFInw f;
    OpenInSheetOrder(f);
    for (const char* typed : {"1", "3", "12", "2", "10", "125", "1250", "1251", "13", "26", "9", "05", "0",
                              "x", "-1", "12500"}) {
        f.EszL->clear();
        f.LoadLines();
        ASSERT_EQ(f.LinesModel->rowCount(), 4) << typed;
        f.DBGp->selectRow(0);
        TypeSearch(f, typed);
        // Each key moves the cursor to the first line of the text typed so far, when one begins
        // with it; else it stays.
        int expected = 0;
        bool found = false;
        for (int k = 1; k <= int(std::strlen(typed)); ++k) {
            found = false;
            for (int r = 0; r < lines.size() && !found; ++r)
                if (lines[r].sheet.startsWith(QString(typed).left(k))) {
                    expected = r;
                    found = true;
                }
        }
        const int row = f.DBGp->currentIndex().row();
        ASSERT_EQ(row, expected) << typed;
        if (!found) continue;
        for (int r = row; r >= 0; --r) EXPECT_EQ(S(f.LinesModel->Id(r)), S(lines[r].id)) << typed << " " << r;
        while (f.LinesModel->canFetchMore({})) f.LinesModel->fetchMore({});
        ASSERT_EQ(f.LinesModel->rowCount(), lines.size()) << typed;
        for (int r = row; r < lines.size(); ++r) EXPECT_EQ(S(f.LinesModel->Id(r)), S(lines[r].id)) << typed << " " << r;
    }
}

// The embedded database's plans of a far sheet typed key by key: every statement of the lines
// reads ranges of the sheets' index from a sheet on (the first line sought, the lines before it
// counted, the pages from it and around it read), none the stocktaking's lines from its first.
class StocktakingSheetPlan : public StocktakingSheets {};

TEST_P(StocktakingSheetPlan, AFarSheetIsSoughtCountedAndReadInRangesOfTheSheetsIndex) {
    const QList<TLine> lines = InsertSheetLines();
    TFInw f;
    OpenInSheetOrder(f);
    RecordStatements(true);
    TypeSearch(f, "1250");
    const int row = f.DBGp->currentIndex().row();
    for (int r = std::max(0, row - 4); r < row + 2; ++r) f.LinesModel->Row(r);
    RecordStatements(false);
    ASSERT_GE(row, 0);
    EXPECT_EQ(S(f.LinesModel->Id(row)), S(lines[19].id));
    int read = 0;
    for (const TRecordedStatement& r : RecordedStatements()) {
        if (!r.sql.contains(Tab("inwent"))) continue;
        SCOPED_TRACE(S(r.sql));
        const std::optional<QStringList> steps = test::SqlitePlanSteps(r);
        ASSERT_TRUE(steps);
        for (const QString& step : *steps)
            if (step.contains(Tab("inwent")))
                EXPECT_TRUE(step.contains(QRegularExpression("\\(DoID=\\? AND Ark[<>=]"))) << S(step);
        ++read;
    }
    EXPECT_GE(read, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, StocktakingSheetPlan, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

// The embedded database keeps the positions of a list's order (ShowOrderedRow counts from them):
// the screen reads those of the lines' code order while it stands idle on them, so that a code
// typed far down counts at most a step of the lines before it (the positions lie at most 1024
// lines apart), however far down it lies, and the cursor lands where the plain statement has the
// line, with its lines around it and "Pozycji" as before; so does the first code typed in a new
// session, from the positions the session before kept. 4000 lines, some codes twice.
class StocktakingIdlePositions : public StocktakingScreens {};

TEST_P(StocktakingIdlePositions, AFarCodeTypedAfterIdleCountsAtMostAStepOfTheLinesBeforeIt) {
    constexpr int kLines = 4000;
    constexpr qint64 kStep = 1024;
    ASSERT_EQ(InsertRow("inwent", {{"ID", QString("S")}, {"DoID", QString("S")}, {"Ark", 0}, {"Poz", 0},
                                   {"Data", QString("20250105")}, {"Mag", QString("1")}, {"Kod", QString("RO")},
                                   {"Nazw", QString("Spis")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(ExecSql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO " +
                          Tab("inwent") +
                          " (ID, DoID, Ark, Poz, Data, Mag, Kod, Nazw, Ka, Sp, Wsk, Anul, Wers) SELECT "
                          "printf('L%05d', i), 'S', i / 30 + 1, i % 30 + 1, '20250105', '1', "
                          "printf('K%05d', CASE WHEN i % 97 = 0 THEN i - 1 ELSE i END), 'Towar', 1, 1, 'T', "
                          "'N', 0 FROM n",
                      {kLines - 1}),
              1)
        << S(LastExecError);
    ASSERT_TRUE(RecountStocktakingLines("S")) << S(LastExecError);
    QStringList all, allCodes;
    {
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT ID, Kod FROM " + Tab("inwent") +
                                      " WHERE DoID = 'S' AND ID <> DoID AND Anul <> 'T' ORDER BY Kod, ID"));
        for (; !ds.Eof(); ds.Next()) {
            all << ds.Str("ID");
            allCodes << ds.Str("Kod");
        }
    }
    ASSERT_EQ(all.size(), kLines);
    ForgetOrderedPositions();
    TFInw f;
    f.show();
    f.LoadLines();
    ASSERT_FALSE(f.LinesModel->AtEnd());
    // Idle: the positions read to the lines' end (none left to read) within a few seconds.
    const TOrderedList list = OrderedListOf(f.LinesModel->Sql(), f.LinesModel->Params());
    QElapsedTimer idle;
    idle.start();
    bool left = true;
    while (left && idle.elapsed() < 5000) {
        QThread::msleep(10);
        QApplication::processEvents();
        left = PrepareOrderedPositionsPart(list, 0);
    }
    EXPECT_FALSE(left);
    // Far down, a code of two lines, one mid-way between positions, past a step, the last, none;
    // each in this session and as the first search of a new one (the positions this one read
    // kept in the database for it, the lines' table among those whose changes are counted).
    for (const bool newSession : {false, true})
    for (const char* typed : {"K03901", "K03879", "K0250", "K01100", "K03999", "X1"}) {
        SCOPED_TRACE(newSession ? "new session" : "same session");
        if (newSession) ForgetOrderedPositions();
        f.EszL->clear();
        f.LoadLines();
        RecordStatementRuns(true);
        for (const QChar c : QString(typed).right(2)) {
            if (f.EszL->text().isEmpty()) f.EszL->setText(QString(typed).chopped(2));
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.EszL, &press);
        }
        const QList<TRecordedStatement> ran = RecordedStatementRuns();
        RecordStatementRuns(false);
        int expected = -1;
        for (int r = 0; r < allCodes.size() && expected < 0; ++r)
            if (allCodes[r].startsWith(typed)) expected = r;
        const int row = f.DBGp->currentIndex().row();
        EXPECT_EQ(S(f.STi->text()), S(QString::number(kLines))) << typed;
        if (expected < 0) {
            EXPECT_LE(row, 0) << typed;
            continue;
        }
        ASSERT_EQ(row, expected) << typed;
        for (int r = std::max(0, row - 3); r < std::min<int>(row + 4, f.LinesModel->rowCount()); ++r)
            EXPECT_EQ(S(f.LinesModel->Id(r)), S(all[r])) << typed << " " << r;
        // The lines the keys' counts of the code order passed over (each count run again; not a
        // count of the first page's lines).
        qint64 counted = 0;
        for (const TRecordedStatement& r : ran)
            if (r.sql.startsWith("SELECT COUNT(*") && r.sql.contains(Tab("inwent")) && r.sql.contains("Kod") &&
                !r.sql.contains(" LIMIT "))
                counted += QueryValue(r.sql, r.params).toLongLong();
        EXPECT_LE(counted, kStep) << typed << " at " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StocktakingIdlePositions, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

// The lines' search box is green while it holds a text and plain once emptied, its style set only
// when that changes: a key that leaves it green polishes it no more (each polish is a pass over
// the box's style rules), as a key that keeps its colour changes nothing of its look.
class StocktakingSearchBox : public StocktakingScreens {};

TEST_P(StocktakingSearchBox, TheBoxIsGreenWhileItHoldsATextAndItsStyleIsSetOnlyWhenThatChanges) {
    struct StyleChanges : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::StyleChange) ++n;
            return false;
        }
    } changes;
    TFInw f;
    f.show();
    f.EszL->installEventFilter(&changes);
    const auto type = [&](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(f.EszL, &press);
    };
    const QString green = "background: rgb(204, 255, 204)";
    // The key, the box's style after it, and whether it changed the box's style.
    const struct {
        int key;
        const char* text;
        QString sheet;
        bool changed;
    } keys[] = {{0, "K", green, true},
                {0, "1", green, false},
                {0, "2", green, false},
                {Qt::Key_Backspace, "", green, false},
                {Qt::Key_Backspace, "", green, false},
                {Qt::Key_Backspace, "", QString(), true},
                {0, "a", green, true}};
    for (const auto& k : keys) {
        changes.n = 0;
        type(k.key, k.text);
        EXPECT_EQ(S(f.EszL->styleSheet()), S(k.sheet)) << S(f.EszL->text());
        EXPECT_EQ(changes.n > 0, k.changed) << S(f.EszL->text()) << " " << changes.n;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StocktakingSearchBox, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

// The list of stocktakings, its headers looked up by the lines' DoID: the rows and their order
// those of the plain statement (ID = DoID), whatever lines lie between the headers, a line of no
// header, one without DoID and a cancelled header among them.
TEST_P(StocktakingScreens, ListedStocktakingsAreThePlainStatementsHeadersInItsOrder) {
    struct TRow {
        const char *id, *doId, *data, *anul;
    };
    const TRow rows[] = {{"H1", "H1", "20250105", "N"}, {"a2", "a2", "20250105", "N"},
                         {"B3", "B3", "20250301", "N"}, {"H4", "H4", "20240301", "T"},
                         {"c5", "c5", nullptr, "N"},    {"L1", "H1", "20250105", "N"},
                         {"L2", "a2", "20250105", "N"}, {"L3", "ZZ", "20250105", "N"},
                         {"L4", nullptr, "20250105", "N"}, {"L5", "B3", "20250301", "N"},
                         {"H6", "H6", "20250301", "N"}, {"A0", "H6", "20250301", "N"}};
    for (const TRow& r : rows)
        ASSERT_EQ(InsertRow("inwent", {{"ID", QString(r.id)},
                                       {"DoID", r.doId ? QVariant(QString(r.doId)) : QVariant()},
                                       {"Ark", QString(r.id) == r.doId ? 0 : 1}, {"Poz", 1},
                                       {"Data", r.data ? QVariant(QString(r.data)) : QVariant()},
                                       {"Mag", QString("1")}, {"Kod", QString("RO")},
                                       {"Nazw", QString("Spis")}, {"Anul", QString(r.anul)}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    QStringList plain;
    {
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT ID FROM " + Tab("inwent") +
                                      " WHERE ID = DoID AND Anul <> 'T' ORDER BY Data DESC, ID DESC"));
        for (; !ds.Eof(); ds.Next()) plain << ds.Str("ID");
    }
    ASSERT_EQ(plain.size(), 5);
    TFInw f;
    f.show();
    QStringList listed;
    for (int r = 0; r < f.Model->rowCount(); ++r) listed << f.Model->Id(r);
    EXPECT_EQ(listed, plain);
}

// The lines' tabs compare the counted and book quantities at 3 decimals: each tab lists the lines
// of the plain statement, counted on the rounding's either side, a hundredth or less apart,
// missing and negative (written by hand, their tabs set by the recount); "Pozycji" counts them
// whether they fit in the first page or not.
TEST_P(StocktakingScreens, EachLinesTabListsThePlainStatementsLines) {
    ASSERT_EQ(InsertRow("inwent", {{"ID", QString("S")}, {"DoID", QString("S")}, {"Ark", 0}, {"Poz", 0},
                                   {"Data", QString("20250105")}, {"Kod", QString("RO")},
                                   {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    const QList<std::pair<QVariant, QVariant>> counts{
        {1.0, 1.0},       {1.0004, 1.0001}, {2.0005, 2.0004}, {2.0004, 2.0005}, {3.0, 2.9996},
        {-1.5, -1.4996},  {0.0, 0.0004},    {QVariant(), 1.0}, {1.0, QVariant()}, {5.0, 4.0},
        {4.0, 5.0},       {0.1 + 0.2, 0.3},  {1.0099, 1.0},  {1.0, 1.0095},    {7.01, 7.0},
        {6.99, 7.0},      {-0.0049, 0.0049}, {0.0049, -0.0051}};
    for (int i = 0; i < counts.size(); ++i)
        ASSERT_EQ(InsertRow("inwent", {{"ID", QString("L%1").arg(i, 2, 10, QChar('0'))}, {"DoID", QString("S")},
                                       {"Ark", 1}, {"Poz", 1 + i}, {"Data", QString("20250105")},
                                       {"Kod", QString("K%1").arg(i)}, {"Nazw", QString("Towar")},
                                       {"Sp", counts[i].first}, {"Ka", counts[i].second},
                                       {"Wsk", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    ASSERT_TRUE(RecountStocktakingLines("S")) << S(LastExecError);
    TFInw f;
    f.show();
    f.CBidx->setCurrentIndex(0);
    const QStringList tabs{"1 = 1", "ROUND(Sp, 3) > ROUND(Ka, 3)", "ROUND(Sp, 3) < ROUND(Ka, 3)",
                           "ROUND(Sp, 3) = ROUND(Ka, 3)"};
    for (int at = 0; at < 2 * tabs.size(); ++at) {
        const int tab = at % tabs.size();
        f.LinesModel->PageSize = at < tabs.size() ? 200 : 3;
        f.TabC->setCurrentIndex(tab);
        f.LoadLines();
        QStringList plain;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT ID FROM " + Tab("inwent") + " WHERE DoID = 'S' AND ID <> DoID AND " +
                                      tabs[tab] + " AND Anul <> 'T' ORDER BY Ark, Poz, ID"));
        for (; !ds.Eof(); ds.Next()) plain << ds.Str("ID");
        EXPECT_EQ(S(f.STi->text()), S(QString::number(plain.size()))) << at;
        while (f.LinesModel->canFetchMore({})) f.LinesModel->fetchMore({});
        QStringList listed;
        for (int r = 0; r < f.LinesModel->rowCount(); ++r) listed << f.LinesModel->Id(r);
        EXPECT_EQ(listed, plain) << at;
    }
}

// A stocktaking of the goods cards, begun by its start: 40 lines on two sheets, each card's stock
// its book quantity (a thousandth apart from the next card's, some negative).
class StocktakingCounts : public StocktakingScreens {
  protected:
    QString Start() {
        for (int i = 0; i < 40; ++i) {
            const QString kod = QString("K%1").arg(i, 2, 10, QChar('0'));
            EXPECT_EQ(InsertRow("towary", {{"ID", "T." + kod}, {"Kod", kod}, {"Mag", QString("1")},
                                           {"Nazw", "Towar " + kod}, {"TU", QString("T")},
                                           {"Gr", QString(i % 3 ? "G1" : "G2")},
                                           {"STAN", i % 5 == 4 ? -1.5 : 1 + i / 1000.0}, {"Cz", 2.0},
                                           {"Anul", QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        }
        TStocktakingStart s;
        s.date = QDate(2025, 12, 31);
        s.name = "Koniec roku";
        const TStocktakingResult r = StartStocktaking(s);
        EXPECT_TRUE(r.ok) << S(r.error);
        return r.id;
    }
    QString Line(const QString& id, const QString& kod) {
        return QueryValue("SELECT ID FROM " + Tab("inwent") + " WHERE DoID = ? AND Kod = ? AND ID <> DoID",
                          {id, kod})
            .toString();
    }
    // "Pozycji" of every tab with and without the counted lines, through pages of three, as the
    // plain statements count the lines; the group filter's counted by the database; and the tab's
    // lines, read to the end, those of the plain statement in each of the screen's orders (an
    // empty tab too).
    void ExpectCountsAsPlain(TFInw& f, const QString& id, const QString& step) {
        SCOPED_TRACE(S(step));
        const QStringList tabs{"1 = 1", "ROUND(Sp, 3) > ROUND(Ka, 3)", "ROUND(Sp, 3) < ROUND(Ka, 3)",
                               "ROUND(Sp, 3) = ROUND(Ka, 3)"};
        const QStringList orders{"Ark, Poz, ID", "Kod, ID", "Nazw, ID"};
        f.LinesModel->PageSize = 3;
        for (int order = 0; order < orders.size(); ++order)
        for (const bool counted : {true, false})
            for (const QString& group : {QString("-->Wszystkie"), QString("G2")})
                for (int tab = 0; tab < tabs.size(); ++tab) {
                    f.CBidx->setCurrentIndex(order);
                    f.CBpok->setChecked(counted);
                    if (f.CBgr->findText(group) < 0) f.CBgr->addItem(group);
                    f.CBgr->setCurrentIndex(f.CBgr->findText(group));
                    f.TabC->setCurrentIndex(tab);
                    f.LoadLines();
                    const QString where = " WHERE DoID = ? AND ID <> DoID AND " + tabs[tab] +
                                          (counted ? "" : " AND (Wsk IS NULL OR Wsk <> 'T')") +
                                          (group.startsWith("-->") ? "" : " AND Gr = 'G2'") + " AND Anul <> 'T'";
                    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("inwent") + where, {id});
                    EXPECT_EQ(S(f.STi->text()), S(n.toString())) << tab << " " << counted << " " << S(group);
                    QStringList plain;
                    TDataSet ds;
                    EXPECT_TRUE(OpenQuery(ds, "SELECT ID FROM " + Tab("inwent") + where + " ORDER BY " + orders[order], {id}));
                    for (; !ds.Eof(); ds.Next()) plain << ds.Str("ID");
                    while (f.LinesModel->canFetchMore({})) f.LinesModel->fetchMore({});
                    QStringList listed;
                    for (int r = 0; r < f.LinesModel->rowCount(); ++r) listed << f.LinesModel->Id(r);
                    EXPECT_EQ(listed, plain) << S(orders[order]) << " " << tab << " " << counted << " " << S(group);
                }
        f.CBidx->setCurrentIndex(1);
        f.CBpok->setChecked(true);
        f.CBgr->setCurrentIndex(0);
        f.TabC->setCurrentIndex(0);
    }
};

// The tabs and the counts the header keeps follow every writer of the lines: the counted
// quantities typed, added to and the book ones changed, near their book quantity at the
// thousandth, a hundredth and nine thousandths away, a line added from the shelves, a workbook
// imported, the whole sheets filled and cleared.
TEST_P(StocktakingCounts, PozycjiOfEachTabFollowsEveryWriteOfTheLines) {
    const QString id = Start();
    ASSERT_FALSE(HasFailure());
    TFInw f;
    f.show();
    ASSERT_EQ(f.HeaderId(), id);
    ExpectCountsAsPlain(f, id, "start");
    struct Edit {
        const char* kod;
        TCountEdit edit;
        double value;
    };
    const QList<Edit> edits = {
        {"K01", TCountEdit::SetCounted, 1.0014},   {"K02", TCountEdit::SetCounted, 1.0024},
        {"K03", TCountEdit::SetCounted, 1.0026},   {"K05", TCountEdit::SetCounted, 0.99},
        {"K06", TCountEdit::SetCounted, 7},        {"K06", TCountEdit::AddCounted, -5.994},
        {"K07", TCountEdit::SetBook, 0.5},         {"K08", TCountEdit::SetPrice, 3.5},
        {"K09", TCountEdit::SetCounted, -1.5},     {"K09", TCountEdit::SetCounted, -1.4996},
        {"K01", TCountEdit::SetCounted, 2},        {"K15", TCountEdit::SetCounted, 1.025},
        {"K16", TCountEdit::SetCounted, 1.025},    {"K17", TCountEdit::SetCounted, 1.008},
        {"K18", TCountEdit::SetCounted, 1.008},    {"K21", TCountEdit::SetCounted, 1.021},
        {"K21", TCountEdit::SetBook, 1.011},
        {"K22", TCountEdit::AddCounted, 1.0136},   {"K22", TCountEdit::SetBook, 1.0226},
    };
    for (const Edit& e : edits) ASSERT_TRUE(EditStocktakingLine(Line(id, e.kod), e.edit, e.value)) << e.kod;
    ExpectCountsAsPlain(f, id, "edits");
    ASSERT_TRUE(AddStocktakingLine(id, "K04", 3).ok) << S(LastExecError);
    ASSERT_TRUE(AddStocktakingLine(id, "K10", 0).ok) << S(LastExecError);
    ExpectCountsAsPlain(f, id, "added");
    const TCountImportResult imported = ImportCounts(
        id, {TCountRow{2, "K11", "1.011", ""}, TCountRow{3, "K12", "5", ""}, TCountRow{4, "K11", "0,5", ""},
             TCountRow{5, "XX", "1", ""}});
    ASSERT_TRUE(imported.ok) << S(imported.error);
    ExpectCountsAsPlain(f, id, "imported");
    ASSERT_TRUE(AutoFillCounts(id));
    ExpectCountsAsPlain(f, id, "filled");
    ASSERT_TRUE(EditStocktakingLine(Line(id, "K13"), TCountEdit::AddCounted, 0.0004));
    ASSERT_TRUE(ClearCounts(id));
    ExpectCountsAsPlain(f, id, "cleared");
}

INSTANTIATE_TEST_SUITE_P(Engines, StocktakingCounts, test::AllEngines(), test::EngineNamer());

// Run as a child process: one workstation counting the lines of the goods codes CODES (each the
// count of its value, "K01=2,K02=0.5") of the stocktaking ID at the agreed moment, then adding a
// line of the code ADD from the shelves. Exit code 0 done, 3 refused.
TEST(StocktakingStations, DISABLED_CountingStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    const QString id = test::StationSession::Value("ID");
    QList<std::pair<QString, double>> counts;
    for (const QString& c : test::StationSession::Value("CODES").split(',')) {
        const QString line = QueryValue("SELECT ID FROM " + Tab("inwent") +
                                            " WHERE DoID = ? AND Kod = ? AND ID <> DoID AND Ark <> 0",
                                        {id, c.section('=', 0, 0)})
                                 .toString();
        counts.append({line, c.section('=', 1).toDouble()});
    }
    station.WaitForStart();
    bool ok = true;
    for (const auto& [line, value] : counts) ok = ok && EditStocktakingLine(line, TCountEdit::SetCounted, value);
    ok = ok && AddStocktakingLine(id, test::StationSession::Value("ADD"), 1).ok;
    test::ReportStation(ok, ok ? QString("counted") : LastExecError);
}

class StocktakingStationsTest : public StocktakingCounts {};

// Three stations count lines of one stocktaking at the same moment, each its own and two of them
// one line together, and each adds a line: what "Pozycji" shows for each tab is what the lines
// hold, whichever station wrote last.
TEST_P(StocktakingStationsTest, StationsCountingAtOnceKeepTheCountsOfTheLines) {
    const QString id = Start();
    ASSERT_FALSE(HasFailure());
    const QList<test::StationOutcome> outcomes = test::RunStations(
        db_->Settings(), "StocktakingStations.DISABLED_CountingStation",
        {{{"ID", id}, {"CODES", "K01=2,K02=1.002,K03=0.5,K20=3"}, {"ADD", "K30"}},
         {{"ID", id}, {"CODES", "K05=1.005,K06=1.0064,K07=0,K20=1.02"}, {"ADD", "K31"}},
         {{"ID", id}, {"CODES", "K08=9,K09=-1.5,K10=1.01"}, {"ADD", "K30"}}});
    for (const test::StationOutcome& o : outcomes)
        EXPECT_TRUE(o.exitCode == 0 || o.Refused()) << o.output.right(2000).constData();
    TFInw f;
    f.show();
    ExpectCountsAsPlain(f, id, "stations");
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, StocktakingStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql), test::EngineNamer());

INSTANTIATE_TEST_SUITE_P(Engines, StocktakingScreens, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, StocktakingSheets, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
