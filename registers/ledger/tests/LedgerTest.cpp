// The revenue and expense ledger on every engine: the columns an entry takes from its document as
// hand-computed cases, the recording pass (what it takes, a second run changing nothing, a changed
// document recorded again once, a deleted entry revived, broken at every statement), the month's
// grid and totals from every stored form of the amounts, and the deletions.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/ReceivablePrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "registers/ledger/Ledger.h"
#include "registers/ledger/LedgerRecording.h"
#include "registers/ledger/Register.h"
#include "registers/ledger/TFKPiR.h"
#include "registers/ledger/TFKPiRAdd.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// ---- the columns of an entry, without a database ------------------------------------------------

TEST(LedgerColumns, SalesRevenueAsHandComputed) {
    // Each row is one sale with its revenue worked out by hand. The przel member comes last with a
    // default of 0, so a row quoted for one unit can leave it out; the second row, with przel 0,
    // still expects 100 × 4.32149 = 432.15, so 0 divides nothing.
    struct Case {
        const char* what;
        QString typ;
        std::array<double, 5> net;
        double kurs, przedp, koszVM, revenue;
        double przel = 0;  // the units the rate is quoted for
    };
    // Three rows fix the order of the steps. The final invoice converts its net first and then
    // adds its advances: 100 × 2 + 300.00 = 500. The margin invoice expects 187.65, which is 1000
    // less the cost already rounded to 812.35; rounding the difference 187.655 afterwards would
    // give 187.66. The forint row divides by its units: 10000 × 1.2345 / 100 = 123.45.
    const Case cases[] = {
        {"net over the classes, each rounded", "VAT", {100.004, 23.005, 0, 0, 0.001}, 0, 0, 0, 123.01},
        {"foreign currency times its rate", "VAT", {100, 0, 0, 0, 0}, 4.32149, 0, 0, 432.15},
        {"a rate of 0 counts as 1", "EXP", {250.5, 0, 0, 0, 0}, 0, 0, 0, 250.5},
        {"final invoice adds its advances unconverted", "VKO", {100, 0, 0, 0, 0}, 2, 300.004, 0, 500},
        {"margin invoice takes off its cost", "RMA", {0, 0, 0, 0, 1000}, 0, 0, 812.345, 187.65},
        {"correction below zero", "KOR", {-50.25, 0, 0, 0, 0}, 1, 0, 0, -50.25},
        {"advances count only on a final invoice", "VAT", {10, 0, 0, 0, 0}, 0, 99, 99, 10},
        {"forints at a rate quoted for 100", "VAT", {10000, 0, 0, 0, 0}, 1.2345, 0, 0, 123.45, 100},
        {"units of 1 change nothing", "EXP", {100, 0, 0, 0, 0}, 4.32149, 0, 0, 432.15, 1},
    };
    // The text in what goes into the failure message, since the loop runs on after a failed row
    // and a bare number would not tell which one it was.
    for (const Case& c : cases) {
        TLedgerSale s;
        s.typ = c.typ;
        s.net = c.net;
        s.kurs = c.kurs;
        s.przedp = c.przedp;
        s.koszVM = c.koszVM;
        s.przel = c.przel;
        EXPECT_DOUBLE_EQ(LedgerSaleRevenue(s), c.revenue) << c.what;
    }
}

TEST(LedgerColumns, PurchaseColumnsAsHandComputed) {
    // The rate and its units stand last with defaults of 0, so the złoty rows omit them. Those
    // rows expect their amounts unconverted, which makes a missing rate count as 1 for purchases
    // as well.
    struct Case {
        const char* what;
        std::array<double, 4> net;
        QString kosz, notk;
        double lines;
        QString co;
        double col10, col11, col13;
        double kurs = 0, przel = 0;  // the purchase's rate and its units
    };
    // For a goods purchase, columns 10 and 11 share the net: cost lines go to 11 up to the net
    // itself, the rest stays in 10. A net of 50 with lines of 80 gives 0 and 50; a net of −40
    // takes no lines at all. Two classes of 0.005 give 0.02, since each is rounded to 0.01 first.
    // In euro both parts are converted: 900 × 4.3 = 3870 and 100 × 4.3 = 430.
    const Case cases[] = {
        {"goods purchase", {800, 200, 0, 0}, "", "", 0, "Zakup", 1000, 0, 0},
        {"cost lines move to column 11", {1000, 0, 0, 0}, "", "", 100, "Zakup", 900, 100, 0},
        {"cost lines never above the net", {50, 0, 0, 0}, "", "", 80, "Zakup", 0, 50, 0},
        {"cost purchase of a kind", {120.5, 0, 0, 0}, "Paliwo", "", 0, "Paliwo", 0, 0, 120.5},
        {"cost purchase without a kind (a blank)", {10, 0, 0, 0}, " ", "", 0, " ", 0, 0, 10},
        {"cost purchase: its lines add nothing", {300, 0, 0, 0}, "Usługi", "", 40, "Usługi", 0, 0, 300},
        {"side cost of purchase", {75, 0, 0, 0}, "", "<KP11>T</KP11><KPN>N</KPN>", 0, "", 0, 75, 0},
        {"side cost: its lines add nothing", {75, 0, 0, 0}, "", "<KP11>T</KP11>", 75, "", 0, 75, 0},
        {"KP11 other than T is a goods purchase", {60, 0, 0, 0}, "", "<KP11>N</KP11>", 0, "Zakup", 60, 0, 0},
        {"negative net keeps its lines", {-40, 0, 0, 0}, "", "", 10, "Zakup", -40, 0, 0},
        {"each class rounded", {0.005, 0.005, 0, 0}, "", "", 0, "Zakup", 0.02, 0, 0},
        {"euro purchase and its cost lines at its rate", {800, 200, 0, 0}, "", "", 100, "Zakup", 3870, 430, 0, 4.3},
        {"a rate of 0 counts as 1", {100, 0, 0, 0}, "", "", 0, "Zakup", 100, 0, 0, 0},
        {"forint cost purchase at a rate for 100", {50000, 0, 0, 0}, "Usługi", "", 0, "Usługi", 0, 0, 561.7,
         1.1234, 100},
        {"side cost in a currency", {10.01, 0, 0, 0}, "", "<KP11>T</KP11>", 0, "", 0, 43.04, 0, 4.3},
    };
    // A kosz that is not empty decides the case, even a single blank, and the blank is handed on
    // as the entry's description. Hence the description is compared along with the three amounts.
    for (const Case& c : cases) {
        TLedgerPurchase p;
        p.net = c.net;
        p.kosz = c.kosz;
        p.notk = c.notk;
        p.costLines = c.lines;
        p.kurs = c.kurs;
        p.przel = c.przel;
        const TLedgerPurchaseColumns got = LedgerPurchaseColumns(p);
        EXPECT_EQ(S(got.co), S(c.co)) << c.what;
        EXPECT_DOUBLE_EQ(got.col10, c.col10) << c.what;
        EXPECT_DOUBLE_EQ(got.col11, c.col11) << c.what;
        EXPECT_DOUBLE_EQ(got.col13, c.col13) << c.what;
    }
    // Skipping is a separate question from the columns: a KPN tag of T keeps the purchase out,
    // whatever KP11 says before it, while N lets it in.
    TLedgerPurchase kpn;
    kpn.notk = "<KP11>N</KP11><KPN>T</KPN>";
    EXPECT_TRUE(LedgerPurchaseSkipped(kpn));
    kpn.notk = "<KPN>N</KPN>";
    EXPECT_FALSE(LedgerPurchaseSkipped(kpn));
}

