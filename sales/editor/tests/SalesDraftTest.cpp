// The sales editor's rows on every engine: the number proposal per register, yearly and monthly;
// the draft lines and their stock ("stock = saved movements" after any sequence of add, change,
// delete and discard); drafts of two editors of the same user; the undo of a saved document.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/QuickEntry.h"
#include "sales/editor/SalesOpening.h"
#include "sales/editor/SalesTotals.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class SalesDbTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables(
            {"defs", "towary", "spec", "faktury", "dok", "uzytak", "dokedyc", "ewid"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        TestUi().Reset();
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    void AddCard(const QString& kod, double stan, const QString& tu = "T") {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod},
                                       {"Kod", kod},
                                       {"Mag", QString("1")},
                                       {"Nazw", "Towar " + kod},
                                       {"TU", tu},
                                       {"BO", stan},
                                       {"PZ", 0.0},
                                       {"RO", 0.0},
                                       {"STAN", stan},
                                       {"Akt", QString("N")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    void AddHeader(const QString& table, const QString& id, const QString& typ, const QString& rej,
                   int nr, const QString& rok, const QString& mc, const QString& akt = "T",
                   const QString& anul = "N") {
        ASSERT_EQ(InsertRow(table, {{"ID", id},
                                    {"Typ", typ},
                                    {"Rej", rej},
                                    {"Nr", nr},
                                    {"Rok", rok},
                                    {"Mc", mc},
                                    {"NrR", rej + "/" + QString::number(nr)},
                                    {"NB", QString("N")},
                                    {"Wal", QString("PLN")},
                                    {"Kurs", 1.0},
                                    {"UZ", QString("jan")},
                                    {"Akt", akt},
                                    {"Anul", anul},
                                    {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    TSalesLine Line(const QString& kod, double il, double cn = 10) {
        TSalesLine l;
        l.Kod = kod;
        l.Nazw = "Towar " + kod;
        l.il = il;
        l.CN = cn;
        l.CB = RoundTo(2, cn * 1.23);
        l.Vat = 23;
        l.NVat = "23%";
        l.stVAT = 2;
        l.TU = kod == "S" ? "U" : "T";
        return l;
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

// ---- numbering ----------------------------------------------------------------------------------

TEST_P(SalesDbTest, NextNumberPerRegisterYearlyOrMonthly) {
    // Register FV in March 2024: 1..3 live, a pro-forma kept in the same register (5), a draft (9)
    // that holds no number and a cancelled row (8) that keeps its own; February's 7; another
    // register; a reservation register of its own table.
    for (int nr : {1, 2, 3})
        AddHeader("faktury", "F" + QString::number(nr), "VAT", "FV", nr, "2024", "03");
    AddHeader("faktury", "F5", "PRO", "FV", 5, "2024", "03");
    AddHeader("faktury", "F9", "VAT", "FV", 9, "2024", "03", "$", "T");
    AddHeader("faktury", "F8", "VAT", "FV", 8, "2024", "03", "T", "T");
    AddHeader("faktury", "F7", "VAT", "FV", 7, "2024", "02");
    AddHeader("faktury", "G1", "VAT", "FA", 40, "2024", "03");
    AddHeader("faktury", "F23", "VAT", "FV", 30, "2023", "12");
    AddHeader("dok", "B4", "BUF", "FV", 4, "2024", "03");
    const QDate march(2024, 3, 15);
    struct Case {
        const char* ukrej;
        const char* kind;
        const char* rej;
        QDate date;
        int expected;
        const char* nrR;
    } cases[] = {
        {"M", "VAT", "FV", march, 9, "FV/9/2024/03"},  // two kinds share one sequence
        {"M", "PRO", "FV", march, 9, "FV/9/2024/03"},
        {"M", "VAT", "FV", QDate(2024, 4, 1), 1, "FV/1/2024/04"},  // a new month starts at 1
        {"M", "VAT", "FV", QDate(2024, 2, 1), 8, "FV/8/2024/02"},
        {"R", "VAT", "FV", QDate(2024, 4, 1), 9, "FV/9/2024/04"},  // yearly: through the year
        {"R", "VAT", "FV", QDate(2025, 1, 2), 1, "FV/1/2025/01"},
        {"M", "VAT", "FA", march, 41, "FA/41/2024/03"},
        {"M", "BUF", "FV", march, 5, "FV/5/2024/03"},  // "BUF" and "VRR" number in `dok`
        {"M", "VRR", "FV", march, 5, "FV/5/2024/03"},
        {"M", "VAT", "XX", march, 1, "XX/1/2024/03"},
    };
    for (const Case& c : cases) {
        Settings().Clear();
        test::SetSetting("UKREJ", c.ukrej);
        const DocumentNumber n = ProposeSalesNumber(c.kind, c.rej, c.date);
        EXPECT_EQ(n.Nr, c.expected)
            << c.ukrej << " " << c.kind << " " << c.rej << " " << S(c.date.toString());
        EXPECT_EQ(S(n.NrR), c.nrR) << c.ukrej << " " << c.kind;
    }
    // Without the setting the sales numbering is monthly.
    Settings().Clear();
    EXPECT_EQ(ProposeSalesNumber("VAT", "FV", QDate(2024, 4, 1)).Nr, 1);
}

// ---- drafts and stock ---------------------------------------------------------------------------

TEST_P(SalesDbTest, StockEqualsSavedMovementsAfterEverySequence) {
    AddCard("A", 10);
    AddCard("B", 5);
    AddCard("S", 0, "U");
    // A saved document took 2 of A.
    AddHeader("faktury", "SAVED", "VAT", "FV", 1, "2024", "03");
    {
        TSalesDraft saved;
        saved.Begin("SAVED", "VAT", true);
        TSalesLine l = Line("A", 2);
        ASSERT_TRUE(saved.AddLine(l)) << S(LastExecError);
        ASSERT_EQ(UpdateRows("spec", {{"Akt", QString("T")}}, "IDf = ?", {"SAVED"}), 1);
        saved.Finish();
    }
    ASSERT_EQ(Stan("A"), 8);

    struct Step {
        enum { Add, Change, Delete } op;
        const char* kod;
        double il;
        int target;  // the index of an earlier added line (Change, Delete)
    };
    struct Case {
        const char* name;
        const char* kind;
        QList<Step> steps;
        double stanA, stanB;  // while the draft is open
    } cases[] = {
        {"add", "VAT", {{Step::Add, "A", 3, 0}}, 5, 5},
        {"add two, change the first's goods and quantity, delete the second",
         "VAT",
         {{Step::Add, "A", 3, 0},
          {Step::Add, "B", 1, 0},
          {Step::Change, "B", 2, 0},
          {Step::Delete, "", 0, 1}},
         8,
         3},
        {"a service and a fractional quantity",
         "VAT",
         {{Step::Add, "S", 1, 0}, {Step::Add, "A", 1.5, 0}, {Step::Change, "A", 0.25, 1}},
         7.75,
         5},
        {"a receipt kind takes stock in",
         "VRR",
         {{Step::Add, "A", 4, 0}, {Step::Change, "A", 1, 0}},
         9,
         5},
        {"a pro-forma moves nothing",
         "PRO",
         {{Step::Add, "A", 4, 0},
          {Step::Change, "B", 1, 0},
          {Step::Add, "B", 2, 0},
          {Step::Delete, "", 0, 1}},
         8,
         5},
        {"a receipt", "PAR", {{Step::Add, "A", 1, 0}, {Step::Add, "B", 1, 0}}, 7, 4},
    };
    for (const Case& c : cases) {
        TSalesDraft d;
        const QString table = SalesHeaderTable(c.kind);
        TSalesHeader h;
        h.ID = "D." + QString(c.kind);
        h.Typ = c.kind;
        ASSERT_TRUE(WriteDraftHeader(table, h, true, true)) << S(LastExecError);
        d.Begin(h.ID, c.kind, false);
        QList<TSalesLine> added;
        for (const Step& s : c.steps) {
            if (s.op == Step::Add) {
                TSalesLine l = Line(s.kod, s.il);
                ASSERT_TRUE(d.AddLine(l)) << c.name << ": " << S(LastExecError);
                added << l;
            } else if (s.op == Step::Change) {
                TSalesLine l = added[s.target];
                l.Kod = s.kod;
                l.il = s.il;
                ASSERT_TRUE(d.ChangeLine(l)) << c.name << ": " << S(LastExecError);
                added[s.target] = l;
            } else {
                ASSERT_TRUE(d.DeleteLine(added[s.target].ID)) << c.name;
            }
        }
        EXPECT_DOUBLE_EQ(Stan("A"), c.stanA) << c.name;
        EXPECT_DOUBLE_EQ(Stan("B"), c.stanB) << c.name;
        // Lines keep their order in Poz.
        QList<TSalesLine> stored;
        ASSERT_TRUE(LoadSalesLines(h.ID, c.kind, stored));
        for (int i = 1; i < stored.size(); ++i) EXPECT_LT(stored[i - 1].Poz, stored[i].Poz);
        ASSERT_TRUE(d.Discard()) << c.name << ": " << S(LastExecError);
        EXPECT_DOUBLE_EQ(Stan("A"), 8) << c.name;
        EXPECT_DOUBLE_EQ(Stan("B"), 5) << c.name;
        EXPECT_EQ(Count(table, "ID = ?", {h.ID}), 0) << c.name;
        EXPECT_EQ(Count("spec", "Akt = ?", {"$"}), 0) << c.name;
    }
    EXPECT_EQ(Count("spec", "IDf = ?", {"SAVED"}), 1);
    EXPECT_EQ(Count("faktury", "ID = ?", {"SAVED"}), 1);
}

// Each new line takes the position after every line the document ever had: a deleted line (gone,
// or cancelled and kept for an exchange) never gives its position back, and a saved document
// opened for change goes on after its lines, the cancelled ones among them.
// A line added with the goods card its look-up has just read (by the code or by the bar code)
// takes its stock from that card as a line whose card is found again by its code: the counters,
// the day of the last issue where it was older, the line's row; a service moves nothing.
TEST_P(SalesDbTest, ALineTakesItsStockFromTheCardItsLookUpRead) {
    AddCard("A", 10);
    AddCard("S", 0, "U");
    ASSERT_EQ(UpdateRows("towary", {{"KK", QString("5901")}, {"OstR", QString("20200101")}},
                         "Kod = ?", {"A"}),
              1);
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    AddHeader("faktury", "DOC", "VAT", "FV", 0, "2024", "03", "$", "T");
    TSalesDraft d;
    d.Begin("DOC", "VAT", false);
    struct Case {
        const char* typed;
        bool cardRead;  // the look-up's card given, else the posting finds it by the code
        const char* kod;
        double stan, ro;  // the card's after the line
        const char* ostR;
    } cases[] = {
        {"A", true, "A", 8, 2, "today"},
        {"5901", true, "A", 6, 4, "today"},  // by the bar code: the same card
        {"A", false, "A", 4, 6, "today"},
        {"S", true, "S", 0, 0, ""},
    };
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " " << c.cardRead);
        TEntryGoods g;
        ASSERT_TRUE(FindEntryGoods("k", c.typed, QString(), g)) << S(LastExecError);
        EXPECT_EQ(S(g.CardID), S("T." + QString(c.kod)));
        const TPostingCard card{g.CardID, g.TU, g.OstR, {}};
        TSalesLine l = Line(g.Kod, 2);
        l.TU = g.TU;
        ASSERT_TRUE(d.AddLine(l, true, c.cardRead ? &card : nullptr)) << S(LastExecError);
        EXPECT_EQ(Count("spec", "IDf = ? AND Kod = ?", {"DOC", QString(c.kod)}),
                  c.kod == QString("A") ? ++lines : 1);
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT STAN, RO, OstR, Akt FROM " + Tab("towary") +
                                      " WHERE Kod = ?", {QString(c.kod)}));
        EXPECT_DOUBLE_EQ(ds.Float("STAN"), c.stan);
        EXPECT_DOUBLE_EQ(ds.Float("RO"), c.ro);
        EXPECT_EQ(S(ds.Str("OstR")), S(QString(c.ostR) == "today" ? today : QString()));
        EXPECT_EQ(S(ds.Str("Akt")), c.kod == QString("A") ? "T" : "N");
    }
    ASSERT_TRUE(d.Discard()) << S(LastExecError);
    EXPECT_EQ(Stan("A"), 10);
}

TEST_P(SalesDbTest, NewLinesTakeThePositionAfterEveryLineTheDocumentHad) {
    AddCard("A", 100);
    struct Stored {
        int poz;
        const char* anul;
        int wers;
    };
    struct Step {
        enum { Add, AddTwo, Delete } op;
        int target = 0;  // Delete: the index among the lines added, or -1 - i for stored line i
    };
    struct Case {
        const char* name;
        bool saved;
        QList<Stored> stored;
        QList<Step> steps;
        QList<int> positions;  // of the lines added, in order
    } cases[] = {
        {"new, the middle one deleted", false, {},
         {{Step::Add}, {Step::Add}, {Step::Add}, {Step::Delete, 1}, {Step::Add}}, {1, 2, 3, 4}},
        {"new, the last one deleted", false, {},
         {{Step::Add}, {Step::Add}, {Step::Delete, 1}, {Step::Add}, {Step::AddTwo}}, {1, 2, 3, 4, 5}},
        {"saved, a cancelled line kept above its lines", true, {{1, "N", 0}, {2, "N", 0}, {7, "T", 1}},
         {{Step::Add}, {Step::Add}}, {8, 9}},
        {"saved, its last line deleted first", true, {{1, "N", 0}, {2, "N", 0}},
         {{Step::Delete, -2}, {Step::Add}, {Step::AddTwo}}, {3, 4, 5}},
        {"saved, several at once first", true, {{4, "N", 0}}, {{Step::AddTwo}, {Step::Add}}, {5, 6, 7}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString doc = QString("P%1").arg(++n);
        AddHeader("faktury", doc, "VAT", "FV", n, "2024", "03");
        QStringList storedIds;
        for (const Stored& st : c.stored) {
            TSalesLine l = Line("A", 1);
            l.ID = doc + ".S" + QString::number(st.poz);
            l.IDf = doc;
            l.Typ = "VAT";
            l.Poz = st.poz;
            l.Akt = "T";
            l.Anul = st.anul;
            l.Wers = st.wers;
            ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
            storedIds << l.ID;
        }
        TSalesDraft d;
        d.Begin(doc, "VAT", c.saved);
        if (c.saved) {
            TSalesDocument original;
            ASSERT_TRUE(LoadSalesDocument(doc, "VAT", original));
            ASSERT_TRUE(d.KeepOriginal(original)) << S(LastExecError);
        }
        QList<int> positions;
        QStringList added;
        for (const Step& s : c.steps) {
            if (s.op == Step::Delete) {
                ASSERT_TRUE(d.DeleteLine(s.target < 0 ? storedIds[-1 - s.target] : added[s.target]))
                    << S(LastExecError);
                continue;
            }
            QList<TSalesLine> lines{Line("A", 1)};
            if (s.op == Step::AddTwo) lines << Line("A", 2);
            if (s.op == Step::Add)
                ASSERT_TRUE(d.AddLine(lines[0])) << S(LastExecError);
            else
                ASSERT_TRUE(d.AddLines(lines)) << S(LastExecError);
            for (const TSalesLine& l : lines) {
                added << l.ID;
                positions << l.Poz;
                EXPECT_EQ(QueryValue("SELECT Poz FROM " + Tab("spec") + " WHERE ID = ?", {l.ID})
                              .toInt(),
                          l.Poz);
            }
        }
        EXPECT_EQ(positions, c.positions);
        ASSERT_TRUE(d.Discard()) << S(LastExecError);
    }
}

TEST_P(SalesDbTest, AnotherEditorOfTheSameUserKeepsItsDraft) {
    AddCard("A", 10);
    TSalesDraft first, second;  // one user, two workstations
    for (auto [draft, id] : {std::pair{&first, "D1"}, std::pair{&second, "D2"}}) {
        TSalesHeader h;
        h.ID = id;
        h.Typ = "VAT";
        ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true)) << S(LastExecError);
        draft->Begin(id, "VAT", false);
        TSalesLine l = Line("A", 2);
        ASSERT_TRUE(draft->AddLine(l)) << S(LastExecError);
    }
    ASSERT_EQ(Stan("A"), 6);
    // A purchase cost noted on the first one's margin page goes with it; the other's stays.
    for (const char* doc : {"D1", "D2"})
        ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("E.") + doc},
                                     {"IDzzs", QString(doc)},
                                     {"Ce", 10.0},
                                     {"Akt", QString("T")},
                                     {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1);
    ASSERT_TRUE(first.Discard()) << S(LastExecError);
    EXPECT_EQ(Count("ewid", "IDzzs = ?", {"D1"}), 0);
    EXPECT_EQ(Count("ewid", "IDzzs = ?", {"D2"}), 1);
    EXPECT_EQ(Stan("A"), 8);
    EXPECT_EQ(Count("faktury", "ID = ?", {"D1"}), 0);
    EXPECT_EQ(Count("faktury", "ID = ?", {"D2"}), 1);
    EXPECT_EQ(Count("spec", "IDf = ?", {"D2"}), 1);
    // The clean-up of a new opening keeps them while the user works on another computer ...
    ASSERT_EQ(InsertRow("uzytak", {{"ID", QString("UA1")},
                                   {"Alias", QString("jan")},
                                   {"Komp", QString("KOMP2")},
                                   {"Akt", QString("T")},
                                   {"Anul", QString("N")},
                                   {"Wers", 0}}),
              1);
    EXPECT_TRUE(Fkontrol->DiscardUnsavedSalesDocuments(true, "faktury").keptForOtherSession);
    EXPECT_EQ(Count("spec", "IDf = ?", {"D2"}), 1);
    // ... and removes them, stock given back, once that session is gone (a crashed run).
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("uzytak")), 1);
    EXPECT_EQ(Fkontrol->DiscardUnsavedSalesDocuments(true, "faktury").documents, 1);
    EXPECT_EQ(Stan("A"), 10);
    EXPECT_EQ(Count("spec"), 0);
}

