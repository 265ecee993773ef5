// Compensations on every engine: the documents of both sides, a compensation of several sales
// and purchase documents (allocations, Zap, Dpl only when paid in full, the report's total),
// its deletion restoring every document, the checks, and saves broken at every statement.
#include <gtest/gtest.h>

#include "receivables/Compensation.h"
#include "receivables/tests/ReceivablesTestBase.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela {
namespace {

using test::S;

// Every test starts from the same documents: client ABC has four sales and three purchases, one of
// each being a negative correction, and XYZ has a single sale. Entry builds a valid compensation
// from them, which the tests save as it is or spoil in one place.
class CompensationTest : public test::ReceivablesDbTest {
  protected:
    void SetUp() override {
        ReceivablesDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked about here before rows are added.
        if (IsSkipped() || HasFatalFailure()) return;
        AddClient("K1", "ABC");
        AddClient("K2", "XYZ");
        AddSale({.id = "S1", .nrR = "FV/1", .wart = 1000, .dwy = "20240105"});
        AddSale({.id = "S2", .nrR = "FV/2", .wart = 500, .zap = 100, .dwy = "20240103"});
        // The negative value is what puts this sale among the payables.
        AddSale({.id = "SK", .nrR = "FK/1", .typ = "KOR", .wart = -200, .dwy = "20240110"});
        // Paid in full, so it shows up only when the lists are loaded without their filters.
        AddSale({.id = "S3", .nrR = "FV/3", .wart = 70, .zap = 70, .dwy = "20240101"});
        AddSale({.id = "S9", .nrR = "FV/9", .wart = 90, .alias = "XYZ", .idk = "K2"});
        AddPurchase({.id = "Z1", .nrR = "ZA/1", .wart = 800, .dwy = "20240102"});
        AddPurchase({.id = "Z2", .nrR = "ZA/2", .wart = 300, .dwy = "20240108"});
        AddPurchase({.id = "ZK", .nrR = "ZK/1", .typ = "KOR", .wart = -50, .dwy = "20240109"});
    }
    // Keeps the order of the list, so comparing the ids checks the sorting as well.
    static QStringList Ids(const QList<CompensationDoc>& docs) {
        QStringList out;
        for (const auto& d : docs) out << d.id;
        return out;
    }
    // The amount is stored as formatted text, as the grids hold it. An id that is not in the list
    // changes nothing and raises no error, so a mistyped one shows up only as sides that do not
    // balance.
    static void Offset(QList<CompensationDoc>& docs, const QString& id, double amount) {
        for (auto& d : docs)
            if (d.id == id) d.amount = FormatAmount(amount);
    }
    // Both sides come to 1200: S1 1000 and S2 200 against Z1 800, SK 200 and Z2 200. S2 and Z2 are
    // covered only in part, with 400 and 300 still to pay, and ZK gets no amount. The documents
    // are read from the database, so rows a test adds beforehand are in the grids too.
    CompensationEntry Entry() {
        CompensationEntry e;
        e.rej = "MP";
        e.nr = 1;
        e.date = "20240315";
        e.clientId = "K1";
        e.alias = "ABC";
        e.name = "Firma ABC";
        e.email = "abc@example.pl";
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(LoadCompensationDocuments("ABC", true, true, {}, &e.grids));
        Offset(e.grids.receivables, "S1", 1000);
        Offset(e.grids.receivables, "S2", 200);
        Offset(e.grids.payables, "Z1", 800);
        Offset(e.grids.payables, "SK", 200);
        Offset(e.grids.payables, "Z2", 200);
        // The description is derived from the amounts, so it is taken after the last of them is
        // set.
        e.description = RecalculateCompensation(e.grids).description;
        return e;
    }
    // The tables compared before and after an operation that must leave no trace.
    const QStringList tables_{"platn", "platny", "faktury", "zakupy", "rapkb"};
};

// Within a side the corrections of the other family form a group of their own: after the sales
// among the receivables, before the purchases among the payables. Each group runs by issue date,
// so S2 of 3 January precedes S1 of 5 January, while SK of 10 January still heads its list.
TEST_P(CompensationTest, DocumentsGoToTheirSidesWithCorrectionsOnTheOtherSide) {
    CompensationGrids g;
    ASSERT_TRUE(LoadCompensationDocuments("ABC", true, true, "Z1", &g));
    EXPECT_EQ(Ids(g.receivables), (QStringList{"S2", "S1", "ZK"}));
    EXPECT_EQ(Ids(g.payables), (QStringList{"SK", "Z1", "Z2"}));
    const CompensationDoc& sk = g.payables[0];
    // The stored -200 is shown as a positive 200, and the sign is kept apart so that the save can
    // turn it back.
    EXPECT_EQ(sk.sign, -1);
    EXPECT_DOUBLE_EQ(sk.value, 200);
    EXPECT_DOUBLE_EQ(sk.due, 200);
    EXPECT_EQ(sk.Family(), "SP");
    EXPECT_EQ(g.receivables[2].Family(), "ZA");
    // The grid number gets a prefix, while purchaseNrR keeps the number as stored.
    EXPECT_EQ(g.receivables[2].number, "F-ZK/1");
    EXPECT_EQ(g.receivables[2].purchaseNrR, "ZK/1");
    // The value of 500 less the 100 already paid.
    EXPECT_DOUBLE_EQ(g.receivables[0].due, 400);
    // The pre-selected purchase comes ticked with its whole remaining amount.
    EXPECT_TRUE(g.payables[1].ticked);
    EXPECT_EQ(g.payables[1].amount, FormatAmount(800));
    // Without the filters every live document of every client; no alias lists nothing.
    ASSERT_TRUE(LoadCompensationDocuments("ABC", false, false, {}, &g));
    // The six documents above, joined by the fully paid S3 and XYZ's S9.
    EXPECT_EQ(g.receivables.size() + g.payables.size(), 8);
    ASSERT_TRUE(LoadCompensationDocuments("", false, false, {}, &g));
    EXPECT_TRUE(g.receivables.isEmpty() && g.payables.isEmpty());
}

TEST_P(CompensationTest, SaveOffsetsEveryDocumentAndPaysInFullOnlyWhatIsPaidInFull) {
    const CompensationEntry e = Entry();
    CompensationResult r;
    // The lambda writes to r on every run, so the checks below look at the result of the last one.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            r = SaveCompensation(e);
            return test::SaveOutcome{r.ok, r.error + r.notice + r.hint};
        },
        tables_);
    ASSERT_TRUE(r.ok) << S(r.error);
    // Register, number and the year of the entry's date make up the payment number.
    EXPECT_EQ(Txt("platn", "NrR", r.id), "MP/1/2024");
    EXPECT_EQ(Txt("platn", "KB", r.id), "M");
    EXPECT_EQ(Txt("platn", "Ki", r.id), "x");
    // The total of one side, not the 2400 of both together.
    EXPECT_DOUBLE_EQ(Num("platn", "Wart", r.id), 1200);
    EXPECT_EQ(Txt("platn", "RapK", r.id), "KOMP/1/2024");
    // The title is cut to 50 characters, so the expected text is cut the same way.
    EXPECT_EQ(Txt("platn", "Tytul", r.id), ("Kompensata " + e.description).left(50));
    // One allocation for each document with an amount; ZK has none and gets no row.
    EXPECT_EQ(Count("platny", "IDp = ?", {r.id}), 5);
    // SK stood at 200 in the grid; with its sign of -1 the allocation is stored as -200.
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT Wart FROM " + Tab("platny") + " WHERE IDd = ?", {"SK"}).toDouble(), -200);
    EXPECT_EQ(QueryValue("SELECT RFp FROM " + Tab("platny") + " WHERE IDd = ?", {"Z1"}).toString(),
              "ZA");
    // The report takes the compensation's whole total, once.
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT Wy FROM " + Tab("rapkb") + " WHERE KB = 'M'").toDouble(), 1200);
    // zap is the paid sum expected after the save; an empty dpl means the document is not yet paid
    // in full.
    struct Expected {
        const char* table;
        const char* id;
        double zap;
        const char* dpl;
    };
    // S2 goes from 100 to 300 of its 500 and Z2 from 0 to 200 of its 300, so neither gets a
    // payment date. SK reaches its full -200 and does.
    for (const Expected& x : {Expected{"faktury", "S1", 1000, "20240315"},
                              Expected{"faktury", "S2", 300, ""},
                              Expected{"faktury", "SK", -200, "20240315"},
                              Expected{"zakupy", "Z1", 800, "20240315"},
                              Expected{"zakupy", "Z2", 200, ""}}) {
        SCOPED_TRACE(x.id);
        EXPECT_DOUBLE_EQ(Num(x.table, "Zap", x.id), x.zap);
        EXPECT_EQ(Txt(x.table, "Dpl", x.id), x.dpl);
    }
}