// The fingerprint kept in the entries of earlier runs: a pass must compute the same one, or every
// entry of a month recorded before would be recorded again. Texts of one, two, three and four
// bytes a character in UTF-8 (a character outside the basic plane is two UTF-16 units).
TEST(LedgerColumns, AnEntrysFingerprintIsTheOneEarlierRunsKept) {
    // The expected fingerprints are fixed values, not computed by the test. A change to the fields
    // taken, their order, the amounts' form or the text encoding shows up here, before it makes a
    // pass rewrite months already recorded.
    struct Case {
        QString fakt, name, remarks, fingerprint;
    } cases[] = {
        {"FV/1/2024", "Jan Kowal", "uwaga", "L1.e14a09df87e1618c0955aba3b9606a5367168717"},
        {"FV/\u20AC/2024", "Kowal \U0001F600 sp. z o.o.", "", "L1.49ccded89d53fb05e8a897ac0a97eb4ce8d0670a"},
    };
    for (const Case& c : cases) {
        // The two rows differ in number, name and remark and share the rest. The address contains
        // a line break, and the second amount is negative with a third decimal, so both go through
        // the fingerprint too.
        TLedgerEntry e;
        e.date = "20240305";
        e.fakt = c.fakt;
        e.alias = "KOWAL";
        e.name = c.name;
        e.address = "Długa 1\n30-001 Kraków";
        e.co = "Sprzedaż";
        e.remarks = c.remarks;
        e.amounts[0] = 1000;
        e.amounts[6] = -12.345;
        EXPECT_EQ(S(LedgerRecordedFingerprint(e)), S(c.fingerprint)) << S(c.name);
    }
}

TEST(LedgerColumns, AmountsAreStoredAsNumbersAndReadInEveryStoredForm) {
    // Stored text has a point, two decimals and no thousands separator. A value that rounds to
    // nought loses its sign, so −0.004 becomes 0.00 and not −0.00, and a half is rounded away from
    // zero: 1000000.125 becomes 1000000.13.
    EXPECT_EQ(S(LedgerAmountText(1234.5)), "1234.50");
    EXPECT_EQ(S(LedgerAmountText(-0.004)), "0.00");
    EXPECT_EQ(S(LedgerAmountText(1000000.125)), "1000000.13");
    // Reading has to accept the plain number as well as grouped text with a decimal comma, grouped
    // by the program's own separator or by an ordinary space. Empty text reads as 0, and a third
    // decimal is rounded on reading: −12,345 gives −12.35.
    const QString nbsp(ThousandsSeparator);
    struct Case {
        QString stored;
        double value;
    } cases[] = {{"1234.50", 1234.5}, {"1" + nbsp + "234,50", 1234.5}, {"1 234,50", 1234.5},
                 {"0,00", 0},         {"", 0},                        {"-12,345", -12.35}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LedgerAmountValue(c.stored), c.value) << S(c.stored);
}

// ---- on every engine ------------------------------------------------------------------------------

