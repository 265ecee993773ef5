// The warehouse documents on every engine: the numbering members, the neighbour check, the
// postings of every kind and the stock invariant across add / change / remove / discard / delete,
// the refusal of a line without a goods card, the MM target card, kit assemblies, and saves broken
// at every statement.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <limits>

#include "core/ColumnBounds.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "warehouse/KitAssembly.h"
#include "warehouse/StockDocs.h"
#include "warehouse/GoodsPicker.h"
#include "warehouse/StockList.h"
#include "warehouse/StockNumbering.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Stock figures of one goods card as Card() reads them. With no such card, found stays false and
// the numbers stay 0, so a test that must tell a missing card from an empty one has to look at
// found.
struct Counters {
    double pz = 0, ro = 0, stan = 0, cz = 0;
    bool found = false;
};

// The fixture of the stock tests: firm tables made for the engine under test, a session with more
// than one warehouse, and helpers that lay cards, build documents and lines and read the result
// back by SQL. The tests call the warehouse functions themselves and then compare card counters
// with line sums, so a posting that forgets one side shows up. Goods issues need
// WriteUnsavedHeader before their first line; for the other kinds the first SaveStockLine writes
// the header.
class WarehouseDbTest : public test::EngineTest {
  protected:
    // A skip or a fatal failure in the base SetUp returns from that function alone, so it is asked
    // about here before the tables are touched, and again after they are made. Without the two
    // checks the rest would run on an engine that isn't there or on half the tables.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "dok", "uzytak", "ewid"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        // With several warehouses a card is found by code and warehouse together; many tests below
        // rest on this, such as a component missing in warehouse 2 alone.
        MultiWarehouse = "T";
        kontrol_ = std::make_unique<TFkontrol>();
        // The code under test reaches the session through this global, so it must point at a live
        // object before a test body runs.
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        TestUi().Reset();
    }
    // The global pointer is cleared before its object is destroyed, so it never dangles. Settings
    // and MultiWarehouse are process-wide too and are put back, or the next test would start with
    // CSW or a numbering period left by this one. The base class goes last, as it did first in
    // SetUp.
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        MultiWarehouse = "N";
        EngineTest::TearDown();
    }
    // Lays a card with stock and no movements: BO and STAN both take stan while PZ and RO are 0,
    // so opening + receipts - issues equals the stock from the start. CzB follows from cz, for
    // instance 4 gives 4,92. Pass tu "U" for a service.
    void AddCard(const QString& kod, const QString& mag, double stan, double cz = 4,
                 const QString& tu = "T") {
        // The warehouse is part of the ID, so one code can have a card in several warehouses
        // (T.A.1 and T.A.2) without a clash of keys.
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod + "." + mag}, {"Kod", kod}, {"Mag", mag},
                                       {"Nazw", "Towar " + kod}, {"TU", tu}, {"JM", QString("szt")},
                                       {"NVat", QString("23%")}, {"Vat", 23.0}, {"stVAT", 2},
                                       {"BO", stan}, {"PZ", 0.0}, {"RO", 0.0}, {"STAN", stan},
                                       {"Cz", cz}, {"CzB", RoundTo(2, cz * 1.23)}, {"CN1", 10.0},
                                       {"CB1", 12.3}, {"Gr", QString("G1")}, {"Akt", QString("N")},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Reads the first row of the code in the warehouse, cancelled cards included, as Anul isn't
    // asked about. The query is checked with EXPECT because a function that returns a value can't
    // use ASSERT.
    Counters Card(const QString& kod, const QString& mag) {
        Counters c;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT PZ, RO, STAN, Cz FROM " + Tab("towary") + " WHERE Kod = ? AND Mag = ?",
                              {kod, mag}));
        if (ds.Eof()) return c;
        c.found = true;
        c.pz = ds.Float("PZ");
        c.ro = ds.Float("RO");
        c.stan = ds.Float("STAN");
        c.cz = ds.Float("Cz");
        return c;
    }
    // The condition goes into the SQL as it stands and its values are bound from p, in the order
    // of the question marks. Without a condition it counts the whole table, cancelled rows too.
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // The stock the saved documents stand for: the opening stock and every live line's movement.
    double SavedStock(const QString& kod, const QString& mag, double opening) {
        // Receipts carry PR 'P' and issues 'R', and il is positive in both, so the direction comes
        // from PR. Services move no stock and are left out. With no rows the SUM is NULL, which
        // reads as 0.
        const double in = QueryValue("SELECT SUM(il) FROM " + Tab("spec") +
                                         " WHERE Kod = ? AND Mag = ? AND PR = 'P' AND Anul <> 'T' AND TU <> 'U'",
                                     {kod, mag})
                              .toDouble();
        const double out = QueryValue("SELECT SUM(il) FROM " + Tab("spec") +
                                          " WHERE Kod = ? AND Mag = ? AND PR = 'R' AND Anul <> 'T' AND TU <> 'U'",
                                      {kod, mag})
                               .toDouble();
        // Rounded to the three decimals of a quantity, so noise from adding doubles doesn't count
        // as a difference. Example: opening 20 with one issue of 5 and one of 2 gives 13.
        return RoundTo(3, opening + in - out);
    }
    // Builds a document in memory and writes nothing. Without an id it takes a new one from docs_;
    // tests that repeat a save under broken statements pass a fixed id, so that each run means the
    // same document and a later step can find it.
    TStockDoc Doc(const QString& kind, const QString& id = {}) {
        TStockDoc d;
        d.ID = id.isEmpty() ? "M." + kind + QString::number(++docs_) : id;
        d.Typ = kind;
        d.Rej = kind;
        d.Dwy = QDate(2024, 3, 15);
        d.Alias = kind == "WZ" ? QString("KLIENT") : QString("1");
        d.BankS = "1";
        d.AlOdb = "2";
        return d;
    }
    // A new line, with no ID until it is saved. Its purchase price 5 differs from the 4 that
    // AddCard gives by default, so a test can tell whether a card kept its own price or took the
    // line's. Mag2 is the target of a transfer.
    TStockLine Line(const QString& kod, double il, const QString& mag = "1") {
        TStockLine l;
        l.Kod = kod;
        l.Nazw = "Towar " + kod;
        l.JM = "szt";
        l.NVat = "23%";
        l.Vat = 23;
        l.il = il;
        l.Cz = 5;
        l.CN = 10;
        l.CB = 12.3;
        l.Mag = mag;
        l.Mag2 = "2";
        return l;
    }
    // Owns the session object that the global Fkontrol points at between SetUp and TearDown.
    std::unique_ptr<TFkontrol> kontrol_;
    // Raised by Doc() for each generated ID, so two documents of one kind in a test don't share a
    // key.
    int docs_ = 0;
};

// Declared here because the kit list test uses it before its definition in the kits section.
TKitAssembly Kit();

// ---- numbering ------------------------------------------------------------------------------