TEST_P(CompensationTest, DeletionRestoresEveryDocumentAndTheReport) {
    const QStringList before = test::TableSnapshot({"faktury", "zakupy"});
    const CompensationResult saved = SaveCompensation(Entry());
    ASSERT_TRUE(saved.ok) << S(saved.error);
    // Without the right nothing is deleted.
    RightKA3 = "N";
    EXPECT_FALSE(DeleteCompensation(saved.id).ok);
    EXPECT_EQ(Count("platny", "IDp = ?", {saved.id}), 5);
    // The right is a global that the refused call above needed switched off; the deletion below
    // works only with it back on.
    RightKA3 = "T";
    CompensationResult r;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            r = DeleteCompensation(saved.id);
            return test::SaveOutcome{r.ok, r.error + r.notice};
        },
        tables_);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(Count("platn"), 0);
    EXPECT_EQ(Count("platny"), 0);
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT Wy FROM " + Tab("rapkb") + " WHERE KB = 'M'").toDouble(), 0);
    // Zap and Dpl as before; only the change marks differ.
    QStringList after = test::TableSnapshot({"faktury", "zakupy"});
    // Only the sizes are compared, because the change marks make the contents differ; the paid
    // sums and dates are checked one by one instead.
    ASSERT_EQ(after.size(), before.size());
    for (const QString& id : {"S1", "S2", "SK"}) {
        SCOPED_TRACE(S(id));
        EXPECT_EQ(Txt("faktury", "Dpl", id), "");
    }
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "S1"), 0);
    // Back to the 100 paid before the compensation, not to zero: a deletion takes off its own
    // allocation only.
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "S2"), 100);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "SK"), 0);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z1"), 0);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z2"), 0);
}

