// Settlement balances and interest due on every engine: the sums of each client's documents in
// PLN (rate at 4 decimals), overdue by the due date, the kinds each pass leaves out, the case of
// the alias, the "Od:" date, the suppliers' side, the interest of the listed clients only, the
// refresh broken at every statement and stopped from its progress, and the saved state.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <functional>
#include <optional>

#include "core/tests/ServerUsers.h"
#include "receivables/Settlements.h"
#include "receivables/tests/ReceivablesTestBase.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela {
namespace {

using test::S;

class SettlementsTest : public test::ReceivablesDbTest {
  protected:
    void SetUp() override {
        ReceivablesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddClient("K1", "ABC");
        AddClient("K3", "XYZ");
        AddClient("K4", "DOST", "d");
        // 36.5 % a year: 0.1 % of the amount a day.
        AddRate("ODUS", "20230101", 36.5);
        const QString due = "20240101", today = "20240131";
        AddSale({.id = "S1", .nrR = "1", .wart = 1000, .tpl = due});
        AddSale({.id = "S2", .nrR = "2", .wart = 100, .tpl = "", .wal = "EUR", .kurs = 4.3215});
        AddSale({.id = "S3", .nrR = "3", .wart = 500, .zap = 500, .tpl = due, .dpl = "20231220"});
        AddSale({.id = "S4", .nrR = "4", .wart = 200, .tpl = today});
        AddSale({.id = "S5", .nrR = "5", .typ = "PRO", .wart = 999, .tpl = due});
        AddSale({.id = "S6", .nrR = "6", .typ = "VZA", .wart = 300, .tpl = "20240121"});
        AddSale({.id = "S7", .nrR = "7", .wart = 50, .tpl = due, .alias = "abc"});
        AddSale({.id = "S8", .nrR = "8", .typ = "VRR", .wart = 100, .tpl = due});
        AddSale({.id = "S9", .nrR = "9", .wart = 1000, .tpl = due, .idno = "N1"});
        AddSale({.id = "SX", .nrR = "X", .wart = 5000, .tpl = due, .alias = "NIKT"});
        AddSale({.id = "SC", .nrR = "C", .wart = 5000, .tpl = due, .anul = "T"});
        AddSale({.id = "Y1", .nrR = "Y", .wart = 730, .tpl = "20240121", .alias = "XYZ", .idk = "K3"});
        AddPurchase({.id = "Z1", .nrR = "Z", .wart = 800, .zap = 300, .tpl = due, .alias = "DOST", .idk = "K4"});
        options_.today = QDate(2024, 1, 31);
    }
    SettlementOptions options_;
};

TEST_P(SettlementsTest, RefreshSumsEveryClientsDocumentsInOneTransaction) {
    SettlementTotals t;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const bool ok = RefreshSettlementBalances(options_, &t);
            return test::SaveOutcome{ok, ok ? QString() : QString("refused: ") + LastExecError};
        },
        {"klienci"});
    // ABC: 1000 + 100 x 4.3215 + 500 + 200 + 50 ("abc") + 100 (VRR) + 1000 (IDno); no PRO, VZA.
    EXPECT_NEAR(Num("klienci", "WaSp", "K1"), 3282.15, 0.001);
    EXPECT_NEAR(Num("klienci", "ZaSp", "K1"), 2782.15, 0.001);
    // Overdue: all but the paid one and the one due today.
    EXPECT_NEAR(Num("klienci", "Zal", "K1"), 2582.15, 0.001);
    EXPECT_NEAR(Num("klienci", "WaSp", "K3"), 730, 0.001);
    EXPECT_EQ(Txt("klienci", "Akt", "K1"), "T");
    EXPECT_NEAR(t.value, 4012.15, 0.001);
    EXPECT_NEAR(t.due, 3512.15, 0.001);
    EXPECT_NEAR(t.overdue, 3312.15, 0.001);
    // Only documents issued on or after the date.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Dwy = '20240120' WHERE ID = 'S1'"), 1);
    options_.fromDateOn = true;
    options_.fromDate = "20240115";
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    EXPECT_NEAR(Num("klienci", "WaSp", "K1"), 1000, 0.001);
    EXPECT_NEAR(t.value, 1000, 0.001);
}