TEST_P(SalesDbTest, ACopyOfASourceLineMovesOnlyWhatItHasMore) {
    AddCard("A", 10);
    AddCard("B", 10);
    TSalesHeader h;
    h.ID = "D";
    h.Typ = "VAT";
    ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true));
    TSalesDraft d;
    d.Begin("D", "VAT", false);
    // A copy of a receipt's line of 3 whose stock the receipt took.
    TSalesLine copy = Line("A", 3);
    copy.IDzr = "RECEIPT.LINE";
    copy.ilzr = 3;
    ASSERT_TRUE(d.AddLine(copy)) << S(LastExecError);
    EXPECT_EQ(S(copy.KA), "3");
    EXPECT_EQ(Stan("A"), 10);
    copy.il = 5;
    ASSERT_TRUE(d.ChangeLine(copy)) << S(LastExecError);
    EXPECT_EQ(Stan("A"), 8);
    copy.il = 1;
    ASSERT_TRUE(d.ChangeLine(copy)) << S(LastExecError);
    EXPECT_EQ(Stan("A"), 12);
    // Other goods make it a line of its own: the source keeps its 3 of A.
    TSalesLine other = copy;
    other.Kod = "B";
    other.il = 2;
    ASSERT_TRUE(d.ChangeLine(other)) << S(LastExecError);
    EXPECT_EQ(Stan("A"), 10);
    EXPECT_EQ(Stan("B"), 8);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT ilzr FROM " + Tab("spec") + " WHERE ID = ?", {copy.ID})
                         .toDouble(),
                     0);
    ASSERT_TRUE(d.ChangeLine(copy)) << S(LastExecError);  // A again, 1 of its own
    EXPECT_EQ(Stan("A"), 9);
    EXPECT_EQ(Stan("B"), 10);
    // A copy written without stock carries nothing of its source.
    TSalesLine unposted = Line("A", 4);
    unposted.IDzr = "RECEIPT.LINE2";
    unposted.ilzr = 4;
    ASSERT_TRUE(d.AddLine(unposted, false));
    EXPECT_EQ(S(unposted.KA), "0");
    EXPECT_DOUBLE_EQ(unposted.ilzr, 0);
    // The clean-up after a crash gives back only what the copies took.
    EXPECT_EQ(Fkontrol->DiscardUnsavedSalesDocuments(false, "faktury").lines, 2);
    EXPECT_EQ(Stan("A"), 10);
    EXPECT_EQ(Stan("B"), 10);
}

