// The payments list read on by seeks: for every order, with equal dates and numbers, empty
// numbers and a filter, the pages hold exactly the rows of the whole query in its order; the
// search moves to the first matching row, counted and read by a seek, and never narrows the list.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <functional>
#include <sqlite3.h>

#include "core/SqliteFunctions.h"
#include "core/StatementLog.h"
#include "core/tests/ListReloads.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/SqlRowModel.h"

#include "payments/TFplatn.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

// The IDs of the filter's list read whole by its own statement, in its order.
QStringList WholeListIds(const PaymentsFilter& f) {
    QVariantList p;
    QStringList ids;
    TDataSet ds;
    EXPECT_TRUE(OpenQuery(ds, PaymentsListSql(f, &p), p)) << S(LastExecError);
    for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
    return ids;
}

class PaymentsListTest : public test::PaymentDbTest {
  protected:
    void AddPayments() {
        Transaction t;
        for (int i = 0; i < 70; ++i) {
            const QString nr = i % 9 == 4 ? QString() : QString("KP/%1").arg(i % 7);
            Row row{{"ID", QString("P%1").arg(i, 3, 10, QChar('0'))},
                    {"KB", QString(i % 3 == 0 ? "B" : "K")},
                    {"Ki", QString("i")},
                    {"Data", QString("202405%1").arg(1 + i % 4, 2, 10, QChar('0'))},
                    {"Fak", QString("FV/%1").arg(i % 5)},
                    {"Alias", QString(i % 2 ? "ABC" : "XYZ")},
                    {"Wart", double(i)},
                    {"Anul", QString(i == 13 ? "T" : "N")},
                    {"Wers", 0}};
            if (!nr.isEmpty()) row.append({"NrR", nr});
            ASSERT_EQ(InsertRow("platn", row), 1);
        }
        ASSERT_TRUE(t.Commit());
    }
};

TEST_P(PaymentsListTest, PagesReadBySeeksMatchTheWholeQueryInEveryOrder) {
    AddPayments();
    for (int order = 0; order < 4; ++order)
        for (const QString alias : {QString(), QString("ABC")}) {
            PaymentsFilter f;
            f.from = "20240101";
            f.to = "20241231";
            f.order = order;
            f.alias = alias;
            const QStringList whole = WholeListIds(f);
            TPaymentsRowModel model;
            model.PageSize = 8;
            ASSERT_TRUE(model.SetFilter(f));
            while (model.canFetchMore({})) model.fetchMore({});
            QStringList paged;
            for (int r = 0; r < model.rowCount(); ++r) paged << model.Id(r);
            EXPECT_EQ(S(paged.join(" ")), S(whole.join(" ")))
                << "order " << order << " " << S(alias);
        }
}

// The engine's work for what runs in `read` (SQLite: the steps of its virtual machine, counted a
// hundred at a time).
qint64 EngineSteps(const std::function<void()>& read) {
    sqlite3* h = SqliteHandleOf(DM1->Db());
    qint64 steps = 0;
    sqlite3_progress_handler(
        h, 100, [](void* n) { return ++*static_cast<qint64*>(n), 0; }, &steps);
    read();
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    return steps;
}

// The list of the year 2024 in the order.
PaymentsFilter Year2024(int order = 0) {
    PaymentsFilter f;
    f.from = "20240101";
    f.to = "20241231";
    f.order = order;
    return f;
}

// The day of the i-th of the dated payments below, so many a day from the year's start.
QString DayOfPayment(int i, int perDay) {
    return QDate(2024, 1, 1).addDays(i / perDay).toString("yyyyMMdd");
}