// A client's balances count each document's value and rest to pay to the grosz as the program
// rounds them (RoundTo: a half grosz goes up, whether the double is a little above it or a little
// below), before its rate, on every engine alike.
TEST_P(SettlementsTest, TheBalancesRoundEachDocumentAsTheProgramDoes) {
    AddClient("K7", "POL");
    AddSale({.id = "H1", .nrR = "H1", .wart = 0.125, .tpl = "20240101", .alias = "POL", .idk = "K7"});
    AddSale({.id = "H2", .nrR = "H2", .wart = 2.675, .zap = 1.005, .tpl = "20240101", .alias = "POL", .idk = "K7"});
    AddSale({.id = "H3", .nrR = "H3", .wart = 8.325, .zap = 0.145, .tpl = "20240201", .alias = "POL", .idk = "K7"});
    AddSale({.id = "H4", .nrR = "H4", .wart = 1.125, .tpl = "20240101", .alias = "POL", .idk = "K7",
             .wal = "EUR", .kurs = 2});
    SettlementTotals t;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t)) << S(LastExecError);
    // 0.13 + 2.68 + 8.33 + 1.13 x 2; 0.13 + 1.67 + 8.18 + 2.26; the last but one not due yet.
    EXPECT_DOUBLE_EQ(Num("klienci", "WaSp", "K7"), 13.4);
    EXPECT_DOUBLE_EQ(Num("klienci", "ZaSp", "K7"), 12.24);
    EXPECT_DOUBLE_EQ(Num("klienci", "Zal", "K7"), 4.06);
}

// A refresh and an interest pass whose reads (the documents' sums, the clients, the marks, the
// interest's clients and documents) fail past their first rows (interrupted at every step of
// their rows) fail and change no client, where they wrote the balances of the rows read so far
// (the others' as 0) and answered success.
TEST_P(SettlementsTest, PassesWhoseReadsFailPastTheirFirstRowsChangeNoClient) {
    if (engine() != test::Engine::SQLite) GTEST_SKIP() << "SQLite's progress handler interrupts the read";
    SettlementTotals t;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t)) << S(LastExecError);
    const QStringList tables{"klienci", "rozznaki"};
    double total = 0;
    struct Pass {
        const char* read;
        std::function<bool()> run;
    };
    const Pass passes[] = {
        {" AS V, SUM(", [&] { return RefreshSettlementBalances(options_, &t); }},
        {" AS K, Anul, ", [&] { return RefreshSettlementBalances(options_, &t); }},
        {" AS K, ObSp FROM ", [&] { return CalcSettlementInterest(options_, "1 = 1", {}, &total); }},
        {" AS K, Wart, COALESCE(Zap, 0) AS Zap, Kurs", [&] { return CalcSettlementInterest(options_, "1 = 1", {}, &total); }},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.read);
        // The balances made stale and no count kept, so that the pass counts and writes them all.
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("rozznaki")), 1) << S(LastExecError);
        ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET WaSp = 1, ZaSp = 1, Zal = 1, ObSp = 1"), 1);
        const QStringList before = test::TableSnapshot(tables);
        int hits = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            bool ok = false, hit = false;
            {
                test::TReadInterruption stop(pass.read, n);
                ok = pass.run();
                hit = stop.Hit();
            }
            if (!hit) break;
            ++hits;
            EXPECT_FALSE(ok);
            ASSERT_EQ(test::TableSnapshot(tables), before);
        }
        EXPECT_GT(hits, 1);
    }
}

// A refresh over balances that stand writes nothing; one over stale balances (a cancelled
// client's, a client whose documents went, an empty one) writes exactly those clients.
TEST_P(SettlementsTest, RefreshWritesOnlyTheClientsWhoseBalancesChange) {
    AddClient("K5", "STARY");
    AddClient("K6", "ANUL");
    SettlementTotals t;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET Akt = 'N'"), 1);
    const SettlementTotals first = t;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Akt = 'T'").toInt(), 0);
    EXPECT_NEAR(t.value, first.value, 0.001);
    EXPECT_NEAR(t.overdue, first.overdue, 0.001);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET WaSp = 5, ZaSp = 5, Zal = 5 WHERE ID = 'K5'"), 1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET WaSp = 7, Anul = 'T' WHERE ID = 'K6'"), 1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET Zal = NULL WHERE ID = 'K4'"), 1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Anul = 'T' WHERE ID = 'Y1'"), 1);
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    for (const char* id : {"K3", "K4", "K5", "K6"}) {
        EXPECT_EQ(Txt("klienci", "Akt", id), "T") << id;
        for (const char* column : {"WaSp", "ZaSp", "Zal"}) {
            EXPECT_EQ(QueryValue("SELECT " + QString(column) + " FROM " + Tab("klienci") + " WHERE ID = ?",
                                 {QString(id)})
                          .isNull(),
                      false)
                << id << column;
            EXPECT_NEAR(Num("klienci", column, id), 0, 0.001) << id << column;
        }
    }
    EXPECT_EQ(Txt("klienci", "Akt", "K1"), "N");
    EXPECT_NEAR(Num("klienci", "WaSp", "K1"), 3282.15, 0.001);
    EXPECT_NEAR(t.value, first.value - 730, 0.001);
}