TEST_P(WarehouseDbTest, NumberingMembersKeepTheirOwnSequences) {
    // Inserts a bare header straight into the table, so the numbers and drafts can be laid out
    // freely without the numbering under test taking part. The date is the 10th of the given
    // month, in the yyyymmdd text the column holds.
    auto header = [&](const QString& id, const QString& typ, const QString& rej, int nr, const QString& mc,
                      const QString& akt = "T", const QString& rok = "2024") {
        ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", typ}, {"Rej", rej}, {"Nr", nr}, {"Rok", rok},
                                    {"Mc", mc}, {"Dwy", rok + mc + "10"}, {"Akt", akt},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    // These rows leave register MG in March with 1 and 2 saved and 4 as a draft, and in February
    // with 7. Each rule then gives its own answer: 5 with drafts, 3 without them, 8 over the whole
    // year.
    header("A1", "PW", "MG", 1, "03");
    header("A2", "RW", "MG", 2, "03");  // another kind in the same register
    header("A3", "PW", "MG", 4, "03", "$");  // a draft
    header("A4", "PW", "MG", 7, "02");
    header("B1", "ZWZ", "ZW", 9, "03", "$");
    header("B2", "ZWZ", "ZW", 3, "03");
    header("B3", "PW", "ZW", 6, "03");  // another kind in the settlements' register
    header("C1", "KOM", "K1", 5, "01");
    header("C2", "KOM", "K2", 6, "03");
    header("D1", "ZLT", "T1", 2, "03");
    // A header without a number (as an import may leave one) passes no number by.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("A5")}, {"Typ", QString("PW")}, {"Rej", QString("MG")},
                                {"Nr", QVariant(QMetaType::fromType<int>())}, {"Rok", QString("2024")},
                                {"Mc", QString("03")}, {"Dwy", QString("20240311")},
                                {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    // Deposits live in a table of their own and have neither register nor period here, so the
    // highest iz, 12, leads straight to 13.
    ASSERT_EQ(InsertRow("ewid", {{"IDe", "E1"}, {"Ro", QString("dep")}, {"iz", 12}, {"Anul", QString("N")}, {"Wers", 0}}), 1)
        << S(LastExecError);
    const QDate march(2024, 3, 15);
    // ukrej and ukrejz are the values of the settings UKREJ and UKREJZ for the case: "M" counts
    // within the month, "R" within the year.
    struct Case {
        const char* member;
        const char* rej;
        const char* ukrej;
        const char* ukrejz;
        int nr;
        const char* nrR;
    } cases[] = {
        {"PW", "MG", "M", "R", 5, "MG/5/2024/03"},  // drafts count, every kind of the register
        {"MM", "MG", "M", "R", 5, "MG/5/2024/03"},
        {"PW", "MG", "R", "R", 8, "MG/8/2024/03"},  // yearly: February's 7 counts
        {"WZ", "MG", "M", "R", 3, "MG/3/2024/03"},  // drafts take no number
        {"ZWZ", "ZW", "M", "R", 4, "ZW/4/2024/03"},  // its own kind only, drafts left out
        {"KOM", "XX", "M", "R", 7, "XX/7/2024/03"},  // no register, the purchases' period
        {"KOM", "XX", "M", "M", 7, "XX/7/2024/03"},
        {"ZLT", "T9", "M", "R", 3, "T9/3/2024/03"},
        {"INW", "MG", "M", "R", 8, "MG/8/2024"},  // always yearly, no month in the number
        {"DEP", "", "M", "R", 13, "13"},
        {"PW", "NEW", "M", "R", 1, "NEW/1/2024/03"},
    };
    // The rows stay the same for the whole loop, as asking for a number writes nothing; the
    // settings are cleared so that a case sees its own two alone. ZWZ in register ZW shows two
    // exclusions at once: the draft 9 and the PW with 6 are passed over, and the 3 left gives 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Settings().Clear();
        test::SetSetting("UKREJ", c.ukrej);
        test::SetSetting("UKREJZ", c.ukrejz);
        const DocumentNumber n = MemberNextNumber(NumberingMember(c.member), c.rej, march);
        EXPECT_EQ(n.Nr, c.nr);
        EXPECT_EQ(S(n.NrR), c.nrR);
    }
    // KOM monthly: only March counts.
    Settings().Clear();
    // The table's two KOM rows gave 7 under either period for March, so January is asked as well:
    // counted by month its own 5 gives 6, where a yearly count would give 7.
    test::SetSetting("UKREJZ", "M");
    EXPECT_EQ(MemberNextNumber(NumberingMember("KOM"), "XX", march).Nr, 7);
    EXPECT_EQ(MemberNextNumber(NumberingMember("KOM"), "XX", QDate(2024, 1, 5)).Nr, 6);
}

// A cancelled document keeps its number in every member: the next number passes it, and typed
// over it is refused by the neighbour check and by the locked save.
TEST_P(WarehouseDbTest, ACancelledDocumentKeepsItsNumberInEveryMember) {
    struct Case {
        const char* member;
        const char* rej;
        int live;  // a live document's number; the cancelled one is the next
    } cases[] = {
        {"PW", "MG", 4}, {"RW", "RX", 1}, {"WZ", "WZ", 6},  {"ZWZ", "ZW", 2},
        {"KOM", "K1", 5}, {"ZLEC", "ZL", 3}, {"INW", "IN", 8}, {"DEP", "", 12},
    };
    const QDate march(2024, 3, 15);
    // The rows of earlier members stay in the table, so each member has a register of its own here
    // and can't meet another's numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const TNumberingMember& m = NumberingMember(c.member);
        // The cancelled number is made the highest on purpose. For PW, 4 is live and 5 cancelled,
        // so the right answer is 6; a count that skipped cancelled documents would answer 5 and
        // hand the number out twice.
        const int cancelled = c.live + 1;
        for (auto [nr, anul] : {std::pair{c.live, "N"}, std::pair{cancelled, "T"}}) {
            const QString id = QString("%1.%2").arg(c.member).arg(nr);
            if (m.table == "ewid")
                ASSERT_EQ(InsertRow("ewid", {{"IDe", id}, {"Ro", QString("dep")}, {"iz", nr},
                                             {"Anul", QString(anul)}, {"Wers", 2}}),
                          1)
                    << S(LastExecError);
            else
                ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", QString(c.member)}, {"Rej", QString(c.rej)},
                                            {"Nr", nr}, {"Rok", QString("2024")}, {"Mc", QString("03")},
                                            {"Dwy", QString("20240310")}, {"Akt", QString("T")},
                                            {"Anul", QString(anul)}, {"Wers", 2}}),
                          1)
                    << S(LastExecError);
        }
        EXPECT_EQ(MemberNextNumber(m, c.rej, march).Nr, cancelled + 1);
        // The text both refusals must show; it is asked for with the cancelled number, register
        // and year, the three things it names.
        const QString taken = DuplicateNumberText(c.rej, cancelled, "2024");
        if (m.table == "ewid") continue;  // deposits are numbered by the next number alone
        TestUi().Reset();
        // "OWN" is the ID of no row, so the cancelled document counts as another one and not as
        // the document being checked.
        EXPECT_FALSE(NumberSequenceCheck(m, c.rej, cancelled, "2024", "03", "20240312", "OWN"));
        EXPECT_EQ(S(TestUi().LastNotice()), S(taken));
        bool written = false;
        // The callback stands for the write of the document. It must not run at all when the
        // number is taken, which the flag proves: the check comes before the write, within the
        // same locked save.
        const NumberedSave saved = SaveMemberNumbered(m, c.rej, march, cancelled, [&](const DocumentNumber&) {
            written = true;
            return true;
        });
        EXPECT_FALSE(saved.ok);
        EXPECT_FALSE(written);
        EXPECT_EQ(S(saved.error), S(taken));
    }
}