TEST_P(SalesDbTest, CancellingTheChangeOfASavedDocumentRestoresItAsAWhole) {
    AddCard("A", 10);
    AddCard("B", 10);
    AddHeader("faktury", "DOC", "VAT", "FV", 3, "2024", "03");
    TSalesDraft setup;
    setup.Begin("DOC", "VAT", true);
    TSalesLine a = Line("A", 2), b = Line("B", 1);
    ASSERT_TRUE(setup.AddLine(a));
    ASSERT_TRUE(setup.AddLine(b));
    ASSERT_EQ(
        UpdateRows("spec", {{"Akt", QString("N")}, {"NrR", QString("FV/3")}}, "IDf = ?", {"DOC"}),
        1);
    setup.Finish();
    TSalesDocument original;
    ASSERT_TRUE(LoadSalesDocument("DOC", "VAT", original));
    ApplyTotalsToHeader(ComputeSalesTotals(original.lines, "N", "VAT"), {}, original.header);
    ASSERT_TRUE(WriteDraftHeader("faktury", original.header, false, false));
    ASSERT_TRUE(LoadSalesDocument("DOC", "VAT", original));
    const double wart = original.header.Wart;

    TSalesDraft d;
    d.Begin("DOC", "VAT", true);
    d.KeepOriginal(original);
    TSalesLine changed = original.lines[0];
    changed.il = 5;
    ASSERT_TRUE(d.ChangeLine(changed));
    ASSERT_TRUE(d.DeleteLine(original.lines[1].ID));
    TSalesLine added = Line("B", 4);
    ASSERT_TRUE(d.AddLine(added));
    // The draft writer rewrote the stored header's totals at once.
    TSalesDocument now;
    ASSERT_TRUE(LoadSalesDocument("DOC", "VAT", now));
    ASSERT_TRUE(WriteDocumentDraft(now, "E"));
    ASSERT_EQ(Stan("A"), 5);
    ASSERT_EQ(Stan("B"), 6);
    EXPECT_EQ(
        S(QueryValue("SELECT Akt FROM " + Tab("spec") + " WHERE ID = ?", {changed.ID}).toString()),
        "T");  // a changed saved line is carried by the exchange again

    ASSERT_TRUE(d.Discard()) << S(LastExecError);
    EXPECT_EQ(Stan("A"), 8);
    EXPECT_EQ(Stan("B"), 9);
    TSalesDocument back;
    ASSERT_TRUE(LoadSalesDocument("DOC", "VAT", back));
    ASSERT_EQ(back.lines.size(), 2);
    EXPECT_EQ(S(back.lines[0].ID), S(original.lines[0].ID));
    EXPECT_DOUBLE_EQ(back.lines[0].il, 2);
    EXPECT_EQ(S(back.lines[0].Akt), "N");
    EXPECT_EQ(S(back.lines[1].ID), S(original.lines[1].ID));
    EXPECT_DOUBLE_EQ(back.header.Wart, wart);
    EXPECT_EQ(S(back.header.Akt), "T");
    EXPECT_EQ(S(back.header.NrR), S(original.header.NrR));
}