TEST_P(SettlementsTest, InterestCoversTheListedClientsAndItsTotalIsKept) {
    SettlementTotals t;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    double total = -1;
    ASSERT_TRUE(CalcSettlementInterest(options_, "Alias = ?", {"ABC"}, &total));
    // 1000 for 30 days, the advance 300 for 10, "abc" 50 for 30; not the VRR, the IDno one, the
    // one without a due date or the one due today.
    EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K1"), 34.50);
    EXPECT_DOUBLE_EQ(total, 34.50);
    EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K3"), 0);
    ASSERT_TRUE(CalcSettlementInterest(options_, "1 = 1", {}, &total));
    EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K3"), 7.30);
    EXPECT_DOUBLE_EQ(total, 41.80);
    // A stop asked for from the progress leaves the clients as they were.
    const QStringList before = test::TableSnapshot({"klienci"});
    EXPECT_FALSE(CalcSettlementInterest(options_, "1 = 1", {}, &total,
                                        [](int, int) { return false; }));
    EXPECT_FALSE(RefreshSettlementBalances(options_, &t, [](int, int) { return false; }));
    EXPECT_EQ(test::TableSnapshot({"klienci"}), before);
}

// The interest of the listed clients read both ways SQLite may read it (each listed client's
// documents sought, or every document read through with the unlisted clients' left out): the same
// sums written, the cards whose sum stands left unwritten, an unlisted card untouched.
TEST_P(SettlementsTest, InterestReadThroughOrSoughtWritesTheSameSumsAndOnlyTheChangedCards) {
    SettlementTotals t;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    struct Case {
        const char* how;
        qsizetype from;
    };
    const qsizetype kept = InterestReadsEveryDocumentFrom;
    for (const Case& c : {Case{"sought", 1000000}, Case{"read through", 1}}) {
        SCOPED_TRACE(c.how);
        InterestReadsEveryDocumentFrom = c.from;
        ASSERT_TRUE(ExecSql("UPDATE " + Tab("klienci") + " SET ObSp = ?, Akt = 'N'", {99.0}));
        ASSERT_TRUE(ExecSql("UPDATE " + Tab("klienci") + " SET ObSp = NULL WHERE ID = 'K4'"));
        double total = -1;
        ASSERT_TRUE(CalcSettlementInterest(options_, "ID <> ?", {"K3"}, &total)) << S(LastExecError);
        EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K1"), 34.50);
        EXPECT_FALSE(Col("klienci", "ObSp", "K4").isNull()) << "none held: 0 written";
        EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K4"), 0);
        EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K3"), 99) << "not listed";
        EXPECT_DOUBLE_EQ(total, 34.50);
        EXPECT_EQ(Txt("klienci", "Akt", "K1"), "T");
        EXPECT_EQ(Txt("klienci", "Akt", "K3"), "N");
        // Counted again: nothing differs, nothing is written.
        ASSERT_TRUE(ExecSql("UPDATE " + Tab("klienci") + " SET Akt = 'N'"));
        ASSERT_TRUE(CalcSettlementInterest(options_, "1 = 1", {}, &total));
        EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K3"), 7.30);
        EXPECT_DOUBLE_EQ(total, 41.80);
        EXPECT_EQ(Txt("klienci", "Akt", "K1"), "N") << "its sum stood";
        EXPECT_EQ(Txt("klienci", "Akt", "K3"), "T");
    }
    InterestReadsEveryDocumentFrom = kept;
}