class LedgerTest : public test::EngineTest {
  protected:
    // A skip or a fatal failure inside a called function returns from that function alone, so it
    // is tested again after each such call; otherwise the set-up would go on without a database or
    // its tables.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "ewid", "faktury", "zakupy", "spec", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        CurrentUserAlias = "jan";
    }
    // Runs after a skipped or failed SetUp too, when kontrol_ may still be null. The forms go
    // first, while Fkontrol still points at a live object, and the pointer is cleared before the
    // object it refers to is destroyed.
    void TearDown() override {
        DestroyForms();
        UnregisterForm("TFKPiR");
        UnregisterForm("TFKPiRAdd");
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // One sale with its whole net in the first class. The rate defaults to 1; the units of the
    // rate are not among the columns written, so a test needing them updates the row afterwards.
    // The assertion leaves this helper alone and not the test that called it, but the test is
    // still marked failed.
    void Sale(const QString& id, const QString& typ, const QString& dwy, int nr, double n0,
              const QString& rejPar = "", const QString& anul = "N", double kurs = 1) {
        ASSERT_EQ(InsertRow("faktury", {{"ID", id}, {"Typ", typ}, {"DWy", dwy}, {"Rej", QString("FV")},
                                        {"Nr", nr}, {"NrR", "FV/" + QString::number(nr) + "/2024"},
                                        {"Alias", QString("KOWAL")}, {"Nazw", QString("Jan Kowal")},
                                        {"Ulic", QString("Długa 1")}, {"Kodp", QString("30-001")},
                                        {"Mias", QString("Kraków")}, {"N0", n0}, {"N1", 0.0},
                                        {"N2", 0.0}, {"N3", 0.0}, {"N4", 0.0}, {"Kurs", kurs},
                                        {"Wart", n0 * 1.23}, {"RejPAR", rejPar},
                                        {"Notk", QString("uwaga")}, {"Anul", anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // One purchase document with no rate, currency or units, which means złoty; the currency test
    // adds them by an update. Its number begins with D/, which is how tests tell a purchase's
    // entry from a sale's.
    void Purchase(const QString& id, const QString& dwy, int nr, double n0, const QString& kosz,
                  const QString& notk) {
        ASSERT_EQ(InsertRow("zakupy", {{"ID", id}, {"Typ", QString("ZAK")}, {"DWy", dwy},
                                       {"Rej", QString("ZK")}, {"Nr", nr}, {"Fak", "D/" + QString::number(nr)},
                                       {"Alias", QString("HURT")}, {"Nazw", QString("Hurtownia")},
                                       {"N0", n0}, {"N1", 0.0}, {"N2", 0.0}, {"N3", 0.0},
                                       {"Wart", n0 * 1.23}, {"kosz", kosz}, {"Notk", notk},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // A line belongs to its document through IDf, and the kind in TU decides whether it counts as
    // a cost. Its value is il times cn, each rounded before the multiplication.
    void Line(const QString& id, const QString& idf, const QString& tu, double il, double cn,
              const QString& anul = "N") {
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"IDf", idf}, {"TU", tu}, {"il", il}, {"cn", cn},
                                     {"Anul", anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The month of March 2024: what the ledger takes and what it leaves.
    void March() {
        // Of the ten documents, six are open for recording: F1, F2, F7, Z1, Z2 and Z3. Z3 is
        // counted but then skipped for its KPN tag, so a pass adds five entries. Tests rely on
        // these numbers, so a document added here changes their expectations.
        Sale("F1", "VAT", "20240305", 1, 1000);
        Sale("F2", "PAR", "20240305", 2, 50);
        Sale("F3", "VAT", "20240305", 3, 50, "F2");          // issued for the receipt F2
        Sale("F4", "PRO", "20240306", 4, 70);                // pro-forma
        Sale("F5", "VAT", "20240307", 5, 80, "", "T");      // cancelled
        Sale("F6", "VAT", "20240401", 6, 90);                // April
        Sale("F7", "EXP", "20240302", 7, 100, "", "N", 4.5); // currency
        Purchase("Z1", "20240305", 1, 1000, "", "<KP11>N</KP11><KPN>N</KPN>");
        Line("L1", "Z1", "K", 2, 50.004);                   // 100.00 of cost lines
        Line("L2", "Z1", "T", 3, 300);                      // goods, not a cost line
        Line("L3", "Z1", "K", 1, 7, "T");                   // cancelled line
        Purchase("Z2", "20240310", 2, 200, "Paliwo", "");
        Purchase("Z3", "20240311", 3, 30, "", "<KPN>T</KPN>");  // kept out of the ledger
    }
    // The amounts are kept as the text found in the table, so the tests compare the stored form
    // itself and not a value that has been through the reading code.
    struct Stored {
        QString ide, data, fakt, co, str1, str3, str4, str6, anul, akt;
        int ik = 0, iz = 0;
    };
    // Reads the table directly, past the code under test. The default condition leaves cancelled
    // entries out; an empty string brings them in, which is how tests see whether a deletion
    // removed a row or merely cancelled it. The order is the ledger's: date, then ik, then key. A
    // failed query is reported by EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    QList<Stored> Entries(const QString& extra = " AND Anul <> 'T'") {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("ewid") + " WHERE Ro = 'KPIR'" + extra +
                                      " ORDER BY Data, ik, IDe"))
            << S(LastExecError);
        QList<Stored> out;
        for (; !ds.Eof(); ds.Next())
            out << Stored{ds.Str("IDe"), ds.Str("Data"), ds.Str("Fakt"), ds.Str("Co"), ds.Str("Str1"),
                          ds.Str("Str3"), ds.Str("Str4"), ds.Str("Str6"), ds.Str("Anul"), ds.Str("Akt"),
                          int(ds.Int("ik")), int(ds.Int("iz"))};
        return out;
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

// The cost lines a purchase's entry takes: those the plain statement gives for the month's
// purchases (their cost and other-cost lines not cancelled), not those of a purchase of the days
// either side of the month, nor a sales document's.
TEST_P(LedgerTest, RecordingTakesTheCostLinesOfThePlainStatementForTheMonthsPurchases) {
    // Z1 and Z2 lie on the first and last day of March, Z3 and Z4 one day outside it. Each of them
    // has a cost line of its own amount, as does the sale F1, so a line taken from the wrong
    // document shows in the sum.
    Purchase("Z1", "20240301", 1, 1000, "", "");
    Purchase("Z2", "20240331", 2, 1000, "", "");
    Purchase("Z3", "20240401", 3, 1000, "", "");
    Purchase("Z4", "20240229", 4, 1000, "", "");
    Sale("F1", "VAT", "20240305", 1, 1000);
    Line("L1", "Z1", "K", 2, 50.004);
    Line("L2", "Z1", "I", 1, 10);
    Line("L3", "Z1", "T", 3, 300);
    Line("L4", "Z1", "K", 1, 7, "T");
    Line("L5", "Z2", "K", 1, 20);
    Line("L6", "Z3", "K", 1, 30);
    Line("L7", "Z4", "K", 1, 40);
    Line("L8", "F1", "K", 1, 70);
    QHash<QString, double> plain;
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT IDf, il, cn FROM " + Tab("spec") + " WHERE Anul <> 'T' AND TU IN ('I', 'K') "
                              "AND IDf IN (SELECT ID FROM " + Tab("zakupy") + " WHERE DWy LIKE ?)",
                          {QString("202403%")}))
        << S(LastExecError);
    // The quantity is rounded to three places and the price to two before they are multiplied: 2 ×
    // 50.004 counts as 2 × 50.00 = 100.00, where the unrounded product would give 100.01. With the
    // other-cost line of 10 the purchase Z1 comes to 110.00.
    for (; !ds.Eof(); ds.Next())
        plain[ds.Str("IDf")] += RoundTo(2, RoundTo(3, ds.Float("il")) * RoundTo(2, ds.Float("cn")));
    // The query is closed before the pass starts, so that no read is open on the table while the
    // ledger is being written.
    ds.Close();
    EXPECT_EQ(plain.keys().size(), 2);
    ASSERT_TRUE(RecordLedgerMonth("202403").ok);
    QStringList costs, expected;
    // Sales entries are passed over by their number; the fourth stored amount is column 11, where
    // a goods purchase puts its cost lines.
    for (const Stored& e : Entries())
        if (e.fakt.startsWith("D/")) costs << e.fakt + " " + e.str4;
    for (const auto& [id, fakt] : {std::pair{"Z1", "D/1"}, std::pair{"Z2", "D/2"}})
        expected << QString(fakt) + " " + QString::number(plain.value(id), 'f', 2);
    EXPECT_EQ(costs, expected);
    // The same result against figures worked out by hand, so that a mistake shared by the plain
    // statement and the pass would still be noticed.
    EXPECT_EQ(costs, (QStringList{"D/1 110.00", "D/2 20.00"}));
}

TEST_P(LedgerTest, RecordingTakesTheMonthsDocumentsOnceInLedgerOrder) {
    March();
    // Counted: F1, F2, F7 and the three purchases (the one marked KPN too).
    EXPECT_EQ(CountUnrecordedDocuments("202403").value_or(-1), 6);
    // The list puts sales before purchases, each in order of date. This differs from the order of
    // the recorded entries, where a purchase comes before the sales of its day.
    const auto listed = ListUnrecordedDocuments("202403");
    ASSERT_TRUE(listed);
    QStringList numbers;
    for (const TUnrecordedDocument& d : *listed) numbers << d.kind + " " + d.number;
    EXPECT_EQ(S(numbers.join(", ")), "Sprzed. FV/7/2024, Sprzed. FV/1/2024, Sprzed. FV/2/2024, "
                                     "Zakup D/1, Zakup D/2, Zakup D/3");

    // Five entries are added and the purchase marked KPN is reported as skipped, so the two
    // figures together account for the six documents counted before.
    const TLedgerRecording r = RecordLedgerMonth("202403");
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.added, 5);
    EXPECT_EQ(r.skipped, 1);
    const QList<Stored> e = Entries();
    ASSERT_EQ(e.size(), 5);
    // 2 March: the currency invoice; 5 March: the purchase (ik 0) before the two sales.
    EXPECT_EQ(S(e[0].fakt), "FV/7/2024");
    // The net of 100 at a rate of 4.5. The sales are numbered through the month, so the earliest
    // gets ik 1 and those of 5 March get 2 and 3, while purchases keep 0 and therefore sort first
    // within a day.
    EXPECT_EQ(S(e[0].str1), "450.00");
    EXPECT_EQ(e[0].ik, 1);
    EXPECT_EQ(S(e[1].fakt), "D/1");
    EXPECT_EQ(e[1].ik, 0);
    EXPECT_EQ(e[1].iz, 2);
    EXPECT_EQ(S(e[1].co), "Zakup");
    // The net of 1000 less its one valid cost line, 2 × 50.00. The goods line worth 900 and the
    // cancelled line of 7 change neither column.
    EXPECT_EQ(S(e[1].str3), "900.00");
    EXPECT_EQ(S(e[1].str4), "100.00");
    EXPECT_EQ(S(e[2].fakt), "FV/1/2024");
    EXPECT_EQ(e[2].ik, 2);
    EXPECT_EQ(e[2].iz, 0);
    EXPECT_EQ(S(e[2].co), "Sprzedaż");
    EXPECT_EQ(S(e[2].str1), "1000.00");
    EXPECT_EQ(S(e[3].fakt), "FV/2/2024");
    EXPECT_EQ(e[3].ik, 3);
    EXPECT_EQ(S(e[4].fakt), "D/2");
    EXPECT_EQ(S(e[4].co), "Paliwo");
    EXPECT_EQ(S(e[4].str3), "0.00");
    EXPECT_EQ(S(e[4].str6), "200.00");
    for (const Stored& s : e) EXPECT_EQ(S(s.akt), "T");
    // The contractor as tagged text, the note as the remark.
    EXPECT_EQ(S(QueryValue("SELECT Opis FROM " + Tab("ewid") + " WHERE IDzzs = 'F1'").toString()),
              "<N>Jan Kowal</N><A>Długa 1\n30-001 Kraków</A>");
    EXPECT_EQ(S(QueryValue("SELECT Okaz FROM " + Tab("ewid") + " WHERE IDzzs = 'F1'").toString()), "uwaga");
    // Only the purchase kept out stays counted.
    EXPECT_EQ(CountUnrecordedDocuments("202403").value_or(-1), 1);
    // The month's grid data and totals.
    const auto month = LoadLedgerMonth("202403");
    ASSERT_TRUE(month);
    // Index 0 of the totals is column 7, and the index goes on by one a column. Column 7 is 450 +
    // 1000 + 50 = 1500. Columns 9 and 14 are sums of the two before them, so here they repeat
    // columns 7 and 13.
    EXPECT_DOUBLE_EQ(month->totals[0], 1500);  // column 7
    EXPECT_DOUBLE_EQ(month->totals[2], 1500);  // column 9
    EXPECT_DOUBLE_EQ(month->totals[3], 900);   // column 10
    EXPECT_DOUBLE_EQ(month->totals[4], 100);   // column 11
    EXPECT_DOUBLE_EQ(month->totals[6], 200);   // column 13
    EXPECT_DOUBLE_EQ(month->totals[7], 200);   // column 14
}

// A month is its first to its last day: the day before, the day after and the same month of
// another year stay out of its count, its recording, its entries and its deletion.
TEST_P(LedgerTest, TheMonthEndsAtItsFirstAndLastDay) {
    // S2, S3 and Z2 are the documents of March 2024; the others miss it by a day or by a year. The
    // amounts all differ, so the total of 50 can come only from the sales of 20 and 30.
    Sale("S1", "VAT", "20240229", 1, 10);
    Sale("S2", "VAT", "20240301", 2, 20);
    Sale("S3", "VAT", "20240331", 3, 30);
    Sale("S4", "VAT", "20240401", 4, 40);
    Sale("S5", "VAT", "20230315", 5, 50);
    Purchase("Z1", "20240229", 1, 100, "", "");
    Purchase("Z2", "20240331", 2, 200, "", "");
    Purchase("Z3", "20250301", 3, 300, "", "");
    EXPECT_EQ(CountUnrecordedDocuments("202403").value_or(-1), 3);
    const auto listed = ListUnrecordedDocuments("202403");
    ASSERT_TRUE(listed);
    QStringList dates;
    for (const TUnrecordedDocument& d : *listed) dates << d.date;
    EXPECT_EQ(S(dates.join(" ")), "20240301 20240331 20240331");
    // February is recorded as well, so that the deletion of March at the end has neighbouring
    // entries it could wrongly take.
    ASSERT_TRUE(RecordLedgerMonth("202402").ok);
    const TLedgerRecording r = RecordLedgerMonth("202403");
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.added, 3);
    const auto month = LoadLedgerMonth("202403");
    ASSERT_TRUE(month);
    dates.clear();
    for (const TLedgerEntry& e : month->entries) dates << e.date + " " + e.fakt;
    // On 31 March the purchase stands before the sale, because its ik is 0 while the sale has a
    // number of its own.
    EXPECT_EQ(S(dates.join(", ")), "20240301 FV/2/2024, 20240331 D/2, 20240331 FV/3/2024");
    EXPECT_DOUBLE_EQ(month->totals[0], 50);
    ASSERT_TRUE(DeleteLedgerMonth("202403"));
    dates.clear();
    for (const Stored& e : Entries()) dates << e.data;
    // What is left are the two entries of 29 February, one for S1 and one for Z1.
    EXPECT_EQ(S(dates.join(" ")), "20240229 20240229");
}

TEST_P(LedgerTest, ASecondRunChangesNothingAChangedDocumentIsRecordedAgainOnceADeletedOneRevived) {
    March();
    ASSERT_TRUE(RecordLedgerMonth("202403").ok);
    const QStringList tables{"ewid"};
    // The whole table is compared and not just the counters, so a second pass that rewrote a row
    // while reporting nothing written would be caught.
    const QStringList first = test::TableSnapshot(tables);
    TLedgerRecording again = RecordLedgerMonth("202403");
    ASSERT_TRUE(again.ok) << S(again.error);
    EXPECT_EQ(again.Written(), 0);
    EXPECT_EQ(again.unchanged, 5);
    EXPECT_EQ(test::TableSnapshot(tables), first);

    // An entry changed by hand stays while its document does not change.
    const QString f1 = QueryValue("SELECT IDe FROM " + Tab("ewid") + " WHERE IDzzs = 'F1'").toString();
    // The pass compares the document with the fingerprint of its last recording, not with the
    // entry as it now stands. An entry edited by hand is therefore left alone as long as its
    // document stays the same.
    auto edited = LoadLedgerEntry(f1);
    ASSERT_TRUE(edited);
    edited->remarks = "poprawione";
    ASSERT_TRUE(ChangeLedgerEntry(*edited));
    ASSERT_EQ(RecordLedgerMonth("202403").Written(), 0);
    EXPECT_EQ(S(LoadLedgerEntry(f1)->remarks), "poprawione");

    // The invoice changed: recorded again over its entry, once.
    ASSERT_EQ(UpdateRows("faktury", {{"N0", 1200.0}}, "ID = 'F1'"), 1);
    // Recording again writes the entry anew from the document, so the correction made by hand is
    // lost and the remark is the invoice's once more. The key stays the same, which is why f1 can
    // still be loaded.
    again = RecordLedgerMonth("202403");
    EXPECT_EQ(again.rerecorded, 1);
    EXPECT_EQ(again.Written(), 1);
    EXPECT_DOUBLE_EQ(LoadLedgerEntry(f1)->amounts[0], 1200);
    EXPECT_EQ(S(LoadLedgerEntry(f1)->remarks), "uwaga");
    EXPECT_EQ(RecordLedgerMonth("202403").Written(), 0);
    // Cancelled rows are included here, so five rows mean that the entry was written over and not
    // cancelled and replaced by a new one.
    EXPECT_EQ(Entries("").size(), 5);

    // Deleted once exchanged: kept cancelled, counted again, then revived in place.
    ASSERT_EQ(UpdateRows("ewid", {{"Wers", 3}}, "IDe = ?", {f1}), 1);
    ASSERT_TRUE(DeleteLedgerEntry(f1));
    EXPECT_EQ(S(QueryValue("SELECT Anul FROM " + Tab("ewid") + " WHERE IDe = ?", {f1}).toString()), "T");
    // F1 counts as unrecorded again, next to Z3, which is never entered. The next pass finds the
    // cancelled row and brings it back under its old key, so nothing is added and the table still
    // has five rows.
    EXPECT_EQ(CountUnrecordedDocuments("202403").value_or(-1), 2);
    again = RecordLedgerMonth("202403");
    EXPECT_EQ(again.revived, 1);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(S(QueryValue("SELECT Anul FROM " + Tab("ewid") + " WHERE IDe = ?", {f1}).toString()), "N");
    EXPECT_EQ(Entries("").size(), 5);
    EXPECT_EQ(CountUnrecordedDocuments("202403").value_or(-1), 1);
    // Deleted before any exchange: removed, and recorded anew.
    const QString f2 = QueryValue("SELECT IDe FROM " + Tab("ewid") + " WHERE IDzzs = 'F2'").toString();
    // The row of F2 disappears from the table altogether, even from a read that includes cancelled
    // ones. With no row to revive, the next pass adds one.
    ASSERT_TRUE(DeleteLedgerEntry(f2));
    EXPECT_EQ(Entries("").size(), 4);
    again = RecordLedgerMonth("202403");
    EXPECT_EQ(again.added, 1);
    EXPECT_EQ(Entries("").size(), 5);
}

TEST_P(LedgerTest, RecordingIsOneTransactionBrokenAtEveryStatement) {
    March();
    // A second document changed between runs too, so that every kind of write is broken once.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TLedgerRecording r = RecordLedgerMonth("202403");
            return test::SaveOutcome{r.ok, r.error};
        },
        {"ewid", "faktury", "zakupy"});
    EXPECT_EQ(Entries().size(), 5);
    const QString f1 = QueryValue("SELECT IDe FROM " + Tab("ewid") + " WHERE IDzzs = 'F1'").toString();
    // Three kinds of write are prepared for the second round: F1 is cancelled and will be revived,
    // F2 has changed and will be recorded again, F8 is new and will be added.
    ASSERT_EQ(UpdateRows("ewid", {{"Wers", 3}}, "IDe = ?", {f1}), 1);
    ASSERT_TRUE(DeleteLedgerEntry(f1));
    ASSERT_EQ(UpdateRows("faktury", {{"N0", 10.0}}, "ID = 'F2'"), 1);
    Sale("F8", "VAT", "20240320", 8, 5);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TLedgerRecording r = RecordLedgerMonth("202403");
            return test::SaveOutcome{r.ok, r.error};
        },
        {"ewid"});
    // The five entries of the first round, F1 among them again, and the one for F8.
    EXPECT_EQ(Entries().size(), 6);
}

// The ledger is kept in złoty: a document in a currency enters at its own rate, for the units the
// rate is quoted for.
TEST_P(LedgerTest, DocumentsInACurrencyEnterInZlotyAtTheirRate) {
    // The helpers do not write the units of a rate, nor a purchase's rate and currency, so an
    // update follows each document that needs them.
    Sale("FH", "EXP", "20240305", 1, 25000, "", "N", 1.1234);  // forints, the rate per 100
    ASSERT_EQ(UpdateRows("faktury", {{"przel", 100.0}}, "ID = 'FH'"), 1);
    Purchase("ZE", "20240306", 1, 1000, "", "");  // euro
    ASSERT_EQ(UpdateRows("zakupy", {{"Kurs", 4.3215}, {"Wal", QString("EUR")}, {"przel", 1.0}}, "ID = 'ZE'"), 1);
    Line("LE", "ZE", "K", 1, 100);  // 100.00 EUR of cost lines
    Purchase("ZH", "20240307", 2, 50000, "Usługi", "");  // forints, a cost purchase
    ASSERT_EQ(UpdateRows("zakupy", {{"Kurs", 1.1234}, {"Wal", QString("HUF")}, {"przel", 100.0}}, "ID = 'ZH'"),
              1);
    const TLedgerRecording r = RecordLedgerMonth("202403");
    ASSERT_TRUE(r.ok) << S(r.error);
    const QList<Stored> e = Entries();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(S(e[0].fakt), "FV/1/2024");
    EXPECT_EQ(S(e[0].str1), "280.85");  // 25 000 × 1.1234 / 100
    EXPECT_EQ(S(e[1].fakt), "D/1");
    // Both parts of the euro purchase are converted at the same rate, and together they make the
    // whole document: 3889.35 + 432.15 = 4321.50, which is 1000 × 4.3215.
    EXPECT_EQ(S(e[1].str3), "3889.35");  // (1000 − 100) × 4.3215
    EXPECT_EQ(S(e[1].str4), "432.15");
    EXPECT_EQ(S(e[2].fakt), "D/2");
    // A cost purchase puts its converted net in column 13: 50 000 × 1.1234 / 100.
    EXPECT_EQ(S(e[2].str6), "561.70");
    const auto month = LoadLedgerMonth("202403");
    ASSERT_TRUE(month);
    EXPECT_DOUBLE_EQ(month->totals[0], 280.85);
    EXPECT_DOUBLE_EQ(month->totals[3], 3889.35);
    EXPECT_DOUBLE_EQ(month->totals[4], 432.15);
    EXPECT_DOUBLE_EQ(month->totals[6], 561.7);
}

TEST_P(LedgerTest, TheMonthShowsEveryStoredFormAndItsDeletionCancelsForTheExchange) {
    const QString nbsp(ThousandsSeparator);
    // Writes entries straight into the table, past the recording, so that amounts can be given in
    // forms the pass itself does not write. The sixth amount is 0.10 in each row, and wers decides
    // what a later deletion does with the row.
    auto add = [&](const QString& ide, const QString& data, int ik, const QString& str1,
                   const QString& str5, int wers,
                   const QString& opis = QString("<N>Firma</N><A>Rynek 1</A>")) {
        ASSERT_EQ(InsertRow("ewid", {{"IDe", ide}, {"Ro", QString("KPIR")}, {"Data", data}, {"ik", ik},
                                     {"iz", 0}, {"Fakt", ide}, {"Str1", str1}, {"Str2", QString("0,00")},
                                     {"Str5", str5}, {"Str6", QString("0.10")},
                                     {"Opis", opis}, {"Akt", QString("N")}, {"Anul", QString("N")},
                                     {"Wers", wers}}),
                  1)
            << S(LastExecError);
    };
    // The contractor's tags in either order and either case; one without its closing tag.
    add("K.3", "20240331", 0, "1" + nbsp + "234,56", "", 0, "<a>Polna 2</a><n>Anna</n>");  // the last day of the month
    // The rows are inserted out of order. K.1 and K.2 share a day and are told apart by ik, so K.2
    // has to come first although its key is the later one.
    add("K.1", "20240301", 2, "0.01", "0,20", 4, "<N>Jan</N><A>Wąska 3");
    add("K.2", "20240301", 1, "10", "", 0);
    add("K.4", "20240401", 0, "999", "", 0);                  // April
    TFKPiR w;
    // Any day of the month will do here: the window shows the whole month the date lies in.
    w.DT->setDate(QDate(2024, 3, 15));
    w.FormShow();
    // Three entries of March and the totals row follow the headings. The first entry is in row 3.
    ASSERT_EQ(w.RowCount(), TFKPiR::kHeaderRows + 4);
    auto cell = [&](int row, int col) { return S(w.Cell(row, col)); };
    EXPECT_EQ(cell(3, 2), "K.2");
    EXPECT_EQ(cell(4, 2), "K.1");
    EXPECT_EQ(cell(5, 2), "K.3");
    EXPECT_EQ(cell(3, 0), "1");
    EXPECT_EQ(cell(5, 0), "3");
    EXPECT_EQ(cell(3, 3), "Firma");
    EXPECT_EQ(cell(3, 4), "Rynek 1");
    EXPECT_EQ(cell(4, 3), "Jan");
    // The address tag of K.1 has no closing tag, so the address stays empty instead of showing a
    // broken piece; the name before it is still read.
    EXPECT_EQ(cell(4, 4), "");
    EXPECT_EQ(cell(5, 3), "Anna");
    EXPECT_EQ(cell(5, 4), "Polna 2");
    // 1234.56 + 0.01 + 10, stored in three different forms. Table columns are numbered from 0, so
    // column 7 of the ledger is cell 6.
    const std::string thousand = S("1" + nbsp + "244,57");
    EXPECT_EQ(cell(6, 2), "Razem");
    EXPECT_EQ(cell(0, 0), "Lp.");
    EXPECT_EQ(cell(2, 6), "7");
    EXPECT_EQ(w.Rows->RowBackground(6), HighlightColour);
    EXPECT_FALSE(w.Rows->RowBackground(5).isValid());
    EXPECT_EQ(cell(6, 6), thousand);              // column 7
    EXPECT_EQ(cell(6, 8), thousand);              // column 9 = 7 + 8
    EXPECT_EQ(cell(6, 11), "0,20");               // column 12
    EXPECT_EQ(cell(6, 12), "0,30");               // column 13
    EXPECT_EQ(cell(6, 13), "0,50");               // column 14 = 12 + 13
    EXPECT_EQ(cell(5, 6), S("1" + nbsp + "234,56"));
    // Deleting one entry renumbers the rest.
    TestUi().Answer({mrYes});
    // The anchor U deletes the entry of the given row after a question, and the answer has to be
    // queued before the click. The entry numbers are positions in the month, so K.1 moves up to 1.
    w.SGAnchorClick("U", 3);
    EXPECT_EQ(S(TestUi().questions.last()), "Usunąć dokument K.2 ?");
    ASSERT_EQ(w.RowCount(), TFKPiR::kHeaderRows + 3);
    EXPECT_EQ(cell(3, 2), "K.1");
    EXPECT_EQ(cell(3, 0), "1");
    EXPECT_EQ(cell(4, 0), "2");
    // The month: cancelled for the exchange, removed where never exchanged; April untouched.
    TestUi().Answer({mrYes});
    w.BusuClick();
    EXPECT_EQ(S(TestUi().questions.last()), "Usunąć wszystkie wpisy w miesiącu marzec 2024");
    // The headings and the totals row remain, even for an empty month.
    EXPECT_EQ(w.RowCount(), TFKPiR::kHeaderRows + 1);
    EXPECT_EQ(cell(3, 6), "0,00");
    const QList<Stored> left = Entries("");
    // K.1 had a Wers of 4 and stays cancelled, with Akt turned from N to T; K.3 had 0 and is gone,
    // as K.2 was before it. K.4 belongs to April and is untouched.
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(S(left[0].ide), "K.1");
    EXPECT_EQ(S(left[0].anul), "T");
    EXPECT_EQ(S(left[0].akt), "T");
    EXPECT_EQ(S(left[1].ide), "K.4");
    EXPECT_EQ(S(left[1].anul), "N");
}

// The window reads its month a page at a time, its count and totals by one aggregate: a month of
// three pages shows the plain statement's entries row by row in its order (ties of a day and its
// order, some of no order, by the key), whichever page is read first, with its totals to the
// grosz from every stored form; the day before and after, the month of another year and a
// cancelled entry stay out.
TEST_P(LedgerTest, TheMonthsPagesShowThePlainStatementsEntriesInItsOrderWithItsTotals) {
    const QString nbsp(ThousandsSeparator);
    // Eight forms over seven amounts, shifted by one with each entry, so every amount column meets
    // each of the forms in turn.
    const QStringList forms{"12.30", "-0.05", "1" + nbsp + "234,56", "", "10", "0,00", "7.5", "0.00"};
    // Two full pages and a third of 37 rows, so the last page is shorter than the others and its
    // end is tested as well.
    const int live = 2 * TLedgerMonthPages::kPageRows + 37;
    {
        // All the rows go in under one transaction, which spares a commit for each of them.
        Transaction tx;
        int n = 0;
        const auto add = [&](const QString& data, const QVariant& ik, const QString& anul) {
            // The key begins with the remainder by 97, so the order of keys is not the order of
            // insertion: entry 97 becomes K.00097 and sorts before entry 1, K.0011. The full
            // number at the end keeps the keys unique.
            const QString ide = QString("K.%1").arg(n % 97, 3, 10, QChar('0')) + QString::number(n);
            Row row{{"IDe", ide}, {"Ro", QString("KPIR")}, {"Data", data}, {"ik", ik}, {"iz", n % 5},
                    {"Fakt", "D/" + QString::number(n)}, {"Opis", QString("<N>N%1</N><A>A%1</A>").arg(n)},
                    {"Anul", anul}, {"Wers", 0}};
            for (int i = 1; i <= 7; ++i) row.append({"Str" + QString::number(i), forms[(n + i) % forms.size()]});
            ASSERT_EQ(InsertRow("ewid", row), 1) << S(LastExecError);
            ++n;
        };
        // Two entries in three fall on the first or last day of March, and ik has just four
        // values, or is null for one entry in eleven. That gives long runs of ties, likely to
        // cross from one page to the next, where the key has to settle the order.
        for (int i = 0; i < live; ++i)
            add(QString("202403%1").arg(i % 3 == 0 ? 1 : i % 3 == 1 ? 31 : 1 + i % 31, 2, 10, QChar('0')),
                i % 11 == 0 ? QVariant() : QVariant(i % 4), "N");
        for (const QString& outside : {"20240229", "20240401", "20230315", "20250301"}) add(outside, 1, "N");
        add("20240315", 1, "T");
        ASSERT_TRUE(tx.Commit());
    }
    // The reference for the rest of the test: the month loaded whole by one statement, against
    // which the pages are compared row by row.
    const auto plain = LoadLedgerMonth("202403");
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->entries.size(), live);
    TFKPiR w;
    w.DT->setDate(QDate(2024, 3, 15));
    w.FormShow();
    ASSERT_EQ(w.RowCount(), TFKPiR::kHeaderRows + live + 1);
    // The last page first, then the first, then the middle one.
    QList<int> rows;
    for (int r = 2 * TLedgerMonthPages::kPageRows; r < live; ++r) rows << r;
    for (int r = 0; r < 2 * TLedgerMonthPages::kPageRows; ++r) rows << r;
    for (int r : rows) {
        // r is the place in the month and at the row in the table, which starts below the
        // headings.
        const TLedgerEntry& e = plain->entries[r];
        const int at = TFKPiR::kHeaderRows + r;
        // Cell 17 holds the entry's key. The test stops at the first wrong key, since after a
        // shifted row the comparisons that follow would fail too and say nothing new.
        ASSERT_EQ(S(w.Cell(at, 17)), S(e.ide)) << r;
        EXPECT_EQ(S(w.Cell(at, 0)), S(QString::number(r + 1)));
        EXPECT_EQ(S(w.Cell(at, 2)), S(e.fakt));
        EXPECT_EQ(S(w.Cell(at, 3)), S(e.name));
        // The seven stored amounts become nine columns, the two extra ones being the sums in
        // columns 9 and 14.
        const TLedgerColumns c = LedgerColumnsOf(e);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(S(w.Cell(at, 6 + i)), S(FormatAmount(c[size_t(i)]))) << r << " " << i;
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(S(w.Cell(w.TotalsRow(), 6 + i)), S(FormatAmount(plain->totals[size_t(i)]))) << i;
    // The pages without the window. Their totals come from the database and not from the rows
    // read, and must still agree with the plain sum in all nine columns. Asking for the entry just
    // past the last gives null.
    TLedgerMonthPages pages;
    ASSERT_TRUE(pages.Open("202403"));
    EXPECT_EQ(pages.Count(), live);
    for (size_t i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(pages.Totals()[i], plain->totals[i]) << i;
    EXPECT_EQ(pages.Entry(live), nullptr);
    // The plain statement's own bounds and order.
    QSet<QString> dates;
    for (const TLedgerEntry& e : plain->entries) dates << e.date;
    EXPECT_TRUE(dates.contains("20240301") && dates.contains("20240331"));
    // Only the dates are checked to be in order here; the order within a day is covered by the key
    // comparison above.
    for (qsizetype i = 1; i < plain->entries.size(); ++i) {
        const TLedgerEntry &a = plain->entries[i - 1], &b = plain->entries[i];
        EXPECT_LE(S(a.date), S(b.date));
    }
    // A month without entries: the totals row alone, at nought.
    w.DT->setDate(QDate(2024, 5, 1));
    // The handler is called directly, as a change of the date by the user would, and the window
    // drops the pages of March for the empty month.
    w.DTChange();
    ASSERT_EQ(w.RowCount(), TFKPiR::kHeaderRows + 1);
    EXPECT_EQ(S(w.Cell(w.TotalsRow(), 8)), "0,00");
}

TEST_P(LedgerTest, AnEntryIsTypedCheckedAddedAndChangedThroughTheEditor) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K.1")}, {"Alias", QString("KOWAL")},
                                    {"Nazw", QString("Jan Kowal")}, {"Ulic", QString("Długa 1")},
                                    {"KodP", QString("30-001")}, {"Mias", QString("Kraków")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // The window opens the editor through the form factory, so the screens have to be registered
    // first; TearDown takes the two registrations back.
    RegisterLedgerScreens();
    TFKPiR w;
    w.DT->setDate(QDate(2024, 3, 15));
    w.FormShow();
    int shown = 0;
    // Takes the place of the dialog's modal run: it works the editor's fields and returns the
    // result the window would get. The counter tells the first opening, for a new entry, from the
    // second, for a change.
    TestUi().modalHandlers["TFKPiRAdd"] = [&](QDialog* d) {
        auto* f = qobject_cast<TFKPiRAdd*>(d);
        ++shown;
        if (shown == 1) {
            f->show();
            EXPECT_EQ(f->DT->date(), QDate(2024, 3, 15));
            // The checks come one at a time, the document number before the contractor, and each
            // refusal leaves the dialog open with its hint, so the same dialog can be filled in
            // step by step.
            f->BzapClick();
            EXPECT_EQ(S(TestUi().LastHint()), "Należy wpisać nr dowodu");
            // The apostrophe is there on purpose: the number is stored with a backtick in its
            // place, which is what the second opening and the table show.
            f->Enr->setText("R'1");
            f->BzapClick();
            EXPECT_EQ(S(TestUi().LastHint()), "Należy wpisać klienta");
            f->Ealias->setText("KOWAL");
            // Leaving the alias field fetches the contractor and fills in the name and the
            // address, the latter on two lines: street, then postcode and town.
            f->EaliasExit();
            EXPECT_EQ(S(f->En1->toPlainText()), "Jan Kowal");
            EXPECT_EQ(S(f->Mad->toPlainText()), "Długa 1\n30-001 Kraków");
            // All amounts 0: asked first; No keeps the dialog open.
            TestUi().Answer({mrNo});
            f->BzapClick();
            EXPECT_FALSE(f->Saved);
            // Text that is not an amount stops the saving, just as the No above did.
            f->Ez10->setText("abc");
            f->BzapClick();
            EXPECT_FALSE(f->Saved);
            f->Ep7->setText("1 000,50");
            f->Ez10->setText("20");
            f->CBco->setCurrentIndex(2);
            // The choice of a purchase closes the group Pp and opens Pz. The revenue typed before
            // is not cleared and is saved with the entry, as the stored 1000.50 shows later. The
            // chosen index, 2, is also the value stored in iz.
            f->CBcoChange();
            EXPECT_FALSE(f->Pp->isEnabled());
            EXPECT_TRUE(f->Pz->isEnabled());
            f->BzapClick();
            EXPECT_TRUE(f->Saved);
            return f->Saved ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        // Opened for editing: the fields as stored; the name typed over stays when the alias is
        // passed through unchanged.
        EXPECT_EQ(S(f->Enr->text()), "R`1");
        EXPECT_EQ(S(f->Ep7->text()), S(FormatAmount(1000.5)));
        f->En1->setPlainText("Jan Kowal i syn");
        // Leaving the alias unchanged must not fetch the contractor again, or the name typed by
        // hand would be overwritten.
        f->EaliasExit();
        EXPECT_EQ(S(f->En1->toPlainText()), "Jan Kowal i syn");
        f->Ew13->setText("5");
        f->BzapClick();
        return f->Saved ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    w.BaddClick();
    ASSERT_EQ(w.RowCount(), TFKPiR::kHeaderRows + 2);
    const QList<Stored> e = Entries();
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(S(e[0].fakt), "R`1");
    EXPECT_EQ(e[0].iz, 2);
    EXPECT_EQ(S(e[0].str1), "1000.50");  // the revenue typed earlier stays with the entry
    EXPECT_EQ(S(e[0].str3), "20.00");
    // The anchor Z opens the entry of the given row for editing, which runs the second half of the
    // handler above.
    w.SGAnchorClick("Z", 3);
    EXPECT_EQ(shown, 2);
    const auto changed = LoadLedgerEntry(e[0].ide);
    ASSERT_TRUE(changed);
    EXPECT_EQ(S(changed->name), "Jan Kowal i syn");
    EXPECT_DOUBLE_EQ(changed->amounts[5], 5);
    // Removed meanwhile by another workstation.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("ewid")), 1);
    w.SGAnchorClick("Z", 3);
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie znaleziono pozycji");
    EXPECT_EQ(shown, 2);
}

TEST_P(LedgerTest, TheMonthPrintsInTheOrderTheWindowShows) {
    March();
    // Two purchases of one date: both with ik 0, in the order of their keys on screen and on paper.
    Purchase("Z4", "20240305", 4, 40, "", "");
    // Six entries: the currency invoice, the two purchases of 5 March, its two sales, and the
    // purchase of 10 March. The order of the two purchases depends on keys given during the
    // recording, so the test reads it from the window instead of naming it.
    ASSERT_TRUE(RecordLedgerMonth("202403").ok);
    // The preview's modal run returns at once, so the printout can be examined without anyone
    // closing the window.
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    TFPreview& p = EnsureFPreview();
    // The firm's details are set here and marked as loaded, so the heading does not depend on
    // settings in the test database.
    p.Firm = test::SampleFirm();
    p.FirmLoaded = true;
    InstallReceivablePrints();
    TFKPiR w;
    w.DT->setDate(QDate(2024, 3, 20));
    w.FormShow();
    QStringList onScreen;
    for (int r = TFKPiR::kHeaderRows; r < w.TotalsRow(); ++r) onScreen << w.Cell(r, 2);
    ASSERT_EQ(onScreen.size(), 6);
    EXPECT_EQ(S(onScreen[0]), "FV/7/2024");
    EXPECT_EQ(S(onScreen[3]), "FV/1/2024");
    w.BdruClick();
    ASSERT_TRUE(TestUi().modalsShown.contains("TFPreview"));
    QTemporaryDir dir;
    const QString pdf = test::PreviewPdfText(dir);
    QStringList expected{"Podatkowa księga"};
    // Each entry is expected as its number followed by its document, in the order of the screen.
    // The texts are searched for in sequence, so two entries exchanged on paper would fail the
    // test.
    for (int i = 0; i < onScreen.size(); ++i) expected << QString::number(i + 1) << onScreen[i];
    expected << "Razem" << "1 500,00";
    test::ExpectTextsInOrder(pdf, expected);
}

// Run as a child process by TwoWorkstationsRecordingAtOnceWriteOneEntryPerDocument: waits for
// the start file, then records March five times.
TEST(LedgerStation, DISABLED_RecordingWorker) {
    // The connection comes from the environment set by the parent process. The DISABLED prefix
    // keeps the worker out of ordinary runs, where there would be no such connection.
    const ConnectionSettings s = test::StationConnection();
    ASSERT_FALSE(s.database.isEmpty());
    TDM1 dm;
    QString error;
    ASSERT_TRUE(dm.Open(s, &error)) << S(error);
    DM1 = &dm;
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    AppClosing = "N";
    Settings().Clear();
    TFkontrol k;
    Fkontrol = &k;
    const QString go = qEnvironmentVariable("TROVELA_WORKER_GO");
    // Waits up to ten seconds, 1000 × 10 ms, and then goes on even without the file, so a worker
    // left alone does not hang.
    for (int i = 0; i < 1000 && !QFile::exists(go); ++i) QThread::msleep(10);
    for (int i = 0; i < 5; ++i) {
        const TLedgerRecording r = RecordLedgerMonth("202403");
        ASSERT_TRUE(r.ok) << S(r.error);
        // The parent reads this line from the output and adds up the numbers, so its wording must
        // match the prefix looked for there.
        std::printf("written %d\n", r.Written());
    }
    // Both globals point at local objects of this function and are cleared before those are
    // destroyed.
    Fkontrol = nullptr;
    DM1 = nullptr;
}

// Workstations in processes of their own: the embedded Firebird file serves one process, as in
// the other workstation tests.
class LedgerStations : public LedgerTest {};

TEST_P(LedgerStations, TwoWorkstationsRecordingAtOnceWriteOneEntryPerDocument) {
    // Forty sales spread over the days 1 to 28, and ten purchases on one day: fifty documents that
    // both stations try to record.
    for (int i = 1; i <= 40; ++i)
        Sale("S" + QString::number(i), "VAT", QString("202403%1").arg(1 + i % 28, 2, 10, QChar('0')), i, 10.0 * i);
    for (int i = 1; i <= 10; ++i) Purchase("P" + QString::number(i), "20240315", i, 5.0 * i, "", "");
    // The process number in the name keeps test runs going on at the same time apart, and a file
    // left from an earlier run is removed so that the workers do not start early.
    const QString go = QDir::temp().filePath("trovela-ledger-go-" + QString::number(QCoreApplication::applicationPid()));
    QFile::remove(go);
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int n = 0; n < 2; ++n) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = test::StationEnvironment(db_->Settings());
        env.insert("TROVELA_WORKER_GO", go);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=LedgerStation.DISABLED_RecordingWorker"});
        ASSERT_TRUE(p->waitForStarted(10000));
        stations.push_back(std::move(p));
    }
    // Gives both workers time to connect and reach their wait, so that creating the file lets them
    // go at nearly the same moment.
    QThread::msleep(300);
    {
        QFile f(go);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    int written = 0;
    for (auto& p : stations) {
        ASSERT_TRUE(p->waitForFinished(180000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << S(out) << p->readAllStandardError().constData();
        for (const QString& line : out.split('\n'))
            if (line.startsWith("written ")) written += line.mid(8).toInt();
    }
    QFile::remove(go);
    // The sum over ten passes, five in each process. A document recorded by both stations would
    // push it above 50, a lost one would leave it below.
    EXPECT_EQ(written, 50);
    EXPECT_EQ(Entries("").size(), 50);
    // A total of 50 could still hide one document entered twice and another missed, so the query
    // looks for any document with more than one entry.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM (SELECT IDzzs FROM " + Tab("ewid") +
                         " WHERE Ro = 'KPIR' GROUP BY IDzzs HAVING COUNT(*) > 1) d")
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LedgerTest, test::AllEngines(), test::EngineNamer());
// Here two processes need the same database at once, so the engines are named one by one instead
// of taking them all.
INSTANTIATE_TEST_SUITE_P(Engines, LedgerStations, ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