// The change of a saved document cancelled with the read of the lines its editor added failing
// at every step of their rows: the cancel fails and changes nothing, or takes every added line
// away with its stock, never only the lines read before the failure (the rest left in the saved
// document with their stock taken).
TEST_P(SalesDbTest, CancellingWithAReadOfTheAddedLinesFailingPastTheirFirstRowsLeavesNoneBehind) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    int n = 1;
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        for (const char* t : {"towary", "spec", "faktury", "dokedyc"})
            ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1) << S(LastExecError);
        AddCard("A", 10);
        AddCard("B", 10);
        AddHeader("faktury", "DOC", "VAT", "FV", 3, "2024", "03");
        TSalesDraft setup;
        setup.Begin("DOC", "VAT", true);
        TSalesLine a = Line("A", 2);
        ASSERT_TRUE(setup.AddLine(a));
        ASSERT_EQ(UpdateRows("spec", {{"Akt", QString("N")}}, "IDf = ?", {"DOC"}), 1);
        setup.Finish();
        TSalesDocument original;
        ASSERT_TRUE(LoadSalesDocument("DOC", "VAT", original));
        TSalesDraft d;
        d.Begin("DOC", "VAT", true);
        ASSERT_TRUE(d.KeepOriginal(original));
        for (int i = 0; i < 3; ++i) {
            TSalesLine added = Line("B", 1);
            ASSERT_TRUE(d.AddLine(added)) << S(LastExecError);
        }
        ASSERT_EQ(Stan("B"), 7);
        bool cancelled = false;
        {
            test::TReadInterruption interruption("WHERE IDf IN (", n);
            cancelled = d.Discard();
            reachedEnd = !interruption.Hit();
        }
        EXPECT_EQ(Count("spec", "IDf = ?", {"DOC"}), cancelled ? 1 : 4);
        EXPECT_EQ(Stan("B"), cancelled ? 10 : 7);
        EXPECT_EQ(Stan("A"), 8);
        if (!cancelled) ASSERT_TRUE(d.Discard()) << S(LastExecError);
    }
    EXPECT_GT(n, 20) << "the added lines' read is interrupted past its first rows";
}