TEST_P(SettlementsTest, SuppliersSideUsesPurchasesByClientAndKeepsTheCustomersInterest) {
    SettlementTotals t;
    double total = 0;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    ASSERT_TRUE(CalcSettlementInterest(options_, "1 = 1", {}, &total));
    options_.suppliers = true;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    EXPECT_DOUBLE_EQ(Num("klienci", "WaZa", "K4"), 800);
    EXPECT_DOUBLE_EQ(Num("klienci", "ZaZa", "K4"), 500);
    EXPECT_DOUBLE_EQ(Num("klienci", "ZaZal", "K4"), 500);
    // Each side keeps its own overdue part: the customers' stays as their refresh left it.
    EXPECT_NEAR(Num("klienci", "Zal", "K1"), 2582.15, 0.001);
    EXPECT_DOUBLE_EQ(Num("klienci", "ZaZal", "K1"), 0);
    EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K1"), 34.50);  // kept
    ASSERT_TRUE(CalcSettlementInterest(options_, "Rodz = ?", {"d"}, &total));
    EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K4"), 15.00);
    EXPECT_DOUBLE_EQ(total, 15.00);
}

TEST_P(SettlementsTest, CurrencyDocumentsCountInPlnForTheUnitsOfTheirRate) {
    AddClient("K5", "WAL");
    AddClient("K6", "PLNY");
    AddClient("K7", "DOSTW", "d");
    const QString due = "20240101";
    // 10 000 HUF at 1.0366 and 50 000 JPY at 2.7123, both for 100: 103.66 + 1 356.15; 1 000 EUR
    // at 4.3210 written before the units were kept (0, none): 4 321.00 each.
    AddSale({.id = "H1", .nrR = "H1", .wart = 10000, .tpl = due, .alias = "WAL", .idk = "K5",
             .wal = "HUF", .kurs = 1.0366, .przel = 100});
    AddSale({.id = "J1", .nrR = "J1", .wart = 50000, .zap = 20000, .tpl = "20240131",
             .alias = "WAL", .idk = "K5", .wal = "JPY", .kurs = 2.7123, .przel = 100});
    AddSale({.id = "E1", .nrR = "E1", .wart = 1000, .tpl = due, .alias = "WAL", .idk = "K5",
             .wal = "EUR", .kurs = 4.321, .przel = 0});
    AddSale({.id = "E2", .nrR = "E2", .wart = 1000, .tpl = due, .alias = "WAL", .idk = "K5",
             .wal = "EUR", .kurs = 4.321});
    // The same forints in PLN for another client: the same interest.
    AddSale({.id = "P1", .nrR = "P1", .wart = 103.66, .tpl = due, .alias = "PLNY", .idk = "K6"});
    AddPurchase({.id = "Z2", .nrR = "Z2", .wart = 10000, .tpl = due, .alias = "DOSTW", .idk = "K7",
                 .wal = "HUF", .kurs = 1.0366, .przel = 100});
    SettlementTotals t;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    EXPECT_NEAR(Num("klienci", "WaSp", "K5"), 103.66 + 1356.15 + 4321 + 4321, 0.001);
    // Due: the JPY 30 000 left is 813.69.
    EXPECT_NEAR(Num("klienci", "ZaSp", "K5"), 103.66 + 813.69 + 4321 + 4321, 0.001);
    EXPECT_NEAR(Num("klienci", "Zal", "K5"), 103.66 + 4321 + 4321, 0.001);
    double total = 0;
    ASSERT_TRUE(CalcSettlementInterest(options_, "Alias = ? OR Alias = ?", {"WAL", "PLNY"}, &total));
    EXPECT_GT(Num("klienci", "ObSp", "K6"), 0);
    EXPECT_NEAR(Num("klienci", "ObSp", "K5"),
                Num("klienci", "ObSp", "K6") + 2 * RoundTo(2, 4321 * 0.03), 0.011);
    options_.suppliers = true;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    EXPECT_NEAR(Num("klienci", "WaZa", "K7"), 103.66, 0.001);
    EXPECT_NEAR(Num("klienci", "ZaZa", "K7"), 103.66, 0.001);
}