// Three issues, 4, 5 and 6, dated the 10th, 12th and 14th of March, form the neighbourhood. A
// taken number is a flat refusal with a notice, while a date out of order is a question the user
// may answer with Yes.
TEST_P(WarehouseDbTest, NeighbourCheckAsksAboutDatesAndRefusesATakenNumber) {
    for (auto [id, nr, dwy] : {std::tuple{"N4", 4, "20240310"}, std::tuple{"N5", 5, "20240312"},
                               std::tuple{"N6", 6, "20240314"}})
        ASSERT_EQ(InsertRow("dok", {{"ID", QString(id)}, {"Typ", QString("WZ")}, {"Rej", QString("WZ")},
                                    {"Nr", nr}, {"Rok", QString("2024")}, {"Mc", QString("03")},
                                    {"Dwy", QString(dwy)}, {"NrR", QString("WZ/%1").arg(nr)},
                                    {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    const TNumberingMember& wz = NumberingMember("WZ");
    // The same number on another document.
    EXPECT_FALSE(NumberSequenceCheck(wz, "WZ", 5, "2024", "03", "20240312", "OWN"));
    EXPECT_EQ(S(TestUi().LastNotice()), "Dokument z nr WZ/5/2024 jest już zapisany");
    // Its own number passes; the following document dated before asks, No ends the save.
    TestUi().Reset();
    // The 12th lies between the neighbours' 10th and 14th, and the row with number 5 is the
    // document itself, so nothing stands in the way.
    EXPECT_TRUE(NumberSequenceCheck(wz, "WZ", 5, "2024", "03", "20240312", "N5"));
    // The answer must be queued before the call that asks. The 15th is later than the 14th of
    // number 6, which follows number 5, and so the question comes up.
    TestUi().Answer({mrNo});
    EXPECT_FALSE(NumberSequenceCheck(wz, "WZ", 5, "2024", "03", "20240315", "N5"));
    EXPECT_TRUE(TestUi().questions.last().startsWith("Data wystawienia jest póżniejsza"));
    // The previous document dated after: Yes goes on.
    TestUi().Reset();
    // Number 7 is free, but number 6 before it is dated the 14th and this one the 13th. The same
    // kind of conflict as above, met from the other side.
    TestUi().Answer({mrYes});
    EXPECT_TRUE(NumberSequenceCheck(wz, "WZ", 7, "2024", "03", "20240313", "X"));
    EXPECT_TRUE(TestUi().questions.last().startsWith("Data wystawienia jest wcześniejsza"));
}

// ---- postings and the stock invariant --------------------------------------------------------

TEST_P(WarehouseDbTest, EveryKindKeepsStockEqualToItsSavedMovements) {
    // All four kinds run against the same tables, so each has two cards of its own and the
    // movements of one kind can't hide an error in another.
    for (const QString kind : {"WZ", "RW", "PW", "MM"}) {
        SCOPED_TRACE(S(kind));
        const QString a = "A" + kind, b = "B" + kind;
        AddCard(a, "1", 20);
        AddCard(b, "1", 20);
        // Run after each step: the stock kept on the card must equal what the lines in the table
        // add up to. A transfer's target card didn't exist before, so its opening stock is 0.
        const auto check = [&] {
            for (const QString& k : {a, b}) {
                EXPECT_NEAR(Card(k, "1").stan, SavedStock(k, "1", 20), 1e-9) << S(k);
                if (kind == "MM" && Card(k, "2").found) {
                    EXPECT_NEAR(Card(k, "2").stan, SavedStock(k, "2", 0), 1e-9) << S(k);
                }
            }
        };
        TStockDoc d = Doc(kind);
        // A goods issue has its unsaved header before any line; the other kinds get theirs, with a
        // number, from the first line saved below.
        if (kind == "WZ") {
            ASSERT_TRUE(WriteUnsavedHeader(d).ok);
        }
        // The first save gives each line its ID. That ID is what makes the next save of la a
        // change and lets lb be removed.
        TStockLine la = Line(a, 5), lb = Line(b, 2);
        ASSERT_TRUE(SaveStockLine(d, la).ok) << S(LastExecError);
        ASSERT_TRUE(SaveStockLine(d, lb).ok);
        check();
        // The old quantity must be given back before the new one is posted: an issue goes from 15
        // to 17. Posting 3 on top of the 5 would leave 12, and check() would find it against the
        // single row of 3.
        la.il = 3;  // a changed quantity
        ASSERT_TRUE(SaveStockLine(d, la).ok);
        check();
        ASSERT_TRUE(RemoveStockLine(d, lb.ID).ok);
        check();
        if (kind == "WZ") {
            // One of the 3 comes back and leaves 2 on the line, so the 5 asked for next is more
            // than there is and must be refused without moving anything, which the check after the
            // save confirms.
            ASSERT_TRUE(ReturnStockLine(d, la.ID, 1).ok);
            EXPECT_FALSE(ReturnStockLine(d, la.ID, 5).ok);  // more than the line holds
        }
        ASSERT_TRUE(SaveStockHeader(d).ok) << S(LastExecError);
        check();
        EXPECT_EQ(Count("dok", "ID = ? AND Akt = 'T'", {d.ID}), 1);
        // What is left of la: 3, less the 1 returned on a goods issue. Warehouse 1 then holds 23
        // after a receipt, 18 after a goods issue and 17 after an RW or a transfer.
        const double moved = kind == "WZ" ? 2 : 3;
        EXPECT_NEAR(Card(a, "1").stan, kind == "PW" ? 20 + moved : 20 - moved, 1e-9);
        if (kind == "MM") {
            EXPECT_NEAR(Card(a, "2").stan, 3, 1e-9);
            EXPECT_EQ(Count("spec", "IDf = ?", {d.ID}), 2);  // the pair of the one line
        }
        // A line added after the save and then discarded goes back; the saved document stays.
        if (kind == "WZ") {
            // The new line is unsaved though its header is already saved (Akt 'T'), so the discard
            // has to choose by line and not drop the whole document with it.
            TStockLine lc = Line(b, 4);
            ASSERT_TRUE(SaveStockLine(d, lc).ok);
            EXPECT_EQ(Count("dok", "ID = ? AND Akt = 'T'", {d.ID}), 1);
            ASSERT_TRUE(Fkontrol->DiscardUnsavedDocuments(false, "dok").ok);
            EXPECT_EQ(Count("dok", "ID = ?", {d.ID}), 1);
            EXPECT_EQ(Count("spec", "ID = ?", {lc.ID}), 0);
            check();
        }
        // Deleting the document brings every card back, counters included.
        ASSERT_TRUE(DeleteStockDocument(d.ID).ok);
        EXPECT_EQ(Count("dok", "ID = ?", {d.ID}), 0);
        // Lines can refer to the document by IDf or by IDwz, so both are searched for leftovers.
        EXPECT_EQ(Count("spec", "IDf = ? OR IDwz = ?", {d.ID, d.ID}), 0);
        // Both codes are checked, including the one whose line was removed before the save: it
        // must not be given back a second time by the deletion.
        for (const QString& k : {a, b}) {
            const Counters c = Card(k, "1");
            EXPECT_NEAR(c.stan, 20, 1e-9);
            if (kind == "MM") {
                const Counters t = Card(k, "2");
                // The target card made by the transfer may outlive it. If it does, its counters
                // must be back at 0, not just its stock: a receipt and an issue of 3 would also
                // leave stock 0 but show movements that no longer exist.
                if (t.found) {
                    EXPECT_NEAR(t.stan, 0, 1e-9);
                    EXPECT_NEAR(t.pz, 0, 1e-9);  // a whole delete lowers receipts like a line delete
                    EXPECT_NEAR(t.ro, 0, 1e-9);
                }
            }
        }
    }
}

// An unsaved line already lowers the stock, 10 to 6, so that others see the goods as taken.
// Dropping the draft must therefore undo the posting as well as delete the rows.
TEST_P(WarehouseDbTest, AnUnsavedGoodsIssueIsDiscardedWithItsStock) {
    AddCard("A", "1", 10);
    TStockDoc d = Doc("WZ");
    ASSERT_TRUE(WriteUnsavedHeader(d).ok);
    TStockLine l = Line("A", 4);
    ASSERT_TRUE(SaveStockLine(d, l).ok);
    EXPECT_NEAR(Card("A", "1").stan, 6, 1e-9);
    ASSERT_TRUE(Fkontrol->DiscardUnsavedDocuments(false, "dok").ok);
    EXPECT_NEAR(Card("A", "1").stan, 10, 1e-9);
    EXPECT_EQ(Count("dok"), 0);
}

// The lines of an unsaved goods issue are its draft: on SQLite their commits wait in the log (the
// engine's NORMAL), the issue's save reaches the disk (FULL). Its header keeps the lines' totals,
// and a header removed meanwhile by the leftover-draft clean-up is written again by the next line.
TEST_P(WarehouseDbTest, AnUnsavedGoodsIssuesLinesAreDraftCommitsUntilItsSave) {
    AddCard("A", "1", 10);
    AddCard("B", "1", 10);
    // The commit mode looked at below is SQLite's; on the other engines the list stays empty and
    // the stock and totals alone are checked.
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    QList<int> syncs;
    SetStatementHook([&](int) {
        if (sqlite) {
            QSqlQuery q(DM1->Db());
            if (q.exec("PRAGMA synchronous") && q.next()) syncs << q.value(0).toInt();
        }
        return false;
    });
    TStockDoc d = Doc("WZ");
    ASSERT_TRUE(WriteUnsavedHeader(d).ok) << S(LastExecError);
    TStockLine a = Line("A", 4), b = Line("B", 2);
    ASSERT_TRUE(SaveStockLine(d, a).ok) << S(LastExecError);
    ASSERT_TRUE(SaveStockLine(d, b).ok) << S(LastExecError);
    if (sqlite) {
        // Needed before the comparison: an empty list would equal a list of no elements and the
        // test would pass without having seen one statement.
        ASSERT_FALSE(syncs.isEmpty());
        EXPECT_EQ(syncs, QList<int>(syncs.size(), 1)) << "the draft's commits wait in the log";
    }
    // WWart holds the quantities, 4 + 2 = 6, and Wart their value at the net price 10, which is
    // 60. Both are kept up to date by the lines, before the document is saved.
    EXPECT_NEAR(QueryValue("SELECT WWart FROM " + Tab("dok") + " WHERE ID = ?", {d.ID}).toDouble(),
                6, 1e-9);
    EXPECT_NEAR(QueryValue("SELECT Wart FROM " + Tab("dok") + " WHERE ID = ?", {d.ID}).toDouble(),
                60, 1e-9);
    // Forgets the lines' entries, so what follows shows the header's save alone.
    syncs.clear();
    ASSERT_TRUE(SaveStockHeader(d).ok) << S(LastExecError);
    if (sqlite) {
        ASSERT_FALSE(syncs.isEmpty());
        EXPECT_EQ(syncs, QList<int>(syncs.size(), 2)) << "the save's commit is synced";
    }
    // The hook writes to a local list, so it is taken off before the second half, which doesn't
    // use it.
    SetStatementHook(nullptr);

    TStockDoc e = Doc("WZ");
    ASSERT_TRUE(WriteUnsavedHeader(e).ok);
    TStockLine c = Line("A", 1);
    ASSERT_TRUE(SaveStockLine(e, c).ok);
    // The clean-up removes the draft e, line and header, and leaves d, which is saved by now. The
    // object e in memory still stands for a header that is no longer in the table.
    ASSERT_TRUE(Fkontrol->DiscardUnsavedDocuments(false, "dok").ok);
    ASSERT_EQ(Count("dok", "ID = ?", {e.ID}), 0);
    TStockLine again = Line("B", 3);
    // The next line has to write that header anew under the same ID. Its total is 3, from the new
    // line alone: the discarded line of 1 must not be carried over from memory.
    ASSERT_TRUE(SaveStockLine(e, again).ok) << S(LastExecError);
    EXPECT_EQ(Count("dok", "ID = ?", {e.ID}), 1);
    EXPECT_NEAR(QueryValue("SELECT WWart FROM " + Tab("dok") + " WHERE ID = ?", {e.ID}).toDouble(),
                3, 1e-9);
    // A is short of the saved 4 alone, as the discarded 1 came back. B is short of 2 from the
    // saved issue and 3 from the new line.
    EXPECT_NEAR(Card("A", "1").stan, 6, 1e-9);
    EXPECT_NEAR(Card("B", "1").stan, 5, 1e-9);
}

// PW is left out of the loop, as a receipt makes a missing card and isn't refused. For the others
// the refusal has to undo the header that a first line would have written, not just the line.
TEST_P(WarehouseDbTest, ALineWithoutAGoodsCardIsRefusedWithNothingWritten) {
    for (const QString kind : {"WZ", "RW", "MM"}) {
        SCOPED_TRACE(S(kind));
        TStockDoc d = Doc(kind);
        if (kind == "WZ") {
            ASSERT_TRUE(WriteUnsavedHeader(d).ok);
        }
        // Counted after the unsaved header of a goods issue, which is there rightfully; the
        // refused line may not add another.
        const qint64 headers = Count("dok");
        TStockLine l = Line("BRAK", 1);
        const TStockResult r = SaveStockLine(d, l);
        EXPECT_FALSE(r.ok);
        // A transfer words the refusal differently, with the warehouse and the code run together
        // as 1BRAK.
        EXPECT_EQ(S(r.error), kind == "MM" ? "Nie znaleziono kartoteki 1BRAK"
                                           : "Nie znaleziono w Kartotece pozycji o kodzie BRAK w magazynie 1");
        EXPECT_EQ(Count("spec"), 0);
        EXPECT_EQ(Count("dok"), headers);
        // The line in memory must not keep an ID of a row that was never stored, or its next save
        // would be taken for a change.
        EXPECT_TRUE(l.ID.isEmpty());
    }
    // A service line moves nothing and is taken.
    TStockDoc d = Doc("WZ");
    ASSERT_TRUE(WriteUnsavedHeader(d).ok);
    TStockLine s = Line("USL", 1);
    // TU 'U' marks a service. There is no card USL in the table, so this line would be refused if
    // the card were looked for.
    s.TU = "U";
    EXPECT_TRUE(SaveStockLine(d, s).ok);
    // A receipt makes the card it needs, in the document's warehouse.
    TStockDoc pw = Doc("PW");
    // The line names warehouse 3, which has no card of any code yet. The new card appears there
    // with the line's quantity, its purchase price 5 and its Gr.
    TStockLine n = Line("NOWY", 2, "3");
    n.Gr = "G7";
    ASSERT_TRUE(SaveStockLine(pw, n).ok);
    const Counters c = Card("NOWY", "3");
    EXPECT_TRUE(c.found);
    EXPECT_NEAR(c.stan, 2, 1e-9);
    EXPECT_NEAR(c.cz, 5, 1e-9);
    EXPECT_EQ(S(QueryValue("SELECT Gr FROM " + Tab("towary") + " WHERE Kod = 'NOWY'").toString()), "G7");
}

// One line of a transfer is stored as two rows: MMM takes from the source, MMP adds to the target.
// The tie between them is the ID of the MMP row, kept in IDwz of both and in PairID of the line in
// memory.
TEST_P(WarehouseDbTest, TransferPairsShareTheirKeyAndCopyTheTargetCard) {
    // The card's price 4,5 differs from the line's 5, so the check on the target card below shows
    // which of them it was made from.
    AddCard("A", "1", 10, 4.5);
    TStockDoc d = Doc("MM");
    TStockLine l = Line("A", 4);
    ASSERT_TRUE(SaveStockLine(d, l).ok) << S(LastExecError);
    EXPECT_FALSE(l.PairID.isEmpty());
    TDataSet ds;
    // The order by Typ puts MMM before MMP, and the checks below read the rows in that order.
    // IDpar of the issuing row holds the target warehouse.
    ASSERT_TRUE(OpenQuery(ds, "SELECT ID, IDwz, Typ, PR, Mag, IDpar FROM " + Tab("spec") + " ORDER BY Typ", {}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(S(ds.Str("Typ")), "MMM");
    EXPECT_EQ(S(ds.Str("IDwz")), S(l.PairID));
    EXPECT_EQ(S(ds.Str("Mag")), "1");
    EXPECT_EQ(S(ds.Str("IDpar")), "2");
    ds.Next();
    EXPECT_EQ(S(ds.Str("Typ")), "MMP");
    EXPECT_EQ(S(ds.Str("ID")), S(l.PairID));
    EXPECT_EQ(S(ds.Str("IDwz")), S(l.PairID));
    EXPECT_EQ(S(ds.Str("Mag")), "2");
    ds.Close();
    // The target card: a copy of the source's description and prices with its own counters.
    EXPECT_EQ(S(QueryValue("SELECT Nazw FROM " + Tab("towary") + " WHERE Kod = 'A' AND Mag = '2'").toString()),
              "Towar A");
    // The price comes from the source card, the counters from this transfer alone: 4 in stock and
    // 4 received, not the source's stock.
    const Counters t = Card("A", "2");
    EXPECT_NEAR(t.cz, 4.5, 1e-9);
    EXPECT_NEAR(t.stan, 4, 1e-9);
    EXPECT_NEAR(t.pz, 4, 1e-9);
    // The header: both warehouses, the quantity in Wart; a second line keeps the document's number.
    EXPECT_EQ(S(QueryValue("SELECT AlOdb FROM " + Tab("dok") + " WHERE ID = ?", {d.ID}).toString()), "2");
    // The line belongs to the same document in memory, so it joins the header already written: one
    // header and a Wart of 4 + 1 = 5.
    TStockLine l2 = Line("A", 1);
    ASSERT_TRUE(SaveStockLine(d, l2).ok);
    EXPECT_NEAR(QueryValue("SELECT Wart FROM " + Tab("dok") + " WHERE ID = ?", {d.ID}).toDouble(), 5, 1e-9);
    EXPECT_EQ(Count("dok"), 1);
    // Same warehouses refused.
    TStockLine same = Line("A", 1);
    same.Mag2 = "1";
    EXPECT_EQ(S(SaveStockLine(d, same).error), "Oba magazyny są takie same");
}

// The lines repeat the number and the date of their header, so each save of the header has to
// rewrite them, on both rows of a transfer's pair. The counts of 2 below are that pair.
TEST_P(WarehouseDbTest, LinesTakeTheDocumentsNumberAndDateAtEverySave) {
    AddCard("A", "1", 10);
    TStockDoc d = Doc("MM");
    TStockLine l = Line("A", 1);
    ASSERT_TRUE(SaveStockLine(d, l).ok);
    EXPECT_EQ(S(d.NrR), "MM/1/2024/03");
    // Still March, so the number stays and the date alone changes.
    d.Dwy = QDate(2024, 3, 20);
    ASSERT_TRUE(SaveStockHeader(d).ok);
    EXPECT_EQ(Count("spec", "Data = '20240320' AND NrR = 'MM/1/2024/03'"), 2);
    // Moved into another month, it takes that month's number, and so do its lines.
    d.Dwy = QDate(2024, 4, 2);
    ASSERT_TRUE(SaveStockHeader(d).ok);
    EXPECT_EQ(S(d.NrR), "MM/1/2024/04");
    // Number 1 again, as April has no transfers yet. Both rows must follow, or they would still
    // carry March's number.
    EXPECT_EQ(Count("spec", "Data = '20240402' AND NrR = 'MM/1/2024/04'"), 2);
}

// TypedNr is a number the user insists on and is refused when taken, whereas Nr is a mere proposal
// that gives way to the next free one. The difference decides what happens when two documents want
// the same number.
TEST_P(WarehouseDbTest, ATypedNumberAlreadyTakenIsRefusedInsideTheLock) {
    AddCard("A", "1", 10);
    TStockDoc first = Doc("PW");
    TStockLine l = Line("A", 1);
    ASSERT_TRUE(SaveStockLine(first, l).ok);
    TStockDoc second = Doc("PW");
    // The first receipt has taken 1. The refusal leaves the document unwritten, so the same object
    // can be saved right after with another number.
    second.TypedNr = 1;
    TStockLine l2 = Line("A", 1);
    const TStockResult r = SaveStockLine(second, l2);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.error), "Dokument z nr PW/1/2024 jest już zapisany");
    second.TypedNr = 9;
    ASSERT_TRUE(SaveStockLine(second, l2).ok);
    EXPECT_EQ(second.Nr, 9);
    // A number left as proposed is the next free one when the document is first written.
    TStockDoc third = Doc("PW");
    // A proposal gone stale: 1 is taken, and the highest number is now the typed 9, so 10 is given
    // without an error. Gaps below 9 aren't filled.
    third.Nr = 1;
    TStockLine l3 = Line("A", 1);
    ASSERT_TRUE(SaveStockLine(third, l3).ok);
    EXPECT_EQ(third.Nr, 10);
    // Opening 10 and three receipts of 1. The refused attempt must have added nothing, though its
    // line was saved successfully later.
    EXPECT_NEAR(Card("A", "1").stan, 13, 1e-9);
}

// Each step runs with a failure put at one statement after another, and the three tables must then
// look untouched. The steps build on each other: the line's save leaves the document that the
// header's save and then the deletion work on.
TEST_P(WarehouseDbTest, LineSavesHeaderSavesAndDeletionsAreWholeAtEveryStatement) {
    AddCard("A", "1", 10);
    for (const QString kind : {"WZ", "RW", "PW", "MM"}) {
        SCOPED_TRACE(S(kind));
        // A first line: the header (numbered, except the WZ's unsaved one), the line or pair, the
        // receipt's new card or the transfer's target card, the postings.
        TStockDoc kept;
        if (kind == "WZ") {  // its unsaved header is written when the editor opens
            TStockDoc d = Doc(kind, "DOC." + kind);
            ASSERT_TRUE(WriteUnsavedHeader(d).ok);
        }
        test::ExpectAtomicAtEveryStatement(
            [&] {
                // Built anew in each run, since a broken save may have left a half-changed object
                // behind. The fixed ID keeps the runs, and the deletion further down, on one
                // document.
                TStockDoc d = Doc(kind, "DOC." + kind);
                // This object didn't write the header itself, so it is told that the goods issue's
                // header is already in the table.
                d.Exists = kind == "WZ";
                // The receipt takes a code without a card, so the making of the card is among the
                // statements broken. The transfer does the same for its target card.
                TStockLine l = Line(kind == "PW" ? "NOWY" + kind : QString("A"), 2);
                const TStockResult r = SaveStockLine(d, l);
                // Keeps the document as the successful run left it, with its number, for the next
                // step.
                if (r.ok) kept = d;
                return test::SaveOutcome{r.ok, r.error};
            },
            {"towary", "dok", "spec"});
        // The save of the header (the WZ's numbering and its lines turned saved).
        test::ExpectAtomicAtEveryStatement(
            [&] {
                // A copy, so a failed run can't spoil the document the following run starts from.
                TStockDoc d = kept;
                const TStockResult r = SaveStockHeader(d);
                return test::SaveOutcome{r.ok, r.error};
            },
            {"towary", "dok", "spec"});
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const TStockResult r = DeleteStockDocument("DOC." + kind);
                return test::SaveOutcome{r.ok, r.error};
            },
            {"towary", "dok", "spec"});
        // The same 10 for all four kinds: the receipt went to a card of its own, and the other
        // three gave back what they took.
        EXPECT_NEAR(Card("A", "1").stan, 10, 1e-9);
    }
    // The transfer's goods are gone from warehouse 2 as well. Card() gives 0 both for a card left
    // empty and for none, and either will do here.
    EXPECT_NEAR(Card("A", "2").stan, 0, 1e-9);
    // A goods issue's next line after the client was typed: its header sends only what changed,
    // and a line broken anywhere leaves the header as the last line wrote it.
    TStockDoc wz = Doc("WZ", "DOC.WZ2");
    ASSERT_TRUE(WriteUnsavedHeader(wz).ok);
    TStockLine first = Line("A", 1);
    ASSERT_TRUE(SaveStockLine(wz, first).ok);
    // Changed in memory after the first line; no header save follows, so it is the next line that
    // must carry these fields to the table.
    wz.Alias = "KL2";
    wz.Nazw = "Nabywca";
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TStockDoc d = wz;
            TStockLine l = Line("A", 2);
            const TStockResult r = SaveStockLine(d, l);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"towary", "dok", "spec"});
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT Alias, Nazw, WWart FROM " + Tab("dok") + " WHERE ID = 'DOC.WZ2'", {}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(S(ds.Str("Alias")), "KL2");
    EXPECT_EQ(S(ds.Str("Nazw")), "Nabywca");
    // 1 from the first line and 2 from the one that went through. The runs that were broken may
    // not have added to the total.
    EXPECT_DOUBLE_EQ(ds.Float("WWart"), 3);
    EXPECT_NEAR(Card("A", "1").stan, 7, 1e-9);
}