// Every step of the draft is one transaction: a statement refused anywhere in it (made to fail by
// a trigger) leaves the rows and the stock exactly as they were.
// The failures are made by SQLite triggers.
// The draft header written again and again by one editor (only what changed since its last
// write) ends as a write of every value leaves it: after a rollback took a write back, after the
// row was removed, after the document was saved meanwhile, after a write the database refused.
TEST_P(SalesDbTest, TheDraftHeaderEndsAsItsLastWriteLeavesIt) {
    TSalesHeader h;
    h.ID = "D.H1";
    h.Typ = "VAT";
    h.Nazw = "Firma";
    h.Wart = 100;
    TWrittenDraftHeader written;
    auto stored = [&](const QString& column) {
        return QueryValue("SELECT " + column + " FROM " + Tab("faktury") + " WHERE ID = ?", {h.ID});
    };
    auto write = [&] { return WriteDraftHeader("faktury", h, true, true, &written); };
    ASSERT_TRUE(write()) << S(LastExecError);  // not there yet: inserted, a draft
    EXPECT_EQ(S(stored("Akt").toString()), "$");
    EXPECT_DOUBLE_EQ(stored("Wart").toDouble(), 100);

    h.Wart = 200;
    h.Nazw = "Firma 2";
    ASSERT_TRUE(write()) << S(LastExecError);
    EXPECT_DOUBLE_EQ(stored("Wart").toDouble(), 200);
    EXPECT_EQ(S(stored("Nazw").toString()), "Firma 2");

    {
        Transaction tx;
        h.Wart = 300;
        ASSERT_TRUE(write());
        tx.Rollback();
    }
    EXPECT_DOUBLE_EQ(stored("Wart").toDouble(), 200);
    ASSERT_TRUE(write()) << S(LastExecError);  // the same values again, after the rollback
    EXPECT_DOUBLE_EQ(stored("Wart").toDouble(), 300);

    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = ?", {h.ID}), 1);
    h.Wart = 400;
    ASSERT_TRUE(write()) << S(LastExecError);
    EXPECT_DOUBLE_EQ(stored("Wart").toDouble(), 400);
    EXPECT_EQ(S(stored("Nazw").toString()), "Firma 2");
    EXPECT_EQ(S(stored("Akt").toString()), "$");

    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Akt = 'T', Wart = 1 WHERE ID = ?", {h.ID}), 1);
    h.Wart = 500;
    ASSERT_TRUE(write()) << S(LastExecError);  // written without touching its state
    EXPECT_DOUBLE_EQ(stored("Wart").toDouble(), 500);
    EXPECT_EQ(S(stored("Akt").toString()), "T");
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Akt = '$' WHERE ID = ?", {h.ID}), 1);

    h.Wart = 1e30;  // beyond the column's range: refused, nothing written
    EXPECT_FALSE(write());
    EXPECT_DOUBLE_EQ(stored("Wart").toDouble(), 500);
    h.Wart = 600;
    ASSERT_TRUE(write()) << S(LastExecError);
    EXPECT_DOUBLE_EQ(stored("Wart").toDouble(), 600);
    EXPECT_EQ(S(stored("Nazw").toString()), "Firma 2");
}