// A refresh after writes since the last one gives what a count of every client gives, on either
// side and after the switch to the other side: documents, payments, corrections, cancellations,
// deletions and client cards written here or by another station, on the side counted or the other
// one, the days passing into a new year, the other side's refresh, and a write made while the
// refresh runs; the counts leave no mark behind.
TEST_P(SettlementsTest, RefreshAfterWritesSinceTheLastOneMatchesACountOfEveryClient) {
    ASSERT_TRUE(DM1->OpenSecond(db_->Settings())) << S(LastExecError);
    const int station = 2;
    const auto exec = [](const QString& sql, int tag = 0) {
        ASSERT_TRUE(ExecSql(sql, {}, tag)) << S(sql) << S(LastExecError);
    };
    const QString f = Tab("faktury"), z = Tab("zakupy"), k = Tab("klienci");
    // The balances of both sides, or of the one given.
    const auto balances = [&](std::optional<bool> suppliers = {}) {
        QStringList columns;
        for (const bool sup : {false, true})
            if (!suppliers || *suppliers == sup) columns += SettlementBalanceColumns(sup);
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, " + columns.join(", ") + " FROM " + k + " ORDER BY ID"));
        for (; !ds.Eof(); ds.Next()) {
            QString row = ds.Str("ID");
            for (const QString& c : columns)
                row += " " + (ds.Field(c).isNull() ? QString("null") : QString::number(ds.Float(c), 'f', 4));
            out << row;
        }
        return S(out.join("\n"));
    };
    struct Case {
        const char* name;
        std::function<void()> write;
        bool suppliers = false;
    };
    const QList<Case> cases = {
        {"a new sale", [&] { AddSale({.id = "N1", .nrR = "N1", .wart = 120, .tpl = "20240110"}); }},
        {"a payment by another station", [&] { exec("UPDATE " + f + " SET Zap = 400 WHERE ID = 'S1'", station); }},
        {"a correction", [&] { AddSale({.id = "KR", .nrR = "KR", .typ = "KOR", .wart = -80, .tpl = "20240105", .alias = "Abc"}); }},
        {"a cancellation", [&] { exec("UPDATE " + f + " SET Anul = 'T' WHERE ID = 'S2'"); }},
        // A draft is written cancelled until it is saved; its lines rewrite its header's total.
        {"a draft written line by line marks no client", [&] {
             AddSale({.id = "DR", .nrR = "DR", .wart = 10, .tpl = "20240110", .alias = "Abc", .anul = "T"});
             for (int i = 2; i <= 5; ++i) exec("UPDATE " + f + " SET Wart = " + QString::number(10 * i) + " WHERE ID = 'DR'");
             EXPECT_EQ(Count("rozznaki", "Strona IN (?, ?)", {"S", "Z"}), 0);
         }},
        {"the draft saved", [&] { exec("UPDATE " + f + " SET Anul = 'N', Wart = 60 WHERE ID = 'DR'"); }},
        {"another draft discarded by another station", [&] {
             AddSale({.id = "DX", .nrR = "DX", .wart = 15, .tpl = "20240110", .alias = "Abc", .anul = "T"});
             exec("DELETE FROM " + f + " WHERE ID = 'DX'", station);
             EXPECT_EQ(Count("rozznaki", "Strona IN (?, ?)", {"S", "Z"}), 0);
         }},
        {"a cancelled sale moved to another client and restored there", [&] {
             exec("UPDATE " + f + " SET Alias = 'xyz' WHERE ID = 'S2'");
             exec("UPDATE " + f + " SET Anul = 'N' WHERE ID = 'S2'");
         }},
        {"a purchase draft written and saved", [&] {
             AddPurchase({.id = "ZD", .nrR = "ZD", .wart = 30, .tpl = "20240201", .alias = "DOST", .idk = "K4", .anul = "T"});
             exec("UPDATE " + z + " SET Wart = 35 WHERE ID = 'ZD'");
             EXPECT_EQ(Count("rozznaki", "Strona IN (?, ?)", {"S", "Z"}), 0);
             exec("UPDATE " + z + " SET Anul = 'N' WHERE ID = 'ZD'");
         }, true},
        {"a deletion by another station", [&] { exec("DELETE FROM " + f + " WHERE ID = 'S3'", station); }},
        {"a sale moved to another client", [&] { exec("UPDATE " + f + " SET Alias = 'xyz' WHERE ID = 'S7'"); }},
        {"a new first client of a name", [&] { AddClient("K0", "abc"); }},
        {"that client cancelled by another station", [&] { exec("UPDATE " + k + " SET Anul = 'T' WHERE ID = 'K0'", station); }},
        {"a client renamed", [&] { exec("UPDATE " + k + " SET Alias = 'NIKT' WHERE ID = 'K3'"); }},
        {"a new purchase", [&] { AddPurchase({.id = "Z2", .nrR = "Z2", .wart = 90, .tpl = "20240201", .alias = "DOST", .idk = "K4"}); }, true},
        {"a purchase paid by another station", [&] { exec("UPDATE " + z + " SET Zap = Wart WHERE ID = 'Z1'", station); }, true},
        {"a sale paid by another station, the suppliers' side counted first", [&] { exec("UPDATE " + f + " SET Zap = Wart WHERE ID = 'S1'", station); }, true},
        {"a purchase cancelled, the customers' side counted first", [&] { exec("UPDATE " + z + " SET Anul = 'T' WHERE ID = 'Z2'"); }},
        {"a supplier's balances written by another program", [&] { exec("UPDATE " + k + " SET WaZa = 1, ZaZal = 5 WHERE ID = 'K4'", station); }},
        {"a purchase restored and moved and the other side's refresh", [&] {
             exec("UPDATE " + z + " SET Anul = 'N' WHERE ID = 'Z2'");
             exec("UPDATE " + z + " SET IDk = 'K1' WHERE ID = 'Z2'");
             SettlementOptions o = options_;
             o.suppliers = !o.suppliers;
             SettlementTotals t;
             ASSERT_TRUE(RefreshSettlementBalances(o, &t)) << S(LastExecError);
         }},
        {"a day on: due today falls overdue", [&] { options_.today = QDate(2024, 2, 1); }},
        {"into a new year", [&] { options_.today = QDate(2025, 1, 2); }},
        {"the suppliers' side a new year on", [&] { options_.today = QDate(2025, 1, 3); }, true},
    };
    // A client and a supplier that nothing but the days passing changes.
    AddClient("K8", "DALEKI");
    AddClient("K9", "DALDOST", "d");
    AddSale({.id = "D1", .nrR = "D1", .wart = 70, .tpl = "20240601", .alias = "DALEKI", .idk = "K8"});
    AddPurchase({.id = "Z3", .nrR = "Z3", .wart = 40, .tpl = "20240601", .alias = "DALDOST", .idk = "K9"});
    SettlementTotals t;
    for (const bool suppliers : {false, true}) {
        options_.suppliers = suppliers;
        ASSERT_TRUE(RefreshSettlementBalances(options_, &t)) << S(LastExecError);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options_.suppliers = c.suppliers;
        ASSERT_NO_FATAL_FAILURE(c.write());
        options_.suppliers = c.suppliers;
        ASSERT_TRUE(RefreshSettlementBalances(options_, &t)) << S(LastExecError);
        const std::string side = balances(c.suppliers);
        // The switch to the other side's window.
        options_.suppliers = !c.suppliers;
        SettlementTotals switched;
        ASSERT_TRUE(RefreshSettlementBalances(options_, &switched)) << S(LastExecError);
        const std::string both = balances();
        EXPECT_EQ(Count("rozznaki", "Strona IN (?, ?)", {"S", "Z"}), 0);
        // Every client counted: the kept counts forgotten.
        exec("DELETE FROM " + Tab("rozznaki"));
        SettlementTotals all;
        ASSERT_TRUE(RefreshSettlementBalances(options_, &all)) << S(LastExecError);
        EXPECT_EQ(both, balances());
        EXPECT_NEAR(switched.value, all.value, 0.001);
        EXPECT_NEAR(switched.due, all.due, 0.001);
        EXPECT_NEAR(switched.overdue, all.overdue, 0.001);
        options_.suppliers = c.suppliers;
        ASSERT_TRUE(RefreshSettlementBalances(options_, &all)) << S(LastExecError);
        EXPECT_EQ(side, balances(c.suppliers));
        EXPECT_NEAR(t.value, all.value, 0.001);
        EXPECT_NEAR(t.due, all.due, 0.001);
        EXPECT_NEAR(t.overdue, all.overdue, 0.001);
    }
    // Another station's payments of a sale and a purchase while the refresh runs (its marks of
    // both sides read) count at the next ones (SQLite lets one station write at a time).
    if (engine() == test::Engine::SQLite) return;
    options_.suppliers = false;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    exec("UPDATE " + z + " SET Zap = 0 WHERE ID = 'Z2'");
    bool paid = false;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t, [&](int, int) {
        if (!paid)
            paid = ExecSql("UPDATE " + f + " SET Zap = Wart WHERE ID = 'S1'", {}, station) &&
                   ExecSql("UPDATE " + z + " SET Zap = Wart WHERE ID = 'Z2'", {}, station);
        return true;
    }));
    ASSERT_TRUE(paid) << S(LastExecError);
    for (const bool suppliers : {true, false}) {
        options_.suppliers = suppliers;
        ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    }
    const std::string changed = balances();
    exec("DELETE FROM " + Tab("rozznaki"));
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t));
    EXPECT_EQ(changed, balances());
}