// So many payments, so many a day, a few cancelled and some of a day with no number among
// numbered ones; their IDs "P" and five digits of their number (one statement: SQLite's).
void AddDatedPayments(int payments, int perDay) {
    ASSERT_EQ(ExecSql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                      "INSERT INTO " + Tab("platn") + " (ID, KB, Ki, Data, NrR, Anul, Wers) "
                      "SELECT 'P' || substr('0000' || i, -5, 5), 'K', 'i', "
                      "strftime('%Y%m%d', '2024-01-01', '+' || (i / ?) || ' days'), "
                      "CASE WHEN i % 10 <> 3 THEN 'KP/' || (i % 7) END, "
                      "CASE WHEN i % 97 = 5 THEN 'T' ELSE 'N' END, 0 FROM n",
                      {payments, perDay}),
              1)
        << S(LastExecError);
}

// Newest first, a page far down the list is read from the last row read, a searched date's rows
// before it are counted from its date on and the first date beginning with typed digits is
// sought where such dates end, the rows above a found one read back from it: on SQLite the far
// page costs the engine no more than one near the top, a date near the top about as much as a
// page, a month's digits what its day's do and the rows above a far date a page, where they
// walked from the period's end past every row before them, counted the whole period or counted
// the rows above off from the list's start. The rows and the found rows are the whole query's.
TEST_P(PaymentsListTest, PagesAndDatesOfTheDateOrderCostWhatTheirOwnRowsCost) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the engine's steps are SQLite's";
    const int payments = 3000;
    const auto dateOf = [](int i) { return DayOfPayment(i, 10); };
    AddDatedPayments(payments, 10);
    const PaymentsFilter f = Year2024();
    const QStringList whole = WholeListIds(f);
    TPaymentsRowModel model;
    model.PageSize = 20;
    ASSERT_TRUE(model.SetFilter(f));
    qint64 nearPage = 0, farPage = 0;
    while (model.canFetchMore({})) {
        const int at = model.rowCount();
        const qint64 steps = EngineSteps([&] { model.fetchMore({}); });
        if (at == 20) nearPage = steps;
        if (at == 2800) farPage = steps;
    }
    QStringList paged;
    for (int r = 0; r < model.rowCount(); ++r) paged << model.Id(r);
    EXPECT_EQ(S(paged.join(" ")), S(whole.join(" ")));
    ASSERT_GT(nearPage, 0);
    EXPECT_LE(farPage, 2 * nearPage) << "near " << nearPage << ", far " << farPage;

    // The search of a date's text, the steps it cost; it lands on the newest payment of the
    // first date that begins with it.
    const auto located = [&](const QString& text) {
        TPaymentsRowModel m;
        m.PageSize = 20;
        EXPECT_TRUE(m.SetFilter(f));
        int row = -1;
        const qint64 steps = EngineSteps([&] { row = m.LocatePrefix(text); });
        int expected = -1;
        for (int r = 0; r < whole.size() && expected < 0; ++r)
            if (dateOf(whole[r].mid(1).toInt()).startsWith(text)) expected = r;
        EXPECT_EQ(row, expected) << S(text);
        if (row >= 0) EXPECT_EQ(S(m.Id(row)), S(whole[row])) << S(text);
        // The rows above it, left unread, read when shown: the list's, at a page's cost.
        if (row > 0) {
            QString above;
            const qint64 aboveSteps = EngineSteps([&] { above = m.Id(row - 1); });
            EXPECT_EQ(S(above), S(whole[row - 1])) << S(text);
            EXPECT_LE(aboveSteps, 2 * nearPage) << S(text) << " the row above " << aboveSteps;
            for (int r = row - 2; r >= std::max(0, row - 45); --r)
                if (m.Id(r) != whole[r]) {
                    ADD_FAILURE() << S(text) << " row " << r << ": " << S(m.Id(r));
                    break;
                }
        }
        return steps;
    };
    // A day near the top: its rows before it counted and its page read cost about as much as a
    // page, however long the period.
    const qint64 nearDate = located(dateOf(payments - 15));
    EXPECT_LE(nearDate, 4 * nearPage) << "a page " << nearPage << ", a near date " << nearDate;
    // A month far down typed as its first digits costs what its newest day typed whole costs
    // (the rows before it counted), its first day sought at the month's end.
    const qint64 day = located("20240229"), month = located("202402");
    EXPECT_LE(month, day * 5 / 4) << "the month " << month << ", its day " << day;
    located("2023");
    located("2024013");
}