// A deletion takes back the payment date of a document it leaves a grosz short as the program
// rounds it (RoundTo: a half grosz goes up, whether the double is a little above it or a little
// below), on every engine alike.
TEST_P(CompensationTest, DeletionTakesBackThePaymentDateOfADocumentLeftAGroszShort) {
    // 100.125 rounds to 100.13, one grosz above the 100.12 paid. Rounded down, the document would
    // count as paid and keep its date after the deletion.
    AddSale({.id = "H1", .nrR = "FV/11", .wart = 100.125, .zap = 100.12, .dwy = "20240106"});  // an exact half
    AddSale({.id = "H2", .nrR = "FV/12", .wart = 8.325, .zap = 8.32, .dwy = "20240107"});  // just below one
    CompensationEntry e = Entry();
    Offset(e.grids.receivables, "H1", 0.01);
    Offset(e.grids.receivables, "H2", 0.01);
    // The two extra grosze on the receivables make 1200.02, so Z2 rises from 200 to 200.02 to keep
    // the sides equal; otherwise the save would be refused.
    Offset(e.grids.payables, "Z2", 200.02);
    e.description = RecalculateCompensation(e.grids).description;
    const CompensationResult saved = SaveCompensation(e);
    ASSERT_TRUE(saved.ok) << S(saved.error + saved.notice + saved.hint);
    // Without a date set by the save, the empty dates at the end would prove nothing.
    for (const char* id : {"H1", "H2"}) ASSERT_EQ(Txt("faktury", "Dpl", id), "20240315") << id;
    const CompensationResult r = DeleteCompensation(saved.id);
    ASSERT_TRUE(r.ok) << S(r.error + r.notice);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "H1"), 100.12);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "H2"), 8.32);
    for (const char* id : {"H1", "H2"}) EXPECT_EQ(Txt("faktury", "Dpl", id), "") << id;
}