// The interest due of every client, cancelled ones too, is 0 after the customers' refresh, whoever
// set it (the interest pass, another station, a client card without it), whichever station
// refreshes; the refresh that keeps it and the suppliers' refresh leave it; the balances are those
// of a count of every client.
TEST_P(SettlementsTest, ARefreshClearsTheInterestOfEveryClient) {
    ASSERT_TRUE(DM1->OpenSecond(db_->Settings())) << S(LastExecError);
    const int station = 2;
    AddClient("K5", "ANUL");
    AddClient("K6", "NOWY");
    const QString k = Tab("klienci");
    const auto interest = [&] {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, ObSp FROM " + k + " ORDER BY ID"));
        for (; !ds.Eof(); ds.Next())
            out << ds.Str("ID") + " " +
                       (ds.Field("ObSp").isNull() ? QString("null") : QString::number(ds.Float("ObSp"), 'f', 2));
        return S(out.join(", "));
    };
    const auto balances = [&] {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, WaSp, ZaSp, Zal, WaZa, ZaZa, ZaZal FROM " + k + " ORDER BY ID"));
        for (; !ds.Eof(); ds.Next()) {
            QString row = ds.Str("ID");
            for (int c = 1; c < 7; ++c) row += " " + QString::number(ds.Field(c).toDouble(), 'f', 2);
            out << row;
        }
        return S(out.join("\n"));
    };
    struct Case {
        const char* name;
        int tag;  // the station that refreshes
        bool suppliers, keep, cleared;
    };
    const Case cases[] = {
        {"the opening keeps it", 0, false, true, false},
        {"the suppliers' refresh keeps it", station, true, false, false},
        {"the customers' refresh clears it", 0, false, false, true},
        {"another station's refresh clears it", station, false, false, true},
    };
    SettlementTotals t;
    for (const bool sup : {false, true}) {
        options_.suppliers = sup;
        ASSERT_TRUE(RefreshSettlementBalances(options_, &t)) << S(LastExecError);
    }
    options_.suppliers = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The interest pass of every client, a card written by another station and a cancelled
        // one's left, a client without any.
        double total = 0;
        ASSERT_TRUE(CalcSettlementInterest(options_, "1 = 1", {}, &total)) << S(LastExecError);
        ASSERT_TRUE(ExecSql("UPDATE " + k + " SET ObSp = ? WHERE ID = ?", {-3.5, QString("K4")}, station));
        ASSERT_TRUE(ExecSql("UPDATE " + k + " SET ObSp = ?, Anul = ? WHERE ID = ?", {12.0, QString("T"), QString("K5")}));
        ASSERT_TRUE(ExecSql("UPDATE " + k + " SET ObSp = NULL WHERE ID = ?", {QString("K6")}, station));
        const std::string before = interest();
        ASSERT_NE(before.find("K1 34.50"), std::string::npos) << before;
        SettlementOptions o = options_;
        o.suppliers = c.suppliers;
        o.keepInterest = c.keep;
        ASSERT_TRUE(RefreshSettlementBalances(o, &t, {}, c.tag)) << S(LastExecError);
        EXPECT_EQ(interest(), c.cleared ? "K1 0.00, K3 0.00, K4 0.00, K5 0.00, K6 0.00" : before);
        const std::string counted = balances();
        ASSERT_TRUE(ExecSql("DELETE FROM " + Tab("rozznaki")));
        for (const bool sup : {false, true}) {
            o.suppliers = sup;
            o.keepInterest = true;
            ASSERT_TRUE(RefreshSettlementBalances(o, &t)) << S(LastExecError);
        }
        EXPECT_EQ(counted, balances());
        ASSERT_TRUE(ExecSql("UPDATE " + k + " SET Anul = ? WHERE ID = ?", {QString("N"), QString("K5")}));
    }
}