// Once the positions of the date page's order are read (as the window does when idle), a date
// far down is counted from the nearest of them: a date twice as far down costs the engine about
// what the nearer one costs, where the rows before it were counted one by one. The found rows and
// those around them are the whole query's.
TEST_P(PaymentsListTest, AFarDateIsCountedFromTheKeptPositionsOfTheDateOrder) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the positions are kept on SQLite";
    const int perDay = 100;
    AddDatedPayments(36000, perDay);
    const PaymentsFilter f = Year2024();
    const QStringList whole = WholeListIds(f);
    TPaymentsRowModel model;
    model.PageSize = 20;
    ASSERT_TRUE(model.SetFilter(f));
    while (model.ReadDatePositions(8)) {}
    const auto located = [&](int day) {
        const QString text = DayOfPayment(day * perDay, perDay);
        int row = -1;
        const qint64 steps = EngineSteps([&] { row = model.LocatePrefix(text); });
        int expected = -1;
        for (int r = 0; r < whole.size() && expected < 0; ++r)
            if (DayOfPayment(whole[r].mid(1).toInt(), perDay) == text) expected = r;
        EXPECT_EQ(row, expected) << S(text);
        for (int r = std::max(0, row - 3); row >= 0 && r < std::min(model.rowCount(), row + 20); ++r)
            EXPECT_EQ(S(model.Id(r)), S(whole[r])) << S(text) << " row " << r;
        return steps;
    };
    // Days about 18,000 and 35,500 rows down, and one of a step's first rows.
    const qint64 half = located(180), far = located(5), atStep = located(349);
    EXPECT_LE(far, half * 3 / 2) << "half way " << half << ", twice as far " << far;
    EXPECT_GT(atStep, 0);
}

TEST_P(PaymentsListTest, SearchMovesToTheFirstMatchingRowInEveryOrderWithoutNarrowing) {
    AddPayments();
    struct Case {
        int order;
        QString text;
        QString field;
    };
    const Case cases[] = {
        {0, "20240503", "Data"},  {0, "202405", "Data"}, {0, "2023", "Data"},
        {0, "202405031", "Data"}, {1, "kp/5", "NrR"},    {1, "KP/0", "NrR"},
        {2, "fv/3", "Fak"},       {2, "FV/0", "Fak"},    {3, "xy", "Alias"},
        {3, "Q", "Alias"},
    };
    for (const Case& c : cases) {
        PaymentsFilter f;
        f.from = "20240101";
        f.to = "20241231";
        f.order = c.order;
        QVariantList p;
        QStringList whole;
        int expected = -1;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, PaymentsListSql(f, &p), p));
        for (; !ds.Eof(); ds.Next()) {
            if (expected < 0 && ds.Str(c.field).startsWith(c.text, Qt::CaseInsensitive))
                expected = int(whole.size());
            whole << ds.Str("ID");
        }
        TPaymentsRowModel model;
        model.PageSize = 8;
        ASSERT_TRUE(model.SetFilter(f));
        const int row = model.LocatePrefix(c.text);
        EXPECT_EQ(row, expected) << c.order << " " << S(c.text);
        if (row >= 0) EXPECT_EQ(S(model.Id(row)), S(whole[row]));
        // The rows left unread before it and the pages after it make the whole list.
        while (model.canFetchMore({})) model.fetchMore({});
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r) shown << model.Id(r);
        EXPECT_EQ(S(shown.join(" ")), S(whole.join(" "))) << c.order << " " << S(c.text);
    }
}