// A deletion whose read of the allocations fails past its first rows (interrupted at every step
// of its rows) fails and changes nothing, where it took back the allocations read so far and
// deleted the compensation with the others' payments left on their documents.
TEST_P(CompensationTest, ADeletionWhoseAllocationsReadFailsChangesNothing) {
    if (engine() != test::Engine::SQLite) GTEST_SKIP() << "SQLite's progress handler interrupts the read";
    const CompensationResult saved = SaveCompensation(Entry());
    ASSERT_TRUE(saved.ok) << S(saved.error);
    const QStringList before = test::TableSnapshot(tables_);
    bool hit = true;
    // Round n breaks the read at its step n. The loop ends with the first round whose read
    // finishes before that step, and that round's deletion goes through, so the checks after the
    // loop see its effect.
    for (int n = 1; hit; ++n) {
        SCOPED_TRACE(n);
        CompensationResult r;
        {
            // The inner block ends the interruption before the tables are read for the comparison.
            test::TReadInterruption stop("SELECT RFp, IDd, Data, Wart FROM", n);
            r = DeleteCompensation(saved.id);
            hit = stop.Hit();
        }
        if (!hit) break;
        EXPECT_FALSE(r.ok);
        // Fatal, because every later round needs the compensation still in place as it was saved.
        ASSERT_EQ(test::TableSnapshot(tables_), before);
    }
    EXPECT_EQ(Count("platny"), 0);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "S1"), 0);
}