// Each write of the draft header by its editor sets the columns whose written value changed since
// its last write, and only those: a text (none is not an empty one; the buyer's tax prefix as
// upper-cased, the delivery address as cut at 150 characters), an amount at its decimals, the rate
// at 4, the rate's units whole, the number, the session's user, the paid amount written or not;
// the row then holds what a write of every value leaves in another one.
TEST_P(SalesDbTest, TheDraftHeaderWritesTheColumnsChangedSinceItsLastWrite) {
    const QString user = CurrentUserAlias;
    CurrentUserAlias = "jan";
    TSalesHeader h;
    h.ID = "D.H2";
    h.Typ = "VAT";
    h.Nazw = "Firma";
    h.NIPx = "pl";
    h.AdrDo = QString(150, QChar('a'));
    h.Wart = 10;
    h.Nr = 1;
    TWrittenDraftHeader written;
    ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true, &written)) << S(LastExecError);
    // The columns an UPDATE of the header sets, from its text.
    auto setColumns = [](const QString& sql) {
        QStringList columns;
        const int from = sql.indexOf(" SET ") + 5, to = sql.indexOf(" WHERE ");
        for (const QString& part : sql.mid(from, to - from).split(", "))
            columns << part.section(' ', 0, 0);
        return columns;
    };
    auto row = [&](const QString& id, bool paid) {
        QStringList columns;
        for (const auto& [c, v] : SalesHeaderRow(h, true, paid)) columns << c;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT " + columns.join(", ") + " FROM " + Tab("faktury") +
                                      " WHERE ID = ?", {id}))
            << S(LastExecError);
        QStringList values;
        for (int i = 0; !ds.Eof() && i < ds.FieldCount(); ++i)
            values << columns[i] + "=" + (ds.Field(i).isNull() ? QString("NULL") : ds.Field(i).toString());
        return values.join(" ");
    };
    const struct Step {
        const char* what;
        std::function<void(TSalesHeader&)> change;
        QStringList columns;  // those set, in the table's order
        bool paid = true;
    } steps[] = {
        {"nothing", [](TSalesHeader&) {}, {}},
        {"a text", [](TSalesHeader& h) { h.Nazw = "Firma 2"; }, {"Nazw"}},
        {"an empty text for none", [](TSalesHeader& h) { h.Notk = ""; }, {"Notk"}},
        {"none again", [](TSalesHeader& h) { h.Notk = QString(); }, {"Notk"}},
        {"the prefix upper-cased", [](TSalesHeader& h) { h.NIPx = "PL"; }, {}},
        {"another prefix", [](TSalesHeader& h) { h.NIPx = "de"; }, {"NIPx"}},
        {"the address past 150", [](TSalesHeader& h) { h.AdrDo += "b"; }, {}},
        {"the address within 150", [](TSalesHeader& h) { h.AdrDo[0] = 'c'; }, {"AdrDo"}},
        {"the total below its cents", [](TSalesHeader& h) { h.Wart = 10.001; }, {}},
        {"the totals",
         [](TSalesHeader& h) {
             h.Wart = 12.3;
             h.N2 = 10;
             h.V2 = 2.3;
         },
         {"N2", "V2", "Wart"}},
        {"the rate below 4 decimals", [](TSalesHeader& h) { h.Kurs = 1.00001; }, {}},
        {"the rate", [](TSalesHeader& h) { h.Kurs = 4.1234; }, {"Kurs"}},
        {"the units below whole", [](TSalesHeader& h) { h.Przel = 1.2; }, {}},
        {"the units", [](TSalesHeader& h) { h.Przel = 100; }, {"Przel"}},
        {"the number", [](TSalesHeader& h) { h.Nr = 2; }, {"Nr"}},
        {"the user", [](TSalesHeader&) { CurrentUserAlias = "ewa"; }, {"UZ"}},
        {"the paid amount", [](TSalesHeader& h) { h.Zap = 5; }, {"Zap"}},
        {"no paid amount written", [](TSalesHeader& h) { h.Zap = 6; }, {}, false},
        {"the paid amount again", [](TSalesHeader&) {}, {"Zap"}},
        {"a total and the discount", [](TSalesHeader& h) {
             h.Wart = 20;
             h.PrRab = 1.5;
         },
         {"PrRab", "Wart"}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.change(h);
        RecordStatementRuns(true);
        const bool ok = WriteDraftHeader("faktury", h, true, st.paid, &written);
        const QList<TRecordedStatement> runs = RecordedStatementRuns();
        RecordStatementRuns(false);
        ASSERT_TRUE(ok) << S(LastExecError);
        QStringList set;
        for (const TRecordedStatement& r : runs)
            if (r.sql.startsWith("UPDATE")) set << setColumns(r.sql);
        EXPECT_EQ(S(set.join(",")), S(st.columns.join(",")));
        // The same header written whole as another draft.
        TSalesHeader whole = h;
        whole.ID = "D.W";
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = ?", {whole.ID}), 1);
        ASSERT_TRUE(WriteDraftHeader("faktury", whole, true, st.paid)) << S(LastExecError);
        EXPECT_EQ(S(row(h.ID, st.paid)), S(row(whole.ID, st.paid)));
    }
    // A write the database refuses is taken back whole; the next one writes what changed since
    // the write before it.
    if (engine() == test::Engine::SQLite) {
        ASSERT_EQ(ExecSql("CREATE TRIGGER fail_it BEFORE UPDATE ON " + Tab("faktury") +
                          " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  1)
            << S(LastExecError);
        const QString before = row(h.ID, true);
        h.Wart = 30;
        h.Nazw = "Firma 3";
        {
            Transaction tx;
            EXPECT_FALSE(WriteDraftHeader("faktury", h, true, true, &written));
            tx.Rollback();
        }
        EXPECT_EQ(S(row(h.ID, true)), S(before));
        ASSERT_EQ(ExecSql("DROP TRIGGER fail_it"), 1) << S(LastExecError);
        ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true, &written)) << S(LastExecError);
        TSalesHeader whole = h;
        whole.ID = "D.W";
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = ?", {whole.ID}), 1);
        ASSERT_TRUE(WriteDraftHeader("faktury", whole, true, true)) << S(LastExecError);
        EXPECT_EQ(S(row(h.ID, true)), S(row(whole.ID, true)));
        EXPECT_TRUE(row(h.ID, true).contains("Nazw=Firma 3")) << S(row(h.ID, true));
    }
    CurrentUserAlias = user;
}