// The client page's search ignores the case of every letter, Polish ones and others too, and
// takes "%", "_" and "!" as they are typed; the search is looked for from the least text that can
// match, which must never pass a match by.
TEST_P(PaymentsListTest, SearchOnTheClientPageIgnoresLetterCaseAndTakesWildcardsAsTyped) {
    const QStringList aliases = {"ABC",  QString::fromUtf8("abd"), QString::fromUtf8("ŁAD"),
                                 QString::fromUtf8("łaz"), "Zeta", "_x", "A%B", "A!C",
                                 QString::fromUtf8("Ąb"), QString::fromUtf8("Éa"), "abc",
                                 QString()};
    {
        Transaction t;
        for (int i = 0; i < 3 * aliases.size(); ++i) {
            const QString alias = aliases[i % aliases.size()];
            Row row{{"ID", QString("P%1").arg(i, 3, 10, QChar('0'))},
                    {"KB", QString("K")},
                    {"Ki", QString("i")},
                    {"Data", QString("2024050%1").arg(1 + i % 3)},
                    {"NrR", QString("KP/%1").arg(i)},
                    {"Anul", QString(i == 4 ? "T" : "N")},
                    {"Wers", 0}};
            if (!alias.isNull()) row.append({"Alias", alias});
            ASSERT_EQ(InsertRow("platn", row), 1);
        }
        ASSERT_TRUE(t.Commit());
    }
    PaymentsFilter f;
    f.from = "20240101";
    f.to = "20241231";
    f.order = 3;
    QVariantList p;
    QStringList whole, wholeAliases;
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, PaymentsListSql(f, &p), p));
    for (; !ds.Eof(); ds.Next()) {
        whole << ds.Str("ID");
        wholeAliases << ds.Str("Alias");
    }
    for (const QString text :
         {QString("ab"), QString::fromUtf8("ł"), QString::fromUtf8("łA"), QString::fromUtf8("ŁAZ"),
          QString::fromUtf8("ą"), QString::fromUtf8("é"), QString("z"), QString("_"),
          QString("a%"), QString("a!"), QString("x"), QString("abc")}) {
        int expected = -1;
        for (int r = 0; r < wholeAliases.size() && expected < 0; ++r)
            if (wholeAliases[r].toUpper().startsWith(text.toUpper())) expected = r;
        TPaymentsRowModel model;
        model.PageSize = 4;
        model.FarPageSize = 2;
        ASSERT_TRUE(model.SetFilter(f));
        const int row = model.LocatePrefix(text);
        EXPECT_EQ(row, expected) << S(text);
        if (row >= 0) EXPECT_EQ(S(model.Id(row)), S(whole[row])) << S(text);
        // The rows before the found one, read when shown, and those after it are the list's.
        while (model.canFetchMore({})) model.fetchMore({});
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r) shown << model.Id(r);
        EXPECT_EQ(S(shown.join(" ")), S(whole.join(" "))) << S(text);
    }
}