// Each case spoils one thing in an otherwise valid entry, so the message can come from that check
// alone.
TEST_P(CompensationTest, ChecksRefuseBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        // Gets a fresh entry by reference and changes it in place.
        std::function<void(CompensationEntry&)> change;
        const char* expected;  // hint or notice
    };
    // In the case of unequal sides, Z2 at 199.99 brings the payables to 1199.99 against 1200, so a
    // single grosz is enough to refuse. The currency case changes Z1, second among the payables
    // after SK.
    const std::vector<Case> cases = {
        {"no register", [](CompensationEntry& e) { e.rej.clear(); }, "Wybierz rejestr dokumentu"},
        {"no client", [](CompensationEntry& e) { e.alias.clear(); }, "Wybierz klienta"},
        {"zero side", [](CompensationEntry& e) { for (auto& d : e.grids.payables) d.amount.clear(); },
         "Wartość zerowa"},
        {"100.00 against 99.99",
         [](CompensationEntry& e) { Offset(e.grids.payables, "Z2", 199.99); },
         "Wartość kompensaty musi być taka sama dla Należności i Zobowiązań"},
        {"mixed currencies", [](CompensationEntry& e) { e.grids.payables[1].currency = "EUR"; },
         MixedCurrenciesNotice},
    };
    const QStringList before = test::TableSnapshot(tables_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompensationEntry e = Entry();
        c.change(e);
        const CompensationResult r = SaveCompensation(e);
        EXPECT_FALSE(r.ok);
        // Hint and notice are joined, so a case passes only if one of them carries the text and
        // the other is empty.
        EXPECT_EQ(r.hint + r.notice, QString(c.expected));
        EXPECT_EQ(test::TableSnapshot(tables_), before);
    }
    // A number any payment already has is refused.
    ASSERT_EQ(InsertRow("platn", {{"ID", "KP1"}, {"KB", "K"}, {"NrR", "MP/1/2024"}, {"Rej", "MP"},
                                  {"Rok", "2024"}, {"Nr", 1}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    // The number belongs to a payment of kind K, not to a compensation, and still blocks it:
    // numbers are shared by all kinds in platn.
    const CompensationResult r = SaveCompensation(Entry());
    EXPECT_EQ(r.notice, "Jest już płatność z nr MP/1/2024");
    EXPECT_EQ(ProposeCompensationNumber("MP", "2024"), 2);
}

// A cancelled payment or compensation report keeps its number: neither proposed nor typed again.
TEST_P(CompensationTest, ACancelledPaymentOrReportKeepsItsNumber) {
    // Number 2 is live and 3 is cancelled. If cancelled ones were passed over, the proposal below
    // would be 3 instead of 4.
    for (auto [id, nr, anul] : {std::tuple{"KP2", 2, "N"}, std::tuple{"KP3", 3, "T"}})
        ASSERT_EQ(InsertRow("platn", {{"ID", id}, {"KB", "K"}, {"NrR", QString("MP/%1/2024").arg(nr)},
                                      {"Rej", "MP"}, {"Rok", "2024"}, {"Nr", nr}, {"Anul", anul},
                                      {"Wers", 2}}),
                  1);
    // This cancelled report holds number 5, so the save at the end has to open a report of its own
    // with number 6.
    ASSERT_EQ(InsertRow("rapkb", {{"ID", "R5"}, {"KB", "M"}, {"NrR", "KOMP/5/2024"}, {"Rej", "KOMP"},
                                  {"Nr", 5}, {"Rok", "2024"}, {"Data", "20240101"},
                                  {"DataK", "20240131"}, {"Anul", "T"}, {"Wers", 2}}),
              1);
    EXPECT_EQ(ProposeCompensationNumber("MP", "2024"), 4);
    const QStringList before = test::TableSnapshot(tables_);
    CompensationEntry typed = Entry();
    typed.nr = 3;
    // A typed number meets the same rule as a proposed one: the cancelled payment still blocks 3.
    EXPECT_EQ(SaveCompensation(typed).notice, "Jest już płatność z nr MP/3/2024");
    EXPECT_EQ(test::TableSnapshot(tables_), before);
    CompensationEntry next = Entry();
    next.nr = 4;
    const CompensationResult r = SaveCompensation(next);
    ASSERT_TRUE(r.ok) << S(r.error + r.notice);
    EXPECT_EQ(Count("rapkb", "NrR = ? AND Anul = ?", {"KOMP/6/2024", "N"}), 1);
}

// One report from 1 to 10 March is asked for three dates: inside it, after its end and before its
// start.
TEST_P(CompensationTest, TheReportIsFoundStretchedForwardOrMadeNeverMovedBack) {
    ASSERT_EQ(InsertRow("rapkb", {{"ID", "R1"}, {"KB", "M"}, {"NrR", "KOMP/1/2024"}, {"Rej", "KOMP"},
                                  {"Nr", 1}, {"Rok", "2024"}, {"Data", "20240301"},
                                  {"DataK", "20240310"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    QString id, nrR;
    // 5 March lies within the report, so it is simply found.
    ASSERT_TRUE(EnsureCompensationReport("20240305", &id, &nrR));
    EXPECT_EQ(id, "R1");
    // 20 March is past the end, so the same report is returned with its end moved to that day.
    ASSERT_TRUE(EnsureCompensationReport("20240320", &id, &nrR));
    EXPECT_EQ(id, "R1");
    EXPECT_EQ(Txt("rapkb", "DataK", "R1"), "20240320");
    // Before the report's start: a report of its own, the existing one left as it was.
    ASSERT_TRUE(EnsureCompensationReport("20240201", &id, &nrR));
    EXPECT_NE(id, "R1");
    // The new report takes the next free number in the year, although its date comes before that
    // of number 1.
    EXPECT_EQ(nrR, "KOMP/2/2024");
    EXPECT_EQ(Txt("rapkb", "Data", "R1"), "20240301");
    EXPECT_EQ(Txt("rapkb", "DataK", "R1"), "20240320");
}

// Parameterised tests run only once they are instantiated; this line runs each of them on every
// engine the helper lists.
INSTANTIATE_TEST_SUITE_P(Engines, CompensationTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