// A firm whose client triggers are of before each side watched its own balances: the next count
// drops them for the current ones and counts every client.
TEST_P(SettlementsTest, ACountReplacesTheClientTriggersOfBefore) {
    SettlementTotals t;
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t)) << S(LastExecError);
    const QString clients = Tab("klienci").toLower();
    const QString old = "rz_" + QString::fromLatin1(QCryptographicHash::hash(clients.toUtf8(),
                                                                              QCryptographicHash::Md5)
                                                        .toHex()
                                                        .left(12)) + "_u";
    const QString body = engine() == test::Engine::SQLite ? " AFTER UPDATE ON " + clients + " BEGIN SELECT 1; END"
                         : engine() == test::Engine::MySql ? " AFTER UPDATE ON " + clients + " FOR EACH ROW SET @x = 1"
                                                           : " FOR " + clients + " ACTIVE AFTER UPDATE POSITION 90 AS BEGIN END";
    ASSERT_TRUE(ExecSql("CREATE TRIGGER " + old + body)) << S(LastExecError);
    const auto triggers = [&] {
        return QueryValue(engine() == test::Engine::SQLite
                              ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND LOWER(name) LIKE 'rz\\_%' ESCAPE '\\'"
                          : engine() == test::Engine::MySql
                              ? "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME LIKE 'rz\\_%'"
                              : "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME LIKE 'RZ\\_%' ESCAPE '\\'")
            .toInt();
    };
    EXPECT_EQ(triggers(), 10);
    // The client's triggers of now made again.
    for (const char* ev : {"i", "u", "d"}) {
        const QString now = "rz_" + QString::fromLatin1(QCryptographicHash::hash((clients + "#2").toUtf8(),
                                                                                  QCryptographicHash::Md5)
                                                            .toHex()
                                                            .left(12)) + "_" + ev;
        ASSERT_TRUE(ExecSql("DROP TRIGGER " + now)) << S(LastExecError);
    }
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET WaSp = 1 WHERE ID = 'K1'"), 1);
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t)) << S(LastExecError);
    EXPECT_EQ(triggers(), 9);
    EXPECT_NEAR(Num("klienci", "WaSp", "K1"), 3282.15, 0.001);
    // The client's triggers mark its side's balances written by anything else.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET WaSp = 1 WHERE ID = 'K1'"), 1);
    ASSERT_TRUE(RefreshSettlementBalances(options_, &t)) << S(LastExecError);
    EXPECT_NEAR(Num("klienci", "WaSp", "K1"), 3282.15, 0.001);
}