// For a currency quoted per 100, the rate 1,0366 means little without its units, so Przel has to
// survive the lines, the save and the loading along with Wal and Kurs.
TEST_P(WarehouseDbTest, AGoodsIssueInForintsKeepsTheUnitsOfItsRateAtEveryStatement) {
    AddCard("A", "1", 10);
    TStockDoc d = Doc("WZ", "DOC.HUF");
    d.Wal = "HUF";
    d.Kurs = 1.0366;
    d.Przel = 100;
    ASSERT_TRUE(WriteUnsavedHeader(d).ok);
    d.Exists = true;
    for (int i = 0; i < 2; ++i) {
        TStockLine l = Line("A", 1);
        ASSERT_TRUE(SaveStockLine(d, l).ok);
    }
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The save works on a copy, so each run begins with the same header and d keeps the
            // values set above.
            TStockDoc c = d;
            const TStockResult r = SaveStockHeader(c);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"towary", "dok", "spec"});
    TStockDoc back;
    ASSERT_TRUE(LoadStockDoc("DOC.HUF", back, nullptr));
    // Read back from the table into a new object, so the values can't come from the one that was
    // saved.
    EXPECT_EQ(back.Przel, 100);
    EXPECT_EQ(back.Wal, "HUF");
    // A document written before the units were kept reads as quoted for one unit.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("dok") + " SET Przel = NULL WHERE ID = 'DOC.HUF'"));
    ASSERT_TRUE(LoadStockDoc("DOC.HUF", back, nullptr));
    EXPECT_EQ(back.Przel, 1);
}