// The client page's search over a list several steps of the kept positions long (runs of one
// client across a step, a run longer than one, cancelled payments): the first key of a session
// near the top, then a far one, nearer ones, the last client, and after a payment added before
// them, each lands on the list's own row, the rows read before and after it being the list's. On
// SQLite no key reads the positions step by step up to its row: the rows before it are counted
// from the nearest row an earlier key found (the list's first value at first), so that a far key
// runs no more statements than one near the top; the same rows once the positions are read a
// step apart between them.
TEST_P(PaymentsListTest, ClientSearchFindsTheListsRowCountingFromTheNearestKnownRow) {
    const int payments = 4800;
    const auto aliasOf = [](int i) {
        // 10 payments of each client, 1,100 of the one in the middle.
        const int c = i < 3000 ? i / 10 : i < 4100 ? 300 : (i - 1100) / 10;
        return QString("KL%1").arg(c, 4, 10, QChar('0'));
    };
    {
        Transaction t;
        for (int i = 0; i < payments; ++i)
            ASSERT_EQ(InsertRow("platn",
                                {{"ID", QString("P%1").arg(i, 5, 10, QChar('0'))},
                                 {"KB", QString("K")},
                                 {"Ki", QString("i")},
                                 {"Data", QString("2024%1").arg(101 + i % 28, 4, 10, QChar('0'))},
                                 {"NrR", QString("KP/%1").arg(i)},
                                 {"Alias", aliasOf((i * 7) % payments)},
                                 {"Anul", QString(i % 97 == 5 ? "T" : "N")},
                                 {"Wers", 0}}),
                      1);
        ASSERT_TRUE(t.Commit());
    }
    PaymentsFilter f;
    f.from = "20240101";
    f.to = "20241231";
    f.order = 3;
    const auto whole = [&] {
        QVariantList p;
        QList<QPair<QString, QString>> rows;  // ID, Alias
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, PaymentsListSql(f, &p), p));
        for (; !ds.Eof(); ds.Next()) rows << qMakePair(ds.Str("ID"), ds.Str("Alias"));
        return rows;
    };
    const bool kept = DM1->Dialect() == SqlDialect::SQLite;
    ForgetOrderedPositions();
    TPaymentsRowModel model;
    model.PageSize = 20;
    model.FarPageSize = 10;
    int firstKeyStatements = -1;  // of the first key after the positions are read, near the top
    const auto expectRow = [&](const char* text, const char* when) {
        ASSERT_TRUE(model.SetFilter(f));
        const auto rows = whole();
        int expected = -1;
        for (int r = 0; r < rows.size() && expected < 0; ++r)
            if (rows[r].second.startsWith(text, Qt::CaseInsensitive)) expected = r;
        RecordStatementRuns(true);
        const int row = model.LocatePrefix(text);
        const QList<TRecordedStatement> run = RecordedStatementRuns();
        RecordStatementRuns(false);
        ASSERT_EQ(row, expected) << when << " " << text;
        if (kept) {
            for (const TRecordedStatement& st : run)
                EXPECT_FALSE(st.sql.contains("LIMIT 1 OFFSET")) << when << " " << text;
            if (firstKeyStatements < 0) firstKeyStatements = int(run.size());
            EXPECT_LE(run.size(), firstKeyStatements) << when << " " << text;
        }
        for (int r = std::max(0, row - 15); r < std::min(int(rows.size()), row + 25); ++r) {
            while (r >= model.rowCount() && model.canFetchMore({})) model.fetchMore({});
            ASSERT_EQ(S(model.Id(r)), S(rows[r].first)) << when << " " << text << " row " << r;
        }
    };
    const auto keys = {"kl", "KL0350", "KL0299", "KL03", "KL0300", "KL0369", "kl0"};
    for (const char* text : keys) expectRow(text, "first");
    // The positions read a step at a time, as the screen reads them when idle, around and between
    // the rows the keys found: the same rows again.
    if (kept) {
        QVariantList p;
        const QString sql = PaymentsListSql(f, &p);
        int parts = 0;
        while (PrepareOrderedPositionsPart(OrderedListOf(sql, p), 1)) ++parts;
        EXPECT_GT(parts, 2);
    }
    for (const char* text : keys) expectRow(text, "after the positions were read");
    // A payment of an early client: the positions are read again.
    firstKeyStatements = -1;
    ASSERT_EQ(InsertRow("platn", {{"ID", QString("P99999")},
                                  {"KB", QString("K")},
                                  {"Data", QString("20240301")},
                                  {"Alias", QString("KL0001")},
                                  {"Anul", QString("N")},
                                  {"Wers", 0}}),
              1);
    for (const char* text : {"KL0301", "KL0002", "KL0369"}) expectRow(text, "after a payment");
}