class SalesDbFailureTest : public SalesDbTest {};

TEST_P(SalesDbFailureTest, AFailedStatementAnywhereChangesNothing) {
    const QStringList failing = {"BEFORE INSERT ON firmaspec",    "BEFORE UPDATE ON firmaspec",
                                 "BEFORE DELETE ON firmaspec",    "BEFORE UPDATE ON firmatowary",
                                 "BEFORE UPDATE ON firmafaktury", "BEFORE DELETE ON firmafaktury"};
    const QStringList operations = {"add", "change", "delete", "discard new", "discard saved"};
    auto snapshot = [&] {
        QString out;
        for (const char* sql : {"SELECT ID, Kod, il, Akt, Anul FROM firmaspec ORDER BY ID",
                                "SELECT Kod, STAN, RO FROM firmatowary ORDER BY Kod",
                                "SELECT ID, Akt, Anul, Wart, N2 FROM firmafaktury ORDER BY ID"}) {
            TDataSet ds;
            EXPECT_TRUE(OpenQuery(ds, sql)) << S(LastExecError);
            for (; !ds.Eof(); ds.Next())
                for (int i = 0; i < ds.FieldCount(); ++i) out += ds.Field(i).toString() + "|";
            out += "\n";
        }
        return out;
    };
    QSet<QString> refused;
    for (const QString& op : operations) {
        for (const QString& when : failing) {
            for (const char* t : {"spec", "towary", "faktury"})
                ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1);
            AddCard("A", 10);
            AddCard("B", 10);
            // A saved document changed in this editor, and a new draft with one line.
            AddHeader("faktury", "DOC", "VAT", "FV", 3, "2024", "03");
            TSalesDraft saved;
            saved.Begin("DOC", "VAT", true);
            TSalesLine a = Line("A", 2), b = Line("B", 1);
            ASSERT_TRUE(saved.AddLine(a));
            ASSERT_TRUE(saved.AddLine(b));
            ASSERT_EQ(UpdateRows("spec", {{"Akt", QString("N")}}, "IDf = ?", {"DOC"}), 1);
            TSalesDocument original;
            ASSERT_TRUE(LoadSalesDocument("DOC", "VAT", original));
            saved.Begin("DOC", "VAT", true);
            saved.KeepOriginal(original);
            TSalesLine changed = original.lines[0];
            changed.il = 4;
            ASSERT_TRUE(saved.ChangeLine(changed));
            ASSERT_TRUE(saved.DeleteLine(original.lines[1].ID));
            TSalesLine c = Line("B", 3);
            ASSERT_TRUE(saved.AddLine(c));
            TSalesHeader h;
            h.ID = "NEW";
            h.Typ = "VAT";
            ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true));
            TSalesDraft fresh;
            fresh.Begin("NEW", "VAT", false);
            TSalesLine d = Line("A", 1);
            ASSERT_TRUE(fresh.AddLine(d));

            ASSERT_EQ(ExecSql("CREATE TRIGGER fail_it " + when +
                              " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                      1)
                << S(LastExecError);
            const QString before = snapshot();
            bool ok = true;
            if (op == "add") {
                TSalesLine e = Line("B", 1);
                ok = fresh.AddLine(e);
            } else if (op == "change") {
                d.il = 5;
                d.Kod = "B";
                ok = fresh.ChangeLine(d);
            } else if (op == "delete") {
                ok = fresh.DeleteLine(d.ID);
            } else if (op == "discard new") {
                ok = fresh.Discard();
            } else {
                ok = saved.Discard();
            }
            if (!ok) {
                refused << op;
                EXPECT_EQ(S(snapshot()), S(before)) << S(op) << " / " << S(when);
            }
            ASSERT_EQ(ExecSql("DROP TRIGGER fail_it"), 1);
        }
    }
    // Each operation met a refusal at every statement kind it runs.
    EXPECT_EQ(refused.size(), operations.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesDbTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, SalesDbFailureTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