// Two assemblies share component C1, while C2 is in the first alone. The two filters look in
// different places: the kit by the assembly's own code, the component among what it was made from.
TEST_P(WarehouseDbTest, KitListFiltersByTheKitAndByAComponent) {
    AddCard("C1", "1", 20);
    AddCard("C2", "2", 20);
    ASSERT_TRUE(SaveKitAssembly(Kit()).ok);
    TKitAssembly other = Kit();
    other.Kod = "KIT2";
    // KIT2 is left with C1 as its one component.
    other.components.removeLast();
    ASSERT_TRUE(SaveKitAssembly(other).ok);
    const auto count = [&](const QString& kit, const QString& component) {
        const TStockListQuery q =
            StockListQuery("KPL", QDate(2024, 3, 1), QDate(2024, 3, 31), false, {}, {}, {}, kit, component);
        // The list gives SQL with its bound values; running it here also proves that the engine
        // accepts the statement for each mix of filters.
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
        int n = 0;
        for (; !ds.Eof(); ds.Next()) ++n;
        return n;
    };
    EXPECT_EQ(count({}, {}), 2);
    EXPECT_EQ(count("KIT", {}), 1);
    EXPECT_EQ(count({}, "C2"), 1);
    EXPECT_EQ(count({}, "C1"), 2);
    // Both filters must hold for the same assembly: KIT2 exists and C2 was used, but not together.
    EXPECT_EQ(count("KIT2", "C2"), 0);
    EXPECT_EQ(count("C1", {}), 0);  // a component's code is no kit
}