TEST(SettlementState, TextRoundTripsTheOptionsAndTotals) {
    SettlementOptions o;
    o.fromDateOn = true;
    o.fromDate = "20240101";
    const SettlementTotals t{1234.5, 100.25, 50, 7.3};
    const QString text = SettlementStateText(o, "20240131", t);
    EXPECT_TRUE(text.contains("<ODS>7.3")) << S(text);
    SettlementOptions back;
    SettlementTotals bt;
    QString date;
    ASSERT_TRUE(ReadSettlementState(text, &back, &date, &bt));
    EXPECT_EQ(date, "20240131");
    EXPECT_TRUE(back.fromDateOn);
    EXPECT_EQ(back.fromDate, "20240101");
    EXPECT_DOUBLE_EQ(bt.value, 1234.5);
    EXPECT_DOUBLE_EQ(bt.interest, 7.3);
}

// A server user that may not make triggers: the refresh counts every client, as it did before
// the marks, and its balances are those of the plain sums.
TEST_P(SettlementsTest, AUserWithoutTheTriggerRightCountsEveryClient) {
    if (engine() != test::Engine::MySql) return;
    const ConnectionSettings limited = test::UserWithoutTriggerRight(db_->Settings());
    if (HasFailure()) return;
    // No marks' triggers yet (an earlier count of the fixture's firm may have made some).
    QStringList triggers;
    {
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                  "TRIGGER_SCHEMA = DATABASE()"));
        for (; !ds.Eof(); ds.Next()) triggers << ds.Str("TRIGGER_NAME");
    }
    for (const QString& trigger : triggers) ASSERT_TRUE(ExecSql("DROP TRIGGER " + trigger));
    ASSERT_TRUE(DM1->OpenSecond(limited)) << S(LastExecError);
    const int station = 2;
    SettlementTotals t;
    for (int pass = 0; pass < 2; ++pass) {
        // The interest due of before, cleared by the refresh as well.
        ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET ObSp = ? WHERE ID <> ?", {4.5, QString("K3")}), 1);
        ASSERT_TRUE(RefreshSettlementBalances(options_, &t, {}, station)) << S(LastExecError);
        EXPECT_NEAR(Num("klienci", "WaSp", "K1"), 3282.15, 0.001) << pass;
        EXPECT_NEAR(Num("klienci", "Zal", "K1"), 2582.15, 0.001) << pass;
        EXPECT_NEAR(t.value, 4012.15, 0.001) << pass;
        EXPECT_EQ(Count("klienci", "ObSp IS NULL OR ObSp <> 0"), 0) << pass;
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                         "TRIGGER_SCHEMA = DATABASE()")
                  .toInt(),
              0);
    DM1->CloseSecond();
    test::DropUserWithoutTriggerRight();
}

INSTANTIATE_TEST_SUITE_P(Engines, SettlementsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
