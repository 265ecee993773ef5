// The table passes of the synchronisation, the company database on every engine: the high-water
// mark in the company's numbering with strictly greater batches over the (Wers, key) index, the
// conflict rules by table, the rule filters, the lines with their stock on both sides, and runs
// broken at every statement followed by a rerun that finishes the work and does nothing twice.
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "core/StatementLog.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/tests/PlanReads.h"
#include "core/tests/SaveFaults.h"
#include "database/Schema.h"
#include "exchange/sync/SyncRun.h"
#include "exchange/sync/tests/SyncFixture.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela::test {
namespace {

ExchangeMark MarkOf(const QString& table) {
    ExchangeMark m;
    EXPECT_TRUE(ReadExchangeMark("S", table, &m, Mobile)) << S(LastExecError);
    return m;
}

using SyncPassesTest = SyncTest;

TEST_P(SyncPassesTest, PullReadsStrictlyGreaterBatchesFromTheMarkInTheCompanysNumbering) {
    // Keys whose order depends on the collation (upper and lower case), rows of several earlier
    // sessions, and a row with an empty key, which is never carried.
    const QStringList keys = {"b2", "A1", "c3", "D4", "a5", "E6", "f7"};
    for (int i = 0; i < keys.size(); ++i)
        Add(Company, "klienci",
            {{"ID", keys[i]}, {"Nazw", "K" + keys[i]}, {"Akt", i % 2 ? "T" : "N"}, {"Wers", i % 3}});
    Add(Company, "klienci", {{"ID", ""}, {"Nazw", "bez klucza"}, {"Akt", "N"}, {"Wers", 0}});
    // Earlier runs numbered up to 10.
    ASSERT_EQ(InsertRow("logfirmy", {{"ID", 10}, {"Firma", "firma"}}, Company), 1);

    // Batches of two rows: every row arrives once, whatever the engine's collation.
    ASSERT_TRUE(Run(2)) << S(last_.error);
    const qint64 n = last_.number;
    EXPECT_EQ(Count(Mobile, "klienci"), keys.size());
    EXPECT_EQ(Count(Mobile, "klienci", "ID = ''"), 0);
    EXPECT_EQ(statuses_[2 * 2], " klientów" + FormatPassCount(int(keys.size())) + "<-");
    // The changed rows got the session number on the company side and carry it to the mobile.
    for (int i = 1; i < keys.size(); i += 2) {
        EXPECT_EQ(Value(Company, "klienci", keys[i], "Wers").toLongLong(), n) << S(keys[i]);
        EXPECT_EQ(Value(Mobile, "klienci", keys[i], "Wers").toLongLong(), n) << S(keys[i]);
    }
    // The mark is the last row read, in the company's numbering and order.
    TDataSet last(Company);
    ASSERT_TRUE(OpenQuery(last, "SELECT TOP 1 * FROM " + Tab("klienci") +
                                    " WHERE ID > '' ORDER BY Wers DESC, ID DESC"));
    EXPECT_EQ(MarkOf("klienci"), (ExchangeMark{last.Int("Wers"), last.Str("ID")}));
    last.Close();
    // Received rows are marked for the other exchanges, not for this one.
    EXPECT_EQ(Value(Mobile, "klienci", "A1", "AktS").toString(), "N");
    EXPECT_EQ(Value(Mobile, "klienci", "A1", "AktR").toString(), "T");

    // Nothing changed: nothing is read again.
    ASSERT_TRUE(Run(2)) << S(last_.error);
    EXPECT_EQ(statuses_[2 * 2], " klientów<-");

    // A row changed in the company database, whose key lies before the mark's: the marking gives
    // it the new session number, so it lies after the mark and comes over alone.
    Change(Company, "klienci", "A1", "Nazw", "nowa nazwa");
    ASSERT_TRUE(Run(2)) << S(last_.error);
    EXPECT_EQ(statuses_[2 * 2], " klientów" + FormatPassCount(1) + "<-");
    EXPECT_EQ(Value(Mobile, "klienci", "A1", "Nazw").toString(), "nowa nazwa");
    EXPECT_EQ(Value(Mobile, "klienci", "A1", "Wers").toLongLong(), last_.number);
    EXPECT_EQ(MarkOf("klienci"), (ExchangeMark{last_.number, "A1"}));
    // Every run took two numbers of the company's log: n for the passes, n + 1 for the goods.
    EXPECT_EQ(last_.number, n + 4);
    EXPECT_EQ(Count(Company, "logfirmy"), 7);
}

TEST_P(SyncPassesTest, BatchReadsAreRangesOfTheWersKeyIndexWithoutASort) {
    if (engine() == Engine::Firebird) GTEST_SKIP() << "the plan is read on SQLite and MariaDB";
    for (const char* table : {"klienci", "spec", "wizyty", "ewid", "towary"}) {
        const SyncTableDef* t = FindSyncTable(table);
        ASSERT_TRUE(t);
        const SyncFilter f =
            SyncFilterOf(*t, "W", engine() == Engine::SQLite ? "U" : "W", "jan", "");
        for (QString sql : SyncBatchStatements(*t, f, 500)) {
            sql = RewriteTopClause(sql, DialectOfTag(Company));
            QSqlQuery q(DbOfTag(Company));
            q.prepare((engine() == Engine::SQLite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + sql);
            QVariantList params{qint64(3)};
            if (sql.contains("Wers = ?")) params << QString("k");
            params << f.params;
            for (const QVariant& v : params) q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << S(sql) << S(q.lastError().text());
            QStringList plan;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                plan << cells.join(" | ");
            }
            const QString text = plan.join("\n");
            if (engine() == Engine::SQLite) {
                EXPECT_TRUE(text.contains("INDEX")) << table << ": " << S(text);
                EXPECT_FALSE(text.contains("TEMP B-TREE")) << table << ": " << S(text);
                EXPECT_FALSE(text.contains("SCAN")) << table << ": " << S(text);
            } else {
                EXPECT_FALSE(text.contains("filesort")) << table << ": " << S(text);
            }
        }
    }
}

// A row changed on both sides between two runs: who wins, by table.
struct ConflictCase {
    const char* table;
    SyncSide winner;
};

TEST_P(SyncPassesTest, ConflictRulesByTable) {
    const ConflictCase cases[] = {
        {"defs", SyncSide::Mobile},    {"uzyt", SyncSide::Company},   {"klienci", SyncSide::Mobile},
        {"osoby", SyncSide::Mobile},   {"towary", SyncSide::Company}, {"faktury", SyncSide::Mobile},
        {"fakturycyk", SyncSide::Mobile}, {"dok", SyncSide::Mobile},  {"zakupy", SyncSide::Mobile},
        {"ewid", SyncSide::Mobile},    {"zams", SyncSide::Mobile},    {"zamsy", SyncSide::Mobile},
        {"zamz", SyncSide::Mobile},    {"zamzy", SyncSide::Mobile},   {"plmc", SyncSide::Mobile},
        {"wizyty", SyncSide::Mobile},  {"rapkb", SyncSide::Mobile},   {"platn", SyncSide::Mobile},
        {"platny", SyncSide::Mobile},  {"grd", SyncSide::Mobile},     {"spec", SyncSide::Mobile},
    };
    ASSERT_EQ(std::size(cases), size_t(SyncTableDefs().size()));
    // The column changed on both sides: a text every table has, outside every filter.
    auto column = [](const QString& t) { return t == "defs" ? QString("Nazw2") : QString("UZ"); };
    for (const ConflictCase& c : cases) {
        const SyncTableDef* t = FindSyncTable(c.table);
        ASSERT_TRUE(t) << c.table;
        EXPECT_EQ(SyncConflictWinner(c.table), c.winner) << c.table;
        Add(Company, c.table, {{t->key, "R1"}, {column(c.table), "jan"}});
    }
    ASSERT_TRUE(Run()) << S(last_.error);
    for (const ConflictCase& c : cases) {
        Change(Company, c.table, "R1", column(c.table), "firma");
        Change(Mobile, c.table, "R1", column(c.table), "mobil");
    }
    ASSERT_TRUE(Run()) << S(last_.error);
    EXPECT_TRUE(notices_.isEmpty()) << S(notices_.join("\n"));
    for (const ConflictCase& c : cases) {
        const QString want = c.winner == SyncSide::Mobile ? "mobil" : "firma";
        EXPECT_EQ(Value(Company, c.table, "R1", column(c.table)).toString(), want) << c.table;
        EXPECT_EQ(Value(Mobile, c.table, "R1", column(c.table)).toString(), want) << c.table;
        // Nothing is left for the synchronisation on either side.
        for (int tag : {Mobile, Company})
            EXPECT_EQ(Count(tag, c.table, PendingForExchange(ExchangeKind::Sync)), 0)
                << c.table << " " << tag;
    }
    // The next run carries nothing of these rows again but the goods the closing pass re-reads.
    ASSERT_TRUE(Run()) << S(last_.error);
    for (const QString& line : statuses_)
        if (line.endsWith("->")) EXPECT_FALSE(line.contains("<b>")) << S(line);
}

TEST_P(SyncPassesTest, UsersFlowFromTheCompanyAndGoodsPushOnlyAddsLiveNewCards) {
    Add(Company, "uzyt", {{"ID", "U1"}, {"Alias", "jan"}, {"Nazw", "Jan z biura"}});
    Add(Mobile, "uzyt", {{"ID", "U2"}, {"Alias", "mobilny"}, {"Nazw", "Nowy na USB"}});
    Add(Company, "towary", {{"ID", "T1"}, {"Kod", "A"}, {"Nazw", "biuro"}, {"TU", "T"}});
    Add(Mobile, "towary", {{"ID", "T2"}, {"Kod", "B"}, {"Nazw", "nowy"}, {"TU", "T"}});
    Add(Mobile, "towary",
        {{"ID", "T3"}, {"Kod", "C"}, {"Nazw", "anulowany"}, {"TU", "T"}, {"Anul", "T"}});
    for (bool mobileCopy : {false, true}) {
        SynchronisedFirm = mobileCopy;
        ASSERT_TRUE(Run()) << S(last_.error);
        // Never a mobile user in the company database, on a first run or later.
        EXPECT_EQ(Count(Company, "uzyt", "ID = 'U2'"), 0);
        EXPECT_EQ(Value(Mobile, "uzyt", "U1", "Nazw").toString(), "Jan z biura");
    }
    SynchronisedFirm = false;
    EXPECT_EQ(Value(Company, "towary", "T2", "Nazw").toString(), "nowy");
    EXPECT_EQ(Value(Company, "towary", "T2", "Wers").toLongLong(), last_.number - 2);
    EXPECT_EQ(Count(Company, "towary", "ID = 'T3'"), 0);
    // A mobile change of a card the company has never reaches it; the mobile row is in step.
    Change(Mobile, "towary", "T1", "Nazw", "zmiana na USB");
    ASSERT_TRUE(Run()) << S(last_.error);
    EXPECT_EQ(Value(Company, "towary", "T1", "Nazw").toString(), "biuro");
    EXPECT_EQ(Value(Mobile, "towary", "T1", "AktS").toString(), "N");
}

// Which company rows a pull brings under the rule letters.
struct FilterCase {
    const char* table;
    const char* kl;
    const char* dOrd;
    QStringList pulled;  // of the rows R1 (UZ jan), R2 (UZ ola), R3 (UZ ola, area PN), R4 (IDo '')
};

TEST_P(SyncPassesTest, RuleFiltersLimitWhatPullsMarkAndRead) {
    const FilterCase cases[] = {
        {"klienci", "W", "W", {"R1", "R2", "R3", "R4"}},
        {"klienci", "U", "W", {"R1"}},
        {"klienci", "A", "W", {"R3"}},
        {"osoby", "A", "W", {"R3"}},
        {"klienci", "W", "U", {"R1", "R2", "R3", "R4"}},
        {"faktury", "W", "U", {"R1"}},
        {"zams", "U", "U", {"R1"}},
        {"spec", "W", "U", {"R1"}},
        {"ewid", "W", "U", {"R1", "R4"}},
        {"platn", "U", "U", {"R1", "R2", "R3", "R4"}},
        {"towary", "U", "U", {"R1", "R2", "R3", "R4"}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.kl + c.dOrd);
        EmptySyncTables(Company);
        EmptySyncTables(Mobile);
        Add(Company, "defs", {{"ID", "AK1"}, {"Pole", "AKWUZ"}, {"Pole2", "jan"}, {"Nazw", "PN"}});
        const SyncTableDef* t = FindSyncTable(c.table);
        const bool records = QString(c.table) == "ewid";
        const bool areas = QString(c.table) == "klienci" || QString(c.table) == "osoby";
        auto row = [&](const char* id, const char* uz, const char* area, const char* ido) {
            Row r{{t->key, id}, {"UZ", uz}};
            if (QString(c.table) == "towary") r.append(std::pair<QString, QVariant>("Kod", id));
            if (areas) r.append(std::pair<QString, QVariant>("OW", area));
            if (records) r.append(std::pair<QString, QVariant>("IDo", ido));
            return r;
        };
        Add(Company, c.table, row("R1", "jan", "", "ola"));
        Add(Company, c.table, row("R2", "ola", "", "ola"));
        Add(Company, c.table, row("R3", "ola", "PN", "ola"));
        Add(Company, c.table, row("R4", "ola", "", ""));
        SyncSession s = NewSession();
        s.number = TakeSessionNumbers("firma");
        s.ruleKL = c.kl;
        s.ruleDO = c.dOrd;
        ASSERT_TRUE(SyncPull(*t, s)) << S(s.error);
        QStringList got;
        TDataSet ds(Mobile);
        ASSERT_TRUE(OpenQuery(ds, "SELECT " + t->key + " FROM " + Tab(c.table) + " ORDER BY " +
                                      t->key));
        for (; !ds.Eof(); ds.Next()) got << ds.Str(t->key);
        EXPECT_EQ(got, c.pulled);
        // Rows outside the filter keep their mark for a later pass whose filter takes them.
        EXPECT_EQ(Count(Company, c.table, PendingForExchange(ExchangeKind::Sync)),
                  4 - c.pulled.size());
    }
}

// ---- Lines with their stock ------------------------------------------------------------------

double CardStock(int tag, const QString& id) {
    return VariantRound3(QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE ID = ?", {id}, tag));
}

// The stock the company's lines of the code have moved, from the card's stock without them.
double LinesStock(const QString& code) {
    double sum = 0;
    TDataSet ds(Company);
    EXPECT_TRUE(OpenQuery(ds, "SELECT PR, il, Anul, KA, Typ FROM " + Tab("spec") + " WHERE Kod = ?",
                          {code}));
    for (; !ds.Eof(); ds.Next()) {
        const QString typ = ds.Str("Typ");
        if (typ == "PRO" || typ == "VZA" || typ == "VWE") continue;
        sum += LineMovement(ds.Str("PR"), ds.Float("il"), ds.Str("Anul") == "T" || ds.Str("KA") == "0").stock;
    }
    return sum;
}

struct LineCase {
    const char* name;
    // The company line before the run (nullptr: none) and the mobile line.
    std::optional<Row> company;
    Row mobile;
    double stockChange;  // of the company card "A" (stock 10 before)
    double issues, receipts;
    int cards;  // goods cards the postings touched
};

TEST_P(SyncPassesTest, LinesPostTheirStockInTheCompanyAndTheClosingPassBringsTheCardsBack) {
    auto line = [](const char* pr, double il, Row more = {}) {
        Row r{{"Kod", "A"}, {"Mag", "1"}, {"PR", pr}, {"il", il}, {"Typ", "FV"}, {"Cz", 10.0}};
        for (const auto& [col, v] : more) {
            bool replaced = false;
            for (auto& [k, old] : r)
                if (k == col) {
                    old = v;
                    replaced = true;
                }
            if (!replaced) r.append({col, v});
        }
        return r;
    };
    const LineCase cases[] = {
        {"new issue", std::nullopt, line("R", 2), -2, 2, 0, 1},
        {"new receipt", std::nullopt, line("P", 5), 5, 0, 5, 1},
        {"new cancelled line", std::nullopt, line("R", 2, {{"Anul", "T"}}), 0, 0, 0, 0},
        {"new pro forma line", std::nullopt, line("R", 2, {{"Typ", "PRO"}}), 0, 0, 0, 0},
        {"new line of an unknown code", std::nullopt, line("R", 2, {{"Kod", "ZZZ"}}), 0, 0, 0, 0},
        {"quantity 5 to 3", line("R", 5), line("R", 3), 2, -2, 0, 1},
        {"same quantity after rounding", line("R", 2), line("R", 2.0004), 0, 0, 0, 0},
        {"issue becomes a receipt", line("R", 2), line("P", 2), 4, -2, 2, 1},
        {"line cancelled", line("R", 2), line("R", 2, {{"Anul", "T"}}), 2, -2, 0, 1},
        {"cancelled line restored", line("R", 2, {{"Anul", "T"}}), line("R", 2, {{"Anul", "N"}}), -2, 2, 0, 1},
        {"another goods code", line("R", 2), line("R", 2, {{"Kod", "B"}}), 2, -2, 0, 2},
        {"price change only", line("R", 2), line("R", 2, {{"Cz", 12.5}}), 0, 0, 0, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySyncTables(Company);
        EmptySyncTables(Mobile);
        for (int tag : {Company, Mobile}) {
            Add(tag, "towary", {{"ID", "TA"}, {"Kod", "A"}, {"Mag", "1"}, {"TU", "T"}, {"STAN", 10.0},
                                {"PZ", 0.0}, {"RO", 0.0}, {"OstR", "20000101"}, {"Akt", "N"}});
            Add(tag, "towary", {{"ID", "TB"}, {"Kod", "B"}, {"Mag", "1"}, {"TU", "T"}, {"STAN", 10.0},
                                {"PZ", 0.0}, {"RO", 0.0}, {"Akt", "N"}});
        }
        if (c.company) {
            Row r = *c.company;
            r << Row{{"ID", "L1"}, {"Akt", "N"}, {"Wers", 1}};
            Add(Company, "spec", r);
            // The mobile had the company's line already (carried by an earlier run).
            Add(Mobile, "spec", r);
        }
        Row m = c.mobile;
        m.append(std::pair<QString, QVariant>("ID", "L1"));
        if (c.company)
            for (const auto& [col, v] : m) Change(Mobile, "spec", "L1", col, v);
        else
            Add(Mobile, "spec", m);
        const double baseA = 10 - LinesStock("A"), baseB = 10 - LinesStock("B");
        ASSERT_TRUE(Run()) << S(last_.error);
        EXPECT_TRUE(notices_.isEmpty()) << S(notices_.join("\n"));
        EXPECT_DOUBLE_EQ(CardStock(Company, "TA"), 10 + c.stockChange);
        EXPECT_DOUBLE_EQ(VariantRound3(Value(Company, "towary", "TA", "RO")), c.issues);
        EXPECT_DOUBLE_EQ(VariantRound3(Value(Company, "towary", "TA", "PZ")), c.receipts);
        // The invariant on both sides: the company's cards are their lines' movements, the
        // mobile's cards are the company's.
        EXPECT_DOUBLE_EQ(CardStock(Company, "TA"), baseA + LinesStock("A"));
        EXPECT_DOUBLE_EQ(CardStock(Company, "TB"), baseB + LinesStock("B"));
        for (const char* id : {"TA", "TB"}) {
            EXPECT_DOUBLE_EQ(CardStock(Mobile, id), CardStock(Company, id)) << id;
            EXPECT_EQ(Value(Mobile, "towary", id, "AktS").toString(), "N");
        }
        // A card the lines moved comes back under the closing pass's number n + 1.
        if (c.stockChange != 0)
            EXPECT_EQ(Value(Mobile, "towary", "TA", "Wers").toLongLong(), last_.number + 1);
        EXPECT_EQ(VariantRound3(Value(Company, "spec", "L1", "il")),
                  VariantRound3(Value(Mobile, "spec", "L1", "il")));
        EXPECT_EQ(statuses_.last(), " finalizacja" + FormatPassCount(1 + c.cards));
        // A second run moves nothing more.
        ASSERT_TRUE(Run()) << S(last_.error);
        EXPECT_DOUBLE_EQ(CardStock(Company, "TA"), 10 + c.stockChange);
        EXPECT_EQ(statuses_.last(), "finalizacja...");
    }
}

// ---- Broken runs -------------------------------------------------------------------------------

// A firm with work in several tables: clients and settings both ways, new and changed lines.
void BuildBrokenRunFixture() {
    for (int tag : {Company, Mobile}) {
        SyncTest::EmptySyncTables(tag);
        SyncTest::Add(tag, "towary", {{"ID", "TA"}, {"Kod", "A"}, {"Mag", "1"}, {"TU", "T"},
                                      {"STAN", 10.0}, {"PZ", 0.0}, {"RO", 3.0}, {"Akt", "N"}});
        SyncTest::Add(tag, "spec", {{"ID", "L4"}, {"Kod", "A"}, {"Mag", "1"}, {"PR", "R"},
                                    {"il", 3.0}, {"Typ", "FV"}, {"Akt", "N"}, {"Wers", 1}});
    }
    SyncTest::Add(Company, "klienci", {{"ID", "KC"}, {"Nazw", "z biura"}});
    SyncTest::Add(Company, "defs", {{"ID", "D1"}, {"Pole", "X"}, {"Nazw", "z'biura\"cytat"}});
    SyncTest::Add(Mobile, "klienci", {{"ID", "KM"}, {"Nazw", "z USB"}});
    auto line = [](const char* id, const char* pr, double il, const char* anul) {
        SyncTest::Add(Mobile, "spec", {{"ID", id}, {"Kod", "A"}, {"Mag", "1"}, {"PR", pr}, {"il", il},
                                       {"Typ", "FV"}, {"Anul", anul}});
    };
    line("L1", "R", 2, "N");
    line("L2", "P", 5, "N");
    line("L3", "R", 1, "T");
    line("L5", "R", 4, "N");
    SyncTest::Change(Mobile, "spec", "L4", "il", 1.0);
}

TEST_P(SyncPassesTest, ARunBrokenAtEveryStatementLeavesTheStockRightAndARerunFinishes) {
    // The lines of the fixture: 13 before any line, L4 -3 (already posted), then from the mobile
    // L1 -2, L2 +5, L3 none, L4 changed to -1, L5 -4.
    const double finalStock = 13 - 2 + 5 - 1 - 4;
    int every = engine() == Engine::SQLite ? 1 : 3;
    for (int n = 1;; n += every) {
        SCOPED_TRACE("statement " + std::to_string(n));
        BuildBrokenRunFixture();
        if (HasFatalFailure()) return;
        FailStatementAt(n);
        const bool ok = Run(2);
        const int ran = StatementsRun();
        FailStatementAt(0);
        // Whatever was carried, the company's card is exactly its lines' movements.
        EXPECT_DOUBLE_EQ(CardStock(Company, "TA"), 13 + LinesStock("A"));
        if (ok && ran < n) break;  // the whole run went through
        // The rerun finishes the work, and nothing is carried twice.
        ASSERT_TRUE(Run(2)) << S(last_.error);
        EXPECT_DOUBLE_EQ(CardStock(Company, "TA"), finalStock);
        EXPECT_DOUBLE_EQ(CardStock(Mobile, "TA"), finalStock);
        EXPECT_EQ(Count(Company, "spec"), 5);
        EXPECT_EQ(Count(Company, "klienci", "ID = 'KM'"), 1);
        EXPECT_EQ(Count(Mobile, "klienci", "ID = 'KC'"), 1);
        EXPECT_EQ(Value(Mobile, "defs", "D1", "Nazw").toString(), "z'biura\"cytat");
        for (const char* t : {"spec", "klienci", "towary"})
            EXPECT_EQ(Count(Mobile, t, PendingForExchange(ExchangeKind::Sync)), 0) << t;
        if (HasFailure()) return;
        ASSERT_LT(n, 2000);
    }
}

TEST_P(SyncPassesTest, AStoppedRunKeepsItsBatchesAndTheNextRunGoesOn) {
    for (int i = 0; i < 9; ++i)
        Add(Company, "klienci", {{"ID", QString("K%1").arg(i)}, {"Nazw", "k"}});
    SyncSession s = NewSession();
    s.number = TakeSessionNumbers("firma");
    s.batchSize = 2;
    int calls = 0;
    QList<int> positions;
    s.progress = [&](int position, qint64 done, qint64 total) {
        if (total != 9) return true;  // the other tables' passes
        positions << position;
        return ++calls < 3;  // the user stops after the second batch of clients
    };
    EXPECT_FALSE(RunSyncPasses(s));
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(Count(Mobile, "klienci"), 4);
    EXPECT_EQ(positions, (QList<int>{0, 3, 5}));
    ASSERT_TRUE(Run(2)) << S(last_.error);
    EXPECT_EQ(Count(Mobile, "klienci"), 9);
    EXPECT_EQ(statuses_[4], " klientów" + FormatPassCount(5) + "<-");
}

// ---- Secrets and rows being edited ------------------------------------------------------------

TEST_P(SyncPassesTest, SecretsOfTheSettingsStayOnTheInstallationThatStoredThem) {
    // Each side keeps the central server's password and the shop's password and key under its own
    // key: a run carries the other settings and leaves each side's secrets as they were.
    const QString office =
        "<KON>konto</KON><HAS>biuro-has</HAS><SER>serwer2</SER><KEY>biuro-key</KEY>";
    Add(Company, "defs", {{"ID", "D1"}, {"Pole", "NETHASLO"}, {"Nazw", "biuro-zaszyfrowane"}});
    Add(Company, "defs", {{"ID", "D2"}, {"Pole", "PSKLEP"}, {"Nazw4", office}});
    Add(Mobile, "defs",
        {{"ID", "D1"}, {"Pole", "NETHASLO"}, {"Nazw", "usb-zaszyfrowane"}, {"Akt", "N"}});
    Add(Mobile, "defs",
        {{"ID", "D2"}, {"Pole", "PSKLEP"},
         {"Nazw4", "<KON>konto</KON><HAS>usb-has</HAS><SER>serwer1</SER><KEY>usb-key</KEY>"},
         {"Akt", "N"}});
    ASSERT_TRUE(Run()) << S(last_.error);
    EXPECT_EQ(Value(Mobile, "defs", "D1", "Nazw").toString(), "usb-zaszyfrowane");
    const QString mobileShop = Value(Mobile, "defs", "D2", "Nazw4").toString();
    EXPECT_EQ(GetTagValue(mobileShop, "SER"), "serwer2");
    EXPECT_EQ(GetTagValue(mobileShop, "HAS"), "usb-has");
    EXPECT_EQ(GetTagValue(mobileShop, "KEY"), "usb-key");
    // The mobile's changes reach the company, its secrets do not.
    Change(Mobile, "defs", "D1", "Nazw", "usb-nowe");
    Change(Mobile, "defs", "D2", "Nazw4",
           "<KON>konto</KON><HAS>usb-has2</HAS><SER>serwer3</SER><KEY>usb-key</KEY>");
    ASSERT_TRUE(Run()) << S(last_.error);
    EXPECT_EQ(Value(Company, "defs", "D1", "Nazw").toString(), "biuro-zaszyfrowane");
    const QString companyShop = Value(Company, "defs", "D2", "Nazw4").toString();
    EXPECT_EQ(GetTagValue(companyShop, "SER"), "serwer3");
    EXPECT_EQ(GetTagValue(companyShop, "HAS"), "biuro-has");
    EXPECT_EQ(GetTagValue(companyShop, "KEY"), "biuro-key");
}

TEST_P(SyncPassesTest, ALineBeingEditedOnTheMobileWaitsUntilItIsSaved) {
    for (int tag : {Company, Mobile})
        Add(tag, "towary", {{"ID", "TA"}, {"Kod", "A"}, {"Mag", "1"}, {"TU", "T"}, {"STAN", 10.0},
                            {"PZ", 0.0}, {"RO", 0.0}, {"Akt", "N"}});
    // A line of a document open in an editor: changed since the last run, still "$".
    Add(Mobile, "spec", {{"ID", "L1"}, {"Kod", "A"}, {"Mag", "1"}, {"PR", "R"}, {"il", 2.0},
                         {"Typ", "FV"}, {"Akt", "$"}, {"AktS", "T"}});
    ASSERT_TRUE(Run()) << S(last_.error);
    EXPECT_EQ(Count(Company, "spec"), 0);
    EXPECT_DOUBLE_EQ(CardStock(Company, "TA"), 10.0);
    // Saved: the next run carries it and posts its stock, once.
    ASSERT_EQ(UpdateRows("spec", {{"Akt", "T"}}, "ID = 'L1'", {}, Mobile), 1);
    ASSERT_TRUE(Run()) << S(last_.error);
    EXPECT_EQ(Count(Company, "spec"), 1);
    EXPECT_DOUBLE_EQ(CardStock(Company, "TA"), 8.0);
    ASSERT_TRUE(Run()) << S(last_.error);
    EXPECT_DOUBLE_EQ(CardStock(Company, "TA"), 8.0);
}

// A run of a change on either side finds the rows changed since the last run through the marks'
// indexes on both databases, never reading a table of the firm whole: its cost is the changes',
// not the firm's.
TEST_P(SyncPassesTest, ARunOfAFewChangesReadsNoTableWhole) {
    if (engine() != Engine::SQLite) GTEST_SKIP() << "the plans are read on the embedded engine";
    Add(Company, "klienci", {{"ID", "K1"}, {"Nazw", "z biura"}});
    Add(Company, "towary", {{"ID", "T1"}, {"Kod", "A"}, {"Mag", "1"}, {"TU", "T"}});
    Add(Mobile, "klienci", {{"ID", "K2"}, {"Nazw", "z USB"}});
    ASSERT_TRUE(Run()) << S(last_.error);
    Change(Company, "klienci", "K1", "Nazw", "biuro 2");
    Change(Mobile, "klienci", "K2", "Nazw", "USB 2");
    RecordStatements(true);
    ASSERT_TRUE(Run()) << S(last_.error);
    RecordStatements(false);
    EXPECT_EQ(Value(Mobile, "klienci", "K1", "Nazw").toString(), "biuro 2");
    EXPECT_EQ(Value(Company, "klienci", "K2", "Nazw").toString(), "USB 2");
    // Both databases are SQLite files of the same schema: each statement explained on the mobile.
    QStringList whole;
    for (const TRecordedStatement& r : RecordedStatements()) {
        const std::optional<QStringList> reads = WholeTableReads(r);
        ASSERT_TRUE(reads.has_value()) << S(r.sql);
        if (!reads->isEmpty()) whole << r.sql + "\n    " + reads->join("\n    ");
    }
    EXPECT_TRUE(whole.isEmpty()) << S(whole.join("\n"));
}

// The mobile's read of the cards of a goods pull's batch failing past its first rows: the cards
// not read were taken for new ones, their insert refused, told as a row's error and passed over
// with the mark, so that no later run brought the company's change of them.
TEST_P(SyncPassesTest, AGoodsPullWhoseReadOfTheMobileCardsFailsPartwayLosesNoChange) {
    const QStringList cards{"T1", "T2", "T3", "T4"};
    for (const QString& id : cards)
        Add(Company, "towary", {{"ID", id}, {"Kod", id}, {"Mag", "1"}, {"Nazw", "biuro"}, {"TU", "T"}});
    ASSERT_TRUE(Run()) << S(last_.error);
    // The cards' read: every row hundreds of steps of the engine's program (a card's columns).
    const QString read = "SELECT * FROM " + Tab("towary") + " WHERE ID IN (";
    int n = 1, failed = 0;
    for (bool reachedEnd = false; !reachedEnd && n < 20000; n += 97) {
        SCOPED_TRACE("step " + std::to_string(n));
        const QString name = "zmiana " + QString::number(n);
        for (const QString& id : cards) Change(Company, "towary", id, "Nazw", name);
        notices_.clear();
        {
            TReadInterruption interruption(read, n);
            failed += Run() ? 0 : 1;
            reachedEnd = !interruption.Hit();
        }
        EXPECT_TRUE(notices_.isEmpty()) << S(notices_.join("\n"));
        ASSERT_TRUE(Run()) << S(last_.error);
        for (const QString& id : cards) EXPECT_EQ(Value(Mobile, "towary", id, "Nazw").toString(), name) << S(id);
        if (HasFailure()) return;
    }
    EXPECT_GT(failed, 4) << "the read is interrupted past its first rows";
}

TEST(SyncPassTexts, CountsAndMovements) {
    EXPECT_EQ(FormatPassCount(0), "");
    EXPECT_EQ(FormatPassCount(3), "(<FONT COLOR=\"#663300\"><b>3</b></FONT>)");
    struct M {
        const char* pr;
        double q;
        bool cancelled;
        SyncLineMovement want;
    } cases[] = {{"P", 5, false, {5, 0, 5}},
                 {"R", 2, false, {0, 2, -2}},
                 {"", 2, false, {0, 2, -2}},
                 {"P", 2.0004, false, {2, 0, 2}},
                 {"R", 2, true, {0, 0, 0}}};
    for (const M& c : cases) {
        const SyncLineMovement m = LineMovement(c.pr, c.q, c.cancelled);
        EXPECT_DOUBLE_EQ(m.receipt, c.want.receipt) << c.pr;
        EXPECT_DOUBLE_EQ(m.issue, c.want.issue) << c.pr;
        EXPECT_DOUBLE_EQ(m.stock, c.want.stock) << c.pr;
    }
    QStringList order;
    for (const SyncTableDef& t : SyncTableDefs()) order << t.table;
    EXPECT_EQ(order.join(" "),
              "defs uzyt klienci osoby towary faktury fakturycyk dok zakupy ewid zams zamsy zamz "
              "zamzy plmc wizyty rapkb platn platny grd spec");
}

INSTANTIATE_TEST_SUITE_P(Engines, SyncPassesTest, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