// The quantity and the value in the list must be right for an ordinary receipt and for one whose
// header was written with a value in Wart. Reading the header's Wart as a quantity would show
// 123,45 pieces for the second.
TEST_P(WarehouseDbTest, ListsReadEachReceiptsQuantityAndValueFromItsLines) {
    AddCard("A", "1", 10);
    TStockDoc d = Doc("PW");
    TStockLine l = Line("A", 4);  // 4 × 5,00
    ASSERT_TRUE(SaveStockLine(d, l).ok);
    // A receipt of the stocktaking, whose Wart holds a value.
    ASSERT_EQ(InsertRow("dok", {{"ID", "INW.PW"}, {"Typ", QString("PW")}, {"Rej", QString("PW")}, {"Nr", 7},
                                {"Rok", QString("2024")}, {"Mc", QString("03")}, {"Dwy", QString("20240310")},
                                {"Wart", 123.45}, {"Alias", QString("1")}, {"Akt", QString("T")},
                                {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // Its single line agrees with the header: 3 × 41,15 = 123,45.
    ASSERT_EQ(InsertRow("spec", {{"ID", "INW.L"}, {"IDf", "INW.PW"}, {"Typ", QString("PW")}, {"PR", QString("P")},
                                 {"Kod", QString("A")}, {"Mag", QString("1")}, {"il", 3.0}, {"Cz", 41.15},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    const TStockListQuery q =
        StockListQuery("PW", QDate(2024, 3, 1), QDate(2024, 3, 31), false, {}, {}, {});
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
    // Keyed by ID, so the test doesn't depend on the order of the list. The size is checked first,
    // because reading a missing key of a QMap with [] would quietly add zeros.
    QMap<QString, std::pair<double, double>> rows;
    for (; !ds.Eof(); ds.Next()) rows[ds.Str("ID")] = {ds.Float("SumIl"), ds.Float("SumWart")};
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NEAR(rows[d.ID].first, 4, 1e-9);
    EXPECT_NEAR(rows[d.ID].second, 20, 1e-9);
    EXPECT_NEAR(rows["INW.PW"].first, 3, 1e-9);
    EXPECT_NEAR(rows["INW.PW"].second, 123.45, 1e-6);
    // Other kinds, other periods and registers are not listed; kits filter by their contents.
    const TStockListQuery rw = StockListQuery("RW", QDate(2024, 3, 1), QDate(2024, 3, 31), false, {}, {}, {});
    ASSERT_TRUE(OpenQuery(ds, rw.sql, rw.params));
    EXPECT_TRUE(ds.Eof());
    // "XX" is a register without documents, so both receipts fall away though kind and period fit.
    const TStockListQuery other = StockListQuery("PW", QDate(2024, 3, 1), QDate(2024, 3, 31), false, "XX", {}, {});
    ASSERT_TRUE(OpenQuery(ds, other.sql, other.params));
    EXPECT_TRUE(ds.Eof());
}

// With CSW at 'T' a receipt blends its price into the card's by quantity. Taking the receipt out
// must lead back to the old price, not just to the old stock.
TEST_P(WarehouseDbTest, AReceiptAtAPriceMovesTheWeightedAverage) {
    AddCard("A", "1", 20, 4);
    // Set before the line is saved, as the price is worked out at the posting.
    test::SetSetting("CSW", "T");
    TStockDoc d = Doc("PW");
    TStockLine l = Line("A", 5);  // at 5,00
    ASSERT_TRUE(SaveStockLine(d, l).ok);
    EXPECT_NEAR(Card("A", "1").cz, 4.2, 1e-9);  // (20 × 4 + 5 × 5) / 25
    ASSERT_TRUE(RemoveStockLine(d, l.ID).ok);
    // Back to the start by the same sum reversed: (25 × 4,2 - 5 × 5) / 20 = 4.
    EXPECT_NEAR(Card("A", "1").cz, 4, 1e-9);
    EXPECT_NEAR(Card("A", "1").stan, 20, 1e-9);
}


// The search text can be typed by hand in any case and with an apostrophe, so the match must
// ignore case and the quote must not end the SQL text. Warehouse and goods-only narrow the result
// further.
TEST_P(WarehouseDbTest, ThePickerFindsCodesByTheirBeginningInAnyCase) {
    AddCard("ab1", "1", 1);
    AddCard("AB2", "1", 1);
    AddCard("AB2", "2", 1);
    AddCard("B'1", "1", 1);
    AddCard("USL", "1", 0, 0, "U");
    // Column 0 searches by code. The warehouse is added to each result because the same code can
    // stand in two of them.
    const auto codes = [&](const QString& text, const QString& mag, bool goodsOnly) {
        const TGoodsQuery q = GoodsPickerQuery(text, 0, mag, goodsOnly);
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("Kod") + "/" + ds.Str("Mag");
        return out;
    };
    // "Ab" matches neither spelling exactly and still finds both. They come in order of code
    // without regard to case, so ab1 stands before AB2.
    EXPECT_EQ(codes("Ab", "1", true), (QStringList{"ab1/1", "AB2/1"}));
    EXPECT_EQ(codes("ab", "2", true), (QStringList{"AB2/2"}));
    EXPECT_EQ(codes("B'", "1", true), (QStringList{"B'1/1"}));
    // USL is a service: it is left out when goods alone are asked for and found on the next line
    // when they aren't.
    EXPECT_EQ(codes("US", "1", true), QStringList{});
    EXPECT_EQ(codes("US", "1", false), (QStringList{"USL/1"}));
}

// The picker's order (each of its columns) is the plain statement's: by the column in any case,
// then by the card's ID, Polish letters as the engine orders them.
TEST_P(WarehouseDbTest, ThePickerListsTheCardsInTheOrderOfItsColumnInAnyCase) {
    // Mixed case, Polish letters, a hyphen and a space: the places where an order by raw bytes, by
    // upper case and by an engine's collation can part.
    for (const QString& kod : {"ab1", "AB2", "Ab3", "Ąk", "ała", "Łąka", "lampa", "b", "Z1", "źdźbło", "Żuk", "a-b", "a b"})
        AddCard(kod, "1", 1);
    // Repeated codes in other warehouses make ties, which the ID must settle; without it the order
    // of equal codes would be up to the engine.
    AddCard("AB2", "2", 1);
    AddCard("ab1", "3", 1);
    // Kat is in upper case in warehouse 1 and in lower case elsewhere, so AB2's two cards are
    // equal in any case but not as stored. The 1 expected is not a count of rows, as 13 cards are
    // changed here.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Kat = UPPER(Nazw) WHERE Mag = '1'"), 1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Kat = LOWER(Nazw) WHERE Mag <> '1'"), 1);
    const auto ids = [](const QString& sql, const QVariantList& params) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql, params)) << S(sql) << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    };
    // In the order of the picker's column numbers: the loop's index picks the column in
    // GoodsPickerQuery and the name in the plain statement, so the two must stay in step.
    const char* const columns[] = {"Kod", "Nazw", "Kat"};
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(columns[column]);
        // An empty text and an empty warehouse filter nothing, and services are let in, so all
        // cards that aren't cancelled are compared.
        const TGoodsQuery q = GoodsPickerQuery("", column, "", false);
        const QStringList plain = ids("SELECT ID FROM " + Tab("towary") + " WHERE Anul <> 'T' ORDER BY UPPER(" +
                                          columns[column] + "), ID",
                                      {});
        // 13 cards in warehouse 1 and one each in 2 and 3. Checked so that two empty or shortened
        // lists can't pass as equal.
        ASSERT_EQ(plain.size(), 15);
        EXPECT_EQ(ids(q.sql, q.params), plain);
    }
}

// ---- kits -----------------------------------------------------------------------------------

TKitAssembly Kit() {
    // Five kits from 2 of C1 and 1 of C2, each from another warehouse. The component quantities
    // are for the whole assembly, not per kit. Their purchase value, 2 × 10 + 1 × 5 = 25, matches
    // 5 kits at 5.
    TKitAssembly a;
    a.date = QDate(2024, 3, 15);
    a.components = {{"C1", "Część 1", "szt", "", "23%", "1", 2, 10, 15, 18.45},
                    {"C2", "Część 2", "szt", "", "23%", "2", 1, 5, 8, 9.84}};
    a.Kod = "KIT";
    a.Nazw = "Zestaw";
    a.Mag = "1";
    a.JM = "kpl";
    a.NVat = "23%";
    a.il = 5;
    a.price = 10;
    a.Cz = 5;
    return a;
}

// An assembly writes three documents: an RW for the components taken, a PW for the kits received
// and a KPL that stands for the whole. They have to appear and disappear together, with the stock
// of all the cards involved.
TEST_P(WarehouseDbTest, KitAssemblyIsOneTransactionAndItsDeletionRemovesAllThree) {
    AddCard("C1", "1", 20);
    AddCard("C2", "2", 20);
    AddCard("KIT", "1", 10, 4);
    test::SetSetting("CSW", "T");
    // An assembly without components is refused first, before its other empty fields are looked
    // at.
    EXPECT_EQ(S(CheckKitAssembly(TKitAssembly{})), "Nie zapisano jeszcze pozycji");
    TKitAssembly zero = Kit();
    zero.il = 0;
    EXPECT_EQ(S(CheckKitAssembly(zero)), "Wprowadż ilość");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TKitSaved r = SaveKitAssembly(Kit());
            return test::SaveOutcome{r.ok, r.error};
        },
        {"towary", "dok", "spec"});
    // Down by 2 and by 1, each in the component's own warehouse, as the whole assembly needs that
    // much and not that much per kit.
    EXPECT_NEAR(Card("C1", "1").stan, 18, 1e-9);
    EXPECT_NEAR(Card("C2", "2").stan, 19, 1e-9);
    // The kit card's weighted average: (10 × 4,00 + 5 × 5,00) / 15.
    const Counters kit = Card("KIT", "1");
    EXPECT_NEAR(kit.stan, 15, 1e-9);
    EXPECT_NEAR(kit.cz, 4.33, 1e-9);
    // The ID of the KPL is the handle for the deletion at the end; the other two documents are
    // found from it.
    const QString kpl = QueryValue("SELECT ID FROM " + Tab("dok") + " WHERE Typ = 'KPL'").toString();
    EXPECT_EQ(S(QueryValue("SELECT Alias FROM " + Tab("dok") + " WHERE Typ = 'RW'").toString()), "2");
    // Wart of the KPL holds the quantity of components, 2 + 1, and V1 of the PW their purchase
    // value, 2 × 10 + 1 × 5 = 25.
    EXPECT_NEAR(QueryValue("SELECT Wart FROM " + Tab("dok") + " WHERE Typ = 'KPL'").toDouble(), 3, 1e-9);
    EXPECT_NEAR(QueryValue("SELECT V1 FROM " + Tab("dok") + " WHERE Typ = 'PW'").toDouble(), 25, 1e-9);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE Typ IN ('PW', 'RW', 'KPL') AND WartRodz = 'I'")
                  .toInt(),
              3);
    // A component without a card refuses the whole assembly.
    TKitAssembly missing = Kit();
    // The second component is the missing one, so the first has a card and could be taken off; the
    // refusal must leave nothing of that behind. The count of 3 is the assembly saved before.
    missing.components[1].Kod = "BRAK";
    const TKitSaved refused = SaveKitAssembly(missing);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(S(refused.error), "Nie znaleziono w Kartotece pozycji o kodzie BRAK w magazynie 2");
    EXPECT_EQ(Count("dok"), 3);

    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString error;
            // The deletion answers with a bool and puts the reason into the string.
            const bool ok = DeleteKitAssembly(kpl, &error);
            return test::SaveOutcome{ok, error};
        },
        {"towary", "dok", "spec"});
    EXPECT_EQ(Count("dok"), 0);
    EXPECT_EQ(Count("spec"), 0);
    // The kit card existed before the assembly, so it stays, with the 10 it had.
    EXPECT_NEAR(Card("C1", "1").stan, 20, 1e-9);
    EXPECT_NEAR(Card("KIT", "1").stan, 10, 1e-9);
}