// The window's reloads replace its rows in place and show its panels once, after the current row
// is set: what the user sees (the rows, the current row, the client, the note and the invoices of
// the payment, the selection) is what a window reset at each reload shows, after a key of the
// search, each order's tab, a filter, a refresh after another station's write (the current
// payment's note and invoices changed, a payment added before it, the current one cancelled),
// a far row found by the search.
TEST_P(PaymentsListTest, AReloadInPlaceShowsWhatAResetShows) {
    AddPayments();
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("platn") + " SET IDk = ? WHERE Alias = ?", {"K1", "ABC"}));
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("platn") + " SET Opis = ? WHERE KB = ?", {"z banku", "B"}));
    TFplatn kept, reset;
    reset.ReloadInPlace = false;
    int resets = 0;
    QObject::connect(kept.Model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (TFplatn* w : {&kept, &reset}) {
        w->Model->PageSize = 8;
        w->Model->FarPageSize = 3;
        w->DTod->setDate(QDate(2024, 1, 1));
        w->DTdo->setDate(QDate(2024, 12, 31));
        w->show();
    }
    const auto seen = [](TFplatn& w) {
        QStringList ids;
        for (int r = 0; r < std::min(w.Model->rowCount(), 30); ++r) ids << w.Model->Id(r);
        return S(QStringList{ids.join(' '), QString::number(w.Model->rowCount()),
                             QString::number(w.CurrentRow()) + " " + w.CurrentId(),
                             w.SelectedIds().join(' '), w.HLB->text(), w.M1->toPlainText(),
                             w.LV->text()}
                     .join('\n'));
    };
    const auto page = [](int p) { return [p](TFplatn& w) { w.PageSz->setCurrentIndex(p); }; };
    const auto refreshAt = [](int row) {
        return [row](TFplatn& w) {
            w.SelectRow(row);
            w.Refresh();
        };
    };
    const QString current = "P010";
    test::ExpectReloadsAlike<TFplatn>(kept, reset, seen, {
        {"the cursor down, a reload", {}, refreshAt(5)},
        {"the number's tab", {}, page(1)},
        {"the client's tab, a key", {},
         [](TFplatn& w) {
             w.PageSz->setCurrentIndex(3);
             w.Esz->setText("X");
         }},
        {"a far row by the search, a reload", {},
         [](TFplatn& w) {
             w.Esz->setText("XYZ");
             w.SelectRow(w.CurrentRow() + 20);
             w.Refresh();
         }},
        {"the date's tab", {}, page(0)},
        {"the current payment's note and invoices changed by another station",
         [&] {
             ASSERT_EQ(ExecSql("UPDATE " + Tab("platn") + " SET Opis = ? WHERE ID = ?",
                               {"poprawiona", current}),
                       1);
             ASSERT_EQ(InsertRow("platny", {{"ID", QString("Y1")}, {"IDp", current},
                                            {"RFp", QString("F")}, {"RejD", QString("FV/7")},
                                            {"Wart", 12.5}, {"Anul", QString("N")},
                                            {"Wers", 0}}),
                       1);
         },
         [&](TFplatn& w) {
             ASSERT_TRUE(w.SelectId(current));
             w.Refresh();
         }},
        {"a payment added before it",
         [] {
             ASSERT_EQ(InsertRow("platn", {{"ID", QString("P000A")}, {"KB", QString("K")},
                                           {"Ki", QString("i")}, {"Data", QString("20240101")},
                                           {"Alias", QString("ABC")}, {"IDk", QString("K1")},
                                           {"Anul", QString("N")}, {"Wers", 0}}),
                       1);
         },
         [](TFplatn& w) { w.Refresh(); }},
        {"the current payment cancelled",
         [&] {
             ASSERT_EQ(ExecSql("UPDATE " + Tab("platn") + " SET Anul = ? WHERE ID = ?",
                               {"T", current}),
                       1);
         },
         [](TFplatn& w) { w.Refresh(); }},
        {"a filter of one client", {},
         [](TFplatn& w) {
             w.EAlias->setText("ABC");
             w.Bflt->click();
         }},
        {"a filter of nobody", {},
         [](TFplatn& w) {
             w.EAlias->setText("NIKT");
             w.Bflt->click();
         }},
        {"the filter cleared", {},
         [](TFplatn& w) {
             w.EAlias->clear();
             w.Bflt->click();
         }},
    });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(kept.LV->text().isEmpty() || !kept.CurrentId().isEmpty());
    EXPECT_EQ(resets, 0) << "no reload reset the grid";
}

INSTANTIATE_TEST_SUITE_P(Engines, PaymentsListTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