// No card KIT is laid, so the assembly makes it and says so in newKitCard. RW, PW and KPL count in
// registers of their own, so each begins with 1.
TEST_P(WarehouseDbTest, ANewKitGetsItsCard) {
    AddCard("C1", "1", 20);
    AddCard("C2", "2", 20);
    const TKitSaved r = SaveKitAssembly(Kit());
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_TRUE(r.newKitCard);
    EXPECT_EQ(S(r.rw.NrR), "RW/1/2024/03");
    EXPECT_EQ(S(r.pw.NrR), "PW/1/2024/03");
    EXPECT_EQ(S(r.kpl.NrR), "KPL/1/2024/03");
    const Counters kit = Card("KIT", "1");
    EXPECT_NEAR(kit.stan, 5, 1e-9);
    EXPECT_NEAR(kit.pz, 5, 1e-9);
    // There is no earlier stock to average with, so the card takes the assembly's price as it is.
    EXPECT_NEAR(kit.cz, 5, 1e-9);
}

// Components weighed to the gram are valued at the quantities their RW takes off stock.
TEST_P(WarehouseDbTest, KitComponentsWithThreeDecimalsAreValuedAtTheirQuantities) {
    AddCard("C1", "1", 20);
    AddCard("C2", "2", 20);
    // Quantities with a third decimal that two-decimal rounding would spoil: 0,125 as 0,13 would
    // be worth 5,20 instead of 5,00.
    TKitAssembly a = Kit();
    a.components[0].il = 0.125;  // 0,125 × 40,00 = 5,00
    a.components[0].Cz = 40;
    a.components[0].CN = 60;
    a.components[1].il = 1.005;  // 1,005 × 2,00 = 2,01
    a.components[1].Cz = 2;
    a.components[1].CN = 3;
    const TKitTotals t = KitTotals(a);
    EXPECT_NEAR(t.purchase, 7.01, 1e-9);
    EXPECT_NEAR(t.sale, 10.52, 1e-9);  // 7,50 + 3,02 (3,015 rounded)
    // 0,125 + 1,005. Added first and then kept with two decimals, as Wart of the KPL holds it.
    EXPECT_NEAR(t.quantity, 1.13, 1e-9);
    const TKitSaved r = SaveKitAssembly(a);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_NEAR(QueryValue("SELECT V1 FROM " + Tab("dok") + " WHERE Typ = 'PW'").toDouble(), 7.01, 1e-9);
    EXPECT_NEAR(QueryValue("SELECT Wart FROM " + Tab("dok") + " WHERE Typ = 'KPL'").toDouble(), 1.13, 1e-9);
    // The stock must move by the full three decimals, the same quantities the values above were
    // worked out from.
    EXPECT_NEAR(Card("C1", "1").stan, 19.875, 1e-9);
    EXPECT_NEAR(Card("C2", "2").stan, 18.995, 1e-9);
}

// ---- quotes in codes and values out of bounds -------------------------------------------------

// A code with an apostrophe is stored as it is, so every change and deletion finds its card again.
TEST_P(WarehouseDbTest, AQuotedCodeKeepsItsStockThroughChangeAndDelete) {
    for (const QString kind : {"WZ", "RW", "PW", "MM"}) {
        SCOPED_TRACE(S(kind));
        // Holds both kinds of quote, and the kind at the end keeps the cards of the four rounds
        // apart.
        const QString kod = "O'B\"" + kind;
        AddCard(kod, "1", 20);
        // A receipt adds to warehouse 1; the other kinds take from it.
        const double sign = kind == "PW" ? 1 : -1;
        TStockDoc d = Doc(kind);
        if (kind == "WZ") {
            ASSERT_TRUE(WriteUnsavedHeader(d).ok);
        }
        TStockLine l = Line(kod, 5);
        l.Nazw = "Nazwa 'z' \"cudzysłowem\"";
        ASSERT_TRUE(SaveStockLine(d, l).ok);
        EXPECT_NEAR(Card(kod, "1").stan, 20 + sign * 5, 1e-9);
        // Read back by the line's ID and not by the code, so a code stored with doubled or dropped
        // quotes would be seen here.
        EXPECT_EQ(S(QueryValue("SELECT Kod FROM " + Tab("spec") + " WHERE ID = ?", {l.ID}).toString()), S(kod));
        EXPECT_EQ(S(QueryValue("SELECT Nazw FROM " + Tab("spec") + " WHERE ID = ?", {l.ID}).toString()), S(l.Nazw));
        l.il = 3;
        ASSERT_TRUE(SaveStockLine(d, l).ok);
        EXPECT_NEAR(Card(kod, "1").stan, 20 + sign * 3, 1e-9);  // 17 (23), never 12
        if (kind == "MM") {
            // The target card, made under the same quoted code, must be found again by the change
            // as well: 3, not 5 + 3.
            EXPECT_NEAR(Card(kod, "2").stan, 3, 1e-9);
        }
        ASSERT_TRUE(SaveStockHeader(d).ok);
        ASSERT_TRUE(DeleteStockDocument(d.ID).ok);
        EXPECT_NEAR(Card(kod, "1").stan, 20, 1e-9);
        if (kind == "MM") {
            EXPECT_NEAR(Card(kod, "2").stan, 0, 1e-9);
        }
    }
}

// A change or deletion whose line's card is gone cannot give its stock back: it is refused with
// the reason and nothing changes, instead of going on with the stock left wrong.
TEST_P(WarehouseDbTest, AReversalThatFindsNoCardFailsTheWholeChange) {
    for (const QString kind : {"WZ", "RW", "PW", "MM"}) {
        SCOPED_TRACE(S(kind));
        const QString kod = "G" + kind;
        AddCard(kod, "1", 20);
        TStockDoc d = Doc(kind);
        if (kind == "WZ") {
            ASSERT_TRUE(WriteUnsavedHeader(d).ok);
        }
        TStockLine l = Line(kod, 5);
        ASSERT_TRUE(SaveStockLine(d, l).ok);
        ASSERT_TRUE(SaveStockHeader(d).ok);
        // For a transfer the target's card goes missing while the source's stays. One half of the
        // pair could still be given back, so the refusal has to cover both.
        const QString gone = kind == "MM" ? QString("2") : QString("1");
        // A cancelled card counts as missing although its row is still there, which also lets the
        // snapshot watch it.
        ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Anul = 'T' WHERE Kod = ? AND Mag = ?", {kod, gone}), 1);
        // Taken after the card is cancelled, so the three attempts below are measured against the
        // state they start from.
        const QStringList before = test::TableSnapshot({"towary", "spec", "dok"});
        // A copy with the ID of the saved line: a change, whose first need is to give back the old
        // 5.
        TStockLine changed = l;
        changed.il = 2;
        const TStockResult c = SaveStockLine(d, changed);
        EXPECT_FALSE(c.ok);
        EXPECT_EQ(S(c.error), S(UndoMissingCardText(kod, gone)));
        const TStockResult r = RemoveStockLine(d, l.ID);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(S(r.error), S(UndoMissingCardText(kod, gone)));
        const TStockResult del = DeleteStockDocument(d.ID);
        EXPECT_FALSE(del.ok);
        EXPECT_EQ(S(del.error), S(UndoMissingCardText(kod, gone)));
        // Compared once for the change, the removal and the deletion: none of them may have left a
        // trace.
        EXPECT_EQ(test::TableSnapshot({"towary", "spec", "dok"}), before);
    }
}

// Hostile values are refused before anything is written, with a message naming the field, on every
// kind; the column's own limits are taken.
TEST_P(WarehouseDbTest, ValuesBeyondTheColumnsAreRefusedWithNothingWritten) {
    const double inf = std::numeric_limits<double>::infinity();
    const QString name10k(10000, QChar(u'N'));
    // One bad or borderline value per case: set spoils a document and line that are otherwise
    // valid, so the message can come from nothing else.
    struct Case {
        const char* what;
        std::function<void(TStockDoc&, TStockLine&)> set;
        const char* error;  // "" taken
    };
    // "value beyond" has a quantity and a price within range whose product, 1e13, is not. QDate
    // turns a day that doesn't exist into an invalid date, so that is what the code gets to see.
    // The 200 letters ż take 400 bytes in UTF-8 and are taken, so the limit counts characters.
    const QList<Case> cases = {
        {"quantity 1e15", [](TStockDoc&, TStockLine& l) { l.il = 1e15; },
         "Liczba w polu \"Ilość\" jest poza zakresem (od -999 999 999 999,999 do 999 999 999 999,999)"},
        {"quantity NaN", [](TStockDoc&, TStockLine& l) { l.il = std::nan(""); },
         "W polu \"Ilość\" nie ma poprawnej liczby"},
        {"quantity inf", [&](TStockDoc&, TStockLine& l) { l.il = inf; }, "W polu \"Ilość\" nie ma poprawnej liczby"},
        {"quantity -inf", [&](TStockDoc&, TStockLine& l) { l.il = -inf; }, "W polu \"Ilość\" nie ma poprawnej liczby"},
        {"price 1e15", [](TStockDoc&, TStockLine& l) { l.CN = 1e15; },
         "Liczba w polu \"Cena netto\" jest poza zakresem (od -999 999 999 999,999 do 999 999 999 999,999)"},
        {"purchase price NaN", [](TStockDoc&, TStockLine& l) { l.Cz = std::nan(""); },
         "W polu \"Cena zakupu\" nie ma poprawnej liczby"},
        {"value beyond", [](TStockDoc&, TStockLine& l) { l.il = 1e7; l.CB = 1e6; },
         "Liczba w polu \"Wartość\" jest poza zakresem (od -999 999 999 999,999 do 999 999 999 999,999)"},
        {"issue date 31.02.2026", [](TStockDoc& d, TStockLine&) { d.Dwy = QDate(2026, 2, 31); },
         "Niepoprawna data w polu \"Data wystawienia\""},
        {"29.02.2025", [](TStockDoc& d, TStockLine&) { d.Dwy = QDate(2025, 2, 29); },
         "Niepoprawna data w polu \"Data wystawienia\""},
        {"29.02.2024", [](TStockDoc& d, TStockLine&) { d.Dwy = QDate(2024, 2, 29); }, ""},
        {"code of 51", [](TStockDoc&, TStockLine& l) { l.Kod = QString(51, QChar(u'K')); },
         "Za długi tekst w polu \"Kod\": 51 znaków, najwyżej 50"},
        {"unit of 10,000", [&](TStockDoc&, TStockLine& l) { l.JM = name10k; },
         "Za długi tekst w polu \"Jednostka miary\": 10000 znaków, najwyżej 20"},
        {"client name of 10,000", [&](TStockDoc& d, TStockLine&) { d.Nazw = name10k; },
         "Za długi tekst w polu \"Nazwa\": 10000 znaków, najwyżej 200"},
        {"client name of 200", [](TStockDoc& d, TStockLine&) { d.Nazw = QString(200, QChar(u'ż')); }, ""},
    };
    AddCard("A", "1", 20);
    for (const QString kind : {"WZ", "RW", "PW", "MM"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(S(kind + " " + c.what));
            // New for each case, as set changes them.
            TStockDoc d = Doc(kind);
            TStockLine l = Line("A", 1);
            c.set(d, l);
            const QStringList before = test::TableSnapshot({"towary", "spec", "dok"});
            if (kind == "WZ") {
                const TStockResult h = WriteUnsavedHeader(d);
                // The unsaved header can complain about the document's own fields alone. So it
                // must fail when its message is the expected one, as for a bad date, and succeed
                // when the fault lies in the line, where its error isn't the expected text.
                EXPECT_EQ(h.ok, !*c.error || S(h.error) != c.error) << S(h.error);
            }
            const TStockResult r = SaveStockLine(d, l);
            if (!*c.error) {
                EXPECT_TRUE(r.ok) << S(r.error);
                // A value that is taken must pass the whole way through. The deletion then brings
                // the stock back to 20 for the next case.
                EXPECT_TRUE(SaveStockHeader(d).ok);
                ASSERT_TRUE(DeleteStockDocument(d.ID).ok);
                continue;
            }
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(S(r.error), c.error);
            // A goods issue may have its unsaved header in the table by now, so it isn't held to
            // the snapshot; lines and stock are checked for all kinds.
            if (kind != "WZ") {
                EXPECT_EQ(test::TableSnapshot({"towary", "spec", "dok"}), before);
            }
            EXPECT_EQ(Count("spec"), 0);
            EXPECT_NEAR(Card("A", "1").stan, 20, 1e-9);
            // Removes that draft header, so it isn't there when the next case takes its snapshot.
            Fkontrol->DiscardUnsavedDocuments(false, "dok");
        }
    }
    // The largest quantity a column keeps is taken (prices 0), one above it is not.
    // (on a card of price 0: at any price the card's stock value would leave its column first; and
    // to the grosz, as the header keeps the document's total quantity with two decimals)
    AddCard("Z", "1", 0, 0);
    TStockDoc d = Doc("RW");
    TStockLine big = Line("Z", 999999999999.99);
    big.Cz = big.CN = big.CB = 0;
    // Copied after the prices are set to 0, so the quantity is the one thing wrong with it.
    TStockLine above = big;
    above.il = 1e12;
    // Refused first and with the same document: the refusal must leave d fit for the line saved
    // next.
    EXPECT_EQ(S(SaveStockLine(d, above).error),
              "Liczba w polu \"Ilość\" jest poza zakresem (od -999 999 999 999,999 do 999 999 999 999,999)");
    const TStockResult bigSaved = SaveStockLine(d, big);
    ASSERT_TRUE(bigSaved.ok) << S(bigSaved.error) << S(LastExecError);
    // The tolerance is wider than elsewhere because doubles near 1e12 lie about 0,0001 apart, so
    // 1e-9 would ask for more than the type can hold.
    EXPECT_NEAR(QueryValue("SELECT il FROM " + Tab("spec") + " WHERE ID = ?", {big.ID}).toDouble(), 999999999999.99, 1e-3);
    // A discount that is no number is refused as well.
    EXPECT_EQ(S(ApplyDocumentDiscount(d, std::nan("")).error), "W polu \"Rabat\" nie ma poprawnej liczby");
}

// Runs each test of the fixture once per engine and names the runs after the engines. Without this
// line the TEST_P bodies would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Engines, WarehouseDbTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
